// The ranking work tables and items, and the visit queries of the lists by staff.
#include "SearchFolder.h"

#include "core/model/CustomerExInfoClasses.h"

#include <QGuiApplication>

namespace vesmar::test {
namespace {

class RankingDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.AddCustomer(1, 1);
    f.AddCustomer(1, 2);
    f.AddCustomer(1, 3);
    f.AddCustomer(1, 4, 1, 1);
    f.AddCustomer(1, 5, 1, 1);
    SearchSlip exclusive{1, 1, EncodeDate(2026, 2, 1), 1, 1};
    exclusive.TaxType = 1, exclusive.TaxRate = 0.08, exclusive.TechSales = 10000;
    f.AddSlip(exclusive);
    SearchSlip a{1, 2, EncodeDate(2026, 3, 1), 1, 2};
    a.StaffID = 3, a.NamedStaffID = 0, a.TechSales = 5000;
    SearchSlip b = a;
    b.SlipID = 3, b.StaffID = 5, b.NamedStaffID = 3;
    SearchSlip earlier = a;
    earlier.SlipID = 4, earlier.StaffID = 9, earlier.Date = EncodeDate(2026, 1, 15);
    f.AddSlip(a);
    f.AddSlip(b);
    f.AddSlip(earlier);
    SearchSlip untaxed{1, 5, EncodeDate(2026, 2, 2), 1, 3};
    untaxed.TaxType = 0, untaxed.TechSales = 1000;
    f.AddSlip(untaxed);
    f.AddSlip({1, 6, EncodeDate(2025, 5, 1), 1, 3});  // before the period: all-time only
  }
  TCustomerRankingItem* Item(TCustomerRankingItemList& list, int id) {
    for (int i = 0; i < list.Count(); ++i)
      if (list.GetItem(i)->ID() == id) return list.GetItem(i);
    return nullptr;
  }
  TSearchFolder f;
};

TEST_F(RankingDataTest, TaxNominatedSalesAndLastStaff) {
  ASSERT_TRUE(f.Module()->BuildRankingTables(1, 0, EncodeDate(2026, 1, 1), SearchToday, false));
  TCustomerRankingItemList list;
  ASSERT_EQ(f.Module()->LoadRankingItems(&list, nullptr, false), 3);
  TCustomerRankingItem* one = Item(list, 1);
  TCustomerRankingItem* two = Item(list, 2);
  TCustomerRankingItem* three = Item(list, 3);
  ASSERT_TRUE(one && two && three);
  EXPECT_EQ(one->TechSales.ToDouble(), 10800);  // tax type 1: amount * 1.08
  EXPECT_EQ(one->NamedSales.ToDouble(), 0);     // nobody nominated
  EXPECT_EQ(one->IntroduceCount, 2);
  EXPECT_EQ(three->TechSales.ToDouble(), 1000);  // no tax: as stored
  EXPECT_EQ(three->VisitCount, 1);
  EXPECT_EQ(three->TotalVisitCount, 2);
  EXPECT_EQ(two->VisitCount, 3);
  EXPECT_EQ(two->NamedSales.ToDouble(), 5000);  // NamedStaffID 0 is nobody
  ASSERT_NE(two->Staff, nullptr);
  EXPECT_EQ(two->Staff->ID(), 5);  // the highest staff of the last day
  EXPECT_EQ(two->MaxDate, EncodeDate(2026, 3, 1));
  EXPECT_EQ(two->MinDate, EncodeDate(2026, 1, 15));
}

TEST_F(RankingDataTest, OneVisitTypeAndTechniques) {
  f.Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, \"No\", TechID, CategoryID) VALUES (1, 1, 1, 11, 7)"));
  f.AddMenu(11, QStringLiteral("カット"), "4000", 0);
  ASSERT_TRUE(f.Module()->BuildRankingTables(1, 1, EncodeDate(2026, 1, 1), SearchToday, true));
  TCustomerRankingItemList list;
  ASSERT_EQ(f.Module()->LoadRankingItems(&list, f.Shop1, true), 3);
  TCustomerRankingItem* one = Item(list, 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->TechSales.ToDouble(), 10800);
  ASSERT_EQ(one->Menus()->Count(), 1);
  EXPECT_EQ(one->Menus()->GetItem(0)->ID(), 11);
}

// The all-time totals beside the period leave claims out, and with a visit type count only
// the visits of that type.
TEST_F(RankingDataTest, AllTimeTotalsWithoutClaimsAndOtherVisitTypes) {
  SearchSlip claim{1, 7, EncodeDate(2026, 2, 10), 1, 3};
  claim.IsClaim = true;
  f.AddSlip(claim);
  SearchSlip colour{1, 8, EncodeDate(2026, 2, 5), 1, 3};
  colour.VisitTypeID = 2;
  f.AddSlip(colour);
  for (int visitType : {0, 1}) {
    ASSERT_TRUE(f.Module()->BuildRankingTables(1, visitType, EncodeDate(2026, 1, 1), SearchToday, false));
    TCustomerRankingItemList list;
    f.Module()->LoadRankingItems(&list, nullptr, false);
    TCustomerRankingItem* three = Item(list, 3);
    ASSERT_NE(three, nullptr) << visitType;
    EXPECT_EQ(three->TotalVisitCount, visitType == 0 ? 3 : 2) << visitType;
  }
}

TEST_F(RankingDataTest, ExInfosOncePerCustomerWithTheLatestVisit) {
  f.Exec(QStringLiteral("INSERT INTO DMType (DMActionTypeID, Caption) VALUES (1, 'はがき')"));
  f.Exec(QStringLiteral("INSERT INTO Act_DM (ShopID, ActionID, DMTypeID, \"Date\") VALUES (1, 8, 1, ?)"),
         {EncodeDate(2026, 2, 20)});
  f.Exec(QStringLiteral("INSERT INTO DM_List (ShopID, ActionID, CustomerID, CustomerShopID, Selected) "
                        "VALUES (1, 8, 2, 1, 1), (1, 8, 3, 2, 1)"));
  TCustomerExInfoList list;
  const QStringList sql = {QStringLiteral(
      "SELECT C.*, R.\"Date\" AS VisitDate, R.NextDate, R.\"Date\" AS LastVisitDate FROM \"Customer.db\" C, "
      "\"Slip_R.db\" R WHERE C.ShopID=R.CustomerShopID AND C.CustomerID=R.CustomerID AND C.CustomerID IN (2, 3)")};
  ASSERT_EQ(f.Module()->LoadCustomerExInfos(sql, &list, f.Color), 2);
  TCustomerExInfo* two = list.FindByID(2);
  ASSERT_NE(two, nullptr);
  TCustomerExInfo* three = list.FindByID(3);
  ASSERT_NE(three, nullptr);
  ASSERT_TRUE(two && three);
  EXPECT_EQ(two->VisitDate, EncodeDate(2026, 3, 1));
  EXPECT_EQ(two->ActionID, 8);
  EXPECT_EQ(two->ActionText, QStringLiteral("2026年02月20日 はがき"));
  EXPECT_EQ(three->ActionID, 0);  // shop 2's customer 3 got that mail, not this one
  EXPECT_EQ(two->LastVisitDate, 0);  // no colour visit
}

// The last campaign is that of the customer's own action row and type; the tick follows the
// last visit of the list's visit type, not the general one the statement brings; an older list
// table without the customer's shop is matched by the number alone; the load leaves no wait
// cursor and no light read behind.
TEST_F(RankingDataTest, ExInfosTakeTheirCampaignAndVisitOfTheType) {
  f.Exec(QStringLiteral("INSERT INTO DMType (DMActionTypeID, Caption) VALUES (1, 'はがき'), (2, 'メール')"));
  f.Exec(QStringLiteral("INSERT INTO Act_DM (ShopID, ActionID, DMTypeID, \"Date\") VALUES (1, 8, 1, ?), (1, 9, 2, ?)"),
         {EncodeDate(2026, 2, 20), EncodeDate(2026, 2, 25)});
  f.Exec(QStringLiteral("INSERT INTO DM_List (ShopID, ActionID, CustomerID, CustomerShopID, Selected) "
                        "VALUES (1, 8, 2, 1, 1), (1, 9, 3, 1, 1), (1, 9, 2, 1, 0)"));
  // The statement's last visit lies after the visit: without a look at the visit type's own
  // last visit the row would count as come back.
  const QStringList sql = {QStringLiteral(
      "SELECT C.*, R.\"Date\" AS VisitDate, R.NextDate, R.\"Date\" + 5 AS LastVisitDate FROM \"Customer.db\" C, "
      "\"Slip_R.db\" R WHERE C.ShopID=R.CustomerShopID AND C.CustomerID=R.CustomerID AND C.ShopID=1 AND "
      "C.CustomerID IN (2, 3)")};
  const auto load = [&](TVisitType* type, TCustomerExInfoList& list) {
    ASSERT_EQ(f.Module()->LoadCustomerExInfos(sql, &list, type), 2);
    EXPECT_FALSE(TDModuleCustomer::LightRead);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  };
  TCustomerExInfoList list;
  load(f.Color, list);
  TCustomerExInfo* two = FOUND(list.FindByID(2));
  TCustomerExInfo* three = FOUND(list.FindByID(3));
  EXPECT_EQ(two->ActionText, QStringLiteral("2026年02月20日 はがき"));  // the unselected row of 9 left out
  EXPECT_EQ(three->ActionID, 9);
  EXPECT_EQ(three->ActionText, QStringLiteral("2026年02月25日 メール"));
  EXPECT_EQ(two->LastVisitDate, 0);
  EXPECT_TRUE(two->GetEnabled());
  // Without a visit type no visit of a type is looked up.
  TCustomerExInfoList untyped;
  load(nullptr, untyped);
  EXPECT_EQ(FOUND(untyped.FindByID(2))->LastVisitDate, 0);
  TCustomerExInfoList cut;
  load(f.Cut, cut);
  EXPECT_EQ(FOUND(cut.FindByID(2))->LastVisitDate, EncodeDate(2026, 3, 1));
  // A list table of an older generation.
  f.Exec(QStringLiteral("ALTER TABLE DM_List DROP COLUMN CustomerShopID"));
  f.Session().SchemaChanged();
  TCustomerExInfoList old;
  load(f.Color, old);
  EXPECT_EQ(FOUND(old.FindByID(2))->ActionID, 8);
  EXPECT_EQ(FOUND(old.FindByID(3))->ActionID, 9);
}

}  // namespace
}  // namespace vesmar::test
