// The search result object and the stored results of Ser_Res.db.
#include "SearchFolder.h"

#include "customers/search/VesmarSearch.h"

namespace vesmar::test {
namespace {

TEST(SearchResultObjectTest, CountKeepListAndOwnCopies) {
  auto r = TCustomerSearchResult::New();
  EXPECT_EQ(r->GetCount(), 0);
  EXPECT_TRUE(r->StoreResult);
  r->StoreResult = false;
  r->SetKeepList(true);
  EXPECT_TRUE(r->StoreResult);
  r->SetKeepList(false);
  EXPECT_TRUE(r->StoreResult);
  auto c = TCustomer::New();
  c->SetID(4);
  r->Customers()->Add(c.release());
  r->SetCaption(QStringLiteral("結果"));
  auto copy = TCustomerSearchResult::New();
  copy->Assign(r.get());
  r.reset();
  ASSERT_EQ(copy->Customers()->Count(), 1);
  EXPECT_EQ(copy->Customers()->GetItem(0)->ID(), 4);
  EXPECT_EQ(copy->GetCount(), 1);
  EXPECT_EQ(copy->GetCaption(), QStringLiteral("結果"));
  EXPECT_FALSE(copy->Loaded);
  EXPECT_FALSE(TCustomerSearchResult::New()->KeepList());

  // Assigning replaces the list; a result assigned to itself keeps its customers; a plain
  // object gives its caption only.
  auto other = TCustomerSearchResult::New();
  for (int id : {7, 8}) {
    auto k = TCustomer::New();
    k->SetID(id);
    other->Customers()->Add(k.release());
  }
  other->Assign(copy.get());
  ASSERT_EQ(other->Customers()->Count(), 1);
  EXPECT_EQ(other->Customers()->GetItem(0)->ID(), 4);
  copy->Assign(copy.get());
  EXPECT_EQ(copy->Customers()->Count(), 1);
  auto plain = TNumberedObject::New();
  plain->SetCaption(QStringLiteral("別名"));
  copy->Assign(plain.get());
  EXPECT_EQ(copy->GetCaption(), QStringLiteral("別名"));
  EXPECT_EQ(copy->Customers()->Count(), 1);
  // A counted result of none is none, whatever the list still holds.
  copy->Count = 0;
  EXPECT_EQ(copy->GetCount(), 0);
}

class SearchStoredTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int id : {1, 2, 3}) f.AddCustomer(1, id);
    f.AddCustomer(2, 1);
    f.AddSlip({1, 1, EncodeDate(2026, 2, 1), 1, 2});
  }
  void StoreRow(int shopID, int searchID, const QString& result, bool storeResult = true) {
    f.Exec(QStringLiteral("INSERT INTO Ser_Res (ShopID, SearchID, Caption, StoreResult, \"Option\", \"Result\", "
                          "ResultCount) VALUES (?, ?, ?, ?, '', ?, 9)"),
           {shopID, searchID, QStringLiteral("保存%1").arg(searchID), storeResult ? 1 : 0, result});
  }
  TSearchFolder f;
};

// The bulk deletion removes exactly the customers its statement selects, after a copy of
// them into the backup table.
TEST_F(SearchStoredTest, BulkDeletionKeepsACopyOfTheDeleted) {
  const QStringList sql{QStringLiteral("SELECT * FROM \"Customer.db\" C WHERE C.ShopID = :SHOP AND C.CustomerID >= 2")};
  EXPECT_EQ(f.Module()->DeleteCustomersBySQL(sql, QStringLiteral("~DeletedCustomers.db"), {{QStringLiteral("SHOP"), 1}}), 2);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT GROUP_CONCAT(ShopID || '-' || CustomerID) FROM Customer WHERE CustomerID > 0")).toString(),
            QStringLiteral("1-1,2-1"));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM \"~DeletedCustomers\"")).toInt(), 2);
}

// A result of an all-shops search stores without a customer shop; ranks are set only on a
// customer that exists and cleared per shop, or everywhere for no shop (or shop 0).
TEST_F(SearchStoredTest, AllShopResultsAndRanks) {
  auto all = TCustomerSearchResult::New();
  all->Option()->Shop = nullptr;
  const int id = f.Module()->SaveSearchResult(all.get());
  ASSERT_GT(id, 0);
  EXPECT_TRUE(f.Value(QStringLiteral("SELECT CustomerShopID FROM Ser_Res WHERE SearchID=?"), {id}).isNull());

  auto rank = TNumberedObject::NewWithID(4, QStringLiteral("ゴールド"));
  auto known = TCustomer::New();
  known->SetID(2);
  known->Shop = f.Shop1;
  EXPECT_TRUE(f.Module()->SetCustomerRank(known.get(), rank.get()));
  auto unknown = TCustomer::New();
  unknown->SetID(77);
  unknown->Shop = f.Shop1;
  EXPECT_FALSE(f.Module()->SetCustomerRank(unknown.get(), rank.get()));
  const auto ranked = [this] {
    return f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE RankID = 4")).toInt();
  };
  f.Exec(QStringLiteral("UPDATE Customer SET RankID = 4"));
  f.Module()->ClearCustomerRanks(f.Shop2);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE RankID = 4 AND ShopID = 2")).toInt(), 0);
  EXPECT_GT(ranked(), 0);
  auto head = TShop::NewWithID(0, QStringLiteral("本部"));
  f.Module()->ClearCustomerRanks(head.get());
  EXPECT_EQ(ranked(), 0);
}

TEST_F(SearchStoredTest, NumberingRewritingAndListing) {
  for (int id : {1, 2, 5}) StoreRow(1, id, QString());
  StoreRow(2, 9, QString());
  auto r = TCustomerSearchResult::New();
  r->SetCaption(QStringLiteral("新しい結果"));
  EXPECT_EQ(f.Module()->SaveSearchResult(r.get()), 6);
  EXPECT_EQ(r->ID(), 6);
  r->Memo = QStringLiteral("メモ");
  EXPECT_EQ(f.Module()->SaveSearchResult(r.get()), 6);  // the same row rewritten
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Ser_Res WHERE ShopID=1 AND SearchID=6")).toInt(), 1);

  TCustomerSearchResultList list;
  ASSERT_EQ(f.Module()->LoadSearchResultList(&list), 4);  // shop 2's result is not listed
  EXPECT_EQ(list[3]->ID(), 6);
  EXPECT_EQ(list[0]->GetCount(), 9);  // the stored count, customers not loaded
  EXPECT_EQ(list[0]->Customers()->Count(), 0);

  auto other = TCustomerSearchResult::New();
  EXPECT_FALSE(f.Module()->LoadSearchResult(9, other.get(), true));  // another shop's
  other->SetID(9);
  EXPECT_EQ(f.Module()->DeleteSearchResult(other.get()), -1);
  EXPECT_EQ(f.Module()->DeleteSearchResult(r.get()), 0);
  EXPECT_EQ(f.Module()->LoadSearchResultList(&list), 3);
}

TEST_F(SearchStoredTest, FixedListsAndConditionsReadBack) {
  // A fixed list: the numbers come back as the statement returns them.
  auto r = TCustomerSearchResult::New();
  for (int id : {3, 1}) {
    auto c = TCustomer::New();
    c->SetID(id);
    r->Customers()->Add(c.release());
  }
  r->Loaded = true;
  const int id = f.Module()->SaveSearchResult(r.get());
  EXPECT_EQ(f.Value(QStringLiteral("SELECT \"Result\" FROM Ser_Res WHERE SearchID=?"), {id}).toString(),
            QStringLiteral("3\r\n1"));
  auto back = TCustomerSearchResult::New();
  ASSERT_TRUE(f.Module()->LoadSearchResult(id, back.get(), false));
  EXPECT_FALSE(back->Loaded);
  EXPECT_EQ(back->Customers()->Count(), 0);
  ASSERT_TRUE(f.Module()->LoadSearchResult(id, back.get(), true));
  EXPECT_TRUE(back->Loaded);
  EXPECT_EQ(back->Customers()->Count(), 2);

  // An empty fixed list selects with -1; text that is no number never reaches the statement.
  StoreRow(1, 20, QString());
  StoreRow(1, 21, QStringLiteral("2\r\n1) OR (1=1\r\n 3 "));
  ASSERT_TRUE(f.Module()->LoadSearchResult(20, back.get(), true));
  EXPECT_EQ(back->Customers()->Count(), 0);
  ASSERT_TRUE(f.Module()->LoadSearchResult(21, back.get(), true));
  EXPECT_EQ(back->Customers()->Count(), 2);  // 2 and 3; the stray line is dropped

  // A condition only: run again when read back.
  auto cond = TCustomerSearchResult::New();
  cond->StoreResult = false;
  const int condID = f.Module()->SaveSearchResult(cond.get());
  EXPECT_TRUE(f.Value(QStringLiteral("SELECT \"Result\" FROM Ser_Res WHERE SearchID=?"), {condID}).isNull());
  ASSERT_TRUE(f.Module()->LoadSearchResult(condID, back.get(), true));
  ASSERT_EQ(back->Customers()->Count(), 1);
  EXPECT_EQ(back->Customers()->GetItem(0)->ID(), 2);
  EXPECT_FALSE(back->StoreResult);
}

}  // namespace
}  // namespace vesmar::test
