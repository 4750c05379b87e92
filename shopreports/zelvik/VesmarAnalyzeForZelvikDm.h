#pragma once
// The data module of the Zelvik per-staff result sheet. Technique sales move the price of the
// work items done on a slip from the slip's main staff member to whoever did the work:
// "担当技術売上" is the technique sales of the member's slips less their work prices (negative
// when the work costs more than the slip's technique), "作業売上" the price of the member's
// work lines, "技術売上" their sum. Beside them the technique sales to repeat customers
// (customer types 2 and 3, no claims), technique and retail approach sales, the card sales
// (approach sales of the menus, or retail lines of the items, of [Zelvik] CardIDList) and the
// return rate of the month [Original_2] ReturnMonths before the period's end month (all
// shops, all visit types, returns within 120 days).
//
// Technique, work and card sales keep to the shop range; repeat sales, approach sales and the
// return rate come from every shop. The retail approach figure is the sum of every non-zero
// ItemType. CardIDList's entries that are not whole numbers are left out.
//
// Work tables (this connection's own): "~Slip_WorkSales_M1.db" (work price per slip),
// "~Slip_WorkSales_M2.db" (every slip with its work price and the rest of its technique),
// "~Slip_WorkSales_M3.db" (that rest per main staff member), "~Slip_WorkSales_M4.db" (work
// price per staff member who did the work).
//
// CDSStaff: one row per staff ID, in the order added (the active staff of the shop range
// first), amounts as stored (the page converts them for its tax display). A row that cannot
// be posted is given up and the build goes on; other errors of the engine pass to the caller.

#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/db/MemDataSet.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

class TDModuleAnalyzeForZelvik : public TDModuleCustom {
 public:
  TDModuleAnalyzeForZelvik();

  void MakeWorkSalesTables(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate);
  void BuildStaffTotals(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate);
  // "701, 1200,x,2701" -> "701,1200,2701"; empty when no entry is a whole number.
  static QString CardIDSqlList(const QString& cardIDList);

  TQuery& QuerySrc;
  TTable& TableDest;
  TBatchMove BMTool;  // copy mode, QuerySrc into TableDest
  TQuery& QueryAnalyze;
  TQuery& QueryTotal;
  TMemDataSet& CDSStaff;
};

TDModuleAnalyzeForZelvik* GetDModuleAnalyzeForZelvik();
