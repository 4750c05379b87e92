#pragma once
// TCleanupDlg "ディスクの掃除": the user picks the kinds of leftover files to delete and sees
// their sizes and, on request, the files themselves. OK deletes the checked kinds (with the
// wait window and a log of its own) and saves the checks in [Cleanup]; a run the user
// stopped keeps the dialog open with the lists collected anew. The silent clean-up at
// program end is CleanupOnTerminate.

#include "shell/services/CleanupFiles.h"
#include "ui/controls/CustomSmallDlg.h"

#include <QString>

#include <memory>

class QCheckBox;
class QLabel;
class QTreeWidget;
class TXvWaitDialog;

class TCleanupDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TCleanupDlg(QWidget* parent = nullptr);
  ~TCleanupDlg() override;

  QTreeWidget* ListVDust = nullptr;
  QTreeWidget* ListVFiles = nullptr;
  QCheckBox* CheckBoxShowFiles = nullptr;
  QLabel* LabelMsg = nullptr;
  std::unique_ptr<TXvWaitDialog> WaitDialog;

  TCleanupFilesList Files;
  TCleanupFolders Folders;  // taken from the settings object by Execute unless set before
  QString IniFileName;      // the main INI file ([Cleanup])
  QString LogDir;

  // Collects the files, sets the checks from [Cleanup], shows the dialog; on OK the checks
  // are written and the result is true.
  bool Execute();
  // The silent run at program end with the settings object's folders.
  static bool CleanupOnTerminate();

  void ListVDustChange();
  void CheckBoxShowFilesClick();
  void ButtonOKClick();

 protected:
  void FormCreate() override;

 private:
  void FillList();
  void StoreChecks();
  bool FFilling = false;
};

// The one dialog, made on first use.
TCleanupDlg* GetCleanupDlg();
