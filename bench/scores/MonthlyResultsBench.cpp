// The day results of the monthly targets module for one month of a generated salon: for
// every shop the counts and sales (Slip_R) and the approach sales (Slip_Ap), for every staff
// member the counts and sales (Slip_V), the approach sales and the distributed sales
// (Slip_Ms), each kind read through TDModuleMonthly as the target analysis reads it (one
// month's day list per shop or staff member), against one hand-written GROUP BY Date
// statement giving the same figures in the sqlite3 shell on the same file (the shell's own
// timer: its start is not counted). Both are run several times; the medians and their ratio are
// printed, and the figures are compared line by line.
//
//   bench_monthly_results <installation folder> [year month] [runs]
//
// The folder is one vesmar_gendata made (for example with --large). The month defaults to
// the last whole month before the folder's latest slip. When the month has no approach
// records or staff shares, the set-up gives every fourth slip of the month an approach and
// every technique line without one its slip's staff member, through the master and slip
// data modules (LoadSlip, SaveSlip), before anything is timed.

#include "bench/common/BenchShell.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "master/VesmarMasterDm.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/DateUtils.h"
#include "scores/targets/VesmarMonthlyDm.h"
#include "slips/storage/VesmarSlipDm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct TMonthlyBenchMonth {
  TDateTime First = 0;
  TDateTime Last = 0;
};

QString MonthlyBenchMoney(Currency c) { return QString::number(c.ToDouble(), 'f', 4); }

QString MonthlyBenchDay(TDateTime d) { return QString::number(static_cast<qint64>(d)); }

double MonthlyBenchMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::vector<int> MonthlyBenchIDs(TDbSession& s, const QString& column, const QString& table,
                                 const TMonthlyBenchMonth& m) {
  std::vector<int> ids;
  for (const auto& row : s.SelectRows(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE \"Date\" BETWEEN ? AND ? "
                                                     "AND %1 IS NOT NULL ORDER BY %1")
                                          .arg(column, table),
                                      {m.First, m.Last}))
    ids.push_back(row[0].toInt());
  return ids;
}

// Every fourth slip of the month gets an approach for its first technique line, and every
// technique line without a staff share its slip's staff member; saved through the slip module.
void MonthlyBenchFillMonth(TDbSession& s, const TMonthlyBenchMonth& m, bool approaches, bool shares) {
  QElapsedTimer t;
  t.start();
  const auto slips = s.SelectRows(
      QStringLiteral("SELECT ShopID, SlipID FROM Slip_R WHERE \"Date\" BETWEEN ? AND ? ORDER BY ShopID, SlipID"),
      {m.First, m.Last});
  TDModuleSlip* dm = GetDModuleSlip();
  int saved = 0, approached = 0;
  TDbTransaction tx(s);
  for (size_t i = 0; i < slips.size(); ++i) {
    auto slip = TVesmarSlip::New();
    if (!dm->LoadSlip(slips[i][0].toInt(), slips[i][1].toInt(), slip.get(), false)) continue;
    TStaff* staff = slip->SlipStaff;
    bool changed = false;
    for (TVesmarSlipItem* line : *slip->Techs()) {
      if (!staff && !line->Staffs.empty()) staff = line->Staffs[0];
      if (shares && !line->Staffs.empty() && !line->Staffs[0] && staff) {
        line->Staffs[0] = staff;
        changed = true;
      }
    }
    if (approaches && i % 4 == 0 && staff && slip->Techs()->Count() > 0) {
      TVesmarApproachItem* ap = slip->Approaches()->AddMenuItem(slip->Techs()->GetItem(0));
      ap->Staff = staff;
      ap->ApSales = slip->Techs()->GetItem(0)->Price;
      ++approached;
      changed = true;
    }
    if (changed && dm->SaveSlip(slip.get(), false) > 0) ++saved;
  }
  tx.Commit();
  std::printf("set-up: %d of %zu slips saved again (%d approaches) in %.1f s\n", saved, slips.size(), approached,
              t.elapsed() / 1000.0);
}

// The module's figures as lines "owner|day|figures...", days without data left out.
using TMonthlyBenchLines = QStringList;
using TMonthlyBenchFormat = std::function<QString(const TShopResult&)>;

void MonthlyBenchCollect(TMonthlyBenchLines& lines, int owner, const TShopDailyDataList& days,
                         const TMonthlyBenchFormat& format) {
  for (TShopDailyData* day : days)
    if (day->Result()->HasData) lines << QString::number(owner) + u'|' + MonthlyBenchDay(day->Date) + u'|' + format(*day->Result());
}

// The statement's rows and its own time in the shell (its start not counted, as the module's
// figure counts no start either).
QStringList MonthlyBenchShell(const QString& file, const QString& sql, double& seconds) {
  const TBenchShellRun run = RunShellStatement(file, sql, 1);
  if (!run.Error.isEmpty()) std::fprintf(stderr, "sqlite3: %s\n", qPrintable(run.Error));
  seconds = run.StatementSeconds;
  return run.Rows;
}

// The module's lines of one run; seconds gets the time of the results reads alone (the day
// lists are made outside it).
struct TMonthlyBenchCase {
  const char* Name;
  std::function<TMonthlyBenchLines(double& seconds)> Module;
  QString Sql;
};

void MonthlyBenchRun(const TMonthlyBenchCase& c, const QString& file, int runs) {
  std::vector<double> ours, shell;
  TMonthlyBenchLines moduleLines;
  QStringList shellLines;
  for (int i = 0; i < runs; ++i) {
    double seconds = 0;
    moduleLines = c.Module(seconds);
    ours.push_back(seconds);
    shellLines = MonthlyBenchShell(file, c.Sql, seconds);
    shell.push_back(seconds);
  }
  moduleLines.sort();
  shellLines.sort();
  const double a = MonthlyBenchMedian(ours), b = MonthlyBenchMedian(shell);
  std::printf("%-26s module %7.3f s   sqlite3 %7.3f s   ratio %.2f   %lld lines %s\n", c.Name, a, b, b > 0 ? a / b : 0.0,
              static_cast<long long>(moduleLines.size()), moduleLines == shellLines ? "equal" : "DIFFER");
  if (moduleLines != shellLines)
    for (qsizetype i = 0; i < std::min<qsizetype>(3, std::max(moduleLines.size(), shellLines.size())); ++i)
      std::printf("  module [%s]  sqlite3 [%s]\n", qPrintable(moduleLines.value(i)), qPrintable(shellLines.value(i)));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "bench_monthly_results <installation folder> [year month] [runs]\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  const int runs = argc > 4 ? std::max(1, atoi(argv[4])) : 5;
  InitializeEnvironments({}, root);
  InstallDataFolderSettings();
  GetDModuleMaster();
  const QString folder = Environment->DatabaseDir;
  auto session = TDbSession::ForFolder(folder);
  const QString file = session->FileName();

  TMonthlyBenchMonth month;
  int year = 0, mon = 0;
  if (argc > 3) {
    year = atoi(argv[2]);
    mon = atoi(argv[3]);
  } else {
    const TDateTime latest = session->SelectValue(QStringLiteral("SELECT MAX(\"Date\") FROM Slip_R")).toDouble();
    int d = 0;
    DecodeDate(IncMonth(StartOfTheMonth(latest), -1), year, mon, d);
  }
  month.First = EncodeDate(year, mon, 1);
  month.Last = EndOfTheMonth(month.First);
  std::printf("month %04d-%02d of %s\n", year, mon, qPrintable(file));

  const auto count = [&](const char* table) {
    return session
        ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"Date\" BETWEEN ? AND ?").arg(QString::fromLatin1(table)),
                      {month.First, month.Last})
        .toInt();
  };
  const bool needApproaches = count("Slip_Ap") == 0, needShares = count("Slip_Ms") == 0;
  if (needApproaches || needShares) MonthlyBenchFillMonth(*session, month, needApproaches, needShares);
  std::printf("month rows: Slip_R %d, Slip_V %d, Slip_Ap %d, Slip_Ms %d\n", count("Slip_R"), count("Slip_V"),
              count("Slip_Ap"), count("Slip_Ms"));

  TDModuleMonthly* dm = GetDModuleMonthly();
  const std::vector<int> shops = MonthlyBenchIDs(*session, QStringLiteral("ShopID"), QStringLiteral("Slip_R"), month);
  const std::vector<int> apShops = MonthlyBenchIDs(*session, QStringLiteral("ShopID"), QStringLiteral("Slip_Ap"), month);
  const std::vector<int> visitStaff = MonthlyBenchIDs(*session, QStringLiteral("StaffID"), QStringLiteral("Slip_V"), month);
  const std::vector<int> apStaff = MonthlyBenchIDs(*session, QStringLiteral("StaffID"), QStringLiteral("Slip_Ap"), month);
  const std::vector<int> shareStaff = MonthlyBenchIDs(*session, QStringLiteral("StaffID"), QStringLiteral("Slip_Ms"), month);

  // Owners the day lists are made for: the master's, or stand-ins for IDs it lacks.
  std::vector<std::unique_ptr<TShop>> ownShops;
  std::vector<std::unique_ptr<TStaff>> ownStaff;
  const auto shopOf = [&](int id) {
    if (TShop* s = ShopList->FindByID(id)) return s;
    ownShops.push_back(TShop::NewWithID(id, QString()));
    return ownShops.back().get();
  };
  const auto staffOf = [&](int id) {
    if (TStaff* s = AllStaffList->FindByID(id)) return s;
    ownStaff.push_back(TStaff::NewWithID(id, QString()));
    return ownStaff.back().get();
  };
  const auto shopDays = [&](int shopID) {
    auto days = std::make_unique<TShopDailyDataList>(true);
    days->Shop = shopOf(shopID);
    days->Build(month.First, month.Last);
    return days;
  };
  const auto staffDays = [&]() {
    auto days = std::make_unique<TShopDailyDataList>(true);
    days->Build(month.First, month.Last);
    return days;
  };
  const TMonthlyBenchFormat normal = [](const TShopResult& r) {
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(MonthlyBenchMoney(r.TechSalesWithoutTax), MonthlyBenchMoney(r.ItemSalesWithoutTax),
             MonthlyBenchMoney(r.TotalSalesWithoutTax))
        .arg(r.TechCustomerCount)
        .arg(r.CustomerCount);
  };
  const TMonthlyBenchFormat approach = [](const TShopResult& r) {
    return MonthlyBenchMoney(r.TechApSales) + u'|' + MonthlyBenchMoney(r.ItemApSales);
  };
  const TMonthlyBenchFormat distribution = [](const TShopResult& r) {
    return MonthlyBenchMoney(r.DistTechSales) + u'|' + MonthlyBenchMoney(r.DistItemSales) + u'|' +
           MonthlyBenchMoney(r.DistTotalSales);
  };
  const auto perShop = [&](const std::vector<int>& ids, TResultKinds kind, const TMonthlyBenchFormat& format) {
    return [&, ids, kind, format](double& seconds) {
      TMonthlyBenchLines lines;
      for (int id : ids) {
        auto days = shopDays(id);
        QElapsedTimer t;
        t.start();
        dm->LoadShopDailyResults(days.get(), kind);
        seconds += t.nsecsElapsed() / 1e9;
        MonthlyBenchCollect(lines, id, *days, format);
      }
      return lines;
    };
  };
  const auto perStaff = [&](const std::vector<int>& ids, TResultKinds kind, const TMonthlyBenchFormat& format) {
    return [&, ids, kind, format](double& seconds) {
      TMonthlyBenchLines lines;
      for (int id : ids) {
        auto days = staffDays();
        TStaff* staff = staffOf(id);
        QElapsedTimer t;
        t.start();
        dm->LoadStaffDailyResults(staff, days.get(), kind);
        seconds += t.nsecsElapsed() / 1e9;
        MonthlyBenchCollect(lines, id, *days, format);
      }
      return lines;
    };
  };

  const QString range = QStringLiteral("\"Date\" BETWEEN %1 AND %2").arg(month.First).arg(month.Last);
  const QString money = QStringLiteral("printf('%.4f', COALESCE(SUM(%1), 0))");
  const auto m = [&](const QString& column) { return money.arg(column); };
  // Approach days: one line per owner and day with both item types side by side.
  const QString approachSql =
      QStringLiteral(
          "SELECT %1, CAST(\"Date\" AS INTEGER), %2, %3 FROM Slip_Ap WHERE %4 AND ItemType IN (0, 1) "
          "GROUP BY %1, \"Date\"")
          .arg(u"%OWNER%"_qs, m(u"CASE WHEN ItemType = 0 THEN ApSales END"_qs),
               m(u"CASE WHEN ItemType = 1 THEN ApSales END"_qs), range);
  const TMonthlyBenchCase cases[] = {
      {"shop counts and sales", perShop(shops, ResultNormal, normal),
       QStringLiteral("SELECT ShopID, CAST(\"Date\" AS INTEGER), %1, %2, %3, "
                      "SUM(CASE WHEN TechCount <> 0 THEN 1 ELSE 0 END), "
                      "COUNT(*) - SUM(CASE WHEN IsClaim <> 0 THEN 1 ELSE 0 END) FROM Slip_R WHERE %4 "
                      "GROUP BY ShopID, \"Date\"")
           .arg(m(u"TechSalesWithoutTax"_qs), m(u"ItemSalesWithoutTax"_qs), m(u"TotalSalesWithoutTax"_qs), range)},
      {"shop approaches", perShop(apShops, ResultApproach, approach),
       QString(approachSql).replace(u"%OWNER%"_qs, u"ShopID"_qs)},
      {"staff counts and sales", perStaff(visitStaff, ResultNormal, normal),
       QStringLiteral("SELECT StaffID, CAST(\"Date\" AS INTEGER), %1, %2, printf('%.4f', COALESCE(SUM(TechSalesWithoutTax), 0) "
                      "+ COALESCE(SUM(ItemSalesWithoutTax), 0)), SUM(CASE WHEN TechCount <> 0 THEN 1 ELSE 0 END), "
                      "COUNT(*) - SUM(CASE WHEN IsClaim <> 0 THEN 1 ELSE 0 END) FROM Slip_V WHERE %3 "
                      "GROUP BY StaffID, \"Date\"")
           .arg(m(u"TechSalesWithoutTax"_qs), m(u"ItemSalesWithoutTax"_qs), range)},
      {"staff approaches", perStaff(apStaff, ResultApproach, approach),
       QString(approachSql).replace(u"%OWNER%"_qs, u"StaffID"_qs)},
      {"staff distributed sales", perStaff(shareStaff, ResultDistribution, distribution),
       QStringLiteral("SELECT StaffID, CAST(\"Date\" AS INTEGER), %1, %2, printf('%.4f', "
                      "COALESCE(SUM((1 - ItemType) * StaffSales), 0) + COALESCE(SUM(ItemType * StaffSales), 0)) "
                      "FROM Slip_Ms WHERE %3 GROUP BY StaffID, \"Date\"")
           .arg(m(u"(1 - ItemType) * StaffSales"_qs), m(u"ItemType * StaffSales"_qs), range)},
  };
  std::printf("%zu shops, %zu staff members with visits, %d runs each (medians)\n", shops.size(), visitStaff.size(),
              runs);
  for (const TMonthlyBenchCase& c : cases) MonthlyBenchRun(c, file, runs);

  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  FinalizeEnvironments();
  return 0;
}
