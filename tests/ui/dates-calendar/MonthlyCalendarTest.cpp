/*
 * Exercises the painted month calendar: its row layout, mouse and key selection, setters, colours
 * and holiday names. Dates travel as Julian day numbers, which Jd makes from a year, month and day
 * and JdText turns back into text for readable failures. The fixture builds a new calendar for
 * each test under a clock fixed at 10 February 2015, so no setting leaks from one test to another.
 * Rows of a table do share one calendar, so each row sets again what it depends on.
 */
#include "ui/dates/CalEx.h"

#include "core/dates/DateUtilsFromCalEx.h"
#include "core/dates/Julius.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

int32_t Jd(int y, int m, int d) { return DateToJuliusDay(y, m, d); }

// Month and day are not padded: the result reads 2015-2-12, not 2015-02-12.
QString JdText(int32_t jd) {
  int32_t y;
  uint8_t m, d;
  JuliusDayToDate(jd, y, m, d);
  return QStringLiteral("%1-%2-%3").arg(y).arg(m).arg(d);
}

class MonthlyCalendar : public ::testing::Test {
 protected:
  void SetUp() override {
    calendar.SetHolidayList(TStringList(NationalHolidayRules()));
    // The frame takes its width on both sides, so adding it twice leaves a client area of exactly
    // 280 by 280. With 7 columns and 7 rows that makes cells of 40 by 40, the numbers the mouse
    // and cell tests use.
    calendar.resize(280 + 2 * calendar.frameWidth(), 280 + 2 * calendar.frameWidth());
    calendar.show();
    calendar.setFocus();
  }
  // Must stand before the calendar: members are built in order, and the calendar takes its first
  // day from the clock. The 0.4 is a time of day, 9:36, which must not affect the date.
  vesmar::test::FixedClock clock{EncodeDate(2015, 2, 10) + 0.4};
  TMonthlyCalendar calendar;
};

TEST_F(MonthlyCalendar, StartsOnTodayWithSundayFirstAndTheHolidayRulesOn) {
  EXPECT_EQ(calendar.JuliusDay(), Jd(2015, 2, 10));
  EXPECT_EQ(calendar.FirstDayOfWeek(), dowSun);
  EXPECT_TRUE(calendar.AutoResize());
  EXPECT_TRUE(calendar.AutoEquinox());
  EXPECT_TRUE(calendar.AutoFurikae());
  EXPECT_EQ(calendar.Fonts().Saturday().Color, clBlue);
  EXPECT_EQ(calendar.Fonts().SpecialDay().Color, 0x008000);
  EXPECT_EQ(calendar.Fonts().Rokuyo().Font.pointSize(), 10);
  EXPECT_EQ(calendar.focusPolicy(), Qt::StrongFocus);
}

// The counts include the header row. February 2015 fills exactly four weeks from Sunday. With both
// flags on that is 4 + 1 = 5 rows; with them off, a week of January goes before and a week of
// March after, giving 7. From Monday the month touches five weeks and neither end falls on a row's
// edge, so no week is added: 5 + 1 = 6. Without auto resize the count stays 7.
TEST_F(MonthlyCalendar, RowCounts) {
  struct Row {
    const char* name;
    int y, m;
    TDayOfWeek first;
    bool firstRowFirstDay, lastRowLastDay, autoResize;
    int32_t firstCell;
    int rows;
  };
  const Row rows[] = {
      {"Feb 2015, flags off", 2015, 2, dowSun, false, false, true, Jd(2015, 1, 25), 7},
      {"Feb 2015, flags on", 2015, 2, dowSun, true, true, true, Jd(2015, 2, 1), 5},
      {"Feb 2015, first row only", 2015, 2, dowSun, true, false, true, Jd(2015, 2, 1), 6},
      {"Feb 2015, Monday first", 2015, 2, dowMon, false, false, true, Jd(2015, 1, 26), 6},
      {"Mar 2024", 2024, 3, dowSun, false, false, true, Jd(2024, 2, 25), 7},
      {"Jun 2024", 2024, 6, dowSun, false, false, true, Jd(2024, 5, 26), 7},
      {"Aug 2024: the 31st ends a row", 2024, 8, dowSun, false, false, true, Jd(2024, 7, 28), 7},
      {"Aug 2024, last row last day", 2024, 8, dowSun, false, true, true, Jd(2024, 7, 28), 6},
      {"no auto resize", 2015, 2, dowSun, true, true, false, Jd(2015, 2, 1), 7},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The 15th exists in every month, and only the month matters for the layout.
    calendar.SetJuliusDay(Jd(r.y, r.m, 15));
    calendar.SetFirstDayOfWeek(r.first);
    calendar.SetFirstRowFirstDay(r.firstRowFirstDay);
    calendar.SetLastRowLastDay(r.lastRowLastDay);
    calendar.SetAutoResize(r.autoResize);
    EXPECT_EQ(JdText(calendar.GetFirstCellJuliusDay()), JdText(r.firstCell));
    EXPECT_EQ(calendar.GetRowCount(), r.rows);
  }
}

TEST_F(MonthlyCalendar, CellOfADateAndMouseSelection) {
  calendar.SetJuliusDay(Jd(2015, 2, 10));
  ASSERT_EQ(calendar.ClientWidth(), 280);
  ASSERT_EQ(calendar.ClientHeight(), 280);
  int col = -1, row = -1;
  ASSERT_TRUE(calendar.CellOfJuliusDay(Jd(2015, 2, 12), col, row));
  EXPECT_EQ(col, 4);  // Thursday
  // Row 0 is the header, row 1 starts on 25 January, row 2 on 1 February and row 3 on the 8th, so
  // the 12th is in row 3.
  EXPECT_EQ(row, 3);
  EXPECT_EQ(calendar.CellRect(4, 3), QRect(160, 120, 40, 40));
  EXPECT_EQ(calendar.CellJuliusDay(0, 1), Jd(2015, 1, 25));
  // The day just before the first cell has no cell at all.
  EXPECT_FALSE(calendar.CellOfJuliusDay(Jd(2015, 1, 24), col, row));
  int c2, r2;
  // The last pixels still belong to the cell: 159 / 40 = 4 would be wrong, integer division gives
  // 3.
  ASSERT_TRUE(calendar.CellAtPoint(179, 159, c2, r2));
  EXPECT_EQ(c2, 4);
  EXPECT_EQ(r2, 3);
  EXPECT_FALSE(calendar.CellAtPoint(-1, 5, c2, r2));

  int changes = 0;
  QString changed;
  calendar.OnDayChange = [&](TCustomCalendarEx*, int32_t y, uint8_t m, uint8_t d) {
    ++changes;
    changed = QStringLiteral("%1-%2-%3").arg(y).arg(m).arg(d);
  };
  // Cells are counted from the client area but mouse positions from the widget's corner, so the
  // frame has to be added.
  const QPoint origin = calendar.contentsRect().topLeft();
  QTest::mouseClick(&calendar, Qt::LeftButton, {}, origin + QPoint(180, 140));
  EXPECT_EQ(calendar.JuliusDay(), Jd(2015, 2, 12));
  EXPECT_EQ(changed, QStringLiteral("2015-2-12"));
  QTest::mouseClick(&calendar, Qt::LeftButton, {}, origin + QPoint(180, 140));
  EXPECT_EQ(changes, 1);  // the same day again changes nothing
  QTest::mouseClick(&calendar, Qt::LeftButton, {}, origin + QPoint(20, 10));  // header row
  EXPECT_EQ(calendar.JuliusDay(), Jd(2015, 2, 12));
  QTest::mouseClick(&calendar, Qt::LeftButton, {}, origin + QPoint(20, 45));  // 1/25, a neighbour
  EXPECT_EQ(calendar.JuliusDay(), Jd(2015, 2, 12));
  calendar.SetNeighborJump(true);
  QTest::mouseClick(&calendar, Qt::LeftButton, {}, origin + QPoint(20, 45));
  EXPECT_EQ(calendar.JuliusDay(), Jd(2015, 1, 25));
}

// Arrows cross month ends freely. Page keys keep the day where they can and otherwise cut it to
// the month's end: 31 January goes to the 29th in 2024 and to the 28th in 2023.
TEST_F(MonthlyCalendar, ArrowAndPageKeys) {
  struct Row {
    Qt::Key key;
    int32_t from, to;
  };
  const Row rows[] = {
      {Qt::Key_Right, Jd(2015, 2, 28), Jd(2015, 3, 1)},
      {Qt::Key_Left, Jd(2015, 3, 1), Jd(2015, 2, 28)},
      {Qt::Key_Up, Jd(2015, 2, 3), Jd(2015, 1, 27)},
      {Qt::Key_Down, Jd(2015, 2, 25), Jd(2015, 3, 4)},
      {Qt::Key_PageDown, Jd(2024, 1, 31), Jd(2024, 2, 29)},
      {Qt::Key_PageDown, Jd(2023, 1, 31), Jd(2023, 2, 28)},
      {Qt::Key_PageDown, Jd(2024, 12, 15), Jd(2025, 1, 15)},
      {Qt::Key_PageUp, Jd(2025, 1, 15), Jd(2024, 12, 15)},
      {Qt::Key_PageUp, Jd(2024, 3, 31), Jd(2024, 2, 29)},
  };
  int keyEvents = 0;
  calendar.OnKeyDown = [&](TCustomCalendarEx*, int, Qt::KeyboardModifiers) { ++keyEvents; };
  for (const Row& r : rows) {
    calendar.SetJuliusDay(r.from);
    QTest::keyClick(&calendar, r.key);
    EXPECT_EQ(JdText(calendar.JuliusDay()), JdText(r.to)) << JdText(r.from).toStdString() << " key " << r.key;
  }
  // OnKeyDown fires once per key, also for keys the calendar uses itself.
  EXPECT_EQ(keyEvents, static_cast<int>(std::size(rows)));
}

// Unlike the page keys, the setters do not cut the day: a combination that is no date leaves the
// calendar as it was. So 31 January refuses month 2 but accepts month 3, and 29 February refuses
// 2023 but accepts 2028.
TEST_F(MonthlyCalendar, DatePartsRefuseInvalidDates) {
  calendar.SetJuliusDay(Jd(2024, 4, 30));
  calendar.SetDay(31);
  EXPECT_EQ(calendar.JuliusDay(), Jd(2024, 4, 30));
  calendar.SetJuliusDay(Jd(2024, 1, 31));
  calendar.SetMonth(2);
  EXPECT_EQ(calendar.JuliusDay(), Jd(2024, 1, 31));
  calendar.SetMonth(3);
  EXPECT_EQ(calendar.JuliusDay(), Jd(2024, 3, 31));
  calendar.SetJuliusDay(Jd(2024, 2, 29));
  calendar.SetYear(2023);
  EXPECT_EQ(calendar.JuliusDay(), Jd(2024, 2, 29));
  calendar.SetYear(2028);
  EXPECT_EQ(calendar.JuliusDay(), Jd(2028, 2, 29));
}

TEST_F(MonthlyCalendar, DrawsTheSelectedDayInItsFontColour) {
  const QColor background = ToQColor(calendar.Color());
  struct Row {
    int32_t jd;
    TColor fill;
  };
  const Row rows[] = {
      {Jd(2024, 2, 12), clRed},    // substitute holiday: holiday font
      {Jd(2024, 2, 13), clBlack},  // weekday
      {Jd(2024, 2, 17), clBlue},   // Saturday
      {Jd(2024, 2, 18), clRed},    // Sunday
  };
  for (const Row& r : rows) {
    calendar.SetJuliusDay(r.jd);
    int col, row;
    ASSERT_TRUE(calendar.CellOfJuliusDay(r.jd, col, row));
    const QImage image = calendar.Buffer().toImage();
    const QRect cell = calendar.CellRect(col, row);
    // One pixel in from the corner lies in the selection's fill and clear of the day number. The
    // fill takes the colour of the day's font, so this also checks which kind of day was
    // recognised.
    EXPECT_EQ(image.pixelColor(cell.topLeft() + QPoint(1, 1)), ToQColor(r.fill))
        << JdText(r.jd).toStdString();
  }
  // The header row is filled navy; a neighbour day is not drawn unless asked for.
  calendar.SetJuliusDay(Jd(2015, 2, 10));
  QImage image = calendar.Buffer().toImage();
  // 0x800000 is navy because TColor has blue in its high byte.
  EXPECT_EQ(image.pixelColor(2, 2), ToQColor(0x800000));
  const QRect neighbour = calendar.CellRect(0, 1);
  // Counts pixels that differ from the background, so the check needs no knowledge of the font:
  // zero means nothing was drawn.
  int inked = 0;
  for (int x = neighbour.left(); x <= neighbour.right(); ++x)
    for (int y = neighbour.top(); y <= neighbour.bottom(); ++y) inked += image.pixelColor(x, y) != background;
  EXPECT_EQ(inked, 0);
  calendar.SetShowNeighbor(true);
  image = calendar.Buffer().toImage();
  inked = 0;
  for (int x = neighbour.left(); x <= neighbour.right(); ++x)
    for (int y = neighbour.top(); y <= neighbour.bottom(); ++y) inked += image.pixelColor(x, y) != background;
  EXPECT_GT(inked, 0);
}

TEST_F(MonthlyCalendar, RokuyoStripAndHolidayNames) {
  calendar.SetJuliusDay(Jd(2024, 2, 10));  // old 1/1: 先勝
  EXPECT_EQ(GetRokuyo(calendar.JuliusDay()), 1);
  calendar.SetShowRokuyo(true);
  // Only shows that painting with the strip turned on yields an image.
  EXPECT_FALSE(calendar.Buffer().isNull());
  // 11 February 2024 is a holiday on a Sunday, so Monday the 12th becomes its substitute.
  EXPECT_EQ(calendar.GetDayNames(2024, 2, 12), QStringLiteral("振替休日"));
  EXPECT_EQ(calendar.GetDayNames(2024, 2, 23), QStringLiteral("天皇誕生日"));
  TStringList special;
  // An entry is month, day and name, with no year.
  special.Add(QStringLiteral("2,14,バレンタイン"));
  calendar.SetSpecialDayList(special);
  // The kind must equal dkSpecial alone; 14 February 2024 is a plain Wednesday, so no other kind
  // is mixed in.
  EXPECT_EQ(calendar.GetDayKind(2024, 2, 14), static_cast<TDayKinds>(dkSpecial));
  EXPECT_EQ(calendar.GetDayFont(2024, 2, 14).Color, 0x008000);
}

}  // namespace
