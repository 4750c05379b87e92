#pragma once
// The data module of the Pelmora work-sales sheet: the technique sales of one category on
// one slip are shared among the staff who did work of that category on the slip, in
// proportion to the points of their work lines ([Original_7] WorkPointFromMaster: the points
// and categories of the work master instead of the lines' own).
//
// Work tables (this connection's own), rebuilt by every BuildWorkSales:
//   "~Slip_CategorySales_Pm.db"  per slip and category: TotalSales, MainStaffID (the smallest
//                                StaffID of its technique lines), D (their first date)
//   "~Slip_WorkTotalPoint_Pm.db" per slip and category: TotalPoint
//   "~Slip_StaffWorkSales_Pm.db" every work line with TotalSales, TotalPoint and its share
//                                StaffSales; then, for every slip category that no work line
//                                shares, one line of WorkID category + 30000 giving the whole
//                                sales to the main staff member
// A category whose work points add up to 0 is shared by nobody: it goes whole to its main
// staff member like one without work lines. Work lines whose slip and category have no
// technique sales drop out, and so do (with master points) lines whose master category
// differs from their own (the master's category sums their points; they share nothing). The index on ShopID;SlipID;WorkID of the last table is not unique:
// one work entered twice on a slip is two lines.

#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"

class TDModuleAnalyzeForPelmora : public TDModuleCustom {
 public:
  TDModuleAnalyzeForPelmora();

  void BuildWorkSales(int StartShopID, int EndShopID, TDateTime StartDate, TDateTime EndDate);

  TQuery& QueryTool;
  TQuery& QuerySource;
  TTable& TableDest;
  TBatchMove BMTool;  // copy mode, QuerySource into TableDest
};

TDModuleAnalyzeForPelmora* GetDModuleAnalyzeForPelmora();
