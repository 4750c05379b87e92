#include "mail/printing/LRSuppl.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <cmath>

void TLRItemR::SetRoundSize(int value) {
  if (value < 0 || value > 20) throw EArgumentError(QStringLiteral("RoundSize は 0-20 の範囲のみ許されています．"));
  FRoundSize = value;
}

void TLRItemR::Draw(QPainter& canvas, const QRect& rect, double scale, int phase) {
  const bool rounded = RoundLeftTop || RoundLeftBottom || RoundRightTop || RoundRightBottom;
  if (!rounded && DiagonalRisedLeft == lsNone && DiagonalRisedRight == lsNone) {
    // The plain item's drawing; its frame only in phase 1.
    if (phase == 0) {
      TLRItem::Draw(canvas, rect, scale, 0);
    } else if (phase == 1) {
      const QRect scaled = ScaleRect(rect, scale);
      DrawBackground(canvas, scaled);
      DrawSides(canvas, scaled, scale);
    }
    return;
  }
  if (phase != 0 && phase != 1) return;
  DrawFrame(canvas, rect, scale);
  if (phase == 0) DrawText(canvas, rect, scale);
}

void TLRItemR::DrawFrame(QPainter& canvas, const QRect& rect, double scale) const {
  // The frame's rectangle: right and bottom moved in by one, scaled, and at run time in by
  // the scale's whole pixels again, so that the lines stay inside the item.
  QRect r = ScaleRect(rect.adjusted(0, 0, -1, -1), scale);
  if (!Designing) {
    const int in = static_cast<int>(std::trunc(scale));
    r.setRight(r.right() - in);
    r.setBottom(r.bottom() - in);
  }
  const int left = r.left(), top = r.top();
  const int right = r.left() + r.width(), bottom = r.top() + r.height();
  const int radius = static_cast<int>(std::lround(FRoundSize * scale));
  const int lt = RoundLeftTop ? radius : 0, rt = RoundRightTop ? radius : 0;
  const int rb = RoundRightBottom ? radius : 0, lb = RoundLeftBottom ? radius : 0;

  // End points of the sides.
  const QPoint topA(left + lt, top), topZ(right - rt, top);
  const QPoint rightA(right, top + rt), rightZ(right, bottom - rb);
  const QPoint bottomA(right - rb, bottom), bottomZ(left + lb, bottom);
  const QPoint leftA(left, bottom - lb), leftZ(left, top + lt);

  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing, false);
  if (!Transparent) {
    QPolygon polygon;
    for (const QPoint& p : {topA, topZ, rightA, rightZ, bottomA, bottomZ, leftA, leftZ})
      if (polygon.isEmpty() || polygon.last() != p) polygon << p;
    if (polygon.size() > 1 && polygon.first() == polygon.last()) polygon.removeLast();
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(ToQColor(Color));
    canvas.drawPolygon(polygon);
    // Quarter pies around the arcs' centres (angles in 1/16 degree, counter-clockwise from 3 o'clock).
    auto pie = [&](int r0, int cx, int cy, int startDeg) {
      if (r0 <= 0) return;
      canvas.drawPie(QRect(cx - r0, cy - r0, 2 * r0, 2 * r0), startDeg * 16, 90 * 16);
    };
    if (RoundLeftTop) pie(lt, left + lt, top + lt, 90);
    if (RoundRightTop) pie(rt, right - rt, top + rt, 0);
    if (RoundRightBottom) pie(rb, right - rb, bottom - rb, 270);
    if (RoundLeftBottom) pie(lb, left + lb, bottom - lb, 180);
  }
  canvas.setBrush(Qt::NoBrush);
  auto line = [&](TLRLineStyle style, const QPoint& a, const QPoint& z) {
    QPen pen;
    if (!LRLinePen(style, scale, Designing, LineColor, pen)) return;
    canvas.setPen(pen);
    canvas.drawLine(a, z);
  };
  line(LineTop, topA, topZ);
  line(LineRight, rightA, rightZ);
  line(LineBottom, bottomA, bottomZ);
  line(LineLeft, leftA, leftZ);
  auto arc = [&](TLRLineStyle style, int r0, int cx, int cy, int startDeg) {
    QPen pen;
    if (r0 <= 0 || !LRLinePen(style, scale, Designing, LineColor, pen)) return;
    canvas.setPen(pen);
    canvas.drawArc(QRect(cx - r0, cy - r0, 2 * r0, 2 * r0), startDeg * 16, 90 * 16);
  };
  if (RoundLeftTop) arc(LineTop, lt, left + lt, top + lt, 90);
  if (RoundRightTop) arc(LineTop, rt, right - rt, top + rt, 0);
  if (RoundRightBottom) arc(LineBottom, rb, right - rb, bottom - rb, 270);
  if (RoundLeftBottom) arc(LineBottom, lb, left + lb, bottom - lb, 180);

  // A diagonal ends on the arc of a rounded corner, r / sqrt(2) - 1 from its centre.
  auto cornerEnd = [](int r0, const QPoint& corner, int dx, int dy) {
    if (r0 <= 0) return corner;
    const int d = static_cast<int>(std::trunc(r0 * r0 / std::sqrt(2.0 * r0 * r0))) - 1;
    return QPoint(corner.x() + dx * (r0 - d), corner.y() + dy * (r0 - d));
  };
  line(DiagonalRisedLeft, cornerEnd(lt, QPoint(left, top), 1, 1), cornerEnd(rb, QPoint(right, bottom), -1, -1));
  line(DiagonalRisedRight, cornerEnd(lb, QPoint(left, bottom), 1, -1), cornerEnd(rt, QPoint(right, top), -1, 1));
  canvas.restore();
}
