/*
 * Copies the slips and the technique lines of a span of months into two work tables through one
 * shared query and batch mover. The constructor creates the components and wires the mover, and
 * MakePreTables then runs one SELECT per work table. Both SELECTs get the same START and END, so
 * the two tables cover the same days.
 */
#include "shopreports/queno/VesmarAnalyzeForQUENODm.h"

#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "reports/VesmarOriginalSheet.h"

TDModuleQUENO::TDModuleQUENO()
    : QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))),
      TableQUENO_Pre_1(AddComponent<TTable>(QStringLiteral("TableQUENO_Pre_1"))),
      QueryTotal(AddComponent<TQuery>(QStringLiteral("QueryTotal"))),
      QueryStaff(AddComponent<TQuery>(QStringLiteral("QueryStaff"))),
      TableQUENO_Pre_2(AddComponent<TTable>(QStringLiteral("TableQUENO_Pre_2"))),
      QueryTech(AddComponent<TQuery>(QStringLiteral("QueryTech"))),
      QueryCustomerCount(AddComponent<TQuery>(QStringLiteral("QueryCustomerCount"))),
      QueryReturn(AddComponent<TQuery>(QStringLiteral("QueryReturn"))) {
  // The mover keeps the addresses of its source and destination, so both components must exist
  // before this point; the initializer list has made them.
  BM_Pre.Mode = TBatchMode::batCopy;
  BM_Pre.Source = &QueryTool;
  BM_Pre.Destination = &TableQUENO_Pre_1;
}

TDModuleQUENO* GetDModuleQUENO() { return GetDataModuleInstance<TDModuleQUENO>(); }

void TDModuleQUENO::MakePreTables(TDateTime FromDate, TDateTime ToDate) {
  // Whole days: the last day's slips belong to the period whatever their time.
  const TDateTime start = StartOfTheMonth(FromDate);
  // A range from 15 March to 10 May is widened to run from the start of 1 March to the end of 31
  // May.
  const TDateTime end = EndOfTheDay(EndOfTheMonth(ToDate));
  const auto bind = [&](TQuery& q) {
    q.ParamByName(QStringLiteral("START")).SetAsDateTime(start);
    q.ParamByName(QStringLiteral("END")).SetAsDateTime(end);
  };
  QString large;
  // Builds twelve flag columns, with the number padded to two digits to match the field names: i =
  // 3 turns LargeTechCategory_03 into LC_03. Each piece ends in a comma because further columns
  // follow in the SELECT.
  for (int i = 1; i <= 12; ++i)
    large += QStringLiteral("CASE WHEN R.LargeTechCategory_%1<>0 THEN 1 ELSE 0 END AS LC_%1, ")
                 .arg(i, 2, 10, QLatin1Char('0'));
  CopyToWorkTable(
      QueryTool, TableQUENO_Pre_1, BM_Pre, QStringLiteral("~QUENO_Pre_1.db"),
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
  CopyToWorkTable(QueryTool, TableQUENO_Pre_2, BM_Pre, QStringLiteral("~QUENO_Pre_2.db"),
                  QStringLiteral("SELECT T.ShopID, T.SlipID, T.\"No\", T.\"Date\", EXTRACT(YEAR FROM T.\"Date\") AS Y, "
                                 "EXTRACT(MONTH FROM T.\"Date\") AS M, T.LargeCategoryID, T.CategoryID, T.VisitTypeID, "
                                 "T.TechID, T.Price, T.Off, T.SalesWithoutTax, T.Tax, T.SalesWithTax, T.StaffID "
                                 "FROM \"Slip_T.db\" T WHERE T.\"Date\" BETWEEN :START AND :END"),
                  bind);
  // Leaves the mover with the destination the constructor gave it, whichever table was filled
  // last.
  BM_Pre.Destination = &TableQUENO_Pre_1;
}
