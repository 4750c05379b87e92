#pragma once
// TSlipUtilityDlg "伝票データの保守": lets an administrator run the repairs and conversions of
// the stored slips (TDModuleUtility::RunSlipMaintenance) over all slips or a period. The
// dialog only chooses, confirms, backs up, runs and shows progress.
//
// Pages of PageMain (no visible tabs): start (the kinds and the period), progress, result.
// OK is "実行" until a run has finished, then "完了", which closes the dialog.
//
// After the confirmation and before the run, the slip tables ("Slip*") are copied as table
// files below the data folder's "Backup" folder (TFormOption::OptionBackupTables); a failed
// backup shows its message and nothing runs.
//
// An error of the run is written to the error log (class, message and the data layer's
// detail) and shown once in Japanese; the dialog stays on the progress page with OK and
// Cancel enabled again. EAbort stops silently.
//
// Run is the maintenance the dialog calls; by default it points the utility module's two
// progress events at the dialog and runs the module's RunSlipMaintenance. Tests replace it.

#include "database/utility/DModuleUtility.h"
#include "ui/controls/CustomSmallDlg.h"

#include <QString>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QRadioButton;
class QStackedWidget;
class TCheckGroupBox;
class TDateTimePicker;
class TXvSpinEdit;

using TSlipMaintenanceRun = std::function<void(TSlipMaintenanceKinds kinds, const TSlipMaintenanceOptions& options,
                                               TDateTime startDate, TDateTime endDate)>;

class TSlipUtilityDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TSlipUtilityDlg(QWidget* parent = nullptr);

  QStackedWidget* PageMain = nullptr;
  QWidget* SheetStart = nullptr;
  QWidget* SheetProgress = nullptr;
  QWidget* SheetResult = nullptr;

  QCheckBox* CBoxCategory = nullptr;
  QCheckBox* CBoxCustomerType = nullptr;
  QCheckBox* CBoxDate = nullptr;
  QCheckBox* CBoxStock = nullptr;
  QCheckBox* CBoxCustomerParam = nullptr;
  QCheckBox* CBoxWork = nullptr;
  QCheckBox* CBoxStaff = nullptr;
  TCheckGroupBox* CGBoxTaxType = nullptr;  // "消費税の入力方式"
  QRadioButton* RadioInnerTax = nullptr;   // "内税入力に変更"
  QRadioButton* RadioOuterTax = nullptr;   // "外税入力に変更"
  QCheckBox* CBoxNextDate = nullptr;
  QCheckBox* CBoxTaxRate = nullptr;
  TXvSpinEdit* SBoxTaxRate = nullptr;

  QRadioButton* RadioAll = nullptr;   // "全ての伝票"
  QRadioButton* RadioTerm = nullptr;  // "期間を指定する"
  QGroupBox* GroupTerm = nullptr;     // "期間"
  TDateTimePicker* DBoxStart = nullptr;
  TDateTimePicker* DBoxEnd = nullptr;

  QLabel* LabelProgress = nullptr;
  QLabel* LabelOrphans = nullptr;  // result page: detail rows whose slip was not found
  QProgressBar* ProgressBar1 = nullptr;  // rows of the running step
  QProgressBar* ProgressBar2 = nullptr;  // steps of the run

  TSlipMaintenanceRun Run;

  // Resets the controls and shows the dialog modally.
  int Execute();
  void ResetControls();
  void ApplyTermChoice();

  // What the controls choose.
  TSlipMaintenanceKinds SelectedKinds() const;
  TSlipMaintenanceOptions SelectedOptions() const;
  // The confirmation's text and whether it is a warning (any of the three notes present).
  static QString ConfirmationText(TSlipMaintenanceKinds kinds, bool* warning = nullptr);

  void ButtonOKClick(QObject* sender);
  bool Closing() const { return FClosing; }

  // The module's progress events.
  void UtilityProgress(int position, int max, const QString& caption);
  void UtilityStepProgress(int position, int max);

 private:
  void RunMaintenance();
  void ShowRunError(const std::exception& error, const QString& backupFolder);
  void ModuleRun(TSlipMaintenanceKinds kinds, const TSlipMaintenanceOptions& options, TDateTime startDate,
                 TDateTime endDate);

  bool FClosing = false;
};

TSlipUtilityDlg* GetSlipUtilityDlg();
void FreeSlipUtilityDlg();  // tests
