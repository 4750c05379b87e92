/*
 * Coordinates the damage check of one database among several programs through a small text file
 * and three one-byte record locks on it. Enter takes the shared users' lock and starts a new
 * period when no other program holds it; Join then tells the caller to check, to follow another
 * checker or to accept a stored result. The checker reports through SavePlace and ends with
 * SaveResult or GiveUp, after which followers call AfterFollowed. Changes to the text are a Read,
 * a change and a Write of the whole under the edit lock, so fields set by others survive.
 */
#include "platform/db/DbCheckMarker.h"

#include "platform/rtl/SharedFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSysInfo>
#include <QThread>

#include <map>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The bytes of the three locks: far past the text.
constexpr qint64 kMarkerEditByte = 1 << 20;
constexpr qint64 kMarkerCheckerByte = kMarkerEditByte + 1;
constexpr qint64 kMarkerUsersByte = kMarkerEditByte + 2;
// A passed check counts for an unchanged file this long.
constexpr qint64 kMarkerRecentSecs = 12 * 3600;

// One descriptor per marker for the whole run: closing any descriptor of a file gives up
// every record lock this process holds on it.
int MarkerDescriptor(const QString& fileName) {
#ifdef Q_OS_UNIX
  // The mutex guards the map, so two threads asking for the same marker get the same descriptor.
  // An entry counts only while the path still leads to the inode it was opened on; a marker
  // deleted and made again is opened afresh.
  static QMutex mutex;
  static std::map<QString, std::pair<int, ino_t>> descriptors;
  QMutexLocker lock(&mutex);
  const QByteArray path = QFile::encodeName(fileName);
  struct stat st {};
  const bool exists = ::stat(path.constData(), &st) == 0;
  auto it = descriptors.find(fileName);
  if (exists && it != descriptors.end() && it->second.second == st.st_ino) return it->second.first;
  if (!exists) CreateSharedFile(fileName, TSharedFileKind::Plain);
  const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return -1;
  // Read again from the open descriptor: st may be empty (the file was just made) or describe a
  // file replaced since, and the inode stored must be that of the file the locks are on.
  if (::fstat(fd, &st) != 0) return -1;
  descriptors[fileName] = {fd, st.st_ino};  // a replaced marker's old descriptor stays open
  return fd;
#else
  Q_UNUSED(fileName);
  return -1;
#endif
}

// Threads of one program share its record locks: the edit lock keeps them apart here.
QMutex& MarkerThreads() {
  static QMutex m;
  return m;
}

// Host and process tell programs apart, and the milliseconds tell apart two runs that get the same
// process number. Periods are only compared for equality, never taken apart.
QString MarkerNewPeriod() {
  return QStringLiteral("%1:%2:%3")
      .arg(QSysInfo::machineHostName())
      .arg(QCoreApplication::applicationPid())
      .arg(QDateTime::currentMSecsSinceEpoch());
}

QString MarkerWho() {
  return QStringLiteral("%1:%2").arg(QSysInfo::machineHostName()).arg(QCoreApplication::applicationPid());
}

}  // namespace

// Gives the default state (Size -1) unless every step succeeds, so a half-read state is never
// returned. The path and the descriptor must lead to the same inode: after a replacement the size
// would come from the new file and the counter from the old one.
TDbFileState TDbFileState::Of(const QString& fileName, int fd) {
  TDbFileState s;
#ifdef Q_OS_UNIX
  struct stat st {};
  if (fd < 0 || ::stat(QFile::encodeName(fileName).constData(), &st) != 0) return s;
  struct stat held {};
  if (::fstat(fd, &held) != 0 || held.st_ino != st.st_ino) return s;
  unsigned char counter[4] = {0, 0, 0, 0};
  if (::pread(fd, counter, 4, 24) != 4) return s;
  s.Size = st.st_size;
  // The counter is stored with its most significant byte first: bytes 0, 0, 1, 2 give 258 on any
  // machine.
  s.Counter = (uint32_t(counter[0]) << 24) | (uint32_t(counter[1]) << 16) | (uint32_t(counter[2]) << 8) | counter[3];
  s.Modified = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  s.Inode = st.st_ino;
#else
  Q_UNUSED(fileName);
  Q_UNUSED(fd);
#endif
  return s;
}

QString TDbCheckMarker::FileName(const QString& folder) { return QDir(folder).filePath(QStringLiteral("Vesmar.check")); }

// The empty name is refused first because QDir takes it for the current directory, which exists.
// FFd then stays -1, and with it Enter gives false and Join gives Alone.
TDbCheckMarker::TDbCheckMarker(const QString& folder) : FFileName(FileName(folder)) {
  if (!folder.isEmpty() && QDir(folder).exists()) FFd = MarkerDescriptor(FFileName);
}

// Sets or, with F_UNLCK, gives up the lock on one byte. Without wait the deadline has already
// passed, so there is one try; with wait it tries again every half millisecond for up to 5
// seconds. Errors other than a held lock or an interrupted call end it at once.
bool TDbCheckMarker::Lock(qint64 byte, short type, bool wait) const {
#ifdef Q_OS_UNIX
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  QDeadlineTimer deadline(wait ? 5000 : 0);
  while (::fcntl(FFd, F_SETLK, &fl) != 0) {
    if ((errno != EACCES && errno != EAGAIN && errno != EINTR) || deadline.hasExpired()) return false;
    QThread::usleep(500);
  }
  return true;
#else
  return false;
#endif
}

// Asks whether a lock of this type would be refused, without taking it. F_WRLCK conflicts with
// shared and exclusive locks alike, so it finds holders of either; F_RDLCK would miss the shared
// users' lock. A failed query counts as nobody holding it.
bool TDbCheckMarker::OthersHold(qint64 byte, short type) const {
#ifdef Q_OS_UNIX
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  if (::fcntl(FFd, F_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;  // this program's own locks are never reported
#else
  return false;
#endif
}

// The thread mutex comes first and stays held until EditUnlock, because the record lock would be
// granted to a second thread of this process too. After false nothing is held, and EditUnlock must
// not be called.
bool TDbCheckMarker::EditLock() const {
  MarkerThreads().lock();
  if (Lock(kMarkerEditByte, F_WRLCK, true)) return true;
  MarkerThreads().unlock();
  return false;
}

void TDbCheckMarker::EditUnlock() const {
  Lock(kMarkerEditByte, F_UNLCK, false);
  MarkerThreads().unlock();
}

// Takes at most the first 64 KiB. A line is split at its first '=', so a value may hold more of
// them; lines without a key and unknown keys are skipped, and missing keys keep their defaults. An
// empty marker thus gives an empty Period, which makes Enter begin one.
TDbCheckMarker::TText TDbCheckMarker::Read() const {
  TText t;
#ifdef Q_OS_UNIX
  QByteArray bytes(64 * 1024, '\0');
  const ssize_t n = ::pread(FFd, bytes.data(), bytes.size(), 0);
  bytes.resize(n > 0 ? static_cast<int>(n) : 0);
  for (const QByteArray& line : bytes.split('\n')) {
    const int eq = line.indexOf('=');
    if (eq <= 0) continue;
    const QByteArray key = line.left(eq).trimmed();
    const QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
    if (key == "Period") t.Period = value;
    else if (key == "Result") t.Result = value;
    else if (key == "ResultPeriod") t.ResultPeriod = value;
    else if (key == "Ended") t.Ended = value;
    else if (key == "Findings") t.Findings = value;
    else if (key == "Place") t.Place = value;
    else if (key == "PlacePeriod") t.PlacePeriod = value;
    else if (key == "Checker") t.Checker = value;
    else if (key == "Size") t.File.Size = value.toLongLong();
    else if (key == "Counter") t.File.Counter = value.toUInt();
    else if (key == "Modified") t.File.Modified = value.toLongLong();
    else if (key == "Inode") t.File.Inode = value.toULongLong();
  }
#endif
  return t;
}

void TDbCheckMarker::Write(const TText& t) const {
#ifdef Q_OS_UNIX
  // The place holds a tab: kept as it is (one line).
  const auto line = [](const char* key, const QString& value) {
    QString v = value;
    v.replace(u'\n', u' ');
    return QByteArray(key) + '=' + v.toUtf8() + '\n';
  };
  QByteArray text = line("Period", t.Period) + line("Checker", t.Checker) + line("Place", t.Place) +
                    line("PlacePeriod", t.PlacePeriod) + line("Result", t.Result) +
                    line("ResultPeriod", t.ResultPeriod) + line("Ended", t.Ended) +
                    line("Size", QString::number(t.File.Size)) + line("Counter", QString::number(t.File.Counter)) +
                    line("Modified", QString::number(t.File.Modified)) +
                    line("Inode", QString::number(t.File.Inode)) + line("Findings", t.Findings);
  if (::pwrite(FFd, text.constData(), text.size(), 0) == text.size()) {
    // Cuts off what is left of a longer earlier text, whose last lines would otherwise be read as
    // further keys.
    if (::ftruncate(FFd, text.size()) != 0) {
    }
  }
#else
  Q_UNUSED(t);
#endif
}

bool TDbCheckMarker::CheckerRuns() const { return Usable() && OthersHold(kMarkerCheckerByte, F_WRLCK); }

// The caller holds the edit lock, so of several programs deciding at once only one can become the
// checker. Stored results are looked at first, then the checker's lock; on Check that lock is kept
// after the return, until SaveResult or GiveUp.
TDbCheckMarker::TJoin TDbCheckMarker::Decide(TText& t, const TDbFileState& now, bool force, QString* findings,
                                             QString* place) {
  if (!force && t.Result == QLatin1String("damaged") && (t.ResultPeriod == t.Period || t.File == now)) {
    if (findings) *findings = t.Findings;
    return TJoin::Damaged;
  }
  if (!force && t.Result == QLatin1String("intact")) {
    const QDateTime ended = QDateTime::fromString(t.Ended, Qt::ISODate);
    // An unreadable time gives -1 and one in the future a negative age, and neither counts. A
    // check that ended 3 hours ago gives 10800, below the limit of 43200. The test of Size keeps
    // two unreadable states from passing as the same file.
    const qint64 age = ended.isValid() ? ended.secsTo(QDateTime::currentDateTimeUtc()) : -1;
    if (t.ResultPeriod == t.Period || (age >= 0 && age < kMarkerRecentSecs && t.File == now && now.Size >= 0))
      return TJoin::Passed;
  }
  if (CheckerRuns() || !Lock(kMarkerCheckerByte, F_WRLCK, false)) return TJoin::Follow;
  // A place from an earlier period is not handed on: the walk then starts from the beginning.
  if (place) *place = t.PlacePeriod == t.Period ? t.Place : QString();
  t.Checker = MarkerWho();
  Write(t);
  return TJoin::Check;
}

bool TDbCheckMarker::Enter() {
  if (!Usable() || !EditLock()) return false;
  // Asked and taken under one edit lock: of two programs starting together, the second sees the
  // first one's users' lock and keeps its period.
  const bool others = OthersHold(kMarkerUsersByte, F_WRLCK);
  if (!Lock(kMarkerUsersByte, F_RDLCK, false)) {
    EditUnlock();
    return false;
  }
  TText t = Read();
  if (!others || t.Period.isEmpty()) {
    // The first program to hold the file: a new period, whose first check nobody has made.
    t.Period = MarkerNewPeriod();
    Write(t);
  }
  EditUnlock();
  return true;
}

TDbCheckMarker::TJoin TDbCheckMarker::Join(const TDbFileState& now, bool force, QString* findings, QString* place) {
  if (!Usable() || !EditLock()) return TJoin::Alone;
  TText t = Read();
  const TJoin join = Decide(t, now, force, findings, place);
  EditUnlock();
  return join;
}

void TDbCheckMarker::Leave() {
  if (Usable()) Lock(kMarkerUsersByte, F_UNLCK, false);
}

TDbCheckMarker::TJoin TDbCheckMarker::AfterFollowed(const TDbFileState& now, QString* findings, QString* place) {
  if (!Usable() || !EditLock()) return TJoin::Alone;
  TText t = Read();
  // Never forced: a program told to check again accepts the result of the check it has just
  // followed.
  const TJoin join = Decide(t, now, false, findings, place);
  EditUnlock();
  return join;
}

void TDbCheckMarker::SavePlace(const QString& place) {
  if (!Usable() || !EditLock()) return;
  TText t = Read();
  t.Place = place;
  t.PlacePeriod = t.Period;
  Write(t);
  EditUnlock();
}

void TDbCheckMarker::SaveResult(bool intact, const QStringList& findings, const TDbFileState& file) {
  if (!Usable()) return;
  if (EditLock()) {
    TText t = Read();
    t.Result = intact ? QStringLiteral("intact") : QStringLiteral("damaged");
    t.ResultPeriod = t.Period;
    t.Ended = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    t.File = file;
    t.Findings = findings.join(QStringLiteral("; "));
    t.Place.clear();
    t.PlacePeriod.clear();
    t.Checker.clear();
    Write(t);
    EditUnlock();
  }
  // Given up only after the text is written, so a follower that sees the lock gone finds the
  // result. It is given up even when the edit lock could not be had, or the others would go on
  // following a check that has ended.
  Lock(kMarkerCheckerByte, F_UNLCK, false);
}

// Leaves Result as it was. The next program whose Decide reaches the checker's lock in this period
// gets the place and goes on from there.
void TDbCheckMarker::GiveUp(const QString& place) {
  if (!Usable()) return;
  if (EditLock()) {
    TText t = Read();
    t.Place = place;
    t.PlacePeriod = t.Period;
    t.Checker.clear();
    Write(t);
    EditUnlock();
  }
  Lock(kMarkerCheckerByte, F_UNLCK, false);
}
