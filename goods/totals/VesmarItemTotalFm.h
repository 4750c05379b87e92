#pragma once
// TFormItemTotal "入出庫集計表": for a period and a shop (or all shops) the units of each retail
// item that came in and went out and their money, summed over the stock rows that count in
// money totals, browsed by category (visit kind, then category) or by supplier, with the
// subtotal of the rows shown and the grand total of every item of the period. "店販を含める"
// adds the slip sales (kept in [ItemTotal] IncludeSales). The print goes through its own
// dialog (TItemTotalPrintDlg); the page has no CSV of its own.

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <QString>

#include <memory>

class QCheckBox;
class QLabel;
class QPainter;
class QRadioButton;
class QTabBar;
class TStringGrid;
class TSupplier;
class TVesmarCategory;
class TVesmarStockHistory;
class TVesmarStockHistoryList;
class TVisitType;

class TFormItemTotal : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormItemTotal(QWidget* parent = nullptr);
  ~TFormItemTotal() override;

  void InitControls() override;
  void TermChanged() override;
  void LoadData() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void ButtonPrintClick() override;

  // The totals of the period (LoadStockTotals), sorted by item ID; mode 2 with the box
  // ticked, else 1; the [ItemTotal] section written.
  void LoadTotals();
  // 0 by category, 1 by supplier.
  void SetView(int view);
  void FillTabs();
  void TabsMainChange();
  void TabsCategoryChange();
  void FillGrid();
  void CBoxIncludeSaleClick();
  // The movement of a grid row (nil for the empty row).
  TVesmarStockHistory* RowMovement(int row) const;

  TVesmarStockHistoryList* Totals() const { return FTotals.get(); }
  TVisitType* VisitKind = nullptr;
  TVesmarCategory* Category = nullptr;
  TSupplier* Supplier = nullptr;

  QRadioButton* RadioCategory = nullptr;
  QRadioButton* RadioSupplier = nullptr;
  QCheckBox* CBoxIncludeSale = nullptr;
  QLabel* LabelAllTotal = nullptr;
  QTabBar* TabsMain = nullptr;
  QTabBar* TabsCategory = nullptr;
  TStringGrid* GridItem = nullptr;
  QLabel* LabelTotal = nullptr;
  TXvButton* ButtonStockList = nullptr;
  TXvButton* ButtonItemAdmin = nullptr;

 private:
  void DrawCell(QPainter& p, int col, int row, const QRect& rect);
  std::unique_ptr<TVesmarStockHistoryList> FTotals;
  int FView = 0;
  bool FFilling = false;
};

// The counts and money of a totals line: "入庫数 %4d  入庫金額 %-7s   出庫数 %4d  出庫金額 %-7s"
// (wide: the subtotal's "%5d" and six blanks before 出庫数).
QString ItemTotalLine(int inCount, const QString& inMoney, int outCount, const QString& outMoney, bool wide);

TFormItemTotal* GetFormItemTotal();
