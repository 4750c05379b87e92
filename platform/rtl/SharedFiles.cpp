#include "platform/rtl/SharedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

#ifdef Q_OS_UNIX
mode_t SharedFilesUmask() {
  // Linux tells the mask without changing it; umask() itself only sets it, and setting it
  // back and forth could narrow a file another thread makes meanwhile.
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("Umask:")) {
        bool ok = false;
        const unsigned mask = line.mid(6).trimmed().toUInt(&ok, 8);
        if (ok) return static_cast<mode_t>(mask & 0777u);
      }
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}
#endif

}  // namespace

unsigned SharedFileMode(const QString& folder, TSharedFileKind kind) {
#ifdef Q_OS_UNIX
  unsigned mode = 0666u & ~static_cast<unsigned>(SharedFilesUmask());
  mode |= 0600u;
  struct stat st {};
  const bool shared = ::stat(QFile::encodeName(folder).constData(), &st) == 0 && (st.st_mode & S_IWGRP);
  if (shared) mode |= 0060u;
  // Customer data and pay: others never, and the group writes only in a shared folder.
  if (kind == TSharedFileKind::CustomerData) mode &= shared ? 0660u : 0640u;
  return mode;
#else
  Q_UNUSED(folder);
  Q_UNUSED(kind);
  return 0666u;
#endif
}

void ApplySharedFileMode(int fd, const QString& folder, TSharedFileKind kind) {
#ifdef Q_OS_UNIX
  if (fd < 0) return;
  struct stat dir {};
  struct stat file {};
  if (::stat(QFile::encodeName(folder).constData(), &dir) == 0 && ::fstat(fd, &file) == 0 &&
      file.st_gid != dir.st_gid) {
    if (::fchown(fd, static_cast<uid_t>(-1), dir.st_gid) != 0) {
      // not a member of the folder's group: the file keeps the user's
    }
  }
  if (::fchmod(fd, static_cast<mode_t>(SharedFileMode(folder, kind))) != 0) {
  }
#else
  Q_UNUSED(fd);
  Q_UNUSED(folder);
  Q_UNUSED(kind);
#endif
}

void ApplySharedFileMode(const QString& fileName, TSharedFileKind kind) {
#ifdef Q_OS_UNIX
  const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  ApplySharedFileMode(fd, QFileInfo(fileName).absolutePath(), kind);
  ::close(fd);
#else
  Q_UNUSED(fileName);
  Q_UNUSED(kind);
#endif
}

void PrepareSharedReplacement(int fd, const QString& target, TSharedFileKind kind) {
#ifdef Q_OS_UNIX
  if (fd < 0) return;
  struct stat old {};
  if (::stat(QFile::encodeName(target).constData(), &old) != 0) {
    ApplySharedFileMode(fd, QFileInfo(target).absolutePath(), kind);
    return;
  }
  // A group the user is not a member of cannot be kept; root keeps the owner too.
  if (::fchown(fd, ::geteuid() == 0 ? old.st_uid : static_cast<uid_t>(-1), old.st_gid) != 0) {
  }
  mode_t mode = old.st_mode & 07777;
  if (kind == TSharedFileKind::CustomerData) mode &= ~static_cast<mode_t>(0007);
  if (::fchmod(fd, mode) != 0) {
  }
#else
  Q_UNUSED(fd);
  Q_UNUSED(target);
  Q_UNUSED(kind);
#endif
}

bool CreateSharedFile(const QString& fileName, TSharedFileKind kind) {
#ifdef Q_OS_UNIX
  // Made owner-only first, so nobody else opens it before its mode is set.
  const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ApplySharedFileMode(fd, QFileInfo(fileName).absolutePath(), kind);
  const int err = errno;
  ::close(fd);
  errno = err;
  return true;
#else
  QFile f(fileName);
  if (f.exists() || !f.open(QIODevice::WriteOnly)) return false;
  Q_UNUSED(kind);
  return true;
#endif
}

unsigned SharedFolderMode(const QString& parent) {
#ifdef Q_OS_UNIX
  // Others never (the folders hold customer data, and a folder others may write lets them
  // remove any file in it); the group writes only inside a group-writable folder.
  unsigned mode = ((0777u & ~static_cast<unsigned>(SharedFilesUmask())) | 0700u) & 0750u;
  struct stat st {};
  if (::stat(QFile::encodeName(parent).constData(), &st) == 0 && (st.st_mode & S_IWGRP)) {
    mode |= 0070u;
    if (st.st_mode & S_ISGID) mode |= 02000u;
  }
  return mode;
#else
  Q_UNUSED(parent);
  return 0777u;
#endif
}

bool CreateSharedFolders(const QString& dir) {
  if (dir.isEmpty()) return false;
  const QString target = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
#ifdef Q_OS_UNIX
  // The missing folders from the top down.
  QStringList missing;
  QString existing = target;
  while (!QFileInfo(existing).exists()) {
    missing.prepend(existing);
    const QString up = QFileInfo(existing).absolutePath();
    if (up == existing) break;
    existing = up;
  }
  for (const QString& folder : missing) {
    const QString parent = QFileInfo(folder).absolutePath();
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0) {
      if (errno == EEXIST) continue;  // another PC made it meanwhile: it is that PC's
      return false;
    }
    // Made owner-only first, as files are; then the parent's group and the shared mode on
    // the folder just made (never through a link put in its place).
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat up {};
    struct stat made {};
    if (::stat(QFile::encodeName(parent).constData(), &up) == 0 && ::fstat(fd, &made) == 0 &&
        made.st_gid != up.st_gid && (up.st_mode & S_IWGRP)) {
      if (::fchown(fd, static_cast<uid_t>(-1), up.st_gid) != 0) {
        // not a member of the parent's group: the folder keeps the user's
      }
    }
    if (::fchmod(fd, static_cast<mode_t>(SharedFolderMode(parent))) != 0) {
    }
    ::close(fd);
  }
  return QFileInfo(target).isDir();
#else
  return QDir().mkpath(target);
#endif
}

void PrepareSharedOutputFile(const QString& fileName, TSharedFileKind kind) {
#ifdef Q_OS_UNIX
  if (fileName.isEmpty()) return;
  const QByteArray path = QFile::encodeName(fileName);
  int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ApplySharedFileMode(fd, QFileInfo(fileName).absolutePath(), kind);
    ::close(fd);
    return;
  }
  if (errno != EEXIST || kind != TSharedFileKind::CustomerData) return;
  // Only an ordinary file of its own name loses others' rights (never a device such as
  // /dev/null, nor what a link points at).
  fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0007)) {
    if (::fchmod(fd, st.st_mode & 07770) != 0) {
      // another user's file: it stays as it is
    }
  }
  ::close(fd);
#else
  Q_UNUSED(fileName);
  Q_UNUSED(kind);
#endif
}

// ---- whole files

TSharedSaveFile::TSharedSaveFile(const QString& fileName, TSharedFileKind kind) : QSaveFile(fileName), FKind(kind) {
  // A file in a folder this user may not create files in is written in place.
  setDirectWriteFallback(true);
}

bool TSharedSaveFile::open(OpenMode mode) {
  if (!QSaveFile::open(mode)) return false;
  PrepareSharedReplacement(static_cast<int>(handle()), fileName(), FKind);
  return true;
}

bool WriteSharedFile(const QString& fileName, const QByteArray& bytes, TSharedFileKind kind, QString* error) {
  TSharedSaveFile file(fileName, kind);
  // Unbuffered and the count checked: a buffered QSaveFile can commit a file cut short when
  // the disk fills up.
  if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size() && file.commit())
    return true;
  if (error) *error = file.errorString();
  file.cancelWriting();
  return false;
}

bool TryLockWholeFile(int fd) {
#ifdef Q_OS_UNIX
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
  if (errno != EINVAL) return false;
#endif
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
#else
  (void)fd;
  return false;
#endif
}
