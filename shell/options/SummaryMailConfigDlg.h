#pragma once
// The daily sales summary mail: TSummaryMailConfigDlg "売上メール設定" chooses the figures
// the mail shows ([SummaryMail]); TFormSummaryMailLog "成績メール履歴" lists the mails sent
// (SummaryMailLog.db) of a shop and period, with the chosen mail's body below the grid.
//
// The check lists hold the summary figure names in their order, an empty name left out;
// the stored sets hold line numbers (bit n = line n), so the lines after an empty name shift.
// The log page is a period page (free range, no tax display): shop and period are the
// base's; "全店合計" lists the mails of every shop. It prints and exports its grid.

#include "core/settings/EnvironmentRecords.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "ui/controls/CustomSmallDlg.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class TCheckGroupBox;
class TDateTimePicker;
class TStringGrid;

class TSummaryMailConfigDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TSummaryMailConfigDlg(QWidget* parent = nullptr);
  QListWidget* CLBoxParams = nullptr;
  QListWidget* CLBoxMonthParams = nullptr;
  QCheckBox* CBoxLastYear_Day = nullptr;
  TCheckGroupBox* CGroupMonthTotal = nullptr;  // "累計を表示する"
  QCheckBox* CBoxLastYear_Month = nullptr;
  QRadioButton* RadioLastYear_0 = nullptr;  // "月の合計"
  QRadioButton* RadioLastYear_1 = nullptr;  // "同日までの累計"
  QRadioButton* RadioTaxType[2] = {};       // "税別", "税込み"
  TSummaryMailEnv SummaryMail;

  bool Execute();
  void FillLists();
  void UpdateControls();
  void StoreControls();
};

class TFormSummaryMailLog : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormSummaryMailLog(QWidget* parent = nullptr);
  TStringGrid* GridLog = nullptr;
  QPlainTextEdit* MemoBody = nullptr;

  void InitControls() override;
  void ShopChanged() override;
  void LoadData() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;
  void ShowBodyOfRow(int row);
};

TSummaryMailConfigDlg* GetSummaryMailConfigDlg();
TFormSummaryMailLog* GetFormSummaryMailLog();
void FreeSummaryMailConfigDlg();  // tests
