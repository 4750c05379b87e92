// The purchase-order records: line and order money, captions and recipients, and the text
// and HTML sheets as the supplier receives them.
#include "goods/GoodsFolder.h"

#include "database/goods/VesmarOrders.h"
#include "platform/rtl/Cp932.h"

#include <QStringList>

namespace vesmar::test {
namespace {

// Puts CR LF after each line, the last one too, so an expected sheet has to end with a line break.
// An empty string in the list gives a blank line, and an empty list gives an empty text.
QString OrderJoin(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + F("\r\n");
  return text;
}

// Overwrites the four tax fields that TOrder::New has filled, so a case doesn't depend on the
// folder's settings or on the day it runs. The order gets no supplier here; a test that needs a
// recipient sets one itself.
std::unique_ptr<TOrder> OrderWith(int taxType, double rate, int fraction = 0, int roundType = 0) {
  auto order = TOrder::New();
  order->TaxType = static_cast<uint8_t>(taxType);
  order->TaxRate = rate;
  order->FractionType = static_cast<uint8_t>(fraction);
  order->RoundType = static_cast<uint8_t>(roundType);
  return order;
}

// The order's list owns the new line. The returned pointer is a plain view of it, good for as long
// as the list holds the line. Without a cost the line keeps what NewFromItem took from the item;
// with one, the text is parsed straight to Currency, so 33.5 or 67.4 never passes through a
// double.
TOrderItem* OrderLine(TOrder& order, TVesmarMenuItem* item, int count, const char* cost = nullptr) {
  auto line = TOrderItem::NewFromItem(item);
  line->OrderCount = count;
  if (cost) line->Cost = StrToCurrDef(QString::fromLatin1(cost), Currency());
  TOrderItem* raw = line.get();
  order.Items()->AddLine(std::move(line));
  return raw;
}

// Each row makes an order of one line with one piece, so the subtotal must equal the cost, and the
// tax and total show the rounding alone.
TEST(OrderMoney, OrderTaxByTypeAndFraction) {
  TGoodsFolder f;
  struct Row {
    const char* Name;
    int TaxType;
    double Rate;
    int Fraction;
    int RoundType;
    const char* Cost;  // one unit
    const char *Tax, *Total;
  };
  // At 8% on top, 1,237 yen bears 98.96 yen of tax: FractionType 0 cuts it to 98, 1 and 2 give 99.
  // For type 1 a half goes to the even yen: 5% of 1,250 is 62.5 and becomes 62, 5% of 1,270 is
  // 63.5 and becomes 64. With TaxType 2 the tax is taken out of the price, 1,000 * 0.08 / 1.08 =
  // 74.07, so 74 by whole yen and 70 by tens, and the total stays at the subtotal.
  const Row rows[] = {
      {"1,237 at 8%, cut down", 1, 0.08, 0, 0, "1237", "98", "1335"},
      {"1,237 at 8%, to the nearest", 1, 0.08, 1, 0, "1237", "99", "1336"},
      {"1,237 at 8%, up", 1, 0.08, 2, 0, "1237", "99", "1336"},
      {"an unknown fraction type", 1, 0.08, 3, 0, "1237", "0", "1237"},
      {"an exact half goes to the even yen", 1, 0.05, 1, 0, "1250", "62", "1312"},
      {"an exact half goes up to the even yen", 1, 0.05, 1, 0, "1270", "64", "1334"},
      {"just under a half, to the nearest", 1, 0.05, 1, 0, "1249", "62", "1311"},
      {"just over a half, to the nearest", 1, 0.05, 1, 0, "1251", "63", "1314"},
      {"a returned order's exact half: the even yen", 1, 0.05, 1, 0, "-1270", "-64", "-1334"},
      {"a returned order, up: away from zero", 1, 0.08, 2, 0, "-1237", "-99", "-1336"},
      {"an exact yen is not raised", 1, 0.08, 2, 0, "1250", "100", "1350"},
      {"a returned order keeps its sign", 1, 0.08, 0, 0, "-1237", "-98", "-1335"},
      {"no tax type: still the rate on top", 0, 0.08, 0, 0, "1000", "80", "1080"},
      {"included: the tax within", 2, 0.08, 0, 0, "10800", "800", "10800"},
      {"included, rounded by RoundType (10 yen)", 2, 0.08, 0, 1, "1000", "70", "1000"},
      {"included, whole yen", 2, 0.08, 0, 0, "1000", "74", "1000"},
      // 6.75 holds exactly 0.5 yen of tax at 8%, 13.5 one yen, 67.5 five yen, 67.4 just
      // under five: RoundType 0 cuts the yen, 1 rounds to 10 yen with a half up.
      {"included: a half yen cut", 2, 0.08, 0, 0, "6.75", "0", "6.75"},
      {"included: a whole yen kept", 2, 0.08, 0, 0, "13.5", "1", "13.5"},
      {"included: five yen up to ten", 2, 0.08, 0, 1, "67.5", "10", "67.5"},
      {"included: just under five yen down", 2, 0.08, 0, 1, "67.4", "0", "67.4"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    auto order = OrderWith(row.TaxType, row.Rate, row.Fraction, row.RoundType);
    OrderLine(*order, f.Item(1), 1, row.Cost);
    EXPECT_EQ(order->GetSubtotal(), StrToCurrDef(QString::fromLatin1(row.Cost), Currency()));
    EXPECT_EQ(order->GetTax(), StrToCurrDef(QString::fromLatin1(row.Tax), Currency()));
    EXPECT_EQ(order->GetTotal(), StrToCurrDef(QString::fromLatin1(row.Total), Currency()));
  }
  // The order's tax comes from the subtotal, not from the lines' taxes.
  auto order = OrderWith(1, 0.08, 0);
  // Each line bears 0.8 yen, which a line rounds to 1 although the order's FractionType is 0, so
  // the lines add up to 2. The order takes 8% of 20, which is 1.6, and cuts it to 1. Summing the
  // lines' taxes in place of this would change the order's tax.
  OrderLine(*order, f.Item(1), 1, "10");
  OrderLine(*order, f.Item(2), 1, "10");
  EXPECT_EQ(order->Items()->GetItem(0)->GetTax() + order->Items()->GetItem(1)->GetTax(), Currency(2));
  EXPECT_EQ(order->GetTax(), Currency(1));
}

// A line rounds differently from its order: 62.5 yen becomes 63 here, while the order's own tax on
// the same 1,250 yen is 62 with the same FractionType.
TEST(OrderMoney, LineAmountTaxAndTotal) {
  TGoodsFolder f;
  struct Row {
    const char* Name;
    int TaxType;
    double Rate;
    int Count;
    const char* Cost;
    const char* Amount;
    const char* Tax;
    const char* Total;
  };
  // A line's total is a whole yen when the tax comes on top, so it needn't equal amount plus tax:
  // 3 x 33.5 is 100.5, its tax 8.04 becomes 8, and the total is 109, not 108.5. Tax within the
  // price isn't rounded to yen but keeps the four decimals of Currency, 74.0741.
  const Row rows[] = {
      {"5 x 250 at 5%: 62.5 yen goes up", 1, 0.05, 5, "250", "1250", "63", "1313"},
      {"1,249 at 5%: 62.45 yen stays", 1, 0.05, 1, "1249", "1249", "62", "1311"},
      {"a cost with sen", 1, 0.08, 3, "33.5", "100.5", "8", "109"},
      {"included: the tax within, four decimals", 2, 0.08, 1, "1000", "1000", "74.0741", "1000"},
      {"no count", 1, 0.08, 0, "250", "0", "0", "0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    auto order = OrderWith(row.TaxType, row.Rate, 1);
    TOrderItem* line = OrderLine(*order, f.Item(2), row.Count, row.Cost);
    // The link back matters for the money below: the row's rate and tax type are set on the order
    // alone, and the line has to reach them through it.
    EXPECT_EQ(line->Order, order.get()) << "a line added to an order knows it";
    EXPECT_EQ(line->GetAmount(), StrToCurrDef(QString::fromLatin1(row.Amount), Currency()));
    EXPECT_EQ(line->GetTax(), StrToCurrDef(QString::fromLatin1(row.Tax), Currency()));
    EXPECT_EQ(line->GetTotal(), StrToCurrDef(QString::fromLatin1(row.Total), Currency()));
  }
}

// A null order is a valid argument to both functions: the rate then comes from the clock's day and
// the tax type from the settings.
TEST(OrderMoney, WithoutAnOrderTodaysRateAndTheGeneralTaxType) {
  TGoodsFolder f(F("TaxType=2\n"));
  // Noon of the last day of the 8% rate in Japan; the next day's rate is 10%, so a slip of one day
  // would show.
  FixedClock clock(EncodeDate(2019, 9, 30) + 0.5);
  EXPECT_DOUBLE_EQ(GetTaxRateOfOrder(nullptr), 0.08);
  EXPECT_EQ(GetTaxTypeOfOrder(nullptr), 2);
  auto line = TOrderItem::NewFromItem(f.Item(1));
  line->OrderCount = 1;
  // With the tax within, the total stays 1,080 and the tax is 1,080 * 0.08 / 1.08 = 80.
  line->Cost = Currency(1080);
  EXPECT_EQ(line->GetTotal(), Currency(1080)) << "a line outside an order: [General] TaxType 2";
  EXPECT_EQ(line->GetTax(), Currency(80));
  auto order = TOrder::New();
  EXPECT_DOUBLE_EQ(order->TaxRate, 0.08) << "the legal rate of the order's date";
  EXPECT_DOUBLE_EQ(GetTaxRateOfOrder(order.get()), 0.08);
  // Once an order exists its own fields decide: 10% holds although the clock still stands on an 8%
  // day, and type 1 holds against the setting of 2.
  order->TaxRate = 0.1;
  order->TaxType = 1;
  EXPECT_DOUBLE_EQ(GetTaxRateOfOrder(order.get()), 0.1);
  EXPECT_EQ(GetTaxTypeOfOrder(order.get()), 1);
}

TEST(OrderRecords, CreationCaptionRecipientsAndNames) {
  TGoodsFolder f(F("FractionType=2\nRoundType=3\n"));
  // Set before TOrder::New, which takes the current shop, the day and the rounding settings at
  // creation. The clock stands at 0.4 of a day, and the order's date must come out without that
  // time.
  CurrentShop = f.Shop(1);
  FixedClock clock(EncodeDate(2024, 4, 2) + 0.4);
  auto order = TOrder::New();
  EXPECT_EQ(order->ID(), -1);
  EXPECT_EQ(order->Shop, f.Shop(1));
  EXPECT_EQ(order->Date, EncodeDate(2024, 4, 2));
  EXPECT_EQ(order->FractionType, 2);
  EXPECT_EQ(order->RoundType, 3);
  EXPECT_EQ(order->ToLines()->Count(), 0);
  EXPECT_EQ(order->GetCaption(), F(" ")) << "unstored, no supplier: the blank alone";

  // Choosing a supplier builds the recipient lines: the company form first, then one line for each
  // named person. ToIndex counts in these lines from 0, so 2 means the second person of this
  // supplier.
  order->SetSupplier(SupplierList->FindByID(4));
  EXPECT_EQ(order->GetCaption(), U(" 美容商事 への注文書")) << "an unstored order's caption begins with the blank";
  EXPECT_EQ(order->ToLines()->ToQStringList(), (QStringList{U("御中"), U("田中 様"), U("木村 様")}));
  order->ToIndex = 2;
  EXPECT_EQ(order->GetRecipient(), U("美容商事 木村 様"));
  order->SetID(0);
  EXPECT_EQ(order->GetCaption(), U(" 美容商事 への注文書")) << "No. only from number 1";
  order->SetID(1);
  EXPECT_EQ(order->GetCaption(), U("No.1 美容商事 への注文書"));
  order->SetID(12);
  EXPECT_EQ(order->GetCaption(), U("No.12 美容商事 への注文書"));

  // Supplier 6 has no persons yet, so the company form is the sole line and the default index 0
  // picks it.
  auto bare = TOrder::NewForSupplier(SupplierList->FindByID(6));
  EXPECT_EQ(bare->ToLines()->ToQStringList(), QStringList{U("御中")});
  EXPECT_EQ(bare->GetRecipient(), U("東京化粧品 御中"));
  FOUND(SupplierList->FindByID(6))->Person2 = U("小林");
  bare->ToIndex = 1;
  bare->SetSupplier(SupplierList->FindByID(6));
  EXPECT_EQ(bare->ToIndex, 1) << "the recipient choice stays";
  EXPECT_EQ(bare->GetRecipient(), U("東京化粧品 小林 様")) << "an empty first person is skipped";
  bare->ToIndex = 2;
  // Written as try and catch because the wording counts too: the message must tell the user to
  // choose the recipient again.
  try {
    bare->GetRecipient();
    ADD_FAILURE() << "a recipient past the lines";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains(U("宛先を選び直して"))) << e.Message().toStdString();
  }
  bare->ToIndex = -1;
  EXPECT_THROW(bare->GetRecipient(), Exception);
  // Index 0 is the usual choice, so it is the lack of a supplier that makes this call throw.
  bare->SetSupplier(nullptr);
  bare->ToIndex = 0;
  EXPECT_THROW(bare->GetRecipient(), Exception) << "no sheet without a supplier";

  // Names exist for states 0 to 2; a number above them gives an empty text and no error.
  const char* const names[] = {"未入荷", "入荷済", "キャンセル", "", ""};
  for (int status = 0; status < 5; ++status) EXPECT_EQ(GetOrderStatusName(status), U(names[status])) << status;
}

TEST(OrderRecords, CopyListsAndTotals) {
  TGoodsFolder f;
  auto order = OrderWith(1, 0.08, 0);
  order->SetSupplier(SupplierList->FindByID(4));
  order->ToIndex = 1;
  order->Memo = U("至急");
  order->StockStatus = 1;
  // The returned pointer lets the memo be set after the line has joined the order; the list holds
  // that same object.
  OrderLine(*order, f.Item(1), 2)->Memo = U("箱で");
  OrderLine(*order, f.Item(1), 1);  // a second line of one item is kept
  ASSERT_EQ(order->Items()->Count(), 2);
  // A line's ID is the ID of its item, so two lines can share one, and FindByID returns the first
  // of them.
  EXPECT_EQ(order->Items()->FindByID(1), order->Items()->GetItem(0));
  EXPECT_EQ(order->Items()->FindByID(2), nullptr);

  // Assign makes new line objects and links them to the copy. Shared lines would have two owners
  // and would take their tax from the wrong order.
  auto copy = TOrder::New();
  copy->Assign(order.get());
  EXPECT_EQ(copy->GetRecipient(), U("美容商事 田中 様"));
  EXPECT_EQ(copy->Memo, U("至急"));
  EXPECT_EQ(copy->StockStatus, 1);
  ASSERT_EQ(copy->Items()->Count(), 2);
  EXPECT_NE(copy->Items()->GetItem(0), order->Items()->GetItem(0));
  EXPECT_EQ(copy->Items()->GetItem(0)->Order, copy.get()) << "the copied lines belong to the copy";
  EXPECT_EQ(copy->Items()->GetItem(0)->OrderCount, 2);
  EXPECT_EQ(copy->Items()->GetItem(0)->Memo, U("箱で"));
  EXPECT_EQ(copy->GetTotal(), order->GetTotal());
  // A copy that emptied its own lines before reading the source would lose them here.
  copy->Assign(copy.get());  // itself: nothing is lost
  EXPECT_EQ(copy->Items()->Count(), 2);
  const auto plain = TNumberedObject::NewWithID(3, U("他"));
  copy->Assign(plain.get());  // no order: the order's own fields stay
  EXPECT_EQ(copy->Items()->Count(), 2);
  EXPECT_EQ(copy->Memo, U("至急"));

  TOrderList list;
  // The first order holds 3 pieces at 100 yen: 300, 24 of tax on top, 324 in total. The second
  // holds 4 at 270 with the tax within: 1,080 contains 80 and stays 1,080. The three sums
  // therefore can't be derived from one another by a single rate.
  auto second = OrderWith(2, 0.08);
  second->SetID(2);
  OrderLine(*second, f.Item(2), 4, "270");
  order->SetID(1);
  // After release both pointers are null, so the orders can be reached through the list alone from
  // here on.
  list.AddItem(order.release(), false);
  list.AddItem(second.release(), false);
  EXPECT_EQ(list.GetSubtotalTotal(), Currency(300 + 1080));
  EXPECT_EQ(list.GetTaxTotal(), Currency(24 + 80));
  EXPECT_EQ(list.GetTotalTotal(), Currency(324 + 1080));
  EXPECT_EQ(list.CountByStatus(0), 1);
  EXPECT_EQ(list.CountByStatus(1), 1);
  EXPECT_EQ(list.CountByStatus(2), 0);
}

// An order of the shop 銀座店 by 山田 花子 to 美容商事, dated 2024-04-02.
std::unique_ptr<TOrder> OrderForSheet(TGoodsFolder& f, int taxType) {
  // Shop, staff and date are set by hand so that the sheet's text depends neither on the current
  // shop nor on the clock. ToIndex stays 0, which addresses the company as a whole.
  auto order = OrderWith(taxType, 0.1, 0);
  order->Shop = f.Shop(1);
  order->Staff = AllStaffList->FindByID(5);
  order->Date = EncodeDate(2024, 4, 2);
  order->SetSupplier(SupplierList->FindByID(4));
  return order;
}

// A blank stands before each number column, so a count and a wide amount never run together.
TEST(OrderSheets, TextSheetOfAnEmptyOrderAndOfALongCaption) {
  TGoodsFolder f;
  const QString separator(39, u'-');
  auto empty = OrderForSheet(f, 1);
  empty->Staff = nullptr;
  // With no lines the two separators around the item rows stand next to each other, the sums print
  // as 0, an empty memo still takes one blank line, and a missing staff member leaves no line
  // after the shop.
  EXPECT_EQ(empty->MakeTextSheet(),
            OrderJoin({U("=== 注文書 ==="), U("美容商事 御中"), U("以下の商品の注文をお願いいたします。"), separator, separator,
                       U("小計                                 0"), U("消費税                               0"), U("合計                                 0"),
                       separator, QString(), separator, QString(), U("銀座店")}));

  auto order = OrderForSheet(f, 1);
  order->ToIndex = 1;
  // The break inside the memo has to come out as two lines of the sheet.
  order->Memo = U("午前中に\r\nお願いします");
  f.Item(1)->SetCaption(U("ヘアトリートメント業務用"));  // 24 bytes: pushes its numbers right
  // 12 x 1,500 = 18,000 and 3 x 80 = 240 make 18,240; 10% of it is 1,824, and the total is 20,064.
  // The long name is printed whole, not cut to its column.
  OrderLine(*order, f.Item(1), 12, "1500");
  OrderLine(*order, f.Item(3), 3);
  // Columns are measured in CP932 bytes, two for each full-width character: 12 characters make 24.
  // This checks the premise before the sheet is compared.
  ASSERT_EQ(Cp932Length(f.Item(1)->GetCaption()), 24);
  QString sheet;
  order->MakeSheet(0, sheet);
  EXPECT_EQ(sheet, OrderJoin({U("=== 注文書 ==="), U("美容商事 田中 様"), U("以下の商品の注文をお願いいたします。"), separator,
                              U("ヘアトリートメント業務用  1,500  12 18,000"), U("商品3                    80   3    240"),
                              separator, U("小計                            18,240"), U("消費税                           1,824"),
                              U("合計                            20,064"), separator, U("午前中に"), U("お願いします"), separator,
                              QString(), U("銀座店"), U("山田 花子")}));
  // Kind 0 is the text sheet and 1 the HTML one. The string still holds the previous sheet, so
  // this also shows that an unknown kind empties it.
  order->MakeSheet(7, sheet);
  EXPECT_TRUE(sheet.isEmpty());

  auto included = OrderForSheet(f, 2);
  OrderLine(*included, f.Item(3), 3);
  const QString text = included->MakeTextSheet();
  EXPECT_FALSE(text.contains(U("小計"))) << "an order with the tax within has no subtotal line";
  EXPECT_FALSE(text.contains(U("消費税")));
  // The line break in the expected text pins the amount to the end of its line.
  EXPECT_TRUE(text.contains(U("合計                               240\r\n")));
}

TEST(OrderSheets, HtmlSheetEscapesEveryText) {
  TGoodsFolder f;
  auto order = OrderForSheet(f, 1);
  order->Memo = U("<b>&\"至急\"");
  f.Item(2)->SetCaption(U("泡&<立つ>"));
  // The name is changed after the order took its supplier and still reaches the sheet, so it is
  // read when the sheet is made and not when the supplier is chosen.
  FOUND(SupplierList->FindByID(4))->CompanyName = U("A&B商事");
  OrderLine(*order, f.Item(2), 2);
  QString sheet;
  order->MakeSheet(1, sheet);
  // One pattern serves the item rows and the sum rows; a sum row leaves the price and count cells
  // empty. The arg call with four values fills them in a single pass, so a value can't be taken
  // for a further place marker.
  const QString row = F("<TR><TD align=\"%1\">%2</TD><TD align=\"right\">%3</TD><TD align=\"right\">%4</TD><TD "
                        "align=\"right\">%5</TD></TR>");
  EXPECT_EQ(sheet,
            OrderJoin({F("<HTML>"), F("<BODY>"), U("<H4 align=\"center\">注文書</H4>"), U("<U>A&amp;B商事 御中</U>"),
                       U("<P align=\"right\">2024年04月02日</P>"), U("<P>以下の商品の注文をお願いいたします。</P>"),
                       F("<TABLE border=\"1\" cellpadding=\"2\" cellspacing=\"1\" width=\"100%\">"),
                       U("<TR bgcolor=\"#EAEAEA\"><TH>商品名</TH><TH>単価</TH><TH>数量</TH><TH>小計</TH></TR>"),
                       row.arg(F("left"), U("泡&amp;&lt;立つ&gt;"), F("250"), F("2"), F("500")),
                       row.arg(F("right"), U("小計"), QString(), QString(), F("500")),
                       row.arg(F("right"), U("消費税"), QString(), QString(), F("50")),
                       row.arg(F("right"), U("合計"), QString(), QString(), F("550")), F("</TABLE>"), U("<P>備考</P>"),
                       U("&lt;b&gt;&amp;&quot;至急&quot;"), F("<HR>"), U("<P><B>銀座店</B>"), U("<P><B>山田 花子</B>"),
                       F("</BODY>"), F("</HTML>")}));
  auto included = OrderForSheet(f, 2);
  included->Shop = nullptr;
  included->Staff = nullptr;
  included->MakeSheet(1, sheet);
  EXPECT_FALSE(sheet.contains(U("消費税")));
  EXPECT_TRUE(sheet.endsWith(F("<HR>\r\n</BODY>\r\n</HTML>\r\n"))) << "no shop, no staff: no name lines";
}

}  // namespace
}  // namespace vesmar::test
