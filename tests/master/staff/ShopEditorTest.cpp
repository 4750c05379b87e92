// The shop editor (staff moves kept until OK, postal fallback, holiday rules), the holiday
// rule editor, and the shop page's marks, grey rows and moves.
#include "StaffPagesFixture.h"

#include "core/model/MenuClasses.h"

#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QButtonGroup>
#include <QAbstractButton>
#include <QGroupBox>

namespace vesmar::test {
namespace {

// The list dialog's answer: the records given chosen, OK.
TDialogAnswer ShopEditorChoose(std::vector<TNumberedObject*> records) {
  // The records are captured by value, because the answer runs later, when this function has long
  // returned.
  return TDialogAnswer::FormDriven([records](QDialog& form) {
    // The cast is unchecked, so this answer may only be queued where a TListDialog is the next to
    // open.
    auto& dlg = static_cast<TListDialog&>(form);
    for (TNumberedObject* r : records) dlg.Selection()->Add(r);
    // A single-choice list also needs its current row, which is found by comparing the row text
    // with the caption of the first record. If two rows had the same caption, the last one would
    // be taken.
    if (!dlg.MultiSelect() && !records.empty())
      for (int i = 0; i < dlg.LBox->count(); ++i)
        if (dlg.LBox->item(i)->text() == records.front()->GetCaption()) dlg.LBox->setCurrentRow(i);
    return static_cast<int>(mrOk);
  });
}

TEST(ShopEditorStaff, MovesWaitForOkAndCancelForgetsThem) {
  TStaffPagesFolder folder;
  TShopEditor* editor = GetShopEditor();
  TShop* main = folder.Shop(1);
  TShop* station = folder.Shop(2);
  TStaff* hanako = folder.Staff(1);
  TScriptedDialogs dialogs;

  // Cancel: 花子 "moved" to 駅前店 stays where she is, now and at the next edit.
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    editor->GridStaff->SetRow(1);
    // Opens the list dialog from inside the editor; it takes the next answer in the queue, the
    // choice of 駅前店 pushed below.
    editor->ButtonMoveStaffClick();
    EXPECT_EQ(editor->PendingStaffMoves().size(), 1u);
    return static_cast<int>(mrCancel);
  }));
  dialogs.Push(ShopEditorChoose({station}));
  EXPECT_FALSE(editor->Execute(main));
  EXPECT_EQ(hanako->Shop(), main);
  EXPECT_GE(main->StaffList()->IndexOf(hanako), 0);
  // The other shop is opened and confirmed without a change. A move left over from the cancelled
  // edit would be carried out now and show up in ChangedStaff.
  dialogs.Push(TDialogAnswer::Form(mrOk));
  EXPECT_TRUE(editor->Execute(station));
  EXPECT_TRUE(editor->ChangedStaff().empty());
  EXPECT_EQ(hanako->Shop(), main);

  // OK: two members of 本店 added to 駅前店 are moved and listed.
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    editor->ButtonAddStaffClick();
    // The last row counts the moves still waiting: the one member already there and the two just
    // added make three, before OK is pressed.
    EXPECT_EQ(editor->GridStaffCount->Cells(1, editor->GridStaffCount->RowCount() - 1), QStringLiteral("3人"));
    return static_cast<int>(mrOk);
  }));
  dialogs.Push(ShopEditorChoose({hanako, folder.Staff(2)}));
  ASSERT_TRUE(editor->Execute(station));
  // After OK the editor names the staff it moved, so a caller can tell whose records changed.
  EXPECT_EQ(editor->ChangedStaff().size(), 2u);
  EXPECT_EQ(hanako->Shop(), station);
  EXPECT_EQ(folder.Staff(2)->Shop(), station);
  EXPECT_LT(main->ActiveStaffList()->IndexOf(hanako), 0);
  EXPECT_EQ(station->StaffList()->Count(), 3);
}

TEST(ShopEditorPostal, FallbackKeepsALeadingZero) {
  TStaffPagesFolder folder(StaffPagesIni(false, true), StaffPagesPostNoTable);
  TShopEditor* editor = GetShopEditor();
  // The editor is loaded without Execute, so its buttons can be called directly and no form answer
  // is needed.
  editor->SetShop(folder.Shop(1));
  // A three-digit code is a prefix: two hits, a menu; the chosen one fills both parts.
  editor->EBoxPostNo1->setText(QStringLiteral("060"));
  editor->EBoxPostNo2->setText(QString());
  editor->ButtonPostNoToAddressClick();
  ASSERT_EQ(editor->PopupAddress->actions().size(), 2);
  // The two hits are 0600001 and 0600002; the first entry is chosen here.
  editor->PopupAddress->actions()[0]->trigger();
  editor->PopupAddress->close();
  EXPECT_EQ(editor->EBoxPostNo1->text(), QStringLiteral("060"));
  EXPECT_EQ(editor->EBoxPostNo2->text(), QStringLiteral("0001"));
  EXPECT_EQ(editor->EBoxAddress1->text(), QStringLiteral("北海道札幌市中央区北一条西"));
  // The choice reaches the address record of the shop in the editor as well as the boxes.
  EXPECT_EQ(editor->Shop()->Address()->PostNo2(), QStringLiteral("0001"));
  // A full code is searched exactly: one hit fills the address at once.
  editor->EBoxPostNo1->setText(QStringLiteral("100"));
  editor->EBoxPostNo2->setText(QStringLiteral("0001"));
  editor->ButtonPostNoToAddressClick();
  EXPECT_EQ(editor->EBoxAddress1->text(), QStringLiteral("東京都千代田区千代田"));
  // The reverse look-up wants four full-width characters.
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::Message(mrOk));
  // Two characters are too few, so the search ends in the message that takes the queued answer.
  editor->EBoxAddress1->setText(QStringLiteral("札幌"));
  editor->ButtonAddressToPostNoClick();
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("4文字（全角）以上入力してください"));
  // Exactly four characters are enough, and they are found at the end of the stored address, not
  // just at its start.
  editor->EBoxAddress1->setText(QStringLiteral("北二条西"));
  editor->ButtonAddressToPostNoClick();
  EXPECT_EQ(editor->EBoxPostNo1->text(), QStringLiteral("060"));
  EXPECT_EQ(editor->EBoxPostNo2->text(), QStringLiteral("0002"));
}

TEST(HolidayDefEditor, ImpossibleDateRefusedAndCancelKeepsTheRule) {
  TStaffPagesFolder folder;
  THolidayDefEditor* editor = GetHolidayDefEditor();
  auto rule = TShopHolidayItem::New();
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    editor->RadioKind->button(2)->click();  // 毎月△日: day only
    EXPECT_TRUE(editor->GroupWeekday->isHidden());
    EXPECT_FALSE(editor->GroupDate->isHidden());
    EXPECT_TRUE(editor->SBoxMonth->isHidden());
    editor->RadioKind->button(3)->click();
    editor->SBoxMonth->setValue(2);
    // The day box accepts 30 while the month is February; the date as a whole is checked when OK
    // is pressed.
    editor->SBoxDay->setValue(30);
    editor->ButtonOKClick();
    // A refused date leaves the modal result at none, which keeps the dialog open for a
    // correction.
    EXPECT_EQ(editor->ModalResult(), static_cast<int>(mrNone));
    return static_cast<int>(mrCancel);
  }));
  // Answers the message about the impossible date, which appears while the form above is still
  // running, so it is queued after the form.
  dialogs.Push(TDialogAnswer::Message(mrOk));
  EXPECT_FALSE(editor->Execute(rule.get()));
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("2月30日は日付ではありません"));
  // A new rule starts as kind 0 on weekday 2, every Monday. Neither the clicks nor the refused OK
  // may have touched it.
  EXPECT_EQ(rule->Kind, 0);
  EXPECT_EQ(rule->Weekday, 2);

  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    editor->RadioKind->button(3)->click();
    editor->SBoxMonth->setValue(8);
    editor->SBoxDay->setValue(15);
    editor->ButtonOKClick();
    // 15 August exists, so the click has set the result that closes the dialog, and it is passed
    // on to Execute.
    return editor->ModalResult();
  }));
  ASSERT_TRUE(editor->Execute(rule.get()));
  EXPECT_EQ(rule->GetDescription(), QStringLiteral("8月15日定休日"));
}

TEST(ShopAdminPage, MarksGreyRowsAndMoves) {
  TStaffPagesFolder folder;
  TFormShopAdmin* page = GetFormShopAdmin();
  ShowPage(page, nullptr);
  TStringGrid* g = page->GridShop;
  // One header row and three shops, the hidden one included.
  ASSERT_EQ(g->RowCount(), 4);
  EXPECT_EQ(g->Cells(5, 0), QStringLiteral("ヘア"));
  EXPECT_EQ(g->Cells(5, 1), QStringLiteral("○"));
  EXPECT_EQ(g->Cells(6, 1), QStringLiteral("◎"));
  EXPECT_EQ(g->Cells(5, 2), QStringLiteral("○"));
  EXPECT_EQ(g->Cells(6, 2), QString());
  EXPECT_EQ(g->Cells(4, 2), QStringLiteral("理容"));
  EXPECT_EQ(g->Cells(2, 3), QStringLiteral("非表示"));
  // The first shop moved down: it is second, and only the two sort indexes are written.
  folder.F.Exec(QStringLiteral("UPDATE Shop SET ShopName = 'x' WHERE ShopID = 3"));
  g->SetRow(1);
  page->ButtonMoveClick(1);
  EXPECT_EQ(g->Cells(0, 1), QStringLiteral("2"));
  EXPECT_EQ(g->Cells(0, 2), QStringLiteral("1"));
  // The selection follows the moved shop, so a second click would move the same one on.
  EXPECT_EQ(g->Row(), 2);
  // Count returns the number the query yields, not how many rows it has: here the sort index 2.
  EXPECT_EQ(folder.F.Count(QStringLiteral("SELECT SortIndex FROM Shop WHERE ShopID = 1")), 2);
  EXPECT_EQ(folder.F.Count(QStringLiteral("SELECT SortIndex FROM Shop WHERE ShopID = 2")), 1);
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT ShopName FROM Shop WHERE ShopID = 3")).toString(),
            QStringLiteral("x"));
}

TEST(ShopAdminPage, WithoutTheRoleTheEditorIsReadOnly) {
  TStaffPagesFolder folder(StaffPagesIni(true, false));
  TFormShopAdmin* page = GetFormShopAdmin();
  ShowPage(page, nullptr);
  EXPECT_FALSE(page->ButtonAdd->isEnabled());
  // The button still opens the editor for viewing; the main panel, the staff button and OK are
  // what the missing role locks.
  EXPECT_TRUE(page->ButtonEdit->isEnabled());
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog&) {
    TShopEditor* editor = GetShopEditor();
    EXPECT_FALSE(editor->ButtonOK->isEnabled());
    EXPECT_FALSE(editor->PanelMain->isEnabled());
    EXPECT_FALSE(editor->ButtonAddStaff->isEnabled());
    return static_cast<int>(mrCancel);
  }));
  page->GridShop->SetRow(1);
  page->ButtonEditClick();
  // An answer left in the queue would mean that the editor never opened and its checks were
  // skipped.
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vesmar::test
