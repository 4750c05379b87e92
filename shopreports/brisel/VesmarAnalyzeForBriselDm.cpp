/*
 * Fills the value table of a daily sales report, lines by day, from the slip tables. BuildLines
 * and BuildColumns lay out the rows and columns whose IDs the queries look up, so the table needs
 * them before BuildReport. BuildReport makes a category table and from it a work table with one
 * row a hair slip, runs the daily queries over that and the other slips, and ends with
 * DeriveTotals for sums and averages. The shop range, dates and VisitTypeID are members that
 * BindDailyParams puts into the daily statements, so they are set before a query runs.
 */
#include "shopreports/brisel/VesmarAnalyzeForBriselDm.h"

#include "core/model/MenuClasses.h"
#include "core/model/ValueTables.h"
#include "platform/db/DbError.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzes.h"
#include "reports/VesmarOriginalSheet.h"

#include <cmath>

namespace {

const QString kBriselCategoryTable = QStringLiteral("~Cate_TP.db");
const QString kBriselSlipTable = QStringLiteral("~Slip_Brisel.db");

struct TBriselLine {
  int ID;
  const char* Caption;
};
const TBriselLine kBriselTechLines[] = {{101, "カット"},       {102, "カラー"},     {103, "パーマ"},
                                        {104, "パーマ＆カラー"}, {105, "ストレート"}, {106, "ストレート＆カラー"},
                                        {108, "トリートメント"}, {107, "その他"},     {110, "美容売上合計"}};
const TBriselLine kBriselLastLines[] = {
    {130, "Brisel売上"},         {131, "その他商品売上"},     {132, "商品売上合計"},
    {140, "売上合計"},           {151, "パーマ客数"},         {152, "カラー客数"},
    {160, "総客数"},             {170, "新規客数"},           {180, "ヤング（25歳以下）"},
    {181, "ミドル（26～50歳）"}, {182, "オールド（51歳以上）"}, {190, "スタッフ数"}};

// The exclusive combinations of count mode 0, in the order they run.
struct TBriselCombination {
  int Line;
  const char* Condition;
};
const TBriselCombination kBriselCombinations[] = {
    {101, "S.Cate_001 IS NOT NULL AND S.Cate_002 IS NULL AND S.Cate_003 IS NULL AND S.Cate_004 IS NULL"},
    {102, "S.Cate_002 IS NOT NULL AND S.Cate_003 IS NULL AND S.Cate_004 IS NULL"},
    {103, "S.Cate_003 IS NOT NULL AND S.Cate_002 IS NULL AND S.Cate_004 IS NULL"},
    {105, "S.Cate_004 IS NOT NULL AND S.Cate_002 IS NULL"},
    {104, "S.Cate_002 IS NOT NULL AND S.Cate_003 IS NOT NULL AND S.Cate_004 IS NULL"},
    {106, "S.Cate_004 IS NOT NULL AND S.Cate_002 IS NOT NULL"},
    {108, "S.Cate_005 IS NOT NULL"},
    {151, "S.Cate_003 IS NOT NULL OR S.Cate_004 IS NOT NULL"},
    {152, "S.Cate_002 IS NOT NULL"},
};

const QString kBriselCombinationSql = QStringLiteral(
    "SELECT S.\"Date\", COUNT(S.SlipID) AS CNT, SUM(S.TotalSales) AS Sales FROM \"~Slip_Brisel.db\" S "
    "WHERE (S.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (S.\"Date\" BETWEEN :START AND :END) AND (%1) "
    "GROUP BY S.\"Date\"");

// The slips of the other visit types that are no hair slip (of the same shop).
const QString kBriselOtherVisitSql = QStringLiteral(
    "SELECT V.\"Date\", COUNT(DISTINCT V.SlipID) AS CNT, SUM(V.TechSalesWithoutTax) AS Sales "
    "FROM \"Slip_V.db\" V WHERE (V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
    "AND (V.\"Date\" BETWEEN :START AND :END) AND (V.VisitTypeID <> 1) "
    "AND NOT EXISTS (SELECT B.SlipID FROM \"~Slip_Brisel.db\" B WHERE B.ShopID = V.ShopID AND B.SlipID = V.SlipID) "
    "GROUP BY V.\"Date\"");

// Gives null when the table has no such line or column. Callers take that as nothing to store,
// which is how days before the first shown day stay out of the day columns.
TValueTableElement* BriselCell(TValueTable* table, int lineID, int columnID) {
  const TNumberedObject* line = table->Rows ? table->Rows->FindByID(lineID) : nullptr;
  const TNumberedObject* column = table->Columns ? table->Columns->FindByID(columnID) : nullptr;
  return line && column ? table->GetCell(line, column) : nullptr;
}

int BriselDayID(TDateTime date) { return YearOf(date) * 10000 + MonthOf(date) * 100 + DayOf(date); }

}  // namespace

QString BriselCategoryField(int categoryID) { return QStringLiteral("Cate_%1").arg(categoryID, 3, 10, QLatin1Char('0')); }

TDModuleAnalyzeForBrisel::TDModuleAnalyzeForBrisel()
    : QueryDaily(AddComponent<TQuery>(QStringLiteral("QueryDaily"))),
      TableCate_TP(AddComponent<TTable>(QStringLiteral("TableCate_TP"))),
      QuerySlip(AddComponent<TQuery>(QStringLiteral("QuerySlip"))),
      TableSlip_BRISEL(AddComponent<TTable>(QStringLiteral("TableSlip_BRISEL"))) {
  BMSlip_BRISEL.Mode = TBatchMode::batCopy;
  BMSlip_BRISEL.Source = &QuerySlip;
  BMSlip_BRISEL.Destination = &TableSlip_BRISEL;
}

TDModuleAnalyzeForBrisel* GetDModuleAnalyzeForBrisel() { return GetDataModuleInstance<TDModuleAnalyzeForBrisel>(); }

// Places the retail categories between the two fixed blocks under their own category IDs, by which
// RunDailyCategoryQuery finds them. Without visit type 2 these lines are absent.
void TDModuleAnalyzeForBrisel::BuildLines(TNumberedList* lines) {
  lines->Clear();
  const auto add = [lines](int id, const QString& caption) {
    lines->Insert(lines->Count(), TNumberedObject::NewWithID(id, caption).release());
  };
  for (const TBriselLine& l : kBriselTechLines) add(l.ID, QString::fromUtf8(l.Caption));
  if (TVisitType* retail = VisitTypeList ? VisitTypeList->FindByID(2) : nullptr)
    for (TVesmarCategory* c : *retail->ItemCategories()) add(c->ID(), c->GetCaption());
  for (const TBriselLine& l : kBriselLastLines) add(l.ID, QString::fromUtf8(l.Caption));
}

// Day columns run from start to end, but the queries begin at the first of the month. The total
// column therefore adds the days shown, while the month column also takes in earlier days.
void TDModuleAnalyzeForBrisel::BuildColumns(TDateItemList* columns, TDateTime start, TDateTime end) {
  columns->BuildRange(DateOf(start), DateOf(end));
  // A day item's caption is its date in its format; the two totals show their word alone.
  for (TDateItem* item : *columns) item->DisplayFormat = QStringLiteral("dd'日('ddd')'");
  auto total = TDateItem::NewWithID(TotalColumnID, QString());
  total->DisplayFormat = QStringLiteral("'合計'");
  auto month = TDateItem::NewWithID(MonthColumnID, QString());
  month->DisplayFormat = QStringLiteral("'累計'");
  columns->Insert(columns->Count(), total.release());
  columns->Insert(columns->Count(), month.release());
}

void TDModuleAnalyzeForBrisel::BindDailyParams(TQuery& q) const {
  SetSheetRangeParams(q, StartShopID, EndShopID, QueryStartDate, QueryEndDate);
  if (TParam* p = q.Params().FindParam(QStringLiteral("VISITTYPEID"))) p->SetAsInteger(VisitTypeID);
}

// Stops with a readable message when one of the five categories is not set up, before a daily
// statement names a missing column. The number in the message comes from the field name: Cate_004
// gives 4.
void TDModuleAnalyzeForBrisel::RequireCategoryFields(const QStringList& fields) const {
  // The columns the slip work table was made with: a statement names no other.
  QStringList made;
  for (const TDbColumnInfo& c : Session()->Columns(kBriselSlipTable)) made << c.Name;
  for (const QString& f : fields)
    if (!CategoryFields.contains(f) || !made.contains(f, Qt::CaseInsensitive))
      throw EDatabaseError(QStringLiteral("技術分類 %1 がありません。売上旬報には技術分類1～5（カット、カラー、パーマ、"
                                          "ストレート、トリートメント）が必要です。分類の設定を確かめてください。")
                               .arg(f.mid(5).toInt()));
}

// Makes one row a category with a 1 in that category's own column and null in the rest.
// Multiplying a price by such a column in BuildSlipTable keeps the price for the matching category
// and gives null for the others, which spreads the categories over columns.
void TDModuleAnalyzeForBrisel::PrepareCategoryTable() {
  QList<int> ids;
  {
    TQuery& q = QuerySlip;
    TDataSetCloser closer(q);
    q.Close();
    q.SetSQLText(QStringLiteral("SELECT C.CategoryID FROM \"Cate_T.db\" C ORDER BY C.CategoryID"));
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const TField& id = q.FieldByName(QStringLiteral("CategoryID"));
      // A column name is made from a whole number from 0 up alone.
      if (!id.IsNull() && id.AsInteger() >= 0 && !ids.contains(id.AsInteger())) ids << id.AsInteger();
    }
  }
  CategoryFields.clear();
  TableCate_TP.Close();
  TableCate_TP.SetTableName(kBriselCategoryTable);
  TableCate_TP.FieldDefs().Clear();
  TableCate_TP.IndexDefs().Clear();
  TableCate_TP.FieldDefs().AddParadox(QStringLiteral("CategoryID"), QStringLiteral("I"));
  TableCate_TP.IndexDefs().Add(QString(), QStringLiteral("CategoryID"), ixPrimary);
  for (int id : ids) {
    CategoryFields << BriselCategoryField(id);
    TableCate_TP.FieldDefs().AddParadox(CategoryFields.back(), QStringLiteral("I"));
  }
  TableCate_TP.CreateTable();
  TDataSetCloser closer(TableCate_TP);
  TableCate_TP.Open();
  for (int k = 0; k < ids.size(); ++k) {
    try {
      TableCate_TP.Append();
      TableCate_TP.FieldByName(QStringLiteral("CategoryID")).SetAsInteger(ids[k]);
      TableCate_TP.FieldByName(CategoryFields[k]).SetAsInteger(1);
      TableCate_TP.Post();
    } catch (const EDatabaseError&) {
      TableCate_TP.Cancel();
    }
  }
}

// Sums a slip's technique rows into one row. Cut for 4,000 and colour for 6,000 give TotalSales
// 10,000, Cate_001 4,000, Cate_002 6,000 and null in the other category columns, since SUM over
// nulls alone is null. The daily statements rely on that null to tell which categories a slip has.
// The joins are inner, so a slip without a matching customer or category is left out.
void TDModuleAnalyzeForBrisel::BuildSlipTable(int startShopID, int endShopID, TDateTime first, TDateTime last) {
  const QString price = SalesType == 1 ? QStringLiteral("T.Price") : QStringLiteral("T.SalesWithoutTax");
  QString select = QStringLiteral("SUM(%1) AS TotalSales").arg(price);
  for (const QString& f : CategoryFields) select += QStringLiteral(", SUM(P.%1 * %2) AS %1").arg(f, price);
  select += QStringLiteral(", T.SlipID AS Flug");
  // Age is the days since birth divided by 365, as a whole number: 9,500 days give 26. The
  // customer columns stand in MAX because the statement does not group by them.
  const QString sql = QStringLiteral(
      "SELECT T.ShopID, T.SlipID, T.\"Date\", MAX(R.CustomerID) AS CustomerID, "
      "MAX(R.CustomerTypeID) AS CustomerTypeID, CAST((T.\"Date\" - MAX(C.Birthday)) / 365 AS INT) AS Age, %1 "
      "FROM \"Slip_T.db\" T, \"~Cate_TP.db\" P, \"Slip_V.db\" R, \"Customer.db\" C "
      "WHERE (T.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (T.\"Date\" BETWEEN :START AND :END) "
      "AND (T.CategoryID = P.CategoryID) AND (R.VisitTypeID = 1) AND (T.ShopID = R.ShopID) "
      "AND (T.SlipID = R.SlipID) AND (R.CustomerShopID = C.ShopID) AND (R.CustomerID = C.CustomerID) "
      "GROUP BY T.ShopID, T.SlipID, T.\"Date\"").arg(select);
  CopyToWorkTable(QuerySlip, TableSlip_BRISEL, BMSlip_BRISEL, kBriselSlipTable, sql,
                  [=](TQuery& q) { SetSheetRangeParams(q, startShopID, endShopID, first, last); });
  try {
    TableSlip_BRISEL.AddIndex(QStringLiteral("ShopSlip"), QStringLiteral("ShopID;SlipID"));
  } catch (const EDatabaseError&) {
    // the report does without the index
  }
}

// Bit 1 of what stores the count and bit 2 the amount. The day cell is overwritten but the month
// cell is added to, so a second call for the same line and day would count twice in the month.
void TDModuleAnalyzeForBrisel::SetDayCell(TValueTable* table, int lineID, int what, TDateTime date, double count,
                                          double amount) {
  if (TValueTableElement* day = BriselCell(table, lineID, BriselDayID(date))) {
    if (what & 1) day->Value = count;
    if (what & 2) day->Value2 = amount;
  }
  if (TValueTableElement* month = BriselCell(table, lineID, MonthColumnID)) {
    if (what & 1) month->Value += count;
    if (what & 2) month->Value2 += amount;
  }
}

void TDModuleAnalyzeForBrisel::RunDailyQuery(const QString& sql, TValueTable* table, int lineID, bool add,
                                             bool fractional) {
  TDataSetCloser closer(QueryDaily);
  QueryDaily.Close();
  QueryDaily.SetSQLText(sql);
  BindDailyParams(QueryDaily);
  QueryDaily.Open();
  for (; !QueryDaily.Eof(); QueryDaily.Next()) {
    const TDateTime date = QueryDaily.FieldByName(QStringLiteral("Date")).AsDateTime();
    const TField& cnt = QueryDaily.FieldByName(QStringLiteral("CNT"));
    // Staff counts may hold fractions, which reading as an integer would lose.
    const double count = fractional ? cnt.AsFloat() : double(cnt.AsInteger());
    const double sales = QueryDaily.FieldByName(QStringLiteral("Sales")).AsCurrency().ToDouble();
    if (TValueTableElement* day = BriselCell(table, lineID, BriselDayID(date))) {
      day->Value = add ? day->Value + count : count;
      day->Value2 = add ? day->Value2 + sales : sales;
    }
    if (TValueTableElement* month = BriselCell(table, lineID, MonthColumnID)) {
      month->Value += count;
      month->Value2 += sales;
    }
  }
}

void TDModuleAnalyzeForBrisel::RunDailyCategoryQuery(const QString& sql, TValueTable* table) {
  TDataSetCloser closer(QueryDaily);
  QueryDaily.Close();
  QueryDaily.SetSQLText(sql);
  BindDailyParams(QueryDaily);
  QueryDaily.Open();
  for (; !QueryDaily.Eof(); QueryDaily.Next()) {
    const int lineID = QueryDaily.FieldByName(QStringLiteral("CategoryID")).AsInteger();
    SetDayCell(table, lineID, 3, QueryDaily.FieldByName(QStringLiteral("Date")).AsDateTime(),
               QueryDaily.FieldByName(QStringLiteral("CNT")).AsInteger(),
               QueryDaily.FieldByName(QStringLiteral("Sales")).AsCurrency().ToDouble());
  }
}

void TDModuleAnalyzeForBrisel::BuildReport(int startShopID, int endShopID, TDateTime start, TDateTime end,
                                           TValueTable* table) {
  // 1.-3.
  StartShopID = startShopID;
  EndShopID = endShopID;
  table->ClearValues();
  PrepareCategoryTable();
  // For a report from 11 to 20 October the queries start on 1 October, so that the month column is
  // complete.
  QueryStartDate = StartOfTheMonth(start);
  QueryEndDate = DateOf(end);
  VisitTypeID = 1;
  BuildSlipTable(startShopID, endShopID, QueryStartDate, QueryEndDate);
  const QStringList five{BriselCategoryField(1), BriselCategoryField(2), BriselCategoryField(3),
                         BriselCategoryField(4), BriselCategoryField(5)};
  // Looks at the columns of the finished slip table, so it has to follow the build.
  RequireCategoryFields(five);
  const auto combination = [](const QString& condition) { return kBriselCombinationSql.arg(condition); };

  // 5. The exclusive combinations.
  if (CountType == 0)
    for (const TBriselCombination& c : kBriselCombinations)
      RunDailyQuery(combination(QString::fromLatin1(c.Condition)), table, c.Line, false, false);

  // 6. The categories one by one.
  QString categorySelect;
  for (const QString& f : five) categorySelect += QStringLiteral(", COUNT(S.%1) AS %1CNT, SUM(S.%1) AS %1SALES").arg(f);
  {
    if (CountType == 0)
      for (int line : {151, 152})
        if (TValueTableElement* month = BriselCell(table, line, MonthColumnID)) month->Value2 = 0;
    TDataSetCloser closer(QueryDaily);
    QueryDaily.Close();
    QueryDaily.SetSQLText(QStringLiteral("SELECT S.\"Date\"%1, 0 AS Zero FROM \"~Slip_Brisel.db\" S "
                                         "WHERE (S.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
                                         "AND (S.\"Date\" BETWEEN :START AND :END) GROUP BY S.\"Date\"")
                              .arg(categorySelect));
    BindDailyParams(QueryDaily);
    QueryDaily.Open();
    for (; !QueryDaily.Eof(); QueryDaily.Next()) {
      const TDateTime date = QueryDaily.FieldByName(QStringLiteral("Date")).AsDateTime();
      double count[6] = {}, sales[6] = {};
      for (int n = 1; n <= 5; ++n) {
        count[n] = QueryDaily.FieldByName(five[n - 1] + QStringLiteral("CNT")).AsInteger();
        sales[n] = QueryDaily.FieldByName(five[n - 1] + QStringLiteral("SALES")).AsCurrency().ToDouble();
      }
      if (CountType == 1) {
        const int lines[6] = {0, 101, 102, 103, 105, 108};
        for (int n = 1; n <= 5; ++n) SetDayCell(table, lines[n], 3, date, count[n], sales[n]);
        SetDayCell(table, 151, 3, date, count[3] + count[4], sales[3] + sales[4]);
        SetDayCell(table, 152, 3, date, count[2], sales[2]);
      } else {
        SetDayCell(table, 151, 2, date, 0, sales[3] + sales[4]);
        SetDayCell(table, 152, 2, date, 0, sales[2]);
      }
    }
  }

  // 7./8. The other slips and all hair slips, with the slips of the other visit types.
  RunDailyQuery(combination(QStringLiteral("S.Cate_001 IS NULL AND S.Cate_002 IS NULL AND S.Cate_003 IS NULL "
                                           "AND S.Cate_004 IS NULL AND S.Flug>0")),
                table, 107, false, false);
  RunDailyQuery(kBriselOtherVisitSql, table, 107, true, false);
  // Asked for directly and not added up from the lines above, because a slip with treatment can
  // stand under 108 and another line too.
  RunDailyQuery(combination(QStringLiteral("S.Flug>0")), table, 110, false, false);
  RunDailyQuery(kBriselOtherVisitSql, table, 110, true, false);

  // 9. Retail.
  VisitTypeID = 2;
  const QString amount = SalesType == 1 ? QStringLiteral("I.TotalPrice") : QStringLiteral("I.SalesWithoutTax");
  const QString retail = QStringLiteral(
      "SELECT I.\"Date\"%1, SUM(I.\"Count\") AS CNT, SUM(%2) AS Sales FROM \"Slip_I.db\" I "
      "WHERE (I.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (I.\"Date\" BETWEEN :START AND :END) "
      "AND (I.VisitTypeID %3 :VISITTYPEID) GROUP BY I.\"Date\"%4");
  RunDailyCategoryQuery(retail.arg(QStringLiteral(", I.CategoryID"), amount, QStringLiteral("="),
                                   QStringLiteral(", I.CategoryID")),
                        table);
  RunDailyQuery(retail.arg(QString(), amount, QStringLiteral("="), QString()), table, 130, false, false);
  RunDailyQuery(retail.arg(QString(), amount, QStringLiteral("<>"), QString()), table, 131, false, false);

  // 10. Customers.
  const TBriselCombination customers[] = {{160, "S.Flug>0"},
                                          {170, "S.CustomerTypeID=1"},
                                          {180, "S.Age BETWEEN  0 AND  25"},
                                          {181, "S.Age BETWEEN 26 AND  50"},
                                          {182, "S.Age BETWEEN 51 AND 101"}};
  for (const TBriselCombination& c : customers)
    RunDailyQuery(combination(QString::fromLatin1(c.Condition)), table, c.Line, false, false);

  // 11. Staff from the day records.
  VisitTypeID = 1;
  RunDailyQuery(QStringLiteral("SELECT V.\"Date\", SUM(V.Count_Staff) AS CNT, 0 AS Sales FROM \"D_Visit.db\" V "
                               "WHERE (V.VisitTypeID = :VISITTYPEID) AND (V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
                               "AND (V.\"Date\" BETWEEN :START AND :END) GROUP BY V.\"Date\""),
                table, 190, false, true);

  // 12.
  DeriveTotals(table);
}

void TDModuleAnalyzeForBrisel::DeriveTotals(TValueTable* table) {
  if (!table->Columns || !table->Rows) return;
  for (const TNumberedObject* column : *table->Columns) {
    const int id = column->ID();
    TValueTableElement* l110 = BriselCell(table, 110, id);
    TValueTableElement* l130 = BriselCell(table, 130, id);
    TValueTableElement* l131 = BriselCell(table, 131, id);
    TValueTableElement* l132 = BriselCell(table, 132, id);
    TValueTableElement* l140 = BriselCell(table, 140, id);
    TValueTableElement* l190 = BriselCell(table, 190, id);
    if (l130 && l131 && l132) {
      l132->Value = l130->Value + l131->Value;
      l132->Value2 = l130->Value2 + l131->Value2;
    }
    if (l110 && l132 && l140) {
      l140->Value = l110->Value + l132->Value;
      l140->Value2 = l110->Value2 + l132->Value2;
    }
    if (l110 && l190 && l190->Value > 0) l190->Value2 = l110->Value2 / l190->Value;
  }
  Currency hairTotal;
  for (const TNumberedObject* line : *table->Rows) {
    TValueTableElement* total = BriselCell(table, line->ID(), TotalColumnID);
    if (!total) continue;
    total->Value = 0;
    total->Value2 = 0;
    for (const TNumberedObject* column : *table->Columns) {
      // Day IDs are dates such as 20191005, so this test keeps columns that are not days out of
      // the sum.
      if (column->ID() <= 1000) continue;
      if (const TValueTableElement* day = table->GetCell(line, column)) {
        total->Value += day->Value;
        total->Value2 += day->Value2;
      }
    }
    if (line->ID() == 110) hairTotal = Currency(total->Value2);
    // Averages cannot be added. Days with 100,000 for 2 staff and 90,000 for 3 show 50,000 and
    // 30,000, but the total is 190,000 / 5 = 38,000.
    if (line->ID() == 190) total->Value2 = total->Value > 0 ? hairTotal.ToDouble() / total->Value : 0;
  }
}
