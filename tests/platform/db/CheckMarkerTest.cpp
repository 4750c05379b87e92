// The background damage check among several programs on one folder (the marker in the lock
// folder): a second program counts the first one's check, follows one that runs, takes over
// one whose program died, and hears of the damage another program's check found; and a check
// that writes never let pause ends all the same.
#include "DbFixture.h"

#include "platform/db/DbCheckMarker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <random>
#include <thread>

namespace vesmar::test {
namespace {

QString MarkerDbFile(const QString& folder) { return QDir(folder).filePath(QLatin1String(TDbSession::DatabaseFileName)); }

// A folder of a few MB with its lock folder beside it.
struct MarkerFolder {
  MarkerFolder() {
    QDir(Top.Path()).mkpath(QStringLiteral("Database/Locks"));
    TDbSession::SetCheckMarkerFolder(Data(), Locks());
    TDbSession s(Data());
    s.ExecSql(QStringLiteral("CREATE TABLE \"Lines.db\" (ID INTEGER, Caption CHAR(80), PRIMARY KEY (ID))"));
    s.ExecSql(QStringLiteral("CREATE TABLE \"Small.db\" (ID INTEGER)"));
    TDbTransaction tx(s);
    for (int i = 0; i < 20000; ++i)
      s.ExecNative(QStringLiteral("INSERT INTO \"Lines\" VALUES (?, ?)"), {i, QStringLiteral("明細 %1 カット カラー").arg(i)});
    tx.Commit();
    TDbSession::WaitForBackgroundCheck(s.FileName());
  }
  ~MarkerFolder() { TDbSession::SetCheckMarkerFolder(Data(), QString()); }
  QString Data() const { return Top.File(QStringLiteral("Database")); }
  QString Locks() const { return Top.File(QStringLiteral("Database/Locks")); }
  TDbCheckMarker::TText Marker() const { return TDbCheckMarker(Locks()).Read(); }
  TempFolder Top;
};

// What a program that opens the file decides from the marker's text: a result counts when it
// is of this period, or (intact) ended within 12 hours on the same file, or (damaged) was found
// on the same file; the place of an unfinished walk is taken over only from this period.
TEST(DbCheckMarker, WhichResultCountsForAProgramThatOpensTheFile) {
  TempFolder top;
  const TDbFileState file{4096 * 100, 7, 1700000000123456789LL, 42};
  TDbFileState changed = file;
  changed.Counter = 8;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const QDateTime second = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), Qt::UTC);
  const auto ago = [&](qint64 secs) { return second.addSecs(-secs).toString(Qt::ISODate); };
  const qint64 hours12 = 12 * 3600;
  struct Case {
    const char* What;
    QString Result, ResultPeriod, Ended;
    TDbFileState Now;
    bool Force;
    TDbCheckMarker::TJoin Join;
  };
  using J = TDbCheckMarker::TJoin;
  const QString P = QStringLiteral("p-now"), Old = QStringLiteral("p-old");
  const Case cases[] = {
      {"intact in this period, the file changed since", "intact", P, ago(hours12 * 3), changed, false, J::Passed},
      {"intact earlier, 1 minute under 12 hours, same file", "intact", Old, ago(hours12 - 60), file, false, J::Passed},
      {"intact earlier, 12 hours to the second, same file", "intact", Old, ago(hours12), file, false, J::Check},
      {"intact earlier, 1 minute over 12 hours, same file", "intact", Old, ago(hours12 + 60), file, false, J::Check},
      {"intact earlier, recent, the file changed", "intact", Old, ago(60), changed, false, J::Check},
      {"intact earlier, recent, the file not readable", "intact", Old, ago(60), TDbFileState{}, false, J::Check},
      {"intact in this period, told to check again", "intact", P, ago(60), file, true, J::Check},
      {"damaged in this period, the file changed since", "damaged", P, ago(60), changed, false, J::Damaged},
      {"damaged earlier, same file", "damaged", Old, ago(hours12 * 3), file, false, J::Damaged},
      {"damaged earlier, the file changed (restored)", "damaged", Old, ago(60), changed, false, J::Check},
      {"damaged in this period, told to check again", "damaged", P, ago(60), file, true, J::Check},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const TDbFileState stored = c.Now.Size < 0 ? TDbFileState{} : file;
    for (const QString& placePeriod : {P, Old}) {
      QFile text(TDbCheckMarker::FileName(top.Path()));
      ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
      text.write(QStringLiteral("Period=%1\nPlace=walk 7\nPlacePeriod=%2\nResult=%3\nResultPeriod=%4\nEnded=%5\n"
                                "Size=%6\nCounter=%7\nModified=%8\nInode=%9\nFindings=page 12 broken\n")
                     .arg(P, placePeriod, c.Result, c.ResultPeriod, c.Ended)
                     .arg(stored.Size)
                     .arg(stored.Counter)
                     .arg(stored.Modified)
                     .arg(stored.Inode)
                     .toUtf8());
      text.close();
      TDbCheckMarker marker(top.Path());
      ASSERT_TRUE(marker.Usable());
      QString findings, place;
      EXPECT_EQ(marker.Join(c.Now, c.Force, &findings, &place), c.Join);
      EXPECT_EQ(findings, c.Join == J::Damaged ? QStringLiteral("page 12 broken") : QString());
      EXPECT_EQ(place, c.Join == J::Check && placePeriod == P ? QStringLiteral("walk 7") : QString()) << placePeriod.toStdString();
    }
  }
}

// The marker keeps one descriptor for the whole run however often it is used: a descriptor
// more would be one more left open each time (closing it would give up this program's record
// locks on the marker).
TEST(DbCheckMarker, OneDescriptorServesEveryUse) {
  TempFolder top;
  const auto descriptors = [&] {
    TDbCheckMarker(top.Path()).Read();
    const QString marker = QFileInfo(TDbCheckMarker::FileName(top.Path())).canonicalFilePath();
    int n = 0;
    const auto fds = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& fd : fds)
      if (fd.symLinkTarget() == marker) ++n;
    return n;
  };
  EXPECT_EQ(descriptors(), 1);
  for (int i = 0; i < 5; ++i) descriptors();
  EXPECT_EQ(descriptors(), 1);
}

// Another program on the folder: opens it, waits for its check (held with
// VESMAR_TEST_BACKGROUND_DELAY_MS until <folder>/release exists), prints what its check did.
TEST(DbCheckMarkerChild, DISABLED_OpenTheFolder) {
  const QString data = qEnvironmentVariable("VESMAR_DB_CHILD_FOLDER");
  ASSERT_FALSE(data.isEmpty());
  TDbSession::SetCheckMarkerFolder(data, data + QStringLiteral("/Locks"));
  TDbSession s(data);
  if (qEnvironmentVariableIntValue("VESMAR_TEST_BACKGROUND_DELAY_MS") > 0) {
    while (!QFile::exists(data + QStringLiteral("/release"))) QThread::msleep(5);
    qputenv("VESMAR_TEST_BACKGROUND_DELAY_MS", "0");
  }
  TDbSession::WaitForBackgroundCheck(s.FileName());
  std::printf("walks=%d damaged=%d\n", TDbSession::BackgroundCheckWalks(), s.WritesStopped() ? 1 : 0);
}

std::unique_ptr<QProcess> MarkerStartChild(const QString& data, bool held) {
  auto child = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VESMAR_DB_CHILD_FOLDER"), data);
  if (held)
    env.insert(QStringLiteral("VESMAR_TEST_BACKGROUND_DELAY_MS"), QStringLiteral("600000"));
  else
    env.remove(QStringLiteral("VESMAR_TEST_BACKGROUND_DELAY_MS"));
  child->setProcessEnvironment(env);
  child->start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=DbCheckMarkerChild.*")});
  return child;
}

// What a child that ran to its end printed.
QString MarkerChildRun(const QString& data) {
  auto child = MarkerStartChild(data, false);
  EXPECT_TRUE(child->waitForFinished(120000));
  const QString out = QString::fromUtf8(child->readAllStandardOutput());
  const int at = out.indexOf(QLatin1String("walks="));
  return at < 0 ? out : out.mid(at).section(u'\n', 0, 0);
}

bool MarkerWaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 60000; ++i) {
    if (condition()) return true;
    QThread::msleep(2);
  }
  return false;
}

// The first program's check counts for the others while it holds the file open, and for a
// program started soon after on the unchanged file; a file changed since, with nobody
// holding it, is checked again by the first program to open it.
TEST(DbCheckMarker, ASecondProgramCountsTheCheckThatPassed) {
  MarkerFolder f;
  EXPECT_EQ(f.Marker().Result, QStringLiteral("intact"));
  {
    TDbSession open(f.Data());
    TDbSession::WaitForBackgroundCheck(open.FileName());
    EXPECT_EQ(MarkerChildRun(f.Data()), QStringLiteral("walks=0 damaged=0")) << "checked while another program held the file";
  }
  EXPECT_EQ(MarkerChildRun(f.Data()), QStringLiteral("walks=0 damaged=0")) << "checked an unchanged file again";
  {
    TDbSession s(f.Data());
    TDbSession::WaitForBackgroundCheck(s.FileName());
    s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (1)"));
  }
  EXPECT_EQ(MarkerChildRun(f.Data()), QStringLiteral("walks=1 damaged=0")) << "did not check a changed file";
}

// A program that opens the folder while another one's check runs follows it; when that
// program dies before its check ends, this one takes the check over and ends it.
TEST(DbCheckMarker, AFollowerTakesOverTheCheckOfAProgramThatDied) {
  MarkerFolder f;
  {
    TDbSession s(f.Data());
    TDbSession::WaitForBackgroundCheck(s.FileName());
    s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (1)"));  // changed: the next first program checks
  }
  auto child = MarkerStartChild(f.Data(), true);
  ASSERT_TRUE(MarkerWaitFor([&] { return TDbCheckMarker(f.Locks()).CheckerRuns(); }))
      << "the other program's check did not start";
  const int walks = TDbSession::BackgroundCheckWalks();
  TDbSession s(f.Data());
  EXPECT_TRUE(f.Marker().Checker.endsWith(QStringLiteral(":%1").arg(child->processId())));
  ::kill(static_cast<pid_t>(child->processId()), SIGKILL);
  child->waitForFinished(60000);
  TDbSession::WaitForBackgroundCheck(s.FileName());
  EXPECT_EQ(TDbSession::BackgroundCheckWalks(), walks + 1) << "one walk: the check taken over";
  EXPECT_FALSE(s.WritesStopped());
  EXPECT_EQ(f.Marker().Result, QStringLiteral("intact"));
  EXPECT_TRUE(f.Marker().Checker.isEmpty());
}

// Damage that another program's check finds is told here too, and stops the writes here.
TEST(DbCheckMarker, DamageFoundByAnotherProgramsCheckStopsTheWritesHere) {
  MarkerFolder f;
  {
    QFile file(MarkerDbFile(f.Data()));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(file.size() / 2 / 4096 * 4096);
    std::mt19937 rng(3);
    QByteArray garbage(32 * 1024, '\0');
    for (char& c : garbage) c = static_cast<char>(rng() & 0xFF);
    file.write(garbage);
  }
  auto child = MarkerStartChild(f.Data(), true);
  ASSERT_TRUE(MarkerWaitFor([&] { return TDbCheckMarker(f.Locks()).CheckerRuns(); }));
  const int walks = TDbSession::BackgroundCheckWalks();
  TDbSession s(f.Data());
  QFile release(f.Data() + QStringLiteral("/release"));
  ASSERT_TRUE(release.open(QIODevice::WriteOnly));
  release.close();
  ASSERT_TRUE(child->waitForFinished(120000));
  EXPECT_TRUE(QString::fromUtf8(child->readAllStandardOutput()).contains(QLatin1String("walks=1 damaged=1")));
  TDbSession::WaitForBackgroundCheck(s.FileName());
  EXPECT_EQ(TDbSession::BackgroundCheckWalks(), walks);
  TDbDamageReport known;
  ASSERT_TRUE(TDbSession::KnownDamage(s.FileName(), &known));
  EXPECT_TRUE(known.Background);
  EXPECT_TRUE(known.Detail.contains(QLatin1String("another program"))) << known.Detail.toStdString();
  try {
    s.ExecSql(QStringLiteral("INSERT INTO \"Small.db\" VALUES (2)"));
    ADD_FAILURE() << "wrote into a damaged database";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Kind(), TDbErrorKind::Corrupt);
  }
}

// Commits without a pause while the check runs (another thread of this program, as a busy
// counter saves): the check ends all the same, and every commit went through.
TEST(DbBackgroundCheck, EndsWhileAnotherConnectionCommitsWithoutPause) {
  TempFolder folder;
  {
    TDbSession s(folder.Path());
    s.ExecSql(QStringLiteral("CREATE TABLE \"Lines.db\" (ID INTEGER, Caption CHAR(80), PRIMARY KEY (ID))"));
    TDbTransaction tx(s);
    for (int i = 0; i < 40000; ++i)
      s.ExecNative(QStringLiteral("INSERT INTO \"Lines\" VALUES (?, ?)"), {i, QStringLiteral("明細 %1 カット カラー").arg(i)});
    tx.Commit();
    TDbSession::WaitForBackgroundCheck(s.FileName());
  }
  std::atomic<bool> done{false};
  std::atomic<int> commits{0}, failed{0};
  std::thread writer([&] {
    TDbSession w(folder.Path());
    w.ExecNative(QStringLiteral("PRAGMA synchronous=OFF"));  // as fast as the engine commits
    for (int i = 0; !done && i < 200000; ++i) {
      try {
        TDbTransaction tx(w);
        w.ExecNative(QStringLiteral("UPDATE \"Lines\" SET Caption = ? WHERE ID = ?"), {QStringLiteral("変更 %1").arg(i), (i * 7919) % 40000});
        w.ExecNative(QStringLiteral("INSERT INTO \"Lines\" VALUES (?, 'new')"), {100000 + i});
        tx.Commit();
        ++commits;
      } catch (const EDatabaseError&) {
        ++failed;
      }
    }
  });
  MarkerWaitFor([&] { return commits > 20; });
  TDbSession::ForgetCheckedFiles();
  TDbSession s(folder.Path());
  // On a loaded machine the writer may get no turn during one short check: the check runs
  // again (a few times at most) until commits went on while it ran.
  bool writing = false;
  for (int run = 0; run < 5 && !writing; ++run) {
    if (run > 0) TDbSession::ForgetCheckedFiles();
    TDbSession::StartDamageCheckInBackground(folder.Path());
    const int before = commits;
    TDbSession::WaitForBackgroundCheck(s.FileName());
    writing = commits > before;
  }
  done = true;
  writer.join();
  EXPECT_TRUE(writing) << "nobody wrote during the check";
  EXPECT_FALSE(TDbSession::KnownDamage(s.FileName()));
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(s.SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"Lines\" WHERE Caption = 'new'")).toInt(), commits.load());
}

}  // namespace
}  // namespace vesmar::test
