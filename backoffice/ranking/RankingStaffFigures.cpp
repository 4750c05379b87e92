// The staff figures of both staff rankings (see RankingStaffFigures.h).
#include "backoffice/ranking/RankingStaffFigures.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "backoffice/ranking/RankingRows.h"
#include "core/settings/VesmarEnvironments.h"

// Turns the ranking settings into the rules that the statement builders and writers below share.
// The period ranking counts customers by visit row, and here the settings decide whether work
// sales are wanted at all.
TStaffFigureRules TStaffFigureRules::OfPeriodRanking(int visitTypeID) {
  const TRankingEnv& env = Environment->Ranking;
  TStaffFigureRules rules;
  rules.VisitTypeID = visitTypeID;
  rules.PrimaryVisitType = env.UsePrimaryVisitType;
  rules.Visits = TStaffVisitCount::ByVisitRow;
  rules.WorkSales = env.UseWorkSales;
  // Rate type 0 picks the share by points; any other value picks the share by price.
  rules.WorkSalesByPoint = Environment->WorkAnalyze.RateType == 0;
  rules.TechSalesShares = env.StaffTechSalesType == 2;
  rules.ItemSalesShares = env.StaffItemSalesType == 2;
  return rules;
}

// Starts from the period rules, so the visit type, the main visit type option and the choice
// between points and price carry over. Work sales are switched on and both share flags off
// whatever the settings say.
TStaffFigureRules TStaffFigureRules::OfDayRanking(int visitTypeID) {
  TStaffFigureRules rules = OfPeriodRanking(visitTypeID);
  rules.Visits = TStaffVisitCount::BySlip;
  rules.WorkSales = true;
  rules.TechSalesShares = rules.ItemSalesShares = false;
  return rules;
}

// The wording mirrors where the statements below apply RankingNotClaim. A change to the claim
// conditions in the sales, customer type or technique customer statement needs the same change
// here.
QString StaffVisitCountBasis(TStaffVisitCount visits) {
  return visits == TStaffVisitCount::ByVisitRow
             ? QStringLiteral("クレーム伝票は売上と技術客数に含め、総客数・指名客数・新規/再来/固定客数には含めません。")
             : QStringLiteral("クレーム伝票は売上のあるものだけを売上と総客数・指名客数に含めます（技術客数・新規/再来/固定客数には含めません）。");
}

// By day the result is keyed by date, shop and staff, else by staff alone. The alias gives the key
// one field name, StaffID, even where the expression is another column such as
// R.IntroducedStaffID.
QString TStaffFigureScope::Select(const char* alias, const QString& staff) const {
  const QString key = staff + QStringLiteral(" AS StaffID");
  return ByDay ? QStringLiteral("%1.\"Date\", %1.ShopID, ").arg(QLatin1String(alias)) + key : key;
}

// Has to list the same key columns as Select, without the alias, since a selected column that is
// not aggregated must be grouped.
QString TStaffFigureScope::Group(const char* alias, const QString& staff) const {
  return ByDay ? QStringLiteral("%1.\"Date\", %1.ShopID, ").arg(QLatin1String(alias)) + staff : staff;
}

// Both ends of each range are included. By day the caller has to bind four parameters, else only
// :START and :END; without ByDay no shop limit applies, and a staff member's work in all shops
// adds up.
QString TStaffFigureScope::Range(const char* alias) const {
  const QString dates = QStringLiteral("%1.\"Date\" BETWEEN :START AND :END").arg(QLatin1String(alias));
  return ByDay ? QStringLiteral("%1.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND ").arg(QLatin1String(alias)) + dates
               : dates;
}

namespace {

// expression, or CASE WHEN condition THEN expression END for a condition.
QString StaffWhen(const QString& condition, const QString& expression) {
  // There is no ELSE, so a row that fails the condition yields NULL, which COUNT passes over. With
  // an empty condition COUNT(1) takes every row.
  return condition.isEmpty() ? expression : QStringLiteral("CASE WHEN %1 THEN %2 END").arg(condition, expression);
}

}  // namespace

// One result row per key carries sales and customer counts together. Claims are therefore kept out
// of the counts inside the aggregates when counting by visit row, and by the WHERE clause when
// counting by slip. Customers counts rows while CNT counts slip numbers: two visit rows on one
// slip give 2 and 1.
QString StaffSalesStatement(const TStaffFigureScope& scope, const TStaffFigureRules& rules) {
  // By visit row every row sells and the rows that are no claims are the customers; by slip
  // the rows that count (no claim, or a claim with sales) do both.
  const bool byRow = rules.Visits == TStaffVisitCount::ByVisitRow;
  const QString customer = byRow ? RankingNotClaim("V") : QString();
  // A claim whose technique and retail sales come to 0 or less drops out here altogether. The
  // outer brackets keep the OR from reaching into the date range before it.
  const QString counted = byRow ? QString()
                                : QStringLiteral(" AND (%1 OR V.TechSalesWithoutTax+V.ItemSalesWithoutTax>0)")
                                      .arg(RankingNotClaim("V"));
  // The claim test brings its own brackets, so the AND added here applies to the whole of it.
  const QString named = customer.isEmpty() ? QStringLiteral("V.NamedStaffID>0") : customer + QStringLiteral(" AND V.NamedStaffID>0");
  return QStringLiteral(
             "SELECT %1, SUM(V.TechSalesWithoutTax) AS TechSales, SUM(V.ItemSalesWithoutTax) AS ItemSales, "
             "SUM(CASE WHEN V.NamedStaffID>0 AND V.NamedStaffID=V.StaffID THEN V.TechSalesWithoutTax END) AS "
             "NamedSales, COUNT(%2) AS Customers, COUNT(DISTINCT %3) AS CNT, COUNT(%4) AS NamedCount "
             "FROM \"Slip_V.db\" V WHERE %5%6%7 GROUP BY %8")
      .arg(scope.Select("V", QStringLiteral("V.StaffID")), StaffWhen(customer, QStringLiteral("1")),
           StaffWhen(customer, QStringLiteral("V.SlipID")), StaffWhen(named, QStringLiteral("1")), scope.Range("V"),
           counted, RankingVisitCondition("V", rules.VisitTypeID), scope.Group("V", QStringLiteral("V.StaffID")));
}

void WriteStaffSales(TRankingValues& row, const TRankingColumns& c, const TDataSet& q) {
  const Currency tech = RankingMoneyField(q, "TechSales"), item = RankingMoneyField(q, "ItemSales");
  RankingSet(row, c, u"技術売上", RankingMoney(tech));
  RankingSet(row, c, u"店販売上", RankingMoney(item));
  // Added as Currency before the conversion to double, so the total matches the two stored parts
  // exactly.
  RankingSet(row, c, u"総売上", RankingMoney(tech + item));
  const TField& named = q.FieldByName(QStringLiteral("NamedSales"));
  // The sum is NULL when no row names this staff member; the column then stays empty instead of
  // showing 0.
  RankingSet(row, c, u"指名売上", named.IsNull() ? QVariant() : RankingMoney(named.AsCurrency()));
  // A staff member without a customer row (claims only, by visit row) has no customer counts.
  if (RankingInt(q, "Customers") > 0) {
    RankingSet(row, c, u"総客数", RankingInt(q, "CNT"));
    RankingSet(row, c, u"指名客数", RankingInt(q, "NamedCount"));
  }
}

QString StaffCustomerTypeStatement(const TStaffFigureScope& scope, const TStaffFigureRules& rules) {
  QString from = QStringLiteral("\"Slip_V.db\" V");
  QString condition = RankingVisitCondition("V", rules.VisitTypeID);
  // A chosen visit type goes first; the main visit type counts only when all types are asked for.
  if (rules.VisitTypeID <= 0 && rules.PrimaryVisitType) {
    // Each staff member's own main visit type.
    from += QStringLiteral(", \"Staff.db\" S");
    // Replacing the condition loses nothing, since RankingVisitCondition is empty for an ID of 0
    // or below. The join also leaves out visits whose staff ID has no row in Staff.db.
    condition = QStringLiteral(" AND V.StaffID=S.StaffID AND V.VisitTypeID=S.PrimaryVisitTypeID");
  }
  // The customer types and the shop customers in one statement.
  const QString key = RankingCustomerTypeKey("V");
  // The key is -1 for shop customers and the customer type otherwise, so one staff member can give
  // several result rows. Claims are left out under both ways of counting, and GROUP BY repeats the
  // CASE expression, which must stay identical to the selected one.
  return QStringLiteral("SELECT %1, %2 AS TypeKey, COUNT(DISTINCT V.SlipID) AS CNT, SUM(V.TechSalesWithoutTax) AS "
                        "Sales FROM %3 WHERE %4 AND %5 AND %6%7 GROUP BY %8, %2")
      .arg(scope.Select("V", QStringLiteral("V.StaffID")), key, from, scope.Range("V"), RankingNotClaim("V"),
           RankingCustomerOrShopCustomer("V"), condition, scope.Group("V", QStringLiteral("V.StaffID")));
}

// Each result row covers one type key, so a staff member's row is filled over several calls; types
// without visits leave their columns untouched.
void WriteStaffCustomerType(TRankingValues& row, const TRankingColumns& c, const TDataSet& q) {
  RankingSetCustomerType(row, c, RankingInt(q, "TypeKey"), RankingInt(q, "CNT"), RankingMoneyField(q, "Sales"));
}

// Credits the slip to the staff member who introduced the customer, not to the one who served. No
// rules are taken, so the figures are the same for every visit type; slips without an introducer
// fall out through the test above 0.
QString StaffIntroductionStatement(const TStaffFigureScope& scope) {
  const QString staff = QStringLiteral("R.IntroducedStaffID");
  return QStringLiteral("SELECT %1, COUNT(R.SlipID) AS CNT, SUM(R.TechSalesWithoutTax) AS Sales FROM \"Slip_R.db\" R "
                        "WHERE %2 AND R.IntroducedStaffID>0 GROUP BY %3")
      .arg(scope.Select("R", staff), scope.Range("R"), scope.Group("R", staff));
}

void WriteStaffIntroduction(TRankingValues& row, const TRankingColumns& c, const TDataSet& q) {
  RankingSetCountAndSales(row, c, u"紹介客数", RankingInt(q, "CNT"), u"紹介売上", RankingMoneyField(q, "Sales"));
}

// Date and shop come from the summary row R, the staff member from the visit rows V. With two
// visit rows of 3000 and 2000 on one slip, counting by visit row gives 2 customers and counting by
// slip gives 1; the sales are 5000 either way.
QString StaffTechCustomerStatement(const TStaffFigureScope& scope, const TStaffFigureRules& rules) {
  // The period is the slip's (its summary row's) date.
  const bool byRow = rules.Visits == TStaffVisitCount::ByVisitRow;
  // By visit row a row without technique sales is no technique customer, though a claim with sales
  // is. By slip the tests on R below decide instead.
  const QString count = byRow ? QStringLiteral("COUNT(CASE WHEN V.TechSalesWithoutTax<>0 THEN 1 END)")
                              : QStringLiteral("COUNT(DISTINCT V.SlipID)");
  const QString slips = byRow ? QString() : QStringLiteral(" AND %1 AND R.TechCount>0").arg(RankingNotClaim("R"));
  return QStringLiteral("SELECT %1, %2 AS CNT, SUM(V.TechSalesWithoutTax) AS Sales FROM \"Slip_R.db\" R, \"Slip_V.db\" "
                        "V WHERE V.ShopID=R.ShopID AND V.SlipID=R.SlipID AND %3%4%5 GROUP BY %6")
      .arg(scope.Select("R", QStringLiteral("V.StaffID")), count, scope.Range("R"), slips,
           RankingVisitCondition("V", rules.VisitTypeID), scope.Group("R", QStringLiteral("V.StaffID")));
}

// Count and sales come from the same result row, so the average per customer divides figures
// gathered over the same slips.
void WriteStaffTechCustomers(TRankingValues& row, const TRankingColumns& c, const TDataSet& q) {
  RankingSetTechCount(row, c, RankingInt(q, "CNT"), RankingMoneyField(q, "Sales"));
}

// Grouping by item type as well gives each kind its own result row, which WriteStaffApproach files
// under the columns of that kind.
QString StaffApproachStatement(const TStaffFigureScope& scope, const TStaffFigureRules& rules) {
  return QStringLiteral("SELECT %1, AP.ItemType, SUM(AP.ApCount) AS ApCount, SUM(AP.ApSales) AS ApSales FROM "
                        "\"Slip_AP.db\" AP WHERE %2%3 GROUP BY %4, AP.ItemType")
      .arg(scope.Select("AP", QStringLiteral("AP.StaffID")), scope.Range("AP"),
           RankingVisitCondition("AP", rules.VisitTypeID), scope.Group("AP", QStringLiteral("AP.StaffID")));
}

void WriteStaffApproach(TRankingValues& row, const TRankingColumns& c, const TDataSet& q) {
  RankingSetApproach(row, c, RankingInt(q, "ItemType"), RankingInt(q, "ApCount"), RankingMoneyField(q, "ApSales"));
}

// Has to run for the same period before the statement of StaffWorkSalesStatement is opened, as
// that reads a work table. It sets the shop of the shared analysis module to null and does not put
// the old one back.
void PrepareStaffWorkSales(TDateTime start, TDateTime end) {
  TDModuleAnalyze* analyze = GetDModuleAnalyze();
  analyze->SetShop(nullptr);
  analyze->MakeWorkSalesTables(start, end);
}

// With 10000 of technique sales and a SlipWorkPrice of 8000, work rows priced 6000 and 2000
// receive 7500 and 2500. By points, 1 and 3 out of 4 would receive 2500 and 7500. The join to
// Work.db drops rows whose work is not listed there.
QString StaffWorkSalesStatement(const TStaffFigureScope& scope, const TStaffFigureRules& rules) {
  // Each slip's technique sales shared out over its work rows, by price and by points.
  return QStringLiteral("SELECT %1, SUM(S.TechSalesWithoutTax*W.Price/S.SlipWorkPrice) AS ByPrice, "
                        "SUM(S.TechSalesWithoutTax*W.Point/S.SlipWorkPoint) AS ByPoint FROM \"Slip_W.db\" W, "
                        "\"~Slip_WorkSales_002.db\" S, \"Work.db\" M WHERE W.ShopID=S.ShopID AND W.SlipID=S.SlipID "
                        "AND W.WorkID=M.WorkID AND %2%3 GROUP BY %4")
      .arg(scope.Select("W", QStringLiteral("W.StaffID")), scope.Range("W"),
           RankingVisitCondition("W", rules.VisitTypeID), scope.Group("W", QStringLiteral("W.StaffID")));
}

void WriteStaffWorkSales(TRankingValues& row, const TRankingColumns& c, const TDataSet& q,
                         const TStaffFigureRules& rules) {
  // The statement delivers both shares whatever the setting, so the choice between points and
  // price falls here alone.
  RankingSet(row, c, u"作業売上", RankingMoney(RankingMoneyField(q, rules.WorkSalesByPoint ? "ByPoint" : "ByPrice")));
}

// Sums the points straight from the work rows. It needs neither the work table nor Work.db, so it
// does not depend on PrepareStaffWorkSales.
QString StaffWorkPointStatement(const TStaffFigureScope& scope, const TStaffFigureRules& rules) {
  return QStringLiteral("SELECT %1, SUM(W.Point) AS Point FROM \"Slip_W.db\" W WHERE %2%3 GROUP BY %4")
      .arg(scope.Select("W", QStringLiteral("W.StaffID")), scope.Range("W"),
           RankingVisitCondition("W", rules.VisitTypeID), scope.Group("W", QStringLiteral("W.StaffID")));
}

void WriteStaffWorkPoints(TRankingValues& row, const TRankingColumns& c, const TDataSet& q) {
  // Points are no money: they are stored as a plain floating value, which keeps fractions, and not
  // through RankingMoney.
  RankingSet(row, c, u"作業ポイント", q.FieldByName(QStringLiteral("Point")).AsFloat());
}
