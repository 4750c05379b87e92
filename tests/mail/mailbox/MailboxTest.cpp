// The mailbox data module on a real data folder and a real POP3 mailbox (dovecot on
// loopback), the mails made by Python's email package.
#include "../../customers/data/CustomerFolder.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/LogFile.h"
#include "database/DModuleNew.h"
#include "mail/transport/VesmarMailDm.h"
#include "mail/transport/VesmarMailUtils.h"
#include "platform/net/MimeMessage.h"
#include "platform/net/Pop3Client.h"
#include "platform/rtl/Cp932.h"
#include "support/NetPeers.h"
#include "ui/controls/VesmarDialogs.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

struct MbMail {
  QString From, To = QStringLiteral("shop@salon.example"), Subject, Body, Charset = QStringLiteral("utf-8"), ID, Date,
                Attachment;
};

MbMail MbOf(const QString& from, const QString& to, const QString& subject, const QString& body, const QString& charset,
            const QString& id = QString(), const QString& date = QString(), const QString& attachment = QString()) {
  MbMail m;
  m.From = from;
  m.To = to;
  m.Subject = subject;
  m.Body = body;
  m.Charset = charset;
  m.ID = id;
  m.Date = date;
  m.Attachment = attachment;
  return m;
}

QByteArray MbMake(const MbMail& m) {
  QJsonObject o{{QStringLiteral("from"), m.From}, {QStringLiteral("to"), m.To},       {QStringLiteral("subject"), m.Subject},
                {QStringLiteral("body"), m.Body}, {QStringLiteral("charset"), m.Charset}};
  if (!m.ID.isEmpty()) o[QStringLiteral("id")] = m.ID;
  if (!m.Date.isEmpty()) o[QStringLiteral("date")] = m.Date;
  if (!m.Attachment.isEmpty()) o[QStringLiteral("attachment")] = m.Attachment;
  const ProcessResult r = RunProgram(
      QStringLiteral("/usr/bin/python3"),
      {qEnvironmentVariable("VESMAR_SOURCE_DIR") + QStringLiteral("/tests/mail/mailbox/mail_fixture.py"),
       QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact))});
  EXPECT_EQ(r.ExitCode, 0) << r.Err.constData();
  return r.Out;
}

class MailboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TDModuleNew creator(f.DataFolder(), [](const QString&) {}, {7, 1});
    for (const char* t : {"Mail_Box.db", "Mail_Folder.db"}) creator.CreateTableIfMissing(QString::fromLatin1(t));
    AddCustomer(1, 10, QStringLiteral("山田"), QStringLiteral("花子"), QStringLiteral(" Hanako@Mail.Example "), QVariant());
    AddCustomer(2, 20, QStringLiteral("鈴木"), QStringLiteral("一郎"), QVariant(), QStringLiteral("ichiro@mail.example"));
    ASSERT_GT(peer.Port(), 0) << peer.Log().toStdString();
    UsePeer(peer.Port(), false, QStringLiteral("127.0.0.1"));
  }
  void AddCustomer(int shop, int id, const QString& family, const QString& first, const QVariant& mail1, const QVariant& mail2) {
    f.Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, CustomerKey, FamilyName, FirstName, Email1, Email2) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?)"),
           {shop, id, QStringLiteral("%1-%2").arg(shop).arg(id), family, first, mail1, mail2});
  }
  void UsePeer(int port, bool ssl, const QString& host) {
    Environment->SendMail.PopServer = host;
    Environment->SendMail.PopPortNo = port;
    Environment->SendMail.PopUseSSL = ssl;
    Environment->SendMail.PopUserName = QStringLiteral("shop@salon.example");
    Environment->SendMail.PopPassword = QStringLiteral("pop-pw-1");
  }
  // Column values of the shop's row of that subject.
  QVariant Cell(const QString& subject, const char* column) {
    return f.Value(QStringLiteral("SELECT \"%1\" FROM Mail_Box WHERE ShopID = 1 AND Subject = ?").arg(QString::fromLatin1(column)), {subject});
  }
  int Rows() { return f.Value(QStringLiteral("SELECT COUNT(*) FROM Mail_Box")).toInt(); }
  QStringList ReceivedLog() {
    QFile file(f.File(QStringLiteral("mail_received.log")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }
  void AddStandardMails() {
    peer.AddMessage(MbMake(MbOf(QStringLiteral("Yamada Hanako <hanako@MAIL.example>"), QStringLiteral("shop@salon.example"),
                            QStringLiteral("ご予約の確認"), QStringLiteral("明日10時に伺います。\n"), QStringLiteral("utf-8"),
                            QStringLiteral("<a1@mail.example>"), QStringLiteral("Mon, 14 Dec 2026 09:00:00 +0900"))));
    peer.AddMessage(MbMake(MbOf(QStringLiteral("stranger@else.example"), QStringLiteral("shop@salon.example, owner@salon.example"),
                            QStringLiteral("お問い合わせ"), QStringLiteral("営業時間を教えてください。\n"),
                            QStringLiteral("iso-2022-jp"), QStringLiteral("<b2@else.example>"),
                            QStringLiteral("Tue, 15 Dec 2026 09:00:00 +0900"))));
    peer.AddMessage(MbMake(MbOf(QStringLiteral("ichiro@mail.example"), QStringLiteral("shop@salon.example"), QStringLiteral("キャンセル"),
                            QStringLiteral("来週の予約を取り消します。\n"), QStringLiteral("shift_jis"),
                            QStringLiteral("<c3@mail.example>"), QStringLiteral("Wed, 16 Dec 2026 09:00:00 +0900"),
                            QStringLiteral("見積.pdf"))));
    peer.AddMessage(MbMake(MbOf(QStringLiteral("a@x.example"), QStringLiteral("shop@salon.example"), QStringLiteral("番号なし1"),
                            QStringLiteral("一通目\n"), QStringLiteral("utf-8"), QString(), QStringLiteral("Thu, 10 Dec 2026 09:00:00 +0900"))));
    peer.AddMessage(MbMake(MbOf(QStringLiteral("a@x.example"), QStringLiteral("shop@salon.example"), QStringLiteral("番号なし2"),
                            QStringLiteral("二通目\n"), QStringLiteral("utf-8"), QString(), QStringLiteral("Fri, 11 Dec 2026 09:00:00 +0900"))));
  }

  TCustomerFolder f;
  Pop3Peer peer{QStringLiteral("shop@salon.example"), QStringLiteral("pop-pw-1")};
};

TEST_F(MailboxTest, ReceiveStoresEachNewMailOnceDecodedAndMatched) {
  AddStandardMails();
  TDModuleMail* m = GetDModuleMail();
  int starts = 0, ends = 0, lastTotal = 0;
  QList<int> progress;
  m->OnReceiveStart = [&] { ++starts; };
  m->OnReceiveEnd = [&] { ++ends; };
  m->OnReceiveProgress = [&](int total, int done) {
    lastTotal = total;
    progress << done;
  };
  m->ReceiveMails();
  EXPECT_EQ(m->LastStoredCount(), 5);
  EXPECT_EQ(Rows(), 5);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(lastTotal, 5);
  EXPECT_EQ(progress, (QList<int>{1, 2, 3, 4, 5}));  // the mail being fetched, counted from 1

  // A sender in other letter case matches its customer; the address part only.
  const QString booking = QStringLiteral("ご予約の確認");
  EXPECT_EQ(Cell(booking, "From").toString(), QStringLiteral("hanako@MAIL.example"));
  EXPECT_EQ(Cell(booking, "CustomerShopID").toInt(), 1);
  EXPECT_EQ(Cell(booking, "CustomerID").toInt(), 10);
  EXPECT_EQ(Cell(booking, "CustomerName").toString(), QStringLiteral("山田 花子"));
  EXPECT_EQ(Cell(booking, "CustomerKey").toString(), QStringLiteral("1-10"));
  EXPECT_EQ(Cell(booking, "FolderID").toString(), QStringLiteral("RECEIVE"));
  EXPECT_EQ(Cell(booking, "Status").toInt(), 0);
  EXPECT_EQ(Cell(booking, "ContentType").toString(), QStringLiteral("text/plain"));
  EXPECT_EQ(Cell(booking, "MessageID").toString(), QStringLiteral("<a1@mail.example>"));
  EXPECT_EQ(ToQDateTime(Cell(booking, "ReceiveTime").toDouble()),
            QDateTime(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC).toLocalTime());
  const QString body = Cell(booking, "Body").toString();
  EXPECT_TRUE(body.startsWith(QStringLiteral("明日10時に伺います。\n"))) << body.toStdString();
  EXPECT_TRUE(body.endsWith(QStringLiteral("------\r\nmsg.CharSet = utf-8\r\nmsg.ContentTransferEncoding = base64\r\n"
                                           "msg.ContentType = text/plain\r\n")))
      << body.toStdString();
  EXPECT_TRUE(Cell(booking, "Header").toString().contains(QStringLiteral("Message-ID: <a1@mail.example>")));
  // A stranger: empty customer fields; JIS text readable.
  const QString question = QStringLiteral("お問い合わせ");
  EXPECT_TRUE(Cell(question, "CustomerShopID").isNull());
  EXPECT_TRUE(Cell(question, "CustomerID").isNull());
  EXPECT_TRUE(Cell(question, "CustomerName").isNull());
  EXPECT_TRUE(Cell(question, "CustomerKey").isNull());
  EXPECT_TRUE(Cell(question, "Body").toString().startsWith(QStringLiteral("営業時間を教えてください。")));
  EXPECT_EQ(Cell(question, "To").toString(), QStringLiteral("shop@salon.example, owner@salon.example"));
  // Shift_JIS in the body and the subject; the second address field of another shop's customer.
  const QString cancel = QStringLiteral("キャンセル");
  EXPECT_TRUE(Cell(cancel, "Body").toString().startsWith(QStringLiteral("来週の予約を取り消します。")));
  EXPECT_EQ(Cell(cancel, "CustomerKey").toString(), QStringLiteral("2-20"));
  EXPECT_EQ(Cell(cancel, "AttachFiles").toString(), QStringLiteral("見積.pdf"));
  EXPECT_EQ(Cell(cancel, "ContentType").toString(), QStringLiteral("multipart/mixed"));
  // Two mails without a Message-ID are both stored, each under an ID of its own key.
  const QString first = Cell(QStringLiteral("番号なし1"), "MessageID").toString();
  const QString second = Cell(QStringLiteral("番号なし2"), "MessageID").toString();
  EXPECT_TRUE(first.startsWith(QStringLiteral("MID_"))) << first.toStdString();
  EXPECT_NE(first, second);
  // Every stored mail's key is in the log at once, not only when the module ends.
  EXPECT_EQ(ReceivedLog().size(), 5);
  const QString bookingKey = Cell(booking, "ReferenceID").toString();
  EXPECT_TRUE(bookingKey.startsWith(QStringLiteral("key:"))) << bookingKey.toStdString();
  EXPECT_TRUE(ReceivedLog().contains(bookingKey));

  TMailList mails;
  EXPECT_EQ(m->LoadMails(QStringLiteral("RECEIVE"), &mails), 5);
  ASSERT_EQ(mails.Count(), 5);
  EXPECT_EQ(mails.GetItem(0)->Subject, cancel);  // newest first
  EXPECT_EQ(mails.GetItem(4)->Subject, QStringLiteral("番号なし1"));
  EXPECT_EQ(mails.GetItem(0)->Customer->ID(), 20);
  EXPECT_EQ(mails.GetItem(0)->Customer->GetFullName(), QStringLiteral("鈴木 一郎"));
  EXPECT_EQ(mails.GetItem(1)->Customer->ID(), 0);  // the stranger
  int bookings = 0;
  for (int i = 0; i < mails.Count(); ++i)
    if (mails.GetItem(i)->Subject == booking) {  // a customer of shop 1 is loaded with its shop
      ++bookings;
      EXPECT_EQ(mails.GetItem(i)->Customer->ID(), 10);
      EXPECT_EQ(FOUND(mails.GetItem(i)->Customer->Shop)->ID(), 1);
    }
  EXPECT_EQ(bookings, 1);
  EXPECT_EQ(mails.GetItem(1)->Body.first(), QStringLiteral("営業時間を教えてください。"));

  // A second receive stores nothing; a new mail alone is stored next time.
  m->ReceiveMails();
  EXPECT_EQ(m->LastStoredCount(), 0);
  EXPECT_EQ(Rows(), 5);
  peer.AddMessage(MbMake(MbOf(QStringLiteral("a@x.example"), QStringLiteral("shop@salon.example"), QStringLiteral("番号なし3"),
                          QStringLiteral("三通目\n"), QStringLiteral("utf-8"))));
  m->ReceiveMails();
  EXPECT_EQ(m->LastStoredCount(), 1);
  // The next start reads the list back (so the server is not asked for those mails again).
  ResetDataModules();
  EXPECT_EQ(GetDModuleMail()->ReceivedIDs().size(), 6);
  GetDModuleMail()->ReceiveMails();
  EXPECT_EQ(GetDModuleMail()->LastStoredCount(), 0);
  EXPECT_EQ(Rows(), 6);
  EXPECT_EQ(peer.MessageCount(), 6);  // nothing deleted on the server
}

// A long customer name is stored cut to its column's 50 bytes, never inside a character.
TEST_F(MailboxTest, ALongCustomerNameIsCutToItsColumn) {
  AddCustomer(1, 30, QString(20, u'あ'), QString(10, u'い'), QStringLiteral("long@mail.example"), QVariant());
  const QString subject = QStringLiteral("長い名前");
  peer.AddMessage(MbMake(MbOf(QStringLiteral("long@mail.example"), QStringLiteral("shop@salon.example"), subject,
                          QStringLiteral("本文\n"), QStringLiteral("utf-8"), QStringLiteral("<l1@mail.example>"))));
  TDModuleMail* m = GetDModuleMail();
  m->ReceiveMails();
  const QString cut = QString(20, u'あ') + u' ' + QString(4, u'い');  // 49 bytes
  EXPECT_EQ(Cell(subject, "CustomerName").toString(), cut);
  TMail mail;  // linked again by the page
  mail.MessageID = QStringLiteral("<l1@mail.example>");
  mail.From = QStringLiteral("long@mail.example");
  ASSERT_TRUE(m->MatchCustomer(&mail));
  f.Exec(QStringLiteral("UPDATE Mail_Box SET CustomerName = NULL"));
  EXPECT_TRUE(m->UpdateMailCustomer(&mail));
  EXPECT_EQ(Cell(subject, "CustomerName").toString(), cut);
}

TEST_F(MailboxTest, AMailMovedOnOnePcKeepsItsFolderWhenAnotherReceives) {
  AddStandardMails();
  GetDModuleMail()->ReceiveMails();
  TMail mail;
  mail.MessageID = QStringLiteral("<a1@mail.example>");
  mail.FolderID = QStringLiteral("FLD_20261216_100000000");
  mail.Status = 2;
  EXPECT_TRUE(GetDModuleMail()->MoveMail(&mail));
  EXPECT_TRUE(GetDModuleMail()->UpdateMailStatus(&mail));
  // The other PC: its own received list, empty.
  ResetDataModules();
  QFile::remove(f.File(QStringLiteral("mail_received.log")));
  GetDModuleMail()->ReceiveMails();
  EXPECT_EQ(GetDModuleMail()->LastStoredCount(), 0);
  EXPECT_EQ(Rows(), 5);
  EXPECT_EQ(Cell(QStringLiteral("ご予約の確認"), "FolderID").toString(), mail.FolderID);
  EXPECT_EQ(Cell(QStringLiteral("ご予約の確認"), "Status").toInt(), 2);
  EXPECT_EQ(GetDModuleMail()->ReceivedIDs().size(), 5);  // known now, so not asked again
}

TEST_F(MailboxTest, AMailThatCannotBeStoredIsTriedAgain) {
  peer.AddMessage(MbMake(MbOf(QStringLiteral("a@x.example"), QStringLiteral("shop@salon.example"), QStringLiteral("保存できない"),
                          QStringLiteral("本文\n"), QStringLiteral("utf-8"), QStringLiteral("<x1@x.example>"))));
  f.Exec(QStringLiteral("DROP TABLE Mail_Box"));
  f.Session().SchemaChanged();
  GetDModuleMail()->ReceiveMails();
  EXPECT_EQ(GetDModuleMail()->LastStoredCount(), 0);
  EXPECT_TRUE(GetDModuleMail()->ReceivedIDs().isEmpty());
  TDModuleNew creator(f.DataFolder(), [](const QString&) {}, {7, 1});
  creator.CreateTableIfMissing(QStringLiteral("Mail_Box.db"));
  GetDModuleMail()->ReceiveMails();
  EXPECT_EQ(GetDModuleMail()->LastStoredCount(), 1);
  EXPECT_EQ(Rows(), 1);
}

TEST_F(MailboxTest, RefusedLoginRaisesAndStoresNothing) {
  peer.AddMessage(MbMake(MbOf(QStringLiteral("a@x.example"), QStringLiteral("shop@salon.example"), QStringLiteral("件名"),
                          QStringLiteral("本文\n"), QStringLiteral("utf-8"), QStringLiteral("<y1@x.example>"))));
  Environment->SendMail.PopPassword = QStringLiteral("wrong");
  int ends = 0;
  GetDModuleMail()->OnReceiveEnd = [&] { ++ends; };
  try {
    GetDModuleMail()->ReceiveMails();
    ADD_FAILURE() << "a refused login received";
  } catch (const ENetError& e) {
    // Said as a refused login, not as a server that is down, and without libcurl's words.
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("受信メールサーバ（127.0.0.1）にユーザー名またはパスワードを拒否されました。")))
        << e.Message().toStdString();
    EXPECT_FALSE(e.Message().contains(QStringLiteral("denied"), Qt::CaseInsensitive));
  }
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(ends, 0);
}

TEST_F(MailboxTest, FoldersDustSentCopiesAndCustomerLinks) {
  TDModuleMail* m = GetDModuleMail();
  TMailFolder folder{QString(), QStringLiteral("予約"), QStringLiteral("FLD_1"), false, 1};
  EXPECT_EQ(m->SaveFolder(&folder), 0);
  folder.Caption = QStringLiteral("予約の連絡");
  EXPECT_EQ(m->SaveFolder(&folder), 0);  // the same row, edited
  TMailFolder child{QStringLiteral("FLD_1"), QStringLiteral("確認済み"), QStringLiteral("FLD_2"), false, 2};
  EXPECT_EQ(m->SaveFolder(&child), 0);
  TMailFolder nameless{QString(), QStringLiteral("名無し"), QString(), false, 1};
  EXPECT_EQ(m->SaveFolder(&nameless), -1);  // no folder number: not stored
  TMailFolderList folders;
  m->LoadFolders(&folders);
  ASSERT_EQ(folders.Count(), 5);
  EXPECT_EQ(folders.GetItem(0)->Caption, QStringLiteral("受信トレイ"));
  EXPECT_TRUE(FOUND(folders.FindDust())->Fixed);
  EXPECT_EQ(FOUND(folders.FindByID(QStringLiteral("FLD_1")))->Caption, QStringLiteral("予約の連絡"));
  EXPECT_EQ(folders.GetItem(4)->FolderID, QStringLiteral("FLD_2"));
  EXPECT_EQ(folders.GetItem(4)->ParentID, QStringLiteral("FLD_1"));

  // A sent copy: the customer from the recipient's address when the mail names none.
  TMail sent;
  sent.MessageID = QStringLiteral("SEND_20261216_100000123");
  sent.From = QStringLiteral("shop@salon.example");
  sent.To = QStringLiteral("HANAKO@mail.example");
  sent.Subject = QStringLiteral("ご来店ありがとうございました");
  sent.Body = QStringList{QStringLiteral("一行目"), QStringLiteral("二行目")};
  sent.ReceiveTime = EncodeDate(2026, 12, 16);
  EXPECT_TRUE(m->AddSentMail(&sent));
  EXPECT_TRUE(m->AddSentMail(&sent));  // filed again: one row
  EXPECT_EQ(Rows(), 1);
  const QString subject = sent.Subject;
  EXPECT_EQ(Cell(subject, "FolderID").toString(), QStringLiteral("SENDED"));
  EXPECT_EQ(Cell(subject, "CustomerKey").toString(), QStringLiteral("1-10"));
  EXPECT_EQ(Cell(subject, "Body").toString(), QStringLiteral("一行目\r\n二行目"));
  TMailList list;
  EXPECT_EQ(m->LoadMails(QStringLiteral("SENDED"), &list), 1);

  // Moved into the user folder, which is then deleted: the mail goes to the dust, the child
  // folder stays; emptying the dust removes it.
  sent.FolderID = QStringLiteral("FLD_1");
  EXPECT_TRUE(m->MoveMail(&sent));
  m->DeleteFolder(&folder);
  m->LoadFolders(&folders);
  EXPECT_EQ(folders.FindByID(QStringLiteral("FLD_1")), nullptr);
  EXPECT_NE(folders.FindByID(QStringLiteral("FLD_2")), nullptr);
  EXPECT_EQ(Cell(subject, "FolderID").toString(), QStringLiteral("DUST"));

  // Another customer linked by the page, then none.
  TMail linked;
  linked.MessageID = sent.MessageID;
  linked.From = QStringLiteral("ichiro@MAIL.EXAMPLE");
  EXPECT_TRUE(m->MatchCustomer(&linked));
  EXPECT_EQ(linked.Customer->GetCustomerKey(), QStringLiteral("2-20"));
  EXPECT_TRUE(m->UpdateMailCustomer(&linked));
  EXPECT_EQ(Cell(subject, "CustomerName").toString(), QStringLiteral("鈴木 一郎"));
  linked.Customer->SetID(0);
  EXPECT_TRUE(m->UpdateMailCustomer(&linked));
  EXPECT_TRUE(Cell(subject, "CustomerKey").isNull());
  TMail nobody;
  nobody.From = QStringLiteral("stranger@else.example");
  EXPECT_FALSE(m->MatchCustomer(&nobody));
  EXPECT_EQ(nobody.Customer->ID(), 0);

  EXPECT_TRUE(m->EmptyDust());
  EXPECT_EQ(Rows(), 0);
  // The customer map lives in memory only.
  EXPECT_FALSE(QFile::exists(f.File(QStringLiteral("customer_mails.txt"))));
}

// A sent copy keeps the customer it names, also customer number 1, whatever its address; a
// stranger's link is stored empty; an update that cannot be written is told, never reported
// as done.
TEST_F(MailboxTest, SentCopiesStrangersAndUpdatesThatFail) {
  AddCustomer(1, 1, QStringLiteral("一番"), QStringLiteral("様"), QStringLiteral("first@mail.example"), QVariant());
  AddCustomer(0, 3, QStringLiteral("店なし"), QStringLiteral("様"), QStringLiteral("noshop@mail.example"), QVariant());
  AddCustomer(1, 0, QStringLiteral("番号なし"), QStringLiteral("様"), QStringLiteral("nonumber@mail.example"), QVariant());
  TDModuleMail* m = GetDModuleMail();
  for (const char* address : {"noshop@mail.example", "nonumber@mail.example"}) {  // rows of no customer
    TMail from;
    from.From = QString::fromLatin1(address);
    EXPECT_FALSE(m->MatchCustomer(&from)) << address;
  }
  TMail sent;
  sent.From = QStringLiteral("first@mail.example");
  ASSERT_TRUE(m->MatchCustomer(&sent));
  ASSERT_EQ(sent.Customer->ID(), 1);
  sent.MessageID = QStringLiteral("SEND_20261216_120000001");
  sent.From = QStringLiteral("shop@salon.example");
  sent.To = QStringLiteral("hanako@mail.example");  // another customer's address
  sent.Subject = QStringLiteral("一番様へ");
  sent.ReceiveTime = EncodeDate(2026, 12, 16);
  EXPECT_TRUE(m->AddSentMail(&sent));
  EXPECT_EQ(Cell(sent.Subject, "CustomerKey").toString(), QStringLiteral("1-1"));
  EXPECT_TRUE(m->UpdateMailCustomer(&sent));  // linked again by the page: still customer 1
  EXPECT_EQ(Cell(sent.Subject, "CustomerKey").toString(), QStringLiteral("1-1"));
  TMail unnumbered;
  unnumbered.From = sent.From;
  unnumbered.To = sent.To;
  unnumbered.Subject = QStringLiteral("番号なし");
  unnumbered.ReceiveTime = sent.ReceiveTime;
  EXPECT_FALSE(m->AddSentMail(&unnumbered));  // a copy without a message number is not filed
  EXPECT_EQ(Rows(), 1);

  TMail stranger;
  stranger.MessageID = sent.MessageID;
  stranger.From = QStringLiteral("stranger@else.example");
  EXPECT_FALSE(m->MatchCustomer(&stranger));
  EXPECT_TRUE(m->UpdateMailCustomer(&stranger));
  EXPECT_TRUE(Cell(sent.Subject, "CustomerShopID").isNull());
  EXPECT_TRUE(Cell(sent.Subject, "CustomerKey").isNull());
  stranger.Customer->Shop = nullptr;  // a number without its shop links nobody
  stranger.Customer->SetID(5);
  EXPECT_TRUE(m->UpdateMailCustomer(&stranger));
  EXPECT_TRUE(Cell(sent.Subject, "CustomerKey").isNull());

  f.Exec(QStringLiteral("DROP TABLE Mail_Box"));
  f.Session().SchemaChanged();
  EXPECT_FALSE(m->MoveMail(&sent));
  EXPECT_FALSE(m->UpdateMailStatus(&sent));
  EXPECT_FALSE(m->UpdateMailCustomer(&stranger));
  // A folder that cannot be stored is told by the result, and its cause is in the error log.
  f.Exec(QStringLiteral("DROP TABLE Mail_Folder"));
  f.Session().SchemaChanged();
  TMailFolder folder{QString(), QStringLiteral("予約"), QStringLiteral("FLD_9"), false, 1};
  EXPECT_EQ(m->SaveFolder(&folder), -1);
  ASSERT_NE(ErrorLog, nullptr);
  ErrorLog->Flush();
  EXPECT_TRUE(FromCp932(ReadBytes(ErrorLog->FileName)).contains(QStringLiteral(" [Mail] フォルダの保存: ")));
}

TEST_F(MailboxTest, PopUseSslReceivesOverTlsAndChecksTheHostName) {
  TempFolder certs;
  ASSERT_TRUE(MakeTestCertificate(certs.Path(), QStringLiteral("localhost")));
  Pop3Peer tls(QStringLiteral("shop@salon.example"), QStringLiteral("pop-pw-1"), certs.File(QStringLiteral("cert.pem")),
               certs.File(QStringLiteral("key.pem")));
  ASSERT_GT(tls.Port(), 0) << tls.Log().toStdString();
  tls.AddMessage(MbMake(MbOf(QStringLiteral("a@x.example"), QStringLiteral("shop@salon.example"), QStringLiteral("暗号化"),
                         QStringLiteral("本文\n"), QStringLiteral("utf-8"), QStringLiteral("<t1@x.example>"))));
  SetPop3TrustedCertificates(certs.File(QStringLiteral("cert.pem")));
  struct Row {
    const char* name;
    bool ssl;
    QString host;
    bool works;
  } rows[] = {
      {"a name the certificate does not hold", true, QStringLiteral("127.0.0.1"), false},
      {"ssl on", true, QStringLiteral("localhost"), true},
  };
  for (const Row& r : rows) {
    UsePeer(tls.Port(), r.ssl, r.host);
    bool raised = false;
    try {
      GetDModuleMail()->ReceiveMails();
    } catch (const ENetError&) {
      raised = true;
    }
    EXPECT_EQ(raised, !r.works) << r.name;
    EXPECT_EQ(Rows(), r.works ? 1 : 0) << r.name;
  }
  SetPop3TrustedCertificates(QString());
}

TEST_F(MailboxTest, TheBounceHookReadsTheShopsMailbox) {
  peer.AddMessage(
      "From: MAILER-DAEMON@mx.example\r\nSubject: failure\r\nContent-Type: multipart/report; boundary=b\r\n\r\n"
      "--b\r\nContent-Type: text/plain\r\n\r\nsorry\r\n--b\r\nContent-Type: message/delivery-status\r\n\r\n"
      "Final-Recipient: rfc822; <Gone@Mail.Example>\r\nDiagnostic-Code: smtp; 550 5.1.1 unknown\r\n--b--\r\n");
  peer.AddMessage(MbMake(MbOf(QStringLiteral("friend@mail.example"), QStringLiteral("shop@salon.example"), QStringLiteral("こんにちは"),
                          QStringLiteral("Final-Recipient: rfc822; keep@mail.example\n"), QStringLiteral("utf-8"))));
  EXPECT_EQ(CollectBouncedAddresses(), QStringList{QStringLiteral("gone@mail.example")});
  EXPECT_EQ(peer.MessageCount(), 2);
}

// ---------------------------------------------------------------- cut transfers

// A mail whose RETR the server cuts halfway (libcurl takes the end of the connection for the
// mail's end) is neither stored nor recorded; the receive says so once, and the next receive
// stores the whole mail, once.
TEST_F(MailboxTest, ACutMailIsFetchedAgainAndStoredWholeOnce) {
  QString lines;
  for (int i = 1; i <= 120; ++i) lines += QStringLiteral("%1行目のご案内です。\n").arg(i);
  for (const char* cut : {"cut=2", "cutline=2"}) {
    SCOPED_TRACE(cut);
    TCustomerFolder& folder = f;
    folder.Exec(QStringLiteral("DELETE FROM Mail_Box"));
    QFile::remove(folder.File(QStringLiteral("mail_received.log")));
    ResetDataModules();
    const QString box = folder.File(QStringLiteral("pop3_") + QString::fromLatin1(cut).left(3 + (cut[3] == 'l' ? 4 : 0)));
    QDir().mkpath(box);
    Pop3ScriptPeer pop(box, QStringLiteral("shop@salon.example"), QStringLiteral("pop-pw-1"), {QString::fromLatin1(cut)});
    ASSERT_GT(pop.Port(), 0) << pop.Errors().constData();
    UsePeer(pop.Port(), false, QStringLiteral("127.0.0.1"));
    pop.AddMessage(MbMake(MbOf(QStringLiteral("a@x.example"), QStringLiteral("shop@salon.example"), QStringLiteral("一通目"),
                               QStringLiteral("短い本文\n"), QStringLiteral("utf-8"), QStringLiteral("<a1@x.example>"))));
    pop.AddMessage(MbMake(MbOf(QStringLiteral("b@x.example"), QStringLiteral("shop@salon.example"), QStringLiteral("長いお知らせ"),
                               lines, QStringLiteral("utf-8"), QStringLiteral("<b2@x.example>"))));
    int ends = 0;
    GetDModuleMail()->OnReceiveEnd = [&] { ++ends; };
    try {
      GetDModuleMail()->ReceiveMails();
      ADD_FAILURE() << "the cut mail was taken for whole";
    } catch (const EMailIncomplete& e) {
      EXPECT_EQ(e.Count, 1);
      EXPECT_TRUE(e.Message().contains(QStringLiteral("次の受信でもう一度受け取ります"))) << e.Message().toStdString();
    }
    EXPECT_EQ(ends, 1);  // the page refreshes its list before the message
    EXPECT_EQ(folder.Value(QStringLiteral("SELECT COUNT(*) FROM Mail_Box")).toInt(), 1);
    EXPECT_EQ(GetDModuleMail()->ReceivedIDs(),
              QStringList{folder.Value(QStringLiteral("SELECT ReferenceID FROM Mail_Box WHERE MessageID = '<a1@x.example>'")).toString()});

    GetDModuleMail()->ReceiveMails();
    EXPECT_EQ(GetDModuleMail()->LastIncompleteCount(), 0);
    EXPECT_EQ(GetDModuleMail()->LastStoredCount(), 1);
    const QString body =
        folder.Value(QStringLiteral("SELECT Body FROM Mail_Box WHERE MessageID = '<b2@x.example>'")).toString();
    EXPECT_TRUE(body.contains(QStringLiteral("120行目のご案内です。"))) << body.right(200).toStdString();
    GetDModuleMail()->ReceiveMails();
    EXPECT_EQ(GetDModuleMail()->LastStoredCount(), 0);
    EXPECT_EQ(folder.Value(QStringLiteral("SELECT COUNT(*) FROM Mail_Box")).toInt(), 2);
    EXPECT_EQ(pop.RetrCount(2), 1);
    GetDModuleMail()->OnReceiveEnd = nullptr;
    ResetDataModules();
  }
}

// A report cut halfway is not read: its first half may name a recipient without the status
// that follows (a temporary 421 would be taken for a failure). The staff are told once; the
// next reading takes the reports whole.
TEST_F(MailboxTest, ACutBounceReportIsNotReadAndIsToldOnce) {
  auto report = [](const QByteArray& to, const QByteArray& code, int pad) {
    return "From: MAILER-DAEMON@mx.example\r\nSubject: failure\r\nContent-Type: multipart/report; boundary=b\r\n\r\n"
           "--b\r\nContent-Type: text/plain\r\n\r\nsorry\r\n--b\r\nContent-Type: message/delivery-status\r\n\r\n"
           "Final-Recipient: rfc822; " + to + "\r\nAction: delayed\r\nDiagnostic-Code: smtp; " + code + " mailbox busy\r\n--b\r\n"
           "Content-Type: text/rfc822-headers\r\n\r\nX-Pad: " + QByteArray(pad, 'x') + "\r\n--b--\r\n";
  };
  // The 421 report padded so that its first half ends between its two lines.
  QByteArray busy;
  for (int pad = 1; pad < 2000 && busy.isEmpty(); ++pad) {
    const QByteArray r = report("later@mail.example", "421", pad);
    const qsizetype half = r.size() / 2, diag = r.indexOf("Diagnostic-Code");
    if (half > r.indexOf("later@mail.example\r\n") + 20 && half < diag) busy = r;
  }
  ASSERT_FALSE(busy.isEmpty());
  const QString box = f.File(QStringLiteral("pop3_bounce"));
  QDir().mkpath(box);
  Pop3ScriptPeer pop(box, QStringLiteral("shop@salon.example"), QStringLiteral("pop-pw-1"), {QStringLiteral("cut=1,2")});
  ASSERT_GT(pop.Port(), 0) << pop.Errors().constData();
  UsePeer(pop.Port(), false, QStringLiteral("127.0.0.1"));
  pop.AddMessage(report("gone@mail.example", "550", 10));
  pop.AddMessage(busy);
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::Message(mrOk));
  EXPECT_EQ(CollectBouncedAddresses(), QStringList());
  ASSERT_EQ(dialogs.Log().size(), 1);
  EXPECT_TRUE(dialogs.Log().first().Text.startsWith(QStringLiteral("エラーメールのうち 2 通は途中までしか届かなかった")))
      << dialogs.Log().first().Text.toStdString();
  EXPECT_EQ(CollectBouncedAddresses(), QStringList{QStringLiteral("gone@mail.example")});
  EXPECT_EQ(dialogs.Log().size(), 1);
}

// ---------------------------------------------------------------- what tells mails apart

// A mail as a probe crafts it: the header given line by line, no Message-ID when id is empty.
QByteArray MbRaw(const QString& id, const QString& subject, const QString& body) {
  QString m = QStringLiteral("From: a@x.example\r\nTo: shop@salon.example\r\nSubject: %1\r\n").arg(subject);
  if (!id.isEmpty()) m += QStringLiteral("Message-ID: %1\r\n").arg(id);
  m += QStringLiteral("Date: Tue, 15 Dec 2026 10:30:00 +0900\r\nContent-Type: text/plain; charset=utf-8\r\n"
                      "Content-Transfer-Encoding: 8bit\r\n\r\n%1\r\n")
           .arg(body);
  return m.toUtf8();
}

// Eight distinct mails of the probe: one Message-ID twice with other content, two IDs that
// agree in their first 100 characters, two mails without an ID under one UIDL, two plain ones.
const QString kMbLongID = QStringLiteral("<") + QString(100, u'a');
struct TMbCrafted {
  QString ID, Subject, LegacyID;
} const kMbCrafted[] = {
    {QStringLiteral("<dup@x.example>"), QStringLiteral("同じ番号1"), QStringLiteral("<dup@x.example>")},
    {QStringLiteral("<dup@x.example>"), QStringLiteral("同じ番号2"), QString()},
    {kMbLongID + QStringLiteral("1@x.example>"), QStringLiteral("長い番号1"), kMbLongID.left(100)},
    {kMbLongID + QStringLiteral("2@x.example>"), QStringLiteral("長い番号2"), QString()},
    {QString(), QStringLiteral("番号なし同じUIDL1"), QStringLiteral("UIDL_same")},
    {QString(), QStringLiteral("番号なし同じUIDL2"), QString()},
    {QStringLiteral("<n7@x.example>"), QStringLiteral("普通7"), QStringLiteral("<n7@x.example>")},
    {QStringLiteral("<n8@x.example>"), QStringLiteral("普通8"), QString()},
};

class MailboxKeyTest : public MailboxTest {
 protected:
  void StartCrafted(const QStringList& options) {
    const QString box = f.File(QStringLiteral("pop3_keys"));
    QDir().mkpath(box);
    pop = std::make_unique<Pop3ScriptPeer>(box, QStringLiteral("shop@salon.example"), QStringLiteral("pop-pw-1"),
                                           QStringList{QStringLiteral("uidl=5:same,6:same")} + options);
    ASSERT_GT(pop->Port(), 0) << pop->Errors().constData();
    UsePeer(pop->Port(), false, QStringLiteral("127.0.0.1"));
    for (const TMbCrafted& c : kMbCrafted) pop->AddMessage(MbRaw(c.ID, c.Subject, QStringLiteral("本文 ") + c.Subject));
  }
  int Subjects(const QString& subject) {
    return f.Value(QStringLiteral("SELECT COUNT(*) FROM Mail_Box WHERE Subject = ?"), {subject}).toInt();
  }
  void ExpectEachOnce() {
    EXPECT_EQ(Rows(), 8);
    for (const TMbCrafted& c : kMbCrafted) EXPECT_EQ(Subjects(c.Subject), 1) << c.Subject.toStdString();
  }
  std::unique_ptr<Pop3ScriptPeer> pop;
};

TEST_F(MailboxKeyTest, EightDistinctMailsAreEachStoredOnceOnEveryPc) {
  StartCrafted({});
  TDModuleMail* m = GetDModuleMail();
  m->ReceiveMails();
  EXPECT_EQ(m->LastStoredCount(), 8);
  ExpectEachOnce();
  // The Message-ID names the row while it fits and no other mail holds it.
  EXPECT_EQ(Cell(QStringLiteral("同じ番号1"), "MessageID").toString(), QStringLiteral("<dup@x.example>"));
  EXPECT_TRUE(Cell(QStringLiteral("同じ番号2"), "MessageID").toString().startsWith(QStringLiteral("MID_")));
  EXPECT_TRUE(Cell(QStringLiteral("長い番号1"), "MessageID").toString().startsWith(QStringLiteral("MID_")));
  EXPECT_EQ(Cell(QStringLiteral("普通7"), "MessageID").toString(), QStringLiteral("<n7@x.example>"));
  // Again on this PC, after a start, and on another PC of the shop (a list of its own): nothing.
  m->ReceiveMails();
  EXPECT_EQ(m->LastStoredCount(), 0);
  ResetDataModules();
  GetDModuleMail()->ReceiveMails();
  EXPECT_EQ(GetDModuleMail()->LastStoredCount(), 0);
  ResetDataModules();
  QFile::remove(f.File(QStringLiteral("mail_received.log")));
  GetDModuleMail()->ReceiveMails();
  EXPECT_EQ(GetDModuleMail()->LastStoredCount(), 0);
  ExpectEachOnce();
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(pop->RetrCount(n), 1) << "the other PC fetched mail " << n << " for nothing";
  // A mail the staff deleted for good stays deleted, after a start too.
  TMail gone;
  gone.MessageID = QStringLiteral("<n7@x.example>");
  gone.FolderID = TDModuleMail::GetDustFolderID();
  ASSERT_TRUE(GetDModuleMail()->MoveMail(&gone));
  ASSERT_TRUE(GetDModuleMail()->EmptyDust());
  ResetDataModules();
  GetDModuleMail()->ReceiveMails();
  EXPECT_EQ(GetDModuleMail()->LastStoredCount(), 0);
  EXPECT_EQ(Subjects(QStringLiteral("普通7")), 0);
  EXPECT_EQ(pop->RetrCount(7), 1);
}

// A server that gives one UIDL to two mails of one Message-ID (the seeded mails found it):
// that UIDL tells nothing apart, so their digests do.
TEST_F(MailboxKeyTest, OneUidlAndOneMessageIdForTwoMails) {
  const QString box = f.File(QStringLiteral("pop3_shared"));
  QDir().mkpath(box);
  Pop3ScriptPeer server(box, QStringLiteral("shop@salon.example"), QStringLiteral("pop-pw-1"), {QStringLiteral("uidl=1:w,2:w")});
  ASSERT_GT(server.Port(), 0) << server.Errors().constData();
  UsePeer(server.Port(), false, QStringLiteral("127.0.0.1"));
  server.AddMessage(MbRaw(QStringLiteral("<twice@x.example>"), QStringLiteral("一回目"), QStringLiteral("一")));
  server.AddMessage(MbRaw(QStringLiteral("<twice@x.example>"), QStringLiteral("二回目"), QStringLiteral("二")));
  GetDModuleMail()->ReceiveMails();
  EXPECT_EQ(GetDModuleMail()->LastStoredCount(), 2);
  EXPECT_EQ(Subjects(QStringLiteral("二回目")), 1);
  GetDModuleMail()->ReceiveMails();
  EXPECT_EQ(GetDModuleMail()->LastStoredCount(), 0);
}

// The list and the rows an earlier version left: each of its IDs stands for the first mail it
// fits, which it stored; the other mails of such an ID are received now, once.
TEST_F(MailboxKeyTest, TheListsAndRowsOfEarlierVersionsStillCount) {
  StartCrafted({});
  for (bool withList : {true, false}) {
    SCOPED_TRACE(withList ? "this PC's list" : "another PC: the rows only");
    f.Exec(QStringLiteral("DELETE FROM Mail_Box"));
    QStringList list;
    for (const TMbCrafted& c : kMbCrafted) {
      if (c.LegacyID.isEmpty()) continue;
      list << c.LegacyID.toLower();
      f.Exec(QStringLiteral("INSERT INTO Mail_Box (ShopID, MessageID, \"From\", FolderID, Status, ReceiveTime, Subject) "
                            "VALUES (1, ?, 'a@x.example', 'FLD_1', 2, 46000, ?)"),
             {c.LegacyID, c.Subject});
    }
    QFile::remove(f.File(QStringLiteral("mail_received.log")));
    if (withList) WriteBytes(f.File(QStringLiteral("mail_received.log")), (list.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    ResetDataModules();
    GetDModuleMail()->ReceiveMails();
    EXPECT_EQ(GetDModuleMail()->LastStoredCount(), 4);
    ExpectEachOnce();
    // The earlier rows keep what the staff did with them, and the list holds keys only now.
    EXPECT_EQ(Cell(QStringLiteral("同じ番号1"), "FolderID").toString(), QStringLiteral("FLD_1"));
    EXPECT_EQ(Cell(QStringLiteral("同じ番号1"), "Status").toInt(), 2);
    for (const QString& id : GetDModuleMail()->ReceivedIDs()) EXPECT_TRUE(id.startsWith(QStringLiteral("key:"))) << id.toStdString();
    GetDModuleMail()->ReceiveMails();
    EXPECT_EQ(GetDModuleMail()->LastStoredCount(), 0);
    ResetDataModules();
  }
}

// A server that reports a mail of 99,999,999,999 bytes: that mail is skipped (logged, told
// once), the others are received; the next receive tells nothing again.
TEST_F(MailboxKeyTest, AMailOverTheSizeIsSkippedToldOnceAndTheRestReceived) {
  StartCrafted({QStringLiteral("size=2:99999999999")});
  TDModuleMail* m = GetDModuleMail();
  int ends = 0;
  m->OnReceiveEnd = [&] { ++ends; };
  try {
    m->ReceiveMails();
    ADD_FAILURE() << "nothing told";
  } catch (const EMailIncomplete& e) {
    EXPECT_EQ(e.TooLarge, 1);
    EXPECT_EQ(e.Count, 0);
    EXPECT_TRUE(e.Message().contains(QStringLiteral("大きすぎる（50 MB を超える）"))) << e.Message().toStdString();
  }
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(m->LastStoredCount(), 7);
  EXPECT_EQ(Subjects(QStringLiteral("同じ番号2")), 0);
  EXPECT_EQ(pop->RetrCount(2), 0) << "never asked for";
  m->ReceiveMails();
  EXPECT_EQ(m->LastStoredCount(), 0);
  EXPECT_EQ(m->LastTooLargeCount(), 0);
  m->OnReceiveEnd = nullptr;
}

// The bound itself: a mail of exactly the size taken is received, one byte more is not.
TEST_F(MailboxKeyTest, TheSizeBoundTakesAMailOfItsOwnSize) {
  StartCrafted({});
  const qint64 size = MbRaw(kMbCrafted[6].ID, kMbCrafted[6].Subject, QStringLiteral("本文 ") + kMbCrafted[6].Subject).size();
  struct {
    qint64 Bound;
    bool Stored;
  } const rows[] = {{size - 1, false}, {size, true}, {size + 1, true}};
  for (const auto& row : rows) {
    f.Exec(QStringLiteral("DELETE FROM Mail_Box"));
    ResetDataModules();  // (the module writes its list when it goes)
    QFile::remove(f.File(QStringLiteral("mail_received.log")));
    GetDModuleMail()->MaxMailBytes = row.Bound;
    try {
      GetDModuleMail()->ReceiveMails();
    } catch (const EMailIncomplete&) {
    }
    EXPECT_EQ(Subjects(kMbCrafted[6].Subject), row.Stored ? 1 : 0) << row.Bound - size;
  }
  ResetDataModules();
}

// The same bound on what arrives: the server lists mail 7 as 10 bytes. One byte over the
// bound stops the transfer there (nothing stored, told as too large once); the mail's own size
// and more are received.
TEST_F(MailboxKeyTest, TheSizeBoundHoldsForWhatArrivesWhateverTheListSays) {
  StartCrafted({QStringLiteral("size=7:10")});
  const qint64 size = MbRaw(kMbCrafted[6].ID, kMbCrafted[6].Subject, QStringLiteral("本文 ") + kMbCrafted[6].Subject).size();
  struct {
    qint64 Bound;
    bool Stored;
  } const rows[] = {{size - 1, false}, {size, true}, {size + 1, true}};
  for (const auto& row : rows) {
    f.Exec(QStringLiteral("DELETE FROM Mail_Box"));
    ResetDataModules();
    QFile::remove(f.File(QStringLiteral("mail_received.log")));
    GetDModuleMail()->MaxMailBytes = row.Bound;
    int tooLarge = 0;
    try {
      GetDModuleMail()->ReceiveMails();
    } catch (const EMailIncomplete& e) {
      tooLarge = e.TooLarge;
      EXPECT_EQ(e.Count, 0) << row.Bound - size;
    }
    EXPECT_EQ(Subjects(kMbCrafted[6].Subject), row.Stored ? 1 : 0) << row.Bound - size;
    // Every mail over the bound is told: mail 7 by what arrived, the others by their size.
    int over = 0;
    for (const TMbCrafted& c : kMbCrafted)
      if (MbRaw(c.ID, c.Subject, QStringLiteral("本文 ") + c.Subject).size() > row.Bound) ++over;
    EXPECT_EQ(tooLarge, over) << row.Bound - size;
    if (!row.Stored) {
      // Told once: the next receive neither fetches nor tells it again.
      GetDModuleMail()->ReceiveMails();
      EXPECT_EQ(Subjects(kMbCrafted[6].Subject), 0);
      EXPECT_EQ(GetDModuleMail()->LastTooLargeCount(), 0);
    }
  }
  ResetDataModules();
}

// Another PC stores a mail while this one fetches it: a row of the shop under the mail's key,
// or an earlier version's row under its Message-ID, is that mail's (kept as it stands, not
// stored again, not counted here); a row of another shop is not.
TEST_F(MailboxKeyTest, AMailStoredElsewhereWhileFetchedIsStoredOnce) {
  StartCrafted({QStringLiteral("retrsql=7:") + f.Session().FileName()});
  GetDModuleMail()->ReceiveMails();
  const QString key = Cell(QStringLiteral("普通7"), "ReferenceID").toString();
  ASSERT_TRUE(key.startsWith(QStringLiteral("key:"))) << key.toStdString();
  struct {
    int Shop;
    const char* Reference;  // nullptr: NULL; "key": the mail's key
    const char* MessageID;
    bool Taken;  // the shop's row of the mail is the one the other PC stored
  } const rows[] = {
      {1, "key", "MID_other", true},     {2, "key", "MID_other", false},
      {1, nullptr, "<n7@x.example>", true}, {1, "", "<n7@x.example>", true},
      {2, nullptr, "<n7@x.example>", false}, {1, "key:else", "<n7@x.example>", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "shop " << row.Shop << " reference " << (row.Reference ? row.Reference : "NULL"));
    f.Exec(QStringLiteral("DELETE FROM Mail_Box"));
    ResetDataModules();
    QFile::remove(f.File(QStringLiteral("mail_received.log")));
    const QString reference = !row.Reference ? QStringLiteral("NULL")
                              : QLatin1String(row.Reference) == QLatin1String("key") ? QStringLiteral("'%1'").arg(key)
                                                                                      : QStringLiteral("'%1'").arg(QLatin1String(row.Reference));
    WriteBytes(pop->Dir() + QStringLiteral("/retr.sql"),
               QStringLiteral("INSERT INTO Mail_Box (ShopID, MessageID, \"From\", FolderID, Status, ReceiveTime, Subject, ReferenceID) "
                              "VALUES (%1, '%2', 'a@x.example', 'FLD_9', 2, 46000, '普通7', %3);")
                   .arg(row.Shop)
                   .arg(QLatin1String(row.MessageID))
                   .arg(reference)
                   .toUtf8());
    GetDModuleMail()->ReceiveMails();
    EXPECT_FALSE(QFile::exists(pop->Dir() + QStringLiteral("/retr.sql"))) << pop->Errors().constData();
    EXPECT_EQ(GetDModuleMail()->LastStoredCount(), row.Taken ? 7 : 8);
    EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Mail_Box WHERE ShopID = 1 AND ReferenceID = ?"), {key}).toInt(), 1);
    EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Mail_Box WHERE ShopID = 1 AND ReferenceID = ? AND FolderID = 'FLD_9'"), {key})
                  .toInt(),
              row.Taken ? 1 : 0);
    EXPECT_EQ(Rows(), 9 - (row.Taken ? 1 : 0));
  }
  ResetDataModules();
}

// ---------------------------------------------------------------- seeded mails

// Mails from a seeded random generator: Message-IDs missing, repeated, longer than their
// column; encoded words and parts in declared, wrong and unknown charsets; broken Base64 and
// quoted-printable; nested and unclosed multiparts; attachments. Each carries "X-Fuzz: n".
class TMbGenerator {
 public:
  explicit TMbGenerator(quint32 seed) : FRandom(seed) {}
  QByteArray Next(int n) {
    QByteArray m = "From: " + Pick({"a@x.example", "Hanako@MAIL.example", "\"=?utf-8?B?5bGx55Sw?=\" <ichiro@mail.example>",
                                    "broken <", ""}) +
                   "\r\nTo: shop@salon.example\r\nX-Fuzz: " + QByteArray::number(n) + "\r\n";
    switch (Int(0, 5)) {
      case 0: break;  // no Message-ID
      case 1: m += "Message-ID: <same@x.example>\r\n"; break;
      case 2: m += "Message-ID: <" + QByteArray(Int(95, 130), 'b') + "@x.example>\r\n"; break;
      default: m += "Message-ID: <f" + QByteArray::number(Int(0, 40)) + "@x.example>\r\n"; break;
    }
    m += "Subject: " + Words() + "\r\nDate: " + Pick({"Tue, 15 Dec 2026 10:30:00 +0900", "yesterday", ""}) + "\r\n";
    m += Part(0);
    return m;
  }

 private:
  int Int(int low, int high) { return static_cast<int>(FRandom.bounded(low, high + 1)); }
  QByteArray Pick(std::initializer_list<const char*> items) {
    const int i = Int(0, static_cast<int>(items.size()) - 1);
    return QByteArray(*(items.begin() + i));
  }
  QByteArray Charset() { return Pick({"utf-8", "iso-2022-jp", "shift_jis", "euc-jp", "us-ascii", "iso-8859-1", "x-unknown", ""}); }
  QByteArray Text() {
    static const char* const texts[] = {"ご予約の確認です", "営業時間を教えてください", "plain text", "半角ｶﾀｶﾅ"};
    const QString t = QString::fromUtf8(texts[Int(0, 3)]);
    switch (Int(0, 3)) {
      case 0: return t.toUtf8();
      case 1: return ToCp932(t);
      case 2: {
        QByteArray b = t.toUtf8();
        if (!b.isEmpty()) b[Int(0, static_cast<int>(b.size()) - 1)] = static_cast<char>(Int(0x80, 0xFF));
        return b;
      }
      default: return QByteArray(Int(0, 300), static_cast<char>(Int(1, 255)));
    }
  }
  QByteArray Words() {
    QByteArray out;
    const int words = Int(0, 3);
    for (int i = 0; i < words; ++i) {
      if (Int(0, 1)) out += "=?" + Charset() + "?B?" + Text().toBase64().left(Int(0, 40)) + "?= ";
      else out += "=?" + Charset() + "?Q?=E3=81=8" + QByteArray(1, static_cast<char>(Int(0x20, 0x7E))) + "?= ";
    }
    return out + Text().left(20);
  }
  QByteArray Body(const QByteArray& encoding) {
    const QByteArray text = Text();
    if (encoding == "base64") {
      QByteArray b = text.toBase64();
      if (Int(0, 2) == 0 && !b.isEmpty()) b.insert(Int(0, static_cast<int>(b.size())), "!*");
      return b + "\r\n";
    }
    if (encoding == "quoted-printable") {
      QByteArray q;
      for (char c : text) q += QByteArray("=") + QByteArray(1, c).toHex().toUpper();
      if (Int(0, 1) && q.size() > 2) q.chop(Int(1, 2));  // a cut escape
      return q + "=\r\n" + (Int(0, 1) ? "=ZZ" : "") + "\r\n";
    }
    return text + "\r\n";
  }
  QByteArray Part(int depth) {
    if (depth < 3 && Int(0, 3) == 0) {
      const QByteArray boundary = "b" + QByteArray::number(Int(0, 99));
      QByteArray m = "Content-Type: multipart/" + Pick({"mixed", "alternative"}) + (Int(0, 5) ? "; boundary=" + boundary : "") +
                     "\r\n\r\n";
      const int parts = Int(0, 3);
      for (int i = 0; i < parts; ++i) {
        QByteArray inner = Part(depth + 1);
        m += "--" + boundary + "\r\n" + inner;
      }
      if (Int(0, 3)) m += "--" + boundary + "--\r\n";
      return m;
    }
    const QByteArray encoding = Pick({"7bit", "8bit", "base64", "quoted-printable", "x-uuencode"});
    QByteArray h = "Content-Type: " + Pick({"text/plain", "text/html", "application/pdf", "image/png"});
    const QByteArray charset = Charset();
    if (!charset.isEmpty()) h += "; charset=" + charset;
    h += "\r\nContent-Transfer-Encoding: " + encoding + "\r\n";
    if (Int(0, 3) == 0) h += "Content-Disposition: attachment; filename*=utf-8''%E8%A6%8B%E7%A9%8D.pdf\r\n";
    return h + "\r\n" + Body(encoding);
  }

  QRandomGenerator FRandom;
};

long MbPeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

TEST_F(MailboxKeyTest, SeededMailsAreReadAndEachStoredOnceWithoutCrash) {
  const quint32 seed = qEnvironmentVariableIsSet("VESMAR_FUZZ_SEED") ? qEnvironmentVariableIntValue("VESMAR_FUZZ_SEED") : 154;
  const int count = qEnvironmentVariableIsSet("VESMAR_FUZZ_COUNT") ? qEnvironmentVariableIntValue("VESMAR_FUZZ_COUNT") : 1500;
  TMbGenerator generator(seed);
  // The reader: every mail reads, its parts decode, nothing raises.
  for (int n = 0; n < count; ++n) {
    const QByteArray raw = generator.Next(n);
    try {
      const TMimeMessage m = TMimeMessage::Parse(raw, 0);
      for (const TMimePart& part : m.Parts) (void)part.Text();
      (void)DecodeMailText(m.RawHeader, {});
    } catch (const std::exception& e) {
      ADD_FAILURE() << "seed " << seed << " mail " << n << ": " << e.what();
    }
  }
  // The store: some of them through the server, several under one UIDL.
  const QString box = f.File(QStringLiteral("pop3_fuzz"));
  QDir().mkpath(box);
  const int stored = 60;
  Pop3ScriptPeer server(box, QStringLiteral("shop@salon.example"), QStringLiteral("pop-pw-1"),
                        {QStringLiteral("uidl=3:u,4:u,5:u,9:v,10:v")});
  ASSERT_GT(server.Port(), 0) << server.Errors().constData();
  UsePeer(server.Port(), false, QStringLiteral("127.0.0.1"));
  QList<QByteArray> sent;
  for (int n = 0; n < stored; ++n) server.AddMessage(sent.emplace_back(generator.Next(n)));
  try {
    GetDModuleMail()->ReceiveMails();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "seed " << seed << ": " << e.what();
  }
  for (int n = 0; n < stored; ++n)
    EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Mail_Box WHERE Header LIKE ?"), {QStringLiteral("%X-Fuzz: %1\r%").arg(n)}).toInt(), 1)
        << "seed " << seed << " mail " << n << ":\n" << sent[n].left(2000).constData() ;
  GetDModuleMail()->ReceiveMails();
  EXPECT_EQ(GetDModuleMail()->LastStoredCount(), 0);
  EXPECT_LT(MbPeakMegabytes(), 2048) << "memory stays bounded";
}

}  // namespace
}  // namespace vesmar::test
