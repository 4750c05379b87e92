// The analysis value records: averages and their zero cases, the customer-type breakdown of
// a group total (built from the master as it stands, summed exactly, cleared, copied), the
// analysis item's visit type and condition text, the days of a range across 29 February,
// the shop tax lookup, and the two program-wide lists.
#include "reports/VesmarAnalyzes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vesmar::test {
namespace {

// Raw() counts in 1/10000 yen, so 10 yen read back as 100000.
Currency AnalyzesYen(double value) { return Currency(value); }

class AnalyzesCustomerTypes : public ::testing::Test {
 protected:
  // TTotalDetail builds its breakdown from this program-wide list when it is created, so the types
  // have to be in place before a test calls New. The list is emptied first so that exactly these
  // three are in it.
  void SetUp() override {
    CustomerTypeList->Clear();
    for (int id : {1, 2, 3})
      CustomerTypeList->AddItem(TCustomerType::NewWithID(id, QStringLiteral("種別%1").arg(id)).release(), false);
  }
  // The list outlives the fixture; left filled, it would give group totals in later tests a
  // breakdown they do not expect.
  void TearDown() override { CustomerTypeList->Clear(); }
};

TEST(AnalyzesSalesDetail, AveragesAndClear) {
  struct Row {
    int Customers;
    double Tech, Total;
    // A count of zero or below gives 0 instead of a division. Otherwise the quotient is rounded to
    // the nearest unit: 1000 / 3 goes down to 3333333, 2000 / 3 goes up to 6666667.
    int64_t AverageTech, AverageTotal;  // raw: 1/10000 yen
  } rows[] = {{0, 5000, 6000, 0, 0},
              {-1, 5000, 6000, 0, 0},
              {1, 5000, 6000, 50000000, 60000000},
              {3, 1000, 2000, 3333333, 6666667}};  // kept to four decimals
  for (const Row& r : rows) {
    auto d = TSalesDetail::New();
    d->CustomerCount = r.Customers;
    d->TechSales = AnalyzesYen(r.Tech);
    d->TotalSales = AnalyzesYen(r.Total);
    EXPECT_EQ(d->GetAverageTechSales().Raw(), r.AverageTech) << r.Customers << " " << r.Tech;
    EXPECT_EQ(d->GetAverageSales().Raw(), r.AverageTotal) << r.Customers << " " << r.Total;
  }
  auto d = TSalesDetail::New();
  EXPECT_EQ(d->TaxType, 0) << "a new record is not cleared";
  EXPECT_EQ(d->TaxRate, 0.0);
  d->ItemSales = AnalyzesYen(10);
  d->CustomerCount = 4;
  // Clear does not lead back to the state of a new record: amounts and counts become 0, but the
  // tax type goes from 0 to 1 and the rate from 0.0 to 0.08.
  d->Clear();
  EXPECT_EQ(d->ItemSales.Raw(), 0);
  EXPECT_EQ(d->CustomerCount, 0);
  EXPECT_EQ(d->TaxType, 1);
  EXPECT_EQ(d->TaxRate, 0.08);
}

TEST_F(AnalyzesCustomerTypes, GroupTotalsByCustomerType) {
  auto t = TTotalDetail::New();
  ASSERT_EQ(t->CustomerTypes()->Count(), 3);
  EXPECT_NE(t->CustomerTypes()->GetItem(0), CustomerTypeList->GetItem(0)) << "copies of the master's types";
  EXPECT_EQ(t->CustomerTypes()->GetItem(2)->GetCaption(), QStringLiteral("種別3"));
  ASSERT_NE(t->GetCustomerTypeDetail(2), nullptr);
  EXPECT_NE(t->GetCustomerTypeDetail(1), t->GetCustomerTypeDetail(2));
  // For a type outside the breakdown the detail is null, while the count is simply 0; a caller has
  // to check the former but can use the latter directly.
  EXPECT_EQ(t->GetCustomerTypeDetail(4), nullptr);
  EXPECT_EQ(t->GetCustomerTypeCount(4), 0);
  EXPECT_EQ(t->GetCustomerTypeDetail(1)->TaxType, 0) << "the details are new, not cleared";

  // Sums over the types, money exactly; the technique customers stay as they are.
  const double tech[] = {1000.1234, 2000.0001, 0.0002};
  for (int id = 1; id <= 3; ++id) {
    TSalesDetail* d = t->GetCustomerTypeDetail(id);
    d->CustomerCount = id;
    d->TechSales = AnalyzesYen(tech[id - 1]);
    d->ItemSales = AnalyzesYen(id * 100);
    d->TotalSales = d->TechSales + d->ItemSales;
  }
  // These two are set to values the breakdown would not produce by itself for CustomerCount, so
  // that the checks after the sum show they are left alone.
  t->CustomerCount = 99;
  t->TechCount = 3;
  t->SumCustomerTypes();
  EXPECT_EQ(t->GroupCustomerCount, 6);
  EXPECT_EQ(t->GetCustomerTypeCount(3), 3);
  // 1000.1234 + 2000.0001 + 0.0002 is 3000.1237, raw 30001237. The smallest amounts are in the
  // last decimal, so any rounding on the way would show.
  EXPECT_EQ(t->TechSales.Raw(), 30001237);
  EXPECT_EQ(t->ItemSales.Raw(), 6000000);
  EXPECT_EQ(t->TotalSales.Raw(), 36001237);
  EXPECT_EQ(t->TechCount, 3);
  EXPECT_EQ(t->CustomerCount, 99);
  // The averages divide by the technique customers and by the group's customers.
  EXPECT_EQ(t->GetAverageTechSales().Raw(), 10000412);  // 3000.1237 / 3
  EXPECT_EQ(t->GetAverageSales().Raw(), 6000206);      // 3600.1237 / 6
  // The technique sales are still above zero here, so the 0 comes from the divisor check alone.
  t->TechCount = 0;
  EXPECT_EQ(t->GetAverageTechSales().Raw(), 0);

  // A copy into an owning list keeps the breakdown.
  t->SetID(5);
  TTotalDetailList list;
  // With true the list stores a copy and returns it, and t remains the test's own. The copy has
  // detail records of its own, so changing one breakdown does not touch the other.
  auto* copy = static_cast<TTotalDetail*>(list.AddItem(t.get(), true));
  ASSERT_NE(copy, t.get());
  EXPECT_EQ(copy->ID(), 5);
  EXPECT_EQ(copy->GroupCustomerCount, 6);
  EXPECT_EQ(copy->TotalSales.Raw(), 36001237);
  EXPECT_EQ(copy->GetCustomerTypeDetail(2)->TechSales.Raw(), 20000001);
  EXPECT_NE(copy->GetCustomerTypeDetail(2), t->GetCustomerTypeDetail(2));

  t->ExtraItems()->AddItem(TNumberedObject::NewWithID(1, QStringLiteral("x")).release(), false);
  // Clear empties the extra items but keeps the customer types: their details are still found
  // below, each one reset.
  t->Clear();
  EXPECT_EQ(t->GroupCustomerCount, 0);
  EXPECT_EQ(t->TotalSales.Raw(), 0);
  EXPECT_EQ(t->TaxType, 1);
  EXPECT_TRUE(t->ExtraItems()->IsEmpty());
  for (int id = 1; id <= 3; ++id) {
    EXPECT_EQ(t->GetCustomerTypeCount(id), 0) << id;
    EXPECT_EQ(t->GetCustomerTypeDetail(id)->TechSales.Raw(), 0) << id;
    EXPECT_EQ(t->GetCustomerTypeDetail(id)->TaxType, 1) << "each detail cleared " << id;
  }
}

TEST(AnalyzesTotalDetail, WithoutCustomerTypesAndFindOrAdd) {
  // FindOrAdd creates its record from the master as it is at that moment, so an empty master gives
  // a total without any breakdown.
  CustomerTypeList->Clear();
  TTotalDetailList list;
  TTotalDetail* a = list.FindOrAdd(7);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->CustomerTypes()->IsEmpty());
  EXPECT_EQ(a->GetCustomerTypeDetail(1), nullptr);
  EXPECT_EQ(a->GetCustomerTypeCount(1), 0);
  // Summing an empty breakdown is allowed and sets the group count to 0.
  a->SumCustomerTypes();
  EXPECT_EQ(a->GroupCustomerCount, 0);
  EXPECT_EQ(a->GetAverageSales().Raw(), 0) << "no customers: 0, not an error";
  // One technique customer and one customer: the totals themselves.
  a->TechCount = 1;
  a->TechSales = Currency(5000);
  a->GroupCustomerCount = 1;
  a->TotalSales = Currency(7000);
  EXPECT_EQ(a->GetAverageTechSales().Raw(), Currency(5000).Raw());
  EXPECT_EQ(a->GetAverageSales().Raw(), Currency(7000).Raw());
  EXPECT_EQ(a->ID(), 7);
  EXPECT_EQ(a->TaxType, 0);
  // A known ID returns the existing record, so the pointer is the same and the list does not grow.
  EXPECT_EQ(list.FindOrAdd(7), a);
  EXPECT_EQ(list.Count(), 1);
  TTotalDetail* b = list.FindOrAdd(3);
  EXPECT_EQ(list.Count(), 2);
  // The list keeps the order of adding and does not sort by ID: 3 comes after 7.
  EXPECT_EQ(list.GetItem(1), b) << "appended";
}

class AnalyzesItems : public ::testing::Test {
 protected:
  AnalyzesItems() {
    Hair = TVisitType::NewWithID(1, QStringLiteral("ヘア"));
    Nail = TVisitType::NewWithID(2, QStringLiteral("ネイル"));
    const char* names[] = {"カット", "カラー", "パーマ", "ジェル"};
    for (int i = 0; i < 4; ++i) {
      Categories.push_back(TVesmarLargeCategory::NewWithID(i + 1, QString::fromUtf8(names[i])));
      // Categories 1 to 3 belong to Hair and 4 to Nail. Only a plain pointer is stored, so the
      // fixture has to keep the visit types alive.
      Categories.back()->VisitType = i < 3 ? Hair.get() : Nail.get();
    }
  }
  // IDs start at 1 and the vector at 0. There is no range check, so only 1 to 4 may be passed.
  TVesmarLargeCategory* C(int id) const { return Categories[static_cast<size_t>(id - 1)].get(); }
  // Members are destroyed in reverse order, so the categories declared below go before the visit
  // types they point to.
  std::unique_ptr<TVisitType> Hair, Nail;
  std::vector<std::unique_ptr<TVesmarLargeCategory>> Categories;
};

TEST_F(AnalyzesItems, VisitTypeFollowsTheFirstCategory) {
  auto item = TLargeCategoryAnalyzeItem::New();
  EXPECT_EQ(item->ID(), -1);
  EXPECT_TRUE(item->AddTotal);
  EXPECT_FALSE(item->IsDouble || item->IsOr);
  EXPECT_EQ(item->VisitType, nullptr);
  // The first category added to an empty condition sets the visit type; later additions do not
  // change it.
  item->Categories()->AddItem(C(4), false);
  EXPECT_EQ(item->VisitType, Nail.get());
  item->Categories()->AddItem(C(1), false);
  EXPECT_EQ(item->VisitType, Nail.get()) << "a set visit type stays";
  // This removes the Nail category and leaves only a Hair one, yet the visit type stays. Only an
  // empty list resets it to null, after which the next category added sets it anew.
  item->Categories()->Delete(0);
  EXPECT_EQ(item->VisitType, Nail.get()) << "still not empty";
  item->Categories()->Clear();
  EXPECT_EQ(item->VisitType, nullptr);
  item->Categories()->AddItem(C(2), false);
  EXPECT_EQ(item->VisitType, Hair.get());
  // The item holds its categories by reference, so they must still be readable once it is gone.
  item.reset();
  EXPECT_EQ(C(2)->GetCaption(), QStringLiteral("カラー")) << "the categories are not the item's";
}

TEST_F(AnalyzesItems, ConditionTextAndSingleCategory) {
  struct Row {
    std::vector<int> Targets;
    std::vector<int> Omitted;
    bool IsDouble;
    bool IsOr;
    // Target names are joined by "＆", the "2つ以上" note follows if IsDouble is set, and then come
    // the omitted names, each with a blank after it. That part starts with a blank even when there
    // are no targets. IsOr does not change the text.
    const char* Text;
    // True only for exactly one target with nothing omitted and neither flag set.
    bool Single;
  } rows[] = {
      {{1, 2}, {}, false, false, "カット＆カラー", false},
      {{1, 2}, {3}, true, false, "カット（2つ以上） （除外：パーマ ）", false},
      {{1, 2}, {}, false, true, "カット＆カラー", false},
      {{1}, {}, false, false, "カット", true},
      {{1}, {}, true, false, "カット（2つ以上）", false},
      {{1}, {}, false, true, "カット", false},
      {{1}, {3}, false, false, "カット （除外：パーマ ）", false},
      {{}, {3, 4}, false, false, " （除外：パーマ ジェル ）", false},
      {{}, {}, false, false, "", false},
  };
  for (const Row& r : rows) {
    auto item = TLargeCategoryAnalyzeItem::New();
    for (int id : r.Targets) item->Categories()->AddItem(C(id), false);
    for (int id : r.Omitted) item->OmitCategories()->AddItem(C(id), false);
    item->IsDouble = r.IsDouble;
    item->IsOr = r.IsOr;
    EXPECT_EQ(item->GetConditionText(), QString::fromUtf8(r.Text)) << r.Text;
    EXPECT_EQ(item->IsSingleCategory(), r.Single) << r.Text;
  }
}

TEST_F(AnalyzesItems, AssignCopiesTheConditionByReference) {
  auto source = TLargeCategoryAnalyzeItem::NewWithID(4, QStringLiteral("カラー系"));
  source->Categories()->AddItem(C(4), false);
  source->Categories()->AddItem(C(2), false);
  // Leaves a Hair category under the visit type Nail, so that the copy shows whether the visit
  // type was taken over or worked out again from the categories.
  source->Categories()->Delete(0);  // the visit type of the removed first category stays
  source->OmitCategories()->AddItem(C(3), false);
  source->IsDouble = true;
  source->IsOr = true;
  source->AddTotal = false;
  TLargeCategoryAnalyzeItemList list;
  auto* copy = static_cast<TLargeCategoryAnalyzeItem*>(list.AddItem(source.get(), true));
  EXPECT_EQ(copy->ID(), 4);
  EXPECT_EQ(copy->GetCaption(), QStringLiteral("カラー系"));
  ASSERT_EQ(copy->Categories()->Count(), 1);
  // The copied list points to the same category objects; only the list itself is separate.
  EXPECT_EQ(copy->Categories()->GetItem(0), C(2));
  EXPECT_EQ(copy->OmitCategories()->GetItem(0), C(3));
  EXPECT_TRUE(copy->IsDouble && copy->IsOr);
  EXPECT_FALSE(copy->AddTotal);
  EXPECT_EQ(copy->VisitType, Nail.get()) << "the source's visit type, not the first category's";
  copy->Categories()->Clear();
  EXPECT_EQ(source->Categories()->Count(), 1) << "lists of its own";

  // Assigned onto an item with a condition of its own: that condition is replaced.
  auto target = TLargeCategoryAnalyzeItem::New();
  target->Categories()->AddItem(C(1), false);
  target->OmitCategories()->AddItem(C(4), false);
  // Counts of 1 afterwards show that the target's old categories were dropped before the new ones
  // were added.
  target->Assign(source.get());
  ASSERT_EQ(target->Categories()->Count(), 1);
  EXPECT_EQ(target->Categories()->GetItem(0), C(2));
  ASSERT_EQ(target->OmitCategories()->Count(), 1);
  EXPECT_EQ(target->OmitCategories()->GetItem(0), C(3));
}

TEST(AnalyzesDays, RangeAcrossTheLeapDay) {
  TDateItemList days;
  // Days are counted by calendar date, not by elapsed time. The start is at noon, so the fourth
  // item lies at noon on 1 March, later than the given end at midnight, and is still included.
  days.BuildRange(EncodeDate(2024, 2, 27) + 0.5, EncodeDate(2024, 3, 1));
  ASSERT_EQ(days.Count(), 4);
  // The ID is the date written as the number yyyymmdd, so 29 February 2024 is 20240229.
  const int ids[] = {20240227, 20240228, 20240229, 20240301};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(days.GetItem(i)->ID(), ids[i]) << i;
    EXPECT_EQ(days.GetItem(i)->Date, EncodeDate(2024, 2, 27) + 0.5 + i) << "the start's time kept";
  }
  EXPECT_EQ(days.GetItem(2)->Day, 29);
  EXPECT_EQ(days.GetItem(3)->Month, 3);
  EXPECT_EQ(days.GetItem(3)->Year, 2024);
  EXPECT_EQ(days.GetItem(2)->GetCaption(), QStringLiteral("2024/02/29"));
  // The caption is made from the format when it is asked for, so a change takes effect without
  // rebuilding the list.
  days.GetItem(2)->DisplayFormat = QStringLiteral("m/d");
  EXPECT_EQ(days.GetItem(2)->GetCaption(), QStringLiteral("2/29"));
  EXPECT_EQ(days.FindByID(20240229), days.GetItem(2));
  EXPECT_EQ(days.FindByID(20240302), nullptr);
  // The search compares the day only: a time of 0.9 finds the item kept at 0.5.
  EXPECT_EQ(days.FindByDate(EncodeDate(2024, 3, 1) + 0.9), days.GetItem(3));
  EXPECT_EQ(days.FindByDate(EncodeDate(2024, 2, 26)), nullptr);
  EXPECT_EQ(days.StartDate, EncodeDate(2024, 2, 27) + 0.5);
  EXPECT_EQ(days.EndDate, EncodeDate(2024, 3, 1));

  // Building again replaces the earlier days, so the same list can be reused for another range.
  days.BuildRange(EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 1));
  ASSERT_EQ(days.Count(), 1) << "an end before the start: the start alone";
  EXPECT_EQ(days.GetItem(0)->ID(), 20240305);
  // An end late on the start's own day adds no second day.
  days.BuildRange(EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 5) + 0.99);
  EXPECT_EQ(days.Count(), 1);
  EXPECT_EQ(TDateItem::NewForDate(EncodeDate(1, 1, 1) - 1)->ID(), 0) << "no yyyymmdd before the year 1";
  EXPECT_EQ(TDateItem::NewForDate(EncodeDate(1, 1, 1))->ID(), 10101);
  EXPECT_EQ(TDateItem::NewForDate(EncodeDate(9999, 12, 31))->ID(), 99991231);
  // Made for another date first, so that both the ID and the date have to come from Assign.
  auto copy = TDateItem::NewForDate(0);
  copy->Assign(days.GetItem(0));
  EXPECT_EQ(copy->ID(), 20240305) << "a copy keeps its key";
  EXPECT_EQ(copy->Date, EncodeDate(2024, 3, 5));
}

TEST(AnalyzesShopTax, UnlistedAndListedShops) {
  TShopTaxInfoList list;
  auto info = TShopTaxInfo::NewWithID(2, QString());
  EXPECT_EQ(info->TaxType, 0) << "no tax until the shop's is read";
  EXPECT_EQ(info->TaxRate, 0.0);
  info->TaxType = 2;
  info->TaxRate = 0.1;
  list.AddItem(info.release(), false);
  // Filled with 9 so that the zeros below prove that GetTaxInfo writes both results even when it
  // returns false for an unlisted shop.
  uint8_t type = 9;
  double rate = 9;
  EXPECT_FALSE(list.GetTaxInfo(1, type, rate));
  EXPECT_EQ(type, 0);
  EXPECT_EQ(rate, 0.0);
  EXPECT_TRUE(list.GetTaxInfo(2, type, rate));
  EXPECT_EQ(type, 2);
  EXPECT_EQ(rate, 0.1);
}

TEST(AnalyzesProgramLists, ExistEmptyAndOwnTheirRecords) {
  ASSERT_NE(LargeCategoryAnalyzeItemList, nullptr);
  ASSERT_NE(CycleList, nullptr);
  EXPECT_TRUE(LargeCategoryAnalyzeItemList->OwnsObjects());
  EXPECT_TRUE(CycleList->OwnsObjects());
  auto cycle = TCycle::NewWithID(3, QStringLiteral("1ヶ月"));
  cycle->MaxDays = 31;
  // Added as a copy, so cycle still owns its record and the later Clear frees only the list's one.
  CycleList->AddItem(cycle.get(), true);
  EXPECT_EQ(CycleList->GetItem(0)->MaxDays, 31);
  // The list is shared by the whole program, so the test takes its entry out again.
  CycleList->Clear();
  EXPECT_TRUE(LargeCategoryAnalyzeItemList->IsEmpty());
}

}  // namespace
}  // namespace vesmar::test
