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
    ":ENDSHOPID";

// The visits of the three ranges together, read once, and the customers of one range with
// their last visit in it: intermediate tables, dropped when the ranges are built.
const char* const kMovedVisitTable = "~mvcarte_visits.db";
const char* const kMovedLastTable = "~mvcarte_tmp.db";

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
  TDateTime from[3], to[3];
  for (int i = 0; i < 3; ++i) {
    from[i] = ranges[i].MonthsBack ? IncMonth(start, -ranges[i].MonthsBack) : start;
    to[i] = ranges[i].MonthsBack ? IncMonth(end, -ranges[i].MonthsBack) : end;
  }
  try {
    // The visits of the three ranges (which mostly overlap) read from the slips once, each
    // with its month; the index on the day gives one pass per range and every slip once.
    QuerySrc.SetSQLText(
        QStringLiteral("SELECT R.CustomerKey,%1 AS CustomerNo,R.\"Date\",CAST(%2 AS INTEGER) AS YM,R.Sexuality,"
                       "R.StaffID,R.NamedStaffID FROM \"Slip_R.db\" R WHERE %3 AND (R.\"Date\" BETWEEN :START AND "
                       ":END OR R.\"Date\" BETWEEN :START1 AND :END1 OR R.\"Date\" BETWEEN :START2 AND :END2)")
            .arg(QLatin1String(kCustomerNo), YearMonthOf("R.\"Date\""), QLatin1String(kMovedVisits)));
    for (int i = 1; i < 3; ++i) {
      QuerySrc.ParamByName(QStringLiteral("START%1").arg(i)).SetAsDateTime(from[i]);
      QuerySrc.ParamByName(QStringLiteral("END%1").arg(i)).SetAsDateTime(to[i]);
    }
    CopyRange(*this, QLatin1String(kMovedVisitTable), startShopID, endShopID, from[0], to[0]);
    for (int i = 0; i < 3; ++i) {
      // The range's customers with their last visit in it, then the range's visits each with
      // its customer's: both read the visits above, not the slips. Moved tells a visit before
      // the month of the last one.
      QuerySrc.SetSQLText(QStringLiteral("SELECT X.CustomerNo,MAX(X.\"Date\") AS LastDate,MAX(X.YM) AS LastYM FROM "
                                         "\"%1\" X WHERE X.\"Date\" BETWEEN :START AND :END GROUP BY X.CustomerNo")
                              .arg(QLatin1String(kMovedVisitTable)));
      CopyRange(*this, QLatin1String(kMovedLastTable), startShopID, endShopID, from[i], to[i]);
      QuerySrc.SetSQLText(
          QStringLiteral(
              "SELECT V.CustomerKey,V.CustomerNo,V.\"Date\",CAST(EXTRACT(YEAR FROM V.\"Date\") AS SMALLINT) AS Y,"
              "CAST(EXTRACT(MONTH FROM V.\"Date\") AS SMALLINT) AS M,V.YM,V.Sexuality,V.StaffID,V.NamedStaffID,"
              "L.LastDate,L.LastYM,CAST(CAST(L.LastYM-V.YM AS BOOLEAN) AS SMALLINT) AS Moved FROM \"%1\" V JOIN "
              "\"%2\" L ON (L.CustomerNo=V.CustomerNo) WHERE V.\"Date\" BETWEEN :START AND :END")
              .arg(QLatin1String(kMovedVisitTable), QLatin1String(kMovedLastTable)));
      CopyRange(*this, QLatin1String(ranges[i].Table), startShopID, endShopID, from[i], to[i]);
    }
    DropWorkTables(*this, {kMovedVisitTable, kMovedLastTable});
  } catch (...) {
    DropWorkTables(*this, {kMovedVisitTable, kMovedLastTable, "~mvcarte_cur.db", "~mvcarte_lm.db", "~mvcarte_ly.db"});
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
