/*
 * Checks how numbers are rounded, read and written: doubles, integers, fixed-point currency and
 * colours. Rows for reading carry an ok flag, and the value is compared only where reading should
 * succeed, so nothing is promised about the output variable after a refusal. The tests keep no
 * state between them.
 */
#include "platform/rtl/Colors.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

namespace {

// The two families differ only on exact halves, and there only when the even neighbour is the one
// nearer zero: 2.5 gives 2 and 3, but 3.5 gives 4 in both.
TEST(Numbers, RoundingFamilies) {
  struct Row {
    double v;
    int64_t even, away;
  } rows[] = {{2.5, 2, 3}, {3.5, 4, 4}, {-2.5, -2, -3}, {0.5, 0, 1}, {1.4999, 1, 1}, {-0.5, 0, -1}};
  for (const Row& r : rows) {
    EXPECT_EQ(Round(r.v), r.even) << r.v;
    EXPECT_EQ(RoundHalfAway(r.v), r.away) << r.v;
  }
}

TEST(Numbers, IntegerTexts) {
  // Blanks may come before an integer but not after it. Hexadecimal fills all 32 bits, so
  // $FFFFFFFF is -1, while decimal 2147483648 is one too many and is refused.
  struct Row {
    const char* text;
    bool ok;
    int value;
  } rows[] = {
      {"12", true, 12},   {"  -7", true, -7},       {"$FF", true, 255},       {"0x1f", true, 31},
      {"$FFFFFFFF", true, -1}, {"12a", false, 0},   {"", false, 0},           {"2147483648", false, 0},
      {"-2147483648", true, INT32_MIN}, {"1 ", false, 0}, {"+5", true, 5},    {"0X10", true, 16},
  };
  for (const Row& r : rows) {
    int v = 0;
    EXPECT_EQ(TryStrToInt(QString::fromLatin1(r.text), v), r.ok) << r.text;
    if (r.ok) {
      EXPECT_EQ(v, r.value) << r.text;
    }
    // -99 is the value of no row, so getting it proves that the default was returned.
    EXPECT_EQ(StrToIntDef(QString::fromLatin1(r.text), -99), r.ok ? r.value : -99) << r.text;
  }
  EXPECT_THROW(StrToInt(QStringLiteral("x")), EConvertError);
}

TEST(Numbers, FloatTexts) {
  // Unlike integers, floats may have a blank after them; a thousands comma is refused.
  struct Row {
    const char* text;
    bool ok;
    double value;
  } rows[] = {{"1.5", true, 1.5}, {" -0.25 ", true, -0.25}, {"1e3", true, 1000}, {".5", true, 0.5},
              {"1,000", false, 0}, {"abc", false, 0}, {"1.2.3", false, 0}, {"", false, 0}};
  for (const Row& r : rows) {
    double v = 0;
    EXPECT_EQ(TryStrToFloat(QString::fromLatin1(r.text), v), r.ok) << r.text;
    if (r.ok) {
      EXPECT_DOUBLE_EQ(v, r.value) << r.text;
    }
  }
  // Texts carry at most 15 significant digits, as 1/3 shows.
  struct Out {
    double v;
    const char* text;
  } outs[] = {{0.1, "0.1"}, {1234.5, "1234.5"}, {1e20, "1E20"}, {1e-5, "1E-5"}, {0.0001, "0.0001"},
              {-3, "-3"}, {100, "100"}, {1.0 / 3, "0.333333333333333"}};
  for (const Out& o : outs) EXPECT_EQ(FloatToStr(o.v), QString::fromLatin1(o.text)) << o.v;
}

TEST(Numbers, CurrencyIsFixedPoint) {
  const Currency a(1234);
  // The raw value counts ten-thousandths: 1234 * 10000.
  EXPECT_EQ(a.Raw(), 12340000);
  // Products round to the fourth decimal with ties to even.
  EXPECT_EQ((Currency::FromRaw(25) * Currency(0.5)).Raw(), 12);
  // 35 * 0.5 is 17.5 and goes up to the even 18; the 12.5 before it went down to 12.
  EXPECT_EQ((Currency::FromRaw(35) * Currency(0.5)).Raw(), 18);
  EXPECT_EQ((Currency(1.5) * Currency(1.5)).Raw(), 22500);
  EXPECT_EQ((a * 0.08).Raw(), 987200);     // 98.72
  // Yen rounding has both families too: 2.5 goes to the even 2 here, while the HalfAway form takes
  // -2.5 to -3.
  EXPECT_EQ(RoundCurrencyToYen(Currency(2.5)), Currency(2));
  EXPECT_EQ(RoundCurrencyToYen(Currency(3.5)), Currency(4));
  EXPECT_EQ(RoundCurrencyToYenHalfAway(Currency(-2.5)), Currency(-3));
  EXPECT_EQ(CurrToStr(Currency(-1234.5)), QStringLiteral("-1234.5"));
  Currency c;
  EXPECT_TRUE(TryStrToCurr(QStringLiteral("98.7201"), c));
  EXPECT_EQ(c.Raw(), 987201);
  EXPECT_FALSE(TryStrToCurr(QStringLiteral("1e30"), c));
}

TEST(Numbers, CurrencyTextAtItsEdges) {
  // Zero has no sign; the smallest step keeps its four places.
  EXPECT_EQ(CurrToStr(Currency()), QStringLiteral("0"));
  EXPECT_EQ(CurrToStr(Currency::FromRaw(-1)), QStringLiteral("-0.0001"));
  EXPECT_EQ(CurrToStr(Currency::FromRaw(10)), QStringLiteral("0.001"));
  // The largest whole amount a currency holds is accepted, one more is refused.
  struct Row {
    const char* text;
    bool ok;
  } rows[] = {{"922337203685476", true}, {"922337203685477", true}, {"-922337203685477", true},
              {"922337203685478", false}, {"-922337203685478", false}};
  // The limit is that of a signed 64-bit count of ten-thousandths: 9223372036854775807 / 10000 is
  // 922337203685477.5807, so a whole amount ending in 477 fits and one ending in 478 does not.
  for (const Row& r : rows) {
    Currency c;
    EXPECT_EQ(TryStrToCurr(QString::fromLatin1(r.text), c), r.ok) << r.text;
    if (r.ok) EXPECT_EQ(CurrToStr(c), QString::fromLatin1(r.text));
  }
}

TEST(Colors, IdentifiersAndNumbers) {
  struct Row {
    const char* text;
    bool ok;
    TColor color;
    const char* back;
  } rows[] = {
      {"clRed", true, clRed, "clRed"},
      {"CLWINDOWTEXT", true, clWindowText, "clWindowText"},
      {"$00FF8000", true, 0x00FF8000, "$00FF8000"},
      {"$8000000F", true, clBtnFace, "clBtnFace"},
      {"16711680", true, clBlue, "clBlue"},
      {"clRedd", false, 0, ""},
      {"$GG", false, 0, ""},
  };
  // Names are read whatever their case but written in one spelling, and a number that equals a
  // named colour comes back as the name: 16711680 is 0xFF0000, which is clBlue.
  for (const Row& r : rows) {
    TColor c = 0;
    EXPECT_EQ(TryStringToColor(QString::fromLatin1(r.text), c), r.ok) << r.text;
    if (!r.ok) {
      EXPECT_THROW(StringToColor(QString::fromLatin1(r.text)), EConvertError);
      continue;
    }
    EXPECT_EQ(c, r.color) << r.text;
    EXPECT_EQ(ColorToString(c), QString::fromLatin1(r.back)) << r.text;
  }
  // $BBGGRR: red in the low byte.
  EXPECT_EQ(ToQColor(0x00FF5753), QColor(0x53, 0x57, 0xFF));
  EXPECT_EQ(FromQColor(QColor(0x53, 0x57, 0xFF)), 0x00FF5753);
  // A system colour has the top bit set and is no $BBGGRR value, so it has to be looked up; the
  // button face is a fixed grey.
  EXPECT_EQ(ToQColor(clBtnFace), QColor(0xF0, 0xF0, 0xF0));
}

}  // namespace
