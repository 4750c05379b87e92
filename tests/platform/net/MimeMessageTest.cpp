// The reader of received mail: headers, encoded words, parts, charsets.
#include "platform/net/MimeMessage.h"

#include "platform/net/SmtpClient.h"
#include "platform/net/jconvert.h"
#include "platform/rtl/Cp932.h"

#include <gtest/gtest.h>

TEST(MimeMessageWords, EncodedWordsOfEveryCharsetAndForm) {
  struct Row {
    const char* name;
    QByteArray value;
    QString text;
  } rows[] = {
      {"B utf-8", "=?UTF-8?B?44GU5LqI57SE?=", QStringLiteral("ご予約")},
      {"Q utf-8 with underscore", "=?utf-8?Q?=E5=B1=B1=E7=94=B0_=E6=A7=98?=", QStringLiteral("山田 様")},
      {"B iso-2022-jp", "=?ISO-2022-JP?B?GyRCOzNFRBsoQg==?=", QStringLiteral("山田")},
      {"B shift_jis", "=?Shift_JIS?B?jlKTYw==?=", QStringLiteral("山田")},
      {"two words: the blank between goes", "=?UTF-8?B?5bGx?= =?UTF-8?B?55Sw?=", QStringLiteral("山田")},
      {"word and text keep their blank", "Re: =?UTF-8?B?5bGx55Sw?= san", QStringLiteral("Re: 山田 san")},
      {"plain ascii", "Hello", QStringLiteral("Hello")},
      {"unknown charset: detection", "=?x-unknown?B?jlKTYw==?=", QStringLiteral("山田")},
      {"broken word stays text", "=?UTF-8?B?abc", QStringLiteral("=?UTF-8?B?abc")},
  };
  for (const Row& r : rows) EXPECT_EQ(DecodeMimeWords(r.value), r.text) << r.name;
}

TEST(MimeMessageText, DeclaredCharsetsFirstDetectionForTheRest) {
  const QString text = QStringLiteral("ご来店ありがとうございました①");
  struct Row {
    const char* name;
    QByteArray bytes;
    QByteArray charset;
  } rows[] = {
      {"utf-8 declared", text.toUtf8(), "utf-8"},
      {"shift_jis declared (Windows forms kept)", ToCp932(text), "shift_jis"},
      {"iso-2022-jp with the NEC row", ToIso2022Jp(text), "iso-2022-jp"},
      {"undeclared utf-8", text.toUtf8(), ""},
      {"undeclared shift_jis", ToCp932(text), ""},
      {"undeclared jis", ToIso2022Jp(text), ""},
      {"undeclared jis of 1978 (ESC $ @)", ToIso2022Jp(text).replace("\x1b$B", "\x1b$@"), ""},
  };
  for (const Row& r : rows) EXPECT_EQ(DecodeMailText(r.bytes, r.charset), text) << r.name;
  // A declared charset is believed over the detection: EUC-JP bytes that detect as undecided.
  const QByteArray euc = SjisToEuc(ToCp932(QStringLiteral("山田様")));
  EXPECT_EQ(DetectJapaneseCode(euc), jcEucOrSjis);
  EXPECT_EQ(DecodeMailText(euc, "euc-jp"), QStringLiteral("山田様"));
}

// A part in the wrong code, or with a few bytes that do not read, keeps what reads: every run
// of bytes that does not read becomes one mark, the text around it stays.
TEST(MimeMessageText, AMislabelledOrBrokenPartKeepsWhatReads) {
  const QString a = QStringLiteral("ご予約の確認です"), b = QStringLiteral("明日十時に伺います");
  const QString whole = a + b, marked = a + QStringLiteral("〓") + b;
  const QString edges = QString::fromUtf8("\u00A5\u07FF\u0800\uFFFD\U00010000\U00100000");
  struct Row {
    const char* name;
    QByteArray bytes;
    QByteArray charset;
    QString text;
  } rows[] = {
      {"shift_jis declared, UTF-8 sent", whole.toUtf8(), "shift_jis", whole},
      {"iso-2022-jp declared, UTF-8 sent", whole.toUtf8(), "iso-2022-jp", whole},
      {"iso-2022-jp declared, Shift_JIS sent", ToCp932(whole), "iso-2022-jp", whole},
      {"us-ascii declared, UTF-8 sent", whole.toUtf8(), "us-ascii", whole},
      {"utf-8 declared, Shift_JIS sent", ToCp932(whole), "utf-8", whole},
      {"euc-jp declared, Shift_JIS sent", ToCp932(whole), "euc-jp", whole},
      {"utf-8, a character cut in the middle", a.toUtf8() + "\xE3\x81" + b.toUtf8(), "utf-8", marked},
      {"utf-8, two bytes that never start one", a.toUtf8() + "\xFF\xFE" + b.toUtf8(), "utf-8", marked},
      {"utf-8, cut at the very start", "\x81" + whole.toUtf8(), "utf-8", QStringLiteral("〓") + whole},
      {"utf-8, cut at the very end", whole.toUtf8() + "\xE3\x81", "utf-8", whole + QStringLiteral("〓")},
      {"undeclared utf-8 with a broken byte", a.toUtf8() + "\xE3\x81" + b.toUtf8(), "", marked},
      {"shift_jis with a byte it has not", ToCp932(a) + "\xA0" + ToCp932(b), "shift_jis", marked},
      {"undeclared shift_jis with a byte it has not", ToCp932(a) + "\xA0" + ToCp932(b), "", marked},
      {"euc-jp with a byte it has not", SjisToEuc(ToCp932(a)) + "\xFF" + SjisToEuc(ToCp932(b)), "euc-jp", marked},
      {"utf-8, a lone 0x80", a.toUtf8() + "\x80" + b.toUtf8(), "utf-8", marked},
      {"shift_jis declared, UTF-8 with a lone 0x80", a.toUtf8() + "\x80" + b.toUtf8(), "shift_jis", marked},
      {"iso-2022-jp declared, one byte 0x80", "abc\x80", "iso-2022-jp", QStringLiteral("abc〓")},
      // The first and last lead byte of each length of UTF-8, under a label that is not UTF-8.
      {"shift_jis declared, UTF-8 of every length", edges.toUtf8(), "shift_jis", edges},
      // One character that is as well two of Shift_JIS (E3 82 A2: a kanji and ｢).
      {"shift_jis declared, one UTF-8 character", QStringLiteral("ア").toUtf8(), "shift_jis", QStringLiteral("ア")},
      // Undeclared: more characters that read as UTF-8 than broken runs is UTF-8 with a mark; as
      // many is another code.
      {"undeclared, two of UTF-8 and one broken", QStringLiteral("アイ").toUtf8() + "\x81\x40", "", QStringLiteral("アイ〓@")},
      {"undeclared, one of UTF-8 and one broken", QStringLiteral("ア").toUtf8() + "\x81\x40", "",
       FromCp932(QStringLiteral("ア").toUtf8() + "\x81\x40")},
  };
  for (const Row& r : rows) EXPECT_EQ(DecodeMailText(r.bytes, r.charset), r.text) << r.name;
  // Each of those characters alone (each also reads as Shift_JIS, or nearly): UTF-8 still.
  for (const QString& one : {QString::fromUtf8("\u00A5"), QString::fromUtf8("\u07FF"), QString::fromUtf8("\u0800"),
                             QString::fromUtf8("\uFFFD"), QString::fromUtf8("\U00010000"), QString::fromUtf8("\U00100000")})
    EXPECT_EQ(DecodeMailText(one.toUtf8(), "shift_jis"), one) << one.toUtf8().toHex().constData();
  // One broken quoted-printable escape in a part and in a subject's word: the rest reads.
  const auto qp = [](const QByteArray& bytes) {
    QByteArray out;
    for (char c : bytes) out += '=' + QByteArray(1, c).toHex().toUpper();
    return out;
  };
  const TMimeMessage m = TMimeMessage::Parse(
      "Subject: =?utf-8?Q?" + qp(a.toUtf8()) + "=E3=81=8?=\r\nContent-Type: text/plain; charset=utf-8\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + qp(a.toUtf8()) + "=E3=81=8" + qp(b.toUtf8()) + "\r\n");
  ASSERT_EQ(m.Parts.size(), 1);
  EXPECT_EQ(m.Parts[0].Text(), a + QStringLiteral("〓=8") + b + QStringLiteral("\r\n"));
  EXPECT_EQ(m.Subject, a + QStringLiteral("〓=8"));
}

// JIS read by its escapes: a line break ends a two-byte run (a line left open garbles no
// line after it), and each run of what does not read is one mark, the text around it kept.
TEST(MimeMessageText, JisLeftOpenOrBrokenKeepsWhatReads) {
  const QByteArray yamada = "\x1b$B;3ED", roman = "\x1b(B";  // 山田
  struct Row {
    const char* name;
    QByteArray bytes;
    QString text;
  } rows[] = {
      {"a whole text", yamada + roman + " sama\r\n", QStringLiteral("山田 sama\r\n")},
      {"a line left open, Roman after it", yamada + "\r\nabc def\r\n", QStringLiteral("山田\r\nabc def\r\n")},
      {"a line left open, kanji opened again", yamada + "\r\n" + yamada + roman, QStringLiteral("山田\r\n山田")},
      {"a text left open at its end", "ok " + yamada, QStringLiteral("ok 山田")},
      {"half a character at the end", yamada + ";", QStringLiteral("山田〓")},
      {"half a character at a line end", "\x1b$B;3E\r\nabc", QStringLiteral("山〓\r\nabc")},
      {"a pair outside the table", "\x1b$B;3)!ED" + roman, QStringLiteral("山〓田")},
      {"a pair outside the table and a control byte: one run", "\x1b$B;3)!\x01" "ED" + roman, QStringLiteral("山〓田")},
      {"two broken runs apart", "\x1b$B)!;3)\"" + roman, QStringLiteral("〓山〓")},
      {"the NEC special row", "\x1b$B-!-\"" + roman, QStringLiteral("①②")},
      {"JIS of 1978", "\x1b$@;3ED" + roman, QStringLiteral("山田")},
      {"half-width katakana, the first and the last", "\x1b(I!12_" + roman + "x", QStringLiteral("｡ｱｲﾟx")},
      {"the first and the last byte of a pair", "\x1b$B!!!~0~" + roman, QStringLiteral("　◇蔭")},
      {"a pair of the last row, outside the table", "\x1b$B~!;3" + roman, QStringLiteral("〓山")},
      {"any other one-byte set reads as Roman", "\x1b$B;3\x1b(@a", QStringLiteral("山a")},
      {"another two-byte set, closed at once", "a\x1b$A\x1b(Bb", QStringLiteral("a〓b")},
      {"JIS X 0212 does not read", "a\x1b$(D0!0\"" + roman + "b", QStringLiteral("a〓b")},
      {"an escape cut short", "abc\x1b", QStringLiteral("abc〓")},
      {"a broken escape inside kanji: it and the byte after it", yamada + "\x1bx" + roman, QStringLiteral("山田〓")},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(DecodeMailText(r.bytes, "iso-2022-jp"), r.text) << r.name << " (declared)";
    if (r.bytes.contains("\x1b$B") || r.bytes.contains("\x1b$@")) EXPECT_EQ(DecodeMailText(r.bytes, ""), r.text) << r.name << " (undeclared)";
  }
  // A subject with one broken character: the rest of it reads.
  const TMimeMessage m = TMimeMessage::Parse("Subject: =?ISO-2022-JP?B?" + QByteArray("\x1b$B;3)!ED" + roman).toBase64() +
                                             "?= =?ISO-2022-JP?B?" + QByteArray("\x1b$B;3E" + roman).toBase64() +
                                             "?=\r\n\r\nbody\r\n");
  EXPECT_EQ(m.Subject, QStringLiteral("山〓田山〓"));
}

TEST(MimeMessageParse, MultipartWithTextPartsAndNamedAttachments) {
  const QByteArray raw =
      "Return-Path: <a@b>\r\n"
      "From: =?UTF-8?B?5bGx55Sw?= <Taro.Yamada@Mail.Example>\r\n"
      "To: \"Shop, Ginza\" <shop@salon.example>, other@salon.example\r\n"
      "Subject: =?ISO-2022-JP?B?GyRCOzNFRBsoQg==?=\r\n"
      "  =?UTF-8?B?5qeY?=\r\n"
      "Date: Tue, 15 Dec 2026 10:30:00 +0900 (JST)\r\n"
      "Message-ID: <abc.123@mail.example>\r\n"
      "MIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed;\r\n boundary=\"==outer\"\r\n"
      "\r\n"
      "preamble\r\n"
      "--==outer\r\n"
      "Content-Type: multipart/alternative; boundary=inner\r\n"
      "\r\n"
      "--inner\r\n"
      "Content-Type: text/plain; charset=\"utf-8\"\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n"
      "\r\n"
      "=E4=BA=88=E7=B4=84=E3=81=A7=E3=81=99=\r\n"
      "=E3=80=82\r\n"
      "--inner\r\n"
      "Content-Type: text/html; charset=utf-8\r\n"
      "\r\n"
      "<p>x</p>\r\n"
      "--inner--\r\n"
      "--==outer\r\n"
      "Content-Type: application/pdf; name=\"=?UTF-8?B?6KaL56mN5pu4LnBkZg==?=\"\r\n"
      "Content-Disposition: attachment\r\n"
      "Content-Transfer-Encoding: base64\r\n"
      "\r\n"
      "JVBERi0=\r\n"
      "--==outer\r\n"
      "Content-Type: text/plain\r\n"
      "Content-Disposition: attachment; filename*=UTF-8''%E5%86%99%E7%9C%9F.txt\r\n"
      "\r\n"
      "note\r\n"
      "--==outer--\r\n"
      "epilogue\r\n";
  const TMimeMessage m = TMimeMessage::Parse(raw);
  EXPECT_EQ(m.FromAddress, QStringLiteral("Taro.Yamada@Mail.Example"));
  EXPECT_EQ(m.ToAddresses, (QStringList{QStringLiteral("shop@salon.example"), QStringLiteral("other@salon.example")}));
  EXPECT_EQ(m.Subject, QStringLiteral("山田様"));
  EXPECT_EQ(m.MessageID, QStringLiteral("<abc.123@mail.example>"));
  EXPECT_EQ(m.Date, QDateTime(QDate(2026, 12, 15), QTime(1, 30), Qt::UTC));
  EXPECT_EQ(m.ContentType, QByteArray("multipart/mixed"));
  EXPECT_TRUE(m.RawHeader.startsWith("Return-Path:"));
  EXPECT_FALSE(m.RawHeader.contains("preamble"));
  ASSERT_EQ(m.Parts.size(), 4);
  EXPECT_TRUE(m.Parts[0].IsText());
  EXPECT_EQ(m.Parts[0].Text(), QStringLiteral("予約です。"));
  EXPECT_EQ(m.Parts[1].ContentType, QByteArray("text/html"));
  EXPECT_TRUE(m.Parts[2].Attachment);
  EXPECT_EQ(m.Parts[2].FileName, QStringLiteral("見積書.pdf"));
  EXPECT_EQ(m.Parts[2].Data, QByteArray("%PDF-"));
  EXPECT_FALSE(m.Parts[3].IsText());  // a text file sent as an attachment
  EXPECT_EQ(m.Parts[3].FileName, QStringLiteral("写真.txt"));
  EXPECT_EQ(m.Parts[3].Data, QByteArray("note"));
  // Attachments above the limit keep their names and types but not their content; the text
  // parts are read all the same.
  struct Row {
    qsizetype Limit;
    QByteArray Pdf, Note;
  } rows[] = {{0, "", ""}, {4, "", "note"}, {8, "%PDF-", "note"}, {-1, "%PDF-", "note"}};
  for (const Row& r : rows) {
    const TMimeMessage l = TMimeMessage::Parse(raw, r.Limit);
    ASSERT_EQ(l.Parts.size(), 4) << r.Limit;
    EXPECT_EQ(l.Parts[0].Text(), QStringLiteral("予約です。")) << r.Limit;
    EXPECT_EQ(l.Parts[2].FileName, QStringLiteral("見積書.pdf")) << r.Limit;
    EXPECT_EQ(l.Parts[2].Data, r.Pdf) << r.Limit;
    EXPECT_EQ(l.Parts[3].Data, r.Note) << r.Limit;
  }
}

TEST(MimeMessageParse, HeaderOnlyAndDamagedMessages) {
  const TMimeMessage top = TMimeMessage::Parse("From: a@b.example\r\nSubject: hi\r\n");
  EXPECT_EQ(top.FromAddress, QStringLiteral("a@b.example"));
  EXPECT_TRUE(top.MessageID.isEmpty());
  EXPECT_FALSE(top.Date.isValid());
  EXPECT_FALSE(top.HasHeader("Message-ID"));
  EXPECT_TRUE(top.HasHeader("subject"));
  // A multipart without its closing boundary gives the parts that came; one without a
  // boundary parameter is one part.
  const TMimeMessage cut = TMimeMessage::Parse(
      "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nfirst\r\n--b\r\n\r\nsecond");
  ASSERT_EQ(cut.Parts.size(), 2);
  EXPECT_EQ(cut.Parts[0].Text(), QStringLiteral("first"));
  // Bare LF line ends: the line break before a boundary is the boundary's, too.
  const TMimeMessage lf = TMimeMessage::Parse("Content-Type: multipart/mixed; boundary=b\n\n--b\n\nfirst\n--b--\n");
  ASSERT_EQ(lf.Parts.size(), 1);
  EXPECT_EQ(lf.Parts[0].Data, QByteArray("first"));
  const TMimeMessage noBoundary = TMimeMessage::Parse("Content-Type: multipart/mixed\r\n\r\nbody\r\n");
  ASSERT_EQ(noBoundary.Parts.size(), 1);
  // A broken transfer encoding reads what it can.
  const TMimeMessage broken =
      TMimeMessage::Parse("Content-Transfer-Encoding: quoted-printable\r\n\r\nA=ZZB=4");
  EXPECT_EQ(broken.Parts[0].Data, QByteArray("A=ZZB=4"));
  EXPECT_EQ(MailAddressesOf(QStringLiteral("\"Yamada, Taro\" <t@y.example>; x@y.example (home)")),
            (QStringList{QStringLiteral("t@y.example"), QStringLiteral("x@y.example")}));
}
