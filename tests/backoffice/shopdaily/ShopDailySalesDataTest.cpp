// The sales tab's figures over a real data folder: a small fixture of settled slips
// ("Slip_R.db") and visit rows ("Slip_V.db") on a few days of April 2024, the payment
// table's tax split, the counts that leave claims out, the visit-type rows and the
// material cost rates of the main INI file.
#include "backoffice/shopdaily/ShopDailySalesData.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "ShopDailySlipRows.h"
#include "support/Installation.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

TDateTime Day(int day) { return EncodeDate(2024, 4, day); }
Currency Yen(long long v) { return Currency(v); }

class ShopDailySales : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteInstallation(Folder.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\nTaxType=1\nTaxRate=0.1\n"));
    LoadInstallationSettings(Folder.Path());
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip.db", "Slip_R.db", "Slip_V.db"})
      ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
  }
  void TearDown() override {
    CloseInstallationSettings();
  }

  void Exec(const QString& sql, const QVariantList& values = {}) {
    TDbSession::ForFolder(Environment->DatabaseDir)->ExecNative(sql, values);
  }

  using TSlipRow = TShopDailySlipRow;
  void AddSlip(const TSlipRow& s) {
    InsertShopDailySlip([this](const QString& sql, const QVariantList& values) { Exec(sql, values); }, s);
  }
  struct TVisitRow {
    int Shop, Slip, VisitType;
    TDateTime Date;
    long long Tech = 0, Item = 0;
    int CustomerType = 2;
    bool Claim = false;
    TDateTime Next = 0;
  };
  void AddVisit(const TVisitRow& v) {
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", TechSalesWithoutTax, "
                        "ItemSalesWithoutTax, CustomerTypeID, IsClaim, NextDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {v.Shop, v.Slip, v.VisitType, v.Date, v.Tech, v.Item, v.CustomerType, v.Claim ? 1 : 0,
          v.Next > 0 ? QVariant(v.Next) : QVariant()});
  }

  static TShopDailyRange Range(TDateTime start, TDateTime end, int shop = 0) {
    TShopDailyRange r;
    r.StartShopID = shop;
    r.EndShopID = shop ? shop : 9999;
    r.StartDate = start;
    r.EndDate = end;
    r.PeriodTaxType = 1;
    r.PeriodTaxRate = 0.1;
    return r;
  }

  // The fixture days:
  //  1st: gift vouchers 1,080 at 8 %, no card: two cash slips, tax 320 in all.
  //  2nd: one slip paid 1,100 cash and 2,200 by card, one card slip; a claim without sales
  //       that took 500 in cash; a claim with sales of 500 and technique.
  //  3rd: nothing.
  //  5th: a slip of shop 2.
  void AddDays() {
    AddSlip({.Shop = 1, .Slip = 1, .Date = Day(1), .Cash = 2160, .Gift = 1080, .Tax = 240, .Rate = 0.08, .Tech = 3000,
             .TechCount = 1});
    AddSlip({.Shop = 1, .Slip = 2, .Date = Day(1), .Cash = 1080, .Tax = 80, .Rate = 0.08, .Item = 1000,
             .ItemCount = 1});
    AddSlip({.Shop = 1, .Slip = 3, .Date = Day(2), .Cash = 1100, .Card = 2200, .Tax = 300, .Tech = 2000, .Item = 1000,
             .TechCount = 2, .ItemCount = 1, .CustomerType = 1, .Next = Day(30)});
    AddSlip({.Shop = 1, .Slip = 4, .Date = Day(2), .Card = 1100, .Tax = 100, .Item = 1000, .ItemCount = 1,
             .CustomerType = 3});
    AddSlip({.Shop = 1, .Slip = 5, .Date = Day(2), .Cash = 500, .TechCount = 1, .Claim = true});
    AddSlip({.Shop = 1, .Slip = 6, .Date = Day(2), .Cash = 550, .Tax = 50, .Tech = 500, .TechCount = 1, .Claim = true});
    AddSlip({.Shop = 2, .Slip = 1, .Date = Day(5), .Cash = 2200, .Tax = 200, .Tech = 2000, .TechCount = 1});
  }

  TempFolder Folder;
};

TEST_F(ShopDailySales, PaymentTableSplitsTheTaxOfGiftCashAndCard) {
  AddDays();
  AddSlip({.Shop = 1, .Slip = 7, .Date = Day(4), .Cash = 1000, .Tax = 91, .Tech = 909, .TechCount = 1});
  const Currency cashTax2 = Currency::FromRaw(1954545);  // 2,150 - 2,150 / 1.1 to four decimals
  struct Row {
    const char* name;
    TDateTime start, end;
    TPaymentLine cash, card, gift, total;
    bool giftVisible;
  };
  const Row rows[] = {
      // gift tax 1,080 - 1,080 / 1.08 = 80; without card the cash takes the rest of the tax.
      {"gift without card", Day(1), Day(1), {2, Yen(3000), Yen(3240), Yen(240)}, {0, Yen(0), Yen(0), Yen(0)},
       {1, Yen(1000), Yen(1080), Yen(80)}, {2, Yen(4000), Yen(4320), Yen(320)}, true},
      // cash 2,150 (the claim without sales took 500 of it); the card takes what is left of
      // the tax 450. The slip paid both ways counts in both rows.
      {"cash and card", Day(2), Day(2), {3, Yen(2150) - cashTax2, Yen(2150), cashTax2},
       {2, Yen(3300) - (Yen(450) - cashTax2), Yen(3300), Yen(450) - cashTax2}, {0, Yen(0), Yen(0), Yen(0)},
       {5, Yen(5000), Yen(5450), Yen(450)}, false},
      // Both days: the gift tax at the highest rate 0.1 (1,080 - 981.8182), the cash tax
      // 5,390 - 4,900; the card takes the rest of the tax less both.
      {"gift, cash and card", Day(1), Day(2), {5, Yen(4900), Yen(5390), Yen(490)},
       {2, Yen(3300) - Currency::FromRaw(1818182), Yen(3300), Currency::FromRaw(1818182)},
       {1, Yen(1080) - Currency::FromRaw(981818), Yen(1080), Currency::FromRaw(981818)},
       {7, Yen(9000), Yen(9770), Yen(770)}, true},
      // No card on the 4th: the cash row takes the slips' tax (91), not 1,000's own 90.9091.
      {"cash only, the slips' tax", Day(4), Day(4), {1, Yen(909), Yen(1000), Yen(91)}, {0, Yen(0), Yen(0), Yen(0)},
       {0, Yen(0), Yen(0), Yen(0)}, {1, Yen(909), Yen(1000), Yen(91)}, false},
      {"empty day", Day(3), Day(3), {}, {}, {}, {}, false},
      {"inverted range", Day(2), Day(1), {}, {}, {}, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TPaymentTable t = ComputePaymentTable(Range(row.start, row.end, 1));
    EXPECT_EQ(t.GiftVisible, row.giftVisible);
    for (const auto& [got, want, what] : {std::tuple{t.Cash, row.cash, "現金"}, std::tuple{t.Card, row.card, "カード"},
                                          std::tuple{t.Gift, row.gift, "商品券"}, std::tuple{t.Total, row.total, "合計"}}) {
      SCOPED_TRACE(what);
      EXPECT_EQ(got.Count, want.Count);
      EXPECT_EQ(got.Net, want.Net) << CurrToStr(got.Net).toStdString();
      EXPECT_EQ(got.Gross, want.Gross) << CurrToStr(got.Gross).toStdString();
      EXPECT_EQ(got.Tax, want.Tax) << CurrToStr(got.Tax).toStdString();
    }
    EXPECT_EQ(t.Divisor, row.total.Count);
  }
}

// The visit-type form's card row: a claim paid by card is no card customer.
TEST_F(ShopDailySales, VariantPaymentCardRowLeavesCardClaimsOut) {
  AddDays();
  AddSlip({.Shop = 1, .Slip = 7, .Date = Day(2), .Card = 1100, .Tax = 100, .Tech = 1000, .TechCount = 1, .Claim = true});
  const TVariantPaymentTable v = ComputeVariantPaymentTable(Range(Day(2), Day(2), 1));
  EXPECT_EQ(v.Card.Count, 2);
}

TEST_F(ShopDailySales, ShopRangeSelectsTheSlips) {
  AddDays();
  EXPECT_EQ(ComputePaymentTable(Range(Day(1), Day(30), 2)).Total.Gross, Yen(2200));
  EXPECT_EQ(ComputePaymentTable(Range(Day(1), Day(30), 0)).Total.Gross, Yen(4320 + 5450 + 2200));
  EXPECT_EQ(ComputePaymentTable(Range(Day(1), Day(30), 3)).Total.Count, 0);
}

TEST_F(ShopDailySales, SalesDetailCountsLeaveClaimsOutAndSplitByThePeriodTax) {
  AddDays();
  struct Row {
    const char* name;
    bool byVisitType;
    int taxType;
    int count, tech, item;
    TSalesSplit techSplit;
  };
  // Day 2: slips 3 and 4, the claim 6 with sales, the claim 5 without; technique 2,500.
  const Row rows[] = {
      {"claims with sales count", false, 1, 3, 2, 2, {Yen(2500), Yen(250), Yen(2750)}},
      {"the visit-type form leaves every claim out", true, 1, 2, 1, 2, {Yen(2500), Yen(250), Yen(2750)}},
      {"inclusive period", false, 2, 3, 2, 2,
       {Currency::FromRaw(22727273), Currency::FromRaw(2272727), Yen(2500)}},
      {"no tax", false, 0, 3, 2, 2, {Yen(2500), Yen(0), Yen(2500)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TShopDailyRange range = Range(Day(2), Day(2), 1);
    range.PeriodTaxType = static_cast<uint8_t>(row.taxType);
    if (row.taxType == 0) range.PeriodTaxRate = 0;  // a period without tax has no rate
    const TShopDailySalesDetail d = ComputeSalesDetail(range, row.byVisitType);
    EXPECT_EQ(d.Count, row.count);
    EXPECT_EQ(d.TechCount, row.tech);
    EXPECT_EQ(d.ItemCount, row.item);
    EXPECT_EQ(d.Tech.Net, row.techSplit.Net) << CurrToStr(d.Tech.Net).toStdString();
    EXPECT_EQ(d.Tech.Tax, row.techSplit.Tax) << CurrToStr(d.Tech.Tax).toStdString();
    EXPECT_EQ(d.Tech.Gross, row.techSplit.Gross);
    EXPECT_EQ(d.Item.Gross, row.taxType == 1 ? Yen(2200) : Yen(2000));
    EXPECT_EQ(d.TotalTax, Yen(450));
    EXPECT_EQ(d.TotalGross, Yen(4950));
    EXPECT_EQ(d.NextDateCount, 1);
  }
  EXPECT_EQ(CustomerShareText(2, 5), QStringLiteral("40.0%"));
  EXPECT_EQ(CustomerShareText(0, 0), QStringLiteral("-"));
  EXPECT_EQ(CustomerShareText(1, 1), QStringLiteral("100.0%")) << "a divisor of one is a share";
}

// Which slips the plain form counts, at the edge of a claim's sales: a claim of one yen counts,
// one of none does not; a slip that is no claim counts without sales.
TEST_F(ShopDailySales, TheCountsTakeAClaimFromItsFirstYen) {
  AddSlip({.Shop = 1, .Slip = 1, .Date = Day(3), .TechCount = 1});
  AddSlip({.Shop = 1, .Slip = 2, .Date = Day(3), .Cash = 1, .Tech = 1, .TechCount = 1, .Claim = true});
  AddSlip({.Shop = 1, .Slip = 3, .Date = Day(3), .TechCount = 1, .Claim = true});
  const TShopDailySalesDetail plain = ComputeSalesDetail(Range(Day(3), Day(3), 1), false);
  EXPECT_EQ(plain.Count, 2) << "the slip without sales and the one-yen claim";
  EXPECT_EQ(plain.TechCount, 2);
  const TShopDailySalesDetail byType = ComputeSalesDetail(Range(Day(3), Day(3), 1), true);
  EXPECT_EQ(byType.Count, 1) << "no claim at all";
  // The visit types' payment rows by the same edge: the visit without sales, the claim of one yen.
  AddVisit({.Shop = 1, .Slip = 1, .VisitType = 1, .Date = Day(3)});
  AddVisit({.Shop = 1, .Slip = 2, .VisitType = 1, .Date = Day(3), .Tech = 1, .Claim = true});
  AddVisit({.Shop = 1, .Slip = 3, .VisitType = 1, .Date = Day(3), .Claim = true});
  int visits = 0;
  for (const TVisitTypePayment& p : ComputeVisitTypePayments(Range(Day(3), Day(3), 1))) visits += p.Count;
  EXPECT_EQ(visits, 2);
  // A claim that sold goods of one yen counts there too.
  AddSlip({.Shop = 1, .Slip = 4, .Date = Day(3), .Cash = 1, .Item = 1, .ItemCount = 1, .Claim = true});
  AddVisit({.Shop = 1, .Slip = 4, .VisitType = 1, .Date = Day(3), .Item = 1, .Claim = true});
  visits = 0;
  for (const TVisitTypePayment& p : ComputeVisitTypePayments(Range(Day(3), Day(3), 1))) visits += p.Count;
  EXPECT_EQ(visits, 3);
}

// The spend per technique customer of a visit type from its first customer on.
TEST_F(ShopDailySales, TheTechniqueSpendOfOneCustomerIsShown) {
  TVisitTypeFigures f;
  f.TechSales = Yen(5000);
  EXPECT_EQ(f.TechAverageText(), QStringLiteral("-")) << "no technique customer";
  f.Tech = 1;
  EXPECT_EQ(f.TechAverageText(), QStringLiteral("5,000"));
  f.Tech = 2;
  EXPECT_EQ(f.TechAverageText(), QStringLiteral("2,500"));
}

TEST_F(ShopDailySales, SalesDetailTotalOfAnInclusivePeriodIsGrossLessTax) {
  // An inclusive slip whose stored net was written as the gross: the 合計 net is gross − tax.
  AddSlip({.Shop = 1, .Slip = 9, .Date = Day(6), .Cash = 1100, .Tax = 100, .Tech = 1100, .TechCount = 1});
  Exec(QStringLiteral("UPDATE Slip_R SET TotalSalesWithTax = 1100 WHERE SlipID = 9"));
  TShopDailyRange range = Range(Day(6), Day(6), 1);
  range.PeriodTaxType = 2;
  EXPECT_EQ(ComputeSalesDetail(range).TotalNet, Yen(1000));
  range.PeriodTaxType = 1;
  EXPECT_EQ(ComputeSalesDetail(range).TotalNet, Yen(1100));
  const TShopDailySalesDetail empty = ComputeSalesDetail(Range(Day(3), Day(3), 1));
  EXPECT_EQ(empty.Count, 0);
  EXPECT_EQ(empty.TotalGross, Yen(0));
}

TEST_F(ShopDailySales, VisitTypeRowsCountCustomersByTypeAndConvertForTheTaxMode) {
  AddDays();
  AddVisit({.Shop = 1, .Slip = 3, .VisitType = 1, .Date = Day(2), .Tech = 2000, .Item = 1000, .CustomerType = 1,
            .Next = Day(30)});
  AddVisit({.Shop = 1, .Slip = 5, .VisitType = 1, .Date = Day(2), .Claim = true});
  AddVisit({.Shop = 1, .Slip = 6, .VisitType = 1, .Date = Day(2), .Tech = 500, .Claim = true});
  AddVisit({.Shop = 1, .Slip = 3, .VisitType = 2, .Date = Day(2), .Tech = 500, .CustomerType = 1});
  AddVisit({.Shop = 1, .Slip = 4, .VisitType = 2, .Date = Day(2), .Item = 1000, .CustomerType = 3});
  AddVisit({.Shop = 2, .Slip = 1, .VisitType = 1, .Date = Day(2), .Tech = 9000, .CustomerType = 2});

  const TVisitTypeFigures v1 = ComputeVisitTypeFigures(Range(Day(2), Day(2), 1), 1);
  EXPECT_EQ(v1.Customers, 1) << "three rows less two claims";
  EXPECT_EQ(v1.Tech, 2) << "rows with technique sales, the claim's included";
  EXPECT_EQ(v1.NewCount, 1);
  EXPECT_EQ(v1.ReturnCount + v1.FixCount, 0) << "claims are not counted by customer type";
  EXPECT_EQ(v1.TechSales, Yen(2500));
  EXPECT_EQ(v1.TotalSales, Yen(3500));
  EXPECT_EQ(v1.TechAverageText(), QStringLiteral("1,250"));
  EXPECT_EQ(v1.TotalAverageText(), QStringLiteral("3,500"));
  EXPECT_EQ(v1.NextDateRateText(), QStringLiteral("100.0"));

  TShopDailyRange withTax = Range(Day(2), Day(2), 1);
  withTax.TaxMode = 2;
  const TVisitTypeFigures v2 = ComputeVisitTypeFigures(withTax, 2);
  EXPECT_EQ(v2.Customers, 2);
  EXPECT_EQ(v2.NewCount, 1);
  EXPECT_EQ(v2.FixCount, 1);
  EXPECT_EQ(v2.TechSales, Yen(550)) << "mode 2 on an exclusive period adds the tax";
  EXPECT_EQ(v2.ItemSales, Yen(1100));
  EXPECT_EQ(v2.NextDateRateText(), QStringLiteral("0.0"));

  TVisitTypeFigures total = v1;
  total += v2;
  EXPECT_EQ(total.Customers, 3);
  EXPECT_EQ(total.NewCount, 2);
  EXPECT_EQ(total.NextDateCount, 1);

  const TVisitTypeFigures none = ComputeVisitTypeFigures(Range(Day(2), Day(2), 1), 3);
  EXPECT_EQ(none.Customers, 0);
  EXPECT_EQ(none.TechAverageText(), QStringLiteral("-"));
  EXPECT_EQ(none.TotalAverageText(), QStringLiteral("-"));
  EXPECT_EQ(none.NextDateRateText(), QStringLiteral("-"));
}

// A row written before the claim flag existed has it empty: no claim in every form, as a flag
// of 0 (slip 3 and its visit rows), while a flagged claim stays a claim.
TEST_F(ShopDailySales, AnEmptyClaimFlagIsNoClaim) {
  AddDays();
  AddVisit({.Shop = 1, .Slip = 3, .VisitType = 1, .Date = Day(2), .Tech = 2000, .Item = 1000, .CustomerType = 1});
  AddVisit({.Shop = 1, .Slip = 4, .VisitType = 1, .Date = Day(2), .Item = 1000, .CustomerType = 3});
  AddVisit({.Shop = 1, .Slip = 6, .VisitType = 1, .Date = Day(2), .Tech = 500, .Claim = true});
  const TShopDailyRange range = Range(Day(2), Day(2), 1);
  const auto figures = [&] {
    std::vector<int> out;
    for (bool byVisitType : {false, true}) {
      const TShopDailySalesDetail d = ComputeSalesDetail(range, byVisitType);
      out.insert(out.end(), {d.Count, d.TechCount, d.ItemCount});
    }
    for (const TVisitTypeFigures& f : {ComputeVisitTypeFigures(range, 1), ComputeSingleVisitTypeFigures(range)})
      out.insert(out.end(), {f.Customers, f.NewCount, f.ReturnCount, f.FixCount, f.Tech});
    for (const TVisitTypePayment& p : ComputeVisitTypePayments(range)) out.insert(out.end(), {p.PayMethod, p.Count});
    return out;
  };
  const std::vector<int> counted = figures();
  Exec(QStringLiteral("UPDATE Slip_R SET IsClaim=NULL WHERE SlipID=3"));
  Exec(QStringLiteral("UPDATE Slip_V SET IsClaim=NULL WHERE SlipID=3"));
  EXPECT_EQ(figures(), counted);
  Exec(QStringLiteral("UPDATE Slip_R SET IsClaim=1 WHERE SlipID=3"));
  Exec(QStringLiteral("UPDATE Slip_V SET IsClaim=1 WHERE SlipID=3"));
  const std::vector<int> claimed = figures();
  EXPECT_LT(claimed[3], counted[3]) << "the visit-type form's customers";
  EXPECT_LT(claimed[6], counted[6]) << "the visit type's customers";
  EXPECT_EQ(claimed[7], counted[7] - 1) << "the visit type's new customers";
}

TEST_F(ShopDailySales, SingleVisitTypeRowComesFromTheSlips) {
  AddDays();
  struct Row {
    const char* name;
    uint8_t taxMode;
    Currency total;
    const char* average;
  };
  // Day 2: slips 3 (new), 4 (regular) and the claim 6 with sales (returning); 4,500 without
  // and 4,950 with tax.
  const Row rows[] = {{"without tax", 1, Yen(4500), "1,500"}, {"with tax", 2, Yen(4950), "1,650"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TShopDailyRange range = Range(Day(2), Day(2), 1);
    range.TaxMode = row.taxMode;
    const TVisitTypeFigures f = ComputeSingleVisitTypeFigures(range);
    EXPECT_EQ(f.NewCount, 1);
    EXPECT_EQ(f.ReturnCount, 1);
    EXPECT_EQ(f.FixCount, 1);
    EXPECT_EQ(f.Customers, 3);
    EXPECT_EQ(f.Tech, 2);
    EXPECT_EQ(f.TotalSales, row.total);
    EXPECT_EQ(f.TotalAverageText(), QString::fromUtf8(row.average));
    EXPECT_EQ(f.NextDateRateText(), QStringLiteral("33.3"));
  }
  // An inclusive period: the stored amounts hold their tax; without tax the row shows the
  // gross less the tax (4,500 - 450), not the stored amount.
  Exec(QStringLiteral("UPDATE Slip_R SET TotalSalesWithTax=TotalSalesWithoutTax WHERE \"Date\"=?"), {Day(2)});
  TShopDailyRange inclusive = Range(Day(2), Day(2), 1);
  inclusive.PeriodTaxType = 2;
  inclusive.PeriodTaxRate = 0.1;
  inclusive.TaxMode = 1;
  EXPECT_EQ(ComputeSingleVisitTypeFigures(inclusive).TotalSales, Yen(4050));
  const TVisitTypeFigures empty = ComputeSingleVisitTypeFigures(Range(Day(3), Day(3), 1));
  EXPECT_EQ(empty.Customers, 0);
  EXPECT_EQ(empty.TotalAverageText(), QStringLiteral("-"));
  EXPECT_EQ(empty.NextDateRateText(), QString()) << "the single form leaves the rate empty";
}

TEST_F(ShopDailySales, MaterialCostRatesReadTheMainIniWithTheirDefaults) {
  WriteInstallation(Folder.Path(), QStringLiteral("[General]\nShopID=1\n[CostRate_Tech]\n5=0.35\n[CostRate_Item]\n"
                                                  "7=0.5\n"));
  const TIniFile ini(Folder.Path() + QStringLiteral("/Vesmar_J.ini"));
  struct Row {
    int category, kind;
    double rate;
  };
  const Row rows[] = {{5, 0, 0.35}, {7, 1, 0.5}, {5, 1, 0.6}, {7, 0, 0.2}, {99, 0, 0.2}, {99, 1, 0.6}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "category " << row.category << " kind " << row.kind);
    EXPECT_DOUBLE_EQ(GetMaterialCostRate(ini, row.category, row.kind), row.rate);
  }
  EXPECT_EQ(Yen(10000) * GetMaterialCostRate(ini, 99, 0), Yen(2000));
  EXPECT_EQ(Yen(10000) * GetMaterialCostRate(ini, 99, 1), Yen(6000));
}

}  // namespace
}  // namespace vesmar::test
