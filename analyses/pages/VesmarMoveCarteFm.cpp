/*
 * Counts customers per month, and by the month of their last visit, from three work tables and
 * shows the figures in a month grid and a summary grid. A change of period or shop raises
 * FTablesWanted, and the next LoadData outside initialization rebuilds the tables, lays out both
 * grids and fills them. A change of staff goes straight to the load and counts the same tables
 * again. While the month grid is filled, each month column keeps its month in the header's object
 * slot and each data row its SQL condition in FRowConditions. The customer list is built from
 * these two, so it selects by the same month and condition as the figure in the cell.
 */
#include "analyses/pages/VesmarMoveCarteFm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/search/VesmarSearch.h"
#include "customers/searchpages/FormCustomerSearchResult.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTabWidget>

namespace {

// $BBGGRR: caption (249,245,128), current cell (255,187,62), 残り rows (234,234,234).
constexpr TColor kCaptionColor = 0x80F5F9;
constexpr TColor kCurrentColor = 0x3EBBFF;
constexpr TColor kRemainColor = 0xEAEAEA;
constexpr int kMonthCols = 13;
constexpr int kFirstMonthCol = 2;
constexpr int kBlockRows = 3;

const char* const kBlockRowCaptions[kBlockRows] = {"カルテ数", "移動数", "残り"};
const char* const kListKinds[kBlockRows] = {"来店客", "移動済み顧客", "残り顧客"};

QString CartesText(qint64 n) { return FormatFloat(QStringLiteral(",0"), static_cast<double>(n)); }

// The grid's object slot carries the month as a plain integer, 202403 for March 2024. It is not an
// address and must not be dereferenced; an empty slot reads back as 0, which matches no month.
void* YearMonthObject(int ym) { return reinterpret_cast<void*>(static_cast<intptr_t>(ym)); }
int YearMonthOfObject(void* object) { return static_cast<int>(reinterpret_cast<intptr_t>(object)); }

}  // namespace

TFormMoveCarte::TFormMoveCarte(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormMoveCarte"));
  SetCaption(QStringLiteral("移動カルテ集計表"));
  ButtonCustomerList = MakeAnalyzeToolButton(ToolBar, "ButtonCustomerList", QStringLiteral("顧客一覧"),
                                             QStringLiteral("選択した枠の顧客一覧を取得します"), 1);
  ButtonCustomerList->setEnabled(false);
  ButtonCustomerList->OnClick = [this](QObject*) { ButtonCustomerListClick(); };

  PanelMoveOption = MakeAnalyzeSelector(PanelAnalyzeOption, "PanelMoveOption", "LabelStaff", QStringLiteral("スタッフ"),
                                        "ComboStaff", 140, LabelStaff, ComboStaff);
  if (auto* band = qobject_cast<QBoxLayout*>(PanelAnalyzeOption->layout())) band->insertWidget(1, PanelMoveOption);
  // Qt sends activated only for a choice by the user, so setting the index in FillStaffSelector
  // does not start a load.
  connect(ComboStaff, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboStaffChange(); });

  PageControl1 = new QTabWidget(ClientArea);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  SheetTotal = new QWidget;
  SheetTotal->setObjectName(QStringLiteral("SheetTotal"));
  auto* sheet = new QVBoxLayout(SheetTotal);
  auto* splitter = new QSplitter(Qt::Vertical, SheetTotal);
  splitter->setObjectName(QStringLiteral("Splitter1"));
  GridSummary = MakeAnalyzeGrid(splitter, "GridSummary", false);
  GridData = MakeAnalyzeGrid(splitter, "GridData", false);
  splitter->addWidget(GridSummary);
  splitter->addWidget(GridData);
  splitter->setStretchFactor(1, 1);
  GridSummary->setMinimumHeight(4 * 19 + 6);
  sheet->addWidget(splitter, 1);
  PageControl1->addTab(SheetTotal, QStringLiteral("移動カルテ集計表"));
  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(PageControl1, 1);

  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    const TAnalyzeCellStyle style = DataCellStyle(col, row, true);
    if (row == 0)
      PaintAnalyzeCell(canvas, rect.adjusted(0, col >= 1 ? 4 : 0, 0, 0), GridData->Cells(col, row), style.Color, 1,
                       false, clBlack, true);
    else
      PaintAnalyzeCell(canvas, rect, GridData->Cells(col, row), style, GridData->font());
  };
  GridSummary->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintAnalyzeCell(canvas, rect, GridSummary->Cells(col, row), SummaryCellStyle(col, row, true), GridSummary->font());
  };
  // Assigning the handlers replaces any the grid already had, so the two MouseDown methods set the
  // current cell and repaint themselves.
  GridData->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { GridDataMouseDown(x, y); };
  GridSummary->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    GridSummaryMouseDown(x, y);
  };
  // Both grids repaint after scrolling.
  GridData->OnTopLeftChanged = [this](QObject*) {
    GridData->InvalidateGrid();
    GridSummary->InvalidateGrid();
  };
}

TFormMoveCarte::~TFormMoveCarte() = default;

void TFormMoveCarte::FormCreate() {
  TFormCustomTermAnalyze::FormCreate();
  // Caption columns, 総カルテ, 稼動 (222,252,188), 現役 (185,185,255), 離店客 (212,212,212),
  // 失客 (253,184,179); colour values are $BBGGRR.
  MoveCarteBandColors = {kCaptionColor, kCaptionColor, 0xBCFCDE, 0xFFB9B9, 0xD4D4D4, 0xB3B8FD};
}

void TFormMoveCarte::InitControls() {
  SetTermMode(1);
  TFormCustomTermAnalyze::InitControls();
  // LoadData returns early while this flag is up, so a load started by SetTaxType does nothing.
  // The guard puts back the former value on leaving, also after an exception.
  const QScopedValueRollback<bool> initializing(Initializing, true);
  SetTaxType(0);
}

void TFormMoveCarte::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  // The selector is refilled before TermChanged, so that the load that follows reads its staff
  // entry from the new shop's list and not from the old one.
  FillStaffSelector();
  if (!Initializing) TermChanged();
}

void TFormMoveCarte::FillStaffSelector() {
  const QSignalBlocker block(ComboStaff);
  ComboStaff->clear();
  // The first entry carries a null object. LoadData takes that as no staff condition, so index 0
  // counts the whole shop.
  AddItemObject(ComboStaff, QStringLiteral("店舗全体"), nullptr);
  const TStaffList* staff = Shop ? Shop->StaffList() : AllStaffList;
  if (staff)
    for (TStaff* s : *staff) AddItemObject(ComboStaff, s->GetFullName(), s);
  ComboStaff->setMaxVisibleItems(20);
  ComboStaff->setCurrentIndex(0);
}

void TFormMoveCarte::TermChanged() {
  // Raised before the base handler runs, so that a load started from there already finds the
  // request.
  FTablesWanted = true;
  TFormCustomTermAnalyze::TermChanged();
}

void TFormMoveCarte::ComboStaffChange() { RunLoadData(); }

void TFormMoveCarte::MakeTables() {
  // The request is dropped before the build is tried. After a failure a change of staff therefore
  // does not try again; the next change of period or shop does. FTablesMade turns true only once
  // the build has returned normally, and until then the load writes captions without figures.
  FTablesWanted = false;
  FTablesMade = false;
  // Twelve months back and then to the first of that month: an EndDate of 31 March 2024 gives 1
  // March 2023, which covers the thirteen month columns.
  const TDateTime from = StartOfTheMonth(IncMonth(EndDate, -12));
  try {
    GetDModuleAnalyze()->MakeMovedCarteTables(StartShopID, EndShopID, from, EndDate);
    FTablesMade = true;
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [TFormMoveCarte] 移動カルテの集計表を作れませんでした: ") + ErrorLogText(e));
    ShowError(QStringLiteral("移動カルテを集計できませんでした。\n") + ExceptionMessage(e) +
              QStringLiteral("\nもう一度期間を選び直してください。"));
  }
}

int TFormMoveCarte::ShiftYearMonth(int value, int n) {
  // 202401 splits into 2024 and 1. Going through a real date carries over the year end, so a shift
  // of -1 gives 202312; plain subtraction would give 202400.
  const int year = value / 100, month = value - year * 100;
  const TDateTime moved = IncMonth(EncodeDate(year, month, 1), n);
  return YearOf(moved) * 100 + MonthOf(moved);
}

void TFormMoveCarte::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  // This return stands before FTablesWanted is looked at, so a request made during initialization
  // stays pending for the first real load.
  if (Initializing) return;
  TAnalyzeWaitCursor cursor;
  if (FTablesWanted) MakeTables();
  // The grids are about to be rebuilt, so a cell must be clicked again before its customers can be
  // listed.
  ButtonCustomerList->setEnabled(false);

  const int r = YearOf(EndDate) * 100 + MonthOf(EndDate);
  TStringGrid* g = GridData;
  ClearAnalyzeGrid(g);
  g->SetColCount(kFirstMonthCol + kMonthCols);
  g->SetRowCount(1 + 5 * kBlockRows);
  g->SetFixedCols(2);
  g->SetFixedRows(1);
  g->SetRowHeights(0, 32);
  // One entry for each grid row, all empty. AddCarteBlock writes by index without a check, so this
  // must come after the row count is set and before the blocks. It also drops the conditions of
  // the last load, which would otherwise remain when the tables could not be built.
  FRowConditions.assign(static_cast<size_t>(g->RowCount()), QString());
  for (int k = 0; k < kMonthCols; ++k) {
    // With r = 202403, column k = 0 is 202303 and k = 12 is 202403 itself.
    const int ym = ShiftYearMonth(r, k - (kMonthCols - 1));
    const int year = ym / 100, month = ym % 100;
    const QString monthText = QString::number(month) + QStringLiteral("月");
    // The year stands above the month in the first column and in each January only.
    g->SetCells(kFirstMonthCol + k, 0,
                k == 0 || month == 1 ? QString::number(year) + QStringLiteral("年\n") + monthText : monthText);
    // AddCarteBlock and BuildCustomerList read the month from here, not from the caption, so the
    // header must be complete before the first block is added.
    g->SetObjects(kFirstMonthCol + k, 0, YearMonthObject(ym));
  }

  TStringGrid* s = GridSummary;
  ClearAnalyzeGrid(s);
  s->SetColCount(6);
  s->SetRowCount(4);
  s->SetFixedCols(1);
  s->SetFixedRows(1);
  s->SetColWidths(0, 64);
  for (int c = 1; c < 6; ++c) s->SetColWidths(c, 100);
  const char* const summaryCols[] = {"総カルテ", "稼動カルテ", "現役カルテ", "離店客カルテ", "失客カルテ"};
  for (int c = 1; c < 6; ++c) s->SetCells(c, 0, QString::fromUtf8(summaryCols[c - 1]));
  const char* const summaryRows[] = {"昨年", "前月", "今月"};
  for (int row = 1; row < 4; ++row) s->SetCells(0, row, QString::fromUtf8(summaryRows[row - 1]));

  // An empty text means no staff condition. It goes into the five blocks below but not into the
  // summary counts.
  QString staff;
  const int index = ComboStaff->currentIndex();
  if (const auto* member = index >= 0 ? static_cast<const TStaff*>(ItemObject(ComboStaff, index)) : nullptr;
      member && member->ID() > 0)
    staff = QStringLiteral(" AND (D.StaffID=%1)").arg(member->ID());
  // Each condition starts with " AND" and uses the alias D, because it is appended to a WHERE
  // clause both in the count and in the customer list. The blocks need not add up to 合計: a
  // customer with free and named rows in one month counts in both blocks, and one whose Sexuality
  // is neither 0 nor 1 counts in neither 男性 nor 女性.
  const struct {
    const char* Caption;
    const char* Condition;
  } blocks[] = {{"合計", ""},
                {"男性", " AND (D.Sexuality=0)"},
                {"女性", " AND (D.Sexuality=1)"},
                {"フリー", " AND (D.NamedStaffID IS NULL)"},
                {"指名", " AND (D.NamedStaffID IS NOT NULL)"}};
  int first = 1;
  for (const auto& block : blocks) {
    if (FTablesMade)
      AddCarteBlock(QString::fromUtf8(block.Caption), first, staff + QLatin1String(block.Condition));
    else {
      g->SetCells(0, first, QString::fromUtf8(block.Caption));
      for (int k = 0; k < kBlockRows; ++k) g->SetCells(1, first + k, QString::fromUtf8(kBlockRowCaptions[k]));
    }
    first += kBlockRows;
  }

  if (FTablesMade) {
    const struct {
      const char* Table;
      int Back;
    } rows[] = {{"~mvcarte_ly.db", 12}, {"~mvcarte_lm.db", 1}, {"~mvcarte_cur.db", 0}};
    // First and last month of each summary column, relative to the row's own month. The second to
    // fourth spans split the first without gap or overlap, so 稼動, 現役 and 離店客 add up to 総カルテ, while
    // 失客 lies one month before it. GetBandColor colours the month columns by the same spans, so
    // change both together.
    const int ranges[5][2] = {{-11, 0}, {-3, 0}, {-5, -4}, {-11, -6}, {-12, -12}};
    for (int row = 1; row < 4; ++row) {
      // With r = 202403 the rows stand on 202303, 202402 and 202403. For the last of them 現役 runs
      // from 202310 to 202311.
      const int m = ShiftYearMonth(r, -rows[row - 1].Back);
      const std::map<int, qint64> lastVisits = CountLastVisitMonths(QLatin1String(rows[row - 1].Table));
      for (int c = 1; c < 6; ++c)
        s->SetCells(c, row,
                    CartesText(CountRemainingCartes(lastVisits, ShiftYearMonth(m, ranges[c - 1][0]),
                                                    ShiftYearMonth(m, ranges[c - 1][1]))));
    }
  }
  // Fitted only now, when the cells hold their final texts.
  FitAnalyzeColumns(g);
  g->InvalidateGrid();
  s->InvalidateGrid();
}

QString TFormMoveCarte::CarteCountSQL(const QString& condition) {
  // The condition is placed before GROUP BY, so it must be empty or begin with " AND". Rows
  // without a customer key are not counted.
  return QStringLiteral(
             "SELECT D.YM,D.Moved,COUNT(DISTINCT D.CustomerNo) AS CNT FROM \"~mvcarte_cur.db\" D WHERE "
             "( D.CustomerKey IS NOT NULL )%1 GROUP BY D.YM,D.Moved")
      .arg(condition);
}

QString TFormMoveCarte::RemainingCartesSQL(const QString& table) {
  return QStringLiteral("SELECT D.YM,COUNT(DISTINCT D.CustomerNo) AS CNT FROM \"%1\" D WHERE D.Moved=0 AND "
                        "( D.CustomerKey IS NOT NULL ) GROUP BY D.YM")
      .arg(table);
}

std::map<int, std::pair<qint64, qint64>> TFormMoveCarte::CountCartesByMonth(const QString& condition) {
  TQuery& q = GetDModuleAnalyze()->QueryTool;
  TDataSetCloser closer(q);
  // QueryTool is shared with the other count, so it is closed before it takes new text, and the
  // rows are copied into a map before the method returns.
  q.Close();
  q.SetSQLText(CarteCountSQL(condition));
  q.Open();
  std::map<int, std::pair<qint64, qint64>> counts;
  for (; !q.Eof(); q.Next()) {
    // A month can come as several rows, one for each value of Moved. Each adds to the first number
    // and only those above 0 to the second: 30 rows' worth with Moved 0 and 20 with Moved 1 give
    // {50, 20}, which AddCarteBlock shows as 50, 20 and 30.
    auto& month = counts[q.FieldByName(QStringLiteral("YM")).AsInteger()];
    const qint64 n = q.FieldByName(QStringLiteral("CNT")).AsInteger();
    month.first += n;
    if (q.FieldByName(QStringLiteral("Moved")).AsInteger() > 0) month.second += n;
  }
  return counts;
}

std::map<int, qint64> TFormMoveCarte::CountLastVisitMonths(const QString& table) {
  TQuery& q = GetDModuleAnalyze()->QueryTool;
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(RemainingCartesSQL(table));
  q.Open();
  std::map<int, qint64> counts;
  // Plain assignment is enough here, as GROUP BY D.YM returns each month once.
  for (; !q.Eof(); q.Next())
    counts[q.FieldByName(QStringLiteral("YM")).AsInteger()] = q.FieldByName(QStringLiteral("CNT")).AsInteger();
  return counts;
}

qint64 TFormMoveCarte::CountRemainingCartes(const std::map<int, qint64>& lastVisitMonths, int fromYM, int toYM) {
  qint64 n = 0;
  // Keys of the form year * 100 + month sort by time, so a span may cross the year end: 202311 to
  // 202402 takes in 202312 and 202401. Months without an entry add nothing, and a span that ends
  // before it starts gives 0.
  for (auto it = lastVisitMonths.lower_bound(fromYM); it != lastVisitMonths.end() && it->first <= toYM; ++it)
    n += it->second;
  return n;
}

void TFormMoveCarte::AddCarteBlock(const QString& caption, int firstRow, const QString& condition) {
  TStringGrid* g = GridData;
  g->SetCells(0, firstRow, caption);
  for (int k = 0; k < kBlockRows; ++k) g->SetCells(1, firstRow + k, QString::fromUtf8(kBlockRowCaptions[k]));
  const std::map<int, std::pair<qint64, qint64>> counts = CountCartesByMonth(condition);
  for (int c = kFirstMonthCol; c < g->ColCount(); ++c) {
    // The query returns no row for a month without visits, so a month that is not found shows 0 in
    // all three rows.
    const auto found = counts.find(YearMonthOfObject(g->Objects(c, 0)));
    const qint64 cartes = found == counts.end() ? 0 : found->second.first;
    const qint64 moved = found == counts.end() ? 0 : found->second.second;
    g->SetCells(c, firstRow, CartesText(cartes));
    g->SetCells(c, firstRow + 1, CartesText(moved));
    g->SetCells(c, firstRow + 2, CartesText(cartes - moved));
  }
  // The stored conditions repeat what each row counted: all rows of the month, those with Moved
  // above 0, and those with Moved 0. RowCondition passes them on to the customer list; if the
  // counting changes, these must change with it.
  FRowConditions[static_cast<size_t>(firstRow)] = condition;
  FRowConditions[static_cast<size_t>(firstRow + 1)] = condition + QStringLiteral(" AND ( D.Moved>0 )");
  FRowConditions[static_cast<size_t>(firstRow + 2)] = condition + QStringLiteral(" AND ( D.Moved=0 )");
}

QString TFormMoveCarte::RowCondition(int row) const {
  // The header row has an entry too, but an empty one, as have all rows when the tables could not
  // be built.
  if (row < 0 || row >= static_cast<int>(FRowConditions.size())) return {};
  return FRowConditions[static_cast<size_t>(row)];
}

TColor TFormMoveCarte::GetBandColor(int col) const {
  // Tested from the newest month backwards. With 15 columns, 11 to 14 are the last four months, 9
  // and 10 the two before, 3 to 8 the next six, and column 2 the oldest month.
  const int c = GridData->ColCount();
  if (col >= c - 4) return MoveCarteBandColors[2];
  if (col >= c - 6) return MoveCarteBandColors[3];
  if (col == kFirstMonthCol) return MoveCarteBandColors[5];
  if (col < kFirstMonthCol) return MoveCarteBandColors[0];
  return MoveCarteBandColors[4];
}

TAnalyzeCellStyle TFormMoveCarte::DataCellStyle(int col, int row, bool screen) const {
  // The order of the tests matters: row 0 is also divisible by kBlockRows and would otherwise get
  // the 残り colour meant for rows 3, 6, 9, 12 and 15. Printing passes screen = false, which leaves
  // out the mark of the current cell.
  if (row == 0) return {GetBandColor(col), 1};
  if (col < kFirstMonthCol) return {kCaptionColor, 0, false, 0, GridData->Cells(col, row).isEmpty() ? 1 : 0};
  if (screen && col == GridData->Col() && row == GridData->Row()) return {kCurrentColor, 2};
  if (row % kBlockRows == 0) return {kRemainColor, 2};
  return {clWhite, 2};
}

TAnalyzeCellStyle TFormMoveCarte::SummaryCellStyle(int col, int row, bool screen) const {
  if (row == 0) return {MoveCarteBandColors[static_cast<size_t>(std::clamp(col, 0, 5))], 1};
  if (col == 0) return {kCaptionColor, 0};
  // The whole current row is marked here, not a single cell as in the month grid.
  if (screen && row == GridSummary->Row()) return {kCurrentColor, 2};
  return {clWhite, 2};
}

void TFormMoveCarte::GridDataMouseDown(int x, int y) {
  int col = -1, row = -1;
  if (GridData->MouseToCell(x, y, col, row) && row >= 1 && row < GridData->RowCount()) {
    if (col >= kFirstMonthCol && col < GridData->ColCount()) {
      GridData->SetCol(col);
      GridData->SetRow(row);
      ButtonCustomerList->setEnabled(true);
    } else {
      // A click on a caption column moves the row but keeps the current month column. The button
      // goes off, since no figure was chosen.
      GridData->SetRow(row);
      ButtonCustomerList->setEnabled(false);
    }
  } else {
    ButtonCustomerList->setEnabled(false);
  }
  GridData->InvalidateGrid();
}

void TFormMoveCarte::GridSummaryMouseDown(int x, int y) {
  int col = -1, row = -1;
  if (GridSummary->MouseToCell(x, y, col, row) && row >= 1 && row < GridSummary->RowCount()) GridSummary->SetRow(row);
  // The list belongs to the month grid, so a click in the summary switches its button off.
  ButtonCustomerList->setEnabled(false);
  GridSummary->InvalidateGrid();
}

std::unique_ptr<TCustomerSearchResult> TFormMoveCarte::BuildCustomerList() {
  const int col = GridData->Col(), row = GridData->Row();
  // Null for a header or caption cell, and whenever the tables could not be built, since the
  // statement below reads one of them.
  if (!FTablesMade || col < kFirstMonthCol || col >= GridData->ColCount() || row < 1 || row >= GridData->RowCount())
    return nullptr;
  const int ym = YearMonthOfObject(GridData->Objects(col, 0));
  const QStringList sql{QStringLiteral("SELECT C.* FROM \"Customer.db\" C WHERE C.CustomerKey IN ("),
                        QStringLiteral("SELECT D.CustomerKey FROM \"~mvcarte_cur.db\" D WHERE (D.YM=%1) %2)")
                            .arg(ym)
                            .arg(RowCondition(row))};
  auto result = TCustomerSearchResult::New();
  result->SetCaption(QStringLiteral("移動カルテ顧客一覧"));
  // Row 5 is the second row of the 男性 block: (5 - 1) % 3 = 1 picks "移動済み顧客".
  result->Memo = QStringLiteral("%1年%2月の").arg(ym / 100).arg(ym % 100) +
                 QString::fromUtf8(kListKinds[(row - 1) % kBlockRows]);
  result->Option()->HasOwnSQL = true;
  for (const QString& line : sql) result->Option()->SQL.Add(line);
  result->SetKeepList(true);
  return result;
}

void TFormMoveCarte::ButtonCustomerListClick() {
  // The result stays owned here while the search runs, so an exception frees it and no page opens.
  // The inner block ends the wait cursor before the page is shown.
  std::unique_ptr<TCustomerSearchResult> result = BuildCustomerList();
  if (!result) return;
  {
    TAnalyzeWaitCursor cursor;
    QStringList sql;
    for (int i = 0; i < result->Option()->SQL.Count(); ++i) sql << result->Option()->SQL.Strings(i);
    GetDModuleCustomer()->SearchCustomers(sql, result->Customers());
    result->Loaded = true;
  }
  TFormCustomerSearchResult* page = GetFormCustomerSearchResult();
  // release gives up the pointer, and result is null from here on.
  page->AddResult(result.release());
  ShowPage(page, this);
}

void TFormMoveCarte::UpdateTitle() {
  SetTitle(Caption() + AnalyzeMonthText(StartDate) + QStringLiteral("の") +
           (Shop ? Shop->GetCaption() : QStringLiteral("全店合計")));
}

void TFormMoveCarte::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* Param) {
  TVesmarGridPrinter p(nullptr);
  p.Title = Title();
  p.SetOrientation(Param->Orientation);
  p.AddGrid(QString(), GridSummary, [this](TStringGrid*, QPainter&, int col, int row, TCellParam& cell) {
    StyleAnalyzePrintCell(SummaryCellStyle(col, row, false), cell);
  });
  p.AddGrid(QString(), GridData, [this](TStringGrid*, QPainter&, int col, int row, TCellParam& cell) {
    StyleAnalyzePrintCell(DataCellStyle(col, row, false), cell);
    if (row == 0) {
      cell.VertAlign = 2;
      // Header captions hold a bare line feed between year and month; the print cell gets a
      // carriage return as well, and word wrap.
      cell.Text.replace(u'\n', QStringLiteral("\r\n"));
      cell.WordWrap = true;
    }
  });
  p.AutoSize();
  if (Param->Preview)
    p.Preview();
  else
    p.Print();
}

// Only the month grid is exported, not the summary.
void TFormMoveCarte::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

TFormMoveCarte* GetFormMoveCarte() {
  // QPointer turns null when the page is destroyed, so the next call makes a new one.
  static QPointer<TFormMoveCarte> page;
  if (!page) page = CreateChildPage<TFormMoveCarte>();
  return page;
}
