/*
 * Builds the work tables and the SQL behind the return-rate figures: which visits were followed by
 * a later visit of the same customer, and after how many days. MakePeriodTables fills the tables
 * that the statements set in the constructor read, MakeChain one spans table for a month,
 * MakeTechTables the technique tables. The methods that return a TQuery count over the chain's
 * spans table and hand out QueryFunc with its statement set but not opened. CopyFunc works with
 * that same query, and the tables have fixed names, so a result must be read before the next build
 * or count replaces it.
 */
#include "reports/VesmarReturnRateDm.h"

#include "core/model/MenuClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "reports/VesmarAnalyzes.h"

#include <QDir>

namespace {

constexpr int LargeTechColumns = 13;  // LargeTechCategory_00 to _12 on the slips

// Pads the number to two digits, so 7 gives LargeTechCategory_07. The range is not checked here:
// an id outside 0 to 12 yields a name that no slip column has.
QString LargeTechField(int id) {
  return QStringLiteral("LargeTechCategory_%1").arg(id, 2, 10, QLatin1Char('0'));
}

// For alias R and first 0 this gives R.LargeTechCategory_00 up to R.LargeTechCategory_12,
// separated by commas and without one at the end, so the caller adds the comma before the list
// itself.
QString LargeTechColumnList(const QString& alias, int first) {
  QStringList names;
  for (int n = first; n < LargeTechColumns; ++n) names << alias + u'.' + LargeTechField(n);
  return names.join(u',');
}

// The work tables' names begin with ~, which SQL accepts in a name only inside quotes. Callers
// pass the bare name: ~Ret_03F becomes "~Ret_03F.db".
QString Quoted(const QString& table) { return u'"' + table + QStringLiteral(".db\""); }

const QString TraceRule = QString(44, u'=');

}  // namespace

// Returns SQL text, not a number; both arguments are pasted in several times, so they should be
// plain column expressions. A birthday of 15 June 1990 gives 34-1=33 on 14 June 2024, because
// 615>614, and 34 a day later, because 615>615 fails. A missing birthday, or one whose day number
// is below 30, gives NULL. A date before the birthday gives a negative age, which the caller has
// to deal with.
QString ReturnRateAgeSql(const QString& birthday, const QString& date) {
  const auto part = [](const char* what, const QString& of) {
    return QStringLiteral("EXTRACT(%1 FROM %2)").arg(QLatin1String(what), of);
  };
  // Full years: the difference of the years, one less while the birthday of the year is
  // still to come (month and day compared, so 29 February counts from 1 March).
  return QStringLiteral(
             "(CASE WHEN %1 IS NULL OR %1<30 THEN NULL ELSE %2-%3-(CASE WHEN %4*100+%5>%6*100+%7 THEN 1 "
             "ELSE 0 END) END)")
      .arg(birthday, part("YEAR", date), part("YEAR", birthday), part("MONTH", birthday),
           part("DAY", birthday), part("MONTH", date), part("DAY", date));
}

// The statements set here are fixed text over ~Ret_01, ~Ret_02 and ~Ret_03, so they have figures
// to read only after MakePeriodTables has filled those tables. The sex, and where a statement has
// it the cycle, stay open as the parameters SEX1, SEX2 and CYCLEID for whoever opens the query.
// The queries that fill the three tables get their text in MakePeriodTables instead, as it depends
// on the page's choices.
TDModuleReturnRate::TDModuleReturnRate()
    : QueryReturnRatePre1(AddComponent<TQuery>(QStringLiteral("QueryReturnRatePre1"))),
      TableReturnRatePre1(AddComponent<TTable>(QStringLiteral("TableReturnRatePre1"))),
      QueryReturnRatePre2(AddComponent<TQuery>(QStringLiteral("QueryReturnRatePre2"))),
      TableReturnRatePre2(AddComponent<TTable>(QStringLiteral("TableReturnRatePre2"))),
      QueryReturnRate(AddComponent<TQuery>(QStringLiteral("QueryReturnRate"))),
      QueryCustomerTypeCount(AddComponent<TQuery>(QStringLiteral("QueryCustomerTypeCount"))),
      QueryNamedCount(AddComponent<TQuery>(QStringLiteral("QueryNamedCount"))),
      QueryLostPre(AddComponent<TQuery>(QStringLiteral("QueryLostPre"))),
      TableLostPre(AddComponent<TTable>(QStringLiteral("TableLostPre"))),
      QueryReturnRateAge(AddComponent<TQuery>(QStringLiteral("QueryReturnRateAge"))),
      QueryAgeCount(AddComponent<TQuery>(QStringLiteral("QueryAgeCount"))),
      QueryCustomerCount(AddComponent<TQuery>(QStringLiteral("QueryCustomerCount"))),
      QueryReturnTotal(AddComponent<TQuery>(QStringLiteral("QueryReturnTotal"))),
      QueryReturnRateJob(AddComponent<TQuery>(QStringLiteral("QueryReturnRateJob"))),
      QueryJobCount(AddComponent<TQuery>(QStringLiteral("QueryJobCount"))),
      QueryReturnRateBlood(AddComponent<TQuery>(QStringLiteral("QueryReturnRateBlood"))),
      QueryBloodCount(AddComponent<TQuery>(QStringLiteral("QueryBloodCount"))),
      QueryReturnRatePre3(AddComponent<TQuery>(QStringLiteral("QueryReturnRatePre3"))),
      TableReturnRatePre3(AddComponent<TTable>(QStringLiteral("TableReturnRatePre3"))),
      QueryNamedReturn_3(AddComponent<TQuery>(QStringLiteral("QueryNamedReturn_3"))),
      QueryNamedReturn_1(AddComponent<TQuery>(QStringLiteral("QueryNamedReturn_1"))),
      QueryFreeReturn_1(AddComponent<TQuery>(QStringLiteral("QueryFreeReturn_1"))),
      QueryNamedReturn_4(AddComponent<TQuery>(QStringLiteral("QueryNamedReturn_4"))),
      QueryNamedReturn_5(AddComponent<TQuery>(QStringLiteral("QueryNamedReturn_5"))),
      QueryFreeReturn_3(AddComponent<TQuery>(QStringLiteral("QueryFreeReturn_3"))),
      QueryFreeReturn_4(AddComponent<TQuery>(QStringLiteral("QueryFreeReturn_4"))),
      QueryFreeReturn_5(AddComponent<TQuery>(QStringLiteral("QueryFreeReturn_5"))),
      QueryFreeReturn_6(AddComponent<TQuery>(QStringLiteral("QueryFreeReturn_6"))),
      QueryFunc(AddComponent<TQuery>(QStringLiteral("QueryFunc"))),
      TableFunc(AddComponent<TTable>(QStringLiteral("TableFunc"))),
      QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))),
      QueryCustomerCount_Tech_Total(AddComponent<TQuery>(QStringLiteral("QueryCustomerCount_Tech_Total"))),
      QueryCustomerCount_Tech_Ret(AddComponent<TQuery>(QStringLiteral("QueryCustomerCount_Tech_Ret"))),
      QueryReturnRateStaff(AddComponent<TQuery>(QStringLiteral("QueryReturnRateStaff"))),
      QueryStaffCount(AddComponent<TQuery>(QStringLiteral("QueryStaffCount"))),
      QueryReturnRateReason(AddComponent<TQuery>(QStringLiteral("QueryReturnRateReason"))),
      QueryReasonCount(AddComponent<TQuery>(QStringLiteral("QueryReasonCount"))) {
  TableReturnRatePre1.SetTableName(QStringLiteral("~Ret_01.db"));
  TableReturnRatePre2.SetTableName(QStringLiteral("~Ret_02.db"));
  TableReturnRatePre3.SetTableName(QStringLiteral("~Ret_03.db"));
  TableLostPre.SetTableName(QStringLiteral("~Lost_01.db"));
  // Ties each copier to its query and its table once; afterwards the code only changes the query's
  // text or the table's name and calls Execute. TableFunc has no name yet at this point: CopyFunc
  // gives it one for each copy.
  for (auto [bm, source, dest] :
       {std::tuple{&BMReturnRatePre1, &QueryReturnRatePre1, &TableReturnRatePre1},
        std::tuple{&BMReturnRatePre2, &QueryReturnRatePre2, &TableReturnRatePre2},
        std::tuple{&BMReturnRatePre3, &QueryReturnRatePre3, &TableReturnRatePre3},
        std::tuple{&BMLostPre1, &QueryLostPre, &TableLostPre}, std::tuple{&BMFunc, &QueryFunc, &TableFunc}}) {
    bm->Mode = TBatchMode::batCopy;
    bm->Source = source;
    bm->Destination = dest;
  }

  // The stored statements of the attribute sheets: the age sheet's four, and those of the
  // job, reason, blood-type and staff sheets with Age2 replaced by their key column.
  const QString sex = QStringLiteral("(R1.Sexuality=:SEX1 OR R1.Sexuality=:SEX2)");
  // Joins a visit to its return day and to the day ranges of Cycle.db. With ranges of 0-30, 31-60
  // and 61-90 days and CYCLEID 2, a return after 45 days counts and one after 70 does not. The
  // join gives one row per matching range, so the ranges must not overlap or a return counts
  // twice. The text ends inside the WHERE clause, which lets a caller append a further AND before
  // its GROUP BY.
  const QString returnsFrom =
      QStringLiteral(
          "FROM \"~Ret_01.db\" R1, \"~Ret_02.db\" R2, \"Cycle.db\" C\r\n"
          "WHERE R1.ShopID=R2.ShopID AND R1.SlipID=R2.SlipID AND R1.VisitTypeID=R2.VisitTypeID AND\r\n"
          "(R2.D-R1.\"Date\" BETWEEN C.MinDays AND C.MaxDays) AND C.CycleID<=:CYCLEID AND %1\r\n")
          .arg(sex);
  const auto returnsBy = [&](const QString& key) {
    return QStringLiteral("SELECT R1.Y, R1.M, R1.%1, COUNT(R1.CustomerID) AS CNT\r\n").arg(key) +
           returnsFrom + QStringLiteral("GROUP BY R1.Y, R1.M, R1.%1\r\n").arg(key);
  };
  // Counts all visits of the period per key, with or without a return: the base that the figures
  // of returnsBy are set against. The brackets around the sex condition make no difference while
  // it stands alone in the WHERE; a further AND would need them, since AND binds tighter than OR.
  const auto customersBy = [&](const QString& key, bool bracketed) {
    return QStringLiteral(
               "SELECT R1.Y, R1.M, R1.%1, COUNT(R1.CustomerID) AS CNT\r\nFROM \"~Ret_01.db\" R1\r\n"
               "WHERE %2\r\nGROUP BY R1.Y, R1.M, R1.%1\r\n")
        .arg(key, bracketed ? sex : QStringLiteral("R1.Sexuality=:SEX1 OR R1.Sexuality=:SEX2"));
  };
  // Age2 is the decade band that MakePeriodTables writes, so ages 30 to 39 fall in band 3. Visits
  // without a usable birthday form a group of their own under NULL.
  QueryReturnRateAge.SetSQLText(returnsBy(QStringLiteral("Age2")));
  QueryAgeCount.SetSQLText(customersBy(QStringLiteral("Age2"), false));
  QueryReturnRateJob.SetSQLText(returnsBy(QStringLiteral("JobID")));
  QueryJobCount.SetSQLText(customersBy(QStringLiteral("JobID"), false));
  QueryReturnRateReason.SetSQLText(returnsBy(QStringLiteral("ReasonID")));
  QueryReasonCount.SetSQLText(customersBy(QStringLiteral("ReasonID"), true));
  QueryReturnRateBlood.SetSQLText(returnsBy(QStringLiteral("BloodType")));
  QueryBloodCount.SetSQLText(customersBy(QStringLiteral("BloodType"), false));
  QueryReturnRateStaff.SetSQLText(returnsBy(QStringLiteral("StaffID")));
  QueryStaffCount.SetSQLText(customersBy(QStringLiteral("StaffID"), false));
  QueryCustomerCount.SetSQLText(
      QStringLiteral("SELECT R1.Y, R1.M, COUNT(R1.CustomerID) AS CNT\r\n"
                     "FROM \"~Ret_01.db\" R1\r\nWHERE %1\r\nGROUP BY R1.Y, R1.M\r\n")
          .arg(sex));
  // The total over all keys, with the customer compared as well. The extra condition can follow
  // returnsFrom directly because that text stops before any GROUP BY.
  QueryReturnTotal.SetSQLText(QStringLiteral("SELECT R1.Y, R1.M, COUNT(R1.CustomerID) AS CNT\r\n") +
                              returnsFrom +
                              QStringLiteral("AND R1.CustomerID=R2.CustomerID\r\nGROUP BY R1.Y, R1.M\r\n"));

  // The nominated-staff sheet: named visits, and the returns by who served the next visit.
  QueryNamedCount.SetSQLText(
      QStringLiteral("SELECT R1.Y, R1.M, COUNT(R1.SlipID) AS CNT\r\nFROM \"~Ret_01.db\" R1\r\n"
                     "WHERE R1.NamedStaffID>0 AND %1\r\nGROUP BY R1.Y, R1.M\r\n")
          .arg(sex));
  // The three key columns are packed into one number, since COUNT(DISTINCT) takes a single
  // expression: shop 3, slip 125, type 1 give (30000000000+125)*100+1 = 3000000012501. The number
  // stays unique as long as a slip number is below 10000000000 and a visit type below 100.
  const auto namedReturn = [&](const QString& condition) {
    // A visit whose customer came back with two slips on one day has two return rows: each
    // visit counts once.
    return QStringLiteral(
               "SELECT R1.Y, R1.M, COUNT(DISTINCT (R1.ShopID*10000000000+R1.SlipID)*100+R1.VisitTypeID) "
               "AS CNT\r\n"
               "FROM \"~Ret_01.db\" R1, \"~Ret_03.db\" R3, \"Cycle.db\" C\r\n"
               "WHERE R1.ShopID=R3.ShopID AND R1.SlipID=R3.SlipID AND R1.VisitTypeID=R3.VisitTypeID AND\r\n"
               "(R3.D-R1.\"Date\" BETWEEN C.MinDays AND C.MaxDays) AND C.CycleID<=:CYCLEID AND %1 AND\r\n"
               "%2\r\nGROUP BY R1.Y, R1.M\r\n")
        .arg(sex, condition);
  };
  // All returns of nominated visits; the next three divide them by the return slip: the same staff
  // nominated, another one nominated, or nobody. A customer back with two slips on one day can
  // match two of these conditions, so the three may add up to more than this figure.
  QueryNamedReturn_1.SetSQLText(namedReturn(QStringLiteral("R1.NamedStaffID>0")));
  QueryNamedReturn_3.SetSQLText(
      namedReturn(QStringLiteral("R1.NamedStaffID>0 AND R1.NamedStaffID=R3.NamedStaffID")));
  // A return without a nomination has NULL here, and a comparison with NULL is not true, so free
  // returns stay out of this count and appear in the next one.
  QueryNamedReturn_4.SetSQLText(
      namedReturn(QStringLiteral("R1.NamedStaffID>0 AND R1.NamedStaffID<>R3.NamedStaffID")));
  QueryNamedReturn_5.SetSQLText(namedReturn(QStringLiteral("R1.NamedStaffID>0 AND R3.NamedStaffID IS NULL")));
  // All returns of visits without a nomination. The statements after it compare the staff who
  // served the first visit with the return: nominated then, serving again without a nomination,
  // another one nominated, or another one serving without a nomination. The tests for NULL rely on
  // MakePeriodTables turning a stored 0 into NULL.
  QueryFreeReturn_1.SetSQLText(namedReturn(QStringLiteral("R1.NamedStaffID IS NULL")));
  QueryFreeReturn_3.SetSQLText(
      namedReturn(QStringLiteral("R1.NamedStaffID IS NULL AND R1.StaffID=R3.NamedStaffID")));
  QueryFreeReturn_4.SetSQLText(namedReturn(
      QStringLiteral("R1.NamedStaffID IS NULL AND R1.StaffID=R3.StaffID AND R3.NamedStaffID IS NULL")));
  QueryFreeReturn_5.SetSQLText(
      namedReturn(QStringLiteral("R1.NamedStaffID IS NULL AND R1.StaffID<>R3.NamedStaffID")));
  QueryFreeReturn_6.SetSQLText(namedReturn(
      QStringLiteral("R1.NamedStaffID IS NULL AND R1.StaffID<>R3.StaffID AND R3.NamedStaffID IS NULL")));

  // Gives one row per visit with a return and leaves the days uncounted, so no cycle or sex
  // parameter is needed and the reader can group the day numbers itself.
  QueryTool.SetSQLText(QStringLiteral(
      "SELECT R1.Y, R1.M, R1.CustomerTypeID, R2.D-R1.\"Date\" AS Days\r\nFROM \"~Ret_01.db\" R1, "
      "\"~Ret_02.db\" R2\r\n"
      "WHERE R1.ShopID=R2.ShopID AND R1.SlipID=R2.SlipID AND R1.VisitTypeID=R2.VisitTypeID AND "
      "R1.CustomerID=R2.CustomerID\r\n"));
}

TDModuleReturnRate* GetDModuleReturnRate() { return GetDataModuleInstance<TDModuleReturnRate>(); }

// ---- the copy machinery ------------------------------------------------------------------

void TDModuleReturnRate::Step(const QString& caption) {
  // The count goes on even when nobody listens, so a listener set later still gets the right
  // position. The methods that start a build reset FStep and set FSteps first.
  ++FStep;
  if (OnBuildStep) OnBuildStep(caption, FStep, FSteps);
}

// Runs the statement and writes its rows as a work table, replacing what the table held before. An
// empty stepCaption reports no step, and empty indexFields leave the table without an index.
// Because QueryFunc is used for the copy, any result query handed out earlier is closed and loses
// its statement here.
void TDModuleReturnRate::CopyFunc(const QString& table, const QString& sql, TDateTime start, TDateTime end,
                                  const QString& indexFields, const QString& stepCaption) {
  if (!stepCaption.isEmpty()) Step(stepCaption);
  TDataSetCloser closer(QueryFunc);
  QueryFunc.Close();
  QueryFunc.SetSQLText(sql);
  // Parameters are looked up after the text is set, as they belong to the statement. One that the
  // statement does not contain is skipped, which is why the count statements can pass 0 for both
  // dates.
  if (TParam* p = QueryFunc.Params().FindParam(QStringLiteral("START"))) p->SetAsDateTime(start);
  if (TParam* p = QueryFunc.Params().FindParam(QStringLiteral("END"))) p->SetAsDateTime(end);
  TableFunc.Close();
  TableFunc.SetTableName(table + QStringLiteral(".db"));
  BMFunc.Execute();
  // The index is made after the copy, on the finished table, and only where a later statement
  // searches the table by these fields.
  if (!indexFields.isEmpty()) TableFunc.AddIndex(QStringLiteral("Key"), indexFields);
}

// monthsBack counts the months including the given one: 3 for May 2024 starts on 1 March, while 0
// and 1 both mean May alone. The end stays in the given month in each case.
void TDModuleReturnRate::MonthRange(uint16_t year, uint16_t month, int monthsBack, TDateTime& start,
                                    TDateTime& end) {
  const TDateTime first = EncodeDate(year, month, 1);
  start = monthsBack > 1 ? IncMonth(first, -(monthsBack - 1)) : first;
  end = EndOfTheMonth(first) + EncodeTime(23, 59, 59, 999);
}

// The family is the suffix that keeps chains apart: F gives ~Ret_03F, CS gives ~Ret_03CS, and FS
// is the month span's own table. The counting methods spell these names out, so a change of the
// prefix has to be made there as well.
TDModuleReturnRate::TChainTables TDModuleReturnRate::ChainTables(const QString& family) {
  return {QStringLiteral("~Ret_03") + family};
}

void TDModuleReturnRate::MakeChain(const QString& family, TChain kind, TDateTime start, TDateTime end,
                                   int staffID, QStringList* trace, int visitTypeID) {
  // The month span serves a chain only when its table has what the chain needs. An extended chain
  // wants slip columns the span lacks, and a single staff member's chain belongs to another
  // family. The dates must lie wholly inside: with a span from January to June, March with
  // monthsBack 3 fits, but February reaches back to December and is built on its own.
  const bool fromSpan = FSpan.Active && family == QStringLiteral("F") && kind == TChain::Plain &&
                        start >= FSpan.Start && end <= FSpan.End;
  if (!fromSpan) {
    BuildChain(ChainTables(family), kind, start, end, staffID, trace, true, visitTypeID);
    return;
  }
  const TChainTables span = ChainTables(QStringLiteral("FS"));
  // The span is built at the first month that asks for it and then kept until EndMonthSpan, so
  // slips changed in between do not show in the months still to be read. It is gathered without
  // staff or visit type, as the months read from it may ask for different types.
  if (!FSpan.Built) {
    BuildChain(span, TChain::Plain, FSpan.Start, FSpan.End, 0, &FSpan.Trace, false);
    FSpan.Built = true;
  }
  // The month's visits with their next visits, as the month's own chain gives them.
  Step(QStringLiteral("来店データを集めています"));
  // Reported although nothing is gathered here: with the caption passed to CopyFunc below, a month
  // taken from the span moves the progress by the same three steps as BuildChain does.
  Step(QStringLiteral("次回来店を探しています"));
  // The next visit was looked for when the span was built, without an end date, so picking rows by
  // the visit's own day keeps spans that run beyond the month. The month's table has the same
  // columns as a chain built directly, and the counts cannot tell the two apart.
  QString month = QStringLiteral("SELECT R.* FROM %1 R WHERE R.\"Date\" BETWEEN :START AND :END").arg(Quoted(span.Spans));
  if (visitTypeID > 0) month += QStringLiteral(" AND R.VisitTypeID=%1").arg(visitTypeID);
  CopyFunc(ChainTables(family).Spans, month, start, end, {}, QStringLiteral("来店間隔を計算しています"));
  if (trace) *trace << FSpan.Trace << month;
}

void TDModuleReturnRate::BuildChain(const TChainTables& t, TChain kind, TDateTime start, TDateTime end,
                                    int staffID, QStringList* trace, bool captions, int visitTypeID) {
  // Counts the chains really gathered from the slips; a month copied out of a span that already
  // exists does not raise it.
  ++FChainBuilds;
  // One visit type: its visits, and its later visits only (a next visit has the visit's type).
  const QString ofType = visitTypeID > 0 ? QStringLiteral(" AND V.VisitTypeID=%1").arg(visitTypeID) : QString();
  // Each row is one visit with the day of its next visit and the days between them in Span. A
  // visit on 1 April with the next on 16 May gets 45; a visit without a later one keeps its row
  // with NULL in both columns, because the visits are joined by an outer join.
  QString visits = QStringLiteral(
      "SELECT V.ShopID, V.SlipID, V.\"Date\", V.VisitTypeID, V.CustomerTypeID, V.StaffID, V.CustomerShopID, "
      "V.CustomerID");
  // The reason, generation and technique columns are on the slip, not on the visit, so the
  // extended chain joins Slip_R for them. GetReturnRateByReasonOfLastChain and
  // GetReturnRateByGeneration need these columns and fail on a plain chain's table.
  if (kind == TChain::Extended)
    visits += QStringLiteral(", R.ReasonID, R.GenerationID, R.Sexuality, R.JobID, R.AreaID, ") +
              LargeTechColumnList(QStringLiteral("R"), 0);
  // The next visit may lie in any shop, on any slip, with no end date: the earliest later
  // day of the visit's own customer and visit type, found in the visits' index by customer,
  // visit type and day (read from the index alone).
  visits += QStringLiteral(
      ", MIN(N.\"Date\") AS NextDate, CAST(MIN(N.\"Date\")-V.\"Date\" AS INTEGER) AS Span\r\n"
      "FROM \"Slip_V.db\" V LEFT OUTER JOIN \"Slip_V.db\" N ON (N.CustomerShopID=V.CustomerShopID AND "
      "N.CustomerID=V.CustomerID AND N.VisitTypeID=V.VisitTypeID AND N.\"Date\">V.\"Date\")");
  if (kind == TChain::Extended)
    visits += QStringLiteral(", \"Slip_R.db\" R\r\nWHERE V.ShopID=R.ShopID AND V.SlipID=R.SlipID AND ");
  else
    visits += QStringLiteral("\r\nWHERE ");
  // The conditions on claims, shop customers and dates apply to the counted visit V alone. The
  // next visit N is not tested, so a later claim slip also counts as a return.
  visits +=
      QStringLiteral("V.\"Date\" BETWEEN :START AND :END AND (V.IsClaim IS NULL OR V.IsClaim=false) AND V.IsShopCustomer=false");
  // Limits the first visit only: the customer counts as returned whoever serves the next visit.
  if (kind == TChain::OneStaff) visits += QStringLiteral(" AND V.StaffID=%1").arg(staffID);
  // Grouping by the visit's key folds all its later visits into one row, from which MIN takes the
  // earliest day.
  visits += ofType + QStringLiteral("\r\nGROUP BY V.ShopID, V.SlipID, V.VisitTypeID");
  // Without captions this is the build of a month span, whose steps are reported by MakeChain. The
  // same flag decides on the index by date below, which the month-by-month reading uses.
  if (captions) {
    Step(QStringLiteral("来店データを集めています"));
    Step(QStringLiteral("次回来店を探しています"));
  }
  // The spans of a month span are read a month at a time.
  CopyFunc(t.Spans, visits, start, end, captions ? QString() : QStringLiteral("Date"),
           captions ? QStringLiteral("来店間隔を計算しています") : QString());
  if (trace) *trace << QStringLiteral("--- SQL_PRE1 ---") << visits;
}

// ---- counting ----------------------------------------------------------------------------

QString TDModuleReturnRate::Where(const QStringList& parts) {
  // The text starts with a blank because it is set directly behind the table's alias. Without
  // conditions it is empty, not a bare WHERE.
  return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// A number of 0 or less means no restriction. The conditions name the alias R3, so a statement
// that uses them must give the spans table that alias.
QStringList TDModuleReturnRate::Filters(int customerTypeID, int visitTypeID, int shopID) {
  QStringList parts;
  if (customerTypeID > 0) parts << QStringLiteral("R3.CustomerTypeID=%1").arg(customerTypeID);
  if (visitTypeID > 0) parts << QStringLiteral("R3.VisitTypeID=%1").arg(visitTypeID);
  if (shopID > 0) parts << QStringLiteral("R3.ShopID=%1").arg(shopID);
  return parts;
}

// Counts visits and returns per key into two small tables and returns the statement that joins
// them. That statement reads the tables only when it is opened, so a second count into the same
// pair of names before then would change its result.
QString TDModuleReturnRate::CountTables(const QString& spans, const QString& key, const QString& visitsTable,
                                        const QString& returnsTable, const QStringList& visitParts,
                                        const QStringList& returnParts, QStringList* trace) {
  const QString visits =
      QStringLiteral("SELECT R3.%1, COUNT(R3.SlipID) AS CustomerCount FROM %2 R3%3 GROUP BY R3.%1")
          .arg(key, Quoted(spans), Where(visitParts));
  // The visits and the returns have separate condition lists: the day limit belongs to the returns
  // alone, since a visit whose customer came back too late must still count as a visit.
  QStringList withSpan{QStringLiteral("R3.Span IS NOT NULL")};
  withSpan << returnParts;
  const QString returns =
      QStringLiteral("SELECT R3.%1, COUNT(R3.SlipID) AS ReturnCount FROM %2 R3%3 GROUP BY R3.%1")
          .arg(key, Quoted(spans), Where(withSpan));
  CopyFunc(visitsTable, visits, 0, 0, {}, QStringLiteral("集計しています"));
  CopyFunc(returnsTable, returns, 0, 0, {});
  // A key without value (a visit without reason) is matched to its own returns too.
  const QString result =
      QStringLiteral(
          "SELECT R4.%1, R4.CustomerCount, R5.ReturnCount FROM %2 R4 LEFT OUTER JOIN %3 R5 "
          "ON (R4.%1=R5.%1 OR (R4.%1 IS NULL AND R5.%1 IS NULL))")
          .arg(key, Quoted(visitsTable), Quoted(returnsTable));
  if (trace)
    *trace << QStringLiteral("--- SQL_PRE4 ---") << visits << QStringLiteral("--- SQL_PRE5 ---") << returns
           << QStringLiteral("--- Generated ---") << result;
  return result;
}

namespace {

// Takes the list by value, so the caller's own list, which also filters the visit count, stays
// without the day limit. A limit of 0 accepts a return after any number of days.
QStringList WithSpanLimit(QStringList parts, int maxSpanDays) {
  if (maxSpanDays > 0) parts << QStringLiteral("R3.Span<=%1").arg(maxSpanDays);
  return parts;
}

}  // namespace

// Announces the months a caller is about to read one after another, so that MakeChain can gather
// them once. Nothing is built yet. A span still open is dropped first, and the caller ends this
// one with EndMonthSpan when the last month is read.
void TDModuleReturnRate::BeginMonthSpan(TDateTime first, TDateTime last) {
  EndMonthSpan();
  // From the first month's start to the last month's end, as a month's own chain takes them.
  FSpan.Start = StartOfTheMonth(first);
  FSpan.End = EndOfTheMonth(last) + EncodeTime(23, 59, 59, 999);
  FSpan.Active = StartOfTheMonth(last) > FSpan.Start;  // a single month is built as it always is
}

void TDModuleReturnRate::EndMonthSpan() {
  // Remembered before the reset, which clears the flag. Resetting first also means that a table
  // that cannot be deleted is no longer used by MakeChain.
  const bool built = FSpan.Built;
  FSpan = {};
  if (!built) return;
  // The span's table is large (every visit of its months): it goes at once. A table that
  // cannot go stays as a work table of the connection, which is all it is.
  try {
    TableFunc.Close();
    TableFunc.SetTableName(ChainTables(QStringLiteral("FS")).Spans + QStringLiteral(".db"));
    if (TableFunc.Exists()) TableFunc.DeleteTable();
  } catch (const std::exception&) {
  }
}

void TDModuleReturnRate::MonthChain(const QString& family, TChain kind, uint16_t year, uint16_t month,
                                    int monthsBack, int staffID, int visitTypeID) {
  TDateTime start, end;
  MonthRange(year, month, monthsBack, start, end);
  FStep = 0;
  FSteps = 5;
  MakeChain(family, kind, start, end, staffID, nullptr, visitTypeID);
}

// The query is returned closed, with no parameters set; the caller opens it. As there is a single
// QueryFunc, two results cannot be held side by side.
TQuery& TDModuleReturnRate::ResultQuery(const QString& sql) {
  QueryFunc.Close();
  QueryFunc.SetSQLText(sql);
  return QueryFunc;
}

TQuery& TDModuleReturnRate::GetReturnRateByStaff(uint16_t Year, uint16_t Month, int CustomerTypeID,
                                                 int MaxSpanDays, int VisitTypeID, int ShopID,
                                                 int MonthsBack) {
  MonthChain(QStringLiteral("F"), TChain::Plain, Year, Month, MonthsBack, 0);
  return GetReturnRateByStaffOfLastChain(CustomerTypeID, MaxSpanDays, VisitTypeID, ShopID);
}

// Counts over whatever chain last wrote ~Ret_03F, so such a chain must have run, with the month
// and the visit type wanted here. Of ten visits, four with spans of 30, 60, 120 and 200 days, a
// limit of 90 gives CustomerCount 10 and ReturnCount 2.
TQuery& TDModuleReturnRate::GetReturnRateByStaffOfLastChain(int CustomerTypeID, int MaxSpanDays, int VisitTypeID,
                                                            int ShopID) {
  // Straight from the spans table: the visits that pass the filters, and of them those with a
  // next visit within the limit (null for a staff member without any, as the count tables'
  // join would give).
  Step(QStringLiteral("集計しています"));
  QString returned = QStringLiteral("R3.Span IS NOT NULL");
  if (MaxSpanDays > 0) returned += QStringLiteral(" AND R3.Span<=%1").arg(MaxSpanDays);
  return ResultQuery(QStringLiteral("SELECT R3.StaffID, COUNT(R3.SlipID) AS CustomerCount, "
                                    "SUM(CASE WHEN %1 THEN 1 END) AS ReturnCount FROM %2 R3%3 GROUP BY R3.StaffID")
                         .arg(returned, Quoted(QStringLiteral("~Ret_03F")), Where(Filters(CustomerTypeID, VisitTypeID, ShopID))));
}

// Builds the chain once and counts it for each customer type in the order given. The callback gets
// QueryFunc already open and must not call a method here that builds or counts, as that would
// replace the statement it is reading. Afterwards ~Ret_03F holds the requested visit type alone,
// or all types for 0, which limits what a later count on the last chain can find.
void TDModuleReturnRate::ReadReturnRatesByStaff(uint16_t Year, uint16_t Month, std::initializer_list<int> CustomerTypeIDs,
                                                int MaxSpanDays, int VisitTypeID, int ShopID, int MonthsBack,
                                                const std::function<void(int CustomerTypeID, TQuery& Result)>& read) {
  // Every count asks for the same visit type: the chain gathers that type alone.
  MonthChain(QStringLiteral("F"), TChain::Plain, Year, Month, MonthsBack, 0, VisitTypeID);
  for (const int type : CustomerTypeIDs) {
    TQuery& q = GetReturnRateByStaffOfLastChain(type, MaxSpanDays, VisitTypeID, ShopID);
    TDataSetCloser closer(q);
    q.Open();
    read(type, q);
  }
}

TQuery& TDModuleReturnRate::GetReturnRateByCustomerType(uint16_t Year, uint16_t Month, int MaxSpanDays,
                                                        int VisitTypeID, int ShopID) {
  MonthChain(QStringLiteral("F"), TChain::Plain, Year, Month, 0, 0);
  return GetReturnRateByCustomerTypeOfLastChain(MaxSpanDays, VisitTypeID, ShopID);
}

TQuery& TDModuleReturnRate::GetReturnRateByCustomerTypeOfLastChain(int MaxSpanDays, int VisitTypeID, int ShopID) {
  const QStringList parts = Filters(0, VisitTypeID, ShopID);
  return ResultQuery(CountTables(QStringLiteral("~Ret_03F"), QStringLiteral("CustomerTypeID"),
                                 QStringLiteral("~Ret_04FC"), QStringLiteral("~Ret_05FC"), parts,
                                 WithSpanLimit(parts, MaxSpanDays)));
}

// Uses the family CS with count tables of its own, so the spans in ~Ret_03F stay as they are for
// later counts on the last chain. The returned query is still the shared one.
TQuery& TDModuleReturnRate::GetReturnRateByCustomerTypeOfStaff(uint16_t Year, uint16_t Month, int MaxSpanDays,
                                                               int StaffID, int VisitTypeID, int ShopID) {
  MonthChain(QStringLiteral("CS"), TChain::OneStaff, Year, Month, 0, StaffID);
  const QStringList parts = Filters(0, VisitTypeID, ShopID);
  return ResultQuery(CountTables(QStringLiteral("~Ret_03CS"), QStringLiteral("CustomerTypeID"),
                                 QStringLiteral("~Ret_04CS"), QStringLiteral("~Ret_05CS"), parts,
                                 WithSpanLimit(parts, MaxSpanDays)));
}

// Hands out three statements instead of a query. Each customer type gets its own pair of count
// tables, ~Ret_04F1 with ~Ret_05F1 and so on, so the three can be opened together; the next call
// overwrites all of them.
void TDModuleReturnRate::GetSQL_ReturnByStaff_CustomerTypes(uint16_t Year, uint16_t Month, int Days,
                                                            int VisitTypeID, int ShopID, QString& SQL1,
                                                            QString& SQL2, QString& SQL3) {
  QStringList trace;
  trace << QStringLiteral(
               "GetSQL_ReturnByStaff_CustomerTypes Year=%1 Month=%2 Days=%3 VisitTypeID=%4 ShopID=%5")
               .arg(Year)
               .arg(Month)
               .arg(Days)
               .arg(VisitTypeID)
               .arg(ShopID);
  TDateTime start, end;
  MonthRange(Year, Month, 0, start, end);
  FStep = 0;
  FSteps = 10;
  // make_pretables
  MakeChain(QStringLiteral("F"), TChain::Plain, start, end, 0, &trace);
  // get_returnsql for the customer types 1 to 3
  QString* out[] = {&SQL1, &SQL2, &SQL3};
  for (int type = 1; type <= 3; ++type) {
    trace << QStringLiteral("get_returnsql function CustomerTypeID=%1").arg(type);
    const QStringList parts = Filters(type, VisitTypeID, ShopID);
    *out[type - 1] = CountTables(
        QStringLiteral("~Ret_03F"), QStringLiteral("StaffID"), QStringLiteral("~Ret_04F%1").arg(type),
        QStringLiteral("~Ret_05F%1").arg(type), parts, WithSpanLimit(parts, Days), &trace);
    trace << TraceRule;
  }
  // The trace is an aid for support: it may fail to be written, never the figures.
  const QString folder = Environment ? Environment->LogDir : QString();
  const QString file = QDir(folder).filePath(QStringLiteral("ReturnByStaff_CustomerTypes_") +
                                             FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), Now()) +
                                             QStringLiteral(".txt"));
  try {
    // Without this check the file would get a relative name and land in the current directory.
    // Throwing inside the try sends a missing folder the same way as a failed write, into the
    // error log, and the three statements are returned all the same.
    if (folder.isEmpty()) throw EInOutError(QStringLiteral("ログフォルダが設定されていません。"));
    TStringList lines;
    for (const QString& line : trace) lines.Add(line);
    lines.SaveToFile(file, TSharedFileKind::Plain);
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" 再来率の記録を書けませんでした: ") + file + u' ' + ErrorLogText(e));
  }
}

// Leaves the extended spans in ~Ret_03F for the counts by reason and by generation. A later plain
// chain of the family F overwrites them without the slip columns, so those counts have to come
// before it.
void TDModuleReturnRate::PrepareReturnBaseTables(uint16_t Year, uint16_t Month) {
  TDateTime start, end;
  MonthRange(Year, Month, 0, start, end);
  FStep = 0;
  FSteps = 3;
  MakeChain(QStringLiteral("F"), TChain::Extended, start, end, 0);
}

TQuery& TDModuleReturnRate::GetReturnRateByReason(uint16_t Year, uint16_t Month, int MaxSpanDays,
                                                  int VisitTypeID, int ShopID) {
  PrepareReturnBaseTables(Year, Month);
  return GetReturnRateByReasonOfLastChain(MaxSpanDays, VisitTypeID, ShopID);
}

TQuery& TDModuleReturnRate::GetReturnRateByReasonOfLastChain(int MaxSpanDays, int VisitTypeID, int ShopID) {
  const QStringList parts = Filters(0, VisitTypeID, ShopID);
  return ResultQuery(CountTables(QStringLiteral("~Ret_03F"), QStringLiteral("ReasonID"),
                                 QStringLiteral("~Ret_04FR"), QStringLiteral("~Ret_05FR"), parts,
                                 WithSpanLimit(parts, MaxSpanDays)));
}

// Needs PrepareReturnBaseTables to have run for the month. LargeCategoryID must be 0 to 12, the
// columns the extended chain copies. A slip with NULL or 0 in the category's column fails the test
// and counts neither as a visit nor as a return.
TQuery& TDModuleReturnRate::GetReturnRateByGeneration(int MaxSpanDays, int VisitTypeID, int LargeCategoryID) {
  const QString category = QStringLiteral("R3.%1>0").arg(LargeTechField(LargeCategoryID));
  QStringList visitParts;
  if (VisitTypeID > 0) visitParts << QStringLiteral("R3.VisitTypeID=%1").arg(VisitTypeID);
  visitParts << category;
  // Straight from the spans table (a page asks once per category): the visits per
  // generation, and of them those with a next visit within the limit (null for a generation
  // without any), as the count tables' join would give.
  Step(QStringLiteral("集計しています"));
  QString returned = QStringLiteral("R3.Span IS NOT NULL");
  if (MaxSpanDays > 0) returned += QStringLiteral(" AND R3.Span<=%1").arg(MaxSpanDays);
  return ResultQuery(QStringLiteral("SELECT R3.GenerationID, COUNT(R3.SlipID) AS CustomerCount, "
                                    "SUM(CASE WHEN %1 THEN 1 END) AS ReturnCount FROM %2 R3%3 GROUP BY R3.GenerationID")
                         .arg(returned, Quoted(QStringLiteral("~Ret_03F")), Where(visitParts)));
}

// ---- the period tables of the page ---------------------------------------------------------

void TDModuleReturnRate::MakeNextVisitTables(int StartShopID, int EndShopID, TDateTime StartDate,
                                             TDateTime EndDate, const TStaff* Staff,
                                             const TVisitType* VisitType) {
  // A visit type is required here although MakePeriodTables accepts 0: with no staff either, 0
  // would switch it to counting whole slips instead of visits by type.
  if (!VisitType) throw EDatabaseError(QStringLiteral("来店区分が指定されていません。"));
  TReturnPeriodParams params;
  params.StartShopID = StartShopID;
  params.EndShopID = EndShopID;
  params.StartDate = StartDate;
  params.EndDate = EndDate;
  params.StaffID = Staff ? Staff->ID() : 0;
  params.VisitTypeID = VisitType->ID();
  MakePeriodTables(params);
}

// Fills four tables, each from the ones before it: ~Ret_01 the period's visits, ~Ret_00 the slips
// that may be returns, ~Ret_02 the earliest return day of each visit, ~Ret_03 the slips of that
// day. The numbers in the names do not follow the order of the build, which must stay as it is.
void TDModuleReturnRate::MakePeriodTables(const TReturnPeriodParams& params) {
  // With a staff member or a visit type chosen, a row is one visit of Slip_V. Otherwise a row is a
  // whole slip of Slip_R, and its visit type is set to 0 in each table, so the joins on
  // VisitTypeID match without a second form of the later statements.
  const bool byType = params.StaffID > 0 || params.VisitTypeID > 0;
  const TDateTime start = DateOf(params.StartDate);
  // DateOf drops a time the picker may carry, and the added time takes in the whole last day.
  const TDateTime end = DateOf(params.EndDate) + EncodeTime(23, 59, 59, 999);
  const QString shops = QStringLiteral("BETWEEN %1 AND %2").arg(params.StartShopID).arg(params.EndShopID);
  const QString tech = params.OnlyTechCustomer ? QStringLiteral(" AND (V.TechCount>0)") : QString();
  FStep = 0;
  FSteps = 4;

  // A nomination is a staff number above 0: a stored 0 (older or converted slips) is a free
  // visit, on the month's visit as on the return, so that the free block counts its returns.
  const QString nomination =
      QStringLiteral("(CASE WHEN V.NamedStaffID>0 THEN V.NamedStaffID ELSE NULL END)");
  // A birthday after the visit date gives no age band either.
  const QString age = ReturnRateAgeSql(QStringLiteral("C.Birthday"), QStringLiteral("V.\"Date\""));
  // The band is the age divided by ten, so 37 gives 3. The test for a negative age is needed
  // because -5/10 is cut to 0 and would put the visit among the children under ten. ReasonID comes
  // from the slip in both forms, which is R beside Slip_V but V itself when slips are read.
  QString visits =
      QStringLiteral(
          "SELECT V.ShopID, V.SlipID, %1 AS VisitTypeID, V.\"Date\", EXTRACT(YEAR FROM V.\"Date\") AS Y, "
          "EXTRACT(MONTH FROM V.\"Date\") AS M, V.CustomerShopID, V.CustomerID, V.CustomerTypeID, "
          "C.Sexuality, C.Birthday, "
          "%2 AS Age, (CASE WHEN %2<0 THEN NULL ELSE CAST(%2/10 AS INTEGER) END) AS Age2, C.JobID, "
          "C.BloodType, "
          "%3.ReasonID, C.ReasonID AS NewReasonID, V.StaffID, %4 AS NamedStaffID, "
          "CAST(V.NamedStaffID/V.NamedStaffID AS BOOLEAN) AS IsNamed\r\n")
          .arg(byType ? QStringLiteral("V.VisitTypeID") : QStringLiteral("CAST(0 AS SMALLINT)"), age,
               byType ? QStringLiteral("R") : QStringLiteral("V"), nomination);
  // The customer's sex, job and blood type come from Customer.db through an inner join, so a visit
  // whose customer has no row there is left out of the tables.
  if (byType)
    visits += QStringLiteral(
        "FROM \"Slip_V.db\" V, \"Customer.db\" C, \"Slip_R.db\" R\r\n"
        "WHERE V.CustomerShopID=C.ShopID AND V.CustomerID=C.CustomerID AND V.ShopID=R.ShopID AND "
        "V.SlipID=R.SlipID AND ");
  else
    visits += QStringLiteral(
        "FROM \"Slip_R.db\" V, \"Customer.db\" C\r\n"
        "WHERE V.CustomerShopID=C.ShopID AND V.CustomerID=C.CustomerID AND ");
  visits += QStringLiteral("V.\"Date\" BETWEEN :START AND :END");
  // Staff is a condition on the first visit only; the return slips below are gathered for any
  // staff, which the comparison of nominations depends on.
  if (params.StaffID > 0) visits += QStringLiteral(" AND V.StaffID=%1").arg(params.StaffID);
  if (params.VisitTypeID > 0) visits += QStringLiteral(" AND V.VisitTypeID=%1").arg(params.VisitTypeID);
  visits += QStringLiteral(" AND (V.IsClaim IS NULL OR V.IsClaim=false) AND V.IsShopCustomer=false AND V.ShopID ") + shops + tech;

  // The slips a return may be: any shop, claim or shop customer, up to the end date. The
  // customer number is written +V.CustomerID so that the period's days are read through the
  // date index: with statistics SQLite would look up every listed customer's whole history
  // (twenty times the time for six months of a large folder).
  const QString source = byType ? QStringLiteral("\"Slip_V.db\"") : QStringLiteral("\"Slip_R.db\"");
  // The list of customers is matched by number alone, so customers of other shops with the same
  // number come along; the next statement compares the customer's shop too and drops them.
  // Starting after the first day loses nothing, since a return must lie later than the visit. When
  // only technique customers are wanted, the return must have techniques as well.
  const QString later =
      QStringLiteral(
          "SELECT V.ShopID, V.SlipID, %1 AS VisitTypeID, V.CustomerShopID, V.CustomerID, V.\"Date\"\r\n"
          "FROM %2 V\r\nWHERE V.\"Date\">:START AND V.\"Date\"<=:END<WHERE_ADD> AND +V.CustomerID IN "
          "(SELECT R.CustomerID FROM \"~Ret_01.db\" R)")
          .arg(byType ? QStringLiteral("V.VisitTypeID") : QStringLiteral("CAST(0 AS SMALLINT)"), source)
          .replace(QStringLiteral("<WHERE_ADD>"), tech);
  // Adding 1 to the date keeps other slips of the same day from counting as a return: a visit on 3
  // May with slips on 3, 20 and 28 May gets 20 May as D. A visit without a return has no row in
  // ~Ret_02.
  const QString returns =
      QStringLiteral(
          "SELECT R.ShopID, R.SlipID, R.VisitTypeID, R.CustomerShopID, R.CustomerID, MIN(V.\"Date\") AS D\r\n"
          "FROM \"~Ret_01.db\" R, \"~Ret_00.db\" V\r\n"
          "WHERE R.ShopID %1 AND V.CustomerShopID=R.CustomerShopID AND V.CustomerID=R.CustomerID AND "
          "V.VisitTypeID=R.VisitTypeID AND V.\"Date\" BETWEEN R.\"Date\"+1 AND :END\r\n"
          "GROUP BY R.ShopID, R.SlipID, R.VisitTypeID, R.CustomerShopID, R.CustomerID")
          .arg(shops);
  // The return slip's own row: its keys renamed, its staff and type as they are, its
  // nomination as above.
  const QString rows =
      QStringLiteral(
          "SELECT R2.ShopID, R2.SlipID, R2.VisitTypeID, R2.CustomerShopID, R2.CustomerID, R2.D, "
          "V.ShopID AS ShopID_1, V.SlipID AS SlipID_1, %1 AS VisitTypeID_1, V.\"Date\", V.CustomerTypeID, "
          "V.StaffID, %5 AS NamedStaffID, V.TechCount, V.IsClaim, V.IsShopCustomer\r\n"
          "FROM \"~Ret_02.db\" R2, \"~Ret_00.db\" N, %2 V\r\n"
          "WHERE R2.ShopID %3 AND N.CustomerShopID=R2.CustomerShopID AND N.CustomerID=R2.CustomerID AND "
          "N.VisitTypeID=R2.VisitTypeID AND N.\"Date\"=R2.D AND V.ShopID=N.ShopID AND V.SlipID=N.SlipID%4")
          .arg(byType ? QStringLiteral("V.VisitTypeID") : QStringLiteral("CAST(0 AS SMALLINT)"), source,
               shops, byType ? QStringLiteral(" AND V.VisitTypeID=N.VisitTypeID") : QString(), nomination);

  // Must come first, as the next statement takes its customers from ~Ret_01.
  Step(QStringLiteral("来店データを集めています"));
  {
    TDataSetCloser closer(QueryReturnRatePre1);
    QueryReturnRatePre1.Close();
    QueryReturnRatePre1.SetSQLText(visits);
    QueryReturnRatePre1.ParamByName(QStringLiteral("START")).SetAsDateTime(start);
    QueryReturnRatePre1.ParamByName(QStringLiteral("END")).SetAsDateTime(end);
    TableReturnRatePre1.Close();
    BMReturnRatePre1.Execute();
    // The key by which the stored statements join the three tables; the same index is put on
    // ~Ret_02 and ~Ret_03.
    TableReturnRatePre1.AddIndex(QStringLiteral("Key"), QStringLiteral("ShopID;SlipID;VisitTypeID"));
  }
  // The index has the customer and visit type first and the date last, so the earliest later day
  // is found within one customer's entries.
  CopyFunc(QStringLiteral("~Ret_00"), later, start, end,
           QStringLiteral("CustomerShopID;CustomerID;VisitTypeID;Date"),
           QStringLiteral("次回来店を探しています"));
  Step(QStringLiteral("戻り日を求めています"));
  {
    TDataSetCloser closer(QueryReturnRatePre2);
    QueryReturnRatePre2.Close();
    QueryReturnRatePre2.SetSQLText(returns);
    // Only END is bound, since this statement takes its lower limit from each visit's own date.
    // The statement for ~Ret_03 has no parameter at all.
    QueryReturnRatePre2.ParamByName(QStringLiteral("END")).SetAsDateTime(end);
    TableReturnRatePre2.Close();
    BMReturnRatePre2.Execute();
    TableReturnRatePre2.AddIndex(QStringLiteral("Key"), QStringLiteral("ShopID;SlipID;VisitTypeID"));
  }
  Step(QStringLiteral("戻り伝票を読んでいます"));
  {
    TDataSetCloser closer(QueryReturnRatePre3);
    QueryReturnRatePre3.Close();
    QueryReturnRatePre3.SetSQLText(rows);
    TableReturnRatePre3.Close();
    BMReturnRatePre3.Execute();
    TableReturnRatePre3.AddIndex(QStringLiteral("Key"), QStringLiteral("ShopID;SlipID;VisitTypeID"));
  }
}

// ---- technique tables ----------------------------------------------------------------------

void TDModuleReturnRate::MakeTechTables(int StartShopID, int EndShopID, TDateTime StartDate,
                                        TDateTime EndDate, int StaffID, int Sex) {
  const TDateTime start = DateOf(StartDate);
  const TDateTime end = DateOf(EndDate) + EncodeTime(23, 59, 59, 999);
  FStep = 0;
  FSteps = 4;
  // One row per slip, whatever its visit types, with its technique columns for the conditions of
  // BuildLargeCategoryCondition. The sex is the one stored on the slip, not the customer's present
  // entry.
  QString slips =
      QStringLiteral(
          "SELECT R.ShopID, R.SlipID, R.\"Date\", EXTRACT(YEAR FROM R.\"Date\") AS Y, EXTRACT(MONTH FROM "
          "R.\"Date\") AS M, R.CustomerShopID, R.CustomerID, R.Sexuality, R.StaffID, %1\r\n"
          "FROM \"Slip_R.db\" R\r\nWHERE R.\"Date\" BETWEEN :START AND :END AND (R.IsClaim IS NULL OR R.IsClaim=false) AND "
          "R.IsShopCustomer=false AND R.ShopID BETWEEN %2 AND %3")
          .arg(LargeTechColumnList(QStringLiteral("R"), 0))
          .arg(StartShopID)
          .arg(EndShopID);
  if (StaffID > 0) slips += QStringLiteral(" AND R.StaffID=%1").arg(StaffID);
  // Any value other than 0 and 1 means both sexes.
  if (Sex == 0 || Sex == 1) slips += QStringLiteral(" AND R.Sexuality=%1").arg(Sex);
  // +R.CustomerID: the period's days through the date index, as in MakePeriodTables.
  const QString later = QStringLiteral(
      "SELECT R.CustomerShopID, R.CustomerID, R.\"Date\"\r\nFROM \"Slip_R.db\" R\r\n"
      "WHERE R.\"Date\">:START AND R.\"Date\"<=:END AND +R.CustomerID IN (SELECT T.CustomerID FROM "
      "\"~Ret_Tech_01.db\" T)");
  // A return counts only up to the period's end date, unlike in BuildChain, so visits near the end
  // have less time to find one. Slips of the same day are again left out by the added 1.
  const QString next = QStringLiteral(
      "SELECT R1.ShopID, R1.SlipID, R1.CustomerShopID, R1.CustomerID, MIN(R.\"Date\") AS D\r\n"
      "FROM \"~Ret_Tech_01.db\" R1, \"~Ret_Tech_00.db\" R\r\n"
      "WHERE R.CustomerShopID=R1.CustomerShopID AND R.CustomerID=R1.CustomerID AND "
      "R.\"Date\" BETWEEN R1.\"Date\"+1 AND :END\r\nGROUP BY R1.ShopID, R1.SlipID, R1.CustomerShopID, "
      "R1.CustomerID");
  // The outer join keeps the slips without a return, with NULL in NextDate and Span, so visits and
  // returns can both be counted from ~Ret_Tech_03.
  const QString spans = QStringLiteral(
      "SELECT R1.*, R2.D AS NextDate, CAST(R2.D-R1.\"Date\" AS INTEGER) AS Span\r\n"
      "FROM \"~Ret_Tech_01.db\" R1 LEFT OUTER JOIN \"~Ret_Tech_02.db\" R2 ON (R1.ShopID=R2.ShopID AND "
      "R1.SlipID=R2.SlipID)");
  // The order is fixed by the statements: ~Ret_Tech_00 reads the customers of 01, 02 reads both,
  // and 03 joins 02 to 01. The last statement has no date parameter, and CopyFunc ignores the
  // dates passed to it.
  CopyFunc(QStringLiteral("~Ret_Tech_01"), slips, start, end, {}, QStringLiteral("伝票を集めています"));
  CopyFunc(QStringLiteral("~Ret_Tech_00"), later, start, end,
           QStringLiteral("CustomerShopID;CustomerID;Date"), QStringLiteral("次回来店を探しています"));
  CopyFunc(QStringLiteral("~Ret_Tech_02"), next, start, end, QStringLiteral("ShopID;SlipID"),
           QStringLiteral("戻り日を求めています"));
  CopyFunc(QStringLiteral("~Ret_Tech_03"), spans, start, end, {}, QStringLiteral("来店間隔を計算しています"));
}

// Returns a condition to be put into a WHERE, or an empty text when there is no item or it has no
// categories, in which case its excluded categories are not applied either. Categories 1 and 3
// joined by AND with IsDouble, and 5 excluded, give ((LargeTechCategory_01>=2) AND
// (LargeTechCategory_03>=2)) AND ((LargeTechCategory_05 IS NULL OR LargeTechCategory_05<=0)). The
// columns carry no alias, so the statement around it must have just one table with them.
QString TDModuleReturnRate::BuildLargeCategoryCondition(const TLargeCategoryAnalyzeItem* item) {
  if (!item || item->Categories()->Count() == 0) return {};
  const int threshold = item->IsDouble ? 2 : 1;
  const QString connector = item->IsOr ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
  const auto onSlip = [](const TVesmarLargeCategory* c) {
    return c->ID() >= 0 && c->ID() < LargeTechColumns;
  };
  QStringList targets;
  // A category without a column on the slips can never be met, so it becomes a false condition
  // instead of being dropped: joined by AND it makes the whole condition false, joined by OR it
  // adds nothing.
  for (const TVesmarLargeCategory* c : *item->Categories())
    targets << (onSlip(c) ? QStringLiteral("(%1>=%2)").arg(LargeTechField(c->ID())).arg(threshold)
                          : QStringLiteral("(1=0)"));
  // The brackets keep targets joined by OR together, so the exclusions added below apply to all of
  // them and not just to the last.
  QString text = u'(' + targets.join(connector) + u')';
  // Every excluded category must be absent, also when the targets are joined by OR.
  QStringList omitted;
  // Here a category without a column is skipped, because it cannot be on a slip and so is absent
  // in any case. NULL is tested separately, as NULL<=0 is not true and would shut out slips that
  // never had the category.
  for (const TVesmarLargeCategory* c : *item->OmitCategories())
    if (onSlip(c)) omitted << QStringLiteral("(%1 IS NULL OR %1<=0)").arg(LargeTechField(c->ID()));
  if (!omitted.isEmpty()) text += QStringLiteral(" AND (") + omitted.join(QStringLiteral(" AND ")) + u')';
  return text;
}
