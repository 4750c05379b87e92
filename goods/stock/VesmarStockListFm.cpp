/*
 * Shows one shop's stock movements for a period as grid rows and sends each correction to the
 * editor that fits the row. LoadData fills FHistory, FillGrid picks the movements of the chosen
 * category, and WriteRow writes the texts and puts the movement's pointer in the object slot of
 * column 0. Sorting, drawing and editing get that pointer back through RowMovement, so the grid
 * and FHistory must be refreshed together. The edit paths end in RunLoadData once something has
 * been stored, and pointers taken from rows should not be used after it. Printing and CSV export
 * work from the grid, not from FHistory.
 */
#include "goods/stock/VesmarStockListFm.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/StockClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/goods/VesmarItemsDm.h"
#include "database/goods/VesmarOrders.h"
#include "goods/common/GoodsPageTools.h"
#include "goods/orders/VesmarMakeOrderDlg.h"
#include "goods/orders/VesmarOrderListFm.h"
#include "goods/stock/VesmarSimpleStockEditorFm.h"
#include "goods/stock/VesmarStockEditorFm.h"
#include "goods/stock/VesmarStockListPrintFm.h"
#include "goods/totals/VesmarItemTotalFm.h"
#include "platform/rtl/Formats.h"
#include "slips/editor/SlipEditorEntry.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/pages/PageToolButton.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

int StockListSortColumn = 0;

namespace {

// TColor keeps blue in its high byte, so 0x800000 is dark blue, not dark red.
constexpr TColor StockListNavy = 0x800000;

// Zero becomes an empty cell, so a movement in one direction leaves the other count blank; 1200
// becomes "1,200".
QString StockListCount(int value) {
  return value == 0 ? QString() : FormatFloat(QStringLiteral(",0"), static_cast<double>(value));
}

// Sorting by category goes by ID although the cell shows the caption. A movement without an item
// is treated like an item without a category.
int StockListCategoryID(const TVesmarStockHistory* m) {
  const TVesmarMenuItem* item = m->Item();
  return item && item->Category() ? item->Category()->ID() : INT_MIN;  // without category first
}

// <0, 0, >0 by the column's data; captions and memos as ordinal text.
int StockListCompare(const TVesmarStockHistory* a, const TVesmarStockHistory* b, int column) {
  // Uses only "less than", so it serves ints and doubles alike and cannot overflow as a
  // subtraction would with the INT_MIN of a missing category.
  auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  switch (column) {
    case 0:
      // The time of day is cut off: 45000.25 and 45000.75 both give 45000 and tie, so the stable
      // sort leaves them in their present order.
      return cmp(std::floor(a->Date), std::floor(b->Date));
    case 1:
      return cmp(a->ID(), b->ID());
    case 2:
      return cmp(StockListCategoryID(a), StockListCategoryID(b));
    case 3:
      // A movement without an item compares as an empty caption and so comes before the named
      // ones.
      return QString::compare(a->Item() ? a->Item()->GetCaption() : QString(),
                              b->Item() ? b->Item()->GetCaption() : QString(), Qt::CaseSensitive);
    case 4:
      return cmp(a->InCount, b->InCount);
    case 5:
      // Kinds are ordered by their number, not by the name shown, and the number counts even where
      // WriteRow leaves the cell blank.
      return cmp(int(a->InKind), int(b->InKind));
    case 6:
      return cmp(a->OutCount, b->OutCount);
    case 7:
      return cmp(int(a->OutKind), int(b->OutKind));
    case 8:
      return QString::compare(a->Memo, b->Memo, Qt::CaseSensitive);
    default:
      return 0;
  }
}

}  // namespace

TFormStockList::TFormStockList(QWidget* parent)
    : TFormCustomTermAnalyze(parent), FHistory(std::make_unique<TVesmarStockHistoryList>(true)) {
  setObjectName(QStringLiteral("FormStockList"));
  SetCaption(QStringLiteral("入出庫履歴"));
  ButtonEditStock = MakePageToolButton(ToolBar, "ButtonEditStock", QStringLiteral("履歴の修正"), 1);
  ButtonStockListEdit = MakePageToolButton(ToolBar, "ButtonStockListEdit", QStringLiteral("在庫の調整"), 2);
  ButtonOrderList = MakePageToolButton(ToolBar, "ButtonOrderList", QStringLiteral("注文書一覧"), 3);
  ButtonItemTotal = MakePageToolButton(ToolBar, "ButtonItemTotal", QStringLiteral("入出庫集計"), 4);
  SetControlHint(ButtonEditStock, QStringLiteral("商品在庫の入出庫管理をします"));
  SetControlHint(ButtonStockListEdit, QStringLiteral("商品在庫の入出庫を調整します"));
  SetControlHint(ButtonOrderList, QStringLiteral("作成した注文書の一覧を表示します"));
  SetControlHint(ButtonItemTotal, QStringLiteral("商品の入出庫集計表を表示します"));
  PopupStockEdit = new QMenu(this);
  PopupStockEdit->setObjectName(QStringLiteral("PopupStockEdit"));
  connect(PopupStockEdit->addAction(QStringLiteral("商品の入庫")), &QAction::triggered, this, [this] { StockEntryClick(0); });
  connect(PopupStockEdit->addAction(QStringLiteral("商品の出庫")), &QAction::triggered, this, [this] { StockEntryClick(1); });
  PopupStockEdit->addSeparator();
  connect(PopupStockEdit->addAction(QStringLiteral("商品の入出庫")), &QAction::triggered, this, [this] { StockEntryClick(2); });
  ButtonEditStock->OnClick = [this](QObject*) { ButtonEditStockClick(); };
  ButtonStockListEdit->OnClick = [this](QObject*) {
    // popup() returns at once; the entry itself starts later, from the action chosen. The point is
    // the button's lower left corner, so the menu opens beneath it.
    PopupStockEdit->popup(ButtonStockListEdit->mapToGlobal(QPoint(0, ButtonStockListEdit->height())));
  };
  ButtonOrderList->OnClick = [this](QObject*) { ButtonOrderListClick(); };
  ButtonItemTotal->OnClick = [this](QObject*) { ButtonItemTotalClick(); };

  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* filter = new QHBoxLayout;
  filter->addWidget(new QLabel(QStringLiteral("分類"), ClientArea));
  ComboCategory = new QComboBox(ClientArea);
  ComboCategory->setObjectName(QStringLiteral("ComboCategory"));
  ComboCategory->setMinimumWidth(180);
  ComboCategory->setMaxVisibleItems(ComboDropDownCount);
  filter->addWidget(ComboCategory);
  filter->addStretch();
  layout->addLayout(filter);
  GridData = new TStringGrid(ClientArea);
  GridData->setObjectName(QStringLiteral("GridData"));
  // With default drawing off, DrawCell has to paint background and text of the cells itself.
  GridData->SetDefaultDrawing(false);
  GridData->SetDefaultRowHeight(20);
  GridData->SetOptions(GridData->Options() | goRowSelect | goColSizing);
  layout->addWidget(GridData, 1);
  GridData->OnDrawCell = [this](QObject*, QPainter& p, int c, int r, const QRect& rect, TGridDrawState) {
    DrawCell(p, c, r, rect);
  };
  // A left click on the heading sorts, and one on a lower row makes it current. Column 0 is fixed,
  // and setting the row here covers clicks on it too. The repaint is for the whole grid because
  // the highlight spans a full row.
  GridData->OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    int c = -1, r = -1;
    if (button != Qt::LeftButton || !GridData->MouseToCell(x, y, c, r)) return;
    if (r == 0)
      SortRows(c);
    else
      GridData->SetRow(r);
    GridData->InvalidateGrid();
  };
  GridData->OnDblClick = [this](QObject*) { ButtonEditStockClick(); };
  FormUtility()->AttachHandCursor(GridData);
  // activated fires only for a choice made by the user, so the setCurrentIndex in FillCategories
  // starts no load.
  connect(ComboCategory, &QComboBox::activated, this, [this] { RunLoadData(); });
}

// Defined here because the header only forward-declares TVesmarStockHistoryList, and unique_ptr
// needs the complete type to delete it.
TFormStockList::~TFormStockList() = default;

void TFormStockList::InitControls() {
  AllowAllShops = false;  // the movements of one shop
  PrintOrientation = 0;
  FillCategories();
  TFormCustomTermAnalyze::InitControls();
  SetTaxType(0);
}

void TFormStockList::FillCategories() {
  // The categories as the master lists hold them now; the choice is kept by its ID.
  const auto* chosen = static_cast<TVesmarCategory*>(ItemObject(ComboCategory, ComboCategory->currentIndex()));
  // The combo may still hold a pointer to a category that has left the master list. IndexOf looks
  // for the pointer first, and ID() is read only when it is found; otherwise the choice falls back
  // to the first entry.
  const int chosenID = chosen && ItemCategoryList && ItemCategoryList->IndexOf(chosen) >= 0 ? chosen->ID() : -1;
  ComboCategory->clear();
  ComboCategory->addItem(QStringLiteral("すべてのカテゴリ"));
  int index = 0;
  if (ItemCategoryList)
    for (TVesmarCategory* c : *ItemCategoryList) {
      // The count includes the entry for all categories, so at most 998 categories are listed.
      if (ComboCategory->count() >= 999) break;
      AddItemObject(ComboCategory, c->GetCaption(), c);
      if (c->ID() == chosenID) index = ComboCategory->count() - 1;
    }
  ComboCategory->setCurrentIndex(index);
}

void TFormStockList::RefreshPage() {
  TFormCustomTermAnalyze::RefreshPage();
  // The combo is refilled before the load because FillGrid reads the category through the pointer
  // stored in the chosen entry.
  FillCategories();
  RunLoadData();
}

void TFormStockList::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  if (!Initializing) RunLoadData();
}

void TFormStockList::UpdateTitle() {
  TFormCustomTermAnalyze::UpdateTitle();
  // The base call comes first, as the caption is put in front of the title that is current at this
  // point.
  SetTitle(Caption() + Title());
}

void TFormStockList::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  // The page's own shop goes first, then the current shop; 0 is passed when neither is set.
  const int shop = Shop ? Shop->ID() : (CurrentShop ? CurrentShop->ID() : 0);
  GetDModuleItems()->LoadStockHistoryByDate(shop, FHistory.get(), StartDate, EndDate);
  // Has to follow the load directly: until then the grid's object slots still point to movements
  // of the previous load.
  FillGrid();
}

void TFormStockList::FillGrid() {
  const char* heads[] = {"日付", "商品ID", "カテゴリ", "商品名", "入庫", "入庫種別", "出庫", "出庫種別", "備考"};
  const int widths[] = {120, 48, 100, 140, 32, 80, 32, 80, 180};
  GridData->SetColCount(9);
  // Old rows are emptied first, objects included. WriteRow touches only rows that get a movement,
  // so with an empty result row 1 would otherwise keep a pointer from the last load.
  for (int r = 0; r < GridData->RowCount(); ++r)
    for (int c = 0; c < 9; ++c) {
      GridData->SetCells(c, r, QString());
      GridData->SetObjects(c, r, nullptr);
    }
  for (int c = 0; c < 9; ++c) {
    GridData->SetCells(c, 0, QString::fromUtf8(heads[c]));
    // The date column is measured with a sample date of two-digit month and day, so its width
    // follows the grid's text size.
    GridData->SetColWidths(c, c == 0 ? GridValueWidth(GridData, QStringLiteral("0000年00月00日(水)"), widths[c])
                                     : widths[c]);
  }
  // Null for the first entry, which was added without an object; then nothing is filtered.
  auto* category = static_cast<TVesmarCategory*>(ItemObject(ComboCategory, ComboCategory->currentIndex()));
  std::vector<TVesmarStockHistory*> shown;
  for (TVesmarStockHistory* m : *FHistory) {
    // Categories are matched by ID. Once one is chosen, movements without an item or without a
    // category drop out.
    if (category && !(m->Item() && m->Item()->Category() && m->Item()->Category()->ID() == category->ID())) continue;
    shown.push_back(m);
  }
  // One heading row plus the movements, but never below 2: five movements give 6 rows, none gives
  // 2, with an empty row 1 under the fixed heading.
  GridData->SetRowCount(std::max<int>(2, int(shown.size()) + 1));
  GridData->SetFixedRows(1);
  GridData->SetFixedCols(1);
  for (size_t i = 0; i < shown.size(); ++i) WriteRow(int(i) + 1, shown[i]);
  GridData->SetRow(1);
  GridData->InvalidateGrid();
}

void TFormStockList::WriteRow(int row, TVesmarStockHistory* m) {
  const TVesmarMenuItem* item = m->Item();
  // This slot is what RowMovement reads; a row written without it could not be edited or sorted.
  GridData->SetObjects(0, row, m);
  // The quoted parts are copied literally. The text leaves out the time, so movements of one day
  // get equal texts, which ShownText relies on.
  GridData->SetCells(0, row, FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日(\"ddd\")\""), m->Date));
  GridData->SetCells(1, row, item ? QString::number(item->ID()) : QString());
  GridData->SetCells(2, row, item && item->Category() ? item->Category()->GetCaption() : QString());
  GridData->SetCells(3, row, item ? item->GetCaption() : QString());
  GridData->SetCells(4, row, StockListCount(m->InCount));
  // The kind is named only when something moved on that side, since a movement carries both kinds
  // whatever its counts are.
  GridData->SetCells(5, row, m->InCount >= 1 ? GetStockInKindName(m->InKind) : QString());
  GridData->SetCells(6, row, StockListCount(m->OutCount));
  GridData->SetCells(7, row, m->OutCount >= 1 ? GetStockOutKindName(m->OutKind) : QString());
  GridData->SetCells(8, row, m->Memo);
}

// Returns null for the heading, for a row outside the grid and for the empty row, so callers need
// only one test.
TVesmarStockHistory* TFormStockList::RowMovement(int row) const {
  if (row < 1 || row >= GridData->RowCount()) return nullptr;
  return static_cast<TVesmarStockHistory*>(GridData->Objects(0, row));
}

void TFormStockList::SortRows(int column) {
  if (column < 0 || column > 8) return;
  StockListSortColumn = column;
  // The rows are collected from the grid rather than from FHistory, which keeps the category
  // filter in force.
  std::vector<TVesmarStockHistory*> rows;
  for (int r = 1; r < GridData->RowCount(); ++r)
    if (TVesmarStockHistory* m = RowMovement(r)) rows.push_back(m);
  // Being stable, the sort leaves ties in the order they had on the grid: sorting by item name and
  // then by in count lists equal counts by name.
  std::stable_sort(rows.begin(), rows.end(), [column](const TVesmarStockHistory* a, const TVesmarStockHistory* b) {
    return StockListCompare(a, b, column) < 0;
  });
  for (size_t i = 0; i < rows.size(); ++i) WriteRow(int(i) + 1, rows[i]);
  GridData->InvalidateGrid();
}

void TFormStockList::DrawCell(QPainter& p, int col, int row, const QRect& rect) {
  const QString text = GridData->Cells(col, row);
  QFont font = p.font();
  if (row == 0) {
    const bool sorted = col == StockListSortColumn;
    GoodsHeadingCell(p, rect, text, sorted ? StockListNavy : clGridHeader, sorted ? clWhite : clBlack);
    return;
  }
  font.setBold(false);
  p.setFont(font);
  // The empty row has no movement and so is not highlighted even when it is current.
  const bool current = row == GridData->Row() && RowMovement(row);
  p.fillRect(rect, ToQColor(current ? clGridCurrentRow : clWhite));
  p.setPen(Qt::black);
  // Uses the shortened text, while the grid cell keeps the full date.
  const QString shown = ShownText(col, row);
  GoodsCellText(p, rect, shown, col == 1 || col == 4 || col == 6);
}

QString TFormStockList::ShownText(int col, int row) const {
  // The raw cells are compared, not the shown texts, so with three rows of one day the second and
  // third are both blank.
  const QString text = GridData->Cells(col, row);
  // A day equal to the row above is written once.
  if (col == 0 && row > 1 && RowMovement(row - 1) && GridData->Cells(0, row - 1) == text) return QString();
  return text;
}

void TFormStockList::ButtonEditStockClick() {
  TVesmarStockHistory* movement = RowMovement(GridData->Row());
  if (!movement) return;
  // The slip is tested before the order; only a movement with neither number is edited directly.
  if (movement->SlipID >= 1) {
    EditSlipRow(movement);
  } else if (movement->OrderID >= 1) {
    EditOrderRow(movement);
  } else if (SimpleStockEditor()->Execute(movement)) {
    // The result is not tested because the editor has already changed the movement in memory:
    // after a failed save the reload below brings back the stored values.
    GoodsStore([movement] { GetDModuleItems()->SaveStockHistory(movement); },
               QStringLiteral("入出庫履歴を保存できませんでした。履歴は修正前のままです。もう一度修正してください。"));
    StockChanged = true;
    RunLoadData();
  }
}

void TFormStockList::EditSlipRow(TVesmarStockHistory* movement) {
  if (!GoodsConfirm(QStringLiteral("この履歴は伝票から自動的に作成されたものです。\r\n修正したい場合は伝票自体を編集して"
                                       "ください。\r\nNo.") +
                        QString::number(movement->SlipID) + QStringLiteral(" の伝票を編集しますか？")))
    return;
  auto slip = TVesmarSlip::New();
  GetDModuleSlip()->LoadSlip(movement->ShopID, movement->SlipID, slip.get(), false, AllSlipLoadParts);
  if (!SlipEditorEntry()->EditSlip(slip.get())) return;
  // The settled save rewrites the slip's sale rows; a refused save tells its cause.
  const int saved = GetDModuleSlip()->SaveSlip(slip.get(), false);
  // Shown before the result is tested, so the notice appears for a refused save as well as a
  // successful one.
  ShowStoreNotice(GetDModuleSlip()->Notice);
  if (saved > 0) RunLoadData();
}

void TFormStockList::EditOrderRow(TVesmarStockHistory* movement) {
  if (!GoodsConfirm(QStringLiteral("この履歴は注文書から自動的に作成されたものです。\r\n修正したい場合は注文書自体を編集"
                                       "してください。\r\nNo.") +
                        QString::number(movement->OrderID) + QStringLiteral(" の注文書を編集しますか？")))
    return;
  auto order = TOrder::New();
  TDModuleItems* items = GetDModuleItems();
  if (!items->LoadOrder(movement->ShopID, movement->OrderID, order.get())) return;
  if (!GetMakeOrderDlg()->Execute(order.get())) return;
  if (!items->RewriteOrderStock(order.get())) {
    ShowError(items->LastError);
    return;
  }
  RunLoadData();
}

void TFormStockList::StockEntryClick(int mode) {
  TStockEditor* editor = StockEditor();
  // The editor is shared and remembers its last view, so it is set back to the view by category
  // for each entry.
  editor->SetViewType(0);
  const bool ok = mode == 0 ? editor->ExecuteIn() : (mode == 1 ? editor->ExecuteOut() : editor->ExecuteInOut());
  if (!ok) return;
  // The editor's movements are still available after it closes and are saved here. On failure the
  // page can return without loading, since its own FHistory was not touched.
  if (!GoodsStore([editor] { GetDModuleItems()->SaveStockMovements(editor->Movements()); },
                  QStringLiteral("入出庫を保存できませんでした。何も保存されていません。もう一度入力してください。")))
    return;
  StockChanged = true;
  RunLoadData();
}

void TFormStockList::ButtonOrderListClick() { ShowPage(GetFormOrderList(), this); }

void TFormStockList::ButtonItemTotalClick() {
  ShowPage(GetFormItemTotal(), this);
}

void TFormStockList::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* param) {
  TFormStockListPrint* report = GetFormStockListPrint();
  // The report gets the grid itself, so it follows the current filter and sort order; it must be
  // set before Preview or Print.
  report->SetGrid(GridData);
  if (param && param->Preview)
    report->Preview();
  else
    report->Print();
}

void TFormStockList::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

TFormStockList* GetFormStockList() {
  // QPointer turns null when the page is destroyed, so a later call does not meet a dangling
  // pointer.
  static QPointer<TFormStockList> page;
  return GoodsPage(page);
}
