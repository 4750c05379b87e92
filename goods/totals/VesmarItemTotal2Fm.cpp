/*
 * Fills and paints the inventory totals grid for the chosen shops and period. Recompute rebuilds
 * the work tables through the goods module, loads the item and stock lists and has ReadWorkTables
 * gather the figures in FSums. FillGrid then turns these into columns, category rows, item rows
 * and a total, without going back to the database, so it can be repeated alone when only the
 * filter changes. DrawCell relies on marks FillGrid leaves behind: the row object in column 0,
 * FTotalRow and the start and end columns of the kind bands. The print and the CSV export take the
 * finished grid, not the sums.
 */
#include "goods/totals/VesmarItemTotal2Fm.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/StockClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/goods/VesmarItemsDm.h"
#include "goods/common/GoodsPageTools.h"
#include "goods/totals/VesmarItemTotal2PrintFm.h"
#include "goods/totals/VesmarItemTotalConfigDlg.h"
#include "master/VesmarMasterDm.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/pages/PageToolButton.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString ItemTotal2Number(double value) { return FormatFloat(QStringLiteral(",0"), value); }

// Looks up with find, so asking for an item without a sum gives 0 and adds no entry to the map.
double ItemTotal2Value(const std::map<int, double>& sums, int item) {
  const auto it = sums.find(item);
  return it == sums.end() ? 0.0 : it->second;
}

double ItemTotal2Kind(const std::map<std::pair<int, int>, double>& sums, int item, int kind) {
  const auto it = sums.find({item, kind});
  return it == sums.end() ? 0.0 : it->second;
}

constexpr TColor ItemTotal2CategoryColor = 0xE8D8C8;

}  // namespace

TFormItemTotal2::TFormItemTotal2(QWidget* parent)
    : TFormCustomTermAnalyze(parent),
      FShopItems(std::make_unique<TVesmarMenuList>(true)),
      FStockList(std::make_unique<TVesmarStockHistoryList>(true)) {
  setObjectName(QStringLiteral("FormItemTotal2"));
  SetCaption(QStringLiteral("商品棚卸集計表"));
  ButtonReturnRateConfig = MakePageToolButton(ToolBar, "ButtonReturnRateConfig", QStringLiteral("設定"), 1);
  SetControlHint(ButtonReturnRateConfig, QStringLiteral("入出庫集計の設定を行います"));
  ButtonReturnRateConfig->OnClick = [this](QObject*) { ButtonConfigClick(); };
  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* options = new QHBoxLayout;
  CBoxActiveOnly = new QCheckBox(QStringLiteral("入出庫のあった商品のみ表示"), ClientArea);
  CBoxActiveOnly->setObjectName(QStringLiteral("CBoxActiveOnly"));
  CBoxActiveOnly->setChecked(true);
  options->addWidget(CBoxActiveOnly);
  options->addStretch();
  layout->addLayout(options);
  GridItem = new TStringGrid(ClientArea);
  GridItem->setObjectName(QStringLiteral("GridItem"));
  GridItem->SetDefaultDrawing(false);
  GridItem->SetDefaultRowHeight(20);
  GridItem->SetDefaultColWidth(72);
  GridItem->SetOptions(GridItem->Options() | goColSizing);
  layout->addWidget(GridItem, 1);
  GridItem->OnDrawCell = [this](QObject*, QPainter& p, int c, int r, const QRect& rect, TGridDrawState) {
    DrawCell(p, c, r, rect);
  };
  GridItem->OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    int c = -1, r = -1;
    // Rows 0 and 1 are headings, so a click there selects nothing. The whole grid is repainted
    // because DrawCell colours the full current row, not just the clicked cell.
    if (button == Qt::LeftButton && GridItem->MouseToCell(x, y, c, r) && r >= 2) GridItem->SetRow(r);
    GridItem->InvalidateGrid();
  };
  // The filter works on sums already in memory, so the grid is filled again without a rebuild of
  // the work tables.
  connect(CBoxActiveOnly, &QCheckBox::clicked, this, [this] { FillGrid(); });
}

TFormItemTotal2::~TFormItemTotal2() = default;

void TFormItemTotal2::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  SetTaxType(0);
}

TDateTime TFormItemTotal2::StockDate() const { return Environment->ItemTotal.StockAtEndDate ? EndDate : Date(); }

void TFormItemTotal2::TermChanged() {
  // The data is renewed before the base class reacts, so a LoadData that follows fills the grid
  // from the new period's sums.
  Recompute();
  TFormCustomTermAnalyze::TermChanged();
}

void TFormItemTotal2::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  // While the page is still initializing, the costly rebuild is left out.
  if (!Initializing) TermChanged();
}

void TFormItemTotal2::UpdateTitle() {
  TFormCustomTermAnalyze::UpdateTitle();
  SetTitle(Caption() + Title());
}

void TFormItemTotal2::Recompute() {
  if (Shop) {
    GetDModuleMaster()->LoadShopItemMenus(Shop, FShopItems.get());
  } else {
    // Cleared before the null test, so without a general item list no items of the shop chosen
    // before remain.
    FShopItems->Clear();
    if (ItemMenuList) FShopItems->AssignItems(ItemMenuList);
  }
  TDModuleItems* items = GetDModuleItems();
  // A failed step of the rebuild is in the error log; the grid shows what the tables hold.
  items->BuildStockTotals(StartShopID, EndShopID, StartDate, EndDate);
  // The stock is loaded for StockDate, which can differ from the period of the totals: with
  // StockAtEndDate off it is today, even for a period long past.
  items->LoadStockList(FStockList.get(), StartShopID, EndShopID, StockDate());
  ReadWorkTables();
}

// Starts from empty sums and reads each work table in a try block of its own. A table that fails
// is logged and the next ones are still read; rows added before the failure stay in the sums, and
// items without an entry show 0.
void TFormItemTotal2::ReadWorkTables() {
  FSums = TSums();
  TQuery& q = GetDModuleItems()->QueryFree;
  auto read = [&q](const QString& sql, const std::function<void(const TQuery&)>& row) {
    try {
      // The query object belongs to the goods module and is used for one statement after another,
      // so it is closed before it gets new SQL, and again in the error path to leave it ready for
      // the next read.
      q.Close();
      q.SetSQLText(sql);
      q.Open();
      for (; !q.Eof(); q.Next()) row(q);
      q.Close();
    } catch (const std::exception& e) {
      q.Close();
      AddErrorLogLine(QStringLiteral(" [ItemTotal2] ") + ErrorLogText(e));
    }
  };
  auto id = [](const TQuery& r) { return r.FieldByName(QStringLiteral("ItemID")).AsInteger(); };
  auto value = [](const TQuery& r, const char* name) { return r.FieldByName(QString::fromLatin1(name)).AsFloat(); };
  // The column name serves both the SELECT and the field lookup. Rows of the same item are added
  // up: two rows of item 7 with 3 and 2 give 5.
  auto sums = [&](const char* table, const char* column, std::map<int, double>& target) {
    read(QStringLiteral("SELECT ItemID, %1 FROM \"%2\"").arg(QString::fromLatin1(column), QString::fromLatin1(table)),
         [&](const TQuery& r) { target[id(r)] += value(r, column); });
  };
  sums("~StockTotal_InCount.db", "InCount", FSums.InCount);
  sums("~StockTotal_InPrice.db", "InPrice", FSums.InPrice);
  sums("~StockTotal_OutCount.db", "OutCount", FSums.OutCount);
  sums("~StockTotal_OutPrice.db", "OutPrice", FSums.OutPrice);
  sums("~StockTotal_ItemUsed.db", "UsedCount", FSums.UsedCount);
  sums("~StockTotal_ItemUsed.db", "UsedPrice", FSums.UsedPrice);
  sums("~StockTotal_ItemSales.db", "ItemCount", FSums.ItemCount);
  sums("~StockTotal_ItemSales.db", "ItemSales", FSums.ItemSales);
  // A row in the in-kind or out-kind table is what makes an item count as moved, whatever its
  // quantity. Use and sales do not: an item with sales rows only stays out of Moved and is hidden
  // while the filter is ticked.
  read(QStringLiteral("SELECT ItemID, InKind, InCount FROM \"~StockTotal_InKind.db\""), [&](const TQuery& r) {
    FSums.InKind[{id(r), r.FieldByName(QStringLiteral("InKind")).AsInteger()}] += value(r, "InCount");
    FSums.Moved.insert(id(r));
  });
  read(QStringLiteral("SELECT ItemID, OutKind, OutCount FROM \"~StockTotal_OutKind.db\""), [&](const TQuery& r) {
    FSums.OutKind[{id(r), r.FieldByName(QStringLiteral("OutKind")).AsInteger()}] += value(r, "OutCount");
    FSums.Moved.insert(id(r));
  });
}

void TFormItemTotal2::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  FillGrid();
}

// Works in three steps: the column list from the settings, the row list from the categories, then
// the cells. The switch below picks a cell's value by the column's What, so a new column needs an
// entry in the list and a case there, but no fixed column numbers.
void TFormItemTotal2::FillGrid() {
  const TItemTotalEnv& env = Environment->ItemTotal;
  // The columns: what each shows (kind -1: a column of its own).
  enum TWhat { cID, cName, cCost, cPrice, cStock, cStockValue, cIn, cInPrice, cInKind, cOut, cOutPrice, cOutKind,
               cUsed, cUsedPrice, cSales, cSalesMoney };
  struct TColumn {
    TWhat What;
    int Kind;
    QString Caption;
  };
  std::vector<TColumn> columns{{cID, -1, QStringLiteral("ID")},          {cName, -1, QStringLiteral("商品名")},
                               {cCost, -1, QStringLiteral("仕入額")},    {cPrice, -1, QStringLiteral("販売額")},
                               {cStock, -1, QStringLiteral("在庫数")},   {cStockValue, -1, QStringLiteral("在庫額")},
                               {cIn, -1, QStringLiteral("入庫数")},      {cInPrice, -1, QStringLiteral("入庫額")}};
  // -1 means that no such band exists. With in kinds 0 and 2 visible, they take columns 8 and 9,
  // the out count and price 10 and 11, and the first visible out kind column 12.
  InKindStart = InKindEnd = OutKindStart = OutKindEnd = -1;
  if (env.ShowDetail)
    for (int kind = 0; kind <= 3; ++kind)
      if (env.VisibleInKinds.Contains(kind)) {
        // The size before push_back is the index the new column will get. The kinds are added one
        // after another, so start and end enclose an unbroken range, as DrawCell expects.
        if (InKindStart < 0) InKindStart = int(columns.size());
        InKindEnd = int(columns.size());
        columns.push_back({cInKind, kind, GetStockInKindName(kind)});
      }
  columns.push_back({cOut, -1, QStringLiteral("出庫数")});
  columns.push_back({cOutPrice, -1, QStringLiteral("出庫額")});
  if (env.ShowDetail)
    for (int kind = 0; kind <= 5; ++kind)
      if (env.VisibleOutKinds.Contains(kind)) {
        if (OutKindStart < 0) OutKindStart = int(columns.size());
        OutKindEnd = int(columns.size());
        columns.push_back({cOutKind, kind, GetStockOutKindName(kind)});
      }
  for (const auto& [what, caption] : {std::pair{cUsed, "材料数"}, std::pair{cUsedPrice, "材料費"},
                                      std::pair{cSales, "店販数"}, std::pair{cSalesMoney, "店販売上"}})
    columns.push_back({what, -1, QString::fromUtf8(caption)});

  // The rows: a category row (nil item), then its listed items.
  std::vector<std::pair<QString, TVesmarMenuItem*>> rows;
  if (ItemCategoryList)
    for (TVesmarCategory* category : *ItemCategoryList) {
      // A disabled category drops out together with its items.
      if (!category->GetEnabled()) continue;
      std::vector<TVesmarMenuItem*> listed;
      for (TVesmarMenuItem* item : *category->Menus()) {
        // The category gives the order of the items, the shop's list gives the data: cost, price
        // and enabled state come from the shop's own entry, and an item the shop lacks is skipped.
        TVesmarMenuItem* own = FShopItems->FindByID(item->ID());
        if (!own) continue;
        // The two filters exclude each other. Ticked, an item is listed if it moved, even when it
        // is disabled now; unticked, it is listed if it is enabled, moved or not.
        if (CBoxActiveOnly->isChecked() ? FSums.Moved.count(item->ID()) == 0 : !own->GetEnabled()) continue;
        listed.push_back(own);
      }
      // A category without listed items gets no heading row.
      if (listed.empty()) continue;
      rows.emplace_back(category->GetCaption(), nullptr);
      for (TVesmarMenuItem* item : listed) rows.emplace_back(QString(), item);
    }

  const int colCount = int(columns.size());
  const int dataRows = int(rows.size()) + (env.ShowTotal ? 1 : 0);
  GridItem->SetColCount(colCount);
  // At least one row is kept below the two fixed ones, so that SetRow(2) at the end has a row to
  // go to even when the list is empty.
  GridItem->SetRowCount(2 + std::max(1, dataRows));
  for (int r = 0; r < GridItem->RowCount(); ++r) {
    // Without detail columns the band row has nothing to show and gets height -1; DrawCell tests
    // for a height above 0 before it lets captions reach up into it.
    GridItem->SetRowHeights(r, r == 0 && !env.ShowDetail ? -1 : GridItem->DefaultRowHeight());
    for (int c = 0; c < colCount; ++c) {
      // The grid is reused, so old text and objects must go: a leftover object in column 0 would
      // make DrawCell paint a category row as an item row.
      GridItem->SetCells(c, r, QString());
      GridItem->SetObjects(c, r, nullptr);
    }
  }
  GridItem->SetFixedRows(2);
  GridItem->SetFixedCols(2);
  for (int c = 0; c < colCount; ++c) GridItem->SetCells(c, 1, columns[size_t(c)].Caption);
  if (InKindStart >= 0) GridItem->SetCells(InKindStart, 0, QStringLiteral("入庫種別"));
  if (OutKindStart >= 0) GridItem->SetCells(OutKindStart, 0, QStringLiteral("出庫種別"));

  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = 2 + int(i);
    TVesmarMenuItem* item = rows[i].second;
    if (!item) {
      GridItem->SetCells(1, r, rows[i].first);
      continue;
    }
    // The object marks an item row for DrawCell and for the print. It points to an entry found in
    // FShopItems, so after that list is reloaded the grid has to be filled again before the
    // pointer is used.
    GridItem->SetObjects(0, r, item);
    const int id = item->ID();
    const TVesmarStockHistory* stock = nullptr;
    // The search runs through the whole list, so the last entry with this ID counts. With none,
    // stock stays null and both stock columns show "-", which keeps a missing entry apart from a
    // stock of 0.
    for (const TVesmarStockHistory* m : *FStockList)
      if (m->ID() == id) stock = m;
    for (int c = 0; c < colCount; ++c) {
      const TColumn& column = columns[size_t(c)];
      QString text;
      switch (column.What) {
        case cID: text = QString::number(id); break;
        case cName: text = item->GetCaption(); break;
        case cCost: text = FormatCurr(QStringLiteral(",0"), item->Cost); break;
        case cPrice: text = FormatCurr(QStringLiteral(",0"), item->Price); break;
        case cStock: text = stock ? ItemTotal2Number(stock->OldCount) : QStringLiteral("-"); break;
        // The stock is valued at the item's present cost: cost 300 and a count of 4 give 1,200.
        case cStockValue: text = stock ? FormatCurr(QStringLiteral(",0"), item->Cost * stock->OldCount) : QStringLiteral("-"); break;
        case cIn: text = ItemTotal2Number(ItemTotal2Value(FSums.InCount, id)); break;
        case cInPrice: text = ItemTotal2Number(ItemTotal2Value(FSums.InPrice, id)); break;
        case cInKind: text = ItemTotal2Number(ItemTotal2Kind(FSums.InKind, id, column.Kind)); break;
        case cOut: text = ItemTotal2Number(ItemTotal2Value(FSums.OutCount, id)); break;
        case cOutPrice: text = ItemTotal2Number(ItemTotal2Value(FSums.OutPrice, id)); break;
        case cOutKind: text = ItemTotal2Number(ItemTotal2Kind(FSums.OutKind, id, column.Kind)); break;
        case cUsed: text = ItemTotal2Number(ItemTotal2Value(FSums.UsedCount, id)); break;
        case cUsedPrice: text = ItemTotal2Number(ItemTotal2Value(FSums.UsedPrice, id)); break;
        case cSales: text = ItemTotal2Number(ItemTotal2Value(FSums.ItemCount, id)); break;
        case cSalesMoney: text = ItemTotal2Number(ItemTotal2Value(FSums.ItemSales, id)); break;
      }
      GridItem->SetCells(c, r, text);
    }
  }
  // Reset first, so that with the total switched off DrawCell finds no row to paint as the total.
  FTotalRow = -1;
  if (env.ShowTotal) {
    FTotalRow = 2 + int(rows.size());
    GridItem->SetCells(1, FTotalRow, QStringLiteral("合計"));
    for (int c = 2; c < colCount; ++c) {
      long long sum = 0;
      // Adds the figures as the cells show them, after rounding, not the values in FSums. Any
      // column from 2 on is totalled, cost and price included; category rows bring in only empty
      // cells. A sum of 0 is left blank.
      for (int r = 2; r < FTotalRow; ++r) sum += StrToIntLoose(GridItem->Cells(c, r));
      GridItem->SetCells(c, FTotalRow, sum == 0 ? QString() : FormatFloat(QStringLiteral(",#"), double(sum)));
    }
  }
  GridItem->SetColWidths(0, 32);
  GridItem->SetColWidths(1, 160);
  const QFontMetrics metrics(GridItem->font());
  for (int c = 2; c < colCount; ++c) {
    // Only the captions are measured, plus one "w" as margin; the figures below have no influence
    // on the width. The band caption counts too when it is shown, which can widen the first column
    // of a band.
    int width = metrics.horizontalAdvance(GridItem->Cells(c, 1));
    if (env.ShowDetail) width = std::max(width, metrics.horizontalAdvance(GridItem->Cells(c, 0)));
    GridItem->SetColWidths(c, width + metrics.horizontalAdvance(QStringLiteral("w")));
  }
  GridItem->SetRow(2);
  GridItem->InvalidateGrid();
}

// Default drawing is switched off in the constructor, so the background and text of a cell come
// from here. The tests run from headings to total to category to item row, and each branch returns
// before the next.
void TFormItemTotal2::DrawCell(QPainter& p, int col, int row, const QRect& rect) {
  const QString text = GridItem->Cells(col, row);
  if (row <= 1) {
    // One band over a kind range in row 0; a caption outside the ranges spans both rows.
    const bool inRange = (InKindStart >= 0 && col >= InKindStart && col <= InKindEnd) ||
                         (OutKindStart >= 0 && col >= OutKindStart && col <= OutKindEnd);
    QRect r = rect;
    // The fill reaches 2 pixels to the left over the line between the cells, which joins the band
    // into one area. The first column of a band is left out, so the edge towards its neighbour
    // stays.
    if (row == 0 && inRange && col != InKindStart && col != OutKindStart) r.setLeft(r.left() - 2);
    if (row == 1 && !inRange && GridItem->RowHeights(0) > 0) r.setTop(r.top() - 2);
    p.fillRect(r, ToQColor(clGridHeader));
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, text);
    return;
  }
  const bool itemRow = GridItem->Objects(0, row) != nullptr;
  // The total row has no row object either, so it must be tested before the category branch, which
  // would otherwise take it.
  if (row == FTotalRow && Environment->ItemTotal.ShowTotal) {
    p.fillRect(rect, ToQColor(clGridFixedGreen));
    p.setPen(Qt::black);
    GoodsCellText(p, rect, text, col >= 2);
    return;
  }
  // The blank row kept for an empty list has no object and is painted here as well.
  if (!itemRow) {
    QRect r = rect;
    if (col >= 1) r.setLeft(r.left() - 2);
    p.fillRect(r, ToQColor(ItemTotal2CategoryColor));
    p.setPen(Qt::black);
    GoodsCellText(p, r, text, false);
    return;
  }
  TColor fill = col == 0 ? clGridFixed : (col == 1 ? clGridFixedGreen : clWhite);
  // The current row's colour replaces the column colours, those of the ID and name included.
  // Category and total rows have returned by now, so they are not highlighted.
  if (row == GridItem->Row()) fill = clGridCurrentRow;
  p.fillRect(rect, ToQColor(fill));
  p.setPen(Qt::black);
  GoodsCellText(p, rect, text, col != 1);
}

void TFormItemTotal2::ButtonConfigClick() {
  if (!ItemTotalConfigDlg()->Execute()) return;
  // The full rebuild is needed, not just FillGrid: StockAtEndDate, for example, changes the date
  // for which the stock is loaded.
  TermChanged();
}

void TFormItemTotal2::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* param) {
  TFormItemTotal2Print* report = GetFormItemTotal2Print();
  // Without a parameter object the report is landscape and goes straight to the printer;
  // orientation 0 means portrait.
  report->SetOrientation(!param || param->Orientation != 0);
  report->SetGrid(GridItem);
  if (param && param->Preview)
    report->Preview();
  else
    report->Print();
}

void TFormItemTotal2::ExportCSV(const QString& fileName) { ExportGridFile(GridItem, fileName); }

TFormItemTotal2* GetFormItemTotal2() {
  static QPointer<TFormItemTotal2> page;
  return GoodsPage(page);
}
