// The staff score table "~stf_score_0": one row per staff member with the period's visit
// counts by customer type, technique, retail, named, shop-customer, introduced and claim
// visits, counts by sex, sales, averages, approach and the next-reservation rate.
//
// Named visits are the visits whose named staff member is the visit's own staff member (a
// visit named to someone else counts nowhere), and female figures are those of sex code 1
// alone; a code other than 0 and 1 is neither female nor adds to another's count.
#include "analyses/data/VesmarAnalyzeDm.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"

namespace {

QString SqlDate(TDateTime d) { return u'\'' + FormatDateTime(QStringLiteral("mm/dd/yyyy"), d) + u'\''; }

// The score table's columns in their order: Paradox type letters.
const struct {
  const char* Name;
  const char* Type;
} ScoreFields[] = {
    {"StaffID", "I"},       {"Count_New", "I"},          {"Count_Ret", "I"},     {"Count_Fix", "I"},
    {"Count_All", "I"},     {"Count_Tech", "I"},         {"Count_Item", "I"},    {"Count_Named", "I"},
    {"Count_ShopCustomer", "I"}, {"Count_Intro", "I"},   {"Count_Claim", "I"},   {"Count_Male", "I"},
    {"Count_Female", "I"},  {"Sales_Tech", "$"},         {"Sales_Item", "$"},    {"Sales_Total", "$"},
    {"Sales_Named", "$"},   {"Sales_Male", "$"},         {"Sales_Female", "$"},  {"Avg_Tech", "$"},
    {"Avg_Total", "$"},     {"AP_Tech_Count", "I"},      {"AP_Tech_Sales", "$"}, {"AP_Item_Count", "I"},
    {"AP_Item_Sales", "$"}, {"Count_NextDate", "I"},     {"Avg_NextDate", "N"},
};

int IntOf(const TDataSet& d, const char* name) { return d.FieldByName(QLatin1String(name)).AsInteger(); }
Currency MoneyOf(const TDataSet& d, const char* name) { return d.FieldByName(QLatin1String(name)).AsCurrency(); }
void SetInt(TDataSet& d, const char* name, int v) { d.FieldByName(QLatin1String(name)).SetAsInteger(v); }
void SetMoney(TDataSet& d, const char* name, Currency v) { d.FieldByName(QLatin1String(name)).SetAsCurrency(v); }

}  // namespace

void TDModuleAnalyze::CreateStaffScoreTable() {
  TableStaffScore.Close();
  TableStaffScore.FieldDefs().Clear();
  TableStaffScore.IndexDefs().Clear();
  for (const auto& f : ScoreFields)
    TableStaffScore.FieldDefs().AddParadox(QLatin1String(f.Name), QLatin1String(f.Type));
  TableStaffScore.IndexDefs().Add(QStringLiteral("TableStaffScoreIndex1"), QStringLiteral("StaffID"), ixPrimary);
  TableStaffScore.CreateTable();
  TableStaffScore.Open();
}

// Runs the step's query on QueryTool and writes each row into the row of its staff member
// (appended when there is none); a row that cannot be posted is cancelled and skipped.
void TDModuleAnalyze::ApplyScoreRows(const QString& sql, const std::function<void(TTable&, TQuery&)>& write) {
  TDataSetCloser closer(QueryTool);
  QueryTool.Close();
  QueryTool.SetSQLText(sql);
  QueryTool.Open();
  for (; !QueryTool.Eof(); QueryTool.Next()) {
    const TField& id = QueryTool.FieldByName(QStringLiteral("StaffID"));
    if (id.IsNull()) continue;
    const int staffID = id.AsInteger();
    try {
      if (TableStaffScore.Locate(QStringLiteral("StaffID"), staffID)) {
        TableStaffScore.Edit();
      } else {
        TableStaffScore.Append();
        SetInt(TableStaffScore, "StaffID", staffID);
      }
      write(TableStaffScore, QueryTool);
      TableStaffScore.Post();
    } catch (const EDatabaseError&) {
      TableStaffScore.Cancel();
    }
  }
}

void TDModuleAnalyze::MakeStaffScoreTable(TDateTime start, TDateTime end) {
  const QString shops = QStringLiteral("%1 AND %2").arg(FStartShopID).arg(FEndShopID);
  const QString period = QStringLiteral("%1 AND %2").arg(SqlDate(start), SqlDate(end));
  CreateStaffScoreTable();
  TDataSetCloser closeTable(TableStaffScore);

  // 1. Counts of the visits that are no claims.
  ApplyScoreRows(
      QStringLiteral(
          "SELECT V.StaffID, COUNT(V.SlipID) AS CNT, SUM(CAST(V.IsShopCustomer AS INT)) AS ShopCustomerCNT, "
          "SUM(CAST(CAST(V.CustomerTypeID-1 AS BOOLEAN) AS INT)-1) AS NewCNT, "
          "SUM(CAST(CAST(V.CustomerTypeID-2 AS BOOLEAN) AS INT)-1) AS RetCNT, "
          "SUM(CAST(CAST(V.CustomerTypeID-3 AS BOOLEAN) AS INT)-1) AS FixCNT, "
          "SUM(R.TechCount/R.TechCount) AS TechCNT, SUM(R.ItemCount/R.ItemCount) AS ItemCNT, "
          "SUM(CASE WHEN R.Sexuality=1 THEN 1 ELSE 0 END) AS FemaleCNT, "
          "SUM(CASE WHEN V.NamedStaffID=V.StaffID THEN 1 ELSE 0 END) AS NamedCNT "
          "FROM \"Slip_V.db\" V, \"Slip_R.db\" R WHERE V.ShopID=R.ShopID AND V.SlipID=R.SlipID AND "
          "V.IsClaim=false AND V.ShopID BETWEEN %1 AND V.\"Date\" BETWEEN %2 GROUP BY V.StaffID")
          .arg(shops, period),
      [](TTable& t, TQuery& q) {
        const int count = IntOf(q, "CNT");
        const int female = IntOf(q, "FemaleCNT");
        SetInt(t, "Count_New", std::abs(IntOf(q, "NewCNT")));
        SetInt(t, "Count_Ret", std::abs(IntOf(q, "RetCNT")));
        SetInt(t, "Count_Fix", std::abs(IntOf(q, "FixCNT")));
        SetInt(t, "Count_All", count);
        SetInt(t, "Count_Tech", IntOf(q, "TechCNT"));
        SetInt(t, "Count_Item", IntOf(q, "ItemCNT"));
        SetInt(t, "Count_Named", IntOf(q, "NamedCNT"));
        SetInt(t, "Count_ShopCustomer", IntOf(q, "ShopCustomerCNT"));
        SetInt(t, "Count_Male", count - female);
        SetInt(t, "Count_Female", female);
      });

  // 2. Sales of every visit, claims included.
  ApplyScoreRows(
      QStringLiteral(
          "SELECT V.StaffID, SUM(V.TechSalesWithoutTax) AS TechSales, SUM(V.ItemSalesWithoutTax) AS ItemSales, "
          "SUM(V.TechSalesWithoutTax + V.ItemSalesWithoutTax) AS TotalSales, "
          "SUM(CASE WHEN V.NamedStaffID=V.StaffID THEN V.TechSalesWithoutTax ELSE 0 END) AS NamedSales, "
          "SUM(CASE WHEN V.Sexuality=1 THEN V.TechSalesWithoutTax ELSE 0 END) AS FemaleSales, "
          "SUM(CAST(V.TechSalesWithoutTax/V.TechSalesWithoutTax AS INTEGER)) AS TechCnt, "
          "SUM(CAST(V.ItemSalesWithoutTax/V.ItemSalesWithoutTax AS INTEGER)) AS ItemCnt, "
          "COUNT(V.NextDate) AS NextDate "
          "FROM \"Slip_V.db\" V LEFT OUTER JOIN \"Slip.db\" R ON (V.ShopID=R.ShopID AND V.SlipID=R.SlipID) "
          "WHERE V.ShopID BETWEEN %1 AND V.\"Date\" BETWEEN %2 GROUP BY V.StaffID")
          .arg(shops, period),
      [](TTable& t, TQuery& q) {
        const Currency tech = MoneyOf(q, "TechSales");
        const Currency female = MoneyOf(q, "FemaleSales");
        SetMoney(t, "Sales_Tech", tech);
        SetMoney(t, "Sales_Item", MoneyOf(q, "ItemSales"));
        SetMoney(t, "Sales_Total", MoneyOf(q, "TotalSales"));
        SetMoney(t, "Sales_Named", MoneyOf(q, "NamedSales"));
        SetInt(t, "Count_NextDate", IntOf(q, "NextDate"));
        SetInt(t, "Count_Tech", IntOf(q, "TechCnt"));
        SetInt(t, "Count_Item", IntOf(q, "ItemCnt"));
        SetMoney(t, "Sales_Female", female);
        SetMoney(t, "Sales_Male", tech - female);
      });

  // 3. Introductions, by the introducing staff member.
  ApplyScoreRows(
      QStringLiteral("SELECT R.IntroducedStaffID AS StaffID, MAX(S.FamilyName) AS StaffName, COUNT(R.SlipID) AS "
                     "IntroduceCnt, SUM(R.TechSalesWithoutTax) AS TechSalesWithoutTax FROM \"Slip_R.db\" R LEFT "
                     "OUTER JOIN \"Staff.db\" S ON (R.IntroducedStaffID=S.StaffID) WHERE R.ShopID BETWEEN %1 AND "
                     "R.\"Date\" BETWEEN %2 AND R.IntroducedStaffID>0 GROUP BY R.IntroducedStaffID")
          .arg(shops, period),
      [](TTable& t, TQuery& q) { SetInt(t, "Count_Intro", IntOf(q, "IntroduceCnt")); });

  // 4. Claims.
  ApplyScoreRows(
      QStringLiteral("SELECT V.StaffID, COUNT(V.SlipID) AS CNT FROM \"Slip_V.db\" V LEFT OUTER JOIN \"Slip.db\" S ON "
                     "(V.ShopID=S.ShopID AND V.SlipID=S.SlipID) WHERE V.ShopID BETWEEN %1 AND V.\"Date\" BETWEEN %2 "
                     "AND V.IsClaim=true GROUP BY V.StaffID")
          .arg(shops, period),
      [](TTable& t, TQuery& q) { SetInt(t, "Count_Claim", IntOf(q, "CNT")); });

  // 5. Approach: item type 0 technique, any other retail.
  ApplyScoreRows(
      QStringLiteral("SELECT AP.StaffID, AP.ItemType, SUM(AP.ApCount) AS ApCount, SUM(AP.ApSales) AS ApSales FROM "
                     "\"Slip_Ap.db\" AP LEFT OUTER JOIN \"Slip.db\" S ON (AP.ShopID=S.ShopID AND AP.SlipID=S.SlipID) "
                     "WHERE AP.ShopID BETWEEN %1 AND AP.\"Date\" BETWEEN %2 GROUP BY AP.StaffID, AP.ItemType")
          .arg(shops, period),
      [](TTable& t, TQuery& q) {
        const bool tech = IntOf(q, "ItemType") == 0;
        SetInt(t, tech ? "AP_Tech_Count" : "AP_Item_Count", IntOf(q, "ApCount"));
        SetMoney(t, tech ? "AP_Tech_Sales" : "AP_Item_Sales", MoneyOf(q, "ApSales"));
      });

  // 6. The staff members' shares of the lines, which replace the sales by the settings.
  const uint8_t techType = Environment ? Environment->ShopDailyTotal.StaffTechSalesType : 0;
  const uint8_t itemType = Environment ? Environment->ShopDailyTotal.StaffItemSalesType : 0;
  ApplyScoreRows(
      QStringLiteral("SELECT S.StaffID, S.ItemType, SUM(S.StaffSales) AS Sales, COUNT(DISTINCT S.SlipID) AS "
                     "CustomerCount, COUNT(DISTINCT S.MenuID) AS MenuCount FROM \"Slip_MS.db\" S LEFT OUTER JOIN "
                     "\"Slip.db\" D ON (S.ShopID=D.ShopID AND S.SlipID=D.SlipID) WHERE S.ShopID BETWEEN %1 AND "
                     "S.\"Date\" BETWEEN %2 GROUP BY S.StaffID, S.ItemType")
          .arg(shops, period),
      [techType, itemType](TTable& t, TQuery& q) {
        if (IntOf(q, "ItemType") == 0) {
          if (techType == 2) SetMoney(t, "Sales_Tech", MoneyOf(q, "Sales"));
        } else if (itemType == 2) {
          SetMoney(t, "Sales_Item", MoneyOf(q, "Sales"));
        }
      });

  // 7. Totals and averages, kept to four decimals.
  for (TableStaffScore.First(); !TableStaffScore.Eof(); TableStaffScore.Next()) {
    try {
      TableStaffScore.Edit();
      const Currency total = MoneyOf(TableStaffScore, "Sales_Tech") + MoneyOf(TableStaffScore, "Sales_Item");
      SetMoney(TableStaffScore, "Sales_Total", total);
      const int techCount = IntOf(TableStaffScore, "Count_Tech");
      const int all = IntOf(TableStaffScore, "Count_All");
      if (techCount > 0) SetMoney(TableStaffScore, "Avg_Tech", MoneyOf(TableStaffScore, "Sales_Tech") / static_cast<double>(techCount));
      if (all > 0) {
        SetMoney(TableStaffScore, "Avg_Total", total / static_cast<double>(all));
        TableStaffScore.FieldByName(QStringLiteral("Avg_NextDate"))
            .SetAsFloat(static_cast<double>(IntOf(TableStaffScore, "Count_NextDate")) / all * 100);
      }
      TableStaffScore.Post();
    } catch (const EDatabaseError&) {
      TableStaffScore.Cancel();
    }
  }
}
