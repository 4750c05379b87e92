// The grid that fills a page from a dataset: a table of N rows (default 10,000; also a
// quarter and a half of it, to show how the time grows) is read by a query dataset into a
// TStringGrid (DataSetToGrid) on a shown window and painted, against the same query's rows
// put into a plain QTableWidget (the texts of the same fields) and painted. Both read the
// same dataset, so the figure is the grid's own cost. Prints milliseconds and the ratio.
//
//   bench_grid [rows] [repeats]      (run with QT_QPA_PLATFORM=offscreen without a display)

#include "platform/db/DbQuery.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

void Generate(const QString& folder, int rows) {
  TTable t(QStringLiteral("GridBench.db"));
  t.SetDatabaseName(folder);
  t.FieldDefs().AddParadox(QStringLiteral("CardID"), QStringLiteral("I"));
  t.FieldDefs().AddParadox(QStringLiteral("CustomerName"), QStringLiteral("A40"));
  t.FieldDefs().AddParadox(QStringLiteral("MenuName"), QStringLiteral("A40"));
  t.FieldDefs().AddParadox(QStringLiteral("Date"), QStringLiteral("D"));
  t.FieldDefs().AddParadox(QStringLiteral("MaxValue"), QStringLiteral("S"));
  t.FieldDefs().AddParadox(QStringLiteral("UsedValue"), QStringLiteral("S"));
  t.FieldDefs().AddParadox(QStringLiteral("Sales"), QStringLiteral("$"));
  t.IndexDefs().Add(QString(), QStringLiteral("CardID"), ixPrimary);
  t.CreateTable();
  auto session = TDbSession::ForFolder(folder);
  TDbTransaction tx(*session);
  const TDateTime start = EncodeDate(2024, 1, 1);
  for (int i = 1; i <= rows; ++i)
    session->ExecNative(QStringLiteral("INSERT INTO GridBench VALUES (?,?,?,?,?,?,?)"),
                        {i, QStringLiteral("顧客 %1").arg(i), QStringLiteral("回数券 %1回").arg(5 + i % 6), start + i % 700,
                         5 + i % 6, i % 5, 10000.0 + (i % 37) * 500});
  tx.Commit();
}

void OpenRows(TQuery& q, const QString& folder, int rows) {
  q.Close();
  q.SetDatabaseName(folder);
  q.SetSQLText(QStringLiteral("SELECT * FROM \"GridBench.db\" WHERE CardID <= %1 ORDER BY CardID").arg(rows));
  q.Open();
}

double TimeModule(const QString& folder, int rows) {
  TStringGrid grid;
  grid.resize(1000, 700);
  grid.show();
  QElapsedTimer timer;
  timer.start();
  TQuery q;
  OpenRows(q, folder, rows);
  DataSetToGrid(q, &grid);
  grid.grab();
  const double ms = double(timer.nsecsElapsed()) / 1e6;
  if (grid.RowCount() != rows + 1) std::fprintf(stderr, "grid: %d rows\n", grid.RowCount() - 1);
  return ms;
}

double TimeTableWidget(const QString& folder, int rows) {
  QTableWidget table;
  table.resize(1000, 700);
  table.show();
  QElapsedTimer timer;
  timer.start();
  TQuery q;
  OpenRows(q, folder, rows);
  std::vector<TField*> fields;
  for (int i = 0; i < q.FieldCount(); ++i) fields.push_back(&q.Fields(i));
  std::vector<QStringList> texts;
  for (q.First(); !q.Eof(); q.Next()) {
    QStringList row;
    for (TField* f : fields) row.append(FieldGridText(*f));
    texts.push_back(row);
  }
  table.setColumnCount(int(fields.size()));
  table.setRowCount(int(texts.size()));
  for (int r = 0; r < int(texts.size()); ++r)
    for (int c = 0; c < int(fields.size()); ++c) table.setItem(r, c, new QTableWidgetItem(texts[size_t(r)][c]));
  table.grab();
  const double ms = double(timer.nsecsElapsed()) / 1e6;
  if (table.rowCount() != rows) std::fprintf(stderr, "table: %d rows\n", table.rowCount());
  return ms;
}

double Best(int repeats, const std::function<double()>& run) {
  double best = 1e300;
  for (int i = 0; i < repeats; ++i) best = std::min(best, run());
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  Generate(dir.path(), rows);
  std::printf("%-8s %14s %16s %8s\n", "rows", "TStringGrid ms", "QTableWidget ms", "ratio");
  for (int n : {rows / 4, rows / 2, rows}) {
    if (n < 1) continue;
    const double module = Best(repeats, [&] { return TimeModule(dir.path(), n); });
    const double plain = Best(repeats, [&] { return TimeTableWidget(dir.path(), n); });
    std::printf("%-8d %14.1f %16.1f %7.2fx\n", n, module, plain, module / plain);
  }
  TDbSession::ReleaseThreadSessions();
  return 0;
}
