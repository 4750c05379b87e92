#pragma once
// A data folder with visit types, technique categories, menus, shops and their own menu
// rows for the master pages, and the pages and dialogs freed at the end of each test (they
// are single instances that hold references to the master records of that test).

#include "../masterdm/MasterFolder.h"

#include "master/admin/FormDataAdmin.h"
#include "master/discounts/FormDiscountAdmin.h"
#include "master/lists/FormMasterAdmin2.h"
#include "master/menus/FormMenuList.h"
#include "master/menus/FormSetMenuAdmin.h"
#include "master/menus/FormTechAdmin.h"
#include "master/menus/MenuDialogHooks.h"
#include "master/menus/TechInfoDlg.h"
#include "master/menus/TechListPrint.h"
#include "master/categories/FormMasterAdmin.h"
#include "master/shopdays/FormShopDailyList.h"
#include "master/works/FormWorkList.h"
#include "master/shops/FormShopAdmin.h"
#include "master/shops/ShopEditor.h"
#include "master/staff/FormStaffAdmin.h"
#include "master/suppliers/FormSupplierAdmin.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <functional>
#include <memory>

namespace vesmar::test {
namespace {

// Visit type 1 "ヘア" with the categories 1 "カット" and 2 "カラー" (and 3 "パーマ",
// disabled); menus 1 to 3 in category 1 (3 disabled), 4 in category 2; shops 1 "本店",
// 2 "駅前店" and 3 "北店" (disabled). Shop 1 offers menus 1 (at 4,800), 2 and 4, shop 2
// does not offer menu 1.
inline void MenuPagesSeed(const TMasterFolder& f) {
  f.Exec(
      QStringLiteral("INSERT INTO Shop (ShopID, ShopName, Status) VALUES (1, '本店', 0), (2, '駅前店', 0), "
                     "(3, '北店', 1)"));
  f.Exec(QStringLiteral(
      "INSERT INTO V_Type (VisitTypeID, Caption, Status, SortIndex) VALUES (1, 'ヘア', 0, 1)"));
  f.Exec(
      QStringLiteral("INSERT INTO Cate_T (CategoryID, VisitTypeID, Caption, Status, SortIndex) VALUES "
                     "(1, 1, 'カット', 0, 1), (2, 1, 'カラー', 0, 2), (3, 1, 'パーマ', 1, 3)"));
  f.Exec(QStringLiteral(
      "INSERT INTO Menu_T (TechID, CategoryID, Caption, Price, Minutes, Memo, Status, SortIndex) VALUES "
      "(1, 1, 'ロング', 5000, 60, 'b', 0, 1), (2, 1, 'カット', 4000, 30, 'a', 0, 2), "
      "(3, 1, 'ショート', 4500, 45, 'c', 1, 3), (4, 2, 'リタッチ', 3000, 40, '', 0, 4)"));
  f.Exec(
      QStringLiteral("INSERT INTO Menu_TS (ShopID, TechID, Status, Price) VALUES "
                     "(1, 1, 0, 4800), (1, 2, 0, NULL), (1, 4, 0, 3000), (2, 1, 1, 5000)"));
}

inline QString MenuPagesAdminIni() {
  return QStringLiteral(
      "[ApplicationKind]\nFRONT=0\nADMIN=1\nOFFICE=1\n"
      "[General]\nCompanyID=7\nCompanyName=ヴェスマー美容室\nShopID=1\n[Office]\nCaption=本部\n");
}

// The data folder, and every page and dialog of the menus freed before it goes.
class TMenuPagesFolder {
 public:
  // More rows go in before the master data is loaded.
  explicit TMenuPagesFolder(const QString& ini = MenuPagesAdminIni(),
                            const std::function<void(const TMasterFolder&)>& more = {})
      : F(ini) {
    MenuPagesSeed(F);
    if (more) more(F);
    F.Master();
  }
  ~TMenuPagesFolder() {
    delete GetFormTechAdmin();
    delete GetFormMenuList();
    delete GetFormSetMenuAdmin();
    delete GetTechInfoDlg();
    delete GetSetMenuDlg();
    delete GetTechPrintDlg();
    delete GetFormTechListPrint();
    delete GetFormMasterAdmin2();
    delete GetFormDiscountAdmin();
    delete GetFormDataAdmin();
    delete GetFormShopAdmin();
    delete GetShopEditor();
    delete GetFormStaffAdmin();
    delete GetFormSupplierAdmin();
    delete GetFormShopDailyList();
    delete GetFormMasterAdmin();
    delete GetFormWorkList();
    SetDiscountEditor({});
    SetItemCountPicker({});
    SetSelectMenusHook({});
    SetDiscountInputHook({});
  }
  TMenuPagesFolder(const TMenuPagesFolder&) = delete;
  TMenuPagesFolder& operator=(const TMenuPagesFolder&) = delete;

  TMasterFolder F;
};

// Clicks the cell of a grid on screen.
inline void MenuPagesClickCell(TStringGrid* grid, int col, int row, bool twice = false) {
  const QRect r = grid->CellRect(col, row);
  if (twice)
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
  else
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

// Types text into a line edit as an input method commits it (Japanese text included).
inline void MenuPagesType(QWidget* edit, const QString& text) {
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(edit, &commit);
}

inline QStringList MenuPagesColumn(TStringGrid* grid, int col) {
  QStringList texts;
  for (int r = 1; r < grid->RowCount(); ++r) texts << grid->Cells(col, r);
  return texts;
}

}  // namespace
}  // namespace vesmar::test
