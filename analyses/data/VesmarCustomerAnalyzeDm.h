#pragma once
// The visit cycle and spend module: the work tables of the repeat customers of a period and
// of their last visits, and the statistics the cycle page draws from them.
//
// "~cycle_sales_pre": one row per customer with two visits or more (claim and shop-customer
// slips left out): CustomerShopID, CustomerID, CNT, TechSales (as entered), MinDate,
// MaxDate, Span (days), CustomerTypeID (the largest); the visit-type rows when a visit type
// is given, else the slips. "~customer_lv_0": per customer with a visit the day of the last
// one (D); "~customer_lv_1": the rows of that day with their staff member (a customer with
// several slips that day has several rows, so its index is not unique). Without a visit type
// claim slips are left out of the last visit.
//
// A table is dropped before it is built again: a failed build leaves no table of an earlier
// period to be read, and the error goes on to the caller.

#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"

#include <map>
#include <vector>

// Plain and corrected means of one measure: the mean, the sample deviation (divisor n - 1),
// the valid range mean ± 2 deviations (the low end raised to 0), the mean of the values
// inside the range (bounds included) with their count, and the largest value; 0 where a
// figure cannot be computed.
struct TMeasureStats {
  int Count = 0;
  double Mean = 0;
  double Deviation = 0;
  double Low = 0;
  double High = 0;
  double Corrected = 0;
  int CorrectedCount = 0;
  double Largest = 0;
};
TMeasureStats ComputeMeasureStats(const std::vector<double>& values);
// The mean of the values inside [low, high]; 0 when none is.
double MeanWithin(const std::vector<double>& values, double low, double high);
// The histogram bucket of a value: round(value / width) × width, halves to even.
int HistogramBucket(double value, int width);

class TDModuleCustomerAnalyze : public TDModuleCustom {
 public:
  TDModuleCustomerAnalyze();
  ~TDModuleCustomerAnalyze() override;

  // staffID, visitTypeID 0 or below: no filter.
  void MakeCyclePreTable(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate, int staffID,
                         int visitTypeID);
  void MakeLastVisitTables(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                           int visitTypeID);

  // The plot: per repeat customer AvgSales (as entered) and AvgCycle, with the Date and StaffID
  // of each slip of his last visit day (none when he has no last visit there).
  static QString PlotSQL();

  TQuery& QuerySrc;
  TTable& TableDest;
  TQuery& QueryTool;
  TBatchMove BMPre;

 private:
  void Build(const QString& table, const QString& sql, int startShopID, int endShopID, TDateTime startDate,
             TDateTime endDate, const QString& indexFields, bool primary);
};

TDModuleCustomerAnalyze* GetDModuleCustomerAnalyze();
