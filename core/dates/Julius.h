#pragma once
// Day arithmetic under the holiday calendars: Julian day numbers (whole days; 2000-01-01 is
// 2451545), conversion to and from calendar dates on both sides of the 1582 reform, weekday,
// leap years, month lengths, the Japanese equinox days and the old lunisolar calendar with
// the rokuyo derived from it.
//
// The formulas keep the floating-point steps of the original routines on purpose: the
// equinox days they give are the ones the shops' calendars have always shown.
// Weekdays run 1 = Sunday ... 7 = Saturday.
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Raised for the ten dates that do not exist at the calendar reform (1582-10-05 .. 10-14).
VESMAR_DECLARE_EXCEPTION(EJuliusError, Exception)

int32_t DateToJuliusDay(int32_t year, uint8_t month, uint8_t day);
void JuliusDayToDate(int32_t jd, int32_t& year, uint8_t& month, uint8_t& day);
int32_t JulianCalendarToJuliusDay(int32_t year, uint8_t month, uint8_t day);
int32_t GregorianToJuliusDay(int32_t year, uint8_t month, uint8_t day);
void JuliusDayToJulianCalendar(int32_t jd, int32_t& year, uint8_t& month, uint8_t& day);
void JuliusDayToGregorian(int32_t jd, int32_t& year, uint8_t& month, uint8_t& day);
int32_t DateTimeToJuliusDay(TDateTime value);

int JuliusDayOfWeek(int32_t jd);  // 1 = Sunday ... 7 = Saturday
bool JuliusIsLeapYear(int32_t year);
int JuliusDaysInMonth(int32_t year, uint8_t month);
bool JuliusIsValidDate(int32_t year, uint8_t month, uint8_t day);

int32_t VernalEquinoxJuliusDay(int32_t year);
int32_t AutumnalEquinoxJuliusDay(int32_t year);
bool IsVernalEquinoxDay(int32_t year, uint8_t month, uint8_t day);
bool IsAutumnalEquinoxDay(int32_t year, uint8_t month, uint8_t day);

// One month of the old calendar: its first day and its number (1-12, 100 + n for the
// leap n-th month).
struct TJDOldMonth {
  int32_t StartDay = 0;
  uint8_t Month = 0;
};

// The old-month table, read once from the JDOLDCAL text (lines "StartDay,Month", CR LF) and
// kept for the whole run. The last line only closes the table.
const std::vector<TJDOldMonth>& OldMonthTable();
// Parses a JDOLDCAL text; a malformed line raises EConvertError.
std::vector<TJDOldMonth> ParseOldMonthTable(const QString& text);
// The shipped JDOLDCAL text.
QString OldCalendarResourceText();

// Old month and day of a day number; 0 and 0 outside the table.
void GetOldCalendarDate(int32_t jd, uint8_t& month, uint8_t& day);
// Index into RokuyoNames: 1 "先勝" ... 6 "赤口", 0 outside the table.
int GetRokuyo(int32_t jd);
const QStringList& RokuyoNames();
