// The item administration page on a real data folder: deleted items hidden or grey with
// "項目復活", restored items back in ID order, new items of type integer, Cancel changing
// nothing, groups added, edited and deleted, and the read-only page without the role.
#include "../../master/masterdm/MasterFolder.h"

#include "backoffice/staffdaily/VesmarStaffDailyAdminFm.h"
#include "core/model/VesmarValueItems.h"
#include "database/DModuleNew.h"
#include "frontdesk/attendance/VesmarDailyDm.h"
#include "platform/rtl/Colors.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Items 1 "指名数" (integer), 2 "旧再来率" (real, deleted), 3 "朝礼" (yes/no); group 1 "成績"
// of the items 1 and 3.
class StaffDailyAdminTest : public ::testing::Test {
 protected:
  // The three items are written before F.Master() runs and the page is fetched, so everything
  // loaded from then on meets finished tables. The admin flag goes to IniText negated; the
  // read-only fixture below passes false.
  explicit StaffDailyAdminTest(bool admin = true) : F(IniText(!admin, 1)) {
    F.Exec(QStringLiteral("INSERT INTO Shop (ShopID, ShopName, Status) VALUES (1, '本店', 0)"));
    // DataType 0 is integer, 1 real and 3 yes/no. Status 1 marks a deleted item, so item 2 starts
    // out deleted.
    F.Exec(QStringLiteral("INSERT INTO D_Items (ItemID, Caption, DataType, Status) VALUES (1, '指名数', 0, 0), "
                          "(2, '旧再来率', 1, 1), (3, '朝礼', 3, 0)"));
    // D_Item_G has to exist before the group rows below go in. A group has one row for each member
    // and repeats its caption in every row, so "成績" takes two rows.
    TDModuleNew creator(F.DataFolder(), [](const QString&) {}, {7, 1});
    for (const char* table : {"D_Staff_V.db", "D_Item_G.db"}) creator.CreateTableIfMissing(QString::fromLatin1(table));
    F.Exec(QStringLiteral("INSERT INTO D_Item_G (GroupID, ItemID, Caption, Status) VALUES (1, 1, '成績', 0), "
                          "(1, 3, '成績', 0)"));
    F.Master();
    // ADD_FAILURE does not stop the test: a dialog without a scripted answer is reported by its
    // text and the run goes on.
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << "unexpected dialog: " << what.toStdString(); };
    Page = GetFormStaffDailyAdmin();
    ShowPage(Page, nullptr);
  }
  ~StaffDailyAdminTest() override {
    // The destructor body runs before the members are destroyed, so the page and both dialogs go
    // while the data folder and the scripted dialogs still exist.
    delete GetFormStaffDailyAdmin();
    delete GetDailyItemDlg();
    delete GetDailyItemGroupDlg();
  }
  // Starts at row 1 to skip the header; a grid with only a header gives an empty list.
  static QStringList Column(TStringGrid* grid, int col) {
    QStringList texts;
    for (int r = 1; r < grid->RowCount(); ++r) texts << grid->Cells(col, r);
    return texts;
  }
  // Keeps the order of the list, so comparing the result checks the sorting as well as the
  // members.
  static QList<int> IDs(const TVesmarValueItemList* list) {
    QList<int> ids;
    for (TVesmarValueItem* item : *list) ids << item->ID();
    return ids;
  }
  // Row 1 is the first data row. The event goes to the viewport because CellRect counts in its
  // coordinates.
  static void Click(TStringGrid* grid, int row, bool twice = false) {
    const QPoint at = grid->CellRect(1, row).center();
    if (twice)
      QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    else
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
  }
  // The next item or group dialog: Type runs while it shows, then OK or Cancel.
  template <class TDlg>
  void Answer(const std::function<void(TDlg&)>& type, bool ok) {
    // This only queues the answer, so it must come before the click that opens the dialog. The
    // lambda copies type and ok because it runs after Answer has returned, and the cast throws if
    // a dialog of another class shows up.
    Dialogs.Push(TDialogAnswer::FormDriven([type, ok](QDialog& form) {
      auto& dlg = dynamic_cast<TDlg&>(form);
      if (type) type(dlg);
      (ok ? dlg.ButtonOK : dlg.ButtonCancel)->Click();
      // The result is read from the dialog after its own button was clicked, so the handlers of OK
      // and Cancel are tested too.
      return dlg.ModalResult();
    }));
  }
  QString Stored(const QString& sql) const { return F.Value(sql).toString(); }

  // Declared first, so the folder is built before the other members and destroyed after them.
  TMasterFolder F;
  TScriptedDialogs Dialogs;
  TFormStaffDailyAdmin* Page = nullptr;
};

class StaffDailyAdminReadOnlyTest : public StaffDailyAdminTest {
 protected:
  StaffDailyAdminReadOnlyTest() : StaffDailyAdminTest(false) {}
};

TEST_F(StaffDailyAdminTest, DeletedItemsHiddenOrGreyRestoreAndDelete) {
  TJrelStringGrid* grid = Page->GridItem;
  EXPECT_FALSE(Page->LabelReadOnly->isVisible());
  EXPECT_EQ(Column(grid, 1), (QStringList{"指名数", "朝礼"}));
  EXPECT_EQ(Column(grid, 2), (QStringList{"整数", "真偽"}));
  Page->CBoxShowAll->click();
  ASSERT_EQ(Column(grid, 1), (QStringList{"指名数", "旧再来率", "朝礼"}));
  // The deleted item's caption is painted grey ($C0C0C0), the others are not.
  Page->resize(900, 600);
  // One picture, taken with all three rows showing, serves all the colour checks below. Cell
  // rectangles are used directly as pixel positions, which fits a device pixel ratio of 1.
  const QImage shot = grid->viewport()->grab().toImage();
  auto greyPixels = [&](int row) {
    int n = 0;
    const QRect cell = grid->CellRect(1, row);
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        // 0xC0 is 192, so a pixel counts when red, green and blue each lie between 184 and 200.
        // The comparison adds 1 or 0.
        n += std::abs(c.red() - 0xC0) <= 8 && std::abs(c.green() - 0xC0) <= 8 && std::abs(c.blue() - 0xC0) <= 8;
      }
    return n;
  };
  EXPECT_GT(greyPixels(2), 0) << "deleted: grey";
  EXPECT_EQ(greyPixels(1), 0);
  EXPECT_EQ(greyPixels(3), 0);
  // The cell colours of a row that is not selected, and of the header.
  ASSERT_NE(grid->Row(), 3);
  // Samples one pixel inside the top left corner, clear of the cell's edge and of its text.
  auto back = [&](int col, int row) { return shot.pixelColor(grid->CellRect(col, row).topLeft() + QPoint(1, 1)); };
  // These colour numbers hold blue in the high byte and red in the low one: 0xFF9A9A is red 9A,
  // green 9A, blue FF.
  EXPECT_EQ(back(0, 0), ToQColor(0xFF9A9A));
  EXPECT_EQ(back(0, 3), ToQColor(0xA5BC7E));
  EXPECT_EQ(back(1, 3), ToQColor(0xBCFCDE));
  EXPECT_EQ(back(2, 3), ToQColor(clWhite));
  Click(grid, 1);
  EXPECT_EQ(Page->ButtonDel->Caption(), QStringLiteral("項目削除"));
  // Selecting a row decides what the one button does: for a deleted item it turns to restoring,
  // with Tag 1.
  Click(grid, 2);
  EXPECT_EQ(Page->ButtonDel->Caption(), QStringLiteral("項目復活"));
  EXPECT_EQ(Page->ButtonDel->Tag, 1);

  // Restored: enabled in the table and back among the enabled items by ID.
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  Page->ButtonDel->Click();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("入力項目「旧再来率」を復活します。\r\nよろしいですか？"));
  EXPECT_EQ(Stored(QStringLiteral("SELECT Status FROM D_Items WHERE ItemID=2")), QStringLiteral("0"));
  EXPECT_EQ(IDs(ValueItems), (QList<int>{1, 2, 3}));
  // No click comes between the restore and this check, so the button must change back by itself.
  EXPECT_EQ(Page->ButtonDel->Caption(), QStringLiteral("項目削除"));

  // Deleted, Cancel first: nothing changes.
  Click(grid, 1);
  Dialogs.Push(TDialogAnswer::Message(mrCancel));
  Page->ButtonDel->Click();
  EXPECT_EQ(IDs(ValueItems), (QList<int>{1, 2, 3}));
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  Page->ButtonDel->Click();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("入力項目「指名数」を削除します。\r\nよろしいですか？"));
  EXPECT_EQ(Stored(QStringLiteral("SELECT Status FROM D_Items WHERE ItemID=1")), QStringLiteral("1"));
  EXPECT_EQ(IDs(ValueItems), (QList<int>{2, 3}));
  EXPECT_EQ(IDs(AllValueItems), (QList<int>{1, 2, 3})) << "a deleted item stays among all items";
  Page->CBoxShowAll->click();
  EXPECT_EQ(Column(grid, 1), (QStringList{"旧再来率", "朝礼"}));
}

TEST_F(StaffDailyAdminTest, NewItemIsAnIntegerItemAndCancelChangesNothing) {
  Answer<TDailyItemDlg>(
      [](TDailyItemDlg& dlg) {
        EXPECT_EQ(dlg.LabelID->text(), QStringLiteral("新規項目"));
        EXPECT_FALSE(dlg.ComboDataType->isEnabled());
        EXPECT_EQ(dlg.ComboDataType->currentText(), QStringLiteral("整数"));
        QTest::keyClicks(dlg.EBoxCaption, QStringLiteral("Sales"));
      },
      true);
  Page->ButtonAdd->Click();
  // Reads caption, type and status in one string: "Sales", type 0, status 0. The new ID is 4, so
  // the ID of the deleted item 2 is not used again.
  EXPECT_EQ(Stored(QStringLiteral("SELECT Caption || '/' || DataType || '/' || Status FROM D_Items WHERE ItemID=4")),
            QStringLiteral("Sales/0/0"));
  EXPECT_EQ(IDs(ValueItems), (QList<int>{1, 3, 4}));
  EXPECT_EQ(Column(Page->GridItem, 1).last(), QStringLiteral("Sales"));

  // Cancel after typing: neither the item nor the table changes; a new item is not kept.
  Click(Page->GridItem, 1);
  Answer<TDailyItemDlg>(
      [](TDailyItemDlg& dlg) {
        EXPECT_EQ(dlg.LabelID->text(), QStringLiteral("ID:1"));
        QTest::keyClicks(dlg.EBoxCaption, QStringLiteral("X"));
      },
      false);
  Page->ButtonEdit->Click();
  EXPECT_EQ(FOUND(AllValueItems->FindByID(1))->GetCaption(), QStringLiteral("指名数"));
  Answer<TDailyItemDlg>([](TDailyItemDlg& dlg) { QTest::keyClicks(dlg.EBoxCaption, QStringLiteral("Y")); }, false);
  Page->ButtonAdd->Click();
  // The three items of the fixture and "Sales" make 4; the cancelled "Y" is in neither the table
  // nor the list in memory.
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM D_Items")).toInt(), 4);
  EXPECT_EQ(AllValueItems->Count(), 4);

  // A double click edits.
  Answer<TDailyItemDlg>([](TDailyItemDlg& dlg) { QTest::keyClicks(dlg.EBoxCaption, QStringLiteral("2")); }, true);
  Click(Page->GridItem, 1, true);
  // The typed "2" lands behind the old caption. Had the cancelled "X" been kept, this would read
  // "指名数X2".
  EXPECT_EQ(Stored(QStringLiteral("SELECT Caption FROM D_Items WHERE ItemID=1")), QStringLiteral("指名数2"));
}

TEST_F(StaffDailyAdminTest, GroupsAddedEditedDeletedAndCancel) {
  Page->PageControl->setCurrentWidget(Page->SheetGroup);
  TJrelStringGrid* grid = Page->GridGroup;
  ASSERT_EQ(Column(grid, 1), (QStringList{"成績"}));
  // Each member's caption is followed by a blank, the last one too, hence the blank at the end.
  EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("指名数 朝礼 "));

  // Cancel after unticking: the group keeps its members.
  Click(grid, 1);
  Answer<TDailyItemGroupDlg>(
      [](TDailyItemGroupDlg& dlg) {
        EXPECT_EQ(dlg.LabelID->text(), QStringLiteral("ID:1"));
        // A failing ASSERT leaves only this lambda; Answer still clicks the button, so the dialog
        // closes. Entry 0 is item 1 and entry 1 is item 3, as the deleted item 2 is not listed.
        ASSERT_EQ(dlg.CLBoxItems->count(), 2) << "the enabled items";
        EXPECT_EQ(dlg.CLBoxItems->item(0)->checkState(), Qt::Checked);
        dlg.CLBoxItems->item(0)->setCheckState(Qt::Unchecked);
        dlg.EBoxCaption->setText(QStringLiteral("別名"));
      },
      false);
  Page->ButtonEditGroup->Click();
  EXPECT_EQ(Page->Groups()->GetItem(0)->Items()->Count(), 2);
  EXPECT_EQ(Page->Groups()->GetItem(0)->GetCaption(), QStringLiteral("成績"));

  // OK: the new caption and members are stored and shown, with no error.
  Answer<TDailyItemGroupDlg>(
      [](TDailyItemGroupDlg& dlg) {
        // Only entry 1 is unticked here. Entry 0 must still be ticked, which shows that the
        // cancelled unticking was dropped.
        dlg.CLBoxItems->item(1)->setCheckState(Qt::Unchecked);
        dlg.EBoxCaption->setText(QStringLiteral("指名"));
      },
      true);
  Page->ButtonEditGroup->Click();
  // GROUP_CONCAT joins the rows with commas, so a leftover row of item 3 would show up as a second
  // part after "1:指名".
  EXPECT_EQ(Stored(QStringLiteral("SELECT GROUP_CONCAT(ItemID || ':' || Caption) FROM D_Item_G WHERE GroupID=1")),
            QStringLiteral("1:指名"));
  EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("指名"));
  EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("指名数 "));

  // A new group: the last group ID + 1, the ticked items in list order.
  Answer<TDailyItemGroupDlg>(
      [](TDailyItemGroupDlg& dlg) {
        EXPECT_EQ(dlg.LabelID->text(), QStringLiteral("新規グループ"));
        dlg.CLBoxItems->item(1)->setCheckState(Qt::Checked);
        dlg.EBoxCaption->setText(QStringLiteral("朝"));
      },
      true);
  Page->ButtonAddGroup->Click();
  // Only "朝礼" was ticked, so a single row "3:朝" also proves that a new group starts with no item
  // ticked.
  EXPECT_EQ(Stored(QStringLiteral("SELECT GROUP_CONCAT(ItemID || ':' || Caption) FROM D_Item_G WHERE GroupID=2")),
            QStringLiteral("3:朝"));
  EXPECT_EQ(Column(grid, 1), (QStringList{"指名", "朝"}));

  // Deleted after the question.
  Click(grid, 1);
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  Page->ButtonDelWork->Click();
  EXPECT_EQ(Dialogs.Last().Text,
            QStringLiteral("集計グループ「指名」を削除します。\r\nこの処理は元に戻せません。\r\nよろしいですか？"));
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM D_Item_G WHERE GroupID=1")).toInt(), 0);
  EXPECT_EQ(Column(grid, 1), (QStringList{"朝"}));
}

TEST_F(StaffDailyAdminTest, DeletedMemberShowsUntilRefresh) {
  Click(Page->GridItem, 1);
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  Page->ButtonDel->Click();
  // Deleting an item leaves the group table as it was drawn; the caption goes only when
  // RefreshPage fills the table again.
  EXPECT_EQ(Page->GridGroup->Cells(2, 1), QStringLiteral("指名数 朝礼 "));
  Page->RefreshPage();
  EXPECT_EQ(Page->GridGroup->Cells(2, 1), QStringLiteral("朝礼 "));
}

TEST_F(StaffDailyAdminReadOnlyTest, WithoutTheRoleNothingChanges) {
  EXPECT_TRUE(Page->LabelReadOnly->isVisible());
  for (TXvButton* b : {Page->ButtonAdd, Page->ButtonEdit, Page->ButtonDel, Page->ButtonAddGroup,
                       Page->ButtonEditGroup, Page->ButtonDelWork})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  // A double click opens no dialog (an unscripted one fails the test).
  Click(Page->GridItem, 1, true);
  Page->PageControl->setCurrentWidget(Page->SheetGroup);
  Click(Page->GridGroup, 1, true);
  // Calls the handler directly, since a disabled button takes no click. The handler itself must
  // refuse: no answer is scripted, so even its question would fail the test, and item 1 has to
  // keep status 0.
  Page->ButtonDelClick();
  EXPECT_EQ(Stored(QStringLiteral("SELECT Status FROM D_Items WHERE ItemID=1")), QStringLiteral("0"));
}

}  // namespace
}  // namespace vesmar::test
