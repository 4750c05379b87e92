// The diagram routines and the cell lattice, painted onto images and read back by pixels.

#include "ui/printing/CellPaint.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage Canvas(int w = 240, int h = 160, QRgb fill = qRgb(255, 255, 255)) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

bool IsDark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 100; }

// Bounding box (right and bottom outside) of the pixels that are not Background.
QRect InkBox(const QImage& image, QRgb background = qRgb(255, 255, 255)) {
  int l = 1 << 30, t = 1 << 30, r = -1, b = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != background) {
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x + 1);
        b = std::max(b, y + 1);
      }
  return r < 0 ? QRect() : MakeRect(l, t, r, b);
}

QImage FourColours() {  // red | green over blue | yellow
  QImage bitmap(2, 2, QImage::Format_RGB32);
  bitmap.setPixel(0, 0, qRgb(255, 0, 0));
  bitmap.setPixel(1, 0, qRgb(0, 255, 0));
  bitmap.setPixel(0, 1, qRgb(0, 0, 255));
  bitmap.setPixel(1, 1, qRgb(255, 255, 0));
  return bitmap;
}

}  // namespace

// Arrow from (20, 50) to (120, 50), pen 1: the head is 12 long, wings at (110, 44) and (110, 56).
TEST(DiagramPaint, ArrowHeadsOpenAndFilled) {
  struct TRow {
    const char* Name;
    bool Filled;
    int PenWidth;
    QPoint Inside;  // inside the triangle, off its strokes
    bool InsideDark;
    QPoint Wing;    // a wing point, dark in both kinds
    QPoint Beyond;  // just outside the wing: the head is no longer than it says
  };
  const TRow rows[] = {
      {"open, pen 1", false, 1, {113, 48}, false, {110, 44}, {107, 42}},
      {"filled, pen 1", true, 1, {113, 48}, true, {110, 56}, {107, 58}},
      // pen 4: the head is 16 long, wing at tip - (round(13.86), round(8)) = (106, 42)
      {"open, pen 4", false, 4, {106, 47}, false, {106, 42}, {100, 37}},
  };
  for (const TRow& row : rows) {
    QImage image = Canvas();
    {
      QPainter p(&image);
      p.setPen(QPen(Qt::black, row.PenWidth));
      p.setBrush(Qt::black);
      DrawArrowLine(p, QPoint(20, 50), QPoint(120, 50), row.Filled);
    }
    EXPECT_TRUE(IsDark(image, 60, 50)) << row.Name;  // the line itself
    EXPECT_TRUE(IsDark(image, 120, 50)) << row.Name;
    EXPECT_EQ(IsDark(image, row.Inside.x(), row.Inside.y()), row.InsideDark) << row.Name;
    EXPECT_TRUE(IsDark(image, row.Wing.x(), row.Wing.y())) << row.Name;
    EXPECT_FALSE(IsDark(image, row.Beyond.x(), row.Beyond.y())) << row.Name;
    // Nothing but the line on the tail side of the head.
    EXPECT_FALSE(IsDark(image, 60, 44)) << row.Name;
    EXPECT_FALSE(IsDark(image, 60, 56)) << row.Name;
  }
}

TEST(DiagramPaint, ArrowHeadFollowsTheDirection) {
  // Straight down from (100, 20) to (100, 120): wings at (94, 110) and (106, 110).
  QImage image = Canvas();
  {
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    DrawArrowLine(p, QPoint(100, 20), QPoint(100, 120), false);
  }
  EXPECT_TRUE(IsDark(image, 94, 110));
  EXPECT_TRUE(IsDark(image, 106, 110));
  EXPECT_FALSE(IsDark(image, 94, 30));
  // A line of no length has no direction: a dot, no head, no failure.
  QImage dot = Canvas();
  {
    QPainter p(&dot);
    p.setPen(QPen(Qt::black, 1));
    DrawArrowLine(p, QPoint(50, 50), QPoint(50, 50), true);
  }
  EXPECT_LE(InkBox(dot).width(), 1);
}

TEST(DiagramPaint, LineEndStyles) {
  // A line from (40, 80) to (200, 80), pen 2 (circles of radius 4), the brush black.
  struct TRow {
    const char* Name;
    int Start, End;
    bool StartRing, StartFilledCentre, EndWing;
  };
  const TRow rows[] = {
      {"none", leNone, leNone, false, false, false},
      {"hollow circle at the start, open arrow at the end", leCircle, leArrow, true, false, true},
      {"filled circle at the start, filled arrow at the end", leFilledCircle, leFilledArrow, true, true,
       true},
  };
  for (const TRow& row : rows) {
    QImage image = Canvas();
    QBrush before;
    {
      QPainter p(&image);
      p.setPen(QPen(Qt::black, 2));
      p.setBrush(QBrush(Qt::black, Qt::Dense4Pattern));
      DrawLineEnds(p, QPoint(40, 80), QPoint(200, 80), row.Start, row.End);
      before = p.brush();
    }
    EXPECT_EQ(before.style(), Qt::Dense4Pattern) << row.Name;  // the brush style comes back
    // The ring passes 4 above the start point; the line does not.
    EXPECT_EQ(IsDark(image, 40, 76), row.StartRing) << row.Name;
    // Inside the ring, off the line: filled only for the filled circle.
    EXPECT_EQ(IsDark(image, 39, 78), row.StartFilledCentre) << row.Name;
    // Arrow head of 12 at the end: wing near (190, 74).
    EXPECT_EQ(IsDark(image, 190, 74), row.EndWing) << row.Name;
    EXPECT_TRUE(IsDark(image, 120, 80)) << row.Name;
  }
}

TEST(DiagramPaint, AnchoredLabelPositions) {
  // Label "AB" at P = (150, 100) on a grey canvas: the frame is drawn black with a white
  // inside; its place relative to P follows the anchor table (halves toward zero).
  struct TRow {
    int Anchor;
    int Fx, Fy;  // box left = P.x + Fx * w / 2, top = P.y + Fy * h / 2 (w, h of the text box)
  };
  const TRow rows[] = {{0, -1, -1}, {1, 0, 0},   {2, -2, 0},  {3, -2, -2}, {4, 0, -2},
                       {5, -1, 0},  {6, -2, -1}, {7, -1, -2}, {8, 0, -1},  {42, -1, -1}};
  const QRgb grey = qRgb(128, 128, 128);
  const QPoint p(150, 100);
  QFont font(QStringLiteral("IPAGothic"));
  font.setPixelSize(14);
  for (const TRow& row : rows) {
    QImage image = Canvas(300, 200, grey);
    QRect frame;
    {
      QPainter painter(&image);
      painter.setFont(font);
      painter.setPen(QPen(Qt::black, 1));
      painter.setBrush(Qt::white);
      frame = DrawTextAnchored(painter, p, QStringLiteral("AB"), row.Anchor);
    }
    const int w = frame.width() - 4, h = frame.height() - 4;
    ASSERT_GT(w, 10) << row.Anchor;
    ASSERT_GT(h, 10) << row.Anchor;
    const int halfW = w / 2, halfH = h / 2;
    const int left = p.x() + (row.Fx == -1 ? -halfW : row.Fx == -2 ? -w : 0);
    const int top = p.y() + (row.Fy == -1 ? -halfH : row.Fy == -2 ? -h : 0);
    EXPECT_EQ(frame, MakeRect(left - 2, top - 2, left + w + 2, top + h + 2)) << "anchor " << row.Anchor;
    // What is painted is exactly the frame: black edges, white inside, grey outside.
    EXPECT_EQ(InkBox(image, grey), frame) << "anchor " << row.Anchor;
    EXPECT_TRUE(IsDark(image, frame.x(), frame.y() + h / 2)) << "anchor " << row.Anchor;
    EXPECT_TRUE(IsDark(image, RectRight(frame) - 1, frame.y() + 1)) << "anchor " << row.Anchor;
    EXPECT_EQ(image.pixel(frame.x() + 1, frame.y() + 1), qRgb(255, 255, 255)) << "anchor " << row.Anchor;
  }
  // An empty text draws nothing.
  QImage image = Canvas(300, 200, grey);
  {
    QPainter painter(&image);
    EXPECT_TRUE(DrawTextAnchored(painter, p, QString(), 0).isEmpty());
  }
  EXPECT_TRUE(InkBox(image, grey).isNull());
}

TEST(DiagramPaint, AnchoredLabelWrapsWithinTheClip) {
  // A long text under a 120-pixel clip wraps into several lines no wider than the clip less 4.
  QImage image = Canvas(300, 200);
  QRect frame;
  {
    QPainter painter(&image);
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setClipRect(QRect(0, 0, 120, 200));
    frame = DrawTextAnchored(painter, QPoint(60, 10), QStringLiteral("one two three four five six seven"), 5);
  }
  EXPECT_LE(frame.width() - 4, 116);
  EXPECT_GT(frame.height() - 4, 2 * 12);
}

TEST(DiagramPaint, StretchedBitmapCorners) {
  struct TRow {
    const char* Name;
    QRect Target;
    QRgb TopLeft, TopRight, BottomLeft, BottomRight;
  };
  const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255),
             yellow = qRgb(255, 255, 0);
  const TRow rows[] = {
      {"enlarged", MakeRect(10, 10, 50, 40), red, green, blue, yellow},
      {"odd size", MakeRect(100, 20, 107, 31), red, green, blue, yellow},
      {"mirrored across", MakeRect(50, 60, 10, 90), green, red, yellow, blue},
  };
  for (const TRow& row : rows) {
    QImage image = Canvas();
    {
      QPainter p(&image);
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
      StretchDrawBitmap(p, row.Target, FourColours());
      EXPECT_TRUE(p.testRenderHint(QPainter::SmoothPixmapTransform)) << row.Name;  // mode restored
    }
    const int l = std::min(row.Target.x(), RectRight(row.Target)),
              r = std::max(row.Target.x(), RectRight(row.Target));
    const int t = row.Target.y(), b = RectBottom(row.Target);
    EXPECT_EQ(image.pixel(l, t), row.TopLeft) << row.Name;
    EXPECT_EQ(image.pixel(r - 1, t), row.TopRight) << row.Name;
    EXPECT_EQ(image.pixel(l, b - 1), row.BottomLeft) << row.Name;
    EXPECT_EQ(image.pixel(r - 1, b - 1), row.BottomRight) << row.Name;
    EXPECT_EQ(InkBox(image), MakeRect(l, t, r, b)) << row.Name;  // exactly the target
    // Pixels are copied, never blended.
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) {
        const QRgb c = image.pixel(x, y);
        ASSERT_TRUE(c == red || c == green || c == blue || c == yellow) << row.Name << " " << x << "," << y;
      }
  }
}

TEST(DiagramPaint, StretchedBitmapIgnoresAlpha) {
  QImage clear(1, 1, QImage::Format_ARGB32);
  clear.setPixel(0, 0, qRgba(0, 0, 255, 0));  // fully transparent blue is still copied as blue
  QImage image = Canvas(20, 20);
  {
    QPainter p(&image);
    StretchDrawBitmap(p, MakeRect(0, 0, 10, 10), clear);
  }
  EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 255));
}

TEST(DiagramPaint, OffsetSegments) {
  struct TRow {
    const char* Name;
    QPoint P1, P2;
    int Distance;
    QPoint A, B;
  };
  const TRow rows[] = {
      {"horizontal moves down", {0, 0}, {10, 0}, 5, {0, 5}, {10, 5}},
      {"vertical moves right", {0, 0}, {0, 10}, 5, {5, 0}, {5, 10}},
      {"backwards gives the same side", {10, 0}, {0, 0}, 5, {10, 5}, {0, 5}},
      {"3-4-5", {0, 0}, {3, 4}, 10, {6, 4}, {9, 8}},                        // 6.4 and 3.6
      {"diagonal, halves to even", {0, 0}, {10, 10}, 5, {2, 2}, {12, 12}},  // 2.5 -> 2
      {"diagonal, 3.5 to even", {0, 0}, {10, 10}, 7, {4, 4}, {14, 14}},
      {"negative distance", {0, 0}, {3, 4}, -10, {-6, -4}, {-3, 0}},
      {"away from the origin", {100, 50}, {100, 20}, 3, {103, 50}, {103, 20}},
      {"no length: no offset", {5, 5}, {5, 5}, 4, {5, 5}, {5, 5}},
  };
  for (const TRow& row : rows) {
    QPoint a(-999, -999), b(-999, -999);
    OffsetSegment(row.P1, row.P2, row.Distance, a, b);
    EXPECT_EQ(a, row.A) << row.Name;
    EXPECT_EQ(b, row.B) << row.Name;
  }
}

TEST(GridCanvas, GeometryCountsAndVisibility) {
  TGridCanvas grid(nullptr);
  EXPECT_EQ(grid.ColCount(), 5);
  EXPECT_EQ(grid.DefaultColWidth(), 32);
  EXPECT_EQ(grid.GetTotalWidth(), 1 + 5 * 33);
  EXPECT_EQ(grid.GetFullWidth(), 1 + 5 * 33 + 16);
  EXPECT_EQ(grid.CellRect(0, 0), MakeRect(9, 9, 41, 41));
  EXPECT_EQ(grid.CellRect(2, 1), MakeRect(9 + 66, 9 + 33, 9 + 66 + 32, 9 + 33 + 32));

  grid.LineWidth = 3;
  grid.Margin = 4;
  grid.SetColWidths(1, 10);
  grid.SetRowHeights(0, 20);
  EXPECT_EQ(grid.CellRect(2, 1),
            MakeRect(4 + 3 + 35 + 13, 4 + 3 + 23, 4 + 3 + 35 + 13 + 32, 4 + 3 + 23 + 32));
  EXPECT_EQ(grid.GetTotalHeight(), 3 + 23 + 4 * 35);

  // Added columns keep width 0 until the default is set again.
  grid.SetColCount(7);
  EXPECT_EQ(grid.ColWidths(6), 0);
  EXPECT_FALSE(grid.IsCellVisible(6, 0));
  EXPECT_TRUE(grid.IsCellVisible(4, 4));
  grid.SetDefaultColWidth(20);
  EXPECT_EQ(grid.ColWidths(6), 20);
  EXPECT_EQ(grid.ColWidths(1), 20);
  EXPECT_EQ(grid.ColWidths(7), 0);  // beyond the count: untouched
  EXPECT_TRUE(grid.IsCellVisible(6, 0));
  EXPECT_FALSE(grid.IsCellVisible(7, 0));
  EXPECT_FALSE(grid.IsCellVisible(0, -1));
  grid.SetRowHeights(2, 0);
  EXPECT_FALSE(grid.IsCellVisible(0, 2));

  // The lattice keeps at most 32767 columns; widths outside it are refused.
  grid.SetColCount(100000);
  EXPECT_EQ(grid.ColCount(), TGridCanvas::MaxCells);
  EXPECT_THROW(grid.SetColWidths(TGridCanvas::MaxCells, 1), EListError);
}

TEST(GridCanvas, CellPictureLayouts) {
  // Cells of 32 x 32 at margin 8, line 1: cell (1, 1) is (42, 42)-(74, 74).
  QImage picture(8, 6, QImage::Format_RGB32);
  picture.fill(qRgb(255, 0, 0));
  struct TRow {
    const char* Name;
    const QImage* Graphic;
    int Layout;
    QRect Expected;  // the painted area
  };
  const TRow rows[] = {
      {"top-left", &picture, 0, MakeRect(42, 42, 50, 48)},
      {"centred", &picture, 1, MakeRect(42 + 12, 42 + 13, 42 + 12 + 8, 42 + 13 + 6)},
      {"stretched", &picture, 2, MakeRect(42, 42, 74, 74)},
      {"no graphic fills with the brush", nullptr, 0, MakeRect(42, 42, 74, 74)},
  };
  for (const TRow& row : rows) {
    QImage image = Canvas(200, 200);
    QRect cell;
    {
      QPainter p(&image);
      p.setBrush(QColor(255, 0, 0));
      TGridCanvas grid(&p);
      cell = grid.DrawCellPicture(1, 1, row.Graphic, row.Layout);
    }
    EXPECT_EQ(cell, MakeRect(42, 42, 74, 74)) << row.Name;
    EXPECT_EQ(InkBox(image), row.Expected) << row.Name;
  }
}

TEST(GridCanvas, ConnectionsBetweenCells) {
  // Cells (0, 0) = (9, 9)-(41, 41), centre (25, 25); (3, 0) = (108, 9)-(140, 41), centre (124, 25).
  struct TRow {
    const char* Name;
    bool Clip;
    QPoint End;
    bool DarkInsideFirstCell;
  };
  const TRow rows[] = {
      {"centre to centre", false, {124, 25}, true},
      {"border to border", true, {108, 25}, false},
  };
  for (const TRow& row : rows) {
    QImage image = Canvas(200, 100);
    QPoint end;
    {
      QPainter p(&image);
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::black);
      TGridCanvas grid(&p);
      end = grid.DrawConnection(0, 0, 3, 0, leNone, leFilledArrow, row.Clip);
    }
    EXPECT_EQ(end, row.End) << row.Name;
    EXPECT_EQ(IsDark(image, 30, 25), row.DarkInsideFirstCell) << row.Name;
    EXPECT_TRUE(IsDark(image, 70, 25)) << row.Name;
    // The filled head ends at the returned point and points at the second cell.
    EXPECT_TRUE(IsDark(image, end.x() - 3, 25)) << row.Name;
    EXPECT_TRUE(IsDark(image, end.x() - 8, 22)) << row.Name;
    EXPECT_FALSE(IsDark(image, end.x() + 3, 25)) << row.Name;
  }
  // Cells on a diagonal: the clipped line leaves the first cell at its corner side.
  QImage image = Canvas(200, 200);
  QPoint end;
  {
    QPainter p(&image);
    TGridCanvas grid(&p);
    end = grid.DrawConnection(0, 0, 2, 2, leNone, leNone, true);
  }
  EXPECT_EQ(end, QPoint(75, 75));  // the top-left corner of cell (2, 2): (75, 75)-(107, 107)
}
