// Upgrading an older data folder: a real SQLite database in a temporary folder made with
// the tables' first fields only, upgraded and read back with the sqlite3 program.

#include "database/DModuleUpgrade.h"
#include "platform/rtl/TextLiterals.h"

#include "database/DModuleNew.h"
#include "database/TableCatalogue.h"
#include "support/TestSupport.h"

#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"

#include <gtest/gtest.h>

namespace {

using vesmar::test::FixedClock;
using vesmar::test::RunProgram;
using vesmar::test::TempFolder;


// Runs the external sqlite3 program on the folder's database file, so the tests read what has been
// committed, not what the session still holds. The timeout lets it wait up to 20 seconds for a
// lock. Each output line becomes one string with its columns joined by |. Blank lines are skipped,
// so a row whose single column is NULL or empty vanishes from the list.
QStringList Sqlite(const QString& folder, const QString& sql) {
  const auto result =
      RunProgram(QStringLiteral("sqlite3"),
                 {QStringLiteral("-batch"), QStringLiteral("-cmd"), QStringLiteral(".timeout 20000"), QStringLiteral("-noheader"), QStringLiteral("-separator"),
                  QStringLiteral("|"), folder + u'/' + QLatin1String(TDbSession::DatabaseFileName), sql});
  // An EXPECT and not an ASSERT, because gtest's ASSERT macros return without a value and so
  // cannot stand in a function that returns a list.
  EXPECT_EQ(result.ExitCode, 0) << result.Err.constData();
  return QString::fromUtf8(result.Out).split(u'\n', Qt::SkipEmptyParts);
}
// First output line of the query, or an empty string when there is none. A missing row and a lone
// NULL look the same here, which is why queries that expect NULL wrap the column in
// IFNULL(...,'-').
QString One(const QString& folder, const QString& sql) {
  const QStringList rows = Sqlite(folder, sql);
  return rows.isEmpty() ? QString() : rows.first();
}

QStringList StoredFields(const QString& folder, const QString& table) {
  QStringList names;
  for (const QString& row : Sqlite(folder, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
    names << row.section(u'|', 1, 1);
  return names;
}
// Field names in the catalogue's order, to compare with StoredFields. The name must be one that
// FindTable knows, since the result is dereferenced at once.
QStringList CatalogueFields(const char* table) {
  QStringList names;
  for (const auto* f : TTableCatalogue::Fields(*TTableCatalogue::FindTable(U(table)))) names << U(f->Name);
  return names;
}

// An older data folder: each table with the fields it was first made with, and a few rows.
class UpgradeTest : public ::testing::Test {
 protected:
  // Lays down the old folder before each test. The expected values in the tests below are worked
  // out from these rows, so a changed row here means recalculating them.
  void SetUp() override {
    FSession = TDbSession::ForFolder(FDir.Path());
    for (const char* t : kTables)
      TDModuleNew::CreateCatalogueTable(*FSession, *TTableCatalogue::FindTable(U(t)), TTableShape::AsCreated);
    // Days are whole numbers and times of day are fractions of one, so 10 / 24.0 below is 10:00
    // and 30 / 86400.0 is thirty seconds.
    const double d1 = EncodeDate(2010, 5, 1), d2 = EncodeDate(2011, 2, 3), d3 = EncodeDate(2011, 8, 9);
    auto x = [&](const QString& sql, const QVariantList& p = {}) { FSession->ExecNative(sql, p); };
    // customers: 1-10 introduced by 1-11 (relation code 3); 1-11 never settled; 2-10 another shop.
    x("INSERT INTO Customer (ShopID, CustomerID, FamilyName, Tel1, IntroducedType, IntroducedShopID, "
      "IntroducedCustomerID) VALUES (1, 10, 'A', '03-1234-5678', 2, 1, 11), (1, 11, 'B', NULL, 0, NULL, "
      "NULL), "
      "(2, 10, 'C', NULL, 0, NULL, NULL)");
    // settled slips: pay method 1 card, 0 cash
    x("INSERT INTO Slip_R (ShopID, SlipID, Date, CustomerID, PayMethod, TotalSalesWithTax) VALUES "
      "(1, 1, ?, 10, 1, 5000), (1, 2, ?, 10, 0, 3000), (2, 1, ?, 10, 0, 700)",
      {d1, d2, d3});
    // Open slips with the numbers of shop 1's two settled ones, without any sales, so the fill has
    // to take them from Slip_R. Shop 2 has no row here, so tests may select from Slip by SlipID
    // alone.
    x("INSERT INTO Slip (ShopID, SlipID, Date, CustomerID) VALUES (1, 1, ?, 10), (1, 2, ?, 10)", {d1, d2});
    // the introducer's visits: served by staff 7 before the customer registered (2010-05-01),
    // by staff 8 only afterwards; a visit of the same number in shop 2 by staff 9.
    x("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, Date, CustomerID, CustomerTypeID, StaffID, IsClaim, "
      "TechSalesWithoutTax, ItemSalesWithoutTax) VALUES (1, 1, 1, ?, 10, 1, 3, 0, 4000, 0), "
      "(1, 2, 1, ?, 10, 2, 3, 0, 0, 2000), (1, 5, 1, ?, 11, 2, 7, 0, 1, 0), (1, 6, 1, ?, 11, 2, 8, 0, 1, 0), "
      "(2, 9, 1, ?, 11, 2, 9, 0, 1, 0)",
      {d1, d2, EncodeDate(2010, 3, 1), EncodeDate(2010, 6, 1), EncodeDate(2010, 4, 1)});
    // Two technique lines on slip 1 and one item line on slip 2: the source of the expected
    // TechCount 2 and ItemCount 1.
    x("INSERT INTO Slip_T (ShopID, SlipID, No, TechID) VALUES (1, 1, 1, 1), (1, 1, 2, 2)");
    x("INSERT INTO Slip_I (ShopID, SlipID, No, ItemID) VALUES (1, 2, 1, 5)");
    // day records: 10:00-19:00 and 18:00-03:00 (closes after midnight)
    const double day = EncodeDate(2011, 1, 10);
    // Shop 2 closes at 3/24, which is less than its opening 18/24, so the close belongs to the
    // next day: 6 hours to midnight plus 3 after it make 540 minutes, the same as 10:00 to 19:00
    // in shop 1.
    x("INSERT INTO D_Shop (Date, ShopID, OpenTime, CloseTime, ShopStatus) VALUES (?, 1, ?, ?, 0), (?, 2, ?, "
      "?, 3)",
      {day, 10 / 24.0, 19 / 24.0, day, 18 / 24.0, 3 / 24.0});
    // Staff 1 comes at 9:30:30: without the seconds that is minute 570, and counted from the 10:00
    // opening to 18:00 it makes 480. Staff 2, 20:00 to 02:00, makes 360. Staff 3, 19:00 to 04:00,
    // is cut at the 03:00 close and makes 480. Staff 4 has Shift 1 and gets no minutes.
    x("INSERT INTO D_Staff (Date, ShopID, StaffID, Shift, InTime, OutTime) VALUES "
      "(?, 1, 1, 0, ?, ?), (?, 2, 2, 0, ?, ?), (?, 2, 3, 0, ?, ?), (?, 1, 4, 1, ?, ?)",
      {day, 9.5 / 24.0 + 30 / 86400.0, 18 / 24.0, day, 20 / 24.0, 2 / 24.0, day, 19 / 24.0, 4 / 24.0, day,
       10 / 24.0, 12 / 24.0});
    // reservations: number 1 in two shops
    x("INSERT INTO Reserved (ShopID, ReservedID, AcceptDate) VALUES (1, 1, ?), (2, 1, ?)", {d1, d2});
    // Both rows carry reservation number 1 and no accept date. A fill that matched on the number
    // without the shop could give shop 2 the date d1 instead of its own d2.
    x("INSERT INTO Resev_Mn (ShopID, ReservedID, No) VALUES (1, 1, 1), (2, 1, 1)");
  }
  // The fixture's own reference goes first, so that it does not keep the session alive when the
  // thread's sessions are released and the folder is removed.
  void TearDown() override {
    FSession.reset();
    TDbSession::ReleaseThreadSessions();
  }
  // A new upgrade object for each call, as at a program start. All of them append to the same
  // FLog, so a test that checks what a later start logs must clear it first. The first setting is
  // the shop number.
  TDModuleUpgrade Upgrade(TDModuleUpgrade::TSettings settings = {1, 0}) {
    return TDModuleUpgrade(
        FDir.Path(), [this](const QString& t) { FLog << t; }, settings);
  }

  // Catalogue names with their .db ending. Plain SQL needs the name without it, hence
  // StripTableName where these are passed to the sqlite3 program.
  static constexpr const char* kTables[] = {
      "Customer.db", "Slip.db",   "_Slip.db",  "Slip_R.db",  "_Slip_R.db",  "Slip_V.db",  "_Slip_V.db",
      "Slip_T.db",   "Slip_I.db", "D_Shop.db", "D_Staff.db", "Reserved.db", "Resev_Mn.db"};
  // Declared before the session so that it is destroyed after it: members go in reverse order, and
  // the folder must outlive the open database.
  TempFolder FDir;
  std::shared_ptr<TDbSession> FSession;
  QStringList FLog;
};

// The whole field list is compared, so a field that is missing, surplus or out of order fails the
// test, as does a table the steps forgot.
TEST_F(UpgradeTest, OneStartAddsEveryFieldInOrderAndKeepsRows) {
  auto upgrade = Upgrade();
  EXPECT_TRUE(upgrade.RunAllUpgradeSteps());
  for (const char* t : kTables)
    EXPECT_EQ(StoredFields(FDir.Path(), TDbSession::StripTableName(U(t))), CatalogueFields(t)) << t;
  // Slip_V in step order, not in the order the steps were written
  const QStringList v = StoredFields(FDir.Path(), "Slip_V");
  // Six names from TechPointOff onwards. If that field were missing, indexOf would give -1 and the
  // slice would not match.
  EXPECT_EQ(v.mid(v.indexOf("TechPointOff"), 6),
            (QStringList{"TechPointOff", "ItemPointOff", "CustomerShopID", "IsReserved", "ReserveID",
                         "TechCount"}));
  // The row counts are those inserted in SetUp. A step that rebuilds or fills a table must neither
  // lose nor double them.
  struct TCount {
    const char* Table;
    int Rows;
  } counts[] = {{"Customer", 3}, {"Slip_R", 3}, {"Slip", 2}, {"Slip_V", 5}, {"D_Staff", 4}, {"Reserved", 2}};
  for (const auto& c : counts)
    EXPECT_EQ(One(FDir.Path(), QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(c.Table)).toInt(), c.Rows)
        << c.Table;
  EXPECT_TRUE(FLog.contains(U("Slip_R.dbを変更しました")));
}

// Runs every step once and reads single values back. The clock is fixed so that nothing that asks
// for today can vary with the day the test is run.
TEST_F(UpgradeTest, ConversionsFillTheNewFields) {
  FixedClock clock(EncodeDate(2012, 1, 1));
  Upgrade().RunAllUpgradeSteps();
  // QString::number keeps six significant digits, enough for these five-digit day numbers, and
  // writes no decimal point. The date columns must therefore read back as plain whole numbers. For
  // customer 1-10 the earliest settled slip gives the register date d1 and the latest gives the
  // last date d2.
  const QString d1 = QString::number(EncodeDate(2010, 5, 1)), d2 = QString::number(EncodeDate(2011, 2, 3));
  struct TCase {
    const char* Name;
    const char* Sql;
    QString Expected;
  } cases[] = {
      {"card for pay method 1", "SELECT CardSales, CashSales FROM Slip_R WHERE ShopID=1 AND SlipID=1",
       "5000|0"},
      {"cash for pay method 0", "SELECT CardSales, CashSales FROM Slip_R WHERE ShopID=1 AND SlipID=2",
       "0|3000"},
      {"slip takes the settled sales", "SELECT CardSales, CashSales FROM Slip WHERE SlipID=1", "5000|0"},
      {"tech count of the settled slip",
       "SELECT TechCount, ItemCount FROM Slip_R WHERE ShopID=1 AND SlipID=1", "2|"},
      {"item count", "SELECT ItemCount FROM Slip_R WHERE ShopID=1 AND SlipID=2", "1"},
      {"customer type from visits",
       "SELECT CustomerTypeID, IntroducedType FROM Slip_R WHERE ShopID=1 AND SlipID=1", "1|2"},
      {"completed and unlocked",
       "SELECT Completed_Customer, Completed_Else, IsLocked FROM Slip WHERE SlipID=2", "1|1|0"},
      {"register and last dates",
       "SELECT RegisterDate, LastDate FROM Customer WHERE ShopID=1 AND CustomerID=10", (d1 + u'|' + d2)},
      {"no settled slip keeps empty dates",
       "SELECT IFNULL(RegisterDate,'-'), IFNULL(LastDate,'-') FROM Customer WHERE CustomerID=11", "-|-"},
      {"other shop's dates", "SELECT RegisterDate FROM Customer WHERE ShopID=2",
       QString::number(EncodeDate(2011, 8, 9))},
      {"introducing staff: last visit before registering, in the introducer's shop",
       "SELECT IntroducedStaffID FROM Customer WHERE ShopID=1 AND CustomerID=10", "7"},
      {"attendance seconds dropped", "SELECT CAST(ROUND(InTime*1440) AS INT) FROM D_Staff WHERE StaffID=1",
       "570"},
      {"attendance within opening hours", "SELECT WorkMinutes FROM D_Staff WHERE StaffID=1", "480"},
      {"attendance over midnight", "SELECT WorkMinutes FROM D_Staff WHERE StaffID=2", "360"},
      {"attendance to the next day's close", "SELECT WorkMinutes FROM D_Staff WHERE StaffID=3", "480"},
      {"shift rows are not measured", "SELECT IFNULL(WorkMinutes,'-') FROM D_Staff WHERE StaffID=4", "-"},
      {"shop day minutes", "SELECT WorkMinutes FROM D_Shop WHERE ShopID=1", "540"},
      {"shop day minutes over midnight", "SELECT WorkMinutes FROM D_Shop WHERE ShopID=2", "540"},
      {"holiday from shop status", "SELECT IsHoliday, DayOfWeek FROM D_Shop WHERE ShopID=2", "1|2"},
      {"accept date of its own shop", "SELECT AcceptDate FROM Resev_Mn WHERE ShopID=2", d2},
      {"tax of old slips", "SELECT TaxType, TaxRate FROM Slip WHERE SlipID=1", "1|0.05"},
      {"customer key", "SELECT CustomerKey, Tel1ID FROM Customer WHERE ShopID=1 AND CustomerID=10",
       "1-10|0312345678"},
      {"slip key", "SELECT CustomerKey FROM Slip_R WHERE ShopID=2", "2-10"},
      {"visit counts and key",
       "SELECT TechCount, ItemCount, CustomerKey FROM Slip_V WHERE SlipID=2 AND ShopID=1", "0|1|1-10"},
  };
  // Columns arrive joined by |, so "2|" means that ItemCount is NULL: a settled slip without item
  // lines keeps it empty, while the visit record of slip 2 gets a real 0 for its techniques. For
  // the introducing staff, shop 2's visit of April 2010 is nearer to the registration than staff
  // 7's of March, so ignoring the shop would give 9 instead of 7.
  for (const auto& c : cases) EXPECT_EQ(One(FDir.Path(), U(c.Sql)), c.Expected) << c.Name;
}

// Old relation codes are replaced by new ones, and each introduced pair gets its rows in
// Customer_Relation. The conversion is called by itself after the steps, on rows changed here to
// hold old codes.
TEST_F(UpgradeTest, IntroductionRelationsAreMapped) {
  Upgrade().RunAllUpgradeSteps();
  // This table is not among those made in SetUp, and the conversion writes its pairs into it.
  TDModuleNew::CreateCatalogueTable(*FSession, *TTableCatalogue::FindTable("Customer_Relation"),
                                    TTableShape::AsCreated);
  // 1-10 and 1-11 introduced each other; slips hold the old codes 1..5 and 7
  FSession->ExecNative("UPDATE Customer SET IntroducedRelationID = 3 WHERE CustomerID = 10 AND ShopID = 1");
  // Closes the circle: 1-10 already names 1-11 as introducer from SetUp, and now 1-11 names 1-10,
  // with a different code.
  FSession->ExecNative(
      "UPDATE Customer SET IntroducedShopID = 1, IntroducedCustomerID = 10, IntroducedRelationID = 4 "
      "WHERE CustomerID = 11");
  // Slip numbers from 11 up keep clear of the seeded slips 1 and 2. The last digit repeats the old
  // code, except for slip 18, which holds 0.
  FSession->ExecNative(
      "INSERT INTO Slip (ShopID, SlipID, IntroducedRelationID) VALUES (1,11,1),(1,12,2),(1,13,3),"
      "(1,14,4),(1,15,5),(1,17,7),(1,18,0)");
  Upgrade().ConvertIntroducedRelations();
  // Old and new codes overlap, so each value must be mapped exactly once. Code 3 becomes 4 and
  // code 4 becomes 1: running those two as separate updates one after the other would carry slip
  // 13 from 3 through 4 to 1. Code 0 stays 0.
  struct TCase {
    int Slip, Expected;
  } cases[] = {{11, 9}, {12, 2}, {13, 4}, {14, 1}, {15, 8}, {17, 700}, {18, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(
        One(FDir.Path(), QStringLiteral("SELECT IntroducedRelationID FROM Slip WHERE SlipID=%1").arg(c.Slip)),
        QString::number(c.Expected))
        << "slip " << c.Slip;
  // One introduction makes two rows, one seen from each side, with the memo telling who introduced
  // whom. Customer 10's code 3 gives type 4 to both. Customer 11's introduction of the same pair,
  // whose code maps to 1, adds no rows and does not overwrite the type.
  EXPECT_EQ(Sqlite(FDir.Path(),
                   "SELECT CustomerID, DestCustomerID, RelationType, Memo FROM Customer_Relation "
                   "ORDER BY CustomerID"),
            (QStringList{U("10|11|4|紹介された"), U("11|10|4|紹介した")}));
  // The customer's own field is still converted, 4 to 1, although the pair's rows kept the other
  // type.
  EXPECT_EQ(One(FDir.Path(), "SELECT IntroducedRelationID FROM Customer WHERE CustomerID=11"), "1");
}

// Compares full text dumps, schema and rows together, from before and after a second start. The
// date lies after the 8% menu switch.
TEST_F(UpgradeTest, SecondStartChangesNothing) {
  FixedClock clock(EncodeDate(2015, 1, 1));
  {
    // The inner block ends the first upgrade object before the dump is taken, as a program end
    // would.
    auto first = Upgrade();
    first.RunAllUpgradeSteps();
    first.RunStartChecks();
  }
  const QStringList before = Sqlite(FDir.Path(), ".dump");
  FLog.clear();
  // The marks a first run of the start checks leaves in its settings. They are set by hand here
  // because the first object is already gone.
  TDModuleUpgrade::TSettings settings{1, 0};
  settings.CustomerKeySetted = true;
  settings.NextMemoIntroChecked = "1";
  auto second = Upgrade(settings);
  EXPECT_FALSE(second.RunAllUpgradeSteps());
  second.RunStartChecks();
  EXPECT_EQ(Sqlite(FDir.Path(), ".dump"), before);
  // FLog was cleared after the first start, so a change line found here can come from the second
  // one alone.
  EXPECT_FALSE(FLog.filter(U("を変更しました")).size() > 0) << FLog.join('\n').toStdString();
  EXPECT_TRUE(FLog.contains(U("◎店顧客は登録されています")));
}

// Indexes that joined the catalogue while folders were in use: a customer's slips by day,
// her visits by visit type and day, a staff member's shares by day, the point ledger by shop
// and slip. The start adds them, takes the statistics of their tables again (so the planner
// weighs them at once) and the statements they are for read through them; the next start
// adds and measures nothing.
TEST_F(UpgradeTest, IndexesAddedToAFolderInUseAreMeasuredAndUsed) {
  // Not part of SetUp's tables. They are made in their current shape, indexes included, which is
  // why the four indexes are dropped again below.
  for (const char* t : {"Slip_Ms.db", "Cust_Pt.db"})
    TDModuleNew::CreateCatalogueTable(*FSession, *TTableCatalogue::FindTable(U(t)), TTableShape::Current);
  Upgrade().RunAllUpgradeSteps();
  for (const char* index : {"Slip_R$ByCustomerDate", "Slip_V$ByCustomerTypeDate", "Slip_Ms$ByStaff", "Cust_Pt$ByShopSlip"})
    FSession->ExecNative(QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(QLatin1String(index)));
  // The indexes were dropped by plain SQL, so the session is told that the schema has changed
  // before the next start looks for them.
  FSession->SchemaChanged();
  // Enough rows of each to be measured (a table below 1,000 rows is left to the planner's
  // guess): customers' visits over the days, shares of eight staff members, point records
  // of slips.
  {
    // One transaction for all 4,800 inserts, since otherwise each would be committed by itself. It
    // has to be committed before the sqlite3 program, a separate connection, can see the rows.
    TDbTransaction tx(*FSession);
    // 1,200 rows for each table lie above the limit of 1,000. The remainders spread them evenly: i
    // % 40 gives 40 customers with 30 visits each, and i % 8 gives eight staff members with 150
    // shares each. Shop 3 and slip numbers from 1000 keep clear of the seeded rows.
    for (int i = 0; i < 1200; ++i) {
      const double date = EncodeDate(2012, 1, 1) + i;
      FSession->ExecNative("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, TechCount) "
                           "VALUES (3, ?, ?, 1, ?, 1)",
                           {1000 + i, date, i % 40});
      FSession->ExecNative("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID) "
                           "VALUES (3, ?, 1, ?, 1, ?)",
                           {1000 + i, date, i % 40});
      FSession->ExecNative("INSERT INTO Slip_Ms (ShopID, SlipID, ItemType, No, StaffNo, StaffID, StaffSales, \"Date\") "
                           "VALUES (3, ?, 0, 1, 1, ?, 1000, ?)",
                           {1000 + i, i % 8, date});
      // The running number i serves as No, so the records of one customer stay distinct. NippouID
      // takes the same numbers as the slips above.
      FSession->ExecNative("INSERT INTO Cust_Pt (ShopID, CustomerID, No, StaffID, NippouID, UsePoint) VALUES "
                           "(1, ?, ?, 3, ?, 10)",
                           {i % 40, i, 1000 + i});
    }
    tx.Commit();
  }
  FLog.clear();
  auto upgrade = Upgrade();
  // The start checks alone must bring the indexes back. The upgrade steps have already run and are
  // not called again.
  upgrade.RunStartChecks();
  for (const auto& [table, index] : {std::pair{"Slip_R", "ByCustomerDate"}, std::pair{"Slip_V", "ByCustomerTypeDate"},
                                     std::pair{"Slip_Ms", "ByStaff"}, std::pair{"Cust_Pt", "ByShopSlip"}}) {
    EXPECT_TRUE(FLog.contains(U("○") + U(table) + U(".dbの索引") + U(index) + U("を追加しました"))) << table;
    EXPECT_TRUE(FLog.contains(U("○") + U(table) + U(".dbの統計情報を更新しました"))) << table;
    // ANALYZE stores a row in sqlite_stat1 for an index it has measured, so one row under the full
    // name, table$index, shows that the new index was included.
    EXPECT_EQ(One(FDir.Path(), QStringLiteral("SELECT COUNT(*) FROM sqlite_stat1 WHERE idx = '%1$%2'").arg(U(table), U(index))),
              "1")
        << table;
  }
  // Asks the sqlite3 program, a fresh connection that loads the stored statistics, for its plan.
  // The plan's lines are joined to one string to search for an index name. COVERING INDEX in it
  // means that the table's own rows are not read.
  const auto plan = [&](const char* sql) {
    return Sqlite(FDir.Path(), QStringLiteral("EXPLAIN QUERY PLAN ") + U(sql)).join(u' ');
  };
  // The previous visit of each visit of a period: from the customer's index entries alone.
  EXPECT_TRUE(plan("SELECT R1.ShopID, R1.SlipID, MAX(R2.\"Date\") FROM Slip_R R1, Slip_R R2 WHERE R1.ShopID BETWEEN 0 AND "
                   "9999 AND R1.\"Date\" BETWEEN 41000 AND 41030 AND R1.TechCount > 0 AND R1.CustomerShopID = "
                   "R2.CustomerShopID AND R1.CustomerID = R2.CustomerID AND R2.\"Date\" < R1.\"Date\" GROUP BY "
                   "R1.ShopID, R1.SlipID")
                  .contains("COVERING INDEX Slip_R$ByCustomerDate"));
  // The next visit of each visit of a month: one seek in the visits' index entries alone.
  EXPECT_TRUE(plan("SELECT V.ShopID, V.SlipID, (SELECT MIN(N.\"Date\") FROM Slip_V N WHERE N.CustomerShopID = "
                   "V.CustomerShopID AND N.CustomerID = V.CustomerID AND N.VisitTypeID = V.VisitTypeID AND N.\"Date\" > "
                   "V.\"Date\") FROM Slip_V V WHERE V.\"Date\" BETWEEN 41000 AND 41030")
                  .contains("COVERING INDEX Slip_V$ByCustomerTypeDate (CustomerShopID=? AND CustomerID=? AND VisitTypeID=? "
                            "AND Date>?)"));
  // One staff member's shares of a month.
  EXPECT_TRUE(plan("SELECT \"Date\", SUM(StaffSales) FROM Slip_Ms WHERE StaffID = 5 AND ShopID BETWEEN 0 AND 9999 AND "
                   "\"Date\" BETWEEN 41000 AND 41030 GROUP BY \"Date\"")
                  .contains("Slip_Ms$ByStaff"));
  // An introduction's memo by its key, whichever customer holds it (the column's own
  // collation: the program's connection, which knows it).
  TDModuleNew::CreateCatalogueTable(*FSession, *TTableCatalogue::FindTable(U("Customer_Next.db")), TTableShape::Current);
  // Takes away the index that the current shape brings along, so that the start checks below have
  // to add it.
  FSession->ExecNative("DROP INDEX IF EXISTS \"Customer_Next$BySpecialKey\"");
  FSession->SchemaChanged();
  Upgrade().RunStartChecks();
  QString memoPlan;
  // The readable text is the last column of an EXPLAIN QUERY PLAN row, hence row.back().
  for (const auto& row : FSession->SelectRows(
           QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM Customer_Next WHERE SpecialKey = 'INTRO_1_5'")))
    memoPlan += row.back().toString() + u' ';
  EXPECT_TRUE(memoPlan.contains("Customer_Next$BySpecialKey")) << memoPlan.toStdString();
  // The points of every slip, summed per shop and slip without a sort.
  const QString points = plan("SELECT ShopID, NippouID, SUM(UsePoint) FROM Cust_Pt GROUP BY ShopID, NippouID");
  EXPECT_TRUE(points.contains("Cust_Pt$ByShopSlip")) << points.toStdString();
  // SQLite reports TEMP B-TREE when it has to sort for a GROUP BY. Its absence shows that the rows
  // come from the index already grouped by shop and slip.
  EXPECT_FALSE(points.contains("TEMP B-TREE")) << points.toStdString();

  // The statistics as they stand after the last start. The following start must leave them the
  // same and log neither an index nor a measurement.
  const QString stats = One(FDir.Path(), "SELECT group_concat(idx || ':' || stat, ' ') FROM sqlite_stat1");
  FLog.clear();
  Upgrade().RunStartChecks();
  EXPECT_TRUE(FLog.filter(U("の索引")).isEmpty());
  EXPECT_TRUE(FLog.filter(U("の統計情報")).isEmpty());
  EXPECT_EQ(One(FDir.Path(), "SELECT group_concat(idx || ':' || stat, ' ') FROM sqlite_stat1"), stats);
}

// A table of an older shape that lacks a field of one of its indexes gets the indexes whose
// fields it holds; the other waits for its field, and the check goes on to the next tables.
TEST_F(UpgradeTest, AnIndexWhoseFieldATableLacksIsLeftForLater) {
  FSession->ExecNative("DROP TABLE IF EXISTS Customer_Next");
  FSession->ExecNative("DROP TABLE IF EXISTS Cust_Pt");
  // Holds the two NextSlip fields that BySlip needs but no SpecialKey, so one of the table's
  // indexes can be made and the other cannot.
  FSession->ExecNative(
      "CREATE TABLE Customer_Next (ShopID INTEGER, CustomerID INTEGER, InputShopID INTEGER, No INTEGER, "
      "NextSlipShopID INTEGER, NextSlipID INTEGER, PRIMARY KEY (ShopID, CustomerID, InputShopID, No))");
  TDModuleNew::CreateCatalogueTable(*FSession, *TTableCatalogue::FindTable(U("Cust_Pt.db")), TTableShape::Current);
  // Gives the check something to do in a second table, which shows that the index it cannot make
  // in Customer_Next does not end the run.
  FSession->ExecNative("DROP INDEX IF EXISTS \"Cust_Pt$ByShopSlip\"");
  FSession->SchemaChanged();
  FLog.clear();
  // True because indexes were added, even though one had to be left out.
  EXPECT_TRUE(Upgrade().CheckCatalogueIndexes());
  // The inner query sorts the names before they are joined. Names starting with sqlite_ are the
  // automatic indexes of primary keys and are left out.
  const QString indexes =
      One(FDir.Path(), "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'index' AND "
                       "tbl_name IN ('Customer_Next', 'Cust_Pt') AND name NOT LIKE 'sqlite_%' ORDER BY name)");
  EXPECT_TRUE(indexes.contains(U("Customer_Next$BySlip"))) << indexes.toStdString();
  EXPECT_FALSE(indexes.contains(U("BySpecialKey"))) << indexes.toStdString();
  EXPECT_TRUE(indexes.contains(U("Cust_Pt$ByShopSlip"))) << indexes.toStdString();
  EXPECT_TRUE(FLog.contains(U("○Customer_Next.dbの索引BySlipを追加しました"))) << FLog.join(u'\n').toStdString();
  EXPECT_TRUE(FLog.filter(U("BySpecialKey")).isEmpty()) << FLog.join(u'\n').toStdString();
  // Failure lines start with ●. A field that is still missing must not be reported as one.
  EXPECT_TRUE(FLog.filter(U("●")).isEmpty()) << FLog.join(u'\n').toStdString();
}

TEST_F(UpgradeTest, FailedStepLeavesItsTablesAsTheyWere) {
  // the fill of step 4 is refused after its fields were added to the slip tables
  FSession->ExecNative("CREATE TRIGGER held BEFORE UPDATE ON Slip BEGIN SELECT RAISE(ABORT, 'held'); END");
  // Taken before steps 1 to 3 but compared after step 4 fails, so those three steps must leave
  // Slip and Slip_R alone as well.
  const QStringList slipBefore = StoredFields(FDir.Path(), "Slip_R");
  const QStringList slipOnly = StoredFields(FDir.Path(), "Slip");
  const QStringList rowsBefore = Sqlite(FDir.Path(), "SELECT * FROM Slip_R ORDER BY ShopID, SlipID");
  auto upgrade = Upgrade();
  for (int step : {1, 2, 3}) upgrade.RunUpgradeStep(step);
  // Step 4 both adds fields and fills them. When the trigger refuses the update of Slip, the
  // exception reaches the caller, and the fields added earlier in the same step must be gone again
  // from both tables.
  EXPECT_ANY_THROW(upgrade.RunUpgradeStep(4));
  EXPECT_EQ(StoredFields(FDir.Path(), "Slip_R"), slipBefore);
  EXPECT_EQ(StoredFields(FDir.Path(), "Slip"), slipOnly);
  EXPECT_EQ(Sqlite(FDir.Path(), "SELECT * FROM Slip_R ORDER BY ShopID, SlipID"), rowsBefore);
  EXPECT_FALSE(FLog.filter(U("●")).isEmpty());
  // the next start tries again, fill included
  FSession->ExecNative("DROP TRIGGER held");
  // The same object can repeat the step. Had the failed attempt left its fields behind, they could
  // pass for a finished step and the fill would be skipped; the 5000 below shows that it ran.
  EXPECT_TRUE(upgrade.RunUpgradeStep(4));
  EXPECT_EQ(One(FDir.Path(), "SELECT CardSales FROM Slip_R WHERE ShopID=1 AND SlipID=1"), "5000");
}

TEST_F(UpgradeTest, ChecksOfEveryStart) {
  for (const char* t : {"Menu_T.db", "Menu_TS.db", "Customer_Next.db"})
    TDModuleNew::CreateCatalogueTable(*FSession, *TTableCatalogue::FindTable(U(t)), TTableShape::AsCreated);
  // A folder made before the memos were indexed by their slip.
  FSession->ExecNative("DROP INDEX \"Customer_Next$BySlip\"");
  // Announces the index dropped by plain SQL, so that the checks see the table without it.
  FSession->SchemaChanged();
  // The one menu known when the first start takes its snapshot. It is therefore not new later, and
  // no row for technique 1 may appear in Menu_TS.
  FSession->ExecNative("INSERT INTO Menu_T (TechID, Status, Price, Minutes) VALUES (1, 0, 1000, 10)");
  // Shop 2 already lists technique 2, and shop 1 lists technique 3 at price 5, before either is in
  // Menu_T. They show later that another shop's row is left alone and that the own shop's row is
  // overwritten.
  FSession->ExecNative("INSERT INTO Menu_TS (ShopID, TechID, Price) VALUES (2, 2, 1), (1, 3, 5)");
  // two memos of one customer share a key; another customer's memo of the same key stands alone
  FSession->ExecNative(
      "INSERT INTO Customer_Next (ShopID, CustomerID, InputShopID, No, Visible, SpecialKey) VALUES "
      "(1, 10, 1, 1, 1, 'INTRO_5'), (1, 10, 1, 2, 1, 'INTRO_5'), (1, 11, 1, 1, 1, 'INTRO_5'), "
      "(1, 10, 1, 3, 1, 'NEXT'), (1, 10, 1, 4, 1, 'NEXT')");
  Upgrade().RunAllUpgradeSteps();
  TDModuleUpgrade::TSettings settings{1, 0};
  auto first = Upgrade(settings);
  first.RunStartChecks();  // makes the snapshots, copies nothing
  EXPECT_TRUE(FLog.filter(U("新しい技術メニュー")).isEmpty());
  EXPECT_TRUE(first.Settings().CustomerKeySetted);
  // Both marks are stored in the settings by the first run. The second start gets them through
  // first.Settings() and then logs its slip and customer check as 1/1 instead of 6/6.
  EXPECT_EQ(first.Settings().NextMemoIntroChecked, "1");
  EXPECT_TRUE(FLog.contains(U("○伝票顧客関連のデータを確認しています(6/6)")));
  // Of customer 10's two INTRO_5 memos, No 1 is hidden and the later No 2 stays visible. The pair
  // with the key NEXT stays visible, so a repeated key alone does not hide a memo.
  EXPECT_EQ(Sqlite(FDir.Path(), "SELECT CustomerID, No, Visible FROM Customer_Next ORDER BY CustomerID, No"),
            (QStringList{"10|1|0", "10|2|1", "10|3|1", "10|4|1", "11|1|1"}));
  // The start checks add a customer with number 0 to the shop, standing for the shop itself. The
  // two name fields are joined to test both at once.
  EXPECT_EQ(
      One(FDir.Path(), "SELECT FamilyName || KanaFamilyName FROM Customer WHERE ShopID=1 AND CustomerID=0"),
      U("店顧客みせこきゃく"));
  for (const char* t : {"Customer", "Slip", "Slip_R"}) {
    // Opened through the program's own table class, which lists the index names without the table$
    // prefix they have in the database.
    TTable table{U(t)};
    table.SetDatabaseName(FDir.Path());
    EXPECT_TRUE(table.GetIndexNames().contains("CustomerKey")) << t;
  }
  // Indexes that joined the catalogue after the folder was made: the lines of one course,
  // the memos booked for one slip.
  for (const auto& [t, index] : {std::pair{"Slip_T", "ByPrepaid"}, std::pair{"Slip_I", "ByPrepaid"},
                                 std::pair{"Customer_Next", "BySlip"}}) {
    TTable table{U(t)};
    table.SetDatabaseName(FDir.Path());
    EXPECT_TRUE(table.GetIndexNames().contains(U(index))) << t;
    EXPECT_TRUE(FLog.contains(U("○") + U(t) + U(".dbの索引") + U(index) + U("を追加しました"))) << t;
  }
  // The update of every slip deletion finds the slip's memos by the index.
  EXPECT_TRUE(Sqlite(FDir.Path(),
                     "EXPLAIN QUERY PLAN UPDATE Customer_Next SET Visible=1, NextSlipShopID=0, NextSlipID=0 "
                     "WHERE NextSlipShopID=1 AND NextSlipID=7")
                  .join(u' ')
                  .contains("Customer_Next$BySlip"));
  EXPECT_TRUE(Sqlite(FDir.Path(),
                     "EXPLAIN QUERY PLAN SELECT SUM(T.Price), COUNT(*), MAX(T.\"Date\") FROM Slip_T T "
                     "WHERE T.ShopID=1 AND T.PrepaidID=5 AND T.PrepaidNo=2")
                  .join(u' ')
                  .contains("Slip_T$ByPrepaid"));
  // The introducers' counts of every customer search come from an index, not the customers' rows.
  EXPECT_TRUE(Sqlite(FDir.Path(),
                     "EXPLAIN QUERY PLAN SELECT C.IntroducedShopID, C.IntroducedCustomerID, COUNT(*) FROM Customer C "
                     "WHERE C.IntroducedCustomerID > 0 GROUP BY C.IntroducedShopID, C.IntroducedCustomerID")
                  .join(u' ')
                  .contains("COVERING INDEX Customer$ByIntroducer"));
  // the head office adds two menus; the shop's next start takes them into its own list only
  FSession->ExecNative(
      "INSERT INTO Menu_T (TechID, Status, Price, Minutes) VALUES (2, 0, 3000, 30), (3, 1, 4000, 40)");
  FLog.clear();
  auto second = Upgrade(first.Settings());
  second.RunStartChecks();
  EXPECT_TRUE(FLog.filter(U("の索引")).isEmpty());  // made once
  EXPECT_TRUE(FLog.contains(U("○新しい技術メニューがありました")));
  EXPECT_TRUE(FLog.contains(U("○伝票顧客関連のデータを確認しています(1/1)")));
  // Technique 2 is added to shop 1, and technique 3 has its price 5 replaced by 4000 along with
  // status and minutes. In shop 2's untouched row the empty columns are NULLs.
  EXPECT_EQ(Sqlite(FDir.Path(),
                   "SELECT ShopID, TechID, Status, Price, Minutes FROM Menu_TS ORDER BY ShopID, TechID"),
            (QStringList{"1|2|0|3000|30", "1|3|1|4000|40", "2|2||1|"}));
}

// Shop number 0 stands for a PC that is not a shop's: nothing is packed and nothing is logged.
// Settled slips must survive in either case.
TEST_F(UpgradeTest, PackingOnlyOnAShopPc) {
  struct TCase {
    int Shop;
    QStringList Log;
  } cases[] = {{0, {}}, {1, {U("来店中データの調整中..."), U("○来店中データを調整しました")}}};
  for (const auto& c : cases) {
    FLog.clear();
    Upgrade({c.Shop, 0}).PackInShopTables();
    EXPECT_EQ(FLog, c.Log) << "shop " << c.Shop;
  }
  EXPECT_EQ(One(FDir.Path(), "SELECT COUNT(*) FROM Slip_R"), "3");
}

// The checks of every start write only what differs: a settled folder is not rewritten,
// and the in-shop packing never rewrites the database file as a whole.
TEST_F(UpgradeTest, EveryStartTouchesOnlyWhatNeedsIt) {
  for (const char* t : {"Prepaid.db", "Menu_Prepaid.db"})
    TDModuleNew::CreateCatalogueTable(*FSession, *TTableCatalogue::FindTable(U(t)), TTableShape::Current);
  Upgrade().RunAllUpgradeSteps();
  auto x = [&](const QString& sql) { FSession->ExecNative(sql); };
  // Menu 1 is of kind 2 and menu 2 of kind 1. Of the three records below, the first holds 0 where
  // its menu says 2; the other two agree already, so one write is expected.
  x("INSERT INTO Menu_Prepaid (PrepaidID, ItemType) VALUES (1, 2), (2, 1)");
  x("INSERT INTO Prepaid (ShopID, PrepaidNo, PrepaidID, ItemType) VALUES (1, 1, 1, 0), (1, 2, 2, 1), (1, 3, 1, 2)");
  // The triggers note one row for each record updated. SQLite fires them even when an UPDATE sets
  // the value a field already has, so needless rewrites are counted too.
  x("CREATE TABLE UpgradeWrites (Name TEXT)");
  for (const char* t : {"Customer", "Prepaid"})
    x(QStringLiteral("CREATE TRIGGER \"UpgradeWrites_%1\" AFTER UPDATE ON \"%1\" BEGIN INSERT INTO UpgradeWrites "
                     "VALUES ('%1'); END")
          .arg(U(t)));
  auto writes = [&](const char* t) {
    return One(FDir.Path(), QStringLiteral("SELECT COUNT(*) FROM UpgradeWrites WHERE Name = '%1'").arg(U(t)));
  };

  x("UPDATE Customer SET CustomerKey = NULL WHERE ShopID = 2");
  // Clearing the key just above has itself fired the trigger, so the notes are emptied before the
  // counting starts.
  x("DELETE FROM UpgradeWrites");
  TDModuleUpgrade::TSettings settings{1, 0};
  // Marks the keys as set in an earlier start. The check must still find and repair a key that is
  // missing, without touching the customers whose keys are right.
  settings.CustomerKeySetted = true;
  auto first = Upgrade(settings);
  first.CheckCustomerKeys();
  first.RefreshPrepaidItemTypes();
  EXPECT_EQ(writes("Customer"), "1") << "only the key that is wrong";
  EXPECT_EQ(writes("Prepaid"), "1") << "only the record whose kind differs";
  EXPECT_EQ(Sqlite(FDir.Path(), "SELECT PrepaidNo, ItemType FROM Prepaid ORDER BY PrepaidNo"),
            (QStringList{"1|2", "2|1", "3|2"}));
  x("DELETE FROM UpgradeWrites");
  auto second = Upgrade(settings);
  second.CheckCustomerKeys();
  second.RefreshPrepaidItemTypes();
  EXPECT_EQ(writes("Customer"), "0");
  EXPECT_EQ(writes("Prepaid"), "0");
  EXPECT_EQ(One(FDir.Path(), "SELECT CustomerKey FROM Customer WHERE ShopID = 2 AND CustomerID = 10"), "2-10");

  // Settled rows written and deleted leave free pages; in-shop rows are waiting to be paid.
  x("INSERT INTO Slip_R (ShopID, SlipID, CustomerID) WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 "
    "FROM n WHERE i < 3000) SELECT 1, i, 10 FROM n");
  // Removes the 2,901 rows just written, numbers 100 to 3000, and leaves their pages on the free
  // list. The three seeded slips remain.
  x("DELETE FROM Slip_R WHERE SlipID >= 100");
  x("INSERT INTO _Slip (ShopID, SlipID, CustomerID) VALUES (1, 7, 10), (1, 9, 11)");
  // Rowids are recorded along with the slip numbers, because rewriting the table could number its
  // rows anew even if their contents stayed the same.
  const QString inShop = One(FDir.Path(), "SELECT group_concat(rowid || ':' || SlipID, ',') FROM _Slip");
  const int freePages = One(FDir.Path(), "PRAGMA freelist_count").toInt();
  // With no free pages the comparison after packing would prove nothing, so the test stops here in
  // that case. A VACUUM would bring the count to zero.
  ASSERT_GT(freePages, 10);
  Upgrade(settings).PackInShopTables();
  EXPECT_EQ(One(FDir.Path(), "PRAGMA freelist_count").toInt(), freePages) << "the file was not vacuumed";
  EXPECT_EQ(One(FDir.Path(), "SELECT group_concat(rowid || ':' || SlipID, ',') FROM _Slip"), inShop);
  EXPECT_EQ(One(FDir.Path(), "SELECT COUNT(*) FROM Slip_R"), "3");
}

// The 8% switch with a set clock.
class MenuSwitchTest : public ::testing::Test {
 protected:
  // Prepares a shop just before the switch: current menus, the 8% menus waiting beside them, and a
  // leftover 5% table. A price of 1050 is 1000 with 5% tax and 1080 is the same with 8%.
  void SetUp() override {
    FSession = TDbSession::ForFolder(FDir.Path());
    for (const char* t : {"Menu_TS", "Menu_IS"})
      TDModuleNew::CreateCatalogueTable(*FSession, *TTableCatalogue::FindTable(U(t)), TTableShape::Current);
    FSession->ExecNative("INSERT INTO Menu_TS (ShopID, TechID, Price) VALUES (1, 1, 1050)");
    FSession->ExecNative("CREATE TABLE Menu_TS_8P AS SELECT * FROM Menu_TS");
    FSession->ExecNative("UPDATE Menu_TS_8P SET Price = 1080");
    // The item menus have no rows at all. Their switch is still expected, so it must go by the
    // table being there and not by what it holds.
    FSession->ExecNative("CREATE TABLE Menu_IS_8P AS SELECT * FROM Menu_IS");
    FSession->ExecNative("CREATE TABLE Menu_TS_5P AS SELECT * FROM Menu_TS");  // an earlier trial
    // The tables above were made by plain SQL, and the session has to learn of them before the
    // switch looks for them.
    FSession->SchemaChanged();
  }
  void TearDown() override {
    FSession.reset();
    TDbSession::ReleaseThreadSessions();
  }
  // One start with its own log, so that two calls in a test can be compared line by line without
  // clearing anything.
  QStringList Run() {
    QStringList log;
    TDModuleUpgrade(FDir.Path(), [&](const QString& t) { log << t; }, {1, 0}).SwitchTo8PercentMenus();
    return log;
  }
  // Names of the menu tables in sorted order, which makes the set of tables before and after a
  // switch comparable as a list.
  QStringList Tables() {
    return Sqlite(FDir.Path(),
                  "SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'Menu%' ORDER BY name");
  }
  TempFolder FDir;
  std::shared_ptr<TDbSession> FSession;
};

TEST_F(MenuSwitchTest, BeforeTheDateOnlyTheFirstLine) {
  // The fraction 0.99 is about 23:45 on 31 March, so the switch must not round up to the next day.
  FixedClock clock(EncodeDate(2014, 3, 31) + 0.99);
  const QStringList before = Tables();
  EXPECT_EQ(Run(), QStringList{U("○消費税8%用メニューの確認中")});
  EXPECT_EQ(Tables(), before);
}

TEST_F(MenuSwitchTest, OnTheDateBothKindsSwitchOnce) {
  // Midnight at the start of 1 April: the day itself already counts.
  FixedClock clock(EncodeDate(2014, 4, 1));
  EXPECT_EQ(Run(), (QStringList{U("○消費税8%用メニューの確認中"), U("○技術の8%用メニューを適用しました"),
                                U("○商品の8%用メニューを適用しました")}));
  // The 8% tables are gone because they have become the current ones, and the former current ones
  // are kept under _5P. The leftover Menu_TS_5P must not stand in the way of this.
  EXPECT_EQ(Tables(), (QStringList{"Menu_IS", "Menu_IS_5P", "Menu_TS", "Menu_TS_5P"}));
  EXPECT_EQ(One(FDir.Path(), "SELECT Price FROM Menu_TS"), "1080");
  EXPECT_EQ(One(FDir.Path(), "SELECT Price FROM Menu_TS_5P"), "1050");
  // a later start finds the switch made
  EXPECT_EQ(Run(), (QStringList{U("○消費税8%用メニューの確認中"), U("□技術の8%用メニューは適用済みです"),
                                U("□商品の8%用メニューは適用済みです")}));
  // A second exchange would have brought back 1050. The □ lines above report that the switch was
  // found done, and the price confirms that nothing moved.
  EXPECT_EQ(One(FDir.Path(), "SELECT Price FROM Menu_TS"), "1080");
}

}  // namespace
