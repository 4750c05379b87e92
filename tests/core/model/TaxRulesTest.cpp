/*
 * Checks the calculation and naming helpers for tax, dates, signs, pick lists and text. Most tests
 * walk a table of inputs and expected results, chosen on both sides of a boundary, and print the
 * row's name or input when one fails. The SQL helpers return expressions as text, so their test
 * runs them against small tables in a database in a temporary folder. Tests that depend on the
 * current day fix the clock first.
 */
#include "core/model/TaxRules.h"

#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A text that does not parse becomes -999999, which stands out in a failing row where a zero could
// pass for a real amount.
Currency Yen(const char* text) { return StrToCurrDef(QString::fromLatin1(text), Currency(-999999)); }

TEST(Tax, CalcTaxAndPrices) {
  // Type 1 adds tax on top of the amount, type 2 has it inside, and type 0 has none. For type 2
  // the net price is rounded to whole yen and the tax is the remainder: 1000 / 1.08 gives 926, so
  // the tax is 74. For type 1 the product keeps four decimals: 1234 * 0.08 = 98.72. Both roundings
  // send an exact half to the even neighbour, and a refund mirrors the positive amount.
  const struct {
    const char* name;
    int type;
    const char* amount;
    double rate;
    const char* tax;
  } rows[] = {
      {"inclusive 1080", 2, "1080", 0.08, "80"},
      {"inclusive 1000", 2, "1000", 0.08, "74"},  // 1000 / 1.08 = 925.93 -> 926
      {"inclusive 110 at 10%", 2, "110", 0.10, "10"},
      {"exclusive 1234", 1, "1234", 0.08, "98.72"},
      {"exclusive to 1/10000 yen", 1, "0.0003", 0.5, "0.0002"},  // 1.5 units -> 2 (even)
      {"exclusive tie down", 1, "0.0005", 0.5, "0.0002"},        // 2.5 units -> 2 (even)
      {"inclusive half-yen tie down", 2, "5", 1.0, "3"},         // 5 / 2 = 2.5 -> 2
      {"inclusive half-yen tie up", 2, "7", 1.0, "3"},           // 7 / 2 = 3.5 -> 4
      {"inclusive fraction tie", 2, "3.125", 0.25, "1.125"},     // 3.125 / 1.25 = 2.5 -> 2
      {"none", 0, "1000", 0.08, "0"},
      {"negative inclusive", 2, "-1080", 0.08, "-80"},
  };
  for (const auto& r : rows) EXPECT_EQ(CalcTax(r.type, Yen(r.amount), r.rate), Yen(r.tax)) << r.name;

  EXPECT_EQ(PriceWithTax(1, Yen("1234"), 0.08), Yen("1332.72"));
  EXPECT_EQ(PriceWithTax(2, Yen("1080"), 0.08), Yen("1080"));
  EXPECT_EQ(PriceWithoutTax(2, Yen("1080"), 0.08), Yen("1000"));
  EXPECT_EQ(PriceWithoutTax(1, Yen("1000"), 0.08), Yen("1000"));
  // The first argument tells how the price is held and the second how it is wanted. Equal modes
  // return it unchanged, 1 to 2 adds the tax (1000 becomes 1080), and 2 to 0 takes it out (1100 at
  // 10% becomes 1000).
  EXPECT_EQ(PriceForTaxMode(2, 2, Yen("1080"), 0.08), Yen("1080"));
  EXPECT_EQ(PriceForTaxMode(1, 1, Yen("1000"), 0.08), Yen("1000"));
  EXPECT_EQ(PriceForTaxMode(1, 2, Yen("1000"), 0.08), Yen("1080"));
  EXPECT_EQ(PriceForTaxMode(2, 0, Yen("1100"), 0.10), Yen("1000"));
}

// The SQL of a stored slip row's sales without tax, row by row: a row entered with tax
// included (type 2) holds its sales with the tax, the others without; a line holds its tax
// and total with tax on both, and an older line its net alone.
TEST(Tax, SqlOfTheSlipRowsSalesWithoutTax) {
  vesmar::test::TempFolder folder;
  // The folder is declared first, so this reference to the session is dropped before the folder
  // goes out of scope.
  std::shared_ptr<TDbSession> db = TDbSession::ForFolder(folder.Path());
  db->ExecNative(QStringLiteral("CREATE TABLE R (TaxType INTEGER, TaxRate REAL, TechSalesWithoutTax REAL, "
                                "TotalSalesWithoutTax REAL, Tax REAL, TotalSalesWithTax REAL)"));
  // Tech goes into the column TechSalesWithoutTax, yet in a type 2 row it includes the tax,
  // whatever the column name says. The last three fields are the results expected from the SQL.
  struct TCase {
    const char* Name;
    QVariant Type, Rate;
    double Tech, Sales, Tax, Total;          // the row as stored
    double Without, TechWithout, TechWith;  // its sales without tax, its technique sales without and with tax
  };
  // An empty QVariant is bound as SQL NULL, which gives the row without a tax type or rate.
  const QVariant null;
  const TCase cases[] = {
      {"inclusive", 2, 0.1, 5500, 11000, 1000, 11000, 10000, 5000, 5500},
      {"inclusive refund", 2, 0.1, -5500, -11000, -1000, -11000, -10000, -5000, -5500},
      // The sales column, not the total less the tax, when the total was rounded to ten yen.
      {"exclusive", 1, 0.1, 5000, 10005, 1000, 11000, 10005, 5000, 5500},
      {"no tax", 0, 0.1, 5000, 5000, 0, 5000, 5000, 5000, 5000},
      {"no tax type", null, null, 5000, 5000, 0, 5000, 5000, 5000, 5000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The table holds a single row at a time, so the SELECT without a WHERE clause reads the row
    // of this case.
    db->ExecNative(QStringLiteral("DELETE FROM R"));
    db->ExecNative(QStringLiteral("INSERT INTO R VALUES (?, ?, ?, ?, ?, ?)"),
                   {c.Type, c.Rate, c.Tech, c.Sales, c.Tax, c.Total});
    const auto value = [&](const QString& sql) {
      return db->SelectValue(QStringLiteral("SELECT ") + sql + QStringLiteral(" FROM R R")).toDouble();
    };
    const QString tech = QStringLiteral("TechSalesWithoutTax");
    // The inclusive row gives 11000 - 1000 = 10000. The exclusive row must give its sales column,
    // 10005, where total less tax would give 10000.
    EXPECT_DOUBLE_EQ(value(SqlSlipSalesWithoutTax(QStringLiteral("R."))), c.Without);
    // A part of the sales has no tax column of its own, so the rate converts it: 5500 / 1.1 = 5000
    // without tax in the inclusive row, and 5000 * 1.1 = 5500 with tax in the exclusive one.
    EXPECT_DOUBLE_EQ(value(SqlSlipPartWithoutTax(QStringLiteral("R."), tech)), c.TechWithout);
    EXPECT_DOUBLE_EQ(value(SqlSlipPartWithTax(QStringLiteral("R."), tech)), c.TechWith);
  }
  // A line's net: its total with tax less its tax on both tax types (an inclusive line, an
  // exclusive one); an older row without them: its net column.
  db->ExecNative(QStringLiteral("CREATE TABLE L (SalesWithoutTax REAL, Tax REAL, SalesWithTax REAL)"));
  // The first two lines both give 1100 - 100 = 1000. The third has NULL for tax and total, so the
  // expression has to fall back to the net column.
  db->ExecNative(QStringLiteral("INSERT INTO L VALUES (1100, 100, 1100), (1000, 100, 1100), (1000, NULL, NULL)"));
  // An empty prefix leaves the column names unqualified. Joining the three results into one text
  // checks them together, and the REAL values print with a trailing ".0".
  EXPECT_EQ(db->SelectValue(QStringLiteral("SELECT GROUP_CONCAT(") + SqlSlipLineWithoutTax(QString()) +
                            QStringLiteral(", '|') FROM L"))
                .toString(),
            QStringLiteral("1000.0|1000.0|1000.0"));
}

TEST(Tax, Names) {
  // The second argument picks the wording set. Type 0 reads the same in both sets, and types
  // outside 0 to 2 give an empty name.
  EXPECT_EQ(GetTaxTypeName(1, 0), QStringLiteral("外税"));
  EXPECT_EQ(GetTaxTypeName(2, 1), QStringLiteral("税込"));
  EXPECT_EQ(GetTaxTypeName(3, 0), QString());
  EXPECT_EQ(GetTaxTypeName(0, 0), QStringLiteral("なし"));
  EXPECT_EQ(GetTaxTypeName(0, 1), QStringLiteral("なし"));
  EXPECT_EQ(GetTaxTypeName(-1, 0), QString());
  EXPECT_EQ(GetTaxCaption(1, 0, 0.08), QStringLiteral("外税 (8%)"));
  EXPECT_EQ(GetTaxCaption(2, 1, 0.10), QStringLiteral("税込 (10%)"));
  // Without tax the caption leaves out the rate, even though one is passed.
  EXPECT_EQ(GetTaxCaption(0, 1, 0.10), QStringLiteral("なし"));
}

TEST(Dates, EraBoundaries) {
  // The pairs straddle the first day of an era: 30 April 2019 is still year 31 of era 4, and 1 May
  // is year 1 of era 5. Dates before 8 September 1868 fall into era 0, where the era year is the
  // Western year itself.
  const struct {
    int y, m, d;
    int era;
    int eraYear;
  } rows[] = {
      {1868, 9, 7, 0, 1868}, {1868, 9, 8, 1, 1},   {1912, 7, 29, 1, 45}, {1912, 7, 30, 2, 1},
      {1926, 12, 24, 2, 15}, {1926, 12, 25, 3, 1}, {1989, 1, 7, 3, 64},  {1989, 1, 8, 4, 1},
      {2019, 4, 30, 4, 31},  {2019, 5, 1, 5, 1},   {2024, 6, 1, 5, 6},
  };
  for (const auto& r : rows) {
    const TDateTime date =
        ComposeDateTime(EncodeDate(r.y, r.m, r.d), EncodeTime(18, 0, 0, 0));  // time ignored
    const int era = GetEraOfDate(date);
    EXPECT_EQ(era, r.era) << r.y << "-" << r.m << "-" << r.d;
    EXPECT_EQ(GetEraYear(era, date), r.eraYear) << r.y << "-" << r.m << "-" << r.d;
    // The way back must give the Western year again, for example era 4, year 31 becomes 2019.
    EXPECT_EQ(EraYearToYear(era, r.eraYear), r.y) << r.y;
  }
  // Era 4 counts from 1989, so 2020 gives 2020 - 1989 + 1 = 32 although that era ended in 2019.
  EXPECT_EQ(GetEraYear(4, EncodeDate(2020, 1, 1)), 32);  // not checked against the era
  // An unknown era number falls back to the Western year.
  EXPECT_EQ(GetEraYear(9, EncodeDate(2020, 1, 1)), 2020);
  // The second argument chooses the form: 0 one character, 1 the full name, 2 the Latin letter.
  EXPECT_EQ(GetEraName(4, 0), QStringLiteral("平"));
  EXPECT_EQ(GetEraName(5, 2), QStringLiteral("R"));
  EXPECT_EQ(GetEraName(3, 1), QStringLiteral("昭和"));
  EXPECT_EQ(GetEraName(6, 1), QString());
  TStringList names;
  EXPECT_EQ(FillEraNames(&names, 1), 6);
  EXPECT_EQ(names.ToQStringList(), QStringList({"西暦", "明治", "大正", "昭和", "平成", "令和"}));
  // The entry carries its era number as its object, so a selection can be turned back into the
  // number without reading the text.
  EXPECT_EQ(ListNumberOf(names.Objects(5)), 5);
}

TEST(Dates, AgeAndBirthdayRange) {
  // Dates are day counts from 30 December 1899, so day 30 is 29 January 1900. A birthday below 30
  // counts as not set and gives -1, which also catches 1800 because its count is negative. In a
  // common year someone born on 29 February turns a year older on 1 March.
  const struct {
    const char* name;
    TDateTime birthday, base;
    int age;
  } rows[] = {
      {"29 Feb, day before in a common year", EncodeDate(2000, 2, 29), EncodeDate(2021, 2, 28), 20},
      {"29 Feb, 1 March in a common year", EncodeDate(2000, 2, 29), EncodeDate(2021, 3, 1), 21},
      {"29 Feb in a leap year", EncodeDate(2000, 2, 29), EncodeDate(2024, 2, 29), 24},
      {"29 Feb, 28 Feb of a leap year", EncodeDate(2000, 2, 29), EncodeDate(2024, 2, 28), 23},
      {"day before birthday", EncodeDate(1990, 6, 15), EncodeDate(2020, 6, 14), 29},
      {"on the birthday", EncodeDate(1990, 6, 15), EncodeDate(2020, 6, 15), 30},
      {"birthday not set", 16, EncodeDate(2020, 6, 15), -1},
      {"day 29 is no birthday", 29, EncodeDate(2020, 6, 15), -1},
      {"day 30 is the first birthday that counts", 30, EncodeDate(2020, 6, 15), 120},
      {"a base date of day 30 is kept, not taken as today", 30, 30, 0},
      {"year 1800 is below 30 too", EncodeDate(1800, 6, 15), EncodeDate(2020, 6, 15), -1},
  };
  for (const auto& r : rows) EXPECT_EQ(GetAge(r.birthday, r.base), r.age) << r.name;
  {
    // Noon is used on purpose: the time of day must not shift the age or the range when a base of
    // 0 takes the date from the clock.
    vesmar::test::FixedClock clock(EncodeDate(2020, 6, 15) + 0.5);
    EXPECT_EQ(GetAge(EncodeDate(1990, 6, 15), 0), 30);
    TDateTime first, last;
    // The latest birthday for age 30 is the base date less 30 years, and the earliest is the day
    // after the base date less 31 years.
    GetBirthdayRange(30, 0, first, last);
    EXPECT_EQ(DateToStr(first), QStringLiteral("1989/06/16"));
    EXPECT_EQ(DateToStr(last), QStringLiteral("1990/06/15"));
  }
  TDateTime first, last;
  // 29 February less one year is clamped to 28 February 2023. The other end is 28 February 2022
  // plus one day, which is 1 March.
  GetBirthdayRange(1, EncodeDate(2024, 2, 29), first, last);
  EXPECT_EQ(DateToStr(last), QStringLiteral("2023/02/28"));
  EXPECT_EQ(DateToStr(first), QStringLiteral("2022/03/01"));
  // Ties the range to GetAge: the first day of the range is still age 1, and the day before it is
  // already 2.
  EXPECT_EQ(GetAge(first, EncodeDate(2024, 2, 29)), 1);
  EXPECT_EQ(GetAge(first - 1, EncodeDate(2024, 2, 29)), 2);
}

TEST(Dates, RoundUpToTenMinutes) {
  // The minutes decide and the seconds are dropped first, so 12:00:30 stays at 12:00 while 12:01
  // goes up to 12:10. A time already on a ten-minute mark is kept, and 23:55 wraps round to
  // midnight.
  const struct {
    int h, m, s;
    const char* expected;
  } rows[] = {{12, 1, 0, "12:10:00"},  {12, 9, 59, "12:10:00"}, {12, 10, 59, "12:10:00"},
              {12, 0, 30, "12:00:00"}, {12, 51, 0, "13:00:00"}, {23, 55, 0, "0:00:00"},
              {0, 0, 0, "0:00:00"}};
  for (const auto& r : rows) {
    const TDateTime t = EncodeDate(2020, 1, 1) + EncodeTime(r.h, r.m, r.s, 0);
    const TDateTime rounded = RoundUpToTenMinutes(t);
    // The whole part of a date value counts days, so a result below 1.0 is a bare time.
    EXPECT_LT(rounded, 1.0) << r.expected;  // no date
    EXPECT_EQ(TimeToStr(rounded), QString::fromLatin1(r.expected)) << r.h << ":" << r.m;
  }
}

TEST(Signs, ZodiacAndStarSigns) {
  EXPECT_EQ(GetZodiacSign(EncodeDate(2020, 5, 1)), QStringLiteral("子"));
  EXPECT_EQ(GetZodiacSignKana(EncodeDate(2020, 5, 1)), QStringLiteral("ねずみ"));
  // The sign follows the calendar year from 1 January, not the lunar new year. 2031 is eleven
  // years after 2020, so it gets the last of the twelve signs.
  EXPECT_EQ(GetZodiacSign(EncodeDate(2031, 1, 1)), QStringLiteral("亥"));
  EXPECT_EQ(GetZodiacSignKana(EncodeDate(1985, 1, 1)), QStringLiteral("うし"));
  // The rows hold the first or last days of the signs. やぎ座 runs over the year end, from 22
  // December to 19 January, so a plain search by ascending month and day needs care there.
  const struct {
    int m, d;
    const char* sign;
  } rows[] = {
      {3, 21, "おひつじ座"}, {4, 19, "おひつじ座"}, {4, 20, "おうし座"},   {6, 21, "ふたご座"},
      {6, 22, "かに座"},     {8, 22, "しし座"},     {9, 22, "おとめ座"},   {10, 23, "てんびん座"},
      {10, 24, "さそり座"},  {12, 21, "いて座"},    {12, 22, "やぎ座"},    {12, 31, "やぎ座"},
      {1, 1, "やぎ座"},      {1, 19, "やぎ座"},     {1, 20, "みずがめ座"}, {2, 18, "みずがめ座"},
      {2, 19, "うお座"},     {2, 29, "うお座"},     {3, 20, "うお座"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(GetStarSign(EncodeDate(2024, r.m, r.d)), QString::fromUtf8(r.sign)) << r.m << "/" << r.d;
}

TEST(PickLists, FixedNames) {
  EXPECT_EQ(GetSexName(0), QStringLiteral("男"));
  EXPECT_EQ(GetSexName(1), QStringLiteral("女"));
  EXPECT_EQ(GetSexName(2), QStringLiteral("不明"));
  EXPECT_EQ(GetBloodTypeName(4, QStringLiteral("型")), QStringLiteral("AB型"));
  // Code 0 and codes above 4 give the fixed unknown text, without the suffix.
  EXPECT_EQ(GetBloodTypeName(0, QStringLiteral("型")), QStringLiteral("（不明）"));
  EXPECT_EQ(GetBloodTypeName(1, QStringLiteral("型")), QStringLiteral("A型"));
  EXPECT_EQ(GetBloodTypeName(5, QStringLiteral("型")), QStringLiteral("（不明）"));
  EXPECT_EQ(GetValueTypeName(2), QStringLiteral("文字列"));
  EXPECT_EQ(GetValueTypeName(4), QString());

  TStringList list;
  // With a text for unknown, that entry takes position 0 and positions match the codes. Without
  // one the list starts at A, so a position is the code less 1.
  EXPECT_EQ(FillBloodTypes(&list, QStringLiteral("不明")), 5);
  EXPECT_EQ(list[3], QStringLiteral("O型"));  // position = blood-type code
  EXPECT_EQ(FillBloodTypes(&list), 4);
  EXPECT_EQ(list[0], QStringLiteral("A型"));

  // The same list is filled again, so this also shows that filling replaces the old entries.
  EXPECT_EQ(FillMonthNames(&list), 12);
  EXPECT_EQ(list[0], QStringLiteral("1月"));
  EXPECT_EQ(list[11], QStringLiteral("12月"));
  // The month number travels as the entry's object and counts from 1, so index 11 holds 12.
  EXPECT_EQ(ListNumberOf(list.Objects(11)), 12);
  FillMonthNames(&list, QStringLiteral("mmm"));
  EXPECT_EQ(list[2], FormatSettings().ShortMonthNames[2]);
}

TEST(TextRoutines, SplitStringAndSectionLines) {
  QString left, right;
  // The result is the index of the first separator, and later separators stay in the right part.
  EXPECT_EQ(SplitString(QStringLiteral("key=value=x"), QStringLiteral("="), left, right), 3);
  EXPECT_EQ(left, QStringLiteral("key"));
  EXPECT_EQ(right, QStringLiteral("value=x"));
  // Without a separator the result is the length of the text, all of it goes left, and the right
  // part left over from the call before is cleared.
  EXPECT_EQ(SplitString(QStringLiteral("plain"), QStringLiteral("::"), left, right), 5);
  EXPECT_EQ(left, QStringLiteral("plain"));
  EXPECT_TRUE(right.isEmpty());
  EXPECT_EQ(SplitString(QStringLiteral("=value"), QStringLiteral("="), left, right), 0);
  EXPECT_TRUE(left.isEmpty());
  EXPECT_EQ(right, QStringLiteral("value"));

  TStringList source;
  source.SetText(QStringLiteral(
      "[TSearchA]\r\nName=1\r\n[TSearchB]\r\nAge=20\r\nMemo=a[b\r\nAfter=1\r\n[TSearchC]\r\nLast=1\r\n"));
  const struct {
    const char* section;
    QStringList expected;
  } rows[] = {
      {"TSearchA", {"Name=1"}},
      {"[TSearchB]", {"Age=20"}},  // stops at a value line holding "["
      {"tsearchb", {"Age=20"}},
      {"TSearchC", {"Last=1"}},  // the last section runs to the end of the list
      {"Missing", {}},
      {"", {}},
  };
  for (const auto& r : rows) {
    TStringList target;
    // A leftover line, so the rows for a missing and an empty section prove that the target is
    // cleared even when nothing is found.
    target.Add(QStringLiteral("old"));
    ReadSectionLines(&source, QString::fromLatin1(r.section), &target);
    EXPECT_EQ(target.ToQStringList(), r.expected) << r.section;
  }
}

}  // namespace
