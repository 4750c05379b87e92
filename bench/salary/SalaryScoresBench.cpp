// bench_salary_scores DIR [--rounds N] [--repeats N]: the salary score collection of the last
// whole month of a generated salon over every shop (DIR: a copy of the salon, since the
// collection writes its logs into the salon's log folder). The whole collection is timed,
// then each of its three heaviest steps (the return rates, the return customers' sales, the
// previous staff member's sales) beside one hand-written statement of the same figures in the
// sqlite3 shell: the step's figures of every active salary staff member and the statement's
// are compared first ("figures equal"), then rounds of calls and of statement runs, in turn,
// give the medians of one call and of one statement and their ratio. The machine's load is
// printed with them.
#include "bench/common/BenchArgs.h"
#include "bench/common/BenchSalon.h"
#include "bench/common/BenchShell.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/DateUtils.h"
#include "salary/model/QaSalaryClasses.h"
#include "salary/model/VesmarSalaryClasses.h"
#include "salary/storage/VesmarSalaryDm.h"
#include "scores/model/VesmarScores.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QString SalaryBenchDate(TDateTime value) { return QString::number(value, 'f', 10); }

std::vector<int> SalaryBenchStaffIDs() {
  std::vector<int> ids;
  for (TNumberedObject* m : *SalaryStaffs)
    if (ActiveSalaryStaff(m->ID())) ids.push_back(m->ID());
  std::sort(ids.begin(), ids.end());
  return ids;
}

QString SalaryBenchIDList() {
  QStringList ids;
  for (int id : SalaryBenchStaffIDs()) ids << QString::number(id);
  return ids.isEmpty() ? QStringLiteral("-1") : ids.join(u',');
}

// The named items of every active member with a score, as "ID|item|item...", items missing
// read as 0; a member whose items are all 0 is left out (the statements give no row for him).
QStringList SalaryBenchRows(const TVesmarSalaryProject& project, const std::vector<const char*>& items,
                            const std::vector<bool>& money) {
  QStringList rows;
  for (int id : SalaryBenchStaffIDs()) {
    const TQaScore* score = project.Scores()->FindByID(QString::number(id));
    if (!score) continue;
    QStringList fields{QString::number(id)};
    bool any = false;
    for (size_t i = 0; i < items.size(); ++i) {
      const double v = static_cast<double>(score->Items()->GetValue(QString::fromUtf8(items[i]), false, 0));
      any = any || v != 0;
      fields << (money[i] ? QString::number(v, 'f', 4) : QString::number(v, 'g', 15));
    }
    if (any) rows << fields.join(u'|');
  }
  return rows;
}

// The return rates of the base month as the return-rate module counts them: each visit of the
// months read (no claim, no shop customer, the visit type of the setting), its next visit of
// the same customer and visit type on any later slip, a return when that comes within the
// days of the setting; per member the visits and the rate of the new (1), returning (2),
// regular (3) and all customers.
QString SalaryBenchReturnRateSql(const TVesmarSalaryProject& project) {
  const TSalaryEnv& s = Environment->Salary;
  const TDateTime base = IncMonth(EncodeDate(project.ScoreYear, project.ScoreMonth, 1), -s.DecMonthsForReturnRate);
  const TDateTime start = s.ReturnRateAvgMonths > 1 ? IncMonth(base, -(s.ReturnRateAvgMonths - 1)) : base;
  const TDateTime end = EndOfTheMonth(base) + EncodeTime(23, 59, 59, 999);
  const QString visitType = s.VisitTypeOfReturnRate > 0 ? QStringLiteral(" AND V.VisitTypeID=%1").arg(s.VisitTypeOfReturnRate) : QString();
  const QString within = s.DaysOfReturnRate > 0 ? QStringLiteral(" AND CAST(n.D-n.\"Date\" AS INTEGER)<=%1").arg(s.DaysOfReturnRate) : QString();
  QString kinds;
  for (const char* t : {"n.CustomerTypeID=1", "n.CustomerTypeID=2", "n.CustomerTypeID=3", "1"})
    kinds += QStringLiteral(", SUM(%1), CASE WHEN SUM(%1)>0 THEN 100.0*SUM(%1 AND n.D IS NOT NULL%2)/SUM(%1) ELSE 0 END")
                 .arg(QLatin1String(t), within);
  return QStringLiteral(
             "WITH n AS (SELECT V.StaffID, V.CustomerTypeID, V.\"Date\", (SELECT MIN(W.\"Date\") FROM Slip_V W WHERE "
             "W.CustomerShopID=V.CustomerShopID AND W.CustomerID=V.CustomerID AND W.VisitTypeID=V.VisitTypeID AND "
             "W.\"Date\">V.\"Date\") AS D FROM Slip_V V WHERE V.\"Date\" BETWEEN %1 AND %2 AND (V.IsClaim IS NULL OR "
             "V.IsClaim=0) AND V.IsShopCustomer=0%3 AND V.StaffID IN (%4)) "
             "SELECT n.StaffID%5 FROM n GROUP BY n.StaffID ORDER BY n.StaffID")
      .arg(SalaryBenchDate(start), SalaryBenchDate(end), visitType, SalaryBenchIDList(), kinds);
}

// The return customers' sales: the customers of the month's slips, the slips of their last
// date before the last of the month, and per member of the month the technique sales of the
// month's slips of customers whose last slip was a new (1), returning (2) or regular (3)
// customer's, within the cycle of the setting.
QString SalaryBenchReturnSalesSql(const TVesmarSalaryProject& project) {
  const TSalaryEnv& s = Environment->Salary;
  QString kinds;
  QStringList any;
  for (int t = 1; t <= 3; ++t) {
    const QString sum = QStringLiteral("IFNULL(SUM(CASE WHEN p3.CustomerTypeID=%1 THEN p1.TechSalesWithoutTax END), 0)").arg(t);
    kinds += QStringLiteral(", printf('%.4f', %1)").arg(sum);
    any << sum + QStringLiteral("<>0");
  }
  return QStringLiteral(
             "WITH p1 AS (SELECT R.StaffID, R.CustomerShopID, R.CustomerID, R.\"Date\", R.TechSalesWithoutTax FROM Slip_R R "
             "WHERE R.\"Date\" BETWEEN %1 AND %2 AND R.IsClaim=0 AND R.IsShopCustomer=0), "
             "pl AS (SELECT CustomerShopID, CustomerID, MAX(\"Date\") AS PeriodLast FROM p1 GROUP BY CustomerShopID, CustomerID), "
             "l AS (SELECT R.CustomerShopID, R.CustomerID, MAX(R.\"Date\") AS LastDate FROM pl JOIN Slip_R R ON "
             "R.CustomerShopID=pl.CustomerShopID AND R.CustomerID=pl.CustomerID AND R.\"Date\"<pl.PeriodLast AND R.IsClaim=0 "
             "GROUP BY R.CustomerShopID, R.CustomerID), "
             "p3 AS (SELECT R.CustomerShopID, R.CustomerID, R.\"Date\", R.CustomerTypeID FROM l JOIN Slip_R R ON "
             "R.CustomerShopID=l.CustomerShopID AND R.CustomerID=l.CustomerID AND R.\"Date\"=l.LastDate AND R.IsClaim=0 AND "
             "R.IsShopCustomer=0) "
             "SELECT p1.StaffID%3 FROM p3 JOIN p1 ON p3.CustomerShopID=p1.CustomerShopID AND p3.CustomerID=p1.CustomerID "
             "WHERE p1.\"Date\"-p3.\"Date\"<=%4 AND p1.StaffID IN (%5) AND p3.CustomerTypeID BETWEEN 1 AND 3 "
             "GROUP BY p1.StaffID HAVING %6 ORDER BY p1.StaffID")
      .arg(SalaryBenchDate(project.ScoreStartDate), SalaryBenchDate(project.ScoreEndDate), kinds)
      .arg(s.DaysOfReturnRate)
      .arg(SalaryBenchIDList(), any.join(QStringLiteral(" OR ")));
}

// The previous staff member's sales: per member who served a customer's last visit of a visit
// type before her last of the month, the sales of her visits of the month of that type (within
// the days of the setting, when it sets any), all of them and by the customer type of the
// previous visit, with their counts.
QString SalaryBenchPreviousStaffSql(const TVesmarSalaryProject& project) {
  const int limit = Environment->Salary.LastStaffLimitDays;
  QString kinds;
  QStringList any{QStringLiteral("IFNULL(SUM(p1.TechSales), 0)<>0"), QStringLiteral("IFNULL(SUM(p1.ItemSales), 0)<>0"),
                  QStringLiteral("IFNULL(SUM(p1.TechSales+p1.ItemSales), 0)<>0")};
  for (int t = 1; t <= 3; ++t) {
    const QString sum = QStringLiteral("IFNULL(SUM(CASE WHEN p3.CustomerTypeID=%1 THEN p1.TechSales END), 0)").arg(t);
    kinds += QStringLiteral(", printf('%.4f', %1), SUM(p3.CustomerTypeID=%2)").arg(sum).arg(t);
    any << sum + QStringLiteral("<>0") << QStringLiteral("SUM(p3.CustomerTypeID=%1)<>0").arg(t);
  }
  const QString fields = QStringLiteral(
      "V.StaffID, V.CustomerShopID, V.CustomerID, V.VisitTypeID, V.\"Date\", V.CustomerTypeID, "
      "V.TechSalesWithoutTax AS TechSales, V.ItemSalesWithoutTax AS ItemSales");
  return QStringLiteral(
             "WITH p1 AS (SELECT %1 FROM Slip_V V WHERE V.\"Date\" BETWEEN %2 AND %3 AND V.IsClaim=0 AND V.IsShopCustomer=0), "
             "pl AS (SELECT CustomerShopID, CustomerID, VisitTypeID, MAX(\"Date\") AS PeriodLast FROM p1 "
             "GROUP BY CustomerShopID, CustomerID, VisitTypeID), "
             "l AS (SELECT V.CustomerShopID, V.CustomerID, V.VisitTypeID, MAX(V.\"Date\") AS LastDate FROM pl JOIN Slip_V V ON "
             "V.CustomerShopID=pl.CustomerShopID AND V.CustomerID=pl.CustomerID AND V.VisitTypeID=pl.VisitTypeID AND "
             "V.\"Date\"<pl.PeriodLast AND V.IsClaim=0 GROUP BY V.CustomerShopID, V.CustomerID, V.VisitTypeID), "
             "p3 AS (SELECT %1 FROM l JOIN Slip_V V ON V.CustomerShopID=l.CustomerShopID AND V.CustomerID=l.CustomerID AND "
             "V.VisitTypeID=l.VisitTypeID AND V.\"Date\"=l.LastDate AND V.IsClaim=0 AND V.IsShopCustomer=0) "
             "SELECT p3.StaffID, printf('%.4f', IFNULL(SUM(p1.TechSales), 0)), printf('%.4f', IFNULL(SUM(p1.ItemSales), 0)), "
             "printf('%.4f', IFNULL(SUM(p1.TechSales+p1.ItemSales), 0))%4 FROM p3 JOIN p1 ON "
             "p3.CustomerShopID=p1.CustomerShopID AND p3.CustomerID=p1.CustomerID AND p3.VisitTypeID=p1.VisitTypeID%5 "
             "AND p3.StaffID IN (%6) GROUP BY p3.StaffID HAVING %7 ORDER BY p3.StaffID")
      .arg(fields, SalaryBenchDate(project.ScoreStartDate), SalaryBenchDate(project.ScoreEndDate), kinds,
           limit >= 1 ? QStringLiteral(" WHERE p1.\"Date\"-p3.\"Date\"<=%1").arg(limit) : QStringLiteral(" WHERE 1"),
           SalaryBenchIDList(), any.join(QStringLiteral(" OR ")));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const char* const usage = "bench_salary_scores --large DIR [--rounds N] [--repeats N]";
  TBenchArgs args;
  args.Repeats = 3;
  if (!ParseBenchArgs(app.arguments(), args, usage, false)) return 2;
  if (args.Large.isEmpty()) {
    std::fprintf(stderr, "%s\n", usage);
    return 2;
  }
  const int rounds = args.Rounds, repeats = args.Repeats;
  BenchOpenSalon(args.Large);
  InitializeSalaryGlobals();
  TDModuleSalary* salary = GetDModuleSalary();
  auto session = TDbSession::ForFolder(Environment->DatabaseDir);
  // The background check of the open ends first, so that it does not share the core with the
  // timed calls.
  TDbSession::WaitForBackgroundCheck(BenchDatabaseFile());
  const TDateTime lastSlip = session->SelectValue(QStringLiteral("SELECT MAX(\"Date\") FROM Slip")).toDouble();
  const TDateTime monthStart = StartOfTheMonth(IncMonth(lastSlip, -1));
  TVesmarSalaryProject project;
  int y = 0, m = 0, d = 0;
  DecodeDate(monthStart, y, m, d);
  project.Year = project.ScoreYear = y;
  project.Month = project.ScoreMonth = m;
  project.ScoreStartDate = monthStart;
  project.ScoreEndDate = std::floor(EndOfTheMonth(monthStart));

  std::vector<double> whole;
  for (int r = 0; r < rounds; ++r) {
    QElapsedTimer t;
    t.start();
    salary->CollectStaffScores(&project, true);
    whole.push_back(t.nsecsElapsed() / 1e6);
  }
  std::printf("salary score collection %04d/%02d, every shop (%d active members): median %.0f ms of %d (%s)\n", y, m,
              static_cast<int>(SalaryBenchStaffIDs().size()), BenchMedian(whole), rounds,
              BenchLoadAverage().toUtf8().constData());

  struct TStep {
    const char* Name;
    std::function<void()> Call;
    std::vector<const char*> Items;
    std::vector<bool> Money;
    QString Sql;
  };
  const std::vector<TStep> steps = {
      {"return rates", [&] { salary->CollectReturnRates(&project); },
       {"新規再来率母数", "新規再来率", "再来固定率母数", "再来固定率", "固定再来率母数", "固定再来率", "総再来率母数", "総再来率"},
       {false, false, false, false, false, false, false, false}, SalaryBenchReturnRateSql(project)},
      {"return customers' sales", [&] { salary->CollectReturnSales(&project); },
       {"新規再来売上", "再来固定売上", "固定再来売上"}, {true, true, true}, SalaryBenchReturnSalesSql(project)},
      {"previous staff sales", [&] { salary->CollectPreviousStaffSales(&project); },
       {"前担当技術売上", "前担当店販売上", "前担当総売上", "前担当新規再来売上", "前担当新規客数", "前担当再来固定売上",
        "前担当再来客数", "前担当固定再来売上", "前担当固定客数"},
       {true, true, true, true, false, true, false, true, false}, SalaryBenchPreviousStaffSql(project)},
  };
  std::printf("%-26s %10s %10s %7s  %s\n", "step", "step ms", "anchor ms", "ratio", "figures");
  for (const TStep& step : steps) {
    const TBenchComparison c = BenchCompareWithShell(
        BenchDatabaseFile(), step.Sql, rounds, repeats,
        [&] {
          project.Scores()->Clear();
          step.Call();
        },
        [&] { return SalaryBenchRows(project, step.Items, step.Money); });
    std::printf("%-26s %10.1f %10.1f %7.2f  %s (%d rows; %s)\n", step.Name, c.ModuleMs, c.ShellMs,
                c.ShellMs > 0 ? c.ModuleMs / c.ShellMs : 0.0, c.Same ? "equal" : "DIFFER",
                static_cast<int>(c.Ours.size()), BenchLoadAverage().toUtf8().constData());
    if (!c.Same) {
      std::printf("  ours:      %s\n  statement: %s%s\n", c.Ours.mid(0, 3).join(QStringLiteral("  ")).toUtf8().constData(),
                  c.First.Rows.mid(0, 3).join(QStringLiteral("  ")).toUtf8().constData(),
                  c.First.Error.toUtf8().constData());
    }
    std::fflush(stdout);
  }
  FinalizeSalaryGlobals();
  BenchCloseSalon();
  return 0;
}
