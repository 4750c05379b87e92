#pragma once
// TDModuleOriginal: the data module that the sheets of the later chains share (one per run,
// GetDModuleOriginal). It holds a few general-purpose queries, the work-table machinery
// (QueryTool copied by BMTool into TableTool, which also reads the work tables), the result
// set of the Melrin staff totals and the crew ranking's work table. Each build routine
// serves one sheet; every routine sets the statement, the parameters and the table name it
// needs before it opens anything, so the sheets may build in any order. What survives a build
// is CDSStaff_Melrin and the work tables (this connection's own "~" tables).
//
// Settings: [Original_Melrin] and [Original_Cobalto] are read at start into
// Environment->Original_Melrin / Original_Cobalto; the Melrin staff totals take the leaf
// reason from there and their return-rate month, window and visit type from [Salary].
//
// BuildStaffTotals (the Melrin staff totals, "スタッフ集計表"), for the shop range and period:
//   the active staff of the shop range first (Status 0 or empty, ID above 0), in ID order;
//   then, in this order, the slips (all, claims too: 全客数 = the non-claims, 技術売上,
//   指名売上), the technical visits (no claim, TechCount above 0: 総客数, 指名客数,
//   技術客単価), the retail visits (no claim, ItemCount above 0: 指名店販客数 and its ratio
//   to 指名客数), the introductions (by IntroducedStaffID), the retail lines ("Slip_AP.db"
//   ItemType 1: 店販売上, 店販客数 and its ratio to 全客数), the leaf visits (ReasonID =
//   LeafReasonID) and the three return rates of customer types 1, 2 and 3. A staff ID that a
//   step meets without a row gets one there, so rows keep the order in which they were added;
//   IDs of 0 or less are skipped. The return rates are those of one month, the period's last
//   day moved back [Salary] DecMonthsForReturnRate months, over every shop whatever the shop
//   range, so staff of other shops may get rows of return rates only. A last pass names rows
//   without a name from the staff master (else by the ID) and sets 総売上 and 総客単価.
//   A field whose condition fails (a count of 0 below a division) stays empty; money divided
//   by a count keeps four decimals, ties to even. Counts are whole 32-bit numbers, so all
//   shops over years never overflow a small integer. A claim flag left empty (rows older than
//   the flag) counts as no claim, as in the analyses. A row whose post fails is cancelled and
//   the build goes on; the engine's text goes to the error log.
//
// BuildStaffSalesSplit (the Tamsel staff sales split) over every shop: see
// VesmarOriginalDmTamsel.cpp.
//
// BuildCrewRanking (the crew ranking table of the staff MVP sheet) over every shop: see
// shopreports/crew/VesmarOriginalDmCrew.cpp.
//
// CountPreviousStaffReturns (the previous-staff returns of the Melrin personal result table):
// see VesmarOriginalDmMelrinDaily.cpp.
//
// BuildYearTotals (the Melrin yearly table), BuildReasonReturnTables
// (the Cobalto return rates of one visit reason) and BuildMonthlySlipTable (the Ambrel sales
// trend): see VesmarOriginalDmYearTotal.cpp, VesmarOriginalDmCobalto.cpp and
// VesmarOriginalDmAmbrel.cpp.

#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/db/MemDataSet.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

#include <functional>

class TDModuleOriginal : public TDModuleCustom {
 public:
  TDModuleOriginal();

  // ---- builds ----
  // The Melrin staff totals into CDSStaff_Melrin (open, positioned on its first row).
  void BuildStaffTotals(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate);
  // The return rates of BuildStaffTotals, customer types 1 to 3: the staff rows' field =
  // returns / visits x 100 of the type in the return month (all shops), for the staff who
  // had visits.
  void FillStaffReturnRates();
  // The Tamsel staff sales split of the period over every shop: "~StaffTotal_Tamsel.db" and
  // its three step tables.
  void BuildStaffSalesSplit(TDateTime startDate, TDateTime endDate);
  // The crew ranking of the days startDate to endDate over every shop: "~Ranking_Crew.db"
  // made anew and filled, one row per staff member; left closed.
  void BuildCrewRanking(TDateTime startDate, TDateTime endDate);
  // "~Ranking_Crew.db" with its 23 fields and the primary index on StaffID, made empty.
  void CreateCrewTable();
  // The crew row of the staff ID in edit state (appended and named when missing); false for
  // an ID of 0 or less.
  bool LocateOrAppendCrew(int staffID);
  // The year and month whose return rates the crew ranking of a period ending on endDate
  // shows: 3 months back, 4 when the return window is above 90 days.
  static void CrewReturnRateMonth(TDateTime endDate, int daysOfReturnRate, int& year, int& month);
  // The visits of the period over every shop whose previous visit of the customer and visit
  // type the staff member served: those of customers who were new on that previous visit, and
  // all of them.
  struct TPreviousStaffReturns {
    int NewCustomers = 0;
    int All = 0;
  };
  TPreviousStaffReturns CountPreviousStaffReturns(int staffID, TDateTime startDate, TDateTime endDate);
  // The Melrin yearly table of the days over every shop: "~Melrin_YearTotal.db" (per shop)
  // and "~Melrin_YearTotal_S.db" (per staff member).
  void BuildYearTotals(TDateTime startDate, TDateTime endDate);
  // The Cobalto visits of the span and the shop range ("~Ret_Cobalto_01.db") and each one's
  // next visit in any shop up to the span's last day ("~Ret_Cobalto_02.db"); the reason does
  // not restrict them.
  void BuildReasonReturnTables(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                               int reasonID);
  // The Ambrel slips of the days ("~slip_for_monthly_total.db"): of the shop (above 0), else
  // the staff member's visit rows of every shop (staff ID above 0), else all slips.
  void BuildMonthlySlipTable(int shopID, int staffID, TDateTime startDate, TDateTime endDate);

  // The year and month whose return rates the staff totals of a period ending on endDate
  // show: endDate moved back by monthsBack months.
  static void StaffReturnRateMonth(TDateTime endDate, int monthsBack, int& year, int& month);
  // The return-rate month of the last BuildStaffTotals and the customers it counted there
  // (all three customer types): 0 customers leave every rate empty.
  int StaffReturnYear() const { return FReturnYear; }
  int StaffReturnMonth() const { return FReturnMonth; }
  int StaffReturnCustomers() const { return FReturnCustomers; }

  // ---- components ----
  TMemDataSet& CDSStaff_Melrin;
  TQuery& QueryTool;
  TBatchMove BMTool;  // copy mode, QueryTool into TableTool
  TTable& TableTool;
  TQuery& QueryTotal;
  TQuery& QueryAnalyze;
  TQuery& QueryAnalyze2;
  TQuery& QueryAnalyze3;
  TTable& TableRanking_Crew;  // "~Ranking_Crew.db"

 private:
  // Edit the row of the staff ID, or append one with that "ID".
  void FindOrAddStaff(int staffID);
  // Post the row; a failed post is cancelled, logged and the build goes on.
  void PostStaffRow();
  // Opens QueryTotal on the statement, bound to the range, and runs each row with a staff ID
  // above 0 (read from the column "StaffID") through fill, between FindOrAddStaff and
  // PostStaffRow.
  void EachStaffRow(const QString& sql, const std::function<void(TQuery&)>& bind,
                    const std::function<void(TQuery& row)>& fill);
  void ResetStaffResultSet();

  int FStartShopID = 0;
  int FEndShopID = 9999;
  TDateTime FStartDate = 0;
  TDateTime FEndDate = 0;
  int FReturnYear = 0;
  int FReturnMonth = 0;
  int FReturnCustomers = 0;
};

TDModuleOriginal* GetDModuleOriginal();
