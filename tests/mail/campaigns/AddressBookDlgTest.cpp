// The address book dialogs offscreen over Mail_Adr.db: the entry dialog's captions and
// defaults, additions, edits and deletions stored at once, Cancel after a stored edit, and an
// edit whose store failed put back as stored.
#include "CampaignFolder.h"

#include "mail/campaigns/VesmarMailAddressDlg.h"
#include "ui/controls/VesmarDialogs.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <functional>

namespace vesmar::test {
namespace {

// Queues one scripted answer; nothing runs until a dialog takes it from the queue. The cast to T
// is unchecked, so T has to be the class of the dialog that opens next, not just some dialog.
template <class T>
void DriveAddressForm(TScriptedDialogs& dialogs, std::function<void(T&)> drive) {
  // drive is captured by copy because it runs after this function has returned, when a reference
  // to the parameter would dangle.
  dialogs.Push(TDialogAnswer::FormDriven([drive](QDialog& form) {
    auto& d = static_cast<T&>(form);
    drive(d);
    // A drive that presses no closing button leaves mrNone. Turning that into mrCancel makes the
    // dialog end as cancelled.
    return d.ModalResult() == mrNone ? int(mrCancel) : d.ModalResult();
  }));
}

// Reads the entries in memory, in list order, with the same column order as TableRows so that the
// two can be set side by side. The last column is 1 for a mobile entry and 0 for a PC one.
QStringList BookRows(const TMailAddressList* list) {
  QStringList out;
  for (TMailAddressItem* i : *list)
    out << QStringLiteral("%1|%2|%3|%4|%5")
               .arg(i->ID())
               .arg(i->GetCaption(), i->MailAddress, i->Memo)
               .arg(int(i->IsMobile));
  return out;
}

class AddressBook : public ::testing::Test {
 protected:
  // The row goes in before the load because the list is filled from the table. Tests thus start
  // with table and list agreeing on a single PC entry, number 7.
  AddressBook() {
    F.Exec(QStringLiteral(
        "INSERT INTO Mail_Adr (ShopID, AddressID, Caption, MailAddress, IsMobile, Memo) VALUES "
        "(1, 7, '本部', 'hq@example.jp', 0, '経理')"));
    F.Module()->LoadMailAddresses(MailAddresses);
  }
  // Reads the database itself, so a change made only in memory does not show up here. The ORDER BY
  // keeps the expected lists independent of the storage order, and a NULL column reads as
  // "<null>".
  QStringList TableRows() {
    return F.Rows(
        QStringLiteral("SELECT AddressID, Caption, MailAddress, Memo, IsMobile FROM Mail_Adr ORDER BY "
                       "AddressID"));
  }
  void SelectFirst(TMailAddressDlg& d) { d.ListVAddress->setCurrentItem(d.ListVAddress->topLevelItem(0)); }

  // F is declared before Dialogs, so the database exists before the constructor body runs and goes
  // away last.
  TCampaignFolder F;
  TScriptedDialogs Dialogs;
};

TEST_F(AddressBook, TheEntryDialogNamesNewAndStoredEntriesAndCopiesOnlyOnOk) {
  // Works on a copy, so whatever the dialog writes stays out of MailAddresses.
  auto stored = TMailAddressItem::New();
  stored->Assign(MailAddresses->GetItem(0));
  DriveAddressForm<TMailAddressItemDlg>(Dialogs, [](TMailAddressItemDlg& d) {
    EXPECT_EQ(d.LabelID->text(), QStringLiteral("ID：7"));
    EXPECT_EQ(d.HeaderText(), QStringLiteral("変更する箇所を入力してください"));
    EXPECT_TRUE(d.RadioPC->isChecked());
    // Two fields are changed before Cancel, so the checks after Execute would notice a dialog that
    // wrote to the entry while the user was still typing.
    d.EBoxMemo->setText(QStringLiteral("変更"));
    d.RadioMobile->click();
    d.ButtonCancel->Click();
  });
  EXPECT_FALSE(GetMailAddressItemDlg()->Execute(stored.get()));
  EXPECT_EQ(stored->Memo, QStringLiteral("経理"));
  EXPECT_FALSE(stored->IsMobile);

  auto fresh = TMailAddressItem::New();
  DriveAddressForm<TMailAddressItemDlg>(Dialogs, [](TMailAddressItemDlg& d) {
    EXPECT_EQ(d.LabelID->text(), QStringLiteral("新規追加"));
    EXPECT_EQ(d.HeaderText(), QStringLiteral("追加するメールアドレスを入力してください"));
    EXPECT_TRUE(d.RadioMobile->isChecked());
    EXPECT_TRUE(d.EBoxMemo->text().isEmpty());  // nothing left of the previous entry
    d.EBoxCaption->setText(QStringLiteral("店長"));
    d.EBoxMailAddress->setText(QStringLiteral("not an address"));  // not checked here
    d.ButtonOK->Click();
  });
  // OK fills only the object handed in. The one row counted below is still entry 7 from the
  // fixture; storing is left to the list dialog.
  EXPECT_TRUE(GetMailAddressItemDlg()->Execute(fresh.get()));
  EXPECT_EQ(fresh->GetCaption(), QStringLiteral("店長"));
  EXPECT_EQ(fresh->MailAddress, QStringLiteral("not an address"));
  EXPECT_TRUE(fresh->IsMobile);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM Mail_Adr")).toInt(), 1);  // nothing stored
}

TEST_F(AddressBook, AdditionsEditsAndDeletionsAreStoredAndCancelStillShowsThem) {
  // This callback runs inside Execute further down. Answers for the inner dialogs are pushed from
  // within it, each before the click that opens its dialog.
  DriveAddressForm<TMailAddressDlg>(Dialogs, [this](TMailAddressDlg& d) {
    // A failed ASSERT leaves only this callback, not the test. No button has been pressed by then,
    // so the dialog ends as cancelled.
    ASSERT_EQ(d.ListVAddress->topLevelItemCount(), 1);
    EXPECT_EQ(d.ListVAddress->topLevelItem(0)->text(1), QStringLiteral("hq@example.jp"));
    for (const QWidget* w : {static_cast<QWidget*>(d.ListVAddress), static_cast<QWidget*>(d.ButtonAddressBook)})
      EXPECT_TRUE(d.rect().contains(QRect(w->mapTo(&d, QPoint()), w->size())))  // not cut off
          << w->objectName().toStdString();
    // an addition: a new mobile entry named "新しい宛先"
    DriveAddressForm<TMailAddressItemDlg>(Dialogs, [](TMailAddressItemDlg& e) {
      EXPECT_EQ(e.EBoxCaption->text(), QStringLiteral("新しい宛先"));
      e.EBoxMailAddress->setText(QStringLiteral("new@example.jp"));
      e.ButtonOK->Click();
    });
    // This button adds an entry, ButtonRegAddress edits the selected one and ButtonEditAddress
    // deletes it.
    d.ButtonAddressBook->Click();
    ASSERT_EQ(d.ListVAddress->topLevelItemCount(), 2);
    // The new entry is selected after the refill, which is why the edit below has to select the
    // first row again.
    EXPECT_EQ(d.GetSelected()->MailAddress, QStringLiteral("new@example.jp"));
    EXPECT_TRUE(d.ListVAddress->updatesEnabled());  // the refilled list paints again
    // an edit of the first entry
    SelectFirst(d);
    DriveAddressForm<TMailAddressItemDlg>(Dialogs, [](TMailAddressItemDlg& e) {
      e.EBoxMemo->setText(QStringLiteral("総務"));
      e.ButtonOK->Click();
    });
    d.ButtonRegAddress->Click();
    EXPECT_EQ(d.ListVAddress->topLevelItem(0)->text(2), QStringLiteral("総務"));
    d.ButtonCancel->Click();
  });
  // False only means that no entry was chosen; the addition and the edit were stored at their own
  // clicks.
  EXPECT_FALSE(GetMailAddressDlg()->Execute());
  // The new ID is 8, following the stored 7, not 2 as a count of entries would give. The memo left
  // blank is empty text here but NULL in the table below.
  EXPECT_EQ(BookRows(MailAddresses), (QStringList{QStringLiteral("7|本部|hq@example.jp|総務|0"),
                                                  QStringLiteral("8|新しい宛先|new@example.jp||1")}));
  EXPECT_EQ(TableRows(), (QStringList{QStringLiteral("7|本部|hq@example.jp|総務|0"),
                                      QStringLiteral("8|新しい宛先|new@example.jp|<null>|1")}));

  // a deletion asks first; Cancel of the question keeps the entry
  DriveAddressForm<TMailAddressDlg>(Dialogs, [this](TMailAddressDlg& d) {
    SelectFirst(d);
    // The click opens the question and waits for it, so the answer has to be queued first.
    Dialogs.Push(TDialogAnswer::Message(mrCancel));
    d.ButtonEditAddress->Click();
    EXPECT_EQ(Dialogs.Last().Text,
              QStringLiteral("本部 ( hq@example.jp )\r\n\r\nを削除します。よろしいですか？"));
    EXPECT_EQ(d.ListVAddress->topLevelItemCount(), 2);
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    // The refused deletion left the row selected, so the second click needs no new selection.
    d.ButtonEditAddress->Click();
    EXPECT_EQ(d.ListVAddress->topLevelItemCount(), 1);
    d.ButtonCancel->Click();
  });
  EXPECT_FALSE(GetMailAddressDlg()->Execute());
  EXPECT_EQ(MailAddresses->Count(), 1);
  EXPECT_EQ(TableRows(), QStringList{QStringLiteral("8|新しい宛先|new@example.jp|<null>|1")});

  // a book of the caller's own: OK hands the chosen entry on
  TMailAddressList other(true);
  other.AssignItems(MailAddresses);
  // This memo is never stored, so finding it in the selection afterwards shows that the dialog
  // worked on the list handed in, not on rows read afresh from the table.
  other.GetItem(0)->Memo = QStringLiteral("手元だけ");
  DriveAddressForm<TMailAddressDlg>(Dialogs, [this](TMailAddressDlg& d) {
    SelectFirst(d);
    d.ButtonOK->Click();
  });
  ASSERT_TRUE(GetMailAddressDlg()->Execute(&other));
  EXPECT_EQ(GetMailAddressDlg()->GetSelected()->Memo, QStringLiteral("手元だけ"));
}

TEST_F(AddressBook, AnEditWhoseStoreFailedIsPutBackAsStored) {
  // RAISE(ABORT) undoes the UPDATE, so the row keeps its old values while the entry dialog has
  // already accepted the new ones.
  F.Exec(QStringLiteral(
      "CREATE TRIGGER refuse BEFORE UPDATE ON Mail_Adr BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  DriveAddressForm<TMailAddressDlg>(Dialogs, [this](TMailAddressDlg& d) {
    SelectFirst(d);
    DriveAddressForm<TMailAddressItemDlg>(Dialogs, [](TMailAddressItemDlg& e) {
      e.EBoxCaption->setText(QStringLiteral("本部（新）"));
      e.RadioMobile->click();
      e.ButtonOK->Click();
    });
    // Answers are used in the order pushed: first the entry form, then this one for the error
    // message. Both belong to the single click below.
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    d.ButtonRegAddress->Click();
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("保存に失敗しました"));
    EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError);
    // The row on screen and the object behind it are checked separately, since either could keep
    // the refused caption.
    EXPECT_EQ(d.ListVAddress->topLevelItem(0)->text(0), QStringLiteral("本部"));
    EXPECT_EQ(d.GetSelected()->GetCaption(), QStringLiteral("本部"));
    // A failed store does not stop the user from choosing the entry, so OK still makes Execute
    // return true.
    d.ButtonOK->Click();
  });
  EXPECT_TRUE(GetMailAddressDlg()->Execute());
  EXPECT_EQ(BookRows(MailAddresses), QStringList{QStringLiteral("7|本部|hq@example.jp|経理|0")});
  EXPECT_EQ(TableRows(), QStringList{QStringLiteral("7|本部|hq@example.jp|経理|0")});

  // a failed addition: "登録に失敗しました", nothing added
  F.Exec(QStringLiteral(
      "CREATE TRIGGER refuseNew BEFORE INSERT ON Mail_Adr BEGIN SELECT RAISE(ABORT, 'no'); END"));
  // The update trigger is still in place but does not fire on an insert, hence the second one.
  DriveAddressForm<TMailAddressDlg>(Dialogs, [this](TMailAddressDlg& d) {
    // Nothing is typed: the defaults of a new entry are enough to get as far as the store.
    DriveAddressForm<TMailAddressItemDlg>(Dialogs, [](TMailAddressItemDlg& e) { e.ButtonOK->Click(); });
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    d.ButtonAddressBook->Click();
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("登録に失敗しました"));
    EXPECT_EQ(d.ListVAddress->topLevelItemCount(), 1);
    d.ButtonCancel->Click();
  });
  EXPECT_FALSE(GetMailAddressDlg()->Execute());
  // The refused entry must not stay behind in the shared list either, where it would have no row
  // in the table.
  EXPECT_EQ(MailAddresses->Count(), 1);
}

}  // namespace
}  // namespace vesmar::test
