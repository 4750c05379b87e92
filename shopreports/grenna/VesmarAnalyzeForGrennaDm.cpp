/*
 * Copies slips and technique lines of whole months into two work tables and builds SQL conditions
 * for lists of category IDs. MakePreTables runs both copies through the same query and batch move,
 * with one date range bound to each. The two category functions belong together: the first writes
 * numbered parameters into a statement, the second fills them once the query holds that statement.
 */
#include "shopreports/grenna/VesmarAnalyzeForGrennaDm.h"

#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "reports/VesmarOriginalSheet.h"

#include <QStringList>

TDModuleGrenna::TDModuleGrenna()
    : QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))),
      TableGrennaPre_1(AddComponent<TTable>(QStringLiteral("TableGrennaPre_1"))),
      QueryTotal(AddComponent<TQuery>(QStringLiteral("QueryTotal"))),
      QueryReturn(AddComponent<TQuery>(QStringLiteral("QueryReturn"))),
      QueryCustomerTypeCount(AddComponent<TQuery>(QStringLiteral("QueryCustomerTypeCount"))),
      QueryNamed(AddComponent<TQuery>(QStringLiteral("QueryNamed"))),
      TableGrennaPre_2(AddComponent<TTable>(QStringLiteral("TableGrennaPre_2"))),
      QueryTechType(AddComponent<TQuery>(QStringLiteral("QueryTechType"))),
      QueryCustomerType(AddComponent<TQuery>(QStringLiteral("QueryCustomerType"))) {
  BM_Pre.Mode = TBatchMode::batCopy;
  BM_Pre.Source = &QueryTool;
  BM_Pre.Destination = &TableGrennaPre_1;
}

TDModuleGrenna* GetDModuleGrenna() { return GetDataModuleInstance<TDModuleGrenna>(); }

// Widens the dates to full months before copying: 15 January to 3 March becomes 1 January 0:00 to
// the end of 31 March. The end of the day matters for rows that carry a time on the last date.
void TDModuleGrenna::MakePreTables(TDateTime StartDate, TDateTime EndDate) {
  const TDateTime start = StartOfTheMonth(StartDate);
  const TDateTime end = EndOfTheDay(EndOfTheMonth(EndDate));
  const auto bind = [&](TQuery& q) {
    q.ParamByName(QStringLiteral("START")).SetAsDateTime(start);
    q.ParamByName(QStringLiteral("END")).SetAsDateTime(end);
  };
  // Builds twelve flag columns, LC_01 to LC_12, with the number padded to two digits to match the
  // field names. An empty field fails the comparison and gives 0. Each piece ends in a comma, so
  // the text must be followed by another column, as it is below.
  QString large;
  for (int i = 1; i <= 12; ++i)
    large += QStringLiteral("CASE WHEN R.LargeTechCategory_%1<>0 THEN 1 ELSE 0 END AS LC_%1, ")
                 .arg(i, 2, 10, QLatin1Char('0'));
  CopyToWorkTable(
      QueryTool, TableGrennaPre_1, BM_Pre, QStringLiteral("~GrennaPre_1.db"),
      QStringLiteral(
          "SELECT R.ShopID, R.SlipID, R.\"Date\", EXTRACT(YEAR FROM R.\"Date\") AS Y, "
          "EXTRACT(MONTH FROM R.\"Date\") AS M, CASE WHEN R.TechCount<>0 THEN 1 ELSE 0 END AS Tech, "
          "R.TechSalesWithoutTax, R.ItemSalesWithoutTax, R.Tax, R.TotalSalesWithoutTax, "
          "CASE WHEN R.CustomerTypeID=1 THEN 1 ELSE 0 END AS New, "
          "CASE WHEN R.CustomerTypeID=2 THEN 1 ELSE 0 END AS Ret, "
          "CASE WHEN R.CustomerTypeID=3 THEN 1 ELSE 0 END AS Fix, "
          "CASE WHEN R.IsShopCustomer=TRUE THEN 0 ELSE 1 END AS NotShopCustomer, ") +
          large +
          QStringLiteral(
              "R.CustomerTypeID, R.StaffID, R.NamedStaffID, "
              "CASE WHEN R.NamedStaffID<>0 THEN 1 ELSE 0 END AS NamedCnt "
              "FROM \"Slip_R.db\" R WHERE R.\"Date\" BETWEEN :START AND :END "
              "AND (R.IsClaim IS NULL OR R.IsClaim=FALSE)"),
      bind);
  CopyToWorkTable(QueryTool, TableGrennaPre_2, BM_Pre, QStringLiteral("~GrennaPre_2.db"),
                  QStringLiteral("SELECT T.ShopID, T.SlipID, T.\"No\", T.\"Date\", EXTRACT(YEAR FROM T.\"Date\") AS Y, "
                                 "EXTRACT(MONTH FROM T.\"Date\") AS M, T.LargeCategoryID, T.CategoryID, T.VisitTypeID, "
                                 "T.TechID, T.Price, T.Off, T.SalesWithoutTax, T.Tax, T.SalesWithTax, T.StaffID "
                                 "FROM \"Slip_T.db\" T WHERE T.\"Date\" BETWEEN :START AND :END"),
                  bind);
  // Puts the destination back to the table the constructor chose, now that the second copy has
  // worked with TableGrennaPre_2.
  BM_Pre.Destination = &TableGrennaPre_1;
}

QString GrennaCategoryCondition(const QString& field, const QList<int>& ids) {
  // An empty IN list is not valid SQL, so a condition that is false for every row takes its place.
  if (ids.isEmpty()) return QStringLiteral("(1=0)");
  QStringList marks;
  // The IDs 4 and 9 on T.CategoryID give "(T.CategoryID IN (:CAT0,:CAT1))"; the values themselves
  // stay out of the text.
  for (int i = 0; i < ids.size(); ++i) marks << QStringLiteral(":CAT%1").arg(i);
  return QStringLiteral("(%1 IN (%2))").arg(field, marks.join(u','));
}

// Needs the same list, or one of equal length, that made the condition, since the parameters are
// found by position. For an empty list it binds nothing, which fits a condition without
// parameters.
void BindGrennaCategories(TQuery& query, const QList<int>& ids) {
  for (int i = 0; i < ids.size(); ++i) query.ParamByName(QStringLiteral("CAT%1").arg(i)).SetAsInteger(ids[i]);
}
