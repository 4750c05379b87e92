/*
 * Computes a customer's visit and sales figures from the settled slips and formats them as text
 * lines. GetCustomerInfoLines puts the customer's attributes above the lines of
 * GetCustomerFigureLines, which in turn gets its numbers from CalcCustomer. CalcCustomer runs
 * three queries over the slip table and takes the tax type and rate from GetShopTaxOfTerm, which
 * keeps them per shop and term in FTaxCache.
 */
#include "frontdesk/info/VesmarABCDm.h"

#include "core/model/ABCVisitClasses.h"
#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbQuery.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace {

// Closes the query on every way out, early returns and exceptions included. The query must be
// declared before the scope so that it is still alive then.
struct ABCQueryScope {
  TQuery& Query;
  ~ABCQueryScope() { Query.Close(); }
};

QString ABCDateText(TDateTime date, const QString& pattern) { return FormatDateTime(pattern, date); }

}  // namespace

TDModuleABC* GetDModuleABC() { return GetDataModuleInstance<TDModuleABC>(); }

TDModuleABC::TDModuleABC() = default;

// Gives one tax type and rate for the shop's whole term. Shops 0 to 99 are cached with one entry
// for TermKind 1 and one for all other kinds; other shop numbers are queried each time.
void TDModuleABC::GetShopTaxOfTerm(int shopID, const TABCVisitParam* figures, uint8_t& taxType, double& taxRate) {
  const int term = figures->TermKind == 1 ? 1 : 0;
  const bool cached = shopID >= 0 && shopID < 100;
  const double settingsRate = Environment ? Environment->GetTaxRate() : 0;
  if (cached) {
    const TTaxEntry& e = FTaxCache[size_t(shopID)][size_t(term)];
    // Type 0 marks an empty entry, since a stored type is at least 1. A cached rate of 0 is
    // accepted only when the settings also say 0: with 0 cached and 0.1 in the settings, the slips
    // are asked again.
    if (e.TaxType != 0 && (e.TaxRate != 0 || settingsRate == 0)) {
      taxType = e.TaxType;
      taxRate = e.TaxRate;
      return;
    }
  }
  TQuery q;
  q.SetDatabaseName(DataFolder);
  // The highest type and the highest rate found in the term stand for all its slips.
  q.SetSQLText(QStringLiteral(
      "SELECT MAX(R.TaxType) AS TaxType, MAX(R.TaxRate) AS TaxRate FROM \"Slip_R.db\" R "
      "WHERE R.ShopID = :SHOPID AND R.\"Date\" >= :START AND R.\"Date\" < :END"));
  q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(shopID);
  q.ParamByName(QStringLiteral("START")).SetAsDate(figures->GetStartDate());
  // The end is exclusive, so tomorrow's date takes in all of today: at 45000.6 the limit is 45001.
  q.ParamByName(QStringLiteral("END")).SetAsDate(std::floor(Date()) + 1);
  ABCQueryScope scope{q};
  q.Open();
  // MAX gives null when the shop has no slips in the term; then type 1 and the rate from the
  // settings are used.
  taxType = q.FieldByName(QStringLiteral("TaxType")).IsNull() ? 1 : uint8_t(q.FieldByName(QStringLiteral("TaxType")).AsInteger());
  if (taxType == 0) taxType = 1;
  taxRate = q.FieldByName(QStringLiteral("TaxRate")).IsNull() ? settingsRate : q.FieldByName(QStringLiteral("TaxRate")).AsFloat();
  if (cached) FTaxCache[size_t(shopID)][size_t(term)] = {taxType, taxRate};
}

// Gives false when the customer has no slip in the term. The figures are then cleared apart from
// TermKind, and the first visit and the introductions are not looked up.
bool TDModuleABC::CalcCustomer(int shopID, int customerID, int termKind, TABCVisitParam* figures) {
  figures->Clear();
  // GetStartDate is asked only after the term kind is set, because the start of the period belongs
  // to the term.
  figures->TermKind = uint8_t(termKind);
  const TDateTime start = figures->GetStartDate();
  TQuery q;
  q.SetDatabaseName(DataFolder);
  ABCQueryScope scope{q};
  // TechCount/TechCount adds 1 for a slip with technical work, however many items it has: slips
  // with 2 and 3 items count as 2 visits, not 5. Slips marked as claims are left out.
  q.SetSQLText(QStringLiteral(
      "SELECT MIN(R.ShopID) AS StartShopID,MAX(R.ShopID) AS EndShopID,COUNT(R.SlipID) AS CNT,"
      "MIN(R.\"Date\") AS FirstDate, MAX(R.\"Date\") AS LastDate,SUM(R.TechCount/R.TechCount) AS TechCNT,"
      "SUM(R.TechSalesWithoutTax) AS TechSales,SUM(R.ItemSalesWithoutTax) AS ItemSales,"
      "SUM(R.TotalSalesWithoutTax) AS TotalSales\r\n"
      "FROM \"Slip_R.db\" R\r\n"
      "WHERE (R.\"Date\" >= :START) AND (R.CustomerShopID = :SHOPID) AND (R.CustomerID = :CUSTOMERID) AND "
      "(R.IsClaim = false)"));
  q.ParamByName(QStringLiteral("START")).SetAsDate(start);
  q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(shopID);
  q.ParamByName(QStringLiteral("CUSTOMERID")).SetAsInteger(customerID);
  q.Open();
  if (q.FieldByName(QStringLiteral("CNT")).IsNull() || q.FieldByName(QStringLiteral("CNT")).AsInteger() == 0) return false;
  uint8_t taxType = 1;
  double taxRate = 0;
  // Slips from several shops share one tax lookup, that of the lowest shop number: with slips in
  // shops 3 and 5, shop 3 decides.
  const int startShop = q.FieldByName(QStringLiteral("StartShopID")).AsInteger();
  const bool techNull = q.FieldByName(QStringLiteral("TechCNT")).IsNull();
  // When no slip yields a technical count the sum is null, and every slip in the term counts as a
  // visit instead.
  figures->VisitCount = techNull ? q.FieldByName(QStringLiteral("CNT")).AsInteger() : q.FieldByName(QStringLiteral("TechCNT")).AsInteger();
  const Currency tech = q.FieldByName(QStringLiteral("TechSales")).AsCurrency();
  const Currency item = q.FieldByName(QStringLiteral("ItemSales")).AsCurrency();
  const Currency total = q.FieldByName(QStringLiteral("TotalSales")).AsCurrency();
  figures->FirstDate = q.FieldByName(QStringLiteral("FirstDate")).AsDateTime();
  figures->LastDate = q.FieldByName(QStringLiteral("LastDate")).AsDateTime();
  // All fields are read by now; the same query object takes the next statement below.
  q.Close();
  GetShopTaxOfTerm(startShop, figures, taxType, taxRate);
  // Each sum is rounded to a whole amount by itself, so the total can differ from the parts: 100.4
  // and 100.4 give 100 each, while their total of 200.8 gives 201.
  auto net = [&](Currency v) { return Currency(static_cast<long long>(Round(PriceWithoutTax(taxType, v, taxRate).ToDouble()))); };
  figures->TechSales = net(tech);
  figures->ItemSales = net(item);
  figures->TotalSales = net(total);

  // No start date here: FirstVisitDate is the first visit ever, while FirstDate above is the first
  // within the term.
  q.SetSQLText(QStringLiteral(
      "SELECT MIN(R.\"Date\") AS FirstDate,MAX(R.\"Date\") AS LastDate,COUNT(R.SlipID) AS TotalCNT,"
      "SUM(R.TechCount/R.TechCount) AS TotalTechCNT\r\n"
      "FROM \"Slip_R.db\" R\r\n"
      "WHERE (R.CustomerShopID = :SHOPID) AND (R.CustomerID = :CUSTOMERID) AND (R.IsClaim = false)"));
  q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(shopID);
  q.ParamByName(QStringLiteral("CUSTOMERID")).SetAsInteger(customerID);
  q.Open();
  if (!q.FieldByName(QStringLiteral("FirstDate")).IsNull())
    figures->FirstVisitDate = q.FieldByName(QStringLiteral("FirstDate")).AsDateTime();
  q.Close();

  // Counts introduced customers, not their slips: one who came three times in the term adds 1.
  q.SetSQLText(QStringLiteral(
      "SELECT COUNT(DISTINCT R.CustomerID) AS IntroduceCNT\r\n"
      "FROM \"Slip_R.db\" R\r\n"
      "WHERE (R.\"Date\" >= :START) AND (R.IntroducedShopID = :SHOPID) AND (R.IntroducedCustomerID = :CUSTOMERID)"));
  q.ParamByName(QStringLiteral("START")).SetAsDate(start);
  q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(shopID);
  q.ParamByName(QStringLiteral("CUSTOMERID")).SetAsInteger(customerID);
  q.Open();
  figures->IntroduceCount = q.FieldByName(QStringLiteral("IntroduceCNT")).AsInteger();
  return true;
}

// The lines are written even when no slip was found, then with the cleared figures; the result
// tells the two cases apart.
bool TDModuleABC::GetCustomerFigureLines(int shopID, int customerID, int termKind, TStringList* lines) {
  lines->Clear();
  TABCVisitParam f;
  const bool found = CalcCustomer(shopID, customerID, termKind, &f);
  lines->Add(QStringLiteral("来店回数：") + Format(QStringLiteral("%8d"), {f.VisitCount}));
  // The visit cycle is left out when there is no average above 0 to show.
  if (f.GetAverageVisitDays() > 0)
    lines->Add(QStringLiteral("来店周期：") + Format(QStringLiteral("%8d"), {f.GetAverageVisitDays()}) + QStringLiteral("日"));
  lines->Add(QStringLiteral("技術売上：") + Format(QStringLiteral("%8m"), {f.TechSales}));
  lines->Add(QStringLiteral("店販売上：") + Format(QStringLiteral("%8m"), {f.ItemSales}));
  lines->Add(QStringLiteral("総 売 上：") + Format(QStringLiteral("%8m"), {f.TotalSales}));
  lines->Add(QStringLiteral("紹介客数：") + Format(QStringLiteral("%8d"), {f.IntroduceCount}));
  lines->Add(QStringLiteral("初回来店：") + ABCDateText(f.FirstVisitDate, QStringLiteral("yyyy\"年\"m\"月\"d\"日\"")));
  lines->Add(QStringLiteral("　　　　　(") + f.GetElapsedText() + QStringLiteral(")"));
  lines->Add(QStringLiteral("集計期間：") + ABCDateText(f.GetStartDate(), QStringLiteral("yyyy\"年\"m\"月\"d\"日～\"")));
  return found;
}

// A null customer empties the list and gives false. Otherwise the result speaks only of the
// figures, so attribute lines can be there even when it is false.
bool TDModuleABC::GetCustomerInfoLines(const TCustomer* customer, int termKind, TStringList* lines) {
  if (!customer) {
    lines->Clear();
    return false;
  }
  // A customer without a shop is looked up under the configured shop number.
  const int shopID = customer->Shop ? customer->Shop->ID() : (Environment ? Environment->ShopID : 0);
  const bool found = GetCustomerFigureLines(shopID, customer->ID(), termKind, lines);
  if (Environment && Environment->ABC.EnabledDefaultParams) {
    // An attribute that is not set gives an empty text, so its line still appears with the label
    // alone.
    auto caption = [](const TNumberedObject* o) { return o ? o->GetCaption() : QString(); };
    QString techs;
    if (customer->RegularTechs())
      for (int i = 0; i < customer->RegularTechs()->Count(); ++i) techs += caption(customer->RegularTechs()->GetItem(i)) + u' ';
    const QStringList head{
        QStringLiteral("ランク：") + caption(customer->Rank),
        QStringLiteral("年　代：") + caption(customer->Generation),
        QStringLiteral("商　圏：") + caption(customer->Area),
        QStringLiteral("長　さ：") + caption(customer->HairStyle),
        QStringLiteral("技　術：") + techs,
    };
    // Each line goes in at position 0, so the loop runs from the last to the first: the techniques
    // go in first and end up fifth, and the rank goes in last and stands on top.
    for (int i = int(head.size()) - 1; i >= 0; --i) lines->Insert(0, head[i]);
  }
  return found;
}
