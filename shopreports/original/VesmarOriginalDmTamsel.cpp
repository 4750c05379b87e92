// The Tamsel staff sales split (TDModuleOriginal::BuildStaffSalesSplit): per staff member the
// technique sales of the period over every shop, split into new customers, returning and
// fixed customers, nominated and not nominated, and the sales of the customers whose previous
// technique visit was with that staff member.
//
// A counted slip is a slip of "Slip_R.db" in the period that is no claim, or a claim with
// positive total sales (a claim flag left empty counts as no claim, as in the analyses).
//   "~StaffTotal_Tamsel.db"     one row per staff member of the staff master with counted
//                               slips, in ID order: the sums, the count of slips with
//                               technique (TechCnt) and NamedSales (slips with a nominated
//                               staff member; FreeSales the rest); NewSales, RetSales,
//                               FixSales and LastStaffSales are filled afterwards
//   "~StaffTotal_Tamsel_01.db"  the counted slips, the shop customer's left out
//   "~StaffTotal_Tamsel_02.db"  per such slip with an earlier technique slip of the same
//                               customer key (no claim, or a claim with technique sales),
//                               the latest such date (LastDate)
//   "~StaffTotal_Tamsel_03.db"  each slip of _01 once for every slip of its customer on
//                               LastDate, with that slip's staff member (LastStaffID)
// LastStaffSales is the sum of the current slips' technique sales by LastStaffID: a previous
// day with two slips credits the current sales to both staff members.

#include "reports/VesmarOriginalSheet.h"
#include "shopreports/original/VesmarOriginalDm.h"

namespace {

const QString kTamselStaff = QStringLiteral("~StaffTotal_Tamsel.db");
const QString kCounted = QStringLiteral(
    "(R.\"Date\" BETWEEN :START AND :END) AND "
    "(R.IsClaim IS NULL OR R.IsClaim = FALSE OR R.TotalSalesWithoutTax > 0)");

// Each row of the query (already set) opened, its staff ID found in the open staff table and
// set by update; both closed at the end, also after an error.
void UpdateTamselStaff(TQuery& query, TTable& staff, const char* keyField,
                       const std::function<bool(TQuery& row, TTable& staff)>& update) {
  TDataSetCloser closeQuery(query);
  TDataSetCloser closeTable(staff);
  staff.Close();
  staff.SetTableName(kTamselStaff);
  staff.Open();
  query.Open();
  TField& key = query.FieldByName(QString::fromLatin1(keyField));
  for (; !query.Eof(); query.Next()) {
    if (!staff.Locate(QStringLiteral("StaffID"), key.AsInteger())) continue;
    staff.Edit();
    if (update(query, staff))
      staff.Post();
    else
      staff.Cancel();
  }
}

}  // namespace

void TDModuleOriginal::BuildStaffSalesSplit(TDateTime startDate, TDateTime endDate) {
  const auto period = [=](TQuery& q) { SetSheetRangeParams(q, 0, 9999, startDate, endDate); };

  // 1. The staff rows. FreeSales is the technique sales less the nominated ones, also for a
  //    staff member without any nominated slip (whose NamedSales sum is empty).
  CopyToWorkTable(QueryTool, TableTool, BMTool, kTamselStaff,
                  QStringLiteral(
                      "SELECT R.StaffID, MAX(S.FamilyName + ' ' + S.FirstName) AS Name, MIN(R.\"Date\") AS MinDate, "
                      "MAX(R.\"Date\") AS MaxDate, SUM(R.TechSalesWithoutTax) AS TechSales, "
                      "SUM(R.ItemSalesWithoutTax) AS ItemSales, SUM(R.TotalSalesWithoutTax) AS TotalSales, "
                      "COUNT(R.SlipID) AS Cnt, SUM(R.TechCount/R.TechCount) AS TechCnt, "
                      "SUM(R.TechSalesWithoutTax*(R.NamedStaffID/R.NamedStaffID)) AS NamedSales, "
                      "SUM(R.TechSalesWithoutTax) - COALESCE(SUM(R.TechSalesWithoutTax*(R.NamedStaffID/R.NamedStaffID)), 0) "
                      "AS FreeSales, CAST(0 AS MONEY) AS NewSales, CAST(0 AS MONEY) AS RetSales, "
                      "CAST(0 AS MONEY) AS FixSales, CAST(0 AS MONEY) AS LastStaffSales "
                      "FROM \"Slip_R.db\" R, \"Staff.db\" S WHERE (R.StaffID = S.StaffID) AND %1 "
                      "GROUP BY R.StaffID ORDER BY R.StaffID")
                      .arg(kCounted),
                  period);

  // 2. Technique sales by customer type: new, returning, fixed.
  QueryTool.Close();
  QueryTool.SetSQLText(QStringLiteral("SELECT R.StaffID, COUNT(R.SlipID) AS CNT, R.CustomerTypeID, "
                                      "SUM(R.TechSalesWithoutTax) AS TechSales FROM \"Slip_R.db\" R WHERE %1 "
                                      "GROUP BY R.StaffID, R.CustomerTypeID")
                           .arg(kCounted));
  period(QueryTool);
  UpdateTamselStaff(QueryTool, TableTool, "StaffID", [](TQuery& row, TTable& staff) {
    static const char* const byType[] = {"NewSales", "RetSales", "FixSales"};
    const int type = row.FieldByName(QStringLiteral("CustomerTypeID")).AsInteger();
    if (type < 1 || type > 3) return false;
    staff.FieldByName(QString::fromLatin1(byType[type - 1]))
        .SetAsCurrency(row.FieldByName(QStringLiteral("TechSales")).AsCurrency());
    return true;
  });

  // 3. The counted slips of real customers.
  CopyToWorkTable(QueryTool, TableTool, BMTool, QStringLiteral("~StaffTotal_Tamsel_01.db"),
                  QStringLiteral("SELECT R.ShopID, R.SlipID, R.\"Date\", R.CustomerTypeID, R.StaffID, R.CustomerKey, "
                                 "R.TechSalesWithoutTax FROM \"Slip_R.db\" R WHERE %1 AND (R.IsShopCustomer = FALSE)")
                      .arg(kCounted),
                  period);

  // 4. The customer's previous technique date before each slip.
  CopyToWorkTable(QueryTool, TableTool, BMTool, QStringLiteral("~StaffTotal_Tamsel_02.db"),
                  QStringLiteral("SELECT P1.ShopID, P1.SlipID, P1.CustomerKey, MAX(R.\"Date\") AS LastDate "
                                 "FROM \"~StaffTotal_Tamsel_01.db\" P1, \"Slip_R.db\" R "
                                 "WHERE (R.\"Date\" < P1.\"Date\") AND (R.CustomerKey = P1.CustomerKey) "
                                 "AND (R.IsClaim IS NULL OR R.IsClaim = FALSE OR R.TechSalesWithoutTax > 0) "
                                 "AND (R.TechCount > 0) GROUP BY P1.ShopID, P1.SlipID, P1.CustomerKey"),
                  {});

  // 5. Every slip of the customer on that date, with its staff member.
  CopyToWorkTable(QueryTool, TableTool, BMTool, QStringLiteral("~StaffTotal_Tamsel_03.db"),
                  QStringLiteral("SELECT P1.*, R.TechSalesWithoutTax AS LastTechSalesWithoutTax, R.StaffID AS LastStaffID "
                                 "FROM \"Slip_R.db\" R, \"~StaffTotal_Tamsel_01.db\" P1, \"~StaffTotal_Tamsel_02\" P2 "
                                 "WHERE (P1.ShopID = P2.ShopID) AND (P1.SlipID = P2.SlipID) "
                                 "AND (R.CustomerKey = P2.CustomerKey) AND (R.\"Date\" = P2.\"LastDate\")"),
                  {});

  // 6. The current technique sales credited to the previous visit's staff member.
  QueryTool.Close();
  QueryTool.SetSQLText(QStringLiteral("SELECT P3.LastStaffID, SUM(P3.TechSalesWithoutTax) AS TechSales "
                                      "FROM \"~StaffTotal_Tamsel_03.db\" P3 GROUP BY P3.LastStaffID"));
  UpdateTamselStaff(QueryTool, TableTool, "LastStaffID", [](TQuery& row, TTable& staff) {
    staff.FieldByName(QStringLiteral("LastStaffSales"))
        .SetAsCurrency(row.FieldByName(QStringLiteral("TechSales")).AsCurrency());
    return true;
  });
}
