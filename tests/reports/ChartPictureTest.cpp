// The score chart's picture: the axis labels are those of the eight axes, a caption past them
// draws nothing.

#include "reports/VesmarChartGeometry.h"
#include "reports/VesmarChartPicture.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

QImage ChartPictureOf(const QStringList& captions) {
  std::array<std::array<int, kChartAxisCount>, 3> radii{};
  for (auto& polygon : radii) polygon.fill(kChartRadius / 2);
  QImage image(kChartPictureWidth, kChartPictureHeight, QImage::Format_RGB32);
  QPainter canvas(&image);
  DrawChartRadar(canvas, radii, captions, true);
  return image;
}

// The radar's geometry: a figure's radius rounds to the nearest (an exact half to even) and
// stops at the ring; no target or no figure is the centre; the diagonals at Round(r / √2).
TEST(ChartGeometry, RadiiDiagonalsAndAxisPoints) {
  struct Row {
    double Achieved, Target;
    int Radius, Expected;
  } rows[] = {{27, 100, 10, 3}, {25, 100, 10, 2}, {35, 100, 10, 4}, {24, 100, 10, 2}, {300, 100, 10, 10},
              {5, 0, 10, 0},    {5, -1, 10, 0},   {0, 100, 10, 0},  {-5, 100, 10, 0}};
  for (const Row& r : rows)
    EXPECT_EQ(ChartPointRadius(r.Achieved, r.Target, r.Radius), r.Expected) << r.Achieved << "/" << r.Target;
  EXPECT_EQ(ChartDiagonal(100), 71);  // 70.71
  EXPECT_EQ(ChartDiagonal(400), 283);  // 282.84
  const QPoint c(650, 500);
  EXPECT_EQ(ChartAxisPoint(0, 100, c), QPoint(650, 400));
  EXPECT_EQ(ChartAxisPoint(1, 100, c), QPoint(579, 429));
  EXPECT_EQ(ChartAxisPoint(2, 100, c), QPoint(550, 500));
  EXPECT_EQ(ChartAxisPoint(7, 100, c), QPoint(721, 429));
  EXPECT_EQ(ChartAxisPoint(-1, 100, c), c);
  EXPECT_EQ(ChartAxisPoint(8, 100, c), c);
  std::array<int, kChartAxisCount> radii{};
  radii.fill(100);
  const QPolygon octagon = ChartOctagon(radii, c);
  ASSERT_EQ(octagon.size(), 9);
  EXPECT_EQ(octagon.first(), QPoint(650, 400));
  EXPECT_EQ(octagon.last(), octagon.first());
}

TEST(ChartPicture, EightAxisLabelsAndNoNinth) {
  QStringList captions;
  for (int axis = 1; axis <= kChartAxisCount; ++axis) captions << QStringLiteral("項目%1").arg(axis);
  const QImage eight = ChartPictureOf(captions);
  EXPECT_NE(eight, ChartPictureOf(captions.mid(0, kChartAxisCount - 1))) << "the eighth label is drawn";
  EXPECT_EQ(eight, ChartPictureOf(captions + QStringList{QStringLiteral("九番目の項目")})) << "a ninth is not";
}

}  // namespace
}  // namespace vesmar::test
