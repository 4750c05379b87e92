#pragma once
// TFormAnalyzeForVandry2 "店舗集計表": the Vandry chain's shop period table, opened by "店舗集計"
// of the chain's panel on the shop-report menu. One month (the base page's month mode) for a
// shop or all shops, two tabs printed one below the other:
//
//   "店舗集計"     19 rows of shop figures: column 1 the month, column 3 the same month a year
//                  earlier, column 2 their ratio. Sales, technique customers (no claims),
//                  spend per customer, customers and technique sales per working staff member
//                  (time cards of the normal shift, [Original_16] OmitStaffID left out), new
//                  customers with and without introduction, the return rates of the month
//                  [Salary] DecMonthsForReturnRate months earlier by customer type (returns
//                  within DaysOfReturnRate days; the captions name the months), the slips with
//                  a line of the Perm, Color, Straight and Treatment categories with their
//                  shares, and the material used with its share of the technique sales.
//   "スタッフ成績" one row per staff member of the month in the order the figures find them
//                  (main staff, nominated, introducer, retail, work points): introductions,
//                  return rates over every shop, nominations and their sales, main-staff and
//                  retail sales, work points and one column per staff daily-value item
//                  (TDModuleDaily::SumStaffValues of the front desk).
//
// Each load rebuilds the page's own Vandry work tables (the month and the same month a year
// before), the staff daily values of the month and, twice, the shared next-visit tables of the
// return rates (the first visit type): for the visits of the month the rates lie back and of
// the same month a year before, each as far as a return within DaysOfReturnRate days can
// reach, never past the end of the sheet's month.
// Amounts are converted with the tax type and rate the slips of their own month were
// entered in.

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <memory>
#include <vector>

class QPainter;
class QTabWidget;
class TCellParam;
class TStaffDailyValueList;
class TStringGrid;

class TFormAnalyzeForVandry2 : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForVandry2(QWidget* parent = nullptr);
  ~TFormAnalyzeForVandry2() override;

  QTabWidget* PageMain = nullptr;
  QWidget* SheetShop = nullptr;
  TStringGrid* GridShop = nullptr;
  QWidget* SheetStaff = nullptr;
  TStringGrid* GridStaff = nullptr;
  // The month's summed staff daily values (owned).
  TStaffDailyValueList* StaffValues() const { return FStaffValues.get(); }

  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  void FillShopGrid();
  void FillStaffGrid();
  void AutoSizeStaffColumns();
  // The staff tab's row of the staff ID, or -1; the column of the daily-value item, or -1.
  int FindStaffRow(int staffID) const;
  int FindItemColumn(int itemID) const;

  void GridShopDrawCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect);
  static void PrintCellParam(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param);

 private:
  // A staff row: its name and ID at the bottom of the staff tab.
  int AddStaffRow(int staffID);
  std::unique_ptr<TStaffDailyValueList> FStaffValues;
  std::vector<int> FRowStaffIDs;   // the staff tab's rows (from 1); index 0 unused
  std::vector<int> FColumnItems;   // the staff tab's columns: the daily-value item ID, 0 for none
};

TFormAnalyzeForVandry2* GetFormAnalyzeForVandry2();
