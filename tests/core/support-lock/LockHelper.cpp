// Another PC on the lock folder, for the lock-file tests.
//   LockHelper inc <Locks.ini> <count>         raises Done <count> times; exit 4 when a
//                                              raise ever returned a value not above the last
//   LockHelper lock <Locks.ini> <slip key>     sets a slip lock
//   LockHelper locked <Locks.ini> <customer>   exit 0 when the customer is locked, 1 if not
//   LockHelper trylock <Locks.ini> <count>     tries slip keys 0..count-1, prints how many it took
//   LockHelper edit <Locks.ini> <customer>     takes the customer editor's lock, prints "taken" or
//                                              "held", waits for <Locks.ini>.release, then lets
//                                              the lock go (when it took it)
//   LockHelper editexit <Locks.ini> <customer> takes it and ends without letting it go
// Exit code 3 when an operation raised (message on stderr).
#include "core/support/SharedLockFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) return 2;
  TSharedLockFile locks(QString::fromUtf8(argv[2]));
  const QString arg = QString::fromUtf8(argv[3]);
  try {
    if (std::strcmp(argv[1], "inc") == 0) {
      int last = locks.GetDoneSerial();
      for (int i = 0, n = arg.toInt(); i < n; ++i) {
        const int v = locks.IncDoneSerial();
        if (v <= last) return 4;
        last = v;
      }
    } else if (std::strcmp(argv[1], "lock") == 0) {
      locks.LockSlip(arg);
    } else if (std::strcmp(argv[1], "locked") == 0) {
      return locks.IsCustomerLocked(arg.toInt()) ? 0 : 1;
    } else if (std::strcmp(argv[1], "edit") == 0 || std::strcmp(argv[1], "editexit") == 0) {
      const bool taken = locks.TakeCustomerLock(arg.toInt(), 46000.5);
      std::printf("%s\n", taken ? "taken" : "held");
      std::fflush(stdout);
      if (std::strcmp(argv[1], "editexit") == 0) return 0;
      while (!QFile::exists(locks.FileName + QStringLiteral(".release"))) QThread::msleep(5);
      if (taken) locks.UnlockCustomer(arg.toInt());
    } else if (std::strcmp(argv[1], "trylock") == 0) {
      int taken = 0;
      for (int i = 0, n = arg.toInt(); i < n; ++i) taken += locks.TryLockSlip(QString::number(i)) ? 1 : 0;
      std::printf("%d\n", taken);
    } else {
      return 2;
    }
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 3;
  }
  return 0;
}
