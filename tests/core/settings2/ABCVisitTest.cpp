// The ABC visit figures of a customer against a set "today".

#include "core/model/ABCVisitClasses.h"
#include "platform/rtl/Formats.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Formats the date part only, so a time of day left in a result would not show in the comparison.
QString D(TDateTime d) { return FormatDateTime(QStringLiteral("yyyy-mm-dd"), d); }

// The term is found by going one year back and adding a day, and kind 1 then moves to 1 January of
// the year reached. For 2024-12-31 that is 2023-12-31, then 2024-01-01, so the term starts this
// year; for 2024-06-15 it is 2023-06-16, which gives 2023-01-01.
TEST(ABCVisit, StartOfTheCountedTerm) {
  struct Row {
    const char* Name;
    TDateTime Today;
    uint8_t TermKind;
    const char* Expected;
  } rows[] = {
      {"one year back, the day after", EncodeDate(2024, 6, 15), 0, "2023-06-16"},
      {"from 1 January of that day's year", EncodeDate(2024, 6, 15), 1, "2023-01-01"},
      {"the day after is already this year", EncodeDate(2024, 12, 31), 1, "2024-01-01"},
      {"29 February: the month end a year back, then the day after", EncodeDate(2024, 2, 29), 0,
       "2023-03-01"},
      {"any other kind counts one year back", EncodeDate(2024, 6, 15), 7, "2023-06-16"},
      {"the time of day does not matter", EncodeDateTime(2024, 6, 15, 23, 59, 0, 0), 0, "2023-06-16"},
  };
  for (const Row& r : rows) {
    // GetStartDate takes no date, so each row's today reaches it only through this clock, which
    // must exist before the call.
    FixedClock clock(r.Today);
    TABCVisitParam p;
    p.TermKind = r.TermKind;
    EXPECT_EQ(D(p.GetStartDate()), QString::fromUtf8(r.Expected)) << r.Name;
  }
}

// The whole days between the two dates are divided by the gaps, one fewer than the visits. From 1
// January to 15 February is 45 days, and three visits give 45 / 2 = 22.5, rounded to the even 22.
// The cut comes before the division: 10.75 days count as 10, where rounding would give 11. With
// fewer than two visits there is no gap and the result is 0.
TEST(ABCVisit, AverageDaysBetweenVisits) {
  struct Row {
    const char* Name;
    int Visits;
    TDateTime First, Last;
    int Expected;
  } rows[] = {
      {"two visits 45 days apart", 2, EncodeDate(2024, 1, 1), EncodeDate(2024, 2, 15), 45},
      {"three visits, 22.5 rounds to the even 22", 3, EncodeDate(2024, 1, 1), EncodeDate(2024, 2, 15), 22},
      {"three visits, 23.5 rounds to the even 24", 3, EncodeDate(2024, 1, 1), EncodeDate(2024, 2, 17), 24},
      {"dates the other way round", 2, EncodeDate(2024, 2, 15), EncodeDate(2024, 1, 1), 45},
      {"a fraction of a day is cut off", 2, EncodeDate(2024, 1, 1), EncodeDateTime(2024, 1, 11, 18, 0, 0, 0),
       10},
      {"one visit", 1, EncodeDate(2024, 1, 1), EncodeDate(2024, 2, 15), 0},
      {"no visit", 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    TABCVisitParam p;
    p.VisitCount = r.Visits;
    p.FirstDate = r.First;
    p.LastDate = r.Last;
    EXPECT_EQ(p.GetAverageVisitDays(), r.Expected) << r.Name;
  }
}

TEST(ABCVisit, TimeSinceTheFirstVisit) {
  FixedClock clock(EncodeDateTime(2024, 6, 15, 10, 0, 0, 0));
  const TDateTime today = EncodeDate(2024, 6, 15);
  struct Row {
    const char* Name;
    TDateTime FirstVisit;
    int Months;
    const char* Text;
  } rows[] = {
      {"20 days ago", today - 20, 0, "-"},
      {"not set (10)", 10, -1, "-"},
      {"15 still counts as not set", 15, -1, "-"},
      {"one month: 31 days", today - 31, 1, "1ヶ月"},
      {"30 days are below one month", today - 30, 0, "-"},
      {"five months", today - 153, 5, "5ヶ月"},
      {"twelve months read one year", today - 366, 12, "1年0ヶ月"},
      {"two years three months", today - 823, 27, "2年3ヶ月"},
      {"a first visit after today counts by its distance", today + 62, 2, "2ヶ月"},
  };
  for (const Row& r : rows) {
    TABCVisitParam p;
    p.FirstVisitDate = r.FirstVisit;
    // The month count tells an unset date (-1) from less than one month (0); the text is "-" for
    // both.
    EXPECT_EQ(p.GetElapsedMonths(), r.Months) << r.Name;
    // From twelve months on, the text splits the count into years and months: 27 is 2 * 12 + 3,
    // and 12 still shows its zero months.
    EXPECT_EQ(p.GetElapsedText(), QString::fromUtf8(r.Text)) << r.Name;
  }
}

TEST(ABCVisit, SalesPerVisitClearAndTermNames) {
  TABCVisitParam p;
  EXPECT_EQ(p.GetTechSalesPerVisit(), Currency());
  p.TechSales = Currency(10000);
  EXPECT_EQ(p.GetTechSalesPerVisit(), Currency());  // no visits
  p.VisitCount = 1;
  EXPECT_EQ(p.GetTechSalesPerVisit(), Currency(10000));
  p.VisitCount = 3;
  // Currency holds four decimals, so 10000 / 3 = 3333.3333 is the raw value 33333333.
  EXPECT_EQ(p.GetTechSalesPerVisit(), Currency::FromRaw(33333333));
  p.TermKind = 1;
  p.TotalSales = Currency(5);
  p.IntroduceCount = 2;
  p.FirstVisitDate = p.FirstDate = p.LastDate = 45000;
  p.Clear();
  EXPECT_EQ(p.TechSales, Currency());
  EXPECT_EQ(p.TotalSales, Currency());
  EXPECT_EQ(p.VisitCount, 0);
  EXPECT_EQ(p.IntroduceCount, 0);
  EXPECT_EQ(p.FirstVisitDate + p.FirstDate + p.LastDate, 0);
  EXPECT_EQ(p.TermKind, 1);  // stays
  EXPECT_EQ(GetABCVisitTermName(0), QStringLiteral("ちょうど1年前から"));
  EXPECT_EQ(GetABCVisitTermName(1), QStringLiteral("昨年の1月1日から"));
  // A kind without a name gives an empty text, although GetStartDate accepts unknown kinds and
  // counts one year back.
  EXPECT_EQ(GetABCVisitTermName(2), QString());
}

}  // namespace
}  // namespace vesmar::test
