#pragma once
// Staff attendance records: the time card of one staff member on one day (TTimeCard), the
// planned day of a staff member (TStaffSchedule), all plans of one date
// (TDailyStaffSchedule) and their lists; the shift and attendance vocabularies; the two
// computations of worked time.
//
// Times of a card are times of day without seconds (a stored time is always a whole minute
// of the day without a date); durations are fractions of a day, minute counts integers.
// The rules of the computations come from [TimeCard] of the settings (Environment->TimeCard):
// rounding of the in and out times, the work shifts, the fixed-minutes rule and the default
// break. The records carry no storage code: the day-records module stores the cards, the
// schedule module (VesmarScheduleDm.h) the plans.

#include "core/model/NumberedObjects.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QString>

#include <cstdint>
#include <memory>

class TStaff;
class TShop;
class TShopDailyData;

// ---- shifts (0-7) and attendance kinds (0-7) ----
QString GetShiftCaption(int shift);  // [TimeCard_ShiftCaptions] or the built-in caption
QString GetShiftMark(int shift);     // [TimeCard_ShiftMarks] or the built-in mark
QString AttendanceLongName(int kind);   // empty above 7
QString AttendanceShortName(int kind);  // empty above 7
// Clears the list and adds the eight captions / long names, each with its number as object.
int FillShiftCaptions(TStringList* strings);
int FillAttendanceNames(TStringList* strings);
// A shift in [TimeCard] WorkDayShift (shift numbers above 7 never are).
bool IsWorkShiftNumber(int shift);

// ---- times ----
// The time of day of the value with seconds and milliseconds dropped.
TDateTime TruncTimeToMinute(TDateTime value);
// Minute of the day (hour * 60 + minute) of the time of day of the value.
int MinuteOfDay(TDateTime value);
// Rounds to a multiple of step minutes (of the minute of the hour): type 1 up, 2 down, one
// minute at a time, at most 61 tries; type 0 or a step outside 1-60 leaves the time as it is.
TDateTime RoundTimeToStep(int roundType, int stepMinutes, TDateTime value);
// The fixed-minutes rule of [TimeCard] (FixType 1): from FixBase minutes on, FixedMinutes
// are added; a negative result becomes 0 (also with the rule off).
int ApplyFixedMinutes(int minutes);
TDateTime ApplyFixedMinutesToTime(TDateTime duration);
QString FormatDurationHM(TDateTime duration);  // "9:05"
QString FormatMinutesHM(int minutes, const QString& hourFormat, const QString& minuteFormat);
double DurationToHours(TDateTime duration);
int DateToID(TDateTime date);  // yyyymmdd

class TTimeCard : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TTimeCard)
 public:
  // A card of the staff member on the date: Shop = CurrentShop, else the staff member's
  // shop; then Clear.
  static std::unique_ptr<TTimeCard> NewCard(TStaff* staff, TDateTime date);
  void Create() override;
  virtual void CreateCard(TStaff* staff, TDateTime date);

  // Times 0, shift 0, attendance 0, Enabled false, the default break of the settings.
  void Clear();
  void SetInTime(TDateTime value);
  void SetOutTime(TDateTime value);
  void SetShift(int shift);
  TDateTime InTime() const { return FInTime; }
  TDateTime OutTime() const { return FOutTime; }
  uint8_t Shift() const { return FShift; }

  bool IsWorkShift() const { return IsWorkShiftNumber(FShift); }
  // Work shift, attendance neither 3 nor 5, and an in time after 00:00.
  bool HasCameIn() const;
  // Came in, and no out time after the in time.
  bool IsInShop() const;
  // The worked time (duration), rounded, fixed-minutes rule, break taken off; 0 when none.
  TDateTime GetWorkTime() const;
  // Worked minutes cut to the shop day's opening hours.
  int GetWorkMinutesForDay(const TShopDailyData* day) const;
  QString GetAttendanceName(bool shortName) const;

  virtual void UpdateEnabled();
  void Assign(const TNumberedObject* source) override;
  QString GetDescription() const override;

  TDateTime Date = 0;
  TStaff* Staff = nullptr;  // not owned
  TShop* Shop = nullptr;    // not owned
  uint8_t Attendance = 0;
  QString Memo;
  int BlunkMinutes = 0;

 protected:
  // The name, shop and date at the head of both descriptions.
  QString DescriptionHead() const;
  uint8_t FShift = 0;
  TDateTime FInTime = 0;
  TDateTime FOutTime = 0;
};

// The planned day of a staff member: shift and memo; Enabled when stored.
class TStaffSchedule : public TTimeCard {
  VESMAR_NUMBERED_CLASS(TStaffSchedule)
 public:
  static std::unique_ptr<TStaffSchedule> NewSchedule(TStaff* staff, TDateTime date);
  void UpdateEnabled() override {}
  QString GetDescription() const override;
};

class TTimeCardList : public TTypedNumberedList<TTimeCard> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  TTimeCard* FindByDate(TDateTime date) const;
  TDateTime GetTotalWorkTime() const;
  int CountByAttendance(int kind, bool enabledOnly) const;
  int CountByShift(int shift) const;
  int CountWorkedDays() const;
};

class TStaffScheduleList : public TTypedNumberedList<TStaffSchedule> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  TStaffSchedule* FindByStaff(int staffID) const;
};

class TStaffList;

class TDailyStaffSchedule : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TDailyStaffSchedule)
 public:
  static std::unique_ptr<TDailyStaffSchedule> NewDay(TDateTime date);
  void Create() override;
  void SetDate(TDateTime date);
  TStaffScheduleList* Schedules() const { return FSchedules.get(); }
  TDateTime Date = 0;

 private:
  std::unique_ptr<TStaffScheduleList> FSchedules;
};

class TDailyStaffScheduleList : public TTypedNumberedList<TDailyStaffSchedule> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  TDailyStaffSchedule* FindByDate(TDateTime date) const;
  // One day per date from first to last (the first always), each with a new plan per member
  // of the staff list (none without a list).
  void BuildRange(const TStaffList* staffs, TDateTime first, TDateTime last);
};

// The time cards of the current day shown by the today page (owning).
extern TTimeCardList* TodayTimeCards;
