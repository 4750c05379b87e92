// The crew ranking table of the staff MVP sheet (TDModuleOriginal::BuildCrewRanking): per
// staff member of every shop the period's sales, counts, ratios, return rates and daily
// counts, one row each in "~Ranking_Crew.db" (TableRanking_Crew), in this field order (the
// sheet ranks from the fifth field on):
//   StaffID, 担当者名, 店舗名, ランク, 主担売上, 指名売上, 店販売上, 店販購入率, 指名客数, 紹介客数,
//   動員数, 次回予約数, 次回予約率, 単価UP, 作業量, 新規再来率, 再来固定率, 固定再来率, 総再来率,
//   客単価, リーフ配布数, リーフ戻り数, リーフ戻り率
// A row is made by the first step that meets its staff ID (named from the staff master, or
// "( ID )" when the master does not know it); a field no step fills stays empty.
//
// The slips are read once for their sales, counts and introductions.
//   slips ("Slip_R.db", claims too)   主担売上 = technique sales; 指名売上 = those of the slips
//                                     that name their own staff member (a slip naming
//                                     someone else, or nobody, adds nothing)
//   slips without claims              動員数 = slips; 指名客数 = slips naming their own staff
//                                     member; 店販購入率 = slips with retail items per slip;
//                                     客単価 = 主担売上 per slip with technique (four decimals)
//   approaches ("Slip_AP.db")         単価UP = technique approaches (type 0), 店販売上 = the
//                                     other types together
//   introductions (no claims)         紹介客数 = slips by IntroducedStaffID
//   return rates                      of the month 3 months before the period's end (4 when
//                                     [RankingCrew] DaysOfReturnRate is above 90), every shop,
//                                     visit type 1, within DaysOfReturnRate days: customer type
//                                     1 新規再来率, 2 再来固定率, 3 固定再来率, all 総再来率
//   daily values ("D_Staff_V.db")     the items [RankingCrew] DailyItemID_LeafCount,
//                                     _LeafReturn, _WorkPoint and _ReserveCount: リーフ配布数,
//                                     リーフ戻り数 (and their rate, whichever comes first),
//                                     作業量, 次回予約数 and 次回予約率 per 動員数 (0 without one)
// Counts are 32-bit integers. A claim flag left empty counts as no claim, as in the analyses.
// A row whose post fails is cancelled, the engine's text goes to the error log and the build
// goes on; any other error passes to the caller with the table closed. The table is this
// connection's own work table, so two PCs building at once never mix their rows.

#include "reports/VesmarReturnRateDm.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/original/VesmarOriginalDm.h"

namespace {

const QString kCrewStaffID = QStringLiteral("StaffID");
const QString kCrewName = QStringLiteral("担当者名");
const QString kCrewShop = QStringLiteral("店舗名");
const QString kCrewRank = QStringLiteral("ランク");
const QString kCrewSales = QStringLiteral("主担売上");
const QString kCrewNamedSales = QStringLiteral("指名売上");
const QString kCrewItemSales = QStringLiteral("店販売上");
const QString kCrewItemRatio = QStringLiteral("店販購入率");
const QString kCrewNamedCount = QStringLiteral("指名客数");
const QString kCrewIntroCount = QStringLiteral("紹介客数");
const QString kCrewCount = QStringLiteral("動員数");
const QString kCrewReserveCount = QStringLiteral("次回予約数");
const QString kCrewReserveRatio = QStringLiteral("次回予約率");
const QString kCrewTechAp = QStringLiteral("単価UP");
const QString kCrewWorkPoint = QStringLiteral("作業量");
const QString kCrewNewReturn = QStringLiteral("新規再来率");
const QString kCrewReturnFixed = QStringLiteral("再来固定率");
const QString kCrewFixedReturn = QStringLiteral("固定再来率");
const QString kCrewAllReturn = QStringLiteral("総再来率");
const QString kCrewUnitPrice = QStringLiteral("客単価");
const QString kCrewLeafCount = QStringLiteral("リーフ配布数");
const QString kCrewLeafReturn = QStringLiteral("リーフ戻り数");
const QString kCrewLeafRatio = QStringLiteral("リーフ戻り率");

}  // namespace

void TDModuleOriginal::CrewReturnRateMonth(TDateTime endDate, int daysOfReturnRate, int& year, int& month) {
  const TDateTime at = IncMonth(endDate, daysOfReturnRate > 90 ? -4 : -3);
  year = YearOf(at);
  month = MonthOf(at);
}

void TDModuleOriginal::CreateCrewTable() {
  TTable& t = TableRanking_Crew;
  t.Close();
  t.SetTableName(QStringLiteral("~Ranking_Crew.db"));
  TFieldDefs& defs = t.FieldDefs();
  defs.Clear();
  const std::pair<const QString*, TFieldType> fields[] = {
      {&kCrewStaffID, TFieldType::ftInteger},      {&kCrewName, TFieldType::ftString},
      {&kCrewShop, TFieldType::ftString},          {&kCrewRank, TFieldType::ftString},
      {&kCrewSales, TFieldType::ftCurrency},       {&kCrewNamedSales, TFieldType::ftCurrency},
      {&kCrewItemSales, TFieldType::ftCurrency},   {&kCrewItemRatio, TFieldType::ftFloat},
      {&kCrewNamedCount, TFieldType::ftInteger},   {&kCrewIntroCount, TFieldType::ftInteger},
      {&kCrewCount, TFieldType::ftInteger},        {&kCrewReserveCount, TFieldType::ftInteger},
      {&kCrewReserveRatio, TFieldType::ftFloat},   {&kCrewTechAp, TFieldType::ftCurrency},
      {&kCrewWorkPoint, TFieldType::ftInteger},    {&kCrewNewReturn, TFieldType::ftFloat},
      {&kCrewReturnFixed, TFieldType::ftFloat},    {&kCrewFixedReturn, TFieldType::ftFloat},
      {&kCrewAllReturn, TFieldType::ftFloat},      {&kCrewUnitPrice, TFieldType::ftCurrency},
      {&kCrewLeafCount, TFieldType::ftInteger},    {&kCrewLeafReturn, TFieldType::ftInteger},
      {&kCrewLeafRatio, TFieldType::ftFloat},
  };
  for (const auto& [name, type] : fields) defs.Add(*name, type, type == TFieldType::ftString ? 40 : 0);
  t.IndexDefs().Clear();
  t.IndexDefs().Add(QString(), kCrewStaffID, ixPrimary | ixUnique);
  t.CreateTable();
}

bool TDModuleOriginal::LocateOrAppendCrew(int staffID) {
  if (staffID <= 0) return false;
  TTable& t = TableRanking_Crew;
  if (t.Locate(kCrewStaffID, staffID)) {
    t.Edit();
    return true;
  }
  t.Append();
  t.FieldByName(kCrewStaffID).SetAsInteger(staffID);
  if (const TStaff* staff = AllStaffList ? AllStaffList->FindByID(staffID) : nullptr) {
    t.FieldByName(kCrewName).SetAsString(staff->GetFullName());
    if (const TShop* shop = staff->Shop()) t.FieldByName(kCrewShop).SetAsString(shop->GetCaption());
    if (const TNumberedObject* rank = staff->Rank) t.FieldByName(kCrewRank).SetAsString(rank->GetCaption());
  } else {
    t.FieldByName(kCrewName).SetAsString(QStringLiteral("( %1 )").arg(staffID));
  }
  return true;
}

void TDModuleOriginal::BuildCrewRanking(TDateTime startDate, TDateTime endDate) {
  const TDateTime first = DateOf(startDate), last = DateOf(endDate);
  TTable& crew = TableRanking_Crew;
  const auto field = [&crew](const QString& name) -> TField& { return crew.FieldByName(name); };
  const auto value = [](TQuery& q, const char* name) -> TField& { return q.FieldByName(QString::fromLatin1(name)); };
  const auto post = [&crew] {
    try {
      crew.Post();
    } catch (const std::exception& e) {
      crew.Cancel();
      AddErrorLogLine(QStringLiteral(" [TDModuleOriginal.BuildCrewRanking] ") + ErrorLogText(e));
    }
  };
  // Each row of the statement (bound to the period) through fill, on the crew row of its
  // StaffID; rows of no staff member are skipped.
  const auto eachRow = [&](const QString& sql, const std::function<void(TQuery& row)>& fill) {
    TDataSetCloser closer(QueryTool);
    QueryTool.Close();
    QueryTool.SetSQLText(sql);
    SetSheetRangeParams(QueryTool, 0, 9999, first, last);
    QueryTool.Open();
    TField& staff = QueryTool.FieldByName(kCrewStaffID);
    for (; !QueryTool.Eof(); QueryTool.Next()) {
      if (!LocateOrAppendCrew(staff.AsInteger())) continue;
      fill(QueryTool);
      post();
    }
  };

  CreateCrewTable();
  TDataSetCloser closeCrew(crew);
  crew.Open();

  // The slips of the period in one pass (the slip table is read once; it is the build's
  // largest read): per staff member the sales of every slip, claims included, and the counts
  // of the slips that are no claim; then the introductions of those slips by introducer
  // (slips without one give staff ID 0).
  const auto slips = Session()->SelectRows(
      QStringLiteral(
          "WITH P AS MATERIALIZED (SELECT R.StaffID, R.NamedStaffID, R.IntroducedStaffID, R.TechSalesWithoutTax AS TS, "
          "R.TechCount, R.ItemCount, (R.IsClaim IS NULL OR R.IsClaim = 0) AS NC FROM Slip_R R "
          "WHERE R.\"Date\" BETWEEN ?1 AND ?2) "
          "SELECT 0, StaffID, SUM(TS), SUM(CASE WHEN NamedStaffID = StaffID THEN TS ELSE 0 END), SUM(NC), "
          "SUM(NC AND TechCount <> 0), SUM(NC AND ItemCount <> 0), SUM(NC AND NamedStaffID = StaffID) "
          "FROM P GROUP BY StaffID "
          "UNION ALL SELECT 1, IntroducedStaffID, COUNT(*), 0, 0, 0, 0, 0 FROM P WHERE NC GROUP BY IntroducedStaffID "
          "ORDER BY 1, 2"),
      {first, last});
  for (const auto& row : slips) {
    if (!LocateOrAppendCrew(row[1].toInt())) continue;
    if (row[0].toInt() == 1) {
      field(kCrewIntroCount).SetAsInteger(row[2].toInt());
      post();
      continue;
    }
    field(kCrewSales).SetAsCurrency(Currency(row[2].toDouble()));
    field(kCrewNamedSales).SetAsCurrency(Currency(row[3].toDouble()));
    // The counts only where the member has slips that are no claim.
    if (const int count = row[4].toInt(); count > 0) {
      const int techCount = row[5].toInt();
      field(kCrewCount).SetAsInteger(count);
      field(kCrewNamedCount).SetAsInteger(row[7].toInt());
      field(kCrewItemRatio).SetAsFloat(double(row[6].toInt()) / count * 100);
      if (techCount > 0) field(kCrewUnitPrice).SetAsCurrency(field(kCrewSales).AsCurrency() / double(techCount));
    }
    post();
  }

  // Approach sales: technique (type 0) and the rest together.
  eachRow(QStringLiteral("SELECT A.StaffID, CASE WHEN A.ItemType = 0 THEN 0 ELSE 1 END AS Kind, "
                         "SUM(A.ApSales) AS Sales FROM \"Slip_AP.db\" A WHERE (A.\"Date\" BETWEEN :START AND :END) "
                         "GROUP BY A.StaffID, CASE WHEN A.ItemType = 0 THEN 0 ELSE 1 END"),
          [&](TQuery& q) {
            field(value(q, "Kind").AsInteger() == 0 ? kCrewTechAp : kCrewItemSales)
                .SetAsCurrency(value(q, "Sales").AsCurrency());
          });

  // Return rates of the month whose customers had time to come back, over every shop.
  const TRankingCrewEnv& env = Environment->RankingCrew;
  int year = 0, month = 0;
  CrewReturnRateMonth(last, env.DaysOfReturnRate, year, month);
  // The month's visits are gathered once for the four customer types (by type: 0 all).
  const QString* const rateFields[] = {&kCrewAllReturn, &kCrewNewReturn, &kCrewReturnFixed, &kCrewFixedReturn};
  GetDModuleReturnRate()->ReadReturnRatesByStaff(
      uint16_t(year), uint16_t(month), {1, 2, 3, 0}, env.DaysOfReturnRate, 1, 0, 1, [&](int customerType, TQuery& q) {
        TField& staff = q.FieldByName(kCrewStaffID);
        TField& visits = q.FieldByName(QStringLiteral("CustomerCount"));
        TField& returns = q.FieldByName(QStringLiteral("ReturnCount"));
        for (; !q.Eof(); q.Next()) {
          if (!LocateOrAppendCrew(staff.AsInteger())) continue;
          const int customers = visits.AsInteger();
          if (customers > 0) field(*rateFields[customerType]).SetAsFloat(double(returns.AsInteger()) / customers * 100);
          post();
        }
      });

  // Daily values of the configured items.
  eachRow(QStringLiteral("SELECT D.StaffID, D.ItemID, SUM(D.Value_Integer) AS V_Int, SUM(D.Value_Float) AS V_Float "
                         "FROM \"D_Staff_V.db\" D WHERE (D.\"Date\" BETWEEN :START AND :END) GROUP BY D.StaffID, D.ItemID"),
          [&](TQuery& q) {
            const int item = value(q, "ItemID").AsInteger();
            const int v = value(q, "V_Int").AsInteger();
            if (item == env.DailyItemID_LeafCount) {
              field(kCrewLeafCount).SetAsInteger(v);
              if (v > 0) field(kCrewLeafRatio).SetAsFloat(double(field(kCrewLeafReturn).AsInteger()) / v * 100);
            } else if (item == env.DailyItemID_LeafReturn) {
              field(kCrewLeafReturn).SetAsInteger(v);
              const int handedOut = field(kCrewLeafCount).AsInteger();
              if (handedOut > 0) field(kCrewLeafRatio).SetAsFloat(double(v) / handedOut * 100);
            } else if (item == env.DailyItemID_WorkPoint) {
              field(kCrewWorkPoint).SetAsInteger(v);
            } else if (item == env.DailyItemID_ReserveCount) {
              field(kCrewReserveCount).SetAsInteger(v);
              const int count = field(kCrewCount).AsInteger();
              field(kCrewReserveRatio).SetAsFloat(count < 1 ? 0.0 : double(v) / count * 100);
            }
          });
}
