/*
 * Checks the text formatters against tables: number pictures, currency, date patterns and
 * directives with arguments. A row pairs a pattern with the exact text wanted, and one loop per
 * table runs the rows. The texts pass through QString::fromUtf8, so this source has to stay UTF-8.
 * The tests share no state, and rows can be added in any order.
 */
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

namespace {

struct FloatRow {
  const char* format;
  double value;
  const char* expected;
};

TEST(FormatFloat, PicturePatterns) {
  // Semicolons split a picture into positive, negative and zero sections. "0;(0);ゼロ" turns -5 into
  // "(5)" with no minus sign of its own, while an empty middle section falls back to the first one
  // and gives "-5". A comma inside quotes is plain text and asks for no grouping.
  const FloatRow rows[] = {
      {",0", 1234567.5, "1,234,568"},
      {",0", -1234.4, "-1,234"},
      {",0", 0, "0"},
      {",0", 999.5, "1,000"},
      {",0.0%", 12.34, "12.3%"},           // the percent sign is copied, no scaling
      {",0.0%", 1234.56, "1,234.6%"},
      {"0%", 8, "8%"},
      {"0", 2.5, "3"},                     // half away from zero
      {"0", -2.5, "-3"},
      {"0", -0.4, "0"},                    // no "-0"
      {"0.##############", 0.1, "0.1"},
      {"0.##############", 1234, "1234"},
      {"0.00000", 1.5, "1.50000"},
      {"#.##", 0.5, ".5"},
      {"#,##0.00", 1234.5, "1,234.50"},
      {"00", 7, "07"},
      {"000-0000", 1234567, "123-4567"},
      {"0;(0);ゼロ", -5, "(5)"},
      {"0;(0);ゼロ", 0, "ゼロ"},
      {"0;;ゼロ", -5, "-5"},
      {"\"¥\",0", 1500, "¥1,500"},
      {"',0'0", 5, ",05"},
      {"0.0", 0.05, "0.1"},
      {"0.00", 1.005, "1.00"},             // 1.005 is stored below the half
      {"0.0E+00", 12345, "1.2E+04"},
      {"", 1.25, "1.25"},
      {",0", 1e15, "1,000,000,000,000,000"},
  };
  for (const FloatRow& r : rows)
    EXPECT_EQ(FormatFloat(QString::fromUtf8(r.format), r.value), QString::fromUtf8(r.expected))
        << "format " << r.format << " value " << r.value;
}

TEST(FormatFloat, CurrencyIsExact) {
  // 1234.5 is held exactly, so the tie goes away from zero to 1,235.
  EXPECT_EQ(FormatCurr(QStringLiteral(",0"), Currency(1234.5)), QStringLiteral("1,235"));
  EXPECT_EQ(FormatCurr(QStringLiteral("0.0000"), Currency::FromRaw(9872)), QStringLiteral("0.9872"));
  EXPECT_EQ(FormatCurr(QStringLiteral(",0"), Currency(-0.5)), QStringLiteral("-1"));
}

struct FormatDateRow {
  const char* format;
  const char* expected;
};

TEST(FormatDateTime, Patterns) {
  // One moment serves the whole table: the single-digit month, day and millisecond show the
  // padding, and 14 o'clock tells 24-hour patterns from am/pm ones.
  const TDateTime v = EncodeDateTime(2019, 5, 1, 14, 5, 9, 7);  // a Wednesday
  const FormatDateRow rows[] = {
      {"yyyy/mm/dd", "2019/05/01"},
      {"yyyy/mm/dd hh:nn:ss", "2019/05/01 14:05:09"},
      {"hh:nn", "14:05"},
      {"h:nn:ss", "14:05:09"},
      {"yyyymmdd", "20190501"},
      {"m\"月\"", "5月"},
      {"mm\"月\"dd\"日\"", "05月01日"},
      {"ddd", "水"},
      {"dddd", "水曜日"},
      {"ddddd", "2019/05/01"},
      {"dddddd", "2019年5月1日"},
      {"gg e/m/d", "令和 1/5/1"},
      {"ggee", "令和01"},
      {"g", "令"},
      {"yyyy'年'MM'月'dd'日（'ddd'）'", "2019年05月01日（水）"},
      {"yy/m/d", "19/5/1"},
      {"hh:mm", "14:05"},                  // m right after h is minutes
      {"am/pm h:nn", "pm 2:05"},
      {"ampm h", "午後 2"},
      {"zzz", "007"},
      {"c", "2019/05/01 14:05:09"},
      {"tt", "14:05:09"},
      {"mmm mmmm", "5 5月"},
  };
  for (const FormatDateRow& r : rows)
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(r.format), v), QString::fromUtf8(r.expected)) << r.format;
}

// The year of an era counts from 1, so April 30, 2019 is 2019 - 1989 + 1 = 31, and the next day
// starts again at 1.
TEST(FormatDateTime, EraBoundaries) {
  const struct {
    int y, m, d;
    const char* expected;
  } rows[] = {
      {1989, 1, 7, "昭和 64/1/7"}, {1989, 1, 8, "平成 1/1/8"},  {2019, 4, 30, "平成 31/4/30"},
      {2019, 5, 1, "令和 1/5/1"},  {1926, 12, 25, "昭和 1/12/25"}, {1912, 7, 29, "明治 45/7/29"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(FormatDateTime(QStringLiteral("gg e/m/d"), EncodeDate(r.y, r.m, r.d)), QString::fromUtf8(r.expected));
}

struct FormatRow {
  const char* format;
  // Only a view: the array behind it lives as long as the table initialised with it, so a row must
  // not be copied out to outlive that table.
  std::initializer_list<TVarRec> args;
  const char* expected;
};

TEST(Format, Directives) {
  // An asterisk takes its number from the arguments: {10, 2, 1234.5} gives width 10 and two
  // decimals, so the eight characters of "1,234.50" get two blanks before them. Argument indexes
  // start at 0, hence "%1:s %0:s" prints the second argument first. "%.3s" keeps only 山, as 田
  // would need a fourth byte.
  const FormatRow rows[] = {
      {"%d", {42}, "42"},
      {"%5d|%-5d|", {42, 42}, "   42|42   |"},
      {"%.3d", {7}, "007"},
      {"%s and %s", {QStringLiteral("a"), QStringLiteral("b")}, "a and b"},
      {"%12s", {QStringLiteral("A123")}, "        A123"},
      {"%6s|", {QStringLiteral("山田")}, "  山田|"},   // widths count CP932 bytes
      {"%.3s", {QStringLiteral("山田")}, "山"},
      {"%m", {1234.0}, "¥1,234"},
      {"%m", {-1234.0}, "-¥1,234"},
      {"[%d]%s %m >> %m", {3, QStringLiteral("カット"), Currency(1000), Currency(4500)}, "[3]カット ¥1,000 >> ¥4,500"},
      {"%*.*n", {10, 2, 1234.5}, "  1,234.50"},
      {"%*.*f", {6, 1, 2.25}, "   2.3"},
      {"%-*.*f|", {6, 1, 2.25}, "2.3   |"},
      {"%.0f", {2.5}, "3"},
      {"%f", {1.0}, "1.00"},
      {"%x", {255}, "FF"},
      {"%.4x", {255}, "00FF"},
      {"%d%%", {50}, "50%"},
      {"%1:s %0:s", {QStringLiteral("b"), QStringLiteral("a")}, "a b"},
      {",,,,%d,,%s", {2, QStringLiteral("定休日")}, ",,,,2,,定休日"},
      {"%g", {0.1}, "0.1"},
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%u", {-1}, "4294967295"},
  };
  for (const FormatRow& r : rows)
    EXPECT_EQ(Format(QString::fromUtf8(r.format), r.args), QString::fromUtf8(r.expected)) << r.format;
}

// Raised for a wrong argument type either way round, too few arguments, an unknown letter and a
// percent sign that ends the format.
TEST(Format, MismatchedArgumentsRaise) {
  EXPECT_THROW(Format(QStringLiteral("%d"), {QStringLiteral("x")}), EConvertError);
  EXPECT_THROW(Format(QStringLiteral("%s"), {1}), EConvertError);
  EXPECT_THROW(Format(QStringLiteral("%d %d"), {1}), EConvertError);
  EXPECT_THROW(Format(QStringLiteral("%q"), {1}), EConvertError);
  EXPECT_THROW(Format(QStringLiteral("%"), {1}), EConvertError);
}

}  // namespace
