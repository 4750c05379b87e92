#pragma once
// TFormAnalyzeForFrellin "スタッフ別成績集計表": the Frellin chain's staff return sheet, opened by
// "スタッフ成績" of its panel on the shop-report menu. One period (a free range of days, this
// month at first) for one shop or all shops, no tax display; one tab " スタッフ別成績集計 "
// with the grid GridData: "ID", "担当者", "再来客数" per staff member in ID order (see
// TDModuleAnalyzeForFrellin for what is counted). Built when the page is made and whenever
// the period or the shop changes; printed with the page title, exported as CSV. A line under
// the grid says what 再来客数 counts: not the customers of the return type.

#include "reports/VesmarCustomTermAnalyzeFm.h"

class QLabel;
class QTabWidget;
class TStringGrid;

class TFormAnalyzeForFrellin : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForFrellin(QWidget* parent = nullptr);

  QTabWidget* PageMain = nullptr;
  QWidget* SheetStaffTotal = nullptr;
  TStringGrid* GridData = nullptr;
  QLabel* LabelBasis = nullptr;  // under the grid: what 再来客数 counts

  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void GridDataSelectCell(int col, int row, bool& canSelect);
};

// The one page, made on first use.
TFormAnalyzeForFrellin* GetFormAnalyzeForFrellin();
