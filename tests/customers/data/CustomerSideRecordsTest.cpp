// Side records of a customer: next-visit memos, evaluation categories, regular techniques
// and undeliverable mail addresses.
#include "CustomerFolder.h"

#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "platform/rtl/DateUtils.h"

namespace vesmar::test {
namespace {

// Exercises the records kept beside a customer: memos for the next visit, evaluation category
// periods, regular techniques, undeliverable mail addresses and prepaid courses. Each test opens a
// temporary TCustomerFolder, writes through its data module or directly with SQL, and then checks
// both the loaded objects and the rows. The folder must come first, because the tests use the
// global master lists and CurrentShop after it is set up. CurrentShop acts as a hidden argument of
// the memo calls: it is the shop where a memo is entered, which differs from the customer's own
// shop. The helper here builds an unsaved memo with an optional special key.
std::unique_ptr<TCustomerNextMemo> CustomerSideMemo(const QString& caption, const QString& key = QString()) {
  auto memo = TCustomerNextMemo::New();
  memo->SetCaption(caption);
  memo->SpecialKey = key;
  return memo;
}

TEST(CustomerSideMemos, NumberedPerInputShop) {
  TCustomerFolder f;
  TDModuleCustomer* m = f.Module();
  auto c = CustomerFolderCustomer(1, 5, QStringLiteral("山田"));
  ASSERT_EQ(m->SaveCustomer(c.get(), false, true), 5);
  EXPECT_EQ(m->SaveNextMemo(c.get(), CustomerSideMemo(QStringLiteral("一")).get(), nullptr), 1);
  // Saving returns the number given to the memo, which counts up within one customer and one input
  // shop.
  EXPECT_EQ(m->SaveNextMemo(c.get(), CustomerSideMemo(QStringLiteral("二")).get(), nullptr), 2);
  // From here on memos count as entered at shop 2, although the customer still belongs to shop 1.
  // Numbering starts again at 1, so a number alone does not identify a customer's memo.
  CurrentShop = ShopList->FindByID(2);
  auto atShop2 = CustomerSideMemo(QStringLiteral("店2"));
  EXPECT_EQ(m->SaveNextMemo(c.get(), atShop2.get(), nullptr), 1);
  // The number is also written back into the saved object, so that it can be edited or deleted
  // later.
  EXPECT_EQ(atShop2->No, 1);
  // Deleting here a memo entered at shop 1 deletes nothing: the input shop differs.
  auto other = CustomerSideMemo(QStringLiteral("一"));
  // Number 2 exists at shop 1 only; shop 2 has just number 1. The delete therefore finds no row,
  // and the count stays at 3.
  other->No = 2;
  EXPECT_EQ(m->DeleteNextMemo(c.get(), other.get()), 0);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Next")).toInt(), 3);
  TCustomerNextMemoList memos;
  // Loading is not limited to the current shop: two memos from shop 1 and one from shop 2.
  m->LoadNextMemos(c.get(), &memos);
  EXPECT_EQ(memos.Count(), 3);
  // Unlike the single delete, this clears the memos of both input shops. It returns 0 all the
  // same, so the row count is what shows the result.
  EXPECT_EQ(m->DeleteNextMemos(c.get()), 0);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Next")).toInt(), 0);
}

TEST(CustomerSideMemos, SpecialKeysMatchWithinTheCustomerExceptReferrals) {
  TCustomerFolder f;
  TDModuleCustomer* m = f.Module();
  auto a = CustomerFolderCustomer(1, 1, QStringLiteral("佐藤"));
  auto b = CustomerFolderCustomer(1, 2, QStringLiteral("鈴木"));
  // A key many customers share: each customer keeps its own memo, updated in place.
  for (TCustomer* c : {a.get(), b.get(), a.get()})
    EXPECT_GT(m->SaveNextMemo(c, CustomerSideMemo(QStringLiteral("住所が未入力です"), MakeNoAddressMemoKey()).get(), nullptr), 0);
  // Customer 1 was saved twice with the same key, and the second save found the first row.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Next WHERE CustomerID = 1")).toInt(), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Next WHERE CustomerID = 2")).toInt(), 1);
  // A referral notice moves to the new introducer.
  const QString intro = MakeIntroMemoKey(1, 9);
  m->SaveNextMemo(a.get(), CustomerSideMemo(QStringLiteral("紹介"), intro).get(), nullptr);
  m->SaveNextMemo(b.get(), CustomerSideMemo(QStringLiteral("紹介"), intro).get(), nullptr);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Next WHERE SpecialKey = ?"), {intro}).toInt(), 1);
  // After the second save the single row belongs to customer 2; the notice did not stay behind
  // with customer 1.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT CustomerID FROM Customer_Next WHERE SpecialKey = ?"), {intro}).toInt(), 2);
  // Birthday notices are never stored.
  EXPECT_EQ(m->SaveNextMemo(a.get(), CustomerSideMemo(QStringLiteral("誕生日"), MakeBirthdayMemoKey(2026)).get(), nullptr), 0);
}

TEST(CustomerSideDeadAddress, NumberedPerMailNumberWithItsNotice) {
  TCustomerFolder f;
  TDModuleCustomer* m = f.Module();
  // Shop 2 and a six-digit number: the notice's key is longer than 20 characters.
  auto c = CustomerFolderCustomer(2, 123456, QStringLiteral("山田"));
  c->Address()->Email1 = QStringLiteral("a@example.jp");
  c->Address()->Email2 = QStringLiteral("b@example.jp");
  ASSERT_EQ(m->SaveCustomer(c.get(), false, true), 123456);
  // Repeated removals of the same mail number are all kept and numbered 1, 2, 3. Mail number 2 has
  // its own count and starts again at 1.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(m->AddDeadAddress(c.get(), 1));
  EXPECT_TRUE(m->AddDeadAddress(c.get(), 2));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT MAX(No) FROM Customer_DeadAddress WHERE MailNo = 1")).toInt(), 3);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT No FROM Customer_DeadAddress WHERE MailNo = 2")).toInt(), 1);
  // Recording the address as dead also empties it in the customer's row. The text itself lives on
  // in the removal record, which is where the caption below comes from.
  EXPECT_TRUE(f.Value(QStringLiteral("SELECT Email2 FROM Customer WHERE CustomerID = 123456")).isNull());
  const QString key = MakeDeadMailMemoKey(2, 123456, 2, 0);
  // A guard on the test data: with a shorter key the lookups below would still pass, but would no
  // longer show that a long key is stored whole.
  ASSERT_GT(key.size(), 20);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Next WHERE SpecialKey = ?"), {key}).toInt(), 1);

  auto loaded = TCustomer::New();
  ASSERT_TRUE(m->LoadCustomer(2, 123456, loaded.get()));
  // Three removals for mail number 1 and one for mail number 2.
  ASSERT_EQ(loaded->DeadMailAddresses()->Count(), 4);
  // The pointer refers to an entry of the loaded customer's own list, so it must not be used after
  // that customer is gone.
  TDeadMailAddress* second = nullptr;
  for (TDeadMailAddress* d : *loaded->DeadMailAddresses())
    if (d->MailNo == 2) second = d;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetCaption(), QStringLiteral("b@example.jp"));
  // Deleting a removal record takes its notice along, found by the same key. The three records of
  // mail number 1 stay.
  EXPECT_TRUE(m->DeleteDeadAddress(loaded.get(), second));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Next WHERE SpecialKey = ?"), {key}).toInt(), 0);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_DeadAddress")).toInt(), 3);

  // A customer whose row is gone gets the removal row but no notice.
  auto gone = CustomerFolderCustomer(1, 77, QStringLiteral("不在"));
  gone->Address()->Email1 = QStringLiteral("x@example.jp");
  // False does not mean that nothing was written: the removal row is there, and only the notice is
  // missing.
  EXPECT_FALSE(m->AddDeadAddress(gone.get(), 1));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_DeadAddress WHERE CustomerID = 77")).toInt(), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Next WHERE CustomerID = 77")).toInt(), 0);
}

TEST(CustomerSideCategories, PeriodsOnTheSameDayAndOnALaterDay) {
  // Held by pointer because the test has to move to another day halfway through.
  auto clock = std::make_unique<FixedClock>(EncodeDateTime(2026, 5, 10, 9, 0, 0, 0));
  TCustomerFolder f;
  // Adds a second category next to the one with ID 1, so there is something to change to.
  CountCategoryList->Add(TNumberedObject::NewWithID(2, QStringLiteral("優良")).release());
  TDModuleCustomer* m = f.Module();
  auto c = CustomerFolderCustomer(1, 5, QStringLiteral("山田"));
  ASSERT_EQ(m->SaveCustomer(c.get(), false, true), 5);
  c->CountCategory = CountCategoryList->FindByID(1);
  EXPECT_EQ(m->SaveCustomerCategory(c.get()), 1);
  c->CountCategory = CountCategoryList->FindByID(2);
  // A second change on the same day rewrites the period opened a moment ago instead of adding one,
  // so a single row with category 2 is left.
  EXPECT_EQ(m->SaveCustomerCategory(c.get()), 1);
  EXPECT_EQ(m->SaveCustomerCategory(c.get()), 0);  // nothing changed
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Category")).toInt(), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT CountCategoryID FROM Customer_Category")).toInt(), 2);

  // The old clock is destroyed before the new one is made. With plain assignment the new object
  // would be constructed first and the old destructor would run after it.
  clock.reset();
  clock = std::make_unique<FixedClock>(EncodeDateTime(2026, 6, 1, 9, 0, 0, 0));
  c->CountCategory = CountCategoryList->FindByID(1);
  // On a later day the open period is closed and a new one is added. The closed row gets status 1
  // and ends on 31 May, the day before the new period starts, so the two don't overlap.
  EXPECT_EQ(m->SaveCustomerCategory(c.get()), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Category")).toInt(), 2);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT EndDate FROM Customer_Category WHERE Status = 1")).toDouble(),
            EncodeDate(2026, 5, 31));
  auto loaded = CustomerFolderCustomer(1, 5, QString());
  // 20 May lies inside the closed period from 10 to 31 May, so category 2 is found although the
  // customer has category 1 by now.
  m->LoadCustomerCategory(loaded.get(), EncodeDate(2026, 5, 20));
  ASSERT_NE(loaded->CountCategory, nullptr);
  EXPECT_EQ(loaded->CountCategory->ID(), 2);  // the category of a past day is still found
  m->LoadCustomerCategory(loaded.get(), EncodeDate(2026, 6, 1));
  EXPECT_EQ(loaded->CountCategory->ID(), 1);
}

TEST(CustomerSideCategories, BatchUsesTheCustomersOwnShopsCategories) {
  FixedClock clock(EncodeDateTime(2026, 5, 10, 9, 0, 0, 0));
  TCustomerFolder f;
  TDModuleCustomer* m = f.Module();
  auto c = CustomerFolderCustomer(1, 5, QStringLiteral("山田"));
  ASSERT_EQ(m->SaveCustomer(c.get(), false, true), 5);
  // The batch takes its figures from this temporary table instead of counting slips. In SQLite
  // such a table is visible only to the connection that made it, so the batch must run on the same
  // one. The quotes are needed because of the tilde in the name.
  f.Exec(QStringLiteral("CREATE TEMP TABLE \"~cust_cate_cur\" (CustomerKey TEXT, CNT INTEGER, TotalSales REAL)"));
  // The customer is addressed by the combined key of shop and number: 6 visits and sales of 30,000
  // for customer 5 of shop 1.
  f.Exec(QStringLiteral("INSERT INTO \"~cust_cate_cur\" VALUES ('1-5', 6, 30000)"));
  // Six visits fit both the range 5 to 9 of shop 1 and the range 0 to 99 of shop 2. Only category
  // 1 is right, because the customer belongs to shop 1.
  f.Exec(QStringLiteral("INSERT INTO Cate_Count (ShopID, CategoryID, Caption, MinValue, MaxValue) VALUES "
                        "(1, 1, '常連', 5, 9), (2, 7, '他店', 0, 99)"));
  // The same trap for sales: 30,000 lies in both ranges, and only category 3 belongs to shop 1.
  f.Exec(QStringLiteral("INSERT INTO Cate_Sales (ShopID, CategoryID, Caption, MinValue, MaxValue) VALUES "
                        "(1, 3, '中', 10000, 50000), (2, 8, '他店', 0, 99999)"));
  EXPECT_EQ(m->UpdateAllCustomerCategories(), 1);
  // Joining the columns checks both categories and the memo marking a batch change in one
  // comparison.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT CountCategoryID || '/' || SalesCategoryID || ' ' || Memo FROM "
                                   "Customer_Category")).toString(),
            QStringLiteral("1/3 一括処理"));
  EXPECT_EQ(m->UpdateAllCustomerCategories(), 0);  // unchanged
}

TEST(CustomerSideTechs, ReplacedOnSaveAndFollowTheMaster) {
  TCustomerFolder f;
  TDModuleCustomer* m = f.Module();
  // Technique 3 is added to the master list so that it can be taken away again further down;
  // technique 2 is there already.
  RegularTechList->Add(TNumberedObject::NewWithID(3, QStringLiteral("パーマ")).release());
  auto c = CustomerFolderCustomer(1, 5, QStringLiteral("山田"));
  c->RegularTechs()->Add(RegularTechList->FindByID(2));
  c->RegularTechs()->Add(RegularTechList->FindByID(3));
  ASSERT_EQ(m->SaveCustomer(c.get(), false, true), 5);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Tech")).toInt(), 2);
  // The stored row for technique 3 now points at a master entry that no longer exists.
  RegularTechList->Remove(RegularTechList->FindByID(3));
  auto loaded = TCustomer::New();
  ASSERT_TRUE(m->LoadCustomer(1, 5, loaded.get()));
  // The row without a master entry is passed over on loading, without making the load fail.
  EXPECT_EQ(loaded->RegularTechs()->Count(), 1);
  // Saving replaces the customer's technique rows with the loaded list, so the orphaned row
  // disappears at the next ordinary save.
  ASSERT_EQ(m->SaveCustomer(loaded.get(), false), 5);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Tech")).toInt(), 1);
}

TEST(CustomerSideMemos, SettledSlipHidesShownMemosAndMovesTheirText) {
  TCustomerFolder f;
  TDModuleCustomer* m = f.Module();
  auto c = CustomerFolderCustomer(1, 5, QStringLiteral("山田"));
  ASSERT_EQ(m->SaveCustomer(c.get(), false, true), 5);
  struct Row {
    const char* caption;
    uint8_t method;
  };
  // One memo for each way of handling it at the next visit: 0 stays visible, 1 is hidden, 2 is
  // hidden after its text has gone to the customer's memo.
  for (const Row& row : {Row{"ずっと", 0}, Row{"隠す", 1}, Row{"特記へ", 2}}) {
    auto memo = CustomerSideMemo(QString::fromUtf8(row.caption));
    memo->MethodOnNextTime = row.method;
    ASSERT_GT(m->SaveNextMemo(c.get(), memo.get(), nullptr), 0);
  }
  auto slip = TVesmarSlip::New();
  slip->SetID(321);
  slip->Shop = ShopList->FindByID(1);
  // The slip gets a freshly loaded customer, because c was saved before the memos existed. The
  // slip takes over the object, so it is reached through slip->Customer() from then on.
  auto copy = TCustomer::New();
  ASSERT_TRUE(m->LoadCustomer(1, 5, copy.get()));
  slip->SetCustomer(std::move(copy));
  // The result counts the memos that were hidden, those of method 1 and 2.
  EXPECT_EQ(m->SaveNextMemosOfSlip(slip.get()), 2);
  // The text is added behind a line break even when the customer's memo was empty, hence the
  // leading break.
  EXPECT_EQ(slip->Customer()->Memo, QStringLiteral("\r\n特記へ"));
  // The moved text is stored with the customer, so it is not lost with the hidden memo.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Memo FROM Customer WHERE CustomerID = 5")).toString(),
            QStringLiteral("\r\n特記へ"));
  // A hidden memo records which slip settled it, by slip number and shop.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Next WHERE Visible = 0 AND NextSlipID = 321 "
                                   "AND NextSlipShopID = 1")).toInt(),
            2);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Visible FROM Customer_Next WHERE MethodOnNextTime = 0")).toInt(), 1);
  EXPECT_EQ(m->SaveNextMemosOfSlip(slip.get()), 0);  // all hidden or kept now
  // Hiding is not deleting: the three rows are still there after both runs.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Next")).toInt(), 3);
}

TEST(CustomerSideMemos, ApproachNoticesFromTheLastVisitTable) {
  TCustomerFolder f;
  TDModuleCustomer* m = f.Module();
  auto c = CustomerFolderCustomer(1, 5, QStringLiteral("山田"));
  ASSERT_EQ(m->SaveCustomer(c.get(), false, true), 5);
  f.Exec(QStringLiteral("CREATE TEMP TABLE \"~Customer_Ap\" (CustomerKey TEXT, ItemType INTEGER, ApCount INTEGER, "
                        "ApSales REAL)"));
  // The first two rows belong to this customer, one for techniques and one for goods. The third
  // belongs to customer 6 and must not show up.
  f.Exec(QStringLiteral("INSERT INTO \"~Customer_Ap\" VALUES ('1-5', 0, 2, 12000), ('1-5', 1, 1, 3500), "
                        "('1-6', 0, 9, 1)"));
  TCustomerNextMemoList memos;
  // No memo was saved in this test, so both entries are made up while loading from the temporary
  // table.
  m->LoadNextMemos(c.get(), &memos);
  ASSERT_EQ(memos.Count(), 2);
  EXPECT_EQ(memos.GetItem(0)->SpecialKey, QStringLiteral("APPROACH_0"));
  // Built from the row with item type 0, count 2 and sales 12,000; the amount gets a yen sign and
  // thousands separators. Item type also sets the key's ending and moves the icon from 40 to 41
  // for goods.
  EXPECT_EQ(memos.GetItem(0)->Caption, QStringLiteral("技術APがありました ( 2件 ¥12,000 )"));
  EXPECT_EQ(memos.GetItem(0)->ImageIndex, 40);
  EXPECT_EQ(memos.GetItem(1)->Caption, QStringLiteral("商品APがありました ( 1件 ¥3,500 )"));
  EXPECT_EQ(memos.GetItem(1)->ImageIndex, 41);
}

// A search reads the memos of all its customers together; each customer must get exactly
// what reading it alone gives, in the same order, with shops and numbers kept apart.
TEST(CustomerSideMemos, SearchResultsGetTheMemosOfTheirOwnCustomer) {
  TCustomerFolder f;
  TDModuleCustomer* m = f.Module();
  std::vector<std::unique_ptr<TCustomer>> customers;
  // Both shops use the numbers 1 to 33, which makes 66 customers. A lookup by number alone would
  // mix up the two shops.
  for (int shop : {1, 2})
    for (int id = 1; id <= 33; ++id) {
      auto c = CustomerFolderCustomer(shop, id, QStringLiteral("客%1").arg(id));
      ASSERT_EQ(m->SaveCustomer(c.get(), false, true), id);
      customers.push_back(std::move(c));
    }
  // Memos entered at both shops (numbered per input shop), some customers with none.
  for (int input : {2, 1}) {
    CurrentShop = ShopList->FindByID(input);
    for (const auto& c : customers)
      if (c->ID() % 3 != 0)
        m->SaveNextMemo(c.get(), CustomerSideMemo(QStringLiteral("%1-%2 店%3").arg(CustomerShopID(c.get())).arg(c->ID()).arg(input)).get(),
                        nullptr);
  }
  // CurrentShop is set back before anything is read.
  CurrentShop = ShopList->FindByID(1);
  f.Exec(QStringLiteral("CREATE TEMP TABLE \"~Customer_Ap\" (CustomerKey TEXT, ItemType INTEGER, ApCount INTEGER, "
                        "ApSales REAL)"));
  // Customer 5 of each shop gets one notice, of a different type, so swapping the two would change
  // the captions.
  f.Exec(QStringLiteral("INSERT INTO \"~Customer_Ap\" VALUES ('1-5', 0, 2, 12000), ('2-5', 1, 1, 3500)"));
  // Joins each caption with its number, so one comparison covers content, numbering and order.
  const auto captions = [](TCustomerNextMemoList* list) {
    QStringList out;
    for (int i = 0; i < list->Count(); ++i) out << list->GetItem(i)->Caption + u'/' + QString::number(list->GetItem(i)->No);
    return out;
  };
  // All 66 (read together) and a handful (read one by one) give the same as a single read.
  for (const QString& where : {QStringLiteral(""), QStringLiteral(" AND C.CustomerID < 4")}) {
    TCustomerList found;
    m->SearchCustomers({QStringLiteral("SELECT C.* FROM \"Customer.db\" C WHERE C.CustomerID > 0") + where}, &found);
    // The second condition leaves the numbers 1 to 3 of two shops, which makes 6.
    ASSERT_EQ(found.Count(), where.isEmpty() ? 66 : 6) << qPrintable(where);
    for (int i = 0; i < found.Count(); ++i) {
      TCustomer* c = found.GetItem(i);
      TCustomerNextMemoList alone;
      // Reading the same customer alone gives the expected list for the comparison.
      m->LoadNextMemos(c, &alone);
      EXPECT_EQ(captions(c->NextMemos()), captions(&alone)) << qPrintable(c->GetCustomerKey());
      // Number 4 has two memos, one per input shop. Number 5 has those and the notice, so three,
      // and number 6 has none. This also catches the case where both ways of reading lose the same
      // memo.
      EXPECT_EQ(c->NextMemos()->Count(), (c->ID() % 3 ? 2 : 0) + (c->ID() == 5 ? 1 : 0)) << qPrintable(c->GetCustomerKey());
    }
  }
}

TEST(CustomerSidePrepaids, CoursesNewestFirstAndTheirUses) {
  TCustomerFolder f;
  TDModuleCustomer* m = f.Module();
  // Technique menus and goods are kept in separate master lists, and a course's ItemType tells
  // which one its MenuID refers to: 0 for menu 11, 1 for goods 21.
  auto menu = TVesmarMenuItem::NewWithKind(0);
  menu->SetID(11);
  menu->SetCaption(QStringLiteral("カット回数券"));
  AllTechMenuList->Add(menu.release());
  auto goods = TVesmarMenuItem::NewWithKind(1);
  goods->SetID(21);
  goods->SetCaption(QStringLiteral("トリートメント券"));
  ItemMenuList->Add(goods.release());
  auto c = CustomerFolderCustomer(1, 5, QStringLiteral("山田"));
  ASSERT_EQ(m->SaveCustomer(c.get(), false, true), 5);
  // Three courses of one customer, bought in January, March and April. The newest refers to menu
  // 99, which is in neither list.
  f.Exec(QStringLiteral("INSERT INTO Customer_Prepaid (ShopID, PrepaidID, No, ItemType, MenuID, Status, UsedValue, "
                        "CustomerShopID, CustomerID, Date, SlipID) VALUES "
                        "(1, 1, 1, 0, 11, 0, 2, 1, 5, ?, 100), (1, 2, 1, 1, 21, 1, 5, 1, 5, ?, 101), "
                        "(1, 3, 1, 0, 99, 0, 0, 1, 5, ?, 102)"),
         {EncodeDate(2026, 1, 5), EncodeDate(2026, 3, 1), EncodeDate(2026, 4, 1)});
  auto loaded = TCustomer::New();
  ASSERT_TRUE(m->LoadCustomer(1, 5, loaded.get()));
  ASSERT_EQ(loaded->Menus()->Count(), 2);  // the course of a deleted menu is left out
  // The April course is left out, so the March one comes first and the January one second.
  TVesmarMenuItem* newest = loaded->Menus()->GetItem(0);
  EXPECT_EQ(newest->ID(), 21);
  EXPECT_EQ(newest->ItemType, 1);
  EXPECT_FALSE(newest->GetEnabled());  // status 1
  EXPECT_EQ(newest->PrepaidUsedCount, 5);
  // Tag carries the slip on which the course was bought.
  EXPECT_EQ(newest->Tag, 101);
  EXPECT_TRUE(loaded->Menus()->GetItem(1)->GetEnabled());

  // The dates are out of order on purpose, to test the sorting. Slip 202 has PrepaidNo 1 instead
  // of 2 and lies on the day the course was bought, so it must not count as a use.
  f.Exec(QStringLiteral("INSERT INTO Slip_I (ShopID, SlipID, No, ItemID, Price, Off, PrepaidID, PrepaidNo, Date) VALUES "
                        "(1, 200, 1, 21, 0, 0, 2, 2, ?), (1, 201, 1, 21, 0, 0, 2, 2, ?), (1, 202, 1, 21, 0, 0, 2, 1, ?)"),
         {EncodeDate(2026, 3, 20), EncodeDate(2026, 3, 10), EncodeDate(2026, 3, 1)});
  // A technique line with the same prepaid numbers. Only its table sets it apart from a use of
  // this goods course.
  f.Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, TechID, Price, Off, PrepaidID, PrepaidNo, Date) VALUES "
                        "(1, 300, 1, 11, 0, 0, 2, 2, ?)"),
         {EncodeDate(2026, 3, 15)});
  // The call hands over a list that the caller has to free, so it goes straight into a unique_ptr.
  std::unique_ptr<TVesmarSlipItemList> uses(m->GetPrepaidUses(1, 2, 1));
  ASSERT_EQ(uses->Count(), 2);  // goods lines only, and only those that used the course
  // Uses are listed oldest first, 10 March before 20 March, the opposite of the courses
  // themselves. Tag holds the slip of the use.
  EXPECT_EQ(uses->GetItem(0)->Tag, 201);
  EXPECT_EQ(uses->GetItem(0)->ID(), 21);
  // Only the start of the text is compared: the date of use and an opening bracket.
  EXPECT_TRUE(uses->GetItem(0)->Memo.startsWith(QStringLiteral("2026年03月10日(")));
  EXPECT_EQ(uses->GetItem(1)->Tag, 200);
}

}  // namespace
}  // namespace vesmar::test
