// The date-wise ranking tables: "Ranking_Shop.db" (one row per day and shop) and
// "Ranking_Staff.db" (per day, shop and staff member), rebuilt for a date range and a shop
// (0: every shop, 0 to 9999), with the step log, the progress reports and the return rates of
// the reference month of each row.
//
// How a build keeps the table whole. The steps gather the rows of the range in memory (the
// range's old rows play no part: the build replaces them); the return-rate step also reads the
// stored rows of the range's first and last months that lie outside it, whose rates and
// remarks it rewrites. At the end one transaction deletes the range, writes the new rows and
// rewrites those rates and remarks; a build that fails before (a statement, a rate query, the
// table) leaves the table as it was. The log line "データ削除完了" of the staff build marks the
// place of the deletion in the build's order; the deletion commits with the rows.
//
// A row exists for a day (and staff member) only when a step found data for it, and a column
// no step fills stays empty. The columns of both tables are their lists in RankingColumns.h;
// what a staff member's figures count is said once, for this table and the period ranking, in
// RankingStaffFigures.h (this table counts by slip). The return rates of a row are those of the row's own shop (a build of one shop asks for that
// shop, a build of all shops for each row's shop), of the month ReturnMonths before the row's
// month.
#include "backoffice/ranking/VesmarRankingDm.h"

#include "backoffice/ranking/RankingRows.h"
#include "backoffice/ranking/RankingStaffFigures.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/RankingColumns.h"
#include "reports/VesmarReturnRateDm.h"
#include "platform/rtl/Formats.h"

#include <array>
#include <cmath>
#include <map>

namespace {

// A date of 10 or less (before 1900-01-10) is no date of a row.
constexpr TDateTime RankingNoDateUpTo = 10;

// The columns of a date-wise table from its one list (RankingColumns.h).
TRankingColumns RankingDayColumns(bool staff) {
  TRankingColumns c;
  for (const TRankingColumnDef& def : staff ? RankingStaffDayColumns() : RankingShopDayColumns())
    c.Add(def);
  return c;
}

// The shop range and the dates of a day statement over the alias.
QString RankingDayRange(const char* alias) {
  return QStringLiteral(
             "%1.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND %1.\"Date\" BETWEEN :START AND :END")
      .arg(QLatin1String(alias));
}
QString RankingDay(TDateTime d) { return FormatDateTime(QStringLiteral("yyyy/mm/dd"), d); }

// The year and month ReturnMonths before the date's month.
void RankingReferenceMonth(TDateTime date, int months, int& year, int& month) {
  const TDateTime reference = IncMonth(StartOfTheMonth(date), -months);
  year = YearOf(reference);
  month = MonthOf(reference);
}

// The return-rate engine asked for the reference months of all the rows at once: the rows lie
// in date order, the first and the last give the first and the last months.
TDModuleReturnRate::TMonthSpan RankingReferenceMonths(const TRankingDayRows& rows, int months) {
  TDateTime first = 0, last = -1;
  if (!rows.Rows.empty()) {
    first = IncMonth(StartOfTheMonth(rows.Rows.begin()->second.Date), -months);
    last = IncMonth(StartOfTheMonth(rows.Rows.rbegin()->second.Date), -months);
  }
  return TDModuleReturnRate::TMonthSpan(GetDModuleReturnRate(), first, last);
}

}  // namespace

// ---- shared operations -----------------------------------------------------------------

void TDModuleRanking::DoProgress(int position, int max, const QString& msg) {
  if (OnProgress) OnProgress(this, position, max, msg);
}

int TDModuleRanking::StepProgress(const QString& msg) {
  ++FProgressStep;
  DoProgress(FProgressStep, 30, msg);
  return FProgressStep;
}

void TDModuleRanking::AddLog(const QString& text) {
  FLogLines->Add(FormatDateTime(QStringLiteral("[yyyy/mm/dd hh:nn:ss]  :  "), Now()) + text);
}

bool TDModuleRanking::InBuildRange(int shopID, TDateTime date, TDateTime startDate, TDateTime endDate) const {
  return shopID >= FShopLow && shopID <= FShopHigh && date >= startDate && date <= endDate;
}

bool TDModuleRanking::LocateShopDailyRow(int shopID, TDateTime date) {
  if (date <= RankingNoDateUpTo || shopID < 1 || !FDayRows) return false;
  auto [it, made] = FDayRows->Rows.try_emplace({date, shopID, 0});
  FDayRow = &it->second;
  if (!made) return true;
  TRankingDayRow& row = it->second;
  const TRankingColumns& c = FDayRows->Columns;
  row.Date = date;
  row.ShopID = shopID;
  row.YM = RankingYearMonth(date);
  row.Values.resize(static_cast<size_t>(c.Count()));
  row.Values[static_cast<size_t>(c[QStringLiteral("Date")])] = date;
  row.Values[static_cast<size_t>(c[QStringLiteral("ShopID")])] = shopID;
  row.Values[static_cast<size_t>(c[QStringLiteral("YM")])] = row.YM;
  const TShop* shop = ShopList->FindByID(shopID);
  row.Values[static_cast<size_t>(c[QStringLiteral("店舗名")])] = shop ? shop->GetCaption() : QString();
  int taxType = 0;
  double taxRate = 0;
  RowTax(shopID, date, taxType, taxRate);
  row.Values[static_cast<size_t>(c[QStringLiteral("TaxType")])] = taxType;
  row.Values[static_cast<size_t>(c[QStringLiteral("TaxRate")])] = taxRate;
  return true;
}

bool TDModuleRanking::LocateStaffDailyRow(int staffID, int shopID, TDateTime date) {
  if (date <= RankingNoDateUpTo || staffID < 1 || !FDayRows) return false;
  auto [it, made] = FDayRows->Rows.try_emplace({date, shopID, staffID});
  FDayRow = &it->second;
  return made ? InitStaffDailyRow(staffID, shopID, date) : true;
}

bool TDModuleRanking::InitStaffDailyRow(int staffID, int shopID, TDateTime date) {
  if (date <= RankingNoDateUpTo || staffID < 1 || !FDayRow || !FDayRows) return false;
  TRankingDayRow& row = *FDayRow;
  const TRankingColumns& c = FDayRows->Columns;
  row.Date = date;
  row.ShopID = shopID;
  row.StaffID = staffID;
  row.YM = RankingYearMonth(date);
  row.Values.assign(static_cast<size_t>(c.Count()), QVariant());
  RankingSet(row.Values, c, u"Date", date);
  RankingSet(row.Values, c, u"ShopID", shopID);
  RankingSet(row.Values, c, u"StaffID", staffID);
  RankingSet(row.Values, c, u"YM", row.YM);
  // The staff member's home shop, not necessarily the row's.
  if (const TStaff* staff = AllStaffList->FindByID(staffID)) {
    RankingSet(row.Values, c, u"担当者名", staff->GetFullName());
    RankingSet(row.Values, c, u"店舗名", staff->Shop() ? staff->Shop()->GetCaption() : QString());
    RankingSet(row.Values, c, u"ランク", staff->Rank ? staff->Rank->GetCaption() : QString());
  }
  int taxType = 0;
  double taxRate = 0;
  RowTax(shopID, date, taxType, taxRate);
  RankingSet(row.Values, c, u"TaxType", taxType);
  RankingSet(row.Values, c, u"TaxRate", taxRate);
  return true;
}

void TDModuleRanking::ForEachDayRow(TQuery& q, const std::function<void(TRankingValues&)>& use) {
  TDataSetCloser closer(q);
  const TField& date = q.FieldByName(QStringLiteral("Date"));
  const TField& shop = q.FieldByName(QStringLiteral("ShopID"));
  const TField* staff = FDayRows->Staff ? &q.FieldByName(QStringLiteral("StaffID")) : nullptr;
  for (; !q.Eof(); q.Next()) {
    const bool located = staff ? LocateStaffDailyRow(staff->AsInteger(), shop.AsInteger(), date.AsDateTime())
                               : LocateShopDailyRow(shop.AsInteger(), date.AsDateTime());
    if (located) use(FDayRow->Values);
  }
}

void TDModuleRanking::LoadMonthRows(int shopID, TDateTime startDate, TDateTime endDate) {
  auto session = Session();
  const bool staff = FDayRows->Staff;
  const QString table = session->TableIdent(FDayRows->Table);
  QString sql = QStringLiteral("SELECT \"Date\", ShopID, %1 FROM %2 WHERE \"Date\" >= ? AND \"Date\" < ?")
                    .arg(staff ? QStringLiteral("StaffID") : QStringLiteral("0"), table);
  QVariantList params{StartOfTheMonth(startDate), EndOfTheMonth(endDate) + 1};
  if (shopID != 0) {
    sql += QStringLiteral(" AND ShopID = ?");
    params << shopID;
  }
  const TRankingColumns& c = FDayRows->Columns;
  for (const auto& r : session->SelectRows(sql, params)) {
    const TDateTime date = r[0].toDouble();
    const int shop = r[1].toInt();
    if (InBuildRange(shop, date, startDate, endDate)) continue;  // replaced by the build
    auto [it, made] = FDayRows->Rows.try_emplace({date, shop, r[2].toInt()});
    if (!made) continue;
    TRankingDayRow& row = it->second;
    row.Date = date;
    row.ShopID = shop;
    row.StaffID = r[2].toInt();
    row.YM = RankingYearMonth(date);
    row.Stored = true;
    row.Values.resize(static_cast<size_t>(c.Count()));
  }
}

void TDModuleRanking::WriteDayRows(TDateTime startDate, TDateTime endDate) {
  auto session = Session();
  const TRankingColumns& c = FDayRows->Columns;
  TDbTransaction transaction(session);
  {
    TDataSetCloser closer(QueryTool);
    QueryTool.Close();
    QueryTool.SetSQLText(
        QStringLiteral("DELETE FROM \"%1\" WHERE ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND \"Date\" "
                       "BETWEEN :START AND :END")
            .arg(FDayRows->Table));
    QueryTool.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(FShopLow);
    QueryTool.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(FShopHigh);
    QueryTool.ParamByName(QStringLiteral("START")).SetAsDate(startDate);
    QueryTool.ParamByName(QStringLiteral("END")).SetAsDate(endDate);
    QueryTool.ExecSQL();
  }
  std::vector<const TRankingValues*> rows;
  for (const auto& [key, row] : FDayRows->Rows)
    if (!row.Stored) rows.push_back(&row.Values);
  InsertRankingRows(*session, FDayRows->Table, c, rows);
  // The stored rows of the first and last months: only what the return-rate step set.
  const QString table = session->TableIdent(FDayRows->Table);
  for (const auto& [key, row] : FDayRows->Rows) {
    if (!row.Stored) continue;
    QStringList sets;
    QVariantList values;
    for (int i = 0; i < c.Count(); ++i) {
      const QVariant& v = row.Values[static_cast<size_t>(i)];
      if (!v.isValid()) continue;
      sets << session->FieldIdent(FDayRows->Table, c.At(i).Name) + QStringLiteral(" = ?");
      values << (c.At(i).Type.startsWith(u'A')
                     ? session->FitTextToColumn(FDayRows->Table, c.At(i).Name, v.toString())
                     : v);
    }
    if (sets.isEmpty()) continue;
    QString where = QStringLiteral(" WHERE \"Date\" = ? AND ShopID = ?");
    values << row.Date << row.ShopID;
    if (FDayRows->Staff) {
      where += QStringLiteral(" AND StaffID = ?");
      values << row.StaffID;
    }
    try {
      session->ExecNative(
          QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QStringLiteral(", "))) + where, values);
    } catch (const EDatabaseError&) {
      // A row the table refuses keeps what it had; the others are written.
    }
  }
  transaction.Commit();
}

// ---- the shop table --------------------------------------------------------------------

namespace {

// Frees the rows of a date-wise build and closes its table, also when the build fails.
struct TRankingDayBuildScope {
  TTable& Table;
  std::unique_ptr<TRankingDayRows>& Rows;
  TRankingDayRow*& Current;
  ~TRankingDayBuildScope() {
    Table.Close();
    Rows.reset();
    Current = nullptr;
  }
};

QString RankingDots(const QString& text, int count) { return text + QString(count, u'.'); }

}  // namespace

void TDModuleRanking::BuildShopRanking(int shopID, int visitTypeID, TDateTime startDate, TDateTime endDate) {
  const TDateTime start = std::floor(startDate), end = std::floor(endDate);
  FLogLines->Clear();
  AddLog(QStringLiteral("店舗集計開始 店舗：%1 期間：%2 ～ %3")
             .arg(shopID)
             .arg(RankingDay(start), RankingDay(end)));
  FProgressStep = 0;
  StepProgress(QStringLiteral("店舗ランキングデータ作成中です..."));
  MakeTaxInfoList(start, end);
  FShopLow = shopID < 1 ? 0 : shopID;
  FShopHigh = shopID < 1 ? 9999 : shopID;
  FDayRows = std::make_unique<TRankingDayRows>();
  FDayRows->Columns = RankingDayColumns(false);
  FDayRows->Table = QStringLiteral("Ranking_Shop.db");
  TRankingDayBuildScope scope{TableRanking_Shop_Gb, FDayRows, FDayRow};
  TableRanking_Shop_Gb.Close();
  TableRanking_Shop_Gb.Open();
  const QString step = QStringLiteral("店舗ランキングデータ作成中です");
  StepProgress(RankingDots(step, 4));
  AddSalesData_Shop_Daily(shopID, visitTypeID, start, end);
  StepProgress(RankingDots(step, 5));
  AddCustomerCountData_Shop_Daily(shopID, visitTypeID, start, end);
  StepProgress(RankingDots(step, 6));
  AddCustomerTypeData_Shop_Daily(shopID, visitTypeID, start, end);
  StepProgress(RankingDots(step, 7));
  AddNamedData_Shop_Daily(shopID, visitTypeID, start, end);
  StepProgress(RankingDots(step, 8));
  AddIntroduceData_Shop_Daily(shopID, visitTypeID, start, end);
  StepProgress(RankingDots(step, 9));
  AddTechCountData_Shop_Daily(shopID, visitTypeID, start, end);
  StepProgress(RankingDots(step, 10));
  AddReturnRateData_Shop_Daily(shopID, visitTypeID, start, end);
  StepProgress(RankingDots(step, 11));
  AddStaffData_Shop_Daily(shopID, visitTypeID, start, end);
  StepProgress(RankingDots(step, 12));
  AddApData_Shop_Daily(shopID, visitTypeID, start, end);
  WriteDayRows(start, end);
  StepProgress(QStringLiteral("店舗ランキングデータ作成中です...店舗ランキングデータ作成完了"));
  AddLog(QStringLiteral("集計完了"));
  DoProgress(15, 30, QStringLiteral("店舗ランキングデータ作成完了"));
  SaveLog(*FLogLines, QStringLiteral("BuildGlobalRanking_Shop.log"));
}

void TDModuleRanking::AddSalesData_Shop_Daily(int, int, TDateTime startDate, TDateTime endDate) {
  const TRankingColumns& c = FDayRows->Columns;
  TQuery& q = OpenStep(
      QStringLiteral("SELECT R.\"Date\", R.ShopID, SUM(R.TechSalesWithoutTax) AS TechSales, "
                     "SUM(R.ItemSalesWithoutTax) AS ItemSales, SUM(R.TotalSalesWithoutTax) AS TotalSales, "
                     "MAX(R.TaxType) AS TaxType, MAX(R.TaxRate) AS TaxRate FROM \"Slip_R.db\" R WHERE %1 "
                     "GROUP BY R.\"Date\", R.ShopID")
          .arg(RankingDayRange("R")),
      startDate, endDate);
  const TField& taxType = q.FieldByName(QStringLiteral("TaxType"));
  const TField& taxRate = q.FieldByName(QStringLiteral("TaxRate"));
  ForEachDayRow(q, [&](TRankingValues& row) {
    RankingSet(row, c, u"技術売上", RankingMoney(RankingMoneyField(q, "TechSales")));
    RankingSet(row, c, u"店販売上", RankingMoney(RankingMoneyField(q, "ItemSales")));
    RankingSet(row, c, u"総売上", RankingMoney(RankingMoneyField(q, "TotalSales")));
    if (!taxType.IsNull()) RankingSet(row, c, u"TaxType", taxType.AsInteger());
    if (!taxRate.IsNull()) RankingSet(row, c, u"TaxRate", taxRate.AsFloat());
  });
}

void TDModuleRanking::AddCustomerCountData_Shop_Daily(int, int, TDateTime startDate, TDateTime endDate) {
  TQuery& q = OpenStep(
      QStringLiteral("SELECT R.\"Date\", R.ShopID, COUNT(R.SlipID) AS CNT FROM \"Slip_R.db\" R WHERE %1 "
                     "AND %2 GROUP BY R.\"Date\", R.ShopID")
          .arg(RankingDayRange("R"), RankingNotClaim("R")),
      startDate, endDate);
  ForEachDayRow(
      q, [&](TRankingValues& row) { RankingSet(row, FDayRows->Columns, u"総客数", RankingInt(q, "CNT")); });
}

void TDModuleRanking::AddCustomerTypeData_Shop_Daily(int, int, TDateTime startDate, TDateTime endDate) {
  // The customer types and the shop customers in one statement.
  const QString key = RankingCustomerTypeKey("R");
  TQuery& q = OpenStep(
      QStringLiteral("SELECT R.\"Date\", R.ShopID, %1 AS TypeKey, COUNT(R.SlipID) AS CNT, "
                     "SUM(R.TechSalesWithoutTax) AS Sales FROM \"Slip_R.db\" R WHERE %2 AND %3 AND %4 "
                     "GROUP BY R.\"Date\", R.ShopID, %1")
          .arg(key, RankingDayRange("R"), RankingNotClaim("R"), RankingCustomerOrShopCustomer("R")),
      startDate, endDate);
  ForEachDayRow(q, [&](TRankingValues& row) {
    RankingSetCustomerType(row, FDayRows->Columns, RankingInt(q, "TypeKey"), RankingInt(q, "CNT"),
                           RankingMoneyField(q, "Sales"));
  });
}

void TDModuleRanking::AddNamedData_Shop_Daily(int, int, TDateTime startDate, TDateTime endDate) {
  TQuery& q =
      OpenStep(QStringLiteral("SELECT V.\"Date\", V.ShopID, COUNT(DISTINCT V.SlipID) AS CNT, "
                              "SUM(V.TechSalesWithoutTax) AS Sales FROM \"Slip_V.db\" V WHERE %1 AND %2 AND "
                              "V.NamedStaffID>0 GROUP BY V.\"Date\", V.ShopID")
                   .arg(RankingDayRange("V"), RankingNotClaim("V")),
               startDate, endDate);
  ForEachDayRow(q, [&](TRankingValues& row) {
    RankingSetCountAndSales(row, FDayRows->Columns, u"指名客数", RankingInt(q, "CNT"), u"指名売上",
                            RankingMoneyField(q, "Sales"));
  });
}

void TDModuleRanking::AddIntroduceData_Shop_Daily(int, int, TDateTime startDate, TDateTime endDate) {
  TQuery& q = OpenStep(
      QStringLiteral("SELECT R.\"Date\", R.ShopID, COUNT(R.SlipID) AS CNT, SUM(R.TechSalesWithoutTax) AS "
                     "Sales FROM \"Slip_R.db\" R WHERE %1 AND %2 AND R.IntroducedType>0 "
                     "GROUP BY R.\"Date\", R.ShopID")
          .arg(RankingDayRange("R"), RankingNotClaim("R")),
      startDate, endDate);
  ForEachDayRow(q, [&](TRankingValues& row) {
    RankingSetCountAndSales(row, FDayRows->Columns, u"紹介客数", RankingInt(q, "CNT"), u"紹介売上",
                            RankingMoneyField(q, "Sales"));
  });
}

void TDModuleRanking::AddTechCountData_Shop_Daily(int, int, TDateTime startDate, TDateTime endDate) {
  TQuery& q = OpenStep(
      QStringLiteral("SELECT R.\"Date\", R.ShopID, COUNT(R.SlipID) AS CNT, SUM(R.TechSalesWithoutTax) AS "
                     "Sales FROM \"Slip_R.db\" R WHERE %1 AND %2 AND R.TechCount>0 "
                     "GROUP BY R.\"Date\", R.ShopID")
          .arg(RankingDayRange("R"), RankingNotClaim("R")),
      startDate, endDate);
  ForEachDayRow(q, [&](TRankingValues& row) {
    RankingSetTechCount(row, FDayRows->Columns, RankingInt(q, "CNT"), RankingMoneyField(q, "Sales"));
  });
}

void TDModuleRanking::AddReturnRateData_Shop_Daily(int shopID, int visitTypeID, TDateTime startDate,
                                                   TDateTime endDate) {
  const TRankingEnv& env = Environment->Ranking;
  const TRankingColumns& c = FDayRows->Columns;
  LoadMonthRows(shopID, startDate, endDate);
  struct TRate {
    int Type, Customers, Returns;
  };
  // The rates of one reference month and shop. A build of all shops asks for each row's own
  // shop, so that a shop's row never carries the rates of all shops together; the rows lie in
  // date and shop order, hence the rates of a month are kept for every shop met.
  std::map<std::pair<int, int>, std::vector<TRate>> ratesOf;
  TDModuleReturnRate::TMonthSpan span = RankingReferenceMonths(*FDayRows, env.ReturnMonths);
  // The build's rows and the stored rows of the range's whole months (of the shop): all of them.
  for (auto& [key, row] : FDayRows->Rows) {
    int year = 0, month = 0;
    RankingReferenceMonth(row.Date, env.ReturnMonths, year, month);
    const int rateShop = shopID > 0 ? shopID : row.ShopID;
    auto found = ratesOf.find({year * 100 + month, rateShop});
    if (found == ratesOf.end()) {
      StepProgress(QStringLiteral("再来率データ作成中..."));
      std::vector<TRate> rates;
      TQuery& q = GetDModuleReturnRate()->GetReturnRateByCustomerType(
          static_cast<uint16_t>(year), static_cast<uint16_t>(month), env.ReturnRateSpan, visitTypeID, rateShop);
      TDataSetCloser closer(q);
      q.Open();
      for (; !q.Eof(); q.Next())
        rates.push_back(
            {RankingInt(q, "CustomerTypeID"), RankingInt(q, "CustomerCount"), RankingInt(q, "ReturnCount")});
      found = ratesOf.emplace(std::make_pair(year * 100 + month, rateShop), std::move(rates)).first;
    }
    QString remark;
    for (const TRate& r : found->second) {
      if (r.Customers > 0 && r.Type >= 1 && r.Type <= 3)
        RankingSet(row.Values, c, RankingTypeRateColumns[r.Type - 1],
                   static_cast<double>(r.Returns) / r.Customers * 100);
      remark += QStringLiteral("[%1]%2/%3 ").arg(r.Type).arg(r.Returns).arg(r.Customers);
    }
    RankingSet(row.Values, c, u"備考", remark);
  }
}

void TDModuleRanking::AddStaffData_Shop_Daily(int, int visitTypeID, TDateTime startDate, TDateTime endDate) {
  const TRankingColumns& c = FDayRows->Columns;
  TQuery& q = OpenStep(
      QStringLiteral("SELECT V.\"Date\", V.ShopID, AVG(V.Count_Staff) AS StaffCount FROM \"D_Visit.db\" V, "
                     "\"D_Shop.db\" S WHERE V.ShopID=S.ShopID AND V.\"Date\"=S.\"Date\" AND "
                     "S.IsHoliday=false AND %1%2 GROUP BY V.\"Date\", V.ShopID")
          .arg(RankingDayRange("V"), RankingVisitCondition("V", visitTypeID)),
      startDate, endDate);
  ForEachDayRow(q, [&](TRankingValues& row) {
    const TField& count = q.FieldByName(QStringLiteral("StaffCount"));
    const double staff = count.AsFloat();
    RankingSet(row, c, u"スタッフ数", count.IsNull() ? QVariant() : QVariant(staff));
    // A day without slips has no sales to divide: its per-staff columns stay empty.
    const QVariant& tech = RankingGet(row, c, u"技術売上");
    const QVariant& total = RankingGet(row, c, u"総売上");
    RankingSet(row, c, u"一人技術売上",
               staff > 0 && RankingHasValue(tech) ? RankingMoney(RankingMoneyOf(tech) / staff) : QVariant());
    RankingSet(
        row, c, u"一人総売上",
        staff > 0 && RankingHasValue(total) ? RankingMoney(RankingMoneyOf(total) / staff) : QVariant());
  });
}

void TDModuleRanking::AddApData_Shop_Daily(int, int, TDateTime startDate, TDateTime endDate) {
  const TRankingColumns& c = FDayRows->Columns;
  TQuery& q =
      OpenStep(QStringLiteral("SELECT AP.\"Date\", AP.ShopID, AP.ItemType, SUM(AP.ApCount) AS ApCount, "
                              "SUM(AP.ApSales) AS ApSales FROM \"Slip_AP.db\" AP WHERE %1%2 "
                              "GROUP BY AP.\"Date\", AP.ShopID, AP.ItemType")
                   .arg(RankingDayRange("AP"), QString()),
               startDate, endDate);
  ForEachDayRow(q, [&](TRankingValues& row) {
    RankingSetApproach(row, c, RankingInt(q, "ItemType"), RankingInt(q, "ApCount"),
                       RankingMoneyField(q, "ApSales"));
  });
}

// ---- the staff table -------------------------------------------------------------------

void TDModuleRanking::BuildStaffRanking(int shopID, int visitTypeID, TDateTime startDate, TDateTime endDate) {
  BuildStaffRanking(shopID, TStaffFigureRules::OfDayRanking(visitTypeID), startDate, endDate);
}

void TDModuleRanking::BuildStaffRanking(int shopID, const TStaffFigureRules& rules, TDateTime startDate,
                                        TDateTime endDate) {
  const TDateTime start = std::floor(startDate), end = std::floor(endDate);
  FLogLines->Clear();
  AddLog(QStringLiteral("スタッフ集計開始 店舗：%1 期間：%2 ～ %3")
             .arg(shopID)
             .arg(RankingDay(start), RankingDay(end)));
  FProgressStep = 15;
  StepProgress(QStringLiteral("スタッフランキングデータ作成中です..."));
  MakeTaxInfoList(start, end);
  FShopLow = shopID < 1 ? 0 : shopID;
  FShopHigh = shopID < 1 ? 9999 : shopID;
  FDayRows = std::make_unique<TRankingDayRows>();
  FDayRows->Columns = RankingDayColumns(true);
  FDayRows->Table = QStringLiteral("Ranking_Staff.db");
  FDayRows->Staff = true;
  TRankingDayBuildScope scope{TableRanking_Staff_Gb, FDayRows, FDayRow};
  AddLog(QStringLiteral("データ削除完了"));
  TableRanking_Staff_Gb.Close();
  TableRanking_Staff_Gb.Open();
  const TStaffFigureScope days = TStaffFigureScope::Days();
  const TRankingColumns& c = FDayRows->Columns;
  const QString step = QStringLiteral("スタッフランキングデータ作成中です");
  StepProgress(RankingDots(step, 4));
  AddStaffDayFigure(QStringLiteral("AddSalesData_Staff_Daily"), StaffSalesStatement(days, rules),
                    [&](TRankingValues& row, const TDataSet& q) { WriteStaffSales(row, c, q); }, start, end);
  StepProgress(RankingDots(step, 5));
  AddStaffDayFigure(QStringLiteral("AddCustomerTypeData_Staff_Daily"), StaffCustomerTypeStatement(days, rules),
                    [&](TRankingValues& row, const TDataSet& q) { WriteStaffCustomerType(row, c, q); }, start, end);
  StepProgress(RankingDots(step, 7));
  AddStaffDayFigure(QStringLiteral("AddIntroduceData_Staff_Daily"), StaffIntroductionStatement(days),
                    [&](TRankingValues& row, const TDataSet& q) { WriteStaffIntroduction(row, c, q); }, start, end);
  StepProgress(RankingDots(step, 8));
  AddStaffDayFigure(QStringLiteral("AddTechCountData_Staff_Daily"), StaffTechCustomerStatement(days, rules),
                    [&](TRankingValues& row, const TDataSet& q) { WriteStaffTechCustomers(row, c, q); }, start, end);
  StepProgress(RankingDots(step, 9));
  AddStaffDayFigure(QStringLiteral("AddApData_Staff_Daily"), StaffApproachStatement(days, rules),
                    [&](TRankingValues& row, const TDataSet& q) { WriteStaffApproach(row, c, q); }, start, end);
  StepProgress(RankingDots(step, 10));
  AddReturnRateData_Staff_Daily(shopID, rules.VisitTypeID, start, end);
  StepProgress(RankingDots(step, 12));
  if (rules.WorkSales) {
    PrepareStaffWorkSales(start, end);
    AddStaffDayFigure(QStringLiteral("AddWorkSalesData_Staff_Daily"), StaffWorkSalesStatement(days, rules),
                      [&](TRankingValues& row, const TDataSet& q) { WriteStaffWorkSales(row, c, q, rules); }, start,
                      end);
  } else {
    AddStaffDayFigure(QStringLiteral("AddWorkData_Staff_Daily"), StaffWorkPointStatement(days, rules),
                      [&](TRankingValues& row, const TDataSet& q) { WriteStaffWorkPoints(row, c, q); }, start, end);
  }
  WriteDayRows(start, end);
  DoProgress(30, 30, QStringLiteral("スタッフランキングデータ作成完了"));
  AddLog(QStringLiteral("スタッフ集計完了"));
  SaveLog(*FLogLines, QStringLiteral("BuildGlobalRanking_Staff.log"));
}

void TDModuleRanking::AddStaffDayFigure(const QString& name, const QString& sql,
                                        const std::function<void(TRankingValues&, const TDataSet&)>& write,
                                        TDateTime startDate, TDateTime endDate) {
  TQuery& q = OpenStep(sql, startDate, endDate);
  ForEachDayRow(q, [&](TRankingValues& row) { write(row, q); });
  AddLog(name + QStringLiteral(" 完了"));
}

void TDModuleRanking::AddReturnRateData_Staff_Daily(int shopID, int visitTypeID, TDateTime startDate,
                                                    TDateTime endDate) {
  AddLog(QStringLiteral("AddReturnRateData_Staff_Daily 開始"));
  const TRankingEnv& env = Environment->Ranking;
  const TRankingColumns& c = FDayRows->Columns;
  LoadMonthRows(shopID, startDate, endDate);
  TQuery* queries[] = {&QueryRet1, &QueryRet2, &QueryRet3};
  // Per reference month and shop, per customer type: staff ID -> customers and returns. A
  // build of all shops asks for each row's own shop: a staff member's row of one shop holds
  // the rates of that shop, not those of all shops together.
  using TStaffRates = std::array<QHash<int, QPair<int, int>>, 3>;
  std::map<std::pair<int, int>, TStaffRates> ratesOf;
  TDModuleReturnRate::TMonthSpan span = RankingReferenceMonths(*FDayRows, env.ReturnMonths);
  try {
    for (auto& [key, row] : FDayRows->Rows) {
      int year = 0, month = 0;
      RankingReferenceMonth(row.Date, env.ReturnMonths, year, month);
      const int rateShop = shopID > 0 ? shopID : row.ShopID;
      auto found = ratesOf.find({year * 100 + month, rateShop});
      if (found == ratesOf.end()) {
        StepProgress(QStringLiteral("再来率データ作成中...."));
        for (TQuery* q : queries) q->Close();
        QString sql[3];
        GetDModuleReturnRate()->GetSQL_ReturnByStaff_CustomerTypes(
            static_cast<uint16_t>(year), static_cast<uint16_t>(month), env.ReturnRateSpan, visitTypeID,
            rateShop, sql[0], sql[1], sql[2]);
        AddLog(QStringLiteral("---GetSQL_ReturnByStaff_CustomerTypes Year=%1 Month=%2").arg(year).arg(month));
        AddLog(sql[0]);
        TStaffRates rates;
        for (int t = 0; t < 3; ++t) {
          queries[t]->SetSQLText(sql[t]);
          queries[t]->Open();
          for (; !queries[t]->Eof(); queries[t]->Next())
            rates[t].insert(RankingInt(*queries[t], "StaffID"), {RankingInt(*queries[t], "CustomerCount"),
                                                                 RankingInt(*queries[t], "ReturnCount")});
        }
        found = ratesOf.emplace(std::make_pair(year * 100 + month, rateShop), std::move(rates)).first;
      }
      const TStaffRates& rates = found->second;
      QString remark;
      for (int t = 0; t < 3; ++t) {
        auto it = rates[t].constFind(row.StaffID);
        if (it == rates[t].constEnd()) continue;
        const int customers = it->first, returns = it->second;
        if (customers > 0)
          RankingSet(row.Values, c, RankingTypeRateColumns[t],
                     static_cast<double>(returns) / customers * 100);
        remark += QStringLiteral("[%1]%2/%3 ").arg(t + 1).arg(returns).arg(customers);
      }
      RankingSet(row.Values, c, u"備考", remark);
    }
  } catch (...) {
    for (TQuery* q : queries) q->Close();
    throw;
  }
  for (TQuery* q : queries) q->Close();
  AddLog(QStringLiteral("AddReturnRateData_Staff_Daily 完了"));
}

// ---- the master send -------------------------------------------------------------------

void BuildRankingsForMasterSend(
    TDateTime start, TDateTime end,
    const std::function<void(int position, int max, const QString& msg)>& progress) {
  TDModuleRanking* dm = GetDModuleRanking();
  dm->OnProgress = [progress](TObject*, int position, int max, const QString& msg) {
    if (progress) progress(position, max, msg);
  };
  struct TClearProgress {
    TDModuleRanking* Module;
    ~TClearProgress() { Module->OnProgress = nullptr; }
  } clear{dm};
  dm->BuildShopRanking(0, 0, start, end);
  dm->BuildStaffRanking(0, 0, start, end);
}
