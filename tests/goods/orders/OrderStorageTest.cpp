// Purchase orders stored and loaded on a real data folder: numbers, lines, deletions, the
// month and year lists, the date range and the mail log.
#include "goods/GoodsFolder.h"

#include "database/goods/VesmarOrders.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Cp932.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace vesmar::test {
namespace {

// Gives a new, unsaved order with number -1. Tax type 1, rate 0.1, FractionType 1 and RoundType 2
// are set after TOrder::New, so the stored figures don't follow the folder's settings or the day
// of the run. Supplier 0 stands for an order without a supplier.
std::unique_ptr<TOrder> StoredOrderNew(TGoodsFolder& f, TDateTime date, int supplier = 4) {
  auto order = TOrder::New();
  order->Shop = f.Shop(1);
  order->Staff = AllStaffList->FindByID(5);
  order->Date = date;
  order->SetSupplier(SupplierList->FindByID(supplier));
  order->TaxType = 1;
  order->TaxRate = 0.1;
  order->FractionType = 1;
  order->RoundType = 2;
  return order;
}

// The cost comes from the item as it is now; the tests reckon with 100 yen for item 1, 250 for
// item 2 and 80 for item 3.
void StoredOrderLine(TOrder& order, TVesmarMenuItem* item, int count, const QString& memo = QString()) {
  auto line = TOrderItem::NewFromItem(item);
  line->OrderCount = count;
  line->Memo = memo;
  order.Items()->AddLine(std::move(line));
}

TEST(OrderStorage, SavedOrderLoadsBackWhole) {
  TGoodsFolder f;
  const TDateTime day = EncodeDate(2024, 9, 12);
  auto order = StoredOrderNew(f, day);
  order->ToIndex = 2;
  order->Memo = U("午前中\r\n着で");
  order->StockStatus = 1;
  // Item 2 appears twice with item 1 between, so neither sorting by item nor merging equal items
  // would go unnoticed. The money is 4 x 250 + 10 x 100 + 1 x 250 = 2,250, with 225 of tax and
  // 2,475 in total.
  StoredOrderLine(*order, f.Item(2), 4, U("箱"));
  StoredOrderLine(*order, f.Item(1), 10);
  StoredOrderLine(*order, f.Item(2), 1);
  // SaveOrder returns the number it gave and writes it into the order as well; a caller may use
  // either.
  EXPECT_EQ(GetDModuleItems()->SaveOrder(order.get()), 1) << "the first order of a shop gets number 1";
  EXPECT_EQ(order->ID(), 1);
  // Order is a keyword of SQL, so the table's name has to stand in double quotes in each
  // statement.
  const auto row = f.Session().SelectRows(
      F("SELECT ShopID, StaffID, SupplierID, TotalOrderWithoutTax, OrderTax, TotalOrderWithTax, TaxType, TaxRate, "
        "FractionType, RoundType, Status FROM \"Order\""));
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row[0][0].toInt(), 1);
  EXPECT_EQ(row[0][1].toInt(), 5);
  EXPECT_EQ(row[0][2].toInt(), 4);
  EXPECT_EQ(row[0][3].toDouble(), 2250.0);
  EXPECT_EQ(row[0][4].toDouble(), 225.0);
  EXPECT_EQ(row[0][5].toDouble(), 2475.0);
  EXPECT_EQ(row[0][6].toInt(), 1);
  EXPECT_DOUBLE_EQ(row[0][7].toDouble(), 0.1);
  EXPECT_EQ(row[0][8].toInt(), 1);
  EXPECT_EQ(row[0][9].toInt(), 2);
  EXPECT_EQ(row[0][10].toInt(), 0);
  // Sorting by rowid shows the rows as they were inserted. Each line row carries its own amount
  // and tax and repeats the order's date.
  const auto lines = f.Session().SelectRows(F("SELECT ItemID, OrderCount, TotalCost, Tax, Memo, \"Date\" FROM Order_I ORDER BY rowid"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0][2].toDouble(), 1000.0);
  EXPECT_EQ(lines[0][3].toDouble(), 100.0);
  EXPECT_EQ(lines[0][4].toString(), U("箱"));
  EXPECT_EQ(lines[0][5].toDouble(), day);

  // LoadOrder fills an order the caller has made. The target is fresh, so whatever it holds
  // afterwards beyond the defaults came from the database.
  auto loaded = TOrder::New();
  ASSERT_TRUE(GetDModuleItems()->LoadOrder(0, 1, loaded.get())) << "shop 0: the current shop";
  EXPECT_EQ(loaded->ID(), 1);
  EXPECT_EQ(loaded->Shop, f.Shop(1));
  EXPECT_EQ(loaded->Staff, AllStaffList->FindByID(5));
  EXPECT_EQ(loaded->Supplier(), SupplierList->FindByID(4));
  // The recipient lines are rebuilt from the supplier on loading, and the stored index 2 then
  // picks the same person as before.
  EXPECT_EQ(loaded->ToLines()->Count(), 3);
  EXPECT_EQ(loaded->GetRecipient(), U("美容商事 木村 様"));
  EXPECT_EQ(loaded->Date, day);
  EXPECT_EQ(loaded->StockStatus, 1);
  EXPECT_EQ(loaded->Memo, U("午前中\r\n着で"));
  EXPECT_EQ(loaded->FractionType, 1);
  EXPECT_EQ(loaded->RoundType, 2);
  // Comparing the two sheets checks recipient, captions, costs, counts, sums and memo in one step.
  EXPECT_EQ(loaded->MakeTextSheet(), order->MakeTextSheet());
  ASSERT_EQ(loaded->Items()->Count(), 3);
  EXPECT_EQ(loaded->Items()->GetItem(1)->ID(), 1) << "lines in the order they were written";
  EXPECT_EQ(loaded->Items()->GetItem(0)->Memo, U("箱"));
  EXPECT_EQ(loaded->Items()->GetItem(0)->GetCaption(), U("商品2"));

  // Saved again: the same number, the rows replaced; an order without staff or supplier.
  order->Staff = nullptr;
  order->SetSupplier(nullptr);
  // Two lines are left. If the second save added rows instead of replacing them, the table would
  // hold five.
  order->Items()->Delete(2);
  EXPECT_EQ(GetDModuleItems()->SaveOrder(order.get()), 1);
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Order_I")).toInt(), 2);
  EXPECT_TRUE(f.Value(F("SELECT StaffID FROM \"Order\"")).isNull());
  EXPECT_TRUE(f.Value(F("SELECT SupplierID FROM \"Order\"")).isNull());
  // The save above kept number 1 for the old order, so the shop's next new order gets 2.
  auto second = StoredOrderNew(f, day);
  EXPECT_EQ(GetDModuleItems()->SaveOrder(second.get()), 2);
  auto none = TOrder::New();
  // An order is found by shop and number together. When nothing is found, the target keeps the -1
  // of an unstored order.
  EXPECT_FALSE(GetDModuleItems()->LoadOrder(2, 1, none.get())) << "another shop's order 1 does not exist";
  EXPECT_EQ(none->ID(), -1);
}

TEST(OrderStorage, LoadSkipsLinesOfDeletedItemsAndAddsToWhatTheOrderHolds) {
  TGoodsFolder f;
  auto order = StoredOrderNew(f, EncodeDate(2024, 9, 1));
  StoredOrderLine(*order, f.Item(1), 2);
  StoredOrderLine(*order, f.Item(3), 5);
  ASSERT_EQ(GetDModuleItems()->SaveOrder(order.get()), 1);
  // Changes the stored row behind the item's back, so that its cost of 95 differs from the item's
  // own 100 and shows which of the two the load uses.
  f.Session().ExecNative(F("UPDATE Order_I SET Cost = 95, Memo = ? WHERE ItemID = 1"), {U("改定")});
  // The item leaves the list in memory while its order row stays in the table. The load finds no
  // item for that row and passes over it without failing.
  ItemMenuList->Delete(ItemMenuList->IndexOf(f.Item(3)));
  auto loaded = TOrder::New();
  // A line present before the load stays in front of the loaded ones. A caller that wants the
  // stored lines alone must start with an empty order.
  StoredOrderLine(*loaded, f.Item(2), 1);
  ASSERT_TRUE(GetDModuleItems()->LoadOrder(1, 1, loaded.get()));
  ASSERT_EQ(loaded->Items()->Count(), 2);
  EXPECT_EQ(loaded->Items()->GetItem(0)->ID(), 2);
  EXPECT_EQ(loaded->Items()->GetItem(1)->ID(), 1);
  EXPECT_EQ(loaded->Items()->GetItem(1)->Cost, Currency(95)) << "the line's cost, not today's";
  EXPECT_EQ(loaded->Items()->GetItem(1)->Memo, U("改定"));
  EXPECT_EQ(loaded->Items()->GetItem(1)->Order, loaded.get());
}

TEST(OrderStorage, AFailedLineStoresNothingAndTheOrderStaysNew) {
  TGoodsFolder f;
  // In SQLite, RAISE(ABORT) undoes the failing statement and leaves the transaction open with its
  // earlier changes. The empty tables checked below therefore need SaveOrder to roll back the rest
  // itself.
  f.Session().ExecNative(F("CREATE TRIGGER OrderLineRefused BEFORE INSERT ON Order_I WHEN NEW.ItemID = 3 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  auto order = StoredOrderNew(f, EncodeDate(2024, 9, 1));
  StoredOrderLine(*order, f.Item(1), 2);
  // The refused item comes second, so the line before it has its turn first and has to be undone
  // as well.
  StoredOrderLine(*order, f.Item(3), 5);
  EXPECT_EQ(GetDModuleItems()->SaveOrder(order.get()), -1);
  EXPECT_EQ(order->ID(), -1);
  EXPECT_FALSE(GetDModuleItems()->LastError.isEmpty());
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM \"Order\"")).toInt(), 0);
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Order_I")).toInt(), 0);
  // Without the refused line the same object can be saved again. It gets number 1, so the failed
  // try used none up, and a success clears LastError.
  order->Items()->Delete(1);
  EXPECT_EQ(GetDModuleItems()->SaveOrder(order.get()), 1);
  EXPECT_TRUE(GetDModuleItems()->LastError.isEmpty());

  // A stored order whose new rows fail keeps what was stored before.
  StoredOrderLine(*order, f.Item(3), 1);
  // Saving again replaces the line rows, so a failure must also bring back the rows removed for
  // it. The order keeps number 1 here; the -1 returned is the sign of failure and isn't written
  // into it.
  EXPECT_EQ(GetDModuleItems()->SaveOrder(order.get()), -1);
  EXPECT_EQ(order->ID(), 1);
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Order_I WHERE OrderID = 1")).toInt(), 1);
}

TEST(OrderStorage, DeletionKeepsTheStockRowsAndTheReceiptGoesOnItsOwn) {
  TGoodsFolder f;
  auto order = StoredOrderNew(f, EncodeDate(2024, 9, 1));
  StoredOrderLine(*order, f.Item(1), 2);
  ASSERT_EQ(GetDModuleItems()->SaveOrder(order.get()), 1);
  auto other = StoredOrderNew(f, EncodeDate(2024, 9, 1));
  StoredOrderLine(*other, f.Item(2), 1);
  ASSERT_EQ(GetDModuleItems()->SaveOrder(other.get()), 2);
  // The list's Order ties the stock row to order 1, and the movement's ID names the item. The two
  // pieces go into Stock without ReceiveOrder.
  TVesmarStockHistoryList receipt;
  receipt.Order = order.get();
  auto m = TVesmarStockHistory::New();
  m->SetID(1);
  m->InCount = 2;
  receipt.AddItem(m.release(), false);
  GetDModuleItems()->SaveStockMovements(&receipt);
  // Gives shop 2 a stock row with the same order number, so that a deletion by number without the
  // shop would be caught.
  f.Row(2, 1, 1, EncodeDate(2024, 9, 1), 1, 0);
  f.Session().ExecNative(F("UPDATE Stock SET OrderID = 1 WHERE ShopID = 2"));  // another shop's order 1

  // Header and lines of order 1 go, and the one header and one line left belong to order 2.
  EXPECT_TRUE(GetDModuleItems()->DeleteOrder(order.get()));
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM \"Order\"")).toInt(), 1);
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Order_I")).toInt(), 1);
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock WHERE ShopID = 1 AND OrderID = 1")).toInt(), 1) << "its stock rows stay";
  // This works after the order's rows are gone, because shop and number come from the object in
  // memory. A caller who wants the receipt removed has to make this second call.
  GetDModuleItems()->DeleteOrderStock(order.get());
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock")).toInt(), 1) << "only the order's shop";
  EXPECT_TRUE(GetDModuleItems()->DeleteOrderByID(1, 2));
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Order_I")).toInt(), 0);
  // A missing table makes the deletion fail; the failure is reported by false and LastError, not
  // by an exception.
  f.Session().ExecNative(F("DROP TABLE Order_I"));
  EXPECT_FALSE(GetDModuleItems()->DeleteOrderByID(1, 2));
  EXPECT_FALSE(GetDModuleItems()->LastError.isEmpty());
}

TEST(OrderStorage, DateRangeAndTheListsOfAMonthAndAYear) {
  TGoodsFolder f;
  FixedClock clock(EncodeDate(2025, 1, 20) + 0.3);
  // Both start at 1 to show that they are overwritten. Without any order the result is false, yet
  // both dates become the clock's day without its time, so a caller can still use them as a range.
  TDateTime first = 1, last = 1;
  EXPECT_FALSE(GetDModuleItems()->GetOrderDateRange(first, last));
  EXPECT_EQ(first, EncodeDate(2025, 1, 20));
  EXPECT_EQ(last, EncodeDate(2025, 1, 20));

  struct Made {
    TDateTime Date;
    int Supplier;
    int Shop;
  };
  // Numbers run per shop: the five orders of shop 1 get 1 to 5 in this sequence, and that of shop
  // 2 gets 1. The dates sit on the edges of January and of the year, and the time of 0.7 on the
  // 31st checks that the last day counts to its end.
  const Made made[] = {{EncodeDate(2024, 1, 31) + 0.7, 4, 1}, {EncodeDate(2024, 2, 1), 4, 1},
                       {EncodeDate(2024, 1, 1), 6, 1},        {EncodeDate(2023, 12, 31), 4, 1},
                       {EncodeDate(2024, 1, 15), 4, 2},       {EncodeDate(2024, 12, 31) + 0.5, 0, 1}};
  for (const Made& m : made) {
    auto order = StoredOrderNew(f, m.Date, m.Supplier);
    order->Shop = f.Shop(m.Shop);
    StoredOrderLine(*order, f.Item(1), 1);
    ASSERT_GT(GetDModuleItems()->SaveOrder(order.get()), 0);
  }
  EXPECT_TRUE(GetDModuleItems()->GetOrderDateRange(first, last));
  EXPECT_EQ(first, EncodeDate(2023, 12, 31)) << "of every shop";
  EXPECT_EQ(last, EncodeDate(2024, 12, 31) + 0.5);

  TOrderList list;
  // January of shop 1 takes the evening of the 31st and the midnight of the 1st, but not February
  // 1. The result is sorted by number, not by date: order 1 of the 31st comes before order 3 of
  // the 1st.
  EXPECT_EQ(GetDModuleItems()->LoadOrdersOfMonth(2024, 1, 1, &list), 2);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0]->ID(), 1);
  EXPECT_EQ(list[1]->ID(), 3);
  EXPECT_EQ(list[0]->Items()->Count(), 1) << "each order loaded whole";
  // The supplier narrows the year's list. Order 3 is of 2024 but belongs to supplier 6, and order
  // 4 falls on the last day of 2023.
  EXPECT_EQ(GetDModuleItems()->LoadOrdersOfYear(2024, 1, SupplierList->FindByID(4), &list), 2);
  EXPECT_EQ(list[0]->ID(), 1);
  EXPECT_EQ(list[1]->ID(), 2);
  // A null supplier doesn't mean any supplier: it selects the orders that have none.
  EXPECT_EQ(GetDModuleItems()->LoadOrdersOfYear(2024, 1, nullptr, &list), 1) << "orders without a supplier";
  EXPECT_EQ(list[0]->ID(), 5);
  // The same list is passed again and again; each load empties it first, or the counts would add
  // up.
  EXPECT_EQ(GetDModuleItems()->LoadOrdersOfMonth(2024, 1, 2, &list), 1);
  EXPECT_EQ(list.Count(), 1) << "the list holds that month's orders alone";
  // The year's edges: its first midnight is in it, the next year's first midnight is not.
  for (const TDateTime date : {EncodeDate(2024, 1, 1), EncodeDate(2025, 1, 1)}) {
    // These two become orders 6 and 7 of shop 1, one on each edge of the year.
    auto order = StoredOrderNew(f, date, 4);
    StoredOrderLine(*order, f.Item(1), 1);
    ASSERT_GT(GetDModuleItems()->SaveOrder(order.get()), 0);
  }
  EXPECT_EQ(GetDModuleItems()->LoadOrdersOfYear(2024, 1, SupplierList->FindByID(4), &list), 3);
  QList<int> ids;
  for (int i = 0; i < list.Count(); ++i) ids << list[i]->ID();
  // The numbers are sorted first because this check is about which orders are in the list, not
  // about their sequence.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (QList<int>{1, 2, 6})) << "6 on the first midnight, not 7 on the next year's";
  EXPECT_FALSE(GetDModuleItems()->DeleteOrder(nullptr));
}

TEST(OrderStorage, MailLogNumbersMailsPerOrderAndKeepsTheSessionLog) {
  TGoodsFolder f;
  auto order = StoredOrderNew(f, EncodeDate(2024, 9, 1));
  ASSERT_EQ(GetDModuleItems()->SaveOrder(order.get()), 1);
  TempFolder temp;
  // The log file is written in CP932 and must come back as the same text, so the reader has to
  // decode it from that code page.
  WriteBytes(temp.File(F("smtp.log")), ToCp932(U("220 ready\r\n250 送信完了\r\n")));
  const TDateTime sent = EncodeDate(2024, 9, 1) + 0.6;
  // Three and forty full-width characters at two bytes each give 6 + 80 = 86 bytes. The limit
  // counts bytes, so 30 of these 43 characters are kept.
  const QString subject = U("注文書") + QString(40, u'あ');  // 86 bytes: the column keeps 60
  // Returns 0 when the mail is logged and -1 on failure, unlike SaveOrder, which returns a number
  // of 1 or more on success.
  EXPECT_EQ(GetDModuleItems()->AddOrderMailLog(order.get(), F("order@example.jp"), sent, subject, F("<HTML>"),
                                               temp.File(F("smtp.log"))),
            0);
  // A log file that can't be found doesn't stop the entry: the mail is recorded, and its SMTPLog
  // column stays NULL.
  EXPECT_EQ(GetDModuleItems()->AddOrderMailLog(order.get(), F("b@example.jp"), sent, F("again"), F("x"),
                                               temp.File(F("missing.log"))),
            0);
  const auto rows = f.Session().SelectRows(
      F("SELECT MailID, ShopID, OrderID, \"Date\", SupplierID, MailType, SendTime, Subject, \"To\", Body, SMTPLog "
        "FROM OrderMailLog ORDER BY MailID"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].toInt(), 1) << "the first mail of an order gets number 1";
  EXPECT_EQ(rows[1][0].toInt(), 2);
  EXPECT_EQ(rows[0][1].toInt(), 1);
  EXPECT_EQ(rows[0][2].toInt(), 1);
  // Date is the day of the order, SendTime the moment of sending with its time of day.
  EXPECT_EQ(rows[0][3].toDouble(), EncodeDate(2024, 9, 1));
  EXPECT_EQ(rows[0][4].toInt(), 4);
  EXPECT_EQ(rows[0][5].toInt(), 1);
  EXPECT_EQ(rows[0][6].toDouble(), sent);
  EXPECT_EQ(Cp932Length(rows[0][7].toString()), 60);
  EXPECT_EQ(rows[0][8].toString(), F("order@example.jp"));
  EXPECT_EQ(rows[0][9].toString(), F("<HTML>"));
  EXPECT_EQ(rows[0][10].toString(), U("220 ready\r\n250 送信完了\r\n"));
  EXPECT_TRUE(rows[1][10].isNull()) << "no log file: no log text";

  // The number 8 is set by hand and no such order is stored, so logging a mail doesn't require the
  // order's row.
  auto bare = TOrder::New();  // no shop, no supplier
  bare->SetID(8);
  EXPECT_EQ(GetDModuleItems()->AddOrderMailLog(bare.get(), F("c@example.jp"), sent, F("s"), F("b"), QString()), 0);
  EXPECT_EQ(f.Value(F("SELECT SupplierID FROM OrderMailLog WHERE OrderID = 8 AND ShopID = 0 AND MailID = 1")).toInt(), 0);
  f.Session().ExecNative(F("DROP TABLE OrderMailLog"));
  EXPECT_EQ(GetDModuleItems()->AddOrderMailLog(order.get(), F("d@example.jp"), sent, F("s"), F("b"), QString()), -1);
}

// ---- three PCs pressing 入庫 on one order at once -------------------------------------

bool OrderReceiptWaitFor(const QString& fileName, int timeoutMs) {
  // Looks for the file before the first check of the time, so a file already there succeeds at
  // once. Otherwise it looks again about every 2 ms and gives up when the limit has passed.
  // QElapsedTimer doesn't follow changes of the system clock.
  QElapsedTimer timer;
  timer.start();
  while (!QFile::exists(fileName)) {
    if (timer.elapsed() > timeoutMs) return false;
    QThread::msleep(2);
  }
  return true;
}

// The child role: loads order 1 of the parent's folder, says so, and receives it when the
// parent gives the sign; its standard output tells what happened.
TEST(OrderReceiptChild, ReceivesOrderOne) {
  // The parent passes its folder in this variable. In an ordinary run of the whole test program it
  // is empty, and the test skips itself.
  const QString folder = qEnvironmentVariable("VESMAR_ORDER_RECEIPT_CHILD");
  if (folder.isEmpty()) GTEST_SKIP() << "the child role of OrderReceiptConcurrency";
  // Opens the parent's folder instead of making a new one, so that parent and children work on the
  // same database.
  TGoodsFolder f(QString(), folder);
  auto order = TOrder::New();
  ASSERT_TRUE(GetDModuleItems()->LoadOrder(1, 1, order.get()));
  ASSERT_EQ(order->StockStatus, 0);
  // The ready file is written after the load on purpose: it tells the parent that this process now
  // holds a copy with state 0. The tag keeps the children's files apart.
  WriteBytes(folder + QStringLiteral("/ready_") + qEnvironmentVariable("VESMAR_ORDER_RECEIPT_TAG"), "1");
  ASSERT_TRUE(OrderReceiptWaitFor(folder + QStringLiteral("/go"), 120000));
  const bool received = GetDModuleItems()->ReceiveOrder(order.get());
  // The parent searches for this line word for word, so its format must change in both places
  // together. The state is printed after the call because a refusal must update it too.
  std::printf("received=%d state=%d error=%s\n", received ? 1 : 0, order->StockStatus,
              GetDModuleItems()->LastError.toUtf8().constData());
  std::fflush(stdout);
}

// Three processes that loaded the same order (lines of 1 and 2 pieces) receive it at once:
// one receipt is stored (two rows, InCount 3, state 1), the two others are refused with the
// order list's message and take the stored state.
TEST(OrderReceiptConcurrency, ThreeProcessesReceiveOneOrderOnce) {
  TGoodsFolder f;
  auto order = StoredOrderNew(f, EncodeDate(2024, 9, 3));
  StoredOrderLine(*order, f.Item(1), 1);
  StoredOrderLine(*order, f.Item(2), 2);
  ASSERT_EQ(GetDModuleItems()->SaveOrder(order.get()), 1);
  std::vector<std::unique_ptr<QProcess>> children;
  for (int p = 0; p < 3; ++p) {
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(F("VESMAR_ORDER_RECEIPT_CHILD"), f.Path());
    env.insert(F("VESMAR_ORDER_RECEIPT_TAG"), QString::number(p));
    child->setProcessEnvironment(env);
    // Error output is joined to the standard output, so a failing child's messages appear in the
    // parent's report.
    child->setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same test program again, limited by the filter to the child test above.
    child->start(QCoreApplication::applicationFilePath(),
                 {F("--gtest_filter=OrderReceiptChild.ReceivesOrderOne")});
    children.push_back(std::move(child));
  }
  // All three must have loaded before the sign is given. Otherwise a fast child could finish its
  // receipt first, and a late one would load state 1 and fail its own check for 0.
  for (int p = 0; p < 3; ++p)
    ASSERT_TRUE(OrderReceiptWaitFor(f.Path() + F("/ready_") + QString::number(p), 120000))
        << children[static_cast<size_t>(p)]->readAll().toStdString();
  WriteBytes(f.Path() + F("/go"), "1");
  int received = 0;
  int refused = 0;
  // The result is searched for within the output, since the test framework prints its own lines
  // around it. Which child wins is left open; just the numbers of winners and refusals are fixed.
  for (auto& child : children) {
    ASSERT_TRUE(child->waitForFinished(120000));
    const std::string out = child->readAll().toStdString();
    EXPECT_EQ(child->exitCode(), 0) << out;
    if (out.find("received=1 state=1 error=\n") != std::string::npos) ++received;
    if (out.find("received=0 state=1 error=" + U("この注文書の商品は既に入庫済みです").toStdString() +
                 "\n") != std::string::npos)
      ++refused;
  }
  EXPECT_EQ(received, 1);
  EXPECT_EQ(refused, 2);
  // Two rows with 1 + 2 = 3 pieces mean a single receipt; a second one would have doubled both
  // figures.
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock WHERE OrderID = 1")).toInt(), 2);
  EXPECT_EQ(f.Value(F("SELECT SUM(InCount) FROM Stock WHERE OrderID = 1")).toInt(), 3);
  EXPECT_EQ(f.Value(F("SELECT StockStatus FROM \"Order\" WHERE OrderID = 1")).toInt(), 1);
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Order_I WHERE OrderID = 1")).toInt(), 2);
}

// ---- another PC's edit of the order meanwhile ---------------------------------------------

// The rows of a statement as "a|b|c" lines (NULL as empty).
QStringList OrderRows(TGoodsFolder& f, const QString& sql) {
  // Turns rows into strings so that a whole result can be compared at once and a mismatch is
  // readable. NULL and an empty text look the same here, and a fixed sequence needs an ORDER BY in
  // the statement.
  QStringList out;
  for (const auto& row : f.Session().SelectRows(sql)) {
    QStringList cells;
    for (const QVariant& v : row) cells << v.toString();
    out << cells.join(u'|');
  }
  return out;
}

// A receipt sets the state of its own order alone: the shop's next order and the order of
// the same number in another shop stay as they were. Its correction stores the lines it is
// given and keeps the state.
TEST(OrderStorage, AReceiptAndItsCorrectionTouchTheirOwnOrderAlone) {
  TGoodsFolder f;
  // Makes orders 1 and 2 of shop 1 and order 1 of shop 2, the neighbours that an update lacking
  // the shop or the number in its condition would also hit.
  for (const int shop : {1, 1, 2}) {
    auto order = StoredOrderNew(f, EncodeDate(2024, 9, 3));
    order->Shop = f.Shop(shop);
    StoredOrderLine(*order, f.Item(1), 2);
    ASSERT_GT(GetDModuleItems()->SaveOrder(order.get()), 0);
  }
  const QString states = F("SELECT ShopID, OrderID, StockStatus FROM \"Order\" ORDER BY ShopID, OrderID");
  ASSERT_EQ(OrderRows(f, states), (QStringList{F("1|1|0"), F("1|2|0"), F("2|1|0")}));
  auto mine = TOrder::New();
  ASSERT_TRUE(GetDModuleItems()->LoadOrder(1, 1, mine.get()));
  ASSERT_TRUE(GetDModuleItems()->ReceiveOrder(mine.get())) << GetDModuleItems()->LastError.toStdString();
  EXPECT_EQ(OrderRows(f, states), (QStringList{F("1|1|1"), F("1|2|0"), F("2|1|0")}));
  // The correction replaces the receipt: one stock row with 3 pieces remains, not a further row
  // beside the 2 already received. The order line is rewritten to 3 as well.
  mine->Items()->GetItem(0)->OrderCount = 3;
  ASSERT_TRUE(GetDModuleItems()->RewriteOrderStock(mine.get())) << GetDModuleItems()->LastError.toStdString();
  EXPECT_EQ(OrderRows(f, F("SELECT ItemID, InCount FROM Stock WHERE ShopID = 1 AND OrderID = 1")), QStringList{F("1|3")});
  EXPECT_EQ(f.Value(F("SELECT OrderCount FROM Order_I WHERE ShopID = 1 AND OrderID = 1")).toInt(), 3);
  EXPECT_EQ(OrderRows(f, states), (QStringList{F("1|1|1"), F("1|2|0"), F("2|1|0")}));
}

// This PC loaded the order (商品1 x1, 商品2 x2); another PC then changed its lines on its own
// connection (商品1 x5, 商品2 gone, 商品3 x4). The receipt takes the lines as stored into
// stock and leaves them as they are; the cancellation too. An edit saved from a copy loaded
// before another PC's receipt keeps the receipt.
TEST(OrderStorage, AReceiptTakesTheStoredLinesAndAnEditKeepsTheReceipt) {
  TGoodsFolder f;
  auto order = StoredOrderNew(f, EncodeDate(2024, 9, 3));
  StoredOrderLine(*order, f.Item(1), 1);
  StoredOrderLine(*order, f.Item(2), 2);
  ASSERT_EQ(GetDModuleItems()->SaveOrder(order.get()), 1);
  auto mine = TOrder::New();
  ASSERT_TRUE(GetDModuleItems()->LoadOrder(1, 1, mine.get()));
  {
    // A session of its own plays the other PC. The block ends it before the receipt, and the
    // transaction makes the three changes visible together at Commit.
    TDbSession other(Environment->DatabaseDir);
    TDbTransaction tx(other);
    other.ExecNative(F("UPDATE Order_I SET OrderCount = 5 WHERE OrderID = 1 AND ItemID = 1"));
    other.ExecNative(F("DELETE FROM Order_I WHERE OrderID = 1 AND ItemID = 2"));
    other.ExecNative(F("INSERT INTO Order_I (ShopID, OrderID, ItemID, Status, Cost, OrderCount, TotalCost, Tax, Memo) "
                       "VALUES (1, 1, 3, 0, 300, 4, 1200, 120, 'B')"));
    tx.Commit();
  }
  // Taken before the receipt and compared again after it, to show that receiving writes nothing
  // back to the order lines.
  const QStringList stored = OrderRows(f, F("SELECT ItemID, OrderCount, Memo FROM Order_I WHERE OrderID = 1 ORDER BY ItemID"));
  ASSERT_EQ(stored, (QStringList{F("1|5|"), F("3|4|B")}));
  // The object still holds 1 and 2 pieces from its load, but 5 and 4 go into stock. ReceiveOrder
  // therefore reads the lines again and also puts them into the object, as the count of 2 and the
  // 5 below show.
  ASSERT_TRUE(GetDModuleItems()->ReceiveOrder(mine.get())) << GetDModuleItems()->LastError.toStdString();
  EXPECT_EQ(OrderRows(f, F("SELECT ItemID, InCount FROM Stock WHERE OrderID = 1 ORDER BY ItemID")),
            (QStringList{F("1|5"), F("3|4")}));
  EXPECT_EQ(OrderRows(f, F("SELECT ItemID, OrderCount, Memo FROM Order_I WHERE OrderID = 1 ORDER BY ItemID")), stored);
  EXPECT_EQ(f.Value(F("SELECT StockStatus FROM \"Order\" WHERE OrderID = 1")).toInt(), 1);
  ASSERT_EQ(mine->Items()->Count(), 2) << "the order shows what it received";
  EXPECT_EQ(mine->Items()->GetItem(0)->OrderCount, 5);

  // Another PC edits the memo of a line once more; the cancellation leaves it.
  {
    TDbSession other(Environment->DatabaseDir);
    other.ExecNative(F("UPDATE Order_I SET Memo = 'C' WHERE OrderID = 1 AND ItemID = 3"));
  }
  // The object last saw the memo as B. Finding C afterwards shows that the cancellation removes
  // the stock rows and resets the state without saving the object's lines over the stored ones.
  ASSERT_TRUE(GetDModuleItems()->CancelOrderReceipt(mine.get()));
  EXPECT_EQ(f.Value(F("SELECT Memo FROM Order_I WHERE OrderID = 1 AND ItemID = 3")).toString(), F("C"));
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock WHERE OrderID = 1")).toInt(), 0);
  EXPECT_EQ(f.Value(F("SELECT StockStatus FROM \"Order\" WHERE OrderID = 1")).toInt(), 0);

  // A copy loaded now, then the order received elsewhere: an edit of the copy keeps state 1.
  auto stale = TOrder::New();
  // This copy holds state 0 and is kept while the other copy is received, so it is out of date
  // when it is saved.
  ASSERT_TRUE(GetDModuleItems()->LoadOrder(1, 1, stale.get()));
  auto elsewhere = TOrder::New();
  ASSERT_TRUE(GetDModuleItems()->LoadOrder(1, 1, elsewhere.get()));
  ASSERT_TRUE(GetDModuleItems()->ReceiveOrder(elsewhere.get()));
  stale->Memo = F("edited");
  // The save writes the new memo but not the copy's old state: the stored 1 stays and is carried
  // into the object. Writing 0 back would let the same goods be received a second time.
  ASSERT_EQ(GetDModuleItems()->SaveOrder(stale.get()), 1);
  EXPECT_EQ(stale->StockStatus, 1);
  EXPECT_EQ(f.Value(F("SELECT StockStatus FROM \"Order\" WHERE OrderID = 1")).toInt(), 1);
  EXPECT_EQ(f.Value(F("SELECT Memo FROM \"Order\" WHERE OrderID = 1")).toString(), F("edited"));
  EXPECT_FALSE(GetDModuleItems()->ReceiveOrder(stale.get())) << "received once";
  // 5 + 4 = 9 pieces from the one receipt; a repeated one would give 18.
  EXPECT_EQ(f.Value(F("SELECT SUM(InCount) FROM Stock WHERE OrderID = 1")).toInt(), 9);

  // The state kept is the order's own: a second order, not received, stays so when edited.
  auto second = StoredOrderNew(f, EncodeDate(2024, 9, 4));
  StoredOrderLine(*second, f.Item(1), 1);
  // Order 1 of this shop stands at state 1 by now, so a state looked up without the order's number
  // could wrongly reach order 2.
  ASSERT_EQ(GetDModuleItems()->SaveOrder(second.get()), 2);
  second->Memo = F("second");
  ASSERT_EQ(GetDModuleItems()->SaveOrder(second.get()), 2);
  EXPECT_EQ(second->StockStatus, 0);
  EXPECT_EQ(f.Value(F("SELECT StockStatus FROM \"Order\" WHERE OrderID = 2")).toInt(), 0);

  // A PC working for another shop opens this shop's order by its shop.
  CurrentShop = f.Shop(2);
  auto fromShop2 = TOrder::New();
  ASSERT_TRUE(GetDModuleItems()->LoadOrder(1, 1, fromShop2.get()));
  EXPECT_EQ(fromShop2->Shop, f.Shop(1));
  EXPECT_EQ(fromShop2->StockStatus, 1);
}

}  // namespace
}  // namespace vesmar::test
