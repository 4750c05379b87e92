// The customer lookups over the shared tables: the staff of the last earlier visit, the
// highest customer number, and the telephone lookup run on a worker thread.
#include "slips/storage/SlipStorageFolder.h"

#include "core/support/DModuleCustom.h"
#include "customers/data/CustomerLookup.h"

#include <QThread>

#include <vector>

namespace vesmar::test {
namespace {

// The folder's six rows put several traps around customer 20: two visit types on one slip, a visit
// without staff, a visit at shop 2, and customer 21's visit at shop 1. A wrong filter would
// therefore return another staff number.
TEST(CustomerLookupLastStaff, LatestVisitStrictlyBeforeTheDay) {
  TSlipStorageFolder f;
  TVisitType* cut = f.AddVisitType(1, QStringLiteral("カット"));
  TVisitType* color = f.AddVisitType(2, QStringLiteral("カラー"));
  const TDateTime d1 = EncodeDate(2026, 1, 5), d2 = EncodeDate(2026, 2, 10), d3 = EncodeDate(2026, 3, 1);
  // The six dates bind in row order, so slip 12 has two rows on d2, with staff 5 for color and
  // staff 4 for cut, and slip 13 on d3 has no staff.
  f.Session().ExecNative(
      QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, StaffID) "
                     "VALUES (1, 11, 1, ?, 1, 20, 3), (1, 12, 2, ?, 1, 20, 5), (1, 12, 1, ?, 1, 20, 4), "
                     "(1, 13, 1, ?, 1, 20, NULL), (2, 1, 1, ?, 1, 20, 6), (1, 14, 1, ?, 1, 21, 7)"),
      {d1, d2, d2, d3, d3, d3});
  struct Row {
    const char* Name;
    int ShopID;
    TVisitType* VisitType;
    TDateTime Date;
    int Staff;
  };
  // The result -1 stands both for no earlier visit and for a latest visit without staff. With d3 +
  // 1, slip 13 is the latest at shop 1, and its blank staff gives -1 rather than falling back to
  // staff 4 of d2. With d3 + 0.75 the time of day is ignored, so slip 13 is still left out.
  const std::vector<Row> rows = {
      {"latest earlier day, lower visit type", 1, nullptr, d3, 4},
      {"a visit on the day itself is not taken, whatever the time", 1, nullptr, d3 + 0.75, 4},
      {"the given visit type", 1, color, d3, 5},
      {"strictly before", 1, nullptr, d2, 3},
      {"nothing earlier", 1, cut, d1, -1},
      {"staff not set", 1, nullptr, d3 + 1, -1},
      {"the visits of the given shop", 2, nullptr, d3 + 1, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(GetLastStaffID(row.ShopID, 20, row.VisitType, row.Date), row.Staff);
  }
  auto customer = TCustomer::New();
  customer->SetID(20);
  customer->Shop = f.AddShop(1, QStringLiteral("銀座店"));
  // Shop and number now come from the customer object, so this repeats the first row's lookup; a
  // null customer gives -1.
  EXPECT_EQ(GetLastStaffIDOfCustomer(customer.get(), nullptr, d3), 4);
  EXPECT_EQ(GetLastStaffIDOfCustomer(nullptr, nullptr, d3), -1);
}

TEST(CustomerLookupMaxID, HighestNumberOfTheShop) {
  TSlipStorageFolder f;
  f.AddShop(1, QStringLiteral("銀座店"));
  f.Session().ExecNative(
      QStringLiteral("INSERT INTO Customer (ShopID, CustomerID) VALUES (1, 1), (1, 5), (1, 3), (2, 9)"));
  // Noted first, so that the 0 expected below can only come from replacing it. Passing 0 to
  // NoteMaxCustomerID reads the noted number without raising it.
  NoteMaxCustomerID(700000);  // a higher number noted before
  EXPECT_EQ(InitMaxCustomerID(3), 0);
  EXPECT_EQ(NoteMaxCustomerID(0), 0) << "the shop's highest number replaces what was noted";
  // Shop 1 holds 1, 5 and 3, so the result is 5; the 9 belongs to shop 2.
  EXPECT_EQ(InitMaxCustomerID(1), 5);
  EXPECT_EQ(InitMaxCustomerID(0), 5);  // the current shop
  EXPECT_EQ(NoteMaxCustomerID(0), 5);
}

// What the worker thread saw, copied out before the thread ends.
struct CustomerLookupSeen {
  bool Found = false;
  int ShopID = -1;
  // Stays -1 when no customer is found; -2 records an exception in the worker.
  int ID = -1;
  QString Name, Kana, Tel1, Email1, Memo;
  TDateTime Birthday = -1;
  int Sexuality = -1;
  // Only for comparing addresses: the worker releases its sessions before it ends, so this must
  // not be dereferenced.
  const TDbSession* Session = nullptr;
};

CustomerLookupSeen CustomerLookupOnWorker(const QString& key, const QString& folder) {
  CustomerLookupSeen seen;
  // The lambda works on this function's locals by reference, and destroying a running QThread is
  // fatal, so the wait has to come before the return.
  std::unique_ptr<QThread> worker(QThread::create([&] {
    // Taken before the lookup, so the session is recorded even when no customer matches.
    seen.Session = TDbSession::ForFolder(folder).get();
    try {
      if (auto c = FindCustomerByTelID(key, folder)) {
        seen.Found = true;
        seen.ShopID = c->Shop ? c->Shop->ID() : 0;
        seen.ID = c->ID();
        seen.Name = c->GetFullName();
        seen.Kana = c->KanaFamilyName + u'/' + c->KanaFirstName;
        seen.Tel1 = c->Address()->Tel1;
        seen.Email1 = c->Address()->Email1;
        seen.Memo = c->Memo;
        seen.Birthday = c->Birthday;
        seen.Sexuality = c->Sexuality;
      }
    } catch (...) {
      // An exception leaving the thread's function would end the whole program, so it is turned
      // into a value here.
      seen.ID = -2;
    }
    // Stands after the try block, so that it runs after a hit, a miss or an exception alike, and
    // on the thread that owns the sessions.
    TDbSession::ReleaseThreadSessions();
  }));
  worker->start();
  EXPECT_TRUE(worker->wait(60000));
  return seen;
}

TEST(CustomerLookupTelephone, RunsOnAWorkerThreadWithItsOwnConnection) {
  TSlipStorageFolder f;
  f.AddShop(1, QStringLiteral("銀座店"));
  f.AddShop(2, QStringLiteral("新宿店"));
  f.Session().ExecNative(
      QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName, KanaFamilyName, "
                     "KanaFirstName, Sexuality, Tel1, Email1, Birthday, Memo, Tel1ID, Tel2ID) VALUES "
                     "(1, 7, '田中', '花子', 'タナカ', 'ハナコ', 1, ' 03-1234-5678 ', '\thana@example.jp ', NULL, "
                     "' メモ ', '0311112222', '0312345678'), "
                     "(2, 3, '高橋', '健', 'タカハシ', 'ケン', 0, '03-9999-0000', NULL, ?, NULL, '0312345678', NULL)"),
      {EncodeDate(1990, 4, 1)});
  const TDbSession* mainSession = &f.Session();

  // This key is only in customer 7's Tel1ID, while its Tel1 reads 03-1234-5678, so the hit comes
  // from the key column and not from the displayed number.
  const CustomerLookupSeen hanako = CustomerLookupOnWorker(QStringLiteral("0311112222"), f.DataFolder());
  ASSERT_TRUE(hanako.Found);
  // The main session is still alive here, so equal addresses would mean that the worker shared it.
  EXPECT_NE(hanako.Session, mainSession);
  EXPECT_EQ(hanako.ShopID, 1);
  EXPECT_EQ(hanako.ID, 7);
  EXPECT_EQ(hanako.Name, QStringLiteral("田中 花子"));
  EXPECT_EQ(hanako.Kana, QStringLiteral("タナカ/ハナコ"));
  EXPECT_EQ(hanako.Sexuality, 1);
  EXPECT_EQ(hanako.Tel1, QStringLiteral("03-1234-5678"));
  // The tab in front and the space behind are both trimmed, unlike the memo's spaces below.
  EXPECT_EQ(hanako.Email1, QStringLiteral("hana@example.jp"));
  EXPECT_EQ(hanako.Memo, QStringLiteral(" メモ "));  // as stored
  EXPECT_DOUBLE_EQ(hanako.Birthday, TCustomer::NoBirthday);

  // A key of two customers (Tel2ID of one, Tel1ID of the other): the first by number.
  const CustomerLookupSeen shared = CustomerLookupOnWorker(QStringLiteral("0312345678"), f.DataFolder());
  ASSERT_TRUE(shared.Found);
  // Customer 3 of shop 2 comes before customer 7 of shop 1, so the customer number decides ahead
  // of the shop number.
  EXPECT_EQ(shared.ShopID, 2);
  EXPECT_EQ(shared.ID, 3);
  EXPECT_DOUBLE_EQ(shared.Birthday, EncodeDate(1990, 4, 1));

  EXPECT_FALSE(CustomerLookupOnWorker(QStringLiteral("0399999999"), f.DataFolder()).Found);
  // The main thread's connection is still the one it had, and still works.
  EXPECT_EQ(&f.Session(), mainSession);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer")).toInt(), 2);
}

}  // namespace
}  // namespace vesmar::test
