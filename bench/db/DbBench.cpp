// The data layer on a large slip-line table: generates a data folder with N rows (default
// 1,000,000) and times (a) a key-order walk through a table dataset, (b) 10,000 finds by
// key, (c) a GROUP BY sum through a query dataset and the same statement in the sqlite3
// shell on the same file, (d) opening and walking the whole table through a query dataset
// against the same walk through SQLite's C API on the same file; prints the peak memory
// (getrusage) after each step.
//
// The memory target of (d): the process's peak, less what SQLite itself holds at the peak
// (above all the connection's page cache, which the data layer sets to 128 MiB so that the
// statements of one load find a year of the large salon's slips in memory: a walk of the
// whole 60 MB file keeps its pages there), within 100 MB. The rest is the program: the
// libraries, the query's rows in its row store (some 50 bytes a row) and their positions.
//
//   bench_db [rows] [folder]          (the folder is kept when given, made and removed if not)
//   bench_db [rows] [folder] query    only (d), so the peak memory is the query's own
//   bench_db [rows] [folder] check    only the damage check before the first write

#include "platform/db/DbQuery.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <random>

namespace {

long PeakMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

void Generate(TDbSession& s, int rows) {
  TTable t(QStringLiteral("Slip_T.db"));
  t.SetDatabaseName(s.Folder());
  t.FieldDefs().AddParadox(QStringLiteral("ShopID"), QStringLiteral("S"));
  t.FieldDefs().AddParadox(QStringLiteral("SlipID"), QStringLiteral("I"));
  t.FieldDefs().AddParadox(QStringLiteral("No"), QStringLiteral("S"));
  t.FieldDefs().AddParadox(QStringLiteral("Date"), QStringLiteral("D"));
  t.FieldDefs().AddParadox(QStringLiteral("TechID"), QStringLiteral("I"));
  t.FieldDefs().AddParadox(QStringLiteral("CategoryID"), QStringLiteral("S"));
  t.FieldDefs().AddParadox(QStringLiteral("StaffID"), QStringLiteral("S"));
  t.FieldDefs().AddParadox(QStringLiteral("Count"), QStringLiteral("S"));
  t.FieldDefs().AddParadox(QStringLiteral("Price"), QStringLiteral("$"));
  t.FieldDefs().AddParadox(QStringLiteral("SalesWithoutTax"), QStringLiteral("$"));
  t.FieldDefs().AddParadox(QStringLiteral("Caption"), QStringLiteral("A40"));
  t.IndexDefs().Add(QString(), QStringLiteral("ShopID;SlipID;No"), ixPrimary);
  t.CreateTable();
  std::mt19937 rng(42);
  TDbTransaction tx(s);
  const QString sql = QStringLiteral("INSERT INTO \"Slip_T\" VALUES (?,?,?,?,?,?,?,?,?,?,?)");
  const TDateTime start = EncodeDate(2015, 1, 1);
  const QStringList captions{QStringLiteral("カット"), QStringLiteral("カラー"), QStringLiteral("パーマ"),
                             QStringLiteral("トリートメント"), QStringLiteral("ヘッドスパ")};
  int slip = 0, line = 0;
  for (int i = 0; i < rows; ++i) {
    if (line == 0 || rng() % 3 == 0) {
      ++slip;
      line = 0;
    }
    ++line;
    const int shop = 1 + slip % 5;
    const int tech = 1 + static_cast<int>(rng() % 200);
    const double price = 1000.0 * (1 + rng() % 10);
    s.ExecNative(sql, {shop, slip, line, start + slip / 60, tech, tech % 20, 1 + static_cast<int>(rng() % 40),
                       1, price, price, captions[tech % captions.size()]});
  }
  tx.Commit();
}

long CurrentMb() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  long pages = 0, resident = 0;
  if (f) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

// (d) The whole table through a query dataset (open, then a forward walk reading a field)
// against the same walk through SQLite's C API on the same file: every column of every
// row read, the prices summed.
double CApiWalk(const QString& file, int& rowsOut, double& sumOut) {
  QElapsedTimer timer;
  sqlite3* db = nullptr;
  // The same flags as the data layer's connections (one connection per thread).
  sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  timer.start();
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM Slip_T", -1, &stmt, nullptr);
  const int cols = sqlite3_column_count(stmt);
  double sum = 0;
  int rows = 0;
  size_t textBytes = 0;
  int64_t ints = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int c = 0; c < cols; ++c) {
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
          if (c == 8)
            sum += static_cast<double>(sqlite3_column_int64(stmt, c));
          else
            ints += sqlite3_column_int64(stmt, c);
          break;
        case SQLITE_FLOAT:
          if (c == 8) sum += sqlite3_column_double(stmt, c);
          break;
        case SQLITE_TEXT:
          textBytes += std::strlen(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
          break;
        default:
          break;
      }
    }
    ++rows;
  }
  sqlite3_finalize(stmt);
  const double elapsed = timer.elapsed() / 1000.0;
  sqlite3_close(db);
  rowsOut = rows;
  sumOut = sum + 0 * static_cast<double>(textBytes + static_cast<size_t>(ints));
  return elapsed;
}

// (d) The whole table through a query dataset (open, then a forward walk reading a field;
// the dataset decodes every field of every row into its record) against the same walk
// through SQLite's C API on the same file (every column of every row read). The two run
// in turns, five times; the best of each is compared, which keeps the figure steady on a
// busy machine.
void QueryWalk(TDbSession& s, const QString& folder) {
  QElapsedTimer timer;
  double cBest = 1e9, cSum = 0, openBest = 1e9, walkBest = 1e9, totalBest = 1e9, qSum = 0, firstTotal = 0,
         firstC = 0;
  int cRows = 0, qRows = 0;
  long heldMb = 0;
  sqlite3_int64 sqliteAtPeak = 0;  // SQLite's own memory while the process was at its largest
  long peakSeen = 0;
  for (int run = 0; run < 5; ++run) {
    const double c = CApiWalk(s.FileName(), cRows, cSum);
    cBest = std::min(cBest, c);
    const long before = CurrentMb();
    TQuery q;
    q.SetDatabaseName(folder);
    q.SetSQLText(QStringLiteral("SELECT * FROM \"Slip_T.db\" T"));
    timer.start();
    q.Open();
    const double opened = timer.elapsed() / 1000.0;
    TField& price = q.FieldByName(QStringLiteral("Price"));
    double sum = 0;
    int rows = 0;
    for (; !q.Eof(); q.Next()) {
      sum += price.AsFloat();
      ++rows;
    }
    const double total = timer.elapsed() / 1000.0;
    heldMb = std::max(heldMb, CurrentMb() - before);
    if (CurrentMb() >= peakSeen) {
      peakSeen = CurrentMb();
      sqliteAtPeak = sqlite3_memory_used();
    }
    if (q.RecordCount() != rows) std::printf("record count %d differs from the walk's %d\n", q.RecordCount(), rows);
    if (run == 0) {
      firstTotal = total;
      firstC = c;
    }
    openBest = std::min(openBest, opened);
    walkBest = std::min(walkBest, total - opened);
    totalBest = std::min(totalBest, total);
    qSum = sum;
    qRows = rows;
  }
  std::printf("(d) C API walk of %d rows: %.3f s (best of 5), sum %.0f\n", cRows, cBest, cSum);
  std::printf("(d) TQuery open %.3f s + walk %.3f s, best open+walk %.3f s for %d rows, sum %.0f\n", openBest,
              walkBest, totalBest, qRows, qSum);
  const long cacheKiB = -s.SelectValue(QStringLiteral("PRAGMA main.cache_size")).toLongLong();
  const long sqliteMb = static_cast<long>(sqlite3_memory_highwater(0) / (1024 * 1024));
  std::printf("(d) ratio to the C API %.2f (target 1.5; first run alone %.2f); memory held while open %ld MB, "
              "peak memory %ld MB\n",
              totalBest / cBest, firstTotal / firstC, heldMb, PeakMb());
  std::printf("(d) of the peak, SQLite's own memory %lld MB at the largest walk (its page cache may grow to %ld MB; "
              "high-water mark %ld MB); the rest %lld MB (target 100)\n",
              static_cast<long long>(sqliteAtPeak / (1024 * 1024)), cacheKiB / 1024, sqliteMb,
              static_cast<long long>(PeakMb() - sqliteAtPeak / (1024 * 1024)));
}

// The damage check that runs before the first write to a database (the whole file read).
void DamageCheck(const QString& folder) {
  QElapsedTimer timer;
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    TDbSession::ForgetCheckedFiles();
    TDbSession s(folder);
    timer.start();
    s.CheckForDamage();
    best = std::min(best, timer.elapsed() / 1000.0);
  }
  const qint64 bytes = QFileInfo(QDir(folder).filePath(QString::fromLatin1(TDbSession::DatabaseFileName))).size();
  std::printf("damage check of a %.0f MB database: %.3f s (file in the system's cache)\n", bytes / 1048576.0,
              best);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rows = argc > 1 ? atoi(argv[1]) : 1000000;
  QTemporaryDir temp;
  const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
  auto s = TDbSession::ForFolder(folder);
  QElapsedTimer timer;
  if (!s->TableExists(QStringLiteral("Slip_T"))) {
    timer.start();
    Generate(*s, rows);
    std::printf("generate %d rows: %.2f s\n", rows, timer.elapsed() / 1000.0);
  }
  std::printf("peak memory after generating: %ld MB\n", PeakMb());
  const QString only = argc > 3 ? QString::fromLatin1(argv[3]) : QString();
  if (only == QLatin1String("query")) {
    QueryWalk(*s, folder);
    return 0;
  }
  if (only == QLatin1String("check")) {
    DamageCheck(folder);
    return 0;
  }

  // (a) key-order walk
  TTable t(QStringLiteral("Slip_T.db"));
  t.SetDatabaseName(folder);
  timer.start();
  t.Open();
  TField& price = t.FieldByName(QStringLiteral("Price"));
  double sum = 0;
  int n = 0;
  for (; !t.Eof(); t.Next()) {
    sum += price.AsFloat();
    ++n;
  }
  std::printf("(a) walk %d rows in key order: %.2f s (%.0f rows/s), sum %.0f; peak memory %ld MB\n", n,
              timer.elapsed() / 1000.0, n / (timer.elapsed() / 1000.0 + 1e-9), sum, PeakMb());

  // (b) finds by key
  const int maxSlip = s->SelectValue(QStringLiteral("SELECT MAX(SlipID) FROM Slip_T")).toInt();
  std::mt19937 rng(7);
  int found = 0;
  timer.start();
  for (int i = 0; i < 10000; ++i) {
    const int slip = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxSlip));
    if (t.FindKey({1 + slip % 5, slip, 1})) ++found;
  }
  std::printf("(b) 10000 FindKey: %.3f s (%.1f us each), %d found; peak memory %ld MB\n",
              timer.elapsed() / 1000.0, timer.elapsed() / 10.0, found, PeakMb());
  t.Close();

  // (c) GROUP BY through a query dataset, and the sqlite3 shell on the same file
  const QString groupBy = QStringLiteral(
      "SELECT T.StaffID, SUM(T.SalesWithoutTax) AS Sales, COUNT(*) AS CNT FROM \"Slip_T.db\" T GROUP BY "
      "T.StaffID");
  double best = 1e9;
  int groups = 0;
  for (int run = 0; run < 3; ++run) {
    TQuery q;
    q.SetDatabaseName(folder);
    q.SetSQLText(groupBy);
    timer.start();
    q.Open();
    groups = q.RecordCount();
    best = std::min(best, timer.elapsed() / 1000.0);
  }
  std::printf("(c) GROUP BY through TQuery: %.3f s, %d groups; peak memory %ld MB\n", best, groups, PeakMb());
  const QString shellSql = QStringLiteral(
      "SELECT T.StaffID, SUM(T.SalesWithoutTax) AS Sales, COUNT(*) AS CNT FROM Slip_T T GROUP BY T.StaffID");
  double shellBest = 1e9;
  for (int run = 0; run < 3; ++run) {
    QProcess p;
    timer.start();
    p.start(QStringLiteral("sqlite3"), {s->FileName(), shellSql});
    p.waitForFinished(-1);
    shellBest = std::min(shellBest, timer.elapsed() / 1000.0);
    if (p.exitCode() != 0) std::printf("sqlite3 failed: %s\n", p.readAllStandardError().constData());
  }
  std::printf("(c) same GROUP BY in the sqlite3 shell: %.3f s; ratio %.2f\n", shellBest, best / shellBest);
  QueryWalk(*s, folder);
  std::printf("peak memory (whole run): %ld MB\n", PeakMb());
  return 0;
}
