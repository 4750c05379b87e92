// The rankings on the large folder, all shops: the period builds (shop table, technique mix,
// staff table) of a month and of a year, and the date-wise builds (shop and staff tables) of the
// master send's range (the first day of the previous month to the last slip's day) and of a
// year. Each step of a build is timed inside the build (the period builds' step log, on a tick
// counter in microseconds; the date-wise builds' progress reports) and set beside one
// hand-written statement that the sqlite3 shell runs on the same file: the statement's rows
// must equal the step's figures as the built table holds them. Then the builds and the
// statements are timed, interleaved round by round, and the medians, their ratio and the load
// printed. A date-wise build writes its rows once at its end: that write is timed with its
// last step.
//
//   bench_ranking [--large DIR | --root DIR] [--rounds N] [--repeats N] [--case TEXT]
//     --large DIR   the large folder (made there by the generator when it holds no data)
//     --root DIR    where to make it when --large is not given (DIR/large)
//     --rounds N    rounds of the interleaved timing (5)
//     --repeats N   shell runs of each statement per round (5)
//     --case TEXT   only the builds whose name holds the text
//
// The period shop build shows the amounts in the display that leaves the salon's slips as
// stored (their tax type decides it), so the statements need not convert them.

#include "backoffice/ranking/VesmarRankingDm.h"
#include "bench/common/BenchArgs.h"
#include "bench/common/BenchSalon.h"
#include "bench/common/BenchShell.h"
#include "bench/gen/VesmarGenData.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/SysUtils.h"
#include "reports/VesmarAnalyzes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

// One step of a build with its two sources of figures. Label is the key for the timings: TimeBuild
// stores a step's milliseconds under it and main looks them up by it, so a label that differs by
// one character from what the build writes shows as 0 ms. The builders fill the steps as
// positional brace lists, so a new field belongs after the ones they name, and the order of the
// first five must stay.
struct TRankingBenchStep {
  QString Name;                       // the step as the build names it
  QString Label;                      // its log label (period) or its progress message (date-wise)
  QString Shell;                      // the hand statement
  // Called after the build has run and before another build refills the table, since it reads the
  // table as it stands at that moment.
  std::function<QStringList()> Ours;  // the step's figures from the built table
  // Shell rows kept only where this holds (the staff return rates of rows the build has).
  std::function<bool(const QString&)> ShellFilter = {};
  bool Sorted = false;  // both sides compared in text order (the remarks' parts)
  // Numbers agree within this (the step's four decimals, rounded half to even, against the
  // statement's unrounded quotient); 0: the shared comparison.
  double Tolerance = 0;
};

// One timed build. DateWise decides where TimeBuild finds the step times: the progress messages
// when true, the step log when false. Name is more than a title: the --case filter searches it,
// and for a period build its first characters select the log file that is read.
struct TRankingBenchBuild {
  QString Name;
  bool DateWise = false;
  std::function<void()> Run;
  std::vector<TRankingBenchStep> Steps;
  // One statement for every figure the built table holds, set beside the whole build (where
  // the steps' statements would each read the slips again).
  QString WholeShell;
  // Left empty together with WholeShell when a build is compared step by step; main tests it
  // before the call.
  std::function<QStringList()> WholeOurs;
};

// Writes a date as a plain decimal number for use inside SQL text, independent of the locale:
// 45000.5 becomes 45000.5000000000. Dates count days, so ten decimals keep a time of day to within
// about ten microseconds, which matters for a bound at the end of a month.
QString N(TDateTime value) { return QString::number(value, 'f', 10); }
QString Q(const QString& name) { return TDbSession::QuoteIdent(name); }

// Looked up through the environment's database folder at each call, so it follows the folder that
// is open; main asks for it only after BenchOpenSalon.
std::shared_ptr<TDbSession> BenchSession() { return TDbSession::ForFolder(Environment->DatabaseDir); }

// The rows of a native statement on this process's connection (work tables included), as
// the shell prints them: "|"-joined, NULL empty.
QStringList Rows(const QString& sql) {
  QStringList out;
  for (const auto& row : BenchSession()->SelectRows(sql)) {
    QStringList cells;
    // NULL and an empty text give the same cell here, so a comparison cannot tell them apart.
    for (const QVariant& v : row) cells << (v.isNull() ? QString() : v.toString());
    out << cells.join(u'|');
  }
  return out;
}

QString Table(const QString& name) { return BenchSession()->TableIdent(name); }

// The remark's parts "[type]returns/customers " as rows "prefix|type|customers|returns".
QStringList RemarkRows(const QString& sql) {
  // The blank after the second number belongs to the pattern, so a part is recognised only when a
  // blank closes it. In "[1]12/40 " the groups are type 1, 12 returns and 40 customers.
  static const QRegularExpression part(QStringLiteral("\\[(\\d+)\\](\\d+)/(\\d+) "));
  QStringList out;
  for (const QString& row : Rows(sql)) {
    // The remark has to be the last selected column: whatever stands before the last bar is taken
    // as the key. For a row "202403|5|[1]12/40 " the prefix is "202403|5". A row with an empty
    // remark yields no rows at all.
    const int bar = row.lastIndexOf(u'|');
    const QString prefix = row.left(bar), remark = row.mid(bar + 1);
    for (auto m = part.globalMatch(remark); m.hasNext();) {
      const auto p = m.next();
      // Customers are put before returns, the reverse of the remark, because ReturnsSql selects
      // the visit count before the returned count. With prefix "7", the part "[1]12/40 " becomes
      // "7|1|40|12".
      out << QStringLiteral("%1|%2|%3|%4").arg(prefix, p.captured(1), p.captured(3), p.captured(2));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The customer-type figures of the built table: "key|type|count|sales" for the shop customers
// (type 0) and the types 1 to 3.
QString TypeRows(const QString& table, const QString& keys, const QString& where) {
  // Turns one wide row into up to four narrow ones, so that the built table has the shape of a
  // statement grouped by customer type. The array index is the type number that is written out, so
  // the order of the column pairs matters. A NULL count gives no row, just as the statement has no
  // group where there were no visits.
  QStringList parts;
  const std::pair<const char*, const char*> columns[] = {{"店舗客数", "店舗客売上"},
                                                         {"新規客数", "新規売上"},
                                                         {"再来客数", "再来売上"},
                                                         {"固定客数", "固定売上"}};
  for (int t = 0; t < 4; ++t)
    parts << QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 AND %3 IS NOT NULL")
                 .arg(keys)
                 .arg(t)
                 .arg(Q(QString::fromUtf8(columns[t].first)), Q(QString::fromUtf8(columns[t].second)), table,
                      where);
  return parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY ") + keys +
         QStringLiteral(", 2");
}

QString ApRows(const QString& table, const QString& keys, const QString& where) {
  // Does for the two AP column pairs what TypeRows does for customer types: 0 marks the technique
  // pair and 1 the retail pair, matching AP.ItemType in the statements. All texts go into a single
  // arg call, so a percent sign inside an inserted text is not mistaken for a marker.
  return QStringLiteral(
             "SELECT %1, 0, %2, %3 FROM %6 WHERE %7 AND %2 IS NOT NULL UNION ALL "
             "SELECT %1, 1, %4, %5 FROM %6 WHERE %7 AND %4 IS NOT NULL ORDER BY %1, 2")
      .arg(keys, Q(QStringLiteral("技術AP件数")), Q(QStringLiteral("技術AP売上")),
           Q(QStringLiteral("店販AP件数")), Q(QStringLiteral("店販AP売上")), table, where);
}

// The NULL test is needed because in SQL a NULL compared with 0 is not true, so IsClaim=0 alone
// would drop the rows with no value. The outer parentheses let the text stand between other AND
// terms.
QString NotClaim(const char* alias) {
  return QStringLiteral("(%1.IsClaim IS NULL OR %1.IsClaim=0)").arg(QLatin1String(alias));
}

// The visits of the months (rowYM, first day, last day) with a later visit of the same
// customer and visit type within the span: each visit of the months finds its next one through
// the visits' customer index.
QString ReturnsSql(const std::vector<std::tuple<int, TDateTime, TDateTime>>& months, const QString& keys,
                   const QString& filter) {
  // Becomes the VALUES list of the statement, one triple for each month. At least one month is
  // required, since VALUES with nothing after it is not valid SQL.
  QStringList values;
  for (const auto& [ym, s, e] : months) values << QStringLiteral("(%1, %2, %3)").arg(ym).arg(N(s), N(e));
  // The inner MIN is the nearest later visit, and the subtraction gives the gap in days. The
  // comparison yields 1 or 0, so SUM counts returns: a visit on day 100 followed by one on day 220
  // counts, one on day 221 does not. With no later visit the result is NULL, which SUM skips, and
  // IFNULL turns a group made only of those into 0. The keys serve as select list, grouping and
  // order alike, and the filter must bring its own leading AND.
  return QStringLiteral(
             "WITH m(YM, S, E) AS (VALUES %1) "
             "SELECT %2, COUNT(*), IFNULL(SUM((SELECT MIN(W.\"Date\") FROM Slip_V W WHERE W.CustomerShopID=V.CustomerShopID "
             "AND W.CustomerID=V.CustomerID AND W.VisitTypeID=V.VisitTypeID AND W.\"Date\">V.\"Date\")-V.\"Date\"<=120), 0) "
             "FROM m JOIN Slip_V V ON V.\"Date\" BETWEEN m.S AND m.E "
             "WHERE V.IsClaim=0 AND V.IsShopCustomer=0%3 GROUP BY %2 ORDER BY %2")
      .arg(values.join(u','), keys, filter);
}

// The month ReturnMonths before each month of the range.
std::vector<std::tuple<int, TDateTime, TDateTime>> ReferenceMonths(TDateTime start, TDateTime end) {
  // Each entry carries the year and month of the built month but the first and last moment of the
  // earlier month whose visits are examined. With ReturnMonths at 3, April 2024 gives 202404 with
  // the bounds of January 2024, so the statement's rows carry the month under which the built
  // table keeps the rate.
  std::vector<std::tuple<int, TDateTime, TDateTime>> months;
  // Starting on the first of the month keeps a range that begins mid-month from losing its last
  // month: 15 February to 10 April visits 1 February, 1 March and 1 April, whereas steps from the
  // 15th would stop after March.
  for (TDateTime m = StartOfTheMonth(start); m <= end; m = IncMonth(m, 1)) {
    const TDateTime ref = IncMonth(m, -Environment->Ranking.ReturnMonths);
    months.emplace_back(YearOf(m) * 100 + MonthOf(m), ref, EndOfTheMonth(ref));
  }
  return months;
}

// An item's condition over the counts of its technique categories per slip and visit type
// (excluded categories all absent).
QString ItemCondition(const TLargeCategoryAnalyzeItem* item, QStringList& columns) {
  // A double item needs two lines of the same category within one slip and visit type; other items
  // need one.
  const int threshold = item->IsDouble ? 2 : 1;
  QStringList targets, omitted;
  // Adds the count of a category to the shared column list once and returns its alias, so items
  // that use the same category share one sum. Id 5 adds "SUM(T.LargeCategoryID=5) AS c5" and
  // returns "c5".
  auto column = [&columns](int id) {
    const QString c = QStringLiteral("c%1").arg(id);
    const QString sum = QStringLiteral("SUM(T.LargeCategoryID=%1) AS %2").arg(id).arg(c);
    if (!columns.contains(sum)) columns << sum;
    return c;
  };
  // The statement reads only lines with categories 0 to 36, so a target outside that range can
  // never be met. Writing 0 for it makes an AND item false as a whole and leaves the other targets
  // of an OR item to decide.
  for (const TVesmarLargeCategory* c : *item->Categories())
    targets << (c->ID() >= 0 && c->ID() <= 36 ? QStringLiteral("%1>=%2").arg(column(c->ID())).arg(threshold)
                                              : QStringLiteral("0"));
  // An excluded category outside 0 to 36 can simply be left out: no counted line carries it, so
  // its absence already holds.
  for (const TVesmarLargeCategory* c : *item->OmitCategories())
    if (c->ID() >= 0 && c->ID() <= 36) omitted << column(c->ID()) + QStringLiteral("=0");
  // AND binds tighter than OR in SQL, so the targets need their parentheses. An OR item over 1 and
  // 2 without 3 becomes "(c1>=1 OR c2>=1) AND c3=0"; without them the exclusion would apply to c2
  // alone.
  QString cond = u'(' + targets.join(item->IsOr ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) + u')';
  if (!omitted.isEmpty()) cond += QStringLiteral(" AND ") + omitted.join(QStringLiteral(" AND "));
  return cond;
}

// Rebuilds the progress message of a date-wise step. The number of dots is all that separates one
// step's message from another's within a build, so it must match what the build reports exactly.
QString Dots(const QString& text, int n) { return text + QString(n, u'.'); }

// ---- the builds ------------------------------------------------------------------------

TRankingBenchBuild ShopPeriod(const QString& period, TDateTime s, TDateTime e, uint8_t taxMode) {
  const QString t = Table(QStringLiteral("~Ranking_Shop.db"));
  const QString d = QStringLiteral("R.\"Date\" BETWEEN %1 AND %2").arg(N(s), N(e));
  const QString dv = QStringLiteral("V.\"Date\" BETWEEN %1 AND %2").arg(N(s), N(e));
  QStringList shops;
  // The statements are limited to the enabled shops, and the list is fixed when the build is
  // described, not when it runs.
  for (TShop* shop : *ShopList)
    if (shop->GetEnabled()) shops << QString::number(shop->ID());
  const QString in = shops.join(u',');
  // Returns a query to be run later, not its rows: the description is put together before the
  // timed builds run. The column given as notNull is one the step fills, so shops for which the
  // step wrote nothing drop out, as they do from a grouped statement.
  auto ours = [t](const QString& columns, const QString& notNull) {
    return [=] {
      return Rows(
          QStringLiteral("SELECT ID, %1 FROM %2 WHERE %3 IS NOT NULL ORDER BY ID").arg(columns, t, notNull));
    };
  };
  TRankingBenchBuild b;
  b.Name = QStringLiteral("店舗 期間 %1").arg(period);
  b.Run = [=] { GetDModuleRanking()->BuildShopData(1, taxMode, s, e); };
  // Passing the end date twice gives exactly one reference month, the one for the month in which
  // the range ends, even for the build of a year.
  const auto ref = ReferenceMonths(e, e);
  // The labels are the names in the build's log, closing colon included. Most of the statements
  // count slips or sum their stored amounts without tax. The named-customer step reads visits
  // instead, where one slip can have several rows, hence its COUNT(DISTINCT). The return-rate
  // statement reports customers and returns, and its other side takes them back out of the remark,
  // so whole counts are compared and no rounded rate.
  b.Steps = {
      {"AddShopSalesData", "AddSalesData:",
       QStringLiteral("SELECT R.ShopID, SUM(R.TechSalesWithoutTax), SUM(R.ItemSalesWithoutTax), "
                      "SUM(R.TotalSalesWithoutTax) "
                      "FROM Slip_R R WHERE %1 AND R.ShopID IN (%2) GROUP BY 1 ORDER BY 1")
           .arg(d, in),
       ours(QStringLiteral("\"技術売上\", \"店販売上\", \"総売上\""), QStringLiteral("\"技術売上\""))},
      {"AddShopCustomerCountData", "AddCustomerCountData:",
       QStringLiteral("SELECT R.ShopID, COUNT(*) FROM Slip_R R WHERE %1 AND %2 AND R.ShopID IN (%3) GROUP BY "
                      "1 ORDER BY 1")
           .arg(d, NotClaim("R"), in),
       ours(QStringLiteral("\"総客数\""), QStringLiteral("\"総客数\""))},
      {"AddShopCustomerTypeData", "AddCustomerTypeData:",
       QStringLiteral(
           "SELECT R.ShopID, CASE WHEN R.IsShopCustomer=1 THEN 0 ELSE R.CustomerTypeID END, COUNT(*), "
           "SUM(R.TechSalesWithoutTax) FROM Slip_R R WHERE %1 AND %2 AND R.ShopID IN (%3) AND "
           "(R.IsShopCustomer=1 "
           "OR (R.IsShopCustomer=0 AND R.CustomerTypeID BETWEEN 1 AND 3)) GROUP BY 1,2 ORDER BY 1,2")
           .arg(d, NotClaim("R"), in),
       [t] { return Rows(TypeRows(t, QStringLiteral("ID"), QStringLiteral("1"))); }},
      {"AddShopNamedData", "AddNamedData:",
       QStringLiteral("SELECT V.ShopID, COUNT(DISTINCT V.SlipID), SUM(V.TechSalesWithoutTax) FROM Slip_V V "
                      "WHERE %1 AND %2 "
                      "AND V.NamedStaffID>0 AND V.ShopID IN (%3) GROUP BY 1 ORDER BY 1")
           .arg(dv, NotClaim("V"), in),
       ours(QStringLiteral("\"指名客数\", \"指名売上\""), QStringLiteral("\"指名客数\""))},
      {"AddShopIntroduceData", "AddIntroduceData:",
       QStringLiteral(
           "SELECT R.ShopID, COUNT(*), SUM(R.TechSalesWithoutTax) FROM Slip_R R WHERE %1 AND %2 AND "
           "R.IntroducedType>0 AND R.ShopID IN (%3) GROUP BY 1 ORDER BY 1")
           .arg(d, NotClaim("R"), in),
       ours(QStringLiteral("\"紹介客数\", \"紹介売上\""), QStringLiteral("\"紹介客数\""))},
      {"AddShopTechCountData", "AddTechCountData:",
       QStringLiteral("SELECT R.ShopID, COUNT(*), 1.0*SUM(R.TechSalesWithoutTax)/COUNT(*) FROM Slip_R "
                      "R WHERE %1 AND %2 "
                      "AND R.TechCount>0 AND R.ShopID IN (%3) GROUP BY 1 ORDER BY 1")
           .arg(d, NotClaim("R"), in),
       ours(QStringLiteral("\"技術客数\", \"客単価\""), QStringLiteral("\"技術客数\""))},
      {"AddShopReturnRateData", "AddReturnRateData:",
       ReturnsSql(ref, QStringLiteral("V.ShopID, V.CustomerTypeID"),
                  QStringLiteral(" AND V.VisitTypeID=1 AND V.ShopID IN (%1)").arg(in)),
       [t] { return RemarkRows(QStringLiteral("SELECT ID, \"備考\" FROM %1 ORDER BY ID").arg(t)); }},
      {"AddShopStaffData", "AddStaffData:",
       QStringLiteral("SELECT V.ShopID, ROUND(AVG(V.Count_Staff), 3) FROM D_Visit V JOIN D_Shop S ON "
                      "S.ShopID=V.ShopID AND "
                      "S.\"Date\"=V.\"Date\" WHERE S.IsHoliday=0 AND %1 AND V.VisitTypeID=1 AND V.ShopID IN "
                      "(%2) GROUP BY 1 "
                      "ORDER BY 1")
           .arg(dv, in),
       [t] {
         // The table does not hold the average staff number itself, so it is worked back from two
         // columns: technique sales of 900000 with 300000 per person give 3.000. The factor 1.0
         // prevents integer division, the condition keeps zero and NULL out of the divisor, and
         // both sides are rounded to three decimals.
         return Rows(
             QStringLiteral(
                 "SELECT ID, ROUND(1.0*\"技術売上\"/\"一人売上(技)\", 3) FROM %1 WHERE \"一人売上(技)\"<>0 "
                 "ORDER BY ID")
                 .arg(t));
       }},
      {"AddShopApData", "AddApData:",
       QStringLiteral(
           "SELECT AP.ShopID, AP.ItemType, SUM(AP.ApCount), SUM(AP.ApSales) FROM Slip_Ap AP WHERE "
           "AP.\"Date\" "
           "BETWEEN %1 AND %2 AND AP.ItemType IN (0,1) AND AP.ShopID IN (%3) GROUP BY 1,2 ORDER BY 1,2")
           .arg(N(s), N(e), in),
       [t] { return Rows(ApRows(t, QStringLiteral("ID"), QStringLiteral("1"))); }},
  };
  // Index 6 is the return-rate step, so a step inserted before it means changing this number.
  // RemarkRows sorts as text, where shop 10 comes before shop 2, while the statement sorts by
  // number; main therefore has to put both sides into text order.
  b.Steps[6].Sorted = true;
  return b;
}

TRankingBenchBuild TechPeriod(const QString& period, TDateTime s, TDateTime e) {
  const QString t = Table(QStringLiteral("~Ranking_Tech.db"));
  TRankingBenchBuild b;
  b.Name = QStringLiteral("技術分類 期間 %1").arg(period);
  b.Run = [=] { GetDModuleRanking()->BuildShopTechRate(s, e); };
  // The build counts every item and the shops' technique visits in one pass over the lines
  // (its log's steps after that pass only write the columns): it is timed whole, against the
  // one statement below.
  // Every item's rate of every shop in one pass over the range's technique lines: the lines
  // counted per slip and visit type (no claims) by large category, then each item's condition.
  QStringList columns, rates, any, ourColumns;
  for (TLargeCategoryAnalyzeItem* item : *LargeCategoryAnalyzeItemList) {
    // The condition is evaluated once for each slip and visit type and gives 1 or 0, so the SUM
    // around it counts the visits that satisfy the item. The call also extends the columns that
    // the inner query must supply.
    const QString cond = ItemCondition(item, columns);
    // The divisor is the shop's visits with at least one technique line in categories 0 to 36: 30
    // matching visits out of 120 give 25.0. Without an ELSE the CASE gives NULL when nothing
    // matches, which prints as an empty cell, as a NULL in the built table does.
    rates << QStringLiteral("CASE WHEN SUM(%1)>0 THEN 100.0*SUM(%1)/COUNT(*) END").arg(cond);
    any << QStringLiteral("SUM(%1)>0").arg(cond);
    // The column name comes from the ranking module, with the caption as fallback when it has
    // none. The module must have run a technique build by then, which main sees to before it
    // describes the builds.
    const QString column = Q(GetDModuleRanking()->TechRateColumnName(item).isEmpty()
                                 ? item->GetCaption()
                                 : GetDModuleRanking()->TechRateColumnName(item));
    ourColumns << column;
  }
  // With no analysis items there is nothing to select, so the whole statement stays empty and main
  // then skips the comparison.
  if (!rates.isEmpty()) {
    // The inner query makes one row for each shop, slip and visit type, with the category counts
    // c0 to c36 that the items need; the outer one turns these into rates by shop. The comma
    // before the counts is added only when there are any, because an item list whose targets are
    // all out of range needs none. HAVING keeps a shop when at least one item was met there.
    b.WholeShell =
        QStringLiteral(
            "SELECT ShopID, %1 FROM (SELECT T.ShopID AS ShopID%2 FROM Slip_T T JOIN Slip_V V ON "
            "V.ShopID=T.ShopID AND "
            "V.SlipID=T.SlipID AND V.VisitTypeID=T.VisitTypeID JOIN Slip_R R ON R.ShopID=V.ShopID AND "
            "R.SlipID=V.SlipID WHERE T.\"Date\" BETWEEN %3 AND %4 AND T.LargeCategoryID "
            "BETWEEN 0 AND 36 AND %5 GROUP BY T.ShopID, T.SlipID, T.VisitTypeID) GROUP BY ShopID HAVING %6 "
            "ORDER BY ShopID")
            .arg(rates.join(QStringLiteral(", ")), columns.isEmpty() ? QString() : u',' + columns.join(u','),
                 N(s), N(e), NotClaim("V"), any.join(QStringLiteral(" OR ")));
    // The counterpart of the statement's HAVING: a shop counts as present when at least one of its
    // item columns is filled.
    QStringList notNull;
    for (const QString& c : ourColumns) notNull << c + QStringLiteral(" IS NOT NULL");
    b.WholeOurs = [t, ourColumns, notNull] {
      return Rows(QStringLiteral("SELECT ID, %1 FROM %2 WHERE %3 ORDER BY ID")
                      .arg(ourColumns.join(QStringLiteral(", ")), t, notNull.join(QStringLiteral(" OR "))));
    };
  }
  return b;
}

TRankingBenchBuild StaffPeriod(const QString& period, TDateTime s, TDateTime e) {
  const QString t = Table(QStringLiteral("~Ranking_Staff.db"));
  const QString dv = QStringLiteral("V.\"Date\" BETWEEN %1 AND %2").arg(N(s), N(e));
  auto ours = [t](const QString& columns, const QString& notNull) {
    return [=] {
      return Rows(
          QStringLiteral("SELECT ID, %1 FROM %2 WHERE %3 IS NOT NULL ORDER BY ID").arg(columns, t, notNull));
    };
  };
  TRankingBenchBuild b;
  b.Name = QStringLiteral("スタッフ 期間 %1").arg(period);
  b.Run = [=] { GetDModuleRanking()->BuildStaffData(1, QString(), s, e); };
  // In the sales step the slip count is distinct and leaves out claims, while the named count
  // takes visit rows. COUNT gives 0 where the table may hold NULL, so the table's two counts go
  // through IFNULL. Named sales have no such default: a staff member without them is NULL on both
  // sides. The introduction step goes by the introducing staff member on the slip and not by who
  // served the visit.
  b.Steps = {
      {"AddStaffSalesData", "AddSalesData:",
       QStringLiteral(
           "SELECT V.StaffID, SUM(V.TechSalesWithoutTax), SUM(V.ItemSalesWithoutTax), SUM(CASE WHEN "
           "V.NamedStaffID>0 AND V.NamedStaffID=V.StaffID THEN V.TechSalesWithoutTax END), COUNT(DISTINCT "
           "CASE "
           "WHEN %2 THEN V.SlipID END), COUNT(CASE WHEN %2 AND V.NamedStaffID>0 THEN 1 END) FROM Slip_V V "
           "WHERE %1 "
           "AND V.VisitTypeID=1 AND V.StaffID>0 GROUP BY 1 ORDER BY 1")
           .arg(dv, NotClaim("V")),
       ours(QStringLiteral(
                "\"技術売上\", \"店販売上\", \"指名売上\", IFNULL(\"総客数\", 0), IFNULL(\"指名客数\", 0)"),
            QStringLiteral("\"技術売上\""))},
      {"AddStaffCustomerTypeData", "AddCustomerTypeData:",
       QStringLiteral(
           "SELECT V.StaffID, CASE WHEN V.IsShopCustomer=1 THEN 0 ELSE V.CustomerTypeID END, COUNT(DISTINCT "
           "V.SlipID), SUM(V.TechSalesWithoutTax) FROM Slip_V V JOIN Staff S ON S.StaffID=V.StaffID WHERE %1 "
           "AND "
           "%2 AND V.VisitTypeID=1 AND V.StaffID>0 AND (V.IsShopCustomer=1 OR (V.IsShopCustomer=0 AND "
           "V.CustomerTypeID BETWEEN 1 AND 3)) GROUP BY 1,2 ORDER BY 1,2")
           .arg(dv, NotClaim("V")),
       [t] { return Rows(TypeRows(t, QStringLiteral("ID"), QStringLiteral("1"))); }},
      {"AddStaffIntroduceData", "AddIntroduceData:",
       QStringLiteral(
           "SELECT R.IntroducedStaffID, COUNT(*), SUM(R.TechSalesWithoutTax) FROM Slip_R R WHERE R.\"Date\" "
           "BETWEEN %1 AND %2 AND R.IntroducedStaffID>0 GROUP BY 1 ORDER BY 1")
           .arg(N(s), N(e)),
       ours(QStringLiteral("\"紹介客数\", \"紹介売上\""), QStringLiteral("\"紹介客数\""))},
      {"AddStaffTechCountData", "AddTechCountData:",
       QStringLiteral(
           "SELECT V.StaffID, COUNT(CASE WHEN V.TechSalesWithoutTax<>0 THEN 1 END), "
           "1.0*SUM(V.TechSalesWithoutTax)/COUNT(CASE WHEN V.TechSalesWithoutTax<>0 THEN 1 END) FROM "
           "Slip_R R "
           "JOIN Slip_V V ON V.ShopID=R.ShopID AND V.SlipID=R.SlipID WHERE R.\"Date\" BETWEEN %1 AND %2 AND "
           "V.VisitTypeID=1 AND V.StaffID>0 GROUP BY 1 ORDER BY 1")
           .arg(N(s), N(e)),
       ours(QStringLiteral("\"技術客数\", \"客単価\""), QStringLiteral("\"技術客数\""))},
      {"AddStaffApData", "AddApData:",
       QStringLiteral(
           "SELECT AP.StaffID, AP.ItemType, SUM(AP.ApCount), SUM(AP.ApSales) FROM Slip_Ap AP WHERE "
           "AP.\"Date\" "
           "BETWEEN %1 AND %2 AND AP.VisitTypeID=1 AND AP.StaffID>0 AND AP.ItemType IN (0,1) GROUP BY 1,2 "
           "ORDER BY 1,2")
           .arg(N(s), N(e)),
       [t] { return Rows(ApRows(t, QStringLiteral("ID"), QStringLiteral("1"))); }},
      {"AddStaffWorkData", "AddWorkData:",
       QStringLiteral("SELECT W.StaffID, SUM(W.Point) FROM Slip_W W WHERE W.\"Date\" BETWEEN %1 AND %2 AND "
                      "W.VisitTypeID=1 "
                      "AND W.StaffID>0 GROUP BY 1 ORDER BY 1")
           .arg(N(s), N(e)),
       ours(QStringLiteral("\"作業ポイント\""), QStringLiteral("\"作業ポイント\""))},
  };
  return b;
}

TRankingBenchBuild ShopDaily(const QString& period, TDateTime s, TDateTime e) {
  const QString t = QStringLiteral("Ranking_Shop");
  // The table is read by date, so days outside the built range, if it holds any, stay out of the
  // comparison.
  const QString range = QStringLiteral("\"Date\" BETWEEN %1 AND %2").arg(N(s), N(e));
  const QString k = QStringLiteral("\"Date\", ShopID");
  // Gives each statement the same shop and date limits under its own table alias. Shops start at 1
  // here, whereas the staff build starts at 0.
  auto days = [=](const char* alias) {
    return QStringLiteral("%1.ShopID BETWEEN 1 AND 9999 AND %1.\"Date\" BETWEEN %2 AND %3")
        .arg(QLatin1String(alias), N(s), N(e));
  };
  auto ours = [=](const QString& columns, const QString& notNull) {
    return [=] {
      return Rows(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 AND %5 IS NOT NULL ORDER BY 1, 2")
                      .arg(k, columns, t, range, notNull));
    };
  };
  const QString step = QStringLiteral("店舗ランキングデータ作成中です");
  TRankingBenchBuild b;
  b.Name = QStringLiteral("店舗 日別 %1").arg(period);
  b.DateWise = true;
  b.Run = [=] { GetDModuleRanking()->BuildShopRanking(0, 0, s, e); };
  // Selects the return-rate step by its name, so steps can be added or moved without touching it.
  const auto sortRates = [](TRankingBenchBuild& build) {
    for (TRankingBenchStep& st : build.Steps) st.Sorted = st.Name.contains(QStringLiteral("ReturnRate"));
  };
  // One entry for each month the range touches. The return-rate statement therefore starts its key
  // with m.YM, where the other steps start with the date.
  const auto months = ReferenceMonths(s, e);
  // The labels run from 4 to 12 dots without a gap. Nothing is written to the table before the
  // build ends, so the last step's time includes the write, and the figures can be read only once
  // the build is complete.
  b.Steps = {
      {"AddSalesData_Shop_Daily", Dots(step, 4),
       QStringLiteral(
           "SELECT R.\"Date\", R.ShopID, SUM(R.TechSalesWithoutTax), SUM(R.ItemSalesWithoutTax), "
           "SUM(R.TotalSalesWithoutTax), MAX(R.TaxType), MAX(R.TaxRate) FROM Slip_R R WHERE %1 GROUP BY 1,2 "
           "ORDER BY 1,2")
           .arg(days("R")),
       ours(QStringLiteral("\"技術売上\", \"店販売上\", \"総売上\", TaxType, TaxRate"),
            QStringLiteral("\"技術売上\""))},
      {"AddCustomerCountData_Shop_Daily", Dots(step, 5),
       QStringLiteral(
           "SELECT R.\"Date\", R.ShopID, COUNT(*) FROM Slip_R R WHERE %1 AND %2 GROUP BY 1,2 ORDER BY 1,2")
           .arg(days("R"), NotClaim("R")),
       ours(QStringLiteral("\"総客数\""), QStringLiteral("\"総客数\""))},
      {"AddCustomerTypeData_Shop_Daily", Dots(step, 6),
       QStringLiteral(
           "SELECT R.\"Date\", R.ShopID, CASE WHEN R.IsShopCustomer=1 THEN 0 ELSE R.CustomerTypeID END, "
           "COUNT(*), "
           "SUM(R.TechSalesWithoutTax) FROM Slip_R R WHERE %1 AND %2 AND (R.IsShopCustomer=1 OR "
           "(R.IsShopCustomer=0 AND R.CustomerTypeID BETWEEN 1 AND 3)) GROUP BY 1,2,3 ORDER BY 1,2,3")
           .arg(days("R"), NotClaim("R")),
       [=] { return Rows(TypeRows(t, k, range)); }},
      {"AddNamedData_Shop_Daily", Dots(step, 7),
       QStringLiteral("SELECT V.\"Date\", V.ShopID, COUNT(DISTINCT V.SlipID), SUM(V.TechSalesWithoutTax) "
                      "FROM Slip_V V WHERE "
                      "%1 AND %2 AND V.NamedStaffID>0 GROUP BY 1,2 ORDER BY 1,2")
           .arg(days("V"), NotClaim("V")),
       ours(QStringLiteral("\"指名客数\", \"指名売上\""), QStringLiteral("\"指名客数\""))},
      {"AddIntroduceData_Shop_Daily", Dots(step, 8),
       QStringLiteral("SELECT R.\"Date\", R.ShopID, COUNT(*), SUM(R.TechSalesWithoutTax) FROM Slip_R R WHERE "
                      "%1 AND %2 AND "
                      "R.IntroducedType>0 GROUP BY 1,2 ORDER BY 1,2")
           .arg(days("R"), NotClaim("R")),
       ours(QStringLiteral("\"紹介客数\", \"紹介売上\""), QStringLiteral("\"紹介客数\""))},
      {"AddTechCountData_Shop_Daily", Dots(step, 9),
       QStringLiteral("SELECT R.\"Date\", R.ShopID, COUNT(*), 1.0*SUM(R.TechSalesWithoutTax)/COUNT(*) "
                      "FROM Slip_R R "
                      "WHERE %1 AND %2 AND R.TechCount>0 GROUP BY 1,2 ORDER BY 1,2")
           .arg(days("R"), NotClaim("R")),
       ours(QStringLiteral("\"技術客数\", \"客単価\""), QStringLiteral("\"技術客数\""))},
      {"AddReturnRateData_Shop_Daily", Dots(step, 10),
       ReturnsSql(months, QStringLiteral("m.YM, V.ShopID, V.CustomerTypeID"), QString()),
       [=] {
         // The remark belongs to a month but stands on its daily rows, so DISTINCT reduces it to
         // one row for each month and shop. The month key is year times 100 plus month, March 2024
         // being 202403, and it is compared as a number.
         return RemarkRows(
             QStringLiteral("SELECT DISTINCT YM, ShopID, \"備考\" FROM %1 WHERE YM BETWEEN %2 AND %3 AND "
                            "\"備考\" IS NOT NULL")
                 .arg(t)
                 .arg(YearOf(s) * 100 + MonthOf(s))
                 .arg(YearOf(e) * 100 + MonthOf(e)));
       }},
      {"AddStaffData_Shop_Daily", Dots(step, 11),
       QStringLiteral("SELECT V.\"Date\", V.ShopID, AVG(V.Count_Staff) FROM D_Visit V JOIN D_Shop S ON "
                      "S.ShopID=V.ShopID AND "
                      "S.\"Date\"=V.\"Date\" WHERE S.IsHoliday=0 AND %1 GROUP BY 1,2 ORDER BY 1,2")
           .arg(days("V")),
       ours(QStringLiteral("\"スタッフ数\""), QStringLiteral("\"スタッフ数\""))},
      {"AddApData_Shop_Daily (+ write)", Dots(step, 12),
       QStringLiteral("SELECT AP.\"Date\", AP.ShopID, AP.ItemType, SUM(AP.ApCount), SUM(AP.ApSales) FROM "
                      "Slip_Ap AP WHERE %1 "
                      "AND AP.ItemType IN (0,1) GROUP BY 1,2,3 ORDER BY 1,2,3")
           .arg(days("AP")),
       [=] { return Rows(ApRows(t, k, range)); }},
  };
  sortRates(b);
  return b;
}

TRankingBenchBuild StaffDaily(const QString& period, TDateTime s, TDateTime e) {
  const QString t = QStringLiteral("Ranking_Staff");
  const QString range = QStringLiteral("\"Date\" BETWEEN %1 AND %2").arg(N(s), N(e));
  const QString k = QStringLiteral("\"Date\", ShopID, StaffID");
  auto days = [=](const char* alias) {
    return QStringLiteral("%1.ShopID BETWEEN 0 AND 9999 AND %1.\"Date\" BETWEEN %2 AND %3")
        .arg(QLatin1String(alias), N(s), N(e));
  };
  auto ours = [=](const QString& columns, const QString& notNull) {
    return [=] {
      return Rows(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 AND %5 IS NOT NULL ORDER BY 1, 2, 3")
                      .arg(k, columns, t, range, notNull));
    };
  };
  const QString step = QStringLiteral("スタッフランキングデータ作成中です");
  TRankingBenchBuild b;
  b.Name = QStringLiteral("スタッフ 日別 %1").arg(period);
  b.DateWise = true;
  b.Run = [=] { GetDModuleRanking()->BuildStaffRanking(0, 0, s, e); };
  const auto months = ReferenceMonths(s, e);
  // The staff members with rows in each month of the range (their return rates are compared).
  auto present = std::make_shared<QSet<QString>>();
  // The dot counts skip 6 and 11; if the build sends messages with those counts, their time falls
  // to the step before. The work-sales statement divides a slip's technique sales by points: with
  // sales of 10000 and 30 of the slip's 50 points, the staff member gets 6000. The total s.P
  // covers all the slip's points in the range, including rows without a staff member. A total of 0
  // makes the quotient NULL, which SUM skips.
  b.Steps = {
      {"AddSalesData_Staff_Daily", Dots(step, 4),
       QStringLiteral(
           "SELECT V.\"Date\", V.ShopID, V.StaffID, SUM(V.TechSalesWithoutTax), SUM(V.ItemSalesWithoutTax), "
           "SUM(CASE WHEN V.NamedStaffID>0 AND V.NamedStaffID=V.StaffID THEN V.TechSalesWithoutTax END), "
           "COUNT(DISTINCT "
           "V.SlipID), COUNT(CASE WHEN V.NamedStaffID>0 THEN 1 END) FROM Slip_V V WHERE %1 AND V.StaffID>0 "
           "AND (%2 "
           "OR V.TechSalesWithoutTax+V.ItemSalesWithoutTax>0) GROUP BY 1,2,3 ORDER BY 1,2,3")
           .arg(days("V"), NotClaim("V")),
       ours(QStringLiteral("\"技術売上\", \"店販売上\", \"指名売上\", \"総客数\", \"指名客数\""),
            QStringLiteral("\"技術売上\""))},
      {"AddCustomerTypeData_Staff_Daily", Dots(step, 5),
       QStringLiteral("SELECT V.\"Date\", V.ShopID, V.StaffID, CASE WHEN V.IsShopCustomer=1 THEN 0 ELSE "
                      "V.CustomerTypeID END, "
                      "COUNT(DISTINCT V.SlipID), SUM(V.TechSalesWithoutTax) FROM Slip_V V WHERE %1 AND "
                      "V.StaffID>0 AND %2 AND "
                      "(V.IsShopCustomer=1 OR (V.IsShopCustomer=0 AND V.CustomerTypeID BETWEEN 1 AND 3)) "
                      "GROUP BY 1,2,3,4 "
                      "ORDER BY 1,2,3,4")
           .arg(days("V"), NotClaim("V")),
       [=] { return Rows(TypeRows(t, k, range)); }},
      {"AddIntroduceData_Staff_Daily", Dots(step, 7),
       QStringLiteral("SELECT R.\"Date\", R.ShopID, R.IntroducedStaffID, COUNT(*), "
                      "SUM(R.TechSalesWithoutTax) FROM Slip_R R "
                      "WHERE %1 AND R.IntroducedStaffID>0 GROUP BY 1,2,3 ORDER BY 1,2,3")
           .arg(days("R")),
       ours(QStringLiteral("\"紹介客数\", \"紹介売上\""), QStringLiteral("\"紹介客数\""))},
      {"AddTechCountData_Staff_Daily", Dots(step, 8),
       QStringLiteral("SELECT R.\"Date\", V.ShopID, V.StaffID, COUNT(DISTINCT V.SlipID), "
                      "1.0*SUM(V.TechSalesWithoutTax)/"
                      "COUNT(DISTINCT V.SlipID) FROM Slip_R R JOIN Slip_V V ON V.ShopID=R.ShopID AND "
                      "V.SlipID=R.SlipID "
                      "WHERE %1 AND %2 AND R.TechCount>0 AND V.StaffID>0 GROUP BY 1,2,3 ORDER BY 1,2,3")
           .arg(days("R"), NotClaim("R")),
       ours(QStringLiteral("\"技術客数\", \"客単価\""), QStringLiteral("\"技術客数\""))},
      {"AddApData_Staff_Daily", Dots(step, 9),
       QStringLiteral("SELECT AP.\"Date\", AP.ShopID, AP.StaffID, AP.ItemType, SUM(AP.ApCount), "
                      "SUM(AP.ApSales) FROM Slip_Ap AP "
                      "WHERE %1 AND AP.StaffID>0 AND AP.ItemType IN (0,1) GROUP BY 1,2,3,4 ORDER BY 1,2,3,4")
           .arg(days("AP")),
       [=] { return Rows(ApRows(t, k, range)); }},
      {"AddReturnRateData_Staff_Daily", Dots(step, 10),
       ReturnsSql(months, QStringLiteral("m.YM, V.ShopID, V.StaffID, V.CustomerTypeID"),
                  QStringLiteral(" AND V.CustomerTypeID BETWEEN 1 AND 3")),
       [=] {
         // The set is shared with this step's ShellFilter, so this function must run before the
         // filter is applied, as main does; with an empty set the filter would reject every shell
         // row. It is needed because the statement also finds staff who had visits in the
         // reference month but have no row in the built month.
         present->clear();
         for (const QString& row :
              Rows(QStringLiteral("SELECT DISTINCT YM, ShopID, StaffID FROM %1 WHERE YM BETWEEN %2 AND %3")
                       .arg(t)
                       .arg(YearOf(s) * 100 + MonthOf(s))
                       .arg(YearOf(e) * 100 + MonthOf(e))))
           present->insert(row);
         // These rows begin with month, shop and staff member, the same three fields the filter
         // compares: from "202403|5|12|1|40|10" it takes "202403|5|12".
         return RemarkRows(
             QStringLiteral(
                 "SELECT DISTINCT YM, ShopID, StaffID, \"備考\" FROM %1 WHERE YM BETWEEN %2 AND %3 AND "
                 "\"備考\" IS NOT NULL")
                 .arg(t)
                 .arg(YearOf(s) * 100 + MonthOf(s))
                 .arg(YearOf(e) * 100 + MonthOf(e)));
       },
       [present](const QString& row) { return present->contains(row.section(u'|', 0, 2)); }},
      {"AddWorkSalesData_Staff_Daily (+ write)", Dots(step, 12),
       QStringLiteral(
           "WITH s AS (SELECT ShopID, SlipID, SUM(Point) AS P FROM Slip_W WHERE ShopID BETWEEN 0 AND 9999 "
           "AND \"Date\" "
           "BETWEEN %2 AND %3 GROUP BY 1,2) SELECT W.\"Date\", W.ShopID, W.StaffID, "
           "ROUND(IFNULL(SUM(1.0*R.TechSalesWithoutTax*W.Point/s.P), 0), 4) FROM Slip_W W JOIN s ON "
           "s.ShopID=W.ShopID "
           "AND s.SlipID=W.SlipID JOIN Slip_R R ON R.ShopID=W.ShopID AND R.SlipID=W.SlipID JOIN Work M ON "
           "M.WorkID=W.WorkID WHERE %1 AND W.StaffID>0 GROUP BY 1,2,3 ORDER BY 1,2,3")
           .arg(days("W"), N(s), N(e)),
       ours(QStringLiteral("ROUND(\"作業売上\", 4)"), QStringLiteral("\"作業売上\""))},
  };
  // Three numeric keys are compared as text here, so both sides must be put into the same text
  // order.
  for (TRankingBenchStep& st : b.Steps) st.Sorted = st.Name.contains(QStringLiteral("ReturnRate"));
  return b;
}

// ---- timing ----------------------------------------------------------------------------

// The progress reports of the last date-wise build: position and ms since its start.
std::vector<std::pair<int, double>> LastProgress;

// The step times of one build, in ms, by label.
QMap<QString, double> TimeBuild(const TRankingBenchBuild& b, double& totalMs) {
  // Runs the build once and returns its step times. Both sources end up in milliseconds under the
  // steps' labels, so main need not know which kind of build it timed. A label that did not occur
  // is simply missing from the map.
  QMap<QString, double> times;
  TDModuleRanking* dm = GetDModuleRanking();
  QElapsedTimer clock;
  clock.start();
  std::vector<std::pair<qint64, QString>> marks;
  dm->TickCount = [&clock] { return clock.nsecsElapsed() / 1000; };  // microseconds in the step log
  // Emptied at the start of each run, so main later prints the progress of the latest run alone.
  LastProgress.clear();
  const qint64 began = clock.nsecsElapsed();
  // Set for both kinds of build, though the marks are used only for the date-wise ones. The
  // message is stored with the time it arrived, which is when the step it names begins.
  dm->OnProgress = [&](TObject*, int position, int, const QString& msg) {
    marks.push_back({clock.nsecsElapsed(), msg});
    LastProgress.push_back({position, (clock.nsecsElapsed() - began) / 1e6});
  };
  b.Run();
  // Taken before the log is read and the marks are evaluated, so that work is not part of the
  // build's time.
  totalMs = (clock.nsecsElapsed() - began) / 1e6;
  // The callback refers to marks, which ends with this function; it must be removed before the
  // return so that a later build does not call into it.
  dm->OnProgress = nullptr;
  if (!b.DateWise) {
    // The log is chosen by how the build's name begins, with staff as the remaining case, so
    // renaming a build in its builder also changes the file read here.
    const QString log =
        b.Name.startsWith(QStringLiteral("店舗"))   ? QStringLiteral("BuildRanking_ShopData.log")
        : b.Name.startsWith(QStringLiteral("技術")) ? QStringLiteral("BuildRanking_ShopTechRate.log")
                                                    : QStringLiteral("BuildRanking_StaffData.log");
    QFile f(IncludeTrailingPathDelimiter(Environment->LogDir) + log);
    f.open(QIODevice::ReadOnly);
    for (const QString& line : FromCp932(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
      // Splits at the last colon and keeps it in the key, because the labels end with one.
      // "AddSalesData:2500" gives the key "AddSalesData:" and, as the tick counter runs in
      // microseconds, 2.5 ms. If a label occurs twice, the later line replaces the earlier.
      const int colon = line.lastIndexOf(u':');
      times[line.left(colon + 1)] = line.mid(colon + 1).toDouble() / 1000;
    }
    return times;
  }
  // A step lasts from its message to the next step's (the rate queries' messages lie inside
  // the return-rate step) or to the build's closing message.
  QStringList labels;
  for (const TRankingBenchStep& step : b.Steps) labels << step.Label;
  for (size_t i = 0; i < marks.size(); ++i) {
    if (!labels.contains(marks[i].second)) continue;
    size_t j = i + 1;
    // Looks for the mark that ends the step, passing over messages that are no step's label. With
    // marks at 10 ms (a step), 14 ms (another message) and 25 ms (the next step), the first step
    // gets 15 ms. If neither a next step nor the closing message follows, no time is recorded.
    while (j < marks.size() && !labels.contains(marks[j].second) &&
           !marks[j].second.contains(QStringLiteral("作成完了")))
      ++j;
    if (j < marks.size()) times[marks[i].second] = (marks[j].first - marks[i].first) / 1e6;
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while the application object is constructed, so this has to come
  // first; it lets the program run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TBenchArgs args;
  if (!ParseBenchArgs(app.arguments(), args,
                      "bench_ranking [--large DIR | --root DIR] [--rounds N] [--repeats N] [--case TEXT]"))
    return 2;
  // Removes its folder when main returns, so it must outlive the work on a salon that may be in
  // it; the salon is closed before that point.
  QTemporaryDir temp;
  const QString large = BenchLargeFolder(args, temp.path());
  if (!GenerateSalonFolderIfMissing(large, LargeFolderOptions(), "bench_ranking")) return 1;
  BenchOpenSalon(large);
  const QString file = BenchDatabaseFile();
  std::shared_ptr<TDbSession> session = BenchSession();
  const TDateTime lastSlip =
      session->SelectValue(QStringLiteral("SELECT MAX(\"Date\") FROM Slip")).toDouble();
  // With a last slip on 20 May 2024 the month is 1 to 30 April, the year starts on 1 May 2023 and
  // so spans twelve whole months up to 30 April, and the send range is 1 April to 20 May. DateOf
  // removes the time of day from the month's last moment.
  const TDateTime monthStart = StartOfTheMonth(IncMonth(lastSlip, -1));
  const TDateTime monthEnd = DateOf(EndOfTheMonth(monthStart));
  const TDateTime yearStart = IncMonth(monthStart, -11);
  const TDateTime sendStart = StartOfTheMonth(IncMonth(lastSlip, -1)), sendEnd = DateOf(lastSlip);
  // The display that leaves the salon's slips as stored: with tax for inclusive slips.
  const int inclusive =
      session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Slip_R WHERE TaxType=2")).toInt();
  const int exclusive =
      session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Slip_R WHERE TaxType=1")).toInt();
  // Gives 2 when the slips are only inclusive, 1 when they are only exclusive or there are none of
  // either, and 0 when both occur.
  const uint8_t taxMode = inclusive > 0 && exclusive > 0 ? 0 : inclusive > 0 ? 2 : 1;
  if (inclusive > 0 && exclusive > 0)
    std::printf("note: the salon has exclusive and inclusive slips; amounts may convert\n");
  // The work tables made once (the analysis items' columns are named by the technique build).
  GetDModuleRanking()->BuildShopTechRate(monthStart, monthEnd);
  GetDModuleRanking()->BuildShopData(1, taxMode, monthStart, monthEnd);
  GetDModuleRanking()->BuildStaffData(1, QString(), monthStart, monthEnd);

  // Described only after the three builds above, because TechPeriod asks the module for its column
  // names at once and fixes them in its statement. The --case text is matched against the names
  // made here.
  std::vector<TRankingBenchBuild> builds{
      ShopPeriod(QStringLiteral("1ヶ月"), monthStart, monthEnd, taxMode),
      ShopPeriod(QStringLiteral("1年"), yearStart, monthEnd, taxMode),
      TechPeriod(QStringLiteral("1ヶ月"), monthStart, monthEnd),
      TechPeriod(QStringLiteral("1年"), yearStart, monthEnd),
      StaffPeriod(QStringLiteral("1ヶ月"), monthStart, monthEnd),
      StaffPeriod(QStringLiteral("1年"), yearStart, monthEnd),
      ShopDaily(QStringLiteral("送信範囲"), sendStart, sendEnd),
      ShopDaily(QStringLiteral("1年"), yearStart, monthEnd),
      StaffDaily(QStringLiteral("送信範囲"), sendStart, sendEnd),
      StaffDaily(QStringLiteral("1年"), yearStart, monthEnd),
  };
  // The quotients kept to four decimals (half to even) against the statement's own.
  for (TRankingBenchBuild& b : builds)
    for (TRankingBenchStep& st : b.Steps)
      if (st.Name.contains(QStringLiteral("TechCount")) || st.Name.contains(QStringLiteral("WorkSales"))) st.Tolerance = 0.000051;
  std::printf("send range %s - %s, month %s - %s, year from %s, rows: %d slips in the year\n",
              qPrintable(DateToStr(sendStart)), qPrintable(DateToStr(sendEnd)),
              qPrintable(DateToStr(monthStart)), qPrintable(DateToStr(monthEnd)),
              qPrintable(DateToStr(yearStart)),
              session
                  ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Slip_R WHERE \"Date\" BETWEEN %1 AND %2")
                                    .arg(N(yearStart), N(monthEnd)))
                  .toInt());
  int differ = 0;
  for (const TRankingBenchBuild& b : builds) {
    if (!args.Only.isEmpty() && !b.Name.contains(args.Only)) continue;
    std::printf("\n%s\n", qPrintable(b.Name));
    std::printf("  %-40s %10s %10s %7s  %s\n", "step", "build ms", "sqlite3 ms", "ratio", "figures");
    double total = 0;
    // Also leaves the table filled with this build's own figures. The steps' figures must be read
    // before the next build in the list runs, since several builds share a table and differ only
    // in their range.
    TimeBuild(b, total);  // warm, and the figures
    std::vector<QStringList> ours;
    std::vector<TBenchShellRun> first;
    for (const TRankingBenchStep& step : b.Steps) {
      ours.push_back(step.Ours());
      // One run for the rows and a possible error; the timed runs in the rounds use only the
      // seconds.
      first.push_back(RunShellStatement(file, step.Shell));
    }
    std::map<QString, std::vector<double>> moduleMs, shellMs;
    std::vector<double> totals, wholeMs;
    const QStringList wholeOurs = b.WholeOurs ? b.WholeOurs() : QStringList();
    const TBenchShellRun wholeFirst = b.WholeShell.isEmpty() ? TBenchShellRun() : RunShellStatement(file, b.WholeShell);
    // Each round times the build and then the statements, so a change in the machine's load during
    // the run affects both sides and not just one.
    for (int r = 0; r < args.Rounds; ++r) {
      const QMap<QString, double> times = TimeBuild(b, total);
      totals.push_back(total);
      if (!b.WholeShell.isEmpty())
        wholeMs.push_back(RunShellStatement(file, b.WholeShell, args.Repeats).StatementSeconds * 1000);
      for (const TRankingBenchStep& step : b.Steps) {
        // Gives 0 when the build reported no such step, so a step shown with 0.00 ms usually
        // points to a label that does not match.
        moduleMs[step.Label].push_back(times.value(step.Label));
        shellMs[step.Label].push_back(RunShellStatement(file, step.Shell, args.Repeats).StatementSeconds *
                                      1000);
      }
    }
    double sumModule = 0, sumShell = 0;
    for (size_t i = 0; i < b.Steps.size(); ++i) {
      const TRankingBenchStep& step = b.Steps[i];
      // A copy, so that filtering and sorting serve the comparison and leave the first run's rows
      // as they came.
      QStringList shellRows = first[i].Rows;
      if (step.ShellFilter) {
        QStringList kept;
        for (const QString& row : shellRows)
          if (step.ShellFilter(row)) kept << row;
        shellRows = kept;
      }
      if (step.Sorted) {
        std::sort(shellRows.begin(), shellRows.end());
        std::sort(ours[i].begin(), ours[i].end());
      }
      // A statement that failed counts as a difference even if both sides are empty. The tolerance
      // covers quotients stored with four decimals: 1.2346 against 1.23456 is off by 0.00004 and
      // passes, as rounding can shift a value by at most 0.00005.
      const bool same =
          first[i].Error.isEmpty() && BenchSameRows(ours[i], shellRows, step.Tolerance);
      const double m = BenchMedian(moduleMs[step.Label]), s = BenchMedian(shellMs[step.Label]);
      // Adds up the medians of the steps. The whole build's median printed beside the sum also
      // contains the time spent outside the listed steps, so the two need not agree.
      sumModule += m;
      sumShell += s;
      QString figures = same ? QStringLiteral("same (%1 rows)").arg(ours[i].size())
                             : QStringLiteral("DIFFER: ours %1 rows, shell %2 rows %3 | %4 | %5")
                                   .arg(ours[i].size())
                                   .arg(shellRows.size())
                                   .arg(ours[i].mid(0, 2).join(u' '), shellRows.mid(0, 2).join(u' '),
                                        first[i].Error.trimmed());
      if (!same) ++differ;
      std::printf("  %-40s %10.2f %10.2f %7.2f  %s\n", qPrintable(step.Name), m, s, s > 0 ? m / s : 0.0,
                  qPrintable(figures));
      std::fflush(stdout);
    }
    if (!b.Steps.empty())
      std::printf("  %-40s %10.2f %10.2f %7.2f  (whole build %.2f ms)\n", "steps together", sumModule,
                  sumShell, sumShell > 0 ? sumModule / sumShell : 0.0, BenchMedian(totals));
    if (!b.WholeShell.isEmpty()) {
      // The rates are compared unrounded, so the tolerance only has to absorb floating-point noise
      // between the two ways of computing them.
      const bool same = wholeFirst.Error.isEmpty() && BenchSameRows(wholeOurs, wholeFirst.Rows, 1e-9);
      if (!same) ++differ;
      const double m = BenchMedian(totals), w = BenchMedian(wholeMs);
      std::printf("  %-40s %10.2f %10.2f %7.2f  %s\n", "whole build / one statement", m, w, w > 0 ? m / w : 0.0,
                  same ? qPrintable(QStringLiteral("same (%1 rows, %2 cells)").arg(wholeOurs.size()).arg(BenchCellCount(wholeOurs)))
                       : qPrintable(QStringLiteral("DIFFER: ") + BenchFirstDifference(wholeOurs, wholeFirst.Rows) + u' ' +
                                    wholeFirst.Error.trimmed()));
    }
    // Must be printed before the loop goes on, because the next timed build empties LastProgress.
    // The positions come from the last run of this build and not from a median.
    if (b.DateWise) {
      // What the send's progress panel shows as the build goes: each position and when.
      QStringList moves;
      for (const auto& [position, ms] : LastProgress) moves << QStringLiteral("%1@%2").arg(position).arg(ms, 0, 'f', 0);
      std::printf("  progress (position@ms): %s\n", qPrintable(moves.join(u' ')));
    }
  }
  std::printf("load %s\n", BenchLoadAverage().toUtf8().constData());
  BenchCloseSalon();
  // The exit code tells a script what happened: 0 when all compared figures agree, 3 when at least
  // one differs, 2 for arguments that were not accepted and 1 when the large folder could not be
  // prepared. Slow timings do not change it.
  return differ == 0 ? 0 : 3;
}
