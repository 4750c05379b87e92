/*
 * Finds the top-left point that puts a window in the screen corner beside the taskbar, taking the
 * taskbar to be the strip between the screen's full and available geometry.
 */
#include "callerid/NumberDisplayPlace.h"

#include <QGuiApplication>
#include <QScreen>

// On a 1920x1080 screen with a bar at left 0, top 1040, a 180x129 window goes to (1740, 911).
QPoint TaskbarCornerPosition(QSize screen, QRect taskbar, QSize window) {
  const int right = taskbar.left() > 0 ? taskbar.left() : screen.width();
  const int bottom = taskbar.top() > 0 ? taskbar.top() : screen.height();
  return QPoint(right - window.width(), bottom - window.height());
}

QRect TaskbarRect(QRect all, QRect avail) {
  // QRect::right() is the last column inside the rectangle, so the strip starts one further.
  if (avail.right() < all.right()) return QRect(QPoint(avail.right() + 1, all.top()), all.bottomRight());
  if (avail.bottom() < all.bottom()) return QRect(QPoint(all.left(), avail.bottom() + 1), all.bottomRight());
  return QRect();
}

QRect TaskbarRect() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? TaskbarRect(screen->geometry(), screen->availableGeometry()) : QRect();
}

QSize PrimaryScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().size() : QSize(1024, 768);
}

QPoint TaskbarCornerPosition(QSize window) { return TaskbarCornerPosition(PrimaryScreenSize(), TaskbarRect(), window); }
