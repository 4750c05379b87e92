// The data layer on a large slip-line table: generates a data folder with N rows (default
// 1,000,000) and times (a) a key-order walk through a table dataset, (b) 10,000 finds by
// key, (c) a GROUP BY sum through a query dataset and the same statement in the sqlite3
// shell on the same file; prints the peak memory (getrusage) after each step.
//
//   bench_db [rows] [folder]     (the folder is kept when given, made and removed if not)

#include "platform/db/DbQuery.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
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
  std::printf("peak memory (whole run): %ld MB\n", PeakMb());
  return 0;
}
