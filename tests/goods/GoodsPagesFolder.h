#pragma once
// The goods pages' tests: a data folder with the master tables and the goods tables, loaded by
// the master-data module: shops 1 銀座店 (the PC's) and 2 青山店, staff 5 山田 花子 of shop 1,
// suppliers 4 美容商事 (persons 田中 and 木村) and 6 東京化粧品 (none), visit type 1 美容 with
// the retail categories 10 シャンプー (items 1 and 2, supplier 4) and 11 トリートメント (item
// 3, supplier 6); item n is "商品n" at price n x 1000, costs 100, 250 and 80, memo "メモn",
// sort index n. The fixed phrases lie in the folder; dialogs are scripted. Header-only.

#include "../master/masterdm/MasterFolder.h"

#include "GoodsPrintText.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/StockClasses.h"
#include "core/support/VesmarUtils.h"
#include "database/DModuleNew.h"
#include "database/goods/VesmarItemsDm.h"
#include "goods/common/GoodsPageTools.h"
#include "database/goods/VesmarOrders.h"
#include "platform/rtl/TextLiterals.h"
#include "ui/controls/VesmarDialogs.h"

#include <gtest/gtest.h>

namespace vesmar::test {

inline QString GoodsPagesIni(const QString& more) {
  return QStringLiteral("[ApplicationKind]\nFRONT=1\nADMIN=1\nOFFICE=0\n[General]\nCompanyID=7\nShopID=1\n") + more;
}

class TGoodsPagesFolder {
 public:
  explicit TGoodsPagesFolder(const QString& moreIni = QString(),
                             const std::function<void(const TMasterFolder&)>& more = {})
      : F(GoodsPagesIni(moreIni)) {
    F.Exec(QStringLiteral("INSERT INTO Shop (ShopID, ShopName, Status) VALUES (1, '銀座店', 0), (2, '青山店', 0)"));
    F.Exec(QStringLiteral("INSERT INTO Staff (StaffID, ShopID, Status, FamilyName, FirstName) VALUES (5, 1, 0, '山田', '花子')"));
    F.Exec(QStringLiteral("INSERT INTO Staff_Shop (StaffID, ShopID) VALUES (5, 1)"));
    F.Exec(QStringLiteral("INSERT INTO V_Type (VisitTypeID, Caption, Status, SortIndex) VALUES (1, '美容', 0, 1)"));
    F.Exec(QStringLiteral("INSERT INTO Cate_I (CategoryID, VisitTypeID, Caption, Status, SortIndex) VALUES "
                          "(10, 1, 'シャンプー', 0, 1), (11, 1, 'トリートメント', 0, 2)"));
    F.Exec(QStringLiteral("INSERT INTO Supplier (SupplierID, CompanyName, Status, Person1, Person2) VALUES "
                          "(4, '美容商事', 0, '田中', '木村'), (6, '東京化粧品', 0, '', '')"));
    const int costs[] = {100, 250, 80};
    for (int id = 1; id <= 3; ++id)
      F.Exec(QStringLiteral("INSERT INTO Menu_I (ItemID, Status, Caption, Price, CategoryID, Cost, SupplierID, ForSale, "
                            "ForInner, WarningCount, SortIndex, Memo) VALUES (?, 0, ?, ?, ?, ?, ?, 1, 1, 0, ?, ?)"),
             {id, QStringLiteral("商品%1").arg(id), id * 1000, id == 3 ? 11 : 10, costs[id - 1], id == 3 ? 6 : 4, id,
              QStringLiteral("メモ%1").arg(id)});
    // Shop 1 offers every item (its own rows hold no values of their own).
    F.Exec(QStringLiteral("INSERT INTO Menu_IS (ShopID, ItemID, Status) VALUES (1, 1, 0), (1, 2, 0), (1, 3, 0)"));
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* table : {"Stock.db", "Order.db", "Order_I.db", "OrderMailLog.db", "Slip_I.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    if (more) more(F);
    F.Master();
    SetFixedWordGalleryFile(F.File(QStringLiteral("FixedWord.ini")));
    Dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << "unscripted dialog: " << q.toStdString(); };
    StockChanged = false;
  }
  ~TGoodsPagesFolder() {
    // The single pages and dialogs hold copies that refer to this folder's master records.
    FreeGoodsSingletons();
    SetFixedWordGalleryFile(QString());
  }
  TGoodsPagesFolder(const TGoodsPagesFolder&) = delete;
  TGoodsPagesFolder& operator=(const TGoodsPagesFolder&) = delete;

  QString Path() const { return F.Path(); }
  TDbSession& Session() const { return F.Session(); }
  QVariant Value(const QString& sql, const QVariantList& params = {}) const { return F.Value(sql, params); }
  TShop* Shop(int id) const { return ShopList->FindByID(id); }
  TVesmarMenuItem* Item(int id) const { return ItemMenuList->FindByID(id); }
  TVesmarCategory* Category(int id) const { return ItemCategoryList->FindByID(id); }
  TSupplier* Supplier(int id) const { return SupplierList->FindByID(id); }

  // A stock row as another writer leaves it.
  void Row(int shop, int stockID, int item, TDateTime date, int in, int out, bool ignoreTotal = false,
           const QVariant& slipID = QVariant(), int inKind = 0, int outKind = 1, double unitMoney = 0) const {
    F.Exec(QStringLiteral("INSERT INTO Stock (ShopID, StockID, ItemID, Status, \"Date\", InCount, OutCount, "
                          "IgnoreTotal, SlipID, InKind, OutKind, UnitMoney, TotalIn, TotalOut) "
                          "VALUES (?,?,?,0,?,?,?,?,?,?,?,?,?,?)"),
           {shop, stockID, item, date, in, out, ignoreTotal ? 1 : 0, slipID, inKind, outKind, unitMoney,
            ignoreTotal ? 0.0 : in * unitMoney, ignoreTotal ? 0.0 : out * unitMoney});
  }
  // "ItemID:In/Out:InKind/OutKind:RefShopID:Memo" for every stock row of the shop, by number.
  QStringList StockRows(int shop = 1) const {
    QStringList rows;
    for (const auto& r : Session().SelectRows(
             QStringLiteral("SELECT ItemID, InCount, OutCount, InKind, OutKind, RefShopID, Memo FROM Stock WHERE ShopID = ? "
                            "ORDER BY StockID"),
             {shop}))
      rows << QStringLiteral("%1:%2/%3:%4/%5:%6:%7")
                  .arg(r[0].toInt())
                  .arg(r[1].toInt())
                  .arg(r[2].toInt())
                  .arg(r[3].toInt())
                  .arg(r[4].toInt())
                  .arg(r[5].isNull() ? QStringLiteral("-") : r[5].toString())
                  .arg(r[6].toString());
    return rows;
  }
  // A stored order of the supplier with lines (item, count) on the day.
  int StoreOrder(int supplier, std::initializer_list<std::pair<int, int>> lines, TDateTime day,
                 uint8_t taxType = 1) const {
    auto order = TOrder::NewForSupplier(Supplier(supplier));
    order->Date = day;
    order->TaxType = taxType;
    order->TaxRate = 0.1;
    order->Staff = AllStaffList->FindByID(5);
    for (const auto& [id, count] : lines) {
      auto line = TOrderItem::NewFromItem(Item(id));
      line->OrderCount = count;
      order->Items()->AddLine(std::move(line));
    }
    return GetDModuleItems()->SaveOrder(order.get());
  }

  TMasterFolder F;
  TScriptedDialogs Dialogs;
};

}  // namespace vesmar::test
