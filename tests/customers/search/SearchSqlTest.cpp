// The generated search statement: golden tables of the statement text, and each statement
// run through the data layer against a fixture of customers and visits.
#include "SearchFolder.h"

#include "core/model/CustomerMasters.h"
#include "customers/search/VesmarSearch.h"

#include <functional>
#include <memory>
#include <set>

namespace vesmar::test {
namespace {

// Customers of shop 1 (and one of shop 2) and their visits; the period of the default
// option is 2025-12-10 .. 2026-03-10:
//   1-1  women, memo "O'Brien [VIP]": cut 2026-01-05 (staff 3); introduced 1-3 and 1-4
//   1-2  men: colour 2026-02-01 (staff 5, technique category 7), cut 2026-03-05; a
//        reservation 2026-03-01
//   1-3  memo "100% 値引_済\", a visit 2025-06-01 only; introduced by 1-1
//   1-4  a claim 2026-01-10 only; introduced by 1-1
//   2-1  a visit at shop 2 in the period
//   a visit-type row after 2026-02-15 without a customer shop (it must not empty IsLost)
class SearchSqlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Number 0 is there to be left out: the statements ask for CustomerID>0, so "1-0" is in no
    // expected set.
    f.AddCustomer(1, 0);
    f.AddCustomer(1, 1, 0, 0, QStringLiteral("O'Brien [VIP]"));
    f.AddCustomer(1, 2, 0, 0, QString(), 0);
    // The C++ literal ends in one backslash. With "%" and "_" in the same memo, this row shows
    // whether the LIKE special characters are matched as plain text.
    f.AddCustomer(1, 3, 1, 1, QStringLiteral("100% 値引_済\\"));
    f.AddCustomer(1, 4, 1, 1);
    f.AddCustomer(2, 1);
    f.AddSlip({1, 1, EncodeDate(2026, 1, 5), 1, 1});
    SearchSlip colour{1, 2, EncodeDate(2026, 2, 1), 1, 2};
    colour.VisitTypeID = 2, colour.StaffID = 5, colour.NamedStaffID = 5;
    f.AddSlip(colour);
    f.AddSlip({1, 3, EncodeDate(2026, 3, 5), 1, 2});
    f.AddSlip({1, 4, EncodeDate(2025, 6, 1), 1, 3});
    SearchSlip claim{1, 5, EncodeDate(2026, 1, 10), 1, 4};
    // The default statement asks for IsClaim=false, so this slip keeps 1-4 out of the ordinary
    // visit searches although its date lies in the period.
    claim.IsClaim = true;
    f.AddSlip(claim);
    // This repeats slip number 1 of shop 1. A join on SlipID without ShopID would mix the two
    // slips.
    f.AddSlip({2, 1, EncodeDate(2026, 1, 20), 2, 1});
    f.Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, \"No\", \"Date\", CategoryID, VisitTypeID, TechID) "
                          "VALUES (1, 2, 1, ?, 7, 2, 11)"),
           {EncodeDate(2026, 2, 1)});
    // CustomerShopID and CustomerID stay NULL here. A NOT IN list that holds a NULL is not true
    // for any value, so without the IS NOT NULL tests in the IsLost condition this one row would
    // leave that search with no customers.
    f.Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", IsClaim) VALUES (1, 99, 1, ?, 0)"),
           {EncodeDate(2026, 3, 1)});
    f.Exec(QStringLiteral("INSERT INTO Reserved (ShopID, ReservedID, Status, \"Date\", CustomerShopID, CustomerID, "
                          "CustomerKey) VALUES (1, 1, 0, ?, 1, 2, '1-2')"),
           {EncodeDate(2026, 3, 1)});
  }

  // Builds the work tables, runs the option's statement; the keys of the customers found.
  std::set<QString> Run(TCustomerSearchOption& o) {
    // The work tables come first because the statement may read "~cust_ser_pre_01.db" or
    // "~cust_intro.db", and their content depends on the option. Statement and parameters are
    // taken from the same option, so typed words and their placeholders agree. Collecting the keys
    // in a set makes the comparison independent of row order.
    f.Module()->PrepareSearchTables(&o);
    TCustomerList list;
    f.Module()->SearchCustomers(o.GetSQL()->ToQStringList(), &list, o.GetSQLParams());
    std::set<QString> keys;
    for (TCustomer* c : list) keys.insert(c->GetCustomerKey());
    return keys;
  }

  // The test framework creates a new fixture object for each test, so rows that one test adds or
  // updates do not reach the next.
  TSearchFolder f;
};

// The head ends with an open AND, so at least one condition has to follow it. The case without
// criteria therefore spells out its own shorter statement. Blanks and line breaks in these pieces
// count, because the text is compared exactly.
const QString SqlHead = QStringLiteral("SELECT C.* FROM \"Customer.db\" C\nWHERE C.CustomerID>0 AND \n");
const QString SqlShop = QStringLiteral("(C.ShopID=1)\nAND\n");
const QString SqlP = QStringLiteral("R.CustomerShopID=1 AND R.ShopID=1 AND R.IsClaim=false AND ");
// The piece stops before the closing quote of the second date, so whatever follows must begin with
// "'". Dates are written month first: '12/10/2025' is 10 December 2025. The leading blank together
// with the one ending SqlP gives the two blanks of the expected text.
const QString SqlDates = QStringLiteral(" R.\"Date\" BETWEEN '12/10/2025' AND '03/10/2026");
// This is put together from SqlP and SqlDates at start-up. Constants in one source file are
// initialized in the order they are written, so it has to stay below both.
const QString SqlVisit =
    QStringLiteral("( C.CustomerKey IN (SELECT R.CustomerKey FROM \"Slip_R.db\" R WHERE ") + SqlP + SqlDates + "') )";

// One row of a golden table: Setup changes a fresh default option, Sql is the full expected text
// with its lines joined by a line feed, and Keys are the customers that statement must find in the
// fixture.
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
         // Without a shop, the ShopID condition is gone and 2-1 is found too. Without the date
         // range, the visit condition is gone as well, so 1-3 and 1-4 need no ordinary visit in
         // the period.
         o.Shop = o.VisitedShop = nullptr;
         o.EnabledDate = false;
       },
       QStringLiteral("SELECT C.* FROM \"Customer.db\" C\nWHERE C.CustomerID>0"),
       {"1-1", "1-2", "1-3", "1-4", "2-1"}},
      {"EnabledDate off keeps the count and introduction conditions",
       [](TSearchFolder&, TCustomerSearchOption& o) {
         // IsLost and the next visit are switched on but leave no trace in the expected text, as
         // they depend on the date range. The introduction condition stays: 1-1 introduced 1-3 and
         // 1-4, which makes the required 2.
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
         // Reservations keep their date condition even though EnabledDate is off. The one
         // reservation, for 1-2 on 2026-03-01 with status 0, lies inside the default period.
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
         // One of the two visit types is chosen, so the statement has to join Slip_V and compare
         // the type there. The staff member is then compared on the same row, V.StaffID, and not
         // on the slip's R.StaffID.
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
         // With technique categories switched on, the visit type is compared on the Slip_T line
         // and Slip_V is not joined, so the staff conditions move to Slip_R. NamedType 1 also asks
         // for NamedStaffID=5, which the colour slip has.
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
         // Up to 2026-02-15 both 1-1 (5 January) and 1-2 (1 February) have a visit. The cut of 1-2
         // on 5 March comes after the new end, so 1-2 is not lost and 1-1 remains.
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
         // The default comparison is "at least". In the period 1-2 has two visits, 1 February and
         // 5 March, and 1-1 has one.
         o.VisitCountInfo.Enabled = true;
         o.VisitCountInfo.Count = 2;
       },
       SqlHead + SqlShop + SqlVisit +
           "\nAND\n( C.CustomerKey IN ( SELECT P1.CustomerKey FROM \"~cust_ser_pre_01.db\" P1 WHERE P1.ShopID=1 "
           "AND P1.CNT>=2 ) )",
       {"1-2"}},
      {"introduced customers",
       [](TSearchFolder&, TCustomerSearchOption& o) {
         // Introduced turns the question round: it asks for customers who were introduced, which
         // their own row answers, instead of those who introduced others, which needs the counting
         // work table.
         o.EnabledDate = false;
         o.IntroduceInfo.Enabled = true;
         o.IntroduceInfo.Introduced = true;
       },
       SqlHead + SqlShop + "(C.IntroducedCustomerID>0)", {"1-3", "1-4"}},
      {"typed words are bound, quotes and all",
       [](TSearchFolder&, TCustomerSearchOption& o) {
         // The memo of 1-1 has "V" right after "O'Brien [", so the match works only if the blanks
         // around the typed words are dropped. The apostrophe does not appear in the statement,
         // since the words travel as a parameter.
         o.EnabledDate = false;
         o.Memo = QStringLiteral(" O'Brien [ ");
       },
       SqlHead + SqlShop + "(C.Memo LIKE :SEARCHMEMO ESCAPE '\\')", {"1-1"}},
  };
  // "%", "_" and the escape character match themselves, not any memo.
  for (const auto& [memo, keys] : std::vector<std::pair<QString, std::set<QString>>>{
           {QStringLiteral("%"), {"1-3"}},
           {QStringLiteral("_"), {"1-3"}},
           {QStringLiteral("済\\"), {"1-3"}},
           {QStringLiteral("0%値"), {}},
           {QStringLiteral("[VIP"), {"1-1"}},
       }) {
    auto o = TCustomerSearchOption::New();
    o->EnabledDate = false;
    // Taken as a wildcard, "%" or "_" would also find the memo of 1-1. "0%値" finds nobody because
    // the memo of 1-3 has a blank between "%" and "値", which a wildcard would have skipped.
    o->Memo = memo;
    EXPECT_EQ(Run(*o), keys) << memo.toStdString();
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto o = TCustomerSearchOption::New();
    c.Setup(f, *o);
    // The text is checked first and a difference does not stop the case, so the customers found
    // are still compared. An exception from the run ends the whole test, and the trace names the
    // case it happened in.
    EXPECT_EQ(o->GetSQL()->ToQStringList().join(u'\n').toStdString(), c.Sql.toStdString());
    std::set<QString> keys;
    ASSERT_NO_THROW(keys = Run(*o));
    EXPECT_EQ(keys, c.Keys);
  }
}

TEST_F(SearchSqlTest, VisitCountsOverAllVisitsAndDisplayCounts) {
  auto r = TCustomerSearchResult::New();
  // The option belongs to the result, so changes made through this reference are what RunSearch
  // uses.
  TCustomerSearchOption& o = *r->Option();
  o.Shop = nullptr;
  o.EnabledDate = false;
  o.VisitCountInfo.Enabled = true;
  o.VisitCountInfo.InTerm = false;  // every visit of every shop
  o.VisitCountInfo.Count = 1;
  o.VisitedShop = f.Shop1;  // narrows the visits of a period only
  // A second visit for 1-1, this time at shop 2. It is counted only if VisitedShop is left out of
  // a count that is not limited to the period.
  f.AddSlip({2, 2, EncodeDate(2026, 2, 1), 1, 1});
  o.IntroduceInfo.Enabled = true;
  o.IntroduceInfo.IntroduceCount = 1;
  f.Module()->RunSearch(r.get());
  // Several customers have at least one visit, but only 1-1 has introduced anyone, so both
  // conditions together leave one customer.
  ASSERT_EQ(r->Customers()->Count(), 1);
  TCustomer* c = r->Customers()->GetItem(0);
  EXPECT_EQ(c->GetCustomerKey(), QStringLiteral("1-1"));
  // The counts are added in a step after the search and are read here from the same customer
  // object, as text under the names VisitCount and IntroCount.
  f.Module()->AddSearchCounts(r.get());
  EXPECT_EQ(c->ExtraValues()->Values(QStringLiteral("VisitCount")), QStringLiteral("2"));  // shop 1's and shop 2's
  EXPECT_EQ(c->ExtraValues()->Values(QStringLiteral("IntroCount")), QStringLiteral("2"));
  // The work tables are this connection's own: not in the shared database file.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM main.sqlite_master WHERE name LIKE '~cust%'")).toInt(), 0);
}

}  // namespace
// The criteria on the customer's own fields and the further visit matches, on the fixture
// above plus: 1-1 born 1800-05-03 (a birthday kept without its year), mail, area 1, job 2,
// reason 3, blood type 1, rank 4, ABC band 5, age band 6, an address in 港区, a retail line
// (category 8, item 31) and visit reason 9 on its cut; 1-2 born 1990-06-01, a second mail
// address, a retail line (category 8, item 32) and set menu 21 on its colour slip (customer
// type 2), a next visit 2026-04-05 on its cut; 1-3 born 2021-01-20; 1-4 and 2-1 without a
// birthday or mail, 2-1 with a next visit on slip 1 of shop 2.
TEST_F(SearchSqlTest, CustomerFieldsAndVisitMatchesSelectTheExpectedCustomers) {
  // The search for customers without a mail address compares with '', and a NULL does not equal
  // ''. Both fields are therefore emptied on all rows before single customers get an address.
  f.Exec(QStringLiteral("UPDATE Customer SET Email1='', Email2=''"));
  f.Exec(QStringLiteral("UPDATE Customer SET Birthday=?, Email1='hanako@example.jp', AreaID=1, JobID=2, ReasonID=3, "
                        "BloodType=1, RankID=4, ABCGenerationID=5, GenerationID=6, Address1=?, Address2=? "
                        "WHERE ShopID=1 AND CustomerID=1"),
         {EncodeDate(1800, 5, 3), QStringLiteral("東京都港区"), QStringLiteral("六本木1-2")});
  f.Exec(QStringLiteral("UPDATE Customer SET Birthday=?, Email2='jiro@example.jp', BloodType=2 "
                        "WHERE ShopID=1 AND CustomerID=2"),
         {EncodeDate(1990, 6, 1)});
  f.Exec(QStringLiteral("UPDATE Customer SET Birthday=? WHERE ShopID=1 AND CustomerID=3"), {EncodeDate(2021, 1, 20)});
  // Both lines are in category 8 but differ in visit type and item: type 1 and item 31 for 1-1,
  // type 2 and item 32 for 1-2. The cases below tell the two customers apart by these.
  f.Exec(QStringLiteral("INSERT INTO Slip_I (ShopID, SlipID, \"No\", \"Date\", CategoryID, VisitTypeID, ItemID) "
                        "VALUES (1, 1, 1, ?, 8, 1, 31), (1, 2, 1, ?, 8, 2, 32)"),
         {EncodeDate(2026, 1, 5), EncodeDate(2026, 2, 1)});
  f.Exec(QStringLiteral("UPDATE Slip_T SET SetMenuID=21 WHERE ShopID=1 AND SlipID=2"));
  f.Exec(QStringLiteral("UPDATE Slip_V SET NextDate=? WHERE ShopID=1 AND SlipID=3"), {EncodeDate(2026, 4, 5)});
  // This date also falls in the April range searched below, and slip number 1 exists in shop 1
  // too. A join without ShopID would wrongly find 1-1 through it.
  f.Exec(QStringLiteral("UPDATE Slip_V SET NextDate=? WHERE ShopID=2 AND SlipID=1"), {EncodeDate(2026, 4, 10)});
  f.Exec(QStringLiteral("UPDATE Slip_R SET ReasonID=9 WHERE ShopID=1 AND SlipID=1"));
  f.Exec(QStringLiteral("UPDATE Slip_R SET CustomerTypeID=2 WHERE ShopID=1 AND SlipID=2"));
  // The category has to be in the list before the options are created, because the retail cases
  // only set EnabledItem and expect the default categories to give IN (8).
  ItemCategoryList->AddItem(TVesmarCategory::NewWithID(8, QStringLiteral("シャンプー")).release(), false);
  // The options hold plain pointers to these objects, so the vector owns them until the test ends.
  // Its growth moves the unique_ptrs but not the objects, and pointers handed out earlier stay
  // valid.
  std::vector<std::unique_ptr<TNumberedObject>> masters;
  auto master = [&masters](int id) {
    masters.push_back(TNumberedObject::NewWithID(id, QString()));
    return masters.back().get();
  };
  TNumberedObject* area = master(1);
  TNumberedObject* job = master(2);
  TNumberedObject* reason = master(3);
  TNumberedObject* rank = master(4);
  TNumberedObject* abc = master(5);
  TNumberedObject* band = master(6);
  TNumberedObject* visitReason = master(9);
  TNumberedObject* tech11 = master(11);
  TNumberedObject* item31 = master(31);
  TNumberedObject* item32 = master(32);
  TNumberedObject* set21 = master(21);
  // Switching the date range off removes the visit condition, so a case tests the customer's own
  // fields alone.
  const auto noDate = [](TCustomerSearchOption& o) { o.EnabledDate = false; };
  // The gap between the two dates takes out the stored value for no birthday, 1900-01-15, while
  // birthdays kept without their year, stored in 1800, still pass the first half.
  const QString guard = QStringLiteral("\nAND\n( ( C.Birthday<'1/1/1801') OR ( C.Birthday > '1/15/1900' ) )");
  const QString from = QStringLiteral("( C.CustomerKey IN (SELECT R.CustomerKey FROM \"Slip_R.db\" R");
  // The opening quote closes the end date left open by SqlDates, so this piece can only follow
  // that one directly. The same holds for tailI and tailTI.
  const QString tailT = QStringLiteral("' AND R.ShopID=T.ShopID AND R.SlipID=T.SlipID AND T.CategoryID IN (7)");
  const QString tailI = QStringLiteral("' AND R.ShopID=I.ShopID AND R.SlipID=I.SlipID AND I.CategoryID IN (8)");
  const QString tailTI = tailT + QStringLiteral(" AND R.ShopID=I.ShopID AND R.SlipID=I.SlipID AND I.CategoryID IN (8)");
  // The menu searches put the date range before the shop and claim conditions, the reverse of the
  // other forms, so they need a beginning of their own.
  const QString dateFirst = QStringLiteral(" WHERE R.\"Date\" BETWEEN '12/10/2025' AND '03/10/2026' AND ") + SqlP;

  const std::vector<SearchSqlCase> cases = {
      {"customer numbers from",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         noDate(o);
         // A 0 at either end leaves that end open: here the text has just the lower limit, and in
         // the next case just the upper one.
         o.CustomerIDInfo.Enabled = true, o.CustomerIDInfo.StartID = 1, o.CustomerIDInfo.EndID = 0;
       },
       SqlHead + SqlShop + "( C.CustomerID>=1)", {"1-1", "1-2", "1-3", "1-4"}},
      {"customer numbers up to, sex and blood type",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         noDate(o);
         o.CustomerIDInfo.Enabled = true, o.CustomerIDInfo.StartID = 0, o.CustomerIDInfo.EndID = 1;
         o.Sex = 1;
         o.BloodType = 1;
       },
       SqlHead + SqlShop + "( C.CustomerID<=1)\nAND\n(C.Sexuality=1)\nAND\n(C.BloodType=1)", {"1-1"}},
      {"area, job, reason, rank and ABC band",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         noDate(o);
         // The five conditions are joined by AND, and 1-1 is the one customer given these values.
         o.Area = area, o.Job = job, o.Reason = reason, o.CustomerRank = rank, o.ABCGeneration = abc;
       },
       SqlHead + SqlShop + "(C.AreaID=1)\nAND\n(C.JobID=2)\nAND\n(C.ReasonID=3)\nAND\n(C.RankID=4)\nAND\n(C.ABCGenerationID=5)",
       {"1-1"}},
      {"birthdays between two dates",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         noDate(o);
         o.BirthDayInfo.SearchType = 1;
         o.BirthDayInfo.StartDate = EncodeDate(1990, 1, 1), o.BirthDayInfo.EndDate = EncodeDate(1990, 12, 31);
       },
       SqlHead + SqlShop + "(C.BirthDay BETWEEN '01/01/1990' AND '12/31/1990')", {"1-2"}},
      {"a birth month leaves out the customers without a birthday",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         noDate(o);
         o.BirthDayInfo.SearchType = 2;
         // January finds 1-3, born on the 20th. The value for no birthday is a January date too,
         // so without the guard 1-4 would be found as well.
         o.BirthDayInfo.Month = 1;
       },
       SqlHead + SqlShop + "(Extract(MONTH FROM C.BirthDay)=1)" + guard, {"1-3"}},
      {"a month-day range takes a birthday kept without its year",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         noDate(o);
         o.BirthDayInfo.SearchType = 3;
         // Month and day become one number, month * 100 + day, so the range is 501 to 601. The
         // birthday of 1-1 gives 503 and that of 1-2 gives 601, which shows that the last day is
         // included; 1-3 gives 120.
         o.BirthDayInfo.StartMonth = 5, o.BirthDayInfo.StartDay = 1;
         o.BirthDayInfo.EndMonth = 6, o.BirthDayInfo.EndDay = 1;
       },
       SqlHead + SqlShop + "(Extract(MONTH FROM C.BirthDay)*100+EXTRACT(DAY FROM C.Birthday) BETWEEN 501 AND 601)" +
           guard,
       {"1-1", "1-2"}},
      {"an age band",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         noDate(o);
         o.AgeInfo.SearchType = 1;
         o.Generation = band;
       },
       SqlHead + SqlShop + "(C.GenerationID=6)", {"1-1"}},
      {"an age range, an age band left chosen",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         noDate(o);
         // SearchType decides which age criterion counts. The band is still set, yet GenerationID
         // is not in the expected text.
         o.AgeInfo.SearchType = 2;
         o.Generation = band;
         // On 2026-03-10 someone aged 39 was born on 1986-03-11 at the earliest, turning 40 the
         // next day, and someone aged 30 on 1996-03-10 at the latest.
         o.AgeInfo.StartAge = 30, o.AgeInfo.EndAge = 39;
       },
       SqlHead + SqlShop + "(C.BirthDay BETWEEN '03/11/1986' AND '03/10/1996')", {"1-2"}},
      {"a special age group",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         noDate(o);
         o.AgeInfo.SearchType = 3;
         o.AgeInfo.SpecialSearch = 1;
       },
       SqlHead + SqlShop + "(C.BirthDay BETWEEN '04/02/2020' AND '03/10/2026')", {"1-3"}},
      {"no mail address",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         noDate(o);
         // The typed "jiro" belongs to 1-2 but has no effect, because NotInputMail takes
         // precedence and asks for both fields to be empty.
         o.EnabledMail = true, o.NotInputMail = true, o.Mail = QStringLiteral("jiro");
       },
       SqlHead + SqlShop + "( (C.Email1 = '' ) AND ( C.Email2 = '' ) )", {"1-3", "1-4"}},
      {"any mail address",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         noDate(o);
         // Words made of blanks alone count as none, so one filled field is enough. The address of
         // 1-2 is in Email2, which is why the two tests are joined by OR.
         o.EnabledMail = true, o.Mail = QStringLiteral("  ");
       },
       SqlHead + SqlShop + "( (C.Email1 <> '' ) OR ( C.Email2 <> '' ) )", {"1-1", "1-2"}},
      {"words of a mail address and of the address are bound",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         noDate(o);
         o.EnabledMail = true, o.Mail = QStringLiteral(" example ");
         // The words span both address fields: joined with a blank, they contain "港区 六本木", which
         // neither field holds alone. The mail word fits 1-2 too, so the address decides.
         o.Address = QStringLiteral("港区 六本木");
       },
       SqlHead + SqlShop + "( C.Address1+\" \"+C.Address2 LIKE :SEARCHADDRESS ESCAPE '\\')\nAND\n( C.Email1 + \" \" + C.Email2 LIKE :SEARCHMAIL ESCAPE '\\')",
       {"1-1"}},
      {"retail categories (form 2)",
       [&](TSearchFolder&, TCustomerSearchOption& o) { o.EnabledItem = true; },
       SqlHead + SqlShop + from + ",\"Slip_I.db\" I WHERE " + SqlP + SqlDates + tailI + ") )", {"1-1", "1-2"}},
      {"technique categories (form 3)",
       [&](TSearchFolder&, TCustomerSearchOption& o) { o.EnabledTech = true; },
       SqlHead + SqlShop + from + ",\"Slip_T.db\" T WHERE " + SqlP + SqlDates + tailT + ") )", {"1-2"}},
      {"both categories (form 4)",
       [&](TSearchFolder&, TCustomerSearchOption& o) { o.EnabledTech = o.EnabledItem = true; },
       SqlHead + SqlShop + from + ",\"Slip_T.db\" T,\"Slip_I.db\" I WHERE " + SqlP + SqlDates + tailTI + ") )",
       {"1-2"}},
      {"some visit types with retail categories (form 6)",
       [&](TSearchFolder& f, TCustomerSearchOption& o) {
         o.VisitTypes.Clear();
         o.VisitTypes.Add(f.Cut);
         o.EnabledItem = true;
       },
       SqlHead + SqlShop + from + ",\"Slip_I.db\" I WHERE " + SqlP + SqlDates + tailI + " AND I.VisitTypeID IN (1)) )",
       {"1-1"}},
      {"some visit types with both categories (form 8)",
       [&](TSearchFolder& f, TCustomerSearchOption& o) {
         o.VisitTypes.Clear();
         o.VisitTypes.Add(f.Color);
         // The visit type is compared on the technique line only; the retail line just has to
         // belong to the same slip.
         o.EnabledTech = o.EnabledItem = true;
       },
       SqlHead + SqlShop + from + ",\"Slip_T.db\" T, \"Slip_I.db\" I WHERE " + SqlP + SqlDates + tailTI +
           " AND T.VisitTypeID IN (2)) )",
       {"1-2"}},
      {"claims by a staff member without nomination",
       [&](TSearchFolder& f, TCustomerSearchOption& o) {
         // NamedType 2 asks for slips whose NamedStaffID is NULL, as on the claim of 1-4. The
         // claim condition appears twice in the expected text, once in the common part and once at
         // the end.
         o.IsClaim = true;
         o.Staff = f.Staff3;
         o.NamedType = 2;
       },
       SqlHead + SqlShop + from + " WHERE R.CustomerShopID=1 AND R.ShopID=1 AND R.IsClaim=true AND " + SqlDates +
           "' AND R.StaffID=3 AND R.NamedStaffID IS NULL AND R.IsClaim=true) )",
       {"1-4"}},
      {"some customer types, a staff member in any role",
       [&](TSearchFolder& f, TCustomerSearchOption& o) {
         o.CustomerTypes.Clear();
         // The type is read from the slip, not from the customer. The colour slip of 1-2 was given
         // type 2 above and is also the one with staff 5.
         o.CustomerTypes.Add(CustomerTypeList->FindByID(2));
         o.Staff = f.Staff5;
       },
       SqlHead + SqlShop + from + " WHERE " + SqlP + SqlDates + "' AND R.StaffID=5 AND R.CustomerTypeID IN (2)) )",
       {"1-2"}},
      {"a retail menu",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         o.VisitDetailType = 1;
         o.ItemMenus.Add(item31);
       },
       SqlHead + SqlShop + from + ",\"Slip_I.db\" I" + dateFirst +
           "R.ShopID=I.ShopID AND R.SlipID=I.SlipID AND I.ItemID IN (31)  ) )",
       {"1-1"}},
      {"a technique menu and a retail menu must both match",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         o.VisitDetailType = 1;
         // Each menu list gets its own subquery, so the technique and the retail item may come
         // from different visits. Numbers within one list are alternatives. 1-1 bought item 31 but
         // has no technique line and drops out.
         o.TechMenus.Add(tech11);
         o.ItemMenus.Add(item31);
         o.ItemMenus.Add(item32);
       },
       SqlHead + SqlShop + from + ", \"Slip_T.db\" T" + dateFirst +
           "R.ShopID=T.ShopID AND R.SlipID=T.SlipID AND T.TechID IN (11)  ) )\nAND\n" + from + ",\"Slip_I.db\" I" +
           dateFirst + "R.ShopID=I.ShopID AND R.SlipID=I.SlipID AND I.ItemID IN (31,32)  ) )",
       {"1-2"}},
      {"a set menu at the visited shop",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         o.VisitDetailType = 2;
         o.SetMenus.Add(set21);
       },
       SqlHead + SqlShop + from + dateFirst +
           "R.SlipID IN(SELECT T.SlipID FROM \"Slip_T.db\" T WHERE T.ShopID=1 AND T.\"Date\" BETWEEN '12/10/2025' AND "
           "'03/10/2026' AND T.SetMenuID IN (21))) )",
       {"1-2"}},
      {"a set menu in any shop",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         // Without a visited shop, the inner query has to tie T.ShopID to R.ShopID, since slip
         // numbers repeat between shops.
         o.VisitedShop = nullptr;
         o.VisitDetailType = 3;
         o.SetMenus.Add(set21);
       },
       SqlHead + SqlShop + from +
           " WHERE R.\"Date\" BETWEEN '12/10/2025' AND '03/10/2026' AND R.CustomerShopID=1 AND R.IsClaim=false AND "
           "R.SlipID IN(SELECT T.SlipID FROM \"Slip_T.db\" T WHERE T.ShopID=R.ShopID AND T.\"Date\" BETWEEN "
           "'12/10/2025' AND '03/10/2026' AND T.SetMenuID IN (21))) )",
       {"1-2"}},
      {"a next visit planned; a slip of another shop with the same number does not count",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         // The condition is added to the usual visit condition, so a visit in the period is needed
         // as well. 1-2 meets both, with the next visit on 2026-04-05 noted on slip 3.
         o.NextDayInfo.Enabled = true;
         o.NextDayInfo.StartDate = EncodeDate(2026, 4, 1), o.NextDayInfo.EndDate = EncodeDate(2026, 4, 30);
       },
       SqlHead + SqlShop + SqlVisit + "\nAND\n" + from + ",\"Slip_V.db\" V WHERE " + SqlP +
           " V.\"NextDate\" BETWEEN '04/01/2026' AND '04/30/2026' AND R.ShopID=V.ShopID AND R.SlipID=V.SlipID ) )",
       {"1-2"}},
      {"a visit reason",
       [&](TSearchFolder&, TCustomerSearchOption& o) { o.VisitReason = visitReason; },
       SqlHead + SqlShop + SqlVisit +
           "\nAND\n( C.CustomerKey IN (SELECT R_REASON.CustomerKey FROM \"Slip_R.db\" R_REASON WHERE "
           "R_REASON.CustomerShopID=1 AND R_REASON.ShopID=1 AND R_REASON.\"Date\" BETWEEN '12/10/2025' AND "
           "'03/10/2026' AND R_REASON.ReasonID=9) )",
       {"1-1"}},
      {"visit count at most",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         o.VisitCountInfo.Enabled = true;
         // CompareType 1 means at most and 2 exactly. Customers with no visit in the period are
         // not found by "at most 1", because the visit condition still applies.
         o.VisitCountInfo.CompareType = 1, o.VisitCountInfo.Count = 1;
       },
       SqlHead + SqlShop + SqlVisit +
           "\nAND\n( C.CustomerKey IN ( SELECT P1.CustomerKey FROM \"~cust_ser_pre_01.db\" P1 WHERE P1.ShopID=1 "
           "AND P1.CNT<=1 ) )",
       {"1-1"}},
      {"visit count exactly",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         o.VisitCountInfo.Enabled = true;
         o.VisitCountInfo.CompareType = 2, o.VisitCountInfo.Count = 2;
       },
       SqlHead + SqlShop + SqlVisit +
           "\nAND\n( C.CustomerKey IN ( SELECT P1.CustomerKey FROM \"~cust_ser_pre_01.db\" P1 WHERE P1.ShopID=1 "
           "AND P1.CNT=2 ) )",
       {"1-2"}},
      {"introductions counted over every shop",
       [&](TSearchFolder&, TCustomerSearchOption& o) {
         // With no shop chosen, the ShopID condition on the introduction table disappears together
         // with the one on the customer.
         o.Shop = o.VisitedShop = nullptr;
         noDate(o);
         o.IntroduceInfo.Enabled = true;
         o.IntroduceInfo.IntroduceCount = 2;
       },
       QStringLiteral("SELECT C.* FROM \"Customer.db\" C\nWHERE C.CustomerID>0 AND \n( C.CustomerKey IN ( SELECT "
                      "Intro.CustomerKey FROM \"~cust_intro.db\" Intro WHERE Intro.IntroduceCount>=2 ) )"),
       {"1-1"}},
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

  // A search run again after its typed words were cleared binds none of them.
  auto o = TCustomerSearchOption::New();
  o->EnabledDate = false;
  o->Memo = QStringLiteral("O'Brien");
  EXPECT_EQ(Run(*o), std::set<QString>{"1-1"});
  // The same option is used again, so statement and parameters must both be built anew; a leftover
  // parameter would have no placeholder. The shop condition remains, which gives the four
  // customers of shop 1.
  o->Memo.clear();
  std::set<QString> keys;
  ASSERT_NO_THROW(keys = Run(*o));
  EXPECT_EQ(keys.size(), 4u);
}

}  // namespace vesmar::test
