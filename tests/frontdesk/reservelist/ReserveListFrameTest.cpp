// The reservation list panel: check-in writes an in-shop slip and marks the reservation
// visited (again on a second check-in), nothing without a selection, and the header sort.
#include "frontdesk/reservelist/VesmarReserveListFrame.h"

#include "../reservebook/ReserveBookFolder.h"

namespace vesmar::test {
namespace {

class ReserveListFrameTest : public ::testing::Test {
 protected:
  ReserveListFrameTest() {
    ReserveListSortColumn = 0;
    ReserveListSortDescending = false;
    Frame.Init();
  }
  void Select(int row) {
    Frame.ListReserve->setCurrentItem(Frame.ListReserve->topLevelItem(row));
    Frame.ListReserve->topLevelItem(row)->setSelected(true);
  }
  TReserveBookFolder F;
  TFrameReserve Frame;
};

TEST_F(ReserveListFrameTest, CheckInWritesASlipAndMarksVisited) {
  F.StoreReserve(QStringLiteral("新規"), 10, 30, {{F.Cut, F.Hanako, 30}});
  F.StoreReserve(QStringLiteral("明日"), 10, 30, {{F.Cut, F.Hanako, 30}}, Date() + 1);
  Frame.RefreshList();
  ASSERT_EQ(Frame.ListReserve->topLevelItemCount(), 1) << "today's reservations only";
  EXPECT_EQ(Frame.ListReserve->topLevelItem(0)->text(0), QStringLiteral("10:30"));

  Frame.ButtonDetailClick();  // nothing selected: no question, nothing written
  EXPECT_EQ(F.InShopSlipCount(), 0);

  int visits = 0;
  Frame.FOnVisit = [&](QObject*) { ++visits; };
  for (int round = 1; round <= 2; ++round) {
    Select(0);
    F.Dialogs.Push(TDialogAnswer::Message(mrYes));
    Frame.ButtonDetailClick();
    EXPECT_EQ(F.Dialogs.Last().Text, QStringLiteral("この顧客を来店処理します。\r\nよろしいですか？"));
    EXPECT_EQ(F.InShopSlipCount(), round) << "each check-in writes a new in-shop slip";
    EXPECT_EQ(visits, round);
  }
  EXPECT_TRUE(FrontNeedsReload);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT Status FROM Reserved WHERE \"Date\" < ?"), {Date() + 0.5}).toInt(), 1);
  EXPECT_GT(F.Value(QStringLiteral("SELECT MIN(CustomerID) FROM \"_Slip\"")).toInt(), 0)
      << "an unregistered customer's slip carries a new customer number";

  // Cancel writes nothing; the customer button on an unregistered customer says so.
  Select(0);
  F.Dialogs.Push(TDialogAnswer::Message(mrCancel));
  Frame.ButtonDetailClick();
  EXPECT_EQ(F.InShopSlipCount(), 2);
  Select(0);
  F.Dialogs.Push(TDialogAnswer::Message(mrOk));
  Frame.ButtonCustomerInfoClick();
  EXPECT_EQ(F.Dialogs.Last().Text, QStringLiteral("未登録の顧客のため情報は表示できません"));
}

// The list's check-in takes the booked staff member with the booked 指名 over the previous
// visit's.
TEST_F(ReserveListFrameTest, CheckInTakesTheBookedStaffAndNomination) {
  auto customer = F.Regular(51, QStringLiteral("石川"), F.Saburo, false);
  ASSERT_GT(F.StoreReserveOf(customer.get(), 10, 30, F.Hanako, true), 0);
  Frame.RefreshList();
  Select(0);
  F.Dialogs.Push(TDialogAnswer::Message(mrYes));
  Frame.ButtonDetailClick();
  EXPECT_EQ(F.InShopCutStaffOf(51), std::make_pair(F.Hanako->ID(), F.Hanako->ID()));
}

TEST_F(ReserveListFrameTest, HeaderClicksAlternate) {
  F.StoreReserve(QStringLiteral("中"), 12, 0, {{F.Cut, F.Hanako, 30}});
  F.StoreReserve(QStringLiteral("早"), 9, 0, {{F.Cut, F.Hanako, 30}});
  F.StoreReserve(QStringLiteral("遅"), 17, 0, {{F.Cut, F.Hanako, 30}});
  Frame.RefreshList();
  Frame.SortByColumn(0);
  EXPECT_EQ(Frame.ListReserve->topLevelItem(0)->text(0), QStringLiteral("09:00"));
  Frame.SortByColumn(0);
  EXPECT_EQ(Frame.ListReserve->topLevelItem(0)->text(0), QStringLiteral("17:00"));
  Frame.SortByColumn(1);  // the flag flips whatever column: ascending again
  EXPECT_EQ(Frame.ListReserve->topLevelItem(0)->text(1), QStringLiteral("中 "));
}

}  // namespace
}  // namespace vesmar::test
