// The team target: clearing, copies, the derived education counts, the report rows and the
// grade against an average in 64-bit-mantissa arithmetic.

#include "scores/ScoresTestFolder.h"
#include "scores/model/VesmarGVXClasses.h"

#include "core/model/CustomerMasters.h"

#include <cfloat>
#include <cmath>
#include <random>

using namespace vesmar::test;

// One target is filled, copied, then cleared, and the stages depend on each other: the copy must
// be compared before Clear empties the source. The leader is a staff record added through the
// folder, so the target and its teams refer to a person they did not create.
TEST(GVXTargetModel, ClearAssignAndEducationCounts) {
  TScoresTestFolder folder;
  TStaff* leader = folder.AddStaff(3, u"鈴木"_qs);
  TGVXTarget target;
  // A fresh target already has the caption that Clear puts back further down, so construction and
  // clearing have to agree on it.
  EXPECT_EQ(target.Caption, u"目標"_qs);
  target.Caption = u"4月"_qs;
  target.CustomerCount = 150;
  target.TotalSales = Currency(10);
  target.SalesPerCustomer = Currency(11);
  target.ItemSales = Currency(12);
  target.TechSales = Currency(13);
  target.Front()->Leader = leader;
  target.Front()->ApproachCount = 4;
  target.Gathering()->LeafCount = 5;
  target.Gathering()->Leader = leader;
  target.Material()->MaterialRate = 6;
  target.Material()->Leader = leader;
  // The rates are percentages of CustomerCount. With 150 customers, 33 gives 150 × 33 / 100 =
  // 49.5, 10 gives exactly 15, and 0.5 gives 0.75, so one case is a tie, one is whole and one
  // rounds up. The counts are not refreshed by setting a rate; CalcEducationCounts has to be
  // called.
  target.Education()->ColorRate = 33;
  target.Education()->PermRate = 10;
  target.Education()->TreatmentRate = 0.5;
  target.Education()->Leader = leader;
  target.CalcEducationCounts();
  EXPECT_EQ(target.Education()->ColorCount, 50) << "49.5 to the even 50";
  EXPECT_EQ(target.Education()->PermCount, 15);
  EXPECT_EQ(target.Education()->TreatmentCount, 1) << "0.75";

  TGVXTarget copy;
  copy.Assign(&target);
  EXPECT_EQ(copy.Caption, u"4月"_qs);
  EXPECT_EQ(copy.CustomerCount, 150);
  EXPECT_EQ(copy.TotalSales, Currency(10));
  EXPECT_EQ(copy.SalesPerCustomer, Currency(11));
  EXPECT_EQ(copy.ItemSales, Currency(12));
  EXPECT_EQ(copy.TechSales, Currency(13));
  // Leaders are compared as pointers: the copy refers to the same staff object, while the team
  // objects that hold the pointer are separate.
  EXPECT_EQ(copy.Front()->Leader, leader);
  EXPECT_EQ(copy.Front()->ApproachCount, 4);
  EXPECT_EQ(copy.Gathering()->LeafCount, 5);
  EXPECT_EQ(copy.Material()->MaterialRate, 6);
  EXPECT_EQ(copy.Education()->ColorCount, 50) << "the derived counts are copied";
  EXPECT_NE(copy.Front(), target.Front()) << "the teams are the copy's own";

  target.Clear();
  EXPECT_EQ(target.Caption, u"目標"_qs);
  EXPECT_EQ(target.CustomerCount, 0);
  EXPECT_EQ(target.TotalSales, Currency());
  EXPECT_EQ(target.SalesPerCustomer, Currency());
  EXPECT_EQ(target.ItemSales, Currency());
  EXPECT_EQ(target.TechSales, Currency());
  EXPECT_EQ(target.Front()->Leader, nullptr);
  EXPECT_EQ(target.Front()->ApproachCount, 0);
  EXPECT_EQ(target.Gathering()->LeafCount, 0);
  EXPECT_EQ(target.Gathering()->Leader, nullptr);
  EXPECT_EQ(target.Material()->MaterialRate, 0);
  EXPECT_EQ(target.Material()->Leader, nullptr);
  EXPECT_EQ(target.Education()->ColorRate, 0);
  EXPECT_EQ(target.Education()->ColorCount, 0);
  EXPECT_EQ(target.Education()->Leader, nullptr);
  // Assign accepts its own kind of source. A target rejects a team, and a team rejects a team of
  // another class, both with EAssignError.
  EXPECT_THROW(target.Assign(target.Front()), EAssignError);
  EXPECT_THROW(target.Front()->Assign(target.Material()), EAssignError);

  // The ties show rounding to even in both directions: 125 × 30% = 37.5 goes up to 38, 10 × 25% =
  // 2.5 goes down to 2, and 10 × 35% = 3.5 goes up to 4. 150 × 33.3% = 49.95 is an ordinary
  // rounding to 50, and no customers give 0 at any rate.
  struct Row {
    int Customers;
    double Rate;
    int Count;
  } rows[] = {{150, 33, 50}, {125, 30, 38}, {10, 25, 2}, {10, 35, 4}, {150, 33.3, 50}, {0, 50, 0}, {7, 100, 7}};
  // The same rate is set for colour, perm and treatment, so a row also proves that the three
  // counts share one rounding rule.
  for (const Row& r : rows) {
    TGVXTarget t;
    t.CustomerCount = r.Customers;
    t.Education()->ColorRate = r.Rate;
    t.Education()->PermRate = r.Rate;
    t.Education()->TreatmentRate = r.Rate;
    t.CalcEducationCounts();
    EXPECT_EQ(t.Education()->ColorCount, r.Count) << r.Customers << " x " << r.Rate;
    EXPECT_EQ(t.Education()->PermCount, r.Count) << r.Customers << " x " << r.Rate;
    EXPECT_EQ(t.Education()->TreatmentCount, r.Count) << r.Customers << " x " << r.Rate;
  }
}

TEST(GVXTargetModel, CompareWithAverage) {
  // Percent is the quotient times 100 cut toward zero, with the division first: 105 / 100 falls
  // just below 1.05 in 64-bit-mantissa arithmetic, so the result is 104 and not 105. Likewise -0.5
  // becomes 0 and is graded 2, like a true zero. An average of 0 or below gives percent 0 but
  // grade -1, so the grade cannot be worked out from the percentage alone. Results too large for
  // int64_t stop at its maximum, and negative ones at minus that maximum.
  struct Row {
    double Value, Average;
    int64_t Percent;
    int Grade;
  } rows[] = {
      {95.9, 100, 95, 2},  {96, 100, 96, 1},   {100, 100, 100, 1}, {105, 100, 104, 1}, {106, 100, 105, 1},
      {107, 100, 107, 0},  {110, 100, 110, 0}, {0, 100, 0, 2},     {-0.5, 100, 0, 2},  {-5, 100, -5, -1},
      {5, 0, 0, -1},       {5, -1, 0, -1},     {1e300, 1e-300, std::numeric_limits<int64_t>::max(), 0},
      {HUGE_VAL, 100, std::numeric_limits<int64_t>::max(), 0},
      {-HUGE_VAL, 100, -std::numeric_limits<int64_t>::max(), -1},
      {100, HUGE_VAL, 0, 2},
      // 2^63 / 100 × 100 is exactly 2^63, one past the largest integer.
      {std::ldexp(1, 63), 100, std::numeric_limits<int64_t>::max(), 0},
      {-std::ldexp(1, 63), 100, -std::numeric_limits<int64_t>::max(), -1},
  };
  for (const Row& r : rows) {
    // A row must satisfy the grade and both percentage functions, so the long double and the
    // integer version are held to the same fixed numbers.
    EXPECT_EQ(CompareWithAverage(r.Value, r.Average), r.Grade) << r.Value << " / " << r.Average;
    EXPECT_EQ(TruncatedPercent(r.Value, r.Average), r.Percent) << r.Value << " / " << r.Average;
    EXPECT_EQ(TruncatedPercentSoft(r.Value, r.Average), r.Percent) << r.Value << " / " << r.Average;
  }
  // NaN stands outside the table because its expectations differ: grade -1, and percent 0 from the
  // integer version.
  EXPECT_EQ(CompareWithAverage(std::nan(""), 100), -1);
  EXPECT_EQ(TruncatedPercentSoft(std::nan(""), 100), 0);
}

// The integer emulation gives the x87 extended result on quotients near whole percentages,
// random magnitudes and the edges of the double range.
TEST(GVXTargetModel, SoftPercentMatchesTheExtendedHardware) {
#if LDBL_MANT_DIG == 64
  // The fixed seed makes a rerun of the same build draw the same pairs, so a reported mismatch can
  // be reproduced.
  std::mt19937_64 random(20240401);
  std::uniform_int_distribution<int> whole(0, 400);
  std::uniform_int_distribution<int> averages(1, 20000);
  std::uniform_real_distribution<double> unit(-1, 1);
  int checked = 0;
  for (int i = 0; i < 200000; ++i) {
    double value = 0, average = 0;
    // The remainder splits the 200000 rounds evenly, 50000 pairs to a family.
    switch (i % 4) {
      case 0:  // whole percentages of whole averages, where rounding decides
        average = averages(random);
        value = average * whole(random) / 100.0;
        break;
      case 1:  // decimals like yen amounts and rates
        average = averages(random) / 10.0;
        value = averages(random) / 100.0;
        break;
      case 2:  // any magnitude
        // The added 1e-9 keeps the average above zero even if the draw is 0; a zero average would
        // leave the division untested. The exponents run from -100 to 99 for both numbers.
        average = std::ldexp(std::fabs(unit(random)) + 1e-9, static_cast<int>(random() % 200) - 100);
        value = std::ldexp(unit(random), static_cast<int>(random() % 200) - 100);
        break;
      default:  // neighbours of exact quotients
        average = averages(random);
        // nextafter moves the value by one representable step, down towards 0 or up towards 1e9.
        // The product is at most 20000 × 5 = 100000, so 1e9 always lies above it.
        value = std::nextafter(average * (1 + whole(random) / 100.0), (random() & 1) ? 0.0 : 1e9);
        break;
    }
    // ASSERT ends the test at the first mismatch, which prevents a systematic error from printing
    // thousands of lines.
    ASSERT_EQ(TruncatedPercentSoft(value, average), TruncatedPercent(value, average)) << value << " / " << average;
    ++checked;
  }
  // Smallest normal, smallest subnormal and largest doubles are crossed with one another, 25 pairs
  // in all. The averages stay positive, so the pairs reach the arithmetic and not the rule for
  // averages of 0 or below.
  for (double v : {DBL_MIN, DBL_TRUE_MIN, DBL_MAX, 1.0, -DBL_MAX})
    for (double a : {DBL_MIN, DBL_TRUE_MIN, DBL_MAX, 1.0, 3.0})
      EXPECT_EQ(TruncatedPercentSoft(v, a), TruncatedPercent(v, a)) << v << " / " << a;
  EXPECT_EQ(checked, 200000);
#else
  // Elsewhere the integer version is still checked against the fixed numbers of the
  // CompareWithAverage test.
  GTEST_SKIP() << "long double is not the x87 extended format here";
#endif
}

// CustomerTypeList is shared state outside this test, so it is emptied at the start and again at
// the end to keep its three types away from other tests.
TEST(GVXTargetModel, TotalsRowsAndList) {
  CustomerTypeList->Clear();
  for (int id : {1, 2, 3})
    CustomerTypeList->AddItem(TCustomerType::NewWithID(id, QStringLiteral("種別%1").arg(id)).release(), false);
  TGVXTotalList list;
  // IDs of 0 and below are refused even when adding is allowed, and a positive unknown ID without
  // the add flag is just not found. None of the three calls may leave a row behind.
  EXPECT_EQ(list.FindOrAdd(0, true), nullptr);
  EXPECT_EQ(list.FindOrAdd(-3, true), nullptr);
  EXPECT_EQ(list.FindOrAdd(5, false), nullptr);
  EXPECT_EQ(list.Count(), 0);
  TGVXTotal* row = list.FindOrAdd(5, true);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->ID(), 5);
  // A second request for ID 5 returns the same row, so the add flag never produces duplicates of
  // an ID already present.
  EXPECT_EQ(list.FindOrAdd(5, true), row);
  EXPECT_EQ(list.Count(), 1);

  row->ItemApSales = Currency(100);
  row->TechApSales = Currency(200);
  row->ItemApCount = 3;
  row->TechApCount = 4;
  row->TechSales = Currency(5000);
  row->TechCount = 2;
  // The details follow the registered types: type 2 exists and has one, type 9 does not and gives
  // null.
  ASSERT_NE(row->GetCustomerTypeDetail(2), nullptr) << "a new row has the customer-type details";
  row->GetCustomerTypeDetail(2)->CustomerCount = 6;
  EXPECT_EQ(row->GetCustomerTypeDetail(9), nullptr);
  auto copy = TGVXTotal::New();
  copy->Assign(row);
  EXPECT_EQ(copy->TechSales, Currency(5000)) << "the base's figures";
  EXPECT_EQ(copy->GetCustomerTypeCount(2), 6);
  EXPECT_EQ(copy->ID(), 5);
  EXPECT_EQ(copy->ItemApSales, Currency(100));
  EXPECT_EQ(copy->TechApSales, Currency(200));
  EXPECT_EQ(copy->ItemApCount, 3);
  EXPECT_EQ(copy->TechApCount, 4);
  row->Clear();
  EXPECT_EQ(row->ItemApSales, Currency());
  EXPECT_EQ(row->TechApSales, Currency());
  EXPECT_EQ(row->ItemApCount, 0);
  EXPECT_EQ(row->TechApCount, 0);
  EXPECT_EQ(row->TechSales, Currency()) << "the base's totals too";
  EXPECT_EQ(row->TechCount, 0);
  EXPECT_EQ(row->GetCustomerTypeCount(2), 0);
  EXPECT_EQ(copy->ItemApCount, 3) << "the copy is its own";
  CustomerTypeList->Clear();
}
