#pragma once
// The salon's day as the clock finds it: the generated salons open at 10:00 and close at
// 19:00, and nothing of today lies after the current time.
//   - Attendance: every staff member who serves one of today's slips (settled or in the
//     shop) or has a reservation today clocked in at the half hour before the first slip,
//     09:30 at the latest; a card whose time has not come yet is not written, and before
//     the opening no card is. After closing (19:30 on) the cards are clocked out. On the
//     days before, every staff member who served one of the day's settled slips worked the
//     day through (09:30 to 19:30, a working shift), so each card carries its work minutes
//     against the shop's hours of the day, as the pages built on work time read them.
//   - Staff plans: every staff member with a reservation on a day of the reservation book
//     has a working shift (通常勤務) planned for that day, so the books and the reservation
//     dialog see the booked staff at work.
// Written through the day-records and schedule modules, after the slips and reservations.

#include "platform/rtl/DateUtils.h"

// Opening and closing of the generated salons, in minutes of the day.
inline constexpr int GenDataOpenMinute = 10 * 60;
inline constexpr int GenDataCloseMinute = 19 * 60;

// The time a check-in of today may have, or 0 when the salon is not open yet: `minutesAgo`
// before now (before the closing time once the salon is closed), not before the opening.
TDateTime GenDataTodayCheckInTime(TDateTime today, TDateTime now, int minutesAgo);
// Today's time cards as above; gives how many were written.
int GenDataWriteTodayAttendance(TDateTime today, TDateTime now);
// The time cards of the days first to last (before today) as above; gives how many.
int GenDataWritePastAttendance(TDateTime first, TDateTime last);
// The working shifts of the booked staff from first to last; gives how many plans were written.
int GenDataWriteStaffPlans(TDateTime first, TDateTime last);
