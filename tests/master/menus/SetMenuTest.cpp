// Set menus: the dialog's summary and set-price cells on its working copy, and the page's
// add, delete and restore saved to Menu_Set.db, with the read-only rule of other PCs.
#include "MenuPagesFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include "ui/controls/NValEdit.h"
#include "ui/controls/NValEditC.h"

namespace vesmar::test {
namespace {

// Drives the set menu dialog and its page by queueing scripted answers before the action that
// opens a dialog. The checks run inside the queued callback while the dialog is open, and the
// callback's return value becomes the dialog's result. The dialog tests work on sets built in
// memory with ID 0, where each pair gives a member's normal price (Cost) and its price in the set
// (Price). The page tests go on to the Menu_Set table and read the rows back with SQL.
std::unique_ptr<TVesmarSetMenu> SetMenuOf(const QList<std::pair<int, int>>& normalAndSet) {
  auto set = TVesmarSetMenu::NewWithID(0, QStringLiteral("セット"));
  for (const auto& [normal, price] : normalAndSet) {
    auto m = TVesmarMenuItem::NewWithKind(0);
    m->SetCaption(QStringLiteral("M%1").arg(normal));
    m->Cost = Currency(normal);
    m->Price = Currency(price);
    // release() leaves m null and ends its ownership, so m must not be used after this line.
    set->Menus()->AddItem(m.release(), false);
  }
  return set;
}

// Opens the dialog once per row and compares the whole summary memo and the price box.
TEST(SetMenuDlgSummary, TotalsDiscountAndRate) {
  TMenuPagesFolder folder;
  TSetMenuDlg* dlg = GetSetMenuDlg();
  EXPECT_EQ(dlg->HeaderText(), QStringLiteral("セットメニューの作成"));
  struct Row {
    const char* Name;
    QList<std::pair<int, int>> Members;
    QStringList Lines;
  };
  // Traced: 5,000 + 3,000 = 8,000 normal and 4,000 + 2,500 = 6,500 as a set, so the discount is
  // 1,500 and 1,500 / 8,000 = 18.75%, shown as 18.8%. With no members the normal total is 0, a
  // rate would divide by it, and the rate line is left out.
  const Row rows[] = {
      {"two members",
       {{5000, 4000}, {3000, 2500}},
       {QStringLiteral("通常料金の合計　：   8,000"), QStringLiteral("セット料金の合計：   6,500"),
        QStringLiteral("------------------------"), QStringLiteral("　　　　　値引額：   1,500"),
        QStringLiteral("　　　　　値引率：   18.8%")}},
      {"no members",
       {},
       {QStringLiteral("通常料金の合計　：       0"), QStringLiteral("セット料金の合計：       0"),
        QStringLiteral("------------------------"), QStringLiteral("　　　　　値引額：       0")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    auto set = SetMenuOf(row.Members);
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
      // Comparing the split list as a whole also checks the number of lines and the padding of
      // each.
      EXPECT_EQ(dlg->MemoInfo->toPlainText().split(u'\n'), row.Lines);
      EXPECT_EQ(dlg->NBoxPrice->Value(), set->GetPrice());
      return int(mrCancel);
    }));
    EXPECT_FALSE(dlg->Execute(set.get()));
  }
}

TEST(SetMenuDlgEditing, SetPricesMembersAndCancel) {
  TMenuPagesFolder folder;
  TSetMenuDlg* dlg = GetSetMenuDlg();
  auto set = SetMenuOf({{5000, 4000}, {3000, 2500}});
  // Stands in for the menu picker and returns the same menu twice, to check that duplicates stay
  // two separate members. The fixture's destructor clears the hook.
  SetSelectMenusHook([](int kind, QList<TVesmarMenuItem*>& picked) {
    EXPECT_EQ(kind, 0);
    picked = {TechMenuList->FindByID(2), TechMenuList->FindByID(2)};
    return true;
  });
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    form.show();
    TStringGrid* grid = dlg->GridMember;
    // Only the set price of a member can be edited.
    MenuPagesClickCell(grid, 2, 1);
    EXPECT_NE(grid->Col(), 2);
    MenuPagesClickCell(grid, 3, 1);
    EXPECT_EQ(grid->Col(), 3);
    grid->ShowEditor();
    EXPECT_TRUE(grid->EditorMode());
    // Selecting all first makes the typed text replace the old price instead of joining it.
    grid->InplaceEditor()->selectAll();
    QTest::keyClicks(grid->InplaceEditor(), QStringLiteral("1,200"));
    EXPECT_EQ(dlg->WorkingCopy()->Menus()->GetItem(0)->Price, Currency(1200));
    // 1,200 + 2,500: the total follows the typing while the editor is still open.
    EXPECT_EQ(dlg->NBoxPrice->Value(), Currency(3700));
    grid->InplaceEditor()->selectAll();
    QTest::keyClicks(grid->InplaceEditor(), QStringLiteral("abc"));
    EXPECT_EQ(dlg->WorkingCopy()->Menus()->GetItem(0)->Price, Currency(0)) << "no number is 0";
    // Two copies of one menu; each new member's normal price is its price.
    QTest::mouseClick(dlg->ButtonAddTech, Qt::LeftButton);
    EXPECT_EQ(dlg->WorkingCopy()->Menus()->Count(), 4);
    // Item 3 is the last of four members and sits in grid row 4, because row 0 is the heading. Its
    // 4,000 is the seeded price of menu 2.
    EXPECT_EQ(dlg->WorkingCopy()->Menus()->GetItem(3)->Cost, Currency(4000));
    EXPECT_EQ(grid->Cells(2, 4), QStringLiteral("カット"));
    // Moving row 2 up puts M3000 above M5000 and the selection goes with it to row 1, so the
    // delete below removes M3000 and leaves three members.
    grid->SetRow(2);
    QTest::mouseClick(dlg->ButtonUp, Qt::LeftButton);
    EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("M3000"));
    EXPECT_EQ(grid->Row(), 1);
    QTest::mouseClick(dlg->ButtonDelete, Qt::LeftButton);
    EXPECT_EQ(dlg->WorkingCopy()->Menus()->Count(), 3);
    return int(mrCancel);
  }));
  EXPECT_FALSE(dlg->Execute(set.get()));
  // The price, the added members, the move and the delete all went to the working copy, so after
  // Cancel the caller's set still has its two members in the old order.
  ASSERT_EQ(set->Menus()->Count(), 2) << "Cancel leaves the set as it was";
  EXPECT_EQ(set->Menus()->GetItem(0)->Price, Currency(4000));
  EXPECT_EQ(set->Menus()->GetItem(0)->GetCaption(), QStringLiteral("M5000"));
}

// Follows one set from adding through delete to restore. Deleting and restoring only switch the
// Status of its rows, so the row count stays at two throughout.
TEST(SetMenuPage, AddDeleteAndRestoreAreSaved) {
  TMenuPagesFolder folder;
  TFormSetMenuAdmin* page = GetFormSetMenuAdmin();
  ShowPage(page, nullptr);
  page->resize(800, 500);
  EXPECT_TRUE(page->LabelReadOnly->isHidden());
  SetSelectMenusHook([](int, QList<TVesmarMenuItem*>& picked) {
    picked = {TechMenuList->FindByID(1), TechMenuList->FindByID(4)};
    return true;
  });
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    TSetMenuDlg* dlg = GetSetMenuDlg();
    EXPECT_EQ(dlg->EBoxCaption->text(), QStringLiteral("新しいセットメニュー"));
    dlg->EBoxCaption->setText(QStringLiteral("カット＋カラー"));
    // Brings in the two menus from the hook, so that member rows 1 and 2 exist before their prices
    // are set.
    dlg->ButtonAddClick(0);
    // One price has a thousands separator and the other has none. Both must parse for the sum of
    // 6,500 checked below.
    dlg->SetMemberPriceText(1, QStringLiteral("4,000"));
    dlg->SetMemberPriceText(2, QStringLiteral("2500"));
    return int(mrOk);
  }));
  page->ButtonAddClick();
  // A set is stored as one row per member under the same SetMenuID.
  EXPECT_EQ(folder.F.Count(QStringLiteral("SELECT COUNT(*) FROM Menu_Set WHERE SetMenuID = 1")), 2);
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT SUM(Price) FROM Menu_Set WHERE SetMenuID = 1")).toInt(),
            6500);
  TStringGrid* grid = page->GridSetMenu;
  EXPECT_EQ(grid->Rows(1), (QStringList{"1", "カット＋カラー", "6,500", "ロング＋リタッチ"}));

  MenuPagesClickCell(grid, 1, 1);
  EXPECT_EQ(page->ButtonDelete->Caption(), QStringLiteral("削除"));
  dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonDeleteClick();
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("「カット＋カラー」を削除します。\r\nよろしいですか？"));
  EXPECT_EQ(
      folder.F.Count(QStringLiteral("SELECT COUNT(*) FROM Menu_Set WHERE SetMenuID = 1 AND Status = 1")), 2)
      << "kept with the disabled status";
  EXPECT_EQ(grid->Objects(0, 1), nullptr) << "hidden from the list";
  page->CBoxShowDeleted->setChecked(true);
  ASSERT_NE(grid->Objects(0, 1), nullptr);
  EXPECT_EQ(page->CellTextColor(1), static_cast<TColor>(0x808080));
  // The one button serves both actions: its caption and effect follow the status of the selected
  // row, so the row is clicked again before each use.
  MenuPagesClickCell(grid, 1, 1);
  EXPECT_EQ(page->ButtonDelete->Caption(), QStringLiteral("復元"));
  dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonDeleteClick();
  // The count needs no SetMenuID because the seed puts nothing into Menu_Set.
  EXPECT_EQ(folder.F.Count(QStringLiteral("SELECT COUNT(*) FROM Menu_Set WHERE Status = 0")), 2);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST(SetMenuPage, WithoutTheMasterRoleItIsReadOnly) {
  // The set goes in by SQL before the master data is loaded, since the page cannot add one in this
  // role.
  TMenuPagesFolder folder(IniText(true, 1), [](const TMasterFolder& f) {
    f.Exec(QStringLiteral(
        "INSERT INTO Menu_Set (SetMenuID, No, Status, Caption, ItemType, MenuID, Price) VALUES "
        "(1, 0, 0, 'セット', 0, 1, 4000)"));
  });
  TFormSetMenuAdmin* page = GetFormSetMenuAdmin();
  ShowPage(page, nullptr);
  EXPECT_FALSE(page->LabelReadOnly->isHidden());
  EXPECT_EQ(page->LabelReadOnly->text(),
            QStringLiteral("　変更はできません。変更するときは本社プログラムで行ってください。"));
  EXPECT_FALSE(page->ButtonAdd->isEnabled());
  EXPECT_FALSE(page->ButtonDelete->isEnabled());
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    TSetMenuDlg* dlg = GetSetMenuDlg();
    EXPECT_TRUE(dlg->ReadOnly());
    EXPECT_FALSE(dlg->ButtonOK->isEnabled());
    EXPECT_FALSE(dlg->ButtonAddTech->isEnabled());
    EXPECT_TRUE(dlg->EBoxCaption->isReadOnly());
    return int(mrCancel);
  }));
  MenuPagesClickCell(page->GridSetMenu, 1, 1, true);
  // The checks in the callback run only if the double-click opened the dialog; an answer still
  // queued would show that it did not.
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vesmar::test
