/*
 * Prints a live chart by briefly resizing it to the target and rendering its scene unscaled, so
 * the chart must already belong to a scene.
 */
#include "analyses/pages/VesmarChartPrint.h"

#include <QChart>
#include <QGraphicsScene>
#include <QPainter>

#include <algorithm>

void DrawChartBelowTable(QChart* chart, QPainter& canvas, int x, int y, int width) {
  const QRectF target(x, y + 16, width, std::max(width * 0.45, 200.0));
  const QRectF screen = chart->geometry();
  chart->setGeometry(QRectF(QPointF(0, 0), target.size()));
  chart->scene()->render(&canvas, target, QRectF(QPointF(0, 0), target.size()));
  chart->setGeometry(screen);
}
