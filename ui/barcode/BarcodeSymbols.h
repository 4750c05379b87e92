#pragma once
// The twelve barcode symbologies of the barcode image (BarImage.h), kept free of widgets so
// they can be checked without painting.
//
// Each encoder reads the input of a TBarSource (Code, CD, StartChar, StopChar: the ones its
// symbology uses), clears SymbolText, and on success sets SymbolText (the human-readable
// line under the bars) and returns the element pattern. An empty pattern means the input
// was refused; nothing is ever raised.
//
// Element pattern: one digit "0" to "7" per element, left to right. An odd digit is a bar,
// an even digit a space; the element is (digit div 2) + 1 modules wide. The two-width
// symbologies (cbarCODE39 to cbarNEC) use only "0"/"1" (narrow) and "2"/"3" (wide); the
// image widens the wide ones by its ElementRatio. JAN and UPC write one digit per module.
// The customer barcode uses one digit per one-module column instead, its value a sum of
// 4 (top third), 2 (middle third) and 1 (bottom third): 7 long bar, 6 ascender,
// 3 descender, 2 timing bar, 0 gap.

#include <QChar>
#include <QString>

#include <cstdint>
#include <utility>

enum TBarTypes : uint8_t {
  cbarJAN,
  cbarUPC,
  cbarCODE39,
  cbarNW7,
  cbarITF,
  cbarCTF,
  cbarIATA,
  cbarMATRIX,
  cbarNEC,
  cbarCUSTOMER,
  cbarCODE128,
  cbarCODE93
};
constexpr int BarTypeCount = cbarCODE93 + 1;

// The symbologies whose elements are narrow or wide (the only ones using ElementRatio).
constexpr bool IsTwoWidthBarType(TBarTypes t) { return t >= cbarCODE39 && t <= cbarNEC; }

// What an encoder reads and writes of the image. StartChar and StopChar always hold a
// character from "A" to "D"; EncodeCode128 turns a StartChar of "D" into "A".
struct TBarSource {
  TBarSource() = default;
  explicit TBarSource(QString code, bool cd = false, QChar startChar = u'A', QChar stopChar = u'A')
      : Code(std::move(code)), CD(cd), StartChar(startChar), StopChar(stopChar) {}

  QString Code;
  bool CD = false;
  QChar StartChar = u'A';
  QChar StopChar = u'A';
  QString SymbolText;
};

QString EncodeJAN(TBarSource& bar);
QString EncodeUPC(TBarSource& bar);
QString EncodeCode39(TBarSource& bar);
QString EncodeNW7(TBarSource& bar);
QString EncodeITF(TBarSource& bar);
QString EncodeCTF(TBarSource& bar);
QString EncodeIATA(TBarSource& bar);
QString EncodeMatrix(TBarSource& bar);
QString EncodeNEC(TBarSource& bar);
QString EncodeCustomer(TBarSource& bar);
QString EncodeCode128(TBarSource& bar);
QString EncodeCode93(TBarSource& bar);
// The encoder of the given symbology.
QString EncodeBar(TBarTypes barType, TBarSource& bar);

// Code 128: the first value 0 to 102 whose token in the code set (0 = A, 1 = B, 2 = C)
// equals the token exactly, or -1.
int FindCode128Value(int codeSet, const QString& token);
// The token of a Code 128 value in a code set ("" outside 0 to 102).
QString Code128Token(int codeSet, int value);

// UPC zero suppression: 11 UPC-A digits (without check digit) to the 7 digits of UPC-E,
// and back; an empty text when the number cannot be converted.
QString UPCAToUPCE(const QString& upcA);
QString UPCEToUPCA(const QString& upcE);

// The modulo-10 check digit with weight 3 on the rightmost digit (EAN/UPC, 2 of 5).
int Modulo10Weight3(const QString& digits);
