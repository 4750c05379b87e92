/*
 * Keeps one selected day as a Julian day number and paints the month around it as a grid. Keys,
 * month steps and clicks on a day end in SetJuliusDay(), which stores the day, redraws and then
 * reports the date. Font, holiday and display changes share that redraw: Changed() fills the
 * pixmap and calls the virtual DrawBuffer(). The month grid derives its cells from the day number
 * of the first cell and the row count.
 */
#include "ui/dates/CalEx.h"

#include "core/dates/Julius.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cstdlib>

// ---- fonts ------------------------------------------------------------------------------

TCalExFonts::TCalExFonts() {
  const TColor colors[fiCount] = {clBlack, clBlue, clRed, clWhite, clRed, 0x008000, clBlack};
  for (int i = 0; i < fiCount; ++i) FFonts[i].Color = colors[i];
  FFonts[fiRokuyo].Font.setPointSize(10);
}

void TCalExFonts::SetFont(int index, const TCalExFont& font) {
  if (index < 0 || index >= fiCount) return;
  if (Synchronize)
    for (TCalExFont& f : FFonts) f = font;
  else
    FFonts[index] = font;
  if (OnChange) OnChange();
}

// ---- the calendar base --------------------------------------------------------------------

TCustomCalendarEx::TCustomCalendarEx(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Set directly, since SetJuliusDay() would call the virtual Changed() and DoDayChange() before a
  // derived class is constructed.
  FJuliusDay = DateTimeToJuliusDay(Date());
  FFonts.OnChange = [this] { Changed(); };
  FCalendar.OnChanged = [this] { Changed(); };
}

TCustomCalendarEx::~TCustomCalendarEx() {
  // Both hooks capture this, so they are cleared before the members are destroyed and can no
  // longer reach Changed().
  FFonts.OnChange = nullptr;
  FCalendar.OnChanged = nullptr;
}

void TCustomCalendarEx::SetJuliusDay(int32_t value) {
  if (value == FJuliusDay) return;
  FJuliusDay = value;
  // The redraw comes before the event, so an OnDayChange handler already finds the new day
  // selected and drawn.
  Changed();
  int32_t y;
  uint8_t m, d;
  JuliusDayToDate(value, y, m, d);
  DoDayChange(y, m, d);
}

int32_t TCustomCalendarEx::Year() const {
  int32_t y;
  uint8_t m, d;
  JuliusDayToDate(FJuliusDay, y, m, d);
  return y;
}

uint8_t TCustomCalendarEx::Month() const {
  int32_t y;
  uint8_t m, d;
  JuliusDayToDate(FJuliusDay, y, m, d);
  return m;
}

uint8_t TCustomCalendarEx::Day() const {
  int32_t y;
  uint8_t m, d;
  JuliusDayToDate(FJuliusDay, y, m, d);
  return d;
}

void TCustomCalendarEx::SetDate(int32_t y, uint8_t m, uint8_t d) {
  // Nothing is clamped: with 29 February 2024 selected, SetYear(2023) leaves the day as it is.
  // From 31 January, SetMonth(2) is refused, while SetDay(15) and then SetMonth(2) works.
  if (JuliusIsValidDate(y, m, d)) SetJuliusDay(DateToJuliusDay(y, m, d));
}

void TCustomCalendarEx::SetYear(int32_t value) { SetDate(value, Month(), Day()); }
void TCustomCalendarEx::SetMonth(uint8_t value) { SetDate(Year(), value, Day()); }
void TCustomCalendarEx::SetDay(uint8_t value) { SetDate(Year(), Month(), value); }

void TCustomCalendarEx::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  Changed();
}

void TCustomCalendarEx::NextDay() { SetJuliusDay(FJuliusDay + 1); }
void TCustomCalendarEx::PrevDay() { SetJuliusDay(FJuliusDay - 1); }

void TCustomCalendarEx::NextMonth() {
  int32_t y = Year();
  int m = Month() + 1;
  if (m > 12) m = 1, ++y;
  // The day is cut to the length of the target month: 31 January 2023 goes to 28 February. The old
  // day is not remembered, so the next step gives 28 March.
  const uint8_t d = static_cast<uint8_t>(std::min<int>(Day(), JuliusDaysInMonth(y, m)));
  SetJuliusDay(DateToJuliusDay(y, static_cast<uint8_t>(m), d));
}

void TCustomCalendarEx::PrevMonth() {
  int32_t y = Year();
  int m = Month() - 1;
  if (m < 1) m = 12, --y;
  const uint8_t d = static_cast<uint8_t>(std::min<int>(Day(), JuliusDaysInMonth(y, m)));
  SetJuliusDay(DateToJuliusDay(y, static_cast<uint8_t>(m), d));
}

TDayKinds TCustomCalendarEx::GetDayKind(int32_t year, uint8_t month, uint8_t day) const {
  return FCalendar.GetDayKind(year, month, day);
}

const TCalExFont& TCustomCalendarEx::GetDayFont(int32_t year, uint8_t month, uint8_t day) const {
  const TDayKinds kinds = GetDayKind(year, month, day);
  // Later tests win: a special day beats a holiday or substitute holiday, which beats Saturday or
  // Sunday. The reference returned points into FFonts.
  const TCalExFont* font = &FFonts.Weekday();
  if (kinds & dkSaturday)
    font = &FFonts.Saturday();
  else if (kinds & dkSunday)
    font = &FFonts.Sunday();
  if (kinds & (dkHoliday | dkSubstitute)) font = &FFonts.Holiday();
  if (kinds & dkSpecial) font = &FFonts.SpecialDay();
  return *font;
}

QString TCustomCalendarEx::GetDayNames(int32_t year, uint8_t month, uint8_t day) const {
  return FCalendar.GetDayNames(year, month, day);
}

void TCustomCalendarEx::DecodeDayRule(const QString& line, int32_t year, uint8_t& month, uint8_t& day,
                                      QString& name) const {
  FCalendar.DecodeDayRule(line, year, month, day, name);
}

void TCustomCalendarEx::Changed() {
  // Without a size there is no buffer yet; the new setting is already stored, and resizeEvent()
  // draws with it later.
  if (FBuffer.isNull()) return;
  {
    QPainter painter(&FBuffer);
    painter.fillRect(FBuffer.rect(), ToQColor(FColor));
    DrawBuffer(painter);
  }
  update();
}

void TCustomCalendarEx::DrawBuffer(QPainter&) {}

void TCustomCalendarEx::DoDayChange(int32_t y, uint8_t m, uint8_t d) {
  if (OnDayChange) OnDayChange(this, y, m, d);
}

void TCustomCalendarEx::RebuildDayLists() {
  FCalendar.RebuildDayLists();
  Changed();
}

void TCustomCalendarEx::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);  // the sunken edge
  if (FBuffer.isNull()) return;
  QPainter painter(this);
  painter.drawPixmap(contentsRect().topLeft(), FBuffer);
}

void TCustomCalendarEx::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  const QSize size = contentsRect().size();
  // A new pixmap has undefined content until Changed() fills it. An empty size becomes a null
  // pixmap, which Changed() and paintEvent() test for.
  FBuffer = size.isEmpty() ? QPixmap() : QPixmap(size);
  Changed();
}

void TCustomCalendarEx::keyPressEvent(QKeyEvent* event) {
  bool handled = true;
  switch (event->key()) {
    case Qt::Key_Right:
      NextDay();
      break;
    case Qt::Key_Left:
      PrevDay();
      break;
    case Qt::Key_Up:
      SetJuliusDay(FJuliusDay - 7);
      break;
    case Qt::Key_Down:
      SetJuliusDay(FJuliusDay + 7);
      break;
    case Qt::Key_PageUp:
      PrevMonth();
      break;
    case Qt::Key_PageDown:
      NextMonth();
      break;
    default:
      handled = false;
      break;
  }
  // Runs for unhandled keys too, and after the move, so the handler sees the new day.
  if (OnKeyDown) OnKeyDown(this, event->key(), event->modifiers());
  if (handled)
    event->accept();
  else
    QFrame::keyPressEvent(event);
}

// ---- the month grid -----------------------------------------------------------------------

TMonthlyCalendar::TMonthlyCalendar(QWidget* parent) : TCustomCalendarEx(parent) {}

int32_t TMonthlyCalendar::GetFirstCellJuliusDay() const {
  const int32_t f = DateToJuliusDay(Year(), Month(), 1);
  // Steps back from the 1st to the start of its week. With a first-day value of 0 and
  // JuliusDayOfWeek() returning 4, (4 + 7 - 1) % 7 = 3, so the 1st lands in column 3. The + 7
  // keeps the remainder from going negative.
  int32_t s = f - ((JuliusDayOfWeek(f) + 7 - (static_cast<int>(FFirstDayOfWeek) + 1)) % 7);
  if (!FFirstRowFirstDay && s == f) s = f - 7;  // a full week of the month before on top
  return s;
}

int TMonthlyCalendar::GetRowCount() const {
  // The header plus six weeks holds any month: at most 7 days come before the 1st, and 7 + 31 = 38
  // days fit in 42 cells.
  if (!FAutoResize) return 7;
  const int32_t s = GetFirstCellJuliusDay();
  const int32_t l =
      DateToJuliusDay(Year(), Month(), static_cast<uint8_t>(JuliusDaysInMonth(Year(), Month())));
  // Full weeks before the row of the last day; the + 2 below adds that row and the header. A
  // 30-day month starting in column 3 has l - s = 32, so n = 4 and 6 rows. Starting in column 5 it
  // fills its last row (34 + 1 = 35) and gets 7 unless FLastRowLastDay is set.
  const int n = (l - s) / 7;
  if (!FLastRowLastDay && (l - s + 1) % 7 == 0) return n + 3;  // a row of the next month below
  return n + 2;
}

QRect TMonthlyCalendar::CellRect(int col, int row) const {
  const int rows = GetRowCount();
  // Each edge is computed from the whole size, so neighbouring cells meet without gaps. At width
  // 100, column 0 covers 0 to 13, column 1 covers 14 to 27 and column 6 ends at 99.
  const int64_t w = ClientWidth(), h = ClientHeight();
  const int left = static_cast<int>(w * col / 7), right = static_cast<int>(w * (col + 1) / 7);
  const int top = static_cast<int>(h * row / rows), bottom = static_cast<int>(h * (row + 1) / rows);
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

int32_t TMonthlyCalendar::CellJuliusDay(int col, int row) const {
  return GetFirstCellJuliusDay() + 7 * (row - 1) + col;
}

bool TMonthlyCalendar::CellOfJuliusDay(int32_t jd, int& col, int& row) const {
  const int32_t offset = jd - GetFirstCellJuliusDay();
  // On false, col and row are left untouched. Offset 10 is column 3 of row 2, because row 0 is the
  // header.
  if (offset < 0 || offset >= 7 * (GetRowCount() - 1)) return false;
  col = offset % 7;
  row = offset / 7 + 1;
  return true;
}

bool TMonthlyCalendar::CellAtPoint(int x, int y, int& col, int& row) const {
  const int rows = GetRowCount();
  const int cw = ClientWidth() / 7, ch = ClientHeight() / rows;
  // A control narrower than 7 pixels or lower than its rows has no cell to map to.
  if (cw < 1 || ch < 1 || x < 0 || y < 0) return false;
  col = x / cw;
  row = y / ch;
  return col < 7 && row < rows;
}

void TMonthlyCalendar::DrawBuffer(QPainter& painter) {
  const int rows = GetRowCount();
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < 7; ++col) DrawCell(painter, col, row);
}

void TMonthlyCalendar::DrawCell(QPainter& painter, int col, int row) {
  const QRect rect = CellRect(col, row);
  if (row == 0) {
    const TCalExFont& font = Fonts().DayOfWeek();
    painter.fillRect(rect, ToQColor(FDayOfWeekBkColor));
    painter.setFont(font.Font);
    painter.setPen(ToQColor(font.Color));
    const int weekday = (static_cast<int>(FFirstDayOfWeek) + col) % 7;
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, FormatSettings().ShortDayNames[weekday]);
    return;
  }
  const int32_t jd = CellJuliusDay(col, row);
  int32_t y;
  uint8_t m, d;
  JuliusDayToDate(jd, y, m, d);
  const bool neighbour = m != Month() || y != Year();
  if (neighbour && !FShowNeighbor) return;
  const bool selected = jd == JuliusDay();
  const TCalExFont& font = GetDayFont(y, m, d);
  // A selected day is inverted: the control's colour on a cell filled with the font's. A
  // neighbouring month's day is made paler by OR-ing the channels: red 0x0000FF with 0xC0C0C0
  // gives 0xC0C0FF.
  auto textColor = [&](TColor fontColor) {
    if (selected) return ToQColor(Color());
    return ToQColor(neighbour ? (ColorToRGB(fontColor) | ColorToRGB(FNeighborColor)) : fontColor);
  };
  if (selected) painter.fillRect(rect, ToQColor(font.Color));
  QRect dayRect = rect;
  const int rokuyo = FShowRokuyo ? GetRokuyo(jd) : 0;
  if (rokuyo != 0) {
    const TCalExFont& rokuyoFont = Fonts().Rokuyo();
    const int strip = std::abs(QFontMetrics(rokuyoFont.Font).height());
    // QRect::bottom() is inclusive: with bottom 99 and a strip of 15, the day number keeps the
    // pixels down to 84 and the strip takes 85 to 99.
    dayRect.setBottom(rect.bottom() - strip);
    QRect stripRect = rect;
    stripRect.setTop(rect.bottom() - strip + 1);
    painter.setFont(rokuyoFont.Font);
    painter.setPen(textColor(rokuyoFont.Color));
    painter.drawText(stripRect, Qt::AlignCenter | Qt::TextSingleLine, RokuyoNames()[rokuyo]);
  }
  painter.setFont(font.Font);
  painter.setPen(textColor(font.Color));
  painter.drawText(dayRect, Qt::AlignCenter | Qt::TextSingleLine, QString::number(d));
}

void TMonthlyCalendar::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint() - contentsRect().topLeft();
  // Runs for a press on the header or outside the cells as well, before any selection changes.
  if (OnMouseDown) OnMouseDown(this, event->button(), p.x(), p.y());
  int col, row;
  if (!CellAtPoint(p.x(), p.y(), col, row) || row == 0) return;
  const int32_t jd = CellJuliusDay(col, row);
  int32_t y;
  uint8_t m, d;
  JuliusDayToDate(jd, y, m, d);
  const bool neighbour = m != Month() || y != Year();
  if (!neighbour || FNeighborJump) SetJuliusDay(jd);
}
