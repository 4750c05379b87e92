#pragma once
// The data module of the Grenna chain's monthly shop result table. MakePreTables copies the
// slips of a range of months into two work tables of this connection, for every shop (the
// page applies the shop range when it reads them):
//   "~GrennaPre_1.db"  one row per slip of "Slip_R.db" that is no claim (an empty claim flag
//                      is none): ShopID, SlipID, Date, Y, M, Tech (TechCount non-zero), the
//                      four amounts, New, Ret, Fix (CustomerTypeID 1, 2, 3), NotShopCustomer,
//                      LC_01 to LC_12 (a line of that large category), CustomerTypeID,
//                      StaffID, NamedStaffID and NamedCnt (NamedStaffID non-zero);
//   "~GrennaPre_2.db"  one row per technique line of "Slip_T.db" (claims too): ShopID,
//                      SlipID, No, Date, Y, M and the line's fields.
// The read queries are the page's; the return rates read the shared return-rate tables.

#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"

#include <QList>
#include <QString>

class TDModuleGrenna : public TDModuleCustom {
 public:
  TDModuleGrenna();

  // Rebuilds both work tables from the first day of StartDate's month to the end of the last
  // day of EndDate's month. A database error passes to the caller.
  void MakePreTables(TDateTime StartDate, TDateTime EndDate);

  TQuery& QueryTool;
  TBatchMove BM_Pre;  // copy mode, QueryTool into the work table
  TTable& TableGrennaPre_1;
  TQuery& QueryTotal;
  TQuery& QueryReturn;
  TQuery& QueryCustomerTypeCount;
  TQuery& QueryNamed;
  TTable& TableGrennaPre_2;
  TQuery& QueryTechType;
  TQuery& QueryCustomerType;
};

TDModuleGrenna* GetDModuleGrenna();

// The condition "field is one of ids" with one parameter per ID (:CAT0, :CAT1 ...), and the
// binding of those parameters; an empty list matches no row.
QString GrennaCategoryCondition(const QString& field, const QList<int>& ids);
void BindGrennaCategories(TQuery& query, const QList<int>& ids);
