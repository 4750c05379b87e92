#pragma once
// TFormChart "成績チャート図": for one month, the targets of a shop or of one staff member set
// against what was achieved by the 10th, by the 20th and by the month's end, for the items of
// [Chart] SelectedScores (chosen in TChartScoreItemSelectDlg). Two sheets: the radar chart,
// drawn into a 1300 × 1000 picture (ChartMetafile) that is shown fitted to the sheet or at its
// own size, and the data grid of 13 rows (targets, achieved, differences and their mean per
// business day at each checkpoint). Printed in portrait: the picture above the grid.
//
// On the period base in one-month mode, without tax display and without CSV export. The
// targets come from the monthly targets module, the achieved figures from the analysis
// module's score-sheet values. With "店全体" (or "全体") the owner is the analysed shop; with
// a staff member the owner is that staff member over every shop. With every shop chosen
// there is no shop whose targets could be read: the page then shows the achieved figures of
// all shops with no targets ("-" in the target rows, every chart point at the centre) and
// "全店合計" in its title.
//
// The chart's axes carry the first eight item columns; more items go into the grid only. A
// chart point is the achieved figure of the checkpoint against the month's target, read back
// from the grid's texts; the outer ring is 100 %, figures beyond it are drawn on it.
//
// "目標入力" shows the monthly target list of the scores part through a hook the shell fills
// (SetChartMonthlyDataListPage); until that page is built the button is disabled and its
// hint says so.

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <QPicture>
#include <QStringList>

#include <array>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class QTabWidget;
class TCellParam;
class TStaff;
class TStringGrid;
class TVesmarScore;

// Shows the monthly target list with back as the page to return to.
using TChartMonthlyDataListPage = std::function<void(TFormCustomChild* back)>;
void SetChartMonthlyDataListPage(TChartMonthlyDataListPage show);
bool HasChartMonthlyDataListPage();

// The picture of the chart sheet: the chart fitted proportionally into the whole sheet
// (centred), or at its own size with a margin of 8.
class TChartImage : public QWidget {
 public:
  explicit TChartImage(QWidget* parent, const QPicture* picture);
  void SetFit(bool fit);
  bool Fit() const { return FFit; }
  // Where the picture lies in the widget.
  QRect PictureRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QPicture* FPicture;
  bool FFit = true;
};

// The radar of the three checkpoints into the 1300 × 1000 picture: white ground, the octagons
// of the radii (month's end, 20th, 10th, so the smaller lie on top) filled under the axes and
// the grey rings, or outlined (width 3) over them, the captions of the first eight axes
// outside the outer ring and the legend at (64, 64). The team score chart draws it too.
void DrawChartRadar(QPainter& canvas, const std::array<std::array<int, 8>, 3>& radii, const QStringList& captions,
                    bool fill);

class TFormChart : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  // Grid rows.
  enum : int {
    RowTarget10 = 1, RowActual10, RowDiff10, RowDaily10,
    RowTarget20, RowActual20, RowDiff20, RowDaily20,
    RowTargetEnd, RowActualEnd, RowDiffEnd, RowDailyEnd,
    RowCount
  };

  explicit TFormChart(QWidget* parent = nullptr);
  ~TFormChart() override;

  // ---- hooks ----
  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void RefreshPage() override;

  // ---- operations ----
  void FillStaffCombo();
  // The staff member chosen, nil for the first entry.
  TStaff* SelectedStaff() const;
  // The picture drawn afresh from the grid and shown.
  void RenderChart();
  void DrawChart(QPainter& canvas);
  // The radius of each axis's point for the achieved row of a checkpoint (2, 6 or 10).
  std::array<int, 8> ChartRadii(int actualRow) const;
  static bool IsTargetRow(int row) { return row == RowTarget10 || row == RowTarget20 || row == RowTargetEnd; }
  static bool IsDifferenceRow(int row);

  // ---- state ----
  std::unique_ptr<TVesmarScore> TargetScore;
  std::unique_ptr<TVesmarScore> ActualScore;
  QStringList SelectedIDs;
  QPicture ChartMetafile;

  // ---- controls ----
  TXvButton* ButtonSelectFields = nullptr;
  TXvButton* ButtonMonthlyDataList = nullptr;
  QWidget* PanelStaff = nullptr;
  QLabel* LabelStaff = nullptr;
  QComboBox* ComboStaff = nullptr;
  QTabWidget* PageMain = nullptr;
  QWidget* SheetChart = nullptr;
  QWidget* PanelChartTool = nullptr;
  TXvButton* ButtonChartFit = nullptr;     // Tag 0
  TXvButton* ButtonChartNormal = nullptr;  // Tag 1
  QCheckBox* CBoxFill = nullptr;
  QScrollArea* ScrollBoxChart = nullptr;
  TChartImage* ImageChart = nullptr;
  QWidget* SheetData = nullptr;
  TStringGrid* GridData = nullptr;

  // ---- handlers ----
  void FormCreate() override;
  void ButtonSelectFieldsClick();
  void ButtonMonthlyDataListClick();
  void ButtonChartFitClick(QObject* Sender);
  void ComboStaffChange();
  void CBoxFillClick();
  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);

 private:
  // Rows 2 to 4 (and 6 to 8, 10 to 12) for one checkpoint: the achieved figures of the span.
  void LoadCheckpoint(int checkpoint, TDateTime end);
  // The item of the column's header (nil for an ID the catalogue does not hold).
  const class TVesmarGeneralItem* ColumnItem(int col) const;
  void DeriveActualItems();
  void PrintCell(QPainter& canvas, int col, int row, TCellParam& param) const;
  void UpdateMonthlyDataListButton();
  std::unique_ptr<TVesmarScore> FRates;  // the checkpoints' return rates, read with the first
};

TFormChart* GetFormChart();
