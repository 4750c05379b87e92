#pragma once
// The drop-down calendar of the typed-column string grid (JrelStringGrid.h): a month grid,
// auto-repeating title buttons, the pop-up window and the bar with today's date in the era
// calendar. The grid's in-place editor assembles them with BuildCalendarPopup, opens and
// closes the pop-up and moves the date between the cell text and the calendar.
//
// The pop-up is a frameless tool window shown without activation (Qt::ToolTip,
// WA_ShowWithoutActivating, WindowDoesNotAcceptFocus), so the keyboard focus stays in the
// editor; nothing on it takes the focus.

#include "platform/rtl/Colors.h"
#include "platform/rtl/DateUtils.h"
#include "ui/controls/StringGrid.h"

#include <QFrame>
#include <QToolButton>

#include <functional>

class QLabel;

enum TJrelDayWeekName { Sun, Mon, Tue, Wed, Thu, Fri, Sat };

// Colours of a calendar column's drop-down calendar.
class TJrelMonthCalColors {
 public:
  TColor MonthFixedColor = clWhite;
  TColor MonthBackColor = clWhite;
  TColor SaturDayColor = 0xFF0000;
  TColor TitleBackColor = clActiveCaption;
  TColor TitleTextColor = clWhite;
  TColor WeekEndColor = 0x0000FF;
  TColor DayTextColor = clWindowText;
  void Assign(const TJrelMonthCalColors& source) { *this = source; }
};

class TJrelInplaceCalender : public TCustomGrid {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(QObject* Sender)>;

  explicit TJrelInplaceCalender(QWidget* parent = nullptr);

  TDateTime Date() const { return FDate; }
  void SetDate(TDateTime value);
  int Year() const { return YearOf(FDate); }
  void SetYear(int value);  // raises EConvertError when the day does not exist in that year
  int Month() const { return MonthOf(FDate); }
  void SetMonth(int value);  // the same rule as SetYear
  int Day() const { return DayOf(FDate); }
  void SetDay(int value);
  TJrelDayWeekName StartWeek() const { return FStartWeek; }
  void SetStartWeek(TJrelDayWeekName value);
  TColor DayTextColor() const { return FDayTextColor; }
  void SetDayTextColor(TColor value);
  TColor WeekEndColor() const { return FWeekEndColor; }
  void SetWeekEndColor(TColor value);
  TColor SaturDayColor() const { return FSaturDayColor; }
  void SetSaturDayColor(TColor value);
  // The number shown in column 0 of the first day row (1 or less).
  int MonthOffset() const { return FMonthOffset; }

  void NextMonth();
  void PrevMonth();
  void NextYear();
  void PrevYear();
  void ShiftMonths(int months);
  QString GetCellText(int col, int row) const;

  TNotifyEvent OnChange;

 protected:
  bool SelectCell(int col, int row) override;
  void DrawCell(QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState state) override;
  void Click() override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void LayoutMonth();
  void DoChange();
  int MonthLength() const { return DaysInAMonth(Year(), Month()); }

  TDateTime FDate = 0;
  int FMonthOffset = 1;
  TJrelDayWeekName FStartWeek = Mon;
  unsigned FWeekEnds = 1u << Sun;
  TColor FDayTextColor = clWindowText;
  TColor FWeekEndColor = 0x0000FF;
  TColor FSaturDayColor = 0xFF0000;
};

// Title button: repeats its click while held (first after 500 ms, then every 100 ms). A click
// that raises stops the repetition and passes the error on.
class TJrelSpeedButton : public QToolButton {
  Q_OBJECT

 public:
  explicit TJrelSpeedButton(QWidget* parent = nullptr);
  bool AutoRepeat() const { return autoRepeat(); }
  void SetAutoRepeat(bool value) { setAutoRepeat(value); }
  std::function<void()> OnClick;

 private:
  void DoClick();
};

class TJrelPopupPanel : public QFrame {
  Q_OBJECT

 public:
  explicit TJrelPopupPanel(QWidget* parent = nullptr);
};

class TJrelStatusPanel : public QFrame {
  Q_OBJECT

 public:
  explicit TJrelStatusPanel(QWidget* parent = nullptr);
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  std::function<void()> OnDblClick;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  QString FCaption;
};

// The title glyphs (10 x 10): "JRELPREVYEAR", "JRELPREVMONTH", "JRELNEXTMONTH", "JRELNEXTYEAR".
QPixmap JrelGlyph(const QString& name);

// Everything the pop-up holds, built anew for every opening and freed with the pop-up.
struct TJrelCalendarParts {
  TJrelPopupPanel* Popup = nullptr;
  QFrame* TitlePanel = nullptr;
  TJrelStatusPanel* StatusBar = nullptr;
  TJrelSpeedButton* PrevYearButton = nullptr;
  TJrelSpeedButton* PrevMonthButton = nullptr;
  TJrelSpeedButton* NextMonthButton = nullptr;
  TJrelSpeedButton* NextYearButton = nullptr;
  QLabel* TitleLabel = nullptr;
  TJrelInplaceCalender* Calendar = nullptr;
};

// Builds the hidden pop-up (160 x 140) from the colours and the date.
TJrelCalendarParts BuildCalendarPopup(const TJrelMonthCalColors& colors, TDateTime date);
// "2024年3月" for the calendar's date.
QString CalendarTitle(TDateTime date);
