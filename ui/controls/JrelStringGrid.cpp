/*
 * Draws and edits a string grid whose columns each carry their own colours, fonts, alignment and
 * kind of cell editor. When the editor comes to a cell, UpdateContents takes its style from the
 * column and ReadEditText fills and dresses it; WriteEditText checks and normalises the text on
 * its way back to the cell. Lists and calendars open as separate pop-ups that are closed by a
 * choice, an outside click or lost focus. The column list and the grid's column count follow each
 * other in both directions, with the Synchronize flag holding back updates while columns are being
 * rebuilt.
 */
#include "ui/controls/JrelStringGrid.h"

#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>

// ---- date formats of calendar columns ------------------------------------------------

QString JrelDateEditMask(TJrelDateFormat format) {
  return format == dtShort ? QStringLiteral("!99/99/00;1;_") : QStringLiteral("!9999年99月00日;1;_");
}

QString JrelDateEmptyText(TJrelDateFormat format) {
  // These must equal, character for character, what EditText returns for an untouched mask, blanks
  // shown as spaces: WriteEditText compares with them to store an unfilled date as an empty cell.
  return format == dtShort ? QStringLiteral("  /  /  ") : QStringLiteral("    年  月  日");
}

QString JrelDateDisplayFormat(TJrelDateFormat format) {
  return format == dtShort ? QStringLiteral("ddddd") : QStringLiteral("dddddd");
}

namespace {

// An edit mask of the original's kind ("!99/99/00;1;_": 9 optional digit, 0 required digit,
// blank character after the second ";") as a Qt input mask (9 required, 0 optional).
QString ToQtInputMask(const QString& delphiMask) {
  // The two mask languages use 9 and 0 the other way round, so the digits are swapped; the leading
  // "!" is dropped, and characters with a meaning in Qt masks get a backslash to stay literal.
  // "!99/99/00;1;_" becomes "00/00/99;_".
  const QStringList parts = delphiMask.split(u';');
  QString body = parts.value(0);
  if (body.startsWith(u'!')) body.remove(0, 1);
  QString out;
  for (QChar c : body) {
    if (c == u'9')
      out += u'0';
    else if (c == u'0')
      out += u'9';
    else if (QStringLiteral("AaNnXxDdHhBb#><!\\").contains(c))
      out += QStringLiteral("\\") + c;
    else
      out += c;
  }
  const QString blank = parts.value(2, QStringLiteral("_"));
  return out + u';' + (blank.isEmpty() ? QStringLiteral("_") : blank.left(1));
}

}  // namespace

// ---- TJrelGridColumn -----------------------------------------------------------------

TJrelGridColumn::TJrelGridColumn(TJrelGridColumns* collection) : FCollection(collection) {
  if (TJrelStringGrid* grid = collection ? collection->Grid() : nullptr) {
    FColor = grid->Color();
    FFont = grid->font();
  }
  FFixCellFont = FFont;
}

int TJrelGridColumn::Index() const { return FCollection ? FCollection->IndexOf(this) : -1; }

void TJrelGridColumn::Repaint() {
  if (FCollection && FCollection->Grid()) FCollection->Grid()->InvalidateGrid();
}

void TJrelGridColumn::Changed() {
  if (FCollection) FCollection->Update();
}

void TJrelGridColumn::SetFixAlignment(TAlignment value) {
  if (value == FFixAlignment) return;
  FFixAlignment = value;
  Repaint();
}

void TJrelGridColumn::SetFixAlignmentV(TAlignmentV value) {
  if (value == FFixAlignmentV) return;
  FFixAlignmentV = value;
  Repaint();
}

void TJrelGridColumn::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  Repaint();
}

void TJrelGridColumn::SetAlignmentV(TAlignmentV value) {
  if (value == FAlignmentV) return;
  FAlignmentV = value;
  Repaint();
}

void TJrelGridColumn::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  Repaint();
}

void TJrelGridColumn::SetCaption(const QString& value) {
  if (value == FCaption) return;
  // Clearing a caption stores one space, not an empty string; an already empty caption returned
  // above and stays empty.
  FCaption = value.isEmpty() ? QStringLiteral(" ") : value;
  Repaint();
}

void TJrelGridColumn::SetFixCellFont(const QFont& value) {
  FFixCellFont = value;
  Changed();
}

void TJrelGridColumn::SetFont(const QFont& value) {
  FFont = value;
  Changed();
}

void TJrelGridColumn::SetButtonStyle(TJrelColumnButtonStyle value) {
  if (value == FButtonStyle) return;
  FButtonStyle = value;
  // Each change of style overwrites DataType, so code that wants another type must set it after
  // the style, as TJrelGridColumns::Assign does. Setting the style it already has leaves DataType
  // alone.
  DataType = value == cbsSpin ? dtInteger : dtString;
  Changed();
}

void TJrelGridColumn::SetListStrings(const TStringList& value) {
  FListStrings.Assign(value);
  Changed();
}

// Copies only part of a column: button style, list strings, spin option and the vertical alignment
// of the cells keep their old values, and the heading's alignment goes back to centre.
// TJrelGridColumns::Assign copies these separately afterwards.
void TJrelGridColumn::Assign(const TJrelGridColumn* source) {
  if (!source) throw EAssignError(QStringLiteral("nil を TJrelGridColumn に代入できません"));
  FCaption = source->FCaption;
  FAlignment = source->FAlignment;
  DataType = source->DataType;
  DateFormat = source->DateFormat;
  FCalColors.Assign(source->FCalColors);
  CanEdit = source->CanEdit;
  FColor = source->FColor;
  FFixCellFont = source->FFixCellFont;
  FFont = source->FFont;
  ImeMode = source->ImeMode;
  FFixAlignment = taCenter;
  FFixAlignmentV = tavCenter;
  Changed();
}

void TJrelGridColumn::Assign(const TObject* source) {
  throw EAssignError(QStringLiteral("%1 を TJrelGridColumn に代入できません")
                         .arg(source ? source->ClassName() : QStringLiteral("nil")));
}

// ---- TJrelGridColumns ----------------------------------------------------------------

TJrelGridColumns::TJrelGridColumns(TJrelStringGrid* grid) : FGrid(grid) {}
TJrelGridColumns::~TJrelGridColumns() = default;

TJrelGridColumn* TJrelGridColumns::Items(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return FItems[index].get();
}

int TJrelGridColumns::IndexOf(const TJrelGridColumn* column) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i].get() == column) return i;
  return -1;
}

void TJrelGridColumns::AddSilently() { FItems.push_back(std::make_unique<TJrelGridColumn>(this)); }

void TJrelGridColumns::DeleteSilently(int index) { FItems.erase(FItems.begin() + index); }

TJrelGridColumn* TJrelGridColumns::Add() {
  AddSilently();
  TJrelGridColumn* c = FItems.back().get();
  Update();
  return c;
}

void TJrelGridColumns::Delete(int index) {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  DeleteSilently(index);
  Update();
}

void TJrelGridColumns::Clear() {
  FItems.clear();
  Update();
}

void TJrelGridColumns::Assign(const TJrelGridColumns& source) {
  const bool sync = Synchronize;
  // Without this the setters below that end in Changed would resize the grid to the half-copied
  // list: to one column after the first, and so on. The old flag is put back at the end, and a
  // single Update follows.
  Synchronize = false;
  FItems.clear();
  for (const auto& item : source.FItems) {
    AddSilently();
    TJrelGridColumn* c = FItems.back().get();
    c->Assign(item.get());
    c->SetButtonStyle(item->ButtonStyle());
    // SetButtonStyle may just have set DataType from the style, so the source's type must be
    // copied again here.
    c->DataType = item->DataType;
    c->SetListStrings(item->ListStrings());
    c->SetSpinButtonOption(item->SpinButtonOption());
    c->SetFixAlignment(item->FixAlignment());
    c->SetFixAlignmentV(item->FixAlignmentV());
    c->SetAlignmentV(item->AlignmentV());
  }
  Synchronize = sync;
  Update();
}

void TJrelGridColumns::Update() {
  // While Synchronize is off nothing reaches the grid from here. When it is on, the resize below
  // returns through SizeChanged to ColumnCountChanged, which uses the silent methods and so does
  // not start another Update.
  if (!Synchronize || !FGrid) return;
  // With every column removed the grid goes down to its least width (one column), which
  // then gets a fresh column of its own: grid and columns never disagree.
  if (FGrid->ColCount() != Count()) FGrid->SetColCount(Count());
  FGrid->InvalidateGrid();
}

// ---- TPopListBox ---------------------------------------------------------------------

TPopListBox::TPopListBox(TInplaceEdit3D* editor) : QListWidget(nullptr), FEditor(editor) {
  // The list must not take the focus: the keys go on reaching the editor, whose keyPressEvent
  // moves the selection, and the editor's focusOutEvent would close the list again.
  setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::Box);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUniformItemSizes(true);
  hide();
}

void TPopListBox::mouseReleaseEvent(QMouseEvent* e) {
  QListWidget::mouseReleaseEvent(e);
  if (QListWidgetItem* item = itemAt(e->position().toPoint())) setCurrentItem(item);
  FEditor->CloseUp(true);
}

// ---- TInplaceEdit3D ------------------------------------------------------------------

TInplaceEdit3D::TInplaceEdit3D(TJrelStringGrid* grid) : TInplaceEdit(grid) {
  FButtonWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
  // The "::" is needed since the member Date hides the function of the same name.
  Date = ::Date();
  setFrame(true);
}

TInplaceEdit3D::~TInplaceEdit3D() {
  // The application must stop sending events to this object before it goes. The list box has no
  // parent, so it is freed here; HideCalendar resets FCal when it hands the pop-up to deleteLater,
  // so that one is not freed twice.
  WatchOutsideClicks(false);
  delete FPickList;
  delete FCal.Popup;
}

TJrelStringGrid* TInplaceEdit3D::JrelGrid() const { return static_cast<TJrelStringGrid*>(Grid()); }

// With the short mask and only 12 and 3 filled in, the line shows "12/3_/__" and the result is
// "12/3 /  ": the length stays that of the mask.
QString TInplaceEdit3D::EditText() const {
  if (inputMask().isEmpty()) return text();
  // With a mask the text keeps its literals and shows unfilled places as blanks.
  QString t = displayText();
  return t.replace(u'_', u' ');
}

void TInplaceEdit3D::SetEditMask(const QString& delphiMask) {
  setInputMask(delphiMask.isEmpty() ? QString() : ToQtInputMask(delphiMask));
}

QRect TInplaceEdit3D::ButtonRect() const {
  if (FEditStyle == esSimple) return {};
  return QRect(width() - FButtonWidth, 0, FButtonWidth, height());
}

bool TInplaceEdit3D::OverButton(const QPoint& p) const {
  // In these two styles there is nothing to type, so a click anywhere in the cell counts as one on
  // the button.
  if (FEditStyle == esFixedList || FEditStyle == esCheckBox) return rect().contains(p);
  return ButtonRect().contains(p);
}

void TInplaceEdit3D::SetEditStyle(TEditStyle value) {
  if (value == FEditStyle) return;
  FEditStyle = value;
  // State left by the previous style is undone first. FActiveList is non-null just for the two
  // list styles, and DropDown and the key handling use it as that test; the list box itself is
  // made once and kept for reuse.
  setReadOnly(false);
  FActiveList = nullptr;
  if (value == esPickList || value == esFixedList) {
    if (!FPickList) FPickList = new TPopListBox(this);
    FActiveList = FPickList;
    if (value == esFixedList) setReadOnly(true);
  }
  if (value == esSpin && !FSpinButton) {
    FSpinButton = new QWidget(this);
    auto* layout = new QVBoxLayout(FSpinButton);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(FSpinButton);
    auto* down = new QToolButton(FSpinButton);
    up->setObjectName(QStringLiteral("SpinUp"));
    down->setObjectName(QStringLiteral("SpinDown"));
    for (QToolButton* b : {up, down}) {
      b->setFocusPolicy(Qt::NoFocus);
      b->setAutoRepeat(true);
      b->setArrowType(b == up ? Qt::UpArrow : Qt::DownArrow);
      b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      layout->addWidget(b);
    }
    connect(up, &QToolButton::clicked, this, [this] { SpinUp(); });
    connect(down, &QToolButton::clicked, this, [this] { SpinDown(); });
  }
  if (FSpinButton) FSpinButton->setVisible(value == esSpin);
  setTextMargins(2, 0, value == esSimple ? 2 : FButtonWidth, 0);
  PlaceSpinButton();
  update();
}

void TInplaceEdit3D::PlaceSpinButton() {
  if (FSpinButton)
    FSpinButton->setGeometry(width() - FButtonWidth, 2, FButtonWidth, std::max(4, height() - 4));
}

void TInplaceEdit3D::resizeEvent(QResizeEvent* e) {
  TInplaceEdit::resizeEvent(e);
  PlaceSpinButton();
}

void TInplaceEdit3D::UpdateContents() {
  TJrelStringGrid* grid = JrelGrid();
  TJrelGridColumn* column = grid->ColumnOf(grid->Col());
  TEditStyle style = esSimple;
  if (column) {
    switch (column->ButtonStyle()) {
      case cbsSimple:
        style = esSimple;
        break;
      case cbsEllipsis:
        style = esEllipsis;
        break;
      case cbsList:
        style = esPickList;
        break;
      case cbsDropList:
        style = esFixedList;
        break;
      case cbsCheckBox:
        style = esCheckBox;
        break;
      case cbsSpin:
        style = esSpin;
        break;
      case cbsCalendar:
        style = esCalendar;
        break;
    }
  }
  FUpdating = true;
  // The old mask has to go before the new text arrives: ReadEditText sets one again just for an
  // empty calendar cell, and any other text would be forced into a leftover mask.
  setInputMask(QString());
  FUpdating = false;
  SetEditStyle(style);
  TInplaceEdit::UpdateContents();  // reads the text through the grid's ReadEditText
  // SetEditStyle returns early when the style is unchanged, so the read-only state is settled here
  // for each cell: a fixed list is not open to typing, a pick list is when its column has CanEdit.
  if (style == esFixedList || style == esPickList)
    setReadOnly(style == esFixedList || !grid->CanModifyCell());
}

void TInplaceEdit3D::paintEvent(QPaintEvent* e) {
  // The check box replaces the whole edit line. It is 14 pixels wide and centred, the same as in
  // DrawCell, so it does not jump when the editor covers the cell: in a width of 50 it starts at
  // 18.
  if (FEditStyle == esCheckBox) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = QRect((width() - 14) / 2, 0, 14, height());
    opt.state |= Checked ? QStyle::State_On : QStyle::State_Off;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, this);
    return;
  }
  TInplaceEdit::paintEvent(e);
  if (FEditStyle == esSimple || FEditStyle == esSpin) return;
  QPainter p(this);
  const QRect r = ButtonRect().adjusted(0, 0, -4, -4).translated(2, 2);
  if (FEditStyle == esEllipsis) {
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = r;
    opt.state |= FPressed ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
    const int dot = std::max(1, FButtonWidth / 8);
    const int shift = FPressed ? 1 : 0;
    const int cx = r.center().x() + shift, cy = r.center().y() + shift;
    for (int i = -1; i <= 1; ++i)
      p.fillRect(QRect(cx + i * 2 * dot - dot / 2, cy - dot / 2, dot, dot), Qt::black);
  } else {
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = r;
    if (FPressed) opt.state |= QStyle::State_Sunken;
    if ((FEditStyle == esPickList || FEditStyle == esFixedList) && JrelGrid()->ColumnOf(JrelGrid()->Col()) &&
        JrelGrid()->ColumnOf(JrelGrid()->Col())->ListStrings().Count() == 0)
      opt.state &= ~QStyle::State_Enabled;
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
    opt.rect = r.adjusted(3, 3, -3, -3);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &opt, &p, this);
  }
}

void TInplaceEdit3D::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && FEditStyle != esSimple && FEditStyle != esSpin &&
      OverButton(e->position().toPoint())) {
    // A press on the button of an open list closes it without a choice. Lists open on the press
    // itself; the ellipsis, check box and calendar act on release, when mouseReleaseEvent looks at
    // FTracking.
    if (FListVisible) {
      CloseUp(false);
    } else {
      FTracking = true;
      FPressed = true;
      update();
      if (FActiveList) DropDown();
    }
    return;
  }
  TInplaceEdit::mousePressEvent(e);
}

void TInplaceEdit3D::mouseMoveEvent(QMouseEvent* e) {
  if (FTracking) {
    const bool over = OverButton(e->position().toPoint());
    if (over != FPressed) {
      FPressed = over;
      update();
    }
    return;
  }
  TInplaceEdit::mouseMoveEvent(e);
}

void TInplaceEdit3D::mouseReleaseEvent(QMouseEvent* e) {
  const bool wasPressed = FPressed;
  const bool over = OverButton(e->position().toPoint());
  const bool tracked = FTracking;
  FTracking = false;
  FPressed = false;
  update();
  if (e->button() == Qt::LeftButton && FEditStyle == esCalendar) {
    if (FCalendarShown)
      HideCalendar();
    else if (tracked && over)
      ShowCalendar();
    return;
  }
  if (!tracked) return TInplaceEdit::mouseReleaseEvent(e);
  TJrelStringGrid* grid = JrelGrid();
  if (FEditStyle == esEllipsis && wasPressed && over) {
    grid->EditButtonClick();
    UpdateContents();
  } else if (FEditStyle == esCheckBox && over) {
    const int col = grid->Col(), row = grid->Row();
    const bool now = grid->Cells(col, row) != QStringLiteral("1");
    grid->SetCells(col, row, now ? QStringLiteral("1") : QStringLiteral("0"));
    // Checked must follow the cell, because WriteEditText stores Checked rather than the text. The
    // event comes last and so sees the new state.
    Checked = now;
    update();
    grid->DoCheckCellClick(col, row, now);
  }
}

void TInplaceEdit3D::keyPressEvent(QKeyEvent* e) {
  // The open list has no focus of its own, so its keys are handled here. With no current row
  // currentRow() is -1, and Up as well as Down goes to row 0; at either end the row stays put.
  if (FListVisible) {
    switch (e->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        CloseUp(true);
        return;
      case Qt::Key_Escape:
        CloseUp(false);
        return;
      case Qt::Key_Up:
        FPickList->setCurrentRow(std::max(0, FPickList->currentRow() - 1));
        return;
      case Qt::Key_Down:
        FPickList->setCurrentRow(std::min(FPickList->count() - 1, FPickList->currentRow() + 1));
        return;
      default:
        break;
    }
  }
  if (FActiveList &&
      (e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)))) {
    DropDown();
    return;
  }
  if (FEditStyle == esSpin && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) &&
      (e->modifiers() & Qt::ControlModifier)) {
    e->key() == Qt::Key_Up ? SpinUp() : SpinDown();
    return;
  }
  if (FCalendarShown && e->key() == Qt::Key_Escape) {
    HideCalendar();
    return;
  }
  if (FEditStyle == esCheckBox && e->key() == Qt::Key_Space) {
    TJrelStringGrid* grid = JrelGrid();
    const int col = grid->Col(), row = grid->Row();
    const bool now = grid->Cells(col, row) != QStringLiteral("1");
    grid->SetCells(col, row, now ? QStringLiteral("1") : QStringLiteral("0"));
    Checked = now;
    update();
    grid->DoCheckCellClick(col, row, now);
    return;
  }
  TInplaceEdit::keyPressEvent(e);
}

void TInplaceEdit3D::focusInEvent(QFocusEvent* e) {
  TInplaceEdit::focusInEvent(e);
  if (FSpinButton) FSpinButton->setVisible(FEditStyle == esSpin);
}

void TInplaceEdit3D::focusOutEvent(QFocusEvent* e) {
  TInplaceEdit::focusOutEvent(e);
  // The input-method mode is per widget on this platform, so nothing is reset here.
  if (FListVisible) CloseUp(false);
  // The list is dropped without a choice, but closing the calendar takes over its date.
  if (FCalendarShown) HideCalendar();
}

bool TInplaceEdit3D::InsidePopups(QObject* o) const {
  // Walking up the parents also finds inner widgets such as the list's viewport. The editor itself
  // counts as inside: otherwise a press on its button would close the list here and
  // mousePressEvent would open it again at once.
  for (QObject* p = o; p; p = p->parent()) {
    if (p == this || p == FPickList || (FCal.Popup && p == FCal.Popup)) return true;
  }
  return false;
}

bool TInplaceEdit3D::eventFilter(QObject* watched, QEvent* event) {
  // Installed on the application, this also sees presses outside the grid. Qt delivers a press to
  // the window object before the widget; that object has no pop-up among its parents, so without
  // isWidgetType each click in the list would close it. The press is then handed on to the base
  // filter.
  if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && !InsidePopups(watched)) {
    if (FListVisible) CloseUp(false);
    if (FCalendarShown) HideCalendar();
  }
  return TInplaceEdit::eventFilter(watched, event);
}

void TInplaceEdit3D::WatchOutsideClicks(bool on) {
  if (on == FWatching) return;
  FWatching = on;
  if (on)
    qApp->installEventFilter(this);
  else
    qApp->removeEventFilter(this);
}

QPoint TInplaceEdit3D::PopupPosition(int popupHeight) const {
  const QPoint topLeft = mapToGlobal(QPoint(0, 0));
  QPoint at(topLeft.x(), topLeft.y() + height());
  const QScreen* s = screen();
  // Opens upwards when there is no room below: an editor at y 1000, 20 high, with a 100 high
  // pop-up on a 1080 high screen gives 1020 + 100 > 1080, so y is 900. bottom() is the last pixel
  // row, hence the + 1.
  if (s && at.y() + popupHeight > s->geometry().bottom() + 1) at.setY(topLeft.y() - popupHeight);
  return at;
}

// ---- list styles ---------------------------------------------------------------------

void TInplaceEdit3D::DropDown() {
  if (!FActiveList || FListVisible) return;
  TJrelStringGrid* grid = JrelGrid();
  TJrelGridColumn* column = grid->ColumnOf(grid->Col());
  FPickList->clear();
  FPickList->setFont(font());
  FPickList->setPalette(palette());
  FPickList->SetItemHeight(std::max(11, QFontMetrics(font()).height()));
  int widest = width();
  if (column) {
    for (int i = 0; i < column->ListStrings().Count(); ++i) {
      auto* item = new QListWidgetItem(column->ListStrings()[i], FPickList);
      item->setSizeHint(QSize(0, FPickList->ItemHeight()));
      widest = std::max(widest, QFontMetrics(font()).horizontalAdvance(item->text()) + 8);
    }
  }
  const QList<QListWidgetItem*> match = FPickList->findItems(text(), Qt::MatchExactly);
  if (!match.isEmpty()) FPickList->setCurrentItem(match.first());
  // One spare row is added to the height: five entries of 16 pixels give 96.
  const int h = (FPickList->count() + 1) * FPickList->ItemHeight();
  FPickList->setFixedSize(widest, h);
  FPickList->move(PopupPosition(h));
  FPickList->show();
  FListVisible = true;
  WatchOutsideClicks(true);
  setFocus(Qt::OtherFocusReason);
}

void TInplaceEdit3D::CloseUp(bool accept) {
  if (!FListVisible) return;
  FTracking = false;
  FPressed = false;
  QString chosen;
  if (accept && FPickList->currentItem() && FPickList->currentItem()->isSelected()) {
    chosen = FPickList->currentItem()->text();
    SetEditText(chosen);
  }
  FPickList->hide();
  FListVisible = false;
  WatchOutsideClicks(false);
  update();
  // Called last, when the list is already closed, and on a cancel too; the handler then gets an
  // empty text.
  JrelGrid()->ListBoxClick(chosen);
}

// ---- spin ----------------------------------------------------------------------------

void TInplaceEdit3D::SpinUp() { Spin(1); }
void TInplaceEdit3D::SpinDown() { Spin(-1); }

void TInplaceEdit3D::Spin(int direction) {
  TJrelStringGrid* grid = JrelGrid();
  TJrelGridColumn* column = grid->ColumnOf(grid->Col());
  QString t = text();
  if (t.isEmpty()) t = QStringLiteral("0");
  int v = 0;
  if (!TryStrToInt(t, v)) return;
  const TJrelSpinButtonOption opt = column ? column->SpinButtonOption() : TJrelSpinButtonOption();
  v += direction * opt.Increment;
  // Equal limits mean no limits. With an increment of 5 and limits 0 and 10, Up at 8 gives 13, cut
  // to 10. std::clamp requires that MinValue is not above MaxValue.
  if (opt.MinValue != opt.MaxValue) v = std::clamp(v, opt.MinValue, opt.MaxValue);
  SetEditText(IntToStr(v));
}

// ---- calendar ------------------------------------------------------------------------

void TInplaceEdit3D::ShowCalendar() {
  if (FCalendarShown) return;
  TJrelStringGrid* grid = JrelGrid();
  TJrelGridColumn* column = grid->ColumnOf(grid->Col());
  const TJrelMonthCalColors colors = column ? column->CalColors() : TJrelMonthCalColors();
  FCal = BuildCalendarPopup(colors, Date);
  FCal.Calendar->OnChange = [this](QObject*) { UpdateCalendarTitle(); };
  FCal.Calendar->OnMouseUp = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                    int y) {
    // A plain left release on a filled day cell is the choice; row 0 and cells without text keep
    // the calendar open. MouseToCell fills col and row, so it must stand before the tests that
    // read them.
    int col, row;
    if (button == Qt::LeftButton && shift == Qt::NoModifier && FCal.Calendar->MouseToCell(x, y, col, row) &&
        row > 0 && !FCal.Calendar->GetCellText(col, row).isEmpty())
      HideCalendar();
  };
  FCal.StatusBar->OnDblClick = [this] {
    FCal.Calendar->SetDate(::Date());
    UpdateCalendarTitle();
  };
  FCal.Popup->move(PopupPosition(FCal.Popup->height()));
  FCal.Popup->show();
  FCalendarShown = true;
  WatchOutsideClicks(true);
  if (isVisible() && isEnabled()) setFocus(Qt::OtherFocusReason);
  UpdateCalendarTitle();
}

void TInplaceEdit3D::UpdateCalendarTitle() {
  if (FCal.TitleLabel && FCal.Calendar) FCal.TitleLabel->setText(CalendarTitle(FCal.Calendar->Date()));
}

void TInplaceEdit3D::HideCalendar() {
  if (!FCalendarShown) return;
  // Cleared first, so that a focus change caused by hiding finds nothing left to close. There is
  // no cancel: Escape, an outside click and lost focus also end in ShowDate, which writes the
  // calendar's date into the editor.
  FCalendarShown = false;
  WatchOutsideClicks(false);
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  Date = FCal.Calendar->Date();
  // The pop-up may be freed from inside one of its own handlers: hide now, free later.
  FCal.Popup->hide();
  FCal.Popup->deleteLater();
  FCal = TJrelCalendarParts();
  ShowDate();
}

void TInplaceEdit3D::ShowDate() {
  TJrelStringGrid* grid = JrelGrid();
  TJrelGridColumn* column = grid->ColumnOf(grid->Col());
  const TJrelDateFormat format = column ? column->DateFormat : dtShort;
  // A shown date does not fit the two-digit-year mask: the mask is left off (see header).
  FUpdating = true;
  setInputMask(QString());
  FUpdating = false;
  SetEditText(FormatDateTime(JrelDateDisplayFormat(format), Date));
}

// ---- TJrelStringGrid -----------------------------------------------------------------

TJrelStringGrid::TJrelStringGrid(QWidget* parent) : TStringGrid(parent) {
  FGridColumns = std::make_unique<TJrelGridColumns>(this);
  // While the base constructor runs, its calls cannot reach the SizeChanged override here, so the
  // list is matched to the column count by hand once; from SetColCount on, SizeChanged keeps it
  // up.
  ColumnCountChanged();
  SetDefaultRowHeight(20);
  SetColCount(6);
  SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goEditing);
}

TJrelStringGrid::~TJrelStringGrid() {
  // The editor reaches the columns while it goes; free it first.
  delete InplaceEditor();
}

TJrelGridColumn* TJrelStringGrid::ColumnOf(int col) const {
  if (!FGridColumns || col < 0 || col >= FGridColumns->Count()) return nullptr;
  return FGridColumns->Items(col);
}

void TJrelStringGrid::SetGridColumns(const TJrelGridColumns& value) {
  FGridColumns->Assign(value);
  InvalidateGrid();
}

void TJrelStringGrid::SetGridStyle(TJrelGridStyle value) {
  if (value == FGridStyle) return;
  FGridStyle = value;
  InvalidateGrid();
}

void TJrelStringGrid::SetStripeColor(TColor value) {
  if (value == FStripeColor) return;
  FStripeColor = value;
  InvalidateGrid();
}

void TJrelStringGrid::SetFixAutoNum(bool value) {
  if (value == FFixAutoNum) return;
  FFixAutoNum = value;
  InvalidateGrid();
}

void TJrelStringGrid::SizeChanged(int oldColCount, int oldRowCount) {
  TStringGrid::SizeChanged(oldColCount, oldRowCount);
  if (FGridColumns && oldColCount != ColCount()) ColumnCountChanged();
}

// Works at the end of the list: going from 6 to 4 drops the last two columns with their settings,
// and going back to 6 adds fresh ones. Synchronize is on afterwards, whatever it was before.
void TJrelStringGrid::ColumnCountChanged() {
  FGridColumns->Synchronize = false;
  while (FGridColumns->Count() < ColCount()) FGridColumns->AddSilently();
  while (FGridColumns->Count() > ColCount()) FGridColumns->DeleteSilently(FGridColumns->Count() - 1);
  FGridColumns->Synchronize = true;
}

TColor TJrelStringGrid::GetCellColor(int col, int row) const {
  // Stripes go by the row number with fixed rows counted and override the column colours: with one
  // fixed row, data row 1 has the grid's colour and row 2 the stripe.
  if (FGridStyle == mgsStriped) return row % 2 == 0 ? FStripeColor : Color();
  TJrelGridColumn* column = ColumnOf(col);
  return column ? column->Color() : Color();
}

TInplaceEdit* TJrelStringGrid::CreateEditor() { return new TInplaceEdit3D(this); }

bool TJrelStringGrid::CanModifyCell() {
  TJrelGridColumn* column = ColumnOf(Col());
  return column ? column->CanEdit : true;
}

// Besides returning the text this prepares the editor for the cell: input method, font, background
// and, for check boxes and calendars, Checked or Date. UpdateContents relies on this, and sets the
// style and removes the old mask beforehand.
QString TJrelStringGrid::ReadEditText(int col, int row) {
  TJrelGridColumn* column = ColumnOf(col);
  TInplaceEdit3D* editor = Editor();
  const QString cell = Cells(col, row);
  if (!column || !editor) return cell;
  ApplyImeMode(editor, column->ImeMode);
  editor->setFont(column->Font());
  QPalette pal = editor->palette();
  pal.setColor(QPalette::Base, ToQColor(GetCellColor(col, row)));
  editor->setPalette(pal);
  switch (column->ButtonStyle()) {
    case cbsCheckBox:
      editor->Checked = cell == QStringLiteral("1");
      return QString();
    case cbsCalendar:
      if (!cell.isEmpty()) {
        editor->Date = ParseDateText(cell);
        return cell;
      }
      editor->Date = ::Date();
      editor->SetEditMask(JrelDateEditMask(column->DateFormat));
      return JrelDateEmptyText(column->DateFormat);
    default:
      return cell;
  }
}

void TJrelStringGrid::WriteEditText(int col, int row, QString value) {
  TJrelGridColumn* column = ColumnOf(col);
  TInplaceEdit3D* editor = Editor();
  // The edit line of a check box holds no text, so the value comes from Checked.
  if (editor && editor->EditStyle() == esCheckBox)
    value = editor->Checked ? QStringLiteral("1") : QStringLiteral("0");
  // An untouched mask holds just separators and spaces; the cell must then be empty, or
  // ReadEditText would treat it as a filled date next time.
  if (editor && editor->EditStyle() == esCalendar &&
      (value == JrelDateEmptyText(dtShort) || value == JrelDateEmptyText(dtLong)))
    value.clear();
  if (column && column->DataType == dtInteger && !value.isEmpty()) {
    // A lone minus is no integer yet but may start one, so it is kept as "-0" instead of being
    // refused. Other numbers are stored in plain form: "007" becomes "7".
    if (value == QStringLiteral("-")) {
      value = QStringLiteral("-0");
    } else {
      int v = 0;  // a 32-bit integer, as the column's values are read
      if (TryStrToInt(value, v)) {
        value = IntToStr(v);
      } else {
        // Refused: the cell keeps its text, the editor takes it back and the caret goes
        // back before the refused keystroke.
        value = Cells(col, row);
        if (editor && !editor->isHidden()) {
          // setText moves the caret to the end, so its place is read first. After an "x" typed
          // behind "12" it is 3 and goes back to 2.
          const int caret = editor->cursorPosition();
          editor->setText(value);
          editor->setCursorPosition(std::max(0, caret - 1));
        }
      }
    }
  }
  TStringGrid::SetEditText(col, row, value);
}

TDateTime TJrelStringGrid::ParseDateText(const QString& text) {
  QString t = text;
  // "2024年03月05日" becomes "2024/03/05", while a text with slashes passes unchanged. What is still
  // not a date gives today, not an error.
  int i = t.indexOf(QStringLiteral("年"));
  if (i >= 0) t.replace(i, 1, u'/');
  i = t.indexOf(QStringLiteral("月"));
  if (i >= 0) t.replace(i, 1, u'/');
  i = t.indexOf(QStringLiteral("日"));
  if (i >= 0) t.remove(i, 1);
  TDateTime d = 0;
  if (TryStrToDate(Trim(t), d)) return d;
  return ::Date();
}

void TJrelStringGrid::EditButtonClick() {
  if (!OnEditButtonClick) return;
  QString s = Cells(Col(), Row());
  OnEditButtonClick(this, Col(), Row(), s);
  SetCells(Col(), Row(), s);
}

void TJrelStringGrid::ListBoxClick(const QString& value) {
  if (!OnListBoxClick) return;
  QString s = value;
  OnListBoxClick(this, Col(), Row(), s);
}

void TJrelStringGrid::DoCheckCellClick(int col, int row, bool checked) {
  if (OnCheckCellClick) OnCheckCellClick(this, col, row, checked);
}

void TJrelStringGrid::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  int col, row;
  if (e->button() == Qt::LeftButton && MouseToCell(p.x(), p.y(), col, row) && col >= FixedCols() &&
      row >= FixedRows()) {
    TJrelGridColumn* column = ColumnOf(col);
    if (column && column->ButtonStyle() == cbsCheckBox) {
      // The click toggles the cell without passing through the base class's own mouse handling.
      // The editor is hidden first, as it may lie on this very cell with the old state in Checked.
      HideEditor();
      const bool now = Cells(col, row) != QStringLiteral("1");
      SetCells(col, row, now ? QStringLiteral("1") : QStringLiteral("0"));
      InvalidateCell(col, row);
      DoCheckCellClick(col, row, now);
      return;
    }
  }
  TStringGrid::mousePressEvent(e);
}

QString TJrelStringGrid::FixedCellText(int col, int row) const {
  QString text = Cells(col, row);
  const TJrelGridColumn* column = ColumnOf(col);
  // The cell's own text wins, then the caption in row 0, then the running number. With two fixed
  // rows the numbers start at row 2: 2 - 2 + 1 = 1.
  if (!text.isEmpty() || !column) return text;
  if (row == 0) return column->Caption();
  if (FFixAutoNum && row >= FixedRows()) return IntToStr(row - FixedRows() + 1);
  return text;
}

void TJrelStringGrid::DrawCell(QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState state) {
  TJrelGridColumn* column = ColumnOf(col);
  if (column) {
    const bool fixed = state & gdFixed;
    const QRect inner = rect.adjusted(5, 3, -5, -3);
    auto flags = [](TAlignment h, TAlignmentV v) {
      int f = Qt::TextSingleLine;
      f |= h == taLeftJustify ? Qt::AlignLeft : (h == taRightJustify ? Qt::AlignRight : Qt::AlignHCenter);
      f |= v == tavTop ? Qt::AlignTop : (v == tavBottom ? Qt::AlignBottom : Qt::AlignVCenter);
      return f;
    };
    if (fixed) {
      const QString text = FixedCellText(col, row);
      canvas.setFont(column->FixCellFont());
      canvas.drawText(inner, flags(column->FixAlignment(), column->FixAlignmentV()), text);
    } else {
      // The focused cell counts as highlighted just when goDrawFocusSelected or goRowSelect is on.
      // A highlighted cell keeps the background already on the canvas; the others get the column
      // or stripe colour.
      const bool highlighted =
          (state & gdSelected) &&
          (!(state & gdFocused) || (Options() & goDrawFocusSelected) || (Options() & goRowSelect));
      if (!highlighted) canvas.fillRect(rect, ToQColor(GetCellColor(col, row)));
      if (column->ButtonStyle() == cbsCheckBox) {
        QStyleOptionButton opt;
        opt.initFrom(this);
        opt.rect = QRect(rect.left() + (rect.width() - 14) / 2, rect.top(), 14, rect.height());
        opt.state |= Cells(col, row) == QStringLiteral("1") ? QStyle::State_On : QStyle::State_Off;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &canvas, this);
      } else {
        canvas.setFont(column->Font());
        canvas.drawText(inner, flags(column->Alignment(), column->AlignmentV()), Cells(col, row));
      }
    }
  }
  // Skips TStringGrid and goes straight to TCustomGrid, as the cell's text or box has already been
  // drawn above; the base step comes on top of it.
  TCustomGrid::DrawCell(canvas, col, row, rect, state);
}
