// The slip list: the read-only head office, editing and deleting with the reception page's
// reload, opening by number, sorting by a visit kind and the simple totals.
#include "SlipListFixture.h"

#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "slips/editor/FormSlip.h"
#include "ui/controls/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>

namespace vesmar::test {
namespace {

TEST_F(SlipListFixture, AnAllShopsPcWithoutFrontIsReadOnly) {
  ASSERT_EQ(Store(SlipListToday, Masters.Hanako), 1);
  struct Row {
    const char* Name;
    std::initializer_list<int> Roles;
    bool WantEdit;
    bool WantShopPanel;
  };
  const Row rows[] = {{"head office", {akOffice}, false, true},
                      {"front desk", {akFront}, true, false},
                      {"front desk with all shops", {akFront, akOffice}, true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    delete Page;
    Open(row.Roles);
    Page->SetDate(SlipListToday);
    EXPECT_EQ(Page->CanEditSlips(), row.WantEdit);
    EXPECT_EQ(Page->PanelOffice->isVisibleTo(Page), row.WantShopPanel);
    for (TXvButton* b : {Page->ButtonAddSlip, Page->ButtonDeleteSlip, Page->ButtonContinuousEdit})
      EXPECT_EQ(b->isEnabled(), row.WantEdit) << b->objectName().toStdString();
    EXPECT_EQ(Page->popAddSlip->isEnabled(), row.WantEdit);
    EXPECT_EQ(Page->popDeleteSlip->isEnabled(), row.WantEdit);
    EXPECT_TRUE(Page->ButtonEditSlip->isEnabled());
  }
  // The head office sees the slip read-only: the viewer, never the editor; nothing saved.
  delete Page;
  Open({akOffice});
  Page->SetDate(SlipListToday);
  ASSERT_EQ(Page->Slips()->Count(), 1);
  Page->GridSlip->SetRow(1);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    EXPECT_EQ(&form, static_cast<QDialog*>(SlipViewer()));
    return int(mrCancel);
  }));
  Page->ButtonEditSlipClick();
  EXPECT_EQ(Dialogs.Pending(), 0);
  // Another shop chosen on a front-desk PC with all shops: read-only too.
  delete Page;
  Open({akFront, akOffice});
  Page->SetShop(ShopList->FindByID(2));
  EXPECT_FALSE(Page->CanEditSlips());
  EXPECT_FALSE(Page->ButtonAddSlip->isEnabled());
}

TEST_F(SlipListFixture, EditsAndDeletionsOfTodayReloadTheReceptionAndAMovedSlipLeaves) {
  ASSERT_EQ(Store(SlipListToday, Masters.Hanako), 1);
  ASSERT_EQ(Store(SlipListToday, Masters.Jiro), 2);
  Open({akFront});
  Page->SetDate(SlipListToday);
  ASSERT_EQ(Page->Slips()->Count(), 2);
  FrontNeedsReload = false;
  Page->GridSlip->SetRow(1);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& ed = static_cast<TSlipEditor&>(form);
    EXPECT_EQ(ed.Slip()->EditMemo, U("伝票一覧(2024/05/10):編集"));
    return int(mrOk);
  }));
  Page->ButtonEditSlipClick();
  EXPECT_TRUE(FrontNeedsReload) << "a saved slip of today";
  EXPECT_EQ(Page->Slips()->Count(), 2);

  // Moved to the day before: it leaves the list.
  FrontNeedsReload = false;
  Page->GridSlip->SetRow(1);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    static_cast<TSlipEditor&>(form).Slip()->SetDate(SlipListToday - 1);
    return int(mrOk);
  }));
  Page->ButtonEditSlipClick();
  ASSERT_EQ(Page->Slips()->Count(), 1);
  EXPECT_EQ(Page->Slips()->GetItem(0)->ID(), 2);
  EXPECT_FALSE(FrontNeedsReload) << "the slip is no longer of today";
  EXPECT_EQ(Folder.Value(F("SELECT COUNT(*) FROM Slip_R WHERE SlipID=1 AND \"Date\"=?"), {SlipListToday - 1})
                .toInt(),
            1);

  // Deleted after the question.
  Page->GridSlip->SetRow(1);
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  Page->ButtonDeleteSlipClick();
  EXPECT_TRUE(Dialogs.Last().Text.endsWith(U("この伝票を削除します。よろしいですか？")));
  EXPECT_TRUE(FrontNeedsReload);
  EXPECT_TRUE(Page->Slips()->IsEmpty());
  EXPECT_EQ(Folder.Value(F("SELECT COUNT(*) FROM Slip WHERE SlipID=2")).toInt(), 0);
}

TEST_F(SlipListFixture, OpenByNumberTakesFullWidthDigitsAndRefusesOtherText) {
  ASSERT_EQ(Store(SlipListToday - 3, Masters.Hanako), 1);
  Open({akFront});
  Page->SetDate(SlipListToday);
  struct Row {
    QString Typed;
    QString WantMessage;  // empty: the editor opens
  };
  const Row rows[] = {{U("１"), QString()},
                      {F("abc"), U("正しい番号を指定してください")},
                      {F("0"), U("正しい番号を指定してください")},
                      {F("7"), U("指定した伝票は見つかりませんでした")}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Typed.toStdString());
    Dialogs.Push(TDialogAnswer::Input(row.Typed));
    bool opened = false;
    if (row.WantMessage.isEmpty())
      Dialogs.Push(TDialogAnswer::FormDriven([&opened](QDialog& form) {
        opened = static_cast<TSlipEditor&>(form).Slip()->ID() == 1;
        return int(mrCancel);
      }));
    else
      Dialogs.Push(TDialogAnswer::Message(mrOk));
    Page->ButtonOpenByNumberClick();
    EXPECT_EQ(Dialogs.Pending(), 0);
    if (row.WantMessage.isEmpty()) {
      EXPECT_TRUE(opened);
    } else {
      EXPECT_EQ(Dialogs.Last().Text, row.WantMessage);
    }
  }
  EXPECT_EQ(Dialogs.Log().first().Caption, U("伝票Noで開く"));
  EXPECT_EQ(Dialogs.Log().first().Text, U("編集したい伝票番号を指定してください"));
  EXPECT_EQ(Dialogs.Log().first().Value, F("0"));
}

TEST_F(SlipListFixture, AVisitKindColumnSortsTheHigherStaffFirstAndNoStaffLast) {
  ASSERT_EQ(Store(SlipListToday, nullptr), 1);
  ASSERT_EQ(Store(SlipListToday, Masters.Hanako), 2);
  ASSERT_EQ(Store(SlipListToday, Masters.Jiro), 3);
  Open({akFront});
  Page->SetDate(SlipListToday);
  ASSERT_EQ(Page->GridSlip->Cells(11, 0), U("カット"));
  Page->SortSlips(11);
  QStringList order;
  for (int row = 1; row <= 3; ++row) order << Page->GridSlip->Cells(1, row);
  EXPECT_EQ(order, QStringList({F("3"), F("2"), F("1")}));
  EXPECT_EQ(SlipListSortColumn, 11);
  Page->SortSlips(1);
  EXPECT_EQ(Page->GridSlip->Cells(1, 1), F("1"));
}

TEST_F(SlipListFixture, SimpleTotalsWithoutSlipsShowNoAverages) {
  Environment->SlipList.TotalType = 1;
  Open({akFront});
  Page->SetDate(SlipListToday + 1);
  EXPECT_TRUE(Page->PanelTotalEasy->isVisibleTo(Page));
  EXPECT_FALSE(Page->GridTotal->isVisibleTo(Page));
  EXPECT_EQ(Page->LabelCount->text(), U("0 人 "));
  EXPECT_EQ(Page->LabelAvgTotal->text(), F(" - "));
  EXPECT_EQ(Page->LabelAvgTech->text(), F(" - "));
  // With a slip the averages are the sums per customer.
  ASSERT_EQ(Store(SlipListToday + 1, Masters.Hanako), 1);
  Page->SetDate(SlipListToday + 1);
  EXPECT_EQ(Page->LabelTechCount->text(), U("1 人 "));
  EXPECT_NE(Page->LabelAvgTech->text(), F(" - "));
  EXPECT_TRUE(Page->LabelTaxInfo->text().startsWith(U("（消費税：")));
}

}  // namespace
}  // namespace vesmar::test
