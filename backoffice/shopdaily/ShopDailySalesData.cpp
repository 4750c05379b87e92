/*
 * Computes the payment, sales and visit-type figures of a shop and date range from the slip
 * tables. ComputeSlipFigures reads one row of sums over "Slip_R.DB" and derives both payment
 * tables, both sales details and the single visit-type row from it; several other functions return
 * just one part of that result. Figures split by visit type come from "Slip_V.db" with a query of
 * their own. TRangeQuery binds the range for all of them, so each statement has to use its
 * parameter names and the table alias of the range condition it appends. The cost rate functions
 * at the end are separate and read an INI file.
 */
#include "backoffice/shopdaily/ShopDailySalesData.h"

#include "core/model/TaxRules.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/rtl/Formats.h"

#include <cmath>
#include <map>

namespace {

const QString kRange = QStringLiteral(
    "R.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND R.\"Date\" BETWEEN :START AND :END");
const QString kVisitRange = QStringLiteral(
    "V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND V.\"Date\" BETWEEN :START AND :END");
// A query over the range, closed when it leaves scope.
class TRangeQuery {
 public:
  // FindParam is used so that a statement may omit any of these parameters; one that is missing is
  // skipped.
  TRangeQuery(const TShopDailyRange& range, const QString& sql, int visitTypeID = -1) {
    Q.SetDatabaseName(TDModuleCustom::DataFolderSettings().DatabaseDir);
    Q.SetSQLText(sql);
    TParams& params = Q.Params();
    if (TParam* p = params.FindParam(QStringLiteral("STARTSHOPID"))) p->SetAsInteger(range.StartShopID);
    if (TParam* p = params.FindParam(QStringLiteral("ENDSHOPID"))) p->SetAsInteger(range.EndShopID);
    if (TParam* p = params.FindParam(QStringLiteral("START"))) p->SetAsDate(range.StartDate);
    if (TParam* p = params.FindParam(QStringLiteral("END"))) p->SetAsDate(range.EndDate);
    if (TParam* p = params.FindParam(QStringLiteral("VISITTYPEID"))) p->SetAsInteger(visitTypeID);
    Q.Open();
  }
  ~TRangeQuery() { Q.Close(); }
  // A copy would close the same query a second time when it leaves scope, so copying is ruled out.
  TRangeQuery(const TRangeQuery&) = delete;
  TRangeQuery& operator=(const TRangeQuery&) = delete;

  Currency Money(const char* name) { return Q.FieldByName(QString::fromLatin1(name)).AsCurrency(); }
  int Int(const char* name) { return static_cast<int>(Q.FieldByName(QString::fromLatin1(name)).AsInteger()); }
  double Float(const char* name) { return Q.FieldByName(QString::fromLatin1(name)).AsFloat(); }

  TQuery Q;
};

Currency Convert(const TShopDailyRange& range, Currency amount) {
  return PriceForTaxMode(range.PeriodTaxType, range.TaxMode, amount, range.PeriodTaxRate);
}

}  // namespace

TSalesSplit SplitByPeriodTax(int periodTaxType, double rate, Currency amount) {
  TSalesSplit split;
  // Type 2 treats the amount as including tax: 1100 at a rate of 0.1 holds 1100 * (1 - 1 / 1.1) =
  // 100 tax and 1000 net. For other types tax goes on top, so 1000 gives 100 tax and 1100 gross.
  // One side is always derived by adding or subtracting the tax, so net and tax add up to gross
  // even after rounding.
  if (periodTaxType == 2) {
    split.Tax = amount * (1.0 - 1.0 / (1.0 + rate));
    split.Net = amount - split.Tax;
    split.Gross = amount;
  } else {
    split.Tax = amount * rate;
    split.Net = amount;
    split.Gross = amount + split.Tax;
  }
  return split;
}

namespace {

// The counts of the plain form take a claim slip when it had sales; the visit-type form leaves
// every claim out. An empty claim flag (rows from before the flag) is no claim.
const QString kCounted = QStringLiteral("(R.IsClaim IS NULL OR R.IsClaim=false OR R.TotalSalesWithoutTax>0)");
const QString kCountedVariant = QStringLiteral("(R.IsClaim IS NULL OR R.IsClaim=false)");

// Putting the condition inside the sum instead of in WHERE lets many differently filtered counts
// share one pass over the table.
QString CountWhen(const QString& condition) {
  return QStringLiteral("SUM(CASE WHEN ") + condition + QStringLiteral(" THEN 1 ELSE 0 END)");
}

// Every figure of "Slip_R.db" that the sales tab shows, in one pass over the range: the
// payments, the counts of both forms, the customer types, the sums and the visit-type form's
// claims and card figures. (The slip master, joined on its key and never read, adds no row.)
QString SlipFiguresSql() {
  // A value divided by itself is 1, so these sums count the slips with a payment of that kind.
  // This relies on the database giving NULL, which SUM skips, for a zero payment.
  QString sql = QStringLiteral(
      "SELECT COUNT(R.SlipID) AS CNT,SUM(R.CashSales) AS CashSales,SUM(R.CardSales) AS CardSales,"
      "SUM(R.SpecialOff) AS GiftSales,SUM(R.CashSales/R.CashSales) AS CashCount,SUM(R.CardSales/R.CardSales) AS "
      "CardCount,SUM(R.SpecialOff/R.SpecialOff) AS GiftCount,SUM(R.Tax) AS Tax,MAX(R.TaxRate) AS TaxRate,");
  // The second round creates the same three columns under the prefix V, such as VTechCNT.
  // SalesDetailOf builds the names from the same prefix, so both places must change together.
  for (const auto& [counted, prefix] : {std::pair{kCounted, QStringLiteral("")}, std::pair{kCountedVariant, QStringLiteral("V")}}) {
    sql += CountWhen(counted) + QStringLiteral(" AS ") + prefix + QStringLiteral("CountedCNT,");
    sql += CountWhen(counted + QStringLiteral(" AND R.TechCount<>0")) + QStringLiteral(" AS ") + prefix +
           QStringLiteral("TechCNT,");
    sql += CountWhen(counted + QStringLiteral(" AND R.ItemCount<>0")) + QStringLiteral(" AS ") + prefix +
           QStringLiteral("ItemCNT,");
  }
  for (int type = 1; type <= 3; ++type)
    sql += CountWhen(kCounted + QStringLiteral(" AND R.CustomerTypeID=%1").arg(type)) +
           QStringLiteral(" AS Type%1CNT,").arg(type);
  // Multiplying by PayMethod restricts a sum to card slips, which works as long as the field holds
  // 1 for card and 0 for cash.
  sql += QStringLiteral(
      "SUM(R.TechSalesWithoutTax) AS TechSales,SUM(R.ItemSalesWithoutTax) AS ItemSales,SUM(R.TotalSalesWithoutTax) "
      "AS TotalSalesWithoutTax,SUM(R.TotalSalesWithTax) AS TotalSalesWithTax,COUNT(R.NextDate) AS NextDate,"
      "SUM(CAST(R.IsClaim AS INT)) AS ClaimCNT,SUM(CAST(R.IsClaim AS INT)*R.PayMethod) AS CardClaimCNT,"
      "SUM(R.PayMethod) AS PayCardCount,SUM(R.Tax*R.PayMethod) AS CardTax FROM \"Slip_R.DB\" R WHERE ");
  // Without GROUP BY the aggregates return exactly one row, even for a range without slips, so the
  // reader needs no end-of-data test.
  return sql + kRange;
}

TShopDailySalesDetail SalesDetailOf(TRangeQuery& q, const TShopDailyRange& range, const QString& prefix) {
  TShopDailySalesDetail d;
  d.Count = q.Int(qPrintable(prefix + QStringLiteral("CountedCNT")));
  d.TechCount = q.Int(qPrintable(prefix + QStringLiteral("TechCNT")));
  d.ItemCount = q.Int(qPrintable(prefix + QStringLiteral("ItemCNT")));
  // The tax of the technique and retail parts is calculated from their sums with the period's
  // rate, while the total tax below is the sum stored on the slips. The two can differ by
  // rounding.
  d.Tech = SplitByPeriodTax(range.PeriodTaxType, range.PeriodTaxRate, q.Money("TechSales"));
  d.Item = SplitByPeriodTax(range.PeriodTaxType, range.PeriodTaxRate, q.Money("ItemSales"));
  d.TotalTax = q.Money("Tax");
  d.TotalGross = q.Money("TotalSalesWithTax");
  d.TotalSalesWithoutTax = q.Money("TotalSalesWithoutTax");
  // For type 2 the net total is what remains of the stored gross after the stored tax; otherwise
  // the stored total is used directly.
  d.TotalNet = range.PeriodTaxType == 2 ? d.TotalGross - d.TotalTax : d.TotalSalesWithoutTax;
  d.NextDateCount = q.Int("NextDate");
  return d;
}

}  // namespace

TShopDailySlipFigures ComputeSlipFigures(const TShopDailyRange& range) {
  TRangeQuery q(range, SlipFiguresSql());
  TShopDailySlipFigures f;

  // The payment table: the highest rate's tax off gift vouchers, then off cash when a card
  // paid, the rest to the card; without card payments the cash takes all but the gift tax.
  const double r = q.Float("TaxRate");
  const Currency T = q.Money("Tax");
  const Currency C = q.Money("CashSales");
  const Currency K = q.Money("CardSales");
  const Currency G = q.Money("GiftSales");
  const Currency zero;
  // Vouchers contain their tax: 1100 at a rate of 0.1 gives 1100 - 1000 = 100.
  const Currency giftTax = G > zero ? G - G / (1.0 + r) : zero;
  Currency cashTax, cardTax;
  if (K <= zero) {
    cashTax = T - giftTax;
  } else {
    // The card gets what is left, so the three parts always add up to the stored tax. With a rate
    // of 0.1, tax of 500, cash of 2200 and voucher tax of 100, cash takes 200 and the card 500 -
    // 200 - 100 = 200.
    cashTax = C - C / (1.0 + r);
    cardTax = T - cashTax - giftTax;
  }
  TPaymentTable& t = f.Payment;
  t.Cash = {q.Int("CashCount"), C - cashTax, C, cashTax};
  t.Card = {q.Int("CardCount"), K - cardTax, K, cardTax};
  t.Gift = {q.Int("GiftCount"), G - giftTax, G, giftTax};
  // The amounts include vouchers but the count is cash plus card only. That count also becomes the
  // divisor.
  t.Total = {t.Cash.Count + t.Card.Count, t.Cash.Net + t.Card.Net + t.Gift.Net, C + K + G, T};
  t.GiftVisible = G > zero;
  t.Divisor = t.Total.Count;

  // The visit-type form's payment rows: a claim counts in neither row, the card slips' tax is
  // the card row's.
  {
    const int count = q.Int("CNT"), claims = q.Int("ClaimCNT"), cardClaims = q.Int("CardClaimCNT");
    const int cards = q.Int("PayCardCount");
    const Currency cardTaxSum = q.Money("CardTax");
    TVariantPaymentTable& v = f.VariantPayment;
    // Of 20 slips, 6 by card and 3 claims with 1 of them by card, cash counts 20 - (3 - 1) - 6 =
    // 12 and card 6 - 1 = 5. Together that is 17, the slips without the claims. Cash tax is
    // whatever the card slips leave of the total.
    v.Cash = {count - (claims - cardClaims) - cards, C - (T - cardTaxSum), C, T - cardTaxSum};
    v.Card = {cards - cardClaims, K - cardTaxSum, K, cardTaxSum};
    v.Total = {v.Cash.Count + v.Card.Count, v.Cash.Net + v.Card.Net, v.Cash.Gross + v.Card.Gross,
               v.Cash.Tax + v.Card.Tax};
    v.Divisor = v.Total.Count;
  }

  f.Detail = SalesDetailOf(q, range, QString());
  f.VariantDetail = SalesDetailOf(q, range, QStringLiteral("V"));

  // The single visit-type row.
  TVisitTypeFigures& s = f.Single;
  // Makes NextDateRateText return an empty text instead of a dash when there are no customers.
  s.SingleVisitType = true;
  s.NewCount = q.Int("Type1CNT");
  s.ReturnCount = q.Int("Type2CNT");
  s.FixCount = q.Int("Type3CNT");
  s.Customers = f.Detail.Count;
  s.Tech = f.Detail.TechCount;
  s.TechSales = Convert(range, q.Money("TechSales"));
  s.ItemSales = Convert(range, q.Money("ItemSales"));
  const Currency net = f.Detail.TotalSalesWithoutTax;
  // The total comes from the stored gross and tax sums instead of being converted like the
  // technique and retail sales: gross for TaxMode 2, otherwise net, which for period tax type 2 is
  // gross less tax.
  if (range.TaxMode == 2)
    s.TotalSales = f.Detail.TotalGross;
  else if (range.PeriodTaxType == 2)
    s.TotalSales = f.Detail.TotalGross - f.Detail.TotalTax;
  else
    s.TotalSales = net;
  s.AverageBase = Convert(range, net);
  s.NextDateCount = f.Detail.NextDateCount;
  return f;
}

// Runs the whole slip statement for this one part. A caller that needs several parts should call
// ComputeSlipFigures once and pick them from the result.
TPaymentTable ComputePaymentTable(const TShopDailyRange& range) { return ComputeSlipFigures(range).Payment; }

std::vector<TVisitTypePayment> ComputeVisitTypePayments(const TShopDailyRange& range) {
  // The join to "Slip_R.db" supplies the payment method, and a visit row without a matching slip
  // drops out. A claim is counted if it has technique or retail sales. Each visit type yields one
  // row per payment method, in no promised order.
  TRangeQuery q(range,
                QStringLiteral("SELECT V.VisitTypeID, R.PayMethod,COUNT(V.SlipID) AS CNT, SUM(V.TechSalesWithoutTax) AS "
                               "TechSales,SUM(V.ItemSalesWithoutTax) AS ItemSales,SUM(V.TechSalesWithoutTax+"
                               "V.ItemSalesWithoutTax) AS TotalSales FROM \"Slip_V.db\" V INNER JOIN \"Slip_R.db\" R ON "
                               "(V.ShopID = R.ShopID AND V.SlipID = R.SlipID) WHERE ") +
                    kVisitRange +
                    QStringLiteral(" AND (V.IsClaim IS NULL OR V.IsClaim=false OR V.TechSalesWithoutTax > 0 OR V.ItemSalesWithoutTax > 0 ) "
                                   "GROUP BY V.VisitTypeID,R.PayMethod"));
  std::vector<TVisitTypePayment> rows;
  for (; !q.Q.Eof(); q.Q.Next())
    rows.push_back({q.Int("VisitTypeID"), q.Int("PayMethod"), q.Int("CNT"), q.Money("TotalSales")});
  return rows;
}

TVariantPaymentTable ComputeVariantPaymentTable(const TShopDailyRange& range) {
  return ComputeSlipFigures(range).VariantPayment;
}

TShopDailySalesDetail ComputeSalesDetail(const TShopDailyRange& range, bool byVisitType) {
  const TShopDailySlipFigures f = ComputeSlipFigures(range);
  return byVisitType ? f.VariantDetail : f.Detail;
}

QString CustomerShareText(int count, int divisor) {
  if (divisor <= 0) return QStringLiteral("-");
  // The factor 100 is applied here, so 3 of 8 hands 37.5 to the mask, which adds the sign.
  return FormatFloat(QStringLiteral("0.0%"), static_cast<double>(count) / divisor * 100.0);
}

QString TVisitTypeFigures::TechAverageText() const {
  // Guards the division; 50000 over 8 technique customers would show as 6,250.
  if (Tech < 1) return QStringLiteral("-");
  return FormatFloat(QStringLiteral(",0"), TechSales.ToExtended() / Tech);
}

QString TVisitTypeFigures::TotalAverageText() const {
  if (Customers < 1) return QStringLiteral("-");
  return FormatFloat(QStringLiteral(",0"), AverageBase.ToExtended() / Customers);
}

QString TVisitTypeFigures::NextDateRateText() const {
  if (Customers < 1) return SingleVisitType ? QString() : QStringLiteral("-");
  // The value is a percentage without its sign: 3 next dates for 8 customers give 37.5.
  return FormatFloat(QStringLiteral("0.0"), static_cast<double>(NextDateCount) / Customers * 100.0);
}

// Adds up the raw counts and amounts, so an average taken from the sum is weighted by customers
// and is not an average of averages. SingleVisitType is not merged; the left side keeps its own.
TVisitTypeFigures& TVisitTypeFigures::operator+=(const TVisitTypeFigures& o) {
  NewCount += o.NewCount;
  ReturnCount += o.ReturnCount;
  FixCount += o.FixCount;
  Customers += o.Customers;
  Tech += o.Tech;
  TechSales += o.TechSales;
  ItemSales += o.ItemSales;
  TotalSales += o.TotalSales;
  AverageBase += o.AverageBase;
  NextDateCount += o.NextDateCount;
  return *this;
}

std::map<int, TVisitTypeFigures> ComputeAllVisitTypeFigures(const TShopDailyRange& range) {
  // One group per visit type: customers are the rows less the claims, Tech the rows with
  // technique sales (claims included), the customer types count the rows that are no claim.
  QString sql = QStringLiteral(
      "SELECT V.VisitTypeID,COUNT(V.SlipID) AS CNT,SUM(CAST(V.IsClaim AS INT)) AS ClaimCnt,"
      "SUM(V.TechSalesWithoutTax) AS TechSales,SUM(V.ItemSalesWithoutTax) AS ItemSales,"
      "SUM(V.TechSalesWithoutTax/V.TechSalesWithoutTax) AS TechCNT, COUNT(V.NextDate) AS NextDate");
  for (int type = 1; type <= 3; ++type)
    sql += QStringLiteral(",SUM(CASE WHEN (V.IsClaim IS NULL OR V.IsClaim=false) AND V.CustomerTypeID=%1 THEN 1 ELSE 0 END) AS Type%1CNT")
               .arg(type);
  // Because of GROUP BY, a visit type without rows in the range gives no row, and an empty range
  // gives an empty map.
  sql += QStringLiteral(" FROM \"Slip_V.DB\" V WHERE ") + kVisitRange + QStringLiteral(" GROUP BY V.VisitTypeID");
  TRangeQuery q(range, sql);
  std::map<int, TVisitTypeFigures> rows;
  for (; !q.Q.Eof(); q.Q.Next()) {
    TVisitTypeFigures& f = rows[q.Int("VisitTypeID")];
    f.Customers = q.Int("CNT") - q.Int("ClaimCnt");
    f.Tech = q.Int("TechCNT");
    const Currency tech = q.Money("TechSales");
    const Currency item = q.Money("ItemSales");
    f.TechSales = Convert(range, tech);
    f.ItemSales = Convert(range, item);
    // The sum is converted once instead of adding the two converted parts, so their separate
    // roundings do not enter the total.
    f.TotalSales = Convert(range, tech + item);
    f.AverageBase = f.TotalSales;
    f.NextDateCount = q.Int("NextDate");
    f.NewCount = q.Int("Type1CNT");
    f.ReturnCount = q.Int("Type2CNT");
    f.FixCount = q.Int("Type3CNT");
  }
  return rows;
}

TVisitTypeFigures ComputeVisitTypeFigures(const TShopDailyRange& range, int visitTypeID) {
  // Calculates all visit types and picks one, so loop over ComputeAllVisitTypeFigures when several
  // are needed. A visit type that is not found gives zero figures.
  const std::map<int, TVisitTypeFigures> rows = ComputeAllVisitTypeFigures(range);
  const auto it = rows.find(visitTypeID);
  return it == rows.end() ? TVisitTypeFigures() : it->second;
}

TVisitTypeFigures ComputeSingleVisitTypeFigures(const TShopDailyRange& range) {
  return ComputeSlipFigures(range).Single;
}

QString CostRateSection(int kind) {
  // The rate dialog writes to the section named here and GetMaterialCostRate reads from it, so a
  // change affects both. Any kind other than 0 means retail.
  return kind == 0 ? QStringLiteral("CostRate_Tech") : QStringLiteral("CostRate_Item");
}

double GetMaterialCostRate(const TCustomIniFile& ini, int categoryID, int kind) {
  // The key is the category ID as decimal text, the same text the rate dialog holds in its ID
  // column. A category with no stored rate gets the default for its kind.
  return ini.ReadFloat(CostRateSection(kind), QString::number(categoryID),
                       kind == 0 ? kDefaultTechCostRate : kDefaultItemCostRate);
}
