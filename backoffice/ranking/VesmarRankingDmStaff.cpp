// The staff ranking of a period ("~Ranking_Staff.db"): one row per staff member with figures
// in the period (no pre-fill), amounts as the slips were entered (no tax conversion); the
// staff-menu shares, stored without tax, are put into that form too: with tax for a shop
// whose slips of the period were entered with tax (its tax information of the period).
//
// A visit row counts as named when its NamedStaffID is above 0 (0, like empty, means that no
// one was named), and its technique sales go to "指名売上" only when it names its own staff
// member. Visit rows without a staff member (ID empty or below 1) give no row. After the
// staff-menu sales step "総売上" is "技術売上" + "店販売上" on every row, also for staff
// members without staff-menu shares.
#include "backoffice/ranking/VesmarRankingDm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "backoffice/ranking/RankingRows.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/VesmarValueItems.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/attendance/VesmarDailyDm.h"

namespace {

// The staff member's row, made (with the master's name, home shop and rank) when missing.
TRankingValues& RankingStaffRow(TRankingPeriodRows& rows, int staffID) {
  if (TRankingValues* row = rows.Find(staffID)) return *row;
  TRankingValues& row = rows.Add(staffID);
  const TRankingColumns& c = rows.Columns;
  row[0] = staffID;
  if (const TStaff* staff = AllStaffList->FindByID(staffID)) {
    row[static_cast<size_t>(c[RankingName(u"担当者名")])] = staff->GetFullName();
    row[static_cast<size_t>(c[RankingName(u"店舗名")])] =
        staff->Shop() ? staff->Shop()->GetCaption() : QString();
    row[static_cast<size_t>(c[RankingName(u"ランク")])] = staff->Rank ? staff->Rank->GetCaption() : QString();
  }
  return row;
}

// Walks the open step query: each row of a staff member (IDs from the column) goes to use.
void RankingForEachStaff(TQuery& q, TRankingPeriodRows& rows, const std::function<void(TRankingValues&)>& use,
                         const char* idColumn = "StaffID") {
  TDataSetCloser closer(q);
  const TField& id = q.FieldByName(QLatin1String(idColumn));
  for (; !q.Eof(); q.Next()) {
    if (id.IsNull() || id.AsInteger() < 1) continue;
    use(RankingStaffRow(rows, id.AsInteger()));
  }
}

}  // namespace

void TDModuleRanking::CreateStaffTable(const QString& tableName) {
  TableRanking_Staff.Close();
  const bool workSales = Environment->Ranking.UseWorkSales;
  TRankingColumns c;
  c.Add(QStringLiteral("ID"), QStringLiteral("I"));
  for (const char16_t* name : {u"担当者名", u"店舗名", u"ランク"})
    c.Add(RankingName(name), QStringLiteral("A40"));
  for (const char16_t* name : {u"技術売上", u"店販売上", u"総売上"})
    c.Add(RankingName(name), QStringLiteral("$"));
  if (workSales)
    c.Add(QStringLiteral("作業売上"), QStringLiteral("$"));
  else
    c.Add(QStringLiteral("作業ポイント"), QStringLiteral("N"));
  RankingAddCustomerColumns(c);
  RankingAddApproachColumns(c);
  c.Add(QStringLiteral("備考"), QStringLiteral("A100"));
  QSet<QString> used;
  for (int i = 0; i < c.Count(); ++i) used.insert(c.At(i).Name.toUpper());
  for (const QString& fixed : {QStringLiteral("ShopSortIndex"), QStringLiteral("StaffSortIndex")})
    used.insert(fixed.toUpper());
  FDailyColumns.clear();
  for (TVesmarValueItem* item : *ValueItems) {
    const QString name = RankingUniqueColumnName(item->GetCaption(), item->ID(), QStringLiteral("_"), used);
    FDailyColumns.insert(item->ID(), name);
    c.Add(name, item->DataType == vtInteger ? QStringLiteral("I") : QStringLiteral("N"));
  }
  c.Add(QStringLiteral("ShopSortIndex"), QStringLiteral("S"));
  c.Add(QStringLiteral("StaffSortIndex"), QStringLiteral("S"));
  FStaffTableName = tableName.isEmpty() ? QStringLiteral("~Ranking_Staff.db") : tableName;
  TableRanking_Staff.SetTableName(FStaffTableName);
  c.Define(TableRanking_Staff, QStringLiteral("ID"));
  TableRanking_Staff.CreateTable();
  if (FRows) FRows->Columns = c;
}

void TDModuleRanking::BuildStaffData(int visitTypeID, const QString& tableName, TDateTime start,
                                     TDateTime end) {
  TStringList log;
  FRows = std::make_unique<TRankingPeriodRows>();
  CreateStaffTable(tableName);
  RunPeriodBuild(FStaffTableName, [&] {
    TimeStep(log, QStringLiteral("AddSalesData:"), [&] { AddStaffSalesData(visitTypeID, start, end); });
    TimeStep(log, QStringLiteral("AddCustomerTypeData:"),
             [&] { AddStaffCustomerTypeData(visitTypeID, start, end); });
    TimeStep(log, QStringLiteral("AddIntroduceData:"),
             [&] { AddStaffIntroduceData(visitTypeID, start, end); });
    TimeStep(log, QStringLiteral("AddTechCountData:"),
             [&] { AddStaffTechCountData(visitTypeID, start, end); });
    TimeStep(log, QStringLiteral("AddApData:"), [&] { AddStaffApData(visitTypeID, start, end); });
    if (Environment->Ranking.UseWorkSales)
      TimeStep(log, QStringLiteral("AddWorkSalesData:"),
               [&] { AddStaffWorkSalesData(visitTypeID, start, end); });
    else
      TimeStep(log, QStringLiteral("AddWorkData:"), [&] { AddStaffWorkData(visitTypeID, start, end); });
    TimeStep(log, QStringLiteral("AddDailyValueData:"),
             [&] { AddStaffDailyValueData(visitTypeID, start, end); });
    AddStaffMenuSalesData(start, end);
    SetStaffSortIndexes();
  });
  SaveLog(log, QStringLiteral("BuildRanking_StaffData.log"));
}

void TDModuleRanking::AddStaffSalesData(int visitTypeID, TDateTime start, TDateTime end) {
  // One statement: the sales of every row, the customers of the rows that are no claims (a
  // staff member with claims only has no customer counts).
  const TRankingColumns& c = FRows->Columns;
  const QString notClaim = RankingNotClaim("V");
  TQuery& q = OpenStep(
      QStringLiteral(
          "SELECT V.StaffID, SUM(V.TechSalesWithoutTax) AS TechSales, SUM(V.ItemSalesWithoutTax) "
          "AS ItemSales, SUM(CASE WHEN V.NamedStaffID>0 AND V.NamedStaffID=V.StaffID THEN "
          "V.TechSalesWithoutTax END) AS NamedSales, SUM(CASE WHEN %1 THEN 1 ELSE 0 END) AS Customers, "
          "COUNT(DISTINCT CASE WHEN %1 THEN V.SlipID END) AS CNT, COUNT(CASE WHEN %1 AND "
          "V.NamedStaffID>0 THEN 1 END) AS NamedCount FROM \"Slip_V.db\" V WHERE V.\"Date\" "
          "BETWEEN :START AND :END%2 GROUP BY V.StaffID")
          .arg(notClaim, RankingVisitCondition("V", visitTypeID)),
      start, end);
  RankingForEachStaff(q, *FRows, [&](TRankingValues& row) {
    const Currency tech = RankingMoneyField(q, "TechSales"), item = RankingMoneyField(q, "ItemSales");
    RankingSet(row, c, u"技術売上", RankingMoney(tech));
    RankingSet(row, c, u"店販売上", RankingMoney(item));
    RankingSet(row, c, u"総売上", RankingMoney(tech + item));
    const TField& named = q.FieldByName(QStringLiteral("NamedSales"));
    RankingSet(row, c, u"指名売上", named.IsNull() ? QVariant() : RankingMoney(named.AsCurrency()));
    if (RankingInt(q, "Customers") > 0) {
      RankingSet(row, c, u"総客数", RankingInt(q, "CNT"));
      RankingSet(row, c, u"指名客数", RankingInt(q, "NamedCount"));
    }
  });
}

void TDModuleRanking::AddStaffCustomerTypeData(int visitTypeID, TDateTime start, TDateTime end) {
  // The customer types and the shop customers in one statement.
  QString condition = RankingVisitCondition("V", visitTypeID);
  if (visitTypeID <= 0 && Environment->Ranking.UsePrimaryVisitType)
    condition = QStringLiteral(" AND V.VisitTypeID=S.PrimaryVisitTypeID");
  const QString key = RankingCustomerTypeKey("V");
  TQuery& q = OpenStep(
      QStringLiteral("SELECT V.StaffID, %1 AS TypeKey, COUNT(DISTINCT V.SlipID) AS CNT, "
                     "SUM(V.TechSalesWithoutTax) AS Sales FROM \"Slip_V.db\" V, \"Staff.db\" S WHERE "
                     "V.StaffID=S.StaffID AND V.\"Date\" BETWEEN :START AND :END AND %2 AND %3%4 "
                     "GROUP BY V.StaffID, %1")
          .arg(key, RankingNotClaim("V"), RankingCustomerOrShopCustomer("V"), condition),
      start, end);
  RankingForEachStaff(q, *FRows, [&](TRankingValues& row) {
    RankingSetCustomerType(row, FRows->Columns, RankingInt(q, "TypeKey"), RankingInt(q, "CNT"),
                           RankingMoneyField(q, "Sales"));
  });
}

void TDModuleRanking::AddStaffIntroduceData(int, TDateTime start, TDateTime end) {
  TQuery& q = OpenStep(
      QStringLiteral("SELECT R.IntroducedStaffID AS StaffID, COUNT(R.SlipID) AS CNT, "
                     "SUM(R.TechSalesWithoutTax) AS Sales FROM \"Slip_R.db\" R WHERE R.\"Date\" BETWEEN "
                     ":START AND :END AND R.IntroducedStaffID>0 GROUP BY R.IntroducedStaffID"),
      start, end);
  RankingForEachStaff(q, *FRows, [&](TRankingValues& row) {
    RankingSetCountAndSales(row, FRows->Columns, u"紹介客数", RankingInt(q, "CNT"), u"紹介売上",
                            RankingMoneyField(q, "Sales"));
  });
}

void TDModuleRanking::AddStaffTechCountData(int visitTypeID, TDateTime start, TDateTime end) {
  // The period is the slip's (its summary row's) date.
  TQuery& q = OpenStep(
      QStringLiteral("SELECT V.StaffID, COUNT(CASE WHEN V.TechSalesWithoutTax<>0 THEN 1 END) AS CNT, "
                     "SUM(V.TechSalesWithoutTax) AS Sales FROM \"Slip_R.db\" R, \"Slip_V.db\" V WHERE "
                     "V.ShopID=R.ShopID AND V.SlipID=R.SlipID AND R.\"Date\" BETWEEN :START AND :END%1 "
                     "GROUP BY V.StaffID")
          .arg(RankingVisitCondition("V", visitTypeID)),
      start, end);
  RankingForEachStaff(q, *FRows, [&](TRankingValues& row) {
    RankingSetTechCount(row, FRows->Columns, RankingInt(q, "CNT"), RankingMoneyField(q, "Sales"));
  });
}

void TDModuleRanking::AddStaffApData(int visitTypeID, TDateTime start, TDateTime end) {
  TQuery& q = OpenStep(
      QStringLiteral("SELECT AP.StaffID, AP.ItemType, SUM(AP.ApCount) AS ApCount, SUM(AP.ApSales) AS "
                     "ApSales FROM \"Slip_AP.db\" AP WHERE AP.\"Date\" BETWEEN :START AND :END%1 "
                     "GROUP BY AP.StaffID, AP.ItemType")
          .arg(RankingVisitCondition("AP", visitTypeID)),
      start, end);
  const TRankingColumns& c = FRows->Columns;
  RankingForEachStaff(q, *FRows, [&](TRankingValues& row) {
    RankingSetApproach(row, c, RankingInt(q, "ItemType"), RankingInt(q, "ApCount"),
                       RankingMoneyField(q, "ApSales"));
  });
}

void TDModuleRanking::AddStaffWorkData(int visitTypeID, TDateTime start, TDateTime end) {
  TQuery& q =
      OpenStep(QStringLiteral("SELECT W.StaffID, SUM(W.Point) AS Point FROM \"Slip_W.db\" W WHERE W.\"Date\" "
                              "BETWEEN :START AND :END%1 GROUP BY W.StaffID")
                   .arg(RankingVisitCondition("W", visitTypeID)),
               start, end);
  RankingForEachStaff(q, *FRows, [&](TRankingValues& row) {
    RankingSet(row, FRows->Columns, u"作業ポイント", q.FieldByName(QStringLiteral("Point")).AsFloat());
  });
}

void TDModuleRanking::AddStaffWorkSalesData(int visitTypeID, TDateTime start, TDateTime end) {
  TDModuleAnalyze* analyze = GetDModuleAnalyze();
  analyze->SetShop(nullptr);
  analyze->MakeWorkSalesTables(start, end);
  // Each slip's technique sales shared out over its work rows, by price or by points.
  TQuery& q = OpenStep(
      QStringLiteral("SELECT W.StaffID, SUM(S.TechSalesWithoutTax*W.Price/S.SlipWorkPrice) AS ByPrice, "
                     "SUM(S.TechSalesWithoutTax*W.Point/S.SlipWorkPoint) AS ByPoint FROM \"Slip_W.db\" W, "
                     "\"~Slip_WorkSales_002.db\" S, \"Work.db\" M WHERE W.ShopID=S.ShopID AND "
                     "W.SlipID=S.SlipID AND W.WorkID=M.WorkID AND W.\"Date\" BETWEEN :START AND :END%1 "
                     "GROUP BY W.StaffID")
          .arg(RankingVisitCondition("W", visitTypeID)),
      start, end);
  const bool byPoint = Environment->WorkAnalyze.RateType == 0;
  RankingForEachStaff(q, *FRows, [&](TRankingValues& row) {
    RankingSet(row, FRows->Columns, u"作業売上",
               RankingMoney(RankingMoneyField(q, byPoint ? "ByPoint" : "ByPrice")));
  });
}

void TDModuleRanking::AddStaffDailyValueData(int, TDateTime start, TDateTime end) {
  TStaffDailyValueList values;
  GetDModuleDaily()->SumStaffValues(0, 2147483647, start, end, &values);
  for (TStaffDailyValue* value : values) {
    if (!value->Staff || !value->Item) continue;
    TRankingValues& row = RankingStaffRow(*FRows, value->Staff->ID());
    const int column = FRows->Columns.IndexOf(FDailyColumns.value(value->Item->ID()));
    if (column < 0) continue;  // an item made after the table
    if (value->Item->DataType == vtInteger)
      row[static_cast<size_t>(column)] = value->IntegerValue;
    else if (value->Item->DataType == vtFloat)
      row[static_cast<size_t>(column)] = value->FloatValue;
  }
}

void TDModuleRanking::AddStaffMenuSalesData(TDateTime start, TDateTime end) {
  const TRankingEnv& env = Environment->Ranking;
  const int techBasis = StaffTechSalesBasis >= 0 ? StaffTechSalesBasis : env.StaffTechSalesType;
  const bool tech = techBasis == 2, item = env.StaffItemSalesType == 2;
  if (!tech && !item) return;
  const TRankingColumns& c = FRows->Columns;
  const size_t cTech = static_cast<size_t>(c[RankingName(u"技術売上")]),
               cItem = static_cast<size_t>(c[RankingName(u"店販売上")]),
               cTotal = static_cast<size_t>(c[RankingName(u"総売上")]);
  // The replaced columns start from 0 on every row.
  for (auto& [id, row] : FRows->Rows) {
    if (tech) row[cTech] = RankingMoney(Currency());
    if (item) row[cItem] = RankingMoney(Currency());
  }
  // The shares are stored without tax; the other amounts of the table as the slips were
  // entered: a shop whose period was entered with tax gets its shares with tax, so that every
  // amount of a row is of one kind and the page's tax display converts them alike.
  MakeTaxInfoList(start, end);
  TQuery& q = OpenStep(
      QStringLiteral("SELECT M.StaffID, M.ShopID, M.ItemType, SUM(M.StaffSales) AS Sales FROM \"Slip_MS.db\" M "
                     "WHERE M.\"Date\" BETWEEN :START AND :END GROUP BY M.StaffID, M.ShopID, M.ItemType"),
      start, end);
  RankingForEachStaff(q, *FRows, [&](TRankingValues& row) {
    const int type = RankingInt(q, "ItemType");
    uint8_t taxType = 0;
    double rate = 0;
    Currency sales = RankingMoneyField(q, "Sales");
    if (FTaxInfoList->GetTaxInfo(RankingInt(q, "ShopID"), taxType, rate) && taxType == 2)
      sales = PriceForTaxMode(1, 2, sales, rate);
    const size_t column = type == 0 ? cTech : cItem;
    if (type == 0 ? tech : item) row[column] = RankingMoney(RankingMoneyOf(row[column]) + sales);
  });
  for (auto& [id, row] : FRows->Rows)
    row[cTotal] = RankingMoney(RankingMoneyOf(row[cTech]) + RankingMoneyOf(row[cItem]));
}

void TDModuleRanking::SetStaffSortIndexes() {
  const TRankingColumns& c = FRows->Columns;
  const size_t cShop = static_cast<size_t>(c[RankingName(u"ShopSortIndex")]),
               cStaff = static_cast<size_t>(c[RankingName(u"StaffSortIndex")]);
  for (auto& [id, row] : FRows->Rows) {
    const TStaff* staff = AllStaffList->FindByID(id);
    if (!staff) continue;
    row[cStaff] = staff->SortIndex();
    if (staff->Shop()) row[cShop] = staff->Shop()->SortIndex();
  }
}
