/*
 * Paints the score chart and shows it. DrawChartRadar works wholly in the picture's own
 * coordinates and takes its points from the chart geometry functions, while the widget replays a
 * recorded QPicture under a translation and a scale. The widget only holds a pointer to that
 * picture, so the picture must outlive it, and a picture recorded anew appears at the widget's
 * next repaint.
 */
#include "reports/VesmarChartPicture.h"

#include "platform/rtl/Colors.h"
#include "reports/VesmarChartGeometry.h"
#include "ui/printing/CellPaint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace {

// The polygons of the checkpoints, drawn month end first.
const TColor kChartColorEnd = 0xFFC78E;
const TColor kChartColor20 = 0xBBFDC7;
const TColor kChartColor10 = 0xC9FEFE;
const TColor kChartRingColor = 0x808080;

}  // namespace

TChartImage::TChartImage(QWidget* parent, const QPicture* picture) : QWidget(parent), FPicture(picture) {
  setObjectName(QStringLiteral("ImageChart"));
  setAutoFillBackground(false);
}

void TChartImage::SetFit(bool fit) {
  FFit = fit;
  // The margin of 8 on both sides makes the 16. When fitting, the widget keeps the size it has and
  // PictureRect follows it.
  if (!fit) resize(kChartPictureWidth + 16, kChartPictureHeight + 16);
  update();
}

QRect TChartImage::PictureRect() const {
  if (!FFit) return {8, 8, kChartPictureWidth, kChartPictureHeight};
  // The smaller ratio keeps the whole picture visible: a widget of 650 × 1000 gives min(0.5, 1) =
  // 0.5, so the picture is 650 × 500 and starts at (0, 250).
  const double scale = std::min(static_cast<double>(width()) / kChartPictureWidth,
                                static_cast<double>(height()) / kChartPictureHeight);
  const int w = static_cast<int>(kChartPictureWidth * scale), h = static_cast<int>(kChartPictureHeight * scale);
  return {(width() - w) / 2, (height() - h) / 2, w, h};
}

void TChartImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  const QRect area = PictureRect();
  // A widget without width or height leaves nothing to scale into; only the background is painted.
  if (area.width() <= 0 || area.height() <= 0) return;
  p.translate(area.topLeft());
  // Scaled from the area's whole-pixel size, so that the drawing ends where PictureRect says it
  // does.
  p.scale(static_cast<double>(area.width()) / kChartPictureWidth,
          static_cast<double>(area.height()) / kChartPictureHeight);
  p.drawPicture(0, 0, *FPicture);
}

void DrawChartRadar(QPainter& canvas, const std::array<std::array<int, kChartAxisCount>, 3>& radii,
                    const QStringList& captions, bool fill) {
  const QPoint centre = ChartCentre();
  const int r = kChartRadius, d = ChartDiagonal(kChartRadius);
  canvas.fillRect(QRect(0, 0, kChartPictureWidth, kChartPictureHeight), Qt::white);
  // In step with the rows of radii (month's end, 20th, 10th); another order would contradict the
  // legend's colours.
  const TColor colors[] = {kChartColorEnd, kChartColor20, kChartColor10};

  auto drawPolygons = [&] {
    for (int k = 0; k < 3; ++k) {
      const QPolygon octagon = ChartOctagon(radii[size_t(k)], centre);
      if (fill) {
        canvas.setPen(QPen(Qt::black, 1));
        canvas.setBrush(ToQColor(colors[k]));
      } else {
        canvas.setPen(QPen(ToQColor(colors[k]), 3));
        canvas.setBrush(Qt::NoBrush);
      }
      canvas.drawPolygon(octagon);
    }
  };
  auto drawAxesAndRings = [&] {
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(Qt::black, 1));
    canvas.drawLine(centre.x() - r, centre.y(), centre.x() + r, centre.y());
    canvas.drawLine(centre.x(), centre.y() - r, centre.x(), centre.y() + r);
    canvas.drawLine(centre.x() - d, centre.y() - d, centre.x() + d, centre.y() + d);
    canvas.drawLine(centre.x() - d, centre.y() + d, centre.x() + d, centre.y() - d);
    canvas.setPen(QPen(ToQColor(kChartRingColor), 1));
    for (int ring = 1; ring <= 4; ++ring) {
      std::array<int, kChartAxisCount> rings;
      // The rings lie at 100, 200, 300 and 400, as quarters of the target.
      rings.fill(kChartRadius * ring / 4);
      canvas.drawPolyline(ChartOctagon(rings, centre));
    }
  };
  // Filled octagons would cover the axes and rings, so they go first; outlines go last to stay
  // readable over the lines.
  if (fill) {
    drawPolygons();
    drawAxesAndRings();
  } else {
    drawAxesAndRings();
    drawPolygons();
  }

  // The axis labels outside the outer ring.
  // 12 points at the screen's resolution, in pixels: the picture and the print agree.
  QFont labels;
  labels.setPointSize(12);
  canvas.setFont(ScreenPixelFont(labels));
  canvas.setPen(Qt::black);
  canvas.setBrush(Qt::NoBrush);
  const QFontMetrics metrics(canvas.font());
  // Fewer than eight captions leave the remaining axes without a label, and further ones are
  // ignored.
  for (int axis = 0; axis < kChartAxisCount && axis < captions.size(); ++axis) {
    const QString text = captions[axis];
    // The 12 extra pixels leave 6 on each side of the centred text, which keeps it clear of the
    // ring its box touches.
    const int w = metrics.horizontalAdvance(text) + 12, h = metrics.height() + 12;
    QRect box(0, 0, w, h);
    // Each box is anchored at its axis end by the edge or corner that faces the centre, so a
    // longer caption does not grow into the radar. The axes up, down, left and right are centred
    // on their line by half the box's width or height.
    switch (axis) {
      case 0: box.moveBottomLeft(QPoint(centre.x() - w / 2, centre.y() - r)); break;
      case 1: box.moveBottomRight(QPoint(centre.x() - d, centre.y() - d)); break;
      case 2: box.moveTopRight(QPoint(centre.x() - r, centre.y() - h / 2)); break;
      case 3: box.moveTopRight(QPoint(centre.x() - d, centre.y() + d)); break;
      case 4: box.moveTopLeft(QPoint(centre.x() - w / 2, centre.y() + r)); break;
      case 5: box.moveTopLeft(QPoint(centre.x() + d, centre.y() + d)); break;
      case 6: box.moveTopLeft(QPoint(centre.x() + r, centre.y() - h / 2)); break;
      default: box.moveBottomLeft(QPoint(centre.x() + d, centre.y() - d)); break;
    }
    canvas.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
  }

  // The legend at the top left.
  const int side = metrics.height() + 4;
  const struct {
    const char16_t* Text;
    TColor Color;
  } legend[] = {{u"末日までの集計", kChartColorEnd}, {u"20日までの集計", kChartColor20}, {u"10日までの集計", kChartColor10}};
  int y = 64;
  for (const auto& entry : legend) {
    canvas.setPen(QPen(Qt::black, 1));
    canvas.setBrush(ToQColor(entry.Color));
    canvas.drawRect(QRect(64, y, side, side));
    canvas.setBrush(Qt::NoBrush);
    // The text's room ends at the vertical axis, since its left edge is taken off the width.
    canvas.drawText(QRect(64 + side + 8, y, centre.x() - (64 + side + 8), side),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromUtf16(entry.Text));
    y += side + 8;
  }
}
