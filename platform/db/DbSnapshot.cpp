/*
 * Copies a live database into a fresh file and then lets the engine judge that file.
 * SnapshotDatabase creates the target, opens a reading and a writing connection, steps the backup
 * until it is done, closes the source and runs the check on the copy alone. Engine failures go
 * through DbSnapshotError, which turns the result code into a message for the staff and an error
 * kind for the caller. Scope guards close the connections and delete an unfinished copy, whichever
 * way the function is left.
 */
#include "platform/db/DbSnapshot.h"

#include "platform/db/DbError.h"
#include "platform/db/DbFunctions.h"
#include "platform/db/DbSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

namespace {

// Closes its connection when the scope ends, by return or by exception. A null handle is allowed,
// because sqlite3_close_v2 ignores it; the early close of the source relies on that.
struct DbSnapshotConnection {
  sqlite3* Db = nullptr;
  ~DbSnapshotConnection() { sqlite3_close_v2(Db); }
  QString Message() const { return Db ? QString::fromUtf8(sqlite3_errmsg(Db)) : QString(); }
};

// A step waits for a writer's commit in short tries: the gaps between the saves of busy
// PCs are short, and a step that finds one holds up no writer for long.
int DbSnapshotBusyWait(void* context, int count) {
  const int timeoutMs = *static_cast<const int*>(context);
  // Each try sleeps a quarter of a millisecond, so count * 0.25 is the time slept so far: with
  // 15000 ms the wait gives up at try 60000. Returning 0 makes the engine report the file as busy.
  if (count * 0.25 >= timeoutMs) return 0;
  QThread::usleep(250);
  return 1;
}

EDatabaseError DbSnapshotError(int rc, const QString& sourceFile, const QString& targetFile, const QString& engine) {
  const QString detail = QStringLiteral("snapshot %1 -> %2: %3 (%4)").arg(sourceFile, targetFile, engine).arg(rc);
  const QString folder = QDir::toNativeSeparators(QFileInfo(targetFile).absolutePath());
  // The low byte is the primary result code, so an extended code takes the same case as its
  // family: 266 (a failed read) gives 10, SQLITE_IOERR.
  switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return EDatabaseError(QStringLiteral("他のパソコンがデータベースを長く使用しているため、バックアップ用の写しを作れませんでした。"
                                           "しばらくしてから、もう一度バックアップしてください。"),
                            TDbErrorKind::Locked, rc, detail);
    case SQLITE_FULL:
      return EDatabaseError(QStringLiteral("ディスクの空き容量が足りないため、%1 にデータベースの写しを作れませんでした。"
                                           "不要なファイルを消してから、もう一度バックアップしてください。")
                                .arg(folder),
                            TDbErrorKind::DiskFull, rc, detail);
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_PERM:
      return EDatabaseError(QStringLiteral("データベース %1 の写しを %2 に作れませんでした。"
                                           "データフォルダに接続できるか、出力先に書き込めるかを確かめてください。")
                                .arg(QDir::toNativeSeparators(sourceFile), folder),
                            TDbErrorKind::Missing, rc, detail);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return EDatabaseError(QStringLiteral("データベースファイル %1 が壊れているため、バックアップ用の写しを作れませんでした。"
                                           "プログラムを終了し、これまでのバックアップからデータを戻してください。")
                                .arg(QDir::toNativeSeparators(sourceFile)),
                            TDbErrorKind::Corrupt, rc, detail);
    default:
      return EDatabaseError(QStringLiteral("データベース %1 の写しを作れませんでした。").arg(QDir::toNativeSeparators(sourceFile)),
                            TDbErrorKind::Other, rc, detail);
  }
}

}  // namespace

TDbSnapshotResult SnapshotDatabase(const QString& sourceFile, const QString& targetFile,
                                   const TDbSnapshotOptions& options) {
  TDbSnapshotResult result;
  QFile::remove(targetFile);
  // Made by us, so that it takes the folder's group and gives others nothing.
  if (!TDbSession::CreateSharedFile(targetFile))
    throw DbSnapshotError(SQLITE_CANTOPEN, sourceFile, targetFile, QStringLiteral("the copy cannot be made"));
  // Declared before the connections and therefore destroyed after them: an unfinished copy is
  // closed by the time it is removed.
  struct TRemoveUnlessDone {
    const QString& File;
    bool Done = false;
    ~TRemoveUnlessDone() {
      if (!Done) QFile::remove(File);
    }
  } removeUnlessDone{targetFile};

  DbSnapshotConnection source, target;
  int rc = sqlite3_open_v2(QFile::encodeName(sourceFile).constData(), &source.Db,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) throw DbSnapshotError(rc, sourceFile, targetFile, source.Message());
  const int busyTimeout = options.BusyTimeoutMs;
  // The engine keeps the pointer to busyTimeout, so that variable must live for as long as steps
  // can run.
  sqlite3_busy_handler(source.Db, DbSnapshotBusyWait, const_cast<int*>(&busyTimeout));
  rc = sqlite3_open_v2(QFile::encodeName(targetFile).constData(), &target.Db,
                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) throw DbSnapshotError(rc, sourceFile, targetFile, target.Message());
  // The copy is written once and checked: no journal of its own.
  sqlite3_exec(target.Db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  // Text indexes use the layer's collation, which the check compares with.
  RegisterDbFunctions(target.Db);

  sqlite3_backup* backup = sqlite3_backup_init(target.Db, "main", source.Db, "main");
  if (!backup) throw DbSnapshotError(sqlite3_errcode(target.Db), sourceFile, targetFile, target.Message());
  int step = std::max(1, options.PagesPerStep);
  int done = 0;  // pages copied so far in this start
  for (;;) {
    const int asked = result.WholeCopy ? -1 : step;
    rc = sqlite3_backup_step(backup, asked);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_OK) {
      sqlite3_backup_finish(backup);
      throw DbSnapshotError(rc, sourceFile, targetFile, target.Message().isEmpty() ? source.Message() : target.Message());
    }
    const int total = sqlite3_backup_pagecount(backup);
    const int now = total - sqlite3_backup_remaining(backup);
    // A step that was not done yet copies exactly its pages: fewer mean that another
    // connection wrote since the step before and the copy began again.
    if (asked > 0 && now < done + asked) {
      ++result.Restarts;
      // With the default options, two good steps leave done at 2048; a third that began again
      // leaves now at 1024, below the expected 3072. The step grows to 4096, then to 16384, and
      // the third restart switches to -1, which asks for all remaining pages at once.
      step *= 4;
      if (result.Restarts >= options.StartsBeforeWholeCopy) result.WholeCopy = true;
    }
    done = now;
    if (options.OnStep) options.OnStep(done, total);
  }
  result.Pages = sqlite3_backup_pagecount(backup);
  rc = sqlite3_backup_finish(backup);
  if (rc != SQLITE_OK) throw DbSnapshotError(rc, sourceFile, targetFile, target.Message());
  // The source is finished with here, so the check that follows, which may take long, does not
  // touch the shop's file.
  sqlite3_close_v2(source.Db);
  source.Db = nullptr;

  sqlite3_stmt* stmt = nullptr;
  // The check stops after 20 findings. An intact file gives the single row "ok", which is not a
  // finding.
  rc = sqlite3_prepare_v2(target.Db, "PRAGMA main.quick_check(20)", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
      if (line != QLatin1String("ok")) result.Findings << line;
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    const int primary = rc & 0xFF;
    // Damage that stops the check itself is a result, not a failure: its message joins the
    // findings and the copy is kept. Other codes mean that the check could not run, so the copy is
    // removed and an error raised.
    if (primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB)
      throw DbSnapshotError(rc, sourceFile, targetFile, target.Message());
    result.Findings << target.Message();
  }
  removeUnlessDone.Done = true;
  return result;
}
