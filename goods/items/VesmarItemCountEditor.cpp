/*
 * Lets the user browse retail items and give each one a count, which is written to the item itself
 * and not to a grid row, so it survives every change of view. A radio button runs BuildView, which
 * leads on through TabsMainChange and TabsCategoryChange to FillRows; a tab enters the same chain
 * further down. Grid column 0 carries the item pointer of each row, and cells are written from the
 * item. Typed text goes the other way, through GridItemSetEditText to the item and the total.
 * FViewType decides the column layout, and FFilling mutes the tab signals during a rebuild.
 */
#include "goods/items/VesmarItemCountEditor.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/StockClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/goods/VesmarItemsDm.h"
#include "goods/common/GoodsPageTools.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The high byte is blue and the low byte is red. 0x80F5F9 is therefore blue 0x80 = 128, green 0xF5
// = 245 and red 0xF9 = 249.
constexpr TColor CountEditorHeading = 0xFF9A9A;  // RGB 154, 154, 255
constexpr TColor CountEditorFixed = 0xFFD0D0;    // RGB 208, 208, 255
constexpr TColor CountEditorEntry = 0x80F5F9;    // RGB 249, 245, 128

// An existing but empty ShopVisitTypeList counts as missing. The fallback may itself be null, so
// BuildView tests the result before it loops.
TVisitTypeList* CountEditorVisitTypes() {
  return ShopVisitTypeList && ShopVisitTypeList->Count() > 0 ? ShopVisitTypeList : VisitTypeList;
}

}  // namespace

TItemCountEditor::TItemCountEditor(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("ItemCountEditor"));
  setWindowTitle(QStringLiteral("商品数の設定"));
  SetHeaderText(QStringLiteral("各商品の個数を入力します。必要な項目を入力してOKを押してください"));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  LabelInfo = new QLabel(QStringLiteral("各商品の個数を入力します。必要な項目を入力してOKを押してください"), body);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  layout->addWidget(LabelInfo);
  auto* top = new QHBoxLayout;
  RadioVisitType = new QRadioButton(QStringLiteral("商品カテゴリ別に表示"), body);
  RadioVisitType->setObjectName(QStringLiteral("RadioVisitType"));
  RadioVisitType->setChecked(true);
  RadioSupplier = new QRadioButton(QStringLiteral("仕入先別に表示"), body);
  RadioSupplier->setObjectName(QStringLiteral("RadioSupplier"));
  DBoxDate = new TDateTimePicker(body);
  DBoxDate->setObjectName(QStringLiteral("DBoxDate"));
  DBoxDate->SetFormat(QStringLiteral("yyyy\"年\"m\"月\"d\"日\"（dddd）"));
  DBoxDate->SetDate(::Date());
  ButtonApplyFromIn = new TXvButton(body);
  ButtonApplyFromIn->setObjectName(QStringLiteral("ButtonApplyFromIn"));
  ButtonApplyFromIn->SetCaption(QStringLiteral("この日の仕入れ数を読み込む"));
  ButtonApplyFromIn->setFixedSize(190, 26);
  top->addWidget(RadioVisitType);
  top->addWidget(RadioSupplier);
  top->addStretch();
  top->addWidget(DBoxDate);
  top->addWidget(ButtonApplyFromIn);
  layout->addLayout(top);
  TabsMain = MakeGoodsTabBar(body, "TabsMain");
  TabsCategory = MakeGoodsTabBar(body, "TabsCategory");
  layout->addWidget(TabsMain);
  layout->addWidget(TabsCategory);
  GridItem = MakeGoodsEntryGrid(body, 18);
  GridItem->SetOptions(GridItem->Options() | goAlwaysShowEditor);
  GridItem->setMinimumSize(520, 300);
  layout->addWidget(GridItem, 1);
  LabelTotal = new QLabel(body);
  LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
  layout->addWidget(LabelTotal);
  SetBodyWidget(body);

  // clicked is sent once, for the button the user pressed. toggled would also fire for the button
  // that goes off and would build the view twice.
  connect(RadioVisitType, &QRadioButton::clicked, this, [this] { BuildView(); });
  connect(RadioSupplier, &QRadioButton::clicked, this, [this] { BuildView(); });
  connect(TabsMain, &QTabBar::currentChanged, this, [this] {
    if (!FFilling) TabsMainChange();
  });
  connect(TabsCategory, &QTabBar::currentChanged, this, [this] {
    if (!FFilling) TabsCategoryChange();
  });
  ButtonApplyFromIn->OnClick = [this](QObject*) { ButtonApplyFromInClick(); };
  // The four hooks draw a cell, admit a selection, take edited text and tell which cells accept
  // input. Only the count column of a row with an item does.
  HookGoodsEntryGrid(GridItem, {[this](QPainter& p, int c, int r, const QRect& rect) { DrawCell(p, c, r, rect); },
                               [this](int c, int r) { return GridItemSelectCell(c, r); },
                               [this](int c, int r, const QString& v) { GridItemSetEditText(c, r, v); },
                               [this](int c, int r) { return c == EditCol() && RowItem(r); }});
  GridItem->OnTopLeftChanged = [this](QObject*) { GridItem->InvalidateGrid(); };
  // Mouse moves arrive at the viewport and not at the grid itself, so eventFilter has to watch the
  // viewport.
  GridItem->viewport()->installEventFilter(this);
  // The OK of a count still being typed: every keystroke has reached the item already.
  ButtonOK->OnClick = [this](QObject*) {
    // The text passes the same test as a keystroke, so an invalid entry leaves the last accepted
    // count.
    if (GridItem->EditorMode() && GridItem->Col() == EditCol())
      GridItemSetEditText(GridItem->Col(), GridItem->Row(), GridItem->InplaceEditor()->text());
  };
  BuildView();
}

// Shows the hand cursor only over cells that take a count. The event is never consumed; the base
// class still receives it.
bool TItemCountEditor::eventFilter(QObject* watched, QEvent* event) {
  if (GridItem && watched == GridItem->viewport() && event->type() == QEvent::MouseMove) {
    const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
    int c = -1, r = -1;
    const bool hand = GridItem->MouseToCell(p.x(), p.y(), c, r) && c == EditCol() && RowItem(r);
    GridItem->viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  return TCustomSmallDlg::eventFilter(watched, event);
}

bool TItemCountEditor::Execute() {
  // The counts are cleared before BuildView, because ShowRow prints them. Disabled items are
  // cleared too, since ShowTotal adds up the whole list.
  if (ItemMenuList)
    for (TVesmarMenuItem* item : *ItemMenuList) item->Tag = 0;
  BuildView();
  return ShowModal() == mrOk;
}

void TItemCountEditor::FormShow() {
  TCustomSmallDlg::FormShow();
  BuildView();
}

void TItemCountEditor::FormActivate() {
  TCustomSmallDlg::FormActivate();
  GridItem->SetEditorMode(false);
}

void TItemCountEditor::BuildView() {
  FViewType = RadioSupplier->isChecked() ? 1 : 0;
  // Removing and adding tabs makes QTabBar emit currentChanged. The flag silences this, so the
  // grid is filled once, by the call at the end, and never from a half-built tab row.
  FFilling = true;
  while (TabsMain->count() > 0) TabsMain->removeTab(0);
  while (TabsCategory->count() > 0) TabsCategory->removeTab(0);
  if (FViewType == 0) {
    if (TVisitTypeList* visits = CountEditorVisitTypes())
      for (TVisitType* v : *visits) {
        const int tab = TabsMain->addTab(v->GetCaption());
        // The tab holds a bare pointer into the master list, so it must not outlive the object;
        // BuildView replaces all tabs.
        TabsMain->setTabData(tab, QVariant::fromValue(static_cast<void*>(v)));
      }
  } else {
    TabsMain->addTab(QStringLiteral("（未指定）"));
    // The null pointer stands for "no supplier". TabsCategoryChange tells it from "no tab at all"
    // by the tab index, which is 0 here and -1 there.
    TabsMain->setTabData(0, QVariant::fromValue(static_cast<void*>(nullptr)));
    if (SupplierList)
      for (TSupplier* s : *SupplierList)
        if (s->GetEnabled()) {
          const int tab = TabsMain->addTab(s->GetCaption());
          TabsMain->setTabData(tab, QVariant::fromValue(static_cast<void*>(s)));
        }
  }
  TabsCategory->setVisible(FViewType == 0);
  if (TabsMain->count() > 0) TabsMain->setCurrentIndex(0);
  FFilling = false;
  TabsMainChange();
}

// The supplier view has a single level of tabs, so it goes straight to the rows. The category view
// first rebuilds the second level from the chosen visit type; without one it stays empty and so
// does the grid.
void TItemCountEditor::TabsMainChange() {
  if (FViewType == 1) {
    TabsCategoryChange();
    return;
  }
  FFilling = true;
  while (TabsCategory->count() > 0) TabsCategory->removeTab(0);
  const int tab = TabsMain->currentIndex();
  if (auto* visit = tab < 0 ? nullptr : static_cast<TVisitType*>(TabsMain->tabData(tab).value<void*>()))
    for (TVesmarCategory* c : *visit->ItemCategories()) {
      const int t = TabsCategory->addTab(c->GetCaption());
      TabsCategory->setTabData(t, QVariant::fromValue(static_cast<void*>(c)));
    }
  if (TabsCategory->count() > 0) TabsCategory->setCurrentIndex(0);
  FFilling = false;
  TabsCategoryChange();
}

// Collects the items to show, each with the text for the 分類 column, and hands them to FillRows.
// The category view passes empty texts because it has no such column.
void TItemCountEditor::TabsCategoryChange() {
  std::vector<std::pair<TVesmarMenuItem*, QString>> rows;
  if (FViewType == 0) {
    const int tab = TabsCategory->currentIndex();
    if (auto* category = tab < 0 ? nullptr : static_cast<TVesmarCategory*>(TabsCategory->tabData(tab).value<void*>()))
      for (TVesmarMenuItem* item : *category->Menus())
        if (item->GetEnabled()) rows.emplace_back(item, QString());
  } else {
    const int tab = TabsMain->currentIndex();
    auto* supplier = tab < 0 ? nullptr : static_cast<TSupplier*>(TabsMain->tabData(tab).value<void*>());
    if (tab >= 0 && ItemCategoryList)
      for (TVesmarCategory* category : *ItemCategoryList) {
        if (!category->GetEnabled()) continue;
        bool first = true;
        for (TVesmarMenuItem* item : *category->Menus()) {
          // Suppliers are matched by ID, not by pointer. With the null tab, the items that have no
          // supplier match instead.
          const bool same = supplier ? item->Supplier && item->Supplier->ID() == supplier->ID() : !item->Supplier;
          if (!item->GetEnabled() || !same) continue;
          // Only the first listed row of a category carries its caption. If the first item is
          // disabled and the next two match, the second gets the caption and the third stays
          // blank.
          rows.emplace_back(item, first ? category->GetCaption() : QString());
          first = false;
        }
      }
  }
  FillRows(rows);
}

void TItemCountEditor::FillRows(const std::vector<std::pair<TVesmarMenuItem*, QString>>& rows) {
  // The editor is closed before the rows change, so that it does not stay open over a cell that
  // now belongs to another item.
  GridItem->SetEditorMode(false);
  const bool byCategory = FViewType == 0;
  const char* categoryHeads[] = {"商品ID", "商品名称", "個数", "仕入先"};
  const int categoryWidths[] = {48, 180, 64, 180};
  const char* supplierHeads[] = {"分類", "商品ID", "商品名称", "個数"};
  const int supplierWidths[] = {100, 48, 180, 64};
  GridItem->SetColCount(4);
  // The item pointers are cleared along with the texts; a leftover pointer would make RowItem
  // treat an unused row as an item.
  for (int r = 0; r < GridItem->RowCount(); ++r)
    for (int c = 0; c < 4; ++c) {
      GridItem->SetCells(c, r, QString());
      GridItem->SetObjects(c, r, nullptr);
    }
  for (int c = 0; c < 4; ++c) {
    GridItem->SetCells(c, 0, QString::fromUtf8(byCategory ? categoryHeads[c] : supplierHeads[c]));
    GridItem->SetColWidths(c, byCategory ? categoryWidths[c] : supplierWidths[c]);
    if (TJrelGridColumn* column = GridItem->ColumnOf(c)) {
      column->CanEdit = c == EditCol();
      column->SetButtonStyle(c == EditCol() ? cbsSpin : cbsSimple);
    }
  }
  // The heading and at least one data row stay, even with no items: 0 items give max(2, 1) = 2
  // rows, 5 items give 6.
  GridItem->SetRowCount(std::max<int>(2, int(rows.size()) + 1));
  GridItem->SetFixedRows(1);
  // The fixed columns are those left of the count, so their number equals EditCol(): 2 by
  // category, 3 by supplier.
  GridItem->SetFixedCols(byCategory ? 2 : 3);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = int(i) + 1;
    // The pointer must be set before ShowRow, which finds the item through it.
    GridItem->SetObjects(0, row, rows[i].first);
    if (!byCategory) GridItem->SetCells(0, row, rows[i].second);
    ShowRow(row);
  }
  GridItem->SetEditorMode(false);
  GridItem->InvalidateGrid();
  ShowTotal();
}

TVesmarMenuItem* TItemCountEditor::RowItem(int row) const {
  if (row < 1 || row >= GridItem->RowCount()) return nullptr;
  return static_cast<TVesmarMenuItem*>(GridItem->Objects(0, row));
}

void TItemCountEditor::ShowRow(int row) {
  TVesmarMenuItem* item = RowItem(row);
  if (!item) return;
  // The supplier view has 分類 in front, so everything moves one column right: ID, name and count
  // are in 0, 1, 2 by category and in 1, 2, 3 by supplier. Column 3 may take the supplier's name
  // only in the category view.
  const int base = FViewType == 0 ? 0 : 1;
  GridItem->SetCells(base, row, QString::number(item->ID()));
  GridItem->SetCells(base + 1, row, item->GetCaption());
  GridItem->SetCells(base + 2, row, QString::number(item->Tag));
  if (FViewType == 0) GridItem->SetCells(3, row, item->Supplier ? item->Supplier->GetCaption() : QString());
}

void TItemCountEditor::ShowTotal() {
  // Sums the whole item list, not just the visible rows, so counts entered on other tabs are
  // included.
  long long total = 0;
  if (ItemMenuList)
    for (TVesmarMenuItem* item : *ItemMenuList) total += item->Tag;
  LabelTotal->setText(QStringLiteral("選択総数： ") + FormatFloat(QStringLiteral(",0"), static_cast<double>(total)));
}

// Accepts a whole number from 0 up, with blanks around it: " 12 " stores 12, while "" and "-3"
// change nothing. The cell is not rewritten here, so typing is not disturbed; GridItemSelectCell
// restores the stored count later.
void TItemCountEditor::GridItemSetEditText(int col, int row, const QString& text) {
  TVesmarMenuItem* item = RowItem(row);
  int value = 0;
  if (col != EditCol() || !item || !TryStrToInt(text.trimmed(), value) || value < 0) return;
  item->Tag = value;
  ShowTotal();
}

bool TItemCountEditor::GridItemSelectCell(int col, int row) {
  if (col != EditCol() || !RowItem(row)) return false;
  const int old = GridItem->Row();
  // The row being left is written again from its item, which replaces any rejected text.
  if (old != row) ShowRow(old);
  ShowRow(row);
  return true;
}

void TItemCountEditor::ButtonApplyFromInClick() {
  TVesmarStockHistoryList movements;
  const int shop = CurrentShop ? CurrentShop->ID() : (Environment ? Environment->ShopID : 0);
  // The same date as start and end limits the load to one day.
  GetDModuleItems()->LoadStockHistoryByDate(shop, &movements, DBoxDate->Date(), DBoxDate->Date());
  // A stock-in count replaces the item's count and is not added to it. Items without stock-in that
  // day keep what was typed.
  for (TVesmarStockHistory* m : movements)
    if (m->InCount > 0)
      if (TVesmarMenuItem* item = ItemMenuList ? ItemMenuList->FindByID(m->ID()) : nullptr) item->Tag = m->InCount;
  BuildView();
}

void TItemCountEditor::DrawCell(QPainter& p, int col, int row, const QRect& rect) {
  const QString text = GridItem->Cells(col, row);
  if (row == 0) {
    GoodsHeadingCell(p, rect, text, CountEditorHeading);
    return;
  }
  TColor fill = clWhite;
  if (col < GridItem->FixedCols()) fill = CountEditorFixed;
  // This test comes last so that it wins over the other fills; the blank row of an empty view has
  // no item and stays white.
  if (col == EditCol() && RowItem(row)) fill = CountEditorEntry;
  p.fillRect(rect, ToQColor(fill));
  p.setPen(Qt::black);
  // Marks the ID and count columns, which sit one further right in the supplier view, as in
  // ShowRow.
  const bool number = FViewType == 0 ? (col == 0 || col == 2) : (col == 1 || col == 3);
  GoodsCellText(p, rect, text, number);
}

TItemCountEditor* GetItemCountEditor() {
  // QPointer becomes null by itself when the dialog is destroyed, so no dangling pointer remains
  // for the next call.
  static QPointer<TItemCountEditor> dialog;
  return GoodsDialog(dialog);
}
