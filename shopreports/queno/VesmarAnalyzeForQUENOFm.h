#pragma once
// TFormAnalyzeForQUENO "集計表": the QUENO chain's monthly shop result table, opened by "集計表"
// of the chain's panel on the shop-report menu. One column per month of the base page's
// month range and 37 rows that set each month beside the same month a year earlier, for one
// shop or all shops: technique sales with the year-on-year ratio, the month's target (with
// all shops the sum of every shop's) and its attainment, retail and total sales, customers,
// new customers, the return within 90 days of the visits [Original_15]
// DecMonthsForReturnRate months before the column, spend per customer, the customers with a
// line of the perm, colour and straight-perm categories ([Original_15] CategoryID_Perm,
// CategoryID_Color, CategoryID_Straight) with their share, the staff on duty (the time cards
// of the normal shift per day that has any, truncated to a whole number) and the figures per
// staff member. Column 1 names the two years by their era years, taken at the first month of
// the range and the same month a year earlier. Only the transition tab of the base is used;
// its staff and visit-type selections change nothing.
//
// Amounts are converted for the tax display with each month's own tax type and rate, the
// targets with the tax stored with them. The slips, technique lines and time cards of the range
// and the year before it are read by shop and month when the month range changes; the return
// counts (each visit of the shifted months once, with its next visit) again on a fill when the
// database changed. A category counts its slips by shop and number. A build that fails leaves
// the grid as it was.

#include "reports/VesmarCustomTransitionFm.h"

#include "platform/rtl/Currency.h"
#include "reports/SheetMonthFigures.h"

#include <map>
#include <tuple>
#include <vector>

class QPainter;
class TCellParam;
class TStringGrid;
class TVesmarScore;

class TFormAnalyzeForQUENO : public TFormCustomTransition {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForQUENO(QWidget* parent = nullptr);

  TStringGrid* GridData = nullptr;

  // The rows that open a block of the sheet.
  static bool BlockStartRows(int row);

  void InitControls() override;
  void UpdateTitle() override;
  void ShopChanged() override;
  void TransitionTermChanged() override;
  void LoadTransitionData() override;
  void ExportCSV(const QString& fileName) override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;

  // The technique sales target of the month for the display: the selected shop's, or the sum
  // of every shop's, each converted with the tax stored with it.
  double GetMonthTarget(int year, int month, TVesmarScore* score);
  // The month [Original_15] DecMonthsForReturnRate calendar months before the given one.
  static void ShiftMonthForReturnRate(int year, int month, int& outYear, int& outMonth);

  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void GridDataSelectCell(int col, int row, bool& canSelect);
  void GridDataTopLeftChanged();
  // Row 0 the title colour, centred; column 0 the first column's colour, its rectangle 2
  // units higher below a block's first row, left; column 1 the name colour on BlockStartRows
  // (else the first column's), left; the other cells the band colour on BlockStartRows (else
  // white), right. No current row on paper.
  static void GetPrintCellParam(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param);

  // One shop's month of slips that are no claim, amounts as stored.
  struct TTotals {
    int TechCount = 0, NewCount = 0;
    Currency TechSales, ItemSales, TotalSales;
  };
  // One shop's day of time cards of the normal shift.
  struct TStaffDay {
    int ShopID = 0;
    int MonthKey = 0;  // year × 100 + month
    TDateTime Day = 0;
    int Cards = 0;
  };

 private:
  void BuildMonths(TDateTime first, TDateTime last);
  void FillMonths();
  bool FNeedsPreTables = true;
  QString FBuildKey;
  std::map<std::tuple<int, int, int>, TTotals> FTotals;  // shop, year, month
  std::map<std::tuple<int, int, int, int>, int> FTech;   // shop, year, month, category: slips
  std::vector<TStaffDay> FStaffDays;
  TSheetReturnCounts FReturns;
};

TFormAnalyzeForQUENO* GetFormAnalyzeForQUENO();
