/*
 * Shares the technique sales of each slip category among the staff who worked on it, using three
 * work tables built in a fixed order. The first two hold the sales and the point totals per slip
 * and category, and the third joins both to the work lines to compute each share. An insert then
 * adds the categories that the join left out, so their sales are not lost. Callers run
 * BuildWorkSales first and then read the third table.
 */
#include "shopreports/pelmora/VesmarAnalyzeForPelmoraDm.h"

#include "core/settings/VesmarEnvironments.h"
#include "reports/VesmarOriginalSheet.h"

namespace {

const QString kPelmoraCategorySales = QStringLiteral("~Slip_CategorySales_Pm.db");
const QString kPelmoraWorkTotalPoint = QStringLiteral("~Slip_WorkTotalPoint_Pm.db");
const QString kPelmoraStaffWorkSales = QStringLiteral("~Slip_StaffWorkSales_Pm.db");
// Fits the first two work tables, whose GROUP BY yields one row for each combination of these
// fields.
const QString kPelmoraSlipCategoryKey = QStringLiteral("ShopID;SlipID;CategoryID");

}  // namespace

TDModuleAnalyzeForPelmora::TDModuleAnalyzeForPelmora()
    : QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))),
      QuerySource(AddComponent<TQuery>(QStringLiteral("QuerySource"))),
      TableDest(AddComponent<TTable>(QStringLiteral("TableDest"))) {
  BMTool.Mode = TBatchMode::batCopy;
  BMTool.Source = &QuerySource;
  BMTool.Destination = &TableDest;
}

TDModuleAnalyzeForPelmora* GetDModuleAnalyzeForPelmora() { return GetDataModuleInstance<TDModuleAnalyzeForPelmora>(); }

// Environment must be set before the call, since the choice between master points and line points
// is read from it without a null test.
void TDModuleAnalyzeForPelmora::BuildWorkSales(int StartShopID, int EndShopID, TDateTime StartDate,
                                               TDateTime EndDate) {
  const bool fromMaster = Environment->Original_7.WorkPointFromMaster;
  const auto range = [=](TQuery& q) { SetSheetRangeParams(q, StartShopID, EndShopID, StartDate, EndDate); };
  const QString workRange = QStringLiteral("(W.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
                                           "AND (W.\"Date\" BETWEEN :START AND :END)");
  // Closed first, so that neither dataset still holds a work table while it is made again.
  TableDest.Close();
  QuerySource.Close();
  // Clears the key fields even when a copy throws; otherwise the next use of BMTool would start
  // with a key meant for other tables.
  struct TKeyReset {
    TBatchMove& Move;
    ~TKeyReset() { Move.PrimaryIndexFields.clear(); }
  } keyReset{BMTool};

  BMTool.PrimaryIndexFields = kPelmoraSlipCategoryKey;
  CopyToWorkTable(QuerySource, TableDest, BMTool, kPelmoraCategorySales,
                  QStringLiteral("SELECT T.ShopID, T.SlipID, T.CategoryID, SUM(T.SalesWithoutTax) AS TotalSales, "
                                 "MIN(T.StaffID) AS MainStaffID, MIN(T.\"Date\") AS D FROM \"Slip_T.db\" T "
                                 "WHERE (T.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
                                 "AND (T.\"Date\" BETWEEN :START AND :END) GROUP BY T.ShopID, T.SlipID, T.CategoryID"),
                  range);
  // Both variants return the same column names, so the share query can join the result without
  // knowing where the points came from. They differ in whose category the points are summed under,
  // the master's or the line's.
  CopyToWorkTable(QuerySource, TableDest, BMTool, kPelmoraWorkTotalPoint,
                  fromMaster ? QStringLiteral("SELECT W.ShopID, W.SlipID, M.CategoryID, SUM(M.Point) AS TotalPoint "
                                              "FROM \"Slip_W.db\" W, \"Work.db\" M WHERE (W.WorkID = M.WorkID) AND ") +
                                   workRange + QStringLiteral(" GROUP BY W.ShopID, W.SlipID, M.CategoryID")
                             : QStringLiteral("SELECT W.ShopID, W.SlipID, W.CategoryID, SUM(W.Point) AS TotalPoint "
                                              "FROM \"Slip_W.db\" W WHERE ") +
                                   workRange + QStringLiteral(" GROUP BY W.ShopID, W.SlipID, W.CategoryID"),
                  range);
  // The next table gets no primary key, because several work lines may belong to one slip and
  // category.
  BMTool.PrimaryIndexFields.clear();
  // A category of no points is shared by nobody (the insert below gives it to its main staff
  // member). With the master's points a line counts only where the master's category is the
  // line's own: the totals are the master's categories, and a line of another category would
  // otherwise take a share of a total it is no part of.
  const QString point = fromMaster ? QStringLiteral("M.Point") : QStringLiteral("W.Point");
  // The share is the category's sales times the line's points over the total points. Sales of
  // 9,000 with lines of 2 and 1 points give 9,000 * 2 / 3 = 6,000 and 3,000. The test for a total
  // other than 0 keeps the division valid, and the inner joins drop lines that have no matching
  // sales or point total.
  CopyToWorkTable(QuerySource, TableDest, BMTool, kPelmoraStaffWorkSales,
                  QStringLiteral("SELECT W.*, W.\"Date\" AS D, C1.TotalSales, C2.TotalPoint, "
                                 "C1.TotalSales * %1 / C2.TotalPoint AS StaffSales "
                                 "FROM \"Slip_W.db\" W, \"~Slip_CategorySales_Pm.db\" C1, "
                                 "\"~Slip_WorkTotalPoint_Pm.db\" C2%2 "
                                 "WHERE %3 AND (W.ShopID = C1.ShopID AND W.SlipID = C1.SlipID "
                                 "AND W.CategoryID = C1.CategoryID) AND (W.ShopID = C2.ShopID "
                                 "AND W.SlipID = C2.SlipID AND W.CategoryID = C2.CategoryID) "
                                 "AND (C2.TotalPoint <> 0)%4")
                      .arg(point, fromMaster ? QStringLiteral(", \"Work.db\" M") : QString(), workRange,
                           fromMaster ? QStringLiteral(" AND (W.WorkID = M.WorkID) AND (M.CategoryID = W.CategoryID)")
                                      : QString()),
                  range);
  QueryTool.Close();
  // Needs the finished share table: the outer join with W.SlipID IS NULL picks the slip categories
  // that have no row in it. Sales of 4,000 in category 5 without a share become one line with
  // WorkID 30005. Its 1 point of a total of 1 keeps the share formula true, as 4,000 * 1 / 1 is
  // the whole amount.
  QueryTool.SetSQLText(QStringLiteral(
      "INSERT INTO \"~Slip_StaffWorkSales_Pm.db\" (ShopID, SlipID, WorkID, CategoryID, StaffID, D, Point, Price, "
      "TotalSales, TotalPoint, StaffSales) SELECT S.ShopID, S.SlipID, S.CategoryID + 30000, S.CategoryID, "
      "S.MainStaffID, S.D, 1, S.TotalSales, S.TotalSales, 1, S.TotalSales "
      "FROM \"~Slip_CategorySales_Pm.db\" S LEFT OUTER JOIN \"~Slip_StaffWorkSales_Pm.db\" W "
      "ON (S.ShopID = W.ShopID AND S.SlipID = W.SlipID AND S.CategoryID = W.CategoryID) WHERE W.SlipID IS NULL"));
  QueryTool.ExecSQL();
  // Not unique: one work twice on a slip is two lines of the slip, not a broken sheet.
  TableDest.Close();
  // The index is added last, when both the shared lines and the inserted ones are in the table.
  TableDest.SetTableName(kPelmoraStaffWorkSales);
  TableDest.AddIndex(QStringLiteral("BySlipWork"), QStringLiteral("ShopID;SlipID;WorkID"));
}
