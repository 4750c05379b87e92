/*
 * Creates the tool buttons, period bar and day bar of the report pages, runs their month menu and
 * moves a period by months. The bar builders return their controls in a struct, and the page must
 * place the panel and connect the date pickers and step buttons itself; only the preview, print
 * and export buttons get their click handlers here. In the month menu a year entry rebuilds the
 * menu and opens it again under the same button, while a month entry ends the choice by passing
 * the first day of that month to onMonth.
 */
#include "reports/VesmarReportBars.h"

#include "reports/VesmarAnalyzeBaseTools.h"
#include "ui/controls/XvButton.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/pages/FormCustomChild.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>

// Preview takes the place order although it starts hidden, so Print is at order + 1 and Export at
// order + 2. Without onExport no export button is made and tools.Export keeps its initial value,
// which a page must allow for.
TReportToolButtons MakeReportToolButtons(QWidget* toolBar, int order, const std::function<void()>& onPrint,
                                         const std::function<void()>& onExport, const QString& printHint) {
  TReportToolButtons tools;
  tools.Preview = MakeAnalyzeToolButton(toolBar, "ButtonPreview", QStringLiteral("プレビュー"),
                                        QStringLiteral("印刷イメージを表示します"), order);
  tools.Preview->hide();
  tools.Print = MakeAnalyzeToolButton(toolBar, "ButtonPrint", QStringLiteral("印刷実行"),
                                      printHint.isEmpty() ? QStringLiteral("表示している情報を印刷します") : printHint,
                                      order + 1);
  // Preview and Print run the same callback, which is not told which button was clicked. The
  // handlers hold copies of it, so whatever it captured must live as long as the buttons.
  tools.Preview->OnClick = [onPrint](QObject*) { onPrint(); };
  tools.Print->OnClick = [onPrint](QObject*) { onPrint(); };
  if (onExport) {
    tools.Export = MakeAnalyzeToolButton(toolBar, "ButtonExport", QStringLiteral("エクスポート"),
                                         QStringLiteral("表示している情報を別形式のファイルとして保存します"), order + 2);
    tools.Export->OnClick = [onExport](QObject*) { onExport(); };
  }
  return tools;
}

TReportPeriodBar MakeReportPeriodBar(QWidget* parent, const char* panelName, bool monthDirect,
                                     const QString& startCaption) {
  TReportPeriodBar bar;
  bar.Panel = new QWidget(parent);
  bar.Panel->setObjectName(QString::fromLatin1(panelName));
  bar.Row = new QHBoxLayout(bar.Panel);
  bar.Row->setContentsMargins(8, 3, 8, 3);
  bar.LabelStart = MakeAnalyzeLabel(bar.Panel, "LabelTermTitle",
                                    startCaption.isEmpty() ? QStringLiteral("集計期間　開始日") : startCaption);
  bar.StartDate = MakeAnalyzePicker(bar.Panel, "DBoxStartDate");
  bar.LabelEnd = MakeAnalyzeLabel(bar.Panel, "LabelTermEnd", QStringLiteral("～　終了日"));
  bar.EndDate = MakeAnalyzePicker(bar.Panel, "DBoxEndDate");
  // The tags let one handler serve both pickers: 0 is the start date, 1 the end date.
  bar.StartDate->setProperty("Tag", 0);
  bar.EndDate->setProperty("Tag", 1);
  bar.PrevMonth = MakeAnalyzeButton(bar.Panel, "ButtonPrevMonth", QStringLiteral("1ヶ月戻る"), 0, 80);
  bar.NextMonth = MakeAnalyzeButton(bar.Panel, "ButtonNextMonth", QStringLiteral("1ヶ月進む"), 1, 80);
  SetControlHint(bar.PrevMonth, QStringLiteral("集計期間を1ヶ月分戻します"));
  SetControlHint(bar.NextMonth, QStringLiteral("集計期間を1ヶ月分進めます"));
  for (QWidget* w : std::initializer_list<QWidget*>{bar.LabelStart, bar.StartDate, bar.LabelEnd, bar.EndDate})
    bar.Row->addWidget(w);
  for (TXvButton* b : {bar.PrevMonth, bar.NextMonth}) {
    // Fixes the size the button was created with, so that the row layout neither stretches nor
    // shrinks it.
    b->setFixedSize(b->size());
    bar.Row->addWidget(b);
  }
  // MonthDirect is assigned only on this path; a page that passes false must not rely on it.
  if (monthDirect) {
    bar.MonthDirect = MakeAnalyzeButton(bar.Panel, "ButtonMonthDirect", QStringLiteral("月を指定"), 0, 92);
    SetControlHint(bar.MonthDirect, QStringLiteral("表示する月を直接指定します"));
    bar.MonthDirect->setFixedSize(bar.MonthDirect->size());
    bar.Row->addWidget(bar.MonthDirect);
  }
  return bar;
}

// Names, captions and hints come from the caller, because the bar does not know how far a step
// goes; the page's click handlers decide that.
TReportDayBar MakeReportDayBar(QWidget* parent, const char* panelName, const TReportDayButtons& buttons) {
  TReportDayBar bar;
  bar.Panel = new QWidget(parent);
  bar.Panel->setObjectName(QString::fromLatin1(panelName));
  bar.Row = new QHBoxLayout(bar.Panel);
  bar.Row->setContentsMargins(8, 3, 8, 3);
  bar.Date = new TDateTimePicker(bar.Panel);
  bar.Date->setObjectName(QStringLiteral("DBoxDate"));
  // The quoted characters are literal text, and m and d have no leading zero: 5 March 2024 shows
  // as 2024年3月5日(火) with Japanese day names.
  bar.Date->SetFormat(QStringLiteral("yyyy\"年\"m\"月\"d\"日\"(ddd)"));
  bar.Date->setMinimumWidth(150);
  bar.Prev = MakeAnalyzeButton(bar.Panel, buttons.PrevName, buttons.PrevCaption, 0, 64);
  bar.Next = MakeAnalyzeButton(bar.Panel, buttons.NextName, buttons.NextCaption, 1, 64);
  SetControlHint(bar.Prev, buttons.PrevHint);
  SetControlHint(bar.Next, buttons.NextHint);
  bar.Row->addWidget(bar.Date);
  for (TXvButton* b : {bar.Prev, bar.Next}) {
    b->setFixedSize(b->size());
    bar.Row->addWidget(b);
  }
  return bar;
}

void BuildReportMonthMenu(QMenu* menu, QWidget* button, int year, QObject* context,
                          const std::function<void(TDateTime first)>& onMonth) {
  // The menu can outlive the button, so the handler holds a guarded pointer. Once the button is
  // gone, a year entry does nothing, but a month entry still reports its month.
  QPointer<QWidget> under(button);
  BuildMonthPopupItems(menu, year, {}, 0, context, [menu, under, context, onMonth](QAction* item) {
    const QString hint = MonthPopupItemHint(item);
    // Tag 1 marks a year entry, whose hint yields the year to show next. For other entries the
    // hint is read as a date.
    if (MonthPopupItemTag(item) == 1) {
      if (under) PopupReportMonthMenu(menu, under, MonthPopupHintYear(hint), context, onMonth);
      return;
    }
    TDateTime first = 0;
    // A hint that is not a date is ignored without calling onMonth. A date inside a month is
    // brought to its first day, so 15 March is passed on as 1 March.
    if (TryStrToDate(hint, first)) onMonth(StartOfTheMonth(first));
  });
}

void PopupReportMonthMenu(QMenu* menu, QWidget* button, int year, QObject* context,
                          const std::function<void(TDateTime first)>& onMonth) {
  // The menu is rebuilt before it opens, so it shows the requested year and its entries call the
  // onMonth given here.
  BuildReportMonthMenu(menu, button, year, context, onMonth);
  PopupUnder(menu, button);
}

void ShiftSheetTermByMonths(TDateTime& start, TDateTime& end, int months) {
  const bool endOfMonth = DateOf(end) == EndOfTheMonth(end);
  // A negative months moves back. IncMonth keeps the day number but cuts it to the length of the
  // target month: 31 January moved by 1 becomes the last day of February, and moving back does not
  // restore the 31st.
  start = IncMonth(start, months);
  end = endOfMonth ? EndOfTheMonth(IncMonth(StartOfTheMonth(end), months)) : IncMonth(end, months);
}
