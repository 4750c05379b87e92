// Follow-up rows and ranking rows of customers against a set "today".

#include "core/model/CustomerExInfoClasses.h"
#include "core/model/ShopClasses.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// The caller owns the result until it calls release() to hand the customer to a follow-up row.
std::unique_ptr<TCustomer> NewCustomer(int id, const char* family, const char* first) {
  auto c = TCustomer::New();
  c->SetID(id);
  c->FamilyName = QString::fromUtf8(family);
  c->FirstName = QString::fromUtf8(first);
  return c;
}

TEST(CustomerFollowUp, RowTakesTheCustomersNumberAndName) {
  auto row = TCustomerExInfo::NewForCustomer(NewCustomer(25, "山田", "花子").release());
  // The row was given no number of its own; the 25 comes from its customer, so replacing the
  // customer also changes the row's ID.
  EXPECT_EQ(row->ID(), 25);
  EXPECT_EQ(row->GetCaption(), QStringLiteral("山田 花子"));
  EXPECT_EQ(row->ActionID, 0);
  EXPECT_EQ(row->ActionText, QString());
  EXPECT_EQ(row->ActionDate, 0);
  // another customer replaces (and frees) the first
  row->SetCustomer(NewCustomer(26, "佐藤", "").release());
  EXPECT_EQ(row->ID(), 26);
  // The space between the names stays even when the first name is empty.
  EXPECT_EQ(row->GetCaption(), QStringLiteral("佐藤 "));
  // a copy has a customer of its own
  row->VisitDate = EncodeDate(2024, 3, 1);
  auto copy = TCustomerExInfo::New();
  copy->Assign(row.get());
  ASSERT_NE(copy->Customer(), nullptr);
  // Each row frees its customer, so a copy that shared the pointer would lead to a double free.
  // The names must match while the addresses differ.
  EXPECT_NE(copy->Customer(), row->Customer());
  EXPECT_EQ(copy->Customer()->FamilyName, QStringLiteral("佐藤"));
  EXPECT_EQ(copy->VisitDate, row->VisitDate);
  EXPECT_EQ(copy->ID(), 26);
}

// State 1 means the latest visit falls on a later day than this one, and it wins over an overdue
// next date. Otherwise state 2 means the next date lies on a day before today, and 0 covers the
// rest. Days are compared, not elapsed time: 29 February 15:00 to 1 March 0:00 is only nine hours
// but counts as a new visit, while 10:00 to 18:00 on one day does not.
TEST(CustomerFollowUp, DateStateAndCounts) {
  // The clock stands at 9:30, so the row with yesterday 14:24 (today - 1 + 0.6) is less than 24
  // hours old and still has to be overdue.
  FixedClock clock(EncodeDateTime(2024, 5, 20, 9, 30, 0, 0));
  const TDateTime today = EncodeDate(2024, 5, 20);
  struct Row {
    const char* Name;
    TDateTime Visit, Next, LastVisit;
    int State;
  } rows[] = {
      {"came again later, whatever the next date", EncodeDate(2024, 3, 1), today + 30,
       EncodeDate(2024, 4, 10), 1},
      {"came again, next date overdue too", EncodeDate(2024, 3, 1), today - 30, EncodeDate(2024, 4, 10), 1},
      {"latest visit is this one, next date yesterday", EncodeDate(2024, 3, 1), today - 1,
       EncodeDate(2024, 3, 1), 2},
      {"a later time on the same day is no new visit", EncodeDateTime(2024, 3, 1, 10, 0, 0, 0), today - 1,
       EncodeDateTime(2024, 3, 1, 18, 0, 0, 0), 2},
      {"an afternoon visit the day before the latest", EncodeDateTime(2024, 2, 29, 15, 0, 0, 0), today + 10,
       EncodeDate(2024, 3, 1), 1},
      {"next date yesterday afternoon is overdue", EncodeDate(2024, 3, 1), today - 1 + 0.6, EncodeDate(2024, 3, 1),
       2},
      {"next date today is not overdue", EncodeDate(2024, 3, 1), today + 0.9, EncodeDate(2024, 3, 1), 0},
      {"next date to come", EncodeDate(2024, 3, 1), today + 10, EncodeDate(2024, 3, 1), 0},
  };
  TCustomerExInfoList list;
  int id = 1;
  for (const Row& r : rows) {
    // IDs run from 1 in table order, so the lookup of ID 3 further down finds the third row, whose
    // state is 2.
    auto row = TCustomerExInfo::NewForCustomer(NewCustomer(id++, "顧客", "").release());
    row->VisitDate = r.Visit;
    row->NextDate = r.Next;
    row->LastVisitDate = r.LastVisit;
    EXPECT_EQ(row->GetDateState(), r.State) << r.Name;
    // The row is handed to the list last, because the local pointer is empty after release().
    list.Add(row.release());
  }
  // The three counts add up to the eight rows of the table, and a state that no row has counts as
  // 0.
  EXPECT_EQ(list.CountByDateState(0), 2);
  EXPECT_EQ(list.CountByDateState(1), 3);
  EXPECT_EQ(list.CountByDateState(2), 3);
  EXPECT_EQ(list.CountByDateState(3), 0);
  ASSERT_NE(list.FindByID(3), nullptr);
  EXPECT_EQ(FOUND(list.FindByID(3))->GetDateState(), 2);
  EXPECT_EQ(list.FindByID(99), nullptr);
}

// Averages divide by the visits, but the cycle divides the whole days between first and last visit
// by one less. With three visits, 7000 / 3 = 2333.3333 (raw 23333333), and 1 January to 1 March
// 2024 is 60 days, so the cycle is 60 / 2 = 30. No visits must give zeros, not a division by zero,
// even with sales and dates set.
TEST(CustomerRanking, AveragesAndCycle) {
  struct Row {
    const char* Name;
    int Visits;
    Currency Tech, Item;
    TDateTime Min, Max;
    Currency AvgTech, AvgItem, Avg;
    float Cycle;
  } rows[] = {
      {"no visits", 0, Currency(10000), Currency(500), EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 1),
       Currency(), Currency(), Currency(), 0},
      {"three visits, 10,000 of sales", 3, Currency(7000), Currency(3000), EncodeDate(2024, 1, 1),
       EncodeDate(2024, 3, 1), Currency::FromRaw(23333333), Currency(1000), Currency::FromRaw(33333333), 30},
      {"one visit", 1, Currency(4000), Currency(), EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 1),
       Currency(4000), Currency(), Currency(4000), 0},
      {"fractions of a day dropped", 2, Currency(), Currency(), EncodeDate(2024, 1, 1),
       EncodeDateTime(2024, 1, 8, 20, 0, 0, 0), Currency(), Currency(), Currency(), 7},
      {"refunds keep their sign", 2, Currency(-3001), Currency(), 0, 0, Currency::FromRaw(-15005000),
       Currency(), Currency::FromRaw(-15005000), 0},
  };
  for (const Row& r : rows) {
    auto item = TCustomerRankingItem::New();
    item->VisitCount = r.Visits;
    item->TechSales = r.Tech;
    item->ItemSales = r.Item;
    item->MinDate = r.Min;
    item->MaxDate = r.Max;
    EXPECT_EQ(item->GetTotalSales(), r.Tech + r.Item) << r.Name;
    EXPECT_EQ(item->GetAverageTechSales(), r.AvgTech) << r.Name;
    EXPECT_EQ(item->GetAverageItemSales(), r.AvgItem) << r.Name;
    EXPECT_EQ(item->GetAverageSales(), r.Avg) << r.Name;
    EXPECT_FLOAT_EQ(item->GetAverageCycle(), r.Cycle) << r.Name;
  }
}

TEST(CustomerRanking, RowIsACustomerAndCopiesThroughTheList) {
  // Declared before the row and the list, so it is destroyed after both; they hold only a plain
  // pointer to it.
  auto staff = TStaff::NewWithID(4, QStringLiteral("担当"));
  auto item = TCustomerRankingItem::New();
  item->SetID(12);
  item->FamilyName = QStringLiteral("鈴木");
  item->Staff = staff.get();
  item->VisitCount = 5;
  item->NamedSales = Currency(1200);
  item->TotalMaxDate = EncodeDate(2024, 4, 1);
  ASSERT_NE(item->Menus(), nullptr);
  EXPECT_FALSE(item->Menus()->OwnsObjects());
  EXPECT_EQ(item->Menus()->Count(), 0);
  TCustomerRankingItemList list;  // an owning list adds a copy of the row's own class
  list.AddItem(item.get(), true);
  ASSERT_EQ(list.Count(), 1);
  TCustomerRankingItem* copy = list.GetItem(0);
  // The row stays with its local owner while the list owns the copy, so they must be two objects.
  EXPECT_NE(copy, item.get());
  // A copy made as a plain TCustomer would lack the ranking fields checked next.
  EXPECT_EQ(copy->ClassName(), QStringLiteral("TCustomerRankingItem"));
  EXPECT_EQ(copy->VisitCount, 5);
  EXPECT_EQ(copy->NamedSales, Currency(1200));
  EXPECT_EQ(copy->TotalMaxDate, EncodeDate(2024, 4, 1));
  // Unlike a follow-up row's customer, the staff member is not duplicated: row and copy point to
  // the same one.
  EXPECT_EQ(copy->Staff, staff.get());
  EXPECT_EQ(copy->FamilyName, QStringLiteral("鈴木"));
  EXPECT_EQ(list.FindByID(12), copy);
}

}  // namespace
}  // namespace vesmar::test
