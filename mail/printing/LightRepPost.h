#pragma once
// TLRCustBarItem: the postal customer barcode as a report item. Code is the address code
// (the post number's seven digits and the address numbers, "-", "0"-"9", "A"-"Z"); the item
// turns it into the 23 characters of the barcode (start, 20 code positions, check, stop) and
// draws each as a square glyph of three bars, 23 squares of the item's height side by side.
//
// The glyphs are drawn from the strip of 21 glyphs of 12 x 12 (GlyphStrip), each bar long,
// ascender, descender or timing; bars are filled rectangles, so they stay sharp at any scale
// and on any printer.

#include "ui/printing/LRItems.h"

#include <QImage>

#include <array>

class TLRCustBarItem : public TCustomLRItem {
 public:
  static constexpr int GlyphCount = 21;
  static constexpr int GlyphSize = 12;
  static constexpr int CharCount = 23;
  static constexpr int StartCode = 19;
  static constexpr int StopCode = 20;
  static constexpr int FillCode = 14;

  explicit TLRCustBarItem(const QString& name = QString());

  // Capitals for a-z, blanks and control characters trimmed; the first character that is not
  // "-", a digit or A-Z raises "無効な文字です[c]" and leaves Code as it was.
  void SetCode(const QString& value);
  const QString& Code() const { return FCode; }

  // The 23 glyph values of a code (Code's rules, no validation of other characters: they are
  // skipped).
  static std::array<int, CharCount> CharValues(const QString& code);
  // The check value of the 21 values before it: 19 - (sum mod 19), 0 for 19.
  static int CheckValue(const std::array<int, CharCount>& values);

  // The 252 x 12 strip of the 21 glyphs, glyph i at x = 12 i; black bars on white.
  static const QImage& GlyphStrip();

  // The 23 glyphs in squares of n = trunc(Height x scale) from the scaled rectangle's
  // top-left corner; the item's width does not matter.
  void Draw(QPainter& canvas, const QRect& rect, double scale, int phase) override;
  // On screen an empty code shows the item's name in a red dotted frame.
  void Paint(QPainter& canvas) override;

 private:
  QString FCode;
};
