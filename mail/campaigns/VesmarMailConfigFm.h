#pragma once
// TMailConfigDlg "メール環境設定": sender, signature, BCC copies, the outgoing and incoming
// servers, the SMTP log, POP before SMTP, the campaign limits and a test mail, on a working
// copy of [SendMail]. It never writes the INI file: a caller that gets true takes the copy
// and writes it with SaveSendMailEnv.
//
// The password edits are always masked, whatever HidePassword says (it stays in the file
// as it was); "パスワードを表示する" shows them while checked. There is no Simple MAPI on
// this platform, so "デフォルトのメールクライアントで受信確認する" is disabled and OK stores
// UseMAPI off.

#include "core/settings/EnvironmentRecords.h"
#include "ui/controls/CustomSmallDlg.h"

#include <QString>

#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class TCheckGroupBox;

class TMailConfigDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TMailConfigDlg(QWidget* parent = nullptr);

  // The record into the working copy, then Execute; on true the record holds the copy.
  bool ExecuteWith(TSendMailEnv& env);
  bool Execute();
  const TSendMailEnv& Env() const { return FEnv; }

  // Opens the mail provider's help page (the desktop's browser; tests replace it).
  std::function<void(const QString& url)> OnOpenUrl;

  QTabWidget* PageControl = nullptr;
  QLineEdit* EBoxFromName = nullptr;
  QLineEdit* EBoxFromAddress = nullptr;
  TCheckGroupBox* CGroupSignature = nullptr;
  QPlainTextEdit* MemoSignature = nullptr;
  TCheckGroupBox* CGroupBCC = nullptr;
  QListWidget* LBoxBCC = nullptr;
  TXvButton* ButtonAddBCC = nullptr;
  TXvButton* ButtonDelBCC = nullptr;
  QLineEdit* EBoxSMTPServer = nullptr;
  QSpinBox* SBoxSMTPPortNo = nullptr;
  QCheckBox* CBoxSMTPUseSSL = nullptr;
  TCheckGroupBox* CGroupAuth = nullptr;
  QLineEdit* EBoxSMTPUserName = nullptr;
  QLineEdit* EBoxSMTPPassword = nullptr;
  QCheckBox* CBoxPopBeforeSMTP = nullptr;
  QCheckBox* CBoxLog = nullptr;
  QLineEdit* EBoxPopServer = nullptr;
  QSpinBox* SBoxPOPPortNo = nullptr;
  QCheckBox* CBoxPOPUseSSL = nullptr;
  QLineEdit* EBoxPOPUserName = nullptr;
  QLineEdit* EBoxPOPPassword = nullptr;
  QCheckBox* CBoxShowPassword = nullptr;
  QCheckBox* CBoxUseMapi = nullptr;
  QSpinBox* SBoxLimitCount = nullptr;
  QSpinBox* SBoxNeedSpan = nullptr;
  TXvButton* ButtonTest = nullptr;

  void ButtonAddBCCClick();
  void ButtonDelBCCClick();
  void ButtonTestClick();
  void CBoxSMTPUseSSLClick();
  void CBoxPOPUseSSLClick();

 protected:
  void FormShow() override;

 private:
  void LoadControls();
  void StoreControls();
  void CheckProviderHint();

  TSendMailEnv FEnv;
};

TMailConfigDlg* GetMailConfigDlg();

// The dialog on a copy of the current [SendMail]; OK makes the copy current and writes it
// (SaveSendMailEnv). True on OK.
bool EditSendMailSettings();
