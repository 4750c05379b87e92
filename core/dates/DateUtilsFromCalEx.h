#pragma once
// The national-holiday calendar and the test of a shop's own holiday rules, for every part
// of the program that needs to know whether a day is a holiday (shop days, day records).
//
// The national calendar holds the holidays of the Japanese law on national holidays as
// rule lines (NationalHolidayRules) with the equinox days, the substitute holidays and the
// citizens' holiday switched on. Both calendars are made on first use and live until the
// program ends; they are used from the main thread only.
#include "core/dates/HolidayCalendar.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"

#include <QString>
#include <QStringList>

// The built-in national-holiday rules (7-field lines), in the order they are added.
const QStringList& NationalHolidayRules();

THolidayCalendar& NationalHolidayCalendar();
THolidayCalendar& ListedHolidayCalendar();

// True when the national calendar gives the day any kind: Saturdays and Sundays, national
// holidays, equinox days, substitute holidays and the citizens' holiday.
bool IsNationalHoliday(TDateTime date);
// True when one of the rules names the day as a holiday (weekends, equinox days and
// substitute days do not count here).
bool IsListedHoliday(const TStringList& rules, TDateTime date);
bool IsListedHolidayText(const QString& rulesText, TDateTime date);
