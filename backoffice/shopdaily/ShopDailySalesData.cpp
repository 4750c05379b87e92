#include "backoffice/shopdaily/ShopDailySalesData.h"

#include "core/model/TaxRules.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/rtl/Formats.h"

#include <cmath>

namespace {

const QString kRange = QStringLiteral(
    "R.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND R.\"Date\" BETWEEN :START AND :END");
const QString kVisitRange = QStringLiteral(
    "V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND V.\"Date\" BETWEEN :START AND :END");
const QString kJoinSlip = QStringLiteral(
    " FROM \"Slip_R.DB\" R LEFT OUTER JOIN \"Slip.db\" S ON (R.ShopID = S.ShopID AND R.SlipID = S.SlipID) WHERE ");

// The sums of the sales detail and of the single visit-type row.
const QString kSalesSums = QStringLiteral(
    "SELECT SUM(R.TechSalesWithoutTax) AS TechSales,SUM(R.ItemSalesWithoutTax) AS ItemSales, "
    "SUM(R.TotalSalesWithoutTax) AS TotalSalesWithouttax,SUM(R.Tax) AS Tax,SUM(R.TotalSalesWithTax) AS "
    "TotalSalesWithTax, COUNT(R.NextDate) AS NextDate");

// A query over the range, closed when it leaves scope.
class TRangeQuery {
 public:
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

TPaymentTable ComputePaymentTable(const TShopDailyRange& range) {
  TRangeQuery q(range,
                QStringLiteral("SELECT COUNT(R.SlipID) AS CNT,SUM(R.CashSales) AS CashSales,SUM(R.CardSales) AS "
                               "CardSales,SUM(R.SpecialOff) AS GiftSales, SUM(R.CashSales/R.CashSales) AS CashCount,"
                               "SUM(R.CardSales/R.CardSales) AS CardCount, SUM(R.SpecialOff/R.SpecialOff) AS "
                               "GiftCount,SUM(R.Tax) AS Tax,MAX(R.TaxRate) AS TaxRate FROM \"Slip_R.DB\" R WHERE ") +
                    kRange);
  const double r = q.Float("TaxRate");
  const Currency T = q.Money("Tax");
  const Currency C = q.Money("CashSales");
  const Currency K = q.Money("CardSales");
  const Currency G = q.Money("GiftSales");
  const Currency zero;
  const Currency giftTax = G > zero ? G - G / (1.0 + r) : zero;
  Currency cashTax, cardTax;
  if (K <= zero) {
    cashTax = T - giftTax;
  } else {
    cashTax = C - C / (1.0 + r);
    cardTax = T - cashTax - giftTax;
  }
  TPaymentTable t;
  t.Cash = {q.Int("CashCount"), C - cashTax, C, cashTax};
  t.Card = {q.Int("CardCount"), K - cardTax, K, cardTax};
  t.Gift = {q.Int("GiftCount"), G - giftTax, G, giftTax};
  t.Total = {t.Cash.Count + t.Card.Count, t.Cash.Net + t.Card.Net + t.Gift.Net, C + K + G, T};
  t.GiftVisible = G > zero;
  t.Divisor = t.Total.Count;
  return t;
}

std::vector<TVisitTypePayment> ComputeVisitTypePayments(const TShopDailyRange& range) {
  TRangeQuery q(range,
                QStringLiteral("SELECT V.VisitTypeID, R.PayMethod,COUNT(V.SlipID) AS CNT, SUM(V.TechSalesWithoutTax) AS "
                               "TechSales,SUM(V.ItemSalesWithoutTax) AS ItemSales,SUM(V.TechSalesWithoutTax+"
                               "V.ItemSalesWithoutTax) AS TotalSales FROM \"Slip_V.db\" V INNER JOIN \"Slip_R.db\" R ON "
                               "(V.ShopID = R.ShopID AND V.SlipID = R.SlipID) WHERE ") +
                    kVisitRange +
                    QStringLiteral(" AND (V.IsClaim=false OR V.TechSalesWithoutTax > 0 OR V.ItemSalesWithoutTax > 0 ) "
                                   "GROUP BY V.VisitTypeID,R.PayMethod"));
  std::vector<TVisitTypePayment> rows;
  for (; !q.Q.Eof(); q.Q.Next())
    rows.push_back({q.Int("VisitTypeID"), q.Int("PayMethod"), q.Int("CNT"), q.Money("TotalSales")});
  return rows;
}

TVariantPaymentTable ComputeVariantPaymentTable(const TShopDailyRange& range) {
  TRangeQuery q(range,
                QStringLiteral("SELECT COUNT(R.SlipID) AS CNT,SUM(CAST(R.IsClaim AS INT)) AS ClaimCNT,"
                               "SUM(CAST(R.IsClaim AS INT)*R.PayMethod) AS CardClaimCNT,SUM(R.CashSales) AS CashSales,"
                               "SUM(R.CardSales) AS CardSales,SUM(R.PayMethod) AS CardCount, SUM(R.Tax) AS Tax,"
                               "SUM(R.Tax*R.PayMethod) AS CardTax FROM \"Slip_R.DB\" R WHERE ") +
                    kRange);
  const int count = q.Int("CNT"), claims = q.Int("ClaimCNT"), cardClaims = q.Int("CardClaimCNT");
  const int cards = q.Int("CardCount");
  const Currency cash = q.Money("CashSales"), card = q.Money("CardSales");
  const Currency tax = q.Money("Tax"), cardTax = q.Money("CardTax");
  TVariantPaymentTable t;
  t.Cash = {count - (claims - cardClaims) - cards, cash - (tax - cardTax), cash, tax - cardTax};
  t.Card = {cards - cardClaims, card - cardTax, card, cardTax};
  t.Total = {t.Cash.Count + t.Card.Count, t.Cash.Net + t.Card.Net, t.Cash.Gross + t.Card.Gross,
             t.Cash.Tax + t.Card.Tax};
  t.Divisor = t.Total.Count;
  return t;
}

TShopDailySalesDetail ComputeSalesDetail(const TShopDailyRange& range, bool byVisitType) {
  const QString from = byVisitType ? QStringLiteral(" FROM \"Slip_R.DB\" R WHERE ") : kJoinSlip;
  const QString claim = byVisitType ? QStringLiteral(" AND R.IsClaim=false")
                                    : QStringLiteral(" AND (R.IsClaim=false OR R.TotalSalesWithoutTax>0)");
  TShopDailySalesDetail d;
  {
    TRangeQuery q(range,
                  QStringLiteral("SELECT COUNT(R.SlipID) AS CNT,COUNT(R.TechCount/R.TechCount) AS TechCNT,"
                                 "COUNT(R.ItemCount/R.ItemCount) AS ItemCnt") +
                      from + kRange + claim);
    d.Count = q.Int("CNT");
    d.TechCount = q.Int("TechCNT");
    d.ItemCount = q.Int("ItemCnt");
  }
  TRangeQuery q(range,
                kSalesSums +
                    from + kRange);
  d.Tech = SplitByPeriodTax(range.PeriodTaxType, range.PeriodTaxRate, q.Money("TechSales"));
  d.Item = SplitByPeriodTax(range.PeriodTaxType, range.PeriodTaxRate, q.Money("ItemSales"));
  d.TotalTax = q.Money("Tax");
  d.TotalGross = q.Money("TotalSalesWithTax");
  d.TotalSalesWithoutTax = q.Money("TotalSalesWithouttax");
  d.TotalNet = range.PeriodTaxType == 2 ? d.TotalGross - d.TotalTax : d.TotalSalesWithoutTax;
  d.NextDateCount = q.Int("NextDate");
  return d;
}

QString CustomerShareText(int count, int divisor) {
  if (divisor <= 0) return QStringLiteral("-");
  return FormatFloat(QStringLiteral("0.0%"), static_cast<double>(count) / divisor * 100.0);
}

QString TVisitTypeFigures::TechAverageText() const {
  if (Tech < 1) return QStringLiteral("-");
  return FormatFloat(QStringLiteral(",0"), TechSales.ToExtended() / Tech);
}

QString TVisitTypeFigures::TotalAverageText() const {
  if (Customers < 1) return QStringLiteral("-");
  return FormatFloat(QStringLiteral(",0"), AverageBase.ToExtended() / Customers);
}

QString TVisitTypeFigures::NextDateRateText() const {
  if (Customers < 1) return SingleVisitType ? QString() : QStringLiteral("-");
  return FormatFloat(QStringLiteral("0.0"), static_cast<double>(NextDateCount) / Customers * 100.0);
}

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

TVisitTypeFigures ComputeVisitTypeFigures(const TShopDailyRange& range, int visitTypeID) {
  const QString from = QStringLiteral(
      " FROM \"Slip_V.DB\" V LEFT OUTER JOIN \"Slip.db\" S ON (V.ShopID = S.ShopID AND V.SlipID = S.SlipID) "
      "WHERE ");
  TVisitTypeFigures f;
  {
    TRangeQuery q(range,
                  QStringLiteral("SELECT COUNT(V.SlipID) AS CNT,SUM(CAST(V.IsClaim AS INT)) AS ClaimCnt,"
                                 "SUM(V.TechSalesWithoutTax) AS TechSales,SUM(V.ItemSalesWithoutTax) AS ItemSales,"
                                 "SUM(V.TechSalesWithoutTax/V.TechSalesWithoutTax) AS TechCNT, COUNT(V.NextDate) AS "
                                 "NextDate") +
                      from + kVisitRange + QStringLiteral(" AND V.VisitTypeID=:VISITTYPEID"),
                  visitTypeID);
    f.Customers = q.Int("CNT") - q.Int("ClaimCnt");
    f.Tech = q.Int("TechCNT");
    const Currency tech = q.Money("TechSales");
    const Currency item = q.Money("ItemSales");
    f.TechSales = Convert(range, tech);
    f.ItemSales = Convert(range, item);
    f.TotalSales = Convert(range, tech + item);
    f.AverageBase = f.TotalSales;
    f.NextDateCount = q.Int("NextDate");
  }
  TRangeQuery q(range,
                QStringLiteral("SELECT V.CustomerTypeID,COUNT(V.SlipID) AS CNT") + from + kVisitRange +
                    QStringLiteral(" AND V.VisitTypeID=:VISITTYPEID AND V.IsClaim=false GROUP BY V.CustomerTypeID"),
                visitTypeID);
  for (; !q.Q.Eof(); q.Q.Next()) {
    const int count = q.Int("CNT");
    switch (q.Int("CustomerTypeID")) {
      case 1: f.NewCount = count; break;
      case 2: f.ReturnCount = count; break;
      case 3: f.FixCount = count; break;
      default: break;
    }
  }
  return f;
}

TVisitTypeFigures ComputeSingleVisitTypeFigures(const TShopDailyRange& range) {
  TVisitTypeFigures f;
  f.SingleVisitType = true;
  {
    TRangeQuery q(range,
                  QStringLiteral("SELECT COUNT(R.SlipID) AS CNT,SUM(CAST(R.IsShopCustomer AS INT)) AS "
                                 "ShopCustomerCNT,SUM(CAST(CAST(R.CustomerTypeID-1 AS BOOLEAN) AS INT)-1) AS NewCNT,"
                                 "SUM(CAST(CAST(R.CustomerTypeID-2 AS BOOLEAN) AS INT)-1) AS RetCNT,"
                                 "SUM(CAST(CAST(R.CustomerTypeID-3 AS BOOLEAN) AS INT)-1) AS FixCNT,"
                                 "SUM(R.TechCount/R.TechCount) AS TechCNT") +
                      kJoinSlip + kRange + QStringLiteral(" AND (R.IsClaim=false OR R.TotalSalesWithoutTax>0)"));
    f.NewCount = std::abs(q.Int("NewCNT"));
    f.ReturnCount = std::abs(q.Int("RetCNT"));
    f.FixCount = std::abs(q.Int("FixCNT"));
    f.Customers = q.Int("CNT");
    f.Tech = q.Int("TechCNT");
  }
  TRangeQuery q(range,
                kSalesSums +
                    kJoinSlip + kRange);
  f.TechSales = Convert(range, q.Money("TechSales"));
  f.ItemSales = Convert(range, q.Money("ItemSales"));
  const Currency gross = q.Money("TotalSalesWithTax");
  const Currency tax = q.Money("Tax");
  const Currency net = q.Money("TotalSalesWithouttax");
  if (range.TaxMode == 2)
    f.TotalSales = gross;
  else if (range.PeriodTaxType == 2)
    f.TotalSales = gross - tax;
  else
    f.TotalSales = net;
  f.AverageBase = Convert(range, net);
  f.NextDateCount = q.Int("NextDate");
  return f;
}

QString CostRateSection(int kind) {
  return kind == 0 ? QStringLiteral("CostRate_Tech") : QStringLiteral("CostRate_Item");
}

double GetMaterialCostRate(const TCustomIniFile& ini, int categoryID, int kind) {
  return ini.ReadFloat(CostRateSection(kind), QString::number(categoryID),
                       kind == 0 ? kDefaultTechCostRate : kDefaultItemCostRate);
}
