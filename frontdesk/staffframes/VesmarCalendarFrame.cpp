/*
 * Builds a tool panel with a month calendar below a year box and a month list, and keeps the three
 * in step. A change in either selector goes through ComboMonthChange to SetYear and SetMonth,
 * which store the value, move the calendar and write the value back to the selector. A shared flag
 * stops that write-back from starting the handler again. The month buttons compute their target
 * from the stored year and month and use the same two setters.
 */
#include "frontdesk/staffframes/VesmarCalendarFrame.h"

#include "ui/forms/FormUtility.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/DateUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TFrameCalendar::TFrameCalendar(QWidget* parent) : TFrameTool(parent) {
  setObjectName(QStringLiteral("FrameCalendar"));
  SetTitle(QStringLiteral("カレンダー"));
  auto* layout = new QVBoxLayout(this);
  // Without a title panel, a fixed top margin of 20 is used.
  layout->setContentsMargins(2, PanelTitle ? PanelTitle->height() + 2 : 20, 2, 2);
  auto* bar = new QHBoxLayout();
  bar->setSpacing(2);
  ButtonPrevMonth = new TXvButton(this);
  ButtonPrevMonth->setObjectName(QStringLiteral("ButtonPrevMonth"));
  ButtonPrevMonth->SetCaption(QStringLiteral("<"));
  ButtonPrevMonth->setToolTip(QStringLiteral("前の月"));
  ButtonPrevMonth->Tag = -1;
  ButtonNextMonth = new TXvButton(this);
  ButtonNextMonth->setObjectName(QStringLiteral("ButtonNextMonth"));
  ButtonNextMonth->SetCaption(QStringLiteral(">"));
  ButtonNextMonth->setToolTip(QStringLiteral("次の月"));
  ButtonNextMonth->Tag = 1;
  for (TXvButton* b : {ButtonPrevMonth, ButtonNextMonth}) {
    b->setFixedSize(24, 22);
    b->hide();
    // Both buttons share one handler; the Tag gives the step, -1 or 1 month.
    b->OnClick = [this, b](QObject*) { ButtonPrevMonthClick(b->Tag); };
  }
  SBoxYear = new TXvSpinEdit(this);
  SBoxYear->setObjectName(QStringLiteral("SBoxYear"));
  SBoxYear->SetMinValue(1900);
  SBoxYear->SetMaxValue(9999);
  ComboMonth = new QComboBox(this);
  ComboMonth->setObjectName(QStringLiteral("ComboMonth"));
  for (int m = 1; m <= 12; ++m) ComboMonth->addItem(QString::number(m) + QStringLiteral("月"));
  // The narrow tool panel: the month and the year keep room for their whole text.
  // ("12月" whole; the year box gives way down to the room of four digits).
  ComboMonth->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  KeepComboEntriesWhole(ComboMonth);
  ComboMonth->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  SBoxYear->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  bar->addWidget(ButtonPrevMonth);
  bar->addWidget(SBoxYear);
  bar->addWidget(new QLabel(QStringLiteral("年"), this));
  bar->addWidget(ComboMonth);
  bar->addWidget(ButtonNextMonth);
  bar->addStretch();
  layout->addLayout(bar);
  Calendar = new TXvCalendar(this);
  Calendar->setObjectName(QStringLiteral("Calendar"));
  Calendar->SetStartDayOfWeek(dwSunday);
  Calendar->SetColWidth(60);
  Calendar->SetRowHeight(18);
  Calendar->CellParams().ForWeekday(0).SetColor(clWhite);
  Calendar->CellParams().ForWeekday(6).SetColor(clWhite);
  {
    TXvFont sunday = Calendar->CellParams().ForWeekday(0).Font();
    sunday.Color = clRed;
    Calendar->CellParams().ForWeekday(0).SetFont(sunday);
    TXvFont saturday = Calendar->CellParams().ForWeekday(6).Font();
    saturday.Color = clBlue;
    Calendar->CellParams().ForWeekday(6).SetFont(saturday);
    // The header colours are set for all seven weekdays, while only Sunday and Saturday get their
    // own day colours.
    for (int d = 0; d < 7; ++d) {
      TXvFont header = Calendar->CellParams().ForWeekday(d).HeaderFont();
      header.Color = clWhite;
      Calendar->CellParams().ForWeekday(d).SetHeaderFont(header);
      Calendar->CellParams().ForWeekday(d).SetHeaderColor(clNavy);
    }
  }
  layout->addWidget(Calendar, 1);

  const TDateTime today = Date();
  int y = 0, m = 0, d = 0;
  DecodeDate(today, y, m, d);
  FYear = y;
  FMonth = m;
  SBoxYear->SetValue(y);
  ComboMonth->setCurrentIndex(m - 1);
  Calendar->SetDate(today);
  // Connected only after the starting values are in place, so setting them doesn't run the
  // handler.
  connect(SBoxYear, &QSpinBox::valueChanged, this, [this] { ComboMonthChange(); });
  connect(ComboMonth, &QComboBox::currentIndexChanged, this, [this] { ComboMonthChange(); });
}

// Applies both selectors whichever one changed. The values that the setters write themselves are
// ignored through FSetting.
void TFrameCalendar::ComboMonthChange() {
  if (FSetting) return;
  SetYear(SBoxYear->Value());
  SetMonth(ComboMonth->currentIndex() + 1);
}

void TFrameCalendar::SetYear(int year) {
  FYear = year;
  Calendar->SetYear(year);
  // Without the flag, the new value in the box would call ComboMonthChange, which would apply the
  // month list's old entry while a button click is still between SetYear and SetMonth.
  FSetting = true;
  SBoxYear->SetValue(year);
  FSetting = false;
}

void TFrameCalendar::SetMonth(int month) {
  FMonth = month;
  Calendar->SetMonth(month);
  FSetting = true;
  // The list index starts at 0, so month 1 is entry 0.
  ComboMonth->setCurrentIndex(month - 1);
  FSetting = false;
}

// Counts from the first of the month, a day that every month has. From December 2023 a tag of 1
// gives 1 January 2024, so the year becomes 2024 and the month 1.
void TFrameCalendar::ButtonPrevMonthClick(int tag) {
  const TDateTime moved = IncMonth(EncodeDate(FYear, FMonth, 1), tag);
  int y = 0, m = 0, d = 0;
  DecodeDate(moved, y, m, d);
  SetYear(y);
  SetMonth(m);
}
