#pragma once
// The holiday engine of the month calendars: two lists of holiday rule lines (holidays and
// special days) plus the automatic rules of Japanese law (equinox days, substitute holidays,
// the citizens' holiday between two holidays) classify each day.
//
// Rule lines are comma text (a field may be quoted; an unquoted blank also ends a field;
// empty fields between commas count). The number of fields selects the form:
//   3  Month,Day,Name
//   4  Month,WeekNo,DayOfWeek,Name
//   5  Year,Mode,Month,Day,Name              Mode "0" only Year, "1" up to Year, "2" from Year
//   6  Year,Mode,Month,WeekNo,DayOfWeek,Name
//   7  FirstYear,LastYear,Month,Day,DayOfWeek,WeekNo,Name   (empty fields: no condition)
// Other counts are ignored. DayOfWeek 1 = Sunday ... 7 = Saturday; WeekNo n is days
// 7(n-1)+1 .. 7n of the month. A non-numeric numeric field raises EConvertError.
//
// The month calendar control (ui/dates/CalEx.h) draws with one of these; the national
// calendar and the listed-holiday test (DateUtilsFromCalEx.h) use them without a window.
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum TDayKind : unsigned {
  dkSunday = 1,
  dkSaturday = 2,
  dkHoliday = 4,
  dkSubstitute = 8,
  dkSpecial = 16,
};
using TDayKinds = unsigned;  // a set of TDayKind bits

enum TDayOfWeek { dowSun, dowMon, dowTue, dowWed, dowThu, dowFri, dowSat };

// One parsed rule line.
class TBinaryDayListItem {
 public:
  static constexpr int32_t NotSet = INT32_MIN;
  virtual ~TBinaryDayListItem() = default;
  virtual bool Matches(int32_t year, uint8_t month, uint8_t day) const;

  uint8_t Day = 0;
  uint8_t Month = 0;
  uint8_t DayOfWeek = 0;
  uint8_t WeekNo = 0;
  int32_t FirstYear = NotSet;
  int32_t LastYear = NotSet;
  QString Name;
};

// Splits a rule line into its fields as comma text.
QStringList SplitDayRuleLine(const QString& line);
// The parsed item of one line; nil for a line of fewer than 3 or more than 7 fields.
std::unique_ptr<TBinaryDayListItem> ParseDayRuleLine(const QString& line);

class THolidayCalendar : public TObject {
 public:
  THolidayCalendar();
  ~THolidayCalendar() override;
  THolidayCalendar(const THolidayCalendar&) = delete;
  THolidayCalendar& operator=(const THolidayCalendar&) = delete;

  const TStringList& HolidayList() const { return FHolidayList; }
  const TStringList& SpecialDayList() const { return FSpecialDayList; }
  // Copy the given lines; the parsed items are rebuilt and OnChanged runs.
  void SetHolidayList(const TStringList& lines);
  void SetSpecialDayList(const TStringList& lines);
  // Direct edits of the lists rebuild the parsed items too.
  TStringList& HolidayLines() { return FHolidayList; }
  TStringList& SpecialDayLines() { return FSpecialDayList; }

  bool AutoEquinox() const { return FAutoEquinox; }
  void SetAutoEquinox(bool value);
  // Substitute holidays: up to 2006 the Monday after a Sunday holiday; from 2007 the first
  // day after a Sunday holiday that is no holiday itself (the law since 1973-04-12).
  bool AutoFurikae() const { return FAutoFurikae; }
  void SetAutoFurikae(bool value);
  // The citizens' holiday (国民の休日): a day between two holidays (since 1985-12-27; up to
  // 2006 not on a Sunday or a substitute holiday).
  bool AutoKokumin() const { return FAutoKokumin; }
  void SetAutoKokumin(bool value);

  virtual void RebuildDayLists();
  virtual TDayKinds GetDayKind(int32_t year, uint8_t month, uint8_t day) const;
  // Comma text of the day's names: special days, holidays, equinox, 振替休日, 国民の休日.
  virtual QString GetDayNames(int32_t year, uint8_t month, uint8_t day) const;
  // Resolves a 3- to 6-field rule for one year. Month holds a wanted month on entry (0 any);
  // without a date the outputs are Month 13, Day 32 and an empty Name.
  virtual void DecodeDayRule(const QString& line, int32_t year, uint8_t& month, uint8_t& day,
                             QString& name) const;

  // Runs after every change that alters the day kinds (the control redraws).
  std::function<void()> OnChanged;

 protected:
  // A holiday of the rule lists or an equinox day (what substitutes and the citizens'
  // holiday are derived from).
  bool IsRuleHoliday(int32_t jd) const;
  bool IsSubstituteDay(int32_t jd) const;
  bool IsKokuminDay(int32_t jd) const;
  void Changed();

 private:
  void HookLists();
  TStringList FHolidayList;
  TStringList FSpecialDayList;
  bool FAutoEquinox = true;
  bool FAutoFurikae = true;
  bool FAutoKokumin = true;
  std::vector<std::unique_ptr<TBinaryDayListItem>> FHolidayItems;
  std::vector<std::unique_ptr<TBinaryDayListItem>> FSpecialItems;
};
