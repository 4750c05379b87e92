#pragma once
// The month buttons and the month menu of the back office's day-range pages (the shop daily
// total in period mode, the daily total list), so that both step and choose months alike:
//   - one month back or forward: both ends move by a month; an end on the last day of its
//     month stays on the last day of the new month (01-31..02-29 back gives 12-31..01-31);
//   - the month menu (BuildMonthPopupItems without extra entries): a month chooses its first
//     to its last day, "前の年"/"次の年" open the menu again on that year.

#include "platform/rtl/DateUtils.h"

#include <functional>

class QAction;
class QMenu;
class QObject;
class QWidget;
class TXvButton;

// The step of a month button: +1 for the button of Tag 1, else -1.
int MonthButtonStep(const QObject* sender);
// Moves the period one month back (step < 0) or forward.
void StepPeriodByMonth(TDateTime& start, TDateTime& end, int step);

// What an entry of the month menu asks for.
struct TPeriodMonthChoice {
  enum TKind { None, Month, OtherYear } Kind = None;
  TDateTime First = 0;  // Month: the month's first and last day
  TDateTime Last = 0;
  int Year = 0;  // OtherYear: the year of the menu to open
};
TPeriodMonthChoice ReadPeriodMonthChoice(const QAction* item);
using TSetPeriod = std::function<void(TDateTime first, TDateTime last)>;
// Runs the entry's choice: a month goes to setPeriod; another year is rebuilt (rebuild) and
// the menu opens again under the button.
void ApplyPeriodMonthChoice(const QAction* item, QMenu* menu, QWidget* button, const std::function<void(int year)>& rebuild,
                            const TSetPeriod& setPeriod);

// What the pages' buttons do:
// A month button (its Tag as MonthButtonStep reads it): the period start..end one month back
// or forward, given to setPeriod.
void StepPeriodByMonthButton(const QObject* sender, TDateTime start, TDateTime end, const TSetPeriod& setPeriod);
// "月を指定": the month menu of the year, built and opened under the button; its entries run
// through ApplyPeriodMonthChoice (its connections live with context).
void OpenPeriodMonthMenu(QMenu* menu, QWidget* button, int year, QObject* context, const TSetPeriod& setPeriod);

// The month buttons of a day-range page: "…戻る" (Tag 0) and "…進む" (Tag 1) of the given
// captions and width, "月を指定" (80 wide) with their hints, each click handed to onStep
// (with the button) or onDirect, and the page's empty month menu "PopupMonth".
struct TPeriodMonthButtons {
  TXvButton* Prev = nullptr;
  TXvButton* Next = nullptr;
  TXvButton* Direct = nullptr;
  QMenu* Popup = nullptr;
};
TPeriodMonthButtons MakePeriodMonthButtons(QWidget* panel, QWidget* page, const QString& prevCaption,
                                           const QString& nextCaption, int stepWidth,
                                           const std::function<void(QObject* sender)>& onStep,
                                           const std::function<void()>& onDirect);
