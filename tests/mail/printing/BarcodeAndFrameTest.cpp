// The report items of address printing: the postal customer barcode's values and bars
// (checked against zint), the rounded frame item, and the text item's display masks.
#include "mail/printing/LightRepPost.h"
#include "mail/printing/LRSuppl.h"
#include "support/PostalBars.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

std::vector<int> Values(const char* code) {
  const auto v = TLRCustBarItem::CharValues(QString::fromLatin1(code));
  return std::vector<int>(v.begin(), v.end());
}

std::vector<int> Expect(std::initializer_list<int> head, int fills, int check) {
  std::vector<int> v{19};
  v.insert(v.end(), head);
  for (int i = 0; i < fills; ++i) v.push_back(14);
  v.push_back(check);
  v.push_back(20);
  return v;
}

QImage Render(TCustomLRItem& item, double scale, int width, int height, QColor background = Qt::white) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(background);
  QPainter p(&image);
  item.Draw(p, item.BoundsRect(), scale, 0);
  p.end();
  return image;
}

bool Dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// The bars of a drawn barcode as digits (top band 4, middle 2, bottom 1), no-bar positions left out.
QString BarsOfImage(const QImage& image, int n) {
  QString bars;
  for (int glyph = 0; glyph < TLRCustBarItem::CharCount; ++glyph)
    for (int bar = 0; bar < 3; ++bar) {
      const int x = glyph * n + bar * n / 3 + n / 12;
      int digit = 0;
      if (Dark(image, x, n / 6)) digit += 4;
      if (Dark(image, x, n / 2)) digit += 2;
      if (Dark(image, x, n - 1 - n / 6)) digit += 1;
      if (digit) bars += QChar(u'0' + digit);
    }
  return bars;
}

}  // namespace

TEST(CustomerBarcodeItem, ValuesOfTheCode) {
  struct TRow {
    const char* Code;
    std::vector<int> Values;
  };
  const TRow rows[] = {
      // 19 + 28 + 13 x 14 = 229, 229 mod 19 = 1: check 18.
      {"1234567", Expect({1, 2, 3, 4, 5, 6, 7}, 13, 18)},
      // 19 + 20 x 14 = 299, 299 mod 19 = 14: check 5.
      {"", Expect({}, 20, 5)},
      {"1234567-1A", Expect({1, 2, 3, 4, 5, 6, 7, 10, 1, 11, 0}, 9, (19 - (19 + 28 + 10 + 1 + 11 + 9 * 14) % 19))},
      // A letter whose control code lands on position 20: its digit is dropped.
      {"1234567890123456789K", Expect({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12}, 0,
                                      19 - (19 + 90 + 12) % 19)},
      // Cut after position 20.
      {"123456789012345678905555", Expect({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, 0,
                                          19 - (19 + 90) % 19)},
      // A check of 19 is printed as 0.
      {"0000006-1", Expect({0, 0, 0, 0, 0, 0, 6, 10, 1}, 11, 0)},
      // U..Z give control code 3; Z is index 25.
      {"1234567Z", Expect({1, 2, 3, 4, 5, 6, 7, 13, 5}, 11, 19 - (19 + 28 + 13 + 5 + 11 * 14) % 19)},
  };
  for (const TRow& row : rows) EXPECT_EQ(Values(row.Code), row.Values) << row.Code;
}

TEST(CustomerBarcodeItem, CodeSetterCapitalisesTrimsAndRefuses) {
  TLRCustBarItem item;
  item.SetCode(QStringLiteral(" \t1234567a-1\r\n"));
  EXPECT_EQ(item.Code(), QStringLiteral("1234567A-1"));
  for (const char* bad : {"123#4", "12 34", "１２３"}) {
    try {
      item.SetCode(QString::fromUtf8(bad));
      ADD_FAILURE() << bad << " was taken";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("無効な文字です["))) << bad;
    }
    EXPECT_EQ(item.Code(), QStringLiteral("1234567A-1")) << "unchanged after " << bad;
  }
  try {
    item.SetCode(QStringLiteral("#"));
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("無効な文字です[#]"));
  }
  item.SetCode(QString());
  EXPECT_TRUE(item.Code().isEmpty());
}

TEST(CustomerBarcodeItem, DrawnBarsReadAsZintDrawsThem) {
  ASSERT_TRUE(HasProgram(QStringLiteral("zint"))) << "scripts/setup.sh installs zint";
  int compared = 0;
  for (const char* code : {"1234567", "12345673-12-5", "2630023-5-2-1KA", "1234567Z", "15400233-16-4-205",
                           "0000006-1", "9000001-1-1"}) {
    TLRCustBarItem item;
    item.SetCode(QString::fromLatin1(code));
    const QImage image = Render(item, 1.0, item.Width, item.Height);
    const QString drawn = BarsOfImage(image, 12);
    ASSERT_EQ(drawn.size(), 67) << code;
    bool refused = false;
    const QString zint = BarcodeZintBars(QString::fromLatin1(code), refused);
    if (refused) continue;
    ++compared;
    EXPECT_EQ(drawn.toStdString(), zint.toStdString()) << code;
    EXPECT_FALSE(BarcodeDecodeBars(drawn).isEmpty()) << code;
  }
  EXPECT_GE(compared, 6);
}

TEST(CustomerBarcodeItem, SquaresOfTheScaledHeightWhateverTheWidth) {
  TLRCustBarItem item;
  item.SetCode(QStringLiteral("1234567"));
  item.Width = 100;  // the width does not cut the barcode
  const QImage once = Render(item, 1.0, 23 * 12, 12);
  const QImage twice = Render(item, 2.0, 23 * 24 + 10, 24);
  EXPECT_EQ(BarsOfImage(twice, 24), BarsOfImage(once, 12));
  // The last bar of the stop code ends at 23 n: nothing dark to its right.
  bool darkAfter = false;
  for (int x = 23 * 24; x < twice.width(); ++x) darkAfter |= Dark(twice, x, 12);
  EXPECT_FALSE(darkAfter);
  // Drawn at 1.5: squares of trunc(12 x 1.5) = 18, every pixel black or white (sharp on a
  // printer), nothing below the squares.
  const QImage half = Render(item, 1.5, 23 * 18, 24);
  EXPECT_EQ(BarsOfImage(half, 18), BarsOfImage(once, 12));
  int grey = 0, below = 0;
  for (int y = 0; y < half.height(); ++y)
    for (int x = 0; x < half.width(); ++x) {
      const int g = qGray(half.pixel(x, y));
      grey += g > 0 && g < 255;
      below += y >= 18 && g < 128;
    }
  EXPECT_EQ(grey, 0);
  EXPECT_EQ(below, 0);
  // The painter's state is the caller's again afterwards.
  QImage image(300, 20, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  item.Draw(p, item.BoundsRect(), 1.0, 0);
  EXPECT_TRUE(p.testRenderHint(QPainter::Antialiasing));
  TLRItemR frame;
  frame.SetBounds(0, 0, 50, 18);
  frame.SetRoundSize(5);
  frame.RoundLeftTop = true;
  frame.LineTop = lsSingle;
  frame.Draw(p, frame.BoundsRect(), 1.0, 0);
  EXPECT_TRUE(p.testRenderHint(QPainter::Antialiasing));
  p.end();
}

TEST(CustomerBarcodeItem, EmptyCodeOnScreenShowsItsNameInARedFrame) {
  TLRCustBarItem item(QStringLiteral("LRItemCustBar"));
  QImage image(item.Width, item.Height + 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  item.Paint(p);
  p.end();
  int red = 0;
  for (int x = 0; x < item.Width; ++x) {
    const QColor c = image.pixelColor(x, 0);
    if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
  }
  EXPECT_GT(red, item.Width / 4) << "a dotted red top edge";
  EXPECT_LT(red, item.Width) << "dotted, not solid";
  // The caller's pen is its own again afterwards.
  QPainter q(&image);
  q.setPen(QPen(Qt::green, 3));
  item.Paint(q);
  EXPECT_EQ(q.pen().color(), QColor(Qt::green));
  EXPECT_EQ(q.pen().width(), 3);
  q.end();
  // The report still prints it: start, twenty fills, check 5, stop.
  const QImage printed = Render(item, 1.0, item.Width, item.Height);
  EXPECT_EQ(BarsOfImage(printed, 12).size(), 67);
}

TEST(RoundedFrameItem, RoundSizeRange) {
  TLRItemR item;
  for (int ok : {0, 20, 7}) {
    EXPECT_NO_THROW(item.SetRoundSize(ok));
    EXPECT_EQ(item.RoundSize(), ok);
  }
  for (int bad : {21, -1}) {
    try {
      item.SetRoundSize(bad);
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("RoundSize は 0-20 の範囲のみ許されています．"));
    }
    EXPECT_EQ(item.RoundSize(), 7);
  }
}

TEST(RoundedFrameItem, WithoutRoundingDrawsAsThePlainItem) {
  auto setUp = [](TLRItem& item) {
    item.SetBounds(5, 5, 120, 40);
    item.Text = QStringLiteral("大阪市北区");
    item.Font.setPixelSize(12);
    item.Color = clYellow;
    item.LineTop = lsSingle;
    item.LineLeft = lsDouble;
    item.LineRight = lsHalf;
    item.LineBottom = lsSingle;
  };
  for (double scale : {1.0, 2.0}) {
    TLRItem plain;
    setUp(plain);
    TLRItemR framed;
    setUp(framed);
    framed.SetRoundSize(10);  // a size without a corner flag rounds nothing
    EXPECT_EQ(Render(plain, scale, 300, 120), Render(framed, scale, 300, 120)) << scale;
  }
}

TEST(RoundedFrameItem, CornersFillsAndDiagonals) {
  TLRItemR item;
  item.SetBounds(0, 0, 100, 60);
  item.LineTop = item.LineLeft = item.LineRight = item.LineBottom = lsSingle;
  item.SetRoundSize(20);
  item.RoundLeftTop = item.RoundRightBottom = true;
  item.Color = clYellow;
  const QImage filled = Render(item, 2.0, 220, 140, Qt::white);
  // The square corners are drawn to their corner; a rounded one leaves its corner white.
  EXPECT_TRUE(Dark(filled, 197 - 2, 1)) << "top-right corner square";
  EXPECT_EQ(filled.pixelColor(3, 3), QColor(Qt::white)) << "top-left corner rounded off";
  EXPECT_EQ(filled.pixelColor(100, 60), QColor(Qt::yellow)) << "filled inside";
  // The arc of the rounded corner: a dark pixel on the diagonal from the corner to its centre.
  bool arc = false;
  for (int d = 5; d < 40; ++d) arc |= Dark(filled, d, d);
  EXPECT_TRUE(arc);

  item.Transparent = true;
  const QImage clear = Render(item, 2.0, 220, 140, Qt::white);
  EXPECT_EQ(clear.pixelColor(100, 60), QColor(Qt::white)) << "no fill";
  EXPECT_TRUE(Dark(clear, 100, 1) || Dark(clear, 100, 0)) << "the top side";
  bool clearArc = false;
  for (int d = 5; d < 40; ++d) clearArc |= Dark(clear, d, d);
  EXPECT_TRUE(clearArc) << "the arc still drawn";

  // A diagonal from the top-left (rounded: on its arc) to the bottom-right.
  item.DiagonalRisedLeft = lsSingle;
  const QImage diagonal = Render(item, 1.0, 120, 80, Qt::white);
  EXPECT_TRUE(Dark(diagonal, 50, 30) || Dark(diagonal, 51, 30) || Dark(diagonal, 50, 31)) << "the diagonal's middle";
  EXPECT_FALSE(Dark(diagonal, 2, 2)) << "it ends on the arc, not in the corner";

  // RoundSize 0 with a flag: a square corner, the diagonal ends in the corner.
  item.SetRoundSize(0);
  const QImage square = Render(item, 1.0, 120, 80, Qt::white);
  EXPECT_TRUE(Dark(square, 0, 0) || Dark(square, 1, 1));
}

TEST(RoundedFrameItem, FourRoundedCornersFilledToTheirArcs) {
  TLRItemR item;
  item.SetBounds(10, 10, 100, 60);
  item.LineTop = item.LineLeft = item.LineRight = item.LineBottom = lsSingle;
  item.SetRoundSize(20);
  item.RoundLeftTop = item.RoundRightTop = item.RoundRightBottom = item.RoundLeftBottom = true;
  item.Color = clYellow;
  item.Text = QStringLiteral("様");
  item.Font.setPixelSize(12);
  item.Alignment = taCenter;
  item.Layout = tlCenter;
  const QImage image = Render(item, 2.0, 260, 180, Qt::white);
  // The frame at scale 2: right and bottom in by 1 before and by 2 after the scaling, r = 40.
  const int l = 20, t = 20, r = 216, b = 136, rad = 40;
  struct TCorner {
    int X, Y, Dx, Dy;
  };
  for (const TCorner& c : {TCorner{l, t, 1, 1}, TCorner{r, t, -1, 1}, TCorner{r, b, -1, -1}, TCorner{l, b, 1, -1}}) {
    // Inside the arc but outside the chord between its ends: the quarter pie's fill.
    EXPECT_EQ(image.pixelColor(c.X + c.Dx * rad * 4 / 10, c.Y + c.Dy * rad * 4 / 10), QColor(Qt::yellow))
        << c.X << "," << c.Y;
    // Outside the arc, in the corner: nothing.
    EXPECT_EQ(image.pixelColor(c.X + c.Dx * 3, c.Y + c.Dy * 3), QColor(Qt::white)) << c.X << "," << c.Y;
    // The sides stop where the arcs begin.
    EXPECT_FALSE(Dark(image, c.X, c.Y + c.Dy * 10)) << c.X << "," << c.Y;
    EXPECT_FALSE(Dark(image, c.X + c.Dx * 10, c.Y)) << c.X << "," << c.Y;
  }
  EXPECT_TRUE(Dark(image, l, (t + b) / 2)) << "left side";
  EXPECT_TRUE(Dark(image, r, (t + b) / 2)) << "right side";
  // Phase 1 draws the frame without the text.
  QImage frameOnly(260, 180, QImage::Format_RGB32);
  frameOnly.fill(Qt::white);
  QPainter p(&frameOnly);
  item.Draw(p, item.BoundsRect(), 2.0, 1);
  p.end();
  EXPECT_TRUE(Dark(frameOnly, l, (t + b) / 2));
  int textPixels = 0, framePixels = 0;
  for (int y = t + 30; y < b - 30; ++y)
    for (int x = l + 50; x < r - 50; ++x) {
      textPixels += Dark(image, x, y);
      framePixels += Dark(frameOnly, x, y);
    }
  EXPECT_GT(textPixels, 0) << "phase 0 draws the text";
  EXPECT_EQ(framePixels, 0) << "phase 1 does not";
  // Other phases draw nothing.
  QImage none(260, 180, QImage::Format_RGB32);
  none.fill(Qt::white);
  QPainter q(&none);
  item.Draw(q, item.BoundsRect(), 2.0, 2);
  q.end();
  EXPECT_FALSE(Dark(none, l, (t + b) / 2));
}

TEST(ReportTextItem, SidesOnTheEdgesAndTextAtTheScale) {
  TLRItem item;
  item.SetBounds(10, 10, 80, 30);
  item.LineBottom = lsSingle;
  item.LineRight = lsSingle;
  const QImage image = Render(item, 1.0, 120, 60);
  EXPECT_TRUE(Dark(image, 40, 39)) << "the bottom line on the item's last row";
  EXPECT_FALSE(Dark(image, 40, 40));
  EXPECT_FALSE(Dark(image, 40, 41));
  EXPECT_TRUE(Dark(image, 89, 20)) << "the right line on its last column";
  // The text's font grows with the scale.
  TLRItem text;
  text.SetBounds(0, 0, 100, 30);
  text.Text = QStringLiteral("ああ");
  text.Font.setPixelSize(12);
  auto inkHeight = [](const QImage& img) {
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (Dark(img, x, y)) {
          if (top < 0) top = y;
          bottom = y;
        }
    return top < 0 ? 0 : bottom - top + 1;
  };
  const int once = inkHeight(Render(text, 1.0, 220, 80));
  const int twice = inkHeight(Render(text, 2.0, 220, 80));
  EXPECT_GT(once, 4);
  EXPECT_GE(twice, once * 17 / 10);
}

TEST(ReportTextItem, DisplayTexts) {
  struct TRow {
    const char* Text;
    const char* Mask;
    const char* Shown;
  };
  const TRow rows[] = {
      {"1234567", "", "1234567"},
      {"", "#,##0", ""},
      {"1234567", "#,##0", "1,234,567"},
      {"-12.5", "0.00", "-12.50"},
      {"5300001", "000-0000;0;_", "530-0001"},
      {"AB12", "LL-00;0;_", "AB-12"},
      {"530-0001", "000-0000;1;_", "530-0001"},
      {"AB", "LL-00;0;_", "AB-__"},
      {"AB-12", "LL-00;0;_", "AB--1"},  // ";0": the text holds no literals
      {"AB-12", "LL\\-00;0;_", "AB--1"},  // an escaped literal alike
      {"AB-12", "LL\\-00;1;_", "AB-12"},
      {"53", "000-0000", "000-0053"},  // a number text takes the mask as a number format
  };
  for (const TRow& row : rows)
    EXPECT_EQ(LRDisplayText(QString::fromUtf8(row.Text), QString::fromUtf8(row.Mask)).toStdString(), row.Shown)
        << row.Text << " / " << row.Mask;
}

TEST(ReportTextItem, LinePens) {
  struct TRow {
    TLRLineStyle Style;
    double Scale;
    int Width;
  };
  for (const TRow& row : {TRow{lsSingle, 1.0, 1}, TRow{lsSingle, 5.0, 6}, TRow{lsHalf, 5.0, 2}, TRow{lsDouble, 2.5, 5},
                          TRow{lsHalf, 1.0, 0}}) {
    QPen pen;
    ASSERT_TRUE(LRLinePen(row.Style, row.Scale, false, clBlack, pen));
    EXPECT_EQ(pen.width(), row.Width) << row.Style << " at " << row.Scale;
  }
  QPen pen;
  EXPECT_FALSE(LRLinePen(lsNone, 1.0, false, clBlack, pen));
  ASSERT_TRUE(LRLinePen(lsHalf, 4.0, true, clRed, pen));
  EXPECT_EQ(pen.color(), QColor(0xC0, 0xC0, 0xC0)) << "designing: silver marks the half line";
  EXPECT_EQ(pen.width(), 1);
}
