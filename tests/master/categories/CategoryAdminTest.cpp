// The category page: the large-category limit by the largest listed ID, deleting a large
// category (kept disabled in its table, its categories left without one), adding a category
// through the dialog, hiding a category, and the read-only and goods-register layouts.
#include "../menus/MenuPagesFixture.h"

#include "core/model/MenuClasses.h"
#include "master/categories/FormMasterAdmin.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace vesmar::test {
namespace {

// Technique large categories 3 "ヘア系" and 12 "その他" (category 1 under 3); retail large
// category 1 "ケア".
void CategoryAdminSeed(const TMasterFolder& f) {
  // The gap between 3 and 12 keeps the row count (2) apart from the largest ID (12), so the limit
  // test can tell which of the two the page goes by.
  f.Exec(QStringLiteral(
      "INSERT INTO Cate_LT (LargeCategoryID, VisitTypeID, Caption, Status, SortIndex) VALUES "
      "(3, 1, 'ヘア系', 0, 1), (12, 1, 'その他', 0, 2)"));
  f.Exec(QStringLiteral(
      "INSERT INTO Cate_LI (LargeCategoryID, VisitTypeID, Caption, Status, SortIndex) VALUES (1, 1, 'ケア', 0, 1)"));
  // Categories 1 and 2 both go under 3, so deleting it has to clear two rows of the grid.
  f.Exec(QStringLiteral("UPDATE Cate_T SET LargeCategoryID = 3 WHERE CategoryID IN (1, 2)"));
}

// Adds the large-category seed to the menu pages folder. The ini text decides the roles of the PC,
// so a test that needs other roles passes its own.
class TCategoryAdminFolder : public TMenuPagesFolder {
 public:
  explicit TCategoryAdminFolder(const QString& ini = MenuPagesAdminIni())
      : TMenuPagesFolder(ini, CategoryAdminSeed) {}
  // This body runs before the base destructor, so the page and the dialog are gone while the
  // folder they worked on still stands. It also keeps one test's grid rows and role settings out
  // of the next one.
  ~TCategoryAdminFolder() {
    delete GetFormMasterAdmin();
    delete GetCategoryDlg();
  }
};

// Needs a live folder, as the page reads its lists and roles from it.
TFormMasterAdmin* CategoryAdminShown() {
  TFormMasterAdmin* page = GetFormMasterAdmin();
  ShowPage(page, nullptr);
  // Qt counts the widgets of a sheet that is not current as hidden, so the isVisibleTo checks on
  // the panels need the category sheet in front.
  page->PageMain->setCurrentWidget(page->SheetCategory);
  return page;
}

// The argument 1 stands for the technique side and 2 for the retail side, here and in the click
// handlers. Retail holds just ID 1, so its limit is not reached.
TEST(CategoryAdminPage, LargeCategoryLimitByLargestListedID) {
  TCategoryAdminFolder folder;
  TFormMasterAdmin* page = CategoryAdminShown();
  EXPECT_TRUE(page->LargeLimit(1)) << "largest technique ID is 12 (only two are listed)";
  EXPECT_FALSE(page->LargeLimit(2));
  TScriptedDialogs dialogs;
  // No answer is queued: the limit has to stop the click before the dialog is asked for, and the
  // count after it shows that no row was written.
  EXPECT_THROW(page->ButtonAddLargeClick(1), Exception);
  EXPECT_EQ(folder.F.Count(QStringLiteral("SELECT COUNT(*) FROM Cate_LT")), 2);

  // The retail side still adds; the dialog hides its large-category combo for a large one.
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TCategoryDlg&>(form);
    // isHidden() reads the widget's own flag, so it works even when the form around it is not on
    // the screen.
    EXPECT_TRUE(dlg.ComboLargeCategory->isHidden());
    dlg.EBoxCaption->setText(QStringLiteral("ネイル"));
    return static_cast<int>(mrOk);
  }));
  page->ButtonAddLargeClick(2);
  // The new row takes the largest retail ID plus one: 1 + 1 = 2.
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Caption FROM Cate_LI WHERE LargeCategoryID = 2")).toString(),
            QStringLiteral("ネイル"));
  // The list box and the shared list both follow the save without a reload by the test.
  EXPECT_EQ(page->LBoxLargeItemCategory->count(), 2);
  EXPECT_EQ(ItemLargeCategoryList->Count(), 2);
}

TEST(CategoryAdminPage, DeletedLargeCategoryLeavesItsCategoriesWithoutOne) {
  TCategoryAdminFolder folder;
  TFormMasterAdmin* page = CategoryAdminShown();
  ASSERT_EQ(page->GridTechCategory->Cells(3, 1), QStringLiteral("ヘア系"));
  // Row 0 is "ヘア系", which has the lower SortIndex. The delete works on the selected row, so this
  // has to come before the click.
  page->LBoxLargeTechCategory->setCurrentRow(0);
  TScriptedDialogs dialogs;
  // Deleting asks twice. Yes and then Cancel must leave the list at 2 entries.
  dialogs.Push(TDialogAnswer::Message(mrYes));
  dialogs.Push(TDialogAnswer::Message(mrCancel));
  page->ButtonDeleteLargeClick(1);
  EXPECT_EQ(TechLargeCategoryList->Count(), 2) << "cancelled at the second question";

  dialogs.Push(TDialogAnswer::Message(mrYes));
  dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonDeleteLargeClick(1);
  // The row stays in the table with Status 1, while the list in memory and the list box drop from
  // 2 entries to 1.
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Status FROM Cate_LT WHERE LargeCategoryID = 3")).toInt(), 1);
  ASSERT_EQ(TechLargeCategoryList->Count(), 1);
  EXPECT_EQ(page->LBoxLargeTechCategory->count(), 1);
  // The category's link in memory is cleared as well, and both grid rows that showed the name turn
  // blank.
  EXPECT_EQ(FOUND(TechCategoryList->FindByID(1))->LargeCategory, nullptr);
  EXPECT_EQ(page->GridTechCategory->Cells(3, 1), QString());
  EXPECT_EQ(page->GridTechCategory->Cells(3, 2), QString());
}

TEST(CategoryAdminPage, AddCategoryAndToggleItsVisibility) {
  TCategoryAdminFolder folder;
  TFormMasterAdmin* page = CategoryAdminShown();
  TStringGrid* grid = page->GridTechCategory;
  // Row 0 holds no category, so 4 rows mean three categories, and the added one lands in row 4.
  ASSERT_EQ(grid->RowCount(), 4);
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TCategoryDlg&>(form);
    EXPECT_FALSE(dlg.ComboLargeCategory->isHidden());
    dlg.ComboVisitType->setCurrentIndex(0);      // ヘア
    // The combo lists the large categories by SortIndex: index 0 is ID 3 and index 1 is ID 12.
    dlg.ComboLargeCategory->setCurrentIndex(1);  // その他
    dlg.EBoxCaption->setText(QString());         // an empty name is accepted
    return static_cast<int>(mrOk);
  }));
  page->ButtonAddCategoryClick(1);
  // The saved value is the ID behind the combo entry (12), not its position (1).
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT LargeCategoryID FROM Cate_T WHERE CategoryID = 4")).toInt(), 12);
  ASSERT_EQ(grid->RowCount(), 5);
  EXPECT_EQ(grid->Cells(3, 4), QStringLiteral("その他"));
  EXPECT_EQ(grid->Cells(2, 4), QStringLiteral("ヘア"));

  // Category 3 is disabled: grey, and "表示/非表示" enables it again.
  grid->SetRow(3);
  EXPECT_EQ(page->CellTextColor(grid, 3), static_cast<TColor>(0x808080));
  page->ButtonShowHideCategoryClick(1);
  EXPECT_EQ(page->CellTextColor(grid, 3), static_cast<TColor>(clBlack));
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Status FROM Cate_T WHERE CategoryID = 3")).toInt(), 0);
}

TEST(CategoryAdminPage, RolesDecideButtonsAndPanels) {
  {
    // Each block has its own folder. The first one, with its page, must be gone before the second
    // starts, or the page would keep the first PC's roles.
    TCategoryAdminFolder folder(IniText(true, 1));  // no master administration
    TFormMasterAdmin* page = CategoryAdminShown();
    EXPECT_TRUE(page->LabelReadOnly->isVisibleTo(page));
    EXPECT_FALSE(page->CategoryButtons[0][1]->isEnabled());
    TScriptedDialogs dialogs;  // a double-click does nothing: no dialog is asked for
    MenuPagesClickCell(page->GridTechCategory, 1, 1, true);
    EXPECT_TRUE(dialogs.Log().isEmpty());
  }
  {
    // The new key goes straight after FRONT=0 and so lands in the same ini section.
    TCategoryAdminFolder folder(QString(MenuPagesAdminIni()).replace(QStringLiteral("FRONT=0"),
                                                                     QStringLiteral("FRONT=0\nGOODSSTORE=1")));
    // QString::replace changes nothing when the text is not found, so this check stops the test if
    // the base ini no longer holds "FRONT=0".
    ASSERT_TRUE(Environment->HasRole(akGoodsStore));
    TFormMasterAdmin* page = CategoryAdminShown();
    EXPECT_FALSE(page->PanelLargeTech->isVisibleTo(page));
    EXPECT_FALSE(page->PanelTechCategory->isVisibleTo(page));
    EXPECT_TRUE(page->PanelItemCategory->isVisibleTo(page));
  }
}

}  // namespace
}  // namespace vesmar::test
