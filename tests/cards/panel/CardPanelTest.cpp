// The choice of card panel and the point-only panel on a real data folder.
#include "../../slips/settle/SettleMasters.h"

#include "cards/data/DModuleCard.h"
#include "cards/data/VesmarCardData.h"
#include "cards/panel/CardSystemChoice.h"
#include "cards/panel/VesmarPointSystemFrame.h"
#include "cards/serial/NormalCardSystemFrame.h"
#include "core/settings/EnvironmentRecords.h"
#include "ui/controls/NValEdit.h"
#include "ui/controls/NValEditC.h"

namespace vesmar::test {
namespace {

// A panel needs both the front role and the enabled flag; if either is off the kind is None
// whatever the type. Types 0 to 4 each have their own kind, and the unknown type 7 falls back to
// Normal.
TEST(CardPanelChoice, FrontRoleEnabledAndSystemTypeChooseThePanel) {
  struct Row {
    bool Front;
    bool Enabled;
    int SystemType;
    TCardPanelKind Expected;
  };
  const Row rows[] = {
      {true, true, 0, TCardPanelKind::Normal},  {true, true, 1, TCardPanelKind::Carnow},
      {true, true, 2, TCardPanelKind::Zarir},   {true, true, 3, TCardPanelKind::ZarirForQuillon},
      {true, true, 4, TCardPanelKind::Point},   {true, true, 7, TCardPanelKind::Normal},
      {true, false, 4, TCardPanelKind::None},   {false, true, 4, TCardPanelKind::None},
  };
  for (const Row& row : rows) {
    TCardSystemEnv env;
    env.Enabled = row.Enabled;
    env.SystemType = static_cast<uint8_t>(row.SystemType);
    EXPECT_EQ(ChooseCardPanel(row.Front, env), row.Expected)
        << "front " << row.Front << " enabled " << row.Enabled << " type " << row.SystemType;
  }
}

class CardPanelPointFixture : public ::testing::Test {
 protected:
  // The settings text selects type 4, the point panel, with a rate of 0.1, the figure behind the
  // expected points below. Masters is built from Folder, so Folder must stay declared first.
  CardPanelPointFixture()
      : Folder(F("[CardSystem]\nEnabled=1\nSystemType=4\nRate=0.1\n")), Masters(Folder) {
    InitCardDataSettings();
  }
  // The card settings are shared by the whole process. Putting the defaults back keeps this
  // folder's rate out of the tests that run later.
  ~CardPanelPointFixture() override { CardDataSettings() = TCardDataSettings(); }
  TSlipStorageFolder Folder;
  SettleMasters Masters;
};

TEST_F(CardPanelPointFixture, ThisPcGetsThePointPanelAndItIgnoresCardEvents) {
  QWidget tools;
  IFrameCardSystem* panel = CreateCardSystem(&tools);
  ASSERT_NE(panel, nullptr);
  auto* frame = dynamic_cast<TFramePointSystem*>(panel);
  ASSERT_NE(frame, nullptr);
  // As the parent, tools deletes the frame, so the test must not delete it.
  EXPECT_EQ(frame->parentWidget(), &tools);
  EXPECT_EQ(frame->Title(), U("ポイントシステム"));
  bool fired = false;
  panel->SetOnCardRead([&](QObject*, TVesmarCardData*) { fired = true; });
  // The handler set just before is not kept: the getter gives back an empty function, so nothing
  // could fire it later.
  EXPECT_FALSE(static_cast<bool>(panel->GetOnCardRead()));
  EXPECT_FALSE(panel->SetSlip(nullptr));
  EXPECT_FALSE(fired);
}

TEST_F(CardPanelPointFixture, SetSlipShowsTheLedgerOrTheCurrentTotalAndSaveRecordsIt) {
  auto slip = Masters.NewSlip(Folder, 46000);  // customer 25
  // The earlier points belong to slip 1. Slip 2 has no row of its own yet, so SetSlip starts from
  // the customer's current total of 40.
  slip->SetID(2);
  // Customer 25 holds 40 points from an earlier visit.
  auto earlier = TVesmarCardData::New();
  ASSERT_TRUE(GetDModuleCard()->LoadCustomer(1, 25, earlier.get()));
  earlier->SlipID = 1;
  earlier->AddPoint = 40;
  earlier->TotalPoint = 40;
  ASSERT_TRUE(GetDModuleCard()->AppendPointHistory(earlier.get()));

  TFramePointSystem frame;
  ASSERT_TRUE(frame.SetSlip(slip.get()));
  EXPECT_EQ(frame.LabelMsg->text(), U("ポイント読込済み"));
  EXPECT_EQ(frame.LabelCustomer->text(), U("鈴木 一郎 様"));
  EXPECT_EQ(frame.LabelCurrentPoint->text(), U("40ﾎﾟｲﾝﾄ"));
  EXPECT_EQ(static_cast<int>(frame.VBoxCustomerID->Value()), 25);
  // Taken from the panel and not written as a number, since it depends on the cut price in the
  // slip. The totals below are worked out from it.
  const int added = frame.CardData()->AddPoint;
  EXPECT_GT(added, 0);  // 10 % of the cut
  EXPECT_EQ(static_cast<int>(frame.VBoxTotalPoint->Value()), 40 + added);

  // Typed figures: used points lower the total; a new sales amount recomputes the added.
  frame.VBoxUsePoint->SetValue(15);
  frame.VBoxUsePointChange();
  EXPECT_EQ(static_cast<int>(frame.VBoxTotalPoint->Value()), 40 - 15 + added);
  frame.VBoxSales->SetValue(Currency(1000));
  frame.VBoxSalesChange();
  // 1000 at the rate of 0.1 gives 100 points. They replace the points added before, and the 15
  // used points stay in the total: 40 - 15 + 100 = 125.
  EXPECT_EQ(static_cast<int>(frame.VBoxAddPoint->Value()), 100);
  EXPECT_EQ(static_cast<int>(frame.VBoxTotalPoint->Value()), 40 - 15 + 100);

  frame.ButtonRunClick();
  EXPECT_EQ(frame.LabelMsg->text(), U("保存しました"));
  EXPECT_EQ(Folder.Value(F("SELECT TotalPoint FROM Cust_Pt WHERE NippouID = 2")).toInt(), 125);

  // The slip's own row is read back as stored.
  TFramePointSystem again;
  // A second frame has only the database to go by. It finds the row of slip 2 and still shows 40
  // as the current points, the balance before this visit, not the stored total of 125.
  ASSERT_TRUE(again.SetSlip(slip.get()));
  EXPECT_EQ(again.CardData()->UsePoint, 15);
  EXPECT_EQ(again.CardData()->AddPoint, 100);
  EXPECT_EQ(again.LabelCurrentPoint->text(), U("40ﾎﾟｲﾝﾄ"));
}

// No SetSlip is called, so the frame has no customer. The save must stop at its message before it
// writes a row.
TEST_F(CardPanelPointFixture, SaveWithoutACustomerRecordsNothing) {
  TFramePointSystem frame;
  frame.ButtonRunClick();
  EXPECT_EQ(frame.LabelMsg->text(), U("顧客IDが指定されていません"));
  EXPECT_EQ(Folder.Value(F("SELECT COUNT(*) FROM Cust_Pt")).toInt(), 0);
}

TEST(CardPanelChoice, OtherSystemTypesGiveAHiddenStandardPanelWithoutPort) {
  // Type 7 leads to the standard panel, and the port named here cannot be opened. The frame is
  // still created, with its run button off and its option button on.
  TSlipStorageFolder folder(F("[CardSystem]\nEnabled=1\nSystemType=7\nPortName=/nonexistent/tty\n"));
  QWidget tools;
  IFrameCardSystem* panel = CreateCardSystem(&tools);
  auto* frame = dynamic_cast<TFrameNormalCardSystem*>(panel);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Title(), U("カードシステム"));
  EXPECT_TRUE(frame->isHidden());
  EXPECT_FALSE(frame->PortOpen());
  EXPECT_FALSE(frame->ButtonRun->isEnabled());
  EXPECT_TRUE(frame->ButtonOption->isEnabled());
}

}  // namespace
}  // namespace vesmar::test
