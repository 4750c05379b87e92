// The team totals and the team target storage on a real data folder seeded month by month:
// the technique-type table, the staff, customer-type, generation and reason counts, the
// totals captioned from the masters, the shop rates, the averages and the actual figures of
// the team chart; targets stored, replaced and read back.

#include "scores/team/GVXTestFolder.h"

#include "reports/VesmarAnalyzes.h"
#include "scores/model/QaScoreClasses.h"
#include "scores/model/VesmarGVXClasses.h"
#include "scores/team/VesmarGVXDm.h"

#include "platform/rtl/DateUtils.h"

using namespace vesmar::test;

namespace {

// Each test writes rows through F, calls one or more loads of Dm for a shop range and a date
// range, and compares the result with sums worked out from the inserted rows. Figures are mostly
// chosen so that a row wrongly included or left out changes the sum.
class GVXTotals : public ::testing::Test {
 protected:
  // Midnight at the start of the day. A fraction added to it is a time of day: May(31) + 0.75 is
  // 18:00 on the 31st.
  TDateTime May(int day) const { return EncodeDate(2024, 5, day); }
  // Reads an item by its Japanese name. The const_cast is needed because GetValue is called on a
  // const score's list. The -999 passed along is a figure no test expects, so it cannot be
  // mistaken for a real zero.
  long double Value(const TQaScore& score, const char* name) const {
    return const_cast<TQaScoreItemList*>(score.Items())->GetValue(QString::fromUtf8(name), false, -999);
  }

  // SaveTarget's LastUpdate is compared with exactly this time, so changing it means changing the
  // target tests too.
  FixedClock Clock{EncodeDateTime(2024, 6, 3, 9, 30, 0, 0)};
  TGVXTestFolder F;
  // Fetched after F has been constructed, because members are initialised in the order they are
  // declared. The fixture does not delete it.
  TDModuleGVX* Dm = GetDModuleGVX();
};

}  // namespace

// Which technique-type rows a slip counts in, by the line counts of its cut, colour, perm and
// treatment columns (the [GVX] defaults 1 to 4); each slip's sales identify it in the sums.
TEST_F(GVXTotals, TechniqueTypesClassifySlipsByTheirLargeCategories) {
  struct Row {
    const char* Name;
    QVariant Cut, Color, Perm, Treatment;
    int InRows;  // bit n-1 for row n
  };
  // Colour and perm together count only in row 4, with or without a cut; a cut counts in row 1
  // only when there is neither colour nor perm. Treatment is counted besides the others, so
  // "colour and treatment" has the bits of rows 2 and 5.
  const Row rows[] = {
      {"cut only", 1, 0, 0, 0, 0b00001},
      {"cut and colour", 2, 1, 0, 0, 0b00010},
      {"colour and perm", 0, 1, 2, 0, 0b01000},
      {"perm only", 0, 0, 1, 0, 0b00100},
      {"cut and perm", 1, 0, 1, 0, 0b00100},
      {"colour, perm and cut", 1, 1, 1, 0, 0b01000},
      {"treatment only", 0, 0, 0, 1, 0b10000},
      {"colour and treatment", 0, 3, 0, 1, 0b10010},
      {"no large category", 0, 0, 0, 0, 0},
      {"empty columns", QVariant(), QVariant(), QVariant(), QVariant(), 0},
  };
  int slip = 0;
  for (const Row& r : rows) {
    // Each slip gets its own power of two, so a sum shows exactly which slips went into it. The
    // increment also makes slip the number and the day: the first row is slip 1 on 1 May with
    // sales of 1, the second is slip 2 with 2.
    const int tech = 1 << slip++;
    F.Slip(3, slip, May(slip), {{"LargeTechCategory_01", r.Cut}, {"LargeTechCategory_02", r.Color},
                                  {"LargeTechCategory_03", r.Perm}, {"LargeTechCategory_04", r.Treatment},
                                  {"TechSalesWithoutTax", tech}, {"ItemSalesWithoutTax", 3 * tech},
                                  {"TotalSalesWithoutTax", 4 * tech}});
  }
  // Another shop and the next month stay out.
  F.Slip(4, 1, May(2), {{"LargeTechCategory_01", 1}, {"TechSalesWithoutTax", 1 << 20}});
  // The two slips that must stay out carry 2^20 and 2^21, far above the 1023 that the ten rows add
  // up to, so either one leaking in is plain to see.
  F.Slip(3, 99, EncodeDate(2024, 6, 1), {{"LargeTechCategory_01", 1}, {"TechSalesWithoutTax", 1 << 21}});

  TGVXTotalList list(true);
  list.FindOrAdd(9, true);  // emptied first
  Dm->LoadTechTypeTotals(3, 3, May(1), May(31), &list, true);
  // Five rows also prove that the row with ID 9, added before the load, is gone.
  ASSERT_EQ(list.Count(), 5);
  const char* captions[] = {"カット客", "カラー客", "パーマ客", "パーマ＆カラー客", "トリートメント客"};
  for (int id = 1; id <= 5; ++id) {
    SCOPED_TRACE(id);
    const TGVXTotal* t = list.FindByID(id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetCaption(), QString::fromUtf8(captions[id - 1]));
    // The expected figures are built from the bits in InRows. Row 2 takes the second and the
    // eighth slip: 2 customers, technique 2 + 128 = 130, goods 390 and total 520.
    int count = 0, tech = 0;
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i)
      if (rows[i].InRows & (1 << (id - 1))) ++count, tech += 1 << i;
    EXPECT_EQ(t->CustomerCount, count);
    EXPECT_EQ(t->TechSales, Currency(tech));
    EXPECT_EQ(t->ItemSales, Currency(3 * tech));
    EXPECT_EQ(t->TotalSales, Currency(4 * tech));
  }
  // Without treatment, four rows; the columns follow the settings.
  Dm->LoadTechTypeTotals(3, 3, May(1), May(31), &list, false);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.FindByID(5), nullptr);
  // Two slips have the treatment column filled, but one also has colour and stays in the colour
  // row. Only "treatment only" is left for the cut row, hence a count of 1.
  Environment->GVX.LargeTechCategoryOfCut = 4;  // the treatment column as cut
  Dm->LoadTechTypeTotals(3, 3, May(1), May(31), &list, false);
  EXPECT_EQ(FOUND(list.FindByID(1))->CustomerCount, 1) << "treatment only";
}

// Settings 0 and 12 are the ends of the accepted range. The values just outside, -1 and 13, must
// raise an error instead of reading another column or giving zeros.
TEST_F(GVXTotals, ALargeCategorySettingOutsideTheColumnsIsRefused) {
  // One slip fills both end columns, so with either valid setting it lands in the colour row with
  // a count of 1.
  F.Slip(3, 1, May(1), {{"LargeTechCategory_00", 1}, {"LargeTechCategory_12", 1}});
  TGVXTotalList list(true);
  struct Row {
    int Setting;
    bool Valid;
  };
  for (const Row& r : {Row{0, true}, Row{12, true}, Row{-1, false}, Row{13, false}}) {
    SCOPED_TRACE(r.Setting);
    Environment->GVX.LargeTechCategoryOfColor = r.Setting;
    if (r.Valid) {
      Dm->LoadTechTypeTotals(3, 3, May(1), May(31), &list, false);
      EXPECT_EQ(FOUND(list.FindByID(2))->CustomerCount, 1);
    } else {
      // Written as try and catch because the message is checked too: it has to name the section
      // and the key that the user must correct.
      try {
        Dm->LoadTechTypeTotals(3, 3, May(1), May(31), &list, false);
        ADD_FAILURE() << "no error";
      } catch (const EGVXSettingError& e) {
        EXPECT_TRUE(e.Message().contains(u"[GVX] LargeTechCategoryOfColor"_qs)) << e.what();
      }
      TGVXTarget actual;
      // The actual figures read the same setting and have to refuse it in the same way.
      EXPECT_THROW(Dm->LoadActual(3, 3, May(1), May(31), &actual), EGVXSettingError);
    }
  }
}

// The same slips are read twice: as a monthly score over shops 3 and 4, and as a total over shop 3
// alone. The slips of 30 April and 1 June carry 100000 each, so a wrong month border shows at
// once.
TEST_F(GVXTotals, MonthlyScoreAndTotalOfTheSlips) {
  // The month runs from its first day to the end of its last (a slip with a time of day too).
  F.Slip(3, 1, EncodeDate(2024, 4, 30), {{"TechSalesWithoutTax", 100000}});
  F.Slip(3, 2, May(1), {{"TechSalesWithoutTax", 6000}, {"ItemSalesWithoutTax", 1500}, {"TotalSalesWithoutTax", 7500},
                        {"Tax", 750}, {"TotalSalesWithTax", 8250}, {"TechCount", 2}});
  // The goods sales are left empty and must add nothing, and the tax has a half to prove that
  // fractions survive the sum. TechCount is a stored 0, as opposed to the empty one of slip 6.
  F.Slip(3, 3, May(31), {{"TechSalesWithoutTax", 3000}, {"TotalSalesWithoutTax", 3000}, {"Tax", 300.5},
                         {"TotalSalesWithTax", 3300.5}, {"TechCount", 0}});
  // At 18:00 on the last day this slip would be lost if the period ended at midnight on the 31st.
  // It belongs to shop 4, so it counts in the score but not in the total below.
  F.Slip(4, 4, May(31) + 0.75, {{"TechSalesWithoutTax", 2000}, {"ItemSalesWithoutTax", 500}, {"TotalSalesWithoutTax", 2500},
                         {"TechCount", 1}});
  F.Slip(3, 5, EncodeDate(2024, 6, 1), {{"TechSalesWithoutTax", 100000}});
  F.Slip(3, 6, May(20));  // nothing stored but the slip: no technique

  TQaScore score;
  // Slips 2, 3, 4 and 6 count. Technique is 6000 + 3000 + 2000 = 11000, goods 1500 + 500 = 2000.
  // The sales per customer divide technique by all four slips, including those without technique;
  // LoadActual divides differently.
  Dm->LoadMonthlyScore(2024, 5, 3, 4, &score);
  EXPECT_EQ(Value(score, "総客数"), 4);
  EXPECT_EQ(Value(score, "技術売上"), 11000);
  EXPECT_EQ(Value(score, "店販売上"), 2000);
  EXPECT_EQ(Value(score, "総売上"), 13000);
  EXPECT_NEAR(static_cast<double>(Value(score, "客単価")), 11000.0 / 4, 1e-9);
  // A month without slips: zeros, no error.
  TQaScore empty;
  // With no slips the divisor of 客単価 is zero, and the item must still come out as 0.
  Dm->LoadMonthlyScore(2024, 7, 3, 4, &empty);
  for (const char* item : {"総客数", "技術売上", "店販売上", "総売上", "客単価"}) EXPECT_EQ(Value(empty, item), 0) << item;

  auto total = TGVXTotal::New();
  // Shop 3 alone leaves slips 2, 3 and 6, so technique is 9000 and the total 7500 + 3000 = 10500.
  Dm->LoadTotal(3, 3, May(1), May(31), total.get());
  EXPECT_EQ(total->CustomerCount, 3);
  EXPECT_EQ(total->GroupCustomerCount, 3);
  EXPECT_EQ(total->TechSales, Currency(9000));
  EXPECT_EQ(total->ItemSales, Currency(1500));
  EXPECT_EQ(total->TotalSales, Currency(10500));
  // Raw currency values count ten-thousandths: 750 + 300.5 = 1050.5 is 10505000, and 8250 + 3300.5
  // = 11550.5 is 115505000.
  EXPECT_EQ(total->Tax, Currency::FromRaw(10505000));
  EXPECT_EQ(total->TotalSalesWithTax, Currency::FromRaw(115505000));
  EXPECT_EQ(total->TechCount, 1) << "slips whose TechCount is not 0";
}

// Staff rows are joined from two tables, visits and approaches. A claim removes a visit from the
// customer count and the sales, while approaches on the same slip number still count.
TEST_F(GVXTotals, StaffTotalsSkipClaimedVisitsButCountApproaches) {
  const auto visit = [&](int slip, QVariant staff, int tech, int item, QVariant claim) {
    F.Insert("Slip_V", {{"ShopID", 3}, {"SlipID", slip}, {"Date", May(10)}, {"VisitTypeID", 1}, {"StaffID", staff},
                        {"TechSalesWithoutTax", tech}, {"ItemSalesWithoutTax", item}, {"IsClaim", claim}});
  };
  // For staff member 6 visits 1 and 3 count: technique 5000 + 3000 = 8000, goods 1000 + 500 =
  // 1500. An empty claim mark must act like 0; a plain comparison with 0 in SQL would drop the
  // empty one.
  visit(1, 6, 5000, 1000, 0);
  visit(2, 6, 7000, 0, 1);  // a claim
  visit(3, 6, 3000, 500, QVariant());  // not marked either way: no claim
  visit(4, 5, 4000, 0, 0);
  // An empty staff ID and a 0 both mean nobody. Their 9000 each must not produce a row.
  visit(5, QVariant(), 9000, 0, 0);  // no staff member
  visit(6, 0, 9000, 0, 0);
  const auto approach = [&](int slip, int staff, int type, int count, int sales) {
    F.Insert("Slip_Ap", {{"ShopID", 3}, {"SlipID", slip}, {"Date", May(10)}, {"ItemType", type}, {"StaffID", staff},
                         {"CategoryID", 10}, {"ApCount", count}, {"ApSales", sales}});
  };
  // Technique approaches of member 6 add up to 2 + 1 = 3 and 3000 + 500 = 3500; the goods approach
  // stays apart with 1 and 1200.
  approach(1, 6, 0, 2, 3000);
  approach(2, 6, 1, 1, 1200);  // on the claimed slip
  approach(3, 6, 0, 1, 500);
  approach(4, 2, 1, 4, 800);  // a member with approaches only

  TGVXTotalList list(true);
  list.FindOrAdd(99, true);  // a row of an earlier load goes
  Dm->LoadStaffTotals(3, 3, May(1), May(31), &list);
  // The rows are members 2, 5 and 6. Member 2 has no visit at all, so a load that started from the
  // visits alone would miss that row.
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetItem(0)->ID(), 2) << "sorted by ID";
  EXPECT_EQ(list.GetItem(1)->ID(), 5);
  const TGVXTotal* six = list.GetItem(2);
  EXPECT_EQ(six->ID(), 6);
  EXPECT_EQ(six->CustomerCount, 2);
  EXPECT_EQ(six->TechSales, Currency(8000));
  EXPECT_EQ(six->ItemSales, Currency(1500));
  EXPECT_EQ(six->TotalSales, Currency(9500));
  EXPECT_EQ(six->TechApCount, 3);
  EXPECT_EQ(six->TechApSales, Currency(3500));
  EXPECT_EQ(six->ItemApCount, 1);
  EXPECT_EQ(six->ItemApSales, Currency(1200));
  const TGVXTotal* two = list.GetItem(0);
  EXPECT_EQ(two->CustomerCount, 0);
  EXPECT_EQ(two->ItemApCount, 4);
  EXPECT_EQ(two->TechApCount, 0);

  // The approach page's rows: type 0 technique, any other goods; the category rows only
  // technique approaches.
  Dm->LoadApproachStaffTotals(3, 3, May(1), May(31), &list);
  // Member 5 has visits but no approaches, so the same list shrinks from three rows to two.
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(FOUND(list.FindByID(6))->TechApSales, Currency(3500));
  EXPECT_EQ(FOUND(list.FindByID(6))->ItemApSales, Currency(1200));
  EXPECT_EQ(FOUND(list.FindByID(2))->GetCaption(), u"???"_qs);
  // Only the two approaches of type 0 in category 10 are summed. The goods approaches of the same
  // category add neither to this row's count nor to its sales.
  Dm->LoadApproachCategoryTotals(3, 3, May(1), May(31), &list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetItem(0)->GetCaption(), u"カット"_qs);
  EXPECT_EQ(list.GetItem(0)->TechApCount, 3);
  EXPECT_EQ(list.GetItem(0)->TechApSales, Currency(3500));
  EXPECT_EQ(list.GetItem(0)->ItemApCount, 0);
}

// Counts are written to the Tag of entries already in the list; the loads add no entries. The
// returned figure is the number of different stored values found, an empty one included, not the
// number of slips.
TEST_F(GVXTotals, CountsGoToTheTagsOfTheMasterEntries) {
  struct SlipRow {
    QVariant Generation, Reason, Type;
  };
  // Generation 7 and reason 9 are not in the masters, and some cells are empty, so each list meets
  // both an unknown ID and a missing one.
  const SlipRow slips[] = {{1, 1, 1}, {1, 1, 2}, {2, 2, 1}, {7, 9, 1}, {QVariant(), 9, 3}, {0, QVariant(), 2},
                           {2, 1, QVariant()}};
  int id = 0;
  for (const SlipRow& s : slips) {
    ++id;
    F.Slip(3, id, May(3), {{"GenerationID", s.Generation}, {"ReasonID", s.Reason}, {"CustomerTypeID", s.Type},
                             {"TechSalesWithoutTax", 1000 * id}, {"TotalSalesWithoutTax", 1000 * id}});
  }

  TGenerationList generations(true);
  generations.AssignItems(GenerationList);
  // An old tag that the load must overwrite: adding to it would give 52 instead of 2.
  FOUND(generations.FindByID(1))->Tag = 50;
  // Seven slips hold the generations 1, 2, 7, empty and 0, which makes five different values.
  EXPECT_EQ(Dm->LoadGenerationCounts(3, 3, May(1), May(31), &generations), 5);
  EXPECT_EQ(FOUND(generations.FindByID(1))->Tag, 2);
  EXPECT_EQ(FOUND(generations.FindByID(2))->Tag, 2);
  EXPECT_EQ(FOUND(generations.FindByID(0))->Tag, 3) << "不明: its own slip, generation 7 and none";
  // A period without slips clears every tag.
  EXPECT_EQ(Dm->LoadGenerationCounts(3, 3, May(20), May(25), &generations), 0);
  for (const TNumberedObject* g : generations) EXPECT_EQ(g->Tag, 0) << g->ID();
  // Without a list there is nothing to fill, and the result is 0 instead of an error.
  EXPECT_EQ(Dm->LoadGenerationCounts(3, 3, May(1), May(31), nullptr), 0);
  // One slip of a generation the list lacks is enough.
  F.Slip(4, 1, May(3), {{"GenerationID", 7}});
  // The single slip has the unlisted generation 7. It is one value found, and its count goes to
  // the entry with ID 0, whose former tag is gone.
  EXPECT_EQ(Dm->LoadGenerationCounts(4, 4, May(1), May(31), &generations), 1);
  EXPECT_EQ(FOUND(generations.FindByID(0))->Tag, 1);

  // Reasons by customer mode; reasons the list lacks (9, none) only raise the unknown count.
  struct Mode {
    int Mode;
    int Reason1, Reason2, Unknown;
  };
  // In all modes the slips split by customer type 1 or not. New customers are slips 1, 3 and 4,
  // giving reasons 1, 2 and one unknown. The others are 2, 5, 6 and 7: reason 1 twice and two
  // unknown. Slip 7 has no customer type and falls among the others.
  for (const Mode& m : {Mode{gcmAll, 3, 1, 3}, Mode{gcmNewCustomers, 1, 1, 1}, Mode{gcmOtherCustomers, 2, 0, 2}}) {
    SCOPED_TRACE(m.Mode);
    TNumberedList reasons(true);
    reasons.AssignItems(ReasonList);
    FOUND(reasons.FindByID(2))->Tag = 40;
    // A negative start shows that the load sets the unknown count and does not add to it.
    int unknown = -5;
    Dm->LoadReasonCounts(3, 3, May(1), May(31), m.Mode, &reasons, unknown);
    EXPECT_EQ(FOUND(reasons.FindByID(1))->Tag, m.Reason1);
    EXPECT_EQ(FOUND(reasons.FindByID(2))->Tag, m.Reason2);
    EXPECT_EQ(unknown, m.Unknown);
    EXPECT_EQ(reasons.Count(), 2) << "no entry added";
  }
  TNumberedList reasons(true);
  reasons.AssignItems(ReasonList);
  int unknown = 0;
  // The new customers' reasons are 1, 2 and 9, so three values are found although only two have an
  // entry in the list.
  EXPECT_EQ(Dm->LoadNewCustomerReasonCounts(3, 3, May(1), May(31), &reasons, unknown), 3);
  EXPECT_EQ(FOUND(reasons.FindByID(1))->Tag, 1);
  EXPECT_EQ(unknown, 1);

  TCustomerTypeList types(true);
  types.AssignItems(CustomerTypeList);
  // Types 1, 2, 3 and the empty one make four values. The slip without a type raises no tag, so
  // the tags add up to 6 of the 7 slips.
  EXPECT_EQ(Dm->LoadCustomerTypeCounts(3, 3, May(1), May(31), &types), 4);
  EXPECT_EQ(FOUND(types.FindByID(1))->Tag, 3);
  EXPECT_EQ(FOUND(types.FindByID(2))->Tag, 2);
  EXPECT_EQ(FOUND(types.FindByID(3))->Tag, 1);
  EXPECT_EQ(Dm->LoadCustomerTypeCounts(3, 3, May(20), May(25), &types), 0);
  for (const TNumberedObject* t : types) EXPECT_EQ(t->Tag, 0) << t->ID();
  EXPECT_EQ(Dm->LoadCustomerTypeCounts(3, 3, May(1), May(31), nullptr), 0);
  // A null list still resets unknown, which held 1 from the call before.
  EXPECT_EQ(Dm->LoadReasonCounts(3, 3, May(1), May(31), gcmAll, nullptr, unknown), 0);
  EXPECT_EQ(unknown, 0);

  // The customer-type parts of a total: types without slips keep what they held.
  auto detail = TTotalDetail::New();
  // Unlike the tags above, a part without slips is not cleared. A caller that reuses a detail for
  // another period keeps the old figures of such types.
  detail->GetCustomerTypeDetail(3)->CustomerCount = 77;
  // Moves slip 5 from type 3 to type 1, which leaves type 3 without a slip and keeps its 77 in
  // place.
  F.Folder.Exec(u"UPDATE Slip_R SET CustomerTypeID=1 WHERE CustomerTypeID=3"_qs);
  // Type 8 is in no master list; its slip must neither stop the load nor slip into one of the
  // checked parts.
  F.Slip(3, 50, May(4), {{"CustomerTypeID", 8}, {"TechSalesWithoutTax", 1}});
  Dm->LoadCustomerTypeTotals(3, 3, May(1), May(31), detail.get());
  // Type 1 now has slips 1, 3, 4 and 5, so four customers and 13000.
  EXPECT_EQ(detail->GetCustomerTypeDetail(1)->CustomerCount, 4);
  EXPECT_EQ(detail->GetCustomerTypeDetail(1)->TechSales, Currency(1000 + 3000 + 4000 + 5000));
  EXPECT_EQ(detail->GetCustomerTypeDetail(1)->TotalSales, Currency(13000));
  EXPECT_EQ(detail->GetCustomerTypeDetail(2)->CustomerCount, 2);
  EXPECT_EQ(detail->GetCustomerTypeDetail(2)->TechSales, Currency(2000 + 6000));
  EXPECT_EQ(detail->GetCustomerTypeDetail(3)->CustomerCount, 77);
}

TEST_F(GVXTotals, TotalRowsAreCaptionedFromTheMastersAndKeysBelowOneGiveNone) {
  F.Folder.AddStaff(5, u"山田"_qs)->FirstName = u"花子"_qs;
  F.Slip(3, 1, May(2), {{"IntroducedStaffID", 5}, {"TotalSalesWithoutTax", 4000}});
  F.Slip(3, 2, May(2), {{"IntroducedStaffID", 5}, {"TotalSalesWithoutTax", 6000}});
  F.Slip(3, 3, May(2), {{"IntroducedStaffID", 99}, {"TotalSalesWithoutTax", 1000}});
  F.Slip(3, 4, May(2), {{"IntroducedStaffID", 0}, {"TotalSalesWithoutTax", 1000}});
  F.Slip(3, 5, May(2));
  TGVXTotalList list(true);
  Dm->LoadIntroducerTotals(3, 3, May(1), May(31), &list);
  // Introducers 5 and 99 remain; the slips with 0 and with nothing stored are dropped. Member 5
  // has 4000 + 6000 = 10000 from two slips.
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(FOUND(list.FindByID(5))->GetCaption(), u"山田 花子"_qs);
  EXPECT_EQ(FOUND(list.FindByID(5))->CustomerCount, 2);
  EXPECT_EQ(FOUND(list.FindByID(5))->TotalSales, Currency(10000));
  EXPECT_EQ(FOUND(list.FindByID(99))->GetCaption(), u"???"_qs);

  // Goods lines differ in number within a slip, so slip 2 can hold two of them.
  const auto goods = [&](int slip, int no, int item, QVariant staff, int count, int sales) {
    F.Insert("Slip_I", {{"ShopID", 3}, {"SlipID", slip}, {"No", no}, {"Date", May(2)}, {"ItemID", item},
                        {"StaffID", staff}, {"Count", count}, {"SalesWithoutTax", sales}});
  };
  goods(1, 1, 500, 5, 2, 3000);
  goods(2, 1, 500, 6, 1, 1500);
  goods(2, 2, 777, 5, 3, 900);  // no menu record
  // The same list is passed on from load to load. Two rows after each one also prove that the
  // introducers' rows did not stay behind.
  Dm->LoadItemTotals(3, 3, May(1), May(31), &list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(FOUND(list.FindByID(500))->GetCaption(), u"シャンプー"_qs);
  // CustomerCount holds pieces sold here, not customers: 2 + 1 = 3 for item 500.
  EXPECT_EQ(FOUND(list.FindByID(500))->CustomerCount, 3) << "the quantity";
  EXPECT_EQ(FOUND(list.FindByID(500))->TotalSales, Currency(4500));
  EXPECT_EQ(FOUND(list.FindByID(777))->GetCaption(), u"???"_qs);
  Dm->LoadItemStaffTotals(3, 3, May(1), May(31), &list);
  ASSERT_EQ(list.Count(), 2);
  // Again pieces: member 5 sold 2 of item 500 and 3 of item 777, for 3000 + 900 = 3900.
  EXPECT_EQ(FOUND(list.FindByID(5))->CustomerCount, 5);
  EXPECT_EQ(FOUND(list.FindByID(5))->TotalSales, Currency(3900));
  EXPECT_EQ(FOUND(list.FindByID(6))->GetCaption(), u"???"_qs);

  // Technique categories: slips with such a line; a slip is its shop and number.
  const auto tech = [&](int shop, int slip, int no, int category, int sales) {
    F.Insert("Slip_T", {{"ShopID", shop}, {"SlipID", slip}, {"No", no}, {"Date", May(2)}, {"CategoryID", category},
                        {"SalesWithoutTax", sales}});
  };
  // Two lines of one category on the same slip raise the sales twice but the slip count once. Shop
  // 4 also has a slip 1, which must count as another slip.
  tech(3, 1, 1, 10, 3000);
  tech(3, 1, 2, 10, 2000);
  tech(4, 1, 1, 10, 4000);
  tech(3, 2, 1, 12, 1000);
  tech(5, 1, 1, 10, 8000);  // outside the shop range
  Dm->LoadTechCategoryTotals(3, 4, May(1), May(31), &list);
  ASSERT_EQ(list.Count(), 2);
  // Slip 1 of shop 3 and slip 1 of shop 4 make 2, with 3000 + 2000 + 4000 = 9000. Grouping by slip
  // number alone would give 1.
  EXPECT_EQ(FOUND(list.FindByID(10))->CustomerCount, 2);
  EXPECT_EQ(FOUND(list.FindByID(10))->TechSales, Currency(9000));
  EXPECT_EQ(FOUND(list.FindByID(10))->GetCaption(), u"カット"_qs);
  EXPECT_EQ(FOUND(list.FindByID(12))->GetCaption(), u"???"_qs);
}

// Staff-based items divide by the average staff per day from D_Visit, while the shares divide by
// the number of slips.
TEST_F(GVXTotals, ShopRatesOfAMonth) {
  // Only visit type 1 is used for the staff count: (2 + 4) / 2 days = 3. The 100 stored under type
  // 2 would distort the average if it were read.
  for (auto [day, type, staff] : {std::tuple{1, 1, 2}, {2, 1, 4}, {3, 2, 100}})
    F.Insert("D_Visit", {{"ShopID", 3}, {"Date", May(day)}, {"VisitTypeID", type}, {"Count_Staff", staff}});
  F.Insert("D_Visit", {{"ShopID", 3}, {"Date", EncodeDate(2024, 6, 1)}, {"VisitTypeID", 1}, {"Count_Staff", 50}});
  // Four slips: one colour, one perm and colour, one treatment, one cut.
  F.Slip(3, 1, May(5), {{"LargeTechCategory_02", 1}, {"TechSalesWithoutTax", 6000}, {"ItemSalesWithoutTax", 2000},
                        {"TotalSalesWithoutTax", 8000}});
  F.Slip(3, 2, May(6), {{"LargeTechCategory_02", 1}, {"LargeTechCategory_03", 1}, {"TechSalesWithoutTax", 9000},
                        {"TotalSalesWithoutTax", 9000}});
  F.Slip(3, 3, May(7), {{"LargeTechCategory_04", 1}, {"TechSalesWithoutTax", 3000}, {"TotalSalesWithoutTax", 3000}});
  F.Slip(3, 4, May(8), {{"LargeTechCategory_01", 1}, {"TechSalesWithoutTax", 2000}, {"TotalSalesWithoutTax", 2000}});
  TQaScore score;
  // Technique adds up to 20000 and the total to 22000. That gives 20000 / 3 per staff member, 4 /
  // 3 customers each and 20000 / 4 = 5000 per customer.
  Dm->LoadShopRates(2024, 5, 3, 3, &score);
  EXPECT_NEAR(static_cast<double>(Value(score, "1人平均技術売上")), 20000.0 / 3, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value(score, "1人平均客数")), 4.0 / 3, 1e-12);
  EXPECT_EQ(Value(score, "客単価"), 5000);
  EXPECT_NEAR(static_cast<double>(Value(score, "店販売上率")), 2000.0 * 100 / 22000, 1e-12);
  // The slip with perm and colour counts only in the combined share. So colour is 1 of 4 slips,
  // and perm alone is 0 although a perm was done.
  EXPECT_EQ(Value(score, "カラー率"), 25);
  EXPECT_EQ(Value(score, "パーマ率"), 0);
  EXPECT_EQ(Value(score, "パーマ＆カラー率"), 25);
  EXPECT_EQ(Value(score, "トリートメント率"), 25);

  // Slips but no day records: both per-staff items 0; a month without slips: every rate 0.
  F.Folder.Exec(u"DELETE FROM D_Visit"_qs);
  // The staff divisor is now missing while the slips are still there, so only the two per-staff
  // items fall to 0 and 客単価 stays.
  Dm->LoadShopRates(2024, 5, 3, 3, &score);
  EXPECT_EQ(Value(score, "1人平均技術売上"), 0);
  EXPECT_EQ(Value(score, "1人平均客数"), 0);
  EXPECT_EQ(Value(score, "客単価"), 5000);
  // A staff count below one but above 0 still divides.
  F.Insert("D_Visit", {{"ShopID", 3}, {"Date", May(9)}, {"VisitTypeID", 1}, {"Count_Staff", 0.5}});
  // 20000 / 0.5 = 40000 and 4 / 0.5 = 8. A guard that asked for at least one staff member would
  // give zeros here.
  Dm->LoadShopRates(2024, 5, 3, 3, &score);
  EXPECT_EQ(Value(score, "1人平均技術売上"), 40000);
  EXPECT_EQ(Value(score, "1人平均客数"), 8);
  // One slip is enough for the shares.
  F.Slip(3, 5, EncodeDate(2024, 8, 1), {{"LargeTechCategory_02", 1}, {"TechSalesWithoutTax", 1000}});
  TQaScore one;
  Dm->LoadShopRates(2024, 8, 3, 3, &one);
  EXPECT_EQ(Value(one, "カラー率"), 100);
  TQaScore empty;
  // July has neither slips nor sales, so every divisor is zero and each rate must come out as 0.
  Dm->LoadShopRates(2024, 7, 3, 3, &empty);
  for (const char* item : {"客単価", "店販売上率", "カラー率", "パーマ率", "パーマ＆カラー率", "トリートメント率"})
    EXPECT_EQ(Value(empty, item), 0) << item;
}

// Every team figure is without tax, by each slip's own tax type and rate: a slip entered with
// tax included (TaxType 2) holds its technique and goods sales with the tax and its total less
// its own tax; a slip with tax added on top (TaxType 1) holds them without; a line is its total
// less its tax, and a line of an older program without those columns is its net.
TEST_F(GVXTotals, SlipsEnteredWithTaxIncludedCountWithoutTheirTax) {
  struct Slip {
    int ID, TaxType;
    double Rate;
    int Tech, Item, Total, Tax, WithTax;  // as stored
  };
  // Net is taken from the stored sales by the slip's own rate: 11000 / 1.10 = 10000 for slip 1 and
  // 10800 / 1.08 = 10000 for slip 3. One common rate would spoil one of the two.
  const Slip slips[] = {
      {1, 2, 0.10, 11000, 2200, 13200, 1200, 13200},  // net 10000 / 2000 / 12000
      {2, 1, 0.10, 5000, 1000, 6000, 600, 6600},      // net as stored
      {3, 2, 0.08, 10800, 0, 10800, 800, 10800},      // net 10000 / 0 / 10000, its own rate
  };
  // All three slips have the colour column and introducer 5, so the colour row and the introducer
  // row must each show the full sums.
  for (const Slip& s : slips) {
    F.Slip(3, s.ID, May(4 + s.ID),
           {{"TaxType", s.TaxType}, {"TaxRate", s.Rate}, {"TechSalesWithoutTax", s.Tech}, {"ItemSalesWithoutTax", s.Item},
            {"TotalSalesWithoutTax", s.Total}, {"Tax", s.Tax}, {"TotalSalesWithTax", s.WithTax}, {"TechCount", 1},
            {"LargeTechCategory_02", 1}, {"IntroducedStaffID", 5}});
    // The visit row repeats tax type and rate, because the staff totals take their sales from this
    // table and not from the slip.
    F.Insert("Slip_V", {{"ShopID", 3}, {"SlipID", s.ID}, {"Date", May(4 + s.ID)}, {"VisitTypeID", 1}, {"StaffID", 5},
                        {"TaxType", s.TaxType}, {"TaxRate", s.Rate}, {"TechSalesWithoutTax", s.Tech},
                        {"ItemSalesWithoutTax", s.Item}, {"IsClaim", 0}});
  }
  // Technique lines of category 10, goods lines of item 500, all of staff member 5.
  const auto line = [&](bool goods, int slip, int no, QVariant stored, QVariant withTax, QVariant tax) {
    // One insert serves both tables. Goods lines get an ItemID and a Count of 1, technique lines a
    // TechID and an Off of 0, as the column names are chosen by the flag.
    F.Insert(goods ? "Slip_I" : "Slip_T",
             {{"ShopID", 3}, {"SlipID", slip}, {"No", no}, {"Date", May(4 + slip)}, {"CategoryID", 10},
              {goods ? "ItemID" : "TechID", 500}, {"StaffID", 5}, {goods ? "Count" : "Off", goods ? 1 : 0},
              {"SalesWithoutTax", stored}, {"SalesWithTax", withTax}, {"Tax", tax}});
  };
  // Net is the total with tax less the tax: 10000, 5500 - 500 = 5000 and 10000, together 25000.
  // The stored SalesWithoutTax of the first and third line still contains the tax.
  line(false, 1, 1, 11000, 11000, 1000);
  line(false, 2, 1, 5000, 5500, 500);
  line(false, 3, 1, 10800, 10800, 800);
  line(true, 1, 2, 2200, 2200, 200);
  line(true, 2, 2, 1000, 1100, 100);
  // With total and tax empty, the subtraction has nothing to work on, and the 300 in
  // SalesWithoutTax is used as it is.
  line(true, 2, 3, 300, QVariant(), QVariant());  // no total nor tax: its net
  F.Insert("D_Visit", {{"ShopID", 3}, {"Date", May(5)}, {"VisitTypeID", 1}, {"Count_Staff", 2}});
  // Slip sums without tax: 10000 + 5000 + 10000 for technique, 2000 + 1000 + 0 for goods and 12000
  // + 6000 + 10000 for the total.
  const int tech = 25000, item = 3000, total = 28000;

  TQaScore score;
  Dm->LoadMonthlyScore(2024, 5, 3, 3, &score);
  EXPECT_EQ(Value(score, "技術売上"), tech);
  EXPECT_EQ(Value(score, "店販売上"), item);
  EXPECT_EQ(Value(score, "総売上"), total);
  EXPECT_NEAR(static_cast<double>(Value(score, "客単価")), tech / 3.0, 1e-9);

  auto sum = TGVXTotal::New();
  Dm->LoadTotal(3, 3, May(1), May(31), sum.get());
  EXPECT_EQ(sum->TechSales, Currency(tech));
  EXPECT_EQ(sum->TotalSales, Currency(total));
  EXPECT_EQ(sum->Tax, Currency(2600)) << "the tax and the total with tax as stored";
  // Taxes add up to 1200 + 600 + 800 = 2600 and the totals with tax to 13200 + 6600 + 10800 =
  // 30600; no conversion is applied to either.
  EXPECT_EQ(sum->TotalSalesWithTax, Currency(30600));

  TGVXTarget actual;
  Dm->LoadActual(3, 3, May(1), May(31), &actual);
  EXPECT_EQ(actual.TechSales, Currency(tech));
  EXPECT_EQ(actual.ItemSales, Currency(item));
  EXPECT_EQ(actual.TotalSales, Currency(total));

  TGVXTotalList list(true);
  Dm->LoadTechTypeTotals(3, 3, May(1), May(31), &list, false);
  const TGVXTotal* colour = FOUND(list.FindByID(2));
  EXPECT_EQ(colour->CustomerCount, 3);
  EXPECT_EQ(colour->TechSales, Currency(tech));
  EXPECT_EQ(colour->ItemSales, Currency(item));
  EXPECT_EQ(colour->TotalSales, Currency(total));
  Dm->LoadStaffTotals(3, 3, May(1), May(31), &list);
  EXPECT_EQ(FOUND(list.FindByID(5))->TechSales, Currency(tech));
  EXPECT_EQ(FOUND(list.FindByID(5))->ItemSales, Currency(item));
  Dm->LoadIntroducerTotals(3, 3, May(1), May(31), &list);
  EXPECT_EQ(FOUND(list.FindByID(5))->TotalSales, Currency(total));
  Dm->LoadItemTotals(3, 3, May(1), May(31), &list);
  // Goods lines give 2000 + 1000 + 300 = 3300. This is more than the slips' goods sum of 3000,
  // because the line without total and tax is not reflected in slip 2.
  EXPECT_EQ(FOUND(list.FindByID(500))->TotalSales, Currency(3300));
  Dm->LoadItemStaffTotals(3, 3, May(1), May(31), &list);
  EXPECT_EQ(FOUND(list.FindByID(5))->TotalSales, Currency(3300));
  Dm->LoadTechCategoryTotals(3, 3, May(1), May(31), &list);
  EXPECT_EQ(FOUND(list.FindByID(10))->TechSales, Currency(tech));

  TQaScore rates;
  Dm->LoadShopRates(2024, 5, 3, 3, &rates);
  // 25000 over a staff count of 2 is 12500, so the integer division loses nothing.
  EXPECT_EQ(Value(rates, "1人平均技術売上"), tech / 2);
  EXPECT_NEAR(static_cast<double>(Value(rates, "客単価")), tech / 3.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value(rates, "店販売上率")), item * 100.0 / total, 1e-12);
}

// LocationID 0 holds the national row and other IDs hold areas. Both are read into a score by item
// name.
TEST_F(GVXTotals, AveragesOfALocationAndAMissingRowLeavesTheScore) {
  F.Insert("Avg_National", {{"Year", 2024}, {"Month", 5}, {"LocationID", 0}, {"PerHead_TechSales", 612345.5},
                            {"CustomerCount_All", 321}, {"TechRate_PandC", 12.5}, {"ReturnRate_ALL", 55.25},
                            {"Rate_Profit", 8.5}, {"SalesPerCustomer", 6789}});
  F.Insert("Avg_National", {{"Year", 2024}, {"Month", 5}, {"LocationID", 13}, {"CustomerCount_New", 40}});
  TQaScore national;
  Dm->LoadNationalAverage(2024, 5, &national);
  EXPECT_EQ(Value(national, "1人平均技術売上"), 612345.5);
  EXPECT_EQ(Value(national, "総客数"), 321);
  EXPECT_EQ(Value(national, "パーマ＆カラー率"), 12.5);
  EXPECT_EQ(Value(national, "総再来率"), 55.25);
  EXPECT_EQ(Value(national, "営業利益率"), 8.5);
  EXPECT_EQ(Value(national, "客単価"), 6789);
  // The column was not filled in the national row, and the item reads as 0.
  EXPECT_EQ(Value(national, "新規客数"), 0);
  EXPECT_EQ(national.Items()->Count(), 23);

  TQaScore area;
  // The result is 0 when a row was found and -1 when there is none, so it must not be tested as a
  // plain true or false.
  EXPECT_EQ(Dm->LoadAreaAverage(2024, 5, 13, &area), 0);
  EXPECT_EQ(Value(area, "新規客数"), 40);
  // 7 differs from the stored 40, so the last check can tell an untouched score from one that was
  // loaded again or cleared.
  area.Items()->SetValue(u"新規客数"_qs, true, 7);
  // First the month has no row, then the location has none; both count as missing.
  EXPECT_EQ(Dm->LoadAreaAverage(2024, 6, 13, &area), -1);
  EXPECT_EQ(Dm->LoadAreaAverage(2024, 5, 14, &area), -1);
  EXPECT_EQ(Value(area, "新規客数"), 7) << "a missing row leaves the score as it was";
}

// The target object is filled here with what was achieved. Each figure has its own source: slips,
// the staff's daily values or the approach rows.
TEST_F(GVXTotals, ActualFiguresInTargetForm) {
  // Slips on seven days, the 15th twice; the perm, colour and treatment counts among them.
  struct SlipRow {
    int Day;
    QVariant TechCount;  // empty: no technique
    int Color, Perm, Treatment;
    int Tech;
    QVariant Introducer;
  };
  // The slip of the 8th has an empty TechCount, which leaves seven slips with technique out of
  // eight. Introducers 5, 6, 5 and 1 are valid; 0, -1 and the empty ones are not.
  const SlipRow slips[] = {{1, 1, 1, 0, 0, 8000, 5}, {3, 1, 1, 1, 0, 12000, QVariant()}, {5, 1, 0, 0, 1, 4000, 0},
                           {8, QVariant(), 0, 0, 0, 0, 6},    {15, 2, 0, 1, 1, 10000, QVariant()}, {15, 1, 0, 0, 0, 6000, 5},
                           {20, 1, 0, 0, 0, 5000, -1}, {31, 1, 1, 0, 0, 5000, 1}};
  int id = 0;
  for (const SlipRow& s : slips)
    F.Slip(3, ++id, May(s.Day), {{"TechCount", s.TechCount}, {"LargeTechCategory_02", s.Color},
                                 {"LargeTechCategory_03", s.Perm}, {"LargeTechCategory_04", s.Treatment},
                                 {"TechSalesWithoutTax", s.Tech}, {"ItemSalesWithoutTax", 1000},
                                 {"TotalSalesWithoutTax", s.Tech + 1000}, {"IntroducedStaffID", s.Introducer}});
  F.Slip(4, 1, May(9), {{"TechCount", 1}, {"TechSalesWithoutTax", 99999}});
  // Item 1 of the staff's daily values is the leaf count: 120 + 30 here and 5 from the other
  // member below make 155. The 999 under item 2 and the 1000 of shop 4 must stay out.
  for (auto [day, item, value] : {std::tuple{2, 1, 120}, {3, 1, 30}, {2, 2, 999}})
    F.Insert("D_Staff_V", {{"ShopID", 3}, {"Date", May(day)}, {"StaffID", 5}, {"ItemID", item}, {"Value_Integer", value}});
  F.Insert("D_Staff_V", {{"ShopID", 4}, {"Date", May(2)}, {"StaffID", 9}, {"ItemID", 1}, {"Value_Integer", 1000}});
  F.Insert("D_Staff_V", {{"ShopID", 3}, {"Date", May(2)}, {"StaffID", 6}, {"ItemID", 1}, {"Value_Integer", 5}});
  // Only technique approaches, type 0, count: 4 + 3 = 7.
  for (auto [type, count] : {std::pair{0, 4}, {0, 3}, {1, 50}})
    F.Insert("Slip_Ap", {{"ShopID", 3}, {"Date", May(4)}, {"ItemType", type}, {"StaffID", 5}, {"ApCount", count}});

  TGVXTarget target;
  // Figures that the load does not work out from the rows. They are filled beforehand to show that
  // they are reset and do not stay from an earlier use.
  target.Front()->ApproachSales = Currency(5);
  target.Material()->MaterialRate = 3;
  // The result is the number of days with slips: eight slips on seven days, as the 15th has two.
  EXPECT_EQ(Dm->LoadActual(3, 3, May(1), May(31), &target), 7);
  EXPECT_EQ(target.CustomerCount, 8);
  EXPECT_EQ(target.TechSales, Currency(50000));
  EXPECT_EQ(target.ItemSales, Currency(8000));
  EXPECT_EQ(target.TotalSales, Currency(58000));
  EXPECT_EQ(target.SalesPerCustomer, Currency(50000) / 7.0) << "per slip with technique";
  EXPECT_EQ(target.Gathering()->LeafCount, 155);
  EXPECT_EQ(target.Front()->ApproachCount, 7);
  EXPECT_EQ(target.Front()->IntroduceCount, 4);
  EXPECT_EQ(target.Front()->ApproachSales, Currency()) << "cleared first";
  EXPECT_EQ(target.Material()->MaterialRate, 0);
  const TGVXTargetOfEducation* e = target.Education();
  // Here a slip with both colour and perm counts in both figures, unlike in LoadShopRates. The
  // slip of the 3rd is one of the 3 colours and one of the 2 perms.
  EXPECT_EQ(e->ColorCount, 3);
  EXPECT_EQ(e->PermCount, 2);
  EXPECT_EQ(e->TreatmentCount, 2);
  // The shares divide by the seven technique slips, not by all eight: 3 * 100 / 7.
  EXPECT_DOUBLE_EQ(e->ColorRate, 300.0 / 7);
  EXPECT_DOUBLE_EQ(e->PermRate, 200.0 / 7);
  EXPECT_DOUBLE_EQ(e->TreatmentRate, 200.0 / 7);

  // One technique slip is enough for the shares.
  EXPECT_EQ(Dm->LoadActual(3, 3, May(1), May(1), &target), 1);
  EXPECT_EQ(target.SalesPerCustomer, Currency(8000));
  EXPECT_EQ(target.Education()->ColorRate, 100);

  // A period without slips: zeros and no slip date.
  EXPECT_EQ(Dm->LoadActual(3, 3, EncodeDate(2024, 7, 1), EncodeDate(2024, 7, 10), &target), 0);
  EXPECT_EQ(target.CustomerCount, 0);
  // No technique slip means no divisor, and the quotient has to be zero instead of an error.
  EXPECT_EQ(target.SalesPerCustomer, Currency());
  EXPECT_EQ(target.Education()->ColorRate, 0);
  EXPECT_EQ(target.Front()->IntroduceCount, 0);
  EXPECT_EQ(Dm->LoadActual(3, 3, May(1), May(31), nullptr), 0);
}

// ---- team targets -----------------------------------------------------------------------------

TEST_F(GVXTotals, TargetOfAMonthWithoutRowIsClearedAndCaptioned) {
  // A false result does not leave the target alone: its figures and leaders are cleared and the
  // caption is written for the month asked for. This differs from LoadAreaAverage, which keeps the
  // score when no row exists.
  TGVXTarget target;
  target.CustomerCount = 300;
  target.Caption = u"古い"_qs;
  target.Education()->PermRate = 12;
  EXPECT_FALSE(Dm->LoadTarget(2014, 4, 3, &target));
  EXPECT_EQ(target.Caption, u"2014年4月度の目標"_qs);
  EXPECT_EQ(target.CustomerCount, 0);
  EXPECT_EQ(target.Education()->PermRate, 0);
  EXPECT_EQ(target.Gathering()->Leader, nullptr);
}

// A target is identified by year, month and shop. Saving the same key again replaces the row, and
// loading takes no notice of the stored XMLVersion.
TEST_F(GVXTotals, SavingTwiceKeepsOneRowAndAnyXmlVersionLoadsAlike) {
  TStaff* leader = F.Folder.AddStaff(8, u"佐藤"_qs);
  TGVXTarget target;
  target.CustomerCount = 320;
  target.TechSales = Currency(1500000);
  // 46875000 in ten-thousandths is 4687.5, so the stored text has to keep a fraction of the
  // amount.
  target.SalesPerCustomer = Currency::FromRaw(46875000);
  target.Front()->IntroduceCount = 12;
  target.Gathering()->LeafCount = 400;
  target.Education()->ColorRate = 22.5;
  target.Education()->Leader = leader;
  // This caption does not come back: the load makes its own from year and month, as checked below.
  target.Caption = u"任意"_qs;
  ASSERT_TRUE(Dm->SaveTarget(2024, 5, 3, &target));
  EXPECT_DOUBLE_EQ(F.Folder.Value(u"SELECT LastUpdate FROM GVX_GroupSystemTarget"_qs).toDouble(),
                   EncodeDateTime(2024, 6, 3, 9, 30, 0, 0));
  // Moves the clock on, so that LastUpdate shows whether the second save really wrote the row.
  TVesmarClock::SetFixedNow(EncodeDateTime(2024, 6, 4, 8, 0, 0, 0));
  target.CustomerCount = 330;
  ASSERT_TRUE(Dm->SaveTarget(2024, 5, 3, &target));
  EXPECT_EQ(F.Folder.Value(u"SELECT COUNT(*) FROM GVX_GroupSystemTarget"_qs).toInt(), 1);
  EXPECT_EQ(F.Folder.Value(u"SELECT Year||'-'||Month||'-'||ShopID||' '||Status||' '||XMLVersion FROM GVX_GroupSystemTarget"_qs)
                .toString(),
            u"2024-5-3 0 1"_qs);
  EXPECT_DOUBLE_EQ(F.Folder.Value(u"SELECT LastUpdate FROM GVX_GroupSystemTarget"_qs).toDouble(),
                   EncodeDateTime(2024, 6, 4, 8, 0, 0, 0));
  // Another month and another shop are other keys, so two rows are added to the one already there.
  ASSERT_TRUE(Dm->SaveTarget(2024, 6, 3, &target));
  ASSERT_TRUE(Dm->SaveTarget(2024, 5, 4, &target));
  EXPECT_EQ(F.Folder.Value(u"SELECT COUNT(*) FROM GVX_GroupSystemTarget"_qs).toInt(), 3);

  // The update changes the version in all three rows, and each pass must read the same figures
  // whatever number is stored.
  for (int version : {1, 0, 2}) {
    SCOPED_TRACE(version);
    F.Folder.Exec(u"UPDATE GVX_GroupSystemTarget SET XMLVersion=?"_qs, {version});
    TGVXTarget read;
    ASSERT_TRUE(Dm->LoadTarget(2024, 5, 3, &read));
    EXPECT_EQ(read.Caption, u"2024年5月度の目標"_qs);
    EXPECT_EQ(read.CustomerCount, 330);
    EXPECT_EQ(read.TechSales, Currency(1500000));
    EXPECT_EQ(read.SalesPerCustomer, Currency::FromRaw(46875000));
    EXPECT_EQ(read.Front()->IntroduceCount, 12);
    EXPECT_EQ(read.Gathering()->LeafCount, 400);
    EXPECT_DOUBLE_EQ(read.Education()->ColorRate, 22.5);
    // Compared as pointers: the load has to find the member in the staff list again, not build a
    // new one.
    EXPECT_EQ(read.Education()->Leader, leader);
  }
}

// The two kinds of trouble reach the caller differently. A save the database refuses returns false
// and is logged; a stored text that cannot be read raises an exception from the load.
TEST_F(GVXTotals, AFailedPostGivesFalseAndADamagedTextRaises) {
  TGVXTarget target;
  target.CustomerCount = 5;
  // The trigger aborts each insert into the table, which stands in for a database that refuses the
  // write.
  F.Folder.Exec(u"CREATE TRIGGER refuse BEFORE INSERT ON GVX_GroupSystemTarget BEGIN SELECT RAISE(ABORT, 'locked'); END"_qs);
  EXPECT_FALSE(Dm->SaveTarget(2024, 5, 3, &target));
  EXPECT_EQ(F.Folder.Value(u"SELECT COUNT(*) FROM GVX_GroupSystemTarget"_qs).toInt(), 0);
  // The caller only sees false, so the log entry naming the method is where the cause can be
  // found.
  EXPECT_TRUE(ReadBytes(IncludeTrailingPathDelimiter(Environment->LogDir) + u"VESMAR_Error.log"_qs)
                  .contains("[TDModuleGVX.SaveTarget]"));
  // A null target gives false for saving and loading alike, without an exception.
  EXPECT_FALSE(Dm->SaveTarget(2024, 5, 3, nullptr));
  EXPECT_FALSE(Dm->LoadTarget(2024, 5, 3, nullptr));
  F.Folder.Exec(u"DROP TRIGGER refuse"_qs);
  ASSERT_TRUE(Dm->SaveTarget(2024, 5, 3, &target));

  // A text cut short after its first figures: nothing of it is kept.
  F.Folder.Exec(u"UPDATE GVX_GroupSystemTarget SET Data=substr(Data, 1, length(Data) - 12)"_qs);
  TGVXTarget read;
  // The figures before the cut could still be read, so a load that filled the target as it went
  // would leave 5 customers behind. The 0 below shows that it does not.
  EXPECT_THROW(Dm->LoadTarget(2024, 5, 3, &read), Exception);
  // The caption is there despite the exception, so a caller that catches it holds an empty target
  // for the right month.
  EXPECT_EQ(read.Caption, u"2024年5月度の目標"_qs);
  EXPECT_EQ(read.CustomerCount, 0);
  // Here the text ends inside its first tag, so there is not even one complete element.
  F.Folder.Exec(u"UPDATE GVX_GroupSystemTarget SET Data='<GVXTarget'"_qs);
  EXPECT_THROW(Dm->LoadTarget(2024, 5, 3, &read), Exception);
}
