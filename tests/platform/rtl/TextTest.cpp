/*
 * Checks the text layer: conversion to and from CP932, width mapping, the string list, and the
 * string, number and path helpers. CP932 matters beyond the conversion tests, because the string
 * list saves its files in that encoding. Most tests run a table of edge cases through one loop and
 * print the failing input. The tests are independent of each other; the one that writes files does
 * so in a temporary folder of its own.
 */
#include "platform/rtl/Cp932.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WidthMap.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

struct CpRow {
  const char* text;  // UTF-8
  // Blanks between the byte pairs are for reading only and are removed before decoding.
  const char* hex;   // CP932 bytes
};

TEST(Cp932, RoundTripsAndByteLengths) {
  const CpRow rows[] = {
      {"A", "41"},
      {"①", "8740"},
      {"～", "8160"},          // full-width tilde, the byte pair plain Shift_JIS maps elsewhere
      {"ｱｲｳ", "b1b2b3"},       // half-width kana are single bytes
      {"山田", "8e52 9363"},
      {"髙", "fbfc"},          // an IBM extension
      {"－", "817c"},
      {"\\", "5c"},
      {"ⅰ", "fa40"},
      {"黑", "fc4b"},          // the last lead byte
  };
  // Both directions are checked, so a row must hold a text that survives the round trip.
  // Characters that become "?" or change on the way, such as the yen sign, are tested apart below.
  for (const CpRow& r : rows) {
    const QString s = QString::fromUtf8(r.text);
    const QByteArray bytes = QByteArray::fromHex(QByteArray(r.hex).replace(' ', ""));
    // Compared as hexadecimal so that a failure prints readable bytes.
    EXPECT_EQ(ToCp932(s).toHex(), bytes.toHex()) << r.text;
    EXPECT_EQ(FromCp932(bytes), s) << r.text;
    // Cp932Length must agree with the bytes really written, or limits and padding counted with it
    // would be wrong.
    EXPECT_EQ(Cp932Length(s), bytes.size()) << r.text;
  }
  // The yen sign is written as 0x5C; unmappable characters become "?".
  EXPECT_EQ(ToCp932(QStringLiteral("¥100")), QByteArray("\\100"));
  // The emoji is two UTF-16 units but gives a single "?".
  EXPECT_EQ(ToCp932(QStringLiteral("a😀b")), QByteArray("a?b"));
  EXPECT_EQ(ToCp932(QString::fromUtf8("\xe2\x82\xac")), QByteArray("?"));  // euro sign
  // A broken double-byte sequence reads as "?" and the rest survives.
  EXPECT_EQ(FromCp932(QByteArray::fromHex("41 88 4142")), QStringLiteral("A?AB"));
  // Here nothing follows the lead byte 0x88. In the case above 0x41 follows it, but the two form
  // no character, so only 0x88 becomes "?" and 0x41 is read again as "A".
  EXPECT_EQ(FromCp932(QByteArray::fromHex("4188")), QStringLiteral("A?"));
}

TEST(Cp932, EdgesOfTheByteRangesAndOfTheText) {
  // Lead bytes are 0x81-0x9F and 0xE0-0xFC; the half-width kana between them stand alone.
  const struct {
    // An int, so that a failure prints the number and not a raw character.
    int byte;
    bool lead;
  } leads[] = {{0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false}, {0xDF, false},
               {0xE0, true}, {0xFC, true}, {0xFD, false}};
  for (const auto& r : leads) EXPECT_EQ(IsCp932LeadByte(static_cast<unsigned char>(r.byte)), r.lead) << r.byte;
  // NUL is mappable like any other ASCII character, so it must not be taken for a sign of failure.
  EXPECT_TRUE(IsCp932Mappable(QChar(0)));
  EXPECT_TRUE(IsCp932Mappable(QChar(u'A')));
  EXPECT_FALSE(IsCp932Mappable(QChar(u'é')));
  EXPECT_FALSE(IsCp932DoubleByte(QChar(u'A')));
  // Half-width kana are not ASCII, yet they take one byte; testing for a code above 0x7F would not
  // do.
  EXPECT_FALSE(IsCp932DoubleByte(QChar(u'ｱ')));
  EXPECT_TRUE(IsCp932DoubleByte(QChar(u'山')));
  // A character outside the BMP as the last of the text is one "?" and one byte, never cut in two.
  const QString pairLast = QStringLiteral("a😀");
  EXPECT_EQ(ToCp932(pairLast), QByteArray("a?"));
  // One byte for "a" and one for the "?" that stands for the pair.
  EXPECT_EQ(Cp932Length(pairLast), 2);
  EXPECT_EQ(Cp932LeftBytes(pairLast, 2), pairLast);
  // With one byte left over for nothing, the whole pair is dropped; keeping its first half would
  // leave a lone surrogate in the text.
  EXPECT_EQ(Cp932LeftBytes(pairLast, 1), QStringLiteral("a"));
  // A lead byte that ends the bytes given is broken, whatever follows them in memory.
  const QByteArray whole = QByteArray::fromHex("41 82a0");
  // The view stops after 41 82. The next byte in memory, a0, would complete a valid character, so
  // a decoder that looked past the end of the view would not give "?".
  EXPECT_EQ(FromCp932(QByteArrayView(whole).first(2)), QStringLiteral("A?"));
}

TEST(Cp932, CutAtByteLimitOnCharacterBoundary) {
  // The bytes add up as 4 for 山田, 3 for ﾀﾛｳ and 4 for 花子, 11 in all. With a limit of 8 the first
  // seven are used, and the one left is too small for 花, so the result stays a byte short of the
  // limit. A limit beyond the length returns the whole text.
  const QString s = QStringLiteral("山田ﾀﾛｳ花子");
  const struct {
    int bytes;
    const char* expected;
  } rows[] = {{0, ""}, {1, ""}, {2, "山"}, {3, "山"}, {4, "山田"}, {5, "山田ﾀ"}, {7, "山田ﾀﾛｳ"}, {8, "山田ﾀﾛｳ"}, {9, "山田ﾀﾛｳ花"}, {10, "山田ﾀﾛｳ花"}, {99, "山田ﾀﾛｳ花子"}};
  for (const auto& r : rows) EXPECT_EQ(Cp932LeftBytes(s, r.bytes), QString::fromUtf8(r.expected)) << r.bytes;
}

TEST(WidthMap, FullAndHalfWidth) {
  // The two forms can differ in length: a voiced kana is one full-width character but two
  // half-width ones, the kana and its sound mark. Going to full width must join the pair and going
  // back must split it.
  const struct {
    const char* half;
    const char* full;
  } rows[] = {
      {"ABC 123", "ＡＢＣ　１２３"},
      {"ｶﾞｷﾞｸﾞ", "ガギグ"},
      {"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ", "パピプペポ"},
      {"ﾊﾞｳﾞｯﾂﾞ", "バヴッヅ"},
      {"ｱｲｳｴｵｧｰ", "アイウエオァー"},
      {"\\", "￥"},
      {"!~", "！～"},          // the first and the last sign of ASCII
      {"｡ﾟ", "。゜"},          // the first and the last half-width kana
      {"ｶﾞﾁﾞﾄﾞﾎﾞ", "ガヂドボ"},  // the first and last kana of each voiced range
  };
  // Rows are run both ways, so only pairs that map back to themselves belong in the table.
  for (const auto& r : rows) {
    EXPECT_EQ(ToFullWidth(QString::fromUtf8(r.half)), QString::fromUtf8(r.full)) << r.half;
    EXPECT_EQ(ToHalfWidth(QString::fromUtf8(r.full)), QString::fromUtf8(r.half)) << r.full;
  }
  // Hiragana and kanji have no half-width form.
  EXPECT_EQ(ToHalfWidth(QStringLiteral("やまだ山田")), QStringLiteral("やまだ山田"));
  // A sound mark after a kana that takes none stays a separate mark.
  EXPECT_EQ(ToFullWidth(QStringLiteral("ｱﾞ")), QStringLiteral("ア゛"));
}

struct CommaRow {
  const char* text;
  std::vector<const char*> fields;
};

TEST(StringList, CommaTextReading) {
  // Blanks around a field are dropped, and a comma always has a field on both sides, so "a," gives
  // two fields and the second is empty. Empty text gives no field at all. A closing quote ends its
  // field even without a comma, which is why "ab"cd makes two, and a doubled quote inside quotes
  // stands for one.
  const CommaRow rows[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"a b", {"a", "b"}},                          // an unquoted blank ends a field
      {"\"a b\",c", {"a b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {"  a , b ", {"a", "b"}},
      {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
      {",,,,2,,定休日", {"", "", "", "", "2", "", "定休日"}},
      {"", {}},
      {"\"ab\"cd,e", {"ab", "cd", "e"}},
      {"\x01" "a,\x1f" " b", {"a", "b"}},           // every control character counts as a blank
      {"x,\"abc", {"x", "abc"}},                     // a quote left open ends with the text
  };
  for (const CommaRow& r : rows) {
    TStringList l;
    l.SetCommaText(QString::fromUtf8(r.text));
    // ASSERT rather than EXPECT, because the loop below indexes the list by the expected count and
    // must not run on a shorter one.
    ASSERT_EQ(l.Count(), static_cast<int>(r.fields.size())) << r.text;
    for (size_t i = 0; i < r.fields.size(); ++i) EXPECT_EQ(l[int(i)], QString::fromUtf8(r.fields[i])) << r.text;
  }
  // A NUL ends the text (it used to end no field and never let the reading stop).
  TStringList nul;
  // The blank, "x" and "c" after the NUL are lost, and no empty field is added for them.
  nul.SetCommaText(QStringLiteral("a,b") + QChar(u'\0') + QStringLiteral(" x,c"));
  EXPECT_EQ(nul.ToQStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  TStringList strict;
  // In strict mode a blank belongs to the field, so "a b" stays whole; the NUL still ends the
  // text.
  strict.StrictDelimiter = true;
  strict.SetDelimitedText(QStringLiteral("a b,c") + QChar(u'\0') + QStringLiteral("d"));
  EXPECT_EQ(strict.ToQStringList(), (QStringList{QStringLiteral("a b"), QStringLiteral("c")}));
  TStringList nulFirst;
  // A NUL in front makes the text count as empty: no fields, not one empty field.
  nulFirst.SetCommaText(QChar(u'\0') + QStringLiteral("a,b"));
  EXPECT_EQ(nulFirst.Count(), 0);
}

TEST(StringList, CommaTextWritingQuotesWhatNeedsIt) {
  TStringList l;
  for (const char* s : {"ＭＳ Ｐゴシック", "9", "clWindowText", "a,b", "say \"x\"", ""}) l.Add(QString::fromUtf8(s));
  // Blanks, commas and quotes make a field quoted, with inner quotes doubled. The empty last field
  // needs no quotes, because the comma before it already shows that it is there.
  EXPECT_EQ(l.CommaText(), QString::fromUtf8("\"ＭＳ Ｐゴシック\",9,clWindowText,\"a,b\",\"say \"\"x\"\"\","));
  TStringList one;
  one.Add(QString());
  // A single empty line is the exception: written as nothing, it would read back as a list of no
  // lines.
  EXPECT_EQ(one.CommaText(), QStringLiteral("\"\""));
  TStringList back;
  // Reading undoes writing, including the empty field after the last comma.
  back.SetCommaText(l.CommaText());
  EXPECT_EQ(back.ToQStringList(), l.ToQStringList());
}

TEST(StringList, NamesValuesAndFiles) {
  vesmar::test::TempFolder tmp;
  TStringList l;
  l.Add(QStringLiteral("ア=あ"));
  l.Add(QStringLiteral("Key=Value=More"));
  l.Add(QStringLiteral("plain"));
  // A line splits at its first "=" only, so the value keeps the second one; the name is found
  // whatever its case.
  EXPECT_EQ(l.Values(QStringLiteral("key")), QStringLiteral("Value=More"));
  EXPECT_EQ(l.Names(0), QStringLiteral("ア"));
  // A line without "=" gives an empty name instead of raising.
  EXPECT_EQ(l.Names(2), QString());
  EXPECT_EQ(l.IndexOf(QStringLiteral("PLAIN")), 2);
  l.SetValues(QStringLiteral("Key"), QString());  // an empty value deletes the line
  // "plain" has moved up to index 1.
  EXPECT_EQ(l.Count(), 2);
  EXPECT_THROW(l.Strings(5), EListError);

  const QString file = tmp.File(QStringLiteral("list.txt"));
  l.SaveToFile(file);
  // The file is CP932 with CR LF after each line, the last one included.
  EXPECT_EQ(vesmar::test::ReadBytes(file), ToCp932(QStringLiteral("ア=あ\r\nplain\r\n")));
  TStringList r;
  r.LoadFromFile(file);
  // The line end that closes the file does not read back as an extra empty line.
  EXPECT_EQ(r.ToQStringList(), l.ToQStringList());
  EXPECT_THROW(r.LoadFromFile(tmp.File(QStringLiteral("missing.txt"))), EInOutError);
  // Saving does not make missing folders; it raises the same error as loading a missing file.
  EXPECT_THROW(r.SaveToFile(tmp.File(QStringLiteral("no/such/dir/x.txt"))), EInOutError);
}

TEST(StringList, IndexesAtTheEdgesOfTheList) {
  // Every index from 0 to Count() - 1 is one of the list's; -1 and Count() are not.
  const std::function<void(TStringList&, int)> uses[] = {
      [](TStringList& l, int i) { (void)l.Strings(i); },
      [](TStringList& l, int i) { l.SetStrings(i, QStringLiteral("x")); },
      [](TStringList& l, int i) { (void)l.Objects(i); },
      [](TStringList& l, int i) { l.SetObjects(i, nullptr); },
      [](TStringList& l, int i) { l.Delete(i); },
      [](TStringList& l, int i) { l.Exchange(i, 0); },
      [](TStringList& l, int i) { l.Exchange(0, i); },
      [](TStringList& l, int i) { l.Move(i, 0); },
      [](TStringList& l, int i) { l.Move(0, i); },
  };
  // The lambdas have no names, so messages give their position in the table.
  int k = 0;
  for (const auto& use : uses) {
    // For three lines these are the indexes just outside and just inside both ends. The list is
    // built anew for each index, because operations such as Delete change it.
    for (int i : {-1, 0, 2, 3}) {
      TStringList l(QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
      if (i < 0 || i >= 3) EXPECT_THROW(use(l, i), EListError) << "use " << k << " index " << i;
      else EXPECT_NO_THROW(use(l, i)) << "use " << k << " index " << i;
    }
    ++k;
  }
  // Insert takes Count() too: it appends.
  for (int i : {-1, 0, 3, 4}) {
    TStringList l(QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Insert allows i == 3, the count, but not 4. In the check below the comma operator runs
    // Insert first and only then reads l[i], and the extra parentheses keep the macro from taking
    // that comma as a separator between its arguments.
    if (i < 0 || i > 3) EXPECT_THROW(l.Insert(i, QStringLiteral("x")), EListError) << i;
    else EXPECT_EQ((l.Insert(i, QStringLiteral("x")), l[i]), QStringLiteral("x")) << i;
  }
}

TEST(StringList, SortedListsDuplicatesAndOrder) {
  TStringList ignore;
  // Set before the first Add, so that lines go to their sorted place as they arrive. Duplicates is
  // left at its default here, which drops a repeated line quietly.
  ignore.Sorted = true;
  for (const char* s : {"b", "c", "a"}) ignore.Add(QString::fromLatin1(s));
  EXPECT_EQ(ignore.ToQStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
  EXPECT_EQ(ignore.Add(QStringLiteral("B")), 1);  // the one already there, found whatever its case
  EXPECT_EQ(ignore.Count(), 3);
  TStringList refuse;
  refuse.Sorted = true;
  refuse.Duplicates = TStringList::dupError;
  refuse.Add(QStringLiteral("a"));
  // With dupError the second "a" raises instead of being dropped.
  EXPECT_THROW(refuse.Add(QStringLiteral("a")), EListError);
  TStringList accept;
  accept.Sorted = true;
  accept.Duplicates = TStringList::dupAccept;
  for (const char* s : {"b", "a", "b", "c"}) accept.Add(QString::fromLatin1(s));
  EXPECT_EQ(accept.Count(), 4);
  // Both "b" lines are kept side by side, which puts "c" at index 3.
  EXPECT_EQ(accept[3], QStringLiteral("c"));
  // Sorting keeps strings equal but for their case in the order they came.
  TStringList l(QStringList{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a")});
  // "b" came before "B" and stays there, although "B" has the smaller character code.
  l.Sort();
  EXPECT_EQ(l.ToQStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("B")}));
  TStringList c(QStringList{QStringLiteral("x2"), QStringLiteral("y1"), QStringLiteral("z2"), QStringLiteral("w1")});
  // The comparer gets the list and two indexes into it, not strings. Only the last character is
  // compared, so "y1" and "w1" tie and keep the order they came in; a sort that was not stable
  // could swap them.
  c.CustomSort([](const TStringList& s, int a, int b) { return s[a].right(1).compare(s[b].right(1)); });
  EXPECT_EQ(c.ToQStringList(),
            (QStringList{QStringLiteral("y1"), QStringLiteral("w1"), QStringLiteral("x2"), QStringLiteral("z2")}));
}

TEST(StringList, NamesOfTheFirstLineAndEmptyNames) {
  TStringList l(QStringList{QStringLiteral("A=1"), QStringLiteral("plain"), QStringLiteral("=empty")});
  EXPECT_EQ(l.Values(QStringLiteral("a")), QStringLiteral("1"));
  EXPECT_EQ(l.IndexOfName(QString()), 2);  // a line without "=" has no name, not the empty one
  // Names gives the same empty text here as for a line without "=", so only IndexOfName tells the
  // two apart.
  EXPECT_EQ(l.Names(2), QString());
  EXPECT_EQ(l.ValueFromIndex(2), QStringLiteral("empty"));
  EXPECT_EQ(l.IndexOf(QStringLiteral("missing")), -1);
  EXPECT_EQ(l.IndexOfName(QStringLiteral("missing")), -1);
  // Setting the value of a name already there rewrites its line in place.
  l.SetValues(QStringLiteral("A"), QStringLiteral("2"));
  EXPECT_EQ(l.ToQStringList(), (QStringList{QStringLiteral("A=2"), QStringLiteral("plain"), QStringLiteral("=empty")}));
  l.SetValues(QStringLiteral("A"), QString());
  EXPECT_EQ(l.ToQStringList(), (QStringList{QStringLiteral("plain"), QStringLiteral("=empty")}));
  // Objects are found by identity; a copy takes the strings, and a list given itself stays whole.
  TObject first, second, other;
  TStringList o;
  // The objects live on the stack, so this list is left without OwnsObjects; a list that deleted
  // them would corrupt memory.
  o.AddObject(QStringLiteral("p"), &first);
  o.AddObject(QStringLiteral("q"), &second);
  EXPECT_EQ(o.IndexOfObject(&second), 1);
  EXPECT_EQ(o.IndexOfObject(&other), -1);
  TStringList copy;
  copy = o;
  EXPECT_EQ(copy.ToQStringList(), o.ToQStringList());
  TStringList owner;
  owner.OwnsObjects = true;
  // Nothing in the test deletes this object; it is left to the list, which has OwnsObjects set.
  owner.AddObject(QStringLiteral("r"), new TObject);
  TStringList& same = owner;
  // An assignment that cleared its target before copying would lose the line here, and with
  // OwnsObjects set the object as well.
  owner = same;
  EXPECT_TRUE(owner.OwnsObjects);
  EXPECT_EQ(owner.Count(), 1);
}

TEST(SysUtils, NumbersAtTheirEdges) {
  // Rounding: to even, away from zero, toward zero.
  const struct {
    double v;
    int64_t round, away, trunc;
  } rounds[] = {{2.5, 2, 3, 2}, {3.5, 4, 4, 3}, {-2.5, -2, -3, -2}, {2.4999, 2, 2, 2}, {-2.7, -3, -3, -2}};
  // Negative values tell the three apart: -2.5 gives -2, -3 and -2, and -2.7 gives -3, -3 and -2.
  // Trunc returns an integer, while Int returns the same whole part as a double.
  for (const auto& r : rounds) {
    EXPECT_EQ(Round(r.v), r.round) << r.v;
    EXPECT_EQ(RoundHalfAway(r.v), r.away) << r.v;
    EXPECT_EQ(Trunc(r.v), r.trunc) << r.v;
    EXPECT_EQ(Int(r.v), static_cast<double>(r.trunc)) << r.v;
  }
  // Whole numbers: blanks and signs before, hexadecimal in both notations, the type's range.
  const struct {
    const char* text;
    bool ok;
    int value;
  } ints[] = {{" \t12", true, 12},       {"+7", true, 7},         {"-5", true, -5},
              {"9", true, 9},             {"$af", true, 175},      {"$AF", true, 175},
              {"0x1f", true, 31},         {"0X1F", true, 31},      {"$g", false, 0},
              {"$FFFFFFFF", true, -1},    {"$100000000", false, 0}, {"2147483647", true, 2147483647},
              {"2147483648", false, 0},   {"-2147483648", true, INT32_MIN}, {"", false, 0}, {"$", false, 0}};
  // The prefix $ needs at least one digit after it, and nine hexadecimal digits no longer fit 32
  // bits. Plain decimals keep to the signed range, of which both ends are accepted.
  for (const auto& r : ints) {
    int v = 0;
    EXPECT_EQ(TryStrToInt(QString::fromLatin1(r.text), v), r.ok) << r.text;
    if (r.ok) EXPECT_EQ(v, r.value) << r.text;
  }
  const struct {
    const char* text;
    bool ok;
    int64_t value;
  } longs[] = {{"$FFFFFFFFFFFFFFFF", true, -1},
               {"$8000000000000000", true, INT64_MIN},
               {"$10000000000000000", false, 0},
               {"9223372036854775807", true, INT64_MAX},
               {"9223372036854775808", false, 0},
               {"18446744073709551615", false, 0}};
  // Hexadecimal may set the sign bit, so sixteen F digits read as -1. The decimal
  // 18446744073709551615 has the same bits but is refused, because decimals must fit the signed
  // range.
  for (const auto& r : longs) {
    int64_t v = 0;
    EXPECT_EQ(TryStrToInt64(QString::fromLatin1(r.text), v), r.ok) << r.text;
    if (r.ok) EXPECT_EQ(v, r.value) << r.text;
  }
  const struct {
    const char* text;
    bool ok;
    double value;
  } floats[] = {{"1.9", true, 1.9}, {"1E5", true, 1e5}, {"1e10", true, 1e10}, {"1E9", true, 1e9},
                {"2e0", true, 2}, {"1e", false, 0}, {".5", true, 0.5}, {"1.", true, 1}, {".", false, 0}};
  // Digits may be missing on one side of the point but not on both, and an exponent letter needs
  // digits after it.
  for (const auto& r : floats) {
    double v = 0;
    EXPECT_EQ(TryStrToFloat(QString::fromLatin1(r.text), v), r.ok) << r.text;
    if (r.ok) EXPECT_DOUBLE_EQ(v, r.value) << r.text;
  }
  // Numbers as text switch to the exponent form from 1E15 and below 0.0001.
  const struct {
    double v;
    const char* text;
  } texts[] = {{0, "0"}, {1e14, "100000000000000"}, {1e15, "1E15"}, {1.5e20, "1.5E20"},
               {0.0001, "0.0001"}, {0.00001234, "1.234E-5"}, {-1.5e20, "-1.5E20"}};
  // 1e14 is still written out in full. The exponent has neither a plus sign nor leading zeros, as
  // 1.234E-5 and 1E15 show.
  for (const auto& r : texts) EXPECT_EQ(FloatToStr(r.v), QString::fromLatin1(r.text)) << r.v;
}

TEST(SysUtils, StringAndPathHelpers) {
  EXPECT_EQ(Trim(QStringLiteral(" \t a b \r\n")), QStringLiteral("a b"));
  EXPECT_EQ(Trim(QStringLiteral("　全角")), QStringLiteral("　全角"));  // full-width blank is text
  // Positions count from 1: three characters from the second on are "bcd". A start past the end
  // gives empty text and raises nothing.
  EXPECT_EQ(Copy(QStringLiteral("abcdef"), 2, 3), QStringLiteral("bcd"));
  EXPECT_EQ(Copy(QStringLiteral("abc"), 5, 3), QString());
  EXPECT_EQ(Pos(QStringLiteral("c"), QStringLiteral("abc")), 3);
  EXPECT_TRUE(SameText(QStringLiteral("GVXRanking"), QStringLiteral("gvxRANKING")));
  EXPECT_FALSE(SameText(QStringLiteral("ａ"), QStringLiteral("Ａ")));  // only a-z fold
  EXPECT_EQ(AnsiDequotedStr(QStringLiteral("'it''s'"), u'\''), QStringLiteral("it's"));
  EXPECT_EQ(QuotedStr(QStringLiteral("it's")), QStringLiteral("'it''s'"));
  // The backslash separates folders too, so paths written the Windows way are split as well.
  EXPECT_EQ(ExtractFileName(QStringLiteral("C:\\Vesmar\\Database\\Slip.db")), QStringLiteral("Slip.db"));
  EXPECT_EQ(ExtractFilePath(QStringLiteral("/a/b/c.ini")), QStringLiteral("/a/b/"));
  // The dot belongs to the folder name, so the file has no extension.
  EXPECT_EQ(ExtractFileExt(QStringLiteral("/a.b/c")), QString());
  EXPECT_EQ(ChangeFileExt(QStringLiteral("/a/x.log"), QStringLiteral(".bak")), QStringLiteral("/a/x.bak"));
  EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a")), QStringLiteral("/a/"));
  EXPECT_EQ(StringReplaceAll(QStringLiteral("a\r\nb\r\n"), QStringLiteral("\r\n"), QStringLiteral("<BR>")),
            QStringLiteral("a<BR>b<BR>"));
  // The edges of trimming, copying, case and quotes.
  EXPECT_EQ(Trim(QString()), QString());
  EXPECT_EQ(Trim(QStringLiteral("   ")), QString());
  EXPECT_EQ(TrimLeft(QStringLiteral("  a ")), QStringLiteral("a "));
  EXPECT_EQ(TrimRight(QStringLiteral(" a  ")), QStringLiteral(" a"));
  EXPECT_EQ(TrimRight(QStringLiteral("   ")), QString());
  EXPECT_EQ(Copy(QStringLiteral("abc"), 3, 1), QStringLiteral("c"));
  EXPECT_EQ(Copy(QStringLiteral("abc"), 4, 1), QString());
  // The backquote and the brace are the neighbours of a to z in ASCII, which pins both ends of the
  // folded range; the next line does the same for A to Z.
  EXPECT_EQ(UpperCase(QStringLiteral("az`{")), QStringLiteral("AZ`{"));
  EXPECT_EQ(LowerCase(QStringLiteral("AZ@[")), QStringLiteral("az@["));
  // A text that is the start of a longer one sorts before it.
  EXPECT_EQ(CompareText(QStringLiteral("ab"), QStringLiteral("ABC")), -1);
  // AnsiSameText folds full-width letters as well, unlike SameText above.
  EXPECT_TRUE(AnsiSameText(QStringLiteral("ａbc"), QStringLiteral("ＡBC")));
  EXPECT_FALSE(AnsiSameText(QStringLiteral("abc"), QStringLiteral("abd")));
  EXPECT_EQ(AnsiDequotedStr(QStringLiteral("'abc"), u'\''), QStringLiteral("abc"));
  // The last two quotes form a doubled quote, which stands for one, so the text has no closing
  // quote and ends where the input does.
  EXPECT_EQ(AnsiDequotedStr(QStringLiteral("'a''"), u'\''), QStringLiteral("a'"));
  EXPECT_EQ(StringReplaceAll(QStringLiteral("aXbxc"), QStringLiteral("x"), QStringLiteral("-"), true),
            QStringLiteral("a-b-c"));
  // File names at their edges: the root, delimiters repeated, a name that is all extension.
  EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/")), QStringLiteral("/"));
  EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("a/")), QStringLiteral("a"));
  EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("a///")), QStringLiteral("a"));
  // The folder comes without its trailing slash, except for the root; ExtractFilePath keeps the
  // slash.
  EXPECT_EQ(ExtractFileDir(QStringLiteral("/x")), QStringLiteral("/"));
  EXPECT_EQ(ExtractFileDir(QStringLiteral("/a/x")), QStringLiteral("/a"));
  EXPECT_EQ(ExtractFileDir(QStringLiteral("x")), QString());
  EXPECT_EQ(ExtractFileExt(QStringLiteral("/a/.ini")), QStringLiteral(".ini"));
  // A folder is not inside itself, even when written with a trailing slash.
  EXPECT_FALSE(IsPathInside(QStringLiteral("/a/"), QStringLiteral("/a")));
  EXPECT_TRUE(IsPathInside(QStringLiteral("/a/b"), QStringLiteral("/a")));
  // A common prefix is not enough: "/ab" starts with "/a" but is a neighbour of it, so the match
  // has to end at a delimiter.
  EXPECT_FALSE(IsPathInside(QStringLiteral("/ab"), QStringLiteral("/a")));
  TObject o;
  EXPECT_EQ(o.ClassName(), QStringLiteral("TObject"));
  EXPECT_EQ(EConvertError(QStringLiteral("x")).ClassName(), QStringLiteral("EConvertError"));
}

}  // namespace
