// The discounts page: rows with rate and targets, grey deleted rows, delete and restore
// saved under the discount's own shop, adding through the installed editor.
#include "../menus/MenuPagesFixture.h"

#include "core/model/VesmarDiscounts.h"
#include "master/discounts/FormDiscountAdmin.h"

#include <QCheckBox>

namespace vesmar::test {
namespace {

TEST(DiscountAdminPage, RowsGreyDeletedOnesDeleteRestoreAndAdd) {
  // One discount is live (Status 0) and one deleted (Status 1); the page lists the second one
  // after the box is ticked.
  TMenuPagesFolder folder(IniText(true, 1), [](const TMasterFolder& f) {
    f.Exec(
        QStringLiteral("INSERT INTO Discount (ShopID, DiscountID, Status, Caption, DataType, Data) VALUES "
                       "(1, 1, 0, '学割', 0, ''), (1, 2, 1, '旧割引', 0, '')"));
  });
  TFormDiscountAdmin* page = GetFormDiscountAdmin();
  ShowPage(page, nullptr);
  TStringGrid* grid = page->GridDiscount;
  EXPECT_FALSE(page->ButtonAdd->isEnabled()) << "no editor installed yet";
  EXPECT_EQ(MenuPagesColumn(grid, 1), (QStringList{"学割"}));
  EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("0％"));
  // Ticking the box refills the grid by itself; the test makes no refresh call here.
  page->CBoxShowDeleted->setChecked(true);
  ASSERT_EQ(MenuPagesColumn(grid, 1), (QStringList{"学割", "旧割引"}));
  EXPECT_EQ(page->CellTextColor(1), static_cast<TColor>(clBlack));
  EXPECT_EQ(page->CellTextColor(2), static_cast<TColor>(0x808080));
  // One button serves both ways: its caption and its action follow the state of the selected row,
  // so the deleted row has to be clicked first.
  MenuPagesClickCell(grid, 1, 2);
  EXPECT_EQ(page->ButtonDelete->Caption(), QStringLiteral("復元"));
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonDeleteClick();
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("「旧割引」を復元します。\r\nよろしいですか？"));
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Status FROM Discount WHERE DiscountID = 2")).toInt(), 0);

  // The editor gets the new discount with its default name already set. Returning true accepts it,
  // and the page then saves it.
  SetDiscountEditor([](TVesmarDiscount* d) {
    EXPECT_EQ(d->GetCaption(), QStringLiteral("新しい値引項目"));
    d->DiscountRate = 15;
    return true;
  });
  // The Add button's state is worked out on a refresh, so installing the editor has to be followed
  // by one.
  page->RefreshPage();
  EXPECT_TRUE(page->ButtonAdd->isEnabled());
  page->ButtonAddClick();
  // IDs 1 and 2 are taken in shop 1, so the new discount gets 3 and shows in grid row 3.
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Caption FROM Discount WHERE ShopID = 1 AND DiscountID = 3"))
                .toString(),
            QStringLiteral("新しい値引項目"));
  EXPECT_EQ(grid->Cells(2, 3), QStringLiteral("15％"));
  // The editor is shared by the whole program. Left installed, it would break a later test that
  // expects the Add button to be disabled.
  SetDiscountEditor({});
}

}  // namespace
}  // namespace vesmar::test
