#include "bench/common/BenchShell.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct TBenchShellOutput {
  QByteArray Out, Err;
  double Seconds = 0;
};

TBenchShellOutput BenchShellProcess(const QString& file, const QByteArray& input) {
  TBenchShellOutput r;
  QElapsedTimer t;
  t.start();
  QProcess p;
  p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file});
  p.write(input);
  p.closeWriteChannel();
  p.waitForFinished(-1);
  r.Seconds = t.elapsed() / 1000.0;
  r.Out = p.readAllStandardOutput();
  r.Err = p.readAllStandardError();
  return r;
}

// A shell that opens the file and reads its schema, nothing more: the least of five.
double BenchShellOpenSeconds(const QString& file) {
  static QMap<QString, double> known;
  if (known.contains(file)) return known.value(file);
  std::vector<double> runs;
  for (int i = 0; i < 5; ++i)
    runs.push_back(BenchShellProcess(file, QByteArrayLiteral("SELECT count(*) FROM sqlite_master;\n")).Seconds);
  const double least = *std::min_element(runs.begin(), runs.end());
  known.insert(file, least);
  return least;
}

}  // namespace

TBenchShellRun RunShellStatement(const QString& file, const QString& sql, int repeats) {
  QByteArray statement = sql.trimmed().toUtf8();
  if (!statement.endsWith(';')) statement += ';';
  statement += '\n';
  // The shell keeps as many of the file's pages as the program's connection keeps (the data
  // layer's page cache of 128 MiB), so that both read the same file the same way.
  QByteArray input = "PRAGMA cache_size=-131072;\n" + statement;
  if (repeats > 0) {
    // The repeats are timed by the shell itself; its timer lines go to the standard output
    // even while the rows go to /dev/null, after the first run's rows.
    input += ".output /dev/null\n.timer on\n";
    for (int i = 0; i < repeats; ++i) input += statement;
  }
  const TBenchShellOutput out = BenchShellProcess(file, input);
  TBenchShellRun run;
  run.WallSeconds = out.Seconds;
  run.Error = QString::fromUtf8(out.Err).trimmed();
  QString text = QString::fromUtf8(out.Out);
  if (text.endsWith(u'\n')) text.chop(1);
  // A text of several statements (a work table, then the select over it) may give several
  // timer lines a run, by the shell's version: the lines of a run are summed.
  double timed = 0;
  int timerLines = 0;
  static const QString timerLine = QStringLiteral("Run Time: real ");
  for (const QString& line : text.isEmpty() ? QStringList() : text.split(u'\n')) {
    if (repeats > 0 && line.startsWith(timerLine)) {
      timed += line.mid(timerLine.size()).section(u' ', 0, 0).toDouble();
      ++timerLines;
    } else {
      run.Rows << line;
    }
  }
  if (repeats > 0) {
    // The shell's timer counts whole milliseconds: a run below a few of them is taken from
    // the process's wall time less a shell that only opens the file.
    run.StatementSeconds = timerLines > 0 && timed / repeats >= 0.005
                               ? timed / repeats
                               : std::max(0.0, out.Seconds - BenchShellOpenSeconds(file)) / (1 + repeats);
  }
  return run;
}

double BenchShell(const QString& file, const QString& sql, int& rows) {
  const TBenchShellRun run = RunShellStatement(file, sql);
  rows = static_cast<int>(run.Rows.size());
  if (!run.Error.isEmpty()) std::fprintf(stderr, "sqlite3: %s\n", run.Error.toUtf8().constData());
  return run.WallSeconds;
}

QString BenchLoadAverage() {
  QFile f(QStringLiteral("/proc/loadavg"));
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
  return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

double BenchMedian(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool BenchSameRows(const QStringList& ours, const QStringList& shell, double tolerance) {
  if (ours.size() != shell.size()) return false;
  for (int r = 0; r < ours.size(); ++r) {
    const QStringList a = ours[r].split(u'|'), b = shell[r].split(u'|');
    if (a.size() != b.size()) return false;
    for (int c = 0; c < a.size(); ++c) {
      bool okA = false, okB = false;
      const double x = a[c].toDouble(&okA), y = b[c].toDouble(&okB);
      const double within = tolerance > 0 ? tolerance : 1e-9 * std::max(1.0, std::fabs(x));
      const bool same = okA && okB ? std::fabs(x - y) <= within : a[c] == b[c];
      if (!same) return false;
    }
  }
  return true;
}

int BenchCellCount(const QStringList& rows) {
  int cells = 0;
  for (const QString& row : rows) cells += static_cast<int>(row.count(u'|')) + 1;
  return cells;
}

QString BenchFirstDifference(const QStringList& ours, const QStringList& shell, double tolerance) {
  const qsizetype n = std::max(ours.size(), shell.size());
  for (qsizetype r = 0; r < n; ++r) {
    const QString a = r < ours.size() ? ours[r] : QStringLiteral("(none)");
    const QString b = r < shell.size() ? shell[r] : QStringLiteral("(none)");
    if (r >= ours.size() || r >= shell.size() || !BenchSameRows({a}, {b}, tolerance))
      return QStringLiteral("row %1 of %2/%3: %4 / %5").arg(r + 1).arg(ours.size()).arg(shell.size()).arg(a, b);
  }
  return QStringLiteral("(no row differs)");
}

TBenchComparison BenchCompareWithShell(const QString& file, const QString& sql, int rounds, int repeats,
                                       const std::function<void()>& call, const std::function<QStringList()>& figures,
                                       const QString& timedSql) {
  TBenchComparison c;
  call();
  c.Ours = figures();
  c.First = RunShellStatement(file, sql);
  c.Same = c.First.Error.isEmpty() && BenchSameRows(c.Ours, c.First.Rows);
  std::vector<double> module, shell;
  for (int r = 0; r < rounds; ++r) {
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < repeats; ++k) call();
    module.push_back(t.nsecsElapsed() / 1e6 / repeats);
    shell.push_back(RunShellStatement(file, timedSql.isEmpty() ? sql : timedSql, repeats).StatementSeconds * 1000);
  }
  c.ModuleMs = BenchMedian(module);
  c.ShellMs = BenchMedian(shell);
  return c;
}

QString BenchReturnSpansSql(double start, double end, int visitType) {
  const QString type = visitType > 0 ? QStringLiteral(" AND VisitTypeID=%1").arg(visitType) : QString();
  return QStringLiteral(
             "rs AS MATERIALIZED (SELECT ShopID, StaffID, CustomerTypeID AS T, (SELECT MIN(N.\"Date\") FROM Slip_V N WHERE "
             "N.CustomerShopID=V.CustomerShopID AND N.CustomerID=V.CustomerID AND N.VisitTypeID=V.VisitTypeID AND "
             "N.\"Date\">V.\"Date\")-\"Date\" AS Span FROM Slip_V V WHERE \"Date\" BETWEEN %1 AND %2 AND (IsClaim IS NULL OR "
             "IsClaim=0) AND IsShopCustomer=0%3)")
      .arg(QString::number(start, 'f', 10), QString::number(end, 'f', 10), type);
}


QString BenchNetPart(const QString& column) {
  return QStringLiteral("(CASE WHEN TaxType=2 THEN %1/(1+TaxRate) ELSE %1 END)").arg(column);
}

QString BenchNetTotal() {
  return QStringLiteral("(CASE WHEN TaxType=2 THEN TotalSalesWithTax-Tax ELSE TotalSalesWithoutTax END)");
}

QString BenchNetLine() { return QStringLiteral("COALESCE(SalesWithTax-Tax, SalesWithoutTax)"); }
