#pragma once
// TFormAnalyzeOfUmbrio1 "年間集計表": the Umbrio chain's monthly shop result table, opened by
// "店舗集計" of the chain's panel on the shop-report menu. One column per month of the base
// page's month range, 31 rows of shop figures for one shop or all shops: the technique and
// retail targets (with all shops the sum of every shop's targets) against the sales and the
// achievement rates, the retail share, customers, men's and ladies' sales, customers by type,
// the return rates by customer type (of the month DecMonthsForReturnRate months earlier,
// returns within the MaxDays of the visit cycle [Umbrio] ReturnCycleID), the technique spend
// per customer and the counts and shares of cut, colour, perm, colour with perm and
// treatment. Only the transition tab of the base is used; its staff and visit-type selections
// change nothing.
//
// Amounts are converted for the tax display with the month's own tax type and rate (the
// targets as entered without tax at that month's rate); the achievement rates and the retail
// share use the amounts as stored. A month without slips shows its heading and its two
// target rows. The slips are read by shop and month in one statement when the range changes
// (a shop change and a reload take that build); the return counts (each visit of the shifted
// months read once with its next visit) again on a fill only when the database changed. The
// grid is exported as CSV as the other sheets' grids are.

#include "platform/rtl/Currency.h"
#include "reports/SheetMonthFigures.h"
#include "reports/VesmarCustomTransitionFm.h"

#include <map>
#include <utility>

class QPainter;
class QTabWidget;
class TCellParam;
class TStringGrid;

class TFormAnalyzeOfUmbrio1 : public TFormCustomTransition {
  Q_OBJECT
 public:
  explicit TFormAnalyzeOfUmbrio1(QWidget* parent = nullptr);

  TStringGrid* GridData = nullptr;

  void InitControls() override;
  void UpdateTitle() override;
  void ShopChanged() override;
  void TransitionTermChanged() override;
  void LoadTransitionData() override;
  void ExportCSV(const QString& fileName) override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;

  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void GridDataSelectCell(int col, int row, bool& canSelect);
  // The print colours of a month-range sheet: row 0 the title colour centred, column 0 left,
  // the other cells white, right.
  static void GetPrintCellParam(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param);

  // One shop's month of slips that are no claim, amounts as stored.
  struct TMonthFigures {
    int Cnt = 0, TechCnt = 0;
    Currency TechSales, ItemSales, TotalSales, MaleSales, FemaleSales;
    int NewCnt = 0, RetCnt = 0, FixCnt = 0;
    int CutCnt = 0, ColorCnt = 0, PermCnt = 0, PandCCnt = 0, TreatmentCnt = 0;
  };

 private:
  void FillMonths();
  bool FNeedsPreTable = true;
  std::map<std::pair<int, int>, TMonthFigures> FMonths;  // (shop, year × 100 + month)
  TSheetReturnCounts FReturns;
};

TFormAnalyzeOfUmbrio1* GetFormAnalyzeOfUmbrio1();
