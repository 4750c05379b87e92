#pragma once
// TFormCostTotal "経費集計": the cash book over a period for one shop or all shops, on the
// period-page base.
//   日集計一覧           a day by category table: the day's income and expense subtotals,
//                        one column per cost category of the master (the morning float only
//                        with "入金も表示する"), "未分類" for entries without a category or
//                        of a category missing from the master, and the "合計" row;
//   日集計一覧（詳細）   every entry, grouped by day and category, with the day's sums
//                        ("日毎の合計を表示する") and the period's "合計".
// Amounts show as their absolute values. The active tab prints (landscape for the day table,
// portrait for the list) and exports as CSV; the other tab is rebuilt when it is shown.

#include "backoffice/shopdaily/FormShopDailyTotal.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <memory>

class QCheckBox;
class QTabWidget;
class TCellParam;
class TCostList;
class TStringGrid;

class TFormCostTotal : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormCostTotal(QWidget* parent = nullptr);
  ~TFormCostTotal() override;

  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  QString GetExportFileName() override;
  void ExportCSV(const QString& fileName) override;
  void ButtonPrintClick() override;

  void FillDayList();
  void FillDetail();
  TStringGrid* ActiveGrid() const;
  TCostList* Costs() const { return AllCosts.get(); }
  // How a cell of the grid is drawn (screen: the selected row marked) and printed.
  TShopDailyCellStyle CellStyle(const TStringGrid* grid, int col, int row, bool screen) const;
  void PrintCell(const TStringGrid* grid, int col, int row, TCellParam& cell) const;

  QTabWidget* PageMain = nullptr;
  QWidget* SheetDayList = nullptr;
  QWidget* SheetDayListDetail = nullptr;
  TStringGrid* GridDayList = nullptr;
  TStringGrid* GridDetail = nullptr;
  QCheckBox* CBoxShowCost_In = nullptr;
  QCheckBox* CBoxShowDayTotal = nullptr;
  TXvButton* ButtonProfit = nullptr;  // "損益": never shown

 private:
  std::unique_ptr<TCostList> AllCosts;
};

TFormCostTotal* GetFormCostTotal();
