// The Melrin yearly table (TDModuleOriginal::BuildYearTotals): per shop and per staff member
// the sums of the counted slips of the days over every shop. A counted slip is a slip of
// "Slip_R.db" that is no claim, or a claim with positive total sales (a claim flag left empty
// counts as no claim, as in the analyses).
//   "~Melrin_YearTotal.db"    one row per shop of the shop master with counted slips, in ID
//                             order: ID, Name (the shop's name), MinDate, MaxDate, TechSales,
//                             ItemSales, TotalSales, Cnt (slips), CarteAll (distinct customer
//                             keys), CarteFixed (distinct keys of the slips of customer type
//                             3, else 0), TaxType and TaxRate (the highest of the slips)
//   "~Melrin_YearTotal_S.db"  the same per staff member of the staff master (Name the
//                             family and first name)
// Slips whose shop or staff member has no master row have no row.

#include "reports/VesmarOriginalSheet.h"
#include "shopreports/original/VesmarOriginalDm.h"

namespace {

const QString kYearShops = QStringLiteral("~Melrin_YearTotal.db");
const QString kYearStaff = QStringLiteral("~Melrin_YearTotal_S.db");
const QString kYearCounted = QStringLiteral(
    "(R.\"Date\" BETWEEN :START AND :END) AND "
    "(R.IsClaim IS NULL OR R.IsClaim = FALSE OR R.TotalSalesWithoutTax > 0)");

// The shared columns of both tables, grouped by the key (R.ShopID or R.StaffID). The regular
// customers are counted in the same pass (0 for a row without any), rather than written into
// the rows afterwards by a second reading of the slips.
QString YearTotalSql(const QString& key, const QString& name, const QString& master, const QString& join) {
  return QStringLiteral(
             "SELECT %1 AS ID, MAX(%2) AS Name, MIN(R.\"Date\") AS MinDate, MAX(R.\"Date\") AS MaxDate, "
             "SUM(R.TechSalesWithoutTax) AS TechSales, SUM(R.ItemSalesWithoutTax) AS ItemSales, "
             "SUM(R.TotalSalesWithoutTax) AS TotalSales, COUNT(R.SlipID) AS Cnt, "
             "COUNT(DISTINCT R.CustomerKey) AS CarteAll, "
             "COUNT(DISTINCT CASE WHEN R.CustomerTypeID = 3 THEN R.CustomerKey END) AS CarteFixed, "
             "MAX(R.TaxType) AS TaxType, MAX(R.TaxRate) AS TaxRate "
             "FROM \"Slip_R.db\" R, %3 M WHERE (%4) AND %5 GROUP BY %1 ORDER BY %1")
      .arg(key, name, master, join, kYearCounted);
}

}  // namespace

void TDModuleOriginal::BuildYearTotals(TDateTime startDate, TDateTime endDate) {
  const auto period = [=](TQuery& q) { SetSheetRangeParams(q, 0, 9999, startDate, endDate); };
  CopyToWorkTable(QueryTool, TableTool, BMTool, kYearShops,
                  YearTotalSql(QStringLiteral("R.ShopID"), QStringLiteral("M.ShopName"), QStringLiteral("\"Shop.db\""),
                               QStringLiteral("M.ShopID = R.ShopID")),
                  period);
  CopyToWorkTable(QueryTool, TableTool, BMTool, kYearStaff,
                  YearTotalSql(QStringLiteral("R.StaffID"), QStringLiteral("M.FamilyName + ' ' + M.FirstName"),
                               QStringLiteral("\"Staff.db\""), QStringLiteral("M.StaffID = R.StaffID")),
                  period);
}
