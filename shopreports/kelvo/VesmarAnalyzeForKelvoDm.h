#pragma once
// The data module of the Kelvo staff result sheet: per staff member of a shop range and
// period the new, returning, regular, all and introduced customers, the technique sales, the
// sales per customer, technique and goods approach sales and the work points.
//
// A counted visit is a slip of the range and period with technique, no claim and not of the
// shop customer, that has an earlier slip of the same customer (any shop, any kind). It
// counts for the staff member of each slip of the customer's latest earlier date (two such
// slips count twice): in "再来客数" when that earlier slip was of customer type 1, in
// "固定客数" when it was of type 2 or more. "新規客数" counts the slips of type 1 (no claims,
// not the shop customer, with technique), "総客数" those with technique and no claim,
// "紹介客数" the introduced slips for the introducing staff member; "総売上" takes every slip,
// claims too. Retail approach sales add up every non-zero ItemType.
//
// Work table (this connection's own): "~ret_customer_pre_01.db", one row per counted visit:
// ShopID, SlipID, CustomerShopID, CustomerID, StaffID, CustomerTypeID, Date and LastD.
//
// CDSStaff: one row per staff ID, the active staff of the range first, then others with
// figures, named from the staff list (or by the ID). A row that cannot be posted is given up;
// other errors of the engine pass to the caller.

#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/db/MemDataSet.h"
#include "platform/rtl/DateUtils.h"

#include <cstdint>

class TDModuleAnalyzeForKelvo : public TDModuleCustom {
 public:
  TDModuleAnalyzeForKelvo();

  // taxType: the page's display (1 without tax, 2 with tax).
  void BuildStaffResults(int StartShopID, int EndShopID, TDateTime StartDate, TDateTime EndDate, uint8_t taxType);
  void BuildPreviousVisits(int StartShopID, int EndShopID, TDateTime StartDate, TDateTime EndDate);
  // "再来客数" and "固定客数" of CDSStaff (open) from the previous-visit table, per staff member
  // of the earlier slips.
  void CountPreviousVisitStaff();

  TQuery& QueryTotal;
  TQuery& QueryTool;
  TTable& TableTool;
  TBatchMove BMPre;  // copy mode, QueryTool into TableTool
  TMemDataSet& CDSStaff;
};

TDModuleAnalyzeForKelvo* GetDModuleAnalyzeForKelvo();
