#include "goods/items/VesmarItemAdminFm.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/StockClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/XvUtils.h"
#include "database/goods/VesmarItemsDm.h"
#include "database/goods/VesmarOrders.h"
#include "goods/common/GoodsPageTools.h"
#include "goods/items/VesmarItemInfoDlg.h"
#include "goods/items/VesmarStockPrintDlg.h"
#include "goods/orders/VesmarMakeOrderDlg.h"
#include "goods/orders/VesmarOrderListFm.h"
#include "goods/stock/VesmarStockEditorFm.h"
#include "master/VesmarMasterDm.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WidthMap.h"
#include "slips/editor/SlipDialogsEntry.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/forms/ListDialog.h"
#include "ui/pages/PageToolButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

int ItemAdminSortKey = 0;
bool ItemAdminDescending = false;
int ItemAdminLastRow = 1;

namespace {

constexpr TColor ItemAdminNavy = 0x800000;
constexpr TColor ItemAdminMarked = 0xFFE0C0;
constexpr TColor ItemAdminGrey = 0x808080;

bool ItemAdminRole(int role) { return Environment && Environment->HasRole(role); }

const TVesmarStockHistory* ItemAdminMovement(const TVesmarMenuItem* item) {
  return dynamic_cast<const TVesmarStockHistory*>(item->RelativeObject());
}
int ItemAdminStock(const TVesmarMenuItem* item) {
  const TVesmarStockHistory* m = ItemAdminMovement(item);
  return m ? m->OldCount : 0;
}
Currency ItemAdminStockValue(const TVesmarMenuItem* item) { return item->Cost * ItemAdminStock(item); }

// The page's copies take a category as a reference only; the master item alone is listed in
// its category.
void ItemAdminReferToCategory(TVesmarMenuItem* copy, TVesmarCategory* category) {
  copy->SetCategory(category);
  if (category) category->Menus()->Remove(copy);
}

// The comparison of two items under a sort key (key 0 is the stored order).
int ItemAdminCompare(const TVesmarMenuItem* a, const TVesmarMenuItem* b, int key) {
  auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  switch (key) {
    case 1:
      return cmp(ToCp932(a->GetCaption()), ToCp932(b->GetCaption()));
    case 2:
      return cmp(a->Price, b->Price);
    case 3:
      return cmp(int(a->ForSale), int(b->ForSale));
    case 4:
      return cmp(int(a->ForInner), int(b->ForInner));
    case 5:
      return cmp(ItemAdminStock(a), ItemAdminStock(b));
    case 6:
      return cmp(a->WarningCount, b->WarningCount);
    case 7:
      return cmp(a->Cost, b->Cost);
    case 8:
      return cmp(ItemAdminStockValue(a), ItemAdminStockValue(b));
    case 9:
      return cmp(a->Supplier ? a->Supplier->ID() : 0, b->Supplier ? b->Supplier->ID() : 0);
    case 10:
      return QString::compare(a->Memo, b->Memo, Qt::CaseSensitive);
    default:
      return 0;
  }
}

void ItemAdminStoreFailed() {
  ShowError(QStringLiteral("商品を保存できませんでした。\r\n他のPCで保存中の可能性があります。しばらくしてからもう一度行ってく"
                           "ださい。"));
}

}  // namespace

TFormItemAdmin::TFormItemAdmin(QWidget* parent)
    : TFormCustomChild(parent),
      FStockList(std::make_unique<TVesmarStockHistoryList>(true)),
      FItemList(std::make_unique<TVesmarMenuList>(true)),
      FMarked(std::make_unique<TVesmarMenuList>(false)) {
  setObjectName(QStringLiteral("FormItemAdmin"));
  SetCaption(QStringLiteral("商品管理"));
  Date = ::Date();
  ButtonEditStock = MakePageToolButton(ToolBar, "ButtonEditStock", QStringLiteral("在庫の調整"), 1);
  ButtonOrder = MakePageToolButton(ToolBar, "ButtonOrder", QStringLiteral("注文書作成"), 2);
  ButtonOrderList = MakePageToolButton(ToolBar, "ButtonOrderList", QStringLiteral("注文書一覧"), 3);
  ButtonItemInfo = MakePageToolButton(ToolBar, "ButtonItemInfo", QStringLiteral("商品の編集"), 4);
  ButtonItemAdd = MakePageToolButton(ToolBar, "ButtonItemAdd", QStringLiteral("商品の追加"), 5);
  ButtonItemDel = MakePageToolButton(ToolBar, "ButtonItemDel", QStringLiteral("商品の削除"), 6);
  ButtonItemCopy = MakePageToolButton(ToolBar, "ButtonItemCopy", QStringLiteral("商品の複製"), 7);
  ButtonPrint = MakePageToolButton(ToolBar, "ButtonPrint", QStringLiteral("一覧印刷"), 8);
  ButtonUpdown = MakePageToolButton(ToolBar, "ButtonUpdown", QString(), 9, 60);
  ButtonUp = new TXvButton(ButtonUpdown);
  ButtonUp->setObjectName(QStringLiteral("ButtonUp"));
  ButtonUp->SetCaption(QStringLiteral("上へ"));
  ButtonDown = new TXvButton(ButtonUpdown);
  ButtonDown->setObjectName(QStringLiteral("ButtonDown"));
  ButtonDown->SetCaption(QStringLiteral("下へ"));
  ButtonUpdown->ChildButtons().Add(ButtonUp);
  ButtonUpdown->ChildButtons().Add(ButtonDown);
  ButtonUpdown->SetChildButtonLayout(cblVert);
  ButtonUpdown->OnChildButtonClick = [this](QObject*, int index) { ButtonUpDownClick(index == 0 ? -1 : 1); };
  ButtonOrderList->hide();
  ButtonDisplayItems = new TXvButton(ToolBar);
  ButtonDisplayItems->setObjectName(QStringLiteral("ButtonDisplayItems"));
  ButtonDisplayItems->hide();
  ButtonShowEnabled = new TXvButton(ToolBar);
  ButtonShowEnabled->setObjectName(QStringLiteral("ButtonShowEnabled"));
  ButtonShowEnabled->hide();
  SetControlHint(ButtonEditStock, QStringLiteral("商品在庫の入出庫を行います"));
  SetControlHint(ButtonOrder, QStringLiteral("選択した商品の仕入先への注文書を作成します"));
  SetControlHint(ButtonOrderList, QStringLiteral("作成した注文書の一覧を表示します"));
  SetControlHint(ButtonItemInfo, QStringLiteral("選択した商品の情報を編集します"));
  SetControlHint(ButtonItemAdd, QStringLiteral("新しい商品を追加します"));
  SetControlHint(ButtonItemDel, QStringLiteral("選択した商品を削除します"));
  SetControlHint(ButtonItemCopy, QStringLiteral("選択した商品をコピーして新しい商品を作成します"));
  SetControlHint(ButtonPrint, QStringLiteral("商品在庫の一覧を印刷します"));
  SetControlHint(ButtonUpdown, QStringLiteral("選択した商品の表示順序を変更します"));

  PopupStock = new QMenu(this);
  PopupStock->setObjectName(QStringLiteral("PopupStock"));
  const char* stockEntries[] = {"商品の入庫", "商品の出庫", "商品の入出庫"};
  for (int i = 0; i < 3; ++i)
    connect(PopupStock->addAction(QString::fromUtf8(stockEntries[i])), &QAction::triggered, this,
            [this, i] { StockEntryClick(i); });
  PopupRangeEdit = new QMenu(this);
  PopupRangeEdit->setObjectName(QStringLiteral("PopupRangeEdit"));
  auto rangeEntry = [this](QMenu* menu, const QString& caption, int tag) {
    QAction* a = menu->addAction(caption);
    a->setData(tag);
    connect(a, &QAction::triggered, this, [this, tag] { popRangeCategoryClick(tag); });
    return a;
  };
  rangeEntry(PopupRangeEdit, QStringLiteral("カテゴリ"), 1);
  rangeEntry(PopupRangeEdit, QStringLiteral("価格"), 2);
  rangeEntry(PopupRangeEdit, QStringLiteral("仕入額"), 3);
  rangeEntry(PopupRangeEdit, QStringLiteral("仕入先"), 4);
  rangeEntry(PopupRangeEdit, QStringLiteral("警告数"), 5);
  rangeEntry(PopupRangeEdit, QStringLiteral("備考"), 6);
  PopupRangeEdit->addSeparator();
  QMenu* forSale = PopupRangeEdit->addMenu(QStringLiteral("店販で使用"));
  forSale->menuAction()->setData(10);
  rangeEntry(forSale, QStringLiteral("する"), 11);
  rangeEntry(forSale, QStringLiteral("しない"), 12);
  QMenu* forInner = PopupRangeEdit->addMenu(QStringLiteral("在庫で使用"));
  forInner->menuAction()->setData(20);
  rangeEntry(forInner, QStringLiteral("する"), 21);
  rangeEntry(forInner, QStringLiteral("しない"), 22);
  PopupRangeDel = new QMenu(this);
  PopupRangeDel->setObjectName(QStringLiteral("PopupRangeDel"));
  rangeEntry(PopupRangeDel, QStringLiteral("すべて削除"), 7);
  rangeEntry(PopupRangeDel, QStringLiteral("すべて復元"), 8);
  PopupItems = new QMenu(this);
  PopupItems->setObjectName(QStringLiteral("PopupItems"));
  connect(PopupItems->addAction(QStringLiteral("並び順を整理する")), &QAction::triggered, this,
          [this] { popResetSortIndexClick(); });
  connect(PopupItems->addAction(QStringLiteral("伝票での商品選択画面を表示する")), &QAction::triggered, this,
          [this] { popShowMenuSelectClick(); });

  ButtonEditStock->OnClick = [this](QObject*) { ShowPopup(PopupStock, ButtonEditStock); };
  ButtonOrder->OnClick = [this](QObject*) { ButtonOrderClick(); };
  ButtonOrderList->OnClick = [this](QObject*) { ButtonOrderListClick(); };
  ButtonItemInfo->OnClick = [this](QObject*) { ButtonItemInfoClick(); };
  ButtonItemAdd->OnClick = [this](QObject*) { ButtonItemAddClick(); };
  ButtonItemDel->OnClick = [this](QObject*) { ButtonItemDelClick(); };
  ButtonItemCopy->OnClick = [this](QObject*) { ButtonItemCopyClick(); };
  ButtonPrint->OnClick = [this](QObject*) { ButtonPrintClick(); };
  ButtonDisplayItems->OnClick = [this](QObject*) { ButtonDisplayItemsClick(); };
  ButtonShowEnabled->OnClick = [this](QObject*) { ButtonShowEnabledClick(); };

  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout;
  RadioVisitType = new QRadioButton(QStringLiteral("商品カテゴリ別"), ClientArea);
  RadioVisitType->setObjectName(QStringLiteral("RadioVisitType"));
  RadioSupplier = new QRadioButton(QStringLiteral("仕入先別"), ClientArea);
  RadioSupplier->setObjectName(QStringLiteral("RadioSupplier"));
  RadioVisitType->setChecked(true);
  top->addWidget(RadioVisitType);
  top->addWidget(RadioSupplier);
  top->addSpacing(12);
  auto box = [this, top](const QString& caption, const char* name) {
    auto* b = new QCheckBox(caption, ClientArea);
    b->setObjectName(QString::fromLatin1(name));
    top->addWidget(b);
    return b;
  };
  CBoxShowDeleted = box(QStringLiteral("削除済みも表示"), "CBoxShowDeleted");
  CBoxShowTotalCost = box(QStringLiteral("在庫金額を表示"), "CBoxShowTotalCost");
  CBoxEnabledDate = box(QStringLiteral("在庫の日付を指定"), "CBoxEnabledDate");
  CBoxShowMemo = box(QStringLiteral("備考を表示"), "CBoxShowMemo");
  CBoxShowWarning = box(QStringLiteral("警告数を表示"), "CBoxShowWarning");
  top->addStretch();
  layout->addLayout(top);
  PanelEx = new QWidget(ClientArea);
  PanelEx->setObjectName(QStringLiteral("PanelEx"));
  auto* ex = new QHBoxLayout(PanelEx);
  ex->setContentsMargins(0, 0, 0, 0);
  PanelOffice = new QWidget(PanelEx);
  PanelOffice->setObjectName(QStringLiteral("PanelOffice"));
  auto* office = new QHBoxLayout(PanelOffice);
  office->setContentsMargins(0, 0, 0, 0);
  office->addWidget(new QLabel(QStringLiteral("在庫数　店舗"), PanelOffice));
  ComboShop = new QComboBox(PanelOffice);
  ComboShop->setObjectName(QStringLiteral("ComboShop"));
  ComboShop->setMinimumWidth(160);
  office->addWidget(ComboShop);
  PanelDate = new QWidget(PanelEx);
  PanelDate->setObjectName(QStringLiteral("PanelDate"));
  auto* dateRow = new QHBoxLayout(PanelDate);
  dateRow->setContentsMargins(0, 0, 0, 0);
  DBoxDate = new TDateTimePicker(PanelDate);
  DBoxDate->setObjectName(QStringLiteral("DBoxDate"));
  DBoxDate->SetFormat(QStringLiteral("yyyy\"年\"m\"月\"d\"日\"（ddd）"));
  ButtonPrev = new TXvButton(PanelDate);
  ButtonPrev->setObjectName(QStringLiteral("ButtonPrev"));
  ButtonPrev->SetCaption(QStringLiteral("前の日"));
  ButtonNext = new TXvButton(PanelDate);
  ButtonNext->setObjectName(QStringLiteral("ButtonNext"));
  ButtonNext->SetCaption(QStringLiteral("次の日"));
  for (TXvButton* b : {ButtonPrev, ButtonNext}) b->setFixedSize(64, 26);
  dateRow->addWidget(DBoxDate);
  dateRow->addWidget(new QLabel(QStringLiteral("時点での在庫数"), PanelDate));
  dateRow->addWidget(ButtonPrev);
  dateRow->addWidget(ButtonNext);
  ex->addWidget(PanelOffice);
  ex->addWidget(PanelDate);
  ex->addStretch();
  layout->addWidget(PanelEx);
  TabsMain = MakeGoodsTabBar(ClientArea, "TabsMain");
  TabsCategory = MakeGoodsTabBar(ClientArea, "TabsCategory");
  layout->addWidget(TabsMain);
  layout->addWidget(TabsCategory);
  GridItem = new TStringGrid(ClientArea);
  GridItem->setObjectName(QStringLiteral("GridItem"));
  GridItem->SetDefaultDrawing(false);
  GridItem->SetDefaultRowHeight(20);
  GridItem->SetOptions(GridItem->Options() | goRowSelect | goColSizing);
  GridItem->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(GridItem, 1);

  connect(RadioVisitType, &QRadioButton::clicked, this, [this] { SetView(0); });
  connect(RadioSupplier, &QRadioButton::clicked, this, [this] { SetView(1); });
  for (QCheckBox* b : {CBoxShowDeleted, CBoxShowTotalCost, CBoxShowMemo, CBoxShowWarning})
    connect(b, &QCheckBox::clicked, this, [this] {
      StoreSettings();
      FillGrid();
    });
  connect(CBoxEnabledDate, &QCheckBox::clicked, this, [this](bool on) {
    StoreSettings();
    PanelDate->setVisible(on);
    if (!on) SetDate(::Date());
  });
  connect(ComboShop, &QComboBox::activated, this, [this] {
    SetShop(static_cast<TShop*>(ItemObject(ComboShop, ComboShop->currentIndex())));
  });
  DBoxDate->OnChange = [this](QObject*) { SetDate(DBoxDate->Date()); };
  ButtonPrev->OnClick = [this](QObject*) { SetDate(Date - 1); };
  ButtonNext->OnClick = [this](QObject*) { SetDate(Date + 1); };
  connect(TabsMain, &QTabBar::currentChanged, this, [this] {
    if (!FFilling) TabsMainChange();
  });
  connect(TabsCategory, &QTabBar::currentChanged, this, [this] {
    if (!FFilling) FillGrid();
  });
  GridItem->OnDrawCell = [this](QObject*, QPainter& p, int c, int r, const QRect& rect, TGridDrawState) {
    DrawCell(p, c, r, rect);
  };
  GridItem->OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y) {
    int c = -1, r = -1;
    if (button != Qt::LeftButton || !GridItem->MouseToCell(x, y, c, r)) return;
    if (r == 0)
      HeadingClick(c);
    else
      GridItemMouseDown(r, mods);
  };
  GridItem->OnDblClick = [this](QObject*) { ButtonItemInfoClick(); };
  connect(GridItem, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupItems->popup(GridItem->mapToGlobal(pos)); });
  FormUtility()->AttachHandCursor(GridItem);
}

TFormItemAdmin::~TFormItemAdmin() { UnlinkStockMovements(FStockList.get()); }

void TFormItemAdmin::FormCreate() {
  TFormCustomChild::FormCreate();
  ComboShop->clear();
  if (ShopList)
    for (TShop* s : *ShopList)
      if (s->GetEnabled()) AddItemObject(ComboShop, s->GetCaption(), s);
  ComboShop->addItem(QStringLiteral("全店合計"));
  ComboShop->setEnabled(ItemAdminRole(akOffice));
  PanelOffice->setVisible(ItemAdminRole(akOffice));
  if (ItemAdminRole(akFront) && CurrentShop) {
    SelectItemObject(ComboShop, CurrentShop, false);
    SetShop(CurrentShop);
  } else {
    ComboShop->setCurrentIndex(ComboShop->count() - 1);
    SetShop(nullptr);
  }
  DBoxDate->SetDate(Date);
}

bool TFormItemAdmin::PageOfCurrentShop() const { return Shop && CurrentShop && Shop->ID() == CurrentShop->ID(); }

void TFormItemAdmin::StoreSettings() {
  if (!Environment) return;
  TItemAdminEnv& env = Environment->ItemAdmin;
  env.ShowByCategory = FView == 0;
  env.ShowTotalCost = CBoxShowTotalCost->isChecked();
  env.ShowDeleted = CBoxShowDeleted->isChecked();
  env.ShowEnabledDate = CBoxEnabledDate->isChecked();
  env.ShowMemo = CBoxShowMemo->isChecked();
  env.ShowWarning = CBoxShowWarning->isChecked();
  SaveItemAdminEnv(env);
}

void TFormItemAdmin::RefreshPage() {
  TFormCustomChild::RefreshPage();
  ReloadStock();
  if (Environment) {
    const TItemAdminEnv& env = Environment->ItemAdmin;
    CBoxShowDeleted->setChecked(env.ShowDeleted);
    CBoxShowTotalCost->setChecked(env.ShowTotalCost);
    CBoxEnabledDate->setChecked(env.ShowEnabledDate);
    CBoxShowMemo->setChecked(env.ShowMemo);
    CBoxShowWarning->setChecked(env.ShowWarning);
    FView = env.ShowByCategory ? 0 : 1;
  }
  PanelDate->setVisible(CBoxEnabledDate->isChecked());
  (FView == 0 ? RadioVisitType : RadioSupplier)->setChecked(true);
  FillTabs();
  UpdateUpDownButtons();
}

void TFormItemAdmin::UpdatePage() {
  const bool admin = ItemAdminRole(akAdmin), front = ItemAdminRole(akFront);
  ButtonItemAdd->setEnabled(admin);
  ButtonItemCopy->setEnabled(admin);
  ButtonEditStock->setEnabled(front);
  ButtonOrder->setEnabled(front);
  ButtonOrderList->setEnabled(front);
  // Without the master-administration role the bulk menu changes the shop's own values only.
  for (QAction* a : PopupRangeEdit->actions()) {
    const int tag = a->data().toInt();
    a->setEnabled(admin || tag == 2 || tag == 10 || tag == 20 || a->isSeparator());
  }
}

void TFormItemAdmin::FormActivate() {
  TFormCustomChild::FormActivate();
  if (StockChanged) {
    ReloadStock();
    FillGrid();
  }
}

void TFormItemAdmin::SetShop(TShop* shop) {
  Shop = shop;
  ShopFrom = shop ? shop->ID() : 0;
  ShopTo = shop ? shop->ID() : 9999;
  ShopCaption = shop ? shop->GetCaption() : QStringLiteral("全店合計");
  ReloadItems();
  ReloadStock();
  FillGrid();
}

void TFormItemAdmin::ReloadItems() {
  // The grid's rows refer to the copies about to be replaced: the current one is kept by its ID.
  if (TVesmarMenuItem* current = CurrentItem()) FKeepID = current->ID();
  for (int r = 0; r < GridItem->RowCount(); ++r) GridItem->SetObjects(0, r, nullptr);
  FMarked->Clear();
  GetDModuleMaster()->LoadShopItemMenus(Shop, FItemList.get());
  AttachStock();
  SortItems();
}

void TFormItemAdmin::AttachStock() { LinkStockMovements(FStockList.get(), {ItemMenuList, FItemList.get()}); }

void TFormItemAdmin::ReloadStock() {
  GetDModuleItems()->LoadStockList(FStockList.get(), ShopFrom, ShopTo, Date);
  AttachStock();
  StockChanged = false;
}

void TFormItemAdmin::SetDate(TDateTime date) {
  if (std::floor(date) == std::floor(Date)) {
    DBoxDate->SetDate(Date);
    return;
  }
  Date = std::floor(date);
  DBoxDate->SetDate(Date);
  ReloadStock();
  FillGrid();
}

void TFormItemAdmin::SetView(int view) {
  FView = view == 1 ? 1 : 0;
  (FView == 0 ? RadioVisitType : RadioSupplier)->setChecked(true);
  StoreSettings();
  FillTabs();
}

void TFormItemAdmin::FillTabs() {
  FFilling = true;
  if (FView == 0)
    FillGoodsRecordTabs(TabsMain, VisitTypeList, false);
  else
    FillGoodsRecordTabs(TabsMain, SupplierList, true);
  FFilling = false;
  TabsMainChange();
}

void TFormItemAdmin::TabsMainChange() {
  FFilling = true;
  auto* visit = FView == 0 ? static_cast<TVisitType*>(GoodsTabRecord(TabsMain)) : nullptr;
  FillGoodsRecordTabs(TabsCategory, visit ? visit->ItemCategories() : nullptr, true);
  TabsCategory->setVisible(FView == 0);
  FFilling = false;
  FillGrid();
}

TVesmarCategory* TFormItemAdmin::CurrentCategory() const {
  const int tab = TabsCategory->currentIndex();
  return FView != 0 || tab < 0 ? nullptr : static_cast<TVesmarCategory*>(TabsCategory->tabData(tab).value<void*>());
}

TSupplier* TFormItemAdmin::CurrentSupplier() const {
  const int tab = TabsMain->currentIndex();
  return FView != 1 || tab < 0 ? nullptr : static_cast<TSupplier*>(TabsMain->tabData(tab).value<void*>());
}

int TFormItemAdmin::DataColumn(int col) const { return FView == 0 ? col : col - 1; }

void TFormItemAdmin::SortItems() {
  if (FView == 1) {
    FItemList->SortByCategory();
    return;
  }
  const int key = ItemAdminSortKey;
  const bool descending = ItemAdminDescending;
  FItemList->Sort([key, descending](const TNumberedObject* x, const TNumberedObject* y) {
    const auto* a = static_cast<const TVesmarMenuItem*>(x);
    const auto* b = static_cast<const TVesmarMenuItem*>(y);
    if (key != 0) {
      const int r = ItemAdminCompare(a, b, key);
      if (r != 0) return descending ? -r : r;
    }
    if (a->SortIndex() != b->SortIndex()) return a->SortIndex() < b->SortIndex() ? -1 : 1;
    return a->ID() < b->ID() ? -1 : (a->ID() > b->ID() ? 1 : 0);
  });
}

void TFormItemAdmin::HeadingClick(int col) {
  ItemAdminSortKey = FView == 0 ? col : (col <= 9 ? col - 1 : col);
  ItemAdminDescending = !ItemAdminDescending;
  FillGrid();
  UpdateUpDownButtons();
}

void TFormItemAdmin::WriteRow(int row, TVesmarMenuItem* item, const QString& categoryCaption) {
  const int b = FView == 0 ? 0 : 1;
  if (FView == 1) GridItem->SetCells(0, row, categoryCaption);
  GridItem->SetObjects(0, row, item);
  const int stock = ItemAdminStock(item);
  GridItem->SetCells(b + 0, row, QString::number(item->ID()));
  GridItem->SetCells(b + 1, row, item->GetCaption());
  GridItem->SetCells(b + 2, row, FormatCurr(QStringLiteral(",0"), item->Price));
  GridItem->SetCells(b + 3, row, item->ForSale ? QStringLiteral("1") : QStringLiteral("0"));
  GridItem->SetCells(b + 4, row, item->ForInner ? QStringLiteral("1") : QStringLiteral("0"));
  GridItem->SetCells(b + 5, row, QString::number(stock));
  GridItem->SetCells(b + 6, row, QString::number(item->WarningCount));
  GridItem->SetCells(b + 7, row, FormatCurr(QStringLiteral(",0"), item->Cost));
  GridItem->SetCells(b + 8, row, stock > 0 ? FormatCurr(QStringLiteral(",0"), ItemAdminStockValue(item)) : QString());
  GridItem->SetCells(b + 9, row, item->Supplier ? item->Supplier->GetCaption() : QString());
  GridItem->SetCells(b + 10, row, item->Memo);
  if (FView == 0) GridItem->SetCells(11, row, QString::number(item->SortIndex()));
}

void TFormItemAdmin::FillGrid() {
  TVesmarMenuItem* current = CurrentItem();
  const int currentID = current ? current->ID() : FKeepID;
  FKeepID = -1;
  QList<int> marked;
  for (TVesmarMenuItem* m : *FMarked) marked << m->ID();
  SortItems();
  const bool byCategory = FView == 0;
  const int cols = 12;
  GridItem->SetColCount(cols);
  for (int r = 0; r < GridItem->RowCount(); ++r)
    for (int c = 0; c < cols; ++c) {
      GridItem->SetCells(c, r, QString());
      GridItem->SetObjects(c, r, nullptr);
    }
  const char* heads[] = {"商品ID", "商品名称", "料金", "店販", "在庫", "在庫数", "警告数", "仕入額", "在庫金額", "仕入先", "備考", "SortIndex"};
  const int widths[] = {48, 180, 56, 32, 32, 48, 48, 56, 56, 180, 180, -1};
  const int b = byCategory ? 0 : 1;
  if (!byCategory) {
    GridItem->SetCells(0, 0, QStringLiteral("分類"));
    GridItem->SetColWidths(0, 100);
  }
  for (int d = 0; d < (byCategory ? 12 : 11); ++d) {
    GridItem->SetCells(d + b, 0, QString::fromUtf8(heads[d]));
    int w = widths[d];
    if (d == 6 && !CBoxShowWarning->isChecked()) w = -1;
    if (d == 8 && !CBoxShowTotalCost->isChecked()) w = -1;
    if (d == 10 && !CBoxShowMemo->isChecked()) w = -1;
    GridItem->SetColWidths(d + b, w);
  }
  ForSaleCol = 3 + b;
  ForInnerCol = 4 + b;
  const bool showDeleted = CBoxShowDeleted->isChecked();
  int row = 0;
  if (byCategory) {
    if (TVesmarCategory* category = CurrentCategory())
      for (TVesmarMenuItem* item : *FItemList) {
        if (!item->Category() || item->Category()->ID() != category->ID()) continue;
        if (!item->GetEnabled() && !showDeleted) continue;
        ++row;
        GridItem->SetRowCount(std::max(GridItem->RowCount(), row + 1));
        WriteRow(row, item, QString());
      }
  } else if (TSupplier* supplier = CurrentSupplier()) {
    int lastCategory = std::numeric_limits<int>::min();
    for (TVesmarMenuItem* item : *FItemList) {
      if (!item->Supplier || item->Supplier->ID() != supplier->ID()) continue;
      if (!item->GetEnabled() && !showDeleted) continue;
      const int categoryID = item->Category() ? item->Category()->ID() : -1;
      ++row;
      GridItem->SetRowCount(std::max(GridItem->RowCount(), row + 1));
      QString caption;
      if (categoryID != lastCategory) caption = item->Category() ? item->Category()->GetCaption() : QStringLiteral("(未指定)");
      lastCategory = categoryID;
      WriteRow(row, item, caption);
    }
  }
  GridItem->SetRowCount(std::max(2, row + 1));
  GridItem->SetFixedRows(1);
  GridItem->SetFixedCols(byCategory ? 2 : 3);
  FMarked->Clear();
  for (int id : marked)
    if (const int r = RowOfItem(id); r >= 1) FMarked->AddItem(RowItem(r), false);
  const int keep = RowOfItem(currentID);
  SelectRow(keep >= 1 ? keep : 1);
  GridItem->InvalidateGrid();
  UpdateUpDownButtons();
}

TVesmarMenuItem* TFormItemAdmin::RowItem(int row) const {
  if (row < 1 || row >= GridItem->RowCount()) return nullptr;
  return static_cast<TVesmarMenuItem*>(GridItem->Objects(0, row));
}

TVesmarMenuItem* TFormItemAdmin::CurrentItem() const { return RowItem(GridItem->Row()); }

int TFormItemAdmin::RowOfItem(int id) const {
  for (int r = 1; r < GridItem->RowCount(); ++r)
    if (RowItem(r) && RowItem(r)->ID() == id) return r;
  return -1;
}

void TFormItemAdmin::SelectRow(int row) {
  if (row < 1 || row >= GridItem->RowCount()) return;
  GridItem->SetRow(row);
  const TVesmarMenuItem* item = RowItem(row);
  const bool restore = item && !item->GetEnabled();
  ButtonItemDel->SetCaption(restore ? QStringLiteral("商品の復元") : QStringLiteral("商品の削除"));
  ButtonItemDel->Tag = restore ? 1 : 0;
  UpdateUpDownButtons();
}

void TFormItemAdmin::GridItemMouseDown(int row, Qt::KeyboardModifiers modifiers) {
  TVesmarMenuItem* item = RowItem(row);
  if (!item) return;
  if (!(modifiers & Qt::ControlModifier)) FMarked->Clear();
  if ((modifiers & Qt::ShiftModifier) && RowItem(ItemAdminLastRow)) {
    const int from = std::min(ItemAdminLastRow, row), to = std::max(ItemAdminLastRow, row);
    for (int r = from; r <= to; ++r)
      if (TVesmarMenuItem* m = RowItem(r); m && FMarked->IndexOf(m) < 0) FMarked->AddItem(m, false);
  }
  if (FMarked->IndexOf(item) < 0) FMarked->AddItem(item, false);
  ItemAdminLastRow = row;
  SelectRow(row);
  GridItem->InvalidateGrid();
}

bool TFormItemAdmin::StockWarned(int row) const {
  const TVesmarMenuItem* item = RowItem(row);
  return item && StockAtWarning(item, ItemAdminStock(item));
}

void TFormItemAdmin::UpdateUpDownButtons() {
  const int row = GridItem->Row();
  ButtonUp->setEnabled(row > 1);
  ButtonDown->setEnabled(row < GridItem->RowCount() - 1);
}

void TFormItemAdmin::ShowPopup(QMenu* menu, QWidget* under) {
  LastPopup = menu;
  menu->popup(under->mapToGlobal(QPoint(0, under->height())));
}

// ---- storing -----------------------------------------------------------------------------

void TFormItemAdmin::SyncGlobal(TVesmarMenuItem* item, TVesmarCategory* moveTo) {
  TVesmarMenuItem* global = ItemMenuList ? ItemMenuList->FindByID(item->ID()) : nullptr;
  if (!global) return;
  global->Assign(item);
  // Assign takes the category as a reference: the master item joins the list of its new one.
  if (moveTo || global->Category()) global->SetCategory(global->Category());
}

bool TFormItemAdmin::StoreEdit(TVesmarMenuItem* item, bool master, TVesmarCategory* moveTo) {
  TDModuleMaster* module = GetDModuleMaster();
  if (!Shop) {
    if (!module->SaveItemMenu(item)) {
      ItemAdminStoreFailed();
      return false;
    }
    module->SaveShopItemMenu(item);  // nothing to write without the shop table or a PC's shop
    SyncGlobal(item, moveTo);
    return true;
  }
  if (master && !module->SaveItemMenu(item)) {
    ItemAdminStoreFailed();
    return false;
  }
  if (PageOfCurrentShop()) {
    if (!module->SaveShopItemMenu(item)) {
      ItemAdminStoreFailed();
      return false;
    }
    SyncGlobal(item, moveTo);
  } else if (master && moveTo) {
    // Another shop's page: the master's category moves, the shop's view is not shown here.
    if (TVesmarMenuItem* global = ItemMenuList ? ItemMenuList->FindByID(item->ID()) : nullptr) global->SetCategory(moveTo);
  }
  return true;
}

void TFormItemAdmin::AddItem(std::unique_ptr<TVesmarMenuItem> item) {
  const int proposed = item->ID();
  TItemInfoDlg* dlg = GetItemInfoDlg();
  dlg->Shop = Shop;
  if (!dlg->Execute(item.get(), 2)) return;  // the new item is dropped
  item->SetCategory(dlg->Category);
  TVesmarMenuItem* added = item.release();
  ItemMenuList->AddItem(added, false);
  // The proposed ID is taken again inside the save (another PC may have used it); a typed
  // one was checked by the dialog and is kept.
  if (!GetDModuleMaster()->SaveItemMenu(added, added->ID() == proposed)) {
    ItemMenuList->Remove(added);
    ItemAdminStoreFailed();
    return;
  }
  // The PC's own shop offers the new item at once (its own row), as an edit would store it.
  if (!Shop || PageOfCurrentShop()) GetDModuleMaster()->SaveShopItemMenu(added);
  ReloadItems();
  FillGrid();
  SelectRow(RowOfItem(added->ID()));
}

void TFormItemAdmin::ButtonItemAddClick() {
  auto item = TVesmarMenuItem::NewWithKind(1);
  item->SetID(GetDModuleMaster()->GetNewItemID());
  if (FView == 0)
    ItemAdminReferToCategory(item.get(), CurrentCategory());
  else
    item->Supplier = CurrentSupplier();
  AddItem(std::move(item));
}

void TFormItemAdmin::ButtonItemCopyClick() {
  TVesmarMenuItem* source = CurrentItem();
  if (!source) return;
  auto item = TVesmarMenuItem::NewWithKind(1);
  item->Assign(source);
  item->SetRelativeObject(nullptr);
  item->SetID(GetDModuleMaster()->GetNewItemID());
  item->SetSortIndex(item->ID());
  AddItem(std::move(item));
}

void TFormItemAdmin::ButtonItemInfoClick() {
  if (FMarked->Count() > 1) {
    ShowPopup(PopupRangeEdit, ButtonItemInfo);
    return;
  }
  TVesmarMenuItem* item = CurrentItem();
  if (!item) return;
  const uint8_t mode = ItemAdminRole(akAdmin) && !Shop ? 2 : 1;
  TItemInfoDlg* dlg = GetItemInfoDlg();
  dlg->Shop = Shop;
  if (!dlg->Execute(item, mode)) return;
  TVesmarCategory* moveTo = dlg->CategoryChanged() ? dlg->Category : nullptr;
  if (moveTo) ItemAdminReferToCategory(item, moveTo);
  if (!StoreEdit(item, mode == 2 || moveTo, moveTo)) {
    ReloadItems();
    FillGrid();
    return;
  }
  if (!Shop || PageOfCurrentShop()) {
    const int id = item->ID();
    ReloadItems();
    FillGrid();
    SelectRow(RowOfItem(id));
  }
}

void TFormItemAdmin::ButtonItemDelClick() {
  if (FMarked->Count() > 1) {
    ShowPopup(PopupRangeDel, ButtonItemDel);
    return;
  }
  TVesmarMenuItem* item = CurrentItem();
  if (!item) return;
  const int tag = ButtonItemDel->Tag;
  const QString question = QStringLiteral("「") + item->GetCaption() +
                           (tag == 0 ? QStringLiteral("」を削除します。よろしいですか？") : QStringLiteral("」を復元します。よろしいですか？"));
  if (!GoodsConfirm(question)) return;
  item->SetEnabled(tag != 0);
  const int id = item->ID();
  if (Shop && !PageOfCurrentShop()) {
    ReloadItems();  // another shop's view is not stored here
  } else {
    StoreEdit(item, !Shop, nullptr);
    ReloadItems();
  }
  FillGrid();
  SelectRow(RowOfItem(id));
}

void TFormItemAdmin::popRangeCategoryClick(int tag) {
  QList<TVesmarMenuItem*> items;
  for (TVesmarMenuItem* m : *FMarked) items << m;
  if (items.isEmpty()) return;
  TGoodsBulkChange change;
  if (!AskGoodsBulkChange(tag, change)) return;
  TVesmarCategory* category = change.Category;
  TSupplier* supplier = change.Supplier;
  const double number = change.Number;
  const QString memo = change.Memo;
  const QString question = change.Question;
  // Without the master-administration role only the shop's own values change: the price, the
  // two uses and whether the shop offers the item.
  const bool admin = ItemAdminRole(akAdmin);
  if (!admin && tag != 2 && tag != 7 && tag != 8 && tag != 11 && tag != 12 && tag != 21 && tag != 22) return;
  if (!GoodsConfirm(question)) return;
  for (TVesmarMenuItem* item : items) {
    TVesmarCategory* moveTo = nullptr;
    switch (tag) {
      case 1:
        moveTo = category;
        ItemAdminReferToCategory(item, category);
        break;
      case 2:
        item->Price = Currency(number);
        break;
      case 3:
        item->Cost = Currency(number);
        break;
      case 4:
        item->Supplier = supplier;
        break;
      case 5:
        item->WarningCount = int(number);
        break;
      case 6:
        item->Memo = memo;
        break;
      case 7:
      case 8:
        item->SetEnabled(tag == 8);
        break;
      default:
        item->ForSale = tag == 11 ? true : (tag == 12 ? false : item->ForSale);
        item->ForInner = tag == 21 ? true : (tag == 22 ? false : item->ForInner);
        break;
    }
    if (!Shop) {
      if (!StoreEdit(item, true, moveTo)) break;
    } else {
      if (admin && !GetDModuleMaster()->SaveItemMenu(item)) {
        ItemAdminStoreFailed();
        break;
      }
      if (PageOfCurrentShop()) {
        if (!GetDModuleMaster()->SaveShopItemMenu(item)) {
          ItemAdminStoreFailed();
          break;
        }
        SyncGlobal(item, moveTo);
      } else if (admin && moveTo) {
        if (TVesmarMenuItem* global = ItemMenuList ? ItemMenuList->FindByID(item->ID()) : nullptr) global->SetCategory(moveTo);
      }
    }
  }
  ReloadItems();
  FillGrid();
}

void TFormItemAdmin::ButtonUpDownClick(int direction) {
  if (ItemAdminSortKey != 0) {
    ShowError(QStringLiteral("表示順序の変更はID順にしてから行ってください"));
    return;
  }
  const int row = GridItem->Row();
  TVesmarMenuItem* a = RowItem(row);
  TVesmarMenuItem* b = RowItem(row + direction);
  if (!a || !b) return;
  const int sa = a->SortIndex(), sb = b->SortIndex();
  a->SetSortIndex(sb == sa ? sa + direction : sb);
  b->SetSortIndex(sa);
  const int ia = FItemList->IndexOf(a), ib = FItemList->IndexOf(b);
  if (ia >= 0 && ib >= 0) FItemList->Exchange(ia, ib);
  TDModuleMaster* module = GetDModuleMaster();
  for (TVesmarMenuItem* item : {a, b}) {
    TVesmarMenuItem* global = ItemMenuList ? ItemMenuList->FindByID(item->ID()) : nullptr;
    bool stored = true;
    if (!Shop) {
      stored = module->SaveItemMenu(item);
      if (stored) module->SaveShopItemMenu(item);
    } else if (PageOfCurrentShop()) {
      stored = module->SaveShopItemMenu(item);
    } else {
      continue;  // another shop's order is not stored here
    }
    if (!stored) {
      ItemAdminStoreFailed();
      break;
    }
    if (global) global->SetSortIndex(item->SortIndex());
  }
  if (FView == 1 && a->Category() && a->Category() == b->Category()) {
    TVesmarMenuList* menus = a->Category()->Menus();
    TVesmarMenuItem* ga = menus->FindByID(a->ID());
    TVesmarMenuItem* gb = menus->FindByID(b->ID());
    if (ga && gb) menus->Exchange(menus->IndexOf(ga), menus->IndexOf(gb));
  }
  const int id = a->ID();
  FillGrid();
  const int moved = RowOfItem(id);
  FMarked->Clear();
  if (moved >= 1) FMarked->AddItem(RowItem(moved), false);
  SelectRow(moved);
  GridItem->InvalidateGrid();
}

void TFormItemAdmin::popResetSortIndexClick() {
  if (!GoodsConfirm(QStringLiteral("現在の並び順でデータを保存します。\r\nよろしいですか？"))) return;
  TDModuleMaster* module = GetDModuleMaster();
  for (int r = 1; r < GridItem->RowCount(); ++r) {
    TVesmarMenuItem* item = RowItem(r);
    if (!item) continue;
    item->SetSortIndex(r);
    if (TVesmarMenuItem* global = ItemMenuList ? ItemMenuList->FindByID(item->ID()) : nullptr) global->SetSortIndex(r);
    if (!module->SaveItemMenu(item)) {
      ItemAdminStoreFailed();
      return;
    }
  }
  FillGrid();
  ShowMessage(QStringLiteral("完了しました"));
}

void TFormItemAdmin::StockEntryClick(int mode) {
  TStockEditor* editor = StockEditor();
  editor->SetViewType(FView);
  const bool ok = mode == 0 ? editor->ExecuteIn() : (mode == 1 ? editor->ExecuteOut() : editor->ExecuteInOut());
  if (ok && !GoodsStore([editor] { GetDModuleItems()->SaveStockMovements(editor->Movements()); },
                        QStringLiteral("入出庫を保存できませんでした。何も保存されていません。もう一度入力してください。")))
    return;
  // The editor hung its own movements on the items: the page's stock comes back.
  ReloadStock();
  FillGrid();
}

void TFormItemAdmin::ButtonOrderClick() {
  TVesmarMenuItem* item = CurrentItem();
  if (!item) return;
  auto order = TOrder::NewForSupplier(item->Supplier);
  if (!GetMakeOrderDlg()->Execute(order.get())) {
    ReloadStock();
    FillGrid();
    return;
  }
  TDModuleItems* items = GetDModuleItems();
  if (items->SaveOrder(order.get()) < 1) ShowError(items->LastError);
  ReloadStock();  // the dialog hung its own movements on the items
  FillGrid();
}

void TFormItemAdmin::ButtonOrderListClick() { ShowPage(GetFormOrderList(), this); }

void TFormItemAdmin::ButtonPrintClick() {
  TStockPrintDlg* dlg = StockPrintDlg();
  dlg->StockDate = Date;
  dlg->Shop = Shop;
  dlg->Execute();
}

void TFormItemAdmin::popShowMenuSelectClick() {
  QList<TVesmarMenuItem*> picked;
  PickMenusInSlipPicker(1, picked);
}

void TFormItemAdmin::ButtonDisplayItemsClick() {
  QStringList lines;
  for (TVesmarMenuItem* item : *FItemList)
    lines << Format(QStringLiteral("%d - %s %s"),
                    {item->ID(), item->GetCaption(), item->GetEnabled() ? QStringLiteral("True") : QStringLiteral("False")});
  const QString text = lines.join(QStringLiteral("\r\n"));
  ShowMessage(text);
  if (!Environment) return;
  QFile file(IncludeTrailingPathDelimiter(Environment->InstallationDir) + QStringLiteral("DisplayItems.txt"));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(ToCp932(text + QStringLiteral("\r\n")));
}

void TFormItemAdmin::ButtonShowEnabledClick() {
  if (TVesmarMenuItem* item = CurrentItem())
    ShowMessage(item->GetCaption() + QStringLiteral(":Enabled=") + (item->GetEnabled() ? QStringLiteral("True") : QStringLiteral("False")));
}

bool TFormItemAdmin::eventFilter(QObject* watched, QEvent* event) { return TFormCustomChild::eventFilter(watched, event); }

void TFormItemAdmin::DrawCell(QPainter& p, int col, int row, const QRect& rect) {
  const QString text = GridItem->Cells(col, row);
  const int data = DataColumn(col);
  if (row == 0) {
    const bool sorted = ItemAdminSortKey != 0 && data == ItemAdminSortKey;
    GoodsHeadingCell(p, rect, text, sorted ? ItemAdminNavy : clGridHeader, sorted ? clWhite : clBlack);
    return;
  }
  TVesmarMenuItem* item = RowItem(row);
  TColor fill = clWhite;
  if (col < GridItem->FixedCols()) fill = clGridFixed;
  if (item && FMarked->IndexOf(item) >= 0) fill = ItemAdminMarked;
  if (item && row == GridItem->Row()) fill = clGridCurrentRow;
  p.fillRect(rect, ToQColor(fill));
  TColor ink = item && !item->GetEnabled() ? ItemAdminGrey : clBlack;
  if (data == 5 && StockWarned(row)) ink = clRed;
  p.setPen(ToQColor(ink));
  if (col == ForSaleCol || col == ForInnerCol) {
    if (item && text != QStringLiteral("0") && !text.isEmpty()) p.drawText(rect, Qt::AlignCenter, QStringLiteral("○"));
    return;
  }
  GoodsCellText(p, rect, text, data == 0 || data == 2 || (data >= 5 && data <= 8));
}

TFormItemAdmin* GetFormItemAdmin() {
  static QPointer<TFormItemAdmin> page;
  return GoodsPage(page);
}
