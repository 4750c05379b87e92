#pragma once
// TFormAnalyzeForZelvik "成績集計表": the Zelvik chain's per-staff result sheet, opened by
// "スタッフ成績" of its panel on the shop-report menu. One period for one shop or all shops,
// the tax display chosen on the page; one tab " スタッフ別成績集計 " with GridData filled from
// TDModuleAnalyzeForZelvik's CDSStaff (see there for the figures): "ID", "担当者", "技術売上",
// "再来率" (",0.0%"), "再来売上", "技術AP売上", "商品AP売上", "カード売上". Every amount is
// converted from the way the period's slips were entered to the tax display.

#include "reports/VesmarCustomTermAnalyzeFm.h"

class QTabWidget;
class TStringGrid;

class TFormAnalyzeForZelvik : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForZelvik(QWidget* parent = nullptr);

  QTabWidget* PageMain = nullptr;
  QWidget* SheetStaffTotal = nullptr;
  TStringGrid* GridData = nullptr;

  void LoadData() override;
  void ShopChanged() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;
  // The money fields of the staff rows for the tax display.
  void ApplyTaxMode();
};

// The one page, made on first use.
TFormAnalyzeForZelvik* GetFormAnalyzeForZelvik();
