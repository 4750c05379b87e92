// The per-staff tabs of the shop daily total and the approach and work tabs:
//   担当者別客数と売上 (FillStaffTable) and 担当者別成績一覧 (FillStaffScoreTable): one row per
//     staff member of the shop (or of the company) and every one with a record in the staff
//     score work table, in ID order, and a total row made from the shown whole-yen values;
//   担当者別技術客数 (FillLargeCategoryTable): technique customers per staff member and their
//     count per large-category analysis item, narrowed by the named and sex selectors, kept
//     until the range, shop or a selector changes;
//   アプローチ (FillApproachTab): approach counts and sales per category and staff member,
//     kept until the range, shop or tax mode changes;
//   スタッフ作業量 (TabsWorkChange): the work points of a visit type per work and staff member
//     (the page never shows this tab).
// A staff list of a fill lives until the same tab is filled again: its rows point to the
// master's staff records (or to the analysis module's records of deleted staff), which stay.
#include "backoffice/shopdaily/FormShopDailyTotal.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/data/VesmarTechAnalyzeDm.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/ValueTables.h"
#include "core/model/WorkClasses.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzes.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QTabBar>

#include <cmath>
#include <limits>

namespace {

// ---- the staff tables -------------------------------------------------------------------------

// How a column of a staff table shows its score field, and what its total row holds.
enum class TStaffCell { Count, Amount, AverageAmount, Rate };
struct TStaffColumn {
  const char* Group;    // row 0, with the group marker; nullptr inside a group
  const char* Caption;  // row 1
  const char* Field;
  TStaffCell Kind;
  // Total row: 0 the sum of the column; else the sum of column Numerator divided by the sum
  // of column Denominator (times Scale), "-" when that sum is not above 0.
  int Numerator = 0;
  int Denominator = 0;
  double Scale = 1;
};

// 担当者別客数と売上.
const TStaffColumn kStaffColumns[] = {
    {"客数", "新規", "Count_New", TStaffCell::Count},
    {nullptr, "再来", "Count_Ret", TStaffCell::Count},
    {nullptr, "固定", "Count_Fix", TStaffCell::Count},
    {nullptr, "合計", "Count_All", TStaffCell::Count},
    {nullptr, "技術", "Count_Tech", TStaffCell::Count},
    {nullptr, "店販", "Count_Item", TStaffCell::Count},
    {nullptr, "指名", "Count_Named", TStaffCell::Count},
    {nullptr, "紹介", "Count_Intro", TStaffCell::Count},
    {nullptr, "店舗客", "Count_ShopCustomer", TStaffCell::Count},
    {nullptr, "男性", "Count_Male", TStaffCell::Count},
    {nullptr, "女性", "Count_Female", TStaffCell::Count},
    {nullptr, "クレーム", "Count_Claim", TStaffCell::Count},
    {"売上", "技術", "Sales_Tech", TStaffCell::Amount},
    {nullptr, "店販", "Sales_Item", TStaffCell::Amount},
    {nullptr, "小計", "Sales_Total", TStaffCell::Amount},
    {nullptr, "指名", "Sales_Named", TStaffCell::Amount},
    {nullptr, "男性", "Sales_Male", TStaffCell::Amount},
    {nullptr, "女性", "Sales_Female", TStaffCell::Amount},
    {"客単価", "技術客単", "Avg_Tech", TStaffCell::AverageAmount, 13, 5},
    {nullptr, "総客単価", "Avg_Total", TStaffCell::AverageAmount, 15, 4},
    {"次回予約", "客数", "Count_NextDate", TStaffCell::Count},
    {nullptr, "比率", "Avg_NextDate", TStaffCell::Rate, 21, 4, 100},
};

// 担当者別成績一覧.
const TStaffColumn kScoreColumns[] = {
    {"客数", "合計", "Count_All", TStaffCell::Count},
    {nullptr, "技術", "Count_Tech", TStaffCell::Count},
    {nullptr, "指名", "Count_Named", TStaffCell::Count},
    {nullptr, "紹介", "Count_Intro", TStaffCell::Count},
    {nullptr, "店舗客", "Count_ShopCustomer", TStaffCell::Count},
    {nullptr, "クレーム", "Count_Claim", TStaffCell::Count},
    {"売上", "技術", "Sales_Tech", TStaffCell::Amount},
    {nullptr, "店販", "Sales_Item", TStaffCell::Amount},
    {nullptr, "小計", "Sales_Total", TStaffCell::Amount},
    {nullptr, "指名", "Sales_Named", TStaffCell::Amount},
    {"客単価", "技術客単", "Avg_Tech", TStaffCell::AverageAmount, 7, 2},
    {nullptr, "総客単価", "Avg_Total", TStaffCell::AverageAmount, 9, 1},
    {"アプローチ", "技術AP回数", "AP_Tech_Count", TStaffCell::Count},
    {nullptr, "技術AP金額", "AP_Tech_Sales", TStaffCell::Amount},
    {nullptr, "店販AP回数", "AP_Item_Count", TStaffCell::Count},
    {nullptr, "店販AP金額", "AP_Item_Sales", TStaffCell::Amount},
};

// Column widths of a layout: the default, and wider ranges of columns.
struct TStaffLayout {
  const TStaffColumn* Columns;
  int ColumnCount;
  bool BoldNames;
  int DefaultWidth;
  struct {
    int First, Last, Width;
  } Wide[2];
};

const TStaffLayout kStaffLayout{kStaffColumns, static_cast<int>(std::size(kStaffColumns)), true, 48,
                                {{13, 22, 56}, {0, -1, 0}}};
const TStaffLayout kScoreLayout{kScoreColumns, static_cast<int>(std::size(kScoreColumns)), false, 48,
                                {{7, 12, 56}, {13, 16, 80}}};

QString TabWhole(double value) { return FormatFloat(QStringLiteral(",0"), value); }

// A staff member without a record: "0", and "-" where an average or a rate would show.
QString EmptyStaffCell(TStaffCell kind) {
  return kind == TStaffCell::AverageAmount || kind == TStaffCell::Rate ? QStringLiteral("-") : QStringLiteral("0");
}

// A column is never narrower than its widest text (the header rows drawn bold) with the
// blanks the painters draw beside it, so that no caption or figure is cut.
void WidenColumnsToTheirTexts(TStringGrid* grid, int firstCol) {
  QFont bold = grid->font();
  bold.setBold(true);
  const QFontMetrics plain(grid->font()), header(bold);
  for (int c = firstCol; c < grid->ColCount(); ++c) {
    int need = 0;
    for (int r = 0; r < grid->RowCount(); ++r) {
      const QString& text = grid->Cells(c, r);
      if (text.isEmpty()) continue;
      need = std::max(need, (r < grid->FixedRows() ? header : plain).horizontalAdvance(text) + 8);
    }
    if (need > grid->ColWidths(c)) grid->SetColWidths(c, need);
  }
}

// ---- the large-category tab ---------------------------------------------------------------

// "0.0%" right-aligned to six characters (a longer text whole); six blanks without a share.
QString ShareText(double value, double base, bool shown) {
  if (!shown) return QString(6, u' ');
  return FormatFloat(QStringLiteral("0.0%"), value / base * 100.0).rightJustified(6, u' ');
}

QString LargeCategoryCell(int displayType, const QString& count, const QString& share) {
  if (displayType == 1) return count;
  if (displayType == 2) return share;
  return count + u'(' + share + u')';
}

// The cells of a value table that no row of the module's result reached stay NaN.
void MarkCellsEmpty(TValueTable* table) {
  for (TNumberedList* row : table->Cells())
    for (TNumberedObject* element : *row) static_cast<TValueTableElement*>(element)->Value = std::numeric_limits<double>::quiet_NaN();
}

const TValueTableElement* FilledCell(const TValueTable* table, const TNumberedObject* row, const TNumberedObject* column) {
  const TValueTableElement* cell = table ? table->GetCell(row, column) : nullptr;
  return cell && !std::isnan(cell->Value) ? cell : nullptr;
}

}  // namespace

// ---- the staff tables -------------------------------------------------------------------------

void TFormShopDailyTotal::AddScoredStaff(TStaffList* list) {
  TTable& table = GetDModuleAnalyze()->TableStaffScore;
  TDataSetCloser closer(table);
  table.Open();
  TField& id = table.FieldByName(QStringLiteral("StaffID"));
  for (table.First(); !table.Eof(); table.Next()) {
    if (id.IsNull()) continue;
    if (TStaff* staff = AllStaffList ? AllStaffList->FindByID(id.AsInteger()) : nullptr) list->Add(staff);
  }
}

TStaffList* TFormShopDailyTotal::BuildScoredStaffList(std::unique_ptr<TStaffList>& holder) {
  EnsureStaffScoreTable();
  holder = std::make_unique<TStaffList>(false);
  if (TStaffList* members = Shop ? Shop->ActiveStaffList() : ActiveStaffList) holder->AddRefsFrom(members);
  AddScoredStaff(holder.get());
  holder->SortByID();
  return holder.get();
}

namespace {

void FillStaffGrid(TFormShopDailyTotal* page, TStringGrid* grid, const TStaffLayout& layout, TStaffList* staff) {
  const int cols = layout.ColumnCount + 1;
  const int totalRow = 2 + staff->Count();
  grid->SetColCount(cols);
  grid->SetRowCount(totalRow + 1);
  ClearShopDailyGrid(grid);
  for (int c = 1; c < cols; ++c) {
    const TStaffColumn& column = layout.Columns[c - 1];
    if (column.Group) {
      grid->SetCells(c, 0, QString::fromUtf8(column.Group));
      grid->SetObjects(c, 0, ShopDailyGroupMarker());
    }
    grid->SetCells(c, 1, QString::fromUtf8(column.Caption));
  }
  QFont font = grid->font();
  font.setBold(layout.BoldNames);
  const QFontMetrics metrics(font);
  int width0 = 100, names = metrics.horizontalAdvance(QStringLiteral("合計")) + 4;
  int row = 2;
  for (TStaff* s : *staff) {
    grid->SetCells(0, row, s->GetFullName());
    grid->SetObjects(0, row, s);
    width0 = std::max(width0, metrics.horizontalAdvance(s->GetFullName() + QStringLiteral("  ")));
    names = std::max(names, metrics.horizontalAdvance(s->GetFullName()) + 4);
    ++row;
  }
  grid->SetCells(0, totalRow, QStringLiteral("合計"));
  grid->SetFixedRows(2);
  grid->SetFixedCols(1);
  grid->SetDefaultColWidth(layout.DefaultWidth);
  for (const auto& wide : layout.Wide)
    for (int c = wide.First; c <= wide.Last && c < cols; ++c) grid->SetColWidths(c, wide.Width);
  grid->SetColWidths(0, width0);
  // A table that all but fits the page gives up the names' spare room: its last column whole.
  grid->FitColToView(0, names, false);

  auto amount = [page](Currency value) {
    return TabWhole(PriceForTaxMode(page->PeriodTaxType, page->TaxMode, value, page->PeriodTaxRate).ToExtended());
  };
  {
    TTable& table = GetDModuleAnalyze()->TableStaffScore;
    TDataSetCloser closer(table);
    table.Open();
    for (int r = 1; r < totalRow; ++r) {
      const auto* s = static_cast<const TStaff*>(grid->Objects(0, r));
      if (!s) continue;
      const bool found = table.Locate(QStringLiteral("StaffID"), QVariant(s->ID()));
      for (int c = 1; c < cols; ++c) {
        const TStaffColumn& column = layout.Columns[c - 1];
        if (!found) {
          grid->SetCells(c, r, EmptyStaffCell(column.Kind));
          continue;
        }
        const TField& field = table.FieldByName(QString::fromLatin1(column.Field));
        QString text;
        switch (column.Kind) {
          case TStaffCell::Count: text = TabWhole(field.AsInteger()); break;
          case TStaffCell::Amount: text = amount(field.AsCurrency()); break;
          case TStaffCell::AverageAmount:
            text = field.AsCurrency() > Currency() ? amount(field.AsCurrency()) : QStringLiteral("-");
            break;
          case TStaffCell::Rate:
            text = field.AsFloat() > 0 ? FormatFloat(QStringLiteral("0.0"), field.AsFloat()) : QStringLiteral("-");
            break;
        }
        grid->SetCells(c, r, text);
      }
    }
  }

  // The total row from the shown texts, so that its amounts are sums of whole yen.
  // One sum per column; the loops are bound by the sums themselves and every read is checked,
  // so a column index past the table is an error, never a write beyond the array.
  std::vector<double> sums(static_cast<size_t>(cols), 0.0);
  for (size_t c = 1; c < sums.size(); ++c)
    for (int r = 2; r < totalRow; ++r) sums.at(c) += StrToIntLoose(grid->Cells(static_cast<int>(c), r));
  for (int c = 1; c < cols; ++c) {
    const TStaffColumn& column = layout.Columns[c - 1];
    if (column.Numerator == 0) {
      grid->SetCells(c, totalRow, TabWhole(sums.at(static_cast<size_t>(c))));
      continue;
    }
    const double base = sums.at(static_cast<size_t>(column.Denominator));
    const double ratio = base > 0 ? sums.at(static_cast<size_t>(column.Numerator)) / base * column.Scale : 0;
    if (base <= 0)
      grid->SetCells(c, totalRow, QStringLiteral("-"));
    else if (column.Kind == TStaffCell::Rate)
      grid->SetCells(c, totalRow, FormatFloat(QStringLiteral("0.0"), ratio));
    else
      grid->SetCells(c, totalRow, TabWhole(ratio));
  }
  WidenColumnsToTheirTexts(grid, 1);
  grid->InvalidateGrid();
}

}  // namespace

void TFormShopDailyTotal::FillStaffTable(TStringGrid* grid) {
  FillStaffGrid(this, grid, kStaffLayout, BuildScoredStaffList(FStaffRows));
}

void TFormShopDailyTotal::FillStaffScoreTable(TStringGrid* grid) {
  FillStaffGrid(this, grid, kScoreLayout, BuildScoredStaffList(FScoreRows));
}

// ---- the large-category tab -------------------------------------------------------------------

void TFormShopDailyTotal::FillLargeCategoryTable(TStringGrid* grid) {
  const int displayType = std::max(0, ComboLargeCategoryDisplayType->currentIndex());
  const int named = std::max(0, ComboNamed->currentIndex());
  const int sex = std::max(0, ComboSex->currentIndex());
  TitleNote = named > 0 ? ComboNamed->currentText() : QString();
  if (sex > 0) TitleNote += u' ' + ComboSex->currentText();
  UpdateTitle();
  if (LargeCategoryBuilt) return;

  TAnalyzeWaitCursor wait;
  const TShopDailyRange range = Range();
  TDModuleAnalyze* analyze = GetDModuleAnalyze();
  LargeCategoryTable.reset();  // before the staff list it keys its columns by
  FLargeCategoryRows = std::make_unique<TStaffList>(false);
  TStaffList* staff = FLargeCategoryRows.get();
  if (TStaffList* members = Shop ? Shop->ActiveStaffList() : ActiveStaffList) staff->AddRefsFrom(members);
  // The members of the staff list with a technique line in the range, each looked up through
  // the lines' staff index (only the list's members can become rows).
  analyze->AddStaffFromQuery(staff,
                             QStringLiteral("SELECT S.StaffID FROM \"Staff.db\" S WHERE EXISTS (SELECT 1 FROM \"Slip_T.db\" T "
                                            "WHERE T.StaffID=S.StaffID AND T.\"Date\" BETWEEN :START AND :END AND "
                                            "T.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID)"),
                             range.StartDate, range.EndDate);
  staff->SortByID();

  TLargeCategoryAnalyzeItemList* items = LargeCategoryAnalyzeItemList;
  LargeCategoryTable = std::make_unique<TValueTable>(items, staff);
  // The items' counts and the technique customers per staff member (the visit types with
  // technique sales, of the sex chosen) straight from the range's lines.
  std::map<int, TDModuleAnalyze::TStaffTechCustomers> techCustomers;
  analyze->CountStaffTechCustomers(items ? LargeCategoryTable.get() : nullptr, named, range.StartShopID,
                                   range.EndShopID, range.StartDate, range.EndDate, sex, techCustomers);

  const int itemCount = items ? items->Count() : 0;
  ClearShopDailyGrid(grid);
  grid->SetColCount(std::max(2 + itemCount, 3));
  grid->SetRowCount(std::max(staff->Count() + 2, 3));
  ClearShopDailyGrid(grid);
  grid->SetCells(0, 0, QStringLiteral("スタッフ名"));
  grid->SetCells(1, 0, QStringLiteral("技術客数"));
  const int defaultWidth = 88;
  grid->SetDefaultColWidth(defaultWidth);
  QFont font(QStringLiteral("ＭＳ ゴシック"));
  font.setBold(true);
  const QFontMetrics metrics(font);
  for (int i = 0; i < itemCount; ++i) {
    TLargeCategoryAnalyzeItem* item = items->GetItem(i);
    grid->SetCells(2 + i, 0, item->GetCaption());
    grid->SetObjects(2 + i, 0, item);
    grid->SetColWidths(2 + i, std::max(defaultWidth, metrics.horizontalAdvance(item->GetCaption() + QStringLiteral("  "))));
  }
  grid->SetFixedCols(1);
  int width0 = defaultWidth;
  int row = 1;
  for (TStaff* s : *staff) {
    grid->SetCells(0, row, s->GetFullName());
    grid->SetObjects(0, row, s);
    width0 = std::max(width0, metrics.horizontalAdvance(s->GetFullName() + QStringLiteral("  ")));
    ++row;
  }
  grid->SetColWidths(0, width0);
  grid->SetColWidths(1, 64);
  grid->SetFixedRows(1);
  const int totalRow = grid->RowCount() - 1;
  grid->SetCells(0, totalRow, QStringLiteral("合計"));

  int allCustomers = 0;
  std::vector<double> itemTotals(static_cast<size_t>(itemCount), 0.0);
  for (int r = 1; r < totalRow; ++r) {
    const auto* s = static_cast<const TStaff*>(grid->Objects(0, r));
    if (!s) continue;
    int customers = 0;
    if (const auto found = techCustomers.find(s->ID()); found != techCustomers.end()) {
      const int tech = found->second.Tech;
      const int namedCount = found->second.Named;
      customers = named == 1 ? namedCount : named == 2 ? tech - namedCount : tech;
    }
    grid->SetCells(1, r, FormatFloat(QStringLiteral("0"), static_cast<double>(customers)));
    allCustomers += customers;
    for (int i = 0; i < itemCount; ++i) {
      const TValueTableElement* cell = LargeCategoryTable->GetCell(items->GetItem(i), s);
      if (!cell) continue;
      const double value = cell->Value;
      if (value > 0) itemTotals[static_cast<size_t>(i)] += std::round(value);
      grid->SetCells(2 + i, r,
                     LargeCategoryCell(displayType, FormatFloat(QStringLiteral("0"), value),
                                       ShareText(value, customers, value > 0 && customers > 0)));
    }
  }
  grid->SetCells(1, totalRow, TabWhole(allCustomers));
  for (int i = 0; i < itemCount; ++i) {
    const double total = itemTotals[static_cast<size_t>(i)];
    grid->SetCells(2 + i, totalRow,
                   LargeCategoryCell(displayType, TabWhole(total), ShareText(total, allCustomers, allCustomers > 0)));
  }
  WidenColumnsToTheirTexts(grid, 1);
  grid->InvalidateGrid();
  LargeCategoryBuilt = true;
}

void TFormShopDailyTotal::ComboLargeCategoryDisplayTypeChange() {
  LargeCategoryBuilt = false;
  FillLargeCategoryTable(GridLargeCategory);
}

void TFormShopDailyTotal::ComboNamedChange() {
  LargeCategoryBuilt = false;
  FillLargeCategoryTable(GridLargeCategory);
}

// ---- the approach tab -------------------------------------------------------------------------

void TFormShopDailyTotal::BuildApproachStaffList() {
  const TShopDailyRange range = Range();
  TStaffList recorded(false);
  GetDModuleAnalyze()->LoadApproachStaffList(&recorded, range.StartDate, range.EndDate);
  ApproachStaffList->Clear();
  if (TStaffList* members = Shop ? Shop->ActiveStaffList() : ActiveStaffList) ApproachStaffList->AddRefsFrom(members);
  for (TStaff* s : recorded) ApproachStaffList->Add(s);  // a second member of one ID is refused
  ApproachStaffList->SortByID();
}

void TFormShopDailyTotal::FillApproachTab(TStringGrid* grid) {
  if (ApproachBuilt) return;
  BuildApproachStaffList();
  const TShopDailyRange range = Range();
  ApproachTable = std::make_unique<TValueTable>(ApproachStaffList, Categories);
  MarkCellsEmpty(ApproachTable.get());
  GetDModuleAnalyze()->LoadStaffApproach(ApproachTable.get(), range.StartDate, range.EndDate);

  const int staffCount = ApproachStaffList->Count();
  const int categoryCount = Categories->Count();
  ClearShopDailyGrid(grid);
  grid->SetColCount(std::max(3 + 2 * staffCount, 4));
  grid->SetRowCount(std::max(2 + categoryCount, 3));
  ClearShopDailyGrid(grid);
  grid->SetDefaultColWidth(80);
  grid->SetFixedCols(3);
  grid->SetColWidths(0, 32);
  grid->SetColWidths(1, 100);
  grid->SetColWidths(2, 100);
  grid->SetFixedRows(2);
  grid->SetCells(1, 1, QStringLiteral("来店種別"));
  grid->SetCells(2, 1, QStringLiteral("分類"));
  for (int i = 0; i < staffCount; ++i) {
    TStaff* s = ApproachStaffList->GetItem(i);
    grid->SetCells(3 + 2 * i, 0, s->GetCaption());
    grid->SetObjects(3 + 2 * i, 0, s);
    grid->SetCells(3 + 2 * i, 1, QStringLiteral("回数"));
    grid->SetCells(4 + 2 * i, 1, QStringLiteral("売上"));
  }
  int lastType = -1;
  const TVisitType* lastVisitType = nullptr;
  for (int k = 0; k < categoryCount; ++k) {
    TVesmarCategory* category = Categories->GetItem(k);
    const int row = 2 + k;
    if (k == 0 || category->ItemType != lastType) {
      grid->SetCells(0, row, category->ItemType == 0 ? QStringLiteral("技術") : QStringLiteral("店販"));
      grid->SetObjects(0, row, reinterpret_cast<void*>(static_cast<std::intptr_t>(category->ItemType)));
      lastType = category->ItemType;
    }
    if (k == 0 || category->VisitType != lastVisitType) {
      if (category->VisitType) grid->SetCells(1, row, category->VisitType->GetCaption());
      grid->SetObjects(1, row, category->VisitType);
      lastVisitType = category->VisitType;
    }
    grid->SetCells(2, row, category->GetCaption());
    grid->SetObjects(2, row, category);
    for (int i = 0; i < staffCount; ++i) {
      const TValueTableElement* cell = FilledCell(ApproachTable.get(), ApproachStaffList->GetItem(i), category);
      if (!cell) continue;
      grid->SetCells(3 + 2 * i, row, FormatFloat(QStringLiteral("0"), cell->Value));
      grid->SetCells(4 + 2 * i, row,
                     TabWhole(PriceForTaxMode(PeriodTaxType, TaxMode, Currency(cell->Value2), PeriodTaxRate).ToExtended()));
    }
  }
  WidenColumnsToTheirTexts(grid, 1);
  grid->InvalidateGrid();
  ApproachBuilt = true;
}

// ---- the work tab -----------------------------------------------------------------------------

void TFormShopDailyTotal::BuildWorkStaffList(TVisitType* visitType) {
  const TShopDailyRange range = Range();
  TStaffList working(false);
  GetDModuleAnalyze()->LoadWorkStaffList(visitType ? visitType->ID() : 0, &working, range.StartDate, range.EndDate);
  StaffList->Clear();
  if (TStaffList* members = VisitTypeStaffs()->GetStaffList(visitType)) StaffList->AddRefsFrom(members);
  for (TStaff* s : working) StaffList->Add(s);
}

void TFormShopDailyTotal::FillWorkTab(TVisitType* visitType) {
  Works->Clear();
  if (WorkList)
    for (TVesmarWork* w : *WorkList)
      if (w->VisitType == visitType) Works->Add(w);
  const TShopDailyRange range = Range();
  WorkTable = std::make_unique<TValueTable>(StaffList, Works);
  MarkCellsEmpty(WorkTable.get());
  GetDModuleAnalyze()->LoadStaffWork(WorkTable.get(), 0, range.StartDate, range.EndDate);

  TStringGrid* grid = GridWork;
  const int staffCount = StaffList->Count();
  const int workCount = Works->Count();
  ClearShopDailyGrid(grid);
  grid->SetColCount(std::max(staffCount + 1, 2));
  grid->SetRowCount(std::max(workCount + 1, 2));
  ClearShopDailyGrid(grid);
  grid->SetDefaultColWidth(80);
  grid->SetFixedCols(1);
  grid->SetColWidths(0, 100);
  grid->SetFixedRows(1);
  grid->SetCells(0, 0, QStringLiteral("作業項目"));
  for (int i = 0; i < staffCount; ++i) {
    grid->SetCells(1 + i, 0, StaffList->GetItem(i)->GetCaption());
    grid->SetObjects(1 + i, 0, StaffList->GetItem(i));
  }
  for (int k = 0; k < workCount; ++k) {
    TVesmarWork* work = Works->GetItem(k);
    grid->SetCells(0, 1 + k, work->GetCaption());
    grid->SetObjects(0, 1 + k, work);
    for (int i = 0; i < staffCount; ++i)
      if (const TValueTableElement* cell = FilledCell(WorkTable.get(), StaffList->GetItem(i), work))
        grid->SetCells(1 + i, 1 + k, FormatFloat(QStringLiteral("0.0"), cell->Value));
  }
  WidenColumnsToTheirTexts(grid, 0);
  grid->InvalidateGrid();
}

void TFormShopDailyTotal::TabsWorkChange() {
  const int index = TabsWork->currentIndex();
  if (index < 0) return;
  auto* visitType = static_cast<TVisitType*>(TabsWork->tabData(index).value<void*>());
  BuildWorkStaffList(visitType);
  FillWorkTab(visitType);
}

// ---- the dispatch -----------------------------------------------------------------------------

void TFormShopDailyTotal::ShowStaffScoreTab() { FillStaffScoreTable(GridScore); }
void TFormShopDailyTotal::ShowStaffTab() { FillStaffTable(GridStaff); }
void TFormShopDailyTotal::ShowLargeCategoryTab() { FillLargeCategoryTable(GridLargeCategory); }
void TFormShopDailyTotal::ShowApproachTab() { FillApproachTab(GridAp); }
void TFormShopDailyTotal::ShowWorkTab() { TabsWorkChange(); }
