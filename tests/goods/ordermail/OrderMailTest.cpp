// The order mail from the make-order dialog through the program's send dialog to a loopback
// SMTP server with AUTH LOGIN (aiosmtpd): the HTML sheet arrives, the order is stored, its
// mail-log row holds the session log with the credentials masked, and no temporary file is
// left; a mail that is not sent stores and logs nothing.
#include "goods/GoodsPagesFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "database/DModuleNew.h"
#include "goods/orders/VesmarMakeOrderDlg.h"
#include "mail/campaigns/VesmarSendMailDlg.h"
#include "support/NetPeers.h"
#include "ui/controls/JrelStringGrid.h"

#include <QDir>
#include <QLineEdit>

namespace vesmar::test {
namespace {

const QString OmUser = QStringLiteral("shop@salon.example");
const QString OmPassword = QStringLiteral("order-pw-31");

class OrderMailTest : public ::testing::Test {
 protected:
  OrderMailTest() {
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Mail_Box.db", "Mail_Folder.db", "Mail_Adr.db"}) creator.CreateTableIfMissing(QString::fromLatin1(t));
    QDir().mkpath(box);
    QDir().mkpath(temp.Path());
    Environment->LogDir = f.Path() + QStringLiteral("/");
    Environment->TempDir = temp.Path() + u'/';
    TSendMailEnv& env = Environment->SendMail;
    env = TSendMailEnv();
    env.FromAddress = OmUser;
    env.SMTPServer = QStringLiteral("127.0.0.1");
    env.EnabledSMTPAuth = true;
    env.SMTPUserName = OmUser;
    env.SMTPPassword = OmPassword;
    env.MaxLogSize = 2097152;
    f.Supplier(4)->Address()->Email1 = QStringLiteral("order@supplier.example");
    SetOrderMailSender(SendHtmlMailWithLog);
  }
  ~OrderMailTest() override {
    SetOrderMailSender({});
    GetSendMailDlg()->SetLogFileName(QString());
  }
  // The make-order dialog on a new order of supplier 4 with item 1 counted 2: "メール送信",
  // the send dialog's 送信 answered with answer, then 保存.
  bool SendFromDialog(TOrder* order, int answer) {
    f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
      auto& d = static_cast<TMakeOrderDlg&>(form);
      EXPECT_TRUE(d.ButtonSendMail->isEnabled());
      for (int r = 1; r < d.GridItem->RowCount(); ++r)
        if (d.RowItem(r) && d.RowItem(r)->ID() == 1) d.GridItemSetEditText(TMakeOrderDlg::CountCol, r, F("2"));
      d.ButtonSendMailClick();
      d.ButtonOK->Click();
      return d.ModalResult();
    }));
    f.Dialogs.Push(TDialogAnswer::FormDriven([this](QDialog& form) {
      auto& s = static_cast<TSendMailDlg&>(form);
      sentTo = s.EBoxTo->text();
      sentSubject = s.EBoxSubject->text();
      s.ButtonOK->Click();
      return s.ButtonCancel->ModalResult();
    }));
    f.Dialogs.Push(TDialogAnswer::Message(answer));
    return GetMakeOrderDlg()->Execute(order);
  }
  QString Body(const QString& eml) const {
    return QString::fromUtf8(RunProgram(TestPython(),
                                        {QStringLiteral("-c"),
                                         QStringLiteral("import email,sys;m=email.message_from_binary_file(open(sys.argv[1],'rb'));"
                                                        "sys.stdout.write(m.get_payload(decode=True).decode('iso-2022-jp'))"),
                                         eml})
                                 .Out);
  }

  TGoodsPagesFolder f;
  TempFolder temp;
  QString box = f.Path() + QStringLiteral("/box");
  QString sentTo, sentSubject;
};

TEST_F(OrderMailTest, TheSheetArrivesAndTheLogRowHoldsTheMaskedSession) {
  SmtpPeer peer(box, OmUser, OmPassword);
  ASSERT_GT(peer.Port(), 0) << peer.Errors().constData();
  Environment->SendMail.SMTPPortNo = peer.Port();
  Environment->SendMail.EnabledLog = false;
  auto order = TOrder::NewForSupplier(f.Supplier(4));
  ASSERT_TRUE(SendFromDialog(order.get(), mrYes));
  EXPECT_EQ(sentTo, QStringLiteral("order@supplier.example"));
  EXPECT_EQ(sentSubject, U("注文書 銀座店"));
  // The sheet as the supplier gets it.
  const QByteArray mail = ReadBytes(box + QStringLiteral("/000.eml"));
  EXPECT_TRUE(mail.contains("Content-Type: text/html; charset=\"ISO-2022-JP\""));
  const QString body = Body(box + QStringLiteral("/000.eml"));
  EXPECT_TRUE(body.contains(U("<H4 align=\"center\">注文書</H4>"))) << body.toStdString();
  EXPECT_TRUE(body.contains(U("美容商事 御中")));
  EXPECT_TRUE(body.contains(U("<TD align=\"left\">商品1</TD>")));
  // The order was stored by the mail, and the log row holds the session without the secret.
  EXPECT_EQ(order->ID(), 1);
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM \"Order\"")).toInt(), 1);
  const auto rows = f.Session().SelectRows(F("SELECT OrderID, MailID, SupplierID, \"To\", Subject, SMTPLog, Body FROM OrderMailLog"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].toInt(), 1);
  EXPECT_EQ(rows[0][1].toInt(), 1);
  EXPECT_EQ(rows[0][2].toInt(), 4);
  EXPECT_EQ(rows[0][3].toString(), QStringLiteral("order@supplier.example"));
  const QString log = rows[0][5].toString();
  EXPECT_TRUE(log.contains(QStringLiteral("AUTH LOGIN"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("250"))) << log.toStdString();
  EXPECT_FALSE(log.contains(OmPassword));
  EXPECT_FALSE(log.contains(QString::fromLatin1(OmPassword.toUtf8().toBase64())));
  EXPECT_TRUE(rows[0][6].toString().contains(U("注文書")));
  // The forced log is gone, and the settings are as they were.
  EXPECT_TRUE(QDir(temp.Path()).entryList(QDir::Files).isEmpty()) << QDir(temp.Path()).entryList().join(u' ').toStdString();
  EXPECT_FALSE(Environment->SendMail.EnabledLog);
  EXPECT_EQ(GetSendMailDlg()->BodyMode(), 0);
  EXPECT_TRUE(GetMakeOrderDlg()->OrderStoredByMail());
}

// A mail not sent (the question answered Cancel) stores nothing and logs nothing.
TEST_F(OrderMailTest, AMailNotSentStoresNothing) {
  auto order = TOrder::NewForSupplier(f.Supplier(4));
  f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TMakeOrderDlg&>(form);
    d.ButtonSendMailClick();
    d.ButtonCancel->Click();
    return d.ModalResult();
  }));
  f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& s = static_cast<TSendMailDlg&>(form);
    s.ButtonCancel->Click();
    return s.ButtonCancel->ModalResult();
  }));
  EXPECT_FALSE(GetMakeOrderDlg()->Execute(order.get()));
  EXPECT_FALSE(GetMakeOrderDlg()->OrderStoredByMail());
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM \"Order\"")).toInt(), 0);
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM OrderMailLog")).toInt(), 0);
  EXPECT_TRUE(QDir(temp.Path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace vesmar::test
