// The simple master lists page: adding, renaming, deleting an area, moving, the built-in
// records and the read-only rule, each change read back from the table.
#include "../menus/MenuPagesFixture.h"

#include "core/model/CustomerMasters.h"
#include "master/lists/FormMasterAdmin2.h"
#include "master/lists/FrameNumberedList.h"

#include <QLabel>
#include <QListWidget>

namespace vesmar::test {
namespace {

// Reads the list box and not the model, so the checks see the order the user sees.
QStringList MasterAdmin2Captions(const TFrameNumberedList* frame) {
  QStringList texts;
  for (int i = 0; i < frame->LBoxItems->count(); ++i) texts << frame->LBoxItems->item(i)->text();
  return texts;
}

// Call it after the folder is set up, as the page fills its lists from that folder's tables.
TFormMasterAdmin2* MasterAdmin2Open() {
  TFormMasterAdmin2* page = GetFormMasterAdmin2();
  ShowPage(page, nullptr);
  return page;
}

TEST(MasterAdmin2Page, AddMoveAndDeleteAreas) {
  // ID 3 is left out on purpose: the next ID is the largest plus one (5), which a count of the
  // rows plus one (4) would miss.
  TMenuPagesFolder folder(MenuPagesAdminIni(), [](const TMasterFolder& f) {
    f.Exec(
        QStringLiteral("INSERT INTO Area (AreaID, Caption, Status, SortIndex) VALUES (1, '北区', 0, 1), "
                       "(2, '南区', 0, 2), (4, '東区', 0, 3)"));
  });
  TFormMasterAdmin2* page = MasterAdmin2Open();
  TFrameNumberedList* areas = page->AreaListEditor;
  EXPECT_TRUE(page->LabelReadOnly->isHidden());
  EXPECT_TRUE(areas->isEnabled());
  ASSERT_EQ(MasterAdmin2Captions(areas), (QStringList{"北区", "南区", "東区"}));
  TScriptedDialogs dialogs;
  // The click runs its dialog to the end before it returns, so the answer has to be queued first.
  dialogs.Push(TDialogAnswer::Input(QStringLiteral("西区")));
  areas->ButtonAddClick();
  EXPECT_EQ(dialogs.Last().Caption, QStringLiteral("地区の追加"));
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("新しい地区を入力してください"));
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Caption FROM Area WHERE AreaID = 5")).toString(),
            QStringLiteral("西区"));
  EXPECT_EQ(MasterAdmin2Captions(areas).last(), QStringLiteral("西区"));

  // The third moves up: every row is written again with its new place.
  areas->LBoxItems->setCurrentRow(2);
  areas->ButtonMoveClick(-1);
  EXPECT_EQ(MasterAdmin2Captions(areas), (QStringList{"北区", "東区", "南区", "西区"}));
  // The selection moves along with the item, so pressing the button again moves the same area
  // further.
  EXPECT_EQ(areas->LBoxItems->currentRow(), 1);
  // The inner query sorts by SortIndex, so the joined text gives the stored order. Area 4 went
  // from third to second place: 1,2,4,5 became 1,4,2,5.
  EXPECT_EQ(
      folder.F
          .Value(QStringLiteral("SELECT group_concat(AreaID, ',') FROM (SELECT AreaID FROM Area ORDER BY "
                                "SortIndex)"))
          .toString(),
      QStringLiteral("1,4,2,5"));
  // Up on the first and down on the last do nothing.
  areas->LBoxItems->setCurrentRow(0);
  areas->ButtonMoveClick(-1);
  areas->LBoxItems->setCurrentRow(3);
  areas->ButtonMoveClick(1);
  EXPECT_EQ(MasterAdmin2Captions(areas), (QStringList{"北区", "東区", "南区", "西区"}));

  // Deleting an area disables it and keeps its name.
  areas->LBoxItems->setCurrentRow(0);
  dialogs.Push(TDialogAnswer::Message(mrYes));
  areas->ButtonDeleteClick();
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("「北区」を削除します。よろしいですか？"));
  // The text joins caption and status, so one check covers both: the name is kept and Status is 1.
  EXPECT_EQ(
      folder.F.Value(QStringLiteral("SELECT Caption || '/' || Status FROM Area WHERE AreaID = 1")).toString(),
      QStringLiteral("北区/1"));
  // An answer left over would mean that a click did not ask what it should have asked.
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST(MasterAdmin2Page, BuiltInRecordsStayAsTheyAre) {
  // Cost kind 1 is built in and cost kind 2 is an ordinary record, so the same rename must fail on
  // the first and work on the second.
  TMenuPagesFolder folder(MenuPagesAdminIni(), [](const TMasterFolder& f) {
    f.Exec(QStringLiteral(
        "INSERT INTO CostKind (CostKindID, Caption, Status) VALUES (1, '仕入', 0), (2, '雑費', 0)"));
    f.Exec(
        QStringLiteral("INSERT INTO Generation (GenerationID, Caption, Status) VALUES "
                       "(1, '10代', 0), (2, '20代', 0)"));
  });
  TFormMasterAdmin2* page = MasterAdmin2Open();
  TScriptedDialogs dialogs;
  TFrameNumberedList* costs = page->CostKindEditor;
  costs->LBoxItems->setCurrentRow(0);
  // The name is asked for first and refused afterwards, so the edit takes two answers: the input
  // and then the message.
  dialogs.Push(TDialogAnswer::Input(QStringLiteral("材料")));
  dialogs.Push(TDialogAnswer::Message(mrOk));
  costs->ButtonEditClick();
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("この項目は変更できません"));
  EXPECT_EQ(MasterAdmin2Captions(costs).first(), QStringLiteral("仕入"));
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Caption FROM CostKind WHERE CostKindID = 1")).toString(),
            QStringLiteral("仕入"));
  // The control case: the same steps on ID 2 need no message answer and do reach the table.
  costs->LBoxItems->setCurrentRow(1);
  dialogs.Push(TDialogAnswer::Input(QStringLiteral("消耗品")));
  costs->ButtonEditClick();
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Caption FROM CostKind WHERE CostKindID = 2")).toString(),
            QStringLiteral("消耗品"));

  // The built-in age band: not renamed, not moved, never written.
  TFrameNumberedList* bands = page->GenerationListEditor;
  // The seed holds bands 1 and 2, so the ID 0 at the head of the list comes from the program and
  // not from the table. The list is 0, 1, 2.
  ASSERT_EQ(bands->List()->First()->ID(), 0);
  bands->LBoxItems->setCurrentRow(0);
  dialogs.Push(TDialogAnswer::Input(QStringLiteral("x")));
  dialogs.Push(TDialogAnswer::Message(mrOk));
  bands->ButtonEditClick();
  bands->ButtonMoveClick(1);
  // Moving band 1 up would push the built-in one out of first place, so this move has to be
  // refused as well.
  bands->LBoxItems->setCurrentRow(1);
  bands->ButtonMoveClick(-1);
  EXPECT_EQ(bands->List()->First()->ID(), 0);
  // Both bands here are ordinary, so this move goes through: 0, 1, 2 becomes 0, 2, 1, and index 1
  // then holds ID 2.
  bands->LBoxItems->setCurrentRow(2);
  bands->ButtonMoveClick(-1);
  EXPECT_EQ(bands->List()->GetItem(1)->ID(), 2);
  EXPECT_EQ(folder.F.Count(QStringLiteral("SELECT COUNT(*) FROM Generation WHERE GenerationID = 0")), 0)
      << "the moves wrote the bands, never the built-in one";
  // The move rewrote the two stored bands in place and added no row.
  EXPECT_EQ(folder.F.Count(QStringLiteral("SELECT COUNT(*) FROM Generation")), 2);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST(MasterAdmin2Page, WithoutTheMasterRoleTheFramesAreDisabled) {
  TMenuPagesFolder folder(IniText(true, 1));
  TFormMasterAdmin2* page = MasterAdmin2Open();
  EXPECT_FALSE(page->LabelReadOnly->isHidden());
  // Disabling a frame also disables the widgets inside it in Qt, so the single buttons need no
  // check of their own.
  for (TFrameNumberedList* f : {page->AreaListEditor, page->CostKindEditor, page->GenerationListEditor})
    EXPECT_FALSE(f->isEnabled());
}

}  // namespace
}  // namespace vesmar::test
