#pragma once
// What the yearly chain sheets read once per month range: figures grouped by shop and month
// in set statements, so that one build serves every shop range, the tabs, the graph and a
// reload of the page, and a sheet's cost grows with its rows rather than with its months.
//
// TSheetReturnCounts: the return rates' visits and returns of a range of visit months, each
// visit read once. A visit is a visit of one visit type on a slip that is no claim and no shop
// customer's, of a customer on file; it returned when the customer came again for the same
// visit type on a later day within SpanDays days of the visit and no later than ReturnEnd.
// The counts are kept by shop, month and customer type; the caller applies its shop range.
//
// SheetDataVersion: a number that changes with every change of the folder's database
// (this connection's commits and those of every other connection and PC), never with the
// work tables; a sheet that keeps a build compares it before it reuses figures that must
// be as fresh as a rebuild would make them.

#include "platform/rtl/DateUtils.h"

#include <cstdint>
#include <map>
#include <tuple>

struct TSheetReturnCount {
  int Visits = 0;
  int Returns = 0;
};

class TSheetReturnCounts {
 public:
  // The visits of the months firstVisitMonth to lastVisitMonth (whole months; none after
  // returnEnd's day) of every shop. A span below 1 day finds no return.
  void Build(TDateTime firstVisitMonth, TDateTime lastVisitMonth, TDateTime returnEnd, int visitTypeID, int spanDays);
  // Forgets the counts (Built gives false).
  void Clear();
  bool Built() const { return FBuilt; }
  // Whether the counts are those Build would make of these arguments now (the database
  // unchanged since).
  bool Current(TDateTime firstVisitMonth, TDateTime lastVisitMonth, TDateTime returnEnd, int visitTypeID,
               int spanDays) const;
  // Builds the counts of these arguments unless they are current (a reload of the page, a
  // change of its shop range or tab reads them again only after the database changed).
  void Update(TDateTime firstVisitMonth, TDateTime lastVisitMonth, TDateTime returnEnd, int visitTypeID, int spanDays);
  // The month's visits and returns of the customer type (0: the types 1 to 3 together, below
  // 0: every type, an empty one too) in the shops startShopID to endShopID.
  TSheetReturnCount Of(int startShopID, int endShopID, int year, int month, int customerType) const;

 private:
  bool FBuilt = false;
  TDateTime FFirst = 0, FLast = 0, FEnd = 0;
  int FVisitTypeID = 0, FSpan = 0;
  uint64_t FDataVersion = 0;
  std::map<std::tuple<int, int, int, int>, TSheetReturnCount> FCounts;  // year, month, type, shop
};

uint64_t SheetDataVersion();

// The MaxDays of the visit cycle, or -1 when there is no such cycle (no visit returns).
int SheetCycleMaxDays(int cycleID);
