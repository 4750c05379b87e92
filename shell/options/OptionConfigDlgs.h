#pragma once
// Three small settings dialogs of the options hub, each editing one section of the main INI
// file and writing it on OK (Cancel changes nothing):
//   TNextMemoConfigDlg       [NextMemo]       which notes the next-visit memo shows by itself
//   TMobileImportConfigDlg   [MobileImport]   the folder watched for contacts beamed from phones
//   TNumberDisplayConfigDlg  [NumberDisplay]  the caller-ID monitors and the phone book
//
// The next-memo dialog edits a copy of the record; its boxes write the copy at once.
// The phone book (one "number=name" line per entry, CP932) is written on OK; its file name
// is taken inside the program folder unless it is an absolute path.

#include "core/settings/EnvironmentRecords.h"
#include "ui/controls/CustomSmallDlg.h"

#include <QString>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class TCheckGroupBox;
class TXvSpinEdit;

class TNextMemoConfigDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TNextMemoConfigDlg(QWidget* parent = nullptr);
  QCheckBox* CBoxes[8] = {};  // by Tag 1..7 (index 0 unused)
  QRadioButton* RadioMail[3] = {};
  TNextMemoEnv NextMemo;
  bool Execute();
  void CheckBoxClick(int tag, bool checked);
  void RadioMailClick(int index);

 private:
  bool FFilling = false;
};

class TMobileImportConfigDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TMobileImportConfigDlg(QWidget* parent = nullptr);
  TCheckGroupBox* CGroupEnabled = nullptr;
  QLineEdit* EBoxMonitorFolder = nullptr;
  TXvButton* ButtonBrowse = nullptr;
  TXvSpinEdit* SBoxInterval = nullptr;  // seconds
  QCheckBox* CBoxSyncWindows = nullptr;
  QCheckBox* CBoxShowReceiveStatus = nullptr;
  bool Execute();
  void UpdateControls();
};

class TNumberDisplayConfigDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TNumberDisplayConfigDlg(QWidget* parent = nullptr);
  QTabWidget* PageControl = nullptr;
  TCheckGroupBox* CGroupEnabled = nullptr;
  QCheckBox* CBoxRunModuleOnStart = nullptr;
  QListWidget* ListModules = nullptr;
  TXvButton* ButtonAddModule = nullptr;
  TXvButton* ButtonDeleteModule = nullptr;
  QCheckBox* CBoxCheckModule = nullptr;
  TXvSpinEdit* SBoxCheckInterval = nullptr;
  QLineEdit* EBoxPhoneBook = nullptr;
  QTableWidget* GridPhoneBook = nullptr;
  TXvButton* ButtonAddTel = nullptr;
  TXvButton* ButtonDeleteTel = nullptr;

  bool Execute();
  void UpdateControls();
  void ButtonAddModuleClick();
  void ButtonAddTelClick();
  void ButtonDeleteTelClick();
  // The phone-book file of the name (inside the program folder unless absolute).
  static QString PhoneBookPath(const QString& name);
  void LoadPhoneBook(const QString& fileName);
  bool SavePhoneBook(const QString& fileName) const;
};

TNextMemoConfigDlg* GetNextMemoConfigDlg();
TMobileImportConfigDlg* GetMobileImportConfigDlg();
TNumberDisplayConfigDlg* GetNumberDisplayConfigDlg();
void FreeOptionConfigDlgs();  // tests
