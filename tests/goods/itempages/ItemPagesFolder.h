#pragma once
// The item pages' tests: a data folder with the master tables and the goods tables, loaded by
// the master-data module: shops 1 銀座店 (the PC's) and 2 青山店, visit type 1 美容 with the
// retail categories 10 シャンプー (items 1 to 8, supplier 4 美容商事) and 11 トリートメント
// (items 9 and 10, supplier 6 東京化粧品); item n is "商品n" at price n x 100 and cost
// n x 10, sort index n. Header-only.

#include "../../master/masterdm/MasterFolder.h"

#include "../GoodsPrintText.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/StockClasses.h"
#include "core/support/VesmarUtils.h"
#include "database/DModuleNew.h"
#include "database/goods/VesmarItemsDm.h"
#include "goods/common/GoodsPageTools.h"
#include "platform/rtl/TextLiterals.h"
#include "ui/controls/VesmarDialogs.h"

#include <gtest/gtest.h>

namespace vesmar::test {

inline QString ItemPagesIni(bool admin, bool office = false, const QString& more = QString()) {
  return QStringLiteral("[ApplicationKind]\nFRONT=1\nADMIN=%1\nOFFICE=%2\n[General]\nCompanyID=7\nShopID=1\n")
             .arg(admin ? 1 : 0)
             .arg(office ? 1 : 0) +
         more;
}

class TItemPagesFolder {
 public:
  explicit TItemPagesFolder(bool admin = true, bool office = false, const QString& more = QString())
      : F(ItemPagesIni(admin, office, more)) {
    F.Exec(QStringLiteral("INSERT INTO Shop (ShopID, ShopName, Status) VALUES (1, '銀座店', 0), (2, '青山店', 0)"));
    F.Exec(QStringLiteral("INSERT INTO V_Type (VisitTypeID, Caption, Status, SortIndex) VALUES (1, '美容', 0, 1)"));
    F.Exec(QStringLiteral("INSERT INTO Cate_I (CategoryID, VisitTypeID, Caption, Status, SortIndex) VALUES "
                          "(10, 1, 'シャンプー', 0, 1), (11, 1, 'トリートメント', 0, 2)"));
    F.Exec(QStringLiteral("INSERT INTO Supplier (SupplierID, CompanyName, Status, Person1, Person2) VALUES "
                          "(4, '美容商事', 0, '田中', '木村'), (6, '東京化粧品', 0, '', '')"));
    for (int id = 1; id <= 10; ++id)
      F.Exec(QStringLiteral("INSERT INTO Menu_I (ItemID, Status, Caption, Price, CategoryID, Cost, SupplierID, ForSale, "
                            "ForInner, WarningCount, SortIndex, Memo) VALUES (?, 0, ?, ?, ?, ?, ?, 1, 1, 0, ?, ?)"),
             {id, QStringLiteral("商品%1").arg(id), id * 100, id <= 8 ? 10 : 11, id * 10, id <= 8 ? 4 : 6, id,
              QStringLiteral("メモ%1").arg(id)});
    // Shop 1 offers every item (its own rows hold no values of their own).
    for (int id = 1; id <= 10; ++id) F.Exec(QStringLiteral("INSERT INTO Menu_IS (ShopID, ItemID, Status) VALUES (1, ?, 0)"), {id});
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* table : {"Stock.db", "Order.db", "Order_I.db", "OrderMailLog.db", "Slip_I.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    F.Master();
    SetFixedWordGalleryFile(F.File(QStringLiteral("FixedWord.ini")));
    Dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << "unscripted dialog: " << q.toStdString(); };
    StockChanged = false;
  }
  ~TItemPagesFolder() {
    // The single pages and dialogs hold copies that refer to this folder's master records.
    FreeGoodsSingletons();
    SetFixedWordGalleryFile(QString());
  }

  TVesmarMenuItem* Item(int id) const { return ItemMenuList->FindByID(id); }
  TVesmarCategory* Category(int id) const { return ItemCategoryList->FindByID(id); }
  // A stock row of shop 1.
  void Stock(int stockID, int item, TDateTime day, int in, int out) const {
    F.Exec(QStringLiteral("INSERT INTO Stock (ShopID, StockID, ItemID, Status, \"Date\", InCount, OutCount, InKind, "
                          "OutKind) VALUES (1, ?, ?, 0, ?, ?, ?, 0, 0)"),
           {stockID, item, day, in, out});
  }

  TMasterFolder F;
  TScriptedDialogs Dialogs;
};

}  // namespace vesmar::test
