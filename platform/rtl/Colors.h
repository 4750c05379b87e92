#pragma once
// Colours as the original stores them: 32-bit $00BBGGRR numbers (red in the low byte);
// values with the high bit set ($80000000 + n) name a system colour. Identifiers such as
// "clWindowText" and the "$" form with eight hexadecimal digits appear in the INI files.

#include <QColor>
#include <QString>

#include <cstdint>

using TColor = int32_t;

constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
constexpr TColor SystemColor(int index) { return static_cast<TColor>(0x80000000u | static_cast<uint32_t>(index)); }

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                 clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF, clMedGray = 0xA4A0A0,
                 clLtGray = 0xC0C0C0, clDkGray = 0x808080;
constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;

constexpr TColor clScrollBar = SystemColor(0), clBackground = SystemColor(1), clActiveCaption = SystemColor(2),
                 clInactiveCaption = SystemColor(3), clMenu = SystemColor(4), clWindow = SystemColor(5),
                 clWindowFrame = SystemColor(6), clMenuText = SystemColor(7), clWindowText = SystemColor(8),
                 clCaptionText = SystemColor(9), clActiveBorder = SystemColor(10), clInactiveBorder = SystemColor(11),
                 clAppWorkSpace = SystemColor(12), clHighlight = SystemColor(13), clHighlightText = SystemColor(14),
                 clBtnFace = SystemColor(15), clBtnShadow = SystemColor(16), clGrayText = SystemColor(17),
                 clBtnText = SystemColor(18), clInactiveCaptionText = SystemColor(19), clBtnHighlight = SystemColor(20),
                 cl3DDkShadow = SystemColor(21), cl3DLight = SystemColor(22), clInfoText = SystemColor(23),
                 clInfoBk = SystemColor(24), clHotLight = SystemColor(26), clGradientActiveCaption = SystemColor(27),
                 clGradientInactiveCaption = SystemColor(28), clMenuHighlight = SystemColor(29), clMenuBar = SystemColor(30);

// Identifier of a colour that has one ("clRed", "clBtnFace"); false when it has none.
bool ColorToIdent(TColor color, QString& ident);
// Colour of an identifier (case-insensitive); false for an unknown one.
bool IdentToColor(const QString& ident, TColor& color);
// The identifier, or "$" + eight hexadecimal digits ("$00FF8000").
QString ColorToString(TColor color);
// An identifier or a number ("$00FF8000", "0x...", decimal); raises EConvertError otherwise.
TColor StringToColor(const QString& text);
bool TryStringToColor(const QString& text, TColor& color);
// Number of identifiers and the n-th one, in the order of the original's colour table.
int ColorIdentCount();
QString ColorIdentAt(int index, TColor* color = nullptr);

// The one conversion to Qt's colour. System colours take the fixed values of the
// original's standard Windows scheme, so screens and printouts look the same everywhere.
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);
// Resolves a system colour to its $00BBGGRR value; other colours pass unchanged.
TColor ColorToRGB(TColor color);
