// The staff ranking of a period ("~Ranking_Staff.db"): one row per staff member with figures
// in the period (no pre-fill), amounts as the slips were entered (no tax conversion); the
// staff-menu shares, stored without tax, are put into that form too: with tax for a shop
// whose slips of the period were entered with tax (its tax information of the period).
//
// What each figure counts is said once, for this table and the date-wise one, in
// RankingStaffFigures.h; this build counts by visit row. Besides those figures the period
// table holds the staff daily values (one column per item) and, when the rules say so, the
// staff-menu shares in place of the slips' sales: after that step "総売上" is "技術売上" +
// "店販売上" on every row, also for staff members without staff-menu shares.
#include "backoffice/ranking/VesmarRankingDm.h"

#include "backoffice/ranking/RankingRows.h"
#include "backoffice/ranking/RankingStaffFigures.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/VesmarValueItems.h"
#include "database/RankingColumns.h"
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

void TDModuleRanking::CreateStaffTable(const QString& tableName, bool workSales) {
  TableRanking_Staff.Close();
  // The staff figures of the date-wise table's list (RankingColumns.h) that a period holds.
  TRankingColumns c;
  c.Add(QStringLiteral("ID"), QStringLiteral("I"));
  for (const TRankingColumnDef& def : RankingStaffDayColumns()) {
    const QString name = QString::fromUtf8(def.Name);
    if (!def.InPeriod || name == (workSales ? QStringLiteral("作業ポイント") : QStringLiteral("作業売上"))) continue;
    c.Add(def);
  }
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
  BuildStaffData(TStaffFigureRules::OfPeriodRanking(visitTypeID), tableName, start, end);
}

void TDModuleRanking::BuildStaffData(const TStaffFigureRules& rules, const QString& tableName, TDateTime start,
                                     TDateTime end) {
  TStringList log;
  FRows = std::make_unique<TRankingPeriodRows>();
  CreateStaffTable(tableName, rules.WorkSales);
  const TStaffFigureScope period = TStaffFigureScope::Period();
  // One statement per figure, each row of its result written into the staff member's row.
  const auto step = [&](const QString& label, const QString& sql,
                        const std::function<void(TRankingValues&, const TDataSet&)>& write) {
    TimeStep(log, label, [&] {
      TQuery& q = OpenStep(sql, start, end);
      RankingForEachStaff(q, *FRows, [&](TRankingValues& row) { write(row, q); });
    });
  };
  const TRankingColumns& c = FRows->Columns;
  RunPeriodBuild(FStaffTableName, [&] {
    step(QStringLiteral("AddSalesData:"), StaffSalesStatement(period, rules),
         [&](TRankingValues& row, const TDataSet& q) { WriteStaffSales(row, c, q); });
    step(QStringLiteral("AddCustomerTypeData:"), StaffCustomerTypeStatement(period, rules),
         [&](TRankingValues& row, const TDataSet& q) { WriteStaffCustomerType(row, c, q); });
    step(QStringLiteral("AddIntroduceData:"), StaffIntroductionStatement(period),
         [&](TRankingValues& row, const TDataSet& q) { WriteStaffIntroduction(row, c, q); });
    step(QStringLiteral("AddTechCountData:"), StaffTechCustomerStatement(period, rules),
         [&](TRankingValues& row, const TDataSet& q) { WriteStaffTechCustomers(row, c, q); });
    step(QStringLiteral("AddApData:"), StaffApproachStatement(period, rules),
         [&](TRankingValues& row, const TDataSet& q) { WriteStaffApproach(row, c, q); });
    if (rules.WorkSales) {
      TimeStep(log, QStringLiteral("AddWorkSalesData:"), [&] {
        PrepareStaffWorkSales(start, end);
        TQuery& q = OpenStep(StaffWorkSalesStatement(period, rules), start, end);
        RankingForEachStaff(q, *FRows, [&](TRankingValues& row) { WriteStaffWorkSales(row, c, q, rules); });
      });
    } else {
      step(QStringLiteral("AddWorkData:"), StaffWorkPointStatement(period, rules),
           [&](TRankingValues& row, const TDataSet& q) { WriteStaffWorkPoints(row, c, q); });
    }
    TimeStep(log, QStringLiteral("AddDailyValueData:"), [&] { AddStaffDailyValueData(start, end); });
    AddStaffMenuSalesData(rules, start, end);
    SetStaffSortIndexes();
  });
  SaveLog(log, QStringLiteral("BuildRanking_StaffData.log"));
}

void TDModuleRanking::AddStaffDailyValueData(TDateTime start, TDateTime end) {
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

void TDModuleRanking::AddStaffMenuSalesData(const TStaffFigureRules& rules, TDateTime start, TDateTime end) {
  const bool tech = rules.TechSalesShares, item = rules.ItemSalesShares;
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
