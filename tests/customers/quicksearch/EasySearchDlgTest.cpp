// The quick search dialog driven offscreen: the count, sorting by a column and back, the
// action buttons' places, masked contact details and the word that searches nothing.
#include "../data/CustomerFolder.h"

#include "customers/quicksearch/EasySearchCustomerDlg.h"
#include "core/settings/VesmarEnvironments.h"
#include "ui/controls/VesmarDialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <functional>

namespace vesmar::test {
namespace {

// Drives the quick search dialog by callbacks that are queued first and run while the dialog is
// open; they work its controls and return the modal result. What they see is copied into locals,
// and most of it is checked after the dialog has closed. EasyDlgAdd supplies customers who share
// given name and address and differ in number, family name and telephone. The dialog and the
// settings are reached globally, so what one run stores is there for the next one.
void EasyDlgAdd(TCustomerFolder& f, int shop, int id, const char* family, const char* kana, const char* tel) {
  f.Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName, KanaFamilyName, "
                        "KanaFirstName, Tel1, Address1, CustomerKey) VALUES (?, ?, ?, '花子', ?, 'はなこ', ?, '本町1', ?)"),
         {shop, id, QString::fromUtf8(family), QString::fromUtf8(kana), QString::fromUtf8(tel),
          QStringLiteral("%1-%2").arg(shop).arg(id)});
}

// Reads the rows from top to bottom as displayed, so the result shows both the sort order and any
// masking.
QStringList EasyDlgColumn(const TEasySearchCustomerDlg& d, int column) {
  QStringList out;
  for (int i = 0; i < d.ListCustomer->topLevelItemCount(); ++i) out << d.ListCustomer->topLevelItem(i)->text(column);
  return out;
}

// The form's answer is queued ahead of the message answers, because a message box opens only while
// the callback is already running. The callback may be captured by reference, since the dialog
// finishes before this function returns.
bool EasyDlgRun(TScriptedDialogs& dialogs, const std::function<int(TEasySearchCustomerDlg&)>& drive,
                const QSet<int>& actions, int& action, const QString& word = QString(), const QList<int>& answers = {}) {
  dialogs.Push(TDialogAnswer::FormDriven([&drive](QDialog& form) { return drive(static_cast<TEasySearchCustomerDlg&>(form)); }));
  for (int a : answers) dialogs.Push(TDialogAnswer::Message(a));
  return EasySearchCustomerDlg()->ExecuteWithWordAndActions(word, actions, action);
}

TEST(EasySearchDlg, CountSortActionsAndMasking) {
  TCustomerFolder f;
  f.Module();
  f.Exec(QStringLiteral("DELETE FROM Customer"));
  // The numbers go in as 30, 10, 20, so an unsorted list cannot pass for a sorted one. Customer 40
  // also matches "やま" but belongs to shop 2 and must stay out of the count.
  EasyDlgAdd(f, 1, 30, "山田", "やまだ", "03-1111-1111");
  EasyDlgAdd(f, 1, 10, "山本", "やまもと", "03-2222-2222");
  EasyDlgAdd(f, 1, 20, "山口", "やまぐち", "03-3333-3333");
  EasyDlgAdd(f, 2, 40, "山川", "やまかわ", "03-4444-4444");
  TScriptedDialogs dialogs;
  int action = -1;
  QStringList ids, reversed, byKana;
  QString count;
  EXPECT_TRUE(EasyDlgRun(
      dialogs,
      [&](TEasySearchCustomerDlg& d) {
        EXPECT_EQ(d.ComboShop->currentText(), QStringLiteral("店1"));
        EXPECT_EQ(d.ComboShop->itemText(d.ComboShop->count() - 1), QStringLiteral("全店舗"));
        count = d.LabelCount->text();
        // The tags used here are one above the column index: tag 2 sorts column 1, tag 4 sorts
        // column 3.
        d.SortByTag(2);
        ids = EasyDlgColumn(d, 1);
        d.SortByTag(2);  // the same column again: reversed
        reversed = EasyDlgColumn(d, 1);
        EXPECT_TRUE(d.SortDescending());
        // A new column starts ascending even after a reversed one: "やまぐち" comes first, where
        // descending order would put "やまもと" on top. Customer 20 is thus in the top row, which is
        // the one selected below.
        d.SortByTag(4);
        byKana = EasyDlgColumn(d, 3);
        // Actions 1 and 3: "来店" in the OK button's place, "伝票作成" 8 pixels to its left.
        EXPECT_TRUE(d.ButtonOK->isHidden());
        EXPECT_EQ(d.ActionButtons.size(), 2);
        EXPECT_EQ(d.ActionButtons.at(0)->Caption(), QStringLiteral("来店"));
        EXPECT_EQ(d.ActionButtons.at(0)->geometry(), d.ButtonOK->geometry());
        EXPECT_EQ(d.ActionButtons.at(1)->Caption(), QStringLiteral("伝票作成"));
        EXPECT_EQ(d.ActionButtons.at(1)->x(), d.ButtonOK->x() - d.ButtonOK->width() - 8);
        EXPECT_FALSE(d.ActionButtons.at(1)->isEnabled());  // nothing selected yet
        d.ListCustomer->setCurrentItem(d.ListCustomer->topLevelItem(0));
        EXPECT_TRUE(d.ActionButtons.at(1)->isEnabled());
        d.ActionButtons.at(1)->Click();
        return d.ModalResult();
      },
      {1, 3}, action, QStringLiteral("やま")));
  EXPECT_EQ(count, QStringLiteral("3人の顧客が見つかりました"));  // the PC's shop only
  EXPECT_EQ(ids, (QStringList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")}));
  EXPECT_EQ(reversed, (QStringList{QStringLiteral("30"), QStringLiteral("20"), QStringLiteral("10")}));
  EXPECT_EQ(byKana.front(), QStringLiteral("やまぐち はなこ"));
  EXPECT_EQ(action, 3);
  ASSERT_NE(EasySearchCustomerDlg()->SelectedCustomer, nullptr);
  EXPECT_EQ(EasySearchCustomerDlg()->SelectedCustomer->ID(), 20);

  // Hidden customer information masks the telephone and the address; all shops searched.
  Environment->Security.HideCustomerAccess = true;
  Environment->Security.HideCustomerTel = true;
  // The masks are expected only while access is hidden and not unlocked, so both flags are set
  // before the dialog opens.
  Environment->Security.CustomerAccessUnlocked = false;
  QStringList tels;
  EXPECT_FALSE(EasyDlgRun(
      dialogs,
      [&](TEasySearchCustomerDlg& d) {
        // The last entry means all shops; without it the search would stay in shop 1 and miss
        // customer 40.
        d.ComboShop->setCurrentIndex(d.ComboShop->count() - 1);
        d.EBoxSearchWord_Auto->setText(QStringLiteral("03-4444"));
        d.ButtonSearchClick();
        // Telephone and address are counted from the right-hand end of the list. One row found
        // gives one text from each, hence two masks. The masking touches the display alone: the
        // row was found by its real number.
        tels = EasyDlgColumn(d, d.ListCustomer->columnCount() - 3) + EasyDlgColumn(d, d.ListCustomer->columnCount() - 2);
        d.EBoxSearchWord_Auto->setText(QStringLiteral("  "));
        // The message box opened here takes the mrOk queued by EasyDlgRun.
        d.ButtonSearchClick();  // nothing to search: a message, the list stays
        EXPECT_EQ(d.ListCustomer->topLevelItemCount(), 1);
        d.ButtonCancel->Click();
        return d.ModalResult();
      },
      {}, action, QString(), {mrOk}));
  EXPECT_EQ(tels, (QStringList{QStringLiteral("**********"), QStringLiteral("**********")}));
  EXPECT_EQ(dialogs.Log().last().Text, QStringLiteral("検索条件を再入力してください"));
  Environment->Security.HideCustomerAccess = false;
}

// "顧客情報を見る": shown only when asked for and an editor is connected; it opens the
// customer read in full and saves what the editor changed. The window's bounds are kept.
TEST(EasySearchDlg, ShowInfoEditsAndSavesAndTheBoundsAreKept) {
  TCustomerFolder f;
  f.Module();
  f.Exec(QStringLiteral("DELETE FROM Customer"));
  EasyDlgAdd(f, 1, 30, "山田", "やまだ", "03-1111-1111");
  TScriptedDialogs dialogs;
  QString edited;
  // Returning true reports a change to be saved; the new first name is read back from the table
  // below.
  SetEasySearchCustomerEditor([&edited](TCustomer* customer) {
    edited = customer->Address()->Address1();  // read in full: the address the list masks or leaves out
    customer->FirstName = QStringLiteral("次郎");
    return true;
  });
  bool visible = false;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& d = static_cast<TEasySearchCustomerDlg&>(form);
    // isVisibleTo asks whether the button would show along with the dialog, whatever the state of
    // the dialog's own window.
    visible = d.ButtonShowInfo->isVisibleTo(&d);
    // The row has to be current before the click, as it decides which customer is opened.
    d.ListCustomer->setCurrentItem(d.ListCustomer->topLevelItem(0));
    d.ButtonShowInfo->Click();
    // The run ends with a cancel, yet the new size must be stored: keeping the bounds does not
    // depend on the result.
    d.resize(800, 500);
    return int(mrCancel);
  }));
  EasySearchCustomerDlg()->ExecuteWithWord(QStringLiteral("やまだ"), true);
  EXPECT_TRUE(visible);
  EXPECT_EQ(edited, QStringLiteral("本町1"));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT FirstName FROM Customer WHERE CustomerID = 30")).toString(),
            QStringLiteral("次郎"));
  // The width is checked both as stored text and in the loaded settings, which must agree.
  EXPECT_EQ(Environment->ReadString(QStringLiteral("EasySearchCustomer"), QStringLiteral("Last_Width"), QString()),
            QStringLiteral("800"));
  EXPECT_EQ(Environment->EasySearchCustomer.Last_Width, 800);
  EXPECT_EQ(Environment->ReadString(QStringLiteral("EasySearchCustomer"), QStringLiteral("LastVisitColumnWidth"), QString()),
            QStringLiteral("160"));

  // Not asked for: hidden. The stored width is at least 696.
  int width = 0;
  // visible is still true from the first run, so the check for false depends on this callback.
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    visible = static_cast<TEasySearchCustomerDlg&>(form).ButtonShowInfo->isVisibleTo(&form);
    width = form.width();
    return int(mrCancel);
  }));
  // The editor is still connected; leaving out the second argument is enough to hide the button.
  EasySearchCustomerDlg()->ExecuteWithWord(QStringLiteral("やまだ"));
  EXPECT_FALSE(visible);
  EXPECT_EQ(width, 800);
  // Disconnects the editor, whose callback refers to a local of this test.
  SetEasySearchCustomerEditor({});
}

}  // namespace
}  // namespace vesmar::test
