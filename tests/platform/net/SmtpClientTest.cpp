#include "platform/net/SmtpClient.h"

#include "support/NetPeers.h"
#include "support/TestSupport.h"

#include <QDir>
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
  client.OnProtocolLine = [&](const QString& line) { log.append(line); };

  TMailMessage m;
  m.FromAddress = QStringLiteral("support@shop.example");
  m.To = {QStringLiteral("a@head.example"), QStringLiteral("b@head.example")};
  m.Subject = QStringLiteral("環境情報 ヘアサロン銀座店～本店");
  m.Body = QStringLiteral("サポート情報\r\nヘアサロン銀座店\r\nCompanyID=5\r\n.\r\n");
  m.Attachments.append({QStringLiteral("Vesmar_J.ini"), QByteArray("[General]\r\nShopID=1\r\n")});
  m.Attachments.append({QStringLiteral("送信ログ.log"), QByteArray(3000, '\x01')});
  client.Send(m);

  ASSERT_TRUE(QFile::exists(box + QStringLiteral("/000.eml")));
  EXPECT_EQ(ReadBytes(box + QStringLiteral("/000.auth")), QByteArray("LOGIN"));
  EXPECT_EQ(ReadBytes(box + QStringLiteral("/000.rcpt")), QByteArray("a@head.example\nb@head.example"));
  const QJsonObject mail = SmtpClientTestDecode(box + QStringLiteral("/000.eml"));
  EXPECT_EQ(mail[u"subject"].toString(), QStringLiteral("環境情報 ヘアサロン銀座店〜本店"));
  EXPECT_EQ(mail[u"charset"].toString(), QStringLiteral("iso-2022-jp"));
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
  client.Account = {QStringLiteral("127.0.0.1"), peer.Port(), QStringLiteral("u@x.example"), QStringLiteral("wrong")};
  TMailMessage m;
  m.FromAddress = QStringLiteral("u@x.example");
  m.To = {QStringLiteral("a@x.example")};
  m.Subject = QStringLiteral("x");
  EXPECT_THROW(client.Send(m), ENetError);
  // Without authentication the server refuses the mail itself.
  client.Account.UserName.clear();
  EXPECT_THROW(client.Send(m), ENetError);
  EXPECT_FALSE(QFile::exists(box + QStringLiteral("/000.eml")));
  // No recipient at all.
  m.To.clear();
  EXPECT_THROW(client.Send(m), ENetError);
}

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
    EXPECT_EQ(h == r.Text.toLatin1(), r.Ascii) << h.constData();
    for (const QByteArray& line : h.split('\n')) EXPECT_LE(line.size(), 78) << line.constData();
  }
  EXPECT_EQ(FromIso2022Jp(ToIso2022Jp(QStringLiteral("サポート情報 ABC"))), QStringLiteral("サポート情報 ABC"));
  // A character without a JIS form becomes "?", the rest stays.
  EXPECT_EQ(FromIso2022Jp(ToIso2022Jp(QStringLiteral("店😀名"))), QStringLiteral("店?名"));
}
