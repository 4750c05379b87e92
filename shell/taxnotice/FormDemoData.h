#pragma once
// TFormDemoData "デモデータ作成": turns the data folder's own data into demonstration data
// (the utility module's demo operations), one button an operation, each behind a
// confirmation that it cannot be undone, with the wait dialog showing the progress.
//
// The operations are irreversible and change every customer, every dated table or every day
// record, so the maker opens only on a PC with the master-administration role, after the
// access-restriction password (when the restriction is on), and every operation first copies
// the tables it changes as table files into the data folder's "Backup/Demo_yyyymmdd_hhnnss"
// folder; a backup that fails stops the operation before anything changes.

#include "ui/controls/CustomSmallDlg.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TXvWaitDialog;

class TFormDemoData : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TFormDemoData(QWidget* parent = nullptr);
  ~TFormDemoData() override;

  TXvButton* ButtonHideCustomer = nullptr;
  TXvButton* ButtonChangeDate = nullptr;
  TXvButton* ButtonSetRandomReference = nullptr;
  TXvButton* ButtonSetRandomDayParam = nullptr;
  TXvButton* ButtonSetStaffCount = nullptr;
  std::unique_ptr<TXvWaitDialog> WaitDialog;

  void ButtonHideCustomerClick();
  void ButtonChangeDateClick();
  void ButtonSetRandomReferenceClick();
  void ButtonSetRandomDayParamClick();
  void ButtonSetStaffCountClick();

  // The backup folder of the last operation (empty before one ran or when it failed).
  const QString& LastBackupFolder() const { return FLastBackupFolder; }

  // True on a PC with the master-administration role once the access-restriction password
  // was given; says why otherwise.
  static bool AllowDemoData();
  // Copies the tables into a new folder "Backup/Demo_yyyymmdd_hhnnss" of the data folder;
  // gives the folder, empty on failure (shown).
  static QString BackupDemoTables(const QStringList& tables);

 protected:
  void FormCreate() override;

 private:
  // Asks, backs the tables up, runs the operation under the wait dialog.
  void RunOperation(const QStringList& tables, const std::function<void()>& operation);
  QString FLastBackupFolder;
  bool FRunning = false;
};

TFormDemoData* GetFormDemoData();
void FreeFormDemoData();
// The status-bar menu entry: the role and password gate, then the maker, modally.
void ShowDemoDataMaker();
