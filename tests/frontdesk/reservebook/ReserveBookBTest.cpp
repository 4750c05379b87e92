// The reservation book by groups: five rows per slot, time order inside a slot, the visit
// that deletes the reservation, and the book without groups.
#include "frontdesk/reservebook/VesmarReserveTypeBFm.h"

#include "ReserveBookFolder.h"

namespace vesmar::test {
namespace {

// Each test stores its groups and reservations first and then calls Open, so the page loads them
// in one refresh. The destructor body deletes Page before the member F is destroyed, because the
// page works on the global lists and settings that F tears down.
class ReserveBookBTest : public ::testing::Test {
 protected:
  // The 1 becomes TableType in the [Reserve] section; the tests of the book by staff use the
  // default 0.
  ReserveBookBTest() : F(1) {}
  ~ReserveBookBTest() override { delete Page; }
  TReserveGroup* StoreGroup(const QString& caption, TStaff* member) {
    auto g = TReserveGroup::New();
    g->SetCaption(caption);
    g->Staffs()->Add(member);
    GetDModuleReserve()->SaveGroup(g.get());
    GetDModuleReserve()->LoadGroups();
    // The local group ends with this method, so the caller gets the object that LoadGroups put
    // into ReserveGroups, found by its caption. Null means that the group did not come back from
    // the database.
    for (TReserveGroup* loaded : *ReserveGroups)
      if (loaded->GetCaption() == caption) return loaded;
    return nullptr;
  }
  void Open() {
    Page = GetFormReserveTypeB();
    Page->resize(1000, 700);
    Page->RefreshPage();
  }
  TReserveBookFolder F;
  TFormReserveTypeB* Page = nullptr;
};

TEST_F(ReserveBookBTest, FiveRowsPerSlotInTimeOrder) {
  TReserveGroup* g = StoreGroup(QStringLiteral("Aチーム"), F.Hanako);
  ASSERT_NE(g, nullptr);
  // Six reservations at 10:00 against RowsPerTime=5 leave exactly one without a row.
  for (int i = 0; i < 6; ++i)
    F.StoreReserve(QStringLiteral("客%1").arg(i), 10, 0, {{F.Cut, F.Hanako, 30}}, 0, g, F.Hanako);
  // 11:05 is stored before 11:00, so the order of storing cannot pass for time order.
  F.StoreReserve(QStringLiteral("後"), 11, 5, {{F.Cut, F.Hanako, 30}}, 0, g, F.Hanako);
  F.StoreReserve(QStringLiteral("先"), 11, 0, {{F.Cut, F.Hanako, 30}}, 0, g, F.Hanako);
  Open();
  TStringGrid* grid = Page->GridReserve;
  ASSERT_FALSE(Page->PanelGroups->isHidden());
  EXPECT_FALSE(Page->LabelNoGroups->isVisibleTo(Page));
  // One header row, then 9:00 to 21:00 by 10 minutes: 72 slots of 5 rows, 361 in all.
  EXPECT_EQ(grid->RowCount(), 1 + 72 * 5);
  const int ten = Page->FindRowOfTime(false, EncodeTime(10, 0, 0, 0));
  EXPECT_EQ(grid->Cells(0, ten), QStringLiteral("10時00分"));
  for (int k = 0; k < 5; ++k) EXPECT_NE(grid->Objects(1, ten + k), nullptr) << k;
  // Row ten + 5 already belongs to the 10:10 slot, so a sixth reservation there would have spilled
  // over.
  EXPECT_EQ(grid->Objects(1, ten + 5), nullptr) << "the sixth is not shown";
  EXPECT_EQ(DayReserves->Count(), 8) << "but kept";
  const int eleven = Page->FindRowOfTime(false, EncodeTime(11, 0, 0, 0));
  EXPECT_EQ(grid->Cells(3, eleven), QStringLiteral("先 様"));
  EXPECT_EQ(grid->Cells(3, eleven + 1), QStringLiteral("後 様"));
  EXPECT_EQ(grid->Cells(1, eleven + 1), QStringLiteral("05分"));
  EXPECT_EQ(grid->Cells(2, eleven), QStringLiteral("新規"));
  EXPECT_EQ(grid->Cells(5, eleven), F.Hanako->GetFullName());
  EXPECT_EQ(Page->LabelMembers->text(), QStringLiteral(" ") + F.Hanako->GetFullName() + QStringLiteral(" "));
}

TEST_F(ReserveBookBTest, VisitWritesASlipAndDeletesTheReservation) {
  TReserveGroup* g = StoreGroup(QStringLiteral("Aチーム"), F.Hanako);
  F.StoreReserve(QStringLiteral("来店"), 12, 0, {{F.Cut, F.Hanako, 30}}, 0, g, F.Hanako);
  Open();
  Page->GridReserve->SetRow(Page->FindRowOfTime(false, EncodeTime(12, 0, 0, 0)));
  ASSERT_NE(Page->SelectedReserve(), nullptr);
  // The answer is queued before ButtonEditClick, which opens the dialog and would otherwise meet
  // an unscripted one.
  F.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TReserveDlg&>(form);
    dlg.ButtonVisit->Click();
    return dlg.ModalResult();
  }));
  Page->ButtonEditClick();
  EXPECT_EQ(F.InShopSlipCount(), 1);
  EXPECT_TRUE(FrontNeedsReload);
  // Here the row leaves the table, while the book by staff keeps a visited reservation with Status
  // 1.
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM Reserved")).toInt(), 0);
  EXPECT_EQ(DayReserves->Count(), 0);
  EXPECT_EQ(Page->SelectedReserve(), nullptr);
  // The slip serves the reservation's staff member on the cut.
  EXPECT_EQ(F.Value(QStringLiteral("SELECT StaffID FROM \"_Slip_V\" WHERE VisitTypeID = 1")).toInt(), F.Hanako->ID());
}

TEST_F(ReserveBookBTest, WithoutGroupsTheTabsAreHidden) {
  // No group is passed and none is stored, yet the reservation must still be loaded into
  // DayReserves.
  F.StoreReserve(QStringLiteral("無所属"), 12, 0, {{F.Cut, F.Hanako, 30}});
  Open();
  EXPECT_TRUE(Page->PanelGroups->isHidden());
  EXPECT_TRUE(Page->LabelNoGroups->isVisibleTo(Page));
  EXPECT_TRUE(Page->LabelNoGroups->text().contains(QStringLiteral("「予約設定」")));
  EXPECT_EQ(Page->SelectedGroup(), nullptr);
  EXPECT_EQ(DayReserves->Count(), 1);
}

}  // namespace
}  // namespace vesmar::test
