#include "mail/printing/LightRepPost.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

// The bar shapes by their bands of four rows (top, middle, bottom): long, ascender,
// descender, timing; 0 is no bar.
enum : unsigned char { NoBar = 0, Timing = 2, Descender = 3, Ascender = 6, Long = 7 };

// Glyph value -> its three bars.
constexpr unsigned char kGlyphBars[TLRCustBarItem::GlyphCount][3] = {
    {Long, Timing, Timing},          // 0
    {Long, Long, Timing},            // 1
    {Long, Descender, Ascender},     // 2
    {Descender, Long, Ascender},     // 3
    {Long, Ascender, Descender},     // 4
    {Long, Timing, Long},            // 5
    {Descender, Ascender, Long},     // 6
    {Ascender, Long, Descender},     // 7
    {Ascender, Descender, Long},     // 8
    {Timing, Long, Long},            // 9
    {Timing, Long, Timing},          // 10 hyphen
    {Descender, Ascender, Timing},   // 11 control code 1
    {Descender, Timing, Ascender},   // 12 control code 2
    {Ascender, Descender, Timing},   // 13 control code 3
    {Timing, Descender, Ascender},   // 14 control code 4 (fill)
    {Ascender, Timing, Descender},   // 15 control code 5
    {Timing, Ascender, Descender},   // 16 control code 6
    {Timing, Timing, Long},          // 17 control code 7
    {Long, Long, Long},              // 18 control code 8
    {NoBar, Long, Descender},        // 19 start
    {Descender, Long, NoBar},        // 20 stop
};

// Draws glyph value into the square (left, top, n): bars 2/12 wide at 0, 4/12 and 8/12,
// each band 4/12 high.
void DrawGlyph(QPainter& canvas, int value, double left, double top, double n) {
  const double unit = n / TLRCustBarItem::GlyphSize;
  for (int bar = 0; bar < 3; ++bar) {
    const unsigned char shape = kGlyphBars[value][bar];
    if (shape == NoBar) continue;
    const int first = shape & 4 ? 0 : 1;
    const int last = shape & 1 ? 2 : 1;
    canvas.fillRect(QRectF(left + 4 * bar * unit, top + 4 * first * unit, 2 * unit, 4 * (last - first + 1) * unit),
                    Qt::black);
  }
}

bool IsTrimmed(QChar c) { return c.unicode() <= 0x20; }

}  // namespace

TLRCustBarItem::TLRCustBarItem(const QString& name) : TCustomLRItem(name) {
  Height = GlyphSize;
  Width = CharCount * GlyphSize;
}

void TLRCustBarItem::SetCode(const QString& value) {
  QString code;
  code.reserve(value.size());
  for (QChar c : value) code += (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
  int from = 0, to = code.size();
  while (from < to && IsTrimmed(code.at(from))) ++from;
  while (to > from && IsTrimmed(code.at(to - 1))) --to;
  code = code.mid(from, to - from);
  for (QChar c : code)
    if (!(c == u'-' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
      throw Exception(QStringLiteral("無効な文字です[") + c + u']');
  FCode = code;
}

std::array<int, TLRCustBarItem::CharCount> TLRCustBarItem::CharValues(const QString& code) {
  std::array<int, CharCount> v{};
  v[0] = StartCode;
  v[CharCount - 1] = StopCode;
  int pos = 1;
  for (QChar c : code) {
    if (pos > 20) break;
    if (c >= u'0' && c <= u'9') {
      v[pos++] = c.unicode() - u'0';
    } else if (c == u'-') {
      v[pos++] = 10;
    } else if (c >= u'A' && c <= u'Z') {
      const int index = c.unicode() - u'A';
      v[pos++] = index / 10 + 11;
      if (pos <= 20) v[pos++] = index % 10;
    }
  }
  for (; pos <= 20; ++pos) v[pos] = FillCode;
  v[21] = CheckValue(v);
  return v;
}

int TLRCustBarItem::CheckValue(const std::array<int, CharCount>& values) {
  int sum = 0;
  for (int i = 0; i <= 20; ++i) sum += values[i];
  const int check = 19 - sum % 19;
  return check == 19 ? 0 : check;
}

const QImage& TLRCustBarItem::GlyphStrip() {
  static const QImage strip = [] {
    QImage image(GlyphCount * GlyphSize, GlyphSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (int i = 0; i < GlyphCount; ++i) DrawGlyph(p, i, i * GlyphSize, 0, GlyphSize);
    p.end();
    return image;
  }();
  return strip;
}

void TLRCustBarItem::Draw(QPainter& canvas, const QRect& rect, double scale, int phase) {
  if (phase != 0) return;
  const QRect r = ScaleRect(rect, scale);
  const int n = static_cast<int>(std::trunc(Height * scale));
  if (n <= 0) return;
  const auto values = CharValues(FCode);
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing, false);
  for (int i = 0; i < CharCount; ++i) {
    const QRectF square(r.left() + i * n, r.top(), n, n);
    canvas.fillRect(square, Qt::white);
    DrawGlyph(canvas, values[static_cast<size_t>(i)], square.left(), square.top(), n);
  }
  canvas.restore();
}

void TLRCustBarItem::Paint(QPainter& canvas) {
  if (!FCode.isEmpty()) {
    Draw(canvas, QRect(0, 0, Width, Height), 1.0, 0);
    return;
  }
  canvas.save();
  QPen pen(ToQColor(clRed));
  pen.setStyle(Qt::DotLine);
  canvas.setPen(pen);
  canvas.drawRect(QRect(0, 0, Width - 1, Height - 1));
  canvas.setPen(Qt::black);
  canvas.drawText(QPoint(4, 4 + canvas.fontMetrics().ascent()), Name);
  canvas.restore();
}
