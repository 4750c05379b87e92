// The visit types of a slip: staff and nomination, the hand-over from the previous visit
// (customer type advance and renewal), sales per visit type and the panel text.

#include "ModelFixture.h"

#include "core/model/VesmarSlipClasses.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Checks the visit type entries a slip carries, one per visit type master. SetUp fills the model
// with three visit types, three customer types, categories, menus and two staff members, and the
// tests compare against those pointers by identity. PreviousSlip builds an earlier slip that the
// hand-over, renewal and panel tests give to SetPreviousSlip, which fills the current entry from
// it. The sales test instead adds lines to a slip and reads the totals back through its visit type
// entries.
class SlipVisitTypeTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    AddShop(1, QStringLiteral("本店"));
    Beauty = AddVisitType(1, QStringLiteral("美容"));
    Esthe = AddVisitType(2, QStringLiteral("エステ"));
    Nail = AddVisitType(3, QStringLiteral("ネイル"));
    // The index equals the ID, so Types[2] is the customer type with ID 2. Slot 0 stays null.
    for (int id = 1; id <= 3; ++id) Types[id] = AddCustomerType(id, QStringLiteral("type%1").arg(id));
    CutCategory = AddCategory(11, QStringLiteral("カット"), Beauty);
    FaceCategory = AddCategory(12, QStringLiteral("フェイシャル"), Esthe);
    GoodsCategory = AddCategory(21, QStringLiteral("ヘアケア"), Beauty, nullptr, 1);
    Cut = AddMenu(100, QStringLiteral("カット"), 3000, CutCategory);
    Facial = AddMenu(101, QStringLiteral("フェイシャル"), 5000, FaceCategory);
    // Without a category there is no path from this menu to a visit type, which the sales test
    // relies on.
    Loose = AddMenu(102, QStringLiteral("その他"), 700, nullptr);
    Shampoo = AddMenu(200, QStringLiteral("シャンプー"), 1500, GoodsCategory, 1);
    Sato = AddStaff(1, QStringLiteral("佐藤"), QStringLiteral("一郎"));
    Suzuki = AddStaff(2, QStringLiteral("鈴木"), QStringLiteral("花子"));
  }

  // A previous slip of the given date whose first visit type has the customer type.
  std::unique_ptr<TVesmarSlip> PreviousSlip(TDateTime date, TCustomerType* type) {
    // The caller owns the returned slip and passes that ownership on to SetPreviousSlip. The type
    // may be null, meaning that the previous visit had no customer type.
    auto slip = TVesmarSlip::New();
    slip->SetID(41);
    slip->SetDate(date);
    TVesmarSlipVisitType* v = slip->VisitTypes()->GetItem(0);
    v->CustomerType = type;
    // Staff and nominated staff differ on purpose, so a hand-over that mixed up the two would
    // show.
    v->SetStaff(Sato);
    v->SetNominatedStaff(Suzuki);
    v->IsClaim = true;
    // The source item is a temporary that dies at the end of this statement, so the list has to
    // hold its own copy.
    v->Claims()->AddCopy(TVesmarClaimItem::NewWithID(5, QStringLiteral("やり直し")).get());
    // Dates count in days: 1 April 2024 gives 1 May 2024.
    v->NextDate = date + 30;
    v->Minutes = 45;
    v->TechPointOff = 100;
    v->ItemPointOff = 50;
    return slip;
  }

  TVisitType *Beauty = nullptr, *Esthe = nullptr, *Nail = nullptr;
  TCustomerType* Types[4] = {};
  TVesmarCategory *CutCategory = nullptr, *FaceCategory = nullptr, *GoodsCategory = nullptr;
  TVesmarMenuItem *Cut = nullptr, *Facial = nullptr, *Loose = nullptr, *Shampoo = nullptr;
  TStaff *Sato = nullptr, *Suzuki = nullptr;
};

TEST_F(SlipVisitTypeTest, OnePerMasterDisabledInOrder) {
  auto list = TVesmarSlipVisitTypeList::CreateFrom(VisitTypeList);
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(list->GetIDCommaText(), QStringLiteral("1,2,3"));
  for (TVesmarSlipVisitType* v : *list) {
    EXPECT_FALSE(v->GetEnabled());
    EXPECT_EQ(v->Staff, nullptr);
    EXPECT_EQ(v->Claims()->Count(), 0);
    EXPECT_EQ(list->FindByID(v->ID()), v);
  }
  EXPECT_EQ(FOUND(list->FindByID(2))->GetCaption(), QStringLiteral("エステ"));
  EXPECT_EQ(list->FindByID(9), nullptr);

  // Enabling gives the first customer type unless one is set.
  TVesmarSlipVisitType* v = list->GetItem(0);
  v->SetEnabled(true);
  EXPECT_EQ(v->CustomerType, Types[1]);
  // Enabling fills the customer type only when it is null, so a type set while the entry is
  // disabled survives the next enabling.
  v->SetEnabled(false);
  v->CustomerType = Types[3];
  v->SetEnabled(true);
  EXPECT_EQ(v->CustomerType, Types[3]);
}

TEST_F(SlipVisitTypeTest, StaffAndNomination) {
  auto v = TVesmarSlipVisitType::NewFrom(Beauty);
  // Nominated follows the named staff here: a staff member turns it on, null turns it off.
  v->SetNominatedStaff(Sato);
  EXPECT_TRUE(v->Nominated);
  v->SetNominatedStaff(nullptr);
  EXPECT_FALSE(v->Nominated);
  // Without a nomination, setting the staff leaves the named staff null; turning the nomination on
  // then takes the current staff as the named one.
  v->SetStaff(Suzuki);
  EXPECT_EQ(v->NamedStaff, nullptr);
  v->SetNominated(true);
  EXPECT_EQ(v->NamedStaff, Suzuki);
  v->SetStaff(Sato);  // while nominated the named staff follows
  EXPECT_EQ(v->NamedStaff, Sato);
  v->SetNominated(false);
  EXPECT_EQ(v->NamedStaff, nullptr);
  EXPECT_EQ(v->Staff, Sato);
}

TEST_F(SlipVisitTypeTest, CustomerTypeAdvancesFromThePreviousVisit) {
  // The customer type moves one step on from the previous visit, 1 to 2 and 2 to 3. The last type
  // stays at 3, and a previous visit without a type gives the first.
  const struct {
    int previous;  // 0: none
    int expected;
  } rows[] = {{1, 2}, {2, 3}, {3, 3}, {0, 1}};
  FixedClock clock(EncodeDateTime(2024, 5, 10, 10, 0, 0, 0));
  for (const auto& r : rows) {
    auto slip = TVesmarSlip::New();
    TVesmarSlipVisitType* v = slip->VisitTypes()->GetItem(0);
    // The entry keeps the previous slip, so PreviousVisit can point into it.
    v->SetPreviousSlip(PreviousSlip(EncodeDate(2024, 4, 1), r.previous ? Types[r.previous] : nullptr));
    EXPECT_EQ(v->CustomerType, Types[r.expected]) << r.previous;
    EXPECT_EQ(v->PreviousVisit, v->PreviousSlip()->VisitTypes()->GetItem(0));
    // The rest of the visit data is taken over; the next date must be entered anew.
    EXPECT_EQ(v->Staff, Sato);
    EXPECT_EQ(v->NamedStaff, Suzuki);
    EXPECT_TRUE(v->Nominated);
    EXPECT_TRUE(v->IsClaim);
    ASSERT_EQ(v->Claims()->Count(), 1);
    // Different objects with the same ID: the claims are copied, not shared with the previous
    // visit.
    EXPECT_NE(v->Claims()->GetItem(0), v->PreviousVisit->Claims()->GetItem(0));
    EXPECT_EQ(v->Claims()->GetItem(0)->ID(), 5);
    EXPECT_EQ(v->Minutes, 45);
    EXPECT_EQ(v->TechPointOff, Currency(100));
    EXPECT_EQ(v->ItemPointOff, Currency(50));
    // The previous visit's 1 May is not taken over; the slip's own date stands in its place.
    EXPECT_EQ(v->NextDate, slip->Date);
  }

  // [Slip] ApplyLastNamed off: the nomination is not taken over.
  Environment->Slip.ApplyLastNamed = false;
  auto slip = TVesmarSlip::New();
  TVesmarSlipVisitType* v = slip->VisitTypes()->GetItem(0);
  v->SetPreviousSlip(PreviousSlip(EncodeDate(2024, 4, 1), Types[1]));
  EXPECT_EQ(v->Staff, Sato);
  EXPECT_EQ(v->NamedStaff, nullptr);
  EXPECT_FALSE(v->Nominated);

  // A previous slip without this visit type gives nothing but the reference to the slip.
  TVesmarSlipVisitType* nail = slip->VisitTypes()->GetItem(2);
  auto other = PreviousSlip(EncodeDate(2024, 4, 1), Types[2]);
  // The entry has to go before the slip is moved into SetPreviousSlip. Index 2 is the nail entry.
  other->VisitTypes()->Remove(other->VisitTypes()->GetItem(2));
  nail->SetPreviousSlip(std::move(other));
  EXPECT_NE(nail->PreviousSlip(), nullptr);
  EXPECT_EQ(nail->PreviousVisit, nullptr);
  EXPECT_EQ(nail->Staff, nullptr);
}

TEST_F(SlipVisitTypeTest, RenewalAfterMonthsAway) {
  Environment->Slip.MonthOfRenewCustomer = 6;
  // With six months set, a visit on 1 February 2024 has its limit on 1 August. A slip of that day
  // still advances to type 2; one of 2 August starts again at type 1.
  const struct {
    TDateTime slipDate;
    int expected;
  } rows[] = {{EncodeDate(2024, 8, 2), 1}, {EncodeDate(2024, 8, 1), 2}, {EncodeDate(2024, 3, 1), 2}};
  for (const auto& r : rows) {
    auto slip = TVesmarSlip::New();
    // The date is set before the hand-over because the customer type depends on the time between
    // the two slips.
    slip->SetDate(r.slipDate);
    TVesmarSlipVisitType* v = slip->VisitTypes()->GetItem(0);
    v->SetPreviousSlip(PreviousSlip(EncodeDate(2024, 2, 1), Types[1]));
    EXPECT_EQ(v->CustomerType, Types[r.expected]) << DateToStr(r.slipDate).toStdString();
  }
  // Zero turns renewal off: even almost six years later the type advances from 1 to 2.
  Environment->Slip.MonthOfRenewCustomer = 0;
  auto slip = TVesmarSlip::New();
  slip->SetDate(EncodeDate(2030, 1, 1));
  slip->VisitTypes()->GetItem(0)->SetPreviousSlip(PreviousSlip(EncodeDate(2024, 2, 1), Types[1]));
  EXPECT_EQ(slip->VisitTypes()->GetItem(0)->CustomerType, Types[2]);
}

TEST_F(SlipVisitTypeTest, SalesAndCountsOfItsLines) {
  auto slip = TVesmarSlip::New();
  TVesmarSlipItem* cut = slip->Techs()->GetItem(slip->Techs()->AddMenu(Cut));
  cut->Off = 500;
  slip->Techs()->AddMenu(Cut);
  slip->Techs()->AddMenu(Facial);
  slip->Techs()->AddMenu(Loose);  // no category: no visit type
  slip->Items()->GetItem(slip->Items()->AddMenu(Shampoo))->Count = 3;
  TVesmarSlipVisitType* beauty = slip->VisitTypes()->FindByID(1);
  ASSERT_NE(beauty, nullptr);
  TVesmarSlipVisitType* esthe = slip->VisitTypes()->FindByID(2);
  ASSERT_NE(esthe, nullptr);
  TVesmarSlipVisitType* nail = slip->VisitTypes()->FindByID(3);
  ASSERT_NE(nail, nullptr);
  // 3000 - 500 for the first cut plus 3000 for the second. The 700 of the menu without a category
  // is counted under none of the three.
  EXPECT_EQ(beauty->GetSales(1), Yen("5500"));
  EXPECT_EQ(beauty->GetSales(2), Yen("4500"));
  EXPECT_EQ(beauty->GetSales(3), Currency());
  EXPECT_EQ(beauty->GetTechLineCount(), 2);
  // Goods are counted by quantity, 3 from a single line, while the technique count above counts
  // lines.
  EXPECT_EQ(beauty->GetItemCount(), 3);
  EXPECT_EQ(esthe->GetSales(1), Yen("5000"));
  EXPECT_EQ(esthe->GetTechLineCount(), 1);
  EXPECT_EQ(nail->GetSales(1), Currency());
  EXPECT_EQ(nail->GetTechLineCount(), 0);
  // An entry made outside a slip has no lines to add up, so it gives zero.
  auto alone = TVesmarSlipVisitType::NewFrom(Beauty);
  EXPECT_EQ(alone->GetSales(1), Currency());
  EXPECT_EQ(alone->GetItemCount(), 0);
}

TEST_F(SlipVisitTypeTest, PanelText) {
  auto v = TVesmarSlipVisitType::NewFrom(Beauty);
  EXPECT_EQ(v->GetDescription(), QStringLiteral("担当者なし\r\n指名なし\r\n\r\n前回なし"));
  v->IsClaim = true;
  EXPECT_EQ(v->GetDescription(), QStringLiteral("担当者なし\r\n指名なし クレーム\r\n\r\n前回なし"));

  FixedClock clock(EncodeDateTime(2024, 5, 10, 10, 0, 0, 0));
  auto slip = TVesmarSlip::New();
  TVesmarSlipVisitType* beauty = slip->VisitTypes()->GetItem(0);
  beauty->SetPreviousSlip(PreviousSlip(EncodeDate(2024, 4, 1), Types[1]));
  // The claim was taken over from the previous visit. Clearing it here leaves the claim word only
  // in the previous visit's part of the text.
  beauty->IsClaim = false;
  // The current visit comes first with its advanced type2, then the previous slip's heading and
  // that visit's own description with type1. It ends with the no-previous text because the earlier
  // slip has no predecessor.
  EXPECT_EQ(beauty->GetDescription(),
            QStringLiteral("担当者：佐藤 一郎\r\n指名：鈴木 花子\r\ntype2\r\n\r\n伝票 No.41 店舗客\r\n"
                           "担当者：佐藤 一郎\r\n指名：鈴木 花子\r\ntype1 クレーム\r\n\r\n前回なし"));
  EXPECT_EQ(v->GetDumpText(),
            QStringLiteral("ID=1\r\nCaption=美容\r\nEnabled=False\r\nTag=0\r\nRelativeObject=nil\r\n") +
                v->GetDescription());
}

}  // namespace
}  // namespace vesmar::test
