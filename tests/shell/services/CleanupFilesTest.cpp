#include "shell/services/CleanupFiles.h"

#include "platform/inifile/IniFiles.h"
#include "shell/services/CleanupDlg.h"
#include "ui/controls/VesmarDialogs.h"

#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace vesmar::test;

namespace {

// A program folder with every kind of leftover, a backup folder, and a folder outside that
// links point into.
class CleanupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    P = Root.Path() + QStringLiteral("/Program/");
    for (const char* d : {"Temp/sub", "Received/Honsha/deep", "Backup", "Logs", "Database"})
      QDir().mkpath(P + QString::fromLatin1(d));
    Outside = Root.Path() + QStringLiteral("/Outside/");
    QDir().mkpath(Outside);
    for (const char* f :
         {"Temp/work1.db", "Temp/.hidden", "Temp/noext", "Temp/sub/insub.txt", "Received/a.txt",
          "Received/Honsha/b.dat", "Received/Honsha/c.LZH", "Received/Honsha/deep/d.lzh", "Received/e.lzhx",
          "_QSQ001.DB", "_qsq002.px", "Program_Ver_2.0.ini", "Files.txt", "History_1.txt", "History_1.log",
          "keep.txt", "Vesmar_J.ini", "vesmar_master.ini", "Database/Slip.db"})
      File(P + QString::fromLatin1(f), 1500);
    File(Outside + QStringLiteral("victim.txt"), 10);
    File(Outside + QStringLiteral("VESMAR_BACKUP_9_outside.lzh"), 10);
    QFile::link(Outside + QStringLiteral("victim.txt"), P + QStringLiteral("Temp/link.txt"));
    QFile::link(Outside, P + QStringLiteral("Received/outdir"));
    QFile::link(Outside + QStringLiteral("VESMAR_BACKUP_9_outside.lzh"),
                P + QStringLiteral("Backup/VESMAR_BACKUP_9_link.lzh"));
    Folders.TempDir = P + QStringLiteral("Temp/");
    Folders.InstallationDir = P;
    Folders.BackupDir = P + QStringLiteral("Backup/");
    Folders.LogDir = P + QStringLiteral("Logs/");
    Folders.DatabaseDir = P + QStringLiteral("Database/");
  }
  static void File(const QString& path, int size, int daysOld = 0) {
    WriteBytes(path, QByteArray(size, 'x'));
    if (daysOld) {
      QFile f(path);
      f.open(QIODevice::ReadWrite);
      f.setFileTime(QDateTime::currentDateTime().addDays(-daysOld), QFileDevice::FileModificationTime);
    }
  }
  QStringList Names(const TCleanupFiles* kind) const {
    QStringList names;
    for (const TCleanupFile& f : kind->Files) names << QDir(P).relativeFilePath(f.Path);
    return names;
  }
  // The log as lines, decoded from CP932 by iconv.
  static QStringList LogLines(const QString& file) {
    const ProcessResult r = RunProgram(
        QStringLiteral("iconv"),
        {QStringLiteral("-f"), QStringLiteral("CP932"), QStringLiteral("-t"), QStringLiteral("UTF-8"), file});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    QString text = QString::fromUtf8(r.Out);
    if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
    return text.split(QStringLiteral("\r\n"));
  }

  TempFolder Root;
  QString P, Outside;
  TCleanupFolders Folders;
};

TEST_F(CleanupTest, KindsListTheirFilesAndNoLinks) {
  File(P + QStringLiteral("Backup/VESMAR_BACKUP_1_old.lzh"), 4096, 20);
  File(P + QStringLiteral("Backup/VESMAR_BACKUP_1_newest.lzh"), 4096, 1);
  File(P + QStringLiteral("Backup/vesmar_backup_1_older.LZH"), 4096, 40);
  File(P + QStringLiteral("Backup/other.lzh"), 4096, 50);
  TCleanupFilesList list;
  list.CollectFiles(Folders);
  struct Row {
    int ID;
    const char* Caption;
    QStringList Files;
    bool Checked;
  };
  const Row rows[] = {
      {1, "一時作業ファイル", {"Temp/.hidden", "Temp/noext", "Temp/work1.db"}, true},
      {2, "受信展開ファイル", {"Received/a.txt", "Received/e.lzhx", "Received/Honsha/b.dat"}, true},
      {3,
       "不要な作業ファイル",
       {"_qsq002.px", "_QSQ001.DB", "Files.txt", "History_1.txt", "Program_Ver_2.0.ini", "vesmar_master.ini"},
       true},
      {4, "古いバックアップ", {"Backup/VESMAR_BACKUP_1_old.lzh", "Backup/vesmar_backup_1_older.LZH"}, false},
      {5, "受信ファイル", {"Received/Honsha/c.LZH", "Received/Honsha/deep/d.lzh"}, false},
  };
  ASSERT_EQ(list.Count(), 5);
  for (const Row& r : rows) {
    const TCleanupFiles* kind = list.FindByID(r.ID);
    ASSERT_NE(kind, nullptr) << r.ID;
    EXPECT_EQ(kind->GetCaption(), QString::fromUtf8(r.Caption)) << r.ID;
    QStringList got = Names(kind), want = r.Files;
    got.sort(Qt::CaseInsensitive);
    want.sort(Qt::CaseInsensitive);
    EXPECT_EQ(got, want) << r.ID;
    EXPECT_EQ(kind->Checked, r.Checked) << r.ID;
  }
  EXPECT_EQ(CleanupSizeText(FOUND(list.FindByID(4))->TotalSize()), QStringLiteral("8KB"));

  // Everything checked and deleted: only the listed files go.
  list.CheckOnly({1, 2, 3, 4, 5});
  int calls = 0;
  EXPECT_TRUE(list.DeleteFiles(QString(), Folders.LogDir, [&](int count, int done) {
    EXPECT_EQ(count, 16);
    EXPECT_EQ(done, ++calls);
    return true;
  }));
  for (const char* kept : {"keep.txt", "Vesmar_J.ini", "History_1.log", "Database/Slip.db",
                           "Temp/sub/insub.txt", "Backup/VESMAR_BACKUP_1_newest.lzh", "Backup/other.lzh"})
    EXPECT_TRUE(QFile::exists(P + QString::fromLatin1(kept))) << kept;
  EXPECT_TRUE(QFile::exists(Outside + QStringLiteral("victim.txt")));
  EXPECT_TRUE(QFile::exists(Outside + QStringLiteral("VESMAR_BACKUP_9_outside.lzh")));
  EXPECT_TRUE(QFileInfo(P + QStringLiteral("Temp/link.txt")).isSymLink());
  for (const Row& r : rows)
    for (const QString& f : r.Files) EXPECT_FALSE(QFile::exists(P + f)) << f.toStdString();

  const QStringList logs = QDir(Folders.LogDir).entryList({QStringLiteral("Cleanup_*.log")}, QDir::Files);
  ASSERT_EQ(logs.size(), 1);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Cleanup_\\d{8}_\\d{6}\\.log$")).match(logs[0]).hasMatch());
  const QStringList lines = LogLines(Folders.LogDir + logs[0]);
  ASSERT_EQ(lines.size(), 2 + 16 + 2);
  EXPECT_EQ(lines[0], QStringLiteral("クリーンアップ"));
  EXPECT_EQ(lines[1], QStringLiteral("------------------"));
  EXPECT_EQ(lines[2], QStringLiteral("○削除成功：") + P + QStringLiteral("Temp/.hidden"));
  EXPECT_EQ(lines[18], QString());
  EXPECT_EQ(lines[19], QStringLiteral("完了しました"));
}

TEST_F(CleanupTest, AFolderSwappedForALinkIsNotFollowed) {
  TCleanupFilesList list;
  list.CollectFiles(Folders);
  list.CheckOnly({2});
  // Between listing and deleting, a sub-folder is replaced by a link to the outside
  // folder, which holds a file of the same name.
  QDir(P + QStringLiteral("Received/Honsha")).removeRecursively();
  QFile::link(Outside, P + QStringLiteral("Received/Honsha"));
  File(Outside + QStringLiteral("b.dat"), 10);
  EXPECT_TRUE(list.DeleteFiles(Folders.LogDir + QStringLiteral("swap.log"), Folders.LogDir));
  EXPECT_TRUE(QFile::exists(Outside + QStringLiteral("b.dat")));
  const QStringList lines = LogLines(Folders.LogDir + QStringLiteral("swap.log"));
  EXPECT_TRUE(lines.contains(QStringLiteral("×削除失敗：") + P + QStringLiteral("Received/Honsha/b.dat")));
  EXPECT_TRUE(lines.contains(QStringLiteral("○削除成功：") + P + QStringLiteral("Received/a.txt")));
}

TEST_F(CleanupTest, EdgeCasesOfTheRun) {
  // A single backup is the newest: nothing of kind 4.
  File(P + QStringLiteral("Backup/VESMAR_BACKUP_1_only.lzh"), 4096, 3);
  // The temporary-files kind pointing at the program folder lists nothing.
  TCleanupFolders guarded = Folders;
  guarded.TempDir = P;
  TCleanupFilesList list;
  list.CollectFiles(guarded);
  EXPECT_TRUE(FOUND(list.FindByID(1))->Files.isEmpty());
  EXPECT_TRUE(FOUND(list.FindByID(4))->Files.isEmpty());
  EXPECT_EQ(CleanupSizeText(FOUND(list.FindByID(4))->TotalSize()), QStringLiteral("0KB"));

  // Nothing checked: the log holds the header, an empty line and the end.
  list.CheckOnly({});
  bool ok = false;
  EXPECT_EQ(CleanupMessage(list.CheckedSize(), &ok), QStringLiteral("削除するファイルを選択してください。"));
  EXPECT_FALSE(ok);
  EXPECT_TRUE(list.DeleteFiles(Folders.LogDir + QStringLiteral("empty.log"), Folders.LogDir));
  EXPECT_EQ(LogLines(Folders.LogDir + QStringLiteral("empty.log")),
            (QStringList{QStringLiteral("クリーンアップ"), QStringLiteral("------------------"), QString(),
                         QStringLiteral("完了しました")}));

  // Stopped after the first file: the rest stays.
  list.CollectFiles(Folders);
  list.CheckOnly({3});
  EXPECT_EQ(CleanupMessage(list.CheckedSize()),
            QStringLiteral("9 KBの空き容量が増えます。よろしければ「OK」を押してください。"));
  EXPECT_FALSE(list.DeleteFiles(Folders.LogDir + QStringLiteral("abort.log"), Folders.LogDir,
                                [](int, int) { return false; }));
  const QStringList lines = LogLines(Folders.LogDir + QStringLiteral("abort.log"));
  ASSERT_EQ(lines.size(), 5);
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("○削除成功：")));
  EXPECT_EQ(lines[4], QStringLiteral("中断しました"));
  list.CollectFiles(Folders);
  EXPECT_EQ(FOUND(list.FindByID(3))->Files.size(), 5);
}

TEST_F(CleanupTest, KindsTakingEveryFileRefuseTheProgramsOwnFolders) {
  const QString R = Root.Path() + u'/';
  Folders.PhotoDir = R + QStringLiteral("Photo/");
  Folders.CameraPhotoDir = R + QStringLiteral("Camera/");
  Folders.LabelDir = P + QStringLiteral("Labels/");
  Folders.LockFileDir = P + QStringLiteral("Database/Locks/");
  Folders.IniDir = R + QStringLiteral("Ini/");
  Folders.HomeDir = R + QStringLiteral("Home/");
  // One file in every guarded folder; none of them may ever go.
  QStringList keep{P + QStringLiteral("keep.txt"), P + QStringLiteral("Database/Slip.db")};
  for (const QString* dir : {&Folders.LogDir, &Folders.PhotoDir, &Folders.CameraPhotoDir, &Folders.LabelDir,
                             &Folders.LockFileDir, &Folders.BackupDir, &Folders.IniDir, &Folders.HomeDir}) {
    QDir().mkpath(*dir);
    keep << *dir + QStringLiteral("keep.dat");
    File(keep.last(), 10);
  }
  QDir().mkpath(R + QStringLiteral("RealData"));
  keep << R + QStringLiteral("RealData/Customer.db");
  File(keep.last(), 10);
  QFile::link(R + QStringLiteral("RealData"), R + QStringLiteral("DataLink"));
  QFile::link(P, R + QStringLiteral("via"));

  struct Row {
    const char* Name;
    std::function<void(TCleanupFolders&)> Adjust;
    bool TempListed;
    bool ReceivedListed;
  };
  auto temp = [&](const QString& dir) { return [dir](TCleanupFolders& f) { f.TempDir = dir; }; };
  const Row rows[] = {
      {"the program folder", temp(P), false, true},
      {"the data folder", temp(P + QStringLiteral("Database/")), false, true},
      {"the log folder", temp(P + QStringLiteral("Logs/")), false, true},
      {"the photo folder", temp(R + QStringLiteral("Photo/")), false, true},
      {"the camera's photo folder", temp(R + QStringLiteral("Camera/")), false, true},
      {"the label folder", temp(P + QStringLiteral("Labels/")), false, true},
      {"the lock folder", temp(P + QStringLiteral("Database/Locks/")), false, true},
      {"the backup folder", temp(P + QStringLiteral("Backup/")), false, true},
      {"the INI file's folder", temp(R + QStringLiteral("Ini/")), false, true},
      {"the home folder", temp(R + QStringLiteral("Home/")), false, true},
      {"a folder above them all", temp(R), false, true},
      {"a dotted path to the data folder", temp(P + QStringLiteral("Temp/../Database/")), false, true},
      {"the data folder through a linked parent", temp(R + QStringLiteral("via/Database/")), false, true},
      {"the target of a linked data folder",
       [&](TCleanupFolders& f) {
         f.DatabaseDir = R + QStringLiteral("DataLink/");
         f.TempDir = R + QStringLiteral("RealData/");
       },
       false, true},
      {"the data folder inside the received folder",
       [&](TCleanupFolders& f) {
         f.DatabaseDir = P + QStringLiteral("Received/Honsha/");
         f.TempDir = P + QStringLiteral("Temp/");
       },
       true, false},
      {"a folder inside the program folder", temp(P + QStringLiteral("Temp/")), true, true},
      {"a folder inside the home folder", temp(R + QStringLiteral("Home/tmp/")), true, true},
      {"a folder beside them", temp(R + QStringLiteral("Other/")), true, true},
      {"a name that only begins like the program folder's", temp(R + QStringLiteral("Prog/")), true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TCleanupFolders folders = Folders;
    r.Adjust(folders);
    QDir().mkpath(folders.TempDir);
    const QString marker = folders.TempDir + QStringLiteral("zz_marker.tmp");
    File(marker, 10);
    const QStringList received{P + QStringLiteral("Received/zz_received.txt"),
                               P + QStringLiteral("Received/Honsha/b.dat")};
    for (const QString& f : received) File(f, 10);
    TCleanupFilesList list;
    list.CollectFiles(folders);
    EXPECT_EQ(FOUND(list.FindByID(1))->Files.isEmpty(), !r.TempListed);
    EXPECT_EQ(FOUND(list.FindByID(2))->Files.isEmpty(), !r.ReceivedListed);

    // The silent run at close deletes exactly what was listed.
    EXPECT_TRUE(CleanupOnTerminate(folders));
    EXPECT_EQ(QFile::exists(marker), !r.TempListed);
    for (const QString& f : received) EXPECT_EQ(QFile::exists(f), !r.ReceivedListed) << f.toStdString();
    for (const QString& k : keep) EXPECT_TRUE(QFile::exists(k)) << k.toStdString();
    QFile::remove(marker);
  }
}

TEST_F(CleanupTest, ProgramEndDeletesTheFirstThreeKindsWhateverIsChecked) {
  File(P + QStringLiteral("Backup/VESMAR_BACKUP_1_old.lzh"), 10, 20);
  File(P + QStringLiteral("Backup/VESMAR_BACKUP_1_new.lzh"), 10, 1);
  // The user had unchecked kinds 1 to 3 and checked 4 and 5.
  WriteBytes(P + QStringLiteral("Vesmar_J.ini"),
             "[Cleanup]\r\nCleanup_1=0\r\nCleanup_2=0\r\nCleanup_3=0\r\nCleanup_4=1\r\nCleanup_5=1\r\n");
  TCleanupFilesList checks;
  checks.LoadChecks(P + QStringLiteral("Vesmar_J.ini"));
  EXPECT_FALSE(FOUND(checks.FindByID(1))->Checked);
  EXPECT_TRUE(FOUND(checks.FindByID(5))->Checked);
  EXPECT_TRUE(CleanupOnTerminate(Folders));
  EXPECT_FALSE(QFile::exists(P + QStringLiteral("Temp/work1.db")));
  EXPECT_FALSE(QFile::exists(P + QStringLiteral("Received/a.txt")));
  EXPECT_FALSE(QFile::exists(P + QStringLiteral("_QSQ001.DB")));
  EXPECT_TRUE(QFile::exists(P + QStringLiteral("Backup/VESMAR_BACKUP_1_old.lzh")));
  EXPECT_TRUE(QFile::exists(P + QStringLiteral("Received/Honsha/c.LZH")));
  const QStringList lines = LogLines(Folders.LogDir + QStringLiteral("Cleanup_OnTerminate.log"));
  EXPECT_EQ(lines.first(), QStringLiteral("クリーンアップ"));
  EXPECT_EQ(lines.last(), QStringLiteral("完了しました"));
}

// The statement trace of every ranking rebuild goes at program end once it is older than
// the days kept (by the time in its name); the other files of the log folder stay.
TEST_F(CleanupTest, ProgramEndRemovesRankingTracesOlderThanTheDaysKept) {
  FixedClock clock(EncodeDate(2024, 6, 30) + 0.5);  // 12:00
  struct Row {
    const char* Name;
    bool Removed;
  };
  const Row rows[] = {
      {"ReturnByStaff_CustomerTypes_20240530_120000.txt", true},
      {"ReturnByStaff_CustomerTypes_20240531_115959.txt", true},  // a second more than 30 days
      {"returnbystaff_customertypes_20240101_000000.TXT", true},
      {"ReturnByStaff_CustomerTypes_20240531_120000.txt", false},  // 30 days exactly
      {"ReturnByStaff_CustomerTypes_20240629_093005.txt", false},
      {"ReturnByStaff_CustomerTypes_20241399_000000.txt", false},  // no time the program writes
      {"ReturnByStaff_CustomerTypes_20240101_000000.log", false},
      {"ReturnByStaff_CustomerTypes_20240101_000000.txt.bak", false},
      {"xReturnByStaff_CustomerTypes_20240101_000000.txt", false},
      {"ReturnByStaff_CustomerTypes_2024010_0000000.txt", false},
      {"VESMAR_Error.log", false},
  };
  for (const Row& r : rows) File(Folders.LogDir + QString::fromLatin1(r.Name), 10, 60);
  // A trace in the program folder is no concern of the log folder's clean-up.
  File(P + QStringLiteral("ReturnByStaff_CustomerTypes_20240101_000000.txt"), 10);
  TCleanupFilesList list;
  list.CollectFiles(Folders);
  EXPECT_EQ(list.FindByID(3)->Files.size(), 6 + 3) << "kind 3 lists them beside its own files";
  EXPECT_TRUE(CleanupOnTerminate(Folders));
  for (const Row& r : rows)
    EXPECT_EQ(QFile::exists(Folders.LogDir + QString::fromLatin1(r.Name)), !r.Removed) << r.Name;
  EXPECT_TRUE(QFile::exists(P + QStringLiteral("ReturnByStaff_CustomerTypes_20240101_000000.txt")));
  const QStringList lines = LogLines(Folders.LogDir + QStringLiteral("Cleanup_OnTerminate.log"));
  EXPECT_TRUE(lines.contains(QStringLiteral("○削除成功：") + Folders.LogDir +
                             QStringLiteral("ReturnByStaff_CustomerTypes_20240530_120000.txt")));
  EXPECT_EQ(lines.last(), QStringLiteral("完了しました"));

  // Each field of the time in the name counts: 30 days before 12:34:56.
  const TDateTime now = EncodeDate(2024, 6, 30) + EncodeTime(12, 34, 56, 0);
  const std::pair<const char*, bool> times[] = {
      {"ReturnByStaff_CustomerTypes_20240531_123455.txt", true},
      {"ReturnByStaff_CustomerTypes_20240531_123457.txt", false},
      {"ReturnByStaff_CustomerTypes_20240531_123356.txt", true},
      {"ReturnByStaff_CustomerTypes_20240531_123556.txt", false},
      {"ReturnByStaff_CustomerTypes_20240531_113456.txt", true},
      {"ReturnByStaff_CustomerTypes_20240531_133456.txt", false},
      {"ReturnByStaff_CustomerTypes_20240530_235959.txt", true},
      {"ReturnByStaff_CustomerTypes_20240601_000000.txt", false},
      {"ReturnByStaff_CustomerTypes_20230631_123456.txt", false},  // no such day
  };
  for (const auto& [name, old] : times)
    EXPECT_EQ(CleanupIsOldTrace(QString::fromLatin1(name), now), old) << name;

  // Without a log folder nothing of it is listed.
  TCleanupFolders without = Folders;
  without.LogDir.clear();
  list.CollectFiles(without);
  EXPECT_EQ(list.FindByID(3)->Files.size(), 0) << "the program folder's own files went already";
}

// A log that cannot be written (its folder would lie below a file) does not stop the run.
TEST_F(CleanupTest, ALogThatCannotBeWrittenDoesNotStopTheDeletion) {
  TCleanupFilesList list;
  list.CollectFiles(Folders);
  list.CheckOnly({1, 3});
  bool completed = false;
  EXPECT_NO_THROW(completed = list.DeleteFiles(P + QStringLiteral("keep.txt/Cleanup.log"), Folders.LogDir));
  EXPECT_TRUE(completed);
  EXPECT_FALSE(QFile::exists(P + QStringLiteral("Temp/work1.db")));
  EXPECT_FALSE(QFile::exists(P + QStringLiteral("_QSQ001.DB")));
  EXPECT_TRUE(QFile::exists(P + QStringLiteral("keep.txt")));
}

TEST_F(CleanupTest, DialogDeletesTheCheckedKindsAndKeepsTheChecks) {
  TScriptedDialogs dialogs;
  dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << "unscripted dialog: " << q.toStdString(); };
  std::unique_ptr<TCleanupDlg> dlg(TCustomSmallDlg::Create<TCleanupDlg>());
  dlg->Folders = Folders;
  dlg->IniFileName = P + QStringLiteral("Vesmar_J.ini");
  dlg->LogDir = Folders.LogDir;
  QStringList rows;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    for (int i = 0; i < dlg->ListVDust->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = dlg->ListVDust->topLevelItem(i);
      rows << item->text(0) + u'|' + item->text(1) + u'|' +
                  (item->checkState(0) == Qt::Checked ? u'x' : u'-');
    }
    EXPECT_EQ(dlg->ListVFiles->topLevelItemCount(), 3);  // the first kind is selected
    // The user unchecks the received files and confirms.
    dlg->ListVDust->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(dlg->LabelMsg->text(),
              QStringLiteral("13 KBの空き容量が増えます。よろしければ「OK」を押してください。"));
    EXPECT_TRUE(dlg->ButtonOK->isEnabled());
    dlg->ButtonOK->Click();
    return dlg->ModalResult();
  }));
  EXPECT_TRUE(dlg->Execute());
  EXPECT_EQ(rows,
            (QStringList{QStringLiteral("一時作業ファイル|4KB|x"), QStringLiteral("受信展開ファイル|4KB|x"),
                         QStringLiteral("不要な作業ファイル|9KB|x"), QStringLiteral("古いバックアップ|0KB|-"),
                         QStringLiteral("受信ファイル|3KB|-")}));
  EXPECT_FALSE(QFile::exists(P + QStringLiteral("Temp/work1.db")));
  EXPECT_FALSE(QFile::exists(P + QStringLiteral("_QSQ001.DB")));
  EXPECT_TRUE(QFile::exists(P + QStringLiteral("Received/a.txt")));
  TIniFile ini(P + QStringLiteral("Vesmar_J.ini"));
  EXPECT_FALSE(ini.ReadBool(QStringLiteral("Cleanup"), QStringLiteral("Cleanup_2"), true));
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("Cleanup"), QStringLiteral("Cleanup_1"), false));
  EXPECT_FALSE(ini.ReadBool(QStringLiteral("Cleanup"), QStringLiteral("Cleanup_4"), true));
}

}  // namespace
