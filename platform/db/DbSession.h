#pragma once
// The connection to one data folder: the stand-in for the original's database session.
//
// Every data folder holds one SQLite database file, "Vesmar.sqlite" (TDbSession::
// DatabaseFileName), opened by every PC of the shop. Tables are named as the original's
// files without ".db" and are found without regard to case. Work tables whose names begin
// with "~" live in the connection's temporary schema, so each PC (and each thread) has its
// own. The connection uses the rollback journal (never WAL, which needs one host), a busy
// time-out, case-sensitive LIKE, the CP932 collation and the dialect's own functions.
//
// One connection per data folder and thread: ForFolder gives the calling thread's session,
// so all data modules of the main thread share one connection and one transaction spans
// them, while a worker thread gets its own. Statements are never left stepping between
// calls (a statement left open would hold the database's shared lock and stop the other
// PCs' writes).

#include "platform/db/DbError.h"
#include "platform/db/DbField.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct TSessionWriteState;

struct TDbColumnInfo {
  QString Name;
  QString Declared;  // declared column type ("CHAR(20)")
  TFieldType DataType = TFieldType::ftUnknown;
  int Size = 0;
  bool NotNull = false;
  int PrimaryKeyOrder = 0;  // 1-based position in the primary key, 0 when not part of it
  // SQLite's affinity of the declared type: 'I' integer, 'T' text, 'B' blob, 'R' real,
  // 'N' numeric (DATE, MONEY, BOOLEAN ... store a whole number as an integer).
  char Affinity = 'N';
};

// The value SQLite stores for a value given to a column of that affinity (what reading
// the row back gives): a whole real number in an integer or numeric column becomes an
// integer, an integer in a real column a real.
QVariant StoredColumnValue(char affinity, const QVariant& value);

struct TDbIndexInfo {
  QString Name;  // SQLite's name ("sqlite_autoindex_..." for the primary key)
  QStringList Fields;
  bool Unique = false;
  bool Primary = false;
};

// Damage found in a database file: the Japanese message the staff get, the engine's
// findings for the error log, and whether the background check found it (nobody has been
// told then) or a statement met it (its caller shows the error).
struct TDbDamageReport {
  QString FileName;
  QString Message;
  QString Detail;
  bool Background = false;
};

class TDbSession : public std::enable_shared_from_this<TDbSession> {
 public:
  static constexpr const char* DatabaseFileName = "Vesmar.sqlite";
  static constexpr int DefaultBusyTimeoutMs = 15000;

  // The calling thread's session on the folder (made on first use). An empty folder means
  // the default data folder (SetDefaultFolder).
  static std::shared_ptr<TDbSession> ForFolder(const QString& folder);
  static void SetDefaultFolder(const QString& folder);
  static QString DefaultFolder();
  // Closes this thread's sessions (tests; a worker thread before it ends). Datasets that
  // still hold a session keep it open until they are closed.
  static void ReleaseThreadSessions();
  static QString NormalizeFolder(const QString& folder);

  // Opens or creates the database of the folder (the folder must exist); a damaged file
  // raises EDatabaseError (Corrupt) and is left untouched. A new database is made whole
  // (its header written) before it takes its name, so an empty file is always damage.
  explicit TDbSession(const QString& folder);
  // Opens a single-table SQLite file (a table file) as a session of its own.
  static std::shared_ptr<TDbSession> OpenFile(const QString& fileName, bool create);
  ~TDbSession();
  TDbSession(const TDbSession&) = delete;
  TDbSession& operator=(const TDbSession&) = delete;

  const QString& Folder() const { return FFolder; }
  const QString& FileName() const { return FFileName; }
  sqlite3* Handle() const { return FDb; }
  void SetBusyTimeout(int ms);
  // Whether the wait for a file another connection holds goes on after count tries: the
  // first 200 tries sleep 1 ms each, the later ones 10 ms, until the time-out has been slept.
  static bool BusyWaitGoesOn(int timeoutMs, int count);
  int BusyTimeout() const { return FBusyTimeoutMs; }
  // The layer's wait on a busy file for a connection of its own (tries every millisecond at
  // first, then every 10 ms, until *timeoutMs has been slept; the int must outlive it).
  static void SetBusyWait(sqlite3* db, const int* timeoutMs);
  // Stops the statement this connection is running (callable from another thread): it
  // raises as an interrupted statement.
  void Interrupt();
  // Calls the hook every `steps` virtual-machine steps while a statement of this connection
  // runs, so that a long statement can let the program show that it is working; the hook
  // must not use the connection, and it never stops the statement. An empty hook removes
  // it. Gives the hook it replaces.
  std::function<void()> SetProgressHook(std::function<void()> hook, int steps = 100000);
  // Whether another program (never a connection of this one) holds the file's write
  // reservation, waits to commit or commits: in the rollback journal a long read of this
  // program would hold that commit up until it ends. False where it cannot be told.
  bool OtherProgramWrites() const;
  // Ends this connection's work for good (callable from another thread; a worker at the end
  // of the program): the statement running is interrupted, a wait for a busy file ends at
  // once, and every later statement that would wait raises.
  void Abandon();

  // ---- statements in SQLite's own dialect (the layer's internal use and callers that
  // need raw speed); values are always bound.
  int ExecNative(const QString& sql, const QVariantList& params = {});  // rows changed
  QVariant SelectValue(const QString& sql, const QVariantList& params = {});
  std::vector<std::vector<QVariant>> SelectRows(const QString& sql, const QVariantList& params = {});
  // ---- statements in the original dialect (translated)
  int ExecSql(const QString& sql, const QVariantList& params = {});

  // ---- catalogue
  // The real name of a table ("Slip.db", "slip" and "SLIP.DB" all give "Slip"), looked up
  // in the temporary schema for "~" names; empty when the table does not exist.
  QString ResolveTableName(const QString& name);
  bool TableExists(const QString& name) { return !ResolveTableName(name).isEmpty(); }
  // "Slip.db" -> "Slip"; a path in front is dropped.
  static QString StripTableName(const QString& name);
  static bool IsWorkTableName(const QString& name);  // begins with "~"
  QStringList TableNames(bool withWorkTables = false);
  // Columns of an existing table (cached until the schema changes); empty when missing.
  // The reference holds until the next catalogue call.
  const std::vector<TDbColumnInfo>& Columns(const QString& table);
  // The same for a name ResolveTableName has just given.
  const std::vector<TDbColumnInfo>& ColumnsOfResolved(const QString& realName);
  // A text for an alpha column of the table, cut to the column's size in CP932 bytes as the
  // field layer cuts it; an empty text is NULL. A column the table lacks gets the text whole.
  QVariant FitTextToColumn(const QString& table, const QString& field, const QString& text);
  // Changes whenever the cached catalogue is dropped (what was read from it before may be
  // out of date); no two connections of the program give the same value.
  uint64_t CatalogueGeneration() const { return FCatalogueGeneration; }
  std::vector<TDbIndexInfo> Indexes(const QString& table);
  // Quoted identifier "x" (inner quotes doubled).
  static QString QuoteIdent(const QString& name);
  // A text that a LIKE pattern matches as it stands: "\", "%" and "_" each behind a "\".
  // The LIKE that takes it names that escape: "X LIKE ?" + LikeEscape().
  static QString LikeText(const QString& text);
  static QString LikeEscape() { return QStringLiteral(" ESCAPE '\\'"); }
  // The quoted, schema-qualified identifier of an existing table; raises UnknownTable.
  QString TableIdent(const QString& name);
  // The quoted name of an existing field of an existing table (names from settings and
  // captions go through here before they reach SQL text); raises UnknownField.
  QString FieldIdent(const QString& table, const QString& field);
  void SchemaChanged();  // drop cached catalogue data after DDL

  // Attaches another data folder's database for statements that read its tables; gives
  // the schema name to qualify them with. Attached once per connection.
  QString AttachFolder(const QString& folder);

  // ---- transactions: the outermost one is BEGIN IMMEDIATE, inner ones are savepoints.
  // One that writes only this connection's work tables begins without taking the data
  // file's write lock: the file is only read, and held only while it is read, so the other
  // PCs (and this program's other connections) go on saving meanwhile. One that changed
  // nothing ends without the commit's exclusive lock, so it never waits for a reader (the
  // background check among them) to finish.
  enum class TWrites { DataFile, WorkTablesOnly };
  // The transaction a script of statements needs: one statement that reads or writes work
  // tables only needs no hold on the data file; anything else is taken as writing it.
  TWrites WritesOf(const std::vector<QString>& statements);
  void StartTransaction(TWrites writes = TWrites::DataFile);
  // This connection writes the data file from now until its write (statement or transaction)
  // ends: the background check steps aside meanwhile (its read lock would hold the commit
  // up). Every write statement stepped through Step says so itself; a caller that steps its
  // own writes says it first.
  void WriterBegin();
  void Commit();
  void Rollback();
  bool InTransaction() const { return FDepth > 0; }
  int TransactionDepth() const { return FDepth; }
  // A transaction started inside another keeps a savepoint of its own, so that it can be
  // undone alone. A connection whose writes are all thrown away when any of them fails (a
  // generated folder) may let the inner ones join the outer transaction instead: each
  // savepoint copies every page it changes first. A joined inner rollback cannot undo its
  // part alone, so it fails the outer transaction: its commit rolls everything back and
  // raises an error.
  void SetInnerTransactionsJoin(bool join) { FInnerJoin = join; }

  // ---- helpers shared by the datasets
  // Cached and reset before it is returned. A caller may hold it while it prepares up to a
  // couple of hundred other statements; longer holders use PrepareOwn.
  sqlite3_stmt* Prepare(const QString& sql);
  // A statement of the caller's own, finalized by the caller (sqlite3_finalize).
  sqlite3_stmt* PrepareOwn(const QString& sql);
  void Finalize(const QString& sql);
  [[noreturn]] void RaiseError(int rc, const QString& context, const QString& table = {});
  static void Bind(sqlite3_stmt* stmt, int index, const QVariant& value);
  static QVariant ColumnValue(sqlite3_stmt* stmt, int column);
  // Steps a statement, retrying while the database is busy within the time-out; gives
  // SQLite's result code (SQLITE_ROW or SQLITE_DONE) or raises. A statement that writes
  // is refused while the file is known to be damaged.
  int Step(sqlite3_stmt* stmt, const QString& context);

  // ---- damage
  // Reads the whole file (SQLite's quick check); raises Corrupt and stops every write to
  // the file when it finds damage. Runs by itself before the first write to a table file.
  void CheckForDamage();
  // Whether this program has found the file damaged (writes are refused then).
  bool WritesStopped() const;
  // Benchmarks and tests: every file is checked again, whatever other programs' checks found.
  static void ForgetCheckedFiles();
  // Runs the check of the folder's database in the background (once per program run, and one
  // for every program that holds the file open, agreed through the lock folder's marker:
  // SetCheckMarkerFolder); damage it finds stops every write from then on. Opening a
  // folder's database starts it, so every program and tool has its file checked from the
  // open on. Nothing waits for it: it reads the file through without a lock first, then walks
  // its pages in slices of a couple of milliseconds without the engine's locks (a slice that
  // a commit overlapped is read again, from where it began: it never starts over), and what
  // it finds counts once a slice under the engine's read lock finds it again. A first write
  // that finds it neither passed nor running starts it.
  static void StartDamageCheckInBackground(const QString& folder);
  static void WaitForBackgroundCheck(const QString& fileName);
  // The folder where the programs holding the data folder's database agree on its check
  // (TDbCheckMarker: the shop's lock folder); without one each program checks for itself.
  static void SetCheckMarkerFolder(const QString& dataFolder, const QString& markerFolder);
  // The end of the program: every background check still reading is stopped and waited
  // for, and none starts afterwards (a later first write checks in the foreground); true
  // when one was still running.
  static bool StopBackgroundChecks();
  // How many walks of a file's pages the background checks of this program have begun (the
  // other checks counted another program's result): tests and benchmarks.
  static int BackgroundCheckWalks();
  // The tests of the program's end: with VESMAR_TEST_BACKGROUND_DELAY_MS set, every
  // background task (the last-visit build, the statistics update) waits that long before
  // its work, or until stopRequested, so that an end is sure to meet it running; setting it
  // to 0 lets them go. The damage check waits so once it holds its read lock, and a writer
  // ends the wait as it interrupts the check. Nothing without the variable.
  static void DelayBackgroundWorkForTests(const std::function<bool()>& stopRequested);
  // Called once per file and program run when damage is found, on the thread that found
  // it (the background check's own thread included): the program marshals it to its
  // window. Damage found before the handler is set is read with KnownDamage.
  static void SetDamageHandler(std::function<void(const TDbDamageReport&)> handler);
  static bool KnownDamage(const QString& fileName, TDbDamageReport* report = nullptr);
  // The staff are told of a file's damage once, by whichever comes first: a refused save or
  // the error handler that shows the refusal (NoteDamageTold: every file found damaged so
  // far has been told), or the program's answer to the background check's finding, which
  // shows it only when TakeDamageToTell gives true (once per file, when not told yet).
  static void NoteDamageTold();
  static bool TakeDamageToTell(const QString& fileName);

  // Creates an empty file for the shared folders: the folder's group, group read and write
  // where the folder is group-writable, nothing for others (it holds customer data; SQLite's
  // own files would take 0644 whatever the folder). False when it exists or cannot be made.
  static bool CreateSharedFile(const QString& fileName);
  // Gives fileName the mode and group of like (a file that replaces another keeps them).
  static void CopyModeAndGroup(const QString& like, const QString& fileName);

 private:
  TDbSession(const QString& folder, const QString& fileName, bool create, bool folderDatabase);
  void OpenConnection(bool create);
  void CreateDatabaseFile();
  [[noreturn]] void RaiseDamaged(const QString& detail);
  void BeforeWrite(sqlite3_stmt* stmt);
  void WriterEnd();
  // While the engine writes the file for this connection (its commit).
  class TCommitting {
   public:
    explicit TCommitting(TDbSession& session);
    ~TCommitting();
    TCommitting(const TCommitting&) = delete;
    TCommitting& operator=(const TCommitting&) = delete;

   private:
    std::shared_ptr<TSessionWriteState> FState;
  };
  [[noreturn]] void RaiseAbandoned();
  void CheckSchemaVersion();
  void ClearCatalogue();
  void NoteSchemaStatement(sqlite3_stmt* stmt);

  QString FFolder;
  QString FFileName;
  sqlite3* FDb = nullptr;
  int FBusyTimeoutMs = DefaultBusyTimeoutMs;
  std::function<void()> FProgressHook;
  int FDepth = 0;
  bool FInnerJoin = false;
  std::vector<bool> FSavepoints;   // per open level: whether it made a savepoint (the outer never)
  bool FJoinedRolledBack = false;  // a joined inner transaction was rolled back
  bool FFolderDatabase = false;  // the folder's database (not a table file)
  bool FChecked = false;         // the damage check has passed for this connection
  bool FChecking = false;
  std::shared_ptr<TSessionWriteState> FWriters;  // what the program's connections do to the file
  bool FWriterRegistered = false;
  struct TCachedStatement {
    sqlite3_stmt* Stmt = nullptr;
    uint64_t LastUse = 0;
  };
  QHash<QString, TCachedStatement> FStatements;
  uint64_t FUseCounter = 0;
  // Cached statements that write, but only into the temporary schema (the work tables).
  QSet<sqlite3_stmt*> FWorkTableWriters;
  // The outermost transaction ran a statement that writes, or changed rows (a batch move
  // steps its own statements): it must commit; otherwise it ends without writing.
  bool FTransactionWrote = false;
  int64_t FChangesAtBegin = 0;
  std::atomic<bool> FAbandoned{false};
  // The busy wait's view of the connection: the time-out and whether it was abandoned.
  struct TBusyWaitState {
    const int* TimeoutMs = nullptr;
    const std::atomic<bool>* Abandoned = nullptr;
  } FBusyWait;
  QHash<QString, std::vector<TDbColumnInfo>> FColumns;  // key: upper-case real name
  QHash<QString, QString> FTableNames;                  // upper-case stripped -> schema.name
  bool FTableNamesLoaded = false;
  // The catalogue cache: valid while main's schema version is FSchemaVersion and this
  // connection ran no statement that changes a schema (FCatalogueStale). Inside a write
  // transaction no other connection can change main, so it is checked once per transaction.
  int64_t FSchemaVersion = -1;
  bool FCatalogueStale = false;
  bool FCatalogueHeld = false;     // checked in the current write transaction
  bool FWriteTransaction = false;  // the outermost transaction began IMMEDIATE
  uint64_t FCatalogueGeneration = 0;
  QHash<QString, QString> FAttached;  // normalized folder -> schema name
};

// All-or-nothing unit of work: opened by the constructor, ended by Commit(); leaving the
// scope without Commit rolls back. Nests through savepoints.
class TDbTransaction {
 public:
  explicit TDbTransaction(TDbSession& session, TDbSession::TWrites writes = TDbSession::TWrites::DataFile);
  explicit TDbTransaction(const std::shared_ptr<TDbSession>& session,
                          TDbSession::TWrites writes = TDbSession::TWrites::DataFile)
      : TDbTransaction(*session, writes) {}
  ~TDbTransaction();
  TDbTransaction(const TDbTransaction&) = delete;
  TDbTransaction& operator=(const TDbTransaction&) = delete;
  void Commit();
  void Rollback();

 private:
  TDbSession& FSession;
  bool FOpen = true;
};
