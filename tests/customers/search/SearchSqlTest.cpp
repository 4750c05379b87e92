// The generated search statement: a golden table of the statement text, and each statement
// run through the data layer against a fixture of customers and visits.
#include "SearchFolder.h"

#include "customers/search/VesmarSearch.h"

#include <functional>
#include <set>

namespace vesmar::test {
namespace {

// Customers of shop 1 (and one of shop 2) and their visits; the period of the default
// option is 2025-12-10 .. 2026-03-10:
//   1-1  women, memo "O'Brien [VIP]": cut 2026-01-05 (staff 3); introduced 1-3 and 1-4
//   1-2  men: colour 2026-02-01 (staff 5, technique category 7), cut 2026-03-05; a
//        reservation 2026-03-01
//   1-3  a visit 2025-06-01 only; introduced by 1-1
//   1-4  a claim 2026-01-10 only; introduced by 1-1
//   2-1  a visit at shop 2 in the period
//   a visit-type row after 2026-02-15 without a customer shop (it must not empty IsLost)
class SearchSqlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.AddCustomer(1, 0);
    f.AddCustomer(1, 1, 0, 0, QStringLiteral("O'Brien [VIP]"));
    f.AddCustomer(1, 2, 0, 0, QString(), 0);
    f.AddCustomer(1, 3, 1, 1);
    f.AddCustomer(1, 4, 1, 1);
    f.AddCustomer(2, 1);
    f.AddSlip({1, 1, EncodeDate(2026, 1, 5), 1, 1});
    SearchSlip colour{1, 2, EncodeDate(2026, 2, 1), 1, 2};
    colour.VisitTypeID = 2, colour.StaffID = 5, colour.NamedStaffID = 5;
    f.AddSlip(colour);
    f.AddSlip({1, 3, EncodeDate(2026, 3, 5), 1, 2});
    f.AddSlip({1, 4, EncodeDate(2025, 6, 1), 1, 3});
    SearchSlip claim{1, 5, EncodeDate(2026, 1, 10), 1, 4};
    claim.IsClaim = true;
    f.AddSlip(claim);
    f.AddSlip({2, 1, EncodeDate(2026, 1, 20), 2, 1});
    f.Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, \"No\", \"Date\", CategoryID, VisitTypeID, TechID) "
                          "VALUES (1, 2, 1, ?, 7, 2, 11)"),
           {EncodeDate(2026, 2, 1)});
    f.Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", IsClaim) VALUES (1, 99, 1, ?, 0)"),
           {EncodeDate(2026, 3, 1)});
    f.Exec(QStringLiteral("INSERT INTO Reserved (ShopID, ReservedID, Status, \"Date\", CustomerShopID, CustomerID, "
                          "CustomerKey) VALUES (1, 1, 0, ?, 1, 2, '1-2')"),
           {EncodeDate(2026, 3, 1)});
  }

  // Builds the work tables, runs the option's statement; the keys of the customers found.
  std::set<QString> Run(TCustomerSearchOption& o) {
    f.Module()->PrepareSearchTables(&o);
    TCustomerList list;
    f.Module()->SearchCustomers(o.GetSQL()->ToQStringList(), &list, o.GetSQLParams());
    std::set<QString> keys;
    for (TCustomer* c : list) keys.insert(c->GetCustomerKey());
    return keys;
  }

  TSearchFolder f;
};

const QString SqlHead = QStringLiteral("SELECT C.* FROM \"Customer.db\" C\nWHERE C.CustomerID>0 AND \n");
const QString SqlShop = QStringLiteral("(C.ShopID=1)\nAND\n");
const QString SqlP = QStringLiteral("R.CustomerShopID=1 AND R.ShopID=1 AND R.IsClaim=false AND ");
const QString SqlDates = QStringLiteral(" R.\"Date\" BETWEEN '12/10/2025' AND '03/10/2026");
const QString SqlVisit =
    QStringLiteral("( C.CustomerKey IN (SELECT R.CustomerKey FROM \"Slip_R.db\" R WHERE ") + SqlP + SqlDates + "') )";

struct SearchSqlCase {
  const char* Name;
  std::function<void(TSearchFolder&, TCustomerSearchOption&)> Setup;
  QString Sql;
  std::set<QString> Keys;
};

TEST_F(SearchSqlTest, GoldenStatementsSelectTheExpectedCustomers) {
  const std::vector<SearchSqlCase> cases = {
      {"default", [](TSearchFolder&, TCustomerSearchOption&) {}, SqlHead + SqlShop + SqlVisit, {"1-1", "1-2"}},
      {"no criterion at all",
       [](TSearchFolder&, TCustomerSearchOption& o) {
         o.Shop = o.VisitedShop = nullptr;
         o.EnabledDate = false;
       },
       QStringLiteral("SELECT C.* FROM \"Customer.db\" C\nWHERE C.CustomerID>0"),
       {"1-1", "1-2", "1-3", "1-4", "2-1"}},
      {"EnabledDate off keeps the count and introduction conditions",
       [](TSearchFolder&, TCustomerSearchOption& o) {
         o.EnabledDate = false;
         o.IsLost = true;
         o.NextDayInfo.Enabled = true;
         o.IntroduceInfo.Enabled = true;
         o.IntroduceInfo.IntroduceCount = 2;
       },
       SqlHead + SqlShop +
           "( C.CustomerKey IN ( SELECT Intro.CustomerKey FROM \"~cust_intro.db\" Intro WHERE Intro.ShopID=1 AND "
           "Intro.IntroduceCount>=2 ) )",
       {"1-1"}},
      {"HistoryType 1 reads the reservations even with EnabledDate off",
       [](TSearchFolder&, TCustomerSearchOption& o) {
         o.HistoryType = 1;
         o.EnabledDate = false;
       },
       SqlHead + SqlShop +
           "( C.CustomerKey IN (SELECT R.CustomerKey FROM \"Reserved.db\" R WHERE R.CustomerShopID=1 AND "
           "R.ShopID=1 AND R.Status=0 AND " +
           SqlDates + "') )",
       {"1-2"}},
      {"staff with some visit types (form 5)",
       [](TSearchFolder& f, TCustomerSearchOption& o) {
         o.Staff = f.Staff5;
         o.VisitTypes.Clear();
         o.VisitTypes.Add(f.Color);
       },
       SqlHead + SqlShop +
           "( C.CustomerKey IN (SELECT R.CustomerKey FROM \"Slip_R.db\" R,\"Slip_V.db\" V WHERE " + SqlP + SqlDates +
           "' AND R.ShopID=V.ShopID AND R.SlipID=V.SlipID AND V.VisitTypeID IN (2) AND V.StaffID=5) )",
       {"1-2"}},
      {"staff named, some visit types and technique categories (form 7)",
       [](TSearchFolder& f, TCustomerSearchOption& o) {
         o.Staff = f.Staff5;
         o.NamedType = 1;
         o.VisitTypes.Clear();
         o.VisitTypes.Add(f.Color);
         o.EnabledTech = true;
       },
       SqlHead + SqlShop +
           "( C.CustomerKey IN (SELECT R.CustomerKey FROM \"Slip_R.db\" R,\"Slip_T.db\" T WHERE " + SqlP + SqlDates +
           "' AND R.ShopID=T.ShopID AND R.SlipID=T.SlipID AND T.CategoryID IN (7) AND T.VisitTypeID IN (2) "
           "AND R.StaffID=5 AND R.NamedStaffID=5) )",
       {"1-2"}},
      {"IsLost: no ordinary visit after the end",
       [](TSearchFolder&, TCustomerSearchOption& o) {
         o.IsLost = true;
         o.EndDate = EncodeDate(2026, 2, 15);
       },
       SqlHead + SqlShop +
           "( C.CustomerKey IN (SELECT R.CustomerKey FROM \"Slip_R.db\" R WHERE " + SqlP +
           " R.\"Date\" BETWEEN '12/10/2025' AND '02/15/2026') )\nAND\n"
           "(C.CustomerKey NOT IN ( SELECT CAST(V_LOST.CustomerShopID AS VARCHAR(5))+'-'+CAST(V_LOST.CustomerID AS "
           "VARCHAR(20)) FROM \"Slip_V.db\" V_LOST WHERE V_LOST.\"Date\" > '02/15/2026' AND V_LOST.IsClaim=false "
           "AND V_LOST.CustomerShopID IS NOT NULL AND V_LOST.CustomerID IS NOT NULL) )",
       {"1-1"}},
      {"visit count in the period",
       [](TSearchFolder&, TCustomerSearchOption& o) {
         o.VisitCountInfo.Enabled = true;
         o.VisitCountInfo.Count = 2;
       },
       SqlHead + SqlShop + SqlVisit +
           "\nAND\n( C.CustomerKey IN ( SELECT P1.CustomerKey FROM \"~cust_ser_pre_01.db\" P1 WHERE P1.ShopID=1 "
           "AND P1.CNT>=2 ) )",
       {"1-2"}},
      {"introduced customers",
       [](TSearchFolder&, TCustomerSearchOption& o) {
         o.EnabledDate = false;
         o.IntroduceInfo.Enabled = true;
         o.IntroduceInfo.Introduced = true;
       },
       SqlHead + SqlShop + "(C.IntroducedCustomerID>0)", {"1-3", "1-4"}},
      {"typed words are bound, quotes and all",
       [](TSearchFolder&, TCustomerSearchOption& o) {
         o.EnabledDate = false;
         o.Memo = QStringLiteral(" O'Brien [ ");
       },
       SqlHead + SqlShop + "(C.Memo LIKE :SEARCHMEMO)", {"1-1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto o = TCustomerSearchOption::New();
    c.Setup(f, *o);
    EXPECT_EQ(o->GetSQL()->ToQStringList().join(u'\n').toStdString(), c.Sql.toStdString());
    std::set<QString> keys;
    ASSERT_NO_THROW(keys = Run(*o));
    EXPECT_EQ(keys, c.Keys);
  }
}

TEST_F(SearchSqlTest, VisitCountsOverAllVisitsAndDisplayCounts) {
  auto r = TCustomerSearchResult::New();
  TCustomerSearchOption& o = *r->Option();
  o.Shop = nullptr;
  o.EnabledDate = false;
  o.VisitCountInfo.Enabled = true;
  o.VisitCountInfo.InTerm = false;  // every visit of every shop
  o.VisitCountInfo.Count = 1;
  o.IntroduceInfo.Enabled = true;
  o.IntroduceInfo.IntroduceCount = 1;
  f.Module()->RunSearch(r.get());
  ASSERT_EQ(r->Customers()->Count(), 1);
  TCustomer* c = r->Customers()->GetItem(0);
  EXPECT_EQ(c->GetCustomerKey(), QStringLiteral("1-1"));
  f.Module()->AddSearchCounts(r.get());
  EXPECT_EQ(c->ExtraValues()->Values(QStringLiteral("VisitCount")), QStringLiteral("1"));
  EXPECT_EQ(c->ExtraValues()->Values(QStringLiteral("IntroCount")), QStringLiteral("2"));
  // The work tables are this connection's own: not in the shared database file.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM main.sqlite_master WHERE name LIKE '~cust%'")).toInt(), 0);
}

}  // namespace
}  // namespace vesmar::test
