#pragma once
// TFormAnalyzeForSolvane: the Solvane chain's staff results sheet ("成績集計表"), opened by
// "スタッフ成績" of its panel on the shop-report menu. One free period for one shop or all
// shops, the tax display chosen on the page; one tab " スタッフ別成績集計 " with GridData filled
// from TDModuleAnalyzeForSolvane's CDSStaff (see there for the figures) and a totals row
// ("合計": the sum of each column; a unit-price or rate column gets the mean of its values
// above 0, "-" when there is none).
//
// The column chooser on the right ("項目選択" opens it, "閉じる >>" closes it) lists every
// grid column; the ID and name columns are always shown. Closing it applies the choice and
// stores the shown columns' indexes in [Original_13] DisplayCols (empty: every column);
// hidden columns are neither printed on screen nor written to the CSV file.

#include "reports/VesmarCustomTermAnalyzeFm.h"

class QLabel;
class QListWidget;
class QTabWidget;
class TStringGrid;
class TXvButton;

class TFormAnalyzeForSolvane : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForSolvane(QWidget* parent = nullptr);

  QTabWidget* PageMain = nullptr;
  QWidget* SheetStaffTotal = nullptr;
  TStringGrid* GridData = nullptr;
  QLabel* LabelInfo = nullptr;
  QWidget* PanelField = nullptr;
  QLabel* LabelField = nullptr;
  TXvButton* ButtonCloseFields1 = nullptr;
  QListWidget* CLBoxField = nullptr;
  TXvButton* ButtonSelectFields = nullptr;

  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  void ConvertAmountsForTax();
  void FillFieldList();
  void ApplyColumnWidths();
  void AddTotalRow();
  void SaveDisplayCols();

  void ButtonSelectFieldsClick();
  void ButtonCloseFields1Click();
  bool FieldPanelOpen() const;
};

// The one page, made on first use.
TFormAnalyzeForSolvane* GetFormAnalyzeForSolvane();
