// The savers of the staff-share rates, the discounts and the daily report items on a real
// data folder: the rows written, new IDs per shop, another shop's discount kept under its
// own shop, and saves that fail half-way leaving the tables as they were.
#include "MasterFolder.h"

#include "core/model/VesmarDiscounts.h"
#include "core/model/VesmarTechStaffs.h"
#include "core/model/VesmarValueItems.h"

#include <QRegularExpression>

namespace vesmar::test {
namespace {

// MaxStaffCount=4 sets how many staff counts the distribution list covers. The test of the rates
// depends on it for its row count.
QString DiscountSaveShopPC(int shopID) {
  return IniText(true, shopID, QStringLiteral("[StaffDistribution]\nMaxStaffCount=4\n"));
}

// Shops 1 to 3 exist. A PC set to another number, such as 5, ends up without a current shop.
void DiscountSaveShops(const TMasterFolder& f) {
  f.Exec(
      QStringLiteral("INSERT INTO Shop (ShopID, ShopName) VALUES (1, '本店'), (2, '駅前店'), (3, '北店')"));
}

// Every Discount.db row as "shop/id/caption/status", in key order.
QStringList DiscountSaveRows(const TMasterFolder& f) {
  // The rows are joined and split on a space, so captions used here must not contain one. An empty
  // table gives NULL, which becomes an empty list.
  return f
      .Value(
          QStringLiteral("SELECT group_concat(Row, ' ') FROM (SELECT ShopID || '/' || DiscountID || '/' || "
                         "Caption || '/' || Status AS Row FROM Discount ORDER BY ShopID, DiscountID)"))
      .toString()
      .split(u' ', Qt::SkipEmptyParts);
}

TEST(MasterDistributionSave, RewritesEveryRateInOneTransaction) {
  TMasterFolder f(DiscountSaveShopPC(1));
  // The row for 6 staff lies beyond the maximum of 4 and has to disappear on saving, while the two
  // rates for 2 staff have to survive.
  f.Exec(
      QStringLiteral("INSERT INTO Distribute_Def (StaffCount, No, Rate) VALUES (2, 1, 0.7), (2, 2, 0.3), "
                     "(6, 1, 1.0)"));
  TDModuleMaster* m = f.Master();
  // The list has an entry for each staff count from 1 to 4, though the table holds rates just for
  // 2 of them.
  ASSERT_EQ(DistributionList->Count(), 4);
  FOUND(FOUND(DistributionList->FindByID(3))->Rates()->FindByID(1))->Rate = 0.5;
  ASSERT_TRUE(m->SaveDistributions());
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Distribute_Def")), 10) << "1 + 2 + 3 + 4 rows";
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Distribute_Def WHERE StaffCount = 6")), 0)
      << "rows beyond MaxStaffCount are gone";
  // Within a staff count the numbers run from 1 to that count, so 3 staff have the rows 1, 2 and
  // 3.
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Distribute_Def WHERE No > StaffCount OR No < 1")),
            0);
  EXPECT_DOUBLE_EQ(
      f.Value(QStringLiteral("SELECT Rate FROM Distribute_Def WHERE StaffCount = 2 AND No = 1")).toDouble(),
      0.7);
  EXPECT_DOUBLE_EQ(
      f.Value(QStringLiteral("SELECT Rate FROM Distribute_Def WHERE StaffCount = 3 AND No = 1")).toDouble(),
      0.5);

  // A row failing half-way: the ten stored rows stay as they were.
  f.Exec(
      QStringLiteral("CREATE TRIGGER FailRate BEFORE INSERT ON Distribute_Def WHEN NEW.StaffCount = 3 AND "
                     "NEW.No = 2 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  // This new rate belongs to a staff count before the failing row. The stored value must still
  // read 0.7 afterwards, which shows that the whole save was rolled back.
  FOUND(FOUND(DistributionList->FindByID(2))->Rates()->FindByID(1))->Rate = 0.9;
  EXPECT_FALSE(m->SaveDistributions());
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Distribute_Def")), 10);
  EXPECT_DOUBLE_EQ(
      f.Value(QStringLiteral("SELECT Rate FROM Distribute_Def WHERE StaffCount = 2 AND No = 1")).toDouble(),
      0.7);

  // The saved rates load back.
  f.Exec(QStringLiteral("DROP TRIGGER FailRate"));
  // Loading replaces the values in memory, including the 0.9 that was not saved, with those in the
  // table.
  m->LoadDistributionList();
  EXPECT_DOUBLE_EQ(GetShareRate(3, 1), 0.5);
  EXPECT_DOUBLE_EQ(GetShareRate(2, 2), 0.3);
}

TEST(MasterDiscountSave, NewIDsPerShopAndOtherShopsDiscountsUnderTheirOwnShop) {
  TMasterFolder f(DiscountSaveShopPC(2));
  DiscountSaveShops(f);
  // Shop 2 goes up to ID 2, while shops 1 and 3 reach 7 and 9. The new discount must get 3; the
  // largest ID of the whole table would give 10.
  f.Exec(
      QStringLiteral("INSERT INTO Discount (ShopID, DiscountID, Status, Caption, DataType, Data) VALUES "
                     "(1, 1, 0, '本店割', 0, ''), (1, 7, 0, '本店割7', 0, ''), (2, 1, 0, '学割', 0, ''), "
                     "(2, 2, 0, '平日割', 0, ''), (3, 9, 0, '北店割', 0, '')"));
  TDModuleMaster* m = f.Master();
  ASSERT_EQ(CurrentShop->ID(), 2);
  ASSERT_EQ(DiscountList->Count(), 5);

  // A new discount of shop 2 gets max(shop 2) + 1, whatever other shops hold.
  auto fresh = TVesmarDiscount::NewWithID(0, QStringLiteral("雨の日割"));
  fresh->DiscountRate = 20;
  EXPECT_EQ(m->SaveDiscount(fresh.get()), 3);
  EXPECT_EQ(fresh->ShopID, 2);
  // The settings are stored as ini text with CRLF line ends. The check is on the exact text, so
  // another key order or line end would fail it.
  EXPECT_EQ(
      f.Value(QStringLiteral("SELECT Data FROM Discount WHERE ShopID = 2 AND DiscountID = 3")).toString(),
      QStringLiteral("[TVesmarDiscount]\r\nApplyTech=1\r\nApplyItem=1\r\nDiscountRate=20\r\n"
                     "TechCategories=\r\nItemCategories=\r\n"));

  // Editing other shops' discounts (one sharing an ID with a shop 2 discount) writes their
  // own rows; the current shop's rows stay as they were.
  const QStringList shop2Before = DiscountSaveRows(f).filter(QRegularExpression(QStringLiteral("^2/")));
  struct Row {
    const char* Name;
    int ShopID;
    int ID;
  };
  for (const Row& row : {Row{"shop 1, ID shared with shop 2", 1, 1}, Row{"shop 3, ID not in shop 2", 3, 9}}) {
    TVesmarDiscount* other = nullptr;
    // An ID is unique just within its shop (ID 1 is in shops 1 and 2), so the search has to
    // compare both parts.
    for (TVesmarDiscount* d : *DiscountList)
      if (d->ShopID == row.ShopID && d->ID() == row.ID) other = d;
    ASSERT_NE(other, nullptr) << row.Name;
    other->SetCaption(QStringLiteral("変更"));
    other->SetEnabled(false);
    EXPECT_EQ(m->SaveDiscount(other), row.ID) << row.Name;
    // The current shop is 2, but a discount that already has a shop must keep it on saving.
    EXPECT_EQ(other->ShopID, row.ShopID) << row.Name;
    EXPECT_EQ(f.Value(QStringLiteral("SELECT Caption || '/' || Status FROM Discount WHERE ShopID = ? AND "
                                     "DiscountID = ?"),
                      {row.ShopID, row.ID})
                  .toString(),
              QStringLiteral("変更/1"))
        << row.Name;
  }
  const QStringList after = DiscountSaveRows(f);
  EXPECT_EQ(after.filter(QRegularExpression(QStringLiteral("^2/"))), shop2Before);
  // Five seeded rows and the one new discount make 6, so the two edits replaced their rows and
  // added none.
  EXPECT_EQ(after.size(), 6) << after.join(u' ').toStdString();

  // A failing post writes nothing and gives a new discount its old ID back.
  f.Exec(QStringLiteral(
      "CREATE TRIGGER FailDiscount BEFORE INSERT ON Discount BEGIN SELECT RAISE(ABORT, 'x'); END"));
  auto failing = TVesmarDiscount::NewWithID(0, QStringLiteral("失敗"));
  EXPECT_EQ(m->SaveDiscount(failing.get()), -1);
  EXPECT_EQ(failing->ID(), 0);
  EXPECT_EQ(failing->ShopID, 0);
  // The full row list is compared, so a partly written discount would show up as well.
  EXPECT_EQ(DiscountSaveRows(f), after);

  // Two loads give one list, each discount with its shop.
  f.Exec(QStringLiteral("DROP TRIGGER FailDiscount"));
  EXPECT_EQ(m->LoadDiscountList(), 6);
  EXPECT_EQ(m->LoadDiscountList(), 6);
  // The list is in shop and ID order: 1/1, 1/7, 2/1, 2/2, 2/3, 3/9, so index 5 is shop 3's
  // discount.
  EXPECT_EQ(DiscountList->GetItem(5)->ShopID, 3);
}

TEST(MasterDiscountSave, WithoutACurrentShopANewDiscountWritesNothing) {
  TMasterFolder f(DiscountSaveShopPC(5));  // shop 5 is not in shop.db
  DiscountSaveShops(f);
  TDModuleMaster* m = f.Master();
  ASSERT_EQ(CurrentShop, nullptr);
  auto fresh = TVesmarDiscount::NewWithID(0, QStringLiteral("新規"));
  // A new discount takes its shop from the current one. With none there is no key to save under,
  // so the result is -1.
  EXPECT_EQ(m->SaveDiscount(fresh.get()), -1);
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Discount")), 0);
}

TEST(MasterDailyItemSave, NewIDsEditsAndFailures) {
  TMasterFolder f(DiscountSaveShopPC(1));
  // The IDs 1 and 12 leave a gap, so the next ID (13) can't be mistaken for the row count plus one
  // (3).
  f.Exec(
      QStringLiteral("INSERT INTO D_Items (ItemID, Caption, DataType, Status) VALUES (1, '指名数', 0, 0), "
                     "(12, '店販率', 1, 0)"));
  TDModuleMaster* m = f.Master();
  auto fresh = TVesmarValueItem::NewWithID(0, QStringLiteral("研修"));
  fresh->DataType = vtBoolean;
  EXPECT_EQ(m->SaveDailyItem(fresh.get()), 13) << "the last ItemID + 1";
  TVesmarValueItem* rate = AllValueItems->FindByID(12);
  ASSERT_NE(rate, nullptr);
  rate->SetEnabled(false);
  rate->SetCaption(QStringLiteral("旧店販率"));
  EXPECT_EQ(m->SaveDailyItem(rate), 12);
  // Caption and status change, and the data type stays 1 as it was loaded.
  EXPECT_EQ(
      f.Value(QStringLiteral("SELECT Caption || '/' || Status || '/' || DataType FROM D_Items WHERE ItemID = "
                             "12"))
          .toString(),
      QStringLiteral("旧店販率/1/1"));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT DataType FROM D_Items WHERE ItemID = 13")).toInt(), vtBoolean);

  f.Exec(
      QStringLiteral("CREATE TRIGGER FailItem BEFORE INSERT ON D_Items BEGIN SELECT RAISE(ABORT, 'x'); END"));
  auto failing = TVesmarValueItem::NewWithID(-1, QStringLiteral("失敗"));
  EXPECT_EQ(m->SaveDailyItem(failing.get()), -1);
  // The item keeps the -1 it started with and does not hold on to the ID it would have been given,
  // 14.
  EXPECT_EQ(failing->ID(), -1);
  // The rows are 1, 12 and 13; the failed save added none.
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM D_Items")), 3);

  // Two loads give one list.
  EXPECT_EQ(m->LoadDailyItemList(), 2);
  EXPECT_EQ(m->LoadDailyItemList(), 2);
  EXPECT_EQ(AllValueItems->Count(), 3);
  EXPECT_EQ(ValueItems->Count(), 2);
}

}  // namespace
}  // namespace vesmar::test
