// bench_salary_scores DIR [--rounds N] [--repeats N]: the salary score collection of the last
// whole month of a generated salon over every shop (DIR: a copy of the salon, since the
// collection writes its logs into the salon's log folder). The whole collection is timed,
// then each of its three heaviest steps (the return rates, the return customers' sales, the
// previous staff member's sales) beside one hand-written statement of the same figures in the
// sqlite3 shell: the step's figures of every active salary staff member and the statement's
// are compared first ("figures equal"), then rounds of calls and of statement runs, in turn,
// give the medians of one call and of one statement and their ratio. The machine's load is
// printed with them, and beside the collection's time the CPU time the process spent on it: on
// a shared machine a pinned core is shared as well, and the CPU time shows the work without the
// waits for the core.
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
#include <ctime>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

namespace {

double SalaryBenchCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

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
  const QString within = s.DaysOfReturnRate > 0 ? QStringLiteral(" AND CAST(Span AS INTEGER)<=%1").arg(s.DaysOfReturnRate) : QString();
  QString kinds;
  for (const char* t : {"T=1", "T=2", "T=3", "1"})
    kinds += QStringLiteral(", SUM(%1), CASE WHEN SUM(%1)>0 THEN 100.0*SUM(%1 AND Span IS NOT NULL%2)/SUM(%1) ELSE 0 END")
                 .arg(QLatin1String(t), within);
  return QStringLiteral("WITH %1 SELECT StaffID%2 FROM rs WHERE StaffID IN (%3) GROUP BY StaffID ORDER BY StaffID")
      .arg(BenchReturnSpansSql(start, end, s.VisitTypeOfReturnRate), kinds, SalaryBenchIDList());
}

// The return customers' sales: the month's slips (no claim, no shop customer), each customer's
// latest slip (no claim) before the last of his month's slips and the slips of real customers
// on that day; per member of the month the technique sales of the month's slips of customers
// whose previous slip was a new (1), returning (2) or regular (3) customer's, within the cycle of
// the setting. The month's customers are taken first, each one's earlier slips read through the
// index by customer and day.
QString SalaryBenchReturnSalesSql(const TVesmarSalaryProject& project) {
  const TSalaryEnv& s = Environment->Salary;
  QString kinds;
  QStringList any;
  for (int t = 1; t <= 3; ++t) {
    const QString sum = QStringLiteral("IFNULL(SUM(CASE WHEN R.CustomerTypeID=%1 THEN P2.TS END), 0)").arg(t);
    kinds += QStringLiteral(", printf('%.4f', %1)").arg(sum);
    any << sum + QStringLiteral("<>0");
  }
  return QStringLiteral(
             "WITH P1 AS MATERIALIZED (SELECT StaffID, CustomerShopID AS CS, CustomerID AS CI, \"Date\" AS D, TechSalesWithoutTax "
             "AS TS, MAX(\"Date\") OVER (PARTITION BY CustomerShopID, CustomerID) AS PeriodLast FROM Slip_R WHERE \"Date\" BETWEEN "
             "%1 AND %2 AND IsClaim=0 AND IsShopCustomer=0), "
             "P2 AS MATERIALIZED (SELECT P1.*, (SELECT MAX(R.\"Date\") FROM Slip_R R WHERE R.CustomerShopID=P1.CS AND "
             "R.CustomerID=P1.CI AND R.\"Date\"<P1.PeriodLast AND R.IsClaim=0) AS LastDate FROM P1) "
             "SELECT P2.StaffID%3 FROM P2 JOIN Slip_R R ON R.CustomerShopID=P2.CS AND R.CustomerID=P2.CI AND R.\"Date\"=P2.LastDate "
             "WHERE R.IsClaim=0 AND R.IsShopCustomer=0 AND P2.D-R.\"Date\"<=%4 AND R.CustomerTypeID BETWEEN 1 AND 3 AND "
             "P2.StaffID IN (%5) GROUP BY P2.StaffID HAVING %6 ORDER BY P2.StaffID")
      .arg(SalaryBenchDate(project.ScoreStartDate), SalaryBenchDate(project.ScoreEndDate), kinds)
      .arg(s.DaysOfReturnRate)
      .arg(SalaryBenchIDList(), any.join(QStringLiteral(" OR ")));
}

// The previous staff member's sales: per member who served a customer's last visit of a visit
// type before her last of the month (no claim; the visits of real customers on that day), the
// sales of her visits of the month of that type (within the days of the setting, when it sets
// any), all of them and by the customer type of the previous visit, with their counts. The
// month's customers first, their earlier visits of the type read backwards through the visits'
// index by customer, visit type and day to the first that is no claim, the visits of the
// previous day through the same index.
QString SalaryBenchPreviousStaffSql(const TVesmarSalaryProject& project) {
  const int limit = Environment->Salary.LastStaffLimitDays;
  QString kinds;
  QStringList any{QStringLiteral("IFNULL(SUM(P2.TS), 0)<>0"), QStringLiteral("IFNULL(SUM(P2.ITS), 0)<>0"),
                  QStringLiteral("IFNULL(SUM(P2.TS+P2.ITS), 0)<>0")};
  for (int t = 1; t <= 3; ++t) {
    const QString sum = QStringLiteral("IFNULL(SUM(CASE WHEN V.CustomerTypeID=%1 THEN P2.TS END), 0)").arg(t);
    kinds += QStringLiteral(", printf('%.4f', %1), SUM(V.CustomerTypeID=%2)").arg(sum).arg(t);
    any << sum + QStringLiteral("<>0") << QStringLiteral("SUM(V.CustomerTypeID=%1)<>0").arg(t);
  }
  return QStringLiteral(
             "WITH P1 AS MATERIALIZED (SELECT CustomerShopID AS CS, CustomerID AS CI, VisitTypeID AS VT, \"Date\" AS D, "
             "TechSalesWithoutTax AS TS, ItemSalesWithoutTax AS ITS, MAX(\"Date\") OVER (PARTITION BY CustomerShopID, CustomerID, "
             "VisitTypeID) AS PeriodLast FROM Slip_V WHERE \"Date\" BETWEEN %1 AND %2 AND IsClaim=0 AND IsShopCustomer=0), "
             "P2 AS MATERIALIZED (SELECT P1.*, (SELECT MAX(L.\"Date\") FROM Slip_V L WHERE L.CustomerShopID=P1.CS AND "
             "L.CustomerID=P1.CI AND L.VisitTypeID=P1.VT AND L.\"Date\"<P1.PeriodLast AND L.IsClaim=0) AS LastDate FROM P1) "
             "SELECT V.StaffID, printf('%.4f', IFNULL(SUM(P2.TS), 0)), printf('%.4f', IFNULL(SUM(P2.ITS), 0)), "
             "printf('%.4f', IFNULL(SUM(P2.TS+P2.ITS), 0))%3 FROM P2 JOIN Slip_V V ON V.CustomerShopID=P2.CS AND "
             "V.CustomerID=P2.CI AND V.VisitTypeID=P2.VT AND V.\"Date\"=P2.LastDate WHERE V.IsClaim=0 "
             "AND V.IsShopCustomer=0%4 AND V.StaffID IN (%5) GROUP BY V.StaffID HAVING %6 ORDER BY V.StaffID")
      .arg(SalaryBenchDate(project.ScoreStartDate), SalaryBenchDate(project.ScoreEndDate), kinds,
           limit >= 1 ? QStringLiteral(" AND P2.D-V.\"Date\"<=%1").arg(limit) : QString(), SalaryBenchIDList(),
           any.join(QStringLiteral(" OR ")));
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

  std::vector<double> whole, cpu;
  for (int r = 0; r < rounds; ++r) {
    QElapsedTimer t;
    t.start();
    const double cpuStart = SalaryBenchCpuMs();
    salary->CollectStaffScores(&project, true);
    cpu.push_back(SalaryBenchCpuMs() - cpuStart);
    whole.push_back(t.nsecsElapsed() / 1e6);
  }
  std::printf("salary score collection %04d/%02d, every shop (%d active members): median %.0f ms of %d, CPU %.0f ms (%s)\n",
              y, m, static_cast<int>(SalaryBenchStaffIDs().size()), BenchMedian(whole), rounds, BenchMedian(cpu),
              BenchLoadAverage().toUtf8().constData());

  // Each step of the collection on its own, in the collection's order (the tax type of the
  // month as the whole collection left it): where the time of a collection goes.
  {
    using TCall = void (TDModuleSalary::*)(TVesmarSalaryProject*);
    const std::pair<const char*, TCall> parts[] = {
        {"customer counts", &TDModuleSalary::CollectCustomerCounts},
        {"customer type sales", &TDModuleSalary::CollectCustomerTypeSales},
        {"introductions", &TDModuleSalary::CollectIntroductions},
        {"approach values", &TDModuleSalary::CollectApproachValues},
        {"work values", &TDModuleSalary::CollectWorkValues},
        {"return rates", &TDModuleSalary::CollectReturnRates},
        {"return customers' sales", &TDModuleSalary::CollectReturnSales},
        {"daily values", &TDModuleSalary::CollectDailyValues},
        {"previous staff sales", &TDModuleSalary::CollectPreviousStaffSales},
        {"shop sales", &TDModuleSalary::CollectShopSales},
        {"distributed sales", &TDModuleSalary::CollectDistributedSales},
        {"working time", &TDModuleSalary::CollectWorkTime},
        {"sales without approach", &TDModuleSalary::CollectSalesWithoutApproach},
        {"targets", &TDModuleSalary::CollectTargets},
        {"shop productivity", &TDModuleSalary::CollectShopProductivity},
        {"ranks", &TDModuleSalary::CollectRankValues},
        {"menu ratios", &TDModuleSalary::CollectMenuRatios},
        {"chain add-ons", &TDModuleSalary::CollectChainAddOnScores},
        {"visit type values", &TDModuleSalary::CollectVisitTypeValues},
    };
    std::vector<std::vector<double>> times(std::size(parts));
    for (int r = 0; r < rounds; ++r) {
      project.Scores()->Clear();
      for (size_t i = 0; i < std::size(parts); ++i) {
        QElapsedTimer t;
        t.start();
        (salary->*parts[i].second)(&project);
        times[i].push_back(t.nsecsElapsed() / 1e6);
      }
    }
    double sum = 0;
    for (size_t i = 0; i < std::size(parts); ++i) {
      std::printf("  %-26s %8.1f ms\n", parts[i].first, BenchMedian(times[i]));
      sum += BenchMedian(times[i]);
    }
    std::printf("  %-26s %8.1f ms (%s)\n", "the steps' medians", sum, BenchLoadAverage().toUtf8().constData());
  }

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
