// The score steps beyond one member's own slips: return rates and their log, the sales of
// returning customers and of the previous staff member, shop sales, targets, staff counts,
// productivity and working time, over a real data folder.
#include "SalaryDataFolder.h"

#include "core/model/VesmarValueItems.h"
#include "platform/rtl/Cp932.h"
#include "reports/VesmarReturnRateDm.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

TDateTime A(int day) { return EncodeDate(2024, 4, day); }

long double ItemOf(const TVesmarSalaryProject& p, int staff, const char* name) {
  return TSalaryDataFolder::Item(p, staff, QString::fromUtf8(name));
}

// Customer 500: 5 April (new, staff 1, tech 6000), a claim on the 10th (staff 4), 20 April
// (returning, staff 2, tech 4000), nothing before. Customer 501: 2 January (regular, staff
// 3), 25 April (returning, staff 3, tech 7000): 114 days. Customer 502 is the shop's
// customer (8 and 9 April). Customer 503 visits staff 7 (no staff) on 12 April; customer 504
// staff 4 on 10 February.
void AddReturnSlips(const TSalaryDataFolder& f) {
  using S = TSalaryDataFolder::TSlip;
  auto slip = [](int id, TDateTime date, int staff, int type, int customer, double tech) {
    S s;
    s.Slip = id;
    s.Date = date;
    s.Staff = staff;
    s.CustomerType = type;
    s.Customer = customer;
    s.Tech = tech;
    return s;
  };
  f.AddSlip(slip(1, A(5), 1, 1, 500, 6000));
  S claim = slip(2, A(10), 4, 2, 500, 900);
  claim.Claim = true;
  f.AddSlip(claim);
  f.AddSlip(slip(3, A(20), 2, 2, 500, 4000));
  f.AddSlip(slip(4, EncodeDate(2024, 1, 2), 3, 3, 501, 3000));
  f.AddSlip(slip(5, A(25), 3, 2, 501, 7000));
  for (int id : {6, 7}) {
    S shop = slip(id, A(id + 2), 1, 2, 502, 100);
    shop.ShopCustomer = true;
    f.AddSlip(shop);
  }
  f.AddSlip(slip(8, A(12), 7, 1, 503, 500));
  f.AddSlip(slip(9, EncodeDate(2024, 2, 10), 4, 1, 504, 500));
}

TEST(SalaryScoreStepsTest, ReturnSalesAndPreviousStaffSalesFollowTheSpanSettings) {
  struct {
    const char* Ini;
    long double RegularReturnSales;  // staff 3: the 114-day return
    long double PreviousStaffSales;  // staff 3 as the previous staff member
  } cases[] = {
      {"", 7000, 7000},  // 120 days, no limit
      {"DaysOfReturnRate=113\nLastStaffLimitDays=114\n", 0, 7000},
      {"DaysOfReturnRate=114\nLastStaffLimitDays=113\n", 7000, 0},
      {"DaysOfReturnRate=100\nLastStaffLimitDays=0\n", 0, 7000},  // 0: every previous visit
  };
  for (const auto& c : cases) {
    TSalaryDataFolder folder(QString::fromLatin1(c.Ini));
    AddReturnSlips(folder);
    // Customer 505 comes back to staff 2 as a returning customer (1 and 3 April).
    for (int day : {1, 3}) {
      TSalaryDataFolder::TSlip s;
      s.Slip = 20 + day;
      s.Date = A(day);
      s.Staff = 2;
      s.Customer = 505;
      s.Tech = 1000;
      folder.AddSlip(s);
    }
    TVesmarSalaryProject project;
    TSalaryDataFolder::SetMonth(project, 2024, 4);
    folder.Module()->CollectStaffScores(&project, true);
    SCOPED_TRACE(c.Ini);
    // The 5th is the previous slip of both slips of the period (spans 0 and 15), each
    // counted with the customer type of the 5th.
    EXPECT_DOUBLE_EQ(ItemOf(project, 1, "新規再来売上"), 6000);
    EXPECT_DOUBLE_EQ(ItemOf(project, 2, "新規再来売上"), 4000);
    EXPECT_DOUBLE_EQ(ItemOf(project, 3, "固定再来売上"), c.RegularReturnSales);
    EXPECT_DOUBLE_EQ(ItemOf(project, 1, "前担当技術売上"), 10000);
    EXPECT_DOUBLE_EQ(ItemOf(project, 1, "前担当総売上"), 10000);
    EXPECT_DOUBLE_EQ(ItemOf(project, 1, "前担当新規再来売上"), 10000);
    EXPECT_DOUBLE_EQ(ItemOf(project, 1, "前担当新規客数"), 2);
    EXPECT_DOUBLE_EQ(ItemOf(project, 3, "前担当総売上"), c.PreviousStaffSales);
    EXPECT_DOUBLE_EQ(ItemOf(project, 3, "前担当固定客数"), c.PreviousStaffSales > 0 ? 1 : 0);
    EXPECT_DOUBLE_EQ(ItemOf(project, 4, "前担当総売上"), 0) << "the claim is nobody's previous visit";
    EXPECT_DOUBLE_EQ(ItemOf(project, 2, "前担当再来客数"), 2);
    EXPECT_DOUBLE_EQ(ItemOf(project, 2, "前担当再来固定売上"), 2000);
    EXPECT_DOUBLE_EQ(ItemOf(project, 2, "再来固定売上"), 2000);
  }
}

// Customer 600 before April: staff 1 on 1 March (a regular customer, introduced by staff 3),
// and on 30 March two slips: staff 2's (new customer) with a second visit type served by staff 3,
// and staff 1's. On 1 April staff 4 serves him (introduced by staff 3). The previous slips are
// those of his latest earlier day, the previous visits those of the visit's own type on it;
// LastStaffLimitDays bounds the days back from 1 on.
TEST(SalaryScoreStepsTest, ThePreviousVisitsAreThoseOfTheLatestEarlierDayOfTheType) {
  const struct {
    const char* Ini;
    long double Previous;  // staff 2's and staff 1's previous staff sales
  } cases[] = {{"", 5000}, {"LastStaffLimitDays=1\n", 0}, {"LastStaffLimitDays=2\n", 5000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Ini);
    TSalaryDataFolder folder(QString::fromLatin1(c.Ini));
    const auto add = [&](int id, TDateTime date, int staff, int type, double tech, int introduced) {
      TSalaryDataFolder::TSlip s;
      s.Slip = id;
      s.Date = date;
      s.Staff = staff;
      s.CustomerType = type;
      s.Customer = 600;
      s.Tech = tech;
      s.Introduced = introduced;
      folder.AddSlip(s);
    };
    add(31, EncodeDate(2024, 3, 1), 1, 3, 1000, 3);
    add(32, EncodeDate(2024, 3, 30), 2, 1, 2000, 0);
    folder.Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, "
                               "CustomerTypeID, StaffID, IsClaim, IsShopCustomer, TechSalesWithoutTax) "
                               "VALUES (1, 32, 2, ?, 1, 600, 1, 3, 0, 0, 800)"),
                {EncodeDate(2024, 3, 30)});
    add(34, EncodeDate(2024, 3, 30), 1, 1, 1500, 0);
    add(33, A(1), 4, 2, 5000, 3);
    TVesmarSalaryProject project;
    TSalaryDataFolder::SetMonth(project, 2024, 4);
    folder.Module()->CollectStaffScores(&project, true);
    // Each slip of 30 March counts as a previous new customer's slip.
    EXPECT_DOUBLE_EQ(ItemOf(project, 4, "新規再来売上"), 10000);
    EXPECT_DOUBLE_EQ(ItemOf(project, 4, "固定再来売上"), 0) << "1 March is no previous slip";
    EXPECT_DOUBLE_EQ(ItemOf(project, 2, "前担当技術売上"), c.Previous);
    EXPECT_DOUBLE_EQ(ItemOf(project, 1, "前担当技術売上"), c.Previous) << "30 March, not 1 March";
    EXPECT_DOUBLE_EQ(ItemOf(project, 2, "前担当新規客数"), c.Previous > 0 ? 1 : 0);
    EXPECT_DOUBLE_EQ(ItemOf(project, 3, "前担当技術売上"), 0) << "the other visit type's";
    EXPECT_DOUBLE_EQ(ItemOf(project, 3, "紹介客数"), 1) << "March's introduction is not April's";
  }
}

// The previous visit is the visit's own customer's, whatever customer its slip names: slip 41
// (20 March, staff 1) is customer 701's slip with a visit of customer 700. Customer 700's
// visit of 10 April (staff 2) follows it; customer 701's of 12 April follows none of his.
TEST(SalaryScoreStepsTest, ThePreviousVisitIsThatOfTheVisitsOwnCustomer) {
  TSalaryDataFolder folder;
  const auto add = [&](int id, TDateTime date, int staff, int customer, double tech) {
    TSalaryDataFolder::TSlip s;
    s.Slip = id;
    s.Date = date;
    s.Staff = staff;
    s.Customer = customer;
    s.Tech = tech;
    folder.AddSlip(s);
  };
  add(41, EncodeDate(2024, 3, 20), 1, 701, 1000);
  folder.Exec(QStringLiteral("UPDATE Slip_V SET CustomerID = 700 WHERE SlipID = 41"));
  add(42, A(10), 2, 700, 3000);
  add(43, A(12), 2, 701, 2000);
  TVesmarSalaryProject project;
  TSalaryDataFolder::SetMonth(project, 2024, 4);
  folder.Module()->CollectStaffScores(&project, true);
  EXPECT_DOUBLE_EQ(ItemOf(project, 1, "前担当技術売上"), 3000);
  EXPECT_DOUBLE_EQ(ItemOf(project, 1, "前担当再来客数"), 1);
}

// Another member's technique approach on a visit comes off the visit's technique sales once.
TEST(SalaryScoreStepsTest, AnotherMembersTechniqueApproachComesOffOnce) {
  TSalaryDataFolder folder;
  TSalaryDataFolder::TSlip s;
  s.Slip = 40;
  s.Date = A(8);
  s.Tech = 10000;
  s.Item = 1000;
  folder.AddSlip(s);
  folder.Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, VisitTypeID, \"Date\", StaffID, ItemType, ApCount, ApSales) "
                             "VALUES (1, 40, 1, ?, 2, 0, 1, 400)"),
              {A(8)});
  TVesmarSalaryProject project;
  TSalaryDataFolder::SetMonth(project, 2024, 4);
  folder.Module()->CollectStaffScores(&project, true);
  EXPECT_DOUBLE_EQ(ItemOf(project, 1, "技術売上(AP無)"), 9600);
  EXPECT_DOUBLE_EQ(ItemOf(project, 1, "店販売上(AP無)"), 1000);
  EXPECT_DOUBLE_EQ(ItemOf(project, 1, "総売上(AP無)"), 10600);
}

TEST(SalaryScoreStepsTest, ReturnRatesOfTheBaseMonthAndTheirLog) {
  // Each folder is closed before the next opens: the data module belongs to one folder.
  {
    TSalaryDataFolder folder(QStringLiteral("DecMonthsForReturnRate=0\n"));
    AddReturnSlips(folder);
    TVesmarSalaryProject project;
    TSalaryDataFolder::SetMonth(project, 2024, 4);
    folder.Module()->CollectStaffScores(&project, true);
    EXPECT_DOUBLE_EQ(ItemOf(project, 1, "新規再来率"), 100);
    EXPECT_DOUBLE_EQ(ItemOf(project, 1, "新規再来率母数"), 1);
    EXPECT_DOUBLE_EQ(ItemOf(project, 2, "再来固定率"), 0);
    EXPECT_DOUBLE_EQ(ItemOf(project, 2, "再来固定率母数"), 1);
    EXPECT_DOUBLE_EQ(ItemOf(project, 1, "総再来率"), 100);
    EXPECT_DOUBLE_EQ(ItemOf(project, 4, "新規再来率母数"), 0) << "February is outside one month";
    const QByteArray log = ReadBytes(folder.Path() + QStringLiteral("/Logs/GetReturnRate.log"));
    const QByteArray golden =
        ReadBytes(qEnvironmentVariable("VESMAR_SOURCE_DIR") +
                  QStringLiteral("/tests/salary/storage/GetReturnRate.log"));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(FromCp932(log), FromCp932(golden));
    EXPECT_EQ(log, golden);
  }
  {
    // Three months end with the base month and take in February.
    TSalaryDataFolder three(QStringLiteral("DecMonthsForReturnRate=0\nReturnRateAvgMonths=3\n"));
    AddReturnSlips(three);
    TVesmarSalaryProject again;
    TSalaryDataFolder::SetMonth(again, 2024, 4);
    three.Module()->CollectStaffScores(&again, true);
    EXPECT_DOUBLE_EQ(ItemOf(again, 4, "新規再来率母数"), 1);
    EXPECT_DOUBLE_EQ(ItemOf(again, 4, "新規再来率"), 0);
    EXPECT_DOUBLE_EQ(ItemOf(again, 1, "新規再来率母数"), 1);
  }
  {
    // A regular customer of staff 2 on 6 April comes back on the 16th.
    TSalaryDataFolder regular(QStringLiteral("DecMonthsForReturnRate=0\n"));
    for (int day : {6, 16}) {
      TSalaryDataFolder::TSlip s;
      s.Slip = day;
      s.Date = A(day);
      s.Staff = 2;
      s.CustomerType = day == 6 ? 3 : 2;
      s.Customer = 600;
      s.Tech = 3000;
      regular.AddSlip(s);
    }
    TVesmarSalaryProject fixed;
    TSalaryDataFolder::SetMonth(fixed, 2024, 4);
    regular.Module()->CollectStaffScores(&fixed, true);
    EXPECT_DOUBLE_EQ(ItemOf(fixed, 2, "固定再来率母数"), 1);
    EXPECT_DOUBLE_EQ(ItemOf(fixed, 2, "固定再来率"), 100);
    EXPECT_DOUBLE_EQ(ItemOf(fixed, 2, "新規再来率母数"), 0);
  }
}

// March 2024. Shop 1 sells 1,200,000 (staff 1), shop 2 600,000 (staff 3). Staff 2 manages
// shops 1, 2 and 3; staff 4 shops 1 and 2; staff 3 is the store manager of shop 2.
// Total sales targets: shop 1 1,000,000, shop 2 1,000,001, none for shop 3.
class SalaryTargetsTest : public ::testing::Test {
 protected:
  void Prepare(const QString& ini) {
    Folder = std::make_unique<TSalaryDataFolder>(ini);
    TSalaryDataFolder& f = *Folder;
    ShopList->AddItem(TShop::NewWithID(3, QStringLiteral("店3")).release(), false);
    auto shop = [](int id) { return static_cast<TShop*>(ShopList->FindByID(id)); };
    for (int id : {1, 2, 3}) f.Staff(2)->ManagedShops()->AddItem(shop(id), false);
    for (int id : {1, 2}) f.Staff(4)->ManagedShops()->AddItem(shop(id), false);
    f.Staff(3)->CaptainShops()->AddItem(shop(2), false);
    TSalaryDataFolder::TSlip s;
    s.Slip = 1;
    s.Date = EncodeDate(2024, 3, 4);
    s.Tech = 1000000;
    s.Item = 200000;
    f.AddSlip(s);
    s.Shop = 2;
    s.Slip = 2;
    s.Staff = 3;
    s.Tech = 600000;
    s.Item = 0;
    f.AddSlip(s);
    auto target = [&](int ownerType, int owner, int item, QVariant currency, QVariant integer, QVariant real) {
      f.Exec(QStringLiteral("INSERT INTO Target (OwnerType, OwnerID, \"Year\", \"Month\", ItemID, Value_Currency, "
                            "Value_Integer, Value_Float) VALUES (?, ?, 2024, 3, ?, ?, ?, ?)"),
             {ownerType, owner, item, currency, integer, real});
    };
    target(0, 1, 13, 1000000, {}, {});
    target(0, 2, 13, 1000001, {}, {});
    target(0, 2, 18, {}, {}, 4.0);
    target(0, 1, 11, 900000, {}, {});
    target(1, 1, 11, 500000, {}, {});
    target(1, 1, 14, {}, 30, {});
    f.Exec(QStringLiteral("INSERT INTO Target (OwnerType, OwnerID, \"Year\", \"Month\", ItemID, Value_Currency) "
                          "VALUES (0, 1, 2024, 4, 13, 5000000)"));
    for (int id : {1, 2}) f.Exec(QStringLiteral("INSERT INTO Shop (ShopID, PrimaryVisitTypeID) VALUES (?, 1)"), {id});
    const struct {
      int Shop, VisitType, Day;
      double Count;
    } visits[] = {{1, 1, 1, 2}, {1, 1, 2, 2.5}, {1, 2, 1, 10}, {2, 1, 1, 2.5}, {2, 1, 2, 3}};
    for (const auto& v : visits)
      f.Exec(QStringLiteral("INSERT INTO D_Visit (ShopID, VisitTypeID, \"Date\", Count_Staff) VALUES (?, ?, ?, ?)"),
             {v.Shop, v.VisitType, EncodeDate(2024, 3, v.Day), v.Count});
    TSalaryDataFolder::SetMonth(Project, 2024, 3);
    f.Module()->CollectStaffScores(&Project, true);
  }
  void TearDown() override {
    for (int id : {2, 3, 4}) {
      Folder->Staff(id)->ManagedShops()->Clear();
      Folder->Staff(id)->CaptainShops()->Clear();
    }
  }
  std::unique_ptr<TSalaryDataFolder> Folder;
  TVesmarSalaryProject Project;
};

TEST_F(SalaryTargetsTest, AchievementNeedsATargetAboveAMillionForEveryShop) {
  Prepare(QString());
  const long double shop2Rate = 600000.0L / 1000001 * 100;
  const struct {
    int Staff;
    const char* Item;
    long double Value;
  } rows[] = {
      {1, "店舗総売上", 1200000},
      {1, "店舗目標総売上", 1000000},
      {1, "店舗総売上達成率", 0},  // exactly 1,000,000
      {1, "店舗目標技術売上", 900000},
      {3, "店舗総売上達成率", shop2Rate},
      {1, "目標技術売上", 500000},
      {1, "目標客数", 30},
      {1, "管理店舗数", 0},
      {1, "管理店舗目標総売上", 0},
      {1, "管理店舗総売上達成率", 0},
      {2, "管理店舗数", 3},
      {2, "管理店舗総売上", 1800000},
      {2, "管理店舗目標入力数", 2},
      {2, "管理店舗目標総売上", 2000001},
      {2, "管理店舗総売上達成率", 0},  // shop 3 has no target
      {4, "管理店舗目標入力数", 2},
      {4, "管理店舗総売上達成率", 1800000.0L / 2000001 * 100},
      {3, "店長店舗数", 1},
      {3, "店長店舗総売上", 600000},
      {3, "店長店舗目標総売上", 1000001},
      {3, "店長店舗目標入力数", 1},
      {3, "店長店舗総売上達成率", shop2Rate},
      {1, "店舗スタッフ数", 2.2},  // average 2.25, halves to even
      {3, "店舗スタッフ数", 2.8},  // average 2.75
      {1, "店舗1スタ売上", 454545},
      {3, "店舗1スタ売上", 214286},  // 600,000 / 2.8 = 214,285.71
      {1, "店舗総生産性", 545455},
      {3, "店舗総生産性", 214286},
      {3, "店長店舗スタッフ数", 0},  // only with the manual staff count
  };
  for (const auto& r : rows)
    EXPECT_NEAR(static_cast<double>(ItemOf(Project, r.Staff, r.Item)), static_cast<double>(r.Value), 1e-9)
        << "staff " << r.Staff << " " << r.Item;
}

TEST_F(SalaryTargetsTest, AManualStaffCountComesFromTheTargetsOnly) {
  Prepare(QStringLiteral("ManualStaffCount=1\n"));
  const struct {
    int Staff;
    const char* Item;
    long double Value;
  } rows[] = {
      {1, "店舗スタッフ数", 0},  // daily records, but no item 18 for shop 1
      {1, "店長店舗スタッフ数", 0},
      {1, "店長店舗総生産性", 0},  // no store-manager shop: no division
      {1, "店舗1スタ売上", 0},
      {1, "店舗総生産性", 0},
      {3, "店舗スタッフ数", 4},
      {3, "店舗総生産性", 150000},
      {3, "店長店舗スタッフ数", 4},
      {3, "店長店舗総生産性", 150000},
  };
  for (const auto& r : rows)
    EXPECT_NEAR(static_cast<double>(ItemOf(Project, r.Staff, r.Item)), static_cast<double>(r.Value), 1e-9)
        << "staff " << r.Staff << " " << r.Item;
}

TEST(SalaryScoreStepsTest, WorkingHoursDivideTheDistributedSales) {
  TSalaryDataFolder folder;
  folder.Exec(QStringLiteral("INSERT INTO Slip_MS (ShopID, SlipID, No, \"Date\", StaffID, ItemType, MenuID, StaffSales) "
                             "VALUES (1, 1, 1, ?, 1, 0, 5, 100000), (1, 2, 1, ?, 2, 0, 5, 50000)"),
              {EncodeDate(2024, 3, 4), EncodeDate(2024, 3, 5)});
  for (int day : {4, 5})
    folder.Exec(QStringLiteral("INSERT INTO D_Staff (ShopID, StaffID, \"Date\", Shift, Attendance, InTime, OutTime) "
                               "VALUES (1, 1, ?, 0, 0, ?, ?)"),
                {EncodeDate(2024, 3, day), EncodeDate(2024, 3, day) + EncodeTime(10, 0, 0, 0),
                 EncodeDate(2024, 3, day) + EncodeTime(17, 30, 0, 0)});
  // 400, 420 and 480 minutes: as days they add up to 1,299.99999... minutes, rounded to 1,300.
  const struct {
    int Day, Hour, Minute;
  } cards[] = {{4, 16, 40}, {5, 17, 0}, {6, 18, 0}};
  for (const auto& card : cards)
    folder.Exec(QStringLiteral("INSERT INTO D_Staff (ShopID, StaffID, \"Date\", Shift, Attendance, InTime, OutTime) "
                               "VALUES (2, 3, ?, 0, 0, ?, ?)"),
                {EncodeDate(2024, 3, card.Day), EncodeDate(2024, 3, card.Day) + EncodeTime(10, 0, 0, 0),
                 EncodeDate(2024, 3, card.Day) + EncodeTime(card.Hour, card.Minute, 0, 0)});
  TVesmarSalaryProject project;
  TSalaryDataFolder::SetMonth(project, 2024, 3);
  folder.Module()->CollectStaffScores(&project, true);
  EXPECT_DOUBLE_EQ(ItemOf(project, 3, "勤務時間"), 1300.0L / 60);
  EXPECT_DOUBLE_EQ(ItemOf(project, 1, "勤務時間"), 15);
  EXPECT_DOUBLE_EQ(ItemOf(project, 1, "1H分配技術売上"), 6667);  // 6666.67
  EXPECT_DOUBLE_EQ(ItemOf(project, 1, "勤務日数"), 2);
  EXPECT_DOUBLE_EQ(ItemOf(project, 2, "勤務時間"), 0);
  EXPECT_DOUBLE_EQ(ItemOf(project, 2, "1H分配技術売上"), 0) << "no hours, no rate";
}

// Daily values of the period: an integer item sums its integers, a decimal item its
// decimals; a retired member's values make no score.
TEST(SalaryScoreStepsTest, DailyValuesAreSummedByTheKindOfTheirItem) {
  TSalaryDataFolder folder;
  auto count = TVesmarValueItem::NewWithID(1, QStringLiteral("紹介カード"));
  auto hours = TVesmarValueItem::NewWithID(2, QStringLiteral("練習時間"));
  auto done = TVesmarValueItem::NewWithID(3, QStringLiteral("清掃当番"));
  hours->DataType = vtFloat;
  done->DataType = vtBoolean;
  for (TVesmarValueItem* item : {count.get(), hours.get(), done.get()}) ValueItems->AddItem(item, false);
  const struct {
    int Staff, Item, Day;
    QVariant Integer, Real;
  } rows[] = {{1, 1, 2, 3, 9.5}, {1, 1, 3, 4, {}}, {1, 2, 2, 8, 1.5}, {1, 2, 20, {}, 2.25}, {9, 1, 2, 5, {}},
                {1, 3, 4, 1, {}}};
  for (const auto& r : rows)
    folder.Exec(QStringLiteral("INSERT INTO D_Staff_V (ShopID, StaffID, ItemID, \"Date\", Value_Integer, "
                               "Value_Float) VALUES (1, ?, ?, ?, ?, ?)"),
                {r.Staff, r.Item, A(r.Day), r.Integer, r.Real});
  TVesmarSalaryProject project;
  TSalaryDataFolder::SetMonth(project, 2024, 4);
  // The return rates' build reports its steps from within the collection.
  int steps = 0, busy = 0;
  GetDModuleReturnRate()->OnBuildStep = [&](const QString&, int, int) {
    ++steps;
    const QCursor* cursor = QGuiApplication::overrideCursor();
    busy += cursor && cursor->shape() == Qt::WaitCursor;
  };
  folder.Module()->CollectStaffScores(&project, true);
  GetDModuleReturnRate()->OnBuildStep = nullptr;
  EXPECT_GT(steps, 0);
  EXPECT_EQ(busy, steps) << "the busy cursor is shown while the scores are collected";
  EXPECT_DOUBLE_EQ(ItemOf(project, 1, "紹介カード"), 7);
  EXPECT_DOUBLE_EQ(ItemOf(project, 1, "練習時間"), 3.75);
  EXPECT_DOUBLE_EQ(ItemOf(project, 1, "清掃当番"), 0) << "an item of another kind sums nothing";
  EXPECT_DOUBLE_EQ(ItemOf(project, 9, "紹介カード"), -1) << "no score for the retired member";
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy cursor is taken back";
  ValueItems->Clear();
}

}  // namespace
}  // namespace vesmar::test
