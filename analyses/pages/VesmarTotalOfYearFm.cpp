/*
 * Tabulates sales by month, optionally split by visit type, in two stages. LoadTerm copies the
 * slips of the chosen months into a working table, and ShowTable sums that copy for the chosen
 * shop and staff member, converts the amounts for tax and fills the grid. A change of tax display
 * repeats the second stage alone; other changes of selection run both. Ready holds back both
 * stages until FormCreate has set the selectors. Printing and export take the finished grid cells.
 */
#include "analyses/pages/VesmarTotalOfYearFm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/StoreChanges.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// The order matches kYearColumns and is also the grid's column order. The totals row loops from
// ycTech to ycWithTax, so a column placed between them is summed as an amount.
enum : int { ycMonth, ycVisitType, ycTech, ycItem, ycWithoutTax, ycTax, ycWithTax, ycMemo, ycCount };

const char* const kYearColumns[ycCount] = {"月", "来店種別", "技術売上", "店販売上", "税抜き合計", "消費税", "税込み合計", "備考"};

// A copy running longer than this shows the wait dialog until it ends.
constexpr double kYearSlowLoadSeconds = 1.0;

// Sums of one month, or of one visit type in a month. In the split by visit type Tax and WithTax
// are not read from the query, and ShowTable derives them.
struct TYearFigures {
  Currency Tech, Item, WithoutTax, Tax, WithTax;
};

// Gives whole numbers with separators. The totals row parses these texts again, so a change of
// format must suit StrToIntLoose too.
QString YearWhole(Currency value) { return FormatFloat(QStringLiteral(",0"), value.ToExtended()); }

QString YearMonthCaption(TDateTime date) { return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\""), date); }

}  // namespace

TFormTotalOfYear::TFormTotalOfYear(QWidget* parent)
    : TFormCustomChild(parent), FVisitTypes(std::make_unique<TVisitTypeList>(false)) {
  setObjectName(QStringLiteral("FormTotalOfYear"));
  SetCaption(QStringLiteral("年間集計表"));

  ButtonPreview = MakeAnalyzeToolButton(ToolBar, "ButtonPreview", QStringLiteral("プレビュー"),
                                        QStringLiteral("印刷イメージを表示します"), 9000);
  ButtonPreview->hide();
  ButtonPrint = MakeAnalyzeToolButton(ToolBar, "ButtonPrint", QStringLiteral("印刷実行"), QStringLiteral("印刷します"), 9001);
  ButtonExport = MakeAnalyzeToolButton(ToolBar, "ButtonExport", QStringLiteral("エクスポート"),
                                       QStringLiteral("表をファイルに出力します"), 9002);
  ButtonPreview->OnClick = [this](QObject*) { ButtonPreviewClick(); };
  ButtonPrint->OnClick = [this](QObject*) { ButtonPreviewClick(); };
  ButtonExport->OnClick = [this](QObject*) { ButtonExportClick(); };

  PanelTerm = new QWidget(ClientArea);
  PanelTerm->setObjectName(QStringLiteral("PanelTerm"));
  auto* term = new QHBoxLayout(PanelTerm);
  term->setContentsMargins(8, 3, 8, 3);
  term->addWidget(MakeAnalyzeLabel(PanelTerm, "LabelTerm", QStringLiteral("集計期間")));
  // The tags steer the shared handlers: 1 marks the start month and any other value the end month,
  // while the two year buttons carry the number of years to move.
  ButtonStartMonth = MakeAnalyzeButton(PanelTerm, "ButtonStartMonth", QStringLiteral("月を指定"), 1, 92);
  ButtonEndMonth = MakeAnalyzeButton(PanelTerm, "ButtonEndMonth", QStringLiteral("月を指定"), 2, 92);
  ButtonPrevYear = MakeAnalyzeButton(PanelTerm, "ButtonPrevYear", QStringLiteral("1年戻る"), -1, 72);
  ButtonNextYear = MakeAnalyzeButton(PanelTerm, "ButtonNextYear", QStringLiteral("1年進む"), 1, 72);
  ButtonYearDirect = MakeAnalyzeButton(PanelTerm, "ButtonYearDirect", QStringLiteral("年を指定"), 0, 72);
  ButtonYearDirect->hide();
  term->addWidget(ButtonStartMonth);
  term->addWidget(MakeAnalyzeLabel(PanelTerm, "LabelTermSep", QStringLiteral("～")));
  term->addWidget(ButtonEndMonth);
  term->addWidget(ButtonPrevYear);
  term->addWidget(ButtonNextYear);
  term->addWidget(ButtonYearDirect);
  // The size is frozen because SetMonth changes the captions; the controls to the right would
  // otherwise be free to shift with each month.
  for (TXvButton* b : {ButtonStartMonth, ButtonEndMonth, ButtonPrevYear, ButtonNextYear}) b->setFixedSize(b->size());
  term->addSpacing(16);
  term->addWidget(MakeAnalyzeLabel(PanelTerm, "LabelStaff", QStringLiteral("スタッフ")));
  ComboStaff = new QComboBox(PanelTerm);
  ComboStaff->setObjectName(QStringLiteral("ComboStaff"));
  ComboStaff->setMinimumWidth(140);
  ComboStaff->setMaxVisibleItems(ComboDropDownCount);
  term->addWidget(ComboStaff);
  CBoxVisitType = new QCheckBox(QStringLiteral("来店種別ごとに表示する"), PanelTerm);
  CBoxVisitType->setObjectName(QStringLiteral("CBoxVisitType"));
  term->addWidget(CBoxVisitType);
  term->addStretch();
  QLabel* taxLabel = nullptr;
  PanelTax = MakeAnalyzeSelector(PanelTerm, "PanelTax", "LabelTaxType", QStringLiteral("金額"), "ComboTaxType", 100,
                                 taxLabel, ComboTaxType);
  term->addWidget(PanelTax);

  QLabel* shopLabel = nullptr;
  PanelOffice = new QWidget(ClientArea);
  PanelOffice->setObjectName(QStringLiteral("PanelOffice"));
  auto* office = new QHBoxLayout(PanelOffice);
  office->setContentsMargins(8, 2, 8, 2);
  office->addWidget(MakeAnalyzeSelector(PanelOffice, "PanelShop", "LabelShop", QStringLiteral("店舗"), "ComboShop", 180,
                                        shopLabel, ComboShop));
  office->addStretch();
  ComboShop->setMaxVisibleItems(ComboDropDownCount);

  GridTotal = MakeAnalyzeGrid(ClientArea, "GridTotal", true);
  GridTotal->SetColCount(ycCount);
  GridTotal->SetRowCount(3);
  GridTotal->SetFixedCols(1);
  GridTotal->SetFixedRows(1);
  GridTotal->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintAnalyzeCell(canvas, rect, GridTotal->Cells(col, row), CellStyle(col, row, true), GridTotal->font());
  };
  GridTotal->OnTopLeftChanged = [this](QObject*) { GridTotal->InvalidateGrid(); };

  PopupMonth = new QMenu(this);
  PopupMonth->setObjectName(QStringLiteral("PopupMonth"));

  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->setSpacing(0);
  client->addWidget(PanelTerm);
  client->addWidget(PanelOffice);
  client->addWidget(GridTotal, 1);

  connect(ComboShop, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboShopChange(); });
  connect(ComboStaff, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboStaffChange(); });
  connect(ComboTaxType, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboTaxTypeChange(); });
  // Needs a full load, since the split reads another slip table with other fields than the plain
  // view.
  connect(CBoxVisitType, &QCheckBox::clicked, this, [this] { LoadTerm(); });
  for (TXvButton* b : {ButtonStartMonth, ButtonEndMonth})
    b->OnClick = [this, b](QObject*) { ButtonStartMonthClick(b); };
  for (TXvButton* b : {ButtonPrevYear, ButtonNextYear})
    b->OnClick = [this, b](QObject*) { ButtonPrevYearClick(b); };
}

TFormTotalOfYear::~TFormTotalOfYear() = default;

TFormTotalOfYear* GetFormTotalOfYear() {
  static QPointer<TFormTotalOfYear> page;
  if (!page) page = CreateChildPage<TFormTotalOfYear>();
  return page;
}

// The order matters: Ready is false while shop, months and tax type are set, so the loads that
// these setters would start do nothing. It becomes true just before the single LoadTerm at the
// end.
void TFormTotalOfYear::FormCreate() {
  TFormCustomChild::FormCreate();
  WatchStores({QString::fromLatin1(kStoreSlips)});
  Ready = false;
  // Without the office role the shop selector is hidden and disabled, and ComboShopChange checks
  // the role once more.
  const bool allShops = Environment && Environment->HasRole(akOffice);
  PanelOffice->setVisible(allShops);
  ComboShop->setEnabled(allShops);
  {
    TStringList shops;
    if (ShopList) ShopList->FillStrings(&shops, QStringLiteral("全店合計"), false, true);
    const QSignalBlocker block(ComboShop);
    AssignItems(ComboShop, shops);
  }
  TakeAnalyzeStartShop(ComboShop, [this](TShop* shop) { SetShop(shop); });
  const int year = YearOf(Date());
  // The period starts out as January to December of the current year.
  SetMonth(year, 1, false, ButtonStartMonth);
  SetMonth(year, 12, false, ButtonEndMonth);
  FillTaxTypeSelector(ComboTaxType);
  SetTaxType(static_cast<uint8_t>(GetTotalTaxType(objectName())));
  Ready = true;
  InstallAnalyzeTabPainter(this);
  LoadTerm();
}

// ---- operations -------------------------------------------------------------------------

void TFormTotalOfYear::SetShop(TShop* shop) {
  // No shop means all shops, expressed as the ID range 0 to 9999 so that the same SQL condition
  // serves both cases.
  Shop = shop;
  StartShopID = shop ? shop->ID() : 0;
  EndShopID = shop ? shop->ID() : 9999;
  ShopCaption = shop ? shop->GetCaption() : QStringLiteral("全店合計");
  {
    // The signals stay blocked while the list is rebuilt; the change of staff is handled once by
    // the explicit call at the end.
    const QSignalBlocker block(ComboStaff);
    ComboStaff->clear();
    AddItemObject(ComboStaff, shop ? QStringLiteral("店舗全体") : QStringLiteral("全体"), nullptr);
    // Each entry carries its staff object and the first one carries null, which SetStaff takes as
    // no restriction.
    if (const TStaffList* staff = shop ? shop->StaffList() : AllStaffList)
      for (TStaff* s : *staff) AddItemObject(ComboStaff, s->GetFullName(), s);
    ComboStaff->setCurrentIndex(0);
  }
  // Takes over the first entry, which resets Staff, rebuilds the visit types for the new shop and
  // loads. Shop has to be set before this.
  ComboStaffChange();
}

void TFormTotalOfYear::SetStaff(TStaff* staff) {
  Staff = staff;
  StartStaffID = staff ? staff->ID() : 0;
  EndStaffID = staff ? staff->ID() : 2147483647;
  StaffName = staff ? staff->GetFullName() : QString();
  // Has to follow the assignment of Staff, because the choice of visit types depends on it.
  FillVisitTypes();
}

void TFormTotalOfYear::FillVisitTypes() {
  FVisitTypes->Clear();
  // Without a shop the general list is used, even when a staff member is chosen. With a shop it is
  // the member's own list, or the shop's if nobody is chosen. ShowTable gives rows to the types of
  // this list alone, so figures of other types show neither in a row nor in the totals.
  const TVisitTypeList* source = !Shop ? VisitTypeList : (Staff ? Staff->VisitTypes() : Shop->VisitTypes());
  if (source) FVisitTypes->AddRefsFrom(source);
}

void TFormTotalOfYear::SetMonth(int year, int month, bool reload, TXvButton* button) {
  if (!button) return;
  button->SetCaption(YearMonthCaption(EncodeDate(year, month, 1)));
  // References pick the pair of fields that belongs to the button, so that the comparison and the
  // assignments below are written once for both ends.
  uint16_t& y = button->Tag == 1 ? StartYear : EndYear;
  uint16_t& m = button->Tag == 1 ? StartMonth : EndMonth;
  const bool changed = y != year || m != month;
  y = static_cast<uint16_t>(year);
  m = static_cast<uint16_t>(month);
  // Choosing the month already set does not load. Callers that change both ends pass false for the
  // first of them.
  if (reload && changed) LoadTerm();
}

void TFormTotalOfYear::SetTaxType(uint8_t type) {
  if (type != TaxType) {
    TaxType = type;
    SelectTaxTypeEntry(ComboTaxType, type);
    // The copied slips hold the amounts as stored and the conversion happens while the table is
    // filled, so no new copy is needed.
    if (Ready) ShowTable();
  }
  // Done even when the type is unchanged, so the first call also settles whether the panel shows.
  // Type 0 hides it.
  PanelTax->setVisible(TaxType != 0);
}

TDateTime TFormTotalOfYear::RangeStart() const { return EncodeDate(StartYear, StartMonth, 1); }

// The last moment of the end month, so slips with a time on its last day are included: December
// 2024 ends with December 31 at the end of the day.
TDateTime TFormTotalOfYear::RangeEnd() const { return EndOfTheDay(EndOfTheMonth(EncodeDate(EndYear, EndMonth, 1))); }

void TFormTotalOfYear::LoadTerm() {
  if (!Ready) return;
  TAnalyzeWaitCursor cursor;
  // The wait dialog comes up on the slow copy itself, once it runs long.
  TAnalyzeSlowLoadWait wait(kYearSlowLoadSeconds);
  // Its destructor stores the elapsed time however the function is left, also through an
  // exception. It is declared after the wait object and so is destroyed before it, while Seconds
  // can still be read.
  struct TEnd {
    double& Seconds;
    const TAnalyzeSlowLoadWait& Wait;
    ~TEnd() { Seconds = Wait.Seconds(); }
  } end{FLastLoadSeconds, wait};
  NoteStoresRead();
  // The copy must be complete before ShowTable, which sums the copied rows and not the slip
  // tables.
  CopyTermSlips(RangeStart(), RangeEnd());
  ShowTable();
}

void TFormTotalOfYear::StoresChanged() { LoadTerm(); }

void TFormTotalOfYear::CopyTermSlips(TDateTime start, TDateTime end) {
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  TQuery& q = dm->QueryYearTotal;
  TDataSetCloser closer(q);
  q.Close();
  // Both queries are limited by date alone; shop and staff are applied later in ShowTable. The
  // split by visit type needs Slip_V, from which no tax fields are taken and where the total is
  // technique plus item sales. The plain view takes the stored totals and tax from Slip_R.
  if (CBoxVisitType->isChecked())
    q.SetSQLText(QStringLiteral(
        "SELECT V.ShopID, V.VisitTypeID, V.StaffID, EXTRACT(YEAR FROM V.\"Date\") AS Y, EXTRACT(MONTH FROM V.\"Date\") AS M, "
        "EXTRACT(DAY FROM V.\"Date\") AS D, V.\"Date\", V.TechSalesWithoutTax, V.ItemSalesWithoutTax, "
        "V.TechSalesWithoutTax+V.ItemSalesWithoutTax AS TotalSalesWithoutTax\r\n"
        "FROM \"Slip_V.db\" V\r\n"
        "WHERE V.\"Date\" BETWEEN :START AND :END"));
  else
    q.SetSQLText(QStringLiteral(
        "SELECT R.ShopID, EXTRACT(YEAR FROM R.\"Date\") AS Y, EXTRACT(MONTH FROM R.\"Date\") AS M, "
        "EXTRACT(DAY FROM R.\"Date\") AS D, R.StaffID, R.NamedStaffID, R.\"Date\", R.TechSalesWithoutTax, "
        "R.ItemSalesWithoutTax, R.TotalSalesWithoutTax, R.Tax, R.TotalSalesWithTax\r\n"
        "FROM \"Slip_R.db\" R\r\n"
        "WHERE R.\"Date\" BETWEEN :START AND :END"));
  q.ParamByName(QStringLiteral("START")).SetAsDateTime(start);
  q.ParamByName(QStringLiteral("END")).SetAsDateTime(end);
  // The working table is closed before the batch runs, as the batch fills it anew.
  dm->TableTerm_R.Close();
  dm->BMYearTotal.Execute();
}

void TFormTotalOfYear::ShowTable() {
  TAnalyzeWaitCursor cursor;
  // The staff name is empty when nobody is chosen, which leaves a trailing blank; ExportFileName
  // trims it off.
  SetTitle(FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\""), RangeStart()) + QStringLiteral("～") +
           FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\""), RangeEnd()) + u' ' + ShopCaption + u' ' + StaffName);
  TStringGrid* g = GridTotal;
  ClearAnalyzeGrid(g);
  g->SetColCount(ycCount);
  for (int c = 0; c < ycCount; ++c) g->SetCells(c, 0, QString::fromUtf8(kYearColumns[c]));

  // Must be the mode the copy was made in, because VisitTypeID exists only in a copy taken from
  // Slip_V. A click on the box therefore goes through LoadTerm and not straight to this method.
  const bool byVisitType = CBoxVisitType->isChecked();
  // The copy summed per month (and visit type), for the page's shop and staff member.
  std::map<std::tuple<int, int, int>, TYearFigures> sums;
  {
    TQuery& q = GetDModuleAnalyze()->QueryYearTotal;
    TDataSetCloser closer(q);
    q.Close();
    // The first placeholder adds the visit type to the selected fields, the second the tax sums.
    // One of the two is filled, and the GROUP BY below has to follow the same choice.
    QString sql = QStringLiteral(
        "SELECT R.Y, R.M%1, SUM(R.TechSalesWithoutTax) AS TechSalesWithoutTax, SUM(R.ItemSalesWithoutTax) AS "
        "ItemSalesWithoutTax, SUM(R.TotalSalesWithoutTax) AS TotalSalesWithoutTax%2\r\n"
        "FROM \"~term_R.db\" R\r\n"
        "WHERE R.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID")
                      .arg(byVisitType ? QStringLiteral(", R.VisitTypeID") : QString(),
                           byVisitType ? QString()
                                       : QStringLiteral(", SUM(R.Tax) AS Tax, SUM(R.TotalSalesWithTax) AS TotalSalesWithTax"));
    // Only a chosen staff member narrows the rows: lines without a staff member belong to
    // the shop's totals.
    if (Staff) sql += QStringLiteral(" AND R.StaffID BETWEEN :STARTSTAFFID AND :ENDSTAFFID");
    sql += byVisitType ? QStringLiteral("\r\nGROUP BY R.Y, R.M, R.VisitTypeID") : QStringLiteral("\r\nGROUP BY R.Y, R.M");
    q.SetSQLText(sql);
    q.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(StartShopID);
    q.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(EndShopID);
    // These parameters exist only if the staff condition was added above, so both places test
    // Staff.
    if (Staff) {
      q.ParamByName(QStringLiteral("STARTSTAFFID")).SetAsInteger(StartStaffID);
      q.ParamByName(QStringLiteral("ENDSTAFFID")).SetAsInteger(EndStaffID);
    }
    q.Open();
    for (; !q.Eof(); q.Next()) {
      // A visit type of -1 stands for none: it is the key used throughout the plain view, and also
      // for rows whose type is null.
      const int visitType = byVisitType && !q.FieldByName(QStringLiteral("VisitTypeID")).IsNull()
                                ? static_cast<int>(q.FieldByName(QStringLiteral("VisitTypeID")).AsInteger())
                                : -1;
      // Assigned and not added up, since GROUP BY returns one row per key. March 2024 in the plain
      // view is filed under {2024, 3, -1}.
      TYearFigures& f = sums[{static_cast<int>(q.FieldByName(QStringLiteral("Y")).AsInteger()),
                              static_cast<int>(q.FieldByName(QStringLiteral("M")).AsInteger()), visitType}];
      f.Tech = q.FieldByName(QStringLiteral("TechSalesWithoutTax")).AsCurrency();
      f.Item = q.FieldByName(QStringLiteral("ItemSalesWithoutTax")).AsCurrency();
      f.WithoutTax = q.FieldByName(QStringLiteral("TotalSalesWithoutTax")).AsCurrency();
      if (!byVisitType) {
        f.Tax = q.FieldByName(QStringLiteral("Tax")).AsCurrency();
        f.WithTax = q.FieldByName(QStringLiteral("TotalSalesWithTax")).AsCurrency();
      }
    }
  }

  int row = 1;
  // Writes to the current row and lets the grid grow as needed. The row is captured by reference,
  // so raising it further down moves where the next texts go.
  auto put = [&](int col, const QString& text) {
    if (g->RowCount() <= row) g->SetRowCount(row + 1);
    g->SetCells(col, row, text);
  };
  const TDateTime rangeEnd = RangeEnd();
  bool first = true;
  // Walks the calendar months of the range, not the rows found, so a month without slips keeps its
  // row. If the start lies after the end there is no pass at all and just the totals row is
  // written.
  for (TDateTime m = RangeStart(); m < rangeEnd; m = IncMonth(m, 1)) {
    const int y = YearOf(m), mo = MonthOf(m);
    // The year appears in the first row and in each January: November 2024 to February 2025 reads
    // 2024年11月, 12月, 2025年1月, 2月.
    put(ycMonth, first || mo == 1 ? YearMonthCaption(m) : QString::number(mo) + QStringLiteral("月"));
    first = false;
    uint8_t periodType = 0;
    double periodRate = 0;
    // The tax type and rate are looked up per month, so a period that spans a change converts each
    // month by its own rule.
    LookUpPeriodTax(StartShopID, EndShopID, m, EndOfTheDay(EndOfTheMonth(m)), 0, periodType, periodRate);
    auto figures = [&](const TYearFigures& f) {
      // Technique and item sales are converted from the month's entry type to the chosen display.
      // The three total columns below do not depend on TaxType.
      put(ycTech, YearWhole(PriceForTaxMode(periodType, TaxType, f.Tech, periodRate)));
      put(ycItem, YearWhole(PriceForTaxMode(periodType, TaxType, f.Item, periodRate)));
      Currency without = f.WithoutTax, tax = f.Tax, with = f.WithTax;
      if (byVisitType) {
        // The month's own entered tax type and rate.
        if (periodType == 2) {
          // With type 2 the field named WithoutTax holds amounts entered with tax. If 1,100
          // converts to 1,000 without tax, the row shows 1,000, 100 and 1,100. Taking the tax as
          // the difference makes the three figures agree.
          with = f.WithoutTax;
          without = PriceForTaxMode(2, 1, f.WithoutTax, periodRate);
          tax = f.WithoutTax - without;
        } else {
          // Here the entered amount excludes tax, so the tax is computed and added: with a tax of
          // 100, an amount of 1,000 gives 1,100.
          tax = CalcTax(periodType, f.WithoutTax, periodRate);
          with = f.WithoutTax + tax;
        }
      } else if (periodType == 2) {
        // For amounts entered with tax the net total comes from the two other sums, so 1,100 with
        // 100 tax shows 1,000, whatever the stored net total says.
        without = f.WithTax - f.Tax;
      }
      put(ycWithoutTax, YearWhole(without));
      put(ycTax, YearWhole(tax));
      put(ycWithTax, YearWhole(with));
      // Notes the way the month was entered when it differs from the display, since the sales in
      // that row are then converted figures.
      if (TaxType != periodType) put(ycMemo, QStringLiteral("入力は") + GetTaxTypeName(periodType, 1));
    };
    if (byVisitType) {
      for (const TVisitType* type : *FVisitTypes) {
        // Only the first of these rows has a month text; CellStyle joins the following ones to it
        // by their empty month cell. A type without figures keeps its row with blank amounts.
        put(ycVisitType, type->GetCaption());
        if (const auto found = sums.find({y, mo, type->ID()}); found != sums.end()) figures(found->second);
        ++row;
      }
      // Without any visit type the month still uses up a row; otherwise the next month would
      // overwrite its caption.
      if (FVisitTypes->IsEmpty()) ++row;
    } else {
      if (const auto found = sums.find({y, mo, -1}); found != sums.end()) figures(found->second);
      ++row;
    }
  }
  // The totals row: the sums of the figures shown above it.
  const int total = row;
  // Sets the final size, which also cuts off rows left from a longer table. At least one row below
  // the header and the totals row's place remain even for an empty range.
  g->SetRowCount(std::max(3, total + 1));
  g->SetCells(ycMonth, total, QStringLiteral("合計"));
  for (int c = ycTech; c <= ycWithTax; ++c) {
    long long sum = 0;
    // Adds the displayed texts and not the raw amounts, so the total agrees with a sum done by
    // hand: two cells of 100.4 show 100 each and total 200, where the raw sum would show 201. It
    // relies on StrToIntLoose to read separators and to take blank cells as 0.
    for (int r = 1; r < total; ++r) sum += StrToIntLoose(g->Cells(c, r));
    g->SetCells(c, total, FormatFloat(QStringLiteral(",0"), static_cast<double>(sum)));
  }
  g->SetFixedCols(1);
  g->SetFixedRows(1);
  for (int c = 0; c < ycCount; ++c) g->SetColWidths(c, c == ycMonth ? 72 : c == ycMemo ? 120 : 96);
  FitAnalyzeColumns(g);
  // Comes after the fitting, which might otherwise give the column a width again. The plain view
  // leaves it empty, so it is taken out of sight.
  if (!byVisitType) g->SetColWidths(ycVisitType, -1);
  g->InvalidateGrid();
}

TAnalyzeCellStyle TFormTotalOfYear::CellStyle(int col, int row, bool screen) const {
  if (row == 0) return {clGridHeader, 1, true};
  const uint8_t align = col == ycVisitType ? 0 : 2;
  // Tested before the month column, so the mark runs across the whole row. Printing passes false
  // and skips it.
  if (screen && row == GridTotal->Row()) return {clGridCurrentRow, align};
  if (col == ycMonth) {
    // An empty month cell reads as one block with the month's first row above it.
    const bool empty = GridTotal->Cells(col, row).isEmpty();
    return {clGridRowLabel, 2, false, 0, empty ? 2 : 0};
  }
  return {clWhite, align};
}

// ---- handlers ---------------------------------------------------------------------------

void TFormTotalOfYear::ComboShopChange() {
  if (!Environment || !Environment->HasRole(akOffice)) return;
  const int index = ComboShop->currentIndex();
  // The staff selector is refilled and its first entry taken, which copies the slips anew.
  SetShop(index >= 0 ? static_cast<TShop*>(ItemObject(ComboShop, index)) : nullptr);
}

void TFormTotalOfYear::ComboStaffChange() {
  const int index = ComboStaff->currentIndex();
  // An index of -1, with nothing selected, counts as no staff member.
  SetStaff(index >= 0 ? static_cast<TStaff*>(ItemObject(ComboStaff, index)) : nullptr);
  // Also runs for a change of shop, which arrives here through SetShop.
  LoadTerm();
}

void TFormTotalOfYear::ComboTaxTypeChange() {
  const int index = ComboTaxType->currentIndex();
  if (index >= 0) SetTaxType(static_cast<uint8_t>(ItemData(ComboTaxType, index)));
}

// Fills the popup for one year. An item tagged 1 leads to another year: the menu is rebuilt for
// the year in its hint and opened again under the same button. For the other items the hint is the
// date of the month, and a text that is no date changes nothing.
void TFormTotalOfYear::BuildMonthPopup(int year) {
  BuildMonthPopupItems(PopupMonth, year, {}, 0, this, [this](QAction* item) {
    const QString hint = MonthPopupItemHint(item);
    if (MonthPopupItemTag(item) == 1) {
      BuildMonthPopup(MonthPopupHintYear(hint));
      if (FPopupButton) PopupUnder(PopupMonth, FPopupButton);
      return;
    }
    TDateTime first = 0;
    // FPopupButton decides whether the start or the end month is set; SetMonth ignores a null
    // button.
    if (TryStrToDate(hint, first)) SetMonth(YearOf(first), MonthOf(first), true, FPopupButton);
  });
}

void TFormTotalOfYear::ButtonStartMonthClick(TXvButton* button) {
  BuildMonthPopup(button->Tag == 1 ? StartYear : EndYear);
  // Remembered before the menu opens, because the chosen item's handler has no other way to know
  // which end is meant.
  FPopupButton = button;
  PopupUnder(PopupMonth, button);
}

// Moves both ends by the button's tag: January to December 2024 with -1 becomes the same months of
// 2023. Without a button the shift is 0 and nothing is loaded.
void TFormTotalOfYear::ButtonPrevYearClick(TXvButton* button) {
  const int years = button ? button->Tag : 0;
  const TDateTime start = IncYear(RangeStart(), years);
  const TDateTime end = IncYear(EncodeDate(EndYear, EndMonth, 1), years);
  // The first call does not load, as the range is half moved at that point. Both ends move by the
  // same number of years, so the second call sees the change and loads once.
  SetMonth(YearOf(start), MonthOf(start), false, ButtonStartMonth);
  SetMonth(YearOf(end), MonthOf(end), true, ButtonEndMonth);
}

// Serves both the print and the preview button. The table is drawn by the callback when the print
// dialog asks for it.
void TFormTotalOfYear::ButtonPreviewClick() {
  ExecuteAnalyzePrint(0, Title(), [this](TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param) {
    PrintYearTable(sender, param);
  });
}

void TFormTotalOfYear::PrintYearTable(TVesmarCustomPrintDlg*, TVesmarPrintParam* Param) {
  PrintGridReport(nullptr, Param, Title(), GridTotal, [this](TStringGrid*, QPainter&, int col, int row, TCellParam& cell) {
    // The same styles as on screen, without the current row's mark.
    StyleAnalyzePrintCell(CellStyle(col, row, false), cell);
  });
}

QString TFormTotalOfYear::ExportFileName() const { return Caption() + u' ' + Title().trimmed() + QStringLiteral(".csv"); }

void TFormTotalOfYear::ButtonExportClick() {
  QString fileName = ExportFileName();
  // The proposed name is passed in and may come back changed by the user; a refusal ends here with
  // nothing written.
  if (!AskAnalyzeExportFile(fileName)) return;
  // A result other than 0 means the file could not be written and is reported with the name in
  // question.
  if (ExportGridToCsv(GridTotal, fileName) != 0) ShowCsvWriteError(fileName);
}
