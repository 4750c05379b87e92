// The yearly chain sheets' return counts over a real data folder: a visit returns when the
// customer's next visit on a later day falls within the span, on each side of the span's last
// day and of the first visit day; the next visit is the earliest one after the day.
#include "reports/SheetMonthFigures.h"

#include "shopreports/MonthSheetFixture.h"

namespace vesmar::test {
namespace {

TDateTime RDay(int year, int month, int day) { return EncodeDate(year, month, day); }

// January 2024 of shop 1, span 60 days: customer 1 on the 1st and back the next day; 2 on the
// 10th and back after exactly 60 days (10 March); 3 on the 20th and back after 61 days; 4 on
// the 15th, back on 1 February and again in May; 5 on 31 December 2023, back on 2 January; 6 on
// 5 January 2023; 7, of no customer type, on the 25th; 8, of a type past the three, on the 26th.
class SheetReturnCounts : public MonthSheetFixture {
 protected:
  void SetUp() override {
    MonthSheetFixture::SetUp();
    for (int c = 1; c <= 8; ++c) AddCustomer(1, c);
    AddSlip({1, 1, RDay(2024, 1, 1), 1});
    AddSlip({1, 2, RDay(2024, 1, 2), 1});
    AddSlip({1, 3, RDay(2024, 1, 10), 2});
    AddSlip({1, 4, RDay(2024, 3, 10), 2});
    AddSlip({1, 5, RDay(2024, 1, 20), 3});
    AddSlip({1, 6, RDay(2024, 3, 21), 3});
    AddSlip({1, 7, RDay(2024, 1, 15), 4});
    AddSlip({1, 8, RDay(2024, 2, 1), 4});
    AddSlip({1, 9, RDay(2024, 5, 1), 4});
    AddSlip({1, 10, RDay(2023, 12, 31), 5});
    AddSlip({1, 11, RDay(2024, 1, 2), 5});
    AddSlip({1, 12, RDay(2023, 1, 5), 6});
    AddSlip({1, 13, RDay(2024, 1, 25), 7, 0});
    AddSlip({1, 14, RDay(2024, 1, 26), 8, 4});
  }
};

TEST_F(SheetReturnCounts, TheNextVisitWithinTheSpan) {
  TSheetReturnCounts counts;
  counts.Build(RDay(2024, 1, 1), RDay(2024, 1, 1), RDay(2024, 6, 30), 1, 60);
  // January: 1 (twice), 2, 3, 4, 5's return, 7 and 8; returned: 1 on the 1st, 2 and 4. The
  // customer types 1 to 3 leave 7 and 8 out.
  const TSheetReturnCount january = counts.Of(1, 1, 2024, 1, -1);
  EXPECT_EQ(january.Visits, 8);
  EXPECT_EQ(january.Returns, 3);
  EXPECT_EQ(counts.Of(1, 1, 2024, 1, 0).Visits, 6);
  EXPECT_EQ(counts.Of(1, 1, 2024, 1, 2).Visits, 6);
  // December: 5 came back within the span, though the return is in the next month.
  const TSheetReturnCount december = counts.Of(1, 1, 2023, 12, -1);
  EXPECT_EQ(december.Visits, 0) << "before the first visit month";
  counts.Build(RDay(2023, 12, 1), RDay(2024, 1, 1), RDay(2024, 6, 30), 1, 60);
  EXPECT_EQ(counts.Of(1, 1, 2023, 12, -1).Visits, 1);
  EXPECT_EQ(counts.Of(1, 1, 2023, 12, -1).Returns, 1);
  // A span of 59 days leaves 2 out; one of 61 takes 3 in.
  counts.Build(RDay(2024, 1, 1), RDay(2024, 1, 1), RDay(2024, 6, 30), 1, 59);
  EXPECT_EQ(counts.Of(1, 1, 2024, 1, -1).Returns, 2);
  counts.Build(RDay(2024, 1, 1), RDay(2024, 1, 1), RDay(2024, 6, 30), 1, 61);
  EXPECT_EQ(counts.Of(1, 1, 2024, 1, -1).Returns, 4);
  // January of two years apart.
  counts.Build(RDay(2023, 1, 1), RDay(2024, 1, 1), RDay(2024, 6, 30), 1, 60);
  EXPECT_EQ(counts.Of(1, 1, 2023, 1, -1).Visits, 1);
  EXPECT_EQ(counts.Of(1, 1, 2024, 1, -1).Visits, 8);
}

// An update reads the counts again when any of its arguments changed.
TEST_F(SheetReturnCounts, AnUpdateFollowsEachArgument) {
  TSheetReturnCounts counts;
  counts.Update(RDay(2024, 1, 1), RDay(2024, 1, 1), RDay(2024, 6, 30), 1, 60);
  EXPECT_EQ(counts.Of(1, 1, 2024, 1, -1).Returns, 3);
  counts.Update(RDay(2023, 12, 1), RDay(2024, 1, 1), RDay(2024, 6, 30), 1, 60);
  EXPECT_EQ(counts.Of(1, 1, 2023, 12, -1).Visits, 1) << "a new first month";
  counts.Update(RDay(2023, 12, 1), RDay(2024, 2, 1), RDay(2024, 6, 30), 1, 60);
  EXPECT_EQ(counts.Of(1, 1, 2024, 2, -1).Visits, 1) << "a new last month";
  counts.Update(RDay(2023, 12, 1), RDay(2024, 2, 1), RDay(2024, 2, 1), 1, 60);
  EXPECT_EQ(counts.Of(1, 1, 2024, 1, -1).Returns, 2) << "a new return end";
  EXPECT_EQ(counts.Of(1, 1, 2024, 2, -1).Visits, 1);
  counts.Update(RDay(2023, 12, 1), RDay(2024, 2, 1), RDay(2024, 2, 1), 2, 60);
  EXPECT_EQ(counts.Of(1, 1, 2024, 1, -1).Visits, 0) << "another visit type";
}

}  // namespace
}  // namespace vesmar::test
