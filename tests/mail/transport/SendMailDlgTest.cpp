// The send dialog, the mail settings and the campaign send against a loopback SMTP server
// (aiosmtpd, plain and TLS from the first byte with a certificate made by openssl) and a
// POP3 server (dovecot), on a real data folder.
#include "../campaigns/CampaignFolder.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/DModuleMaintenance.h"
#include "database/DModuleNew.h"
#include "mail/campaigns/VesmarActions.h"
#include "mail/campaigns/VesmarMailAddressDlg.h"
#include "mail/transport/VesmarMailDm.h"
#include "mail/campaigns/VesmarMailConfigFm.h"
#include "mail/transport/VesmarMailUtils.h"
#include "mail/campaigns/VesmarSendMailDlg.h"
#include "platform/db/DbSession.h"
#include "platform/inifile/IniFiles.h"
#include "platform/net/SmtpClient.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/StringList.h"
#include "support/NetPeers.h"
#include "ui/controls/CheckGroupBox.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <string_view>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// The login every SMTP peer here is started with and SetUp puts into the settings; the user name
// is also the sender address. A test of a refused login changes only the side of the settings.
const QString SmUser = QStringLiteral("shop@salon.example");
const QString SmPassword = QStringLiteral("smtp-pw-77");

// Lets the Python script mail_decode.py take the stored mail apart, so that the headers and the
// body are judged by a decoder other than the program's own. A script that fails is a test failure
// by itself, and output that is not JSON gives an empty object. VESMAR_SOURCE_DIR has to be set,
// as the script is found through it.
QJsonObject SmDecode(const QString& file) {
  const ProcessResult r = RunProgram(QStringLiteral("/usr/bin/python3"),
                                     {qEnvironmentVariable("VESMAR_SOURCE_DIR") + QStringLiteral("/tests/support/mail_decode.py"), file});
  EXPECT_EQ(r.ExitCode, 0) << r.Err.constData();
  return QJsonDocument::fromJson(r.Out).object();
}

// Cuts the mail after the line break of its last header: the blank line is found at its first CR,
// and 2 more bytes keep that line break. A search for a header together with its line break
// therefore also finds the last one. "A: 1", a blank line and a text give the 6 bytes of "A: 1"
// and its break.
QByteArray SmHead(const QByteArray& mail) { return mail.left(mail.indexOf("\r\n\r\n") + 2); }

// The fixture gives each test a data folder, a mailbox folder for the SMTP peer and an answer
// script for the dialogs. The send dialog and Environment are shared by the tests of the process,
// so SetUp sets the values a test starts from, and TearDown takes back the certificate and log
// names that point into the test's folder.
class SendMailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TDModuleNew creator(f.Customers().DataFolder(), [](const QString&) {}, {7, 1});
    // Only the mail tables are made here; a test that needs others makes them itself. One test
    // runs SetUp again for each of its rows, so tables that exist have to stay as they are.
    for (const char* t : {"Mail_Box.db", "Mail_Folder.db"}) creator.CreateTableIfMissing(QString::fromLatin1(t));
    QDir().mkpath(box);
    QDir().mkpath(f.Customers().File(QStringLiteral("log")));
    Environment->LogDir = f.Customers().File(QStringLiteral("log/"));
    Environment->TempDir = f.Customers().Path() + u'/';
    GetSendMailDlg()->SetLogFileName(LogFile());
    GetSendMailDlg()->SetBodyMode(0);
    TSendMailEnv& env = Environment->SendMail;
    // The whole record is set back first, so a flag that an earlier test switched on, such as TLS
    // or BCC, does not stay on. The SMTP port is not set here, as it is known only once a peer
    // runs; Use fills it in.
    env = TSendMailEnv();
    env.FromName = QStringLiteral("ヘアサロン銀座");
    env.FromAddress = SmUser;
    env.SMTPServer = QStringLiteral("127.0.0.1");
    env.EnabledSMTPAuth = true;
    env.SMTPUserName = SmUser;
    env.SMTPPassword = SmPassword;
    env.PopPortNo = 110;
    env.MaxLogSize = 2097152;
    // A dialog that no answer was queued for fails the test and names its text, so an unexpected
    // question cannot go by unseen.
    dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << "unscripted: " << q.toStdString(); };
  }
  void TearDown() override {
    SetSmtpTrustedCertificates(QString());
    GetSendMailDlg()->SetLogFileName(QString());
  }
  // Has to come after the peer is started and after SetUp, which resets the record and with it the
  // port. Host and login already match.
  void Use(const SmtpPeer& peer) { Environment->SendMail.SMTPPortNo = peer.Port(); }
  QString LogFile() { return f.Customers().File(QStringLiteral("log/SMTP.log")); }
  // The peer numbers the mails from 0 in the order it takes them, with three digits: Eml(7) is
  // 007.eml. The .rcpt file of the same number holds the recipients of the envelope, one a line,
  // and so shows a BCC address that the mail itself leaves out.
  QString Eml(int n) const { return box + QStringLiteral("/%1.eml").arg(n, 3, 10, QChar(u'0')); }
  QByteArray Rcpt(int n) const { return ReadBytes(box + QStringLiteral("/%1.rcpt").arg(n, 3, 10, QChar(u'0'))); }
  // Sends without opening the composer, which a true in place of the false would do. The address
  // and the subject are copies made for the call, while body goes through by reference because the
  // dialog writes the text it sent back into it.
  bool Send(QString to, QString subject, QString& body) { return GetSendMailDlg()->SendMail(to, subject, false, body); }
  // The interactive composer: the texts typed, 送信 clicked, the question answered.
  // answer: the question the click brings (send? subject too long? bad address?).
  bool Compose(const QString& to, const QString& subject, int answer) {
    // The form's driver is queued before the question's answer because the form opens first and
    // the question comes up inside its click. The driver runs within ComposeNew below, while the
    // parameters it holds by reference still exist.
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& dlg = static_cast<TSendMailDlg&>(form);
      dlg.EBoxTo->setText(to);
      dlg.EBoxSubject->setText(subject);
      dlg.MemoBody->setPlainText(QStringLiteral("本文"));
      dlg.ButtonOK->Click();
      // The result is read from ButtonCancel, the button that is left after a send, so it tells
      // whether a mail went out: Compose gives true after a send and false after a refusal.
      return dlg.ButtonCancel->ModalResult();
    }));
    dialogs.Push(TDialogAnswer::Message(answer));
    return GetSendMailDlg()->ComposeNew();
  }

  TCampaignFolder f;
  TScriptedDialogs dialogs;
  // Made from f, so it has to stay declared after it: members are initialised in the order of
  // their declaration.
  QString box = f.Customers().File(QStringLiteral("box"));
};

// ---------------------------------------------------------------- one mail

TEST_F(SendMailTest, TheMessageAsTheServerReceivesIt) {
  SmtpPeer peer(box, SmUser, SmPassword);
  ASSERT_GT(peer.Port(), 0) << peer.Errors().constData();
  Use(peer);
  TSendMailEnv& env = Environment->SendMail;
  env.EnabledBCC = true;
  env.BCC = QStringLiteral("copy@salon.example");
  env.EnabledSignature = true;
  env.Signature = QStringLiteral("銀座店\r\n03-1111-2222");
  QString body = QStringLiteral("ご予約ありがとうございます。");
  // The address text may hold several recipients, separated by a semicolon here and by a comma in
  // the header the server gets. The half-width kana of the subject go out full-width, while the
  // copy in the sent folder keeps the subject as typed.
  ASSERT_TRUE(Send(QStringLiteral("a@x.example;b@y.example"), QStringLiteral("ご予約の確認ｶﾞｲﾄﾞ"), body));
  // The caller gets the body as sent: body, line break, signature, one blank.
  EXPECT_EQ(body, QStringLiteral("ご予約ありがとうございます。\r\n銀座店\r\n03-1111-2222 "));
  // The BCC address is a recipient of the envelope only. The server needs it there to deliver the
  // copy, and the check for Bcc below looks that no header tells the other recipients about it.
  EXPECT_EQ(Rcpt(0), QByteArray("a@x.example\nb@y.example\ncopy@salon.example"));
  const QByteArray head = SmHead(ReadBytes(Eml(0)));
  EXPECT_TRUE(head.contains("\r\nSubject: =?ISO-2022-JP?B?")) << head.constData();
  EXPECT_TRUE(head.contains("Content-Type: text/plain; charset=\"ISO-2022-JP\"\r\n"));
  // ISO-2022-JP writes Japanese in bytes below 128, so the body can go out as 7bit without base64;
  // body_raw_is_7bit below checks the bytes themselves.
  EXPECT_TRUE(head.contains("Content-Transfer-Encoding: 7bit\r\n"));
  EXPECT_TRUE(head.contains("\r\nX-Mailer: VESMAR\r\n"));
  EXPECT_TRUE(head.contains("From: =?ISO-2022-JP?B?"));
  EXPECT_FALSE(head.contains("Bcc")) << head.constData();
  EXPECT_FALSE(head.contains("Message-ID:"));
  const QJsonObject mail = SmDecode(Eml(0));
  EXPECT_EQ(mail[u"subject"].toString(), QStringLiteral("ご予約の確認ガイド"));  // half-width kana made full-width
  EXPECT_EQ(mail[u"from"].toString(), QStringLiteral("ヘアサロン銀座 <shop@salon.example>"));
  EXPECT_EQ(mail[u"to"].toString(), QStringLiteral("a@x.example, b@y.example"));
  EXPECT_TRUE(mail[u"body_raw_is_7bit"].toBool());
  EXPECT_EQ(mail[u"body"].toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
            QStringLiteral("ご予約ありがとうございます。\n銀座店\n03-1111-2222 \n"));
  EXPECT_EQ(GetSendMailDlg()->LabelResult->text(), QStringLiteral("メールの送信が完了しました"));
  EXPECT_FALSE(GetSendMailDlg()->PanelSendMail->isHidden());
  EXPECT_TRUE(GetSendMailDlg()->PanelSendCustomers->isHidden());
  EXPECT_EQ(GetSendMailDlg()->GaugeSend->value(), GetSendMailDlg()->GaugeSend->maximum());
  // The copy in the sent folder.
  EXPECT_EQ(f.Rows(QStringLiteral("SELECT FolderID, \"To\", Subject, \"From\" FROM Mail_Box")),
            QStringList{QStringLiteral("SENDED|a@x.example;b@y.example|ご予約の確認ｶﾞｲﾄﾞ|shop@salon.example")});

  // Without the signature the body gets the blank only; BCC off sends no copy.
  env.EnabledSignature = false;
  env.EnabledBCC = false;
  body = QStringLiteral("本文");
  ASSERT_TRUE(Send(QStringLiteral("a@x.example"), QStringLiteral("件名"), body));
  EXPECT_EQ(body, QStringLiteral("本文 "));
  EXPECT_EQ(Rcpt(1), QByteArray("a@x.example"));
}

// The daily summary mail through the send dialog as the shell installs it: the server gets
// the body the analysis module built, and the mail is filed.
TEST_F(SendMailTest, TheDailySummaryMailArrivesAsBuilt) {
  SmtpPeer peer(box, SmUser, SmPassword);
  ASSERT_GT(peer.Port(), 0) << peer.Errors().constData();
  Use(peer);
  TDModuleNew creator(f.Customers().DataFolder(), [](const QString&) {}, {7, 1});
  for (const char* t : {"Slip_R.db", "Slip_V.db", "D_Visit.db", "SummaryMailLog.db"}) creator.CreateTableIfMissing(QString::fromLatin1(t));
  const TDateTime day = EncodeDate(2024, 5, 3);
  TDbSession::ForFolder(f.Customers().DataFolder())
      ->ExecNative(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerTypeID, TechSalesWithoutTax, "
                                  "ItemSalesWithoutTax, TotalSalesWithoutTax, IsClaim, IsShopCustomer, TechCount, "
                                  "TaxType, TaxRate) VALUES (1, 1, ?, 1, 5000, 0, 5000, 0, 0, 1, 1, 0.1)"),
                   {day});
  // The true makes SendMail open the composer with the values filled in, which the driver below
  // then checks and sends. The sender is a hook that outlives the test, so it is taken out again
  // below before the first assertion that could leave the test.
  SetSummaryMailSender(
      [](QString& to, QString& subject, QString& body) { return GetSendMailDlg()->SendMail(to, subject, true, body); });
  TSummaryMailEnv settings;
  LoadSummaryMailEnv(settings);
  settings.LastAddress = QStringLiteral("owner@salon.example");
  SaveSummaryMailEnv(settings);
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TSendMailDlg&>(form);
    EXPECT_EQ(dlg.EBoxTo->text(), QStringLiteral("owner@salon.example"));
    EXPECT_EQ(dlg.EBoxSubject->text(), QStringLiteral("全店合計(5/3)"));
    dlg.ButtonOK->Click();
    return dlg.ButtonCancel->ModalResult();
  }));
  dialogs.Push(TDialogAnswer::Message(mrYes));
  const bool sent = OfferSummaryMail(nullptr, day);
  SetSummaryMailSender({});
  ASSERT_TRUE(sent);
  // Built a second time from the same slip, so the mail is compared with what the analysis module
  // gives and not with a text kept in the test. The one slip holds 5000 of technical sales,
  // printed as 5,000.
  const QString built = GetDModuleAnalyze()->BuildSummaryMailBody(nullptr, day);
  EXPECT_TRUE(built.contains(QStringLiteral("\r\n技術売上:5,000\r\n"))) << built.toStdString();
  const QJsonObject mail = SmDecode(Eml(0));
  EXPECT_EQ(mail[u"subject"].toString(), QStringLiteral("全店合計(5/3)"));
  // The dialog ends a plain body with its blank line (no signature here).
  EXPECT_EQ(mail[u"body"].toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toStdString(),
            QString(built).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toStdString() + " \n");
  EXPECT_EQ(TDbSession::ForFolder(f.Customers().DataFolder())
                ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM SummaryMailLog"))
                .toInt(),
            1);
  ResetDataModules();
}

TEST_F(SendMailTest, ARefusedMailIsReportedInRedAndNotFiled) {
  SmtpPeer peer(box, SmUser, SmPassword, {QStringLiteral("refuse=gone@x.example")});
  ASSERT_GT(peer.Port(), 0);
  Use(peer);
  QString body = QStringLiteral("本文");
  EXPECT_FALSE(Send(QStringLiteral("gone@x.example"), QStringLiteral("件名"), body));
  const QLabel* result = GetSendMailDlg()->LabelResult;
  EXPECT_TRUE(result->text().startsWith(
      QStringLiteral("メールの送信に失敗しました\r\n\r\n送信メールサーバがメールを受け付けませんでした（応答 550）。\r\n"
                     "宛先のメールアドレスを確かめてください。")))
      << result->text().toStdString();
  EXPECT_TRUE(result->styleSheet().contains(QStringLiteral("red")));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Mail_Box")).toInt(), 0);
  // A recipient the address check refuses never reaches the server.
  EXPECT_FALSE(Send(QStringLiteral("a@x.example, b@x"), QStringLiteral("件名"), body));
  // One bad address stops the whole mail, the good one before it included, and only the bad one is
  // named. The session count of 1 belongs to the first mail.
  EXPECT_EQ(result->text(), QStringLiteral("メールの送信に失敗しました\r\n\r\nメールアドレスが正しくありません：b@x"));
  EXPECT_EQ(peer.Sessions(), 1);
}

TEST_F(SendMailTest, HtmlModeSendsTextHtmlAndTheWindowKeepsPainting) {
  SmtpPeer peer(box, SmUser, SmPassword);
  ASSERT_GT(peer.Port(), 0);
  Use(peer);
  GetSendMailDlg()->SetBodyMode(1);
  // A timer due now fires during the transfer: the window keeps painting meanwhile.
  bool fired = false;
  // Nothing in the test itself runs the event loop, so the timer can only fire if the send does so
  // while it waits for the server.
  QTimer::singleShot(0, [&] { fired = true; });
  EXPECT_TRUE(GetSendMailDlg()->MemoBody->isHidden());
  EXPECT_TRUE(GetSendMailDlg()->ButtonFixedWord->isHidden());
  QString body = QStringLiteral("<html><body><p>発注書</p></body></html>");
  ASSERT_TRUE(Send(QStringLiteral("order@supplier.example"), QStringLiteral("発注"), body));
  EXPECT_TRUE(fired);
  EXPECT_TRUE(SmHead(ReadBytes(Eml(0))).contains("Content-Type: text/html; charset=\"ISO-2022-JP\""));
  GetSendMailDlg()->SetBodyMode(0);
  EXPECT_TRUE(GetSendMailDlg()->WBBody->isHidden());
}

TEST_F(SendMailTest, TheComposerTakesThirtySixSubjectBytesAndRefusesThirtySeven) {
  SmtpPeer peer(box, SmUser, SmPassword);
  ASSERT_GT(peer.Port(), 0);
  Use(peer);
  // The limit counts bytes in code page 932, where a kana takes two: 18 kana make exactly 36, and
  // the x makes 37. A limit of 36 characters would let both pass.
  const QString s36 = QString(18, u'あ'), s37 = QString(18, u'あ') + u'x';
  ASSERT_EQ(Cp932Length(s36), 36);
  ASSERT_TRUE(Compose(QStringLiteral("a@x.example"), s36, mrYes));
  EXPECT_EQ(SmDecode(Eml(0))[u"body"].toString().trimmed(), QStringLiteral("本文"));
  // After a mail went out OK is hidden, so the same text cannot be sent a second time from this
  // showing.
  EXPECT_TRUE(GetSendMailDlg()->ButtonOK->isHidden());

  EXPECT_FALSE(Compose(QStringLiteral("a@x.example"), s37, mrOk));
  EXPECT_EQ(dialogs.Log().last().Text, QStringLiteral("件名の文字数を短くしてください\r\n件名：") + s37);
  // A recipient the address check refuses is reported before anything is asked or sent.
  EXPECT_FALSE(Compose(QStringLiteral("a@x.example;bad address@x"), QStringLiteral("件名"), mrOk));
  EXPECT_TRUE(dialogs.Log().last().Text.startsWith(QStringLiteral("宛先のメールアドレスが正しくありません")));
  EXPECT_FALSE(QFile::exists(Eml(1)));
}

TEST_F(SendMailTest, TheComposersAddressBookAndFixedPhrases) {
  f.Exec(QStringLiteral("INSERT INTO Mail_Adr (ShopID, AddressID, Caption, MailAddress, IsMobile, Memo) VALUES "
                        "(1, 7, '本部', 'hq@example.jp', 0, '')"));
  TStringList phrases;
  phrases.Add(QStringLiteral("いつもありがとうございます。"));
  phrases.Add(QStringLiteral("またのご来店を"));
  SaveMailContentWords(&phrases);
  // Queues one showing of the address book. The header tells the two uses apart, choosing a
  // recipient and managing the list. Cancel is cast to int so that both returns of the lambda have
  // one type.
  auto book = [this](const char* header, bool pickFirst) {
    dialogs.Push(TDialogAnswer::FormDriven([header, pickFirst](QDialog& form) {
      auto& d = static_cast<TMailAddressDlg&>(form);
      EXPECT_EQ(d.HeaderText(), QString::fromUtf8(header));
      if (!pickFirst) return int(mrCancel);
      d.ListVAddress->setCurrentItem(d.ListVAddress->topLevelItem(0));
      d.ButtonOK->Click();
      return d.ModalResult();
    }));
  };
  auto newAddress = [this](int result) {
    dialogs.Push(TDialogAnswer::FormDriven([result](QDialog& form) {
      auto& d = static_cast<TMailAddressItemDlg&>(form);
      EXPECT_EQ(d.EBoxCaption->text(), QStringLiteral("新しい宛先"));
      EXPECT_EQ(d.EBoxMailAddress->text(), QStringLiteral("new@x.example"));
      if (result == mrOk) d.ButtonOK->Click();
      return result == mrOk ? d.ModalResult() : result;
    }));
  };
  QStringList menu;
  // The whole visit to the composer in one driver. Each dialog that a click opens takes the next
  // answer from the queue filled below, so the order of the clicks and of the queued answers has
  // to stay the same: book, book, phrase editor, new address, new address, failure message.
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TSendMailDlg&>(form);
    // 選択: the chosen entry's address replaces the text; 管理 only manages.
    dlg.EBoxTo->setText(QStringLiteral("old@x.example"));
    dlg.ButtonAddressBook->Click();
    EXPECT_EQ(dlg.EBoxTo->text(), QStringLiteral("hq@example.jp"));
    dlg.ButtonEditAddress->Click();
    EXPECT_EQ(dlg.EBoxTo->text(), QStringLiteral("hq@example.jp"));
    // 定型文: the editor first, a separator, then the phrases; a phrase goes in at the caret.
    dlg.ButtonFixedWord->Click();
    const QList<QAction*> actions = dlg.PopupFixedWord->actions();
    dlg.PopupFixedWord->hide();
    for (const QAction* a : actions) menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
    dlg.MemoBody->setPlainText(QStringLiteral("山田様\n\nお待ちしております"));
    QTextCursor caret = dlg.MemoBody->textCursor();
    // Position 4 is the empty second line: three characters of the name and one line break stand
    // before it. The phrase fills that line and the text around it stays.
    caret.setPosition(4);
    dlg.MemoBody->setTextCursor(caret);
    // Four actions are the editor, the separator and two phrases, so 3 is the second phrase. The
    // check on the size keeps a wrong menu from reading past the list; the comparison of menu
    // below reports it.
    if (actions.size() == 4) actions[3]->trigger();
    EXPECT_EQ(dlg.MemoBody->toPlainText(), QStringLiteral("山田様\nまたのご来店を\nお待ちしております"));
    if (!actions.isEmpty()) actions[0]->trigger();
    // 登録: an empty box registers nothing; a new address is stored and joins the book,
    // a refused store says so.
    dlg.EBoxTo->clear();
    // With an empty box no dialog may open. One that did would take the first answer meant for a
    // new address, and the address compared there would not fit.
    dlg.ButtonRegAddress->Click();
    dlg.EBoxTo->setText(QStringLiteral(" new@x.example "));
    dlg.ButtonRegAddress->Click();
    // The trigger makes SQLite refuse each further insert into the address table, so the same
    // click that worked a moment ago now fails in the store.
    f.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Mail_Adr BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    dlg.ButtonRegAddress->Click();
    return int(mrCancel);
  }));
  book("送信先を選択してください", true);
  book("メールアドレスの管理", false);
  dialogs.Push(TDialogAnswer::Form(mrCancel));  // the phrase editor
  newAddress(mrOk);
  newAddress(mrOk);
  dialogs.Push(TDialogAnswer::Message(mrOk));
  EXPECT_FALSE(GetSendMailDlg()->ComposeNew());
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(menu, (QStringList{QStringLiteral("定型文の追加と削除..."), QStringLiteral("-"),
                               QStringLiteral("いつもありがとうございます。"), QStringLiteral("またのご来店を")}));
  EXPECT_EQ(dialogs.Log().last().Text, QStringLiteral("登録に失敗しました"));
  EXPECT_EQ(f.Rows(QStringLiteral("SELECT Caption, MailAddress FROM Mail_Adr ORDER BY AddressID")),
            (QStringList{QStringLiteral("本部|hq@example.jp"), QStringLiteral("新しい宛先|new@x.example")}));
  EXPECT_EQ(MailAddresses->Count(), 2);
}

TEST_F(SendMailTest, TlsAlwaysAuthenticatesWritesNoLogAndVerifiesTheServerName) {
  ASSERT_TRUE(MakeTestCertificate(f.Customers().Path(), QStringLiteral("localhost")));
  SmtpPeer peer(box, SmUser, SmPassword,
                {QStringLiteral("tls=%1/cert.pem,%1/key.pem").arg(f.Customers().Path())});
  ASSERT_GT(peer.Port(), 0) << peer.Errors().constData();
  Use(peer);
  // The certificate is made known as trusted, so the refusal at the end of the test comes from the
  // name alone and not from an unknown issuer.
  SetSmtpTrustedCertificates(f.Customers().File(QStringLiteral("cert.pem")));
  TSendMailEnv& env = Environment->SendMail;
  env.SMTPServer = QStringLiteral("localhost");
  env.SMTPUseSSL = true;
  // Authentication is off and the log is on, and TLS overrules both: the server still sees a
  // LOGIN, and no log file comes into being.
  env.EnabledSMTPAuth = false;
  env.EnabledLog = true;
  QString body = QStringLiteral("本文");
  ASSERT_TRUE(Send(QStringLiteral("a@x.example"), QStringLiteral("件名"), body));
  EXPECT_EQ(ReadBytes(box + QStringLiteral("/000.auth")), QByteArray("LOGIN"));
  EXPECT_FALSE(QFile::exists(LogFile()));
  // The certificate names localhost, not the address.
  env.SMTPServer = QStringLiteral("127.0.0.1");
  EXPECT_THROW(Send(QStringLiteral("a@x.example"), QStringLiteral("件名"), body), ENetError);
  EXPECT_FALSE(QFile::exists(Eml(1)));
}

TEST_F(SendMailTest, TheLogMasksTheLoginAndKeepsWithinItsSize) {
  SmtpPeer peer(box, SmUser, SmPassword);
  ASSERT_GT(peer.Port(), 0);
  Use(peer);
  Environment->SendMail.EnabledLog = true;
  QString body = QStringLiteral("本文");
  ASSERT_TRUE(Send(QStringLiteral("a@x.example"), QStringLiteral("件名"), body));
  const QByteArray log = ReadBytes(LogFile());
  // The server's prompts stay in the log as they came; the client's two answers, user name and
  // password, are each replaced by ****.
  EXPECT_TRUE(log.contains("AUTH LOGIN\r\n334 VXNlciBOYW1lAA==\r\n****\r\n334 UGFzc3dvcmQA\r\n****\r\n235 ")) << log.constData();
  EXPECT_TRUE(log.contains("RCPT TO:<a@x.example>\r\n"));
  // AUTH LOGIN carries both in base64, so the log is searched for that form as well as for the
  // plain password.
  EXPECT_FALSE(log.contains(SmPassword.toUtf8().toBase64())) << log.constData();
  EXPECT_FALSE(log.contains(SmUser.toUtf8().toBase64())) << log.constData();
  EXPECT_FALSE(log.contains(SmPassword.toUtf8()));
  // The oldest lines give way to the newest.
  Environment->SendMail.MaxLogSize = 700;
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(Send(QStringLiteral("b@x.example"), QStringLiteral("件名"), body));
  const QByteArray kept = ReadBytes(LogFile());
  EXPECT_LE(kept.size(), 700);
  EXPECT_GT(kept.size(), 300);
  EXPECT_FALSE(kept.contains("RCPT TO:<a@x.example>"));
  EXPECT_TRUE(kept.contains("RCPT TO:<b@x.example>"));
}

TEST_F(SendMailTest, AWrongPopPasswordSendsNothingAndSaysSo) {
  // The POP3 server knows another password than the settings give. With PopBeforeSMTP the login
  // there comes first, so a refusal ends the send before the SMTP server is called, which its
  // session count of 0 shows.
  Pop3Peer pop(SmUser, QStringLiteral("pop-right"));
  ASSERT_GT(pop.Port(), 0) << pop.Log().toStdString();
  SmtpPeer peer(box, SmUser, SmPassword);
  ASSERT_GT(peer.Port(), 0);
  Use(peer);
  TSendMailEnv& env = Environment->SendMail;
  env.PopBeforeSMTP = true;
  env.PopServer = QStringLiteral("127.0.0.1");
  env.PopPortNo = pop.Port();
  env.PopUserName = SmUser;
  env.PopPassword = QStringLiteral("pop-wrong");
  QString body = QStringLiteral("本文");
  EXPECT_FALSE(Send(QStringLiteral("a@x.example"), QStringLiteral("件名"), body));
  EXPECT_TRUE(GetSendMailDlg()->LabelResult->text().startsWith(QStringLiteral("POP3 認証に失敗しました\r\n\r\n")))
      << GetSendMailDlg()->LabelResult->text().toStdString();
  // The cause in Japanese and where to mend it, not the server's or libcurl's words.
  EXPECT_TRUE(GetSendMailDlg()->LabelResult->text().contains(
      QStringLiteral("受信メールサーバ（127.0.0.1）にユーザー名またはパスワードを拒否されました。\r\n「メール環境設定」の「接続」タブ")))
      << GetSendMailDlg()->LabelResult->text().toStdString();
  EXPECT_FALSE(QFile::exists(Eml(0)));
  EXPECT_EQ(peer.Sessions(), 0);
  // Only the password changes, and the same send goes through: nothing else in the settings was in
  // the way.
  env.PopPassword = QStringLiteral("pop-right");
  EXPECT_TRUE(Send(QStringLiteral("a@x.example"), QStringLiteral("件名"), body));
}

TEST_F(SendMailTest, TwoMailsOfOneMomentKeepTwoSentCopies) {
  SmtpPeer peer(box, SmUser, SmPassword);
  ASSERT_GT(peer.Port(), 0);
  Use(peer);
  // The clock stands still, so both mails get the same ID from the time: SEND_, the date, and
  // 102030456 for 10:20:30.456. The second one takes the suffix _1 instead of failing or replacing
  // the first row.
  FixedClock clock(EncodeDateTime(2026, 12, 16, 10, 20, 30, 456));
  for (const char* subject : {"one", "two"}) {
    QString body = QStringLiteral("本文");
    ASSERT_TRUE(Send(QStringLiteral("a@x.example"), QString::fromLatin1(subject), body));
  }
  EXPECT_EQ(f.Rows(QStringLiteral("SELECT MessageID, Subject FROM Mail_Box ORDER BY Subject")),
            (QStringList{QStringLiteral("SEND_20261216_102030456|one"), QStringLiteral("SEND_20261216_102030456_1|two")}));
}

// Another PC of the shop (or another dialog) filed a copy in the same millisecond: its row
// stays, and this dialog's copies take the next free IDs.
TEST_F(SendMailTest, ACopyOfAnotherPcOfTheSameMomentKeepsItsRow) {
  SmtpPeer peer(box, SmUser, SmPassword);
  ASSERT_GT(peer.Port(), 0);
  Use(peer);
  FixedClock clock(EncodeDateTime(2026, 12, 16, 10, 20, 30, 456));
  // Filed through the mail module with the very ID this moment gives, as another PC would have
  // done it. The dialog did not hand out this ID itself, so it can learn of it only from the
  // table.
  TMail other;
  other.MessageID = QStringLiteral("SEND_20261216_102030456");
  other.Subject = QStringLiteral("other");
  other.ReceiveTime = Now();
  ASSERT_TRUE(GetDModuleMail()->AddSentMail(&other));
  // Another shop's mailbox holding the next ID takes nothing from this shop's.
  f.Exec(QStringLiteral("INSERT INTO Mail_Box (ShopID, MessageID, Subject) VALUES (2, 'SEND_20261216_102030456_1', 'shop2')"));
  for (const char* subject : {"one", "two"}) {
    QString body = QStringLiteral("本文");
    ASSERT_TRUE(Send(QStringLiteral("a@x.example"), QString::fromLatin1(subject), body));
  }
  // The ID ending in _1 is taken only in shop 2, so the mail "one" still gets it here: an ID has
  // to be free within its own shop. The mail "two" then takes _2.
  EXPECT_EQ(f.Rows(QStringLiteral("SELECT MessageID, Subject FROM Mail_Box WHERE ShopID <> 2 ORDER BY MessageID")),
            (QStringList{QStringLiteral("SEND_20261216_102030456|other"), QStringLiteral("SEND_20261216_102030456_1|one"),
                         QStringLiteral("SEND_20261216_102030456_2|two")}));
}

// ---------------------------------------------------------------- the settings

class MailConfigTest : public SendMailTest {
 protected:
  // Runs the dialog on the record; drive works the controls and gives the result.
  // then: the answers to what the drive brings up, in order.
  bool Run(TSendMailEnv& env, std::function<int(TMailConfigDlg&)> drive, const QList<TDialogAnswer>& then = {}) {
    // The form comes first in the queue, as the further answers belong to messages that open while
    // its driver runs. ExecuteWith works on the record it is given, so a test can pass one of its
    // own and compare it afterwards.
    dialogs.Push(TDialogAnswer::FormDriven([drive](QDialog& form) { return drive(static_cast<TMailConfigDlg&>(form)); }));
    for (const TDialogAnswer& a : then) dialogs.Push(a);
    return GetMailConfigDlg()->ExecuteWith(env);
  }
};

// Every key of the record as text, to compare two records whole.
QStringList SmEnvKeys(const TSendMailEnv& e) {
  // b only turns numbers and flags into text. A key added to TSendMailEnv has to be added to this
  // list as well, or the test that compares whole records will not notice when the dialog loses
  // it.
  const QString b = QStringLiteral("%1");
  return {e.FromName, e.FromAddress, b.arg(e.EnabledSignature), e.Signature, e.SMTPServer, b.arg(e.SMTPPortNo),
          b.arg(e.SMTPUseSSL), b.arg(e.EnabledSMTPAuth), e.SMTPUserName, e.SMTPPassword, b.arg(e.EnabledLog),
          b.arg(e.PopBeforeSMTP), e.PopServer, b.arg(e.PopPortNo), b.arg(e.PopUseSSL), e.PopUserName, e.PopPassword,
          b.arg(e.EnabledBCC), e.BCC, b.arg(e.MaxLogSize), b.arg(e.UseDefaultMailer), b.arg(e.UseMAPI),
          b.arg(e.EncPassword), b.arg(e.ForceSendBCC), b.arg(e.LimitCount), b.arg(e.NeedSpan), b.arg(e.HidePassword)};
}

// One dialog object serves all three showings. Record a sets most of the flags and b only a few,
// so in the order a, b, a each showing has to replace what the last one left in the controls.
// UseMAPI is not set in a because the dialog switches it off, as a later test shows.
TEST_F(MailConfigTest, EveryKeyComesBackOnOkAndTheFirstPageShows) {
  TSendMailEnv a;
  a.FromName = QStringLiteral("ヘアサロン銀座");
  a.FromAddress = QStringLiteral("shop@salon.example");
  a.EnabledSignature = true;
  a.Signature = QStringLiteral("銀座店\r\n03-1111-2222");
  a.SMTPServer = QStringLiteral("smtp.salon.example");
  a.SMTPPortNo = 2525;
  a.EnabledSMTPAuth = true;
  a.SMTPUserName = QStringLiteral("smtp-user");
  a.SMTPPassword = QStringLiteral("smtp-pw");
  a.EnabledLog = true;
  a.PopBeforeSMTP = true;
  a.PopServer = QStringLiteral("pop.salon.example");
  // A port of its own together with TLS: filling the controls must not bring up the 995 that a
  // click on the box proposes.
  a.PopPortNo = 1110;
  a.PopUseSSL = true;
  a.PopUserName = QStringLiteral("pop-user");
  a.PopPassword = QStringLiteral("pop-pw");
  a.EnabledBCC = true;
  a.BCC = QStringLiteral("copy@salon.example,hq@salon.example");
  a.MaxLogSize = 4096;
  a.UseDefaultMailer = true;
  a.EncPassword = true;
  a.ForceSendBCC = true;
  a.LimitCount = 200;
  a.NeedSpan = 15;
  a.HidePassword = true;
  TSendMailEnv b;
  b.FromName = QStringLiteral("本店");
  b.FromAddress = QStringLiteral("hq@salon.example");
  b.Signature = QStringLiteral("本店");
  b.SMTPServer = QStringLiteral("mail.salon.example");
  b.SMTPPortNo = 465;
  b.SMTPUseSSL = true;
  b.PopPortNo = 995;
  b.BCC = QStringLiteral("x@salon.example");
  for (const TSendMailEnv* want : {&a, &b, &a}) {
    TSendMailEnv env = *want;
    int page = -1;
    ASSERT_TRUE(Run(env, [&page](TMailConfigDlg& d) {
      page = d.PageControl->currentIndex();
      // Leaves the dialog on another page, so the page 0 seen at the next showing is set by the
      // dialog and not left over.
      d.PageControl->setCurrentIndex(2);
      return mrOk;
    }));
    EXPECT_EQ(page, 0) << "the first page at every showing";
    EXPECT_EQ(SmEnvKeys(env), SmEnvKeys(*want));
  }
}

TEST_F(MailConfigTest, DeletingABccAddressAsksFirst) {
  TSendMailEnv env;
  env.EnabledBCC = true;
  env.BCC = QStringLiteral("a@x.example,b@x.example");
  ASSERT_TRUE(Run(
      env,
      [](TMailConfigDlg& d) {
        // The selection is cleared so that the first click has nothing to delete. If it asked
        // anyway, it would use up the Cancel, the Yes would go to the second click and the third
        // would find no answer.
        d.LBoxBCC->setCurrentItem(nullptr);
        d.ButtonDelBCC->Click();  // nothing selected: nothing asked
        d.LBoxBCC->setCurrentRow(0);
        d.ButtonDelBCC->Click();  // Cancel
        d.ButtonDelBCC->Click();  // Yes
        return mrOk;
      },
      {TDialogAnswer::Message(mrCancel), TDialogAnswer::Message(mrYes)}));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("メールアドレス\r\n\r\na@x.example\r\n\r\nを削除します。よろしいですか？"));
  EXPECT_EQ(env.BCC, QStringLiteral("b@x.example"));
  EXPECT_TRUE(env.EnabledBCC);
}

TEST_F(MailConfigTest, TheSettingsCommandWritesTheFileOnOkOnly) {
  SaveSendMailEnv(Environment->SendMail);
  const QByteArray before = ReadBytes(Environment->EnvironmentFileName);
  auto answer = [this](const QString& name, int result) {
    dialogs.Push(TDialogAnswer::FormDriven([name, result](QDialog& form) {
      static_cast<TMailConfigDlg&>(form).EBoxFromName->setText(name);
      return result;
    }));
  };
  answer(QStringLiteral("変更"), mrCancel);
  EXPECT_FALSE(EditSendMailSettings());
  EXPECT_EQ(ReadBytes(Environment->EnvironmentFileName), before);
  EXPECT_EQ(Environment->SendMail.FromName, QStringLiteral("ヘアサロン銀座"));
  answer(QStringLiteral("本店"), mrOk);
  EXPECT_TRUE(EditSendMailSettings());
  EXPECT_EQ(Environment->SendMail.FromName, QStringLiteral("本店"));
  EXPECT_EQ(TIniFile(Environment->EnvironmentFileName).ReadString(QStringLiteral("SendMail"), QStringLiteral("FromName"), QString()),
            QStringLiteral("本店"));
}

TEST_F(MailConfigTest, SslProposesItsPortsAndGivesTheStoredOneBack) {
  struct Row {
    const char* Name;
    bool Pop;
    int Stored;
    bool StoredSsl;
    // The port expected after the TLS box is checked and after it is unchecked again. Checking
    // proposes 465 for SMTP and 995 for POP. Unchecking gives back the stored port, but a stored
    // 465 or 995 is itself a TLS port, so then 587 or 110 is proposed.
    int Checked, Unchecked;
  } rows[] = {
      {"SMTP 25", false, 25, false, 465, 25},
      {"SMTP stored 465", false, 465, true, 465, 587},
      {"POP 110", true, 110, false, 995, 110},
      {"POP stored 995", true, 995, true, 995, 110},
  };
  for (const Row& r : rows) {
    TSendMailEnv env;
    (r.Pop ? env.PopPortNo : env.SMTPPortNo) = r.Stored;
    (r.Pop ? env.PopUseSSL : env.SMTPUseSSL) = r.StoredSsl;
    int checked = 0, unchecked = 0;
    bool logEnabledWithSsl = true;
    Run(env, [&](TMailConfigDlg& d) {
      QCheckBox* box = r.Pop ? d.CBoxPOPUseSSL : d.CBoxSMTPUseSSL;
      QSpinBox* port = r.Pop ? d.SBoxPOPPortNo : d.SBoxSMTPPortNo;
      // With TLS stored the box is checked already and a click would take it off, so the click is
      // made only where it is needed; after this line the box is checked in each row.
      if (!box->isChecked()) box->click();
      checked = port->value();
      // No log is written over TLS, so the log box is disabled with it. Only the SMTP rows check
      // this.
      logEnabledWithSsl = d.CBoxLog->isEnabled();
      box->click();
      unchecked = port->value();
      return mrCancel;
    });
    EXPECT_EQ(checked, r.Checked) << r.Name;
    EXPECT_EQ(unchecked, r.Unchecked) << r.Name;
    if (!r.Pop) {
      EXPECT_FALSE(logEnabledWithSsl) << r.Name;
    }
  }
}

TEST_F(MailConfigTest, BccListPasswordsAndMapiAsStored) {
  TSendMailEnv env;
  env.EnabledBCC = true;
  env.BCC = QStringLiteral("a@x.example,b@x.example");
  env.SMTPPassword = QStringLiteral("secret-1");
  env.UseMAPI = true;
  bool masked = false, shown = false, mapiEnabled = true;
  ASSERT_TRUE(Run(
      env,
      [&](TMailConfigDlg& d) {
    masked = d.EBoxSMTPPassword->echoMode() == QLineEdit::Password && d.EBoxPOPPassword->echoMode() == QLineEdit::Password;
    d.CBoxShowPassword->click();
    shown = d.EBoxSMTPPassword->echoMode() == QLineEdit::Normal;
    mapiEnabled = d.CBoxUseMapi->isEnabled();
    d.ButtonAddBCC->Click();  // refused without a word
    d.ButtonAddBCC->Click();
    // Switches the copies off and leaves the list alone: the flag and the addresses are two keys,
    // so three addresses are stored beside a false flag.
    d.CGroupBCC->SetChecked(false);
    return mrOk;
      },
      {TDialogAnswer::Input(QStringLiteral("not an address")), TDialogAnswer::Input(QStringLiteral("c@x.example"))}));
  EXPECT_TRUE(masked);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(mapiEnabled);
  EXPECT_FALSE(env.UseMAPI);
  EXPECT_FALSE(env.EnabledBCC);  // unchecked: no copies, the list kept
  EXPECT_EQ(env.BCC, QStringLiteral("a@x.example,b@x.example,c@x.example"));
  EXPECT_EQ(env.SMTPPassword, QStringLiteral("secret-1"));

  // A checked group without addresses sends no copies either.
  env.EnabledBCC = true;
  env.BCC.clear();
  ASSERT_TRUE(Run(env, [](TMailConfigDlg&) { return mrOk; }));
  EXPECT_FALSE(env.EnabledBCC);
}

TEST_F(MailConfigTest, TheTestMailUsesTheScreenAndCancelChangesNothing) {
  SmtpPeer peer(box, SmUser, SmPassword);
  ASSERT_GT(peer.Port(), 0);
  TSendMailEnv& current = Environment->SendMail;
  // The stored server does not exist, so a test mail that arrives can only have used the values
  // typed on the screen.
  current.SMTPServer = QStringLiteral("mail.nowhere.example");
  current.SMTPPortNo = 25;
  SaveSendMailEnv(current);
  const QByteArray before = ReadBytes(Environment->EnvironmentFileName);
  TSendMailEnv env = current;
  EXPECT_FALSE(Run(
      env,
      [&](TMailConfigDlg& d) {
        d.EBoxSMTPServer->setText(QStringLiteral("127.0.0.1"));
        d.SBoxSMTPPortNo->setValue(peer.Port());
        d.ButtonTest->Click();
        return mrCancel;
      },
      {TDialogAnswer::Input(QStringLiteral("test@x.example")), TDialogAnswer::Form(mrOk)}));  // the address, the result page
  EXPECT_EQ(Rcpt(0), QByteArray("test@x.example"));
  EXPECT_TRUE(SmDecode(Eml(0))[u"body"].toString().startsWith(QStringLiteral("これはテストメールです!")));
  EXPECT_EQ(current.SMTPServer, QStringLiteral("mail.nowhere.example"));
  EXPECT_EQ(env.SMTPServer, QStringLiteral("mail.nowhere.example"));
  EXPECT_EQ(ReadBytes(Environment->EnvironmentFileName), before);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Mail_Box")).toInt(), 0);  // a test mail is not filed
}

TEST_F(MailConfigTest, AGmailSenderIsOfferedTheHelpPageAfterOk) {
  QStringList opened;
  // Catches the page address instead of opening a browser. The lambda refers to a local of this
  // test while the dialog lives on, so the hook has to be taken out at the end.
  GetMailConfigDlg()->OnOpenUrl = [&opened](const QString& url) { opened << url; };
  struct Row {
    const char* Address;
    int Closed;  // how the dialog is left
    int Answer;  // the answer to the question; 0: none is asked
  } rows[] = {
      {"Shop@GMail.Com", mrOk, mrYes},
      {"shop@gmail.com", mrOk, mrNo},
      {"shop@gmail.com", mrCancel, 0},
      {"shop@notgmail.com", mrOk, 0},
      {"gmail.com@salon.example", mrOk, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Address);
    opened.clear();
    const qsizetype before = dialogs.Log().size();
    TSendMailEnv env;
    Run(
        env,
        [&r](TMailConfigDlg& d) {
          d.EBoxFromAddress->setText(QString::fromLatin1(r.Address));
          return r.Closed;
        },
        r.Answer ? QList<TDialogAnswer>{TDialogAnswer::Message(r.Answer)} : QList<TDialogAnswer>{});
    EXPECT_EQ(dialogs.Pending(), 0);
    // The dialog itself is one entry of the log, so 2 means that the question came too and 1 that
    // it did not.
    EXPECT_EQ(dialogs.Log().size() - before, r.Answer ? 2 : 1);
    if (r.Answer) {
      EXPECT_EQ(dialogs.Log().last().Text, QStringLiteral("Gmailを利用する場合は、Gmail側で設定を変更する必要があります\r\n"
                                                          "詳しくはGoogleサポートページを参照してください\r\n"
                                                          "Googleのサポートページを表示しますか？"));
    }
    EXPECT_EQ(opened.size(), r.Answer == mrYes ? 1 : 0);
  }
  GetMailConfigDlg()->OnOpenUrl = nullptr;
}

// ---------------------------------------------------------------- the campaign send

class BulkSendTest : public SendMailTest {
 protected:
  // The base class goes first, as the folder and the settings have to stand before a campaign is
  // made. The campaign is new, with the ID 0, until something stores it.
  void SetUp() override {
    SendMailTest::SetUp();
    campaign = TDMAction::New();
  }
  // Puts a customer on the campaign's list only; the tests that need a stored customer add that
  // separately. The list takes over the object with release, so the pointer returned is valid only
  // as long as the campaign keeps it.
  TCustomer* Add(int id, const QString& family, const QString& email) {
    auto c = CustomerFolderCustomer(1, id, family);
    c->Address()->Email1 = email;
    TCustomer* raw = c.get();
    campaign->Customers()->Add(c.release());
    return raw;
  }
  int Run() { return GetSendMailDlg()->SendBulkMails(campaign.get(), campaign->Customers()); }
  std::unique_ptr<TDMAction> campaign;
};

TEST_F(BulkSendTest, ARefusedRecipientFailsAloneAndTheCopyGoesWithTheFirstMail) {
  SmtpPeer peer(box, SmUser, SmPassword, {QStringLiteral("refuse=gone@x.example")});
  ASSERT_GT(peer.Port(), 0);
  Use(peer);
  Environment->SendMail.EnabledBCC = true;
  Environment->SendMail.BCC = QStringLiteral("copy@salon.example");
  campaign->MailContent()->SetCaption(QStringLiteral("#顧客姓#様へのお知らせ"));
  campaign->MailContent()->Body()->Add(QStringLiteral("#顧客名#様"));
  // The line break inside the name becomes two blanks in the subject. The subject is then cut to
  // 36 bytes: the two kanji make 4, the blanks 2 and the Latin text 19, which is 25. Five more
  // characters bring it to 35, and a sixth would give 37.
  TCustomer* a = Add(1, QStringLiteral("山田\r\nBcc: evil@x.example"), QStringLiteral("a@x.example"));
  TCustomer* b = Add(2, QStringLiteral("鈴木"), QStringLiteral("gone@x.example"));
  TCustomer* c = Add(3, QStringLiteral("佐藤"), QStringLiteral("c@x.example"));
  // The count returned is of the mails the server took, two of three. The refusal in the middle
  // does not end the run.
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(a->Tag, 1);
  EXPECT_EQ(b->Tag, 2);
  EXPECT_EQ(c->Tag, 1);
  EXPECT_TRUE(b->ListValue.isEmpty());
  EXPECT_TRUE(a->Memo.isEmpty());  // the send record never takes the customer's own memo
  EXPECT_EQ(GetSendMailDlg()->PBarCustomers->value(), 2);  // one step for each mail accepted
  EXPECT_EQ(GetSendMailDlg()->LabelResult->text(),
            QStringLiteral("いくつかのメール送信に失敗しました\r\n\r\n成功：2\r\n失敗：1"));
  EXPECT_EQ(Rcpt(0), QByteArray("a@x.example\ncopy@salon.example"));
  EXPECT_EQ(Rcpt(1), QByteArray("c@x.example"));
  // Both records name the BCC address, although only the first mail's envelope carried it: the
  // copy goes out once in a run, the record tells the setting.
  for (const TCustomer* sent : {a, c}) {
    EXPECT_TRUE(sent->ListValue.startsWith(QStringLiteral("To:") + sent->Address()->Email1 + QStringLiteral("\r\nBCC:copy@salon.example\r\n"
                                                                                                        "From:ヘアサロン銀座 <shop@salon.example>\r\nTime:")))
        << sent->ListValue.toStdString();
    EXPECT_TRUE(sent->ListValue.endsWith(QStringLiteral(" \r\n--------")));
  }
  EXPECT_TRUE(c->ListValue.contains(QStringLiteral("\r\nSubject:佐藤様へのお知らせ\r\nBody:\r\n")));
  // A name with a line break never starts a header of its own.
  for (const QByteArray& line : SmHead(ReadBytes(Eml(0))).split('\n')) EXPECT_FALSE(line.startsWith("Bcc:")) << line.constData();
  // Each mail that went out is filed in the sent folder with its customer and the subject as
  // sent (cut, the line break a blank); the refused one is not.
  EXPECT_EQ(f.Rows(QStringLiteral("SELECT FolderID, \"To\", CustomerShopID, CustomerID, Subject, \"From\" FROM Mail_Box "
                                  "ORDER BY CustomerID")),
            (QStringList{QStringLiteral("SENDED|a@x.example|1|1|山田  Bcc: evil@x.example様へのお知|shop@salon.example"),
                         QStringLiteral("SENDED|c@x.example|1|3|佐藤様へのお知らせ|shop@salon.example")}));
  EXPECT_TRUE(f.Value(QStringLiteral("SELECT Body FROM Mail_Box WHERE CustomerID = 3")).toString().startsWith(QStringLiteral("佐藤")));
}

// A sent folder that cannot take the copies loses no mail: the run is done, the result says
// how many copies were not kept.
TEST_F(BulkSendTest, CopiesTheSentFolderCannotTakeAreToldAndTheRunIsDone) {
  SmtpPeer peer(box, SmUser, SmPassword);
  ASSERT_GT(peer.Port(), 0);
  Use(peer);
  campaign->MailContent()->SetCaption(QStringLiteral("お知らせ"));
  TCustomer* a = Add(1, QStringLiteral("山田"), QStringLiteral("a@x.example"));
  TCustomer* b = Add(2, QStringLiteral("鈴木"), QStringLiteral("b@x.example"));
  // Takes the sent folder away after the campaign is set up, so the mails go out but none can be
  // filed.
  f.Exec(QStringLiteral("DROP TABLE Mail_Box"));
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(a->Tag, 1);
  EXPECT_EQ(b->Tag, 1);
  EXPECT_EQ(GetSendMailDlg()->LabelResult->text(),
            QStringLiteral("メールの送信が完了しました\r\n（2 通は送信済みメールに保存できませんでした）"));
  EXPECT_TRUE(GetSendMailDlg()->LabelResult->styleSheet().contains(QStringLiteral("blue"))) << "every mail went out";
}

TEST_F(BulkSendTest, SubjectsAreCutToThirtySixBytesOnACharacterAndOneConnectionServesAll) {
  SmtpPeer peer(box, SmUser, SmPassword);
  ASSERT_GT(peer.Port(), 0);
  Use(peer);
  // 35 ASCII bytes, then a kanji whose lead byte is the 36th; or 36 ASCII bytes.
  struct Row {
    QString Subject, Cut;
  } rows[] = {
      {QString(35, u'a') + QStringLiteral("漢字x"), QString(35, u'a')},
      {QString(36, u'b') + QStringLiteral("cdef"), QString(36, u'b')},
      {QString(34, u'c') + QStringLiteral("漢字"), QString(34, u'c') + QStringLiteral("漢")},
  };
  // Each subject is over the limit, with 40, 40 and 38 bytes. In the first the kanji would fill
  // bytes 36 and 37, so it goes whole and 35 remain; in the third it fills 35 and 36 and stays.
  for (const Row& r : rows) ASSERT_GE(Cp932Length(r.Subject), 38);
  campaign->MailContent()->SetCaption(QStringLiteral("#顧客姓#"));
  for (int i = 0; i < 3; ++i) Add(i + 1, rows[i].Subject, QStringLiteral("c%1@x.example").arg(i));
  EXPECT_EQ(Run(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(SmDecode(Eml(i))[u"subject"].toString(), rows[i].Cut) << i;
    EXPECT_TRUE(campaign->Customers()->GetItem(i)->ListValue.contains(QStringLiteral("\r\nSubject:") + rows[i].Cut + QStringLiteral("\r\n")));
  }
  EXPECT_EQ(peer.Sessions(), 1);
  EXPECT_EQ(GetSendMailDlg()->LabelResult->text(), QStringLiteral("メールの送信が完了しました"));
  EXPECT_FALSE(QFile::exists(LogFile())) << "no log without EnabledLog";
}

TEST_F(BulkSendTest, AnEmptyListConnectsAndCompletes) {
  SmtpPeer peer(box, SmUser, SmPassword);
  ASSERT_GT(peer.Port(), 0);
  Use(peer);
  // A leftover of an earlier run. With nobody on the list no step would write over it, so the run
  // has to clear it by itself.
  GetSendMailDlg()->LabelCustomerStatus->setText(QStringLiteral("送信中:(1/1):old@x.example"));
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(GetSendMailDlg()->LabelCustomerStatus->text().isEmpty());
  EXPECT_TRUE(GetSendMailDlg()->PanelSendMail->isHidden());
  EXPECT_EQ(peer.Sessions(), 1);
  EXPECT_EQ(GetSendMailDlg()->LabelResult->text(), QStringLiteral("メールの送信が完了しました"));
  EXPECT_FALSE(QFile::exists(Eml(0)));
}

TEST_F(BulkSendTest, TheConfirmationPageSendsOnce) {
  SmtpPeer peer(box, SmUser, SmPassword);
  ASSERT_GT(peer.Port(), 0);
  Use(peer);
  campaign->MailContent()->SetCaption(QStringLiteral("お知らせ"));
  TCustomer* a = Add(1, QStringLiteral("山田"), QStringLiteral("a@x.example"));
  bool confirmShown = false;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TSendMailDlg&>(form);
    // The dialog opens on the confirmation page and the click on OK starts the run. OK then hides,
    // which leaves one send for each showing.
    confirmShown = dlg.PageControl->currentWidget() == dlg.SheetConfirm;
    dlg.ButtonOK->Click();
    EXPECT_TRUE(dlg.ButtonOK->isHidden());
    return dlg.ButtonCancel->ModalResult();
  }));
  GetSendMailDlg()->ExecuteBulkSend(campaign.get(), campaign->Customers());
  EXPECT_TRUE(confirmShown);
  EXPECT_EQ(a->Tag, 1);
  EXPECT_EQ(Rcpt(0), QByteArray("a@x.example"));
}


// ---------------------------------------------------------------- cut runs, time-outs, causes

// The recipients' statuses as the stored rows give them, as a program started afresh loads
// the campaign.
void SmReloadStatuses(TCampaignFolder& f, TDMAction* campaign) {
  for (TCustomer* c : *campaign->Customers()) {
    c->Tag = 0;
    c->Tag = f.Value(QStringLiteral("SELECT Status FROM DM_List WHERE ShopID = 1 AND ActionID = ? AND CustomerID = ?"),
                     {campaign->ID(), c->ID()})
                 .toInt();
  }
}

int SmMails(const QString& dir) { return static_cast<int>(QDir(dir).entryList({QStringLiteral("*.eml")}).size()); }

// The connection ends after the 23rd of 50 mails: each result was stored as it came, so a
// second run of the stored campaign mails the other 27 and nobody twice.
TEST_F(BulkSendTest, ARunCutAfterTheTwentyThirdMailResumesWithTheRest) {
  campaign->MediaType = dmEmail;
  campaign->MailContent()->SetCaption(QStringLiteral("#顧客姓#様へ"));
  for (int i = 1; i <= 50; ++i) Add(i, QStringLiteral("顧客%1").arg(i), QStringLiteral("c%1@x.example").arg(i));
  Environment->SendMail.EnabledLog = true;
  // A leftover of an earlier run: the bar has to end at 23, and would end at 30 if the run did not
  // set it back first.
  GetSendMailDlg()->PBarCustomers->setValue(7);
  {
    // The option makes the peer cut the connection after 23 mails. The block ends this peer before
    // the second run starts its own.
    SmtpPeer peer(box, SmUser, SmPassword, {QStringLiteral("drop_after=23")});
    ASSERT_GT(peer.Port(), 0) << peer.Errors().constData();
    Use(peer);
    EXPECT_EQ(Run(), 23);
  }
  EXPECT_EQ(GetSendMailDlg()->PBarCustomers->value(), 23);
  EXPECT_TRUE(QFile::exists(LogFile()));  // the run's conversation is written out
  EXPECT_TRUE(GetSendMailDlg()->LabelResult->text().startsWith(
      QStringLiteral("送信メールサーバとの接続が切れたため、送信を中止しました。\r\n\r\n成功：23\r\n失敗：0\r\n未送信：27\r\n")))
      << GetSendMailDlg()->LabelResult->text().toStdString();
  EXPECT_FALSE(GetSendMailDlg()->LabelResult->text().contains(QStringLiteral("届いたか不明"))) << "every answer came";
  EXPECT_GT(campaign->ID(), 0);  // stored before its first mail
  // COUNT(Contents) leaves out NULL values, so the 27 left over have no record of a mail while
  // each of the 23 has one.
  EXPECT_EQ(f.Rows(QStringLiteral("SELECT Status, COUNT(*), COUNT(Contents) FROM DM_List GROUP BY Status ORDER BY Status")),
            (QStringList{QStringLiteral("0|27|0"), QStringLiteral("1|23|23")}));
  // From here on the statuses come from the table alone, so the second run shows what was stored
  // and not what the list in memory still knew.
  SmReloadStatuses(f, campaign.get());
  const QString again = f.Customers().File(QStringLiteral("box2"));
  QDir().mkpath(again);
  SmtpPeer peer(again, SmUser, SmPassword);
  ASSERT_GT(peer.Port(), 0);
  Use(peer);
  EXPECT_EQ(Run(), 27);
  EXPECT_EQ(SmMails(again), 27);
  // Numbering starts at 0 in the new folder, so 000 to 026 are the 27 mails of the second run,
  // from customer 24 to 50 in the order of the list.
  EXPECT_EQ(ReadBytes(again + QStringLiteral("/000.rcpt")), QByteArray("c24@x.example"));
  EXPECT_EQ(ReadBytes(again + QStringLiteral("/026.rcpt")), QByteArray("c50@x.example"));
  EXPECT_EQ(f.Rows(QStringLiteral("SELECT Status, COUNT(*) FROM DM_List GROUP BY Status")), QStringList{QStringLiteral("1|50")});
  EXPECT_EQ(GetSendMailDlg()->LabelResult->text(), QStringLiteral("メールの送信が完了しました"));
}

// The server keeps the 5th mail and drops the connection before its answer: that one is
// neither sent nor failed but not known, and the second run asks before mailing it.
TEST_F(BulkSendTest, AMailWithoutItsAnswerIsAskedAboutBeforeTheNextRun) {
  // Each answer gets a campaign and mail folders of its own, so the second pass does not mix with
  // the rows or mails of the first.
  for (const int answer : {mrNo, mrYes}) {
    SCOPED_TRACE(answer);
    campaign = TDMAction::New();
    campaign->MediaType = dmEmail;
    campaign->MailContent()->SetCaption(QStringLiteral("お知らせ"));
    for (int i = 1; i <= 8; ++i) Add(i, QStringLiteral("顧客"), QStringLiteral("d%1@x.example").arg(i));
    const QString first = f.Customers().File(QStringLiteral("first%1").arg(answer)),
                  second = f.Customers().File(QStringLiteral("second%1").arg(answer));
    QDir().mkpath(first);
    QDir().mkpath(second);
    {
      SmtpPeer peer(first, SmUser, SmPassword, {QStringLiteral("drop_answer=5")});
      ASSERT_GT(peer.Port(), 0);
      Use(peer);
      // Of the eight, four are answered, the fifth is taken without an answer and three are not
      // tried. The fifth is not counted as sent, although the server holds five mails.
      EXPECT_EQ(Run(), 4);
    }
    EXPECT_EQ(SmMails(first), 5);  // the server has it
    EXPECT_TRUE(GetSendMailDlg()->LabelResult->text().contains(QStringLiteral("\r\n未送信：3\r\n届いたか不明：1\r\n")))
        << GetSendMailDlg()->LabelResult->text().toStdString();
    SmReloadStatuses(f, campaign.get());
    EXPECT_EQ(campaign->Customers()->GetItem(4)->Tag, dmUnknown);
    SmtpPeer peer(second, SmUser, SmPassword);
    ASSERT_GT(peer.Port(), 0);
    Use(peer);
    dialogs.Push(TDialogAnswer::Message(answer));
    // Yes mails the unknown one and the three left over, starting with d5. No leaves the unknown
    // one out, starts with d6 and keeps it marked as not known.
    EXPECT_EQ(Run(), answer == mrYes ? 4 : 3);
    EXPECT_TRUE(dialogs.Last().Text.startsWith(QStringLiteral("前回の送信で、1 人の顧客へのメールは届いたかどうか分かりません")))
        << dialogs.Last().Text.toStdString();
    EXPECT_EQ(SmMails(second), answer == mrYes ? 4 : 3);
    EXPECT_EQ(ReadBytes(second + QStringLiteral("/000.rcpt")), answer == mrYes ? QByteArray("d5@x.example") : QByteArray("d6@x.example"));
    EXPECT_EQ(campaign->Customers()->GetItem(4)->Tag, answer == mrYes ? dmDone : dmUnknown);
  }
}

// A server that stops answering holds the run for one wait, and 中止 ends it at once: the
// mail in flight is not known, the rest is left for the next run. A refused login marks
// nobody and says which values to check.
TEST_F(BulkSendTest, OneTimeOutOrTheAbortButtonEndsTheRun) {
  // text is the start of the message expected, and tags are the statuses expected of the three
  // recipients. In the two rows that stop the run by hand the server has 120 seconds to answer, so
  // that the wait does not end the run before the button or the key does.
  struct Row {
    const char* name;
    QStringList options;
    int answerSeconds;
    bool abort, wrongPassword;
    QString text;
    std::vector<int> tags;
  } rows[] = {
      {"no answer", {QStringLiteral("stall=2")}, 1, false, false,
       QStringLiteral("送信メールサーバが応答しないため、送信を中止しました。\r\n\r\n成功：1\r\n失敗：0\r\n未送信：1\r\n届いたか不明：1"),
       {dmDone, dmUnknown, dmNotDone}},
      {"中止", {QStringLiteral("stall=2")}, 120, true, false,
       QStringLiteral("送信を中止しました。\r\n\r\n成功：1\r\n失敗：0\r\n未送信：1\r\n届いたか不明：1"), {dmDone, dmUnknown, dmNotDone}},
      {"Escape", {QStringLiteral("stall=2")}, 120, true, false,
       QStringLiteral("送信を中止しました。\r\n\r\n成功：1\r\n失敗：0\r\n未送信：1\r\n届いたか不明：1"), {dmDone, dmUnknown, dmNotDone}},
      {"refused login", {}, 30, false, true,
       QStringLiteral("送信メールサーバ（127.0.0.1）にユーザー名またはパスワードを拒否されました。\r\n"
                      "「メール環境設定」の「接続」タブで、送信メールサーバのユーザー名とパスワードを確かめてください。"),
       {dmNotDone, dmNotDone, dmNotDone}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The row's index, worked out from its address within the array, gives each run a folder of
    // its own, where the numbering of the mails starts at 0 again.
    const QString dir = f.Customers().File(QStringLiteral("run_") + QString::number(&r - rows));
    QDir().mkpath(dir);
    SmtpPeer peer(dir, SmUser, SmPassword, r.options);
    ASSERT_GT(peer.Port(), 0);
    Use(peer);
    Environment->SendMail.SMTPPassword = r.wrongPassword ? QStringLiteral("wrong") : SmPassword;
    // The third value is the time in seconds to wait for an answer. It stays in force after the
    // test, so it is set back after the loop.
    SetMailTimeouts({10000, 0, r.answerSeconds});
    campaign = TDMAction::New();
    campaign->MediaType = dmEmail;
    for (int i = 1; i <= 3; ++i) Add(i, QStringLiteral("顧客"), QStringLiteral("e%1@x.example").arg(i));
    QString raised;
    TSendMailDlg* dlg = GetSendMailDlg();
    QTimer watch;  // 中止 once the server holds the second mail unanswered
    QObject::connect(&watch, &QTimer::timeout, [&] {
      // The file 001.eml appears once the server has the second mail, which it then leaves
      // unanswered. Stopping earlier could catch that mail before it was out, and its status might
      // then be another.
      if (r.abort && QFile::exists(dir + QStringLiteral("/001.eml")) && dlg->ButtonAbort->isVisible()) {
        watch.stop();
        // Compared as text: == on two char pointers would compare addresses.
        if (std::string_view(r.name) == "Escape")
          QTest::keyClick(dlg, Qt::Key_Escape);  // the dialog stays; the run stops
        else
          QTest::mouseClick(dlg->ButtonAbort, Qt::LeftButton);
      }
    });
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      // The driver stands in for the modal loop and has to show the window itself, as the
      // visibility checks and the key and mouse events need a visible window.
      form.show();
      watch.start(20);
      try {
        // Click returns only when the run is over. The timer still fires meanwhile because the run
        // handles events while it waits, and that is how a stop gets through. Only the refused
        // login comes out as an exception here; a run that was stopped or timed out reports in
        // LabelResult.
        dlg->ButtonOK->Click();
      } catch (const ENetError& e) {
        raised = e.Message();
      }
      // Escape during the run stops the run and leaves the window open; the reject below shows
      // that it closes again afterwards.
      EXPECT_TRUE(form.isVisible());
      EXPECT_FALSE(dlg->ButtonAbort->isVisible());
      EXPECT_TRUE(dlg->ButtonCancel->isEnabled());
      form.reject();  // after the run Escape closes the dialog again
      EXPECT_FALSE(form.isVisible());
      return mrOk;
    }));
    dlg->ExecuteBulkSend(campaign.get(), campaign->Customers());
    // Only as much of the label is compared as the row gives, since more text may follow it. The
    // refused login is compared whole, from the exception.
    EXPECT_EQ(r.wrongPassword ? raised : dlg->LabelResult->text().left(r.text.size()), r.text)
        << dlg->LabelResult->text().toStdString();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(campaign->Customers()->GetItem(i)->Tag, r.tags[static_cast<size_t>(i)]) << i;
  }
  SetMailTimeouts({10000, 0, 30});
}

// ---------------------------------------------------------------- two PCs on one campaign

// The mail settings of the loopback server (the SMTP peer's port).
void SmUseServer(int port) {
  // The settings for a process that runs without the fixture, as the child test does. The record
  // is reset first, so only the values set below differ from the defaults.
  TSendMailEnv& env = Environment->SendMail;
  env = TSendMailEnv();
  env.FromName = QStringLiteral("ヘアサロン銀座");
  env.FromAddress = SmUser;
  env.SMTPServer = QStringLiteral("127.0.0.1");
  env.SMTPPortNo = port;
  env.EnabledSMTPAuth = true;
  env.SMTPUserName = SmUser;
  env.SMTPPassword = SmPassword;
  env.MaxLogSize = 2097152;
}

// The stored e-mail campaign 1 of shop 1 as a PC reads it from the list: its recipients are
// the stored customers 1 .. n with the statuses stored.
std::unique_ptr<TDMAction> SmReadCampaign(TDModuleAction* store, int id) {
  // The list is local and ends with this function, so the values are copied into a campaign that
  // outlives it. An ID that is not stored leaves that campaign as new.
  TDMActionList list;
  store->LoadDMActions(&list, ShopList->FindByID(1));
  auto copy = TDMAction::New();
  if (TDMAction* stored = list.FindByID(id)) copy->Assign(stored);
  // The list is emptied first so that the recipients and their statuses come from the stored rows
  // alone.
  copy->Customers()->Clear();
  store->LoadDMCustomers(copy.get());
  return copy;
}

class TwoPcSendTest : public BulkSendTest {
 protected:
  // Stores the campaign with n recipients, stored customers with addresses.
  void Store(int n) {
    campaign->MediaType = dmEmail;
    campaign->MailContent()->SetCaption(QStringLiteral("#顧客姓#様へ"));
    // Each recipient is stored as a customer and put on the campaign's list. The stored one is
    // needed because LoadDMCustomers gives only recipients whose customer still exists, as a test
    // below shows with a deleted one.
    for (int i = 1; i <= n; ++i) {
      const QString email = QStringLiteral("t%1@x.example").arg(i);
      f.AddCustomer(1, i, QStringLiteral("顧客%1").arg(i), email);
      Add(i, QStringLiteral("顧客%1").arg(i), email);
    }
    // SaveDMAction returns the campaign's number. In a new folder the first one is 1, and the
    // checks below rely on that number.
    ASSERT_EQ(f.Module()->SaveDMAction(campaign.get()), 1);
  }
  int Stored(int status) const {
    return f.Value(QStringLiteral("SELECT COUNT(*) FROM DM_List WHERE ActionID = 1 AND Status = ?"), {status}).toInt();
  }
  int SendFrom(TDMAction* copy) { return GetSendMailDlg()->SendBulkMails(copy, copy->Customers()); }
};

// PC B opened the campaign, then PC A sent it: B's store of its open copy is refused and
// told, the stored statuses stay "sent", and a send from B's copy mails nobody again.
TEST_F(TwoPcSendTest, ACopyReadBeforeAnotherPcsSendIsNotStoredOverIt) {
  Store(23);
  // Three copies read while nobody had been mailed, one for each use of an old copy: b is stored
  // whole, c stores its recipients only, and d is sent.
  const std::unique_ptr<TDMAction> b = SmReadCampaign(f.Module(), 1), c = SmReadCampaign(f.Module(), 1),
                                   d = SmReadCampaign(f.Module(), 1);
  ASSERT_EQ(b->Customers()->Count(), 23);
  SmtpPeer peer(box, SmUser, SmPassword);
  ASSERT_GT(peer.Port(), 0);
  Use(peer);
  EXPECT_EQ(SendFrom(campaign.get()), 23);
  // PC D presses "メール送信" on the copy it read before: nobody is mailed again, and it
  // says why.
  EXPECT_EQ(SendFrom(d.get()), 0);
  EXPECT_EQ(SmMails(box), 23);
  EXPECT_EQ(GetSendMailDlg()->LabelResult->text(), QStringLiteral("メールの送信が完了しました\r\n\r\n他のパソコンで送信済み：23"));
  for (const TCustomer* r : *d->Customers()) EXPECT_EQ(r->Tag, dmDone) << r->ID();
  b->SetCaption(QStringLiteral("Bで変えた名前"));
  EXPECT_EQ(f.Module()->SaveDMAction(b.get()), DMActionSentElsewhere);
  EXPECT_EQ(Stored(dmDone), 23);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Caption FROM Act_DM WHERE ActionID = 1")).toString(), QStringLiteral("DM"));
  EXPECT_EQ(f.Module()->SaveDMCustomers(c.get()), DMActionSentElsewhere);
  EXPECT_EQ(Stored(dmDone), 23);
  EXPECT_TRUE(DMActionSentElsewhereText().startsWith(QStringLiteral("他のパソコンで送信済みです。")));
  for (const TCustomer* c : *b->Customers()) EXPECT_EQ(c->Tag, dmDone) << c->ID();
  // The refused store brought b's statuses up to date, as the loop above checks, so there is
  // nobody left to mail.
  EXPECT_EQ(SendFrom(b.get()), 0);
  EXPECT_EQ(SmMails(box), 23);
  // A copy that holds what is stored is stored; one that holds more (a print) too.
  EXPECT_EQ(f.Module()->SaveDMAction(b.get()), 1);
  EXPECT_EQ(Stored(dmDone), 23);
}

// Each status against each stored one: a copy behind the stored status is refused, one
// level with it or ahead of it is stored. A mailed row whose customer was deleted stays.
TEST_F(TwoPcSendTest, AStoreNeverTakesARecipientBackwards) {
  // The rule behind the rows is an order: not done, failed, unknown, done. A copy is refused when
  // it holds a status that comes earlier than the stored one. A stored unknown is not replaced by
  // failed, as that would hide that the mail may have arrived.
  struct Row {
    int stored, held;
    bool refused;
  } rows[] = {
      {dmDone, dmNotDone, true},     {dmDone, dmFailed, true},      {dmDone, dmUnknown, true},
      {dmDone, dmDone, false},       {dmUnknown, dmNotDone, true},  {dmUnknown, dmFailed, true},
      {dmUnknown, dmUnknown, false}, {dmUnknown, dmDone, false},    {dmFailed, dmNotDone, true},
      {dmFailed, dmFailed, false},   {dmFailed, dmDone, false},     {dmNotDone, dmNotDone, false},
      {dmNotDone, dmDone, false},
  };
  Store(2);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "stored " << r.stored << ", held " << r.held);
    // The stored status is set directly and the copy read after it, then only the copy is changed.
    // The two therefore differ in the status of this one recipient and in nothing else.
    f.Exec(QStringLiteral("UPDATE DM_List SET Status = ? WHERE ActionID = 1 AND CustomerID = 1"), {r.stored});
    std::unique_ptr<TDMAction> copy = SmReadCampaign(f.Module(), 1);
    copy->Customers()->GetItem(0)->Tag = r.held;
    EXPECT_EQ(f.Module()->SaveDMAction(copy.get()), r.refused ? DMActionSentElsewhere : 1);
    EXPECT_EQ(f.Value(QStringLiteral("SELECT Status FROM DM_List WHERE ActionID = 1 AND CustomerID = 1")).toInt(),
              r.refused ? r.stored : r.held);
  }
  // Customer 2 was mailed and then deleted: the copy no longer holds it, its row stays.
  f.Exec(QStringLiteral("UPDATE DM_List SET Status = 1 WHERE ActionID = 1 AND CustomerID = 2"));
  f.Exec(QStringLiteral("DELETE FROM Customer WHERE CustomerID = 2"));
  std::unique_ptr<TDMAction> copy = SmReadCampaign(f.Module(), 1);
  ASSERT_EQ(copy->Customers()->Count(), 1);
  EXPECT_EQ(f.Module()->SaveDMAction(copy.get()), 1);
  // Customer 1 has 1 from the last row of the table above, where done was stored over not done.
  EXPECT_EQ(f.Rows(QStringLiteral("SELECT CustomerID, Status FROM DM_List WHERE ActionID = 1 ORDER BY CustomerID")),
            (QStringList{QStringLiteral("1|1"), QStringLiteral("2|1")}));
  // Not mailed yet, so no reason to refuse and no record to keep: a recipient another PC
  // added (its customer stored) and one whose customer was deleted, both without a status;
  // and a mailed recipient of another campaign of the shop, which is not this one's.
  f.AddCustomer(1, 6, QStringLiteral("顧客6"));
  // Customer 8 is not added: it stands for the one that was deleted. The rows inserted next are
  // customers 7 and 8 without a status in campaign 1, and customer 6 as mailed in campaign 2.
  f.AddCustomer(1, 7, QStringLiteral("顧客7"));
  for (const QVariantList& row : {QVariantList{1, 7, QVariant()}, QVariantList{1, 8, QVariant()}, QVariantList{2, 6, 1}})
    f.Exec(QStringLiteral("INSERT INTO DM_List (ShopID, ActionID, CustomerID, CustomerShopID, CustomerKey, Status) "
                          "VALUES (1, ?, ?, 1, '1-' || ?, ?)"),
           {row[0], row[1], row[1], row[2]});
  // The store removes 7 and 8, which this copy does not hold and nobody has mailed. It keeps 2,
  // which was mailed, and leaves campaign 2 alone.
  EXPECT_EQ(f.Module()->SaveDMAction(copy.get()), 1);
  EXPECT_EQ(f.Rows(QStringLiteral("SELECT ActionID, CustomerID, Status FROM DM_List ORDER BY ActionID, CustomerID")),
            (QStringList{QStringLiteral("1|1|1"), QStringLiteral("1|2|1"), QStringLiteral("2|6|1")}));
  // Added and mailed by another PC after this copy was read: refused.
  f.AddCustomer(1, 3, QStringLiteral("顧客3"), QStringLiteral("t3@x.example"));
  f.Exec(QStringLiteral("INSERT INTO DM_List (ShopID, ActionID, CustomerID, CustomerShopID, CustomerKey, Status, "
                        "Selected) VALUES (1, 1, 3, 1, '1-3', 1, 1)"));
  // Customer 3 differs from 7 and 8 in its status: a mailed recipient the copy does not know,
  // whose customer exists, means that the copy is old.
  EXPECT_EQ(f.Module()->SaveDMAction(copy.get()), DMActionSentElsewhere);
  EXPECT_EQ(copy->Customers()->Count(), 2) << "read again with the other PC's recipient";
}

// PC A's run was cut after 10 of 23 mails; PC B sends from a copy it read before: it mails
// the 13 left, takes A's 10 as sent and says so, and its copy can then be stored.
TEST_F(TwoPcSendTest, ARunFromAnOlderCopyMailsOnlyThoseNotSentYet) {
  Store(23);
  const std::unique_ptr<TDMAction> b = SmReadCampaign(f.Module(), 1);
  {
    SmtpPeer peer(box, SmUser, SmPassword, {QStringLiteral("drop_after=10")});
    ASSERT_GT(peer.Port(), 0);
    Use(peer);
    EXPECT_EQ(SendFrom(campaign.get()), 10);
  }
  const QString second = f.Customers().File(QStringLiteral("box2"));
  QDir().mkpath(second);
  SmtpPeer peer(second, SmUser, SmPassword);
  ASSERT_GT(peer.Port(), 0);
  Use(peer);
  EXPECT_EQ(SendFrom(b.get()), 13);
  EXPECT_EQ(SmMails(box) + SmMails(second), 23);
  EXPECT_EQ(ReadBytes(second + QStringLiteral("/000.rcpt")), QByteArray("t11@x.example"));
  EXPECT_EQ(GetSendMailDlg()->LabelResult->text(), QStringLiteral("メールの送信が完了しました\r\n\r\n他のパソコンで送信済み：10"));
  for (const TCustomer* c : *b->Customers()) {
    EXPECT_EQ(c->Tag, dmDone) << c->ID();
    EXPECT_TRUE(c->ListValue.startsWith(QStringLiteral("To:") + c->Address()->Email1)) << c->ID();
  }
  EXPECT_EQ(Stored(dmDone), 23);
  EXPECT_EQ(f.Module()->SaveDMAction(b.get()), 1);
  EXPECT_EQ(Stored(dmDone), 23);
}

// A campaign not stored yet has no rows to claim or to record a result in: nothing is
// written under a number it does not have.
TEST_F(TwoPcSendTest, AnUnstoredCampaignClaimsNobody) {
  f.AddCustomer(1, 1, QStringLiteral("顧客1"), QStringLiteral("t1@x.example"));
  Add(1, QStringLiteral("顧客1"), QStringLiteral("t1@x.example"));
  ASSERT_EQ(campaign->ID(), 0);
  TCustomer* c = campaign->Customers()->GetItem(0);
  // Without an ID the claim fails and the status is not saved; both leave the recipient as not
  // done and the table empty.
  EXPECT_EQ(f.Module()->ClaimDMCustomer(campaign.get(), c, false), TDMClaim::Failed);
  EXPECT_FALSE(f.Module()->SaveDMCustomerStatus(campaign.get(), c));
  EXPECT_EQ(c->Tag, dmNotDone);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM DM_List")).toInt(), 0);
}

// The child role of TwoProcessesSendingAtOnceMailEachRecipientOnce: one PC's send of the
// stored campaign as it reads it.
TEST(CampaignSendChild, SendsTheStoredCampaign) {
  // In an ordinary run of the tests the variable is not set and this test skips itself. It does
  // its work only when the test below starts the program again with the three variables.
  const QString folder = qEnvironmentVariable("VESMAR_DM_CHILD");
  if (folder.isEmpty()) GTEST_SKIP() << "the child role of TwoPcSendTest";
  TCampaignFolder f(QString(), folder);
  SmUseServer(qEnvironmentVariableIntValue("VESMAR_DM_PORT"));
  TScriptedDialogs dialogs;
  dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << "unscripted: " << q.toStdString(); };
  // Read before the ready file is written, so both processes hold a copy with nobody mailed before
  // either one sends. The parent writes the go file only after it has seen both ready files.
  const std::unique_ptr<TDMAction> copy = SmReadCampaign(f.Module(), 1);
  ASSERT_EQ(copy->Customers()->Count(), 23);
  const QString name = qEnvironmentVariable("VESMAR_DM_NAME");
  WriteBytes(folder + QStringLiteral("/ready-") + name, "1");
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(folder + QStringLiteral("/go")); }, 60000));
  const int sent = GetSendMailDlg()->SendBulkMails(copy.get(), copy->Customers());
  WriteBytes(folder + QStringLiteral("/sent-") + name, QByteArray::number(sent));
}

// Two PCs press "メール送信" on one campaign at once: every recipient gets one mail.
TEST_F(TwoPcSendTest, TwoProcessesSendingAtOnceMailEachRecipientOnce) {
  Store(23);
  SmtpPeer peer(box, SmUser, SmPassword);
  ASSERT_GT(peer.Port(), 0);
  std::vector<std::unique_ptr<QProcess>> children;
  for (const char* name : {"A", "B"}) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESMAR_DM_CHILD"), f.Customers().Path());
    env.insert(QStringLiteral("VESMAR_DM_PORT"), QString::number(peer.Port()));
    env.insert(QStringLiteral("VESMAR_DM_NAME"), QString::fromLatin1(name));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CampaignSendChild.*")});
    ASSERT_TRUE(p->waitForStarted(30000));
    children.push_back(std::move(p));
  }
  for (const char* name : {"A", "B"})
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(f.Customers().File(QStringLiteral("ready-") + QLatin1String(name))); }, 60000));
  WriteBytes(f.Customers().File(QStringLiteral("go")), "1");
  int sent = 0;
  for (auto& p : children) {
    ASSERT_TRUE(p->waitForFinished(240000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
  }
  for (const char* name : {"A", "B"}) sent += ReadBytes(f.Customers().File(QStringLiteral("sent-") + QLatin1String(name))).toInt();
  EXPECT_EQ(sent, 23);
  EXPECT_EQ(SmMails(box), 23);
  // 23 mails with 23 different recipient lists mean one each. The count alone would also fit one
  // recipient mailed twice and another left out.
  QSet<QByteArray> recipients;
  for (int i = 0; i < SmMails(box); ++i) recipients.insert(Rcpt(i));
  EXPECT_EQ(recipients.size(), 23);
  EXPECT_EQ(Stored(dmDone), 23);
}

// Two campaigns of the shop, each with its own password as typed: each becomes the digest
// of its own password, never of the other's.
TEST_F(TwoPcSendTest, EachCampaignsPasswordBecomesTheDigestOfItsOwn) {
  Store(1);
  // A copy with the ID set to 0 is stored as a new campaign and gets the number 2.
  auto second = TDMAction::New();
  second->Assign(campaign.get());
  second->SetID(0);
  ASSERT_EQ(f.Module()->SaveDMAction(second.get()), 2);
  for (const int id : {1, 2})
    f.Exec(QStringLiteral("UPDATE Act_DM SET EditPassword = ? WHERE ActionID = ?"), {QStringLiteral("pass-%1").arg(id), id});
  TStringList log;
  RunDatabaseMaintenance(&log, nullptr);
  EXPECT_TRUE(log.Text().contains(QStringLiteral("○DMのパスワード 2 件を保護しました"))) << log.Text().toStdString();
  for (const int id : {1, 2}) {
    SCOPED_TRACE(id);
    const QString stored = f.Value(QStringLiteral("SELECT EditPassword FROM Act_DM WHERE ActionID = ?"), {id}).toString();
    EXPECT_TRUE(CampaignPasswordMatches(QStringLiteral("pass-%1").arg(id), stored));
    // 3 - id is the other campaign: 2 for 1 and 1 for 2.
    EXPECT_FALSE(CampaignPasswordMatches(QStringLiteral("pass-%1").arg(3 - id), stored));
  }
}

// A campaign whose edit password an older version stored as typed: the start's maintenance
// stores it as a digest once, the campaign still loads and sends, and no log holds it.
TEST_F(TwoPcSendTest, AClearCampaignPasswordIsStoredAsADigestAtTheStart) {
  const QString password = QStringLiteral("himitsu-4711");
  Store(1);
  f.Exec(QStringLiteral("UPDATE Act_DM SET EditPassword = ? WHERE ActionID = 1"), {password});
  Environment->SendMail.EnabledLog = true;
  TStringList log;
  RunDatabaseMaintenance(&log, nullptr);
  const QString stored = f.Value(QStringLiteral("SELECT EditPassword FROM Act_DM WHERE ActionID = 1")).toString();
  EXPECT_TRUE(IsCampaignPasswordDigest(stored)) << stored.toStdString();
  EXPECT_TRUE(CampaignPasswordMatches(password, stored));
  EXPECT_FALSE(CampaignPasswordMatches(QStringLiteral("himitsu-4712"), stored));
  EXPECT_TRUE(log.Text().contains(QStringLiteral("○DMのパスワード 1 件を保護しました"))) << log.Text().toStdString();
  // The second run finds a digest and leaves it alone; a digest made of a digest would no longer
  // match the password. The same list is passed again and holds no such line afterwards, so a run
  // does not keep the lines of the last one.
  RunDatabaseMaintenance(&log, nullptr);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT EditPassword FROM Act_DM WHERE ActionID = 1")).toString(), stored) << "once";
  EXPECT_FALSE(log.Text().contains(QStringLiteral("DMのパスワード")));

  const std::unique_ptr<TDMAction> copy = SmReadCampaign(f.Module(), 1);
  EXPECT_EQ(copy->EditPassword, stored);
  SmtpPeer peer(box, SmUser, SmPassword);
  ASSERT_GT(peer.Port(), 0);
  Use(peer);
  EXPECT_EQ(SendFrom(copy.get()), 1);
  // The copy carries the digest, and storing it must not treat that as a newly typed password.
  EXPECT_EQ(f.Module()->SaveDMAction(copy.get()), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT EditPassword FROM Act_DM WHERE ActionID = 1")).toString(), stored);
  for (const QString& dir : {Environment->LogDir, f.Customers().File(QStringLiteral("log"))})
    for (const QFileInfo& file : QDir(dir).entryInfoList(QDir::Files)) {
      const QByteArray bytes = ReadBytes(file.absoluteFilePath());
      // The password is looked for in two encodings, UTF-8 and code page 932. The mail log is
      // switched on for this test, so what the send writes there is searched too.
      EXPECT_FALSE(bytes.contains(password.toUtf8()) || bytes.contains(ToCp932(password))) << file.fileName().toStdString();
    }
}

// The composer (the summary mail's 送信) and the test mail of the settings say that no
// server is set before they try, and ask nothing else.
TEST_F(SendMailTest, TheComposerAndTheTestMailSayAMissingServerFirst) {
  Environment->SendMail.SMTPServer = QStringLiteral(" ");
  EXPECT_FALSE(Compose(QStringLiteral("a@x.example"), QStringLiteral("件名"), mrOk));
  EXPECT_TRUE(dialogs.Last().Text.startsWith(QStringLiteral("送信メールサーバが設定されていません。\r\n")))
      << dialogs.Last().Text.toStdString();
  // Counted before the call so that the test can tell that exactly one dialog came up. A question
  // for the address would be a second entry.
  const qsizetype asked = dialogs.Log().size();
  dialogs.Push(TDialogAnswer::Message(mrOk));
  EXPECT_FALSE(GetSendMailDlg()->SendTestMail());
  ASSERT_EQ(dialogs.Log().size(), asked + 1);  // the warning, no address asked
  EXPECT_TRUE(dialogs.Last().Text.contains(QStringLiteral("「接続」タブで、送信メールサーバのサーバ名を入力してください。")));
}

// A mail that cannot go out says why in Japanese and where to mend it; libcurl's words go to
// the error log only. Missing settings are told before anything is tried.
TEST_F(SendMailTest, EachCauseOfAFailedSendIsToldWithWhatToDo) {
  SmtpPeer peer(box, SmUser, SmPassword);
  ASSERT_GT(peer.Port(), 0);
  ASSERT_TRUE(MakeTestCertificate(f.Customers().Path(), QStringLiteral("localhost")));
  SmtpPeer tls(f.Customers().File(QStringLiteral("tlsbox")), SmUser, SmPassword,
               {QStringLiteral("tls=%1/cert.pem,%1/key.pem").arg(f.Customers().Path())});
  QDir().mkpath(f.Customers().File(QStringLiteral("tlsbox")));
  ASSERT_GT(tls.Port(), 0);
  QTcpServer silent;  // takes the connection and never greets
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  const ClosedPort closed;
  const int closedPort = closed.Port();
  SetSmtpTrustedCertificates(f.Customers().File(QStringLiteral("cert.pem")));
  SetMailTimeouts({3000, 0, 1});
  struct Row {
    const char* name;
    std::function<void(TSendMailEnv&)> set;
    bool warning;  // told before trying
    QString cause, todo;
  } rows[] = {
      {"no server", [](TSendMailEnv& e) { e.SMTPServer.clear(); }, true, QStringLiteral("送信メールサーバが設定されていません。"),
       QStringLiteral("「接続」タブで、送信メールサーバのサーバ名を入力してください。")},
      {"no sender", [](TSendMailEnv& e) { e.FromAddress = QStringLiteral("  "); }, true,
       QStringLiteral("送信元アドレスが設定されていません。"), QStringLiteral("「一般」タブで、送信元アドレスを入力してください。")},
      {"refused login", [](TSendMailEnv& e) { e.SMTPPassword = QStringLiteral("wrong"); }, false,
       QStringLiteral("ユーザー名またはパスワードを拒否されました。"), QStringLiteral("ユーザー名とパスワードを確かめてください。")},
      {"refused certificate",
       [&](TSendMailEnv& e) {
         e.SMTPPortNo = tls.Port();
         e.SMTPUseSSL = true;
       },
       false, QStringLiteral("の証明書を確認できなかったため、接続しませんでした。"), QStringLiteral("「接続」タブで、サーバ名（証明書の名前と同じもの）")},
      {"no answer", [&](TSendMailEnv& e) { e.SMTPPortNo = silent.serverPort(); }, false, QStringLiteral("が応答しません。"),
       QStringLiteral("サーバ名とポート番号を確かめてください。")},
      {"not reached", [&](TSendMailEnv& e) { e.SMTPPortNo = closedPort; }, false, QStringLiteral("に接続できませんでした。"),
       QStringLiteral("「接続」タブで、サーバ名とポート番号を確かめてください。")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Puts the settings back after the last row. It has to run before Use, as it also clears the
    // port.
    SetUp();
    Use(peer);
    r.set(Environment->SendMail);
    const qsizetype asked = dialogs.Log().size();
    if (r.warning) dialogs.Push(TDialogAnswer::Message(mrOk));
    QString told;
    QString body = QStringLiteral("本文");
    // Missing settings are told in a dialog and the send gives false; a connection or login that
    // fails raises ENetError instead. told takes the text from either way.
    try {
      EXPECT_FALSE(Send(QStringLiteral("a@x.example"), QStringLiteral("件名"), body));
    } catch (const ENetError& e) {
      told = e.Message();
    }
    if (r.warning) {
      ASSERT_EQ(dialogs.Log().size(), asked + 1);
      told = dialogs.Last().Text;
    } else {
      EXPECT_EQ(dialogs.Log().size(), asked);  // one message: the error handler's
    }
    EXPECT_TRUE(told.contains(r.cause)) << told.toStdString();
    EXPECT_TRUE(told.contains(r.todo)) << told.toStdString();
    static const QRegularExpression english(QStringLiteral("[A-Za-z]{4,}"));
    EXPECT_FALSE(english.match(told).hasMatch()) << told.toStdString();
  }
  EXPECT_EQ(peer.Sessions(), 1);  // only the refused login reached the server

  // A mail the server does not answer: before the whole mail went out it is not there; after
  // it, it may be. Both are told on the progress page, the mail not filed.
  SmtpPeer slow(f.Customers().File(QStringLiteral("slowbox")), SmUser, SmPassword,
                {QStringLiteral("stall_rcpt=slow@x.example"), QStringLiteral("stall=1")});
  QDir().mkpath(f.Customers().File(QStringLiteral("slowbox")));
  ASSERT_GT(slow.Port(), 0);
  // The first option leaves the RCPT command of one address unanswered, before the text of the
  // mail is sent; the second leaves a whole mail unanswered. Only in the second case may the mail
  // have arrived, so only that text says so.
  struct SendRow {
    const char* to;
    QString told;
  } sendRows[] = {
      {"slow@x.example", QStringLiteral("送信メールサーバが応答しません。\r\n")},
      {"a@x.example", QStringLiteral("送信メールサーバの応答がないまま接続が切れました。メールは届いている場合があります。\r\n")},
  };
  for (const SendRow& r : sendRows) {
    SCOPED_TRACE(r.to);
    SetUp();
    Use(slow);
    QString body = QStringLiteral("本文");
    EXPECT_FALSE(Send(QString::fromLatin1(r.to), QStringLiteral("件名"), body));
    EXPECT_TRUE(GetSendMailDlg()->LabelResult->text().startsWith(QStringLiteral("メールの送信に失敗しました\r\n\r\n") + r.told))
        << GetSendMailDlg()->LabelResult->text().toStdString();
  }
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Mail_Box")).toInt(), 0);
  SetMailTimeouts({10000, 0, 30});
}

}  // namespace
}  // namespace vesmar::test
