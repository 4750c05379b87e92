#pragma once
// TFormAnalyzeForAmbrel "売上趨勢表": the Ambrel sales trend, "売上趨勢表" of panel 22. A month
// range of one shop, all shops or one staff member (in every shop); one item (ComboTotalType:
// technique, retail or total sales, or one of six counts) month by month: the month's figure
// (当月実績), the total of the twelve months that end with it (12ヶ月合計), its change against
// the month before (趨勢誤差) and their ratio (趨勢伸率), the twelve-month average and the
// ratio to the twelve-month total six months earlier (半期UP率); "-" where the comparison
// total is not above 0. The month figures and the twelve-month totals are the two lines of
// Chart1 (Series1 on the right axis, Series2 on the left), one point a month; printed, the
// chart fills the room under the grid.
//
// Each reload (shown, range, shop or staff changed) rebuilds "~slip_for_monthly_total.db"
// from 18 months before the first month (TDModuleOriginal::BuildMonthlySlipTable), so the
// first months' totals see the months before the range; another item only sums the work table
// again. Sales take claim slips in, every count leaves them out; a nomination of staff 0 is a
// nomination.

#include "reports/VesmarCustomTransitionFm.h"

#include <QMap>
#include <QStringList>

class QComboBox;
class QLabel;
class QPainter;
class QSplitter;
class TCellParam;
class TStringGrid;

QT_BEGIN_NAMESPACE
class QChartView;
class QLineSeries;
QT_END_NAMESPACE

class TFormAnalyzeForAmbrel : public TFormCustomTransition {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForAmbrel(QWidget* parent = nullptr);

  QWidget* Panel1 = nullptr;
  QLabel* Label6 = nullptr;
  QComboBox* ComboTotalType = nullptr;
  TStringGrid* GridData = nullptr;
  QSplitter* Splitter1 = nullptr;
  QChartView* Chart1 = nullptr;
  QLineSeries* Series1 = nullptr;  // 当月実績, right axis
  QLineSeries* Series2 = nullptr;  // 12ヶ月合計, left axis

  void InitControls() override;
  void UpdateTitle() override;
  void LoadTransitionData() override;
  void ExportCSV(const QString& fileName) override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;

  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void ComboTotalTypeChange();
  void GetPrintCellParam(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param);
  // Chart1 drawn into the rectangle of the page canvas.
  void DrawPrintChart(QPainter& canvas, const QRect& rect);

  // The shop ID and staff ID (-1: none) of the last build, and the point labels of the series.
  int BuiltShopID() const { return FShopID; }
  int BuiltStaffID() const { return FStaffID; }
  const QStringList& PointLabels() const { return FPointLabels; }
  static int YearMonthKey(TDateTime date);

 private:
  void FillTrend();
  double TwelveMonthTotal(TDateTime month);

  int FShopID = -1;
  int FStaffID = -1;
  bool FBuilt = false;  // the work table holds this page's last build
  QMap<int, double> FMonthFigures;  // year x 100 + month: the chosen item's monthly sum
  QMap<int, double> FTotalCache;    // twelve-month totals, whole numbers
  QStringList FPointLabels;
};

// The one page, made on first use.
TFormAnalyzeForAmbrel* GetFormAnalyzeForAmbrel();
