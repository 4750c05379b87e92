/*
 * Sums up the cash entries of a period and a range of shops in two tabs: a table with one row per
 * day and one column per category, and a list of the single entries grouped by day and category.
 * Only the visible tab is filled, so changing the tab, an option or the shop loads again. The day
 * table takes its sums from two grouped queries, while the list reads the entries day by day and
 * adds them up itself. Cell objects carry meaning beside the texts: they mark days, categories,
 * entries and sum lines, and CellStyle reads them for both screen and paper. Print and export take
 * the grid that is showing.
 */
#include "backoffice/costtotal/VesmarCostTotalFm.h"

#include "backoffice/cost/DModuleCost.h"
#include "backoffice/cost/VesmarCostClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "platform/db/DbQuery.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Detailed list: the columns and the object of the "計" and "合計" cells.
constexpr int kCostDetailDay = 0, kCostDetailKind = 1, kCostDetailIn = 2, kCostDetailOut = 3, kCostDetailMemo = 4, kCostDetailStaff = 5,
              kCostDetailTime = 6;
// A marker held in a pointer, to be compared and never followed. Day objects cannot equal it,
// being of the form yyyymmdd: 5 March 2024 gives 20240305.
void* CostTotalSumMark() { return reinterpret_cast<void*>(static_cast<intptr_t>(100)); }
void* CostTotalDayObject(TDateTime day) { return reinterpret_cast<void*>(static_cast<intptr_t>(YearOf(day) * 10000 + MonthOf(day) * 100 + DayOf(day))); }

int CostTotalDayKey(TDateTime date) { return static_cast<int>(std::floor(date)); }
// The sign is dropped, since the column or the category tells the direction: -1234 shows as
// "1,234".
QString CostTotalAmount(double value) { return FormatFloat(QStringLiteral(",0"), std::fabs(value)); }

QString CostTotalDayCaption(TDateTime day, bool withMonth) {
  return FormatDateTime(withMonth ? QStringLiteral("mm\"月\"dd\"日(\"ddd\")\"") : QStringLiteral("dd\"日(\"ddd\")\""), day);
}

TStringGrid* CostTotalGrid(QWidget* parent, const char* name) {
  auto* grid = new TStringGrid(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->SetDefaultDrawing(false);
  grid->SetDefaultRowHeight(18);
  grid->SetOptions(grid->Options() & ~(goEditing | goRangeSelect));
  FormUtility()->AttachSelectRow(grid);
  return grid;
}

// Closes the query before its text is replaced, then binds the four limits. Each statement passed
// in must therefore name START, END, STARTSHOPID and ENDSHOPID.
void CostTotalPrepare(TQuery& q, const QString& sql, const TFormCostTotal* page) {
  q.Close();
  q.SetSQLText(sql);
  q.ParamByName(QStringLiteral("START")).SetAsDateTime(page->StartDate);
  q.ParamByName(QStringLiteral("END")).SetAsDateTime(page->EndDate);
  q.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(page->StartShopID);
  q.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(page->EndShopID);
}

// Adds the absolute amount to the cell (an empty cell counts 0).
void CostTotalAddToCell(TStringGrid* grid, int col, int row, double amount) {
  // The cell text itself is the running sum, so it must be readable back from the format
  // CostTotalAmount writes: "1,200" and an amount of -300 become "1,500".
  const double before = StrToFloatLoose(grid->Cells(col, row));
  grid->SetCells(col, row, CostTotalAmount(before + std::fabs(amount)));
}

}  // namespace

TFormCostTotal::TFormCostTotal(QWidget* parent) : TFormCustomTermAnalyze(parent), AllCosts(std::make_unique<TCostList>(true)) {
  setObjectName(QStringLiteral("FormCostTotal"));
  SetCaption(QStringLiteral("経費集計"));
  ButtonProfit = MakeAnalyzeToolButton(ToolBar, "ButtonProfit", QStringLiteral("損益"), QStringLiteral("損益を表示します"), 1);
  ButtonProfit->hide();

  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  SheetDayList = new QWidget;
  SheetDayList->setObjectName(QStringLiteral("SheetDayList"));
  auto* day = new QVBoxLayout(SheetDayList);
  CBoxShowCost_In = new QCheckBox(QStringLiteral("入金も表示する"), SheetDayList);
  CBoxShowCost_In->setObjectName(QStringLiteral("CBoxShowCost_In"));
  day->addWidget(CBoxShowCost_In);
  GridDayList = CostTotalGrid(SheetDayList, "GridDayList");
  day->addWidget(GridDayList, 1);
  SheetDayListDetail = new QWidget;
  SheetDayListDetail->setObjectName(QStringLiteral("SheetDayListDetail"));
  auto* detail = new QVBoxLayout(SheetDayListDetail);
  CBoxShowDayTotal = new QCheckBox(QStringLiteral("日毎の合計を表示する"), SheetDayListDetail);
  CBoxShowDayTotal->setObjectName(QStringLiteral("CBoxShowDayTotal"));
  CBoxShowDayTotal->setChecked(true);
  detail->addWidget(CBoxShowDayTotal);
  GridDetail = CostTotalGrid(SheetDayListDetail, "GridDetail");
  detail->addWidget(GridDetail, 1);
  PageMain->addTab(SheetDayList, QStringLiteral(" 日集計一覧 "));
  PageMain->addTab(SheetDayListDetail, QStringLiteral(" 日集計一覧（詳細） "));
  // Both grids share one painter; the lambda keeps its own grid pointer because CellStyle tells
  // the two lists apart by it.
  for (TStringGrid* grid : {GridDayList, GridDetail})
    grid->OnDrawCell = [this, grid](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
      PaintShopDailyCell(canvas, rect, grid->Cells(col, row), CellStyle(grid, col, row, true), grid->font());
    };
  for (QCheckBox* box : {CBoxShowCost_In, CBoxShowDayTotal})
    connect(box, &QCheckBox::clicked, this, [this](bool) { RunLoadData(); });
  // The tab coming to the front may still hold the result of an earlier period or shop, as
  // LoadData fills just the current one. While the page is being set up no load is started.
  connect(PageMain, &QTabWidget::currentChanged, this, [this](int) {
    if (!Initializing) RunLoadData();
  });
  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(PageMain, 1);
}

TFormCostTotal::~TFormCostTotal() = default;

void TFormCostTotal::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  SetTaxType(0);
  // Going back to the first tab would otherwise send currentChanged and could start a load in the
  // middle of the setup.
  const QSignalBlocker block(PageMain);
  PageMain->setCurrentWidget(SheetDayList);
}

void TFormCostTotal::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  // Shop changes made during the setup must not start a load of their own.
  if (!Initializing) RunLoadData();
}

void TFormCostTotal::LoadData() {
  // The base class does its part of the load before either grid is filled.
  TFormCustomTermAnalyze::LoadData();
  if (PageMain->currentWidget() == SheetDayList)
    FillDayList();
  else
    FillDetail();
}

TStringGrid* TFormCostTotal::ActiveGrid() const {
  return PageMain->currentWidget() == SheetDayList ? GridDayList : GridDetail;
}

// ---- the day table -----------------------------------------------------------------------------

void TFormCostTotal::FillDayList() {
  // The columns run: day, income subtotal (only with incomes), expense subtotal, one per category,
  // uncategorised. The first category therefore stands in column 3 with incomes and in column 2
  // without; the header, the cell objects and the sums all rely on this layout.
  TStringGrid* g = GridDayList;
  ClearShopDailyGrid(g);
  const bool incomes = CBoxShowCost_In->isChecked();
  QStringList header{QStringLiteral("日付")};
  if (incomes) header << QStringLiteral("入金小計");
  header << QStringLiteral("出金小計");
  const int firstKind = static_cast<int>(header.size());
  QList<TNumberedObject*> kinds;
  // The built-in category belongs to the morning float, so its column is left out when incomes are
  // hidden.
  const TNumberedObject* morning = GetBuiltInCostCategory();
  if (CostKindList)
    for (TNumberedObject* kind : *CostKindList)
      if (incomes || kind != morning) kinds << kind;
  // Leads from a category ID in the query result to its column. With incomes and three categories
  // these are columns 3 to 5, and the uncategorised column is 6.
  QHash<int, int> kindColumn;
  for (int i = 0; i < kinds.size(); ++i) {
    header << kinds[i]->GetCaption();
    kindColumn.insert(kinds[i]->ID(), firstKind + i);
  }
  header << QStringLiteral("未分類");
  const int unsorted = static_cast<int>(header.size()) - 1;
  // Both ends count: the 1st to the 31st gives 31 days and, with header and total, 33 rows. A
  // period whose end lies before its start still gets one day row.
  const int dayCount = std::max(1, CostTotalDayKey(EndDate) - CostTotalDayKey(StartDate) + 1);
  g->SetColCount(static_cast<int>(header.size()));
  g->SetRowCount(dayCount + 2);
  g->SetFixedRows(1);
  g->SetFixedCols(1);
  for (int c = 0; c < header.size(); ++c) {
    g->SetCells(c, 0, header[c]);
    if (c >= firstKind && c < unsorted) g->SetObjects(c, 0, kinds[c - firstKind]);
  }
  int lastMonth = -1;
  for (int d = 0; d < dayCount; ++d) {
    const TDateTime day = DateOf(StartDate) + d;
    // The month is written on the first row and wherever it changes; -1 matches no month, so the
    // first row has it.
    g->SetCells(0, d + 1, CostTotalDayCaption(day, MonthOf(day) != lastMonth));
    lastMonth = MonthOf(day);
    g->SetObjects(0, d + 1, CostTotalDayObject(day));
  }
  const int totalRow = dayCount + 1;
  g->SetCells(0, totalRow, QStringLiteral("合計"));
  // Gives -1 for a date outside the table, and both result loops skip such a record instead of
  // writing over the header or the total row.
  auto rowOf = [this, dayCount](TDateTime date) {
    const int row = CostTotalDayKey(date) - CostTotalDayKey(StartDate) + 1;
    return row >= 1 && row <= dayCount ? row : -1;
  };

  TQuery& q = GetDModuleCost()->QueryTool;
  TDataSetCloser closer(q);
  // With incomes, Price is weighted by CostType, so a category's sum is signed and loses its sign
  // only on display. Without them the statement takes just the entries with a negative CostType
  // and adds their plain prices.
  CostTotalPrepare(q,
               incomes ? QStringLiteral("SELECT C.\"Date\",C.\"CostKindID\",SUM(C.CostType * C.Price ) AS CostPrice FROM "
                                        "\"Cost.db\" C WHERE C.\"Date\" BETWEEN :START AND :END AND C.ShopID BETWEEN "
                                        ":STARTSHOPID AND :ENDSHOPID GROUP BY C.\"Date\",C.\"CostKindID\"")
                       : QStringLiteral("SELECT C.\"Date\",C.\"CostKindID\",SUM(C.Price ) AS CostPrice FROM \"Cost.db\" C "
                                        "WHERE C.\"Date\" BETWEEN :START AND :END AND C.ShopID BETWEEN :STARTSHOPID AND "
                                        ":ENDSHOPID AND CostType<0 GROUP BY C.\"Date\",C.\"CostKindID\""),
               this);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const int row = rowOf(q.FieldByName(QStringLiteral("Date")).AsDateTime());
    if (row < 0) continue;
    const TField& kind = q.FieldByName(QStringLiteral("CostKindID"));
    // A category ID without a column falls back to the uncategorised one, so its amount still
    // shows.
    const int col = kind.IsNull() ? unsorted : kindColumn.value(kind.AsInteger(), unsorted);
    // Entries without a category and those of a category missing from the master share the
    // "未分類" cell: both add up there.
    CostTotalAddToCell(g, col, row, q.FieldByName(QStringLiteral("CostPrice")).AsFloat());
  }
  // The subtotals need a query of their own, grouped by CostType: the category sums above may
  // already have set incomes against expenses and cannot be split again.
  CostTotalPrepare(q,
               QStringLiteral("SELECT C.\"Date\",C.CostType,SUM(C.Price) AS TotalPrice FROM \"Cost.db\" C WHERE "
                              "C.\"Date\" BETWEEN :START AND :END AND C.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID "
                              "GROUP BY C.\"Date\",C.CostType"),
               this);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const int row = rowOf(q.FieldByName(QStringLiteral("Date")).AsDateTime());
    const int type = q.FieldByName(QStringLiteral("CostType")).AsInteger();
    const double price = q.FieldByName(QStringLiteral("TotalPrice")).AsFloat();
    if (row < 0) continue;
    // The expense subtotal moves from column 2 to column 1 when the income column is absent. A
    // CostType of 0 goes into neither.
    if (type > 0 && incomes) g->SetCells(1, row, CostTotalAmount(price));
    if (type < 0) g->SetCells(incomes ? 2 : 1, row, CostTotalAmount(price));
  }
  q.Close();
  for (int c = 1; c < g->ColCount(); ++c) {
    double sum = 0;
    // Adds what the cells show, so the total row agrees with the visible figures. Empty cells
    // count 0, and a column without entries ends in "0".
    for (int r = 1; r < totalRow; ++r) sum += StrToFloatLoose(g->Cells(c, r));
    g->SetCells(c, totalRow, CostTotalAmount(sum));
  }
  // Column 0 takes 100 pixels, the others their header and two blanks (never below the
  // default width), widened where an amount needs more.
  const QFontMetrics fm(g->font());
  g->SetColWidths(0, 100);
  for (int c = 1; c < g->ColCount(); ++c) {
    int width = std::max(g->DefaultColWidth(), fm.horizontalAdvance(header[c] + QStringLiteral("  ")));
    for (int r = 1; r < g->RowCount(); ++r) width = std::max(width, fm.horizontalAdvance(g->Cells(c, r) + u' ') + 4);
    g->SetColWidths(c, width);
  }
  g->InvalidateGrid();
}

// ---- the detailed list -------------------------------------------------------------------------

void TFormCostTotal::FillDetail() {
  // The lines are collected first, because the number of rows is known only after the last day is
  // read; the grid is then sized once and filled.
  TStringGrid* g = GridDetail;
  ClearShopDailyGrid(g);
  // Follows the clearing of the grid, whose cells still pointed to these entries.
  AllCosts->Clear();
  struct TLine {
    QString Cells[7];
    // Null has a meaning here: in the first two columns CellStyle draws such a cell as the
    // continuation of the one above.
    void* Objects[7] = {};
  };
  std::vector<TLine> lines;
  // The box stands on the other tab but governs this list too.
  const bool all = CBoxShowCost_In->isChecked();
  const bool dayTotals = CBoxShowDayTotal->isChecked();
  TCostList day(false);
  Currency periodIn, periodOut;
  int lastMonth = -1;
  for (TDateTime d = DateOf(StartDate); d <= DateOf(EndDate); d += 1) {
    // A day without entries gets no line at all, unlike in the day table. lastMonth is not touched
    // either, so the month appears on the first day that is listed.
    if (GetDModuleCost()->LoadCostsOfDay(StartShopID, EndShopID, d, &day, all) == 0) continue;
    // The grid cells keep pointers to the entries after the local list is gone, so the entries are
    // also put into AllCosts, which lives as long as the page.
    for (TCostItem* entry : day) AllCosts->AddItem(entry, false);
    // The grouping below compares each entry with the one before it, so entries of one category
    // must stand together.
    day.SortByCategory();
    TLine first;
    first.Cells[kCostDetailDay] = CostTotalDayCaption(d, MonthOf(d) != lastMonth);
    first.Objects[kCostDetailDay] = CostTotalDayObject(d);
    lastMonth = MonthOf(d);
    // Set anew for each day, so a category carried over from the day before is named again. The
    // sentinel differs from null too, so a day that begins with uncategorised entries gets its
    // label.
    const TNumberedObject* previous = CostCategorySentinel;
    Currency dayIn, dayOut;
    bool firstOfDay = true;
    for (TCostItem* entry : day) {
      TLine line = firstOfDay ? first : TLine();
      firstOfDay = false;
      // Only the first line of a group has text and object: categories A, A, none give "A", an
      // empty cell and "未分類".
      if (entry->CostKind != previous || previous == CostCategorySentinel) {
        line.Cells[kCostDetailKind] = entry->CostKind ? entry->CostKind->GetCaption() : QStringLiteral("未分類");
        // A group without category is marked by the sentinel, so that it starts a group too.
        line.Objects[kCostDetailKind] = entry->CostKind ? static_cast<void*>(entry->CostKind) : CostCategorySentinel;
        previous = entry->CostKind;
      }
      const QString price = FormatFloat(QStringLiteral(",0"), entry->Price.ToExtended());
      // Price is added without a sign on both sides; CostType alone chooses the column.
      if (entry->CostType > 0) {
        line.Cells[kCostDetailIn] = price;
        dayIn += entry->Price;
      } else {
        line.Cells[kCostDetailOut] = price;
        dayOut += entry->Price;
      }
      // The entry hangs on the income cell of its line even when the amount stands under expenses,
      // so a line's entry is always found in the same column.
      line.Objects[kCostDetailIn] = entry;
      line.Cells[kCostDetailMemo] = entry->Memo;
      line.Cells[kCostDetailStaff] = entry->Staff ? entry->Staff->GetFullName() : QString();
      line.Cells[kCostDetailTime] = FormatDateTime(QStringLiteral("hh:nn"), entry->Time);
      lines.push_back(line);
    }
    // Added whether or not day sums are shown, so the final line does not depend on that option.
    periodIn += dayIn;
    periodOut += dayOut;
    if (dayTotals) {
      TLine sum;
      sum.Cells[kCostDetailKind] = QStringLiteral("計");
      sum.Objects[kCostDetailKind] = CostTotalSumMark();
      // The "#" format leaves a zero blank: a day with 1,500 of expenses only shows nothing under
      // incomes. The final line uses "0" and prints the zero.
      sum.Cells[kCostDetailIn] = FormatFloat(QStringLiteral(",#"), dayIn.ToExtended());
      sum.Cells[kCostDetailOut] = FormatFloat(QStringLiteral(",#"), dayOut.ToExtended());
      lines.push_back(sum);
    }
  }
  TLine total;
  total.Cells[kCostDetailKind] = QStringLiteral("合計");
  // The day cell is marked as well, so that the final line is not drawn as a continuation of the
  // last day. The day sums leave it null and stay joined to their day.
  total.Objects[kCostDetailDay] = total.Objects[kCostDetailKind] = CostTotalSumMark();
  total.Cells[kCostDetailIn] = FormatFloat(QStringLiteral(",0"), periodIn.ToExtended());
  total.Cells[kCostDetailOut] = FormatFloat(QStringLiteral(",0"), periodOut.ToExtended());
  lines.push_back(total);

  g->SetColCount(7);
  g->SetRowCount(static_cast<int>(lines.size()) + 1);
  g->SetFixedRows(1);
  g->SetFixedCols(1);
  const char* header[] = {"日付", "項目", "入金額", "出金額", "適用", "担当者", "時刻"};
  for (int c = 0; c < 7; ++c) g->SetCells(c, 0, QString::fromUtf8(header[c]));
  for (size_t i = 0; i < lines.size(); ++i)
    for (int c = 0; c < 7; ++c) {
      g->SetCells(c, static_cast<int>(i) + 1, lines[i].Cells[c]);
      g->SetObjects(c, static_cast<int>(i) + 1, lines[i].Objects[c]);
    }
  g->SetColWidths(kCostDetailDay, 100);
  g->SetColWidths(kCostDetailKind, 100);
  g->SetColWidths(kCostDetailIn, g->DefaultColWidth());
  g->SetColWidths(kCostDetailOut, 80);
  // The memo column takes the width left over, but at least 120 pixels.
  g->SetColWidths(kCostDetailMemo, std::max(120, g->viewport()->width() - 540));
  g->SetColWidths(kCostDetailStaff, 80);
  g->SetColWidths(kCostDetailTime, 48);
  // Amounts, categories and names wider than their design width keep their whole text.
  const QFontMetrics fm(g->font());
  // Starts at row 0, so the headings are measured too. The memo column is left out and keeps the
  // width set above.
  for (int c : {kCostDetailKind, kCostDetailIn, kCostDetailOut, kCostDetailStaff, kCostDetailTime})
    for (int r = 0; r < g->RowCount(); ++r)
      g->SetColWidths(c, std::max(g->ColWidths(c), fm.horizontalAdvance(g->Cells(c, r) + u' ') + 4));
  g->InvalidateGrid();
}

// ---- painting, print, export -------------------------------------------------------------------

TShopDailyCellStyle TFormCostTotal::CellStyle(const TStringGrid* grid, int col, int row, bool screen) const {
  // The tests go from the outside in: header row, day column, category column, then the amounts
  // and texts. A cell gets the first style that fits.
  if (row == 0) return {clGridHeader, 1, false, 0, 0};
  const bool detail = grid == GridDetail;
  // Continuation cells of a day or a category reach up over the line above them.
  const int up = detail && col <= kCostDetailKind && !grid->Objects(col, row) ? 2 : 0;
  if (col == 0) return {clGridFixed, 2, false, 0, up};
  if (detail && col == kCostDetailKind) {
    // Sum labels are set apart from category names by the marker object, not by their text, so a
    // category with the same caption is not mistaken for a sum.
    const bool label = grid->Objects(col, row) == CostTotalSumMark();
    return {clGridRowLabel, static_cast<uint8_t>(label ? 2 : 0), false, 0, up};
  }
  // The highlight of the selected row is for the screen; PrintCell passes false, so it does not
  // get onto paper.
  const TColor color = screen && row == grid->Row() ? clGridCurrentRow : clWhite;
  if (detail && col >= kCostDetailMemo) return {color, 0, false, 0, 0};
  return {color, 2, false, 0, 0};
}

void TFormCostTotal::PrintCell(const TStringGrid* grid, int col, int row, TCellParam& cell) const {
  // On paper: the header row in the heading style on the header colour, column 0 on the
  // fixed-column colour, the category column of the list on its colour, the rest in the body
  // style.
  const TShopDailyCellStyle style = CellStyle(grid, col, row, false);
  cell.Color = row == 0 ? clGridHeader : col == 0 ? clGridFixed : style.Color;
  cell.HorzAlign = style.Align;
  cell.Font.setBold(row == 0);
}

void TFormCostTotal::ButtonPrintClick() {
  // Set before the base class starts the printing, and anew at each click, since the user may have
  // changed the tab since the last print.
  PrintOrientation = PageMain->currentWidget() == SheetDayList ? 1 : 0;
  TFormCustomTermAnalyze::ButtonPrintClick();
}

void TFormCostTotal::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* Param) {
  TStringGrid* grid = ActiveGrid();
  // The line break puts the period title under the heading. Cells are styled through PrintCell, so
  // paper follows the same rules as the screen.
  PrintGridReport(nullptr, Param, QStringLiteral("経費集計\r\n") + Title(), grid,
                  [this](TStringGrid* g, QPainter&, int col, int row, TCellParam& cell) { PrintCell(g, col, row, cell); });
}

// The title is trimmed so that no blank stands before the extension.
QString TFormCostTotal::GetExportFileName() { return QStringLiteral("経費一覧 ") + Title().trimmed() + QStringLiteral(".csv"); }

void TFormCostTotal::ExportCSV(const QString& fileName) { ExportGridFile(ActiveGrid(), fileName); }

TFormCostTotal* GetFormCostTotal() {
  // The page is made on first use and shared afterwards; if it has been destroyed, the QPointer is
  // null and a new one is made.
  static QPointer<TFormCostTotal> page;
  if (!page) page = CreateChildPage<TFormCostTotal>();
  return page;
}
