// The cash book on a real data folder: money counts, serial numbers, the day's sums and
// counts over shop ranges, the morning float's default, costs by category and the income
// statement saved all or nothing.
#include "frontdesk/cashbook/DModuleCost.h"

#include "backoffice/cost/CostTestFolder.h"

#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/LogFile.h"
#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Pieces are numbered 1 to 10, from the 1 yen coin to the 10,000 yen note. The indexes just
// outside, 0 and 11, must answer with value 0 and an empty name instead of failing.
TEST(CostMoneyCount, DenominationsAndTotal) {
  EXPECT_EQ(GetDenominationName(1), QStringLiteral("１円玉"));
  EXPECT_EQ(GetDenominationName(7), QStringLiteral("１,０００円札"));
  EXPECT_EQ(GetDenominationName(10), QStringLiteral("１０,０００円札"));
  const int values[] = {0, 1, 5, 10, 50, 100, 500, 1000, 2000, 5000, 10000, 0};
  for (int i = 0; i <= 11; ++i) EXPECT_EQ(GetDenominationValue(i), values[i]) << "index " << i;
  EXPECT_TRUE(GetDenominationName(0).isEmpty());
  EXPECT_TRUE(GetDenominationName(11).isEmpty());

  TMoneyCount counts{};
  EXPECT_TRUE(IsMoneyCountEmpty(counts));
  // 3 notes of 10,000 and 2 coins of 5 make 30,010. The index selects the piece and the element
  // holds how many there are.
  counts[10] = 3;
  counts[2] = 2;
  EXPECT_EQ(GetMoneyCountTotal(counts), Currency(30010));
  counts = {};
  counts[0] = 5;  // belongs to no piece: adds nothing, but the count is not empty
  EXPECT_FALSE(IsMoneyCountEmpty(counts));
  EXPECT_EQ(GetMoneyCountTotal(counts), Currency(0));
  counts[10] = 40000;  // beyond 32-bit yen in int arithmetic
  // counts[0] is still 5 here, so the total is exactly 40,000 x 10,000 = 400,000,000 only as long
  // as index 0 goes on adding nothing.
  EXPECT_EQ(GetMoneyCountTotal(counts), Currency(400000000));
  // Clearing has to reach index 0 as well: the 5 left there would keep the count from being empty
  // although it is worth nothing.
  ClearMoneyCount(counts);
  EXPECT_TRUE(IsMoneyCountEmpty(counts));
}

// One entry is changed step by step, so each check depends on the type and category set just
// before it. The lists and the income statement further down use entries of their own.
TEST(CostItem, CaptionsAmountsAndLists) {
  TCostTestFolder f;
  auto item = f.Entry(-1, 2500);
  EXPECT_EQ(item->Shop, CurrentShop) << "a new entry belongs to the PC's shop";
  // Without a category the caption falls back to the word for the type, -1 for money out and 1 for
  // money in. The trailing space is part of the expected text.
  EXPECT_EQ(item->GetCaption(), QStringLiteral("出金 "));
  item->CostType = 1;
  EXPECT_EQ(item->GetCaption(), QStringLiteral("入金 "));
  item->CostType = 0;
  EXPECT_EQ(item->GetCaption(), QStringLiteral("（不明）"));
  item->CostType = -1;
  item->CostKind = f.Supplies;
  // Once a category is set, its name takes the place of the type's word.
  EXPECT_EQ(item->GetCaption(), QStringLiteral("消耗品 "));
  // Price is held without a sign; the type supplies it, here -1 x 2500.
  EXPECT_EQ(item->GetSignedAmount(), Currency(-2500));
  EXPECT_TRUE(item->GetDescription().startsWith(QStringLiteral("2026年12月15日 "))) << item->GetDescription().toStdString();
  EXPECT_FALSE(item->IsMorningMoney());
  item->CostKind = f.Float;
  // The entry is still of type -1 at this point, so IsMorningMoney goes by the category and not by
  // whether money came in.
  EXPECT_TRUE(item->IsMorningMoney());

  // Assign never moves the entry to another shop.
  TShop* other = f.AddShop(2, QStringLiteral("支店"));
  auto copy = f.Entry(1, 0);
  copy->Shop = other;
  copy->Assign(item.get());
  EXPECT_EQ(copy->Shop, other);
  EXPECT_EQ(copy->Price, Currency(2500));
  EXPECT_EQ(copy->CostKind, f.Float);

  TCostList list;
  // release() gives up the caller's ownership; with get() the temporary would delete the entry at
  // the end of the statement and leave the list a dangling pointer.
  list.AddItem(f.Entry(1, 30000).release(), false);          // no category: sorts last
  list.AddItem(f.Entry(-1, 800, f.Travel).release(), false);
  list.AddItem(f.Entry(-1, 1200, f.Supplies).release(), false);
  // The total is signed: 30000 - 800 - 1200 = 28000.
  EXPECT_EQ(list.GetTotal(), Currency(28000));
  // The entries were added in the reverse of the expected order, so an unsorted list cannot pass
  // the three checks below.
  list.SortByCategory();
  EXPECT_EQ(list[0]->CostKind, f.Supplies);
  EXPECT_EQ(list[1]->CostKind, f.Travel);
  EXPECT_EQ(list[2]->CostKind, nullptr);
  // The number looked up is that of the entry's category, not the entry's own ID. The entry
  // without a category is still in the list and must not upset a search that finds nothing.
  EXPECT_EQ(list.FindByCategoryID(3), list[1]);
  EXPECT_EQ(list.FindByCategoryID(1), nullptr);

  // Rows by category take the amounts of the entries of their category; others stay.
  TCostList byKind;
  // These rows carry the category's number as their own ID, which is what CopyAmountsFrom matches
  // against the categories of the source entries. Row 3 receives the plain price 800, not -800,
  // and the category object as well.
  byKind.AddItem(TCostItem::NewWithID(3, QStringLiteral("交通費")).release(), false);
  byKind.AddItem(TCostItem::NewWithID(7, QStringLiteral("広告費")).release(), false);
  // A price other than 0 shows the difference between a row left alone and a row reset because
  // nothing matched.
  byKind[1]->Price = Currency(5);
  byKind.CopyAmountsFrom(&list);
  EXPECT_EQ(byKind[0]->Price, Currency(800));
  EXPECT_EQ(byKind[0]->CostKind, f.Travel);
  EXPECT_EQ(byKind[1]->Price, Currency(5));

  // A new statement is of this month.
  FixedClock clock(EncodeDate(2026, 7, 20) + 0.5);
  auto statement = TIncomeStatement::New();
  // Year and month are packed as year x 100 + month: 2026 x 100 + 7 = 202607. The value comes from
  // the fixed clock, which therefore has to be in place before New() is called.
  EXPECT_EQ(statement->GetYearMonth(), 202607);
  EXPECT_EQ(statement->Shop, nullptr);
  EXPECT_EQ(statement->GetCaption(), QStringLiteral("損益計算書 2026年7月"));
}

// The steps build on each other: every expected number follows from the rows that the saves and
// deletes before it have left in the table, so a step cannot be moved or removed alone.
TEST(CostDm, SerialNumbersPerShopAfterDeletesAndGoneRows) {
  TCostTestFolder f;
  TShop* other = f.AddShop(2, QStringLiteral("支店"));
  TDModuleCost* dm = GetDModuleCost();
  // Asking for the next number does not use it up: the first save below still gets 1.
  EXPECT_EQ(dm->GetNextSerialNo(1), 1);
  auto a = f.Entry(-1, 100), b = f.Entry(-1, 200), c = f.Entry(-1, 300);
  EXPECT_EQ(dm->SaveCost(a.get()), 1);
  EXPECT_EQ(dm->SaveCost(b.get()), 2);
  EXPECT_EQ(dm->SaveCost(c.get()), 3);
  auto o = f.Entry(1, 50);
  o->Shop = other;
  EXPECT_EQ(dm->SaveCost(o.get()), 1) << "numbers run per shop";

  dm->DeleteCost(a.get());
  dm->DeleteCost(b.get());
  auto d = f.Entry(-1, 400);
  // Shop 1 has only number 3 left, so the next one is 3 + 1 = 4, while 1 and 2 stay unused.
  EXPECT_EQ(dm->SaveCost(d.get()), 4) << "the highest + 1, not a freed number";

  // Editing keeps the number; an entry whose row is gone is appended under a new one.
  c->Price = Currency(333);
  EXPECT_EQ(dm->SaveCost(c.get()), 3);
  EXPECT_DOUBLE_EQ(f.Value(QStringLiteral("SELECT Price FROM Cost WHERE ShopID=1 AND SerialNo=3")).toDouble(), 333);
  dm->DeleteCost(d.get());
  d->Price = Currency(444);
  // With its row gone, d is numbered afresh. The highest number left is 3, so the result happens
  // to be 4 again; the case of c below tells a new number from a kept one.
  EXPECT_EQ(dm->SaveCost(d.get()), 4);
  // The number is written back into the entry, so a later save or delete of the same object finds
  // its row.
  EXPECT_EQ(d->ID(), 4);
  dm->DeleteCost(d.get());
  dm->DeleteCost(c.get());
  // Shop 1 has no rows left, so c, which still carries 3, starts again at 1. Shop 2 also has a
  // number 1, and the two must not be taken for each other.
  EXPECT_EQ(dm->SaveCost(c.get()), 1) << "a gone row under a number the shop no longer has";
  EXPECT_EQ(f.Rows(QStringLiteral("Cost")), 2);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT ShopID FROM Cost WHERE SerialNo=1 AND Price=50")).toInt(), 2)
      << "the other shop's entry kept its shop";

  auto orphan = f.Entry(-1, 10);
  orphan->Shop = nullptr;
  EXPECT_EQ(dm->SaveCost(orphan.get()), -1) << "an entry without a shop is refused";
  ASSERT_TRUE(ErrorLog);
  // The log is read back from its file, so whatever is still buffered has to be written out first.
  ErrorLog->Flush();  // and the refusal is in the error log for whoever looks into it
  EXPECT_TRUE(FromCp932(ReadBytes(ErrorLog->FileName)).contains(QStringLiteral("[SaveCost]")));
}

TEST(CostDm, EntriesOfTheDayReadBack) {
  TCostTestFolder f;
  TStaff* staff = f.AddStaff(5, QStringLiteral("佐藤"), QStringLiteral("花子"));
  TDModuleCost* dm = GetDModuleCost();
  auto e = f.Entry(-1, 2500, f.Supplies);
  e->Staff = staff;
  e->Memo = QStringLiteral("シャンプー");
  // The time is handed over with a date in it. The checks below expect the day in Date and only
  // the fraction of a day in Time.
  e->Time = kCostDay + EncodeTime(14, 30, 0, 0);
  ASSERT_GT(dm->SaveCost(e.get()), 0);
  ASSERT_GT(dm->SaveCost(f.Entry(1, 30000, f.Float).get()), 0);
  ASSERT_GT(dm->SaveCost(f.Entry(-1, 999, nullptr, kCostDay + 1).get()), 0);  // next day

  TCostList list;
  EXPECT_EQ(dm->LoadCostsOfDay(0, 9999, kCostDay, &list, true), 2);
  // The last argument decides whether incomes are included: the float of 30000 drops out and the
  // expense of 2500 remains.
  EXPECT_EQ(dm->LoadCostsOfDay(0, 9999, kCostDay, &list, false), 1) << "expenses only";
  const TCostItem* read = list[0];
  EXPECT_EQ(read->ID(), e->ID());
  EXPECT_EQ(read->CostType, -1);
  EXPECT_EQ(read->Price, Currency(2500));
  // Category, staff and shop are compared as pointers: loading has to resolve the stored numbers
  // to the objects already in memory, not to equal copies.
  EXPECT_EQ(read->CostKind, f.Supplies);
  EXPECT_EQ(read->Staff, staff);
  EXPECT_EQ(read->Shop, CurrentShop);
  EXPECT_EQ(read->Memo, QStringLiteral("シャンプー"));
  // Compared as hours and minutes because adding a date to a fraction and taking it off again can
  // change the last digits of a double.
  EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), read->Time), QStringLiteral("14:30"));
  EXPECT_LT(read->Time, 1.0) << "the time of day alone";
  EXPECT_DOUBLE_EQ(read->Date, kCostDay);
}

TEST(CostDm, SumsOfDaysAndShopRanges) {
  TCostTestFolder f;
  f.AddShop(2, QStringLiteral("支店"));
  TDModuleCost* dm = GetDModuleCost();
  // A day without anything: every sum 0, an all-zero count.
  TMoneyCount counts{};
  // The array is filled beforehand to show that loading a day without a count clears it and does
  // not leave the old numbers standing.
  counts[3] = 7;
  dm->LoadCoinCountOfDay(0, 9999, kCostDay, counts);
  EXPECT_TRUE(IsMoneyCountEmpty(counts));
  EXPECT_EQ(dm->GetCashSalesOfDay(0, 9999, kCostDay), Currency(0));
  EXPECT_EQ(dm->GetCostBalanceOfDay(0, 9999, kCostDay), Currency(0));
  EXPECT_EQ(dm->GetCostSumByTypeOfDay(0, 9999, kCostDay, -1), Currency(0));
  EXPECT_EQ(dm->GetMorningMoneyOfDay(0, 9999, kCostDay), Currency(0));
  EXPECT_EQ(dm->GetLastCostDateBefore(0, 9999, kCostDay), 0.0);

  f.AddSlip({.Shop = 1, .SlipID = 1, .Date = kCostDay, .Cash = 12000});
  // The slip number 1 is used in both shops, so a slip is identified by shop and number together.
  f.AddSlip({.Shop = 2, .SlipID = 1, .Date = kCostDay, .Cash = 5000});
  f.AddSlip({.Shop = 1, .SlipID = 2, .Date = kCostDay + 1, .Cash = 700});
  ASSERT_GT(dm->SaveCost(f.Entry(1, 30000, f.Float).get()), 0);
  ASSERT_GT(dm->SaveCost(f.Entry(-1, 2500, f.Supplies).get()), 0);
  ASSERT_GT(dm->SaveCost(f.Entry(1, 1000, f.Supplies).get()), 0);
  ASSERT_GT(dm->SaveCost(f.Entry(-1, 400, nullptr, kCostDay - 3).get()), 0);
  auto branch = f.Entry(-1, 100, f.Travel);
  // The shop comes from the entry itself. This one lies outside the range 1 to 1 but inside 0 to
  // 9999, which makes the two balances differ by 100.
  branch->Shop = ShopList->FindByID(2);
  ASSERT_GT(dm->SaveCost(branch.get()), 0);
  // The next day's first entries are the next day's.
  ASSERT_GT(dm->SaveCost(f.Entry(-1, 50, f.Supplies, kCostDay + 1).get()), 0);
  ASSERT_GT(dm->SaveCost(f.Entry(1, 70, f.Supplies, kCostDay + 1).get()), 0);

  // The rows query the database while the table is being built, so it has to stand after all slips
  // and entries are saved. For shop 1 the balance is 30000 - 2500 + 1000 = 28500; the branch makes
  // it 28400, and the expense three days earlier makes it 28100 instead. The next day gives 70 -
  // 50 = 20. Sums by type come without a sign, so expenses are 2500.
  struct Row {
    const char* Name;
    Currency Got, Expected;
  } rows[] = {
      {"cash sales shop 1", dm->GetCashSalesOfDay(1, 1, kCostDay), Currency(12000)},
      {"cash sales all", dm->GetCashSalesOfDay(0, 9999, kCostDay), Currency(17000)},
      {"cash sales two days", dm->GetCashSales(1, 1, kCostDay, kCostDay + 1), Currency(12700)},
      {"balance shop 1", dm->GetCostBalanceOfDay(1, 1, kCostDay), Currency(28500)},
      {"balance all", dm->GetCostBalanceOfDay(0, 9999, kCostDay), Currency(28400)},
      {"balance with earlier day", dm->GetCostBalance(1, 1, kCostDay - 3, kCostDay), Currency(28100)},
      {"balance of the day asked at noon", dm->GetCostBalanceOfDay(1, 1, kCostDay + 0.5), Currency(28500)},
      {"balance of the next day", dm->GetCostBalanceOfDay(1, 1, kCostDay + 1), Currency(20)},
      {"expenses", dm->GetCostSumByTypeOfDay(1, 1, kCostDay, -1), Currency(2500)},
      {"incomes", dm->GetCostSumByTypeOfDay(1, 1, kCostDay, 1), Currency(31000)},
      {"morning float", dm->GetMorningMoneyOfDay(0, 9999, kCostDay), Currency(30000)},
      {"no float the day before", dm->GetMorningMoneyOfDay(0, 9999, kCostDay - 1), Currency(0)},
  };
  for (const Row& r : rows) EXPECT_EQ(r.Got, r.Expected) << r.Name;

  // The search is strictly before the given day: kCostDay has entries of its own and is still
  // passed over.
  EXPECT_DOUBLE_EQ(dm->GetLastCostDateBefore(1, 1, kCostDay), kCostDay - 3) << "after a gap, the last day with entries";
  EXPECT_DOUBLE_EQ(dm->GetLastCostDateBefore(1, 1, kCostDay + 5), kCostDay + 1);
  // Shop 2 has an entry on kCostDay itself but none earlier, and 0.0 stands for no such day.
  EXPECT_EQ(dm->GetLastCostDateBefore(2, 2, kCostDay), 0.0);
}

TEST(CostDm, MoneyCountsStoredAndAddedOverShops) {
  TCostTestFolder f;
  TDModuleCost* dm = GetDModuleCost();
  TMoneyCount one{};
  one[0] = 9;
  one[1] = 3;
  one[10] = 2;
  TMoneyCount two{};
  two[10] = 1;
  two[5] = -4;
  // The time of day is dropped on saving: the count given at kCostDay + 0.6 is found again under
  // kCostDay, and saving that day later replaces it.
  ASSERT_TRUE(dm->SaveCoinCount(1, one, kCostDay + 0.6));
  ASSERT_TRUE(dm->SaveCoinCount(2, two, kCostDay));
  ASSERT_TRUE(dm->SaveCoinCount(3, two, kCostDay));
  ASSERT_TRUE(dm->SaveCoinCount(1, one, kCostDay - 1));
  // One row per shop and day: three shops on kCostDay and shop 1 on the day before.
  EXPECT_EQ(f.Rows(QStringLiteral("Coin_Cnt")), 4);

  TMoneyCount got{};
  dm->LoadCoinCountOfDay(1, 1, kCostDay, got);
  EXPECT_EQ(got, one) << "index 0 is stored unchanged too";
  dm->LoadCoinCountOfDay(1, 2, kCostDay, got);
  // Counts are added piece by piece over the shops: 2 notes from shop 1 and 1 from shop 2. The
  // negative count of shop 2 passes through unchanged.
  EXPECT_EQ(got[10], 3);
  EXPECT_EQ(got[5], -4);
  EXPECT_EQ(got[1], 3);
  dm->LoadCoinCountOfDay(0, 9999, kCostDay, got);
  EXPECT_EQ(got[10], 4);
  dm->LoadCoinCount(1, 1, kCostDay - 1, kCostDay, got);
  EXPECT_EQ(got[1], 6) << "days of a period add up";
  // Day by day from one statement: each day as LoadCoinCountOfDay gives it; a day without a
  // count is not listed.
  QHash<int, TMoneyCount> days;
  // The result is keyed by the whole day number, hence the casts to int when it is looked up.
  dm->LoadCoinCountsByDay(1, 2, kCostDay - 2, kCostDay, days);
  EXPECT_EQ(days.size(), 2);
  for (TDateTime d : {kCostDay - 1, kCostDay}) {
    dm->LoadCoinCountOfDay(1, 2, d, got);
    EXPECT_EQ(days.value(static_cast<int>(d)), got);
  }
  EXPECT_FALSE(days.contains(static_cast<int>(kCostDay - 2)));
  // A period of one day holds its count and not the next day's.
  dm->LoadCoinCountsByDay(1, 2, kCostDay - 1, kCostDay - 1, days);
  // The same hash is passed again with two days still in it, so a size of 1 also shows that the
  // call empties it first.
  EXPECT_EQ(days.size(), 1);
  EXPECT_TRUE(days.contains(static_cast<int>(kCostDay - 1)));

  // Saving the day again replaces its count.
  TMoneyCount zero{};
  // A count of zeros is stored like any other: it overwrites the row of shop 1 and does not remove
  // it, so there are still 4 rows.
  ASSERT_TRUE(dm->SaveCoinCount(1, zero, kCostDay));
  EXPECT_EQ(f.Rows(QStringLiteral("Coin_Cnt")), 4);
  dm->LoadCoinCountOfDay(1, 1, kCostDay, got);
  EXPECT_TRUE(IsMoneyCountEmpty(got));

  // A count that cannot be written is told, never reported as stored.
  f.Session().ExecNative(QStringLiteral("DROP TABLE Coin_Cnt"));
  f.Session().SchemaChanged();
  // The failure comes back as false and not as an exception, so a caller has to look at the
  // result.
  EXPECT_FALSE(dm->SaveCoinCount(1, one, kCostDay));
}

// The price becomes the new default only when type 1 and the float category come together. In the
// other rows one of the two is missing and the 20000 from the settings must survive.
TEST(CostDm, StoredFloatBecomesTheDefaultOnlyWithTypeOne) {
  struct Row {
    int Type;
    bool FloatCategory;
    int Price;
    QString Expected;
  } rows[] = {
      {1, true, 25000, QStringLiteral("25000")},
      {1, false, 25000, QStringLiteral("20000")},  // an income of another category
      {2, true, 25000, QStringLiteral("20000")},   // a fixed default
      {0, true, 25000, QStringLiteral("20000")},
  };
  for (const Row& r : rows) {
    // Each round gets a data folder and settings of its own, so a default changed in one round
    // cannot reach the next.
    TCostTestFolder f(QStringLiteral("MorningMoneyType=%1\nMorningMoneyPrice=20000\n").arg(r.Type));
    auto item = f.Entry(1, r.Price, r.FloatCategory ? f.Float : f.Supplies);
    // Another PC has meanwhile chosen another float category: this save writes the price only.
    Environment->WriteString(QStringLiteral("Cost"), QStringLiteral("MorningMoneyID"), QStringLiteral("4"));
    ASSERT_GT(GetDModuleCost()->SaveCost(item.get()), 0);
    // The 4 was written after the folder was set up. It would be lost if the save wrote back the
    // category known to this program along with the price.
    EXPECT_EQ(Environment->ReadString(QStringLiteral("Cost"), QStringLiteral("MorningMoneyID"), QString()),
              QStringLiteral("4"));
    EXPECT_EQ(Environment->ReadString(QStringLiteral("Cost"), QStringLiteral("MorningMoneyPrice"), QString()),
              r.Expected)
        << "type " << r.Type << (r.FloatCategory ? " float" : " other");
  }
}

TEST(CostDm, CostsByKindOfMonth) {
  TCostTestFolder f;
  TDModuleCost* dm = GetDModuleCost();
  // The dates sit on the edges of December: the 1st and the 31st count, 1000 + 500 = 1500, while 1
  // January does not. The income of 7000 lies inside the month but is of the wrong type.
  ASSERT_GT(dm->SaveCost(f.Entry(-1, 1000, f.Supplies, EncodeDate(2026, 12, 1)).get()), 0);
  ASSERT_GT(dm->SaveCost(f.Entry(-1, 500, f.Supplies, EncodeDate(2026, 12, 31)).get()), 0);
  ASSERT_GT(dm->SaveCost(f.Entry(-1, 9000, f.Supplies, EncodeDate(2027, 1, 1)).get()), 0);
  ASSERT_GT(dm->SaveCost(f.Entry(1, 7000, f.Supplies, EncodeDate(2026, 12, 2)).get()), 0);
  // Category 9 is not among the rows prepared below, so loading has to append a row for it, which
  // makes the third.
  ASSERT_GT(dm->SaveCost(f.Entry(-1, 300, f.AddKind(9, QStringLiteral("雑費")), EncodeDate(2026, 12, 2)).get()), 0);

  TCostList list;
  auto travel = TCostItem::NewWithID(3, QStringLiteral("交通費"));
  travel->Price = Currency(77);
  list.AddItem(travel.release(), false);
  auto supplies = TCostItem::NewWithID(2, QStringLiteral("消耗品"));
  list.AddItem(supplies.release(), false);
  dm->LoadCostsByKindOfMonth(&list, -1, CurrentShop, 2026, 12);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(FOUND(list.FindByID(2))->Price, Currency(1500)) << "first and last day of the month, expenses only";
  EXPECT_EQ(FOUND(list.FindByID(3))->Price, Currency(77)) << "no rows: the price stays";
  EXPECT_EQ(FOUND(list.FindByID(9))->Price, Currency(300));
  EXPECT_EQ(FOUND(list.FindByID(9))->CostKind, CostKindList->FindByID(9));
}

// The statement goes through its whole life here: filled from the cash book and the slips while
// nothing is stored, saved, saved again with other costs, and finally loaded into a new object.
TEST(CostDm, IncomeStatementNeverSavedThenSavedAndLoaded) {
  TCostTestFolder f;
  TDModuleCost* dm = GetDModuleCost();
  ASSERT_GT(dm->SaveCost(f.Entry(-1, 4000, f.Supplies, EncodeDate(2026, 11, 3)).get()), 0);
  ASSERT_GT(dm->SaveCost(f.Entry(1, 30000, f.Float, EncodeDate(2026, 11, 3)).get()), 0);
  f.AddSlip({.Shop = 1, .SlipID = 1, .Date = EncodeDate(2026, 11, 10), .Tech = 50000, .Item = 10000, .Total = 60000});

  auto statement = TIncomeStatement::CreateFor(CurrentShop, 2026, 11);
  ASSERT_EQ(statement->OfficeCosts->Count(), 2) << "every category but the morning float";
  // -1 means that no statement is stored yet, not that loading failed: shop costs, sales and tax
  // rate are filled in all the same.
  EXPECT_EQ(dm->LoadIncomeStatement(statement.get()), -1);
  EXPECT_EQ(FOUND(statement->ShopCosts->FindByCategoryID(2))->Price, Currency(4000));
  EXPECT_EQ(statement->TotalSales, Currency(60000));
  EXPECT_EQ(statement->TechSales, Currency(50000));
  EXPECT_EQ(statement->ItemSales, Currency(10000));
  EXPECT_EQ(statement->OfficeCosts->GetTotal(), Currency(0));
  EXPECT_DOUBLE_EQ(statement->TaxRate, GetConsumptionTaxRate(EncodeDate(2026, 11, 1)));

  FOUND(statement->OfficeCosts->FindByCategoryID(3))->Price = Currency(1500);
  FOUND(statement->OfficeCosts->FindByCategoryID(3))->Memo = QStringLiteral("本部");
  statement->Memo = QStringLiteral("11月分");
  ASSERT_EQ(dm->SaveIncomeStatement(statement.get()), 0);
  // The totals are worked out on saving: 4000 + 1500 = 5500 in costs, and 60000 - 5500 = 54500
  // profit. YM is 2026 x 100 + 11.
  const auto stored = f.Session().SelectRows(
      QStringLiteral("SELECT CostShop, CostOffice, CostTotal, Profit, YM, Caption FROM IncomeStatement"));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_DOUBLE_EQ(stored[0][0].toDouble(), 4000);
  EXPECT_DOUBLE_EQ(stored[0][1].toDouble(), 1500);
  EXPECT_DOUBLE_EQ(stored[0][2].toDouble(), 5500);
  EXPECT_DOUBLE_EQ(stored[0][3].toDouble(), 54500);
  EXPECT_EQ(stored[0][4].toInt(), 202611);
  EXPECT_EQ(stored[0][5].toString(), QStringLiteral("損益計算書 本店 2026年11月"));
  EXPECT_EQ(f.Rows(QStringLiteral("Cost_Office")), 2) << "every office entry, also those of 0";

  // Costs above the sales: the profit keeps its sign.
  FOUND(statement->OfficeCosts->FindByCategoryID(2))->Price = Currency(100000);
  // Office costs are now 100000 + 1500 = 101500 and all costs 105500, so the profit is 60000 -
  // 105500 = -45500. The second save replaces the stored statement and adds none.
  ASSERT_EQ(dm->SaveIncomeStatement(statement.get()), 0);
  EXPECT_DOUBLE_EQ(f.Value(QStringLiteral("SELECT Profit FROM IncomeStatement")).toDouble(), -45500);
  EXPECT_DOUBLE_EQ(f.Value(QStringLiteral("SELECT CostOffice FROM IncomeStatement")).toDouble(), 101500);
  EXPECT_EQ(f.Rows(QStringLiteral("IncomeStatement")), 1);

  // Loaded again, with an office row of a category that is gone from the master.
  f.Session().ExecNative(QStringLiteral("INSERT INTO Cost_Office (ShopID, Y, M, CostKindID, Price) VALUES (1, 2026, 11, 42, 999)"));
  // The month before and the same month a year before are other statements.
  f.Session().ExecNative(QStringLiteral("INSERT INTO IncomeStatement (ShopID, Y, M, Memo) VALUES (1, 2026, 10, '10月分'), "
                                        "(1, 2025, 11, '去年の11月分')"));
  // These rows use category 3 like the real one, so a load that ignored the month or the year
  // would bring in 777 or 555 in place of 1500.
  f.Session().ExecNative(QStringLiteral("INSERT INTO Cost_Office (ShopID, Y, M, CostKindID, Price) VALUES (1, 2026, 10, 3, 777), "
                                        "(1, 2025, 11, 3, 555)"));
  auto again = TIncomeStatement::CreateFor(CurrentShop, 2026, 11);
  EXPECT_EQ(dm->LoadIncomeStatement(again.get()), 0);
  // The row of category 42 has no entry to go to and is left out; its 999 is missing from the
  // total as well.
  EXPECT_EQ(again->OfficeCosts->Count(), 2);
  EXPECT_EQ(FOUND(again->OfficeCosts->FindByCategoryID(3))->Price, Currency(1500));
  EXPECT_EQ(FOUND(again->OfficeCosts->FindByCategoryID(3))->Memo, QStringLiteral("本部"));
  // The list total is negative because office entries are expenses, while the CostOffice column
  // holds the same sum as a positive number.
  EXPECT_EQ(again->OfficeCosts->GetTotal(), Currency(-101500));
  EXPECT_EQ(again->Memo, QStringLiteral("11月分"));
  EXPECT_DOUBLE_EQ(again->TaxRate, statement->TaxRate) << "the stored rate";
}

// A first save that succeeds provides the state to return to. The second fails in the office rows,
// and both tables must then still hold what the first one wrote.
TEST(CostDm, IncomeStatementWithAFailingOfficeRowLeavesBothTables) {
  TCostTestFolder f;
  TDModuleCost* dm = GetDModuleCost();
  auto statement = TIncomeStatement::CreateFor(CurrentShop, 2026, 11);
  FOUND(statement->OfficeCosts->FindByCategoryID(2))->Price = Currency(800);
  ASSERT_EQ(dm->SaveIncomeStatement(statement.get()), 0);

  // A second row of one category breaks the key of "Cost_Office.db".
  FOUND(statement->OfficeCosts->FindByCategoryID(2))->Price = Currency(5000);
  auto twin = TCostItem::New();
  twin->CostKind = f.Supplies;
  twin->Price = Currency(1);
  statement->OfficeCosts->AddItem(twin.release(), false);
  statement->Memo = QStringLiteral("changed");
  EXPECT_EQ(dm->SaveIncomeStatement(statement.get()), -1);
  // 800 is the sum of the first save; a statement row written before the failing office row would
  // show 5000 + 1 = 5001.
  EXPECT_DOUBLE_EQ(f.Value(QStringLiteral("SELECT CostOffice FROM IncomeStatement")).toDouble(), 800);
  // The first save had no memo, which is stored as NULL, so any text here would come from the
  // failed save.
  EXPECT_TRUE(f.Value(QStringLiteral("SELECT Memo FROM IncomeStatement")).isNull());
  // The two rows are the categories of the first save, with their old prices, so neither replacing
  // them nor adding the twin has left a trace.
  EXPECT_EQ(f.Rows(QStringLiteral("Cost_Office")), 2);
  EXPECT_DOUBLE_EQ(f.Value(QStringLiteral("SELECT Price FROM Cost_Office WHERE CostKindID=2")).toDouble(), 800);
}

}  // namespace
}  // namespace vesmar::test
