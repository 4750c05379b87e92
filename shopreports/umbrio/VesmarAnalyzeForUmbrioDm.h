#pragma once
// The data module of the Umbrio chain's monthly shop result table: the settled slips of a
// range of months copied into the work table "~UmbrioPre_1.db" (this connection's own), one
// row per slip of "Slip_R.db" that is no claim (an empty claim flag is none), for every shop:
// ShopID, SlipID, Date, Y, M, Tech (TechCount non-zero), Female (sex code 1), Male (any other
// code), the four amounts, New, Ret, Fix (CustomerTypeID 1, 2, 3), NotShopCustomer, Cut,
// Color, Perm, Treatment (a line of large category 1, 2, 3, 4) and PandC (both colour and
// perm), all flags 0/1 integers. A slip with an unknown sex code counts among the men once.
//
// The read queries (QueryTotal, QueryReturn, QueryCustomerTypeCount) are the page's; the
// return rates read the shared return-rate tables of TDModuleReturnRate.

#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"

class TDModuleUmbrio : public TDModuleCustom {
 public:
  TDModuleUmbrio();

  // Rebuilds "~UmbrioPre_1.db" from the first day of StartDate's month to the end of the last
  // day of EndDate's month. A database error passes to the caller.
  void MakePreTable(TDateTime StartDate, TDateTime EndDate);

  TQuery& QueryTool;
  TTable& TableUmbrioPre_1;
  TBatchMove BM_Pre;  // copy mode, QueryTool into TableUmbrioPre_1
  TQuery& QueryTotal;
  TQuery& QueryReturn;
  TQuery& QueryCustomerTypeCount;
};

TDModuleUmbrio* GetDModuleUmbrio();
