// Shared data and lock folders used by PCs whose users differ: the files the program makes
// there take the folder's group with group write whatever the user's umask (022 here, the
// usual one), nothing for others where they hold customer data, and keep their mode and
// group when another user replaces them, so a second user (another PC) can write them.
// Run as root, the second user is "nobody" in a set-group-ID folder of the group
// "nogroup"; otherwise the test is skipped.
#include "core/settings/VesmarEnvironments.h"
#include "core/support/LogFile.h"
#include "core/support/SharedLockFile.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/SharedFiles.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace vesmar::test;

namespace {

constexpr unsigned kSharedFolderNobody = 65534;

struct SharedFolderStat {
  unsigned Mode = 0;
  unsigned Group = 0;
};

SharedFolderStat SharedFolderModeOf(const QString& file) {
  struct stat st {};
  if (::stat(QFile::encodeName(file).constData(), &st) != 0) return {};
  return {static_cast<unsigned>(st.st_mode & 07777), static_cast<unsigned>(st.st_gid)};
}

bool SharedFolderPrepare(const QString& dir) {
  const QByteArray d = QFile::encodeName(dir);
  return QDir().mkpath(dir) && ::chown(d.constData(), 0, kSharedFolderNobody) == 0 &&
         ::chmod(d.constData(), 02775) == 0;
}



}  // namespace

TEST(SharedFolder, FilesTheProgramMakesStayWritableForASecondUser) {
  if (!HasProgram(QStringLiteral("sqlite3"))) GTEST_SKIP() << "sqlite3 is not installed";
  TempFolder top;
  if (::geteuid() == 0) {
    ASSERT_EQ(::chmod(QFile::encodeName(top.Path()).constData(), 0755), 0);
  }
  const QString unavailable = SecondUserUnavailable({QStringLiteral(VESMAR_LOCK_HELPER), top.Path()});
  if (!unavailable.isEmpty()) GTEST_SKIP() << unavailable.toStdString();
  // Only the data folder is prepared; a start of the program makes the lock, log and photo
  // folders in it.
  const QString data = top.File(QStringLiteral("Database"));
  ASSERT_TRUE(SharedFolderPrepare(data));
  ScopedUmask mask(022);
  const QString locks = data + QStringLiteral("/Locks");
  const QString logs = data + QStringLiteral("/Logs");
  const QString photos = data + QStringLiteral("/Photo");
  WriteBytes(top.File(QStringLiteral("Vesmar_J.ini")),
             ("[Database]\r\nDataShared=1\r\nDatabaseDir=" + data.toUtf8() + "\r\nLogDir=" + logs.toUtf8() +
              "\r\nPhotoDir=" + photos.toUtf8() + "\r\n"));
  InitializeEnvironments({}, top.Path());
  struct Finish {
    ~Finish() { FinalizeEnvironments(); }
  } finish;
  ASSERT_TRUE(Environment);
  ErrorLog->Add(QStringLiteral("一行目"));
  ErrorLog->Flush();  // makes the log folder
  const QString backup = data + QStringLiteral("/Backup/Option_20240101_120000");
  ASSERT_TRUE(ForceDirectories(backup)) << "two folders at once";

  const QString db = data + u'/' + QLatin1String(TDbSession::DatabaseFileName);
  const QString journal = db + QStringLiteral("-journal");
  const QString lockIni = locks + QStringLiteral("/Locks.ini");
  const QString log = logs + QStringLiteral("/VESMAR_Error.log");
  SharedFolderStat journalMode;
  {
    TDbSession s(data);
    s.ExecSql(QStringLiteral("CREATE TABLE \"Small.db\" (ID INTEGER)"));
    TDbTransaction tx(s);
    s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (1)"));
    journalMode = SharedFolderModeOf(journal);  // the journal exists while the transaction writes
    tx.Commit();
  }
  TSharedLockFile(lockIni).IncDoneSerial();
  const QString checkList = logs + QStringLiteral("/Slip_CheckList.txt");
  TStringList(QStringList{QStringLiteral("山田 花子 5,500")}).SaveToFile(checkList, TSharedFileKind::CustomerData);
  struct Row {
    const char* Name;
    SharedFolderStat Got;
    unsigned Mode;
  };
  // Folders: the group writes and searches them, new entries take its group, others get
  // nothing. Customer data: the group only; the counters and logs: readable by others as
  // the umask says.
  const Row rows[] = {{"the lock folder", SharedFolderModeOf(locks), 02770u},
                      {"the log folder", SharedFolderModeOf(logs), 02770u},
                      {"the photo folder", SharedFolderModeOf(photos), 02770u},
                      {"a backup folder", SharedFolderModeOf(data + QStringLiteral("/Backup")), 02770u},
                      {"the folder in it", SharedFolderModeOf(backup), 02770u},
                      {"Vesmar.sqlite", SharedFolderModeOf(db), 0660u},
                      {"its journal", journalMode, 0660u},
                      {"a check list", SharedFolderModeOf(checkList), 0660u},
                      {"save.lck", SharedFolderModeOf(Environment->SaveLockFileName), 0664u},
                      {"save.que", SharedFolderModeOf(locks + QStringLiteral("/save.que")), 0664u},
                      {"Locks.ini", SharedFolderModeOf(lockIni), 0664u},
                      {"Locks.ini.lck", SharedFolderModeOf(lockIni + QStringLiteral(".lck")), 0664u},
                      {"a shared log", SharedFolderModeOf(log), 0664u}};
  for (const Row& r : rows) {
    EXPECT_EQ(r.Got.Mode, r.Mode) << r.Name << std::oct << " mode " << r.Got.Mode;
    EXPECT_EQ(r.Got.Group, kSharedFolderNobody) << r.Name;
  }

  // The second user writes each of them, and makes files in the folders the start made.
  ProcessResult w = RunAsSecondUser(QStringLiteral("sqlite3"), {db, QStringLiteral("INSERT INTO Small VALUES (2)")});
  EXPECT_EQ(w.ExitCode, 0) << w.Err.toStdString();
  w = RunAsSecondUser(QStringLiteral(VESMAR_LOCK_HELPER), {QStringLiteral("inc"), lockIni, QStringLiteral("2")});
  EXPECT_EQ(w.ExitCode, 0) << w.Err.toStdString();
  EXPECT_EQ(TSharedLockFile(lockIni).GetDoneSerial(), 3);
  for (const QString& folder : {logs, photos, backup}) {
    w = RunAsSecondUser(QStringLiteral("touch"), {folder + QStringLiteral("/second")});
    EXPECT_EQ(w.ExitCode, 0) << folder.toStdString() << ": " << w.Err.toStdString();
  }
  // A file the second user replaced keeps its mode and group, so the first can write it.
  EXPECT_EQ(SharedFolderModeOf(lockIni).Mode, 0664u);
  EXPECT_EQ(SharedFolderModeOf(lockIni).Group, kSharedFolderNobody);
  TDbSession s(data);
  s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (3)"));
  EXPECT_EQ(s.SelectValue(QStringLiteral("SELECT SUM(ID) FROM \"Small\"")).toInt(), 6);
}

// A folder made where nothing is shared stays as the umask leaves it; inside a
// group-writable folder that is not set-group-ID it takes that folder's group and group
// write, without the set-group-ID bit.
TEST(SharedFolder, FolderModesByParentAndUmask) {
  struct Row {
    const char* Name;
    unsigned Parent;
    mode_t Umask;
    unsigned Mode;
  };
  const Row rows[] = {
      {"shared parent, umask 022", 02775, 022, 02770},
      {"shared parent, umask 077", 02770, 077, 02770},
      {"shared parent, umask 000: never others", 02777, 0, 02770},
      {"group-writable parent without set-group-ID", 0775, 022, 0770},
      {"private parent, umask 022", 0755, 022, 0750},
      {"private parent, umask 000: neither others nor the group write", 0755, 0, 0750},
      {"private parent, umask 077", 0700, 077, 0700},
      {"private parent, umask 0277: the owner still writes", 0700, 0277, 0700},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TempFolder top;
    const QByteArray path = QFile::encodeName(top.Path());
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(path.constData(), 0, kSharedFolderNobody), 0);
    }
    ASSERT_EQ(::chmod(path.constData(), row.Parent), 0);
    ScopedUmask mask(row.Umask);
    EXPECT_EQ(SharedFolderMode(top.Path()), row.Mode);
    const QString made = top.File(QStringLiteral("a/b"));
    // What the process holds open inside the new folders (other threads open and close their
    // own files meanwhile: only these count).
    const QString inside = QFileInfo(top.Path()).canonicalFilePath() + u'/';
    const auto openInside = [&inside] {
      QStringList held;
      for (const QString& target : OpenFileTargets())
        if (target.startsWith(inside)) held << target;
      return held;
    };
    ASSERT_TRUE(CreateSharedFolders(made));
    EXPECT_EQ(openInside(), QStringList()) << "no folder left open";
    EXPECT_TRUE(CreateSharedFolders(made)) << "an existing folder is no failure";
    for (const QString& folder : {top.File(QStringLiteral("a")), made}) {
      const SharedFolderStat got = SharedFolderModeOf(folder);
      EXPECT_EQ(got.Mode, row.Mode) << folder.toStdString() << std::oct << " mode " << got.Mode;
      // The parent's group inside a group-writable folder; elsewhere the user's own.
      if (::geteuid() == 0) {
        EXPECT_EQ(got.Group, (row.Parent & 0020u) ? kSharedFolderNobody : static_cast<unsigned>(::getegid()))
            << folder.toStdString();
      }
    }
    // A folder that existed keeps its mode.
    ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0700), 0);
    EXPECT_TRUE(ForceDirectories(made + QStringLiteral("/c")));
    EXPECT_EQ(SharedFolderModeOf(made).Mode, 0700u);
    EXPECT_FALSE(CreateSharedFolders(QString())) << "no folder without a name";
    WriteBytes(top.File(QStringLiteral("file")), "1");
    EXPECT_FALSE(CreateSharedFolders(top.File(QStringLiteral("file/below")))) << "no folder below a file";
  }
}

// Where the second user cannot reach the test's folders (a checkout in an administrator's
// home folder, any folder closed to others), the test skips with that reason instead of
// failing: run here in a child whose temporary folders lie in a folder of mode 0700.
TEST(SharedFolder, SkipsWhereTheSecondUserCannotReachTheFolders) {
  if (!qEnvironmentVariableIsEmpty("VESMAR_SHARED_FOLDER_CHILD")) GTEST_SKIP() << "the child itself";
  TempFolder closed;
  ASSERT_EQ(::chmod(QFile::encodeName(closed.Path()).constData(), 0700), 0);
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VESMAR_TEST_TMP"), closed.File(QStringLiteral("tmp")));
  env.insert(QStringLiteral("VESMAR_SHARED_FOLDER_CHILD"), QStringLiteral("1"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=SharedFolder.FilesTheProgramMakesStayWritableForASecondUser")});
  ASSERT_TRUE(child.waitForFinished(120000));
  const QByteArray out = child.readAll();
  EXPECT_EQ(child.exitCode(), 0) << out.constData();
  EXPECT_TRUE(out.contains("[  SKIPPED ]")) << out.constData();
  if (::geteuid() == 0) {
    EXPECT_TRUE(out.contains("cannot reach")) << out.constData();
  }
}
