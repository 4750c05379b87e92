#pragma once
// TFormStockList "入出庫履歴": the stock movements of one shop in a period, one row per stored
// movement in date and number order, with a category filter; the entry point of stock work.
// "在庫の調整" enters stock in and out in bulk (StockEditor); "履歴の修正" (or a double click)
// corrects one movement: a row made by a settled slip opens that slip in the slip editor
// (saving it rewrites its sale rows), a row made by an order receipt opens the order in the
// make-order dialog (on OK the order's stock rows are made again from its lines and the order
// is stored, all in one transaction), any other row opens the one-movement editor.
//
// One shop at a time (the shop selector of an all-shops PC offers no "全店合計"); a row of a
// shop other than the PC's own is corrected within its own shop: its slip, its order and its
// row are looked up there.
//
// Sorting: a click on a heading sorts the rows shown by that column (ascending, equal rows in
// date order) without loading; the sort column is kept for the whole run and stays marked,
// while every load shows the date order again.
//
// "注文書一覧" shows the order list, "入出庫集計" the item in/out totals.

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QMenu;
class QPainter;
class TJrelStringGrid;
class TStringGrid;
class TVesmarStockHistory;
class TVesmarStockHistoryList;

// The sort column of the page (0 date ... 8 memo), shared by all its uses.
extern int StockListSortColumn;

class TFormStockList : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormStockList(QWidget* parent = nullptr);
  ~TFormStockList() override;

  void InitControls() override;
  void RefreshPage() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void LoadData() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  TVesmarStockHistoryList* History() const { return FHistory.get(); }
  // The movement of a grid row (nil for the empty row).
  TVesmarStockHistory* RowMovement(int row) const;
  // Sorts the rows shown by the column and marks its heading.
  void SortRows(int column);
  void ButtonEditStockClick();
  // 0 in, 1 out, 2 in and out.
  void StockEntryClick(int mode);
  void ButtonOrderListClick();
  void ButtonItemTotalClick();
  void FillCategories();
  // The text a cell shows: the grid's, but a day equal to the row above left out.
  QString ShownText(int col, int row) const;

  QComboBox* ComboCategory = nullptr;
  TStringGrid* GridData = nullptr;
  TXvButton* ButtonEditStock = nullptr;
  TXvButton* ButtonStockListEdit = nullptr;
  TXvButton* ButtonOrderList = nullptr;
  TXvButton* ButtonItemTotal = nullptr;
  QMenu* PopupStockEdit = nullptr;

 private:
  void FillGrid();
  void WriteRow(int row, TVesmarStockHistory* movement);
  void DrawCell(QPainter& p, int col, int row, const QRect& rect);
  void EditSlipRow(TVesmarStockHistory* movement);
  void EditOrderRow(TVesmarStockHistory* movement);

  std::unique_ptr<TVesmarStockHistoryList> FHistory;
};

TFormStockList* GetFormStockList();
