/*
 * Translates colour numbers to and from text and Qt colours with two constant tables. Names are
 * found by linear search in kIdents, in either direction; a number without a name is written as
 * hexadecimal and read back as an integer. For display, ToQColor first deals with the two special
 * values, then lets ColorToRGB replace a system colour by its entry in kSystem, and finally splits
 * the number into channels.
 */
#include "platform/rtl/Colors.h"

#include "platform/rtl/SysUtils.h"

namespace {
// clLtGray and clDkGray have no entry: their values equal clSilver and clGray, so those names are
// the ones reported.
struct Ident {
  TColor color;
  const char* name;
};
// In the order of the original's colour constant table.
const Ident kIdents[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"}, {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"}, {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clBackground, "clBackground"}, {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"}, {clBtnShadow, "clBtnShadow"}, {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"}, {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"}, {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"}, {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"}, {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clInfoBk, "clInfoBk"}, {clInfoText, "clInfoText"},
    {clMenu, "clMenu"}, {clMenuBar, "clMenuBar"}, {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"}, {clNone, "clNone"}, {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"}, {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"}, {clWindowText, "clWindowText"},
};

// The standard Windows scheme, $00BBGGRR, by system colour index.
const TColor kSystem[] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0xB5B5B5, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0,
};
}  // namespace

// Compares the stored number, not the visible colour: clWindow and clWhite keep separate names
// although both display as white. On false, ident is left untouched.
bool ColorToIdent(TColor color, QString& ident) {
  for (const Ident& i : kIdents) {
    if (i.color == color) {
      ident = QString::fromLatin1(i.name);
      return true;
    }
  }
  return false;
}

bool IdentToColor(const QString& ident, TColor& color) {
  for (const Ident& i : kIdents) {
    if (SameText(ident, QString::fromLatin1(i.name))) {
      color = i.color;
      return true;
    }
  }
  return false;
}

QString ColorToString(TColor color) {
  QString ident;
  if (ColorToIdent(color, ident)) return ident;
  // The unsigned cast keeps a system colour at eight digits instead of a sign-extended or negative
  // number.
  return u'$' + IntToHex(static_cast<uint32_t>(color), 8);
}

bool TryStringToColor(const QString& text, TColor& color) {
  if (IdentToColor(Trim(text), color)) return true;
  int64_t v;
  if (!TryStrToInt64(text, v)) return false;
  // Accepts the signed and the unsigned spelling of the same 32 bits: -2147483643 and $80000005
  // both give clWindow. The value goes through 64 bits because the second does not fit in int32_t.
  // A rejected text leaves color unchanged.
  if (v < INT32_MIN || v > 0xFFFFFFFFLL) return false;
  color = static_cast<TColor>(static_cast<uint32_t>(v));
  return true;
}

TColor StringToColor(const QString& text) {
  // Not initialised, as it is read only after a successful parse.
  TColor c;
  if (!TryStringToColor(text, c))
    throw EConvertError(QStringLiteral("'%1' は有効な色ではありません").arg(text));
  return c;
}

int ColorIdentCount() { return static_cast<int>(sizeof kIdents / sizeof kIdents[0]); }

QString ColorIdentAt(int index, TColor* color) {
  if (index < 0 || index >= ColorIdentCount()) RaiseListIndexError(index);
  // The colour is optional; callers that want just the name pass null.
  if (color) *color = kIdents[index].color;
  return QString::fromLatin1(kIdents[index].name);
}

TColor ColorToRGB(TColor color) {
  // The high bit of a system colour makes the signed number negative. Only the low byte is used as
  // index, and one beyond the 31 entries gives black.
  if (color < 0) {
    const int index = color & 0xFF;
    if (index < static_cast<int>(sizeof kSystem / sizeof kSystem[0])) return kSystem[index];
    return clBlack;
  }
  return color;
}

QColor ToQColor(TColor color) {
  // Both special values are positive, so ColorToRGB would pass them on as plain numbers: clNone
  // would come out white and clDefault black.
  if (color == clNone) return QColor(Qt::transparent);
  if (color == clDefault) color = clWindow;
  const uint32_t rgb = static_cast<uint32_t>(ColorToRGB(color));
  // Red is in the low byte: clHighlight resolves to 0xFF9933, which is red 0x33, green 0x99, blue
  // 0xFF.
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Not a full inverse of ToQColor: alpha is dropped, so the transparent colour made from clNone
// returns as clBlack, and a system colour returns as its plain RGB value.
TColor FromQColor(const QColor& color) {
  return static_cast<TColor>(color.red() | (color.green() << 8) | (color.blue() << 16));
}
