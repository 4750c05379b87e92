#pragma once
// Date-time values: days since 1899-12-30 as a double, the time of day as the fraction.
// Dates before 1899-12-30 are negative; their time counts away from zero
// (-1.25 is 1899-12-29 06:00), so the date part is always Trunc(value).
// "Now" and "today" come from one clock that tests can set (TVesmarClock).

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;
constexpr double SecsPerDay = 86400.0;
constexpr double MinsPerDay = 1440.0;
constexpr TDateTime MinDateTime = -693593.0;   // 0001-01-01
constexpr TDateTime MaxDateTime = 2958465.99999;  // 9999-12-31 23:59:59.999

// The single source of "now". Tests fix it; the program leaves it on the system clock.
class TVesmarClock {
public:
  static TDateTime Now();
  static void SetFixedNow(TDateTime now);
  static void ClearFixedNow();
  static bool IsFixed();
  // The local date and time of a moment of the system clock (milliseconds since 1970 UTC),
  // as the running clock gives it: the date, hour and minute are converted once a minute.
  static TDateTime LocalTimeOf(int64_t msecsSinceEpoch);
};

TDateTime Now();
TDateTime Date();   // today, no time
TDateTime Time();   // the time of day of Now

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

bool TryEncodeDate(int year, int month, int day, TDateTime& out);
TDateTime EncodeDate(int year, int month, int day);  // raises EConvertError
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
TDateTime EncodeTime(int hour, int min, int sec, int msec);  // raises EConvertError
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
// Joins a date and a time of day the way encoded values do (negative dates subtract).
TDateTime ComposeDateTime(TDateTime date, TDateTime time);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec);

int YearOf(TDateTime value);
int MonthOf(TDateTime value);
int DayOf(TDateTime value);
int HourOf(TDateTime value);
int MinuteOf(TDateTime value);
int SecondOf(TDateTime value);
int DayOfWeek(TDateTime value);  // 1 = Sunday ... 7 = Saturday
int DayOfTheYear(TDateTime value);  // 1 = 1 January
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);
bool SameDate(TDateTime a, TDateTime b);
int CompareDate(TDateTime a, TDateTime b);  // -1, 0, 1 on the calendar day

// Moves by whole months; a day beyond the target month's end falls to its last day.
TDateTime IncMonth(TDateTime value, int months = 1);
TDateTime IncYear(TDateTime value, int years = 1);
TDateTime IncDay(TDateTime value, int days = 1);
TDateTime IncHour(TDateTime value, int64_t hours = 1);
TDateTime IncMinute(TDateTime value, int64_t minutes = 1);
TDateTime IncSecond(TDateTime value, int64_t seconds = 1);
TDateTime StartOfTheMonth(TDateTime value);
TDateTime EndOfTheMonth(TDateTime value);  // last day, no time
int DaysBetween(TDateTime a, TDateTime b);  // whole days, never negative

// Texts in the program's fixed Japanese format: yyyy/mm/dd and h:nn:ss.
QString DateToStr(TDateTime value);
QString TimeToStr(TDateTime value);
QString DateTimeToStr(TDateTime value);  // the time part left out when it is 0
// Reads y/m/d (separator "/" or "-"; a two-digit year is taken in the window 1950-2049).
bool TryStrToDate(const QString& text, TDateTime& value);
TDateTime StrToDate(const QString& text);  // raises EConvertError
bool TryStrToTime(const QString& text, TDateTime& value);  // h:n[:s[.z]]
TDateTime StrToTime(const QString& text);
bool TryStrToDateTime(const QString& text, TDateTime& value);  // date, optionally blank and time
TDateTime StrToDateTime(const QString& text);
TDateTime StrToDateDef(const QString& text, TDateTime defaultValue);

// Conversions to Qt's types at the widget boundary.
QDate ToQDate(TDateTime value);
QDateTime ToQDateTime(TDateTime value);
TDateTime FromQDate(const QDate& date);
TDateTime FromQDateTime(const QDateTime& dateTime);
