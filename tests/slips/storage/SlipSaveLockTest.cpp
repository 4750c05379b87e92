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

#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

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

// The child role of the turns below: waits for <folder>/go, then takes the lock
// VESMAR_SLIPLOCK_TURNS times, each time without a pause after the last one. Holding it,
// it raises the count in <folder>/count and adds "<name> <asked ns> <taken ns>" to
// <folder>/turns (monotonic clock); a refusal adds "<name> refused". VESMAR_SLIPLOCK_OTHERPC
// plays a PC of its own: it does not see this machine's closes.
TEST(SlipSaveLockChild, TakesTurns) {
  const QString folder = qEnvironmentVariable("VESMAR_SLIPLOCK_CHILD");
  const int turns = qEnvironmentVariableIntValue("VESMAR_SLIPLOCK_TURNS");
  if (folder.isEmpty() || turns <= 0) GTEST_SKIP() << "the child role of SlipSaveLock's turns";
  const QByteArray name = qgetenv("VESMAR_SLIPLOCK_NAME");
  TSlipStorageFolder f(QString(), folder);
  TDModuleSlip* m = GetDModuleSlip();
  m->SaveLockWatchesCloses = !qEnvironmentVariableIsSet("VESMAR_SLIPLOCK_OTHERPC");
  ASSERT_TRUE(SlipLockWaitForFile(folder + QStringLiteral("/go"), 120000));
  const auto now = [] {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  for (int turn = 0; turn < turns; ++turn) {
    const long long asked = now();
    bool waited = false;
    if (!m->AcquireSaveLock(waited)) {
      QFile log(folder + QStringLiteral("/turns"));
      ASSERT_TRUE(log.open(QIODevice::Append));
      log.write(name + " refused\n");
      continue;
    }
    const long long taken = now();
    const QString countFile = folder + QStringLiteral("/count");
    WriteBytes(countFile, QByteArray::number(ReadBytes(countFile).toInt() + 1));
    {
      QFile log(folder + QStringLiteral("/turns"));
      ASSERT_TRUE(log.open(QIODevice::Append));
      log.write(name + ' ' + QByteArray::number(asked) + ' ' + QByteArray::number(taken) +
                '\n');
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    m->ReleaseSaveLock();
  }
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

const QString SlipTurnsIni = QStringLiteral("[Database]\nDataShared=1\n[SaveLock]\nMaxTryCount=200\nInterval=50\n");

std::unique_ptr<QProcess> SlipLockStartTurns(const QString& folder, const QByteArray& name, int turns, bool otherPc) {
  auto p = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VESMAR_SLIPLOCK_CHILD"), folder);
  env.insert(QStringLiteral("VESMAR_SLIPLOCK_TURNS"), QString::number(turns));
  env.insert(QStringLiteral("VESMAR_SLIPLOCK_NAME"), QString::fromLatin1(name));
  if (otherPc) env.insert(QStringLiteral("VESMAR_SLIPLOCK_OTHERPC"), QStringLiteral("1"));
  p->setProcessEnvironment(env);
  p->setProcessChannelMode(QProcess::MergedChannels);
  p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SlipSaveLockChild.TakesTurns")});
  return p;
}

struct TSlipLockTurn {
  QByteArray Name;
  long long Asked = 0;
  long long Taken = 0;
};

struct TSlipLockTurns {
  std::vector<TSlipLockTurn> Taken;  // in the order they were taken
  std::map<QByteArray, int> PerProgram;
  int Refused = 0;
  // Over every wait: the most turns that programs which asked later took meanwhile, and the
  // most turns that one other program took meanwhile.
  int MostPassedOver = 0;
  int MostTurnsOfOne = 0;
};

TSlipLockTurns SlipLockReadTurns(const QString& folder) {
  TSlipLockTurns t;
  for (const QByteArray& line : ReadBytes(folder + QStringLiteral("/turns")).split('\n')) {
    const QList<QByteArray> f = line.split(' ');
    if (f.size() == 2 && f[1] == "refused") ++t.Refused;
    if (f.size() != 3) continue;
    t.Taken.push_back({f[0], f[1].toLongLong(), f[2].toLongLong()});
    ++t.PerProgram[f[0]];
  }
  for (const TSlipLockTurn& a : t.Taken) {
    int passed = 0;
    std::map<QByteArray, int> ofOne;
    for (const TSlipLockTurn& b : t.Taken) {
      if (b.Name == a.Name || b.Taken <= a.Asked || b.Taken >= a.Taken) continue;
      passed += b.Asked > a.Asked ? 1 : 0;
      t.MostTurnsOfOne = std::max(t.MostTurnsOfOne, ++ofOne[b.Name]);
    }
    t.MostPassedOver = std::max(t.MostPassedOver, passed);
  }
  return t;
}

// Six programs, three of them on PCs of their own (they see no closes of this machine),
// each saving again the moment it let go: every turn taken, none refused, never two at
// once, and a waiter is never passed over by one that came after it nor waits while one
// other program takes more than two turns (first come, first served, or close to it).
TEST(SlipSaveLock, TheLockGoesToTheWaitersInTheOrderTheyCame) {
  TSlipStorageFolder f(SlipTurnsIni);
  constexpr int kTurns = 40;
  std::vector<std::unique_ptr<QProcess>> programs;
  for (const char* name : {"a", "b", "c", "d", "e", "f"})
    programs.push_back(SlipLockStartTurns(f.Path(), name, kTurns, name[0] >= 'd'));
  for (auto& p : programs) ASSERT_TRUE(p->waitForStarted(30000));
  QThread::msleep(500);
  WriteBytes(f.File(QStringLiteral("go")), "1");
  for (auto& p : programs) {
    ASSERT_TRUE(p->waitForFinished(240000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
  }
  const TSlipLockTurns t = SlipLockReadTurns(f.Path());
  EXPECT_EQ(t.Refused, 0);
  EXPECT_EQ(ReadBytes(f.File(QStringLiteral("count"))).toInt(), 6 * kTurns);
  for (const auto& [name, count] : t.PerProgram) EXPECT_EQ(count, kTurns) << name.constData();
  EXPECT_LE(t.MostPassedOver, 2);
  EXPECT_LE(t.MostTurnsOfOne, 2);
}

// A holder and a waiter killed (SIGKILL) while the others wait, and a waiter that stops
// (SIGSTOP: a PC that hangs keeps its place) first in the line: the others take every turn,
// none is refused, and the lock is free at once afterwards.
TEST(SlipSaveLock, AKilledHolderOrAKilledOrStoppedWaiterBlocksNobody) {
  TSlipStorageFolder f(SlipTurnsIni);
  auto holder = SlipLockStartHolder(f.Path());
  ASSERT_TRUE(holder->waitForStarted(30000));
  ASSERT_TRUE(SlipLockWaitForFile(f.File(QStringLiteral("held")), 60000)) << holder->readAll().toStdString();
  WriteBytes(f.File(QStringLiteral("go")), "1");
  // The waiters to be killed and stopped come first, so the others wait behind their places.
  std::unique_ptr<QProcess> killed, stopped;
  using TVictim = std::pair<std::unique_ptr<QProcess>*, const char*>;
  for (const auto& [p, name] : {TVictim{&killed, "w"}, TVictim{&stopped, "s"}}) {
    *p = SlipLockStartTurns(f.Path(), name, 1000, false);
    ASSERT_TRUE((*p)->waitForStarted(30000));
    QThread::msleep(400);
  }
  constexpr int kTurns = 15;
  std::vector<std::unique_ptr<QProcess>> programs;
  for (const char* name : {"a", "b", "c", "d"})
    programs.push_back(SlipLockStartTurns(f.Path(), name, kTurns, name[0] >= 'c'));
  for (auto& p : programs) ASSERT_TRUE(p->waitForStarted(30000));
  QThread::msleep(400);
  ::kill(static_cast<pid_t>(stopped->processId()), SIGSTOP);
  ::kill(static_cast<pid_t>(killed->processId()), SIGKILL);
  ASSERT_TRUE(killed->waitForFinished(30000));
  QThread::msleep(100);
  ::kill(static_cast<pid_t>(holder->processId()), SIGKILL);
  ASSERT_TRUE(holder->waitForFinished(30000));
  for (auto& p : programs) {
    EXPECT_TRUE(p->waitForFinished(240000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
  }
  ::kill(static_cast<pid_t>(stopped->processId()), SIGKILL);
  ASSERT_TRUE(stopped->waitForFinished(30000));
  const TSlipLockTurns t = SlipLockReadTurns(f.Path());
  EXPECT_EQ(t.Refused, 0);
  EXPECT_EQ(t.PerProgram.count("w") + t.PerProgram.count("s"), 0u);
  EXPECT_EQ(ReadBytes(f.File(QStringLiteral("count"))).toInt(), 4 * kTurns);
  Environment->MaxTryCount = 0;
  bool waited = true;
  EXPECT_TRUE(GetDModuleSlip()->AcquireSaveLock(waited));
  EXPECT_FALSE(waited);
  GetDModuleSlip()->ReleaseSaveLock();
}

// A one-byte or whole-file OFD write lock on a file of its own open: what another program
// (another open of the file) holds.
struct TSlipLockHeld {
  TSlipLockHeld(const QString& fileName, off_t start, off_t length)
      : Fd(::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CLOEXEC)) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    Taken = Fd >= 0 && ::fcntl(Fd, F_OFD_SETLK, &lock) == 0;
  }
  ~TSlipLockHeld() { Release(); }
  void Release() {
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
  }
  int Fd;
  bool Taken = false;
};

// A waiter before this one that has stopped (its place held, never trying): this one takes
// the lock after a pause through which the lock stayed free, and at its last attempt when
// the lock was given back within the last pause; held to the end, it is refused.
TEST(SlipSaveLock, AStoppedWaiterBeforeThisOneIsPassedWhenTheLockStaysFree) {
  TSlipStorageFolder f(SlipLockIni);
  TDModuleSlip* m = GetDModuleSlip();
  Environment->Interval = 400;
  struct Row {
    const char* What;
    int MaxTryCount;
    int ReleasedAfterMs;  // -1: never held; 0: held to the end
    bool Held;
    int Pauses;
  };
  for (const Row row : {Row{"free throughout", 5, -1, true, 1}, Row{"given back in the last pause", 2, 600, true, 2},
                        Row{"held to the end", 2, 0, false, 2}}) {
    SCOPED_TRACE(row.What);
    Environment->MaxTryCount = row.MaxTryCount;
    TSlipLockHeld place(TDModuleSlip::SaveLockQueueFileName(Environment->SaveLockFileName), 0, 1);
    ASSERT_TRUE(place.Taken);
    auto holder = std::make_unique<TSlipLockHeld>(Environment->SaveLockFileName, 0, 0);
    ASSERT_TRUE(holder->Taken);
    if (row.ReleasedAfterMs < 0) holder->Release();
    std::thread release([&] {
      if (row.ReleasedAfterMs <= 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(row.ReleasedAfterMs));
      holder->Release();
    });
    int pauses = 0;
    m->OnSaveLockWait = [&](int) { ++pauses; };
    bool waited = false;
    EXPECT_EQ(m->AcquireSaveLock(waited), row.Held);
    release.join();
    EXPECT_EQ(pauses, row.Pauses);
    EXPECT_EQ(m->SaveLockHeld(), row.Held);
    m->ReleaseSaveLock();
  }
}

// The line's file removed while the program runs: the next save that waits makes it again
// (the lock folder's group and rights) and takes its place in it.
// The first of the line with a waiter behind it takes the lock within the pause in which it
// is given back.
TEST(SlipSaveLock, TheFirstOfTheLineTakesTheLockInThePauseItIsGivenBackIn) {
  TSlipStorageFolder f(SlipLockIni);
  TDModuleSlip* m = GetDModuleSlip();
  Environment->Interval = 400;
  Environment->MaxTryCount = 3;
  auto holder = std::make_unique<TSlipLockHeld>(Environment->SaveLockFileName, 0, 0);
  ASSERT_TRUE(holder->Taken);
  std::unique_ptr<TSlipLockHeld> behind;
  std::thread others([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    behind = std::make_unique<TSlipLockHeld>(TDModuleSlip::SaveLockQueueFileName(Environment->SaveLockFileName), 1, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    holder->Release();
  });
  int pauses = 0;
  m->OnSaveLockWait = [&](int) { ++pauses; };
  bool waited = false;
  EXPECT_TRUE(m->AcquireSaveLock(waited));
  others.join();
  ASSERT_TRUE(behind && behind->Taken);
  EXPECT_EQ(pauses, 1);
  m->ReleaseSaveLock();
}

TEST(SlipSaveLock, ALineFileRemovedIsMadeAgainByTheNextWait) {
  TSlipStorageFolder f(SlipLockIni);
  const QString queue = TDModuleSlip::SaveLockQueueFileName(Environment->SaveLockFileName);
  ASSERT_TRUE(QFile::remove(queue));
  TSlipLockHeld holder(Environment->SaveLockFileName, 0, 0);
  ASSERT_TRUE(holder.Taken);
  Environment->MaxTryCount = 1;
  bool waited = false;
  EXPECT_FALSE(GetDModuleSlip()->AcquireSaveLock(waited));
  EXPECT_TRUE(waited);
  EXPECT_TRUE(QFile::exists(queue));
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
