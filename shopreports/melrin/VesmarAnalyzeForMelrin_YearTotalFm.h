#pragma once
// TFormAnalyzeForMelrin_YearTotal "年間集計表": the Melrin yearly table, "年間集計表" of
// panel 18. One chosen month; the twelve months that end with it over every shop (no shop
// selector), one row per shop (tab "店舗一覧") or per staff member (tab "スタッフ一覧"): sales,
// visits, distinct customer records (有効カルテ枚数), distinct regular customers, the turnover
// rate (visits per record, two decimals) and the lifetime values (sales per record). The work
// tables of TDModuleOriginal::BuildYearTotals are built when the month changes and only read
// by LoadData, so a tab or a tax display change shows the stored rows again.
//
// Amounts are converted by each row's own tax: the highest tax type and rate of its slips
// (ConvertYearAmount). With no tax display chosen (0), or one equal to the row's type, they
// show as stored; type 1 rows get the tax added, type 2 rows taken off, four decimals kept
// (ties to even). A row without customer records shows "-" in the turnover and LTV columns.

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include "platform/rtl/Currency.h"

class QTabBar;
class TStringGrid;

class TFormAnalyzeForMelrin_YearTotal : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForMelrin_YearTotal(QWidget* parent = nullptr);

  QTabBar* TabsData = nullptr;  // 0 "店舗一覧", 1 "スタッフ一覧"
  TStringGrid* GridData = nullptr;

  void InitControls() override;
  void TermChanged() override;
  void LoadData() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void TabsDataChange();
  void GetPrintCellParam(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param);

  // The amount for the display type: as stored when the row's type is the display type, when
  // no display is chosen (0) or for a type other than 1 and 2; type 1 times (1 + rate), type 2
  // divided by it.
  static Currency ConvertYearAmount(int taxType, double taxRate, int displayType, Currency amount);
};

// The one page, made on first use.
TFormAnalyzeForMelrin_YearTotal* GetFormAnalyzeForMelrin_YearTotal();
