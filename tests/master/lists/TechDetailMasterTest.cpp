// The treatment-detail lists: new IDs, disable and restore, rename, rows found by shop and
// ID, and the read-only rule.
#include "../menus/MenuPagesFixture.h"

#include "core/model/WorkClasses.h"
#include "master/techdetail/TechDetailMasterDlg.h"

#include <QCheckBox>
#include <QListWidget>

namespace vesmar::test {
namespace {

// The PC is both front and admin: the admin role makes the lists editable, and ShopID=1 is the
// shop new rows are saved under.
QString TechDetailFrontAdminIni() {
  return QStringLiteral("[ApplicationKind]\nFRONT=1\nADMIN=1\nOFFICE=0\n[General]\nCompanyID=7\nShopID=1\n");
}

TEST(TechDetailMaster, AddDisableRestoreAndRenameByShopAndID) {
  // Shop 2 already uses waiting time ID 1, so a save that looks for the ID alone would hit the
  // wrong shop's row.
  TMenuPagesFolder folder(TechDetailFrontAdminIni(), [](const TMasterFolder& f) {
    f.Exec(QStringLiteral(
        "INSERT INTO TD_Wait (ShopID, WaitID, Caption, Status) VALUES (2, 1, '駅前の10分', 0)"));
  });
  TTechDetailMasterDlg* dlg = GetTechDetailMasterDlg();
  TScriptedDialogs dialogs;
  // The steps run while the dialog is open. The references let them queue further answers for the
  // input boxes and questions that the dialog opens in turn.
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) -> int {
    EXPECT_FALSE(dlg->ReadOnly());
    // There is no Cancel because each add, edit and delete is stored at once, as the table reads
    // below show before the dialog closes.
    EXPECT_TRUE(dlg->ButtonCancel->isHidden());
    // An empty rod table: the first rod gets ID 1.
    dialogs.Push(TDialogAnswer::Input(QStringLiteral("細ロット")));
    // List 1 holds the rods and list 2 the waiting times; the same number picks the list box and
    // its delete button.
    dlg->ButtonAddClick(1);
    EXPECT_EQ(dialogs.Last().Caption, QStringLiteral("新しいロットの追加"));
    EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT RodID FROM TD_Rod WHERE Caption = '細ロット'")).toInt(),
              1);
    EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT ShopID FROM TD_Rod WHERE RodID = 1")).toInt(), 1);
    EXPECT_EQ(dlg->ListBox(1)->count(), 1);
    // Disable: gone from the list, back grey with "復元" when deleted ones are shown.
    dlg->SelectItem(1, 0);
    EXPECT_EQ(dlg->DeleteButton(1)->Caption(), QStringLiteral("削除"));
    dialogs.Push(TDialogAnswer::Message(mrYes));
    dlg->ButtonDeleteClick(1);
    EXPECT_EQ(dialogs.Last().Text, QStringLiteral("「細ロット」を削除します。\r\nよろしいですか？"));
    EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Status FROM TD_Rod WHERE RodID = 1")).toInt(), 1);
    EXPECT_EQ(dlg->ListBox(1)->count(), 0);
    dlg->CBoxShowDeleted->setChecked(true);
    // The test refreshes the lists itself after ticking the box, so the disabled rod is listed
    // again.
    dlg->RefreshLists();
    EXPECT_EQ(dlg->ListBox(1)->count(), 1);
    // The refill needs a new selection, and the caption of the delete button follows the selected
    // row.
    dlg->SelectItem(1, 0);
    EXPECT_EQ(dlg->DeleteButton(1)->Caption(), QStringLiteral("復元"));
    // A waiting time of this shop with the ID another shop uses: the other shop's row stays.
    dialogs.Push(TDialogAnswer::Input(QStringLiteral("15分")));
    dlg->ButtonAddClick(2);
    // Shop 1 has a single waiting time at this point, so the query needs no further condition.
    const int id = folder.F.Value(QStringLiteral("SELECT WaitID FROM TD_Wait WHERE ShopID = 1")).toInt();
    EXPECT_EQ(id, 2) << "the next ID of the whole table";
    // The new row is taken as the last one of its list.
    dlg->SelectItem(2, dlg->ListBox(2)->count() - 1);
    dialogs.Push(TDialogAnswer::Input(QStringLiteral("20分")));
    dlg->ButtonEditClick(2);
    // The rename is looked up by shop and ID together: shop 1's row changes and shop 2's keeps its
    // text.
    EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Caption FROM TD_Wait WHERE ShopID = 1 AND WaitID = 2"))
                  .toString(),
              QStringLiteral("20分"));
    EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Caption FROM TD_Wait WHERE ShopID = 2 AND WaitID = 1"))
                  .toString(),
              QStringLiteral("駅前の10分"));
    // Still two rows, so the rename overwrote its row and did not add one.
    EXPECT_EQ(folder.F.Count(QStringLiteral("SELECT COUNT(*) FROM TD_Wait")), 2);
    return int(mrOk);
  }));
  EXPECT_TRUE(dlg->Execute());
  EXPECT_EQ(dialogs.Pending(), 0);
  // Deleted by hand while the folder is still alive, as the folder is destroyed at the end of the
  // test.
  delete dlg;
}

TEST(TechDetailMaster, WithoutTheMasterRoleItIsReadOnly) {
  TMenuPagesFolder folder(IniText(true, 1));
  TTechDetailMasterDlg* dlg = GetTechDetailMasterDlg();
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) -> int {
    EXPECT_TRUE(dlg->ReadOnly());
    // OK stays enabled so that the read-only dialog can still be closed with it.
    EXPECT_TRUE(dlg->ButtonOK->isEnabled());
    dlg->ButtonAddClick(1);  // asks nothing, adds nothing
    return int(mrOk);
  }));
  EXPECT_TRUE(dlg->Execute());
  EXPECT_EQ(folder.F.Count(QStringLiteral("SELECT COUNT(*) FROM TD_Rod")), 0);
  delete dlg;
}

}  // namespace
}  // namespace vesmar::test
