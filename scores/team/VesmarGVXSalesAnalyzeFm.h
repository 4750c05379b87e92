#pragma once
// TFormGVXSalesAnalyze "客単価分析" ("単価分析" of the analysis menu): one month of a shop for the
// partner organisation: the customers and technique sales of each technique kind (cut,
// colour, perm, perm and colour, treatment) with their share of the month's customers beside
// the national average shares, the technique approaches per technique category, a pie of the
// kinds (その他: the month's customers less the kinds' customers, which can be negative, as a
// treatment customer is counted in another kind too; a negative rest shows no slice) and the advice of Msg_Sales.ini in the
// program folder, [TechRate] by the comparison codes of the colour, perm and treatment shares.
//
// Shares "0.0%" ("-" for a month without customers), counts and amounts ",0" (stored amounts
// without tax: the page has no tax display). The averages are emptied before every load, so a
// month without an averages row shows and compares none. Print: portrait, the two grids, the
// pie and the advice below them. No export.

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <memory>

class QChartView;
class QCheckBox;
class QLabel;
class QPieSeries;
class QPlainTextEdit;
class TGVXPieRotator;
class TGVXTotalList;
class TQaScore;
class TStringGrid;

class TFormGVXSalesAnalyze : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormGVXSalesAnalyze(QWidget* parent = nullptr);
  ~TFormGVXSalesAnalyze() override;

  // ---- hooks ----
  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void RefreshPage() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;

  // ---- operations ----
  void ShowTechTypes();
  void ShowApproach();
  void ShowAdvice();

  // ---- figures ----
  std::unique_ptr<TQaScore> OwnScore;
  std::unique_ptr<TQaScore> AverageScore;
  std::unique_ptr<TGVXTotalList> TechTypes;
  std::unique_ptr<TGVXTotalList> ApproachCategories;
  int MonthCustomers = 0;
  long long OtherCustomers = 0;  // the month's customers less the kinds' (can be negative)
  QString AdviceKey;  // the [TechRate] key of the last advice

  // ---- controls ----
  TXvButton* ButtonActionList = nullptr;
  TXvButton* ButtonCycleAndSales = nullptr;
  TXvButton* ButtonTechCategory = nullptr;
  TXvButton* ButtonWorkAnalyze = nullptr;
  QLabel* LabelTech = nullptr;
  TStringGrid* GridTech = nullptr;
  QLabel* LabelAP = nullptr;
  TStringGrid* GridAP = nullptr;
  QChartView* Chart1 = nullptr;
  QPieSeries* Series1 = nullptr;
  QCheckBox* CBoxAnimateGraph = nullptr;
  QPlainTextEdit* MemoMsg = nullptr;
  TGVXPieRotator* Timer1 = nullptr;

  // ---- handlers ----
  void FormCreate() override;
  void FormActivate() override;
  void FormDeactivate() override;
  void ButtonActionListClick();
  void ButtonCycleAndSalesClick();
  void ButtonTechCategoryClick();
  void ButtonWorkAnalyzeClick();

 private:
  void UpdateHookButtons();
};

TFormGVXSalesAnalyze* GetFormGVXSalesAnalyze();
