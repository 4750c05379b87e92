// The stock journal on a real data folder: the stock of a day, the movements saved as rows
// (numbers, memos, links, failures), rows loaded back, the money totals and their modes.
#include "goods/GoodsFolder.h"

#include "core/model/VesmarSlipClasses.h"
#include "database/goods/VesmarOrders.h"

#include <QCoreApplication>
#include <QProcess>

#include <set>

namespace vesmar::test {
namespace {

// Builds an unsaved movement. The ID of a movement is its item's number, while StockID is the
// number of its journal row, so a movement from here has no StockID set by the test. An item
// absent from the master list leaves Item() null.
std::unique_ptr<TVesmarStockHistory> GoodsMovement(int item, int in, int out, TDateTime date = 0) {
  auto m = TVesmarStockHistory::New();
  m->SetID(item);
  m->SetItem(ItemMenuList->FindByID(item));
  m->InCount = in;
  m->OutCount = out;
  // A date of 0 leaves the date as New() made it.
  if (date > 0) m->Date = date;
  return m;
}

// Hands the movement over to the list and returns a plain pointer, so that a test can still set
// fields on it. The pointer is good for as long as the list holds the movement.
TVesmarStockHistory* GoodsAdd(TVesmarStockHistoryList& list, std::unique_ptr<TVesmarStockHistory> m) {
  TVesmarStockHistory* raw = m.get();
  list.AddItem(m.release(), false);
  return raw;
}

TEST(GoodsStockList, StockIsTheJournalUpToTheDayOfTheShops) {
  TGoodsFolder f;
  const TDateTime day = EncodeDate(2024, 5, 10);
  // For shop 1 and item 1 the count is 10 in, 3 out and 2 out, which gives 5. The 4 out of the
  // next day would make it 1 if the day limit failed.
  f.Row(1, 1, 1, day - 3, 10, 0);
  f.Row(1, 2, 1, day - 1, 0, 3);
  f.Row(1, 3, 1, day + 0.75, 0, 2, true);  // the day itself, late, left out of money totals: counts
  f.Row(1, 4, 1, day + 1, 0, 4);           // after the day: not yet
  f.Row(2, 1, 1, day - 3, 50, 0);          // another shop
  f.Row(2, 2, 2, day - 3, 7, 0);
  f.Row(1, 5, 9, day - 3, 1, 0);  // an item no longer in the master list
  // An out count an older program left empty moves nothing out.
  f.Session().ExecNative(F("UPDATE Stock SET OutCount = NULL WHERE ShopID = 1 AND StockID = 1"));
  TVesmarStockHistoryList list;
  GetDModuleItems()->LoadStockList(&list, 1, 1, day);
  // Items 1 and 9 are the two with rows in shop 1. Item 9 is listed although the master list lacks
  // it, with a null Item().
  ASSERT_EQ(list.Count(), 2) << "items without rows get no movement";
  EXPECT_EQ(FOUND(list.FindByID(1))->OldCount, 5);
  EXPECT_EQ(FOUND(list.FindByID(1))->Item(), ItemMenuList->FindByID(1));
  EXPECT_EQ(FOUND(list.FindByID(9))->Item(), nullptr);
  // The same list is loaded again, now for shops 1 to 2. Item 1 has 5 + 50 = 55, not 60, so the
  // earlier 5 is replaced and not added to.
  GetDModuleItems()->LoadStockList(&list, 1, 2, day);
  EXPECT_EQ(FOUND(list.FindByID(1))->OldCount, 55);
  EXPECT_EQ(FOUND(list.FindByID(2))->OldCount, 7);
  EXPECT_EQ(list.FindByID(3), nullptr);
}

// In 10 (bought in), out 3 (sold) and out 2 left out of money totals: stock 5, money from
// the first two rows, and the totals leave the third row out altogether.
TEST(GoodsStockJournal, SavedMovementsGiveStockAndMoney) {
  TGoodsFolder f;
  const TDateTime day = EncodeDate(2024, 6, 3);
  TVesmarStockHistoryList list;
  GoodsAdd(list, GoodsMovement(1, 10, 0, day))->InKind = 0;
  GoodsAdd(list, GoodsMovement(1, 0, 3, day))->OutKind = 1;
  TVesmarStockHistory* adjust = GoodsAdd(list, GoodsMovement(1, 0, 2, day));
  // The flag affects money and period totals but not the stock itself: LoadStockList below still
  // takes these 2 off, 10 - 3 - 2 = 5.
  adjust->SetIgnoreTotal(true);
  adjust->OutKind = 0;
  GetDModuleItems()->SaveStockMovements(&list);

  TVesmarStockHistoryList stock;
  GetDModuleItems()->LoadStockList(&stock, 1, 1, day);
  EXPECT_EQ(FOUND(stock.FindByID(1))->OldCount, 5);
  // Item 1 costs 100 a piece, so 10 in is 1000 and 3 out is 300. The third row is stored with a
  // money total of 0 although its count is 2.
  EXPECT_EQ(f.Value(F("SELECT SUM(TotalIn) FROM Stock")).toDouble(), 1000.0);
  EXPECT_EQ(f.Value(F("SELECT SUM(TotalOut) FROM Stock")).toDouble(), 300.0);
  EXPECT_EQ(f.Value(F("SELECT TotalOut FROM Stock WHERE StockID = 3")).toDouble(), 0.0);

  TVesmarStockHistoryList totals;
  // The range runs from day to day, a single day, and mode 2 takes rows with and without a slip.
  GetDModuleItems()->LoadStockTotals(1, 1, day, day, &totals, 2);
  ASSERT_EQ(totals.Count(), 1);
  EXPECT_EQ(totals[0]->InCount, 10);
  EXPECT_EQ(totals[0]->OutCount, 3) << "the row left out of money totals is not summed";
  EXPECT_EQ(totals[0]->GetInMoney(), Currency(1000));
  EXPECT_EQ(totals[0]->GetOutMoney(), Currency(300));
  // The sums are fixed amounts here. A single row loaded from the journal has AutoMoney on, as
  // GoodsStockLoad checks.
  EXPECT_FALSE(totals[0]->AutoMoney());
  GetDModuleItems()->LoadStockTotals(1, 1, day, day, &totals, 2);
  EXPECT_EQ(totals.Count(), 1) << "a second load replaces the first";
}

TEST(GoodsStockTotals, ModesPickSlipSalesOtherRowsOrAllOverShopsAndDays) {
  TGoodsFolder f;
  const TDateTime start = EncodeDate(2024, 7, 1), end = EncodeDate(2024, 7, 31);
  // After the in and out counts come the flag that leaves a row out of money totals, the slip
  // number ({} stores none), the in kind, the out kind and the unit money.
  f.Row(1, 1, 1, start, 0, 2, false, 40, 0, 1, 100);       // a slip sale
  f.Row(1, 2, 1, end + 0.9, 6, 0, false, {}, 0, 1, 100);   // bought in, late on the last day
  f.Row(1, 3, 1, start + 3, 0, 1, false, 0, 0, 0, 100);    // SlipID 0: no slip
  f.Row(1, 4, 1, start - 0.1, 9, 0, false, {}, 0, 1, 100);  // the day before: outside
  f.Row(1, 5, 1, end + 1, 0, 9, false, 41, 0, 1, 100);     // the day after: outside
  f.Row(1, 6, 1, start + 5, 0, 4, true, 42, 0, 1, 100);    // left out of money totals
  f.Row(2, 1, 2, start + 1, 0, 5, false, 7, 0, 1, 250);    // another shop's slip sale
  f.Row(3, 1, 2, start + 1, 3, 0, false, {}, 0, 1, 250);   // a shop outside the range
  struct Row {
    uint8_t Mode;
    std::vector<std::vector<int>> Expected;  // shop, item, in, out, out money
  };
  // Mode 0 takes rows with a slip: 2 out at 100 is 200, and 5 out at 250 is 1250 in shop 2. Mode 1
  // takes the rest: 6 in, and 1 out whose SlipID is 0. Mode 2 adds both up, 6 in and 2 + 1 = 3
  // out, and a mode outside 0 to 2, such as 7, gives the same as 2.
  const Row rows[] = {
      {0, {{1, 1, 0, 2, 200}, {2, 2, 0, 5, 1250}}},
      {1, {{1, 1, 6, 1, 100}}},
      {2, {{1, 1, 6, 3, 300}, {2, 2, 0, 5, 1250}}},
      {7, {{1, 1, 6, 3, 300}, {2, 2, 0, 5, 1250}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << int(row.Mode));
    TVesmarStockHistoryList totals;
    GetDModuleItems()->LoadStockTotals(1, 2, start, end, &totals, row.Mode);
    // Comparing whole vectors also fixes the order, by shop and then item, and shows that rows of
    // different shops are not merged.
    std::vector<std::vector<int>> got;
    for (TVesmarStockHistory* m : totals)
      got.push_back({m->ShopID, m->ID(), m->InCount, m->OutCount, static_cast<int>(m->GetOutMoney().ToDouble())});
    EXPECT_EQ(got, row.Expected);
    if (totals.Count() > 0) {
      EXPECT_EQ(totals[0]->Item(), f.Item(1));
    }
  }
}

TEST(GoodsStockSave, NumbersShopsDatesMemosAndLinks) {
  TGoodsFolder f;
  // Row numbers run per shop. This 7 must not push shop 1's first number to 8, and it is why the
  // slip's movement further down gets 8 in shop 2.
  f.Row(2, 7, 1, EncodeDate(2024, 1, 1), 5, 0);  // another shop's numbers do not count
  const TDateTime day = EncodeDate(2024, 8, 9);
  TVesmarStockHistoryList list;
  GoodsAdd(list, GoodsMovement(1, 4, 0, day))->RefShopID = 2;
  // Because this movement is skipped, the one for item 3 gets number 2 and not 3.
  GoodsAdd(list, GoodsMovement(2, 0, 0, day));  // moves nothing: no row, no number
  GoodsAdd(list, GoodsMovement(3, 0, 1, day - 1))->Memo = U("破損");
  // SaveStockMovements returns the next free number of the shop, not the last one used.
  // SaveStockHistory differs: it returns the number of the row it wrote.
  EXPECT_EQ(GetDModuleItems()->SaveStockMovements(&list), 3) << "the next number after 1 and 2";
  const auto rows = f.Session().SelectRows(
      F("SELECT ShopID, StockID, ItemID, \"Date\", NewCount, SlipID, OrderID, SupplierID, Memo, RefShopID, UnitMoney "
        "FROM Stock WHERE ShopID = 1 ORDER BY StockID"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1].toInt(), 1) << "the first movement of a shop gets number 1";
  EXPECT_EQ(rows[0][2].toInt(), 1);
  EXPECT_EQ(rows[0][3].toDouble(), day);
  EXPECT_EQ(rows[0][4].toInt(), 4);
  EXPECT_TRUE(rows[0][5].isNull() && rows[0][6].isNull() && rows[0][7].isNull()) << "no slip, no order";
  EXPECT_TRUE(rows[0][8].isNull());
  EXPECT_EQ(rows[0][9].toInt(), 2);
  // The test gives this movement no unit money, so the stored 100 is the cost of item 1.
  EXPECT_EQ(rows[0][10].toDouble(), 100.0);
  EXPECT_EQ(rows[1][1].toInt(), 2);
  EXPECT_EQ(rows[1][3].toDouble(), day - 1) << "without a slip each movement keeps its own date";
  EXPECT_EQ(rows[1][8].toString(), U("破損"));
  EXPECT_TRUE(rows[1][9].isNull()) << "RefShopID -1 stays empty";

  // The receipt of an order: its number, supplier and caption; a movement's own memo wins.
  auto order = TOrder::New();
  order->SetID(12);
  order->Shop = f.Shop(1);
  order->SetSupplier(SupplierList->FindByID(4));
  TVesmarStockHistoryList received;
  // The list borrows the order through a plain pointer, so the order has to stay alive until the
  // save is done.
  received.Order = order.get();
  GoodsAdd(received, GoodsMovement(1, 3, 0, day));
  GoodsAdd(received, GoodsMovement(2, 2, 0, day))->Memo = U("一部入荷") + QString(120, u'済');
  // The receipt uses numbers 3 and 4, so 5 is the next.
  EXPECT_EQ(GetDModuleItems()->SaveStockMovements(&received), 5);
  const auto orderRows =
      f.Session().SelectRows(F("SELECT OrderID, SupplierID, Memo, SlipID FROM Stock WHERE StockID >= 3 AND ShopID = 1 "
                               "ORDER BY StockID"));
  ASSERT_EQ(orderRows.size(), 2u);
  EXPECT_EQ(orderRows[0][0].toInt(), 12);
  EXPECT_EQ(orderRows[0][1].toInt(), 4);
  EXPECT_EQ(orderRows[0][2].toString(), U("No.12 美容商事 への注文書からの入庫"));
  EXPECT_TRUE(orderRows[0][3].isNull());
  // The limit counts two bytes for each of these characters. The 4 leading ones take 8 bytes,
  // which leaves 192 for 96 of the 120 that follow.
  EXPECT_EQ(orderRows[1][2].toString(), U("一部入荷") + QString(96, u'済')) << "cut to the column's 200 bytes";

  // The movements of a slip carry the slip's shop, date and number.
  auto slip = TVesmarSlip::New();
  slip->SetID(30);
  slip->Shop = f.Shop(2);
  slip->SetDate(EncodeDate(2024, 8, 1));
  TVesmarStockHistoryList sold;
  sold.Slip = slip.get();
  // The movement is dated 9 August, but the slip's 1 August is what gets stored, and the row goes
  // to the slip's shop 2.
  GoodsAdd(sold, GoodsMovement(1, 0, 1, day));
  // Shop 2 had 7 as its highest number, so the row becomes 8 and the call returns 9.
  EXPECT_EQ(GetDModuleItems()->SaveStockMovements(&sold), 9);
  const auto slipRow = f.Session().SelectRows(F("SELECT \"Date\", SlipID, Memo FROM Stock WHERE ShopID = 2 AND StockID = 8"));
  ASSERT_EQ(slipRow.size(), 1u);
  EXPECT_EQ(slipRow[0][0].toDouble(), EncodeDate(2024, 8, 1));
  EXPECT_EQ(slipRow[0][1].toInt(), 30);
  EXPECT_EQ(slipRow[0][2].toString(), slip->GetCaption() + U(" の店販"));
}

TEST(GoodsStockSave, ARowThatCannotBeWrittenFailsTheWholeSave) {
  TGoodsFolder f;
  // In SQLite, ABORT undoes the failing statement but leaves earlier statements of the transaction
  // standing. The trigger refuses item 3 alone, so that a good row comes before the bad one.
  f.Session().ExecNative(F("CREATE TRIGGER StockRefuses BEFORE INSERT ON Stock WHEN NEW.ItemID = 3 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  TVesmarStockHistoryList list;
  GoodsAdd(list, GoodsMovement(1, 5, 0));
  GoodsAdd(list, GoodsMovement(3, 5, 0));
  EXPECT_THROW(GetDModuleItems()->SaveStockMovements(&list), std::exception);
  // A count of 1 would mean that item 1's row was kept, leaving half of the list in the journal.
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock")).toInt(), 0) << "the first row went with the failed one";
  TVesmarStockHistory single;
  single.Create();
  single.SetID(3);
  single.InCount = 1;
  EXPECT_THROW(GetDModuleItems()->SaveStockHistory(&single), std::exception);
  // StockID is set once the row is written. Had it changed here, the movement would claim a number
  // that no row has.
  EXPECT_EQ(single.StockID, 0);
}

TEST(GoodsStockSave, OneMovementIsEditedInPlaceOrAppended) {
  TGoodsFolder f;
  f.Row(1, 4, 1, EncodeDate(2024, 2, 1), 3, 0, false, 77, 0, 1, 100);
  // The update has no WHERE clause, so it must run before shop 2's row is added, or that row would
  // get the links too.
  f.Session().ExecNative(F("UPDATE Stock SET OrderID = 9, SupplierID = 4, Memo = 'old', RefShopID = 2"));
  f.Row(2, 20, 1, EncodeDate(2024, 2, 1), 1, 0);

  // The edit changes the item, the counts and the date at once. Item 2 costs 250, so the 6 out
  // give the total of 1500 checked below.
  auto edit = GoodsMovement(2, 0, 6, EncodeDate(2024, 2, 5));
  edit->StockID = 4;
  edit->ShopID = 0;  // the current shop
  // The row is found by shop and StockID together, and its own number 4 comes back. The shop
  // number 0 is replaced in the movement by the current shop's.
  EXPECT_EQ(GetDModuleItems()->SaveStockHistory(edit.get()), 4);
  EXPECT_EQ(edit->ShopID, 1);
  const auto row = f.Session().SelectRows(
      F("SELECT ItemID, OutCount, \"Date\", SlipID, OrderID, SupplierID, Memo, RefShopID, TotalOut FROM Stock "
        "WHERE ShopID = 1 AND StockID = 4"));
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row[0][0].toInt(), 2);
  EXPECT_EQ(row[0][1].toInt(), 6);
  EXPECT_EQ(row[0][2].toDouble(), EncodeDate(2024, 2, 5));
  EXPECT_EQ(row[0][3].toInt(), 77) << "an edit keeps the row's links";
  EXPECT_EQ(row[0][4].toInt(), 9);
  EXPECT_EQ(row[0][5].toInt(), 4);
  EXPECT_TRUE(row[0][6].isNull()) << "an empty memo clears the old one";
  EXPECT_EQ(row[0][7].toInt(), 2) << "RefShopID -1 leaves the column";
  EXPECT_EQ(row[0][8].toDouble(), 1500.0);

  // A new movement, and one whose row has gone, are appended after the shop's highest.
  struct Row {
    int StockID;
    int Expected;
  };
  // Shop 1 has 4 as its highest number. StockID 0 marks a new movement and gets 5. StockID 11 has
  // no row, so it is not written as 11 but appended as 6, and the movement takes over the number
  // it was given.
  for (const Row r : {Row{0, 5}, Row{11, 6}}) {
    SCOPED_TRACE(r.StockID);
    auto m = GoodsMovement(1, 1, 0);
    m->StockID = r.StockID;
    EXPECT_EQ(GetDModuleItems()->SaveStockHistory(m.get()), r.Expected);
    EXPECT_EQ(m->StockID, r.Expected);
  }
  // A movement of another shop is looked up and numbered in that shop.
  auto other = GoodsMovement(1, 2, 0);
  other->ShopID = 2;
  EXPECT_EQ(GetDModuleItems()->SaveStockHistory(other.get()), 21);
  // Shop 1 has rows 4, 5 and 6 and shop 2 has 20 and 21. The edit above added none.
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock")).toInt(), 5);
  // Shop 1 named while this PC is shop 2's: the movement stays shop 1's.
  TShop* const current = CurrentShop;
  // CurrentShop is global, so it is put back right after the save and before the checks.
  CurrentShop = FOUND(f.Shop(2));
  auto first = GoodsMovement(1, 1, 0);
  first->ShopID = 1;
  const int number = GetDModuleItems()->SaveStockHistory(first.get());
  CurrentShop = current;
  // Shop 1's highest number is 6 by now. Numbering by the current shop would have given 22.
  EXPECT_EQ(number, 7);
  EXPECT_EQ(first->ShopID, 1);
}

TEST(GoodsStockLoad, RowsBecomeMovementsOfTheShopAskedFor) {
  TGoodsFolder f;
  const TDateTime day = EncodeDate(2024, 3, 10);
  // The rows are put in out of order on purpose, number 3 before 1 and the earliest day last, so
  // that the order checked below must come from the load.
  f.Row(1, 3, 1, day + 2, 0, 1, false, 15, 0, 1, 120);
  f.Row(1, 1, 1, day + 2, 5, 0, false, {}, 0, 1, 90);
  f.Row(1, 2, 2, day, 1, 0, true, {}, 3, 1, 0);
  f.Row(1, 4, 1, day + 3.5, 2, 0);  // after the range
  f.Row(2, 1, 1, day, 8, 0);
  // Columns an older program left empty.
  f.Session().ExecNative(F("UPDATE Stock SET UnitMoney = NULL, InKind = NULL, OutKind = NULL WHERE ShopID = 1 AND StockID = 2"));
  f.Session().ExecNative(F("UPDATE Stock SET Memo = 'x', OrderID = 3, RefShopID = 2, OldCount = 7 WHERE ShopID = 1 AND StockID = 1"));

  TVesmarStockHistoryList list;
  // The times within the two limits are ignored. Row 2 lies at the start of the first day, before
  // day + 0.5, and is still loaded.
  GetDModuleItems()->LoadStockHistoryByDate(1, &list, day + 0.5, day + 2);
  std::vector<int> order;
  for (TVesmarStockHistory* m : list) order.push_back(m->StockID);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 3})) << "by date, then number; both days whole";

  TVesmarStockHistory* empty = list[0];
  EXPECT_EQ(empty->ID(), 2);
  EXPECT_EQ(empty->ShopID, 1);
  EXPECT_TRUE(empty->IgnoreTotal());
  EXPECT_EQ(empty->UnitMoney, Currency(250)) << "no unit money stored: the item's cost";
  EXPECT_EQ(empty->InKind, 0);
  EXPECT_EQ(empty->OutKind, 0);
  EXPECT_EQ(empty->SlipID, 0);
  EXPECT_EQ(empty->OrderID, 0);
  EXPECT_EQ(empty->RefShopID, 0);
  EXPECT_TRUE(empty->AutoMoney());
  TVesmarStockHistory* bought = list[1];
  EXPECT_EQ(bought->UnitMoney, Currency(90)) << "the stored unit money wins";
  // 5 pieces at the stored 90 make 450. The item's own cost of 100 would make 500.
  EXPECT_EQ(bought->GetInMoney(), Currency(450));
  EXPECT_EQ(bought->Memo, F("x"));
  EXPECT_EQ(bought->OrderID, 3);
  EXPECT_EQ(bought->RefShopID, 2);
  // OldCount is read from the row as stored, not worked out from the journal as LoadStockList
  // does.
  EXPECT_EQ(bought->OldCount, 7);
  EXPECT_EQ(bought->Item(), f.Item(1));
  EXPECT_EQ(list[2]->SlipID, 15);

  // The list is refilled, so empty and bought, which point to movements of the earlier load, must
  // not be used from here on. Row 4, past the date range before, now appears, and row 2 drops out
  // because it belongs to item 2.
  GetDModuleItems()->LoadItemHistory(1, 1, &list);
  order.clear();
  for (TVesmarStockHistory* m : list) order.push_back(m->StockID);
  EXPECT_EQ(order, (std::vector<int>{1, 3, 4})) << "every row of the shop and item";
}

// Reads a work table through the folder's own session, since SQLite shows temp tables to the
// connection that made them and to no other. The column list also serves as the sort order, which
// keeps results comparable. Values are turned into doubles, so an empty column reads as 0.
std::vector<std::vector<double>> GoodsWorkTable(TGoodsFolder& f, const char* table, const char* columns) {
  std::vector<std::vector<double>> rows;
  for (const auto& r : f.Session().SelectRows(QStringLiteral("SELECT %1 FROM temp.\"%2\" ORDER BY %1")
                                                 .arg(QString::fromLatin1(columns), QString::fromLatin1(table)))) {
    std::vector<double> values;
    for (const QVariant& v : r) values.push_back(v.toDouble());
    rows.push_back(values);
  }
  return rows;
}

using GoodsRows = std::vector<std::vector<double>>;

// Bought in 10 and received 5 from another shop, sold 3 and used 2 in the shop, 4 sent to
// another shop (counted, no money with PriceOutKinds 0,3) and 1 for a model left out of
// money totals; the settled goods lines of the period.
TEST(GoodsStockWorkTables, EightTablesOfTheShopsAndDays) {
  // These settings apply to BuildStockTotals further down. BuildStockTotalsForKinds takes its
  // kinds as arguments: in count, in money, out count, out money and used, in that order.
  TGoodsFolder f(F("[ItemTotal]\nCountInKinds=0\nPriceInKinds=0\nCountOutKinds=1\nPriceOutKinds=1\nUsedOutKinds=1\n"));
  const TDateTime start = EncodeDate(2024, 4, 1), end = EncodeDate(2024, 4, 30);
  f.Row(1, 1, 1, start, 10, 0, false, {}, 0, 1, 100);
  f.Row(1, 2, 1, start + 2, 5, 0, false, {}, 1, 1, 100);
  f.Row(1, 3, 1, end + 0.8, 0, 3, false, 9, 0, 1, 100);
  f.Row(1, 4, 1, start + 4, 0, 2, false, {}, 0, 0, 100);
  f.Row(2, 1, 2, start + 4, 0, 4, false, {}, 0, 4, 250);
  f.Row(2, 2, 2, start + 4, 0, 1, true, {}, 0, 3, 250);
  f.Row(1, 5, 1, start - 1, 50, 0, false, {}, 0, 1, 100);  // before the period
  f.Row(3, 1, 1, start, 70, 0, false, {}, 0, 1, 100);      // a shop outside the range
  for (const auto& line : std::vector<std::vector<QVariant>>{
           {1, 9, end + 0.8, 1, 3, 5400}, {2, 3, start, 2, 1, 2000}, {1, 2, start - 1, 1, 8, 9999}})
    f.Session().ExecNative(F("INSERT INTO Slip_I (ShopID, SlipID, \"Date\", ItemID, \"Count\", SalesWithoutTax) "
                             "VALUES (?, ?, ?, ?, ?, ?)"),
                           {line[0], line[1], line[2], line[3], line[4], line[5]});
  TDModuleItems* m = GetDModuleItems();
  // With in kinds 0 to 3 item 1 counts 10 + 5 = 15, but in money takes kind 0 alone, 10 × 100 =
  // 1000. Out money and used take kinds 0 and 3: the 2 pieces used give 200, the 3 sold are kind
  // 1, and the kind 3 row is left out of money totals.
  EXPECT_EQ(m->BuildStockTotalsForKinds(1, 2, start, end, {0, 1, 2, 3}, {0}, {0, 1, 2, 3, 4, 5}, {0, 3}, {0, 3}), 0);
  EXPECT_EQ(GoodsWorkTable(f, "~StockTotal_InCount", "ItemID, InCount"), (GoodsRows{{1, 15}, {2, 0}}))
      << "an out row is of in kind 0 too";
  EXPECT_EQ(GoodsWorkTable(f, "~StockTotal_OutCount", "ItemID, OutCount"), (GoodsRows{{1, 5}, {2, 4}}));
  EXPECT_EQ(GoodsWorkTable(f, "~StockTotal_InPrice", "ItemID, InPrice"), (GoodsRows{{1, 1000}, {2, 0}}));
  EXPECT_EQ(GoodsWorkTable(f, "~StockTotal_OutPrice", "ItemID, OutPrice"), (GoodsRows{{1, 200}})) << "kind 4: no money";
  EXPECT_EQ(GoodsWorkTable(f, "~StockTotal_InKind", "ItemID, InKind, InCount, TotalIn"),
            (GoodsRows{{1, 0, 10, 1000}, {1, 1, 5, 500}, {2, 0, 0, 0}}));
  EXPECT_EQ(GoodsWorkTable(f, "~StockTotal_OutKind", "ItemID, OutKind, OutCount, TotalOut"),
            (GoodsRows{{1, 0, 2, 200}, {1, 1, 3, 300}, {2, 4, 4, 1000}}));
  // Sales come from the lines in Slip_I, not from the journal, so the kind sets play no part in
  // them.
  EXPECT_EQ(GoodsWorkTable(f, "~StockTotal_ItemSales", "ItemID, ItemCount, ItemSales"),
            (GoodsRows{{1, 3, 5400}, {2, 1, 2000}}));
  EXPECT_EQ(GoodsWorkTable(f, "~StockTotal_ItemUsed", "ItemID, UsedCount, UsedPrice"), (GoodsRows{{1, 2, 200}}));

  // The sets of [ItemTotal]; an empty set gives an empty table, not the last build's rows.
  f.Row(1, 6, 2, start, 6, 0, false, {}, 0, 1, 250);
  // The configured sets are narrower: in kind 0 drops the 5 received, leaving 10, and out kind 1
  // gives 3 × 100 = 300. The row just added has out kind 1 but moves nothing out, hence item 2
  // with 0.
  EXPECT_EQ(m->BuildStockTotals(1, 2, start, end), 0);
  EXPECT_EQ(GoodsWorkTable(f, "~StockTotal_InCount", "ItemID, InCount"), (GoodsRows{{1, 10}, {2, 6}}));
  EXPECT_EQ(GoodsWorkTable(f, "~StockTotal_OutPrice", "ItemID, OutPrice"), (GoodsRows{{1, 300}, {2, 0}}));
  // Only the tables asked for (the item search's three) are rebuilt; the others keep their rows.
  const char* const keptTables[][2] = {{"~StockTotal_InPrice", "ItemID, InPrice"},
                                       {"~StockTotal_OutPrice", "ItemID, OutPrice"},
                                       {"~StockTotal_InKind", "ItemID, InKind, InCount, TotalIn"},
                                       {"~StockTotal_OutKind", "ItemID, OutKind, OutCount, TotalOut"},
                                       {"~StockTotal_ItemUsed", "ItemID, UsedCount, UsedPrice"}};
  std::vector<GoodsRows> kept;
  for (const auto& t : keptTables) kept.push_back(GoodsWorkTable(f, t[0], t[1]));
  // The sets for in money, out money and used are empty here and would empty those tables if they
  // were rebuilt. The mask of tables is what keeps them.
  EXPECT_EQ(m->BuildStockTotalsForKinds(1, 2, start, end, {0, 1, 2, 3}, {}, {0, 1, 2, 3, 4, 5}, {}, {},
                                        TDModuleItems::sttInCount | TDModuleItems::sttOutCount |
                                            TDModuleItems::sttItemSales),
            0);
  EXPECT_EQ(GoodsWorkTable(f, "~StockTotal_InCount", "ItemID, InCount"), (GoodsRows{{1, 15}, {2, 6}}));
  EXPECT_EQ(GoodsWorkTable(f, "~StockTotal_OutCount", "ItemID, OutCount"), (GoodsRows{{1, 5}, {2, 4}}));
  EXPECT_EQ(GoodsWorkTable(f, "~StockTotal_ItemSales", "ItemID, ItemCount, ItemSales"),
            (GoodsRows{{1, 3, 5400}, {2, 1, 2000}}));
  for (size_t i = 0; i < kept.size(); ++i) {
    // Two empty tables would compare as equal and show nothing, so the kept rows must exist first.
    EXPECT_FALSE(kept[i].empty()) << keptTables[i][0];
    EXPECT_EQ(GoodsWorkTable(f, keptTables[i][0], keptTables[i][1]), kept[i]) << keptTables[i][0];
  }

  // This build covers shop 1 alone and leaves sales at item 1's line. The checks after the next
  // build rely on that.
  EXPECT_EQ(m->BuildStockTotalsForKinds(1, 1, start, end, {0}, {}, {}, {0}, {}), 0);
  EXPECT_TRUE(GoodsWorkTable(f, "~StockTotal_InPrice", "ItemID, InPrice").empty());
  EXPECT_TRUE(GoodsWorkTable(f, "~StockTotal_OutCount", "ItemID, OutCount").empty());
  EXPECT_TRUE(GoodsWorkTable(f, "~StockTotal_ItemUsed", "ItemID, UsedCount, UsedPrice").empty());
  EXPECT_EQ(GoodsWorkTable(f, "~StockTotal_OutPrice", "ItemID, OutPrice"), (GoodsRows{{1, 200}}));

  // A failing step keeps its table and gives its code; the other steps still run.
  f.Session().ExecNative(F("DROP TABLE Slip_I"));
  // The missing Slip_I makes the sales step fail, and its code is returned in place of 0.
  EXPECT_EQ(m->BuildStockTotalsForKinds(1, 2, start, end, {0, 1}, {0}, {1}, {0}, {0}), -7);
  EXPECT_EQ(GoodsWorkTable(f, "~StockTotal_ItemSales", "ItemID, ItemCount, ItemSales"),
            (GoodsRows{{1, 3, 5400}})) << "the last build's rows";
  // The build before left this table empty and counted 10 in for item 1, so the rows here and the
  // 15 below show that these steps ran again.
  EXPECT_EQ(GoodsWorkTable(f, "~StockTotal_ItemUsed", "ItemID, UsedCount, UsedPrice"), (GoodsRows{{1, 2, 200}}));
  EXPECT_EQ(GoodsWorkTable(f, "~StockTotal_InCount", "ItemID, InCount"), (GoodsRows{{1, 15}, {2, 6}}));
}

// The child role of the two-process test: saves movements of shop 1 on its parent's folder.
TEST(GoodsStockChild, SavesMovements) {
  // The parent test sets this variable for the process it starts. In an ordinary run it is empty
  // and the test is skipped.
  const QString folder = qEnvironmentVariable("VESMAR_GOODS_CHILD");
  if (folder.isEmpty()) GTEST_SKIP() << "the child role of GoodsStockConcurrency";
  // The second argument makes this process work on the parent's folder instead of one of its own.
  TGoodsFolder f(QString(), folder);
  // Each round is a save of its own, so a new number is taken 40 times while the parent does the
  // same.
  for (int i = 0; i < 40; ++i) {
    TVesmarStockHistoryList list;
    GoodsAdd(list, GoodsMovement(2, 1, 0));
    GetDModuleItems()->SaveStockMovements(&list);
  }
}

TEST(GoodsStockConcurrency, TwoProcessesSavingOneShopGetDistinctNumbers) {
  TGoodsFolder f;
  QProcess child;
  // setProcessEnvironment replaces the child's whole environment, so the variable is added to a
  // copy of the current one.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(F("VESMAR_GOODS_CHILD"), f.Path());
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  // The child is this same test program, and the filter limits it to the one test that plays the
  // child.
  child.start(QCoreApplication::applicationFilePath(), {F("--gtest_filter=GoodsStockChild.SavesMovements")});
  ASSERT_TRUE(child.waitForStarted(30000));
  for (int i = 0; i < 40; ++i) {
    TVesmarStockHistoryList list;
    GoodsAdd(list, GoodsMovement(1, 1, 0));
    GetDModuleItems()->SaveStockMovements(&list);
  }
  ASSERT_TRUE(child.waitForFinished(120000));
  // A skipped test also exits with 0, so it is the counts below that show the child's saves took
  // place.
  ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock WHERE ShopID = 1")).toInt(), 80) << "none lost";
  EXPECT_EQ(f.Value(F("SELECT COUNT(DISTINCT StockID) FROM Stock WHERE ShopID = 1")).toInt(), 80);
  // 80 distinct numbers with a highest of 80 mean that the numbers run from 1 to 80 without a gap.
  EXPECT_EQ(f.Value(F("SELECT MAX(StockID) FROM Stock WHERE ShopID = 1")).toInt(), 80);
  // Item 2 is used by the child alone, one piece per save, so 40 is the child's full share.
  EXPECT_EQ(f.Value(F("SELECT SUM(InCount) FROM Stock WHERE ItemID = 2")).toInt(), 40);
}

}  // namespace
}  // namespace vesmar::test
