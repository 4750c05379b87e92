// A customer's visit figures from the settled slip summaries on a real data folder.
#include "frontdesk/info/VesmarABCDm.h"
#include "slips/storage/SlipStorageFolder.h"

#include "core/model/ABCVisitClasses.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextLiterals.h"

namespace vesmar::test {
namespace {

// Every expected period depends on this date: with today at 15 December 2026, the term printed
// below opens on 16 December 2025, so the 2024 slip falls outside it.
const TDateTime kABCToday = EncodeDate(2026, 12, 15);

struct ABCWorld {
  // Members are built in declaration order, so the clock stands at noon of the test day before the
  // folder is opened, and it is destroyed after the folder.
  ABCWorld() : Clock(kABCToday + 0.5), Folder(F("[General]\nTaxRate=0.1\n")) { Folder.AddShop(1, U("銀座店")); }
  // One summary row of a settled slip of shop 1.
  void Slip(int id, int customerID, TDateTime date, int techCount, int tech, int item, bool claim = false,
            int introducedBy = 0) {
    // The total is derived as tech + item, so the three amounts of a row cannot disagree. The
    // introducer's shop is 1 only when introducedBy is nonzero; otherwise both introducer columns
    // stay 0.
    Folder.Session().ExecNative(
        F("INSERT INTO Slip_R (ShopID, SlipID, CustomerShopID, CustomerID, \"Date\", TechCount, TechSalesWithoutTax, "
          "ItemSalesWithoutTax, TotalSalesWithoutTax, IsClaim, IntroducedShopID, IntroducedCustomerID, TaxType, "
          "TaxRate) VALUES (1, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0.1)"),
        {id, customerID, date, techCount, tech, item, tech + item, claim ? 1 : 0, introducedBy ? 1 : 0, introducedBy});
  }
  FixedClock Clock;
  TSlipStorageFolder Folder;
};

TEST(ABCDm, VisitsCountOnlySlipsWithTechniqueLines) {
  ABCWorld w;
  w.Slip(1, 25, EncodeDate(2026, 3, 1), 2, 8000, 0);
  w.Slip(2, 25, EncodeDate(2026, 6, 1), 0, 0, 3000);  // goods only: no visit
  w.Slip(3, 25, EncodeDate(2026, 9, 1), 1, 6000, 2000);
  w.Slip(4, 25, EncodeDate(2026, 10, 1), 1, 9999, 0, true);  // a claim counts nowhere
  w.Slip(5, 25, EncodeDate(2024, 5, 10), 1, 5000, 0);        // before the term: the first visit
  w.Slip(6, 40, EncodeDate(2026, 4, 1), 1, 5000, 0, false, 25);
  w.Slip(7, 41, EncodeDate(2026, 5, 1), 1, 5000, 0, false, 25);
  w.Slip(8, 50, EncodeDate(2026, 5, 1), 0, 0, 1500);  // a customer with goods only

  struct Row {
    int Customer;
    bool Found;
    int Visits;
    int Tech, Item, Total, Introduced;
  };
  const Row rows[] = {
      {25, true, 2, 14000, 5000, 19000, 2},
      {50, true, 1, 0, 1500, 1500, 0},  // no technique slip: the slips count
      {99, false, 0, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    // A fresh result for each row keeps one customer's figures from hiding a missing value in the
    // next.
    TABCVisitParam f;
    EXPECT_EQ(GetDModuleABC()->CalcCustomer(1, row.Customer, 0, &f), row.Found) << row.Customer;
    EXPECT_EQ(f.VisitCount, row.Visits) << row.Customer;
    EXPECT_EQ(f.TechSales, Currency(row.Tech)) << row.Customer;
    EXPECT_EQ(f.ItemSales, Currency(row.Item)) << row.Customer;
    EXPECT_EQ(f.TotalSales, Currency(row.Total)) << row.Customer;
    EXPECT_EQ(f.IntroduceCount, row.Introduced) << row.Customer;
  }
  TABCVisitParam f;
  ASSERT_TRUE(GetDModuleABC()->CalcCustomer(1, 25, 0, &f));
  // The first visit looks back past the term, while FirstDate and LastDate stay inside it; the
  // claim of 1 October does not move LastDate.
  EXPECT_EQ(f.FirstVisitDate, EncodeDate(2024, 5, 10));
  EXPECT_EQ(f.FirstDate, EncodeDate(2026, 3, 1));
  EXPECT_EQ(f.LastDate, EncodeDate(2026, 9, 1));

  TStringList lines;
  EXPECT_TRUE(GetDModuleABC()->GetCustomerFigureLines(1, 25, 0, &lines));
  EXPECT_EQ(lines.Strings(0), U("来店回数：       2"));
  // 1 March to 1 September is 184 days, the single gap between two visits.
  EXPECT_EQ(lines.Strings(1), U("来店周期：     184日"));
  EXPECT_EQ(lines.Strings(6), U("初回来店：2024年5月10日"));
  EXPECT_EQ(lines.Strings(8), U("集計期間：2025年12月16日～"));
  // The same list is reused on purpose: a customer without slips returns false, yet the old lines
  // must give way to zero and blank ones.
  EXPECT_FALSE(GetDModuleABC()->GetCustomerFigureLines(1, 99, 0, &lines));
  EXPECT_EQ(lines.Strings(0), U("来店回数：       0"));
  EXPECT_EQ(lines.Strings(6), U("　　　　　(-)"));
}

}  // namespace
}  // namespace vesmar::test
