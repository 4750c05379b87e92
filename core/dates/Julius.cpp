/*
 * Converts between calendar dates and day numbers with floating-point formulas, and builds
 * weekday, validity, equinox and old-calendar lookups on those numbers. Both calendar branches
 * share JulianBase on the way in and DecodeFromB on the way out, so a constant changed in one has
 * to be matched in the other. Years are counted with a year 0. The old-month table is parsed on
 * first use and then shared; its lines must ascend by start day.
 */
#include "core/dates/Julius.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kReformFirstGregorian = 2299161;  // 1582-10-15

// Truncation toward zero of a floating-point value, as the formulas are written.
int32_t IntPart(double value) { return static_cast<int32_t>(std::trunc(value)); }

double SinDeg(double degrees) { return std::sin(degrees * M_PI / 180.0); }

// The shared first part of both calendar branches.
double JulianBase(int32_t year, uint8_t month, uint8_t day, double& y) {
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year. 2000-01-01 becomes y 1999, m 13 and gives 730134 + 428 + 1 +
  // 1720995 = 2451558.
  y = year;
  double m = month;
  if (month < 3) {
    y = year - 1;
    m = month + 12;
  }
  // IntPart cuts toward zero, so from year 0 down the extra 0.75 makes the cut land on the lower
  // whole number: y -1 gives -366, not -365.
  double a = year <= 0 ? IntPart(365.25 * y - 0.75) : IntPart(365.25 * y);
  return a + IntPart(30.6001 * (m + 1)) + day + 1720995;
}

// For b 2453082, c is 6715, dd 2452653 and e 14. That leaves day 429 - 428 = 1, month 14 - 13 = 1
// and, because the month is below 3, year 6715 - 4715 = 2000.
void DecodeFromB(double b, int32_t& year, uint8_t& month, uint8_t& day) {
  double c = IntPart((b - 122.1) / 365.25);
  double dd = IntPart(365.25 * c);
  double e = IntPart((b - dd) / 30.6001);
  day = static_cast<uint8_t>(b - dd - IntPart(30.6001 * e));
  month = static_cast<uint8_t>(e < 13.5 ? e - 1 : e - 13);
  year = static_cast<int32_t>(month > 2.5 ? c - 4716 : c - 4715);
}

}  // namespace

int32_t JulianCalendarToJuliusDay(int32_t year, uint8_t month, uint8_t day) {
  double y;
  return static_cast<int32_t>(JulianBase(year, month, day, y));
}

int32_t GregorianToJuliusDay(int32_t year, uint8_t month, uint8_t day) {
  double y;
  double base = JulianBase(year, month, day, y);
  // Uses the shifted y, not year. For 2000-01-01 the correction is 2 - 19 + 4 = -13, which turns
  // 2451558 into 2451545.
  double a = IntPart(y / 100);
  double b = 2 - a + IntPart(a / 4);
  return static_cast<int32_t>(base + b);
}

int32_t DateToJuliusDay(int32_t year, uint8_t month, uint8_t day) {
  int64_t key = static_cast<int64_t>(year) * 10000 + month * 100 + day;
  if (key < 15821005) return JulianCalendarToJuliusDay(year, month, day);
  if (key > 15821014) return GregorianToJuliusDay(year, month, day);
  throw EJuliusError(QStringLiteral("1582/10/5-10/14は存在しません。"));
}

void JuliusDayToJulianCalendar(int32_t jd, int32_t& year, uint8_t& month, uint8_t& day) {
  DecodeFromB(static_cast<double>(jd) + 1524, year, month, day);
}

void JuliusDayToGregorian(int32_t jd, int32_t& year, uint8_t& month, uint8_t& day) {
  // Puts back the leap days the Gregorian calendar drops: day 2451545 has alpha 15, so 1 + 15 - 3
  // = 13 days are added.
  double alpha = IntPart((jd - 1867216.25) / 36524.25);
  double b = jd + 1 + alpha - IntPart(alpha / 4) + 1524;
  DecodeFromB(b, year, month, day);
}

void JuliusDayToDate(int32_t jd, int32_t& year, uint8_t& month, uint8_t& day) {
  if (jd < kReformFirstGregorian)
    JuliusDayToJulianCalendar(jd, year, month, day);
  else
    JuliusDayToGregorian(jd, year, month, day);
}

int32_t DateTimeToJuliusDay(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return DateToJuliusDay(y, static_cast<uint8_t>(m), static_cast<uint8_t>(d));
}

int JuliusDayOfWeek(int32_t jd) {
  // Day 2451545 gives remainder 6 and so 7, a Saturday. A negative day number has a negative
  // remainder in C++, hence the added 7.
  int r = static_cast<int>((static_cast<int64_t>(jd) + 1) % 7);
  if (r < 0) r += 7;
  return r + 1;
}

bool JuliusIsLeapYear(int32_t year) {
  if (year >= 1582) {
    if (year % 4 != 0) return false;
    if (year % 100 != 0) return true;
    if (year % 400 != 0) return false;
    return year % 4000 != 0;
  }
  int r = (year + 4712) % 4;
  if (r < 0) r += 4;
  return r == 0;
}

int JuliusDaysInMonth(int32_t year, uint8_t month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return kDays[month - 1] + (month == 2 && JuliusIsLeapYear(year) ? 1 : 0);
}

// A date is valid when it survives the trip to a day number and back: 2023-02-29 returns as 1
// March and fails. The ten dates missing at the reform raise EJuliusError here instead of giving
// false.
bool JuliusIsValidDate(int32_t year, uint8_t month, uint8_t day) {
  int32_t y;
  uint8_t m, d;
  JuliusDayToDate(DateToJuliusDay(year, month, day), y, m, d);
  return y == year && m == month && d == day;
}

// The sum is cut to a whole day, so a small change to a term can move the holiday by one day. For
// 2000 it is about 2451624.69, which is 20 March.
int32_t VernalEquinoxJuliusDay(int32_t year) {
  const double y = year - 2000;
  double s =
      SinDeg(321 - 30.37 * y) + SinDeg(249 + 0.19 * y) + SinDeg(202 - 132.57 * y) + SinDeg(84 - 90.37 * y);
  double t = 0.002 * s - 0.00004871850323926 * y;
  t = t + 0.001 * SinDeg(132 - 134.81 * y);
  const double tStored = t + 0.005 * SinDeg(239 - 19.34 * y);  // kept as a double
  const double u = 0.0000001 * y * y - tStored;
  return IntPart(365.24229 * y + 2451624.683 + u);
}

int32_t AutumnalEquinoxJuliusDay(int32_t year) {
  const double y = year - 2000;
  double s = SinDeg(485 - 30.37 * y) + SinDeg(249 + 0.19 * y) + SinDeg(268.2 - 132.57 * y) +
             SinDeg(309.2 - 90.37 * y);
  double t = 0.002 * s + 0.00004871850323926 * y;
  t = t + 0.001 * SinDeg(244.6 - 134.81 * y);
  const double tStored = t + 0.005 * SinDeg(248.6 - 19.34 * y);
  const double u = 0.0000001 * y * y - tStored;
  return IntPart(365.24206 * y + 2451811.096 + u);
}

namespace {
bool SameMonthDay(int32_t jd, uint8_t month, uint8_t day) {
  int32_t y;
  uint8_t m, d;
  JuliusDayToDate(jd, y, m, d);
  return m == month && d == day;
}
}  // namespace

bool IsVernalEquinoxDay(int32_t year, uint8_t month, uint8_t day) {
  return SameMonthDay(VernalEquinoxJuliusDay(year), month, day);
}

bool IsAutumnalEquinoxDay(int32_t year, uint8_t month, uint8_t day) {
  return SameMonthDay(AutumnalEquinoxJuliusDay(year), month, day);
}

std::vector<TJDOldMonth> ParseOldMonthTable(const QString& text) {
  std::vector<TJDOldMonth> table;
  const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  for (const QString& line : lines) {
    if (line.isEmpty()) continue;
    const int comma = line.indexOf(u',');
    TJDOldMonth month;
    month.StartDay = StrToInt(comma < 0 ? line : line.left(comma));
    month.Month = static_cast<uint8_t>(StrToInt(comma < 0 ? QString() : line.mid(comma + 1)));
    table.push_back(month);
  }
  return table;
}

const std::vector<TJDOldMonth>& OldMonthTable() {
  static const std::vector<TJDOldMonth> table = ParseOldMonthTable(OldCalendarResourceText());
  return table;
}

void GetOldCalendarDate(int32_t jd, uint8_t& month, uint8_t& day) {
  month = 0;
  day = 0;
  const std::vector<TJDOldMonth>& table = OldMonthTable();
  // The closing line marks the first day outside the table, so one line alone covers nothing.
  // These limits also keep the search below from ending at end().
  if (table.size() < 2 || jd < table.front().StartDay || jd >= table.back().StartDay) return;
  // First month starting after jd; the one before it holds the day.
  auto next = std::upper_bound(table.begin() + 1, table.end(), jd,
                               [](int32_t value, const TJDOldMonth& m) { return value < m.StartDay; });
  const TJDOldMonth& found = *(next - 1);
  month = found.Month;
  day = static_cast<uint8_t>(jd - found.StartDay + 1);
}

int GetRokuyo(int32_t jd) {
  uint8_t month, day;
  GetOldCalendarDate(jd, month, day);
  if (month == 0) return 0;
  // A leap month counts like the month it repeats: the first day of month 104 gives (3 + 0) % 6 +
  // 1 = 4.
  int plain = month > 100 ? month - 100 : month;
  return ((plain - 1) + (day - 1)) % 6 + 1;
}

const QStringList& RokuyoNames() {
  static const QStringList names = {QStringLiteral("不明"), QStringLiteral("先勝"), QStringLiteral("友引"),
                                    QStringLiteral("先負"), QStringLiteral("仏滅"), QStringLiteral("大安"),
                                    QStringLiteral("赤口")};
  return names;
}
