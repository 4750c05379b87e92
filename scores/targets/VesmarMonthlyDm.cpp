#include "scores/targets/VesmarMonthlyDm.h"

#include "core/model/ShopClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/StoreChanges.h"
#include "platform/db/DbSession.h"
#include "scores/model/VesmarScores.h"

#include <QHash>

#include <cmath>
#include <functional>
#include <limits>

namespace {

QString MonthlyDmF(const char* name) { return QString::fromLatin1(name); }

int MonthlyDmInt(const TDataSet& d, const char* name) {
  const TField& f = d.FieldByName(MonthlyDmF(name));
  return f.IsNull() ? 0 : f.AsInteger();
}

Currency MonthlyDmMoney(const TDataSet& d, const char* name) {
  const TField& f = d.FieldByName(MonthlyDmF(name));
  return f.IsNull() ? Currency() : f.AsCurrency();
}

void MonthlyDmLogFailure(const QString& operation, const std::exception& error) {
  AddErrorLogLine(QStringLiteral(" [") + operation + QStringLiteral("] ") + QString::fromUtf8(error.what()));
}

// "<verb> FROM Target.db" over the rows of one owner and month, its parameters bound.
void MonthlyDmSetMonthStatement(TQuery& q, const QString& verb, int ownerType, int ownerID, int year, int month) {
  q.SetSQLText(verb + QStringLiteral(
                          " FROM \"Target.db\"\r\n"
                          "WHERE Year = :YEAR AND Month = :MONTH AND OwnerType = :OWNERTYPE AND OwnerID = :OWNERID"));
  q.ParamByName(MonthlyDmF("YEAR")).SetAsInteger(year);
  q.ParamByName(MonthlyDmF("MONTH")).SetAsInteger(month);
  q.ParamByName(MonthlyDmF("OWNERTYPE")).SetAsInteger(ownerType);
  q.ParamByName(MonthlyDmF("OWNERID")).SetAsInteger(ownerID);
}

// Runs a grouped read of the day results over the list's dates and hands each row to apply.
void MonthlyDmReadDays(TQuery& q, const QString& sql, const TShopDailyDataList* days,
                       const std::function<void(TQuery&)>& bind, const std::function<void(TQuery&)>& apply) {
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(sql);
  q.ParamByName(MonthlyDmF("STARTDATE")).SetAsDate(std::floor(days->FromDate));
  q.ParamByName(MonthlyDmF("ENDDATE")).SetAsDate(std::floor(days->ToDate));
  bind(q);
  q.Open();
  for (; !q.Eof(); q.Next()) apply(q);
}

TShopDailyData* MonthlyDmDayOfRow(const TShopDailyDataList* days, const TQuery& q) {
  return days->FindByDate(q.FieldByName(MonthlyDmF("Date")).AsDateTime());
}

void MonthlyDmClearDays(const TShopDailyDataList* days) {
  for (TShopDailyData* day : *days) day->Result()->Clear();
}

// The shop or staff condition of a results statement and its parameters. The shop is a
// range even for one shop: "ShopID = ?" leads SQLite to the slip key (every slip the shop
// ever had) instead of the date index, many times slower over years of slips.
QString MonthlyDmOwnerCondition(bool staffRows) {
  return staffRows ? QStringLiteral("StaffID = :STAFFID AND ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID")
                   : QStringLiteral("ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID");
}

std::function<void(TQuery&)> MonthlyDmOwnerParams(bool staffRows, int staffID, int firstShopID, int lastShopID) {
  return [=](TQuery& q) {
    q.ParamByName(MonthlyDmF("STARTSHOPID")).SetAsInteger(firstShopID);
    q.ParamByName(MonthlyDmF("ENDSHOPID")).SetAsInteger(lastShopID);
    if (staffRows) q.ParamByName(MonthlyDmF("STAFFID")).SetAsInteger(staffID);
  };
}

}  // namespace

TDModuleMonthly::TDModuleMonthly()
    : TableTarget(AddComponent<TTable>(QStringLiteral("TableTarget"))),
      QueryTarget(AddComponent<TQuery>(QStringLiteral("QueryTarget"))),
      QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))),
      TableTarget2(AddComponent<TTable>(QStringLiteral("TableTarget2"))),
      TableTool(AddComponent<TTable>(QStringLiteral("TableTool"))) {}

TDModuleMonthly* GetDModuleMonthly() { return GetDataModuleInstance<TDModuleMonthly>(); }

// ---- targets --------------------------------------------------------------------------------

void TDModuleMonthly::LoadTarget(int ownerID, int year, int month, TVesmarScore* score) {
  if (!score) return;
  score->InitItems();
  TQuery& q = QueryTarget;
  TDataSetCloser closer(q);
  q.Close();
  MonthlyDmSetMonthStatement(q, QStringLiteral("SELECT *"), score->OwnerType, ownerID, year, month);
  q.Open();
  if (q.IsEmpty()) {
    score->Status = sisNone;
    return;
  }
  score->Status = static_cast<uint8_t>(MonthlyDmInt(q, "Status"));
  if (!q.FieldByName(MonthlyDmF("TaxType")).IsNull()) {
    score->TaxType = static_cast<uint8_t>(MonthlyDmInt(q, "TaxType"));
    const TField& rate = q.FieldByName(MonthlyDmF("TaxRate"));
    score->TaxRate = rate.IsNull() ? 0 : rate.AsFloat();
  }
  // The stored value of each item ID (the first row, should a table without its key hold two),
  // from the column its DataType names; a row without DataType holds its value in the column
  // of the catalogue's type.
  struct TStoredValue {
    bool HasType = false;
    int DataType = 0;
    int Integer = 0;
    Currency Money;
    double Float = 0;
    QString Text;
  };
  QHash<int, TStoredValue> stored;
  for (; !q.Eof(); q.Next()) {
    const int itemID = MonthlyDmInt(q, "ItemID");
    if (stored.contains(itemID)) continue;
    TStoredValue v;
    v.HasType = !q.FieldByName(MonthlyDmF("DataType")).IsNull();
    v.DataType = MonthlyDmInt(q, "DataType");
    v.Integer = MonthlyDmInt(q, "Value_Integer");
    v.Money = MonthlyDmMoney(q, "Value_Currency");
    const TField& f = q.FieldByName(MonthlyDmF("Value_Float"));
    v.Float = f.IsNull() ? 0 : f.AsFloat();
    v.Text = q.FieldByName(MonthlyDmF("Value_String")).AsString();
    stored.insert(itemID, v);
  }
  for (TVesmarGeneralItem* item : *score->Items()) {
    const auto found = stored.constFind(item->ID());
    if (found == stored.constEnd()) continue;
    const int storedType = found->HasType ? found->DataType : item->ValueType();
    // A value stored as a date, boolean or text comes back as the text it was shown as.
    if (storedType != svtInteger && storedType != svtCurrency && storedType != svtFloat) {
      item->SetAsString(found->Text);
      continue;
    }
    // A number keeps the catalogue's value type, whichever number column it was stored in.
    TScoreVariant number;
    if (storedType == svtInteger)
      number = TScoreVariant(found->Integer);
    else if (storedType == svtCurrency)
      number = TScoreVariant(found->Money);
    else
      number = TScoreVariant(found->Float);
    try {
      switch (item->ValueType()) {
        case svtInteger:
          item->SetAsInteger(number.AsInteger());
          break;
        case svtCurrency:
          item->SetAsCurrency(number.AsCurrency());
          break;
        case svtFloat:
          item->SetAsFloat(number.AsDouble());
          break;
        default:
          item->SetAsString(found->Text);
          break;
      }
    } catch (const EVariantError& e) {
      // A stored number the item's type cannot hold leaves the item at 0.
      MonthlyDmLogFailure(QStringLiteral("TDModuleMonthly.LoadTarget ItemID=%1").arg(item->ID()), e);
    }
  }
}

bool TDModuleMonthly::DeleteTarget(int ownerType, int ownerID, int year, int month) {
  TQuery& q = QueryTarget;
  TDataSetCloser closer(q);
  try {
    q.Close();
    MonthlyDmSetMonthStatement(q, QStringLiteral("DELETE"), ownerType, ownerID, year, month);
    q.ExecSQL();
    MarkStoreChanged(kStoreTargets);
    return true;
  } catch (const std::exception& e) {
    MonthlyDmLogFailure(QStringLiteral("TDModuleMonthly.DeleteTarget"), e);
    return false;
  }
}

bool TDModuleMonthly::SaveTarget(int ownerID, int year, int month, TVesmarScore* score) {
  if (!score) return false;
  TDbTransaction transaction(*Session());
  if (!DeleteTarget(score->OwnerType, ownerID, year, month)) return false;
  TTable& t = TableTarget;
  TDataSetCloser closer(t);
  t.Close();
  t.SetTableName(QStringLiteral("Target.db"));
  t.Open();
  const TDateTime today = Date();
  const int shopID = Environment ? Environment->ShopID : 0;
  for (TVesmarGeneralItem* item : *score->Items()) {
    try {
      t.Append();
      t.FieldByName(MonthlyDmF("Year")).SetAsInteger(year);
      t.FieldByName(MonthlyDmF("Month")).SetAsInteger(month);
      t.FieldByName(MonthlyDmF("OwnerType")).SetAsInteger(score->OwnerType);
      t.FieldByName(MonthlyDmF("OwnerID")).SetAsInteger(ownerID);
      t.FieldByName(MonthlyDmF("ItemID")).SetAsInteger(item->ID());
      t.FieldByName(MonthlyDmF("DataType")).SetAsInteger(item->ValueType());
      t.FieldByName(MonthlyDmF("LastUpdate")).SetAsDateTime(today);
      switch (item->ValueType()) {
        case svtInteger:
          t.FieldByName(MonthlyDmF("Value_Integer")).SetAsInteger(item->GetAsInteger());
          break;
        case svtCurrency:
          t.FieldByName(MonthlyDmF("Value_Currency")).SetAsCurrency(item->GetAsCurrency());
          break;
        case svtFloat:
          t.FieldByName(MonthlyDmF("Value_Float")).SetAsFloat(item->GetAsFloat());
          break;
        default:
          break;
      }
      t.FieldByName(MonthlyDmF("Value_String")).SetAsString(item->GetDisplayText());
      t.FieldByName(MonthlyDmF("Status")).SetAsInteger(score->Status);
      t.FieldByName(MonthlyDmF("ShopID")).SetAsInteger(shopID);
      t.FieldByName(MonthlyDmF("TaxType")).SetAsInteger(score->TaxType);
      t.FieldByName(MonthlyDmF("TaxRate")).SetAsFloat(score->TaxRate);
      t.Post();
    } catch (const std::exception& e) {
      // One row that cannot be written keeps the month as it was stored.
      MonthlyDmLogFailure(QStringLiteral("TDModuleMonthly.SaveTarget ItemID=%1").arg(item->ID()), e);
      return false;
    }
  }
  t.Close();
  transaction.Commit();
  MarkStoreChanged(kStoreTargets);
  return true;
}

// ---- day results ----------------------------------------------------------------------------

void TDModuleMonthly::LoadNormalResults(TShopDailyDataList* days, bool staffRows, int staffID, int firstShopID,
                                        int lastShopID) {
  // Each slip (or staff row) counts once for the technique count when it has technique, and
  // claims are no customers. The staff's total is its technique plus retail sales.
  const QString table = staffRows ? QStringLiteral("\"Slip_V.db\"") : QStringLiteral("\"Slip_R.db\"");
  const QString total = staffRows ? QString() : QStringLiteral(", SUM(TotalSalesWithoutTax) AS TotalSales");
  const QString sql =
      QStringLiteral(
          "SELECT \"Date\", SUM(TechSalesWithoutTax) AS TechSales, SUM(ItemSalesWithoutTax) AS ItemSales%1,\r\n"
          "SUM(CASE WHEN TechCount <> 0 THEN 1 ELSE 0 END) AS TechCount,\r\n"
          "COUNT(*) - SUM(CASE WHEN IsClaim <> 0 THEN 1 ELSE 0 END) AS TotalCount\r\n"
          "FROM %2\r\n"
          "WHERE %3 AND \"Date\" BETWEEN :STARTDATE AND :ENDDATE\r\n"
          "GROUP BY \"Date\"")
          .arg(total, table, MonthlyDmOwnerCondition(staffRows));
  MonthlyDmClearDays(days);
  MonthlyDmReadDays(QueryTool, sql, days, MonthlyDmOwnerParams(staffRows, staffID, firstShopID, lastShopID),
                    [&](TQuery& q) {
                      TShopDailyData* day = MonthlyDmDayOfRow(days, q);
                      if (!day) return;
                      TShopResult* r = day->Result();
                      r->TechCustomerCount = MonthlyDmInt(q, "TechCount");
                      r->CustomerCount = MonthlyDmInt(q, "TotalCount");
                      r->TechSalesWithoutTax = MonthlyDmMoney(q, "TechSales");
                      r->ItemSalesWithoutTax = MonthlyDmMoney(q, "ItemSales");
                      r->TotalSalesWithoutTax = staffRows ? r->TechSalesWithoutTax + r->ItemSalesWithoutTax
                                                          : MonthlyDmMoney(q, "TotalSales");
                      r->HasData = true;
                    });
}

void TDModuleMonthly::LoadApproachResults(TShopDailyDataList* days, bool staffRows, int staffID, int firstShopID,
                                          int lastShopID) {
  const QString sql =
      QStringLiteral(
          "SELECT \"Date\", ItemType, SUM(ApCount) AS ApCount, SUM(ApSales) AS ApSales\r\n"
          "FROM \"Slip_Ap.db\"\r\n"
          "WHERE %1 AND \"Date\" BETWEEN :STARTDATE AND :ENDDATE\r\n"
          "GROUP BY \"Date\", ItemType")
          .arg(MonthlyDmOwnerCondition(staffRows));
  MonthlyDmReadDays(QueryTool, sql, days, MonthlyDmOwnerParams(staffRows, staffID, firstShopID, lastShopID),
                    [&](TQuery& q) {
                      TShopDailyData* day = MonthlyDmDayOfRow(days, q);
                      if (!day || q.FieldByName(MonthlyDmF("ItemType")).IsNull()) return;
                      const int itemType = MonthlyDmInt(q, "ItemType");
                      if (itemType == 0)
                        day->Result()->TechApSales = MonthlyDmMoney(q, "ApSales");
                      else if (itemType == 1)
                        day->Result()->ItemApSales = MonthlyDmMoney(q, "ApSales");
                      else
                        return;
                      day->Result()->HasData = true;
                    });
}

void TDModuleMonthly::LoadDistributionResults(TShopDailyDataList* days, int staffID, int firstShopID, int lastShopID) {
  const QString sql = QStringLiteral(
      "SELECT \"Date\", SUM((1 - ItemType) * StaffSales) AS TechSales, SUM(ItemType * StaffSales) AS ItemSales\r\n"
      "FROM \"Slip_Ms.db\"\r\n"
      "WHERE StaffID = :STAFFID AND ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID\r\n"
      "AND \"Date\" BETWEEN :STARTDATE AND :ENDDATE\r\n"
      "GROUP BY \"Date\"");
  MonthlyDmClearDays(days);
  MonthlyDmReadDays(QueryTool, sql, days, MonthlyDmOwnerParams(true, staffID, firstShopID, lastShopID),
                    [&](TQuery& q) {
                      TShopDailyData* day = MonthlyDmDayOfRow(days, q);
                      if (!day) return;
                      TShopResult* r = day->Result();
                      r->DistTechSales = MonthlyDmMoney(q, "TechSales");
                      r->DistItemSales = MonthlyDmMoney(q, "ItemSales");
                      r->DistTotalSales = r->DistTechSales + r->DistItemSales;
                      r->HasData = true;
                    });
}

void TDModuleMonthly::LoadShopDailyResults(TShopDailyDataList* days, TResultKinds kinds) {
  if (!days) return;
  if (!days->Shop) throw EArgumentError(QStringLiteral("日別の実績を読む店舗が指定されていません。"));
  const int shopID = days->Shop->ID();
  if (kinds & ResultNormal) LoadNormalResults(days, false, 0, shopID, shopID);
  if (kinds & ResultApproach) LoadApproachResults(days, false, 0, shopID, shopID);
}

void TDModuleMonthly::LoadStaffDailyResults(TStaff* staff, TShopDailyDataList* days, TResultKinds kinds) {
  if (!days || !staff) return;
  const int firstShopID = days->Shop ? days->Shop->ID() : 0;
  const int lastShopID = days->Shop ? days->Shop->ID() : std::numeric_limits<int32_t>::max();
  if (kinds & ResultNormal) LoadNormalResults(days, true, staff->ID(), firstShopID, lastShopID);
  if (kinds & ResultApproach) LoadApproachResults(days, true, staff->ID(), firstShopID, lastShopID);
  if (kinds & ResultDistribution) LoadDistributionResults(days, staff->ID(), firstShopID, lastShopID);
}
