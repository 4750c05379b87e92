// The day-records module on a real data folder: shop days with their defaults and staff
// counts, the day saved with its time cards in one unit, cards per day and per staff
// member, and the slip figures, whose counts are counts of slips.
#include "frontdesk/today/VesmarTodayDm.h"

#include "frontdesk/today/TodayTestFolder.h"

#include "core/model/ShopDailyClasses.h"
#include "frontdesk/staffplan/VesmarScheduleDm.h"
#include "frontdesk/staffplan/VesmarTimeCards.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vesmar::test {
namespace {

// A TDateTime counts days, so + 0.5 in the clocks below is noon of this day and + 1 is 16
// December. With the clock fixed, "today" inside the module is the same on whatever day the tests
// run.
const TDateTime kTodayDmDay = EncodeDate(2026, 12, 15);

// The shop opens 10:00 to 19:00 on every weekday.
void TodayDmOpeningHours() {
  // Works on CurrentShop, so it is called after the test folder has been built. 10:00 to 19:00
  // makes 9 x 60 = 540 opening minutes, the figure the save tests expect in WorkMinutes.
  for (TShopOpenTerm* term : *CurrentShop->OpenTerms()) {
    term->SetOpenTime(EncodeTime(10, 0, 0, 0));
    term->SetCloseTime(EncodeTime(19, 0, 0, 0));
  }
}

// Two sources meet in one load: D_Shop has no row for the day, so the times come from the shop's
// terms, while D_Visit has a row for hair alone. Both staff members belong to nail, so a count of
// 2 there can come from nothing but the staff master.
TEST(TodayDmShopDay, MissingRowGivesMasterDefaultsPlusStoredStaffCounts) {
  FixedClock clock(kTodayDmDay + 0.5);
  TTodayTestFolder f;
  TodayDmOpeningHours();
  TVisitType* hair = f.AddVisitType(1, QStringLiteral("ヘア"));
  TVisitType* nail = f.AddVisitType(2, QStringLiteral("ネイル"));
  f.AddStaff(3, QStringLiteral("佐藤"), QStringLiteral("一郎"), nail);
  f.AddStaff(4, QStringLiteral("鈴木"), QStringLiteral("花子"), nail);
  CurrentShop->VisitTypes()->Add(hair);
  CurrentShop->VisitTypes()->Add(nail);
  // 2.5 differs from the master's count for hair, which has no staff, so a load that skipped the
  // stored row would show.
  f.Session().ExecNative(
      QStringLiteral("INSERT INTO D_Visit (ShopID, \"Date\", VisitTypeID, Count_Staff) VALUES (1, ?, 1, 2.5)"),
      {kTodayDmDay});

  auto day = TShopDailyData::NewForShop(CurrentShop, kTodayDmDay);
  // Cleared so that the 10:00 expected below must have been filled in by LoadShopDay and cannot be
  // left over from NewForShop.
  day->OpenTime = 0;
  // False reports that the day has no row in D_Shop; the object is filled with defaults all the
  // same, so a caller may go on using it.
  EXPECT_FALSE(GetDModuleToday()->LoadShopDay(day.get()));
  EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), day->OpenTime), QStringLiteral("10:00")) << "the weekday's term";
  EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), day->CloseTime), QStringLiteral("19:00"));
  EXPECT_DOUBLE_EQ(day->StaffCounts()->GetValue(hair), 2.5) << "the stored count";
  EXPECT_DOUBLE_EQ(day->StaffCounts()->GetValue(nail), 2.0) << "the master's count where none is stored";

  // A day list reads the stored counts only when it is asked to.
  for (bool withCounts : {true, false}) {
    TShopDailyDataList days;
    days.SetShop(CurrentShop);
    days.Build(kTodayDmDay, kTodayDmDay);
    // The list covers a single day, with both ends of the range on the same date.
    days.FromDate = kTodayDmDay;
    days.ToDate = kTodayDmDay;
    GetDModuleToday()->LoadShopDays(&days, withCounts);
    TShopDailyData* listed = days.FindByDate(kTodayDmDay);
    ASSERT_NE(listed, nullptr);
    // The same stored row gives 2.5 with the flag and 0.0 without it: without the flag the count
    // stays 0, and no master count takes its place.
    EXPECT_DOUBLE_EQ(listed->StaffCounts()->GetValue(hair), withCounts ? 2.5 : 0.0) << withCounts;
  }
}

// One day object is saved four times with changed fields, so each step also shows what an edit of
// an existing row leaves alone. WorkMinutes is the column to watch: it changes when the opening
// times give minutes and otherwise keeps its last value.
TEST(TodayDmShopDay, SavedDaysKeepTheirFieldsAndClosedDaysLoseTheirTimes) {
  FixedClock clock(kTodayDmDay + 0.5);
  TTodayTestFolder f;
  TodayDmOpeningHours();
  // The loaded day finds its weather again by ID in this shared list, so the item has to be there
  // before the day is read back.
  WeatherList->AddItem(TNumberedObject::NewWithID(5, QStringLiteral("晴れ")).release(), false);
  TDModuleToday* dm = GetDModuleToday();

  auto day = TShopDailyData::NewForShop(CurrentShop, kTodayDmDay);
  day->SetEnabled(true);
  day->Weather = WeatherList->FindByID(5);
  day->DayType = 1;
  day->SalesWeight = 1.5;
  ASSERT_TRUE(dm->SaveShopDay(day.get()));
  // The test sets no times on the day itself: they come from the shop's weekday term, 10:00 to
  // 19:00, hence 540.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT WorkMinutes FROM D_Shop")).toInt(), 540);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT DayOfWeek FROM D_Shop")).toInt(), DayOfWeek(kTodayDmDay));

  // A second, fresh object is filled from the row, so the values compared below have been through
  // the database.
  auto read = TShopDailyData::NewForShop(CurrentShop, kTodayDmDay);
  ASSERT_TRUE(dm->LoadShopDay(read.get()));
  EXPECT_TRUE(read->GetEnabled());
  // An assertion that ends the test here, since the next line goes through the pointer.
  ASSERT_NE(read->Weather, nullptr);
  EXPECT_EQ(read->Weather->ID(), 5);
  EXPECT_EQ(read->DayType, 1);
  EXPECT_DOUBLE_EQ(read->SalesWeight, 1.5);

  // Closed: the flag with empty times; the minutes stay.
  day->SetClosed(true);
  ASSERT_TRUE(dm->SaveShopDay(day.get()));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM D_Shop")).toInt(), 1) << "the row is edited";
  EXPECT_EQ(f.Value(QStringLiteral("SELECT IsHoliday FROM D_Shop")).toInt(), 1);
  // Checked as NULL and not as 0, because 0 is also the value of a real midnight, 00:00.
  EXPECT_TRUE(f.Value(QStringLiteral("SELECT OpenTime FROM D_Shop")).isNull());
  EXPECT_TRUE(f.Value(QStringLiteral("SELECT CloseTime FROM D_Shop")).isNull());
  EXPECT_EQ(f.Value(QStringLiteral("SELECT WorkMinutes FROM D_Shop")).toInt(), 540);
  // Open with both times at 00:00: no opening minutes, so the stored minutes stay too.
  day->SetClosed(false);
  // Close minus open is 0 minutes here. Storing that would wipe the 540 that later evaluations of
  // the day may still need, so the save leaves the column alone.
  day->OpenTime = 0;
  day->CloseTime = 0;
  day->Weather = nullptr;
  ASSERT_TRUE(dm->SaveShopDay(day.get()));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT WorkMinutes FROM D_Shop")).toInt(), 540);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT IsHoliday FROM D_Shop")).toInt(), 0);
  // A null weather pointer is written as NULL, which replaces the 5 stored by the first save.
  EXPECT_TRUE(f.Value(QStringLiteral("SELECT WeatherID FROM D_Shop")).isNull());
  // One minute open is stored as one minute.
  day->OpenTime = EncodeTime(10, 0, 0, 0);
  day->CloseTime = EncodeTime(10, 1, 0, 0);
  ASSERT_TRUE(dm->SaveShopDay(day.get()));
  // One minute is 1/1440 of a day, which has no exact binary form: the difference of the two times
  // may come out slightly below it, and cutting off the decimals would then store 0. The minutes
  // have to be rounded.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT WorkMinutes FROM D_Shop")).toInt(), 1);
  // A day given with a time of day is stored under its date.
  auto late = TShopDailyData::NewForShop(CurrentShop, kTodayDmDay + 1 + 0.75);
  // The day was made with 18:00 on 16 December (0.75 of a day). The query below compares for
  // equality with the bare date, so a stored time of day would give a count of 0.
  late->SetEnabled(true);
  ASSERT_TRUE(dm->SaveShopDay(late.get()));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM D_Shop WHERE \"Date\" = ?"), {kTodayDmDay + 1}).toInt(), 1);
  // The list is shared by the whole process, so the item added here is taken out again before
  // other tests run.
  WeatherList->Clear();
}

// The staff counts go with the day in one unit: a count row the database refuses fails the
// save and keeps none of the counts nor the day. A day made without a count line stores
// its day row alone.
TEST(TodayDmShopDay, AStaffCountThatCannotBeWrittenKeepsNoneOfTheDay) {
  // Hair already has a count row for the day and nail has none, so saving needs an update for hair
  // and an insert for nail. The trigger refuses updates alone, which lets the nail insert through
  // and makes the rollback visible.
  FixedClock clock(kTodayDmDay + 0.5);
  TTodayTestFolder f;
  TVisitType* hair = f.AddVisitType(1, QStringLiteral("ヘア"));
  TVisitType* nail = f.AddVisitType(2, QStringLiteral("ネイル"));
  f.Session().ExecNative(
      QStringLiteral("INSERT INTO D_Visit (ShopID, \"Date\", VisitTypeID, Count_Staff) VALUES (1, ?, 1, 2)"), {kTodayDmDay});
  f.Session().ExecNative(QStringLiteral(
      "CREATE TRIGGER refuse_counts BEFORE UPDATE ON D_Visit BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  TDModuleToday* dm = GetDModuleToday();
  auto day = TShopDailyData::NewForShop(CurrentShop, kTodayDmDay);
  day->StaffCounts()->SetValue(hair, 3);
  day->StaffCounts()->SetValue(nail, 4);
  // Puts the whole table into one string ordered by visit type, such as "1=3,2=4". The cast drops
  // the decimals of the stored number. There is no filter on the date, so a row written for
  // another day would show up as well.
  const auto counts = [&f] {
    return f.Value(QStringLiteral("SELECT GROUP_CONCAT(VisitTypeID || '=' || CAST(Count_Staff AS INTEGER)) FROM "
                                  "(SELECT * FROM D_Visit ORDER BY VisitTypeID)"))
        .toString();
  };
  EXPECT_FALSE(dm->SaveStaffCounts(day.get()));
  EXPECT_EQ(counts(), QStringLiteral("1=2")) << "the new row of the second visit type rolled back";
  // Saving the day writes the counts too, so the refused count row also takes back the D_Shop row.
  EXPECT_FALSE(dm->SaveShopDay(day.get()));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM D_Shop")).toInt(), 0);
  f.Session().ExecNative(QStringLiteral("DROP TRIGGER refuse_counts"));
  // The same object is saved again once the trigger is gone: the failed attempts have left neither
  // the counts in memory nor the module's transaction in a state that blocks a retry.
  EXPECT_TRUE(dm->SaveStaffCounts(day.get()));
  EXPECT_EQ(counts(), QStringLiteral("1=3,2=4"));

  // NewWithID leaves StaffCounts null, unlike NewForShop, so date and shop are set by hand and the
  // save has to cope with the missing count line.
  auto bare = TShopDailyData::NewWithID(0, QString());
  bare->Date = kTodayDmDay + 1;
  bare->Shop = CurrentShop;
  ASSERT_EQ(bare->StaffCounts(), nullptr);
  EXPECT_TRUE(dm->SaveShopDay(bare.get()));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM D_Shop WHERE \"Date\" = ?"), {kTodayDmDay + 1}).toInt(), 1);
  // Still the two rows of the first day: the bare day has added no count rows.
  EXPECT_EQ(counts(), QStringLiteral("1=3,2=4"));
}

// The two staff members cover the two origins of a day's cards: one has a plan and no card, the
// other a card and no plan. Saving the day has to create the first card from the plan and
// recalculate the second one.
TEST(TodayDmShopDay, SavingTheDayRewritesItsTimeCardsInOneUnit) {
  FixedClock clock(kTodayDmDay + 0.5);
  TTodayTestFolder f;
  TStaff* planned = f.AddStaff(3, QStringLiteral("佐藤"), QStringLiteral("一郎"));
  TStaff* worked = f.AddStaff(4, QStringLiteral("鈴木"), QStringLiteral("花子"));
  auto plan = TStaffSchedule::NewSchedule(planned, kTodayDmDay);
  plan->SetShift(1);
  plan->Memo = QStringLiteral("午前のみ");
  // SaveSchedule reports success as 0, the reverse of the bool returned by the day module's saves.
  ASSERT_EQ(GetDModuleSchedule()->SaveSchedule(plan.get()), 0);
  TDModuleToday* dm = GetDModuleToday();
  auto card = TTimeCard::NewCard(worked, kTodayDmDay);
  card->SetInTime(EncodeTime(9, 0, 0, 0));
  card->SetOutTime(EncodeTime(20, 0, 0, 0));
  // With no break to subtract, the worked minutes depend on the clocked times and the opening
  // hours alone.
  card->BlunkMinutes = 0;
  ASSERT_TRUE(dm->SaveTimeCard(card.get()));

  auto day = TShopDailyData::NewForShop(CurrentShop, kTodayDmDay);
  // The new hours are 10:00 to 18:00, 8 x 60 = 480 minutes, while the card runs from 9:00 to
  // 20:00, 660 minutes. Minutes above 480 would mean that the card was not cut to the day.
  day->OpenTime = EncodeTime(10, 0, 0, 0);
  day->CloseTime = EncodeTime(18, 0, 0, 0);
  ASSERT_TRUE(dm->SaveShopDay(day.get()));
  // One card was saved by the test itself; the second row is the planned member's, made by saving
  // the day.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM D_Staff")).toInt(), 2) << "every staff member of the shop";
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Shift FROM D_Staff WHERE StaffID=3")).toInt(), 1) << "from the plan";
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Memo FROM D_Staff WHERE StaffID=3")).toString(), QStringLiteral("午前のみ"));
  const int cut = f.Value(QStringLiteral("SELECT WorkMinutes FROM D_Staff WHERE StaffID=4")).toInt();
  // The lower bound keeps a NULL or missing value, which toInt turns into 0, from passing the
  // check against 480.
  EXPECT_GT(cut, 0);
  EXPECT_LE(cut, 480) << "worked minutes follow the day's new opening hours";

  // A card that cannot be written leaves the whole day as it was.
  f.Session().ExecNative(QStringLiteral(
      "CREATE TRIGGER refuse_cards BEFORE UPDATE ON D_Staff BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  day->SetClosed(true);
  // Both staff members have card rows by now, so rewriting the cards means updates, and the
  // trigger refuses them.
  EXPECT_FALSE(dm->SaveShopDay(day.get()));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT IsHoliday FROM D_Shop")).toInt(), 0) << "the day row rolled back";
  f.Session().ExecNative(QStringLiteral("DROP TRIGGER refuse_cards"));
  EXPECT_TRUE(dm->SaveShopDay(day.get())) << "the module is usable again";
}

// Three members with different ties to the current shop: its own, a branch member who helps out
// here, and another branch member. The first part loads one day for the shop, the second a range
// of days for one member, the third the members with rows in a term.
TEST(TodayDmTimeCards, DayCardsAndStaffCardsOverARange) {
  FixedClock clock(kTodayDmDay + 0.5);
  TTodayTestFolder f;
  TStaff* own = f.AddStaff(3, QStringLiteral("佐藤"), QStringLiteral("一郎"));
  TShop* branch = f.AddShop(2, QStringLiteral("支店"));
  TStaff* helper = TStaff::NewWithID(9, QString()).release();
  helper->FamilyName = QStringLiteral("田中");
  helper->SetShop(branch);
  // The branch members are put into the list by hand, since neither belongs to the current shop.
  // AddItem receives the raw pointers that release() has let go of.
  AllStaffList->AddItem(helper, false);
  TStaff* other = TStaff::NewWithID(10, QString()).release();
  other->SetShop(branch);
  AllStaffList->AddItem(other, false);
  TDModuleToday* dm = GetDModuleToday();

  // The card is stored under the current shop although the helper belongs to the branch; that row
  // is what brings the helper into this shop's day list.
  auto help = TTimeCard::NewCard(helper, kTodayDmDay);
  help->SetInTime(EncodeTime(11, 0, 0, 0));
  ASSERT_TRUE(dm->SaveTimeCard(help.get()));
  TTimeCardList cards;
  // Returns 1 although the list gets two cards: the helper's is the one stored row, and the shop's
  // own member gets a card without a row.
  EXPECT_EQ(dm->LoadDayTimeCards(nullptr, &cards, kTodayDmDay), 1);
  ASSERT_EQ(cards.Count(), 2) << "the shop's member and the help staff with a row here, not the branch's other";
  EXPECT_EQ(cards.GetItem(0)->Staff, own);
  EXPECT_EQ(cards.GetItem(1)->Staff, helper);
  EXPECT_TRUE(cards.GetItem(1)->IsInShop());

  // 31 days, a closed day without a row marked, a day with a row enabled.
  const TDateTime first = EncodeDate(2026, 12, 1);
  f.Session().ExecNative(
      QStringLiteral("INSERT INTO D_Shop (\"Date\", ShopID, Enabled, IsHoliday) VALUES (?, 1, 1, 1)"), {first + 4});
  // The branch's closed day and the other members' cards are not this member's.
  f.Session().ExecNative(
      QStringLiteral("INSERT INTO D_Shop (\"Date\", ShopID, Enabled, IsHoliday) VALUES (?, 2, 1, 1)"), {first + 5});
  // Saved in the current shop on 7 December, so this card differs from the loaded member's cards
  // by the staff member and not by the shop.
  auto otherCard = TTimeCard::NewCard(other, first + 6);
  otherCard->SetInTime(EncodeTime(10, 0, 0, 0));
  ASSERT_TRUE(dm->SaveTimeCard(otherCard.get()));
  auto worked = TTimeCard::NewCard(own, first + 9);
  worked->SetInTime(EncodeTime(9, 30, 0, 0));
  ASSERT_TRUE(dm->SaveTimeCard(worked.get()));
  // Both ends are included: first to first + 30 gives 31 cards, and item i is the card of day
  // first + i. The list still holds the two cards of the day load, so the load must empty it
  // first.
  dm->LoadStaffTimeCards(CurrentShop, own, first, first + 30, &cards, true);
  ASSERT_EQ(cards.Count(), 31);
  EXPECT_FALSE(cards.GetItem(0)->GetEnabled());
  EXPECT_TRUE(cards.GetItem(9)->GetEnabled());
  // Item 9 is 10 December, with 9:30 as minute 9 x 60 + 30 = 570 of the day.
  EXPECT_EQ(MinuteOfDay(cards.GetItem(9)->InTime()), 9 * 60 + 30);
  // Item 4 is 5 December, the shop's closed day: the values come from the day's row, as the member
  // has no card there. Item 5, closed in the branch alone, keeps Attendance 0.
  EXPECT_EQ(cards.GetItem(4)->Shift(), 2);
  EXPECT_EQ(cards.GetItem(4)->Attendance, 3);
  EXPECT_EQ(cards.GetItem(5)->Attendance, 0);
  EXPECT_FALSE(cards.GetItem(6)->GetEnabled()) << "another member's card";
  EXPECT_FALSE(cards.GetItem(14)->GetEnabled()) << "the help staff's card in this shop";
  dm->LoadStaffTimeCards(CurrentShop, own, first + 3, first, &cards, false);
  ASSERT_EQ(cards.Count(), 1) << "an end before the start still gives the start";
  // The date is floored so that a time of day carried in the card's date does not matter to the
  // comparison.
  EXPECT_EQ(std::floor(cards.GetItem(0)->Date), first + 3);

  TStaffList staffs(false);
  // The range 0 to 9999 takes in both shops. The stored cards are of 7 December (the other branch
  // member), 10 December (the own member) and 15 December (the helper): three members.
  dm->LoadStaffsOfTerm(0, 9999, first, kTodayDmDay, &staffs);
  EXPECT_EQ(staffs.Count(), 3) << "each member once";
  dm->LoadStaffsOfTerm(2, 2, first, kTodayDmDay, &staffs);
  // The shop range is matched against the shop a card was stored in and not the member's home
  // shop; otherwise the two branch members would be found. The count falling from 3 to 0 also
  // shows that the list is refilled, not extended.
  EXPECT_EQ(staffs.Count(), 0) << "the branch has no rows";
  dm->LoadStaffsOfTerm(1, 1, first + 7, kTodayDmDay, &staffs);
  // The term now starts on 8 December, which leaves out the card of the 7th.
  EXPECT_EQ(staffs.Count(), 2) << "the rows of those days only";
}

// The time-card row as written: the fixed flags, the worked time, the break, and the empty
// values of a card that did not come in.
TEST(TodayDmTimeCards, CardRowAsWritten) {
  FixedClock clock(kTodayDmDay + 0.5);
  TTodayTestFolder f;
  TodayDmOpeningHours();
  TStaff* staff = f.AddStaff(3, QStringLiteral("佐藤"), QStringLiteral("一郎"));
  TDModuleToday* dm = GetDModuleToday();
  auto card = TTimeCard::NewCard(staff, kTodayDmDay);
  card->SetShift(0);
  card->Attendance = 2;
  card->Memo = QStringLiteral("遅番");
  card->SetInTime(EncodeTime(10, 0, 0, 0));
  card->SetOutTime(EncodeTime(19, 0, 0, 0));
  card->BlunkMinutes = 60;
  ASSERT_TRUE(dm->SaveTimeCard(card.get()));
  // Reads one column of the member's row. The column name is put into the SQL text, because a name
  // cannot be bound as a parameter.
  const auto column = [&f](const char* name) {
    return f.Value(QStringLiteral("SELECT %1 FROM D_Staff WHERE StaffID=3").arg(QLatin1String(name)));
  };
  EXPECT_EQ(column("Status").toInt(), 0);
  EXPECT_EQ(column("Attendance").toInt(), 2);
  EXPECT_EQ(column("Memo").toString(), QStringLiteral("遅番"));
  EXPECT_FALSE(column("WorkTime").isNull());
  EXPECT_GT(column("WorkTime").toDouble(), 0.0);
  EXPECT_EQ(column("IsNextDay").toInt(), 0);
  // A NULL also converts to 0, so toInt alone could not tell a written 0 from an empty column.
  EXPECT_FALSE(column("IsNextDay").isNull());
  EXPECT_EQ(column("IsLocked").toInt(), 0);
  EXPECT_FALSE(column("IsLocked").isNull());
  EXPECT_EQ(column("BlunkMinutes").toInt(), 60);
  EXPECT_EQ(column("HasBlunk").toInt(), 1);
  EXPECT_GT(column("WorkMinutes").toInt(), 0);

  // A new card for the same staff member and day, with neither in nor out time set.
  auto absent = TTimeCard::NewCard(staff, kTodayDmDay);
  absent->SetShift(1);
  absent->Memo = QString(120, u'あ');
  ASSERT_TRUE(dm->SaveTimeCard(absent.get()));
  // A full-width character counts two bytes in the column: 50 x 2 = 100, so 50 of the 120
  // characters remain and no character is split in half.
  EXPECT_EQ(column("Memo").toString(), QString(50, u'あ')) << "cut to the column's 100 bytes, the card still stored";
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM D_Staff")).toInt(), 1) << "the row is edited";
  // Half-width memos: 100 characters fill the column whole, the 101st is cut.
  for (const int length : {100, 101}) {
    absent->Memo = QString(length, u'm');
    ASSERT_TRUE(dm->SaveTimeCard(absent.get()));
    // Both lengths end at 100 characters: the first fits exactly, the second loses its last one.
    // An off-by-one in the cut would show in one of the two.
    EXPECT_EQ(column("Memo").toString(), QString(100, u'm')) << length;
  }
  // Read after the last save of the absent card: the worked time, its minutes and the 60-minute
  // break of the first card must have been cleared and not left standing.
  EXPECT_TRUE(column("WorkTime").isNull());
  EXPECT_TRUE(column("WorkMinutes").isNull());
  EXPECT_TRUE(column("BlunkMinutes").isNull());
  EXPECT_EQ(column("HasBlunk").toInt(), 0);
  EXPECT_FALSE(column("HasBlunk").isNull());
}

// One case of the slip table below. The slips' amounts stay the same and only tax types and rates
// vary, so the fields hold just the figures that depend on them; tax, total with tax, cash and
// card with tax are constants in the loop.
struct TTodayDmResultCase {
  const char* name;
  QVariant typeOf1, typeOf23;  // the tax type of slip 1, of slips 2 and 3
  double rateOf1, rateOf23;
  // The two "both types" cases differ in this field alone and expect the same money, which proves
  // that the record's type takes no part in the conversion.
  int recordType;  // the record's tax type (the display's), kept as it is
  Currency techWithout, techWith, totalWithout, cashWithout, cardWithout;
};

// Each slip's figures by the tax type it was entered in: on a slip entered with tax (type 2)
// its sales and tax hold the tax, so without tax its technique sales are / (1 + rate) and its
// total the total with tax less its tax; on the others with tax its technique sales are
// x (1 + rate). A day of both types adds each slip so, whatever the record's type.
TEST(TodayDmSlipFigures, ShopResultConvertsEachSlipByItsTaxTypeAndCountsSlips) {
  FixedClock clock(kTodayDmDay + 0.5);
  const TTodayDmResultCase cases[] = {
      // 10800/1.08 + 5400/1.08; 10800 + 5400; 10000 + 2000 + 6000; (2160 + 6480)/1.08; 10800/1.08
      {"inclusive", 2, 2, 0.08, 0.08, 2, Currency(15000), Currency(16200), Currency(18000), Currency(8000),
       Currency(10000)},
      // 10800 + 5400; x 1.1; 10800 + 2160 + 6480; 8640/1.1; 10800/1.1
      {"exclusive", 1, 1, 0.10, 0.10, 1, Currency(16200), Currency(17820), Currency(19440), Currency(7854.5455),
       Currency(9818.1818)},
      // slip 1 inclusive at 8 %, slips 2 and 3 exclusive at 10 %: 10000 + 5400; 10800 + 5940;
      // 10000 + 2160 + 6480; 2160/1.1 + 6480/1.1; 10800/1.08
      {"both types on one day", 2, 1, 0.08, 0.10, 2, Currency(15400), Currency(16740), Currency(18640),
       Currency(7854.5455), Currency(10000)},
      {"the same, the record exclusive", 2, 1, 0.08, 0.10, 1, Currency(15400), Currency(16740), Currency(18640),
       Currency(7854.5455), Currency(10000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so the slips of the case before do not add to the sums.
    TTodayTestFolder f;
    // Counts with values other than 0 and 1: a slip counts once.
    f.AddSlip({1, 1, kTodayDmDay, 10800, 0, 10800, 800, 10800, 0, 10800, 3, 0, c.typeOf1, c.rateOf1});
    // The amounts run technique, goods, total, tax, total with tax, cash, card, followed by the
    // two counts, the tax type and the rate. Cash is 2160 + 6480 = 8640 over two slips, and the
    // card slip is the first one.
    f.AddSlip({1, 2, kTodayDmDay, 0, 2160, 2160, 160, 2160, 2160, 0, 0, 2, c.typeOf23, c.rateOf23});
    f.AddSlip({1, 3, kTodayDmDay, 5400, 1080, 6480, 480, 6480, 6480, 0, 2, 4, c.typeOf23, c.rateOf23});
    // A slip of the next day and, after it, one of another shop; neither may enter the figures.
    f.AddSlip({1, 4, kTodayDmDay + 1, 999, 0, 999, 0, 999, 999, 0, 1, 0});
    f.AddSlip({2, 1, kTodayDmDay, 777, 0, 777, 0, 777, 777, 0, 1, 0});
    TShopResult r;
    r.TaxType = c.recordType;
    // Differs from the 8 % of some slips on purpose: a conversion that used the record's rate
    // would miss the expected money.
    r.TaxRate = 0.1;
    ASSERT_TRUE(GetDModuleToday()->LoadShopResult(1, &r, kTodayDmDay));
    EXPECT_EQ(r.CustomerCount, 3);
    // The technique counts of the three slips are 3, 0 and 2. Adding them would give 5, while two
    // slips have technique.
    EXPECT_EQ(r.TechCustomerCount, 2);
    EXPECT_EQ(r.ItemCustomerCount, 2);
    EXPECT_EQ(r.CardCount, 1);
    EXPECT_EQ(r.CashCount, 2);
    EXPECT_EQ(r.TechSalesWithoutTax, c.techWithout);
    EXPECT_EQ(r.TechSalesWithTax, c.techWith);
    EXPECT_EQ(r.TotalSalesWithoutTax, c.totalWithout);
    // 800 + 160 + 480, the slips' own tax columns added up without a conversion.
    EXPECT_EQ(r.Tax, Currency(1440));
    EXPECT_EQ(r.TotalSalesWithTax, Currency(19440));
    EXPECT_EQ(r.CashSalesWithTax, Currency(8640)) << "the cash column, not the total";
    EXPECT_EQ(r.CardSalesWithTax, Currency(10800));
    EXPECT_EQ(r.CashSalesWithoutTax, c.cashWithout);
    EXPECT_EQ(r.CardSalesWithoutTax, c.cardWithout);
    // In the inclusive case 18000 / 3 = 6000: the total without tax over the number of slips.
    EXPECT_EQ(r.GetSalesPerCustomer(), c.totalWithout / 3.0) << "客単価 without tax";
    EXPECT_EQ(r.TaxType, c.recordType) << "kept";
    EXPECT_DOUBLE_EQ(r.TaxRate, 0.1);
    EXPECT_TRUE(r.HasSlips);
  }
  TTodayTestFolder f;
  TShopResult none;
  none.TaxType = 1;
  none.TaxRate = 0.1;
  // A leftover value that the load must overwrite with 0 when the shop has no slips.
  none.CustomerCount = 9;
  // True means that the query gave a row, not that there were sales: HasSlips is what tells an
  // empty day from one with slips.
  EXPECT_TRUE(GetDModuleToday()->LoadShopResult(3, &none, kTodayDmDay)) << "the count row exists";
  EXPECT_EQ(none.CustomerCount, 0);
  EXPECT_EQ(none.TotalSalesWithTax, Currency());
  EXPECT_FALSE(none.HasSlips);
  // A day without card slips: its cash with tax is its total with tax, also where a slip's
  // cash column holds less (the rest paid otherwise).
  f.AddSlip({4, 1, kTodayDmDay, 1000, 0, 1000, 100, 1100, 600, 0, 1, 0});
  TShopResult cashOnly;
  cashOnly.TaxType = 1;
  cashOnly.TaxRate = 0.1;
  ASSERT_TRUE(GetDModuleToday()->LoadShopResult(4, &cashOnly, kTodayDmDay));
  EXPECT_TRUE(cashOnly.HasSlips);
  EXPECT_EQ(cashOnly.CardCount, 0);
  // 1100 is the slip's total with tax; its cash column says 600.
  EXPECT_EQ(cashOnly.CashSalesWithTax, Currency(1100));
  EXPECT_EQ(cashOnly.CashSalesWithoutTax, Currency(1000));
}

// Six shops are loaded for December, and their slips carry tax rates and types at and beyond the
// limits, to show which stored values are used and which are replaced by the legal ones.
TEST(TodayDmSlipFigures, ShopTotalsCountTechSlipsAndFallBackToTheLegalTax) {
  FixedClock clock(kTodayDmDay + 0.5);
  TTodayTestFolder f;
  TShop* branch = f.AddShop(2, QStringLiteral("支店"));
  TShop* third = f.AddShop(3, QStringLiteral("三号店"));
  f.AddShop(4, QStringLiteral("四号店"));
  f.AddShop(5, QStringLiteral("五号店"));
  (void)branch;
  (void)third;
  const TDateTime first = EncodeDate(2026, 12, 1);
  // The technique amounts of this shop add up to 3000 + 4000 + 5000 = 12000, its totals to 3000 +
  // 4000 + 5500 = 12500.
  f.AddSlip({1, 1, first, 3000, 0, 3000, 0, 3000, 3000, 0, 0, 1, 1, 0.0});
  f.AddSlip({1, 2, first + 3, 4000, 0, 4000, 0, 4000, 4000, 0, 3, 0, 1, 0.0});
  f.AddSlip({1, 3, first + 5, 5000, 500, 5500, 0, 5500, 5500, 0, 2, 1, 1, 0.0});
  f.AddSlip({2, 1, first, 1000, 0, 1000, 0, 1000, 1000, 0, 5, 0, 3, 1.5});
  // Dated 1 January 2027, one day after the term. Its usable rate of 0.08 must not become the
  // shop's rate, and the slip must not be counted.
  f.AddSlip({2, 2, EncodeDate(2027, 1, 1), 1000, 0, 1000, 0, 1000, 1000, 0, 5, 0, 3, 0.08});
  f.AddSlip({4, 1, first, 1000, 0, 1000, 0, 1000, 1000, 0, 1, 0, 1, 1.0});
  f.AddSlip({5, 1, first, 1000, 0, 1000, 0, 1000, 1000, 0, 1, 0, 1, 0.03});
  // The largest tax type of a shop's slips: 1 of 0 and 1, 2 of 1 and 2, 0 of 0 alone.
  f.AddSlip({4, 2, first, 1000, 0, 1000, 0, 1000, 1000, 0, 1, 0, 0, 0.1});
  f.AddSlip({5, 2, first, 1000, 0, 1000, 0, 1000, 1000, 0, 1, 0, 2, 0.03});
  f.AddShop(6, QStringLiteral("六号店"));
  f.AddSlip({6, 1, first, 1000, 0, 1000, 0, 1000, 1000, 0, 1, 0, 0, 0.1});
  TTotalDetailList totals;
  GetDModuleToday()->LoadShopTotals(&totals, first, EncodeDate(2026, 12, 31));
  // The main shop and the five added ones; shop 3 has an item although it has no slips.
  ASSERT_EQ(totals.Count(), 6);
  TTotalDetail* main = totals.FindByID(1);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->GetCaption(), QStringLiteral("本店"));
  EXPECT_EQ(main->GroupCustomerCount, 3);
  EXPECT_EQ(main->TechCount, 2) << "TechCount 0, 3, 2: two slips with technique";
  EXPECT_EQ(main->TotalSales, Currency(12500));
  EXPECT_DOUBLE_EQ(main->TaxRate, 0.10) << "a stored 0.0 gives the legal rate";
  EXPECT_EQ(main->TaxType, 1);
  TTotalDetail* second = totals.FindByID(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GroupCustomerCount, 1);
  EXPECT_DOUBLE_EQ(second->TaxRate, 0.10) << "a stored 1.5 gives the legal rate";
  // With type 3 rejected, the type comes from the environment for the last day of the term.
  EXPECT_EQ(second->TaxType, Environment->GetTaxTypeOfDate(EncodeDate(2026, 12, 31))) << "type 3 is no type";
  EXPECT_EQ(FOUND(totals.FindByID(3))->GroupCustomerCount, 0) << "a shop without slips keeps a zero item";
  // Of the stored rates tried, 0.0, 1.0 and 1.5 are replaced and 0.03 is kept.
  EXPECT_DOUBLE_EQ(FOUND(totals.FindByID(4))->TaxRate, 0.10) << "a stored 1.0 gives the legal rate";
  EXPECT_DOUBLE_EQ(FOUND(totals.FindByID(5))->TaxRate, 0.03) << "the 3% of the first years is a rate";
  EXPECT_EQ(FOUND(totals.FindByID(4))->TaxType, 1);
  EXPECT_EQ(FOUND(totals.FindByID(5))->TaxType, 2);
  EXPECT_EQ(FOUND(totals.FindByID(6))->TaxType, 0) << "no tax is a tax type";
  // 12000 of technique sales over the two slips with technique; dividing by all three slips would
  // give 4000.
  EXPECT_EQ(main->GetAverageTechSales(), Currency(6000));
}

// The last slip of a shop up to today: today itself counts, tomorrow not, nor another shop's.
TEST(TodayDmSlipFigures, LastSlipDateIgnoresFutureSlips) {
  FixedClock clock(kTodayDmDay + 0.5);
  TTodayTestFolder f;
  const struct {
    int ShopID;
    std::vector<int> Days;  // the slips' days from today
    // The expected date, or -1 for a shop that has no slip up to today.
    TDateTime Want;
  } rows[] = {
      {1, {-3, -1, 1}, kTodayDmDay - 1},
      {2, {2, 0}, kTodayDmDay},
      {3, {1}, -1},
      {4, {}, -1},
  };
  int slipID = 0;
  // The slips of all rows are stored before the first lookup, so each lookup runs with the other
  // shops' slips present.
  for (const auto& row : rows)
    for (int day : row.Days) f.AddSlip({row.ShopID, ++slipID, kTodayDmDay + day});
  // For shop 1 the slips lie 3 days back, 1 day back and 1 day ahead, so yesterday is the answer.
  // Shop 3 has just tomorrow's slip and gives the same -1 as shop 4, which has none.
  for (const auto& row : rows) EXPECT_EQ(GetDModuleToday()->GetLastSlipDate(row.ShopID), row.Want) << row.ShopID;
}

}  // namespace
}  // namespace vesmar::test
