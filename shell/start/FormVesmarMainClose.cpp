// The main window in the background and at its end: the copy-data receiver, the online
// status, the caller-ID module timer, the companion programs and the shut-down sequence.

#include "shell/start/FormVesmarMain.h"
#include "platform/rtl/TextLiterals.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/LogFile.h"
#include "core/support/XvUtils.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "shell/services/CheckOnline.h"
#include "shell/services/CleanupFiles.h"
#include "platform/sys/CopyDataChannel.h"
#include "shell/services/MobileImport.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cmath>

void TFormVesmarMain::StartServices() {
  Companions = TCompanionPrograms::FromEnvironment();

  // Caller numbers from the caller-ID monitors. A channel that another running window holds
  // (a second session of the same user) leaves this window without caller numbers.
  CopyData = new TCopyDataReceiver(this);
  connect(CopyData, &TCopyDataReceiver::CallerNumberReceived, this,
          [this](const QString& key, const QString& number) { ShowCallerNumber(key, number); });
  connect(CopyData, &TCopyDataReceiver::CopyDataRefused, this,
          [](uint32_t dwData) { ShowMessage(CopyDataRefusedText(dwData)); });
  CopyData->Listen(Environment->ProgramDir);

  // 12. the online status ("OffLine" switches online mode off in memory only)
  Online = new TOnlineStatus(this);
  Online->LoadFromEnvironment(CommandLine);
  Environment->Communicate.DisabledOnlineMode = Online->Settings.DisabledOnlineMode;
  Online->ProgramVersion = GetFileProductVersion(QCoreApplication::applicationFilePath());
  Online->StartUpdate = [this] { return Companions.StartReceiverOnRequest(); };
  Online->CurrentShopCaption = [](QString& caption) {
    if (!CurrentShop) return false;
    caption = CurrentShop->GetCaption();
    return true;
  };
  connect(Online, &TOnlineStatus::OnlineChanged, this, [this](bool) { UpdateStatusBar(); });
  connect(Online, &TOnlineStatus::QuitRequested, this, [this] {
    // An update was started: the message loop ends at once, without the closing sequence.
    FClosed = true;
    QCoreApplication::exit(0);
  });
  Online->CheckOnline();

  // 13. the camera
  ButtonCamera->setVisible(Environment->CameraSystem && Environment->CameraSystem->Enabled);

  // 14. the vCard import; its customer-side hooks come with the customer part
  MobileImport = new TMobileImport(this);
  ConnectMobileImport();
  MobileImport->Setup(Environment->MobileImport);

  // 15. caller-ID modules
  if (Environment->NumberDisplay.Enabled && Environment->NumberDisplay.RunModuleOnStart)
    Companions.StartNumberDisplayModules(Environment->NumberDisplay.Modules);
  SetupNumberDisplayTimer();

  // 16.
  CreateSupportShortcuts();

  // 17., 18.
  if (Environment->OnlineUpdate.Enabled) Companions.StartUpdateTool(Environment->OnlineUpdate.UpdateTool);
  if (Environment->GVXRanking.Enabled)
    Companions.StartRankingSender(Environment->GVXRanking.SendExeName, Environment->GVXRanking.ExportDir);

  // 19. the logs of the last run's companions start empty
  if (!Environment->LogDir.isEmpty()) {
    for (const char* name : {"Cleanup_OnTerminate.log", "ReceiveUpdate.log", "ranking_send.log"}) {
      QFile log(IncludeTrailingPathDelimiter(Environment->LogDir) + QString::fromLatin1(name));
      if (log.exists()) log.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
  }

  // 20.
  Companions.RunSendFilesCleanup();
}

void TFormVesmarMain::ShowCallerNumber(const QString& senderKey, const QString& number) {
  if (OnCallerNumber) OnCallerNumber(senderKey, number);
}

void TFormVesmarMain::SetupNumberDisplayTimer() {
  const TNumberDisplayEnv& nd = Environment->NumberDisplay;
  TimerNumberDisplay->setInterval(std::max(1, nd.CheckInterval) * 1000);
  if (nd.CheckModule)
    TimerNumberDisplay->start();
  else
    TimerNumberDisplay->stop();
}

void TFormVesmarMain::TimerNumberDisplayTimer() {
  if (!Environment) return;
  const TNumberDisplayEnv& nd = Environment->NumberDisplay;
  if (nd.Enabled && nd.CheckModule) Companions.StartNumberDisplayModules(nd.Modules);
}

void TFormVesmarMain::StartCameraProgram() { Companions.StartCameraProgram(); }

bool TFormVesmarMain::BackupReminderDue() const {
  if (!Environment) return false;
  const int confirmType = Environment->Backup.ConfirmType;
  if (confirmType <= 0) return false;
  const int days = confirmType - 100;
  if (days < 1) return false;
  const double elapsed = std::fabs(Date() - Environment->Backup.LastBackupTime);
  return std::trunc(elapsed) >= days;
}

void TFormVesmarMain::RemindBackup() {
  // Asked only where the send dialog's backup is connected: a "Yes" must start a backup.
  if (!OnBackupFromReminder || !BackupReminderDue()) return;
  const int days = Environment->Backup.ConfirmType - 100;
  // A salon that never made a backup (no time kept) is told so, not a number of days.
  const bool never = Environment->Backup.LastBackupTime < 1;
  const QString text = (never ? U("まだ一度もバックアップが行われていません。")
                              : U("前回のバックアップから") + IntToStr(days) + U("日以上経過しています。")) +
                       U("\r\n") + U("バックアップを行いますか？") + U("\r\n\r\n") +
                       U("（バックアップには時間がかかる場合があります）");
  if (Dialogs().MessageDlg(text, TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes) OnBackupFromReminder();
}

void TFormVesmarMain::SetClosingTimeNow() {
  if (OnSetClosingTimeNow) OnSetClosingTimeNow();
}

void TFormVesmarMain::CloseWithoutQuestions() {
  FNoQuestions = true;
  close();
}

bool TFormVesmarMain::FormCloseQuery() {
  if (!Environment) return true;
  // 1. the backup question comes first, while the program is still fully open
  if (!FNoQuestions) RemindBackup();
  // 2. asked only where today's shop-day record can take the time: a "Yes" must set it
  if (!FNoQuestions && Environment->ShowCloseDialog && OnSetClosingTimeNow) {
    const int answer =
        Dialogs().MessageDlg(U("VESMARを終了します。\r\n\r\n現在の時刻を閉店時刻に設定しますか？\r\n\r\n"
                               "設定する場合は「はい」を、設定せずに終了する場合は「いいえ」を、\r\n"
                               "終了しない場合は「キャンセル」を押してください"),
                             TMsgDlgType::mtInformation, mbYes | mbNo | mbCancel);
    if (answer == mrCancel) return false;
    if (answer == mrYes) SetClosingTimeNow();
  }
  // 3.
  Companions.TerminateCameraProgram();
  // 4.
  if (!UpdateStarted) {
    if (Online) Online->StopStatusReporting();
    CleanupOnTerminate(TCleanupFolders::FromEnvironment());
  }
  // 5. the weekly receive
  Companions.RunReceiveAtClose();
  return true;
}
