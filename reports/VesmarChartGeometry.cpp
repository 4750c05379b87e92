/*
 * Turns achieved figures into points of the radar: a factor scales the target, a radius places the
 * figure on its axis, and the eight points are joined into a closed polygon. Nothing here keeps
 * state, so the functions may be called in any order.
 */
#include "reports/VesmarChartGeometry.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

double ChartTargetFactor(int checkpoint, bool average) {
  if (average) return 1;
  switch (checkpoint) {
    case ccDay10:
      return 1.0 / 3;
    case ccDay20:
      return 2.0 / 3;
    default:
      return 1;
  }
}

int ChartPointRadius(double achieved, double target, int radius) {
  // Written as negations so that a NaN on either side also ends at the centre.
  if (!(target > 0) || !(achieved > 0)) return 0;
  // With radius 400, 150 of a target of 200 gives 300, and 250 of 200 is cut from 500 to 400.
  return static_cast<int>(Round(std::min<double>(radius, achieved / target * radius)));
}

int ChartDiagonal(int r) { return static_cast<int>(Round(r / std::sqrt(2.0))); }

QPoint ChartAxisPoint(int axis, int r, QPoint centre) {
  const int d = ChartDiagonal(r);
  // Counter-clockwise from the top; y grows downwards.
  static const int directions[kChartAxisCount][2] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1},
                                                     {0, 1},  {1, 1},   {1, 0},  {1, -1}};
  if (axis < 0 || axis >= kChartAxisCount) return centre;
  const int dx = directions[axis][0], dy = directions[axis][1];
  const bool diagonal = dx != 0 && dy != 0;
  // For r = 400 a diagonal step is 283 on each coordinate, which keeps the point about 400 from
  // the centre.
  const int step = diagonal ? d : r;
  return {centre.x() + dx * step, centre.y() + dy * step};
}

QPolygon ChartOctagon(const std::array<int, kChartAxisCount>& radii, QPoint centre) {
  QPolygon polygon;
  for (int axis = 0; axis < kChartAxisCount; ++axis) polygon << ChartAxisPoint(axis, radii[axis], centre);
  polygon << polygon.first();
  return polygon;
}
