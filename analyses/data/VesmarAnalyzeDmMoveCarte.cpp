// The work tables of the moved-carte page and of the customer categorisation page, and the
// shops' visit-count and spending bands ("Cate_Count" and "Cate_Sales").
//
// Every work table is one copy of one statement through QuerySrc and TableDest, which the
// data layer runs as a single INSERT ... SELECT on this thread's connection: the customer
// module's evaluation update reads "~cust_cate_cur" on that same connection. A copy that
// fails takes the tables of its family with it before the error goes on, so a page never
// counts what an earlier run left.
#include "analyses/data/VesmarAnalyzeDm.h"

#include "core/model/NumberedObjects.h"
#include "core/settings/VesmarEnvironments.h"

namespace {

// The visits of a range that the moved cartes follow: no claims (an empty flag is no claim)
// and not the shop's own pseudo-customer.
const char* const kMovedVisits =
    "R.IsShopCustomer=FALSE AND COALESCE(R.IsClaim,FALSE)=FALSE AND R.ShopID BETWEEN :STARTSHOPID AND "
    ":ENDSHOPID AND R.\"Date\" BETWEEN :START AND :END";

// The customer as one number (shop ID * 10,000,000,000 + customer ID): grouped, joined and
// counted as an integer, which is much cheaper than the key text.
const char* const kCustomerNo = "(R.CustomerShopID*10000000000+R.CustomerID)";

QString YearMonthOf(const char* date) {
  return QStringLiteral("(EXTRACT(YEAR FROM %1)*100+EXTRACT(MONTH FROM %1))").arg(QLatin1String(date));
}

}  // namespace

// Runs QuerySrc (its SQL already set) for the shops and days into a new table of that name.
static void CopyRange(TDModuleAnalyze& dm, const QString& tableName, int startShopID, int endShopID,
                      TDateTime start, TDateTime end) {
  TDataSetCloser closeSource(dm.QuerySrc);
  dm.QuerySrc.Close();
  if (TParam* p = dm.QuerySrc.Params().FindParam(QStringLiteral("START"))) p->SetAsDateTime(start);
  if (TParam* p = dm.QuerySrc.Params().FindParam(QStringLiteral("END"))) p->SetAsDateTime(end);
  if (TParam* p = dm.QuerySrc.Params().FindParam(QStringLiteral("STARTSHOPID"))) p->SetAsInteger(startShopID);
  if (TParam* p = dm.QuerySrc.Params().FindParam(QStringLiteral("ENDSHOPID"))) p->SetAsInteger(endShopID);
  dm.TableDest.Close();
  dm.TableDest.SetTableName(tableName);
  dm.BMTool.Execute();
}

// Drops the tables that exist of those named; a failure here is only logged (the error
// being reported is the copy's).
static void DropWorkTables(TDModuleAnalyze& dm, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    try {
      TTable table(QString::fromLatin1(name));
      table.SetDatabaseName(dm.DataFolder);
      if (table.Exists()) table.DeleteTable();
    } catch (const std::exception& e) {
      AddErrorLogLine(QStringLiteral(" [TDModuleAnalyze] 作業表 %1 を消せませんでした: ").arg(QLatin1String(name)) +
                      ErrorLogText(e));
    }
  }
}

void TDModuleAnalyze::MakeMovedCarteTables(int startShopID, int endShopID, TDateTime start, TDateTime end) {
  struct TRange {
    const char* Table;
    int MonthsBack;
  };
  static const TRange ranges[] = {{"~mvcarte_cur.db", 0}, {"~mvcarte_lm.db", 1}, {"~mvcarte_ly.db", 12}};
  const QString visits = QLatin1String(kMovedVisits);
  try {
    for (const TRange& range : ranges) {
      const TDateTime from = range.MonthsBack ? IncMonth(start, -range.MonthsBack) : start;
      const TDateTime to = range.MonthsBack ? IncMonth(end, -range.MonthsBack) : end;
      // The range's visits, each with its customer's last visit in the range: one pass over
      // the visits by their day index, the last visit taken over each customer's visits as
      // they come out of one sort (a grouped table of the customers joined back would read
      // the range twice). Moved tells a visit before the month of the last one.
      QuerySrc.SetSQLText(
          QStringLiteral(
              "SELECT W.CustomerKey,W.CustomerNo,W.\"Date\",CAST(EXTRACT(YEAR FROM W.\"Date\") AS SMALLINT) AS Y,"
              "CAST(EXTRACT(MONTH FROM W.\"Date\") AS SMALLINT) AS M,CAST(%1 AS INTEGER) AS YM,W.Sexuality,"
              "W.StaffID,W.NamedStaffID,CAST(W.LastDate AS TIMESTAMP) AS LastDate,CAST(%2 AS INTEGER) AS LastYM,"
              "CAST(CAST(%2-%1 AS BOOLEAN) AS SMALLINT) AS Moved "
              "FROM (SELECT R.CustomerKey,%3 AS CustomerNo,R.\"Date\",R.Sexuality,R.StaffID,R.NamedStaffID,"
              "MAX(R.\"Date\") OVER (PARTITION BY %3) AS LastDate FROM \"Slip_R.db\" R WHERE %4) W")
              .arg(YearMonthOf("W.\"Date\""), YearMonthOf("W.LastDate"), QLatin1String(kCustomerNo), visits));
      CopyRange(*this, QLatin1String(range.Table), startShopID, endShopID, from, to);
    }
  } catch (...) {
    DropWorkTables(*this, {"~mvcarte_cur.db", "~mvcarte_lm.db", "~mvcarte_ly.db"});
    throw;
  }
}

void TDModuleAnalyze::MakeCustomerCategoryTables(const QString& suffix, int startShopID, int endShopID, int year,
                                                 int month) {
  const TDateTime monthStart = EncodeDate(year, month, 1);
  const TDateTime monthEnd = EndOfTheMonth(monthStart) + (86399999.0 / 86400000.0);
  // The twelve months ending with the month: a year back, then one month on.
  const TDateTime windowStart = IncMonth(IncMonth(monthStart, -12), 1);
  const QString list = QStringLiteral("~cust_list_") + suffix + QStringLiteral(".db");
  const QString cate = QStringLiteral("~cust_cate_") + suffix + QStringLiteral(".db");
  try {
    // A claim slip with sales still makes its customer one of the month's.
    QuerySrc.SetSQLText(QStringLiteral(
        "SELECT R.CustomerKey,MAX(R.CustomerTypeID) AS CustomerType,COUNT(*) AS CNT,"
        "SUM(R.TechSalesWithoutTax) AS TechSales,SUM(R.ItemSalesWithoutTax) AS ItemSales,"
        "SUM(R.TotalSalesWithoutTax) AS TotalSales,SUM(R.TechCount) AS TechCount,SUM(R.ItemCount) AS ItemCount,"
        "MAX(R.Sexuality) AS Sexuality,MAX(CAST(COALESCE(R.IsShopCustomer,FALSE) AS SMALLINT)) AS IsShopCustomer "
        "FROM \"Slip_R.db\" R WHERE R.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND R.\"Date\" BETWEEN :START AND "
        ":END AND (COALESCE(R.IsClaim,FALSE)=FALSE OR R.TotalSalesWithoutTax>0 ) GROUP BY R.CustomerKey"));
    CopyRange(*this, list, startShopID, endShopID, monthStart, monthEnd);
    QuerySrc.SetSQLText(
        QStringLiteral(
            "SELECT R.CustomerKey,COUNT(*) AS CNT,SUM(R.TechSalesWithoutTax) AS TechSales,"
            "SUM(R.ItemSalesWithoutTax) AS ItemSales,SUM(R.TotalSalesWithoutTax) AS TotalSales,"
            "SUM(R.TechCount) AS TechCount,SUM(R.ItemCount) AS ItemCount,MIN(R.\"Date\") AS MinDate,"
            "MAX(R.\"Date\") AS MaxDate,MAX(R.Sexuality) AS Sexuality FROM \"Slip_R.db\" R WHERE R.ShopID BETWEEN "
            ":STARTSHOPID AND :ENDSHOPID AND R.\"Date\" BETWEEN :START AND :END AND COALESCE(R.IsClaim,FALSE)=FALSE "
            "AND R.CustomerKey IN (SELECT L.CustomerKey FROM \"%1\" L WHERE L.CustomerType>1 AND "
            "L.IsShopCustomer=0) GROUP BY R.CustomerKey")
            .arg(list));
    CopyRange(*this, cate, startShopID, endShopID, windowStart, monthEnd);
  } catch (...) {
    const QByteArray listName = list.toLatin1(), cateName = cate.toLatin1();
    DropWorkTables(*this, {listName.constData(), cateName.constData()});
    throw;
  }
}

void TDModuleAnalyze::LoadCustomerCategoryRanges(int shopID, TNumberedList* countList, TNumberedList* salesList,
                                                 int extraID) {
  const auto fill = [this, shopID](TNumberedList* list, const char* table) {
    list->Clear();
    TDataSetCloser closer(QueryTool);
    QueryTool.Close();
    QueryTool.SetSQLText(QStringLiteral("SELECT * FROM \"%1\" WHERE ShopID=:SHOPID ORDER BY CategoryID")
                             .arg(QLatin1String(table)));
    QueryTool.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(shopID);
    QueryTool.Open();
    for (; !QueryTool.Eof(); QueryTool.Next()) {
      auto band = TNumberedObject::NewWithID(QueryTool.FieldByName(QStringLiteral("CategoryID")).AsInteger(),
                                             QueryTool.FieldByName(QStringLiteral("Caption")).AsString());
      band->Tag = QueryTool.FieldByName(QStringLiteral("MinValue")).AsInteger();
      band->Data = static_cast<std::uintptr_t>(QueryTool.FieldByName(QStringLiteral("MaxValue")).AsInteger());
      list->Add(std::move(band));
    }
  };
  if (countList) {
    fill(countList, "Cate_Count.db");
    if (extraID > 0) {
      auto extra = TNumberedObject::NewWithID(extraID, QStringLiteral("N"));
      extra->SetEnabled(false);
      countList->Add(std::move(extra));
    }
  }
  if (salesList) fill(salesList, "Cate_Sales.db");
}

int TDModuleAnalyze::SaveCustomerCategoryRanges(const QString& tableName, int shopID, const TNumberedList* list) {
  // Only the two band tables: the name never reaches SQL otherwise.
  QString table;
  for (const char* known : {"Cate_Count.db", "Cate_Sales.db"})
    if (tableName.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) table = QLatin1String(known);
  if (table.isEmpty()) throw EArgumentError(QStringLiteral("範囲の表 %1 はありません").arg(tableName));
  if (!list) return 0;
  TDbTransaction transaction(Session());
  try {
    Session()->ExecNative(QStringLiteral("DELETE FROM %1 WHERE ShopID=?").arg(table.chopped(3)), {shopID});
    TTable rows(table);
    rows.SetDatabaseName(DataFolder);
    TDataSetCloser closer(rows);
    rows.Open();
    int n = 0;
    for (const TNumberedObject* band : *list) {
      rows.Append();
      rows.FieldByName(QStringLiteral("ShopID")).SetAsInteger(shopID);
      rows.FieldByName(QStringLiteral("CategoryID")).SetAsInteger(++n);
      rows.FieldByName(QStringLiteral("Caption")).SetAsString(band->GetCaption());
      rows.FieldByName(QStringLiteral("Status")).SetAsInteger(0);
      rows.FieldByName(QStringLiteral("MinValue")).SetAsInteger(band->Tag);
      rows.FieldByName(QStringLiteral("MaxValue")).SetAsInteger(static_cast<int>(band->Data));
      rows.Post();
    }
    transaction.Commit();
    return n;
  } catch (const EDatabaseError& e) {
    transaction.Rollback();
    AddErrorLogLine(QStringLiteral(" [TDModuleAnalyze] %1 の範囲を保存できませんでした: ").arg(table) + ErrorLogText(e));
    return 0;
  }
}
