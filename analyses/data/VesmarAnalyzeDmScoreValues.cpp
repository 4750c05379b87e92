// The score sheet of a period, filled from the settled slips: the achieved figures of the
// score chart for a shop range or for one staff member.
//
// What counts: every slip of the period, a claim slip only when it carries sales (a slip
// whose claim flag is empty is no claim). Named visits are those with a named staff member,
// introduced ones those with an introduction type (1 by a staff member, 2 by a customer; 0 is
// none). Female figures are those of sex code 1 and male ones all the others (code 0, and a
// code the customer editor does not give, such as 2, or none), as on the staff score table.
//
// The colour, perm and treatment counts take the large categories [Chart] names on both
// sheets; the slip summary holds the counts of categories 1 to 8 here, so a setting outside
// that range leaves its item at 0.
#include "analyses/data/VesmarAnalyzeDm.h"

#include "reports/VesmarReturnRateDm.h"
#include "core/settings/VesmarEnvironments.h"
#include "scores/model/VesmarScores.h"


namespace {

// The large-category columns of the score queries.
constexpr int kScoreValuesFirstCategory = 1;
constexpr int kScoreValuesLastCategory = 8;

// Gives "SUM(R.LargeTechCategory_01) AS Tech_01, ..." up to 08 for alias "R". The alias has to be
// filled in first: each arg call replaces the lowest marker left, so the second call then puts the
// two-digit number into both %2 places.
QString ScoreValuesCategorySums(const char* alias) {
  QStringList sums;
  for (int id = kScoreValuesFirstCategory; id <= kScoreValuesLastCategory; ++id)
    sums << QStringLiteral("SUM(%1.LargeTechCategory_%2) AS Tech_%2")
                .arg(QLatin1String(alias))
                .arg(id, 2, 10, QLatin1Char('0'));
  return sums.join(QStringLiteral(", "));
}

// "Tech_05" for 5; empty outside the columns of the queries.
QString ScoreValuesCategoryColumn(int id) {
  // An empty name tells the loaders to skip the item, so they never look for a column that the
  // query did not select. A setting of 5 reads Tech_05, and a setting of 9 or 0 is skipped.
  if (id < kScoreValuesFirstCategory || id > kScoreValuesLastCategory) return QString();
  return QStringLiteral("Tech_%1").arg(id, 2, 10, QLatin1Char('0'));
}

// The three category items and the [Chart] settings naming their categories.
struct TScoreValuesCategoryItem {
  const char16_t* Caption;
  // A pointer to the member, not a value, so the setting is read from the current TChartEnv at
  // each load and a changed setting takes effect without touching this table.
  int TChartEnv::*Setting;
};
const TScoreValuesCategoryItem kScoreValuesCategoryItems[] = {
    {u"カラー客数", &TChartEnv::LargeCategoryID_Color},
    {u"パーマ客数", &TChartEnv::LargeCategoryID_Perm},
    {u"トリートメント客数", &TChartEnv::LargeCategoryID_Treatment},
};

// A claim slip counts when it carries sales.
const char* const kScoreValuesCounted =
    "(R.IsClaim IS NULL OR R.IsClaim=false OR R.TotalSalesWithTax>0)";

// The rate items by customer type 1 to 3, then the rate over every type.
const char16_t* const kScoreValuesRateItems[] = {u"新規再来率", u"再来固定率", u"固定再来率", u"総再来率"};

// Falls back to fixed values while Environment is null, so the loaders need no null check of their
// own. The fallback list is positional: a field added to or moved in TChartEnv must be matched
// here.
const TChartEnv& ScoreValuesChartEnv() {
  static const TChartEnv defaults{QStringLiteral("11,12,13,14,15,21,22,23"), 4, 120, 2, 3, 4};
  return Environment ? Environment->Chart : defaults;
}

// Binds the two period parameters that each query of this file names START and END. BETWEEN takes
// in both ends, so the slips of the last day count too.
void ScoreValuesBindPeriod(TQuery& q, TDateTime start, TDateTime end) {
  q.ParamByName(QStringLiteral("START")).SetAsDateTime(start);
  q.ParamByName(QStringLiteral("END")).SetAsDateTime(end);
}

// The three readers below take the row the query stands on, so they may only be called while it is
// open.
double ScoreValuesFloat(const TDataSet& q, const QString& column) { return q.FieldByName(column).AsFloat(); }
int ScoreValuesInt(const TDataSet& q, const char* column) { return q.FieldByName(QLatin1String(column)).AsInteger(); }
Currency ScoreValuesMoney(const TDataSet& q, const char* column) {
  return q.FieldByName(QLatin1String(column)).AsCurrency();
}

// The return rates of the month ReturnMonths before end's month: 新規再来率, 再来固定率 and
// 固定再来率 by customer type 1 to 3, 総再来率 over every type; an item whose customers are
// 0 stays as it is.
void ScoreValuesReturnRates(TVesmarScore* score, TDateTime end, int shopID, int staffID) {
  const TChartEnv& env = ScoreValuesChartEnv();
  // Going to the first of the month before stepping back keeps the day out of the sum: with
  // ReturnMonths 4, an end of 20 May gives 1 January, so January is the month asked for.
  const TDateTime month = IncMonth(StartOfTheMonth(end), -env.ReturnMonths);
  const auto year = static_cast<uint16_t>(YearOf(month));
  const auto m = static_cast<uint16_t>(MonthOf(month));
  TDModuleReturnRate* rates = GetDModuleReturnRate();
  // A staffID above 0 selects the staff query and shopID is then not used; with 0 the rates are
  // those of shopID. The query belongs to the return rate module and is used here by reference.
  TQuery& q = staffID > 0 ? rates->GetReturnRateByCustomerTypeOfStaff(year, m, env.ReturnRateSpan, staffID, 1, 0)
                          : rates->GetReturnRateByCustomerType(year, m, env.ReturnRateSpan, 1, shopID);
  TDataSetCloser closer(q);
  q.Open();
  int customers = 0, returns = 0;
  for (; !q.Eof(); q.Next()) {
    const int type = ScoreValuesInt(q, "CustomerTypeID");
    const int count = ScoreValuesInt(q, "CustomerCount");
    const int back = ScoreValuesInt(q, "ReturnCount");
    // The type serves as index into the captions, hence the range check. The cast comes before the
    // division because int by int would cut the fraction: 12 back out of 30 gives 40, where 12 /
    // 30 in int would give 0.
    if (count > 0 && type >= 1 && type <= 3)
      score->SetFloat(QString::fromUtf16(kScoreValuesRateItems[type - 1]), static_cast<double>(back) / count * 100);
    // Rows of a type outside 1 to 3 have no item of their own but still enter the overall rate.
    customers += count;
    returns += back;
  }
  // The overall rate is taken from the summed counts, not as a mean of the three rates: 5 of 10
  // and 6 of 30 give 11 of 40, which is 27.5, while the mean of 50 and 20 would be 35.
  if (customers > 0) score->SetFloat(QString::fromUtf16(kScoreValuesRateItems[3]), static_cast<double>(returns) / customers * 100);
}

}  // namespace

void TDModuleAnalyze::LoadShopScoreValues(int startShopID, int endShopID, TDateTime start, TDateTime end,
                                          TVesmarScore* score, bool returnRates) {
  score->InitItems();
  // Cleared before the queries run, so a load that breaks off early does not leave the day count
  // of an earlier period on the sheet.
  score->DayCount = 0;
  {
    TDataSetCloser closer(QueryTool);
    QueryTool.Close();
    // Without GROUP BY the query yields exactly one row, even for a period with no slips, so there
    // is no Eof test below. Men are counted as all slips less the women, so both always add up to
    // CNT. COUNT(R.NextDate) skips empty dates and so counts the slips with a next reservation.
    QueryTool.SetSQLText(
        QStringLiteral(
            "SELECT COUNT(R.SlipID) AS CNT, SUM(R.TechSalesWithoutTax) AS TechSales, "
            "SUM(R.ItemSalesWithoutTax) AS ItemSales, SUM(R.TotalSalesWithoutTax) AS TotalSales, "
            "SUM(CASE WHEN R.CustomerTypeID=1 THEN 1 ELSE 0 END) AS NewCount, "
            "SUM(CASE WHEN R.CustomerTypeID=2 THEN 1 ELSE 0 END) AS RetCount, "
            "SUM(CASE WHEN R.CustomerTypeID=3 THEN 1 ELSE 0 END) AS FixCount, "
            "SUM(CASE WHEN R.CustomerTypeID=1 THEN R.TotalSalesWithoutTax ELSE 0 END) AS NewSales, "
            "SUM(CASE WHEN R.CustomerTypeID=2 THEN R.TotalSalesWithoutTax ELSE 0 END) AS RetSales, "
            "SUM(CASE WHEN R.CustomerTypeID=3 THEN R.TotalSalesWithoutTax ELSE 0 END) AS FixSales, "
            "SUM(CASE WHEN R.Sexuality=1 THEN 1 ELSE 0 END) AS FemaleCount, "
            "SUM(CASE WHEN R.Sexuality=1 THEN R.TotalSalesWithoutTax ELSE 0 END) AS FemaleSales, "
            "COUNT(R.SlipID)-SUM(CASE WHEN R.Sexuality=1 THEN 1 ELSE 0 END) AS MaleCount, "
            "SUM(CASE WHEN R.Sexuality=1 THEN 0 ELSE R.TotalSalesWithoutTax END) AS MaleSales, "
            "SUM(CASE WHEN R.NamedStaffID>0 THEN 1 ELSE 0 END) AS NamedCount, "
            "SUM(CASE WHEN R.NamedStaffID>0 THEN R.TotalSalesWithoutTax ELSE 0 END) AS NamedSales, "
            "SUM(CASE WHEN R.IntroducedType>0 THEN 1 ELSE 0 END) AS IntroCount, "
            "SUM(CASE WHEN R.IntroducedType>0 THEN R.TotalSalesWithoutTax ELSE 0 END) AS IntroSales, "
            "COUNT(R.NextDate) AS NextReserved, SUM(CASE WHEN R.TechCount>0 THEN 1 ELSE 0 END) AS TechCount, "
            "SUM(CASE WHEN R.ItemCount>0 THEN 1 ELSE 0 END) AS ItemCount, %1, COUNT(DISTINCT R.\"Date\") AS DayCount "
            "FROM \"Slip_R.db\" R WHERE R.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND R.\"Date\" BETWEEN :START "
            "AND :END AND %2")
            .arg(ScoreValuesCategorySums("R"), QLatin1String(kScoreValuesCounted)));
    QueryTool.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(startShopID);
    QueryTool.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(endShopID);
    ScoreValuesBindPeriod(QueryTool, start, end);
    QueryTool.Open();
    // Caption of the score item, then the column that feeds it. 客数 is the number of slips whose
    // TechCount is above 0, while 総客数 takes every counted slip; the two are easily mixed up.
    static const std::pair<const char16_t*, const char*> pairs[] = {
        {u"技術売上", "TechSales"},    {u"店販売上", "ItemSales"},     {u"総売上", "TotalSales"},
        {u"客数", "TechCount"},        {u"総客数", "CNT"},             {u"新規客数", "NewCount"},
        {u"再来客数", "RetCount"},     {u"固定客数", "FixCount"},      {u"新規客売上", "NewSales"},
        {u"再来客売上", "RetSales"},   {u"固定客売上", "FixSales"},    {u"紹介客数", "IntroCount"},
        {u"紹介客売上", "IntroSales"}, {u"指名客数", "NamedCount"},    {u"指名客売上", "NamedSales"},
        {u"女性客数", "FemaleCount"},  {u"女性客売上", "FemaleSales"}, {u"男性客数", "MaleCount"},
        {u"男性客売上", "MaleSales"},  {u"次回予約数", "NextReserved"},
    };
    for (const auto& [caption, column] : pairs)
      score->SetFloat(QString::fromUtf16(caption), ScoreValuesFloat(QueryTool, QLatin1String(column)));
    const TChartEnv& env = ScoreValuesChartEnv();
    // A setting outside the queried categories gives an empty column name, and its item then keeps
    // the state InitItems left it in.
    for (const TScoreValuesCategoryItem& c : kScoreValuesCategoryItems)
      if (const QString column = ScoreValuesCategoryColumn(env.*c.Setting); !column.isEmpty())
        score->SetFloat(QString::fromUtf16(c.Caption), ScoreValuesFloat(QueryTool, column));
    // Distinct dates over the whole shop range: two shops with slips on the same day make one day,
    // not two.
    score->DayCount = ScoreValuesInt(QueryTool, "DayCount");
  }
  {
    // The staff of a day is the sum over the shops' day records; its mean over the days.
    TDataSetCloser closer(QueryTool);
    QueryTool.Close();
    // Rows without a staff count are left out because they would add nothing to the sum but could
    // still add a date to Days, which would lower the mean.
    QueryTool.SetSQLText(QStringLiteral(
        "SELECT SUM(D.Count_Staff) AS StaffSum, COUNT(DISTINCT D.\"Date\") AS Days FROM \"D_Visit.db\" D WHERE "
        "D.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND D.\"Date\" BETWEEN :START AND :END AND D.VisitTypeID=1 "
        "AND D.Count_Staff IS NOT NULL"));
    QueryTool.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(startShopID);
    QueryTool.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(endShopID);
    ScoreValuesBindPeriod(QueryTool, start, end);
    QueryTool.Open();
    const int days = ScoreValuesInt(QueryTool, "Days");
    // With two shops recording 3 and 2 staff on one day and 4 and 3 on the next, the sum 12 over 2
    // days gives 6. Without any day record the item is not set, which also avoids a division by 0.
    if (days > 0)
      score->SetFloat(QStringLiteral("スタッフ数"), ScoreValuesFloat(QueryTool, QStringLiteral("StaffSum")) / days);
  }
  if (returnRates) ScoreValuesReturnRates(score, end, startShopID, 0);
}

// Fills the sheet from three sources: the staff member's own rows in Slip_V for sales and
// customers, the slips of Slip_R that bear this StaffID for days, reservations and categories, and
// the slips that name the person as introducer. Note that score stands before the dates here,
// unlike in LoadShopScoreValues.
void TDModuleAnalyze::LoadStaffScoreValues(int staffID, TVesmarScore* score, TDateTime start, TDateTime end,
                                           bool returnRates) {
  score->OwnerType = sotStaff;
  score->InitItems();
  score->DayCount = 0;
  {
    TDataSetCloser closer(QueryTool);
    QueryTool.Close();
    // The sex code is only read from Slip_R, hence the join; being an outer join, it keeps a row
    // without a matching slip, which then counts as male. ShopID is part of the join since the
    // staff filter does not limit the shop. Claims are judged by the sales of the V row itself, so
    // kScoreValuesCounted does not fit here. Named, female and male sales are technical sales
    // only.
    QueryTool.SetSQLText(QStringLiteral(
        "SELECT V.CustomerTypeID, SUM(V.TechSalesWithoutTax) AS TechSales, SUM(V.ItemSalesWithoutTax) AS ItemSales, "
        "SUM(CASE WHEN V.NamedStaffID>0 THEN V.TechSalesWithoutTax ELSE 0 END) AS NamedSales, "
        "SUM(CASE WHEN R.Sexuality=1 THEN V.TechSalesWithoutTax ELSE 0 END) AS FemaleSales, "
        "SUM(CASE WHEN R.Sexuality=1 THEN 0 ELSE V.TechSalesWithoutTax END) AS MaleSales, "
        "COUNT(V.SlipID) AS Cnt, SUM(CASE WHEN V.TechCount>0 THEN 1 ELSE 0 END) AS TechCnt, "
        "SUM(CASE WHEN V.NamedStaffID>0 THEN 1 ELSE 0 END) AS NamedCnt, "
        "SUM(CASE WHEN R.Sexuality=1 THEN 1 ELSE 0 END) AS FemaleCnt, "
        "COUNT(V.SlipID)-SUM(CASE WHEN R.Sexuality=1 THEN 1 ELSE 0 END) AS MaleCnt "
        "FROM \"Slip_V.db\" V LEFT OUTER JOIN \"Slip_R.db\" R ON (V.ShopID=R.ShopID AND V.SlipID=R.SlipID) "
        "WHERE V.StaffID=:STAFFID AND V.\"Date\" BETWEEN :START AND :END AND (V.IsClaim IS NULL OR "
        "V.IsClaim=false OR V.TechSalesWithoutTax>0 OR V.ItemSalesWithoutTax>0) GROUP BY V.CustomerTypeID"));
    QueryTool.ParamByName(QStringLiteral("STAFFID")).SetAsInteger(staffID);
    ScoreValuesBindPeriod(QueryTool, start, end);
    QueryTool.Open();
    static const char16_t* const typeCounts[] = {u"新規客数", u"再来客数", u"固定客数"};
    static const char16_t* const typeSales[] = {u"新規客売上", u"再来客売上", u"固定客売上"};
    Currency tech, item, named, femaleSales, maleSales;
    int count = 0, techCount = 0, namedCount = 0, femaleCount = 0, maleCount = 0;
    for (; !QueryTool.Eof(); QueryTool.Next()) {
      // Kept in variables because both the totals and the item of the customer type need them.
      const Currency rowTech = ScoreValuesMoney(QueryTool, "TechSales");
      const int rowCount = ScoreValuesInt(QueryTool, "Cnt");
      tech += rowTech;
      item += ScoreValuesMoney(QueryTool, "ItemSales");
      named += ScoreValuesMoney(QueryTool, "NamedSales");
      femaleSales += ScoreValuesMoney(QueryTool, "FemaleSales");
      maleSales += ScoreValuesMoney(QueryTool, "MaleSales");
      count += rowCount;
      techCount += ScoreValuesInt(QueryTool, "TechCnt");
      namedCount += ScoreValuesInt(QueryTool, "NamedCnt");
      femaleCount += ScoreValuesInt(QueryTool, "FemaleCnt");
      maleCount += ScoreValuesInt(QueryTool, "MaleCnt");
      // A row with an empty type, or one outside 1 to 3, is already in the totals but gets no type
      // item, so the three type counts can add up to less than 総客数.
      if (const TField& type = QueryTool.FieldByName(QStringLiteral("CustomerTypeID")); !type.IsNull()) {
        const int t = type.AsInteger();
        if (t >= 1 && t <= 3) {
          // Setting instead of adding is enough, as GROUP BY gives each customer type at most one
          // row. A type without a row is not set at all.
          score->SetInteger(QString::fromUtf16(typeCounts[t - 1]), rowCount);
          score->SetCurrency(QString::fromUtf16(typeSales[t - 1]), rowTech);
        }
      }
    }
    score->SetCurrency(QStringLiteral("技術売上"), tech);
    score->SetCurrency(QStringLiteral("店販売上"), item);
    // The query selects no total, so it is put together from the two sums.
    score->SetCurrency(QStringLiteral("総売上"), tech + item);
    score->SetInteger(QStringLiteral("客数"), techCount);
    score->SetInteger(QStringLiteral("総客数"), count);
    score->SetInteger(QStringLiteral("指名客数"), namedCount);
    score->SetCurrency(QStringLiteral("指名客売上"), named);
    score->SetInteger(QStringLiteral("男性客数"), maleCount);
    score->SetInteger(QStringLiteral("女性客数"), femaleCount);
    score->SetCurrency(QStringLiteral("男性客売上"), maleSales);
    score->SetCurrency(QStringLiteral("女性客売上"), femaleSales);
  }
  {
    TDataSetCloser closer(QueryTool);
    QueryTool.Close();
    // This works on R.StaffID, not on the V rows, so a day on which the person appears only in
    // Slip_V does not enter DayCount.
    QueryTool.SetSQLText(QStringLiteral("SELECT COUNT(DISTINCT R.\"Date\") AS DayCount, COUNT(R.NextDate) AS NextReserved, "
                                        "%1 FROM \"Slip_R.db\" R WHERE R.\"Date\" BETWEEN :START AND :END AND "
                                        "R.StaffID=:STAFFID AND %2")
                             .arg(ScoreValuesCategorySums("R"), QLatin1String(kScoreValuesCounted)));
    QueryTool.ParamByName(QStringLiteral("STAFFID")).SetAsInteger(staffID);
    ScoreValuesBindPeriod(QueryTool, start, end);
    QueryTool.Open();
    score->DayCount = ScoreValuesInt(QueryTool, "DayCount");
    score->SetInteger(QStringLiteral("次回予約数"), ScoreValuesInt(QueryTool, "NextReserved"));
    const TChartEnv& env = ScoreValuesChartEnv();
    for (const TScoreValuesCategoryItem& c : kScoreValuesCategoryItems)
      if (const QString column = ScoreValuesCategoryColumn(env.*c.Setting); !column.isEmpty())
        score->SetInteger(QString::fromUtf16(c.Caption), QueryTool.FieldByName(column).AsInteger());
  }
  {
    TDataSetCloser closer(QueryTool);
    QueryTool.Close();
    // Selects by introducer, whoever served the customer. The sales are the technical ones, where
    // the shop sheet sums the total sales of introduced slips.
    QueryTool.SetSQLText(QStringLiteral("SELECT COUNT(R.SlipID) AS Cnt, SUM(R.TechSalesWithoutTax) AS TechSales FROM "
                                        "\"Slip_R.db\" R WHERE R.\"Date\" BETWEEN :START AND :END AND "
                                        "R.IntroducedStaffID=:STAFFID AND %1")
                             .arg(QLatin1String(kScoreValuesCounted)));
    QueryTool.ParamByName(QStringLiteral("STAFFID")).SetAsInteger(staffID);
    ScoreValuesBindPeriod(QueryTool, start, end);
    QueryTool.Open();
    score->SetInteger(QStringLiteral("紹介客数"), ScoreValuesInt(QueryTool, "Cnt"));
    score->SetCurrency(QStringLiteral("紹介客売上"), ScoreValuesMoney(QueryTool, "TechSales"));
  }
  // staffID has to be above 0: with 0 the helper would take the shop query for shop 0.
  if (returnRates) ScoreValuesReturnRates(score, end, 0, staffID);
}

// Lets a sheet loaded with returnRates false take its rates from another sheet instead of querying
// them again. A rate that from does not hold is passed over, and the value in to stays as it was.
void TDModuleAnalyze::CopyScoreReturnRates(const TVesmarScore* from, TVesmarScore* to) {
  for (const char16_t* caption : kScoreValuesRateItems) {
    const QString name = QString::fromUtf16(caption);
    if (const TVesmarGeneralItem* item = from->Items()->FindByCaption(name)) to->SetFloat(name, item->GetAsFloat());
  }
}
