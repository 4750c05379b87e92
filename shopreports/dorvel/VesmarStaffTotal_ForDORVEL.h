#pragma once
// TFormStaffTotal_ForDorvel "スタッフ別集計表": the Dorvel chain's three-month staff total,
// opened by "スタッフ成績" of its panel on the shop-report menu. For the chosen month M and the
// two months before it, every active staff member (all shops, the active list's order) with
// technique sales (the visit lines' tax-exclusive technique sales, claims included), retail
// approach sales (approach rows of ItemType 1) and the return rates of new (type 1), fixed
// (type 3) and all customers, each group with its average. The figures always cover every
// shop: the shop panel is hidden, the title still names the selected shop.
//
// A month's return rate is that of the month [TotalForDorvel] DecMonthsForReturnRate earlier
// (visit type 1, a return within ReturnRateSpan days). Every month cell keeps a whole number
// as its cell object: the yen amount of a sales cell, the customer count of a rate cell; the
// averages come from those. A sales group without any sales is left empty; the sales average
// divides by three whatever the months; a rate average weighs each month by its customers.
//
// No data module of its own: the sales run on the analysis module's spare queries, the return
// rates on the return-rate module.

#include "reports/VesmarCustomTermAnalyzeFm.h"

class TQuery;
class TStringGrid;

class TFormStaffTotal_ForDorvel : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormStaffTotal_ForDorvel(QWidget* parent = nullptr);

  TStringGrid* GridData = nullptr;

  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  // Empties the grid; captions of the month and the two before it; one row per active staff member.
  void InitGrid(int year, int month);
  // Column col from the first to the last day of one month.
  void FillTechSales(int col, TDateTime first, TDateTime last);
  void FillItemSales(int col, TDateTime first, TDateTime last);
  // The return rates of customer types 1 and 3 and of all of them for the month, the month
  // back months before the last one: columns 12, 16 and 20 less back.
  void FillReturnRates(int year, int month, int back);
  void FillAverages();

  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void GridDataMouseDown(int x, int y);
  void GridDataPrintCell(int col, int row, TCellParam& param);

 private:
  void FillSales(TQuery& query, const QString& field, int col, TDateTime first, TDateTime last);
};

// The one page, made on first use.
TFormStaffTotal_ForDorvel* GetFormStaffTotal_ForDorvel();
