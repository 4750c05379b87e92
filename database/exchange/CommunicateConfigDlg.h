#pragma once
// TCommunicateConfigDlg "データ送受信の設定": the data-exchange settings of this PC on three
// pages (全般, 詳細, 受信の詳細): what is sent and received, the dial-up switches, the
// download log, the online check, the FTP details and the other shops whose data this PC
// also receives ([ExtraReceiveFolder] "Shop_<ID>" = the shop's name). The controls work on
// copies of the [Communicate] and [FTP] records; OK saves them, Cancel saves nothing.

#include "core/settings/EnvironmentRecords.h"
#include "ui/controls/CustomSmallDlg.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabWidget;

class TCommunicateConfigDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TCommunicateConfigDlg(QWidget* parent = nullptr);

  // Shows the dialog; true when it was closed with OK and the settings were saved.
  bool Execute();

  QTabWidget* PageMain = nullptr;
  QCheckBox* CBoxSend = nullptr;
  QCheckBox* CBoxRecv = nullptr;
  QCheckBox* CBoxAutoConnect = nullptr;
  QCheckBox* CBoxAutoDisconnect = nullptr;
  QCheckBox* CBoxKillMainProgram = nullptr;
  QCheckBox* CBoxSendPhoto = nullptr;
  QCheckBox* CBoxSendLog = nullptr;
  QLineEdit* EBoxDownloadLogFile = nullptr;
  QSpinBox* SBoxOnlineCheckInterval = nullptr;
  QSpinBox* SBoxRetry = nullptr;
  QSpinBox* SBoxTimeout = nullptr;
  QCheckBox* CBoxPASV = nullptr;
  QCheckBox* CBoxLog = nullptr;
  QCheckBox* CBoxCache = nullptr;
  QListWidget* CLBoxExtraReceive = nullptr;
  TXvButton* ButtonInternetOption = nullptr;

  TCommunicateEnv Communicate;  // the copies the controls write
  TFTPEnv FTP;

 protected:
  void FormCreate() override;

 private:
  void ShowRecords();
  void SaveExtraReceive();
  bool FShowing = false;
};

TCommunicateConfigDlg* GetCommunicateConfigDlg();
