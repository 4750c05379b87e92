// The analysis data modules over a data folder made by the start-up maintenance: one fixture of
// fourteen slips in two shops with three staff members, a claim, a shop customer and technique
// lines in the large categories 2, 3 and 37. The staff score table, the slip-by-large-category
// table and the counts built on it, the analysis items of Ana_LC, the staff lists and the
// work-sales tables.
#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/data/VesmarTechAnalyzeDm.h"
#include "reports/VesmarAnalyzes.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "support/Installation.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// The period most tests ask for. Rows that must fall just outside it are dated March31 + 1, the
// first of April.
const TDateTime March1 = EncodeDate(2024, 3, 1);
const TDateTime March31 = EncodeDate(2024, 3, 31);

// Each test gets its own folder and database, but the environment and the master lists are
// globals. Whatever SetUp or a test adds to them has to be taken out again, or the next test in
// the same process starts with it.
class AnalyzeDmTest : public ::testing::Test {
 protected:
  // The order matters: the settings give Environment->DatabaseDir, which the table creator needs,
  // and the shops must be listed before the staff, who are attached to them by look-up.
  void SetUp() override {
    WriteInstallation(Folder.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\n"));
    LoadInstallationSettings(Folder.Path());
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip.db", "Slip_R.db", "Slip_V.db", "Slip_T.db", "Slip_Ap.db", "Slip_W.db", "Slip_Ms.db",
                          "Slip_C.db", "Staff.db", "Work.db", "Ana_LC.db"})
      ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
    for (int id = 1; id <= 2; ++id) ShopList->AddItem(TShop::NewWithID(id, QStringLiteral("店%1").arg(id)).release(), false);
    for (int id = 1; id <= 3; ++id) {
      auto staff = TStaff::NewWithID(id, QString());
      staff->FamilyName = QStringLiteral("担当%1").arg(id);
      // Staff 1 and 2 belong to shop 1 and staff 3 to shop 2. Staff 6, 8, 9 and 77, used by single
      // tests, are left out here so that they are unknown to the master.
      staff->SetShop(ShopList->FindByID(id == 3 ? 2 : 1));
      // The plain pointer is added first, since the move in the next line empties the local
      // variable.
      ActiveStaffList->Add(staff.get());
      AllStaffList->Add(std::move(staff));
    }
    // The work table has columns for 0 to 36 only, so 37 is a category the master knows but the
    // table cannot hold. IDs missing here, such as 50 and 99, serve as unknown categories; tests
    // that need 7, 10, 11 or 12 add them themselves.
    for (int id : {0, 1, 2, 3, 4, 5, 9, 37})
      TechLargeCategoryList->Add(TVesmarLargeCategory::NewWithID(id, QStringLiteral("大%1").arg(id)));
    // The only claim kind in the master; the claim of kind 99 written by Fill is unknown because
    // of it.
    auto claim = TVesmarClaimItem::NewWithID(4, QStringLiteral("仕上がり"));
    ClaimList->Add(std::move(claim));
    Fill();
  }
  // Taken down from the users to the used: the analysis items point at categories, and the active
  // lists and the shops' lists point at staff held by AllStaffList, so those are emptied before
  // the lists they point into. The data modules go before the database sessions, and the
  // environment goes last.
  void TearDown() override {
    LargeCategoryAnalyzeItemList->Clear();
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    ClaimList->Clear();
    TechLargeCategoryList->Clear();
    ActiveStaffList->Clear();
    for (TShop* shop : *ShopList) {
      shop->StaffList()->Clear();
      shop->ActiveStaffList()->Clear();
    }
    AllStaffList->Clear();
    ShopList->Clear();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
  }

  TDbSession& Db() { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  // Statements run through here name a table without its extension (Slip_V), while SQL given to
  // the data modules writes \"Slip_V.db\".
  void Exec(const QString& sql, const QVariantList& values = {}) { Db().ExecNative(sql, values); }
  QVariant Value(const QString& sql) { return Db().SelectValue(sql); }

  // Filled by position in the tests, so the order of the members must not change. A Named or Intro
  // left as an empty variant is stored as NULL, and Type 1, 2 and 3 are what the score table
  // counts as new, repeat and fixed.
  struct TVisit {
    int Shop, Slip, Day, Staff;
    QVariant Named;
    int Type, Sex;
    int Tech, Item;
    bool Claim = false, ShopCustomer = false, Next = false;
    QVariant Intro = {};
  };
  // Writes one visit to Slip, Slip_V and Slip_R with the same figures, because the tested queries
  // do not all read the same table. A value put into one of them alone would make the tables
  // disagree. Technique lines are not written here; they come from AddTech.
  void AddVisit(const TVisit& v) {
    // Days above 31 run on into April: 32 gives 32 - 31 = 1, the first of April, which is outside
    // the period of the tests.
    const TDateTime date = EncodeDate(2024, v.Day > 31 ? 4 : 3, v.Day > 31 ? v.Day - 31 : v.Day);
    const QVariant next = v.Next ? QVariant(date + 30) : QVariant();
    Exec(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, \"Date\", TaxType, TaxRate) VALUES (?, ?, ?, 1, 0.1)"),
         {v.Shop, v.Slip, date});
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerTypeID, StaffID, "
                        "NamedStaffID, IsClaim, IsShopCustomer, TechSalesWithoutTax, ItemSalesWithoutTax, NextDate, "
                        "Sexuality) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {v.Shop, v.Slip, date, v.Type, v.Staff, v.Named, v.Claim ? 1 : 0, v.ShopCustomer ? 1 : 0, v.Tech, v.Item,
          next, v.Sex});
    // The introducer is stored in this table only. TechCount and ItemCount are 1 for any sales
    // other than 0, so a visit without technique sales has no technique customer.
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerTypeID, StaffID, NamedStaffID, "
                        "IsClaim, IsShopCustomer, Sexuality, TechCount, ItemCount, TechSalesWithoutTax, "
                        "ItemSalesWithoutTax, IntroducedStaffID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {v.Shop, v.Slip, date, v.Type, v.Staff, v.Named, v.Claim ? 1 : 0, v.ShopCustomer ? 1 : 0, v.Sex,
          v.Tech ? 1 : 0, v.Item ? 1 : 0, v.Tech, v.Item, v.Intro});
  }
  // The category is ten times the large category, so lines of large category 2 are found under
  // category 20. Nothing checks the sales against the visit, so the caller keeps them equal: slip
  // 1 has lines of 600 and 400 for a visit of 1000. The day is always one of March.
  void AddTech(int shop, int slip, int no, int day, int staff, int largeCategory, int sales) {
    Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, VisitTypeID, \"Date\", StaffID, CategoryID, "
                        "LargeCategoryID, SalesWithoutTax) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?)"),
         {shop, slip, no, EncodeDate(2024, 3, day), staff, largeCategory * 10, largeCategory, sales});
  }
  // Shop 1, staff 1: ten visits of March (types 1,1,1,2,2,2,3,3,3 and a fixed shop customer;
  // four with a next reservation; two named to staff 1, one to staff 2; five female, one of
  // sex code 2) and a claim; staff 2 one visit introduced by staff 3. Shop 2: staff 3 in March
  // and in April.
  void Fill() {
    // Indexed by k - 1. The types give 3 new, 3 repeat and 4 fixed visits. Code 1 stands five
    // times among the sexes, and the remaining five visits, code 2 included, count as male.
    const int types[] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 3};
    const int sexes[] = {1, 1, 1, 1, 1, 2, 0, 0, 0, 0};
    for (int k = 1; k <= 10; ++k) {
      // Technique sales are 1000 times the slip number for slips 1 to 9, together 45000. Slip 10
      // has none, only item sales of 300, which makes it the visit without a technique customer.
      TVisit v{1, k, k, 1, QVariant(), types[k - 1], sexes[k - 1], k == 10 ? 0 : 1000 * k, 0};
      if (k <= 2) v.Named = 1;
      // Served by staff 1 but naming staff 2, so it must raise the named count of neither of them.
      if (k == 3) v.Named = 2;
      if (k == 2) v.Item = 500;
      if (k == 10) {
        v.Item = 300;
        v.ShopCustomer = true;
      }
      v.Next = k <= 4;
      AddVisit(v);
    }
    // The claim: sales of 2000 and 700 that enter some figures of staff 1 while the visit itself
    // stays out of the visit counts.
    AddVisit({1, 11, 11, 1, QVariant(), 2, 0, 2000, 700, true});
    AddVisit({1, 12, 12, 2, 2, 2, 1, 6000, 0, false, false, false, 3});
    AddVisit({2, 1, 5, 3, QVariant(), 1, 1, 4000, 0});
    // Day 32 is the first of April, so this visit of 9000 must never show up in a figure for
    // March.
    AddVisit({2, 2, 32, 3, QVariant(), 1, 1, 9000, 0});
    AddTech(1, 1, 1, 1, 1, 2, 600);
    AddTech(1, 1, 2, 1, 1, 2, 400);
    AddTech(1, 2, 1, 2, 1, 2, 1000);
    AddTech(1, 2, 2, 2, 1, 3, 1000);
    // The only line of slip 3 is in category 37, so this slip gets no row in the work table
    // although it is a normal visit.
    AddTech(1, 3, 1, 3, 1, 37, 3000);
    AddTech(1, 4, 1, 4, 1, 3, 4000);
    // The claim slip has a technique line too, which lets the tests tell counts taken from the
    // lines from counts taken from the work table.
    AddTech(1, 11, 1, 11, 1, 2, 2000);
    AddTech(1, 12, 1, 12, 2, 3, 6000);
    AddTech(2, 1, 1, 5, 3, 2, 4000);
    // Both rows use category 20, the first as a technique (ItemType 0) and the second as an item
    // (ItemType 1), so that a query joining on the category ID alone would mix them up.
    Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, MenuID, CategoryID, StaffID, ApCount, "
                        "ApSales, \"Date\") VALUES (1, 1, 0, 5, 20, 1, 2, 3000, ?), (1, 2, 1, 6, 20, 1, 1, 500, ?)"),
         {March1, March1 + 1});
    // The shares of 100 and 50 are far from the visits' 47000 and 1500, so a result shows at once
    // which source it was read from.
    Exec(QStringLiteral("INSERT INTO Slip_Ms (ShopID, SlipID, ItemType, No, StaffNo, StaffID, StaffSales, \"Date\") "
                        "VALUES (1, 1, 0, 0, 0, 1, 100, ?), (1, 2, 1, 0, 0, 1, 50, ?)"),
         {March1, March1 + 1});
    // Three claims on one slip: a known kind with a memo, an unknown kind, and a known kind whose
    // memo is NULL.
    Exec(QStringLiteral("INSERT INTO Slip_C (ShopID, SlipID, ClaimID, LastStaffID, \"Date\", Memo) VALUES "
                        "(1, 11, 4, 1, ?, '巻きが弱い'), (1, 11, 99, 1, ?, 'x'), (1, 11, 4, 1, ?, NULL)"),
         {March1 + 10, March1 + 10, March1 + 10});
  }

  // The score table's rows as "column=value" texts of one staff member (empty columns left out).
  std::map<QString, QString> ScoreRow(int staffID) {
    // A column that is NULL has no key, so tests can tell empty from 0, and an empty map means the
    // staff member has no row. Reading with [] gives an empty text for a missing key, while at()
    // throws.
    std::map<QString, QString> out;
    TTable& t = GetDModuleAnalyze()->TableStaffScore;
    // A build leaves the table closed, so it is opened here to see the new rows and closed again
    // before the next build.
    t.Open();
    if (t.Locate(QStringLiteral("StaffID"), staffID))
      for (int i = 0; i < t.FieldCount(); ++i)
        if (!t.Fields(i).IsNull()) out[t.Fields(i).FieldName()] = t.Fields(i).AsString();
    t.Close();
    return out;
  }

  // The item has no number yet (its ID is -1), and tests that put several into one list number
  // them first. The categories must be in the master list, since they are looked up there by ID.
  // IsOr lets one category suffice, and IsDouble asks for two lines of a category instead of one.
  std::unique_ptr<TLargeCategoryAnalyzeItem> Item(std::initializer_list<int> categories,
                                                  std::initializer_list<int> omitted = {}, bool isOr = false,
                                                  bool isDouble = false) {
    auto item = TLargeCategoryAnalyzeItem::New();
    item->SetCaption(QStringLiteral("項目"));
    for (int id : categories) item->Categories()->Add(TechLargeCategoryList->FindByID(id));
    for (int id : omitted) item->OmitCategories()->Add(TechLargeCategoryList->FindByID(id));
    item->IsOr = isOr;
    item->IsDouble = isDouble;
    return item;
  }

  TempFolder Folder;
};

// ---- the staff score table -------------------------------------------------------------

TEST_F(AnalyzeDmTest, StaffScoreTableCountsVisitsSalesAndRates) {
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->SetShop(ShopList->FindByID(1));
  dm->MakeStaffScoreTable(March1, March31);
  EXPECT_FALSE(dm->TableStaffScore.Active());

  // Visit counts leave out claim slip 11, but sales take it in: 45000 + 2000 = 47000 for
  // techniques and 500 + 300 + 700 = 1500 for items. Count_Tech is 10 in the same way, from slips
  // 1 to 9 and the claim. The claim's customer has sex code 0, so male sales are 30000 + 2000. The
  // averages divide by 10, giving 4700 and 4850, and four next reservations in ten visits give 40.
  const std::map<QString, QString> staff1 = {
      {"StaffID", "1"},         {"Count_New", "3"},        {"Count_Ret", "3"},       {"Count_Fix", "4"},
      {"Count_All", "10"},      {"Count_Tech", "10"},      {"Count_Item", "3"},      {"Count_Named", "2"},
      {"Count_ShopCustomer", "1"}, {"Count_Claim", "1"},   {"Count_Male", "5"},      {"Count_Female", "5"},
      {"Sales_Tech", "47000"},  {"Sales_Item", "1500"},    {"Sales_Total", "48500"}, {"Sales_Named", "3000"},
      {"Sales_Male", "32000"},  {"Sales_Female", "15000"}, {"Avg_Tech", "4700"},     {"Avg_Total", "4850"},
      {"AP_Tech_Count", "2"},   {"AP_Tech_Sales", "3000"}, {"AP_Item_Count", "1"},   {"AP_Item_Sales", "500"},
      {"Count_NextDate", "4"},  {"Avg_NextDate", "40"},
  };
  // Compares the whole map, so a column that is filled without being expected, such as Count_Intro
  // here, fails the test as well.
  EXPECT_EQ(ScoreRow(1), staff1);
  // Only introductions: the introduction and the total, nothing else.
  EXPECT_EQ(ScoreRow(3), (std::map<QString, QString>{{"StaffID", "3"}, {"Count_Intro", "1"}, {"Sales_Total", "0"}}));
  // Named to the visit's own staff member; one visit gives averages too.
  auto staff2 = ScoreRow(2);
  EXPECT_EQ(staff2["Count_New"] + "/" + staff2["Count_Ret"] + "/" + staff2["Count_Fix"], "0/1/0") << "a repeat visit";
  // Slip 12 only. Slip 3 also names staff 2 but was served by staff 1, and it is not counted here.
  EXPECT_EQ(staff2["Count_Named"], "1");
  EXPECT_EQ(staff2["Sales_Named"], "6000");
  EXPECT_EQ(staff2["Avg_Tech"], "6000");
  EXPECT_EQ(staff2["Avg_Total"], "6000");
  // 0 and not empty: there is a visit to divide by, only none with a next reservation.
  EXPECT_EQ(staff2["Avg_NextDate"], "0");
  // Staff 3 belongs to shop 2 but has a row in the table of shop 1, because the introduction was
  // made on a slip of shop 1.
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~stf_score_0\"")).toInt(), 3);
}

// Female is sex code 1 alone; every other code (0, and 2, which the customer editor does not
// give) is male, as on the score-sheet values.
TEST_F(AnalyzeDmTest, StaffScoreTableCountsSexCodeTwoAsMale) {
  // Staff 9 is in no master list and still gets a row, since the rows come from the visits. The
  // two sales differ so that a swap of the sexes would show.
  AddVisit({1, 900, 20, 9, {}, 2, 2, 4000, 0});
  AddVisit({1, 901, 21, 9, {}, 2, 1, 1000, 0});
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->SetShop(ShopList->FindByID(1));
  dm->MakeStaffScoreTable(March1, March31);
  auto row = ScoreRow(9);
  EXPECT_EQ(row["Count_Male"], "1");
  EXPECT_EQ(row["Count_Female"], "1");
  EXPECT_EQ(row["Sales_Male"], "4000");
  EXPECT_EQ(row["Sales_Female"], "1000");
}

// Staff 9 has only a claim visit: the claim, but no counts of visits (empty, not 0). Staff 1
// introduced one customer; an introducer of 0 is nobody and gets no row.
TEST_F(AnalyzeDmTest, StaffScoreTableOfOnlyClaimsAndIntroductions) {
  AddVisit({1, 900, 20, 9, {}, 2, 1, 3000, 0, true});
  AddVisit({1, 901, 21, 2, {}, 2, 1, 1000, 0, false, false, false, 1});
  AddVisit({1, 902, 22, 2, {}, 2, 1, 1000, 0, false, false, false, 0});
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->SetShop(ShopList->FindByID(1));
  dm->MakeStaffScoreTable(March1, March31);
  const auto claims = ScoreRow(9);
  // Checked with count first, because at() on a missing column would end the test with an
  // exception instead of a failed expectation.
  EXPECT_EQ(claims.count("Count_Claim") ? claims.at("Count_Claim") : QString(), "1");
  for (const char* empty : {"Count_All", "Count_Male", "Count_Female", "Count_New", "Count_Ret", "Count_Fix"})
    EXPECT_EQ(claims.count(QString::fromLatin1(empty)), 0u) << empty;
  EXPECT_EQ(ScoreRow(1)["Count_Intro"], "1");
  // From slip 12 of the fixture, not from the visits added here.
  EXPECT_EQ(ScoreRow(3)["Count_Intro"], "1");
  EXPECT_TRUE(ScoreRow(0).empty());
}

TEST_F(AnalyzeDmTest, StaffScoreTableTakesMenuSharesByTheSettingAndIsEmptyWithoutVisits) {
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->SetShop(ShopList->FindByID(1));
  // Setting 0 takes the sales of the visits, claim included, and setting 2 the shares in Slip_Ms;
  // techniques and items are set separately. With 0 and 2 the total is 47000 + 50 = 47050. The
  // average follows the source too: a share of 100 over ten visits gives 10.
  struct Row {
    uint8_t Tech, Item;
    const char *SalesTech, *SalesItem, *Total, *AvgTech;
  } rows[] = {{2, 0, "100", "1500", "1600", "10"}, {0, 2, "47000", "50", "47050", "4700"}, {2, 2, "100", "50", "150", "10"}};
  for (const Row& r : rows) {
    // Changed between builds on the same module, which shows that the settings are read at each
    // build and not when the module is made.
    Environment->ShopDailyTotal.StaffTechSalesType = r.Tech;
    Environment->ShopDailyTotal.StaffItemSalesType = r.Item;
    dm->MakeStaffScoreTable(March1, March31);
    auto row = ScoreRow(1);
    EXPECT_EQ(row["Sales_Tech"], r.SalesTech) << int(r.Tech) << int(r.Item);
    EXPECT_EQ(row["Sales_Item"], r.SalesItem) << int(r.Tech) << int(r.Item);
    EXPECT_EQ(row["Sales_Total"], r.Total) << int(r.Tech) << int(r.Item);
    EXPECT_EQ(row["Avg_Tech"], r.AvgTech) << int(r.Tech) << int(r.Item);
    EXPECT_EQ(row["Sales_Female"], "15000");  // the visits' figures stay
    EXPECT_EQ(row["Sales_Male"], "32000");
  }

  // A month without visits must empty the table; the rows of the last build in the loop would
  // otherwise still be there.
  dm->MakeStaffScoreTable(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31));
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~stf_score_0\"")).toInt(), 0);
}

TEST_F(AnalyzeDmTest, ShopScopeBoundsEveryShopQuery) {
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  // Before a shop is set the range already starts at 0. Setting no shop widens it to 0 to 9999,
  // and setting a shop narrows both ends to its ID.
  EXPECT_EQ(dm->StartShopID(), 0);
  dm->SetShop(nullptr);
  EXPECT_EQ(std::make_pair(dm->StartShopID(), dm->EndShopID()), std::make_pair(0, 9999));
  dm->MakeStaffScoreTable(March1, March31);
  EXPECT_EQ(ScoreRow(3)["Count_All"], "1");  // shop 2's March visit; April is outside
  dm->SetShop(ShopList->FindByID(2));
  EXPECT_EQ(std::make_pair(dm->StartShopID(), dm->EndShopID()), std::make_pair(2, 2));
  dm->MakeStaffScoreTable(March1, March31);
  // Staff 1 has visits in shop 1 only, so a row here would mean that one of the queries ignores
  // the range.
  EXPECT_TRUE(ScoreRow(1).empty());
}

// A failing step ends the run with its error; the rows gathered so far are in the table,
// without the averages of the last step.
TEST_F(AnalyzeDmTest, StaffScoreTableOfAFailedRunKeepsTheRowsSoFar) {
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->SetShop(ShopList->FindByID(1));
  // Takes away the table the approach figures are read from. The visit counts are written before
  // that step and the averages after it, so the table shows how far the run came.
  Exec(QStringLiteral("ALTER TABLE Slip_Ap RENAME TO Slip_Ap_Away"));
  EXPECT_THROW(dm->MakeStaffScoreTable(March1, March31), EDatabaseError);
  const auto row = ScoreRow(1);
  EXPECT_EQ(row.at("Count_All"), "10");
  EXPECT_EQ(row.count("Avg_Tech"), 0u);
  EXPECT_EQ(row.count("Avg_Total"), 0u);
}

// A visit whose claim flag is empty (rows older than the flag) is no claim: it is a visit of
// the score table, the customer-type table and the slip-by-large-category table.
TEST_F(AnalyzeDmTest, AVisitWithAnEmptyClaimFlagIsNoClaim) {
  AddVisit({1, 13, 13, 2, QVariant(), 1, 0, 500, 0});
  AddTech(1, 13, 1, 13, 2, 2, 500);
  // AddVisit can store only 0 or 1, so the flag is emptied afterwards, and in Slip_V alone; Slip_R
  // keeps its 0.
  Exec(QStringLiteral("UPDATE Slip_V SET IsClaim=NULL WHERE ShopID=1 AND SlipID=13"));
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->SetShop(ShopList->FindByID(1));
  dm->MakeStaffScoreTable(March1, March31);
  auto staff2 = ScoreRow(2);
  // Slips 12 and 13. A query testing the flag with a plain IsClaim=0 would lose slip 13, because a
  // comparison with NULL is never true in SQL.
  EXPECT_EQ(staff2["Count_All"], "2");
  EXPECT_EQ(staff2["Count_New"], "1");
  EXPECT_EQ(staff2.count("Count_Claim"), 0u);
  EXPECT_EQ(ScoreRow(1)["Count_Claim"], "1");  // the flagged claim still is one

  TNumberedList types(true);
  types.Add(TNumberedObject::NewWithID(1, QString()));
  TValueTable byType(&types, AllStaffList);
  dm->LoadStaffCustomerTypeTable(&byType, 1, March1, March31);
  EXPECT_EQ(byType.GetCell(types.GetItem(0), AllStaffList->FindByID(2))->Value, 1);

  ASSERT_EQ(GetDModuleTechAnalyze()->MakeSlipLargeCategoryTable(1, 1, March1, March31), 0);
  // Of the two slips only 13 may be present; 11 is the flagged claim.
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Slip_TechLargeCategory\" WHERE SlipID IN (11, 13)"))
                .toInt(),
            1);
}

// ---- staff lists and work tables ---------------------------------------------------------

TEST_F(AnalyzeDmTest, StaffListsFromQueriesAndSlipTables) {
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->SetShop(ShopList->FindByID(1));
  TStaffList list(false);
  list.Add(AllStaffList->FindByID(2));
  // The query gives no StaffID column, so nobody is added and the list stays as it was.
  EXPECT_EQ(dm->AddStaffFromQuery(&list, QStringLiteral("SELECT V.SlipID FROM \"Slip_V.db\" V"), March1, March31), 0);
  EXPECT_EQ(list.Count(), 1);
  // No parameters named: nothing to set. Staff 2 is already listed, 9 is unknown.
  EXPECT_EQ(dm->AddStaffFromQuery(&list, QStringLiteral("SELECT DISTINCT V.StaffID FROM \"Slip_V.db\" V"), 0, 0), 2);
  // New members are appended behind the one already there. The return value counts only those
  // added, here 1 and 3.
  EXPECT_EQ(list.GetIDCommaText(), "2,1,3");
  TStaffList fresh(false);  // the first one added counts too
  EXPECT_EQ(dm->AddStaffFromQuery(&fresh, QStringLiteral("SELECT DISTINCT V.StaffID FROM \"Slip_V.db\" V"), 0, 0), 3);

  // This one replaces the contents: staff 3, listed before the call, is gone. Staff 2 serves slip
  // 12 and is named on slips 3 and 12, and is still listed once.
  EXPECT_EQ(dm->LoadVisitStaffList(&list, March1, March31), 2);  // staff 1 both main and named
  EXPECT_EQ(list.GetIDCommaText(), "1,2");

  // Approach rows of a staff ID no longer in the master: a nameless record of the module's own.
  Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, MenuID, CategoryID, StaffID, ApCount, ApSales, "
                      "\"Date\") VALUES (1, 3, 0, 5, 20, 8, 1, 100, ?)"),
       {March1 + 2});
  // Approach rows of shop 2 within the period and of shop 1 after it: no one more.
  Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, MenuID, CategoryID, StaffID, ApCount, ApSales, "
                      "\"Date\") VALUES (2, 1, 0, 5, 20, 3, 1, 100, ?), (1, 5, 0, 5, 20, 2, 1, 100, ?)"),
       {March1 + 4, March31 + 1});
  // Taken before the load to show that the record made for staff 8 is not added to the master
  // list.
  const int staffCount = AllStaffList->Count();
  dm->LoadApproachStaffList(&list, March1, March31);
  EXPECT_EQ(list.GetIDCommaText(), "1,8");
  EXPECT_EQ(AllStaffList->Count(), staffCount);
  ASSERT_NE(dm->FindStaff(8), nullptr);
  // The list and FindStaff must give the same object, because the tables find their cells by the
  // object passed in.
  EXPECT_EQ(dm->FindStaff(8), list.FindByID(8));
}

TEST_F(AnalyzeDmTest, WorkSalesTablesOfAnEmptyPeriodArePresentAndEmpty) {
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->SetShop(nullptr);
  Exec(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, WorkID, StaffID, Point, Price, \"Date\") VALUES "
                      "(1, 1, 1, 1, 2, 300, ?), (1, 1, 2, 1, 1, 200, ?)"),
       {March1, March1});
  dm->MakeWorkSalesTables(March1, March31);
  // One row per visit in March over all shops, the claim included: 12 of shop 1 and 1 of shop 2.
  // The April visit is left out.
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Slip_WorkSales_002\"")).toInt(), 13);
  // The two work lines of the slip added up, 300 + 200.
  EXPECT_EQ(Value(QStringLiteral("SELECT SlipWorkPrice FROM temp.\"~Slip_WorkSales_002\" WHERE ShopID=1 AND SlipID=1"))
                .toDouble(),
            500);
  // Built again over the filled tables, so this also shows that no rows of March are left. The
  // tables must exist even when empty, since a later query on a missing one would fail.
  dm->MakeWorkSalesTables(EncodeDate(2023, 1, 1), EncodeDate(2023, 1, 31));
  for (const char* t : {"~Slip_WorkSales_001", "~Slip_WorkSales_002"}) {
    EXPECT_TRUE(Db().TableExists(QString::fromLatin1(t))) << t;
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"%1\"").arg(QLatin1String(t))).toInt(), 0) << t;
  }
}

TEST_F(AnalyzeDmTest, ValueTablesOfApproachWorkAndCustomerTypes) {
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->SetShop(ShopList->FindByID(1));
  // These lists are not cleared by TearDown, so the test empties them itself at its end.
  TechCategoryList->Add(TVesmarCategory::NewWithID(20, QStringLiteral("カット")));
  ItemCategoryList->Add(TVesmarCategory::NewWithID(20, QStringLiteral("シャンプー")));
  for (int id : {1, 2}) WorkList->Add(TVesmarWork::NewWithID(id, QStringLiteral("作業%1").arg(id)));
  // Only work 1 has a row in the master table. By the master, work 2 therefore comes to 0 although
  // it was done.
  Exec(QStringLiteral("INSERT INTO Work (WorkID, Point, Price, Minutes) VALUES (1, 5, 1000, 30)"));
  // Staff 8 is not in the master list, and the row of staff 2 has visit type 2; both are there for
  // the staff list read further down.
  Exec(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, WorkID, VisitTypeID, StaffID, Point, Price, Minutes, "
                      "\"Date\") VALUES (1, 1, 1, 1, 1, 2, 300, 15, ?), (1, 1, 2, 1, 1, 1, 200, 10, ?), "
                      "(1, 2, 1, 1, 8, 1, 100, 5, ?), (1, 3, 1, 2, 2, 1, 100, 5, ?)"),
       {March1, March1, March1 + 1, March1 + 2});
  // Work of staff 1 in shop 2 within the period and in shop 1 after it: in no cell.
  Exec(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, WorkID, VisitTypeID, StaffID, Point, Price, Minutes, "
                      "\"Date\") VALUES (2, 1, 1, 1, 1, 4, 800, 20, ?), (1, 5, 1, 1, 1, 4, 800, 20, ?)"),
       {March1 + 4, March31 + 1});

  // Approach: a technique and a retail category of the same ID stay apart.
  TNumberedList categories(false);
  categories.Add(TechCategoryList->FindByID(20));
  categories.AddItem(ItemCategoryList->FindByID(20), false);
  TValueTable approach(AllStaffList, &categories);
  // A staff ID known nowhere: its rows go into no cell, not into the column's total.
  Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, MenuID, CategoryID, StaffID, ApCount, ApSales, "
                      "\"Date\") VALUES (1, 4, 0, 5, 20, 77, 5, 900, ?)"),
       {March1 + 2});
  // The shop's rows after the period and another shop's within it count nowhere.
  Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, MenuID, CategoryID, StaffID, ApCount, ApSales, "
                      "\"Date\") VALUES (1, 5, 0, 5, 20, 1, 4, 700, ?), (2, 1, 0, 5, 20, 1, 3, 600, ?)"),
       {March31 + 1, March1 + 2});
  dm->LoadStaffApproach(&approach, March1, March31);
  // A null staff member addresses the total of the column. It is 0 even though staff 1 has 2 in
  // that column, so the load fills single cells only. A row whose staff member is not found would
  // land here if it were written unchecked.
  EXPECT_EQ(approach.GetCell(nullptr, TechCategoryList->FindByID(20))->Value, 0);
  const TStaff* one = AllStaffList->FindByID(1);
  // The two columns share the ID 20, so the cell is found by the category object and not by its
  // number.
  EXPECT_EQ(approach.GetCell(one, TechCategoryList->FindByID(20))->Value, 2);
  EXPECT_EQ(approach.GetCell(one, TechCategoryList->FindByID(20))->Value2, 3000);
  EXPECT_EQ(approach.GetCell(one, ItemCategoryList->FindByID(20))->Value, 1);
  EXPECT_EQ(approach.GetCell(one, ItemCategoryList->FindByID(20))->Value2, 500);

  // Work by kind, from the lines or from the master; kind 3 writes nothing.
  struct Row {
    int Kind;
    bool ByMaster;
    double Work1, Work2;
  } rows[] = {{0, false, 2, 1}, {1, false, 300, 200}, {2, false, 15, 10}, {3, false, 0, 0}, {1, true, 1000, 0}};
  for (const Row& row : rows) {
    Environment->WorkProcess.TotalByMaster = row.ByMaster;
    // A new table for each kind, so that kind 3 is seen to write nothing and does not just show
    // older values.
    TValueTable work(AllStaffList, WorkList);
    dm->LoadStaffWork(&work, row.Kind, March1, March31);
    EXPECT_EQ(work.GetCell(one, WorkList->FindByID(1))->Value, row.Work1) << row.Kind << row.ByMaster;
    EXPECT_EQ(work.GetCell(one, WorkList->FindByID(2))->Value, row.Work2) << row.Kind << row.ByMaster;
  }
  TStaffList workers(false);
  // The first argument is the visit type: staff 2 has work in the period only under visit type 2
  // and is missing from the result.
  dm->LoadWorkStaffList(1, &workers, March1, March31);
  EXPECT_EQ(workers.GetIDCommaText(), "1,8");  // one entry per staff member; 8 is no longer in the master

  // Customer types: shop customers apart, claims left out; no row 120 here.
  TNumberedList types(true);
  // Rows 1 to 3 are the customer types, 100 the shop customers and 110 the total.
  for (int id : {1, 2, 3, 100, 110}) types.Add(TNumberedObject::NewWithID(id, QString()));
  TValueTable byType(&types, AllStaffList);
  dm->LoadStaffCustomerTypeTable(&byType, 1, March1, March31);
  QStringList got;
  for (const TNumberedObject* type : types)
    for (int staff : {1, 2})
      got << QStringLiteral("%1/%2").arg(byType.GetCell(type, AllStaffList->FindByID(staff))->Value)
                 .arg(byType.GetCell(type, AllStaffList->FindByID(staff))->Value2);
  // Read in pairs for staff 1 and 2, as count/technique sales. Slip 10 is of type 3 but stands in
  // row 100, which leaves slips 7 to 9 with 24000 in row 3. The total for staff 1 is 6000 + 15000
  // + 24000 = 45000 over ten visits; claim slip 11, of type 2, is in neither row 2 nor the total.
  EXPECT_EQ(got.join(u' '), "3/6000 0/0 3/15000 1/6000 3/24000 0/0 1/0 0/0 10/45000 1/6000");
  WorkList->Clear();
  TechCategoryList->Clear();
  ItemCategoryList->Clear();
}

// The shared scratch query and the module's own queries may be left open by a page: each
// operation runs its own statement afresh, never the rows another left behind.
TEST_F(AnalyzeDmTest, QueriesLeftOpenRunAfresh) {
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->SetShop(ShopList->FindByID(1));
  WorkList->Add(TVesmarWork::NewWithID(1, QStringLiteral("作業1")));
  Exec(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, WorkID, StaffID, Point, Price, \"Date\") VALUES "
                      "(1, 1, 1, 1, 2, 300, ?)"),
       {March1});
  // The planted row has the column names the loads read and belongs to staff 1, with 99 as the
  // figure. A load that reused the open query would show 99 instead of the values checked below.
  for (TQuery* q : {&dm->QueryTool, &dm->QueryLoadStaffWork}) {
    q->SetSQLText(QStringLiteral("SELECT 1 AS StaffID, 1 AS WorkID, 1 AS CustomerTypeID, 99 AS CNT, 0 AS TechSales, "
                                 "99 AS Point, 99 AS Price, 99 AS Minutes"));
    q->Open();
  }
  TValueTable work(AllStaffList, WorkList);
  dm->LoadStaffWork(&work, 0, March1, March31);
  EXPECT_EQ(work.GetCell(AllStaffList->FindByID(1), WorkList->FindByID(1))->Value, 2);

  TNumberedList types(true);
  types.Add(TNumberedObject::NewWithID(1, QString()));
  TValueTable byType(&types, AllStaffList);
  dm->LoadStaffCustomerTypeTable(&byType, 1, March1, March31);
  EXPECT_EQ(byType.GetCell(types.GetItem(0), AllStaffList->FindByID(1))->Value, 3);
  WorkList->Clear();

  ASSERT_EQ(GetDModuleTechAnalyze()->MakeSlipLargeCategoryTable(1, 1, March1, March31), 0);
  dm->QueryLargeCategory.SetSQLText(QStringLiteral("SELECT 1 AS StaffID, 99 AS CNT1"));
  dm->QueryLargeCategory.Open();
  TLargeCategoryAnalyzeItemList items(true);
  auto item = Item({2, 3}, {}, true);
  item->SetID(1);
  // The list takes over the item with the move, but the pointer stays valid and is needed to find
  // the cell.
  const TLargeCategoryAnalyzeItem* counted = item.get();
  items.Add(std::move(item));
  TValueTable table(&items, AllStaffList);
  dm->CountStaffByLargeCategory(&table, 0, March1, March31, 0);
  // Slips 1, 2 and 4. Slip 3 has only category 37, and slip 11 is the claim.
  EXPECT_EQ(table.GetCell(counted, AllStaffList->FindByID(1))->Value, 3);
}

// ---- the slip-by-large-category table ---------------------------------------------------

TEST_F(AnalyzeDmTest, SlipLargeCategoryTableLeavesOutClaimsAndCategoriesAbove36) {
  TDModuleTechAnalyze* dm = GetDModuleTechAnalyze();
  ASSERT_EQ(dm->MakeSlipLargeCategoryTable(1, 1, March1, March31), 0);
  // Each slip reads as number, lines in category 2 / category 3, year and month, flag. A cell
  // holds the number of lines, so slip 1 has 2, and it is NULL, shown as a hyphen, where there are
  // none. Slip 3 (category 37 only) and slip 11 (claim) are missing, and slips 5 to 10 have no
  // technique lines.
  EXPECT_EQ(Value(QStringLiteral("SELECT group_concat(SlipID || ':' || IFNULL(Cate_002, '-') || '/' || "
                                 "IFNULL(Cate_003, '-') || ':' || Y || M || ':' || Flug) FROM (SELECT * FROM "
                                 "temp.\"~Slip_TechLargeCategory\" ORDER BY SlipID)"))
                .toString(),
            "1:2/-:20243:1,2:1/1:20243:2,4:-/1:20243:4,12:-/1:20243:12");
  EXPECT_EQ(Value(QStringLiteral("SELECT Sales FROM temp.\"~Slip_TechLargeCategory\" WHERE SlipID=1")).toDouble(), 1000);
  // The helper table has a 1 in the column that belongs to the row's own category, checked here at
  // the last one.
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Cate_LTP\" WHERE Cate_036=1 AND LargeCategoryID=36"))
                .toInt(),
            1);
  QString fields;
  dm->MakeCateLTPTable(fields);
  EXPECT_EQ(fields.split(u',').size(), 37);
  EXPECT_TRUE(fields.startsWith("Cate_000,Cate_001,") && fields.endsWith(",Cate_036")) << fields.toStdString();
  // The 37 category columns and LargeCategoryID.
  EXPECT_EQ(Db().Columns(QStringLiteral("~Cate_LTP")).size(), 38);

  // A failed build leaves no rows of the earlier one.
  Exec(QStringLiteral("ALTER TABLE Slip_V RENAME TO Slip_V_Away"));
  // The failure is told by the return value and not by an exception, so callers have to check it.
  // The rows of the successful build above must be gone, or a caller that does not check would
  // count them.
  EXPECT_EQ(dm->MakeSlipLargeCategoryTable(1, 1, March1, March31), -1);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Slip_TechLargeCategory\"")).toInt(), 0);
}

TEST_F(AnalyzeDmTest, ItemCountSQLText) {
  TDModuleTechAnalyze* dm = GetDModuleTechAnalyze();
  QString sql;
  auto example = Item({3, 5}, {37}, true);
  // Category 37 was only a placeholder; 7 is not in the master list until the next line and could
  // not be given to Item.
  example->OmitCategories()->Clear();
  TechLargeCategoryList->Add(TVesmarLargeCategory::NewWithID(7, QStringLiteral("大7")));
  example->OmitCategories()->Add(TechLargeCategoryList->FindByID(7));
  dm->BuildItemCountSQL(example.get(), 12, 0, sql);
  // Compared to the letter, line ends included. A staff ID other than 0 adds its condition, while
  // sex 0 adds none.
  EXPECT_EQ(sql.toStdString(),
            "SELECT S.Y,S.M,COUNT(S.SlipID) AS CNT,SUM(S.Sales) AS Sales\r\n"
            "FROM \"~Slip_TechLargeCategory.db\" S\r\n"
            "WHERE (S.StaffID=12) AND ((Cate_003>=1) OR (Cate_005>=1)) AND ((Cate_007 IS NULL))\r\n"
            "GROUP BY S.Y, S.M\r\n");
  // Sex 2 asks for females, stored as code 1, so the condition uses the mode less one. IsDouble
  // raises the limit from 1 to 2 lines, and staff 0 means no condition on staff.
  dm->BuildItemCountSQL(Item({2}, {4, 9}, true, true).get(), 0, 2, sql);
  EXPECT_TRUE(sql.contains(
      "WHERE (S.Sexuality= 1) AND ((Cate_002>=2)) AND ((Cate_004 IS NULL) AND (Cate_009 IS NULL))\r\n"))
      << sql.toStdString();
  // 0 is a real category and must not be taken for none.
  dm->BuildItemCountSQL(Item({0}).get(), 0, 0, sql);
  EXPECT_TRUE(sql.contains("WHERE ((Cate_000>=1))\r\n")) << sql.toStdString();
  // An item without categories gives no statement at all, so a caller has to test for the empty
  // text before opening a query.
  dm->BuildItemCountSQL(Item({}).get(), 0, 0, sql);
  EXPECT_TRUE(sql.isEmpty());
}

TEST_F(AnalyzeDmTest, ItemCountsOverTheWorkTable) {
  TDModuleTechAnalyze* dm = GetDModuleTechAnalyze();
  // Over all shops the table holds slips 1, 2, 4 and 12 of shop 1 and slip 1 of shop 2, which
  // makes the 5 of \"2 or 3\". Only slip 2 has both categories. Without 3 and 5, slip 2 drops out,
  // and slip 1 of each shop remains. The customers are all female, so the male row finds nothing.
  ASSERT_EQ(dm->MakeSlipLargeCategoryTable(0, 9999, March1, March31), 0);
  struct Row {
    const char* Name;
    std::unique_ptr<TLargeCategoryAnalyzeItem> Item;
    int Staff, Sex;
    const char* Expected;  // Y M CNT
  } rows[] = {
      {"two lines of category 2", Item({2}, {}, false, true), 0, 0, "2024|3|1"},
      {"2 or 3", Item({2, 3}, {}, true), 0, 0, "2024|3|5"},
      {"2 and 3", Item({2, 3}), 0, 0, "2024|3|1"},
      {"2 or 3 by staff 1", Item({2, 3}, {}, true), 1, 0, "2024|3|3"},
      {"2 or 3, male (none)", Item({2, 3}, {}, true), 0, 1, ""},
      {"2 or 37 (no column), female", Item({2, 37}, {}, true), 0, 2, "2024|3|3"},
      {"2 and 37 (no column)", Item({2, 37}), 0, 0, ""},
      {"2 without 37 (no column)", Item({2}, {37}, true), 0, 0, "2024|3|3"},
      // An excluded category never stands on a counted slip, also under OR.
      {"2 or 4 without 3 and 5", Item({2, 4}, {3, 5}, true), 0, 0, "2024|3|2"},
  };
  for (Row& row : rows) {
    QString sql;
    dm->BuildItemCountSQL(row.Item.get(), row.Staff, row.Sex, sql);
    QStringList got;
    TQuery q;
    q.SetDatabaseName(Environment->DatabaseDir);
    q.SetSQLText(sql);
    q.Open();
    // The statement groups by year and month, so no match gives no row and an empty text, not a
    // count of 0.
    for (; !q.Eof(); q.Next())
      got << QStringLiteral("%1|%2|%3").arg(q.Fields(0).AsInteger()).arg(q.Fields(1).AsInteger()).arg(q.Fields(2).AsInteger());
    EXPECT_EQ(got.join(u';').toStdString(), row.Expected) << row.Name;
  }
}

TEST_F(AnalyzeDmTest, StaffCategoryTotalsAndClaims) {
  TDModuleTechAnalyze* dm = GetDModuleTechAnalyze();
  TStaffTotalList totals;
  // Gives the lines of shop 2 to a staff ID the master does not know, to see the caption made for
  // it.
  Exec(QStringLiteral("UPDATE Slip_T SET StaffID=6 WHERE ShopID=2"));
  dm->LoadStaffCategoryTotals(0, 9999, March1, March31, &totals);
  EXPECT_EQ(totals.GetIDCommaText(), "1,2,6");
  TTotalDetail* cut = totals.GetStaffTotals(1)->FindByID(20);
  ASSERT_NE(cut, nullptr);
  // Two lines of slip 1, one of slip 2 and one of claim slip 11. Claims are included here, so the
  // sales are 600 + 400 + 1000 + 2000.
  EXPECT_EQ(cut->CustomerCount, 4);  // technique lines, not slips
  EXPECT_EQ(cut->TechSales, Currency(4000));
  EXPECT_EQ(FOUND(totals.FindByID(6))->GetCaption(), "?[6]");
  EXPECT_EQ(FOUND(totals.FindByID(2))->GetCaption(), "担当2 ");

  TStaffList two(false);
  two.Add(AllStaffList->FindByID(1));
  two.Add(AllStaffList->FindByID(3));
  EXPECT_EQ(totals.AddStaffs(&two), 1);  // staff 1 is listed already

  TVesmarClaimItemList claims(true);
  // An entry present before the load. Only the two claims read from the table are left afterwards,
  // so the load empties the list first but still knows the kinds.
  claims.AddCopy(ClaimList->GetItem(0));
  // Claims of shop 2 in March and of shop 1 in April are not the shop's of the period.
  Exec(QStringLiteral("INSERT INTO Slip_C (ShopID, SlipID, ClaimID, LastStaffID, \"Date\", Memo) VALUES "
                      "(2, 1, 4, 3, ?, '他店'), (1, 12, 4, 1, ?, '翌月')"),
       {March1 + 4, March31 + 1});
  dm->LoadClaims(1, 1, March1, March31, &claims);
  ASSERT_EQ(claims.Count(), 2);  // the unknown claim kind is left out
  EXPECT_EQ(claims.GetItem(0)->Memo, "2024年03月11日（月）巻きが弱い");
  // A NULL memo gives an empty text, without the date put before the other memo.
  EXPECT_EQ(claims.GetItem(1)->Memo, "");
  EXPECT_EQ(claims.GetItem(0)->GetCaption(), "仕上がり");
}

// ---- analysis items ---------------------------------------------------------------------

TEST_F(AnalyzeDmTest, AnalysisItemsSaveLoadAndOrder) {
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  auto first = Item({1, 2, 3}, {4, 9});
  // The result is the number of rows written, one per category. A new item gets its number in the
  // same call.
  EXPECT_EQ(dm->SaveLargeCategoryAnalyzeItem(first.get()), 3);
  EXPECT_EQ(first->ID(), 1);
  // The omitted categories are stored as one comma text, repeated in every row of the item.
  EXPECT_EQ(Value(QStringLiteral("SELECT group_concat(DISTINCT OmitCategories) FROM Ana_LC")).toString(), "4,9");
  // Saved again without category 3, the item keeps no row of it.
  auto fewer = Item({1, 2}, {4, 9});
  fewer->SetID(1);
  EXPECT_EQ(dm->SaveLargeCategoryAnalyzeItem(fewer.get()), 2);
  EXPECT_EQ(Value(QStringLiteral("SELECT group_concat(LargeCategoryID) FROM Ana_LC WHERE ID=1")).toString(), "1,2");

  // An item that asks for two lines works with one category only: of the three given, just the
  // first, 3, is saved.
  auto twice = Item({3, 2, 1}, {}, false, true);
  // Row 7 is written past the module to test reading: in its list of omitted categories, x is no
  // number and 99 is not in the master, so only 4 is kept. It also moves the next free number to
  // 8.
  Exec(QStringLiteral("INSERT INTO Ana_LC (ID, LargeCategoryID, Caption, OmitCategories, SortNo) VALUES "
                      "(7, 5, '旧', '4,x,99', 0)"));
  EXPECT_EQ(dm->SaveLargeCategoryAnalyzeItem(twice.get()), 1);
  EXPECT_EQ(twice->ID(), 8);
  EXPECT_EQ(Value(QStringLiteral("SELECT LargeCategoryID FROM Ana_LC WHERE ID=8")).toInt(), 3);

  dm->LoadLargeCategoryAnalyzeItems();
  // Unordered items first (no SortNo), then 7 at position 0.
  ASSERT_EQ(LargeCategoryAnalyzeItemList->GetIDCommaText(), "1,8,7");
  const TLargeCategoryAnalyzeItem* loaded = LargeCategoryAnalyzeItemList->FindByID(1);
  EXPECT_EQ(loaded->Categories()->GetIDCommaText(), "1,2");
  EXPECT_EQ(loaded->OmitCategories()->GetIDCommaText(), "4,9");
  EXPECT_EQ(FOUND(LargeCategoryAnalyzeItemList->FindByID(7))->OmitCategories()->GetIDCommaText(), "4");
  EXPECT_TRUE(FOUND(LargeCategoryAnalyzeItemList->FindByID(8))->IsDouble);

  TLargeCategoryAnalyzeItemList order(false);
  order.Add(LargeCategoryAnalyzeItemList->FindByID(8));
  order.Add(LargeCategoryAnalyzeItemList->FindByID(1));
  dm->SaveLargeCategoryAnalyzeItemOrder(&order);
  // Positions count from 0 in the order of the list. Item 7 is not in the list and keeps its own
  // 0, so two items may share a position.
  EXPECT_EQ(Value(QStringLiteral("SELECT group_concat(ID || '=' || IFNULL(SortNo, '-')) FROM (SELECT DISTINCT ID, "
                                 "SortNo FROM Ana_LC ORDER BY ID)"))
                .toString(),
            "1=1,7=0,8=0");
  EXPECT_TRUE(dm->DeleteLargeCategoryAnalyzeItem(LargeCategoryAnalyzeItemList->FindByID(1)));
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Ana_LC WHERE ID=1")).toInt(), 0);
  Exec(QStringLiteral("ALTER TABLE Ana_LC RENAME TO Ana_LC_Away"));
  // With the table gone, the delete gives false and does not let the database error through.
  EXPECT_FALSE(dm->DeleteLargeCategoryAnalyzeItem(LargeCategoryAnalyzeItemList->FindByID(8)));
}

TEST_F(AnalyzeDmTest, AnalysisItemLoadedWhenTheModuleIsMade) {
  // Written before the first call for the module, because the items are loaded while it is made;
  // there is no separate load call in this test.
  Exec(QStringLiteral("INSERT INTO Ana_LC (ID, LargeCategoryID, Caption, IsOr, SortNo) VALUES (3, 2, 'カラー', 1, 0), "
                      "(3, 99, 'カラー', 1, 0)"));
  GetDModuleAnalyze();
  ASSERT_EQ(LargeCategoryAnalyzeItemList->Count(), 1);
  EXPECT_EQ(LargeCategoryAnalyzeItemList->GetItem(0)->Categories()->GetIDCommaText(), "2");  // 99 is unknown
  EXPECT_TRUE(LargeCategoryAnalyzeItemList->GetItem(0)->IsOr);
}

TEST_F(AnalyzeDmTest, AFailedSaveKeepsTheOldRows) {
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  auto item = Item({1, 2, 3});
  ASSERT_EQ(dm->SaveLargeCategoryAnalyzeItem(item.get()), 3);
  item->SetCaption(QStringLiteral("新しい名前"));
  int posts = 0;
  // Fails at the second row, when one row of the new version has already been written. Only then
  // does the test show that the whole save is undone, the removal of the old rows included.
  dm->TableAna_LC.BeforePost = [&posts](TDataSet&) {
    if (++posts == 2) throw EDatabaseError(QStringLiteral("書き込めません"), TDbErrorKind::KeyViolation);
  };
  EXPECT_THROW(dm->SaveLargeCategoryAnalyzeItem(item.get()), EDatabaseError);
  // The three old rows with their old caption.
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) || ':' || MIN(Caption) FROM Ana_LC WHERE ID=1")).toString(), "3:項目");

  // Counting starts again so that the new item also fails at its second row.
  posts = 0;
  auto fresh = Item({4, 5});
  EXPECT_THROW(dm->SaveLargeCategoryAnalyzeItem(fresh.get()), EDatabaseError);
  // The number is given to the item only when the save succeeds; otherwise a second try would
  // treat it as an item already stored.
  EXPECT_EQ(fresh->ID(), -1);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Ana_LC")).toInt(), 3);
  // The handler refers to a local variable of this test, while the table lives on until TearDown.
  dm->TableAna_LC.BeforePost = nullptr;
}

// ---- counts per staff member and item ---------------------------------------------------

TEST_F(AnalyzeDmTest, StaffCountsByItemAndTheNamedAndSexConditions) {
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->SetShop(ShopList->FindByID(1));
  ASSERT_EQ(GetDModuleTechAnalyze()->MakeSlipLargeCategoryTable(1, 1, March1, March31), 0);
  TLargeCategoryAnalyzeItemList items(true);
  // A single category without OR or double is counted from the technique lines; the other two go
  // through the work table. That makes the difference between the first two items visible.
  auto single = Item({2});
  single->SetID(1);
  auto same = Item({2}, {}, true);  // the same category, counted in the work table
  same->SetID(2);
  auto twice = Item({2}, {}, false, true);
  twice->SetID(3);
  items.Add(std::move(single));
  items.Add(std::move(same));
  items.Add(std::move(twice));
  struct Row {
    const char* Name;
    int Named, Sex;
    const char* Expected;  // per item: staff 1 / staff 2
  } rows[] = {
      {"all", 0, 0, "3/0 2/0 1/0"},      // the claim slip's line counts from the technique lines only
      {"named", 1, 0, "2/0 2/0 1/0"},
      {"free", 2, 0, "1/0 0/0 0/0"},
      {"male", 0, 1, "1/0 0/0 0/0"},
      {"female", 0, 2, "2/0 2/0 1/0"},
      {"free and female", 2, 2, "0/0 0/0 0/0"},
  };
  for (const Row& row : rows) {
    TValueTable table(&items, AllStaffList);
    dm->CountStaffByLargeCategory(&table, row.Named, March1, March31, row.Sex);
    QStringList got;
    for (const TLargeCategoryAnalyzeItem* item : items)
      got << QStringLiteral("%1/%2")
                 .arg(table.GetCell(item, AllStaffList->FindByID(1))->Value)
                 .arg(table.GetCell(item, AllStaffList->FindByID(2))->Value);
    EXPECT_EQ(got.join(u' ').toStdString(), row.Expected) << row.Name;
  }
  EXPECT_EQ(dm->BuildLargeCategoryCountSQL(Item({2, 3}, {5}, true).get(), 0, 2).toStdString(),
            "SELECT S.StaffID,COUNT(S.SlipID) AS CNT1,COUNT(DISTINCT S.SlipID) AS CNT2,SUM(S.Sales) AS Sales\r\n"
            "FROM \"~Slip_TechLargeCategory.db\" S\r\n"
            "WHERE ((Cate_002>=1) OR (Cate_003>=1)) AND ((Cate_005 IS NULL))\r\n"
            " AND (S.Sexuality=1)\r\n"
            "GROUP BY S.StaffID\r\n");
  // Mode 1 asks for a slip that names someone, mode 2 for one that names nobody, and mode 0 adds
  // no condition.
  EXPECT_EQ(dm->BuildLargeCategoryCountSQL(Item({2}).get(), 1, 0).count(" AND (S.NamedStaffID IS NOT NULL )\r\n"), 1);
  EXPECT_EQ(dm->BuildLargeCategoryCountSQL(Item({2}).get(), 2, 0).count(" AND (S.NamedStaffID IS NULL )\r\n"), 1);
  EXPECT_EQ(dm->BuildLargeCategoryCountSQL(Item({2}).get(), 0, 0).count("NamedStaffID"), 0);
  EXPECT_TRUE(dm->BuildLargeCategoryCountSQL(Item({}).get(), 0, 0).isEmpty());
  EXPECT_EQ(TDModuleAnalyze::BuildStaffLargeCategorySQL(2, 0).count("AND R.NamedStaffID IS NULL\r\n"), 1);
  EXPECT_EQ(TDModuleAnalyze::BuildStaffLargeCategorySQL(0, 1).count("AND R.Sexuality=0\r\n"), 1);
  EXPECT_EQ(TDModuleAnalyze::BuildStaffLargeCategorySQL(1, 2).count("AND R.NamedStaffID IS NOT NULL AND R.Sexuality=1"), 1);
  // Slip_R is brought in only when a named or sex condition needs it.
  EXPECT_FALSE(TDModuleAnalyze::BuildStaffLargeCategorySQL(0, 0).contains("Slip_R"));
}

// The shop daily total's large-category tab counts straight from the lines, in one statement:
// it must count what the work table's road counts, for every named and sex mode and shop
// range (claims, categories above 36, a visit type without technique sales, a slip naming
// another member).
TEST_F(AnalyzeDmTest, StaffTechCustomersCountWhatTheWorkTableCounts) {
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->SetShop(ShopList->FindByID(1));
  // Staff 3's named visits: a technique line without sales (no technique customer) and one
  // of a single yen (one).
  AddVisit({2, 3, 6, 3, 3, 1, 0, 0, 0});
  AddTech(2, 3, 1, 6, 3, 2, 0);
  AddVisit({2, 4, 7, 3, 3, 1, 0, 1, 0});
  AddTech(2, 4, 1, 7, 3, 2, 1);
  TLargeCategoryAnalyzeItemList items(true);
  std::vector<std::unique_ptr<TLargeCategoryAnalyzeItem>> made;
  // The items cover the different ways of counting: single, OR, with an omission, double, OR with
  // a category that has no column, that category alone, and no category. Category 37 alone is read
  // from the lines and finds slip 3, while 3 or 37 misses it because the work table has no such
  // column.
  made.push_back(Item({2}));
  made.push_back(Item({2, 3}, {}, true));
  made.push_back(Item({2}, {3}));
  made.push_back(Item({2}, {}, false, true));
  made.push_back(Item({3, 37}, {}, true));
  made.push_back(Item({37}));
  made.push_back(Item({}));
  for (auto& item : made) {
    // Numbered from 1 by position, before the move empties the pointer.
    item->SetID(items.Count() + 1);
    items.Add(std::move(item));
  }
  // One text for the whole table, item by item and within an item in the order of AllStaffList, so
  // that a failure shows every cell.
  const auto cells = [&](const TValueTable& table) {
    QStringList got;
    for (const TLargeCategoryAnalyzeItem* item : items)
      for (const TStaff* staff : *AllStaffList) got << QString::number(table.GetCell(item, staff)->Value);
    return got.join(u' ').toStdString();
  };
  // Then with an item testing many categories: the statement tallies them instead of
  // summing each.
  for (const bool wide : {false, true}) {
    if (wide) {
      for (int id : {10, 11, 12})
        TechLargeCategoryList->Add(TVesmarLargeCategory::NewWithID(id, QStringLiteral("大%1").arg(id)));
      // Eight categories to find and one to leave out, enough to take the statement's other way of
      // counting. It joins the earlier items, which are then all checked again.
      auto many = Item({0, 1, 3, 4, 5, 9, 10, 11}, {2}, true);
      many->SetID(items.Count() + 1);
      items.Add(std::move(many));
    }
    for (const auto& [first, last] : {std::pair{1, 1}, std::pair{0, 9999}})
      for (int named = 0; named <= 2; ++named)
        for (int sex = 0; sex <= 2; ++sex) {
          const std::string mode = std::string(wide ? "many categories, " : "") + "shops " +
                                   std::to_string(first) + "-" + std::to_string(last) + ", named " +
                                   std::to_string(named) + ", sex " + std::to_string(sex);
          // The work table holds one shop range at a time, so it is built again before the
          // expected values are read.
          ASSERT_EQ(GetDModuleTechAnalyze()->MakeSlipLargeCategoryTable(first, last, March1, March31), 0);
          TValueTable expected(&items, AllStaffList);
          dm->CountStaffByLargeCategory(&expected, named, March1, March31, sex);
          std::map<int, std::pair<int, int>> customers;
          // The expected technique customers: slips in the work table with sales above 0. Mode 0
          // switches the sex condition off, and modes 1 and 2 compare with codes 0 and 1. There is
          // no condition on the named mode, because these customers must come out the same
          // whichever mode the items are counted in.
          for (const auto& row : Db().SelectRows(
                   QStringLiteral(
                       "SELECT StaffID, COUNT(*), SUM(CASE WHEN NamedStaffID=StaffID THEN 1 ELSE 0 END) FROM "
                       "temp.\"~Slip_TechLargeCategory\" WHERE Sales>0 AND (?=0 OR Sexuality=?-1) GROUP BY "
                       "StaffID"),
                   {sex, sex}))
            customers[row[0].toInt()] = {row[1].toInt(), row[2].toInt()};

          TValueTable table(&items, AllStaffList);
          std::map<int, TDModuleAnalyze::TStaffTechCustomers> got;
          dm->CountStaffTechCustomers(&table, named, first, last, March1, March31, sex, got);
          EXPECT_EQ(cells(table), cells(expected)) << mode;
          std::map<int, std::pair<int, int>> gotCustomers;
          // Staff without technique customers may have an entry with zeros, but the query above
          // gives no row for them, so they are left out before comparing.
          for (const auto& [staff, c] : got)
            if (c.Tech > 0 || c.Named > 0) gotCustomers[staff] = {c.Tech, c.Named};
          EXPECT_EQ(gotCustomers, customers) << mode;
          if (!wide && named == 0 && sex == 0 && last == 9999) {
            // Staff 1: slips 1, 2 and 4 (3 has only category 37, 11 is a claim), 1 and 2 naming
            // him; staff 2 slip 12, naming him; staff 3 two slips with sales, one naming him.
            EXPECT_EQ(customers, (std::map<int, std::pair<int, int>>{{1, {3, 2}}, {2, {1, 1}}, {3, {2, 1}}}));
            // Per item, staff 1, 2, 3: the simple items from shop 1's lines (the claim's too).
            EXPECT_EQ(cells(table), "3 0 0 3 1 3 1 0 3 1 0 0 2 1 0 1 0 0 0 0 0");
          }
        }
  }
  // Without items the technique customers are still counted.
  std::map<int, TDModuleAnalyze::TStaffTechCustomers> alone;
  // Shop 1 alone: slips 1, 2 and 4, of which 1 and 2 name staff 1.
  dm->CountStaffTechCustomers(nullptr, 0, 1, 1, March1, March31, 0, alone);
  EXPECT_EQ(alone[1].Tech, 3);
  EXPECT_EQ(alone[1].Named, 2);
}

TEST_F(AnalyzeDmTest, AStaffMemberNoLongerActiveWithLinesIsAColumn) {
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->SetShop(ShopList->FindByID(1));
  TStaff* two = AllStaffList->FindByID(2);
  // Taken out of the shop's and the global active list but not out of AllStaffList, as for a
  // member who has left and whose slips remain.
  FOUND(ShopList->FindByID(1))->ActiveStaffList()->Remove(two);
  ActiveStaffList->Remove(two);
  dm->LoadStaffLargeCategoryTable(0, 0, March1, March31);
  ASSERT_NE(dm->StaffLargeCategoryTable(), nullptr);
  const TValueTableElement* cell =
      dm->StaffLargeCategoryTable()->GetCell(TechLargeCategoryList->FindByID(3), two);
  ASSERT_NE(cell, nullptr);
  // The line of slip 12, the only one of staff 2.
  EXPECT_EQ(cell->Value, 1);
  // Staff 3 has lines of this March only in shop 2, and lines of shop 1 count only in the period.
  EXPECT_EQ(dm->StaffLargeCategoryTable()->GetCell(TechLargeCategoryList->FindByID(2), AllStaffList->FindByID(3)),
            nullptr);
  // A line of a category not in the master counts nowhere, not in a total either.
  AddTech(1, 4, 2, 4, 1, 50, 100);
  // Loaded again to take in the new line. The null category addresses the total of the staff
  // member, where a line of an unknown category would end up if it were not skipped.
  dm->LoadStaffLargeCategoryTable(0, 0, March1, March31);
  EXPECT_EQ(dm->StaffLargeCategoryTable()->GetCell(nullptr, AllStaffList->FindByID(1))->Value, 0);
}

}  // namespace
}  // namespace vesmar::test
