#pragma once
// TFormCycleAndSales "来店間隔と客単価": every repeat customer of a period as a point of his
// average interval between visits against his average technique spend per visit, the plot
// split into four areas around the corrected shop averages, the customers of a chosen area on
// the customer search-result page; a second sheet with the distribution of each measure.
// A staff member chosen marks the customers whose last visit he served and averages them
// apart; the shop's averages stay those of all customers.
//
// On the transition base, its totals sheet only. The work tables are those of
// TDModuleCustomerAnalyze, built at every load; the area list reads them later.
//
// Averages: the plain mean and sample deviation of each measure give a valid range of
// mean ± 2 deviations (not below 0); the corrected average is the mean inside it. The spend
// is shown in the page's tax display, converted from the period's tax type and rate; the area
// list compares each customer's spend in that same basis, so the list holds the customers
// plotted in the area.

#include "analyses/data/VesmarCustomerAnalyzeDm.h"
#include "reports/VesmarCustomTransitionFm.h"

#include <QChartView>
#include <QRect>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

class QLabel;
class QLineSeries;
class QScatterSeries;
class QTabWidget;
class QValueAxis;

// A chart view that lets its page paint below and above the chart and take the mouse.
class TAnalyzeChartView : public QChartView {
  Q_OBJECT
 public:
  explicit TAnalyzeChartView(QChart* chart, QWidget* parent = nullptr);
  std::function<void(QPainter&)> OnBeforeDraw;  // below the series (the chart is transparent)
  std::function<void(QPainter&)> OnAfterDraw;
  std::function<void(QPoint)> OnPress;
  std::function<void()> OnDoubleClick;

 protected:
  void drawBackground(QPainter* painter, const QRectF& rect) override;
  void drawForeground(QPainter* painter, const QRectF& rect) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class TFormCycleAndSales : public TFormCustomTransition {
  Q_OBJECT
 public:
  explicit TFormCycleAndSales(QWidget* parent = nullptr);
  ~TFormCycleAndSales() override;

  // ---- hooks ----
  void InitControls() override;
  // The cycles and spends are those of the visits without claims (and shop customers).
  QString CountsNote() const override { return QStringLiteral("クレーム除く"); }
  void LoadTotalData() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;

  // ---- operations ----
  void LoadCycleSales();
  // The areas in chart pixels from the averages' position (index 0 empty).
  void ComputeAreas();
  // The first area holding the point, 0 for none.
  int AreaAt(QPoint point) const;
  void SelectAreaAt(QPoint point);
  // The customer list of the selected area: its caption, description and SQL lines.
  QString AreaCaption(int area) const;
  QString AreaDescription(int area) const;
  QStringList AreaSQL(int area) const;
  void ShowAreaCustomers();
  QString StatisticsText() const { return FStatistics; }

  // ---- controls ----
  TXvButton* ButtonSearchCustomer = nullptr;
  QTabWidget* PageCycleSales = nullptr;
  QWidget* SheetScatter = nullptr;
  QWidget* SheetSeparate = nullptr;
  TAnalyzeChartView* ChartCycleSales = nullptr;
  TAnalyzeChartView* ChartCycle = nullptr;
  TAnalyzeChartView* ChartSales = nullptr;
  QScatterSeries* Series1 = nullptr;
  QScatterSeries* Series4 = nullptr;
  QLineSeries* Series2 = nullptr;
  QLineSeries* Series3 = nullptr;
  QLineSeries* Series5 = nullptr;
  QLineSeries* Series6 = nullptr;
  QLineSeries* Series9 = nullptr;
  QLineSeries* Series7 = nullptr;
  QLineSeries* Series8 = nullptr;
  QLineSeries* Series10 = nullptr;
  QWidget* PanelSide = nullptr;
  QLabel* LabelAvgSales = nullptr;
  QLabel* LabelAvgCycle = nullptr;
  QLabel* LabelShopAvg = nullptr;
  QWidget* PanelStaffData = nullptr;
  QLabel* LabelAvgSales_Staff = nullptr;
  QLabel* LabelAvgCycle_Staff = nullptr;

  // ---- state ----
  double ShopAvgSales = 0;
  double ShopAvgCycle = 0;
  double SalesLow = 0, SalesHigh = 0, CycleLow = 0, CycleHigh = 0;
  double StaffAvgSales = 0, StaffAvgCycle = 0;
  uint8_t PeriodTaxType = 0;
  double PeriodTaxRate = 0;
  QRect AreaRects[5];
  int SelectedArea = 0;
  const std::vector<double>& Spends() const { return FSpends; }
  const std::vector<double>& Cycles() const { return FCycles; }
  const std::map<int, int>& CycleBuckets() const { return FCycleBuckets; }
  const std::map<int, int>& SalesBuckets() const { return FSalesBuckets; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PaintAreas(QPainter& canvas);
  void OutlineArea(QPainter& canvas);
  void ShadeOutside(TAnalyzeChartView* view, QPainter& canvas, double low, double high);
  void FitAxes();
  QString SpendExpression() const;

  std::vector<double> FSpends, FCycles, FStaffSpends, FStaffCycles;
  std::map<int, int> FCycleBuckets, FSalesBuckets, FStaffCycleBuckets, FStaffSalesBuckets;
  QString FStatistics;
  double FLargestSales = 0, FLargestCycle = 0;
};

TFormCycleAndSales* GetFormCycleAndSales();
