#pragma once
// TFormCardClient ("カードシステムクライアント"): where the Carnow panel gets a customer's name
// and a slip's technique information, and the settings dialog for that choice
// ([CardSystem] InfoMode: 0 the local data, 1 a shared information database in the folder
// InfoDatabase, 2 the card information server at InfoServerAddress:InfoServerPort).
//
// The card information server speaks one command line per connection: the client connects,
// sends the command ended by CR LF, reads one reply line ended by LF (a CR before it is
// dropped) within InfoServerTimeout ms and disconnects. The reply "error" means nothing was
// found and gives an empty answer. An unreachable server or a missing reply raises
// ECardClientError, which ends the lookup.

#include "platform/rtl/SysUtils.h"
#include "ui/controls/XvButton.h"

#include <QString>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QStackedWidget;

VESMAR_DECLARE_EXCEPTION(ECardClientError, Exception)

class TFormCardClient : public TXvModalForm {
  Q_OBJECT
 public:
  explicit TFormCardClient(QWidget* parent = nullptr);

  // The settings of the controls (read from Environment when the form is made).
  int InfoMode() const;
  void SetInfoMode(int mode);  // also sets Environment's InfoMode at once

  QString GetCustomerName(int customerID);
  // "CustomerID=..,Date=yyyy/mm/dd,Cut=..,Color=..,Perm=.." (or Straight=1); empty when
  // there is no such slip.
  QString GetSlipInfo(int slipID);
  // One exchange with the card information server; the reply line as it came.
  QString SendCommand(const QString& command);

  // Shows the form modally; OK writes the five settings to the INI file.
  bool Execute();

  // ---- handlers ----
  void ButtonSendClick();
  void ButtonOKClick();
  void EditDatabaseChange();
  void ButtonBrowseClick();

  // ---- controls ----
  QButtonGroup* GroupMode = nullptr;  // "情報の取得方法": "ローカル", "共有データベース", "情報サーバ"
  QStackedWidget* PanelModes = nullptr;
  QLineEdit* EditDatabase = nullptr;
  QLineEdit* EditAddress = nullptr;
  QSpinBox* EditPort = nullptr;
  QSpinBox* EditTimeout = nullptr;
  QComboBox* ComboCommand = nullptr;
  TXvButton* ButtonSend = nullptr;
  QPlainTextEdit* MemoReply = nullptr;
  TXvButton* ButtonOK = nullptr;
  TXvButton* ButtonDetail = nullptr;  // "詳細"
};

// The one form, made on first use (owner: the application).
TFormCardClient* FormCardClient();
void FreeFormCardClient();
