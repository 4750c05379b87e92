#pragma once
// The rules shared by the attendance pages: the cells of one card's row (the daily list and
// the monthly detail sheet show the same columns), the attendance period of a month with a
// closing day, and the summary text of a staff member's cards.

#include "frontdesk/staffplan/VesmarTimeCards.h"

#include <QString>
#include <QStringList>

class TShopDailyData;

// Columns of a card's row.
enum TAttendanceColumn : int {
  acStaff = 0,
  acShift = 1,
  acIn = 2,
  acOut = 3,
  acBreak = 4,
  acWorkTime = 5,
  acOpen = 6,
  acClose = 7,
  acWorkMinutes = 8,
  acAttendance = 9,
  acMemo = 10,
  acColumnCount = 11
};

// The headers of columns 0-10 of the daily list.
QStringList AttendanceHeaders();

// Columns 1-10 of a card's row (index 0 left empty). A card that is not Enabled fills
// nothing unless allCards is set (the monthly detail shows every card of the period); a
// closed shop day puts "定休日" into the opening column whatever the card. Gives the actual
// working minutes within the opening hours (0 on a closed day or without a day).
int FillAttendanceCells(const TTimeCard* card, const TShopDailyData* day, bool allCards, QStringList& cells);

// The attendance period of the month of the date: with a closing day 1-31 it ends on that
// day of the month (the month's last day when shorter) and starts on the day after the
// previous month's closing day, so consecutive periods never share a day; otherwise
// (closingDay outside 1-31) it is the calendar month.
void ComputeAttendancePeriod(int year, int month, int closingDay, TDateTime& start, TDateTime& end);

// "出勤 n日（遅刻 l回 早退 e回）欠勤 a日". Days present are the Enabled cards of a work
// shift on which the staff member came in; late, early and absent count Enabled cards.
QString AttendanceSummary(const TTimeCardList* cards);
