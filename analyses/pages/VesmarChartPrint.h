#pragma once
// What the transition pages' prints share: the chart drawn below the printed table, laid out
// at the printed size for the drawing and given back its screen size afterwards.

#include <QRectF>

class QChart;
class QPainter;

// The chart into the rectangle at (x, y + 16) of the table's width and 45 % of it in height
// (at least 200).
void DrawChartBelowTable(QChart* chart, QPainter& canvas, int x, int y, int width);
