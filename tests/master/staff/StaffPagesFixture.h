#pragma once
// A data folder with two shops (and a disabled third), two visit types, two ranks and four
// staff members (one deleted), for the shop and staff pages and editors; every page and
// dialog of those is freed at the end of each test (they are single instances that hold
// references to that test's master records).

#include "../masterdm/MasterFolder.h"

#include "core/model/ShopClasses.h"
#include "master/common/MasterPostNo.h"
#include "master/shops/FormShopAdmin.h"
#include "master/shops/HolidayDefEditor.h"
#include "master/shops/ShopEditor.h"
#include "master/staff/FormStaffAdmin.h"
#include "master/staff/FormStaffPasswordAdmin.h"
#include "master/staff/StaffEditor.h"
#include "master/shopdays/FormShopDailyList.h"
#include "master/suppliers/FormSupplierAdmin.h"
#include "platform/rtl/DateUtils.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/ListDialog.h"

#include <QTest>

#include <functional>

namespace vesmar::test {
namespace {

// Shops 1 "本店" (visit types 1 and 2, standard 2), 2 "駅前店" (visit type 1), 3 "北店"
// (disabled). Ranks 1 "店長", 2 "スタイリスト". Staff 1 山田 花子 and 2 鈴木 一郎 in shop 1,
// 3 佐藤 次郎 in shop 2, 4 田中 三郎 in shop 1 but deleted; 1 and 3 have personal numbers.
inline void StaffPagesSeed(const TMasterFolder& f) {
  f.Exec(QStringLiteral(
      "INSERT INTO Shop (ShopID, ShopName, Tel1, ShopType, Status, SortIndex, PrimaryVisitTypeID) VALUES "
      "(1, '本店', '03-1111', 0, 0, 1, 2), (2, '駅前店', '03-2222', 1, 0, 2, -1), (3, '北店', '', 0, 1, 3, -1)"));
  f.Exec(QStringLiteral("INSERT INTO Shop_V (ShopID, VisitTypeID) VALUES (1, 1), (1, 2), (2, 1)"));
  f.Exec(QStringLiteral(
      "INSERT INTO V_Type (VisitTypeID, Caption, Status, SortIndex) VALUES (1, 'ヘア', 0, 1), (2, 'ネイル', 0, 2)"));
  f.Exec(QStringLiteral(
      "INSERT INTO Rank (RankID, Caption, Status, SortIndex) VALUES (1, '店長', 0, 1), (2, 'スタイリスト', 0, 2)"));
  f.Exec(QStringLiteral(
      "INSERT INTO Staff (StaffID, ShopID, Status, FamilyName, FirstName, KanaFamilyName, KanaFirstName, "
      "Sexuality, Rank, MyNumber, SortIndex, Birthday) VALUES "
      "(1, 1, 0, '山田', '花子', 'やまだ', 'はなこ', 1, 1, '123456789012', 1, 25700), "
      "(2, 1, 0, '鈴木', '一郎', 'すずき', 'いちろう', 0, 2, '', 2, 0), "
      "(3, 2, 0, '佐藤', '次郎', 'さとう', 'じろう', 0, 2, '999988887777', 3, 0), "
      "(4, 1, 1, '田中', '三郎', 'たなか', 'さぶろう', 0, 2, '', 4, 0)"));
  f.Exec(QStringLiteral("INSERT INTO Staff_V (StaffID, VisitTypeID) VALUES (1, 1), (1, 2), (2, 1), (3, 1)"));
}

inline QString StaffPagesIni(bool front, bool admin, const QString& more = QString()) {
  return QStringLiteral("[ApplicationKind]\nFRONT=%1\nADMIN=%2\nOFFICE=%2\n"
                        "[General]\nCompanyID=7\nCompanyName=ヴェスマー美容室\nShopID=1\n[Office]\nCaption=本部\n")
             .arg(front ? 1 : 0)
             .arg(admin ? 1 : 0) +
         more;
}

class TStaffPagesFolder {
 public:
  explicit TStaffPagesFolder(const QString& ini = StaffPagesIni(false, true),
                             const std::function<void(const TMasterFolder&)>& more = {})
      : F(ini) {
    StaffPagesSeed(F);
    if (more) more(F);
    F.Master();
  }
  ~TStaffPagesFolder() {
    delete GetFormShopAdmin();
    delete GetShopEditor();
    delete GetHolidayDefEditor();
    delete GetStaffEditor();
    delete GetFormStaffPasswordAdmin();
    delete GetFormStaffAdmin();
    delete GetFormSupplierAdmin();
    delete GetSupplierEditor();
    delete GetFormShopDailyList();
    FreeListDialog();
    SetShopDailyHooks({});
    SetStaffFingerprintHooks({});
    SetMasterPostNoModule({});
  }
  TStaffPagesFolder(const TStaffPagesFolder&) = delete;
  TStaffPagesFolder& operator=(const TStaffPagesFolder&) = delete;

  TShop* Shop(int id) const { return ShopList->FindByID(id); }
  TStaff* Staff(int id) const { return AllStaffList->FindByID(id); }

  TMasterFolder F;
};

inline QStringList StaffPagesColumn(TStringGrid* grid, int col) {
  QStringList texts;
  for (int r = 1; r < grid->RowCount(); ++r) texts << grid->Cells(col, r);
  return texts;
}

inline void StaffPagesClickCell(TStringGrid* grid, int col, int row) {
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(col, row).center());
}

// The PostNo.db table of the fallback look-up.
inline void StaffPagesPostNoTable(const TMasterFolder& f) {
  f.Exec(QStringLiteral("CREATE TABLE PostNo (PostNo TEXT, State TEXT, CityName TEXT, Address TEXT)"));
  f.Exec(QStringLiteral("INSERT INTO PostNo VALUES ('0600001', '北海道', '札幌市中央区', '北一条西'), "
                        "('0600002', '北海道', '札幌市中央区', '北二条西'), "
                        "('1000001', '東京都', '千代田区', '千代田')"));
}

}  // namespace
}  // namespace vesmar::test
