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

TEST(ChartPicture, EightAxisLabelsAndNoNinth) {
  QStringList captions;
  for (int axis = 1; axis <= kChartAxisCount; ++axis) captions << QStringLiteral("項目%1").arg(axis);
  const QImage eight = ChartPictureOf(captions);
  EXPECT_NE(eight, ChartPictureOf(captions.mid(0, kChartAxisCount - 1))) << "the eighth label is drawn";
  EXPECT_EQ(eight, ChartPictureOf(captions + QStringList{QStringLiteral("九番目の項目")})) << "a ninth is not";
}

}  // namespace
}  // namespace vesmar::test
