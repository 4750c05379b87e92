// The money rules of slips and lines: line amount, net, tax and total; RoundAmount; the
// slip's tax by fraction type and its total by round type; discount rates and spreading.

#include "ModelFixture.h"

#include "core/model/VesmarSlipClasses.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Checks yen arithmetic from the bottom up: single lines first, then list totals, then the slip's
// numbered sales kinds, which come from the lines or from stored values depending on AutoCalc. The
// tests get their slips from NewSlip, which fixes tax type, rate, tax fraction and total rounding,
// and fill them mostly through AddLine, which puts price, count and discount on a line. The same
// master serves technique and goods lines, because the list a line sits in decides which sales
// kind it counts toward. Expectations are exact Currency values, refunds included, so a shift of
// one yen or a lost sign fails.
class SlipMoneyTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    AddShop(1, QStringLiteral("本店"));
    // Neither master has a category, as these tests look only at prices, counts and discounts. The
    // 3000 is replaced wherever AddLine is used, while the 1234 is used as it stands in the worked
    // example.
    Cut = AddMenu(10, QStringLiteral("カット"), 3000, nullptr);
    Shampoo = AddMenu(20, QStringLiteral("シャンプー"), 1234, nullptr, 1);
  }

  // A new slip with the given tax settings.
  std::unique_ptr<TVesmarSlip> NewSlip(int taxType, double rate, int fraction = 0, int round = 0) {
    // New fills in the tax of the current day, so all four fields are overwritten here. Calling
    // SetDate on the result would put that day's tax type and rate back over them.
    auto slip = TVesmarSlip::New();
    slip->TaxType = static_cast<uint8_t>(taxType);
    slip->TaxRate = rate;
    slip->FractionType = static_cast<uint8_t>(fraction);
    slip->RoundType = static_cast<uint8_t>(round);
    return slip;
  }

  TVesmarSlipItem* AddLine(TVesmarSlipItemList* lines, const char* price, int count = 1,
                           const char* off = "0") {
    // AddMenu returns the index of the new line, and the pointer handed back still belongs to the
    // list. The menu's own price is then replaced, so only the arguments count.
    TVesmarSlipItem* line = lines->GetItem(lines->AddMenu(Cut));
    line->Price = Yen(price);
    line->Count = count;
    line->Off = Yen(off);
    return line;
  }

  TVesmarMenuItem* Cut = nullptr;
  TVesmarMenuItem* Shampoo = nullptr;
};

// The amount is price times count, rounded to whole yen with halves away from zero: 3 x 33.5 =
// 100.5 gives 101. The net is the amount less the discount. With types 0 and 1 the tax is net x
// rate, rounded the same way and added: 1005 at 10% is 100.5, so 101 and a total of 1106. With
// type 2 the tax is already inside and keeps four decimals: 1000 - 1000 / 1.08 = 74.0741, and the
// total stays at the net.
TEST_F(SlipMoneyTest, LineAmountNetTaxAndTotal) {
  const struct {
    const char* name;
    int taxType;
    double rate;
    int count;
    const char* price;
    const char* off;
    const char* amount;
    const char* net;
    const char* tax;
    const char* total;
  } rows[] = {
      {"3 at 33.5 rounds half away", 1, 0.08, 3, "33.5", "0", "101", "101", "8", "109"},
      {"3 at 33.5 less 1", 1, 0.08, 3, "33.5", "1", "101", "100", "8", "108"},
      {"refund -3 at 33.5", 1, 0.08, -3, "33.5", "0", "-101", "-101", "-8", "-109"},
      {"excl 8% 1006", 1, 0.08, 1, "1006", "0", "1006", "1006", "80", "1086"},
      {"excl 8% refund -1006", 1, 0.08, -1, "1006", "0", "-1006", "-1006", "-80", "-1086"},
      {"excl 10% 1000", 1, 0.10, 1, "1000", "0", "1000", "1000", "100", "1100"},
      {"excl 10% 1005 half up", 1, 0.10, 1, "1005", "0", "1005", "1005", "101", "1106"},
      // The tax of a refund is minus the tax of the sale (not -100 from a nudge toward +).
      {"excl 10% refund -1005", 1, 0.10, -1, "1005", "0", "-1005", "-1005", "-101", "-1106"},
      {"excl 5% 1010 half up", 1, 0.05, 1, "1010", "0", "1010", "1010", "51", "1061"},
      {"excl 5% refund -1010", 1, 0.05, -1, "1010", "0", "-1010", "-1010", "-51", "-1061"},
      {"excl 5% 2 at 505 less 10", 1, 0.05, 2, "505", "10", "1010", "1000", "50", "1050"},
      {"tax type 0 adds tax like 1", 0, 0.08, 1, "1000", "0", "1000", "1000", "80", "1080"},
      {"incl 8% 1080", 2, 0.08, 1, "1080", "0", "1080", "1080", "80", "1080"},
      {"incl 8% 1000", 2, 0.08, 1, "1000", "0", "1000", "1000", "74.0741", "1000"},
      {"incl 8% 1080 less 80", 2, 0.08, 1, "1080", "80", "1080", "1000", "74.0741", "1000"},
      {"incl 8% refund -1000", 2, 0.08, -1, "1000", "0", "-1000", "-1000", "-74.0741", "-1000"},
      {"incl 10% 1100", 2, 0.10, 1, "1100", "0", "1100", "1100", "100", "1100"},
      {"incl 5% 1050", 2, 0.05, 1, "1050", "0", "1050", "1050", "50", "1050"},
  };
  for (const auto& r : rows) {
    auto slip = NewSlip(r.taxType, r.rate);
    TVesmarSlipItem* line = AddLine(slip->Techs(), r.price, r.count, r.off);
    EXPECT_EQ(line->GetAmount(), Yen(r.amount)) << r.name;
    EXPECT_EQ(line->GetNetAmount(), Yen(r.net)) << r.name;
    EXPECT_EQ(line->GetTax(), Yen(r.tax)) << r.name << ": " << CurrToStr(line->GetTax()).toStdString();
    EXPECT_EQ(line->GetTotal(), Yen(r.total)) << r.name;
  }
}

TEST_F(SlipMoneyTest, LinesJoinTheirSlipOrUseTheSettings) {
  // The clock has to stand in 2018 because the line without a slip, made below, takes its rate
  // from today.
  FixedClock clock(EncodeDateTime(2018, 6, 1, 10, 0, 0, 0));
  auto slip = NewSlip(2, 0.08);
  TVesmarSlipItem* line = slip->Techs()->GetItem(slip->Techs()->AddMenu(Cut));
  EXPECT_EQ(line->Slip, slip.get());
  // The slip's own type 2 and 8% apply here: 3000 - 3000 / 1.08 = 222.2222.
  EXPECT_EQ(line->GetTax(), Yen("222.2222"));

  // A line on its own: [General] TaxType and the rate of today (8% in 2018).
  auto alone = TVesmarSlipItem::NewFromMenu(Cut);
  EXPECT_EQ(alone->Slip, nullptr);
  EXPECT_EQ(alone->Count, 1);
  EXPECT_EQ(alone->No, -1);
  EXPECT_EQ(alone->Staffs.size(), 4u);  // [StaffDistribution] MaxStaffCount
  // A line without a slip reads the setting at every call, so the same object first adds the tax,
  // 3000 + 240, and then treats it as included in the 3000.
  Environment->TaxType = 1;
  EXPECT_EQ(alone->GetTotal(), Yen("3240"));
  Environment->TaxType = 2;
  EXPECT_EQ(alone->GetTotal(), Yen("3000"));
  EXPECT_EQ(alone->GetTax(), Yen("222.2222"));
}

// Type 0 cuts to whole yen, 1 and 2 round to tens and hundreds with halves away from zero, 3 and 4
// cut to tens and hundreds, and 5 and 6 raise to them. Types outside that range, here 7 and -1,
// behave like 0. Types 5 and 6 drop the decimals first, so 120.5 stays 120 while 121 becomes 130.
// Cutting goes toward zero and raising goes away from it, which keeps a refund the mirror of its
// sale.
TEST_F(SlipMoneyTest, RoundAmountTypes) {
  const struct {
    int type;
    const char* value;
    const char* expected;
  } rows[] = {
      {0, "99.99", "99"},    {0, "-99.99", "-99"},  {1, "125", "130"},        {1, "124", "120"},
      {1, "-125", "-130"},   {1, "-124", "-120"},   {2, "1250", "1300"},      {2, "1249", "1200"},
      {2, "-1250", "-1300"}, {3, "129", "120"},     {3, "-1234", "-1230"},    {4, "1299", "1200"},
      {4, "-1299", "-1200"}, {5, "121", "130"},     {5, "120.5", "120"},      {5, "120", "120"},
      {5, "-121", "-130"},   {6, "1201", "1300"},   {6, "1200.4", "1200"},    {6, "-1201", "-1300"},
      {6, "1300", "1300"},   {7, "1234.5", "1234"}, {-1, "-1234.5", "-1234"}, {3, "0", "0"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(RoundAmount(r.type, Yen(r.value)), Yen(r.expected)) << "type " << r.type << " on " << r.value;
}

// The fraction type shapes kind 2, the tax: 0 cuts, 1 rounds halves away from zero, 2 raises away
// from zero. The round type then shapes only kind 3, so with a round type that changes the total
// it is no longer kind 1 plus kind 2: 1001 + 80 = 1081 becomes 1090 under round type 5. The rows
// named "up exact" matter because 0.10 has no exact binary form, and a product a hair above 110
// must not be raised to 111.
TEST_F(SlipMoneyTest, SlipTaxByFractionTypeAndTotalByRoundType) {
  const struct {
    const char* name;
    int taxType;
    double rate;
    int fraction;
    int round;
    const char* sales;  // one technique line of this price
    const char* kind1;
    const char* kind2;
    const char* kind3;
  } rows[] = {
      {"excl 8% round 80.48", 1, 0.08, 1, 0, "1006", "1006", "80", "1086"},
      {"excl 8% round 81.52", 1, 0.08, 1, 0, "1019", "1019", "82", "1101"},
      {"excl 8% up 80.08", 1, 0.08, 2, 0, "1001", "1001", "81", "1082"},
      {"excl 8% up exact 80", 1, 0.08, 2, 0, "1000", "1000", "80", "1080"},
      {"excl 8% up refund", 1, 0.08, 2, 0, "-1001", "-1001", "-81", "-1082"},
      {"excl 8% cut 80.48", 1, 0.08, 0, 0, "1006", "1006", "80", "1086"},
      {"excl 10% up exact 110", 1, 0.10, 2, 0, "1100", "1100", "110", "1210"},
      {"excl 10% up exact 330", 1, 0.10, 2, 0, "3300", "3300", "330", "3630"},
      {"excl 10% cut 99.9", 1, 0.10, 0, 0, "999", "999", "99", "1098"},
      {"excl 10% round 99.9", 1, 0.10, 1, 0, "999", "999", "100", "1099"},
      {"excl 10% round half up", 1, 0.10, 1, 0, "1005", "1005", "101", "1106"},
      {"excl 10% round half refund", 1, 0.10, 1, 0, "-1005", "-1005", "-101", "-1106"},
      {"excl 5% round half up", 1, 0.05, 1, 0, "1010", "1010", "51", "1061"},
      {"excl 5% cut", 1, 0.05, 0, 0, "1010", "1010", "50", "1060"},
      {"excl 5% up", 1, 0.05, 2, 0, "1010", "1010", "51", "1061"},
      {"excl 5% up exact", 1, 0.05, 2, 0, "1020", "1020", "51", "1071"},
      {"excl 8% total up to 10", 1, 0.08, 0, 5, "1001", "1001", "80", "1090"},
      {"excl 8% total down to 100", 1, 0.08, 0, 4, "1001", "1001", "80", "1000"},
      {"tax type 0 adds tax", 0, 0.08, 0, 0, "1000", "1000", "80", "1080"},
      {"incl 8% 5400", 2, 0.08, 0, 0, "5400", "5400", "400", "5400"},
      {"incl 10% 1100", 2, 0.10, 0, 0, "1100", "1100", "100", "1100"},
      {"incl 5% 1050", 2, 0.05, 0, 0, "1050", "1050", "50", "1050"},
      {"incl 8% total to 10", 2, 0.08, 0, 1, "1234", "1234", "91", "1230"},
      {"incl 8% refund", 2, 0.08, 0, 0, "-5400", "-5400", "-400", "-5400"},
  };
  for (const auto& r : rows) {
    auto slip = NewSlip(r.taxType, r.rate, r.fraction, r.round);
    // The line has count 1 and no discount, so kind 1 equals the price in the row. For the
    // included row of 1234 the tax is 1234 - Round(1142.59) = 91.
    AddLine(slip->Techs(), r.sales);
    EXPECT_EQ(slip->GetSales(1), Yen(r.kind1)) << r.name;
    EXPECT_EQ(slip->GetSales(2), Yen(r.kind2))
        << r.name << ": " << CurrToStr(slip->GetSales(2)).toStdString();
    EXPECT_EQ(slip->GetSales(3), Yen(r.kind3)) << r.name;
  }
}

// The worked example: techniques netting 4,500 and an item of 1,234, 8% on top, truncated.
TEST_F(SlipMoneyTest, WorkedExampleKindsOneToSeven) {
  // Kind 1 is 3000 + 1500 + 1234 = 5734, kind 2 is 458.72 cut to 458, and kind 3 is their sum.
  // Kinds 4 and 5 are the technique and item nets, kind 6 is the amount before discounts and kind
  // 7 is the discounts.
  auto slip = NewSlip(1, 0.08, 0, 0);
  AddLine(slip->Techs(), "3000");
  AddLine(slip->Techs(), "2000", 1, "500");
  slip->Items()->AddMenu(Shampoo);
  // The leading nullptr fills index 0 so that the index equals the kind. The loop must start at 1,
  // since Yen needs a text.
  const char* expected[] = {nullptr, "5734", "458", "6192", "4500", "1234", "6234", "500"};
  for (int kind = 1; kind <= 7; ++kind)
    EXPECT_EQ(slip->GetSales(kind), Yen(expected[kind])) << "kind " << kind;
  // Kinds outside 1 to 7 give zero instead of an error.
  EXPECT_EQ(slip->GetSales(0), Currency());
  EXPECT_EQ(slip->GetSales(8), Currency());

  // Type 3 cuts the total to tens, 6192 to 6190, and the change takes effect at the next call
  // because the total is worked out again.
  slip->RoundType = 3;
  EXPECT_EQ(slip->GetSales(3), Yen("6190"));

  // Tax included: kinds 4 and 5 are the list totals with tax.
  auto incl = NewSlip(2, 0.08);
  AddLine(incl->Techs(), "5400");
  // Two at 1080 less 160 net 2000. Kind 6 below counts the full 2160, which with 5400 makes 7560.
  AddLine(incl->Items(), "1080", 2, "160");
  EXPECT_EQ(incl->GetSales(4), Yen("5400"));
  EXPECT_EQ(incl->GetSales(5), Yen("2000"));
  EXPECT_EQ(incl->GetSales(1), Yen("7400"));
  EXPECT_EQ(incl->GetSales(2), Yen("548"));  // 7400 - Round(6851.85)
  EXPECT_EQ(incl->GetSales(6), Yen("7560"));
  EXPECT_EQ(incl->GetSales(7), Yen("160"));
}

TEST_F(SlipMoneyTest, StoredTotalsWhileAutoCalcIsOff) {
  auto slip = NewSlip(2, 0.08);
  AddLine(slip->Techs(), "5400", 1, "400");
  // With AutoCalc on only kind 3 of a tax-included slip is kept, for later.
  slip->SetSales(1, 111);
  slip->SetSales(3, 4999);
  EXPECT_EQ(slip->TotalSalesWithoutTax, Currency());
  EXPECT_EQ(slip->TotalSalesWithTax, Yen("4999"));
  // The stored 4999 does not show through while AutoCalc is on: the total is still worked out from
  // the line, 5400 - 400.
  EXPECT_EQ(slip->GetSales(3), Yen("5000"));

  // With AutoCalc off each of kinds 1 to 5 is stored and handed back as given. The values 100 to
  // 500 differ from what the line would give, so a computed result would be noticed.
  slip->AutoCalc = false;
  for (int kind = 1; kind <= 5; ++kind) slip->SetSales(kind, kind * 100);
  for (int kind = 1; kind <= 5; ++kind) EXPECT_EQ(slip->GetSales(kind), Currency(kind * 100)) << kind;
  // Kinds 6 and 7 still come from the lines.
  EXPECT_EQ(slip->GetSales(6), Yen("5400"));
  EXPECT_EQ(slip->GetSales(7), Yen("400"));
}

// The sales without tax whatever the slip was entered in: a slip entered with tax included
// (type 2) holds its sales with the tax, so its sales without tax are the total less its tax
// and its technique and item sales / (1 + rate); other types give their sales as they are.
TEST_F(SlipMoneyTest, SalesWithoutTaxByTheSlipsTaxType) {
  struct TCase {
    const char* Name;
    int TaxType;
    Currency Sales, Tax, Total, Tech, Item;                 // stored kinds 1, 2, 3, 4, 5
    Currency WithoutSales, WithoutTech, WithoutItem;        // kinds 1, 4, 5 without tax
  };
  const TCase cases[] = {
      // 11,000 with tax at 10 %: tax 1,000; 5,500 + 5,500 of technique and goods.
      {"inclusive", 2, Yen("11000"), Yen("1000"), Yen("11000"), Yen("5500"), Yen("5500"), Yen("10000"), Yen("5000"),
       Yen("5000")},
      // A refund: the same with the sign.
      {"inclusive refund", 2, Yen("-11000"), Yen("-1000"), Yen("-11000"), Yen("-5500"), Yen("-5500"), Yen("-10000"),
       Yen("-5000"), Yen("-5000")},
      // A part that does not divide: 1,000 / 1.1.
      {"inclusive, a part with decimals", 2, Yen("2000"), Yen("182"), Yen("2000"), Yen("1000"), Yen("1000"), Yen("1818"),
       Yen("909.0909"), Yen("909.0909")},
      // Exclusive: kind 1 even when the total was rounded to ten yen.
      {"exclusive", 1, Yen("10005"), Yen("1000"), Yen("11000"), Yen("10005"), Currency(), Yen("10005"), Yen("10005"),
       Currency()},
      {"no tax", 0, Yen("5000"), Currency(), Yen("5000"), Yen("5000"), Currency(), Yen("5000"), Yen("5000"), Currency()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto slip = NewSlip(c.TaxType, 0.10);
    // AutoCalc must be off before the values are stored, otherwise SetSales would keep only kind 3
    // of an inclusive slip.
    slip->AutoCalc = false;
    const Currency stored[] = {c.Sales, c.Tax, c.Total, c.Tech, c.Item};
    for (int kind = 1; kind <= 5; ++kind) slip->SetSales(kind, stored[kind - 1]);
    // In the row with decimals kind 1 is 2000 - 182 = 1818, while kinds 4 and 5 are each 1000 /
    // 1.1 = 909.0909 and stay unrounded. The two parts therefore need not add up to kind 1.
    EXPECT_EQ(slip->GetSalesWithoutTax(1), c.WithoutSales);
    EXPECT_EQ(slip->GetSalesWithoutTax(4), c.WithoutTech);
    EXPECT_EQ(slip->GetSalesWithoutTax(5), c.WithoutItem);
    EXPECT_EQ(slip->GetSalesWithoutTax(2), c.Tax) << "other kinds as stored";
    EXPECT_EQ(slip->GetSalesWithoutTax(3), c.Total);
  }
  // From the lines: two cuts of 5,000 with tax at 10 %: tax 10,000 - Round(9,090.9) = 909.
  auto slip = NewSlip(2, 0.10);
  AddLine(slip->Techs(), "5000");
  AddLine(slip->Techs(), "5000");
  EXPECT_EQ(slip->GetSales(1), Yen("10000"));
  // AutoCalc is still on for this slip, so the figures come from its lines: 10000 - 909 = 9091,
  // against the unrounded 10000 / 1.1 for the techniques alone.
  EXPECT_EQ(slip->GetSalesWithoutTax(1), Yen("9091"));
  EXPECT_EQ(slip->GetSalesWithoutTax(4), Yen("9090.9091"));
}

TEST_F(SlipMoneyTest, ListTotals) {
  auto slip = NewSlip(1, 0.08);
  AddLine(slip->Techs(), "1000", 2, "100");
  AddLine(slip->Techs(), "6", 1);
  TVesmarSlipItemList* lines = slip->Techs();
  // The list adds up its lines: 2 x 1000 + 6 before discounts, less 100 for the net, and 2 + 1
  // units for the count, which is units and not lines.
  EXPECT_EQ(lines->GetAmountTotal(), Yen("2006"));
  EXPECT_EQ(lines->GetDiscountTotal(), Yen("100"));
  EXPECT_EQ(lines->GetNetTotal(), Yen("1906"));
  EXPECT_EQ(lines->GetCountTotal(), 3);
  // Exclusive: 152.48 rounded with [General] RoundType (0: cut to yen).
  EXPECT_EQ(lines->GetTax(), Yen("152"));
  EXPECT_EQ(lines->GetTotal(), Yen("2058"));
  Environment->RoundType = 2;  // the list follows the setting, not the slip's own type
  // Setting 2 rounds to hundreds, so 152.48 becomes 200.
  EXPECT_EQ(lines->GetTax(), Yen("200"));

  // Lines read the tax type from their slip at each call. With tax included the total is the net
  // itself and the tax keeps its four decimals, so the rounding setting, still 2, plays no part.
  slip->TaxType = 2;
  EXPECT_EQ(lines->GetTotal(), Yen("1906"));
  EXPECT_EQ(lines->GetTax(), Yen("141.1852"));  // 1906 - 1764.8148
}

TEST_F(SlipMoneyTest, ApplyDiscountRateCutsTheFraction) {
  auto slip = NewSlip(1, 0.08);
  TVesmarSlipItem* a = AddLine(slip->Techs(), "995");
  TVesmarSlipItem* b = AddLine(slip->Techs(), "1005");
  TVesmarSlipItem* c = AddLine(slip->Techs(), "995", -1);
  TVesmarSlipItem* d = AddLine(slip->Techs(), "1000");
  // The rate is a percentage here, 10 for 10%, unlike TaxRate, which is a fraction. Each discount
  // is cut toward zero: 99.5 gives 99, 100.5 gives 100, and the refund's -99.5 gives -99.
  slip->Techs()->ApplyDiscountRate(10);
  EXPECT_EQ(a->Off, Yen("99"));
  EXPECT_EQ(b->Off, Yen("100"));
  EXPECT_EQ(c->Off, Yen("-99"));
  EXPECT_EQ(d->Off, Yen("100"));
}

// Every line but the last gets a rounded share and the last takes the rest, so the shares add up
// to the total. By amount, 102 over 100 and 300 gives 25.5, so 26, and then 76. By count, the
// share of one unit is rounded first, halves to even, and then multiplied: 100 over 8 units is
// 12.5, so 12, giving 3 x 12 = 36 and 64 for the rest.
TEST_F(SlipMoneyTest, DistributeDiscount) {
  const struct {
    const char* name;
    bool byAmount;
    const char* total;
    std::vector<std::pair<const char*, int>> lines;  // price, count
    std::vector<const char*> offs;
  } rows[] = {
      {"by amount 100 over 3 x 100", true, "100", {{"100", 1}, {"100", 1}, {"100", 1}}, {"33", "33", "34"}},
      {"by amount 1000 over 3000/1000", true, "1000", {{"3000", 1}, {"1000", 1}}, {"750", "250"}},
      {"by amount halves to even", true, "102", {{"100", 1}, {"300", 1}}, {"26", "76"}},
      {"per unit 300 over counts 2 and 1", false, "300", {{"500", 2}, {"800", 1}}, {"200", "100"}},
      {"per unit 100 over 3 units", false, "100", {{"500", 2}, {"800", 1}}, {"66", "34"}},
      {"per unit 500 over 3 units rounds up", false, "500", {{"500", 2}, {"800", 1}}, {"334", "166"}},
      {"per unit 100 over 8 units, a half to even", false, "100", {{"500", 3}, {"800", 5}}, {"36", "64"}},
      {"per unit 120 over 16 units, a half to even", false, "120", {{"500", 3}, {"800", 13}}, {"24", "96"}},
      {"zero total clears every share", true, "0", {{"0", 1}, {"0", 1}}, {"0", "0"}},
      {"zero total per unit", false, "0", {{"100", 0}}, {"0"}},
  };
  for (const auto& r : rows) {
    auto slip = NewSlip(1, 0.08);
    // Each line starts with a discount of 7 to show that old discounts are replaced, not added to,
    // and that shares follow the amount before discount.
    for (const auto& [price, count] : r.lines) AddLine(slip->Techs(), price, count, "7");
    slip->Techs()->DistributeDiscount(r.byAmount, Yen(r.total));
    for (size_t i = 0; i < r.offs.size(); ++i)
      EXPECT_EQ(slip->Techs()->GetItem(static_cast<int>(i))->Off, Yen(r.offs[i])) << r.name << " line " << i;
    EXPECT_EQ(slip->Techs()->GetDiscountTotal(), Yen(r.total)) << r.name;
  }

  // A discount over lines with no amount (or no count) cannot be spread: a clear error,
  // and no line changed.
  const struct {
    bool byAmount;
    const char* price;
    int count;
  } refused[] = {{true, "0", 1}, {true, "500", 0}, {false, "500", 0}};
  // The sum to divide by is zero in each of these cases. A total of zero over such lines is
  // accepted, as the last two rows above show, so only a discount that has nowhere to go is
  // refused.
  for (const auto& r : refused) {
    auto slip = NewSlip(1, 0.08);
    AddLine(slip->Techs(), r.price, r.count, "7");
    AddLine(slip->Techs(), r.price, r.count, "8");
    EXPECT_THROW(slip->Techs()->DistributeDiscount(r.byAmount, 100), EArgumentError) << r.byAmount;
    // The differing 7 and 8 prove that the check comes before the first write, so a refused call
    // leaves no half-spread discount.
    EXPECT_EQ(slip->Techs()->GetItem(0)->Off, Yen("7"));
    EXPECT_EQ(slip->Techs()->GetItem(1)->Off, Yen("8"));
  }
  // An empty list: nothing to do.
  auto empty = NewSlip(1, 0.08);
  EXPECT_NO_THROW(empty->Techs()->DistributeDiscount(true, 100));
  EXPECT_NO_THROW(empty->Techs()->DistributeDiscount(false, 100));
}

}  // namespace
}  // namespace vesmar::test
