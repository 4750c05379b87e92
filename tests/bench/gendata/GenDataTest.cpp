// The salon data generator on small folders: the same seed and clock give the same tables;
// every generated slip loads back through the slip module as it was saved (the check list's
// dump in the change log); the counters of Locks.ini and the next new numbers follow the
// generated data; a folder that holds data is refused.
#include "bench/gen/GenDataToday.h"
#include "bench/gen/VesmarGenData.h"
#include "support/Installation.h"
#include "support/TestSupport.h"

#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "core/support/SharedLockFile.h"
#include "customers/data/VesmarCustomerDm.h"
#include "database/DModuleMaintenance.h"
#include "master/VesmarMasterDm.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzes.h"
#include "salary/ledger/VesmarStaffSalaryListFm.h"
#include "slips/storage/VesmarSlipDm.h"
#include "slips/utils/VesmarSlipUtils.h"
#include "ui/controls/StringGrid.h"

#include <QCryptographicHash>
#include <QHashFunctions>

#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace vesmar::test {
namespace {

const TDateTime GenDataTestNow = EncodeDateTime(2026, 3, 10, 15, 30, 0, 0);

TGenDataOptions GenDataTestOptions(uint64_t seed) {
  TGenDataOptions o;
  o.Seed = seed;
  o.Shops = 2;
  o.StaffPerShop = 3;
  o.TechMenus = 26;  // beyond the built-in list: numbered repeats
  o.Items = 5;
  o.Customers = 80;
  o.Days = 60;
  o.InShopSlips = 2;
  o.BatchSize = 50;  // several batches
  o.Now = GenDataTestNow;
  return o;
}

// An installation's settings loaded, as the program's start loads them; the data modules
// made meanwhile go with them.
class GenDataTestSettings {
 public:
  explicit GenDataTestSettings(const QString& folder) {
    SetRemoteSessionProbe([] { return false; });
    LoadInstallationSettings(folder);
  }
  ~GenDataTestSettings() {
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
    SetRemoteSessionProbe(nullptr);
  }
  GenDataTestSettings(const GenDataTestSettings&) = delete;
  GenDataTestSettings& operator=(const GenDataTestSettings&) = delete;
  TDbSession& Session() const { return *TDbSession::ForFolder(Environment->DatabaseDir); }
};

// Opens the generated installation again (settings and data modules), as the program would.
class GenDataTestOpen : public GenDataTestSettings {
 public:
  explicit GenDataTestOpen(const QString& folder) : GenDataTestSettings(folder) {
    InitShopCustomer();
    GetDModuleMaster();
  }
  int Int(const QString& sql, const QVariantList& params = {}) const { return Session().SelectValue(sql, params).toInt(); }
};

// Every row of every table, each table in rowid order, hashed; values with their types.
QByteArray GenDataTestDigest(const QString& folder) {
  GenDataTestOpen open(folder);
  TDbSession& s = open.Session();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  QStringList tables = s.TableNames(false);
  tables.sort();
  for (const QString& table : tables) {
    hash.addData(table.toUtf8());
    const int rows = open.Int(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table));
    hash.addData(QByteArray::number(rows));
    // The rows through SQLite's own text of each row, so every column and type counts.
    const QString columns = s.SelectValue(QStringLiteral("SELECT group_concat('quote(\"' || name || '\")', \" || ',' || \") "
                                                         "FROM pragma_table_info('%1')")
                                              .arg(table))
                                .toString();
    if (columns.isEmpty()) continue;
    const QString all = s.SelectValue(QStringLiteral("SELECT group_concat(r, char(10)) FROM (SELECT %1 AS r FROM \"%2\" "
                                                     "ORDER BY rowid)")
                                          .arg(columns, table))
                            .toString();
    hash.addData(all.toUtf8());
  }
  return hash.result();
}

TEST(GenDataFolder, SameSeedAndClockGiveTheSameTablesAnotherSeedOthers) {
  TempFolder a, b, c;
  const TGenDataReport ra = GenerateSalonFolder(a.Path(), GenDataTestOptions(7));
  const TGenDataReport rb = GenerateSalonFolder(b.Path(), GenDataTestOptions(7));
  GenerateSalonFolder(c.Path(), GenDataTestOptions(8));
  ASSERT_GT(ra.Slips, 40);
  EXPECT_EQ(ra.Rows, rb.Rows);
  const QByteArray da = GenDataTestDigest(a.Path());
  EXPECT_EQ(da, GenDataTestDigest(b.Path()));
  EXPECT_NE(da, GenDataTestDigest(c.Path()));
}

// Each program run has a hash seed of its own: the stored texts (the XML of the salary slips
// and templates, whose attributes come in the order of a hash table) must not follow it.
// Three runs, each under another random seed, as three program runs would have.
TEST(GenDataFolder, TheSameSeedAndClockStoreTheSameTextsWhateverTheProcesssHashSeed) {
  TGenDataOptions o = GenDataTestOptions(7);
  o.Customers = 20;
  o.Days = 20;
  TempFolder folders[3];
  QString texts[3];
  QByteArray digests[3];
  for (int i = 0; i < 3; ++i) {
    QHashSeed::resetRandomGlobalSeed();
    GenerateSalonFolder(folders[i].Path(), o);
    EXPECT_NE(QHashSeed::globalSeed(), 0u);  // the caller's random seed is back
    {
      GenDataTestOpen open(folders[i].Path());
      texts[i] = open.Session()
                     .SelectValue(QStringLiteral("SELECT group_concat(Data, char(10)) FROM "
                                                 "(SELECT Data FROM Salary_Slip ORDER BY rowid)"))
                     .toString();
    }
    digests[i] = GenDataTestDigest(folders[i].Path());
  }
  ASSERT_TRUE(texts[0].contains(QLatin1String("ClassName=")));
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(texts[0], texts[i]) << "run " << i;
    EXPECT_EQ(digests[0], digests[i]) << "run " << i;
  }
}

// The smallest folder (one shop, one staff member, one menu, one day) is made; none of them
// is refused. Without a clock of its own the run takes the program's: the last day record
// is today's.
TEST(GenDataFolder, TheSmallestFolderNoneRefusedAndTheProgramsClock) {
  TGenDataOptions o = GenDataTestOptions(3);
  o.Shops = 1;
  o.StaffPerShop = 1;
  o.TechMenus = 1;
  o.Days = 1;
  o.Customers = 5;
  {
    TempFolder f;
    const TGenDataReport r = GenerateSalonFolder(f.Path(), o);
    EXPECT_EQ(r.Shops, 1);
    EXPECT_EQ(r.Staff, 1);
  }
  for (int TGenDataOptions::*field :
       {&TGenDataOptions::Shops, &TGenDataOptions::StaffPerShop, &TGenDataOptions::TechMenus, &TGenDataOptions::Days}) {
    TempFolder f;
    TGenDataOptions none = o;
    none.*field = 0;
    EXPECT_THROW(GenerateSalonFolder(f.Path(), none), std::runtime_error);
  }
  TempFolder f;
  TGenDataOptions clock = o;
  clock.Now = 0;
  clock.Days = 3;
  GenerateSalonFolder(f.Path(), clock);
  GenDataTestOpen open(f.Path());
  EXPECT_EQ(open.Int(QStringLiteral("SELECT CAST(MAX(\"Date\") AS INTEGER) FROM D_Shop")), static_cast<int>(std::floor(Date())));
}

TEST(GenDataFolder, RefusesAFolderThatHoldsData) {
  TempFolder f;
  TGenDataOptions o = GenDataTestOptions(1);
  o.Customers = 3;
  o.Days = 5;
  GenerateSalonFolder(f.Path(), o);
  EXPECT_THROW(GenerateSalonFolder(f.Path(), o), std::runtime_error);
  GenDataTestOpen open(f.Path());
  EXPECT_EQ(open.Int(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE CustomerID>0")), 3);
}

// A folder generated with the change log on: its rows hold the dump the check list took of
// each slip when it was saved.
class GenDataSlips : public ::testing::Test {
 protected:
  static TGenDataOptions Options() {
    TGenDataOptions o = GenDataTestOptions(4);
    o.SlipLog = true;
    o.Customers = 150;  // long enough for courses to be used again
    o.Days = 150;
    return o;
  }
  static void SetUpTestSuite() {
    Folder = new TempFolder();
    Report = GenerateSalonFolder(Folder->Path(), Options());
  }
  static void TearDownTestSuite() {
    delete Folder;
    Folder = nullptr;
  }
  static TempFolder* Folder;
  static TGenDataReport Report;
};
TempFolder* GenDataSlips::Folder = nullptr;
TGenDataReport GenDataSlips::Report;

TEST_F(GenDataSlips, EverySlipLoadsBackAsTheCheckListSawItSaved) {
  GenDataTestOpen open(Folder->Path());
  TDModuleSlip* dm = GetDModuleSlip();
  ASSERT_EQ(open.Int(QStringLiteral("SELECT COUNT(*) FROM Slip")), Report.Slips);
  ASSERT_EQ(open.Int(QStringLiteral("SELECT COUNT(*) FROM Slip_Log")), Report.Slips);
  std::vector<std::pair<int, int>> keys;
  {
    TDbSession& s = open.Session();
    const int n = Report.Slips;
    for (int i = 0; i < n; ++i) {
      const QVariant shop = s.SelectValue(QStringLiteral("SELECT ShopID FROM Slip ORDER BY ShopID, SlipID LIMIT 1 OFFSET ?"), {i});
      const QVariant id = s.SelectValue(QStringLiteral("SELECT SlipID FROM Slip ORDER BY ShopID, SlipID LIMIT 1 OFFSET ?"), {i});
      keys.emplace_back(shop.toInt(), id.toInt());
    }
  }
  int lines = 0;
  int firstVisits = 0;
  for (const auto& [shop, id] : keys) {
    // Without the previous visits: handed over, they give the visit types that are not
    // enabled their own customer types, and the slip's customer type is the highest of all
    // visit types; the generator saves a slip without them.
    auto slip = TVesmarSlip::New();
    ASSERT_TRUE(dm->LoadSlip(shop, id, slip.get(), false, TSlipLoadParts(AllSlipLoadParts.Bits & ~(1U << lpLastSlips))))
        << shop << "-" << id;
    EXPECT_EQ(slip->Status(), 3);
    EXPECT_GE(slip->Techs()->Count() + slip->Items()->Count(), 1);
    lines += slip->Techs()->Count() + slip->Items()->Count();
    if (slip->IsNewCustomer) ++firstVisits;
    TVesmarSlipUpdateLogList logs;
    ASSERT_EQ(dm->LoadSlipLogs(slip.get(), &logs), 1) << shop << "-" << id;
    EXPECT_EQ(logs.GetItem(0)->Status, 0);
    // The dump of the slip as saved (the log row's destination) is the dump of it loaded.
    TStringList loaded;
    DumpSlip(slip.get(), &loaded);
    EXPECT_EQ(logs.GetItem(0)->Dest()->Text().toStdString(), loaded.Text().toStdString()) << shop << "-" << id;
    // Payment balances: cash or card covers the total.
    EXPECT_EQ(slip->GetCashSales() + slip->GetCardSales(), slip->GetSales(3)) << shop << "-" << id;
  }
  EXPECT_EQ(lines, Report.SlipLines);
  EXPECT_GT(firstVisits, 0);
  // The summary and visit-type rows the module wrote for each slip.
  EXPECT_EQ(open.Int(QStringLiteral("SELECT COUNT(*) FROM Slip_R")), Report.Slips);
  EXPECT_EQ(open.Int(QStringLiteral("SELECT COUNT(*) FROM Slip S WHERE NOT EXISTS (SELECT 1 FROM Slip_V V WHERE "
                                    "V.ShopID=S.ShopID AND V.SlipID=S.SlipID)")),
            0);
  // A customer's first settled slip is marked as the first visit and gave the register date.
  EXPECT_EQ(open.Int(QStringLiteral("SELECT COUNT(*) FROM Customer C WHERE C.CustomerID>0 AND C.RegisterDate IS NULL "
                                    "AND EXISTS (SELECT 1 FROM Slip S WHERE S.CustomerShopID=C.ShopID AND "
                                    "S.CustomerID=C.CustomerID)")),
            0);
}

// The slip tables' indexes by date, staff and customer are made once the slips are in: the
// folder ends with every index that a first start makes, each as the first start makes it.
TEST_F(GenDataSlips, TheSlipTablesEndWithTheIndexesOfAFirstStart) {
  const auto indexes = [](TDbSession& s) {
    QStringList list;
    for (const auto& row : s.SelectRows(QStringLiteral("SELECT name, COALESCE(sql, '') FROM main.sqlite_master "
                                                       "WHERE type='index' AND tbl_name LIKE 'Slip%' ORDER BY name")))
      list << row[0].toString() + QStringLiteral(": ") + row[1].toString();
    return list;
  };
  TempFolder fresh;
  WriteGenDataInstallation(fresh.Path());
  QStringList first;
  {
    GenDataTestSettings start(fresh.Path());
    RunDatabaseMaintenance(nullptr, {});
    first = indexes(start.Session());
  }
  ASSERT_GT(first.size(), 20);
  EXPECT_TRUE(first.contains(QStringLiteral("Slip_Ms$ByStaff: CREATE INDEX \"Slip_Ms$ByStaff\" ON \"Slip_Ms\" (\"StaffID\",\"Date\")")))
      << first.join(u'\n').toStdString();
  GenDataTestOpen open(Folder->Path());
  EXPECT_EQ(indexes(open.Session()), first);
}

TEST_F(GenDataSlips, PrepaidCoursesCountTheirUses) {
  GenDataTestOpen open(Folder->Path());
  ASSERT_GT(Report.Courses, 0);
  EXPECT_EQ(open.Int(QStringLiteral("SELECT COUNT(*) FROM Customer_Prepaid")), Report.Courses);
  // Each course's used count is its use lines (the first one on the slip that sold it).
  EXPECT_EQ(open.Int(QStringLiteral("SELECT COUNT(*) FROM Customer_Prepaid P WHERE P.UsedValue <> (SELECT COUNT(*) "
                                    "FROM Slip_T T WHERE T.ShopID=P.ShopID AND T.PrepaidID=P.PrepaidID AND "
                                    "T.PrepaidNo=2) OR P.UsedValue < 1 OR P.UsedValue > P.MaxValue")),
            0);
  EXPECT_GT(open.Int(QStringLiteral("SELECT MAX(UsedValue) FROM Customer_Prepaid")), 1);
  // A use is a line of a hair visit: never alone on a goods-only slip or beside nails only.
  EXPECT_EQ(open.Int(QStringLiteral("SELECT COUNT(*) FROM Slip_T T WHERE T.PrepaidNo=2 AND NOT EXISTS (SELECT 1 FROM "
                                    "Slip_T H WHERE H.ShopID=T.ShopID AND H.SlipID=T.SlipID AND H.No<>T.No AND "
                                    "H.VisitTypeID=T.VisitTypeID)")),
            0);
}

// A first visit has every technique 20 % off (one technique or several).
TEST_F(GenDataSlips, FirstVisitsHaveTheirTechniquesOff) {
  GenDataTestOpen open(Folder->Path());
  const QString firstVisitLines = QStringLiteral(
      "SELECT COUNT(*) FROM Slip_T T JOIN Slip S ON S.ShopID=T.ShopID AND S.SlipID=T.SlipID WHERE S.IsNewCustomer=1");
  ASSERT_GT(open.Int(firstVisitLines), 0);
  EXPECT_EQ(open.Int(firstVisitLines + QStringLiteral(" AND T.Off*5 <> T.Price")), 0);
  EXPECT_GT(open.Int(QStringLiteral("SELECT COUNT(*) FROM Slip S WHERE S.IsNewCustomer=1 AND (SELECT COUNT(*) FROM Slip_T "
                                    "T WHERE T.ShopID=S.ShopID AND T.SlipID=S.SlipID)=1")),
            0)
      << "first visits of one technique";
}

TEST_F(GenDataSlips, TodaysInShopSlipsLoadFromTheInShopTables) {
  GenDataTestOpen open(Folder->Path());
  ASSERT_EQ(Report.InShopSlips, 4);
  TDbSession& s = open.Session();
  for (int i = 0; i < Report.InShopSlips; ++i) {
    const int shop = s.SelectValue(QStringLiteral("SELECT ShopID FROM _Slip ORDER BY ShopID, SlipID LIMIT 1 OFFSET ?"), {i}).toInt();
    const int id = s.SelectValue(QStringLiteral("SELECT SlipID FROM _Slip ORDER BY ShopID, SlipID LIMIT 1 OFFSET ?"), {i}).toInt();
    auto slip = TVesmarSlip::New();
    ASSERT_TRUE(GetDModuleSlip()->LoadSlip(shop, id, slip.get(), true));
    EXPECT_EQ(std::floor(slip->Date), std::floor(GenDataTestNow));
    EXPECT_LT(slip->Status(), 3);
    EXPECT_LE(slip->InTime, GenDataTestNow);
    EXPECT_GE(slip->Techs()->Count() + slip->Items()->Count(), 1);
  }
}

// Last month's salary (February, the clock being in March): every active staff member has a
// stored slip of the generated system with figures; on the month's slip list 差引支給額 is
// 総支給額 less 控除計; and each slip's amounts are what its rules make of the database: the
// base salary of the member's rank, 10 % of his technique sales of the score month (January,
// every visit), 5 % of the gross as the deduction, in whole yen.
TEST_F(GenDataSlips, LastMonthsSalarySlipsHaveFiguresAndTheListsNetIsGrossLessDeductions) {
  GenDataTestOpen open(Folder->Path());
  TFormStaffSalaryList* page = GetFormStaffSalaryList();
  page->SetMonth(2026, 2);
  const TStringGrid* g = page->GridData;
  const QStringList header = [g] {
    QStringList cells;
    for (int c = 0; c < g->ColCount(); ++c) cells << g->Cells(c, 0);
    return cells;
  }();
  ASSERT_EQ(header, QStringList({u"ID"_qs, u"氏名"_qs, u"交通費"_qs, u"総支給額"_qs, u"所得税"_qs, u"控除計"_qs, u"差引支給額"_qs}));
  const auto yen = [g](int col, int row) { return QString(g->Cells(col, row)).remove(u',').toLongLong(); };
  ASSERT_EQ(g->RowCount() - 1, ActiveStaffList->Count());
  const TVesmarSalaryProject* project = page->ListProject();
  for (int r = 1; r < g->RowCount(); ++r) {
    const int staffID = g->Cells(0, r).toInt();
    SCOPED_TRACE(staffID);
    const long long gross = yen(3, r), deductions = yen(5, r), net = yen(6, r);
    EXPECT_GT(gross, 0);
    EXPECT_GT(deductions, 0);
    EXPECT_EQ(net, gross - deductions);
    EXPECT_EQ(yen(4, r), deductions);
    const TQaSalarySlip* slip = project->Slips()->FindByID(QString::number(staffID));
    ASSERT_NE(slip, nullptr);
    const auto amount = [slip](const char16_t* caption) {
      return slip->Rows()->FindByCaption(QString::fromUtf16(caption))->Value;
    };
    const double tech = open.Session()
                            .SelectValue(QStringLiteral("SELECT TOTAL(TechSalesWithoutTax) FROM Slip_V WHERE StaffID=? "
                                                        "AND \"Date\">=? AND \"Date\"<?"),
                                         {staffID, EncodeDate(2026, 1, 1), EncodeDate(2026, 2, 1)})
                            .toDouble();
    const TStaff* member = static_cast<const TStaff*>(ActiveStaffList->FindByID(staffID));
    ASSERT_TRUE(member && member->Rank);
    const int rank = member->Rank->ID();
    EXPECT_EQ(amount(u"基本給"), Currency(rank == 1 ? 300000 : rank == 2 ? 260000 : rank == 3 ? 230000 : 190000));
    EXPECT_EQ(amount(u"技術歩合"), Currency::FromRaw(static_cast<int64_t>(std::llround(tech * 0.1 * 10000))));
    EXPECT_EQ(amount(u"総支給額"), amount(u"基本給") + amount(u"技術歩合"));
    EXPECT_EQ(amount(u"所得税"), Currency(static_cast<long long>(std::llround(amount(u"総支給額").ToDouble())) * 5 / 100));
    EXPECT_EQ(FormatCurr(u",0"_qs, amount(u"差引支給額")), g->Cells(6, r)) << "the slip's own net agrees";
  }
  delete page;
}

// The base salary of the staff assignment by rank, with a staff of every rank (a shop of five:
// 店長, two トップスタイリスト, a スタイリスト, an アシスタント), and on each one's slip.
TEST(GenDataFolder, TheBaseSalaryFollowsTheRank) {
  TempFolder f;
  TGenDataOptions o = GenDataTestOptions(6);
  o.Shops = 1;
  o.StaffPerShop = 5;
  o.Customers = 20;
  o.Days = 10;
  GenerateSalonFolder(f.Path(), o);
  GenDataTestOpen open(f.Path());
  const std::map<int, long long> byRank{{1, 300000}, {2, 260000}, {3, 230000}, {4, 190000}};
  std::set<int> ranks;
  for (TNumberedObject* object : *ActiveStaffList) {
    const auto* member = static_cast<const TStaff*>(object);
    ASSERT_TRUE(member->Rank);
    ranks.insert(member->Rank->ID());
    SCOPED_TRACE(member->ID());
    EXPECT_EQ(open.Session().SelectValue(QStringLiteral("SELECT BaseSalary FROM Salary_StaffDef WHERE StaffID=?"), {member->ID()})
                  .toLongLong(),
              byRank.at(member->Rank->ID()));
    EXPECT_TRUE(open.Session()
                    .SelectValue(QStringLiteral("SELECT Data FROM Salary_Slip WHERE ProjectID=202602 AND StaffID=?"), {member->ID()})
                    .toString()
                    .contains(QStringLiteral("<Caption>基本給</Caption>")));
  }
  EXPECT_EQ(ranks, (std::set<int>{1, 2, 3, 4}));
}

TEST_F(GenDataSlips, CountersAndNextNumbersFollowTheData) {
  // A folder of its own: the slip saved at the end would change the others' folder.
  TempFolder own;
  const TGenDataReport report = GenerateSalonFolder(own.Path(), Options());
  GenDataTestOpen open(own.Path());
  TSharedLockFile locks(Environment->LockFileDir + QStringLiteral("/Locks.ini"));
  EXPECT_EQ(locks.GetDoneSerial(), report.Slips);
  EXPECT_EQ(locks.GetInShopSerial(), report.InShopSlips);
  for (int shop = 1; shop <= 2; ++shop) {
    const int customers = open.Int(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE ShopID=? AND CustomerID>0"), {shop});
    EXPECT_EQ(GetDModuleCustomer()->GetNewCustomerID(shop), customers + 1) << shop;
  }
  EXPECT_EQ(report.Customers, 150);
  EXPECT_EQ(GetDModuleMaster()->GetNewStaffID(), 7);
  EXPECT_EQ(GetDModuleMaster()->GetNewTechID(), 29);  // and the course with its use
  EXPECT_EQ(GetDModuleMaster()->GetNewItemID(), 6);

  // The next slip the program saves at shop 1 takes the number after the generated ones and
  // raises the counter once more.
  const int highest = open.Int(QStringLiteral("SELECT MAX(SlipID) FROM Slip WHERE ShopID=1"));
  auto slip = TVesmarSlip::New();
  slip->Shop = ShopList->FindByID(1);
  slip->SetDate(std::floor(GenDataTestNow));
  EXPECT_EQ(GetDModuleSlip()->SaveSlip(slip.get(), false), highest + 1);
  EXPECT_EQ(locks.GetDoneSerial(), report.Slips + 1);
}

// What the analyses read: the masters of cycles, reasons, weather, claims, works and analysis
// items; reasons on customers and their slips, claim slips, work lines, approaches; a day
// record with weather and staff per shop and day.
TEST_F(GenDataSlips, WhatTheAnalysesRead) {
  GenDataTestOpen open(Folder->Path());
  auto count = [&](const char* sql) { return open.Int(QString::fromUtf8(sql)); };
  TCycleList cycles;
  ASSERT_EQ(GetDModuleMaster()->LoadCycleList(&cycles), 6);
  EXPECT_EQ(cycles.GetItem(0)->MaxDays, 31);
  EXPECT_EQ(cycles.GetItem(5)->GetCaption(), QStringLiteral("1年"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM Cycle C WHERE C.MinDays > C.MaxDays OR C.MinDays <> (SELECT COALESCE(MAX(P.MaxDays), "
                  "0) + 1 FROM Cycle P WHERE P.CycleID = C.CycleID - 1)"),
            0)
      << "bands one after the other";
  EXPECT_EQ(ReasonList->Count(), 7);
  EXPECT_EQ(WeatherList->Count(), 4);
  EXPECT_EQ(ClaimList->Count(), 4);
  EXPECT_EQ(WorkList->Count(), 6);
  EXPECT_EQ(count("SELECT COUNT(DISTINCT ID) FROM Ana_LC"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Ana_LC WHERE ID=1"), 2) << "one row per target category";

  // Most customers have a reason, and every slip carries its customer's.
  const int customers = count("SELECT COUNT(*) FROM Customer WHERE CustomerID>0");
  const int withReason = count("SELECT COUNT(*) FROM Customer WHERE CustomerID>0 AND ReasonID > 0");
  EXPECT_GT(withReason, customers * 7 / 10);
  EXPECT_LT(withReason, customers);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Slip_R R JOIN Customer C ON C.ShopID=R.CustomerShopID AND "
                  "C.CustomerID=R.CustomerID WHERE COALESCE(R.ReasonID, 0) <> COALESCE(C.ReasonID, 0)"),
            0);
  // Claims: a claim slip has its claim rows, booked to a kind of the master.
  const int claimSlips = count("SELECT COUNT(*) FROM Slip_R WHERE IsClaim=1");
  EXPECT_GT(claimSlips, 0);
  EXPECT_EQ(count("SELECT COUNT(DISTINCT ShopID * 100000 + SlipID) FROM Slip_C"), claimSlips);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Slip_C WHERE ClaimID NOT IN (SELECT ClaimID FROM Claim)"), 0);
  // Work lines of the slip's own staff member, for works of the slip's categories.
  EXPECT_GT(count("SELECT COUNT(*) FROM Slip_W"), Report.Slips / 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Slip_W W WHERE NOT EXISTS (SELECT 1 FROM Slip_V V WHERE V.ShopID=W.ShopID AND "
                  "V.SlipID=W.SlipID AND V.StaffID=W.StaffID) OR W.WorkID NOT IN (SELECT WorkID FROM Work)"),
            0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Slip_W W WHERE NOT EXISTS (SELECT 1 FROM Slip_T T JOIN Work K ON "
                  "K.WorkID=W.WorkID WHERE T.ShopID=W.ShopID AND T.SlipID=W.SlipID AND T.CategoryID=K.CategoryID)"),
            0);
  const int approaches = count("SELECT COUNT(*) FROM Slip_Ap");
  EXPECT_GT(approaches, Report.Slips / 20);
  EXPECT_LT(approaches, Report.Slips / 4);
  // A day record per shop and day, with weather, and staff counts within the shop's staff.
  EXPECT_EQ(count("SELECT COUNT(*) FROM D_Shop"), 2 * 150);
  EXPECT_EQ(count("SELECT COUNT(*) FROM D_Shop WHERE WeatherID IS NULL"), 0);
  EXPECT_GT(count("SELECT COUNT(DISTINCT WeatherID) FROM D_Shop"), 2);
  EXPECT_GT(count("SELECT COUNT(*) FROM D_Visit WHERE Count_Staff > 0"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM D_Visit V WHERE V.Count_Staff < 0 OR V.Count_Staff > (SELECT COUNT(*) FROM "
                  "Staff S WHERE S.ShopID=V.ShopID)"),
            0);
}

// What the staff reports read: every day record has the shops' opening minutes (10:00 to
// 19:00), and the slips store each staff member's share of a line by rates that add up to
// the whole line for every number of staff members.
TEST_F(GenDataSlips, WhatTheStaffReportsRead) {
  GenDataTestOpen open(Folder->Path());
  auto count = [&](const char* sql) { return open.Int(QString::fromUtf8(sql)); };
  EXPECT_EQ(count("SELECT COUNT(*) FROM D_Shop WHERE WorkMinutes IS NULL OR WorkMinutes <> 540"), 0);
  // Every staff member who served a slip on a day before today worked that day: the day's
  // record holds work minutes (稼働率, 一人売上 and the salary's hours read them).
  const QString before = QString::number(std::floor(GenDataTestNow), 'f', 0);
  ASSERT_GT(open.Int(QStringLiteral("SELECT COUNT(*) FROM Slip_V WHERE StaffID > 0 AND \"Date\" < ") + before), 0);
  EXPECT_EQ(open.Int(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT CAST(\"Date\" AS INTEGER) AS Day, StaffID FROM "
                                    "Slip_V WHERE StaffID > 0 AND \"Date\" < %1) V WHERE NOT EXISTS (SELECT 1 FROM D_Staff D "
                                    "WHERE D.StaffID = V.StaffID AND CAST(D.\"Date\" AS INTEGER) = V.Day AND D.WorkMinutes > 0)")
                         .arg(before)),
            0);
  EXPECT_EQ(count("SELECT COUNT(DISTINCT StaffCount) FROM Distribute_Def"), 4);
  EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT StaffCount FROM Distribute_Def GROUP BY StaffCount "
                  "HAVING ABS(SUM(Rate) - 1) > 1e-9 OR COUNT(*) <> StaffCount)"),
            0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Distribute_Def D WHERE No > 1 AND Rate >= (SELECT F.Rate FROM "
                  "Distribute_Def F WHERE F.StaffCount = D.StaffCount AND F.No = 1)"),
            0)
      << "the first staff member of a line keeps the larger part";
  EXPECT_GT(count("SELECT COUNT(*) FROM Slip_Ms WHERE StaffCount = 1"), Report.Slips);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Slip_Ms WHERE StaffCount = 1 AND (StaffSales <> MenuSales OR Rate <> 1)"), 0)
      << "one staff member: the whole line";
}

// What the shop-report sheets and the partner organisation's pages read: closed days (a
// weekday of each shop's own, never today's, and New Year's Day) with no visit and no
// reservation on them; introduced customers with their introducer on their first slip; each
// visit type's previous visit on the slips; nominations served by another member; lines
// shared with an assistant; staff day values on open days; the monthly averages of the
// country and of each location; every shop's customer-category bands and the evaluations.
TEST_F(GenDataSlips, WhatTheSheetsRead) {
  GenDataTestOpen open(Folder->Path());
  auto count = [&](const char* sql) { return open.Int(QString::fromUtf8(sql)); };
  const QString today = QString::number(std::floor(GenDataTestNow), 'f', 0);
  const auto counted = [&](const char* sql) {
    return open.Int(QString::fromUtf8(sql).replace(QStringLiteral("TODAY"), today));
  };

  // Closed days: each shop's own weekday and New Year's Day; today is open everywhere.
  const QStringList rules = {
      open.Session().SelectValue(QStringLiteral("SELECT HolidayDefs FROM Shop_Ex WHERE ShopID=1")).toString(),
      open.Session().SelectValue(QStringLiteral("SELECT HolidayDefs FROM Shop_Ex WHERE ShopID=2")).toString()};
  EXPECT_NE(rules[0], rules[1]);
  for (const QString& r : rules) {
    EXPECT_TRUE(r.contains(QStringLiteral(",,1,1,,,年始休業"))) << r.toStdString();
    EXPECT_FALSE(r.contains(QStringLiteral(",,,,%1,,").arg(DayOfWeek(GenDataTestNow)))) << r.toStdString();
  }
  EXPECT_GT(count("SELECT COUNT(*) FROM D_Shop WHERE ShopID=1 AND IsHoliday"), 150 / 7 - 1);
  EXPECT_GT(count("SELECT COUNT(*) FROM D_Shop WHERE ShopID=2 AND IsHoliday"), 150 / 7 - 1);
  EXPECT_EQ(counted("SELECT COUNT(*) FROM D_Shop WHERE CAST(\"Date\" AS INTEGER)=TODAY AND IsHoliday"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Slip_R R JOIN D_Shop D ON D.ShopID=R.ShopID AND D.\"Date\"=R.\"Date\" "
                  "WHERE D.IsHoliday"),
            0);
  EXPECT_GT(count("SELECT COUNT(*) FROM Reserved"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Reserved R JOIN Shop_Ex X ON X.ShopID=R.ShopID WHERE instr(X.HolidayDefs, ',,,,' "
                  "|| (CAST(strftime('%w', R.\"Date\" + 2415018.5) AS INTEGER) + 1) || ',,') > 0"),
            0)
      << "no reservation on a shop's weekly closed day";

  // Introducers: a staff member of the customer's shop, or a customer of the shop with a lower
  // number; the first slip carries the introduction.
  EXPECT_GT(count("SELECT COUNT(*) FROM Customer WHERE IntroducedType=1"), 0);
  // About one new customer in six has an introducer, not most of them.
  EXPECT_LT(count("SELECT COUNT(*) FROM Customer WHERE IntroducedType IN (1, 2)"),
            count("SELECT COUNT(*) FROM Customer WHERE CustomerID>1") / 3);
  EXPECT_GT(count("SELECT COUNT(*) FROM Customer WHERE IntroducedType=2"), 0);
  // One introduction in three is a staff member's: most come from the shop's customers.
  EXPECT_LT(count("SELECT COUNT(*) FROM Customer WHERE IntroducedType=1"),
            count("SELECT COUNT(*) FROM Customer WHERE IntroducedType=2"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM Customer C WHERE C.IntroducedType=1 AND NOT EXISTS (SELECT 1 FROM Staff S "
                  "WHERE S.StaffID=C.IntroducedStaffID AND S.ShopID=C.ShopID)"),
            0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Customer C WHERE C.IntroducedType=2 AND NOT EXISTS (SELECT 1 FROM Customer I "
                  "WHERE I.ShopID=C.IntroducedShopID AND I.CustomerID=C.IntroducedCustomerID AND I.CustomerID<C.CustomerID "
                  "AND I.ShopID=C.ShopID)"),
            0);
  EXPECT_GT(count("SELECT COUNT(*) FROM Slip_R WHERE IntroducedType=2 AND IntroducedCustomerID>0 AND CustomerTypeID=1"), 0);
  EXPECT_GT(count("SELECT COUNT(*) FROM Slip_R WHERE IntroducedStaffID>0"), 0);

  // The previous visit: the customer's latest earlier slip of the visit type, with its staff.
  EXPECT_GT(count("SELECT COUNT(*) FROM Slip_V WHERE LastDate IS NOT NULL"), Report.Slips / 4);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Slip_V V WHERE V.LastDate IS NOT NULL AND NOT EXISTS (SELECT 1 FROM Slip_V P "
                  "WHERE P.CustomerShopID=V.CustomerShopID AND P.CustomerID=V.CustomerID AND P.VisitTypeID=V.VisitTypeID "
                  "AND P.\"Date\"=V.LastDate AND P.StaffID=V.LastStaffID AND IFNULL(P.NamedStaffID, 0)=IFNULL(V.LastNamedStaffID, 0))"),
            0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Slip_V V WHERE V.LastDate IS NOT NULL AND EXISTS (SELECT 1 FROM Slip_V P WHERE "
                  "P.CustomerShopID=V.CustomerShopID AND P.CustomerID=V.CustomerID AND P.VisitTypeID=V.VisitTypeID AND "
                  "P.\"Date\">V.LastDate AND P.\"Date\"<V.\"Date\")"),
            0)
      << "no later visit between";

  // A nomination served by a colleague of the same shop.
  EXPECT_GT(count("SELECT COUNT(*) FROM Slip_V WHERE NamedStaffID>0 AND NamedStaffID<>StaffID"), 0);
  // About one nominated hair visit in ten, not most of them.
  EXPECT_LT(count("SELECT COUNT(*) FROM Slip_V WHERE VisitTypeID=1 AND NamedStaffID>0 AND NamedStaffID<>StaffID"),
            count("SELECT COUNT(*) FROM Slip_V WHERE VisitTypeID=1 AND NamedStaffID>0") / 4);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Slip_V V JOIN Staff S ON S.StaffID=V.NamedStaffID WHERE V.NamedStaffID<>V.StaffID "
                  "AND S.ShopID<>V.ShopID"),
            0);
  // The colleague serves the whole visit: its lines and their shares, works, approaches and
  // the slip's staff member are his, none is left to the nominated member.
  for (const char* served : {"Slip_T T ON T.ShopID=V.ShopID AND T.SlipID=V.SlipID AND T.StaffID",
                             "Slip_W T ON T.ShopID=V.ShopID AND T.SlipID=V.SlipID AND T.StaffID",
                             "Slip_Ap T ON T.ShopID=V.ShopID AND T.SlipID=V.SlipID AND T.StaffID",
                             "Slip_Ms T ON T.ShopID=V.ShopID AND T.SlipID=V.SlipID AND T.StaffNo=0 AND T.StaffID",
                             "Slip_R T ON T.ShopID=V.ShopID AND T.SlipID=V.SlipID AND T.SlipStaffID"})
    EXPECT_EQ(count(qPrintable(QStringLiteral("SELECT COUNT(*) FROM Slip_V V JOIN %1=V.NamedStaffID WHERE V.VisitTypeID=1 "
                                              "AND V.NamedStaffID>0 AND V.NamedStaffID<>V.StaffID")
                                   .arg(QString::fromUtf8(served)))),
              0)
        << served;
  EXPECT_GT(count("SELECT COUNT(*) FROM Slip_V V JOIN Slip_T T ON T.ShopID=V.ShopID AND T.SlipID=V.SlipID AND "
                  "T.StaffID=V.StaffID WHERE V.VisitTypeID=1 AND V.NamedStaffID>0 AND V.NamedStaffID<>V.StaffID"),
            0);
  // Lines shared with an assistant, by the rates of two staff members.
  EXPECT_GT(count("SELECT COUNT(*) FROM Slip_Ms WHERE StaffCount=2"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Slip_Ms A JOIN Slip_Ms B ON B.ShopID=A.ShopID AND B.SlipID=A.SlipID AND "
                  "B.ItemType=A.ItemType AND B.No=A.No AND B.StaffNo=1 WHERE A.StaffNo=0 AND A.StaffCount=2 AND "
                  "B.StaffID=A.StaffID"),
            0)
      << "the assistant is another member";
  // About one hair technique line in five, not most of them.
  EXPECT_LT(count("SELECT COUNT(*) FROM Slip_Ms WHERE StaffCount=2 AND StaffNo=0"),
            count("SELECT COUNT(*) FROM Slip_Ms WHERE ItemType=0 AND StaffNo=0") / 4);
  EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT ShopID, SlipID, ItemType, No, SUM(Rate) AS R FROM Slip_Ms WHERE StaffCount=2 "
                  "GROUP BY 1, 2, 3, 4 HAVING ABS(R - 1) > 1e-9 OR COUNT(*) <> 2)"),
            0);

  // Staff day values on open days only, for the shop's own members and the daily items.
  EXPECT_GT(count("SELECT COUNT(*) FROM D_Staff_V"), 2 * 2 * 100);
  EXPECT_GT(counted("SELECT COUNT(*) FROM D_Staff_V WHERE CAST(\"Date\" AS INTEGER)=TODAY"), 0) << "today's values too";
  EXPECT_GT(counted("SELECT COUNT(*) FROM D_Staff_V WHERE CAST(\"Date\" AS INTEGER)=TODAY-149"), 0)
      << "and those of the period's first day";
  EXPECT_EQ(count("SELECT COUNT(*) FROM D_Staff_V V JOIN D_Shop D ON D.ShopID=V.ShopID AND D.\"Date\"=V.\"Date\" WHERE "
                  "D.IsHoliday"),
            0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM D_Staff_V V WHERE NOT EXISTS (SELECT 1 FROM Staff S WHERE S.StaffID=V.StaffID AND "
                  "S.ShopID=V.ShopID) OR V.ItemID NOT IN (SELECT ItemID FROM D_Items)"),
            0);

  // The averages of every month of the period, for the country and each location.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Location"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Shop WHERE LocationID IS NULL OR LocationID NOT IN (SELECT LocationID FROM "
                  "Location)"),
            0);
  EXPECT_EQ(count("SELECT COUNT(DISTINCT Year * 100 + Month) FROM Avg_National"), 6) << "October to March";
  EXPECT_EQ(count("SELECT COUNT(*) FROM Avg_National"), 6 * 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Avg_National WHERE PerHead_TechSales <= 0 OR SalesPerCustomer <= 0 OR "
                  "PerHead_Count <= 0 OR Rate_Approach <= 0 OR TechRate_Color <= 0 OR TechRate_Color > 100"),
            0);

  // The bands of every shop and the customers' evaluations.
  EXPECT_EQ(count("SELECT COUNT(DISTINCT ShopID) FROM Cate_Count"), 2);
  EXPECT_EQ(count("SELECT COUNT(DISTINCT ShopID) FROM Cate_Sales"), 2);
  EXPECT_GT(count("SELECT COUNT(*) FROM Customer_Category"), 0);
}

// What the score pages read: the PC's roles put the team reports on the menus (the register
// INI adds the goods register), and one evaluation template with last month's sheets, each
// staff member rating himself and the next colleague of his shop.
TEST_F(GenDataSlips, WhatTheScorePagesRead) {
  const auto roles = [](const QString& ini) {
    QFile f(ini);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ini.toStdString();
    const QString text = QString::fromLatin1(f.readAll());
    return text.mid(text.indexOf(QStringLiteral("[ApplicationKind]"))).section(u'[', 1, 1).simplified();
  };
  EXPECT_EQ(roles(Folder->Path() + QStringLiteral("/Vesmar_J.ini")),
            QStringLiteral("ApplicationKind] FRONT=1 ADMIN=1 OFFICE=0 GVX=1 GOODSSTORE=0 SALARY=1 MARZEL=0"));
  EXPECT_EQ(roles(Folder->Path() + QStringLiteral("/") + QLatin1String(GenDataRegisterIniName)),
            QStringLiteral("ApplicationKind] FRONT=1 ADMIN=1 OFFICE=0 GVX=1 GOODSSTORE=1 SALARY=1 MARZEL=0"));
  GenDataTestOpen open(Folder->Path());
  auto count = [&](const char* sql) { return open.Int(QString::fromUtf8(sql)); };
  EXPECT_EQ(count("SELECT COUNT(DISTINCT TemplateID) FROM Est_Tmp WHERE Status = 0"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Est_Tmp"), 6);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Est_Tmp T LEFT JOIN Est_Item I ON I.EstimationID = T.EstimationID "
                  "WHERE I.EstimationID IS NULL OR I.CategoryID <> T.CategoryID"),
            0)
      << "every item of the template is in the catalogue, in its category";
  const int key = 202602;  // the month before the generator's today, 2026-03-10
  EXPECT_EQ(count("SELECT COUNT(DISTINCT ResultID) FROM Est_Res"), 1);
  const int staff = count("SELECT COUNT(*) FROM Staff WHERE StaffID > 0");
  EXPECT_EQ(open.Int(QStringLiteral("SELECT COUNT(DISTINCT WriterID || '-' || TargetID) FROM Est_Res WHERE ResultID = %1")
                         .arg(key)),
            2 * staff);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Est_Res WHERE WriterID = TargetID"), 6 * staff);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Est_Res WHERE \"Value\" NOT BETWEEN 1 AND 5"), 0);
}

// What the counter and the goods pages read, on a folder with stock: every staff member takes
// reservations, the coming days are booked without two appointments of one member at once and
// today's from now on only, today's slips' staff have come in, a share of the slips are goods
// only or book the next visit, and the stock-ins keep every item's stock above zero.
TEST(GenDataFolder, TheBookTheAttendanceTheSharesAndTheStockLookLikeASalonsOwn) {
  TempFolder f;
  TGenDataOptions o = GenDataTestOptions(5);
  o.Stock = true;
  o.Customers = 200;
  const TGenDataReport report = GenerateSalonFolder(f.Path(), o);
  GenDataTestOpen open(f.Path());
  auto count = [&](const char* sql, const QVariantList& params = {}) { return open.Int(QString::fromUtf8(sql), params); };
  const TDateTime today = std::floor(GenDataTestNow);

  EXPECT_EQ(count("SELECT COUNT(*) FROM Staff S WHERE NOT EXISTS (SELECT 1 FROM Staff_Rs R WHERE R.StaffID=S.StaffID AND "
                  "R.MaxCount>=1)"),
            0);
  // The manager (a shop's first hair stylist) and the nailists take one customer at a time,
  // the other stylists two.
  {
    std::set<const TShop*> managed;
    for (TStaff* member : *AllStaffList) {
      const bool hair = member->HasVisitType(VisitTypeList->FindByID(1));
      const bool manager = hair && managed.insert(member->Shop()).second;
      EXPECT_EQ(count("SELECT MaxCount FROM Staff_Rs WHERE StaffID=?", {member->ID()}), hair && !manager ? 2 : 1)
          << member->ID();
    }
    EXPECT_EQ(managed.size(), 2U);
  }
  ASSERT_GT(report.Reservations, 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Reserved"), report.Reservations);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Reserved WHERE \"Date\"<? OR \"Date\">?", {today, today + 13}), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Reserved WHERE \"Date\"=? AND \"Time\"<=?", {today, GenDataTestNow}), 0)
      << "today's from now on";
  EXPECT_GT(count("SELECT COUNT(DISTINCT \"Date\") FROM Reserved"), 10);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Resev_V V JOIN Staff S ON S.StaffID=V.StaffID WHERE S.ShopID<>V.ShopID"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Resev_V A JOIN Reserved RA ON RA.ShopID=A.ShopID AND RA.ReservedID=A.ReservedID "
                  "JOIN Resev_V B ON B.StaffID=A.StaffID AND B.\"Date\"=A.\"Date\" AND (B.ShopID<>A.ShopID OR "
                  "B.ReservedID<>A.ReservedID) JOIN Reserved RB ON RB.ShopID=B.ShopID AND RB.ReservedID=B.ReservedID "
                  "WHERE RB.\"Time\">=RA.\"Time\" AND RB.\"Time\"<RA.\"Time\"+A.Minutes/1440.0-1e-6"),
            0)
      << "one staff member's appointments follow each other";
  EXPECT_GT(count("SELECT COUNT(*) FROM Reserved WHERE CustomerID>0"), count("SELECT COUNT(*) FROM Reserved") / 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Reserved R WHERE R.CustomerID>0 AND (R.CustomerShopID<>R.ShopID OR NOT EXISTS "
                  "(SELECT 1 FROM Slip S WHERE S.CustomerShopID=R.CustomerShopID AND S.CustomerID=R.CustomerID))"),
            0)
      << "known callers are the shop's own customers who have been before";
  EXPECT_EQ(count("SELECT MAX(C) FROM (SELECT COUNT(*) AS C FROM Resev_Mn GROUP BY ShopID, ReservedID)"), 2)
      << "one menu or two";

  // Today's time cards: exactly the staff of today's slips and today's reservations, in
  // before now and before the first of their slips; the booked staff have a working shift
  // planned on each day they are booked.
  const char* worksToday =
      "SELECT StaffID FROM Slip_V WHERE \"Date\"=? AND StaffID>0 UNION SELECT StaffID FROM \"_Slip_V\" WHERE "
      "\"Date\"=? AND StaffID>0 UNION SELECT StaffID FROM Resev_V WHERE \"Date\"=? AND StaffID>0";
  const int working = count((std::string("SELECT COUNT(*) FROM (") + worksToday + ")").c_str(), {today, today, today});
  ASSERT_GT(working, count("SELECT COUNT(DISTINCT StaffID) FROM Slip_V WHERE \"Date\"=? AND StaffID>0", {today}))
      << "staff booked today beside those who served";
  EXPECT_EQ(report.Attendance, working);
  EXPECT_EQ(count((std::string("SELECT COUNT(*) FROM D_Staff WHERE \"Date\"=? AND InTime>0 AND InTime<=? AND "
                               "StaffID IN (") +
                   worksToday + ")")
                      .c_str(),
                  {today, GenDataTestNow - today, today, today, today}),
            report.Attendance);
  EXPECT_EQ(count("SELECT COUNT(*) FROM D_Staff D JOIN Slip_V V ON V.StaffID=D.StaffID AND V.\"Date\"=D.\"Date\" JOIN "
                  "Slip S ON S.ShopID=V.ShopID AND S.SlipID=V.SlipID WHERE D.\"Date\"=? AND D.InTime>S.InTime-?",
                  {today, today}),
            0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT DISTINCT ShopID, StaffID, \"Date\" FROM Resev_V WHERE StaffID>0) V WHERE "
                  "NOT EXISTS (SELECT 1 FROM Schedule_Staff P WHERE P.ShopID=V.ShopID AND P.StaffID=V.StaffID AND "
                  "P.\"Date\"=V.\"Date\" AND P.Shift=0)"),
            0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Schedule_Staff"),
            count("SELECT COUNT(*) FROM (SELECT DISTINCT ShopID, StaffID, \"Date\" FROM Resev_V WHERE StaffID>0)"));

  // Shares: some slips are goods only, some book the next visit, neither all.
  const int slips = count("SELECT COUNT(*) FROM Slip_R");
  const int goodsOnly = count("SELECT COUNT(*) FROM Slip_R WHERE TechCount=0 AND ItemCount>0");
  EXPECT_GT(goodsOnly, 0);
  EXPECT_LT(goodsOnly, slips / 10);
  const int booked = count("SELECT COUNT(*) FROM Slip_V WHERE NextDate>30");
  EXPECT_GT(booked, slips / 10);
  EXPECT_LT(booked, slips * 7 / 10);

  // The stock of every item at every shop at the end of every day.
  ASSERT_GT(report.StockIns, 0);
  EXPECT_GE(count("SELECT MIN(Stock) FROM (SELECT SUM(InCount-OutCount) OVER (PARTITION BY ShopID, ItemID ORDER BY "
                  "\"Date\") AS Stock FROM Stock)"),
            0);
  EXPECT_GT(count("SELECT COUNT(*) FROM Stock WHERE OutCount>0"), 0);
  // Once a month from the first day of the history: what the shop sells of the item until the
  // next stock-in, and a box of six more at most.
  EXPECT_EQ(count("SELECT MIN(\"Date\") FROM Stock WHERE InCount>0"), static_cast<int>(today) - (o.Days - 1));
  EXPECT_EQ(count("SELECT COUNT(*) FROM Stock I WHERE I.InCount>0 AND I.InCount - (SELECT COALESCE(SUM(O.OutCount), 0) "
                  "FROM Stock O WHERE O.ShopID=I.ShopID AND O.ItemID=I.ItemID AND O.SlipID>0 AND O.\"Date\">=I.\"Date\" "
                  "AND O.\"Date\"<COALESCE((SELECT MIN(N.\"Date\") FROM Stock N WHERE N.ShopID=I.ShopID AND "
                  "N.ItemID=I.ItemID AND N.InCount>0 AND N.\"Date\">I.\"Date\"), 1e9)) NOT BETWEEN 6 AND 11"),
            0);
}

// A check-in of today lies in the open salon before now: n minutes back from now (from the
// closing time once closed), none before the 10:00 opening.
TEST(GenDataToday, CheckInTimesOfTheOpenSalon) {
  const TDateTime day = EncodeDate(2026, 3, 10);
  struct Row {
    int NowMinute, Ago, WantMinute;  // -1: none
  };
  const Row rows[] = {{7 * 60 + 42, 20, -1}, {10 * 60 + 19, 20, -1}, {10 * 60 + 20, 20, 10 * 60},
                      {15 * 60, 40, 14 * 60 + 20}, {22 * 60, 20, 18 * 60 + 40}};
  for (const Row& row : rows) {
    const TDateTime time = GenDataTodayCheckInTime(day, day + row.NowMinute / 1440.0, row.Ago);
    // The day given with a time is the same day.
    EXPECT_EQ(GenDataTodayCheckInTime(day + 0.5, day + row.NowMinute / 1440.0, row.Ago), time) << row.NowMinute;
    if (row.WantMinute < 0)
      EXPECT_EQ(time, 0) << row.NowMinute;
    else
      EXPECT_EQ(std::lround((time - day) * 1440), row.WantMinute) << row.NowMinute;
  }
}

// Nothing of today lies after the clock: before the salon opens (07:42) there are no visits,
// no customers in the shop and no time cards of today; in the afternoon the settled visits
// are over, the customers in the shop came in since the opening, and the staff clocked in
// before now. Every customer who came keeps the day of her latest slip.
// New Year's Day is every shop's closed day unless the salon is generated on it: today is
// always open. The day after it, and the first of another month, keep the rule.
TEST(GenDataFolder, NewYearsDayIsClosedUnlessItIsToday) {
  for (const TDateTime now : {EncodeDateTime(2027, 1, 1, 15, 0, 0, 0), EncodeDateTime(2027, 1, 2, 15, 0, 0, 0),
                              EncodeDateTime(2027, 2, 1, 15, 0, 0, 0)}) {
    const QString day = FormatDateTime(QStringLiteral("yyyy-mm-dd"), now);
    SCOPED_TRACE(day.toStdString());
    TempFolder f;
    TGenDataOptions o = GenDataTestOptions(5);
    o.Days = 10;
    o.Customers = 40;
    o.Now = now;
    GenerateSalonFolder(f.Path(), o);
    GenDataTestOpen open(f.Path());
    const bool newYearToday = MonthOf(now) == 1 && DayOf(now) == 1;
    for (const int shop : {1, 2}) {
      const QString rules =
          open.Session().SelectValue(QStringLiteral("SELECT HolidayDefs FROM Shop_Ex WHERE ShopID=?"), {shop}).toString();
      EXPECT_EQ(rules.contains(QStringLiteral(",,1,1,,,年始休業")), !newYearToday) << shop << " " << rules.toStdString();
    }
    const TDateTime today = std::floor(now);
    EXPECT_EQ(open.Int(QStringLiteral("SELECT COUNT(*) FROM D_Shop WHERE CAST(\"Date\" AS INTEGER)=? AND IsHoliday"),
                       {static_cast<qint64>(today)}),
              0);
    const TDateTime newYear = EncodeDate(2027, 1, 1);
    if (today > newYear && today - newYear < o.Days) {
      EXPECT_EQ(open.Int(QStringLiteral("SELECT COUNT(*) FROM D_Shop WHERE CAST(\"Date\" AS INTEGER)=? AND IsHoliday"),
                         {static_cast<qint64>(newYear)}),
                2);
      EXPECT_EQ(open.Int(QStringLiteral("SELECT COUNT(*) FROM Slip_R WHERE CAST(\"Date\" AS INTEGER)=?"),
                         {static_cast<qint64>(newYear)}),
                0);
    }
  }
}

// A short period: the customers' evaluations are those of the last whole month, stored when
// the period reaches into that month (from its first day or its middle) and not when it begins
// in the current month. The first customer of a shop has nobody before him to introduce him;
// the second may be introduced, by the first (seed 6 introduces shop 2's second customer).
TEST(GenDataFolder, AShortPeriodsEvaluationsAndItsFirstIntroducer) {
  const struct {
    int Days;  // to 2026-03-10
    bool Evaluations;
  } cases[] = {{38, true} /* from 02-01 */, {24, true} /* from 02-15 */, {10, false} /* from 03-01 */};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Days);
    TempFolder f;
    TGenDataOptions o = GenDataTestOptions(6);
    o.Customers = 40;
    o.Days = c.Days;
    GenerateSalonFolder(f.Path(), o);
    GenDataTestOpen open(f.Path());
    const int evaluations = open.Int(QStringLiteral("SELECT COUNT(*) FROM Customer_Category"));
    if (c.Evaluations)
      EXPECT_GT(evaluations, 0);
    else
      EXPECT_EQ(evaluations, 0);
    EXPECT_EQ(open.Int(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE ShopID=2 AND CustomerID=2 AND IntroducedType=2 "
                                      "AND IntroducedShopID=2 AND IntroducedCustomerID=1")),
              1);
    EXPECT_EQ(open.Int(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE CustomerID=1 AND IntroducedType>0")), 0);
  }
}

TEST(GenDataFolder, TodayLiesBeforeTheClockAndTheCustomersKeepTheirLastVisit) {
  // In the afternoon the book is empty (no reservations), so today's cards are those of the
  // staff who served today's slips, not of every member.
  for (const int minute : {7 * 60 + 42, 15 * 60}) {
    SCOPED_TRACE(minute);
    TempFolder f;
    TGenDataOptions o = GenDataTestOptions(3);
    o.Days = 10;
    o.Customers = 150;
    o.InShopSlips = 3;
    const bool opened = minute >= 10 * 60;
    if (opened) {
      o.Reservations = 0;
      o.StaffPerShop = 6;
    }
    o.Now = EncodeDate(2026, 3, 10) + minute / 1440.0;
    const TGenDataReport report = GenerateSalonFolder(f.Path(), o);
    GenDataTestOpen open(f.Path());
    auto count = [&](const char* sql, const QVariantList& params = {}) { return open.Int(QString::fromUtf8(sql), params); };
    const TDateTime today = std::floor(o.Now);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Slip WHERE \"Date\"=? AND (InTime>? OR OutTime>?)", {today, o.Now, o.Now}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Slip WHERE \"Date\"=?", {today}) > 0, opened) << "settled today";
    EXPECT_EQ(report.InShopSlips, opened ? 6 : 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"_Slip\" WHERE InTime>? OR InTime<?", {o.Now, today + 10 / 24.0}), 0);
    EXPECT_EQ(report.Attendance > 0, opened);
    EXPECT_EQ(count("SELECT COUNT(*) FROM D_Staff WHERE \"Date\"=? AND InTime>?", {today, o.Now - today}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM D_Staff WHERE \"Date\"=? AND InTime>0", {today}), report.Attendance);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Customer C WHERE C.CustomerID>0 AND EXISTS (SELECT 1 FROM Slip_R R WHERE "
                    "R.CustomerShopID=C.ShopID AND R.CustomerID=C.CustomerID) AND (C.LastDate IS NULL OR C.LastDate<>"
                    "(SELECT MAX(R.\"Date\") FROM Slip_R R WHERE R.CustomerShopID=C.ShopID AND R.CustomerID=C.CustomerID))"),
              0);
    if (opened) {
      const int served = count("SELECT COUNT(*) FROM (SELECT StaffID FROM Slip_V WHERE \"Date\"=? AND StaffID>0 UNION "
                               "SELECT StaffID FROM \"_Slip_V\" WHERE \"Date\"=? AND StaffID>0)",
                               {today, today});
      EXPECT_EQ(report.Attendance, served);
      EXPECT_LT(served, AllStaffList->Count()) << "some member did not serve today";
      // A member whose only slip of today is in the shop has come in too.
      TStaff* waiting = nullptr;
      for (TStaff* member : *AllStaffList)
        if (!waiting && count("SELECT COUNT(*) FROM D_Staff WHERE \"Date\"=? AND StaffID=? AND InTime>0", {today, member->ID()}) == 0)
          waiting = member;
      ASSERT_NE(waiting, nullptr);
      open.Session().ExecNative(QStringLiteral("INSERT INTO \"_Slip_V\" (ShopID, SlipID, VisitTypeID, \"Date\", StaffID) "
                                               "VALUES (?, 99999, 1, ?, ?)"),
                                {waiting->Shop()->ID(), today, waiting->ID()});
      EXPECT_EQ(GenDataWriteTodayAttendance(today, o.Now), served + 1);
      EXPECT_EQ(count("SELECT COUNT(*) FROM D_Staff WHERE \"Date\"=? AND StaffID=? AND InTime>0", {today, waiting->ID()}), 1);
      continue;
    }
    EXPECT_GT(count("SELECT COUNT(*) FROM Schedule_Staff WHERE \"Date\"=?", {today}), 0) << "booked today";
    // The same day's cards written at other times of the clock: none before the 10:00
    // opening, every member booked today from it on (one member's bookings of today taken
    // away: booked on other days only, she is not in), clocked out from 19:30 on.
    open.Session().ExecNative(QStringLiteral("DELETE FROM Resev_V WHERE \"Date\"=? AND StaffID=(SELECT MIN(StaffID) FROM "
                                             "Resev_V WHERE \"Date\"=?)"),
                              {today, today});
    const int booked = count("SELECT COUNT(DISTINCT StaffID) FROM Resev_V WHERE \"Date\"=? AND StaffID>0", {today});
    ASSERT_GT(booked, 0);
    struct Row {
      int Minute, WantCards, WantOut;
    };
    for (const Row row : {Row{9 * 60 + 59, 0, 0}, Row{10 * 60, booked, 0}, Row{19 * 60 + 29, booked, 0},
                          Row{19 * 60 + 30, booked, booked}}) {
      EXPECT_EQ(GenDataWriteTodayAttendance(today, today + row.Minute / 1440.0), row.WantCards) << row.Minute;
      EXPECT_EQ(count("SELECT COUNT(*) FROM D_Staff WHERE \"Date\"=? AND OutTime>InTime", {today}), row.WantOut)
          << row.Minute;
    }
  }
}

}  // namespace
}  // namespace vesmar::test
