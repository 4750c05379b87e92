// The date-wise ranking tables over a real data folder: the shop table's days (claims only,
// staffing only, per-staff sales, spend per customer, the return rates of each row's reference
// month over whole months), a shop's own rebuild, repeated and failing builds; the staff
// table's rows (two shops a day, named, introduced, the main visit type, work sales); the
// progress reports and the two step logs.
#include "RankingFolder.h"

#include "reports/VesmarReturnRateDm.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace vesmar::test {
namespace {

class RankingDaily : public ::testing::Test {
 protected:
  RankingDaily() : Clock(EncodeDateTime(2024, 6, 1, 10, 0, 0, 0)) {
    F.AddShop(5, QStringLiteral("東店"));
    F.AddStaffOf(4, 1, QStringLiteral("山田"), 3, QStringLiteral("主任"));
    F.AddStaffOf(5, 2, QStringLiteral("佐藤"), 1);
    F.AddStaffOf(7, 1, QStringLiteral("鈴木"), 2);
    F.Ranking()->OnProgress = [this](TObject* sender, int position, int max, const QString& msg) {
      EXPECT_EQ(sender, F.Ranking());
      EXPECT_EQ(max, 30);
      Progress.push_back({position, msg});
    };
  }
  TRankingFolder::TRow ShopDay(const char* key) {
    return F.Rows(QStringLiteral("Ranking_Shop.db"))[QString::fromLatin1(key)];
  }
  TRankingFolder::TRow StaffDay(const char* key) {
    return F.Rows(QStringLiteral("Ranking_Staff.db"))[QString::fromLatin1(key)];
  }
  QList<int> Positions() const {
    QList<int> p;
    for (const auto& [position, msg] : Progress) p << position;
    return p;
  }

  // January 2024 in shop 1 by staff 4: 40 new customers of whom 12 came back, 25 regulars
  // of whom none did.
  void AddJanuaryVisitors() {
    TDbTransaction batch(F.Session());
    for (int k = 0; k < 40; ++k) {
      const int customer = F.NextCustomer++;
      F.AddSlip({.Date = D(2024, 1, 10), .Tech = 1000, .Type = 1, .Staff = 4, .Customer = customer});
      if (k < 12)
        F.AddSlip({.Date = D(2024, 2, 10), .Tech = 1000, .Type = 3, .Staff = 4, .Customer = customer});
    }
    for (int k = 0; k < 25; ++k)
      F.AddSlip({.Date = D(2024, 1, 20), .Tech = 1000, .Type = 3, .Staff = 4, .Customer = F.NextCustomer++});
    batch.Commit();
  }

  FixedClock Clock;
  TRankingFolder F;
  std::vector<std::pair<int, QString>> Progress;
};

// ---- the shop table ----------------------------------------------------------------------

TEST_F(RankingDaily, TheShopDaysOfARange) {
  AddJanuaryVisitors();
  F.AddSlip({.Date = D(2024, 5, 2),
             .Tech = 1000,
             .Item = 200,
             .Type = 1,
             .Claim = true,
             .TaxType = 2,
             .Rate = 0.08});
  F.AddSlip({.Date = D(2024, 5, 2), .Tech = 500, .Type = 1, .Claim = true});
  F.AddStaffing(2, D(2024, 5, 3), false, {{1, 3}});
  for (long long tech : {3000, 3000, 4000})
    F.AddSlip({.Date = D(2024, 5, 7), .Tech = tech, .Type = 2, .Staff = 4});
  F.AddStaffing(1, D(2024, 5, 7), false, {{1, 2}, {2, 3}});
  F.AddSlip({.Date = D(2024, 6, 1), .Tech = 9999});  // after the range
  F.AddSlip({.Shop = 2, .Date = D(2024, 5, 8), .Tech = 2000});
  F.AddStaffing(2, D(2024, 5, 8), false, {{1, 0}});            // nobody at work: nothing to divide by
  F.AddSlip({.Shop = 0, .Date = D(2024, 5, 8), .Tech = 100});  // no shop: no row
  F.AddSlip({.Date = D(2024, 5, 9), .Tech = 800, .ShopCustomer = true});
  F.AddStaffing(1, D(2024, 5, 4), true, {{1, 2}});  // a holiday's staffing: no row
  // Introductions of any kind (1 by staff, 2 by a customer), not of none nor of a claim; a
  // retail-only slip is a customer but no technique customer.
  for (int intro : {0, 1, 2}) F.AddSlip({.Date = D(2024, 5, 10), .Tech = 100 * (intro + 1), .Intro = intro});
  F.AddSlip({.Date = D(2024, 5, 10), .Tech = 1000, .Claim = true, .Intro = 2});
  F.AddSlip({.Date = D(2024, 5, 10), .Item = 500});
  F.AddSlip({.Date = D(2024, 6, 2), .Tech = 50, .Intro = 2});  // after the range
  F.Ranking()->BuildShopRanking(0, 0, May1, May31);
  const auto rows = F.Rows(QStringLiteral("Ranking_Shop.db"));
  EXPECT_EQ(rows.size(), 6u) << "one row per day and shop that has data";
  const auto intro = rows.at(QStringLiteral("2024/05/10|1"));
  for (const auto& [column, value] : {std::pair{"紹介客数", "2"}, std::pair{"紹介売上", "500"},
                                      std::pair{"総客数", "4"}, std::pair{"技術客数", "3"}})
    EXPECT_EQ(intro.value(QString::fromUtf8(column)), QString::fromUtf8(value)) << column;
  EXPECT_EQ(rows.at(QStringLiteral("2024/05/09|1")).value("店舗客数"), "1");
  EXPECT_EQ(rows.at(QStringLiteral("2024/05/09|1")).value("店舗客売上"), "800");
  EXPECT_EQ(rows.at(QStringLiteral("2024/05/09|1")).value("再来客数"), QString()) << "a shop customer has no type";
  EXPECT_EQ(rows.at(QStringLiteral("2024/05/08|2")).value("スタッフ数"), "0");
  EXPECT_EQ(rows.at(QStringLiteral("2024/05/08|2")).value("一人技術売上"), QString());
  EXPECT_EQ(rows.at(QStringLiteral("2024/05/08|2")).value("一人総売上"), QString());

  // Claims only: the sales and the slips' tax, no customers.
  const auto claims = rows.at(QStringLiteral("2024/05/02|1"));
  for (const auto& [column, value] :
       {std::pair{"技術売上", "1500"}, std::pair{"店販売上", "200"}, std::pair{"総売上", "1700"},
        std::pair{"TaxType", "2"}, std::pair{"TaxRate", "0.1"}, std::pair{"YM", "202405"},
        std::pair{"店舗名", "本店"}, std::pair{"総客数", ""}, std::pair{"新規客数", ""},
        std::pair{"技術客数", ""}, std::pair{"スタッフ数", ""}})
    EXPECT_EQ(claims.value(QString::fromUtf8(column)), QString::fromUtf8(value)) << column;
  // Staffing without slips: the staff count, no per-staff sales; the tax of the shop's period
  // record (no slips: the setting's type and today's rate). Made after the return rates, it
  // has none.
  const auto staffing = rows.at(QStringLiteral("2024/05/03|2"));
  for (const auto& [column, value] :
       {std::pair{"スタッフ数", "3"}, std::pair{"一人技術売上", ""}, std::pair{"一人総売上", ""},
        std::pair{"TaxType", "1"}, std::pair{"TaxRate", "0.1"}, std::pair{"店舗名", "駅前店"},
        std::pair{"技術売上", ""}, std::pair{"備考", ""}})
    EXPECT_EQ(staffing.value(QString::fromUtf8(column)), QString::fromUtf8(value)) << column;
  // 2.5 staff on 10,000 of technique sales in three technique slips.
  const auto day = rows.at(QStringLiteral("2024/05/07|1"));
  for (const auto& [column, value] :
       {std::pair{"スタッフ数", "2.5"}, std::pair{"一人技術売上", "4000"}, std::pair{"一人総売上", "4000"},
        std::pair{"客単価", "3333.3333"}, std::pair{"技術客数", "3"}, std::pair{"総客数", "3"},
        std::pair{"再来客数", "3"}, std::pair{"再来売上", "10000"}, std::pair{"新規客数", ""}})
    EXPECT_EQ(day.value(QString::fromUtf8(column)), QString::fromUtf8(value)) << column;
  // The return rates of January (May less four months), in percent.
  for (const auto* row : {&claims, &day}) {
    EXPECT_EQ(row->value("新規再来率"), "30");
    EXPECT_EQ(row->value("固定再来率"), "0");
    EXPECT_EQ(row->value("再来固定率"), QString());
    EXPECT_EQ(row->value("備考"), QStringLiteral("[1]12/40 [3]0/25 "));
  }
}

// The return-rate step rewrites whole months: the rows of the range's first and last months
// outside it take the rates too; each month of rows asks for its own reference month once.
TEST_F(RankingDaily, ReturnRatesFollowEachRowsMonthOverWholeMonths) {
  AddJanuaryVisitors();
  for (int k = 0; k < 10; ++k)
    F.AddSlip({.Date = D(2023, 12, 5), .Tech = 1000, .Type = 1, .Customer = F.NextCustomer++});
  F.AddVisitors(1, D(2023, 12, 6), 0, 3, 0);  // customers of no type: a remark, no rate
  F.AddSlip({.Date = D(2024, 4, 20), .Tech = 1000});
  F.AddSlip({.Date = D(2024, 5, 2), .Tech = 1000});
  F.AddSlip({.Date = D(2024, 5, 20), .Tech = 1000});
  F.AddSlip({.Date = D(2024, 5, 15), .Tech = 1500});  // the first day of the second build
  F.AddSlip({.Date = D(2024, 4, 30), .Tech = 1000});  // the last day of April
  Environment->Ranking.ReturnMonths = 2;  // April: February, the 12 who came back, none again; May: March
  F.Ranking()->BuildShopRanking(0, 0, D(2024, 4, 1), May31);
  EXPECT_EQ(ShopDay("2024/04/20|1").value("備考"), QStringLiteral("[3]0/12 "));
  EXPECT_EQ(ShopDay("2024/05/02|1").value("備考"), QString());

  Environment->Ranking.ReturnMonths = 4;
  F.Ranking()->BuildShopRanking(0, 0, D(2024, 5, 15), May31);
  for (const char* key : {"2024/05/02|1", "2024/05/20|1"})
    EXPECT_EQ(ShopDay(key).value("備考"), QStringLiteral("[1]12/40 [3]0/25 ")) << key;
  EXPECT_EQ(ShopDay("2024/05/02|1").value("技術売上"), "1000") << "outside the range only the rates change";
  EXPECT_EQ(ShopDay("2024/05/15|1").value("技術売上"), "1500") << "the first day is the range's";
  EXPECT_EQ(ShopDay("2024/04/20|1").value("備考"), QStringLiteral("[3]0/12 "))
      << "April is no month of the range";

  Progress.clear();
  F.Ranking()->BuildShopRanking(0, 0, D(2024, 4, 1), May31);
  EXPECT_EQ(ShopDay("2024/04/20|1").value("備考"), QStringLiteral("[0]0/3 [1]0/10 ")) << "December";
  EXPECT_EQ(ShopDay("2024/04/20|1").value("新規再来率"), "0");
  EXPECT_EQ(ShopDay("2024/05/20|1").value("備考"), QStringLiteral("[1]12/40 [3]0/25 ")) << "January";
  int rateQueries = 0;
  for (const auto& [position, msg] : Progress) rateQueries += msg == QStringLiteral("再来率データ作成中...");
  EXPECT_EQ(rateQueries, 2);
  EXPECT_EQ(Positions().back(), 15);
  EXPECT_EQ(Positions().at(Positions().size() - 2), 13) << "1 to 10, two rate queries, the closing message";

  // A range that ends before its month does: the month's last days take the rates too.
  Environment->Ranking.ReturnMonths = 2;
  F.Ranking()->BuildShopRanking(0, 0, D(2024, 4, 1), D(2024, 4, 10));
  EXPECT_EQ(ShopDay("2024/04/30|1").value("備考"), QStringLiteral("[3]0/12 ")) << "February";
  EXPECT_EQ(ShopDay("2024/04/30|1").value("技術売上"), "1000");
}

// A shop's build replaces that shop's rows only and asks for that shop's return rates; a
// second build of a range gives the same rows.
TEST_F(RankingDaily, AShopsBuildReplacesItsOwnRowsAndRepeatsTheSame) {
  AddJanuaryVisitors();
  F.AddSlip({.Date = D(2024, 5, 2), .Tech = 1000});
  F.AddSlip({.Shop = 5, .Date = D(2024, 5, 2), .Tech = 2000});
  F.Ranking()->BuildShopRanking(0, 0, May1, May31);
  const auto first = F.Rows(QStringLiteral("Ranking_Shop.db"));
  F.Ranking()->BuildShopRanking(0, 0, May1, May31);
  EXPECT_EQ(F.Rows(QStringLiteral("Ranking_Shop.db")), first);

  F.AddSlip({.Date = D(2024, 5, 2), .Tech = 500});
  F.AddSlip({.Shop = 5, .Date = D(2024, 5, 3), .Tech = 700});
  F.Ranking()->BuildShopRanking(5, 0, May1, May31);
  EXPECT_EQ(ShopDay("2024/05/02|1"), first.at(QStringLiteral("2024/05/02|1"))) << "shop 1 keeps its rows";
  EXPECT_EQ(ShopDay("2024/05/03|5").value("技術売上"), "700");
  EXPECT_EQ(ShopDay("2024/05/02|5").value("備考"), QString()) << "shop 5's own January: no visitors";
  EXPECT_TRUE(F.Log(QStringLiteral("BuildGlobalRanking_Shop.log"))
                  .first()
                  .endsWith(QStringLiteral("店舗：5 期間：2024/05/01 ～ 2024/05/31")));
  // Shop 1's own build leaves shop 5's rows alone.
  F.AddSlip({.Shop = 5, .Date = D(2024, 5, 4), .Tech = 800});
  F.Ranking()->BuildShopRanking(1, 0, May1, May31);
  EXPECT_EQ(F.Rows(QStringLiteral("Ranking_Shop.db")).count(QStringLiteral("2024/05/04|5")), 0u);
  EXPECT_EQ(ShopDay("2024/05/03|5").value("技術売上"), "700");

  // A range given with times of day covers the whole days of its dates, and no more.
  F.AddSlip({.Date = D(2024, 5, 2), .Tech = 5});
  F.AddSlip({.Date = D(2024, 5, 3), .Tech = 300});
  F.Ranking()->BuildShopRanking(1, 0, D(2024, 5, 2) + 0.75, D(2024, 5, 2) + 0.25);
  EXPECT_EQ(ShopDay("2024/05/02|1").value("技術売上"), "1505") << "the whole first day";
  EXPECT_EQ(F.Rows(QStringLiteral("Ranking_Shop.db")).count(QStringLiteral("2024/05/03|1")), 0u)
      << "nothing after the last";
}

// A build of all shops, as both callers make it, gives each shop's row (and each staff
// member's row of a shop) the return rates of its own shop, not those of all shops together.
TEST_F(RankingDaily, ABuildOfAllShopsGivesEachShopItsOwnRates) {
  AddJanuaryVisitors();  // shop 1: [1]12/40 [3]0/25
  {
    TDbTransaction batch(F.Session());
    for (int k = 0; k < 10; ++k) {  // shop 5, staff 5: 10 new customers, 5 back
      const int customer = F.NextCustomer++;
      F.AddSlip({.Shop = 5, .Date = D(2024, 1, 12), .Tech = 1000, .Type = 1, .Staff = 5, .Customer = customer});
      if (k < 5)
        F.AddSlip({.Shop = 5, .Date = D(2024, 2, 12), .Tech = 1000, .Type = 2, .Staff = 5, .Customer = customer});
    }
    batch.Commit();
  }
  F.AddSlip({.Date = D(2024, 5, 2), .Tech = 1000, .Staff = 4});
  F.AddSlip({.Shop = 5, .Date = D(2024, 5, 2), .Tech = 2000, .Staff = 5});
  F.AddSlip({.Shop = 5, .Date = D(2024, 5, 3), .Tech = 2000, .Staff = 4});  // staff 4 helps in shop 5
  F.Ranking()->BuildShopRanking(0, 0, May1, May31);
  F.Ranking()->BuildStaffRanking(0, 0, May1, May31);
  EXPECT_EQ(ShopDay("2024/05/02|1").value("備考"), QStringLiteral("[1]12/40 [3]0/25 "));
  EXPECT_EQ(ShopDay("2024/05/02|1").value("新規再来率"), "30");
  EXPECT_EQ(ShopDay("2024/05/02|5").value("備考"), QStringLiteral("[1]5/10 "));
  EXPECT_EQ(ShopDay("2024/05/02|5").value("新規再来率"), "50");
  EXPECT_EQ(ShopDay("2024/05/02|5").value("固定再来率"), QString()) << "shop 5 has no regulars of its own";
  EXPECT_EQ(StaffDay("2024/05/02|1|4").value("備考"), QStringLiteral("[1]12/40 [3]0/25 "));
  EXPECT_EQ(StaffDay("2024/05/02|5|5").value("備考"), QStringLiteral("[1]5/10 "));
  EXPECT_EQ(StaffDay("2024/05/03|5|4").value("備考"), QString()) << "staff 4 had no customers in shop 5";
}

// A build whose step fails leaves the table as it was, and its log unwritten.
TEST_F(RankingDaily, AFailingStepLeavesTheRangesOldRows) {
  F.AddSlip({.Date = D(2024, 5, 2), .Tech = 1000, .Staff = 4});
  F.Ranking()->BuildShopRanking(0, 0, May1, May31);
  F.Ranking()->BuildStaffRanking(0, 0, May1, May31);
  ASSERT_EQ(StaffDay("2024/05/02|1|4").value("技術売上"), "1000");
  const auto shops = F.Rows(QStringLiteral("Ranking_Shop.db"));
  const auto staff = F.Rows(QStringLiteral("Ranking_Staff.db"));
  const QByteArray log = ReadBytes(Environment->LogDir + QStringLiteral("/BuildGlobalRanking_Shop.log"));
  F.AddSlip({.Date = D(2024, 5, 2), .Tech = 5000, .Staff = 4});
  F.Exec(QStringLiteral("ALTER TABLE Slip_Ap RENAME TO Slip_Ap_Away"));
  TVesmarClock::SetFixedNow(EncodeDateTime(2024, 6, 1, 11, 0, 0, 0));
  EXPECT_THROW(F.Ranking()->BuildShopRanking(0, 0, May1, May31), EDatabaseError);
  EXPECT_THROW(F.Ranking()->BuildStaffRanking(0, 0, May1, May31), EDatabaseError);
  EXPECT_EQ(F.Rows(QStringLiteral("Ranking_Shop.db")), shops);
  EXPECT_EQ(F.Rows(QStringLiteral("Ranking_Staff.db")), staff);
  EXPECT_EQ(ReadBytes(Environment->LogDir + QStringLiteral("/BuildGlobalRanking_Shop.log")), log);
  F.Exec(QStringLiteral("ALTER TABLE Slip_Ap_Away RENAME TO Slip_Ap"));
  F.Ranking()->BuildShopRanking(0, 0, May1, May31);
  EXPECT_EQ(ShopDay("2024/05/02|1").value("技術売上"), "6000") << "the module is ready for the next build";
}

// A staff build of one shop replaces that shop's rows only, and a range given with times of
// day covers the whole days of its dates.
TEST_F(RankingDaily, AStaffBuildOfOneShopOrWithTimesKeepsToItsShopAndDays) {
  const TDateTime may10 = D(2024, 5, 10), may11 = D(2024, 5, 11);
  F.AddSlip({.Date = may10, .Tech = 1000, .Staff = 4});
  F.AddSlip({.Shop = 2, .Date = may10, .Tech = 2000, .Staff = 4});
  F.AddSlip({.Date = may11, .Tech = 400, .Staff = 4});
  F.Ranking()->BuildStaffRanking(0, 0, May1, May31);
  ASSERT_EQ(StaffDay("2024/05/10|2|4").value("技術売上"), "2000");

  F.AddSlip({.Shop = 2, .Date = D(2024, 5, 12), .Tech = 700, .Staff = 4});
  F.AddSlip({.Date = may10, .Tech = 50, .Staff = 4});
  F.Ranking()->BuildStaffRanking(1, 0, May1, May31);
  EXPECT_EQ(StaffDay("2024/05/10|1|4").value("技術売上"), "1050");
  EXPECT_EQ(StaffDay("2024/05/10|2|4").value("技術売上"), "2000") << "shop 2's row kept";
  EXPECT_EQ(F.Rows(QStringLiteral("Ranking_Staff.db")).count(QStringLiteral("2024/05/12|2|4")), 0u)
      << "shop 2 is not built";

  F.AddSlip({.Date = may10, .Tech = 5, .Staff = 4});
  F.AddSlip({.Date = may11, .Tech = 300, .Staff = 4});
  F.Ranking()->BuildStaffRanking(0, 0, may10 + 0.75, may10 + 0.25);
  EXPECT_EQ(StaffDay("2024/05/10|1|4").value("技術売上"), "1055") << "the whole first day";
  EXPECT_EQ(StaffDay("2024/05/11|1|4").value("技術売上"), "400") << "and nothing after the last";
}

// A rebuild of one shop and one day keeps the rows that only the steps after the return rates
// make (a staff member with work rows on another's slip): the day is the build's first and last,
// the shop its lowest and highest.
TEST_F(RankingDaily, ARebuildKeepsTheRowsOfTheLastSteps) {
  const TDateTime may10 = D(2024, 5, 10);
  const int slip = F.AddSlip({.Date = may10, .Tech = 4000, .Staff = 4});
  F.AddWork(1, slip, may10, 4, 1, 1, 3000);
  F.AddWork(1, slip, may10, 7, 2, 1, 1000);
  for (int build = 1; build <= 2; ++build) {
    F.Ranking()->BuildStaffRanking(1, 0, may10, may10);
    const auto rows = F.Rows(QStringLiteral("Ranking_Staff.db"));
    ASSERT_EQ(rows.count(QStringLiteral("2024/05/10|1|7")), 1u) << "build " << build;
    EXPECT_EQ(rows.at(QStringLiteral("2024/05/10|1|7")).value("作業売上"), "2000") << "build " << build;
    EXPECT_EQ(rows.at(QStringLiteral("2024/05/10|1|4")).value("作業売上"), "2000") << "build " << build;
  }
}

// A date of 10 or less (before 1900-01-10) is no day of a row, in either table.
TEST_F(RankingDaily, ADateOfTenOrLessMakesNoRow) {
  for (TDateTime date : {10.0, 11.0}) F.AddSlip({.Date = date, .Tech = 1000, .Staff = 4});
  F.Ranking()->BuildShopRanking(0, 0, 1, 20);
  F.Ranking()->BuildStaffRanking(0, 0, 1, 20);
  const auto shops = F.Rows(QStringLiteral("Ranking_Shop.db"));
  const auto staff = F.Rows(QStringLiteral("Ranking_Staff.db"));
  ASSERT_EQ(shops.size(), 1u);
  EXPECT_EQ(shops.begin()->second.value("Date"), "11");
  ASSERT_EQ(staff.size(), 1u);
  EXPECT_EQ(staff.begin()->second.value("Date"), "11");
}

// ---- the staff table ---------------------------------------------------------------------

TEST_F(RankingDaily, TheStaffDaysOfARange) {
  AddJanuaryVisitors();
  const TDateTime day = D(2024, 5, 7);
  F.AddSlip({.Date = day, .Tech = 3000, .Type = 1, .Staff = 4, .Named = 4});
  F.AddSlip({.Date = day, .Tech = 2000, .Type = 1, .Staff = 4, .Named = 0});
  F.AddSlip({.Date = day, .Tech = 1500, .Type = 1, .Staff = 4, .VisitType = 2});
  F.AddSlip({.Shop = 2, .Date = day, .Tech = 1000, .Item = 300, .Type = 2, .Staff = 4});
  F.AddSlip({.Date = D(2024, 5, 8), .Tech = 2500, .Type = 1, .Staff = 4, .IntroStaff = 7});
  const int shared = F.AddSlip({.Date = D(2024, 5, 9), .Tech = 10000, .Type = 2, .Staff = 4});
  F.AddWork(1, shared, D(2024, 5, 9), 4, 1, 1, 3000);
  F.AddWork(1, shared, D(2024, 5, 9), 5, 2, 3, 1000);
  F.AddSlip({.Shop = 2, .Date = D(2024, 5, 10), .Tech = 900, .Staff = 5, .ShopCustomer = true});
  F.AddStaffOf(1, 1, QStringLiteral("高橋"));
  F.AddSlip({.Date = D(2024, 5, 11), .Tech = 1200, .Type = 2, .Staff = 1, .Named = 1});
  Environment->Ranking.UsePrimaryVisitType = true;
  Environment->WorkAnalyze.RateType = 1;
  F.Ranking()->BuildStaffRanking(0, 0, May1, May31);
  const auto rows = F.Rows(QStringLiteral("Ranking_Staff.db"));

  // Two shops on one day: two rows, both with the home shop's name.
  const auto home = rows.at(QStringLiteral("2024/05/07|1|4"));
  const auto away = rows.at(QStringLiteral("2024/05/07|2|4"));
  EXPECT_EQ(home.value("店舗名"), QStringLiteral("本店"));
  EXPECT_EQ(away.value("店舗名"), QStringLiteral("本店"));
  EXPECT_EQ(away.value("技術売上"), "1000");
  EXPECT_EQ(away.value("店販売上"), "300");
  EXPECT_EQ(away.value("総売上"), "1300");
  const std::pair<const char*, const char*> expected[] = {
      {"担当者名", "山田 花子"},
      {"ランク", "主任"},
      {"TaxType", "1"},
      {"TaxRate", "0.1"},
      {"YM", "202405"},
      {"技術売上", "6500"},  // every visit type
      {"指名売上", "3000"},
      {"指名客数", "1"},  // named 0 is not named
      {"総客数", "3"},
      {"新規客数", "2"},
      {"新規売上", "5000"},  // the main visit type only
      {"技術客数", "3"},
      {"客単価", "2166.6667"},
      {"作業ポイント", ""},
      {"作業売上", ""},
      {"新規再来率", "30"},
      {"固定再来率", "0"},
      {"備考", "[1]12/40 [3]0/25 "},
  };
  for (const auto& [column, value] : expected)
    EXPECT_EQ(home.value(QString::fromUtf8(column)), QString::fromUtf8(value)) << column;
  // The introducer's row, made by the introduction alone.
  const auto intro = rows.at(QStringLiteral("2024/05/08|1|7"));
  EXPECT_EQ(intro.value("紹介客数"), "1");
  EXPECT_EQ(intro.value("紹介売上"), "2500");
  EXPECT_EQ(intro.value("担当者名"), QStringLiteral("鈴木 花子"));
  EXPECT_EQ(intro.value("技術売上"), QString());
  EXPECT_EQ(intro.value("備考"), QString()) << "staff member 7 had no visits in January";
  // Work sales by price (RateType 1): 10,000 over works of 3,000 and 1,000.
  EXPECT_EQ(rows.at(QStringLiteral("2024/05/09|1|4")).value("作業売上"), "7500");
  EXPECT_EQ(rows.at(QStringLiteral("2024/05/09|1|5")).value("作業売上"), "2500");
  for (const auto& [key, row] : rows) EXPECT_EQ(row.value("作業ポイント"), QString()) << key.toStdString();
  const auto shopCustomer = rows.at(QStringLiteral("2024/05/10|2|5"));
  EXPECT_EQ(shopCustomer.value("店舗客数"), "1");
  EXPECT_EQ(shopCustomer.value("店舗客売上"), "900");
  EXPECT_EQ(shopCustomer.value("再来客数"), QString());
  // Staff member 1 named by the customer.
  const auto first = rows.at(QStringLiteral("2024/05/11|1|1"));
  EXPECT_EQ(first.value("指名売上"), "1200");
  EXPECT_EQ(first.value("指名客数"), "1");
}

// As in the shop table, the staff rows of the range's months outside it take the rates of
// their reference month; the rest of them stays.
TEST_F(RankingDaily, StaffReturnRatesFollowEachRowsMonthOverWholeMonths) {
  AddJanuaryVisitors();
  for (int k = 0; k < 5; ++k)  // staff member 7's five new customers, none back
    F.AddSlip({.Date = D(2024, 1, 15), .Tech = 1000, .Type = 1, .Staff = 7, .Customer = F.NextCustomer++});
  F.AddSlip({.Date = May1, .Tech = 600, .Staff = 4});
  F.AddSlip({.Date = D(2024, 5, 2), .Tech = 1000, .Staff = 4});
  F.AddSlip({.Date = D(2024, 5, 2), .Tech = 800, .Staff = 7});
  F.AddSlip({.Date = D(2024, 5, 20), .Tech = 2000, .Staff = 4});
  F.AddSlip({.Date = D(2024, 6, 1), .Tech = 700, .Staff = 4});
  Environment->Ranking.ReturnMonths = 5;  // May: December, nobody; June: January
  F.Ranking()->BuildStaffRanking(0, 0, May1, D(2024, 6, 1));
  ASSERT_EQ(StaffDay("2024/05/02|1|4").value("備考"), QString());
  Environment->Ranking.ReturnMonths = 4;
  F.Ranking()->BuildStaffRanking(0, 0, D(2024, 5, 15), May31);
  EXPECT_EQ(StaffDay("2024/06/01|1|4").value("備考"), QStringLiteral("[1]12/40 [3]0/25 "))
      << "June is no month of the range: still January's";
  for (const char* key : {"2024/05/01|1|4", "2024/05/02|1|4", "2024/05/20|1|4"})
    EXPECT_EQ(StaffDay(key).value("備考"), QStringLiteral("[1]12/40 [3]0/25 ")) << key;
  EXPECT_EQ(StaffDay("2024/05/02|1|7").value("備考"), QStringLiteral("[1]0/5 ")) << "each staff member's own";
  EXPECT_EQ(StaffDay("2024/05/02|1|4").value("新規再来率"), "30");
  EXPECT_EQ(StaffDay("2024/05/02|1|4").value("技術売上"), "1000") << "outside the range only the rates change";
  EXPECT_EQ(StaffDay("2024/05/20|1|4").value("技術売上"), "2000");
}

// ---- progress and logs -------------------------------------------------------------------

TEST_F(RankingDaily, ProgressAndLogsOfTheTwoBuilds) {
  AddJanuaryVisitors();
  F.AddSlip({.Date = D(2024, 4, 20), .Tech = 1000, .Staff = 4});
  F.AddSlip({.Date = D(2024, 5, 2), .Tech = 1000, .Staff = 4});
  F.AddSlip({.Date = D(2024, 5, 3), .Tech = 1000, .Staff = 7});  // a further row of May's statements
  F.Ranking()->BuildShopRanking(0, 0, May1, May31);
  F.Ranking()->BuildStaffRanking(0, 0, D(2024, 4, 1), May31);
  const QString shop = QStringLiteral("店舗ランキングデータ作成中です"),
                staff = QStringLiteral("スタッフランキングデータ作成中です");
  const std::vector<std::pair<int, QString>> expected{{1, shop + "..."},
                                                      {2, shop + "...."},
                                                      {3, shop + "....."},
                                                      {4, shop + "......"},
                                                      {5, shop + "......."},
                                                      {6, shop + "........"},
                                                      {7, shop + "........."},
                                                      {8, shop + ".........."},
                                                      {9, "再来率データ作成中..."},
                                                      {10, shop + "..........."},
                                                      {11, shop + "............"},
                                                      {12, shop + "...店舗ランキングデータ作成完了"},
                                                      {15, "店舗ランキングデータ作成完了"},
                                                      {16, staff + "..."},
                                                      {17, staff + "...."},
                                                      {18, staff + "....."},
                                                      {19, staff + "......."},
                                                      {20, staff + "........"},
                                                      {21, staff + "........."},
                                                      {22, staff + ".........."},
                                                      {23, "再来率データ作成中...."},
                                                      {24, "再来率データ作成中...."},
                                                      {25, staff + "............"},
                                                      {30, "スタッフランキングデータ作成完了"}};
  EXPECT_EQ(Progress, expected);

  const QString at = QStringLiteral("[2024/06/01 10:00:00]  :  ");
  EXPECT_EQ(F.Log(QStringLiteral("BuildGlobalRanking_Shop.log")),
            (QStringList{at + "店舗集計開始 店舗：0 期間：2024/05/01 ～ 2024/05/31", at + "集計完了"}));
  const QStringList log = F.Log(QStringLiteral("BuildGlobalRanking_Staff.log"));
  ASSERT_EQ(log.size(), 15) << log.join(u'\n').toStdString();
  const QStringList steps{"スタッフ集計開始 店舗：0 期間：2024/04/01 ～ 2024/05/31",
                          "データ削除完了",
                          "AddSalesData_Staff_Daily 完了",
                          "AddCustomerTypeData_Staff_Daily 完了",
                          "AddIntroduceData_Staff_Daily 完了",
                          "AddTechCountData_Staff_Daily 完了",
                          "AddApData_Staff_Daily 完了",
                          "AddReturnRateData_Staff_Daily 開始",
                          "---GetSQL_ReturnByStaff_CustomerTypes Year=2023 Month=12"};
  for (int i = 0; i < steps.size(); ++i) EXPECT_EQ(log[i], at + steps[i]) << i;
  EXPECT_TRUE(log[9].startsWith(at + "SELECT ")) << "the statement of the new customers";
  {
    QString sql[3];
    GetDModuleReturnRate()->GetSQL_ReturnByStaff_CustomerTypes(2023, 12, Environment->Ranking.ReturnRateSpan, 0, 0,
                                                               sql[0], sql[1], sql[2]);
    const auto flat = [](QString text) { return text.remove(u'\r').remove(u'\n'); };
    const QString text = flat(FromCp932(ReadBytes(Environment->LogDir + QStringLiteral("/BuildGlobalRanking_Staff.log"))));
    EXPECT_TRUE(text.contains(flat(at + sql[0]))) << "the new customers' statement";
    EXPECT_NE(flat(sql[0]), flat(sql[1]));
    EXPECT_FALSE(text.contains(flat(sql[1])));
  }
  EXPECT_EQ(log[10], at + "---GetSQL_ReturnByStaff_CustomerTypes Year=2024 Month=1");
  EXPECT_EQ(log.mid(12), (QStringList{at + "AddReturnRateData_Staff_Daily 完了",
                                      at + "AddWorkSalesData_Staff_Daily 完了", at + "スタッフ集計完了"}));
  EXPECT_EQ(StaffDay("2024/04/20|1|4").value("備考"), QString()) << "December: nobody of staff member 4";
  EXPECT_EQ(StaffDay("2024/05/02|1|4").value("備考"), QStringLiteral("[1]12/40 [3]0/25 "));
  // CR LF and CP932, as iconv reads them.
  for (const char* name : {"BuildGlobalRanking_Shop.log", "BuildGlobalRanking_Staff.log"}) {
    const QString file = Environment->LogDir + u'/' + QLatin1String(name);
    const QByteArray bytes = ReadBytes(file);
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n')) << name;
    const ProcessResult text = RunProgram(
        QStringLiteral("iconv"),
        {QStringLiteral("-f"), QStringLiteral("CP932"), QStringLiteral("-t"), QStringLiteral("UTF-8"), file});
    ASSERT_EQ(text.ExitCode, 0) << name << text.Err.constData();
    EXPECT_TRUE(QString::fromUtf8(text.Out).contains(QStringLiteral("集計完了\r\n"))) << name;
  }
}

}  // namespace
}  // namespace vesmar::test
