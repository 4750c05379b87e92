/*
 * Checks helpers for Japanese text, versions, dates, money, mail addresses, scrambling, fonts and
 * files, mostly by running tables of inputs and expected results through them. The tables hold
 * plain literals that U turns into QString, and the input is streamed on failure to tell which row
 * broke. The tests share no state and can run in any order; those that need files make them in a
 * temporary folder. Where a function answers through reference parameters, several tests fill
 * these beforehand, so that a value left alone differs from one written.
 */
#include "core/support/XvUtils.h"
#include "platform/rtl/TextLiterals.h"

#include "VesmarVersion.h"
#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {


// The table is 80 katakana lines, the same 80 hiragana mapped to themselves, and two blanks: 162.
// Each block of 80 runs 46 plain, 20 voiced, 5 half-voiced and 9 small kana, which gives the
// borders 46, 66 and 71. The "old" line shows that filling clears the list first.
TEST(KanaTable, LinesInTheirOrder) {
  TStringList table;
  table.Add(QStringLiteral("old"));
  FillKanaTable(&table);
  ASSERT_EQ(table.Count(), 162);
  EXPECT_EQ(table[0], U("ア=あ"));
  EXPECT_EQ(table[45], U("ン=ん"));
  EXPECT_EQ(table[46], U("ガ=が"));
  EXPECT_EQ(table[61], U("バ=ば"));
  EXPECT_EQ(table[66], U("パ=ぱ"));
  EXPECT_EQ(table[71], U("ァ=ぁ"));
  EXPECT_EQ(table[79], U("ッ=っ"));
  EXPECT_EQ(table[80], U("あ=あ"));
  EXPECT_EQ(table[159], U("っ=っ"));
  // Both the full-width and the normal blank map to a normal blank.
  EXPECT_EQ(table[160], U("　= "));
  EXPECT_EQ(table[161], U(" = "));
  // Every katakana of U+30A1..U+30F3 but ヮ ヰ ヱ, each once.
  QSet<QChar> seen;
  // The range has 83 code points, and less the three exceptions that makes 80. A set of 80 from 80
  // lines therefore proves that none is repeated.
  for (int i = 0; i < 80; ++i) seen.insert(table[i][0]);
  EXPECT_EQ(seen.size(), 80);
  for (char16_t c = 0x30A1; c <= 0x30F3; ++c)
    EXPECT_EQ(seen.contains(QChar(c)), c != 0x30EE && c != 0x30F0 && c != 0x30F1) << int(c);
  EXPECT_EQ(KanaTable().ToQStringList(), table.ToQStringList());
}

// Conversion goes through the kana table, and a character without a line there is dropped: ヨーコ
// loses its long mark, ヴィ keeps only ぃ, and 山田Ａ1 leaves nothing.
TEST(JapaneseText, KanaRoutines) {
  const struct {
    const char* text;
    const char* hiragana;
  } rows[] = {
      {"ヤマダ　ハナコ", "やまだ はなこ"},
      {"ヨーコ", "よこ"},
      {"ヴィ", "ぃ"},
      {"やまだ", "やまだ"},
      {"山田Ａ1", ""},
      {"ガッコウ", "がっこう"},
  };
  for (const auto& r : rows) EXPECT_EQ(KatakanaToHiragana(U(r.text)), U(r.hiragana)) << r.text;

  // The long mark and the full-width blank count as hiragana, the normal blank does not, and
  // neither does ゎ, which the table lacks. IsHiraganaChar wants exactly one character.
  // IsHiraganaText wants no foreign one, so it accepts an empty text.
  const struct {
    const char* text;
    bool isChar;
    bool isText;
  } hira[] = {
      {"あ", true, true},        {"ー", true, true},        {"　", true, true},   {"ゎ", false, false},
      {"やまだー", false, true}, {"やまだA", false, false}, {"山", false, false}, {"", false, true},
      {"ア", false, false},      {" ", false, false},       {"ｱ", false, false},
  };
  for (const auto& r : hira) {
    EXPECT_EQ(IsHiraganaChar(U(r.text)), r.isChar) << r.text;
    EXPECT_EQ(IsHiraganaText(U(r.text)), r.isText) << r.text;
  }
}

// A name is split at its first blank. Without a blank, the cut flag halves it, and otherwise all
// of it goes into the first part. Half-width kana give the same result as full-width ones,
// although ﾀﾞ is two characters and ダ one.
TEST(JapaneseText, SplittingNames) {
  const struct {
    const char* name;
    bool cut;
    const char* first;
    const char* second;
  } kana[] = {
      {"ヤマダ ハナコ", false, "やまだ", "はなこ"},
      {"ヤマダハナコ", true, "やまだ", "はなこ"},
      {"ヤマダハナコ", false, "やまだはなこ", ""},
      {"ﾔﾏﾀﾞ ﾊﾅｺ", false, "やまだ", "はなこ"},
      {"  ", true, "", ""},
  };
  for (const auto& r : kana) {
    // The starting values show that both parts are overwritten, even when the result is empty as
    // for the row of blanks.
    QString first = QStringLiteral("x"), second = QStringLiteral("y");
    SplitKanaName(U(r.name), first, second, r.cut);
    EXPECT_EQ(first, U(r.first)) << r.name;
    EXPECT_EQ(second, U(r.second)) << r.name;
  }
  const struct {
    const char* name;
    bool cut;
    const char* first;
    const char* second;
  } names[] = {
      {"山田　花子", false, "山田", "花子"},
      {" 山田 花 子 ", false, "", "山田 花 子"},  // cut at the first blank, then trimmed
      {"山田花子様", true, "山田花", "子様"},
      {"山", true, "山", ""},
  };
  for (const auto& r : names) {
    QString first, second;
    EXPECT_TRUE(SplitName(U(r.name), first, second, r.cut));
    EXPECT_EQ(first, U(r.first)) << r.name;
    EXPECT_EQ(second, U(r.second)) << r.name;
  }
  // With an odd length the first half gets the extra character: 5 splits into 3 and 2.
  QString a, b;
  SplitInHalf(U("あいうえお"), a, b);
  EXPECT_EQ(a, U("あいう"));
  EXPECT_EQ(b, U("えお"));
  // Full-width digits come out as normal ones; dashes, brackets and blanks are dropped.
  EXPECT_EQ(ExtractDigits(U(" ０３－１２３４ (56) ")), U("03123456"));
}

TEST(JapaneseText, WidthThroughThisUnit) {
  // The lengths differ: ｶﾞ is two characters and ガ one, so 9 characters become 8 and back.
  EXPECT_EQ(ToFullWidth(U("ABC 123ｶﾞ")), U("ＡＢＣ　１２３ガ"));
  EXPECT_EQ(ToHalfWidth(U("ＡＢＣ　１２３ガ")), U("ABC 123ｶﾞ"));
}

TEST(Versions, NumbersAndComparison) {
  const struct {
    const char* text;
    int number;
  } rows[] = {
      {"1.2.3", 1002003}, {"7.10", 7010}, {"2.0.10", 2000010},
      {"3.1.0.0", 0},  // the joined digits do not fit in 32 bits
      {"1 2", 1002},      {"x.5", 5},     {"", 0},
      {"1.2000", 12000},  // a part of 1000 or more spills into the next
  };
  for (const auto& r : rows) EXPECT_EQ(VersionToNumber(U(r.text)), r.number) << r.text;
  const struct {
    const char* a;
    const char* b;
    int sign;
  } cmp[] = {
      {"3.1.0.0", "3.0.9.9", 1}, {"1.2.3", "1.2.3", 0}, {"1.2", "1.2.0", 0},
      {"1.10", "1.9", 1},        {"2.0", "10.0", -1},   {"1.2000", "2.0", -1},
  };
  for (const auto& c : cmp) {
    const int r = CompareVersions(U(c.a), U(c.b));
    // Only the sign of the result is relied on, not its size.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(Versions, ProductVersionOfTheProgramOnly) {
  EXPECT_EQ(GetFileProductVersion(QCoreApplication::applicationFilePath()),
            QStringLiteral(VESMAR_VERSION_TEXT));
  // If the version text were empty, the check above would pass even for a function that finds
  // nothing.
  EXPECT_FALSE(GetFileProductVersion(QCoreApplication::applicationFilePath()).isEmpty());
  vesmar::test::TempFolder tmp;
  vesmar::test::WriteBytes(tmp.File("other.exe"), "MZ");
  EXPECT_EQ(GetFileProductVersion(tmp.File("other.exe")), QString());
  EXPECT_EQ(GetFileProductVersion(tmp.File("missing.exe")), QString());
}

TEST(DatesAndNumbers, DaysMoneyAndText) {
  // 29 February lies between. The span is 2 days and 22 hours, so rounding would give 3.
  EXPECT_EQ(DaysDiff(EncodeDateTime(2024, 3, 1, 23, 0, 0, 0), EncodeDateTime(2024, 2, 28, 1, 0, 0, 0)), 2);
  const TDateTime s = EncodeDate(2024, 4, 1), e = EncodeDate(2024, 4, 30);
  // The first argument says whether the end days themselves count. Times are ignored: e + 0.5 is
  // still within e + 0.1, because both fall on 30 April.
  EXPECT_TRUE(IsDateBetween(true, s + 0.9, s, e));
  EXPECT_FALSE(IsDateBetween(false, s + 0.9, s, e));
  EXPECT_TRUE(IsDateBetween(true, e + 0.5, s, e + 0.1));
  EXPECT_TRUE(IsDateBetween(false, s + 1, s, e));

  // Commas and yen signs are removed wherever they stand, so "1,2,3" is 123. The backslash counts
  // as a yen sign, which is how Japanese fonts show it. When no number is left, the second
  // argument comes back.
  const struct {
    const char* text;
    long double expected;
  } money[] = {
      {"\\1,280", 1280}, {"¥1,280", 1280}, {" 12.5 ", 12.5L}, {"-300", -300},
      {"abc", -1},       {"", -1},         {",\\", -1},       {"1,2,3", 123},
  };
  for (const auto& r : money) EXPECT_EQ(MoneyTextToFloat(U(r.text), -1), r.expected) << r.text;

  EXPECT_EQ(ReplaceAllText(U("一行目\r\n二行目\r\n"), QStringLiteral("\r\n"), QStringLiteral("<BR>")),
            U("一行目<BR>二行目<BR>"));
  // The search is case-sensitive: <br> stays and <BR> is replaced.
  EXPECT_EQ(ReplaceAllText(U("a<br>b<BR>"), QStringLiteral("<BR>"), QStringLiteral("\r\n")), U("a<br>b\r\n"));
  // The offsets come in the order left, right, top, bottom: 10 + 4, 109 - 4, 20 + 4, 69 - 4.
  EXPECT_EQ(OffsetRectEdges(QRect(QPoint(10, 20), QPoint(109, 69)), 4, -4, 4, -4),
            QRect(QPoint(14, 24), QPoint(105, 65)));
}

TEST(MailAddress, CheckAndMobileFlag) {
  const struct {
    const char* address;
    bool valid;
    bool mobile;
  } rows[] = {
      {"taro@example.co.jp", true, false},
      {"hanako@docomo.ne.jp", true, true},
      {"Hanako@EZweb.ne.jp", true, true},
      // carrier domains match whole: an ending or a part of one is no carrier
      {"x@ne.jp", true, false},
      {"x@softbank.jp", true, false},
      {"x@i.softbank.jp", true, true},
      {"x@mydocomo.ne.jp", true, false},
      {"x@docomo.ne.jp.example.com", true, false},
      {"@example.com", true, false},
      {"taro@localhost", false, false},
      {"taro@example.com.", false, false},
      {"taro@", false, false},
      {"taro.example.com", false, false},
      {"太郎@example.com", false, false},
      {"ｔａｒｏ@example.com", false, false},
      {"a.b@c", false, false},
  };
  for (const auto& r : rows) {
    // Starting with true also shows that a valid address outside the carriers sets the flag to
    // false.
    bool mobile = true;  // left unchanged when the address is refused
    EXPECT_EQ(CheckMailAddress(U(r.address), mobile), r.valid) << r.address;
    EXPECT_EQ(mobile, r.valid ? r.mobile : true) << r.address;
  }
  // The domains stand in one text separated by semicolons; a domain added there, or a semicolon at
  // its end, changes this count.
  EXPECT_EQ(QString::fromLatin1(MobileMailDomains).split(u';').size(), 8);
}

// With key 0x10, A is 0x41 ^ 0x11 and B is 0x42 ^ 0x12, both 0x50. With key 0xFF the masks are
// 0x00 and 0x01, so 01 02 becomes 01 03.
TEST(Scrambler, ByteFormAndRoundTrip) {
  // Byte i (from 1) XOR the low byte of key + i.
  EXPECT_EQ(ScrambleText(QByteArray("AB"), 0x10).toHex(), QByteArray("5050"));
  EXPECT_EQ(ScrambleText(QByteArray("\x01\x02", 2), 0xFF).toHex(), QByteArray("0103"));  // key + i wraps
  // The 300 bytes carry the position past 255, and the explicit length of 5 keeps the text that
  // begins with a zero byte from ending there.
  const QByteArray samples[] = {QByteArray(), QByteArray("password"), ToCp932(U("パスワード１２３")),
                                QByteArray(300, 'x'), QByteArray("\0\r\n=\"", 5)};
  for (uint8_t key : {uint8_t(0), uint8_t(0x5A), uint8_t(0xFF)})
    for (const QByteArray& s : samples) {
      const QByteArray scrambled = ScrambleText(s, key);
      EXPECT_EQ(scrambled.size(), s.size());
      // One position in 256 has a zero mask and keeps its byte, and an empty text equals itself,
      // so only longer samples must differ.
      if (s.size() > 3) {
        EXPECT_NE(scrambled, s);
      }
      EXPECT_EQ(UnscrambleText(scrambled, key), s) << key;
      // XOR undoes itself, so scrambling twice restores the text as well.
      EXPECT_EQ(ScrambleText(scrambled, key), s) << key;
    }
  EXPECT_EQ(UnscrambleString(ScrambleString(U("秘密ｶﾅabc"), 0x42), 0x42), U("秘密ｶﾅabc"));
  // Strings are scrambled as their CP932 bytes, not as UTF-16 or UTF-8.
  EXPECT_EQ(ScrambleString(U("秘"), 0), ScrambleText(ToCp932(U("秘")), 0));
}

TEST(Fonts, TextRoundTrip) {
  QFont font(U("ＭＳ Ｐゴシック"), 9);
  // The fields are name, size, colour, then bold, italic, underline and strikeout as 0 or 1. A
  // colour without a name is written as $ and eight hex digits.
  EXPECT_EQ(FontToText(font, clWindowText), U("\"ＭＳ Ｐゴシック\",9,clWindowText,0,0,0,0"));
  font.setBold(true);
  font.setStrikeOut(true);
  EXPECT_EQ(FontToText(font, 0x00FF8001), U("\"ＭＳ Ｐゴシック\",9,$00FF8001,1,0,0,1"));

  QFont read;
  TColor color = clBlack;
  TextToFont(&read, &color, U("\"ＭＳ 明朝\",11,clRed,0,1,1,0"));
  EXPECT_EQ(read.family(), U("ＭＳ 明朝"));
  EXPECT_EQ(read.pointSize(), 11);
  EXPECT_EQ(color, clRed);
  EXPECT_FALSE(read.bold());
  EXPECT_TRUE(read.italic());
  EXPECT_TRUE(read.underline());

  // Unreadable or missing fields keep size and colour and leave the styles off.
  read.setBold(true);
  // "big" and "noColour" cannot be read, so 11 and clRed stay. The 2 counts as bold, and italic,
  // set by the previous text, goes off because its field is missing.
  TextToFont(&read, &color, U("Sans,big,noColour,2"));
  EXPECT_EQ(read.family(), U("Sans"));
  EXPECT_EQ(read.pointSize(), 11);
  EXPECT_EQ(color, clRed);
  EXPECT_TRUE(read.bold());
  EXPECT_FALSE(read.italic());
  TextToFont(&read, nullptr, U("Sans,12"));
  EXPECT_FALSE(read.bold());
  EXPECT_EQ(read.pointSize(), 12);
  // A text without even a name field throws, but with no font to fill the same text is not looked
  // at.
  EXPECT_THROW(TextToFont(&read, &color, QString()), EListError);
  TextToFont(nullptr, &color, QString());  // no font: nothing
}

TEST(Files, CountCopyAndShellCopy) {
  vesmar::test::TempFolder tmp;
  QDir().mkpath(tmp.File("src/sub"));
  // Each file contains its own path, so a copy can be traced to its source.
  for (const char* name : {"src/a.db", "src/B.DB", "src/c.px", "src/readme", "src/.hidden.db"})
    vesmar::test::WriteBytes(tmp.File(name), QByteArray(name));
  const QString src = tmp.File("src") + u'/';
  // Masks ignore case, so *.db finds B.DB, and *.* also matches readme, which has no dot. Hidden
  // files and folders count only when their attribute is asked for: 4 plain files, 5 with the
  // folder, 6 with everything.
  const struct {
    const char* mask;
    int attributes;
    int count;
  } rows[] = {
      {"*.db", 0, 2},        {"*.*", 0, 4},       {"*.*", faDirectory, 5},
      {"*.db", faHidden, 3}, {"*", faAnyFile, 6}, {"x*.db", 0, 0},
  };
  for (const auto& r : rows)
    EXPECT_EQ(CountFiles(src + QLatin1String(r.mask), r.attributes), r.count) << r.mask;
  // Windows-style separators in a mask work too.
  EXPECT_EQ(CountFiles(QString(src).replace(u'/', u'\\') + QStringLiteral("*.db"), 0), 2);
  // The counts of the masks are added, so a.db, which matches both, counts twice: 2 + 1.
  EXPECT_EQ(CountFilesOfMasks({src + QStringLiteral("*.db"), src + QStringLiteral("a.*")}, 0), 3);

  // CopyFiles overwrites, copies hidden files as well and skips folders.
  QDir().mkpath(tmp.File("dst/deep"));
  vesmar::test::WriteBytes(tmp.File("dst/deep/a.db"), "old");
  EXPECT_EQ(CopyFiles(src + QStringLiteral("*.*"), tmp.File("dst/deep")), 5);
  EXPECT_EQ(vesmar::test::ReadBytes(tmp.File("dst/deep/a.db")), QByteArray("src/a.db"));
  EXPECT_FALSE(QFileInfo::exists(tmp.File("dst/deep/sub")));
  EXPECT_EQ(CopyFiles(src + QStringLiteral("none.*"), tmp.File("dst2")), 0);
  // and makes a missing target folder with its parents.
  EXPECT_EQ(CopyFiles(src + QStringLiteral("c.px"), tmp.File("new/a/b")), 1);
  EXPECT_TRUE(QFileInfo::exists(tmp.File("new/a/b/c.px")));

  EXPECT_TRUE(ShellCopyFiles(src + QStringLiteral("*.db"), tmp.File("shell")));
  EXPECT_EQ(CountFiles(tmp.File("shell/*.*"), 0), 2);
  // For a single source file a target that does not exist is the new file name; with the mask
  // above it became a folder.
  EXPECT_TRUE(ShellCopyFiles(src + QStringLiteral("c.px"), tmp.File("shell/renamed.px")));
  EXPECT_EQ(vesmar::test::ReadBytes(tmp.File("shell/renamed.px")), QByteArray("src/c.px"));
  EXPECT_FALSE(ShellCopyFiles(src + QStringLiteral("none.*"), tmp.File("shell")));

  const QString temp = GetTempFolder();
  // The closing slash lets callers append a file name directly.
  EXPECT_TRUE(temp.endsWith(u'/'));
  EXPECT_TRUE(DirectoryExists(temp));
}

}  // namespace
