/*
 * Checks the conversion between calendar dates and Julian day numbers, and what is built on it:
 * weekdays, equinox days, the old lunar calendar and its rokuyo values. Dates up to 1582-10-04
 * follow the Julian calendar and dates from 1582-10-15 the Gregorian one, with the days between
 * refused. The old calendar tests go from a date to its day number and then look that number up in
 * the month table, whose first part is compared with published month lengths.
 */
#include "core/dates/Julius.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// Joins the parts without zero padding, so that one comparison covers a whole date and a failure
// shows all of it.
QString Ymd(int y, int m, int d) { return QStringLiteral("%1-%2-%3").arg(y).arg(m).arg(d); }

TEST(Julius, DayNumbersOnBothSidesOfTheReform) {
  struct Row {
    int y, m, d;
    int32_t jd;
  };
  // 1582-10-04 and 1582-10-15 have adjacent numbers, because the reform skipped dates but no days.
  // Years are counted with a year 0, and day 0 falls in -4712. February 29 of the year 1000 exists
  // only under the Julian leap rule.
  const Row rows[] = {
      {2000, 1, 1, 2451545},   {1582, 10, 4, 2299160}, {1582, 10, 15, 2299161}, {1858, 11, 17, 2400001},
      {1989, 12, 28, 2447889}, {2010, 12, 6, 2455537}, {-4712, 1, 1, 0},        {1, 1, 1, 1721424},
      {1000, 2, 29, 2086367},  {2024, 2, 29, 2460370},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Ymd(r.y, r.m, r.d).toStdString());
    EXPECT_EQ(DateToJuliusDay(r.y, r.m, r.d), r.jd);
    int32_t y;
    uint8_t m, d;
    JuliusDayToDate(r.jd, y, m, d);
    EXPECT_EQ(Ymd(y, m, d), Ymd(r.y, r.m, r.d));
  }
  // Weekdays run from Sunday as 1 to Saturday as 7.
  EXPECT_EQ(JuliusDayOfWeek(2451545), 7);  // 2000-01-01, a Saturday
  EXPECT_EQ(JuliusDayOfWeek(2299161), 6);  // 1582-10-15, a Friday
  EXPECT_EQ(JuliusDayOfWeek(2299160), 5);  // the Thursday before
}

TEST(Julius, GregorianDaysAgreeWithQtAndRoundTrip) {
  // Qt counts the same Julian day numbers in the Gregorian calendar.
  for (QDate q(1582, 10, 15); q.year() < 2101; q = q.addDays(13)) {
    const int32_t jd = DateToJuliusDay(q.year(), q.month(), q.day());
    ASSERT_EQ(jd, q.toJulianDay()) << q.toString(Qt::ISODate).toStdString();
    // Maps Qt's Monday-first numbers to Sunday-first ones: Sunday 7 becomes 1, Monday 1 becomes 2,
    // Saturday 6 becomes 7.
    ASSERT_EQ(JuliusDayOfWeek(jd), q.dayOfWeek() % 7 + 1);
  }
  // The Julian branch: every day number decodes to the next calendar day of the one before.
  int32_t py;
  uint8_t pm, pd;
  JuliusDayToDate(1000000, py, pm, pd);
  // Ends at 2299160, the last Julian day, so the jump over the reform never has to count as a
  // valid step.
  for (int32_t jd = 1000001; jd < 2299161; jd += 1) {
    int32_t y;
    uint8_t m, d;
    JuliusDayToDate(jd, y, m, d);
    const bool nextDay = y == py && m == pm && d == pd + 1;
    // Asks JuliusDaysInMonth for the length of the month just left, which ties the decoder to the
    // leap year rule.
    const bool nextMonth = y == py && m == pm + 1 && d == 1 && pd == JuliusDaysInMonth(py, pm);
    const bool nextYear = y == py + 1 && m == 1 && d == 1 && pm == 12 && pd == 31;
    // Asserts rather than expects, so that one error ends the run of about 1.3 million days
    // instead of being reported for each that follows.
    ASSERT_TRUE(nextDay || nextMonth || nextYear) << jd;
    ASSERT_EQ(DateToJuliusDay(y, m, d), jd);
    py = y, pm = m, pd = d;
  }
}

TEST(Julius, LeapYearsMonthLengthsAndValidity) {
  struct Row {
    int y;
    bool leap;
  };
  // 1500 is a leap year by the Julian rule, 1700 and 1900 are not by the Gregorian. Multiples of
  // 4000 are common years here, although 400 divides them.
  const Row rows[] = {{1900, false}, {2000, true},  {4000, false}, {8000, false},
                      {1500, true},  {1582, false}, {2024, true},  {2023, false},
                      {0, true},     {-1, false},   {-4712, true}, {1700, false}};
  for (const Row& r : rows) EXPECT_EQ(JuliusIsLeapYear(r.y), r.leap) << r.y;
  EXPECT_EQ(JuliusDaysInMonth(2024, 2), 29);
  EXPECT_EQ(JuliusDaysInMonth(2023, 2), 28);
  EXPECT_EQ(JuliusDaysInMonth(2023, 4), 30);
  EXPECT_EQ(JuliusDaysInMonth(2023, 12), 31);
  EXPECT_FALSE(JuliusIsValidDate(2023, 2, 29));
  EXPECT_TRUE(JuliusIsValidDate(2024, 2, 29));
  EXPECT_FALSE(JuliusIsValidDate(2024, 4, 31));
  EXPECT_FALSE(JuliusIsValidDate(2024, 13, 1));
  // An impossible date such as February 30 just gives false, but a date in the reform gap raises.
  // The exception is caught by hand because its message is checked too.
  try {
    JuliusIsValidDate(1582, 10, 10);
    FAIL() << "1582-10-10 must not exist";
  } catch (const EJuliusError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("1582/10/5-10/14は存在しません。"));
  }
  EXPECT_THROW(DateToJuliusDay(1582, 10, 5), EJuliusError);
  EXPECT_THROW(DateToJuliusDay(1582, 10, 14), EJuliusError);
  EXPECT_THROW(DateTimeToJuliusDay(EncodeDate(1582, 10, 7)), EJuliusError);
  // The fraction is dropped, so 18:00 keeps the number of its civil day. Astronomical Julian days
  // change at noon; these do not.
  EXPECT_EQ(DateTimeToJuliusDay(EncodeDate(2000, 1, 1) + 0.75), 2451545);
}

TEST(Julius, EquinoxDays) {
  struct Row {
    int year;
    int vernalDay, autumnalDay;
  };
  // Days in March and September as announced for Japan.
  const Row rows[] = {{2012, 20, 22}, {2016, 20, 22}, {2019, 21, 23}, {2020, 20, 22}, {2023, 21, 23},
                      {2024, 20, 22}, {2025, 20, 23}, {2026, 20, 23}, {1990, 21, 23}, {2000, 20, 23}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.year);
    int32_t y;
    uint8_t m, d;
    JuliusDayToDate(VernalEquinoxJuliusDay(r.year), y, m, d);
    EXPECT_EQ(Ymd(y, m, d), Ymd(r.year, 3, r.vernalDay));
    JuliusDayToDate(AutumnalEquinoxJuliusDay(r.year), y, m, d);
    EXPECT_EQ(Ymd(y, m, d), Ymd(r.year, 9, r.autumnalDay));
    // The yes/no functions must agree with the computed day and reject a neighbour, the day after
    // in March and the day before in September.
    EXPECT_TRUE(IsVernalEquinoxDay(r.year, 3, r.vernalDay));
    EXPECT_FALSE(IsVernalEquinoxDay(r.year, 3, r.vernalDay + 1));
    EXPECT_TRUE(IsAutumnalEquinoxDay(r.year, 9, r.autumnalDay));
    EXPECT_FALSE(IsAutumnalEquinoxDay(r.year, 9, r.autumnalDay - 1));
  }
}

// The month lengths of the published old calendar from 1989-12-28 to 2010-12-06, as the
// original table was made from (L = leap month).
const char* const kPublishedMonths =
    "12:30 "
    "1:29 2:30 3:29 4:29 5:30 L5:29 6:29 7:30 8:30 9:29 10:30 11:30 12:30 "
    "1:29 2:30 3:29 4:29 5:30 6:29 7:29 8:30 9:29 10:30 11:30 12:30 "
    "1:29 2:30 3:30 4:29 5:29 6:30 7:29 8:29 9:30 10:29 11:30 12:30 "
    "1:29 2:30 3:30 L3:29 4:30 5:29 6:30 7:29 8:29 9:30 10:29 11:30 12:29 "
    "1:30 2:30 3:30 4:29 5:30 6:29 7:30 8:29 9:29 10:30 11:29 12:30 "
    "1:29 2:30 3:30 4:29 5:30 6:30 7:29 8:30 L8:29 9:30 10:29 11:29 12:30 "
    "1:29 2:30 3:29 4:30 5:30 6:29 7:30 8:29 9:30 10:30 11:29 12:30 "
    "1:29 2:29 3:30 4:29 5:30 6:29 7:30 8:30 9:29 10:30 11:30 12:29 "
    "1:30 2:29 3:29 4:30 5:29 L5:29 6:30 7:30 8:29 9:30 10:30 11:30 12:29 "
    "1:30 2:29 3:29 4:30 5:29 6:29 7:30 8:29 9:30 10:30 11:30 12:29 "
    "1:30 2:30 3:29 4:29 5:30 6:29 7:29 8:30 9:29 10:30 11:30 12:29 "
    "1:30 2:30 3:30 4:29 L4:29 5:30 6:29 7:29 8:30 9:29 10:30 11:29 12:30 "
    "1:30 2:30 3:29 4:30 5:29 6:30 7:29 8:29 9:30 10:29 11:30 12:29 "
    "1:30 2:30 3:29 4:30 5:30 6:29 7:30 8:29 9:29 10:30 11:29 12:30 "
    "1:29 2:30 L2:29 3:30 4:30 5:29 6:30 7:29 8:30 9:29 10:30 11:29 12:30 "
    "1:29 2:30 3:29 4:30 5:29 6:30 7:30 8:29 9:30 10:30 11:29 12:29 "
    "1:30 2:29 3:30 4:29 5:30 6:29 7:30 L7:29 8:30 9:30 10:29 11:30 12:30 "
    "1:29 2:29 3:30 4:29 5:29 6:30 7:29 8:30 9:30 10:30 11:29 12:30 "
    "1:30 2:29 3:29 4:30 5:29 6:29 7:30 8:29 9:30 10:30 11:29 12:30 "
    "1:30 2:30 3:29 4:29 5:30 L5:29 6:29 7:30 8:29 9:30 10:29 11:30 12:30 "
    "1:30 2:29 3:30 4:29 5:30 6:29 7:29 8:30 9:29 10:30";

// Rebuilds the start of each month by adding up the published lengths: month 12 starts at 2447889
// and has 30 days, so month 1 must start at 2447919.
TEST(OldCalendar, TableHoldsThePublishedMonthsThenTheComputedOnes) {
  const std::vector<TJDOldMonth>& table = OldMonthTable();
  int32_t start = 2447889;
  size_t i = 0;
  for (const QString& token : QString::fromLatin1(kPublishedMonths).split(u' ')) {
    const QStringList parts = token.split(u':');
    // A leap month is stored as 100 plus its number, so "L5" becomes 105.
    const int month = parts[0].startsWith(u'L') ? 100 + parts[0].mid(1).toInt() : parts[0].toInt();
    ASSERT_LT(i, table.size());
    EXPECT_EQ(table[i].StartDay, start) << "line " << i + 1;
    EXPECT_EQ(table[i].Month, month) << "line " << i + 1;
    start += parts[1].toInt();
    ++i;
  }
  EXPECT_EQ(i, 259u);
  ASSERT_GT(table.size(), 260u);
  EXPECT_EQ(table[259].StartDay, 2455537);  // the original closing line, now a month
  EXPECT_EQ(table[259].Month, 11);
  // Every month is 29 or 30 days and follows the one before (a leap month repeats it).
  for (size_t k = 1; k < table.size(); ++k) {
    const int len = table[k].StartDay - table[k - 1].StartDay;
    EXPECT_TRUE(len == 29 || len == 30) << "line " << k;
    // The remainder strips the leap mark: after 105 comes 5 % 12 + 1 = 6, and after 12 comes 1.
    // The other accepted case is a leap month, such as 105 after 5.
    const int prev = table[k - 1].Month % 100;
    const int cur = table[k].Month;
    EXPECT_TRUE(cur == prev % 12 + 1 || cur == 100 + prev) << "line " << k + 1;
  }
}

TEST(OldCalendar, LeapMonthsAndNewYearsAfter2010) {
  // Published leap months of the Japanese old calendar after the original table's end.
  struct Leap {
    int y, m, d;
    int month;
  };
  const Leap leaps[] = {{2012, 4, 21, 103}, {2014, 10, 24, 109}, {2017, 6, 24, 105},
                        {2020, 5, 23, 104}, {2023, 3, 22, 102},  {2025, 7, 25, 106}};
  int leapCount = 0;
  // Counts only leap months that start after the published part, so the computed part can neither
  // miss one nor add one.
  for (const TJDOldMonth& m : OldMonthTable())
    if (m.Month > 100 && m.StartDay > 2455537) ++leapCount;
  for (const Leap& l : leaps) {
    uint8_t month, day;
    GetOldCalendarDate(DateToJuliusDay(l.y, l.m, l.d), month, day);
    EXPECT_EQ(month, l.month) << Ymd(l.y, l.m, l.d).toStdString();
    EXPECT_EQ(day, 1) << Ymd(l.y, l.m, l.d).toStdString();
  }
  EXPECT_EQ(leapCount, 8);  // 2012 2014 2017 2020 2023 2025 2028 2031, and no other
  const int newYears[][3] = {{2011, 2, 3}, {2015, 2, 19}, {2020, 1, 25}, {2024, 2, 10}, {2026, 2, 17}};
  for (const auto& n : newYears) {
    uint8_t month, day;
    GetOldCalendarDate(DateToJuliusDay(n[0], n[1], n[2]), month, day);
    // Checks month and day in one number: 1 * 100 + 1 = 101. A leap first month would give 10101
    // and fail.
    EXPECT_EQ(month * 100 + day, 101) << Ymd(n[0], n[1], n[2]).toStdString();
  }
}

// The wanted values follow (month + day - 2) % 6 + 1 in the old calendar, with a leap month taken
// by its plain number. Old 9/30 gives 37 % 6 + 1 = 2, and the first day of leap month 5 gives 4 %
// 6 + 1 = 5. Days outside the table give 0.
TEST(OldCalendar, RokuyoValues) {
  struct Row {
    int y, m, d;
    int rokuyo;
  };
  const Row rows[] = {
      {1990, 1, 27, 1},   // old 1/1 先勝
      {1990, 1, 28, 2},   // 友引
      {1990, 6, 23, 5},   // first day of the leap fifth month: 大安
      {1989, 12, 28, 6},  // old 12/1 赤口
      {1989, 12, 27, 0},  // before the table
      {2010, 12, 6, 5},   // old 11/1, a day inside the longer table
      {2024, 2, 10, 1},   // old 1/1
      {2032, 11, 2, 2},   // the last day inside the table: old 9/30
      {2032, 11, 3, 0},   // the closing line
  };
  for (const Row& r : rows) {
    EXPECT_EQ(GetRokuyo(DateToJuliusDay(r.y, r.m, r.d)), r.rokuyo) << Ymd(r.y, r.m, r.d).toStdString();
  }
  // Index 0 is the name for an unknown day, followed by the six values, so a result of GetRokuyo
  // can be used directly as the index.
  EXPECT_EQ(RokuyoNames().size(), 7);
  EXPECT_EQ(RokuyoNames()[0], QStringLiteral("不明"));
  EXPECT_EQ(RokuyoNames()[5], QStringLiteral("大安"));
  uint8_t month, day;
  // Leap month 5 of 1990 starts at 2448066, and days count from 1, so four days later is day 5.
  GetOldCalendarDate(2448066 + 4, month, day);
  EXPECT_EQ(month, 105);
  EXPECT_EQ(day, 5);
}

TEST(OldCalendar, MalformedResourceLineRaises) {
  // One bad line fails the whole text, even after a good one, instead of leaving a hole in the
  // table. The line break at the end of good text adds no entry.
  EXPECT_THROW(ParseOldMonthTable(QStringLiteral("2447889,12\r\n2447919;1\r\n")), EConvertError);
  EXPECT_THROW(ParseOldMonthTable(QStringLiteral("x,1\r\n")), EConvertError);
  EXPECT_EQ(ParseOldMonthTable(QStringLiteral("2447889,12\r\n2447919,1\r\n")).size(), 2u);
}

}  // namespace
