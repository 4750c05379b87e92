#pragma once
// Passwords and the access restriction (機能制限): the two password prompts built at run
// time, the gate that asks for the access password, and the settings dialog.
//
// The restriction's password is kept only as its digest (XvSecureUtils.h). A plain password
// that older INI files hold in [AccessControl] Password is turned into HashedPassword at its
// first use and removed from the file (UpgradeLegacyAccessPassword). The settings dialog
// always asks for the current password before it opens (Execute itself checks it), and
// switching the hiding of customer data on reuses the restriction's digest when no new
// password is given, so the data can always be unlocked again.
// Every prompt goes through the dialog service; the prompts' edits are named
// "EditPassword" and "EditPasswordCheck" (tests fill them by name).

#include "core/settings/EnvironmentRecords.h"
#include "ui/controls/CheckGroupBox.h"
#include "ui/controls/CustomSmallDlg.h"
#include "ui/controls/XvSecureUtils.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

bool InputPasswordDialog(const QString& caption, const QString& prompt, QString& value);
bool InputNewPasswordDialog(const QString& caption, const QString& prompt, QString& value);

// Turns a legacy plain [AccessControl] Password into HashedPassword (saved) and removes it.
void UpgradeLegacyAccessPassword();
// True at once when the restriction is off; otherwise asks until right or cancelled.
bool CheckAccessPassword();

class TPasswordConfigDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TPasswordConfigDlg(QWidget* parent = nullptr);

  TCheckGroupBox* CGroupAccessControl = nullptr;
  TCheckGroupBox* CGroupPassword = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* EBoxNewPassword = nullptr;
  QLineEdit* EBoxNewPasswordCheck = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QCheckBox* CBoxNormalPrinting = nullptr;
  QCheckBox* CBoxSalary = nullptr;
  QCheckBox* CBoxCustomerPrinting = nullptr;
  QCheckBox* CBoxCustomerAccess = nullptr;
  QCheckBox* CBoxTimeCard = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QGroupBox* GroupShops = nullptr;
  QListWidget* CLBoxShops = nullptr;
  TXvButton* ButtonAllShop = nullptr;

  TAccessControlEnv AccessControl;
  TSecurityEnv Security;

  // Asks for the current password first (when the restriction is on); true when new
  // settings were confirmed and stored.
  bool Execute();
  bool ExecuteWithPassword() { return Execute(); }

  void ButtonOKClick(QObject* sender);
  void CGroupAccessControlCheck(QObject* sender);
  void ButtonAllShopClick(QObject* sender);

 protected:
  void FormCreate() override;
  void FormShow() override;
};

// The single settings dialog, made on first use.
TPasswordConfigDlg* GetPasswordConfigDlg();
// Frees it (tests).
void FreePasswordConfigDlg();
