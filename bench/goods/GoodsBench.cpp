// The goods data module on a large folder whose settled slips wrote their stock rows
// (vesmar_gendata --large --stock): the current stock of every item at every shop, and the
// eight work tables of a year of every shop, each beside one hand-written statement that
// the sqlite3 shell runs on the same file; and the item in/out totals (slip sales included,
// with their counts and money) and the item search "全く入出庫していない" of that year, the page's
// own statement, beside one statement each. The figures must agree (checked once, printed
// when they differ); then both are timed, interleaved round by round, and the medians and
// their ratio printed with the machine's load.
//
//   bench_goods [--large DIR | --root DIR] [--rounds N] [--repeats N]
//     --large DIR   the folder (made there by the generator, with stock, when it holds no
//                   data; a generated folder without stock rows gets them first, see
//                   GoodsBenchAddStock)
//     --root DIR    where to make it when --large is not given (DIR/large-stock); default: a
//                   temporary folder, removed afterwards
//     --rounds N    rounds of the interleaved timing (5)
//     --repeats N   calls (and shell runs) per round, one figure a call (10)

#include "bench/common/BenchArgs.h"
#include "bench/common/BenchSalon.h"
#include "bench/common/BenchShell.h"
#include "bench/gen/VesmarGenData.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/StockClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "database/DatabaseStatistics.h"
#include "database/goods/VesmarItemsDm.h"
#include "goods/totals/VesmarSearchItemFm.h"
#include "master/VesmarMasterDm.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbSession.h"
#include "slips/storage/VesmarSlipDm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct TGoodsBenchCase {
  QString Name;
  std::function<void()> Call;
  std::function<QStringList()> Figures;  // after a call, as the shell prints them
  QString Sql;
};

QString GoodsBenchNumber(double value) { return QString::number(value, 'f', 10); }

QString GoodsBenchKinds(const TIntSet& kinds) {
  QStringList members;
  for (int kind = 0; kind < 256; ++kind)
    if (kinds.Contains(kind)) members << QString::number(kind);
  return members.isEmpty() ? QStringLiteral("NULL") : members.join(u',');
}

QStringList GoodsBenchRows(TDbSession& session, const QString& sql) {
  QStringList rows;
  for (const auto& r : session.SelectRows(sql)) {
    QStringList fields;
    for (const QVariant& v : r) fields << v.toString();
    rows << fields.join(u'|');
  }
  return rows;
}

// A generated folder made without --stock gets its stock rows as that option would have
// written them: every settled slip with goods lines saved again through the goods module
// (SaveSlipStock, as the settled save with [Stock] DecStockBySlip does), and the stock-ins the
// generator writes (WriteGenDataStockIns: each month's sales and a few more).
void GoodsBenchAddStock(TDbSession& session) {
  if (session.SelectValue(QStringLiteral("SELECT COUNT(*) FROM Stock")).toLongLong() > 0) return;
  QElapsedTimer t;
  t.start();
  TDModuleItems* items = GetDModuleItems();
  const auto slips = session.SelectRows(QStringLiteral("SELECT ShopID, SlipID FROM Slip_I GROUP BY ShopID, SlipID ORDER BY 1, 2"));
  size_t done = 0;
  while (done < slips.size()) {
    TDbTransaction transaction(session);
    for (const size_t end = std::min(slips.size(), done + 2000); done < end; ++done) {
      auto slip = TVesmarSlip::New();
      if (GetDModuleSlip()->LoadSlip(slips[done][0].toInt(), slips[done][1].toInt(), slip.get(), false))
        items->SaveSlipStock(slip.get(), slips[done][0].toInt());
    }
    transaction.Commit();
  }
  const TDateTime first = session.SelectValue(QStringLiteral("SELECT MIN(\"Date\") FROM Slip")).toDouble();
  const TDateTime last = session.SelectValue(QStringLiteral("SELECT MAX(\"Date\") FROM Slip")).toDouble();
  const int stockIns = WriteGenDataStockIns(first, last);
  UpdateDatabaseStatistics(session, 0);
  std::printf("stock rows of %zu slips and %d stock-ins written in %.1f s\n", slips.size(), stockIns, t.elapsed() / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TBenchArgs args;
  args.Repeats = 10;
  if (!ParseBenchArgs(app.arguments(), args, "bench_goods [--large DIR | --root DIR] [--rounds N] [--repeats N]", false)) return 2;
  QTemporaryDir temp;
  QString large = BenchLargeFolder(args, temp.path(), QStringLiteral("large-stock"));
  const int rounds = args.Rounds, repeats = args.Repeats;
  TGenDataOptions options = LargeFolderOptions();
  options.Stock = true;
  if (!GenerateSalonFolderIfMissing(large, options, "bench_goods")) return 1;

  BenchOpenSalon(large);
  const QString file = BenchDatabaseFile();
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  TDModuleItems* items = GetDModuleItems();
  GoodsBenchAddStock(*session);

  // The day of the last stock row, and the twelve months to the end of its previous month.
  const TDateTime lastDay = std::floor(session->SelectValue(QStringLiteral("SELECT MAX(\"Date\") FROM Stock")).toDouble());
  const TDateTime end = EndOfTheMonth(IncMonth(lastDay, -1));
  const TDateTime start = StartOfTheMonth(IncMonth(end, -11));
  const QString after = GoodsBenchNumber(std::floor(end) + 1), from = GoodsBenchNumber(std::floor(start));
  const TItemTotalEnv& kinds = Environment->ItemTotal;

  std::vector<TGoodsBenchCase> cases;
  auto stock = std::make_shared<TVesmarStockHistoryList>();
  cases.push_back({QStringLiteral("在庫数 全店 全商品"), [=] { items->LoadStockList(stock.get(), 0, 9999, lastDay); },
                   [=] {
                     stock->SortByID();
                     QStringList rows;
                     for (const TVesmarStockHistory* m : *stock) rows << QStringLiteral("%1|%2").arg(m->ID()).arg(m->OldCount);
                     return rows;
                   },
                   QStringLiteral("SELECT ItemID, SUM(InCount) - SUM(OutCount) FROM Stock WHERE ShopID BETWEEN 0 AND 9999 "
                                  "AND \"Date\" < %1 GROUP BY ItemID ORDER BY ItemID")
                       .arg(GoodsBenchNumber(lastDay + 1))});

  const QString where = QStringLiteral("ShopID BETWEEN 0 AND 9999 AND \"Date\" >= %1 AND \"Date\" < %2").arg(from, after);
  const QString counted = where + QStringLiteral(" AND (IgnoreTotal IS NULL OR IgnoreTotal = 0)");
  cases.push_back(
      {QStringLiteral("入出庫集計表 1年 全店"),
       [=] {
         items->BuildStockTotalsForKinds(0, 9999, start, end, kinds.CountInKinds, kinds.PriceInKinds, kinds.CountOutKinds,
                                         kinds.PriceOutKinds, kinds.UsedOutKinds);
       },
       [=] {
         return GoodsBenchRows(
             *session,
             QStringLiteral(
                 "SELECT 1, ItemID, 0, InCount, 0 FROM temp.\"~StockTotal_InCount\" UNION ALL "
                 "SELECT 2, ItemID, 0, OutCount, 0 FROM temp.\"~StockTotal_OutCount\" UNION ALL "
                 "SELECT 3, ItemID, 0, InPrice, 0 FROM temp.\"~StockTotal_InPrice\" UNION ALL "
                 "SELECT 4, ItemID, 0, OutPrice, 0 FROM temp.\"~StockTotal_OutPrice\" UNION ALL "
                 "SELECT 5, ItemID, InKind, InCount, TotalIn FROM temp.\"~StockTotal_InKind\" UNION ALL "
                 "SELECT 6, ItemID, OutKind, OutCount, TotalOut FROM temp.\"~StockTotal_OutKind\" UNION ALL "
                 "SELECT 7, ItemID, 0, ItemCount, ItemSales FROM temp.\"~StockTotal_ItemSales\" UNION ALL "
                 "SELECT 8, ItemID, 0, UsedCount, UsedPrice FROM temp.\"~StockTotal_ItemUsed\" ORDER BY 1, 2, 3"));
       },
       QStringLiteral(
           "SELECT 1, ItemID, 0, SUM(InCount), 0 FROM Stock WHERE %1 AND InKind IN (%2) GROUP BY ItemID UNION ALL "
           "SELECT 2, ItemID, 0, SUM(OutCount), 0 FROM Stock WHERE %1 AND OutKind IN (%3) GROUP BY ItemID UNION ALL "
           "SELECT 3, ItemID, 0, SUM(TotalIn), 0 FROM Stock WHERE %1 AND InKind IN (%4) GROUP BY ItemID UNION ALL "
           "SELECT 4, ItemID, 0, SUM(TotalOut), 0 FROM Stock WHERE %1 AND OutKind IN (%5) GROUP BY ItemID UNION ALL "
           "SELECT 5, ItemID, InKind, SUM(InCount), SUM(TotalIn) FROM Stock WHERE %1 GROUP BY ItemID, InKind UNION ALL "
           "SELECT 6, ItemID, OutKind, SUM(OutCount), SUM(TotalOut) FROM Stock WHERE %1 GROUP BY ItemID, OutKind "
           "UNION ALL SELECT 7, ItemID, 0, SUM(\"Count\"), SUM(SalesWithoutTax) FROM Slip_I WHERE %7 GROUP BY ItemID "
           "UNION ALL SELECT 8, ItemID, 0, SUM(OutCount), SUM(TotalOut) FROM Stock WHERE %1 AND OutKind IN (%6) "
           "GROUP BY ItemID ORDER BY 1, 2, 3")
           .arg(counted, GoodsBenchKinds(kinds.CountInKinds), GoodsBenchKinds(kinds.CountOutKinds),
                GoodsBenchKinds(kinds.PriceInKinds), GoodsBenchKinds(kinds.PriceOutKinds),
                GoodsBenchKinds(kinds.UsedOutKinds), where)});

  // The in/out totals page with its box ticked: every row of the year that counts, with its
  // counts and money in and out.
  auto totals = std::make_shared<TVesmarStockHistoryList>();
  cases.push_back({QStringLiteral("入出庫集計 店販込 1年 全店"), [=] { items->LoadStockTotals(0, 9999, start, end, totals.get(), 2); },
                   [=] {
                     QStringList rows;
                     for (const TVesmarStockHistory* m : *totals)
                       rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                                   .arg(m->ShopID)
                                   .arg(m->ID())
                                   .arg(m->InCount)
                                   .arg(m->OutCount)
                                   .arg(m->GetInMoney().ToDouble(), 0, 'f', 4)
                                   .arg(m->GetOutMoney().ToDouble(), 0, 'f', 4);
                     return rows;
                   },
                   QStringLiteral("SELECT ShopID, ItemID, SUM(InCount), SUM(OutCount), ROUND(SUM(TotalIn), 4), "
                                  "ROUND(SUM(TotalOut), 4) FROM Stock WHERE %1 "
                                  "GROUP BY ShopID, ItemID ORDER BY ShopID, ItemID")
                       .arg(counted)});

  // The item search "全く入出庫していない": the three work tables it joins (every in kind, every
  // out kind but sales, the slip sales), then the search statement over the items.
  auto found = std::make_shared<QStringList>();
  cases.push_back(
      {QStringLiteral("商品検索 全く入出庫していない"),
       [=] {
         found->clear();
         int in = 0, out = 0;
         SearchItemConditions(0, in, out);
         TQuery& q = items->QueryFree;
         q.Close();
         q.SetSQLText(SearchItemStatement(in, out));
         q.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(0);
         q.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(9999);
         q.ParamByName(QStringLiteral("START")).SetAsDateTime(std::floor(start));
         q.ParamByName(QStringLiteral("AFTER")).SetAsDateTime(std::floor(end) + 1);
         q.Open();
         for (; !q.Eof(); q.Next()) *found << q.FieldByName(QStringLiteral("ItemID")).AsString();
         q.Close();
       },
       [=] {
         QList<int> ids;
         for (const QString& id : *found) ids << id.toInt();
         std::sort(ids.begin(), ids.end());
         QStringList rows;
         for (int id : ids) rows << QString::number(id);
         return rows;
       },
       QStringLiteral("SELECT M.ItemID FROM Menu_I M WHERE "
                      "COALESCE((SELECT SUM(InCount) FROM Stock WHERE %1 AND ItemID = M.ItemID AND InKind IN (0,1,2,3)), 0) <= 0 "
                      "AND COALESCE((SELECT SUM(OutCount) FROM Stock WHERE %1 AND ItemID = M.ItemID AND OutKind IN (0,2,3,4,5)), 0) <= 0 "
                      "AND COALESCE((SELECT SUM(\"Count\") FROM Slip_I WHERE %2 AND ItemID = M.ItemID), 0) <= 0 ORDER BY M.ItemID")
           .arg(counted, where)});

  const qint64 rows = session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Stock")).toLongLong();
  std::printf("%s: %lld stock rows; %d rounds of %d calls; load %s\n", large.toUtf8().constData(),
              static_cast<long long>(rows), rounds, repeats, BenchLoadAverage().toUtf8().constData());
  std::printf("%-28s %12s %12s %7s  %s\n", "case", "module ms", "sqlite3 ms", "ratio", "figures");
  int differ = 0;
  for (const TGoodsBenchCase& c : cases) {
    const TBenchComparison r = BenchCompareWithShell(file, c.Sql, rounds, repeats, c.Call, c.Figures);
    const bool same = r.Same;
    const double m = r.ModuleMs, s = r.ShellMs;
    std::printf("%-28s %12.3f %12.3f %7.2f  %s\n", c.Name.toUtf8().constData(), m, s, s > 0 ? m / s : 0.0,
                same ? qPrintable(QStringLiteral("same (%1 rows)").arg(r.Ours.size()))
                     : qPrintable(QStringLiteral("DIFFER: %1 rows / %2 rows %3")
                                      .arg(r.Ours.size())
                                      .arg(r.First.Rows.size())
                                      .arg(r.First.Error)));
    std::fflush(stdout);
    if (!same) ++differ;
  }
  std::printf("load %s\n", BenchLoadAverage().toUtf8().constData());
  BenchCloseSalon();
  return differ == 0 ? 0 : 3;
}
