/*
 * Checks holiday rules from single comma-separated lines up to the full Japanese national
 * calendar. The DayRules tests build their own THolidayCalendar, add rule lines, set the automatic
 * switches and read the day flags back through Kind, or decode one line into a date with
 * DecodeDayRule. The NationalHolidays tests only read the calendar that NationalHolidayCalendar()
 * returns, and try the IsNationalHoliday and IsListedHoliday helpers, which work on TDateTime
 * values. The last test compares every day of 37 years with the output of a Python script,
 * corrected by two lists of known differences.
 */
#include "core/dates/DateUtilsFromCalEx.h"
#include "core/dates/HolidayCalendar.h"
#include "core/dates/Julius.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QSet>

#include <gtest/gtest.h>

namespace {

QString Iso(const QDate& d) { return d.toString(Qt::ISODate); }

// Returns the whole flag set, so a caller can mask one flag or compare the exact combination, such
// as dkSunday | dkHoliday.
TDayKinds Kind(THolidayCalendar& c, const QDate& d) { return c.GetDayKind(d.year(), d.month(), d.day()); }

// Gives each rule form a calendar of its own with equinox, substitute and citizens' holidays
// switched off, so dkHoliday can come only from the one line under test.
TEST(DayRules, FormsAndConditions) {
  struct Row {
    const char* name;
    QString line;
    // Slots a row doesn't need hold invalid dates, which both loops skip.
    QDate yes[3];
    QDate no[3];
  };
  // The number of fields decides how a line is read. Three are month, day, name; four are month,
  // week, weekday, name; five and six put a year and a mode in front of these. Seven are first
  // year, last year, month, day, weekday, week, name, where an empty field sets no condition.
  // Weekdays count from Sunday as 1, so 2 is Monday. With years 2030 and 2020 the range wraps: it
  // holds up to 2020 and again from 2030, but not from 2021 to 2029.
  const Row rows[] = {
      {"3 fields: month and day",
       QStringLiteral("8,15,お盆"),
       {QDate(2023, 8, 15), QDate(1990, 8, 15), {}},
       {QDate(2023, 8, 16), QDate(2023, 7, 15), {}}},
      {"4 fields: second Monday",
       QStringLiteral("1,2,2,成人"),
       {QDate(2024, 1, 8), QDate(2023, 1, 9), {}},
       {QDate(2024, 1, 1), QDate(2024, 1, 15), {}}},
      {"5 fields mode 0: only that year",
       QStringLiteral("2024,0,3,1,x"),
       {QDate(2024, 3, 1), {}, {}},
       {QDate(2023, 3, 1), QDate(2025, 3, 1), {}}},
      {"5 fields mode 1: up to the year",
       QStringLiteral("2024,1,3,1,x"),
       {QDate(2024, 3, 1), QDate(1990, 3, 1), {}},
       {QDate(2025, 3, 1), {}, {}}},
      {"5 fields mode 2: from the year",
       QStringLiteral("2024,2,3,1,x"),
       {QDate(2024, 3, 1), QDate(2030, 3, 1), {}},
       {QDate(2023, 3, 1), {}, {}}},
      {"5 fields other mode: every year",
       QStringLiteral("2024,9,3,1,x"),
       {QDate(2000, 3, 1), {}, {}},
       {QDate(2000, 3, 2), {}, {}}},
      {"6 fields: third Monday from 2003",
       QStringLiteral("2003,2,9,3,2,敬老"),
       {QDate(2003, 9, 15), QDate(2024, 9, 16), {}},
       {QDate(2002, 9, 16), QDate(2024, 9, 9), {}}},
      {"7 fields: every Monday",
       QStringLiteral(",,,,2,,定休日"),
       {QDate(2024, 1, 1), QDate(2024, 7, 29), {}},
       {QDate(2024, 1, 2), QDate(2024, 7, 28), {}}},
      {"7 fields: second Tuesday",
       QStringLiteral(",,,,3,2,定休日"),
       {QDate(2024, 1, 9), QDate(2024, 10, 8), {}},
       {QDate(2024, 1, 2), QDate(2024, 1, 16), {}}},
      {"7 fields: month 0 day 15",
       QStringLiteral(",,0,15,,,毎月"),
       {QDate(2024, 1, 15), QDate(2024, 6, 15), {}},
       {QDate(2024, 1, 14), {}, {}}},
      {"7 fields: a range that wraps",
       QStringLiteral("2030,2020,,1,,,x"),
       {QDate(2020, 5, 1), QDate(2030, 5, 1), QDate(1999, 1, 1)},
       {QDate(2025, 5, 1), QDate(2021, 1, 1), {}}},
      {"7 fields: quoted name with a blank",
       QStringLiteral(",,,,2,,\"定休 日\""),
       {QDate(2024, 1, 1), {}, {}},
       {QDate(2024, 1, 2), {}, {}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    THolidayCalendar c;
    c.SetAutoEquinox(false);
    c.SetAutoFurikae(false);
    c.SetAutoKokumin(false);
    c.HolidayLines().Add(r.line);
    for (const QDate& d : r.yes)
      if (d.isValid()) {
        // Masks the flag because weekend bits may be set beside it: 2024-06-15 is a Saturday that
        // the "day 15" rule must also mark as a holiday.
        EXPECT_TRUE(Kind(c, d) & dkHoliday) << Iso(d).toStdString();
      }
    for (const QDate& d : r.no)
      if (d.isValid()) {
        // A plain weekend day passes here, since only dkHoliday must be absent; 2024-07-28, for
        // one, is a Sunday.
        EXPECT_FALSE(Kind(c, d) & dkHoliday) << Iso(d).toStdString();
      }
  }
}

// A line with an unsupported number of fields is dropped without an error, while a field that
// should be a number and isn't raises one.
TEST(DayRules, IgnoredLinesAndBadNumbers) {
  THolidayCalendar c;
  c.SetAutoKokumin(false);
  TStringList lines;
  lines.Add(QStringLiteral("1,1"));             // two fields
  lines.Add(QStringLiteral(",,,,2,,定休 日"));  // the blank splits it into eight fields
  lines.Add(QStringLiteral("1,2,3,4,5,6,7,8"));
  c.SetHolidayList(lines);
  EXPECT_EQ(Kind(c, QDate(2024, 1, 1)), 0u);  // Monday 1/1: no rule holds
  // The exception comes from Add itself, so a bad number shows up when the line goes in and not at
  // a later query. Empty number fields are allowed in the seven-field form; "x" is not.
  EXPECT_THROW(c.HolidayLines().Add(QStringLiteral(",,x,1,,,bad")), EConvertError);
  EXPECT_THROW(c.HolidayLines().Add(QStringLiteral("1,x,name")), EConvertError);
}

// Decoding turns a rule into the date it gives in one year. For "9,3,2" in 2025, September 1 is
// itself a Monday, so the third Monday is 1 + 14 = 15. A seven-field line is not decoded, even
// when it names a fixed month and day.
TEST(DayRules, DecodeDayRule) {
  THolidayCalendar c;
  struct Row {
    const char* name;
    QString line;
    int year;
    // Month the caller asks for; 0 accepts any month.
    uint8_t wanted;
    // Month 13 and day 32 together mean that the rule gives no date, and both lie outside every
    // real calendar.
    int month, day;
    QString dayName;
  };
  const Row rows[] = {
      {"fixed", QStringLiteral("11,3,文化"), 2024, 0, 11, 3, QStringLiteral("文化")},
      {"week rule", QStringLiteral("1,2,2,成人"), 2024, 0, 1, 8, QStringLiteral("成人")},
      {"week rule, 1st on the weekday", QStringLiteral("9,3,2,敬老"), 2025, 9, 9, 15, QStringLiteral("敬老")},
      {"other month wanted", QStringLiteral("11,3,文化"), 2024, 10, 13, 32, QString()},
      {"outside the year", QStringLiteral("2000,1,1,15,成人"), 2001, 0, 13, 32, QString()},
      {"inside the year", QStringLiteral("2000,1,1,15,成人"), 2000, 0, 1, 15, QStringLiteral("成人")},
      {"mode 0, that year", QStringLiteral("2000,0,1,15,成人"), 2000, 0, 1, 15, QStringLiteral("成人")},
      {"mode 0, the next year", QStringLiteral("2000,0,1,15,成人"), 2001, 0, 13, 32, QString()},
      {"mode 2, from the year", QStringLiteral("2000,2,1,15,成人"), 2000, 0, 1, 15, QStringLiteral("成人")},
      {"mode 2, the year before", QStringLiteral("2000,2,1,15,成人"), 1999, 0, 13, 32, QString()},
      // Four fields have no year: a first week is no year mode 1.
      {"week rule, first week", QStringLiteral("1,1,2,月曜"), 2024, 0, 1, 1, QStringLiteral("月曜")},
      {"six fields", QStringLiteral("2000,2,10,2,2,体育"), 2024, 0, 10, 14, QStringLiteral("体育")},
      {"seven fields", QStringLiteral(",,1,1,,,元旦"), 2024, 0, 13, 32, QString()},
  };
  for (const Row& r : rows) {
    // The month argument works both ways: it carries the wanted month in and the decoded month
    // out, so it must be set again before each call. The name starts as "old" to prove that a
    // failed decode clears it.
    uint8_t m = r.wanted, d = 0;
    QString n = QStringLiteral("old");
    c.DecodeDayRule(r.line, r.year, m, d, n);
    EXPECT_EQ(m, r.month) << r.name;
    EXPECT_EQ(d, r.day) << r.name;
    EXPECT_EQ(n, r.dayName) << r.name;
  }
}

TEST(DayRules, SwitchesAndTheDaysTheRulesBegin) {
  // Leaves the substitute and citizens' switches at their defaults, which the checks below show to
  // be on. Equinox days are off so that they can't add holidays next to the listed ones.
  const auto calendar = [](std::initializer_list<const char*> lines, THolidayCalendar& c) {
    c.SetAutoEquinox(false);
    for (const char* line : lines) c.HolidayLines().Add(QString::fromUtf8(line));
  };
  {
    // A week of holidays from Sunday 2024-09-01: the next day that is none, the Sunday after,
    // is the substitute.
    THolidayCalendar c;
    calendar({"9,1,a", "9,2,b", "9,3,c", "9,4,d", "9,5,e", "9,6,f", "9,7,g"}, c);
    // The search for a substitute passes 9/2 to 9/7, all holidays, and stops at 9/8 although that
    // is a Sunday, so both flags are set.
    EXPECT_EQ(Kind(c, QDate(2024, 9, 8)), dkSunday | dkSubstitute);
    int changes = 0;
    // Hooked up after the rules are added, so the count covers the switches alone. Setting a
    // switch to the value it already has must not notify.
    c.OnChanged = [&changes] { ++changes; };
    c.SetAutoFurikae(true);  // already on
    EXPECT_EQ(changes, 0);
    c.SetAutoFurikae(false);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(c.AutoFurikae());
    // The same day was asked before the switch changed, so this also shows that the earlier answer
    // is not kept.
    EXPECT_EQ(Kind(c, QDate(2024, 9, 8)), dkSunday);
  }
  {
    // The citizens' holiday counts from 1985-12-27 (a Friday) on, not the day before.
    THolidayCalendar c;
    // Mode 0 ties both rules to 1985, leaving 12/27 as the single day between two holidays. Such a
    // day gets the ordinary dkHoliday flag, not one of its own.
    calendar({"1985,0,12,26,a", "1985,0,12,28,b"}, c);
    EXPECT_EQ(Kind(c, QDate(1985, 12, 27)), dkHoliday);
    THolidayCalendar before;
    calendar({"1985,0,12,25,a", "1985,0,12,27,b"}, before);
    EXPECT_EQ(Kind(before, QDate(1985, 12, 26)), 0u);
    int changes = 0;
    c.OnChanged = [&changes] { ++changes; };
    c.SetAutoKokumin(true);
    EXPECT_EQ(changes, 0);
    c.SetAutoKokumin(false);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(c.AutoKokumin());
    EXPECT_EQ(Kind(c, QDate(1985, 12, 27)), 0u);
  }
}

// Samples days around changes in the holiday law, and checks names along with flags. A day that is
// merely a Saturday or Sunday has an empty name.
TEST(NationalHolidays, KindsAndNames) {
  THolidayCalendar& c = NationalHolidayCalendar();
  struct Row {
    QDate date;
    TDayKinds kinds;
    QString names;
  };
  const Row rows[] = {
      {QDate(2024, 1, 8), dkHoliday, QStringLiteral("成人の日")},
      {QDate(1999, 1, 15), dkHoliday, QStringLiteral("成人の日")},
      {QDate(2000, 1, 15), dkSaturday, QString()},
      // Since 2007 a Sunday holiday moves to the next day that is no holiday: 5/4 (Sunday)
      // and 5/5 make 5/6 a substitute holiday.
      {QDate(2008, 5, 6), dkSubstitute, QStringLiteral("振替休日")},
      {QDate(2024, 2, 12), dkSubstitute, QStringLiteral("振替休日")},
      {QDate(2019, 9, 23), dkHoliday, QStringLiteral("秋分の日")},
      {QDate(2024, 3, 20), dkHoliday, QStringLiteral("春分の日")},
      {QDate(2024, 7, 15), dkHoliday, QStringLiteral("海の日")},
      {QDate(2023, 7, 20), 0, QString()},
      {QDate(1995, 7, 20), 0, QString()},
      {QDate(2024, 8, 12), dkSubstitute, QStringLiteral("振替休日")},
      {QDate(2021, 8, 9), dkSubstitute, QStringLiteral("振替休日")},
      {QDate(2021, 8, 8), dkSunday | dkHoliday, QStringLiteral("山の日")},
      {QDate(2020, 7, 24), dkHoliday, QStringLiteral("スポーツの日")},
      {QDate(2023, 10, 9), dkHoliday, QStringLiteral("スポーツの日")},
      {QDate(2023, 2, 23), dkHoliday, QStringLiteral("天皇誕生日")},
      {QDate(2019, 2, 23), dkSaturday, QString()},
      {QDate(2019, 12, 23), 0, QString()},
      {QDate(2018, 12, 24), dkSubstitute, QStringLiteral("振替休日")},
      {QDate(2019, 5, 1), dkHoliday, QStringLiteral("天皇の即位の日")},
      {QDate(2019, 4, 30), dkHoliday, QStringLiteral("国民の休日")},
      {QDate(2019, 5, 2), dkHoliday, QStringLiteral("国民の休日")},
      {QDate(2019, 5, 6), dkSubstitute, QStringLiteral("振替休日")},
      {QDate(2019, 10, 22), dkHoliday, QStringLiteral("即位礼正殿の儀")},
      {QDate(2026, 9, 22), dkHoliday, QStringLiteral("国民の休日")},
      {QDate(2007, 4, 29), dkSunday | dkHoliday, QStringLiteral("昭和の日")},
      {QDate(2007, 4, 30), dkSubstitute, QStringLiteral("振替休日")},
      {QDate(2006, 4, 29), dkSaturday | dkHoliday, QStringLiteral("みどりの日")},
      {QDate(2024, 5, 4), dkSaturday | dkHoliday, QStringLiteral("みどりの日")},
      // Up to 2006 the day between 5/3 and 5/5 was the citizens' holiday, except on a
      // Sunday, and a substitute holiday on a Monday.
      {QDate(2005, 5, 4), dkHoliday, QStringLiteral("国民の休日")},
      {QDate(1997, 5, 4), dkSunday, QString()},
      {QDate(1998, 5, 4), dkSubstitute, QStringLiteral("振替休日")},
      {QDate(1997, 5, 6), 0, QString()},
      {QDate(1990, 11, 12), dkHoliday, QStringLiteral("即位礼正殿の儀")},
      {QDate(2024, 1, 1), dkHoliday, QStringLiteral("元旦")},
      {QDate(2024, 2, 11), dkSunday | dkHoliday, QStringLiteral("建国の日")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Iso(r.date).toStdString());
    // Compares the complete flag set, so an extra flag fails too: 2024-02-12 must be dkSubstitute
    // alone, without dkHoliday.
    EXPECT_EQ(Kind(c, r.date), r.kinds);
    EXPECT_EQ(c.GetDayNames(r.date.year(), r.date.month(), r.date.day()), r.names);
  }
}

// Contrasts the two questions: a national holiday includes every weekend, a listed holiday depends
// only on the lines passed in. The range holds 2024-02-23, a national holiday on a Friday, which
// must not count as listed.
TEST(NationalHolidays, WeekendsAlwaysCountListedOnlyWhenNamed) {
  TStringList mondays;
  mondays.Add(QStringLiteral(",,,,2,,定休日"));
  for (QDate d(2023, 12, 1); d < QDate(2024, 3, 1); d = d.addDays(1)) {
    const TDateTime t = FromQDate(d);
    // Qt numbers Monday 1 to Sunday 7, unlike the rules, so the rule's weekday 2 is Qt's 1 in the
    // comparison below.
    const bool weekend = d.dayOfWeek() >= 6;
    if (weekend) {
      EXPECT_TRUE(IsNationalHoliday(t)) << Iso(d).toStdString();
    }
    EXPECT_EQ(IsListedHoliday(mondays, t), d.dayOfWeek() == 1) << Iso(d).toStdString();
  }
  EXPECT_FALSE(IsNationalHoliday(FromQDate(QDate(2024, 2, 13))));
  // Half a day added means noon; the time of day must not change the answer.
  EXPECT_TRUE(IsNationalHoliday(FromQDate(QDate(2024, 2, 12)) + 0.5));
  // Weekends, equinox and substitute days are no listed holidays.
  TStringList none;
  EXPECT_FALSE(IsListedHoliday(none, FromQDate(QDate(2024, 3, 20))));
  EXPECT_FALSE(IsListedHoliday(none, FromQDate(QDate(2024, 2, 12))));
  // December 31, 2024 is a Tuesday, so the Wednesday rule can't match and the hit must come from
  // the second line of the text.
  EXPECT_TRUE(IsListedHolidayText(QStringLiteral(",,,,4,,定休日\r\n,,12,31,,,年末\r\n"),
                                  FromQDate(QDate(2024, 12, 31))));
  EXPECT_TRUE(IsListedHolidayText(QStringLiteral(",,,,4,,定休日\r\n"), FromQDate(QDate(2024, 12, 25))));
  EXPECT_FALSE(IsListedHolidayText(QStringLiteral(",,,,4,,定休日\r\n"), FromQDate(QDate(2024, 12, 26))));
}

// Every day of 1990-2026 against Debian's python3-holidays. Its Japanese calendar (0.10.1)
// is a table that predates some of the law, so these dates are known to differ:
//   1990-11-12, 1993-06-09  one-off holidays it lacks (即位礼正殿の儀, 皇太子の結婚の儀);
//   2025-02-24  the substitute for 天皇誕生日 on a Sunday (its table has only 2020's);
//   2021  the Olympic moves it lacks: 海の日 7/22, スポーツの日 7/23, 山の日 8/8 (a Sunday)
//         with its substitute 8/9; it keeps the ordinary 7/19, 8/11 and 10/11 instead.
TEST(NationalHolidays, AgreeWithPythonHolidays1990To2026) {
  const QString python = QStringLiteral("/usr/bin/python3");
  ASSERT_TRUE(QFile::exists(python));
  // Python's range leaves out its end, so 2027 gives the years 1990 to 2026, the same span as the
  // loop below.
  const QByteArray script =
      "import holidays\n"
      "for d in sorted(holidays.Japan(years=range(1990, 2027)).keys()):\n"
      "    print(d.isoformat())\n";
  // The argument "-" makes Python read its program from standard input, where the script is sent.
  vesmar::test::ProcessResult r = vesmar::test::RunProgram(python, {QStringLiteral("-")}, script);
  ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString() << " (python3-holidays is installed by scripts/setup.sh)";
  QSet<QString> theirs;
  for (const QByteArray& line : r.Out.split('\n'))
    if (!line.trimmed().isEmpty()) theirs.insert(QString::fromLatin1(line.trimmed()));
  // Stops at once on a nearly empty answer, instead of reporting a mismatch for hundreds of days.
  ASSERT_GT(theirs.size(), 500);

  const QSet<QString> onlyOurs = {QStringLiteral("1990-11-12"), QStringLiteral("1993-06-09"),
                                  QStringLiteral("2025-02-24"), QStringLiteral("2021-07-22"),
                                  QStringLiteral("2021-07-23"), QStringLiteral("2021-08-08"),
                                  QStringLiteral("2021-08-09")};
  const QSet<QString> onlyTheirs = {QStringLiteral("2021-07-19"), QStringLiteral("2021-08-11"),
                                    QStringLiteral("2021-10-11")};
  THolidayCalendar& c = NationalHolidayCalendar();
  int days = 0, holidays = 0;
  for (QDate d(1990, 1, 1); d.year() <= 2026; d = d.addDays(1), ++days) {
    const QString iso = Iso(d);
    const TDayKinds k = Kind(c, d);
    // Substitute days count because the Python list contains them as well; a bare weekend does
    // not.
    const bool ours = (k & (dkHoliday | dkSubstitute)) != 0;
    holidays += ours;
    bool expected = theirs.contains(iso);
    if (onlyOurs.contains(iso)) expected = true;
    if (onlyTheirs.contains(iso)) expected = false;
    EXPECT_EQ(ours, expected) << iso.toStdString() << " "
                              << c.GetDayNames(d.year(), d.month(), d.day()).toStdString();
    // The day flag of the day records: holidays plus every weekend.
    EXPECT_EQ(IsNationalHoliday(FromQDate(d)), expected || d.dayOfWeek() >= 6) << iso.toStdString();
  }
  // 37 years of 365 days are 13505, plus the 9 leap days from 1992 to 2024.
  EXPECT_EQ(days, 13514);
  // Keeps the exception lists honest: once the installed package learns one of these dates, the
  // test fails and the entry has to go.
  for (const QString& iso : onlyOurs)
    EXPECT_FALSE(theirs.contains(iso)) << "python3-holidays now has " << iso.toStdString();
  for (const QString& iso : onlyTheirs) EXPECT_TRUE(theirs.contains(iso)) << iso.toStdString();
  // The daily comparison can't see an entry of theirs that is outside the loop's years or no ISO
  // date. The totals can: ours must be theirs plus 7 minus 3.
  EXPECT_EQ(holidays, theirs.size() + onlyOurs.size() - onlyTheirs.size());
}

}  // namespace
