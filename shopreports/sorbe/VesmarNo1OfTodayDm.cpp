/*
 * Builds a summary of the slips per shop and day for a date range and leaves it in a work table
 * that later queries read by name. The category settings are first turned into column names,
 * checked against the columns the slip table really has, and these go into one grouped SELECT. A
 * batch move then carries the result into the work table. BuildDayTable has to run before QueryDay
 * and QueryTotal are opened on that table.
 */
#include "shopreports/sorbe/VesmarNo1OfTodayDm.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"
#include "reports/VesmarOriginalSheet.h"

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
  return LargeCategoryColumn(categoryID, LargeCategoryColumns());
}

QStringList TDModuleNo1OfToday::LargeCategoryColumns() {
  QStringList names;
  // An underscore is a wildcard in LIKE, so it is escaped; only names with a literal underscore
  // after the prefix match.
  for (const auto& row : Session()->SelectRows(QStringLiteral(
           "SELECT name FROM pragma_table_info('Slip_R') WHERE name LIKE 'LargeTechCategory\\_%' ESCAPE '\\'")))
    names << row[0].toString();
  return names;
}

QString TDModuleNo1OfToday::LargeCategoryColumn(int categoryID, const QStringList& columns) {
  if (categoryID < 0) return {};
  // Two digits at least, padded with a zero: 3 gives LargeTechCategory_03 and 12 gives
  // LargeTechCategory_12.
  const QString name = QStringLiteral("LargeTechCategory_%1").arg(categoryID, 2, 10, QLatin1Char('0'));
  return columns.contains(name, Qt::CaseInsensitive) ? name : QString();
}

// Both dates count, as BETWEEN takes in its ends. The claim test covers NULL first, so it yields
// true or false but not NULL, and NOT can be put before it without losing slips.
void TDModuleNo1OfToday::BuildDayTable(TDateTime StartDate, TDateTime EndDate) {
  const TNo1OfTodayEnv& env = Environment->No1OfToday;
  // A category column only from the catalogue's own names, never from the text of a setting.
  const QString noClaim = QStringLiteral("(R.IsClaim IS NULL OR R.IsClaim = FALSE)");
  const QStringList columns = LargeCategoryColumns();
  const auto counted = [&](int categoryID, const char* as) {
    // A category without a column becomes the constant 0, so the work table keeps the same columns
    // under any setting. A slip adds at most 1, even if its category value is 5.
    const QString column = LargeCategoryColumn(categoryID, columns);
    return (column.isEmpty() ? QStringLiteral("0")
                             : QStringLiteral("SUM(CASE WHEN %1 AND R.%2 <> 0 THEN 1 ELSE 0 END)").arg(noClaim, column)) +
           QStringLiteral(" AS ") + QLatin1String(as);
  };
  // One pass over the period's slips: per shop and day the counts of the slips that are no
  // claim and the sales of all the day's slips; a day of claims only gets no row.
  const QString sql =
      QStringLiteral("SELECT R.ShopID, R.\"Date\", SUM(CASE WHEN %1 THEN 1 ELSE 0 END) AS CNT, "
                     "SUM(R.TechSalesWithoutTax) AS TechSales, SUM(R.ItemSalesWithoutTax) AS ItemSales, "
                     "SUM(R.TotalSalesWithoutTax) AS TotalSales, "
                     "SUM(CASE WHEN %1 AND R.IsShopCustomer = TRUE THEN 1 ELSE 0 END) AS ShopCustomerCount, "
                     "SUM(CASE WHEN NOT %1 THEN 0 WHEN R.IsShopCustomer = TRUE THEN 0 ELSE 1 END) AS NormalCustomerCount, "
                     "SUM(CASE WHEN NOT %1 THEN 0 WHEN R.IsShopCustomer = TRUE THEN 0 WHEN R.CustomerTypeID <> 1 THEN 1 "
                     "ELSE 0 END) AS NotNewCount, SUM(CASE WHEN %1 AND R.Sexuality = 1 THEN 1 ELSE 0 END) AS FemaleCount, ")
          .arg(noClaim) +
      counted(env.Cut_LargeCategoryID, "CutCount") + QStringLiteral(", ") +
      counted(env.Color_LargeCategoryID, "ColorCount") + QStringLiteral(", ") +
      counted(env.Perm_LargeCategoryID, "PermCount") +
      QStringLiteral(" FROM \"Slip_R.db\" R WHERE (R.\"Date\" BETWEEN :START AND :END) GROUP BY R.ShopID, R.\"Date\" "
                     "HAVING SUM(CASE WHEN %1 THEN 1 ELSE 0 END) > 0")
          .arg(noClaim);
  CopyToWorkTable(QueryFirst, TableNo1OfToday_01, BMFirst, QStringLiteral("~No1OfToday_01.db"), sql,
                  [&](TQuery& q) { SetSheetRangeParams(q, 0, 9999, StartDate, EndDate); });
  TableNo1OfToday_01.Close();
}
