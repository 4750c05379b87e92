/*
 * Builds a page that lists the enabled menus of one category, with the master price and one price
 * column per enabled shop. Control runs downwards: the visit type tab decides the category tabs,
 * the category tab decides the rows, and each refill triggers the next level. Cells hold display
 * text, while the object slots of column 0 and row 0 hold the menu and shop pointers that later
 * steps read back. Edits and deletions are saved through the master data module before the grid is
 * refilled.
 */
#include "master/menus/FormMenuList.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "master/MasterDmSupport.h"
#include "master/VesmarMasterDm.h"
#include "master/menus/TechInfoDlg.h"
#include "master/menus/TechListPrint.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QPainter>
#include <QPointer>
#include <QTabBar>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr TColor MenuListNameColor = 0xBCFCDE;
constexpr TColor MenuListUnusedColor = 0xEAEAEA;

TXvButton* MenuListToolButton(TFormCustomChild* page, const char* name, const QString& caption,
                              const QString& hint, int helpContext) {
  auto* b = new TXvButton(page->ToolBar);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->resize(75, 65);
  SetControlHint(b, hint);
  SetHelpContext(b, helpContext);
  return b;
}

}  // namespace

TFormMenuList::TFormMenuList(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormMenuList"));
  SetCaption(QStringLiteral("技術メニュー一覧表"));
  ButtonDelete = MenuListToolButton(this, "ButtonDelete", QStringLiteral("技術の削除"),
                                    QStringLiteral("選択した技術を削除します"), 1);
  ButtonEdit = MenuListToolButton(this, "ButtonEdit", QStringLiteral("技術の編集"),
                                  QStringLiteral("選択した技術の詳細情報を表示します"), 2);
  ButtonPrint = MenuListToolButton(this, "ButtonPrint", QStringLiteral("一覧印刷"),
                                   QStringLiteral("商品の一覧を印刷します"), 90);
  ButtonDelete->OnClick = [this](QObject*) { ButtonDeleteClick(); };
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  ButtonPrint->OnClick = [this](QObject*) { ButtonPrintClick(); };
  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(8, 8, 8, 8);
  TabVisitType = new QTabBar(ClientArea);
  TabVisitType->setObjectName(QStringLiteral("TabVisitType"));
  TabCategory = new QTabBar(ClientArea);
  TabCategory->setObjectName(QStringLiteral("TabCategory"));
  GridMenu = new TStringGrid(ClientArea);
  GridMenu->setObjectName(QStringLiteral("GridMenu"));
  layout->addWidget(TabVisitType);
  layout->addWidget(TabCategory);
  layout->addWidget(GridMenu, 1);
  // FFilling is true while the tabs are being rebuilt, because QTabBar emits currentChanged as
  // tabs are added and removed. Without the check each such signal would refill the lower levels
  // from half-built tabs.
  connect(TabVisitType, &QTabBar::currentChanged, this, [this] {
    if (!FFilling) FillCategoryTabs();
  });
  connect(TabCategory, &QTabBar::currentChanged, this, [this] {
    if (!FFilling) FillMenuGrid();
  });
  GridMenu->SetDefaultDrawing(false);
  GridMenu->SetOptions(GridMenu->Options() | goRowSelect);
  GridMenu->OnDrawCell = [this](QObject*, QPainter& p, int col, int row, const QRect& r, TGridDrawState) {
    DrawMenuCell(p, col, row, r);
  };
  GridMenu->OnTopLeftChanged = [this](QObject*) { GridMenu->InvalidateGrid(); };
  GridMenu->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    if (GridMenu->MouseToCell(x, y, col, row) && row >= 1) GridMenu->SetRow(row);
    GridMenu->setFocus();
    GridMenu->InvalidateGrid();
  };
}

void TFormMenuList::FormCreate() {
  TFormCustomChild::FormCreate();
  FillVisitTypeTabs();
}

void TFormMenuList::UpdatePage() {
  const bool admin = Environment && Environment->HasRole(akAdmin);
  ButtonEdit->setEnabled(admin);
  ButtonDelete->setEnabled(admin);
}

// Only kind 0 sets the title, table name and buttons; another value is stored but leaves those as
// they were. The grid is rebuilt either way, headers first, because filling the rows relies on the
// shop columns.
void TFormMenuList::SetMenuKind(int kind) {
  FMenuKind = kind;
  if (kind == 0) {
    SetTitle(QStringLiteral("技術メニュー一覧表"));
    FTableName = QStringLiteral("Menu_TS.db");
    ButtonDelete->show();
    ButtonEdit->show();
    UpdateToolBar();
  }
  InitMenuGrid();
  FillCategoryTabs();
}

// Lays out three standard columns plus one per enabled shop, so four enabled shops give seven
// columns. The counting loop and the header loop must use the same test, or the headers won't fit
// the column count.
void TFormMenuList::InitMenuGrid() {
  int shops = 0;
  if (ShopList)
    for (TShop* s : *ShopList)
      if (s->GetEnabled()) ++shops;
  GridMenu->SetDefaultColWidth(120);
  GridMenu->SetColCount(3 + shops);
  GridMenu->SetRowCount(2);
  GridMenu->SetFixedRows(1);
  GridMenu->SetFixedCols(2);
  GridMenu->SetCells(0, 0, QStringLiteral("ID"));
  GridMenu->SetCells(1, 0, QStringLiteral("名称"));
  GridMenu->SetCells(2, 0, QStringLiteral("基本料金"));
  GridMenu->SetColWidths(0, 64);
  GridMenu->SetColWidths(1, 160);
  GridMenu->SetColWidths(2, 100);
  int col = 3;
  if (ShopList)
    for (TShop* s : *ShopList)
      if (s->GetEnabled()) {
        GridMenu->SetColWidths(col, 120);
        GridMenu->SetCells(col, 0, s->GetCaption());
        // The shop pointer in row 0 tells SetShopPrices whose price belongs in the column, so
        // header objects must survive a refill of the rows.
        GridMenu->SetObjects(col++, 0, s);
      }
}

void TFormMenuList::FillVisitTypeTabs() {
  FFilling = true;
  while (TabVisitType->count() > 0) TabVisitType->removeTab(0);
  // Adds a tab for every visit type without filtering, since FillCategoryTabs uses the tab index
  // as the index into ShopVisitTypeList.
  if (ShopVisitTypeList)
    for (TVisitType* v : *ShopVisitTypeList) TabVisitType->addTab(v->GetCaption());
  FFilling = false;
  if (TabVisitType->count() > 0) TabVisitType->setCurrentIndex(0);
  InitMenuGrid();
  FillCategoryTabs();
}

void TFormMenuList::FillCategoryTabs() {
  FFilling = true;
  while (TabCategory->count() > 0) TabCategory->removeTab(0);
  const int v = TabVisitType->currentIndex();
  if (ShopVisitTypeList && v >= 0 && v < ShopVisitTypeList->Count())
    for (TVesmarCategory* c : *ShopVisitTypeList->GetItem(v)->TechCategories()) {
      const int tab = TabCategory->addTab(c->GetCaption());
      // The pointer is attached after addTab, which already makes the first tab current and
      // signals it; at that moment SelectedCategory would still find no data.
      TabCategory->setTabData(tab, QVariant::fromValue(static_cast<void*>(c)));
    }
  FFilling = false;
  if (TabCategory->count() > 0) TabCategory->setCurrentIndex(0);
  // Called explicitly so the grid is also cleared when the visit type has no categories and no tab
  // can be selected.
  FillMenuGrid();
}

TVesmarCategory* TFormMenuList::SelectedCategory() const {
  const int i = TabCategory->currentIndex();
  return i < 0 ? nullptr : static_cast<TVesmarCategory*>(TabCategory->tabData(i).value<void*>());
}

TVesmarMenuItem* TFormMenuList::CurrentMenu() const {
  const int r = GridMenu->Row();
  if (r < 1 || r >= GridMenu->RowCount()) return nullptr;
  return static_cast<TVesmarMenuItem*>(GridMenu->Objects(0, r));
}

// Returns false when the table doesn't exist; FTableOpen then stays false and SetShopPrices passes
// a null table instead.
bool TFormMenuList::OpenShopTable() {
  CloseShopTable();
  TDModuleMaster* m = GetDModuleMaster();
  if (!m->TableMenuFilter.Session()->TableExists(FTableName)) return false;
  vesmar::master::OpenTable(m->TableMenuFilter, FTableName);
  FTableOpen = true;
  return true;
}

void TFormMenuList::CloseShopTable() {
  if (FTableOpen) GetDModuleMaster()->TableMenuFilter.Close();
  FTableOpen = false;
}

// Clears the data rows, but not row 0 with its shop pointers, then writes the enabled menus of the
// selected category. Three enabled menus end with row at 3 and a row count of 4; with none the
// count is 2, leaving a blank row for which CurrentMenu returns null.
void TFormMenuList::FillMenuGrid() {
  for (int r = 1; r < GridMenu->RowCount(); ++r)
    for (int c = 0; c < GridMenu->ColCount(); ++c) {
      GridMenu->SetCells(c, r, QString());
      GridMenu->SetObjects(c, r, nullptr);
    }
  int row = 0;
  if (TVesmarCategory* category = SelectedCategory()) {
    OpenShopTable();
    try {
      for (TVesmarMenuItem* m : *category->Menus()) {
        if (!m->GetEnabled()) continue;
        ++row;
        GridMenu->SetRowCount(std::max(row + 1, GridMenu->RowCount()));
        GridMenu->SetCells(0, row, QString::number(m->ID()));
        GridMenu->SetCells(1, row, m->GetCaption());
        // Must precede SetShopPrices, which takes the menu from this slot and returns early if it
        // is null.
        GridMenu->SetObjects(0, row, m);
        SetShopPrices(row);
      }
    } catch (...) {
      // Closes the table before passing the error on, so a failed fill doesn't leave it open.
      CloseShopTable();
      throw;
    }
    CloseShopTable();
  }
  GridMenu->SetRowCount(std::max(2, row + 1));
  GridMenu->InvalidateGrid();
}

void TFormMenuList::SetShopPrices(int row) {
  const auto* m = static_cast<const TVesmarMenuItem*>(GridMenu->Objects(0, row));
  if (!m) return;
  GridMenu->SetCells(2, row, FormatCurr(QStringLiteral(",0"), m->Price));
  TTable* table = FTableOpen ? &GetDModuleMaster()->TableMenuFilter : nullptr;
  for (int c = 3; c < GridMenu->ColCount(); ++c) {
    const auto* shop = static_cast<const TShop*>(GridMenu->Objects(c, 0));
    if (shop) GridMenu->SetCells(c, row, GetShopMenuPriceText(table, m, shop->ID()));
  }
}

// The order of the tests matters: an empty price cell keeps the unused colour even on the current
// row, so a shop without the menu stays recognisable there. ID and name cells are decided earlier
// and never take that colour.
TColor TFormMenuList::CellColor(int col, int row) const {
  if (row == 0) return clGridHeader;
  const bool current = row == GridMenu->Row();
  if (col <= 1) return current ? clGridCurrentRow : MenuListNameColor;
  if (GridMenu->Cells(col, row).isEmpty()) return MenuListUnusedColor;
  return current ? clGridCurrentRow : clWhite;
}

void TFormMenuList::DrawMenuCell(QPainter& p, int col, int row, const QRect& r) {
  p.fillRect(r, ToQColor(CellColor(col, row)));
  p.setPen(Qt::black);
  const QString text = GridMenu->Cells(col, row);
  if (row == 0)
    p.drawText(r, Qt::AlignCenter, text);
  else if (col == 1)
    p.drawText(r.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, u' ' + text);
  else
    p.drawText(r.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text + u' ');
}

void TFormMenuList::ButtonEditClick() {
  TVesmarMenuItem* menu = CurrentMenu();
  if (!menu) return;
  // Keeps the old values before the dialog runs, so a failed save can put them back into the same
  // object. The category is remembered separately and set back only if the dialog changed it.
  auto before = TVesmarMenuItem::NewWithKind(0);
  before->Assign(menu);
  TVesmarCategory* oldCategory = menu->Category();
  TTechInfoDlg* dlg = GetTechInfoDlg();
  if (!dlg->Execute(menu, 2)) return;
  if (dlg->CategoryChanged()) menu->SetCategory(dlg->Category());
  if (!GetDModuleMaster()->SaveTechMenu(menu)) {
    menu->Assign(before.get());
    if (dlg->CategoryChanged()) menu->SetCategory(oldCategory);
    ShowError(QStringLiteral("技術メニューを保存できませんでした。しばらくしてからもう一度行ってください。"));
    return;
  }
  FillMenuGrid();
}

void TFormMenuList::ButtonDeleteClick() {
  TVesmarMenuItem* menu = CurrentMenu();
  if (!menu) return;
  if (Dialogs().MessageDlg(
          QStringLiteral("「") + menu->GetCaption() + QStringLiteral("」を削除します。よろしいですか？"),
          TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return;
  // The menu is disabled, not removed, and the next FillMenuGrid skips it. If the save fails the
  // flag goes back and the menu stays listed.
  menu->SetEnabled(false);
  if (!GetDModuleMaster()->SaveTechMenu(menu)) {
    menu->SetEnabled(true);
    ShowError(QStringLiteral("技術メニューを保存できませんでした。しばらくしてからもう一度行ってください。"));
    return;
  }
  FillMenuGrid();
}

void TFormMenuList::ButtonPrintClick() { ExecuteTechListPrint(Trim(Title()), Trim(Title())); }

TFormMenuList* GetFormMenuList() {
  // QPointer turns null when the page is destroyed, so the next call creates a new one instead of
  // returning a dangling pointer.
  static QPointer<TFormMenuList> page;
  if (!page) page = CreateChildPage<TFormMenuList>();
  return page;
}
