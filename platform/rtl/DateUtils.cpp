/*
 * Converts between day-count doubles and calendar fields, moves such values by calendar or clock
 * units, and reads and writes them as text. Decoding goes through Split, which rounds to whole
 * milliseconds and separates day from time; encoding goes through the TryEncode functions and
 * ComposeDateTime, which puts the two back together with the sign rule for negative days.
 * Arithmetic therefore takes a value apart, changes one part and recomposes it instead of adding
 * to the double. The current time comes from TVesmarClock, whose fixed value is shared by all
 * threads, while its cached minute belongs to one thread.
 */
#include "platform/rtl/DateUtils.h"

#include "platform/rtl/SysUtils.h"

#include <atomic>
#include <cmath>

namespace {
// The day number DaysFromCivil gives for 1899-12-30, so that date encodes to 0 and 1900-01-01 to
// 2.
constexpr int64_t DateDelta = 693594;  // days from 0001-01-01 to 1899-12-30
std::atomic<bool> gFixed{false};
std::atomic<double> gFixedNow{0.0};

// Day count from 0001-01-01 (day 1) for a proleptic Gregorian date.
int64_t DaysFromCivil(int y, int m, int d) {
  // Counts the days of the full years before y, then the months and days within it. For 2000-03-01
  // that is 730119 + 59 + 1, plus 1 for the leap day already past, so 730180; less DateDelta this
  // encodes as 36586. The month must be 1 to 12, because it indexes the table unchecked.
  int64_t yy = y - 1;
  int64_t days = yy * 365 + yy / 4 - yy / 100 + yy / 400;
  static const int cum[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  days += cum[m - 1] + d;
  if (m > 2 && IsLeapYear(y)) ++days;
  return days;  // 0001-01-01 -> 1
}

void CivilFromDays(int64_t n, int& y, int& m, int& d) {
  // n counts from 0001-01-01 = 1; algorithm of the original library (400/100/4/1 year cycles).
  int64_t t = n - 1;
  int64_t year = 1;
  // The last day of a 400-year or 4-year cycle divides out as a fifth part, because the leap day
  // makes the cycle one day longer than four equal parts. With t = 146096, i is 4 and dd is 0;
  // stepping back to i = 3, dd = 36524 gives 31 December of year 400 instead of 1 January of a
  // year 401.
  const int64_t D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
  while (t < 0) {  // before year 1: step back whole 400-year cycles
    t += D400;
    year -= 400;
  }
  year += (t / D400) * 400;
  t %= D400;
  int64_t i = t / D100;
  int64_t dd = t % D100;
  if (i == 4) { --i; dd += D100; }
  year += i * 100;
  i = dd / D4;
  dd %= D4;
  year += i * 4;
  i = dd / D1;
  dd %= D1;
  if (i == 4) { --i; dd += D1; }
  year += i;
  y = static_cast<int>(year);
  int month = 1;
  // What is left of dd is a zero-based day within the year, so the loop ends by December at the
  // latest.
  for (;; ++month) {
    const int len = DaysInAMonth(y, month);
    if (dd < len) break;
    dd -= len;
  }
  m = month;
  d = static_cast<int>(dd) + 1;
}

void Split(TDateTime value, int64_t& days, int64_t& msecOfDay) {
  // Rounding to milliseconds comes before the split, so a value a hair below midnight moves to the
  // next day in both date and time, and DecodeDate and DecodeTime agree. For -1.25 the total is
  // -108000000, which gives day -1 and 21600000 ms, 06:00.
  const long double ms = std::roundl(static_cast<long double>(value) * MSecsPerDay);
  const int64_t total = static_cast<int64_t>(ms);
  days = total / 86400000;  // truncates toward zero
  msecOfDay = std::llabs(total % 86400000);
}
}  // namespace

TDateTime TVesmarClock::Now() {
  if (gFixed.load()) return gFixedNow.load();
  return LocalTimeOf(QDateTime::currentMSecsSinceEpoch());
}

// A local time costs a conversion through the time zone (about 2 us), and customer lists
// read the date several times a record: the local date, hour and minute are looked up once a
// minute, and the seconds and milliseconds within it are added to them, which gives the value
// the conversion would. Offsets are whole minutes, so a change of the offset falls on a
// minute's start.
TDateTime TVesmarClock::LocalTimeOf(int64_t ms) {
  // One cached minute per thread, so no lock is needed. A negative StartMs marks it as empty,
  // which also means that moments before 1970 are converted at each call.
  struct TMinute {
    int64_t StartMs = -1;
    TDateTime Day = 0;
    int Hour = 0, Minute = 0;
  };
  thread_local TMinute minute;
  int64_t into = ms - minute.StartMs;
  // A negative distance means that the moment lies before the cached minute, as when the system
  // clock is set back, and the cache is filled again.
  if (minute.StartMs < 0 || into < 0 || into >= 60000) {
    // Rounds down to the minute for negative moments too: for ms = -1 the inner term is 59999 and
    // the start is -60000. That keeps into between 0 and 59999, which EncodeTime needs for its
    // seconds and milliseconds.
    const int64_t start = ms - ((ms % 60000) + 60000) % 60000;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(start);
    minute = {start, FromQDate(local.date()), local.time().hour(), local.time().minute()};
    into = ms - start;
  }
  return ComposeDateTime(minute.Day, EncodeTime(minute.Hour, minute.Minute, static_cast<int>(into / 1000),
                                                static_cast<int>(into % 1000)));
}
void TVesmarClock::SetFixedNow(TDateTime now) {
  // The value is stored before the flag, so a thread that sees the flag set does not read an older
  // fixed time.
  gFixedNow.store(now);
  gFixed.store(true);
}
void TVesmarClock::ClearFixedNow() { gFixed.store(false); }
bool TVesmarClock::IsFixed() { return gFixed.load(); }

TDateTime Now() { return TVesmarClock::Now(); }
TDateTime Date() { return DateOf(TVesmarClock::Now()); }
TDateTime Time() { return TimeOf(TVesmarClock::Now()); }

bool IsLeapYear(int year) { return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1 to 12 has no days, which spares callers a table access out of range.
  if (month < 1 || month > 12) return 0;
  return (month == 2 && IsLeapYear(year)) ? 29 : len[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  // The checks come before DaysFromCivil indexes its month table. On failure out keeps its old
  // value, and the same holds for TryEncodeTime.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
    return false;
  out = static_cast<double>(DaysFromCivil(year, month, day) - DateDelta);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime r;
  if (!TryEncodeDate(year, month, day, r))
    throw EConvertError(QStringLiteral("日付のエンコードに対する引数が無効です (%1/%2/%3)")
                            .arg(year).arg(month).arg(day));
  return r;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
    return false;
  out = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime r;
  if (!TryEncodeTime(hour, min, sec, msec, r))
    throw EConvertError(QStringLiteral("時刻のエンコードに対する引数が無効です (%1:%2:%3.%4)")
                            .arg(hour).arg(min).arg(sec).arg(msec));
  return r;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
  // Only the whole part of date and the fraction of time count, whatever else the arguments carry.
  // Day -1 at 06:00 becomes -1 - 0.25 = -1.25, while day 0 and later days add the time.
  const double d = std::trunc(date);
  const double t = std::fabs(Frac(time));
  return d < 0 ? d - t : d + t;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
  return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, min, sec, msec));
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  int64_t days, ms;
  Split(value, days, ms);
  CivilFromDays(days + DateDelta, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
  int64_t days, ms;
  Split(value, days, ms);
  hour = static_cast<int>(ms / 3600000);
  min = static_cast<int>(ms / 60000 % 60);
  sec = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec) {
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, min, sec, msec);
}

int YearOf(TDateTime v) { int y, m, d; DecodeDate(v, y, m, d); return y; }
int MonthOf(TDateTime v) { int y, m, d; DecodeDate(v, y, m, d); return m; }
int DayOf(TDateTime v) { int y, m, d; DecodeDate(v, y, m, d); return d; }
int HourOf(TDateTime v) { int h, n, s, z; DecodeTime(v, h, n, s, z); return h; }
int MinuteOf(TDateTime v) { int h, n, s, z; DecodeTime(v, h, n, s, z); return n; }
int SecondOf(TDateTime v) { int h, n, s, z; DecodeTime(v, h, n, s, z); return s; }

int DayOfWeek(TDateTime value) {
  int64_t days, ms;
  Split(value, days, ms);
  // 1899-12-30 was a Saturday (7).
  int64_t w = (days + 6) % 7;
  // The remainder of a negative day count is negative: day -7 gives -1, lifted to 6, and so again
  // Saturday, 7.
  if (w < 0) w += 7;
  return static_cast<int>(w) + 1;
}

int DayOfTheYear(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return static_cast<int>(DaysFromCivil(y, m, d) - DaysFromCivil(y, 1, 1)) + 1;
}

TDateTime DateOf(TDateTime value) {
  int64_t days, ms;
  Split(value, days, ms);
  return static_cast<double>(days);
}

TDateTime TimeOf(TDateTime value) {
  int64_t days, ms;
  Split(value, days, ms);
  // Comes from the rounded milliseconds and is never negative, so -1.25 gives 0.25, and a value at
  // midnight gives exactly 0, which callers compare against.
  return ms / MSecsPerDay;
}

bool SameDate(TDateTime a, TDateTime b) { return DateOf(a) == DateOf(b); }

int CompareDate(TDateTime a, TDateTime b) {
  const double x = DateOf(a), y = DateOf(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

TDateTime IncMonth(TDateTime value, int months) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  // Counts months from year 0 so that the year carries by division. January 2024 less one month is
  // 24287, which is year 2023 with remainder 11, December. A result outside the years 1 to 9999
  // makes EncodeDate raise.
  int total = y * 12 + (m - 1) + months;
  int ny = total / 12, nm = total % 12 + 1;
  if (total < 0) {  // not reachable for valid years, kept well-defined
    ny = (total - 11) / 12;
    nm = total - ny * 12 + 1;
  }
  // 31 January 2023 plus one month has d = 31 and a February of 28 days, so it becomes the 28th.
  // IncYear relies on this for 29 February.
  const int nd = std::min(d, DaysInAMonth(ny, nm));
  return ComposeDateTime(EncodeDate(ny, nm, nd), TimeOf(value));
}

TDateTime IncYear(TDateTime value, int years) { return IncMonth(value, years * 12); }

TDateTime IncDay(TDateTime value, int days) {
  // Adding to the double itself would be wrong across day 0: -1.25 plus one day has to be 0.25,
  // not -0.25.
  return ComposeDateTime(DateOf(value) + days, TimeOf(value));
}

namespace {
TDateTime IncMSecs(TDateTime value, int64_t msecs) {
  int64_t days, ms;
  Split(value, days, ms);
  // The day d at time t is the moment d + t, whatever the sign of the encoded value.
  int64_t linear = days * 86400000 + ms;
  // In linear milliseconds the time runs forward on negative days too. From -1.25, going back 7
  // hours gives -90000000, which divides to day -1 and -3600000 ms; the correction below makes
  // that day -2 at 23:00.
  linear += msecs;
  int64_t nd = linear / 86400000;
  int64_t nt = linear % 86400000;
  if (nt < 0) {
    nt += 86400000;
    --nd;
  }
  return ComposeDateTime(static_cast<double>(nd), nt / MSecsPerDay);
}
}  // namespace

TDateTime IncHour(TDateTime value, int64_t hours) { return IncMSecs(value, hours * 3600000); }
TDateTime IncMinute(TDateTime value, int64_t minutes) { return IncMSecs(value, minutes * 60000); }
TDateTime IncSecond(TDateTime value, int64_t seconds) { return IncMSecs(value, seconds * 1000); }

TDateTime StartOfTheMonth(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return EncodeDate(y, m, 1);
}

TDateTime EndOfTheMonth(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return EncodeDate(y, m, DaysInAMonth(y, m));
}

int DaysBetween(TDateTime a, TDateTime b) {
  // Times are dropped first, so 23:59 and 0:01 of the next day are one day apart.
  return static_cast<int>(std::fabs(std::trunc(DateOf(a) - DateOf(b))));
}

QString DateToStr(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return QStringLiteral("%1/%2/%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
}

QString TimeToStr(TDateTime value) {
  int h, n, s, z;
  DecodeTime(value, h, n, s, z);
  return QStringLiteral("%1:%2:%3").arg(h).arg(n, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

QString DateTimeToStr(TDateTime value) {
  // A time below one second is still not 0 and is written as 0:00:00.
  if (TimeOf(value) == 0) return DateToStr(value);
  return DateToStr(value) + u' ' + TimeToStr(value);
}

namespace {
bool ReadNumber(const QString& s, int& i, int& value, int& digits) {
  // Reads ASCII digits from position i and leaves i on the first character after them. The digits
  // count lets TryStrToDate tell the year "24" from "0024"; no digit at all is a failure.
  value = 0;
  digits = 0;
  while (i < s.size() && s[i].unicode() >= '0' && s[i].unicode() <= '9') {
    value = value * 10 + (s[i].unicode() - '0');
    ++i;
    if (++digits > 9) return false;
  }
  return digits > 0;
}
}  // namespace

bool TryStrToDate(const QString& text, TDateTime& value) {
  const QString s = Trim(text);
  int i = 0, y, m, d, dy, dm, dd;
  if (!ReadNumber(s, i, y, dy)) return false;
  if (i >= s.size() || (s[i] != u'/' && s[i] != u'-')) return false;
  // The first separator fixes the second, so "2024/3-1" is refused.
  const QChar sep = s[i++];
  if (!ReadNumber(s, i, m, dm)) return false;
  if (i >= s.size() || s[i] != sep) return false;
  ++i;
  if (!ReadNumber(s, i, d, dd)) return false;
  if (i != s.size()) return false;
  // The window depends on the digits typed, not on the value: "49" becomes 2049, "50" becomes
  // 1950, and "0049" stays year 49.
  if (dy <= 2) y += (y < 50) ? 2000 : 1900;
  return TryEncodeDate(y, m, d, value);
}

TDateTime StrToDate(const QString& text) {
  TDateTime v;
  if (!TryStrToDate(text, v)) throw EConvertError(QStringLiteral("'%1' は有効な日付ではありません").arg(text));
  return v;
}

bool TryStrToTime(const QString& text, TDateTime& value) {
  const QString s = Trim(text);
  int i = 0, h, n, sec = 0, ms = 0, dg;
  if (!ReadNumber(s, i, h, dg)) return false;
  if (i >= s.size() || s[i] != u':') return false;
  ++i;
  if (!ReadNumber(s, i, n, dg)) return false;
  if (i < s.size() && s[i] == u':') {
    ++i;
    if (!ReadNumber(s, i, sec, dg)) return false;
    if (i < s.size() && s[i] == u'.') {
      ++i;
      // The digits after the point are a count of milliseconds, not a decimal fraction:
      // "1:02:03.5" is 5 ms past the second.
      if (!ReadNumber(s, i, ms, dg)) return false;
    }
  }
  if (i != s.size()) return false;
  return TryEncodeTime(h, n, sec, ms, value);
}

TDateTime StrToTime(const QString& text) {
  TDateTime v;
  if (!TryStrToTime(text, v)) throw EConvertError(QStringLiteral("'%1' は有効な時刻ではありません").arg(text));
  return v;
}

bool TryStrToDateTime(const QString& text, TDateTime& value) {
  const QString s = Trim(text);
  const int blank = s.indexOf(u' ');
  if (blank < 0) {
    // Without a blank the text may be a date alone, giving midnight, or a time alone, giving a
    // value on day 0. With a blank both parts must be valid, and value is written only then.
    if (TryStrToDate(s, value)) return true;
    return TryStrToTime(s, value);
  }
  TDateTime d, t;
  if (!TryStrToDate(s.left(blank), d) || !TryStrToTime(s.mid(blank + 1), t)) return false;
  value = ComposeDateTime(d, t);
  return true;
}

TDateTime StrToDateTime(const QString& text) {
  TDateTime v;
  if (!TryStrToDateTime(text, v))
    throw EConvertError(QStringLiteral("'%1' は有効な日付および時刻ではありません").arg(text));
  return v;
}

TDateTime StrToDateDef(const QString& text, TDateTime defaultValue) {
  TDateTime v;
  return TryStrToDate(text, v) ? v : defaultValue;
}

QDate ToQDate(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return QDate(y, m, d);
}

QDateTime ToQDateTime(TDateTime value) {
  int y, m, d, h, n, s, z;
  DecodeDateTime(value, y, m, d, h, n, s, z);
  return QDateTime(QDate(y, m, d), QTime(h, n, s, z));
}

// An invalid QDate reports year 0, which EncodeDate refuses with EConvertError.
TDateTime FromQDate(const QDate& date) { return EncodeDate(date.year(), date.month(), date.day()); }

TDateTime FromQDateTime(const QDateTime& dt) {
  const QTime t = dt.time();
  return ComposeDateTime(FromQDate(dt.date()), EncodeTime(t.hour(), t.minute(), t.second(), t.msec()));
}
