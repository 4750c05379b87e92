#pragma once
// The data module of the Solvane staff results sheet: per staff member of a shop range and
// period the sales, customer counts and unit prices, each split into men ("M" fields) and
// ladies ("L" fields) by the customer's sex, new and introduced customers, the return rates
// of the staff member's customers and the perm, colour and treatment ratios by sex.
//
// Every slip figure comes from "Slip_R.db" (the slips of the shop range whose day lies in the
// period), grouped by the slip's StaffID; introductions by IntroducedStaffID. Sales take every
// slip, claims included; customer counts leave claims out; a technical slip has TechCount
// above 0; a perm, colour or treatment slip is a technical slip with LargeTechCategory_03,
// _02 or _04 set. A slip counts for the ladies when its Sexuality is 1 (female), for the men
// otherwise ("M" = all − "L"), so a slip of unknown sex is never counted twice.
//
// Return rates: of the month [Salary] DecMonthsForReturnRate months before the period's end,
// over every shop (so a staff member of another shop may get a row holding only rates), of
// the visit type [Salary] VisitTypeOfReturnRate and the window [Salary] DaysOfReturnRate;
// "新規再来率" customer type 1, "再来固定率" 2, "固定再来率" 3, "総再来率" every type.
//
// CDSStaff: one row per staff ID, in ID order: the active staff of the range, and any other
// staff member with figures, named from the staff list (or by the ID when it has none). Unit
// prices and ratios are worked out for every row from its own sums (0 where the count is 0);
// a figure never set reads 0. Counts are whole numbers wide enough for every shop over long
// periods. A row that cannot be posted is given up and noted in the error log.

#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/db/MemDataSet.h"
#include "platform/rtl/DateUtils.h"

class TDModuleAnalyzeForSolvane : public TDModuleCustom {
 public:
  TDModuleAnalyzeForSolvane();

  void BuildStaffTotals(int StartShopID, int EndShopID, TDateTime StartDate, TDateTime EndDate);

  TMemDataSet& CDSStaff;
  TQuery& QueryTotal;

  // The amount fields, which the page converts for its tax display.
  static const QStringList AmountFields;

 private:
  // The return rates of the month (every shop) of customer types 1 to 3 and all of them.
  void StoreReturnRates(int year, int month);
};

TDModuleAnalyzeForSolvane* GetDModuleAnalyzeForSolvane();
