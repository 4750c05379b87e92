// The Ambrel slips of the days (TDModuleOriginal::BuildMonthlySlipTable) into
// "~slip_for_monthly_total.db", whose months the sales trend sums:
//   a shop (ID above 0)     its slips of "Slip_R.db"
//   else a staff member     the staff member's visit rows of "Slip_V.db" in every shop: one
//   (ID above 0)            row per slip and visit type, total sales = technique + retail,
//                           IsTech from the technique sales
//   else                    every slip of "Slip_R.db"
// Fields: ShopID, SlipID, VisitTypeID (0 on slip rows), Date, Y, M, YM (year x 100 + month),
// the three sales, CustomerTypeID, IsNew, IsRet and IsFix (1 for customer type 1, 2 or 3,
// else 0), IsNamed (1 when NamedStaffID holds any value, 0 included; empty when it is empty),
// IsShopCustomer (1 or 0), IsTech (1 or empty), StaffID, NamedStaffID, IsClaim and IsNotClaim
// (1 and 0 for a claim, 0 and 1 otherwise; an empty claim flag is no claim). The primary key
// is ShopID;SlipID;VisitTypeID, so a slip with two visit types keeps both of its rows.

#include "reports/VesmarOriginalSheet.h"
#include "shopreports/original/VesmarOriginalDm.h"

namespace {

QString MonthlySlipSql(const QString& table, const QString& visitType, const QString& total, const QString& isTech,
                       const QString& where) {
  return QStringLiteral(
             "SELECT R.ShopID, R.SlipID, %2 AS VisitTypeID, R.\"Date\", EXTRACT(YEAR FROM R.\"Date\") AS Y, "
             "EXTRACT(MONTH FROM R.\"Date\") AS M, "
             "EXTRACT(YEAR FROM R.\"Date\") * 100 + EXTRACT(MONTH FROM R.\"Date\") AS YM, "
             "R.TechSalesWithoutTax, R.ItemSalesWithoutTax, %3 AS TotalSalesWithoutTax, R.CustomerTypeID, "
             "CASE WHEN R.CustomerTypeID = 1 THEN 1 ELSE 0 END AS IsNew, "
             "CASE WHEN R.CustomerTypeID = 2 THEN 1 ELSE 0 END AS IsRet, "
             "CASE WHEN R.CustomerTypeID = 3 THEN 1 ELSE 0 END AS IsFix, "
             "CASE WHEN R.NamedStaffID IS NULL THEN NULL ELSE 1 END AS IsNamed, "
             "CASE WHEN R.IsShopCustomer = TRUE THEN 1 ELSE 0 END AS IsShopCustomer, "
             "CASE WHEN %4 <> 0 THEN 1 ELSE NULL END AS IsTech, R.StaffID, R.NamedStaffID, "
             "CASE WHEN R.IsClaim = TRUE THEN 1 ELSE 0 END AS IsClaim, "
             "CASE WHEN R.IsClaim = TRUE THEN 0 ELSE 1 END AS IsNotClaim "
             "FROM %1 R WHERE (R.\"Date\" BETWEEN :START AND :END)%5")
      .arg(table, visitType, total, isTech, where);
}

}  // namespace

void TDModuleOriginal::BuildMonthlySlipTable(int shopID, int staffID, TDateTime startDate, TDateTime endDate) {
  const QString slips = QStringLiteral("\"Slip_R.db\"");
  QString sql;
  if (shopID > 0)
    sql = MonthlySlipSql(slips, QStringLiteral("0"), QStringLiteral("R.TotalSalesWithoutTax"),
                         QStringLiteral("R.TechCount"), QStringLiteral(" AND (R.ShopID = :SHOPID)"));
  else if (staffID > 0)
    sql = MonthlySlipSql(QStringLiteral("\"Slip_V.db\""), QStringLiteral("R.VisitTypeID"),
                         QStringLiteral("COALESCE(R.TechSalesWithoutTax, 0) + COALESCE(R.ItemSalesWithoutTax, 0)"),
                         QStringLiteral("R.TechSalesWithoutTax"), QStringLiteral(" AND (R.StaffID = :STAFFID)"));
  else
    sql = MonthlySlipSql(slips, QStringLiteral("0"), QStringLiteral("R.TotalSalesWithoutTax"),
                         QStringLiteral("R.TechCount"), QString());
  // The primary key is made with the table, before the rows go in (as adding it afterwards
  // would, without copying the table once more).
  BMTool.PrimaryIndexFields = QStringLiteral("ShopID;SlipID;VisitTypeID");
  struct TKeyReset {
    TBatchMove& Move;
    ~TKeyReset() { Move.PrimaryIndexFields.clear(); }
  } reset{BMTool};
  CopyToWorkTable(QueryTool, TableTool, BMTool, QStringLiteral("~slip_for_monthly_total.db"), sql, [=](TQuery& q) {
    SetSheetRangeParams(q, 0, 9999, startDate, endDate);
    if (TParam* p = q.Params().FindParam(QStringLiteral("SHOPID"))) p->SetAsInteger(shopID);
    if (TParam* p = q.Params().FindParam(QStringLiteral("STAFFID"))) p->SetAsInteger(staffID);
  });
}
