// The save lock on save.lck: an exclusive lock of the operating system on the open file.
//
// POSIX: the existing file is opened for reading and writing (never created) and locked
// whole with an open-file-description lock (F_OFD_SETLK, write lock). Such a lock belongs
// to the open file, not to the process: a second open of the file, in another process or
// in this one, is refused while the first is open, and the lock goes when the file is
// closed, also when the process dies. It reaches the server of an NFS or SMB mount as a
// byte-range lock. Where the file system does not know OFD locks, flock is used.
// Windows: the file is opened with no sharing, as the original does.
//
// Waiting. The attempts are [SaveLock] Interval ms apart, but within each pause a close of
// the lock file on this machine (another process of this PC giving the lock back) ends the
// wait for one more attempt at once (inotify), so a waiting process takes its turn instead
// of missing the moment between two saves of a process that saves again at once. The pauses,
// their number and the time before a refusal stay as they are; closes on other machines
// are not seen and end no pause.
#include "slips/storage/VesmarSlipDm.h"

#include "core/settings/VesmarEnvironments.h"

#include <QDir>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#endif

#include <QElapsedTimer>

#include <optional>

namespace {

// Watches the lock file for closes while a process waits for it; without inotify (or when
// the watch cannot be set) every pause is a plain sleep.
class TSaveLockWatch {
 public:
  explicit TSaveLockWatch(const QString& fileName) {
#ifdef Q_OS_LINUX
    FFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (FFd >= 0 && inotify_add_watch(FFd, fileName.toLocal8Bit().constData(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
      ::close(FFd);
      FFd = -1;
    }
#else
    (void)fileName;
#endif
  }
  ~TSaveLockWatch() {
#ifndef Q_OS_WIN
    if (FFd >= 0) ::close(FFd);
#endif
  }
  TSaveLockWatch(const TSaveLockWatch&) = delete;
  TSaveLockWatch& operator=(const TSaveLockWatch&) = delete;

  // Waits up to ms; true when the file was closed meanwhile (then worth another attempt).
  bool WaitForClose(int ms) {
#ifdef Q_OS_LINUX
    if (FFd >= 0) {
      pollfd p{FFd, POLLIN, 0};
      if (::poll(&p, 1, ms) <= 0) return false;
      char buffer[4096];
      while (::read(FFd, buffer, sizeof buffer) > 0) {
      }
      return true;
    }
#endif
    QThread::msleep(static_cast<unsigned long>(std::max(0, ms)));
    return false;
  }

 private:
  int FFd = -1;
};

}  // namespace

#ifndef Q_OS_WIN
namespace {
// The lock on an open lock file: an OFD write lock on the whole file, flock where the file
// system does not know OFD locks.
bool SaveLockTake(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // the whole file
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
  return errno == EINVAL && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// A lock file that could not be opened: only a lock held elsewhere is "another PC is
// writing"; a file this user may not open stays refused however long the save waits.
bool SaveLockOpenDenied() { return errno == EACCES || errno == EPERM || errno == EROFS; }
}  // namespace
#endif

#ifdef Q_OS_WIN
TDModuleSlip::TSaveLockTry TDModuleSlip::TryOpenSaveLock(const QString& fileName) {
  if (fileName.isEmpty()) return TSaveLockTry::Busy;
  HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(fileName.utf16()), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    return err == ERROR_ACCESS_DENIED ? TSaveLockTry::Denied : TSaveLockTry::Busy;
  }
  SaveLockHandle = reinterpret_cast<qintptr>(h);
  return TSaveLockTry::Held;
}
#endif

bool TDModuleSlip::AcquireSaveLock(bool& waited) {
  SaveLockError.clear();
  if (!Environment || !Environment->DataShared) return true;
  waited = false;
  const QString fileName = Environment->SaveLockFileName;
  const QString folder = QDir::toNativeSeparators(Environment->LockFileDir);
  const int maxTryCount = std::max(0, Environment->MaxTryCount);
  const int interval = std::max(0, Environment->Interval);
  const auto refuse = [&] {
    SaveLockError = QStringLiteral(
                        "ロックフォルダ %1 のファイル save.lck を開く権限がありません。\r\n"
                        "このパソコンのユーザーに、ロックフォルダとその中のファイルへの読み書きの権限が"
                        "あるように、共有フォルダの権限 (グループと書き込み権限) を設定してください。"
                        "設定が分からないときは、共有フォルダを設定した管理者にお尋ねください。")
                        .arg(folder);
  };
#ifdef Q_OS_WIN
  auto attempt = [&] { return TryOpenSaveLock(fileName); };
  auto giveUp = [] {};
#else
  // One open of the file serves every attempt of this wait, so a failed attempt closes
  // nothing: the closes the watch sees are the lock given back.
  int fd = -1;
  auto attempt = [&] {
    if (fileName.isEmpty()) return TSaveLockTry::Busy;
    if (fd < 0) fd = ::open(fileName.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return SaveLockOpenDenied() ? TSaveLockTry::Denied : TSaveLockTry::Busy;
    if (!SaveLockTake(fd)) return TSaveLockTry::Busy;
    SaveLockHandle = fd;
    fd = -1;
    return TSaveLockTry::Held;
  };
  auto giveUp = [&] {
    if (fd >= 0) ::close(fd);
    fd = -1;
  };
#endif
  // Held: saving; denied: refused at once, however long the save would wait; busy (or a
  // missing file, a share not reachable for a moment): tried again after a pause.
  std::optional<bool> outcome;
  const auto settled = [&](TSaveLockTry result) {
    if (result == TSaveLockTry::Held) {
      Saving = true;
      outcome = true;
    } else if (result == TSaveLockTry::Denied) {
      giveUp();
      refuse();
      outcome = false;
    }
    return outcome.has_value();
  };
  if (settled(attempt())) return *outcome;
  TSaveLockWatch watch(fileName);
  for (int pause = 1; pause <= maxTryCount; ++pause) {
    if (OnSaveLockWait) OnSaveLockWait(interval);
    waited = true;
    QElapsedTimer slot;
    slot.start();
    for (;;) {
      const int left = interval - static_cast<int>(slot.elapsed());
      if (left <= 0 || !watch.WaitForClose(left)) break;
      // Given back on this machine: one attempt now; the pause goes on when it failed.
      if (settled(attempt())) return *outcome;
    }
    if (settled(attempt())) return *outcome;
  }
  giveUp();
  return false;
}

void TDModuleSlip::ReleaseSaveLock() {
  if (SaveLockHandle >= 0) {
#ifdef Q_OS_WIN
    CloseHandle(reinterpret_cast<HANDLE>(SaveLockHandle));
#else
    ::close(static_cast<int>(SaveLockHandle));
#endif
    SaveLockHandle = -1;
  }
  Saving = false;
}
