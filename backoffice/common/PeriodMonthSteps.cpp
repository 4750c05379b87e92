/*
 * Turns the month buttons and the month menu of a day-range page into a new period, which is
 * handed to the page's setPeriod callback; nothing is stored here. A step button goes through
 * MonthButtonStep and StepPeriodByMonth, a menu entry through ReadPeriodMonthChoice and
 * ApplyPeriodMonthChoice. Choosing another year rebuilds the same menu with the same handler and
 * opens it again.
 */
#include "backoffice/common/PeriodMonthSteps.h"

#include "reports/VesmarAnalyzeBaseTools.h"
#include "ui/controls/XvButton.h"
#include "ui/pages/FormCustomChild.h"

#include <QAction>
#include <QMenu>

// A sender that is null or not a TXvButton fails the cast and counts as a step back.
int MonthButtonStep(const QObject* sender) {
  const auto* button = qobject_cast<const TXvButton*>(sender);
  return button && button->Tag == 1 ? 1 : -1;
}

void StepPeriodByMonth(TDateTime& start, TDateTime& end, int step) {
  // Asked before end moves, because IncMonth cuts the day to the new month's length: an end of
  // 2023-02-28 becomes 03-28, which the flag lifts to 03-31. The start is not lifted, so 01-31
  // stepped forward and back arrives at 01-28.
  const bool monthEnd = SameDate(end, EndOfTheMonth(end));
  start = IncMonth(start, step);
  end = IncMonth(end, step);
  if (monthEnd) end = DateOf(EndOfTheMonth(end));
}

TPeriodMonthChoice ReadPeriodMonthChoice(const QAction* item) {
  TPeriodMonthChoice choice;
  if (!item) return choice;
  const int tag = MonthPopupItemTag(item);
  const QString hint = MonthPopupItemHint(item);
  if (tag == 1) {
    choice.Kind = TPeriodMonthChoice::OtherYear;
    choice.Year = MonthPopupHintYear(hint);
    return choice;
  }
  TDateTime first = 0;
  // An entry with another tag, or with a hint that is no date, stays None, and
  // ApplyPeriodMonthChoice then does nothing.
  if (tag != 0 || !TryStrToDate(hint, first)) return choice;
  choice.Kind = TPeriodMonthChoice::Month;
  choice.First = first;
  choice.Last = DateOf(EndOfTheMonth(first));
  return choice;
}

void ApplyPeriodMonthChoice(const QAction* item, QMenu* menu, QWidget* button, const std::function<void(int year)>& rebuild,
                            const TSetPeriod& setPeriod) {
  // The menu may be rebuilt below: the entry is read first.
  const TPeriodMonthChoice choice = ReadPeriodMonthChoice(item);
  if (choice.Kind == TPeriodMonthChoice::OtherYear) {
    rebuild(choice.Year);
    PopupUnder(menu, button);
  } else if (choice.Kind == TPeriodMonthChoice::Month) {
    setPeriod(choice.First, choice.Last);
  }
}

void StepPeriodByMonthButton(const QObject* sender, TDateTime start, TDateTime end, const TSetPeriod& setPeriod) {
  StepPeriodByMonth(start, end, MonthButtonStep(sender));
  setPeriod(start, end);
}

namespace {

void BuildPeriodMonthMenu(QMenu* menu, QWidget* button, int year, QObject* context, const TSetPeriod& setPeriod) {
  // The handler outlives this call, so it captures by value. For another year it calls this
  // function again with the same callbacks.
  BuildMonthPopupItems(menu, year, {}, 0, context, [menu, button, context, setPeriod](QAction* item) {
    ApplyPeriodMonthChoice(
        item, menu, button, [=](int other) { BuildPeriodMonthMenu(menu, button, other, context, setPeriod); }, setPeriod);
  });
}

}  // namespace

void OpenPeriodMonthMenu(QMenu* menu, QWidget* button, int year, QObject* context, const TSetPeriod& setPeriod) {
  BuildPeriodMonthMenu(menu, button, year, context, setPeriod);
  PopupUnder(menu, button);
}

TPeriodMonthButtons MakePeriodMonthButtons(QWidget* panel, QWidget* page, const QString& prevCaption,
                                           const QString& nextCaption, int stepWidth,
                                           const std::function<void(QObject* sender)>& onStep,
                                           const std::function<void()>& onDirect) {
  TPeriodMonthButtons b;
  b.Prev = MakeAnalyzeButton(panel, "ButtonPrevMonth", prevCaption, 0, stepWidth);
  b.Next = MakeAnalyzeButton(panel, "ButtonNextMonth", nextCaption, 1, stepWidth);
  b.Direct = MakeAnalyzeButton(panel, "ButtonMonthDirect", QStringLiteral("月を指定"), 0, 80);
  SetControlHint(b.Prev, QStringLiteral("集計期間を1ヶ月分戻します"));
  SetControlHint(b.Next, QStringLiteral("集計期間を1ヶ月分進めます"));
  SetControlHint(b.Direct, QStringLiteral("表示する月を直接指定します"));
  b.Prev->OnClick = onStep;
  b.Next->OnClick = onStep;
  b.Direct->OnClick = [onDirect](QObject*) { onDirect(); };
  b.Popup = new QMenu(page);
  b.Popup->setObjectName(QStringLiteral("PopupMonth"));
  return b;
}
