// One yearly chain sheet as one process: the salon opened as the program opens it, the page's
// month range set to the last N whole months of the folder's slips over every shop, the page
// loaded (its work tables built, as a change of the range builds them), optionally loaded
// again K times (a reload of the same range), and its figures printed. The process is what a
// whole-process timing pairs with the sheet's anchor statement in the sqlite3 shell
// (bench/sheets/anchors/<page>.sql, see bench/sheets/run_sheets.sh).
//
//   bench_sheets --large DIR --page vandry|umbrio|grenna|queno [--months N] [--reloads K]
//                [--print] [--params] [--steps]
//     --months N   the range's length (12)
//     --reloads K  loads of the same range after the first (0)
//     --print      every cell of the month, average and total columns as "row|col|text"
//                  (thousands separators dropped), the anchor's form
//     --params     the shell's ".parameter set" lines the anchor reads (the range as day
//                  serials, the settings the page reads), nothing else
//     --steps      the time of each load on the standard error stream
//     --check FILE the anchor's output: every shown cell and every cell of the anchor must
//                  be the same text (thousands separators dropped); prints "figures equal"
//                  with the count of cells, or the cells that differ (exit status 1)
//
// The page shows its amounts in the tax display of the range's slips, so that the figures
// are the stored amounts.

#include "bench/common/BenchSalon.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "shell/start/AnalysisHooks.h"
#include "shopreports/grenna/VesmarAnalyzeForGrennaFm.h"
#include "shopreports/queno/VesmarAnalyzeForQUENOFm.h"
#include "shopreports/umbrio/VesmarAnalyzeOfUmbrio1Fm.h"
#include "shopreports/vandry/VesmarAnalyzeForVandry1.h"
#include "ui/controls/StringGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>

#include <sqlite3.h>

#include <cstdio>

namespace {

QString Serial(TDateTime value) { return QString::number(value, 'f', 10); }

void PrintGrid(const TStringGrid* g, int firstCol) {
  for (int r = 1; r < g->RowCount(); ++r)
    for (int c = firstCol; c < g->ColCount(); ++c)
      std::printf("%d|%d|%s\n", r, c - firstCol + 1, qPrintable(QString(g->Cells(c, r)).remove(u',')));
}

QMap<QString, QString> GridCells(const TStringGrid* g, int firstCol) {
  QMap<QString, QString> cells;
  for (int r = 1; r < g->RowCount(); ++r)
    for (int c = firstCol; c < g->ColCount(); ++c) {
      const QString text = QString(g->Cells(c, r)).remove(u',');
      if (!text.isEmpty()) cells.insert(QStringLiteral("%1|%2").arg(r).arg(c - firstCol + 1), text);
    }
  return cells;
}

// The anchor's "row|col|text" lines against the grid.
int CheckGrid(const TStringGrid* g, int firstCol, const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "bench_sheets: cannot read %s\n", qPrintable(fileName));
    return 2;
  }
  QMap<QString, QString> anchor;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    const int second = line.indexOf(u'|', line.indexOf(u'|') + 1);
    if (second < 0) continue;
    anchor.insert(line.left(second), line.mid(second + 1));
  }
  const QMap<QString, QString> ours = GridCells(g, firstCol);
  QStringList differ;
  for (auto it = ours.cbegin(); it != ours.cend(); ++it)
    if (anchor.value(it.key()) != it.value())
      differ << QStringLiteral("%1 page %2 anchor %3").arg(it.key(), it.value(), anchor.value(it.key(), QStringLiteral("(none)")));
  for (auto it = anchor.cbegin(); it != anchor.cend(); ++it)
    if (!ours.contains(it.key())) differ << QStringLiteral("%1 page (none) anchor %2").arg(it.key(), it.value());
  if (differ.isEmpty()) {
    std::printf("figures equal: %lld cells\n", static_cast<long long>(ours.size()));
    return 0;
  }
  std::printf("figures differ: %lld of %lld cells\n", static_cast<long long>(differ.size()),
              static_cast<long long>(ours.size()));
  for (qsizetype i = 0; i < differ.size() && i < 40; ++i) std::printf("  %s\n", qPrintable(differ[i]));
  return 1;
}

// --steps: each statement of the page's connection that ran 5 ms or more, with its time.
int ProfileStatement(unsigned, void*, void* stmt, void* nanoseconds) {
  const double ms = *static_cast<sqlite3_int64*>(nanoseconds) / 1e6;
  if (ms >= 5) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    std::fprintf(stderr, "  %8.1f ms  %.*s\n", ms, 160, sql ? sql : "");
  }
  return 0;
}

void PrintParam(const char* name, const QString& value) { std::printf(".parameter set %s %s\n", name, qPrintable(value)); }
void PrintParam(const char* name, int value) { PrintParam(name, QString::number(value)); }
// A comma-separated ID list as a text the anchor splits ("','" keeps the shell from taking
// it as a number).
void PrintListParam(const char* name, const QString& ids) {
  PrintParam(name, QStringLiteral("\"'%1'\"").arg(QString(ids).remove(u' ')));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QString large, pageName = QStringLiteral("vandry");
  int months = 12, reloads = 0;
  bool print = false, params = false, steps = false;
  QString check;
  const QStringList a = app.arguments();
  for (int i = 1; i < a.size(); ++i) {
    if (a[i] == QStringLiteral("--large") && i + 1 < a.size())
      large = a[++i];
    else if (a[i] == QStringLiteral("--page") && i + 1 < a.size())
      pageName = a[++i];
    else if (a[i] == QStringLiteral("--months") && i + 1 < a.size())
      months = std::max(1, a[++i].toInt());
    else if (a[i] == QStringLiteral("--reloads") && i + 1 < a.size())
      reloads = std::max(0, a[++i].toInt());
    else if (a[i] == QStringLiteral("--print"))
      print = true;
    else if (a[i] == QStringLiteral("--params"))
      params = true;
    else if (a[i] == QStringLiteral("--steps"))
      steps = true;
    else if (a[i] == QStringLiteral("--check") && i + 1 < a.size())
      check = a[++i];
    else {
      std::fprintf(stderr,
                   "usage: bench_sheets --large DIR --page vandry|umbrio|grenna|queno [--months N] [--reloads K] "
                   "[--print] [--params] [--steps] [--check FILE]\n");
      return 2;
    }
  }
  if (large.isEmpty()) {
    std::fprintf(stderr, "bench_sheets: --large DIR is needed (a copy of a generated salon)\n");
    return 2;
  }

  QElapsedTimer opened;
  opened.start();
  BenchOpenSalon(large);
  InstallAnalysisHooks();
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  // The open starts the damage check of the file in the background; a user opens a sheet long
  // after it has ended, so it is stopped here rather than share the core with the load.
  TDbSession::StopBackgroundChecks();
  if (steps) std::fprintf(stderr, "salon opened: %.0f ms\n", opened.nsecsElapsed() / 1e6);
  const TDateTime lastSlip = session->SelectValue(QStringLiteral("SELECT MAX(\"Date\") FROM Slip")).toDouble();
  const TDateTime lastMonth = StartOfTheMonth(IncMonth(lastSlip, -1));
  const TDateTime firstMonth = IncMonth(lastMonth, -(months - 1));
  const TDateTime end = EndOfTheDay(EndOfTheMonth(lastMonth));
  uint8_t taxType = 1;
  double rate = 0;
  LookUpPeriodTax(0, 9999, firstMonth, end, 0, taxType, rate);

  // A salon without the sheets' category and staff settings gets some, so that every row
  // has figures to compare: the generator's categories 2 (colour), 3 (perm), 4 (treatment),
  // 5 and 6 (straight, a list of two) and its first two staff members left out of the time
  // cards. They live in this process only.
  const auto orDefault = [](QString& setting, const char* value) {
    if (setting.trimmed().isEmpty()) setting = QString::fromLatin1(value);
  };
  orDefault(Environment->Original_16.Category_Perm, "3");
  orDefault(Environment->Original_16.Category_Color, "2");
  orDefault(Environment->Original_16.Category_Straight, "5, 6");
  orDefault(Environment->Original_16.Category_Treatment, "4");
  orDefault(Environment->Original_16.OmitStaffID, "1, 2");
  orDefault(Environment->Original_12.Category_Perm, "3");
  orDefault(Environment->Original_12.Category_Straight, "5, 6");
  orDefault(Environment->Original_12.Category_Color, "2");
  orDefault(Environment->Original_12.Category_Treatment, "4");

  if (params) {
    PrintParam("@FIRST", Serial(firstMonth));
    PrintParam("@LAST", Serial(lastMonth));
    PrintParam("@END", Serial(end));
    PrintParam("@MONTHS", months);
    PrintParam("@DECMONTHS", Environment->Salary.DecMonthsForReturnRate);
    PrintParam("@SPAN", Environment->Salary.DaysOfReturnRate);
    PrintParam("@VISITTYPE", VisitTypeList && !VisitTypeList->IsEmpty() ? VisitTypeList->GetItem(0)->ID() : 0);
    PrintParam("@CYCLE", Environment->Umbrio.ReturnCycleID);
    PrintListParam("@V_PERM", Environment->Original_16.Category_Perm);
    PrintListParam("@V_COLOR", Environment->Original_16.Category_Color);
    PrintListParam("@V_STRAIGHT", Environment->Original_16.Category_Straight);
    PrintListParam("@V_TREATMENT", Environment->Original_16.Category_Treatment);
    PrintListParam("@V_OMIT", Environment->Original_16.OmitStaffID);
    PrintListParam("@G_PERM", Environment->Original_12.Category_Perm);
    PrintListParam("@G_STRAIGHT", Environment->Original_12.Category_Straight);
    PrintListParam("@G_COLOR", Environment->Original_12.Category_Color);
    PrintListParam("@G_TREATMENT", Environment->Original_12.Category_Treatment);
    PrintParam("@Q_DECMONTHS", Environment->Original_15.DecMonthsForReturnRate);
    PrintParam("@Q_PERM", Environment->Original_15.CategoryID_Perm);
    PrintParam("@Q_COLOR", Environment->Original_15.CategoryID_Color);
    PrintParam("@Q_STRAIGHT", Environment->Original_15.CategoryID_Straight);
    BenchCloseSalon();
    return 0;
  }

  // The page loads when it is made and when its tax display and shop are set: those loads
  // run on a year without slips (the clock set before the folder's first slip), so that the
  // process holds one load of the range besides the salon's opening.
  const TDateTime firstSlip = session->SelectValue(QStringLiteral("SELECT MIN(\"Date\") FROM Slip")).toDouble();
  TVesmarClock::SetFixedNow(EncodeDate(YearOf(firstSlip) - 2, 6, 1));
  if (steps) sqlite3_trace_v2(session->Handle(), SQLITE_TRACE_PROFILE, ProfileStatement, nullptr);
  QElapsedTimer timer;
  timer.start();
  TFormCustomTransition* page = nullptr;
  TStringGrid* grid = nullptr;
  int firstCol = 1;
  const auto take = [&](auto* p, int col) {
    page = p;
    grid = p->GridData;
    firstCol = col;
  };
  if (pageName == QStringLiteral("vandry"))
    take(GetFormAnalyzeForVandry1(), 1);
  else if (pageName == QStringLiteral("umbrio"))
    take(GetFormAnalyzeOfUmbrio1(), 1);
  else if (pageName == QStringLiteral("grenna"))
    take(GetFormAnalyzeForGrenna(), 1);
  else if (pageName == QStringLiteral("queno"))
    take(GetFormAnalyzeForQUENO(), 2);
  else {
    std::fprintf(stderr, "bench_sheets: no page %s\n", qPrintable(pageName));
    return 2;
  }
  page->SetTaxType(taxType == 2 ? 2 : 1);
  page->SetShop(nullptr);
  TVesmarClock::ClearFixedNow();
  if (steps) std::fprintf(stderr, "page made on an empty year: %.0f ms\n", timer.nsecsElapsed() / 1e6);
  timer.restart();
  page->SetTransitionTerm(firstMonth, lastMonth);  // the range set: the load with its builds
  if (steps) std::fprintf(stderr, "load: %.0f ms\n", timer.nsecsElapsed() / 1e6);
  for (int k = 0; k < reloads; ++k) {
    timer.restart();
    page->RefreshPage();
    if (steps) std::fprintf(stderr, "reload: %.0f ms\n", timer.nsecsElapsed() / 1e6);
  }
  if (print) PrintGrid(grid, firstCol);
  timer.restart();
  const int verdict = check.isEmpty() ? 0 : CheckGrid(grid, firstCol, check);
  delete page;
  BenchCloseSalon();
  if (steps) std::fprintf(stderr, "closed: %.0f ms\n", timer.nsecsElapsed() / 1e6);
  return verdict;
}
