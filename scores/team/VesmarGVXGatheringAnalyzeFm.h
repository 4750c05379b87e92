#pragma once
// TFormGVXGatheringAnalyze "客数分析" ("客数分析" of the analysis menu): one month of a shop for
// the partner organisation: the new-customer rate and the return rates of new, returning and
// fixed customers beside the national averages of the report month (the month of the end
// date), the customers and return rates per visit reason, the return rates per large
// technique category and generation, two pies (customer types, generations) and three advice
// texts of Msg_Gathering.ini in the program folder: [ReturnRate] by the three comparison codes,
// a chance entry of [Reason_<main reason>] and one of [Tech_<best technique>].
//
// The return rates are those of the month [GVX] ReturnMonths before the report month, over
// every shop and visit type with gaps of [GVX] ReturnRateSpan days at most; the counts and the
// new-customer rate are the page's shop and month. Rates "0.0%", counts ",0", "-" for a rate
// without customers. The averages are emptied before every load, so a month without an
// averages row shows and compares none. Print: portrait, the three grids, the pies right of
// the first one and the advice below. No tax display, no export.

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <functional>
#include <memory>

class QChartView;
class QCheckBox;
class QLabel;
class QPieSeries;
class QPlainTextEdit;
class TGVXPieRotator;
class TQaScore;
class TStringGrid;

class TFormGVXGatheringAnalyze : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormGVXGatheringAnalyze(QWidget* parent = nullptr);
  ~TFormGVXGatheringAnalyze() override;

  // ---- hooks ----
  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void RefreshPage() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;

  // ---- operations ----
  void ShowRates();
  void ShowReasons();
  void ShowTechGeneration();
  void ShowAdvice();
  // The first day of the month whose customers' returns are measured.
  TDateTime ReturnRateMonth() const;

  // ---- figures ----
  std::unique_ptr<TQaScore> AverageScore;
  double NewRate = 0;
  double NewReturnRate = 0;
  double FixReturnRate = 0;
  int MainReasonID = -1;
  int BestTechID = 1;
  // The advice's chance pick: a number from 0 to n - 1 (empty: at chance).
  std::function<int(int)> AdvicePick;

  // ---- controls ----
  TXvButton* ButtonReturnRate = nullptr;
  TXvButton* ButtonByReason = nullptr;
  TXvButton* ButtonByGeneration = nullptr;
  TXvButton* ButtonActionList = nullptr;
  QLabel* LabelRate = nullptr;
  TStringGrid* GridRate = nullptr;
  QLabel* LabelReason = nullptr;
  TStringGrid* GridReason = nullptr;
  QLabel* LabelTechGeneration = nullptr;
  TStringGrid* GridTechGeneration = nullptr;
  QWidget* PanelChart = nullptr;
  QChartView* ChartCustomerType = nullptr;
  QPieSeries* Series1 = nullptr;
  QChartView* ChartGeneration = nullptr;
  QPieSeries* PieSeries1 = nullptr;
  QCheckBox* CBoxAnimateGraph = nullptr;
  QPlainTextEdit* MemoMsg = nullptr;
  TGVXPieRotator* Timer1 = nullptr;

  // ---- handlers ----
  void FormCreate() override;
  void FormActivate() override;
  void FormDeactivate() override;
  void ButtonReturnRateClick();
  void ButtonByReasonClick(QObject* Sender);  // Tag: the breakdown type of the transition page
  void ButtonActionListClick();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateHookButtons();
  // The return-rate month's extended tables, built once a load: the rates, the reasons and
  // the technique and generation table all count over them.
  void EnsureReturnBaseTables();
  // The month whose extended return-rate tables this load built (0: none yet).
  TDateTime FReturnBaseMonth = 0;
};

TFormGVXGatheringAnalyze* GetFormGVXGatheringAnalyze();
