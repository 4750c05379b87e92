// vCard files: the values a customer record takes, decoded as phones write them (2.1 with
// quoted-printable Shift_JIS or UTF-8, 3.0 with folded UTF-8 lines, BASE64), cards that are
// refused, and a seeded run of mutated cards that never breaks the reader.
#include "customers/address/vCardUtils.h"

#include "platform/rtl/Cp932.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <random>

namespace {

// The body must end with a line end of its own, or END:VCARD would run into its last line and the
// card would stay open.
QByteArray vCardTestCard(const QByteArray& body, const QByteArray& version = "2.1") {
  return "BEGIN:VCARD\r\nVERSION:" + version + "\r\n" + body + "END:VCARD\r\n";
}

QString vCardTestU(const char* s) { return QString::fromUtf8(s); }

// Each row is a card with its own check, since the rows look at different fields. A fresh TvCard
// per row keeps values from carrying over.
TEST(vCardRead, CasesOfTheMapping) {
  struct Row {
    const char* Name;
    QByteArray Bytes;
    std::function<void(const TvCard&)> Check;
  };
  // 0x5C is also the backslash. A reader that looked for escapes in the raw bytes would damage the
  // name, so the characters have to be decoded before the escapes are resolved.
  const QByteArray sjisName = ToCp932(vCardTestU("N:ソニー;太郎\r\n"));  // ソ ends in the byte 0x5C
  // Worked example for the soft line break: =8E, R, =93, c give the bytes of 山田, the lone = at the
  // line end joins the next line, and =82=B3=82=F1 adds さん. In the 3.0 row the line end and one
  // blank after it vanish, so 二行 and 目 become one word. 19800231 has the right form but names no
  // day, so the birthday stays 0.
  const Row rows[] = {
      {"name and reading", vCardTestCard(vCardTestU("N:山田;太郎\r\nSOUND:ヤマダ;タロウ\r\n").toUtf8()),
       [](const TvCard& c) {
         EXPECT_EQ(c.FullName, vCardTestU("山田 太郎"));
         EXPECT_EQ(c.FamilyName, vCardTestU("山田"));
         EXPECT_EQ(c.GivenName, vCardTestU("太郎"));
         EXPECT_EQ(c.Reading, vCardTestU("ヤマダ タロウ"));
         EXPECT_EQ(c.Version, QStringLiteral("2.1"));
       }},
      {"family name alone", vCardTestCard(vCardTestU("N:山田\r\n").toUtf8()),
       [](const TvCard& c) { EXPECT_EQ(c.FullName, vCardTestU("山田")); }},
      {"telephones, the empty one counted",
       vCardTestCard("TEL;CELL:090-1111-2222\r\nTEL:\r\nTEL;HOME:03-3333-4444\r\n"),
       [](const TvCard& c) {
         // The empty TEL keeps its place in the list, so the third line is Tels[2] and not
         // Tels[1]. Params holds what follows the property name, here HOME alone.
         ASSERT_EQ(c.Tels.size(), 3u);
         EXPECT_EQ(c.Tels[0].Number, QStringLiteral("090-1111-2222"));
         EXPECT_EQ(c.Tels[1].Number, QString());
         EXPECT_EQ(c.Tels[2].Item->Params, QStringList{QStringLiteral("HOME")});
       }},
      {"birthday yyyymmdd only", vCardTestCard("BDAY:19800115\r\n"),
       [](const TvCard& c) { EXPECT_EQ(c.Birthday, EncodeDate(1980, 1, 15)); }},
      {"birthday with dashes ignored", vCardTestCard("BDAY:1980-01-15\r\n"),
       [](const TvCard& c) { EXPECT_EQ(c.Birthday, 0); }},
      {"impossible birthday ignored", vCardTestCard("BDAY:19800231\r\n"),
       [](const TvCard& c) { EXPECT_EQ(c.Birthday, 0); }},
      {"a line without colon is one more value", vCardTestCard("TEL:090\r\n1234\r\n"),
       [](const TvCard& c) {
         ASSERT_EQ(c.Tels.size(), 1u);
         EXPECT_EQ(c.Tels[0].Number, QStringLiteral("090"));
         // The line without a colon is added to the item before it: the item has both values,
         // while Number takes only the first.
         EXPECT_EQ(c.Tels[0].Item->Values, (QStringList{QStringLiteral("090"), QStringLiteral("1234")}));
       }},
      {"names of any case, group prefix dropped",
       vCardTestCard("tel:0311112222\r\nitem1.EMAIL;type=INTERNET:taro@example.jp\r\n", "3.0"),
       [](const TvCard& c) {
         ASSERT_EQ(c.Tels.size(), 1u);
         ASSERT_EQ(c.Mails.size(), 1u);
         EXPECT_EQ(c.Mails[0].Address, QStringLiteral("taro@example.jp"));
       }},
      {"quoted-printable UTF-8",
       vCardTestCard("N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=B1=B1=E7=94=B0;=E5=A4=AA=E9=83=8E\r\n"),
       [](const TvCard& c) { EXPECT_EQ(c.FullName, vCardTestU("山田 太郎")); }},
      {"quoted-printable Shift_JIS with a soft line break",
       vCardTestCard("NOTE;CHARSET=SHIFT_JIS;QUOTED-PRINTABLE:=8ER=93c=\r\n=82=B3=82=F1\r\n"),
       [](const TvCard& c) { EXPECT_EQ(c.Note, vCardTestU("山田さん")); }},
      {"raw Shift_JIS without charset", vCardTestCard(sjisName),
       [](const TvCard& c) {
         EXPECT_EQ(c.FamilyName, vCardTestU("ソニー"));
         EXPECT_EQ(c.GivenName, vCardTestU("太郎"));
       }},
      {"BASE64", vCardTestCard("NOTE;ENCODING=BASE64;CHARSET=UTF-8:" + vCardTestU("メモ").toUtf8().toBase64() + "\r\n"),
       [](const TvCard& c) { EXPECT_EQ(c.Note, vCardTestU("メモ")); }},
      {"3.0 folded UTF-8 and escapes",
       vCardTestCard(vCardTestU("NOTE:一行目\\n二行\r\n 目\\; 続き\\, 終わり\r\n").toUtf8(), "3.0"),
       [](const TvCard& c) { EXPECT_EQ(c.Note, vCardTestU("一行目\n二行目; 続き, 終わり")); }},
      {"address values 3 to 7",
       vCardTestCard(vCardTestU("ADR;HOME:;;本町1-2;横浜市;神奈川県;230-0001;日本\r\n").toUtf8()),
       [](const TvCard& c) {
         // The two empty values before the street still count, so Address is the third value and
         // Country the seventh.
         ASSERT_EQ(c.Addresses.size(), 1u);
         const TvCardAddressItem& a = c.Addresses[0];
         EXPECT_EQ(a.Address + u'|' + a.Locality + u'|' + a.Region + u'|' + a.PostalCode + u'|' + a.Country,
                   vCardTestU("本町1-2|横浜市|神奈川県|230-0001|日本"));
       }},
      {"two cards accumulate",
       vCardTestCard("N:A\r\nTEL:1\r\n") + vCardTestCard("N:B\r\nTEL:2\r\nEMAIL:b@example.jp\r\n"),
       [](const TvCard& c) {
         // A single value such as the name is replaced by the later card, while telephones and
         // mails of both cards are kept.
         EXPECT_EQ(c.FullName, QStringLiteral("B"));
         EXPECT_EQ(c.Tels.size(), 2u);
         EXPECT_EQ(c.Mails.size(), 1u);
       }},
      {"LF line ends", QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:X;Y\nEND:VCARD\n"),
       [](const TvCard& c) { EXPECT_EQ(c.FullName, QStringLiteral("X Y")); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TvCard card;
    ASSERT_TRUE(card.LoadFromBytes(r.Bytes));
    r.Check(card);
  }
}

// The edges of the decoding, each seen in the note it gives: the character-set names, the
// hex digits of quoted-printable, escapes at the end of a value, blank lines and the last line
// without a line end, a byte-order mark, BASE64 over indented lines.
TEST(vCardRead, DecodingEdgesInTheNote) {
  // Every Japanese name reads the code page, with its own marks (①).
  const QByteArray sjis = ToCp932(vCardTestU("山田①"));
  // The first of each pair is only the label for a failure; the second is the CHARSET value put in
  // the card. The mark ① belongs to the vendor characters of CP932 and not to plain Shift_JIS, so
  // a strict decoder would lose it.
  const std::pair<const char*, QByteArray> names[] = {
      {"SHIFT_JIS", "SHIFT_JIS"}, {"SHIFT-JIS", "SHIFT-JIS"}, {"SJIS", "SJIS"},     {"CP932", "CP932"},
      {"WINDOWS-31J", "WINDOWS-31J"}, {"MS_KANJI", "MS_KANJI"}, {"lower case", "shift_jis"},
  };
  for (const auto& [name, charset] : names) {
    TvCard card;
    ASSERT_TRUE(card.LoadFromBytes(vCardTestCard("NOTE;CHARSET=" + charset + ":" + sjis + "\r\n")));
    EXPECT_EQ(card.Note, vCardTestU("山田①")) << name;
  }
  // Label, card and expected note. Semicolons part a note into values, which are joined again with
  // a newline: "A\;B\n;C\N;D\;" holds "A;B" with a newline, "C" with a newline, and "D;", which
  // gives "A;B\n\nC\n\nD;". In the hexadecimal row =e9=af=fa=09=41 becomes é, ¯, ú, a tab and A.
  // An = with a single digit after it is no escape and stays as text.
  const std::tuple<const char*, QByteArray, QString> rows[] = {
      // a set outside the Japanese names is decoded as named
      {"Latin-1", vCardTestCard("NOTE;CHARSET=ISO-8859-1:caf\xE9\r\n"), vCardTestU("café")},
      {"an empty charset probes UTF-8", vCardTestCard("NOTE;CHARSET=:" + vCardTestU("メモ").toUtf8() + "\r\n"),
       vCardTestU("メモ")},
      {"lower-case hex digits a to f, a leading 0",
       vCardTestCard("NOTE;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:=e9=af=fa=09=41\r\n"),
       vCardTestU("é¯ú\tA")},
      {"an escape cut short stays", vCardTestCard("NOTE;QUOTED-PRINTABLE:A=4\r\n"), QStringLiteral("A=4")},
      {"no quoted-printable without its parameter", vCardTestCard("NOTE;CHARSET=UTF-8:=41\r\n"),
       QStringLiteral("=41")},
      {"escapes at the end of values", vCardTestCard("NOTE:A\\;B\\n;C\\N;D\\;\r\n"), QStringLiteral("A;B\n\nC\n\nD;")},
      {"an escaped colon, an unknown escape, a lone backslash", vCardTestCard("NOTE:a\\:b\\xc\\\r\n"),
       QStringLiteral("a:b\\xc\\")},
      {"a blank line inside the card", vCardTestCard("TEL:1\r\n\r\nNOTE:after\r\n"), QStringLiteral("after")},
      {"the last line without a line end", QByteArray("BEGIN:VCARD\r\nNOTE:x\r\nEND:VCARD"), QStringLiteral("x")},
      {"a byte-order mark", "\xEF\xBB\xBF" + vCardTestCard("NOTE:bom\r\n", "3.0"), QStringLiteral("bom")},
      {"BASE64 on indented lines",
       vCardTestCard("NOTE;ENCODING=BASE64;CHARSET=UTF-8:\r\n  " + vCardTestU("メモ").toUtf8().toBase64() + "\r\n"),
       vCardTestU("メモ")},
  };
  for (const auto& [name, bytes, note] : rows) {
    TvCard card;
    ASSERT_TRUE(card.LoadFromBytes(bytes)) << name;
    EXPECT_EQ(card.Note, note) << name;
  }
  // A line with a colon is an item of its own, even of no name; text after the card's end
  // joins nothing.
  TvCard card;
  // The same number without its colon would join the TEL item as a second value; the colon makes
  // it an item with an empty name. That item is still the last one, so neither the END line nor
  // the text after it has been added to Items.
  ASSERT_TRUE(card.LoadFromBytes(vCardTestCard("TEL:090\r\n:1234\r\n") + "trailing\r\n"));
  ASSERT_EQ(card.Tels.size(), 1u);
  EXPECT_EQ(card.Tels[0].Item->Values, QStringList{QStringLiteral("090")});
  ASSERT_FALSE(card.Items.empty());
  EXPECT_EQ(card.Items.back()->Values, QStringList{QStringLiteral("1234")});
}

// A file of the largest size is read; one byte more is refused.
TEST(vCardRead, TheLargestFileIsReadOneByteMoreRefused) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray head = "BEGIN:VCARD\r\nNOTE:", tail = "\r\nEND:VCARD\r\n";
  // The limit and the limit plus one are the two sizes where a comparison that is off by one would
  // show.
  for (const qint64 size : {TvCard::MaxFileSize, TvCard::MaxFileSize + 1}) {
    const QString path = dir.filePath(QStringLiteral("card%1.vcf").arg(size));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The filler makes up the difference to the wanted size: head has 18 bytes and tail 13, so the
    // note is 31 bytes shorter than the file.
    file.write(head + QByteArray(size - head.size() - tail.size(), 'x') + tail);
    // Closing writes out what QFile still buffers; the card opens the file by its path and would
    // otherwise find it too short.
    file.close();
    TvCard card;
    if (size == TvCard::MaxFileSize) {
      EXPECT_TRUE(card.LoadFromFile(path));
      EXPECT_EQ(card.Note.size(), size - head.size() - tail.size());
    } else {
      EXPECT_THROW(card.LoadFromFile(path), EvCardError);
    }
  }
}

TEST(vCardRead, MalformedFilesAreRefusedWhole) {
  // Each row breaks one rule of the frame or of the encoding. The BASE64 row shows that a bad
  // value refuses the card even in a property such as PHOTO, which these tests never read.
  const std::pair<const char*, QByteArray> rows[] = {
      {"empty", QByteArray()},
      {"no card", "N:山田;太郎\r\nTEL:090\r\n"},
      {"card left open", "BEGIN:VCARD\r\nTEL:090\r\n"},
      {"card in a card", "BEGIN:VCARD\r\nBEGIN:VCARD\r\nTEL:090\r\nEND:VCARD\r\nEND:VCARD\r\n"},
      {"end without begin", "END:VCARD\r\n"},
      {"bad BASE64", vCardTestCard("PHOTO;ENCODING=BASE64;TYPE=JPEG:@@@@\r\n")},
  };
  for (const auto& [name, bytes] : rows) {
    TvCard card;
    try {
      card.LoadFromBytes(bytes);
      // Reached only when no exception came, which is the failure here; without this line a
      // malformed file that was read would pass in silence.
      ADD_FAILURE() << name << " was read";
    } catch (const EvCardError& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(vCardTestU("取り込まれていません"))) << name;
    }
    // Several rows hold a TEL line before or after the fault. It must not be left in the card, so
    // a caller that catches the error never sees half a card.
    EXPECT_TRUE(card.Items.empty()) << name;
    EXPECT_TRUE(card.Tels.empty()) << name;
  }
}

TEST(vCardRead, SeededMutationsNeverBreakTheReader) {
  const QByteArray base = vCardTestCard(
      "N;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8ER=93c;=91=BE=98Y\r\nSOUND:ﾔﾏﾀﾞ;ﾀﾛｳ\r\n"
      "TEL;CELL:090-1111-2222\r\nEMAIL;INTERNET:taro@example.jp\r\nNOTE;ENCODING=BASE64:44Oh44Oi\r\n"
      "ADR:;;a;b;c;d;e\r\nBDAY:19800115\r\nNOTE:a\\;b\r\n c\r\n");
  // The seed is fixed and the numbers are taken with %, so the same 3000 cards come up on every
  // run. The standard fixes the sequence of mt19937 but not the results of its distributions.
  std::mt19937 random(4711);
  // Characters that mean something to the reader: separators, escape signs, line ends, the blanks
  // that fold a line, a Shift_JIS lead byte without its partner, and a zero byte. The array is no
  // string, so sizeof counts exactly these entries.
  const char inserts[] = {':', ';', '=', '\\', '\r', '\n', ' ', '\t', '\x83', '\0'};
  int read = 0, refused = 0;
  for (int round = 0; round < 3000; ++round) {
    // Every round starts again from the intact card, so damage does not pile up beyond the one to
    // six edits of that round.
    QByteArray b = base;
    const int edits = 1 + int(random() % 6);
    // Cutting at 0 empties the bytes, and the next remainder by size() would divide by zero; the
    // loop therefore ends with an empty card.
    for (int e = 0; e < edits && !b.isEmpty(); ++e) {
      const int at = int(random() % b.size());
      switch (random() % 4) {
        case 0:
          b[at] = char(random() % 256);
          break;
        case 1:
          b.insert(at, inserts[random() % sizeof(inserts)]);
          break;
        case 2:
          // Takes out one to eight bytes; near the end QByteArray removes just what is left.
          b.remove(at, 1 + int(random() % 8));
          break;
        default:
          b.truncate(at);
      }
    }
    TvCard card;
    try {
      card.LoadFromBytes(b);
      // Reading a damaged card is a valid outcome as well. Any exception other than EvCardError is
      // not caught here and fails the test.
      ++read;
    } catch (const EvCardError&) {
      ++refused;
      EXPECT_TRUE(card.Items.empty());
    }
  }
  // Both outcomes must occur, or the run would have tested only one path of the reader.
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
