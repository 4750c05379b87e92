/*
 * Fills a monthly customer analysis page with three grids, two pies and an advice text, and prints
 * the same content. LoadData drives it: ShowRates, ShowReasons and ShowTechGeneration each query
 * the data modules, write their grid and leave their results in public fields, and ShowAdvice then
 * turns those fields into text. The three grid steps share the return-rate tables that
 * EnsureReturnBaseTables prepares once per load. Links to other pages go through optional hooks,
 * which also decide the state of the tool buttons. PrintReport reads the filled grids, charts and
 * memo and runs no query, so it shows the last load.
 */
#include "scores/team/VesmarGVXGatheringAnalyzeFm.h"

#include "reports/VesmarReturnRateDm.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzeGridCells.h"
#include "reports/VesmarAnalyzes.h"
#include "scores/model/QaScoreClasses.h"
#include "scores/model/VesmarGVXClasses.h"
#include "scores/team/VesmarGVXDm.h"
#include "scores/team/VesmarGVXReportTools.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QChartView>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPieSeries>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Holds the single page through a QPointer, which turns null by itself when the page is destroyed,
// so no dangling pointer is left behind.
QPointer<TFormGVXGatheringAnalyze>& GatheringPageInstance() {
  static QPointer<TFormGVXGatheringAnalyze> page;
  return page;
}

// Expects a percentage and not a fraction: callers multiply by 100 first, so 12 of 48 arrives here
// as 25.
QString GaRate(double percent) { return FormatFloat(QStringLiteral("0.0%"), percent); }
QString GaCount(long long n) { return FormatFloat(QStringLiteral(",0"), static_cast<long double>(n)); }
// returns ÷ customers × 100; "-" below one customer.
QString GaReturnRate(int customers, int returns) {
  // The cast keeps the division out of integer arithmetic: 30 returns of 40 customers would
  // otherwise give 0, here they give 75.0%.
  return customers >= 1 ? GaRate(static_cast<double>(returns) / customers * 100) : QStringLiteral("-");
}

// Packs an ID into the grid's object slot as a pointer value. Such a pointer must not be
// dereferenced, just turned back with GaIDOf; ID 0 becomes a null pointer.
void* GaID(int id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }
int GaIDOf(const void* object) { return static_cast<int>(reinterpret_cast<intptr_t>(object)); }

// The row of the grid whose object is the ID (from row 1); appended with the ID as caption
// when none.
int GaRowOf(TStringGrid* g, int id) {
  // The caption test matters for ID 0: its stored object is null, so a row with neither object nor
  // caption would otherwise match it.
  for (int r = 1; r < g->RowCount(); ++r)
    if (GaIDOf(g->Objects(0, r)) == id && !g->Cells(0, r).isEmpty()) return r;
  // The old row count is the index of the new last row: a grid of 7 rows grows to 8 and the ID
  // lands in row 7.
  const int row = g->RowCount();
  g->SetRowCount(row + 1);
  g->SetCells(0, row, QString::number(id));
  g->SetObjects(0, row, GaID(id));
  return row;
}

}  // namespace

TFormGVXGatheringAnalyze::TFormGVXGatheringAnalyze(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormGVXGatheringAnalyze"));
  SetCaption(QStringLiteral("客数分析"));
  ButtonReturnRate = MakeAnalyzeToolButton(ToolBar, "ButtonReturnRate", QStringLiteral("再来率集計"),
                                           QStringLiteral("再来率を集計します"), 1);
  ButtonReturnRate->OnClick = [this](QObject*) { ButtonReturnRateClick(); };
  ButtonByReason = MakeAnalyzeToolButton(ToolBar, "ButtonByReason", QStringLiteral("来店動機別"),
                                         QStringLiteral("来店動機別の推移を表示します"), 2);
  // ButtonByReasonClick serves both transition buttons and tells them apart by this Tag, 2 for the
  // visit reasons and 3 for the generations.
  ButtonByReason->Tag = 2;
  ButtonByGeneration = MakeAnalyzeToolButton(ToolBar, "ButtonByGeneration", QStringLiteral("年代別"),
                                             QStringLiteral("年代別の推移を表示します"), 3);
  ButtonByGeneration->Tag = 3;
  for (TXvButton* b : {ButtonByReason, ButtonByGeneration})
    b->OnClick = [this](QObject* sender) { ButtonByReasonClick(sender); };
  ButtonActionList = MakeAnalyzeToolButton(ToolBar, "ButtonActionList", QStringLiteral("行動"), QStringLiteral("DM作成"), 4);
  ButtonActionList->OnClick = [this](QObject*) { ButtonActionListClick(); };

  LabelRate = MakeAnalyzeLabel(ClientArea, "LabelRate", QStringLiteral("新規動員率と再来率"));
  GridRate = MakeGVXPlainGrid(ClientArea, "GridRate");
  GridRate->SetScrollBars(ssNone);
  LabelReason = MakeAnalyzeLabel(ClientArea, "LabelReason", QStringLiteral("来店動機別客数と再来率"));
  GridReason = MakeGVXPlainGrid(ClientArea, "GridReason");
  LabelTechGeneration = MakeAnalyzeLabel(ClientArea, "LabelTechGeneration", QStringLiteral("技術・年代別再来率"));
  GridTechGeneration = MakeGVXPlainGrid(ClientArea, "GridTechGeneration");

  PanelChart = new QWidget(ClientArea);
  PanelChart->setObjectName(QStringLiteral("PanelChart"));
  // Series1 and PieSeries1 start null in the class and are set by these two calls, so the charts
  // have to be made before the series are handed to Timer1 below.
  ChartCustomerType = MakeGVXPieChart(PanelChart, "ChartCustomerType", QStringLiteral("顧客の比率"), Series1);
  ChartGeneration = MakeGVXPieChart(PanelChart, "ChartGeneration", QStringLiteral("年代の比率"), PieSeries1);
  auto* charts = new QHBoxLayout(PanelChart);
  charts->setContentsMargins(0, 0, 0, 0);
  charts->setSpacing(2);
  charts->addWidget(ChartCustomerType);
  // This chart takes the stretch, while the width of ChartCustomerType is fixed by eventFilter at
  // each resize of PanelChart.
  charts->addWidget(ChartGeneration, 1);
  PanelChart->installEventFilter(this);

  CBoxAnimateGraph = new QCheckBox(QStringLiteral("グラフを回転させる"), ClientArea);
  CBoxAnimateGraph->setObjectName(QStringLiteral("CBoxAnimateGraph"));
  Timer1 = new TGVXPieRotator(this, CBoxAnimateGraph);
  Timer1->AddSeries(Series1);
  Timer1->AddSeries(PieSeries1);

  MemoMsg = new QPlainTextEdit(ClientArea);
  MemoMsg->setObjectName(QStringLiteral("MemoMsg"));
  MemoMsg->setReadOnly(true);
  MemoMsg->setStyleSheet(QStringLiteral("QPlainTextEdit { padding-left: 20px; padding-right: 20px; }"));

  // The grids on the left; the pies, the box and the advice on the right.
  auto* left = new QVBoxLayout;
  left->setSpacing(2);
  left->addWidget(LabelRate);
  // Room for the six rows that ShowRates sets up: a row height of 20 gives 6 * 21 + 4 = 130. The
  // grid has its scroll bars off, so a further row needs a larger factor here.
  GridRate->setFixedHeight(6 * (GridRate->DefaultRowHeight() + 1) + 4);
  left->addWidget(GridRate);
  left->addWidget(LabelReason);
  left->addWidget(GridReason, 1);
  left->addWidget(LabelTechGeneration);
  left->addWidget(GridTechGeneration, 1);
  auto* right = new QVBoxLayout;
  right->setSpacing(2);
  right->addWidget(PanelChart, 3);
  right->addWidget(CBoxAnimateGraph);
  right->addWidget(MemoMsg, 2);
  auto* client = new QHBoxLayout(ClientArea);
  client->setContentsMargins(4, 4, 4, 4);
  client->addLayout(left, 1);
  client->addLayout(right, 1);
}

// Defined here and not in the header because TQaScore is only forward-declared there, and the
// unique_ptr needs the complete type to delete it.
TFormGVXGatheringAnalyze::~TFormGVXGatheringAnalyze() = default;

void TFormGVXGatheringAnalyze::FormCreate() {
  // Made before the base class runs, since ShowRates and ShowAdvice dereference AverageScore
  // without a null check.
  AverageScore = std::make_unique<TQaScore>();
  TFormCustomTermAnalyze::FormCreate();
  PrintOrientation = 0;
}

void TFormGVXGatheringAnalyze::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  ButtonExport->hide();
  SetTaxType(0);
  SetTermMode(1);
  CBoxAnimateGraph->setChecked(false);
  Timer1->Deactivate();
  UpdateHookButtons();
}

void TFormGVXGatheringAnalyze::RefreshPage() {
  TFormCustomTermAnalyze::RefreshPage();
  // The hooks are read afresh at each refresh, so a page registered since the last one is
  // reflected in its button.
  UpdateHookButtons();
}

// Tests whether each hook is set, without calling it, and passes the result on with the button's
// normal hint and the name of the page it opens. Both transition buttons depend on the same hook.
void TFormGVXGatheringAnalyze::UpdateHookButtons() {
  const TGVXPageHooks& hooks = GVXPageHooks();
  const bool transition = static_cast<bool>(hooks.ShowTransitionOfCustomer);
  ApplyHookState(ButtonByReason, transition, QStringLiteral("来店動機別の推移を表示します"), QStringLiteral("推移の画面"));
  ApplyHookState(ButtonByGeneration, transition, QStringLiteral("年代別の推移を表示します"), QStringLiteral("推移の画面"));
  ApplyHookState(ButtonReturnRate, static_cast<bool>(hooks.ShowReturnRate), QStringLiteral("再来率を集計します"),
                 QStringLiteral("再来率集計の画面"));
  ApplyHookState(ButtonActionList, static_cast<bool>(hooks.ShowActionList), QStringLiteral("DM作成"),
                 QStringLiteral("DMの画面"));
}

void TFormGVXGatheringAnalyze::FormActivate() {
  TFormCustomTermAnalyze::FormActivate();
  Timer1->Activate();
}

void TFormGVXGatheringAnalyze::FormDeactivate() {
  // Stopped before the base class deactivates, the reverse of the order in FormActivate.
  Timer1->Deactivate();
  TFormCustomTermAnalyze::FormDeactivate();
}

bool TFormGVXGatheringAnalyze::eventFilter(QObject* watched, QEvent* event) {
  // Gives the left pie half of the panel less 2 pixels, so a panel of 402 gives 199; the clamp
  // keeps a very narrow panel from yielding a negative width. The event still goes on to the base
  // class.
  if (watched == PanelChart && event->type() == QEvent::Resize)
    ChartCustomerType->setFixedWidth(std::max(0, PanelChart->width() / 2 - 2));
  return TFormCustomTermAnalyze::eventFilter(watched, event);
}

void TFormGVXGatheringAnalyze::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  // While the page is still initializing a shop change starts no load of its own.
  if (!Initializing) RunLoadData();
}

TDateTime TFormGVXGatheringAnalyze::ReturnRateMonth() const {
  // Going to the first of the month before stepping back keeps the day out of the result: an end
  // date of 31 May with ReturnMonths 3 gives 1 February.
  return IncMonth(StartOfTheMonth(EndDate), -Environment->GVX.ReturnMonths);
}

// Prepares the tables when the wanted month differs from the one last prepared. The month is
// recorded after the call, so a preparation that throws is tried again next time.
void TFormGVXGatheringAnalyze::EnsureReturnBaseTables() {
  const TDateTime month = ReturnRateMonth();
  if (FReturnBaseMonth == month) return;
  GetDModuleReturnRate()->PrepareReturnBaseTables(static_cast<uint16_t>(YearOf(month)),
                                                  static_cast<uint16_t>(MonthOf(month)));
  FReturnBaseMonth = month;
}

void TFormGVXGatheringAnalyze::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  TAnalyzeWaitCursor cursor;
  // Forgetting the prepared month forces one rebuild per load, even when the month is unchanged.
  // ShowAdvice has to come last, as it compares and looks up the figures the three steps before it
  // store.
  FReturnBaseMonth = 0;
  ShowRates();
  ShowReasons();
  ShowTechGeneration();
  ShowAdvice();
}

// ---- rates -------------------------------------------------------------------------------------

void TFormGVXGatheringAnalyze::ShowRates() {
  // Column 1 takes the national averages and column 2 the page's own figures. Row 1 comes from the
  // customer totals of the chosen period, rows 2 to 5 from the return-rate query.
  TStringGrid* g = GridRate;
  ClearAnalyzeGrid(g);
  g->SetColCount(3);
  g->SetRowCount(6);
  g->SetFixedRows(1);
  g->SetFixedCols(1);
  g->SetColWidths(0, 88);
  // Reset first because the query may lack a row for a customer type; its rate then stays 0 for
  // ShowAdvice instead of keeping the value of the previous load.
  NewRate = NewReturnRate = FixReturnRate = 0;
  g->SetCells(1, 0, QStringLiteral("平均"));
  g->SetCells(2, 0, QStringLiteral("自店"));
  // These captions are also the keys under which the averages are read below, and ShowAdvice
  // repeats three of them. A changed wording has to match in all these places.
  static const char16_t* const captions[] = {u"新規動員率", u"新規再来率", u"再来固定率", u"固定再来率", u"総再来率"};
  for (int r = 0; r < 5; ++r) g->SetCells(0, r + 1, QString::fromUtf16(captions[r]));

  const TGVXEnv& env = Environment->GVX;
  {
    EnsureReturnBaseTables();
    TQuery& q = GetDModuleReturnRate()->GetReturnRateByCustomerTypeOfLastChain(env.ReturnRateSpan, 0, 0);
    TDataSetCloser closer(q);
    q.Open();
    long long customers = 0, returns = 0;
    for (; !q.Eof(); q.Next()) {
      const int type = q.FieldByName(QStringLiteral("CustomerTypeID")).AsInteger();
      if (type <= 0) continue;
      const int count = q.FieldByName(QStringLiteral("CustomerCount")).AsInteger();
      const int back = q.FieldByName(QStringLiteral("ReturnCount")).AsInteger();
      // The numeric rate for the advice is 0 where the cell shows "-" for no customers.
      const double rate = count >= 1 ? static_cast<double>(back) / count * 100 : 0;
      // Types 1 to 3 land in rows 2 to 4; a higher type has no row of its own but still counts
      // towards the total.
      if (type <= 3) g->SetCells(2, type + 1, GaReturnRate(count, back));
      if (type == 1) NewReturnRate = rate;
      if (type == 3) FixReturnRate = rate;
      customers += count;
      returns += back;
    }
    // The total weighs each type by its customers and does not average the rates: 50 of 200 and 80
    // of 100 give 130 of 300, so 43.3% and not 52.5%.
    if (customers != 0) g->SetCells(2, 5, GaRate(static_cast<double>(returns) / static_cast<double>(customers) * 100));
  }

  // The report month's national averages; none when the month has no row.
  AverageScore->Items()->Clear();
  GetDModuleGVX()->LoadNationalAverage(YearOf(EndDate), MonthOf(EndDate), AverageScore.get());
  for (int r = 0; r < 5; ++r)
    g->SetCells(1, r + 1, GaRate(static_cast<double>(AverageScore->Items()->GetValue(QString::fromUtf16(captions[r]), false, 0))));

  auto total = TTotalDetail::New();
  // EndOfTheDay moves the upper bound to the last moment of EndDate, so visits with a time of day
  // on that date are included. SumCustomerTypes stays between this load and the reading of
  // GroupCustomerCount.
  GetDModuleGVX()->LoadCustomerTypeTotals(StartShopID, EndShopID, StartDate, EndOfTheDay(EndDate), total.get());
  total->SumCustomerTypes();
  const int all = total->GroupCustomerCount;
  if (all > 0) {
    // With 30 new customers among 120 the rate is 25. When there are no customers NewRate keeps
    // the 0 set at the top, and the cell shows "-".
    NewRate = static_cast<double>(total->GetCustomerTypeCount(1)) / all * 100;
    g->SetCells(2, 1, GaRate(NewRate));
  } else {
    g->SetCells(2, 1, QStringLiteral("-"));
  }
  // The columns widened to their texts, so no caption or figure is cut.
  FitAnalyzeColumns(g);
  g->InvalidateGrid();

  // The series is emptied and refilled, not replaced, because the chart and Timer1 hold on to this
  // same object.
  Series1->clear();
  AddGVXPieSlice(Series1, total->GetCustomerTypeCount(1), QStringLiteral("新規客"), static_cast<TColor>(0xFF0000));
  AddGVXPieSlice(Series1, total->GetCustomerTypeCount(2), QStringLiteral("再来客"), static_cast<TColor>(0x00FFFF));
  AddGVXPieSlice(Series1, total->GetCustomerTypeCount(3), QStringLiteral("固定客"), static_cast<TColor>(0x008000));
}

// ---- visit reasons -----------------------------------------------------------------------------

void TFormGVXGatheringAnalyze::ShowReasons() {
  TStringGrid* g = GridReason;
  ClearAnalyzeGrid(g);
  // Stays -1 when none of the reasons 1 to 4 has a customer; ShowAdvice then asks for the section
  // Reason_-1.
  MainReasonID = -1;
  const int n = ReasonList ? ReasonList->Count() : 0;
  g->SetColCount(3);
  // One heading row, n reasons and the row for visits without a reason: 5 reasons make 7 rows,
  // with that last one at index 6.
  g->SetRowCount(std::max(2, n + 2));
  g->SetFixedRows(1);
  g->SetFixedCols(1);
  g->SetColWidths(0, 88);
  g->SetCells(1, 0, QStringLiteral("人数"));
  g->SetCells(2, 0, QStringLiteral("再来率"));
  for (int i = 0; i < n; ++i) {
    const TNumberedObject* reason = ReasonList->GetItem(i);
    g->SetCells(0, i + 1, reason->GetCaption());
    g->SetObjects(0, i + 1, GaID(reason->ID()));
  }
  g->SetCells(0, n + 1, QStringLiteral("（未入力）"));
  // Object 0 lets GaRowOf find this row when the return-rate query below delivers a ReasonID of 0.
  g->SetObjects(0, n + 1, GaID(0));
  const int unknownRow = n + 1;

  TNumberedList reasons(true);
  if (ReasonList)
    for (TNumberedObject* reason : *ReasonList) reasons.AddItem(reason, true);
  int unknown = 0;
  // The count for each reason is read from the item's Tag afterwards, while visits without a
  // reason come back separately in unknown.
  GetDModuleGVX()->LoadReasonCounts(StartShopID, EndShopID, StartDate, EndOfTheDay(EndDate), gcmAll, &reasons, unknown);
  int best = 0;
  for (const TNumberedObject* reason : reasons) {
    // A reason that has no row yet is appended below the others, which is why unknownRow was fixed
    // beforehand instead of being taken as the last row.
    g->SetCells(1, GaRowOf(g, reason->ID()), GaCount(reason->Tag));
    // Only IDs 1 to 4 can become the main reason. The strict comparison lets the first of equals
    // win and shuts out zero counts: 12, 30, 30 and 5 for IDs 1 to 4 in list order pick ID 2, even
    // if ID 5 has 99.
    if (reason->ID() >= 1 && reason->ID() <= 4 && reason->Tag > best) {
      best = reason->Tag;
      MainReasonID = reason->ID();
    }
  }
  g->SetCells(1, unknownRow, GaCount(unknown));

  // Within LoadData this finds the month already prepared by ShowRates and returns at once.
  EnsureReturnBaseTables();
  TQuery& q = GetDModuleReturnRate()->GetReturnRateByReasonOfLastChain(Environment->GVX.ReturnRateSpan, 0, 0);
  TDataSetCloser closer(q);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const TField& id = q.FieldByName(QStringLiteral("ReasonID"));
    // A null ID is skipped, unlike 0, which goes to the row for visits without a reason.
    if (id.IsNull()) continue;
    const int count = q.FieldByName(QStringLiteral("CustomerCount")).AsInteger();
    const int back = q.FieldByName(QStringLiteral("ReturnCount")).AsInteger();
    g->SetCells(2, GaRowOf(g, id.AsInteger()), count > 0 ? GaRate(static_cast<double>(back) / count * 100) : QStringLiteral("-"));
  }
  // The columns widened to their texts, so no caption or figure is cut.
  FitAnalyzeColumns(g);
  g->InvalidateGrid();
}

// ---- technique and generation ------------------------------------------------------------------

void TFormGVXGatheringAnalyze::ShowTechGeneration() {
  TStringGrid* g = GridTechGeneration;
  ClearAnalyzeGrid(g);
  const int rows = TechLargeCategoryList ? TechLargeCategoryList->Count() : 0;
  const int cols = GenerationList ? GenerationList->Count() : 0;
  // With empty lists the grid still keeps one data column and one data row beside the fixed ones.
  g->SetColCount(std::max(2, cols + 1));
  g->SetRowCount(std::max(2, rows + 1));
  g->SetFixedRows(1);
  g->SetFixedCols(1);
  g->SetDefaultColWidth(48);
  g->SetColWidths(0, 76);
  for (int r = 0; r < rows; ++r) {
    TNumberedObject* category = TechLargeCategoryList->GetItem(r);
    g->SetCells(0, r + 1, category->GetCaption());
    // Here the object slots hold real pointers to the list items, unlike GridReason, where they
    // hold packed IDs. The loops below cast them back and dereference them, so the two schemes
    // must not be mixed.
    g->SetObjects(0, r + 1, category);
  }
  for (int c = 0; c < cols; ++c) {
    TNumberedObject* generation = GenerationList->GetItem(c);
    g->SetCells(c + 1, 0, generation->GetCaption());
    g->SetObjects(c + 1, 0, generation);
  }

  TDModuleReturnRate* rr = GetDModuleReturnRate();
  EnsureReturnBaseTables();
  long long customers[13] = {}, returns[13] = {};  // by large category ID (0 to 12)
  for (int r = 1; r < g->RowCount(); ++r) {
    const auto* category = static_cast<const TNumberedObject*>(g->Objects(0, r));
    // Row 1 has no category when the category list is empty, so no query runs for it.
    if (!category) continue;
    TQuery& q = rr->GetReturnRateByGeneration(Environment->GVX.ReturnRateSpan, 0, category->ID());
    TDataSetCloser closer(q);
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const TField& id = q.FieldByName(QStringLiteral("GenerationID"));
      if (id.IsNull()) continue;
      int col = -1;
      for (int c = 1; c < g->ColCount(); ++c)
        if (const auto* gen = static_cast<const TNumberedObject*>(g->Objects(c, 0)); gen && gen->ID() == id.AsInteger()) col = c;
      // A generation without a column is left out of the grid and also of the sums that decide
      // BestTechID.
      if (col < 0) continue;
      const int count = q.FieldByName(QStringLiteral("CustomerCount")).AsInteger();
      const int back = q.FieldByName(QStringLiteral("ReturnCount")).AsInteger();
      g->SetCells(col, r, GaReturnRate(count, back));
      // Only categories 1 to 3 compete for BestTechID, and the test also keeps the array index in
      // range. Counts are summed across generations: 30 of 100 and 30 of 50 make 60 of 150, a rate
      // of 0.4.
      if (category->ID() >= 1 && category->ID() <= 3) {
        customers[category->ID()] += count;
        returns[category->ID()] += back;
      }
    }
  }
  // The columns widened to their texts, so no caption or figure is cut; the grid asks the
  // page for the width of its columns (the pies beside it give way).
  FitAnalyzeColumns(g);
  const int last = g->ColCount() - 1;
  // Swaps the room left for the last column for the width it wants: a viewport of 400 with room 50
  // and a wanted width of 70 gives 420. The frame is then added on both sides.
  const int columns = g->viewport()->width() - g->RoomForCol(last) + g->ColWidths(last);
  g->setMinimumWidth(columns + 2 * g->frameWidth());
  g->InvalidateGrid();
  const auto rateOf = [&](int id) {
    return customers[id] > 0 ? static_cast<double>(returns[id]) / static_cast<double>(customers[id]) : 0.0;
  };
  // Ties keep the lower ID: rates of 0.30, 0.40 and 0.40 give 2, and without customers in any of
  // the three it stays 1.
  BestTechID = 1;
  if (rateOf(2) > rateOf(1)) BestTechID = 2;
  if (rateOf(3) > rateOf(BestTechID)) BestTechID = 3;

  PieSeries1->clear();
  TNumberedList generations(true);
  if (GenerationList)
    for (TNumberedObject* generation : *GenerationList) generations.AddItem(generation, true);
  // The pie counts the customers of the page's own shops and period, not those of the return-rate
  // tables used for the grid above.
  GetDModuleGVX()->LoadGenerationCounts(StartShopID, EndShopID, StartDate, EndOfTheDay(EndDate), &generations);
  for (const TNumberedObject* generation : generations)
    AddGVXPieSlice(PieSeries1, generation->Tag, generation->GetCaption());
}

// ---- advice ------------------------------------------------------------------------------------

void TFormGVXGatheringAnalyze::ShowAdvice() {
  MemoMsg->clear();
  const auto code = [this](double value, const char16_t* name) {
    const int c = CompareWithAverage(value, static_cast<double>(AverageScore->Items()->GetValue(QString::fromUtf16(name), false, 0)));
    // A comparison result of -1 becomes 1 and other results pass unchanged, so the advice key
    // makes no difference between -1 and 1.
    return c == -1 ? 1 : c;
  };
  const int g1 = code(NewRate, u"新規動員率"), g2 = code(NewReturnRate, u"新規再来率"), g3 = code(FixReturnRate, u"固定再来率");
  const QString file = GVXAdviceFile(QStringLiteral("Msg_Gathering.ini"));
  // The first text depends on the three codes in this fixed order, new-customer rate, new return
  // rate, fixed return rate. The other two depend on the main reason and the best technique, with
  // AdvicePick choosing among the entries.
  const QString text1 = ReadGVXAdvice(file, QStringLiteral("ReturnRate"), GVXAdviceKey(g1, g2, g3));
  const QString text2 = ReadGVXChanceAdvice(file, QStringLiteral("Reason_%1").arg(MainReasonID), nullptr, AdvicePick);
  const QString text3 = ReadGVXChanceAdvice(file, QStringLiteral("Tech_%1").arg(BestTechID), nullptr, AdvicePick);
  QStringList lines;
  // An empty line goes in front of each text, including the first.
  for (const QString& text : {text1, text2, text3}) lines << QString() << BreakGVXAdvice(text, 1);
  MemoMsg->setPlainText(lines.join(u'\n'));
}

// ---- other pages -------------------------------------------------------------------------------

void TFormGVXGatheringAnalyze::ButtonReturnRateClick() {
  if (const auto& show = GVXPageHooks().ShowReturnRate) show(this);
}

void TFormGVXGatheringAnalyze::ButtonByReasonClick(QObject* Sender) {
  // A sender that is not a TXvButton gives null here, and the hook is then not called, as there is
  // no Tag to pass.
  const auto* button = qobject_cast<TXvButton*>(Sender);
  if (const auto& show = GVXPageHooks().ShowTransitionOfCustomer; show && button) show(this, button->Tag);
}

void TFormGVXGatheringAnalyze::ButtonActionListClick() {
  if (const auto& show = GVXPageHooks().ShowActionList) show(this);
}

// ---- print -------------------------------------------------------------------------------------

void TFormGVXGatheringAnalyze::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* Param) {
  TVesmarGridPrinter printer(&VesmarPrinterDevice());
  printer.ResetLayout();
  // Without print parameters the page's own PrintOrientation applies, and the end of the method
  // prints instead of previewing.
  printer.SetOrientation(Param ? Param->Orientation : PrintOrientation);
  printer.Title = Title();
  const auto style = [](TStringGrid*, QPainter& canvas, int col, int row, TCellParam& param) {
    canvas.setPen(Qt::black);
    StyleGVXPlainPrintCell(col, row, param);
  };
  TGridParam* first = printer.AddGrid(LabelRate->text(), GridRate, style);
  TGridParam* second = printer.AddGrid(LabelReason->text(), GridReason, style);
  printer.AddGrid(LabelTechGeneration->text(), GridTechGeneration, style);
  // Sizes the grids before their Width and Height and the content size are read below, so it has
  // to stay ahead of those lines.
  printer.AutoSize();
  // Room for the pies right of the first grid and for the advice below the grids.
  const int chartHeight = first->Height + second->Height;
  // The pies are half as wide as the first two grids are high together, but at least 160: heights
  // of 150 and 250 give 200, heights of 100 and 150 give 160 instead of 125.
  const int chartWidth = std::max(chartHeight / 2, 160);
  const int width = std::max(printer.ContentWidth, printer.MarginLeft + first->Width + chartWidth + printer.MarginRight);
  // Sixteen text lines or 240, whichever is more: a font height of 18 gives 288.
  const int adviceHeight = std::max(240, QFontMetrics(font()).height() * 16);
  printer.SetContentSize(width, printer.ContentHeight + adviceHeight);
  const QString advice = MemoMsg->toPlainText();
  // The callback uses first, which comes from the local printer, so drawing has to be over before
  // this method returns. The advice is captured as a copy of the memo text.
  printer.OnDrawPage = [this, first, chartHeight, advice](TVesmarPrinter* sender, QPainter& canvas) {
    auto* p = static_cast<TVesmarGridPrinter*>(sender);
    // DrawChartsAndAdvice: the customer types above the generations right of the first grid.
    const int left = p->MarginLeft + first->Width, top = p->MarginTop + 48;
    const int right = p->ContentWidth - p->MarginRight;
    const int half = chartHeight / 2;
    DrawGVXPieChart(canvas, ChartCustomerType, QRect(left, top, right - left, half));
    // The lower pie takes the remainder, so an odd height loses nothing: 401 splits into 200 and
    // 201.
    DrawGVXPieChart(canvas, ChartGeneration, QRect(left, top + half, right - left, chartHeight - half));
    // Set before the inset is measured, because the metrics follow the canvas's current font.
    canvas.setFont(ScreenPixelFont(font()));
    canvas.setPen(Qt::black);
    const int inset = canvas.fontMetrics().height();  // the height of "Wg"
    // QRect includes its bottom right point, hence the extra 1 taken off both coordinates.
    const QRect area(QPoint(p->MarginLeft + inset, RectBottom(p->GridsRect) + inset),
                     QPoint(p->ContentWidth - p->MarginRight - inset - 1, p->ContentHeight - p->MarginBottom - inset - 1));
    if (area.width() > 0 && area.height() > 0)
      canvas.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, advice);
  };
  if (Param && Param->Preview)
    printer.Preview();
  else
    printer.Print();
  // The same chart views were just used for the report, so both are asked to repaint on screen.
  ChartCustomerType->update();
  ChartGeneration->update();
}

TFormGVXGatheringAnalyze* GetFormGVXGatheringAnalyze() {
  // Taken by reference so that a newly created page is stored in the shared QPointer. Later calls
  // return the same page until it is destroyed, after which the next call makes a new one.
  QPointer<TFormGVXGatheringAnalyze>& page = GatheringPageInstance();
  if (!page) page = CreateChildPage<TFormGVXGatheringAnalyze>();
  return page;
}
