#pragma once
// TFormAnalyzeForTamsel "成績集計表": the Tamsel chain's staff sales split, opened by
// "給与成績表" of its panel. A free range of days (this month at first) over every shop of
// the data folder (the shop selector is hidden; the title names all shops), with the tax
// display; one tab " スタッフ別成績集計 " with GridData: per staff member in ID order the
// technique sales, those of new customers, of nominated customers, of the others, and of the
// returning customers whose previous technique visit was with that staff member
// (TDModuleOriginal::BuildStaffSalesSplit). Amounts are converted for the tax display.
// Printed with the page title, exported as CSV.

#include "reports/VesmarCustomTermAnalyzeFm.h"

class QTabWidget;
class TStringGrid;

class TFormAnalyzeForTamsel : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForTamsel(QWidget* parent = nullptr);

  QTabWidget* PageMain = nullptr;
  QWidget* SheetStaffTotal = nullptr;
  TStringGrid* GridData = nullptr;

  void InitControls() override;
  void LoadData() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
};

// The one page, made on first use.
TFormAnalyzeForTamsel* GetFormAnalyzeForTamsel();
