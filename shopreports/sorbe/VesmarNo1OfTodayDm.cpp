#include "shopreports/sorbe/VesmarNo1OfTodayDm.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"
#include "shopreports/common/VesmarOriginalSheet.h"

TDModuleNo1OfToday::TDModuleNo1OfToday()
    : QueryFirst(AddComponent<TQuery>(QStringLiteral("QueryFirst"))),
      TableNo1OfToday_01(AddComponent<TTable>(QStringLiteral("TableNo1OfToday_01"))),
      QueryDay(AddComponent<TQuery>(QStringLiteral("QueryDay"))),
      QueryTotal(AddComponent<TQuery>(QStringLiteral("QueryTotal"))) {
  BMFirst.Mode = TBatchMode::batCopy;
  BMFirst.Source = &QueryFirst;
  BMFirst.Destination = &TableNo1OfToday_01;
}

TDModuleNo1OfToday* GetDModuleNo1OfToday() { return GetDataModuleInstance<TDModuleNo1OfToday>(); }

QString TDModuleNo1OfToday::LargeCategoryColumn(int categoryID) {
  if (categoryID < 0) return {};
  const QString name = QStringLiteral("LargeTechCategory_%1").arg(categoryID, 2, 10, QLatin1Char('0'));
  const QVariant found = Session()->SelectValue(
      QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('Slip_R') WHERE name = ? COLLATE NOCASE"), {name});
  return found.toInt() > 0 ? name : QString();
}

void TDModuleNo1OfToday::BuildDayTable(TDateTime StartDate, TDateTime EndDate) {
  const TNo1OfTodayEnv& env = Environment->No1OfToday;
  // A category column only from the catalogue's own names, never from the text of a setting.
  const auto counted = [this](int categoryID, const char* as) {
    const QString column = LargeCategoryColumn(categoryID);
    return (column.isEmpty() ? QStringLiteral("0")
                             : QStringLiteral("SUM(CASE WHEN R.%1 <> 0 THEN 1 ELSE 0 END)").arg(column)) +
           QStringLiteral(" AS ") + QLatin1String(as);
  };
  // The non-claim slips per shop and day, with the sales of all the day's slips.
  const QString sql =
      QStringLiteral("SELECT N.ShopID, N.\"Date\", N.CNT, A.TechSales, A.ItemSales, A.TotalSales, "
                     "N.ShopCustomerCount, N.NormalCustomerCount, N.NotNewCount, N.FemaleCount, N.CutCount, "
                     "N.ColorCount, N.PermCount FROM (SELECT R.ShopID, R.\"Date\", COUNT(R.SlipID) AS CNT, "
                     "SUM(CASE WHEN R.IsShopCustomer = TRUE THEN 1 ELSE 0 END) AS ShopCustomerCount, "
                     "SUM(CASE WHEN R.IsShopCustomer = TRUE THEN 0 ELSE 1 END) AS NormalCustomerCount, "
                     "SUM(CASE WHEN R.IsShopCustomer = TRUE THEN 0 WHEN R.CustomerTypeID <> 1 THEN 1 ELSE 0 END) "
                     "AS NotNewCount, SUM(CASE WHEN R.Sexuality = 1 THEN 1 ELSE 0 END) AS FemaleCount, ") +
      counted(env.Cut_LargeCategoryID, "CutCount") + QStringLiteral(", ") +
      counted(env.Color_LargeCategoryID, "ColorCount") + QStringLiteral(", ") +
      counted(env.Perm_LargeCategoryID, "PermCount") +
      QStringLiteral(" FROM \"Slip_R.db\" R WHERE (R.IsClaim IS NULL OR R.IsClaim = FALSE) "
                     "AND (R.\"Date\" BETWEEN :START AND :END) GROUP BY R.ShopID, R.\"Date\") N, "
                     "(SELECT R.ShopID, R.\"Date\", SUM(R.TechSalesWithoutTax) AS TechSales, "
                     "SUM(R.ItemSalesWithoutTax) AS ItemSales, SUM(R.TotalSalesWithoutTax) AS TotalSales "
                     "FROM \"Slip_R.db\" R WHERE (R.\"Date\" BETWEEN :START AND :END) GROUP BY R.ShopID, R.\"Date\") A "
                     "WHERE (A.ShopID = N.ShopID) AND (A.\"Date\" = N.\"Date\")");
  CopyToWorkTable(QueryFirst, TableNo1OfToday_01, BMFirst, QStringLiteral("~No1OfToday_01.db"), sql,
                  [&](TQuery& q) { SetSheetRangeParams(q, 0, 9999, StartDate, EndDate); });
  TableNo1OfToday_01.Close();
}
