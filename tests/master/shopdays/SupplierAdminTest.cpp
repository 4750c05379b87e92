// The supplier page and editor: a new supplier ("新規", next ID), the postal fallback, the
// saved ID kept, deleting, and the read-only editor without the role.
#include "../staff/StaffPagesFixture.h"

#include "core/model/MenuClasses.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace vesmar::test {
namespace {

// Plays the user's part on the supplier page and its editor and checks the outcome in the grid, in
// SupplierList and in the database. The seed holds one supplier in use and one deleted, which is
// what Status 1 means, and it goes in while the folder is built, before a page is fetched. The
// page's buttons open the same editor object that GetSupplierEditor returns, so a queued answer
// can fill in its boxes. The steps of the first test build on each other: supplier 3, added first,
// is needed by the edit and delete checks.
void SupplierSeed(const TMasterFolder& f) {
  StaffPagesPostNoTable(f);
  f.Exec(QStringLiteral("INSERT INTO Supplier (SupplierID, CompanyName, Person1, Tel1, Status) VALUES "
                        "(1, '北海商事', '木村', '011-111', 0), (2, '東京物産', '', '', 1)"));
}

TEST(SupplierAdmin, AddEditAndDelete) {
  TStaffPagesFolder folder(StaffPagesIni(false, true), SupplierSeed);
  TFormSupplierAdmin* page = GetFormSupplierAdmin();
  ShowPage(page, nullptr);
  EXPECT_EQ(StaffPagesColumn(page->GridSupplier, 0), QStringList({"1"}));
  page->CBoxShowDeleted->setChecked(true);
  EXPECT_EQ(StaffPagesColumn(page->GridSupplier, 0), QStringList({"1", "2"}));
  // Hidden again so that the new supplier becomes grid row 2; otherwise the deleted one would be
  // in between.
  page->CBoxShowDeleted->setChecked(false);

  TScriptedDialogs dialogs;
  TSupplierEditor* editor = GetSupplierEditor();
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_FALSE(editor->LabelNew->isHidden());
    EXPECT_TRUE(editor->EBoxSupplierID->isHidden());
    editor->EBoxCompanyName->setText(QStringLiteral("札幌卸"));
    // Six characters are a prefix: two candidates; the chosen one keeps its leading zero.
    editor->EBoxPostNo1->setText(QStringLiteral("060"));
    // 060 and 000 are searched as 060000, which fits both 0600001 and 0600002.
    editor->EBoxPostNo2->setText(QStringLiteral("000"));
    editor->ButtonSearchAddressClick();
    EXPECT_EQ(editor->PopupAddress->actions().size(), 2);
    editor->PopupAddress->actions()[1]->trigger();
    // An action triggered from code does not close its menu, so the menu is closed here.
    editor->PopupAddress->close();
    return static_cast<int>(mrOk);
  }));
  page->ButtonAddClick();
  TSupplier* added = SupplierList->Last();
  ASSERT_EQ(added->CompanyName, QStringLiteral("札幌卸"));
  // The deleted supplier still holds ID 2, so the next one is 3.
  EXPECT_EQ(added->ID(), 3);
  EXPECT_EQ(added->Address()->PostNo1(), QStringLiteral("060"));
  EXPECT_EQ(added->Address()->PostNo2(), QStringLiteral("0002"));
  // Both parts are stored as text; as numbers they would join to 602.
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT PostNo1 || PostNo2 FROM Supplier WHERE SupplierID = 3")).toString(),
            QStringLiteral("0600002"));
  EXPECT_EQ(page->GridSupplier->Cells(2, 2), QStringLiteral("〒060-0002 北海道札幌市中央区北二条西 "));

  // A saved supplier's ID cannot be edited; editing changes only its own row.
  page->GridSupplier->SetRow(1);
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_TRUE(editor->EBoxSupplierID->isReadOnly());
    // Read-only stops the keyboard but not setText, so this forces a foreign ID into the box. The
    // editor has to ignore it: the new person goes to supplier 1, and supplier 3 keeps its name.
    editor->EBoxSupplierID->setText(QStringLiteral("3"));
    editor->EBoxPerson1->setText(QStringLiteral("佐々木"));
    return static_cast<int>(mrOk);
  }));
  page->ButtonEditClick();
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Person1 FROM Supplier WHERE SupplierID = 1")).toString(),
            QStringLiteral("佐々木"));
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT CompanyName FROM Supplier WHERE SupplierID = 3")).toString(),
            QStringLiteral("札幌卸"));

  page->GridSupplier->SetRow(1);
  dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonDeleteClick();
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("「北海商事」を削除します。よろしいですか？"));
  // Deleting sets the status and leaves the row in the table.
  EXPECT_EQ(folder.F.Count(QStringLiteral("SELECT Status FROM Supplier WHERE SupplierID = 1")), 1);
  EXPECT_EQ(StaffPagesColumn(page->GridSupplier, 0), QStringList({"3"}));
}

TEST(SupplierAdmin, ReadOnlyWithoutTheRole) {
  TStaffPagesFolder folder(StaffPagesIni(true, false), SupplierSeed);
  TFormSupplierAdmin* page = GetFormSupplierAdmin();
  ShowPage(page, nullptr);
  EXPECT_FALSE(page->ButtonAdd->isEnabled());
  EXPECT_FALSE(page->ButtonDelete->isEnabled());
  // Editing stays possible without the role because it is the way to view a supplier; the editor
  // itself is locked.
  EXPECT_TRUE(page->ButtonEdit->isEnabled());
  EXPECT_FALSE(page->LabelReadOnly->isHidden());
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog&) {
    TSupplierEditor* editor = GetSupplierEditor();
    EXPECT_FALSE(editor->ButtonOK->isEnabled());
    EXPECT_FALSE(editor->PanelCustomer->isEnabled());
    return static_cast<int>(mrCancel);
  }));
  page->GridSupplier->SetRow(1);
  page->ButtonEditClick();
  // Proves that the editor did open; otherwise the checks inside the answer would not have run at
  // all.
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vesmar::test
