#include "ShopFixture.h"
#include "core/model/ShopDailyClasses.h"
#include "platform/rtl/Formats.h"
#include "support/TestSupport.h"

namespace {

class ShopDays : public ShopFixture {};

TEST_F(ShopDays, DayRecordOfAWeekdayASaturdayAndAClosedMonday) {
  vesmar::test::FixedClock clock(EncodeDateTime(2024, 2, 1, 9, 3, 0, 0));
  AddStaff(1, QStringLiteral("山田"), true, {1});
  AddStaff(2, QStringLiteral("佐藤"), true, {1, 2});
  AddStaff(3, QStringLiteral("鈴木"), false, {2});
  struct Row {
    int y, m, d;
    bool holiday, closed;
    double weight;
    int dayType;  // 1 on weekends and holidays
  };
  const Row rows[] = {
      {2024, 2, 6, false, false, 1.0, 0},  // Tuesday
      {2024, 2, 10, true, false, 2.0, 1},  // Saturday: the holiday weight, whatever the rules
      {2024, 2, 5, false, true, 1.0, 0},   // Monday: the regular holiday leaves the weight
      {2024, 2, 12, true, true, 2.0, 1},   // substitute holiday on a Monday
      {2024, 2, 23, true, false, 2.0, 1},  // 天皇誕生日
      {2024, 5, 6, true, true, 2.0, 1},    // substitute holiday of 5/5 (a Sunday)
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(QStringLiteral("%1-%2-%3").arg(r.y).arg(r.m).arg(r.d).toStdString());
    auto day = TShopDailyData::NewForShop(nullptr, EncodeDate(r.y, r.m, r.d));
    EXPECT_EQ(day->Shop, shop);
    EXPECT_EQ(day->ID(), r.y * 10000 + r.m * 100 + r.d);
    EXPECT_EQ(day->IsHoliday, r.holiday);
    EXPECT_EQ(day->Closed, r.closed);
    EXPECT_EQ(day->SalesWeight, r.weight);
    EXPECT_EQ(day->DayType, r.dayType);
    EXPECT_FALSE(day->GetEnabled());
    EXPECT_EQ(day->GetOpenMinutes(), 540);
    EXPECT_EQ(day->StaffCounts()->GetValue(VisitTypeList->FindByID(1)), 2);  // the inactive one not
    EXPECT_EQ(day->StaffCounts()->GetValue(VisitTypeList->FindByID(2)), 1);
  }
  auto day = TShopDailyData::NewForShop(shop, EncodeDate(2024, 2, 6));
  {
    // A copy takes the day's staff counts, one per visit type.
    auto copy = TShopDailyData::NewForShop(shop, EncodeDate(2024, 2, 7));
    day->StaffCounts()->SetValue(VisitTypeList->FindByID(2), 5);
    copy->Assign(day.get());
    EXPECT_EQ(copy->ID(), 20240206);
    EXPECT_EQ(copy->StaffCounts()->GetValue(VisitTypeList->FindByID(1)), 2);
    EXPECT_EQ(copy->StaffCounts()->GetValue(VisitTypeList->FindByID(2)), 5);
  }
  EXPECT_EQ(day->GetCaption(), QStringLiteral("2024年2月6日 火曜日 のお店"));
  EXPECT_EQ(day->GetOpenHoursText(), QStringLiteral("営業 10:00～19:00"));
  EXPECT_EQ(day->GetOpenTimeText(QStringLiteral("-")), QStringLiteral("10時00分"));
  day->SetClosed(true);
  EXPECT_EQ(day->GetOpenHoursText(), QStringLiteral("定休日"));
  // Without a shop the opening time is now, rounded up to ten minutes.
  CurrentShop = nullptr;
  auto loose = TShopDailyData::NewForShop(nullptr, EncodeDate(2024, 2, 6));
  EXPECT_EQ(loose->Shop, nullptr);
  EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), loose->OpenTime), QStringLiteral("09:10"));
  EXPECT_EQ(loose->GetCloseTimeText(QStringLiteral("未設定")), QStringLiteral("未設定"));
}

TEST_F(ShopDays, OpenMinutes) {
  struct Row {
    int openH, openM, closeH, closeM;
    int minutes;
  };
  const Row rows[] = {
      {10, 0, 1, 30, 930},  // past midnight
      {10, 0, 19, 0, 540}, {9, 30, 18, 45, 555}, {19, 0, 10, 0, 900}, {0, 0, 19, 0, 0},
      {10, 0, 0, 0, 0},    {10, 0, 10, 0, 0},    {10, 30, 10, 0, 0},
  };
  auto day = TShopDailyData::NewForShop(nullptr, EncodeDate(2024, 2, 6));
  for (const Row& r : rows) {
    day->OpenTime = EncodeTime(r.openH, r.openM, 0, 0);
    day->CloseTime = EncodeTime(r.closeH, r.closeM, 0, 0);
    EXPECT_EQ(day->GetOpenMinutes(), r.minutes)
        << r.openH << ":" << r.openM << "-" << r.closeH << ":" << r.closeM;
  }
}

TEST_F(ShopDays, BuildFindAndWeightRatio) {
  TShopDailyDataList days(true);
  days.Shop = shop;
  // February 2024: 29 days, of which 4 Mondays are closed (5, 12, 19, 26); weekends,
  // 2/11 (Sunday), 2/23 and the holiday Monday 2/12 weigh 2.
  EXPECT_EQ(days.Build(EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29) + 0.9), 29);
  EXPECT_EQ(days.FromDate, EncodeDate(2024, 2, 1));
  ASSERT_NE(days.FindByDate(EncodeDate(2024, 2, 29) + 0.5), nullptr);
  EXPECT_EQ(days.FindByDate(EncodeDate(2024, 3, 1)), nullptr);
  // Open days: 25; weight 2 on 8 weekend days + 2/23 = 9 days -> 18, the other 16 -> 16.
  const double sum = 34.0;
  const TDateTime first = EncodeDate(2024, 2, 1), last = EncodeDate(2024, 2, 29);
  struct Row {
    int d;
    double ratio;
  };
  const Row rows[] = {{6, 1 / sum}, {10, 2 / sum}, {23, 2 / sum}, {5, 0}, {12, 0}};
  for (const Row& r : rows)
    EXPECT_DOUBLE_EQ(days.GetDayWeightRatio(EncodeDate(2024, 2, r.d), first, last), r.ratio) << r.d;
  double total = 0;
  for (int d = 1; d <= 29; ++d) total += days.GetDayWeightRatio(EncodeDate(2024, 2, d), first, last);
  EXPECT_DOUBLE_EQ(total, 1.0);
  // A date outside the range, and a range whose days are all closed.
  EXPECT_EQ(days.GetDayWeightRatio(EncodeDate(2024, 2, 6), EncodeDate(2024, 2, 7), last), 0.0);
  EXPECT_EQ(days.GetDayWeightRatio(EncodeDate(2024, 2, 5), EncodeDate(2024, 2, 5), EncodeDate(2024, 2, 5)),
            0.0);
  // Only the week of 2/6 to 2/9 (Tue-Fri).
  EXPECT_DOUBLE_EQ(
      days.GetDayWeightRatio(EncodeDate(2024, 2, 7), EncodeDate(2024, 2, 6), EncodeDate(2024, 2, 9)), 0.25);

  // The last date before the first still gives one day.
  EXPECT_EQ(days.Build(EncodeDate(2024, 1, 31), EncodeDate(2024, 1, 1)), 1);
  EXPECT_EQ(days[0]->ID(), 20240131);

  // Another shop without regular holidays: every day record recalculates.
  days.Build(first, last);
  auto other = TShop::NewWithID(2, QStringLiteral("支店"));
  days.SetShop(other.get());
  EXPECT_FALSE(FOUND(days.FindByDate(EncodeDate(2024, 2, 5)))->Closed);
  EXPECT_DOUBLE_EQ(days.GetDayWeightRatio(EncodeDate(2024, 2, 5), first, last), 1 / 39.0);
}

TEST_F(ShopDays, ShopResult) {
  TShopResult result;
  EXPECT_EQ(result.GetSalesPerCustomer(), Currency());
  result.TotalSalesWithoutTax = Currency(10000);
  result.CustomerCount = 3;
  result.TaxType = 2;
  result.HasSlips = true;
  EXPECT_EQ(result.GetSalesPerCustomer(), Currency(3333.3333));
  result.CustomerCount = 1;
  EXPECT_EQ(result.GetSalesPerCustomer(), Currency(10000));
  result.Clear();
  EXPECT_EQ(result.TotalSalesWithoutTax, Currency());
  EXPECT_EQ(result.CustomerCount, 0);
}

}  // namespace
