/*
 * Paints grids and single cells into images in memory and reads the pixels back, so no window is
 * needed. TGridFixture supplies a small grid with one hidden column, and the expected line
 * positions follow from its sizes plus one pixel for each line. In the painting tests the QPainter
 * lives in an inner block, so that painting has ended before the image is read. The last test
 * checks the rectangle helpers with plain numbers.
 */
#include "ui/controls/StringGrid.h"
#include "ui/printing/CellPaint.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Columns 40, hidden, 50, 60; rows 20, 30, 40; painted at (10, 10).
struct TGridFixture {
  TStringGrid Grid;
  TGridFixture() {
    Grid.SetColCount(4);
    Grid.SetRowCount(3);
    Grid.SetFixedCols(0);
    Grid.SetFixedRows(0);
    // The width -1 hides column 1; the two grid painters treat such a column differently, which
    // the first two tests pin down.
    const int cols[] = {40, -1, 50, 60}, rows[] = {20, 30, 40};
    for (int c = 0; c < 4; ++c) Grid.SetColWidths(c, cols[c]);
    for (int r = 0; r < 3; ++r) Grid.SetRowHeights(r, rows[r]);
  }
};

// The fill is needed because a new QImage has undefined content. RGB32 has no transparency, so
// pixels can be compared directly with qRgb values.
QImage WhiteImage(int w = 300, int h = 200) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

bool IsBlack(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 80; }

// Bounding box of dark pixels inside r.
QRect InkBox(const QImage& image, const QRect& r) {
  // Right and bottom are kept one past the last dark pixel, so a single pixel at (5, 5) gives a
  // box of width 1. If rt is still -1 nothing dark was found, and the null rectangle lets callers
  // tell this from a real box.
  int l = 1 << 30, t = 1 << 30, rt = -1, b = -1;
  for (int y = r.y(); y < r.y() + r.height(); ++y)
    for (int x = r.x(); x < r.x() + r.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) {
        l = std::min(l, x);
        t = std::min(t, y);
        rt = std::max(rt, x + 1);
        b = std::max(b, y + 1);
      }
  return rt < 0 ? QRect() : MakeRect(l, t, rt, b);
}

// A size in pixels keeps the text the same height whatever the resolution of the paint device.
QFont PixelFont(int px) {
  QFont f(QStringLiteral("IPAGothic"));
  f.setPixelSize(px);
  return f;
}

}  // namespace

TEST(PaintGrid, HiddenColumnTakesNoRoomAndNoLine) {
  TGridFixture fx;
  QImage image = WhiteImage();
  int bottom = 0;
  {
    QPainter p(&image);
    // The callback gets the cell's parameters by reference and changes them before the cell is
    // drawn.
    bottom = PaintGrid(&fx.Grid, p, 10, 10, [](TStringGrid*, QPainter&, int c, int, TCellParam& param) {
      if (c == 1) param.Color = clRed;  // the hidden column must not show it anywhere
    });
  }
  // The result is the y of the grid's last line: each row takes its height plus one line, which
  // gives 103.
  EXPECT_EQ(bottom, 10 + 21 + 31 + 41);
  // Vertical lines on the middle of row 1 (y = 10 + 21 + 15): exactly at 10, 51, 102, 163.
  std::vector<int> lines;
  for (int x = 0; x < 300; ++x)
    if (IsBlack(image, x, 46)) lines.push_back(x);
  // Each visible column moves on by its width plus 1: 10 + 41 = 51, 51 + 51 = 102, 102 + 61 = 163.
  // The hidden column adds nothing.
  EXPECT_EQ(lines, (std::vector<int>{10, 51, 102, 163}));
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) ASSERT_NE(image.pixel(x, y), qRgb(255, 0, 0)) << x << "," << y;
}

TEST(PaintGrid, AtOriginStillSpendsALineOnHiddenColumn) {
  TGridFixture fx;
  QImage image = WhiteImage();
  {
    QPainter p(&image);
    // A null callback is allowed and leaves the cells as they are.
    PaintGridAtOrigin(&fx.Grid, p, nullptr);
  }
  std::vector<int> lines;
  for (int x = 0; x < 300; ++x)
    if (IsBlack(image, x, 36)) lines.push_back(x);
  // Here the hidden column still takes its one-pixel line: 0 + 41 = 41, then 42, then 42 + 51 = 93
  // and 93 + 61 = 154. Printouts laid out with this function depend on that extra pixel.
  EXPECT_EQ(lines, (std::vector<int>{0, 41, 42, 93, 154}));
}

TEST(PaintGrid, ColoursMergeAndSkip) {
  TGridFixture fx;
  fx.Grid.SetCells(3, 2, QStringLiteral("neighbour text"));
  QImage image = WhiteImage();
  {
    QPainter p(&image);
    PaintGrid(&fx.Grid, p, 10, 10, [](TStringGrid*, QPainter&, int c, int r, TCellParam& param) {
      if (c == 2 && r == 0) param.Color = clRed;
      if (c == 2 && r == 2) {
        param.Merge = cmRight;
        param.Color = clBlue;
      }
      if (c == 3 && r == 2) param.Skip = true;
      if (c == 0 && r == 1) {
        param.Color = clLime;
        param.ExpandRect(-5, -5, -5, -5);  // shrinks: a white ring stays inside the lines
      }
    });
  }
  // Cell (2,0) covers x 52 to 101 and y 11 to 30, so this point is well inside it.
  EXPECT_EQ(image.pixel(80, 20), qRgb(255, 0, 0));
  // Merged cell (2,2) (x 52..101) reaches over the line at x = 102 into column 3 (x 103..162);
  // row 2 is y 63..102.
  EXPECT_EQ(image.pixel(70, 65), qRgb(0, 0, 255));
  // The line between the two merged cells must be covered by the fill.
  EXPECT_EQ(image.pixel(102, 65), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(140, 65), qRgb(0, 0, 255));
  EXPECT_TRUE(IsBlack(image, 163, 80));  // the grid's right edge stays
  // The merged cell shows its neighbour's text, starting in its own column; the skipped
  // neighbour drew nothing over it.
  const QRect ink = InkBox(image, MakeRect(52, 64, 163, 103));
  ASSERT_FALSE(ink.isNull());
  EXPECT_LT(ink.x(), 60);
  EXPECT_GT(RectRight(ink), 103);
  // Shrunk fill of (0,1): cell is (11, 32)-(51, 62); green from 16 to 46.
  EXPECT_EQ(image.pixel(13, 46), qRgb(255, 255, 255));
  // At y = 46, the middle of row 1, x = 13 lies in the white ring and x = 20 in the shrunk fill.
  EXPECT_EQ(image.pixel(20, 46), qRgb(0, 255, 0));
}

// HorzAlign 0, 1 and 2 mean left, centre and right; VertAlign 0, 1 and 2 mean top, middle and
// bottom. The limits leave room for the blank space around glyphs.
TEST(DrawCellText, AlignmentWrapAndLines) {
  struct TRow {
    const char* Name;
    QString Text;
    unsigned char HorzAlign, VertAlign;
    bool WordWrap;
    // expectations on the ink box inside a 200 x 100 cell at (0, 0)
    std::function<void(const QRect& ink, const char* name)> Check;
  };
  const int lineH = QFontMetrics(PixelFont(16)).height();
  const TRow rows[] = {
      {"left", QStringLiteral("ABC"), 0, 1, false,
       [](const QRect& ink, const char* n) { EXPECT_LT(RectRight(ink), 60) << n; }},
      {"right", QStringLiteral("ABC"), 2, 1, false,
       [](const QRect& ink, const char* n) {
         EXPECT_GT(ink.x(), 140) << n;
         EXPECT_GE(RectRight(ink), 190) << n;
       }},
      {"centre", QStringLiteral("ABC"), 1, 1, false,
       [](const QRect& ink, const char* n) { EXPECT_NEAR(ink.x() + ink.width() / 2, 100, 4) << n; }},
      {"top", QStringLiteral("ABC"), 0, 0, false, [](const QRect& ink, const char* n) { EXPECT_LT(ink.y(), 20) << n; }},
      {"bottom", QStringLiteral("ABC"), 0, 2, false,
       [](const QRect& ink, const char* n) { EXPECT_GT(RectBottom(ink), 85) << n; }},
      {"two lines centred by measurement", QStringLiteral("ABC\r\nDEF"), 0, 1, false,
       [lineH](const QRect& ink, const char* n) {
         EXPECT_GT(ink.height(), lineH) << n;                                   // two lines
         // Compares the gap above the ink with the gap below it. With a line height of 16 the gaps
         // may differ by at most 11.
         EXPECT_NEAR(ink.y() - 0, 100 - RectBottom(ink), lineH / 2 + 3) << n;  // centred
       }},
      {"two lines at the bottom, right", QStringLiteral("ABC\r\nDEF"), 2, 2, false,
       [lineH](const QRect& ink, const char* n) {
         EXPECT_GT(ink.height(), lineH) << n;
         EXPECT_GT(RectBottom(ink), 90) << n;
         EXPECT_GT(ink.x(), 140) << n;
       }},
      {"single line without wrap is cut at the cell", QStringLiteral("WWWW WWWW WWWW WWWW WWWW WWWW"), 0, 1, false,
       [lineH](const QRect& ink, const char* n) {
         // Without wrapping the long text stays on one line and stops at the cell's right edge.
         EXPECT_LE(ink.height(), lineH) << n;
         EXPECT_LE(RectRight(ink), 200) << n;
       }},
      {"word wrap breaks into lines", QStringLiteral("WWWW WWWW WWWW WWWW WWWW WWWW"), 0, 0, true,
       [lineH](const QRect& ink, const char* n) { EXPECT_GT(ink.height(), lineH) << n; }},
  };
  for (const TRow& row : rows) {
    // The image is larger than the 200 x 100 cell, so text that ran over the edge would show up in
    // the ink box.
    QImage image = WhiteImage(240, 140);
    {
      QPainter p(&image);
      TCellParam param;
      param.Rect = QRect(0, 0, 200, 100);
      param.Width = 200;
      param.Height = 100;
      param.Text = row.Text;
      param.HorzAlign = row.HorzAlign;
      param.VertAlign = row.VertAlign;
      param.WordWrap = row.WordWrap;
      param.Font = PixelFont(16);
      DrawCellText(p, param);
    }
    const QRect ink = InkBox(image, QRect(0, 0, 240, 140));
    ASSERT_FALSE(ink.isNull()) << row.Name;
    EXPECT_LE(RectRight(ink), 200) << row.Name;  // never outside the cell
    EXPECT_LE(RectBottom(ink), 100) << row.Name;
    row.Check(ink, row.Name);
  }
}

TEST(DrawCellText, ZeroSizedCellDrawsNothing) {
  QImage image = WhiteImage(100, 100);
  {
    QPainter p(&image);
    TCellParam param;
    param.Rect = QRect(0, 0, 50, 50);
    // Rect is still 50 x 50; the zero Width alone must be enough to suppress both fill and text.
    param.Width = 0;
    param.Height = 50;
    param.Color = clRed;
    param.Text = QStringLiteral("X");
    DrawCellText(p, param);
  }
  EXPECT_EQ(image.pixel(10, 10), qRgb(255, 255, 255));
}

TEST(CellGeometry, RectHelpersAndHitList) {
  TCellParam param;
  param.Rect = QRect(10, 10, 20, 20);
  param.ExpandRect(-2, -3, -4, -5);
  // The amounts apply to left, top, right and bottom, and negative ones move an edge inwards: the
  // edges 10, 10, 30, 30 become 12, 13, 26, 25.
  EXPECT_EQ(param.Rect, MakeRect(12, 13, 26, 25));
  // The shifted left edge would be 15 but stops at the old right edge, 10. The right and bottom
  // edges stay at 10 as well, which leaves a rectangle of no width.
  EXPECT_EQ(OffsetRectLimited(MakeRect(0, 0, 10, 10), 15, 5, true), MakeRect(10, 5, 10, 10));

  TObjectInRectList list;
  auto* a = list.AddObject(MakeRect(0, 0, 10, 10), nullptr);
  EXPECT_EQ(list.FindAt(9, 9), a);
  EXPECT_EQ(list.FindAt(10, 5), nullptr);  // right edge excluded
  EXPECT_EQ(list.FindAt(5, 10), nullptr);  // bottom edge excluded

  struct TRow {
    QPoint P;
    bool Result;
    QPoint Q;
  };
  // A point inside gives false. For (150, 50) the line from the centre reaches x = 100 at y =
  // 37.5, cut to 37. For (150, 125) it would be at y = 75 there, below the rectangle, and the
  // corner (100, 50) is expected.
  const QRect r = MakeRect(0, 0, 100, 50);  // centre (50, 25)
  const TRow rows[] = {
      {{50, 10}, false, {}}, {{50, 100}, true, {50, 50}}, {{200, 25}, true, {100, 25}},
      {{-100, 25}, true, {0, 25}}, {{150, 125}, true, {100, 50}}, {{150, 50}, true, {100, 37}},
  };
  for (const TRow& row : rows) {
    QPoint q;
    EXPECT_EQ(RectBorderPoint(r, row.P, q), row.Result) << row.P.x() << "," << row.P.y();
    // The border point has a meaning only when the call answers true, so it is not compared for a
    // point inside.
    if (row.Result) {
      EXPECT_EQ(q, row.Q) << row.P.x() << "," << row.P.y();
    }
  }
}
