/*
 * Shows one month as a grid for picking a day and builds the pop-up around it: a title bar with
 * step buttons, the grid and a bar with today's date. The date setters store FDate and call
 * LayoutMonth(), which works out FMonthOffset and moves the current cell to the day. Cell text,
 * selection and drawing then follow from that offset. Stepping by month or year also runs
 * OnChange, while setting a date or clicking a day does not run it from the code here.
 */
#include "ui/dates/JrelInplaceCalender.h"

#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

// ---- TJrelInplaceCalender ------------------------------------------------------------

TJrelInplaceCalender::TJrelInplaceCalender(QWidget* parent) : TCustomGrid(parent) {
  SetBorderStyleSingle(false);
  SetColor(clBtnFace);
  SetFixedColor(clBtnFace);
  SetOptions(goFixedHorzLine | goDrawFocusSelected);
  // Never takes the keyboard focus from the editor, still gets the mouse.
  setFocusPolicy(Qt::NoFocus);
  SetScrollBars(ssNone);
  SetColCount(7);
  SetRowCount(7);
  SetFixedCols(0);
  SetFixedRows(1);
  FDate = ::Date();
  // Comes after the grid sizes are set, because it moves the current cell, which can lie as low as
  // row 6.
  LayoutMonth();
}

void TJrelInplaceCalender::SetDate(TDateTime value) {
  if (value == FDate) return;
  FDate = value;
  LayoutMonth();
}

void TJrelInplaceCalender::SetYear(int value) {
  if (value == Year()) return;
  FDate = EncodeDate(value, Month(), Day());
  LayoutMonth();
}

void TJrelInplaceCalender::SetMonth(int value) {
  if (value == Month()) return;
  FDate = EncodeDate(Year(), value, Day());
  LayoutMonth();
}

void TJrelInplaceCalender::SetDay(int value) {
  // A day past the end of the month is ignored. The lower limit is the caller's: Click() passes
  // the number of a filled cell.
  if (value > MonthLength() || value == Day()) return;
  FDate = EncodeDate(Year(), Month(), value);
  LayoutMonth();
}

void TJrelInplaceCalender::SetStartWeek(TJrelDayWeekName value) {
  if (value == FStartWeek) return;
  FStartWeek = value;
  LayoutMonth();
}

void TJrelInplaceCalender::SetDayTextColor(TColor value) {
  if (value == FDayTextColor) return;
  FDayTextColor = value;
  InvalidateGrid();
}

void TJrelInplaceCalender::SetWeekEndColor(TColor value) {
  if (value == FWeekEndColor) return;
  FWeekEndColor = value;
  InvalidateGrid();
}

void TJrelInplaceCalender::SetSaturDayColor(TColor value) {
  if (value == FSaturDayColor) return;
  FSaturDayColor = value;
  InvalidateGrid();
}

void TJrelInplaceCalender::NextMonth() { ShiftMonths(1); }
void TJrelInplaceCalender::PrevMonth() { ShiftMonths(-1); }

void TJrelInplaceCalender::NextYear() {
  ShiftMonths(12);
  DoChange();
}

void TJrelInplaceCalender::PrevYear() {
  ShiftMonths(-12);
  DoChange();
}

void TJrelInplaceCalender::ShiftMonths(int months) {
  SetDate(IncMonth(FDate, months));
  // Comes after SetDate(), so the handler finds the new month already laid out.
  DoChange();
}

void TJrelInplaceCalender::DoChange() {
  if (OnChange) OnChange(this);
}

void TJrelInplaceCalender::LayoutMonth() {
  const int w = DayOfWeek(EncodeDate(Year(), Month(), 1));
  // FMonthOffset is the day number that column 0 of row 1 would have, so the 1st stands in column
  // 1 - FMonthOffset. With FStartWeek 0 and w = 4 it is 2 - 4 = -2, which puts the 1st in column
  // 3.
  FMonthOffset = 2 - ((w - int(FStartWeek) + 7) % 7);
  // An offset of 2 would put the 1st in column -1, outside the grid; one week less, -5, puts it in
  // column 6.
  if (FMonthOffset == 2) FMonthOffset = -5;
  // Counts cells from 0 at the start of row 1: day 15 with offset -2 is cell 17, so column 3, row
  // 3. The largest is 31 + 5 = 36, in row 6.
  const int cell = Day() - FMonthOffset;
  MoveColRow(cell % 7, cell / 7 + 1, false);
  InvalidateGrid();
}

QString TJrelInplaceCalender::GetCellText(int col, int row) const {
  if (row == 0) return FormatSettings().ShortDayNames[(int(FStartWeek) + col) % 7];
  const int n = col + FMonthOffset + 7 * (row - 1);
  // Cells before the 1st and after the last day stay empty; SelectCell() and Click() rely on the
  // empty text to pass over them.
  if (n < 1 || n > MonthLength()) return {};
  return QString::number(n);
}

bool TJrelInplaceCalender::SelectCell(int col, int row) {
  return !GetCellText(col, row).isEmpty() && TCustomGrid::SelectCell(col, row);
}

void TJrelInplaceCalender::Click() {
  TCustomGrid::Click();
  const QString text = GetCellText(Col(), Row());
  if (!text.isEmpty()) SetDay(text.toInt());
}

void TJrelInplaceCalender::DrawCell(QPainter& canvas, int col, int row, const QRect& rect,
                                    TGridDrawState state) {
  const bool current = col == Col() && row == Row();
  // The current day cell keeps the pen it was handed. For other cells bit n of FWeekEnds marks
  // weekday n, and the Saturday test comes last so that its colour wins.
  if (!current || row == 0) {
    const int weekday = (int(FStartWeek) + col) % 7;
    TColor c = FDayTextColor;
    if (FWeekEnds & (1u << weekday)) c = FWeekEndColor;
    if (weekday == Sat) c = FSaturDayColor;
    canvas.setPen(ToQColor(c));
  }
  canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, GetCellText(col, row));
  if (row > 0) {
    const TDateTime today = ::Date();
    const QString text = GetCellText(col, row);
    if (!text.isEmpty() && YearOf(today) == Year() && MonthOf(today) == Month() &&
        DayOf(today) == text.toInt()) {
      // Drawn inset, so that the 2-pixel pen stays inside the cell. The frame appears only while
      // the month shown is the current one.
      canvas.setPen(QPen(Qt::red, 2));
      canvas.setBrush(Qt::NoBrush);
      canvas.drawRect(rect.adjusted(1, 1, -2, -2));
    }
  }
  TCustomGrid::DrawCell(canvas, col, row, rect, state);
}

void TJrelInplaceCalender::resizeEvent(QResizeEvent* e) {
  TCustomGrid::resizeEvent(e);
  // Six lines separate seven columns, but they take width only when goVertLine is set, which the
  // constructor leaves out. A viewport 160 pixels wide then gives columns of 22 pixels, with 6
  // left over.
  const int lines = (Options() & goVertLine) ? 6 * GridLineWidth() : 0;
  SetDefaultColWidth((viewport()->width() - lines) / 7);
  SetDefaultRowHeight((viewport()->height() - 6 * GridLineWidth()) / 7);
}

// ---- title buttons, pop-up and today bar ---------------------------------------------

TJrelSpeedButton::TJrelSpeedButton(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
  // A button held down clicks again after 500 ms and then every 100 ms, so the calendar runs on
  // through the months or years.
  setAutoRepeat(true);
  setAutoRepeatDelay(500);
  setAutoRepeatInterval(100);
  connect(this, &QToolButton::clicked, this, &TJrelSpeedButton::DoClick);
}

void TJrelSpeedButton::DoClick() {
  if (!OnClick) return;
  try {
    OnClick();
  } catch (...) {
    setDown(false);  // stops the repetition
    throw;
  }
}

// The tool-tip window type and the flags against activation let the panel open while the keyboard
// focus stays where it was.
TJrelPopupPanel::TJrelPopupPanel(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFrameShape(QFrame::Box);
  setLineWidth(1);
  setFocusPolicy(Qt::NoFocus);
}

TJrelStatusPanel::TJrelStatusPanel(QWidget* parent) : QFrame(parent) {}

void TJrelStatusPanel::SetCaption(const QString& value) {
  FCaption = value;
  update();
}

void TJrelStatusPanel::paintEvent(QPaintEvent* e) {
  QFrame::paintEvent(e);
  QPainter p(this);
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, FCaption);
  // A small sample of the red frame that DrawCell() puts around today, as a key to the caption.
  p.setPen(QPen(Qt::red, 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(QPoint(2, 2), QPoint(19, 12)));
}

void TJrelStatusPanel::mouseDoubleClickEvent(QMouseEvent* e) {
  QFrame::mouseDoubleClickEvent(e);
  if (OnDblClick) OnDblClick();
}

QPixmap JrelGlyph(const QString& name) {
  QPixmap pm(10, 10);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  // The shape is read from the name: PREV points left, anything else right, and YEAR doubles the
  // triangle. JRELPREVYEAR thus gives two left triangles, at x 0 and 5; a single one starts at 3
  // to sit near the middle.
  const bool left = name.contains(QStringLiteral("PREV"));
  const bool twice = name.contains(QStringLiteral("YEAR"));
  auto triangle = [&](int x0) {
    QPolygon poly;
    if (left)
      poly << QPoint(x0 + 4, 1) << QPoint(x0 + 4, 9) << QPoint(x0, 5);
    else
      poly << QPoint(x0, 1) << QPoint(x0, 9) << QPoint(x0 + 4, 5);
    p.drawPolygon(poly);
  };
  if (twice) {
    triangle(0);
    triangle(5);
  } else {
    triangle(3);
  }
  return pm;
}

QString CalendarTitle(TDateTime date) {
  return FormatDateTime(QStringLiteral("yyyy"), date) + QStringLiteral("年") +
         FormatDateTime(QStringLiteral("m"), date) + QStringLiteral("月");
}

TJrelCalendarParts BuildCalendarPopup(const TJrelMonthCalColors& colors, TDateTime date) {
  TJrelCalendarParts parts;
  // Created without a parent, so the caller owns it. The other parts are its descendants and are
  // deleted with it, which makes their pointers in the result valid only as long as the pop-up
  // lives.
  parts.Popup = new TJrelPopupPanel();
  parts.Popup->hide();
  auto* layout = new QVBoxLayout(parts.Popup);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  parts.TitlePanel = new QFrame(parts.Popup);
  parts.TitlePanel->setFixedHeight(25);
  // Without this the Window colour set in the palette below would not be painted for a child
  // widget.
  parts.TitlePanel->setAutoFillBackground(true);
  QPalette titlePalette = parts.TitlePanel->palette();
  titlePalette.setColor(QPalette::Window, ToQColor(colors.TitleBackColor));
  parts.TitlePanel->setPalette(titlePalette);

  parts.Calendar = new TJrelInplaceCalender(parts.Popup);
  parts.Calendar->setFixedSize(160, 100);
  parts.Calendar->SetColor(colors.MonthBackColor);
  parts.Calendar->SetFixedColor(colors.MonthFixedColor);
  parts.Calendar->SetWeekEndColor(colors.WeekEndColor);
  parts.Calendar->SetSaturDayColor(colors.SaturDayColor);
  parts.Calendar->SetDayTextColor(colors.DayTextColor);
  parts.Calendar->SetDate(date);

  parts.StatusBar = new TJrelStatusPanel(parts.Popup);
  parts.StatusBar->setFixedHeight(15);
  parts.StatusBar->setAutoFillBackground(true);
  QPalette barPalette = parts.StatusBar->palette();
  barPalette.setColor(QPalette::Window, ToQColor(colors.MonthBackColor));
  parts.StatusBar->setPalette(barPalette);
  QFont bold = parts.StatusBar->font();
  bold.setBold(true);
  parts.StatusBar->setFont(bold);
  parts.StatusBar->SetCaption(QStringLiteral("今日: ") +
                              FormatDateTime(QStringLiteral("gg e/m/d"), ::Date()));
  parts.StatusBar->setToolTip(QStringLiteral("ここをダブルクリックすると\n今日に移動します。"));

  layout->addWidget(parts.TitlePanel);
  layout->addWidget(parts.Calendar);
  layout->addWidget(parts.StatusBar);
  // Matches the fixed heights of the three parts exactly, as the layout has no margins or spacing;
  // a change to one height must be made here too.
  parts.Popup->setFixedSize(160, 25 + 100 + 15);

  const int cw = 160;
  auto button = [&](int x, const char* glyph, const char* hint) {
    auto* b = new TJrelSpeedButton(parts.TitlePanel);
    b->setGeometry(x, 5, 14, 14);
    b->setIcon(QIcon(JrelGlyph(QString::fromLatin1(glyph))));
    b->setIconSize(QSize(10, 10));
    b->setToolTip(QString::fromUtf8(hint));
    return b;
  };
  parts.PrevYearButton = button(0, "JRELPREVYEAR", "前年");
  parts.PrevMonthButton = button(14, "JRELPREVMONTH", "前月");
  parts.TitleLabel = new QLabel(parts.TitlePanel);
  parts.TitleLabel->setGeometry(29, 7, cw - 58, 15);
  parts.TitleLabel->setAlignment(Qt::AlignCenter);
  parts.TitleLabel->setFont(bold);
  QPalette labelPalette = parts.TitleLabel->palette();
  labelPalette.setColor(QPalette::WindowText, ToQColor(colors.TitleTextColor));
  parts.TitleLabel->setPalette(labelPalette);
  parts.NextMonthButton = button(cw - 31, "JRELNEXTMONTH", "翌月");
  parts.NextYearButton = button(cw - 17, "JRELNEXTYEAR", "翌年");
  // The handlers capture the calendar pointer by value, not the local parts, which is gone after
  // the return. Buttons and calendar share the pop-up as ancestor.
  TJrelInplaceCalender* cal = parts.Calendar;
  parts.PrevYearButton->OnClick = [cal] { cal->PrevYear(); };
  parts.PrevMonthButton->OnClick = [cal] { cal->PrevMonth(); };
  parts.NextMonthButton->OnClick = [cal] { cal->NextMonth(); };
  parts.NextYearButton->OnClick = [cal] { cal->NextYear(); };
  // Sets the title for the starting date only. The buttons change just the calendar, so the caller
  // has to refresh this label, for instance from the calendar's OnChange.
  parts.TitleLabel->setText(CalendarTitle(date));
  return parts;
}
