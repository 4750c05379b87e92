#pragma once
// TFormItemTotal2 "商品棚卸集計表": every retail item of a shop (or of all shops) by category
// with its cost and price, its stock and stock value on the stock date (the period's end with
// [ItemTotal] StockAtEndDate, else today), and what came in, went out, was used and was sold
// in the period, from the goods module's work tables; with ShowDetail one column per visible
// in or out kind under "入庫種別"/"出庫種別"; with ShowTotal a total line. "入出庫のあった商品の
// み表示" lists only the items that moved in the period. "設定" edits [ItemTotal]
// (TItemTotalConfigDlg). The print copies the grid (TFormItemTotal2Print).

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <QString>

#include <map>
#include <memory>
#include <set>
#include <utility>

class QCheckBox;
class QPainter;
class TStringGrid;
class TVesmarMenuList;
class TVesmarStockHistoryList;

class TFormItemTotal2 : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormItemTotal2(QWidget* parent = nullptr);
  ~TFormItemTotal2() override;

  void InitControls() override;
  void TermChanged() override;
  void LoadData() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  // Reloads the shop's items, rebuilds the work tables, loads the stock and reads the tables.
  void Recompute();
  void FillGrid();
  void ButtonConfigClick();
  TDateTime StockDate() const;

  TVesmarMenuList* ShopItems() const { return FShopItems.get(); }
  TVesmarStockHistoryList* StockList() const { return FStockList.get(); }

  QCheckBox* CBoxActiveOnly = nullptr;
  TXvButton* ButtonReturnRateConfig = nullptr;
  TStringGrid* GridItem = nullptr;
  int InKindStart = -1, InKindEnd = -1, OutKindStart = -1, OutKindEnd = -1;

 private:
  // The sums of the work tables by item (and kind).
  struct TSums {
    std::map<int, double> InCount, InPrice, OutCount, OutPrice, UsedCount, UsedPrice, ItemCount, ItemSales;
    std::map<std::pair<int, int>, double> InKind, OutKind;
    std::set<int> Moved;
  };
  void ReadWorkTables();
  void DrawCell(QPainter& p, int col, int row, const QRect& rect);
  std::unique_ptr<TVesmarMenuList> FShopItems;
  std::unique_ptr<TVesmarStockHistoryList> FStockList;
  TSums FSums;
  int FTotalRow = -1;
};

TFormItemTotal2* GetFormItemTotal2();
