// Time cards and plans: rounding, the worked-time computations against the settings of
// [TimeCard], the in-shop and entry rules, the duration texts and the day ranges.
#include "frontdesk/staffplan/VesmarTimeCards.h"

#include "core/model/ShopClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "core/settings/TimeCardEnvs.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/DateUtils.h"
#include "support/Installation.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Checks time cards and plans as plain objects, with no database behind them. The fixture writes a
// small installation and loads it into the global environment, and the tests then change its
// time-card settings in memory. Those settings are read while a result is computed, except for the
// default break, which a card takes over when it is created. Times of day and durations are both
// fractions of a day, so the helpers here turn them from and into minutes.
TDateTime TimeCardsHM(int h, int m) { return EncodeTime(h, m, 0, 0); }
// Rounds instead of cutting off because a fraction of a day is seldom exact: eight hours are a
// third of a day, and a product just below 480 would otherwise become 479.
int TimeCardsMinutes(TDateTime d) { return static_cast<int>(std::lround(d * 1440.0)); }

// Settings from an installation whose [TimeCard] the rows then change in memory.
class TimeCardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The files must exist before the settings are loaded. The caption for shift 3 is used by the
    // caption test.
    WriteInstallation(FTemp.Path(), QStringLiteral("[General]\nShopID=1\n[TimeCard_ShiftCaptions]\n3=外回り\n"));
    LoadInstallationSettings(FTemp.Path());
  }
  void TearDown() override { FinalizeEnvironments(); }
  // The reference leads into the global environment and is valid only between SetUp and TearDown.
  TTimeCardEnv& Env() { return *Environment->TimeCard; }
  TempFolder FTemp;
};

TEST_F(TimeCardsTest, RoundingByStep) {
  struct Row {
    const char* Name;
    int Type, Step, H, M, WantH, WantM;
  };
  // Type 1 rounds up and type 2 down, within the hour. With step 7, 9:57 would go to minute 63,
  // but the result stops at the full hour, 10:00 and not 10:03. Steps of 0 and 61 and types other
  // than 1 and 2 leave the time as it is.
  const Row rows[] = {
      {"up on a multiple stays", 1, 15, 9, 0, 9, 0},   {"up 9:01", 1, 15, 9, 1, 9, 15},
      {"up 9:46 to the hour", 1, 15, 9, 46, 10, 0},    {"down 9:14", 2, 15, 9, 14, 9, 0},
      {"step 0 does nothing", 1, 0, 9, 7, 9, 7},       {"step 61 does nothing", 2, 61, 9, 7, 9, 7},
      {"type 0 does nothing", 0, 15, 9, 7, 9, 7},      {"unknown type does nothing", 3, 15, 9, 7, 9, 7},
      {"step 7 up from 57 to the next hour", 1, 7, 9, 57, 10, 0},
  };
  for (const Row& r : rows) {
    const TDateTime got = RoundTimeToStep(r.Type, r.Step, TimeCardsHM(r.H, r.M));
    EXPECT_EQ(MinuteOfDay(got), r.WantH * 60 + r.WantM) << r.Name;
  }
}

TEST_F(TimeCardsTest, WorkedTimeAndDayMinutes) {
  struct Row {
    const char* Name;
    // FixBase and Fixed are minutes: with FixType 1, Fixed is added once the worked time reaches
    // the base, and a negative value takes time away.
    int InRound, OutRound, Step, FixType, FixBase, Fixed;
    int InH, InM, OutH, OutM, Break;
    int WantWork;  // GetWorkTime in minutes
    int WantDay;   // GetWorkMinutesForDay against 10:00-19:00
  };
  // First row: 9:00 to 18:00 is 540 minutes, less the break 480; against the opening hours only
  // 10:00 to 18:00 counts, 480 less 60 gives 420. In the second row 480 and 420 both lie above the
  // base of 360, so each loses 60. In the third, 540 is below 600 and nothing is taken. A break of
  // 90 in 60 minutes of work gives 0 as worked time, but the day count keeps its 60.
  const Row rows[] = {
      {"plain day with a break", 0, 0, 0, 0, 0, 0, 9, 0, 18, 0, 60, 480, 420},
      {"fixed rule takes an hour", 0, 0, 0, 1, 360, -60, 9, 0, 18, 0, 60, 420, 360},
      {"fixed rule below its base", 0, 0, 0, 1, 600, -60, 9, 0, 18, 0, 0, 540, 480},
      {"fixed rule off with FixType 2", 0, 0, 0, 2, 0, -60, 9, 0, 18, 0, 0, 540, 480},
      {"no out time", 0, 0, 0, 0, 0, 0, 18, 0, 0, 0, 0, 0, 0},
      {"out before in", 0, 0, 0, 0, 0, 0, 12, 0, 11, 0, 0, 0, 0},
      {"break longer than the work", 0, 0, 0, 0, 0, 0, 10, 0, 11, 0, 90, 0, 60},
      {"cut to the opening hours", 0, 0, 0, 0, 0, 0, 9, 30, 19, 30, 0, 600, 540},
      {"in rounded up by 15", 1, 0, 15, 0, 0, 0, 10, 7, 18, 0, 0, 465, 465},
      {"out rounded down by 15", 0, 2, 15, 0, 0, 0, 10, 0, 18, 14, 0, 480, 480},
  };
  auto day = TShopDailyData::New();
  day->OpenTime = TimeCardsHM(10, 0);
  day->CloseTime = TimeCardsHM(19, 0);
  day->Closed = false;
  for (const Row& r : rows) {
    // Every row writes all six settings, so nothing is carried over from the row before.
    Env().InTimeRoundType = static_cast<uint8_t>(r.InRound);
    Env().OutTimeRoundType = static_cast<uint8_t>(r.OutRound);
    Env().TimeRoundMinutes = r.Step;
    Env().FixType = static_cast<uint8_t>(r.FixType);
    Env().FixBase = r.FixBase;
    Env().FixedMinutes = r.Fixed;
    // No staff member is needed: the computations use only the card, the settings and the day.
    auto card = TTimeCard::NewCard(nullptr, EncodeDate(2026, 12, 15));
    card->SetInTime(TimeCardsHM(r.InH, r.InM));
    card->SetOutTime(TimeCardsHM(r.OutH, r.OutM));
    card->BlunkMinutes = r.Break;
    EXPECT_EQ(TimeCardsMinutes(card->GetWorkTime()), r.WantWork) << r.Name;
    EXPECT_EQ(card->GetWorkMinutesForDay(day.get()), r.WantDay) << r.Name;
  }
  // The same opening hours stay set, so 10:00 to 12:00 would give 120 minutes if the closed flag
  // did not come first.
  day->Closed = true;
  auto card = TTimeCard::NewCard(nullptr, Date());
  card->SetInTime(TimeCardsHM(10, 0));
  card->SetOutTime(TimeCardsHM(12, 0));
  EXPECT_EQ(card->GetWorkMinutesForDay(day.get()), 0) << "closed day";
}

TEST_F(TimeCardsTest, ComingInLeavingAndEntries) {
  // Set before the card is created, because the card takes its break from here at that moment.
  Env().DefaultBlankMinutes = 45;
  auto card = TTimeCard::NewCard(nullptr, EncodeDate(2026, 12, 15));
  EXPECT_FALSE(card->GetEnabled());
  EXPECT_EQ(card->BlunkMinutes, 45);

  // With 37.5 seconds, rounding would give 18:01; the expected 18:00 shows that the seconds are
  // cut off.
  card->SetInTime(EncodeTime(18, 0, 37, 500));
  EXPECT_EQ(MinuteOfDay(card->InTime()), 18 * 60);
  EXPECT_DOUBLE_EQ(card->InTime(), TimeCardsHM(18, 0)) << "seconds dropped";
  EXPECT_TRUE(card->GetEnabled());
  EXPECT_TRUE(card->IsInShop()) << "no out time";
  card->SetOutTime(TimeCardsHM(17, 0));
  EXPECT_TRUE(card->IsInShop()) << "out before in";
  card->SetOutTime(TimeCardsHM(19, 0));
  EXPECT_FALSE(card->IsInShop());
  EXPECT_EQ(card->GetAttendanceName(false), QStringLiteral("通常出勤"));

  // The shift now decides over the times given above: a day off counts as an entry, but not as
  // having come in.
  card->SetShift(1);
  EXPECT_FALSE(card->HasCameIn());
  EXPECT_TRUE(card->GetEnabled()) << "a day off is an entry";
  EXPECT_TRUE(card->GetAttendanceName(true).isEmpty());

  card->SetShift(6);
  EXPECT_FALSE(card->IsWorkShift());
  // The same card changes its answer without being touched, so the set of working shifts is looked
  // up at each call and not kept in the card.
  Env().WorkDayShift.Include(6);
  EXPECT_TRUE(card->IsWorkShift()) << "WorkDayShift 0,6";
  // Shift numbers run from 0 to 7, so 8 is just outside and must give false.
  EXPECT_FALSE(IsWorkShiftNumber(8));

  // Shift 6 counts as work by now, so it is the attendance alone that makes the answer false.
  card->Attendance = 5;
  EXPECT_FALSE(card->HasCameIn()) << "absent";
  card->Clear();
  EXPECT_FALSE(card->GetEnabled());
  EXPECT_EQ(card->InTime(), 0);
}

TEST_F(TimeCardsTest, CaptionsNamesAndTexts) {
  EXPECT_EQ(GetShiftCaption(1), QStringLiteral("公休"));
  EXPECT_EQ(GetShiftCaption(3), QStringLiteral("外回り")) << "from the settings";
  EXPECT_EQ(GetShiftMark(1), QStringLiteral("×"));
  EXPECT_EQ(AttendanceShortName(6), QStringLiteral("Help"));
  EXPECT_TRUE(AttendanceLongName(8).isEmpty());
  TStringList list;
  EXPECT_EQ(FillShiftCaptions(&list), 8);
  EXPECT_EQ(list.Strings(7), QStringLiteral("特別休暇3"));

  EXPECT_EQ(FormatDurationHM(0.375), QStringLiteral("9:00"));
  // An hour and a half is 1.5 / 24 of a day; hours are written without a leading zero and minutes
  // with two digits, as in 9:05.
  EXPECT_EQ(FormatDurationHM(1.5 / 24.0), QStringLiteral("1:30"));
  EXPECT_EQ(FormatDurationHM(TimeCardsHM(9, 5)), QStringLiteral("9:05"));
  // 450 minutes are 7 hours and 30 minutes; neither of the two texts passed in shows up, since
  // both parts are above zero.
  EXPECT_EQ(FormatMinutesHM(450, QStringLiteral("0:"), QStringLiteral("00")), QStringLiteral("7:30"));
  EXPECT_DOUBLE_EQ(DurationToHours(1.5 / 24.0), 1.5);
  // The number is year, month and day side by side: 2026 * 10000 + 3 * 100 + 4.
  EXPECT_EQ(DateToID(EncodeDate(2026, 3, 4)), 20260304);

  TShop* shop = TShop::NewWithID(1, QStringLiteral("本店")).release();
  ShopList->AddItem(shop, false);
  TStaff* staff = TStaff::NewWithID(5, QString()).release();
  staff->FamilyName = QStringLiteral("山田");
  staff->FirstName = QStringLiteral("花子");
  AllStaffList->AddItem(staff, false);
  auto plan = TStaffSchedule::NewSchedule(staff, EncodeDate(2026, 12, 15));
  plan->Shop = shop;
  plan->SetShift(1);
  plan->Memo = QStringLiteral("旅行");
  EXPECT_EQ(plan->GetDescription(),
            QStringLiteral("山田 花子（本店） 2026年12月15日（火）の予定：公休（旅行）"));
  EXPECT_FALSE(plan->GetEnabled()) << "a plan's own rule does nothing";
  // Both lists are global and would carry this staff member and shop into later tests. The plan
  // points to both, so its description is checked before they are cleared.
  AllStaffList->Clear();
  ShopList->Clear();
}

TEST_F(TimeCardsTest, DayRanges) {
  TDailyStaffScheduleList days;
  // The last day lies before the first here, which still gives one entry.
  days.BuildRange(nullptr, EncodeDate(2026, 12, 20), EncodeDate(2026, 12, 10));
  ASSERT_EQ(days.Count(), 1) << "the first day always";
  TStaffList staffs(true);
  staffs.Add(TStaff::NewWithID(1, QString()).release());
  staffs.Add(TStaff::NewWithID(2, QString()).release());
  // The list is rebuilt, not extended: February 27 and 28 and March 1 and 2 make four days,
  // without the one from the call before.
  days.BuildRange(&staffs, EncodeDate(2026, 2, 27), EncodeDate(2026, 3, 2));
  ASSERT_EQ(days.Count(), 4);
  EXPECT_EQ(days.GetItem(3)->ID(), 20260302);
  ASSERT_NE(days.FindByDate(EncodeDate(2026, 3, 1)), nullptr);
  // Each day gets one plan for every staff member passed in, before anything has been loaded.
  EXPECT_EQ(FOUND(days.FindByDate(EncodeDate(2026, 3, 1)))->Schedules()->Count(), 2);
  EXPECT_EQ(FOUND(FOUND(days.FindByDate(EncodeDate(2026, 3, 1)))->Schedules()->FindByStaff(2))->Staff->ID(), 2);
  EXPECT_EQ(days.FindByDate(EncodeDate(2026, 3, 3)), nullptr);
}

}  // namespace
}  // namespace vesmar::test
