// The sale rows of settled slips through the slip module's own save and delete, with
// [Stock] DecStockBySlip on and off, on a real data folder.
#include "slips/storage/SlipStorageFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "database/DModuleNew.h"
#include "goods/VesmarGoodsSlip.h"
#include "database/goods/VesmarItemsDm.h"
#include "platform/rtl/TextLiterals.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"

namespace vesmar::test {
namespace {

// Checks that the stock table follows the slips saved and deleted through the slip module. Each
// test builds one world with the stock setting on or off, makes slips from it, passes them to the
// shared module of GetDModuleSlip and reads the Stock table back as plain rows. The world must
// exist before a slip is made, because its constructor creates the table, the shop and the two
// goods items. Both items have a cost that differs from their price, so a row shows which of the
// two was written. The expected stock numbers depend on the order of the saves within a test.
class SlipStockWorld {
 public:
  explicit SlipStockWorld(bool decStock)
      : Folder(decStock ? F("[Stock]\nDecStockBySlip=1\n") : F("[Stock]\nDecStockBySlip=0\n")) {
    TDModuleNew creator(Folder.DataFolder(), [](const QString&) {}, {7, 1});
    creator.CreateTableIfMissing(F("Stock.db"));
    Shop = Folder.AddShop(1, U("銀座店"));
    // CurrentShop lives outside this object, so each world points it to its own shop before any
    // slip is made.
    CurrentShop = Shop;
    Folder.AddVisitType(1, U("カット"));
    Folder.AddCustomerType(1, U("新規"));
    Shampoo = Folder.AddMenu(201, U("シャンプー剤"), "2000", 1);
    Shampoo->Cost = Currency(800);
    Wax = Folder.AddMenu(202, U("ワックス"), "1500", 1);
    Wax->Cost = Currency(600);
  }

  // A slip of the shop customer with the goods lines of the counts (shampoo, then wax).
  std::unique_ptr<TVesmarSlip> NewSlip(int shampoo, int wax, bool goodsSlip = false) const {
    std::unique_ptr<TVesmarSlip> slip;
    if (goodsSlip)
      slip = TVesmarGoodsSlip::New();
    else
      slip = TVesmarSlip::New();
    slip->Shop = Shop;
    slip->SetDate(EncodeDate(2024, 10, 4));
    slip->Items()->GetItem(slip->Items()->AddMenu(Shampoo))->Count = shampoo;
    slip->Items()->GetItem(slip->Items()->AddMenu(Wax))->Count = wax;
    return slip;
  }
  // The tests read the columns by position (0 is StockID, 2 OutCount, 5 SlipID, 10 OldCount), so a
  // new column belongs at the end. Sorting by StockID makes the row index follow the numbering.
  std::vector<std::vector<QVariant>> Rows() const {
    return Folder.Session().SelectRows(
        F("SELECT StockID, ItemID, OutCount, OutKind, InKind, SlipID, Memo, \"Date\", UnitMoney, TotalOut, OldCount "
          "FROM Stock ORDER BY StockID"));
  }

  TSlipStorageFolder Folder;
  TScriptedDialogs Dialogs;
  TShop* Shop = nullptr;
  TVesmarMenuItem* Shampoo = nullptr;
  TVesmarMenuItem* Wax = nullptr;
};

TEST(SlipStockSave, SettledSaveReplacesTheSlipsSaleRows) {
  SlipStockWorld w(true);
  // This row belongs to no slip: it sets the highest number to 4, so the first sale gets 5, and it
  // has to outlast each save and delete below.
  w.Folder.Session().ExecNative(F("INSERT INTO Stock (ShopID, StockID, ItemID, \"Date\", InCount, OutCount) "
                                  "VALUES (1, 4, 201, 45000, 10, 0)"));
  auto slip = w.NewSlip(2, 0);
  TDModuleSlip* dm = GetDModuleSlip();
  // Cleared first, so that a true value afterwards can only come from this save.
  StockChanged = false;
  ASSERT_GT(dm->SaveSlip(slip.get(), false), 0) << dm->LastSaveError.toStdString();
  EXPECT_TRUE(StockChanged) << "the stock pages reload";
  StockChanged = false;
  auto rows = w.Rows();
  ASSERT_EQ(rows.size(), 2u) << "a line with count 0 writes nothing";
  EXPECT_EQ(rows[1][0].toInt(), 5) << "numbered after the shop's highest";
  EXPECT_EQ(rows[1][1].toInt(), 201);
  EXPECT_EQ(rows[1][2].toInt(), 2);
  EXPECT_EQ(rows[1][3].toInt(), 1) << "out kind 1 販売";
  EXPECT_EQ(rows[1][4].toInt(), 0);
  EXPECT_EQ(rows[1][5].toInt(), slip->ID());
  EXPECT_EQ(rows[1][6].toString(), slip->GetCaption() + U(" の店販"));
  EXPECT_EQ(rows[1][7].toDouble(), EncodeDate(2024, 10, 4));
  // The unit money is the cost of 800, not the price of 2000, so two units total 1600.
  EXPECT_EQ(rows[1][8].toDouble(), 800.0);
  EXPECT_EQ(rows[1][9].toDouble(), 1600.0);
  EXPECT_EQ(rows[1][10].toInt(), 0);

  // Another slip's sale comes after it; saved again with 3, the slip's row is made anew.
  auto next = w.NewSlip(0, 1);
  ASSERT_GT(dm->SaveSlip(next.get(), false), 0);
  // The same object is saved again under the ID it already has. Its row 5 goes and, with the other
  // slip's row at 6, the new one gets 7, leaving 4, 6 and 7.
  slip->Items()->GetItem(0)->Count = 3;
  ASSERT_GT(dm->SaveSlip(slip.get(), false), 0);
  rows = w.Rows();
  ASSERT_EQ(rows.size(), 3u) << "the slip's old row went";
  EXPECT_EQ(rows[1][0].toInt(), 6);
  EXPECT_EQ(rows[2][0].toInt(), 7) << "a higher number";
  EXPECT_EQ(rows[2][5].toInt(), slip->ID());
  EXPECT_EQ(rows[2][2].toInt(), 3);

  // The in-shop save writes none; deleting the settled slip removes its rows.
  auto inShop = w.NewSlip(1, 1);
  ASSERT_GT(dm->SaveSlip(inShop.get(), true), 0);
  EXPECT_EQ(w.Rows().size(), 3u);
  ASSERT_TRUE(dm->DeleteSlip(slip.get(), false, false));
  rows = w.Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].toInt(), 4);
  EXPECT_EQ(rows[1][5].toInt(), next->ID());
}

TEST(SlipStockSave, GoodsRegisterSlipsReachTheStockTheSameWay) {
  SlipStockWorld w(true);
  auto slip = w.NewSlip(1, 4, true);
  ASSERT_NE(dynamic_cast<TVesmarGoodsSlip*>(slip.get()), nullptr);
  // NewInstance hands over a raw pointer; the unique_ptr takes ownership of it.
  std::unique_ptr<TNumberedObject> copy(slip->NewInstance());
  EXPECT_NE(dynamic_cast<TVesmarGoodsSlip*>(copy.get()), nullptr) << "a list copy keeps the class";
  ASSERT_GT(GetDModuleSlip()->SaveSlip(slip.get(), false), 0);
  const auto rows = w.Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].toInt(), 1);
  EXPECT_EQ(rows[1][1].toInt(), 202);
  EXPECT_EQ(rows[1][2].toInt(), 4);
}

TEST(SlipStockSave, SettingOffWritesAndRemovesNothing) {
  SlipStockWorld w(false);
  // The row carries SlipID 1, the ID the save below must return. Only with that match would a
  // wrong removal by save or delete show up.
  w.Folder.Session().ExecNative(F("INSERT INTO Stock (ShopID, StockID, ItemID, \"Date\", OutCount, SlipID) "
                                  "VALUES (1, 1, 201, 45000, 1, 1)"));
  auto slip = w.NewSlip(2, 1);
  ASSERT_EQ(GetDModuleSlip()->SaveSlip(slip.get(), false), 1);
  ASSERT_EQ(w.Rows().size(), 1u) << "nothing written, and the row of slip 1 left alone";
  EXPECT_EQ(w.Rows()[0][2].toInt(), 1);
  ASSERT_TRUE(GetDModuleSlip()->DeleteSlip(slip.get(), false, false));
  EXPECT_EQ(w.Rows().size(), 1u);
}

TEST(SlipStockSave, ARowThatCannotBeWrittenLeavesTheSlipUnsettled) {
  SlipStockWorld w(true);
  // The trigger refuses wax alone, so the shampoo line before it is accepted. ABORT undoes just
  // the failing insert in SQLite; the shampoo row and the slip disappear only when the whole save
  // is rolled back.
  w.Folder.Session().ExecNative(F("CREATE TRIGGER StockRefusesWax BEFORE INSERT ON Stock WHEN NEW.ItemID = 202 "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  auto slip = w.NewSlip(2, 1);
  EXPECT_EQ(GetDModuleSlip()->SaveSlip(slip.get(), false), -1);
  // The object in memory is checked as well as the tables: an ID or a settled status kept from the
  // failed save would make it look stored.
  EXPECT_EQ(slip->ID(), -1);
  EXPECT_NE(slip->Status(), 3);
  EXPECT_EQ(w.Folder.Value(F("SELECT COUNT(*) FROM Slip")).toInt(), 0) << "nothing settled";
  EXPECT_EQ(w.Rows().size(), 0u) << "the shampoo row went with it";
  EXPECT_EQ(GetDModuleSlip()->Notice.Kind, TStoreNotice::Failed) << "the caller has the staff told once";
}

}  // namespace
}  // namespace vesmar::test
