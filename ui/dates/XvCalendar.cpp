/*
 * Shows one month as a 7 x 7 grid with one selected day. FYear, FMonth and FDay hold the selection
 * and FDate the same day as a date; LayoutMonth derives the day offset and the month length from
 * them, and captions, colours and the current cell follow from that offset. A click turns the
 * cell's caption back into a day and goes through SetDay, which refreshes the grid and fires
 * OnChange. Colours and fonts sit in per-weekday parameter objects whose change callbacks end in a
 * repaint.
 */
#include "ui/dates/XvCalendar.h"

#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"

#include <QPainter>
#include <QResizeEvent>

QString GetWeekdayName(int index, bool longName) {
  const TFormatSettings& fs = FormatSettings();
  // The second modulo brings negative indexes into range: -1 % 7 is -1, plus 7 is 6, Saturday.
  index = ((index % 7) + 7) % 7;
  return longName ? fs.LongDayNames[index] : fs.ShortDayNames[index];
}

// ---- cell parameters -----------------------------------------------------------------

TCalendarCellParam::TCalendarCellParam() { FHeaderFont.Color = clWhite; }

void TCalendarCellParam::Changed() {
  if (OnChange) OnChange();
}

void TCalendarCellParam::SetHeaderColor(TColor value) {
  FHeaderColor = value;
  Changed();
}

void TCalendarCellParam::SetHeaderFont(const TXvFont& value) {
  FHeaderFont = value;
  Changed();
}

void TCalendarCellParam::SetColor(TColor value) {
  FColor = value;
  Changed();
}

void TCalendarCellParam::SetFont(const TXvFont& value) {
  FFont = value;
  Changed();
}

void TCalendarCellParam::Assign(const TCalendarCellParam& source) {
  FHeaderColor = source.FHeaderColor;
  FHeaderFont = source.FHeaderFont;
  FColor = source.FColor;
  FFont = source.FFont;
  Changed();
}

TCalendarCellParams::TCalendarCellParams() {
  // Done before the callbacks are hooked up below, so setting the default colours notifies nobody.
  Sunday.SetColor(clRed);
  Sunday.SetFont({Sunday.Font().Font, clWhite});
  Saturday.SetColor(clBlue);
  Saturday.SetFont({Saturday.Font().Font, clWhite});
  Selected.SetColor(clHighlight);
  Selected.SetFont({Selected.Font().Font, clHighlightText});
  for (TCalendarCellParam* p :
       {&Sunday, &Monday, &Tuesday, &Wednesday, &Thursday, &Friday, &Saturday, &Selected})
    p->OnChange = [this] {
      if (OnChange) OnChange();
    };
}

TCalendarCellParam& TCalendarCellParams::ForWeekday(int index) {
  TCalendarCellParam* days[] = {&Sunday, &Monday, &Tuesday, &Wednesday, &Thursday, &Friday, &Saturday};
  return *days[((index % 7) + 7) % 7];
}

// ---- TXvCalendar ---------------------------------------------------------------------

TXvCalendar::TXvCalendar(QWidget* parent) : TCustomGrid(parent) {
  SetColCount(7);
  SetRowCount(7);
  SetFixedCols(0);
  SetFixedRows(1);
  SetScrollBars(ssNone);
  SetOptions((Options() & ~goRangeSelect) | goDrawFocusSelected);
  SetDefaultDrawing(false);
  resize(284, 200);
  SetDate(::Date());
  FCellParams.OnChange = [this] { InvalidateGrid(); };
  // Comes after resize because the cell sizes are taken from the widget: 284 / 7 gives 40 and 200
  // / 7 gives 28, each less the grid line.
  SetAutoSize(true);
}

void TXvCalendar::SetDate(TDateTime value) {
  FDate = value;
  int y, m, d;
  DecodeDate(value, y, m, d);
  // Within the shown month the offset and length still hold, so only the selection moves. Another
  // month needs LayoutMonth, which does not call OnChange.
  if (y == FYear && m == FMonth) {
    if (d != FDay) {
      FDay = d;
      SelectedDayChanged();
    }
    return;
  }
  FYear = y;
  FMonth = m;
  FDay = d;
  LayoutMonth();
}

void TXvCalendar::SetYear(int value) {
  if (value == FYear) return;
  TDateTime d = 0;
  // A day the target year lacks is refused and nothing changes: 29 February 2024 stays when 2023
  // is asked for.
  if (!TryEncodeDate(value, FMonth, FDay, d)) return;
  FDate = d;
  FYear = value;
  LayoutMonth();
}

void TXvCalendar::SetMonth(int value) {
  if (value == FMonth) return;
  TDateTime d = 0;
  if (!TryEncodeDate(FYear, value, FDay, d)) return;
  FDate = d;
  FMonth = value;
  LayoutMonth();
}

void TXvCalendar::SetDay(int value) {
  if (value == FDay) return;
  TDateTime d = 0;
  if (!TryEncodeDate(FYear, FMonth, value, d)) return;
  FDate = d;
  FDay = value;
  SelectedDayChanged();
}

void TXvCalendar::SetStartDayOfWeek(TXvDayOfWeek value) {
  if (value == FStartDayOfWeek) return;
  FStartDayOfWeek = value;
  LayoutMonth();
}

void TXvCalendar::SetAutoSize(bool value) {
  if (value == FAutoSize) return;
  FAutoSize = value;
  if (value) {
    SetColWidth(width() / 7 - GridLineWidth());
    SetRowHeight(height() / 7 - GridLineWidth());
  }
}

void TXvCalendar::SetColWidth(int value) {
  FColWidth = value;
  SetDefaultColWidth(value);
  InvalidateGrid();
}

void TXvCalendar::SetRowHeight(int value) {
  FRowHeight = value;
  SetDefaultRowHeight(value);
  InvalidateGrid();
}

void TXvCalendar::MoveToDay() {
  // The inverse of GetCellCaption: with offset -2, day 15 is cell 17, so column 3 and row 17 / 7 +
  // 1 = 3. The added 1 skips the header row.
  const int cell = FDay - FDayOffset;
  MoveColRow(cell % 7, cell / 7 + 1, false);
}

void TXvCalendar::LayoutMonth() {
  const TDateTime first = EncodeDate(FYear, FMonth, 1);
  FFirstDayOfWeek = DayOfWeek(first);
  FMonthLength = DayOf(IncMonth(first, 1) - 1);
  // FDayOffset is the number in column 0 of the first day row, from -5 to 1. DayOfWeek counts from
  // 1 and FStartDayOfWeek from 0, hence the base of 2. With weeks starting on Sunday and the 1st
  // on a Wednesday (4) it is 2 - 4 = -2, which puts the 1st in column 3.
  FDayOffset = 2 - ((FFirstDayOfWeek - int(FStartDayOfWeek) + 7) % 7);
  // A remainder of 0 means the 1st belongs in the last column. An offset of 2 would leave day 1
  // out of the grid; with -5, column 6 shows 1.
  if (FDayOffset == 2) FDayOffset = -5;
  MoveToDay();
  InvalidateGrid();
}

void TXvCalendar::SelectedDayChanged() {
  // The current cell follows the selected day, so keyboard moves start from it.
  MoveToDay();
  InvalidateGrid();
  if (OnChange) OnChange(this);
}

QString TXvCalendar::GetCellCaption(int col, int row) const {
  if (row == 0) return GetWeekdayName((int(FStartDayOfWeek) + col) % 7);
  const int n = col + FDayOffset + 7 * (row - 1);
  if (n < 1 || n > FMonthLength) return {};
  return IntToStr(n);
}

const TCalendarCellParam& TXvCalendar::GetCellParam(int col, int row) {
  // Weekday names and blank cells turn into 0, which is no day of a month, so only the selected
  // day's cell gets the Selected look.
  if (StrToIntDef(GetCellCaption(col, row), 0) == FDay) return FCellParams.Selected;
  return FCellParams.ForWeekday((int(FStartDayOfWeek) + col) % 7);
}

bool TXvCalendar::SelectCell(int col, int row) {
  if (FReadOnly) return false;
  if (GetCellCaption(col, row).isEmpty()) return false;
  return TCustomGrid::SelectCell(col, row);
}

void TXvCalendar::Click() {
  TCustomGrid::Click();
  const QString caption = GetCellCaption(Col(), Row());
  if (!caption.isEmpty()) SetDay(caption.toInt());
}

void TXvCalendar::DrawCell(QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState state) {
  const TCalendarCellParam& param = GetCellParam(col, row);
  const bool header = row == 0;
  canvas.fillRect(rect, ToQColor(header ? param.HeaderColor() : param.Color()));
  const TXvFont& font = header ? param.HeaderFont() : param.Font();
  canvas.setFont(font.Font);
  canvas.setPen(ToQColor(font.Color));
  canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, GetCellCaption(col, row));
  TCustomGrid::DrawCell(canvas, col, row, rect, state);
}

void TXvCalendar::resizeEvent(QResizeEvent* e) {
  TCustomGrid::resizeEvent(e);
  if (FAutoSize) {
    SetColWidth(viewport()->width() / 7 - GridLineWidth());
    SetRowHeight(viewport()->height() / 7 - GridLineWidth());
  }
}
