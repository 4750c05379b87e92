/*
 * Cross-tabulates one shop's customers for one month: visit-count bands down, sales bands across,
 * with the previous month and the same month a year earlier on the rows below. A change of shop
 * rebuilds the grid from that shop's bands. A change of shop or month also marks the work tables
 * as wanted, and the next load builds them once for three months under the suffixes cur, lm and
 * ly. Loading then queries those tables into the grid cells, and the totals are read back from the
 * cells, so the counting must come first. From a filled cell the page can open the matching
 * customer list; it can also store the evaluations and edit the bands.
 */
#include "analyses/pages/VesmarCustomerCategorizeFm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/pages/VesmarRangeEditorDlg.h"
#include "core/model/NumberedObjects.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/search/VesmarSearch.h"
#include "customers/searchpages/FormCustomerSearchResult.h"
#include "master/VesmarMasterDm.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTabBar>

#include <cmath>

namespace {

// Colour values are $BBGGRR.
constexpr TColor kHeaderColor = 0xFFB9B9;
constexpr TColor kTotalHeaderColor = 0xFF9A9A;
constexpr TColor kBandColor = 0xBCFCDE;
constexpr TColor kNewBandColor = 0xA5BC7E;
constexpr TColor kThisMonthCaption = 0x80F5F9;
constexpr TColor kOtherMonthCaption = 0xA5FFFF;
constexpr TColor kThisMonthCell = 0xAFFAFA;
constexpr TColor kSelectedCell = 0x3EBBFF;
// A band stands for new customers only if it has this ID and is also disabled; the code that tests
// for it checks both. An enabled band with the same ID is treated as an ordinary visit band.
constexpr int kNewCustomerBandID = 9999;

// Whole number with thousands separators. The cells are the only store of the figures, so whatever
// is written here must stay readable by StrToIntLoose, which FillTotals and
// GetSelectedCategoryCell use.
QString FiguresText(double n) { return FormatFloat(QStringLiteral(",0"), n); }

}  // namespace

TFormCustomerCategorize::TFormCustomerCategorize(QWidget* parent)
    : TFormCustomTermAnalyze(parent),
      FCountRanges(std::make_unique<TNumberedList>(true)),
      FSalesRanges(std::make_unique<TNumberedList>(true)) {
  setObjectName(QStringLiteral("FormCustomerCategorize"));
  SetCaption(QStringLiteral("顧客区分別集計表"));
  ButtonCustomerList = MakeAnalyzeToolButton(ToolBar, "ButtonCustomerList", QStringLiteral("顧客一覧"),
                                             QStringLiteral("選択した枠の顧客一覧を取得します"), 1);
  ButtonApplyCategory = MakeAnalyzeToolButton(ToolBar, "ButtonApplyCategory", QStringLiteral("評価を保存"),
                                              QStringLiteral("現在表示されている区分を顧客データに保存します"), 2);
  ButtonCountCategoryConfig = MakeAnalyzeToolButton(ToolBar, "ButtonCountCategoryConfig", QStringLiteral("回数設定"),
                                                    QStringLiteral("来店回数の範囲設定を行います"), 3);
  ButtonCountCategoryConfig->Tag = 0;
  ButtonSalesCategoryConfig = MakeAnalyzeToolButton(ToolBar, "ButtonSalesCategoryConfig", QStringLiteral("金額設定"),
                                                    QStringLiteral("使用金額の範囲設定を行います"), 4);
  ButtonSalesCategoryConfig->Tag = 1;
  // The two range buttons share one handler and pass 0 for visits and 1 for sales, the same values
  // as their Tags.
  ButtonCustomerList->OnClick = [this](QObject*) { ButtonCustomerListClick(); };
  ButtonApplyCategory->OnClick = [this](QObject*) { ButtonApplyCategoryClick(); };
  ButtonCountCategoryConfig->OnClick = [this](QObject*) { ButtonCountCategoryConfigClick(0); };
  ButtonSalesCategoryConfig->OnClick = [this](QObject*) { ButtonCountCategoryConfigClick(1); };

  auto* sheet = new QWidget(ClientArea);
  sheet->setObjectName(QStringLiteral("PanelData"));
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  TabsData = new QTabBar(sheet);
  TabsData->setObjectName(QStringLiteral("TabsData"));
  for (const char* tab : {"客数", "売上", "商品"}) TabsData->addTab(QString::fromUtf8(tab));
  TabsData->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 80px; }"));
  column->addWidget(TabsData, 0, Qt::AlignLeft);
  GridData = MakeAnalyzeGrid(sheet, "GridData", false);
  GridData->SetDefaultColWidth(72);
  column->addWidget(GridData, 1);
  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(sheet, 1);
  // Connected after the tabs are added: QTabBar already signals a change of current tab when its
  // first tab goes in, and that would start a load from inside the constructor.
  connect(TabsData, &QTabBar::currentChanged, this, [this](int) { TabsDataChange(); });
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    DrawCell(canvas, col, row, rect);
  };
  // Only figure cells can be selected; a click on a caption leaves the selection where it was. The
  // whole grid is repainted because DrawCell colours the selected cell by comparing it with Col
  // and Row, so both the old and the new cell change.
  GridData->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    if (GridData->MouseToCell(x, y, col, row) && col >= 2 && row >= 1) {
      GridData->SetCol(col);
      GridData->SetRow(row);
    }
    GridData->InvalidateGrid();
  };
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
}

TFormCustomerCategorize::~TFormCustomerCategorize() = default;

void TFormCustomerCategorize::FormCreate() { TFormCustomTermAnalyze::FormCreate(); }

// One shop, one month, no tax display.
void TFormCustomerCategorize::InitControls() {
  // The shop and term limits are set before the inherited set-up runs, so that it already works
  // with them.
  AllowAllShops = false;
  SetTermMode(1);
  TFormCustomTermAnalyze::InitControls();
  // While this flag is up, LoadData returns before it builds tables or fills cells. The rollback
  // restores the earlier value when the method ends.
  const QScopedValueRollback<bool> initializing(Initializing, true);
  SetTaxType(0);
}

int TFormCustomerCategorize::ShopID() const { return Shop ? Shop->ID() : 0; }

// The number and meaning of the columns and rows depend on the shop's own bands, so the grid is
// laid out again before TermChanged asks for new figures.
void TFormCustomerCategorize::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  SetupGrid();
  if (!Initializing) TermChanged();
}

// Lays out captions and bands without figures. With 5 sales bands FTotalCol is 7: columns 2 to 6
// hold the bands, 7 the total and 8 the ratio. The cells keep plain pointers into FCountRanges and
// FSalesRanges, so whoever reloads these lists must also refill the grid objects, as is done here.
void TFormCustomerCategorize::SetupGrid() {
  GetDModuleAnalyze()->LoadCustomerCategoryRanges(ShopID(), FCountRanges.get(), FSalesRanges.get(),
                                                  kNewCustomerBandID);
  TStringGrid* g = GridData;
  ClearAnalyzeGrid(g);
  const int sales = FSalesRanges->Count();
  FTotalCol = 2 + sales;
  g->SetColCount(FTotalCol + 2);
  // Three rows per visit band plus the header, so 4 bands give 13 rows. The minimum of 2 leaves
  // one row below the fixed header when the shop has no bands.
  g->SetRowCount(std::max(2, 1 + 3 * FCountRanges->Count()));
  g->SetFixedCols(2);
  g->SetFixedRows(1);
  g->SetRowHeights(0, 34);
  for (int c = 0; c < g->ColCount(); ++c) g->SetColWidths(c, 72);
  for (int k = 0; k < sales; ++k) {
    TNumberedObject* band = FSalesRanges->GetItem(k);
    g->SetCells(2 + k, 0, band->GetCaption());
    g->SetObjects(2 + k, 0, band);
  }
  g->SetCells(FTotalCol, 0, QStringLiteral("合計"));
  g->SetCells(FTotalCol + 1, 0, QStringLiteral("比率"));
  for (int i = 0; i < FCountRanges->Count(); ++i) {
    TNumberedObject* band = FCountRanges->GetItem(i);
    // Band i starts at row 1 + 3i, so the remainder of a row divided by 3 tells its month.
    // RowSuffix and the drawing code depend on this.
    const int first = 1 + 3 * i;
    g->SetCells(0, first, band->GetCaption());
    const char* const months[] = {"当月", "前月", "昨年"};
    for (int k = 0; k < 3; ++k) {
      // All three rows carry the band, though only the first shows its caption; FindCountRow and
      // the selection code can therefore read the band from whichever row they are on.
      g->SetObjects(0, first + k, band);
      g->SetCells(1, first + k, QString::fromUtf8(months[k]));
    }
  }
  g->InvalidateGrid();
}

// The flag goes up before the inherited call, so that a load started from there already rebuilds
// the work tables.
void TFormCustomerCategorize::TermChanged() {
  FTablesWanted = true;
  TFormCustomTermAnalyze::TermChanged();
}

// The three tabs are different readings of the same work tables, so a switch only queries again
// and leaves FTablesWanted alone.
void TFormCustomerCategorize::TabsDataChange() { RunLoadData(); }

void TFormCustomerCategorize::MakeTables() {
  // Cleared before the attempt, so that after a failure a switch of tab does not repeat the build
  // and the error message; the next change of term asks for it again. FTablesMade turns true only
  // when all three months have succeeded.
  FTablesWanted = false;
  FTablesMade = false;
  int y = 0, m = 0, d = 0;
  DecodeDate(StartDate, y, m, d);
  // IncMonth carries over the year: for January 2024 the lm tables are made for December 2023,
  // while ly is January 2023.
  const TDateTime before = IncMonth(StartDate, -1);
  try {
    TDModuleAnalyze* dm = GetDModuleAnalyze();
    dm->MakeCustomerCategoryTables(QStringLiteral("cur"), StartShopID, EndShopID, y, m);
    dm->MakeCustomerCategoryTables(QStringLiteral("ly"), StartShopID, EndShopID, y - 1, m);
    dm->MakeCustomerCategoryTables(QStringLiteral("lm"), StartShopID, EndShopID, YearOf(before), MonthOf(before));
    FTablesMade = true;
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [TFormCustomerCategorize] 顧客区分の集計表を作れませんでした: ") + ErrorLogText(e));
    ShowError(QStringLiteral("顧客区分を集計できませんでした。\n") + ExceptionMessage(e) +
              QStringLiteral("\nもう一度期間を選び直してください。"));
  }
}

void TFormCustomerCategorize::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  if (Initializing) return;
  TAnalyzeWaitCursor cursor;
  if (FTablesWanted) MakeTables();
  // Old figures are wiped first. The queries return no row for a pair of bands without customers,
  // so such a cell stays blank, and after a failed build the whole table does.
  for (int r = 1; r < GridData->RowCount(); ++r)
    for (int c = 2; c < GridData->ColCount(); ++c) GridData->SetCells(c, r, QString());
  if (FTablesMade) {
    // The counts of all three months must be in the cells before FillTotals adds them up.
    for (const char* s : {"cur", "lm", "ly"}) CountCategories(QLatin1String(s));
    FillTotals();
  }
  GridData->InvalidateGrid();
}

// Rows 1, 2 and 3 give cur, lm and ly, row 4 gives cur again. The order must match the month
// captions written by SetupGrid.
QString TFormCustomerCategorize::RowSuffix(int row) {
  switch (row % 3) {
    case 1: return QStringLiteral("cur");
    case 2: return QStringLiteral("lm");
    default: return QStringLiteral("ly");
  }
}

bool TFormCustomerCategorize::IsNewCustomerRow(int row) const {
  if (row < 1 || row >= GridData->RowCount()) return false;
  const auto* band = static_cast<const TNumberedObject*>(GridData->Objects(0, row));
  return band && band->ID() == kNewCustomerBandID && !band->GetEnabled();
}

// Searches only the band columns, before the total. A result of -1 means the grid has no such
// band, and CountCategories then drops that figure.
int TFormCustomerCategorize::FindSalesColumn(int salesID) const {
  for (int c = 2; c < FTotalCol; ++c)
    if (const auto* band = static_cast<const TNumberedObject*>(GridData->Objects(c, 0)); band && band->ID() == salesID)
      return c;
  return -1;
}

// A band ID alone matches three rows; the suffix picks the one for the month.
int TFormCustomerCategorize::FindCountRow(int countID, const QString& suffix) const {
  for (int r = 1; r < GridData->RowCount(); ++r) {
    const auto* band = static_cast<const TNumberedObject*>(GridData->Objects(0, r));
    if (band && band->ID() == countID && RowSuffix(r) == suffix) return r;
  }
  return -1;
}

// Puts each customer into bands by the visits and sales in the cust_cate table, but sums the
// amount from the cust_list table. Both ends of a band are inclusive, so neighbouring bands must
// not share a value or a customer on it is counted in both; a customer outside the bands is not
// counted at all.
QString TFormCustomerCategorize::CategoryCountSQL(const QString& suffix, bool goods) {
  return QStringLiteral(
             "SELECT C.CategoryID AS CountID,S.CategoryID AS SalesID,COUNT(M.CustomerKey) AS CNT,"
             "SUM(L.TotalSales) AS Sales FROM \"~cust_cate_%1.db\" M, \"Cate_Count.db\" C, \"Cate_Sales.db\" S, "
             "\"~cust_list_%1.db\" L WHERE M.CNT BETWEEN C.MinValue AND C.MaxValue AND M.TotalSales BETWEEN "
             "S.MinValue AND S.MaxValue AND M.CustomerKey=L.CustomerKey AND C.ShopID=:SHOPID AND "
             "S.ShopID=:SHOPID%2 GROUP BY C.CategoryID,S.CategoryID")
      .arg(suffix, goods ? QStringLiteral(" AND M.ItemCount>0") : QString());
}

void TFormCustomerCategorize::CountCategories(const QString& suffix) {
  const int tab = TabsData->currentIndex();
  const QString goods = tab == 2 ? QStringLiteral(" AND M.ItemCount>0") : QString();
  // Sales are rounded to whole numbers because the totals are later added up from the cell text as
  // integers. The first and third tabs both show customer numbers, the third only for customers
  // with an item count above 0.
  const auto measure = [tab](const TQuery& q) {
    return tab == 1 ? std::round(q.FieldByName(QStringLiteral("Sales")).AsCurrency().ToDouble())
                    : static_cast<double>(q.FieldByName(QStringLiteral("CNT")).AsInteger());
  };
  TQuery& q = GetDModuleAnalyze()->QueryTool;
  {
    // The inner block ends this closer before the second statement goes into the same shared
    // query.
    TDataSetCloser closer(q);
    q.Close();
    q.SetSQLText(CategoryCountSQL(suffix, tab == 2));
    q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(ShopID());
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const int col = FindSalesColumn(q.FieldByName(QStringLiteral("SalesID")).AsInteger());
      const int row = FindCountRow(q.FieldByName(QStringLiteral("CountID")).AsInteger(), suffix);
      if (col >= 0 && row >= 0) GridData->SetCells(col, row, FiguresText(measure(q)));
    }
  }
  TDataSetCloser closer(q);
  q.Close();
  // New customers are not split by sales band. Their figure comes from cust_list by customer type
  // and goes straight into the total column, where FillTotals picks it up.
  q.SetSQLText(QStringLiteral("SELECT COUNT(M.CustomerKey) AS CNT,SUM(M.TotalSales) AS Sales FROM \"~cust_list_%1.db\" M "
                              "WHERE M.CustomerType=1 AND M.IsShopCustomer=0%2")
                   .arg(suffix, goods));
  q.Open();
  if (const int row = FindCountRow(kNewCustomerBandID, suffix); row >= 0 && !q.Eof())
    GridData->SetCells(FTotalCol, row, FiguresText(measure(q)));
}

// The denominator of the ratio column: the month's whole cust_list table, including customers who
// fall in no band. It needs no shop condition, because MakeTables built the table for the selected
// shops only.
qint64 TFormCustomerCategorize::CountMonthTotal(const QString& suffix) {
  const int tab = TabsData->currentIndex();
  TQuery& q = GetDModuleAnalyze()->QueryTool;
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(QStringLiteral("SELECT COUNT(M.CustomerKey) AS CNT,SUM(M.TotalSales) AS Sales FROM \"~cust_list_%1.db\" M%2")
                   .arg(suffix, tab == 2 ? QStringLiteral(" WHERE M.ItemCount>0") : QString()));
  q.Open();
  if (q.Eof()) return 0;
  return tab == 1 ? static_cast<qint64>(std::llround(q.FieldByName(QStringLiteral("Sales")).AsCurrency().ToDouble()))
                  : q.FieldByName(QStringLiteral("CNT")).AsInteger();
}

void TFormCustomerCategorize::FillTotals() {
  std::map<QString, qint64> monthTotals;
  // Queried once per month up front, since the rows of a month share one denominator.
  for (const char* s : {"cur", "lm", "ly"}) monthTotals[QLatin1String(s)] = CountMonthTotal(QLatin1String(s));
  TStringGrid* g = GridData;
  for (int r = 1; r < g->RowCount(); ++r) {
    if (!g->Objects(0, r)) continue;
    qint64 total = 0;
    // The band cells of this row are empty, so its total is the figure CountCategories put in the
    // total column; a sum across would replace it with 0.
    if (IsNewCustomerRow(r))
      total = StrToIntLoose(g->Cells(FTotalCol, r));
    else
      for (int c = 2; c < FTotalCol; ++c) total += StrToIntLoose(g->Cells(c, r));
    g->SetCells(FTotalCol, r, FiguresText(static_cast<double>(total)));
    const qint64 month = monthTotals[RowSuffix(r)];
    // 30 customers out of 120 in the month give 25.0%. An empty month leaves the ratio blank,
    // which avoids a division by zero.
    g->SetCells(FTotalCol + 1, r,
                month == 0 ? QString()
                           : FormatFloat(QStringLiteral("0.0%"), static_cast<double>(total) / static_cast<double>(month) * 100));
  }
  // The same width as FTotalCol + 2 in SetupGrid: two caption columns, the bands, the total and
  // the ratio.
  g->SetColCount(FSalesRanges->Count() + 4);
}

void TFormCustomerCategorize::UpdateTitle() {
  SetTitle(Caption() + AnalyzeMonthText(StartDate) + QStringLiteral("の") + (Shop ? Shop->GetCaption() : QString()));
}

TDateTime TFormCustomerCategorize::MonthOfSuffix(const QString& suffix) const {
  if (suffix == QLatin1String("lm")) return IncMonth(StartDate, -1);
  if (suffix == QLatin1String("ly")) return IncMonth(StartDate, -12);
  return StartDate;
}

// Turns the selected grid cell into search terms, or shows why it cannot and returns false. Only
// the customer-number tab qualifies, and the cell must hold a figure above 0, so on the
// new-customer row only the total column can be used.
bool TFormCustomerCategorize::GetSelectedCategoryCell(TCategoryCell& cell) {
  const int col = GridData->Col(), row = GridData->Row();
  if (TabsData->currentIndex() != 0) {
    ShowError(QStringLiteral("客数の表でのみ選択可能です"));
    return false;
  }
  if (col == FTotalCol + 1) {
    ShowError(QStringLiteral("比率は選択できません"));
    return false;
  }
  const auto* countBand = static_cast<const TNumberedObject*>(row >= 1 ? GridData->Objects(0, row) : nullptr);
  if (col < 2 || row < 1 || col >= GridData->ColCount() || !countBand || StrToIntLoose(GridData->Cells(col, row)) <= 0) {
    ShowError(QStringLiteral("顧客が選択されていません\r\n当月以外は無視されます"));
    return false;
  }
  cell.Suffix = RowSuffix(row);
  cell.CountID = countBand->ID();
  cell.NewCustomers = IsNewCustomerRow(row);
  cell.Description = QStringLiteral("来店回数の評価が ") + countBand->GetCaption();
  if (col == FTotalCol) {
    // SalesID 0 means no restriction by sales band; BuildCustomerList widens the range for it.
    cell.SalesID = 0;
    cell.Description += QStringLiteral(" の全顧客");
  } else {
    const auto* salesBand = static_cast<const TNumberedObject*>(GridData->Objects(col, 0));
    cell.SalesID = salesBand ? salesBand->ID() : 0;
    cell.Description +=
        QStringLiteral("で売上の評価が ") + (salesBand ? salesBand->GetCaption() : QString()) + QStringLiteral(" の顧客");
  }
  return true;
}

// Makes a search result with its own SQL on the month's work tables, with the same band conditions
// as CategoryCountSQL, so the list matches the figure in the cell. The caller owns the result,
// which has no customers in it yet.
std::unique_ptr<TCustomerSearchResult> TFormCustomerCategorize::BuildCustomerList(const TCategoryCell& cell) {
  QStringList sql{QStringLiteral("SELECT Cust.* FROM \"Customer.db\" Cust WHERE Cust.CustomerKey IN (")};
  if (cell.NewCustomers) {
    sql << QStringLiteral("SELECT M.CustomerKey FROM \"~cust_list_%1.db\" M WHERE M.CustomerType=1 AND "
                          "M.IsShopCustomer=0)")
               .arg(cell.Suffix);
  } else {
    // A chosen band, say 3, becomes BETWEEN 3 AND 3; the total column becomes 0 to 9999 and so
    // takes in the sales bands within those IDs.
    const int salesFrom = cell.SalesID > 0 ? cell.SalesID : 0, salesTo = cell.SalesID > 0 ? cell.SalesID : 9999;
    sql << QStringLiteral("SELECT M.CustomerKey FROM \"~cust_cate_%1.db\" M, \"Cate_Count.db\" C, \"Cate_Sales.db\" S "
                          "WHERE M.CNT BETWEEN C.MinValue AND C.MaxValue AND M.TotalSales BETWEEN S.MinValue AND "
                          "S.MaxValue AND C.ShopID=%2 AND S.ShopID=%2 AND C.CategoryID BETWEEN %3 AND %3 AND "
                          "S.CategoryID BETWEEN %4 AND %5)")
               .arg(cell.Suffix)
               .arg(ShopID())
               .arg(cell.CountID)
               .arg(salesFrom)
               .arg(salesTo);
  }
  auto result = TCustomerSearchResult::New();
  result->SetCaption(Title());
  const QString month = AnalyzeMonthText(MonthOfSuffix(cell.Suffix));
  result->Memo = cell.NewCustomers ? month + QStringLiteral("の新規客")
                                   : month + QStringLiteral("の顧客の内、") + cell.Description;
  result->Option()->HasOwnSQL = true;
  for (const QString& line : sql) result->Option()->SQL.Add(line);
  result->SetKeepList(true);
  return result;
}

void TFormCustomerCategorize::ButtonCustomerListClick() {
  // Does nothing, without a message, as long as the work tables are not made, since the search
  // reads them.
  TCategoryCell cell;
  if (!FTablesMade || !GetSelectedCategoryCell(cell)) return;
  std::unique_ptr<TCustomerSearchResult> result = BuildCustomerList(cell);
  {
    TAnalyzeWaitCursor cursor;
    QStringList sql;
    for (int i = 0; i < result->Option()->SQL.Count(); ++i) sql << result->Option()->SQL.Strings(i);
    GetDModuleCustomer()->SearchCustomers(sql, result->Customers());
    result->Loaded = true;
  }
  TFormCustomerSearchResult* page = GetFormCustomerSearchResult();
  // The unique_ptr frees the result if the search throws; from here on the result page has it.
  page->AddResult(result.release());
  ShowPage(page, this);
}

bool TFormCustomerCategorize::CanStoreEvaluation() const {
  // The page's own rule for its shop: any shop with the all-shops role, this PC's shop with
  // the shop role; a PC with neither only looks.
  if (!Environment) return false;
  if (Environment->HasRole(akOffice)) return true;
  return Environment->HasRole(akFront) && Shop && CurrentShop && Shop->ID() == CurrentShop->ID();
}

void TFormCustomerCategorize::ButtonApplyCategoryClick() {
  if (!FTablesMade) return;
  // The right to store is checked before the question, so a PC that may not store never gets to
  // the overwrite prompt.
  if (!CanStoreEvaluation()) {
    ShowError(QStringLiteral("評価区分の保存は、この店舗のPCか全店舗を扱うPCで行ってください。"));
    return;
  }
  if (!ConfirmYesNo(QStringLiteral("現在表示されている来店回数と使用金額の評価区分を顧客データに保存します。\r\n"
                                   "各顧客に現在設定されている評価区分は上書きされます。\r\n\r\nよろしいですか？")))
    return;
  int written = 0;
  {
    TAnalyzeWaitCursor cursor;
    written = GetDModuleCustomer()->UpdateAllCustomerCategories();
  }
  ShowMessage(FiguresText(static_cast<double>(written)) + QStringLiteral("人の評価区分を更新しました"));
}

// Edits one kind of band in a private list; passing nullptr skips the other kind. Cancelling
// therefore leaves the page's own bands and the grid untouched.
void TFormCustomerCategorize::ButtonCountCategoryConfigClick(int tag) {
  TNumberedList list(true);
  const bool sales = tag == 1;
  GetDModuleAnalyze()->LoadCustomerCategoryRanges(ShopID(), sales ? nullptr : &list, sales ? &list : nullptr, 0);
  std::unique_ptr<TRangeEditor> editor(TCustomSmallDlg::Create<TRangeEditor>());
  editor->SetHeaderText(sales ? QStringLiteral("使用金額範囲設定") : QStringLiteral("来店回数範囲設定"));
  editor->SetRanges(&list);
  if (!editor->Execute()) return;
  const int written = GetDModuleAnalyze()->SaveCustomerCategoryRanges(
      sales ? QStringLiteral("Cate_Sales.db") : QStringLiteral("Cate_Count.db"), ShopID(), &list);
  // Fewer rows written than bands in the list counts as a failure. The grid is reloaded in both
  // cases, so it shows what is really stored.
  if (written == list.Count()) {
    ShowMessage(QStringLiteral("保存しました"));
    GetDModuleMaster()->LoadCustomerCategoryLists();
  } else {
    ShowError(QStringLiteral("保存時にエラーが発生しました"));
  }
  // The new bands need a new layout and new counts but no new work tables: the bands are joined in
  // only when the figures are queried.
  SetupGrid();
  RunLoadData();
}

// ---- drawing -----------------------------------------------------------------------------

QString TFormCustomerCategorize::CountBandText(const TNumberedObject* band) const {
  if (!band) return {};
  if (band->ID() == kNewCustomerBandID && !band->GetEnabled()) return QStringLiteral("(新規)");
  // Tag is the lowest and Data the highest number of visits. 0 to 1 gives (1回), 2 to 3 gives
  // (2～3回), and an upper end of 1000 or more counts as open, so 10 to 9999 gives (10回～).
  const int lo = band->Tag, hi = static_cast<int>(band->Data);
  if (lo == 0) return QStringLiteral("(%1回)").arg(hi);
  if (hi < 1000) return QStringLiteral("(%1～%2回)").arg(lo).arg(hi);
  return QStringLiteral("(%1回～)").arg(lo);
}

// Shows only the lower end: a band from 10000 reads (¥10,000～).
QString TFormCustomerCategorize::SalesBandText(const TNumberedObject* band) const {
  if (!band) return {};
  return QStringLiteral("(") + QChar(0x00A5) + FormatFloat(QStringLiteral(",0"), static_cast<double>(band->Tag)) + QStringLiteral("～)");
}

// Shared by screen and paper so that both look alike; only the screen marks the selected cell.
// Header and caption cells are decided first and so never take the selection colour.
TAnalyzeCellStyle TFormCustomerCategorize::CellStyle(int col, int row, bool screen) const {
  if (row == 0) return {col >= FTotalCol ? kTotalHeaderColor : kHeaderColor, 1};
  if (col == 0) {
    const auto* band = static_cast<const TNumberedObject*>(GridData->Objects(0, row));
    const bool fresh = band && band->ID() == kNewCustomerBandID && !band->GetEnabled();
    return {fresh ? kNewBandColor : kBandColor, 1, false, 0, row % 3 == 1 ? 0 : 1};
  }
  if (col == 1) return {row % 3 == 1 ? kThisMonthCaption : kOtherMonthCaption, 1};
  if (screen && col == GridData->Col() && row == GridData->Row()) return {kSelectedCell, 2};
  return {row % 3 == 1 ? kThisMonthCell : clWhite, 2};
}

void TFormCustomerCategorize::DrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const TAnalyzeCellStyle style = CellStyle(col, row, true);
  const QString text = GridData->Cells(col, row);
  if (row == 0 && col <= 1) {
    // The corner: one header over both cells with its diagonal.
    const QRect cell = col == 1 ? rect.adjusted(-1, 0, 0, 0) : rect;
    canvas.fillRect(cell, ToQColor(kHeaderColor));
    canvas.setPen(Qt::black);
    if (col == 0) {
      // Each corner cell draws its half of the diagonal, this one down to the middle of its right
      // edge and the next one on from there. The halves line up as a straight line because both
      // columns are equally wide.
      canvas.drawLine(cell.topLeft(), QPoint(cell.right(), cell.center().y()));
      canvas.drawText(QRect(cell.left() + 8, cell.top(), cell.width(), cell.height() - 4),
                      Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("来店回数"));
    } else {
      canvas.drawLine(QPoint(cell.left(), cell.center().y()), cell.bottomRight());
      canvas.drawText(QRect(cell.left(), cell.top() + 4, cell.width() - 8, cell.height()), Qt::AlignRight | Qt::AlignTop,
                      QStringLiteral("使用金額"));
    }
    return;
  }
  const auto grey = [&](const QRect& r, const QString& t) {
    canvas.save();
    canvas.setPen(Qt::gray);
    canvas.drawText(r, Qt::AlignCenter, t);
    canvas.restore();
  };
  if (row == 0 && col >= 2 && col < FTotalCol) {
    // The header is split at half its height: of the 34 pixels set in SetupGrid, the caption takes
    // the upper 17 and the grey lower limit the rest.
    PaintAnalyzeCell(canvas, rect.adjusted(0, 0, 0, -rect.height() / 2), text, style, GridData->font());
    canvas.fillRect(rect.adjusted(0, rect.height() / 2, 0, 0), ToQColor(style.Color));
    grey(rect.adjusted(0, rect.height() / 2, 0, 0), SalesBandText(static_cast<const TNumberedObject*>(GridData->Objects(col, 0))));
    return;
  }
  PaintAnalyzeCell(canvas, rect, text, style, GridData->font());
  // The visit range goes on the middle of the band's three rows, just below the caption, where the
  // cell has no text of its own.
  if (col == 0 && row % 3 == 2) grey(rect, CountBandText(static_cast<const TNumberedObject*>(GridData->Objects(0, row))));
}

void TFormCustomerCategorize::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* Param) {
  TVesmarGridPrinter p(nullptr);
  p.Title = Title();
  p.SetOrientation(Param->Orientation);
  // Runs for each printed cell and rebuilds what DrawCell paints by hand: the corner texts, the
  // sales limit as a second header line and the visit range on the middle row.
  const auto cells = [this](TStringGrid*, QPainter&, int col, int row, TCellParam& cell) {
    StyleAnalyzePrintCell(CellStyle(col, row, false), cell);
    if (row == 0 && col == 0) {
      cell.Text = QStringLiteral("来店回数");
      cell.VertAlign = 2;
      cell.HorzAlign = 0;
    } else if (row == 0 && col == 1) {
      cell.Rect = cell.ExpandRect(1, 0, 0, 0);
      cell.Text = QStringLiteral("使用金額");
      cell.VertAlign = 0;
      cell.HorzAlign = 2;
    } else if (row == 0 && col >= 2 && col < FTotalCol) {
      cell.Text += QStringLiteral("\r\n") + SalesBandText(static_cast<const TNumberedObject*>(GridData->Objects(col, 0)));
      cell.WordWrap = true;
    } else if (col == 0 && row % 3 == 2) {
      cell.Text = CountBandText(static_cast<const TNumberedObject*>(GridData->Objects(0, row)));
    }
  };
  // The corner's diagonal from the grid's top-left corner to the lower right of cell (1,0).
  const auto diagonal = [this](TGridParam* grid, QPainter& canvas, int& x, int& y) {
    // Here y is taken as the lower edge of the grid, so its height is subtracted to find the top.
    // With two columns of 72 and a header of 34 the line ends 145 to the right and 34 down.
    const int top = y - grid->Height;
    canvas.save();
    canvas.setPen(QPen(Qt::black, 1));
    canvas.drawLine(QPoint(x, top), QPoint(x + GridData->ColWidths(0) + GridData->ColWidths(1) + 1, top + GridData->RowHeights(0)));
    canvas.restore();
  };
  p.AddGrid(QString(), GridData, cells, diagonal);
  p.AutoSize();
  if (Param->Preview)
    p.Preview();
  else
    p.Print();
}

void TFormCustomerCategorize::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

TFormCustomerCategorize* GetFormCustomerCategorize() {
  // QPointer turns null when the page is destroyed, so the next call creates a new one instead of
  // returning a dangling pointer.
  static QPointer<TFormCustomerCategorize> page;
  if (!page) page = CreateChildPage<TFormCustomerCategorize>();
  return page;
}
