#pragma once
// The counting routines of the return-rate page, apart from the page: they build the
// period's work tables through the return-rate module and fill the page's string grids
// (texts and cell objects) and the cycle histogram, from the inputs the page copies from
// its controls into this object.
//
// Grid conventions (every sheet): one fixed row and two fixed columns; row 0 the month
// headers ("2024年\n3月" on the first month and at a change of year, else "\n4月"; object
// year x 100 + month); from column 2 one pair per month: the count (",0") and the rate
// ("0.0%" of the value x 100, "-" for a zero denominator). Column 0's object is the row's
// block key (99 unknown, 100 total, per sheet), column 1's the row kind; a data cell's object
// is 1 when fixed, 0 when later returns can still change it. A month is fixed for a band when
// its last day plus the band's MaxDays lies before the end date.
//
// Objects are integers carried in the pointers (IntObject, ObjectInt), except column 0 of
// the staff sheet, which holds the TStaff.

#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

#include <cstdint>
#include <vector>

class TDataSet;
class TQuery;
class TStringGrid;
class TVisitType;

inline void* IntObject(std::intptr_t value) { return reinterpret_cast<void*>(value); }
inline std::intptr_t ObjectInt(const void* object) { return reinterpret_cast<std::intptr_t>(object); }

struct TCycleGraphPoint {
  int X = 0;
  double Y = 0;
  QString Label;
};

struct TCycleGraph {
  std::vector<TCycleGraphPoint> Points;
  double AxisMaximum = 0;  // the left axis, set by hand: 1.3 x the largest value
};

class TReturnRateSheets {
 public:
  // ---- the page's inputs ----
  TDateTime StartDate = 0;  // first day of the start month
  TDateTime EndDate = 0;    // last day of the end month
  int StartShopID = 0;
  int EndShopID = 9999;
  const TVisitType* VisitType = nullptr;
  int SexChoice = 2;    // 0 男性のみ, 1 女性のみ, 2 両方
  int NamedChoice = 0;  // 0 フリーと指名両方, 1 指名のみ, 2 フリーのみ
  const TCycle* Cycle = nullptr;
  bool ShowTotal = false;                 // 合計を表示
  bool NewOnly = false;                   // 新規のみ (reason sheet)
  std::vector<int> CheckedCustomerTypes;  // the cycle graph's types
  std::vector<TStaff*> StaffEntries;      // the staff selector's entries with a staff member
  bool ShowWait = true;                   // the wait window while the tables build
  int BlockCount = 0;                     // the block count of the sheet laid out last

  // ---- period work tables ----
  // Cleared by the page when the month range, shop, staff or visit type changes.
  void InvalidateWorkTables() { FWorkTablesCurrent = false; }
  bool WorkTablesCurrent() const { return FWorkTablesCurrent; }
  // "~Ret_01/02/03" unless current for this staff filter.
  void BuildWorkTables(const TStaff* staff);

  // ---- grid layout ----
  void SetupMonthColumns(TStringGrid* grid, int firstCol = 2) const;
  void FitFirstColumn(TStringGrid* grid) const;
  // Each month column widened (never narrowed) to its widest count or rate, drawn 2 pixels in
  // from either side: "100.0%" is wider than the design width in some fonts.
  static void FitValueColumns(TStringGrid* grid);
  bool IsFixed(int yearMonth, int maxDays) const;

  // ---- customer-type sheet ----
  void SetupCustomerTypeSheet(TStringGrid* grid) const;
  void CountByCustomerType(TStringGrid* grid);
  void AddCustomerTypeTotals(TStringGrid* grid) const;
  static int GetCellCount(const TStringGrid* grid, int col, int row);

  // ---- attribute sheets ----
  void SetupAgeSheet(TStringGrid* grid);
  void SetupJobSheet(TStringGrid* grid);
  void SetupReasonSheet(TStringGrid* grid);
  void SetupBloodSheet(TStringGrid* grid);
  void SetupStaffSheet(TStringGrid* grid);
  void SetupNamedSheet(TStringGrid* grid);
  void CountByAge(TStringGrid* grid);
  void CountByJob(TStringGrid* grid);
  void CountByReason(TStringGrid* grid);
  void CountByBloodType(TStringGrid* grid);
  void CountByStaff(TStringGrid* grid);
  void CountByNamed(TStringGrid* grid);
  TCycleGraph DrawCycleGraph();

  // ---- technique-category sheet ----
  void BuildTechWorkTables(const TStaff* staff);
  void CountByTechCategory(TStringGrid* grid);
  static int FindTechRow(const TStringGrid* grid, int itemID, int kind);

 private:
  enum class TUnknownBlock { Subtract, CodeZero, None };
  void SetupAttributeSheet(TStringGrid* grid, const std::vector<std::pair<QString, void*>>& blocks,
                           const QString& unknownCaption, int col0Width, int col1Width) const;
  void CountByAttribute(TStringGrid* grid, const QString& key, TQuery& returns, TQuery& customers,
                        TUnknownBlock unknown);
  void SetSexParams(TQuery& query) const;
  int SelectedCycleID() const;
  int SelectedMaxDays() const;

  bool FWorkTablesCurrent = false;
  int FWorkTablesStaffID = 0;
};
