#pragma once
// TFormAnalyzeForKelvo: the Kelvo chain's staff result sheet, opened by "スタッフ成績" of its
// panel on the shop-report menu. One period for one shop or all shops, the tax display chosen
// on the page; one tab " スタッフ別成績集計 " with GridData filled from
// TDModuleAnalyzeForKelvo's CDSStaff (see there for the figures). Printed with the page
// title, exported as CSV.

#include "reports/VesmarCustomTermAnalyzeFm.h"

class QTabWidget;
class TStringGrid;

class TFormAnalyzeForKelvo : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForKelvo(QWidget* parent = nullptr);

  QTabWidget* PageMain = nullptr;
  QWidget* SheetStaffTotal = nullptr;
  TStringGrid* GridData = nullptr;

  void LoadData() override;
  void ShopChanged() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;
};

// The one page, made on first use.
TFormAnalyzeForKelvo* GetFormAnalyzeForKelvo();
