#pragma once
// The benchmarks' anchor: one hand-written statement run by the sqlite3 shell on the same
// database file as the program's own call. The shell prints the rows as lines, columns
// joined by "|" (its default list mode), so the figures can be compared with the program's.
//
// Text columns of the program's tables sort with its CP932 collation, which the shell does
// not know: a hand statement compares or groups text with COLLATE BINARY.
//
// The shell's page cache is the program's connection's (128 MiB).
//
// Two figures: the whole shell process (its start included, as a user running the statement
// would wait for it), and one run of the statement alone: the shell runs it 1 + repeats
// times (the first printed, the others into /dev/null, timed by the shell's own timer; a
// text of several statements is timed as a whole).
// Statements below the timer's few milliseconds are taken from the wall time instead, less
// that of a shell that only opens the file, divided by the runs.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct TBenchShellRun {
  QStringList Rows;             // the first run's output lines
  double WallSeconds = 0;       // the whole process
  double StatementSeconds = 0;  // one run of the statement (0 without repeats)
  QString Error;                // what the shell wrote to its error stream
};

TBenchShellRun RunShellStatement(const QString& file, const QString& sql, int repeats = 0);

// The seconds of the statement in the shell, its start included, and the number of rows it
// printed; the shell's errors go to the standard error stream.
double BenchShell(const QString& file, const QString& sql, int& rows);

// A slip's sales without tax in a statement, by its own tax type: a slip entered with tax
// included (TaxType 2) holds its technique and goods sales with the tax (its rate's share is
// taken off) and its total less its own tax; a line holds its total with tax and its tax (a
// row of an older program its net only). The columns need no table alias.
QString BenchNetPart(const QString& column);
QString BenchNetTotal();
QString BenchNetLine();

// The 1-, 5- and 15-minute load averages of the machine, as /proc/loadavg gives them.
QString BenchLoadAverage();

// The median of the figures (0 for none).
double BenchMedian(std::vector<double> values);
// Whether two lists of "|"-joined rows hold the same figures: numbers compared as numbers
// (the shell prints 0.1 where the program holds 0.1000000000000000055...), other fields as text.
// Numbers agree within tolerance when it is above 0 (a figure rounded to a few decimals
// against the statement's unrounded one), else within a relative 1e-9.
bool BenchSameRows(const QStringList& ours, const QStringList& shell, double tolerance = 0);

// The cells of "|"-joined rows.
int BenchCellCount(const QStringList& rows);
// The first row where two lists differ, "ours / statement's" (with their numbers of rows).
QString BenchFirstDifference(const QStringList& ours, const QStringList& shell, double tolerance = 0);

// A program call beside the statement: the call runs once and its figures are taken, the
// statement runs once and the two are compared; then rounds of repeats calls and of
// repeats shell runs, interleaved, give the medians of one call and of one statement.
struct TBenchComparison {
  QStringList Ours;
  TBenchShellRun First;
  bool Same = false;
  double ModuleMs = 0;
  double ShellMs = 0;
};
// A timed statement, when given, is the one timed in place of sql: the same rows in another
// form (whole records where sql gives their keys to compare).
TBenchComparison BenchCompareWithShell(const QString& file, const QString& sql, int rounds, int repeats,
                                       const std::function<void()>& call, const std::function<QStringList()>& figures,
                                       const QString& timedSql = QString());

// The visits of a span of days (start to the end's instant, both day serials; no claim, not the
// shop customer; of one visit type when above 0) with the days to each one's next visit, as the
// return-rate module counts them: the next visit is the earliest later day of the same customer
// and visit type on any slip of any shop, with no end. A list of CTEs for a WITH clause ending in
// "rs" (ShopID, StaffID, T the customer type, Span: null without a next visit). The span's
// visits are read on the date index, each one's earliest later visit in one seek of the
// visits' index by customer, visit type and day.
QString BenchReturnSpansSql(double start, double end, int visitType);

