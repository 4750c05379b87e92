/*
 * Lets the user move and resize a rectangle with the mouse by changing the widget's own geometry.
 * MouseDown decides between resizing and moving, MouseMove carries it out and reports through
 * OnTrackChange, and MouseUp returns to idle. Mouse positions are relative to the widget, which
 * itself shifts during a drag, and the arithmetic in MouseMove depends on that.
 */
#include "customers/photos/VesmarTrackBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Both ends count, so a zone spans six positions, one more than the painted square: from 0 it
// covers 0 to 5.
bool TrackBoxIn(int v, int from) { return v >= from && v <= from + 5; }

}  // namespace

TTrackBox::TTrackBox(QWidget* parent) : QWidget(parent) {
  // Without tracking, Qt sends moves only while a button is held, and the cursor could not change
  // over a handle.
  setMouseTracking(true);
  setAttribute(Qt::WA_NoSystemBackground);
}

void TTrackBox::SetTrackColor(TColor value) {
  FTrackColor = value;
  update();
}

void TTrackBox::SetTrackLineVisible(bool value) {
  FTrackLineVisible = value;
  update();
}

// Zones overlap in a small box, and the later handle wins: at width 15 the middle column starts at
// 5, so on the top edge x = 5 gives handle 1, not 0.
int TTrackBox::HandleAt(int x, int y) const {
  const int w = width(), h = height();
  const int mx = (w - 5) / 2, my = (h - 5) / 2;
  // Column and row zone of each handle in the order of HandleIndex.
  const int cols[8] = {0, mx, w - 5, w - 5, w - 5, mx, 0, 0};
  const int rows[8] = {0, 0, 0, my, h - 5, h - 5, h - 5, my};
  int hit = -1;
  for (int k = 0; k < 8; ++k)
    if (TrackBoxIn(x, cols[k]) && TrackBoxIn(y, rows[k])) hit = k;
  return hit;
}

void TTrackBox::paintEvent(QPaintEvent*) {
  const int w = width(), h = height();
  const int mx = (w - 5) / 2, my = (h - 5) / 2;
  QPainter p(this);
  const QColor color = ToQColor(FTrackColor);
  const QPoint corners[8] = {{0, 0}, {mx, 0}, {w - 5, 0}, {w - 5, my}, {w - 5, h - 5}, {mx, h - 5}, {0, h - 5}, {0, my}};
  for (const QPoint& c : corners) p.fillRect(QRect(c, QSize(5, 5)), color);
  if (FTrackLineVisible) {
    p.setPen(QPen(color, 1));
    p.setBrush(Qt::NoBrush);
    const QPoint line[5] = {{2, 2}, {w - 2, 2}, {w - 2, h - 2}, {2, h - 2}, {2, 2}};
    p.drawPolyline(line, 5);
  }
}

void TTrackBox::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  raise();
}

// With sizing switched off, a press on a handle still gives state 1, and MouseMove then leaves the
// box alone.
void TTrackBox::MouseDown(int x, int y) {
  DownX = x;
  DownY = y;
  TrackState = HandleAt(x, y) >= 0 ? 1 : 2;
  raise();
}

void TTrackBox::MouseMove(int x, int y) {
  if (FTrackSizeEnable) {
    const int hit = HandleAt(x, y);
    if (hit < 0) {
      unsetCursor();
    } else {
      HandleIndex = hit;
      // Opposite handles share a cursor, since k and k + 4 lie on the same axis.
      static const Qt::CursorShape shapes[4] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                Qt::SizeHorCursor};
      setCursor(shapes[hit % 4]);
    }
  }
  if (TrackState == 2) {
    // The box follows by the distance from the press point, which therefore stays under the
    // pointer: pressed at x = 20 and now at 23, the box moves 3 to the right.
    move(this->x() + x - DownX, this->y() + y - DownY);
    if (OnTrackChange) OnTrackChange(this, false);
    return;
  }
  if (TrackState != 1 || !FTrackSizeEnable) return;
  int left = this->x(), top = this->y(), w = width(), h = height();
  bool apply = false;
  // Dragging a left or top edge moves the origin and shrinks the size by the same amount, so the
  // opposite edge stays put: at width 50, x = 10 gives left + 10 and width 40. A right or bottom
  // edge goes straight to the pointer. The conditions keep both sides at least 1.
  switch (HandleIndex) {
    case 0:
      if ((apply = x < w && y < h)) left += x, top += y, w -= x, h -= y;
      break;
    case 1:
      if ((apply = y < h)) top += y, h -= y;
      break;
    case 2:
      if ((apply = x >= 1 && y < h)) top += y, w = x, h -= y;
      break;
    case 3:
      if ((apply = x >= 1)) w = x;
      break;
    case 4:
      if ((apply = x >= 1 && y >= 1)) w = x, h = y;
      break;
    case 5:
      if ((apply = y >= 1)) h = y;
      break;
    case 6:
      if ((apply = x < w && y >= 1)) left += x, w -= x, h = y;
      break;
    case 7:
      if ((apply = x < w)) left += x, w -= x;
      break;
    default:
      break;
  }
  // A refused step keeps the last geometry and makes no callback.
  if (!apply) return;
  setGeometry(left, top, w, h);
  if (OnTrackChange) OnTrackChange(this, true);
}

void TTrackBox::MouseUp() {
  TrackState = 0;
  HandleIndex = 8;
}

void TTrackBox::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  MouseDown(p.x(), p.y());
  event->accept();
}

void TTrackBox::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  MouseMove(p.x(), p.y());
  event->accept();
}

void TTrackBox::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  MouseUp();
  event->accept();
}
