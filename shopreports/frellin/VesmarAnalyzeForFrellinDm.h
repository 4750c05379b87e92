#pragma once
// The data module of the Frellin staff return sheet: for every staff member the customers
// who came back in the period after a previous visit with that staff member.
//
// A counted visit is a visit row of "Slip_V.db" in the shop range and period that is neither
// a claim nor a visit of the shop customer and has an earlier row of the same customer (in any
// shop, of any kind). Its previous visit is the customer's latest earlier date; every
// non-claim row of that date counts once for its staff member, so a previous day with two
// visit types or two slips gives two counts, and a previous day that was only a claim gives
// none. The result set CDSStaff holds one row per staff ID: the active staff of the shop range
// with 0, and every previous staff member that has counts, named from the staff master (or
// by the ID when the master does not know it).
//
// Work tables (this connection's own): "~frl_001.db", one row per counted visit (ShopID,
// SlipID, CustomerShopID, CustomerID, StaffID, CustomerTypeID, Date and LastD, the previous
// date); "~frl_002.db", those rows joined with the previous date's non-claim rows, whose staff
// member is StaffID_1.
//
// A build that fails (a missing table, the engine's error) raises; the result set was emptied
// first, so no row of an earlier build is left in it.

#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/db/MemDataSet.h"
#include "platform/rtl/DateUtils.h"

#include <cstdint>

class TDModuleAnalyzeForFrellin : public TDModuleCustom {
 public:
  TDModuleAnalyzeForFrellin();

  // Fills CDSStaff ("ID", "担当者", "再来客数"); the tax display type is not used. The set
  // stays open with its rows for the grid fill.
  void BuildStaffReturnCount(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                             uint8_t taxType);
  // Builds "~frl_001.db" and "~frl_002.db".
  void BuildLastVisitTables(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate);

  TQuery& QuerySrc;
  TTable& TableDest;
  TBatchMove BMPre;  // copy mode, QuerySrc into TableDest
  TQuery& QueryTotal;
  TMemDataSet& CDSStaff;
};

TDModuleAnalyzeForFrellin* GetDModuleAnalyzeForFrellin();
