/*
 * Computes statistics over plain lists of numbers and composes the SQL behind the visit-cycle and
 * last-visit work tables. MakeCyclePreTable and MakeLastVisitTables put their statements together
 * and hand them to Build, which drops the old table, binds the shop and date range and runs the
 * copy through the shared QuerySrc, TableDest and BMPre. The second last-visit table is selected
 * from the first, and PlotSQL joins it to the cycle table, so both Make methods have to run before
 * the plot statement is opened.
 */
#include "analyses/data/VesmarCustomerAnalyzeDm.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

// Works in passes: the mean, the squared distances from it, then the mean of the values inside the
// range. Nine values of 10 and one of 100 give Mean 19, Deviation about 28.5 and High about 75.9,
// so the 100 drops out: Corrected is 10 with a CorrectedCount of 9, while Largest stays 100.
TMeasureStats ComputeMeasureStats(const std::vector<double>& values) {
  TMeasureStats s;
  s.Count = static_cast<int>(values.size());
  // Leaving here keeps the division by Count and the dereferenced max_element below from meeting
  // an empty list.
  if (values.empty()) return s;
  double sum = 0;
  for (double v : values) sum += v;
  s.Mean = sum / s.Count;
  // A single value has no sample deviation. Deviation stays 0 and the range shrinks to that one
  // value.
  if (s.Count > 1) {
    double squares = 0;
    for (double v : values) squares += (v - s.Mean) * (v - s.Mean);
    s.Deviation = std::sqrt(squares / (s.Count - 1));
  }
  s.Low = std::max(0.0, s.Mean - 2 * s.Deviation);
  s.High = s.Mean + 2 * s.Deviation;
  for (double v : values)
    if (v >= s.Low && v <= s.High) {
      s.Corrected += v;
      ++s.CorrectedCount;
    }
  // Until this line Corrected holds the sum of the accepted values, not their mean.
  if (s.CorrectedCount > 0) s.Corrected /= s.CorrectedCount;
  s.Largest = *std::max_element(values.begin(), values.end());
  return s;
}

double MeanWithin(const std::vector<double>& values, double low, double high) {
  double sum = 0;
  int n = 0;
  for (double v : values)
    if (v >= low && v <= high) {
      sum += v;
      ++n;
    }
  return n > 0 ? sum / n : 0;
}

// Rounds to the nearest multiple of width rather than down: with width 10, 24 and 25 both land in
// 20 and 35 lands in 40. The width must not be 0.
int HistogramBucket(double value, int width) { return static_cast<int>(Round(value / width)) * width; }

TDModuleCustomerAnalyze::TDModuleCustomerAnalyze()
    : QuerySrc(AddComponent<TQuery>(QStringLiteral("QuerySrc"))),
      TableDest(AddComponent<TTable>(QStringLiteral("TableDest"))),
      QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))) {
  BMPre.Mode = TBatchMode::batCopy;
  BMPre.Source = &QuerySrc;
  BMPre.Destination = &TableDest;
}

TDModuleCustomerAnalyze::~TDModuleCustomerAnalyze() = default;

TDModuleCustomerAnalyze* GetDModuleCustomerAnalyze() { return GetDataModuleInstance<TDModuleCustomerAnalyze>(); }

// The division by CNT-1 relies on the cycle table holding customers with two visits or more: 4
// visits over 90 days give a cycle of 90/3 = 30 days.
QString TDModuleCustomerAnalyze::PlotSQL() {
  return QStringLiteral(
      "SELECT C.TechSales/C.CNT AS AvgSales, C.Span/(C.CNT-1) AS AvgCycle, L.\"Date\", L.StaffID\r\n"
      "FROM \"~cycle_sales_pre.db\" C LEFT OUTER JOIN \"~customer_lv_1.db\" L ON (C.CustomerShopID=L.CustomerShopID "
      "AND C.CustomerID=L.CustomerID)");
}

// The statement passed in must contain all four parameters STARTSHOPID, ENDSHOPID, START and END,
// since they are bound by name whichever table is built.
void TDModuleCustomerAnalyze::Build(const QString& table, const QString& sql, int startShopID, int endShopID,
                                    TDateTime startDate, TDateTime endDate, const QString& indexFields,
                                    bool primary) {
  TDataSetCloser close(QuerySrc);
  QuerySrc.Close();
  TableDest.Close();
  TableDest.SetTableName(table);
  // The table of the last build goes first: when this one fails, nothing stale is read.
  if (TableDest.Exists()) TableDest.DeleteTable();
  QuerySrc.SetSQLText(sql);
  TParams& p = QuerySrc.Params();
  p.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(startShopID);
  p.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(endShopID);
  p.ParamByName(QStringLiteral("START")).SetAsDateTime(startDate);
  p.ParamByName(QStringLiteral("END")).SetAsDateTime(endDate);
  // BMPre is shared by all builds, so the key is set on each one; otherwise the key of an earlier
  // table would carry over to a table whose rows may repeat it.
  BMPre.PrimaryIndexFields = primary ? indexFields : QString();
  BMPre.Execute();
  if (!primary) TableDest.AddIndex(QStringLiteral("Key"), indexFields, 0);
}

void TDModuleCustomerAnalyze::MakeCyclePreTable(int startShopID, int endShopID, TDateTime startDate,
                                                TDateTime endDate, int staffID, int visitTypeID) {
  // Both filters work on the rows before they are grouped, so the two-visit minimum counts
  // matching rows: a customer with three slips, one of them by the chosen staff member, has a
  // count of 1 there and is left out.
  QStringList conditions;
  if (staffID > 0) conditions << QStringLiteral("D.StaffID=%1").arg(staffID);
  if (visitTypeID > 0) conditions << QStringLiteral("VisitTypeID=%1").arg(visitTypeID);
  const QString source = visitTypeID > 0 ? QStringLiteral("\"Slip_V.db\"") : QStringLiteral("\"Slip_R.db\"");
  QString sql = QStringLiteral(
                    "SELECT D.CustomerShopID, D.CustomerID, COUNT(D.SlipID) AS CNT, SUM(D.TechSalesWithoutTax) AS "
                    "TechSales, MIN(D.\"Date\") AS MinDate, MAX(D.\"Date\") AS MaxDate, "
                    "MAX(D.\"Date\")-MIN(D.\"Date\") AS Span, MAX(D.CustomerTypeID) AS CustomerTypeID\r\n"
                    "FROM %1 D\r\n"
                    "WHERE (D.IsClaim IS NULL OR D.IsClaim=false) AND D.IsShopCustomer=false AND D.ShopID BETWEEN :STARTSHOPID AND "
                    ":ENDSHOPID AND D.\"Date\" BETWEEN :START AND :END")
                    .arg(source);
  if (!conditions.isEmpty()) sql += QStringLiteral(" AND ") + conditions.join(QStringLiteral(" AND "));
  sql += QStringLiteral("\r\nGROUP BY D.CustomerShopID, D.CustomerID\r\nHAVING COUNT(D.SlipID)>1");
  Build(QStringLiteral("~cycle_sales_pre.db"), sql, startShopID, endShopID, startDate, endDate,
        QStringLiteral("CustomerShopID;CustomerID"), true);
}

void TDModuleCustomerAnalyze::MakeLastVisitTables(int startShopID, int endShopID, TDateTime startDate,
                                                  TDateTime endDate, int visitTypeID) {
  const bool byType = visitTypeID > 0;
  const QString a = byType ? QStringLiteral("V") : QStringLiteral("R");
  const QString from = byType ? QStringLiteral("\"Slip_V.db\" V") : QStringLiteral("\"Slip_R.db\" R");
  const QString filter = byType ? QStringLiteral(" AND V.VisitTypeID=%1").arg(visitTypeID)
                                : QStringLiteral(" AND (R.IsClaim IS NULL OR R.IsClaim=false)");
  // The same range and filter go into both statements. The second one finds its rows by customer
  // and day, and without them it would also pick up that day's rows from other shops or of other
  // visit types.
  const QString range = QStringLiteral("%1.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND %1.\"Date\" BETWEEN :START AND :END").arg(a);
  Build(QStringLiteral("~customer_lv_0.db"),
        QStringLiteral("SELECT %1.CustomerShopID, %1.CustomerID, MAX(%1.\"Date\") AS D\r\nFROM %2\r\nWHERE %3%4\r\n"
                       "GROUP BY %1.CustomerShopID, %1.CustomerID")
            .arg(a, from, range, filter),
        startShopID, endShopID, startDate, endDate, QStringLiteral("CustomerShopID;CustomerID"), true);
  // Reads the table the first Build has just made, so the two calls cannot change places.
  Build(QStringLiteral("~customer_lv_1.db"),
        QStringLiteral("SELECT %1.CustomerShopID, %1.CustomerID, %5 AS VisitTypeID, %1.\"Date\", %1.StaffID\r\n"
                       "FROM %2, \"~customer_lv_0.db\" L\r\n"
                       "WHERE %1.CustomerShopID=L.CustomerShopID AND %1.CustomerID=L.CustomerID AND "
                       "%1.\"Date\"=L.\"D\" AND %3%4")
            .arg(a, from, range, filter, byType ? QStringLiteral("V.VisitTypeID") : QStringLiteral("0")),
        startShopID, endShopID, startDate, endDate, QStringLiteral("CustomerShopID;CustomerID"), false);
}
