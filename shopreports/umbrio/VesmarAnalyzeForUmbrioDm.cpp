/*
 * Prepares the settled slips of whole months as a work table with 0/1 flags, so that later queries
 * can simply sum them. The constructor links the query, the table and the batch move once, and
 * MakePreTable then runs the copy through them. The module is shared, so its queries are too.
 */
#include "shopreports/umbrio/VesmarAnalyzeForUmbrioDm.h"

#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "reports/VesmarOriginalSheet.h"

TDModuleUmbrio::TDModuleUmbrio()
    : QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))),
      TableUmbrioPre_1(AddComponent<TTable>(QStringLiteral("TableUmbrioPre_1"))),
      QueryTotal(AddComponent<TQuery>(QStringLiteral("QueryTotal"))),
      QueryReturn(AddComponent<TQuery>(QStringLiteral("QueryReturn"))),
      QueryCustomerTypeCount(AddComponent<TQuery>(QStringLiteral("QueryCustomerTypeCount"))) {
  // The move keeps pointers to components of this module and must not be used after the module is
  // gone.
  BM_Pre.Mode = TBatchMode::batCopy;
  BM_Pre.Source = &QueryTool;
  BM_Pre.Destination = &TableUmbrioPre_1;
}

TDModuleUmbrio* GetDModuleUmbrio() { return GetDataModuleInstance<TDModuleUmbrio>(); }

// Widens the dates to whole months: 15 March to 10 May 2024 copies 1 March to 31 May. The upper
// bound is the end of that day, because BETWEEN would otherwise drop slips timed later on 31 May.
// A null IsClaim needs its own test, since NULL=FALSE is not true in SQL.
void TDModuleUmbrio::MakePreTable(TDateTime StartDate, TDateTime EndDate) {
  const TDateTime start = StartOfTheMonth(StartDate);
  const TDateTime end = EndOfTheDay(EndOfTheMonth(EndDate));
  CopyToWorkTable(
      QueryTool, TableUmbrioPre_1, BM_Pre, QStringLiteral("~UmbrioPre_1.db"),
      QStringLiteral(
          "SELECT R.ShopID, R.SlipID, R.\"Date\", EXTRACT(YEAR FROM R.\"Date\") AS Y, "
          "EXTRACT(MONTH FROM R.\"Date\") AS M, CASE WHEN R.TechCount<>0 THEN 1 ELSE 0 END AS Tech, "
          "CASE WHEN R.Sexuality=1 THEN 1 ELSE 0 END AS Female, "
          "CASE WHEN R.Sexuality=1 THEN 0 ELSE 1 END AS Male, "
          "R.TechSalesWithoutTax, R.ItemSalesWithoutTax, R.Tax, R.TotalSalesWithoutTax, "
          "CASE WHEN R.CustomerTypeID=1 THEN 1 ELSE 0 END AS New, "
          "CASE WHEN R.CustomerTypeID=2 THEN 1 ELSE 0 END AS Ret, "
          "CASE WHEN R.CustomerTypeID=3 THEN 1 ELSE 0 END AS Fix, "
          "CASE WHEN R.IsShopCustomer=TRUE THEN 0 ELSE 1 END AS NotShopCustomer, "
          "CASE WHEN R.LargeTechCategory_01<>0 THEN 1 ELSE 0 END AS Cut, "
          "CASE WHEN R.LargeTechCategory_02<>0 THEN 1 ELSE 0 END AS Color, "
          "CASE WHEN R.LargeTechCategory_03<>0 THEN 1 ELSE 0 END AS Perm, "
          "CASE WHEN R.LargeTechCategory_04<>0 THEN 1 ELSE 0 END AS Treatment, "
          "CASE WHEN R.LargeTechCategory_02<>0 AND R.LargeTechCategory_03<>0 THEN 1 ELSE 0 END AS PandC "
          "FROM \"Slip_R.db\" R WHERE R.\"Date\" BETWEEN :START AND :END "
          "AND (R.IsClaim IS NULL OR R.IsClaim=FALSE)"),
      [&](TQuery& q) {
        q.ParamByName(QStringLiteral("START")).SetAsDateTime(start);
        q.ParamByName(QStringLiteral("END")).SetAsDateTime(end);
      });
}
