// The send dialog driven on the offscreen platform: the period check, a failed upload that
// leaves "再試行" and a retry that makes a second archive, the log record, and a backup
// that is not sent.

#include "ExchangeFolder.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/exchange/DModuleCommunicate.h"
#include "database/exchange/SendDlg.h"
#include "platform/archive/LhaArchive.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/SysUtils.h"
#include "support/NetPeers.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QLabel>
#include <QProgressBar>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using vesmar::test::ExchangeFolder;
using vesmar::test::TempFolder;
using vesmar::test::FtpPeer;
using vesmar::test::FixedClock;
using vesmar::test::RunProgram;
using vesmar::test::ProcessResult;
using vesmar::test::ReadBytes;
using vesmar::test::WriteBytes;

TEST(ExchangeSendDlg, PeriodStartingAfterItsEndIsRefused) {
  ExchangeFolder f;
  std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
  for (int days : {1, 10}) {
    dlg->DBoxEnd->SetDate(EncodeDate(2024, 1, 5));
    dlg->DBoxStart->SetDate(EncodeDate(2024, 1, 5) + days);
    dlg->CheckPeriod();
    EXPECT_EQ(dlg->PeriodText, QStringLiteral("期間の指定が不正です。")) << days;
    EXPECT_FALSE(dlg->ButtonOK->isEnabled()) << days;
  }
  dlg->DBoxStart->SetDate(EncodeDate(2024, 1, 5));
  dlg->CheckPeriod();
  EXPECT_EQ(dlg->PeriodText, QStringLiteral("2024年1月5日の更新データを送信します。"));
  EXPECT_TRUE(dlg->ButtonOK->isEnabled());
  dlg->DBoxEnd->SetDate(EncodeDate(2024, 2, 3));
  dlg->CheckPeriod();
  EXPECT_EQ(dlg->PeriodText, QStringLiteral("2024年1月5日から2024年2月3日までの更新データを送信します。"));
}

TEST(ExchangeSendDlg, AFailedUploadOffersRetryAndTheRetryMakesANewArchive) {
  TempFolder readOnlyHome, goodHome;
  for (const TempFolder* home : {&readOnlyHome, &goodHome}) QDir(home->Path()).mkpath(QStringLiteral("Customers/Customer_5"));
  FtpPeer readOnly(readOnlyHome.Path(), QStringLiteral("shop1"), QStringLiteral("pw-1234"), QStringLiteral("elr"));
  FtpPeer good(goodHome.Path(), QStringLiteral("shop1"), QStringLiteral("pw-1234"));
  ASSERT_GT(readOnly.Port(), 0);
  ASSERT_GT(good.Port(), 0);
  ExchangeFolder f(QStringLiteral("[FTP]\nServerName=127.0.0.1\nPortNo=%1\nUserName=shop1\nPassword=pw-1234\nPassive=1\n"
                                  "LogEnabled=1\n[Target]\nInputByShop=0\n")
                       .arg(readOnly.Port()),
                   QStringLiteral("[UpdateFiles]\nSlip.db=Date\n[AllSendFiles]\nSlip.db=1\n"));
  const TDateTime day = EncodeDate(2024, 1, 5);
  f.AddSlip(1, day, day);
  FixedClock clock(EncodeDateTime(2024, 1, 5, 12, 0, 0, 0));

  TScriptedDialogs dialogs;
  QStringList archives;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TSendDlg&>(form);
    dlg.ButtonOKClick();
    EXPECT_EQ(dlg.ButtonOK->Caption(), QStringLiteral("再試行"));
    EXPECT_EQ(dlg.OkTag(), 1);
    EXPECT_TRUE(dlg.LabelResult->text().startsWith(QStringLiteral("データ送信に失敗しました。")));
    EXPECT_EQ(dlg.LabelUploadResult->text(), QStringLiteral("エラー"));
    // The refusal in Japanese on the page; libcurl's text and the server's answer in the error log.
    const QString told = dlg.LabelUploadResult->toolTip();
    EXPECT_TRUE(told.contains(QStringLiteral("に失敗しました。（サーバーの応答 550）"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("curl"))) << told.toStdString();
    EXPECT_TRUE(dlg.LogLines.contains(u'\t' + told)) << dlg.LogLines.join(u'\n').toStdString();
    EXPECT_EQ(dlg.LabelMakeUpdateResult->text(), QStringLiteral("完了")) << "the one update file was made";
    const QString errors =
        FromCp932(ReadBytes(IncludeTrailingPathDelimiter(Environment->LogDir) + QStringLiteral("VESMAR_Error.log")));
    EXPECT_TRUE(errors.contains(QStringLiteral(" [FTP] 127.0.0.1:%1 curl ").arg(readOnly.Port()))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("最後の応答: 550"))) << errors.toStdString();
    archives.append(dlg.SendFileName);
    // The counter of the whole table stays for the next try.
    EXPECT_EQ(TIniFile(f.File(QStringLiteral("Vesmar_R.ini"))).ReadInteger(QStringLiteral("AllSendFiles"), QStringLiteral("Slip.db"), -1), 1);

    TVesmarClock::SetFixedNow(EncodeDateTime(2024, 1, 5, 12, 0, 7, 0));
    Environment->FTP.PortNo = good.Port();
    dlg.ButtonOKClick();
    EXPECT_EQ(dlg.ButtonOK->Caption(), QStringLiteral("完了"));
    EXPECT_EQ(dlg.OkTag(), 2);
    EXPECT_TRUE(dlg.LabelResult->text().startsWith(QStringLiteral("データ送信は完了しました。")));
    archives.append(dlg.SendFileName);
    const QString log = dlg.LogLines.join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("\tSTOR VESMAR_DATA_1_20240105_120007_V2.Lzh"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\t○ Slip.db"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("pw-1234"))) << log.toStdString();
    dlg.ButtonOKClick();  // 完了 closes
    return dlg.ModalResult();
  }));
  TSendDlg* dlg = TCustomSmallDlg::Create<TSendDlg>();
  ASSERT_TRUE(dlg->ExecuteSendDataRange(day, day));

  ASSERT_EQ(archives.size(), 2);
  EXPECT_NE(archives[0], archives[1]);
  for (const QString& a : archives) EXPECT_TRUE(QFile::exists(a)) << a.toStdString();
  EXPECT_TRUE(QFile::exists(goodHome.File(QStringLiteral("Customers/Customer_5/Shop_1/VESMAR_DATA_1_20240105_120007_V2.Lzh"))));
  EXPECT_EQ(TIniFile(f.File(QStringLiteral("Vesmar_R.ini"))).ReadInteger(QStringLiteral("AllSendFiles"), QStringLiteral("Slip.db"), -1), 0);
  EXPECT_EQ(FromCp932(ReadBytes(f.File(QStringLiteral("downlist.txt")))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
            (QStringList{QStringLiteral("/Customers/Customer_5/Shop_1/VESMAR_DATA_1_20240105_120000_V2.Lzh"),
                         QStringLiteral("/Customers/Customer_5/Shop_1/VESMAR_DATA_1_20240105_120007_V2.Lzh")}));
  // One completed record of the run, with the period and the last archive.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT \"Status\" || ' ' || \"Kind\" || ' ' || \"FileName\" FROM \"Log_Send\"")).toString(),
            QStringLiteral("0 1 VESMAR_DATA_1_20240105_120007_V2.Lzh"));
  EXPECT_DOUBLE_EQ(f.Value(QStringLiteral("SELECT \"StartDate\" FROM \"Log_Send\"")).toDouble(), day);
  delete dlg;
}

// A failure of several lines (a server that takes no connection) is one line of the send
// log, its line breaks as blanks.
TEST(ExchangeSendDlg, AFailureOfSeveralLinesIsOneLineOfTheSendLog) {
  vesmar::test::ClosedPort closed;
  ExchangeFolder f(QStringLiteral("[FTP]\nServerName=127.0.0.1\nPortNo=%1\nUserName=shop1\nPassword=pw-1234\nPassive=1\n"
                                  "[Backup]\nSendPhoto=0\n")
                       .arg(closed.Port()));
  Environment->Backup.BackupDir = f.File(QStringLiteral("Backup"));
  FixedClock clock(EncodeDateTime(2024, 1, 5, 9, 5, 0, 0));
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TSendDlg&>(form);
    dlg.CBoxSend->setChecked(true);
    dlg.ButtonOKClick();
    const QString told = dlg.LabelUploadResult->toolTip();
    EXPECT_TRUE(told.contains(QStringLiteral("\nFTP サーバー 127.0.0.1 に接続できませんでした。"))) << told.toStdString();
    EXPECT_TRUE(dlg.LogLines.contains(u'\t' + QString(told).replace(u'\n', u' '))) << dlg.LogLines.join(u'\n').toStdString();
    return int(mrCancel);
  }));
  std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
  EXPECT_FALSE(dlg->ExecuteBackup());
}

// The list of changed days goes with the update data from beside the program, where the
// program keeps it while it can write there (the installation's own files go in by their masks).
TEST(ExchangeSendDlg, TheChangedDaysBesideTheProgramGoWithTheUpdateData) {
  ExchangeFolder f(QString(), QStringLiteral("[UpdateFiles]\nSlip.db=Date\n[AllSendFiles]\nSlip.db=1\n"));
  const TDateTime day = EncodeDate(2024, 1, 5);
  f.AddSlip(1, day, day);
  QDir().mkpath(f.File(QStringLiteral("bin")));
  Environment->ProgramDir = f.File(QStringLiteral("bin/"));
  WriteBytes(f.File(QStringLiteral("bin/Modified_Date.txt")), "2024/01/05\r\n");
  FixedClock clock(EncodeDateTime(2024, 1, 5, 12, 0, 0, 0));
  TScriptedDialogs dialogs;
  QString archive;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TSendDlg&>(form);
    dlg.CBoxSend->setChecked(false);
    dlg.ButtonOKClick();
    archive = dlg.SendFileName;
    dlg.ButtonOKClick();
    return dlg.ModalResult();
  }));
  std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
  EXPECT_TRUE(dlg->ExecuteSendDataRange(day, day));
  ASSERT_TRUE(QFile::exists(archive)) << archive.toStdString();
  QStringList names;
  for (const TLhaEntry& e : TLhaReader(archive).Entries()) names << QFileInfo(e.Name).fileName();
  EXPECT_EQ(names.count(QStringLiteral("Modified_Date.txt")), 1) << names.join(u' ').toStdString();
}

// Each mode opens on its own captions and with the start state, whatever the last run left.
TEST(ExchangeSendDlg, EachModeOpensWithItsCaptionsAndTheStartState) {
  struct Row {
    int Mode;
    const char* Archive;  // the caption of the archive step
    const char* Ok;
    const char* Send;
    int Kind;             // of the send log
    const char* Header;
  };
  const Row rows[] = {{0, "送信データの作成", "送信実行", "データを送信する", 1, "データの送信を行います"},
                      {1, "マスターの作成", "送信実行", "データを送信する", 2, "データの送信を行います"},
                      {2, "バックアップの作成", "実行", "バックアップを送信する", 7, "バックアップを行います"}};
  ExchangeFolder f;
  std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
  TScriptedDialogs dialogs;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Mode);
    // As a finished run leaves it.
    dlg->ButtonCancel->setVisible(false);
    dlg->CBoxOpenBackupFolder->setChecked(true);
    dlg->CBoxSend->setChecked(false);
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& d = static_cast<TSendDlg&>(form);
      EXPECT_EQ(d.LabelMakeArchive->text(), QString::fromUtf8(row.Archive));
      EXPECT_EQ(d.ButtonOK->Caption(), QString::fromUtf8(row.Ok));
      EXPECT_EQ(d.CBoxSend->text(), QString::fromUtf8(row.Send));
      EXPECT_TRUE(d.CBoxSend->isChecked());
      EXPECT_FALSE(d.CBoxOpenBackupFolder->isChecked());
      EXPECT_FALSE(d.ButtonCancel->isHidden());
      EXPECT_EQ(d.OkTag(), 1);
      EXPECT_EQ(d.Kind, row.Kind);
      EXPECT_EQ(d.HeaderText(), QString::fromUtf8(row.Header));
      return int(mrCancel);
    }));
    EXPECT_FALSE(dlg->Execute(row.Mode));
  }
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM \"Log_Send\"")).toInt(), 0) << "nothing was run";
}

// The backup page names the last backup only for a time after day 100 (before it none was made).
TEST(ExchangeSendDlg, TheLastBackupLineNamesOnlyABackupThatWasMade) {
  struct Row {
    double Stored;
    const char* Shown;  // the line, or how it begins
  };
  const Row rows[] = {{99, "バックアップは実行されていません"},
                      {100, "バックアップは実行されていません"},
                      {101, "前回のバックアップ：1900年4月10日"},
                      {EncodeDateTime(2024, 1, 5, 9, 5, 0, 0), "前回のバックアップ：2024年1月5日"}};
  ExchangeFolder f(QStringLiteral("[Backup]\nSendPhoto=0\n"));
  std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
  TScriptedDialogs dialogs;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Stored);
    Environment->Backup.LastBackupTime = row.Stored;
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      const QString line = static_cast<TSendDlg&>(form).LabelLastBackup->text();
      EXPECT_TRUE(line.startsWith(QString::fromUtf8(row.Shown))) << line.toStdString();
      return int(mrCancel);
    }));
    EXPECT_FALSE(dlg->ExecuteBackup());
  }
}

namespace {
// Takes the file URLs the program opens (QDesktopServices) while it lives.
class TOpenedFolders : public QTextBrowser {
 public:
  TOpenedFolders() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "setSource"); }
  ~TOpenedFolders() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  QStringList Opened;

 protected:
  void doSetSource(const QUrl& url, QTextDocument::ResourceType) override { Opened << url.toLocalFile(); }
};
}  // namespace

// 「完了」 of a backup with the folder box ticked opens the backup folder; a master send's
// 「完了」 opens nothing, whatever the box says.
TEST(ExchangeSendDlg, OnlyABackupOpensTheBackupFolderAtTheEnd) {
  for (const int mode : {2, 1}) {
    SCOPED_TRACE(mode);
    ExchangeFolder f(QStringLiteral("[Backup]\nSendPhoto=0\n"));
    Environment->Backup.BackupDir = f.File(QStringLiteral("Backup"));
    FixedClock clock(EncodeDateTime(2024, 1, 5, 9, 5, 0, 0));
    TOpenedFolders folders;
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& dlg = static_cast<TSendDlg&>(form);
      dlg.CBoxSend->setChecked(false);
      dlg.ButtonOKClick();
      EXPECT_EQ(dlg.OkTag(), 2) << dlg.LogLines.join(u'\n').toStdString();
      dlg.CBoxOpenBackupFolder->setChecked(true);
      dlg.ButtonOKClick();
      return dlg.ModalResult();
    }));
    std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
    EXPECT_TRUE(mode == 2 ? dlg->ExecuteBackup() : dlg->ExecuteMaster(true));
    EXPECT_EQ(folders.Opened, mode == 2 ? QStringList{Environment->Backup.BackupDir} : QStringList{});
  }
}

// A copy of the backup that fails asks for another folder: 「はい」 chooses one, the copy goes
// there and the folder is kept for the next backups; 「中止」 leaves the backup uncopied and
// asks nothing more.
TEST(ExchangeSendDlg, AFailedCopyAsksForAnotherFolderOrStops) {
  for (const bool another : {false, true}) {
    SCOPED_TRACE(another ? "another folder" : "stopped");
    ExchangeFolder f(QStringLiteral("[Backup]\nSendPhoto=0\n"));
    Environment->Backup.BackupDir = f.File(QStringLiteral("Backup"));
    const QString missing = f.File(QStringLiteral("gone/Copies"));
    const QString chosen = f.File(QStringLiteral("Copies"));
    QDir().mkpath(chosen);
    Environment->Backup.CopyDir = missing;
    FixedClock clock(EncodeDateTime(2024, 1, 5, 9, 5, 0, 0));
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& dlg = static_cast<TSendDlg&>(form);
      dlg.CBoxSend->setChecked(false);
      dlg.CBoxCopy->setChecked(true);
      dialogs.Push(TDialogAnswer::Message(another ? mrYes : mrAbort));
      if (another) dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, chosen + QStringLiteral("/Vesmar_.lzh")));
      dlg.ButtonOKClick();
      dlg.ButtonOKClick();
      return dlg.ModalResult();
    }));
    std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
    EXPECT_TRUE(dlg->ExecuteBackup());
    EXPECT_EQ(dialogs.Log().size(), another ? 3u : 2u) << "the dialog, the question, the folder";
    EXPECT_TRUE(dialogs.Log()[1].Text.startsWith(QStringLiteral("コピーに失敗しました。"))) << dialogs.Log()[1].Text.toStdString();
    EXPECT_EQ(QDir(chosen).entryList(QDir::Files).size(), another ? 1 : 0);
    EXPECT_EQ(Environment->Backup.CopyDir, another ? chosen : missing);
  }
}

// The master data go to the server folder of the choice: "Honsha" when the other shops are to
// receive them, the shop's own folder when they only update the head office; the download
// list names the same folder.
TEST(ExchangeSendDlg, TheMasterDataGoToTheFolderOfTheChosenMasterType) {
  struct Row {
    const char* Name;
    bool UpdateHeadOffice;  // the second choice of the master type
    const char* Folder;
  };
  const Row rows[] = {{"for the other shops too", false, "Honsha"}, {"the head office's own data", true, "Shop_1"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TempFolder home;
    QDir(home.Path()).mkpath(QStringLiteral("Customers/Customer_5"));
    FtpPeer server(home.Path(), QStringLiteral("shop1"), QStringLiteral("pw-1234"));
    ASSERT_GT(server.Port(), 0);
    ExchangeFolder f(QStringLiteral("[FTP]\nServerName=127.0.0.1\nPortNo=%1\nUserName=shop1\nPassword=pw-1234\n"
                                    "Passive=1\nLogEnabled=1\n")
                         .arg(server.Port()));
    FixedClock clock(EncodeDateTime(2024, 1, 5, 12, 0, 0, 0));
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& dlg = static_cast<TSendDlg&>(form);
      EXPECT_TRUE(dlg.RadioMasterType0->isChecked()) << "the first choice is preset";
      if (row.UpdateHeadOffice) dlg.RadioMasterType1->setChecked(true);
      dlg.ButtonOKClick();
      EXPECT_EQ(dlg.ButtonOK->Caption(), QStringLiteral("完了")) << dlg.LogLines.join(u'\n').toStdString();
      dlg.ButtonOKClick();
      return dlg.ModalResult();
    }));
    std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
    ASSERT_TRUE(dlg->ExecuteMaster(true));
    const QString name = QStringLiteral("VESMAR_MASTER_20240105_120000_V2.Lzh");
    const QString folder = QStringLiteral("Customers/Customer_5/") + QLatin1String(row.Folder);
    EXPECT_TRUE(QFile::exists(home.File(folder + u'/' + name)));
    EXPECT_EQ(FromCp932(ReadBytes(f.File(QStringLiteral("downlist.txt")))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
              QStringList{u'/' + folder + u'/' + name});
    EXPECT_EQ(f.Value(QStringLiteral("SELECT \"Kind\" FROM \"Log_Send\"")).toInt(), 2);
  }
}

// A backup sent to the head office says, as one kept here does, that the database was
// checked; with SendPhoto=1 it holds the photos.
TEST(ExchangeSendDlg, ABackupSentToTheHeadOfficeSaysTheDatabaseWasChecked) {
  TempFolder home;
  QDir(home.Path()).mkpath(QStringLiteral("Customers/Customer_5"));
  FtpPeer peer(home.Path(), QStringLiteral("shop1"), QStringLiteral("pw-1234"));
  ASSERT_GT(peer.Port(), 0);
  ExchangeFolder f(QStringLiteral("[FTP]\nServerName=127.0.0.1\nPortNo=%1\nUserName=shop1\nPassword=pw-1234\nPassive=1\n"
                                  "[Backup]\nSendPhoto=1\n")
                       .arg(peer.Port()));
  QDir().mkpath(f.File(QStringLiteral("Photo/00001")));
  WriteBytes(f.File(QStringLiteral("Photo/00001/a.jpg")), "photo");
  Environment->Backup.BackupDir = f.File(QStringLiteral("Backup"));
  FixedClock clock(EncodeDateTime(2024, 1, 5, 9, 5, 0, 0));
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TSendDlg&>(form);
    dlg.CBoxSend->setChecked(true);
    dlg.ButtonOKClick();
    EXPECT_EQ(dlg.LabelResult->text(), QStringLiteral("データ送信は完了しました。\nデータベースを検査し、異常はありませんでした。\n"
                                                      "「完了」ボタンを押してください。"))
        << dlg.LogLines.join(u'\n').toStdString();
    dlg.ButtonOKClick();
    return dlg.ModalResult();
  }));
  std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
  ASSERT_TRUE(dlg->ExecuteBackup());
  QStringList sent;
  for (QDirIterator it(home.File(QStringLiteral("Customers/Customer_5")), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    sent << it.next();
  ASSERT_EQ(sent.size(), 1) << "the backup reached the server";
  EXPECT_EQ(QFileInfo(sent[0]).fileName(), QStringLiteral("VESMAR_BACKUP_1_20240105_090500.lzh"));
  // With SendPhoto=1 the customers' photos go in.
  QStringList names;
  const TLhaReader reader(sent[0]);
  for (const TLhaEntry& e : reader.Entries()) names.append(e.Name);
  EXPECT_TRUE(names.contains(QStringLiteral("Photo/00001/a.jpg"))) << names.join(u' ').toStdString();
}

TEST(ExchangeSendDlg, ABackupWithoutSendingKeepsTheDataAndWritesBackupLog) {
  ExchangeFolder f(QStringLiteral("[Backup]\nBackupDir=%1/Backup\nSendPhoto=0\n[FTP]\nPassword=never-packed\n").arg(QString()));
  WriteBytes(f.File(QStringLiteral("Logs/Old.log")), "old log");
  QDir().mkpath(f.File(QStringLiteral("Photo/00001")));
  WriteBytes(f.File(QStringLiteral("Photo/00001/a.jpg")), "photo");  // left out: SendPhoto=0
  Environment->Backup.BackupDir = f.File(QStringLiteral("Backup"));
  FixedClock clock(EncodeDateTime(2024, 1, 5, 9, 5, 0, 0));
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TSendDlg&>(form);
    dlg.CBoxSend->setChecked(false);
    dlg.ButtonOKClick();
    EXPECT_EQ(dlg.LabelResult->text(), QStringLiteral("バックアップ作成は完了しました。\nデータベースを検査し、異常はありませんでした。\n"
                                                      "「完了」ボタンを押してください。"));
    EXPECT_FALSE(dlg.LogLines.join(u'\n').contains(QStringLiteral("FTP")));
    dlg.ButtonOKClick();
    return dlg.ModalResult();
  }));
  std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
  ASSERT_TRUE(dlg->ExecuteBackup());
  const QString archive = f.File(QStringLiteral("Backup/VESMAR_BACKUP_1_20240105_090500.lzh"));
  ASSERT_TRUE(QFile::exists(archive));
  const ProcessResult t = RunProgram(QStringLiteral("lha"), {QStringLiteral("t"), archive});
  EXPECT_EQ(t.ExitCode, 0) << t.Out.constData();
  const TLhaReader reader(archive);
  QStringList names;
  for (const TLhaEntry& e : reader.Entries()) names.append(e.Name);
  EXPECT_TRUE(names.contains(QStringLiteral("Database/") + QLatin1String(TDbSession::DatabaseFileName))) << names.join(u' ').toStdString();
  EXPECT_TRUE(names.contains(QStringLiteral("Logs/Old.log")));
  EXPECT_TRUE(names.contains(QStringLiteral("Vesmar_J.ini")));
  EXPECT_FALSE(names.contains(QStringLiteral("Photo/00001/a.jpg")));
  for (const TLhaEntry& e : reader.Entries())
    if (e.Name == u"Vesmar_J.ini") {
      EXPECT_FALSE(reader.Extract(e).contains("never-packed"));
    }
  const QString log = FromCp932(ReadBytes(f.File(QStringLiteral("Logs/Backup.log"))));
  EXPECT_TRUE(log.startsWith(QStringLiteral("バックアップの作成 (2024/01/05 09:05:00)"))) << log.toStdString();
  EXPECT_DOUBLE_EQ(Environment->Backup.LastBackupTime, EncodeDateTime(2024, 1, 5, 9, 5, 0, 0));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT \"Kind\" FROM \"Log_Send\"")).toInt(), 7);
}

// The send log names the shop of the run: the current shop, or without one the shop number of
// the settings; a PC that knows neither (number 0) keeps no record.
TEST(ExchangeSendDlg, TheSendLogKeepsARecordOnlyForAKnownShop) {
  struct Row {
    int ShopID;
    const char* Records;
  };
  for (const Row& row : {Row{0, ""}, Row{3, "3 7"}}) {
    SCOPED_TRACE(row.ShopID);
    ExchangeFolder f(QStringLiteral("[Backup]\nSendPhoto=0\n"));
    Environment->Backup.BackupDir = f.File(QStringLiteral("Backup"));
    TShop* const current = CurrentShop;
    struct TShopBack {
      TShop* Shop;
      ~TShopBack() { CurrentShop = Shop; }
    } back{current};
    CurrentShop = nullptr;
    Environment->ShopID = row.ShopID;
    FixedClock clock(EncodeDateTime(2024, 1, 5, 9, 5, 0, 0));
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& dlg = static_cast<TSendDlg&>(form);
      dlg.CBoxSend->setChecked(false);
      dlg.ButtonOKClick();
      dlg.ButtonOKClick();
      return dlg.ModalResult();
    }));
    std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
    EXPECT_TRUE(dlg->ExecuteBackup());
    const QStringList records = [&] {
      QStringList out;
      for (const auto& r : f.Session().SelectRows(QStringLiteral("SELECT \"ShopID\", \"Kind\" FROM \"Log_Send\"")))
        out << r[0].toString() + u' ' + r[1].toString();
      return out;
    }();
    EXPECT_EQ(records.join(u','), QString::fromUtf8(row.Records));
  }
}

// A backup is customer data wherever it goes: the archive and its copy give others nothing,
// whatever the umask. A database that fails the check makes no backup: the staff are told in
// Japanese, the earlier backup stays as it was, the time of the last backup is not moved and
// the copy taken for the check is gone.
TEST(ExchangeSendDlg, BackupsAreCustomerDataAndADamagedDatabaseMakesNone) {
  ExchangeFolder f(QStringLiteral("[Backup]\nSendPhoto=0\n"));
  Environment->Backup.BackupDir = f.File(QStringLiteral("Backup"));
  const QString copyTo = f.File(QStringLiteral("Copies"));
  QDir().mkpath(copyTo);
  Environment->Backup.CopyDir = copyTo;
  // Rows of a table of their own at the end of the file, where the damage goes below.
  f.Exec(QStringLiteral("CREATE TABLE \"Filler\" (\"ID\" INTEGER PRIMARY KEY, \"Memo\" TEXT)"));
  for (int i = 0; i < 300; ++i) f.Exec(QStringLiteral("INSERT INTO \"Filler\" VALUES (?, ?)"), {i, QString(1000, u'x')});
  const auto backup = [&](const TDateTime when, const std::function<void(TSendDlg&)>& check) {
    FixedClock clock(when);
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& dlg = static_cast<TSendDlg&>(form);
      dlg.CBoxSend->setChecked(false);
      dlg.CBoxCopy->setChecked(true);
      check(dlg);
      return dlg.ModalResult();
    }));
    std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
    dlg->ExecuteBackup();
  };
  const mode_t old = ::umask(0);
  const TDateTime first = EncodeDateTime(2024, 1, 5, 9, 5, 0, 0);
  backup(first, [](TSendDlg& dlg) {
    dlg.ButtonOKClick();
    dlg.ButtonOKClick();
  });
  const QString made = f.File(QStringLiteral("Backup/VESMAR_BACKUP_1_20240105_090500.lzh"));
  for (const QString& file : {made, copyTo + QStringLiteral("/VESMAR_BACKUP_1_20240105_090500.lzh")}) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
    EXPECT_EQ(st.st_mode & 07777, 0640u) << file.toStdString();
  }
  ::umask(old);
  const QByteArray madeBytes = ReadBytes(made);

  // 32 KB of noise over the last table's pages, the file's header and size as they were.
  TDbSession::ReleaseThreadSessions();
  {
    QFile db(f.File(QStringLiteral("Database/") + QLatin1String(TDbSession::DatabaseFileName)));
    ASSERT_TRUE(db.open(QIODevice::ReadWrite));
    ASSERT_GT(db.size(), 300 * 1024);
    db.seek(db.size() - 48 * 1024);
    QByteArray noise(32 * 1024, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) & 0xFF);
    db.write(noise);
  }
  backup(EncodeDateTime(2024, 1, 6, 9, 5, 0, 0), [](TSendDlg& dlg) {
    try {
      dlg.ButtonOKClick();
      ADD_FAILURE() << "a backup of a damaged database";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Kind(), TDbErrorKind::Corrupt);
      EXPECT_TRUE(e.Message().contains(QStringLiteral("バックアップを作成しませんでした"))) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QStringLiteral("これまでのバックアップはそのまま残っています"))) << e.Message().toStdString();
      EXPECT_FALSE(e.Detail().isEmpty());
    }
    EXPECT_EQ(dlg.LabelMakeArchiveResult->text(), QStringLiteral("中断"));
    EXPECT_FALSE(dlg.BackupChecked);
    dlg.SetModalResult(mrCancel);
    dlg.done(mrCancel);
  });
  EXPECT_EQ(QDir(f.File(QStringLiteral("Backup"))).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(made).fileName()});
  EXPECT_EQ(QDir(copyTo).entryList(QDir::Files | QDir::Hidden).size(), 1);
  EXPECT_EQ(ReadBytes(made), madeBytes);
  EXPECT_DOUBLE_EQ(Environment->Backup.LastBackupTime, first);
}

// A copy of the database that cannot be taken (a folder lies where the copy goes) stops the
// backup: the step says 中断, the error goes up and no archive is made.
TEST(ExchangeSendDlg, ADatabaseCopyThatCannotBeTakenStopsTheBackup) {
  ExchangeFolder f(QStringLiteral("[Backup]\nSendPhoto=0\n"));
  Environment->Backup.BackupDir = f.File(QStringLiteral("Backup"));
  const QString copy = f.File(QStringLiteral("Backup/.Vesmar.sqlite.snapshot-%1").arg(QCoreApplication::applicationPid()));
  ASSERT_TRUE(QDir().mkpath(copy + QStringLiteral("/inside")));
  FixedClock clock(EncodeDateTime(2024, 1, 5, 9, 5, 0, 0));
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TSendDlg&>(form);
    dlg.CBoxSend->setChecked(false);
    EXPECT_ANY_THROW(dlg.ButtonOKClick());
    EXPECT_EQ(dlg.LabelMakeArchiveResult->text(), QStringLiteral("中断"));
    EXPECT_FALSE(dlg.BackupChecked);
    dlg.SetModalResult(mrCancel);
    dlg.done(mrCancel);
    return int(mrCancel);
  }));
  std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
  EXPECT_FALSE(dlg->ExecuteBackup());
  EXPECT_FALSE(QFile::exists(f.File(QStringLiteral("Backup/VESMAR_BACKUP_1_20240105_090500.lzh"))));
}

// The reminder switched off can be switched on again from the backup page: the days offered
// are the default (or those stored), and the run stores days + 100. The copy target is chosen
// with "参照...", shown with the copy switch.
TEST(ExchangeSendDlg, TheBackupPageTurnsTheReminderBackOnAndChoosesTheCopyTarget) {
  struct Row {
    const char* Name;
    int Stored;      // [Backup] ConfirmType before
    int DaysShown;   // the days control as shown
    bool Tick;       // the user's tick
    int Days;        // days typed, 0: left as shown
    int Saved;       // ConfirmType after the run
  };
  const Row rows[] = {
      {"off, ticked", 0, 30, true, 0, 130},
      {"off, ticked, 7 days", 0, 30, true, 7, 107},
      {"14 days, left", 114, 14, true, 0, 114},
      {"14 days, unticked", 114, 14, false, 0, 0},
      {"1 day, the shortest reminder", 101, 1, true, 0, 101},
      {"a value of 200 reads as 30 days", 200, 30, true, 0, 130},
      {"a value above 200 reads as 30 days", 250, 30, true, 0, 130},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    ExchangeFolder f(QStringLiteral("[Backup]\nConfirmType=%1\nSendPhoto=0\n").arg(row.Stored));
    Environment->Backup.BackupDir = f.File(QStringLiteral("Backup"));
    const QString copyTo = f.File(QStringLiteral("Copies"));
    QDir().mkpath(copyTo);
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& dlg = static_cast<TSendDlg&>(form);
      EXPECT_EQ(dlg.CBoxShowConfirm->isChecked(), row.Stored >= 101);
      EXPECT_EQ(dlg.SBoxConfirmDays->value(), row.DaysShown);
      EXPECT_EQ(dlg.SBoxConfirmDays->isEnabled(), row.Stored >= 101);
      dlg.CBoxShowConfirm->setChecked(row.Tick);
      EXPECT_EQ(dlg.SBoxConfirmDays->isEnabled(), row.Tick);
      EXPECT_EQ(dlg.LabelConfirmDays->text(), QStringLiteral("日毎"));
      if (row.Days) dlg.SBoxConfirmDays->setValue(row.Days);
      // The copy target: hidden without the copy switch, chosen with 参照...
      EXPECT_TRUE(dlg.GroupBackupTarget->isHidden());
      dlg.CBoxCopy->setChecked(true);
      EXPECT_FALSE(dlg.GroupBackupTarget->isHidden());
      EXPECT_EQ(dlg.ButtonBrowse->text(), QStringLiteral("参照..."));
      dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, copyTo + QStringLiteral("/Vesmar_.lzh")));
      dlg.ButtonBrowse->click();
      EXPECT_EQ(dlg.LabelBackupTarget->toolTip(), QDir::toNativeSeparators(copyTo));
      dlg.CBoxSend->setChecked(false);
      dlg.ButtonOKClick();
      dlg.ButtonOKClick();
      return dlg.ModalResult();
    }));
    std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
    ASSERT_TRUE(dlg->ExecuteBackup());
    EXPECT_EQ(TIniFile(Environment->EnvironmentFileName).ReadInteger(QStringLiteral("Backup"), QStringLiteral("ConfirmType"), -1),
              row.Saved);
    EXPECT_EQ(Environment->Backup.CopyDir, copyTo);
    EXPECT_EQ(QDir(copyTo).entryList(QDir::Files).size(), 1) << "the backup was copied to the chosen folder";
  }
}

// The backup at shut-down on an installation without an FTP server: the archive is made,
// nothing is sent (no failure), and one message says where the server is set. The dialog is
// the one of the earlier sends: the backup settings are those stored, not what its last use
// left ticked.
TEST(ExchangeSendDlg, TheReminderBackupWithoutAServerSendsNothingAndSaysWhereToSetIt) {
  ExchangeFolder f(QStringLiteral("[Backup]\nSendPhoto=0\nConfirmType=114\n"));
  Environment->Backup.BackupDir = f.File(QStringLiteral("Backup"));
  ASSERT_FALSE(TSendDlg::FtpServerConfigured()) << Environment->FTP.ServerName.toStdString();
  FixedClock clock(EncodeDateTime(2024, 1, 5, 18, 30, 0, 0));
  TScriptedDialogs dialogs;
  // Shown, the dialog runs at once and closes by itself (it is not left open with the result
  // that the message after it says again).
  bool closedItself = false;
  dialogs.Push(TDialogAnswer::FormDriven([&closedItself](QDialog& form) {
    form.show();
    closedItself = QTest::qWaitFor([&form] { return !form.isVisible(); }, 30000);
    return form.result();
  }));
  dialogs.Push(TDialogAnswer::Message(mrOk));
  std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
  dlg->CBoxShowConfirm->setChecked(false);
  dlg->CBoxSendPhoto->setChecked(true);
  EXPECT_TRUE(dlg->ExecuteBackupFromReminder(true));
  EXPECT_TRUE(closedItself) << "the window closes by itself once the backup is made";
  EXPECT_TRUE(QFile::exists(f.File(QStringLiteral("Backup/VESMAR_BACKUP_1_20240105_183000.lzh"))));
  const TIniFile ini(Environment->EnvironmentFileName);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Backup"), QStringLiteral("ConfirmType"), -1), 114);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Backup"), QStringLiteral("SendPhoto"), -1), 0);
  ASSERT_EQ(dialogs.Log().size(), 2) << "the dialog and one message";
  const QString text = dialogs.Log().back().Text;
  EXPECT_TRUE(text.contains(QStringLiteral("[FTP] ServerName"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QDir::toNativeSeparators(Environment->EnvironmentFileName))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("失敗"))) << text.toStdString();
  EXPECT_FALSE(dlg->LogLines.join(u'\n').contains(QStringLiteral("FTP通信の開始")));
  EXPECT_FALSE(dlg->LabelResult->text().contains(QStringLiteral("失敗")));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT \"Status\" FROM \"Log_Send\"")).toInt(), 0);
  // Said once, in short lines (the file names on lines of their own), by a window that says
  // it makes a backup.
  EXPECT_FALSE(dlg->LabelResult->text().contains(QStringLiteral("[FTP] ServerName"))) << "not twice";
  EXPECT_FALSE(dlg->LabelResult->text().contains(QStringLiteral("「完了」"))) << "the window closes by itself";
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("バックアップ"));
  for (const QString& line : text.split(u'\n'))
    if (!line.contains(u'/')) EXPECT_LE(line.size(), 40) << line.toStdString();
}

// The ranking data of the master send: offered with both [Ranking] switches; rebuilt through
// the builder the shell installs, for the first day of the previous month to today, its
// progress on the first panel; without a builder the box is shown disabled with a hint.
TEST(ExchangeSendDlg, TheMasterSendRebuildsTheRankingsThroughItsBuilder) {
  ExchangeFolder f(QStringLiteral("[Ranking]\nUseGlobalRanking=1\nRankingMaster=1\n"));
  FixedClock clock(EncodeDateTime(2024, 3, 15, 12, 0, 0, 0));
  std::vector<std::pair<TDateTime, TDateTime>> calls;
  struct TBuilderScope {
    ~TBuilderScope() { TSendDlg::SetRankingBuilder(nullptr); }
  } scope;
  TScriptedDialogs dialogs;
  std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
  struct Row {
    const char* Name;
    bool Builder, Tick;
    size_t Calls;
  };
  for (const Row& row : {Row{"no builder", false, false, 0}, Row{"ticked", true, true, 1}, Row{"unticked", true, false, 0}}) {
    SCOPED_TRACE(row.Name);
    calls.clear();
    TSendDlg::SetRankingBuilder(row.Builder ? TSendDlg::TRankingBuilder([&](TDateTime start, TDateTime end, const auto& progress) {
      calls.emplace_back(start, end);
      progress(1, 30, QStringLiteral("店舗ランキングデータ作成中です..."));
      progress(31, 30, QStringLiteral("再来率データ作成中...."));
    })
                                            : TSendDlg::TRankingBuilder());
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& d = static_cast<TSendDlg&>(form);
      EXPECT_FALSE(d.CBoxSendRankingMaster->isHidden());
      EXPECT_EQ(d.CBoxSendRankingMaster->isEnabled(), row.Builder);
      EXPECT_EQ(d.CBoxSendRankingMaster->isChecked(), row.Builder);
      if (!row.Builder) {
        EXPECT_FALSE(d.CBoxSendRankingMaster->toolTip().isEmpty());
      }
      d.CBoxSendRankingMaster->setChecked(row.Tick);
      d.CBoxSend->setChecked(false);
      d.ButtonOKClick();
      EXPECT_EQ(d.PanelMakeUpdate->isHidden(), !row.Tick);
      if (row.Tick) {
        EXPECT_EQ(d.LabelMakeUpdateData->text(), QStringLiteral("ランキングデータ"));
        EXPECT_EQ(d.GaugeMakeUpdateData->value(), 30) << "a position beyond the maximum shows it full";
      }
      d.ButtonOKClick();
      return d.ModalResult();
    }));
    EXPECT_TRUE(dlg->ExecuteMaster(true));
    ASSERT_EQ(calls.size(), row.Calls);
    if (row.Calls) {
      EXPECT_DOUBLE_EQ(calls[0].first, EncodeDate(2024, 2, 1));
      EXPECT_DOUBLE_EQ(calls[0].second, EncodeDate(2024, 3, 15));
    }
  }
  // Without the switches the box is not offered.
  Environment->Ranking.RankingMaster = false;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    EXPECT_TRUE(static_cast<TSendDlg&>(form).CBoxSendRankingMaster->isHidden());
    return static_cast<int>(mrCancel);
  }));
  EXPECT_FALSE(dlg->ExecuteMaster(true));
}

// A backup whose folder cannot be written: the packing fails past the per-table guard, the
// error goes up once to the application's handler (the dialog shows nothing of its own), the
// button stays "実行" and enabled, and once the folder can be written the same button makes
// the backup.
TEST(ExchangeSendDlg, ABackupThatCannotBeWrittenLeavesTheButtonForARetry) {
  ExchangeFolder f(QStringLiteral("[Backup]\nSendPhoto=0\n"));
  const QString blocked = f.File(QStringLiteral("Backup"));
  WriteBytes(blocked, "a file where the folder should be");
  Environment->Backup.BackupDir = blocked;
  Environment->Backup.LastBackupTime = 0;
  FixedClock clock(EncodeDateTime(2024, 1, 5, 9, 5, 0, 0));
  TScriptedDialogs dialogs;
  QStringList errors;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TSendDlg&>(form);
    dlg.CBoxSend->setChecked(false);
    auto click = [&] {
      try {
        dlg.ButtonOK->Click();
      } catch (const Exception& e) {
        errors.append(e.Message());
      }
    };
    click();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(dlg.ButtonOK->isEnabled());
    EXPECT_EQ(dlg.OkTag(), 1);
    EXPECT_EQ(dlg.ButtonOK->Caption(), QStringLiteral("実行"));
    EXPECT_EQ(dlg.LabelMakeArchiveResult->text(), QStringLiteral("中断"));
    EXPECT_DOUBLE_EQ(Environment->Backup.LastBackupTime, 0) << "no backup was made";

    QFile::remove(blocked);
    click();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(dlg.ButtonOK->Caption(), QStringLiteral("完了"));
    EXPECT_EQ(dlg.OkTag(), 2);
    click();  // 完了 closes
    return dlg.ModalResult();
  }));
  std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
  ASSERT_TRUE(dlg->ExecuteBackup());
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("出力先のフォルダを確認してください"))) << errors[0].toStdString();
  EXPECT_EQ(dialogs.Log().size(), 1) << "no message of the dialog's own";
  EXPECT_TRUE(QFile::exists(f.File(QStringLiteral("Backup/VESMAR_BACKUP_1_20240105_090500.lzh"))));
  EXPECT_DOUBLE_EQ(Environment->Backup.LastBackupTime, EncodeDateTime(2024, 1, 5, 9, 5, 0, 0));
}

// The partner organisation's files of a send, through the ranking upload the shell installs:
// the day files with every update-data run, the shop and staff files from the master PC or
// until the first send, and in a master run; the ranking sender after an upload that
// succeeded, SendCount raised in the main INI file. A failure of the team files is told once
// and the archive still goes; a sender that cannot start leaves SendCount.
TEST(ExchangeSendDlg, TheTeamFilesGoWithTheSendAndTheSenderStartsAfterTheUpload) {
  TempFolder goodHome, readOnlyHome;
  for (const TempFolder* home : {&goodHome, &readOnlyHome}) QDir(home->Path()).mkpath(QStringLiteral("Customers/Customer_5"));
  FtpPeer good(goodHome.Path(), QStringLiteral("shop1"), QStringLiteral("pw-1234"));
  FtpPeer readOnly(readOnlyHome.Path(), QStringLiteral("shop1"), QStringLiteral("pw-1234"), QStringLiteral("elr"));
  ASSERT_GT(good.Port(), 0);
  ASSERT_GT(readOnly.Port(), 0);
  struct Row {
    const char* Name;
    int Mode;            // 0 update data, 1 master data
    const char* Ini;     // more lines of Vesmar_J.ini
    bool UploadFails;
    bool WriterFails;    // after one file
    bool WritesNothing;  // no file at all
    bool SenderStarts;
    const char* Calls;   // slips/masters of the writer's call, "" without one
    int SendCountAfter;
  };
  const Row rows[] = {
      {"front desk after its first send", 0, "[ApplicationKind]\nFRONT=1\n[GVXRanking]\nSendCount=3\n", false, false, false, true, "10", 4},
      {"front desk after one send", 0, "[ApplicationKind]\nFRONT=1\n[GVXRanking]\nSendCount=1\n", false, false, false, true, "10", 2},
      {"front desk before its first send", 0, "[ApplicationKind]\nFRONT=1\n[GVXRanking]\nSendCount=0\n", false, false, false, true, "11", 1},
      {"master PC", 0, "[ApplicationKind]\nFRONT=1\nADMIN=1\n[GVXRanking]\nSendCount=3\n", false, false, false, true, "11", 4},
      {"master data", 1, "[ApplicationKind]\nFRONT=1\n[GVXRanking]\nSendCount=3\n", false, false, false, true, "01", 4},
      {"switched off", 0, "[GVXRanking]\nEnabled=0\nSendCount=3\n", false, false, false, true, "", 3},
      {"failed upload", 0, "[GVXRanking]\nSendCount=3\n", true, false, false, true, "10", 3},
      {"sender missing", 0, "[GVXRanking]\nSendCount=3\n", false, false, false, false, "10", 3},
      {"writer fails", 0, "[GVXRanking]\nSendCount=3\n", false, true, false, true, "10", 4},
      {"no slips in the range", 0, "[GVXRanking]\nSendCount=3\n", false, false, true, true, "10", 3},
  };
  struct TUploadScope {
    ~TUploadScope() { TSendDlg::SetRankingUpload({}); }
  } scope;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    ExchangeFolder f(QStringLiteral("[FTP]\nServerName=127.0.0.1\nPortNo=%1\nUserName=shop1\nPassword=pw-1234\nPassive=1\n")
                         .arg(row.UploadFails ? readOnly.Port() : good.Port()) +
                     QString::fromUtf8(row.Ini));
    FixedClock clock(EncodeDateTime(2024, 1, 5, 12, 0, 0, 0));
    QStringList calls;
    int senders = 0;
    TSendDlg::SetRankingUpload(
        {[&](TDateTime start, TDateTime end, bool slips, bool masters, QStringList& files) {
           calls << QStringLiteral("%1%2").arg(int(slips)).arg(int(masters));
           if (slips) {
             EXPECT_DOUBLE_EQ(start, EncodeDate(2024, 1, 4));
             EXPECT_DOUBLE_EQ(end, EncodeDate(2024, 1, 5));
           }
           if (row.WritesNothing) return;
           files << f.File(QStringLiteral("upload/slip_1_20240104_20240105_120000.csv"));
           if (row.WriterFails)
             throw Exception(QStringLiteral("設定 [GVXRanking] LargeCategoryID_Cut の値 13 は使えません。\n設定を直してください。"));
           if (masters) files << f.File(QStringLiteral("upload/shop_1_20240105_120000.csv"));
         },
         [&](QString& error) {
           ++senders;
           if (!row.SenderStarts) error = QStringLiteral("プログラム「gvx_send.exe」が見つかりません。");
           return row.SenderStarts;
         }});
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& dlg = static_cast<TSendDlg&>(form);
      if (row.WriterFails) dialogs.Push(TDialogAnswer::Message(mrOk));
      dlg.ButtonOKClick();
      const QString log = dlg.LogLines.join(u'\n');
      const bool started = *row.Calls && !row.UploadFails && !row.WritesNothing && row.SenderStarts;
      EXPECT_EQ(log.contains(QStringLiteral("\tランキングデータの送信プログラムを起動しました")), started) << log.toStdString();
      if (row.WritesNothing) {
        EXPECT_FALSE(log.contains(QStringLiteral("\tslip_"))) << log.toStdString();
      } else if (*row.Calls) {
        EXPECT_TRUE(log.contains(QStringLiteral("ランキングデータの作成 (2024/01/05 12:00:00)\n\tslip_1_20240104_20240105_120000.csv")))
            << log.toStdString();
        EXPECT_EQ(log.contains(QStringLiteral("\tshop_1_20240105_120000.csv")), QString::fromUtf8(row.Calls).endsWith(u'1') && !row.WriterFails);
      } else {
        EXPECT_FALSE(log.contains(QStringLiteral("ランキングデータ"))) << log.toStdString();
      }
      EXPECT_EQ(dlg.ButtonOK->Caption(), row.UploadFails ? QStringLiteral("再試行") : QStringLiteral("完了")) << log.toStdString();
      EXPECT_EQ(dlg.LabelResult->text().contains(QStringLiteral("送信プログラムを起動できませんでした")), !row.SenderStarts);
      if (row.WriterFails) {
        EXPECT_TRUE(dlg.LogLines.contains(QStringLiteral("\t× 設定 [GVXRanking] LargeCategoryID_Cut の値 13 は使えません。 設定を直してください。")))
            << log.toStdString();
      }
      if (!row.SenderStarts) {
        EXPECT_TRUE(log.contains(QStringLiteral("gvx_send.exe"))) << log.toStdString();
      }
      if (!row.UploadFails) dlg.ButtonOKClick();
      return row.UploadFails ? int(mrCancel) : dlg.ModalResult();
    }));
    std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
    if (row.Mode == 0)
      dlg->ExecuteSendDataRange(EncodeDate(2024, 1, 4), EncodeDate(2024, 1, 5));
    else
      dlg->ExecuteMaster(true);
    EXPECT_EQ(calls.join(u' '), QString::fromUtf8(row.Calls));
    EXPECT_EQ(senders, *row.Calls && !row.UploadFails && !row.WritesNothing ? 1 : 0);
    EXPECT_EQ(TIniFile(Environment->EnvironmentFileName).ReadInteger(QStringLiteral("GVXRanking"), QStringLiteral("SendCount"), -1),
              row.SendCountAfter);
    EXPECT_EQ(Environment->GVXRanking.SendCount, row.SendCountAfter);
    // The warning of a failed writer is the one message besides the dialog.
    ASSERT_EQ(dialogs.Log().size(), row.WriterFails ? 2u : 1u);
    if (row.WriterFails) {
      EXPECT_TRUE(dialogs.Log().back().Text.contains(QStringLiteral("LargeCategoryID_Cut"))) << dialogs.Log().back().Text.toStdString();
      EXPECT_TRUE(QFile::exists(goodHome.File(QStringLiteral("Customers/Customer_5/Shop_1/VESMAR_DATA_1_20240105_120000_V2.Lzh"))));
    }
  }
}

// The dialog is one for the run of the program: a second send without team files starts no
// sender on the files of the first.
TEST(ExchangeSendDlg, ASecondSendForgetsTheTeamFilesOfTheFirst) {
  TempFolder home;
  QDir(home.Path()).mkpath(QStringLiteral("Customers/Customer_5"));
  FtpPeer ftp(home.Path(), QStringLiteral("shop1"), QStringLiteral("pw-1234"));
  ASSERT_GT(ftp.Port(), 0);
  ExchangeFolder f(QStringLiteral("[FTP]\nServerName=127.0.0.1\nPortNo=%1\nUserName=shop1\nPassword=pw-1234\nPassive=1\n"
                                  "[GVXRanking]\nSendCount=3\n")
                       .arg(ftp.Port()));
  FixedClock clock(EncodeDateTime(2024, 1, 5, 12, 0, 0, 0));
  struct TUploadScope {
    ~TUploadScope() { TSendDlg::SetRankingUpload({}); }
  } scope;
  int writes = 0, senders = 0;
  TSendDlg::SetRankingUpload({[&](TDateTime, TDateTime, bool, bool, QStringList& files) {
                                if (++writes == 1) files << f.File(QStringLiteral("upload/slip_1_20240104_20240105_120000.csv"));
                              },
                              [&](QString&) {
                                ++senders;
                                return true;
                              }});
  std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& d = static_cast<TSendDlg&>(form);
      d.ButtonOKClick();
      d.ButtonOKClick();
      return d.ModalResult();
    }));
    dlg->ExecuteSendDataRange(EncodeDate(2024, 1, 4), EncodeDate(2024, 1, 5));
    EXPECT_EQ(senders, 1);
  }
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(Environment->GVXRanking.SendCount, 4);
}
