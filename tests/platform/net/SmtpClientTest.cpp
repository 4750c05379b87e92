/*
 * Sends mail through TSmtpClient to an SMTP peer on the local machine and judges the result by
 * what the peer wrote down. The peer stores accepted mails in a box folder under running numbers
 * from 000: the mail as .eml, the login method as .auth and the envelope recipients as .rcpt. A
 * missing number therefore proves that nothing was accepted. The box folder is created before the
 * peer starts. Other cases need no server and look at the encoding of headers and text, or at the
 * built message itself.
 */
#include "platform/net/SmtpClient.h"

#include "support/NetPeers.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using vesmar::test::TempFolder;
using vesmar::test::ReadBytes;
using vesmar::test::RunProgram;
using vesmar::test::ProcessResult;
using vesmar::test::SmtpPeer;

namespace {

// Decodes a stored mail with a separate Python script, so a mistake in the client's encoding is
// not cancelled out by the same mistake in its decoding. The script is found through
// VESMAR_SOURCE_DIR. A failed run is reported but does not stop the caller: output that is not
// JSON yields an empty object, and the lookups that follow then fail too.
QJsonObject SmtpClientTestDecode(const QString& file) {
  const ProcessResult r = RunProgram(QStringLiteral("/usr/bin/python3"),
                                     {qEnvironmentVariable("VESMAR_SOURCE_DIR") + QStringLiteral("/tests/support/mail_decode.py"), file});
  EXPECT_EQ(r.ExitCode, 0) << r.Err.constData();
  return QJsonDocument::fromJson(r.Out).object();
}

}  // namespace

TEST(SmtpClientMail, AuthLoginSendsIso2022JpMailWithAttachmentsToEveryRecipient) {
  TempFolder tmp;
  const QString box = tmp.File(QStringLiteral("box"));
  QDir().mkpath(box);
  SmtpPeer peer(box, QStringLiteral("support@shop.example"), QStringLiteral("mail-pw-9"));
  ASSERT_GT(peer.Port(), 0) << peer.Errors().constData();

  TSmtpClient client;
  client.Account.Host = QStringLiteral("127.0.0.1");
  client.Account.Port = peer.Port();
  client.Account.UserName = QStringLiteral("support@shop.example");
  client.Account.Password = QStringLiteral("mail-pw-9");
  QStringList log;
  // Captures the log by reference, so the list must stay alive as long as the client can still
  // report lines.
  client.OnProtocolLine = [&](const QString& line) { log.append(line); };

  TMailMessage m;
  m.FromAddress = QStringLiteral("support@shop.example");
  m.To = {QStringLiteral("a@head.example"), QStringLiteral("b@head.example")};
  m.Subject = QStringLiteral("環境情報 ヘアサロン銀座店～本店");
  // The last line is a single ".", which in SMTP ends the message. Unless the client doubles that
  // dot, the mail is cut there.
  m.Body = QStringLiteral("サポート情報\r\nヘアサロン銀座店\r\nCompanyID=5\r\n.\r\n");
  // Attached from files: under the file's own name or the one given; a missing file is refused.
  const auto write = [&tmp](const QString& name, const QByteArray& data) {
    QFile f(tmp.File(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return f.fileName();
  };
  ASSERT_TRUE(m.AttachFile(write(QStringLiteral("Vesmar_J.ini"), "[General]\r\nShopID=1\r\n")));
  // 3000 bytes of a control character stand for binary content, and the second argument replaces
  // the file's own name with a Japanese one.
  ASSERT_TRUE(m.AttachFile(write(QStringLiteral("smtp.log"), QByteArray(3000, '\x01')), QStringLiteral("送信ログ.log")));
  EXPECT_FALSE(m.AttachFile(tmp.File(QStringLiteral("missing.log"))));
  // The refused file must leave no empty entry behind, hence two and not three.
  ASSERT_EQ(m.Attachments.size(), 2);
  // Without a Connect() beforehand, Send opens the session and logs in by itself.
  client.Send(m);

  ASSERT_TRUE(QFile::exists(box + QStringLiteral("/000.eml")));
  EXPECT_EQ(ReadBytes(box + QStringLiteral("/000.auth")), QByteArray("LOGIN"));
  // Both recipients belong to one mail, number 000, not to one mail apiece.
  EXPECT_EQ(ReadBytes(box + QStringLiteral("/000.rcpt")), QByteArray("a@head.example\nb@head.example"));
  const QJsonObject mail = SmtpClientTestDecode(box + QStringLiteral("/000.eml"));
  // The fullwidth tilde of the original subject comes back as a wave dash, the character its JIS
  // code stands for, so the two texts differ on purpose.
  EXPECT_EQ(mail[u"subject"].toString(), QStringLiteral("環境情報 ヘアサロン銀座店〜本店"));
  EXPECT_EQ(mail[u"charset"].toString(), QStringLiteral("iso-2022-jp"));
  // ISO-2022-JP switches character sets with escape sequences and stays within 7 bits, so the body
  // needs no further transfer encoding.
  EXPECT_TRUE(mail[u"body_raw_is_7bit"].toBool());
  // The decoder gives the lines with "\n"; a line of one "." arrives whole.
  EXPECT_EQ(mail[u"body"].toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed(),
            QStringLiteral("サポート情報\nヘアサロン銀座店\nCompanyID=5\n."));
  const QJsonArray att = mail[u"attachments"].toArray();
  ASSERT_EQ(att.size(), 2);
  EXPECT_EQ(att[0][u"name"].toString(), QStringLiteral("Vesmar_J.ini"));
  EXPECT_EQ(QByteArray::fromBase64(att[0][u"data"].toString().toLatin1()), QByteArray("[General]\r\nShopID=1\r\n"));
  EXPECT_EQ(att[1][u"name"].toString(), QStringLiteral("送信ログ.log"));
  EXPECT_EQ(QByteArray::fromBase64(att[1][u"data"].toString().toLatin1()), QByteArray(3000, '\x01'));

  const QString joined = log.join(u'\n');
  EXPECT_TRUE(joined.contains(QStringLiteral("AUTH LOGIN"))) << joined.toStdString();
  // AUTH LOGIN sends the password in Base64, so the log is searched for that form as well as for
  // the plain one.
  EXPECT_FALSE(joined.contains(QString::fromLatin1(QByteArray("mail-pw-9").toBase64()))) << joined.toStdString();
  EXPECT_FALSE(joined.contains(QStringLiteral("mail-pw-9")));
}

TEST(SmtpClientMail, ARefusedLoginRaisesAndSendsNothing) {
  TempFolder tmp;
  const QString box = tmp.File(QStringLiteral("box"));
  QDir().mkpath(box);
  SmtpPeer peer(box, QStringLiteral("u@x.example"), QStringLiteral("right"));
  ASSERT_GT(peer.Port(), 0);
  TSmtpClient client;
  // The braces fill host, port, user name and password in this order.
  client.Account = {QStringLiteral("127.0.0.1"), peer.Port(), QStringLiteral("u@x.example"), QStringLiteral("wrong")};
  TMailMessage m;
  m.FromAddress = QStringLiteral("u@x.example");
  m.To = {QStringLiteral("a@x.example")};
  m.Subject = QStringLiteral("x");
  EXPECT_THROW(client.Send(m), ENetError);
  // Without authentication the server refuses the mail itself.
  client.Account.UserName.clear();
  EXPECT_THROW(client.Send(m), ENetError);
  // Looked at after both attempts, so it covers the wrong password as well as the missing login.
  EXPECT_FALSE(QFile::exists(box + QStringLiteral("/000.eml")));
  // No recipient at all.
  m.To.clear();
  EXPECT_THROW(client.Send(m), ENetError);
}

// Plain ASCII must pass through a header unchanged, while Japanese text must be encoded and
// folded. The last check uses an emoji that takes two UTF-16 units and still has to become a
// single "?".
TEST(SmtpClientMail, HeaderWordsAndJisTextRoundTrip) {
  struct Row {
    QString Text;
    bool Ascii;
  } rows[] = {
      {QStringLiteral("Vesmar_J.ini"), true},
      {QStringLiteral("環境情報 本社"), false},
      {QStringLiteral("とても長い件名がここに続きますがメールの見出しの長さの制限を超えないように分けて書かれます"), false},
  };
  for (const Row& r : rows) {
    const QByteArray h = EncodeMailHeader(r.Text);
    // One comparison serves both kinds of row: the encoded text equals the original exactly when
    // the row says it is ASCII.
    EXPECT_EQ(h == r.Text.toLatin1(), r.Ascii) << h.constData();
    // Splitting at "\n" leaves a "\r" on a folded line, and that character counts towards the 78
    // as well.
    for (const QByteArray& line : h.split('\n')) EXPECT_LE(line.size(), 78) << line.constData();
  }
  EXPECT_EQ(FromIso2022Jp(ToIso2022Jp(QStringLiteral("サポート情報 ABC"))), QStringLiteral("サポート情報 ABC"));
  // A character without a JIS form becomes "?", the rest stays.
  EXPECT_EQ(FromIso2022Jp(ToIso2022Jp(QStringLiteral("店😀名"))), QStringLiteral("店?名"));
}

namespace {

// Only the recipient varies; it is stored unchecked, so a case can also pass an address with a
// line break in it.
TMailMessage SmtpClientTestMessage(const QString& to) {
  TMailMessage m;
  m.FromAddress = QStringLiteral("shop@salon.example");
  m.To = {to};
  m.Subject = QStringLiteral("ご来店のお礼");
  m.Body = QStringLiteral("本文です");
  return m;
}

}  // namespace

TEST(SmtpClientMail, ImplicitTlsVerifiesTheCertificateAndTheServerName) {
  TempFolder tmp;
  const QString box = tmp.File(QStringLiteral("box"));
  QDir().mkpath(box);
  ASSERT_TRUE(vesmar::test::MakeTestCertificate(tmp.Path(), QStringLiteral("localhost")));
  // The option names the certificate and the key; arg() fills both places marked %1 with the same
  // folder.
  SmtpPeer peer(box, QStringLiteral("shop"), QStringLiteral("pw-465"),
                {QStringLiteral("tls=%1/cert.pem,%1/key.pem").arg(tmp.Path())});
  ASSERT_GT(peer.Port(), 0) << peer.Errors().constData();
  TSmtpClient client;
  client.Account = {QStringLiteral("localhost"), peer.Port(), QStringLiteral("shop"), QStringLiteral("pw-465")};
  client.Account.ImplicitTls = true;
  client.Account.CaFile = tmp.File(QStringLiteral("cert.pem"));
  client.Send(SmtpClientTestMessage(QStringLiteral("a@x.example")));
  EXPECT_EQ(ReadBytes(box + QStringLiteral("/000.auth")), QByteArray("LOGIN"));

  // Each row spoils one thing and leaves the other right, so a failure can be traced to either the
  // name or the authority.
  struct Row {
    const char* Name;
    QString Host;
    QString CaFile;
  } rows[] = {
      {"a name the certificate does not carry", QStringLiteral("127.0.0.1"), tmp.File(QStringLiteral("cert.pem"))},
      {"an authority the client does not trust", QStringLiteral("localhost"), QString()},
  };
  for (const Row& r : rows) {
    client.Account.Host = r.Host;
    client.Account.CaFile = r.CaFile;
    EXPECT_THROW(client.Send(SmtpClientTestMessage(QStringLiteral("b@x.example"))), ENetError) << r.Name;
  }
  // The good mail took number 000, so 001 would be the first one sent despite a failed check.
  EXPECT_FALSE(QFile::exists(box + QStringLiteral("/001.eml")));
}

TEST(SmtpClientMail, OneConnectionCarriesManyMessagesAndEndsWithOneQuit) {
  TempFolder tmp;
  const QString box = tmp.File(QStringLiteral("box"));
  QDir().mkpath(box);
  SmtpPeer peer(box, QStringLiteral("shop"), QStringLiteral("pw"), {QStringLiteral("refuse=gone@x.example")});
  ASSERT_GT(peer.Port(), 0) << peer.Errors().constData();
  TSmtpClient client;
  client.Account = {QStringLiteral("127.0.0.1"), peer.Port(), QStringLiteral("shop"), QStringLiteral("pw")};
  QStringList log;
  client.OnProtocolLine = [&](const QString& line) { log.append(line); };
  // An explicit Connect() keeps the session open over several Send calls until Disconnect().
  client.Connect();
  EXPECT_TRUE(client.Connected());
  for (const char* to : {"a@x.example", "b@x.example", "c@x.example"})
    client.Send(SmtpClientTestMessage(QString::fromLatin1(to)));
  client.Disconnect();
  EXPECT_FALSE(client.Connected());
  EXPECT_EQ(peer.Sessions(), 1);
  EXPECT_EQ(peer.Quits(), 1);
  // count() matches whole entries, so the login command must be logged as exactly this text, and
  // only once for three mails.
  EXPECT_EQ(log.count(QStringLiteral("AUTH LOGIN")), 1) << log.join(u'\n').toStdString();
  EXPECT_EQ(ReadBytes(box + QStringLiteral("/002.rcpt")), QByteArray("c@x.example"));

  // A refused recipient fails that message only; the next one still goes out.
  client.Connect();
  // The exception must not end the session: the next Send follows without another Connect().
  EXPECT_THROW(client.Send(SmtpClientTestMessage(QStringLiteral("gone@x.example"))), ENetError);
  client.Send(SmtpClientTestMessage(QStringLiteral("d@x.example")));
  client.Disconnect();
  // The refused mail used up no number: a, b and c took 000 to 002, so d is 003.
  EXPECT_EQ(ReadBytes(box + QStringLiteral("/003.rcpt")), QByteArray("d@x.example"));
  EXPECT_FALSE(QFile::exists(box + QStringLiteral("/004.eml")));
}

TEST(SmtpClientMail, ProgressFollowsTheTransferToTheMessageSize) {
  TempFolder tmp;
  const QString box = tmp.File(QStringLiteral("box"));
  QDir().mkpath(box);
  SmtpPeer peer(box, QStringLiteral("shop"), QStringLiteral("pw"));
  ASSERT_GT(peer.Port(), 0);
  TSmtpClient client;
  client.Account = {QStringLiteral("127.0.0.1"), peer.Port(), QStringLiteral("shop"), QStringLiteral("pw")};
  // Starts at -1 so that a first progress report of 0 passes the check against going backwards.
  qint64 size = -1, last = -1;
  int begins = 0, ends = 0;
  client.OnWorkBegin = [&](qint64 s) { size = s, ++begins; };
  client.OnWork = [&](qint64 sent) {
    EXPECT_GE(sent, last);
    last = sent;
  };
  client.OnWorkEnd = [&] { ++ends; };
  TMailMessage m = SmtpClientTestMessage(QStringLiteral("a@x.example"));
  // Ten characters of two bytes and a line break give at least 22 bytes a line, so 2000 lines
  // exceed 44,000 bytes and the transfer is long enough to be worth following.
  for (int i = 0; i < 2000; ++i) m.Body += QStringLiteral("あいうえおかきくけこ\r\n");
  client.Send(m);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_GT(size, 40000);
  // The last report must reach exactly the size announced at the start, or a progress bar would
  // stop short or overrun.
  EXPECT_EQ(last, size);
}

TEST(SmtpClientMail, HeadersCarryTheMailerAndTheTextTypeAndNothingInjected) {
  // The recipient, the subject and the sender name each contain a line break followed by text
  // shaped like a header line. None of it may start a line of its own in the built message.
  TMailMessage m = SmtpClientTestMessage(QStringLiteral("a@x.example\r\nBcc: evil@x.example"));
  m.Subject = QStringLiteral("お知らせ\r\nBcc: evil@x.example");
  m.FromName = QStringLiteral("サロン\nX-Evil: 1");
  m.Mailer = QStringLiteral("VESMAR");
  m.ContentType = "text/html";
  m.WithMessageID = false;
  const QByteArray text = m.Build();
  // The added 2 keeps the line end of the last header, so a search for "\r\n...\r\n" can match
  // that one too.
  const QByteArray head = text.left(text.indexOf("\r\n\r\n") + 2);
  EXPECT_TRUE(head.contains("\r\nX-Mailer: VESMAR\r\n")) << head.constData();
  EXPECT_TRUE(head.contains("\r\nContent-Type: text/html; charset=\"ISO-2022-JP\"\r\n"));
  EXPECT_FALSE(head.contains("Message-ID:"));
  // Splitting at "\n" alone also finds a line begun by a bare line feed, as in the sender name.
  for (const QByteArray& line : head.split('\n')) {
    EXPECT_FALSE(line.startsWith("Bcc:")) << line.constData();
    EXPECT_FALSE(line.startsWith("X-Evil:")) << line.constData();
  }
  // The envelope takes no address with a line break in it: nothing is sent.
  TSmtpClient client;
  client.Account = {QStringLiteral("127.0.0.1"), 1, {}, {}};
  try {
    client.Send(m);
    ADD_FAILURE() << "sent";
  } catch (const ENetError& e) {
    // Checking the text shows that the address was the reason; a failed connection to port 1 would
    // raise the same exception type.
    EXPECT_TRUE(e.Message().contains(QStringLiteral("メールアドレスが正しくありません"))) << e.Message().toStdString();
  }
}
