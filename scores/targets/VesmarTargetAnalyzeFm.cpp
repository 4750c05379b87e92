#include "scores/targets/VesmarTargetAnalyzeFm.h"

#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/StoreChanges.h"
#include "frontdesk/staffplan/VesmarTimeCards.h"
#include "frontdesk/today/VesmarTodayDm.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzeGridCells.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDataListFm.h"
#include "scores/targets/VesmarMonthlyDm.h"
#include "ui/controls/ChartNumbers.h"
#include "ui/controls/ColumnFit.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QCategoryAxis>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QPointer<TFormTargetAnalyze>& TargetAnalyzePageInstance() {
  static QPointer<TFormTargetAnalyze> page;
  return page;
}

// The items of ComboDataType: caption (the target sheet's item of that caption), figure of
// the day's result and the result kind to read; the last three only with staff distribution.
struct TTargetDataType {
  const char16_t* Caption;
  int Figure;
  TResultKinds Kind;
};
const TTargetDataType kTargetDataTypes[] = {
    {u"技術売上", TFormTargetAnalyze::fgTechSales, ResultNormal},
    {u"店販売上", TFormTargetAnalyze::fgItemSales, ResultNormal},
    {u"総売上", TFormTargetAnalyze::fgTotalSales, ResultNormal},
    {u"客数", TFormTargetAnalyze::fgTechCount, ResultNormal},
    {u"総AP売上", TFormTargetAnalyze::fgTechApSales, ResultApproach},
    {u"商品AP売上", TFormTargetAnalyze::fgItemApSales, ResultApproach},
    {u"分配技術売上", TFormTargetAnalyze::fgDistTechSales, ResultDistribution},
    {u"分配店販売上", TFormTargetAnalyze::fgDistItemSales, ResultDistribution},
    {u"分配総売上", TFormTargetAnalyze::fgDistTotalSales, ResultDistribution},
};
constexpr int kTargetPlainTypes = 6;

const char16_t* const kTargetRowTitles[] = {
    u"", u"曜日", u"1日目標", u"1日実績", u"1日差分", u"累計目標", u"累計実績", u"累計差分", u"予想実績", u"予想累計",
};

const TColor kTargetClosedColor = 0xEAEAEA;
const TColor kTargetAchievedFont = 0xFF0000;  // blue
const TColor kTargetMissedFont = 0x0000FF;    // red
const TColor kTargetOrange = 0x0080FF;
const TColor kTargetGreen = 0x004000;

// The achieved flag of a cell, kept as its object.
void* TargetFlag(bool achieved) { return achieved ? reinterpret_cast<void*>(static_cast<intptr_t>(1)) : nullptr; }

bool IsFlagRow(int row) {
  return row == TFormTargetAnalyze::RowDailyResult || row == TFormTargetAnalyze::RowDailyDiff ||
         row == TFormTargetAnalyze::RowRunningResult || row == TFormTargetAnalyze::RowRunningDiff;
}

double ChartValue(Currency value) { return value.ToDouble(); }

}  // namespace

// ---- the analysis ------------------------------------------------------------------------------

QString FormatTargetAmount(Currency value, bool sign) {
  if (value == Currency()) return QStringLiteral("-");
  const QString text = FormatFloat(QStringLiteral(",0"), value.ToExtended());
  return sign && value > Currency() ? u'+' + text : text;
}

TTargetAnalysis AnalyzeTargetDays(const TShopDailyDataList& days, Currency target,
                                  const std::function<Currency(const TShopDailyData*)>& value) {
  TTargetAnalysis a;
  a.Target = target;
  TDateTime first = 0, last = 0, lastResult = 0, lastOpen = 0;
  for (const TShopDailyData* day : days) {
    if (first == 0 || day->Date < first) first = day->Date;
    last = std::max(last, day->Date);
    if (day->Result() && day->Result()->HasData) lastResult = std::max(lastResult, day->Date);
    if (!day->Closed) lastOpen = std::max(lastOpen, day->Date);
  }
  // No day with results: the day before the period.
  if (lastResult == 0) lastResult = first - 1;

  Currency runningTarget, runningResult, forecastSum;
  double pastWeight = 0;
  for (const TShopDailyData* day : days) {
    TTargetDayFigures f;
    const double x = DayOf(day->Date);
    const bool coming = CompareDate(day->Date, lastResult) > 0;
    f.Coming = coming;
    const bool hasData = day->Result() && day->Result()->HasData;
    const Currency v = hasData ? value(day) : Currency();
    if (day->Closed && v <= Currency()) {
      f.Skipped = true;
    } else {
      f.PlanShare = target * days.GetDayWeightRatio(day->Date, first, last);
      if (coming) {
        f.DailyTarget = (target - runningResult) * days.GetDayWeightRatio(day->Date, lastResult + 1, lastOpen);
        ++a.ComingDays;
        if (pastWeight > 0) {
          f.HasForecast = true;
          f.Forecast = Currency(static_cast<long double>(day->SalesWeight) * (runningResult.ToExtended() / pastWeight));
          forecastSum += f.Forecast;
          f.ForecastRunning = runningResult + forecastSum;
        }
      } else {
        f.DailyTarget = (target - runningResult) * days.GetDayWeightRatio(day->Date, day->Date, lastOpen);
        ++a.PastDays;
        pastWeight += day->SalesWeight;
      }
      runningTarget += f.PlanShare;
      if (lastOpen != 0 && SameDate(day->Date, lastOpen)) runningTarget = target;
      f.RunningTarget = runningTarget;
      if (hasData) {
        f.HasResult = true;
        f.Value = v;
        runningResult += v;
        f.RunningResult = runningResult;
      }
    }
    a.TargetPoints << QPointF(x, ChartValue(runningTarget));
    if (coming)
      a.ForecastPoints << QPointF(x, ChartValue(runningResult + forecastSum));
    else
      a.ResultPoints << QPointF(x, ChartValue(runningResult));
    a.Days.push_back(f);
  }
  a.RunningResult = runningResult;
  a.ForecastSum = forecastSum;
  return a;
}

// ---- the page ----------------------------------------------------------------------------------

TFormTargetAnalyze::TFormTargetAnalyze(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormTargetAnalyze"));
  SetCaption(QStringLiteral("目標と実績"));
  // The targets are entered on 目標入力: shown again, the page reads what was entered.
  WatchStores({QString::fromLatin1(kStoreTargets)});
  TargetScore = TVesmarScore::NewForOwner(sotShop);
  ButtonMonthlyDataList = MakeAnalyzeToolButton(ToolBar, "ButtonMonthlyDataList", QStringLiteral("目標入力"),
                                                QStringLiteral("店舗とスタッフの目標データ一覧を表示します"), 2);
  ButtonMonthlyDataList->OnClick = [this](QObject*) { ButtonMonthlyDataListClick(); };

  PanelDataType = MakeAnalyzeSelector(PanelAnalyzeOption, "PanelDataType", "LabelDataType", QStringLiteral("項目"),
                                      "ComboDataType", 130, LabelDataType, ComboDataType);
  PanelStaff = MakeAnalyzeSelector(PanelAnalyzeOption, "PanelStaff", "LabelStaff", QStringLiteral("スタッフ"),
                                   "ComboStaff", 160, LabelStaff, ComboStaff);
  if (auto* band = qobject_cast<QBoxLayout*>(PanelAnalyzeOption->layout())) {
    band->insertWidget(1, PanelStaff);
    band->insertWidget(2, PanelDataType);
  }
  connect(ComboStaff, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboStaffChange(); });
  connect(ComboDataType, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboStaffChange(); });

  LabelWarning = new QLabel(ClientArea);
  LabelWarning->setObjectName(QStringLiteral("LabelWarning"));
  LabelWarning->setAlignment(Qt::AlignCenter);
  LabelWarning->setWordWrap(true);
  LabelWarning->setStyleSheet(QStringLiteral("color: red;"));
  LabelWarning->hide();

  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  SheetData = new QWidget;
  SheetData->setObjectName(QStringLiteral("SheetData"));
  auto* sheet = new QVBoxLayout(SheetData);
  sheet->setContentsMargins(2, 2, 2, 2);
  auto* top = new QHBoxLayout;
  GridTotal = MakeAnalyzeGrid(SheetData, "GridTotal", false);
  GridTotal->SetColCount(6);
  GridTotal->SetRowCount(3);
  GridTotal->SetFixedCols(0);
  GridTotal->SetFixedRows(0);
  GridTotal->SetDefaultColWidth(100);
  GridTotal->SetScrollBars(ssNone);
  GridTotal->setFixedSize(6 * 101 + 4, 3 * (GridTotal->DefaultRowHeight() + 1) + 4);
  GridTotal->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridTotalDrawCell(canvas, col, row, rect);
  };
  GridTotal->OnTopLeftChanged = [this](QObject*) { GridTotal->InvalidateGrid(); };
  GridTotal->OnSelectCell = [this](QObject*, int, int, bool&) { GridTotal->InvalidateGrid(); };
  top->addWidget(GridTotal, 0, Qt::AlignTop);

  auto* chart = new QChart;
  LocalizeChartNumbers(chart);
  chart->legend()->setAlignment(Qt::AlignRight);
  chart->setMargins(QMargins(2, 2, 2, 2));
  ChartData = new QChartView(chart, SheetData);
  ChartData->setObjectName(QStringLiteral("ChartData"));
  ChartData->setRenderHint(QPainter::Antialiasing);
  ChartData->setMinimumHeight(200);
  ChartData->setInteractive(false);
  Series1 = new QLineSeries;
  Series1->setName(QStringLiteral("目標"));
  Series1->setPen(QPen(ToQColor(kTargetOrange), 3));
  Series2 = new QBarSet(QStringLiteral("実績"));
  Series2->setColor(Qt::blue);
  Series2->setBorderColor(Qt::blue);
  FBars = new QBarSeries;
  FBars->setBarWidth(0.15);
  FBars->append(Series2);
  Series3 = new QLineSeries;
  Series3->setName(QStringLiteral("予測"));
  Series3->setPen(QPen(ToQColor(kTargetGreen), 3));
  chart->addSeries(FBars);
  chart->addSeries(Series1);
  chart->addSeries(Series3);
  // The days 0 to 31, labelled on the first and every fifth day (32 labels do not fit the
  // chart's width and were shortened to "…").
  auto* axisX = new QCategoryAxis;
  axisX->setRange(0, 31);
  axisX->setStartValue(0);
  axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  for (int day : {1, 5, 10, 15, 20, 25, 30}) axisX->append(QString::number(day), day);
  auto* axisY = new QValueAxis;
  axisY->setLabelFormat(QStringLiteral("%.0f"));
  chart->addAxis(axisX, Qt::AlignBottom);
  chart->addAxis(axisY, Qt::AlignLeft);
  for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{FBars, Series1, Series3}) {
    s->attachAxis(axisX);
    s->attachAxis(axisY);
  }
  top->addWidget(ChartData, 1);
  sheet->addLayout(top, 1);

  GridData = MakeAnalyzeGrid(SheetData, "GridData", false);
  GridData->SetRowCount(RowCount);
  GridData->SetColCount(2);
  GridData->SetFixedRows(2);
  GridData->SetFixedCols(1);
  GridData->SetDefaultColWidth(60);
  GridData->SetColWidths(0, 100);
  GridData->setFixedHeight((GridData->DefaultRowHeight() + 1) * RowCount + 24);
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
  GridData->OnSelectCell = [this](QObject*, int, int, bool&) { GridData->InvalidateGrid(); };
  sheet->addWidget(GridData);
  PageMain->addTab(SheetData, QStringLiteral("　目標と実績　"));

  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(LabelWarning);
  client->addWidget(PageMain, 1);
}

TFormTargetAnalyze::~TFormTargetAnalyze() = default;

void TFormTargetAnalyze::InitControls() {
  {
    const QSignalBlocker block(ComboDataType);
    ComboDataType->clear();
    const bool distribution = Environment && Environment->StaffDistribution.Enabled;
    const int count = distribution ? int(std::size(kTargetDataTypes)) : kTargetPlainTypes;
    for (int i = 0; i < count; ++i) ComboDataType->addItem(QString::fromUtf16(kTargetDataTypes[i].Caption), i);
    ComboDataType->setCurrentIndex(0);
  }
  TFormCustomTermAnalyze::InitControls();
  SetTermMode(1);
}

void TFormTargetAnalyze::TermChanged() {
  // The base looks up the new period's tax for the page's shop range before it loads.
  FTaxKey = TaxType != 0 ? TaxKey() : TTaxKey{};
  FTaxFromBase = TaxType != 0;
  TFormCustomTermAnalyze::TermChanged();
}

void TFormTargetAnalyze::ResultTax(uint8_t& taxType, double& taxRate) {
  if (!(FTaxKey == TaxKey())) {
    LookUpPeriodTax(StartShopID, EndShopID, StartDate, EndDate, 0, FTaxType, FTaxRate);
    FTaxKey = TaxKey();
  } else if (FTaxFromBase) {
    FTaxType = PeriodTaxType;
    FTaxRate = PeriodTaxRate;
  }
  FTaxFromBase = false;
  taxType = FTaxType;
  taxRate = FTaxRate;
}

void TFormTargetAnalyze::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  FillStaffCombo();
  if (!Initializing) RunLoadData();
}

void TFormTargetAnalyze::FillStaffCombo() {
  const QSignalBlocker block(ComboStaff);
  ComboStaff->clear();
  ComboStaff->addItem(QStringLiteral("店舗全体"), QVariant());
  const TStaffList* staff = Shop ? Shop->StaffList() : AllStaffList;
  if (staff)
    for (TStaff* s : *staff) ComboStaff->addItem(s->GetFullName(), QVariant::fromValue(static_cast<void*>(s)));
  ComboStaff->setCurrentIndex(0);
  // The drop-down shows every entry.
  ComboStaff->setMaxVisibleItems(std::max(1, ComboStaff->count()));
}

TStaff* TFormTargetAnalyze::SelectedStaff() const {
  if (ComboStaff->currentIndex() <= 0) return nullptr;
  return static_cast<TStaff*>(ComboStaff->currentData().value<void*>());
}

int TFormTargetAnalyze::SelectedFigure() const {
  const int index = ComboDataType->currentData().isValid() ? ComboDataType->currentData().toInt() : 0;
  return kTargetDataTypes[std::clamp(index, 0, int(std::size(kTargetDataTypes)) - 1)].Figure;
}

void TFormTargetAnalyze::ComboStaffChange() { RunLoadData(); }

void TFormTargetAnalyze::UpdateTitle() {
  TFormCustomTermAnalyze::UpdateTitle();
  const TStaff* staff = ComboStaff ? SelectedStaff() : nullptr;
  const QString owner = staff ? staff->GetFullName() : (Shop ? Shop->GetCaption() : QStringLiteral("全店合計"));
  SetTitle(QStringLiteral("  目標と実績:") + FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\""), StartDate) +
           QStringLiteral("の") + owner);
}

Currency TFormTargetAnalyze::FigureOf(const TShopResult* result, int figure) {
  if (!result) return Currency();
  switch (figure) {
    case fgTechSales: return result->TechSalesWithoutTax;
    case fgItemSales: return result->ItemSalesWithoutTax;
    case fgTotalSales: return result->TotalSalesWithoutTax;
    case fgTechCount: return Currency(result->TechCustomerCount);
    case fgTechApSales: return result->TechApSales;
    case fgItemApSales: return result->ItemApSales;
    case fgDistTechSales: return result->DistTechSales;
    case fgDistItemSales: return result->DistItemSales;
    case fgDistTotalSales: return result->DistTotalSales;
    default: return Currency();
  }
}

TShopDailyData* TFormTargetAnalyze::ColumnDay(const TStringGrid* grid, int col) {
  if (col < 1 || col >= grid->ColCount()) return nullptr;
  return static_cast<TShopDailyData*>(grid->Objects(col, RowDay));
}

bool TFormTargetAnalyze::Achieved(const TStringGrid* grid, int col, int row) {
  return grid->Objects(col, row) != nullptr;
}

void TFormTargetAnalyze::ShowWarning(const QString& text) {
  LabelWarning->setText(text);
  LabelWarning->show();
  PageMain->hide();
}

void TFormTargetAnalyze::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  TAnalyzeWaitCursor cursor;
  const int year = YearOf(StartDate), month = MonthOf(StartDate);
  TStaff* staff = SelectedStaff();
  const int typeIndex = std::clamp(ComboDataType->currentData().toInt(), 0, int(std::size(kTargetDataTypes)) - 1);
  const TTargetDataType& type = kTargetDataTypes[typeIndex];
  DataTypeCaption = QString::fromUtf16(type.Caption);

  // 全店合計 has no target of its own: a shop's analysis needs a shop.
  if (!staff && !Shop) {
    ShowWarning(QStringLiteral("全店合計の目標はありません。店舗を選ぶか、スタッフを選んでください。"));
    return;
  }
  TargetScore->OwnerType = staff ? sotStaff : sotShop;
  GetDModuleMonthly()->LoadTarget(staff ? staff->ID() : Shop->ID(), year, month, TargetScore.get());
  const QString name = staff ? staff->GetFullName() : Shop->GetCaption();
  if (TargetScore->Status != sisDone) {
    ShowWarning(name + QStringLiteral("の") + QString::number(year) + QStringLiteral("年") + QString::number(month) +
                QStringLiteral("月の目標が設定されていません。「目標入力」で目標を入力済みにしてください。"));
    return;
  }
  LabelWarning->hide();
  PageMain->show();

  // The days of the month with the shop's closed days and weights; a staff member's day
  // with a stored time card off shift is closed for that staff member.
  Days.SetShop(Shop);
  Days.Build(DateOf(StartDate), DateOf(EndDate));
  Days.FromDate = DateOf(StartDate);
  Days.ToDate = DateOf(EndDate);
  GetDModuleToday()->LoadShopDays(&Days, false);
  if (staff) {
    TTimeCardList cards;
    GetDModuleToday()->LoadStaffTimeCards(Shop, staff, Days.FromDate, Days.ToDate, &cards, true);
    for (TShopDailyData* day : Days) {
      if (day->Closed) continue;
      const TTimeCard* card = cards.FindByDate(day->Date);
      if (card && card->GetEnabled() && !card->IsWorkShift()) day->SetClosed(true);
    }
    GetDModuleMonthly()->LoadStaffDailyResults(staff, &Days, type.Kind);
  } else {
    GetDModuleMonthly()->LoadShopDailyResults(&Days, type.Kind);
  }

  // The target, and the results, in the page's tax display; the customer count as it is.
  const bool money = type.Figure != fgTechCount;
  const TVesmarGeneralItem* item = TargetScore->Items()->FindByCaption(DataTypeCaption);
  Currency target = item ? item->GetAsCurrency() : Currency();
  uint8_t resultTaxType = 0;
  double resultTaxRate = 0;
  if (money) {
    target = PriceForTaxMode(TargetScore->TaxType, TaxType, target, TargetScore->TaxRate);
    ResultTax(resultTaxType, resultTaxRate);
  }
  const int figure = type.Figure;
  const int displayMode = TaxType;
  FAnalysis = AnalyzeTargetDays(Days, target, [&](const TShopDailyData* day) {
    const Currency v = FigureOf(day->Result(), figure);
    return money ? PriceForTaxMode(resultTaxType, displayMode, v, resultTaxRate) : v;
  });

  // The day grid.
  TStringGrid* g = GridData;
  ClearAnalyzeGrid(g);
  g->SetColCount(std::max(2, Days.Count() + 1));
  g->SetRowCount(RowCount);
  g->SetFixedRows(2);
  g->SetFixedCols(1);
  g->SetColWidths(0, 100);
  g->SetCells(0, RowDay, FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\""), StartDate));
  for (int r = RowWeekday; r < RowCount; ++r) g->SetCells(0, r, QString::fromUtf16(kTargetRowTitles[r]));
  for (int i = 0; i < Days.Count(); ++i) {
    const int c = i + 1;
    TShopDailyData* day = Days.GetItem(i);
    const TTargetDayFigures& f = FAnalysis.Days[size_t(i)];
    g->SetColWidths(c, 60);
    g->SetObjects(c, RowDay, day);
    g->SetCells(c, RowDay, FormatDateTime(QStringLiteral("d"), day->Date));
    g->SetCells(c, RowWeekday, FormatDateTime(QStringLiteral("ddd"), day->Date));
    if (f.Skipped) continue;
    if (f.HasForecast) {
      g->SetCells(c, RowForecast, FormatTargetAmount(f.Forecast));
      g->SetCells(c, RowForecastRunning, FormatTargetAmount(f.ForecastRunning));
    }
    g->SetCells(c, RowDailyTarget, FormatTargetAmount(f.DailyTarget));
    g->SetCells(c, RowRunningTarget, FormatTargetAmount(f.RunningTarget));
    if (f.HasResult) {
      const bool daily = f.Value >= f.DailyTarget, running = f.RunningResult >= f.RunningTarget;
      g->SetCells(c, RowDailyResult, FormatTargetAmount(f.Value));
      g->SetObjects(c, RowDailyResult, TargetFlag(daily));
      g->SetCells(c, RowDailyDiff, FormatTargetAmount(f.Value - f.DailyTarget, true));
      g->SetObjects(c, RowDailyDiff, TargetFlag(daily));
      g->SetCells(c, RowRunningResult, FormatTargetAmount(f.RunningResult));
      g->SetObjects(c, RowRunningResult, TargetFlag(running));
      g->SetCells(c, RowRunningDiff, FormatTargetAmount(f.RunningResult - f.RunningTarget, true));
      g->SetObjects(c, RowRunningDiff, TargetFlag(running));
    } else {
      for (int r : {int(RowDailyResult), int(RowDailyDiff), int(RowRunningResult), int(RowRunningDiff)})
        g->SetCells(c, r, QStringLiteral("-"));
    }
    // The running rows reach the month's total: the day is as wide as its widest figure.
    FitColumnToTexts(g, c, 60);
  }

  // The summary.
  TStringGrid* t = GridTotal;
  ClearAnalyzeGrid(t);
  const auto days = [](int n) { return QString::number(n) + QStringLiteral("日"); };
  const auto amount = [](Currency v) { return FormatFloat(QStringLiteral(",0"), v.ToExtended()); };
  t->SetCells(0, 0, QStringLiteral("営業日数"));
  t->SetCells(1, 0, days(FAnalysis.PastDays + FAnalysis.ComingDays));
  t->SetCells(2, 0, QStringLiteral("稼働日数"));
  t->SetCells(3, 0, days(FAnalysis.PastDays));
  t->SetCells(4, 0, QStringLiteral("残り日数"));
  t->SetCells(5, 0, days(FAnalysis.ComingDays));
  t->SetCells(0, 1, QStringLiteral("目標"));
  t->SetCells(1, 1, amount(target));
  t->SetCells(2, 1, QStringLiteral("稼動実績"));
  t->SetCells(3, 1, amount(FAnalysis.RunningResult));
  t->SetCells(4, 1, QStringLiteral("残り目標"));
  t->SetCells(5, 1, FAnalysis.RunningResult >= target ? QStringLiteral("目標達成!") : amount(target - FAnalysis.RunningResult));
  t->SetCells(0, 2, QStringLiteral("予想実績"));
  t->SetCells(1, 2, FormatTargetAmount(FAnalysis.RunningResult + FAnalysis.ForecastSum));

  FillChart();
  g->InvalidateGrid();
  t->InvalidateGrid();
}

void TFormTargetAnalyze::FillChart() {
  Series1->clear();
  Series3->clear();
  if (Series2->count() > 0) Series2->remove(0, Series2->count());
  // The bars stand at their index on the day axis: one value per day 0 to 31, the past days'
  // running results.
  QList<qreal> bars(32, 0.0);
  double top = 0;
  for (const QPointF& p : FAnalysis.ResultPoints) {
    const int x = static_cast<int>(p.x());
    if (x >= 0 && x < bars.size()) bars[x] = p.y();
  }
  Series2->append(bars);
  for (const QPointF& p : FAnalysis.TargetPoints) Series1->append(p);
  for (const QPointF& p : FAnalysis.ForecastPoints) Series3->append(p);
  for (const QList<QPointF>* points : {&FAnalysis.TargetPoints, &FAnalysis.ResultPoints, &FAnalysis.ForecastPoints})
    for (const QPointF& p : *points) top = std::max(top, p.y());
  const auto axes = ChartData->chart()->axes(Qt::Vertical);
  if (!axes.isEmpty()) static_cast<QValueAxis*>(axes.first())->setRange(0, top > 0 ? top * 1.1 : 1.0);
}

// ---- drawing -----------------------------------------------------------------------------------

void TFormTargetAnalyze::CellLook(const TStringGrid* grid, int col, int row, TColor& back, int& align, TColor& font) {
  font = clBlack;
  if (col == 0) {
    align = 0;
    if (row <= RowWeekday)
      back = clGridHeader;
    else if (row >= RowRunningTarget && row <= RowRunningDiff)
      back = clGridFixedGreen;
    else
      back = clGridRowLabel;
    return;
  }
  if (row <= RowWeekday) {
    back = clGridHeaderLight;
    align = 1;
  } else {
    align = 2;
    if (row == RowDailyTarget)
      back = clGridHighlight;
    else if (row == RowRunningTarget)
      back = clGridFixedGreen & 0xFFDDEE;
    else
      back = clWhite;
    if (IsFlagRow(row)) font = Achieved(grid, col, row) ? kTargetAchievedFont : kTargetMissedFont;
  }
  if (const TShopDailyData* day = ColumnDay(grid, col); day && day->Closed) back = kTargetClosedColor;
}

void TFormTargetAnalyze::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  TColor back = clWhite, font = clBlack;
  int align = 2;
  CellLook(GridData, col, row, back, align, font);
  PaintAnalyzeCell(canvas, rect, GridData->Cells(col, row), back, align, false, font);
}

void TFormTargetAnalyze::GridTotalDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const bool title = col % 2 == 0;
  PaintAnalyzeCell(canvas, rect, GridTotal->Cells(col, row), title ? clGridRowLabel : clWhite, title ? 0 : 2);
}

void TFormTargetAnalyze::PrintGridCell(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param) const {
  canvas.setPen(Qt::black);
  if (grid == GridTotal) {
    const bool title = col % 2 == 0;
    param.Color = title ? clGridRowLabel : clWhite;
    param.HorzAlign = title ? 0 : 2;
    param.Text = title ? u' ' + param.Text : param.Text + u' ';
    return;
  }
  TColor back = clWhite, font = clBlack;
  int align = 2;
  CellLook(grid, col, row, back, align, font);
  param.Color = back;
  param.HorzAlign = static_cast<unsigned char>(align);
  if (align == 0) param.Text = u' ' + param.Text;
  if (align == 2) param.Text += u' ';
  canvas.setPen(ToQColor(font));
}

// ---- printing and export -----------------------------------------------------------------------

void TFormTargetAnalyze::PrintChart(QPainter& canvas, const QRect& band) {
  QChart* chart = ChartData->chart();
  const QRectF screen = chart->geometry();
  const auto layOut = [chart](const QRectF& rect) {
    chart->setGeometry(rect);
    if (chart->layout()) chart->layout()->activate();
  };
  layOut(QRectF(QPointF(0, 0), QSizeF(band.size())));
  chart->scene()->render(&canvas, QRectF(band), QRectF(QPointF(0, 0), QSizeF(band.size())), Qt::IgnoreAspectRatio);
  layOut(screen);
  ChartData->viewport()->update();
}

void TFormTargetAnalyze::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* Param) {
  // The day grid in two halves: column 0 with the days 1 to 15, and column 0 with the days
  // from the 16th on; the copies carry the day records and flags, so they look alike.
  auto copyDays = [this](int firstCol, int lastCol) {
    auto copy = std::make_unique<TStringGrid>(nullptr);
    copy->SetRowCount(GridData->RowCount());
    copy->SetColCount(1 + std::max(0, lastCol - firstCol + 1));
    copy->SetFixedRows(GridData->FixedRows());
    copy->SetFixedCols(1);
    copy->SetDefaultRowHeight(GridData->DefaultRowHeight());
    for (int r = 0; r < GridData->RowCount(); ++r) copy->SetRowHeights(r, GridData->RowHeights(r));
    const auto copyColumn = [&](int from, int to) {
      copy->SetColWidths(to, GridData->ColWidths(from));
      for (int r = 0; r < GridData->RowCount(); ++r) {
        copy->SetCells(to, r, GridData->Cells(from, r));
        copy->SetObjects(to, r, GridData->Objects(from, r));
      }
    };
    copyColumn(0, 0);
    for (int c = firstCol; c <= lastCol; ++c) copyColumn(c, c - firstCol + 1);
    return copy;
  };
  const int lastCol = GridData->ColCount() - 1;
  auto firstHalf = copyDays(1, std::min(15, lastCol));
  auto secondHalf = copyDays(16, lastCol);

  TVesmarGridPrinter printer(&VesmarPrinterDevice());
  printer.ResetLayout();
  printer.SetOrientation(Param ? Param->Orientation : PrintOrientation);
  printer.Title = Title();
  printer.MarginRight = 0;
  printer.ShowTitle = false;
  const TGridCellDrawEvent cell = [this](TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param) {
    PrintGridCell(grid, canvas, col, row, param);
  };
  printer.AddGrid(QString(), GridTotal, cell);
  printer.AddGrid(QString(), firstHalf.get(), cell);
  if (secondHalf->ColCount() > 1) printer.AddGrid(QString(), secondHalf.get(), cell);
  printer.AutoSize();
  // The top band (a 3.5th of the page) holds the title and the chart: the page is made tall
  // enough for it above the grids.
  const int grids = printer.ContentHeight;
  if (std::lround(printer.ContentHeight / 3.5) + grids > printer.ContentHeight)
    printer.SetContentHeight(static_cast<int>(std::ceil(grids * 3.5 / 2.5)));
  printer.MarginTop = static_cast<int>(std::lround(printer.ContentHeight / 3.5));
  const QString title = printer.Title;
  const int band = printer.MarginTop;
  printer.OnDrawPage = [this, title, band](TVesmarPrinter* p, QPainter& canvas) {
    QFont bold = ScreenPixelFont(p->TitleFont);
    bold.setBold(true);
    canvas.setFont(bold);
    canvas.setPen(Qt::black);
    const int lineH = QFontMetrics(bold).height();
    canvas.drawText(QRect(p->MarginLeft, 0, p->ContentWidth, lineH + 8), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    title);
    const QRect chartBand(p->MarginLeft, lineH + 8, p->ContentWidth - p->MarginLeft, band + p->TitleHeight - lineH - 16);
    if (chartBand.width() > 0 && chartBand.height() > 0) PrintChart(canvas, chartBand);
  };
  if (Param && Param->Preview)
    printer.Preview();
  else
    printer.Print();
}

void TFormTargetAnalyze::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

void TFormTargetAnalyze::ButtonMonthlyDataListClick() { ShowPage(GetFormMonthlyDataList(), this); }

TFormTargetAnalyze* GetFormTargetAnalyze() {
  QPointer<TFormTargetAnalyze>& page = TargetAnalyzePageInstance();
  if (!page) page = CreateChildPage<TFormTargetAnalyze>();
  return page;
}
