/*
 * Turns time cards into display text and works out attendance periods, with no state and no
 * database access. FillAttendanceCells builds one row and returns the minutes that callers add up,
 * while AttendanceSummary counts over a whole list. The attendance codes used here are 1 late, 2
 * early and 5 absent.
 */
#include "frontdesk/attendance/AttendanceRows.h"

#include "core/model/ShopDailyClasses.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"

#include <algorithm>

// The order must follow TAttendanceColumn, because the detail grid picks its headers by column
// number.
QStringList AttendanceHeaders() {
  return {QStringLiteral("スタッフ"), QStringLiteral("勤務形態"), QStringLiteral("出勤"),
          QStringLiteral("退出"),     QStringLiteral("休憩[分]"), QStringLiteral("勤務時間"),
          QStringLiteral("開店"),     QStringLiteral("閉店"),     QStringLiteral("実働時間"),
          QStringLiteral("勤務状況"), QStringLiteral("備考")};
}

int FillAttendanceCells(const TTimeCard* card, const TShopDailyData* day, bool allCards, QStringList& cells) {
  cells = QStringList();
  for (int i = 0; i < acColumnCount; ++i) cells.append(QString());
  if (!card) return 0;
  const bool shown = allCards || card->GetEnabled();
  if (shown) {
    cells[acShift] = GetShiftCaption(card->Shift());
    // A shift that is not a working one, or attendance 3 or 5, puts a dash into columns 2 to 5 and
    // hides times that may still be on the card.
    if (!card->IsWorkShift() || card->Attendance == 3 || card->Attendance == 5) {
      for (int c = acIn; c <= acWorkTime; ++c) cells[c] = QStringLiteral("-");
    } else {
      if (card->InTime() > 0) cells[acIn] = FormatDurationHM(card->InTime());
      if (card->OutTime() > 0) cells[acOut] = FormatDurationHM(card->OutTime());
      if (const TDateTime worked = card->GetWorkTime(); worked > 0) cells[acWorkTime] = FormatDurationHM(worked);
      if (card->BlunkMinutes > 0)
        cells[acBreak] = FormatFloat(QStringLiteral("0"), static_cast<double>(card->BlunkMinutes)) + QStringLiteral("分");
    }
    cells[acAttendance] = card->GetAttendanceName(false);
    cells[acMemo] = card->Memo;
  }
  if (!day) return 0;
  // Tested before shown, so a closed day is labelled even when the card's own cells stay empty.
  if (day->Closed) {
    cells[acOpen] = QStringLiteral("定休日");
    return 0;
  }
  if (!shown) return 0;
  cells[acOpen] = FormatDurationHM(day->OpenTime);
  cells[acClose] = FormatDurationHM(day->CloseTime);
  const int minutes = card->GetWorkMinutesForDay(day);
  if (minutes > 0) cells[acWorkMinutes] = FormatMinutesHM(minutes, QStringLiteral("0:"), QStringLiteral("00"));
  // Negative minutes become 0, so callers can add the result without a check.
  return std::max(minutes, 0);
}

// Closing day 20 for January 2024 gives 21 December 2023 to 20 January 2024. Closing day 31 for
// March 2023 is cut to 28 in February, so the period runs from 1 to 31 March.
void ComputeAttendancePeriod(int year, int month, int closingDay, TDateTime& start, TDateTime& end) {
  if (closingDay < 1 || closingDay > 31) {
    start = EncodeDate(year, month, 1);
    end = EncodeDate(year, month, DaysInAMonth(year, month));
    return;
  }
  end = EncodeDate(year, month, std::min(closingDay, DaysInAMonth(year, month)));
  const int prevYear = month == 1 ? year - 1 : year;
  const int prevMonth = month == 1 ? 12 : month - 1;
  start = EncodeDate(prevYear, prevMonth, std::min(closingDay, DaysInAMonth(prevYear, prevMonth))) + 1;
}

// A null list gives the same text with zeros. Late and early days are counted separately from the
// days present, so one card can count in both.
QString AttendanceSummary(const TTimeCardList* cards) {
  int present = 0;
  if (cards)
    for (const TTimeCard* card : *cards)
      if (card->GetEnabled() && card->HasCameIn()) ++present;
  const int absent = cards ? cards->CountByAttendance(5, true) : 0;
  const int late = cards ? cards->CountByAttendance(1, true) : 0;
  const int early = cards ? cards->CountByAttendance(2, true) : 0;
  return QStringLiteral("出勤 ") + QString::number(present) + QStringLiteral("日（遅刻 ") + QString::number(late) +
         QStringLiteral("回 早退 ") + QString::number(early) + QStringLiteral("回）") + QStringLiteral("欠勤 ") +
         QString::number(absent) + QStringLiteral("日");
}
