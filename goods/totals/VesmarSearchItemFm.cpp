/*
 * Turns movement conditions into one SQL statement, collects the matching item IDs and lists the
 * shop's own copies of those items in a grid. ButtonRunClick loads FStockList, runs the query and
 * passes the IDs to FillGrid, which keeps a pointer to each FShopItems copy in column 0 and sizes
 * FMarks to the grid's rows. RowItem and MarkedItems read both back for editing, deleting and
 * printing. Edits change the copies first and are then stored; after a successful store
 * ReloadItems has to run before ButtonRunClick, because the grid is rebuilt from the reloaded
 * copies.
 */
#include "goods/totals/VesmarSearchItemFm.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/StockClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/goods/VesmarItemsDm.h"
#include "goods/common/GoodsPageTools.h"
#include "goods/items/VesmarItemInfoDlg.h"
#include "goods/items/VesmarItemListPrintFm.h"
#include "master/VesmarMasterDm.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/pages/PageToolButton.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr TColor SearchItemMarked = 0xFFE0C0;

void SearchItemStoreFailed() {
  ShowError(QStringLiteral("商品を保存できませんでした。\r\n他のPCで保存中の可能性があります。しばらくしてからもう一度行ってく"
                           "ださい。"));
}

}  // namespace

QString SearchItemInCondition(int in) {
  switch (in) {
    case 1:
      return QStringLiteral("(I.InCount>0)");
    case 2:
      // In SQL a comparison with NULL is not true, so an item without a count needs the IS NULL
      // test to pass as "not taken in".
      return QStringLiteral("(I.InCount<=0 OR I.InCount IS NULL)");
    default:
      return QString();
  }
}

QString SearchItemOutCondition(int out) {
  switch (out) {
    case 1:
      return QStringLiteral("( (O.OutCount<=0 OR O.OutCount IS NULL) AND (S.ItemCount<=0 OR S.ItemCount IS NULL) )");
    case 2:
      return QStringLiteral("( O.OutCount>0 OR S.ItemCount>0 )");
    case 3:
      return QStringLiteral("( O.OutCount>0 AND ( S.ItemCount<=0 OR S.ItemCount IS NULL) )");
    case 4:
      return QStringLiteral("( ( O.OutCount<=0 OR O.OutCount IS NULL ) AND S.ItemCount>0)");
    default:
      return QString();
  }
}

QString SearchItemWhere(int in, int out) {
  const QString a = SearchItemInCondition(in), b = SearchItemOutCondition(out);
  if (!a.isEmpty() && !b.isEmpty()) return QStringLiteral("WHERE ") + a + QStringLiteral(" AND ") + b;
  // At most one of the two is non-empty here, so joining them without a separator gives just that
  // one: in 1 with out 0 yields "WHERE (I.InCount>0)".
  if (!a.isEmpty() || !b.isEmpty()) return QStringLiteral("WHERE ") + a + b;
  return QString();
}

// The three figures are found through each item's own rows (the stock rows by shop and item,
// the slip lines by item and day) rather than by grouping the whole period's rows into the
// item totals' work tables first: the master holds far fewer items than the period has rows.
// The conditions test them in the WHERE, each figure summed once there (an empty sum is no
// movement) and a later one only when the earlier ones hold, so that an item the first
// condition leaves out costs one sum; the listed items' figures are summed again for their
// columns.
QString SearchItemStatement(int in, int out) {
  // Ties the inner rows to the item of the outer SELECT through M.ItemID. The day range is half
  // open, so a row with a time of day on the last day still counts.
  const QString period = QStringLiteral(
      "X.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND X.ItemID=M.ItemID AND X.\"Date\" >= :START AND "
      "X.\"Date\" < :AFTER");
  // A row whose IgnoreTotal is NULL counts like one with 0. The text ends in " AND " on purpose:
  // the kind test of each figure is appended directly to it.
  const QString stock = QStringLiteral("FROM \"Stock.db\" X WHERE ") + period +
                        QStringLiteral(" AND (X.IgnoreTotal IS NULL OR X.IgnoreTotal = 0) AND ");
  const QString inCount = QStringLiteral("(SELECT SUM(X.InCount) %1X.InKind IN (0,1,2,3))").arg(stock);
  // Kind 1 is missing from this list; counter sales are summed from the slip lines in salesCount
  // instead.
  const QString outCount = QStringLiteral("(SELECT SUM(X.OutCount) %1X.OutKind IN (0,2,3,4,5))").arg(stock);
  const QString salesCount = QStringLiteral("(SELECT SUM(X.\"Count\") FROM \"Slip_I.db\" X WHERE %1)").arg(period);
  // SUM over no rows is NULL. COALESCE makes it 0, so an item without any movement fails "moved"
  // (0 > 0) and passes "still" (0 <= 0).
  const auto moved = [](const QString& figure) { return QStringLiteral("COALESCE(%1, 0) > 0").arg(figure); };
  const auto still = [](const QString& figure) { return QStringLiteral("COALESCE(%1, 0) <= 0").arg(figure); };
  QStringList conditions;
  if (in == 1) conditions << moved(inCount);
  if (in == 2) conditions << still(inCount);
  if (out == 1) conditions << still(outCount) << still(salesCount);
  // The only choice where either figure is enough. The brackets keep the OR together when the in
  // condition is joined to it by AND.
  if (out == 2) conditions << QStringLiteral("(%1 OR %2)").arg(moved(outCount), moved(salesCount));
  if (out == 3) conditions << moved(outCount) << still(salesCount);
  if (out == 4) conditions << still(outCount) << moved(salesCount);
  // This form of arg fills all four places in one pass, so inserted text is not searched for place
  // marks again. With in 0 and out 0 the fourth place is empty and all items of the master come
  // back; in 2 with out 1 gives three conditions joined by AND.
  return QStringLiteral("SELECT M.*,%1 AS InCount,%2 AS OutCount,%3 AS SalesCount\r\nFROM \"Menu_I.db\" M\r\n%4\r\n"
                        "ORDER BY M.CategoryID,M.SortIndex")
      .arg(inCount, outCount, salesCount,
           conditions.isEmpty() ? QString() : QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND ")));
}

// Looks the pair up by the combo's index: type 1 gives in 1 and out 1 (taken in, not out), type 3
// gives in 0 and out 4 (sold, no other out). Any other index leaves in and out as they were, so
// the caller must set them beforehand.
void SearchItemConditions(int searchType, int& in, int& out) {
  static const int table[4][2] = {{2, 1}, {1, 1}, {0, 1}, {0, 4}};
  if (searchType >= 0 && searchType < 4) {
    in = table[searchType][0];
    out = table[searchType][1];
  }
}

TFormSearchItem::TFormSearchItem(QWidget* parent)
    : TFormCustomTermAnalyze(parent),
      FShopItems(std::make_unique<TVesmarMenuList>(true)),
      FStockList(std::make_unique<TVesmarStockHistoryList>(true)) {
  setObjectName(QStringLiteral("FormSearchItem"));
  SetCaption(QStringLiteral("商品検索"));
  ButtonItemInfo = MakePageToolButton(ToolBar, "ButtonItemInfo", QStringLiteral("商品の編集"), 1);
  ButtonItemDel = MakePageToolButton(ToolBar, "ButtonItemDel", QStringLiteral("商品の削除"), 2);
  SetControlHint(ButtonItemInfo, QStringLiteral("選択した商品を編集します"));
  SetControlHint(ButtonItemDel, QStringLiteral("選択した商品を削除します"));
  ButtonItemInfo->OnClick = [this](QObject*) { ButtonItemInfoClick(); };
  ButtonItemDel->OnClick = [this](QObject*) { ButtonItemDelClick(); };
  PopupRangeEdit = new QMenu(this);
  PopupRangeEdit->setObjectName(QStringLiteral("PopupRangeEdit"));
  // The tag is what PopupRangeEditClick switches on, so the numbers here and the cases there must
  // agree. It is captured by value because the parameter is gone when the action fires. Tag 7, the
  // bulk delete, has no entry in this menu and comes from ButtonItemDelClick.
  auto entry = [this](QMenu* menu, const QString& caption, int tag) {
    connect(menu->addAction(caption), &QAction::triggered, this, [this, tag] { PopupRangeEditClick(tag); });
  };
  entry(PopupRangeEdit, QStringLiteral("カテゴリ"), 1);
  entry(PopupRangeEdit, QStringLiteral("価格"), 2);
  entry(PopupRangeEdit, QStringLiteral("仕入額"), 3);
  entry(PopupRangeEdit, QStringLiteral("仕入先"), 4);
  entry(PopupRangeEdit, QStringLiteral("警告数"), 5);
  entry(PopupRangeEdit, QStringLiteral("備考"), 6);
  PopupRangeEdit->addSeparator();
  QMenu* forSale = PopupRangeEdit->addMenu(QStringLiteral("店販で使用"));
  entry(forSale, QStringLiteral("する"), 11);
  entry(forSale, QStringLiteral("しない"), 12);
  QMenu* forInner = PopupRangeEdit->addMenu(QStringLiteral("在庫で使用"));
  entry(forInner, QStringLiteral("する"), 21);
  entry(forInner, QStringLiteral("しない"), 22);

  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* conditions = new QHBoxLayout;
  conditions->addWidget(new QLabel(QStringLiteral("条件："), ClientArea));
  ComboSearchType = new QComboBox(ClientArea);
  ComboSearchType->setObjectName(QStringLiteral("ComboSearchType"));
  ComboSearchType->addItems({QStringLiteral("全く入出庫していない"), QStringLiteral("入庫のみで出庫していない"),
                             QStringLiteral("出庫していない"), QStringLiteral("店販がある"), QStringLiteral("その他")});
  conditions->addWidget(ComboSearchType);
  PanelInoutOption = new QWidget(ClientArea);
  PanelInoutOption->setObjectName(QStringLiteral("PanelInoutOption"));
  auto* inout = new QHBoxLayout(PanelInoutOption);
  inout->setContentsMargins(0, 0, 0, 0);
  inout->addWidget(new QLabel(QStringLiteral("入庫"), PanelInoutOption));
  ComboInType = new QComboBox(PanelInoutOption);
  ComboInType->setObjectName(QStringLiteral("ComboInType"));
  ComboInType->addItems({QStringLiteral("指定なし"), QStringLiteral("入庫している"), QStringLiteral("入庫していない")});
  inout->addWidget(ComboInType);
  inout->addWidget(new QLabel(QStringLiteral("出庫"), PanelInoutOption));
  ComboOutType = new QComboBox(PanelInoutOption);
  ComboOutType->setObjectName(QStringLiteral("ComboOutType"));
  ComboOutType->addItems({QStringLiteral("指定なし"), QStringLiteral("出庫していない"), QStringLiteral("店内使用または店販で出庫"),
                          QStringLiteral("店内使用でのみ出庫"), QStringLiteral("店販でのみ出庫")});
  inout->addWidget(ComboOutType);
  conditions->addWidget(PanelInoutOption);
  CBoxExistOnly = new QCheckBox(QStringLiteral("在庫の有る商品のみ表示"), ClientArea);
  CBoxExistOnly->setObjectName(QStringLiteral("CBoxExistOnly"));
  conditions->addWidget(CBoxExistOnly);
  ButtonRun = new TXvButton(ClientArea);
  ButtonRun->setObjectName(QStringLiteral("ButtonRun"));
  ButtonRun->SetCaption(QStringLiteral("検索実行"));
  ButtonRun->setFixedSize(90, 26);
  ButtonSelectAll = new TXvButton(ClientArea);
  ButtonSelectAll->setObjectName(QStringLiteral("ButtonSelectAll"));
  ButtonSelectAll->SetCaption(QStringLiteral("全て選択"));
  ButtonSelectAll->setFixedSize(90, 26);
  conditions->addWidget(ButtonRun);
  conditions->addWidget(ButtonSelectAll);
  conditions->addStretch();
  layout->addLayout(conditions);
  TabsResult = MakeGoodsTabBar(ClientArea, "TabsResult");
  TabsResult->addTab(QStringLiteral("検索結果 "));
  layout->addWidget(TabsResult);
  LabelNoSearch = new QLabel(QStringLiteral("条件を指定して検索実行を押してください"), ClientArea);
  LabelNoSearch->setObjectName(QStringLiteral("LabelNoSearch"));
  LabelNoSearch->setAlignment(Qt::AlignCenter);
  layout->addWidget(LabelNoSearch, 1);
  GridData = new TStringGrid(ClientArea);
  GridData->setObjectName(QStringLiteral("GridData"));
  // With default drawing off, the OnDrawCell handler below paints the cells, which lets DrawCell
  // colour marked rows and join the cells of a category.
  GridData->SetDefaultDrawing(false);
  GridData->SetDefaultRowHeight(20);
  GridData->SetOptions(GridData->Options() | goRowSelect | goColSizing);
  layout->addWidget(GridData, 1);

  GridData->OnDrawCell = [this](QObject*, QPainter& p, int c, int r, const QRect& rect, TGridDrawState) {
    DrawCell(p, c, r, rect);
  };
  GridData->OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
    int c = -1, r = -1;
    // Row 0 is the heading, so only left clicks from row 1 on reach the marking.
    if (button == Qt::LeftButton && GridData->MouseToCell(x, y, c, r) && r >= 1) GridDataMouseDown(r, modifiers);
  };
  GridData->OnDblClick = [this](QObject*) { ButtonItemInfoClick(); };
  // QComboBox emits activated only when the user picks an entry, not on setCurrentIndex.
  // InitControls therefore has to hide the option panel itself.
  connect(ComboSearchType, &QComboBox::activated, this, [this] { ComboSearchTypeChange(); });
  ButtonRun->OnClick = [this](QObject*) { ButtonRunClick(); };
  ButtonSelectAll->OnClick = [this](QObject*) { ButtonSelectAllClick(); };
}

TFormSearchItem::~TFormSearchItem() = default;

void TFormSearchItem::InitControls() {
  // Set before the base class's InitControls so that the value is already in place when that runs.
  AllowAllShops = false;  // the items of one shop
  TFormCustomTermAnalyze::InitControls();
  SetTaxType(0);
  GridData->hide();
  LabelNoSearch->show();
  ComboSearchType->setCurrentIndex(0);
  ComboInType->setCurrentIndex(0);
  ComboOutType->setCurrentIndex(0);
  PanelInoutOption->hide();
  // Stays disabled until ButtonRunClick has filled the grid.
  ButtonSelectAll->setEnabled(false);
}

void TFormSearchItem::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  ReloadItems();
}

void TFormSearchItem::UpdateTitle() {
  TFormCustomTermAnalyze::UpdateTitle();
  SetTitle(Caption() + Title());
}

// Without a selected shop the copies are those of CurrentShop; with neither, the list is emptied
// and a search then lists no rows, since FillGrid needs a shop copy for each.
void TFormSearchItem::ReloadItems() {
  TShop* shop = Shop ? Shop : CurrentShop;
  if (shop)
    GetDModuleMaster()->LoadShopItemMenus(shop, FShopItems.get());
  else
    FShopItems->Clear();
}

void TFormSearchItem::ComboSearchTypeChange() {
  // The free choice is recognised as the last entry, while ButtonRunClick tests for index 4. With
  // the five entries of now both mean the same; a new entry requires changing both places.
  PanelInoutOption->setVisible(ComboSearchType->currentIndex() == ComboSearchType->count() - 1);
}

void TFormSearchItem::ButtonRunClick() {
  TDModuleItems* module = GetDModuleItems();
  // The stock is loaded for Date() rather than for the end of the search period, because the
  // grid's stock column shows the present count.
  module->LoadStockList(FStockList.get(), StartShopID, EndShopID, Date());
  int in = 0, out = 0;
  const int type = ComboSearchType->currentIndex();
  if (type == 4) {
    in = ComboInType->currentIndex();
    out = ComboOutType->currentIndex();
  } else {
    // The preset types ignore the in and out combos, whatever was last chosen in them.
    SearchItemConditions(type, in, out);
  }
  LastStatement = SearchItemStatement(in, out);
  std::set<int> found;
  TQuery& q = module->QueryFree;
  try {
    q.Close();
    q.SetSQLText(LastStatement);
    q.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(StartShopID);
    q.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(EndShopID);
    q.ParamByName(QStringLiteral("START")).SetAsDateTime(std::floor(StartDate));
    // The whole part of a TDateTime is the day. An EndDate of 45000.75 gives 45001 for :AFTER, so
    // everything dated 45000.x is included.
    q.ParamByName(QStringLiteral("AFTER")).SetAsDateTime(std::floor(EndDate) + 1.0);
    q.Open();
    // Only the IDs are kept. Order, prices and names in the grid come from the category list and
    // the shop's copies, not from the query's rows.
    for (; !q.Eof(); q.Next()) found.insert(q.FieldByName(QStringLiteral("ItemID")).AsInteger());
    q.Close();
  } catch (const std::exception& e) {
    // The query object belongs to the items module, so it is closed on the failure path as well.
    q.Close();
    AddErrorLogLine(QStringLiteral(" [SearchItem] ") + ErrorLogText(e));
    ShowError(QStringLiteral("商品を検索できませんでした。もう一度検索実行を押してください。"));
  }
  // Runs after a failure too, with the IDs read up to then; if Open failed, that is an empty set
  // and the grid shows one blank row.
  FillGrid(found);
  FSearched = true;
  ButtonSelectAll->setEnabled(true);
}

// Walks the categories in list order, so rows of one category end up next to each other. An item
// gets a row when its ID was found and both the master item and the shop's copy are enabled; the
// copy, not the master item, goes into the grid.
void TFormSearchItem::FillGrid(const std::set<int>& found) {
  const char* heads[] = {"分類", "商品ID", "商品名称", "料金", "仕入額", "店販", "在庫", "現在庫", "備考"};
  const int widths[] = {100, 48, 180, 56, 56, 32, 32, 36, 180};
  std::vector<std::pair<TVesmarCategory*, TVesmarMenuItem*>> rows;
  if (ItemCategoryList)
    for (TVesmarCategory* category : *ItemCategoryList)
      for (TVesmarMenuItem* item : *category->Menus()) {
        if (!item->GetEnabled() || !found.count(item->ID())) continue;
        TVesmarMenuItem* own = FShopItems->FindByID(item->ID());
        if (!own || !own->GetEnabled()) continue;
        const TVesmarStockHistory* stock = nullptr;
        for (const TVesmarStockHistory* m : *FStockList)
          if (m->ID() == item->ID()) stock = m;
        // An item without a stock record is treated like one with a count below 1 and dropped when
        // only items in stock are wanted.
        if (CBoxExistOnly->isChecked() && (!stock || stock->OldCount < 1)) continue;
        rows.emplace_back(category, own);
      }
  GridData->SetColCount(9);
  // Keeps at least one row under the fixed heading. Three items give 4 rows; none give 2, where
  // row 1 is blank and has no object, so RowItem returns nil for it.
  GridData->SetRowCount(std::max<int>(2, int(rows.size()) + 1));
  GridData->SetFixedRows(1);
  GridData->SetFixedCols(2);
  // The grid is reused between searches. Clearing the objects as well as the texts keeps pointers
  // from an earlier search out of the new rows.
  for (int r = 0; r < GridData->RowCount(); ++r)
    for (int c = 0; c < 9; ++c) {
      GridData->SetCells(c, r, QString());
      GridData->SetObjects(c, r, nullptr);
    }
  // One flag per grid row, heading included, so a grid row number indexes FMarks directly. A new
  // search drops all marks.
  FMarks.assign(size_t(GridData->RowCount()), false);
  for (int c = 0; c < 9; ++c) {
    GridData->SetCells(c, 0, QString::fromUtf8(heads[c]));
    // The widths of the list, wide enough for each heading.
    GridData->SetColWidths(c, GridValueWidth(GridData, QString::fromUtf8(heads[c]), widths[c]));
  }
  const TVesmarCategory* previous = nullptr;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = int(i) + 1;
    auto [category, item] = rows[i];
    const TVesmarStockHistory* stock = nullptr;
    for (const TVesmarStockHistory* m : *FStockList)
      if (m->ID() == item->ID()) stock = m;
    GridData->SetObjects(0, r, item);
    // The caption is written only on the first row of a category; DrawCell takes the blank cells
    // below it as a continuation.
    GridData->SetCells(0, r, category != previous ? category->GetCaption() : QString());
    previous = category;
    GridData->SetCells(1, r, QString::number(item->ID()));
    GridData->SetCells(2, r, item->GetCaption());
    GridData->SetCells(3, r, FormatCurr(QStringLiteral(",0"), item->Price));
    GridData->SetCells(4, r, FormatCurr(QStringLiteral(",0"), item->Cost));
    GridData->SetCells(5, r, item->ForSale ? QStringLiteral("○") : QString());
    GridData->SetCells(6, r, item->ForInner ? QStringLiteral("○") : QString());
    // "-" stands for an item without a stock record, as distinct from a recorded count of 0.
    GridData->SetCells(7, r, stock ? FormatFloat(QStringLiteral(",0"), double(stock->OldCount)) : QStringLiteral("-"));
    GridData->SetCells(8, r, item->Memo);
  }
  AnchorRow = 1;
  GridData->SetRow(1);
  LabelNoSearch->hide();
  GridData->show();
  GridData->InvalidateGrid();
}

// Returns nil before the first search and for the heading, a row out of range or the blank row.
// Callers use this as the test for a real item row.
TVesmarMenuItem* TFormSearchItem::RowItem(int row) const {
  if (!GridData->isVisible() && !FSearched) return nullptr;
  if (row < 1 || row >= GridData->RowCount()) return nullptr;
  return static_cast<TVesmarMenuItem*>(GridData->Objects(0, row));
}

// The range check makes this usable for any row number, also while FMarks is still empty before
// the first search.
bool TFormSearchItem::Marked(int row) const { return row >= 0 && row < int(FMarks.size()) && FMarks[size_t(row)]; }

std::vector<TVesmarMenuItem*> TFormSearchItem::MarkedItems() const {
  std::vector<TVesmarMenuItem*> items;
  for (int r = 1; r < GridData->RowCount(); ++r)
    if (Marked(r) && RowItem(r)) items.push_back(RowItem(r));
  return items;
}

// A plain click first clears all marks; Ctrl and Shift keep them. Shift marks the range in either
// direction and the clicked row becomes the new anchor: with the anchor at 5, a Shift click on 2
// marks 2 to 5 and moves the anchor to 2. Ctrl on a marked row leaves it marked.
void TFormSearchItem::GridDataMouseDown(int row, Qt::KeyboardModifiers modifiers) {
  if (!(modifiers & (Qt::ControlModifier | Qt::ShiftModifier))) std::fill(FMarks.begin(), FMarks.end(), false);
  if (modifiers & Qt::ShiftModifier) {
    const int from = std::min(AnchorRow, row), to = std::max(AnchorRow, row);
    for (int r = from; r <= to; ++r)
      if (RowItem(r)) FMarks[size_t(r)] = true;
  }
  // On the blank row neither the current row nor the anchor moves, though a plain click there has
  // already cleared the marks.
  if (RowItem(row)) {
    GridData->SetRow(row);
    FMarks[size_t(row)] = true;
    AnchorRow = row;
  }
  GridData->InvalidateGrid();
}

void TFormSearchItem::ButtonSelectAllClick() {
  for (int r = 1; r < GridData->RowCount(); ++r)
    if (RowItem(r)) FMarks[size_t(r)] = true;
  GridData->InvalidateGrid();
}

void TFormSearchItem::SyncGlobal(TVesmarMenuItem* item, TVesmarCategory* moveTo) {
  // The retail-item list follows the stored row; the master item alone is listed in its
  // category.
  if (TVesmarMenuItem* global = ItemMenuList ? ItemMenuList->FindByID(item->ID()) : nullptr) {
    global->Assign(item);
    if (moveTo || global->Category()) global->SetCategory(global->Category());
  }
}

// Stops at the first item that cannot be saved. The items before it stay saved and are already
// copied to the retail-item list, since each is synchronised right after its own save.
bool TFormSearchItem::StoreItems(const std::vector<TVesmarMenuItem*>& items, TVesmarCategory* moveTo) {
  TDModuleMaster* module = GetDModuleMaster();
  for (TVesmarMenuItem* item : items) {
    if (!module->SaveItemMenu(item)) {
      SearchItemStoreFailed();
      return false;
    }
    SyncGlobal(item, moveTo);
  }
  return true;
}

bool TFormSearchItem::PageOfCurrentShop() const { return Shop && CurrentShop && Shop->ID() == CurrentShop->ID(); }

// For each item the master row is written before the shop row, and SyncGlobal runs only after the
// saves that count for that case have succeeded. A failure ends the loop and leaves earlier items
// stored; a retry goes through all the items again.
bool TFormSearchItem::StoreBulkItems(const std::vector<TVesmarMenuItem*>& items, TVesmarCategory* moveTo) {
  TDModuleMaster* module = GetDModuleMaster();
  const bool admin = Environment && Environment->HasRole(akAdmin);
  for (TVesmarMenuItem* item : items) {
    if (!Shop) {
      if (!module->SaveItemMenu(item)) {
        SearchItemStoreFailed();
        return false;
      }
      module->SaveShopItemMenu(item);  // nothing to write without the shop table or a PC's shop
      SyncGlobal(item, moveTo);
      continue;
    }
    if (admin && !module->SaveItemMenu(item)) {
      SearchItemStoreFailed();
      return false;
    }
    if (PageOfCurrentShop()) {
      if (!module->SaveShopItemMenu(item)) {
        SearchItemStoreFailed();
        return false;
      }
      SyncGlobal(item, moveTo);
    } else if (admin && moveTo) {
      // Another shop's page: the master's category moves, that shop's own row is not ours.
      if (TVesmarMenuItem* global = ItemMenuList ? ItemMenuList->FindByID(item->ID()) : nullptr)
        global->SetCategory(moveTo);
    }
  }
  return true;
}

// Rewrites only the columns below; category, ID and stock stay as FillGrid wrote them, and FMarks
// is not touched.
void TFormSearchItem::RefreshRows() {
  for (int r = 1; r < GridData->RowCount(); ++r) {
    const TVesmarMenuItem* item = RowItem(r);
    if (!item) continue;
    GridData->SetCells(2, r, item->GetCaption());
    GridData->SetCells(3, r, FormatCurr(QStringLiteral(",0"), item->Price));
    GridData->SetCells(4, r, FormatCurr(QStringLiteral(",0"), item->Cost));
    GridData->SetCells(5, r, item->ForSale ? QStringLiteral("○") : QString());
    GridData->SetCells(6, r, item->ForInner ? QStringLiteral("○") : QString());
    GridData->SetCells(8, r, item->Memo);
  }
  GridData->InvalidateGrid();
}

// Two or more marked rows open the bulk menu. Otherwise the grid's current row is edited, whether
// it is marked or not.
void TFormSearchItem::ButtonItemInfoClick() {
  const std::vector<TVesmarMenuItem*> marked = MarkedItems();
  if (marked.size() > 1) {
    PopupRangeEdit->popup(ButtonItemInfo->mapToGlobal(QPoint(0, ButtonItemInfo->height())));
    return;
  }
  TVesmarMenuItem* item = RowItem(GridData->Row());
  if (!item) return;
  TItemInfoDlg* dlg = GetItemInfoDlg();
  dlg->Shop = Shop;
  const bool admin = Environment && Environment->HasRole(akAdmin);
  if (!dlg->Execute(item, admin ? 2 : 1)) return;
  TVesmarCategory* moveTo = nullptr;
  if (dlg->CategoryChanged()) {
    moveTo = dlg->Category;
    item->SetCategory(moveTo);
    if (moveTo) moveTo->Menus()->Remove(item);  // the copy refers to it only
  }
  if (!StoreItems({item}, moveTo)) return;
  // The copies must be read again before the search, because FillGrid looks each found ID up in
  // FShopItems. The item pointer from above should not be used past this point.
  ReloadItems();
  ButtonRunClick();
}

void TFormSearchItem::ButtonItemDelClick() {
  const std::vector<TVesmarMenuItem*> marked = MarkedItems();
  if (marked.size() > 1) {
    // The bulk path asks for its own confirmation, so none is asked here.
    PopupRangeEditClick(7);
    return;
  }
  TVesmarMenuItem* item = RowItem(GridData->Row());
  if (!item) return;
  if (!GoodsConfirm(QStringLiteral("「") + item->GetCaption() + QStringLiteral("」を削除します。よろしいですか？"))) return;
  // Deleting means disabling: the item is saved with Enabled off and the search that follows
  // leaves it out.
  item->SetEnabled(false);
  if (!StoreItems({item}, nullptr)) return;
  ReloadItems();
  ButtonRunClick();
}

void TFormSearchItem::PopupRangeEditClick(int tag) {
  const std::vector<TVesmarMenuItem*> items = MarkedItems();
  if (items.empty() || tag == 8) return;
  TGoodsBulkChange change;
  // Both questions come before the first item is touched, so a cancel in either leaves the copies
  // as they were.
  if (!AskGoodsBulkChange(tag, change) || !GoodsConfirm(change.Question)) return;
  for (TVesmarMenuItem* item : items) {
    switch (tag) {
      case 1:
        item->SetCategory(change.Category);
        if (change.Category) change.Category->Menus()->Remove(item);
        break;
      case 2:
        item->Price = Currency(change.Number);
        break;
      case 3:
        item->Cost = Currency(change.Number);
        break;
      case 4:
        item->Supplier = change.Supplier;
        break;
      case 5:
        item->WarningCount = int(change.Number);
        break;
      case 6:
        item->Memo = change.Memo;
        break;
      case 7:
        item->SetEnabled(false);
        break;
      default:
        // Tags 11 and 12 set ForSale, 21 and 22 set ForInner, and each pair leaves the other flag
        // alone: tag 12 turns ForSale off and ForInner keeps its value.
        item->ForSale = tag == 11 ? true : (tag == 12 ? false : item->ForSale);
        item->ForInner = tag == 21 ? true : (tag == 22 ? false : item->ForInner);
        break;
    }
  }
  if (!StoreBulkItems(items, change.Category)) {
    // What was typed stays on the rows and in the marks, so the store can be tried again.
    RefreshRows();
    return;
  }
  ReloadItems();
  ButtonRunClick();
}

void TFormSearchItem::DrawCell(QPainter& p, int col, int row, const QRect& rect) {
  const QString text = GridData->Cells(col, row);
  if (row == 0) {
    GoodsHeadingCell(p, rect, text, clGridHeader);
    return;
  }
  // A copy, because a continued category cell is stretched 2 pixels upward over the line above it.
  // The RowItem test keeps the blank row of an empty result from being stretched.
  QRect r = rect;
  // One cell per category in the first column: a row of the same category draws over the line.
  if (col == 0 && text.isEmpty() && RowItem(row)) r.setTop(r.top() - 2);
  TColor fill = col == 0 ? clGridFixed : (col == 1 ? clGridFixedGreen : clWhite);
  // Comes after the column colours so that a mark shows across the whole row, fixed columns
  // included.
  if (Marked(row)) fill = SearchItemMarked;
  p.fillRect(r, ToQColor(fill));
  p.setPen(Qt::black);
  GoodsCellText(p, r, text, col == 1 || col == 3 || col == 4 || col == 7);
}

void TFormSearchItem::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* param) {
  TFormItemListPrint* report = GetFormItemListPrint();
  report->Grouping = 1;
  report->Groups.Clear();
  if (ItemCategoryList)
    for (TVesmarCategory* c : *ItemCategoryList) report->Groups.AddObject(c->GetCaption(), c);
  report->Options = 140;
  report->SetShop(Shop);
  // Marks all the rows so that MarkedItems returns the full list in grid order; the report covers
  // the whole result, not just what the user had marked.
  ButtonSelectAllClick();
  TVesmarMenuList items(false);
  for (TVesmarMenuItem* item : MarkedItems()) {
    // The stock column: the item's current stock (none without a stock record).
    item->SetRelativeObject(nullptr);
    for (TVesmarStockHistory* m : *FStockList)
      if (m->ID() == item->ID()) item->SetRelativeObject(m);
    items.AddItem(item, false);
  }
  if (param && param->Preview)
    report->PreviewItems(&items);
  else
    report->PrintItems(&items);
  // The marks made for gathering the rows are removed again; marks the user had set before
  // printing go with them.
  std::fill(FMarks.begin(), FMarks.end(), false);
  GridData->InvalidateGrid();
}

// Writes the grid as it stands, so the export follows the last search and not conditions changed
// since.
void TFormSearchItem::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

TFormSearchItem* GetFormSearchItem() {
  // A QPointer becomes null when the form is destroyed, so GoodsPage can tell whether the page
  // still exists.
  static QPointer<TFormSearchItem> page;
  return GoodsPage(page);
}
