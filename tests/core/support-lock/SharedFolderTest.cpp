// Shared data and lock folders used by PCs whose users differ: the files the program makes
// there take the folder's group with group write whatever the user's umask (022 here, the
// usual one), nothing for others where they hold customer data, and keep their mode and
// group when another user replaces them, so a second user (another PC) can write them.
// Run as root, the second user is "nobody" in a set-group-ID folder of the group
// "nogroup"; otherwise the test is skipped.
#include "core/support/LogFile.h"
#include "core/support/SharedLockFile.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/SharedFiles.h"
#include "platform/rtl/StringList.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace vesmar::test;

namespace {

constexpr unsigned kSharedFolderNobody = 65534;

struct SharedFolderMode {
  unsigned Mode = 0;
  unsigned Group = 0;
};

SharedFolderMode SharedFolderModeOf(const QString& file) {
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
  const QString data = top.File(QStringLiteral("Database"));
  const QString locks = data + QStringLiteral("/Locks");
  ASSERT_TRUE(SharedFolderPrepare(data));
  ASSERT_TRUE(SharedFolderPrepare(locks));
  ScopedUmask mask(022);

  const QString db = data + u'/' + QLatin1String(TDbSession::DatabaseFileName);
  const QString journal = db + QStringLiteral("-journal");
  const QString lockIni = locks + QStringLiteral("/Locks.ini");
  const QString log = data + QStringLiteral("/VESMAR_Error.log");
  SharedFolderMode journalMode;
  {
    TDbSession s(data);
    s.ExecSql(QStringLiteral("CREATE TABLE \"Small.db\" (ID INTEGER)"));
    TDbTransaction tx(s);
    s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (1)"));
    journalMode = SharedFolderModeOf(journal);  // the journal exists while the transaction writes
    tx.Commit();
  }
  TSharedLockFile(lockIni).IncDoneSerial();
  {
    TLogFile l(log);
    l.Add(QStringLiteral("一行目"));
    l.Flush();
  }
  const QString checkList = data + QStringLiteral("/Slip_CheckList.txt");
  TStringList(QStringList{QStringLiteral("山田 花子 5,500")}).SaveToFile(checkList, TSharedFileKind::CustomerData);
  struct Row {
    const char* Name;
    SharedFolderMode Got;
    unsigned Mode;
  };
  // Customer data: the group only; the counters and logs: readable by others as the umask says.
  const Row rows[] = {{"Vesmar.sqlite", SharedFolderModeOf(db), 0660u},
                      {"its journal", journalMode, 0660u},
                      {"a check list", SharedFolderModeOf(checkList), 0660u},
                      {"Locks.ini", SharedFolderModeOf(lockIni), 0664u},
                      {"Locks.ini.lck", SharedFolderModeOf(lockIni + QStringLiteral(".lck")), 0664u},
                      {"a shared log", SharedFolderModeOf(log), 0664u}};
  for (const Row& r : rows) {
    EXPECT_EQ(r.Got.Mode, r.Mode) << r.Name << std::oct << " mode " << r.Got.Mode;
    EXPECT_EQ(r.Got.Group, kSharedFolderNobody) << r.Name;
  }

  // The second user writes each of them.
  ProcessResult w = RunAsSecondUser(QStringLiteral("sqlite3"), {db, QStringLiteral("INSERT INTO Small VALUES (2)")});
  EXPECT_EQ(w.ExitCode, 0) << w.Err.toStdString();
  w = RunAsSecondUser(QStringLiteral(VESMAR_LOCK_HELPER), {QStringLiteral("inc"), lockIni, QStringLiteral("2")});
  EXPECT_EQ(w.ExitCode, 0) << w.Err.toStdString();
  EXPECT_EQ(TSharedLockFile(lockIni).GetDoneSerial(), 3);
  // A file the second user replaced keeps its mode and group, so the first can write it.
  EXPECT_EQ(SharedFolderModeOf(lockIni).Mode, 0664u);
  EXPECT_EQ(SharedFolderModeOf(lockIni).Group, kSharedFolderNobody);
  TDbSession s(data);
  s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (3)"));
  EXPECT_EQ(s.SelectValue(QStringLiteral("SELECT SUM(ID) FROM \"Small\"")).toInt(), 6);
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
