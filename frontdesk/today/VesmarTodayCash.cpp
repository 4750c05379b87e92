/*
 * Sums one day's figures over a range of shops: cash sales from the slip headers, balance and
 * one-way totals of the cash book, and the counted pieces of the register. The amounts go through
 * SumOfDay, the piece counts through a query built in a loop. Both use the one QueryTool, which is
 * closed before new SQL is set and again on leaving.
 */
#include "frontdesk/today/VesmarTodayCash.h"

#include <cmath>

namespace {

// Closes the query on every way out, an exception included; errors of Close are swallowed because
// a destructor must not throw during unwinding.
class TTodayCashCloser {
 public:
  explicit TTodayCashCloser(TDataSet& d) : FDataSet(d) {}
  ~TTodayCashCloser() {
    try {
      FDataSet.Close();
    } catch (...) {
    }
  }
  TTodayCashCloser(const TTodayCashCloser&) = delete;
  TTodayCashCloser& operator=(const TTodayCashCloser&) = delete;

 private:
  TDataSet& FDataSet;
};

}  // namespace

bool TTodayMoneyCount::IsEmpty() const {
  for (int count : Counts)
    if (count != 0) return false;
  return true;
}

int TTodayMoneyCount::PieceValue(int index) {
  static const int kValues[11] = {0, 1, 5, 10, 50, 100, 500, 1000, 2000, 5000, 10000};
  return index >= 0 && index <= 10 ? kValues[index] : 0;
}

Currency TTodayMoneyCount::Total() const {
  Currency total;
  // Starts at 1 since index 0 has no value. The product is formed in 64 bits, because 300000
  // pieces of 10000 yen make 3000000000, too much for a 32-bit int.
  for (int i = 1; i <= 10; ++i) total = total + Currency(static_cast<int64_t>(Counts[static_cast<size_t>(i)]) * PieceValue(i));
  return total;
}

TDModuleTodayCash::TDModuleTodayCash() { QueryTool = &AddComponent<TQuery>(QStringLiteral("QueryTool")); }

Currency TDModuleTodayCash::SumOfDay(const QString& sql, int firstShopID, int lastShopID, TDateTime date,
                                     int costType) {
  TQuery& q = *QueryTool;
  TTodayCashCloser closer(q);
  q.Close();
  q.SetSQLText(sql);
  q.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(firstShopID);
  q.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(lastShopID);
  q.ParamByName(QStringLiteral("DATE")).SetAsDate(std::floor(date));
  // Only the SQL of GetCostTotalOfDay has this parameter; 0 can stand for "none" because the
  // directions are +1 and -1.
  if (costType != 0) q.ParamByName(QStringLiteral("COSTTYPE")).SetAsInteger(costType);
  q.Open();
  TField& f = q.Fields(0);
  // SUM gives NULL when no row matches, which counts as zero.
  return f.IsNull() ? Currency() : f.AsCurrency();
}

Currency TDModuleTodayCash::GetCashSalesOfDay(int firstShopID, int lastShopID, TDateTime date) {
  return SumOfDay(QStringLiteral("SELECT SUM(R.CashSales) AS CashSales FROM \"Slip_R.db\" R\r\n"
                                 "WHERE R.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND R.\"Date\"=:DATE"),
                  firstShopID, lastShopID, date);
}

Currency TDModuleTodayCash::GetCostBalanceOfDay(int firstShopID, int lastShopID, TDateTime date) {
  // CostType carries the sign: income 5000 and expense 1200 give 3800.
  return SumOfDay(QStringLiteral("SELECT SUM(C.CostType*C.Price) AS Balance FROM \"Cost.db\" C\r\n"
                                 "WHERE C.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND C.\"Date\"=:DATE"),
                  firstShopID, lastShopID, date);
}

Currency TDModuleTodayCash::GetCostTotalOfDay(int firstShopID, int lastShopID, int costType, TDateTime date) {
  return SumOfDay(QStringLiteral("SELECT SUM(C.Price) AS Total FROM \"Cost.db\" C\r\n"
                                 "WHERE C.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND C.\"Date\"=:DATE "
                                 "AND C.CostType=:COSTTYPE"),
                  firstShopID, lastShopID, date, costType);
}

TTodayMoneyCount TDModuleTodayCash::LoadCoinCountOfDay(int firstShopID, int lastShopID, TDateTime date) {
  TTodayMoneyCount count;
  QString sql = QStringLiteral("SELECT ");
  for (int i = 0; i <= 10; ++i) {
    // Two digits with a leading zero: 1 gives CoinType_01, 10 gives CoinType_10. The columns stand
    // in index order, so the loop below can read them by position.
    const QString field = QStringLiteral("CoinType_%1").arg(i, 2, 10, QLatin1Char('0'));
    if (i > 0) sql += u',';
    sql += QStringLiteral("SUM(N.%1) AS %1").arg(field);
  }
  sql += QStringLiteral(" FROM \"Coin_Cnt.db\" N\r\nWHERE N.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND N.\"Date\"=:DATE");
  TQuery& q = *QueryTool;
  TTodayCashCloser closer(q);
  q.Close();
  q.SetSQLText(sql);
  q.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(firstShopID);
  q.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(lastShopID);
  q.ParamByName(QStringLiteral("DATE")).SetAsDate(std::floor(date));
  q.Open();
  for (int i = 0; i <= 10; ++i) {
    TField& f = q.Fields(i);
    count.Counts[static_cast<size_t>(i)] = f.IsNull() ? 0 : f.AsInteger();
  }
  return count;
}

TDModuleTodayCash* GetDModuleTodayCash() { return GetDataModuleInstance<TDModuleTodayCash>(); }
