// Deleting one customer with each slip method, and the bulk deletion, on SQLite.
#include "ListsFolder.h"

#include "customerlists/CustomerDeletion.h"
#include "customerlists/CustomerListQueries.h"

namespace vesmar::test {
namespace {

// These tests delete customers from a small seeded folder and then count rows table by table to
// see what went, what moved and what was backed up. The seed gives customer 1 two slips, customer
// 3 one and customers 2 and 4 none. DeleteCustomerWithSlips handles one customer and reports a
// refusal or failure by its result and a text. DeleteCustomersOfSelection takes a statement
// together with the list that statement found, so the search has to run first. The failure tests
// put a trigger on Customer and expect each earlier step to be undone.
void DeletionTestSeed(const TListsFolder& f) {
  f.Add({1, 1, "山田", "花子", "やまだ", "はなこ"});
  f.Add({1, 2, "佐藤", "一郎", "さとう", "いちろう"});
  f.Add({1, 3, "鈴木", "", "すずき"});
  f.Add({1, 4, "田中", "", "たなか"});
  f.AddSlip({1, 10, EncodeDate(2026, 3, 1), 1, 1});
  f.AddSlip({1, 11, EncodeDate(2025, 6, 1), 1, 1});
  f.AddSlip({1, 12, EncodeDate(2025, 1, 5), 1, 3});
  // Customer 1 has slips and a side row, customer 4 a side row alone, so side rows can be followed
  // for both kinds of customer.
  f.Exec(
      QStringLiteral("INSERT INTO Customer_Tech (ShopID, CustomerID, TechID) VALUES (1, 1, 7), (1, 4, 7)"));
}

// The caller owns the result, and null means the customer could not be loaded, which the table
// test asserts against before using it.
std::unique_ptr<TCustomer> DeletionTestLoad(const TListsFolder& f, int id) {
  auto c = TCustomer::New();
  if (!f.Module()->LoadCustomer(1, id, c.get())) return nullptr;
  return c;
}

class CustomerDeletionTest : public ::testing::Test {
 protected:
  void SetUp() override { DeletionTestSeed(f); }
  std::unique_ptr<TCustomer> Load(int id) { return DeletionTestLoad(f, id); }
  int SlipsOf(int id) const {
    return f.Count(QStringLiteral("Slip_R"), QStringLiteral("CustomerID=%1").arg(id));
  }
  int Customers(int id) const {
    return f.Count(QStringLiteral("Customer"), QStringLiteral("CustomerID=%1").arg(id));
  }
  TListsFolder f;
};

// Each row names a slip method and a target, then the outcome: whether the customer goes, where
// its two slips end up and the error text. A refused row expects everything as seeded, so slipsOf1
// stays 2.
TEST(CustomerDeletionMethods, EachSlipMethod) {
  struct Row {
    const char* name;
    int method;
    int target;  // -1 none, else the target's number
    bool deleted;
    int slipsOf1, slipsOfShop, slipsOf2;
    const char* error;
  } rows[] = {
      {"to the shop customer", smToShopCustomer, -1, true, 0, 2, 0, ""},
      {"to the shop customer as the chosen target", smToCustomer, 0, false, 2, 0, 0,
       "変更後の顧客を指定してください"},
      {"to no target", smToCustomer, -1, false, 2, 0, 0, "変更後の顧客を指定してください"},
      {"to the customer itself", smToCustomer, 1, false, 2, 0, 0, "本人を指定することは出来ません"},
      {"to another customer", smToCustomer, 2, true, 0, 0, 2, ""},
      {"with the slips", smDeleteSlips, -1, true, 0, 0, 0, ""},
      {"leaving the slips", smKeepSlips, -1, true, 2, 0, 0, ""},
  };
  for (const Row& r : rows) {
    // A deletion changes the data, so sharing one folder would leave later rows without customer
    // 1.
    TListsFolder f;  // each row on a folder of its own
    DeletionTestSeed(f);
    const auto SlipsOf = [&f](int id) {
      return f.Count(QStringLiteral("Slip_R"), QStringLiteral("CustomerID=%1").arg(id));
    };
    auto customer = DeletionTestLoad(f, 1);
    ASSERT_TRUE(customer) << r.name;
    // A target above 0 is loaded from the folder, while -1 stays null and reaches the deletion as
    // no target at all.
    std::unique_ptr<TCustomer> target = r.target > 0 ? DeletionTestLoad(f, r.target) : nullptr;
    // The comma keeps both assignments under the one condition. ShopCustomer is assigned into a
    // new object because the unique_ptr deletes what it holds, and it must not delete the shared
    // one.
    if (r.target == 0) target = TCustomer::New(), target->Assign(ShopCustomer);
    QString error;
    EXPECT_EQ(DeleteCustomerWithSlips(customer.get(), r.method, target.get(), error), r.deleted) << r.name;
    EXPECT_EQ(error, QString::fromUtf8(r.error)) << r.name;
    EXPECT_EQ(f.Count(QStringLiteral("Customer"), QStringLiteral("CustomerID=1")), r.deleted ? 0 : 1)
        << r.name;
    // The backup row appears exactly when the customer row goes, so a refusal must leave no backup
    // behind.
    EXPECT_EQ(f.Count(QStringLiteral("Customer_Backup"), QStringLiteral("CustomerID=1")), r.deleted ? 1 : 0)
        << r.name;
    EXPECT_EQ(f.Count(QStringLiteral("Customer_Tech"), QStringLiteral("CustomerID=1")), r.deleted ? 0 : 1)
        << r.name;
    // The three counts add up to 2 except for smDeleteSlips, where both slips are gone. With
    // smKeepSlips the two slips still carry number 1 although that customer no longer exists.
    EXPECT_EQ(SlipsOf(1), r.slipsOf1) << r.name;
    EXPECT_EQ(SlipsOf(0), r.slipsOfShop) << r.name;
    EXPECT_EQ(SlipsOf(2), r.slipsOf2) << r.name;
  }
}

TEST_F(CustomerDeletionTest, AFailingStepLeavesEverything) {
  // The slips move, then the customer row cannot be deleted: the move is undone as well.
  f.Exec(QStringLiteral(
      "CREATE TRIGGER keep_customer BEFORE DELETE ON Customer BEGIN SELECT RAISE(ABORT, 'locked'); END"));
  auto customer = Load(1);
  QString error;
  EXPECT_FALSE(DeleteCustomerWithSlips(customer.get(), smToShopCustomer, nullptr, error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(SlipsOf(1), 2);
  EXPECT_EQ(SlipsOf(0), 0);
  EXPECT_EQ(Customers(1), 1);
  // The backup has to be undone with the slip move, otherwise it would hold a customer who was
  // never deleted.
  EXPECT_EQ(f.Count(QStringLiteral("Customer_Backup")), 0);
  EXPECT_EQ(f.Count(QStringLiteral("Customer_Tech"), QStringLiteral("CustomerID=1")), 1);

  // A slip deletion that deletes nothing leaves the customer.
  auto noSlips = Load(4);
  // Customer 4 has no slip in the seed, so asking for its slips to be deleted removes zero rows,
  // and that counts as a failure.
  EXPECT_FALSE(DeleteCustomerWithSlips(noSlips.get(), smDeleteSlips, nullptr, error));
  EXPECT_EQ(Customers(4), 1);
}

TEST_F(CustomerDeletionTest, BulkDeletionBySelection) {
  // Without any history: 2 and 4 (the shop customer 0 never).
  TCustomerList none;
  // Date 0 is 1899-12-30 in this day count, so the statement's date condition takes in any slip
  // from that day on, which makes it a search for customers without history.
  const QStringList all = MaintenanceSearchSQL(0);
  EXPECT_EQ(all.last(), QStringLiteral("WHERE R.\"Date\" >= '12/30/1899')"));
  // The key statement is built from the search statement, with its first line reduced to
  // CustomerKey.
  EXPECT_EQ(MaintenanceKeySQL(all).first(), QStringLiteral("SELECT C.CustomerKey FROM \"Customer.db\" C"));
  f.Module()->SearchCustomers(all, &none);
  QList<int> ids;
  for (const TCustomer* c : none) ids << c->ID();
  EXPECT_EQ(ids, (QList<int>{2, 4}));

  // Not since 2026-03-01: 1's visit on that very day keeps it; 3's slip goes to the shop
  // customer; 2 and 4 go too.
  const QStringList since = MaintenanceSearchSQL(EncodeDate(2026, 3, 1));
  TCustomerList found;
  f.Module()->SearchCustomers(since, &found);
  // The three are 2, 3 and 4. Customer 3's only slip is from 2025-01-05, and customer 1 has one
  // dated on the limit itself, which the >= comparison counts as a visit.
  ASSERT_EQ(found.Count(), 3);
  QString backup;
  EXPECT_EQ(DeleteCustomersOfSelection(since, &found, ShopCustomer, backup), 3);
  // The name starts with the day of the clock, so this prefix holds only while the clock used here
  // stands at 2026-03-10.
  EXPECT_TRUE(backup.startsWith(QStringLiteral("deleted_customer_20260310_")));
  EXPECT_EQ(f.Count(backup), 3) << "the backup holds the deleted rows";
  // Four seeded customers less three leaves customer 1. The condition CustomerID>0 keeps the shop
  // customer out of the count.
  EXPECT_EQ(f.Count(QStringLiteral("Customer"), QStringLiteral("CustomerID>0")), 1);
  EXPECT_EQ(SlipsOf(3), 0);
  EXPECT_EQ(SlipsOf(0), 1);
  EXPECT_EQ(SlipsOf(1), 2);
  EXPECT_EQ(f.Count(QStringLiteral("Customer_Tech"), QStringLiteral("CustomerID=4")), 0)
      << "side rows go with them";
  EXPECT_EQ(f.Count(QStringLiteral("Customer_Backup")), 3);
  // A second run in the same second gets a backup of its own.
  EXPECT_NE(DeletedCustomerBackupName(Now()), backup);
  EXPECT_TRUE(f.Session().TableExists(backup)) << "the first backup is kept";
}

// A customer whose slip deletion deleted one slip is deleted; a selection of customer 1 takes
// it too (only the shop customer 0 always stays).
TEST_F(CustomerDeletionTest, OneDeletedSlipAndCustomerOneInASelection) {
  auto oneSlip = Load(3);
  ASSERT_EQ(SlipsOf(3), 1);
  QString error;
  EXPECT_TRUE(DeleteCustomerWithSlips(oneSlip.get(), smDeleteSlips, nullptr, error)) << error.toStdString();
  EXPECT_EQ(Customers(3), 0);
  EXPECT_EQ(SlipsOf(3), 0);

  // The limit is one day later than in the test above, which is enough to turn customer 1's visit
  // of 2026-03-01 into an old one.
  const QStringList since = MaintenanceSearchSQL(EncodeDate(2026, 3, 2));
  TCustomerList found;
  f.Module()->SearchCustomers(since, &found);
  QList<int> ids;
  for (const TCustomer* c : found) ids << c->ID();
  ASSERT_TRUE(ids.contains(1)) << "its last visit was on 2026-03-01";
  QString backup;
  // The expected number leaves out the shop customer should the search have returned it, since it
  // is never deleted.
  EXPECT_EQ(DeleteCustomersOfSelection(since, &found, ShopCustomer, backup), ids.size() - ids.count(0));
  EXPECT_EQ(Customers(1), 0);
  EXPECT_EQ(SlipsOf(0), 2) << "its two slips go to the shop customer";
}

// The trigger refuses customer 4 alone, so customers 2 and 3 could be deleted and 3's slip moved
// before the error. All of that has to be undone, and the bulk call throws where the single
// deletion returns false.
TEST_F(CustomerDeletionTest, BulkDeletionFailureChangesNothing) {
  f.Exec(
      QStringLiteral("CREATE TRIGGER keep_four BEFORE DELETE ON Customer WHEN OLD.CustomerID=4 "
                     "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
  const QStringList since = MaintenanceSearchSQL(EncodeDate(2026, 3, 1));
  TCustomerList found;
  f.Module()->SearchCustomers(since, &found);
  QString backup;
  EXPECT_ANY_THROW(DeleteCustomersOfSelection(since, &found, ShopCustomer, backup));
  EXPECT_EQ(f.Count(QStringLiteral("Customer"), QStringLiteral("CustomerID>0")), 4);
  EXPECT_EQ(SlipsOf(3), 1);
  EXPECT_EQ(SlipsOf(0), 0);
  // The name may or may not have been set before the failure, and both are accepted as long as no
  // table of that name remains.
  EXPECT_FALSE(!backup.isEmpty() && f.Session().TableExists(backup));
}

}  // namespace
}  // namespace vesmar::test
