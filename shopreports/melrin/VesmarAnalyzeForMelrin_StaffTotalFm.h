#pragma once
// TFormStaffTotal_Melrin "スタッフ集計表": the Melrin chain's staff totals, opened by
// "スタッフ集計" of the Melrin panel and of two further chain panels. A free range of days
// (this month at first) for one shop or all shops, with the base's tax display; one tab
// " スタッフ別成績集計 " with GridData: per staff member the counts, sales, spend per customer,
// retail ratios, three return rates, leaf visits and introductions that
// TDModuleOriginal::BuildStaffTotals puts into CDSStaff_Melrin, in the order its rows were
// added ("全客数" is not shown). Built when the page is made and whenever the period, the
// shop or the tax display changes; printed with the page title, exported as CSV.
//
// With a tax display set that differs from how the period was entered, the six money columns
// (技術売上, 店販売上, 技術客単価, 総客単価, 指名売上, 総売上) are converted as they stand; counts
// and rates do not change.
//
// The line under the grid says what the figures count: the visits and sales of the main
// staff member, the retail approaches, and the month and window of the return rates ([Salary]
// DecMonthsForReturnRate months before the period's end, DaysOfReturnRate days, every shop),
// and that they are all 0.0 % when that month had no customer.

#include "reports/VesmarCustomTermAnalyzeFm.h"

class QLabel;
class QTabWidget;
class TStringGrid;

class TFormStaffTotal_Melrin : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormStaffTotal_Melrin(QWidget* parent = nullptr);

  QTabWidget* PageMain = nullptr;
  QWidget* SheetStaffTotal = nullptr;
  TStringGrid* GridData = nullptr;
  QLabel* LabelBasis = nullptr;  // under the grid: what the figures count

  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  // The text of LabelBasis for a build whose return rates are of that month and counted that
  // many customers.
  static QString BasisText(int returnYear, int returnMonth, int returnCustomers);

 private:
  void ConvertTaxDisplay();
};

// The one page, made on first use.
TFormStaffTotal_Melrin* GetFormStaffTotal_Melrin();
