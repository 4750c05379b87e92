// The mailbox page on a real data folder seeded with mails of the inbox, the dust, the sent
// folder and a user folder; replies through the real send dialog to a loopback SMTP server,
// receives from dovecot on loopback. The pages of other folders are the page's hooks.
#include "../../customers/data/CustomerFolder.h"

#include "core/model/AddressClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/DModuleNew.h"
#include "mail/transport/VesmarMailDm.h"
#include "mail/mailbox/VesmarMailListFm.h"
#include "mail/campaigns/VesmarMailConfigFm.h"
#include "mail/campaigns/VesmarSendMailDlg.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/DateUtils.h"
#include "support/NetPeers.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

const QString MlShop = QStringLiteral("shop@salon.example");
const QString MlPassword = QStringLiteral("pw-118");
// A whole number is midnight, so MlDay - 1 is exactly one day earlier and the shown times read
// 00:00:00.
const TDateTime MlDay = 46370.0;  // 2026-12-14

// What the page passed to the customer editor at the last call. Values are copied and no pointer
// is kept, so the tests can look at them after the customer is gone.
struct MlEditorCall {
  int Calls = 0;
  bool WithFollowUps = false;
  QString Email1;
  int CustomerID = 0;
};

// Gives a test a fresh data folder with the two mail tables and three customers, a queue of
// scripted dialog answers, and hooks in place of the customer pages. Tests seed mails and folders
// first and call Show() after that. They then compare the page with what the table holds, as the
// two can differ.
class MailListPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TDModuleNew creator(f.DataFolder(), [](const QString&) {}, {7, 1});
    for (const char* t : {"Mail_Box.db", "Mail_Folder.db"}) creator.CreateTableIfMissing(QString::fromLatin1(t));
    // Customer 10 has an address, 20 an older one that may be replaced, and 1 none at all; the
    // registering test needs the last two.
    AddCustomer(1, 10, QStringLiteral("山田"), QStringLiteral("花子"), QStringLiteral("hanako@mail.example"));
    AddCustomer(1, 20, QStringLiteral("鈴木"), QStringLiteral("一郎"), QStringLiteral("old@mail.example"));
    AddCustomer(1, 1, QStringLiteral("佐藤"), QStringLiteral("三郎"), QString());
    // A message or form nobody scripted fails the test, so a test without queued answers also
    // proves that nothing was asked.
    dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << "unscripted: " << q.toStdString(); };
    // The hook is static and captures this fixture, so TearDown has to clear it before the fixture
    // goes.
    TFormMailList::OnEditCustomer = [this](TCustomer* c, bool withFollowUps) {
      ++editor.Calls;
      editor.WithFollowUps = withFollowUps;
      editor.Email1 = c->Address()->Email1;
      editor.CustomerID = c->ID();
      // Read at the time of the call, so a test can change the editor's answer between two clicks.
      return editorResult;
    };
  }
  void TearDown() override {
    // Done here and not in a destructor, while the data folder and the dialog script are still
    // alive for the page's own clean-up.
    delete GetFormMailList();  // the next test gets a page of its own (sort order included)
    // These hooks outlive the test otherwise, and would hold references to this fixture or to
    // locals of the test body.
    TFormMailList::OnEditCustomer = nullptr;
    TFormMailList::OnPickCustomer = nullptr;
    TFormMailList::OnCheckInCustomer = nullptr;
    TFormMailList::OnReserveCustomer = nullptr;
  }
  // The key is built as shop-number, for example 1-20. A customer without an address gets NULL,
  // not an empty text.
  void AddCustomer(int shop, int id, const QString& family, const QString& first, const QString& mail) {
    f.Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, CustomerKey, FamilyName, FirstName, Email1) "
                          "VALUES (?, ?, ?, ?, ?, ?)"),
           {shop, id, QStringLiteral("%1-%2").arg(shop).arg(id), family, first, mail.isEmpty() ? QVariant() : QVariant(mail)});
  }
  // Seeds one mail of shop 1. With customerID 0 the four customer columns are NULL and the mail is
  // linked to nobody. Any other number gets the name 山田 花子 and the key 1-number, whether or not
  // such a customer is stored.
  void AddMail(const QString& id, const QString& folder, const QString& from, const QString& subject, TDateTime time,
               int status = 0, int customerID = 0, const QString& to = MlShop) {
    // From and To are SQL keywords and have to be quoted as column names.
    f.Exec(QStringLiteral("INSERT INTO Mail_Box (ShopID, MessageID, \"From\", \"To\", CustomerShopID, CustomerID, "
                          "CustomerName, CustomerKey, Status, ReplyStatus, Priority, FolderID, ReceiveTime, Subject, Body) "
                          "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?)"),
           {id, from, to, customerID ? QVariant(1) : QVariant(), customerID ? QVariant(customerID) : QVariant(),
            customerID ? QVariant(QStringLiteral("山田 花子")) : QVariant(),
            customerID ? QVariant(QStringLiteral("1-%1").arg(customerID)) : QVariant(), status, folder, time, subject,
            QStringLiteral("一行目\r\n二行目")});
  }
  // Adds a user folder of shop 1. The level is not worked out from the parent, so the caller has
  // to pass the parent's level plus one; the fixed folders count as level 0.
  void AddFolder(const QString& id, const QString& caption, const QString& parent, int level) {
    f.Exec(QStringLiteral("INSERT INTO Mail_Folder (ShopID, FolderID, Caption, ParentID, Level) VALUES (1, ?, ?, ?, ?)"),
           {id, caption, parent.isEmpty() ? QVariant() : QVariant(parent), level});
  }
  // Reads the stored value and not the page's copy. A column name cannot be bound as a parameter,
  // so it is put into the text; the callers pass literals.
  QVariant Cell(const QString& id, const char* column) {
    return f.Value(QStringLiteral("SELECT \"%1\" FROM Mail_Box WHERE ShopID = 1 AND MessageID = ?").arg(QString::fromLatin1(column)),
                   {id});
  }
  // GetFormMailList hands out the same page until it is deleted, so a second Show() in a test is
  // the user coming back to the page, which loads folders and mails again.
  TFormMailList* Show() {
    page = GetFormMailList();
    ShowPage(page, nullptr);
    return page;
  }
  // Selecting the node loads its mails. Qt reports no change when the node is already current, so
  // a test that wants the same folder loaded again goes to another one in between.
  void ShowFolderOf(const QString& id) {
    QTreeWidgetItem* node = page->FindFolderNode(id);
    ASSERT_NE(node, nullptr) << id.toStdString();
    page->TreeVFolder->setCurrentItem(node);
  }
  // The in-place editor of the folder tree (nil when none is open).
  QLineEdit* NameEditor() const { return page->TreeVFolder->viewport()->findChild<QLineEdit*>(); }
  int Rows() const { return page->MailModel->rowCount(); }
  QString Text(int row, int column) const { return page->MailModel->index(row, column).data().toString(); }
  int Image(int row) const { return page->MailModel->index(row, 0).data(TMailListModel::MailImageRole).toInt(); }
  // Finds the first row with exactly this subject, or -1. Rows move when the list is sorted or
  // shortened, so tests look a mail up by subject instead of keeping its row.
  int RowOf(const QString& subject) const {
    for (int r = 0; r < Rows(); ++r)
      if (Text(r, 1) == subject) return r;
    return -1;
  }
  // Selecting a row opens the mail, so an unread one is marked read and stored as a side effect;
  // later status checks count on this.
  void Select(const QString& subject) {
    const int row = RowOf(subject);
    ASSERT_GE(row, 0) << subject.toStdString();
    page->SelectRow(row);
  }
  QStringList Subjects() const {
    QStringList list;
    for (int r = 0; r < Rows(); ++r) list << Text(r, 1);
    return list;
  }
  // The pop-up as it opens on the selected row, then the item.
  void OpenMenu() { Q_EMIT page->PopupMail->aboutToShow(); }
  // The items are switched on or off as the menu opens, so the opening comes first. Triggering a
  // disabled action does nothing, and the assertion makes that visible.
  void Menu(QAction* item) {
    OpenMenu();
    ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
    item->trigger();
  }

  // The data folder is the first member and so the last to be destroyed; the rest of the fixture
  // can use it until the end.
  TCustomerFolder f;
  TScriptedDialogs dialogs;
  TFormMailList* page = nullptr;
  MlEditorCall editor;
  int editorResult = 1;
};

// Sends a key press and release straight to a widget, without needing the window to be active. The
// widget may delete itself in response, so it must not be used after the call.
void MlKey(QWidget* target, int key, const QString& text = QString()) {
  ASSERT_NE(target, nullptr);
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
  QCoreApplication::processEvents();
  // processEvents leaves objects given to deleteLater in place here. Without this line
  // NameEditor() could find the editor just closed instead of none or the next one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // a closed editor goes
}

// ---------------------------------------------------------------- reading and states

TEST_F(MailListPageTest, TheTitleCountsTheUnreadAndOpeningAMailMarksItRead) {
  // Inserts 1,234 unread mails in one statement. Mail i is dated i days before MlDay, so bulk1 is
  // the newest of them, and the number is large enough to need a thousands separator. No body and
  // no customer are set.
  f.Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1234) "
                        "INSERT INTO Mail_Box (ShopID, MessageID, \"From\", FolderID, Status, ReceiveTime, Subject) "
                        "SELECT 1, 'bulk' || i, 'a@x.example', 'RECEIVE', 0, ? - i, '一括' || i FROM n"),
         {MlDay});
  // Status 1 is read and 2 is answered. Both mails are newer than the bulk ones, so the rows run:
  // answered, read, bulk1, bulk2 and so on.
  AddMail(QStringLiteral("read"), QStringLiteral("RECEIVE"), QStringLiteral("b@x.example"), QStringLiteral("既読"), MlDay + 1, 1);
  AddMail(QStringLiteral("answered"), QStringLiteral("RECEIVE"), QStringLiteral("c@x.example"), QStringLiteral("返信済み"),
          MlDay + 2, 2);
  Show();
  // Counts status 0 alone: 1,234 of the 1,236 mails.
  EXPECT_EQ(page->Title(), QStringLiteral("受信トレイ   (1,234 件の未読メッセージ )"));
  ASSERT_EQ(Rows(), 1236);
  EXPECT_EQ(Text(0, 1), QStringLiteral("返信済み"));  // newest first
  EXPECT_EQ(Text(2, 0), QStringLiteral("a@x.example"));
  EXPECT_EQ(Text(2, 2), QStringLiteral("2026/12/13 00:00:00"));
  EXPECT_EQ(page->MailModel->headerData(0, Qt::Horizontal).toString(), QStringLiteral("差出人"));
  // Showing the page opens no mail by itself, otherwise the newest would be marked read unseen.
  EXPECT_EQ(page->CurrentMail(), nullptr);

  // Opening an unread mail: read at once, stored, its image, one fewer in the title.
  EXPECT_EQ(Image(2), 0);
  // Row 2 is bulk1, the first unread mail after the two newer ones.
  page->SelectRow(2);
  // The mail shown is the list's own object and not a copy, so a change of its status shows in its
  // row.
  ASSERT_EQ(page->CurrentMail(), page->Mails()->GetItem(2));
  EXPECT_EQ(Image(2), 1);
  // The row and the table are checked apart: a status changed in memory alone would come back as
  // unread at the next loading.
  EXPECT_EQ(Cell(QStringLiteral("bulk1"), "Status").toInt(), 1);
  EXPECT_EQ(page->Title(), QStringLiteral("受信トレイ   (1,233 件の未読メッセージ )"));
  EXPECT_EQ(page->LabelSubject->text(), QStringLiteral("一括1"));
  EXPECT_EQ(page->LabelTime->text(), QStringLiteral("2026年12月13日(日)"));
  EXPECT_EQ(page->LabelFrom->text(), QStringLiteral("a@x.example"));
  // This mail was stored without a body, so what is left is the empty line that the page puts
  // above the text.
  EXPECT_EQ(page->MemoBody->toPlainText(), QStringLiteral("\n"));  // the empty line above the text
  EXPECT_TRUE(page->MemoBody->isReadOnly());
  // The frame is taken off, which leaves the margin alone.
  EXPECT_EQ(page->MemoBody->viewport()->x() - page->MemoBody->frameWidth(), 26);  // the text's left margin
  EXPECT_EQ(page->ButtonCustomer->Caption(), QStringLiteral("登録されていません"));
  EXPECT_FALSE(page->ButtonCustomer->isEnabled());

  // The pop-up's state item: "未読にする" on an answered mail makes it unread.
  page->SelectRow(0);
  // The caption of the state item is chosen as the menu opens. The mail is answered, and opening
  // it has not lowered that to read.
  OpenMenu();
  EXPECT_EQ(page->popChangeStatus->text(), QStringLiteral("未読にする"));
  page->popChangeStatus->trigger();
  EXPECT_EQ(Image(0), 0);
  EXPECT_EQ(Cell(QStringLiteral("answered"), "Status").toInt(), 0);
  EXPECT_EQ(page->Title(), QStringLiteral("受信トレイ   (1,234 件の未読メッセージ )"));
  OpenMenu();
  EXPECT_EQ(page->popChangeStatus->text(), QStringLiteral("既読にする"));
  // The toggle knows two states: from answered it went to unread, and from there it goes to read.
  // The answered mark is not brought back.
  page->popChangeStatus->trigger();
  EXPECT_EQ(Cell(QStringLiteral("answered"), "Status").toInt(), 1);

  // The pop-up's items in order, the separators after 転送する, 削除する and the state item.
  QStringList items;
  for (QAction* a : page->PopupMail->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
  // The state item still carries the caption of the last opening, although the mail has been read
  // since.
  EXPECT_EQ(items, (QStringList{QStringLiteral("返信する"), QStringLiteral("転送する"), QStringLiteral("-"), QStringLiteral("移動する"),
                                QStringLiteral("削除する"), QStringLiteral("-"), QStringLiteral("既読にする"), QStringLiteral("-"),
                                QStringLiteral("差出人アドレスをコピー"), QStringLiteral("差出人の顧客情報を開く"),
                                QStringLiteral("差出人アドレスを顧客データに登録する")}));
  // Without a selected row every item of the pop-up is off.
  page->SelectRow(-1);
  OpenMenu();
  // The menu's items act on the selected mail, so none of them may be left enabled without one.
  for (QAction* a : page->PopupMail->actions()) {
    if (!a->isSeparator()) {
      EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    }
  }
}

// The linked customer on the detail button; a status that cannot be stored is not shown
// as stored.
TEST_F(MailListPageTest, TheSendersCustomerAndAStatusThatCannotBeStored) {
  // Linked to customer 10 and still unread; the failed status change at the end relies on its
  // being marked read when selected.
  AddMail(QStringLiteral("m1"), QStringLiteral("RECEIVE"), QStringLiteral("hanako@mail.example"), QStringLiteral("予約"), MlDay, 0,
          10);
  AddMail(QStringLiteral("m2"), QStringLiteral("RECEIVE"), QStringLiteral("<b>x</b>@x.example"),
          QStringLiteral("<img src=\"/etc/x.png\">"), MlDay - 1);
  Show();
  // A sender or subject that looks like markup is shown as the text it is.
  Select(QStringLiteral("<img src=\"/etc/x.png\">"));
  // QLabel's automatic mode would take such a text for rich text and draw the image, so the format
  // has to be plain text for all three labels.
  for (QLabel* label : {page->LabelSubject, page->LabelFrom, page->LabelTime}) EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(page->LabelSubject->text(), QStringLiteral("<img src=\"/etc/x.png\">"));
  // The longest subject and sender the table holds leave the page within the screen.
  page->CurrentMail()->Subject = QString(200, QChar(0x4E88));
  page->CurrentMail()->From = QString(200, u'a');
  // The mail was changed in memory only, so it is shown again by hand to fill the labels.
  page->ShowMail(page->CurrentMail());
  // A label's minimum width normally grows with its text. The page must not pass that on, or a
  // long subject would push the window past a 1366 pixel screen.
  EXPECT_LE(page->minimumSizeHint().width(), 1366);
  // A mail linked to nobody opens no editor, whatever asks for it.
  page->ShowSenderCustomer(page->CurrentMail());
  EXPECT_EQ(editor.Calls, 0);
  Select(QStringLiteral("予約"));
  // The caption is the customer's name, 様 and the key in brackets, here 1-10.
  EXPECT_EQ(page->ButtonCustomer->Caption(), QStringLiteral("山田 花子 様 (1-10 )"));
  EXPECT_TRUE(page->ButtonCustomer->isEnabled());
  OpenMenu();
  EXPECT_TRUE(page->popShowCustomerInfo->isEnabled());
  // Registering is for senders not linked yet, so it is off for this mail while opening the
  // customer is on. The two items exclude each other here.
  EXPECT_FALSE(page->popRegisterCustomerMail->isEnabled());
  // "差出人：" and the pop-up copy the sender.
  QApplication::clipboard()->clear();
  page->ButtonFrom->Click();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hanako@mail.example"));
  // Emptied again, so the second check cannot pass on what the button copied.
  QApplication::clipboard()->clear();
  Menu(page->popCopyAddress);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hanako@mail.example"));

  // With the table gone, the next status update has to fail.
  f.Exec(QStringLiteral("DROP TABLE Mail_Box"));
  // Tells the session that the tables have changed behind it, before the page uses them again.
  f.Session().SchemaChanged();
  dialogs.Push(TDialogAnswer::Message(mrOk));
  Menu(page->popChangeStatus);
  EXPECT_EQ(dialogs.Last().Type, TMsgDlgType::mtError);
  // Selecting the mail had stored it as read. The change back to unread could not be stored, so
  // the mail in memory and its row both stay at 1.
  EXPECT_EQ(page->CurrentMail()->Status, 1);
  EXPECT_EQ(Image(RowOf(QStringLiteral("予約"))), 1);
}

// ---------------------------------------------------------------- reply and forward

class MailListReplyTest : public MailListPageTest {
 protected:
  // Adds to the base set-up what sending needs: the address table, a folder for the mails the
  // server takes in, and the account settings. The port is left to the test, as it is known only
  // once the server runs.
  void SetUp() override {
    MailListPageTest::SetUp();
    TDModuleNew(f.DataFolder(), [](const QString&) {}, {7, 1}).CreateTableIfMissing(QStringLiteral("Mail_Adr.db"));
    QDir().mkpath(box);
    TSendMailEnv& env = Environment->SendMail;
    // The environment is shared by the whole program, so the settings start from their defaults
    // and not from what an earlier test left there.
    env = TSendMailEnv();
    env.FromAddress = MlShop;
    env.SMTPServer = QStringLiteral("127.0.0.1");
    env.EnabledSMTPAuth = true;
    env.SMTPUserName = MlShop;
    env.SMTPPassword = MlPassword;
    env.MaxLogSize = 2097152;
  }
  // The composer as the page fills it, then 送信 and the question answered Yes.
  void SendAs(QString& to, QString& subject, QString& body) {
    // The three strings are filled when the composer opens, not when this helper returns, so they
    // must belong to the caller and live until the click is done.
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& dlg = static_cast<TSendMailDlg&>(form);
      to = dlg.EBoxTo->text();
      subject = dlg.EBoxSubject->text();
      body = dlg.MemoBody->toPlainText();
      dlg.ButtonOK->Click();
      // Read after the click on ButtonOK, which does the sending, so the order of these two lines
      // matters.
      return dlg.ButtonCancel->ModalResult();
    }));
    // Queued second, for the question that the click on ButtonOK raises while the composer is
    // still open.
    dialogs.Push(TDialogAnswer::Message(mrYes));
  }
  // Uses f of the base class, which is already constructed when this initializer runs.
  QString box = f.File(QStringLiteral("box"));
};

TEST_F(MailListReplyTest, ASentReplyMarksTheMailAnsweredACancelledOneLeavesItRead) {
  SmtpPeer peer(box, MlShop, MlPassword);
  ASSERT_GT(peer.Port(), 0) << peer.Errors().constData();
  // The server picks its own port, so the settings can be completed only after it has started.
  Environment->SendMail.SMTPPortNo = peer.Port();
  AddMail(QStringLiteral("m1"), QStringLiteral("RECEIVE"), QStringLiteral("hanako@mail.example"), QStringLiteral("ご予約"), MlDay);
  Show();
  Select(QStringLiteral("ご予約"));

  // The rows painted again after a change: every row of the list.
  QModelIndex repaintedFrom, repainted;
  // Records the range of the last repaint. The page is the context object, so the connection ends
  // with it.
  QObject::connect(page->MailModel, &QAbstractItemModel::dataChanged, page,
                   [&](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                     repaintedFrom = topLeft;
                     repainted = bottomRight;
                   });
  // Cancelled: the mail stays read.
  dialogs.Push(TDialogAnswer::Form(mrCancel));
  Menu(page->popReply);
  EXPECT_EQ(dialogs.Pending(), 0);
  // Read, from being selected. Cancelling the composer must not count as an answer.
  EXPECT_EQ(Cell(QStringLiteral("m1"), "Status").toInt(), 1);
  EXPECT_EQ(Image(0), 1);

  QString to, subject, body;
  SendAs(to, subject, body);
  // This time the reply goes through the button and not the menu; both lead to the same composer.
  page->ButtonReply->Click();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(to, QStringLiteral("hanako@mail.example"));
  EXPECT_EQ(subject, QStringLiteral("Re:ご予約"));
  // Each line of the original is quoted with its own mark. Only the beginning is compared, so more
  // text may follow the quotation.
  EXPECT_TRUE(body.startsWith(QStringLiteral(">一行目\n>二行目\n"))) << body.toStdString();
  // The first mail the server stored: the reply really left the program, and the answered mark is
  // not set on the dialog's word alone.
  EXPECT_TRUE(QFile::exists(box + QStringLiteral("/000.eml")));
  EXPECT_EQ(Cell(QStringLiteral("m1"), "Status").toInt(), 2);
  EXPECT_EQ(Image(0), 2);
  EXPECT_TRUE(repainted.isValid());
  EXPECT_EQ(repainted.row(), 0);
  // The repaint runs from row 0, column 0 to row 0, column 2: the list's one row in all three
  // columns.
  EXPECT_EQ(repainted.column(), 2);
  EXPECT_EQ(repaintedFrom.row(), 0);
  EXPECT_EQ(repaintedFrom.column(), 0);

  // Forward: no recipient, the text as it is; the mail's state does not change.
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TSendMailDlg&>(form);
    to = dlg.EBoxTo->text();
    subject = dlg.EBoxSubject->text();
    body = dlg.MemoBody->toPlainText();
    return int(mrCancel);
  }));
  // Unlike the reply, forwarding leaves the recipient empty and the text unquoted, and it does not
  // touch the answered state.
  Menu(page->popTransfer);
  EXPECT_EQ(to, QString());
  EXPECT_EQ(subject, QStringLiteral("転送:ご予約"));
  EXPECT_TRUE(body.startsWith(QStringLiteral("一行目\n二行目\n"))) << body.toStdString();
  EXPECT_EQ(Cell(QStringLiteral("m1"), "Status").toInt(), 2);
}

// ---------------------------------------------------------------- moving and deleting

TEST_F(MailListPageTest, DeletingInTheDustHidesTheMailUntilShownAgainAndOnlyClearingRemovesIt) {
  // Deleting means three different things here: outside the dust it moves a mail there, inside the
  // dust it takes the mail off the list, and clearing removes the rows from the table.
  AddFolder(QStringLiteral("FLD_1"), QStringLiteral("予約"), QStringLiteral("RECEIVE"), 1);
  AddMail(QStringLiteral("d1"), QStringLiteral("DUST"), QStringLiteral("a@x.example"), QStringLiteral("古い"), MlDay);
  AddMail(QStringLiteral("d2"), QStringLiteral("DUST"), QStringLiteral("a@x.example"), QStringLiteral("もっと古い"), MlDay - 3);
  AddMail(QStringLiteral("r1"), QStringLiteral("RECEIVE"), QStringLiteral("a@x.example"), QStringLiteral("受信"), MlDay);
  Show();
  ShowFolderOf(QStringLiteral("DUST"));
  ASSERT_EQ(Rows(), 2);
  Select(QStringLiteral("古い"));
  Menu(page->popDelete);
  EXPECT_EQ(Subjects(), QStringList{QStringLiteral("もっと古い")});
  EXPECT_EQ(page->CurrentMail(), nullptr);  // the mail shown went with its row
  // The row is still stored and still in the dust; the list alone has dropped it.
  EXPECT_EQ(Cell(QStringLiteral("d1"), "FolderID").toString(), QStringLiteral("DUST"));
  // A detour through another folder, because selecting the current folder again would load
  // nothing. After it both mails are listed again.
  ShowFolderOf(QStringLiteral("RECEIVE"));
  ShowFolderOf(QStringLiteral("DUST"));
  EXPECT_EQ(Rows(), 2);

  // "." in the list deletes the selected mail too.
  ShowFolderOf(QStringLiteral("RECEIVE"));
  Select(QStringLiteral("受信"));
  // The key goes through the list widget's own key handling, the way a user's key press would.
  MlKey(page->ListVMailList, Qt::Key_Period, QStringLiteral("."));
  EXPECT_EQ(Rows(), 0);
  // Deleted from the inbox, the mail is moved to the dust and not removed.
  EXPECT_EQ(Cell(QStringLiteral("r1"), "FolderID").toString(), QStringLiteral("DUST"));

  // Clearing removes the dust's mails from the table; the dust shown is shown again.
  ShowFolderOf(QStringLiteral("DUST"));
  // No answer is queued, so a question here would fail the test: the button clears at once.
  page->ButtonClearDust->Click();
  EXPECT_EQ(Rows(), 0);
  // All three mails were in the dust by now, among them the one hidden and shown again and the one
  // moved there by key, so the whole table is empty.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Mail_Box")).toInt(), 0);
}

TEST_F(MailListPageTest, TheMoveMenuListsEveryFolderAndMovesByDropToo) {
  AddFolder(QStringLiteral("FLD_1"), QStringLiteral("予約"), QStringLiteral("RECEIVE"), 1);
  // Lies inside FLD_1, yet the move menu lists it on one level with the others: the three fixed
  // folders first, then the user's own.
  AddFolder(QStringLiteral("FLD_2"), QStringLiteral("確認済み"), QStringLiteral("FLD_1"), 2);
  AddMail(QStringLiteral("r1"), QStringLiteral("RECEIVE"), QStringLiteral("a@x.example"), QStringLiteral("一"), MlDay);
  AddMail(QStringLiteral("r2"), QStringLiteral("RECEIVE"), QStringLiteral("a@x.example"), QStringLiteral("二"), MlDay - 1);
  AddMail(QStringLiteral("u1"), QStringLiteral("FLD_1"), QStringLiteral("a@x.example"), QStringLiteral("予約の件"), MlDay);
  Show();
  Select(QStringLiteral("一"));
  OpenMenu();
  QStringList captions;
  for (QAction* a : page->popMove->menu()->actions()) captions << a->text();
  EXPECT_EQ(captions, (QStringList{QStringLiteral("受信トレイ"), QStringLiteral("削除済み"), QStringLiteral("送信済み"),
                                   QStringLiteral("予約"), QStringLiteral("確認済み")}));
  // Entry 4 is 確認済み, the nested folder. The entries are made as the menu opens, so positions hold
  // only after OpenMenu.
  page->popMove->menu()->actions().at(4)->trigger();
  EXPECT_EQ(Subjects(), QStringList{QStringLiteral("二")});
  EXPECT_EQ(Cell(QStringLiteral("r1"), "FolderID").toString(), QStringLiteral("FLD_2"));

  // The current folder is offered too: the mail leaves the list until it is shown again.
  Select(QStringLiteral("二"));
  OpenMenu();
  // Entry 0 is the inbox, where the mail already is. It leaves the list like any moved mail, while
  // its folder in the table stays the same.
  page->popMove->menu()->actions().at(0)->trigger();
  EXPECT_EQ(Rows(), 0);
  ShowFolderOf(QStringLiteral("DUST"));
  ShowFolderOf(QStringLiteral("RECEIVE"));
  EXPECT_EQ(Subjects(), QStringList{QStringLiteral("二")});

  // A drop from the mail list onto a folder moves the selected mail; from elsewhere nothing.
  Select(QStringLiteral("二"));
  QTreeWidgetItem* target = page->FindFolderNode(QStringLiteral("FLD_1"));
  EXPECT_TRUE(page->TreeVFolderDragOver(page->ListVMailList, target));
  // The source decides: the same target takes nothing from the tree itself and moves the selected
  // mail when the mail list is the source.
  page->TreeVFolderDragDrop(page->TreeVFolder, target);
  EXPECT_EQ(Rows(), 1);
  page->TreeVFolderDragDrop(page->ListVMailList, target);
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(Cell(QStringLiteral("r2"), "FolderID").toString(), QStringLiteral("FLD_1"));
  ShowFolderOf(QStringLiteral("FLD_1"));
  // The seeded mail of this folder and the one just dropped.
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(page->Title(), QStringLiteral("予約   (1 件の未読メッセージ )"));  // "二" was opened
}

// The tree takes drags of mail rows only, over a folder; a drop that does not come from the
// mail list moves nothing.
TEST_F(MailListPageTest, TheTreeTakesDragsOfMailsOverFolders) {
  AddMail(QStringLiteral("r1"), QStringLiteral("RECEIVE"), QStringLiteral("a@x.example"), QStringLiteral("一"), MlDay);
  Show();
  Select(QStringLiteral("一"));
  // An item view receives its drag events on the viewport, and positions are measured there too.
  QWidget* viewport = page->TreeVFolder->viewport();
  const QPoint overDust = page->TreeVFolder->visualItemRect(page->FindFolderNode(QStringLiteral("DUST"))).center();
  // Near the bottom edge, under the last of the three folders, where there is no row to drop on.
  const QPoint below(5, viewport->height() - 5);
  // The test owns this object and deletes it at the end; drag events only point to their data.
  QMimeData* rows = page->MailModel->mimeData({page->MailModel->index(0, 0)});
  QMimeData text;
  text.setText(QStringLiteral("a@x.example"));
  struct Row {
    const char* name;
    QEvent::Type type;
    const QMimeData* data;
    QPoint at;
    bool accepted;
  } cases[] = {
      {"a mail row enters", QEvent::DragEnter, rows, overDust, true},
      {"text does not", QEvent::DragEnter, &text, overDust, false},
      {"over a folder", QEvent::DragMove, rows, overDust, true},
      {"below the folders", QEvent::DragMove, rows, below, false},
  };
  // Enter is judged by the kind of data and move by the place under the pointer, so the cases vary
  // one of them at a time.
  for (const Row& r : cases) {
    // Both drag events derive from QDropEvent, so one pointer can hold either of them.
    std::unique_ptr<QDropEvent> e;
    if (r.type == QEvent::DragEnter)
      e = std::make_unique<QDragEnterEvent>(r.at, Qt::MoveAction, r.data, Qt::LeftButton, Qt::NoModifier);
    else
      e = std::make_unique<QDragMoveEvent>(r.at, Qt::MoveAction, r.data, Qt::LeftButton, Qt::NoModifier);
    // Starts as refused, so an accepted event can only be the tree's own doing.
    e->ignore();
    QApplication::sendEvent(viewport, e.get());
    EXPECT_EQ(e->isAccepted(), r.accepted) << r.name;
  }
  // An event built by hand has no source widget. The data is that of a real mail row, but without
  // the mail list as its source the drop moves nothing.
  QDropEvent drop(QPointF(overDust), Qt::MoveAction, rows, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);  // no source: not the mail list's own drag
  EXPECT_EQ(Cell(QStringLiteral("r1"), "FolderID").toString(), QStringLiteral("RECEIVE"));
  EXPECT_EQ(Rows(), 1);
  delete rows;
}

// "メール設定": the settings take the dialog's copy on OK and are written; Cancel keeps them.
TEST_F(MailListPageTest, TheMailSettingsAreKeptOnOkOnly) {
  Environment->SendMail.FromName = QStringLiteral("銀座店");
  Show();
  // Cancel comes first: the old name has to survive it before OK is allowed to replace it.
  for (int result : {int(mrCancel), int(mrOk)}) {
    dialogs.Push(TDialogAnswer::FormDriven([result](QDialog& form) {
      // The new name is typed in both rounds, so in the cancelled one it must have gone into the
      // dialog's copy and not into the settings.
      static_cast<TMailConfigDlg&>(form).EBoxFromName->setText(QStringLiteral("銀座本店"));
      return result;
    }));
    page->ButtonMailConfig->Click();
    EXPECT_EQ(Environment->SendMail.FromName, result == mrOk ? QStringLiteral("銀座本店") : QStringLiteral("銀座店"));
  }
  // A new reader opens the settings file, so this sees what was written to disk and not what is in
  // memory.
  EXPECT_EQ(TIniFile(Environment->EnvironmentFileName).ReadString(QStringLiteral("SendMail"), QStringLiteral("FromName"), QString()),
            QStringLiteral("銀座本店"));
}

// ---------------------------------------------------------------- sorting

TEST_F(MailListPageTest, HeaderClicksSortBySubjectUpThenDownThenByDateStillDown) {
  // The dates fall in the order beta, Alpha, gamma, which differs from the order of the subjects,
  // so each sort shows a result of its own.
  AddMail(QStringLiteral("1"), QStringLiteral("RECEIVE"), QStringLiteral("b@x.example"), QStringLiteral("beta"), MlDay);
  AddMail(QStringLiteral("2"), QStringLiteral("RECEIVE"), QStringLiteral("a@x.example"), QStringLiteral("Alpha"), MlDay - 2);
  AddMail(QStringLiteral("3"), QStringLiteral("RECEIVE"), QStringLiteral("c@x.example"), QStringLiteral("gamma"), MlDay - 5);
  Show();
  QHeaderView* header = page->ListVMailList->header();
  // -1 means that no header was clicked yet; the mails then stand newest first.
  EXPECT_EQ(page->SortColumn(), -1);
  Q_EMIT header->sectionClicked(1);
  EXPECT_EQ(page->SortColumn(), 1);
  EXPECT_FALSE(page->SortDescending());
  EXPECT_EQ(Subjects(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
  // A second click on the same column turns the direction round.
  Q_EMIT header->sectionClicked(1);
  EXPECT_TRUE(page->SortDescending());
  EXPECT_EQ(Subjects(), (QStringList{QStringLiteral("gamma"), QStringLiteral("beta"), QStringLiteral("Alpha")}));
  // Another column keeps the current direction. It is descending, so the dates run from the newest
  // to the oldest: beta, Alpha, gamma.
  Q_EMIT header->sectionClicked(2);
  EXPECT_EQ(page->SortColumn(), 2);
  EXPECT_TRUE(page->SortDescending());
  EXPECT_EQ(Subjects(), (QStringList{QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("gamma")}));
  // The mail shown keeps its row selected after a sort.
  Select(QStringLiteral("gamma"));
  // The second click on the date turns it to ascending, which moves gamma from the last row to the
  // first. The selection has to follow the mail and not the row number.
  Q_EMIT header->sectionClicked(2);
  EXPECT_EQ(page->SelectedMail(), page->CurrentMail());
  EXPECT_EQ(page->CurrentMail()->Subject, QStringLiteral("gamma"));
}

// Calls the comparison directly, without a page or a database. The results are compared exactly,
// so it has to return -1, 0 or 1 and not just a sign.
TEST(MailListCompare, TheKeysOfEachColumn) {
  auto mail = [](const QString& from, const QString& to, const QString& subject, TDateTime time) {
    auto m = std::make_unique<TMail>();
    m->From = from;
    m->To = to;
    m->Subject = subject;
    m->ReceiveTime = time;
    return m;
  };
  struct Row {
    const char* name;
    int column;
    // In the sent folder column 0 compares recipients instead of senders. The first three cases
    // give the two fields opposite or unequal orders, so a mix-up changes the result.
    bool sent, descending;
    // Dates compare as whole days after rounding the difference: 10.4 against 10.0 is 0.4 day and
    // counts as equal, 10.6 against 10.0 is 0.6 day and counts as later.
    TDateTime a, b;
    const char *fromA, *fromB, *toA, *toB, *subjectA, *subjectB;
    int expected;
  } rows[] = {
      {"sender without case", 0, false, false, 0, 0, "A@x", "b@x", "z", "a", "", "", -1},
      {"sender equal in other case", 0, false, false, 0, 0, "Ab@x", "aB@x", "z", "a", "", "", 0},
      {"recipient in the sent folder", 0, true, false, 0, 0, "A@x", "b@x", "z", "a", "", "", 1},
      {"subject without case", 1, false, false, 0, 0, "", "", "", "", "abc", "ABD", -1},
      {"subject descending", 1, false, true, 0, 0, "", "", "", "", "abc", "ABD", 1},
      {"less than half a day apart", 2, false, false, 10.4, 10.0, "", "", "", "", "", "", 0},
      {"half a day earlier", 2, false, false, 10.0, 10.4, "", "", "", "", "", "", 0},
      {"more than half a day later", 2, false, false, 10.6, 10.0, "", "", "", "", "", "", 1},
      {"more than half a day earlier", 2, false, false, 10.0, 10.6, "", "", "", "", "", "", -1},
      {"days apart descending", 2, false, true, 12.0, 10.0, "", "", "", "", "", "", -1},
      {"no such column", 5, false, false, 12.0, 10.0, "a", "b", "a", "b", "a", "b", 0},
  };
  for (const Row& r : rows) {
    auto a = mail(QString::fromLatin1(r.fromA), QString::fromLatin1(r.toA), QString::fromLatin1(r.subjectA), r.a);
    auto b = mail(QString::fromLatin1(r.fromB), QString::fromLatin1(r.toB), QString::fromLatin1(r.subjectB), r.b);
    // An unknown column compares everything as equal, so sorting by it would leave the order
    // alone. Descending turns the sign round.
    EXPECT_EQ(TFormMailList::CompareMails(a.get(), b.get(), r.column, r.sent, r.descending), r.expected) << r.name;
  }
}

// The list operations the page stands on: the index of a mail not in the list, a sort that
// keeps equal mails in their order, a folder removed.
TEST(MailListRecords, IndexSortAndRemove) {
  TMailList list;
  for (const char* subject : {"b1", "a", "b2", "b3"}) {
    auto m = std::make_unique<TMail>();
    m->Subject = QString::fromLatin1(subject);
    // The list takes the mail over. From here on it is reached through GetItem.
    list.Add(std::move(m));
  }
  TMail stranger;
  // The search goes by the object itself and not by its contents.
  EXPECT_EQ(list.IndexOf(&stranger), -1);
  EXPECT_EQ(list.IndexOf(list.GetItem(2)), 2);
  // Compares the first letter alone, so b1, b2 and b3 are equal to the sort. They must keep the
  // order in which they were added.
  list.Sort([](const TMail* x, const TMail* y) { return x->Subject.left(1).compare(y->Subject.left(1)); });
  QStringList order;
  for (int i = 0; i < list.Count(); ++i) order << list.GetItem(i)->Subject;
  EXPECT_EQ(order, (QStringList{QStringLiteral("a"), QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")}));
  // Removes b1, and b2 moves up to index 1.
  list.Delete(1);
  EXPECT_EQ(list.GetItem(1)->Subject, QStringLiteral("b2"));

  TMailFolderList folders;
  folders.Add({QString(), QStringLiteral("一"), QStringLiteral("FLD_1"), false, 1});
  // Add returns the stored folder, and this pointer is what Remove needs below. It is not used
  // once the folder has been removed.
  TMailFolder* second = folders.Add({QString(), QStringLiteral("二"), QStringLiteral("FLD_2"), false, 1});
  TMailFolder other;
  // A folder that is not in the list is left alone, with no error.
  folders.Remove(&other);
  EXPECT_EQ(folders.Count(), 2);
  folders.Remove(second);
  EXPECT_EQ(folders.Count(), 1);
  EXPECT_EQ(folders.FindByID(QStringLiteral("FLD_2")), nullptr);
}

// ---------------------------------------------------------------- folders

TEST_F(MailListPageTest, FixedFoldersStayANewFolderIsStoredOnlyWhenItsNameIsGiven) {
  Show();
  ASSERT_EQ(page->TreeVFolder->topLevelItemCount(), 3);
  for (const char* id : {"RECEIVE", "DUST", "SENDED"}) {
    QTreeWidgetItem* node = page->FindFolderNode(QString::fromLatin1(id));
    ASSERT_NE(node, nullptr) << id;
    // The tree asks this before it opens an editor; false refuses the rename. The fixed folders
    // accept subfolders but can be neither renamed nor deleted.
    EXPECT_FALSE(page->TreeVFolderEditing(node)) << id;
    page->TreeVFolder->setCurrentItem(node);
    EXPECT_TRUE(page->ButtonAddFolder->isEnabled()) << id;
    EXPECT_FALSE(page->ButtonDelFolder->isEnabled()) << id;
    EXPECT_FALSE(page->popDeleteFolder->isEnabled()) << id;
    page->TreeVFolder->editItem(node);
    EXPECT_EQ(page->TreeVFolder->findChild<QLineEdit*>(), nullptr) << id;  // no editor opened
  }

  // Cancelled: never stored, gone at once and after the page is shown again.
  ShowFolderOf(QStringLiteral("RECEIVE"));
  // The new node appears at once with a proposed name and an open editor, but nothing is stored
  // until the name is confirmed.
  page->ButtonAddFolder->Click();
  QTreeWidgetItem* inbox = page->FindFolderNode(QStringLiteral("RECEIVE"));
  ASSERT_EQ(inbox->childCount(), 1);
  QTreeWidgetItem* node = inbox->child(0);
  EXPECT_EQ(node->text(0), QStringLiteral("新しいフォルダ"));
  EXPECT_TRUE(page->TreeVFolderEditing(node));
  MlKey(NameEditor(), Qt::Key_Escape);
  // Escape has to undo the folder in three places: the node in the tree, the entry in the folder
  // list, and the table, where it must never have been written.
  EXPECT_EQ(inbox->childCount(), 0);
  EXPECT_EQ(page->Folders()->Count(), 3);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Mail_Folder")).toInt(), 0);
  // Loads the page again, which would bring back a folder that had been stored after all.
  Show();
  EXPECT_EQ(page->FindFolderNode(QStringLiteral("RECEIVE"))->childCount(), 0);

  // Given a name: stored under the selected folder, one level down, with a time ID.
  TVesmarClock::SetFixedNow(EncodeDateTime(2026, 12, 17, 9, 30, 15, 123));
  page->ButtonAddFolder->Click();
  node = page->FindFolderNode(QStringLiteral("RECEIVE"))->child(0);
  // The ID is kept by value, as the page is loaded again later and the node pointers do not last
  // beyond that.
  const QString id = page->NodeFolder(node)->FolderID;
  // The ID is the creation time down to the millisecond: 2026-12-17, 09:30:15.123. The clock is
  // fixed so that it can be foretold.
  EXPECT_EQ(id, QStringLiteral("FLD_20261217_093015123"));
  NameEditor()->setText(QStringLiteral("予約"));
  MlKey(NameEditor(), Qt::Key_Return);
  EXPECT_EQ(node->text(0), QStringLiteral("予約"));
  // Caption, parent and level in one text. The inbox is level 0, so its subfolder gets level 1.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Caption || '|' || ParentID || '|' || Level FROM Mail_Folder WHERE FolderID = ?"), {id})
                .toString(),
            QStringLiteral("予約|RECEIVE|1"));
  // Giving up a rename keeps a stored folder; the end of an edit on a fixed folder stores
  // nothing.
  page->TreeVFolder->editItem(node);
  MlKey(NameEditor(), Qt::Key_Escape);
  // The same key that dropped a new folder keeps this one, because it is already stored; the
  // rename alone is given up.
  EXPECT_EQ(page->FindFolderNode(id), node);
  EXPECT_EQ(node->text(0), QStringLiteral("予約"));
  // Called directly, since the tree opens no editor on a fixed folder. Even so it must not write
  // the dust to the table.
  page->TreeVFolderEdited(page->FindFolderNode(QStringLiteral("DUST")), false);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Mail_Folder")).toInt(), 1);
  // A second folder of the same millisecond gets an ID of its own; renaming edits the row.
  page->TreeVFolder->setCurrentItem(node);
  page->ButtonAddFolder->Click();
  QTreeWidgetItem* child = node->child(0);
  // The clock still stands at the same millisecond, so the plain ID is taken and _1 is added.
  // Without that two folders would share one ID.
  EXPECT_EQ(page->NodeFolder(child)->FolderID, QStringLiteral("FLD_20261217_093015123_1"));
  EXPECT_EQ(page->NodeFolder(child)->Level, 2);
  // Return without typing confirms the proposed name, and the folder is stored with it.
  MlKey(NameEditor(), Qt::Key_Return);  // the name as proposed
  // Renaming in place edits the row.
  page->TreeVFolder->editItem(node);
  NameEditor()->setText(QStringLiteral("予約の連絡"));
  MlKey(NameEditor(), Qt::Key_Return);
  // The fixed clock is static and would otherwise reach into the tests that follow.
  TVesmarClock::ClearFixedNow();
  // Two folders, two rows: the rename changed the existing row and added none.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Mail_Folder")).toInt(), 2);
  Show();
  EXPECT_EQ(page->FindFolderNode(id)->text(0), QStringLiteral("予約の連絡"));
  EXPECT_EQ(page->FindFolderNode(id)->child(0)->text(0), QStringLiteral("新しいフォルダ"));
  EXPECT_TRUE(page->TreeVFolderEditing(page->FindFolderNode(id)));
}

// Three folders are nested in one another with a mail in each, and a fourth stands beside them as
// the one that must survive. Deleting has to go down the full depth, not just to the direct
// children.
TEST_F(MailListPageTest, DeletingAFolderDeletesItsSubFoldersAndPutsAllTheirMailsInTheDust) {
  AddFolder(QStringLiteral("FLD_1"), QStringLiteral("予約"), QStringLiteral("RECEIVE"), 1);
  AddFolder(QStringLiteral("FLD_2"), QStringLiteral("確認済み"), QStringLiteral("FLD_1"), 2);
  AddFolder(QStringLiteral("FLD_3"), QStringLiteral("済"), QStringLiteral("FLD_2"), 3);
  AddFolder(QStringLiteral("FLD_4"), QStringLiteral("残る"), QStringLiteral("RECEIVE"), 1);
  AddMail(QStringLiteral("a"), QStringLiteral("FLD_1"), QStringLiteral("a@x.example"), QStringLiteral("一"), MlDay);
  AddMail(QStringLiteral("b"), QStringLiteral("FLD_2"), QStringLiteral("a@x.example"), QStringLiteral("二"), MlDay);
  AddMail(QStringLiteral("c"), QStringLiteral("FLD_3"), QStringLiteral("a@x.example"), QStringLiteral("三"), MlDay);
  AddMail(QStringLiteral("d"), QStringLiteral("FLD_4"), QStringLiteral("a@x.example"), QStringLiteral("四"), MlDay);
  Show();
  ShowFolderOf(QStringLiteral("FLD_1"));
  EXPECT_TRUE(page->ButtonDelFolder->isEnabled());

  // Cancel keeps everything.
  dialogs.Push(TDialogAnswer::Message(mrCancel));
  // Everything hangs on the answer: after Cancel all four folders are still stored.
  page->ButtonDelFolder->Click();
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("フォルダ「予約」を削除します\r\nよろしいですか？"));
  EXPECT_EQ(dialogs.Last().Buttons, mbYes | mbCancel);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Mail_Folder")).toInt(), 4);

  dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonDelFolder->Click();
  EXPECT_EQ(f.Value(QStringLiteral("SELECT group_concat(FolderID) FROM Mail_Folder")).toString(), QStringLiteral("FLD_4"));
  // The inner query sorts the mails before they are joined, so the result can be compared as one
  // text. No mail is lost with its folder.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT group_concat(MessageID) FROM (SELECT MessageID FROM Mail_Box "
                                   "WHERE FolderID = 'DUST' ORDER BY MessageID)"))
                .toString(),
            QStringLiteral("a,b,c"));
  EXPECT_EQ(Cell(QStringLiteral("d"), "FolderID").toString(), QStringLiteral("FLD_4"));
  // The folders have to leave the tree and the page's folder list as well as the table.
  for (const char* id : {"FLD_1", "FLD_2", "FLD_3"}) {
    EXPECT_EQ(page->FindFolderNode(QString::fromLatin1(id)), nullptr) << id;
    EXPECT_EQ(page->Folders()->FindByID(QString::fromLatin1(id)), nullptr) << id;
  }
  // Another folder is selected and shown.
  ASSERT_NE(page->TreeVFolder->currentItem(), nullptr);
  // Compares the first two characters only, because the title goes on after the folder's name with
  // the number of unread mails.
  EXPECT_EQ(page->Title().left(2), page->NodeFolder(page->TreeVFolder->currentItem())->Caption.left(2));
}

TEST_F(MailListPageTest, TheSentFolderListsTheRecipients) {
  // Sender and recipients are exchanged here: the shop sent it, and the two recipients are joined
  // by a semicolon. The list shows that text unsplit.
  AddMail(QStringLiteral("SEND_1"), QStringLiteral("SENDED"), MlShop, QStringLiteral("ご案内"), MlDay, 0, 0,
          QStringLiteral("hanako@mail.example;ichiro@mail.example"));
  Show();
  ShowFolderOf(QStringLiteral("SENDED"));
  EXPECT_TRUE(page->SentFolder());
  EXPECT_EQ(page->MailModel->headerData(0, Qt::Horizontal).toString(), QStringLiteral("宛先"));
  EXPECT_EQ(page->MailModel->headerData(2, Qt::Horizontal).toString(), QStringLiteral("送信日時"));
  EXPECT_EQ(Text(0, 0), QStringLiteral("hanako@mail.example;ichiro@mail.example"));
  // The headings belong to the folder shown and not to the page, so going back to the inbox has to
  // restore them.
  ShowFolderOf(QStringLiteral("RECEIVE"));
  EXPECT_EQ(page->MailModel->headerData(0, Qt::Horizontal).toString(), QStringLiteral("差出人"));
  EXPECT_EQ(page->MailModel->headerData(2, Qt::Horizontal).toString(), QStringLiteral("受信日時"));
  EXPECT_FALSE(page->Title().contains(QStringLiteral("DM")));
}

// ---------------------------------------------------------------- the sender's customer

TEST_F(MailListPageTest, RegisteringTheSenderOnACustomerWhoHasAnAddress) {
  AddMail(QStringLiteral("m1"), QStringLiteral("RECEIVE"), QStringLiteral("new@mail.example"), QStringLiteral("はじめまして"), MlDay);
  // Captured by reference, so changing it later makes the same hook pick another customer.
  int picked = 20;
  // The hook hands the chosen customer back through its two parameters; true means that a choice
  // was made.
  TFormMailList::OnPickCustomer = [&picked](int& shopID, int& customerID) {
    shopID = 1;
    customerID = picked;
    return true;
  };
  Show();
  Select(QStringLiteral("はじめまして"));
  // Without the quick search, or with the walk-in customer chosen, nothing is asked.
  const auto pick = TFormMailList::OnPickCustomer;
  // With no hook set, the menu item must do nothing and not fail.
  TFormMailList::OnPickCustomer = nullptr;
  Menu(page->popRegisterCustomerMail);
  TFormMailList::OnPickCustomer = [](int& shopID, int& customerID) {
    shopID = 1;
    // Number 0 is the walk-in customer, who has no record to hold an address.
    customerID = 0;
    return true;
  };
  Menu(page->popRegisterCustomerMail);
  TFormMailList::OnPickCustomer = pick;
  EXPECT_EQ(editor.Calls, 0);
  // The log is still empty, which lets the checks below address the first two messages by
  // position.
  EXPECT_TRUE(dialogs.Log().isEmpty());

  // No: the sender on the clipboard, the editor with the old address; nothing linked when the
  // editor is cancelled.
  editorResult = 0;
  QApplication::clipboard()->clear();
  // Two messages follow each other: the question whether to overwrite the address, answered No,
  // and the note that the sender was copied.
  dialogs.Push(TDialogAnswer::Message(mrNo));
  dialogs.Push(TDialogAnswer::Message(mrOk));
  Menu(page->popRegisterCustomerMail);
  EXPECT_EQ(dialogs.Log().at(0).Text,
            QStringLiteral("この顧客は既にメールアドレスが登録されています\r\n[old@mail.example]\r\n書き換えますか？"));
  EXPECT_EQ(dialogs.Log().at(0).Type, TMsgDlgType::mtWarning);
  EXPECT_EQ(dialogs.Log().at(1).Text, QStringLiteral("アドレスをクリップボードにコピーしました\r\n内容を確認後貼り付けて編集してください"));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("new@mail.example"));
  EXPECT_EQ(editor.Calls, 1);
  // The editor opens here without the check-in and reservation choices that the customer button
  // offers.
  EXPECT_FALSE(editor.WithFollowUps);
  EXPECT_EQ(editor.Email1, QStringLiteral("old@mail.example"));
  // Neither the table nor the mail in memory may be linked after a cancelled editor.
  EXPECT_TRUE(Cell(QStringLiteral("m1"), "CustomerKey").isNull());
  EXPECT_TRUE(page->CurrentMail()->Customer->IsShopCustomer());

  // Cancel at the question: no editor.
  dialogs.Push(TDialogAnswer::Message(mrCancel));
  Menu(page->popRegisterCustomerMail);
  EXPECT_EQ(editor.Calls, 1);

  // Yes: Email1 replaced, stored, the mail linked and shown with its customer.
  editorResult = 1;
  dialogs.Push(TDialogAnswer::Message(mrYes));
  Menu(page->popRegisterCustomerMail);
  // After Yes the editor already starts with the new address filled in, while after No it started
  // with the old one.
  EXPECT_EQ(editor.Email1, QStringLiteral("new@mail.example"));
  // The hook here stores nothing itself, so the page must have written the record once the editor
  // returned 1.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Email1 FROM Customer WHERE ShopID = 1 AND CustomerID = 20")).toString(),
            QStringLiteral("new@mail.example"));
  EXPECT_EQ(Cell(QStringLiteral("m1"), "CustomerKey").toString(), QStringLiteral("1-20"));
  EXPECT_EQ(Cell(QStringLiteral("m1"), "CustomerName").toString(), QStringLiteral("鈴木 一郎"));
  EXPECT_EQ(page->ButtonCustomer->Caption(), QStringLiteral("鈴木 一郎 様 (1-20 )"));

  // A customer without an address (customer number 1) takes the sender without a question.
  picked = 1;
  ShowFolderOf(QStringLiteral("RECEIVE"));
  Select(QStringLiteral("はじめまして"));
  // Unlinks the mail in memory only. The menu item is enabled just for a mail without a customer,
  // and this one was linked a moment ago.
  page->CurrentMail()->Customer->SetID(0);
  // No answer is queued: with no old address to overwrite, there is nothing to ask.
  Menu(page->popRegisterCustomerMail);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Email1 FROM Customer WHERE ShopID = 1 AND CustomerID = 1")).toString(),
            QStringLiteral("new@mail.example"));
  EXPECT_EQ(Cell(QStringLiteral("m1"), "CustomerKey").toString(), QStringLiteral("1-1"));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(MailListPageTest, TheSendersCustomerOpensWithItsCheckInAndReservation) {
  AddMail(QStringLiteral("m1"), QStringLiteral("RECEIVE"), QStringLiteral("hanako@mail.example"), QStringLiteral("予約"), MlDay, 0,
          10);
  // Linked to customer 99, of whom there is no record.
  AddMail(QStringLiteral("m2"), QStringLiteral("RECEIVE"), QStringLiteral("gone@mail.example"), QStringLiteral("退会"), MlDay - 1,
          0, 99);
  QStringList followUps;
  TFormMailList::OnCheckInCustomer = [&](const TCustomer* c) { followUps << QStringLiteral("来店 %1").arg(c->ID()); };
  TFormMailList::OnReserveCustomer = [&](const TCustomer* c) { followUps << QStringLiteral("予約 %1").arg(c->ID()); };
  Show();
  Select(QStringLiteral("予約"));
  // Runs through the four results the editor can give. Two of them lead on to a follow-up page,
  // the check-in at a lower result than the reservation; the other two lead nowhere.
  for (int result : {0, 1, 2, 3}) {
    editorResult = result;
    page->ButtonCustomer->Click();
  }
  EXPECT_EQ(editor.Calls, 4);
  EXPECT_TRUE(editor.WithFollowUps);
  EXPECT_EQ(editor.CustomerID, 10);
  EXPECT_EQ(editor.Email1, QStringLiteral("hanako@mail.example"));  // the stored record
  EXPECT_EQ(followUps, (QStringList{QStringLiteral("来店 10"), QStringLiteral("予約 10")}));

  // A customer no longer stored: told, no editor, nothing saved in its place.
  Select(QStringLiteral("退会"));
  dialogs.Push(TDialogAnswer::Message(mrOk));
  OpenMenu();
  page->popShowCustomerInfo->trigger();
  EXPECT_EQ(dialogs.Last().Type, TMsgDlgType::mtError);
  // Still the four calls from before. An editor opened on an empty record could save a new
  // customer under the old number.
  EXPECT_EQ(editor.Calls, 4);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE CustomerID = 99")).toInt(), 0);

  // "再確認" finds the sender's customer by address (shown, not stored).
  Select(QStringLiteral("退会"));
  page->CurrentMail()->From = QStringLiteral("OLD@mail.example");
  page->SpeedButton1->Click();
  EXPECT_EQ(page->ButtonCustomer->Caption(), QStringLiteral("鈴木 一郎 様 (1-20 )"));
  // The button showed customer 20, but the table keeps the former link.
  EXPECT_EQ(Cell(QStringLiteral("m2"), "CustomerKey").toString(), QStringLiteral("1-99"));
}

// ---------------------------------------------------------------- receiving

QByteArray MlMessage(const QString& id, const QString& subject) {
  // A complete plain text mail in UTF-8. The two texts are filled in by a single arg call, the
  // subject as the first and the ID as the second, so a percent sign in one of them cannot disturb
  // the other.
  return QStringLiteral("From: a@x.example\r\nTo: shop@salon.example\r\nSubject: %1\r\nMessage-ID: %2\r\n"
                        "Date: Tue, 15 Dec 2026 10:30:00 +0900\r\nContent-Type: text/plain; charset=utf-8\r\n"
                        "Content-Transfer-Encoding: 8bit\r\n\r\n本文です\r\n")
      .arg(subject, id)
      .toUtf8();
}

TEST_F(MailListPageTest, TheReceivePanelCountsTheMailsStoredNotTheNewOnesFound) {
  Pop3Peer peer(MlShop, MlPassword);
  ASSERT_GT(peer.Port(), 0) << peer.Log().toStdString();
  TSendMailEnv& env = Environment->SendMail;
  env.PopServer = QStringLiteral("127.0.0.1");
  // The port comes from the running server, so the settings are filled in after it has started.
  env.PopPortNo = peer.Port();
  env.PopUserName = MlShop;
  env.PopPassword = MlPassword;
  for (int i = 1; i <= 3; ++i) peer.AddMessage(MlMessage(QStringLiteral("<n%1@x.example>").arg(i), QStringLiteral("new%1").arg(i)));
  // Another PC of the shop stored the second one already (this PC has not).
  AddMail(QStringLiteral("<n2@x.example>"), QStringLiteral("FLD_9"), QStringLiteral("a@x.example"), QStringLiteral("new2"), MlDay, 1);
  Show();
  EXPECT_TRUE(page->PanelReceive->isHidden());
  QStringList progress;
  page->ButtonRecv->Click();
  EXPECT_FALSE(page->PanelReceive->isHidden());
  // The server offers three mails and all three are new to this PC. One was already stored by
  // another, so two are counted.
  EXPECT_EQ(page->LabelReceiveMsg->text(), QStringLiteral("2 件の新着メールを受信しました"));
  // The bar runs over the three mails fetched, the panel counts the two stored.
  EXPECT_EQ(page->ProgressReceive->maximum(), 3);
  EXPECT_EQ(page->ProgressReceive->value(), 3);
  // new2 remains in the folder the other PC put it in and does not appear in the inbox a second
  // time.
  EXPECT_EQ(Subjects(), (QStringList{QStringLiteral("new1"), QStringLiteral("new3")}));
  EXPECT_EQ(page->Title(), QStringLiteral("受信トレイ   (2 件の未読メッセージ )"));
  // The panel stays until closed, and is hidden when the page is shown again.
  page->SpeedButton2->Click();
  EXPECT_TRUE(page->PanelReceive->isHidden());
  // Nothing new: no panel.
  page->ButtonRecv->Click();
  EXPECT_TRUE(page->PanelReceive->isHidden());

  // A refused login is told once in Japanese; the client's words go to the error log.
  env.PopPassword = QStringLiteral("wrong");
  dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonRecv->Click();
  EXPECT_EQ(dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_TRUE(dialogs.Last().Text.startsWith(QStringLiteral("メールを受信できませんでした。"))) << dialogs.Last().Text.toStdString();
  EXPECT_TRUE(page->PanelReceive->isHidden());
  // The page hooks itself to the shared mail module for the length of a receive. The hook has to
  // be gone after a failure too, or the module would call into a page that may no longer exist.
  EXPECT_FALSE(GetDModuleMail()->OnReceiveEnd);
}

// Every failure of a receive is told once, by its cause; the panel counts only the mails stored.
TEST_F(MailListPageTest, EachReceiveFailureIsToldByItsCause) {
  TSendMailEnv& env = Environment->SendMail;
  env.PopServer = QStringLiteral("127.0.0.1");
  env.PopUserName = MlShop;
  env.PopPassword = MlPassword;
  TempFolder boxes;
  // Starts a scripted server with its own mailbox folder and two mails. The name goes into the
  // message IDs, so mails of different cases are never taken for the same one.
  auto peer = [&](const QString& name, const QStringList& options) {
    QDir().mkpath(boxes.File(name));
    auto p = std::make_unique<Pop3ScriptPeer>(boxes.File(name), MlShop, MlPassword, options);
    for (int i = 1; i <= 2; ++i)
      p->AddMessage(MlMessage(QStringLiteral("<%1%2@x.example>").arg(name).arg(i), name + QString::number(i)));
    return p;
  };
  // Kept alive to the end of the test, and with it the port on which nobody answers.
  const ClosedPort closed;
  const int closedPort = closed.Port();
  // One way for a receive to fail, the words the message must contain, and the panel expected
  // afterwards. A failure at the second mail still leaves the first one stored, so the panel then
  // reports one mail.
  struct TCase {
    const char* Name;
    QStringList Options;  // of the server; none: no server at all
    QString Password;
    QString Told;         // in the one message
    QString Panel;        // empty: hidden
  } const cases[] = {
      {"server not reached", {}, MlPassword, QStringLiteral("接続できませんでした"), QString()},
      {"login refused", {QStringLiteral("uidl=1:a")}, QStringLiteral("wrong"), QStringLiteral("ユーザー名またはパスワードを拒否されました"),
       QString()},
      {"connection cut", {QStringLiteral("cut=2")}, MlPassword, QStringLiteral("接続が切れた"),
       QStringLiteral("1 件の新着メールを受信しました")},
      {"mail too large", {QStringLiteral("size=2:99999999999")}, MlPassword, QStringLiteral("大きすぎる"),
       QStringLiteral("1 件の新着メールを受信しました")},
      {"connection cut while the headers are read", {QStringLiteral("cuttop=1")}, MlPassword,
       QStringLiteral("接続が途中で切れました"), QString()},
  };
  Show();
  int n = 0;
  for (const TCase& c : cases) {
    // Names the case in a failure report, as all of them go through the same lines.
    SCOPED_TRACE(c.Name);
    std::unique_ptr<Pop3ScriptPeer> server;
    if (!c.Options.isEmpty()) {
      // The running number gives the case an empty box and new message IDs. With the IDs of an
      // earlier case its mails would count as already received.
      server = peer(QStringLiteral("box%1").arg(++n), c.Options);
      ASSERT_GT(server->Port(), 0) << server->Errors().constData();
    }
    // A case without options has no server and is pointed at the closed port.
    env.PopPortNo = server ? server->Port() : closedPort;
    env.PopPassword = c.Password;
    const int before = static_cast<int>(dialogs.Log().size());
    dialogs.Push(TDialogAnswer::Message(mrOk));
    page->ButtonRecv->Click();
    // The log keeps growing over the cases, so the new messages are counted as a difference:
    // exactly one per failed receive.
    ASSERT_EQ(static_cast<int>(dialogs.Log().size()), before + 1) << "told once";
    EXPECT_EQ(dialogs.Last().Type, TMsgDlgType::mtError);
    EXPECT_TRUE(dialogs.Last().Text.contains(c.Told)) << dialogs.Last().Text.toStdString();
    // The general advice to check user name and password must not stand in for the real cause, not
    // even where the login was refused.
    EXPECT_FALSE(dialogs.Last().Text.contains(QStringLiteral("ユーザー名とパスワードを確認してください"))) << dialogs.Last().Text.toStdString();
    if (c.Panel.isEmpty()) {
      EXPECT_TRUE(page->PanelReceive->isHidden());
    } else {
      EXPECT_FALSE(page->PanelReceive->isHidden());
      EXPECT_EQ(page->LabelReceiveMsg->text(), c.Panel);
      // Closes the panel, so the next case starts with it hidden and a panel seen there is its
      // own.
      page->SpeedButton2->Click();
    }
  }
}

}  // namespace
}  // namespace vesmar::test
