// The photo editor's picture work on tiny pictures against values worked out by hand: the
// colour effects, the 3x3 filters, turning, mirroring, and the GIF writer read back by Qt.
#include "customers/photos/VesmarGraphicUtils.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>

#include <vector>

namespace vesmar::test {
namespace {

QImage PixRow(const std::vector<QRgb>& colours) {
  QImage image(static_cast<int>(colours.size()), 1, QImage::Format_RGB888);
  for (int x = 0; x < image.width(); ++x) image.setPixel(x, 0, colours[static_cast<size_t>(x)]);
  return image;
}

std::vector<QRgb> PixValues(const QImage& image) {
  std::vector<QRgb> out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) out.push_back(image.pixel(x, y) | 0xFF000000u);
  return out;
}

QString PixText(const std::vector<QRgb>& v) {
  QString s;
  for (QRgb c : v) s += QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
  return s;
}

QRgb PixGrey(int v) { return qRgb(v, v, v); }

TEST(PhotoEditorPixels, ColourEffectsAgainstHandValues) {
  struct Row {
    const char* name;
    TColorEffect effect;
    std::vector<QRgb> in, out;
  } rows[] = {
      // c x 1.1 rounded and clamped
      {"brightness", ceBrightness, {qRgb(100, 200, 250)}, {qRgb(110, 220, 255)}},
      // c x 0.9: 25 -> 22.5 rounds to the even 22
      {"dark", ceDark, {qRgb(100, 201, 25)}, {qRgb(90, 181, 22)}},
      // (c - 127.5) x 0.3 + c: 100 -> 91.75, 0 -> -38.25, 255 -> 293.25
      {"contrast", ceContrast, {qRgb(0, 100, 255)}, {qRgb(0, 92, 255)}},
      {"nega", ceNega, {qRgb(0, 100, 255)}, {qRgb(255, 155, 0)}},
      // 0.298912 x 255 = 76.2, 0.586611 x 255 = 149.6, 0.114478 x 255 = 29.2
      {"gray", ceGray, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}, {PixGrey(76), PixGrey(150), PixGrey(29)}},
      // white: y = 1, r' = 1.0996 (clamped), g' = 0.97704 -> 249, b' = 0.86136 -> 220;
      // black: r' = 0.09958 -> 25, g' and b' below 0
      {"sepia", ceSepia, {qRgb(255, 255, 255), qRgb(0, 0, 0)}, {qRgb(255, 249, 220), qRgb(25, 0, 0)}},
  };
  for (const Row& r : rows) {
    QImage image = PixRow(r.in);
    ApplyColorEffect(image, TPicRect{0, 0, image.width() - 1, 0}, r.effect);
    EXPECT_EQ(PixText(PixValues(image)), PixText(r.out)) << r.name;
  }
}

TEST(PhotoEditorPixels, ColourEffectsStayInsideTheRectangle) {
  QImage image(3, 3, QImage::Format_RGB888);
  image.fill(QColor(10, 20, 30));
  // Right and bottom are pixels of the rectangle: (1, 1, 2, 1) is the middle row's right two.
  ApplyColorEffect(image, TPicRect{1, 1, 2, 1}, ceNega);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      const bool inside = y == 1 && x >= 1;
      EXPECT_EQ(image.pixel(x, y) | 0xFF000000u, inside ? qRgb(245, 235, 225) : qRgb(10, 20, 30)) << x << "," << y;
    }
  // A rectangle reaching past the picture changes only what lies inside.
  ApplyColorEffect(image, TPicRect{2, -5, 9, 9}, ceNega);
  EXPECT_EQ(image.pixel(2, 0) | 0xFF000000u, qRgb(245, 235, 225));
  EXPECT_EQ(image.pixel(2, 1) | 0xFF000000u, qRgb(10, 20, 30));
  EXPECT_EQ(image.pixel(1, 0) | 0xFF000000u, qRgb(10, 20, 30));
}

TEST(PhotoEditorPixels, NeighbourhoodFiltersCountOutsideAsBlack) {
  const QImage row = PixRow({PixGrey(10), PixGrey(20), PixGrey(30)});
  // sharp: 5c minus the four neighbours
  EXPECT_EQ(PixText(PixValues(ApplyPictureFilter(row, pfSharp))), PixText({PixGrey(30), PixGrey(60), PixGrey(130)}));
  // soft: 0.2c + 0.12 x left and right: 4.4, 8.8, 8.4
  EXPECT_EQ(PixText(PixValues(ApplyPictureFilter(row, pfSoft))), PixText({PixGrey(4), PixGrey(9), PixGrey(8)}));
  // emboss: upper-left sum div 3 - lower-right sum div 3 + 128
  QImage square(2, 2, QImage::Format_RGB888);
  square.fill(Qt::black);
  square.setPixel(0, 0, qRgb(90, 90, 90));
  square.setPixel(1, 1, qRgb(30, 30, 31));
  EXPECT_EQ(PixText(PixValues(ApplyPictureFilter(square, pfEmboss))),
            PixText({PixGrey(98), PixGrey(128), PixGrey(128), PixGrey(218)}));
}

TEST(PhotoEditorGeometry, RotatedRectangles) {
  struct Row {
    int angle;
    bool center;
    TPicRect out;
  } rows[] = {
      {0, false, {0, 0, 300, 200}},    {180, false, {0, 0, 300, 200}}, {90, false, {0, 0, 200, 300}},
      {-90, false, {0, 0, 200, 300}},  {270, false, {0, 0, 200, 300}},
      {45, false, {0, 0, 354, 354}},   // 0.7071 x 500 = 353.6
      {30, false, {0, 0, 360, 323}},   // 100 + 259.8, 150 + 173.2
      {90, true, {50, -50, 250, 250}}, // shifted by ((300 - 200) div 2, (200 - 300) div 2)
  };
  for (const Row& r : rows) {
    const TPicRect got = GetRotatedRect(TPicRect{0, 0, 300, 200}, r.angle, r.center);
    EXPECT_TRUE(got == r.out) << r.angle << (r.center ? " centred: " : ": ") << got.Left << "," << got.Top << ","
                              << got.Right << "," << got.Bottom;
  }
}

TEST(PhotoEditorGeometry, TurningAndMirroringMovePixelsExactly) {
  // a b c
  // d e f
  const QRgb a = qRgb(1, 0, 0), b = qRgb(2, 0, 0), c = qRgb(3, 0, 0), d = qRgb(4, 0, 0), e = qRgb(5, 0, 0),
             f = qRgb(6, 0, 0);
  QImage image(3, 2, QImage::Format_RGB888);
  const QRgb cells[] = {a, b, c, d, e, f};
  for (int i = 0; i < 6; ++i) image.setPixel(i % 3, i / 3, cells[i]);
  const QImage right = RotateBitmap(image, 90);
  ASSERT_EQ(right.size(), QSize(2, 3));
  EXPECT_EQ(PixText(PixValues(right)), PixText({d, a, e, b, f, c}));  // clockwise
  EXPECT_EQ(PixText(PixValues(RotateBitmap(image, -90))), PixText({c, f, b, e, a, d}));
  EXPECT_EQ(PixText(PixValues(RotateBitmap(image, 180))), PixText({f, e, d, c, b, a}));
  EXPECT_EQ(PixText(PixValues(RotateBitmap(right, 270))), PixText(PixValues(image)));
  EXPECT_EQ(PixText(PixValues(FlipBitmap(image, mtHorz))), PixText({c, b, a, f, e, d}));
  EXPECT_EQ(PixText(PixValues(FlipBitmap(image, mtVert))), PixText({d, e, f, a, b, c}));
  EXPECT_EQ(PixText(PixValues(FlipBitmap(image, mtNone))), PixText(PixValues(image)));
}

TEST(PhotoEditorGeometry, FortyFiveDegreesGrowsWithTheBackground) {
  QImage image(40, 20, QImage::Format_RGB888);
  image.fill(QColor(200, 0, 0));
  image.setPixel(0, 19, qRgb(0, 0, 250));  // the bottom-left pixel gives the background
  const QImage turned = RotateBitmap(image, 45);
  EXPECT_EQ(turned.size(), QSize(42, 42));  // 0.7071 x 60 = 42.4
  EXPECT_EQ(turned.pixel(0, 0) | 0xFF000000u, qRgb(0, 0, 250));
  EXPECT_EQ(turned.pixel(41, 41) | 0xFF000000u, qRgb(0, 0, 250));
  EXPECT_EQ(turned.pixel(21, 21) | 0xFF000000u, qRgb(200, 0, 0));
  // A given background colour ($00BBGGRR) replaces it.
  EXPECT_EQ(RotateBitmap(image, 45, 0x00FF00).pixel(0, 0) | 0xFF000000u, qRgb(0, 255, 0));
}

TEST(PhotoEditorGif, WrittenFilesReadBackByQt) {
  // A noisy picture of 200 colours exercises the code widths and the table resets of the
  // compression; the colours come back exactly.
  QImage noisy(160, 120, QImage::Format_RGB888);
  QRandomGenerator random(39);
  for (int y = 0; y < noisy.height(); ++y)
    for (int x = 0; x < noisy.width(); ++x) {
      const int k = static_cast<int>(random.bounded(200));
      noisy.setPixel(x, y, qRgb(k, 255 - k, (k * 7) % 256));
    }
  QByteArray bytes;
  ASSERT_TRUE(EncodeGifImage(noisy, bytes));
  EXPECT_TRUE(bytes.startsWith("GIF89a"));
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, "gif");
  const QImage back = reader.read().convertToFormat(QImage::Format_RGB888);
  ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
  EXPECT_EQ(PixValues(back), PixValues(noisy));

  // More than 256 colours: the nearest colour of the cube, within half a step.
  QImage gradient(64, 64, QImage::Format_RGB888);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) gradient.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
  ASSERT_TRUE(EncodeGifImage(gradient, bytes));
  QBuffer second(&bytes);
  const QImage cube = QImageReader(&second, "gif").read();
  ASSERT_EQ(cube.size(), gradient.size());
  for (int y = 0; y < 64; y += 9)
    for (int x = 0; x < 64; x += 7) {
      const QRgb want = gradient.pixel(x, y), got = cube.pixel(x, y);
      EXPECT_LE(std::abs(qRed(want) - qRed(got)), 26) << x << "," << y;
      EXPECT_LE(std::abs(qGreen(want) - qGreen(got)), 22) << x << "," << y;
      EXPECT_LE(std::abs(qBlue(want) - qBlue(got)), 26) << x << "," << y;
    }
  EXPECT_FALSE(EncodeGifImage(QImage(), bytes));
}

}  // namespace
}  // namespace vesmar::test
