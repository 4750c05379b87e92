#pragma once
// TSlipPasswordDlg "伝票の編集禁止設定": when settled slips can no longer be edited, and the
// slip-edit password that unlocks them ([Slip] of the main INI file). Execute asks for the
// current slip-edit password first (not while the lock is off), edits a private copy of the
// [Slip] record and writes the whole section only after OK and the confirmation.

#include "core/settings/EnvironmentRecords.h"
#include "ui/controls/CustomSmallDlg.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTimeEdit;
class TCheckGroupBox;
class TXvSpinEdit;

class TSlipPasswordDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TSlipPasswordDlg(QWidget* parent = nullptr);

  QGroupBox* RadioLockType = nullptr;  // "編集禁止の方法"
  QButtonGroup* LockTypeButtons = nullptr;
  QGroupBox* GroupTime = nullptr;
  QRadioButton* RadioTime[4] = {};
  QWidget* PanelHours = nullptr;
  QWidget* PanelDays = nullptr;
  QWidget* PanelTime = nullptr;
  TXvSpinEdit* SBoxHours = nullptr;
  TXvSpinEdit* SBoxDays = nullptr;
  QTimeEdit* TBoxTime = nullptr;
  TCheckGroupBox* CGroupPassword = nullptr;  // "パスワードを変更する"
  QLineEdit* EBoxNewPassword = nullptr;
  QLineEdit* EBoxNewPasswordCheck = nullptr;

  TSlipEnv Slip;  // the private copy

  // True when the slip-edit password was given (at once while LockType is 0).
  static bool AskEditPassword();
  bool Execute();

  void FillControls();
  void UpdateControls();
  void ButtonOKClick(QObject* sender);
  int LockTypeIndex() const;
};

TSlipPasswordDlg* GetSlipPasswordDlg();
void FreeSlipPasswordDlg();  // tests
