// The staff score table "~stf_score_0": one row per staff member with the period's visit
// counts by customer type, technique, retail, named, shop-customer, introduced and claim
// visits, counts by sex, sales, averages, approach and the next-reservation rate.
//
// Named visits are the visits whose named staff member is the visit's own staff member (a
// visit named to someone else counts nowhere), and female figures are those of sex code 1
// alone; male figures are all the others (a code other than 0 and 1 counts as male), as on
// the score-sheet values. A visit
// whose claim flag is empty (rows older than the flag) is no claim.
//
// How it runs: the rows are gathered in memory, one per staff member, and written once at the
// end. The visits are read in one pass that gives the counts of the non-claim visits, the
// sales of every visit and the claims together, grouped on the visits' date index (grouping
// on the staff index would walk each staff member's rows apart, all over the file). The
// menu shares are summed only where a setting takes them; otherwise they only name the staff
// members who get a row.
#include "analyses/data/VesmarAnalyzeDm.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"

#include <array>
#include <functional>
#include <map>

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

// The columns by their place in ScoreFields.
enum TScoreField {
  sfStaffID, sfCount_New, sfCount_Ret, sfCount_Fix, sfCount_All, sfCount_Tech, sfCount_Item, sfCount_Named,
  sfCount_ShopCustomer, sfCount_Intro, sfCount_Claim, sfCount_Male, sfCount_Female, sfSales_Tech, sfSales_Item,
  sfSales_Total, sfSales_Named, sfSales_Male, sfSales_Female, sfAvg_Tech, sfAvg_Total, sfAP_Tech_Count,
  sfAP_Tech_Sales, sfAP_Item_Count, sfAP_Item_Sales, sfCount_NextDate, sfAvg_NextDate, sfCount
};
static_assert(sfCount == std::size(ScoreFields));

// One staff member's row: an integer, money or float per written column, nothing for a column
// no step wrote (it stays empty in the table).
struct TScoreRow {
  std::array<QVariant, sfCount> Values;
  void SetInt(TScoreField f, int v) { Values[f] = v; }
  void SetMoney(TScoreField f, Currency v) { Values[f] = QVariant::fromValue(v.Raw()); }
  int Int(TScoreField f) const { return Values[f].isValid() ? Values[f].toInt() : 0; }
  Currency Money(TScoreField f) const {
    return Values[f].isValid() ? Currency::FromRaw(Values[f].toLongLong()) : Currency();
  }
};
using TScoreRows = std::map<int, TScoreRow>;

int IntOf(const TDataSet& d, const char* name) { return d.FieldByName(QLatin1String(name)).AsInteger(); }
Currency MoneyOf(const TDataSet& d, const char* name) { return d.FieldByName(QLatin1String(name)).AsCurrency(); }

// Runs sql on query and hands each row with a staff ID to use with that staff member's row
// (made when there is none).
void ForEachStaffRow(TQuery& query, const QString& sql, TScoreRows& rows,
                     const std::function<void(TScoreRow&, const TQuery&)>& use) {
  TDataSetCloser closer(query);
  query.Close();
  query.SetSQLText(sql);
  query.Open();
  const TField& id = query.FieldByName(QStringLiteral("StaffID"));
  for (; !query.Eof(); query.Next()) {
    if (id.IsNull()) continue;
    const int staffID = id.AsInteger();
    TScoreRow& row = rows[staffID];
    row.SetInt(sfStaffID, staffID);
    use(row, query);
  }
}

// Totals and averages, kept to four decimals.
void AddTotalsAndAverages(TScoreRow& row) {
  const Currency total = row.Money(sfSales_Tech) + row.Money(sfSales_Item);
  row.SetMoney(sfSales_Total, total);
  const int techCount = row.Int(sfCount_Tech);
  const int all = row.Int(sfCount_All);
  if (techCount > 0) row.SetMoney(sfAvg_Tech, row.Money(sfSales_Tech) / static_cast<double>(techCount));
  if (all > 0) {
    row.SetMoney(sfAvg_Total, total / static_cast<double>(all));
    row.Values[sfAvg_NextDate] = static_cast<double>(row.Int(sfCount_NextDate)) / all * 100;
  }
}

}  // namespace

void TDModuleAnalyze::CreateStaffScoreTable() {
  TableStaffScore.Close();
  TableStaffScore.FieldDefs().Clear();
  TableStaffScore.IndexDefs().Clear();
  for (const auto& f : ScoreFields)
    TableStaffScore.FieldDefs().AddParadox(QLatin1String(f.Name), QLatin1String(f.Type));
  TableStaffScore.IndexDefs().Add(QStringLiteral("TableStaffScoreIndex1"), QStringLiteral("StaffID"), ixPrimary);
  TableStaffScore.CreateTable();
}

void TDModuleAnalyze::MakeStaffScoreTable(TDateTime start, TDateTime end) {
  const QString shops = QStringLiteral("%1 AND %2").arg(FStartShopID).arg(FEndShopID);
  const QString period = QStringLiteral("%1 AND %2").arg(SqlDate(start), SqlDate(end));
  CreateStaffScoreTable();
  TScoreRows rows;
  // What was gathered is written also when a step fails (the exception ends the run then,
  // before the totals).
  bool complete = false;
  const auto write = [&] {
    TDataSetCloser closeTable(TableStaffScore);
    TableStaffScore.Open();
    TDbTransaction transaction(Session(), TDbSession::TWrites::WorkTablesOnly);
    for (auto& [staffID, row] : rows) {
      if (complete) AddTotalsAndAverages(row);
      try {
        TableStaffScore.Append();
        for (int f = 0; f < sfCount; ++f) {
          const QVariant& v = row.Values[static_cast<size_t>(f)];
          if (!v.isValid()) continue;
          TField& field = TableStaffScore.FieldByName(QLatin1String(ScoreFields[f].Name));
          switch (ScoreFields[f].Type[0]) {
            case 'I': field.SetAsInteger(v.toInt()); break;
            case '$': field.SetAsCurrency(Currency::FromRaw(v.toLongLong())); break;
            default: field.SetAsFloat(v.toDouble()); break;
          }
        }
        TableStaffScore.Post();
      } catch (const EDatabaseError&) {
        TableStaffScore.Cancel();  // a row that cannot be written is skipped
      }
    }
    transaction.Commit();
  };
  try {
    // 1, 2 and 4. The visits: counts of those that are no claims and have a slip summary,
    // sales of all of them, and the claims.
    const QString counted =
        QStringLiteral("R.SlipID IS NOT NULL AND (V.IsClaim=false OR V.IsClaim IS NULL)");
    ForEachStaffRow(
        QueryTool,
        QStringLiteral(
            "SELECT V.StaffID, SUM(CASE WHEN %3 THEN 1 ELSE 0 END) AS CNT, "
            "SUM(CASE WHEN %3 THEN CAST(V.IsShopCustomer AS INT) END) AS ShopCustomerCNT, "
            "SUM(CASE WHEN %3 THEN CAST(CAST(V.CustomerTypeID-1 AS BOOLEAN) AS INT)-1 END) AS NewCNT, "
            "SUM(CASE WHEN %3 THEN CAST(CAST(V.CustomerTypeID-2 AS BOOLEAN) AS INT)-1 END) AS RetCNT, "
            "SUM(CASE WHEN %3 THEN CAST(CAST(V.CustomerTypeID-3 AS BOOLEAN) AS INT)-1 END) AS FixCNT, "
            "SUM(CASE WHEN %3 AND R.Sexuality=1 THEN 1 ELSE 0 END) AS FemaleCNT, "
            "SUM(CASE WHEN %3 AND V.NamedStaffID=V.StaffID THEN 1 ELSE 0 END) AS NamedCNT, "
            "SUM(V.TechSalesWithoutTax) AS TechSales, SUM(V.ItemSalesWithoutTax) AS ItemSales, "
            "SUM(V.TechSalesWithoutTax + V.ItemSalesWithoutTax) AS TotalSales, "
            "SUM(CASE WHEN V.NamedStaffID=V.StaffID THEN V.TechSalesWithoutTax ELSE 0 END) AS NamedSales, "
            "SUM(CASE WHEN V.Sexuality=1 THEN V.TechSalesWithoutTax ELSE 0 END) AS FemaleSales, "
            "SUM(CAST(V.TechSalesWithoutTax/V.TechSalesWithoutTax AS INTEGER)) AS TechCnt, "
            "SUM(CAST(V.ItemSalesWithoutTax/V.ItemSalesWithoutTax AS INTEGER)) AS ItemCnt, "
            "COUNT(V.NextDate) AS NextDate, SUM(CASE WHEN V.IsClaim=true THEN 1 ELSE 0 END) AS ClaimCNT "
            "FROM \"Slip_V.db\" V LEFT OUTER JOIN \"Slip_R.db\" R ON (V.ShopID=R.ShopID AND V.SlipID=R.SlipID) "
            "WHERE V.ShopID BETWEEN %1 AND V.\"Date\" BETWEEN %2 GROUP BY +V.StaffID")
            .arg(shops, period, counted),
        rows, [](TScoreRow& row, const TQuery& q) {
          if (const int count = IntOf(q, "CNT"); count > 0) {
            const int female = IntOf(q, "FemaleCNT");
            row.SetInt(sfCount_New, std::abs(IntOf(q, "NewCNT")));
            row.SetInt(sfCount_Ret, std::abs(IntOf(q, "RetCNT")));
            row.SetInt(sfCount_Fix, std::abs(IntOf(q, "FixCNT")));
            row.SetInt(sfCount_All, count);
            row.SetInt(sfCount_Named, IntOf(q, "NamedCNT"));
            row.SetInt(sfCount_ShopCustomer, IntOf(q, "ShopCustomerCNT"));
            row.SetInt(sfCount_Male, count - female);
            row.SetInt(sfCount_Female, female);
          }
          const Currency tech = MoneyOf(q, "TechSales");
          const Currency female = MoneyOf(q, "FemaleSales");
          row.SetMoney(sfSales_Tech, tech);
          row.SetMoney(sfSales_Item, MoneyOf(q, "ItemSales"));
          row.SetMoney(sfSales_Total, MoneyOf(q, "TotalSales"));
          row.SetMoney(sfSales_Named, MoneyOf(q, "NamedSales"));
          row.SetInt(sfCount_NextDate, IntOf(q, "NextDate"));
          row.SetInt(sfCount_Tech, IntOf(q, "TechCnt"));
          row.SetInt(sfCount_Item, IntOf(q, "ItemCnt"));
          row.SetMoney(sfSales_Female, female);
          row.SetMoney(sfSales_Male, tech - female);
          if (const int claims = IntOf(q, "ClaimCNT"); claims > 0) row.SetInt(sfCount_Claim, claims);
        });

    // 3. Introductions, by the introducing staff member.
    ForEachStaffRow(QueryTool,
                    QStringLiteral("SELECT R.IntroducedStaffID AS StaffID, COUNT(R.SlipID) AS IntroduceCnt FROM "
                                   "\"Slip_R.db\" R WHERE R.ShopID BETWEEN %1 AND R.\"Date\" BETWEEN %2 AND "
                                   "R.IntroducedStaffID>0 GROUP BY R.IntroducedStaffID")
                        .arg(shops, period),
                    rows, [](TScoreRow& row, const TQuery& q) { row.SetInt(sfCount_Intro, IntOf(q, "IntroduceCnt")); });

    // 5. Approach: item type 0 technique, any other retail (of several, the highest type's).
    ForEachStaffRow(QueryTool,
                    QStringLiteral("SELECT AP.StaffID, AP.ItemType, SUM(AP.ApCount) AS ApCount, SUM(AP.ApSales) AS "
                                   "ApSales FROM \"Slip_Ap.db\" AP WHERE AP.ShopID BETWEEN %1 AND AP.\"Date\" BETWEEN "
                                   "%2 GROUP BY AP.StaffID, AP.ItemType")
                        .arg(shops, period),
                    rows, [](TScoreRow& row, const TQuery& q) {
                      const bool tech = IntOf(q, "ItemType") == 0;
                      row.SetInt(tech ? sfAP_Tech_Count : sfAP_Item_Count, IntOf(q, "ApCount"));
                      row.SetMoney(tech ? sfAP_Tech_Sales : sfAP_Item_Sales, MoneyOf(q, "ApSales"));
                    });

    // 6. The staff members' shares of the lines: they replace the sales where the settings
    // say 2; in any case every staff member with a share has a row.
    const uint8_t techType = Environment ? Environment->ShopDailyTotal.StaffTechSalesType : 0;
    const uint8_t itemType = Environment ? Environment->ShopDailyTotal.StaffItemSalesType : 0;
    if (techType == 2 || itemType == 2) {
      ForEachStaffRow(QueryTool,
                      QStringLiteral("SELECT S.StaffID, S.ItemType, SUM(S.StaffSales) AS Sales FROM \"Slip_MS.db\" S "
                                     "WHERE S.ShopID BETWEEN %1 AND S.\"Date\" BETWEEN %2 GROUP BY S.StaffID, "
                                     "S.ItemType")
                          .arg(shops, period),
                      rows, [techType, itemType](TScoreRow& row, const TQuery& q) {
                        if (IntOf(q, "ItemType") == 0) {
                          if (techType == 2) row.SetMoney(sfSales_Tech, MoneyOf(q, "Sales"));
                        } else if (itemType == 2) {
                          row.SetMoney(sfSales_Item, MoneyOf(q, "Sales"));
                        }
                      });
    } else {
      ForEachStaffRow(QueryTool,
                      QStringLiteral("SELECT DISTINCT S.StaffID FROM \"Slip_MS.db\" S WHERE S.ShopID BETWEEN %1 AND "
                                     "S.\"Date\" BETWEEN %2")
                          .arg(shops, period),
                      rows, [](TScoreRow&, const TQuery&) {});
    }
    complete = true;
  } catch (...) {
    write();
    throw;
  }
  // 7. Totals and averages, then the rows into the table.
  write();
}
