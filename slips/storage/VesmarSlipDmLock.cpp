// The save lock on save.lck: an exclusive lock of the operating system on the open file.
//
// POSIX: the existing file is opened for reading and writing (never created) and locked
// whole with an open-file-description lock (F_OFD_SETLK, write lock). Such a lock belongs
// to the open file, not to the process: a second open of the file, in another process or
// in this one, is refused while the first is open, and the lock goes when the file is
// closed, also when the process dies. It reaches the server of an NFS or SMB mount as a
// byte-range lock. Where the file system does not know OFD locks, flock is used.
// Windows: the file is opened with no sharing, as the original does.
#include "slips/storage/VesmarSlipDm.h"

#include "core/settings/VesmarEnvironments.h"

#include <QDir>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

TDModuleSlip::TSaveLockTry TDModuleSlip::TryOpenSaveLock(const QString& fileName) {
  if (fileName.isEmpty()) return TSaveLockTry::Busy;
#ifdef Q_OS_WIN
  HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(fileName.utf16()), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    return err == ERROR_ACCESS_DENIED ? TSaveLockTry::Denied : TSaveLockTry::Busy;
  }
  SaveLockHandle = reinterpret_cast<qintptr>(h);
  return TSaveLockTry::Held;
#else
  const QByteArray path = fileName.toLocal8Bit();
  const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    // Only a lock held elsewhere is "another PC is writing"; a file this user may not
    // open stays refused however long the save waits.
    return errno == EACCES || errno == EPERM || errno == EROFS ? TSaveLockTry::Denied : TSaveLockTry::Busy;
  }
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // the whole file
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
    SaveLockHandle = fd;
    return TSaveLockTry::Held;
  }
  if (errno == EINVAL && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    SaveLockHandle = fd;
    return TSaveLockTry::Held;
  }
  ::close(fd);
  return TSaveLockTry::Busy;
#endif
}

bool TDModuleSlip::AcquireSaveLock(bool& waited) {
  SaveLockError.clear();
  if (!Environment || !Environment->DataShared) return true;
  waited = false;
  const QString fileName = Environment->SaveLockFileName;
  const QString folder = QDir::toNativeSeparators(Environment->LockFileDir);
  const int maxTryCount = std::max(0, Environment->MaxTryCount);
  const int interval = std::max(0, Environment->Interval);
  for (int attempt = 1;; ++attempt) {
    const TSaveLockTry result = TryOpenSaveLock(fileName);
    if (result == TSaveLockTry::Held) {
      Saving = true;
      return true;
    }
    if (result == TSaveLockTry::Denied) {
      SaveLockError = QStringLiteral(
                          "ロックフォルダ %1 のファイル save.lck を開く権限がありません。\r\n"
                          "このパソコンのユーザーに、ロックフォルダとその中のファイルへの読み書きの権限が"
                          "あるように、共有フォルダの権限 (グループと書き込み権限) を設定してください。"
                          "設定が分からないときは、共有フォルダを設定した管理者にお尋ねください。")
                          .arg(folder);
      return false;
    }
    // A missing file (a share not reachable for a moment) is retried like a held lock.
    if (attempt > maxTryCount) return false;
    if (OnSaveLockWait) OnSaveLockWait(interval);
    QThread::msleep(static_cast<unsigned long>(interval));
    waited = true;
  }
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
