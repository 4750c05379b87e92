/*
 * Guards each change of the shared INI file with an OS lock on a side file, so changes from
 * several PCs happen one after another. Most public calls only pick a section and key and pass
 * them to a general counter or lock method; those that write hand a lambda to Exclusive. Exclusive
 * takes the lock, checks the file's text for LastChangeProblem, runs the lambda and lets go.
 * Holder values add a PC name and session to customer locks, so TakeCustomerLock can take back a
 * key that an ended program on this PC left behind.
 */
#include "core/support/SharedLockFile.h"

#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SharedFiles.h"
#include "platform/rtl/StringList.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <climits>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#else
#include <QLockFile>
#endif

namespace {

// These names are the format of the shared file: PCs running programs with different spellings
// would not see each other's counters and locks. A new section also has to be added to the list in
// ClearAll.
const QString kDone = QStringLiteral("Done");
const QString kInShop = QStringLiteral("InShop");
const QString kReserve = QStringLiteral("Reserve");
const QString kSerial = QStringLiteral("Serial");
const QString kNewCustomer = QStringLiteral("NewCustomer");
const QString kCustomer = QStringLiteral("Customer");
const QString kSlip = QStringLiteral("Slip");
const QString kTimeCard = QStringLiteral("TimeCard");
const QString kStaffDaily = QStringLiteral("StaffDaily");

constexpr int kLockWaitMs = 10000;
// Far above what a shop's record locks and counters take.
constexpr qsizetype kMaxLockFileBytes = 4 * 1024 * 1024;

[[noreturn]] void LockFail(const QString& fileName, const QString& reason) {
  throw EInOutError(QStringLiteral("ファイル %1 に書き込めません: %2").arg(fileName, reason));
}

// Exclusive lock on "<Locks.ini>.lck", held for the lifetime of the object.
class TExclusiveLock {
 public:
  explicit TExclusiveLock(const QString& iniFileName) {
    if (iniFileName.isEmpty()) LockFail(iniFileName, QStringLiteral("ロックファイルの名前が設定されていません"));
    const QString lockName = NormalizePath(iniFileName) + QStringLiteral(".lck");
#ifdef Q_OS_UNIX
    const QByteArray lockPath = QFile::encodeName(lockName);
    // The first open does not create, so only the PC that makes the file sets its mode. If two PCs
    // find it missing, O_EXCL lets one create it; the other gets EEXIST and opens that same file,
    // so both lock the same one.
    FFd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
    if (FFd < 0 && errno == ENOENT) {
      // Made here: the lock folder's group with group write, whatever this user's umask.
      FFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (FFd >= 0)
        ApplySharedFileMode(FFd, QFileInfo(lockName).absolutePath(), TSharedFileKind::Plain);
      else if (errno == EEXIST)
        FFd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
    }
    if (FFd < 0) {
      // Saved at once, because later calls may overwrite errno before the message is chosen.
      const int err = errno;
      LockFail(iniFileName, err == ENOENT || err == ENOTDIR ? QStringLiteral("ロックフォルダがありません")
                        : err == EACCES || err == EROFS ? QStringLiteral("ロックフォルダに書き込めません")
                                                        : QString::fromLocal8Bit(std::strerror(err)));
    }
    struct flock fl;
    // Zero in l_start and l_len makes the lock cover the whole file, and open-file-description
    // locks require l_pid to be 0.
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
    // Open-file-description locks also keep two threads of one process apart.
    const int command = F_OFD_SETLK;
#else
    const int command = F_SETLK;
#endif
    // Polled rather than blocking, so a PC that hangs while holding the lock gives a clear
    // error here instead of freezing this one.
    QDeadlineTimer deadline(kLockWaitMs);
    while (::fcntl(FFd, command, &fl) != 0) {
      const int err = errno;
      // EACCES and EAGAIN mean that someone else holds the lock and EINTR that a signal came in
      // between; these are tried again until the deadline. Any other error fails at once, since
      // waiting would not cure it.
      if ((err != EACCES && err != EAGAIN && err != EINTR) || deadline.hasExpired()) {
        ::close(FFd);
        // The destructor does not run when the constructor throws, so the descriptor has to be
        // closed here.
        FFd = -1;
        LockFail(iniFileName, err == EACCES || err == EAGAIN
                              ? QStringLiteral("他の PC が使用中のため排他ロックを取得できません")
                              : QString::fromLocal8Bit(std::strerror(err)));
      }
      QThread::msleep(1);
    }
#else
    FLock = std::make_unique<QLockFile>(lockName);
    // Lets tryLock take over a lock file that is older than 30 seconds.
    FLock->setStaleLockTime(30000);
    if (!FLock->tryLock(kLockWaitMs))
      LockFail(iniFileName, QStringLiteral("他の PC が使用中のため排他ロックを取得できません"));
#endif
  }
  ~TExclusiveLock() {
#ifdef Q_OS_UNIX
    // The side file stays on disk. If it were deleted, one PC could still hold the old file while
    // another locks a newly made one, and both would go ahead.
    if (FFd >= 0) ::close(FFd);  // closing the descriptor releases the lock
#endif
  }
  TExclusiveLock(const TExclusiveLock&) = delete;
  TExclusiveLock& operator=(const TExclusiveLock&) = delete;

 private:
#ifdef Q_OS_UNIX
  int FFd = -1;
#else
  std::unique_ptr<QLockFile> FLock;
#endif
};

}  // namespace

// The lock is released when this returns or when change throws. A change must not call Exclusive
// again: the inner call opens the side file anew and, with open-file-description locks, waits for
// its own outer lock until the deadline and then fails. IsLocked takes no lock and may be used
// inside a change.
void TSharedLockFile::Exclusive(const std::function<void()>& change) const {
  TExclusiveLock lock(FileName);
  // Junk in the file is kept, and the change made all the same (its keys still count); the
  // caller hears of it.
  FLastChangeProblem.clear();
  {
    // Closed before the change: the replaced file is freed by the replacement itself, not
    // by a last close afterwards.
    QFile file(NormalizePath(FileName));
    // One byte more than the limit is read, so IsLockFileText can tell an oversized file without
    // loading all of it. A file that cannot be opened, such as one not made yet, reports no
    // problem.
    if (file.open(QIODevice::ReadOnly) && !IsLockFileText(file.read(kMaxLockFileBytes + 1)))
      FLastChangeProblem =
          QStringLiteral("ロックファイル %1 に、ロックファイルのものではない内容があります。すべてのパソコンでプログラムを"
                         "終了してから、このファイルを削除してください (次の起動で作り直されます)。")
              .arg(QDir::toNativeSeparators(FileName));
  }
  change();
}

bool TSharedLockFile::IsLockFileText(const QByteArray& bytes) {
  if (bytes.size() > kMaxLockFileBytes || bytes.contains('\0')) return false;
  bool inSection = false;
  // A UTF-8 byte order mark is skipped, or the first section header would not start with a bracket
  // and the file would count as junk.
  const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
  for (QByteArray line : text.split('\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(';')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      inSection = true;
      continue;
    }
    // The equals sign needs something before it: "Serial=3" passes inside a section, while "=3"
    // and a bare "Serial" do not.
    if (!inSection || line.indexOf('=') <= 0) return false;
  }
  return true;
}

// ---- counters ----------------------------------------------------------------------------

int TSharedLockFile::ReadSerial(const QString& section, const QString& key) const {
  return TIniFile(FileName).ReadInteger(section, key, 0);
}

void TSharedLockFile::WriteSerial(const QString& section, const QString& key, int value) {
  Exclusive([&] { TIniFile(FileName).WriteInteger(section, key, value); });
}

int TSharedLockFile::IncSerial(const QString& section, const QString& key) {
  int result = 0;
  Exclusive([&] {
    TIniFile ini(FileName);
    // A counter only tells the other PCs to look again: after a power cut an older value
    // does the same, so the write does not wait for the disk (it is one of every save's).
    ini.SetSyncOnWrite(false);
    const int value = ini.ReadInteger(section, key, 0);
    // At INT_MAX the counter stays where it is, because adding one would overflow.
    ini.WriteInteger(section, key, value < INT_MAX ? value + 1 : value);
    result = ini.ReadInteger(section, key, 0);
  });
  return result;
}

std::vector<int> TSharedLockFile::IncSerials(const QStringList& sections) {
  std::vector<int> result;
  if (sections.isEmpty()) return result;
  Exclusive([&] {
    // The raises gather in memory and UpdateFile writes them together. A section named twice reads
    // its own raised value: Done at 4, given twice, returns 5 and 6 and ends at 6.
    TMemIniFile ini(FileName);
    ini.SetSyncOnWrite(false);  // as IncSerial
    for (const QString& section : sections) {
      const int value = ini.ReadInteger(section, kSerial, 0);
      ini.WriteInteger(section, kSerial, value < INT_MAX ? value + 1 : value);
      result.push_back(ini.ReadInteger(section, kSerial, 0));
    }
    ini.UpdateFile();
  });
  return result;
}

int TSharedLockFile::GetDoneSerial() const { return ReadSerial(kDone, kSerial); }
int TSharedLockFile::GetInShopSerial() const { return ReadSerial(kInShop, kSerial); }
int TSharedLockFile::GetReserveSerial() const { return ReadSerial(kReserve, kSerial); }
void TSharedLockFile::SetDoneSerial(int value) { WriteSerial(kDone, kSerial, value); }
void TSharedLockFile::SetInShopSerial(int value) { WriteSerial(kInShop, kSerial, value); }
void TSharedLockFile::SetReserveSerial(int value) { WriteSerial(kReserve, kSerial, value); }
int TSharedLockFile::IncDoneSerial() { return IncSerial(kDone, kSerial); }
int TSharedLockFile::IncInShopSerial() { return IncSerial(kInShop, kSerial); }
int TSharedLockFile::IncReserveSerial() { return IncSerial(kReserve, kSerial); }

// ---- record locks ------------------------------------------------------------------------

bool TSharedLockFile::SetLock(const QString& section, const QString& key) {
  // Writes without testing, so it also replaces the value of a key another program has set;
  // TryLock is the call that respects an existing lock.
  Exclusive([&] { TIniFile(FileName).WriteString(section, key, QStringLiteral("1")); });
  return true;
}

bool TSharedLockFile::ReleaseLock(const QString& section, const QString& key) {
  try {
    Exclusive([&] { TIniFile(FileName).DeleteKey(section, key); });
  } catch (const Exception&) {
    // A failed release leaves the key; ClearAll removes it.
  }
  return true;
}

// The presence of the key is the lock; its value is not looked at, so "1" and a holder value count
// alike.
bool TSharedLockFile::IsLocked(const QString& section, const QString& key) const {
  TStringList keys;
  TIniFile(FileName).ReadSection(section, keys);
  return keys.IndexOf(Trim(key)) >= 0;
}

bool TSharedLockFile::TryLock(const QString& section, const QString& key) {
  bool taken = false;
  Exclusive([&] {
    // The test sits in the same Exclusive call as the write; done before it, two PCs could both
    // find the key free and both take it. The return leaves only the lambda, with taken still
    // false.
    if (IsLocked(section, key)) return;
    TIniFile(FileName).WriteString(section, key, QStringLiteral("1"));
    taken = true;
  });
  return taken;
}

bool TSharedLockFile::LockNewCustomer(int id) { return SetLock(kNewCustomer, IntToStr(id)); }
bool TSharedLockFile::UnlockNewCustomer(int id) { return ReleaseLock(kNewCustomer, IntToStr(id)); }
bool TSharedLockFile::IsNewCustomerLocked(int id) const { return IsLocked(kNewCustomer, IntToStr(id)); }
bool TSharedLockFile::TryLockNewCustomer(int id) { return TryLock(kNewCustomer, IntToStr(id)); }
bool TSharedLockFile::LockCustomer(int id) { return SetLock(kCustomer, IntToStr(id)); }
bool TSharedLockFile::UnlockCustomer(int id) { return ReleaseLock(kCustomer, IntToStr(id)); }
bool TSharedLockFile::IsCustomerLocked(int id) const { return IsLocked(kCustomer, IntToStr(id)); }
bool TSharedLockFile::TryLockCustomer(int id) { return TryLock(kCustomer, IntToStr(id)); }
bool TSharedLockFile::LockSlip(const QString& key) { return SetLock(kSlip, key); }
bool TSharedLockFile::UnlockSlip(const QString& key) { return ReleaseLock(kSlip, key); }
bool TSharedLockFile::IsSlipLocked(const QString& key) const { return IsLocked(kSlip, key); }
bool TSharedLockFile::TryLockSlip(const QString& key) { return TryLock(kSlip, key); }
bool TSharedLockFile::LockTimeCard(int id) { return SetLock(kTimeCard, IntToStr(id)); }
bool TSharedLockFile::UnlockTimeCard(int id) { return ReleaseLock(kTimeCard, IntToStr(id)); }
bool TSharedLockFile::IsTimeCardLocked(int id) const { return IsLocked(kTimeCard, IntToStr(id)); }
bool TSharedLockFile::TryLockTimeCard(int id) { return TryLock(kTimeCard, IntToStr(id)); }
bool TSharedLockFile::LockStaffDaily(int id) { return SetLock(kStaffDaily, IntToStr(id)); }
bool TSharedLockFile::UnlockStaffDaily(int id) { return ReleaseLock(kStaffDaily, IntToStr(id)); }
bool TSharedLockFile::IsStaffDailyLocked(int id) const { return IsLocked(kStaffDaily, IntToStr(id)); }
bool TSharedLockFile::TryLockStaffDaily(int id) { return TryLock(kStaffDaily, IntToStr(id)); }

// Refuses any existing key, even one of this program or one left by an ended program;
// TakeCustomerLock accepts those two.
bool TSharedLockFile::TryLockCustomerAs(int id, const QString& value) {
  bool taken = false;
  Exclusive([&] {
    if (IsLocked(kCustomer, IntToStr(id))) return;
    TIniFile(FileName).WriteString(kCustomer, IntToStr(id), value);
    taken = true;
  });
  return taken;
}

QString TSharedLockFile::CustomerLockValue(int id) const {
  if (!IsLocked(kCustomer, IntToStr(id))) return QString();
  const QString value = TIniFile(FileName).ReadString(kCustomer, IntToStr(id), QString());
  // A locked key without a value reads as "1", so that an empty result can only mean not locked.
  return value.isEmpty() ? QStringLiteral("1") : value;
}

QString TSharedLockFile::HolderName() {
  // Commas separate the parts of a holder value, so one inside the name would shift the time and
  // session to the wrong places.
  QString name = QSysInfo::machineHostName().left(63);
  name.remove(u',');
  return name.isEmpty() ? QStringLiteral("PC") : name;
}

namespace {

// When the process started (clock ticks since the boot, from /proc): with its number, a
// process the system will not give again while the machine runs. Empty where unknown.
QString LockProcessStart(qint64 pid) {
#ifdef Q_OS_LINUX
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return QString();
  const QByteArray text = stat.readAll();
  // The fields after the command's name (in parentheses, which may hold blanks): the 22nd
  // field of the line is the 20th after it.
  const int close = text.lastIndexOf(')');
  if (close < 0) return QString();
  // Skipping the parenthesis and the blank after it puts field 3 at index 0, and so field 22 at
  // index 19. The last parenthesis is searched for because the command's name may itself contain
  // one.
  const QList<QByteArray> fields = text.mid(close + 2).split(' ');
  return fields.size() > 19 ? QString::fromLatin1(fields[19]) : QString();
#else
  Q_UNUSED(pid);
  return QString();
#endif
}

// Whether the session ("<process>.<start>") of this PC still runs.
bool LockSessionRuns(const QString& session) {
  const qint64 pid = session.section(u'.', 0, 0).toLongLong();
  // Text that is no number gives 0 and counts as not running. The check also keeps 0 and negative
  // numbers away from kill, which would take them as process groups.
  if (pid <= 0) return false;
#ifdef Q_OS_UNIX
  // Signal 0 only tests for the process. ESRCH alone proves that it is gone; a refusal for lack of
  // rights means it exists under another user.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
#endif
  const QString start = LockProcessStart(pid);
  // A different start time means the number now belongs to another process. Where the start cannot
  // be read the session counts as running, so a lock is rather kept than taken from a live
  // program.
  return start.isEmpty() || start == session.section(u'.', 1);
}

}  // namespace

QString TSharedLockFile::HolderSession() {
  static const QString session = [] {
    const qint64 pid = QCoreApplication::applicationPid();
    return QStringLiteral("%1.%2").arg(pid).arg(LockProcessStart(pid));
  }();
  return session;
}

QString TSharedLockFile::HolderValue(double now) {
  return HolderName() + u',' + FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), now) + u',' + HolderSession();
}

bool TSharedLockFile::IsOwnValue(const QString& value) {
  // The comma test keeps out a plain "1", which names no holder. The time is not compared, so a
  // program still knows its own lock hours later.
  return value.contains(u',') && value.section(u',', 0, 0).compare(HolderName(), Qt::CaseInsensitive) == 0 &&
         value.section(u',', 2) == HolderSession();
}

bool TSharedLockFile::IsLeftOverValue(const QString& value) {
  // A value from another PC is never left over, because its processes cannot be checked from here.
  if (!value.contains(u',') || value.section(u',', 0, 0).compare(HolderName(), Qt::CaseInsensitive) != 0) return false;
  const QString session = value.section(u',', 2);
  return session != HolderSession() && (session.isEmpty() || !LockSessionRuns(session));
}

bool TSharedLockFile::TakeCustomerLock(int id, double now) {
  bool taken = false;
  Exclusive([&] {
    const QString holder = IsLocked(kCustomer, IntToStr(id))
                               ? TIniFile(FileName).ReadString(kCustomer, IntToStr(id), QStringLiteral("1"))
                               : QString();
    // A plain "1" set by LockCustomer is neither own nor left over, so it refuses the lock like a
    // key of another PC.
    if (!holder.isEmpty() && !IsOwnValue(holder) && !IsLeftOverValue(holder)) return;
    // Taking an own or left-over key writes it anew, so its time and session are those of this
    // call.
    TIniFile(FileName).WriteString(kCustomer, IntToStr(id), HolderValue(now));
    taken = true;
  });
  return taken;
}

void TSharedLockFile::ClearAll() {
  Exclusive([&] {
    TIniFile ini(FileName);
    // This drops the locks of every PC, including records being edited, and the counters read as 0
    // afterwards.
    for (const QString& s :
         {kDone, kInShop, kNewCustomer, kSlip, kReserve, kCustomer, kTimeCard, kStaffDaily})
      ini.EraseSection(s);
  });
}
