/*
 * Runs a frame that folds down to its title bar and back by changing its own height. The
 * constructor builds the bar and its buttons, and Loaded records the full height once a derived
 * frame has its size. From then on SetExpanded saves that height on folding and restores it on
 * unfolding. PlaceTitle lays out the bar after a resize or a change of the buttons' visibility.
 */
#include "ui/controls/FrameTool.h"

#include "platform/sys/XvWTSUtils.h"

#include <QPainter>

namespace {

constexpr int TitleHeight = 17;

void StyleBarButton(TXvButton* b) {
  b->resize(TitleHeight, TitleHeight);
  b->SetButtonType(btHotTrack);
  b->SetShowRect(false);
  b->SetColor(0xFFE6E6);
  b->SetFocusColor(0xFFB9B9);
  b->SetRectColor(0xFF5753);
  b->SetFocusRectColor(0x3EBBFF);
  b->SetDisabledColor(clSilver);
  b->DisabledFont().Color = clGray;
}

}  // namespace

TFrameTool::TFrameTool(QWidget* parent) : QWidget(parent) {
  resize(443, 242);
  PanelTitle = new TXvPanel(this);
  PanelTitle->setObjectName(QStringLiteral("PanelTitle"));
  PanelTitle->setCursor(Qt::PointingHandCursor);
  PanelTitle->SetBevelOuter(bvNone);
  PanelTitle->SetColor(0xFFE6E6);
  PanelTitle->SetEnableFocus(true);
  PanelTitle->SetFocusColor(0xFFB9B9);
  PanelTitle->SetShowRect(false);
  PanelTitle->SetLayout(tlCenter);
  // A click on the bar itself acts like one on ButtonResize, and FCanExpand governs both.
  PanelTitle->OnClick = [this](QObject* s) { ButtonResizeClick(s); };

  ButtonResize = new TXvButton(PanelTitle);
  ButtonResize->setObjectName(QStringLiteral("ButtonResize"));
  StyleBarButton(ButtonResize);
  ButtonResize->SetCaption(QStringLiteral("▲"));
  ButtonResize->SetAlignment(taLeftJustify);
  ButtonResize->OnClick = [this](QObject* s) { ButtonResizeClick(s); };

  ButtonClose = new TXvButton(PanelTitle);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  StyleBarButton(ButtonClose);
  ButtonClose->SetCaption(QStringLiteral("×"));
  ButtonClose->Font().Font.setBold(true);
  ButtonClose->OnClick = [this](QObject* s) { ButtonCloseClick(s); };

  // Create: expanded, neither closable nor collapsible, title shown.
  SetExpanded(true);
  SetCanClose(false);
  SetCanExpand(false);
  SetTitleVisible(true);
  PlaceTitle();
}

void TFrameTool::Loaded() {
  // Recorded ahead of the remote-session test, since both cases need it. The frame must be
  // expanded at this point, or the bar's height would be kept as the full one.
  ExpandedHeight = height();
  if (!WTSInfo().RemoteSession) return;
  SetColor(clSilver);
  for (QObject* o : findChildren<QObject*>()) {
    if (auto* b = dynamic_cast<TXvButton*>(o)) {
      b->SetColor(clSilver);
      b->SetFocusColor(clBlue);
      b->FocusFont().Color = clWhite;
      b->SetRectColor(clBlue);
      b->SetFocusRectColor(clNavy);
    } else if (auto* p = dynamic_cast<TXvPanel*>(o)) {
      p->SetColor(clWhite);
      p->SetFocusColor(clBlue);
      p->FocusFont().Color = clWhite;
      p->SetRectColor(clBlue);
      p->SetFocusRectColor(clNavy);
    }
  }
}

void TFrameTool::SetTitle(const QString& text) {
  FTitle = text;
  PanelTitle->SetCaption(text);
}

void TFrameTool::SetExpanded(bool value) {
  FExpanded = value;
  if (!value) {
    // The height is read before the resize: a frame 242 high stores 242, shrinks to the bar's 17,
    // and gets 242 back when expanded.
    ExpandedHeight = height();
    resize(width(), PanelTitle->height());
    ButtonResize->SetCaption(QStringLiteral("▼"));
  } else {
    // While no height is recorded, as in the constructor's call, the size is left alone.
    if (ExpandedHeight > 0) resize(width(), ExpandedHeight);
    ButtonResize->SetCaption(QStringLiteral("▲"));
  }
}

void TFrameTool::SetCanClose(bool value) {
  FCanClose = value;
  ButtonClose->setEnabled(value);
  ButtonClose->setVisible(value);
  PlaceTitle();
}

void TFrameTool::SetCanExpand(bool value) {
  FCanExpand = value;
  ButtonResize->setEnabled(value);
  ButtonResize->setVisible(value);
  PlaceTitle();
}

void TFrameTool::SetTitleVisible(bool value) {
  FTitleVisible = value;
  // Hides the bar without moving the frame's other controls or changing its height.
  PanelTitle->setVisible(value);
}

void TFrameTool::ButtonResizeClick(QObject*) {
  // FCanExpand holds back clicks; code that calls SetExpanded directly is not bound by it.
  if (FCanExpand) SetExpanded(!FExpanded);
}

// The frame is hidden and not deleted, so it can be shown again in the same state.
void TFrameTool::ButtonCloseClick(QObject*) { setVisible(false); }

void TFrameTool::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ToQColor(FColor));
}

void TFrameTool::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceTitle();
}

void TFrameTool::PlaceTitle() {
  // A resize event may come before the constructor has made the bar.
  if (!PanelTitle) return;
  PanelTitle->setGeometry(0, 0, width(), TitleHeight);
  // Both buttons sit at the right of the bar, ButtonClose rightmost; hidden ones take no room.
  int right = width();
  // isHidden gives the button's own setting, while isVisible would also be false whenever the
  // frame itself is not shown yet. At width 443, ButtonClose goes to 426 and ButtonResize to 409;
  // with ButtonClose hidden, ButtonResize takes 426.
  if (!ButtonClose->isHidden()) {
    right -= TitleHeight;
    ButtonClose->move(right, 0);
  }
  if (!ButtonResize->isHidden()) {
    right -= TitleHeight;
    ButtonResize->move(right, 0);
  }
}
