/*
 * Builds a report for a shop range and a period by loading figures and writing them as formatted
 * text into four grids. Total is the shared state: the summary fills it first, and the category
 * and customer type tables then use its sales and customer count as divisors for their shares.
 * Category sales come from a query made here on the slip lines; the other figures come through the
 * GVX data module. The staff table works on its own list, StaffTotals. Printing reads the grids as
 * they were last filled and does not load anything again.
 */
#include "scores/team/VesmarGVXDailyReportFm.h"

#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzeGridCells.h"
#include "scores/model/VesmarGVXClasses.h"
#include "scores/team/VesmarGVXDm.h"
#include "scores/team/VesmarGVXReportTools.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The QPointer turns null by itself when the page is destroyed, so the getter below can tell that
// it has to create a new one.
QPointer<TFormDailyReportForGVX>& DailyReportPageInstance() {
  static QPointer<TFormDailyReportForGVX> page;
  return page;
}

QString DrCount(long long n) { return FormatFloat(QStringLiteral(",0"), static_cast<long double>(n)); }
QString DrAmount(Currency c) { return FormatFloat(QStringLiteral(",0"), c.ToExtended()); }
QString DrMoney(Currency c) { return Format(QStringLiteral("%m"), {c}); }
// part ÷ whole × 100 as "0.0%"; "-" when the whole is not above 0.
QString DrShare(long double part, long double whole) {
  // The factor 100 is applied here and the percent sign is only appended by the format: 30,000 of
  // 120,000 gives 25 and is shown as "25.0%". The test also keeps a zero divisor out of the
  // division.
  return whole > 0 ? FormatFloat(QStringLiteral("0.0%"), part / whole * 100) : QStringLiteral("-");
}

// Sets up the grid and layout of one tab sheet. The paint handler captures the grid pointer by
// value, which holds because the handler is stored in that same grid.
TStringGrid* DrTableGrid(QWidget* sheet, const char* name) {
  TStringGrid* grid = MakeAnalyzeGrid(sheet, name, false);
  grid->OnDrawCell = [grid](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintGVXTableCell(canvas, grid, col, row, rect);
  };
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(grid);
  return grid;
}

}  // namespace

TFormDailyReportForGVX::TFormDailyReportForGVX(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormDailyReportForGVX"));
  SetCaption(QStringLiteral("日報"));
  ButtonDailyList = MakeAnalyzeToolButton(ToolBar, "ButtonDailyList", QStringLiteral("日集計一覧"),
                                          QStringLiteral("指定期間の各日付ごとの一覧を表示します"), 1);
  ButtonDailyList->OnClick = [this](QObject*) { ButtonDailyListClick(); };

  GridGeneral = MakeAnalyzeGrid(ClientArea, "GridGeneral", false);
  // Three caption and value pairs side by side on three rows. There are no fixed cells, as the
  // captions sit in between the values and are told apart by the paint handler.
  GridGeneral->SetColCount(6);
  GridGeneral->SetRowCount(3);
  GridGeneral->SetFixedCols(0);
  GridGeneral->SetFixedRows(0);
  GridGeneral->SetDefaultColWidth(120);
  GridGeneral->SetScrollBars(ssNone);
  // Without scroll bars all three rows must fit: each takes its height plus one pixel of grid
  // line, with 4 pixels to spare. A row height of 20 gives 3 × 21 + 4 = 67.
  GridGeneral->setFixedHeight(3 * (GridGeneral->DefaultRowHeight() + 1) + 4);
  GridGeneral->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintGVXCaptionCell(canvas, GridGeneral, col, row, rect);
  };

  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  // The sheets are created without a parent; addTab below hands them to the tab widget, which then
  // owns them.
  SheetMenu = new QWidget;
  SheetMenu->setObjectName(QStringLiteral("SheetMenu"));
  GridMenu = DrTableGrid(SheetMenu, "GridMenu");
  SheetCustomer = new QWidget;
  SheetCustomer->setObjectName(QStringLiteral("SheetCustomer"));
  GridCustomer = DrTableGrid(SheetCustomer, "GridCustomer");
  SheetStaff = new QWidget;
  SheetStaff->setObjectName(QStringLiteral("SheetStaff"));
  GridStaff = DrTableGrid(SheetStaff, "GridStaff");
  PageMain->addTab(SheetMenu, QStringLiteral("メニュー別売上比率"));
  PageMain->addTab(SheetCustomer, QStringLiteral("客数別売上"));
  PageMain->addTab(SheetStaff, QStringLiteral("個人別"));
  PageMain->setCurrentWidget(SheetMenu);

  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(GridGeneral);
  client->addWidget(PageMain, 1);
}

TFormDailyReportForGVX::~TFormDailyReportForGVX() = default;

// Both data objects are created before the base class runs, because the loading methods use them
// without a null check.
void TFormDailyReportForGVX::FormCreate() {
  Total = TGVXTotal::New();
  StaffTotals = std::make_unique<TGVXTotalList>(true);
  TFormCustomTermAnalyze::FormCreate();
}

void TFormDailyReportForGVX::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  ButtonExport->hide();
  UpdateDailyListButton();
}

// The hook behind the list button can be set after the page was built, so the button's state is
// worked out again on each refresh and not just in InitControls.
void TFormDailyReportForGVX::RefreshPage() {
  TFormCustomTermAnalyze::RefreshPage();
  UpdateDailyListButton();
}

void TFormDailyReportForGVX::UpdateDailyListButton() {
  ApplyHookState(ButtonDailyList, static_cast<bool>(GVXPageHooks().ShowDailyTotalList),
                 QStringLiteral("指定期間の各日付ごとの一覧を表示します"), QStringLiteral("日集計一覧の画面"));
}

// The order matters: ShowSummary must run first, since ShowCategorySales divides by Total's
// technique sales and ShowCustomerTypes by its customer count and total sales. Called earlier,
// they would find the cleared Total and show "-" for the shares. ShowStaff does not depend on the
// others.
void TFormDailyReportForGVX::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  TAnalyzeWaitCursor cursor;
  ++FLoadCount;
  Total->Clear();
  ShowSummary();
  ShowCategorySales();
  ShowCustomerTypes();
  ShowStaff();
}

void TFormDailyReportForGVX::ShowSummary() {
  // The upper bound is moved to the end of the last day, so that slips carrying a time on that day
  // still fall within the period. The other loads do the same.
  GetDModuleGVX()->LoadTotal(StartShopID, EndShopID, StartDate, EndOfTheDay(EndDate), Total.get());
  TStringGrid* g = GridGeneral;
  ClearAnalyzeGrid(g);
  const TGVXTotal& t = *Total;
  // Technique spend is divided by the technique customers and not by all customers: 90,000 over 12
  // gives 7,500. Without customers both averages stay at zero.
  const Currency techSpend = t.TechCount > 0 ? Currency(t.TechSales.ToExtended() / t.TechCount) : Currency();
  const Currency spend = t.CustomerCount > 0 ? Currency(t.TotalSales.ToExtended() / t.CustomerCount) : Currency();
  // Col is the caption's column and the value goes into the next one, so only 0, 2 and 4 are
  // usable here.
  const struct {
    int Col, Row;
    const char16_t* Caption;
    QString Value;
  } cells[] = {
      {0, 0, u"総客数", DrCount(t.CustomerCount) + QStringLiteral("人")},
      {2, 0, u"技術売上", DrMoney(t.TechSales)},
      {4, 0, u"店販売上", DrMoney(t.ItemSales)},
      {0, 1, u"小計（税抜）", DrMoney(t.TotalSales)},
      {2, 1, u"消費税", DrMoney(t.Tax)},
      {4, 1, u"総売上（税込）", DrMoney(t.TotalSalesWithTax)},
      {0, 2, u"技術客数", DrCount(t.TechCount) + QStringLiteral("人")},
      {2, 2, u"技術客単価", DrMoney(techSpend)},
      {4, 2, u"総客単価", DrMoney(spend)},
  };
  for (const auto& c : cells) {
    g->SetCells(c.Col, c.Row, QString::fromUtf16(c.Caption));
    g->SetCells(c.Col + 1, c.Row, c.Value);
  }
  g->InvalidateGrid();
}

// The rows are laid out from the category master first and the query result is then matched to
// them by ID. A category without slip lines in the period therefore keeps its row, with only the
// name in it.
void TFormDailyReportForGVX::ShowCategorySales() {
  TStringGrid* g = GridMenu;
  ClearAnalyzeGrid(g);
  g->SetColCount(4);
  const int categories = TechCategoryList ? TechCategoryList->Count() : 0;
  // One row for the header and one for the total, so 5 categories give 7 rows with the total in
  // row 6. A missing category list leaves just those two.
  g->SetRowCount(std::max(2, categories + 2));
  g->SetFixedRows(1);
  g->SetFixedCols(1);
  g->SetColWidths(0, 100);
  const char16_t* header[] = {u"分類名", u"件数", u"売上", u"比率"};
  for (int c = 0; c < 4; ++c) g->SetCells(c, 0, QString::fromUtf16(header[c]));
  for (int i = 0; i < categories; ++i) {
    TNumberedObject* category = TechCategoryList->GetItem(i);
    g->SetCells(0, i + 1, category->GetCaption());
    // The category object is attached to its caption cell so that the result loop can find the row
    // by ID.
    g->SetObjects(0, i + 1, category);
  }
  const int totalRow = g->RowCount() - 1;
  g->SetCells(0, totalRow, QStringLiteral("合計"));

  TQuery& q = GetDModuleGVX()->QueryTool;
  TDataSetCloser closer(q);
  q.Close();
  // "+ShopID": the shop range must not pick the shop-and-prepaid index over the date index
  // (a month of one shop read through it scans every technique line of the shop).
  // The lines' sales without tax, like the summary's technique sales the shares are of.
  q.SetSQLText(QStringLiteral("SELECT CategoryID, COUNT(SlipID) AS Cnt, SUM(%1) AS Sales FROM \"Slip_T.db\"\r\n"
                              "WHERE +ShopID BETWEEN :FIRSTSHOPID AND :LASTSHOPID AND \"Date\" BETWEEN :STARTDATE AND :ENDDATE\r\n"
                              "GROUP BY CategoryID")
                   .arg(SqlSlipLineWithoutTax(QString())));
  q.ParamByName(QStringLiteral("FIRSTSHOPID")).SetAsInteger(StartShopID);
  q.ParamByName(QStringLiteral("LASTSHOPID")).SetAsInteger(EndShopID);
  q.ParamByName(QStringLiteral("STARTDATE")).SetAsDateTime(StartDate);
  q.ParamByName(QStringLiteral("ENDDATE")).SetAsDateTime(EndOfTheDay(EndDate));
  q.Open();
  long long lines = 0;
  Currency sales;
  const Currency techSales = Total->TechSales;
  for (; !q.Eof(); q.Next()) {
    // Lines without a category are left out of the rows and of the total row as well.
    if (q.FieldByName(QStringLiteral("CategoryID")).IsNull()) continue;
    const int id = q.FieldByName(QStringLiteral("CategoryID")).AsInteger();
    int row = -1;
    // The search starts below the header and stops before the total row, which has no category
    // attached.
    for (int r = 1; r < totalRow; ++r)
      if (auto* category = static_cast<TNumberedObject*>(g->Objects(0, r)); category && category->ID() == id) row = r;
    if (row < 0) continue;  // a category the master does not list
    const int count = q.FieldByName(QStringLiteral("Cnt")).AsInteger();
    const Currency sum = q.FieldByName(QStringLiteral("Sales")).AsCurrency();
    g->SetCells(1, row, DrCount(count));
    g->SetCells(2, row, DrAmount(sum));
    // The divisor is the summary's technique sales, not the sum of the rows shown. As skipped
    // categories are missing from the rows, the shares need not add up to 100%.
    g->SetCells(3, row, DrShare(sum.ToExtended(), techSales.ToExtended()));
    lines += count;
    sales += sum;
  }
  g->SetCells(1, totalRow, DrCount(lines));
  g->SetCells(2, totalRow, DrAmount(sales));
  g->InvalidateGrid();
}

void TFormDailyReportForGVX::ShowCustomerTypes() {
  // The customer type details are loaded into the same Total that ShowSummary filled, whose
  // overall figures serve as divisors below.
  GetDModuleGVX()->LoadCustomerTypeTotals(StartShopID, EndShopID, StartDate, EndOfTheDay(EndDate), Total.get());
  TStringGrid* g = GridCustomer;
  ClearAnalyzeGrid(g);
  TCustomerTypeList* types = Total->CustomerTypes();
  const int n = types ? types->Count() : 0;
  g->SetColCount(5);
  g->SetRowCount(n + 2);
  g->SetFixedRows(1);
  g->SetFixedCols(1);
  g->SetColWidths(0, 100);
  const char16_t* header[] = {u"", u"客数", u"売上", u"客数比率", u"売上比率"};
  for (int c = 0; c < 5; ++c) g->SetCells(c, 0, QString::fromUtf16(header[c]));
  long long customers = 0;
  Currency sales;
  for (int i = 0; i < n; ++i) {
    const TNumberedObject* type = types->GetItem(i);
    const int row = i + 1;
    g->SetCells(0, row, type->GetCaption());
    const TSalesDetail* d = Total->GetCustomerTypeDetail(type->ID());
    // A type without a detail keeps its caption with empty cells and adds nothing to the totals.
    if (!d) continue;
    g->SetCells(1, row, DrCount(d->CustomerCount));
    g->SetCells(2, row, DrAmount(d->TotalSales));
    // With 15 of 60 customers this shows "25.0%".
    g->SetCells(3, row, DrShare(d->CustomerCount, Total->CustomerCount));
    g->SetCells(4, row, DrShare(d->TotalSales.ToExtended(), Total->TotalSales.ToExtended()));
    customers += d->CustomerCount;
    sales += d->TotalSales;
  }
  g->SetCells(0, n + 1, QStringLiteral("合計"));
  g->SetCells(1, n + 1, DrCount(customers));
  g->SetCells(2, n + 1, DrAmount(sales));
  g->InvalidateGrid();
}

// Writes one row per loaded staff total and adds the rows up for the last line. StaffTotals
// determines which staff members appear, not the staff master.
void TFormDailyReportForGVX::ShowStaff() {
  GetDModuleGVX()->LoadStaffTotals(StartShopID, EndShopID, StartDate, EndOfTheDay(EndDate), StaffTotals.get());
  TStringGrid* g = GridStaff;
  ClearAnalyzeGrid(g);
  const int n = StaffTotals->Count();
  g->SetColCount(10);
  g->SetRowCount(n + 2);
  g->SetFixedRows(1);
  g->SetFixedCols(1);
  g->SetColWidths(0, 100);
  g->SetColWidths(1, 48);
  for (int c = 6; c < 10; ++c) g->SetColWidths(c, 72);  // the approach captions fit
  const char16_t* header[] = {u"スタッフ名", u"客数", u"技術売上", u"店販売上", u"総売上",
                              u"客単価", u"技術AP回数", u"技術AP金額", u"店販AP回数", u"店販AP金額"};
  for (int c = 0; c < 10; ++c) g->SetCells(c, 0, QString::fromUtf16(header[c]));
  auto sum = TGVXTotal::New();
  // Shared by the staff rows and the total row. The spend is computed from the row's own sums, so
  // the total is not an average of averages: 20,000 from 2 customers and 40,000 from 8 give 60,000
  // / 10 = 6,000, not 7,500.
  const auto writeRow = [g](int row, const TGVXTotal& t) {
    const Currency spend = t.CustomerCount > 0 ? Currency(t.TotalSales.ToExtended() / t.CustomerCount) : Currency();
    g->SetCells(1, row, DrCount(t.CustomerCount));
    g->SetCells(2, row, DrAmount(t.TechSales));
    g->SetCells(3, row, DrAmount(t.ItemSales));
    g->SetCells(4, row, DrAmount(t.TotalSales));
    g->SetCells(5, row, DrAmount(spend));
    g->SetCells(6, row, DrCount(t.TechApCount));
    g->SetCells(7, row, DrAmount(t.TechApSales));
    g->SetCells(8, row, DrCount(t.ItemApCount));
    g->SetCells(9, row, DrAmount(t.ItemApSales));
  };
  for (int i = 0; i < n; ++i) {
    TGVXTotal* t = StaffTotals->GetItem(i);
    // The name is taken from the staff list; if the ID is not found there, the caption the total
    // already has is shown.
    if (const TStaff* staff = AllStaffList ? AllStaffList->FindByID(t->ID()) : nullptr) t->SetCaption(staff->GetFullName());
    g->SetCells(0, i + 1, t->GetCaption());
    writeRow(i + 1, *t);
    // Only the fields that writeRow prints are summed. A new column needs its field added here
    // too, or the total row would show it as zero.
    sum->CustomerCount += t->CustomerCount;
    sum->TechSales += t->TechSales;
    sum->ItemSales += t->ItemSales;
    sum->TotalSales += t->TotalSales;
    sum->TechApCount += t->TechApCount;
    sum->TechApSales += t->TechApSales;
    sum->ItemApCount += t->ItemApCount;
    sum->ItemApSales += t->ItemApSales;
  }
  g->SetCells(0, n + 1, QStringLiteral("合計"));
  writeRow(n + 1, *sum);
  g->InvalidateGrid();
}

// ---- print and the other pages -----------------------------------------------------------------

void TFormDailyReportForGVX::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* Param) {
  // The summary and the three tables, one under the other.
  TVesmarGridPrinter printer(&VesmarPrinterDevice());
  printer.ResetLayout();
  // Without print parameters the page's own orientation applies, and the report goes straight to
  // the printer instead of the preview.
  printer.SetOrientation(Param ? Param->Orientation : PrintOrientation);
  printer.Title = Title();
  printer.AddGrid(QString(), GridGeneral, [](TStringGrid*, QPainter& canvas, int col, int, TCellParam& param) {
    canvas.setPen(Qt::black);
    StyleGVXCaptionPrintCell(col, param);
  });
  // The three tables share one style callback, while the summary has its own because its captions
  // are picked by column alone. Both set the pen to black before styling the cell.
  const auto table = [](TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param) {
    canvas.setPen(Qt::black);
    StyleGVXTablePrintCell(grid, col, row, param);
  };
  printer.AddGrid(QStringLiteral("メニュー別売上比率"), GridMenu, table);
  printer.AddGrid(QStringLiteral("客数別売上"), GridCustomer, table);
  printer.AddGrid(QStringLiteral("個人別"), GridStaff, table);
  printer.AutoSize();
  if (Param && Param->Preview)
    printer.Preview();
  else
    printer.Print();
}

void TFormDailyReportForGVX::ButtonDailyListClick() {
  // Does nothing while no function is registered for the list.
  if (const auto& show = GVXPageHooks().ShowDailyTotalList) show(this, StartDate, EndDate);
}

// Creates the page on the first call, and again if the earlier one has been destroyed; otherwise
// the same page is returned.
TFormDailyReportForGVX* GetFormDailyReportForGVX() {
  QPointer<TFormDailyReportForGVX>& page = DailyReportPageInstance();
  if (!page) page = CreateChildPage<TFormDailyReportForGVX>();
  return page;
}

void ShowDailyReportForGVX(TDateTime day, QWidget* backPage) {
  TFormDailyReportForGVX* page = GetFormDailyReportForGVX();
  // The time of day is cut off so that the period begins at midnight; a day passed as 15:30 would
  // otherwise leave out that morning. The date is set before the page is shown.
  page->SetStartDate(DateOf(day));
  ShowPage(page, backPage);
}
