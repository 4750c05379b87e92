// Staff plans on a real data folder: a plan appended once and then edited, ranges that
// skip unknown staff and days outside the range, plans read without a shop.
#include "frontdesk/staffplan/VesmarScheduleDm.h"

#include "frontdesk/reserve/ReserveTestFolder.h"

#include "platform/rtl/DateUtils.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Saves a staff member's plan for a day, edits it, and reads it back singly, as a range and as one
// day. The plan's enabled state turns true with the first successful save, and a second save of
// the same object must edit its row instead of adding one. Further rows are then inserted with
// plain SQL to see which of them the range reading leaves out.
TEST(ScheduleDm, SaveLoadAndRanges) {
  TReserveTestFolder f;
  TStaff* staff = f.AddStaff(3, QStringLiteral("佐藤"), QStringLiteral("一郎"));
  TShop* branch = f.AddShop(2, QStringLiteral("支店"));
  TDModuleSchedule* dm = GetDModuleSchedule();
  const TDateTime day = EncodeDate(2026, 12, 20);

  auto plan = TStaffSchedule::NewSchedule(staff, day);
  plan->SetShift(1);
  plan->Memo = QStringLiteral("旅行");
  EXPECT_FALSE(plan->GetEnabled());
  // SaveSchedule gives 0 on success; LastError is only printed to explain a failure.
  ASSERT_EQ(dm->SaveSchedule(plan.get()), 0) << dm->LastError.toStdString();
  EXPECT_TRUE(plan->GetEnabled());
  plan->SetShift(6);
  ASSERT_EQ(dm->SaveSchedule(plan.get()), 0);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Schedule_Staff")).toInt(), 1) << "the same row edited";
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Status FROM Schedule_Staff")).toInt(), 0);

  auto read = TStaffSchedule::NewSchedule(staff, day);
  ASSERT_TRUE(dm->LoadSchedule(read.get()));
  EXPECT_EQ(read->Shift(), 6);
  EXPECT_EQ(read->Memo, QStringLiteral("旅行"));
  auto missing = TStaffSchedule::NewSchedule(staff, day + 1);
  EXPECT_FALSE(dm->LoadSchedule(missing.get()));

  // Rows of an unknown staff member, of another shop and outside the range.
  auto insert = [&f](TDateTime date, int shop, int staffID) {
    f.Session().ExecNative(
        QStringLiteral("INSERT INTO Schedule_Staff (\"Date\", ShopID, StaffID, Status, Shift) VALUES (?, ?, ?, 0, 2)"),
        {date, shop, staffID});
  };
  // One reason for exclusion each: staff number 99 does not exist, shop 2 is not the current shop,
  // and day + 5 lies behind the range's end at day + 3.
  insert(day + 1, 1, 99);
  insert(day + 2, 2, 3);
  insert(day + 5, 1, 3);
  TDailyStaffScheduleList days;
  EXPECT_EQ(dm->LoadRange(&days, CurrentShop, day, day + 3), 1);
  // Both ends belong to the range, so day to day + 3 gives four entries, and days without a plan
  // are present with an empty list. The return value counts plans, not days.
  EXPECT_EQ(days.Count(), 4);
  EXPECT_EQ(FOUND(days.FindByDate(day))->Schedules()->Count(), 1);
  EXPECT_EQ(FOUND(days.FindByDate(day + 1))->Schedules()->Count(), 0) << "unknown staff";
  EXPECT_EQ(FOUND(days.FindByDate(day + 2))->Schedules()->Count(), 0) << "another shop";

  // Without a shop the filter falls away, so the rows of day and day + 2 count; the unknown staff
  // member is still left out.
  EXPECT_EQ(dm->LoadRange(&days, nullptr, day, day + 3), 2) << "every shop";
  TStaffSchedule* other = FOUND(days.FindByDate(day + 2))->Schedules()->FindByStaff(3);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->Shop, CurrentShop) << "without a shop the card's own shop stays";
  EXPECT_TRUE(other->GetEnabled());
  (void)branch;

  auto single = TDailyStaffSchedule::New();
  EXPECT_EQ(dm->LoadDay(single.get(), CurrentShop, day), 1);
  EXPECT_EQ(single->ID(), 20261220);
  EXPECT_EQ(single->Schedules()->GetItem(0)->Shift(), 6);
}

}  // namespace
}  // namespace vesmar::test
