// Damaged, read-only, full and missing databases: refused once the damage is known (the check
// of the open finds it in the background), with a Japanese message that says what to do; the engine's text and the statement go to the
// error's detail (the error log), never to the message the staff see.
#include "DbFixture.h"

#include "platform/db/BatchMove.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace vesmar::test {
namespace {

QString DamageDbFile(const TempFolder& folder) {
  return folder.File(QString::fromLatin1(TDbSession::DatabaseFileName));
}

// A database of a few MB: a large table "Lines" and a small one "Small" made first, so its
// pages lie at the start of the file.
void DamageMakeFolder(const QString& folder) {
  TDbSession s(folder);
  s.ExecSql(QStringLiteral("CREATE TABLE \"Small.db\" (ID INTEGER)"));
  s.ExecSql(QStringLiteral("CREATE TABLE \"Lines.db\" (ID INTEGER, Caption CHAR(80), PRIMARY KEY (ID))"));
  TDbTransaction tx(s);
  for (int i = 0; i < 30000; ++i)
    s.ExecNative(QStringLiteral("INSERT INTO \"Lines\" VALUES (?, ?)"),
                 {i, QStringLiteral("明細 %1 カット カラー パーマ トリートメント").arg(i)});
  tx.Commit();
  // The check this open started reads the file as it was made: it ends before a test
  // damages the file, or it would pass the damaged file.
  TDbSession::WaitForBackgroundCheck(s.FileName());
}

QByteArray DamageGarbage(int size) {
  std::mt19937 rng(1234);
  QByteArray g(size, '\0');
  for (char& c : g) c = static_cast<char>(rng() & 0xFF);
  return g;
}

// Overwrites 64 KB in the middle of the file, in place (the header stays as it was).
void DamageMiddle(const QString& file) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  const qint64 mid = f.size() / 2 / 4096 * 4096;
  ASSERT_GT(mid, 256 * 1024);
  f.seek(mid);
  f.write(DamageGarbage(64 * 1024));
  f.close();
}

void DamageExpectMessage(const EDatabaseError& e) {
  EXPECT_EQ(e.Kind(), TDbErrorKind::Corrupt) << e.what();
  EXPECT_TRUE(e.Message().contains(QStringLiteral("壊れています"))) << e.what();
  EXPECT_TRUE(e.Message().contains(QStringLiteral("バックアップ"))) << e.what();
  EXPECT_FALSE(e.Message().contains(QLatin1String("malformed"))) << e.what();
  EXPECT_FALSE(e.Message().contains(QLatin1String("INSERT"))) << e.what();
}

// The check in the foreground: an intact file passes and stays writable; a damaged one is
// refused with what the check found in the detail.
TEST(DbDamage, TheForegroundCheckPassesAnIntactFileAndRefusesADamagedOne) {
  TempFolder intact;
  DamageMakeFolder(intact.Path());
  {
    TDbSession s(intact.Path());
    EXPECT_NO_THROW(s.CheckForDamage());
    EXPECT_FALSE(s.WritesStopped());
    EXPECT_NO_THROW(s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (1)")));
  }
  TempFolder damaged;
  DamageMakeFolder(damaged.Path());
  DamageMiddle(DamageDbFile(damaged));
  TDbSession s(damaged.Path());
  try {
    s.CheckForDamage();
    ADD_FAILURE() << "a damaged file passed the check";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Kind(), TDbErrorKind::Corrupt);
    EXPECT_TRUE(e.Detail().startsWith(QLatin1String("quick_check"))) << e.Detail().toStdString();
    EXPECT_FALSE(e.Detail().contains(QLatin1String(": ok"))) << e.Detail().toStdString();
  }
  EXPECT_TRUE(s.WritesStopped());
}

TEST(DbDamage, AFolderDamagedInItsMiddleIsRefusedOnceTheCheckOfTheOpenHasFoundIt) {
  TempFolder folder;
  DamageMakeFolder(folder.Path());
  DamageMiddle(DamageDbFile(folder));
  const QByteArray before = ReadBytes(DamageDbFile(folder));
  bool refused = false;
  try {
    TDbSession s(folder.Path());
    TDbSession::WaitForBackgroundCheck(DamageDbFile(folder));
    s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (1)"));
  } catch (const EDatabaseError& e) {
    refused = true;
    DamageExpectMessage(e);
  }
  EXPECT_TRUE(refused) << "wrote into a damaged database";
  // A table dataset's write is refused as well.
  try {
    TTable t(QStringLiteral("Small"));
    t.SetDatabaseName(folder.Path());
    t.Open();
    t.Append();
    t.FieldByName(QStringLiteral("ID")).SetAsInteger(2);
    t.Post();
    ADD_FAILURE() << "a table dataset wrote into a damaged database";
  } catch (const EDatabaseError& e) {
    DamageExpectMessage(e);
  }
  TDbSession::ReleaseThreadSessions();
  EXPECT_TRUE(ReadBytes(DamageDbFile(folder)) == before) << "the damaged file was written";
}

TEST(DbDamage, AnEmptyDatabaseFileIsDamageNotANewFolder) {
  TempFolder folder;
  WriteBytes(DamageDbFile(folder), QByteArray());
  try {
    TDbSession s(folder.Path());
    s.ExecSql(QStringLiteral("CREATE TABLE \"Small.db\" (ID INTEGER)"));
    ADD_FAILURE() << "an empty database file was taken for a new folder";
  } catch (const EDatabaseError& e) {
    DamageExpectMessage(e);
  }
  EXPECT_EQ(QFileInfo(DamageDbFile(folder)).size(), 0);
  // A folder without a database gets a new one that stays a database even when nothing
  // was written to it before it was closed.
  TempFolder fresh;
  { TDbSession s(fresh.Path()); }
  EXPECT_GT(QFileInfo(DamageDbFile(fresh)).size(), 0);
  TDbSession again(fresh.Path());
  again.ExecSql(QStringLiteral("CREATE TABLE \"Small.db\" (ID INTEGER)"));
  EXPECT_TRUE(again.TableExists(QStringLiteral("Small")));
}

TEST(DbDamage, DamageFoundLaterStopsEveryWrite) {
  TempFolder folder;
  DamageMakeFolder(folder.Path());
  TDbSession s(folder.Path());
  s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (1)"));
  DamageMiddle(DamageDbFile(folder));
  sqlite3_db_release_memory(s.Handle());
  const QByteArray before = ReadBytes(DamageDbFile(folder));
  try {
    s.SelectValue(QStringLiteral("SELECT SUM(length(Caption)) FROM \"Lines\""));
    ADD_FAILURE() << "read through damaged pages";
  } catch (const EDatabaseError& e) {
    DamageExpectMessage(e);
  }
  try {
    s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (2)"));
    ADD_FAILURE() << "wrote after damage was found";
  } catch (const EDatabaseError& e) {
    DamageExpectMessage(e);
  }
  // Another connection of this program to the same file is stopped too.
  try {
    TDbSession other(folder.Path());
    other.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (3)"));
    ADD_FAILURE() << "a second connection wrote after damage was found";
  } catch (const EDatabaseError& e) {
    DamageExpectMessage(e);
  }
  // What is intact can still be read.
  EXPECT_EQ(s.SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"Small\"")).toInt(), 1);
  EXPECT_TRUE(ReadBytes(DamageDbFile(folder)) == before) << "the damaged file was written";
}

// The start runs the check in the background: beginning a transaction writes nothing, a write
// on an intact folder goes through while the check reads, and the check passes all the same.
TEST(DbDamage, AWriteDuringTheCheckOfAnIntactFolderGoesThroughAndTheCheckPasses) {
  TempFolder intact;
  DamageMakeFolder(intact.Path());
  TDbSession s(intact.Path());
  {
    TDbTransaction tx(s);
    EXPECT_EQ(s.SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"Small\"")).toInt(), 0);
    tx.Commit();
  }
  TDbSession::ForgetCheckedFiles();
  TDbSession::StartDamageCheckInBackground(intact.Path());
  s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (1)"));
  TDbSession::WaitForBackgroundCheck(DamageDbFile(intact));
  EXPECT_FALSE(TDbSession::KnownDamage(DamageDbFile(intact)));
  s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (2)"));
  EXPECT_EQ(s.SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"Small\"")).toInt(), 2);
}

// The background check reads the whole file on a connection of its own, with the layer's
// collation (text indexes are kept in its order): damage in the middle pages is found and
// reported once, without any write, and every later write is refused.
TEST(DbDamage, TheBackgroundCheckFindsDamageWithoutAWrite) {
  std::vector<TDbDamageReport> reports;
  QMutex mutex;
  TDbSession::SetDamageHandler([&](const TDbDamageReport& r) {
    QMutexLocker lock(&mutex);
    reports.push_back(r);
  });
  struct Reset {
    ~Reset() { TDbSession::SetDamageHandler(nullptr); }
  } reset;
  TempFolder folder;
  DamageMakeFolder(folder.Path());
  {
    TDbSession s(folder.Path());
    s.ExecSql(QStringLiteral("CREATE INDEX \"Lines$ByCaption\" ON \"Lines.db\" (Caption)"));
  }
  TDbSession::WaitForBackgroundCheck(DamageDbFile(folder));  // the open's check, of the intact file
  TempFolder intact;
  DamageMakeFolder(intact.Path());
  DamageMiddle(DamageDbFile(folder));
  const QByteArray before = ReadBytes(DamageDbFile(folder));

  TDbSession s(folder.Path());
  TDbSession::StartDamageCheckInBackground(folder.Path());
  TDbSession::WaitForBackgroundCheck(DamageDbFile(folder));
  EXPECT_TRUE(s.WritesStopped()) << "the background check did not find the damage";
  {
    QMutexLocker lock(&mutex);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].Background);
    EXPECT_EQ(reports[0].FileName, DamageDbFile(folder));
    EXPECT_TRUE(reports[0].Message.contains(QStringLiteral("バックアップ")));
    // What the check found follows the file's name.
    const QString found = QStringLiteral("quick_check %1: ").arg(DamageDbFile(folder));
    EXPECT_TRUE(reports[0].Detail.contains(found)) << reports[0].Detail.toStdString();
    EXPECT_FALSE(reports[0].Detail.section(found, 1).trimmed().isEmpty()) << reports[0].Detail.toStdString();
  }
  TDbDamageReport known;
  EXPECT_TRUE(TDbSession::KnownDamage(DamageDbFile(folder), &known));
  // Told once: the answer to the finding tells it unless a refused write has told it first.
  EXPECT_TRUE(TDbSession::TakeDamageToTell(DamageDbFile(folder)));
  EXPECT_FALSE(TDbSession::TakeDamageToTell(DamageDbFile(folder)));
  try {
    s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (1)"));
    ADD_FAILURE() << "wrote into a damaged database";
  } catch (const EDatabaseError& e) {
    DamageExpectMessage(e);
  }
  // So are the rows of a batch move, which it writes past the session's statements.
  {
    TQuery rows;
    rows.SetDatabaseName(intact.Path());
    rows.SetSQLText(QStringLiteral("SELECT ID FROM \"Lines.db\" WHERE ID < 5"));
    TTable small(QStringLiteral("Small.db"));
    small.SetDatabaseName(folder.Path());
    TBatchMove move;
    move.Source = &rows;
    move.Destination = &small;
    move.Mode = TBatchMode::batAppend;
    try {
      move.Execute();
      ADD_FAILURE() << "a batch move wrote into a damaged database";
    } catch (const EDatabaseError& e) {
      DamageExpectMessage(e);
    }
  }
  {
    QMutexLocker lock(&mutex);
    EXPECT_EQ(reports.size(), 1u) << "reported once";
  }
  EXPECT_TRUE(ReadBytes(DamageDbFile(folder)) == before) << "the damaged file was written";

  // An intact folder passes the check in the background: its first write checks nothing more.
  TDbSession good(intact.Path());
  TDbSession::StartDamageCheckInBackground(intact.Path());
  TDbSession::WaitForBackgroundCheck(DamageDbFile(intact));
  EXPECT_FALSE(good.WritesStopped());
  EXPECT_FALSE(TDbSession::KnownDamage(DamageDbFile(intact)));
  bool checkedAgain = false;
  sqlite3_trace_v2(
      good.Handle(), SQLITE_TRACE_STMT,
      [](unsigned, void* flag, void* stmt, void*) {
        if (QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))).contains("quick_check"))
          *static_cast<bool*>(flag) = true;
        return 0;
      },
      &checkedAgain);
  good.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (1)"));
  sqlite3_trace_v2(good.Handle(), 0, nullptr, nullptr);
  EXPECT_FALSE(checkedAgain) << "the first write ran the check again in the foreground";
}

// A file whose header is no database's: the check cannot even start reading, which is
// damage too (not a check that did not run), found without a write.
TEST(DbDamage, TheBackgroundCheckTakesAnUnreadableHeaderForDamage) {
  TempFolder folder;
  {
    TDbSession s(folder.Path());
    s.ExecSql(QStringLiteral("CREATE TABLE \"Small.db\" (ID INTEGER)"));
  }
  // The check this open started reads the file as it was made; one still reading when the
  // header is overwritten would pass the file as it read it, and the next start would not
  // check again while it runs.
  TDbSession::WaitForBackgroundCheck(DamageDbFile(folder));
  {
    QFile f(DamageDbFile(folder));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(DamageGarbage(100));
  }
  const QByteArray before = ReadBytes(DamageDbFile(folder));
  TDbSession::StartDamageCheckInBackground(folder.Path());
  TDbSession::WaitForBackgroundCheck(DamageDbFile(folder));
  TDbDamageReport known;
  ASSERT_TRUE(TDbSession::KnownDamage(DamageDbFile(folder), &known));
  EXPECT_TRUE(known.Background);
  EXPECT_TRUE(known.Message.contains(QStringLiteral("バックアップ"))) << known.Message.toStdString();
  EXPECT_TRUE(ReadBytes(DamageDbFile(folder)) == before) << "the damaged file was written";
}

// Opening a folder's database starts its check: damage is found without a write and without
// anyone starting the check.
TEST(DbDamage, OpeningAFolderStartsItsCheck) {
  TempFolder folder;
  DamageMakeFolder(folder.Path());
  DamageMiddle(DamageDbFile(folder));
  TDbSession s(folder.Path());
  TDbSession::WaitForBackgroundCheck(DamageDbFile(folder));
  TDbDamageReport known;
  ASSERT_TRUE(TDbSession::KnownDamage(DamageDbFile(folder), &known)) << "no check ran at the open";
  EXPECT_TRUE(known.Background);
  EXPECT_TRUE(s.WritesStopped());
}

// The descriptors of this process open on the file (other threads' own files do not count).
int DamageOpenDescriptors(const QString& file) {
  return static_cast<int>(OpenFileTargets().count(QFileInfo(file).canonicalFilePath()));
}

// Every open of a folder that no connection holds checks its file again; the check reads
// through a descriptor of the file that it keeps while the file is the same one, so opening
// the folder again and again leaves no more descriptors open.
TEST(DbDamage, ChecksOfTheSameFileKeepOneDescriptor) {
  TempFolder folder;
  {
    TDbSession s(folder.Path());
    s.ExecSql(QStringLiteral("CREATE TABLE \"Small.db\" (ID INTEGER)"));
    TDbSession::WaitForBackgroundCheck(DamageDbFile(folder));
  }
  const int before = DamageOpenDescriptors(DamageDbFile(folder));
  EXPECT_GE(before, 1) << "the check keeps no descriptor";
  for (int i = 0; i < 20; ++i) {
    TDbSession s(folder.Path());
    TDbSession::WaitForBackgroundCheck(DamageDbFile(folder));
  }
  EXPECT_LE(DamageOpenDescriptors(DamageDbFile(folder)), before + 1);
}

// A file damaged after the check of the open passed, with no check running: the first write
// of a connection that has not written starts the check again (and does not wait for it);
// its finding refuses the next write, work tables too.
TEST(DbDamage, AWriteWithoutACheckStartsOneWhoseFindingRefusesTheNextWrites) {
  TempFolder folder;
  DamageMakeFolder(folder.Path());
  TDbSession s(folder.Path());
  TDbSession::WaitForBackgroundCheck(DamageDbFile(folder));
  DamageMiddle(DamageDbFile(folder));
  sqlite3_db_release_memory(s.Handle());
  TDbSession::ForgetCheckedFiles();
  s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (1)"));  // pages before the damage
  TDbSession::WaitForBackgroundCheck(DamageDbFile(folder));
  ASSERT_TRUE(TDbSession::KnownDamage(DamageDbFile(folder))) << "the write started no check";
  const QByteArray before = ReadBytes(DamageDbFile(folder));
  try {
    s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (2)"));
    ADD_FAILURE() << "wrote after the check found damage";
  } catch (const EDatabaseError& e) {
    DamageExpectMessage(e);
  }
  try {
    s.ExecSql(QStringLiteral("CREATE TABLE \"~After.db\" (ID INTEGER)"));
    ADD_FAILURE() << "a work table was made after damage was found";
  } catch (const EDatabaseError& e) {
    DamageExpectMessage(e);
  }
  EXPECT_TRUE(ReadBytes(DamageDbFile(folder)) == before) << "the damaged file was written";
}

// A background check held (until Release) while it holds its read lock, the moment a writer
// of the old design would have waited for, so that what must not wait for the check can be
// seen not to: the writers of this program and of another one.
class DbCheckHeld : public ::testing::Test {
 protected:
  void SetUp() override {
    DamageMakeFolder(Folder.Path());
    Session = std::make_unique<TDbSession>(Folder.Path());
    TDbSession::WaitForBackgroundCheck(DamageDbFile(Folder));
    qputenv("VESMAR_TEST_BACKGROUND_DELAY_MS", "600000");
    TDbSession::ForgetCheckedFiles();
    TDbSession::StartDamageCheckInBackground(Folder.Path());
    ASSERT_TRUE(WaitUntilTheCheckHoldsItsReadLock()) << "the check did not take its read lock";
  }
  void TearDown() override {
    Release();
    TDbSession::WaitForBackgroundCheck(DamageDbFile(Folder));
    qunsetenv("VESMAR_TEST_BACKGROUND_DELAY_MS");
  }
  static void Release() { qputenv("VESMAR_TEST_BACKGROUND_DELAY_MS", "0"); }
  // A connection of the engine's own (not the layer's, so the check does not step aside for
  // it) finds the file's exclusive lock refused while a reader holds the file.
  bool AReaderHoldsTheFile() {
    sqlite3* probe = nullptr;
    sqlite3_open_v2(QFile::encodeName(DamageDbFile(Folder)).constData(), &probe, SQLITE_OPEN_READWRITE, nullptr);
    const int rc = sqlite3_exec(probe, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) sqlite3_exec(probe, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(probe);
    return rc == SQLITE_BUSY;
  }
  bool WaitUntilTheCheckHoldsItsReadLock() {
    for (int i = 0; i < 60000; ++i) {
      if (AReaderHoldsTheFile()) return true;
      QThread::msleep(1);
    }
    return false;
  }
  int Rows() { return Session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"Small\"")).toInt(); }
  TempFolder Folder;
  std::unique_ptr<TDbSession> Session;
};

// A save of this program (a transaction of several writes, on the main connection and on a
// worker's) commits while the check is held: the check gives its read lock up for it and
// takes it again afterwards; released, it passes, and the rows stay.
TEST_F(DbCheckHeld, WritesOfThisProgramCommitWhileTheCheckIsHeld) {
  Session->SetBusyTimeout(5000);  // a commit kept waiting by the check fails as "使用中"
  {
    TDbTransaction tx(*Session);
    Session->ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (1)"));
    Session->ExecSql(QStringLiteral("UPDATE \"Lines.db\" SET Caption = 'カット' WHERE ID = 7"));
    tx.Commit();
  }
  std::thread worker([&] {
    TDbSession w(Folder.Path());
    w.SetBusyTimeout(5000);
    w.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (2)"));  // a write of its own
  });
  worker.join();
  EXPECT_EQ(Rows(), 2);
  ASSERT_TRUE(WaitUntilTheCheckHoldsItsReadLock()) << "the check did not start again after the writes";
  Release();
  TDbSession::WaitForBackgroundCheck(DamageDbFile(Folder));
  EXPECT_FALSE(TDbSession::KnownDamage(DamageDbFile(Folder)));
  EXPECT_FALSE(AReaderHoldsTheFile()) << "the check kept its read lock after its end";
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(Session->SelectValue(QStringLiteral("SELECT Caption FROM \"Lines\" WHERE ID = 7")).toString(),
            QStringLiteral("カット"));
}

// The child run by the next test: another PC's program saving into the shared folder.
TEST(DbCheckHeldChild, DISABLED_OtherProgramWrites) {
  const QString folder = qEnvironmentVariable("VESMAR_DB_CHILD_FOLDER");
  ASSERT_FALSE(folder.isEmpty());
  TDbSession s(folder);
  s.SetBusyTimeout(5000);
  TDbTransaction tx(s);
  s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (3)"));
  tx.Commit();
}

// Another program's save commits while this program's check is held: the check sees the
// other's write reservation on the file and gives its read lock up.
TEST_F(DbCheckHeld, AnotherProgramsSaveCommitsWhileTheCheckIsHeld) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("VESMAR_TEST_BACKGROUND_DELAY_MS"));
  env.insert(QStringLiteral("VESMAR_DB_CHILD_FOLDER"), Folder.Path());
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"),
               QStringLiteral("--gtest_filter=DbCheckHeldChild.DISABLED_OtherProgramWrites")});
  ASSERT_TRUE(child.waitForFinished(120000));
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
  EXPECT_EQ(Rows(), 1);
  EXPECT_TRUE(WaitUntilTheCheckHoldsItsReadLock()) << "the check did not start again after the save";
}

// A database file replaced since the last check (a backup put back): the next check asks the
// new file whether another program writes it, and steps aside for that program's save.
TEST(DbCheckReplaced, AnotherProgramsSaveIntoAReplacedFileCommitsWhileTheCheckIsHeld) {
  TempFolder folder;
  DamageMakeFolder(folder.Path());  // its check asked the file of then
  const QString file = DamageDbFile(folder);
  ASSERT_TRUE(QFile::copy(file, file + QStringLiteral(".restored")));
  ASSERT_EQ(::rename(QFile::encodeName(file + QStringLiteral(".restored")).constData(), QFile::encodeName(file).constData()), 0);
  qputenv("VESMAR_TEST_BACKGROUND_DELAY_MS", "600000");
  struct Release {
    ~Release() { qputenv("VESMAR_TEST_BACKGROUND_DELAY_MS", "0"); }
  } release;
  TDbSession s(folder.Path());  // starts the check, held once it holds its read lock
  bool held = false;
  for (int i = 0; i < 60000 && !held; ++i) {
    sqlite3* probe = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &probe, SQLITE_OPEN_READWRITE, nullptr);
    const int rc = sqlite3_exec(probe, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) sqlite3_exec(probe, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(probe);
    held = rc == SQLITE_BUSY;
    if (!held) QThread::msleep(1);
  }
  ASSERT_TRUE(held) << "the check did not take its read lock";
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("VESMAR_TEST_BACKGROUND_DELAY_MS"));
  env.insert(QStringLiteral("VESMAR_DB_CHILD_FOLDER"), folder.Path());
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"),
               QStringLiteral("--gtest_filter=DbCheckHeldChild.DISABLED_OtherProgramWrites")});
  ASSERT_TRUE(child.waitForFinished(120000));
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
  EXPECT_EQ(s.SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"Small\" WHERE ID = 3")).toInt(), 1);
  qputenv("VESMAR_TEST_BACKGROUND_DELAY_MS", "0");
  TDbSession::WaitForBackgroundCheck(file);
  qunsetenv("VESMAR_TEST_BACKGROUND_DELAY_MS");
}

// Work tables live outside the file: making and filling them while the check is held takes
// no lock of the file.
TEST_F(DbCheckHeld, WorkTablesAreWrittenWithoutTouchingTheCheck) {
  Session->ExecSql(QStringLiteral("CREATE TABLE \"~Work.db\" (ID INTEGER, Caption CHAR(20))"));
  Session->ExecSql(QStringLiteral("INSERT INTO \"~Work.db\" VALUES (1, 'a')"));
  Session->ExecSql(QStringLiteral("UPDATE \"~Work.db\" SET Caption = 'b' WHERE ID = 1"));
  EXPECT_EQ(Session->SelectValue(QStringLiteral("SELECT Caption FROM temp.\"~Work\"")).toString(),
            QStringLiteral("b"));
  EXPECT_TRUE(AReaderHoldsTheFile()) << "the check stepped aside for a work table";
}

// Damage found by the check refuses the writes after it; a write made before the finding was
// whole (its transaction committed), and nothing is written after it.
TEST(DbDamage, AWriteBeforeTheFindingIsWholeAndTheWritesAfterItAreRefused) {
  TempFolder folder;
  DamageMakeFolder(folder.Path());
  DamageMiddle(DamageDbFile(folder));
  qputenv("VESMAR_TEST_BACKGROUND_DELAY_MS", "600000");
  struct Unset {
    ~Unset() { qunsetenv("VESMAR_TEST_BACKGROUND_DELAY_MS"); }
  } unset;
  TDbSession s(folder.Path());
  {
    TDbTransaction tx(s);
    s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (1)"));
    s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (2)"));
    tx.Commit();
  }
  qputenv("VESMAR_TEST_BACKGROUND_DELAY_MS", "0");
  TDbSession::WaitForBackgroundCheck(DamageDbFile(folder));
  ASSERT_TRUE(TDbSession::KnownDamage(DamageDbFile(folder)));
  EXPECT_EQ(s.SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"Small\"")).toInt(), 2);
  const QByteArray before = ReadBytes(DamageDbFile(folder));
  try {
    s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (3)"));
    ADD_FAILURE() << "wrote after the check found damage";
  } catch (const EDatabaseError& e) {
    DamageExpectMessage(e);
  }
  EXPECT_TRUE(ReadBytes(DamageDbFile(folder)) == before) << "the damaged file was written";
}

// A worker's connection ended for good stops waiting for a busy file at once, and raises.
TEST(DbAbandon, AnAbandonedConnectionStopsWaitingForABusyFile) {
  TempFolder folder;
  DamageMakeFolder(folder.Path());
  TDbSession::WaitForBackgroundCheck(DamageDbFile(folder));
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(DamageDbFile(folder)).constData(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE; INSERT INTO Small VALUES (9);", nullptr, nullptr, nullptr), SQLITE_OK);
  std::atomic<TDbSession*> worker{nullptr};
  QString raised;
  std::thread t([&] {
    TDbSession w(folder.Path());
    w.SetBusyTimeout(600000);
    worker = &w;
    try {
      w.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (2)"));
    } catch (const EDatabaseError& e) {
      raised = e.Message();
    }
    while (worker.load()) QThread::msleep(1);  // kept until the main thread is done with it
  });
  while (!worker.load()) QThread::msleep(1);
  QThread::msleep(50);  // let it reach its wait (the result is the same if it has not yet)
  worker.load()->Abandon();
  QElapsedTimer wait;
  wait.start();
  while (raised.isEmpty() && wait.elapsed() < 60000) QThread::msleep(1);
  worker = nullptr;
  t.join();
  EXPECT_TRUE(raised.contains(QStringLiteral("中断"))) << raised.toStdString();
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  TDbSession s(folder.Path());
  EXPECT_EQ(s.SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"Small\"")).toInt(), 0);
}

// A transaction that changed nothing ends without the commit's exclusive lock, so a reader of
// another program does not hold it up; one that changed anything (through any path) commits,
// and waits for the reader as a commit must.
TEST(DbTransactionEnd, OnlyATransactionThatChangedSomethingWaitsForAReader) {
  TempFolder folder;
  DamageMakeFolder(folder.Path());
  TDbSession s(folder.Path());
  s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (1)"));  // the check has passed
  s.SetBusyTimeout(200);
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(DamageDbFile(folder)).constData(), &reader), SQLITE_OK);
  struct Close {
    sqlite3* Db;
    ~Close() { sqlite3_close(Db); }
  } close{reader};
  const auto holdReader = [&] {
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM Lines;", nullptr, nullptr, nullptr), SQLITE_OK);
  };
  struct Case {
    const char* Name;
    std::function<void()> Work;
    bool Changes;
  };
  const std::vector<Case> cases = {
      {"reads only", [&] { s.SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"Small\"")); }, false},
      {"an update that matches no row", [&] { s.ExecSql(QStringLiteral("UPDATE \"Small.db\" SET ID = 5 WHERE ID < 0")); },
       true},
      {"a row written past the session's statements",
       [&] { sqlite3_exec(s.Handle(), "INSERT INTO Small VALUES (7)", nullptr, nullptr, nullptr); }, true},
      {"a setting of the file", [&] { s.ExecNative(QStringLiteral("PRAGMA user_version = 3")); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    holdReader();
    bool committed = true;
    try {
      TDbTransaction tx(s);
      c.Work();
      tx.Commit();
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Kind(), TDbErrorKind::Locked) << e.what();
      committed = false;
    }
    sqlite3_exec(reader, "ROLLBACK", nullptr, nullptr, nullptr);
    EXPECT_EQ(committed, !c.Changes) << "a commit must wait for the reader exactly when it changed something";
  }
  // Without the reader the changes commit and stay.
  {
    TDbTransaction tx(s);
    sqlite3_exec(s.Handle(), "INSERT INTO Small VALUES (8)", nullptr, nullptr, nullptr);
    s.ExecNative(QStringLiteral("PRAGMA user_version = 4"));
    tx.Commit();
  }
  EXPECT_EQ(s.SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"Small\" WHERE ID = 8")).toInt(), 1);
  EXPECT_EQ(s.SelectValue(QStringLiteral("PRAGMA user_version")).toInt(), 4);
}

// ---- engine errors as the staff see them -------------------------------------------------

void DbErrorsExpectClean(const EDatabaseError& e, TDbErrorKind kind, const QString& says) {
  EXPECT_EQ(e.Kind(), kind) << e.what();
  EXPECT_TRUE(e.Message().contains(says)) << e.what();
  for (const char* engine : {"PRAGMA", "INSERT", "readonly", "attempt", "disk is full", "database", "SQL"})
    EXPECT_FALSE(e.Message().contains(QLatin1String(engine))) << engine << ": " << e.what();
  EXPECT_FALSE(e.Detail().isEmpty()) << e.what();
}

// The child run by the read-only test as another user: writes into a folder it may only read.
TEST(DbErrorsChild, DISABLED_ReadOnlyWriter) {
  const QString folder = qEnvironmentVariable("VESMAR_DB_CHILD_FOLDER");
  ASSERT_FALSE(folder.isEmpty());
  try {
    TDbSession s(folder);
    s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (9)"));
    ADD_FAILURE() << "wrote into a read-only folder";
  } catch (const EDatabaseError& e) {
    DbErrorsExpectClean(e, TDbErrorKind::ReadOnly, QStringLiteral("書き込めません"));
  }
}

TEST(DbErrors, ReadOnlyFolderGivesAJapaneseMessage) {
  TempFolder folder;
  {
    TDbSession s(folder.Path());
    s.ExecSql(QStringLiteral("CREATE TABLE \"Small.db\" (ID INTEGER)"));
  }
  const QByteArray before = ReadBytes(DamageDbFile(folder));
  if (::geteuid() == 0) {
    // Root writes everywhere: the writer runs as "nobody" in a folder it may only read.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.Path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(DamageDbFile(folder)).constData(), 0644), 0);
    const QString unavailable = SecondUserUnavailable({QCoreApplication::applicationFilePath(), folder.Path()});
    if (!unavailable.isEmpty()) GTEST_SKIP() << unavailable.toStdString();
    const ProcessResult p = RunAsSecondUser(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=DbErrorsChild.DISABLED_ReadOnlyWriter")},
        {QStringLiteral("VESMAR_DB_CHILD_FOLDER=") + folder.Path()});
    EXPECT_EQ(p.ExitCode, 0) << p.Out.toStdString() << p.Err.toStdString();
  } else {
    ASSERT_EQ(::chmod(QFile::encodeName(DamageDbFile(folder)).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder.Path()).constData(), 0555), 0);
    qputenv("VESMAR_DB_CHILD_FOLDER", folder.Path().toLocal8Bit());
    try {
      TDbSession s(folder.Path());
      s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (9)"));
      ADD_FAILURE() << "wrote into a read-only folder";
    } catch (const EDatabaseError& e) {
      DbErrorsExpectClean(e, TDbErrorKind::ReadOnly, QStringLiteral("書き込めません"));
    }
    ::chmod(QFile::encodeName(folder.Path()).constData(), 0755);
  }
  EXPECT_TRUE(ReadBytes(DamageDbFile(folder)) == before);
}

// A database file the engine cannot open: in a folder the user may not write, the message says
// to check the rights; in a folder the user may write, that the file cannot be opened. Another
// failure in a folder the user may only read keeps its own kind.
struct DbErrorsUnopenable {
  const char* Folder;
  bool FolderWritable;
  bool FileReadable;
  TDbErrorKind Kind;
  const char* Says;
};
const DbErrorsUnopenable kDbErrorsUnopenable[] = {
    {"ro-unreadable", false, false, TDbErrorKind::ReadOnly, "書き込めません"},
    {"rw-unreadable", true, false, TDbErrorKind::Missing, "を開けません"},
    {"ro-readable", false, true, TDbErrorKind::UnknownTable, "NoSuchTable が見つかりません"},
};

void DbErrorsOpenEachUnopenable(const QString& top) {
  for (const DbErrorsUnopenable& c : kDbErrorsUnopenable) {
    SCOPED_TRACE(c.Folder);
    try {
      TDbSession s(top + u'/' + QLatin1String(c.Folder));
      s.SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"NoSuchTable\""));
      ADD_FAILURE() << "read a table that is not there";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Kind(), c.Kind) << e.what();
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Says))) << e.what();
    }
  }
}

// The child run by that test as another user.
TEST(DbErrorsChild, DISABLED_UnopenableFiles) {
  const QString top = qEnvironmentVariable("VESMAR_DB_CHILD_FOLDER");
  ASSERT_FALSE(top.isEmpty());
  DbErrorsOpenEachUnopenable(top);
}

TEST(DbErrors, AFileThatCannotBeOpenedIsToldByWhetherTheFolderIsWritable) {
  TempFolder top;
  const auto setModes = [&](bool locked) {
    for (const DbErrorsUnopenable& c : kDbErrorsUnopenable) {
      const QString folder = top.File(QLatin1String(c.Folder));
      const QString file = QDir(folder).filePath(QLatin1String(TDbSession::DatabaseFileName));
      const mode_t fileMode = !locked || c.FileReadable ? 0644 : 0;
      const mode_t folderMode = !locked ? 0755 : c.FolderWritable ? 0777 : 0555;
      EXPECT_EQ(::chmod(QFile::encodeName(file).constData(), fileMode), 0);
      EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), folderMode), 0);
    }
  };
  for (const DbErrorsUnopenable& c : kDbErrorsUnopenable) {
    ASSERT_TRUE(QDir(top.Path()).mkdir(QLatin1String(c.Folder)));
    TDbSession s(top.File(QLatin1String(c.Folder)));
    s.ExecSql(QStringLiteral("CREATE TABLE \"Small.db\" (ID INTEGER)"));
    TDbSession::WaitForBackgroundCheck(s.FileName());
  }
  ASSERT_EQ(::chmod(QFile::encodeName(top.Path()).constData(), 0755), 0);
  setModes(true);
  if (::geteuid() == 0) {
    // Root opens and writes everything: the cases run as "nobody".
    const QString unavailable = SecondUserUnavailable({QCoreApplication::applicationFilePath(), top.Path()});
    if (unavailable.isEmpty()) {
      const ProcessResult p =
          RunAsSecondUser(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--gtest_also_run_disabled_tests"),
                           QStringLiteral("--gtest_filter=DbErrorsChild.DISABLED_UnopenableFiles")},
                          {QStringLiteral("VESMAR_DB_CHILD_FOLDER=") + top.Path()});
      EXPECT_EQ(p.ExitCode, 0) << p.Out.toStdString() << p.Err.toStdString();
      EXPECT_TRUE(p.Out.contains("[  PASSED  ] 1 test")) << p.Out.toStdString();
    }
    setModes(false);
    if (!unavailable.isEmpty()) GTEST_SKIP() << unavailable.toStdString();
  } else {
    DbErrorsOpenEachUnopenable(top.Path());
    setModes(false);
  }
}

TEST(DbErrors, LockedFullAndMissingGiveJapaneseMessages) {
  DbFolder db;
  db.Fill();
  TDbSession other(db.Path());
  other.SetBusyTimeout(200);
  {
    TDbTransaction hold(db.Session());
    db.Session().ExecSql(QStringLiteral("DELETE FROM \"Target.db\""));
    try {
      other.ExecSql(QStringLiteral("INSERT INTO \"Target.db\" VALUES (2021, 1, 1)"));
      ADD_FAILURE() << "wrote past a held lock";
    } catch (const EDatabaseError& e) {
      DbErrorsExpectClean(e, TDbErrorKind::Locked, QStringLiteral("使用中"));
      EXPECT_TRUE(e.Detail().contains(QLatin1String("locked"))) << e.Detail().toStdString();
    }
  }
  // A full disk: the database may not grow past its pages.
  db.Session().ExecNative(QStringLiteral("CREATE TABLE \"Big\" (X TEXT)"));
  const int pages = db.Session().SelectValue(QStringLiteral("PRAGMA page_count")).toInt();
  db.Session().SelectValue(QStringLiteral("PRAGMA max_page_count=%1").arg(pages + 2));
  try {
    TDbTransaction tx(db.Session());
    for (int i = 0; i < 100; ++i)
      db.Session().ExecNative(QStringLiteral("INSERT INTO \"Big\" VALUES (?)"), {QString(4000, u'x')});
    tx.Commit();
    ADD_FAILURE() << "wrote past a full disk";
  } catch (const EDatabaseError& e) {
    DbErrorsExpectClean(e, TDbErrorKind::DiskFull, QStringLiteral("空き容量"));
  }
  EXPECT_EQ(db.Session().SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"Big\"")).toInt(), 0);
  // A data folder that is not there (a network drive not connected).
  try {
    TDbSession missing(db.Path() + QStringLiteral("/NoSuchFolder"));
    ADD_FAILURE() << "opened a missing folder";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Kind(), TDbErrorKind::Missing) << e.what();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("見つかりません"))) << e.what();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("確かめて"))) << e.what();
  }
}

}  // namespace
}  // namespace vesmar::test
