// The current stock of the retail items from the stock journal on a real data folder.
#include "support/Installation.h"

#include "core/model/MenuClasses.h"
#include "database/DModuleNew.h"
#include "goods/VesmarItemsDm.h"
#include "platform/db/DbSession.h"

namespace vesmar::test {
namespace {

class GoodsStockFolder {
 public:
  GoodsStockFolder() {
    WriteInstallation(Temp.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\n"));
    LoadInstallationSettings(Temp.Path());
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    creator.CreateTableIfMissing(QStringLiteral("Stock.db"));
    ClearMenuMasterLists();
    for (int id : {1, 2, 3}) {
      auto item = TVesmarMenuItem::NewWithKind(1);
      item->SetID(id);
      ItemMenuList->AddItem(item.release(), false);
    }
  }
  ~GoodsStockFolder() {
    ClearMenuMasterLists();
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
  }
  void Row(int shop, int stockID, int item, TDateTime date, int in, int out, bool ignoreTotal = false) {
    TDbSession::ForFolder(Environment->DatabaseDir)
        ->ExecNative(
            QStringLiteral("INSERT INTO Stock (ShopID, StockID, ItemID, Status, \"Date\", InCount, OutCount, "
                           "IgnoreTotal) VALUES (?,?,?,0,?,?,?,?)"),
            {shop, stockID, item, date, in, out, ignoreTotal ? 1 : 0});
  }
  TempFolder Temp;
};

TEST(GoodsStockList, StockIsTheJournalUpToTheDayOfTheShops) {
  GoodsStockFolder f;
  const TDateTime day = EncodeDate(2024, 5, 10);
  f.Row(1, 1, 1, day - 3, 10, 0);
  f.Row(1, 2, 1, day - 1, 0, 3);
  f.Row(1, 3, 1, day + 0.75, 0, 2, true);  // the day itself, late, left out of money totals: counts
  f.Row(1, 4, 1, day + 1, 0, 4);           // after the day: not yet
  f.Row(2, 1, 1, day - 3, 50, 0);          // another shop
  f.Row(2, 2, 2, day - 3, 7, 0);
  f.Row(1, 5, 9, day - 3, 1, 0);  // an item no longer in the master list
  TVesmarStockHistoryList list;
  GetDModuleItems()->LoadStockList(&list, 1, 1, day);
  ASSERT_EQ(list.Count(), 2) << "items without rows get no movement";
  EXPECT_EQ(list.FindByID(1)->OldCount, 5);
  EXPECT_EQ(list.FindByID(1)->Item(), ItemMenuList->FindByID(1));
  EXPECT_EQ(list.FindByID(9)->Item(), nullptr);
  GetDModuleItems()->LoadStockList(&list, 1, 2, day);
  EXPECT_EQ(list.FindByID(1)->OldCount, 55);
  EXPECT_EQ(list.FindByID(2)->OldCount, 7);
  EXPECT_EQ(list.FindByID(3), nullptr);
}

}  // namespace
}  // namespace vesmar::test
