/*
 * Drives the technique menu page as a chain of fills: visit type tabs fill the category tabs, the
 * chosen category's menu list is sorted, and the grid is rebuilt from that list. Column 0 of each
 * filled grid row carries the menu's pointer, and the button handlers work on the pointer of the
 * current row. Each change to a menu goes through the master data module at once, and a failed
 * save is undone in memory before the error is shown. FSortColumn decides the order of the list
 * and whether rows may be moved; FShop only affects the mode in which the editor opens.
 */
#include "master/menus/FormTechAdmin.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "master/VesmarMasterDm.h"
#include "master/menus/FormMenuList.h"
#include "master/menus/FormSetMenuAdmin.h"
#include "master/menus/TechInfoDlg.h"
#include "master/menus/TechListPrint.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTabBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr TColor TechAdminSortColor = 0x800000;
constexpr TColor TechAdminIDColor = 0xA5BC7E;
constexpr TColor TechAdminNameColor = 0xBCFCDE;
constexpr TColor TechAdminDisabledText = 0x808080;

// Without an Environment no role is held, so the callers fall back to their most restricted branch
// instead of dereferencing null.
bool TechAdminRole(int role) { return Environment && Environment->HasRole(role); }

TXvButton* TechAdminToolButton(TFormCustomChild* page, const char* name, const QString& caption,
                               const QString& hint, int helpContext) {
  auto* b = new TXvButton(page->ToolBar);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->resize(75, 65);
  SetControlHint(b, hint);
  SetHelpContext(b, helpContext);
  return b;
}

// The gap between button groups is itself a button: 12 wide instead of 75, with no caption and
// disabled, so it can't be clicked.
void TechAdminSpacer(TFormCustomChild* page, int helpContext) {
  auto* b = new TXvButton(page->ToolBar);
  b->resize(12, 65);
  b->setEnabled(false);
  SetHelpContext(b, helpContext);
}

// Gives a negative, zero or positive result for ascending order; SortTechMenus turns the sign for
// descending. Prices are compared with < rather than subtracted, so differences below one are not
// lost in an int. A column without a case compares as equal.
int TechAdminCompare(const TVesmarMenuItem* a, const TVesmarMenuItem* b, int column) {
  switch (column) {
    case 1:
      return CompareText(a->GetCaption(), b->GetCaption());
    case 2:
      return a->Price < b->Price ? -1 : (b->Price < a->Price ? 1 : 0);
    case 3:
      return a->Minutes - b->Minutes;
    case 4:
      return CompareText(a->Memo, b->Memo);
    default:
      return 0;
  }
}

// The stored display order. Equal sort indexes fall back to the ID, so the order stays definite:
// with index 3 for both and IDs 7 and 9 the result is -2 and ID 7 comes first.
int TechAdminBySortIndex(const TNumberedObject* a, const TNumberedObject* b) {
  if (a->SortIndex() != b->SortIndex()) return a->SortIndex() < b->SortIndex() ? -1 : 1;
  return a->ID() - b->ID();
}

void TechAdminSaveFailed() {
  ShowError(
      QStringLiteral("技術メニューを保存できませんでした。\r\n他のPCで保存中の可能性があります。しばらくして"
                     "からもう一度行ってください。"));
}

}  // namespace

TFormTechAdmin::TFormTechAdmin(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormTechAdmin"));
  SetCaption(QStringLiteral("技術メニュー管理"));
  ButtonAdd = TechAdminToolButton(this, "ButtonAdd", QStringLiteral("技術の追加"),
                                  QStringLiteral("技術メニューを新しく追加します"), 1);
  ButtonEdit = TechAdminToolButton(this, "ButtonEdit", QStringLiteral("技術の編集"),
                                   QStringLiteral("選択した技術の詳細情報を表示します"), 2);
  ButtonDelete = TechAdminToolButton(this, "ButtonDelete", QStringLiteral("技術の削除"),
                                     QStringLiteral("選択した技術を削除します"), 3);
  TechAdminSpacer(this, 4);
  ButtonSetMenu = TechAdminToolButton(this, "ButtonSetMenu", QStringLiteral("セットメニュー"),
                                      QStringLiteral("セットメニューの管理を行います"), 5);
  TechAdminSpacer(this, 6);
  ButtonUp = TechAdminToolButton(this, "ButtonUp", QStringLiteral("上へ"),
                                 QStringLiteral("選択したメニューの表示順序を上にします"), 7);
  // The tag is the row step that ButtonUpDownClick adds to the current row: -1 here, 1 for the
  // button below.
  ButtonUp->Tag = -1;
  ButtonDown = TechAdminToolButton(this, "ButtonDown", QStringLiteral("下へ"),
                                   QStringLiteral("選択したメニューの表示順序を下にします"), 8);
  ButtonDown->Tag = 1;
  ButtonCopy =
      TechAdminToolButton(this, "ButtonCopy", QStringLiteral("技術の複製"),
                          QStringLiteral("選択しているメニューをコピーして新しいメニューを作成します"), 9);
  TechAdminSpacer(this, 10);
  ButtonShopList = TechAdminToolButton(this, "ButtonShopList", QStringLiteral("店舗別一覧"),
                                       QStringLiteral("店舗別のメニュー使用状況を表示します"), 11);
  ButtonPrint = TechAdminToolButton(this, "ButtonPrint", QStringLiteral("一覧印刷"),
                                    QStringLiteral("商品の一覧を印刷します"), 90);
  ButtonAdd->OnClick = [this](QObject*) { ButtonAddClick(); };
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  ButtonDelete->OnClick = [this](QObject*) { ButtonDeleteClick(); };
  ButtonSetMenu->OnClick = [this](QObject*) { ButtonSetMenuClick(); };
  ButtonUp->OnClick = [this](QObject*) { ButtonUpDownClick(ButtonUp->Tag); };
  ButtonDown->OnClick = [this](QObject*) { ButtonUpDownClick(ButtonDown->Tag); };
  ButtonCopy->OnClick = [this](QObject*) { ButtonCopyClick(); };
  ButtonShopList->OnClick = [this](QObject*) { ButtonShopListClick(); };
  ButtonPrint->OnClick = [this](QObject*) { ButtonPrintClick(); };

  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(8, 8, 8, 8);
  auto* top = new QHBoxLayout;
  CBoxShowDeleted = new QCheckBox(QStringLiteral("削除済みのメニューも表示"), ClientArea);
  CBoxShowDeleted->setObjectName(QStringLiteral("CBoxShowDeleted"));
  top->addWidget(CBoxShowDeleted);
  top->addStretch();
  PanelShop = new QWidget(ClientArea);
  PanelShop->setObjectName(QStringLiteral("PanelShop"));
  auto* shopLayout = new QHBoxLayout(PanelShop);
  shopLayout->setContentsMargins(0, 0, 0, 0);
  shopLayout->addWidget(new QLabel(QStringLiteral("店舗"), PanelShop));
  ComboShop = new QComboBox(PanelShop);
  ComboShop->setObjectName(QStringLiteral("ComboShop"));
  ComboShop->setMinimumWidth(160);
  shopLayout->addWidget(ComboShop);
  top->addWidget(PanelShop);
  layout->addLayout(top);
  TabVisitType = new QTabBar(ClientArea);
  TabVisitType->setObjectName(QStringLiteral("TabVisitType"));
  TabCategory = new QTabBar(ClientArea);
  TabCategory->setObjectName(QStringLiteral("TabCategory"));
  layout->addWidget(TabVisitType);
  layout->addWidget(TabCategory);
  GridTech = new TStringGrid(ClientArea);
  GridTech->setObjectName(QStringLiteral("GridTech"));
  layout->addWidget(GridTech, 1);

  // clicked and activated fire only on user action, so setting the check box or the shop combo
  // from code does not run these handlers.
  connect(CBoxShowDeleted, &QCheckBox::clicked, this, [this] { FillTechGrid(); });
  connect(ComboShop, &QComboBox::activated, this, [this] { ComboShopChange(); });
  // currentChanged also fires when code adds or removes tabs. FFilling holds the handler back
  // during a refill, or the lower levels would be rebuilt from a half-filled tab bar.
  connect(TabVisitType, &QTabBar::currentChanged, this, [this] {
    if (!FFilling) FillCategoryTabs();
  });
  connect(TabCategory, &QTabBar::currentChanged, this, [this] {
    if (!FFilling) SortTechMenus(FSortColumn);
  });
  // With default drawing off, DrawTechCell has to paint the whole cell, background included.
  GridTech->SetDefaultDrawing(false);
  GridTech->OnDrawCell = [this](QObject*, QPainter& p, int col, int row, const QRect& r, TGridDrawState) {
    DrawTechCell(p, col, row, r);
  };
  GridTech->OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (button == Qt::LeftButton) GridTechMouseDown(x, y);
  };
  GridTech->OnDblClick = [this](QObject*) { ButtonEditClick(); };
  GridTech->OnTopLeftChanged = [this](QObject*) { GridTech->InvalidateGrid(); };
  // Mouse tracking delivers moves without a pressed button; the event filter needs them to change
  // the cursor and tool tip while the mouse only hovers.
  GridTech->viewport()->setMouseTracking(true);
  GridTech->viewport()->installEventFilter(this);
}

// Sets up the grid and the shop choice once the base class has done its part. Only enabled shops
// are listed, and the choice can be changed only with the office role.
void TFormTechAdmin::FormCreate() {
  TFormCustomChild::FormCreate();
  InitTechGrid();
  const bool office = TechAdminRole(akOffice);
  PanelShop->setVisible(office);
  ComboShop->setEnabled(office);
  ComboShop->clear();
  if (ShopList)
    for (TShop* s : *ShopList)
      if (s->GetEnabled()) AddItemObject(ComboShop, s->GetCaption(), s);
  // The entry for all shops is added last and without a shop object. The branch below without the
  // front role relies on that position when it selects count - 1.
  ComboShop->addItem(QStringLiteral("全店"));
  ComboShop->setMaxVisibleItems(20);
  // With the front role the page starts on the PC's current shop. If the office role is absent,
  // the combo is disabled and FShop keeps that shop, so ButtonEditClick opens the editor in mode
  // 1.
  if (TechAdminRole(akFront)) {
    FShop = CurrentShop;
    SelectItemObject(ComboShop, CurrentShop, false);
  } else {
    FShop = nullptr;
    ComboShop->setCurrentIndex(ComboShop->count() - 1);
  }
}

// One fixed header row and one fixed ID column. The row count starts at 2 because a grid with a
// fixed row keeps at least one data row, even when there is nothing to show. Whole rows are
// selected, since the handlers act on a menu and not on a cell.
void TFormTechAdmin::InitTechGrid() {
  GridTech->SetColCount(5);
  GridTech->SetFixedCols(1);
  GridTech->SetFixedRows(1);
  GridTech->SetRowCount(2);
  GridTech->SetOptions(GridTech->Options() | goRowSelect);
  const QString headers[5] = {QStringLiteral("ID"), QStringLiteral("名称"), QStringLiteral("料金"),
                              QStringLiteral("所要時間"), QStringLiteral("備考")};
  const int widths[5] = {48, 160, 100, 100, 200};
  for (int c = 0; c < 5; ++c) {
    GridTech->SetCells(c, 0, headers[c]);
    GridTech->SetColWidths(c, widths[c]);
  }
}

// Only records the choice for the next edit; the grid is not refilled, as its rows do not depend
// on the shop.
void TFormTechAdmin::ComboShopChange() {
  if (!TechAdminRole(akOffice)) return;
  const int i = ComboShop->currentIndex();
  FShop = i >= 0 ? static_cast<TShop*>(ItemObject(ComboShop, i)) : nullptr;
}

// Refilling the visit types restarts the whole chain, so a refresh returns to the first visit type
// and its first category. The move buttons come last because they depend on the new row count.
void TFormTechAdmin::RefreshPage() {
  TFormCustomChild::RefreshPage();
  FillVisitTypeTabs();
  UpdateUpDownButtons();
}

// Applies the roles to the tool buttons. Adding and copying need the admin role, while editing
// stays enabled for everyone because ButtonEditClick picks the editor mode by role.
void TFormTechAdmin::UpdatePage() {
  const bool admin = TechAdminRole(akAdmin);
  ButtonAdd->setEnabled(admin);
  ButtonCopy->setEnabled(admin);
  ButtonDelete->SetCaption(QStringLiteral("技術の削除"));
  ButtonDelete->Tag = 0;
  const bool office = TechAdminRole(akOffice);
  PanelShop->setVisible(office);
  ButtonShopList->setVisible(office);
  ButtonEdit->setEnabled(true);
  ButtonDelete->setEnabled(true);
}

void TFormTechAdmin::FillVisitTypeTabs() {
  FFilling = true;
  while (TabVisitType->count() > 0) TabVisitType->removeTab(0);
  // Every visit type gets a tab, with none skipped, so the tab index equals the list index;
  // FillCategoryTabs depends on this.
  if (VisitTypeList)
    for (TVisitType* v : *VisitTypeList) TabVisitType->addTab(v->GetCaption());
  FFilling = false;
  if (TabVisitType->count() > 0) TabVisitType->setCurrentIndex(0);
  // Called directly because the first tab added has already become current while FFilling was set.
  // Selecting index 0 again then emits no signal, and the category tabs would stay as they were.
  FillCategoryTabs();
}

// Rebuilds the category tabs for the selected visit type. With no valid visit type the bar stays
// empty, SelectedCategory gives null and the grid ends up with one blank row.
void TFormTechAdmin::FillCategoryTabs() {
  FFilling = true;
  while (TabCategory->count() > 0) TabCategory->removeTab(0);
  const int v = TabVisitType->currentIndex();
  if (VisitTypeList && v >= 0 && v < VisitTypeList->Count())
    for (TVesmarCategory* c : *VisitTypeList->GetItem(v)->TechCategories())
      if (c->GetEnabled()) {
        const int tab = TabCategory->addTab(c->GetCaption());
        // Disabled categories get no tab, so tab and list positions can differ: of A, B (disabled)
        // and C, tab 1 is C. The pointer is therefore kept in the tab itself.
        TabCategory->setTabData(tab, QVariant::fromValue(static_cast<void*>(c)));
      }
  FFilling = false;
  if (TabCategory->count() > 0) TabCategory->setCurrentIndex(0);
  SortTechMenus(FSortColumn);
}

TVesmarCategory* TFormTechAdmin::SelectedCategory() const {
  const int i = TabCategory->currentIndex();
  if (i < 0) return nullptr;
  return static_cast<TVesmarCategory*>(TabCategory->tabData(i).value<void*>());
}

// Null for the header, for a row out of range and for the blank row of an empty grid, whose object
// is cleared in FillTechGrid. Callers have to check for it.
TVesmarMenuItem* TFormTechAdmin::CurrentMenu() const {
  const int r = GridTech->Row();
  if (r < 1 || r >= GridTech->RowCount()) return nullptr;
  return static_cast<TVesmarMenuItem*>(GridTech->Objects(0, r));
}

// Shows the category's list in its present order; sorting is done beforehand by the callers that
// need it. Disabled menus are left out unless the check box asks for them.
void TFormTechAdmin::FillTechGrid() {
  // Old objects are cleared along with the texts, so that no row keeps pointing to a menu it no
  // longer shows.
  for (int r = 1; r < GridTech->RowCount(); ++r)
    for (int c = 0; c < GridTech->ColCount(); ++c) {
      GridTech->SetCells(c, r, QString());
      GridTech->SetObjects(c, r, nullptr);
    }
  int row = 0;
  if (TVesmarCategory* category = SelectedCategory()) {
    const bool showDeleted = CBoxShowDeleted->isChecked();
    for (TVesmarMenuItem* m : *category->Menus()) {
      if (!m->GetEnabled() && !showDeleted) continue;
      ++row;
      // The count only grows during the loop and is cut to size afterwards. Three shown menus fill
      // rows 1 to 3 and end with max(2, 4) = 4 rows; none ends with 2, the header and a blank row.
      GridTech->SetRowCount(std::max(row + 1, GridTech->RowCount()));
      GridTech->SetObjects(0, row, m);
      GridTech->SetCells(0, row, QString::number(m->ID()));
      GridTech->SetCells(1, row, m->GetCaption());
      GridTech->SetCells(2, row, FormatCurr(QStringLiteral(",0"), m->Price));
      GridTech->SetCells(3, row, FormatFloat(QStringLiteral("0\"分\""), static_cast<double>(m->Minutes)));
      GridTech->SetCells(4, row, m->Memo);
    }
  }
  GridTech->SetRowCount(std::max(2, row + 1));
  GridTech->InvalidateGrid();
}

// Sorts the category's own list in place and refills the grid from it. Column 0 means the stored
// order and ignores FDescending; the other columns compare by their values.
void TFormTechAdmin::SortTechMenus(int column) {
  FSortColumn = column;
  if (TVesmarCategory* category = SelectedCategory()) {
    if (column == 0)
      category->Menus()->Sort(TechAdminBySortIndex);
    else
      category->Menus()->Sort([this, column](const TNumberedObject* a, const TNumberedObject* b) {
        const int r = TechAdminCompare(static_cast<const TVesmarMenuItem*>(a),
                                       static_cast<const TVesmarMenuItem*>(b), column);
        return FDescending ? -r : r;
      });
  }
  FillTechGrid();
}

// Row 0 is the header, so row 1 is the highest place a menu can take and RowCount - 1 the lowest.
void TFormTechAdmin::UpdateUpDownButtons() {
  ButtonUp->setEnabled(GridTech->Row() > 1);
  ButtonDown->setEnabled(GridTech->Row() < GridTech->RowCount() - 1);
}

// Makes a data row current and turns the delete button into a restore button when its menu is
// disabled. The row is set first because CurrentMenu reads it; the tag (1 restore, 0 delete) is
// what ButtonDeleteClick acts on.
void TFormTechAdmin::SelectRow(int row) {
  if (row < 1 || row >= GridTech->RowCount()) return;
  GridTech->SetRow(row);
  if (auto* m = CurrentMenu(); m && !m->GetEnabled()) {
    ButtonDelete->SetCaption(QStringLiteral("技術の復元"));
    ButtonDelete->Tag = 1;
  } else {
    ButtonDelete->SetCaption(QStringLiteral("技術の削除"));
    ButtonDelete->Tag = 0;
  }
}

// A click on the header sorts by that column, a click on a data row selects it. Either can change
// what may be moved, so the move buttons are updated in both cases.
void TFormTechAdmin::GridTechMouseDown(int x, int y) {
  int col = -1, row = -1;
  if (!GridTech->MouseToCell(x, y, col, row)) return;
  if (row == 0) {
    SortTechMenus(col);
    FDescending = !FDescending;
  } else {
    SelectRow(row);
  }
  UpdateUpDownButtons();
  GridTech->setFocus();
  GridTech->InvalidateGrid();
}

void TFormTechAdmin::GridMouseMove(int x, int y) {
  int col = -1, row = -1;
  if (GridTech->MouseToCell(x, y, col, row) && row == 0) {
    GridTech->viewport()->setCursor(Qt::PointingHandCursor);
    GridTech->viewport()->setToolTip(QStringLiteral("ここをクリックすると、その項目について並べ変わります"));
  } else if (row > 0 && GridTech->Objects(0, row)) {
    GridTech->viewport()->setCursor(Qt::PointingHandCursor);
    GridTech->viewport()->setToolTip(QString());
  } else {
    GridTech->viewport()->unsetCursor();
    GridTech->viewport()->setToolTip(QString());
  }
}

// The order of the tests sets the priority: the header first, then the current row, whose colour
// covers the ID and name colours.
TColor TFormTechAdmin::CellColor(int col, int row) const {
  if (row == 0) return col == FSortColumn ? TechAdminSortColor : clGridHeader;
  if (row == GridTech->Row()) return clGridCurrentRow;
  if (col == 0) return TechAdminIDColor;
  if (col == 1) return TechAdminNameColor;
  return clWhite;
}

void TFormTechAdmin::DrawTechCell(QPainter& p, int col, int row, const QRect& r) {
  p.fillRect(r, ToQColor(CellColor(col, row)));
  QFont font = p.font();
  if (row == 0) {
    font.setBold(true);
    p.setFont(font);
    p.setPen(ToQColor(col == FSortColumn ? clWhite : clBlack));
    p.drawText(r, Qt::AlignCenter, GridTech->Cells(col, row));
    return;
  }
  const auto* m = static_cast<const TVesmarMenuItem*>(GridTech->Objects(0, row));
  // A disabled menu, visible only while deleted ones are shown, is drawn in grey; a row without a
  // menu uses black.
  p.setPen(ToQColor(m && !m->GetEnabled() ? TechAdminDisabledText : clBlack));
  if (col == 0)
    p.drawText(r.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, GridTech->Cells(col, row) + u' ');
  else
    p.drawText(r.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, u' ' + GridTech->Cells(col, row));
}

// Only observes the moves over the grid: the event always goes on to the base class, so the grid's
// own handling still takes place.
bool TFormTechAdmin::eventFilter(QObject* watched, QEvent* event) {
  if (GridTech && watched == GridTech->viewport() && event->type() == QEvent::MouseMove) {
    const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
    GridMouseMove(p.x(), p.y());
  }
  return TFormCustomChild::eventFilter(watched, event);
}

void TFormTechAdmin::AddMenu(const TVesmarMenuItem* source) {
  TDModuleMaster* m = GetDModuleMaster();
  auto menu = TVesmarMenuItem::NewWithKind(0);
  if (source) menu->Assign(source);
  // Set after Assign, so that a copy gets a new ID and not one taken over from its source.
  menu->SetID(m->GetNewTechID());
  // The save gives the menu its ID as sort index (the ID is taken again there).
  menu->SetSortIndex(-1);
  // A blank menu starts in the category of the selected tab. After OK the category chosen in the
  // dialog replaces it, for a copy as well.
  if (!source)
    if (TVesmarCategory* c = SelectedCategory()) menu->SetCategory(c);
  TTechInfoDlg* dlg = GetTechInfoDlg();
  if (!dlg->Execute(menu.get(), 2)) return;  // freed here
  menu->SetCategory(dlg->Category());
  // Until here the local pointer owns the menu and a cancelled dialog frees it. From here on the
  // global lists hold it, so the failure branch has to take it out of both.
  TVesmarMenuItem* added = menu.release();
  AllTechMenuList->AddItem(added, false);
  TechMenuList->AddItem(added, false);
  if (!m->SaveTechMenu(added, true)) {
    // Not stored: the menu leaves the lists again.
    TechMenuList->Extract(added);
    AllTechMenuList->Remove(added);
    FillTechGrid();
    TechAdminSaveFailed();
    return;
  }
  SortTechMenus(FSortColumn);
}

void TFormTechAdmin::ButtonAddClick() { AddMenu(nullptr); }

void TFormTechAdmin::ButtonCopyClick() {
  if (TVesmarMenuItem* current = CurrentMenu()) AddMenu(current);
}

void TFormTechAdmin::ButtonEditClick() {
  TVesmarMenuItem* menu = CurrentMenu();
  if (!menu) return;
  // Mode 2, which is also used for a new menu, needs the admin role and no shop selected. An admin
  // with a shop chosen gets mode 1.
  const uint8_t mode = TechAdminRole(akAdmin) && !FShop ? 2 : 1;
  // The dialog works on the live menu, so its values are copied beforehand for the case that the
  // save fails. The category is remembered separately because it is changed through SetCategory.
  auto before = TVesmarMenuItem::NewWithKind(0);
  before->Assign(menu);
  TVesmarCategory* oldCategory = menu->Category();
  TTechInfoDlg* dlg = GetTechInfoDlg();
  if (!dlg->Execute(menu, mode)) return;
  if (dlg->CategoryChanged()) menu->SetCategory(dlg->Category());
  if (!GetDModuleMaster()->SaveTechMenu(menu)) {
    menu->Assign(before.get());
    if (menu->Category() != oldCategory || dlg->CategoryChanged()) menu->SetCategory(oldCategory);
    FillTechGrid();
    TechAdminSaveFailed();
    return;
  }
  SortTechMenus(FSortColumn);
}

// Deleting only clears the enabled flag and restoring sets it again, so the record stays in the
// lists. Which of the two happens follows the button's tag, as does the question shown.
void TFormTechAdmin::ButtonDeleteClick() {
  TVesmarMenuItem* menu = CurrentMenu();
  if (!menu) return;
  const int tag = ButtonDelete->Tag;
  const QString text = QStringLiteral("「") + menu->GetCaption() +
                       (tag == 0 ? QStringLiteral("」を削除します。よろしいですか？")
                                 : QStringLiteral("」を復元します。よろしいですか？"));
  if (Dialogs().MessageDlg(text, TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes) return;
  const bool was = menu->GetEnabled();
  menu->SetEnabled(tag == 1);
  if (!GetDModuleMaster()->SaveTechMenu(menu)) {
    menu->SetEnabled(was);
    TechAdminSaveFailed();
    return;
  }
  FillTechGrid();
  // A deleted menu may have left the grid, so the row is limited to the last one. Selecting it
  // again also sets the delete button for the menu now in that row.
  SelectRow(std::min(GridTech->Row(), GridTech->RowCount() - 1));
  UpdateUpDownButtons();
}

// Moves the current menu by one grid row, which is allowed only in the stored order; under another
// sort the neighbour in the grid is not the neighbour in that order.
void TFormTechAdmin::ButtonUpDownClick(int tag) {
  if (FSortColumn != 0) {
    ShowMessage(QStringLiteral("表示順序の変更はID順にしてから行ってください"));
    return;
  }
  const int r = GridTech->Row();
  const int to = r + tag;
  // The header can't be a target: from row 1 with tag -1, to is 0 and nothing happens.
  if (r < 1 || r >= GridTech->RowCount() || to <= 0 || to >= GridTech->RowCount()) return;
  auto* a = static_cast<TVesmarMenuItem*>(GridTech->Objects(0, r));
  auto* b = static_cast<TVesmarMenuItem*>(GridTech->Objects(0, to));
  if (!a || !b) return;
  // Swaps list places and sort indexes, so running it a second time undoes it. Hidden menus
  // between the two keep theirs: with indexes 4, 5 (hidden) and 6, the outer two become 6 and 4.
  auto exchange = [a, b] {
    for (TVesmarMenuList* list : {TechMenuList, AllTechMenuList}) {
      const int ia = list->IndexOf(a), ib = list->IndexOf(b);
      if (ia >= 0 && ib >= 0) list->Exchange(ia, ib);
    }
    const int sa = a->SortIndex();
    a->SetSortIndex(b->SortIndex());
    b->SetSortIndex(sa);
  };
  exchange();
  TDModuleMaster* m = GetDModuleMaster();
  const bool savedA = m->SaveTechMenu(a);
  // The second menu is saved only if the first was. When just the second fails, the first is
  // already stored with its new index and must be saved once more after the swap is undone.
  const bool savedB = savedA && m->SaveTechMenu(b);
  if (!savedB) {
    exchange();
    if (savedA) m->SaveTechMenu(a);  // a's row back to its old place
    TechAdminSaveFailed();
    return;
  }
  if (TVesmarCategory* c = SelectedCategory()) c->Menus()->Sort(TechAdminBySortIndex);
  FillTechGrid();
  SelectRow(to);
  UpdateUpDownButtons();
}

void TFormTechAdmin::ButtonSetMenuClick() { ShowPage(GetFormSetMenuAdmin(), this); }

void TFormTechAdmin::ButtonShopListClick() {
  TFormMenuList* list = GetFormMenuList();
  list->SetMenuKind(0);
  ShowPage(list, this);
}

void TFormTechAdmin::ButtonPrintClick() { ExecuteTechListPrint(Title(), Trim(Title())); }

TFormTechAdmin* GetFormTechAdmin() {
  // QPointer becomes null when the page is destroyed, so the next call creates a new one instead
  // of returning a dangling pointer.
  static QPointer<TFormTechAdmin> page;
  if (!page) page = CreateChildPage<TFormTechAdmin>();
  return page;
}
