/*
 * Sums slips and visit types by month and turns each month into a score sheet, for a range of
 * shops or for one staff member. A work-table call comes first: it fixes the date spans, prepares
 * the slip statement and, when a member is given, fills the staff tables. LoadScores then groups
 * that data by year and month, adds the analysis item counts and shares, and hands the sheets to
 * the caller's list. The slip statement stays pending until part of a month is asked for, so whole
 * months can be summed without writing the table. The staff tables stay in use across loads while
 * their spans and sex still fit, and further members are added to them.
 */
#include "analyses/data/VesmarCompareLastYearDm.h"

#include "platform/db/DbError.h"
#include "reports/VesmarAnalyzes.h"
#include "scores/model/VesmarScores.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <vector>

namespace {

constexpr int kShopCategoryColumns = 12;   // LargeTechCategory_01 .. _12 of the slip table
constexpr int kStaffCategoryColumns = 30;  // LargeTechCategory_01 .. _30 of the visit-type table
constexpr int kTechniqueCategories = 37;   // the technique lines counted: large categories 0 to 36

// A member technique table's line count of one large category ("Cate_005").
QString StaffCategoryColumn(int id) { return QStringLiteral("Cate_%1").arg(id, 3, 10, QLatin1Char('0')); }

// 1 when the expression equals the value, else 0 (also when it is empty).
// Every computed column is cast to its type, so that the copy knows its columns' types
// without reading rows first (and runs as one statement of the engine).
QString FlagOf(const QString& expression, int value) {
  return QStringLiteral("CAST(CASE WHEN %1=%2 THEN 1 ELSE 0 END AS INTEGER)").arg(expression).arg(value);
}

// The 0/1 columns both work tables share, from the alias's customer type, named staff,
// technique count and claim flag.
QString SharedFlags(const QString& alias, const QString& techCount) {
  // An empty claim flag fails the <>0 test and falls to ELSE 0, so such a row counts as no claim.
  // IsClaim and IsNotClaim therefore add up to 1 on each row, and the month sums multiply by
  // IsNotClaim to drop claims.
  const QString claim = QStringLiteral("CAST(CASE WHEN %1.IsClaim<>0 THEN 1 ELSE 0 END AS INTEGER)").arg(alias);
  // IsNamed and IsTech have no ELSE and stay NULL when the test fails; SUM skips NULL, so the
  // products built on them in MonthSums still come out right. The technique count is passed in
  // because the slip copy has it on its own row, while the staff copy takes it from the joined
  // technique table.
  return QStringLiteral("%1.CustomerTypeID, %2 AS IsNew, %3 AS IsRet, %4 AS IsFix, ")
             .arg(alias, FlagOf(alias + QStringLiteral(".CustomerTypeID"), 1),
                  FlagOf(alias + QStringLiteral(".CustomerTypeID"), 2), FlagOf(alias + QStringLiteral(".CustomerTypeID"), 3)) +
         QStringLiteral("CAST(CASE WHEN %1.NamedStaffID IS NOT NULL THEN 1 END AS INTEGER) AS IsNamed, %1.IsShopCustomer, "
                        "CAST(CASE WHEN %2<>0 THEN 1 END AS INTEGER) AS IsTech, %1.StaffID, %1.NamedStaffID, %3 AS IsClaim, "
                        "CAST(1-%3 AS INTEGER) AS IsNotClaim")
             .arg(alias, techCount, claim);
}

// Sex 0 or 1 filters the rows; any other value means both and adds no text. The result starts with
// AND, so it must follow an existing condition.
QString SexCondition(const QString& alias, int sex) {
  return sex == 0 || sex == 1 ? QStringLiteral(" AND %1.Sexuality=%2").arg(alias).arg(sex) : QString();
}

void BindPeriod(TQuery& q, TDateTime start, TDateTime end) {
  q.ParamByName(QStringLiteral("START")).SetAsDateTime(start);
  q.ParamByName(QStringLiteral("END")).SetAsDateTime(end);
}

using TSpans = std::vector<std::pair<TDateTime, TDateTime>>;

// The column within one of the spans (parameters START and END, START2 and END2 ...).
QString SpansCondition(const QString& column, size_t count) {
  // Two spans on column X give "(X BETWEEN :START AND :END OR X BETWEEN :START2 AND :END2)". The
  // parentheses matter because callers join further terms with AND, which binds tighter than OR.
  // At least one span is required, since with none the result would be an empty pair of
  // parentheses.
  QStringList terms;
  for (size_t i = 0; i < count; ++i) {
    const QString suffix = i == 0 ? QString() : QString::number(i + 1);
    terms << QStringLiteral("%1 BETWEEN :START%2 AND :END%2").arg(column, suffix);
  }
  return terms.size() == 1 ? terms.front() : u'(' + terms.join(QStringLiteral(" OR ")) + u')';
}

// Parameter names must be built just as in SpansCondition: no suffix for the first span, then 2, 3
// and so on. The list bound here must have the length the statement was written for.
void BindSpans(TQuery& q, const TSpans& spans) {
  for (size_t i = 0; i < spans.size(); ++i) {
    const QString suffix = i == 0 ? QString() : QString::number(i + 1);
    q.ParamByName(QStringLiteral("START") + suffix).SetAsDateTime(spans[i].first);
    q.ParamByName(QStringLiteral("END") + suffix).SetAsDateTime(spans[i].second);
  }
}

void BindShops(TQuery& q, int startShopID, int endShopID) {
  q.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(startShopID);
  q.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(endShopID);
}

int YearMonthOf(const TDataSet& q) {
  return EncodeYearMonth(q.FieldByName(QStringLiteral("Y")).AsInteger(), q.FieldByName(QStringLiteral("M")).AsInteger());
}

// The rows of a grouped query by year-month key.
void ReadByMonth(TQuery& q, const std::function<void(int key)>& row) {
  // The callback gets the key alone and reads the other columns from the same query, which stands
  // on the current row during the call.
  for (q.First(); !q.Eof(); q.Next()) row(YearMonthOf(q));
}

// The sums of one month, shared by both levels; the introduction figures only at the shop level.
QString MonthSums(bool shopLevel) {
  // Claims leave the customer counts but not the sales: 10 slips with 2 claims give CNT 8, while
  // TotalSales adds up all 10. The text has to begin with "SELECT " and its seven characters,
  // because LoadScores cuts them off to put ShopID in front.
  QString sums = QStringLiteral(
      "SELECT C.Y, C.M, SUM(C.IsNew*C.IsNotClaim) AS NewCount, SUM(C.IsRet*C.IsNotClaim) AS RetCount, "
      "SUM(C.IsFix*C.IsNotClaim) AS FixCount, SUM(C.IsNamed*C.IsNotClaim) AS NamedCount, "
      "SUM(C.IsTech*C.IsNotClaim) AS TechCount, COUNT(C.SlipID)-SUM(C.IsClaim) AS CNT, "
      "SUM(C.TechSalesWithoutTax) AS TechSales, SUM(C.TechSalesWithoutTax*C.IsNew) AS NewSales, "
      "SUM(C.TechSalesWithoutTax*C.IsNamed) AS NamedSales, SUM(C.ItemSalesWithoutTax) AS ItemSales, "
      "SUM(C.TotalSalesWithoutTax) AS TotalSales");
  if (shopLevel)
    sums += QStringLiteral(
        ", SUM(C.IsCustomerInt)+SUM(C.IsStaffInt) AS IntroCount, "
        "SUM(C.TechSalesWithoutTax*C.IsCustomerInt)+SUM(C.TechSalesWithoutTax*C.IsStaffInt) AS IntroSales");
  return sums;
}

}  // namespace

TDModuleCompareLastYear::TDModuleCompareLastYear()
    : QueryPre(AddComponent<TQuery>(QStringLiteral("QueryPre"))),
      QueryPre2(AddComponent<TQuery>(QStringLiteral("QueryPre2"))),
      QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))),
      QueryTool2(AddComponent<TQuery>(QStringLiteral("QueryTool2"))),
      QueryTool3(AddComponent<TQuery>(QStringLiteral("QueryTool3"))),
      TableCompareLastYear_01(AddComponent<TTable>(QStringLiteral("TableCompareLastYear_01"))),
      TableCompareLastYear_02(AddComponent<TTable>(QStringLiteral("TableCompareLastYear_02"))),
      TableCompareLastYear_03(AddComponent<TTable>(QStringLiteral("TableCompareLastYear_03"))) {
  TableCompareLastYear_01.SetTableName(QStringLiteral("~CompareLastYear_01.db"));
  TableCompareLastYear_02.SetTableName(QStringLiteral("~CompareLastYear_02.db"));
  TableCompareLastYear_03.SetTableName(QStringLiteral("~CompareLastYear_03.db"));
  // The batch moves take their rows from whatever statement the source query holds when they run,
  // so the SQL and its parameters must be set before Execute.
  BMPre_01.Mode = TBatchMode::batCopy;
  BMPre_01.Source = &QueryPre;
  BMPre_01.Destination = &TableCompareLastYear_01;
  // The work tables are made with their primary index before the rows go in (added after
  // the rows, it would copy the whole table once more).
  BMPre_01.PrimaryIndexFields = QStringLiteral("ShopID;SlipID");
  BMPre_02.Mode = TBatchMode::batCopy;
  BMPre_02.Source = &QueryPre2;
  BMPre_02.Destination = &TableCompareLastYear_02;
  // A slip can hold several visit types, so this key needs VisitTypeID as well, where the slip
  // table gets by with shop and slip.
  BMPre_02.PrimaryIndexFields = QStringLiteral("ShopID;SlipID;VisitTypeID");
  WaitDialog.Caption = QStringLiteral("しばらくお待ちください...");
  WaitDialog.SetWaitType(wtAnimation);
  WaitDialog.AllowAbort = false;
  WaitDialog.CompletedAction = caClose;
}

TDModuleCompareLastYear* GetDModuleCompareLastYear() { return GetDataModuleInstance<TDModuleCompareLastYear>(); }

void TDModuleCompareLastYear::DataModuleCreate() {
  TDModuleCustom::DataModuleCreate();
  ClearStaffSpan();
  WaitDialog.Msg = QStringLiteral("ただいま処理中です。しばらくお待ちください...\r\nこの処理には数分かかる場合があります。");
}

// A start date of 0 is the mark for "no staff tables": NeedsStaffTables then asks for a build and
// EnsureStaffVisits does nothing. Sex 2 stands for both sexes.
void TDModuleCompareLastYear::ClearStaffSpan() {
  FStaffCopied.clear();
  FStaffSpans.clear();
  StaffStartDate = 0;
  StaffEndDate = 0;
  StaffSex = 2;
}

// ---- work tables ---------------------------------------------------------------------------

void TDModuleCompareLastYear::CopySlips(int ShopID, const std::vector<std::pair<TDateTime, TDateTime>>& Spans, int Sex) {
  // The month sums belong to the slips of the previous statement and must go before the new one is
  // set, or LoadScores would answer from old figures.
  FMonthsValid = false;
  FMonths.clear();
  TDataSetCloser closer(QueryPre);
  // Nothing is copied in this method. It writes the statement and binds its values;
  // EnsureSlipTable runs it later, or LoadScores embeds its text as a subquery.
  QueryPre.Close();
  QStringList categories;
  for (int id = 1; id <= kShopCategoryColumns; ++id)
    categories << QStringLiteral("R.LargeTechCategory_%1").arg(id, 2, 10, QLatin1Char('0'));
  QueryPre.SetSQLText(
      QStringLiteral("SELECT R.ShopID, R.SlipID, R.\"Date\", CAST(EXTRACT(YEAR FROM R.\"Date\") AS INTEGER) AS Y, "
                     "CAST(EXTRACT(MONTH FROM R.\"Date\") AS INTEGER) AS M, R.TechSalesWithoutTax, "
                     "R.ItemSalesWithoutTax, R.TotalSalesWithoutTax, ") +
      SharedFlags(QStringLiteral("R"), QStringLiteral("R.TechCount")) + QStringLiteral(", ") +
      QStringLiteral("%1 AS IsStaffInt, %2 AS IsCustomerInt, R.IntroducedStaffID, ")
          .arg(FlagOf(QStringLiteral("R.IntroducedType"), 1), FlagOf(QStringLiteral("R.IntroducedType"), 2)) +
      categories.join(QStringLiteral(", ")) + QStringLiteral("\r\nFROM \"Slip_R.db\" R\r\nWHERE ") +
      (ShopID >= 1 ? QStringLiteral("R.ShopID=:SHOPID AND ") : QString()) +
      SpansCondition(QStringLiteral("R.\"Date\""), Spans.size()) +
      SexCondition(QStringLiteral("R"), Sex));
  // The SHOPID parameter is in the text only for a shop ID of 1 or more, so the binding has to
  // follow the same test. With -1 the slips of every shop are taken.
  if (ShopID >= 1) QueryPre.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(ShopID);
  BindSpans(QueryPre, Spans);
  // From here until EnsureSlipTable runs, the slip table on disk does not match the statement, and
  // readers must check this flag first.
  FSlipsPending = true;
}

// Can be called before every read of the slip table, since it does nothing once the copy is made.
// The flag falls after Execute, so a copy that throws stays pending and is tried again on the next
// call.
void TDModuleCompareLastYear::EnsureSlipTable() {
  if (!FSlipsPending) return;
  TDataSetCloser closer(QueryPre);
  BMPre_01.Execute();
  FSlipsPending = false;
}

void TDModuleCompareLastYear::MakeWorkTables(int ShopID, int StaffID, TDateTime StartDate, TDateTime EndDate, int Sex) {
  MakeSpanWorkTables(ShopID, StaffID, {{StartDate, EndDate}}, Sex);
}

void TDModuleCompareLastYear::MakeYearWorkTables(int StaffID, TDateTime FirstMonth, TDateTime EndDate, int Sex) {
  // Last year's part runs to the end of its month even when EndDate is mid-month. For April 2024
  // to 20 September 2024 it covers April to September 2023; October 2023 comes before April 2024,
  // so two spans are built. For January to December 2024 last year's December touches this
  // January, and one span from January 2023 serves both years.
  const TDateTime first = StartOfTheMonth(FirstMonth), lastYearFirst = IncYear(first, -1);
  const TDateTime lastYearEnd = EndOfTheMonth(IncYear(EndDate, -1)) + EncodeTime(23, 59, 59, 999);
  // A month or more between last year's last month and this year's first stays out.
  if (IncMonth(StartOfTheMonth(lastYearEnd), 1) < first)
    MakeSpanWorkTables(-1, StaffID, {{lastYearFirst, lastYearEnd}, {first, EndDate}}, Sex);
  else
    MakeSpanWorkTables(-1, StaffID, {{lastYearFirst, EndDate}}, Sex);
}

void TDModuleCompareLastYear::MakeSpanWorkTables(int ShopID, int StaffID, const TSpans& Spans, int Sex) {
  // The slips are prepared afresh on each call, while the staff tables may be reused. The shop
  // limits the slips alone: the staff tables cover all shops, and LoadScores narrows them by its
  // shop range.
  CopySlips(ShopID, Spans, Sex);
  if (StaffID <= 0) return;
  // One span outside the built ones, or another sex, is enough to rebuild. Otherwise the tables
  // stay and the member is added if his rows are not there yet.
  const bool inside = std::all_of(Spans.begin(), Spans.end(), [&](const std::pair<TDateTime, TDateTime>& span) {
    return !NeedsStaffTables(span.first, span.second, Sex);
  });
  if (!inside)
    BuildStaffTables(StaffID, Spans, Sex);
  else
    EnsureStaffVisits(StaffID);
}

void TDModuleCompareLastYear::EnsureStaffVisits(int StaffID) {
  // Without built tables there are no spans to copy for, so the call is passed over. FStaffCopied
  // keeps a member from being appended twice.
  if (StaffID > 0 && StaffStartDate > 0 && !FStaffCopied.count(StaffID)) CopyStaffVisits(StaffID, false);
}

void TDModuleCompareLastYear::MakeMonthWorkTables(TDateTime Month, int Sex) {
  // Takes the month and the same month a year earlier, for all shops: June 2024 goes with June
  // 2023. The later span comes first, which is fine here because the slip condition joins the
  // spans with OR.
  const TDateTime first = StartOfTheMonth(Month), before = IncYear(first, -1);
  const auto monthEnd = [](TDateTime d) { return EndOfTheMonth(d) + EncodeTime(23, 59, 59, 999); };
  CopySlips(-1, {{first, monthEnd(first)}, {before, monthEnd(before)}}, Sex);
}

void TDModuleCompareLastYear::BuildStaffTables(int StaffID, const TSpans& Spans, int Sex) {
  WaitDialog.Start();
  // A destructor closes the wait dialog, so it also goes away when creating or filling the tables
  // throws.
  struct TFinish {
    TXvWaitDialog& Dialog;
    ~TFinish() { Dialog.Finish(true); }
  } finish{WaitDialog};
  // The old tables count as gone before they are touched, so a failure while the new one is being
  // created leaves no span that claims to be ready.
  ClearStaffSpan();
  TTable& t = TableCompareLastYear_03;
  t.Close();
  TFieldDefs& defs = t.FieldDefs();
  defs.Clear();
  for (const char* name : {"ShopID", "SlipID", "VisitTypeID", "StaffID"}) defs.AddParadox(QLatin1String(name), QStringLiteral("I"));
  defs.AddParadox(QStringLiteral("Sales"), QStringLiteral("$"));
  defs.AddParadox(QStringLiteral("D"), QStringLiteral("D"));
  for (const char* name : {"IntroStaffID", "TechCount", "Y", "M", "Sexuality"})
    defs.AddParadox(QLatin1String(name), QStringLiteral("I"));
  // Makes 31 columns, Cate_000 to Cate_030. The names come from the same helper as the insert and
  // the staff copy, which keeps the three in step.
  for (int id = 0; id <= kStaffCategoryColumns; ++id) defs.AddParadox(StaffCategoryColumn(id), QStringLiteral("I"));
  t.IndexDefs().Clear();
  // This key is what lets INSERT OR IGNORE drop a visit type that is already there, for example
  // one served by one member and introduced by another when both are loaded.
  t.IndexDefs().Add(QString(), QStringLiteral("ShopID;SlipID;VisitTypeID"), ixPrimary);
  t.CreateTable();
  ++FStaffBuilds;
  // The spans and the sex must be set before CopyStaffVisits, which builds its conditions from
  // these fields and not from arguments.
  FStaffSpans = Spans;
  // First start and last end mark the outer limits, so the spans have to come in date order. A gap
  // between them is known to FStaffSpans alone.
  StaffStartDate = Spans.front().first;
  StaffEndDate = Spans.back().second;
  // Other values are folded to 2, as in NeedsStaffTables, so that two different ways of asking for
  // both sexes compare as equal.
  StaffSex = Sex == 0 || Sex == 1 ? Sex : 2;
  try {
    CopyStaffVisits(StaffID, true);
  } catch (...) {
    ClearStaffSpan();  // half-made tables are never reused
    throw;
  }
}

void TDModuleCompareLastYear::AddStaffTechnique(int StaffID) {
  TDataSetCloser closer(QueryPre2);
  QueryPre2.Close();
  QStringList columns{QStringLiteral("ShopID"), QStringLiteral("SlipID"), QStringLiteral("VisitTypeID"),
                      QStringLiteral("StaffID"), QStringLiteral("Sales"), QStringLiteral("D"),
                      QStringLiteral("IntroStaffID"), QStringLiteral("TechCount"), QStringLiteral("Y"),
                      QStringLiteral("M"), QStringLiteral("Sexuality")};
  // The lists of column names and of selected values must keep the same order and length, because
  // the insert matches them by position.
  QStringList tallied, categories;
  for (int id = 0; id <= kStaffCategoryColumns; ++id) {
    columns << StaffCategoryColumn(id);
    tallied << QStringLiteral("vz_tally_at(L.Tally, %1)").arg(id);
  }
  // Categories 0 to 36 decide whether a visit type gets a row and what its Sales add up to, but
  // just 0 to 30 have a column. A visit type with nothing but category 33 thus has a row, its
  // sales and all tallies at 0. StaffID is that of the member who served, also on rows found
  // through an introduction, and IntroStaffID comes from the slip.
  for (int id = 0; id < kTechniqueCategories; ++id) categories << QString::number(id);
  // The visit types he served and those of the slips he introduced, each with its technique
  // lines of the span tallied by large category (a row of both kinds is kept once); a claim
  // visit type has no row.
  QueryPre2.SetSQLText(
      QStringLiteral(
          "INSERT OR IGNORE INTO \"~CompareLastYear_03.db\" (%1) "
          "SELECT L.ShopID, L.SlipID, L.VisitTypeID, V.StaffID, L.Sales, L.D, R.IntroducedStaffID, R.TechCount, L.Y, L.M, "
          "R.Sexuality, %2 "
          "FROM (SELECT T.ShopID, T.SlipID, T.VisitTypeID, SUM(T.SalesWithoutTax) AS Sales, MIN(T.\"Date\") AS D, "
          "MIN(EXTRACT(YEAR FROM T.\"Date\")) AS Y, MIN(EXTRACT(MONTH FROM T.\"Date\")) AS M, "
          "vz_tally(T.LargeCategoryID, %3) AS Tally "
          "FROM (SELECT S.ShopID, S.SlipID, S.VisitTypeID FROM \"Slip_V.db\" S WHERE S.StaffID=:STAFFID AND %5 "
          "UNION SELECT I.ShopID, I.SlipID, I.VisitTypeID FROM \"Slip_R.db\" N, \"Slip_V.db\" I WHERE "
          "N.IntroducedStaffID=:STAFFID AND %6 AND I.ShopID=N.ShopID AND I.SlipID=N.SlipID) K, \"Slip_T.db\" T "
          "WHERE T.ShopID=K.ShopID AND T.SlipID=K.SlipID AND T.VisitTypeID=K.VisitTypeID AND %7 AND "
          "T.LargeCategoryID IN (%4) "
          "GROUP BY T.ShopID, T.SlipID, T.VisitTypeID) L, \"Slip_V.db\" V, \"Slip_R.db\" R "
          "WHERE V.ShopID=L.ShopID AND V.SlipID=L.SlipID AND V.VisitTypeID=L.VisitTypeID AND "
          "(V.IsClaim=false OR V.IsClaim IS NULL) AND R.ShopID=V.ShopID AND R.SlipID=V.SlipID")
          .arg(columns.join(u','), tallied.join(u','), QString::number(kTechniqueCategories), categories.join(u','),
               SpansCondition(QStringLiteral("S.\"Date\""), FStaffSpans.size()),
               SpansCondition(QStringLiteral("N.\"Date\""), FStaffSpans.size()),
               SpansCondition(QStringLiteral("T.\"Date\""), FStaffSpans.size())));
  // The statement uses the span condition three times, on the visit type, the introduced slip and
  // the technique line, with the same parameter names, so one binding serves all of them.
  BindSpans(QueryPre2, FStaffSpans);
  QueryPre2.ParamByName(QStringLiteral("STAFFID")).SetAsInteger(StaffID);
  QueryPre2.ExecSQL();
}

void TDModuleCompareLastYear::CopyStaffVisits(int StaffID, bool replace) {
  // The technique rows go in first because the statement below joins them for the category columns
  // and the technique count.
  AddStaffTechnique(StaffID);
  TDataSetCloser closer(QueryPre2);
  QueryPre2.Close();
  QStringList categories;
  for (int id = 1; id <= kStaffCategoryColumns; ++id)
    categories << QStringLiteral("T.%1 AS LargeTechCategory_%2").arg(StaffCategoryColumn(id)).arg(id, 2, 10, QLatin1Char('0'));
  // The slip table is joined just when a sex is filtered, and SexCondition adds its R.Sexuality
  // term for the same values. The two tests have to agree, or the condition would name an alias
  // that is not in the statement.
  const bool bySex = StaffSex == 0 || StaffSex == 1;
  // The sex of a visit is its slip's: a visit type without technique lines keeps it too. The
  // member's visit types are found through the staff index.
  QueryPre2.SetSQLText(
      QStringLiteral("SELECT V.ShopID, V.SlipID, V.VisitTypeID, V.\"Date\", CAST(EXTRACT(YEAR FROM V.\"Date\") AS INTEGER) AS Y, "
                     "CAST(EXTRACT(MONTH FROM V.\"Date\") AS INTEGER) AS M, V.TechSalesWithoutTax, V.ItemSalesWithoutTax, "
                     "CAST(V.TechSalesWithoutTax+V.ItemSalesWithoutTax AS MONEY) AS TotalSalesWithoutTax, ") +
      SharedFlags(QStringLiteral("V"), QStringLiteral("T.TechCount")) + QStringLiteral(", ") +
      categories.join(QStringLiteral(", ")) +
      QStringLiteral("\r\nFROM \"Slip_V.db\" V LEFT OUTER JOIN \"~CompareLastYear_03.db\" T ON (V.ShopID=T.ShopID AND "
                     "V.SlipID=T.SlipID AND V.VisitTypeID=T.VisitTypeID)") +
      (bySex ? QStringLiteral(" LEFT OUTER JOIN \"Slip_R.db\" R ON (V.ShopID=R.ShopID AND V.SlipID=R.SlipID)") : QString()) +
      QStringLiteral("\r\nWHERE V.StaffID=:STAFFID AND ") + SpansCondition(QStringLiteral("V.\"Date\""), FStaffSpans.size()) +
      SexCondition(QStringLiteral("R"), StaffSex));
  BindSpans(QueryPre2, FStaffSpans);
  QueryPre2.ParamByName(QStringLiteral("STAFFID")).SetAsInteger(StaffID);
  // A copy with replace starts the visit table anew, so the members noted so far lose their rows
  // and must be forgotten too.
  if (replace) FStaffCopied.clear();
  BMPre_02.Mode = replace ? TBatchMode::batCopy : TBatchMode::batAppend;
  BMPre_02.Execute();
  // Noted after the copy has succeeded, so a member whose copy threw is not taken as loaded.
  FStaffCopied.insert(StaffID);
}

bool TDModuleCompareLastYear::NeedsStaffTables(TDateTime StartDate, TDateTime EndDate, int Sex) const {
  // A range must lie wholly within one built span. With April to September of 2023 and of 2024
  // built, May 2024 fits, but August 2023 to May 2024 does not, although it lies between the outer
  // dates.
  if (StaffStartDate <= 0 || StaffEndDate <= 0) return true;
  // Inside one of the spans built (a year's load of less than a year builds two).
  const bool inside = std::any_of(FStaffSpans.begin(), FStaffSpans.end(), [&](const std::pair<TDateTime, TDateTime>& span) {
    return StartDate >= span.first && EndDate <= span.second;
  });
  if (!inside) return true;
  // Sex is compared in folded form: a request with 5 and one with 2 both mean no filter and can
  // share the same tables.
  const int sex = Sex == 0 || Sex == 1 ? Sex : 2;
  return sex != StaffSex;
}

// ---- score sheets ----------------------------------------------------------------------------

void TDModuleCompareLastYear::LoadScores(int StartShopID, int EndShopID, TDateTime StartDate, TDateTime EndDate,
                                         int StaffID, TVesmarScoreList* List) {
  List->Clear();
  const bool staff = StaffID > 0;
  // Covers a member who was not named when the work tables were made; with StaffID 0 it does
  // nothing.
  EnsureStaffVisits(StaffID);
  TDataSetCloser close1(QueryTool), close2(QueryTool2), close3(QueryTool3);
  QueryTool.Close();
  // The analysis items are counted in the same pass: at the shop level among the month's
  // slips that are no claim, at the staff level among the member's technique visits.
  std::vector<std::pair<const TLargeCategoryAnalyzeItem*, QString>> counted;
  QString itemSums;
  for (const TLargeCategoryAnalyzeItem* item : *LargeCategoryAnalyzeItemList) {
    const QString condition = GetLargeCategoryCondition(item, staff);
    // An item without a usable condition gets no column. Names follow the position in counted, not
    // the item's ID, so Item_0 is the first item that can be counted, and every later list of
    // counts uses this same order.
    if (condition.isEmpty()) continue;
    const QString name = QStringLiteral("Item_%1").arg(counted.size());
    itemSums += staff ? QStringLiteral(", SUM(CASE WHEN %1 THEN 1 ELSE 0 END) AS %2").arg(condition, name)
                      : QStringLiteral(", SUM(CASE WHEN C.IsClaim=0 AND %1 THEN 1 ELSE 0 END) AS %2").arg(condition, name);
    counted.emplace_back(item, name);
  }
  // The month statement over the level's table; without dates (the shop level's every month,
  // with the first and last date of each) or for the dates asked for.
  // The shop level's months over whole months read the copy's own statement while the copy
  // is not made (its values bound alongside).
  const auto prepare = [&](bool dated) {
    QueryTool.Close();
    // A reading for given dates filters the slip table itself, so the pending copy has to be made
    // now. After this call source is false, which keeps the period's START and END apart from the
    // parameters of the same name in the copy's statement.
    if (!staff && dated) EnsureSlipTable();
    const bool source = !staff && FSlipsPending;
    // The undated form drops "SELECT " with mid(7) and puts ShopID first, so the sums can be added
    // up later for any range of shops. The staff condition starts with AND and relies on the WHERE
    // of the dated form; the staff level is therefore prepared with dates. Its item sums are left
    // out here because they are counted over the technique table.
    QueryTool.SetSQLText(
        (dated ? MonthSums(!staff) : QStringLiteral("SELECT C.ShopID, ") + MonthSums(!staff).mid(7)) +
        (staff ? QString() : itemSums) +
        (dated ? QString() : QStringLiteral(", MIN(C.\"Date\") AS FirstDate, MAX(C.\"Date\") AS LastDate")) +
        QStringLiteral("\r\nFROM ") +
        (staff    ? QStringLiteral("\"~CompareLastYear_02.db\" C")
         : source ? u'(' + QueryPre.Text() + QStringLiteral(") C")
                  : QStringLiteral("\"~CompareLastYear_01.db\" C")) +
        (dated ? QStringLiteral("\r\nWHERE C.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND C.\"Date\" BETWEEN :START AND :END")
               : QString()) +
        (staff ? QStringLiteral(" AND C.StaffID=:STAFFID") : QString()) +
        (dated ? QStringLiteral("\r\nGROUP BY C.Y, C.M") : QStringLiteral("\r\nGROUP BY C.ShopID, C.Y, C.M")));
    if (dated) BindShops(QueryTool, StartShopID, EndShopID);
    if (dated) BindPeriod(QueryTool, StartDate, EndDate);
    if (staff) QueryTool.ParamByName(QStringLiteral("STAFFID")).SetAsInteger(StaffID);
    // The embedded copy statement brings its own parameters along, and they need the values bound
    // to QueryPre.
    if (source)
      for (int i = 0; i < QueryPre.Params().Count(); ++i)
        QueryTool.ParamByName(QueryPre.Params()[i].Name()).SetValue(QueryPre.Params()[i].Value());
  };
  const auto readMonths = [&](bool dated) {
    std::vector<TMonthSums> months;
    QueryTool.Open();
    const auto integer = [this](const char* column) { return QueryTool.FieldByName(QLatin1String(column)).AsInteger(); };
    const auto money = [this](const char* column) { return QueryTool.FieldByName(QLatin1String(column)).AsCurrency(); };
    for (; !QueryTool.Eof(); QueryTool.Next()) {
      TMonthSums m;
      m.Key = YearMonthOf(QueryTool);
      // Shop and date limits are columns of the undated statement alone.
      if (!dated) {
        m.ShopID = QueryTool.FieldByName(QStringLiteral("ShopID")).AsInteger();
        m.First = QueryTool.FieldByName(QStringLiteral("FirstDate")).AsFloat();
        m.Last = QueryTool.FieldByName(QStringLiteral("LastDate")).AsFloat();
      }
      m.New = integer("NewCount");
      m.Ret = integer("RetCount");
      m.Fix = integer("FixCount");
      m.Named = integer("NamedCount");
      m.Count = integer("CNT");
      m.TechSales = money("TechSales");
      m.ItemSales = money("ItemSales");
      m.NamedSales = money("NamedSales");
      m.NewSales = money("NewSales");
      m.TotalSales = money("TotalSales");
      // At the staff level these fields keep their defaults; the two technique queries below
      // supply the figures instead.
      if (!staff) {
        m.Intro = integer("IntroCount");
        m.IntroSales = money("IntroSales");
        m.Tech = integer("TechCount");
        for (const auto& c : counted) m.Items.push_back(QueryTool.FieldByName(c.second).AsInteger());
      }
      months.push_back(std::move(m));
    }
    QueryTool.Close();
    return months;
  };

  // A staff member's introductions and technique customers come from the technique table,
  // within the same shops and with the sex the staff tables were built for.
  std::map<int, std::pair<int, Currency>> intro;
  std::map<int, int> techCustomers;
  std::map<int, std::vector<int>> itemCounts;  // by year-month, in the order of counted
  const auto readItems = [&counted, &itemCounts](TQuery& q, int key) {
    std::vector<int>& counts = itemCounts[key];
    for (const auto& c : counted) counts.push_back(q.FieldByName(c.second).AsInteger());
  };
  if (staff) {
    // The technique table holds both sexes whatever the build asked for, unlike the visit table,
    // so the sex has to be filtered here to match.
    const QString sex = SexCondition(QStringLiteral("T"), StaffSex);
    QueryTool2.Close();
    // Counts rows of the technique table, one per visit type: an introduced slip with technique
    // lines in two visit types adds 2. The visit types may have been served by other members,
    // hence the test on IntroStaffID and not on StaffID.
    QueryTool2.SetSQLText(QStringLiteral("SELECT T.Y,T.M,COUNT(T.SlipID) AS IntroCount,SUM(T.Sales) AS IntroSales\r\n"
                                         "FROM \"~CompareLastYear_03.db\" T\r\n"
                                         "WHERE T.\"D\" BETWEEN :START AND :END AND T.IntroStaffID=:STAFFID AND "
                                         "T.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID") +
                          sex + QStringLiteral("\r\nGROUP BY T.Y,T.M"));
    BindPeriod(QueryTool2, StartDate, EndDate);
    BindShops(QueryTool2, StartShopID, EndShopID);
    QueryTool2.ParamByName(QStringLiteral("STAFFID")).SetAsInteger(StaffID);
    QueryTool2.Open();
    ReadByMonth(QueryTool2, [&](int key) {
      intro[key] = {QueryTool2.FieldByName(QStringLiteral("IntroCount")).AsInteger(),
                    QueryTool2.FieldByName(QStringLiteral("IntroSales")).AsCurrency()};
    });
    QueryTool3.Close();
    QueryTool3.SetSQLText(QStringLiteral("SELECT T.Y,T.M,COUNT(T.SlipID) AS CNT") + itemSums +
                          QStringLiteral("\r\nFROM \"~CompareLastYear_03.db\" T\r\n"
                                         "WHERE T.StaffID=:STAFFID AND T.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID") +
                          sex + QStringLiteral("\r\nGROUP BY T.Y,T.M"));
    BindShops(QueryTool3, StartShopID, EndShopID);
    QueryTool3.ParamByName(QStringLiteral("STAFFID")).SetAsInteger(StaffID);
    QueryTool3.Open();
    ReadByMonth(QueryTool3, [&](int key) {
      techCustomers[key] = QueryTool3.FieldByName(QStringLiteral("CNT")).AsInteger();
      readItems(QueryTool3, key);
    });
  }

  // The shop level sums every shop's months of the table once per set of items, and answers
  // a request from those sums while each month of the shops asked for lies wholly inside or
  // wholly outside the dates (a load's two years, the shop list's two months); a month cut by
  // the dates is summed for the dates alone.
  std::vector<TMonthSums> months;
  if (staff) {
    prepare(true);
    months = readMonths(true);
  } else {
    // The text of the item sums serves as the key: changing an item's categories or the set of
    // items changes the text and forces a new reading. CopySlips clears the valid flag when the
    // slips change.
    if (!FMonthsValid || FMonthsKey != itemSums) {
      prepare(false);
      FMonths = readMonths(false);
      FMonthsKey = itemSums;
      FMonthsValid = true;
    }
    bool whole = true;
    std::map<int, TMonthSums> byMonth;
    for (const TMonthSums& m : FMonths) {
      if (m.ShopID < StartShopID || m.ShopID > EndShopID) continue;
      // First and Last are the dates of slips found, not the calendar limits of the month. If a
      // shop's June slips run from the 6th to the 20th, a request for 5 to 25 June still counts as
      // whole and is answered from the sums.
      if (m.Last < StartDate || m.First > EndDate) continue;
      // One cut month makes the stored sums useless for the request. What has been gathered up to
      // here is thrown away, as months is read again with the dates below.
      if (m.First < StartDate || m.Last > EndDate) {
        whole = false;
        break;
      }
      // The first shop's row becomes the month's sum and later shops add to it: 3 and 5 new
      // customers in June give 8. A new figure in TMonthSums has to be added in this block as
      // well, or it would show the first shop alone.
      const auto [at, added] = byMonth.try_emplace(m.Key, m);
      if (added) continue;
      TMonthSums& sum = at->second;
      sum.First = std::min(sum.First, m.First);
      sum.Last = std::max(sum.Last, m.Last);
      sum.New += m.New, sum.Ret += m.Ret, sum.Fix += m.Fix, sum.Named += m.Named, sum.Tech += m.Tech;
      sum.Count += m.Count, sum.Intro += m.Intro;
      sum.TechSales += m.TechSales, sum.ItemSales += m.ItemSales, sum.NamedSales += m.NamedSales;
      sum.NewSales += m.NewSales, sum.TotalSales += m.TotalSales, sum.IntroSales += m.IntroSales;
      for (size_t i = 0; i < sum.Items.size() && i < m.Items.size(); ++i) sum.Items[i] += m.Items[i];
    }
    // The map runs in key order, so the months come out from oldest to newest.
    for (const auto& [key, m] : byMonth) months.push_back(m);
    if (!whole) {
      prepare(true);
      months = readMonths(true);
    }
  }
  for (const TMonthSums& m : months) {
    std::unique_ptr<TVesmarScore> sheet = TVesmarScore::NewForOwner(sotShop);
    const int key = m.Key;
    // The year-month key doubles as the sheet's ID, by which the item counts find their sheet
    // further down.
    sheet->SetID(key);
    sheet->InitItems();
    sheet->SetInteger(QStringLiteral("新規客数"), m.New);
    sheet->SetInteger(QStringLiteral("再来客数"), m.Ret);
    sheet->SetInteger(QStringLiteral("固定客数"), m.Fix);
    sheet->SetInteger(QStringLiteral("指名客数"), m.Named);
    if (!staff) {
      sheet->SetInteger(QStringLiteral("紹介客数"), m.Intro);
      sheet->SetCurrency(QStringLiteral("紹介客売上"), m.IntroSales);
      // 客数 counts technique customers and is the divisor for the item shares and for 客単価; 総客数
      // below takes in customers without technique too.
      sheet->SetInteger(QStringLiteral("客数"), m.Tech);
    } else {
      // A month without introductions has no row in the query, and its sheet keeps the values
      // InitItems gave it.
      if (const auto found = intro.find(key); found != intro.end()) {
        sheet->SetInteger(QStringLiteral("紹介客数"), found->second.first);
        sheet->SetCurrency(QStringLiteral("紹介客売上"), found->second.second);
      }
      if (const auto found = techCustomers.find(key); found != techCustomers.end())
        sheet->SetInteger(QStringLiteral("客数"), found->second);
    }
    sheet->SetInteger(QStringLiteral("総客数"), m.Count);
    sheet->SetCurrency(QStringLiteral("技術売上"), m.TechSales);
    sheet->SetCurrency(QStringLiteral("店販売上"), m.ItemSales);
    sheet->SetCurrency(QStringLiteral("指名客売上"), m.NamedSales);
    sheet->SetCurrency(QStringLiteral("新規客売上"), m.NewSales);
    sheet->SetCurrency(QStringLiteral("総売上"), m.TotalSales);
    // The handler is attached after the figures are in, so the average is worked out from the full
    // set by the DoChange that follows. It holds a pointer to this module, which must outlive the
    // sheets.
    sheet->OnChange = [this](TObject* sender) { ScoreChanged(sender); };
    sheet->DoChange();
    // Puts the shop level's counts where the staff level's already are, so the loop below can
    // serve both.
    if (!staff) itemCounts[key] = m.Items;
    List->Add(std::move(sheet));
  }
  QueryTool3.Close();
  QueryTool2.Close();
  QueryTool.Close();

  // The share and the count of every analysis item on the sheets of the months where the
  // item met a slip.
  for (const auto& [key, counts] : itemCounts) {
    TVesmarScore* sheet = List->FindByID(key);
    if (!sheet) continue;  // a month without figures of its own (staff level)
    TVesmarGeneralItemList* items = sheet->Items();
    const int customers = sheet->GetInteger(QStringLiteral("客数"));
    for (size_t i = 0; i < counted.size(); ++i) {
      const int count = counts[i];
      // An item that met no slip gets neither a share nor a count on the sheet.
      if (count <= 0) continue;
      const TLargeCategoryAnalyzeItem* item = counted[i].first;
      // Without technique customers there is nothing to divide by; the share is left out, but the
      // count is still written.
      if (customers > 0) {
        const QString caption = item->GetCaption() + QStringLiteral("比率");
        TVesmarGeneralItem* share = items->FindByCaption(caption);
        if (!share) {
          // An item with ID 3 gets its share under 203 and its count under 223. The caption is
          // looked up first, so an entry already on the sheet is filled and not added a second
          // time.
          share = items->AddItem(item->ID() + 200, caption, svtFloat, TScoreVariant(0.0));
          share->IsRate = true;
        }
        // The share is stored as a fraction: 6 of 24 customers is 0.25, which the format shows as
        // 25.0%.
        share->SetAsFloat(static_cast<double>(count) / customers);
        share->DisplayFormat = QStringLiteral("0.0%");
      }
      TVesmarGeneralItem* number = items->FindByCaption(item->GetCaption());
      if (!number) number = items->AddItem(item->ID() + 220, item->GetCaption(), svtInteger, TScoreVariant(0));
      number->SetAsInteger(count);
    }
  }
}

void TDModuleCompareLastYear::ScoreChanged(TObject* Sender) {
  auto* sheet = dynamic_cast<TVesmarScore*>(Sender);
  if (!sheet) return;
  TVesmarGeneralItemList* items = sheet->Items();
  TVesmarGeneralItem* average = items->FindByCaption(QStringLiteral("客単価"));
  // A sheet without 客単価 has nothing to update.
  if (!average) return;
  const TVesmarGeneralItem* sales = items->FindByCaption(QStringLiteral("技術売上"));
  const TVesmarGeneralItem* customers = items->FindByCaption(QStringLiteral("客数"));
  // The average is technique sales per technique customer: 240000 from 32 customers gives 7500.
  // With no customers, or with one of the two items absent, control drops to the end and the
  // average becomes 0, so no earlier value stays behind.
  if (sales && customers && customers->GetAsFloat() != 0) {
    const double value = sales->GetAsFloat() / customers->GetAsFloat();
    // The value is written in the item's own type, as the average may be held as currency or as a
    // float.
    if (average->ValueType() == svtCurrency)
      average->SetAsCurrency(Currency(value));
    else
      average->SetAsFloat(value);
    return;
  }
  average->SetAsFloat(0);
}

// ---- analysis items ---------------------------------------------------------------------------

QString TDModuleCompareLastYear::GetLargeCategoryCondition(const TLargeCategoryAnalyzeItem* Item, bool StaffLevel) {
  // An empty result means "cannot be counted", and both callers leave the item out on it.
  if (!Item || Item->Categories()->Count() == 0) return {};
  // The staff table has a column for category 0, the slip table starts at 1 and ends at 12. The
  // same item can therefore have a condition at one level and none at the other.
  const int first = StaffLevel ? 0 : 1, last = StaffLevel ? kStaffCategoryColumns : kShopCategoryColumns;
  const auto column = [StaffLevel](int id) {
    return StaffLevel ? QStringLiteral("Cate_0%1").arg(id, 2, 10, QLatin1Char('0'))
                      : QStringLiteral("LargeTechCategory_%1").arg(id, 2, 10, QLatin1Char('0'));
  };
  const auto inTable = [first, last](const TVesmarLargeCategory* c) { return c->ID() >= first && c->ID() <= last; };
  // A category outside the table's columns takes no part: it is left out of the conditions,
  // and the item keeps its other categories.
  const int lines = Item->IsDouble ? 2 : 1;
  QStringList targets;
  for (const TVesmarLargeCategory* c : *Item->Categories())
    if (inTable(c)) targets << QStringLiteral("(%1>=%2)").arg(column(c->ID())).arg(lines);
  // With no target left, the omitted categories alone would match nearly every slip, so the item
  // is dropped.
  if (targets.isEmpty()) return {};
  // An empty column counts as no lines, the same as 0; a bare =0 test would turn such rows away.
  QStringList omitted;
  for (const TVesmarLargeCategory* c : *Item->OmitCategories())
    if (inTable(c)) omitted << QStringLiteral("((%1 IS NULL) OR (%1=0) )").arg(column(c->ID()));
  // One join word for both parts, as the item's other counts have it.
  const QString joiner = Item->IsOr ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
  // Targets 3 and 5 with 7 omitted, joined by AND, ask for a line in both 03 and 05 and none in
  // 07. Each part keeps its own parentheses, so an OR inside one cannot swallow the AND between
  // them.
  QString condition = u'(' + targets.join(joiner) + u')';
  if (!omitted.isEmpty()) condition += QStringLiteral(" AND (") + omitted.join(joiner) + u')';
  return condition;
}

QString TDModuleCompareLastYear::GetLargeCategoryCountSQL(const TLargeCategoryAnalyzeItem* Item, int StaffID,
                                                          int Sex) const {
  // Gives back text and runs nothing: the caller binds the shop range, while member and sex are
  // written into the statement. At the shop level it names the slip table, so a pending copy has
  // to be made before it runs.
  const bool staff = StaffID > 0;
  const QString condition = GetLargeCategoryCondition(Item, staff);
  if (condition.isEmpty()) return {};
  QString where = QStringLiteral("WHERE C.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND ") + condition;
  // Sex is tested at the staff level because the technique table holds both; the slips were
  // already filtered when they were copied.
  if (staff)
    where += QStringLiteral(" AND C.StaffID=%1").arg(StaffID) + SexCondition(QStringLiteral("C"), Sex);
  else  // the share's denominator 客数 leaves claim slips out, and so does its count: a share
        // of more customers than the month had would be no share (the staff level's table
        // holds no claim visits either)
    where += QStringLiteral(" AND C.IsClaim=0");
  return QStringLiteral("SELECT Y,M,COUNT(SlipID) AS CNT\r\n") +
         (staff ? QStringLiteral("FROM \"~CompareLastYear_03.db\" C\r\n") : QStringLiteral("FROM \"~CompareLastYear_01.db\" C\r\n")) +
         where + QStringLiteral("\r\nGROUP BY Y, M");
}
