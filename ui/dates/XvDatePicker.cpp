/*
 * Edits a date that may be blank, using a read-only date box with key and drop-down input, a clear
 * button and a shortcut menu. Keys and the drop-down go through UserSetDate, which fires the box's
 * OnChange; DTPickerChange passes that on to TXvDatePicker::SetDate, which works out the null
 * state and fires OnDateChange. Blank means that the date equals FBaseDate, and it is shown by
 * giving the box a format of one space while FFormat keeps the real pattern. Setting the box's
 * date from code fires nothing, so this path does not loop.
 */
#include "ui/dates/XvDatePicker.h"

#include "ui/dates/DateLocale.h"

#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

// ---- TDateTimePicker ------------------------------------------------------------------

TDateTimePicker::TDateTimePicker(QWidget* parent) : QWidget(parent) {
  FDate = ::Date();
  FFormat = FormatSettings().LongDateFormat;
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FEdit = new QLineEdit(this);
  FEdit->setReadOnly(true);
  FEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
  // The edit is also the focus proxy, so keys arrive there and the filter turns them into date
  // moves.
  FEdit->installEventFilter(this);
  FButton = new QToolButton(this);
  FButton->setArrowType(Qt::DownArrow);
  FButton->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(FEdit, 1);
  layout->addWidget(FButton);
  setFocusProxy(FEdit);
  connect(FButton, &QToolButton::clicked, this, &TDateTimePicker::DropDown);
  ShowText();
}

void TDateTimePicker::SetDate(TDateTime value) {
  FDate = DateOf(value);
  ShowText();
}

void TDateTimePicker::SetFormat(const QString& value) {
  FFormat = value;
  // Room for every date of the format (a blank format keeps the room of the last one).
  if (!value.trimmed().isEmpty())
    FEdit->setMinimumWidth(FEdit->fontMetrics().horizontalAdvance(FormatDateTime(value, EncodeDate(2000, 12, 28))) + 10);
  ShowText();
}

QString TDateTimePicker::Text() const { return FEdit->text(); }

void TDateTimePicker::ShowText() { FEdit->setText(FormatDateTime(FFormat, FDate)); }

void TDateTimePicker::UserSetDate(TDateTime value) {
  // Keeps the keys from going below day 1 of the date count and drops a repeated pick: when the
  // calendar sends both clicked and activated for one choice, the second finds the date already
  // set and fires nothing.
  if (value < 1 || SameDate(value, FDate)) return;
  SetDate(value);
  if (OnChange) OnChange(this);
}

bool TDateTimePicker::DroppedDown() const { return FPopup && FPopup->isVisible(); }

void TDateTimePicker::DropDown() {
  if (!FPopup) {
    FPopup = new QWidget(this, Qt::Popup);
    auto* layout = new QHBoxLayout(FPopup);
    layout->setContentsMargins(1, 1, 1, 1);
    FCalendar = new QCalendarWidget(FPopup);
    UseJapaneseDates(FCalendar);
    FCalendar->setFirstDayOfWeek(Qt::Sunday);
    layout->addWidget(FCalendar);
    connect(FCalendar, &QCalendarWidget::clicked, this, [this](QDate d) {
      FPopup->hide();
      UserSetDate(FromQDate(d));
    });
    connect(FCalendar, &QCalendarWidget::activated, this, [this](QDate d) {
      FPopup->hide();
      UserSetDate(FromQDate(d));
    });
  }
  // The pop-up is reused, so the date is set at each opening. This raises neither clicked nor
  // activated, so opening does not count as a change by the user.
  FCalendar->setSelectedDate(ToQDate(FDate));
  // The height must be settled before the position is chosen: a pop-up that would pass the bottom
  // of the screen goes above the box by its own height.
  FPopup->adjustSize();
  QPoint at = mapToGlobal(QPoint(0, height()));
  if (const QScreen* s = screen()) {
    if (at.y() + FPopup->height() > s->availableGeometry().bottom())
      at.setY(mapToGlobal(QPoint(0, 0)).y() - FPopup->height());
  }
  FPopup->move(at);
  FPopup->show();
}

bool TDateTimePicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FEdit && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Up:
        UserSetDate(IncDay(FDate, 1));
        return true;
      case Qt::Key_Down:
        UserSetDate(IncDay(FDate, -1));
        return true;
      case Qt::Key_PageUp:
        UserSetDate(IncMonth(FDate, 1));
        return true;
      case Qt::Key_PageDown:
        UserSetDate(IncMonth(FDate, -1));
        return true;
      case Qt::Key_F4:
        DropDown();
        return true;
      default:
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
          DropDown();
          return true;
        }
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- TXvDatePicker -------------------------------------------------------------------

namespace {

// The tool button's glyph: a small calendar page.
QIcon ToolGlyph() {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(1, 2, 13, 12);
  p.fillRect(2, 3, 12, 3, QColor(0x80, 0, 0));
  for (int y = 8; y <= 12; y += 2)
    for (int x = 3; x <= 12; x += 3) p.drawPoint(x, y);
  return QIcon(pm);
}

}  // namespace

TXvDatePicker::TXvDatePicker(QWidget* parent, const QString& name) : QFrame(parent) {
  setObjectName(name);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  LabelCaption = new QLabel(this);
  LabelCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  LabelCaption->setAttribute(Qt::WA_TranslucentBackground);
  PanelDate = new QFrame(this);
  PanelDate->setFrameShape(QFrame::NoFrame);
  // The date with its clear and tool buttons keeps its room where a row is short of it.
  PanelDate->setMinimumWidth(213);
  layout->addWidget(LabelCaption, 1);
  layout->addWidget(PanelDate);
  auto* panelLayout = new QHBoxLayout(PanelDate);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->setSpacing(1);
  DTPicker = new TDateTimePicker(PanelDate);
  DTPicker->SetFormat(QStringLiteral("yyyy'年'MM'月'dd'日（'ddd'）'"));
  ButtonClear = new QToolButton(PanelDate);
  ButtonClear->setText(QStringLiteral("クリア"));
  ButtonClear->setAutoRaise(true);
  ButtonClear->setFixedSize(std::max(35, ButtonClear->sizeHint().width()), 20);
  ButtonClear->setCursor(Qt::PointingHandCursor);
  ButtonTool = new QToolButton(PanelDate);
  ButtonTool->setIcon(ToolGlyph());
  ButtonTool->setAutoRaise(true);
  ButtonTool->setFixedSize(24, 20);
  ButtonTool->setCursor(Qt::PointingHandCursor);
  panelLayout->addWidget(DTPicker, 1);
  panelLayout->addWidget(ButtonClear);
  panelLayout->addWidget(ButtonTool);
  PopupTool = new QMenu(this);

  // Taken before SetIsNull(true) below, which overwrites the box's format with a space. The full
  // pattern has by then also fixed the minimum width.
  FFormat = DTPicker->Format();
  // No caption until one is set: the control's name is not a text for the staff.
  SetCaption(QString());
  FBaseDate = ::Date();
  DTPicker->SetDate(FBaseDate);
  SetIsNull(true);
  DTPicker->OnChange = [this](QObject*) { DTPickerChange(); };
  connect(ButtonClear, &QToolButton::clicked, this, [this] { ButtonClearClick(); });
  connect(ButtonTool, &QToolButton::clicked, this, [this] { ButtonToolClick(); });
}

TXvDatePicker::~TXvDatePicker() = default;

TDateTime TXvDatePicker::Date() const { return DTPicker->Date(); }

void TXvDatePicker::SetDate(TDateTime value) {
  DTPicker->SetDate(value);
  // The null state follows from the date: with a base of 1 March, setting 1 March blanks the box
  // and 2 March shows it. OnDateChange fires even when the date is the one already held.
  SetIsNull(SameDate(DTPicker->Date(), FBaseDate));
  if (OnDateChange) OnDateChange(this);
}

void TXvDatePicker::SetIsNull(bool value) {
  // Changes only the display. The box keeps its date, so Date() still returns a value while null
  // and callers have to ask IsNull.
  FIsNull = value;
  DTPicker->SetFormat(value ? QStringLiteral(" ") : FFormat);
}

void TXvDatePicker::SetCaption(const QString& value) {
  FCaption = value;
  LabelCaption->setText(value);
  LabelCaption->setVisible(FShowCaption && !value.isEmpty());
}

void TXvDatePicker::SetFormat(const QString& value) {
  FFormat = value;
  // While blank, the pattern is only stored; SetIsNull(false) applies it later.
  if (!FIsNull) DTPicker->SetFormat(value);
}

void TXvDatePicker::SetToolList(const TStringList& value) {
  FToolList.Assign(value);
  BuildToolMenu();
}

void TXvDatePicker::SetBaseDate(TDateTime value) {
  FBaseDate = value;
  // The held date stays and only its meaning changes: blank on 1 April, with the base moved to 5
  // April, the box shows 1 April.
  SetIsNull(SameDate(DTPicker->Date(), FBaseDate));
}

void TXvDatePicker::SetShowTool(bool value) {
  FShowTool = value;
  ButtonTool->setVisible(value);
}

void TXvDatePicker::SetShowCaption(bool value) {
  FShowCaption = value;
  LabelCaption->setVisible(value && !FCaption.isEmpty());
}

Qt::Alignment TXvDatePicker::CaptionAlignment() const {
  return LabelCaption->alignment() & Qt::AlignHorizontal_Mask;
}

void TXvDatePicker::SetCaptionAlignment(Qt::Alignment value) {
  LabelCaption->setAlignment((value & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

void TXvDatePicker::DTPickerChange() { SetDate(DTPicker->Date()); }

void TXvDatePicker::ButtonClearClick() {
  // Blanks the format first, so the box does not pass through the base date in the old pattern.
  // SetDate then reaches the same state and fires OnDateChange.
  SetIsNull(true);
  SetDate(FBaseDate);
}

void TXvDatePicker::ButtonToolClick() {
  PopupTool->popup(ButtonTool->mapToGlobal(QPoint(0, ButtonTool->height())));
}

void TXvDatePicker::BuildToolMenu() {
  PopupTool->clear();
  for (int i = 0; i < FToolList.Count(); ++i) {
    // Entries have the form name=days. A value that is no number becomes 0, which ToolItemClick
    // ignores.
    const int days = StrToIntDef(FToolList.ValueFromIndex(i), 0);
    QAction* item = PopupTool->addAction(FToolList.Names(i));
    item->setData(days);
    connect(item, &QAction::triggered, this, [this, days] { ToolItemClick(days); });
  }
}

void TXvDatePicker::ToolItemClick(int days) {
  if (days <= 0) return;
  // Counts from the base date, not from the shown one: base 1 March and 7 days give 8 March
  // however often the item is chosen.
  SetDate(FBaseDate + days);
  if (OnDateChange) OnDateChange(this);
}
