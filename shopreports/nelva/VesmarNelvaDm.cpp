/*
 * Gathers a period's ranking figures from the approach slips into a work table, and replaces a
 * month of stored points. The ranking comes from three grouped passes over "Slip_AP.db"; each
 * hands its results to PostRankingRow, which merges them into one row per staff member. The SQL
 * statements all share QueryTool, so a method closes it before setting new text and leaves it
 * closed through a TDataSetCloser. BuildMonthRanking and SaveMonthPoints each write inside a
 * transaction that takes effect only when Commit is reached.
 */
#include "shopreports/nelva/VesmarNelvaDm.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"

#include <exception>

const QString TDModuleNelva::RankingTableName = QStringLiteral("~Ranking_Tvq.db");
const QString TDModuleNelva::PointTableName = QStringLiteral("tikibrz.db");

TDModuleNelva::TDModuleNelva()
    : TableRanking(AddComponent<TTable>(QStringLiteral("TableRanking"))),
      QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))),
      TablePoint(AddComponent<TTable>(QStringLiteral("TablePoint"))) {
  TableRanking.SetTableName(RankingTableName);
  TablePoint.SetTableName(PointTableName);
}

TDModuleNelva* GetDModuleNelva() { return GetDataModuleInstance<TDModuleNelva>(); }

void TDModuleNelva::CreateRankingTable() {
  // The component is kept between calls, so the table is closed before it is made anew and the old
  // field and index definitions are cleared; otherwise a second call would add the same fields
  // again.
  TableRanking.Close();
  TableRanking.SetTableName(RankingTableName);
  TFieldDefs& defs = TableRanking.FieldDefs();
  defs.Clear();
  defs.AddParadox(QStringLiteral("ID"), QStringLiteral("S"));
  defs.AddParadox(QStringLiteral("担当者名"), QStringLiteral("A40"));
  defs.AddParadox(QStringLiteral("店舗名"), QStringLiteral("A40"));
  defs.AddParadox(QStringLiteral("カラーAP"), QStringLiteral("I"));
  defs.AddParadox(QStringLiteral("トリートメントAP"), QStringLiteral("I"));
  defs.AddParadox(QStringLiteral("店販売上"), QStringLiteral("$"));
  TableRanking.IndexDefs().Clear();
  // The primary key on ID holds the table to one row per staff member, which the lookup in
  // PostRankingRow relies on.
  TableRanking.IndexDefs().Add(QStringLiteral("Primary"), QStringLiteral("ID"), ixPrimary);
  TableRanking.CreateTable();
}

// The staff member's row found by "ID" (edited) or appended, named when the staff list
// knows the ID, the step's field set and posted. A row that cannot be posted is cancelled
// and left out; the error log keeps why.
void TDModuleNelva::PostRankingRow(int staffID, const QString& field, const QVariant& value) {
  try {
    // A later pass edits the row an earlier pass made, so the other figures stay. With 3 colour
    // and 2 treatment approaches, staff member 7 is appended with カラーAP 3, then found again and
    // given トリートメントAP 2.
    if (TableRanking.Locate(QStringLiteral("ID"), staffID))
      TableRanking.Edit();
    else
      TableRanking.Append();
    TableRanking.FieldByName(QStringLiteral("ID")).SetAsInteger(staffID);
    if (const TStaff* staff = AllStaffList ? AllStaffList->FindByID(staffID) : nullptr)
      TableRanking.FieldByName(QStringLiteral("担当者名")).SetAsString(staff->GetFullName());
    TableRanking.FieldByName(field).SetValue(value);
    TableRanking.Post();
  } catch (const std::exception& error) {
    // Cancel drops the half-written edit or append, so the next staff member starts without a
    // pending row. The error is not passed on, and the pass continues.
    TableRanking.Cancel();
    AddErrorLogLine(QStringLiteral("ランキングの行を書けませんでした（スタッフ %1）: %2").arg(staffID).arg(ErrorLogText(error)));
  }
}

void TDModuleNelva::AddRankingCounts(int largeCategory, const QString& field, TDateTime startDate,
                                     TDateTime endDate) {
  TDataSetCloser closer(QueryTool);
  QueryTool.Close();
  // The test on LargeCategoryID stands in the WHERE clause: a slip row that finds no category has
  // NULL there, fails the comparison and drops out despite the outer join.
  QueryTool.SetSQLText(QStringLiteral(
      "SELECT AP.StaffID, COUNT(AP.SlipID) AS CNT FROM \"Slip_AP.db\" AP "
      "LEFT OUTER JOIN \"Cate_T.db\" C ON (AP.CategoryID = C.CategoryID) "
      "WHERE (AP.ItemType = 0) AND (AP.\"Date\" BETWEEN :START AND :END) AND (C.LargeCategoryID = :LARGECATEGORY) "
      "GROUP BY AP.StaffID"));
  QueryTool.ParamByName(QStringLiteral("LARGECATEGORY")).SetAsInteger(largeCategory);
  QueryTool.ParamByName(QStringLiteral("START")).SetAsDate(startDate);
  QueryTool.ParamByName(QStringLiteral("END")).SetAsDate(endDate);
  QueryTool.Open();
  for (; !QueryTool.Eof(); QueryTool.Next())
    PostRankingRow(QueryTool.FieldByName(QStringLiteral("StaffID")).AsInteger(), field,
                   QueryTool.FieldByName(QStringLiteral("CNT")).AsInteger());
}

void TDModuleNelva::AddRankingSales(TDateTime startDate, TDateTime endDate) {
  TDataSetCloser closer(QueryTool);
  QueryTool.Close();
  QueryTool.SetSQLText(QStringLiteral(
      "SELECT AP.StaffID, SUM(AP.ApSales) AS ApSales FROM \"Slip_AP.db\" AP "
      "WHERE (AP.ItemType = 1) AND (AP.\"Date\" BETWEEN :START AND :END) GROUP BY AP.StaffID"));
  QueryTool.ParamByName(QStringLiteral("START")).SetAsDate(startDate);
  QueryTool.ParamByName(QStringLiteral("END")).SetAsDate(endDate);
  QueryTool.Open();
  for (; !QueryTool.Eof(); QueryTool.Next()) {
    // The sum is read as Currency and becomes a double only for the QVariant that PostRankingRow
    // takes.
    const Currency sales = QueryTool.FieldByName(QStringLiteral("ApSales")).AsCurrency();
    PostRankingRow(QueryTool.FieldByName(QStringLiteral("StaffID")).AsInteger(), QStringLiteral("店販売上"),
                   QVariant::fromValue(sales.ToDouble()));
  }
}

void TDModuleNelva::BuildMonthRanking(TDateTime startDate, TDateTime endDate) {
  TDataSetCloser closeTable(TableRanking);
  // The table is made before the transaction starts, so a failing pass undoes the posted rows but
  // not the new table. The passes may run in any order, since each one edits or appends as needed.
  CreateRankingTable();
  TableRanking.Open();
  TDbTransaction transaction(Session(), TDbSession::TWrites::WorkTablesOnly);
  AddRankingCounts(ColorLargeCategory, QStringLiteral("カラーAP"), startDate, endDate);
  AddRankingCounts(TreatmentLargeCategory, QStringLiteral("トリートメントAP"), startDate, endDate);
  AddRankingSales(startDate, endDate);
  transaction.Commit();
}

// Opens no transaction of its own; within SaveMonthPoints it belongs to the one started there, so
// the deleted rows come back if a later step fails.
void TDModuleNelva::DeleteMonthPoints(int year, int month) {
  TDataSetCloser closer(QueryTool);
  QueryTool.Close();
  QueryTool.SetSQLText(QStringLiteral("DELETE FROM \"tikibrz.db\" WHERE (\"Year\" = :YEAR) AND (\"Month\" = :MONTH)"));
  QueryTool.ParamByName(QStringLiteral("YEAR")).SetAsInteger(year);
  QueryTool.ParamByName(QStringLiteral("MONTH")).SetAsInteger(month);
  QueryTool.ExecSQL();
}

void TDModuleNelva::SaveMonthPoints(int year, int month, const std::vector<TNelvaPointRow>& rows) {
  // Declared before the table's closer and so destroyed after it: on an exception the table is
  // closed first, then the transaction rolls back. An empty list of rows is valid and leaves the
  // month without rows.
  TDbTransaction transaction(Session());
  DeleteMonthPoints(year, month);
  TDataSetCloser closeTable(TablePoint);
  TablePoint.Close();
  TablePoint.SetTableName(PointTableName);
  TablePoint.Open();
  for (const TNelvaPointRow& row : rows) {
    if (row.StaffID <= 0) continue;
    // The month's rows were deleted above, so every row is a new one; a second entry of
    // one staff member replaces the first, as the original's locate did.
    if (TablePoint.Locate(QStringLiteral("Year;Month;StaffID"), QVariantList{year, month, row.StaffID}))
      TablePoint.Edit();
    else
      TablePoint.Append();
    TablePoint.FieldByName(QStringLiteral("Year")).SetAsInteger(year);
    TablePoint.FieldByName(QStringLiteral("Month")).SetAsInteger(month);
    TablePoint.FieldByName(QStringLiteral("StaffID")).SetAsInteger(row.StaffID);
    TablePoint.FieldByName(QStringLiteral("ShopID")).SetAsInteger(row.ShopID);
    TablePoint.FieldByName(QStringLiteral("Enabled")).SetAsBoolean(true);
    TablePoint.FieldByName(QStringLiteral("ColorAP")).SetAsInteger(row.ColorAP);
    TablePoint.FieldByName(QStringLiteral("TenpanSales")).SetAsInteger(row.TenpanSales);
    TablePoint.FieldByName(QStringLiteral("AGAP")).SetAsInteger(row.AGAP);
    TablePoint.FieldByName(QStringLiteral("Kaikin")).SetAsInteger(row.Kaikin);
    // Widening the first operand makes each addition 64-bit, so the sum itself cannot overflow an
    // int. Points 1, 1, 0 and 1 give 3.
    TablePoint.FieldByName(QStringLiteral("AddPoint"))
        .SetAsInteger(int64_t{row.ColorAP} + row.TenpanSales + row.AGAP + row.Kaikin);
    TablePoint.Post();  // a failure cancels the row (the closer) and rolls the month back
  }
  transaction.Commit();
}
