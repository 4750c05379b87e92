// The repairs of the copies on the stored slips, on a small slip fixture: menu categories and
// the category columns of the reference rows, customer types and customer data, detail
// dates, stock movements, work rows and staff.

#include "database/utility/DModuleUtility.h"

#include "core/model/CustomerMasters.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/DateUtils.h"
#include "support/Installation.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <map>
#include <utility>
#include <vector>

using namespace vesmar::test;

namespace {

// Flattens a result row to doubles, so that a test can compare the whole row in one go. A NULL
// cell becomes 0 here and can't be told from a stored 0.
std::vector<double> UtilityRepairNumbers(const std::vector<QVariant>& row) {
  std::vector<double> numbers;
  for (const QVariant& v : row) numbers.push_back(v.toDouble());
  return numbers;
}

// Every test gets its own data folder, but the module, the generation list and the environment are
// reached through globals. SetUp therefore builds them in order (settings written, settings
// loaded, tables created, module fetched) and TearDown undoes them, so that nothing reaches the
// next test.
class UtilityRepair : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteInstallation(Temp.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\n"));
    LoadInstallationSettings(Temp.Path());
    // Environment->DatabaseDir is set by loading the settings, so the creator can't be built
    // earlier. The 7 and 1 are the same numbers as in the settings text above.
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    // A test can insert only into tables named here; a new repair that reads another table needs
    // that table added to the list.
    for (const char* t : {"Slip.db", "Slip_R.db", "Slip_V.db", "Slip_T.db", "Slip_I.db", "Slip_Ap.db", "Slip_W.db",
                          "Slip_C.db", "Menu_T.db", "Menu_I.db", "Cate_T.db", "Cate_I.db", "Cate_LT.db", "Cate_LI.db",
                          "Customer.db", "Work.db", "Stock.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(t));
    Module = GetDModuleUtility();
    // The map is keyed by caption and each report overwrites the one before, so after a walk it
    // holds the last position and maximum reported under that caption.
    Module->OnProgress = [this](TObject*, int position, int max, const QString& caption) {
      LastProgress[caption] = {position, max};
    };
  }
  void TearDown() override {
    // The progress handler and the slip loader can capture the fixture's this pointer. Both are
    // cleared before the fixture is destroyed, or a later call would go through a dangling
    // pointer.
    Module->OnProgress = {};
    TDModuleUtility::SetSlipLoader({});
    GenerationList->Clear();
    ResetDataModules();
    // The sessions are released while Temp still exists; the folder member is destroyed after
    // TearDown has returned.
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
  }
  // Looks the session up by folder at each use instead of keeping a pointer, so the fixture holds
  // nothing that ReleaseThreadSessions could leave stale.
  TDbSession& Db() const { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  void Exec(const QString& sql, const QVariantList& params = {}) const { Db().ExecNative(sql, params); }
  // Yields a single value, so a query without a WHERE clause makes sense only where the test has
  // put one row in the table or where the rows agree.
  QVariant Value(const QString& sql, const QVariantList& params = {}) const { return Db().SelectValue(sql, params); }
  // Every walk that reported ended at its maximum.
  void ExpectProgressAtMax() const {
    // If nothing was reported, the map is empty and there is nothing to compare. Tests that depend
    // on a certain walk also look up its caption.
    for (const auto& [caption, p] : LastProgress) EXPECT_EQ(p.first, p.second) << caption.toStdString();
  }

  const TDateTime Day = EncodeDate(2026, 4, 10);
  TempFolder Temp;
  TDModuleUtility* Module = nullptr;
  std::map<QString, std::pair<int, int>> LastProgress;
};

// The repair follows a chain: the line's menu gives the category, the category gives the large
// category and the visit kind, and the counts on the reference rows are then taken from the
// repaired lines.
TEST_F(UtilityRepair, CategoriesOfTheLinesAndTheCountColumnsOfTheReferenceRows) {
  // Technique large categories 0, 1, 2, 3, 12 (the last with a reference column), 13 and
  // 1000; retail large categories 1 and 3.
  Exec(QStringLiteral("INSERT INTO Cate_LT (LargeCategoryID) VALUES (0),(1),(2),(3),(12),(13),(1000)"));
  Exec(QStringLiteral("INSERT INTO Cate_LI (LargeCategoryID) VALUES (1),(3)"));
  // Technique 101 leads to category 11 and so to large category 1 with visit kind 1; 103 leads to
  // 13, then 3 with kind 2. The numbers differ at each level, so a value copied from the wrong
  // level shows up.
  Exec(QStringLiteral("INSERT INTO Cate_T (CategoryID, LargeCategoryID, VisitTypeID) VALUES (11,1,1),(13,3,2),(19,13,1),(22,12,1)"));
  Exec(QStringLiteral("INSERT INTO Cate_I (CategoryID, LargeCategoryID, VisitTypeID) VALUES (21,1,1)"));
  // Technique 198 names category 98, which Cate_T does not hold, and 199 has no menu row. The
  // chain thus breaks once at the category and once at the menu.
  Exec(QStringLiteral("INSERT INTO Menu_T (TechID, CategoryID) VALUES (101,11),(103,13),(113,19),(112,22),(198,98)"));
  Exec(QStringLiteral("INSERT INTO Menu_I (ItemID, CategoryID) VALUES (201,21),(202,21)"));
  // (slip, no, tech, stored large category, stored category); 198's category is gone, 199 is
  // no longer a menu: both keep what they hold (7 is no large category: not counted).
  const struct {
    int Slip, No, Tech, Large, Category;
    TDateTime Date;
  } techLines[] = {
      {1, 0, 101, 2, 0, Day}, {1, 1, 101, 2, 0, Day}, {1, 2, 103, 0, 0, Day}, {1, 3, 113, 0, 0, Day},
      {1, 4, 198, 7, 70, Day}, {1, 5, 199, 7, 71, Day}, {1, 6, 112, 0, 0, Day}, {3, 0, 101, 2, 0, Day + 40},
  };
  for (const auto& l : techLines)
    Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, TechID, LargeCategoryID, CategoryID, \"Date\") "
                        "VALUES (1,?,?,?,?,?,?)"),
         {l.Slip, l.No, l.Tech, l.Large, l.Category, l.Date});
  // Two lines with the quantities 3 and 2, so that a count of lines (2) and a sum of quantities
  // (5) give different results.
  Exec(QStringLiteral("INSERT INTO Slip_I (ShopID, SlipID, No, ItemID, \"Count\", LargeCategoryID, \"Date\") "
                      "VALUES (1,1,0,201,3,0,?),(1,1,1,202,2,0,?)"),
       {Day, Day});
  // Both approach rows name menu 103, which exists among the techniques but not among the retail
  // items, so ItemType alone decides whether a category is found.
  Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, MenuID, CategoryID, \"Date\") "
                      "VALUES (1,1,0,103,0,?),(1,1,1,103,0,?)"),
       {Day, Day});
  // Old counts: 9 in categories 0 and 2 go, 5 in category 7 (no large category) stays; slip 2 has
  // no lines and keeps its counts. Slip 2 comes first, so that no row's place in the table
  // matches its shop or slip number.
  Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", TechCount, LargeTechCategory_00, "
                      "LargeTechCategory_02, LargeTechCategory_07, ItemCount) "
                      "VALUES (1,2,?,9,9,9,9,9),(1,1,?,1,9,9,5,0),(1,3,?,0,0,0,0,0)"),
       {Day, Day, Day + 40});

  // Slip 3 lies at Day + 40, well past the end, and must keep its values through all three calls.
  const TDateTime start = Day - 5, end = Day + 5;
  Module->UpdateTechCategories(start, end);
  Module->UpdateItemCategories(start, end);
  Module->UpdateSummaryCategories(start, end);

  // The cells are 0 for the large category, 1 for the category and 2 for the visit kind. Taking
  // the first row requires that the line exists.
  auto line = [&](int slip, int no) {
    return Db().SelectRows(
        QStringLiteral("SELECT LargeCategoryID, CategoryID, VisitTypeID FROM Slip_T WHERE SlipID=? AND No=?"),
        {slip, no})[0];
  };
  // Stored as 2, and corrected through technique 101 and category 11 to 1.
  EXPECT_EQ(line(1, 0)[0].toInt(), 1);
  EXPECT_EQ(line(1, 2)[1].toInt(), 13);
  EXPECT_EQ(line(1, 2)[2].toInt(), 2);
  EXPECT_EQ(line(1, 4)[1].toInt(), 70) << "menu whose category is gone";
  EXPECT_EQ(line(1, 5)[1].toInt(), 71) << "menu that is gone";
  EXPECT_EQ(line(3, 0)[0].toInt(), 2) << "outside the period";
  EXPECT_EQ(Value(QStringLiteral("SELECT LargeCategoryID FROM Slip_I WHERE No=1")).toInt(), 1);
  EXPECT_EQ(Value(QStringLiteral("SELECT CategoryID FROM Slip_Ap WHERE ItemType=0")).toInt(), 13);
  EXPECT_EQ(Value(QStringLiteral("SELECT CategoryID FROM Slip_Ap WHERE ItemType=1")).toInt(), 0)
      << "a retail approach row is matched among the retail items";

  // There is a column for each large category in Cate_LT, including those without a line such as 0
  // and 2. The number is padded to three digits, and 1000 simply runs to four.
  EXPECT_EQ(Module->TechCategoryColumns,
            QStringLiteral("Cate_000,Cate_001,Cate_002,Cate_003,Cate_012,Cate_013,Cate_1000"));
  EXPECT_EQ(Value(QStringLiteral("SELECT Cate_013 FROM \"~Slip_LCTC\" WHERE SlipID=1")).toInt(), 1)
      << "13 has a work column";

  auto ref = [&](const char* column) {
    return Value(QStringLiteral("SELECT %1 FROM Slip_R WHERE SlipID=?").arg(QString::fromLatin1(column)), {1}).toInt();
  };
  // Slip 1 has seven technique lines; the two that keep large category 7 drop out, which leaves 5.
  // The line in 13 enters this total although the last category column of the reference row is 12.
  EXPECT_EQ(ref("TechCount"), 5) << "two in 1, one in 3, one in 12, one in 13; the line in 7 is not counted";
  EXPECT_EQ(ref("LargeTechCategory_01"), 2);
  EXPECT_EQ(ref("LargeTechCategory_03"), 1);
  EXPECT_EQ(ref("LargeTechCategory_12"), 1) << "the last column";
  // Columns 00 and 02 held 9. Their large categories exist, so they are written even without a
  // line and fall to 0; column 07 below has no large category and is left alone.
  EXPECT_EQ(ref("LargeTechCategory_00"), 0);
  EXPECT_EQ(ref("LargeTechCategory_02"), 0);
  EXPECT_EQ(ref("LargeTechCategory_07"), 5) << "no such large category: the column is not written";
  // ItemCount counts the lines, while the category column below adds up their quantities.
  EXPECT_EQ(ref("ItemCount"), 2);
  EXPECT_EQ(ref("LargeItemCategory_01"), 3 + 2) << "quantities";
  EXPECT_EQ(ref("LargeItemCategory_03"), 0);
  // Slip 2 lies inside the period but has no lines, so its old 9 is not overwritten with 0.
  EXPECT_EQ(Value(QStringLiteral("SELECT TechCount FROM Slip_R WHERE SlipID=2")).toInt(), 9);
  EXPECT_EQ(Value(QStringLiteral("SELECT TechCount FROM Slip_R WHERE SlipID=3")).toInt(), 0);
  ExpectProgressAtMax();
  // Seven of the eight technique lines fall in the period. The two lines whose chain breaks still
  // move the progress on, otherwise the walk would stop short of its maximum.
  EXPECT_EQ(LastProgress[QStringLiteral("技術メニューの変換中...")], std::make_pair(7, 7));
  // The retail approach row is not part of this walk, so the maximum is 1 and not 2.
  EXPECT_EQ(LastProgress[QStringLiteral("技術アプローチの変換中...")], std::make_pair(1, 1));
  EXPECT_EQ(LastProgress[QStringLiteral("伝票参照テーブルの変換中...")], std::make_pair(2, 2)) << "the two slips of the period";
}

// The type follows from the number of the customer's visits of the same kind counted so far: the
// first gives 1, the second 2, and the third and later ones 3. Counting starts inside the period,
// whatever came before it.
TEST_F(UtilityRepair, CustomerTypesAreCountedAgainInTheOrderOfTheSlips) {
  // (slip, customer, visit kind, claim, shop customer, old type of the visit row and header)
  const struct {
    // Slip 8 is listed twice because it has two visit rows, one of kind 1 and one of kind 2.
    int Slip, Customer, Kind;
    bool Claim, ShopCustomer;
    int OldType;
    TDateTime Date;
  } visits[] = {
      {1, 50, 1, false, false, 3, Day},      {2, 50, 1, false, false, 1, Day},     {3, 50, 1, false, false, 1, Day},
      {4, 50, 1, false, false, 1, Day},      {5, 50, 1, true, false, 1, Day},      {6, 0, 1, false, true, 1, Day},
      {7, 51, 1, false, false, 2, Day - 30}, {8, 51, 1, false, false, 2, Day + 1}, {8, 51, 2, false, false, 2, Day + 1},
  };
  for (const auto& v : visits) {
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, CustomerShopID, CustomerID, IsClaim, "
                        "IsShopCustomer, CustomerTypeID, \"Date\") VALUES (1,?,?,1,?,?,?,?,?)"),
         {v.Slip, v.Kind, v.Customer, v.Claim, v.ShopCustomer, v.OldType, v.Date});
    // Slip 8 comes by twice but has a single header, so the second insert is ignored instead of
    // failing on the key.
    Exec(QStringLiteral("INSERT OR IGNORE INTO Slip (ShopID, SlipID, CustomerTypeID, \"Date\") VALUES (1,?,?,?)"),
         {v.Slip, v.OldType, v.Date});
  }
  Module->ResetCustomerTypes(Day - 5, Day + 5);
  auto visitType = [&](int slip, int kind) {
    return Value(QStringLiteral("SELECT CustomerTypeID FROM Slip_V WHERE SlipID=? AND VisitTypeID=?"), {slip, kind})
        .toInt();
  };
  auto headerType = [&](int slip) {
    return Value(QStringLiteral("SELECT CustomerTypeID FROM Slip WHERE SlipID=?"), {slip}).toInt();
  };
  // Four visits on one day are told apart by slip number. The old types were 3, 1, 1 and 1, so
  // each of the four rows has to change.
  EXPECT_EQ((std::vector<int>{visitType(1, 1), visitType(2, 1), visitType(3, 1), visitType(4, 1)}),
            (std::vector<int>{1, 2, 3, 3}));
  // Had the claim been counted, it would be customer 50's fifth visit and would have become 3.
  EXPECT_EQ(visitType(5, 1), 1) << "claim: not counted, not changed";
  EXPECT_EQ(visitType(6, 1), 1) << "shop customer";
  // A recount would have made this 1, so the 2 shows that the row was left alone.
  EXPECT_EQ(visitType(7, 1), 2) << "before the period";
  EXPECT_EQ(visitType(8, 1), 1) << "the first visit inside the period is new";
  EXPECT_EQ(visitType(8, 2), 1) << "counted per visit kind";
  // The visit row of slip 1 went down from 3 to 1, but its header stays at 3. Slip 2 goes the
  // other way, and its header rises from 1 to 2 with the visit.
  EXPECT_EQ(headerType(1), 3) << "a header is only raised";
  EXPECT_EQ(headerType(2), 2);
  EXPECT_EQ(headerType(8), 2) << "keeps its higher old value";

  QFile log(Environment->LogDir + QStringLiteral("/conv_customertype.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // One line per customer and visit kind, ending in CRLF, with the type reached last: customer 50
  // had four counted visits, yet the value stops at 3. The customer 0 of slip 6 gets no line.
  EXPECT_EQ(log.readAll(), QByteArray("1-50-1=3\r\n1-51-1=1\r\n1-51-2=1\r\n"));
  ExpectProgressAtMax();
}

TEST_F(UtilityRepair, CustomerDataReachTheSlipsWithTheAgeOrTheAgeBand) {
  auto band = TGeneration::NewWithID(20, QStringLiteral("20代"));
  band->MinAge = 20;
  band->MaxAge = 29;
  // The list takes over the band through release(). It is a global, which is why TearDown clears
  // it.
  GenerationList->Add(band.release());
  // (customer, birthday) with the attributes 2 (sex), 7 (reason), 3, 4, 20 (band), 5, 6.
  const TDateTime noBirthday = 0;
  const struct {
    int Customer;
    TDateTime Birthday;
  } customers[] = {{50, noBirthday}, {52, EncodeDate(1990, 4, 11)}, {53, EncodeDate(1900, 1, 1)}};
  // The three customers differ only in number and birthday, so any difference in the age written
  // to their slips comes from the birthday.
  for (const auto& c : customers)
    Exec(QStringLiteral("INSERT INTO Customer (CustomerID, ShopID, Sexuality, ReasonID, AreaID, JobID, GenerationID, "
                        "RankID, MemberTypeID, Birthday) VALUES (?,1,2,7,3,4,20,5,6,?)"),
         {c.Customer, c.Birthday > 0 ? QVariant(c.Birthday) : QVariant()});
  // (slip, customer, type); customer 60 does not exist.
  const struct {
    // Slips 1 and 2 share customer 50 and differ in type, 1 for a first visit and 2 for a
    // returning one; the reason is copied for the first alone.
    int Slip, Customer, Type;
  } slips[] = {{1, 50, 1}, {2, 50, 2}, {3, 52, 2}, {4, 53, 2}, {5, 60, 1}};
  for (const auto& s : slips)
    for (const char* table : {"Slip", "Slip_R", "Slip_V"}) {
      // Slip_V rows also carry a visit kind. The extra column name and its value are both added or
      // both left out, so the column list and the value list stay the same length.
      const QString kind = QString::fromLatin1(table) == QStringLiteral("Slip_V") ? QStringLiteral(", VisitTypeID")
                                                                                   : QString();
      Exec(QStringLiteral("INSERT INTO %1 (ShopID, SlipID, CustomerShopID, CustomerID, CustomerTypeID, IsShopCustomer, "
                          "\"Date\", ReasonID, Sexuality%2) VALUES (1,?,1,?,?,0,?,0,0%3)")
               .arg(QString::fromLatin1(table), kind, kind.isEmpty() ? QString() : QStringLiteral(",1")),
           {s.Slip, s.Customer, s.Type, Day});
    }
  // Start and end are the same day and the slips of that day are repaired, so both ends belong to
  // the period.
  Module->UpdateSlipCustomerInfo(Day, Day);

  // Table and column names can't be bound as parameters and go into the text; the slip number is
  // bound.
  auto get = [&](const char* table, const char* field, int slip) {
    return Value(QStringLiteral("SELECT %1 FROM %2 WHERE SlipID=?").arg(QString::fromLatin1(field), QString::fromLatin1(table)),
                 {slip});
  };
  for (const char* table : {"Slip", "Slip_R", "Slip_V"}) {
    EXPECT_EQ(get(table, "Sexuality", 1).toInt(), 2) << table;
    // The key is made of the customer's shop and number joined by a hyphen.
    EXPECT_EQ(get(table, "CustomerKey", 1).toString(), QStringLiteral("1-50")) << table;
    EXPECT_EQ(get(table, "ReasonID", 1).toInt(), 7) << table << ": the reason on a first visit";
    EXPECT_EQ(get(table, "ReasonID", 2).toInt(), 0) << table << ": no reason on a returning visit";
    EXPECT_EQ(get(table, "Sexuality", 5).toInt(), 0) << table << ": no such customer";
  }
  EXPECT_EQ(get("Slip", "CustomerRankID", 1).toInt(), 5);
  EXPECT_EQ(get("Slip_R", "GenerationID", 1).toInt(), 20);
  EXPECT_EQ(get("Slip_R", "MemberTypeID", 1).toInt(), 6);
  EXPECT_EQ(get("Slip_R", "TechType", 1).toInt(), 20) << "no birthday: the start of the age band";
  // On the reference row TechType receives the age on the day of the slip. Born on 11 April 1990,
  // the customer is still 35 on 10 April 2026; a plain difference of years would give 36.
  EXPECT_EQ(get("Slip_R", "TechType", 3).toInt(), 35) << "one day before the 36th birthday";
  // A birthday in 1900 gives 126 years in 2026, so the age is dropped and the start of the band,
  // 20, is used as if there were no birthday.
  EXPECT_EQ(get("Slip_R", "TechType", 4).toInt(), 20) << "an age above 110 counts as unknown";
  ExpectProgressAtMax();
  EXPECT_EQ(LastProgress[QStringLiteral("Slip_V.dbの変換中…")], std::make_pair(5, 5)) << "the missing customer counts";
}

TEST_F(UtilityRepair, DetailDatesFollowTheirSlipInsideThePeriodAndOrphansAreOnlyCounted) {
  Exec(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, \"Date\") VALUES (1,1,?),(1,2,?)"), {Day, Day + 40});
  // (slip, no, date or 0 for none): slip 9 does not exist.
  const struct {
    int Slip, No;
    // The period test has to look at both sides: line (2, 0) is dated inside the period while its
    // slip is not, and line (1, 1) has no date while its slip is inside.
    TDateTime Date;
  } lines[] = {{1, 0, Day + 3}, {1, 1, 0}, {2, 0, Day + 2}, {9, 0, Day + 1}, {9, 1, Day + 60}, {9, 2, 0}};
  for (const auto& l : lines)
    Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, \"Date\") VALUES (1,?,?,?)"),
         {l.Slip, l.No, l.Date > 0 ? QVariant(l.Date) : QVariant()});
  // UpdateDetailDates adds to this counter and does not reset it, so it is set to 0 before the
  // first call.
  Module->OrphanDetailRows = 0;
  Module->UpdateDetailDates(QStringLiteral("Slip_T.db"), QStringLiteral("Date"), Day - 5, Day + 5);
  auto date = [&](int slip, int no) {
    return Value(QStringLiteral("SELECT \"Date\" FROM Slip_T WHERE SlipID=? AND No=?"), {slip, no});
  };
  EXPECT_EQ(date(1, 0).toDouble(), Day);
  EXPECT_EQ(date(1, 1).toDouble(), Day) << "an undated line of a slip of the period";
  EXPECT_EQ(date(2, 0).toDouble(), Day + 2) << "its slip lies outside the period";
  EXPECT_EQ(date(9, 0).toDouble(), Day + 1) << "an orphan keeps its date";
  // Of the three lines of slip 9, the one at Day + 60 is past the end and the undated one is not
  // counted in a period that starts after 0.
  EXPECT_EQ(Module->OrphanDetailRows, 1) << "the orphan of the period";
  ExpectProgressAtMax();

  // The whole data (from 0): also the undated orphan counts; a slip without a date (0 is not
  // set) gives its lines none.
  Exec(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, \"Date\") VALUES (1,3,0)"));
  Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, \"Date\") VALUES (1,3,0,?)"), {Day + 1});
  // With 0 as the start the undated rows are taken in as well, but the end still applies.
  Module->UpdateDetailDates(QStringLiteral("Slip_T.db"), QStringLiteral("Date"), 0, Day + 5);
  EXPECT_EQ(date(3, 0).toDouble(), Day + 1) << "its slip has no date";
  EXPECT_EQ(date(1, 0).toDouble(), Day);
  EXPECT_TRUE(date(9, 2).isNull());
  // The second call adds two, the lines at Day + 1 and without a date, to the 1 from the first
  // call. The orphan at Day + 60 is beyond the end both times.
  EXPECT_EQ(Module->OrphanDetailRows, 1 + 2) << "the dated orphan of the period and the undated one";
}

TEST_F(UtilityRepair, StockIsSavedAgainFromTheGoodsLinesOfEachSlip) {
  // Item 203 has a quantity of 0 and must not produce a stock row. Slip 4 has a goods line, but
  // the loader below will not find the slip.
  Exec(QStringLiteral("INSERT INTO Slip_I (ShopID, SlipID, No, ItemID, \"Count\", \"Date\") "
                      "VALUES (1,1,0,201,3,?),(1,1,1,202,2,?),(1,1,2,203,0,?),(1,4,0,201,1,?)"),
       {Day, Day, Day, Day});
  // Slip 1 had three rows (one of another kind); slip 2's row and its number 10 stay.
  Exec(QStringLiteral("INSERT INTO Stock (ShopID, StockID, ItemID, SlipID, OutCount, OutKind, \"Date\") VALUES "
                      "(1,1,201,1,1,1,?),(1,2,201,1,1,1,?),(1,3,202,1,5,0,?),(1,10,201,2,1,1,?)"),
       {Day, Day, Day, Day});
  EXPECT_ANY_THROW(Module->ResaveSlipStock(Day, Day)) << "without the slip store";
  // The call fails before the old rows are deleted, or with the deletion undone: the three rows of
  // slip 1 are still there.
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE SlipID=1")).toInt(), 3);

  // The slip store as the goods module sees it: the settled slip's goods lines. Slip 4 is gone.
  TDModuleUtility::SetSlipLoader([this](int shopID, int slipID, TVesmarSlip* slip) {
    // Returning false tells the repair that the slip no longer exists.
    if (slipID == 4) return false;
    slip->SetID(slipID);
    slip->Date = Day;
    // Ordering by No fixes the order of the goods lines, and with it which line receives which new
    // stock number.
    for (const auto& r : Db().SelectRows(
             QStringLiteral("SELECT ItemID, \"Count\" FROM Slip_I WHERE ShopID=? AND SlipID=? ORDER BY No"),
             {shopID, slipID})) {
      auto line = TVesmarSlipItem::NewLine(1);
      line->SetID(r[0].toInt());
      line->Count = r[1].toInt();
      line->Cost = Currency(150);
      // The slip's item list takes ownership of the line here.
      slip->Items()->Add(line.release());
    }
    return true;
  });
  Module->ResaveSlipStock(Day, Day);
  const auto rows = Db().SelectRows(QStringLiteral(
      "SELECT StockID, ItemID, OutCount, OutKind, NewCount, TotalOut, \"Date\", Memo FROM Stock WHERE SlipID=1 ORDER BY StockID"));
  // The three old rows, including the one of the other kind, are replaced by one for item 201 and
  // one for item 202.
  ASSERT_EQ(rows.size(), 2u) << "one row per goods line with a count";
  // The highest number in the shop is 10, held by slip 2, so the new rows start at 11 and do not
  // reuse 1 to 3, which slip 1 had before.
  EXPECT_EQ(rows[0][0].toInt(), 11) << "numbered after the shop's highest";
  EXPECT_EQ(rows[0][2].toInt(), 3);
  EXPECT_EQ(rows[1][1].toInt(), 202);
  EXPECT_EQ(rows[1][2].toInt(), 2);
  EXPECT_EQ(rows[1][3].toInt(), 1);
  EXPECT_EQ(rows[1][4].toInt(), -2);
  // Two pieces at a cost of 150 each make 300.
  EXPECT_DOUBLE_EQ(rows[1][5].toDouble(), 300);
  EXPECT_EQ(rows[1][6].toDouble(), Day);
  EXPECT_TRUE(rows[1][7].toString().endsWith(QStringLiteral(" の店販")));
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE SlipID=2")).toInt(), 1);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE SlipID=4")).toInt(), 0);
  // The position of the slip is part of the caption, so each slip gets its own entry in the map.
  // Slips 1 and 4 have goods lines, and the slip that can't be loaded still counts.
  EXPECT_EQ(LastProgress[QStringLiteral("商品在庫の調整中...（ 2 / 2 ）")], std::make_pair(2, 2));
  EXPECT_EQ(LastProgress.size(), 2u) << "one report per slip, counted from 1";
}

TEST_F(UtilityRepair, WorkRowsAndStaffFollowTheirSources) {
  Exec(QStringLiteral("INSERT INTO Work (WorkID, Point, Price, Minutes) VALUES (1, 2.5, 500, 30)"));
  // One row to be repaired, one whose work 9 does not exist, and one with a valid work but a date
  // outside the period.
  Exec(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, WorkID, Point, Price, Minutes, \"Date\") "
                      "VALUES (1,1,1,1,100,10,?),(1,1,9,1,100,10,?),(1,2,1,1,100,10,?)"),
       {Day, Day, Day + 40});
  Module->UpdateWorkData(Day, Day);
  // Ordering by rowid gives the rows back in the order they were inserted, which the indexes below
  // rely on.
  const auto works = Db().SelectRows(QStringLiteral("SELECT Point, Price, Minutes FROM Slip_W ORDER BY rowid"));
  EXPECT_EQ(UtilityRepairNumbers(works[0]), (std::vector<double>{2.5, 500, 30}));
  EXPECT_EQ(works[1][1].toDouble(), 100) << "no such work";
  EXPECT_EQ(works[2][1].toDouble(), 100) << "outside the period";

  // Slip 1: visit kind 2 is found first in key order (staff 12/22), kind 3 has staff 13.
  Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, StaffID, NamedStaffID, \"Date\") "
                      "VALUES (1,1,3,13,23,?),(1,1,2,12,22,?)"),
       {Day, Day});
  for (const char* header : {"Slip", "Slip_R"})
    Exec(QStringLiteral("INSERT INTO %1 (ShopID, SlipID, StaffID, \"Date\") VALUES (1,1,0,?),(1,2,0,?)")
             .arg(QString::fromLatin1(header)),
         {Day, Day});
  Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, VisitTypeID, StaffID, \"Date\") "
                      "VALUES (1,1,0,3,0,?),(1,1,1,2,0,?),(1,1,2,5,0,?)"),
       {Day, Day, Day});
  // The goods line is of kind 3, not of the kind found first: a line takes its own kind's staff.
  Exec(QStringLiteral("INSERT INTO Slip_I (ShopID, SlipID, No, VisitTypeID, StaffID, \"Date\") VALUES (1,1,0,3,0,?)"), {Day});
  Module->UpdateStaff(Day, Day);
  for (const char* header : {"Slip", "Slip_R"}) {
    const auto h = Db().SelectRows(
        QStringLiteral("SELECT StaffID, NamedStaffID, LastStaffID, LastNamedStaffID FROM %1 WHERE SlipID=1")
            .arg(QString::fromLatin1(header)))[0];
    // The current and the last staff fields are filled from the same visit row.
    EXPECT_EQ(UtilityRepairNumbers(h), (std::vector<double>{12, 22, 12, 22})) << header;
  }
  EXPECT_EQ(Value(QStringLiteral("SELECT StaffID FROM Slip WHERE SlipID=2")).toInt(), 0) << "no visit kind rows";
  const auto t = Db().SelectRows(QStringLiteral("SELECT StaffID FROM Slip_T ORDER BY No"));
  EXPECT_EQ(t[0][0].toInt(), 13);
  EXPECT_EQ(t[1][0].toInt(), 12);
  EXPECT_EQ(t[2][0].toInt(), 0) << "no row of its visit kind";
  EXPECT_EQ(Value(QStringLiteral("SELECT StaffID FROM Slip_I")).toInt(), 13);
  // Two rows each in Slip and Slip_R, three in Slip_T and one in Slip_I make 8. The position runs
  // on from table to table, so the last table ends at the sum and not at 1.
  EXPECT_EQ(LastProgress[QStringLiteral("Slip_I.dbの変換中…")], std::make_pair(8, 8))
      << "the maximum counts all four walks";
}

TEST_F(UtilityRepair, AFailingStepLeavesItsTablesAsTheyWere) {
  Exec(QStringLiteral("INSERT INTO Customer (CustomerID, ShopID, Sexuality) VALUES (50,1,2)"));
  Exec(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, CustomerShopID, CustomerID, Sexuality, \"Date\") "
                      "VALUES (1,1,1,50,0,?)"),
       {Day});
  // With Slip_V gone the repair can't finish all three of its tables, although Slip on its own
  // could be updated.
  Exec(QStringLiteral("DROP TABLE Slip_V"));
  // The table was dropped by plain SQL, so the session is told that the schema has changed.
  Db().SchemaChanged();
  EXPECT_ANY_THROW(Module->UpdateSlipCustomerInfo(Day, Day));
  // The customer's value is 2, so a header that had been kept would show 2 here.
  EXPECT_EQ(Value(QStringLiteral("SELECT Sexuality FROM Slip")).toInt(), 0) << "the header table is rolled back";
  // A transaction left open would stay on the session and get in the way of the next repair.
  EXPECT_FALSE(Db().InTransaction());
}

}  // namespace
