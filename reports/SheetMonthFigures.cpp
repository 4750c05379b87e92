/*
 * Counts visits and returning customers with one grouped query and answers later questions from
 * memory. Build fills an ordered map, Of adds up a slice of it, and Update rebuilds only when the
 * arguments or the database version differ from those of the last build. Of reads the map as it
 * stands and gives zeros when nothing was built, so Update or Build has to come first.
 */
#include "reports/SheetMonthFigures.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbSession.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <QVariant>
#include <QVariantList>

#include <sqlite3.h>

#include <algorithm>
#include <climits>

namespace {

// Every visit of the visit type from the first visit day to the return end once, sorted by
// customer and day: each row's next visit on a later day is the window's smallest day from the
// day after it on. ?1 the first visit day, ?2 the end of the last visit day, ?3 the return end,
// ?4 the visit type, ?5 the span in days.
const char* const kSheetReturnSql =
    "WITH W AS (SELECT V.ShopID, V.SlipID, V.\"Date\", V.CustomerShopID, V.CustomerID, V.CustomerTypeID, V.IsClaim, "
    "V.IsShopCustomer, MIN(V.\"Date\") OVER (PARTITION BY V.CustomerShopID, V.CustomerID ORDER BY V.\"Date\" "
    "RANGE BETWEEN 1 FOLLOWING AND UNBOUNDED FOLLOWING) AS NextDate "
    "FROM Slip_V V WHERE V.\"Date\" >= ?1 AND V.\"Date\" <= ?3 AND V.VisitTypeID = ?4) "
    "SELECT W.ShopID, vz_year(W.\"Date\"), vz_month(W.\"Date\"), W.CustomerTypeID, COUNT(*), "
    "SUM(CASE WHEN W.NextDate <= W.\"Date\" + ?5 THEN 1 ELSE 0 END) "
    "FROM W JOIN Customer C ON C.ShopID = W.CustomerShopID AND C.CustomerID = W.CustomerID "
    "JOIN Slip_R R ON R.ShopID = W.ShopID AND R.SlipID = W.SlipID "
    "WHERE W.\"Date\" <= ?2 AND (W.IsClaim IS NULL OR W.IsClaim = 0) AND W.IsShopCustomer = 0 "
    "GROUP BY 1, 2, 3, 4";

}  // namespace

// The query looks for the next visit up to ?3 but counts visits only up to ?2, so a visit late in
// the last month can still find its return. Claims and shop customers are left out after that
// search: such a visit is not counted itself, yet it can be the return of an earlier one. With a
// span of 30, a visit on day 100 has returned when the next one is on day 130, but not on day 131.
void TSheetReturnCounts::Build(TDateTime firstVisitMonth, TDateTime lastVisitMonth, TDateTime returnEnd,
                               int visitTypeID, int spanDays) {
  // Cleared first, so a query that throws leaves nothing that Current would accept.
  Clear();
  const TDateTime start = StartOfTheMonth(firstVisitMonth);
  const TDateTime end = std::min(EndOfTheDay(EndOfTheMonth(lastVisitMonth)), EndOfTheDay(returnEnd));
  // Taken before the rows are read: a commit that falls in between then makes the build look
  // outdated, whereas a number taken afterwards would hide it.
  const uint64_t version = SheetDataVersion();
  if (start <= end) {
    std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment ? Environment->DatabaseDir : QString());
    const auto rows = session->SelectRows(QString::fromLatin1(kSheetReturnSql),
                                          {DateOf(start), end, EndOfTheDay(returnEnd), visitTypeID, spanDays});
    for (const auto& row : rows) {
      TSheetReturnCount& c = FCounts[{row[1].toInt(), row[2].toInt(), row[3].toInt(), row[0].toInt()}];
      c.Visits = row[4].toInt();
      c.Returns = row[5].toInt();
    }
  }
  FBuilt = true;
  FFirst = firstVisitMonth;
  FLast = lastVisitMonth;
  FEnd = returnEnd;
  FVisitTypeID = visitTypeID;
  FSpan = spanDays;
  FDataVersion = version;
}

void TSheetReturnCounts::Clear() {
  FBuilt = false;
  FCounts.clear();
}

bool TSheetReturnCounts::Current(TDateTime firstVisitMonth, TDateTime lastVisitMonth, TDateTime returnEnd,
                                 int visitTypeID, int spanDays) const {
  // The version is compared last because it costs a read of the database; differing arguments are
  // settled without it.
  return FBuilt && FFirst == firstVisitMonth && FLast == lastVisitMonth && FEnd == returnEnd &&
         FVisitTypeID == visitTypeID && FSpan == spanDays && FDataVersion == SheetDataVersion();
}

void TSheetReturnCounts::Update(TDateTime firstVisitMonth, TDateTime lastVisitMonth, TDateTime returnEnd,
                                int visitTypeID, int spanDays) {
  if (!Current(firstVisitMonth, lastVisitMonth, returnEnd, visitTypeID, spanDays))
    Build(firstVisitMonth, lastVisitMonth, returnEnd, visitTypeID, spanDays);
}

TSheetReturnCount TSheetReturnCounts::Of(int startShopID, int endShopID, int year, int month, int customerType) const {
  TSheetReturnCount sum;
  // A visit with no customer type is stored under type 0, so only the range of a negative argument
  // reaches it.
  const int firstType = customerType < 0 ? INT_MIN : customerType == 0 ? 1 : customerType;
  const int lastType = customerType < 0 ? INT_MAX : customerType == 0 ? 3 : customerType;
  for (auto it = FCounts.lower_bound({year, month, firstType, INT_MIN});
       it != FCounts.end() && std::get<0>(it->first) == year && std::get<1>(it->first) == month &&
       std::get<2>(it->first) <= lastType;
       ++it) {
    const int shop = std::get<3>(it->first);
    // The shop is the last part of the key and starts again with each type, so a shop out of range
    // cannot end the loop.
    if (shop < startShopID || shop > endShopID) continue;
    sum.Visits += it->second.Visits;
    sum.Returns += it->second.Returns;
  }
  return sum;
}

// The pager's data version, read inside a read of the file so that another connection's
// commit since the last read is seen.
uint64_t SheetDataVersion() {
  if (!Environment) return 0;
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM main.sqlite_master LIMIT 1)"));
  unsigned int version = 0;
  if (sqlite3_file_control(session->Handle(), "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK) return 0;
  return version;
}

int SheetCycleMaxDays(int cycleID) {
  TQuery q;
  TDataSetCloser closer(q);
  q.SetDatabaseName(Environment ? Environment->DatabaseDir : QString());
  q.SetSQLText(QStringLiteral("SELECT MaxDays FROM \"Cycle.db\" WHERE CycleID=:CYCLEID"));
  q.ParamByName(QStringLiteral("CYCLEID")).SetAsInteger(cycleID);
  q.Open();
  // Used as a span, -1 puts the limit one day before the visit, which no later visit can meet.
  return q.Eof() ? -1 : q.FieldByName(QStringLiteral("MaxDays")).AsInteger();
}
