// The previous-staff chain of the Melrin personal result table
// (TDModuleOriginal::MakeLastStaffTables): every visit of the period over every shop paired
// with the previous visit of its customer and visit type, so that the page can count the
// returning customers whose previous visit a staff member served.
//   "~Melrin_LastStaff_01.db"  the visits of "Slip_V.db" in the period (no claims, no visits of
//                              the shop customer) with their technique, retail and total sales
//   "~Melrin_LastStaff_02.db"  per customer and visit type, the latest visit before one of its
//                              period visits (so before the customer's latest visit of the
//                              period), claims left out
//   "~Melrin_LastStaff_03.db"  the visits on that date, of real customers and no claims
//   "~Melrin_LastStaff_04.db"  each period visit of the customer and visit type beside that
//                              previous visit (the Last... fields)
// A customer with two visits of one visit type in the period has the earlier one as previous
// visit of both: both count for the staff member who served the earlier one. A claim or
// shop-customer flag left empty (rows older than the flag) counts as not set, as in the
// analyses.

#include "reports/VesmarOriginalSheet.h"
#include "shopreports/original/VesmarOriginalDm.h"

namespace {

const QString kVisitNoClaim = QStringLiteral("(V.IsClaim IS NULL OR V.IsClaim = FALSE)");
const QString kVisitRealCustomer = QStringLiteral("(V.IsShopCustomer IS NULL OR V.IsShopCustomer = FALSE)");
const QString kVisitFields = QStringLiteral(
    "V.ShopID, V.SlipID, V.VisitTypeID, V.\"Date\", V.CustomerTypeID, V.StaffID, V.CustomerShopID, V.CustomerID, "
    "V.TechSalesWithoutTax AS TechSales, V.ItemSalesWithoutTax AS ItemSales, "
    "(V.TechSalesWithoutTax + V.ItemSalesWithoutTax) AS TotalSales");

}  // namespace

void TDModuleOriginal::MakeLastStaffTables(TDateTime startDate, TDateTime endDate) {
  // 1. The period's visits.
  CopyToWorkTable(QueryTool, TableTool, BMTool, QStringLiteral("~Melrin_LastStaff_01.db"),
                  QStringLiteral("SELECT %1 FROM \"Slip_V.db\" V WHERE (V.\"Date\" BETWEEN :START AND :END) AND %2 AND %3")
                      .arg(kVisitFields, kVisitNoClaim, kVisitRealCustomer),
                  [=](TQuery& q) { SetSheetRangeParams(q, 0, 9999, startDate, endDate); });

  // 2. The latest earlier visit of each customer and visit type.
  CopyToWorkTable(QueryTool, TableTool, BMTool, QStringLiteral("~Melrin_LastStaff_02.db"),
                  QStringLiteral("SELECT V.CustomerShopID, V.CustomerID, V.VisitTypeID, MAX(V.\"Date\") AS LastDate "
                                 "FROM \"Slip_V.db\" V, \"~Melrin_LastStaff_01.db\" P1 "
                                 "WHERE (V.\"Date\" < P1.\"Date\") AND (V.CustomerShopID = P1.CustomerShopID) "
                                 "AND (V.CustomerID = P1.CustomerID) AND (V.VisitTypeID = P1.VisitTypeID) AND %1 "
                                 "GROUP BY V.CustomerShopID, V.CustomerID, V.VisitTypeID")
                      .arg(kVisitNoClaim),
                  {});

  // 3. The visits on that date.
  CopyToWorkTable(QueryTool, TableTool, BMTool, QStringLiteral("~Melrin_LastStaff_03.db"),
                  QStringLiteral("SELECT V.ShopID, V.SlipID, V.VisitTypeID, V.\"Date\", V.StaffID, V.CustomerTypeID, "
                                 "V.CustomerShopID, V.CustomerID, V.TechSalesWithoutTax AS TechSales, "
                                 "V.ItemSalesWithoutTax AS ItemSales, "
                                 "(V.TechSalesWithoutTax + V.ItemSalesWithoutTax) AS TotalSales "
                                 "FROM \"Slip_V.db\" V, \"~Melrin_LastStaff_02.db\" P2 "
                                 "WHERE (V.CustomerShopID = P2.CustomerShopID) AND (V.CustomerID = P2.CustomerID) "
                                 "AND (V.\"Date\" = P2.LastDate) AND (V.VisitTypeID = P2.VisitTypeID) AND %1 AND %2")
                      .arg(kVisitNoClaim, kVisitRealCustomer),
                  {});

  // 4. Each period visit beside its previous visit.
  CopyToWorkTable(QueryTool, TableTool, BMTool, QStringLiteral("~Melrin_LastStaff_04.db"),
                  QStringLiteral("SELECT P3.ShopID AS LastShopID, P3.SlipID AS LastSlipID, P3.VisitTypeID, "
                                 "P3.CustomerTypeID AS LastCustomerTypeID, P3.\"Date\" AS LastDate, "
                                 "P3.StaffID AS LastStaffID, P3.CustomerShopID, P3.CustomerID, "
                                 "P3.TechSales AS LastTechSales, P3.ItemSales AS LastItemSales, "
                                 "P3.TotalSales AS LastTotalSales, P1.ShopID, P1.SlipID, P1.\"Date\", P1.StaffID, "
                                 "P1.CustomerTypeID, P1.TechSales, P1.ItemSales, P1.TotalSales "
                                 "FROM \"~Melrin_LastStaff_03.db\" P3, \"~Melrin_LastStaff_01.db\" P1 "
                                 "WHERE (P3.CustomerShopID = P1.CustomerShopID) AND (P3.CustomerID = P1.CustomerID) "
                                 "AND (P3.VisitTypeID = P1.VisitTypeID)"),
                  {});
}
