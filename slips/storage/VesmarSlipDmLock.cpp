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
// Turns. A save that may wait first takes a place in the line of waiters: "save.que" beside
// save.lck, where each waiter holds a one-byte write lock at its place, one past the last
// place held (the first place when nobody waits). Only the first of the line tries save.lck;
// the others wait until every place before theirs is free. So the lock goes to the waiters
// in the order they came, also between PCs (only file locks are shared), and a process that
// saves again at once queues behind those that waited while it saved. The places are locks
// and nothing else: they go with their open file, also when a process dies, and the file
// stays empty, so a killed waiter leaves nothing behind that others have to wait out.
// Programs that do not know the line still take save.lck as before; a queue file that cannot
// be opened or locked leaves the plain attempts.
//
// Waiting. The attempts are [SaveLock] Interval ms apart; the pauses, their number and the
// time before a refusal stay as they are. Within a pause the first of the line tries again
// every few milliseconds and at once when the lock file is closed on this machine (inotify),
// and the others look again when the queue file is closed (a waiter before them leaving) or
// after a short while (closes on other PCs are not seen). The last attempt before a refusal
// is made whatever the place, and so is the attempt after a pause through which the lock
// stayed free: the places before this one belong to a process that has stopped.
#include "slips/storage/VesmarSlipDm.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/SharedFiles.h"

#include <QDir>
#include <QFileInfo>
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

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// How often a waiter looks again without a close seen: the first of the line at the lock,
// the others at their place.
constexpr int kFirstRetryMs = 2;
constexpr int kPlaceRetryMs = 5;

// Closes of one file seen while a process waits (inotify). One watch of each kind serves
// every save of a thread for its whole life: giving an inotify instance back waits for the
// kernel's grace period (milliseconds), which would fall inside the lock's hold. Without
// inotify every wait is a plain sleep.
class TSaveLockWatch {
 public:
  TSaveLockWatch() = default;
  ~TSaveLockWatch() {
#ifndef Q_OS_WIN
    if (FFd >= 0) ::close(FFd);
#endif
  }
  TSaveLockWatch(const TSaveLockWatch&) = delete;
  TSaveLockWatch& operator=(const TSaveLockWatch&) = delete;

  // Follows the file by this name (a file made again under it is followed too); false when
  // closes cannot be watched.
  bool Follow(const QString& fileName) {
#ifdef Q_OS_LINUX
    if (FFd < 0 && !FFailed) FFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    FFailed = FFd < 0;
    return FFd >= 0 &&
           inotify_add_watch(FFd, QFile::encodeName(fileName).constData(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) >= 0;
#else
    (void)fileName;
    return false;
#endif
  }

  // Forgets the closes seen so far (before the state is looked at, so that a close after
  // the look ends the next wait).
  void Drain() {
#ifdef Q_OS_LINUX
    char buffer[4096];
    if (FFd >= 0)
      while (::read(FFd, buffer, sizeof buffer) > 0) {
      }
#endif
  }

  int Fd() const { return FFd; }

 private:
  int FFd = -1;
  bool FFailed = false;
};

// Waits up to ms or until one of the watched files (a null watch: none) is closed.
void SaveLockWaitForClose(const TSaveLockWatch* first, const TSaveLockWatch* second, int ms) {
#ifdef Q_OS_LINUX
  pollfd p[2];
  nfds_t n = 0;
  for (const TSaveLockWatch* w : {first, second})
    if (w && w->Fd() >= 0) p[n++] = pollfd{w->Fd(), POLLIN, 0};
  if (n > 0) {
    ::poll(p, n, ms);
    return;
  }
#else
  (void)first;
  (void)second;
#endif
  QThread::msleep(static_cast<unsigned long>(std::max(0, ms)));
}

#ifndef Q_OS_WIN
// A place in the line of waiters for the save lock (see the top of the file).
class TSaveLockQueue {
 public:
  explicit TSaveLockQueue(const QString& fileName) {
    const QByteArray name = QFile::encodeName(fileName);
    FFd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (FFd < 0 && errno == ENOENT) {
      // Made by the first PC that waits; one made meanwhile by another is as good.
      CreateSharedFile(fileName, TSharedFileKind::Plain);
      FFd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    }
    if (FFd < 0) return;
    // A place taken by another process between the look and the lock: look again.
    for (int round = 0; round < 64; ++round) {
      const std::optional<off_t> last = LastPlace();
      if (!last) break;
      const off_t place = *last < 0 ? 0 : *last + 1;
      if (SetLock(F_WRLCK, place, 1)) {
        FPlace = place;
        return;
      }
      if (errno != EAGAIN && errno != EACCES) break;
    }
    Leave();
  }
  ~TSaveLockQueue() { Leave(); }
  TSaveLockQueue(const TSaveLockQueue&) = delete;
  TSaveLockQueue& operator=(const TSaveLockQueue&) = delete;

  // True when no place before this one is held (or there is no line to keep).
  bool First() const {
    if (FFd < 0 || FPlace <= 0) return true;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = FPlace;
    return ::fcntl(FFd, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK;
  }

  // Gives the place up (closing the file, which wakes the waiters of this machine).
  void Leave() {
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
    FPlace = -1;
  }

 private:
  bool SetLock(short type, off_t start, off_t length) const {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return ::fcntl(FFd, F_OFD_SETLK, &lock) == 0;
  }

  // The last place held by others, -1 when nobody waits; none when the file cannot serve
  // as a line (no byte-range locks, or a lock to its end that some other program holds).
  std::optional<off_t> LastPlace() const {
    off_t last = -1;
    off_t from = 0;
    for (int seen = 0; seen < 4096; ++seen) {
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      lock.l_start = from;
      lock.l_len = 0;
      if (::fcntl(FFd, F_OFD_GETLK, &lock) != 0) return std::nullopt;
      if (lock.l_type == F_UNLCK) return last;
      if (lock.l_len <= 0) return std::nullopt;
      last = std::max(last, lock.l_start + lock.l_len - 1);
      from = std::max(from, lock.l_start + lock.l_len);
    }
    return std::nullopt;
  }

  int FFd = -1;
  off_t FPlace = -1;
};
#endif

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

QString TDModuleSlip::SaveLockQueueFileName(const QString& lockFileName) {
  if (lockFileName.isEmpty()) return QString();
  return QFileInfo(lockFileName).dir().filePath(QStringLiteral("save.que"));
}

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
  auto lockFree = [] { return false; };
  struct TNoLine {
    bool First() const { return true; }
  };
  const auto joinLine = [] { return std::make_unique<TNoLine>(); };
#else
  // One open of the file serves every attempt of this wait, so a failed attempt closes
  // nothing: the closes the watch sees are the lock given back.
  int fd = -1;
  auto attempt = [&] {
    if (fileName.isEmpty()) return TSaveLockTry::Busy;
    if (fd < 0) fd = ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CLOEXEC);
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
  // Whether nobody holds the lock now (false when that cannot be told).
  auto lockFree = [&] {
    if (fd < 0 && !fileName.isEmpty()) fd = ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
  };
  const auto joinLine = [&] { return std::make_unique<TSaveLockQueue>(SaveLockQueueFileName(fileName)); };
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
  // A save that may not wait makes its one attempt without queueing.
  if (maxTryCount == 0) {
    if (settled(attempt())) return *outcome;
    giveUp();
    return false;
  }
  const auto line = joinLine();
  // The line's closes (a waiter before this one leaving) for every waiter; the lock file's
  // for the first of the line.
  thread_local TSaveLockWatch queueWatch;
  thread_local TSaveLockWatch lockWatch;
  TSaveLockWatch* placeClosed =
      SaveLockWatchesCloses && queueWatch.Follow(SaveLockQueueFileName(fileName)) ? &queueWatch : nullptr;
  TSaveLockWatch* lockClosed = nullptr;
  const auto myTurn = [&] {
    if (!line->First()) return false;
    if (!lockClosed && SaveLockWatchesCloses && lockWatch.Follow(fileName)) {
      lockClosed = &lockWatch;
      lockClosed->Drain();
    }
    return true;
  };
  if (placeClosed) placeClosed->Drain();
  if (myTurn() && settled(attempt())) return *outcome;
  for (int pause = 1; pause <= maxTryCount; ++pause) {
    if (OnSaveLockWait) OnSaveLockWait(interval);
    waited = true;
    // A lock left free for a whole pause by the places before this one: the first of the
    // line has stopped (a PC that hangs keeps its place), so this one tries as well.
    const bool freeAtStart = !myTurn() && lockFree();
    QElapsedTimer slot;
    slot.start();
    for (;;) {
      const int left = interval - static_cast<int>(slot.elapsed());
      if (left <= 0) break;
      const bool first = line->First();
      SaveLockWaitForClose(placeClosed, first ? lockClosed : nullptr,
                           std::min(left, first ? kFirstRetryMs : kPlaceRetryMs));
      if (placeClosed) placeClosed->Drain();
      if (lockClosed) lockClosed->Drain();
      if (slot.elapsed() >= interval) break;
      if (myTurn() && settled(attempt())) return *outcome;
    }
    if ((myTurn() || pause == maxTryCount || (freeAtStart && lockFree())) && settled(attempt())) return *outcome;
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
