#pragma once
// TFormTargetAnalyze "目標と実績": one month's results set against the month's target, day by
// day, for a shop or one staff member and one item (sales, technique customers, approach or
// distributed sales). The target must be stored as "入力済み" (the monthly target list,
// "目標入力", sets it); otherwise a red line says whose target of which month is missing and
// the analysis is hidden. "全店合計" with "店舗全体" has no target of its own: the line then
// asks for a shop.
//
// The month's target is spread over the open days by their weights (the plan share); each day
// also gets the daily target, that is what is still missing spread over the open days still
// to come; after the last day with results the days get a forecast from the mean result per
// weight of the days gone. A staff member's days are the shop's days, and a day whose stored
// time card has no work shift is closed for that staff member. A closed day with results
// still shows them (its plan share and daily target are 0, the column grey).
//
// Amounts are rounded to four decimals (ties to even). Money targets are converted from the
// target's tax type to the page's tax display, the results from the tax type of the period's
// slips; the customer count is taken as it stands.
//
// Two grids (the summary and the days, transposed: one column per day), a chart of the
// running target (line), the running result (bars) and the forecast (line) over the days 0 to
// 31. Print: the summary and the day grid in two halves (days 1 to 15, 16 on) under the chart;
// CSV: the day grid.

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include "core/model/ShopDailyClasses.h"
#include "platform/rtl/Currency.h"

#include <QList>
#include <QPointF>

#include <functional>
#include <memory>
#include <vector>

class QBarSeries;
class QBarSet;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineSeries;
class QTabWidget;
class TCellParam;
class TStaff;
class TStringGrid;
class TVesmarScore;

// What one day of the list comes to (step by step as the analysis walks the days).
struct TTargetDayFigures {
  bool Skipped = false;  // a closed day without a value above 0: rows 2 to 9 stay empty
  bool Coming = false;   // after the last day with results
  Currency PlanShare;
  Currency DailyTarget;
  Currency RunningTarget;
  bool HasResult = false;
  Currency Value;
  Currency RunningResult;
  bool HasForecast = false;
  Currency Forecast;
  Currency ForecastRunning;  // running result + forecast sum
};

struct TTargetAnalysis {
  std::vector<TTargetDayFigures> Days;  // one per day of the list, in its order
  int PastDays = 0;
  int ComingDays = 0;
  Currency Target;
  Currency RunningResult;
  Currency ForecastSum;
  // The chart's points: x the day of the month, y in yen or customers.
  QList<QPointF> TargetPoints, ResultPoints, ForecastPoints;
};

// The analysis of the days against the month's target; value gives a day's value (the
// chosen figure in the page's tax display).
TTargetAnalysis AnalyzeTargetDays(const TShopDailyDataList& days, Currency target,
                                  const std::function<Currency(const TShopDailyData*)>& value);
// "-" for 0, else ",0" (with sign a leading "+" above 0).
QString FormatTargetAmount(Currency value, bool sign = false);

class TFormTargetAnalyze : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  // Rows of GridData.
  enum : int {
    RowDay = 0, RowWeekday, RowDailyTarget, RowDailyResult, RowDailyDiff, RowRunningTarget, RowRunningResult,
    RowRunningDiff, RowForecast, RowForecastRunning, RowCount
  };
  // The figure of a day's result an item reads.
  enum TFigure : int {
    fgTechSales, fgItemSales, fgTotalSales, fgTechCount, fgTechApSales, fgItemApSales, fgDistTechSales,
    fgDistItemSales, fgDistTotalSales
  };

  explicit TFormTargetAnalyze(QWidget* parent = nullptr);
  ~TFormTargetAnalyze() override;

  // ---- hooks ----
  void InitControls() override;
  void TermChanged() override;
  void LoadData() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  // ---- operations ----
  void FillStaffCombo();
  // The tax type and highest rate of the period's slips of the page's shop range: the base's
  // when it has just looked them up for this range and period, else looked up (and kept for
  // the next load of the same range and period).
  void ResultTax(uint8_t& taxType, double& taxRate);
  TStaff* SelectedStaff() const;
  int SelectedFigure() const;
  // The figure of the day's result as stored.
  static Currency FigureOf(const TShopResult* result, int figure);
  // The day record of a day column of the grid (nil for column 0 and columns without a day).
  static TShopDailyData* ColumnDay(const TStringGrid* grid, int col);
  // The achieved flag of a cell of rows 3, 4, 6 and 7.
  static bool Achieved(const TStringGrid* grid, int col, int row);
  const TTargetAnalysis& Analysis() const { return FAnalysis; }

  // ---- state ----
  std::unique_ptr<TVesmarScore> TargetScore;
  TShopDailyDataList Days;
  QString DataTypeCaption;

  // ---- controls ----
  TXvButton* ButtonMonthlyDataList = nullptr;
  QWidget* PanelDataType = nullptr;
  QLabel* LabelDataType = nullptr;
  QComboBox* ComboDataType = nullptr;
  QWidget* PanelStaff = nullptr;
  QLabel* LabelStaff = nullptr;
  QComboBox* ComboStaff = nullptr;
  QLabel* LabelWarning = nullptr;
  QTabWidget* PageMain = nullptr;
  QWidget* SheetData = nullptr;
  TStringGrid* GridTotal = nullptr;
  QChartView* ChartData = nullptr;
  QLineSeries* Series1 = nullptr;  // 目標
  QBarSet* Series2 = nullptr;      // 実績
  QLineSeries* Series3 = nullptr;  // 予測
  TStringGrid* GridData = nullptr;

  // ---- handlers ----
  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void GridTotalDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  // A grid cell on paper: the screen's look, the printer's padding.
  void PrintGridCell(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param) const;
  void ComboStaffChange();
  void ButtonMonthlyDataListClick();

 private:
  void ShowWarning(const QString& text);
  void FillChart();
  // The look of a cell, on screen and on paper: background, alignment (0 left, 1 centre,
  // 2 right) and text colour.
  static void CellLook(const TStringGrid* grid, int col, int row, TColor& back, int& align, TColor& font);
  void PrintChart(QPainter& canvas, const QRect& band);
  QBarSeries* FBars = nullptr;
  TTargetAnalysis FAnalysis;
  struct TTaxKey {
    int StartShopID = -1, EndShopID = -1;
    TDateTime Start = 0, End = 0;
    bool operator==(const TTaxKey&) const = default;
  };
  TTaxKey TaxKey() const { return {StartShopID, EndShopID, StartDate, EndDate}; }
  TTaxKey FTaxKey;  // the range and period of FTaxType and FTaxRate
  bool FTaxFromBase = false;  // the base's period tax is that of FTaxKey
  uint8_t FTaxType = 0;
  double FTaxRate = 0;
};

TFormTargetAnalyze* GetFormTargetAnalyze();
