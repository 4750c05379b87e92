#pragma once
// TMenuAdjustDialog "メニュー金額の調整": converts the stored menu prices once for the change
// of the consumption tax from 8 % to 10 %, for salons that enter their prices tax-inclusive.
// Every price (and, for retail items, every cost) of the menu tables this PC is in charge of
// becomes price / 1.08 * 1.10, after the menu tables were copied to a dated backup folder.
//
// Tables (number = bit of a table set):
//   0 Menu_T   Price        the master technique menus   (master administration, [TechMenu] UseAllMenu on)
//   1 Menu_I   Price, Cost  the master retail items      (master administration, [ItemMenu] UseAllMenu on)
//   2 Menu_TS  Price        the shop's technique menus   (front desk, [TechMenu] UseAllMenu off)
//   3 Menu_IS  Price, Cost  the shop's retail items      (front desk, [ItemMenu] UseAllMenu off)
// A PC with both roles takes both choices.
//
// The run:
//  - Backup first: every table "Menu_*" of the data folder as a table file into
//    <[Backup] BackupDir>/Menu/yyyymmdd_hhnnss. When it fails nothing is changed.
//  - Of the shop tables only the rows of this PC's shop change; the other shops' prices are
//    theirs to convert on their own PCs.
//  - The new amounts are whole yen, rounded by [General] FractionType (0 truncate, 1 to the
//    nearest, 2 up), so no price ends in a yen fraction (1000 becomes 1018, not 1018.5185).
//  - All selected tables change in one transaction: an error leaves every price as it was.
//  - Each conversion is recorded in the data folder's table "Log_MenuAdjust" (one row per
//    table and shop, ShopID 0 for the master tables, with the rates, the time, the rows
//    changed and the backup folder), written in the same transaction as the prices. A table
//    recorded there is left out of every later run, on this PC and on the others, so the
//    same prices are never divided by 1.08 twice.
// On success [TaxInfo] NoDialog = 1 is written (the tax-change notice stays away) and
// Changed is set; the caller asks for a restart.

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/CustomSmallDlg.h"

#include <QString>

class QPlainTextEdit;
class QProgressBar;
class TDbSession;

// The bit set of the menu tables a PC of these roles and settings converts.
unsigned MenuAdjustTablesFor(bool frontDesk, bool admin, bool techUseAllMenu, bool itemUseAllMenu);
// "Menu_T.db" ... by number (0-3).
QString MenuAdjustTableName(int number);

// One recorded conversion of a table.
struct TMenuAdjustRecord {
  bool Found = false;
  TDateTime ExecTime = 0;
  int RowCount = 0;
  QString BackupDir;
};

class TMenuAdjustDialog : public TCustomSmallDlg {
  Q_OBJECT
 public:
  static constexpr double OldRate = 0.08;
  static constexpr double NewRate = 0.10;
  static constexpr const char* LogTableName = "Log_MenuAdjust";

  explicit TMenuAdjustDialog(QWidget* parent = nullptr);

  QPlainTextEdit* MBoxInfo = nullptr;
  TXvButton* ButtonExecute = nullptr;  // "メニュー料金を一括変更する"
  QProgressBar* ProgressBar = nullptr;

  bool Changed = false;
  // Taken at each opening.
  int TaxType = 0;
  double TaxRate = 0;
  bool TechUseAllMenu = false;
  bool ItemUseAllMenu = false;
  int ShopID = 0;
  unsigned SelectedTables = 0;  // by the roles
  unsigned DoneTables = 0;      // of those, already converted (Log_MenuAdjust)

  // Clears Changed, takes the settings, fills the memo and shows the dialog modally.
  bool Execute();
  // The settings, the table choice and the memo, as at an opening.
  void Prepare();
  void ButtonExecuteClick();
  unsigned PendingTables() const { return SelectedTables & ~DoneTables; }

  // The run without the questions: backup, then the prices. Gives the backup folder.
  // Raises EMenuAdjustBackupError when the backup fails (nothing changed) and the
  // database's error when an update fails (rolled back).
  QString RunAdjust();

  // What Log_MenuAdjust holds for the table and shop (ShopID 0 for a master table).
  static TMenuAdjustRecord FindRecord(TDbSession& db, int number, int shopID);
};

class EMenuAdjustBackupError : public Exception {
 public:
  using Exception::Exception;
};

TMenuAdjustDialog* GetMenuAdjustDialog();
void FreeMenuAdjustDialog();  // tests
