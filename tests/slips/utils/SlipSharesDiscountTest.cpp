// Staff share distributions and bulk discounts.
#include "core/model/MenuClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TextLiterals.h"
#include "core/model/VesmarDiscounts.h"
#include "core/model/VesmarTechStaffs.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks how staff shares and bulk discounts come out, down to the fourth decimal. The share test
// fills the global DistributionList by staff count and position, then reads it back through
// GetShareRate and GetShareAmount. The discount tests use a fixture that fills the global category
// lists first, since loading a discount from text resolves its category IDs there. One of them
// follows a discount through text, loading and copying, the other applies it to a slip and
// compares the Off of its lines.
void SlipSharesSetRates(int staffCount, std::initializer_list<double> rates) {
  TDistribution* d = DistributionList->FindByID(staffCount);
  ASSERT_NE(d, nullptr);
  int position = 1;
  for (double rate : rates) FOUND(d->Rates()->FindByID(position++))->Rate = rate;
}

// Amounts stay decimal text until StrToCurrDef turns them into Currency, so the table shows the
// exact digits that are compared. Name is printed when a row fails.
struct SlipShareRow {
  const char* Name;
  int StaffCount;
  int Position;
  const char* Amount;
  const char* Rate;   // expected, as text
  const char* Share;  // expected, four decimals
};

TEST(SlipSharesDistribution, SharesByStaffCountAndPosition) {
  InitDistributionList(3);
  SlipSharesSetRates(1, {1.0});
  SlipSharesSetRates(3, {1.0 / 3, 1.0 / 3, 1.0 / 3});
  // Staff count 2 has no rates yet: both positions get 0.
  const SlipShareRow rows[] = {
      {"no row for two", 2, 1, "1001", "0", "0"},
      {"count above the table", 4, 1, "1000", "0", "0"},
      {"one alone", 1, 1, "1234.5", "1", "1234.5"},
      {"third of 1000", 3, 2, "1000", "0.333333", "333.3333"},
  };
  for (const SlipShareRow& row : rows) {
    // Text that cannot be parsed becomes the default Currency() without an error, so a mistyped
    // amount in the table would be tested as that value.
    const Currency amount = StrToCurrDef(F(row.Amount), Currency());
    // The tolerance covers the shortened text: 1/3 and 0.333333 differ by about 3.3e-7, below
    // 1e-6.
    EXPECT_NEAR(GetShareRate(row.StaffCount, row.Position), QString::fromLatin1(row.Rate).toDouble(), 1e-6) << row.Name;
    EXPECT_EQ(GetShareAmount(row.StaffCount, row.Position, amount), StrToCurrDef(F(row.Share), Currency()))
        << row.Name;
  }
  SlipSharesSetRates(2, {0.6, 0.4});
  EXPECT_EQ(GetShareAmount(2, 1, Currency(1001)), StrToCurrDef(F("600.6"), Currency()));
  EXPECT_EQ(GetShareAmount(2, 2, Currency(1001)), StrToCurrDef(F("400.4"), Currency()));
  Currency thirds;
  for (int p = 1; p <= 3; ++p) thirds += GetShareAmount(3, p, Currency(1000));
  // Each share is cut to four decimals on its own, so 3 x 333.3333 gives 999.9999 and the missing
  // 0.0001 goes to no position.
  EXPECT_EQ(thirds, StrToCurrDef(F("999.9999"), Currency()));
  EXPECT_NEAR(FOUND(DistributionList->FindByID(2))->Rates()->GetTotalRate(), 1.0, 1e-9);
  // A new staff count resets the rates.
  FOUND(DistributionList->FindByID(2))->SetID(2);
  // The reset happens even though the ID set is the same 2 as before: position 1 had 0.6 and now
  // reads 0.
  EXPECT_EQ(GetShareRate(2, 1), 0);
  InitDistributionList(0);
}

class SlipDiscountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearMenuMasterLists();
    for (int id : {3, 5}) {
      auto c = TVesmarCategory::NewWithID(id, id == 3 ? U("カット") : U("カラー"));
      // The pointer is taken before release(), which leaves c empty. Index 0 holds category 3 and
      // index 1 category 5.
      Tech[id == 3 ? 0 : 1] = c.get();
      TechCategoryList->AddItem(c.release(), false);
    }
    auto g = TVesmarCategory::NewWithID(7, U("シャンプー"));
    Goods = g.get();
    ItemCategoryList->AddItem(g.release(), false);
  }
  void TearDown() override { ClearMenuMasterLists(); }
  TVesmarCategory* Tech[2] = {};
  TVesmarCategory* Goods = nullptr;
};

TEST_F(SlipDiscountTest, TextFormDescriptionAndTargets) {
  auto d = TVesmarDiscount::New();
  EXPECT_EQ(d->GetDescription(), U("[技術]全て[商品]全て"));
  d->DiscountRate = 15;
  // A new discount starts with every category, as the description above shows, so both lists are
  // emptied before single targets are added.
  d->ItemCategories()->Clear();
  d->TechCategories()->Clear();
  d->TechCategories()->AddItem(Tech[0], false);
  TStringList text;
  d->SaveToStrings(&text);
  // Index 4 follows the section header, ApplyTech, ApplyItem and DiscountRate. Each ID is written
  // with a comma after it, the last one too.
  EXPECT_EQ(text.Strings(4), F("TechCategories=3,"));
  EXPECT_EQ(text.Strings(5), F("ItemCategories="));
  EXPECT_EQ(d->GetDescription(), U("[技術]カット [商品]"));

  auto back = TVesmarDiscount::New();
  // An unknown ID is dropped.
  text.SetStrings(4, F("TechCategories=3,99,"));
  back->LoadFromStrings(&text);
  EXPECT_EQ(back->ApplyTo, TVesmarDiscount::akTech | TVesmarDiscount::akItem);
  EXPECT_EQ(back->DiscountRate, 15);
  ASSERT_EQ(back->TechCategories()->Count(), 1);
  EXPECT_EQ(back->TechCategories()->GetItem(0)->ID(), 3);
  // back started with full lists, so a count of 0 shows that loading replaces them and does not
  // add to them.
  EXPECT_EQ(back->ItemCategories()->Count(), 0);
  EXPECT_TRUE(back->HasTargets());
  // Both kinds, technique list empty: judged by the technique list alone.
  back->TechCategories()->Clear();
  back->ItemCategories()->AddItem(Goods, false);
  EXPECT_FALSE(back->HasTargets());
  // Goods only: judged by the goods list.
  back->ApplyTo = TVesmarDiscount::akItem;
  EXPECT_TRUE(back->HasTargets());
  back->ItemCategories()->Clear();
  EXPECT_FALSE(back->HasTargets());

  // IDs apart by blanks or tabs; the section ends at the next line with "[".
  TStringList spaced;
  spaced.SetText(F("[TVesmarDiscount]\r\nApplyTech=1\r\nApplyItem=1\r\nDiscountRate=20\r\n"
                   "TechCategories=3 5\r\n[Other]\r\nItemCategories=7\r\n"));
  auto read = TVesmarDiscount::New();
  read->LoadFromStrings(&spaced);
  EXPECT_EQ(read->TechCategories()->Count(), 2);
  // ID 7 exists in the goods master list, so it is the [Other] header that keeps it out, not the
  // dropping of unknown IDs.
  EXPECT_EQ(read->ItemCategories()->Count(), 0);
  auto copy = TVesmarDiscount::New();
  copy->Assign(read.get());
  EXPECT_EQ(copy->DiscountRate, 20);
  EXPECT_EQ(copy->ApplyTo, TVesmarDiscount::akTech | TVesmarDiscount::akItem);
  EXPECT_EQ(copy->TechCategories()->Count(), 2);
  // An empty list is copied as empty: the full goods list that copy started with is gone.
  EXPECT_EQ(copy->ItemCategories()->Count(), 0);

  TStringList headless;
  headless.Add(F("ApplyTech=1"));
  headless.Add(F("DiscountRate=10"));
  auto empty = TVesmarDiscount::New();
  empty->LoadFromStrings(&headless);
  // Without the section header the keys are not read, and the discount ends up blank instead of
  // keeping the defaults of New().
  EXPECT_EQ(empty->ApplyTo, 0);
  EXPECT_EQ(empty->DiscountRate, 0);
  EXPECT_EQ(empty->TechCategories()->Count(), 0);
  EXPECT_FALSE(empty->HasTargets());
}

TEST_F(SlipDiscountTest, AppliesToMatchingLinesOnly) {
  auto cut = TVesmarMenuItem::NewWithKind(0);
  cut->SetID(101);
  cut->Price = Currency(1234);
  cut->SetCategory(Tech[0]);
  auto color = TVesmarMenuItem::NewWithKind(0);
  color->SetID(102);
  color->Price = Currency(5000);
  color->SetCategory(Tech[1]);
  auto shampoo = TVesmarMenuItem::NewWithKind(1);
  shampoo->SetID(201);
  shampoo->Price = Currency(2000);
  shampoo->SetCategory(Goods);
  // The slip is declared after the menu items it gets bare pointers to, so it is destroyed before
  // them.
  auto slip = TVesmarSlip::New();
  slip->Techs()->AddMenu(cut.get());
  slip->Techs()->AddMenu(color.get());
  slip->Items()->AddMenu(shampoo.get());
  // Offs other than zero make an untouched line distinguishable from one that was reset.
  slip->Techs()->GetItem(1)->Off = Currency(100);
  slip->Items()->GetItem(0)->Off = Currency(50);

  auto d = TVesmarDiscount::New();
  d->DiscountRate = 15;
  d->ApplyTo = TVesmarDiscount::akTech;
  d->TechCategories()->Clear();
  d->TechCategories()->AddItem(Tech[0], false);
  // 15% of 1234 is 185.1. The result counts only what this discount gave, not the 100 and 50
  // already on the other lines.
  EXPECT_EQ(d->ApplyToSlip(slip.get()), StrToCurrDef(F("185.1"), Currency()));
  EXPECT_EQ(slip->Techs()->GetItem(0)->Off, StrToCurrDef(F("185.1"), Currency()));
  EXPECT_EQ(slip->Techs()->GetItem(1)->Off, Currency(100));  // other category
  EXPECT_EQ(slip->Items()->GetItem(0)->Off, Currency(50));   // goods not in ApplyTo
  d->ApplyTo = TVesmarDiscount::akItem;
  d->ItemCategories()->Clear();
  d->ItemCategories()->AddItem(Goods, false);
  // 15% of 2000 is 300, which replaces the earlier 50 instead of adding up to 350. The technique
  // list still holds Tech[0], but ApplyTo now leaves techniques out.
  EXPECT_EQ(d->ApplyToSlip(slip.get()), Currency(300));  // the goods line once
  EXPECT_EQ(slip->Items()->GetItem(0)->Off, Currency(300));
  slip->Techs()->Clear();
  slip->Items()->Clear();
}

}  // namespace
