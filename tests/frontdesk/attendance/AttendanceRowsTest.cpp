// The cells of a card's row, the attendance period of a closing day and the summary text.
#include "frontdesk/attendance/AttendanceRows.h"

#include "frontdesk/attendance/AttendanceTestFolder.h"

#include "core/model/ShopDailyClasses.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// One card and the texts expected for it. In and Out are hour*100+minute with 0 for no time, so
// 930 is 9:30, and Break is in minutes.
struct TAttendanceRowCase {
  const char* Name;
  int Shift, Attendance, In, Out, Break;
  bool Closed;
  // Expected columns 1-8 ("*" = not checked).
  const char* Cells[8];
};

TEST(AttendanceRows, CellsOfACardRow) {
  TAttendanceTestFolder f;
  TStaff* staff = f.AddStaff(3, QStringLiteral("佐藤"), QStringLiteral("一郎"));
  const TDateTime day = EncodeDate(2024, 3, 4);
  // The shop is open 10:00 to 19:00 in each case. Column 5 is the stay less the break, column 8
  // only the part inside opening hours: 9:00 to 18:30 with 60 minutes gives 8:30 and 7:30. The
  // day-off mark hides the times with dashes but 10:00 to 18:00 still counts as 8:00. On a closed
  // day column 8 is empty.
  const TAttendanceRowCase rows[] = {
      {"day off shift", 1, 0, 0, 0, 0, false, {"公休", "-", "-", "-", "-", "10:00", "19:00", ""}},
      {"in the shop", 0, 0, 930, 0, 0, false, {"通常勤務", "9:30", "", "", "", "10:00", "19:00", ""}},
      {"break inside opening hours", 0, 0, 900, 1830, 60, false,
       {"通常勤務", "9:00", "18:30", "60分", "8:30", "10:00", "19:00", "7:30"}},
      {"absent", 0, 5, 0, 0, 0, false, {"通常勤務", "-", "-", "-", "-", "10:00", "19:00", ""}},
      {"day-off mark on a work shift", 0, 3, 900, 1800, 0, false, {"通常勤務", "-", "-", "-", "-", "10:00", "19:00", "8:00"}},
      {"late and left early", 0, 1, 1030, 1700, 0, false,
       {"通常勤務", "10:30", "17:00", "", "6:30", "10:00", "19:00", "6:30"}},
      {"closed day", 0, 0, 900, 1800, 0, true, {"通常勤務", "9:00", "18:00", "", "9:00", "定休日", "", ""}},
  };
  for (const TAttendanceRowCase& row : rows) {
    auto card = TTimeCard::NewCard(staff, day);
    card->SetShift(row.Shift);
    card->Attendance = static_cast<uint8_t>(row.Attendance);
    // A time of 0 is not set at all, so the card stays without it and is not given midnight.
    if (row.In) card->SetInTime(EncodeTime(row.In / 100, row.In % 100, 0, 0));
    if (row.Out) card->SetOutTime(EncodeTime(row.Out / 100, row.Out % 100, 0, 0));
    card->BlunkMinutes = row.Break;
    card->UpdateEnabled();
    // Comes after UpdateEnabled so that the forced flag is the one that stays. These two kinds
    // must count as stored cards whatever their times say.
    if (row.Attendance == 5 || row.Attendance == 3) card->SetEnabled(true);  // a stored absence or day-off mark
    auto shopDay = TShopDailyData::NewForShop(CurrentShop, day);
    shopDay->SetClosed(row.Closed);
    // The hours are set even for the closed case, so "定休日" and the empty closing cell must come
    // from the closed flag and not from missing times.
    shopDay->OpenTime = EncodeTime(10, 0, 0, 0);
    shopDay->CloseTime = EncodeTime(19, 0, 0, 0);
    QStringList cells;
    FillAttendanceCells(card.get(), shopDay.get(), false, cells);
    // ASSERT, because the loop below indexes up to cells[8] and would run outside a shorter list.
    ASSERT_EQ(cells.size(), acColumnCount) << row.Name;
    for (int c = 0; c < 8; ++c)
      if (QString::fromUtf8(row.Cells[c]) != QStringLiteral("*")) {
        EXPECT_EQ(cells[c + 1], QString::fromUtf8(row.Cells[c])) << row.Name << " column " << c + 1;
      }
    if (row.Shift == 1) {
      EXPECT_TRUE(cells[acAttendance].isEmpty()) << "no attendance name for a day off";
    }
  }

  // A staff member without an entry shows nothing but "定休日" on a closed day.
  auto empty = TTimeCard::NewCard(staff, day);
  auto shopDay = TShopDailyData::NewForShop(CurrentShop, day);
  shopDay->SetClosed(false);
  shopDay->OpenTime = EncodeTime(10, 0, 0, 0);
  QStringList cells;
  FillAttendanceCells(empty.get(), shopDay.get(), false, cells);
  // Joining without a separator gives an empty text only if each cell is empty, whatever their
  // number.
  EXPECT_EQ(cells.join(QString()), QString());
  shopDay->SetClosed(true);
  FillAttendanceCells(empty.get(), shopDay.get(), false, cells);
  // Ten separators are eleven cells, with the text in cell 6. The list was already filled by the
  // call above, so this also shows that a call replaces the cells and does not append to them.
  EXPECT_EQ(cells.join(u'|'), QStringLiteral("||||||定休日||||"));
}

TEST(AttendanceRows, PeriodsOfAClosingDayNeverOverlap) {
  struct TRow {
    const char* Name;
    int Year, Month, ClosingDay;
    int From[3], To[3];
  };
  // A closing day past the end of a month is cut to its last day, and 0 means month end. The start
  // follows from the previous month's cut: with closing day 30 February ends on the 29th, so March
  // starts on the 1st, while March ends on the 30th, so April starts on 31 March.
  const TRow rows[] = {
      {"closing day 20", 2024, 3, 20, {2024, 2, 21}, {2024, 3, 20}},
      {"closing day 20 in January", 2024, 1, 20, {2023, 12, 21}, {2024, 1, 20}},
      {"closing day 31 in January", 2024, 1, 31, {2024, 1, 1}, {2024, 1, 31}},
      {"closing day 31 in February", 2024, 2, 31, {2024, 2, 1}, {2024, 2, 29}},
      {"closing day 31 in March", 2024, 3, 31, {2024, 3, 1}, {2024, 3, 31}},
      {"closing day 30 in March", 2024, 3, 30, {2024, 3, 1}, {2024, 3, 30}},
      {"closing day 30 in April", 2024, 4, 30, {2024, 3, 31}, {2024, 4, 30}},
      {"month end", 2024, 2, 0, {2024, 2, 1}, {2024, 2, 29}},
  };
  for (const TRow& row : rows) {
    TDateTime start = 0, end = 0;
    ComputeAttendancePeriod(row.Year, row.Month, row.ClosingDay, start, end);
    EXPECT_EQ(start, EncodeDate(row.From[0], row.From[1], row.From[2])) << row.Name;
    EXPECT_EQ(end, EncodeDate(row.To[0], row.To[1], row.To[2])) << row.Name;
  }
  // Every closing day: each period starts the day after the one before ends.
  for (int closing = 1; closing <= 31; ++closing) {
    // Starts again for each closing day; 0 means there is no earlier period to compare with.
    TDateTime prevEnd = 0;
    // 2024 is a leap year, so closing days 29, 30 and 31 all meet the 29 days of February.
    for (int m = 1; m <= 12; ++m) {
      TDateTime start = 0, end = 0;
      ComputeAttendancePeriod(2024, m, closing, start, end);
      if (prevEnd > 0) {
        // Equality catches a gap as well as an overlap.
        EXPECT_EQ(start, prevEnd + 1) << "closing day " << closing << " month " << m;
      }
      EXPECT_LE(start, end);
      prevEnd = end;
    }
  }
}

TEST(AttendanceRows, SummaryCountsTheDaysCameIn) {
  TAttendanceTestFolder f;
  TStaff* staff = f.AddStaff(3, QStringLiteral("佐藤"), QStringLiteral("一郎"));
  TTimeCardList cards(true);
  // Adds one card per call. The date is 1 March plus the number of cards so far, which gives each
  // card its own day. SetEnabled comes last so the wanted stored flag is not changed by the
  // setters before it, and release() leaves the card to the list.
  auto add = [&](int shift, int attendance, bool cameIn, bool stored) {
    auto card = TTimeCard::NewCard(staff, EncodeDate(2024, 3, 1) + cards.Count());
    card->SetShift(shift);
    card->Attendance = static_cast<uint8_t>(attendance);
    if (cameIn) card->SetInTime(EncodeTime(9, 0, 0, 0));
    card->SetEnabled(stored);
    cards.AddItem(card.release(), false);
  };
  // The first three cards make the 3 days present: late and left early are counted in addition to
  // the day itself, not instead of it.
  add(0, 0, true, true);    // present
  add(0, 1, true, true);    // late
  add(0, 2, true, true);    // left early
  add(0, 5, false, true);   // absent
  // Neither absent nor present: an empty day without a stored card must not raise either count.
  add(0, 0, false, false);  // no card stored: not present
  add(0, 0, false, false);
  // Stored, but attendance 3 without a time is no day present and no absence either.
  add(2, 3, false, true);   // closed day
  EXPECT_EQ(AttendanceSummary(&cards), QStringLiteral("出勤 3日（遅刻 1回 早退 1回）欠勤 1日"));
  // No list at all gives the full text with zeros, so a caller can show it without a check of its
  // own.
  EXPECT_EQ(AttendanceSummary(nullptr), QStringLiteral("出勤 0日（遅刻 0回 早退 0回）欠勤 0日"));
}

}  // namespace
}  // namespace vesmar::test
