#pragma once
// TFormAnalyzeForLumeri "スタッフ集計表": the Lumeri chain's staff point table, opened by
// "スタッフ集計" of its panel on the shop-report menu. For a free range of days over every shop,
// one row per active staff member (the active list's order): sales at list price, discounts and
// sales with tax of the technique lines (with the retail lines when [Original_27]
// IncludeItemSales is set), the discount granted through points (the points used on the
// member's slips, "Cust_Pt.db", times [Original_27] PointRate yen) and the total with that
// discount added back. Amounts are shown as stored; the page has no tax display and no shop
// selector.
//
// No data module of its own: three statements on the analysis module's spare queries. They run
// before the grid is cleared, so a failing statement leaves the grid as it was.

#include "reports/VesmarCustomTermAnalyzeFm.h"

class TCellParam;
class TStringGrid;

class TFormAnalyzeForLumeri : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForLumeri(QWidget* parent = nullptr);

  TStringGrid* GridData = nullptr;

  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  void GridDataMouseDown(int x, int y);
};

// The one page, made on first use.
TFormAnalyzeForLumeri* GetFormAnalyzeForLumeri();
