/*
 * Checks the date and time functions that work on TDateTime, a floating-point count of days in
 * which 0 is 1899-12-30 and the fraction is the time of day. Fixed tables cover encoding,
 * decoding, parsing and printing, with rows chosen at the limits. Further cases step over
 * midnight, over month ends and below zero. The last ones compare TVesmarClock with Qt's own
 * conversion and then fix it at a chosen moment, a setting shared by the whole process that has to
 * be cleared again.
 */
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

struct DateRow {
  int y, m, d;
  double serial;
  int weekday;  // 1 = Sunday
};

// The rows take in day 0, the days on both sides of it, a leap day in a century year and both ends
// of the range, years 1 and 9999. Weekdays must stay within 1 to 7 below zero too: day 0 is a
// Saturday (7) and day -1 a Friday (6).
TEST(DateTime, EncodeDecodeAndWeekday) {
  const DateRow rows[] = {
      {1899, 12, 30, 0, 7},      {1899, 12, 29, -1, 6},   {1900, 1, 1, 2, 2},
      {1800, 1, 1, -36522, 4},   {1, 1, 1, -693593, 2},   {2000, 2, 29, 36585, 3},
      {1989, 1, 8, 32516, 1},    {2019, 5, 1, 43586, 4},  {2024, 3, 1, 45352, 6},
      {9999, 12, 31, 2958465, 6},
  };
  for (const DateRow& r : rows) {
    SCOPED_TRACE(QStringLiteral("%1-%2-%3").arg(r.y).arg(r.m).arg(r.d).toStdString());
    EXPECT_EQ(EncodeDate(r.y, r.m, r.d), r.serial);
    int y, m, d;
    DecodeDate(r.serial, y, m, d);
    EXPECT_EQ(y, r.y);
    EXPECT_EQ(m, r.m);
    EXPECT_EQ(d, r.d);
    EXPECT_EQ(DayOfWeek(r.serial), r.weekday);
  }
}

TEST(DateTime, InvalidDatesAreRefused) {
  // Years 0 and 10000 lie just outside the range; the other rows have a month or a day that does
  // not exist. The Try form and the throwing form must agree on them.
  const int bad[][3] = {{2023, 2, 29}, {2024, 13, 1}, {2024, 4, 31}, {0, 1, 1}, {10000, 1, 1}, {2024, 0, 5}};
  for (const auto& b : bad) {
    TDateTime v;
    EXPECT_FALSE(TryEncodeDate(b[0], b[1], b[2], v)) << b[0] << "-" << b[1] << "-" << b[2];
    EXPECT_THROW(EncodeDate(b[0], b[1], b[2]), EConvertError);
  }
  // Hour 24 is refused; the end of a day is written as 0:00 of the next.
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_THROW(StrToDate(QStringLiteral("2024/02/30")), EConvertError);
  EXPECT_THROW(StrToDate(QStringLiteral("abc")), EConvertError);
}

TEST(DateTime, NegativeValuesKeepTheTimeAwayFromZero) {
  // 1899-12-29 06:00 is -1.25: the date part is the truncation, the time its distance.
  const TDateTime v = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
  // Six hours are a quarter day, subtracted from -1 rather than added. The sum, -0.75, would read
  // as 18:00 on 1899-12-30.
  EXPECT_DOUBLE_EQ(v, -1.25);
  EXPECT_EQ(DateOf(v), -1);
  EXPECT_DOUBLE_EQ(TimeOf(v), 0.25);
  EXPECT_EQ(HourOf(v), 6);
  EXPECT_EQ(DateToStr(v), QStringLiteral("1899/12/29"));
  // Adding hours crosses the day the same way on both sides of zero.
  EXPECT_EQ(DateTimeToStr(IncHour(v, 20)), QStringLiteral("1899/12/30 2:00:00"));
  // Plain subtraction would give about -0.007, which reads as 0:10 on the same day again. The step
  // has to allow for the sign to reach 23:50 of the day before.
  EXPECT_EQ(DateTimeToStr(IncMinute(EncodeDateTime(1899, 12, 30, 0, 10, 0, 0), -20)),
            QStringLiteral("1899/12/29 23:50:00"));
}

struct IncMonthRow {
  const char* from;
  int months;
  const char* to;
};

// A day the target month lacks becomes that month's last: January 31 plus one month is February 29
// in 2024 and 28 in 2023. Minus 13 months goes back over two year ends.
TEST(DateTime, IncMonthClampsTheDay) {
  const IncMonthRow rows[] = {
      {"2024/01/31", 1, "2024/02/29"}, {"2023/01/31", 1, "2023/02/28"}, {"2024/02/29", 12, "2025/02/28"},
      {"2024/03/31", -1, "2024/02/29"}, {"2024/12/15", 1, "2025/01/15"}, {"2024/01/15", -13, "2022/12/15"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(DateToStr(IncMonth(StrToDate(QString::fromLatin1(r.from)), r.months)), QString::fromLatin1(r.to))
        << r.from << " + " << r.months;
}

TEST(DateTime, TextForms) {
  const TDateTime v = EncodeDateTime(2024, 3, 5, 9, 7, 3, 0);
  EXPECT_EQ(DateToStr(v), QStringLiteral("2024/03/05"));
  EXPECT_EQ(TimeToStr(v), QStringLiteral("9:07:03"));
  EXPECT_EQ(DateTimeToStr(v), QStringLiteral("2024/03/05 9:07:03"));
  // A time of exactly midnight is left out of the text.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), QStringLiteral("2024/03/05"));
  TDateTime r;
  ASSERT_TRUE(TryStrToDateTime(QStringLiteral("2024/3/5 9:07:03"), r));
  EXPECT_DOUBLE_EQ(r, v);
  ASSERT_TRUE(TryStrToDate(QStringLiteral("24-3-5"), r));
  EXPECT_EQ(r, EncodeDate(2024, 3, 5));
  // From February 28 to March 1 is two days in a leap year, and the count is positive although the
  // later date comes first.
  EXPECT_EQ(DaysBetween(EncodeDate(2024, 3, 1), EncodeDate(2024, 2, 28)), 2);
}

// A number may have nine digits but not ten, even if the extra ones are zeros. Both separators of
// a date must be the same, and a time needs at least hours and minutes with nothing left open at
// its end.
TEST(DateTime, TextFormsAtTheirEdges) {
  // Two-digit years up to 49 are this century, from 50 the last; three digits are the year itself.
  const struct {
    const char* text;
    bool ok;
    int y, m, d;
  } dates[] = {{"49/1/2", true, 2049, 1, 2},           {"50/1/2", true, 1950, 1, 2},
               {"100/1/2", true, 100, 1, 2},           {"2024/03/000000005", true, 2024, 3, 5},
               {"2024/03/0000000005", false, 0, 0, 0}, {"2024//5", false, 0, 0, 0},
               {"2024/3", false, 0, 0, 0},             {"2024/3-5", false, 0, 0, 0}};
  for (const auto& r : dates) {
    TDateTime v = 0;
    EXPECT_EQ(TryStrToDate(QString::fromLatin1(r.text), v), r.ok) << r.text;
    if (r.ok) EXPECT_EQ(v, EncodeDate(r.y, r.m, r.d)) << r.text;
  }
  const struct {
    const char* text;
    bool ok;
    int h, n, s, ms;
  } times[] = {{"9:07", true, 9, 7, 0, 0},        {"9:07:03.250", true, 9, 7, 3, 250},
               {"9:", false, 0, 0, 0, 0},         {"9:07:", false, 0, 0, 0, 0},
               {"9:07:03.", false, 0, 0, 0, 0},   {"9", false, 0, 0, 0, 0}};
  for (const auto& r : times) {
    TDateTime v = 0;
    EXPECT_EQ(TryStrToTime(QString::fromLatin1(r.text), v), r.ok) << r.text;
    if (r.ok) EXPECT_DOUBLE_EQ(v, EncodeTime(r.h, r.n, r.s, r.ms)) << r.text;
  }
}

TEST(DateTime, DaysComparedAndStepsOverMidnight) {
  const TDateTime morning = EncodeDateTime(2024, 3, 5, 9, 0, 0, 0);
  const TDateTime evening = EncodeDateTime(2024, 3, 5, 18, 0, 0, 0);
  const TDateTime next = EncodeDateTime(2024, 3, 6, 0, 0, 0, 0);
  EXPECT_TRUE(SameDate(morning, evening));
  EXPECT_FALSE(SameDate(evening, next));
  EXPECT_EQ(CompareDate(morning, evening), 0);
  // Only six hours apart, yet on different days. The result is exactly -1, not just some negative
  // number.
  EXPECT_EQ(CompareDate(evening, next), -1);
  EXPECT_EQ(CompareDate(next, morning), 1);
  // A step that ends exactly at midnight is the next day's start.
  EXPECT_EQ(IncMinute(EncodeDateTime(2024, 3, 5, 23, 59, 0, 0), 1), next);
  // Compared for exact equality, so a step must land on the very value that encoding gives, with
  // no rounding residue.
  EXPECT_EQ(IncHour(evening, 6), next);
  EXPECT_EQ(IncSecond(next, -1), EncodeDateTime(2024, 3, 5, 23, 59, 59, 0));
  // The day of a date that carries a time of its own is that day, whatever the hour.
  EXPECT_EQ(ComposeDateTime(evening, EncodeTime(9, 0, 0, 0)), morning);
}

// The running clock gives the local time the system's conversion gives, to the millisecond
// (read between two conversions, many times, so that minute starts are crossed now and then).
TEST(DateTime, TheRunningClockIsTheLocalTime) {
  // A clock left fixed by another test would stand still and fail below for the wrong reason.
  ASSERT_FALSE(TVesmarClock::IsFixed());
  for (int i = 0; i < 20000; ++i) {
    const TDateTime before = FromQDateTime(QDateTime::currentDateTime());
    const TDateTime now = Now();
    const TDateTime after = FromQDateTime(QDateTime::currentDateTime());
    ASSERT_LE(before, now) << i;
    ASSERT_LE(now, after) << i;
  }
}

// Moments in and across minutes, forwards and back, give what the system's conversion gives.
TEST(DateTime, LocalTimeOfAMomentAcrossMinutes) {
  // One minute before 02:00 on the last Sunday of March, when Central European clocks jump to
  // 03:00. Where the machine uses such a zone, the moments a minute later fall behind that jump.
  const int64_t minute = QDateTime(QDate(2026, 3, 29), QTime(1, 59)).toMSecsSinceEpoch();
  // The order goes forwards, back and far ahead, so a result that depended on the minute asked for
  // before would show.
  for (const int64_t ms : {minute, minute + 1, minute + 999, minute + 1000, minute + 59001, minute + 59999,
                           minute + 60000, minute + 61234, minute + 5, minute - 1, minute + 86400000 + 7,
                           minute + int64_t{86400000} * 200 + 59999, minute + 60000 * 3 + 999}) {
    const TDateTime expected = FromQDateTime(QDateTime::fromMSecsSinceEpoch(ms));
    EXPECT_EQ(TVesmarClock::LocalTimeOf(ms), expected) << ms - minute;
  }
}

TEST(DateTime, ClockCanBeFixed) {
  // The checks that follow do not abort the test when they fail, so the clock is set free again
  // even then.
  TVesmarClock::SetFixedNow(EncodeDateTime(2026, 12, 15, 10, 30, 0, 0));
  EXPECT_EQ(Date(), EncodeDate(2026, 12, 15));
  EXPECT_EQ(HourOf(Now()), 10);
  TVesmarClock::ClearFixedNow();
  EXPECT_FALSE(TVesmarClock::IsFixed());
}

}  // namespace
