#pragma once
// TFormAnalyzeForGrenna "集計表": the Grenna chain's monthly shop result table, opened by
// "集計表" of the chain's panel on the shop-report menu. One column per month of the base
// page's month range and 35 fixed rows for one shop or all shops: technique and retail sales,
// customers and spend, nominations, four groups of technique categories ([Original_12]
// Category_Perm, Category_Straight, Category_Color, Category_Treatment: comma-separated
// category IDs, entries that are no whole number dropped), customers by type, the return
// rates by customer type and in all (of the visits [Salary] DecMonthsForReturnRate months
// before the column, returns within the MaxDays of the visit cycle [Umbrio] ReturnCycleID),
// and the totals again. Only the transition tab of the base is used; its staff and
// visit-type selections change nothing.
//
// Amounts are converted for the tax display with the month's own tax type and rate. The rows
// of ShadedRows are painted and printed in the band colours. The slips and technique lines are
// read by shop and month when the month range changes, so slips entered since show after the
// range is set again; the return counts (each visit of the shifted months once, with its next
// visit) again on a fill when the database changed. A category group counts its slips by shop
// and number. A build that fails leaves the grid as it was.

#include "platform/rtl/Currency.h"
#include "reports/SheetMonthFigures.h"
#include "reports/VesmarCustomTransitionFm.h"

#include <map>
#include <tuple>

class QPainter;
class TCellParam;
class TStringGrid;

class TFormAnalyzeForGrenna : public TFormCustomTransition {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForGrenna(QWidget* parent = nullptr);

  TStringGrid* GridData = nullptr;

  // The rows drawn in the band colours.
  static bool ShadedRows(int row);

  void InitControls() override;
  void UpdateTitle() override;
  void ShopChanged() override;
  void TransitionTermChanged() override;
  void LoadTransitionData() override;
  void ExportCSV(const QString& fileName) override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;

  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void GridDataSelectCell(int col, int row, bool& canSelect);
  void GridDataTopLeftChanged();
  // Row 0 the title colour, centred; column 0 the name colour on ShadedRows (else the first
  // column's), left; the other cells the band colour on ShadedRows (else white), right.
  static void GetPrintCellParam(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param);

  // Counts and amounts as stored (not yet converted).
  struct TFigures {
    int Count = 0;
    Currency Sales, ItemSales;
  };
  // One shop's slips of a month and customer type: all of them, the technique ones, and the
  // nominated ones.
  struct TShopFigures {
    int Slips = 0, Count = 0;
    Currency Sales, ItemSales;
    int NamedCount = 0;
    Currency NamedSales;
  };

 private:
  void BuildMonths(TDateTime first, TDateTime last);
  void FillMonths();
  bool FNeedsPreTables = true;
  QString FBuildKey;
  std::map<std::tuple<int, int, int, int>, TShopFigures> FTypes;     // shop, year, month, customer type
  std::map<std::tuple<int, int, int, int>, TFigures> FCategories;    // shop, year, month, category group
  TSheetReturnCounts FReturns;
};

TFormAnalyzeForGrenna* GetFormAnalyzeForGrenna();
