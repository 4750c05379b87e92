// The team totals of TDModuleGVX: grouped reads of the slip and day tables of a shop range
// and period into the scores, totals, targets and counting lists of the team pages.
//
// Every sales figure is without tax, whatever tax type each slip was entered in (a slip
// entered with tax included holds its sales with the tax: SqlSlipSalesWithoutTax and its
// siblings, TaxRules.h); the approach sales are as the slips hold them (their rows carry no
// tax type).

#include "scores/team/VesmarGVXDm.h"

#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "reports/VesmarAnalyzes.h"
#include "scores/model/QaScoreClasses.h"
#include "scores/model/VesmarGVXClasses.h"
#include "scores/team/VesmarGVXDmColumns.h"

#include <QVariantList>

#include <functional>

namespace {

QString GVXTotalsF(const char* name) { return QString::fromLatin1(name); }

// The shop range and period of every team total; the shop is a range even for one shop so
// that SQLite walks the date index rather than every slip the shop ever had.
const QString GVXTotalsRange =
    QStringLiteral("ShopID BETWEEN :FIRSTSHOPID AND :LASTSHOPID AND \"Date\" BETWEEN :STARTDATE AND :ENDDATE");

struct TGVXTotalsPeriod {
  int FirstShopID = 0;
  int LastShopID = 0;
  TDateTime Start = 0;
  TDateTime End = 0;
};

TGVXTotalsPeriod GVXTotalsMonth(int year, int month, int firstShopID, int lastShopID) {
  // To the end of the last day: a row stored with a time of day still belongs to its month.
  const TDateTime first = EncodeDate(year, month, 1);
  return {firstShopID, lastShopID, first, EndOfTheMonth(first) + EncodeTime(23, 59, 59, 999)};
}

// Closes the query, runs the statement over the range and hands every row to apply; the
// query is closed again afterwards, also when it raised. Gives the number of rows.
int GVXTotalsRead(TQuery& q, const QString& sql, const TGVXTotalsPeriod& p, const std::function<void(TQuery&)>& apply) {
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(sql);
  q.ParamByName(GVXTotalsF("FIRSTSHOPID")).SetAsInteger(p.FirstShopID);
  q.ParamByName(GVXTotalsF("LASTSHOPID")).SetAsInteger(p.LastShopID);
  q.ParamByName(GVXTotalsF("STARTDATE")).SetAsDateTime(p.Start);
  q.ParamByName(GVXTotalsF("ENDDATE")).SetAsDateTime(p.End);
  q.Open();
  int rows = 0;
  for (; !q.Eof(); q.Next(), ++rows) apply(q);
  return rows;
}

// The key of a grouped row; false for an empty key.
bool GVXTotalsKey(const TQuery& q, int& id) {
  const TField& f = q.FieldByName(GVXTotalsF("ID"));
  if (f.IsNull()) return false;
  id = f.AsInteger();
  return true;
}

void GVXTotalsSet(TQaScore* score, const QString& name, long double value) { score->Items()->SetValue(name, true, value); }

// The numerator over the divisor, 0 unless the divisor is above 0.
long double GVXTotalsRatio(long double numerator, long double divisor) { return divisor > 0 ? numerator / divisor : 0; }

QString GVXTotalsStaffCaption(int id) {
  const TStaff* staff = AllStaffList ? AllStaffList->FindByID(id) : nullptr;
  return staff ? staff->GetFullName() : QStringLiteral("???");
}

QString GVXTotalsCaption(const TNumberedList* master, int id) {
  const TNumberedObject* record = master ? master->FindByID(id) : nullptr;
  return record ? record->GetCaption() : QStringLiteral("???");
}

// One grouped read into the list (emptied first): a row per key found or added, captioned
// from the master, then its figures.
void GVXTotalsRows(TQuery& q, const QString& sql, const TGVXTotalsPeriod& p, TGVXTotalList* list,
                   const std::function<QString(int)>& caption, const std::function<void(TQuery&, TGVXTotal*)>& apply) {
  if (!list) return;
  list->Clear();
  GVXTotalsRead(q, sql, p, [&](TQuery& row) {
    int id = 0;
    if (!GVXTotalsKey(row, id)) return;
    TGVXTotal* total = list->FindOrAdd(id, true);
    if (!total) return;
    total->SetCaption(caption(id));
    apply(row, total);
  });
}

void GVXTotalsZeroTags(TNumberedList* list) {
  for (TNumberedObject* record : *list) record->Tag = 0;
}

// The large-category columns of the team reports ([GVX]).
struct TGVXTechColumns {
  QString Cut, Color, Perm, Treatment;
};

TGVXTechColumns GVXTotalsTechColumns() {
  const TGVXEnv& env = Environment->GVX;
  // A column without lines on a slip may be empty: it counts as 0.
  const auto column = [](int id, const char* key) {
    return QStringLiteral("IFNULL(%1, 0)").arg(GVXLargeTechCategoryColumn(id, "GVX", key));
  };
  return {column(env.LargeTechCategoryOfCut, "LargeTechCategoryOfCut"),
          column(env.LargeTechCategoryOfColor, "LargeTechCategoryOfColor"),
          column(env.LargeTechCategoryOfPerm, "LargeTechCategoryOfPerm"),
          column(env.LargeTechCategoryOfTreatment, "LargeTechCategoryOfTreatment")};
}

// The rows of the technique-type totals: a slip counts in a row when its line counts of the
// large categories meet the row's condition.
struct TGVXTechTypeRow {
  int ID;
  const char* Caption;
  QString Condition;
};

QList<TGVXTechTypeRow> GVXTotalsTechTypeRows(bool withTreatment) {
  const TGVXTechColumns c = GVXTotalsTechColumns();
  QList<TGVXTechTypeRow> rows{
      {1, "カット客", QStringLiteral("%1 > 0 AND %2 <= 0 AND %3 <= 0").arg(c.Cut, c.Color, c.Perm)},
      {2, "カラー客", QStringLiteral("%1 > 0 AND %2 <= 0").arg(c.Color, c.Perm)},
      {3, "パーマ客", QStringLiteral("%1 <= 0 AND %2 > 0").arg(c.Color, c.Perm)},
      {4, "パーマ＆カラー客", QStringLiteral("%1 > 0 AND %2 > 0").arg(c.Color, c.Perm)},
  };
  if (withTreatment) rows.append({5, "トリートメント客", QStringLiteral("%1 > 0").arg(c.Treatment)});
  return rows;
}

// A summary row's sales without tax.
QString GVXTech() { return SqlSlipPartWithoutTax(QString(), QStringLiteral("TechSalesWithoutTax")); }
QString GVXItem() { return SqlSlipPartWithoutTax(QString(), QStringLiteral("ItemSalesWithoutTax")); }
QString GVXTotal() { return SqlSlipSalesWithoutTax(QString()); }

// The sales sums of a slip statement.
const QString GVXTotalsSales =
    QStringLiteral("SUM(%1) AS TechSales, SUM(%2) AS ItemSales, SUM(%3) AS TotalSales").arg(GVXTech(), GVXItem(), GVXTotal());

void GVXTotalsApplySales(const TQuery& q, TSalesDetail* d) {
  d->CustomerCount = GVXInt(q, "Cnt");
  d->TechSales = GVXMoney(q, "TechSales");
  d->ItemSales = GVXMoney(q, "ItemSales");
  d->TotalSales = GVXMoney(q, "TotalSales");
}

}  // namespace

// ---- scores of a month ------------------------------------------------------------------------

void TDModuleGVX::LoadShopRates(int year, int month, int firstShopID, int lastShopID, TQaScore* score) {
  if (!score) return;
  const TGVXTotalsPeriod p = GVXTotalsMonth(year, month, firstShopID, lastShopID);
  // One statement: the staff count of the day records beside the month's slips with their
  // technique-type counts (the rows 2 to 5 of LoadTechTypeTotals).
  QString sql = QStringLiteral("SELECT (SELECT AVG(Count_Staff) FROM \"D_Visit.db\" WHERE ") + GVXTotalsRange +
                QStringLiteral(" AND VisitTypeID = 1) AS StaffCount, COUNT(*) AS Cnt, ") + GVXTotalsSales;
  const QList<TGVXTechTypeRow> rows = GVXTotalsTechTypeRows(true);
  for (const TGVXTechTypeRow& r : rows)
    if (r.ID >= 2) sql += QStringLiteral(", SUM(CASE WHEN %1 THEN 1 ELSE 0 END) AS Cnt%2").arg(r.Condition).arg(r.ID);
  long double staffCount = 0, tech = 0, item = 0, total = 0;
  int slips = 0, types[6] = {};
  GVXTotalsRead(QueryTool, sql + QStringLiteral(" FROM \"Slip_R.db\" WHERE ") + GVXTotalsRange, p, [&](TQuery& q) {
    staffCount = GVXFloat(q, "StaffCount");
    slips = GVXInt(q, "Cnt");
    tech = GVXMoney(q, "TechSales").ToExtended();
    item = GVXMoney(q, "ItemSales").ToExtended();
    total = GVXMoney(q, "TotalSales").ToExtended();
    for (const TGVXTechTypeRow& r : rows)
      if (r.ID >= 2) types[r.ID] = GVXInt(q, QStringLiteral("Cnt%1").arg(r.ID));
  });
  GVXTotalsSet(score, QStringLiteral("1人平均技術売上"), GVXTotalsRatio(tech, staffCount));
  GVXTotalsSet(score, QStringLiteral("1人平均客数"), GVXTotalsRatio(slips, staffCount));
  GVXTotalsSet(score, QStringLiteral("客単価"), GVXTotalsRatio(tech, slips));
  GVXTotalsSet(score, QStringLiteral("店販売上率"), GVXTotalsRatio(item * 100, total));
  const char* rates[] = {"カラー率", "パーマ率", "パーマ＆カラー率", "トリートメント率"};
  for (int row = 2; row <= 5; ++row)
    GVXTotalsSet(score, QString::fromUtf8(rates[row - 2]), slips >= 1 ? static_cast<long double>(types[row]) / slips * 100 : 0);
}

void TDModuleGVX::LoadNationalAverage(int year, int month, TQaScore* score) { LoadAreaAverage(year, month, 0, score); }

int TDModuleGVX::LoadAreaAverage(int year, int month, int locationID, TQaScore* score) {
  static const char* const items[][2] = {
      {"PerHead_TechSales", "1人平均技術売上"}, {"PerHead_Count", "1人平均客数"},
      {"SalesPerCustomer", "客単価"},           {"TechRate_Cut", "カット率"},
      {"TechRate_Color", "カラー率"},           {"TechRate_Perm", "パーマ率"},
      {"TechRate_PandC", "パーマ＆カラー率"},   {"TechRate_Treatment", "トリートメント率"},
      {"Rate_Approach", "アプローチ率"},        {"Rate_ItemSales", "店販売上率"},
      {"Rate_Profit", "営業利益率"},            {"Rate_NewCustomer", "新規動員率"},
      {"CustomerCount_New", "新規客数"},        {"CustomerCount_Ret", "再来客数"},
      {"CustomerCount_Fix", "固定客数"},        {"CustomerCount_All", "総客数"},
      {"TechSales", "技術売上"},                {"ItemSales", "店販売上"},
      {"TotalSales", "総売上"},                 {"ReturnRate_New", "新規再来率"},
      {"ReturnRate_Ret", "再来固定率"},         {"ReturnRate_Fix", "固定再来率"},
      {"ReturnRate_ALL", "総再来率"},
  };
  TTable& t = TableAvg_National;
  TDataSetCloser closer(t);
  t.Close();
  t.Open();
  if (!t.Locate(QStringLiteral("Year;Month;LocationID"), QVariantList{year, month, locationID})) return -1;
  if (score)
    for (const auto& item : items) GVXTotalsSet(score, QString::fromUtf8(item[1]), GVXFloat(t, item[0]));
  return 0;
}

void TDModuleGVX::LoadMonthlyScore(int year, int month, int firstShopID, int lastShopID, TQaScore* score) {
  if (!score) return;
  int slips = 0;
  long double tech = 0, item = 0, total = 0;
  GVXTotalsRead(QueryTool,
                QStringLiteral("SELECT COUNT(*) AS Cnt, ") + GVXTotalsSales + QStringLiteral(" FROM \"Slip_R.db\" WHERE ") +
                    GVXTotalsRange,
                GVXTotalsMonth(year, month, firstShopID, lastShopID), [&](TQuery& q) {
                  slips = GVXInt(q, "Cnt");
                  tech = GVXMoney(q, "TechSales").ToExtended();
                  item = GVXMoney(q, "ItemSales").ToExtended();
                  total = GVXMoney(q, "TotalSales").ToExtended();
                });
  GVXTotalsSet(score, QStringLiteral("総客数"), slips);
  GVXTotalsSet(score, QStringLiteral("技術売上"), tech);
  GVXTotalsSet(score, QStringLiteral("店販売上"), item);
  GVXTotalsSet(score, QStringLiteral("総売上"), total);
  GVXTotalsSet(score, QStringLiteral("客単価"), GVXTotalsRatio(tech, slips));
}

// ---- totals of a period -----------------------------------------------------------------------

void TDModuleGVX::LoadTotal(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TGVXTotal* total) {
  if (!total) return;
  GVXTotalsRead(QueryTool,
                QStringLiteral("SELECT COUNT(*) AS Cnt, ") + GVXTotalsSales +
                    QStringLiteral(", SUM(Tax) AS Tax, SUM(TotalSalesWithTax) AS TotalWithTax, "
                                   "SUM(CASE WHEN IFNULL(TechCount, 0) <> 0 THEN 1 ELSE 0 END) AS TechSlips "
                                   "FROM \"Slip_R.db\" WHERE ") +
                    GVXTotalsRange,
                {firstShopID, lastShopID, start, end}, [&](TQuery& q) {
                  GVXTotalsApplySales(q, total);
                  total->GroupCustomerCount = total->CustomerCount;
                  total->Tax = GVXMoney(q, "Tax");
                  total->TotalSalesWithTax = GVXMoney(q, "TotalWithTax");
                  total->TechCount = GVXInt(q, "TechSlips");
                });
}

void TDModuleGVX::LoadStaffTotals(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TGVXTotalList* list) {
  if (!list) return;
  list->Clear();
  const TGVXTotalsPeriod p{firstShopID, lastShopID, start, end};
  GVXTotalsRead(QueryTool,
                QStringLiteral("SELECT StaffID AS ID, COUNT(*) AS Cnt, SUM(%1) AS TechSales, SUM(%2) AS ItemSales "
                               "FROM \"Slip_V.db\" WHERE ")
                        .arg(GVXTech(), GVXItem()) +
                    GVXTotalsRange + QStringLiteral(" AND IFNULL(IsClaim, 0) = 0 GROUP BY StaffID"),
                p, [&](TQuery& q) {
                  int id = 0;
                  if (!GVXTotalsKey(q, id)) return;
                  TGVXTotal* t = list->FindOrAdd(id, true);
                  if (!t) return;
                  t->CustomerCount = GVXInt(q, "Cnt");
                  t->TechSales = GVXMoney(q, "TechSales");
                  t->ItemSales = GVXMoney(q, "ItemSales");
                  t->TotalSales = t->TechSales + t->ItemSales;
                });
  // The approaches of every slip, claims included. Several item types that meet in one
  // figure add up.
  GVXTotalsRead(QueryTool,
                QStringLiteral("SELECT ItemType, StaffID AS ID, SUM(ApCount) AS ApCount, SUM(ApSales) AS ApSales "
                               "FROM \"Slip_Ap.db\" WHERE ") +
                    GVXTotalsRange + QStringLiteral(" GROUP BY ItemType, StaffID"),
                p, [&](TQuery& q) {
                  int id = 0;
                  if (!GVXTotalsKey(q, id)) return;
                  TGVXTotal* t = list->FindOrAdd(id, true);
                  if (!t) return;
                  if (GVXInt(q, "ItemType") == 1) {
                    t->ItemApCount += GVXInt(q, "ApCount");
                    t->ItemApSales += GVXMoney(q, "ApSales");
                  } else {
                    t->TechApCount += GVXInt(q, "ApCount");
                    t->TechApSales += GVXMoney(q, "ApSales");
                  }
                });
  list->SortByID();
}

void TDModuleGVX::LoadCustomerTypeTotals(int firstShopID, int lastShopID, TDateTime start, TDateTime end,
                                         TTotalDetail* detail) {
  if (!detail) return;
  GVXTotalsRead(QueryTool,
                QStringLiteral("SELECT CustomerTypeID AS ID, COUNT(*) AS Cnt, ") + GVXTotalsSales +
                    QStringLiteral(" FROM \"Slip_R.db\" WHERE ") + GVXTotalsRange + QStringLiteral(" GROUP BY CustomerTypeID"),
                {firstShopID, lastShopID, start, end}, [&](TQuery& q) {
                  int id = 0;
                  if (!GVXTotalsKey(q, id)) return;
                  if (TSalesDetail* part = detail->GetCustomerTypeDetail(id)) GVXTotalsApplySales(q, part);
                });
}

// ---- counts into master-list tags -------------------------------------------------------------

int TDModuleGVX::LoadGenerationCounts(int firstShopID, int lastShopID, TDateTime start, TDateTime end,
                                      TNumberedList* generations) {
  if (!generations) return 0;
  GVXTotalsZeroTags(generations);
  int unknown = 0;
  const int rows = GVXTotalsRead(
      QueryTool,
      QStringLiteral("SELECT GenerationID AS ID, COUNT(*) AS Cnt FROM \"Slip_R.db\" WHERE ") + GVXTotalsRange +
          QStringLiteral(" GROUP BY GenerationID"),
      {firstShopID, lastShopID, start, end}, [&](TQuery& q) {
        int id = 0;
        TNumberedObject* g = GVXTotalsKey(q, id) ? generations->FindByID(id) : nullptr;
        if (g)
          g->Tag = GVXInt(q, "Cnt");
        else
          unknown += GVXInt(q, "Cnt");
      });
  // The slips of generations the list lacks join those of the unknown generation.
  if (unknown > 0)
    if (TNumberedObject* u = generations->FindByID(UnknownGeneration ? UnknownGeneration->ID() : 0)) u->Tag += unknown;
  return rows;
}

int TDModuleGVX::LoadReasonCounts(int firstShopID, int lastShopID, TDateTime start, TDateTime end, int customerMode,
                                  TNumberedList* reasons, int& unknownCount) {
  unknownCount = 0;
  if (!reasons) return 0;
  GVXTotalsZeroTags(reasons);
  QString customers;
  if (customerMode == gcmNewCustomers)
    customers = QStringLiteral(" AND CustomerTypeID = 1");
  else if (customerMode == gcmOtherCustomers)
    customers = QStringLiteral(" AND IFNULL(CustomerTypeID, 0) <> 1");
  return GVXTotalsRead(QueryTool,
                       QStringLiteral("SELECT ReasonID AS ID, COUNT(*) AS Cnt FROM \"Slip_R.db\" WHERE ") + GVXTotalsRange +
                           customers + QStringLiteral(" GROUP BY ReasonID"),
                       {firstShopID, lastShopID, start, end}, [&](TQuery& q) {
                         int id = 0;
                         TNumberedObject* r = GVXTotalsKey(q, id) ? reasons->FindByID(id) : nullptr;
                         if (r)
                           r->Tag = GVXInt(q, "Cnt");
                         else
                           unknownCount += GVXInt(q, "Cnt");
                       });
}

int TDModuleGVX::LoadNewCustomerReasonCounts(int firstShopID, int lastShopID, TDateTime start, TDateTime end,
                                             TNumberedList* reasons, int& unknownCount) {
  return LoadReasonCounts(firstShopID, lastShopID, start, end, gcmNewCustomers, reasons, unknownCount);
}

int TDModuleGVX::LoadCustomerTypeCounts(int firstShopID, int lastShopID, TDateTime start, TDateTime end,
                                        TNumberedList* types) {
  if (!types) return 0;
  GVXTotalsZeroTags(types);
  return GVXTotalsRead(QueryTool,
                       QStringLiteral("SELECT CustomerTypeID AS ID, COUNT(*) AS Cnt FROM \"Slip_R.db\" WHERE ") +
                           GVXTotalsRange + QStringLiteral(" GROUP BY CustomerTypeID"),
                       {firstShopID, lastShopID, start, end}, [&](TQuery& q) {
                         int id = 0;
                         if (!GVXTotalsKey(q, id)) return;
                         if (TNumberedObject* t = types->FindByID(id)) t->Tag = GVXInt(q, "Cnt");
                       });
}

// ---- lists of totals --------------------------------------------------------------------------

void TDModuleGVX::LoadIntroducerTotals(int firstShopID, int lastShopID, TDateTime start, TDateTime end,
                                       TGVXTotalList* list) {
  GVXTotalsRows(QueryTool,
                QStringLiteral("SELECT IntroducedStaffID AS ID, COUNT(*) AS Cnt, SUM(%1) AS TotalSales "
                               "FROM \"Slip_R.db\" WHERE ")
                        .arg(GVXTotal()) +
                    GVXTotalsRange + QStringLiteral(" GROUP BY IntroducedStaffID"),
                {firstShopID, lastShopID, start, end}, list, GVXTotalsStaffCaption, [](TQuery& q, TGVXTotal* t) {
                  t->CustomerCount = GVXInt(q, "Cnt");
                  t->TotalSales = GVXMoney(q, "TotalSales");
                });
}

void TDModuleGVX::LoadItemTotals(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TGVXTotalList* list) {
  GVXTotalsRows(QueryTool,
                QStringLiteral("SELECT ItemID AS ID, SUM(\"Count\") AS Cnt, SUM(%1) AS TotalSales "
                               "FROM \"Slip_I.db\" WHERE ")
                        .arg(SqlSlipLineWithoutTax(QString())) +
                    GVXTotalsRange + QStringLiteral(" GROUP BY ItemID"),
                {firstShopID, lastShopID, start, end}, list,
                [](int id) { return GVXTotalsCaption(ItemMenuList, id); },
                [](TQuery& q, TGVXTotal* t) {
                  t->CustomerCount = GVXInt(q, "Cnt");
                  t->TotalSales = GVXMoney(q, "TotalSales");
                });
}

void TDModuleGVX::LoadItemStaffTotals(int firstShopID, int lastShopID, TDateTime start, TDateTime end,
                                      TGVXTotalList* list) {
  GVXTotalsRows(QueryTool,
                QStringLiteral("SELECT StaffID AS ID, SUM(\"Count\") AS Cnt, SUM(%1) AS TotalSales "
                               "FROM \"Slip_I.db\" WHERE ")
                        .arg(SqlSlipLineWithoutTax(QString())) +
                    GVXTotalsRange + QStringLiteral(" GROUP BY StaffID"),
                {firstShopID, lastShopID, start, end}, list, GVXTotalsStaffCaption, [](TQuery& q, TGVXTotal* t) {
                  t->CustomerCount = GVXInt(q, "Cnt");
                  t->TotalSales = GVXMoney(q, "TotalSales");
                });
}

void TDModuleGVX::LoadApproachStaffTotals(int firstShopID, int lastShopID, TDateTime start, TDateTime end,
                                          TGVXTotalList* list) {
  GVXTotalsRows(QueryTool,
                QStringLiteral("SELECT StaffID AS ID, ItemType, SUM(ApCount) AS ApCount, SUM(ApSales) AS ApSales "
                               "FROM \"Slip_Ap.db\" WHERE ") +
                    GVXTotalsRange + QStringLiteral(" GROUP BY StaffID, ItemType"),
                {firstShopID, lastShopID, start, end}, list, GVXTotalsStaffCaption, [](TQuery& q, TGVXTotal* t) {
                  if (GVXInt(q, "ItemType") == 0) {
                    t->TechApCount += GVXInt(q, "ApCount");
                    t->TechApSales += GVXMoney(q, "ApSales");
                  } else {
                    t->ItemApCount += GVXInt(q, "ApCount");
                    t->ItemApSales += GVXMoney(q, "ApSales");
                  }
                });
}

void TDModuleGVX::LoadApproachCategoryTotals(int firstShopID, int lastShopID, TDateTime start, TDateTime end,
                                             TGVXTotalList* list) {
  GVXTotalsRows(QueryTool,
                QStringLiteral("SELECT CategoryID AS ID, SUM(ApCount) AS ApCount, SUM(ApSales) AS ApSales "
                               "FROM \"Slip_Ap.db\" WHERE ") +
                    GVXTotalsRange + QStringLiteral(" AND ItemType = 0 GROUP BY CategoryID"),
                {firstShopID, lastShopID, start, end}, list,
                [](int id) { return GVXTotalsCaption(TechCategoryList, id); },
                [](TQuery& q, TGVXTotal* t) {
                  t->TechApCount = GVXInt(q, "ApCount");
                  t->TechApSales = GVXMoney(q, "ApSales");
                });
}

void TDModuleGVX::LoadTechCategoryTotals(int firstShopID, int lastShopID, TDateTime start, TDateTime end,
                                         TGVXTotalList* list) {
  // A slip is its shop and number: slips of two shops may share a number.
  GVXTotalsRows(QueryTool,
                QStringLiteral("SELECT CategoryID AS ID, COUNT(DISTINCT ShopID * 10000000000 + SlipID) AS Cnt, "
                               "SUM(%1) AS TechSales FROM \"Slip_T.db\" WHERE ")
                        .arg(SqlSlipLineWithoutTax(QString())) +
                    GVXTotalsRange + QStringLiteral(" GROUP BY CategoryID"),
                {firstShopID, lastShopID, start, end}, list,
                [](int id) { return GVXTotalsCaption(TechCategoryList, id); },
                [](TQuery& q, TGVXTotal* t) {
                  t->CustomerCount = GVXInt(q, "Cnt");
                  t->TechSales = GVXMoney(q, "TechSales");
                });
}

void TDModuleGVX::LoadTechTypeTotals(int firstShopID, int lastShopID, TDateTime start, TDateTime end,
                                     TGVXTotalList* list, bool withTreatment) {
  if (!list) return;
  list->Clear();
  const QList<TGVXTechTypeRow> rows = GVXTotalsTechTypeRows(withTreatment);
  // One pass over the period's slips gives every row.
  QStringList columns;
  for (const TGVXTechTypeRow& r : rows) {
    const QString when = QStringLiteral("CASE WHEN ") + r.Condition + QStringLiteral(" THEN %1 ELSE 0 END");
    columns << QStringLiteral("SUM(%1) AS Cnt%2").arg(when.arg(1)).arg(r.ID)
            << QStringLiteral("SUM(%1) AS Tech%2").arg(when.arg(GVXTech())).arg(r.ID)
            << QStringLiteral("SUM(%1) AS Item%2").arg(when.arg(GVXItem())).arg(r.ID)
            << QStringLiteral("SUM(%1) AS Total%2").arg(when.arg(GVXTotal())).arg(r.ID);
  }
  GVXTotalsRead(QueryTool,
                QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM \"Slip_R.db\" WHERE ") +
                    GVXTotalsRange,
                {firstShopID, lastShopID, start, end}, [&](TQuery& q) {
                  for (const TGVXTechTypeRow& r : rows) {
                    TGVXTotal* t = list->FindOrAdd(r.ID, true);
                    t->SetCaption(QString::fromUtf8(r.Caption));
                    const QString n = QString::number(r.ID);
                    t->CustomerCount = GVXInt(q, QStringLiteral("Cnt") + n);
                    t->TechSales = GVXMoney(q, QStringLiteral("Tech") + n);
                    t->ItemSales = GVXMoney(q, QStringLiteral("Item") + n);
                    t->TotalSales = GVXMoney(q, QStringLiteral("Total") + n);
                  }
                });
}

// ---- actual figures in target form ------------------------------------------------------------

int TDModuleGVX::LoadActual(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TGVXTarget* target) {
  if (!target) return 0;
  target->Clear();
  const TGVXTotalsPeriod p{firstShopID, lastShopID, start, end};
  const TGVXTechColumns c = GVXTotalsTechColumns();
  int days = 0;
  GVXTotalsRead(QueryTool,
                QStringLiteral("SELECT COUNT(*) AS Cnt, ") + GVXTotalsSales +
                    QStringLiteral(", SUM(CASE WHEN IFNULL(TechCount, 0) <> 0 THEN 1 ELSE 0 END) AS TechSlips"
                                   ", SUM(CASE WHEN %1 > 0 THEN 1 ELSE 0 END) AS PermSlips"
                                   ", SUM(CASE WHEN %2 > 0 THEN 1 ELSE 0 END) AS ColorSlips"
                                   ", SUM(CASE WHEN %3 > 0 THEN 1 ELSE 0 END) AS TreatmentSlips"
                                   ", SUM(CASE WHEN IntroducedStaffID > 0 THEN 1 ELSE 0 END) AS Introduced"
                                   ", COUNT(DISTINCT CAST(\"Date\" AS INTEGER)) AS Days FROM \"Slip_R.db\" WHERE ")
                        .arg(c.Perm, c.Color, c.Treatment) +
                    GVXTotalsRange,
                p, [&](TQuery& q) {
                  target->CustomerCount = GVXInt(q, "Cnt");
                  target->TechSales = GVXMoney(q, "TechSales");
                  target->ItemSales = GVXMoney(q, "ItemSales");
                  target->TotalSales = GVXMoney(q, "TotalSales");
                  target->Front()->IntroduceCount = GVXInt(q, "Introduced");
                  days = GVXInt(q, "Days");
                  const int techSlips = GVXInt(q, "TechSlips");
                  if (techSlips <= 0) return;
                  target->SalesPerCustomer = target->TechSales / static_cast<double>(techSlips);
                  TGVXTargetOfEducation* e = target->Education();
                  e->PermCount = GVXInt(q, "PermSlips");
                  e->ColorCount = GVXInt(q, "ColorSlips");
                  e->TreatmentCount = GVXInt(q, "TreatmentSlips");
                  e->PermRate = static_cast<double>(e->PermCount) / techSlips * 100;
                  e->ColorRate = static_cast<double>(e->ColorCount) / techSlips * 100;
                  e->TreatmentRate = static_cast<double>(e->TreatmentCount) / techSlips * 100;
                });
  GVXTotalsRead(QueryTool,
                QStringLiteral("SELECT SUM(Value_Integer) AS Leaves FROM \"D_Staff_V.db\" WHERE ") + GVXTotalsRange +
                    QStringLiteral(" AND ItemID = 1"),
                p, [&](TQuery& q) { target->Gathering()->LeafCount = GVXInt(q, "Leaves"); });
  GVXTotalsRead(QueryTool,
                QStringLiteral("SELECT SUM(ApCount) AS Approaches FROM \"Slip_Ap.db\" WHERE ") + GVXTotalsRange +
                    QStringLiteral(" AND ItemType = 0"),
                p, [&](TQuery& q) { target->Front()->ApproachCount = GVXInt(q, "Approaches"); });
  return days;
}
