// The Japanese mail coder, pinned by its rules and cross-checked with nkf, iconv and
// Python's codecs: what we write as JIS must read back as the source text elsewhere.
#include "platform/net/jconvert.h"

#include "platform/net/SmtpClient.h"
#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using vesmar::test::ProcessResult;
using vesmar::test::RunProgram;

namespace {

QByteArray JcTestHex(const QByteArray& b) { return b.toHex(' '); }

const QByteArray JcIn = QByteArrayLiteral("\x1b$B");
const QByteArray JcOut = QByteArrayLiteral("\x1b(J");

QByteArray JcTestSjis(const char16_t* text) { return ToCp932(QString::fromUtf16(text)); }

bool JcTestSevenBit(const QByteArray& b) {
  for (char c : b)
    if (static_cast<unsigned char>(c) > 0x7E) return false;
  return true;
}

}  // namespace

TEST(JConvertDetect, TheRulesOfEachLeadByte) {
  QByteArray sjisThen512(600, 'a');
  sjisThen512[0] = '\x8E';
  sjisThen512[1] = '\x52';  // 山 in Shift_JIS
  QByteArray at512 = sjisThen512, at513 = sjisThen512;
  at512[511] = '\x05';  // position 512: still inside the binary scan
  at513[512] = '\x05';  // position 513: the scan has ended, Shift_JIS was decided first
  struct Row {
    const char* name;
    QByteArray text;
    TJapaneseCode code;
  } rows[] = {
      {"empty", "", jcAscii},
      {"one byte", "\xB6", jcAscii},
      {"ascii", "Hello", jcAscii},
      {"0x05 inside", "ab\x05" "cd", jcBinary},
      {"0xFF first", "\xFF" "ab", jcBinary},
      {"0x05 last byte only", "abcd\x05", jcAscii},
      {"0x08 is no binary byte", "ab\x08" "cd", jcAscii},
      {"binary at 512", at512, jcBinary},
      {"sjis before 513", at513, jcSjis},
      {"ESC $ B", "ab\x1b$B" "0!", jcJis},
      {"ESC $ @", "\x1b$@0!", jcOldJis},
      {"ESC ( B only", "\x1b(Bab", jcAscii},
      {"sjis 8x lead", "\x8E\x52\x93\x63", jcSjis},
      {"sjis hiragana", "\x82\xA0", jcSjis},
      {"8E + kana", "\x8E\xB6" "a", jcEucOrSjis},
      {"8E + E0", "\x8E\xE0" "a", jcSjis},
      {"half-width kana only", "\xB6\xDE\xB7\xDE", jcEucOrSjis},
      {"A1-DF + F0", "\xB0\xF0" "a", jcEuc},
      {"A1-DF + ascii", "\xB0\x30" "a", jcSjis},
      {"A1-DF + A0", "\xB0\xA0" "a", jcAscii},
      {"look-ahead finds sjis", "\xB0\xE0\x81" "a", jcSjis},
      {"look-ahead finds euc", "\xB0\xE0\xFD" "a", jcEuc},
      {"look-ahead stops below 0x40", "\xB0\xE0\x30\x81", jcEucOrSjis},
      {"F0 lead", "\xF0\xA1" "a", jcEuc},
      {"E0 + 40", "\xE0\x40" "a", jcSjis},
      {"E0 + FD", "\xE0\xFD" "a", jcEuc},
      {"E0 + A1", "\xE0\xA1" "a", jcEucOrSjis},
      {"E0 as the last byte", "ab\xE0", jcAscii},
      {"euc hiragana", "\xA4\xA2\xA4\xA4", jcEucOrSjis},
      {"utf-8 hiragana", "\xE3\x81\x82", jcSjis},
  };
  for (const Row& r : rows) EXPECT_EQ(DetectJapaneseCode(r.text), r.code) << r.name;
}

TEST(JConvertPairs, FormulaeAgreeWithCp932BothWays) {
  // Every JIS X 0208 cell of a few rows against iconv's CP932 table.
  for (int row : {0x21, 0x24, 0x25, 0x30, 0x3B, 0x4F, 0x50, 0x5E, 0x5F, 0x60, 0x74}) {
    for (int cell = 0x21; cell <= 0x7E; ++cell) {
      const TBytePair s = JisPairToSjis(static_cast<unsigned char>(row), static_cast<unsigned char>(cell));
      EXPECT_EQ(SjisPairToJis(s.First, s.Second), (TBytePair{static_cast<unsigned char>(row), static_cast<unsigned char>(cell)}))
          << std::hex << row << ' ' << cell;
    }
  }
  EXPECT_EQ(JisPairToSjis(0x3B, 0x33), (TBytePair{0x8E, 0x52}));  // 山
  EXPECT_EQ(JisPairToSjis(0x24, 0x22), (TBytePair{0x82, 0xA0}));  // あ
  EXPECT_EQ(JisPairToSjis(0x60, 0x21), (TBytePair{0xE0, 0x9F}));  // first row after 0x5F
  EXPECT_EQ(JisPairToSjis(0x21, 0x60), (TBytePair{0x81, 0x80}));  // cell 0x60 skips 0x7F
  EXPECT_EQ(JisPairToSjis(0x21, 0x5F), (TBytePair{0x81, 0x7E}));
}

TEST(JConvertKana, HalfWidthKatakanaBecomeFullWidthWithTheirMarks) {
  struct Row {
    const char* name;
    QByteArray sjis;
    QByteArray jis;
  } rows[] = {
      {"ｶﾞｷﾞ", "\xB6\xDE\xB7\xDE", JcIn + "\x25\x2C\x25\x2E" + JcOut},
      {"ｱﾞ: no voiced form", "\xB1\xDE", JcIn + "\x25\x22\x21\x2B" + JcOut},
      {"ｳﾞ", "\xB3\xDE", JcIn + "\x25\x74" + JcOut},
      {"ﾊﾟﾎﾞ", "\xCA\xDF\xCE\xDE", JcIn + "\x25\x51\x25\x5C" + JcOut},
      {"ﾄﾞ is the last voiced of its run", "\xC4\xDE\xC5\xDE", JcIn + "\x25\x49\x25\x4A\x21\x2B" + JcOut},
      {"ｶﾟ: semi-voiced only after ﾊ-ﾎ", "\xB6\xDF", JcIn + "\x25\x2B\x21\x2C" + JcOut},
      {"｡｢｣､･ｰ", "\xA1\xA2\xA3\xA4\xA5\xB0", JcIn + "\x21\x23\x21\x56\x21\x57\x21\x22\x21\x26\x21\x3C" + JcOut},
      {"ｦｧｯﾝ", "\xA6\xA7\xAF\xDD", JcIn + "\x25\x72\x25\x21\x25\x43\x25\x73" + JcOut},
      {"a lone mark", "a\xDE", "a" + JcIn + "\x21\x2B" + JcOut},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(JcTestHex(SjisToJis(r.sjis)), JcTestHex(r.jis)) << r.name;
    // The EUC form gives the same JIS.
    QByteArray euc;
    for (char c : r.sjis) euc += static_cast<unsigned char>(c) >= 0xA1 ? QByteArray("\x8E") + c : QByteArray(1, c);
    EXPECT_EQ(JcTestHex(EucToJis(euc)), JcTestHex(r.jis)) << r.name << " (EUC)";
  }
  qsizetype pos = 0;
  EXPECT_EQ(SjisKanaToJis(QByteArray("\xB6\xDE\xB1"), pos), (TBytePair{0x25, 0x2C}));
  EXPECT_EQ(pos, 2);
  pos = 0;
  EXPECT_EQ(EucKanaToJis(QByteArray("\x8E\xCA\x8E\xDF"), pos), (TBytePair{0x25, 0x51}));
  EXPECT_EQ(pos, 4);
}

TEST(JConvertJis, EscapesAroundEveryRunAndBeforeEveryLineBreak) {
  const QByteArray yamada = "\x3B\x33\x45\x44", taro = "\x42\x40\x4F\x3A";
  EXPECT_EQ(JcTestHex(SjisToJis(JcTestSjis(u"山田\r\n太郎"))),
            JcTestHex(JcIn + yamada + JcOut + "\r\n" + JcIn + taro + JcOut));
  EXPECT_EQ(JcTestHex(SjisToJis(JcTestSjis(u"山田 abc\n"))), JcTestHex(JcIn + yamada + JcOut + " abc\n"));
  EXPECT_EQ(SjisToJis("plain"), QByteArray("plain"));
  // A JIS text ending in an escape gives nothing behind its last character, also when the
  // escape is cut.
  EXPECT_EQ(JcTestHex(JisToSjis(JcIn + "\x3B\x33" + JcOut)), JcTestHex("\x8E\x52"));
  EXPECT_EQ(JcTestHex(JisToSjis(JcIn + "\x3B\x33\x1b(")), JcTestHex("\x8E\x52"));
  EXPECT_EQ(JcTestHex(JisToSjis("a\x1b$B\x1b(Bb")), JcTestHex("ab"));  // escape after escape
  EXPECT_EQ(JcTestHex(JisToSjis(JcIn + "\x3B\x33\x3B")), JcTestHex("\x8E\x52"));  // half a character at the end
  EXPECT_EQ(JcTestHex(JisToEuc(JcIn + "\x3B\x33" + JcOut + "x")), JcTestHex("\xBB\xB3x"));
}

TEST(JConvertJis, OutgoingJisIsSevenBitForWindowsText) {
  // IBM extensions (0xFA-0xFC) as their NEC-selected twins; the NEC special row as it is.
  const QString windows = QString::fromUtf16(u"髙橋①ⅰ∵￢");
  QByteArray ibm("\xFB\xFC\x8B\xB4\x87\x40\xFA\x40\xFA\x5B\xFA\x54", 12);  // 髙 (IBM) 橋 ① ⅰ (IBM) ∵ ￢ (IBM)
  const QByteArray fromIbm = SjisToJis(ibm);
  EXPECT_TRUE(JcTestSevenBit(fromIbm)) << JcTestHex(fromIbm).constData();
  EXPECT_EQ(FromCp932(JisToSjis(fromIbm)), windows);
  EXPECT_EQ(SjisJisCarriable(0xFB, 0xFC), (TBytePair{0xEE, 0xE0}));
  EXPECT_EQ(SjisJisCarriable(0xFA, 0x54), (TBytePair{0x81, 0xCA}));  // ￢ of JIS X 0208 itself
  EXPECT_EQ(SjisJisCarriable(0x8E, 0x52), (TBytePair{0x8E, 0x52}));
  // No JIS form: the user-defined area, a cut character.
  EXPECT_EQ(SjisToJis(QByteArray("a\xF0\x40" "b")), QByteArray("a?b"));
  EXPECT_EQ(JcTestHex(SjisToJis(QByteArray("\x8E\x52\xF0\x40", 4))), JcTestHex(JcIn + "\x3B\x33" + JcOut + "?"));
  EXPECT_EQ(SjisToJis(QByteArray("a\x8E")), QByteArray("a?"));
  // nkf reads the Microsoft rows back.
  const QByteArray jis = ToIso2022Jp(windows);
  EXPECT_TRUE(JcTestSevenBit(jis));
  const ProcessResult nkf = RunProgram(QStringLiteral("nkf"), {QStringLiteral("--ic=CP50221"), QStringLiteral("--oc=UTF-8")}, jis);
  EXPECT_EQ(QString::fromUtf8(nkf.Out), windows) << nkf.Err.constData();
}

TEST(JConvertJis, NkfPythonAndIconvReadOurCodeAsTheSource) {
  struct Row {
    const char16_t* text;
    const char16_t* read;  // what the others read, when not the text itself
  } rows[] = {
      {u"本日はご来店ありがとうございました。\r\n次回のご予約は ３月１日 です。", nullptr},
      {u"ヘアサロン銀座店 カット＆カラー 5,000円", nullptr},
      {u"ｶﾞｷﾞｸﾞ ﾊﾟﾋﾟﾌﾟ ｱｲｳｴｵｰ｡", u"ガギグ パピプ アイウエオー。"},  // katakana come back full-width
      {u"〒104-0061 東京都中央区銀座1-2-3\nTEL 03-1234-5678", nullptr},
  };
  for (const Row& r : rows) {
    const QString text = QString::fromUtf16(r.text);
    const QString expected = r.read ? QString::fromUtf16(r.read) : text;
    const QByteArray sjis = ToCp932(text);
    const QByteArray jis = SjisToJis(sjis);
    ASSERT_TRUE(JcTestSevenBit(jis));
    const ProcessResult nkf =
        RunProgram(QStringLiteral("nkf"), {QStringLiteral("--ic=ISO-2022-JP"), QStringLiteral("--oc=UTF-8")}, jis);
    EXPECT_EQ(QString::fromUtf8(nkf.Out), expected) << nkf.Err.constData();
    const ProcessResult py = RunProgram(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QStringLiteral("import sys;sys.stdout.buffer.write(sys.stdin.buffer.read().decode('iso2022_jp').encode())")}, jis);
    EXPECT_EQ(QString::fromUtf8(py.Out), expected) << py.Err.constData();
    // EUC-JP both ways against iconv (no half-width katakana there: iconv keeps them half-width).
    if (!text.contains(QChar(0xFF76))) {
      const ProcessResult euc = RunProgram(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP932"), QStringLiteral("-t"), QStringLiteral("EUC-JP")}, sjis);
      EXPECT_EQ(JcTestHex(SjisToEuc(sjis)), JcTestHex(euc.Out));
      EXPECT_EQ(JcTestHex(EucToSjis(euc.Out)), JcTestHex(sjis));
      EXPECT_EQ(JcTestHex(JisToEuc(jis)), JcTestHex(euc.Out));
      EXPECT_EQ(JcTestHex(EucToJis(euc.Out)), JcTestHex(jis));
      EXPECT_EQ(JcTestHex(JisToSjis(jis)), JcTestHex(sjis));
    }
  }
}

TEST(JConvertConvert, TargetsByTheDetectedCode) {
  const QByteArray sjis = JcTestSjis(u"山田様"), jis = SjisToJis(sjis), euc = SjisToEuc(sjis);
  struct Row {
    const char* name;
    QByteArray text;
    TJapaneseCode target;
    QByteArray expected;
  } rows[] = {
      {"sjis to jis", sjis, jcJis, jis},
      {"sjis to euc", sjis, jcEuc, euc},
      {"sjis to sjis", sjis, jcSjis, sjis},
      {"jis to sjis", jis, jcSjis, sjis},
      {"jis to euc", jis, jcEuc, euc},
      {"old jis to sjis", QByteArray("\x1b$@\x3B\x33\x1b(J"), jcSjis, QByteArray("\x8E\x52")},
      {"euc stays euc (undecided)", euc, jcSjis, euc},
      {"kana only stays", "\xB6\xDE\xB7\xDE", jcJis, "\xB6\xDE\xB7\xDE"},
      {"binary stays", "\x05\x8E\x52", jcJis, "\x05\x8E\x52"},
      {"empty", "", jcJis, ""},
      {"other target", sjis, jcAscii, sjis},
      {"euc decided by F0", "\xBB\xB3\xF0\xA1", jcSjis, EucToSjis("\xBB\xB3\xF0\xA1")},
  };
  for (const Row& r : rows) EXPECT_EQ(JcTestHex(ConvertJapaneseCode(r.text, r.target)), JcTestHex(r.expected)) << r.name;
}

TEST(JConvertHeader, Base64AndEncodedWords) {
  EXPECT_EQ(EncodeBase64("abc"), QByteArray("YWJj"));
  EXPECT_EQ(EncodeBase64("ab"), QByteArray("YWI="));
  EXPECT_EQ(EncodeBase64("a"), QByteArray("YQ=="));
  EXPECT_EQ(EncodeBase64(""), QByteArray(""));
  const QByteArray all("\x00\x01\xfe\xff\x80 any bytes", 16);
  EXPECT_EQ(EncodeBase64(all), all.toBase64());

  auto word = [](const char16_t* t) { return "=?ISO-2022-JP?B?" + EncodeBase64(SjisToJis(JcTestSjis(t))) + "?="; };
  EXPECT_EQ(EncodeMimeHeaderWords(JcTestSjis(u"山田 太郎")), word(u"山田") + ' ' + word(u"太郎"));
  EXPECT_EQ(EncodeMimeHeaderWords("ABC"), QByteArray("ABC"));
  EXPECT_EQ(EncodeMimeHeader(JcTestSjis(u"予約ABC確認")), word(u"予約") + "ABC" + word(u"確認"));
  // Half-width katakana stay raw bytes between the words.
  EXPECT_EQ(EncodeMimeHeaderWords(JcTestSjis(u"店ｶ")), word(u"店") + "\xB6");
  // Python reads the words back; as RFC 2047 says, a blank between two words is not text,
  // which is why the mail client encodes whole values (EncodeMailHeader).
  const QByteArray header = EncodeMimeHeader(JcTestSjis(u"ご予約の確認 山田 太郎様"));
  const ProcessResult py = RunProgram(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral("-c"), QStringLiteral("import sys,email.header as h;"
                                            "v=sys.stdin.read();"
                                            "sys.stdout.buffer.write(str(h.make_header(h.decode_header(v))).encode())")},
      header);
  EXPECT_EQ(QString::fromUtf8(py.Out), QStringLiteral("ご予約の確認山田太郎様")) << py.Err.constData();
}

TEST(JConvertHeader, MailHeaderWrapperSplitsLongRunsAndStripsLineBreaks) {
  const QString longName = QStringLiteral("とても長い件名がここに続きますがメールの見出しの長さの制限を超えないように分けて書かれます");
  const QByteArray h = EncodeMailHeader(longName);
  const QList<QByteArray> lines = h.split('\n');
  ASSERT_GT(lines.size(), 1);
  QString back;
  for (QByteArray line : lines) {
    line = line.trimmed();
    EXPECT_LE(line.size(), 75) << line.constData();
    ASSERT_TRUE(line.startsWith("=?ISO-2022-JP?B?") && line.endsWith("?="));
    const QByteArray jis = QByteArray::fromBase64(line.mid(16, line.size() - 18));
    EXPECT_TRUE(jis.startsWith(JcIn) && jis.endsWith(JcOut));  // each word complete in itself
    back += FromIso2022Jp(jis);
  }
  EXPECT_EQ(back, longName);
  // Every word but the last is filled (18 double-byte characters), and a run that starts
  // with single-byte characters is cut on character boundaries too.
  EXPECT_EQ(lines.size(), (longName.size() + 17) / 18);
  for (const QString& text : {QStringLiteral("a") + longName, QStringLiteral("ab1") + longName}) {
    QString whole;
    for (QByteArray line : EncodeMailHeader(text).split('\n')) {
      line = line.trimmed();
      EXPECT_LE(line.size(), 75) << line.constData();
      whole += FromIso2022Jp(QByteArray::fromBase64(line.mid(16, line.size() - 18)));
    }
    EXPECT_EQ(whole, text);
  }
  // Blanks and ASCII between the Japanese survive a reader.
  const QString name = QStringLiteral("Re: ご予約 山田 太郎様 (10:00) 送信ログ.log");
  const ProcessResult py = RunProgram(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral("-c"), QStringLiteral("import sys,email.header as h;"
                                            "v=sys.stdin.read();"
                                            "sys.stdout.buffer.write(str(h.make_header(h.decode_header(v))).encode())")},
      EncodeMailHeader(name));
  EXPECT_EQ(QString::fromUtf8(py.Out), name) << py.Err.constData();
  // No header can be smuggled in, in plain or encoded text.
  EXPECT_EQ(EncodeMailHeader(QStringLiteral("x\r\nBcc: a@b")), QByteArray("x  Bcc: a@b"));
  EXPECT_FALSE(EncodeMailHeader(QStringLiteral("山田\r\nBcc: a@b")).contains('\r'));
  // Half-width katakana are encoded too, never raw; a long run is cut into words that each
  // decode to whole full-width characters, a voiced mark with its katakana.
  EXPECT_TRUE(JcTestSevenBit(EncodeMailHeader(QStringLiteral("ｶﾞｷﾞ"))));
  QString kana, wide;
  for (int i = 0; i < 12; ++i) kana += QStringLiteral("ｱｶﾞﾊﾟｳﾞ"), wide += QStringLiteral("アガパヴ");
  QString kanaBack;
  for (QByteArray line : EncodeMailHeader(kana).split('\n')) {
    line = line.trimmed();
    EXPECT_LE(line.size(), 75) << line.constData();
    const QString part = FromIso2022Jp(QByteArray::fromBase64(line.mid(16, line.size() - 18)));
    EXPECT_FALSE(part.startsWith(u'゛') || part.startsWith(u'゜')) << part.toStdString();
    kanaBack += part;
  }
  EXPECT_EQ(kanaBack, wide);
  // The JIS X 0208 forms of Windows marks take the one JIS character.
  EXPECT_EQ(ToIso2022Jp(QStringLiteral("〜")), ToIso2022Jp(QStringLiteral("～")));
}
