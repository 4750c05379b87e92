#pragma once
// The data module of the Tarvik monthly staff sheet. It keeps the sheet's figures in the
// stored table "Gb_StaffTotal_Nimbra.db" (key Year;Month;StaffID, created when missing), one
// row per year, month and staff member, over every shop:
//   再来数       visits of the month (no claims, not the shop customer) whose customer came
//                back within [Salary] DaysOfReturnRate days of a settled slip (no claim)
//   指名売上     technique sales of the month's visits, by the nominated staff member
//   紹介客数     slips of the month with the staff member as introducer
//   技術AP売上 / 店販売上   the month's approach sales of technique (item type 0) and retail
//   新規再来率   return rate of the new customers [Salary] DecMonthsForReturnRate months
//                earlier (visit type [Salary] VisitTypeOfReturnRate); empty when he had none
//   リーフ総回収数, アシスタント指名   never written
//   ShopID, スタッフ名, 店舗名, TaxType, TaxRate   from the staff master and the month's slips;
//                empty for a staff ID the master lacks
// A staff member gets a row as soon as one figure has a value for him; the others stay
// empty. Rows of staff ID 0 (visits without a nominated staff member) are removed.
//
// BuildMonth replaces the month as a whole inside one transaction: the month's rows are
// deleted and every figure stored again; any failure (a statement, a row that cannot be
// written) rolls the month back to the rows it had and reaches the caller. Two PCs that
// build the same month at once therefore take turns instead of mixing their rows. Other
// months keep the rows their last build left.
//
// Work tables (this connection's own): "~StaffTotal_Nimbra_Ret_1.db" the month's visits and
// "~StaffTotal_Nimbra_Ret_2.db" those with an earlier slip of their customer (LastD, Span).

#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"

#include <functional>

class TDModuleTarvik : public TDModuleCustom {
 public:
  TDModuleTarvik();

  static const QString TableName;  // "Gb_StaffTotal_Nimbra.db"

  void BuildMonth(int Year, int Month);
  // True when it created the table.
  bool EnsureTable();
  // Deletes the month's rows (0); raises when the delete fails, so that the build that
  // calls it rolls back instead of keeping old figures beside new ones.
  int DeleteMonth(int Year, int Month);
  void StoreNamedSales(int Year, int Month);
  void StoreIntroduceCount(int Year, int Month);
  void StoreApproachSales(int Year, int Month);
  void StoreNewReturnRate(int Year, int Month);
  void StoreReturnCount(int Year, int Month);
  void StoreStaffNames(int Year, int Month);

  TTable& TableGb_StaffTotal_Nimbra;
  TQuery& QueryTool;
  TTable& TableTemp;
  TBatchMove BMTemp;  // copy mode, QueryTool into TableTemp

 private:
  void StoreReturnRateOfType(int Year, int Month, int customerType, const QString& fieldName);
  // The row (Year, Month, staffID) found or appended, changed by set and posted; a row that
  // cannot be posted is cancelled and the error passes on.
  void StoreValue(int Year, int Month, int staffID, const std::function<void(TTable&)>& set);
  void BindMonth(TQuery& query, int Year, int Month);
};

TDModuleTarvik* GetDModuleTarvik();
