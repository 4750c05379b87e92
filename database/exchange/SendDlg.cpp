#include "database/exchange/SendDlg.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/ModifiedDates.h"
#include "database/exchange/DModuleCommunicate.h"
#include "platform/archive/LhaArchive.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbSnapshot.h"
#include "platform/inifile/IniFiles.h"
#include "platform/net/FtpClient.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString SendDlgTime() { return FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), Now()); }
QString SendDlgStamp() { return FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), Now()); }
QString SendDlgDay(TDateTime d) { return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日\""), d); }

void SendDlgColor(QLabel* label, const char* color) {
  label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
}

QLabel* SendDlgLabel(QWidget* parent, const char* name, const QString& text = {}) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  return l;
}

TSendDlg::TRankingBuilder& SendDlgRankingBuilder() {
  static TSendDlg::TRankingBuilder builder;
  return builder;
}

TSendDlg::TRankingUpload& SendDlgRankingUpload() {
  static TSendDlg::TRankingUpload upload;
  return upload;
}

}  // namespace

void TSendDlg::SetRankingBuilder(TRankingBuilder builder) { SendDlgRankingBuilder() = std::move(builder); }
const TSendDlg::TRankingBuilder& TSendDlg::RankingBuilder() { return SendDlgRankingBuilder(); }
void TSendDlg::SetRankingUpload(TRankingUpload upload) { SendDlgRankingUpload() = std::move(upload); }
const TSendDlg::TRankingUpload& TSendDlg::RankingUpload() { return SendDlgRankingUpload(); }

TSendDlg* GetSendDlg() {
  static TSendDlg* dlg = nullptr;
  if (!dlg) dlg = TCustomSmallDlg::Create<TSendDlg>();
  return dlg;
}

TSendDlg::TSendDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("SendDlg"));
  setWindowTitle(QStringLiteral("データの送信"));
  resize(520, 360);
  PageMain = new QStackedWidget(this);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  PageMain->setGeometry(8, 60, 504, 240);

  SheetStart = new QWidget;
  SheetStart->setObjectName(QStringLiteral("SheetStart"));
  DBoxStart = new TXvDatePicker(SheetStart, QStringLiteral("DBoxStart"));
  DBoxStart->setGeometry(16, 8, 300, 26);
  DBoxEnd = new TXvDatePicker(SheetStart, QStringLiteral("DBoxEnd"));
  DBoxEnd->setGeometry(16, 40, 300, 26);
  // The period's own captions (the controls' names are not texts for the staff).
  DBoxStart->SetCaption(QStringLiteral("開始日："));
  DBoxEnd->SetCaption(QStringLiteral("終了日："));
  LabelDateInfo = SendDlgLabel(SheetStart, "LabelDateInfo");
  LabelDateInfo->setGeometry(16, 80, 470, 80);
  LabelDateInfo->setWordWrap(true);
  DBoxStart->SetDate(Date());
  DBoxEnd->SetDate(Date());
  DBoxStart->DTPicker->OnChange = [this](QObject*) { CheckPeriod(); };
  DBoxEnd->DTPicker->OnChange = [this](QObject*) { CheckPeriod(); };

  SheetStartMaster = new QWidget;
  SheetStartMaster->setObjectName(QStringLiteral("SheetStartMaster"));
  RadioMasterType0 = new QRadioButton(QStringLiteral("本社からのデータとして他店舗でも受信できるようにする"), SheetStartMaster);
  RadioMasterType0->setObjectName(QStringLiteral("RadioMasterType0"));
  RadioMasterType0->setGeometry(16, 40, 440, 22);
  RadioMasterType1 = new QRadioButton(QStringLiteral("本社のデータを更新する"), SheetStartMaster);
  RadioMasterType1->setObjectName(QStringLiteral("RadioMasterType1"));
  RadioMasterType1->setGeometry(16, 66, 440, 22);
  CBoxSendRankingMaster = new QCheckBox(QStringLiteral("ランキングデータを含める"), SheetStartMaster);
  CBoxSendRankingMaster->setObjectName(QStringLiteral("CBoxSendRankingMaster"));
  CBoxSendRankingMaster->setGeometry(16, 104, 440, 22);

  SheetStartBackup = new QWidget;
  SheetStartBackup->setObjectName(QStringLiteral("SheetStartBackup"));
  LabelLastBackup = SendDlgLabel(SheetStartBackup, "LabelLastBackup");
  LabelLastBackup->setGeometry(16, 8, 470, 22);
  CBoxOpenBackupFolder = new QCheckBox(QStringLiteral("バックアップ先のフォルダを開く"), SheetStartBackup);
  CBoxOpenBackupFolder->setObjectName(QStringLiteral("CBoxOpenBackupFolder"));
  CBoxOpenBackupFolder->setGeometry(48, 104, 400, 22);
  CBoxCopy = new QCheckBox(QStringLiteral("バックアップファイルをコピーする"), SheetStartBackup);
  CBoxCopy->setObjectName(QStringLiteral("CBoxCopy"));
  CBoxCopy->setGeometry(48, 128, 400, 22);
  GroupBackupTarget = new QWidget(SheetStartBackup);
  GroupBackupTarget->setObjectName(QStringLiteral("GroupBackupTarget"));
  GroupBackupTarget->setGeometry(68, 148, 420, 24);
  LabelBackupTarget = SendDlgLabel(GroupBackupTarget, "LabelBackupTarget");
  LabelBackupTarget->setGeometry(0, 2, 330, 20);
  ButtonBrowse = new QPushButton(QStringLiteral("参照..."), GroupBackupTarget);
  ButtonBrowse->setObjectName(QStringLiteral("ButtonBrowse"));
  ButtonBrowse->setGeometry(336, 0, 80, 24);
  connect(ButtonBrowse, &QPushButton::clicked, this, [this] { ButtonBrowseClick(); });
  connect(CBoxCopy, &QCheckBox::toggled, GroupBackupTarget, &QWidget::setVisible);
  CBoxShowConfirm = new QCheckBox(QStringLiteral("バックアップの確認を表示する"), SheetStartBackup);
  CBoxShowConfirm->setObjectName(QStringLiteral("CBoxShowConfirm"));
  CBoxShowConfirm->setGeometry(48, 172, 230, 22);
  SBoxConfirmDays = new QSpinBox(SheetStartBackup);
  SBoxConfirmDays->setObjectName(QStringLiteral("SBoxConfirmDays"));
  SBoxConfirmDays->setRange(1, 99);  // stored as days + 100, below 200
  SBoxConfirmDays->setValue(30);
  SBoxConfirmDays->setGeometry(284, 171, 60, 24);
  LabelConfirmDays = SendDlgLabel(SheetStartBackup, "LabelConfirmDays", QStringLiteral("日毎"));
  LabelConfirmDays->setGeometry(350, 174, 60, 20);
  connect(CBoxShowConfirm, &QCheckBox::toggled, this, [this](bool on) {
    SBoxConfirmDays->setEnabled(on);
    LabelConfirmDays->setEnabled(on);
  });
  CBoxSendPhoto = new QCheckBox(QStringLiteral("写真ファイルを含める"), SheetStartBackup);
  CBoxSendPhoto->setObjectName(QStringLiteral("CBoxSendPhoto"));
  CBoxSendPhoto->setGeometry(48, 196, 400, 22);

  SheetProgress = new QWidget;
  SheetProgress->setObjectName(QStringLiteral("SheetProgress"));
  auto* progress = new QVBoxLayout(SheetProgress);
  PanelMakeUpdate = new QWidget(SheetProgress);
  auto* l1 = new QHBoxLayout(PanelMakeUpdate);
  LabelMakeUpdateData = SendDlgLabel(PanelMakeUpdate, "LabelMakeUpdateData", QStringLiteral("更新データの作成"));
  l1->addWidget(LabelMakeUpdateData);
  GaugeMakeUpdateData = new QProgressBar;
  l1->addWidget(GaugeMakeUpdateData);
  LabelMakeUpdateResult = SendDlgLabel(PanelMakeUpdate, "LabelMakeUpdateResult");
  l1->addWidget(LabelMakeUpdateResult);
  progress->addWidget(PanelMakeUpdate);
  auto* panelArchive = new QWidget(SheetProgress);
  auto* l2 = new QHBoxLayout(panelArchive);
  LabelMakeArchive = SendDlgLabel(panelArchive, "LabelMakeArchive");
  l2->addWidget(LabelMakeArchive);
  GaugeMakeArchive = new QProgressBar;
  l2->addWidget(GaugeMakeArchive);
  LabelMakeArchiveResult = SendDlgLabel(panelArchive, "LabelMakeArchiveResult");
  l2->addWidget(LabelMakeArchiveResult);
  progress->addWidget(panelArchive);
  PanelSendData = new QWidget(SheetProgress);
  auto* l3 = new QHBoxLayout(PanelSendData);
  l3->addWidget(new QLabel(QStringLiteral("データの送信")));
  GaugeUpload = new QProgressBar;
  l3->addWidget(GaugeUpload);
  LabelUploadResult = SendDlgLabel(PanelSendData, "LabelUploadResult");
  l3->addWidget(LabelUploadResult);
  progress->addWidget(PanelSendData);
  LabelUploadStatus = SendDlgLabel(SheetProgress, "LabelUploadStatus");
  progress->addWidget(LabelUploadStatus);
  LabelFileName = SendDlgLabel(SheetProgress, "LabelFileName");
  progress->addWidget(LabelFileName);
  LabelFilePath = SendDlgLabel(SheetProgress, "LabelFilePath");
  progress->addWidget(LabelFilePath);
  LabelWait = SendDlgLabel(SheetProgress, "LabelWait");
  progress->addWidget(LabelWait);
  LabelResult = SendDlgLabel(SheetProgress, "LabelResult");
  LabelResult->setWordWrap(true);
  progress->addWidget(LabelResult);

  for (QWidget* w : {SheetStart, SheetStartMaster, SheetStartBackup, SheetProgress}) PageMain->addWidget(w);
  CBoxSend = new QCheckBox(this);
  CBoxSend->setObjectName(QStringLiteral("CBoxSend"));
}

void TSendDlg::FormShow() {
  TCustomSmallDlg::FormShow();
  // A backup is no send: its window says what it does.
  SetHeaderText(PageMode == 2 ? QStringLiteral("バックアップを行います") : QStringLiteral("データの送信を行います"));
}

void TSendDlg::FormActivate() {
  TCustomSmallDlg::FormActivate();
  // Run here, not before the window is shown: a window closed before it is shown would be
  // shown afterwards and wait with the result, which the message after it says again.
  if (!AutoRun || AutoRunStarted) return;
  AutoRunStarted = true;
  QTimer::singleShot(0, this, [this] {
    if (!isVisible()) return;
    Run();
    SetModalResult(mrOk);
    done(mrOk);
  });
}

void TSendDlg::SetPageMode(int mode) {
  PageMode = mode;
  setWindowTitle(mode == 2 ? QStringLiteral("バックアップ") : QStringLiteral("データの送信"));
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
  const QString shop = QStringLiteral("Shop_%1").arg(Environment->ShopID);
  switch (mode) {
    case 0:
      PageMain->setCurrentWidget(SheetStart);
      FTPFolder = shop;
      Kind = 1;
      LabelMakeArchive->setText(QStringLiteral("送信データの作成"));
      ButtonOK->SetCaption(QStringLiteral("送信実行"));
      CBoxSend->setText(QStringLiteral("データを送信する"));
      CBoxSend->setParent(SheetStart);
      CBoxSend->setGeometry(264, 2, 220, 22);
      break;
    case 1:
      PageMain->setCurrentWidget(SheetStartMaster);
      Kind = 2;
      LabelMakeArchive->setText(QStringLiteral("マスターの作成"));
      ButtonOK->SetCaption(QStringLiteral("送信実行"));
      CBoxSend->setText(QStringLiteral("データを送信する"));
      CBoxSend->setParent(SheetStartMaster);
      CBoxSend->setGeometry(264, 2, 220, 22);
      break;
    default:
      PageMain->setCurrentWidget(SheetStartBackup);
      FTPFolder = QStringLiteral("RiZavore");
      Kind = 7;
      LabelMakeArchive->setText(QStringLiteral("バックアップの作成"));
      ButtonOK->SetCaption(QStringLiteral("実行"));
      CBoxSend->setText(QStringLiteral("バックアップを送信する"));
      CBoxSend->setParent(SheetStartBackup);
      CBoxSend->setGeometry(48, 80, 400, 22);
      break;
  }
  CBoxSend->show();
}

void TSendDlg::InitControls() {
  ButtonOK->Tag = 1;
  ButtonOK->setEnabled(true);
  ButtonCancel->setVisible(true);
  CBoxSend->setChecked(true);
  CBoxOpenBackupFolder->setChecked(false);
  const TBackupEnv& backup = Environment->Backup;
  CBoxCopy->setChecked(backup.EnabledCopy);
  GroupBackupTarget->setVisible(backup.EnabledCopy);
  SetBackupTargetText(backup.CopyDir);
  CBoxSendPhoto->setChecked(backup.SendPhoto);
  LabelLastBackup->setText(backup.LastBackupTime > 100
                               ? QStringLiteral("前回のバックアップ：") +
                                     FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日(\"ddd\") \"h\"時\"n\"分\""),
                                                    backup.LastBackupTime)
                               : QStringLiteral("バックアップは実行されていません"));
  // Without a reminder the days offered are the default, so that ticking the box turns it
  // on again (0 days would store "no reminder").
  const int confirmType = backup.ConfirmType >= 200 ? 130 : backup.ConfirmType;
  CBoxShowConfirm->setChecked(confirmType >= 101);
  SBoxConfirmDays->setValue(confirmType >= 101 ? confirmType - 100 : 30);
  SBoxConfirmDays->setEnabled(CBoxShowConfirm->isChecked());
  LabelConfirmDays->setEnabled(CBoxShowConfirm->isChecked());
  // The ranking tables go with the master data where both switches are on.
  const bool ranking = Environment->Ranking.UseGlobalRanking && Environment->Ranking.RankingMaster;
  const bool builder = static_cast<bool>(RankingBuilder());
  CBoxSendRankingMaster->setVisible(ranking);
  CBoxSendRankingMaster->setEnabled(ranking && builder);
  CBoxSendRankingMaster->setChecked(ranking && builder);
  CBoxSendRankingMaster->setToolTip(builder ? QString()
                                            : QStringLiteral("ランキングデータの作成が組み込まれていないため、含められません。"));
  LogLines.clear();
  CheckPeriod();
}

void TSendDlg::CheckPeriod() {
  const TDateTime s = std::floor(DBoxStart->Date()), e = std::floor(DBoxEnd->Date());
  if (s > e) {
    PeriodText = QStringLiteral("期間の指定が不正です。");
    SendDlgColor(LabelDateInfo, "red");
    LabelDateInfo->setText(PeriodText + QStringLiteral("\n\n期間を再度指定してください。"));
    if (PageMode == 0) ButtonOK->setEnabled(false);
    return;
  }
  PeriodText = s == e ? SendDlgDay(s) + QStringLiteral("の更新データを送信します。")
                      : SendDlgDay(s) + QStringLiteral("から") + SendDlgDay(e) + QStringLiteral("までの更新データを送信します。");
  SendDlgColor(LabelDateInfo, "blue");
  LabelDateInfo->setText(PeriodText + QStringLiteral("\n\nよろしければ「送信実行」ボタンを押してください。"));
  ButtonOK->setEnabled(true);
}

bool TSendDlg::Execute(int pageMode) {
  SetPageMode(pageMode);
  InitControls();
  const int result = ShowModal();
  if (!LogLines.isEmpty()) WriteSendLog(result == mrOk ? 0 : 1);
  return result == mrOk;
}

bool TSendDlg::ExecuteSendData() { return Execute(0); }

bool TSendDlg::ExecuteSendDataRange(TDateTime startDate, TDateTime endDate) {
  DBoxStart->SetDate(startDate);
  DBoxEnd->SetDate(endDate);
  return Execute(0);
}

bool TSendDlg::ExecuteMaster(bool showMasterType) {
  RadioMasterType0->setChecked(true);
  RadioMasterType0->setVisible(showMasterType);
  RadioMasterType1->setVisible(showMasterType);
  return Execute(1);
}

bool TSendDlg::ExecuteBackup() {
  const bool ok = Execute(2);
  if (!LogLines.isEmpty()) {
    TStringList lines(LogLines);
    lines.SaveToFile(IncludeTrailingPathDelimiter(Environment->LogDir) + QStringLiteral("Backup.log"));
  }
  SaveBackupEnv(Environment->Backup);
  return ok;
}

bool TSendDlg::ExecuteBackupFromReminder(bool send) {
  AutoRun = true;
  AutoRunStarted = false;
  SetPageMode(2);
  InitControls();
  CBoxSend->setChecked(send);
  const int result = ShowModal();
  AutoRun = false;
  // The dialog closed by itself: where the server is set is told once here.
  if (NotSentForServer)
    ShowMessage(QStringLiteral("バックアップを作成しました。\n%1\n%2\n").arg(QDir::toNativeSeparators(SendFileName), BackupCheckedText()) +
                FtpServerNotSetText());
  if (!LogLines.isEmpty()) {
    WriteSendLog(result == mrOk ? 0 : 1);
    TStringList lines(LogLines);
    lines.SaveToFile(IncludeTrailingPathDelimiter(Environment->LogDir) + QStringLiteral("Backup.log"));
  }
  SaveBackupEnv(Environment->Backup);
  return result == mrOk;
}

void TSendDlg::ButtonOKClick() {
  if (ButtonOK->Tag == 1) {
    ButtonOK->setEnabled(false);
    try {
      Run();
    } catch (const std::exception& e) {
      // Extraction or packing failed outside the per-table guard: the user may retry.
      ButtonOK->Tag = 1;
      ButtonOK->setEnabled(true);
      throw;
    }
    ButtonOK->setEnabled(true);
    return;
  }
  if (PageMode == 2 && CBoxOpenBackupFolder->isChecked())
    QDesktopServices::openUrl(QUrl::fromLocalFile(Environment->Backup.BackupDir));
  SetModalResult(mrOk);
  done(mrOk);
}

void TSendDlg::AddProgramFiles(QStringList& files, const QString& baseDir) {
  // The settings and text files of the installation (the folder of the main INI file), with
  // the information file written there, and the changed slips' dates beside the program
  // (while the program's folder cannot be written they lie in the installation's folder).
  const QString program = IncludeTrailingPathDelimiter(Environment->InstallationDir);
  auto add = [&](const QString& path) {
    files.append(baseDir.isEmpty() ? path : QDir(baseDir).relativeFilePath(path));
  };
  add(GetDModuleCommunicate()->WriteProgramInfo(program));
  add(program + QStringLiteral("*.ini"));
  add(program + QStringLiteral("*.txt"));
  const QString dates = ModifiedDatesFileToSend();
  // A backup keeps the installation's folder only.
  if (!dates.isEmpty() && baseDir.isEmpty() && QFileInfo(dates).absolutePath() != QDir(program).absolutePath())
    add(dates);
  if (Environment->Communicate.SendLog) add(IncludeTrailingPathDelimiter(Environment->LogDir) + QStringLiteral("*.log"));
}

void TSendDlg::PackArchive(const QString& archive, const QStringList& entries, const QString& baseDir,
                           const QHash<QString, QString>& readFrom) {
  auto archiver = GetDModuleCommunicate()->NewArchiver(archive);
  archiver->BaseDir = baseDir;
  archiver->ReadFrom = readFrom;
  archiver->StoreRelativePaths = !baseDir.isEmpty();
  const int total = static_cast<int>(archiver->ResolveFiles(entries).size());
  GaugeMakeArchive->setMaximum(std::max(1, total));
  GaugeMakeArchive->setValue(0);
  archiver->OnProgress = [this](const QString& name, bool&) {
    LogLines.append(u'\t' + name);
    GaugeMakeArchive->setValue(GaugeMakeArchive->value() + 1);
  };
  try {
    archiver->Pack(entries);
  } catch (const ELhaError&) {
    LabelMakeArchiveResult->setText(QStringLiteral("中断"));
    throw;
  }
  GaugeMakeArchive->setValue(GaugeMakeArchive->maximum());
  LabelMakeArchiveResult->setText(QStringLiteral("完了"));
}

QString TSendDlg::MakeDataArchive(TDateTime startDate, TDateTime endDate) {
  TDModuleCommunicate* dm = GetDModuleCommunicate();
  const int shop = CurrentShop ? CurrentShop->ID() : Environment->ShopID;
  const QString archive = dm->OutputDir + QStringLiteral("VESMAR_DATA_%1_").arg(shop) + SendDlgStamp() + QStringLiteral("_V2.Lzh");
  QStringList files;
  dm->MakeUpdateData(files, startDate, endDate);
  AddProgramFiles(files, {});
  LogLines << QString() << QStringLiteral("更新ファイル名：") + QFileInfo(archive).fileName()
           << QStringLiteral("更新ファイルの圧縮 (") + SendDlgTime() + u')';
  PackArchive(archive, files, {});
  return archive;
}

QString TSendDlg::MakeMasterArchive() {
  TDModuleCommunicate* dm = GetDModuleCommunicate();
  if (!CBoxSendRankingMaster->isHidden() && CBoxSendRankingMaster->isChecked() && RankingBuilder()) {
    // The date-wise rankings from the first day of the previous month to today, shown on the
    // first panel as they are rebuilt.
    LabelMakeUpdateData->setText(QStringLiteral("ランキングデータ"));
    PanelMakeUpdate->show();
    const TDateTime today = Date();
    RankingBuilder()(StartOfTheMonth(IncMonth(today, -1)), today, [this](int position, int max, const QString& msg) {
      GaugeMakeUpdateData->setMaximum(std::max(1, max));
      GaugeMakeUpdateData->setValue(std::clamp(position, 0, std::max(1, max)));
      LabelResult->setText(msg);
      QCoreApplication::processEvents();
    });
  }
  LabelMakeArchiveResult->setText(QStringLiteral("送信データ作成中..."));
  const QString archive = dm->OutputDir + QStringLiteral("VESMAR_MASTER_") + SendDlgStamp() + QStringLiteral("_V2.Lzh");
  QStringList files;
  dm->MakeMasterFileList(files);
  AddProgramFiles(files, {});
  LogLines << QString() << QStringLiteral("更新ファイル名：") + QFileInfo(archive).fileName()
           << QStringLiteral("更新ファイルの圧縮 (") + SendDlgTime() + u')';
  PackArchive(archive, files, {});
  return archive;
}

QString TSendDlg::MakeBackupArchive() {
  TBackupEnv& backup = Environment->Backup;
  QString dir = backup.BackupDir.isEmpty() ? ExtractFilePath(Environment->EnvironmentFileName) + QStringLiteral("Backup")
                                           : backup.BackupDir;
  if (!ForceDirectories(dir)) {
    LabelMakeArchiveResult->setText(QStringLiteral("中断"));
    throw EInOutError(QStringLiteral("バックアップの出力先 %1 を作れません。出力先のフォルダを確認してください。")
                          .arg(QDir::toNativeSeparators(dir)));
  }
  const QString archive = IncludeTrailingPathDelimiter(dir) + QStringLiteral("VESMAR_BACKUP_%1_").arg(Environment->ShopID) +
                          SendDlgStamp() + QStringLiteral(".lzh");
  // Paths relative to the installation's folder, where its settings and folders lie.
  const QString base = IncludeTrailingPathDelimiter(Environment->InstallationDir);
  // The data folder's database and its table files (the original's masks), then the logs.
  QStringList files;
  const QString data = QDir(base).relativeFilePath(Environment->DatabaseDir);
  for (const char* mask : {"*.db", "*.mb", "*.px", "*.qbe", "*.sql", "*.tv", "*.val", "*.x*", "*.y*", "*.sqlite"})
    files.append(data + u'/' + QLatin1String(mask));
  files.append(QDir(base).relativeFilePath(Environment->LogDir) + QStringLiteral("/*.log"));
  if (backup.SendPhoto) {
    for (const QString& folder : {Environment->PhotoDir, Environment->LabelDir, Environment->DM.DMDesignFilePath}) {
      if (folder.isEmpty()) continue;
      QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext()) files.append(QDir(base).relativeFilePath(it.next()));
    }
  }
  AddProgramFiles(files, base);
  files.append(Environment->Communicate.DownloadLogFile.isEmpty() ? QStringLiteral("downlist.txt")
                                                                  : Environment->Communicate.DownloadLogFile);
  LogLines << QString() << QStringLiteral("バックアップファイル名：") + QFileInfo(archive).fileName();
  // The database goes in as one consistent copy, taken while the other PCs go on saving and
  // checked before the backup counts as made; the copy is removed again whatever happens.
  const QString live = QDir(Environment->DatabaseDir).absoluteFilePath(QLatin1String(TDbSession::DatabaseFileName));
  struct TSnapshotFile {
    QString Path;
    ~TSnapshotFile() {
      if (!Path.isEmpty()) QFile::remove(Path);
    }
  } snapshot;
  QHash<QString, QString> readFrom;
  BackupChecked = false;
  if (QFileInfo(live).isFile()) {
    LogLines << QStringLiteral("データベースの写しと検査 (") + SendDlgTime() + u')';
    snapshot.Path = IncludeTrailingPathDelimiter(dir) + QStringLiteral(".Vesmar.sqlite.snapshot-%1").arg(QCoreApplication::applicationPid());
    TDbSnapshotOptions options;
    options.OnStep = [](int, int) { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    TDbSnapshotResult copy;
    try {
      copy = SnapshotDatabase(live, snapshot.Path, options);
    } catch (const std::exception&) {
      LabelMakeArchiveResult->setText(QStringLiteral("中断"));
      throw;
    }
    if (!copy.Intact()) {
      LabelMakeArchiveResult->setText(QStringLiteral("中断"));
      LogLines << QStringLiteral("\t× データベースの検査で異常が見つかりました");
      throw EDatabaseError(QStringLiteral("データベースファイル %1 の検査で異常が見つかったため、バックアップを作成しませんでした。"
                                          "これまでのバックアップはそのまま残っています。"
                                          "プログラムを終了し、バックアップからデータを戻してください。")
                               .arg(QDir::toNativeSeparators(live)),
                           TDbErrorKind::Corrupt, 0,
                           QStringLiteral("quick_check of the backup copy of %1: %2").arg(live, copy.Findings.join(QStringLiteral("; "))));
    }
    LogLines << QStringLiteral("\t○ データベースの検査：異常なし");
    readFrom.insert(QFileInfo(live).absoluteFilePath(), snapshot.Path);
    BackupChecked = true;
  }
  LogLines << QStringLiteral("バックアップファイルの圧縮 (") + SendDlgTime() + u')';
  PackArchive(archive, files, base, readFrom);
  backup.LastBackupTime = Now();
  return archive;
}

void TSendDlg::AddDownloadListLine(const QString& serverFolder, const QString& archive) {
  const QString name = Environment->Communicate.DownloadLogFile.isEmpty() ? QStringLiteral("downlist.txt")
                                                                          : Environment->Communicate.DownloadLogFile;
  const QString file = IncludeTrailingPathDelimiter(Environment->InstallationDir) + QFileInfo(name).fileName();
  TStringList lines;
  if (QFile::exists(file)) lines.LoadFromFile(file);
  lines.Add(QStringLiteral("/Customers/Customer_%1/").arg(Environment->CompanyID) + serverFolder + u'/' +
            QFileInfo(archive).fileName());
  lines.SaveToFile(file);
}

void TSendDlg::MakeRankingFiles(TDateTime startDate, TDateTime endDate, bool slips, bool masters) {
  const TRankingUpload& upload = RankingUpload();
  if (!Environment->GVXRanking.Enabled || !upload.WriteFiles) return;
  LogLines << QString() << QStringLiteral("ランキングデータの作成 (") + SendDlgTime() + u')';
  QStringList files;
  QString failure;
  try {
    upload.WriteFiles(startDate, endDate, slips, masters, files);
  } catch (const std::exception& e) {
    failure = ExceptionMessage(e);
  }
  for (const QString& file : files) LogLines.append(u'\t' + QFileInfo(file).fileName());
  RankingFiles += files;
  if (failure.isEmpty()) return;
  LogLines.append(QStringLiteral("\t× ") + QString(failure).replace(u'\n', u' '));
  Dialogs().MessageDlg(QStringLiteral("ランキングデータのファイルを作成できませんでした。\n\n") + failure +
                           QStringLiteral("\n\nデータの作成と送信は続けます。"),
                       TMsgDlgType::mtWarning, mbOK);
}

void TSendDlg::RunRankingSender() {
  QCoreApplication::processEvents();
  QString error;
  const TRankingUpload& upload = RankingUpload();
  if (!upload.StartSender || !upload.StartSender(error)) {
    RankingSenderFailed = true;
    LogLines.append(QStringLiteral("\tランキングデータの送信プログラムを起動できませんでした") +
                    (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
    return;
  }
  LogLines.append(QStringLiteral("\tランキングデータの送信プログラムを起動しました (") + SendDlgTime() + u')');
  TGVXRankingEnv& ranking = Environment->GVXRanking;
  ++ranking.SendCount;
  TIniFile(EnvironmentFileName).WriteInteger(QStringLiteral("GVXRanking"), QStringLiteral("SendCount"), ranking.SendCount);
}

void TSendDlg::CopyBackup() {
  TBackupEnv& backup = Environment->Backup;
  for (;;) {
    const QString target = IncludeTrailingPathDelimiter(backup.CopyDir) + QFileInfo(SendFileName).fileName();
    QFile::remove(target);
    if (!backup.CopyDir.isEmpty() && QFile::copy(SendFileName, target)) return;
    if (Dialogs().MessageDlg(QStringLiteral("コピーに失敗しました。出力先を確認してください\n\n"
                                            "出力先を変更する場合は「はい」をコピーを中断する場合は「中止」を押してください"),
                             TMsgDlgType::mtWarning, mbYes | mbAbort) != mrYes)
      return;
    QString chosen = QStringLiteral("Vesmar_.lzh");
    if (!Dialogs().SaveFileDialog(QStringLiteral("バックアップのコピー先"),
                                  QStringLiteral("バックアップファイル(*.lzh)|*.lzh|すべてのファイル|*.*"), chosen))
      return;
    backup.CopyDir = QFileInfo(chosen).absolutePath();
    SetBackupTargetText(backup.CopyDir);
  }
}

void TSendDlg::ButtonBrowseClick() {
  QString chosen = IncludeTrailingPathDelimiter(Environment->Backup.CopyDir) + QStringLiteral("Vesmar_.lzh");
  if (!Dialogs().SaveFileDialog(QStringLiteral("バックアップのコピー先"),
                                QStringLiteral("バックアップファイル(*.lzh)|*.lzh|すべてのファイル|*.*"), chosen) ||
      chosen.isEmpty())
    return;
  Environment->Backup.CopyDir = QFileInfo(chosen).absolutePath();
  SetBackupTargetText(Environment->Backup.CopyDir);
}

void TSendDlg::SetBackupTargetText(const QString& folder) {
  const QString text = QDir::toNativeSeparators(folder);
  LabelBackupTarget->setText(LabelBackupTarget->fontMetrics().elidedText(text, Qt::ElideMiddle, LabelBackupTarget->width()));
  LabelBackupTarget->setToolTip(text);
}

QString TSendDlg::BackupCheckedText() const {
  return BackupChecked ? QStringLiteral("データベースを検査し、異常はありませんでした。\n") : QString();
}

bool TSendDlg::FtpServerConfigured() {
  const QString host = Environment ? Environment->FTP.ServerName.trimmed() : QString();
  // The default of a fresh installation is a reserved name (RFC 2606) no server answers to.
  return !host.isEmpty() && !host.endsWith(QLatin1String(".example"), Qt::CaseInsensitive);
}

QString TSendDlg::FtpServerNotSetText() {
  // Short lines, the file's name on a line of its own: no line wider than the window.
  return QStringLiteral("送信先の FTP サーバーが設定されていないため、送信はしていません。\n"
                        "送信するには、設定ファイルの [FTP] ServerName に\n"
                        "本社の FTP サーバーを設定してください。\n"
                        "設定ファイル：%1")
      .arg(QDir::toNativeSeparators(EnvironmentFileName));
}

bool TSendDlg::Run() {
  TDModuleCommunicate* dm = GetDModuleCommunicate();
  PageMain->setCurrentWidget(SheetProgress);
  for (QProgressBar* g : {GaugeMakeUpdateData, GaugeMakeArchive, GaugeUpload}) g->setValue(0);
  for (QLabel* l : {LabelMakeUpdateResult, LabelMakeArchiveResult, LabelUploadResult, LabelResult}) l->clear();
  LabelWait->setText(QStringLiteral("しばらくお待ちください．．．"));
  LabelMakeUpdateData->setText(QStringLiteral("更新データの作成"));
  PanelMakeUpdate->setVisible(PageMode == 0);
  PanelSendData->setVisible(CBoxSend->isChecked());
  ButtonOK->setEnabled(false);
  LogLines.clear();
  NotSentForServer = false;
  RankingFiles.clear();
  RankingSenderFailed = false;
  QString extraArchive;
  const TDateTime start = std::floor(DBoxStart->Date()), end = std::floor(DBoxEnd->Date());
  const bool send = CBoxSend->isChecked();

  if (PageMode == 0) {
    LogLines << PeriodText << QStringLiteral("更新データの抽出 (") + SendDlgTime() + u')';
    dm->OnProgress = [this](TVesmarUpdateFileMaker* maker, int index, bool failed) {
      GaugeMakeUpdateData->setMaximum(maker->UpdateFiles.Count());
      GaugeMakeUpdateData->setValue(index + 1);
      if (index + 1 == maker->UpdateFiles.Count()) LabelMakeUpdateResult->setText(QStringLiteral("完了"));
      LogLines.append(QStringLiteral("\t") + (failed ? QStringLiteral("× ") : QStringLiteral("○ ")) + maker->UpdateFiles.Names(index));
    };
    try {
      SendFileName = MakeDataArchive(start, end);
    } catch (...) {
      dm->OnProgress = nullptr;
      throw;
    }
    dm->OnProgress = nullptr;
    AddDownloadListLine(FTPFolder, SendFileName);
    if (Environment->ExtraDataSend.Enabled) {
      const QString folder = Environment->ExtraDataSend.Folder.isEmpty() ? QStringLiteral("Update") : Environment->ExtraDataSend.Folder;
      const int shop = CurrentShop ? CurrentShop->ID() : Environment->ShopID;
      extraArchive = dm->OutputDir + QStringLiteral("VESMAR_DATA_%1_").arg(shop) + SendDlgStamp() + QStringLiteral("_Ex.Lzh");
      QStringList files;
      dm->MakeExtraUpdateData(files, start, end);
      PackArchive(extraArchive, files, {});
      AddDownloadListLine(folder, extraArchive);
    }
    // The shop and staff lists go with the day files from the master-administration PC, and
    // from any PC until its first send.
    MakeRankingFiles(start, end, true, Environment->HasRole(akAdmin) || Environment->GVXRanking.SendCount <= 0);
  } else if (PageMode == 1) {
    LogLines << QStringLiteral("送信データの作成 (") + SendDlgTime() + u')';
    SendFileName = MakeMasterArchive();
    FTPFolder = RadioMasterType0->isChecked() ? QStringLiteral("Honsha") : QStringLiteral("Shop_%1").arg(Environment->ShopID);
    MakeRankingFiles(start, end, false, true);
    AddDownloadListLine(FTPFolder, SendFileName);
  } else {
    TBackupEnv& backup = Environment->Backup;
    backup.EnabledCopy = CBoxCopy->isChecked();
    backup.ConfirmType = CBoxShowConfirm->isChecked() && SBoxConfirmDays->value() > 0 ? SBoxConfirmDays->value() + 100 : 0;
    backup.SendPhoto = CBoxSendPhoto->isChecked();
    LogLines << QStringLiteral("バックアップの作成 (") + SendDlgTime() + u')';
    SendFileName = MakeBackupArchive();
    if (backup.EnabledCopy) CopyBackup();
  }
  LabelFileName->setText(QStringLiteral("ファイル名：") + QFileInfo(SendFileName).fileName());
  LabelFilePath->setText(QStringLiteral("フォルダ名：") + QFileInfo(SendFileName).absolutePath());
  ButtonOK->SetCaption(QStringLiteral("完了"));

  const bool noServer = send && !FtpServerConfigured();
  if (!send || noServer) {
    ButtonOK->Tag = 2;
    SendDlgColor(LabelResult, "blue");
    // The reminder's run closes the window by itself and says the rest once afterwards.
    LabelResult->setText((PageMode == 2 ? QStringLiteral("バックアップ作成は完了しました。\n") + BackupCheckedText()
                                        : QStringLiteral("データ作成は完了しました。\n")) +
                         (noServer && !AutoRun ? FtpServerNotSetText() + u'\n' : QString()) +
                         (AutoRun ? QString() : QStringLiteral("「完了」ボタンを押してください。")));
    if (noServer) {
      LogLines << QString() << QStringLiteral("送信先の FTP サーバーが設定されていないため、送信しませんでした");
      PanelSendData->setVisible(false);
      NotSentForServer = true;
    }
    LabelWait->clear();
    ButtonCancel->setVisible(false);
    dm->UpdateFileMaker().DiscardAllSendCounts();
    ButtonOK->setEnabled(true);
    return false;
  }

  LogLines << QString() << QStringLiteral("FTP通信の開始 (") + SendDlgTime() + u')';
  bool ok = false;
  {
    TFtpClient ftp;
    TDModuleCommunicate::SetupFTP(ftp);
    const bool logProtocol = Environment->FTP.LogEnabled;
    ftp.OnProtocolLine = [this, logProtocol](const QString& line) {
      if (logProtocol) LogLines.append(u'\t' + line);
      LabelUploadStatus->setText(line);
    };
    ftp.OnProgress = [this](qint64 done, qint64 total) {
      GaugeUpload->setMaximum(static_cast<int>(std::max<qint64>(1, total / 1024)));
      GaugeUpload->setValue(static_cast<int>(done / 1024));
    };
    AutoDialConnect();
    try {
      ftp.Connect();
      if (!logProtocol) LogLines.append(u'\t' + ftp.Account.Host + QStringLiteral("への接続完了 (") + SendDlgTime() + u')');
      const QString base = QStringLiteral("Customers/Customer_%1").arg(Environment->CompanyID);
      TDModuleCommunicate::UploadArchive(ftp, base, FTPFolder, SendFileName);
      LabelUploadResult->setText(QStringLiteral("完了"));
      LabelUploadResult->setToolTip(QString());
      if (!extraArchive.isEmpty()) {
        const QString folder = Environment->ExtraDataSend.Folder.isEmpty() ? QStringLiteral("Update") : Environment->ExtraDataSend.Folder;
        TDModuleCommunicate::UploadArchive(ftp, u'/' + base, folder, extraArchive);
      }
      if (Environment->GVXRanking.Enabled && !RankingFiles.isEmpty()) RunRankingSender();
      ok = true;
    } catch (const std::exception& e) {
      LabelUploadResult->setText(QStringLiteral("エラー"));
      const auto* ex = dynamic_cast<const Exception*>(&e);
      LabelUploadResult->setToolTip(ex ? ex->Message() : QString::fromUtf8(e.what()));
      if (ex) LogLines.append(u'\t' + QString(ex->Message()).replace(u'\n', u' '));
      // libcurl's own text and the server's last answer go to the error log, not the page.
      if (const auto* net = dynamic_cast<const ENetError*>(&e); net && !net->Detail.isEmpty())
        AddErrorLogLine(QStringLiteral(" [FTP] ") + net->Detail);
    }
    ftp.Quit();
    if (!logProtocol) LogLines.append(u'\t' + ftp.Account.Host + QStringLiteral("から切断 (") + SendDlgTime() + u')');
  }
  if (ok) {
    // Only now has the whole table reached the head office.
    dm->UpdateFileMaker().CommitAllSendCounts();
    ButtonOK->SetCaption(QStringLiteral("完了"));
    ButtonOK->Tag = 2;
    SendDlgColor(LabelResult, "blue");
    LabelResult->setText(QStringLiteral("データ送信は完了しました。\n") + (PageMode == 2 ? BackupCheckedText() : QString()) +
                         (RankingSenderFailed ? QStringLiteral("（ランキングデータの送信プログラムを起動できませんでした）\n")
                                              : QString()) +
                         QStringLiteral("「完了」ボタンを押してください。"));
    ButtonCancel->setVisible(false);
  } else {
    dm->UpdateFileMaker().DiscardAllSendCounts();
    ButtonOK->SetCaption(QStringLiteral("再試行"));
    ButtonOK->Tag = 1;
    SendDlgColor(LabelResult, "red");
    LabelResult->setText(QStringLiteral("データ送信に失敗しました。\n「再試行」ボタンを押して再度実行するか、\n"
                                        "「キャンセル」を押して後で再度実行してみてください。"));
  }
  LabelWait->clear();
  LabelUploadStatus->clear();
  AutoDialHangup();
  ButtonOK->setEnabled(true);
  return ok;
}

bool TSendDlg::WriteSendLog(int status) {
  if (!CurrentShop && Environment->ShopID <= 0) return false;
  TVesmarSendLogItem item;
  item.ShopID = CurrentShop ? CurrentShop->ID() : Environment->ShopID;
  item.Kind = Kind;
  item.FileName = QFileInfo(SendFileName).fileName();
  item.Status = status;
  item.Detail = LogLines;
  item.StartDate = std::floor(DBoxStart->Date());
  item.EndDate = std::floor(DBoxEnd->Date());
  return GetDModuleCommunicate()->AddSendLog(item) > 0;
}
