#include "platform/db/DbSession.h"
#include "platform/db/DbWriterHook.h"

#include "platform/db/DbCheckMarker.h"
#include "platform/db/DbFunctions.h"
#include "platform/db/DbPageCheck.h"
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
#include <optional>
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

}  // namespace

// What this program's connections are doing to a file, seen by its damage check: writing it
// (a write transaction begun, or a write statement of its own), and committing (the moment
// the engine writes the file), with the count of the commits begun so far.
struct TSessionWriteState {
  std::atomic<int> Writers{0};
  std::atomic<int> Committing{0};
  std::atomic<uint64_t> Commits{0};
};

namespace {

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
  // What this program's connections are doing to the file (TSessionWriteState).
  std::map<QString, std::shared_ptr<TSessionWriteState>> Writers;
};
SessionFileRegistry& SessionFiles() {
  static SessionFileRegistry r;
  return r;
}
std::shared_ptr<TSessionWriteState> SessionWriters(const QString& file) {
  QMutexLocker lock(&SessionFiles().Mutex);
  auto& writers = SessionFiles().Writers[file];
  if (!writers) writers = std::make_shared<TSessionWriteState>();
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

enum class TSessionCheckResult { Intact, Damaged, NotRun };

#ifdef Q_OS_UNIX
// A descriptor of the database file for reading it and for asking whether another program
// holds its locks. It is never closed: closing any descriptor of a file gives up every POSIX
// lock this process holds on it, the engine's own among them.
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

// Whether another program holds the engine's lock on the bytes given (the locks of this
// process are never reported): a write lock there, asked as a read lock would be.
bool SessionOtherProgramLocks(int fd, off_t start, off_t length) {
  if (fd < 0) return false;
  struct flock probe {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = start;
  probe.l_len = length;
  if (::fcntl(fd, F_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}
// The engine's lock bytes: its pending byte, the reserved byte after it, the shared range.
constexpr off_t kSessionPendingByte = 0x40000000;
// Another program holds the file's write reservation (from the start of its write
// transaction to its end).
bool SessionOtherProgramWrites(int fd) { return SessionOtherProgramLocks(fd, kSessionPendingByte + 1, 1); }
// Another program commits: it holds the pending lock (it waits for the readers to go) or the
// exclusive one (it writes the file).
bool SessionOtherProgramCommits(int fd) {
  return SessionOtherProgramLocks(fd, kSessionPendingByte, 1) ||
         SessionOtherProgramLocks(fd, kSessionPendingByte + 2, 510);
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
qint64 SessionFileSize(int fd) {
  struct stat st {};
  return fd >= 0 && ::fstat(fd, &st) == 0 ? static_cast<qint64>(st.st_size) : -1;
}
bool SessionReadAt(int fd, void* buffer, size_t size, qint64 offset) {
  return fd >= 0 && ::pread(fd, buffer, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}
#else
int SessionProbeDescriptor(const QString&) { return -1; }
bool SessionOtherProgramWrites(int) { return false; }
bool SessionOtherProgramCommits(int) { return false; }
void SessionReadThrough(int, const std::atomic<bool>&) {}
qint64 SessionFileSize(int) { return -1; }
bool SessionReadAt(int, void*, size_t, qint64) { return false; }
#endif

// The check takes what the program and the disk leave over: the start, a save or a page it
// shares the core and the disk with come first (on one core it would take half the start).
// It holds no lock of the file while it reads, so running last holds nobody up.
void SessionLowerThisThreadsPriority() {
#ifdef Q_OS_LINUX
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
  constexpr int ioprioClassIdle = 3, ioprioClassShift = 13, ioprioWhoProcess = 1;
  ::syscall(SYS_ioprio_set, ioprioWhoProcess, 0, ioprioClassIdle << ioprioClassShift);
#endif
}

// Where the shared marker of a data folder's check lies (its lock folder), by data folder.
struct SessionMarkerFolders {
  QMutex Mutex;
  std::map<QString, QString> Folders;
  // Files whose next check counts no other program's result (ForgetCheckedFiles).
  uint64_t ForceGeneration = 0;
  std::map<QString, uint64_t> FileGeneration;
  std::set<QString> Joined;  // files whose marker this program has joined as a user
};
SessionMarkerFolders& MarkerFolders() {
  static SessionMarkerFolders m;
  return m;
}
QString SessionMarkerFolder(const QString& fileName) {
  QMutexLocker lock(&MarkerFolders().Mutex);
  const auto it = MarkerFolders().Folders.find(QFileInfo(fileName).absolutePath());
  return it == MarkerFolders().Folders.end() ? QString() : it->second;
}
// This program holds the file open from now on (its first connection to it), or no longer
// (its last one has gone): it joins or leaves the users of the file's marker.
void SessionEnterMarker(const QString& fileName) {
  const QString folder = SessionMarkerFolder(fileName);
  if (folder.isEmpty() || !TDbCheckMarker(folder).Enter()) return;
  QMutexLocker lock(&MarkerFolders().Mutex);
  MarkerFolders().Joined.insert(fileName);
}
void SessionLeaveMarker(const QString& fileName) {
  const QString folder = SessionMarkerFolder(fileName);
  QMutexLocker lock(&MarkerFolders().Mutex);
  {
    // A connection opened meanwhile on another thread keeps this program a user.
    QMutexLocker files(&SessionFiles().Mutex);
    if (SessionFiles().Open.count(fileName)) return;
  }
  if (!MarkerFolders().Joined.erase(fileName)) return;
  if (!folder.isEmpty()) TDbCheckMarker(folder).Leave();
}

// The check's budget of a slice: what a slice reads, and what a commit would wait for at
// most when a slice must hold the engine's read lock.
constexpr qint64 kSessionSliceNs = 2000000;

// The tree list of the file's schema, read through the engine on the check's connection
// (each statement takes the read lock for its moment only). Empty with rc set when it could
// not be read.
std::vector<TDbPageCheck::TTree> SessionCheckTrees(sqlite3* db, int& rc, QString& engine) {
  std::vector<TDbPageCheck::TTree> trees;
  sqlite3_stmt* stmt = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT name, rootpage, type FROM main.sqlite_master WHERE rootpage > 0", -1, &stmt,
                          nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    if ((rc = sqlite3_step(stmt)) != SQLITE_ROW) break;
    TDbPageCheck::TTree t;
    t.Name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    t.Root = static_cast<uint32_t>(sqlite3_column_int64(stmt, 1));
    trees.push_back(t);
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  if (rc != SQLITE_OK) engine = QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK) return {};
  // The order of an index's keys: its fields' collations and directions (the row number
  // last), for finding the walk's place again; of a table kept by its key as an index too (a
  // table of row numbers gives none).
  for (TDbPageCheck::TTree& t : trees) {
    stmt = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA main.index_xinfo(%1)").arg(TDbSession::QuoteIdent(t.Name)).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK)
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        t.Descending.push_back(sqlite3_column_int(stmt, 3) != 0);
        const char* coll = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4));
        t.Collations.push_back(coll ? QByteArray(coll) : QByteArray());
      }
    sqlite3_finalize(stmt);
  }
  return trees;
}

// The tests' hold (VESMAR_TEST_BACKGROUND_DELAY_MS): a slice of the check then takes the
// engine's read lock and is held once it holds it, until the hold ends, the program ends or
// a writer comes (it gives the lock up then, and takes it again when the writers have gone).
bool SessionCheckHeldForTests() { return qEnvironmentVariableIntValue("VESMAR_TEST_BACKGROUND_DELAY_MS") > 0; }

// The walk of the file's pages (TDbPageCheck) in slices of a couple of milliseconds: "ok",
// the findings, or NotRun when it could not end (stopped; the file cannot be read). place
// is where it starts and, when it did not end, where it stopped.
//
// A slice reads the pages without any lock of the file, so that no commit of this program or
// of another one ever waits for the check; a slice that a commit overlapped (the file's change
// counter moved, another program held the pending or the exclusive lock, this program
// committed meanwhile) is read again. What a slice finds counts only once a slice under the
// engine's read lock finds it again, which gives its lock up as soon as a commit waits for it.
std::atomic<int>& SessionWalks() {
  static std::atomic<int> walks{0};
  return walks;
}

TSessionCheckResult SessionWalkFile(const QString& fileName, TDbCheckMarker* marker, QString& place,
                                    QStringList& findings) {
  SessionBackgroundChecks& checks = BackgroundChecks();
  ++SessionWalks();
  const int fd = SessionProbeDescriptor(fileName);
  const std::shared_ptr<TSessionWriteState> own = SessionWriters(fileName);
  SessionReadThrough(fd, checks.Stopped);
  if (fd < 0) return TSessionCheckResult::NotRun;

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
  // The schema's indexes of text columns use the layer's collation.
  RegisterDbFunctions(db);

  TDbPageCheck walk(20);
  if (!place.isEmpty()) walk.SetPlace(place);
  std::vector<TDbPageCheck::TTree> trees;
  uint32_t cookie = 0;
  bool haveTrees = false;
  unsigned char header[100];
  uint32_t pageSize = 0;
  const TDbPageCheck::TReader read = [&](uint32_t pgno, unsigned char* buffer) {
    return SessionReadAt(fd, buffer, pageSize, static_cast<qint64>(pgno - 1) * pageSize);
  };
  const auto counterNow = [&]() -> qint64 {
    unsigned char c[4];
    if (!SessionReadAt(fd, c, 4, 24)) return -1;
    return (qint64(c[0]) << 24) | (qint64(c[1]) << 16) | (qint64(c[2]) << 8) | c[3];
  };
  // The engine's own verdict on a file whose header or schema the walk cannot read.
  const auto engineFinding = [&](int rc, const QString& engine) {
    const int primary = rc & 0xFF;
    if (primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB) return false;
    findings << engine;
    return true;
  };
  TSessionCheckResult result = TSessionCheckResult::NotRun;
  QElapsedTimer placeSaved;
  placeSaved.start();
  int unreadable = 0;
  // One slice; locked: under the engine's read lock (a finding to confirm, the tests' hold).
  enum class TSlice { Made, Overlapped, Suspect, NotMade };
  const auto slice = [&](bool locked) -> TSlice {
    bool inTransaction = false;
    if (locked) {
      sqlite3_stmt* stmt = nullptr;
      int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM main.sqlite_master", -1, &stmt, nullptr);
      if (rc == SQLITE_OK) rc = sqlite3_step(stmt) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(db);
      const QString engine = QString::fromUtf8(sqlite3_errmsg(db));
      sqlite3_finalize(stmt);
      inTransaction = !sqlite3_get_autocommit(db);
      if (rc != SQLITE_OK) {
        if (inTransaction) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (engineFinding(rc, engine)) result = TSessionCheckResult::Damaged;
        return TSlice::NotMade;
      }
    }
    const auto release = [&] {
      if (inTransaction) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      inTransaction = false;
    };
    if (!SessionReadAt(fd, header, sizeof header, 0) || !walk.ReadHeader(header, SessionFileSize(fd))) {
      release();
      // A header the walk cannot read: the engine says whether it is damage.
      int rc = SQLITE_OK;
      QString engine;
      SessionCheckTrees(db, rc, engine);
      if (engineFinding(rc, engine)) result = TSessionCheckResult::Damaged;
      return TSlice::NotMade;
    }
    pageSize = walk.PageSize();
    if (!haveTrees || walk.SchemaCookie() != cookie) {
      int rc = SQLITE_OK;
      QString engine;
      trees = SessionCheckTrees(db, rc, engine);
      if (rc != SQLITE_OK) {
        release();
        if (engineFinding(rc, engine)) result = TSessionCheckResult::Damaged;
        return TSlice::NotMade;
      }
      haveTrees = true;
      cookie = walk.SchemaCookie();
    }
    if (locked && SessionCheckHeldForTests()) {
      std::atomic<bool> asked{false};
      TDbSession::DelayBackgroundWorkForTests([&] {
        if (own->Writers.load() > 0 || SessionOtherProgramWrites(fd)) asked = true;
        return checks.Stopped.load() || asked.load();
      });
      if (asked || checks.Stopped) {
        release();
        return TSlice::NotMade;
      }
    }
    const qint64 counter = walk.ChangeCounter();
    const uint64_t commits = own->Commits.load();
    QElapsedTimer t;
    t.start();
    int asks = 0;
    walk.Slice(trees, read, [&] {
      if (checks.Stopped || t.nsecsElapsed() > kSessionSliceNs) return true;
      // Under the read lock, a commit that waits for it comes first.
      return locked && (++asks & 7) == 0 && (own->Committing.load() > 0 || SessionOtherProgramCommits(fd));
    });
    const bool overlapped = !locked && (counterNow() != counter || own->Commits.load() != commits ||
                                        own->Committing.load() > 0 || SessionOtherProgramCommits(fd));
    release();
    if (overlapped) {
      walk.Undo();
      return TSlice::Overlapped;
    }
    if (!locked && walk.SliceFoundDamage()) {
      walk.Undo();
      return TSlice::Suspect;
    }
    walk.Keep();
    return TSlice::Made;
  };

  bool confirm = false;
  while (!checks.Stopped && result == TSessionCheckResult::NotRun) {
    const bool held = SessionCheckHeldForTests();
    // Slices start while nobody commits (and, held for the tests, while nobody writes), so
    // that they are seldom read again.
    if (own->Committing.load() > 0 || SessionOtherProgramCommits(fd) ||
        (held && (own->Writers.load() > 0 || SessionOtherProgramWrites(fd)))) {
      QThread::usleep(500);
      continue;
    }
    const TSlice made = slice(held || confirm);
    if (result != TSessionCheckResult::NotRun) break;
    if (made == TSlice::NotMade && ++unreadable > 1000) break;  // the file cannot be read: again later
    if (made != TSlice::Made) {
      // Overlapped by a commit: read again; a finding: read again under the read lock.
      if (made == TSlice::Suspect) confirm = true;
      QThread::usleep(200);
      continue;
    }
    confirm = false;
    unreadable = 0;
    if (walk.FoundDamage()) {
      result = TSessionCheckResult::Damaged;
      findings << walk.Findings();
    } else if (walk.Ended()) {
      result = TSessionCheckResult::Intact;
    } else if (marker && placeSaved.elapsed() > 500) {
      marker->SavePlace(walk.Place());
      placeSaved.restart();
    }
  }
  if (result == TSessionCheckResult::NotRun) place = walk.Place();
  {
    QMutexLocker lock(&BackgroundChecks().Mutex);
    BackgroundChecks().Running.erase(db);
  }
  sqlite3_close_v2(db);
  return result;
}

// The background check of a folder's database: one for all the programs that hold the file
// open, agreed through the marker in the lock folder (TDbCheckMarker), or this program's own
// where there is none. While another program's check runs this one follows it (its result
// counts here when it ends) and takes it over where it stopped when that one ended unfinished.
TSessionCheckResult SessionBackgroundCheck(const QString& fileName, QStringList& findings) {
  SessionBackgroundChecks& checks = BackgroundChecks();
  const QString markerFolder = SessionMarkerFolder(fileName);
  std::unique_ptr<TDbCheckMarker> marker;
  if (!markerFolder.isEmpty()) marker = std::make_unique<TDbCheckMarker>(markerFolder);
  const int fd = SessionProbeDescriptor(fileName);
  bool force = false;
  {
    QMutexLocker lock(&MarkerFolders().Mutex);
    auto& generation = MarkerFolders().FileGeneration[fileName];
    force = generation < MarkerFolders().ForceGeneration;
    generation = MarkerFolders().ForceGeneration;
    // Only a program that holds the file open takes part (a check that began after its last
    // connection closed checks for itself).
    if (!MarkerFolders().Joined.count(fileName)) marker.reset();
  }
  QString found, place;
  TDbCheckMarker::TJoin join = marker ? marker->Join(TDbFileState::Of(fileName, fd), force, &found, &place)
                                      : TDbCheckMarker::TJoin::Alone;
  while (join == TDbCheckMarker::TJoin::Follow) {
    while (!checks.Stopped && marker->CheckerRuns()) QThread::msleep(100);
    if (checks.Stopped) return TSessionCheckResult::NotRun;
    join = marker->AfterFollowed(TDbFileState::Of(fileName, fd), &found, &place);
  }
  switch (join) {
    case TDbCheckMarker::TJoin::Passed:
      return TSessionCheckResult::Intact;
    case TDbCheckMarker::TJoin::Damaged:
      findings << QStringLiteral("%1 (found by another program's check)").arg(found);
      return TSessionCheckResult::Damaged;
    default:
      break;
  }
  const bool shared = join == TDbCheckMarker::TJoin::Check;
  const TSessionCheckResult result = SessionWalkFile(fileName, shared ? marker.get() : nullptr, place, findings);
  if (shared) {
    if (result == TSessionCheckResult::NotRun)
      marker->GiveUp(place);
    else
      marker->SaveResult(result == TSessionCheckResult::Intact, findings, TDbFileState::Of(fileName, fd));
  }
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
    bool first = false;
    {
      QMutexLocker lock(&SessionFiles().Mutex);
      first = ++SessionFiles().Open[FFileName] == 1;
    }
    if (first && FFolderDatabase) SessionEnterMarker(FFileName);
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
      lock.unlock();
      if (FFolderDatabase) SessionLeaveMarker(FFileName);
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

bool TDbSession::OtherProgramWrites() const {
  const int fd = SessionProbeDescriptor(FFileName);
  return SessionOtherProgramWrites(fd) || SessionOtherProgramCommits(fd);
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
  {
    QMutexLocker lock(&SessionFiles().Mutex);
    SessionFiles().Checked.clear();
  }
  QMutexLocker lock(&MarkerFolders().Mutex);
  ++MarkerFolders().ForceGeneration;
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
// and no writer waits for it (SessionBackgroundCheck).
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
    const TSessionCheckResult result = SessionBackgroundCheck(fileName, findings);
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

namespace {
struct TSessionWriterHook {
  QMutex Mutex;
  TDbWriterHook Hook;
};
TSessionWriterHook& SessionWriterHook() {
  static TSessionWriterHook h;
  return h;
}
void SessionCallWriterHook(const TDbSession& writer, bool begins) {
  TDbWriterHook hook;
  {
    QMutexLocker lock(&SessionWriterHook().Mutex);
    hook = SessionWriterHook().Hook;
  }
  if (hook) hook(writer, begins);
}
}  // namespace

void SetDbWriterHook(TDbWriterHook hook) {
  QMutexLocker lock(&SessionWriterHook().Mutex);
  SessionWriterHook().Hook = std::move(hook);
}

void TDbSession::WriterBegin() {
  if (FWriterRegistered) return;
  if (!FWriters) FWriters = SessionWriters(FFileName);
  ++FWriters->Writers;
  FWriterRegistered = true;
  SessionCallWriterHook(*this, true);
}

void TDbSession::WriterEnd() {
  if (!FWriterRegistered) return;
  --FWriters->Writers;
  FWriterRegistered = false;
  SessionCallWriterHook(*this, false);
}

// The engine writes the file (a commit, a write statement of its own, a rollback that puts
// pages back): the damage check reads its slice again.
TDbSession::TCommitting::TCommitting(TDbSession& session) : FState(session.FWriters) {
  if (!FState) FState = session.FWriters = SessionWriters(session.FFileName);
  ++FState->Committing;
  ++FState->Commits;
}
TDbSession::TCommitting::~TCommitting() { --FState->Committing; }

void TDbSession::SetCheckMarkerFolder(const QString& dataFolder, const QString& markerFolder) {
  QMutexLocker lock(&MarkerFolders().Mutex);
  const QString folder = NormalizeFolder(dataFolder);
  if (markerFolder.isEmpty())
    MarkerFolders().Folders.erase(folder);
  else
    MarkerFolders().Folders[folder] = NormalizeFolder(markerFolder);
}

bool TDbSession::StopBackgroundChecks() { return BackgroundChecks().Stop(); }

int TDbSession::BackgroundCheckWalks() { return SessionWalks().load(); }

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
  // A write outside a transaction commits itself.
  std::optional<TCommitting> committing;
  if (FWriterRegistered && sqlite3_get_autocommit(FDb) && !sqlite3_stmt_readonly(stmt)) committing.emplace(*this);
  const int rc = sqlite3_step(stmt);
  committing.reset();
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
    {
      TCommitting committing(*this);
      ExecNative(wrote || !FWriteTransaction ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    }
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
    if (!sqlite3_get_autocommit(FDb)) {
      TCommitting committing(*this);
      sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    }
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
