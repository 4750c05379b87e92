/*
 * Builds a goods installation on disk and fills the global master lists in code, without reading
 * them from the tables. The constructor writes or reuses a folder, loads its settings, creates the
 * tables and then puts fresh records into the lists; the accessors look records up there, while
 * Session, Value and Row work on the database. The destructor empties the lists again and closes
 * the settings. Since lists and settings are global, only one instance may live at a time: a
 * second would clear the first one's records.
 */
#pragma once
// A PC's installation (shop 1 of company 7) whose data folder holds the goods tables and
// the settled goods lines, with retail items 1-3 (costs 100, 250, 80), shops 1 and 2, staff
// member 5 and suppliers 4 (two contact persons) and 6 (none) in the global master lists.
// Header-only: the goods test sets include it.

#include "support/Installation.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "database/DModuleNew.h"
#include "database/goods/VesmarItemsDm.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/TextLiterals.h"

#include <QVariant>

namespace vesmar::test {

class TGoodsFolder {
 public:
  // With existingFolder given, moreIni is ignored and no table is created, but the master lists
  // are still filled afresh.
  explicit TGoodsFolder(const QString& moreIni = QString(), const QString& existingFolder = QString()) {
    FPath = existingFolder.isEmpty() ? FTemp.Path() : existingFolder;
    if (existingFolder.isEmpty())
      WriteInstallation(FPath, QStringLiteral("[General]\nCompanyID=7\nShopID=1\n") + moreIni);
    // Must precede the table creation, which takes its folder from Environment->DatabaseDir.
    LoadInstallationSettings(FPath);
    if (existingFolder.isEmpty()) {
      TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
      for (const char* table : {"Stock.db", "Order.db", "Order_I.db", "OrderMailLog.db", "Slip_I.db"})
        creator.CreateTableIfMissing(QString::fromLatin1(table));
    }
    Empty();
    const char* costs[] = {"100", "250", "80"};
    for (int id : {1, 2, 3}) {
      auto item = TVesmarMenuItem::NewWithKind(1);
      item->SetID(id);
      item->SetCaption(U("商品") + QString::number(id));
      // IDs start at 1 and the array at 0, so item 2 takes costs[1], 250.
      item->Cost = StrToCurrDef(QString::fromLatin1(costs[id - 1]), Currency());
      item->Memo = U("メモ") + QString::number(id);
      ItemMenuList->AddItem(item.release(), false);
    }
    for (int id : {1, 2}) {
      auto shop = TShop::NewWithID(id, id == 1 ? U("銀座店") : U("青山店"));
      ShopList->AddItem(shop.release(), false);
    }
    auto staff = TStaff::New();
    staff->SetID(5);
    staff->FamilyName = U("山田");
    staff->FirstName = U("花子");
    AllStaffList->AddItem(staff.release(), false);
    auto supplier = TSupplier::New();
    supplier->SetID(4);
    supplier->CompanyName = U("美容商事");
    supplier->Person1 = U("田中");
    supplier->Person2 = U("木村");
    SupplierList->AddItem(supplier.release(), false);
    auto bare = TSupplier::New();
    bare->SetID(6);
    bare->CompanyName = U("東京化粧品");
    SupplierList->AddItem(bare.release(), false);
  }
  ~TGoodsFolder() {
    Empty();
    CloseInstallationSettings();
  }
  // A copy's destructor would empty the shared lists and close the settings while the first object
  // still needs them.
  TGoodsFolder(const TGoodsFolder&) = delete;
  TGoodsFolder& operator=(const TGoodsFolder&) = delete;

  const QString& Path() const { return FPath; }
  // Looked up at each call from the settings loaded at that moment, not from FPath.
  TDbSession& Session() const { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  QVariant Value(const QString& sql, const QVariantList& params = {}) const {
    return Session().SelectValue(sql, params);
  }
  // A stock row as another writer (an older program, the maintenance) leaves it.
  void Row(int shop, int stockID, int item, TDateTime date, int in, int out, bool ignoreTotal = false,
           const QVariant& slipID = QVariant(), int inKind = 0, int outKind = 1, double unitMoney = 0) {
    // Three in at unitMoney 100 store TotalIn 300; with ignoreTotal both totals are 0 though
    // UnitMoney keeps 100. The default slipID binds NULL.
    Session().ExecNative(
        QStringLiteral("INSERT INTO Stock (ShopID, StockID, ItemID, Status, \"Date\", InCount, OutCount, "
                       "IgnoreTotal, SlipID, InKind, OutKind, UnitMoney, TotalIn, TotalOut) "
                       "VALUES (?,?,?,0,?,?,?,?,?,?,?,?,?,?)"),
        {shop, stockID, item, date, in, out, ignoreTotal ? 1 : 0, slipID, inKind, outKind, unitMoney,
         ignoreTotal ? 0.0 : in * unitMoney, ignoreTotal ? 0.0 : out * unitMoney});
  }
  TShop* Shop(int id) const { return ShopList->FindByID(id); }
  TVesmarMenuItem* Item(int id) const { return ItemMenuList->FindByID(id); }

 private:
  static void Empty() {
    // Reset before ShopList is cleared, so it cannot go on pointing at a removed shop. The
    // constructor chooses no new one; a test that needs a current shop sets it.
    CurrentShop = nullptr;
    ClearMenuMasterLists();
    ClearStaffRegistrations();
    AllStaffList->Clear();
    ShopList->Clear();
  }
  TempFolder FTemp;
  QString FPath;
};

}  // namespace vesmar::test
