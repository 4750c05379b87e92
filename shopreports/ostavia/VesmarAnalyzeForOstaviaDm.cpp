/*
 * Works out technique and retail figures per staff member for a period, over every shop, in two
 * stages. MakeWorkTables first copies the visit counts of the customers and then the visit lines
 * of the period, each line carrying its customer's count. LoadFigures sums those lines by staff
 * member, sorting them by count, nomination and previous staff member, and adds the sums of
 * "Slip_AP.db". Its first four statements have no date condition and take the lines as they stand,
 * so MakeWorkTables must run before it with the same dates. The bands that group the counts sit in
 * a small table that is created once and then kept.
 */
#include "shopreports/ostavia/VesmarAnalyzeForOstaviaDm.h"

#include "platform/db/DbError.h"
#include "reports/VesmarOriginalSheet.h"

namespace {

// The statements below spell these three table names out in their SQL, so a name changed here must
// be changed there too.
const QString kCountDef = QStringLiteral("~Cnt_def.DB");
const QString kCounts = QStringLiteral("~c_cnt.db");
const QString kLines = QStringLiteral("~v_c.db");

// A visit whose claim flag is empty (rows older than the flag) is no claim, as in the analyses.
const QString kOstaviaNoClaim = QStringLiteral("(V.IsClaim IS NULL OR V.IsClaim = FALSE)");

// The statements of this module have no shop parameter; 0 to 9999 only fills the shop arguments of
// the shared helper.
void OstaviaSetPeriod(TQuery& q, TDateTime start, TDateTime end) { SetSheetRangeParams(q, 0, 9999, start, end); }

// Runs the statement and hands every row to read; the query is closed on every way out.
void OstaviaReadRows(TQuery& q, const QString& sql, TDateTime start, TDateTime end, const std::function<void(TQuery&)>& read) {
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(sql);
  // The parameters come from the statement text, so they can be set only after the SQL.
  OstaviaSetPeriod(q, start, end);
  q.Open();
  for (; !q.Eof(); q.Next()) read(q);
}

// Found says that the statement returned a row for the staff member, not that there is an amount:
// it is set even when count and sales are 0.
TOstaviaFigure OstaviaFigureOf(TQuery& q, const char* count, const char* sales) {
  TOstaviaFigure f;
  f.Found = true;
  f.Count = q.FieldByName(QString::fromLatin1(count)).AsInteger();
  f.Sales = q.FieldByName(QString::fromLatin1(sales)).AsCurrency();
  return f;
}

}  // namespace

TDModuleAnalyzeForOstavia::TDModuleAnalyzeForOstavia()
    : QueryMakePre(AddComponent<TQuery>(QStringLiteral("QueryMakePre"))),
      TablePre(AddComponent<TTable>(QStringLiteral("TablePre"))),
      QueryAnalyze1(AddComponent<TQuery>(QStringLiteral("QueryAnalyze1"))),
      QueryAnalyze2(AddComponent<TQuery>(QStringLiteral("QueryAnalyze2"))),
      QueryAnalyze3(AddComponent<TQuery>(QStringLiteral("QueryAnalyze3"))),
      QueryAnalyze4(AddComponent<TQuery>(QStringLiteral("QueryAnalyze4"))),
      QueryAnalyze5(AddComponent<TQuery>(QStringLiteral("QueryAnalyze5"))),
      TableCnt_def(AddComponent<TTable>(QStringLiteral("TableCnt_def"))),
      QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))) {
  // batCopy creates the destination from the columns of the query, so neither work table needs
  // field definitions of its own.
  BMMakePre.Mode = TBatchMode::batCopy;
  BMMakePre.Source = &QueryMakePre;
  BMMakePre.Destination = &TablePre;
  TablePre.SetTableName(kCounts);
  TableCnt_def.SetTableName(kCountDef);
}

TDModuleAnalyzeForOstavia* GetDModuleAnalyzeForOstavia() {
  return GetDataModuleInstance<TDModuleAnalyzeForOstavia>();
}

void TDModuleAnalyzeForOstavia::DataModuleCreate() {
  TDModuleCustom::DataModuleCreate();
  EnsureCountDefTable();
}

// Creates the bands only when the table is missing. An existing table keeps its rows, so its
// limits need not be the ones written here.
void TDModuleAnalyzeForOstavia::EnsureCountDefTable() {
  TableCnt_def.Close();
  if (TableCnt_def.Exists()) return;
  TableCnt_def.FieldDefs().Clear();
  TableCnt_def.IndexDefs().Clear();
  TableCnt_def.FieldDefs().AddParadox(QStringLiteral("CountID"), QStringLiteral("S"));
  TableCnt_def.FieldDefs().AddParadox(QStringLiteral("Caption"), QStringLiteral("A20"));
  TableCnt_def.FieldDefs().AddParadox(QStringLiteral("Status"), QStringLiteral("S"));
  TableCnt_def.FieldDefs().AddParadox(QStringLiteral("MinCount"), QStringLiteral("S"));
  TableCnt_def.FieldDefs().AddParadox(QStringLiteral("MaxCount"), QStringLiteral("S"));
  TableCnt_def.IndexDefs().Add(QString(), QStringLiteral("CountID"), ixPrimary);
  TableCnt_def.CreateTable();
  TDataSetCloser closer(TableCnt_def);
  TableCnt_def.Open();
  // Bands 1 to 4 match exactly one count each, and band 5 takes 5 to 9999. The ranges must not
  // overlap: LoadFigures joins with BETWEEN, and a count lying in two bands would be summed in
  // both.
  for (int n = 1; n <= 5; ++n) {
    try {
      TableCnt_def.Append();
      TableCnt_def.FieldByName(QStringLiteral("CountID")).SetAsInteger(n);
      TableCnt_def.FieldByName(QStringLiteral("Caption"))
          .SetAsString(QString::number(n) + (n < 5 ? QStringLiteral("回目") : QStringLiteral("回目以上")));
      TableCnt_def.FieldByName(QStringLiteral("Status")).SetAsInteger(0);
      TableCnt_def.FieldByName(QStringLiteral("MinCount")).SetAsInteger(n);
      TableCnt_def.FieldByName(QStringLiteral("MaxCount")).SetAsInteger(n < 5 ? n : 9999);
      TableCnt_def.Post();
    } catch (const EDatabaseError&) {
      TableCnt_def.Cancel();  // the next band still goes in
    }
  }
}

void TDModuleAnalyzeForOstavia::MakeWorkTables(TDateTime startDate, TDateTime endDate) {
  // Checked again because the table may have gone since the module was created, and LoadFigures
  // joins it.
  EnsureCountDefTable();
  // The count statement uses only :END, so it counts from the earliest stored visit, not from the
  // start date. Each line of a customer then gets the total at the end of the period: if the third
  // and fourth visit of one type in one shop both fall in the period, both lines carry CNT 4.
  const auto period = [=](TQuery& q) { OstaviaSetPeriod(q, startDate, endDate); };
  // The count of a customer is taken per shop and per customer (its own shop and number).
  CopyToWorkTable(QueryMakePre, TablePre, BMMakePre, kCounts,
                  QStringLiteral("SELECT V.ShopID, V.CustomerShopID, V.CustomerID, V.VisitTypeID, COUNT(V.SlipID) AS CNT "
                                 "FROM \"Slip_V.db\" V WHERE (V.\"Date\" <= :END) AND %1 "
                                 "AND (V.IsShopCustomer IS NULL OR V.IsShopCustomer = FALSE) "
                                 "GROUP BY V.ShopID, V.CustomerShopID, V.CustomerID, V.VisitTypeID")
                      .arg(kOstaviaNoClaim),
                  period);
  // TablePre is used for both work tables, so this key must be added before the next copy. Being
  // unique, it also ensures that the join below finds at most one count per line and doubles no
  // sales.
  TablePre.AddIndex(QString(), QStringLiteral("ShopID;CustomerShopID;CustomerID;VisitTypeID"), ixPrimary);
  // The outer join keeps the shop customer's visits, which have no count, with CNT empty. IsTech
  // and IsItem are 1 or empty so that SUM counts them; IsNamed and IsSame are 1 or 0 so that the
  // NOT in LoadFigures never meets an empty value. The Slip sales are those of the whole slip and
  // repeat on each of its visit types, so they must not be summed over the lines.
  CopyToWorkTable(
      QueryMakePre, TablePre, BMMakePre, kLines,
      QStringLiteral(
          "SELECT V.*, "
          "CASE WHEN V.TechSalesWithoutTax IS NOT NULL AND V.TechSalesWithoutTax <> 0 THEN 1 ELSE NULL END AS IsTech, "
          "CASE WHEN V.ItemSalesWithoutTax IS NOT NULL AND V.ItemSalesWithoutTax <> 0 THEN 1 ELSE NULL END AS IsItem, "
          "C.CNT, "
          "CASE WHEN V.NamedStaffID IS NOT NULL AND V.NamedStaffID <> 0 THEN 1 ELSE 0 END AS IsNamed, "
          "CASE WHEN V.StaffID IS NOT NULL AND V.LastStaffID IS NOT NULL AND V.StaffID = V.LastStaffID "
          "THEN 1 ELSE 0 END AS IsSame, "
          "R.TechSalesWithoutTax AS SlipTechSales, R.ItemSalesWithoutTax AS SlipItemSales, "
          "R.TotalSalesWithoutTax AS SlipTotalSales "
          "FROM (\"Slip_V.db\" V INNER JOIN \"Slip_R.db\" R ON (V.ShopID = R.ShopID AND V.SlipID = R.SlipID)) "
          "LEFT OUTER JOIN \"~c_cnt.db\" C ON (V.ShopID = C.ShopID AND V.VisitTypeID = C.VisitTypeID "
          "AND V.CustomerShopID = C.CustomerShopID AND V.CustomerID = C.CustomerID) "
          "WHERE (V.\"Date\" BETWEEN :START AND :END) AND %1")
          .arg(kOstaviaNoClaim),
      period);
  TablePre.AddIndex(QString(), QStringLiteral("ShopID;SlipID;VisitTypeID"), ixPrimary);
}

std::map<int, TOstaviaStaffFigures> TDModuleAnalyzeForOstavia::LoadFigures(TDateTime startDate, TDateTime endDate) {
  std::map<int, TOstaviaStaffFigures> figures;
  const auto staffOf = [&figures](TQuery& q) -> TOstaviaStaffFigures& {
    // The map entry is made on first access, so a staff member found by just one statement still
    // gets an entry, its other figures left at their defaults.
    return figures[q.FieldByName(QStringLiteral("StaffID")).AsInteger()];
  };
  OstaviaReadRows(QueryAnalyze1,
           QStringLiteral("SELECT V.StaffID, SUM(V.IsTech) AS TechCount, SUM(V.IsItem) AS ItemCount, "
                          "SUM(V.TechSalesWithoutTax) AS TechSales, SUM(V.ItemSalesWithoutTax) AS ItemSales "
                          "FROM \"~v_c.db\" V GROUP BY V.StaffID"),
           startDate, endDate, [&](TQuery& q) {
             TOstaviaStaffFigures& f = staffOf(q);
             f.Tech = OstaviaFigureOf(q, "TechCount", "TechSales");
             f.Item = OstaviaFigureOf(q, "ItemCount", "ItemSales");
           });
  // Takes the lines with a nomination whose staff member is also the customer's last one, split by
  // band. Lines without a count match no band.
  OstaviaReadRows(QueryAnalyze2,
           QStringLiteral("SELECT V.StaffID, D.CountID, SUM(V.IsTech) AS Cnt, SUM(V.TechSalesWithoutTax) AS Sales "
                          "FROM \"~v_c.db\" V, \"~Cnt_def.db\" D WHERE (V.IsNamed = 1) AND (V.IsSame = 1) "
                          "AND (V.CNT BETWEEN D.MinCount AND D.MaxCount) GROUP BY V.StaffID, D.CountID"),
           startDate, endDate, [&](TQuery& q) {
             const int band = q.FieldByName(QStringLiteral("CountID")).AsInteger();
             // Band 1 is dropped because lines with a count of 1 are already summed as new or
             // introduced by the next statement. The check also keeps other CountIDs of the table
             // away from the Bands index.
             if (band >= 2 && band <= 5) staffOf(q).Bands[band] = OstaviaFigureOf(q, "Cnt", "Sales");
           });
  // First visits, nominated or not. The outer join keeps lines whose customer has no master row;
  // they count as not introduced.
  OstaviaReadRows(QueryAnalyze3,
           QStringLiteral("SELECT V.StaffID, SUM(V.IsTech) AS Cnt, SUM(V.TechSalesWithoutTax) AS Sales, "
                          "SUM(CASE WHEN C.IntroducedType IS NOT NULL AND C.IntroducedType <> 0 THEN V.IsTech "
                          "ELSE NULL END) AS IntroducedCount, "
                          "SUM(CASE WHEN C.IntroducedType IS NOT NULL AND C.IntroducedType <> 0 "
                          "THEN V.TechSalesWithoutTax ELSE NULL END) AS IntroducedSales "
                          "FROM \"~v_c.db\" V LEFT OUTER JOIN \"Customer.db\" C "
                          "ON (V.CustomerShopID = C.ShopID AND V.CustomerID = C.CustomerID) "
                          "WHERE (V.CNT <= 1) GROUP BY V.StaffID"),
           startDate, endDate, [&](TQuery& q) {
             TOstaviaStaffFigures& f = staffOf(q);
             const TOstaviaFigure all = OstaviaFigureOf(q, "Cnt", "Sales");
             f.Introduced = OstaviaFigureOf(q, "IntroducedCount", "IntroducedSales");
             // New customers are the rest after the introduced ones: 10 visits with sales of
             // 50000, of which 3 introduced with 18000, leave 7 and 32000.
             f.New = {true, all.Count - f.Introduced.Count, all.Sales - f.Introduced.Sales};
           });
  // Repeat visits that fail the nomination or the same-staff test, together with such lines that
  // have no count. The count condition mirrors the one above, so no line is in both.
  OstaviaReadRows(QueryAnalyze4,
           QStringLiteral("SELECT V.StaffID, SUM(V.IsTech) AS Cnt, SUM(V.TechSalesWithoutTax) AS Sales "
                          "FROM \"~v_c.db\" V WHERE (V.CNT IS NULL OR V.CNT > 1) "
                          "AND NOT (V.IsNamed = 1 AND V.IsSame = 1) GROUP BY V.StaffID"),
           startDate, endDate, [&](TQuery& q) { staffOf(q).Free = OstaviaFigureOf(q, "Cnt", "Sales"); });
  // The one statement that reads a stored table by date instead of the prepared lines. Type 0 goes
  // to technique and type 1 to retail; rows of other types are ignored.
  OstaviaReadRows(QueryAnalyze5,
           QStringLiteral("SELECT A.StaffID, A.ItemType, SUM(A.ApCount) AS ApCount, SUM(A.ApSales) AS ApSales "
                          "FROM \"Slip_AP.db\" A WHERE (A.\"Date\" BETWEEN :START AND :END) "
                          "GROUP BY A.StaffID, A.ItemType"),
           startDate, endDate, [&](TQuery& q) {
             const int type = q.FieldByName(QStringLiteral("ItemType")).AsInteger();
             if (type == 0) staffOf(q).TechAp = OstaviaFigureOf(q, "ApCount", "ApSales");
             if (type == 1) staffOf(q).ItemAp = OstaviaFigureOf(q, "ApCount", "ApSales");
           });
  return figures;
}
