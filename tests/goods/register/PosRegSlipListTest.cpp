// The register's slip list: the day's settled slips, the summary, the days, sorting and
// deleting.
#include "PosRegFixture.h"

#include "goods/register/FormSlipListForPosReg.h"
#include "platform/rtl/Formats.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/dates/XvDatePicker.h"

namespace vesmar::test {
namespace {

class PosRegSlipListFixture : public PosRegFixture {
 protected:
  PosRegSlipListFixture() { List = CreateChildPage<TFormSlipListForPosReg>(); }
  ~PosRegSlipListFixture() override { delete List; }
  // A settled register slip of the shop customer on the day, out at the hour.
  int StoreShopCustomerSlip(TDateTime day, double outHour, int payMethod = 0, TStaff* staff = nullptr) {
    auto slip = TVesmarGoodsSlip::New();
    slip->SetDate(day);
    slip->OutTime = day + outHour / 24;
    slip->Items()->AddMenu(Oil);
    slip->SetPayMethod(payMethod);
    slip->SlipStaff = staff;
    slip->SetCashSales(payMethod == 0 ? slip->GetSales(3) : Currency());
    slip->SetCardSales(payMethod == 0 ? Currency() : slip->GetSales(3));
    return GetDModuleSlip()->SaveSlip(slip.get(), false);
  }
  TFormSlipListForPosReg* List = nullptr;
};

TEST_F(PosRegSlipListFixture, AnEmptyDayShowsOneEmptyRowAndNoAverage) {
  List->SetDate(EncodeDate(2024, 2, 28));
  EXPECT_EQ(List->GridSlip->RowCount(), 2);
  EXPECT_EQ(List->RowSlip(1), nullptr);
  EXPECT_EQ(List->LabelCount->text(), U("0 人 "));
  EXPECT_EQ(List->LabelAvgSales->text(), F(" - "));
  List->ButtonEditSlipClick();  // nothing on the empty row
  List->ButtonDeleteSlipClick();
  EXPECT_EQ(Dialogs.Pending(), 0);
  List->ButtonNext->Click();
  EXPECT_EQ(List->ListDate(), EncodeDate(2024, 2, 29));
  EXPECT_EQ(List->DBoxDate->Date(), EncodeDate(2024, 2, 29));
  List->ButtonPrev->Click();
  List->ButtonPrev->Click();
  EXPECT_EQ(List->ListDate(), EncodeDate(2024, 2, 27));
}

TEST_F(PosRegSlipListFixture, RowsSummarySortAndDelete) {
  const TDateTime day = EncodeDate(2024, 2, 28);
  ASSERT_EQ(StoreShopCustomerSlip(day, 11.5, 0, Masters.Hanako), 1);
  auto salon = Masters.NewSlip(Folder, day);  // customer 25, out 11:30
  salon->OutTime = day + 10.0 / 24;
  salon->SetPayMethod(1);
  salon->SetCardSales(salon->GetSales(3));
  ASSERT_EQ(GetDModuleSlip()->SaveSlip(salon.get(), false), 2);
  ASSERT_EQ(StoreShopCustomerSlip(day + 1, 9), 3);  // another day
  List->SetDate(day);
  ASSERT_EQ(List->Slips()->Count(), 2);
  ASSERT_EQ(List->GridSlip->RowCount(), 3);
  EXPECT_EQ(List->GridSlip->Rows(1).mid(1, 3), QStringList({F("1"), QString(), U("上様")}));
  EXPECT_EQ(List->GridSlip->Cells(7, 1), U("現金"));
  EXPECT_EQ(List->GridSlip->Cells(8, 1), U("11時30分"));
  EXPECT_EQ(List->GridSlip->Cells(9, 1), U("山田 花子"));
  EXPECT_EQ(List->GridSlip->Rows(2).mid(1, 3), QStringList({F("2"), F("25"), U("鈴木 一郎")}));
  EXPECT_EQ(List->GridSlip->Cells(7, 2), U("カード"));
  EXPECT_EQ(List->LabelCount->text(), U("2 人 "));
  EXPECT_EQ(List->LabelCashCount->text(), U("1 人 "));
  const Currency cash = List->Slips()->GetItem(0)->GetSales(3);
  const Currency card = List->Slips()->GetItem(1)->GetSales(3);
  EXPECT_EQ(List->LabelCashSales->text(), Format(F("%m "), {cash}));
  EXPECT_EQ(List->LabelCardSales->text(), Format(F("%m "), {card}));
  const Currency sales = List->Slips()->GetItem(0)->GetSales(1) + List->Slips()->GetItem(1)->GetSales(1);
  const Currency tax = List->Slips()->GetItem(0)->GetSales(2) + List->Slips()->GetItem(1)->GetSales(2);
  ASSERT_NE(tax, Currency());
  EXPECT_EQ(List->LabelAvgSales->text(), Format(F("%m "), {RoundCurrencyToYen(sales / 2)}));
  EXPECT_EQ(List->LabelTotalSalesWithoutTax->text(), Format(F("%m "), {sales}));
  EXPECT_EQ(List->LabelTax->text(), Format(F("%m "), {tax}));
  EXPECT_EQ(List->LabelTotalSalesWithTax->text(), Format(F("%m "), {cash + card}));

  // 清算時刻 twice: ascending both times, the header of the sort column navy.
  for (int click = 0; click < 2; ++click) {
    List->SortSlips(8);
    EXPECT_EQ(List->GridSlip->Cells(1, 1), F("2")) << click;
    EXPECT_EQ(List->GridSlip->Cells(1, 2), F("1")) << click;
  }
  EXPECT_EQ(PosRegSlipSortColumn, 8);

  // 伝票の削除: asked with the slip's caption; Cancel keeps it, Yes deletes it.
  List->GridSlip->SetRow(1);
  Dialogs.Push(TDialogAnswer::Message(mrCancel));
  List->ButtonDeleteSlipClick();
  EXPECT_TRUE(Dialogs.Last().Text.endsWith(U("\r\n\r\nこの伝票を削除します。よろしいですか？")));
  EXPECT_TRUE(Dialogs.Last().Text.startsWith(U("伝票 No.2")));
  EXPECT_EQ(List->Slips()->Count(), 2);
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  List->ButtonDeleteSlipClick();
  EXPECT_EQ(List->Slips()->Count(), 1);
  EXPECT_EQ(Folder.Value(F("SELECT COUNT(*) FROM Slip WHERE SlipID=2")).toInt(), 0);
  EXPECT_EQ(List->LabelCount->text(), U("1 人 "));
  EXPECT_EQ(List->LabelAvgSales->text(), Format(F("%m "), {List->Slips()->GetItem(0)->GetSales(1)}))
      << "one slip has an average too";

  // 伝票の編集 opens the slip in the register by number.
  List->GridSlip->SetRow(1);
  List->ButtonEditSlipClick();
  EXPECT_EQ(GetFormPosReg()->Slip()->ID(), 1);
  EXPECT_EQ(GetFormPosReg()->Slip()->Items()->Count(), 1);
  delete GetFormPosReg();
}

// 小計 and 売上(税抜) are without tax whatever tax type a slip was entered in: a slip entered
// with tax included holds its sales with the tax; its sales without tax are its total with
// tax less the tax in it, total - (total - Round(total / 1.1)). So 小計 + 消費税 is 総売上 on
// every row, and 客単価 is the sales without tax per slip.
// 客単価 is rounded to the yen with a half going to the even yen: 1,997 over two slips is 998.
TEST_F(PosRegSlipListFixture, TheAverageGoesToTheEvenYenAtAHalf) {
  const TDateTime day = EncodeDate(2024, 3, 6);
  for (int off : {3, 0}) {
    auto slip = TVesmarGoodsSlip::New();
    slip->SetDate(day);
    slip->TaxType = 1;
    slip->TaxRate = 0.1;
    slip->OutTime = day + 0.5;
    slip->Items()->GetItem(slip->Items()->AddMenu(Oil))->Off = Currency(off);
    slip->SetCashSales(slip->GetSales(3));
    ASSERT_GT(GetDModuleSlip()->SaveSlip(slip.get(), false), 0);
  }
  List->SetDate(day);
  ASSERT_EQ(List->LabelTotalSalesWithoutTax->text(), Format(F("%m "), {Currency(1997)}));
  EXPECT_EQ(List->LabelAvgSales->text(), Format(F("%m "), {Currency(998)}));
}

TEST_F(PosRegSlipListFixture, SalesWithoutTaxOfSlipsEnteredWithTaxIncluded) {
  const TDateTime day = EncodeDate(2024, 2, 28);
  struct TEntered {
    int TaxType, Pieces, Off;
    Currency Without, Tax, Total;  // the oil at 1,000 yen a piece, at 10 %
  };
  const TEntered entered[] = {
      {2, 1, 0, Currency(909), Currency(91), Currency(1000)},    // 1000 / 1.1 = 909.09
      {2, 3, 0, Currency(2727), Currency(273), Currency(3000)},  // 3000 / 1.1 = 2727.27
      {1, 1, 50, Currency(950), Currency(95), Currency(1045)},   // added on top
  };
  Currency without, tax, total;
  for (const TEntered& e : entered) {
    auto slip = TVesmarGoodsSlip::New();
    slip->SetDate(day);
    slip->TaxType = static_cast<uint8_t>(e.TaxType);
    slip->TaxRate = 0.1;
    slip->OutTime = day + 0.5;
    TVesmarSlipItem* line = slip->Items()->GetItem(slip->Items()->AddMenu(Oil));
    line->Count = e.Pieces;
    line->Off = Currency(e.Off);
    slip->SetCashSales(slip->GetSales(3));
    ASSERT_GT(GetDModuleSlip()->SaveSlip(slip.get(), false), 0);
    without += e.Without;
    tax += e.Tax;
    total += e.Total;
  }
  List->SetDate(day);
  ASSERT_EQ(List->GridSlip->RowCount(), 4);
  for (int r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    const TEntered& e = entered[r - 1];
    EXPECT_EQ(List->GridSlip->Cells(4, r), FormatCurr(F(",0"), e.Without));
    EXPECT_EQ(List->GridSlip->Cells(5, r), FormatCurr(F(",0"), e.Tax));
    EXPECT_EQ(List->GridSlip->Cells(6, r), FormatCurr(F(",0"), e.Total));
  }
  EXPECT_EQ(List->LabelTotalSalesWithoutTax->text(), Format(F("%m "), {without}));
  EXPECT_EQ(List->LabelTax->text(), Format(F("%m "), {tax}));
  EXPECT_EQ(List->LabelTotalSalesWithTax->text(), Format(F("%m "), {total}));
  EXPECT_EQ(List->LabelAvgSales->text(), Format(F("%m "), {RoundCurrencyToYen(without / 3)}));
  // Sorted by 小計: 909, 950, 2,727 (by the sales as entered the slip of 950 would come first).
  List->SortSlips(4);
  EXPECT_EQ(List->GridSlip->Cells(4, 1), F("909"));
  EXPECT_EQ(List->GridSlip->Cells(4, 2), F("950"));
  EXPECT_EQ(List->GridSlip->Cells(4, 3), F("2,727"));
}

TEST(PosRegSlipListOrder, ColumnsCompareAsTheListSortsThem) {
  TSlipStorageFolder folder;
  SettleMasters masters(folder);
  auto a = TVesmarSlip::New();
  auto b = TVesmarSlip::New();
  a->SetID(2);
  b->SetID(9);
  auto customerA = TCustomer::New();
  customerA->SetID(30);
  customerA->FamilyName = F("abc");
  auto customerB = TCustomer::New();
  customerB->SetID(4);
  customerB->FamilyName = F("ABD");
  a->SetCustomer(std::move(customerA));
  b->SetCustomer(std::move(customerB));
  a->OutTime = EncodeDate(2024, 1, 9) + 10.0 / 24;
  b->OutTime = EncodeDate(2024, 1, 1) + 11.0 / 24;
  b->SlipStaff = masters.Hanako;
  b->SetPayMethod(1);
  struct Row {
    int Column;
    int Want;  // sign of Compare(a, b)
  };
  const Row rows[] = {{0, 0}, {1, -1}, {2, 1}, {3, -1}, {7, -1}, {8, -1}, {9, -1}};
  for (const Row& row : rows) {
    const int got = TFormSlipListForPosReg::CompareSlips(a.get(), b.get(), row.Column);
    EXPECT_EQ((got > 0) - (got < 0), row.Want) << "column " << row.Column;
    const int back = TFormSlipListForPosReg::CompareSlips(b.get(), a.get(), row.Column);
    EXPECT_EQ((back > 0) - (back < 0), -row.Want) << "column " << row.Column;
  }

  // The amounts by their own kind: 1,000 at 8 % against 990 and 900 at 10 %, whose orders
  // before tax, of the tax and with tax differ.
  auto goods = [&masters](int price, double rate) {
    auto slip = TVesmarSlip::New();
    slip->TaxType = 1;
    slip->TaxRate = rate;
    slip->Items()->AddMenu(masters.Goods);
    slip->Items()->GetItem(0)->Price = Currency(price);
    return slip;
  };
  const auto x = goods(1000, 0.08), y = goods(990, 0.10), z = goods(900, 0.10);
  struct AmountRow {
    int Column;
    const TVesmarSlip* Other;
    int Want;
  } amounts[] = {{4, y.get(), 1}, {4, z.get(), 1}, {5, y.get(), -1}, {5, z.get(), -1}, {6, y.get(), -1}, {6, z.get(), 1}};
  for (const AmountRow& row : amounts) {
    const int got = TFormSlipListForPosReg::CompareSlips(x.get(), row.Other, row.Column);
    EXPECT_EQ((got > 0) - (got < 0), row.Want) << "column " << row.Column;
  }
}

}  // namespace
}  // namespace vesmar::test
