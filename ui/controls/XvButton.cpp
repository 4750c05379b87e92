/*
 * Implements a self-drawn button with hover, pressed and disabled looks and optional child
 * buttons, together with a matching panel, a button list and a base for modal forms. Mouse and key
 * clicks both end in TXvButton::Click, which plays the sound, then either opens the drop-down menu
 * or runs the handlers and closes the surrounding dialog if a modal result is set. A key filter on
 * the application, installed by the first button, hands Enter and Esc to HandleDialogKey before
 * the focused widget sees them. Modal forms and sounds go through Dialogs(), so a replaced service
 * covers them too.
 */
#include "ui/controls/XvButton.h"

#include "ui/controls/ScreenArea.h"
#include "ui/controls/VesmarDialogs.h"

#include <QApplication>
#include <QBitmap>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

// Each button copies these two paths in its constructor, so a change reaches only the buttons
// created after it.
QString DefaultEnterSoundFile;
QString DefaultClickSoundFile;

void SetDefaultButtonSounds(const QString& wavDir, const QString& enterFile, const QString& clickFile) {
  QString dir = wavDir;
  // Adds a slash only where one is missing: "snd" and "a.wav" give "snd/a.wav", as "snd/" does. An
  // empty directory leaves the bare file name.
  if (!dir.isEmpty() && !dir.endsWith(u'/') && !dir.endsWith(u'\\')) dir += u'/';
  DefaultEnterSoundFile = dir + enterFile;
  DefaultClickSoundFile = dir + clickFile;
}

namespace {

// Routes Enter and Esc to the TXvButtons of the window that has the focus; installed once.
class TDialogKeyFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The type test must come before the cast: a filter on the application also sees the events of
    // objects that are not widgets.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Only the first delivery, to the focused widget, before the widget sees the key.
    if (widget != QApplication::focusWidget()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // True stops the event, so the focused widget does not get the key as well: a QLineEdit, for
    // one, then emits no returnPressed.
    return TXvButton::HandleDialogKey(widget, key->key(), key->modifiers());
  }
};

void InstallDialogKeyFilter() {
  static TDialogKeyFilter* filter = nullptr;
  // Every button constructor comes here, and the static pointer keeps it to one filter. Without an
  // application object the pointer stays null and the next call tries again.
  if (filter || !QCoreApplication::instance()) return;
  filter = new TDialogKeyFilter;
  filter->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
}

// isVisible() is also false when a parent is hidden, so buttons on a hidden page are passed over.
bool CanTakeFocus(const TXvButton* button) { return button->isVisible() && button->isEnabled(); }

int AlignFlags(TAlignment alignment, TXvTextLayout layout) {
  int flags = 0;
  switch (alignment) {
    case taLeftJustify:
      flags |= Qt::AlignLeft;
      break;
    case taRightJustify:
      flags |= Qt::AlignRight;
      break;
    case taCenter:
      flags |= Qt::AlignHCenter;
      break;
  }
  switch (layout) {
    case tlTop:
      flags |= Qt::AlignTop;
      break;
    case tlCenter:
      flags |= Qt::AlignVCenter;
      break;
    case tlBottom:
      flags |= Qt::AlignBottom;
      break;
  }
  return flags;
}

// Draws one ring per pixel of width and shrinks r with each, so the caller gets back the area
// inside: 75x25 with width 1 becomes 73x23. The loop ends early when nothing is left to draw on. A
// cut other than bvRaised is drawn as lowered.
void DrawBevel(QPainter& p, QRect& r, TBevelCut cut, int width) {
  const QColor light = ToQColor(clBtnHighlight), dark = ToQColor(clBtnShadow);
  const QColor topLeft = cut == bvRaised ? light : dark, bottomRight = cut == bvRaised ? dark : light;
  for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    // Drawn after the top and left strips, so the shared corners at the bottom left and top right
    // take this colour.
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    r.adjust(1, 1, -1, -1);
  }
}

// A filled rectangle with a frame of the pen's width drawn inside it.
void FramedFill(QPainter& p, const QRect& r, const QColor& fill, const QColor& frame, int width) {
  p.fillRect(r, fill);
  if (width <= 0) return;
  p.fillRect(QRect(r.left(), r.top(), r.width(), width), frame);
  // QRect::bottom() is the last row inside the rectangle, hence the + 1: with bottom 23 and width
  // 3 the strip covers rows 21 to 23.
  p.fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), frame);
  p.fillRect(QRect(r.left(), r.top(), width, r.height()), frame);
  p.fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), frame);
}

TXvButtonFont DefaultFont(const QWidget* w, TColor color = clWindowText) {
  return TXvButtonFont{w->font(), color};
}

}  // namespace

// Works from the outside in and returns the area left: 185x41 with both bevels 1 wide and a border
// of 2 loses 4 on each side and gives 177x33. A bevel set to bvNone takes no room.
QRect DrawPanelFrame(QPainter& p, QRect r, TBevelCut outer, TBevelCut inner, int bevelWidth, int borderWidth,
                     TColor color) {
  if (outer != bvNone) DrawBevel(p, r, outer, bevelWidth);
  if (borderWidth > 0) {
    FramedFill(p, r, ToQColor(color), ToQColor(color), borderWidth);
    r.adjust(borderWidth, borderWidth, -borderWidth, -borderWidth);
  }
  if (inner != bvNone) DrawBevel(p, r, inner, bevelWidth);
  return r;
}

// ---- TXvModalForm ----

TXvModalForm::TXvModalForm(QWidget* parent) : QDialog(parent) {}

int TXvModalForm::ShowModal() {
  // Cleared first, so that a form shown a second time does not start with the result of its last
  // showing.
  FModalResult = mrNone;
  const int result = Dialogs().ExecForm(*this, QString::fromLatin1(metaObject()->className()));
  return result;
}

// QDialog's accept() also ends here, so FModalResult and the dialog's own result agree however the
// form is closed.
void TXvModalForm::done(int r) {
  FModalResult = r;
  QDialog::done(r);
}

// Esc and the close box arrive here. They give mrCancel, which is 2, in place of
// QDialog::Rejected, which is 0.
void TXvModalForm::reject() { done(mrCancel); }

void TXvModalForm::showEvent(QShowEvent* event) {
  FitWindowToScreen(this);
  QDialog::showEvent(event);
}

// ---- TXvButtonList ----

void TXvButtonList::Clear() {
  // The list is emptied before the deletes, so code that runs in a destructor meets an empty list
  // and cannot disturb this loop. Buttons already gone read as null, and deleting null does
  // nothing.
  std::vector<QPointer<TXvButton>> items;
  items.swap(FItems);
  for (const QPointer<TXvButton>& b : items) delete b.data();
}

// Takes the button out without deleting it; its lifetime is then up to the caller or its parent
// widget.
void TXvButtonList::Extract(TXvButton* button) {
  std::erase_if(FItems, [button](const QPointer<TXvButton>& b) { return b.data() == button; });
}

// ---- TXvButton ----

TXvButton::TXvButton(QWidget* parent) : QWidget(parent) {
  InstallDialogKeyFilter();
  resize(75, 25);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  FFont = DefaultFont(this);
  FFocusFont = DefaultFont(this);
  FDisabledFont = DefaultFont(this, clGray);
  EnterSoundFile = DefaultEnterSoundFile;
  ClickSoundFile = DefaultClickSoundFile;
  // Goes through the setter so that FBevelOuter starts with the edge that belongs to the type.
  SetButtonType(btDefault);
}

// Also deletes listed buttons that were not yet made children of this widget, which QWidget's
// destructor would not reach.
TXvButton::~TXvButton() { FChildButtons.Clear(); }

// Also serves to restore the resting edge: leaveEvent and mouseReleaseEvent call it with the
// unchanged type to undo a raised or lowered bevel.
void TXvButton::SetButtonType(TXvButtonType value) {
  FButtonType = value;
  if (value == btDefault)
    FBevelOuter = bvRaised;
  else
    FBevelOuter = FBorderStyle == bsSingle ? bvRaised : bvNone;
  update();
}

void TXvButton::SetBorderStyle(TBorderStyle value) {
  FBorderStyle = value;
  update();
}

void TXvButton::SetGlyph(const QPixmap& value) {
  FGlyph = value;
  // A new pixmap comes without the mask of the old one, so it is worked out again. The glyph also
  // counts in minimumSizeHint, hence the updateGeometry() that follows.
  ApplyGlyphMask();
  updateGeometry();
  update();
}

void TXvButton::SetTransparent(bool value) {
  FTransparent = value;
  ApplyGlyphMask();
  update();
}

void TXvButton::ApplyGlyphMask() {
  if (FGlyph.isNull()) return;
  if (!FTransparent) {
    // Setting a null bitmap removes the mask, so the glyph is drawn in full again.
    FGlyph.setMask(QBitmap());
    return;
  }
  const QImage image = FGlyph.toImage();
  // The bottom left pixel gives the transparent colour, (0, 15) in a 16x16 glyph. All pixels of
  // that colour disappear, also those inside the picture.
  const QColor key = image.pixelColor(0, image.height() - 1);
  FGlyph.setMask(FGlyph.createMaskFromColor(key, Qt::MaskInColor));
}

void TXvButton::SetChildButtonLayout(TXvChildButtonLayout value) {
  FChildButtonLayout = value;
  ArrangeChildButtons();
}

void TXvButton::ArrangeChildButtons() {
  const int n = FChildButtons.Count();
  if (n == 0) return;
  // The tile layouts use a k by k grid, where k is at least 2 and the smallest number whose square
  // holds n: 4 buttons give 2, 5 give 3.
  int k = 2;
  while (k * k < n) ++k;
  for (int i = 0; i < n; ++i) {
    TXvButton* child = FChildButtons[i];
    // A button deleted elsewhere reads as null. Its cell stays empty, as the other buttons keep
    // their index.
    if (!child) continue;
    if (child->parentWidget() != this) child->setParent(this);
    QRect cell;
    switch (FChildButtonLayout) {
      case cblVert: {
        // Whole-number division can leave a strip free at the end: height 100 with 3 buttons gives
        // 33 each and 1 pixel over.
        const int h = height() / n;
        cell = QRect(0, i * h, width(), h);
        break;
      }
      case cblHorz: {
        const int w = width() / n;
        cell = QRect(i * w, 0, w, height());
        break;
      }
      case cblTileVert:
      case cblTileHorz: {
        const int cw = width() / k, ch = height() / k;
        // cblTileVert fills a column downwards first, cblTileHorz a row across: with k = 2, button
        // 1 goes to column 0, row 1 in the first case and to column 1, row 0 in the second.
        const int col = FChildButtonLayout == cblTileVert ? i / k : i % k;
        const int row = FChildButtonLayout == cblTileVert ? i % k : i / k;
        cell = QRect(col * cw, row * ch, cw, ch);
        break;
      }
    }
    child->setGeometry(cell);
    // Each arranging, so each resize too, overwrites the child's Tag and OnClick. Code that wants
    // these clicks has to use OnChildButtonClick of the parent, which receives the index.
    child->Tag = i;
    child->OnClick = [this](QObject* sender) { ChildButtonClick(sender); };
    // Needed after setParent(), which hides the widget it moves.
    child->show();
  }
}

void TXvButton::ChildButtonClick(QObject* sender) {
  auto* child = dynamic_cast<TXvButton*>(sender);
  if (OnChildButtonClick && child) OnChildButtonClick(this, child->Tag);
}

void TXvButton::Click() {
  // A disabled button does nothing, whoever clicks it: the mouse, a key or the program.
  if (!isEnabled()) return;
  if (!ClickSoundFile.isEmpty()) Dialogs().PlaySoundFile(ClickSoundFile);
  // With a menu the click ends here: no OnClick, no clicked() and no modal result. The menu opens
  // at the button's lower left corner.
  if (FDropdownMenu) {
    FDropdownMenu->popup(mapToGlobal(QPoint(0, height())));
    return;
  }
  QPointer<TXvButton> self(this);
  QPointer<QWidget> window = this->window();
  auto* form = dynamic_cast<TXvModalForm*>(window.data());
  // Set before OnClick so that the handler can still change it, for instance to mrNone to keep the
  // form open after a failed check.
  if (form) form->SetModalResult(FModalResult);
  if (OnClick) OnClick(this);
  if (self) Q_EMIT clicked();
  // A handler may have deleted the window. form points to the same object, so it must not be used
  // before this test.
  if (!window) return;
  if (form) {
    // Reads the form's value and not the button's, so what the handler set decides whether and how
    // the form closes.
    if (form->ModalResult() != mrNone) form->done(form->ModalResult());
  } else if (auto* dialog = qobject_cast<QDialog*>(window.data()); dialog && FModalResult != mrNone) {
    dialog->done(FModalResult);
  }
}

// Returns true only if a button was clicked; on false the key goes on its usual way. Both the
// application filter and keyPressEvent call it.
bool TXvButton::HandleDialogKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
  if (!target) return false;
  // The keypad's Enter carries KeypadModifier, which is not tested here, so it works like the main
  // Enter key.
  if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return false;
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  const bool escape = key == Qt::Key_Escape;
  if (!enter && !escape) return false;
  // Multi-line edits keep Enter for their line breaks. Esc pressed in them still looks for the
  // cancel button.
  if (enter && (qobject_cast<QPlainTextEdit*>(target) || qobject_cast<QTextEdit*>(target))) return false;
  QWidget* window = target->window();
  TXvButton* chosen = nullptr;
  if (enter) {
    // A TXvButton that has the focus takes Enter ahead of the default button. The first visible
    // and enabled default is looked for only when the focus is elsewhere.
    auto* focused = qobject_cast<TXvButton*>(window->focusWidget());
    if (focused) {
      chosen = focused;
    } else {
      for (TXvButton* b : window->findChildren<TXvButton*>())
        if (b->Default() && CanTakeFocus(b)) {
          chosen = b;
          break;
        }
    }
  } else {
    for (TXvButton* b : window->findChildren<TXvButton*>())
      if (b->Cancel() && CanTakeFocus(b)) {
        chosen = b;
        break;
      }
  }
  // Tested again for the focused button, which was chosen without a check. With no button found
  // for Esc, a QDialog still handles the key itself.
  if (!chosen || !CanTakeFocus(chosen)) return false;
  // Nothing of the button or window is touched after this call, as the click may have closed or
  // deleted them.
  chosen->Click();
  return true;
}

void TXvButton::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  // paintEvent uses this for the hover colours of btHotTrack; a btFlat button shows the mouse by
  // its raised edge instead.
  FHot = true;
  if (FButtonType == btFlat) FBevelOuter = bvRaised;
  if (!EnterSoundFile.isEmpty()) Dialogs().PlaySoundFile(EnterSoundFile);
  if (OnMouseEnter) OnMouseEnter(this);
  update();
}

void TXvButton::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  FHot = false;
  SetButtonType(FButtonType);
  if (OnMouseLeave) OnMouseLeave(this);
  update();
}

void TXvButton::mousePressEvent(QMouseEvent* event) {
  FBevelOuter = bvLowered;
  update();
  // An accepted press is not passed on to the parent, so pressing a child button does not also
  // lower the button it lies on.
  event->accept();
}

void TXvButton::mouseReleaseEvent(QMouseEvent* event) {
  QPointer<TXvButton> self(this);
  // Letting go outside the button does not click, so a press can be taken back by moving away.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Click();
  // Click() may have deleted this button; no member may be touched then.
  if (!self) return;
  if (FHot && FButtonType == btFlat)
    FBevelOuter = FBorderStyle == bsSingle ? bvRaised : bvNone;
  else
    SetButtonType(FButtonType);
  update();
  event->accept();  // a click on a child button must not reach the panel below it
}

void TXvButton::keyPressEvent(QKeyEvent* event) {
  // Enter and Esc that reach the button itself (no filter installed yet) still route.
  if (HandleDialogKey(this, event->key(), event->modifiers())) return;
  QWidget::keyPressEvent(event);
}

void TXvButton::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Child cells are worked out from the current size. A child that is resized here arranges its
  // own children in the same way.
  ArrangeChildButtons();
}

void TXvButton::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) update();
}

void TXvButton::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void TXvButton::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

QSize TXvButton::minimumSizeHint() const {
  QSize text(0, 0);
  if (!FCaption.isEmpty()) {
    const int flags = Qt::TextShowMnemonic | (FMultiLine ? 0 : Qt::TextSingleLine);
    // Takes the largest size over the three fonts, so the caption still fits when hovering or
    // disabling changes the font. The 4000x4000 area merely leaves the text ample room.
    for (const TXvButtonFont* f : {&FFont, &FFocusFont, &FDisabledFont})
      text = text.expandedTo(QFontMetrics(f->Font).boundingRect(QRect(0, 0, 4000, 4000), flags, FCaption).size());
  }
  // The bevel, and the frame of a hot-track button with its rectangle (paintEvent).
  const int pen = FShowRect && FButtonType == btHotTrack ? 3 : 1;
  const int edge = 2 * (1 + pen);
  QSize need(text.width() + edge, text.height() + edge);
  if (!FGlyph.isNull()) {
    const int m = FGlyphMargin;
    // A glyph at the side adds to the width, one above or below to the height. A 16x16 glyph with
    // margin 4 beside that plain 44x18 gives 68x20.
    if (FButtonLayout == blGlyphLeft || FButtonLayout == blGlyphRight)
      need = QSize(need.width() + FGlyph.width() + 2 * m, std::max(need.height(), FGlyph.height() + edge));
    else
      need = QSize(std::max(need.width(), FGlyph.width() + edge), need.height() + FGlyph.height() + 2 * m);
  }
  return need;
}

QSize TXvButton::sizeHint() const { return minimumSizeHint() + QSize(12, 8); }

void TXvButton::paintEvent(QPaintEvent*) {
  if (FGap) return;  // empty space between buttons
  QPainter p(this);
  QRect r = DrawPanelFrame(p, rect(), FBevelOuter, FBevelInner, 1, 0, FColor);
  const TXvButtonFont* font = &FFont;
  TColor brush = FColor;
  // Disabled is tested first, so a disabled button under the mouse does not take the hover
  // colours.
  if (!isEnabled()) {
    font = &FDisabledFont;
    brush = FDisabledColor;
  } else if (FButtonType == btHotTrack && FHot) {
    font = &FFocusFont;
    brush = FFocusColor;
  }
  int penWidth = 1;
  if (FShowRect && FButtonType == btHotTrack) {
    penWidth = 3;
    FramedFill(p, r, ToQColor(brush), ToQColor(FHot ? FFocusRectColor : FRectColor), penWidth);
  } else {
    p.fillRect(r, ToQColor(brush));
  }
  int flags = AlignFlags(FAlignment, FLayout) | Qt::TextShowMnemonic;
  if (!FMultiLine) flags |= Qt::TextSingleLine;
  // The text area is inset by the pen width even when no frame is drawn, which leaves one pixel
  // free around it.
  const QRect tr = r.adjusted(penWidth, penWidth, -penWidth, -penWidth);
  QRect c = tr;
  if (!FGlyph.isNull()) {
    // dx and dy are the room left beside the glyph. With a 71x21 area, a 16x16 glyph at the left
    // and margin 4, the glyph sits at 4,2 and the caption starts 24 pixels in.
    const int dx = tr.width() - FGlyph.width(), dy = tr.height() - FGlyph.height(), m = FGlyphMargin;
    QRect g(tr.topLeft(), FGlyph.size());
    switch (FButtonLayout) {
      case blGlyphLeft:
        g.translate(m, dy / 2);
        c = QRect(QPoint(g.right() + 1 + m, tr.top()), tr.bottomRight());
        break;
      case blGlyphRight:
        g.translate(dx - m, dy / 2);
        c = QRect(tr.topLeft(), QPoint(g.left() - m - 1, tr.bottom()));
        break;
      case blGlyphTop:
        g.translate(dx / 2, m);
        c = QRect(QPoint(tr.left(), g.bottom() + 1 + m), tr.bottomRight());
        break;
      case blGlyphBottom:
        g.translate(dx / 2, dy - m);
        c = QRect(tr.topLeft(), QPoint(tr.right(), g.top() - m - 1));
        break;
    }
    p.drawPixmap(g.topLeft(), FGlyph);
  }
  p.setFont(font->Font);
  p.setPen(ToQColor(font->Color));
  p.drawText(c, flags, FCaption);
  if (hasFocus()) {
    p.setPen(QPen(ToQColor(font->Color), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // drawRect() with a one-pixel pen reaches one pixel past the given width and height, hence the
    // - 1 on the right and bottom.
    p.drawRect(tr.adjusted(0, 0, -1, -1));
  }
  if (FDropdownMenu) {
    // A 16-pixel triangle in the lower right corner marks a button that opens a menu. It is drawn
    // last, over the caption and frame.
    const QPoint tri[3] = {QPoint(width() - 16, height()), QPoint(width(), height()),
                           QPoint(width(), height() - 16)};
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(tri, 3);
  }
}

// ---- TXvPanel ----

TXvPanel::TXvPanel(QWidget* parent) : QWidget(parent) {
  FFont = DefaultFont(this);
  FFocusFont = DefaultFont(this);
  resize(185, 41);
}

void TXvPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = DrawPanelFrame(p, rect(), FBevelOuter, FBevelInner, 1, 0, FColor);
  // FHot follows the mouse in any case, but the hover font and colours appear only with
  // FEnableFocus.
  const bool hot = FEnableFocus && FHot;
  const TXvButtonFont& font = hot ? FFocusFont : FFont;
  const TColor brush = hot ? FFocusColor : FColor;
  if (FShowRect)
    FramedFill(p, r, ToQColor(brush), ToQColor(hot ? FFocusRectColor : FRectColor), FRectLineWidth);
  else
    p.fillRect(r, ToQColor(brush));
  QRect c = r;
  // Keeps the caption off the frame; without a frame it may use the whole area inside the bevels.
  if (FShowRect) c.adjust(FRectLineWidth, FRectLineWidth, -FRectLineWidth, -FRectLineWidth);
  p.setFont(font.Font);
  p.setPen(ToQColor(font.Color));
  // Unlike the button, the panel passes no mnemonic or single-line flag: an & is drawn as it
  // stands and line breaks are kept.
  p.drawText(c, AlignFlags(FAlignment, FLayout), FCaption);
}

void TXvPanel::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  FHot = true;
  // Called whether or not FEnableFocus is set; the flag decides only about the repaint.
  if (OnMouseEnter) OnMouseEnter(this);
  if (FEnableFocus) update();
}

void TXvPanel::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  FHot = false;
  if (OnMouseLeave) OnMouseLeave(this);
  if (FEnableFocus) update();
}

void TXvPanel::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // The handler is called last, so nothing of the panel is used after it returns.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
    OnClick(this);
}
