#pragma once
// TFormAnalyzeForPelmoraWork "作業売上集計表": the Pelmora chain's work-sales sheet, opened by
// "作業売上" of its panel on the shop-report menu. Per staff member of the shop (all shops:
// the global staff list), sorted as the staff lists sort: "作業売上" (the shares of
// TDModuleAnalyzeForPelmora), "フリー売上" (technique sales of visits nobody was named for)
// and "指名売上" (technique sales of visits that named the member); a staff member of another
// shop with figures gets a row of his own above the total row "合計", an ID the staff list
// does not know is left out. Amounts are converted from the way the period's slips were
// entered to the tax display. "再集計" builds again; "作業項目" (only with [Original_7]
// WorkPointFromMaster) opens the work-items page.

#include "reports/VesmarCustomTermAnalyzeFm.h"

class QTabWidget;
class TStringGrid;

class TFormAnalyzeForPelmoraWork : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForPelmoraWork(QWidget* parent = nullptr);

  QTabWidget* PageMain = nullptr;
  QWidget* SheetStaffWork = nullptr;
  TStringGrid* GridData = nullptr;
  TXvButton* ButtonReload = nullptr;    // "再集計"
  TXvButton* ButtonWorkList = nullptr;  // "作業項目"

  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  void PrepareGrid();
  // The first row from 1 whose staff member has the ID, -1 when none.
  int FindStaffRow(int staffID) const;
  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void GetPrintCellParam(int col, int row, TCellParam& param);
  void ButtonWorkListClick();
};

// The one page, made on first use.
TFormAnalyzeForPelmoraWork* GetFormAnalyzeForPelmoraWork();
