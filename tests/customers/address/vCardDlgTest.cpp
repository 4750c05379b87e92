// The vCard dialog driven offscreen: the rows of a card with their first targets, the
// refusals of OK, and the choice of the customer in the second step.
#include "../data/CustomerFolder.h"

#include "customers/address/VesmarvCardDlgfm.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>
#include <QCheckBox>
#include <QStackedWidget>

namespace vesmar::test {
namespace {

// Loads the card into the dialog that GetvCardDlg returns, queues the answers and runs it to the
// end. The form's answer goes in first and the message answers after it, because the form opens
// first and its messages come up while drive is clicking. A drive that leaves ModalResult at
// mrNone ends as mrCancel, so the modal run closes and the result is false. Tests read the outcome
// afterwards through GetvCardDlg().
bool vCardDlgRun(TScriptedDialogs& dialogs, const QByteArray& card, int step,
                 const std::function<void(TvCardDlg&)>& drive, const QList<int>& answers = {}) {
  TvCardDlg* d = GetvCardDlg();
  d->Card().LoadFromBytes(card);
  d->SetStep(step);
  dialogs.Push(TDialogAnswer::FormDriven([&drive](QDialog& form) {
    auto& dlg = static_cast<TvCardDlg&>(form);
    drive(dlg);
    return dlg.ModalResult() == mrNone ? int(mrCancel) : dlg.ModalResult();
  }));
  for (int a : answers) dialogs.Push(TDialogAnswer::Message(a));
  return d->ExecuteCard();
}

// Joins columns 1 to 3 of each row with a bar, so a whole grid compares as one list. The inner
// blanks stay, as in "電話 2| 090-1111-2222| TEL 2 に設定"; only the ends of the joined text are
// trimmed. Each of these cells needs an item, since item() gives null for an unset one.
QStringList vCardDlgRows(TvCardDlg& d) {
  QStringList rows;
  QTableWidget* g = d.GridParamToSelectedCustomer;
  for (int r = 0; r < g->rowCount(); ++r) rows << (g->item(r, 1)->text() + u'|' + g->item(r, 2)->text() + u'|' + g->item(r, 3)->text()).trimmed();
  return rows;
}

// Raw Shift_JIS, two bytes a character: 8E and the letter R make 山. Where a second byte is itself
// a hex digit it is written as an escape (\x63, \x45), because "\x83E" would be read as one
// overlong escape. The reading is katakana here and hiragana in the grid. The empty TEL stands
// first to show that it still takes a number.
const QByteArray vCardDlgCard =
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=SHIFT_JIS:\x8eR\x93\x63;\x91\xbe\x98Y\r\nSOUND;CHARSET=SHIFT_JIS:\x83\x84\x83}\x83_;"
    "\x83^\x83\x8d\x83\x45\r\nTEL:\r\nTEL;CELL:090-1111-2222\r\nTEL;HOME:03-3333-4444\r\nTEL:045-555-6666\r\n"
    "EMAIL:taro@example.jp\r\nEND:VCARD\r\n";

TEST(vCardDlg, RowsTargetsAndRefusals) {
  TCustomerFolder f;
  TScriptedDialogs dialogs;
  QStringList rows;
  EXPECT_TRUE(vCardDlgRun(
      dialogs, vCardDlgCard, 0,
      [&](TvCardDlg& d) {
        // Taken before any click, so the rows show the targets the dialog picks by itself.
        rows = vCardDlgRows(d);
        EXPECT_TRUE(d.CBoxOpenCustomer->isHidden());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("vCardデータ: Version 2.1"));
        // 電話 3 to TEL 2 while 電話 2 keeps it: refused.
        d.GridParamToSelectedCustomer->selectRow(3);
        d.N1Click(2);
        // Two numbers now point to TEL 2. The refusal shows its message, which uses up the queued
        // mrOk, and leaves ModalResult at mrNone, so the form stays open for the correction below.
        d.ButtonOK->Click();
        EXPECT_EQ(d.ModalResult(), mrNone);
        // Row 2 is 電話 2. Moving it to TEL 1 frees TEL 2 for 電話 3, and the second OK goes through.
        d.GridParamToSelectedCustomer->selectRow(2);
        d.N1Click(1);
        d.N2Click(2);  // a telephone row takes no mail target
        d.ButtonOK->Click();
      },
      {mrOk}));
  EXPECT_EQ(rows, (QStringList{QStringLiteral("名前| 山田 太郎|"), QStringLiteral("ふりがな| やまだ たろう|"),
                               // the empty first number counts: the next is 電話 2, to TEL 2
                               QStringLiteral("電話 2| 090-1111-2222| TEL 2 に設定"),
                               QStringLiteral("電話 3| 03-3333-4444| インポートしない"),
                               QStringLiteral("電話 4| 045-555-6666| インポートしない"),
                               QStringLiteral("メール 1| taro@example.jp| メール 1 に設定")}));
  // Entry 0 of the log is the form itself, so the first message is entry 1.
  EXPECT_EQ(dialogs.Log().at(1).Text, QStringLiteral("電話のインポート先が重複しています"));
  const TvCardImportData& data = GetvCardDlg()->ImportData();
  EXPECT_EQ(data.Tel1, QStringLiteral("090-1111-2222"));
  EXPECT_EQ(data.Tel2, QStringLiteral("03-3333-4444"));
  EXPECT_EQ(data.Mail1, QStringLiteral("taro@example.jp"));
  EXPECT_TRUE(data.Mail2.isEmpty());
  EXPECT_EQ(GetvCardDlg()->NewCustomer()->FamilyName, QStringLiteral("山田"));
  EXPECT_EQ(GetvCardDlg()->NewCustomer()->KanaFirstName, QStringLiteral("たろう"));

  // A card with nothing to import.
  bool okEnabled = true;
  QString message;
  // A name and a reading alone give nothing to import: OK is disabled and the label says so. The
  // drive only looks and clicks nothing, so the run ends as mrCancel and returns false.
  EXPECT_FALSE(vCardDlgRun(dialogs, "BEGIN:VCARD\r\nN:A;B\r\nSOUND:X;Y\r\nEND:VCARD\r\n", 0, [&](TvCardDlg& d) {
    okEnabled = d.ButtonOK->isEnabled();
    message = d.LabelMessage->text();
  }));
  EXPECT_FALSE(okEnabled);
  EXPECT_EQ(message, QStringLiteral("インポート可能なデータがありませんでした"));
}

TEST(vCardDlg, SecondStepChoosesTheCustomer) {
  TCustomerFolder f;
  f.Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName, KanaFamilyName, KanaFirstName) "
                        "VALUES (1, 42, '山田', '太郎', 'やまだ', 'たろう')"));
  TScriptedDialogs dialogs;
  EXPECT_TRUE(vCardDlgRun(
      dialogs, vCardDlgCard, 1,
      [&](TvCardDlg& d) {
        EXPECT_FALSE(d.CBoxOpenCustomer->isHidden());
        EXPECT_EQ(d.ButtonOK->Caption(), QStringLiteral("次へ >>"));
        d.ButtonOK->Click();  // no customer chosen
        // The refusal keeps the search page in front instead of moving on to the values.
        EXPECT_EQ(d.PageControl->currentWidget(), d.SheetSearchCustomer);
        d.EBoxSearchWord_Auto->setText(QStringLiteral("やまだ"));
        d.ButtonSearchClick();
        // ASSERT leaves only this lambda. The form would then end as mrCancel and the outer
        // EXPECT_TRUE would fail too, but topLevelItem(0) is never used on an empty list.
        ASSERT_EQ(d.ListSearch->topLevelItemCount(), 1);
        d.ListSearch->setCurrentItem(d.ListSearch->topLevelItem(0));
        // With a customer chosen, the first OK only turns to the page of values; the one after it
        // accepts them.
        d.ButtonOK->Click();
        EXPECT_EQ(d.PageControl->currentWidget(), d.SheetGrid);
        EXPECT_TRUE(d.LabelMessage->text().contains(QStringLiteral("のデータとして以下の値をインポートします")));
        d.ButtonOK->Click();
      },
      {mrOk}));
  EXPECT_EQ(dialogs.Log().at(1).Text, QStringLiteral("顧客を選択してください"));
  ASSERT_NE(GetvCardDlg()->TargetCustomer(), nullptr);
  EXPECT_EQ(GetvCardDlg()->TargetCustomer()->ID(), 42);
  EXPECT_FALSE(GetvCardDlg()->TargetIsNew());
  // No target was changed here, so 電話 2 keeps its first target, TEL 2.
  EXPECT_EQ(GetvCardDlg()->ImportData().Tel2, QStringLiteral("090-1111-2222"));
}

TEST(vCardDlg, NewCustomerButtonRunsTheConnectedDialog) {
  TCustomerFolder f;
  TScriptedDialogs dialogs;
  // The handler outlives a single run of the dialog, so it is cleared before the check and again
  // after the last run, whose handler holds a reference to a local variable.
  SetvCardNewCustomerDialog({});
  bool enabledWithout = true;
  vCardDlgRun(dialogs, vCardDlgCard, 1, [&](TvCardDlg& d) { enabledWithout = d.ButtonNewCustomer->isEnabled(); });
  EXPECT_FALSE(enabledWithout) << "no new-customer dialog connected";

  QString offered;
  // Stands in for the real dialog: it notes the name it was offered, then changes the same
  // customer object. The number 77 and the new first name must turn up in NewCustomer()
  // afterwards.
  SetvCardNewCustomerDialog([&offered](TCustomer* customer) {
    offered = customer->FamilyName;
    customer->SetID(77);
    customer->FirstName = QStringLiteral("花子");
    return true;
  });
  EXPECT_TRUE(vCardDlgRun(
      dialogs, vCardDlgCard, 1,
      [&](TvCardDlg& d) {
        EXPECT_TRUE(d.ButtonNewCustomer->isEnabled());
        d.ButtonNewCustomer->Click();
        d.TabCustomer->setCurrentIndex(1);
        d.ButtonOK->Click();
        d.ButtonOK->Click();
      },
      {mrOk}));
  SetvCardNewCustomerDialog({});
  EXPECT_EQ(offered, QStringLiteral("山田")) << "the dialog gets the card's customer";
  EXPECT_TRUE(GetvCardDlg()->TargetIsNew());
  EXPECT_EQ(GetvCardDlg()->NewCustomer()->ID(), 77);
  EXPECT_EQ(GetvCardDlg()->NewCustomer()->FirstName, QStringLiteral("花子"));
}

}  // namespace
}  // namespace vesmar::test
