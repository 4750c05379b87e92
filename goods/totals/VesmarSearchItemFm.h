#pragma once
// TFormSearchItem "商品検索": the retail items of a shop found by how their stock moved in a
// period (never moved, taken in but never out, not taken out, sold at the counter, or a
// free choice of in and out conditions), listed by category with prices, use marks, current
// stock and memo; rows are marked with the mouse (Ctrl keeps marks, Shift marks from the
// last clicked row) and the marked items are edited, changed in bulk or deleted. The print
// is the item list's (grouped by category, with the stock column).
//
// The search rebuilds the goods module's work tables for the shop and period (every in
// kind; every out kind but sales, which come from the slip lines) and joins them to the
// items; an item disabled in the master or for the shop is never listed.

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <QString>

#include <memory>
#include <set>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPainter;
class QTabBar;
class TStringGrid;
class TVesmarCategory;
class TVesmarMenuItem;
class TVesmarMenuList;
class TVesmarStockHistoryList;

// The conditions of the search: in 0 none, 1 taken in, 2 not taken in; out 0 none, 1 not
// taken out (nor sold), 2 taken out or sold, 3 taken out but not sold, 4 sold but not
// otherwise taken out.
QString SearchItemInCondition(int in);
QString SearchItemOutCondition(int out);
// "WHERE " and the conditions that exist, joined by " AND "; empty without any.
QString SearchItemWhere(int in, int out);
// The statement of the search with the WHERE part: every item of the master with its
// period's InCount, OutCount and SalesCount, each summed over the item's own rows as the
// item totals' tables "~StockTotal_InCount", "~StockTotal_OutCount" and "~StockTotal_ItemSales"
// sum them (the search's in kinds 0 to 3, out kinds 0 and 2 to 5; empty without rows), with
// the parameters :STARTSHOPID, :ENDSHOPID, :START and :AFTER (the day after the period).
QString SearchItemStatement(int in, int out);
// The in and out conditions of a search type (0 to 3; 4 "その他" takes the combos).
void SearchItemConditions(int searchType, int& in, int& out);

class TFormSearchItem : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormSearchItem(QWidget* parent = nullptr);
  ~TFormSearchItem() override;

  void InitControls() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  void ReloadItems();
  void ButtonRunClick();
  void ButtonSelectAllClick();
  void ComboSearchTypeChange();
  // A click on a data row with the keyboard's modifiers.
  void GridDataMouseDown(int row, Qt::KeyboardModifiers modifiers);
  void ButtonItemInfoClick();
  void ButtonItemDelClick();
  void PopupRangeEditClick(int tag);

  // The shop's copy of the item of a grid row (nil for the empty row).
  TVesmarMenuItem* RowItem(int row) const;
  bool Marked(int row) const;
  // The items of the marked rows in grid order (not owned).
  std::vector<TVesmarMenuItem*> MarkedItems() const;
  int AnchorRow = 1;

  TVesmarMenuList* ShopItems() const { return FShopItems.get(); }
  TVesmarStockHistoryList* StockList() const { return FStockList.get(); }
  QString LastStatement;  // the statement of the last search

  QComboBox* ComboSearchType = nullptr;
  QWidget* PanelInoutOption = nullptr;
  QComboBox* ComboInType = nullptr;
  QComboBox* ComboOutType = nullptr;
  QCheckBox* CBoxExistOnly = nullptr;
  TXvButton* ButtonRun = nullptr;
  TXvButton* ButtonSelectAll = nullptr;
  TXvButton* ButtonItemInfo = nullptr;
  TXvButton* ButtonItemDel = nullptr;
  QTabBar* TabsResult = nullptr;
  QLabel* LabelNoSearch = nullptr;
  TStringGrid* GridData = nullptr;
  QMenu* PopupRangeEdit = nullptr;

 private:
  void FillGrid(const std::set<int>& found);
  void DrawCell(QPainter& p, int col, int row, const QRect& rect);
  // Stores the changed copies (master rows) and brings the retail-item list up to date;
  // false after a failure (told).
  bool StoreItems(const std::vector<TVesmarMenuItem*>& items, TVesmarCategory* moveTo);
  // The bulk edit stores as the item administration does: for all shops the master row and
  // then the shop row; for a shop the master row on a PC with the master-administration
  // role and the shop row when the shop is this PC's own. False after a failure (told).
  bool StoreBulkItems(const std::vector<TVesmarMenuItem*>& items, TVesmarCategory* moveTo);
  bool PageOfCurrentShop() const;
  void SyncGlobal(TVesmarMenuItem* item, TVesmarCategory* moveTo);
  // Writes the rows again from their items (the edits a failed store kept), marks kept.
  void RefreshRows();
  std::unique_ptr<TVesmarMenuList> FShopItems;
  std::unique_ptr<TVesmarStockHistoryList> FStockList;
  std::vector<bool> FMarks;
  bool FSearched = false;
};

TFormSearchItem* GetFormSearchItem();
