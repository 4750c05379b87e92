#pragma once
// The figures of one customer for the ABC customer analysis, which ranks customers by their
// visits and sales over a counted term (the last year). The customer-summary data module
// fills a TABCVisitParam from the slip result table (claim slips left out); the customer
// screens and the analysis read the derived values from it. "Today" is the program's clock
// (Date()).

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QString>

#include <cstdint>

class TABCVisitParam : public TObject {
 public:
  TABCVisitParam() { Clear(); }

  // The three sums, both counts and the three dates to 0; TermKind stays.
  void Clear();
  // The day after the date one calendar year before today (2024-06-15 gives 2023-06-16);
  // with TermKind 1, the first of January of that day's year.
  TDateTime GetStartDate() const;
  // With more than one visit: the whole days between FirstDate and LastDate divided by
  // VisitCount - 1, rounded to the nearest integer with ties to even; otherwise 0.
  int GetAverageVisitDays() const;
  // Months since the first visit (days / 30.4375, fraction cut off); -1 when FirstVisitDate
  // is 15 or less (not set).
  int GetElapsedMonths() const;
  // "1年0ヶ月", "5ヶ月"; "-" below one month.
  QString GetElapsedText() const;
  // TechSales / VisitCount; 0 without visits.
  Currency GetTechSalesPerVisit() const;

  Currency TotalSales;  // sales without tax in the term
  Currency TechSales;   // technical sales without tax in the term
  Currency ItemSales;   // retail sales without tax in the term
  int VisitCount = 0;
  int IntroduceCount = 0;        // customers this customer introduced in the term
  uint8_t TermKind = 0;          // 0 exactly one year back, 1 from 1 January
  TDateTime FirstVisitDate = 0;  // first visit over all slips of the customer
  TDateTime LastDate = 0;        // last visit in the term
  TDateTime FirstDate = 0;       // first visit in the term
};

// 0 "ちょうど1年前から", 1 "昨年の1月1日から", any other an empty text.
QString GetABCVisitTermName(int termKind);
