// The return rates on a large folder, each beside one hand-written statement (window
// functions) that the sqlite3 shell runs on the same file; the figures must agree, then both
// are timed, interleaved round by round, and the medians and their ratio printed.
//
//   bench_returnrate --large DIR [--rounds N] [--repeats N] [--case TEXT]
//
// Cases:
//   - the return-rate page's first load of the customer-type sheet over six months of every
//     shop and visit type (the period tables under the wait window, then the sheet), against
//     the same hand statement as the sheet's case below;
//   - the page's lost list of a large cell (the March-like month before last, every
//     customer type, the first band) with the customers read, against the visitors of the
//     month less those whose next visit came within the band (compared by their keys, timed
//     with their customer records, as the list holds them);
//   - the page's period tables of six months at every shop with the customer-type sheet
//     counted from them (BuildWorkTables + CountByCustomerType), against the visits per
//     month and customer type and the returns per band;
//   - GetReturnRateByCustomerType for the last whole month, against the visits per customer
//     type and those with a later visit of the same visit type.
// Rows are "|"-joined as the shell prints them, in the statement's order.

#include "analyses/data/VesmarReturnRateDm.h"
#include "analyses/data/VesmarReturnRateSheets.h"
#include "analyses/pages/VesmarReturnRateFm.h"
#include "bench/common/BenchArgs.h"
#include "bench/common/BenchSalon.h"
#include "bench/common/BenchShell.h"
#include "core/model/CustomerMasters.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/search/VesmarSearch.h"
#include "master/VesmarMasterDm.h"
#include "platform/db/DbSession.h"
#include "reports/VesmarAnalyzes.h"
#include "reports/XvMonthEdit.h"
#include "shell/start/AnalysisHooks.h"
#include "ui/controls/StringGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QString ReturnRateBenchDate(TDateTime value) { return QString::number(value, 'f', 10); }

// Year and month of a day serial in the shell.
QString ReturnRateBenchYM(const QString& date) {
  return QStringLiteral(
             "CAST(strftime('%Y', %1 + 2415018.5) AS INTEGER)||'|'||CAST(strftime('%m', %1 + 2415018.5) "
             "AS INTEGER)")
      .arg(date);
}

// The customer-type sheet as rows "Y|M|type|0|visits" and "Y|M|type|cycle|returns in that
// band" (the grid's cumulative rows taken apart), zeros left out, ordered as the statement.
QStringList ReturnRateBenchSheetRows(const TStringGrid& grid) {
  struct TRow {
    int YM, Type, Cycle, Count;
  };
  std::vector<TRow> rows;
  for (int c = 2; c + 1 < grid.ColCount(); c += 2) {
    const int ym = static_cast<int>(ObjectInt(grid.Objects(c, 0)));
    int previous = 0;
    for (int r = 1; r < grid.RowCount(); ++r) {
      const int type = static_cast<int>(ObjectInt(grid.Objects(0, r)));
      const int kind = static_cast<int>(ObjectInt(grid.Objects(1, r)));
      if (type >= 99) continue;
      const int value = TReturnRateSheets::GetCellCount(&grid, c, r);
      if (kind == 99) {
        if (value) rows.push_back({ym, type, 0, value});
        previous = 0;
        continue;
      }
      if (value - previous) rows.push_back({ym, type, kind, value - previous});
      previous = value;
    }
  }
  std::sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) {
    return std::tie(a.YM, a.Type, a.Cycle) < std::tie(b.YM, b.Type, b.Cycle);
  });
  QStringList out;
  for (const TRow& r : rows)
    out << QStringLiteral("%1|%2|%3|%4|%5")
               .arg(r.YM / 100)
               .arg(r.YM % 100)
               .arg(r.Type)
               .arg(r.Cycle)
               .arg(r.Count);
  return out;
}

// Each slip's next day is the next distinct day of its customer's slips up to the end.
QString ReturnRateBenchSheetSql(TDateTime start, TDateTime end, const QString& types, const QString& cycles) {
  const QString s = ReturnRateBenchDate(start), e = ReturnRateBenchDate(end);
  return QStringLiteral(
             "WITH v AS (SELECT R.\"Date\" AS D, R.CustomerShopID AS CS, R.CustomerID AS CI, "
             "R.CustomerTypeID AS T "
             "FROM Slip_R R JOIN Customer C ON C.ShopID=R.CustomerShopID AND C.CustomerID=R.CustomerID "
             "WHERE R.\"Date\" BETWEEN %1 AND %2 AND R.IsClaim=0 AND R.IsShopCustomer=0 AND C.Sexuality IN "
             "(0,1) "
             "AND R.CustomerTypeID IN (%3)), "
             "d AS (SELECT DISTINCT CustomerShopID AS CS, CustomerID AS CI, \"Date\" AS D FROM Slip_R "
             "WHERE \"Date\" BETWEEN %1 AND %2), "
             "n AS (SELECT CS, CI, D, LEAD(D) OVER (PARTITION BY CS, CI ORDER BY D) AS N FROM d) "
             "SELECT YM, T, K, CNT FROM ("
             "SELECT %4 AS YM, v.D AS D0, T, 0 AS K, COUNT(*) AS CNT FROM v GROUP BY YM, T "
             "UNION ALL SELECT %4 AS YM, v.D AS D0, T, C.CycleID AS K, COUNT(*) FROM v JOIN n ON n.CS=v.CS "
             "AND "
             "n.CI=v.CI AND n.D=v.D JOIN Cycle C ON n.N-v.D BETWEEN C.MinDays AND C.MaxDays WHERE C.CycleID "
             "IN (%5) "
             "GROUP BY YM, T, K) ORDER BY MIN(D0) OVER (PARTITION BY YM), T, K")
      .arg(s, e, types, ReturnRateBenchYM(QStringLiteral("v.D")), cycles);
}

// The visitors of the month (every slip but claims and the shop's own customer, any sex) less
// those whose next day came within the band, as "shop|number" in that order; with records,
// their customer records whole in that order, as the list holds them.
QString ReturnRateBenchLostSql(TDateTime start, TDateTime end, TDateTime periodEnd, int cycleID, bool records = false) {
  return QStringLiteral(
             "WITH d AS (SELECT DISTINCT CustomerShopID AS CS, CustomerID AS CI, \"Date\" AS D FROM Slip_R "
             "WHERE \"Date\" BETWEEN %1 AND %3), "
             "n AS (SELECT CS, CI, D, LEAD(D) OVER (PARTITION BY CS, CI ORDER BY D) AS N FROM d), "
             "v AS (SELECT R.CustomerShopID AS CS, R.CustomerID AS CI, R.\"Date\" AS D FROM Slip_R R JOIN Customer C "
             "ON C.ShopID=R.CustomerShopID AND C.CustomerID=R.CustomerID WHERE R.\"Date\" BETWEEN %1 AND %2 AND "
             "R.IsClaim=0 AND R.IsShopCustomer=0) "
             "%5 FROM (SELECT CS, CI FROM v EXCEPT SELECT v.CS, v.CI FROM v JOIN n ON n.CS=v.CS AND "
             "n.CI=v.CI AND n.D=v.D JOIN Cycle C ON n.N-v.D BETWEEN C.MinDays AND C.MaxDays WHERE C.CycleID<=%4) K%6 "
             "ORDER BY CS, CI")
      .arg(ReturnRateBenchDate(start), ReturnRateBenchDate(end), ReturnRateBenchDate(periodEnd))
      .arg(cycleID)
      .arg(records ? QStringLiteral("SELECT R.*") : QStringLiteral("SELECT CS||'|'||CI"),
           records ? QStringLiteral(" JOIN Customer R ON R.ShopID=K.CS AND R.CustomerID=K.CI") : QString());
}

// The page's customer-type sheet as the sheet's rows (the total pair left out).
QStringList ReturnRateBenchPageRows(const TStringGrid& grid) {
  QStringList rows = ReturnRateBenchSheetRows(grid);
  rows.erase(std::remove_if(rows.begin(), rows.end(), [](const QString& r) { return r.startsWith(QStringLiteral("0|")); }),
             rows.end());
  return rows;
}

QString ReturnRateBenchMonthSql(TDateTime start, TDateTime end) {
  return QStringLiteral(
             "WITH d AS (SELECT DISTINCT CustomerShopID AS CS, CustomerID AS CI, VisitTypeID AS VT, \"Date\" "
             "AS D "
             "FROM Slip_V WHERE \"Date\">=%1), "
             "n AS (SELECT CS, CI, VT, D, LEAD(D) OVER (PARTITION BY CS, CI, VT ORDER BY D) AS N FROM d) "
             "SELECT V.CustomerTypeID, COUNT(*), SUM(n.N IS NOT NULL) FROM Slip_V V JOIN n ON "
             "n.CS=V.CustomerShopID "
             "AND n.CI=V.CustomerID AND n.VT=V.VisitTypeID AND n.D=V.\"Date\" WHERE V.\"Date\" BETWEEN %1 "
             "AND %2 "
             "AND V.IsClaim=0 AND V.IsShopCustomer=0 GROUP BY V.CustomerTypeID ORDER BY 1")
      .arg(ReturnRateBenchDate(start), ReturnRateBenchDate(end));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TBenchArgs args;
  args.Rounds = 3;
  args.Repeats = 1;
  const char* usage = "bench_returnrate --large DIR [--rounds N] [--repeats N] [--case TEXT]";
  if (!ParseBenchArgs(app.arguments(), args, usage)) return 2;
  if (args.Large.isEmpty()) {
    std::fprintf(stderr, "%s\n", usage);
    return 2;
  }
  const QString large = args.Large;
  BenchOpenSalon(large);
  GetDModuleMaster()->LoadCycleList(CycleList);
  InstallAnalysisHooks();
  const QString file = BenchDatabaseFile();
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);

  const TDateTime lastSlip =
      session->SelectValue(QStringLiteral("SELECT MAX(\"Date\") FROM Slip")).toDouble();
  const TDateTime monthStart = StartOfTheMonth(IncMonth(lastSlip, -1));
  const TDateTime monthEnd = EndOfTheMonth(monthStart);
  const TDateTime halfYearStart = IncMonth(monthStart, -5);
  QStringList types, cycles;
  for (const TCustomerType* t : *CustomerTypeList) types << QString::number(t->ID());
  for (const TCycle* c : *CycleList) cycles << QString::number(c->ID());
  const QString sheetSql = ReturnRateBenchSheetSql(halfYearStart, monthEnd + EncodeTime(23, 59, 59, 999),
                                                   types.join(u','), cycles.join(u','));

  // The page on every shop and visit type, the period ending with the last whole month.
  Environment->ApplicationKinds.Include(akOffice);
  TFormReturnRate* page = GetFormReturnRate();
  page->ComboShop->setCurrentIndex(page->ComboShop->count() - 1);
  page->ComboShopChange();
  page->ComboVisitType->setCurrentIndex(page->ComboVisitType->count() - 1);
  page->ComboVisitTypeChange();
  page->MBoxEnd->SetFromDate(monthStart);
  page->MBoxStart->SetFromDate(halfYearStart);
  // A large cell: every customer type of the month before the last, the first band.
  const TDateTime lostMonth = IncMonth(monthStart, -1);
  const int firstBand = CycleList->Count() > 0 ? CycleList->GetItem(0)->ID() : 0;
  const int lostCol = 2 + 2 * 4;
  QStringList lostKeys;

  TStringGrid grid;
  struct TCase {
    QString Name;
    std::function<void()> Call;
    std::function<QStringList()> Figures;
    QString Sql;
    QString TimedSql;  // timed in place of Sql when given
  };
  const std::vector<TCase> cases = {
      {QStringLiteral("再来率集計 顧客種別 初回 6ヶ月 全店"),
       [&] { page->MBoxStartMonthChange(); },
       [&] { return ReturnRateBenchPageRows(*page->GridCustomerType); }, sheetSql, QString()},
      {QStringLiteral("再来率集計 失客一覧 全店 総客 1ヶ月目"),
       [&] {
         TStringGrid* g = page->GridCustomerType;
         int row = -1;
         for (int r = 1; r < g->RowCount(); ++r)
           if (ObjectInt(g->Objects(0, r)) == 99 && ObjectInt(g->Objects(1, r)) == firstBand) row = r;
         g->SetCol(lostCol);
         g->SetRow(row);
         std::unique_ptr<TCustomerSearchResult> result = page->BuildDrillDownList(true);
         GetDModuleCustomer()->SearchCustomers(result->Option()->GetSQL()->ToQStringList(), result->Customers());
         lostKeys.clear();
         for (const TCustomer* c : *result->Customers())
           lostKeys << QStringLiteral("%1|%2").arg(CustomerShopID(c)).arg(c->ID());
       },
       [&] {
         std::sort(lostKeys.begin(), lostKeys.end(), [](const QString& a, const QString& b) {
           return std::make_pair(a.section(u'|', 0, 0).toInt(), a.section(u'|', 1, 1).toInt()) <
                  std::make_pair(b.section(u'|', 0, 0).toInt(), b.section(u'|', 1, 1).toInt());
         });
         return lostKeys;
       },
       ReturnRateBenchLostSql(lostMonth, EndOfTheMonth(lostMonth) + EncodeTime(23, 59, 59, 999),
                              monthEnd + EncodeTime(23, 59, 59, 999), firstBand),
       // The list holds whole customer records: so does the statement timed.
       ReturnRateBenchLostSql(lostMonth, EndOfTheMonth(lostMonth) + EncodeTime(23, 59, 59, 999),
                              monthEnd + EncodeTime(23, 59, 59, 999), firstBand, true)},
      {QStringLiteral("再来率表 6ヶ月 全店 (作表と顧客区分)"),
       [&] {
         TReturnRateSheets sheets;
         sheets.StartDate = halfYearStart;
         sheets.EndDate = monthEnd;
         sheets.ShowWait = false;
         sheets.BuildWorkTables(nullptr);
         sheets.CountByCustomerType(&grid);
       },
       [&] { return ReturnRateBenchSheetRows(grid); }, sheetSql, QString()},
      {QStringLiteral("GetReturnRateByCustomerType 1ヶ月"),
       [&] {
         TQuery& q = GetDModuleReturnRate()->GetReturnRateByCustomerType(
             static_cast<uint16_t>(YearOf(monthStart)), static_cast<uint16_t>(MonthOf(monthStart)), 0, 0, 0);
         q.Open();
         q.Close();
       },
       [&] {
         QStringList rows;
         TQuery& q = GetDModuleReturnRate()->GetReturnRateByCustomerType(
             static_cast<uint16_t>(YearOf(monthStart)), static_cast<uint16_t>(MonthOf(monthStart)), 0, 0, 0);
         q.Open();
         for (; !q.Eof(); q.Next())
           rows << QStringLiteral("%1|%2|%3")
                       .arg(q.Fields(0).AsInteger())
                       .arg(q.Fields(1).AsInteger())
                       .arg(q.Fields(2).AsInteger());
         q.Close();
         std::sort(rows.begin(), rows.end(), [](const QString& a, const QString& b) {
           return a.section(u'|', 0, 0).toInt() < b.section(u'|', 0, 0).toInt();
         });
         return rows;
       },
       ReturnRateBenchMonthSql(monthStart, monthEnd + EncodeTime(23, 59, 59, 999)), QString()},
  };

  const qint64 slips = session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Slip")).toLongLong();
  std::printf("%s: %lld slips; %d rounds of %d; load %s\n", large.toUtf8().constData(),
              static_cast<long long>(slips), args.Rounds, args.Repeats, BenchLoadAverage().toUtf8().constData());
  std::printf("%-40s %12s %12s %7s  %s\n", "case", "module ms", "sqlite3 ms", "ratio", "figures");
  int differ = 0;
  ShowPage(page, nullptr);
  for (const TCase& c : cases) {
    if (!args.Only.isEmpty() && !c.Name.contains(args.Only)) continue;
    const TBenchComparison r =
        BenchCompareWithShell(file, c.Sql, args.Rounds, args.Repeats, c.Call, c.Figures, c.TimedSql);
    std::printf("%-40s %12.1f %12.1f %7.2f  %s\n", c.Name.toUtf8().constData(), r.ModuleMs, r.ShellMs,
                r.ShellMs > 0 ? r.ModuleMs / r.ShellMs : 0.0,
                r.Same ? qPrintable(QStringLiteral("same (%1 rows)").arg(r.Ours.size()))
                       : qPrintable(QStringLiteral("DIFFER: ") + r.Ours.mid(0, 8).join(u' ') + QStringLiteral(" / ") +
                                    r.First.Rows.mid(0, 8).join(u' ') + u' ' + r.First.Error));
    std::fflush(stdout);
    if (!r.Same) ++differ;
  }
  std::printf("load %s\n", BenchLoadAverage().toUtf8().constData());
  delete page;
  BenchCloseSalon();
  return differ == 0 ? 0 : 3;
}
