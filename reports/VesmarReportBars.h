#pragma once
// The bands a report page builds when it does not stand on one of the two base pages (the
// chains' pages with a period or a day of their own): its print and export tool buttons, its
// period band with the month steps and the month menu, its day band. Every such page builds
// them here, so they look and behave alike; the base pages keep the same captions and steps.
//
//   tool buttons   "プレビュー" (hidden: the print dialog previews), "印刷実行" and
//                  "エクスポート", in that order from the page's help-context order on;
//                  プレビュー and 印刷実行 run the page's print, エクスポート its export.
//   period band    "集計期間　開始日" [picker] "～　終了日" [picker] "1ヶ月戻る" (Tag 0)
//                  "1ヶ月進む" (Tag 1) and, when asked, "月を指定" with the month menu, on a
//                  row the page may add to (its shop selector, a button of its own).
//   day band       the day's picker "yyyy年m月d日(ddd)", the previous day (Tag 0) and the
//                  next day (Tag 1), on a row the page may add to.
//   month menu     PopupReportMonthMenu: the months of a year under a button; "前の年" and
//                  "次の年" show the menu again for that year, a month gives its first day.
//   month steps    ShiftSheetTermByMonths moves a period by whole months; an end on the last
//                  day of its month stays on the last day of the new month.

#include "platform/rtl/DateUtils.h"

#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;
class QMenu;
class QObject;
class QWidget;
class TDateTimePicker;
class TXvButton;

struct TReportToolButtons {
  TXvButton* Preview = nullptr;
  TXvButton* Print = nullptr;
  TXvButton* Export = nullptr;  // none when the page exports nothing
};

// The tool buttons on the page's tool bar, with their help-context order from `order` on.
// Without onExport the page gets no エクスポート; printHint replaces the print button's hint.
TReportToolButtons MakeReportToolButtons(QWidget* toolBar, int order, const std::function<void()>& onPrint,
                                         const std::function<void()>& onExport = {},
                                         const QString& printHint = QString());

struct TReportPeriodBar {
  QWidget* Panel = nullptr;
  QHBoxLayout* Row = nullptr;
  QLabel* LabelStart = nullptr;  // "LabelTermTitle"
  TDateTimePicker* StartDate = nullptr;  // "DBoxStartDate"
  QLabel* LabelEnd = nullptr;  // "LabelTermEnd"
  TDateTimePicker* EndDate = nullptr;  // "DBoxEndDate"
  TXvButton* PrevMonth = nullptr;  // "ButtonPrevMonth", Tag 0
  TXvButton* NextMonth = nullptr;  // "ButtonNextMonth", Tag 1
  TXvButton* MonthDirect = nullptr;  // "ButtonMonthDirect"; none unless asked for
};

// The period band as a panel of the parent named panelName; startCaption replaces
// "集計期間　開始日" where the page says the period elsewhere.
TReportPeriodBar MakeReportPeriodBar(QWidget* parent, const char* panelName, bool monthDirect,
                                     const QString& startCaption = QString());

struct TReportDayBar {
  QWidget* Panel = nullptr;
  QHBoxLayout* Row = nullptr;
  TDateTimePicker* Date = nullptr;  // "DBoxDate"
  TXvButton* Prev = nullptr;  // Tag 0
  TXvButton* Next = nullptr;  // Tag 1
};

// The names, captions and hints of a day band's two buttons.
struct TReportDayButtons {
  const char* PrevName = "ButtonPrev";
  QString PrevCaption = QStringLiteral("前の日");
  QString PrevHint = QStringLiteral("前の日を表示します");
  const char* NextName = "ButtonNext";
  QString NextCaption = QStringLiteral("次の日");
  QString NextHint = QStringLiteral("次の日を表示します");
};

// The day band as a panel of the parent named panelName.
TReportDayBar MakeReportDayBar(QWidget* parent, const char* panelName, const TReportDayButtons& buttons = {});

// Fills the menu with the months of the year and opens it under the button; a month chosen
// gives its first day to onMonth, "前の年" / "次の年" open the menu again for that year.
void PopupReportMonthMenu(QMenu* menu, QWidget* button, int year, QObject* context,
                          const std::function<void(TDateTime first)>& onMonth);
// Fills the menu as above without opening it (a page that opens it itself).
void BuildReportMonthMenu(QMenu* menu, QWidget* button, int year, QObject* context,
                          const std::function<void(TDateTime first)>& onMonth);

// Moves the period by whole months: an end on the last day of its month stays on the last
// day of the new month, any other end moves by the months as the start does.
void ShiftSheetTermByMonths(TDateTime& start, TDateTime& end, int months);
