/*
 * Works out the room a window may take on its screen and makes windows and pages fit it.
 * ScreenWorkArea is the base: ScreenClientLimit takes the frame off it, and FitWindowToScreen and
 * ArrangeFixedForm size windows by that limit. A replaced area, kept in one static rectangle,
 * takes effect in all of them at once. Pages too large for the room go into scroll areas.
 */
#include "ui/controls/ScreenArea.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace {

// An empty rectangle means that no replacement is set.
QRect& ScreenAreaReplaced() {
  static QRect area;
  return area;
}

}  // namespace

// The replacement comes first, then the widget's screen, then the primary one; with no screen at
// all a fixed 1024×768 keeps the callers' sums usable.
QRect ScreenWorkArea(const QWidget* widget) {
  if (!ScreenAreaReplaced().isEmpty()) return ScreenAreaReplaced();
  const QScreen* screen = widget ? widget->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void SetScreenWorkArea(const QRect& area) { ScreenAreaReplaced() = area; }

// A work area of 1366×728 leaves 1362×694: two borders off the width, the title bar and two
// borders off the height.
QSize ScreenClientLimit(const QWidget* widget) {
  const QRect area = ScreenWorkArea(widget);
  return {area.width() - 2 * ScreenFrameBorder, area.height() - ScreenTitleBarHeight - 2 * ScreenFrameBorder};
}

QRect WindowFrameRect(const QWidget* window) {
  const QRect frame = window->frameGeometry();
  // The larger of the reported and the assumed frame counts: a 400×300 window reported without a
  // frame is taken as 404×334.
  const QSize least(window->width() + 2 * ScreenFrameBorder, window->height() + ScreenTitleBarHeight + 2 * ScreenFrameBorder);
  return {frame.topLeft(), frame.size().expandedTo(least)};
}

void FitWindowToScreen(QWidget* window) {
  if (!window || !window->isWindow()) return;
  const QRect area = ScreenWorkArea(window);
  const QSize limit = ScreenClientLimit(window);
  const QSize minimum = window->minimumSize();
  // The minimum is applied last and wins over the limit. The resize comes before the frame is
  // measured, since the move depends on the final size.
  const QSize size(std::max(minimum.width(), std::min(window->width(), limit.width())),
                   std::max(minimum.height(), std::min(window->height(), limit.height())));
  if (size != window->size()) window->resize(size);
  // The frame (title bar and border with it) moved inside the area; move() takes the frame's
  // corner.
  const QRect frame = WindowFrameRect(window);
  // A QRect's right() is its last pixel, hence the + 1. In an area 1366 wide from 0, a frame of
  // 404 at 1200 moves to 962. The inner max keeps clamp's bounds in order when the frame is wider
  // than the area, and the frame then sits at the left edge.
  const int left = std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
  const int top = std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
  if (left != frame.left() || top != frame.top()) window->move(left, top);
}

namespace {
// A tab's page in a scroll area that asks for the room of the whole page (a plain scroll
// area asks for a few lines of text at most), so that a dialog can grow to show it whole.
class TScrollingPageArea : public QScrollArea {
 public:
  QSize sizeHint() const override {
    if (!widget()) return QScrollArea::sizeHint();
    const int f = 2 * frameWidth();
    // The frame's width on both sides is added, so the page itself gets the size it asks for.
    return widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) + QSize(f, f);
  }
};
}  // namespace

// The area takes ownership of the page and is returned without a parent, for the caller to place.
QScrollArea* ScrollingPage(QWidget* page) {
  QScrollArea* area = new TScrollingPageArea;
  area->setObjectName(page->objectName().isEmpty() ? QStringLiteral("ScrollPage") : QStringLiteral("Scroll") + page->objectName());
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->viewport()->setAutoFillBackground(false);
  page->setAutoFillBackground(false);
  area->setWidget(page);
  return area;
}

QScrollArea* ArrangeFixedForm(QWidget* window, const QList<QWidget*>& stripLeft, const QList<QWidget*>& stripRight,
                              int stripHeight) {
  const QList<QWidget*> strip = stripLeft + stripRight;
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("PanelBody"));
  body->setFixedSize(window->width(), window->height() - stripHeight);
  for (QObject* o : window->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow() || strip.contains(w)) continue;
    // setParent hides a widget, so its own hidden state is noted first and restored afterwards.
    const bool hidden = w->isHidden();
    const QRect at = w->geometry();
    w->setParent(body);
    w->setGeometry(at);
    w->setVisible(!hidden);
  }
  auto* scroll = new QScrollArea(window);
  scroll->setObjectName(QStringLiteral("ScrollBody"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(body);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(8, 4, 8, 8);
  row->setSpacing(6);
  // Each button keeps its designed size, or more where its caption needs it.
  auto add = [row](QWidget* w) {
    if (!w->layout() && w->sizeHint().isValid())
      w->setFixedSize(std::max(w->width(), w->sizeHint().width()), std::max(w->height(), w->minimumSizeHint().height()));
    row->addWidget(w);
  };
  for (QWidget* w : stripLeft) add(w);
  row->addStretch(1);
  for (QWidget* w : stripRight) add(w);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(scroll, 1);
  layout->addLayout(row);
  const QSize limit = ScreenClientLimit(window);
  const int bar = scroll->verticalScrollBar()->sizeHint().width();
  // The width of a vertical scroll bar is added, so that a bar does not cover the body's right
  // edge when the height is cut.
  window->resize(std::min(window->width() + bar, limit.width()), std::min(window->height(), limit.height()));
  return scroll;
}
