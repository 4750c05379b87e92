// Failures of the disk and the file system that a test cannot make for real without a mount
// or a full disk: this program replaces the C library's open() and link() and puts a shim
// over SQLite's file layer, and each fails on demand for the files a test names (everything
// else passes through). The layer must report each as what it is: a full disk as a full disk,
// a folder it may not write as that, a read failure as a read failure (never as damage), and
// it must leave no half-made database behind.
//
// A program of its own (tests_dbfaults), so that no other test runs with these in place.
#include "platform/db/DbSession.h"
#include "platform/db/DbSnapshot.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <string>

namespace {

// What a test makes fail. Each hook sees one operation and gives what to fail it with (errno
// for the C library, a result code for SQLite's file layer), or 0 to let it through.
struct TDbFaults {
  std::mutex Mutex;
  std::function<int(const char* path, int flags)> Open;
  std::function<int(const char* from, const char* to)> Link;
  std::function<int(const char* from, const char* to)> Rename;  // renameat2, the one that may refuse to replace
  std::function<int(const std::string& file, bool write, sqlite3_int64 offset)> Io;
  std::function<void(int code)> Log;  // every error the engine logs, on the thread that met it
};
TDbFaults& DbFaults() {
  static auto* faults = new TDbFaults;  // never destroyed: open() is called to the very end
  return *faults;
}
template <class F>
F DbFaultsHook(F TDbFaults::*hook) {
  std::lock_guard<std::mutex> lock(DbFaults().Mutex);
  return DbFaults().*hook;
}

int DbFaultsOpen(const char* path, int flags, va_list args) {
  mode_t mode = 0;
  if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) mode = static_cast<mode_t>(va_arg(args, int));
  if (const auto hook = DbFaultsHook(&TDbFaults::Open))
    if (const int err = hook(path, flags)) {
      errno = err;
      return -1;
    }
  return static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

}  // namespace

// The C library's own names, whatever the headers map open() to.
extern "C" int DbFaultsOpenCall(const char* path, int flags, ...) __asm__("open");
extern "C" int DbFaultsOpen64Call(const char* path, int flags, ...) __asm__("open64");
extern "C" int DbFaultsLinkCall(const char* from, const char* to) __asm__("link");
extern "C" int DbFaultsRename2Call(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
    __asm__("renameat2");

extern "C" int DbFaultsOpenCall(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = DbFaultsOpen(path, flags, args);
  va_end(args);
  return fd;
}

extern "C" int DbFaultsOpen64Call(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = DbFaultsOpen(path, flags, args);
  va_end(args);
  return fd;
}

extern "C" int DbFaultsLinkCall(const char* from, const char* to) {
  if (const auto hook = DbFaultsHook(&TDbFaults::Link))
    if (const int err = hook(from, to)) {
      errno = err;
      return -1;
    }
  return static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

extern "C" int DbFaultsRename2Call(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  if (const auto hook = DbFaultsHook(&TDbFaults::Rename))
    if (const int err = hook(from, to)) {
      errno = err;
      return -1;
    }
  return static_cast<int>(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}

namespace {

// ---- the shim over SQLite's "unix" file layer: the default for every connection -----------

struct TDbFaultsFile {
  sqlite3_file Base;
  sqlite3_file* Real;  // the real file, in the memory after this one
  std::string* Name;
};

sqlite3_vfs* DbFaultsReal() { return static_cast<sqlite3_vfs*>(sqlite3_vfs_find("unix")); }
sqlite3_file* DbFaultsRealFile(sqlite3_file* f) { return reinterpret_cast<TDbFaultsFile*>(f)->Real; }
int DbFaultsIo(sqlite3_file* f, bool write, sqlite3_int64 offset) {
  const auto hook = DbFaultsHook(&TDbFaults::Io);
  const std::string* name = reinterpret_cast<TDbFaultsFile*>(f)->Name;
  return hook && name ? hook(*name, write, offset) : SQLITE_OK;
}

int DbFaultsClose(sqlite3_file* f) {
  auto* file = reinterpret_cast<TDbFaultsFile*>(f);
  const int rc = file->Real->pMethods ? file->Real->pMethods->xClose(file->Real) : SQLITE_OK;
  delete file->Name;
  file->Name = nullptr;
  return rc;
}
int DbFaultsRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  if (const int rc = DbFaultsIo(f, false, offset)) return rc;
  return DbFaultsRealFile(f)->pMethods->xRead(DbFaultsRealFile(f), buffer, amount, offset);
}
int DbFaultsWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  if (const int rc = DbFaultsIo(f, true, offset)) return rc;
  return DbFaultsRealFile(f)->pMethods->xWrite(DbFaultsRealFile(f), buffer, amount, offset);
}
int DbFaultsTruncate(sqlite3_file* f, sqlite3_int64 size) {
  return DbFaultsRealFile(f)->pMethods->xTruncate(DbFaultsRealFile(f), size);
}
int DbFaultsSync(sqlite3_file* f, int flags) {
  return DbFaultsRealFile(f)->pMethods->xSync(DbFaultsRealFile(f), flags);
}
int DbFaultsFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return DbFaultsRealFile(f)->pMethods->xFileSize(DbFaultsRealFile(f), size);
}
int DbFaultsLock(sqlite3_file* f, int level) {
  return DbFaultsRealFile(f)->pMethods->xLock(DbFaultsRealFile(f), level);
}
int DbFaultsUnlock(sqlite3_file* f, int level) {
  return DbFaultsRealFile(f)->pMethods->xUnlock(DbFaultsRealFile(f), level);
}
int DbFaultsCheckReservedLock(sqlite3_file* f, int* out) {
  return DbFaultsRealFile(f)->pMethods->xCheckReservedLock(DbFaultsRealFile(f), out);
}
int DbFaultsFileControl(sqlite3_file* f, int op, void* arg) {
  return DbFaultsRealFile(f)->pMethods->xFileControl(DbFaultsRealFile(f), op, arg);
}
int DbFaultsSectorSize(sqlite3_file* f) {
  return DbFaultsRealFile(f)->pMethods->xSectorSize(DbFaultsRealFile(f));
}
int DbFaultsDeviceCharacteristics(sqlite3_file* f) {
  return DbFaultsRealFile(f)->pMethods->xDeviceCharacteristics(DbFaultsRealFile(f));
}
int DbFaultsShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** p) {
  return DbFaultsRealFile(f)->pMethods->xShmMap(DbFaultsRealFile(f), page, size, extend, p);
}
int DbFaultsShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return DbFaultsRealFile(f)->pMethods->xShmLock(DbFaultsRealFile(f), offset, n, flags);
}
void DbFaultsShmBarrier(sqlite3_file* f) { DbFaultsRealFile(f)->pMethods->xShmBarrier(DbFaultsRealFile(f)); }
int DbFaultsShmUnmap(sqlite3_file* f, int deleteFlag) {
  return DbFaultsRealFile(f)->pMethods->xShmUnmap(DbFaultsRealFile(f), deleteFlag);
}
int DbFaultsFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** p) {
  // A mapped page would bypass xRead: none while a hook is set.
  if (DbFaultsHook(&TDbFaults::Io)) {
    *p = nullptr;
    return SQLITE_OK;
  }
  return DbFaultsRealFile(f)->pMethods->xFetch(DbFaultsRealFile(f), offset, amount, p);
}
int DbFaultsUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
  return DbFaultsRealFile(f)->pMethods->xUnfetch(DbFaultsRealFile(f), offset, p);
}

const sqlite3_io_methods kDbFaultsMethods = {
    3,
    DbFaultsClose,
    DbFaultsRead,
    DbFaultsWrite,
    DbFaultsTruncate,
    DbFaultsSync,
    DbFaultsFileSize,
    DbFaultsLock,
    DbFaultsUnlock,
    DbFaultsCheckReservedLock,
    DbFaultsFileControl,
    DbFaultsSectorSize,
    DbFaultsDeviceCharacteristics,
    DbFaultsShmMap,
    DbFaultsShmLock,
    DbFaultsShmBarrier,
    DbFaultsShmUnmap,
    DbFaultsFetch,
    DbFaultsUnfetch,
};

constexpr int kDbFaultsHeader = (sizeof(TDbFaultsFile) + 15) / 16 * 16;

int DbFaultsVfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* file = reinterpret_cast<TDbFaultsFile*>(f);
  file->Base.pMethods = nullptr;
  file->Real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kDbFaultsHeader);
  file->Name = name ? new std::string(name) : nullptr;
  sqlite3_vfs* real = DbFaultsReal();
  const int rc = real->xOpen(real, name, file->Real, flags, outFlags);
  // A real file that is to be closed though its open failed is closed through the shim too.
  if (file->Real->pMethods)
    file->Base.pMethods = &kDbFaultsMethods;
  else {
    delete file->Name;
    file->Name = nullptr;
  }
  return rc;
}

void DbFaultsLogged(void*, int code, const char*) {
  if (const auto hook = DbFaultsHook(&TDbFaults::Log)) hook(code);
}

// Before SQLite starts (its log is set only then): the log, and the shim as the default.
bool DbFaultsInstall() {
  if (sqlite3_config(SQLITE_CONFIG_LOG, DbFaultsLogged, nullptr) != SQLITE_OK) return false;
  static sqlite3_vfs shim = *DbFaultsReal();
  shim.zName = "dbfaults";
  shim.szOsFile = kDbFaultsHeader + DbFaultsReal()->szOsFile;
  shim.xOpen = DbFaultsVfsOpen;
  shim.pNext = nullptr;
  return sqlite3_vfs_register(&shim, 1) == SQLITE_OK;
}
const bool kDbFaultsInstalled = DbFaultsInstall();

}  // namespace

namespace vesmar::test {
namespace {

// The hooks set for the lifetime of the object; the next test starts with none.
struct DbFaultsScope {
  DbFaultsScope() { EXPECT_TRUE(kDbFaultsInstalled) << "the log or the file shim could not be set"; }
  ~DbFaultsScope() {
    std::lock_guard<std::mutex> lock(DbFaults().Mutex);
    DbFaults().Open = nullptr;
    DbFaults().Link = nullptr;
    DbFaults().Rename = nullptr;
    DbFaults().Io = nullptr;
    DbFaults().Log = nullptr;
  }
  template <class F, class H>
  void Set(F TDbFaults::*hook, H h) {
    std::lock_guard<std::mutex> lock(DbFaults().Mutex);
    DbFaults().*hook = std::move(h);
  }
};

bool DbFaultsNewFile(const char* path) { return std::strstr(path, ".new-") != nullptr; }
bool DbFaultsEndsWith(const std::string& s, const char* end) {
  const size_t n = std::strlen(end);
  return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}

QStringList DbFaultsFilesIn(const TempFolder& folder) {
  return QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Another PC's program makes the folder's database: a whole one with a table of its own.
void DbFaultsTheirDatabase(const QString& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "unix"),
            SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "PRAGMA application_id=1448299858; CREATE TABLE Theirs (ID INTEGER)", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

// ---- a new folder's database --------------------------------------------------------------

// Making the new file fails: a full disk is told as a full disk, anything else as a folder
// the user may not write into; nothing of the new file is left, and the next try makes it.
TEST(DbFaultsCreate, AFailedNewDatabaseIsAFullDiskOnlyWhenTheDiskIsFull) {
  struct Case {
    const char* Name;
    int OpenErrno;   // the new file cannot be made
    int WriteError;  // the engine's first write to it fails
    TDbErrorKind Kind;
    const char* Says;
  };
  const Case cases[] = {
      {"no room for the new file", ENOSPC, 0, TDbErrorKind::DiskFull, "空き容量を増やして"},
      {"a folder the user may not write", EACCES, 0, TDbErrorKind::ReadOnly, "書き込み権限"},
      {"a read-only file system", EROFS, 0, TDbErrorKind::ReadOnly, "書き込み権限"},
      {"the first write finds the disk full", 0, SQLITE_FULL, TDbErrorKind::DiskFull, "空き容量"},
      {"the first write fails otherwise", 0, SQLITE_IOERR_WRITE, TDbErrorKind::ReadOnly, "空き容量"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    {
      DbFaultsScope faults;
      std::atomic<int> failed{0};
      faults.Set(&TDbFaults::Open, [&, err = c.OpenErrno](const char* path, int flags) {
        if (!err || !DbFaultsNewFile(path) || !(flags & O_CREAT)) return 0;
        ++failed;
        return err;
      });
      faults.Set(&TDbFaults::Io, [&, rc = c.WriteError](const std::string& file, bool write, sqlite3_int64) {
        if (!rc || !write || !DbFaultsNewFile(file.c_str())) return SQLITE_OK;
        ++failed;
        return rc;
      });
      try {
        TDbSession s(folder.Path());
        ADD_FAILURE() << "a database was made";
      } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Kind(), c.Kind) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("作れません"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Says))) << e.what();
        EXPECT_FALSE(e.Detail().isEmpty()) << e.what();
      }
      EXPECT_GT(failed.load(), 0) << "the fault was never met";
      EXPECT_EQ(DbFaultsFilesIn(folder), QStringList()) << "a half-made database was left";
    }
    TDbSession s(folder.Path());
    EXPECT_EQ(s.SelectValue(QStringLiteral("PRAGMA application_id")).toLongLong(), 0x56534D52);
  }
}

// The new file takes its name by a hard link, which fails when another PC has made the
// database meanwhile (theirs is used) and on a file system without hard links (the new file
// is renamed then, by a rename that never replaces another PC's database, even one made in
// the instant before; where the file system cannot rename so, unless the name is taken).
TEST(DbFaultsCreate, WithoutHardLinksTheNewFileIsRenamedAndAnotherPCsDatabaseIsKept) {
  struct Case {
    const char* Name;
    bool TheirsAppears;  // another PC makes the database just before the link
    int LinkErrno;       // 0: the real link, which then finds theirs
    bool TheirsAtRename;  // ... or just before the rename
    int RenameErrno;      // EINVAL: the file system cannot rename without replacing
    bool OursKept;
  };
  const Case cases[] = {
      {"no hard links", false, EPERM, false, 0, true},
      {"no hard links, and another PC's database appeared", true, EPERM, false, 0, false},
      {"another PC's database appeared", true, 0, false, 0, false},
      {"no hard links, and another PC's database appeared just before the rename", false, EPERM, true, 0, false},
      {"neither hard links nor a rename that keeps a file", false, EPERM, false, EINVAL, true},
      {"neither, and another PC's database appeared", true, EPERM, false, EINVAL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    DbFaultsScope faults;
    std::atomic<int> links{0};
    faults.Set(&TDbFaults::Link, [&](const char* from, const char* to) {
      if (!DbFaultsNewFile(from)) return 0;
      ++links;
      if (c.TheirsAppears) DbFaultsTheirDatabase(QFile::decodeName(to));
      return c.LinkErrno;
    });
    faults.Set(&TDbFaults::Rename, [&](const char* from, const char* to) {
      if (!DbFaultsNewFile(from)) return 0;
      if (c.TheirsAtRename) DbFaultsTheirDatabase(QFile::decodeName(to));
      return c.RenameErrno;
    });
    TDbSession s(folder.Path());
    EXPECT_EQ(links.load(), 1);
    EXPECT_EQ(s.SelectValue(QStringLiteral("PRAGMA application_id")).toLongLong(), 0x56534D52);
    EXPECT_EQ(s.TableExists(QStringLiteral("Theirs")), !c.OursKept);
    EXPECT_EQ(DbFaultsFilesIn(folder), QStringList{QString::fromLatin1(TDbSession::DatabaseFileName)});
    // The database is whole and writable.
    s.ExecSql(QStringLiteral("CREATE TABLE \"Mine.db\" (ID INTEGER)"));
    s.ExecSql(QStringLiteral("INSERT INTO \"Mine.db\" VALUES (1)"));
    EXPECT_EQ(s.SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"Mine\"")).toInt(), 1);
  }
}

// ---- an abandoned connection ----------------------------------------------------------------

// A connection abandoned (at the end of the program) just as its statement fails for a reason
// of its own: the failure keeps its own kind and message; only the wait it cut short is told
// as the end of the work.
TEST(DbFaultsAbandon, AnAbandonedConnectionsOwnFailureKeepsItsKind) {
  struct Case {
    const char* Name;
    int Primary;  // the failure, as the engine logs it
    const char* Sql;
    TDbErrorKind Kind;
    const char* Says;
  };
  const Case cases[] = {
      {"a key violation", SQLITE_CONSTRAINT, "INSERT INTO \"Keys\" VALUES (1, NULL)",
       TDbErrorKind::KeyViolation, "キーが重複"},
      {"a full disk", SQLITE_FULL, "INSERT INTO \"Keys\" VALUES (2, zeroblob(200000))",
       TDbErrorKind::DiskFull, "空き容量"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    TDbSession s(folder.Path());
    s.ExecSql(QStringLiteral("CREATE TABLE \"Keys.db\" (ID INTEGER, Data BLOB, PRIMARY KEY (ID))"));
    s.ExecSql(QStringLiteral("INSERT INTO \"Keys.db\" VALUES (1, NULL)"));
    TDbSession::WaitForBackgroundCheck(s.FileName());
    const int pages = s.SelectValue(QStringLiteral("PRAGMA page_count")).toInt();
    s.SelectValue(QStringLiteral("PRAGMA max_page_count=%1").arg(pages + 2));
    DbFaultsScope faults;
    std::atomic<bool> abandoned{false};
    faults.Set(&TDbFaults::Log, [&, primary = c.Primary](int code) {
      if ((code & 0xFF) == primary && !abandoned.exchange(true)) s.Abandon();
    });
    try {
      s.ExecNative(QString::fromUtf8(c.Sql));
      ADD_FAILURE() << "the statement went through";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Kind(), c.Kind) << e.what();
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Says))) << e.what();
    }
    ASSERT_TRUE(abandoned.load()) << "the failure was not met";
    // Whatever comes after is refused as abandoned work.
    try {
      s.ExecNative(QStringLiteral("INSERT INTO \"Keys\" VALUES (3, NULL)"));
      ADD_FAILURE() << "an abandoned connection wrote";
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("中断"))) << e.what();
    }
  }
}

// ---- the damage check ---------------------------------------------------------------------

// A check that cannot read the file (a network gone, a disk failing) has found no damage: it
// fails with a read error of its own, the file is not marked damaged, and once the file
// reads again the check passes and writes go on.
TEST(DbFaultsCheck, AReadFailureDuringTheCheckIsNotDamage) {
  TempFolder folder;
  const QString file = folder.File(QStringLiteral("Lines.db"));
  {
    auto s = TDbSession::OpenFile(file, true);
    s->ExecNative(QStringLiteral("CREATE TABLE Lines (ID INTEGER PRIMARY KEY, Caption TEXT)"));
    TDbTransaction tx(*s);
    for (int i = 0; i < 60; ++i)
      s->ExecNative(QStringLiteral("INSERT INTO Lines VALUES (?, ?)"),
                    {i, QString(1000, QChar(u'a' + i % 26))});
    tx.Commit();
  }
  auto s = TDbSession::OpenFile(file, false);
  {
    DbFaultsScope faults;
    std::atomic<int> failed{0};
    // The first page (the header and the list of tables) reads; the table's pages do not.
    faults.Set(&TDbFaults::Io, [&](const std::string& name, bool write, sqlite3_int64 offset) {
      if (write || !DbFaultsEndsWith(name, "/Lines.db") || offset < 4096) return SQLITE_OK;
      ++failed;
      return SQLITE_IOERR_READ;
    });
    try {
      s->CheckForDamage();
      ADD_FAILURE() << "the check passed a file it could not read";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Kind(), TDbErrorKind::Other) << e.what();
      EXPECT_EQ(e.EngineCode() & 0xFF, SQLITE_IOERR) << e.what();
      EXPECT_TRUE(e.Message().contains(QStringLiteral("読み書きに失敗"))) << e.what();
      EXPECT_FALSE(e.Message().contains(QStringLiteral("壊れて"))) << e.what();
    }
    EXPECT_GT(failed.load(), 0) << "the check read nothing past the first page";
  }
  EXPECT_FALSE(s->WritesStopped());
  EXPECT_FALSE(TDbSession::KnownDamage(file));
  s->ExecNative(QStringLiteral("INSERT INTO Lines VALUES (100, 'after')"));
  EXPECT_EQ(s->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Lines")).toInt(), 61);
}

// The backup's copy that cannot be read back for its check is a failed copy, not a damaged
// database: the staff are not sent to restore a backup, and no copy is left.
TEST(DbFaultsCheck, ABackupCopyThatCannotBeReadBackIsNotDamage) {
  TempFolder folder;
  const QString file = folder.File(QStringLiteral("Lines.db"));
  {
    auto s = TDbSession::OpenFile(file, true);
    s->ExecNative(QStringLiteral("CREATE TABLE Lines (ID INTEGER PRIMARY KEY, Caption TEXT)"));
    TDbTransaction tx(*s);
    for (int i = 0; i < 60; ++i)
      s->ExecNative(QStringLiteral("INSERT INTO Lines VALUES (?, ?)"), {i, QString(1000, QChar(u'a' + i % 26))});
    tx.Commit();
  }
  TDbSession::ReleaseThreadSessions();
  const QString copy = folder.File(QStringLiteral("copy.sqlite"));
  DbFaultsScope faults;
  std::atomic<bool> written{false};
  std::atomic<int> failed{0};
  // The copy is written whole; every read of it after that (its check) fails.
  faults.Set(&TDbFaults::Io, [&](const std::string& name, bool write, sqlite3_int64) {
    if (!DbFaultsEndsWith(name, "/copy.sqlite")) return SQLITE_OK;
    if (write) {
      written = true;
      return SQLITE_OK;
    }
    if (!written) return SQLITE_OK;
    ++failed;
    return SQLITE_IOERR_READ;
  });
  try {
    const TDbSnapshotResult r = SnapshotDatabase(file, copy);
    ADD_FAILURE() << "a copy not read back passed as " << (r.Intact() ? "intact" : "damaged");
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.Kind(), TDbErrorKind::Corrupt) << e.what();
    EXPECT_EQ(e.EngineCode() & 0xFF, SQLITE_IOERR) << e.what();
    EXPECT_FALSE(e.Message().contains(QStringLiteral("壊れて"))) << e.what();
  }
  EXPECT_GT(failed.load(), 0);
  EXPECT_FALSE(QFile::exists(copy));
  EXPECT_FALSE(TDbSession::KnownDamage(file));
}

}  // namespace
}  // namespace vesmar::test
