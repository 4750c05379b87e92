#pragma once
// TFormAnalyzeForTarvik: the Tarvik chain's monthly staff sheet ("成績集計表"), opened by
// "スタッフ成績" of the Nimbra panel on the shop-report menu. One calendar month over every
// shop (no shop selector, no tax display). Each load rebuilds the month in the stored table
// of TDModuleTarvik (see there for the figures) and reads its rows back into GridData, in
// staff-ID order: ID, staff name, shop name, then the eight figures. Counts and amounts read
// ",#" (zero or empty: an empty cell), the rate "0.0%". A build that fails leaves the grid
// and the stored month as they were.

#include "reports/VesmarCustomTermAnalyzeFm.h"

class QPainter;
class TCellParam;
class TStringGrid;

class TFormAnalyzeForTarvik : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForTarvik(QWidget* parent = nullptr);

  TStringGrid* GridData = nullptr;

  void InitControls() override;
  void LoadData() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  void FillGrid(int Year, int Month);
  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  static void GetPrintCellParam(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param);
};

// The one page, made on first use.
TFormAnalyzeForTarvik* GetFormAnalyzeForTarvik();
