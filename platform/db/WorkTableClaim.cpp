/*
 * Lets one job at a time own a work table by locking a side file next to the database. Take opens
 * or creates that file and locks it without waiting, and the returned object holds the lock until
 * it is destroyed. DropUnclaimed uses the same claim to remove a table that no running job holds.
 */
#include "platform/db/WorkTableClaim.h"

#include "platform/db/DbSession.h"
#include "platform/rtl/SharedFiles.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#else
#include <QLockFile>
#endif

QString TWorkTableClaim::FileName(const QString& folder, const QString& table) {
  return QDir(folder).filePath(TDbSession::StripTableName(table) + QStringLiteral(".lck"));
}

std::unique_ptr<TWorkTableClaim> TWorkTableClaim::Take(const QString& folder, const QString& table) {
  const QString name = FileName(folder, table);
  std::unique_ptr<TWorkTableClaim> claim(new TWorkTableClaim);
#ifdef Q_OS_UNIX
  const QByteArray path = QFile::encodeName(name);
  // Tries the existing file first, so its mode is left alone. O_NOFOLLOW refuses a symbolic link
  // at that name.
  int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT) {
    // With O_EXCL only one of two jobs starting together creates the file and sets its mode; the
    // other gets EEXIST and opens that file.
    fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
      ApplySharedFileMode(fd, QDir(folder).absolutePath(), TSharedFileKind::Plain);
    else if (errno == EEXIST)
      fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  }
  if (fd < 0)
    throw EInOutError(QStringLiteral("ファイル %1 を作成できません: %2")
                          .arg(QDir::toNativeSeparators(name), QString::fromLocal8Bit(std::strerror(errno))));
  if (!TryLockWholeFile(fd)) {
    ::close(fd);
    return nullptr;
  }
  claim->FFd = fd;
#else
  auto* lock = new QLockFile(name);
  // Zero turns off expiry by age, so a lock held for hours is not taken for a dead one.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) {
    delete lock;
    return nullptr;
  }
  claim->FLock = lock;
#endif
  return claim;
}

TWorkTableClaim::~TWorkTableClaim() {
#ifdef Q_OS_UNIX
  if (FFd >= 0) ::close(FFd);  // closing the descriptor gives the lock back
#else
  delete static_cast<QLockFile*>(FLock);
#endif
}

bool TWorkTableClaim::DropUnclaimed(const QString& folder, const QString& table) {
  try {
    auto session = TDbSession::ForFolder(folder);
    if (!session->TableExists(table)) return false;
    // Held until the function returns, so no job can claim the table while it is being dropped.
    const auto claim = Take(folder, table);
    if (!claim) return false;  // the job that fills it is running
    session->ExecNative(QStringLiteral("DROP TABLE ") + session->TableIdent(table));
    session->SchemaChanged();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
