// The Cobalto visits and their returns (TDModuleOriginal::BuildReasonReturnTables), for the
// sheet of one visit reason:
//   "~Ret_Cobalto_01.db"  the slips of the span and the shop range that are neither claims nor
//                         the shop customer's (a claim flag left empty counts as no claim):
//                         ShopID, SlipID, Date, Y, M, CustomerShopID, CustomerID,
//                         CustomerTypeID, Sexuality, ReasonID, StaffID
//   "~Ret_Cobalto_02.db"  per such visit with a later slip of the same customer in any shop
//                         (no claim) from the day after it to the span's last day, the first
//                         such date as D
// Every reason's visits are kept; the sheet picks its reason when it reads them. The days and
// the shop IDs travel as parameters.

#include "reports/VesmarOriginalSheet.h"
#include "shopreports/original/VesmarOriginalDm.h"

void TDModuleOriginal::BuildReasonReturnTables(int startShopID, int endShopID, TDateTime startDate,
                                               TDateTime endDate, int /*reasonID*/) {
  const auto range = [=](TQuery& q) { SetSheetRangeParams(q, startShopID, endShopID, startDate, endDate); };
  CopyToWorkTable(QueryTool, TableTool, BMTool, QStringLiteral("~Ret_Cobalto_01.db"),
                  QStringLiteral("SELECT R.ShopID, R.SlipID, R.\"Date\", EXTRACT(YEAR FROM R.\"Date\") AS Y, "
                                 "EXTRACT(MONTH FROM R.\"Date\") AS M, R.CustomerShopID, R.CustomerID, "
                                 "R.CustomerTypeID, R.Sexuality, R.ReasonID, R.StaffID FROM \"Slip_R.db\" R "
                                 "WHERE (R.\"Date\" BETWEEN :START AND :END) "
                                 "AND (R.IsClaim IS NULL OR R.IsClaim = FALSE) "
                                 "AND (R.IsShopCustomer IS NULL OR R.IsShopCustomer = FALSE) "
                                 "AND (R.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID)"),
                  range);
  CopyToWorkTable(QueryTool, TableTool, BMTool, QStringLiteral("~Ret_Cobalto_02.db"),
                  QStringLiteral("SELECT T.ShopID, T.SlipID, T.CustomerShopID, T.CustomerID, MIN(R.\"Date\") AS D "
                                 "FROM \"~Ret_Cobalto_01.db\" T, \"Slip_R.db\" R "
                                 "WHERE (R.CustomerShopID = T.CustomerShopID) AND (R.CustomerID = T.CustomerID) "
                                 "AND (R.\"Date\" >= T.\"Date\" + 1) AND (R.\"Date\" <= :END) "
                                 "AND (R.IsClaim IS NULL OR R.IsClaim = FALSE) "
                                 "AND (T.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
                                 "GROUP BY T.ShopID, T.SlipID, T.CustomerShopID, T.CustomerID"),
                  range);
}
