#pragma once
// The weekday and time-slot module: how the settled visits of a period spread over the
// weekdays and over the slots of the business day.
//
// WeekList and TimeList are the two key lists the results are keyed by; they live as long
// as the program. WeekList: the seven weekdays, ID 1 (Sunday) to 7 (Saturday), captions
// "日" to "土". TimeList: one record per slot, ID the start as hhnn (9:30 is 930), caption
// the start in the long time format, ascending.
//
// GetWeekTotal: per weekday element Tag the business days (dates with at least one slip),
// Value the slips, Value2 the technique sales as entered. The staff filter reads the slip's
// own staff member.
//
// GetTimeDistribution: per slot element Value the slips present in the slot, summed over the
// days, Value2 the number of business days (the same in every slot). A slip counts only with
// an in-time and on a weekday of the set; it is present in every slot from its in-time
// rounded down to the interval up to (not including) its out-time rounded up; without an
// out-time it is in no slot, though its day counts. The staff filter reads the staff member
// of visit type 1.

#include "core/model/NumberedObjects.h"
#include "core/model/ValueTables.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/rtl/DateUtils.h"

#include <QSet>

#include <memory>

extern TNumberedList* WeekList;
extern TNumberedList* TimeList;

// The weekday's full name, 1 "日曜日" to 7 "土曜日".
QString WeekdayLongName(int weekday);

class TDModuleTimeDistribution : public TDModuleCustom {
 public:
  TDModuleTimeDistribution();
  ~TDModuleTimeDistribution() override;

  // The seven weekdays from the given one, wrapping after 7 to 1.
  void MakeWeekList(int firstWeekday);
  // A slot at startTime and at every interval after it up to endTime (included when it falls
  // on a step); at least the first.
  void MakeTimeList(int interval, TDateTime startTime, TDateTime endTime);
  // staffID 0 or below: every staff member. The caller owns the lines.
  std::unique_ptr<TValueLine> GetWeekTotal(int startShopID, int endShopID, int staffID, TDateTime startDate,
                                           TDateTime endDate);
  std::unique_ptr<TValueLine> GetTimeDistribution(int startShopID, int endShopID, TDateTime startDate,
                                                  TDateTime endDate, int interval, const QSet<int>& weekdays,
                                                  int staffID);

  // Minutes since midnight of a slot's ID (hhnn).
  static int SlotMinutes(int id) { return id / 100 * 60 + id % 100; }

  TQuery& QueryTool;
};

TDModuleTimeDistribution* GetDModuleTimeDistribution();
