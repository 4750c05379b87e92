// The save lock between two real processes (this test program started again in its child
// role) on one lock folder.
#include "SlipStorageFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "slips/storage/VesmarSlipDm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <memory>
#include <vector>

namespace vesmar::test {
namespace {

const QString SlipLockIni = QStringLiteral("[Database]\nDataShared=1\n[SaveLock]\nMaxTryCount=3\nInterval=40\n");

bool SlipLockWaitForFile(const QString& fileName, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!QFile::exists(fileName)) {
    if (timer.elapsed() > timeoutMs) return false;
    QThread::msleep(5);
  }
  return true;
}

// The child role: takes the lock on its parent's folder (asking again while it is refused),
// says so, and holds it until it is killed or told to let go.
TEST(SlipSaveLockChild, HoldsTheLock) {
  const QString folder = qEnvironmentVariable("VESMAR_SLIPLOCK_CHILD");
  if (folder.isEmpty()) GTEST_SKIP() << "the child role of SlipSaveLock";
  TSlipStorageFolder f(QString(), folder);
  bool waited = false;
  QElapsedTimer timer;
  timer.start();
  bool held = false;
  while (!(held = GetDModuleSlip()->AcquireSaveLock(waited)) && timer.elapsed() < 60000) {
  }
  ASSERT_TRUE(held);
  WriteBytes(folder + QStringLiteral("/held"), "1");
  ASSERT_TRUE(SlipLockWaitForFile(folder + QStringLiteral("/release"), 120000));
  GetDModuleSlip()->ReleaseSaveLock();
}

std::unique_ptr<QProcess> SlipLockStartHolder(const QString& folder) {
  QFile::remove(folder + QStringLiteral("/held"));
  auto p = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VESMAR_SLIPLOCK_CHILD"), folder);
  p->setProcessEnvironment(env);
  p->setProcessChannelMode(QProcess::MergedChannels);
  p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SlipSaveLockChild.HoldsTheLock")});
  return p;
}

TEST(SlipSaveLock, SecondProcessIsRefusedAfterItsAttempts) {
  TSlipStorageFolder f(SlipLockIni);
  TDModuleSlip* m = GetDModuleSlip();
  ASSERT_TRUE(QFile::exists(Environment->SaveLockFileName));
  auto holder = SlipLockStartHolder(f.Path());
  ASSERT_TRUE(holder->waitForStarted(30000));
  ASSERT_TRUE(SlipLockWaitForFile(f.File(QStringLiteral("held")), 60000)) << holder->readAll().toStdString();

  struct Row {
    int MaxTryCount;
    int Pauses;
  };
  for (const Row row : {Row{3, 3}, Row{0, 0}, Row{1, 1}}) {
    SCOPED_TRACE(row.MaxTryCount);
    Environment->MaxTryCount = row.MaxTryCount;
    std::vector<int> pauses;
    m->OnSaveLockWait = [&](int ms) { pauses.push_back(ms); };
    bool waited = !row.Pauses;  // set to the wrong answer: the call must set it
    EXPECT_FALSE(m->AcquireSaveLock(waited));
    EXPECT_EQ(waited, row.Pauses > 0);
    EXPECT_EQ(pauses, std::vector<int>(static_cast<size_t>(row.Pauses), 40));  // attempts = pauses + 1
    EXPECT_FALSE(m->SaveLockHeld());
    EXPECT_FALSE(m->Saving);
  }

  // The holder dies without letting go: the lock is free at the next attempt.
  holder->kill();
  ASSERT_TRUE(holder->waitForFinished(30000));
  std::vector<int> pauses;
  m->OnSaveLockWait = [&](int ms) { pauses.push_back(ms); };
  Environment->MaxTryCount = 0;
  bool waited = true;
  EXPECT_TRUE(m->AcquireSaveLock(waited));
  EXPECT_FALSE(waited);
  EXPECT_TRUE(pauses.empty());
  EXPECT_TRUE(m->SaveLockHeld());
  EXPECT_TRUE(m->Saving);

  // Now this process holds it: a new holder waits until it is released.
  auto second = SlipLockStartHolder(f.Path());
  ASSERT_TRUE(second->waitForStarted(30000));
  QThread::msleep(300);
  EXPECT_FALSE(QFile::exists(f.File(QStringLiteral("held"))));
  m->ReleaseSaveLock();
  EXPECT_FALSE(m->Saving);
  EXPECT_TRUE(SlipLockWaitForFile(f.File(QStringLiteral("held")), 60000)) << second->readAll().toStdString();
  WriteBytes(f.File(QStringLiteral("release")), "1");
  ASSERT_TRUE(second->waitForFinished(60000));
  EXPECT_EQ(second->exitCode(), 0) << second->readAll().toStdString();
}

TEST(SlipSaveLock, TwoOpensInOneProcessExcludeEachOther) {
  TSlipStorageFolder f(SlipLockIni);
  Environment->MaxTryCount = 0;
  TDModuleSlip first;
  TDModuleSlip second;
  bool waited = false;
  ASSERT_TRUE(first.AcquireSaveLock(waited));
  EXPECT_FALSE(second.AcquireSaveLock(waited));
  first.ReleaseSaveLock();
  EXPECT_TRUE(second.AcquireSaveLock(waited));
  second.ReleaseSaveLock();
}

TEST(SlipSaveLock, MissingLockFile) {
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared" : "not shared");
    TSlipStorageFolder f(shared ? SlipLockIni : QString());
    QFile::remove(Environment->SaveLockFileName);
    TDModuleSlip* m = GetDModuleSlip();
    int pauses = 0;
    m->OnSaveLockWait = [&](int) { ++pauses; };
    bool waited = true;
    EXPECT_EQ(m->AcquireSaveLock(waited), !shared);
    EXPECT_EQ(pauses, shared ? 3 : 0);
    EXPECT_TRUE(waited);  // waited when shared, untouched when not
    EXPECT_FALSE(QFile::exists(Environment->SaveLockFileName));  // never created
    m->ReleaseSaveLock();
  }
}

}  // namespace
}  // namespace vesmar::test
