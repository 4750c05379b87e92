// The work page: a deleted work leaves its group (its group rows stay in the table), the
// group rows grow by the lines of their work text, a work added from the category sheet,
// the work dialog's ID never editable, and the group dialog moving works.
#include "../menus/MenuPagesFixture.h"

#include "core/model/WorkClasses.h"
#include "master/works/FormWorkList.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>

namespace vesmar::test {
namespace {

// Works 1 "シャンプー" (category 1), 2 "ブロー", 3 "乾燥" of visit type 1; group 1 "基本"
// holds works 1 and 2.
void WorkListSeed(const TMasterFolder& f) {
  // Works 2 and 3 have no category, so they appear in the full list and the group texts without a
  // category name.
  f.Exec(QStringLiteral(
      "INSERT INTO Work (WorkID, VisitTypeID, CategoryID, Caption, Status, Point, Price, Minutes, SortIndex) "
      "VALUES (1, 1, 1, 'シャンプー', 0, 1.5, 1500, 10, 1), (2, 1, NULL, 'ブロー', 0, 2, 800, 15, 2), "
      "(3, 1, NULL, '乾燥', 0, 1, 0, 5, 3)"));
  // A group has no row of its own here: it is the set of rows sharing a GroupID, with the caption
  // repeated in each. Work 3 has no row and therefore counts as ungrouped.
  f.Exec(QStringLiteral(
      "INSERT INTO Work_Gr (GroupID, WorkID, Caption, Status) VALUES (1, 1, '基本', 0), (1, 2, '基本', 0)"));
}

// Adds the work seed to the menu pages folder. The destructor body runs before the base class
// destructor, so the page and both dialogs are gone before the folder they were used with is torn
// down.
class TWorkListFolder : public TMenuPagesFolder {
 public:
  explicit TWorkListFolder(const QString& ini = MenuPagesAdminIni()) : TMenuPagesFolder(ini, WorkListSeed) {}
  ~TWorkListFolder() {
    delete GetFormWorkList();
    delete GetWorkDlg();
    delete GetWorkGroupDlg();
  }
};

TFormWorkList* WorkListShown() {
  TFormWorkList* page = GetFormWorkList();
  ShowPage(page, nullptr);
  return page;
}

TEST(WorkListPage, RowsAndDeletedWorkLeavesItsGroup) {
  TWorkListFolder folder;
  TFormWorkList* page = WorkListShown();
  TStringGrid* grid = page->GridWork;
  ASSERT_EQ(MenuPagesColumn(grid, 1), (QStringList{"シャンプー", "ブロー", "乾燥"}));
  EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("1.5"));
  EXPECT_EQ(grid->Cells(3, 1), QStringLiteral("1,500"));
  EXPECT_EQ(grid->Cells(5, 1), QStringLiteral("カット"));
  page->PageControl->setCurrentIndex(2);
  // The text joins the works of the group, each followed by two spaces, with the category in
  // brackets only for a work that has one.
  EXPECT_EQ(page->GridGroup->Cells(2, 1), QStringLiteral("シャンプー（カット）  [2]ブロー  "));
  EXPECT_EQ(page->LabelUngrouped->text(), QStringLiteral("グループ化されていない作業(1個)"));

  page->PageControl->setCurrentIndex(0);
  // The delete button acts on the selected row, so row 2, "ブロー", has to be clicked first.
  MenuPagesClickCell(grid, 1, 2);
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonDeleteWorkClick();
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("「ブロー」を削除します。\r\nよろしいですか？"));
  // Deleting only sets Status to 1; the Work row remains.
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Status FROM Work WHERE WorkID = 2")).toInt(), 1);
  // Since the group row also remains, a deleted work is missing from the group text below only
  // because the page leaves it out. It must not turn up among the ungrouped works either.
  EXPECT_EQ(folder.F.Count(QStringLiteral("SELECT COUNT(*) FROM Work_Gr WHERE WorkID = 2")), 1);
  EXPECT_EQ(MenuPagesColumn(grid, 1), (QStringList{"シャンプー", "乾燥"}));
  page->PageControl->setCurrentIndex(2);
  EXPECT_EQ(page->GridGroup->Cells(2, 1), QStringLiteral("シャンプー（カット）  "));
  EXPECT_EQ(MenuPagesColumn(page->GridUngrouped, 1), (QStringList{"乾燥"}));
}

TEST(WorkListPage, GroupRowHeightByTextLines) {
  TWorkListFolder folder;
  TFormWorkList* page = WorkListShown();
  page->PageControl->setCurrentIndex(2);
  TStringGrid* grid = page->GridGroup;
  const QString text = grid->Cells(2, 1);
  const int width = QFontMetrics(grid->font()).horizontalAdvance(text);
  // Narrow the work column so the text needs exactly three lines.
  grid->SetColWidths(2, width / 3 + 1 + (width % 3 == 0 ? 0 : 0));
  // Whole-number division plus one gives the line count. A text 300 wide gets a column of 101, and
  // 300 / 101 + 1 is 3; widths of 301 and 302 give the same result.
  const int lines = width / grid->ColWidths(2) + 1;
  // Filling the grid again is what applies row heights for the new column width.
  page->FillGroupGrid();
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(grid->RowHeights(1), grid->DefaultRowHeight() * 3);
  // A column wider than the text makes the division 0, so one line and the default height remain.
  grid->SetColWidths(2, width + 10);
  page->FillGroupGrid();
  EXPECT_EQ(grid->RowHeights(1), grid->DefaultRowHeight());
}

TEST(WorkListPage, WorkAddedFromCategorySheetAndIDNeverEditable) {
  TWorkListFolder folder;
  TFormWorkList* page = WorkListShown();
  page->PageControl->setCurrentIndex(1);
  page->TabCategory->setCurrentIndex(1);  // カラー
  TScriptedDialogs dialogs;
  // The callback receives the dialog being shown, so the cast holds only as long as this button
  // opens a TWorkDlg.
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TWorkDlg&>(form);
    EXPECT_FALSE(dlg.EBoxWorkID->isEnabled());
    dlg.EBoxCaption->setText(QStringLiteral("塗布"));
    dlg.EBoxPrice->setText(QStringLiteral("2,000"));
    return static_cast<int>(mrOk);
  }));
  page->ButtonAddWorkClick();
  // Joining the columns checks three values at once: category 2 from the selected tab, visit type
  // 1, and the price stored without its thousands separator. In SQL a NULL in any of them would
  // make the whole result NULL and fail the comparison.
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT CategoryID || '/' || VisitTypeID || '/' || Price FROM Work "
                                          "WHERE WorkID = 4"))
                .toString(),
            QStringLiteral("2/1/2000"));
  EXPECT_EQ(MenuPagesColumn(page->GridCategoryWork, 1), (QStringList{"塗布"}));
  page->PageControl->setCurrentIndex(0);
  EXPECT_EQ(MenuPagesColumn(page->GridWork, 1).last(), QStringLiteral("塗布"));

  // An existing work's ID stays read-only too.
  MenuPagesClickCell(page->GridWork, 1, 1);
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    EXPECT_FALSE(static_cast<TWorkDlg&>(form).EBoxWorkID->isEnabled());
    return static_cast<int>(mrCancel);
  }));
  // The dialog is cancelled, so this click only serves to look at the ID box.
  page->ButtonEditWorkClick();
}

TEST(WorkListPage, GroupDialogMovesWorksAndRolesGateWorkButtons) {
  TWorkListFolder folder(IniText(true, 1));  // no master administration
  TFormWorkList* page = WorkListShown();
  EXPECT_FALSE(page->ButtonAddWork->isEnabled());
  EXPECT_FALSE(page->ButtonUp->isEnabled());
  // Without master administration the works are locked, but groups can still be edited.
  EXPECT_TRUE(page->ButtonAddGroup->isEnabled());
  page->PageControl->setCurrentIndex(2);
  // Checked again on the group sheet, because changing sheets must not enable the move buttons.
  EXPECT_FALSE(page->ButtonDown->isEnabled());
  MenuPagesClickCell(page->GridGroup, 1, 1);
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TWorkGroupDlg&>(form);
    EXPECT_EQ(dlg.LBoxNoGrouped->count(), 1);
    dlg.LBoxNoGrouped->item(0)->setSelected(true);
    dlg.ButtonAddClick();
    dlg.LBoxWorks->item(0)->setSelected(true);
    dlg.ButtonRemoveClick();
    // The group starts with works 1 and 2. Adding work 3 makes three, and removing the first line,
    // work 1, leaves two.
    EXPECT_EQ(dlg.LBoxWorks->count(), 2);
    EXPECT_EQ(dlg.LBoxNoGrouped->item(0)->text(), QStringLiteral("シャンプー（カット）"));
    return static_cast<int>(mrOk);
  }));
  page->ButtonEditGroupClick();
  EXPECT_EQ(folder.F.Count(QStringLiteral("SELECT COUNT(*) FROM Work_Gr WHERE GroupID = 1 AND WorkID IN (2, 3)")), 2);
  // Taking a work out in the dialog does remove its group row, unlike deleting the work itself,
  // which keeps it.
  EXPECT_EQ(folder.F.Count(QStringLiteral("SELECT COUNT(*) FROM Work_Gr WHERE WorkID = 1")), 0);
  EXPECT_EQ(MenuPagesColumn(page->GridUngrouped, 1), (QStringList{"シャンプー"}));
}

}  // namespace
}  // namespace vesmar::test
