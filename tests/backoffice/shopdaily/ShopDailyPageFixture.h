#pragma once
// A data folder for the shop daily total page: shops 1 本店 (visit types ヘア and ネイル),
// 2 駅前店 (ヘア only) and 3 北店 (disabled); customer types 新規, 再来, 固定; technique
// categories カット, カラー (ヘア) and ケア (ネイル), the retail category ヘアケア (ヘア);
// menus 1 カット, 2 カラー, 3 ケア, the item 10 シャンプー (cost 400) and the deleted item 11;
// the set menu 1 カットカラー; staff 5 山田 花子 and 6 佐藤 一郎 of shop 1. Slips are added by
// the tests (AddSlip, AddVisit, AddTech, AddItem) before the page is made.

#include "../../master/masterdm/MasterFolder.h"
#include "ShopDailySlipRows.h"

#include "backoffice/shopdaily/DailyTotalPrint.h"
#include "backoffice/shopdaily/FormShopDailyTotal.h"
#include "backoffice/shopdaily/MaterialCostRateDlg.h"
#include "core/model/ShopClasses.h"
#include "database/DModuleNew.h"
#include "reports/VesmarAnalyzes.h"
#include "support/TestSupport.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QComboBox>
#include <QPointer>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

inline TDateTime AprilDay(int day) { return EncodeDate(2024, 4, day); }

// An INI for the roles (FRONT, OFFICE, GOODSSTORE as 0/1) on the shop, and further sections.
inline QString ShopDailyIni(bool front, bool office, bool goods = false, const QString& more = QString(),
                            int shopID = 1) {
  return QStringLiteral(
             "[ApplicationKind]\nFRONT=%1\nOFFICE=%2\nGOODSSTORE=%3\n"
             "[General]\nCompanyID=7\nShopID=%4\nTaxType=1\nTaxRate=0.1\n[TotalTaxType]\nFormShopDailyTotal=1\n")
             .arg(front ? 1 : 0)
             .arg(office ? 1 : 0)
             .arg(goods ? 1 : 0)
             .arg(shopID) +
         more;
}

class TShopDailyFolder {
 public:
  explicit TShopDailyFolder(const QString& ini) : F(ini) {
    TDModuleNew creator(F.DataFolder(), [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip.db", "Slip_R.db", "Slip_V.db", "Slip_T.db", "Slip_I.db", "Slip_Ap.db", "Slip_W.db",
                          "Slip_Ms.db", "Slip_C.db", "Ana_LC.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(t));
    F.Exec(QStringLiteral("INSERT INTO Shop (ShopID, ShopName, Status, SortIndex) VALUES (1, '本店', 0, 1), "
                          "(2, '駅前店', 0, 2), (3, '北店', 1, 3)"));
    F.Exec(QStringLiteral("INSERT INTO V_Type (VisitTypeID, Caption, Status, SortIndex) VALUES (1, 'ヘア', 0, 1), "
                          "(2, 'ネイル', 0, 2)"));
    F.Exec(QStringLiteral("INSERT INTO Shop_V (ShopID, VisitTypeID) VALUES (1, 1), (1, 2), (2, 1)"));
    F.Exec(QStringLiteral("INSERT INTO c_type (CustomerTypeID, Caption, Status) VALUES (1, '新規', 0), (2, '再来', 0), "
                          "(3, '固定', 0)"));
    F.Exec(QStringLiteral("INSERT INTO Cate_T (CategoryID, VisitTypeID, Caption, Status, SortIndex) VALUES "
                          "(1, 1, 'カット', 0, 1), (2, 1, 'カラー', 0, 2), (3, 2, 'ケア', 0, 3)"));
    F.Exec(QStringLiteral("INSERT INTO Cate_I (CategoryID, VisitTypeID, Caption, Status, SortIndex) VALUES "
                          "(10, 1, 'ヘアケア', 0, 1)"));
    F.Exec(QStringLiteral("INSERT INTO Menu_T (TechID, CategoryID, Caption, Price, Status, SortIndex) VALUES "
                          "(1, 1, 'カット', 5000, 0, 1), (2, 2, 'カラー', 6000, 0, 2), (3, 3, 'ケア', 3000, 0, 3)"));
    F.Exec(QStringLiteral("INSERT INTO Menu_I (ItemID, CategoryID, Caption, Price, Cost, Status, SortIndex) VALUES "
                          "(10, 10, 'シャンプー', 2000, 400, 0, 1)"));
    F.Exec(QStringLiteral("INSERT INTO Menu_Set (SetMenuID, No, Status, Caption, ItemType, MenuID, Price) VALUES "
                          "(1, 1, 0, 'カットカラー', 0, 1, 4000), (1, 2, 0, 'カットカラー', 0, 2, 5000)"));
    F.Exec(QStringLiteral("INSERT INTO Staff (StaffID, ShopID, Status, FamilyName, FirstName, SortIndex) VALUES "
                          "(5, 1, 0, '山田', '花子', 1), (6, 1, 0, '佐藤', '一郎', 2)"));
  }
  ~TShopDailyFolder() {
    delete FPage.data();
    delete GetMaterialCostRateDlg();
    // The analysis data module fills the large-category items of the program when it is
    // made; the list outlives the module, and a later test must not find this one's items.
    LargeCategoryAnalyzeItemList->Clear();
  }
  TShopDailyFolder(const TShopDailyFolder&) = delete;
  TShopDailyFolder& operator=(const TShopDailyFolder&) = delete;

  using TSlipRow = TShopDailySlipRow;
  void AddSlip(const TSlipRow& s) const {
    InsertShopDailySlip([this](const QString& sql, const QVariantList& values) { F.Exec(sql, values); }, s);
  }
  struct TVisitRow {
    int Shop, Slip, VisitType;
    TDateTime Date;
    long long Tech = 0, Item = 0;
    int CustomerType = 2;
    bool Claim = false;
  };
  void AddVisit(const TVisitRow& v) const {
    F.Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", TechSalesWithoutTax, "
                          "ItemSalesWithoutTax, CustomerTypeID, IsClaim) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
           {v.Shop, v.Slip, v.VisitType, v.Date, v.Tech, v.Item, v.CustomerType, v.Claim ? 1 : 0});
  }
  void AddTech(int shop, int slip, TDateTime date, int visitType, int tech, int staff, long long sales,
               int setMenu = 0) const {
    static int line = 0;
    F.Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, \"Date\", VisitTypeID, TechID, StaffID, SetMenuID, "
                          "SalesWithoutTax) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {shop, slip, ++line, date, visitType, tech, staff, setMenu, sales});
  }
  void AddItem(int shop, int slip, TDateTime date, int visitType, int item, int staff, int count,
               long long sales) const {
    static int line = 0;
    F.Exec(QStringLiteral("INSERT INTO Slip_I (ShopID, SlipID, No, \"Date\", VisitTypeID, ItemID, StaffID, \"Count\", "
                          "SalesWithoutTax) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {shop, slip, ++line, date, visitType, item, staff, count, sales});
  }
  // Loads the master data, then makes the page.
  TFormShopDailyTotal* Page() {
    F.Master();
    FPage = GetFormShopDailyTotal();
    return FPage;
  }

  TMasterFolder F;
  TScriptedDialogs Dialogs;

 private:
  QPointer<TFormShopDailyTotal> FPage;
};

inline QStringList GridRow(const TStringGrid* grid, int row) {
  QStringList texts;
  for (int c = 0; c < grid->ColCount(); ++c) texts << grid->Cells(c, row);
  return texts;
}

}  // namespace
}  // namespace vesmar::test
