// The text item held to its room: the lines that fit a height and a width, cuts marked "…",
// and the lines placed as the item's layout places them.
#include "ui/printing/LRItems.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QFont LRFitFont() {
  QFont f;
  f.setPixelSize(12);
  return f;
}

}  // namespace

TEST(LRFittedLines, AsManyLinesAsTheHeightHoldsTheLastMarkedWhenCut) {
  const QFont font = LRFitFont();
  const int h = QFontMetrics(font).height();
  struct TRow {
    QString Text;
    int Height;
    QStringList Lines;
  } const rows[] = {
      {QStringLiteral("a\nb\nc"), 3 * h, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
      {QStringLiteral("a\nb\nc"), 3 * h + 1, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
      {QStringLiteral("a\nb\nc"), 3 * h - 1, {QStringLiteral("a"), QStringLiteral("b…")}},
      {QStringLiteral("a\nb\nc\nd"), 3 * h, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c…")}},
      {QStringLiteral("a\nb"), 0, {QStringLiteral("a…")}},  // the first line always
  };
  for (const TRow& r : rows) EXPECT_EQ(LRFittedLines(r.Text, font, 200, r.Height, false), r.Lines) << r.Height;
  // A wrapped paragraph: the lines the height holds, each within the width, the last marked.
  const QString long_ = QString(60, u'あ');
  const QStringList all = LRFittedLines(long_, font, 100, 100 * h, true);
  ASSERT_GT(all.size(), 3);
  EXPECT_EQ(all.join(QString()), long_);
  const QStringList three = LRFittedLines(long_, font, 100, 3 * h, true);
  ASSERT_EQ(three.size(), 3);
  EXPECT_TRUE(three.last().endsWith(u'…'));
  for (const QString& line : three) EXPECT_LE(QFontMetrics(font).horizontalAdvance(line), 100) << line.toStdString();
  // A line too long for its width, not wrapped: cut and marked.
  const QStringList cut = LRFittedLines(QString(500, u'1'), font, 100, h, false);
  ASSERT_EQ(cut.size(), 1);
  EXPECT_TRUE(cut.first().endsWith(u'…'));
  EXPECT_LE(QFontMetrics(font).horizontalAdvance(cut.first()), 100);
}

// Where the ink of one short line falls in a 90 x 90 item: the third across and the third down.
std::pair<int, int> LRInkThirds(bool clip, TXvTextLayout layout, TAlignment alignment) {
  TLRItem item;
  item.ClipText = clip;
  item.Transparent = true;
  item.Font = LRFitFont();
  item.Text = QStringLiteral("■");
  item.Layout = layout;
  item.Alignment = alignment;
  QImage image(90, 90, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  item.Draw(p, QRect(0, 0, 90, 90), 1.0, 0);
  p.end();
  int across[3] = {0, 0, 0}, down[3] = {0, 0, 0};
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 90; ++x)
      if (qGray(image.pixel(x, y)) < 128) ++across[x / 30], ++down[y / 30];
  auto only = [](const int (&bands)[3]) {
    int found = -1;
    for (int b = 0; b < 3; ++b)
      if (bands[b] > 0) found = found < 0 ? b : 9;
    return found;
  };
  return {only(across), only(down)};
}

TEST(LRFittedLines, TheLayoutAndAlignmentPlaceTheLines) {
  struct TRow {
    TXvTextLayout Layout;
    TAlignment Alignment;
    int Across, Down;  // the thirds the ink falls in
  } const rows[] = {{tlTop, taLeftJustify, 0, 0},    {tlCenter, taCenter, 1, 1},    {tlBottom, taRightJustify, 2, 2},
                    {tlBottom, taLeftJustify, 0, 2}, {tlTop, taRightJustify, 2, 0}, {tlCenter, taLeftJustify, 0, 1}};
  for (bool clip : {true, false})
    for (const TRow& r : rows)
      EXPECT_EQ(LRInkThirds(clip, r.Layout, r.Alignment), std::make_pair(r.Across, r.Down))
          << "clip " << clip << " layout " << r.Layout << " alignment " << r.Alignment;
}

// Drawn at a scale, a text item's pixel font takes that scale (rounded, halves away from zero);
// a font given in points keeps its size: the same ink as drawn unscaled into the scaled rectangle.
TEST(LRFittedLines, AtAScaleThePixelFontIsScaled) {
  auto drawn = [](const QFont& font, const QRect& rect, double scale, bool clip) {
    TLRItem item;
    item.ClipText = clip;
    item.Transparent = true;
    item.Font = font;
    item.Text = QStringLiteral("あ■W");
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    item.Draw(p, rect, scale, 0);
    p.end();
    return image;
  };
  QFont px15, px23, px14, px21, pt12;
  px15.setPixelSize(15), px23.setPixelSize(23), px14.setPixelSize(14), px21.setPixelSize(21), pt12.setPointSize(12);
  const QRect rect(0, 0, 60, 40), scaled(0, 0, 90, 60);  // at 1.5
  for (bool clip : {false, true}) {
    EXPECT_EQ(drawn(px15, rect, 1.5, clip), drawn(px23, scaled, 1.0, clip)) << "22.5 rounds to 23, clip " << clip;
    EXPECT_EQ(drawn(px14, rect, 1.5, clip), drawn(px21, scaled, 1.0, clip)) << clip;
    EXPECT_NE(drawn(px15, rect, 1.5, clip), drawn(px15, scaled, 1.0, clip)) << clip;
    EXPECT_EQ(drawn(pt12, rect, 1.5, clip), drawn(pt12, scaled, 1.0, clip)) << clip;
  }
}
