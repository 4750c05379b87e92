// The monthly score collection over a real data folder: fixed score sets and the steps over
// the slip totals of March 2024. The slips (shop 1: staff 1 and 2; shop 2: staff 3 and 4;
// 9 has left, 7 was never staff):
//   1  staff 1, new, named, tech 10000, retail 2000 (retail approach 1500 by staff 2)
//   2  staff 1, returning, tech 5000
//   3  staff 1, regular, named, tech 3000
//   4  staff 1, returning, a claim, tech 1000
//   5  staff 2, customer type 0, tech 4000, introduced by staff 2
//   6  staff 3, a shop customer, retail 800
//   7  staff 9, new, tech 9000;  8  staff 7, new, tech 7000
//   9  staff 4, 29 February (before the period);  10  staff 4, 1 April (after it)
// Menu lines: slip 1 colour (two lines), slip 2 perm, slip 4 (the claim) perm.
#include "SalaryDataFolder.h"

#include "platform/db/DbError.h"
#include "ui/controls/VesmarDialogs.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

TDateTime M(int day) { return EncodeDate(2024, 3, day); }

void AddMarchSlips(const TSalaryDataFolder& f) {
  using S = TSalaryDataFolder::TSlip;
  auto slip = [&](int id, TDateTime date, int staff, int type, QVariant named, double tech, double item) {
    S s;
    s.Shop = staff == 3 || staff == 4 ? 2 : 1;
    s.Slip = id;
    s.Date = date;
    s.Staff = staff;
    s.CustomerType = type;
    s.Customer = 100 + id;
    s.Named = named;
    s.Tech = tech;
    s.Item = item;
    return s;
  };
  f.AddSlip(slip(1, M(2), 1, 1, 1, 10000, 2000));
  f.AddSlip(slip(2, M(3), 1, 2, {}, 5000, 0));
  f.AddSlip(slip(3, M(31), 1, 3, 1, 3000, 0));
  S claim = slip(4, M(10), 1, 2, {}, 1000, 0);
  claim.Claim = true;
  f.AddSlip(claim);
  S introduced = slip(5, M(11), 2, 0, {}, 4000, 0);
  introduced.Introduced = 2;
  f.AddSlip(introduced);
  S shopCustomer = slip(6, M(12), 3, 2, {}, 0, 800);
  shopCustomer.ShopCustomer = true;
  f.AddSlip(shopCustomer);
  f.AddSlip(slip(7, M(13), 9, 1, {}, 9000, 0));
  f.AddSlip(slip(8, M(14), 7, 1, {}, 7000, 0));
  f.AddSlip(slip(9, EncodeDate(2024, 2, 29), 4, 1, {}, 500, 0));
  f.AddSlip(slip(10, EncodeDate(2024, 4, 1), 4, 1, {}, 500, 0));
  f.Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, VisitTypeID, \"Date\", StaffID, ItemType, ApCount, ApSales) "
                        "VALUES (1, 1, 1, ?, 2, 1, 2, 1500), (1, 2, 1, ?, 1, 0, 1, 700), (2, 9, 1, ?, 4, 0, 1, 300)"),
         {M(2), M(3), EncodeDate(2024, 2, 29)});
  f.Exec(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, WorkID, \"Date\", StaffID, Point, Price, Minutes) "
                        "VALUES (1, 1, 1, ?, 1, 1.5, 2000, 30), (1, 2, 1, ?, 1, 0.25, 1000, 15)"),
         {M(2), M(3)});
  f.Exec(QStringLiteral("INSERT INTO Slip_MS (ShopID, SlipID, No, \"Date\", StaffID, ItemType, MenuID, StaffSales) "
                        "VALUES (1, 1, 1, ?, 1, 0, 5, 3000), (1, 1, 2, ?, 1, 0, 6, 1000), (1, 2, 1, ?, 1, 0, 7, 500), "
                        "(2, 6, 1, ?, 3, 1, 5, 5000), (1, 7, 1, ?, 9, 0, 5, 9000)"),
         {M(2), M(2), M(3), M(12), M(13)});
  f.Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, \"Date\", StaffID, LargeCategoryID) "
                        "VALUES (1, 1, 1, ?, 1, 2), (1, 1, 2, ?, 1, 2), (1, 2, 1, ?, 1, 3), (1, 4, 1, ?, 1, 3)"),
         {M(2), M(2), M(3), M(10)});
}

struct TExpected {
  int Staff;
  const char* Item;
  long double Value;
};

void ExpectItems(const TVesmarSalaryProject& project, std::initializer_list<TExpected> rows) {
  for (const TExpected& e : rows)
    EXPECT_DOUBLE_EQ(static_cast<double>(TSalaryDataFolder::Item(project, e.Staff, QString::fromUtf8(e.Item))),
                     static_cast<double>(e.Value))
        << "staff " << e.Staff << " " << e.Item;
}

TEST(SalaryScoresTest, SlipTotalsOfThePeriodPerActiveStaffMember) {
  TSalaryDataFolder folder(QStringLiteral("SpecialTechMenus=5, x,7\nSpecialItemMenus=99\n"));
  AddMarchSlips(folder);
  TVesmarSalaryProject project;
  TSalaryDataFolder::SetMonth(project, 2024, 3);
  folder.Module()->CollectStaffScores(&project, true);
  EXPECT_FALSE(project.ScoreFixed);
  EXPECT_GT(project.LastUpdate, 10);
  ExpectItems(project, {
                           {1, "新規客数", 1},
                           {1, "再来客数", 1},
                           {1, "固定客数", 1},
                           {1, "総客数", 3},  // the claim is no customer
                           {1, "指名客数", 2},
                           {1, "技術売上", 19000},  // claims count in the sales
                           {1, "店販売上", 2000},
                           {1, "総売上", 21000},
                           {1, "指名客売上", 13000},
                           {1, "新規客売上", 10000},
                           {1, "再来客売上", 6000},
                           {1, "固定客売上", 3000},
                           {1, "技術AP回数", 1},
                           {1, "技術AP金額", 700},
                           {2, "店販AP本数", 2},
                           {2, "店販AP金額", 1500},
                           {1, "作業ポイント", 1.75},
                           {1, "作業売上", 3000},
                           {1, "作業時間", 45},
                           {1, "分配技術売上", 4500},
                           {1, "分配店販売上", 0},
                           {1, "分配総売上", 4500},
                           {1, "分配特別技術売上", 3500},  // menus 5 and 7
                           {3, "分配技術売上", 0},
                           {3, "分配店販売上", 5000},
                           {3, "分配総売上", 5000},
                           {4, "分配総売上", 0},
                           {1, "技術売上(AP無)", 19000},  // staff 1's own approach is no one else's
                           {1, "店販売上(AP無)", 500},
                           {1, "総売上(AP無)", 19500},
                           {2, "総客数", 1},  // customer type 0: none of the three kinds
                           {2, "新規客数", 0},
                           {2, "再来客数", 0},
                           {2, "固定客数", 0},
                           {2, "紹介客数", 1},
                           {2, "紹介客売上", 4000},
                           {3, "店販売上", 800},
                           {1, "カラー比率", 50},  // two distinct slips (the claim left out), one of colour
                           {1, "パーマ比率", 50},
                           {1, "客数(ヘア)", 4},
                           {1, "技術売上(ヘア)", 19000},
                           {1, "店販売上(ヘア)", 2000},
                           {1, "総売上(ヘア)", 21000},
                           {1, "指名売上(ヘア)", 13000},
                       });
  // Neither the member who left nor an unknown ID nor the slips outside the period count.
  EXPECT_EQ(project.Scores()->FindByID(QStringLiteral("9")), nullptr);
  EXPECT_EQ(project.Scores()->FindByID(QStringLiteral("7")), nullptr);
  ExpectItems(project, {{4, "総客数", 0}, {4, "技術売上", 0}, {4, "技術AP金額", 0}, {4, "客数(ヘア)", 0}});
}

TEST(SalaryScoresTest, SalesAreMadeTaxExclusiveOnlyForAnInclusivePeriod) {
  struct {
    int TaxType;
    bool Force;
    long double Tech;
  } cases[] = {{2, true, 10000}, {1, true, 10800}, {2, false, 10800}};
  for (const auto& c : cases) {
    TSalaryDataFolder folder(c.Force ? QStringLiteral("ForceSalesToWithoutTax=1\n") : QString());
    TSalaryDataFolder::TSlip s;
    s.Slip = 1;
    s.Date = M(5);
    s.Tech = 10800;
    s.Item = 1080;
    s.TaxType = c.TaxType;
    s.TaxRate = 0.08;
    s.Introduced = 2;
    folder.AddSlip(s);
    TVesmarSalaryProject project;
    TSalaryDataFolder::SetMonth(project, 2024, 3);
    folder.Module()->CollectStaffScores(&project, true);
    EXPECT_EQ(project.TaxType, c.TaxType);
    EXPECT_DOUBLE_EQ(project.TaxRate, 0.08);
    const long double item = c.Tech == 10000 ? 1000 : 1080;
    ExpectItems(project, {{1, "技術売上", c.Tech},
                          {1, "新規客売上", 0},
                          {1, "再来客売上", c.Tech},
                          {1, "店販売上", item},
                          {1, "総売上", c.Tech + item},
                          {2, "紹介客売上", c.Tech},
                          {1, "技術売上(ヘア)", 10800}});  // the visit-type step never converts
  }
}

TEST(SalaryScoresTest, TheSalesStepReadsItsOwnPeriod) {
  TSalaryDataFolder folder;
  AddMarchSlips(folder);
  TVesmarSalaryProject march, april;
  TSalaryDataFolder::SetMonth(march, 2024, 3);
  TSalaryDataFolder::SetMonth(april, 2024, 4);
  folder.Module();
  folder.Module()->CollectCustomerCounts(&march);
  folder.Module()->CollectCustomerTypeSales(&april);
  ExpectItems(april, {{4, "技術売上", 500}, {1, "技術売上", -1}});
  ExpectItems(march, {{1, "総客数", 3}, {1, "技術売上", 0}});

  // The sales step reuses the counts' pass only for the very same period: 1-15 March or
  // 3-31 March after the whole month are read afresh.
  TVesmarSalaryProject firstHalf, lateMarch;
  for (TVesmarSalaryProject* p : {&firstHalf, &lateMarch}) TSalaryDataFolder::SetMonth(*p, 2024, 3);
  firstHalf.ScoreEndDate = M(15);
  lateMarch.ScoreStartDate = M(3);
  for (TVesmarSalaryProject* p : {&firstHalf, &lateMarch}) {
    folder.Module()->CollectCustomerCounts(&march);
    folder.Module()->CollectCustomerTypeSales(p);
  }
  ExpectItems(firstHalf, {{1, "技術売上", 16000}});
  ExpectItems(lateMarch, {{1, "技術売上", 9000}});
}

TEST(SalaryScoresTest, CoincidingCategorySettingsSetOnlyTheColourRatio) {
  TSalaryDataFolder folder(
      QStringLiteral("LargeTechCategoryOfColor=3\nLargeTechCategoryOfPerm=3\nLargeTechCategoryOfTreatment=3\n"));
  AddMarchSlips(folder);
  TVesmarSalaryProject project;
  TSalaryDataFolder::SetMonth(project, 2024, 3);
  folder.Module()->CollectStaffScores(&project, true);
  ExpectItems(project, {{1, "カラー比率", 50}, {1, "パーマ比率", 0}, {1, "トリートメント比率", 0}});
}

class SalaryFixedScoresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddMarchSlips(Folder);
    TSalaryDataFolder::SetMonth(Stored, 2024, 3);
    Folder.Module()->CollectStaffScores(&Stored, true);
    SalaryScoreOf(&Stored, 1)->Items()->SetValue(QStringLiteral("総客数"), true, 42);
    Stored.ScoreFixed = true;
    Stored.LastUpdate = EncodeDate(2024, 4, 2);
    ASSERT_TRUE(Folder.Module()->SaveScores(&Stored));
    TSalaryDataFolder::SetMonth(Project, 2024, 3);
    Project.TaxType = 0;
    Project.TaxRate = 0.05;
  }
  TSalaryDataFolder Folder;
  TVesmarSalaryProject Stored;
  TVesmarSalaryProject Project;
};

TEST_F(SalaryFixedScoresTest, AFixedSetIsReusedWithoutReadingASlipTable) {
  for (const char* table : {"Slip", "Slip_R", "Slip_V", "Slip_Ap", "Slip_W", "Slip_MS", "Slip_T"})
    Folder.Exec(QStringLiteral("DROP TABLE %1").arg(QString::fromLatin1(table)));
  Folder.Module()->CollectStaffScores(&Project, false);
  EXPECT_TRUE(Project.ScoreFixed);
  EXPECT_EQ(Project.TaxType, 0);
  EXPECT_DOUBLE_EQ(Project.TaxRate, 0.05);
  EXPECT_DOUBLE_EQ(Project.LastUpdate, EncodeDate(2024, 4, 2));
  ExpectItems(Project, {{1, "総客数", 42}, {1, "技術売上", 19000}});
  // Recollecting must read the slips, whose tables are gone: the error reaches the caller.
  EXPECT_THROW(Folder.Module()->CollectStaffScores(&Project, true), EDatabaseError);
  EXPECT_TRUE(Project.ScoreFixed) << "a failed collection keeps the flag";
}

TEST_F(SalaryFixedScoresTest, AFixedRowWithoutDataCountsAsAbsent) {
  Folder.Exec(QStringLiteral("UPDATE Salary_Score SET Data='  '"));
  Folder.Module()->CollectStaffScores(&Project, false);
  EXPECT_FALSE(Project.ScoreFixed);
  EXPECT_EQ(Project.TaxType, 1) << "computed: the period's tax";
  ExpectItems(Project, {{1, "総客数", 3}});
}

TEST_F(SalaryFixedScoresTest, ANewClosingDayRecollectsAndTheNextSaveTakesTheRowOver) {
  Environment->Salary.EndOfScoreTerm = 20;
  Folder.Module()->CollectStaffScores(&Project, false);
  EXPECT_FALSE(Project.ScoreFixed);
  ExpectItems(Project, {{1, "総客数", 3}});
  ASSERT_TRUE(Folder.Module()->SaveScores(&Project));
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT COUNT(*) || '/' || MAX(EndOfTerm) || '/' || MAX(Fixed) FROM Salary_Score"))
                .toString(),
            QStringLiteral("1/20/0"));
  EXPECT_TRUE(Folder.Value(QStringLiteral("SELECT Data FROM Salary_Score")).isNull());
}

TEST_F(SalaryFixedScoresTest, TheStoredFixedSetsAreListedAndLoaded) {
  Project.ScoreFixed = false;
  TSalaryDataFolder::SetMonth(Project, 2024, 4);
  ASSERT_TRUE(Folder.Module()->SaveScores(&Project));  // not fixed: not listed
  const std::vector<TFixedScoreEntry> entries = Folder.Module()->FixedScoreEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].ProjectID, 202403);
  EXPECT_EQ(entries[0].Caption, QStringLiteral("2024年03月度の成績"));
  TVesmarSalaryProject other;
  {
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::Form(mrCancel));
    EXPECT_FALSE(Folder.Module()->SelectFixedScores(&other));
    EXPECT_EQ(other.Scores()->Count(), 0);
  }
  EXPECT_FALSE(Folder.Module()->LoadFixedScores(&other, 202404, 0));
  ASSERT_TRUE(Folder.Module()->LoadFixedScores(&other, 202403, 0));
  ExpectItems(other, {{1, "総客数", 42}});
}

}  // namespace
}  // namespace vesmar::test
