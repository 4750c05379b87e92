#pragma once
// TFormGVXChart "成績チャート図": for one month and the selected shop, how far the shop has
// come towards the partner organisation's monthly team target at the 10th, the 20th and the
// last day of the month. Eight items (動員, 技術売上, 客単価, 店販, 紹介 and the colour, perm
// and treatment customers); the team target's colour, perm and treatment counts are derived
// from its customer count and rates.
//
// The data grid (13 rows): for each checkpoint the target scaled to it (a third, two thirds,
// the whole; 客単価 stays the month's), the result, the difference and the difference per
// business day (per distinct slip date of the checkpoint's period; none without slips; "-"
// for 客単価). The radar is the analyses' score-chart radar (DrawChartRadar), drawn into a
// 1300 × 1000 picture, each point the result against the whole month's target (cut at the
// outer ring; at the centre without a target), filled or outlined ("塗りつぶす"), shown fitted
// to the sheet or at its own size. Print (portrait): the chart in the top three quarters of
// the page, the grid under it.
//
// The target is the one stored for the first shop ID of the page's shop range: "全店合計"
// looks up shop 0, which has none, so every point lies at the centre while the grid shows the
// results of all shops. On the period base in one-month mode, without CSV export.

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <QPicture>

class QLabel;

#include <array>
#include <memory>

class QCheckBox;
class QScrollArea;
class QTabWidget;
class TCellParam;
class TChartImage;
class TGVXTarget;
class TStringGrid;

class TFormGVXChart : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  enum : int {
    RowTarget10 = 1, RowActual10, RowDiff10, RowDaily10,
    RowTarget20, RowActual20, RowDiff20, RowDaily20,
    RowTargetEnd, RowActualEnd, RowDiffEnd, RowDailyEnd,
    RowCount
  };
  // Grid columns of the items.
  enum : int {
    ColCustomer = 1, ColTechSales, ColSalesPerCustomer, ColItemSales, ColIntroduce, ColColor, ColPerm, ColTreatment,
    ColCount
  };

  explicit TFormGVXChart(QWidget* parent = nullptr);
  ~TFormGVXChart() override;

  // ---- hooks ----
  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;

  // ---- operations ----
  void PrepareDataGrid();
  // The picture drawn afresh and shown.
  void DrawChart();
  void PaintChart(QPainter& canvas);
  // The points' distances from the centre of a checkpoint (0 the 10th, 1 the 20th, 2 the end),
  // by axis (up, up-left, left, down-left, down, down-right, right, up-right).
  std::array<int, 8> ChartRadii(int checkpoint) const;
  static bool IsTargetRow(int row) { return row == RowTarget10 || row == RowTarget20 || row == RowTargetEnd; }
  // The number of distinct slip dates of each checkpoint's period.
  int SlipDays(int checkpoint) const { return FSlipDays[size_t(checkpoint)]; }

  // ---- state ----
  std::unique_ptr<TGVXTarget> Target;
  std::array<std::unique_ptr<TGVXTarget>, 3> Actuals;  // up to the 10th, the 20th, the end
  QPicture ChartMetafile;

  // ---- controls ----
  QTabWidget* PageMain = nullptr;
  // Above the sheets: where the month's team targets are entered, while it has none.
  QLabel* LabelTargetHint = nullptr;
  QWidget* SheetChart = nullptr;
  QWidget* PanelChartTool = nullptr;
  TXvButton* ButtonChartFit = nullptr;     // Tag 0
  TXvButton* ButtonChartNormal = nullptr;  // Tag 1
  QCheckBox* CBoxFill = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  TChartImage* ImageChart = nullptr;
  QWidget* SheetData = nullptr;
  TStringGrid* GridData = nullptr;

  // ---- handlers ----
  void FormCreate() override;
  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void ButtonChartFitClick(QObject* Sender);
  void CBoxFillClick();

 private:
  void FillCheckpoint(int checkpoint, double share);
  void PrintCell(int col, int row, TCellParam& param) const;
  std::array<int, 3> FSlipDays{};
};

TFormGVXChart* GetFormGVXChart();
