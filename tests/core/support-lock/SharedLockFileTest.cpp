// Locks.ini: counters and record locks, the file read back by crudini, several processes
// raising one counter and taking record locks at once, broken files and missing folders.
#include "core/support/SharedLockFile.h"
#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace vesmar::test;

namespace {

QString Helper() { return QStringLiteral(VESMAR_LOCK_HELPER); }

// Starts the helper in several processes at once and waits for all of them.
std::vector<ProcessResult> RunParallel(const std::vector<QStringList>& argLists) {
  std::vector<std::unique_ptr<QProcess>> procs;
  for (const QStringList& args : argLists) {
    procs.push_back(std::make_unique<QProcess>());
    procs.back()->start(Helper(), args);
  }
  std::vector<ProcessResult> results;
  for (auto& p : procs) {
    ProcessResult r;
    if (p->waitForStarted(10000) && p->waitForFinished(240000) && p->exitStatus() == QProcess::NormalExit)
      r.ExitCode = p->exitCode();
    r.Out = p->readAllStandardOutput();
    r.Err = p->readAllStandardError();
    results.push_back(r);
  }
  return results;
}

}  // namespace

TEST(SharedLockFile, MissingFileThenCountersAndLocks) {
  TempFolder dir;
  TSharedLockFile locks;
  locks.FileName = dir.File(u"Locks.ini"_qs);
  EXPECT_EQ(locks.GetDoneSerial(), 0);
  EXPECT_EQ(locks.GetInShopSerial(), 0);
  EXPECT_EQ(locks.GetReserveSerial(), 0);
  EXPECT_FALSE(locks.IsSlipLocked(u"20260101123"_qs));
  EXPECT_FALSE(QFile::exists(locks.FileName));

  EXPECT_EQ(locks.IncReserveSerial(), 1);
  EXPECT_TRUE(QFile::exists(locks.FileName)) << "the first write creates the file";
  locks.SetDoneSerial(41);
  EXPECT_EQ(locks.IncDoneSerial(), 42);
  EXPECT_EQ(locks.GetDoneSerial(), 42);
  locks.SetInShopSerial(7);
  EXPECT_EQ(locks.IncInShopSerial(), 8);

  struct Row {
    const char* Name;
    std::function<bool()> Lock, Unlock, IsLocked, TryLock;
  } rows[] = {
      {"NewCustomer", [&] { return locks.LockNewCustomer(1001); },
       [&] { return locks.UnlockNewCustomer(1001); }, [&] { return locks.IsNewCustomerLocked(1001); },
       [&] { return locks.TryLockNewCustomer(1001); }},
      {"Customer", [&] { return locks.LockCustomer(5); }, [&] { return locks.UnlockCustomer(5); },
       [&] { return locks.IsCustomerLocked(5); }, [&] { return locks.TryLockCustomer(5); }},
      {"Slip", [&] { return locks.LockSlip(u"20260304abc"_qs); },
       [&] { return locks.UnlockSlip(u"20260304abc"_qs); },
       [&] { return locks.IsSlipLocked(u"20260304ABC"_qs); },
       [&] { return locks.TryLockSlip(u"20260304aBc"_qs); }},
      {"TimeCard", [&] { return locks.LockTimeCard(3); }, [&] { return locks.UnlockTimeCard(3); },
       [&] { return locks.IsTimeCardLocked(3); }, [&] { return locks.TryLockTimeCard(3); }},
      {"StaffDaily", [&] { return locks.LockStaffDaily(3); }, [&] { return locks.UnlockStaffDaily(3); },
       [&] { return locks.IsStaffDailyLocked(3); }, [&] { return locks.TryLockStaffDaily(3); }},
  };
  for (const Row& row : rows) {
    EXPECT_FALSE(row.IsLocked()) << row.Name;
    EXPECT_TRUE(row.Lock()) << row.Name;
    EXPECT_TRUE(row.IsLocked()) << row.Name;
    EXPECT_FALSE(row.TryLock()) << row.Name << ": already locked";
    EXPECT_TRUE(row.Unlock()) << row.Name;
    EXPECT_FALSE(row.IsLocked()) << row.Name;
    EXPECT_TRUE(row.Unlock()) << row.Name << ": releasing a missing lock is still true";
    EXPECT_TRUE(row.TryLock()) << row.Name;
    EXPECT_TRUE(row.IsLocked()) << row.Name;
  }
  EXPECT_FALSE(locks.IsCustomerLocked(6)) << "another customer";
  EXPECT_FALSE(locks.IsTimeCardLocked(5)) << "a staff ID is not a customer ID";

  // The file as another tool reads it.
  const ProcessResult c = RunProgram(u"crudini"_qs, {u"--get"_qs, u"--format=lines"_qs, locks.FileName});
  ASSERT_EQ(c.ExitCode, 0) << c.Err.toStdString();
  EXPECT_EQ(QString::fromUtf8(c.Out),
            u"[ Reserve ] Serial = 1\n[ Done ] Serial = 42\n[ InShop ] Serial = 8\n[ NewCustomer ] 1001 = 1\n"
            u"[ Customer ] 5 = 1\n[ Slip ] 20260304aBc = 1\n[ TimeCard ] 3 = 1\n[ StaffDaily ] 3 = 1\n"_qs);
  EXPECT_TRUE(ReadBytes(locks.FileName).startsWith("[Reserve]\r\nSerial=1\r\n\r\n[Done]\r\nSerial=42\r\n"));
}

TEST(SharedLockFile, ClearAllKeepsOtherSections) {
  TempFolder dir;
  TSharedLockFile locks(dir.File(u"Locks.ini"_qs));
  WriteBytes(locks.FileName, ToCp932(u"[Other]\r\nNote=残す\r\n[Done]\r\nSerial=42\r\n[Slip]\r\nk=1\r\n"_qs));
  locks.LockCustomer(9);
  locks.IncReserveSerial();
  locks.ClearAll();
  EXPECT_EQ(locks.GetDoneSerial(), 0);
  EXPECT_EQ(locks.GetReserveSerial(), 0);
  EXPECT_FALSE(locks.IsCustomerLocked(9));
  EXPECT_FALSE(locks.IsSlipLocked(u"k"_qs));
  EXPECT_EQ(ReadBytes(locks.FileName), ToCp932(u"[Other]\r\nNote=残す\r\n"_qs));
  EXPECT_EQ(locks.IncDoneSerial(), 1) << "after ClearAll the counter starts again from absent";
}

TEST(SharedLockFile, BrokenFileKeepsCountingForward) {
  TempFolder dir;
  TSharedLockFile locks(dir.File(u"Locks.ini"_qs));
  const QByteArray garbage("\x00\xFF\x81=\x7F", 5);
  WriteBytes(locks.FileName, QByteArray("[Done]\r\n") + garbage +
                                 "\r\nSerial = 41 \r\n[Reserve\r\nSerial=x\r\n" +
                                 "[InShop]\r\nSerial=abc\r\nno equals here\r\n");
  EXPECT_EQ(locks.IncDoneSerial(), 42) << "the broken header's key belongs to Done: first one wins";
  EXPECT_EQ(locks.GetReserveSerial(), 0) << "a broken header is no section";
  EXPECT_EQ(locks.IncInShopSerial(), 1) << "a value that is not a number reads as 0";
  EXPECT_EQ(ReadBytes(locks.FileName), QByteArray("[Done]\r\n") + garbage +
                                           "\r\nSerial =42\r\n[Reserve\r\nSerial=x\r\n" +
                                           "[InShop]\r\nSerial=1\r\nno equals here\r\n")
      << "every other line kept byte for byte";
  EXPECT_EQ(locks.IncDoneSerial(), 43);
}

// Several counters in one change, as the same IncSerial calls in a row would leave them:
// each raise sees the ones before it, a section named twice rises twice, every other line
// stays as it was, a counter at the largest value stays there.
TEST(SharedLockFile, SeveralCountersInOneChange) {
  struct Row {
    const char* Name;
    QStringList Sections;
    std::vector<int> Expected;
    int Done, InShop, Reserve;
  };
  const Row rows[] = {
      {"the settled counter", {u"Done"_qs}, {42}, 42, 7, 0},
      {"after a wait: settled, in-shop, settled", {u"Done"_qs, u"InShop"_qs, u"Done"_qs}, {42, 8, 43}, 43, 8, 0},
      {"in-shop twice, then settled", {u"InShop"_qs, u"InShop"_qs, u"Done"_qs}, {8, 9, 42}, 42, 9, 0},
      {"an absent section starts from 0", {u"Reserve"_qs}, {1}, 41, 7, 1},
      {"nothing named", {}, {}, 41, 7, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TempFolder dir;
    TSharedLockFile locks(dir.File(u"Locks.ini"_qs));
    const QByteArray other = ToCp932(u"[Other]\r\nNote=残す\r\n"_qs);
    WriteBytes(locks.FileName, other + "[Done]\r\nSerial=41\r\n[InShop]\r\nSerial=7\r\n[Customer]\r\n5=1\r\n");
    EXPECT_EQ(locks.IncSerials(row.Sections), row.Expected);
    EXPECT_EQ(locks.GetDoneSerial(), row.Done);
    EXPECT_EQ(locks.GetInShopSerial(), row.InShop);
    EXPECT_EQ(locks.GetReserveSerial(), row.Reserve);
    EXPECT_TRUE(locks.IsCustomerLocked(5));
    EXPECT_TRUE(ReadBytes(locks.FileName).startsWith(other));
  }
  TempFolder dir;
  TSharedLockFile locks(dir.File(u"Locks.ini"_qs));
  locks.SetDoneSerial(INT_MAX);
  EXPECT_EQ(locks.IncSerials({u"Done"_qs, u"Done"_qs}), (std::vector<int>{INT_MAX, INT_MAX}));
  EXPECT_EQ(locks.IncDoneSerial(), INT_MAX) << "one counter raised alone stays at the largest value too";
  TSharedLockFile missing(dir.File(u"Locks/Locks.ini"_qs));
  EXPECT_THROW(missing.IncSerials({u"Done"_qs}), EInOutError);
}

// Which files are taken for a lock file's text: junk is reported after a change (the
// change made all the same), a clean file is not.
TEST(SharedLockFile, JunkIsToldAfterTheChange) {
  struct Row {
    const char* Name;
    QByteArray Text;
    bool Clean;
  };
  const Row rows[] = {
      {"empty", QByteArray(), true},
      {"counters and locks", "[Done]\r\nSerial=4\r\n\r\n[Customer]\r\n25=PC1,2026/01/01 10:00:00\r\n", true},
      {"a comment and blanks", "; made by hand\n  \n[InShop]\nSerial = 2\n", true},
      {"a byte-order mark", "\xEF\xBB\xBF[Done]\r\nSerial=1\r\n", true},
      {"a key before any section", "Serial=1\r\n[Done]\r\nSerial=1\r\n", false},
      {"a line without '='", "[Done]\r\nSerial 1\r\n", false},
      {"a key without a name", "[Done]\r\n=1\r\n", false},
      {"a NUL byte", QByteArray("[Done]\r\nSerial=1\0\r\n", 18), false},
      {"a picture", "\x89PNG\r\n\x1A\n", false},
      {"a section not closed", "[Done\r\nSerial=1\r\n", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(TSharedLockFile::IsLockFileText(row.Text), row.Clean);
    TempFolder dir;
    TSharedLockFile locks(dir.File(u"Locks.ini"_qs));
    WriteBytes(locks.FileName, row.Text);
    const int before = locks.GetDoneSerial();
    EXPECT_EQ(locks.IncDoneSerial(), before + 1) << "the counter is raised all the same";
    EXPECT_EQ(locks.LastChangeProblem().isEmpty(), row.Clean) << locks.LastChangeProblem().toStdString();
    if (!row.Clean) {
      EXPECT_TRUE(locks.LastChangeProblem().contains(u"Locks.ini"_qs));
    }
  }
  EXPECT_FALSE(TSharedLockFile::IsLockFileText(QByteArray(4 * 1024 * 1024 + 1, 'x')));
}

TEST(SharedLockFile, MissingLockFolder) {
  TempFolder dir;
  TSharedLockFile locks(dir.File(u"Locks/Locks.ini"_qs));
  EXPECT_EQ(locks.GetDoneSerial(), 0);
  EXPECT_FALSE(locks.IsCustomerLocked(1));
  EXPECT_TRUE(locks.UnlockCustomer(1)) << "a failed release is ignored";
  const std::vector<std::pair<const char*, std::function<void()>>> writes = {
      {"IncDoneSerial", [&] { locks.IncDoneSerial(); }},
      {"SetInShopSerial", [&] { locks.SetInShopSerial(3); }},
      {"LockSlip", [&] { locks.LockSlip(u"x"_qs); }},
      {"TryLockCustomer", [&] { locks.TryLockCustomer(1); }},
      {"ClearAll", [&] { locks.ClearAll(); }},
  };
  for (const auto& [name, write] : writes) {
    try {
      write();
      ADD_FAILURE() << name << ": no error";
    } catch (const EInOutError& e) {
      EXPECT_TRUE(e.Message().contains(locks.FileName)) << name << ": " << e.what();
    }
  }
  EXPECT_FALSE(QDir(dir.File(u"Locks"_qs)).exists()) << "the folder is not created";

  // What the error says: a folder missing, or a file where the folder should be; a lock file
  // that cannot be opened for another reason (a link to itself) names that reason.
  WriteBytes(dir.File(u"Plain"_qs), "x");
  ASSERT_EQ(::symlink("Loop.ini.lck", QFile::encodeName(dir.File(u"Loop.ini.lck"_qs)).constData()), 0);
  const std::vector<std::pair<QString, QString>> errors = {
      {dir.File(u"Locks/Locks.ini"_qs), u"ロックフォルダがありません"_qs},
      {dir.File(u"Plain/Locks.ini"_qs), u"ロックフォルダがありません"_qs},
      {dir.File(u"Loop.ini"_qs), QString::fromLocal8Bit(std::strerror(ELOOP))},
  };
  for (const auto& [file, says] : errors) {
    SCOPED_TRACE(file.toStdString());
    try {
      TSharedLockFile(file).IncDoneSerial();
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
      EXPECT_TRUE(e.Message().endsWith(says)) << e.what();
    }
  }

  TSharedLockFile unnamed;
  EXPECT_EQ(unnamed.GetDoneSerial(), 0);
  EXPECT_THROW(unnamed.IncDoneSerial(), EInOutError);
}

TEST(SharedLockFile, ProcessesRaisingOneCounterLoseNothing) {
  TempFolder dir;
  const QString file = dir.File(u"Locks.ini"_qs);
  TSharedLockFile locks(file);
  locks.SetDoneSerial(100);
  const int processes = 3, raises = 500;
  std::vector<QStringList> args(processes, {u"inc"_qs, file, QString::number(raises)});
  const auto results = RunParallel(args);
  for (int i = 0; i < processes; ++i)
    EXPECT_EQ(results[i].ExitCode, 0)
        << "process " << i << " (4: a raise went backwards) " << results[i].Err.toStdString();
  EXPECT_EQ(locks.GetDoneSerial(), 100 + processes * raises);
}

TEST(SharedLockFile, RecordLocksSeenAcrossProcesses) {
  TempFolder dir;
  const QString file = dir.File(u"Locks.ini"_qs);
  TSharedLockFile locks(file);
  ProcessResult r = RunProgram(Helper(), {u"lock"_qs, file, u"20260304153000"_qs});
  ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  EXPECT_TRUE(locks.IsSlipLocked(u"20260304153000"_qs));
  EXPECT_EQ(RunProgram(Helper(), {u"locked"_qs, file, u"7"_qs}).ExitCode, 1);
  locks.LockCustomer(7);
  EXPECT_EQ(RunProgram(Helper(), {u"locked"_qs, file, u"7"_qs}).ExitCode, 0);
  locks.UnlockCustomer(7);
  EXPECT_EQ(RunProgram(Helper(), {u"locked"_qs, file, u"7"_qs}).ExitCode, 1);

  // Three processes try the same 100 slip keys at once: each key goes to exactly one.
  const int keys = 100;
  const auto results = RunParallel(std::vector<QStringList>(3, {u"trylock"_qs, file, QString::number(keys)}));
  int taken = 0;
  for (const ProcessResult& p : results) {
    EXPECT_EQ(p.ExitCode, 0) << p.Err.toStdString();
    taken += p.Out.trimmed().toInt();
  }
  EXPECT_EQ(taken, keys);
  for (int i = 0; i < keys; ++i) EXPECT_TRUE(locks.IsSlipLocked(QString::number(i))) << i;
  EXPECT_TRUE(locks.IsSlipLocked(u"20260304153000"_qs)) << "no lock lost";
}

// The customer editor's lock between programs of one PC (the sessions of a terminal server,
// copies of the program): of eight that open one customer at once, one gets it and the
// others find it held, as between PCs; a key left by a program of this PC that has ended is
// taken over, one of another PC or of a program that still runs is not.
TEST(SharedLockFile, TheCustomerLockNamesTheSessionNotOnlyThePc) {
  TempFolder dir;
  TSharedLockFile locks(dir.File(u"Locks.ini"_qs));
  std::vector<std::unique_ptr<QProcess>> procs;
  for (int i = 0; i < 8; ++i) {
    procs.push_back(std::make_unique<QProcess>());
    procs.back()->start(Helper(), {u"edit"_qs, locks.FileName, u"5"_qs});
  }
  int taken = 0, held = 0;
  for (auto& p : procs) {
    ASSERT_TRUE(p->waitForStarted(10000));
    while (!p->canReadLine() && p->state() == QProcess::Running) p->waitForReadyRead(1000);
    const QByteArray line = p->readLine().trimmed();
    taken += line == "taken";
    held += line == "held";
  }
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(held, 7);
  // The one that took it holds a key naming this PC and its own session.
  const QString key = locks.CustomerLockValue(5);
  EXPECT_TRUE(key.startsWith(TSharedLockFile::HolderName() + u',')) << key.toStdString();
  EXPECT_FALSE(TSharedLockFile::IsOwnValue(key)) << "another program's key taken for this one's";
  EXPECT_FALSE(TSharedLockFile::IsLeftOverValue(key)) << "a running program's key taken for a left-over";
  EXPECT_FALSE(locks.TakeCustomerLock(5, 46000.5));
  QFile release(locks.FileName + u".release"_qs);
  ASSERT_TRUE(release.open(QIODevice::WriteOnly));
  release.close();
  for (auto& p : procs) EXPECT_TRUE(p->waitForFinished(60000));
  EXPECT_TRUE(locks.CustomerLockValue(5).isEmpty());

  // Left over by a program of this PC that has ended: taken over, and then this program's.
  const ProcessResult ended = RunParallel({{u"editexit"_qs, locks.FileName, u"6"_qs}})[0];
  EXPECT_EQ(ended.Out.trimmed(), QByteArray("taken"));
  EXPECT_TRUE(TSharedLockFile::IsLeftOverValue(locks.CustomerLockValue(6)));
  EXPECT_TRUE(locks.TakeCustomerLock(6, 46000.5));
  EXPECT_TRUE(TSharedLockFile::IsOwnValue(locks.CustomerLockValue(6)));
  EXPECT_TRUE(locks.TakeCustomerLock(6, 46000.5)) << "this program's own key";
  // A key of this PC without a session (an older version) counts as left over; one of
  // another PC, or the plain "1", is held.
  struct Case {
    QString Key;
    bool Taken;
  } cases[] = {
      {TSharedLockFile::HolderName() + u",2026/12/15 09:00:00"_qs, true},
      // No program has the number 0; a number given again to a program started later (this
      // one) is not the session that left the key.
      {TSharedLockFile::HolderName() + u",2026/12/15 09:00:00,0.1"_qs, true},
      {TSharedLockFile::HolderName() + u",2026/12/15 09:00:00,%1.1"_qs.arg(QCoreApplication::applicationPid()), true},
      // The first process of the machine runs, but did not start at tick 0.
      {TSharedLockFile::HolderName() + u",2026/12/15 09:00:00,1.0"_qs, true},
      {u"FRONT-PC2,2026/12/15 09:00:00"_qs, false},
      {u"FRONT-PC2,2026/12/15 09:00:00,"_qs + TSharedLockFile::HolderSession(), false},
      {u"1"_qs, false},
  };
  int id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key.toStdString());
    ASSERT_TRUE(locks.TryLockCustomerAs(++id, c.Key));
    EXPECT_EQ(locks.TakeCustomerLock(id, 46000.5), c.Taken);
    EXPECT_EQ(TSharedLockFile::IsOwnValue(locks.CustomerLockValue(id)), c.Taken);
  }
}
