#include "platform/db/DbSession.h"

#include "platform/db/DbFunctions.h"
#include "platform/db/SqlTranslator.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/SharedFiles.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

namespace {

QString& DefaultFolderRef() {
  static QString folder;
  return folder;
}
QMutex& DefaultFolderMutex() {
  static QMutex m;
  return m;
}

using SessionMap = std::map<QString, std::shared_ptr<TDbSession>>;
SessionMap& ThreadSessions() {
  thread_local SessionMap sessions;
  return sessions;
}

QString Utf8Message(sqlite3* db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString(); }

// Files this program has checked for damage, and files it found damaged: shared by every
// connection and thread, so one finding stops every write to that file.
// A file stays checked while this program holds a connection to it.
struct SessionFileRegistry {
  QMutex Mutex;
  std::set<QString> Checked;
  std::set<QString> Damaged;
  std::set<QString> Checking;  // a background check is reading the file
  QWaitCondition CheckDone;    // signalled whenever a background check ends
  std::map<QString, int> Open;
  // This program's connections that are writing the file now (a write transaction begun, or
  // a write statement of its own): the background check steps aside while there is one.
  std::map<QString, std::shared_ptr<std::atomic<int>>> Writers;
};
SessionFileRegistry& SessionFiles() {
  static SessionFileRegistry r;
  return r;
}
std::shared_ptr<std::atomic<int>> SessionWriters(const QString& file) {
  QMutexLocker lock(&SessionFiles().Mutex);
  auto& writers = SessionFiles().Writers[file];
  if (!writers) writers = std::make_shared<std::atomic<int>>(0);
  return writers;
}
// The wait while another connection holds the file: SQLite's own busy time-out sleeps ever
// longer (up to 100 ms a try), so a writer kept out by another PC's short transaction comes
// in tens of milliseconds after it ended, and holds the shop's save lock meanwhile. This one
// tries again every millisecond for the first 200 ms, then every 10 ms, until the time-out
// (milliseconds, read through the pointer) has been slept.
constexpr int kSessionFineTries = 200;
int SessionBusyWaitFor(int timeout, int count) {
  if (!TDbSession::BusyWaitGoesOn(timeout, count)) return 0;
  QThread::usleep(count < kSessionFineTries ? 1000 : 10000);
  return 1;
}
int SessionBusyWait(void* timeoutMs, int count) {
  return SessionBusyWaitFor(*static_cast<const int*>(timeoutMs), count);
}
// The same for a connection that can be abandoned: the wait ends at once then.
struct SessionBusyWaitState {
  const int* TimeoutMs;
  const std::atomic<bool>* Abandoned;
};
int SessionBusyWaitOrStop(void* state, int count) {
  const auto* s = static_cast<const SessionBusyWaitState*>(state);
  if (s->Abandoned && s->Abandoned->load()) return 0;
  return SessionBusyWaitFor(*s->TimeoutMs, count);
}

// Whether a statement being prepared writes anything but the temporary schema (the work
// tables): the engine names the schema of every write it compiles.
int SessionWriteAuthorizer(void* dataWrite, int action, const char* a1, const char*, const char* db, const char*) {
  const char* schema = db;
  switch (action) {
    case SQLITE_ALTER_TABLE:
      schema = a1;  // the schema comes first here
      break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ANALYZE:
    case SQLITE_REINDEX:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
      break;
    default:
      return SQLITE_OK;
  }
  if (!schema || qstrcmp(schema, "temp") != 0) *static_cast<bool*>(dataWrite) = true;
  return SQLITE_OK;
}

bool SessionFileIn(const std::set<QString>& set, const QString& file) {
  QMutexLocker lock(&SessionFiles().Mutex);
  return set.count(file) > 0;
}
void SessionFileAdd(std::set<QString>& set, const QString& file) {
  QMutexLocker lock(&SessionFiles().Mutex);
  set.insert(file);
}

QString SessionDamageMessage(const QString& file) {
  return QStringLiteral(
             "データベースファイル %1 が壊れています。これ以上壊れないよう、データの保存を止めました。"
             "プログラムを終了し、バックアップからデータを戻してください。")
      .arg(QDir::toNativeSeparators(file));
}

// Who hears of damage: the program's handler, once per file and run.
struct SessionDamageReports {
  QMutex Mutex;
  std::function<void(const TDbDamageReport&)> Handler;
  std::map<QString, TDbDamageReport> Reports;
  std::set<QString> Told;  // files whose damage the staff have been told of
};
SessionDamageReports& DamageReports() {
  static SessionDamageReports r;
  return r;
}

// Stops every write to the file; the first finding is kept and handed to the handler on
// the thread that made it.
void SessionMarkDamaged(const QString& file, const QString& detail, bool background) {
  SessionFileAdd(SessionFiles().Damaged, file);
  std::function<void(const TDbDamageReport&)> handler;
  TDbDamageReport report{file, SessionDamageMessage(file), detail, background};
  {
    QMutexLocker lock(&DamageReports().Mutex);
    if (!DamageReports().Reports.emplace(file, report).second) return;
    handler = DamageReports().Handler;
  }
  if (handler) handler(report);
}

// The background damage checks: each on a read-only connection of its own. A check that
// has ended is joined when the next one starts; at the end of the program a check still
// reading is interrupted (a wait for a busy file ends too) and waited for.
struct SessionBackgroundChecks {
  QMutex Mutex;
  struct TCheck {
    std::thread Thread;
    std::shared_ptr<std::atomic<bool>> Ended;
  };
  std::vector<TCheck> Checks;
  std::set<sqlite3*> Running;
  std::atomic<bool> Stopped{false};
  const int TimeoutMs = TDbSession::DefaultBusyTimeoutMs;
  const SessionBusyWaitState BusyWait{&TimeoutMs, &Stopped};

  // Under Mutex.
  void JoinEnded() {
    for (auto it = Checks.begin(); it != Checks.end();) {
      if (it->Ended->load()) {
        if (it->Thread.joinable()) it->Thread.join();
        it = Checks.erase(it);
      } else {
        ++it;
      }
    }
  }
  bool Stop() {
    std::vector<TCheck> checks;
    bool running = false;
    {
      QMutexLocker lock(&Mutex);
      Stopped = true;
      for (sqlite3* db : Running) sqlite3_interrupt(db);
      checks.swap(Checks);
      for (const TCheck& c : checks) running = running || !c.Ended->load();
    }
    for (auto& c : checks)
      if (c.Thread.joinable()) c.Thread.join();
    return running;
  }
  ~SessionBackgroundChecks() { Stop(); }
};
SessionBackgroundChecks& BackgroundChecks() {
  // Made first, so that they outlive the checks' threads.
  SessionFiles();
  DamageReports();
  static SessionBackgroundChecks checks;
  return checks;
}

// The quick check on its own connection: "ok", the findings, or an empty list when the
// check could not run (busy, stopped, cannot open): the next write starts it again.
//
// It never holds up a writer. The file is first read through once without any lock, so that
// the check itself reads from the system's cache (on a cold file, most of its time); then
// the check runs, and whenever a connection of this program begins to write the file, or
// another program (another PC) holds the file's write reservation, it is interrupted at
// once, which gives its read lock up, and it starts again when the writers are gone. A run
// that was interrupted never counts: its findings are dropped (a tree walk cut short would
// report pages it never reached).
enum class TSessionCheckResult { Intact, Damaged, NotRun };

#ifdef Q_OS_UNIX
// A descriptor of the database file for reading it and for asking whether another program
// holds its write reservation. It is never closed: closing any descriptor of a file gives up
// every POSIX lock this process holds on it, the engine's own among them.
int SessionProbeDescriptor(const QString& fileName) {
  static QMutex mutex;
  static std::map<QString, std::pair<int, ino_t>> descriptors;
  QMutexLocker lock(&mutex);
  const QByteArray path = QFile::encodeName(fileName);
  struct stat st {};
  if (::stat(path.constData(), &st) != 0) return -1;
  auto it = descriptors.find(fileName);
  if (it != descriptors.end() && it->second.second == st.st_ino) return it->second.first;
  // A file replaced since (a restore): the old descriptor stays open, for the same reason.
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  descriptors[fileName] = {fd, st.st_ino};
  return fd;
}

// Whether another program holds the file's write reservation: the engine's lock on the byte
// after its pending byte (0x40000000), taken from the start of a write transaction to its end.
// The locks of this process are never reported.
bool SessionOtherProgramWrites(int fd) {
  if (fd < 0) return false;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0x40000001;
  probe.l_len = 1;
  if (::fcntl(fd, F_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

// Reads the file through once, without any lock, so that the check finds it in the cache.
void SessionReadThrough(int fd, const std::atomic<bool>& stopped) {
  if (fd < 0) return;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  std::vector<char> buffer(1 << 20);
  off_t offset = 0;
  while (!stopped) {
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
    if (n <= 0) break;
    offset += n;
  }
}
#else
int SessionProbeDescriptor(const QString&) { return -1; }
bool SessionOtherProgramWrites(int) { return false; }
void SessionReadThrough(int, const std::atomic<bool>&) {}
#endif

// The check takes what the program and the disk leave over: the start, a save or a page it
// shares the core and the disk with come first (on one core it would take half the start).
void SessionLowerThisThreadsPriority() {
#ifdef Q_OS_LINUX
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
  constexpr int ioprioClassIdle = 3, ioprioClassShift = 13, ioprioWhoProcess = 1;
  ::syscall(SYS_ioprio_set, ioprioWhoProcess, 0, ioprioClassIdle << ioprioClassShift);
#endif
}

// What the check steps aside for, seen from the check's watcher and its test hold.
struct TSessionCheckYield {
  std::shared_ptr<std::atomic<int>> Writers;
  int Fd = -1;
  const std::atomic<bool>* Stopped = nullptr;
  std::atomic<bool> Asked{false};  // a writer came while this run was reading
  bool WritersThere() const { return Writers->load() > 0 || SessionOtherProgramWrites(Fd); }
};

// The tests' hold (VESMAR_TEST_BACKGROUND_DELAY_MS): the check is held once it holds its read
// lock, at the first jump of its statement, until the hold ends, the program ends or a
// writer comes; a writer interrupts it.
int SessionCheckTestHold(void* context) {
  auto* yield = static_cast<TSessionCheckYield*>(context);
  TDbSession::DelayBackgroundWorkForTests([yield] { return yield->Stopped->load() || yield->Asked.load(); });
  return yield->Stopped->load() || yield->Asked.load() ? 1 : 0;
}

TSessionCheckResult SessionQuickCheck(const QString& fileName, QStringList& findings) {
  SessionBackgroundChecks& checks = BackgroundChecks();
  TSessionCheckYield yield;
  yield.Writers = SessionWriters(fileName);
  yield.Fd = SessionProbeDescriptor(fileName);
  yield.Stopped = &checks.Stopped;
  SessionReadThrough(yield.Fd, checks.Stopped);

  sqlite3* db = nullptr;
  const QByteArray path = QFile::encodeName(fileName);
  if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return TSessionCheckResult::NotRun;
  }
  {
    QMutexLocker lock(&checks.Mutex);
    if (checks.Stopped) {
      sqlite3_close_v2(db);
      return TSessionCheckResult::NotRun;
    }
    checks.Running.insert(db);
  }
  sqlite3_busy_handler(db, SessionBusyWaitOrStop, const_cast<SessionBusyWaitState*>(&checks.BusyWait));
  // The check reads the indexes of text columns, which use the layer's collation.
  RegisterDbFunctions(db);
  if (qEnvironmentVariableIntValue("VESMAR_TEST_BACKGROUND_DELAY_MS") > 0)
    sqlite3_progress_handler(db, 1, SessionCheckTestHold, &yield);

  // The watcher: interrupts the run as soon as a writer comes (the tree walk reads for
  // seconds without a step the engine could stop at otherwise).
  std::atomic<bool> running{false}, watcherEnd{false};
  std::thread watcher([&] {
    while (!watcherEnd) {
      if (running && !yield.Asked && yield.WritersThere()) {
        yield.Asked = true;
        sqlite3_interrupt(db);
      }
      QThread::usleep(2000);
    }
  });

  TSessionCheckResult result = TSessionCheckResult::NotRun;
  while (!checks.Stopped) {
    // Starts only while nobody writes, so that it does not take the read lock a writer is
    // about to wait for.
    while (!checks.Stopped && yield.WritersThere()) QThread::usleep(2000);
    if (checks.Stopped) break;
    findings.clear();
    yield.Asked = false;
    running = true;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA main.quick_check(20)", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        if (line != QLatin1String("ok")) findings << line;
      }
    }
    const int primary = rc & 0xFF;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) findings << QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    running = false;
    if (checks.Stopped) break;
    if (yield.Asked) continue;  // a writer came: this run does not count
    if (rc == SQLITE_DONE)
      result = findings.isEmpty() ? TSessionCheckResult::Intact : TSessionCheckResult::Damaged;
    else if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
      result = TSessionCheckResult::Damaged;
    break;
  }
  watcherEnd = true;
  watcher.join();
  if (result == TSessionCheckResult::NotRun) findings.clear();
  {
    QMutexLocker lock(&BackgroundChecks().Mutex);
    BackgroundChecks().Running.erase(db);
  }
  sqlite3_close_v2(db);
  return result;
}

// SQLite's application id in the header of the databases this layer makes ("VSMR").
constexpr int kSessionApplicationId = 0x56534D52;
// The page cache of a connection: what a year of the large salon's slips and their indexes take.
constexpr int kSessionCacheKiB = 128 * 1024;

// SQLite's rules for the affinity of a declared column type, in their order.
char SessionAffinity(const QString& declared) {
  const QString d = declared.toUpper();
  if (d.contains(QLatin1String("INT"))) return 'I';
  if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB")) ||
      d.contains(QLatin1String("TEXT")))
    return 'T';
  if (d.contains(QLatin1String("BLOB")) || d.isEmpty()) return 'B';
  if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) ||
      d.contains(QLatin1String("DOUB")))
    return 'R';
  return 'N';
}

QString ShortStatement(const QString& sql) {
  QString s = sql.simplified();
  if (s.size() > 300) s = s.left(300) + QStringLiteral("...");
  return s;
}

}  // namespace

QVariant StoredColumnValue(char affinity, const QVariant& value) {
  if (!value.isValid() || value.isNull()) return value;
  const int type = value.typeId();
  if ((affinity == 'I' || affinity == 'N') && (type == QMetaType::Double || type == QMetaType::Float)) {
    // As SQLite decides that a real is a whole number it can keep as an integer: one that
    // converts exactly to a 64-bit integer strictly inside its range.
    const double r = value.toDouble();
    if (r == 0.0) return QVariant::fromValue<qint64>(0);
    if (r > -9223372036854775808.0 && r < 9223372036854775808.0) {
      const qint64 i = static_cast<qint64>(r);
      if (static_cast<double>(i) == r) return QVariant::fromValue<qint64>(i);
    }
    return value;
  }
  if (affinity == 'R' && type != QMetaType::Double && type != QMetaType::QString &&
      type != QMetaType::QByteArray && value.canConvert<double>())
    return QVariant(value.toDouble());
  return value;
}

// ---- thread sessions --------------------------------------------------------------------

QString TDbSession::NormalizeFolder(const QString& folder) {
  QString f = NormalizePath(folder);
  if (f.isEmpty()) return f;
  f = QDir::cleanPath(QFileInfo(f).absoluteFilePath());
  return f;
}

std::shared_ptr<TDbSession> TDbSession::ForFolder(const QString& folder) {
  QString f = folder.isEmpty() ? DefaultFolder() : folder;
  if (f.isEmpty()) throw EDatabaseError(QStringLiteral("データフォルダが設定されていません"));
  f = NormalizeFolder(f);
  auto& sessions = ThreadSessions();
  auto it = sessions.find(f);
  if (it != sessions.end()) return it->second;
  auto session = std::shared_ptr<TDbSession>(new TDbSession(f, QDir(f).filePath(DatabaseFileName), true, true));
  sessions.emplace(f, session);
  return session;
}

void TDbSession::SetDefaultFolder(const QString& folder) {
  QMutexLocker lock(&DefaultFolderMutex());
  DefaultFolderRef() = folder;
}

QString TDbSession::DefaultFolder() {
  QMutexLocker lock(&DefaultFolderMutex());
  return DefaultFolderRef();
}

void TDbSession::ReleaseThreadSessions() { ThreadSessions().clear(); }

TDbSession::TDbSession(const QString& folder)
    : TDbSession(NormalizeFolder(folder), QDir(NormalizeFolder(folder)).filePath(DatabaseFileName), true,
                 true) {}

TDbSession::TDbSession(const QString& folder, const QString& fileName, bool create, bool folderDatabase)
    : FFolder(folder), FFileName(fileName), FFolderDatabase(folderDatabase) {
  OpenConnection(create);
}

std::shared_ptr<TDbSession> TDbSession::OpenFile(const QString& fileName, bool create) {
  const QString abs = QFileInfo(fileName).absoluteFilePath();
  return std::shared_ptr<TDbSession>(new TDbSession(QFileInfo(abs).absolutePath(), abs, create, false));
}

bool TDbSession::CreateSharedFile(const QString& fileName) {
  return ::CreateSharedFile(fileName, TSharedFileKind::CustomerData);
}

void TDbSession::CopyModeAndGroup(const QString& like, const QString& fileName) {
  struct stat st {};
  const QByteArray target = QFile::encodeName(fileName);
  if (::stat(QFile::encodeName(like).constData(), &st) != 0) return;
  // Best effort: a group the user is not a member of cannot be kept.
  if (::chown(target.constData(), static_cast<uid_t>(-1), st.st_gid) != 0) {
  }
  if (::chmod(target.constData(), st.st_mode & 07777) != 0) {
  }
}

// A new database is made under a name of its own and takes its real name only once its
// header is written, so another PC never opens it half made, and an empty file under the
// real name is always damage (a file cut short), never a folder to start afresh.
void TDbSession::CreateDatabaseFile() {
  const QString temp =
      FFileName + QStringLiteral(".new-%1-%2").arg(::getpid()).arg(reinterpret_cast<quintptr>(this), 0, 16);
  const QByteArray tempPath = QFile::encodeName(temp);
  ::unlink(tempPath.constData());
  if (!CreateSharedFile(temp)) {
    const int err = errno;
    // A full disk is told as such: the rights of the folder are not what to check then.
    const bool full = err == ENOSPC;
    throw EDatabaseError(
        (full ? QStringLiteral("ディスクの空き容量が足りないため、データフォルダ %1 にデータベースを作れません。"
                               "不要なファイルを消すなどして空き容量を増やしてから、やり直してください。")
              : QStringLiteral("データフォルダ %1 にデータベースを作れません。フォルダへの書き込み権限を確かめてください。"))
            .arg(QDir::toNativeSeparators(FFolder)),
        full ? TDbErrorKind::DiskFull : TDbErrorKind::ReadOnly, 0, QString::fromLocal8Bit(strerror(err)));
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(tempPath.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(db, QStringLiteral("PRAGMA application_id=%1").arg(kSessionApplicationId).toUtf8().constData(),
                      nullptr, nullptr, nullptr);
  const QString engine = Utf8Message(db);
  sqlite3_close_v2(db);
  if (rc != SQLITE_OK) {
    ::unlink(tempPath.constData());
    throw EDatabaseError(
        QStringLiteral("データフォルダ %1 にデータベースを作れません。フォルダへの書き込み権限と空き容量を確かめてください。")
            .arg(QDir::toNativeSeparators(FFolder)),
        (rc & 0xFF) == SQLITE_FULL ? TDbErrorKind::DiskFull : TDbErrorKind::ReadOnly, rc, engine);
  }
  const QByteArray path = QFile::encodeName(FFileName);
  // link() fails when another PC made the database meanwhile: theirs is used.
  if (::link(tempPath.constData(), path.constData()) != 0 && errno != EEXIST) {
    // A file system without hard links: renamed unless the database appeared meanwhile. The
    // rename that refuses to replace leaves no moment in which another PC's database, just
    // made and perhaps already in use there, could be replaced by this one; only where the
    // file system does not know it is the name looked for first.
    bool settled = false;  // renamed, or the database is there
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    settled = ::renameat2(AT_FDCWD, tempPath.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0 ||
              errno == EEXIST;
#endif
    if (!settled && !QFileInfo::exists(FFileName)) ::rename(tempPath.constData(), path.constData());
  }
  ::unlink(tempPath.constData());
}

void TDbSession::OpenConnection(bool create) {
  if (!QFileInfo(FFolder).isDir())
    throw EDatabaseError(
        QStringLiteral("データフォルダ %1 が見つかりません。設定のデータフォルダと、ネットワークにつながっているかを"
                       "確かめてください。")
            .arg(QDir::toNativeSeparators(FFolder)),
        TDbErrorKind::Missing);
  if (!create && !QFileInfo::exists(FFileName))
    throw EDatabaseError(QStringLiteral("テーブルファイル %1 が見つかりません").arg(FFileName),
                         TDbErrorKind::UnknownTable);
  if (create) {
    const QFileInfo info(FFileName);
    if (!info.exists()) {
      CreateDatabaseFile();
    } else if (FFolderDatabase && info.isFile() && info.size() == 0) {
      const QString detail = QStringLiteral("the database file is empty (0 bytes): %1").arg(FFileName);
      SessionMarkDamaged(FFileName, detail, false);
      throw EDatabaseError(SessionDamageMessage(FFileName), TDbErrorKind::Corrupt, SQLITE_NOTADB, detail);
    }
  }
  const QByteArray path = QFile::encodeName(FFileName);
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (create) flags |= SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(path.constData(), &FDb, flags, nullptr);
  if (rc != SQLITE_OK) {
    try {
      RaiseError(rc, QString());
    } catch (...) {
      sqlite3_close_v2(FDb);
      FDb = nullptr;
      throw;
    }
  }
  sqlite3_extended_result_codes(FDb, 1);
  FBusyWait = {&FBusyTimeoutMs, &FAbandoned};
  sqlite3_busy_handler(FDb, SessionBusyWaitOrStop, &FBusyWait);
  RegisterDbFunctions(FDb);
  // The first statements read the file header: a damaged file is reported here, before
  // anything is written to it.
  try {
    const QString mode = SelectValue(QStringLiteral("PRAGMA journal_mode=DELETE")).toString();
    if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
      throw EDatabaseError(QStringLiteral("データベース %1 の記録方式を設定できません").arg(FFileName));
    SelectValue(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    ExecNative(QStringLiteral("PRAGMA case_sensitive_like=ON"));
    ExecNative(QStringLiteral("PRAGMA foreign_keys=OFF"));
    ExecNative(QStringLiteral("PRAGMA synchronous=FULL"));
    // The page cache holds a year of slips with their indexes: the next load of a page, and
    // the statements of one load that read the same slips, find the shared file's pages in
    // the cache as long as no other PC has written meanwhile. (The temporary schema stays
    // on the engine's default: kept in memory, its sorts of large groupings ran slower.)
    ExecNative(QStringLiteral("PRAGMA main.cache_size=%1").arg(-kSessionCacheKiB));
    {
      QMutexLocker lock(&SessionFiles().Mutex);
      ++SessionFiles().Open[FFileName];
    }
    // The folder's database is checked for damage from its open on, in the background.
    if (FFolderDatabase) StartDamageCheckInBackground(FFolder);
  } catch (...) {
    for (const auto& e : std::as_const(FStatements)) sqlite3_finalize(e.Stmt);
    FStatements.clear();
    FWorkTableWriters.clear();
    sqlite3_close_v2(FDb);
    FDb = nullptr;
    throw;
  }
}

TDbSession::~TDbSession() {
  for (const auto& e : std::as_const(FStatements)) sqlite3_finalize(e.Stmt);
  FStatements.clear();
  FWorkTableWriters.clear();
  if (FDb) {
    if (FDepth > 0) sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    WriterEnd();
    sqlite3_close_v2(FDb);
    QMutexLocker lock(&SessionFiles().Mutex);
    auto& open = SessionFiles().Open;
    auto it = open.find(FFileName);
    if (it != open.end() && --it->second <= 0) {
      open.erase(it);
      SessionFiles().Checked.erase(FFileName);
    }
  }
}

void TDbSession::Interrupt() { sqlite3_interrupt(FDb); }

std::function<void()> TDbSession::SetProgressHook(std::function<void()> hook, int steps) {
  std::function<void()> previous = std::move(FProgressHook);
  FProgressHook = std::move(hook);
  if (!FProgressHook) {
    sqlite3_progress_handler(FDb, 0, nullptr, nullptr);
    return previous;
  }
  sqlite3_progress_handler(
      FDb, std::max(1, steps),
      [](void* context) -> int {
        auto* session = static_cast<TDbSession*>(context);
        try {
          if (session->FProgressHook) session->FProgressHook();
        } catch (...) {
          // a hook's failure is no reason to stop the statement
        }
        return 0;
      },
      this);
  return previous;
}

void TDbSession::Abandon() {
  FAbandoned = true;
  sqlite3_interrupt(FDb);
}

void TDbSession::RaiseAbandoned() {
  throw EDatabaseError(QStringLiteral("処理は中断されました"), TDbErrorKind::Other, SQLITE_INTERRUPT,
                       QStringLiteral("connection abandoned: %1").arg(FFileName));
}

void TDbSession::SetBusyWait(sqlite3* db, const int* timeoutMs) {
  sqlite3_busy_handler(db, SessionBusyWait, const_cast<int*>(timeoutMs));
}

bool TDbSession::BusyWaitGoesOn(int timeoutMs, int count) {
  const long slept = count < kSessionFineTries ? count : kSessionFineTries + 10L * (count - kSessionFineTries);
  return slept < timeoutMs;
}

void TDbSession::SetBusyTimeout(int ms) {
  FBusyTimeoutMs = ms;  // read by the busy wait
}

// ---- errors -------------------------------------------------------------------------------

// Failures the staff can act on get a message that says what to do; the engine's text and
// the statement go to the detail (the error log).
void TDbSession::RaiseError(int rc, const QString& context, const QString& table) {
  const int primary = rc & 0xFF;
  const QString msg = Utf8Message(FDb);
  const QString where = table.isEmpty() ? QString() : QStringLiteral("テーブル %1: ").arg(table);
  const QString stmt = context.isEmpty() ? QString() : QStringLiteral("\n(%1)").arg(ShortStatement(context));
  const QString detail = QStringLiteral("%1 (%2) %3: %4").arg(msg).arg(rc).arg(FFileName, ShortStatement(context));
  const QString file = QDir::toNativeSeparators(FFileName);
  const QString folder = QDir::toNativeSeparators(FFolder);
  // A connection ended for good whose wait for a busy file was cut short.
  if (FAbandoned && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_INTERRUPT))
    RaiseAbandoned();
  if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
    throw EDatabaseError(QStringLiteral("%1キーが重複しています。%2").arg(where, stmt),
                         TDbErrorKind::KeyViolation, rc, detail);
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    throw EDatabaseError(
        QStringLiteral("%1データベースは他のパソコンで使用中です。しばらくしてからやり直してください。").arg(where),
        TDbErrorKind::Locked, rc, detail);
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
    SessionMarkDamaged(FFileName, detail, false);
    throw EDatabaseError(SessionDamageMessage(FFileName), TDbErrorKind::Corrupt, rc, detail);
  }
  // A statement stopped from another thread (the end of the program, a save the background
  // build steps aside for).
  if (primary == SQLITE_INTERRUPT) throw EDatabaseError(QStringLiteral("処理は中断されました"), TDbErrorKind::Other, rc, detail);
  if (primary == SQLITE_READONLY || primary == SQLITE_PERM ||
      (primary == SQLITE_CANTOPEN && QFileInfo(FFolder).isDir() && !QFileInfo(FFolder).isWritable()))
    throw EDatabaseError(
        QStringLiteral("%1データフォルダ %2 に書き込めません。このパソコンのユーザーに、フォルダとその中のファイルへの"
                       "書き込み権限があるか (共有フォルダの設定) を確かめてください。分からないときは、"
                       "共有フォルダを設定した管理者にお尋ねください。")
            .arg(where, folder),
        TDbErrorKind::ReadOnly, rc, detail);
  if (primary == SQLITE_FULL)
    throw EDatabaseError(
        QStringLiteral("%1ディスクの空き容量が足りないため、データを保存できませんでした。不要なファイルを消すなどして"
                       "空き容量を増やしてから、やり直してください。")
            .arg(where),
        TDbErrorKind::DiskFull, rc, detail);
  if (primary == SQLITE_CANTOPEN)
    throw EDatabaseError(
        QStringLiteral("データベースファイル %1 を開けません。データフォルダがあるか、ネットワークにつながっているかを"
                       "確かめてください。")
            .arg(file),
        TDbErrorKind::Missing, rc, detail);
  if (primary == SQLITE_IOERR)
    throw EDatabaseError(
        QStringLiteral("%1データベースファイル %2 の読み書きに失敗しました。ネットワークとディスクを確かめてから、"
                       "やり直してください。")
            .arg(where, file),
        TDbErrorKind::Other, rc, detail);
  if (msg.startsWith(QLatin1String("no such table:")))
    throw EDatabaseError(QStringLiteral("テーブル %1 が見つかりません%2").arg(msg.mid(14).trimmed(), stmt),
                         TDbErrorKind::UnknownTable, rc);
  if (msg.startsWith(QLatin1String("no such column:")))
    throw EDatabaseError(
        QStringLiteral("%1フィールド %2 が見つかりません%3").arg(where, msg.mid(15).trimmed(), stmt),
        TDbErrorKind::UnknownField, rc);
  if (msg.contains(QLatin1String("syntax error")) || msg.contains(QLatin1String("incomplete input")) ||
      msg.startsWith(QLatin1String("no such function")) || msg.contains(QLatin1String("unrecognized token")))
    throw EDatabaseError(QStringLiteral("SQL文を解釈できません: %1%2").arg(msg, stmt), TDbErrorKind::Syntax,
                         rc);
  if (primary == SQLITE_CONSTRAINT)
    throw EDatabaseError(QStringLiteral("%1値が制約に反しています: %2%3").arg(where, msg, stmt),
                         TDbErrorKind::Other, rc);
  throw EDatabaseError(QStringLiteral("%1データベースエラー: %2%3").arg(where, msg, stmt),
                       TDbErrorKind::Other, rc);
}

// ---- statements ---------------------------------------------------------------------------

sqlite3_stmt* TDbSession::PrepareOwn(const QString& sql) {
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v3(FDb, utf8.constData(), static_cast<int>(utf8.size()), 0, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    if (stmt) sqlite3_finalize(stmt);
    RaiseError(rc, sql);
  }
  if (!stmt) throw EDatabaseError(QStringLiteral("SQL文が空です"), TDbErrorKind::Syntax);
  return stmt;
}

sqlite3_stmt* TDbSession::Prepare(const QString& sql) {
  auto it = FStatements.find(sql);
  if (it != FStatements.end()) {
    it->LastUse = ++FUseCounter;
    sqlite3_reset(it->Stmt);
    sqlite3_clear_bindings(it->Stmt);
    return it->Stmt;
  }
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_stmt* stmt = nullptr;
  bool dataWrite = false;
  sqlite3_set_authorizer(FDb, SessionWriteAuthorizer, &dataWrite);
  int rc = sqlite3_prepare_v3(FDb, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                              &stmt, nullptr);
  sqlite3_set_authorizer(FDb, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    if (stmt) sqlite3_finalize(stmt);
    RaiseError(rc, sql);
  }
  if (!stmt) throw EDatabaseError(QStringLiteral("SQL文が空です"), TDbErrorKind::Syntax);
  if (FStatements.size() > 1000) {
    // Statements built with changing texts would grow the cache without end: the ones not
    // used lately and not running go.
    for (auto e = FStatements.begin(); e != FStatements.end();) {
      if (e->LastUse + 200 < FUseCounter && !sqlite3_stmt_busy(e->Stmt)) {
        FWorkTableWriters.remove(e->Stmt);
        sqlite3_finalize(e->Stmt);
        e = FStatements.erase(e);
      } else {
        ++e;
      }
    }
  }
  FStatements.insert(sql, TCachedStatement{stmt, ++FUseCounter});
  // Work-table names are always qualified with the temporary schema and no other table is
  // made there, so the schema a statement writes stays the one it was compiled for.
  if (!dataWrite && !sqlite3_stmt_readonly(stmt)) FWorkTableWriters.insert(stmt);
  return stmt;
}

void TDbSession::Finalize(const QString& sql) {
  auto it = FStatements.find(sql);
  if (it == FStatements.end()) return;
  FWorkTableWriters.remove(it->Stmt);
  sqlite3_finalize(it->Stmt);
  FStatements.erase(it);
}

void TDbSession::Bind(sqlite3_stmt* stmt, int index, const QVariant& value) {
  if (!value.isValid() || value.isNull()) {
    sqlite3_bind_null(stmt, index);
    return;
  }
  switch (value.typeId()) {
    case QMetaType::Bool:
      sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
      return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      sqlite3_bind_int64(stmt, index, value.toLongLong());
      return;
    case QMetaType::Double:
    case QMetaType::Float:
      sqlite3_bind_double(stmt, index, value.toDouble());
      return;
    case QMetaType::QByteArray: {
      const QByteArray b = value.toByteArray();
      sqlite3_bind_blob(stmt, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      return;
    }
    default: {
      const QByteArray u = value.toString().toUtf8();
      sqlite3_bind_text(stmt, index, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
      return;
    }
  }
}

QVariant TDbSession::ColumnValue(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return QVariant::fromValue<qint64>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
      return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                        sqlite3_column_bytes(stmt, column)));
    case SQLITE_BLOB:
      return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                                 sqlite3_column_bytes(stmt, column)));
    default:
      return QVariant();
  }
}

// ---- damage ----------------------------------------------------------------------------

bool TDbSession::WritesStopped() const { return SessionFileIn(SessionFiles().Damaged, FFileName); }

void TDbSession::ForgetCheckedFiles() {
  QMutexLocker lock(&SessionFiles().Mutex);
  SessionFiles().Checked.clear();
}

void TDbSession::RaiseDamaged(const QString& detail) {
  SessionMarkDamaged(FFileName, detail, false);
  throw EDatabaseError(SessionDamageMessage(FFileName), TDbErrorKind::Corrupt, SQLITE_CORRUPT, detail);
}

// SQLite's quick check reads every page of the file and checks the b-trees: 0.35 s for a
// million slip lines (60 MB) with the file in the system's cache (bench/db: "check"), the
// time to read the file otherwise. It runs once per file while the program holds it open,
// before the first write, so starting and reading cost nothing more.
void TDbSession::CheckForDamage() {
  if (WritesStopped()) RaiseDamaged(QStringLiteral("damage found before: %1").arg(FFileName));
  FChecking = true;
  QStringList findings;
  try {
    sqlite3_stmt* stmt = PrepareOwn(QStringLiteral("PRAGMA main.quick_check(20)"));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
      if (line != QLatin1String("ok")) findings << line;
    }
    const QString engine = Utf8Message(FDb);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
      FChecking = false;
      const int primary = rc & 0xFF;
      if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        RaiseDamaged(QStringLiteral("quick_check: %1 (%2) %3").arg(engine).arg(rc).arg(FFileName));
      RaiseError(rc, QStringLiteral("PRAGMA main.quick_check"));
    }
  } catch (...) {
    FChecking = false;
    throw;
  }
  FChecking = false;
  if (!findings.isEmpty())
    RaiseDamaged(QStringLiteral("quick_check %1: %2").arg(FFileName, findings.join(QStringLiteral("; "))));
  FChecked = true;
  SessionFileAdd(SessionFiles().Checked, FFileName);
}

// The open of a folder's database starts the check in the background; nothing waits for it,
// and it steps aside for every writer (SessionQuickCheck).
void TDbSession::StartDamageCheckInBackground(const QString& folder) {
  const QString fileName = QDir(NormalizeFolder(folder.isEmpty() ? DefaultFolder() : folder))
                               .filePath(QLatin1String(DatabaseFileName));
  if (!QFileInfo(fileName).isFile()) return;
  auto& checks = BackgroundChecks();
  if (checks.Stopped) return;
  auto& files = SessionFiles();
  {
    QMutexLocker lock(&files.Mutex);
    if (files.Checked.count(fileName) || files.Damaged.count(fileName) || files.Checking.count(fileName)) return;
    files.Checking.insert(fileName);
  }
  QMutexLocker lock(&checks.Mutex);
  checks.JoinEnded();
  auto ended = std::make_shared<std::atomic<bool>>(false);
  checks.Checks.push_back({std::thread([fileName, ended] {
    SessionLowerThisThreadsPriority();
    QStringList findings;
    const TSessionCheckResult result = SessionQuickCheck(fileName, findings);
    // Known before a waiting write goes on, so that it is refused.
    if (result == TSessionCheckResult::Damaged)
      SessionMarkDamaged(fileName, QStringLiteral("quick_check %1: %2").arg(fileName, findings.join(QStringLiteral("; "))),
                         true);
    auto& files = SessionFiles();
    QMutexLocker lock(&files.Mutex);
    files.Checking.erase(fileName);
    // A file stays checked while the program holds a connection to it.
    if (result == TSessionCheckResult::Intact && files.Open.count(fileName)) files.Checked.insert(fileName);
    files.CheckDone.wakeAll();
    *ended = true;
  }), ended});
}

void TDbSession::WaitForBackgroundCheck(const QString& fileName) {
  auto& files = SessionFiles();
  QMutexLocker lock(&files.Mutex);
  while (files.Checking.count(fileName)) files.CheckDone.wait(&files.Mutex);
}

void TDbSession::WriterBegin() {
  if (FWriterRegistered) return;
  if (!FWriters) FWriters = SessionWriters(FFileName);
  ++*FWriters;
  FWriterRegistered = true;
}

void TDbSession::WriterEnd() {
  if (!FWriterRegistered) return;
  --*FWriters;
  FWriterRegistered = false;
}

bool TDbSession::StopBackgroundChecks() { return BackgroundChecks().Stop(); }

void TDbSession::DelayBackgroundWorkForTests(const std::function<bool()>& stopRequested) {
  // Read on every turn: a test in this process may let the tasks go by setting it to 0.
  const auto delayMs = [] { return qEnvironmentVariableIntValue("VESMAR_TEST_BACKGROUND_DELAY_MS"); };
  if (delayMs() <= 0) return;
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < delayMs() && !stopRequested()) QThread::msleep(2);
}

void TDbSession::SetDamageHandler(std::function<void(const TDbDamageReport&)> handler) {
  QMutexLocker lock(&DamageReports().Mutex);
  DamageReports().Handler = std::move(handler);
}

void TDbSession::NoteDamageTold() {
  QMutexLocker lock(&DamageReports().Mutex);
  for (const auto& report : DamageReports().Reports) DamageReports().Told.insert(report.first);
}

bool TDbSession::TakeDamageToTell(const QString& fileName) {
  QMutexLocker lock(&DamageReports().Mutex);
  return DamageReports().Told.insert(fileName).second;
}

bool TDbSession::KnownDamage(const QString& fileName, TDbDamageReport* report) {
  QMutexLocker lock(&DamageReports().Mutex);
  const auto it = DamageReports().Reports.find(fileName);
  if (it == DamageReports().Reports.end()) return false;
  if (report) *report = it->second;
  return true;
}

// Before a statement that writes: refused while damage is known; the damage check of a table
// file runs first, once.
// The layer's own pragmas, ATTACH and the start of a transaction do not write the file's
// data (an up-to-date maintenance begins its steps' transactions and writes nothing).
void TDbSession::BeforeWrite(sqlite3_stmt* stmt) {
  if (FAbandoned) RaiseAbandoned();
  if (sqlite3_stmt_readonly(stmt)) return;
  FTransactionWrote = true;
  if (FChecking) return;
  const char* sql = sqlite3_sql(stmt);
  if (sql && (qstrnicmp(sql, "PRAGMA", 6) == 0 || qstrnicmp(sql, "ATTACH", 6) == 0 ||
              qstrnicmp(sql, "DETACH", 6) == 0 || qstrnicmp(sql, "BEGIN", 5) == 0))
    return;
  // The work tables live outside the file: their writes run no check. Inside a transaction
  // that holds the file's write reservation, though, the commit needs every reader gone, so
  // the check steps aside for it as for a write of the file.
  if (FWorkTableWriters.contains(stmt)) {
    if (WritesStopped())
      RaiseDamaged(QStringLiteral("write refused after damage was found: %1").arg(QString::fromUtf8(sql)));
    if (FDepth > 0 && FWriteTransaction) WriterBegin();
    return;
  }
  if (WritesStopped()) RaiseDamaged(QStringLiteral("write refused after damage was found: %1").arg(QString::fromUtf8(sql)));
  if (!FChecked) {
    if (SessionFileIn(SessionFiles().Checked, FFileName))
      FChecked = true;
    else if (!FFolderDatabase)
      CheckForDamage();  // a table file: small, checked here
    else
      // The folder's database is checked in the background, never before a write waits
      // for it: the check of the open, or one started again here when it could not run.
      StartDamageCheckInBackground(FFolder);
  }
  // The check steps aside until this write has ended (its own statement or its transaction).
  WriterBegin();
}

int TDbSession::Step(sqlite3_stmt* stmt, const QString& context) {
  BeforeWrite(stmt);
  const int rc = sqlite3_step(stmt);
  // A write of its own done, or the end of a write transaction: the writer has gone.
  if (FWriterRegistered && rc != SQLITE_ROW && sqlite3_get_autocommit(FDb)) WriterEnd();
  if (rc == SQLITE_DONE && !sqlite3_stmt_readonly(stmt)) NoteSchemaStatement(stmt);
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
  sqlite3_reset(stmt);
  RaiseError(rc, context);
}

int TDbSession::ExecNative(const QString& sql, const QVariantList& params) {
  sqlite3_stmt* stmt = Prepare(sql);
  for (int i = 0; i < params.size(); ++i) Bind(stmt, i + 1, params[i]);
  try {
    while (Step(stmt, sql) == SQLITE_ROW) {
    }
  } catch (...) {
    sqlite3_reset(stmt);
    throw;
  }
  sqlite3_reset(stmt);
  return sqlite3_changes(FDb);
}

QVariant TDbSession::SelectValue(const QString& sql, const QVariantList& params) {
  sqlite3_stmt* stmt = Prepare(sql);
  for (int i = 0; i < params.size(); ++i) Bind(stmt, i + 1, params[i]);
  QVariant result;
  try {
    if (Step(stmt, sql) == SQLITE_ROW && sqlite3_column_count(stmt) > 0) result = ColumnValue(stmt, 0);
  } catch (...) {
    sqlite3_reset(stmt);
    throw;
  }
  sqlite3_reset(stmt);
  return result;
}

std::vector<std::vector<QVariant>> TDbSession::SelectRows(const QString& sql, const QVariantList& params) {
  sqlite3_stmt* stmt = Prepare(sql);
  for (int i = 0; i < params.size(); ++i) Bind(stmt, i + 1, params[i]);
  std::vector<std::vector<QVariant>> rows;
  try {
    const int n = sqlite3_column_count(stmt);
    while (Step(stmt, sql) == SQLITE_ROW) {
      std::vector<QVariant> row(static_cast<size_t>(n));
      for (int c = 0; c < n; ++c) row[static_cast<size_t>(c)] = ColumnValue(stmt, c);
      rows.push_back(std::move(row));
    }
  } catch (...) {
    sqlite3_reset(stmt);
    throw;
  }
  sqlite3_reset(stmt);
  return rows;
}

int TDbSession::ExecSql(const QString& sql, const QVariantList& params) {
  TSqlTranslator translator(*this);
  const TSqlTranslation t = translator.Translate(sql);
  int changes = 0;
  TDbTransaction tx(*this, WritesOf(t.Statements));
  for (const QString& s : t.Statements) {
    sqlite3_stmt* stmt = Prepare(s);
    const int n = sqlite3_bind_parameter_count(stmt);
    for (int i = 0; i < n && i < params.size(); ++i) Bind(stmt, i + 1, params[i]);
    try {
      while (Step(stmt, s) == SQLITE_ROW) {
      }
    } catch (...) {
      sqlite3_reset(stmt);
      throw;
    }
    sqlite3_reset(stmt);
    changes += sqlite3_changes(FDb);
    if (t.ChangesSchema) Finalize(s);
  }
  tx.Commit();
  if (t.ChangesSchema) SchemaChanged();
  return changes;
}

// ---- catalogue ----------------------------------------------------------------------------

QString TDbSession::StripTableName(const QString& name) {
  QString n = name.trimmed();
  if (n.size() >= 2 && n.startsWith(u'"') && n.endsWith(u'"')) n = n.mid(1, n.size() - 2);
  const int slash = std::max(n.lastIndexOf(u'/'), n.lastIndexOf(u'\\'));
  if (slash >= 0) n = n.mid(slash + 1);
  if (n.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)) n.chop(3);
  return n;
}

bool TDbSession::IsWorkTableName(const QString& name) { return StripTableName(name).startsWith(u'~'); }

QString TDbSession::QuoteIdent(const QString& name) {
  QString n = name;
  n.replace(u'"', QLatin1String("\"\""));
  return u'"' + n + u'"';
}

QString TDbSession::LikeText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (c == u'\\' || c == u'%' || c == u'_') out += u'\\';
    out += c;
  }
  return out;
}

// The temporary schema belongs to this connection alone, so its changes are this
// connection's own statements (NoteSchemaStatement); main's can also come from another PC.
void TDbSession::CheckSchemaVersion() {
  if (FCatalogueStale) {
    FCatalogueStale = false;
    FCatalogueHeld = false;
    ClearCatalogue();
    FSchemaVersion = -1;
  }
  if (FCatalogueHeld) return;
  const int64_t mainVersion = SelectValue(QStringLiteral("PRAGMA main.schema_version")).toLongLong();
  if (mainVersion != FSchemaVersion) {
    FSchemaVersion = mainVersion;
    ClearCatalogue();
  }
  if (FDepth > 0 && FWriteTransaction) FCatalogueHeld = true;
}

void TDbSession::ClearCatalogue() {
  // Numbered across every connection of the program, so that two connections never give
  // the same number.
  static std::atomic<uint64_t> generations{0};
  FTableNamesLoaded = false;
  FColumns.clear();
  FCatalogueGeneration = ++generations;
}

void TDbSession::SchemaChanged() {
  ClearCatalogue();
  FSchemaVersion = -1;
  FCatalogueHeld = false;
  FCatalogueStale = false;
}

// After a statement of this connection that changes a schema (its own tables, indexes or
// work tables): the cached catalogue is dropped at the next catalogue call (not now, so a
// caller's reference to the columns read before stays valid until then).
void TDbSession::NoteSchemaStatement(sqlite3_stmt* stmt) {
  const char* sql = sqlite3_sql(stmt);
  if (!sql) return;
  while (*sql == ' ' || *sql == '\t' || *sql == '\r' || *sql == '\n') ++sql;
  if (qstrnicmp(sql, "CREATE", 6) == 0 || qstrnicmp(sql, "DROP", 4) == 0 || qstrnicmp(sql, "ALTER", 5) == 0)
    FCatalogueStale = true;
}

QString TDbSession::ResolveTableName(const QString& name) {
  CheckSchemaVersion();
  if (!FTableNamesLoaded) {
    FTableNames.clear();
    for (const auto& row : SelectRows(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type='table' "
                                                     "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")))
      FTableNames.insert(row[0].toString().toUpper(), row[0].toString());
    for (const auto& row :
         SelectRows(QStringLiteral("SELECT name FROM temp.sqlite_master WHERE type='table'")))
      FTableNames.insert(row[0].toString().toUpper(), row[0].toString());
    FTableNamesLoaded = true;
  }
  const QString stripped = StripTableName(name);
  return FTableNames.value(stripped.toUpper());
}

QStringList TDbSession::TableNames(bool withWorkTables) {
  ResolveTableName(QString());
  QStringList names;
  for (const QString& n : std::as_const(FTableNames))
    if (withWorkTables || !n.startsWith(u'~')) names << n;
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return CompareText(a, b) < 0; });
  return names;
}

QString TDbSession::TableIdent(const QString& name) {
  const QString real = ResolveTableName(name);
  if (real.isEmpty())
    throw EDatabaseError(QStringLiteral("テーブル %1 が見つかりません").arg(name),
                         TDbErrorKind::UnknownTable);
  return (real.startsWith(u'~') ? QStringLiteral("temp.") : QStringLiteral("main.")) + QuoteIdent(real);
}

const std::vector<TDbColumnInfo>& TDbSession::Columns(const QString& table) {
  return ColumnsOfResolved(ResolveTableName(table));
}

QVariant TDbSession::FitTextToColumn(const QString& table, const QString& field, const QString& text) {
  if (text.isEmpty()) return QVariant();
  for (const TDbColumnInfo& column : Columns(table))
    if (column.Name.compare(field, Qt::CaseInsensitive) == 0) {
      if (column.DataType == TFieldType::ftString && column.Size > 0) return Cp932LeftBytes(text, column.Size);
      break;
    }
  return text;
}

const std::vector<TDbColumnInfo>& TDbSession::ColumnsOfResolved(const QString& real) {
  static const std::vector<TDbColumnInfo> none;
  if (real.isEmpty()) return none;
  const QString key = real.toUpper();
  auto it = FColumns.find(key);
  if (it != FColumns.end()) return it.value();
  std::vector<TDbColumnInfo> cols;
  const QString schema = real.startsWith(u'~') ? QStringLiteral("temp") : QStringLiteral("main");
  for (const auto& row :
       SelectRows(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, QuoteIdent(real)))) {
    TDbColumnInfo c;
    c.Name = row[1].toString();
    c.Declared = row[2].toString();
    c.DataType = FieldTypeFromDeclared(c.Declared, &c.Size);
    c.NotNull = row[3].toLongLong() != 0;
    c.PrimaryKeyOrder = static_cast<int>(row[5].toLongLong());
    c.Affinity = SessionAffinity(c.Declared);
    cols.push_back(c);
  }
  return FColumns.insert(key, cols).value();
}

std::vector<TDbIndexInfo> TDbSession::Indexes(const QString& table) {
  std::vector<TDbIndexInfo> result;
  const QString real = ResolveTableName(table);
  if (real.isEmpty()) return result;
  const QString schema = real.startsWith(u'~') ? QStringLiteral("temp") : QStringLiteral("main");
  for (const auto& row :
       SelectRows(QStringLiteral("PRAGMA %1.index_list(%2)").arg(schema, QuoteIdent(real)))) {
    TDbIndexInfo info;
    info.Name = row[1].toString();
    info.Unique = row[2].toLongLong() != 0;
    info.Primary = row[3].toString() == QLatin1String("pk");
    for (const auto& col :
         SelectRows(QStringLiteral("PRAGMA %1.index_info(%2)").arg(schema, QuoteIdent(info.Name))))
      info.Fields << col[2].toString();
    result.push_back(info);
  }
  return result;
}

QString TDbSession::FieldIdent(const QString& table, const QString& field) {
  const auto& cols = Columns(table);
  if (cols.empty() && ResolveTableName(table).isEmpty())
    throw EDatabaseError(QStringLiteral("テーブル %1 が見つかりません").arg(table),
                         TDbErrorKind::UnknownTable);
  for (const auto& c : cols)
    if (c.Name.compare(field, Qt::CaseInsensitive) == 0) return QuoteIdent(c.Name);
  throw EDatabaseError(QStringLiteral("テーブル %1: フィールド %2 が見つかりません").arg(table, field),
                       TDbErrorKind::UnknownField);
}

QString TDbSession::AttachFolder(const QString& folder) {
  const QString f = NormalizeFolder(folder);
  if (f == FFolder) return QStringLiteral("main");
  auto it = FAttached.find(f);
  if (it != FAttached.end()) return it.value();
  const QString file = QDir(f).filePath(DatabaseFileName);
  if (!QFileInfo::exists(file))
    throw EDatabaseError(QStringLiteral("データフォルダ %1 にデータベースがありません").arg(f),
                         TDbErrorKind::UnknownTable);
  const QString schema = QStringLiteral("vz_folder%1").arg(FAttached.size() + 1);
  ExecNative(QStringLiteral("ATTACH DATABASE ? AS %1").arg(schema), {file});
  FAttached.insert(f, schema);
  return schema;
}

// ---- transactions -------------------------------------------------------------------------

TDbSession::TWrites TDbSession::WritesOf(const std::vector<QString>& statements) {
  if (statements.size() != 1) return TWrites::DataFile;
  sqlite3_stmt* stmt = Prepare(statements.front());
  return sqlite3_stmt_readonly(stmt) || FWorkTableWriters.contains(stmt) ? TWrites::WorkTablesOnly : TWrites::DataFile;
}

void TDbSession::StartTransaction(TWrites writes) {
  if (FDepth == 0) {
    // While the file is known to be damaged a transaction may still read; its writes are
    // refused one by one.
    FWriteTransaction = writes == TWrites::DataFile && !WritesStopped();
    FCatalogueHeld = false;
    ExecNative(FWriteTransaction ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    FTransactionWrote = false;
    FChangesAtBegin = sqlite3_total_changes64(FDb);
    FSavepoints.assign(1, false);
    FJoinedRolledBack = false;
  } else {
    if (!FInnerJoin) ExecNative(QStringLiteral("SAVEPOINT vz_sp%1").arg(FDepth));
    FSavepoints.push_back(!FInnerJoin);
  }
  ++FDepth;
}

void TDbSession::Commit() {
  if (FDepth <= 0) throw EDatabaseError(QStringLiteral("トランザクションが開始されていません"));
  if (FDepth == 1 && FJoinedRolledBack) {
    Rollback();
    throw EDatabaseError(QStringLiteral("途中の書き込みが取り消されたため、まとめて取り消しました"));
  }
  if (FDepth == 1) {
    // A commit takes the file's exclusive lock, even for a transaction that wrote nothing,
    // and waits for every reader to end; ending such a transaction without writing gives
    // the same data at once.
    bool wrote = FTransactionWrote || sqlite3_total_changes64(FDb) != FChangesAtBegin;
    // A rollback would stop a statement still reading; a commit lets it go on.
    for (sqlite3_stmt* s = sqlite3_next_stmt(FDb, nullptr); s && !wrote; s = sqlite3_next_stmt(FDb, s))
      wrote = sqlite3_stmt_busy(s) != 0;
    ExecNative(wrote || !FWriteTransaction ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    FCatalogueHeld = false;
  } else {
    if (FSavepoints.back()) ExecNative(QStringLiteral("RELEASE vz_sp%1").arg(FDepth - 1));
  }
  FSavepoints.pop_back();
  --FDepth;
}

void TDbSession::Rollback() {
  if (FDepth <= 0) throw EDatabaseError(QStringLiteral("トランザクションが開始されていません"));
  const bool joined = FDepth > 1 && !FSavepoints.back();
  FSavepoints.pop_back();
  --FDepth;
  if (joined) {
    // What it wrote stays until the outer transaction ends, which then fails.
    FJoinedRolledBack = true;
    return;
  }
  // Statements of this connection must be reset before the rollback.
  for (const auto& e : std::as_const(FStatements)) sqlite3_reset(e.Stmt);
  if (FDepth == 0) {
    if (!sqlite3_get_autocommit(FDb)) sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    if (sqlite3_get_autocommit(FDb)) WriterEnd();
  } else {
    const QByteArray sp = QStringLiteral("ROLLBACK TO vz_sp%1; RELEASE vz_sp%1").arg(FDepth).toUtf8();
    sqlite3_exec(FDb, sp.constData(), nullptr, nullptr, nullptr);
  }
  SchemaChanged();
}

TDbTransaction::TDbTransaction(TDbSession& session, TDbSession::TWrites writes) : FSession(session) {
  FSession.StartTransaction(writes);
}

TDbTransaction::~TDbTransaction() {
  if (FOpen) {
    try {
      FSession.Rollback();
    } catch (...) {
    }
  }
}

void TDbTransaction::Commit() {
  if (!FOpen) return;
  FSession.Commit();
  FOpen = false;
}

void TDbTransaction::Rollback() {
  if (!FOpen) return;
  FOpen = false;
  FSession.Rollback();
}
