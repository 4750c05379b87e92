// The previous-staff returns of the Melrin personal result table
// (TDModuleOriginal::CountPreviousStaffReturns): every visit of the period over every shop (no
// claim, not the shop customer's) with the previous visit of its customer and visit type,
// counted where a staff member served that previous visit.
//   the previous visit   per customer and visit type, the latest visit (no claim) before the
//                        latest of its visits in the period (so before one of them), and the
//                        visits of real customers without claims on that day
//   the counts           each of those previous visits served by the member once for every
//                        period visit of its customer and visit type; the new customers' alone
//                        (customer type 1 on the previous visit) and all
// A customer with two visits of one visit type in the period has the earlier one as previous
// visit of both: both count for the staff member who served the earlier one. A claim or
// shop-customer flag left empty (rows older than the flag) counts as not set, as in the
// analyses. The period's customers come first, each read through the index of the visits by
// customer (reading the visits first would walk every customer's history).

#include "platform/db/DbSession.h"
#include "shopreports/original/VesmarOriginalDm.h"

TDModuleOriginal::TPreviousStaffReturns TDModuleOriginal::CountPreviousStaffReturns(int staffID, TDateTime startDate,
                                                                                   TDateTime endDate) {
  const auto rows = Session()->SelectRows(
      QStringLiteral(
          "WITH P AS (SELECT V.CustomerShopID AS CS, V.CustomerID AS CI, V.VisitTypeID AS VT, MAX(V.\"Date\") AS PeriodLast, "
          "COUNT(*) AS Visits FROM Slip_V V WHERE V.\"Date\" BETWEEN ?2 AND ?3 AND (V.IsClaim IS NULL OR V.IsClaim = 0) "
          "AND (V.IsShopCustomer IS NULL OR V.IsShopCustomer = 0) GROUP BY 1, 2, 3), "
          "L AS (SELECT P.*, (SELECT MAX(V.\"Date\") FROM Slip_V V WHERE V.CustomerShopID = P.CS AND V.CustomerID = P.CI "
          "AND V.VisitTypeID = P.VT AND V.\"Date\" < P.PeriodLast AND (V.IsClaim IS NULL OR V.IsClaim = 0)) AS LastDate FROM P) "
          "SELECT SUM(CASE WHEN V.CustomerTypeID = 1 THEN L.Visits ELSE 0 END), SUM(L.Visits) FROM L JOIN Slip_V V "
          "ON V.CustomerShopID = L.CS AND V.CustomerID = L.CI AND V.VisitTypeID = L.VT AND V.\"Date\" = L.LastDate "
          "WHERE (V.IsClaim IS NULL OR V.IsClaim = 0) AND (V.IsShopCustomer IS NULL OR V.IsShopCustomer = 0) "
          "AND V.StaffID = ?1"),
      {staffID, startDate, endDate});
  TPreviousStaffReturns counts;
  if (!rows.empty()) {
    counts.NewCustomers = rows.front()[0].toInt();
    counts.All = rows.front()[1].toInt();
  }
  return counts;
}
