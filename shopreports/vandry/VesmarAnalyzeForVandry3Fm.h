#pragma once
// TFormAnalyzeForVandry3 "個人集計表": the Vandry chain's personal yearly table, opened by
// "個人集計" of the chain's panel on the shop-report menu. The results of one staff member
// (the base page's staff selector, without a whole-shop entry) month by month over the base
// page's month range, over every shop: one row per month, "上半平均" after the sixth month
// and "下半平均" after the last, and the columns 指名数 (every slip that named the member,
// claims and slips without technique too), 指名売上, 主担当売上, 店販売上, 紹介数, the return
// rates over all customer types and of types 1 to 3 (the member's visits DecMonthsForReturnRate
// months before the row's month, returns within DaysOfReturnRate days, visit type
// VisitTypeOfReturnRate) and 作業量 (work points). A second tab draws one column over the
// months as a line or bar chart.
//
// Months after the current month show their caption only and stay out of the averages; a
// filled month counts in its half's average even without any figure (its empty cells as 0).
// Without a staff member, or with a range whose first month lies after its last, the grid
// keeps the captions only ("？？" names a missing staff member in the title).
//
// The sheet's own Vandry work tables (slips, approach and work lines of the range) are
// rebuilt when the range changes, not when the shop, staff member or tax display changes.
// Amounts are converted with the tax type and rate each month's slips were entered in.

#include "reports/VesmarCustomTransitionFm.h"

#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPainter;
class QTabWidget;
class TCellParam;
class TStringGrid;
class TXvRadioGroup;

class TFormAnalyzeForVandry3 : public TFormCustomTransition {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForVandry3(QWidget* parent = nullptr);

  QTabWidget* PageSub = nullptr;
  QWidget* SheetGrid = nullptr;
  QWidget* SheetGraph = nullptr;
  TStringGrid* GridData = nullptr;
  QWidget* PanelGraphTool = nullptr;
  QLabel* Label6 = nullptr;
  QComboBox* ComboGraphItem = nullptr;
  TXvRadioGroup* RadioGraphType = nullptr;
  QChartView* ChartData = nullptr;
  QChart* Chart() const;

  // Whether the row is one of the two average rows.
  bool SummaryRow(int row) const;

  void InitControls() override;
  void UpdateTitle() override;
  void TransitionTermChanged() override;
  void LoadTransitionData() override;
  void ExportCSV(const QString& fileName) override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;

  void FillGraphItems();
  void DrawGraph();

  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void ComboGraphItemChange();
  void GetPrintCellParam(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param) const;

 private:
  void FillMonths();
  bool FNeedsStaffTables = true;
  std::vector<bool> FSummaryRows;  // by row
};

TFormAnalyzeForVandry3* GetFormAnalyzeForVandry3();
