#pragma once
// A month calendar on the program's grid: seven columns, a header row of weekday names and
// six rows of day numbers, with the selected day, the starting weekday and per-weekday
// colours and fonts. The date tool frame of the main window drives it through Date, Year
// and Month.

#include "platform/rtl/Colors.h"
#include "platform/rtl/DateUtils.h"
#include "ui/controls/StringGrid.h"

#include <QFont>

#include <functional>

enum TXvDayOfWeek { dwSunday, dwMonday, dwTuesday, dwWednesday, dwThursday, dwFriday, dwSaturday };

// Short ("日") or long ("日曜日") weekday name, index 0 = Sunday.
QString GetWeekdayName(int index, bool longName = false);

// A font with its colour (the colour travels with the font).
struct TXvFont {
  QFont Font;
  TColor Color = clWindowText;
  bool operator==(const TXvFont&) const = default;
};

// The look of one kind of cell. Every setter fires OnChange.
class TCalendarCellParam {
 public:
  TCalendarCellParam();
  TColor HeaderColor() const { return FHeaderColor; }
  void SetHeaderColor(TColor value);
  const TXvFont& HeaderFont() const { return FHeaderFont; }
  void SetHeaderFont(const TXvFont& value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  const TXvFont& Font() const { return FFont; }
  void SetFont(const TXvFont& value);
  void Assign(const TCalendarCellParam& source);

  std::function<void()> OnChange;

 private:
  void Changed();
  TColor FHeaderColor = clNavy;
  TXvFont FHeaderFont;
  TColor FColor = clWindow;
  TXvFont FFont;
};

class TCalendarCellParams {
 public:
  TCalendarCellParams();
  TCalendarCellParam Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Selected;
  TCalendarCellParam& ForWeekday(int index);  // 0 = Sunday
  std::function<void()> OnChange;
};

class TXvCalendar : public TCustomGrid {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(QObject* Sender)>;

  explicit TXvCalendar(QWidget* parent = nullptr);

  TDateTime Date() const { return FDate; }
  void SetDate(TDateTime value);
  int Day() const { return FDay; }
  void SetDay(int value);
  int Month() const { return FMonth; }
  void SetMonth(int value);
  int Year() const { return FYear; }
  void SetYear(int value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  int RowHeight() const { return FRowHeight; }
  void SetRowHeight(int value);
  int ColWidth() const { return FColWidth; }
  void SetColWidth(int value);
  TXvDayOfWeek StartDayOfWeek() const { return FStartDayOfWeek; }
  void SetStartDayOfWeek(TXvDayOfWeek value);
  int FirstDayOfWeek() const { return FFirstDayOfWeek; }  // weekday of the 1st, 1 = Sunday
  int DayOffset() const { return FDayOffset; }
  int MonthLength() const { return FMonthLength; }
  TCalendarCellParams& CellParams() { return FCellParams; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }

  QString GetCellCaption(int col, int row) const;
  const TCalendarCellParam& GetCellParam(int col, int row);

  TNotifyEvent OnChange;

 protected:
  bool SelectCell(int col, int row) override;
  void DrawCell(QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState state) override;
  void Click() override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void LayoutMonth();
  void SelectedDayChanged();
  void MoveToDay();

  TDateTime FDate = 0;
  int FDay = 0, FMonth = 0, FYear = 0;
  bool FAutoSize = false;
  int FRowHeight = 24, FColWidth = 64;
  TXvDayOfWeek FStartDayOfWeek = dwSunday;
  int FFirstDayOfWeek = 1;
  int FDayOffset = 1;
  int FMonthLength = 30;
  TCalendarCellParams FCellParams;
  bool FReadOnly = false;
};
