#pragma once
// TFormPrepaidSummary "プリペイド集計": the prepaid cards of the shop (every shop for all shops).
//   - "  プリペイド販売集計  " (GridPrepaid): the cards sold in the period with their total
//     "合計" on a last row, newest first at the start;
//   - "  有効なプリペイドカードの一覧  " (GridEnabledPrepaid): every card still valid (Status
//     0, whatever its balance; a used-up card of Status 0 shows balance 0) of any sale date,
//     the period band hidden; a last use of 15 or below counts as never used (" - ").
// A click on a header cell sorts the grid by that column and turns the grid's one direction
// flag round (whichever column was sorted before). Amounts and values are shown as entered
// (no tax display). Print: the sheet in front through the print form, 50 rows a page.

#include "reports/VesmarAnalyzeGridCells.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"

#include "platform/rtl/Currency.h"

class QTabWidget;
class TStringGrid;

class TFormPrepaidSummary : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormPrepaidSummary(QWidget* parent = nullptr);
  ~TFormPrepaidSummary() override;

  // ---- hooks ----
  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  // ---- operations ----
  void LoadSalesList();
  void LoadValidList();
  bool ValidSheetInFront() const;
  // The ORDER BY line of a grid's sort column and direction.
  static QString SalesOrderLine(int column, bool desc);
  static QString ValidOrderLine(int column, bool desc);
  // A header click: the column becomes the sort column, the direction turns round, reload.
  void SortBy(TStringGrid* grid, int column);
  Currency SalesTotal() const { return FSalesTotal; }

  // ---- handlers ----
  void PageMainChange();

  // ---- state ----
  int SalesSortColumn = 2;
  bool SalesSortDesc = true;
  int ValidSortColumn = 1;
  bool ValidSortDesc = false;

  // ---- controls ----
  QTabWidget* PageMain = nullptr;
  QWidget* SheetSales = nullptr;
  QWidget* SheetValid = nullptr;
  TStringGrid* GridPrepaid = nullptr;
  TStringGrid* GridEnabledPrepaid = nullptr;

 private:
  void PaintCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect);
  Currency FSalesTotal;
};

TFormPrepaidSummary* GetFormPrepaidSummary();
