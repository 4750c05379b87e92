// The customer information panel: the kana label, the previous visit and the history.
#include "frontdesk/info/VesmarCustomerInfoFrame.h"
#include "slips/storage/SlipStorageFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/TextLiterals.h"

namespace vesmar::test {
namespace {

// Fills the customer information panel from slips built in memory and reads back the text of its
// widgets. InfoWorld holds the clock at noon of kInfoToday, since ages depend on the current date,
// and supplies the shop, visit types and staff. A test completes a slip with its previous visits
// and histories before handing it to SetSlip, then compares labels and tree nodes. Slips are
// declared before the frame that shows them, so the frame is destroyed first.
const TDateTime kInfoToday = EncodeDate(2026, 12, 15);

struct InfoWorld {
  explicit InfoWorld(const QString& ini = QString()) : Clock(kInfoToday + 0.5), Folder(ini) {
    Shop = Folder.AddShop(1, U("銀座店"));
    Folder.AddVisitType(1, U("カット"));
    Folder.AddVisitType(2, U("カラー"));
    Hanako = Folder.AddStaff(3, U("山田"), U("花子"));
  }
  // Builds a new customer object per call, so two slips of one customer share the ID but not the
  // record. Without a birthday argument the customer has none.
  std::unique_ptr<TVesmarSlip> NewSlip(TDateTime date, int customerID, TDateTime birthday = TCustomer::NoBirthday) {
    auto slip = TVesmarSlip::New();
    slip->Shop = Shop;
    slip->SetDate(date);
    auto c = TCustomer::New();
    c->SetID(customerID);
    c->Shop = Shop;
    c->FamilyName = U("鈴木");
    c->FirstName = U("一郎");
    c->KanaFamilyName = U("ｽｽﾞｷ");
    c->KanaFirstName = U("ｲﾁﾛｳ");
    c->Sexuality = 1;
    c->Birthday = birthday;
    slip->SetCustomer(std::move(c));
    return slip;
  }
  static QStringList Children(const QTreeWidgetItem* node) {
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i) texts << node->child(i)->text(0);
    return texts;
  }
  FixedClock Clock;
  TSlipStorageFolder Folder;
  TShop* Shop = nullptr;
  TStaff* Hanako = nullptr;
};

TEST(CustomerInfoFrame, KanaLabelLeavesAnImpossibleAgeOut) {
  InfoWorld w;
  struct Row {
    TDateTime Birthday;
    const char16_t* Expected;
  };
  // On 2026-12-15 the first birthday gives 2026 - 1990 = 36. The other two give 0 and 126; there
  // the age and its 歳 drop out, but the space before 女性 stays.
  const Row rows[] = {
      {EncodeDate(1990, 1, 1), u"ｽｽﾞｷ ｲﾁﾛｳ(36歳 女性)"},
      {EncodeDate(2026, 6, 1), u"ｽｽﾞｷ ｲﾁﾛｳ( 女性)"},  // age 0
      {EncodeDate(1900, 1, 1), u"ｽｽﾞｷ ｲﾁﾛｳ( 女性)"},  // above 100
  };
  for (const Row& row : rows) {
    auto slip = w.NewSlip(kInfoToday, 25, row.Birthday);
    TFrameCustomerInfo frame;
    frame.SetSlip(slip.get());
    EXPECT_EQ(frame.LabelKana->text(), QString::fromUtf16(row.Expected));
    EXPECT_EQ(frame.Title(), U("鈴木 一郎"));
  }
  TFrameCustomerInfo frame;
  frame.SetSlip(nullptr);
  EXPECT_EQ(frame.Title(), QString());
  EXPECT_TRUE(frame.TreeLast->isHidden());
}

TEST(CustomerInfoFrame, PreviousVisitAndHistory) {
  InfoWorld w(F("[CustomerInfo]\nHistory_NewIsFirst=0\n"));
  auto slip = w.NewSlip(kInfoToday, 25);
  // カット: the previous slip has it with staff and a next date of 30 (not set).
  auto cutLast = w.NewSlip(EncodeDate(2026, 11, 2), 25);
  TVesmarSlipVisitType* lastCut = cutLast->VisitTypes()->GetItem(0);
  lastCut->SetEnabled(true);
  lastCut->SetStaff(w.Hanako);
  lastCut->NextDate = 30;
  // Moves the previous slip into the visit type, so cutLast is empty from here on; lastCut had to
  // be filled in before.
  slip->VisitTypes()->GetItem(0)->SetPreviousSlip(std::move(cutLast));
  // カラー: the previous slip lacks the visit type.
  auto colorLast = w.NewSlip(EncodeDate(2026, 10, 5), 25);
  // Index 1 is カラー, the second visit type added. With it gone the previous slip has no staff to
  // give, and the panel writes （担当者不明） in the staff place.
  colorLast->VisitTypes()->Delete(1);
  slip->VisitTypes()->GetItem(1)->SetPreviousSlip(std::move(colorLast));
  // The dates are deliberately out of order, so the order checked below comes from sorting and not
  // from adding.
  for (TDateTime d : {EncodeDate(2026, 11, 2), EncodeDate(2025, 1, 10), EncodeDate(2026, 10, 5)}) {
    auto h = w.NewSlip(d, 25);
    slip->Histories()->AddItem(h.release(), false);
  }

  TFrameCustomerInfo frame;
  frame.SetSlip(slip.get());
  ASSERT_EQ(frame.TreeLast->topLevelItemCount(), 4);  // two visit types, each with a separator
  const QStringList cut = InfoWorld::Children(frame.TreeLast->topLevelItem(0));
  EXPECT_EQ(frame.TreeLast->topLevelItem(0)->text(0), U("カット"));
  // The children run date, shop, staff, next date. value() gives an empty string past the end, so
  // a missing child fails the comparison instead of stopping the program.
  EXPECT_EQ(cut.value(0), U("2026年11月2日（月）"));
  EXPECT_EQ(cut.value(1), U("銀座店"));
  EXPECT_EQ(cut.value(2), U("山田 花子"));
  EXPECT_EQ(cut.value(3), U("（予定なし）"));
  // Index 2 is カラー, because index 1 is the separator after カット.
  const QStringList color = InfoWorld::Children(frame.TreeLast->topLevelItem(2));
  EXPECT_EQ(color.value(2), U("（担当者不明）"));
  EXPECT_EQ(frame.TreeLast->topLevelItem(3)->text(0), QString());

  ASSERT_EQ(frame.TreeHistory->topLevelItemCount(), 3);
  EXPECT_EQ(frame.TreeHistory->topLevelItem(0)->text(0), U("2025年1月10日（金）"));  // oldest first
  EXPECT_EQ(frame.TreeHistory->topLevelItem(2)->text(0), U("2026年11月2日（月）"));
  EXPECT_TRUE(frame.LabelPoint->isHidden());  // card system off
}

}  // namespace
}  // namespace vesmar::test
