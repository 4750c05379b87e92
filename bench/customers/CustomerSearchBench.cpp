// The customer search on a large data folder: generates C customers (default 100,000) of
// shop 1 and S settled slips (default 1,000,000, one visit-type row each) over three years,
// then times (a) the default search (the last three months at the current shop), (b) a
// visit-count search (at least 3 visits in the period) and (c) the ranking data of a year,
// each through the customer data module and as one hand-written statement giving the same
// rows in the sqlite3 shell on the same file (its figure includes starting the shell), on a
// folder with the planner's statistics (taken when missing), after the background damage
// check of the start has ended. The figures are compared first (the customers found; every
// figure of each customer's ranking row); then the module and the shell take turns, round by
// round, and the medians (the statement's own time in the shell) and the machine's load are
// printed. It exits 3 when a figure differs.
//
//   bench_customer_search [customers] [slips] [folder] [rounds]   (a given folder is kept and
//   reused; 5 rounds unless given)

#include "bench/common/BenchShell.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/CustomerExInfoClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/search/VesmarSearch.h"
#include "database/DModuleNew.h"
#include "database/DatabaseStatistics.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Cp932.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

const TDateTime BenchToday = EncodeDate(2026, 3, 10);

void BenchGenerate(TDbSession& s, int customers, int slips) {
  std::mt19937 rng(7);
  TDbTransaction tx(s);
  for (int id = 0; id <= customers; ++id)
    s.ExecNative(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, CustomerKey, FamilyName, FirstName, Sexuality, "
                                "Birthday, IntroducedShopID, IntroducedCustomerID) VALUES (1, ?, ?, '客', ?, ?, 16, ?, ?)"),
                 {id, QStringLiteral("1-%1").arg(id), QString::number(id), id % 2,
                  id % 10 == 0 ? QVariant(1) : QVariant(), id % 10 == 0 ? QVariant(static_cast<int>(1 + rng() % customers)) : QVariant()});
  const TDateTime first = BenchToday - 3 * 365;
  for (int slip = 1; slip <= slips; ++slip) {
    const int customer = 1 + static_cast<int>(rng() % customers);
    const TDateTime date = first + static_cast<int>(rng() % (3 * 365));
    const int shop = 1 + slip % 2;
    const QString key = QStringLiteral("1-%1").arg(customer);
    const int staff = 1 + static_cast<int>(rng() % 10);
    const int taxType = 1 + static_cast<int>(rng() % 2);
    const double sales = 1000.0 * (1 + rng() % 10);
    s.ExecNative(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, IsShopCustomer, "
                                "CustomerKey, IsClaim, StaffID, NamedStaffID, TaxType, TaxRate, TechSalesWithoutTax, "
                                "ItemSalesWithoutTax, Status) VALUES (?, ?, ?, 1, ?, 0, ?, ?, ?, ?, ?, 0.1, ?, 0, 0)"),
                 {shop, slip, date, customer, key, slip % 50 == 0 ? 1 : 0, staff, slip % 3 ? QVariant(staff) : QVariant(),
                  taxType, sales});
    s.ExecNative(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, Status, \"Date\", CustomerShopID, "
                                "CustomerID, IsShopCustomer, CustomerKey, IsClaim, StaffID, TechSalesWithoutTax) "
                                "VALUES (?, ?, 1, 0, ?, 1, ?, 0, ?, ?, ?, ?)"),
                 {shop, slip, date, customer, key, slip % 50 == 0 ? 1 : 0, staff, sales});
  }
  tx.Commit();
}

// The module's call beside the statement: their figures compared first (every row, as
// "|"-joined fields in the statement's order), then rounds of the call and of the timed
// statement by turns (the statement's own time in the shell, one run a round); the medians
// beside each other with the machine's load. The timed statement reads what the call reads
// (whole customer records) where the compared one gives their keys and figures.
bool BenchCompare(const char* name, int rounds, const std::function<QStringList()>& call, const QString& file,
                  const QString& sql, const QString& timedSql) {
  QStringList ours;
  const TBenchComparison r = BenchCompareWithShell(file, sql, rounds, 1, [&] { ours = call(); }, [&] { return ours; }, timedSql);
  const double a = r.ModuleMs, b = r.ShellMs;
  std::printf("%-22s module %9.1f ms   sqlite3 %9.1f ms   ratio %.2f   %s   (%d rounds, load %s)\n", name, a, b,
              b > 0 ? a / b : 0.0,
              r.Same ? qPrintable(QStringLiteral("same (%1 rows, %2 cells)").arg(r.Ours.size()).arg(BenchCellCount(r.Ours)))
                     : qPrintable(QStringLiteral("DIFFER: ") + BenchFirstDifference(r.Ours, r.First.Rows) + u' ' + r.First.Error),
              rounds, BenchLoadAverage().toUtf8().constData());
  std::fflush(stdout);
  return r.Same;
}

// The customers of a search as "shop|number", in that order.
QStringList CustomerKeys(TCustomerSearchResult* result) {
  std::vector<std::pair<int, int>> keys;
  for (TCustomer* c : *result->Customers()) keys.push_back({CustomerShopID(c), c->ID()});
  std::sort(keys.begin(), keys.end());
  QStringList rows;
  for (const auto& [shop, id] : keys) rows << QStringLiteral("%1|%2").arg(shop).arg(id);
  return rows;
}

QString Money(Currency c) { return QString::number(c.ToDouble(), 'f', 4); }
QString Day(TDateTime d) { return QString::number(d, 'f', 6); }

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int customers = argc > 1 ? atoi(argv[1]) : 100000;
  const int slips = argc > 2 ? atoi(argv[2]) : 1000000;
  QTemporaryDir temp;
  const QString root = argc > 3 ? QString::fromLocal8Bit(argv[3]) : temp.path();
  const int rounds = argc > 4 ? std::max(1, atoi(argv[4])) : 5;
  QDir(root).mkpath(QStringLiteral("Database/Locks"));
  QFile ini(root + QStringLiteral("/Vesmar_J.ini"));
  ini.open(QIODevice::WriteOnly);
  ini.write("[General]\r\nCompanyID=7\r\nShopID=1\r\n");
  ini.close();
  TVesmarClock::SetFixedNow(BenchToday + 0.5);
  InitializeEnvironments({}, root);
  InstallDataFolderSettings();
  for (int id : {1, 2}) ShopList->Add(TShop::NewWithID(id, QStringLiteral("店%1").arg(id)).release());
  CurrentShop = ShopList->FindByID(1);
  VisitTypeList->Add(TVisitType::NewWithID(1, QStringLiteral("カット")).release());
  // The staff members the slips name (a ranking row shows the one of the last visit).
  for (int id = 1; id <= 10; ++id) AllStaffList->AddItem(TStaff::NewWithID(id, QStringLiteral("担当%1").arg(id)).release(), false);
  const QString folder = Environment->DatabaseDir;
  auto session = TDbSession::ForFolder(folder);
  const QString file = folder + u'/' + QString::fromLatin1(TDbSession::DatabaseFileName);
  QElapsedTimer t;
  if (!session->TableExists(QStringLiteral("Slip_R"))) {
    TDModuleNew creator(folder, [](const QString&) {}, {7, 1});
    for (const char* table : {"Customer.db", "Customer_Next.db", "Slip.db", "Slip_R.db", "Slip_V.db", "Slip_T.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    t.start();
    BenchGenerate(*session, customers, slips);
    std::printf("generated %d customers, %d slips in %.1f s\n", customers, slips, t.elapsed() / 1000.0);
  }
  // The searches are timed on a folder with the planner's statistics, as the start-up
  // maintenance keeps them.
  if (DatabaseStatisticsNeeded(*session)) {
    t.start();
    UpdateDatabaseStatistics(*session, 0);
    std::printf("statistics taken in %.1f s\n", t.elapsed() / 1000.0);
  }
  // As Vesmar_J at its start: the damage check on a connection of its own in the
  // background (otherwise the first write of the run, the first work table, makes it).
  TDbSession::StartDamageCheckInBackground(folder);
  TDbSession::WaitForBackgroundCheck(file);
  TDModuleCustomer* m = GetDModuleCustomer();
  const QString period = QStringLiteral("%1 AND %2").arg(BenchToday - 90).arg(BenchToday);

  // The customers of shop 1 with a visit of the period at shop 1, as keys and as whole records.
  const auto customersOf = [](const QString& select, const QString& condition) {
    return QStringLiteral("SELECT %1 FROM Customer C WHERE C.CustomerID>0 AND C.ShopID=1 AND C.CustomerKey COLLATE "
                          "BINARY IN (SELECT R.CustomerKey COLLATE BINARY FROM Slip_R R WHERE R.CustomerShopID=1 AND "
                          "R.ShopID=1 AND R.IsClaim=0 AND R.\"Date\" BETWEEN %2)%3")
        .arg(select, condition.section(u'#', 0, 0), condition.section(u'#', 1));
  };
  const QString keys = QStringLiteral("C.ShopID, C.CustomerID"), order = QStringLiteral(" ORDER BY 1, 2");
  int differ = 0;
  {  // (a) the default search
    const QString c = period + u'#';
    if (!BenchCompare(
            "default search", rounds,
            [m] {
              auto r = TCustomerSearchResult::New();
              r->Option()->StartDate = BenchToday - 90;
              m->RunSearch(r.get());
              return CustomerKeys(r.get());
            },
            file, customersOf(keys, c) + order, customersOf(QStringLiteral("C.*"), c)))
      ++differ;
  }
  {  // (b) at least 3 visits in the period (and a visit in it)
    const QString year = QStringLiteral("%1 AND %2").arg(BenchToday - 365).arg(BenchToday);
    const QString c = year + QStringLiteral(
                                 "# AND C.CustomerKey COLLATE BINARY IN (SELECT MAX(R.CustomerKey COLLATE BINARY) FROM "
                                 "Slip_R R WHERE R.CustomerShopID=1 AND R.IsClaim=0 AND R.\"Date\" BETWEEN %1 GROUP BY "
                                 "R.CustomerShopID, R.CustomerID HAVING COUNT(R.SlipID)>=3)")
                                 .arg(year);
    if (!BenchCompare(
            "visit-count search", rounds,
            [m] {
              auto r = TCustomerSearchResult::New();
              r->Option()->StartDate = BenchToday - 365;
              r->Option()->VisitCountInfo.Enabled = true;
              r->Option()->VisitCountInfo.Count = 3;
              m->RunSearch(r.get());
              return CustomerKeys(r.get());
            },
            file, customersOf(keys, c) + order, customersOf(QStringLiteral("C.*"), c)))
      ++differ;
  }
  {  // (c) the ranking data of a year: every figure of each customer's row
    const QString year = QStringLiteral("%1 AND %2").arg(BenchToday - 365).arg(BenchToday);
    const QString withTax = QStringLiteral("(CASE WHEN R.TaxType=1 THEN R.%1*(1+R.TaxRate) ELSE R.%1 END)");
    const QString tech = withTax.arg(QStringLiteral("TechSalesWithoutTax")), item = withTax.arg(QStringLiteral("ItemSalesWithoutTax"));
    // The period's visits of each customer, the staff member of the last of them, the visits of
    // all time of the shop's customers ranked, and the customers each introduced.
    const QString ranking =
        QStringLiteral(
            "WITH K AS MATERIALIZED (SELECT R.CustomerShopID, R.CustomerID, COUNT(R.SlipID) AS CNT, SUM(%2) AS TechSales, "
            "SUM(%3) AS ItemSales, MIN(R.\"Date\") AS MinDate, MAX(R.\"Date\") AS MaxDate, SUM(CASE WHEN "
            "IFNULL(R.NamedStaffID,0)<>0 THEN %2 ELSE 0 END) AS NamedSales FROM Slip_R R WHERE R.\"Date\" BETWEEN %1 AND "
            "R.IsClaim=0 AND R.IsShopCustomer=0 GROUP BY R.CustomerShopID, R.CustomerID), "
            "S AS (SELECT K.CustomerShopID, K.CustomerID, MAX(S.StaffID) AS StaffID FROM K JOIN Slip_R S ON "
            "K.CustomerShopID=S.CustomerShopID AND K.CustomerID=S.CustomerID AND K.MaxDate=S.\"Date\" WHERE S.IsClaim=0 "
            "AND S.IsShopCustomer=0 GROUP BY K.CustomerShopID, K.CustomerID), "
            "N AS (SELECT R.CustomerShopID, R.CustomerID, COUNT(*) AS Cnt, SUM(%2) AS Tech, SUM(%3) AS Item, "
            "MAX(R.\"Date\") AS MaxDate FROM Slip_R R WHERE R.IsClaim=0 AND R.CustomerShopID=1 AND R.CustomerID IN "
            "(SELECT CustomerID FROM K WHERE CustomerShopID=1) GROUP BY R.CustomerShopID, R.CustomerID), "
            "I AS (SELECT IntroducedShopID AS ShopID, IntroducedCustomerID AS CustomerID, COUNT(*) AS Cnt FROM Customer "
            "WHERE IntroducedCustomerID IS NOT NULL GROUP BY 1, 2) ")
            .arg(year, tech, item);
    const QString joins = QStringLiteral(
        " FROM K LEFT JOIN Customer C ON K.CustomerShopID=C.ShopID AND K.CustomerID=C.CustomerID LEFT JOIN S ON "
        "K.CustomerShopID=S.CustomerShopID AND K.CustomerID=S.CustomerID LEFT JOIN N ON K.CustomerShopID=N.CustomerShopID "
        "AND K.CustomerID=N.CustomerID LEFT JOIN I ON K.CustomerShopID=I.ShopID AND K.CustomerID=I.CustomerID WHERE "
        "K.CustomerShopID=1");
    const QString figures = ranking + QStringLiteral(
                                          "SELECT K.CustomerID, K.CNT, ROUND(K.TechSales, 4), ROUND(K.ItemSales, 4), "
                                          "K.MinDate, K.MaxDate, IFNULL(I.Cnt, 0), IFNULL(S.StaffID, ''), IFNULL(N.Cnt, 0), "
                                          "ROUND(IFNULL(N.Tech, 0), 4), ROUND(IFNULL(N.Item, 0), 4), IFNULL(N.MaxDate, 0), "
                                          "ROUND(K.NamedSales, 4)") +
                              joins + QStringLiteral(" ORDER BY 1");
    const QString whole = ranking + QStringLiteral("SELECT C.*, K.*, I.Cnt, S.StaffID, N.*") + joins;
    if (!BenchCompare(
            "ranking data", rounds,
            [m] {
              TCustomerRankingItemList list;
              m->BuildRankingTables(1, 0, BenchToday - 365, BenchToday, false);
              m->LoadRankingItems(&list, nullptr, false);
              std::vector<std::pair<int, QString>> rows;
              for (int k = 0; k < list.Count(); ++k) {
                const TCustomerRankingItem* i = list.GetItem(k);
                rows.push_back({i->ID(), QStringList{QString::number(i->ID()), QString::number(i->VisitCount), Money(i->TechSales),
                                                     Money(i->ItemSales), Day(i->MinDate), Day(i->MaxDate),
                                                     QString::number(i->IntroduceCount),
                                                     i->Staff ? QString::number(i->Staff->ID()) : QString(),
                                                     QString::number(i->TotalVisitCount), Money(i->TotalTechSales),
                                                     Money(i->TotalItemSales), Day(i->TotalMaxDate), Money(i->NamedSales)}
                                             .join(u'|')});
              }
              std::sort(rows.begin(), rows.end());
              QStringList out;
              for (const auto& r : rows) out << r.second;
              return out;
            },
            file, figures, whole))
      ++differ;
  }
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  FinalizeEnvironments();
  return differ == 0 ? 0 : 3;
}
