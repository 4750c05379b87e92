/*
 * Plots the average days between visits against the spend per visit for the chosen shops and
 * period, and lists the customers of one of the four areas that the two averages cut the plot
 * into. LoadTotalData starts LoadCycleSales, which has the work tables built, reads the points
 * once, and fills the series, buckets, averages and limits that later drawing uses. The chart
 * views only offer hooks: on each repaint the page works out the area rectangles anew from the
 * averages, and a press sets SelectedArea. ShowAreaCustomers then turns that number into SQL over
 * the same work table, so a load has to come before a list.
 */
#include "analyses/pages/VesmarCycleAndSalesFm.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/search/VesmarSearch.h"
#include "customers/searchpages/CustomerSearchResultEntry.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "ui/controls/ChartNumbers.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QChart>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScatterSeries>
#include <QTabBar>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Indexed by the area number. Drawing and captions use only 1 to 4, because 0 means that no area
// is selected.
const QString CsCircled[5] = {QStringLiteral("0"), QStringLiteral("①"), QStringLiteral("②"), QStringLiteral("③"),
                              QStringLiteral("④")};

// The axes are added here, before any series, because CsSeries attaches a new series to whatever
// axes the chart already has. The caller hands the chart to a chart view, which takes ownership of
// it.
QChart* CsChart(const QString& title, const QString& xTitle, const QString& yTitle) {
  auto* chart = new QChart;
  LocalizeChartNumbers(chart);
  chart->setTitle(title);
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setBackgroundVisible(false);  // the page paints below the series
  chart->setPlotAreaBackgroundVisible(false);
  auto* x = new QValueAxis;
  x->setTitleText(xTitle);
  auto* y = new QValueAxis;
  y->setTitleText(yTitle);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  return chart;
}

template <class T>
T* CsSeries(QChart* chart, const QString& name, const QColor& color) {
  auto* s = new T;
  s->setName(name);
  s->setColor(color);
  // The series must belong to the chart before attachAxis, which works only for a series and an
  // axis of the same chart. The chart owns the series from here on, so the page keeps plain
  // pointers.
  chart->addSeries(s);
  for (QAbstractAxis* axis : chart->axes()) s->attachAxis(axis);
  return s;
}

// The new pen replaces the whole pen of the series, so it has to carry the colour again as well as
// the width.
QLineSeries* CsLine(QChart* chart, const QString& name, const QColor& color, int width) {
  auto* s = CsSeries<QLineSeries>(chart, name, color);
  QPen pen(color);
  pen.setWidth(width);
  s->setPen(pen);
  return s;
}

QLabel* CsLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// Starts the axis at 0 and leaves 5% of headroom above the largest value: 200 gives 210 before the
// rounding to even ticks. With nothing to show, the range is 0 to 1, since an axis from 0 to 0
// would have no length. The minimum is set again at the end so that the rounding cannot move it
// off 0.
void CsRange(QChart* chart, Qt::Orientation orientation, double largest) {
  const QList<QAbstractAxis*> axes = chart->axes(orientation);
  if (axes.isEmpty()) return;
  auto* axis = static_cast<QValueAxis*>(axes.first());
  axis->setRange(0, largest > 0 ? largest * 1.05 : 1);
  axis->applyNiceNumbers();
  axis->setMin(0);
}

}  // namespace

// ---- the chart view ------------------------------------------------------------------------------

TAnalyzeChartView::TAnalyzeChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
  setRenderHint(QPainter::Antialiasing);
}

// Does not call the base class: the view fills its own white ground and lets the page paint on it.
// This shows through only because CsChart switches off the chart's own backgrounds, and it puts
// the area numbers and shading behind the series.
void TAnalyzeChartView::drawBackground(QPainter* painter, const QRectF& rect) {
  painter->fillRect(rect, Qt::white);
  if (OnBeforeDraw) OnBeforeDraw(*painter);
}

// Runs after the series are drawn, so what the hook paints lies on top of the points.
void TAnalyzeChartView::drawForeground(QPainter* painter, const QRectF& rect) {
  QChartView::drawForeground(painter, rect);
  if (OnAfterDraw) OnAfterDraw(*painter);
}

void TAnalyzeChartView::mousePressEvent(QMouseEvent* event) {
  if (OnPress) OnPress(event->position().toPoint());
  QChartView::mousePressEvent(event);
}

// Qt sends an ordinary press before the double click, so OnPress has already chosen the area under
// the mouse when OnDoubleClick opens the list.
void TAnalyzeChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (OnDoubleClick) OnDoubleClick();
  QChartView::mouseDoubleClickEvent(event);
}

// ---- the page ------------------------------------------------------------------------------------

TFormCycleAndSales::TFormCycleAndSales(QWidget* parent) : TFormCustomTransition(parent) {
  setObjectName(QStringLiteral("FormCycleAndSales"));
  SetCaption(QStringLiteral("来店間隔と客単価"));
  ButtonSearchCustomer = MakeAnalyzeToolButton(ToolBar, "ButtonSearchCustomer", QStringLiteral("顧客一覧"),
                                               QStringLiteral("選択したエリアの顧客の一覧を表示します"), 1);
  ButtonSearchCustomer->OnClick = [this](QObject*) { ShowAreaCustomers(); };

  auto* layout = new QHBoxLayout(TotalArea);
  layout->setContentsMargins(2, 2, 2, 2);
  PageCycleSales = new QTabWidget(TotalArea);
  PageCycleSales->setObjectName(QStringLiteral("PageCycleSales"));
  SheetScatter = new QWidget(PageCycleSales);
  SheetScatter->setObjectName(QStringLiteral("SheetScatter"));
  SheetSeparate = new QWidget(PageCycleSales);
  SheetSeparate->setObjectName(QStringLiteral("SheetSeparate"));
  PageCycleSales->addTab(SheetScatter, QStringLiteral("来店間隔-客単価の分布図"));
  PageCycleSales->addTab(SheetSeparate, QStringLiteral("個別の分布図"));
  layout->addWidget(PageCycleSales, 1);

  // The scatter.
  QChart* scatter = CsChart(QString(), QStringLiteral("来店間隔（日）"), QStringLiteral("客単価"));
  scatter->legend()->hide();
  Series1 = CsSeries<QScatterSeries>(scatter, QStringLiteral("店舗データ"), Qt::blue);
  Series1->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  Series1->setMarkerSize(5);
  Series1->setBorderColor(Qt::blue);
  Series4 = CsSeries<QScatterSeries>(scatter, QStringLiteral("スタッフデータ"), Qt::red);
  Series4->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
  Series4->setMarkerSize(8);
  Series4->setBorderColor(Qt::red);
  Series2 = CsLine(scatter, QStringLiteral("間隔の平均"), Qt::darkGreen, 2);
  Series3 = CsLine(scatter, QStringLiteral("単価の平均"), Qt::darkGreen, 2);
  ChartCycleSales = new TAnalyzeChartView(scatter, SheetScatter);
  ChartCycleSales->setObjectName(QStringLiteral("ChartCycleSales"));
  auto* scatterLayout = new QVBoxLayout(SheetScatter);
  scatterLayout->setContentsMargins(2, 2, 2, 2);
  scatterLayout->addWidget(ChartCycleSales);
  // The rectangles are computed on every repaint, not once per load, because the plot area changes
  // with the window size and the axis labels. PaintAreas and, later in the same repaint,
  // OutlineArea both read them.
  ChartCycleSales->OnBeforeDraw = [this](QPainter& canvas) {
    ComputeAreas();
    PaintAreas(canvas);
  };
  ChartCycleSales->OnAfterDraw = [this](QPainter& canvas) { OutlineArea(canvas); };
  ChartCycleSales->OnPress = [this](QPoint p) { SelectAreaAt(p); };
  ChartCycleSales->OnDoubleClick = [this] { ShowAreaCustomers(); };

  // The two histograms.
  QChart* cycle = CsChart(QStringLiteral("来店間隔の分布"), QStringLiteral("日数"), QStringLiteral("人数"));
  Series5 = CsLine(cycle, QStringLiteral("店舗データ"), Qt::blue, 1);
  Series6 = CsLine(cycle, QStringLiteral("スタッフデータ"), Qt::red, 1);
  Series9 = CsLine(cycle, QStringLiteral("平均"), Qt::darkGreen, 2);
  QChart* sales = CsChart(QStringLiteral("単価の分布"), QStringLiteral("単価"), QStringLiteral("人数"));
  Series7 = CsLine(sales, QStringLiteral("店舗データ"), Qt::blue, 1);
  Series8 = CsLine(sales, QStringLiteral("スタッフデータ"), Qt::red, 1);
  Series10 = CsLine(sales, QStringLiteral("平均"), Qt::darkGreen, 2);
  ChartCycle = new TAnalyzeChartView(cycle, SheetSeparate);
  ChartCycle->setObjectName(QStringLiteral("ChartCycle"));
  ChartSales = new TAnalyzeChartView(sales, SheetSeparate);
  ChartSales->setObjectName(QStringLiteral("ChartSales"));
  // The lambdas read the limits from the page when they paint, so a new load needs no new hooks.
  ChartCycle->OnBeforeDraw = [this](QPainter& canvas) { ShadeOutside(ChartCycle, canvas, CycleLow, CycleHigh); };
  ChartSales->OnBeforeDraw = [this](QPainter& canvas) { ShadeOutside(ChartSales, canvas, SalesLow, SalesHigh); };
  auto* separate = new QVBoxLayout(SheetSeparate);
  separate->setContentsMargins(2, 2, 2, 2);
  separate->addWidget(ChartCycle, 1);
  separate->addWidget(ChartSales, 1);

  // The averages beside the charts.
  PanelSide = new QWidget(TotalArea);
  PanelSide->setObjectName(QStringLiteral("PanelSide"));
  PanelSide->setFixedWidth(170);
  auto* side = new QVBoxLayout(PanelSide);
  side->setContentsMargins(4, 4, 4, 4);
  auto* shopBox = new QGroupBox(QStringLiteral("店舗平均"), PanelSide);
  auto* shopLayout = new QVBoxLayout(shopBox);
  LabelAvgSales = CsLabel(shopBox, "LabelAvgSales", QStringLiteral("-"));
  LabelAvgCycle = CsLabel(shopBox, "LabelAvgCycle", QStringLiteral("-"));
  LabelShopAvg = CsLabel(shopBox, "LabelShopAvg", QStringLiteral("詳細…"));
  LabelShopAvg->setCursor(Qt::PointingHandCursor);
  // QLabel has no double-click signal, so the page watches the label's events itself in
  // eventFilter.
  LabelShopAvg->installEventFilter(this);
  shopLayout->addWidget(new QLabel(QStringLiteral("単価"), shopBox));
  shopLayout->addWidget(LabelAvgSales);
  shopLayout->addWidget(new QLabel(QStringLiteral("来店間隔"), shopBox));
  shopLayout->addWidget(LabelAvgCycle);
  shopLayout->addWidget(LabelShopAvg);
  PanelStaffData = new QGroupBox(QStringLiteral("スタッフ平均"), PanelSide);
  PanelStaffData->setObjectName(QStringLiteral("PanelStaffData"));
  auto* staffLayout = new QVBoxLayout(PanelStaffData);
  LabelAvgSales_Staff = CsLabel(PanelStaffData, "LabelAvgSales_Staff", QStringLiteral("-"));
  LabelAvgCycle_Staff = CsLabel(PanelStaffData, "LabelAvgCycle_Staff", QStringLiteral("-"));
  staffLayout->addWidget(new QLabel(QStringLiteral("単価"), PanelStaffData));
  staffLayout->addWidget(LabelAvgSales_Staff);
  staffLayout->addWidget(new QLabel(QStringLiteral("来店間隔"), PanelStaffData));
  staffLayout->addWidget(LabelAvgCycle_Staff);
  side->addWidget(shopBox);
  side->addWidget(PanelStaffData);
  side->addStretch();
  layout->addWidget(PanelSide);
}

TFormCycleAndSales::~TFormCycleAndSales() = default;

// Shows the full statistics of the last load when the detail label is double-clicked. Returning
// true ends the handling of that event; everything else goes on to the base class.
bool TFormCycleAndSales::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LabelShopAvg && event->type() == QEvent::MouseButtonDblClick) {
    ShowMessage(FStatistics);
    return true;
  }
  return TFormCustomTransition::eventFilter(watched, event);
}

// The base class goes first, so that the settings here replace its own. The total period starts
// eleven months before the current month, which makes twelve months with the current one: in March
// it starts on 1 April of the year before. Only the total sheet is used, so the tab bar of
// PageMain is hidden.
void TFormCycleAndSales::InitControls() {
  TFormCustomTransition::InitControls();
  const TDateTime first = IncMonth(StartOfTheMonth(Date()), -11);
  SetTotalStartDate(first);
  SetTransitionStartMonth(first);
  SetTransitionEndMonth(EncodeDate(YearOf(Date()), 12, 31));
  PanelStaff->setVisible(true);
  SelectedArea = 0;
  ButtonExport->hide();
  PageMain->tabBar()->hide();
  PageMain->setCurrentWidget(SheetTotal);
  PageCycleSales->setCurrentWidget(SheetScatter);
  PanelStaffData->setVisible(false);
}

void TFormCycleAndSales::LoadTotalData() {
  TFormCustomTransition::LoadTotalData();
  // A disabled view receives no mouse events, so no area can be selected or listed while the
  // tables and averages are being replaced.
  ChartCycleSales->setEnabled(false);
  LoadCycleSales();
  // The fixed height sets ChartCycle to about half the sheet, but at least 40 pixels. The next two
  // lines lift the limit again, so that the layout can go on resizing the chart with the window.
  ChartCycle->setFixedHeight(std::max(40, SheetSeparate->height() / 2 - 4));
  ChartCycle->setMinimumHeight(0);
  ChartCycle->setMaximumHeight(QWIDGETSIZE_MAX);
  ChartCycleSales->setEnabled(true);
}

void TFormCycleAndSales::LoadCycleSales() {
  TAnalyzeWaitCursor cursor;
  const int visitTypeID = VisitType ? VisitType->ID() : 0;
  const int staffID = Staff ? Staff->ID() : 0;
  TDModuleCustomerAnalyze* dm = GetDModuleCustomerAnalyze();
  // The tables have to be made before the queries below. AreaSQL reads "~cycle_sales_pre.db" again
  // when an area is opened and does not rebuild it, so a customer list covers the shops, period
  // and visit type of the last load.
  dm->MakeLastVisitTables(StartShopID, EndShopID, TotalStartDate, TotalEndDate, visitTypeID);
  dm->MakeCyclePreTable(StartShopID, EndShopID, TotalStartDate, TotalEndDate, 0, visitTypeID);
  // The tax type and rate are kept in members because two places must convert alike: the loop
  // below for the points, and SpendExpression for the SQL of an area.
  LookUpPeriodTax(StartShopID, EndShopID, TotalStartDate, TotalEndDate, 0, PeriodTaxType, PeriodTaxRate);
  // All ten are line or scatter series, both derived from QXYSeries, so the cast holds; a series
  // of another kind must not be added to this list. Clearing comes before the return for an empty
  // period, so old points do not stay on the charts.
  for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{Series1, Series2, Series3, Series4, Series5,
                                                                     Series6, Series7, Series8, Series9, Series10})
    static_cast<QXYSeries*>(s)->clear();
  FSpends.clear();
  FCycles.clear();
  FStaffSpends.clear();
  FStaffCycles.clear();
  FCycleBuckets.clear();
  FSalesBuckets.clear();
  FStaffCycleBuckets.clear();
  FStaffSalesBuckets.clear();
  // Zeros are what FitAxes needs for an empty period, and the staff averages stay 0 when the
  // chosen staff member has no rows. SelectedArea is not reset here: a selection survives a reload
  // and its outline moves to the new split.
  ShopAvgSales = ShopAvgCycle = SalesLow = SalesHigh = CycleLow = CycleHigh = 0;
  StaffAvgSales = StaffAvgCycle = 0;
  FLargestSales = FLargestCycle = 0;
  FStatistics.clear();
  TQuery& q = dm->QueryTool;
  int n = 0;
  {
    TDataSetCloser close(q);
    q.Close();
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) AS N FROM \"~cycle_sales_pre.db\""));
    q.Open();
    n = q.FieldByName(QStringLiteral("N")).AsInteger();
  }
  PanelStaffData->setVisible(staffID > 0);
  // An empty period shows dashes and axes from 0 to 1. FSpends stays empty, which also keeps
  // PaintAreas and ShadeOutside from drawing.
  if (n == 0) {
    for (QLabel* l : {LabelAvgSales, LabelAvgCycle, LabelAvgSales_Staff, LabelAvgCycle_Staff})
      l->setText(QStringLiteral("-"));
    LabelShopAvg->setToolTip(QString());
    FitAxes();
    ChartCycleSales->update();
    return;
  }
  {
    TDataSetCloser close(q);
    q.Close();
    q.SetSQLText(TDModuleCustomerAnalyze::PlotSQL());
    q.Open();
    TField& avgSales = q.FieldByName(QStringLiteral("AvgSales"));
    TField& avgCycle = q.FieldByName(QStringLiteral("AvgCycle"));
    TField& staff = q.FieldByName(QStringLiteral("StaffID"));
    for (; !q.Eof(); q.Next()) {
      // The spend is converted to the page's tax display before it is stored, so averages, limits,
      // buckets and points all share one basis.
      const double spend =
          PriceForTaxMode(PeriodTaxType, TaxType, Currency(avgSales.AsFloat()), PeriodTaxRate).ToDouble();
      const double days = avgCycle.AsFloat();
      FSpends.push_back(spend);
      FCycles.push_back(days);
      Series1->append(days, spend);
      // Spend is grouped in steps of 1000 and days in steps of 10. The bucket value itself is
      // later used as the x position, on the same axis as the average.
      ++FSalesBuckets[HistogramBucket(spend, 1000)];
      ++FCycleBuckets[HistogramBucket(days, 10)];
      // A row of the chosen staff member counts twice on purpose: it stays in the shop's figures
      // and is added to the staff's, so the staff points are a subset of the shop's. A row without
      // a staff ID counts for the shop only.
      if (staffID > 0 && !staff.IsNull() && staff.AsInteger() == staffID) {
        FStaffSpends.push_back(spend);
        FStaffCycles.push_back(days);
        Series4->append(days, spend);
        ++FStaffSalesBuckets[HistogramBucket(spend, 1000)];
        ++FStaffCycleBuckets[HistogramBucket(days, 10)];
      }
    }
  }
  // Spend and days are measured separately, each with its own low and high limit. The averages
  // shown and used for the areas are the corrected ones; the plain mean appears only in the
  // statistics text.
  const TMeasureStats s = ComputeMeasureStats(FSpends);
  const TMeasureStats c = ComputeMeasureStats(FCycles);
  SalesLow = s.Low;
  SalesHigh = s.High;
  CycleLow = c.Low;
  CycleHigh = c.High;
  ShopAvgSales = s.Corrected;
  ShopAvgCycle = c.Corrected;
  FLargestSales = s.Largest;
  FLargestCycle = c.Largest;
  // The staff averages use the shop's limits rather than limits of their own, so both are measured
  // by the same range: with a shop range of 2,000 to 12,000, a staff customer at 30,000 lies
  // outside it too. The two staff lists are filled together, so one check covers both.
  if (!FStaffSpends.empty()) {
    StaffAvgSales = MeanWithin(FStaffSpends, SalesLow, SalesHigh);
    StaffAvgCycle = MeanWithin(FStaffCycles, CycleLow, CycleHigh);
  }
  // Two points make each average line: a vertical one at the average interval and a horizontal one
  // at the average spend. They cross at the point where ComputeAreas splits the plot.
  Series2->append(ShopAvgCycle, 0);
  Series2->append(ShopAvgCycle, FLargestSales);
  Series3->append(0, ShopAvgSales);
  Series3->append(FLargestCycle, ShopAvgSales);
  const auto money = [](double v) { return QStringLiteral("¥") + FormatFloat(QStringLiteral(",0"), v); };
  const auto days = [](double v) { return FormatFloat(QStringLiteral("0.0"), v) + QStringLiteral("日"); };
  LabelAvgSales->setText(money(ShopAvgSales));
  LabelAvgCycle->setText(days(ShopAvgCycle));
  LabelAvgSales_Staff->setText(money(StaffAvgSales));
  LabelAvgCycle_Staff->setText(days(StaffAvgCycle));
  // Only the shop's buckets set the height of the average lines. The staff counts are part of the
  // shop's, so they cannot rise above it.
  int highestCycle = 0, highestSales = 0;
  for (const auto& [bucket, count] : FCycleBuckets) {
    Series5->append(bucket, count);
    highestCycle = std::max(highestCycle, count);
  }
  for (const auto& [bucket, count] : FSalesBuckets) {
    Series7->append(bucket, count);
    highestSales = std::max(highestSales, count);
  }
  for (const auto& [bucket, count] : FStaffCycleBuckets) Series6->append(bucket, count);
  for (const auto& [bucket, count] : FStaffSalesBuckets) Series8->append(bucket, count);
  Series9->append(ShopAvgCycle, 0);
  Series9->append(ShopAvgCycle, highestCycle);
  Series10->append(ShopAvgSales, 0);
  Series10->append(ShopAvgSales, highestSales);

  const QString crlf = QStringLiteral("\r\n");
  const auto n0 = [](double v) { return FormatFloat(QStringLiteral(",0"), v); };
  const auto n1 = [](double v) { return FormatFloat(QStringLiteral("0.0"), v); };
  FStatistics = QStringLiteral("データ数:") + n0(static_cast<double>(FSpends.size())) + QStringLiteral("件") + crlf +
                QStringLiteral("通常の平均値") + crlf + QStringLiteral("\t単価:") + n0(s.Mean) + crlf +
                QStringLiteral("\t間隔:") + n1(c.Mean) + crlf + QStringLiteral("標準偏差") + crlf +
                QStringLiteral("\t単価:") + n0(s.Deviation) + crlf + QStringLiteral("\t間隔:") + n1(c.Deviation) + crlf +
                QStringLiteral("有効範囲") + crlf + QStringLiteral("\t単価:") + n0(SalesLow) + QStringLiteral("～") +
                n0(SalesHigh) + crlf + QStringLiteral("\t間隔:") + n1(CycleLow) + QStringLiteral("～") + n1(CycleHigh) +
                crlf + QStringLiteral("補正後の平均値") + crlf + QStringLiteral("\t単価:") + n0(ShopAvgSales) +
                QStringLiteral("（有効データ数:") + n0(s.CorrectedCount) + QStringLiteral("）") + crlf +
                QStringLiteral("\t間隔:") + n1(ShopAvgCycle) + QStringLiteral("（有効データ数:") + n0(c.CorrectedCount) +
                QStringLiteral("）") + crlf;
  // The same text serves as the tooltip and as the message that a double click on the label opens.
  LabelShopAvg->setToolTip(FStatistics);
  FitAxes();
  ChartCycleSales->update();
}

// Needs the largest values, the buckets and the limits, so it runs after they are filled, or after
// they are zeroed for an empty period. The histogram x axes reach to the last bucket or the high
// limit, whichever is greater: with a last bucket of 90 and a limit of 120, the axis has to hold
// 120 so that the start of the shading stays in view.
void TFormCycleAndSales::FitAxes() {
  CsRange(ChartCycleSales->chart(), Qt::Horizontal, FLargestCycle);
  CsRange(ChartCycleSales->chart(), Qt::Vertical, FLargestSales);
  double cycleX = 0, cycleY = 0, salesX = 0, salesY = 0;
  for (const auto& [bucket, count] : FCycleBuckets) {
    cycleX = std::max(cycleX, static_cast<double>(bucket));
    cycleY = std::max(cycleY, static_cast<double>(count));
  }
  for (const auto& [bucket, count] : FSalesBuckets) {
    salesX = std::max(salesX, static_cast<double>(bucket));
    salesY = std::max(salesY, static_cast<double>(count));
  }
  CsRange(ChartCycle->chart(), Qt::Horizontal, std::max(cycleX, CycleHigh));
  CsRange(ChartCycle->chart(), Qt::Vertical, cycleY);
  CsRange(ChartSales->chart(), Qt::Horizontal, std::max(salesX, SalesHigh));
  CsRange(ChartSales->chart(), Qt::Vertical, salesY);
}

// ---- areas ---------------------------------------------------------------------------------------

void TFormCycleAndSales::ComputeAreas() {
  // The position of the averages is clamped to the plot, so the rectangles never reach outside it.
  // QRect takes both corners as inclusive, hence the -1: with the plot from 50, 400 wide and the
  // average at 200, areas 2 and 3 cover 50 to 199 and areas 1 and 4 cover 200 to 449. If the split
  // falls on an edge, the rectangles beyond it get no width or height and are invalid, which the
  // readers test with isValid.
  QChart* chart = ChartCycleSales->chart();
  const QRect plot = chart->plotArea().toRect();
  const QPointF at = chart->mapToPosition(QPointF(ShopAvgCycle, ShopAvgSales), Series1);
  const int x = std::clamp(static_cast<int>(std::lround(at.x())), plot.left(), plot.left() + plot.width());
  const int y = std::clamp(static_cast<int>(std::lround(at.y())), plot.top(), plot.top() + plot.height());
  const int left = plot.left(), top = plot.top(), right = plot.left() + plot.width(),
            bottom = plot.top() + plot.height();
  AreaRects[0] = QRect();
  AreaRects[1] = QRect(QPoint(x, top), QPoint(right - 1, y - 1));
  AreaRects[2] = QRect(QPoint(left, top), QPoint(x - 1, y - 1));
  AreaRects[3] = QRect(QPoint(left, y), QPoint(x - 1, bottom - 1));
  AreaRects[4] = QRect(QPoint(x, y), QPoint(right - 1, bottom - 1));
}

// Reads the rectangles as they stand, so ComputeAreas has to run first. Returns 0 when no area
// holds the point.
int TFormCycleAndSales::AreaAt(QPoint point) const {
  for (int i = 1; i <= 4; ++i)
    if (AreaRects[i].isValid() && AreaRects[i].contains(point)) return i;
  return 0;
}

void TFormCycleAndSales::SelectAreaAt(QPoint point) {
  ComputeAreas();
  // The plot rectangle with its right and bottom edges: a press on an axis line selects none.
  const QRect plot = ChartCycleSales->chart()->plotArea().toRect();
  // A press outside the plot returns early and keeps the current selection. The right and bottom
  // edges still pass this test but lie one pixel beyond the rectangles: with a plot from 50, 400
  // wide, a press at 450 clears the selection and one at 451 leaves it alone.
  if (point.x() < plot.left() || point.x() > plot.left() + plot.width() || point.y() < plot.top() ||
      point.y() > plot.top() + plot.height())
    return;
  SelectedArea = AreaAt(point);
  ChartCycleSales->viewport()->update();
}

void TFormCycleAndSales::PaintAreas(QPainter& canvas) {
  const QRectF plot = ChartCycleSales->chart()->plotArea();
  // The numbers are a tenth of the plot's width, so a plot of 480 pixels gets 48-pixel digits. A
  // plot narrower than 10 pixels gives 0, which is no valid font size, and nothing is drawn.
  const int side = static_cast<int>(plot.width()) / 10;
  if (side <= 0 || FSpends.empty()) return;
  canvas.save();
  QFont font = canvas.font();
  font.setPixelSize(side);
  canvas.setFont(font);
  canvas.setPen(ToQColor(clBtnFace).darker(115));
  for (int i = 1; i <= 4; ++i) {
    const QRect& r = AreaRects[i];
    if (!r.isValid()) continue;
    // Areas 1 and 4 lie on the right, 3 and 4 at the bottom. Each number sits 8 pixels from the
    // outer corner of its area, away from the crossing of the average lines.
    const bool right = i == 1 || i == 4, lower = i == 3 || i == 4;
    const int x = right ? r.right() - 8 - side : r.left() + 8;
    const int y = lower ? r.bottom() - 8 - side : r.top() + 8;
    canvas.drawText(QRect(x, y, side, side), Qt::AlignCenter, CsCircled[i]);
  }
  canvas.restore();
}

void TFormCycleAndSales::OutlineArea(QPainter& canvas) {
  if (SelectedArea < 1 || SelectedArea > 4 || !AreaRects[SelectedArea].isValid()) return;
  canvas.save();
  canvas.setPen(QPen(ToQColor(0x0080FF), 3));
  canvas.setBrush(Qt::NoBrush);
  canvas.drawRect(AreaRects[SelectedArea]);
  canvas.restore();
}

void TFormCycleAndSales::ShadeOutside(TAnalyzeChartView* view, QPainter& canvas, double low, double high) {
  if (FSpends.empty()) return;
  QChart* chart = view->chart();
  const QRectF plot = chart->plotArea();
  const QList<QAbstractSeries*> series = chart->series();
  if (series.isEmpty()) return;
  // Only the x position is used, so the 0 for y is arbitrary. All series of the chart share the
  // same axes, so the first one will do for the mapping.
  const double lowX = chart->mapToPosition(QPointF(low, 0), series.first()).x();
  const double highX = chart->mapToPosition(QPointF(high, 0), series.first()).x();
  const QColor face = ToQColor(clBtnFace);
  // Covers the parts of the plot below the low limit and above the high one. A limit at or beyond
  // the edge of the plot leaves that side unshaded.
  if (lowX > plot.left()) canvas.fillRect(QRectF(plot.left(), plot.top(), lowX - plot.left(), plot.height()), face);
  if (highX < plot.right()) canvas.fillRect(QRectF(highX, plot.top(), plot.right() - highX, plot.height()), face);
}

// ---- the area list -------------------------------------------------------------------------------

QString TFormCycleAndSales::AreaCaption(int area) const {
  return area >= 1 && area <= 4 ? QStringLiteral("エリア") + CsCircled[area] + QStringLiteral("の顧客") : QString();
}

QString TFormCycleAndSales::AreaDescription(int area) const {
  if (area < 1 || area > 4) return {};
  const QString crlf = QStringLiteral("\r\n");
  // The areas run anticlockwise from the top right: 1 and 2 have the higher spend, 1 and 4 the
  // longer interval. AreaSQL and ComputeAreas use the same numbering, so the three must change
  // together.
  QString text = AreaCaption(area) + crlf + QStringLiteral("単価が平均（") + Format(QStringLiteral("%m"), {ShopAvgSales}) +
                 (area <= 2 ? QStringLiteral("）より高く") : QStringLiteral("）より低く")) + crlf +
                 QStringLiteral("来店間隔が平均（") + FormatFloat(QStringLiteral("0.0"), ShopAvgCycle) +
                 (area == 1 || area == 4 ? QStringLiteral("日）より長い顧客") : QStringLiteral("日）より短い顧客"));
  if (Staff) text += crlf + QStringLiteral("担当者：") + Staff->GetFullName();
  return text;
}

// Each customer's spend per visit in the basis the chart shows it (the page's tax display
// from the tax type and rate of the period's slips).
QString TFormCycleAndSales::SpendExpression() const {
  // Has to match the conversion of the points in LoadCycleSales, or the list would not agree with
  // the chart. The rate is a fraction: at 0.1, a spend of 5500 becomes ROUND(5500/1.1) = 5000 in
  // one direction, and 5000 becomes 5500 in the other. When neither case applies, the value is
  // compared as stored.
  const QString plain = QStringLiteral("P.TechSales/P.CNT");
  const QString rate = QString::number(PeriodTaxRate, 'g', 10);
  if (TaxType == 2 && PeriodTaxType == 1) return QStringLiteral("(%1)*(1+%2)").arg(plain, rate);
  if (TaxType != 2 && PeriodTaxType == 2) return QStringLiteral("ROUND((%1)/(1+%2))").arg(plain, rate);
  return plain;
}

QStringList TFormCycleAndSales::AreaSQL(int area) const {
  if (area < 1 || area > 4) return {};
  // The list is cut at the rounded averages: 5432.6 becomes 5433 and 45.27 days becomes 45.3. The
  // low and high limits are not applied, so customers outside the valid range are listed too.
  const QString a = FormatFloat(QStringLiteral("0"), ShopAvgSales);
  const QString b = FormatFloat(QStringLiteral("0.0"), ShopAvgCycle);
  const QString spend = SpendExpression();
  // The interval is the span divided by the gaps between visits, one fewer than the visits: a span
  // of 90 with 4 visits gives 30.
  const QString cycle = QStringLiteral("P.Span/(P.CNT-1)");
  // The operators of each pair complement each other, so a customer falls into one area only. One
  // exactly on both values meets >= for the spend and <= for the interval and belongs to area 2.
  const QString salesOp = area <= 2 ? QStringLiteral(">=") : QStringLiteral("<");
  const QString cycleOp = area == 1 || area == 4 ? QStringLiteral(">") : QStringLiteral("<=");
  QStringList sql;
  sql << QStringLiteral("SELECT C.* FROM \"Customer.db\" C")
      << QStringLiteral("WHERE C.ShopID*10000000000+C.CustomerID IN")
      << QStringLiteral("(SELECT P.CustomerShopID*10000000000+P.CustomerID FROM \"~cycle_sales_pre.db\" P")
      << QStringLiteral("LEFT OUTER JOIN \"~customer_lv_1.db\" L ON (P.CustomerShopID=L.CustomerShopID AND "
                        "P.CustomerID=L.CustomerID)")
      << QStringLiteral("WHERE %1%2%3 AND %4%5%6").arg(spend, salesOp, a, cycle, cycleOp, b);
  // The outer join keeps customers without a row in L while no staff member is chosen. With one
  // chosen, their StaffID is null and this condition drops them. The averages compared above
  // remain the shop's.
  if (Staff) sql << QStringLiteral(" AND L.StaffID=%1").arg(Staff->ID());
  sql << QStringLiteral(")");
  return sql;
}

void TFormCycleAndSales::ShowAreaCustomers() {
  // Without a selected area, the button and the double click do nothing.
  if (SelectedArea < 1 || SelectedArea > 4) return;
  TAnalyzeWaitCursor cursor;
  const QStringList sql = AreaSQL(SelectedArea);
  auto result = TCustomerSearchResult::New();
  result->SetCaption(AreaCaption(SelectedArea));
  result->Memo = AreaDescription(SelectedArea);
  // The result page gets the statement as its own SQL, while the search below runs the same lines
  // at once. Loaded is set only after the customers are filled in, and release() gives up the
  // ownership held here when the result is passed on.
  result->Option()->HasOwnSQL = true;
  for (const QString& line : sql) result->Option()->SQL.Add(line);
  result->SetKeepList(true);
  GetDModuleCustomer()->SearchCustomers(sql, result->Customers());
  result->Loaded = true;
  ShowCustomerSearchResult(result.release(), this);
}

// ---- print ---------------------------------------------------------------------------------------

void TFormCycleAndSales::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  // Clears the selection so that its outline is not printed, since rendering runs the same drawing
  // hooks as the screen. The selection is not restored afterwards.
  SelectedArea = 0;
  TVesmarGridPrinter printer(&Sender->Printer().Printer());
  printer.ResetLayout();
  printer.SetOrientation(Param->Orientation);
  const QString visitType = VisitType ? VisitType->GetCaption() : QStringLiteral("全ての来店種別");
  printer.Title = QStringLiteral("来店間隔-客単価（") + (Shop ? Shop->GetCaption() : QStringLiteral("全店合計")) + u' ' +
                  visitType + QStringLiteral("）\r\n") +
                  FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日\""), TotalStartDate) + QStringLiteral("～") +
                  FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日\""), TotalEndDate);
  const bool scatter = PageCycleSales->currentWidget() == SheetScatter;
  // The page as large as the charts on the screen (at least a readable size), the title
  // above: without a size the page would be empty.
  const QWidget* shown = scatter ? static_cast<QWidget*>(ChartCycleSales) : static_cast<QWidget*>(PageCycleSales);
  // The content is the size of the chart shown, but at least 800 by 560, with margins and title
  // height added around it. A chart of 640 by 480 is therefore drawn into a space of 800 by 560.
  printer.SetContentSize(std::max(shown->width(), 800) + printer.MarginLeft + printer.MarginRight,
                         printer.MarginTop + printer.TitleHeight + std::max(shown->height(), 560) + printer.MarginBottom);
  printer.OnDrawPage = [this, scatter](TVesmarPrinter* p, QPainter& canvas) {
    const QRect area(QPoint(p->MarginLeft, p->MarginTop + p->TitleHeight),
                     QPoint(p->ContentWidth - p->MarginRight, p->ContentHeight - p->MarginBottom));
    if (area.width() <= 0 || area.height() <= 0) return;
    if (scatter) {
      // render scales the view's visible area into the target rectangle and keeps its proportions.
      // It also runs the background and foreground hooks, so the area numbers are printed as well.
      ChartCycleSales->render(&canvas, QRectF(area), ChartCycleSales->viewport()->rect());
    } else {
      // QRect::bottom is the last row inside the rectangle, so the lower chart starts one below
      // it. The lower one takes what is left after the halving: a height of 561 splits into 280
      // and 281.
      const QRect upper(area.left(), area.top(), area.width(), area.height() / 2);
      const QRect lower(area.left(), upper.bottom() + 1, area.width(), area.height() - upper.height());
      ChartCycle->render(&canvas, QRectF(upper), ChartCycle->viewport()->rect());
      ChartSales->render(&canvas, QRectF(lower), ChartSales->viewport()->rect());
    }
  };
  if (Param->Preview)
    printer.Preview();
  else
    printer.Print();
  // Brings the screen into line with the cleared selection after printing or preview.
  for (TAnalyzeChartView* v : {ChartCycleSales, ChartCycle, ChartSales}) v->viewport()->update();
}

// Keeps one page for the whole program. The QPointer becomes null when the page is destroyed, so
// the next call creates a new one instead of returning a dangling pointer.
TFormCycleAndSales* GetFormCycleAndSales() {
  static QPointer<TFormCycleAndSales> page;
  if (!page) page = CreateChildPage<TFormCycleAndSales>();
  return page;
}
