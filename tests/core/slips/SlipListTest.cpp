// Slip lists: the browsing cursor, date bounds over non-claim slips, sorting by day.

#include "ModelFixture.h"

#include "core/model/VesmarSlipClasses.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

class SlipListTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    AddShop(1, QStringLiteral("本店"));
    AddVisitType(1, QStringLiteral("美容"));
  }
  TVesmarSlip* Add(TVesmarSlipList& list, int id, TDateTime date, bool claim = false) {
    auto slip = TVesmarSlip::NewWithID(id, QString());
    slip->SetDate(date);
    slip->VisitTypes()->GetItem(0)->IsClaim = claim;
    TVesmarSlip* raw = slip.release();
    list.AddItem(raw, false);
    return raw;
  }
};

TEST_F(SlipListTest, Cursor) {
  TVesmarSlipList list(true);
  list.First();
  EXPECT_TRUE(list.Bof);
  EXPECT_EQ(list.Current, nullptr);
  EXPECT_EQ(list.CurrentIndex, -1);  // left as it was
  list.CurrentIndex = 5;
  list.First();
  EXPECT_EQ(list.CurrentIndex, 5);
  list.Last();
  EXPECT_TRUE(list.Eof);
  EXPECT_EQ(list.Current, nullptr);

  TVesmarSlip* a = Add(list, 1, EncodeDate(2024, 1, 1));
  TVesmarSlip* b = Add(list, 2, EncodeDate(2024, 1, 2));
  TVesmarSlip* c = Add(list, 3, EncodeDate(2024, 1, 3));
  list.First();
  EXPECT_EQ(list.Current, a);
  EXPECT_FALSE(list.Eof);
  list.Next();
  EXPECT_EQ(list.Current, b);
  list.Next();
  list.Next();  // past the last
  EXPECT_TRUE(list.Eof);
  EXPECT_EQ(list.Current, nullptr);
  EXPECT_EQ(list.CurrentIndex, -1);
  list.Prior();  // after Eof: the last one again
  EXPECT_EQ(list.Current, c);
  EXPECT_FALSE(list.Eof);
  list.Prior();
  list.Prior();
  EXPECT_EQ(list.Current, a);
  list.Prior();  // before the first
  EXPECT_TRUE(list.Bof);
  EXPECT_EQ(list.Current, nullptr);
  EXPECT_EQ(list.CurrentIndex, -1);

  list.SetCurrent(b);
  EXPECT_EQ(list.CurrentIndex, 1);
  EXPECT_FALSE(list.Bof);
  list.SetCurrent(a);  // the first slip is a current slip too
  EXPECT_EQ(list.Current, a);
  EXPECT_EQ(list.CurrentIndex, 0);
  TVesmarSlip* d = Add(list, 4, EncodeDate(2024, 1, 4));  // a change keeps it
  EXPECT_EQ(list.Current, a);
  list.Remove(d);
  auto stranger = TVesmarSlip::New();
  list.SetCurrent(stranger.get());
  EXPECT_EQ(list.Current, nullptr);
  EXPECT_EQ(list.CurrentIndex, -1);

  // The cursor never keeps a slip the list freed.
  list.SetCurrent(c);
  list.Remove(c);
  EXPECT_EQ(list.Current, nullptr);
  list.SetCurrent(a);
  list.Clear();
  EXPECT_EQ(list.Current, nullptr);
  EXPECT_EQ(list.CurrentIndex, -1);

  // a list of one: Last is its slip
  TVesmarSlip* only = Add(list, 9, EncodeDate(2024, 2, 1));
  list.Last();
  EXPECT_EQ(list.Current, only);
  EXPECT_FALSE(list.Eof);
}

TEST_F(SlipListTest, DateBoundsSortingAndSearch) {
  FixedClock clock(EncodeDateTime(2024, 5, 10, 12, 0, 0, 0));
  TVesmarSlipList list(true);
  EXPECT_EQ(list.GetDateBound(0), 0);
  EXPECT_EQ(list.GetDateBound(1), EncodeDate(2024, 5, 10));
  Add(list, 1, EncodeDate(2024, 6, 1));
  Add(list, 2, EncodeDate(2024, 7, 1));
  EXPECT_EQ(list.GetDateBound(1), EncodeDate(2024, 5, 10));  // never later than today
  EXPECT_EQ(list.GetDateBound(0), EncodeDate(2024, 7, 1));
  Add(list, 3, EncodeDate(2023, 1, 1), true);  // claim slips do not count
  Add(list, 4, EncodeDate(2025, 1, 1), true);
  EXPECT_EQ(list.GetDateBound(1), EncodeDate(2024, 5, 10));
  EXPECT_EQ(list.GetDateBound(0), EncodeDate(2024, 7, 1));
  Add(list, 5, EncodeDate(2024, 2, 1) + 0.9);
  EXPECT_EQ(list.GetDateBound(1), EncodeDate(2024, 2, 1) + 0.9);

  list.SortByDate(false);
  EXPECT_EQ(list.GetIDCommaText(), QStringLiteral("3,5,1,2,4"));
  list.SortByDate(true);
  EXPECT_EQ(list.GetIDCommaText(), QStringLiteral("4,2,1,5,3"));

  auto customer = TCustomer::NewWithID(77, QString());
  list.GetItem(2)->AssignCustomer(customer.get());
  EXPECT_EQ(list.FindByCustomerID(77), list.GetItem(2));
  EXPECT_EQ(list.FindByCustomerID(0), list.GetItem(0));  // the shop customer's copy
  EXPECT_EQ(list.FindByCustomerID(78), nullptr);
}

}  // namespace
}  // namespace vesmar::test
