#pragma once
// TFormItemListPrint "商品一覧": the printed list of retail items (A4 portrait, 40 rows a page)
// with prices, use marks, supplier or category, stock count and memo or stock value, grouped
// by category or by supplier, the total stock value on the last page; and the same list as
// CSV (CP932, CR LF).
//
// Options (one bit each): 1 a new page at each group, 2 only items with stock (1 or more),
// 4 items for sale, 8 items kept in stock (both: every item; neither: none), 16 the day of
// output, 32 the stock value column and its total instead of the memo, 64 the stock date,
// 128 the stock count column. The stock of an item is the OldCount of the movement the
// caller hung on it as its related object (the item administration does so after every
// stock load); an item without one has no stock figure. A negative stock is worth 0.
//
// BuildList collects the items from the master lists by the grouping, the groups and the
// shop (a shop's own view of each item, or the master items for all shops); the item search
// hands over its own list instead (PreviewItems, PrintItems).

#include "ui/printing/LRPreview.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TShop;
class TNumberedObject;
class TVesmarMenuItem;
class TVesmarMenuList;

class TFormItemListPrint : public TFormLRPreview {
  Q_OBJECT
 public:
  static constexpr int RowsPerPage = 40;

  explicit TFormItemListPrint(QPrinter* printer = nullptr, QWidget* parent = nullptr);
  ~TFormItemListPrint() override;

  // One printed row: a group heading, an item, or empty.
  struct TRow {
    enum TKind { Empty, Group, Item } Kind = Empty;
    const TVesmarMenuItem* ItemRecord = nullptr;
    QString Caption;  // the group's caption
  };

  void SetShop(TShop* shop);
  void BuildList();
  void PreviewItems(TVesmarMenuList* items);
  void PrintItems(TVesmarMenuList* items);
  // 0, or an error code when the file cannot be written.
  int ExportCsv(const QString& fileName);

  // The pages as they print (40 rows each, at least one page).
  std::vector<std::vector<TRow>> LayOutPages() const;
  // The cells of an item row, in the columns' order (ID, name, 店販, 在庫, price, cost,
  // supplier or category, stock, memo or value).
  QStringList ItemCells(const TVesmarMenuItem* item) const;
  // The stock value of an item: max(stock, 0) x cost.
  Currency StockValue(const TVesmarMenuItem* item) const;
  QString OutputDateLine() const;
  QString StockDateLine() const;

  void MakePages() override;
  void Preview() override;
  void Print() override;

  int Grouping = 0;  // 0 none, 1 by category, 2 by supplier
  TStringList Groups;  // the groups to print, each with its record (not owned)
  uint8_t Options = 28;
  TDateTime StockDate = 0;
  TShop* Shop = nullptr;
  QString ShopCaption = QStringLiteral("全店合計");
  QString Title = QStringLiteral("商品一覧");
  TVesmarMenuList* ShopItems() const { return FShopItems.get(); }
  TVesmarMenuList* Items() const { return FItems.get(); }
  int RowIndex = 0;
  int RowCount = 0;
  const TNumberedObject* CurrentGroup = nullptr;
  Currency TotalCost;

 private:
  void AddItem(TVesmarMenuItem* item);
  // The row counters back to the start, and the total stock value of the items.
  void ResetCounters();
  void DrawPage(QPainter& p, const std::vector<TRow>& rows, int pageNo, int pageCount);
  std::unique_ptr<TVesmarMenuList> FShopItems;
  std::unique_ptr<TVesmarMenuList> FItems;
};

TFormItemListPrint* GetFormItemListPrint();
