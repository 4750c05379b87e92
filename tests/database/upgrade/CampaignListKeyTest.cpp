// The widening of DM_List's key on an older data folder: every row kept, the customer's shop
// and key filled where they were missing, two shops' customers with one number both storable
// afterwards, and a second start that writes nothing.

#include "database/DModuleUpgrade.h"
#include "platform/rtl/TextLiterals.h"

#include "database/DModuleNew.h"
#include "database/TableCatalogue.h"
#include "platform/db/DbError.h"
#include "platform/db/DbSession.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using vesmar::test::TempFolder;

class CampaignListKey : public ::testing::Test {
 protected:
  void SetUp() override {
    Session = TDbSession::ForFolder(Dir.Path());
    TDModuleNew::CreateCatalogueTable(*Session, *TTableCatalogue::FindTable(U("DM_List.db")),
                                      TTableShape::AsCreated);
  }
  void TearDown() override {
    Session.reset();
    TDbSession::ReleaseThreadSessions();
  }
  TDModuleUpgrade Upgrade() {
    return TDModuleUpgrade(Dir.Path(), [this](const QString& line) { Lines << line; }, {});
  }
  QStringList Rows(const QString& sql) {
    QStringList out;
    for (const auto& r : Session->SelectRows(sql)) {
      QStringList cells;
      for (const QVariant& v : r) cells << (v.isNull() ? U("<null>") : v.toString());
      out << cells.join(u'|');
    }
    return out;
  }
  QString Key() {
    QStringList key;
    for (const auto& r :
         Session->SelectRows(U("SELECT name FROM pragma_table_info('DM_List') WHERE pk > 0 ORDER BY pk")))
      key << r[0].toString();
    return key.join(u';');
  }

  TempFolder Dir;
  std::shared_ptr<TDbSession> Session;
  QStringList Lines;
};

TEST_F(CampaignListKey, TheOlderKeyIsWidenedOnceWithEveryRowKept) {
  EXPECT_FALSE(Upgrade().WidenCampaignListKey());  // no customer shop yet: nothing to key on
  Session->ExecNative(
      U("INSERT INTO DM_List (ShopID, ActionID, CustomerID, Selected, Status, ToAddress, Contents) "
        "VALUES (1, 5, 10, 1, 2, 'a@example.jp', '記録'), (2, 5, 10, 0, 0, NULL, NULL)"));
  auto upgrade = Upgrade();
  upgrade.RunUpgradeStep(59);
  Session->ExecNative(U("UPDATE DM_List SET CustomerShopID = NULL, CustomerKey = NULL WHERE ShopID = 2"));
  EXPECT_EQ(Key(), U("ShopID;ActionID;CustomerID"));
  EXPECT_TRUE(upgrade.WidenCampaignListKey());
  EXPECT_EQ(Key(), U("ShopID;ActionID;CustomerShopID;CustomerID"));
  EXPECT_EQ(
      Rows(U("SELECT ShopID, ActionID, CustomerID, Selected, Status, ToAddress, Contents, CustomerShopID, "
             "CustomerKey FROM DM_List ORDER BY ShopID")),
      (QStringList{U("1|5|10|1|2|a@example.jp|記録|1|1-10"), U("2|5|10|0|0|<null>|<null>|2|2-10")}));
  EXPECT_TRUE(Lines.contains(U("○DM_List.dbを変更しました")));
  // the same number of another shop's customer now has a row of its own
  Session->ExecNative(
      U("INSERT INTO DM_List (ShopID, ActionID, CustomerShopID, CustomerID) VALUES (1, 5, 2, 10)"));
  EXPECT_THROW(
      Session->ExecNative(U("INSERT INTO DM_List (ShopID, ActionID, CustomerShopID, CustomerID) VALUES "
                            "(1, 5, 2, 10)")),
      EDatabaseError);
  EXPECT_EQ(
      Rows(U("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'DM_List$ByCustomer'")),
      QStringList{U("1")});
  // a second start finds the key and writes nothing
  const QStringList schema = Rows(U("SELECT sql FROM sqlite_master ORDER BY name"));
  Lines.clear();
  EXPECT_FALSE(Upgrade().WidenCampaignListKey());
  EXPECT_TRUE(Lines.isEmpty());
  EXPECT_EQ(Rows(U("SELECT sql FROM sqlite_master ORDER BY name")), schema);
}

TEST_F(CampaignListKey, AFailedRebuildLeavesTheTableAsItWas) {
  auto upgrade = Upgrade();
  upgrade.RunUpgradeStep(59);
  Session->ExecNative(
      U("INSERT INTO DM_List (ShopID, ActionID, CustomerID, CustomerShopID) VALUES (1, 1, 10, 1)"));
  // a table in the way of the rebuild's work table cannot be replaced inside the step
  Session->ExecNative(U("CREATE VIEW \"DM_List_Widen\" AS SELECT 1"));
  EXPECT_ANY_THROW(upgrade.WidenCampaignListKey());
  EXPECT_EQ(Key(), U("ShopID;ActionID;CustomerID"));
  EXPECT_EQ(Rows(U("SELECT ShopID, ActionID, CustomerID FROM DM_List")), QStringList{U("1|1|10")});
  EXPECT_TRUE(Lines.last().startsWith(U("●DM_List.dbの更新に失敗しました"))) << Lines.last().toStdString();
}

}  // namespace
