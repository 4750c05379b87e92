#pragma once
// The data module of the QUENO chain's monthly shop result table. MakePreTables copies the
// slips of a range of months into two work tables of this connection, for every shop (the
// page applies the shop range when it reads them):
//   "~QUENO_Pre_1.db"  one row per slip of "Slip_R.db" that is no claim (an empty claim flag
//                      is none): ShopID, SlipID, Date, Y, M, Tech (TechCount non-zero), the
//                      four amounts, New, Ret, Fix (CustomerTypeID 1, 2, 3), NotShopCustomer,
//                      LC_01 to LC_12 (a line of that large category), CustomerTypeID,
//                      StaffID, NamedStaffID and NamedCnt (NamedStaffID non-zero);
//   "~QUENO_Pre_2.db"  one row per technique line of "Slip_T.db" (claims too): ShopID,
//                      SlipID, No, Date, Y, M and the line's fields.
// The read queries are the page's: the totals, the technique categories, the time cards of
// "D_Staff.db" and the shared return-rate tables.

#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"

class TDModuleQUENO : public TDModuleCustom {
 public:
  TDModuleQUENO();

  // Rebuilds both work tables for the days from the first day of FromDate's month to the last
  // day of ToDate's month. A database error passes to the caller.
  void MakePreTables(TDateTime FromDate, TDateTime ToDate);

  TQuery& QueryTool;
  TBatchMove BM_Pre;  // copy mode, QueryTool into the work table
  TTable& TableQUENO_Pre_1;
  TQuery& QueryTotal;
  TQuery& QueryStaff;
  TTable& TableQUENO_Pre_2;
  TQuery& QueryTech;
  TQuery& QueryCustomerCount;
  TQuery& QueryReturn;
};

TDModuleQUENO* GetDModuleQUENO();
