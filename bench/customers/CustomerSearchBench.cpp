// The customer search on a large data folder: generates C customers (default 100,000) of
// shop 1 and S settled slips (default 1,000,000, one visit-type row each) over three years,
// then times (a) the default search (the last three months at the current shop), (b) a
// visit-count search (at least 3 visits in the period) and (c) the ranking data of a year,
// each through the customer data module and as one hand-written statement giving the same
// rows in the sqlite3 shell on the same file (its figure includes starting the shell), on a
// folder with the planner's statistics (taken when missing), after the background damage
// check of the start has ended. The module and the shell take turns, round by round; the
// medians and the machine's load are printed.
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

// Rounds of the module's call and the shell's statement by turns; the medians beside each
// other with the machine's load.
void BenchCompare(const char* name, int rounds, const std::function<int()>& call, const QString& file,
                  const QString& sql) {
  std::vector<double> ours, shell;
  int ourRows = 0, shellRows = 0;
  for (int r = 0; r < rounds; ++r) {
    QElapsedTimer t;
    t.start();
    ourRows = call();
    ours.push_back(t.nsecsElapsed() / 1e9);
    shell.push_back(BenchShell(file, sql, shellRows));
  }
  const double a = BenchMedian(ours), b = BenchMedian(shell);
  std::printf("%-22s module %8.3f s (%d rows)   sqlite3 %8.3f s (%d rows)   ratio %.2f   (%d rounds, load %s)\n",
              name, a, ourRows, b, shellRows, b > 0 ? a / b : 0.0, rounds, BenchLoadAverage().toUtf8().constData());
  std::fflush(stdout);
}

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

  {  // (a) the default search
    BenchCompare(
        "default search", rounds,
        [m] {
          auto r = TCustomerSearchResult::New();
          r->Option()->StartDate = BenchToday - 90;
          return m->RunSearch(r.get());
        },
        file,
        QStringLiteral("SELECT C.* FROM Customer C WHERE C.CustomerID>0 AND C.ShopID=1 AND C.CustomerKey COLLATE "
                       "BINARY IN (SELECT R.CustomerKey COLLATE BINARY FROM Slip_R R WHERE R.CustomerShopID=1 AND "
                       "R.ShopID=1 AND R.IsClaim=0 AND R.\"Date\" BETWEEN %1)")
            .arg(period));
  }
  {  // (b) at least 3 visits in the period (and a visit in it)
    const QString year = QStringLiteral("%1 AND %2").arg(BenchToday - 365).arg(BenchToday);
    BenchCompare(
        "visit-count search", rounds,
        [m] {
          auto r = TCustomerSearchResult::New();
          r->Option()->StartDate = BenchToday - 365;
          r->Option()->VisitCountInfo.Enabled = true;
          r->Option()->VisitCountInfo.Count = 3;
          return m->RunSearch(r.get());
        },
        file,
        QStringLiteral("SELECT C.* FROM Customer C WHERE C.CustomerID>0 AND C.ShopID=1 AND C.CustomerKey COLLATE "
                       "BINARY IN (SELECT R.CustomerKey COLLATE BINARY FROM Slip_R R WHERE R.CustomerShopID=1 AND "
                       "R.ShopID=1 AND R.IsClaim=0 AND R.\"Date\" BETWEEN %1) AND C.CustomerKey COLLATE BINARY IN "
                       "(SELECT MAX(R.CustomerKey COLLATE BINARY) FROM Slip_R R WHERE R.CustomerShopID=1 AND "
                       "R.IsClaim=0 AND R.\"Date\" BETWEEN %1 GROUP BY R.CustomerShopID, R.CustomerID HAVING "
                       "COUNT(R.SlipID)>=3)")
            .arg(year));
  }
  {  // (c) the ranking data of a year
    const QString year = QStringLiteral("%1 AND %2").arg(BenchToday - 365).arg(BenchToday);
    BenchCompare(
        "ranking data", rounds,
        [m] {
          TCustomerRankingItemList list;
          m->BuildRankingTables(1, 0, BenchToday - 365, BenchToday, false);
          return m->LoadRankingItems(&list, nullptr, false);
        },
        file,
        QStringLiteral(
            "WITH K AS (SELECT R.CustomerShopID, R.CustomerID, COUNT(R.SlipID) AS CNT, SUM(CASE WHEN R.TaxType=1 THEN "
            "R.TechSalesWithoutTax*(1+R.TaxRate) ELSE R.TechSalesWithoutTax END) AS TechSales, MIN(R.\"Date\") AS "
            "MinDate, MAX(R.\"Date\") AS MaxDate FROM Slip_R R WHERE R.\"Date\" BETWEEN %1 AND R.IsClaim=0 AND "
            "R.IsShopCustomer=0 GROUP BY R.CustomerShopID, R.CustomerID), "
            "S AS (SELECT K.CustomerShopID, K.CustomerID, MAX(S.StaffID) AS StaffID FROM K, Slip_R S WHERE "
            "K.CustomerShopID=S.CustomerShopID AND K.CustomerID=S.CustomerID AND K.MaxDate=S.\"Date\" AND S.IsClaim=0 "
            "GROUP BY K.CustomerShopID, K.CustomerID), "
            "N AS (SELECT R.CustomerShopID, R.CustomerID, COUNT(*) AS TotalCnt FROM Slip_R R WHERE R.IsClaim=0 AND "
            "R.CustomerShopID=1 GROUP BY R.CustomerShopID, R.CustomerID) "
            "SELECT C.*, K.*, S.StaffID, N.TotalCnt FROM K LEFT JOIN Customer C ON K.CustomerShopID=C.ShopID AND "
            "K.CustomerID=C.CustomerID LEFT JOIN S ON K.CustomerShopID=S.CustomerShopID AND K.CustomerID=S.CustomerID "
            "LEFT JOIN N ON K.CustomerShopID=N.CustomerShopID AND K.CustomerID=N.CustomerID WHERE K.CustomerShopID=1")
            .arg(year));
  }
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  FinalizeEnvironments();
  return 0;
}
