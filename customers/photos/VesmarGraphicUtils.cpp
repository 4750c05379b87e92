/*
 * Does the pixel work of the photo editor: turning, mirroring, colour effects, 3 × 3 filters,
 * scaling, cropping and writing GIF data. The functions bring their input to 24-bit RGB through
 * ToPicture24, so the loops can count on three bytes per pixel. Most return a new image and leave
 * the source alone, while ApplyColorEffect changes the picture it is given. EncodeGifImage reduces
 * the picture to at most 256 colours and passes the colour numbers to GifCompress, which packs its
 * codes through TGifBitWriter.
 */
#include "customers/photos/VesmarGraphicUtils.h"

#include "platform/rtl/SysUtils.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Brings a computed colour value back to a byte: 264 becomes 255 and -3 becomes 0. Without it the
// cast to uchar would wrap, and bright spots would turn dark.
int GraphicClamp(long long v) { return static_cast<int>(std::clamp<long long>(v, 0, 255)); }

// Cosine and sine of a whole-degree angle, exact for the multiples of 90.
void GraphicCosSin(int angle, double& c, double& s) {
  // The remainder of a negative number is negative in C++, so 360 is added: -90 becomes 270. The
  // fixed values matter because std::cos of 90 degrees is not quite 0, and that error could push a
  // pixel over an edge in RotateBitmap.
  switch (((angle % 360) + 360) % 360) {
    case 0: c = 1, s = 0; return;
    case 90: c = 0, s = 1; return;
    case 180: c = -1, s = 0; return;
    case 270: c = 0, s = -1; return;
    default: {
      const double a = angle * std::numbers::pi / 180.0;
      c = std::cos(a);
      s = std::sin(a);
    }
  }
}

// ---- GIF writer ----

class TGifBitWriter {
 public:
  // Appends to the caller's array by reference. Finish has to be the last call, or the remaining
  // bits and the end mark are missing.
  explicit TGifBitWriter(QByteArray& out) : FOut(out) {}
  // Packs codes from the lowest bit up. At most 7 bits are left over between calls, so with a
  // 12-bit code no more than 19 of the 32 are in use. Code 256 in 9 bits gives the byte 0x00 and
  // leaves a 1; code 5 then adds 10 above it and gives 0x0B.
  void Put(int code, int bits) {
    FAcc |= static_cast<uint32_t>(code) << FCount;
    FCount += bits;
    while (FCount >= 8) {
      PutByte(static_cast<char>(FAcc & 0xFF));
      FAcc >>= 8;
      FCount -= 8;
    }
  }
  void Finish() {
    // The last bits are filled up with zeros to a whole byte.
    if (FCount > 0) PutByte(static_cast<char>(FAcc & 0xFF));
    FAcc = 0;
    FCount = 0;
    FlushBlock();
    FOut.append('\0');
  }

 private:
  void PutByte(char b) {
    FBlock.append(b);
    // GIF data comes in blocks with a length byte in front, so a block holds at most 255 bytes.
    if (FBlock.size() == 255) FlushBlock();
  }
  void FlushBlock() {
    // An empty block would write the length 0, which marks the end of the data.
    if (FBlock.isEmpty()) return;
    FOut.append(static_cast<char>(FBlock.size()));
    FOut.append(FBlock);
    FBlock.clear();
  }
  QByteArray& FOut;
  QByteArray FBlock;
  uint32_t FAcc = 0;
  int FCount = 0;
};

// Low byte first, as GIF requires: 640 is written as 0x80, 0x02.
void GifPut16(QByteArray& out, int v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>((v >> 8) & 0xFF));
}

// LZW with 8-bit pixels: codes of 9 to 12 bits, a clear code when the table is full.
void GifCompress(const QByteArray& pixels, QByteArray& out) {
  // Codes 0 to 255 are the pixels themselves, so strings get numbers from 258. The input must hold
  // at least one pixel; EncodeGifImage sees to that by refusing empty pictures.
  constexpr int ClearCode = 256, EofCode = 257, MaxCode = 4095;
  out.append(static_cast<char>(8));
  TGifBitWriter w(out);
  QHash<int, int> table;
  int bits = 9, limit = 1 << bits, next = EofCode + 1;
  auto emit = [&](int code) {
    w.Put(code, bits);
    // The width grows after a code is written and before the new string enters the table. A
    // decoder learns a string one code later than the writer, so this order makes both change from
    // 9 to 10 bits at the same code.
    if (next >= limit && code <= MaxCode && bits < 12) limit = 1 << ++bits;
  };
  emit(ClearCode);
  // Holds the code of the longest known string that ends at the current pixel. The pixels 5, 5, 5
  // give the codes 256, 5, 258, 257: the pair 5, 5 becomes 258 after the first 5 is written and is
  // found at the third pixel.
  int current = static_cast<uint8_t>(pixels.at(0));
  for (qsizetype i = 1; i < pixels.size(); ++i) {
    const int pixel = static_cast<uint8_t>(pixels.at(i));
    // A pixel fits in 8 bits, so a pair of code and pixel has a key of its own.
    const int key = (current << 8) | pixel;
    const auto found = table.constFind(key);
    if (found != table.constEnd()) {
      current = found.value();
      continue;
    }
    emit(current);
    current = pixel;
    // The clear code goes out in the old width, and the width is reset after it, just as a decoder
    // does. The string at hand is not stored, since the table starts anew.
    if (next >= MaxCode) {
      emit(ClearCode);
      table.clear();
      next = EofCode + 1;
      bits = 9;
      limit = 1 << bits;
    } else {
      table.insert(key, next++);
    }
  }
  emit(current);
  emit(EofCode);
  w.Finish();
}

}  // namespace

// Rectangles without a common part give the zero rectangle and not one with swapped edges.
TPicRect IntersectPicRect(const TPicRect& a, const TPicRect& b) {
  TPicRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
  if (r.IsEmpty()) return TPicRect{};
  return r;
}

TPicRect GetRotatedRect(const TPicRect& rect, int angle, bool center) {
  // Gives the box that holds the turned rectangle. 100 × 50 at 30 degrees needs 25 + 86.6 = 112 by
  // 50 + 43.3 = 93. Multiples of 90 keep or swap the sides without rounding.
  const int w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
  int nw = w, nh = h;
  if (angle % 180 == 0) {
  } else if (angle % 90 == 0) {
    nw = h;
    nh = w;
  } else {
    double c = 0, s = 0;
    GraphicCosSin(angle, c, s);
    nw = static_cast<int>(Round(std::fabs(s * h) + std::fabs(c * w)));
    nh = static_cast<int>(Round(std::fabs(s * w) + std::fabs(c * h)));
  }
  TPicRect r{rect.Left, rect.Top, rect.Left + nw, rect.Top + nh};
  if (center) {
    // Moves the box so that both middles meet, to within the integer division: for the 112 × 93
    // box the shift is -6 and -21.
    const int dx = (rect.Right - r.Right) / 2, dy = (rect.Bottom - r.Bottom) / 2;
    r.Left += dx, r.Right += dx, r.Top += dy, r.Bottom += dy;
  }
  return r;
}

QImage ToPicture24(const QImage& image) {
  // A null image passes through, so callers test for it themselves. An image already in this
  // format is returned without copying its pixels.
  if (image.isNull() || image.format() == QImage::Format_RGB888) return image;
  if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB888);
  QImage canvas(image.size(), QImage::Format_RGB888);
  // Transparent parts show white. A plain conversion would drop the transparency and bring out
  // whatever colours lie beneath it.
  canvas.fill(Qt::white);
  QPainter p(&canvas);
  p.drawImage(0, 0, image);
  p.end();
  return canvas;
}

QImage RotateBitmap(const QImage& bitmap, int angle, TColor backColor) {
  const QImage src = ToPicture24(bitmap);
  // A whole turn takes every pixel back to its place (the walk below would copy each).
  if (src.isNull() || src.width() == 0 || src.height() == 0 || angle % 360 == 0) return src;
  const int w = src.width(), h = src.height();
  const TPicRect box = GetRotatedRect(TPicRect{0, 0, w, h}, angle, false);
  const int nw = std::max(1, box.Width()), nh = std::max(1, box.Height());
  QRgb back = 0;
  // clNone means that the corners take the colour of the bottom left pixel.
  if (backColor == clNone)
    back = src.pixel(0, h - 1);
  else
    back = ToQColor(backColor).rgb();
  QImage out(nw, nh, QImage::Format_RGB888);
  double c = 0, s = 0;
  GraphicCosSin(angle, c, s);
  const uchar bb[3] = {static_cast<uchar>(qRed(back)), static_cast<uchar>(qGreen(back)), static_cast<uchar>(qBlue(back))};
  const uchar* bits = src.constBits();
  // Rows may be padded, so the step from row to row is not simply three times the width.
  const qsizetype stride = src.bytesPerLine();
  for (int y = 0; y < nh; ++y) {
    uchar* line = out.scanLine(y);
    // The walk goes over the target and looks up the source, so no target pixel stays unset. The
    // half puts the point in the middle of the pixel. For 3 × 2 turned by 90, target (1,0) has dx
    // 0.5 and dy -1 and reads source (0,0): the top left corner goes to the top right.
    const double dy = y + 0.5 - nh / 2.0;
    for (int x = 0; x < nw; ++x) {
      const double dx = x + 0.5 - nw / 2.0;
      // The target pixel turned back by the angle about the centres.
      const int sx = static_cast<int>(std::floor(dx * c + dy * s + w / 2.0));
      const int sy = static_cast<int>(std::floor(-dx * s + dy * c + h / 2.0));
      const uchar* from = (sx >= 0 && sx < w && sy >= 0 && sy < h) ? bits + sy * stride + sx * 3 : bb;
      std::copy(from, from + 3, line + x * 3);
    }
  }
  return out;
}

QImage FlipBitmap(const QImage& bitmap, TMirrorType mirror) {
  // Without a mirror direction the image goes back in its own format, not converted to 24 bits.
  if (mirror == mtNone) return bitmap;
  return ToPicture24(bitmap).mirrored(mirror == mtHorz, mirror == mtVert);
}

void ApplyColorEffect(QImage& picture, const TPicRect& rect, TColorEffect effect) {
  // Besides fixing the format, this works with Qt's sharing: scanLine below separates the pixels
  // from other holders, such as the editor's undo picture.
  picture = ToPicture24(picture);
  const int x0 = std::max(rect.Left, 0), y0 = std::max(rect.Top, 0);
  // The right and bottom edges belong to the area, hence the minus 1 and the <= in the loops. A
  // rectangle outside the picture leaves the loops empty.
  const int x1 = std::min(rect.Right, picture.width() - 1), y1 = std::min(rect.Bottom, picture.height() - 1);
  auto scale = [](int v, double f) { return GraphicClamp(Round(v * f)); };
  for (int y = y0; y <= y1; ++y) {
    uchar* line = picture.scanLine(y);
    for (int x = x0; x <= x1; ++x) {
      uchar* p = line + x * 3;  // red, green, blue
      switch (effect) {
        case ceBrightness:
          // Lighter and darker do not cancel out: 100 becomes 110 and then 99, and 240 is cut at
          // 255.
          for (int k = 0; k < 3; ++k) p[k] = static_cast<uchar>(scale(p[k], 1.1));
          break;
        case ceDark:
          for (int k = 0; k < 3; ++k) p[k] = static_cast<uchar>(scale(p[k], 0.9));
          break;
        case ceContrast:
          // Moves a value away from the middle by three tenths of its distance: 200 becomes 222
          // and 50 becomes 27.
          for (int k = 0; k < 3; ++k) p[k] = static_cast<uchar>(GraphicClamp(Round((p[k] - 127.5) * 0.3 + p[k])));
          break;
        case ceNega:
          for (int k = 0; k < 3; ++k) p[k] = static_cast<uchar>(255 - p[k]);
          break;
        case ceGray: {
          const int g = GraphicClamp(Round(0.298912 * p[0] + 0.586611 * p[1] + 0.114478 * p[2]));
          p[0] = p[1] = p[2] = static_cast<uchar>(g);
          break;
        }
        case ceSepia: {
          const double r = p[0] / 255.0, g = p[1] / 255.0, b = p[2] / 255.0;
          const double yy = 0.299 * r + 0.587 * g + 0.114 * b;
          // Keeps the brightness and gives the pixels one fixed tint in place of their own colour.
          // A grey of 128 becomes 153, 122, 93.
          const double cb = -0.08, cr = 0.071;
          const double v[3] = {yy + 1.4026 * cr, yy - 0.3444 * cb - 0.7114 * cr, yy + 1.733 * cb};
          for (int k = 0; k < 3; ++k) p[k] = static_cast<uchar>(GraphicClamp(static_cast<long long>(std::trunc(v[k] * 255 + 0.5))));
          break;
        }
      }
    }
  }
}

QImage ApplyPictureFilter(const QImage& picture, TPictureFilter filter) {
  const QImage src = ToPicture24(picture);
  const int w = src.width(), h = src.height();
  QImage out(w, h, QImage::Format_RGB888);
  static const double sharp[3][3] = {{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}};
  static const double soft[3][3] = {{0.08, 0.12, 0.08}, {0.12, 0.2, 0.12}, {0.08, 0.12, 0.08}};
  // Neighbours outside the picture count as black. In an even area of 100 the soft filter keeps
  // 100 inside but gives 52 in a corner. Reading from src and writing to out keeps finished pixels
  // out of the sums.
  auto at = [&](int x, int y, int k) -> int {
    return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : src.constScanLine(y)[x * 3 + k];
  };
  for (int y = 0; y < h; ++y) {
    uchar* line = out.scanLine(y);
    for (int x = 0; x < w; ++x) {
      uchar* p = line + x * 3;
      if (filter == pfEmboss) {
        const int s1 = at(x - 1, y - 1, 0) + at(x - 1, y - 1, 1) + at(x - 1, y - 1, 2);
        const int s2 = at(x + 1, y + 1, 0) + at(x + 1, y + 1, 1) + at(x + 1, y + 1, 2);
        // Compares the neighbours at the upper left and lower right. An even area gives 128, and
        // colour sums of 300 and 600 give 100 - 200 + 128 = 28.
        p[0] = p[1] = p[2] = static_cast<uchar>(GraphicClamp(s1 / 3 - s2 / 3 + 128));
        continue;
      }
      const double (*weights)[3] = filter == pfSharp ? sharp : soft;
      for (int k = 0; k < 3; ++k) {
        double sum = 0;
        for (int j = -1; j <= 1; ++j)
          for (int i = -1; i <= 1; ++i) sum += weights[j + 1][i + 1] * at(x + i, y + j, k);
        p[k] = static_cast<uchar>(GraphicClamp(Round(sum)));
      }
    }
  }
  return out;
}

QImage ZoomPicture(const QImage& picture, double factor) {
  // A side is at least one pixel: 3 pixels at 10 percent would round to 0.
  const int nw = std::max<int>(1, static_cast<int>(Round(picture.width() * factor)));
  const int nh = std::max<int>(1, static_cast<int>(Round(picture.height() * factor)));
  return ToPicture24(ToPicture24(picture).scaled(nw, nh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QImage CropPicture(const QImage& picture, const TPicRect& rect) {
  // Right and Bottom lie just outside the cut. The rectangle should be clipped beforehand, because
  // QImage::copy fills parts beyond the picture with black.
  return ToPicture24(picture).copy(rect.Left, rect.Top, rect.Width(), rect.Height());
}

bool EncodeGifImage(const QImage& picture, QByteArray& out) {
  const QImage src = ToPicture24(picture);
  // GIF stores the sides in 16 bits. On a refusal the output array is left untouched.
  if (src.isNull() || src.width() < 1 || src.height() < 1 || src.width() > 65535 || src.height() > 65535) return false;
  const int w = src.width(), h = src.height();
  // The picture's own colours when there are at most 256 of them.
  QHash<QRgb, int> own;
  QList<QRgb> palette;
  for (int y = 0; y < h && palette.size() <= 256; ++y)
    for (int x = 0; x < w; ++x) {
      // The alpha bits are set so that the key equals the qRgb value looked up further down.
      const QRgb c = src.pixel(x, y) | 0xFF000000u;
      if (own.contains(c)) continue;
      // The 257th colour is appended just to push the size past 256, which ends the outer loop and
      // selects the fixed palette.
      if (palette.size() == 256) {
        palette.append(c);
        break;
      }
      own.insert(c, static_cast<int>(palette.size()));
      palette.append(c);
    }
  const bool cube = palette.size() > 256;
  if (cube) {
    palette.clear();
    // 6 × 7 × 6 levels make 252 colours, with the extra level for green. The loop order sets the
    // number of a colour: red × 42 + green × 6 + blue.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 7; ++g)
        for (int b = 0; b < 6; ++b) palette.append(qRgb(r * 255 / 5, g * 255 / 6, b * 255 / 5));
  }
  QByteArray indices;
  indices.reserve(qsizetype(w) * h);
  for (int y = 0; y < h; ++y) {
    const uchar* line = src.constScanLine(y);
    for (int x = 0; x < w; ++x) {
      const uchar* p = line + x * 3;
      int index = 0;
      // Rounds to the nearest level per channel: (255,128,0) gives 5, 3 and 0, so 210 + 18 + 0 =
      // 228.
      if (cube)
        index = static_cast<int>(Round(p[0] * 5 / 255.0)) * 42 + static_cast<int>(Round(p[1] * 6 / 255.0)) * 6 +
                static_cast<int>(Round(p[2] * 5 / 255.0));
      else
        index = own.value(qRgb(p[0], p[1], p[2]));
      indices.append(static_cast<char>(index));
    }
  }
  out = QByteArray("GIF89a");
  GifPut16(out, w);
  GifPut16(out, h);
  out.append(static_cast<char>(0xF7));  // a global table of 256 colours
  out.append('\0');
  out.append('\0');
  // The header announces 256 entries, so the table is filled up with black when the picture has
  // fewer colours.
  for (int i = 0; i < 256; ++i) {
    const QRgb c = i < palette.size() ? palette.at(i) : 0;
    out.append(static_cast<char>(qRed(c)));
    out.append(static_cast<char>(qGreen(c)));
    out.append(static_cast<char>(qBlue(c)));
  }
  // The image block starts at (0,0), covers the full size and uses the global colour table.
  out.append(static_cast<char>(0x2C));
  GifPut16(out, 0);
  GifPut16(out, 0);
  GifPut16(out, w);
  GifPut16(out, h);
  out.append('\0');
  GifCompress(indices, out);
  out.append(static_cast<char>(0x3B));
  return true;
}
