#pragma once
// The reservation test folder plus the day-record and cash-book tables, with small writers
// of slip headers, cash-book rows and money counts. Header-only: the data-module and the
// page test sets share it.

#include "frontdesk/reserve/ReserveTestFolder.h"

#include "platform/rtl/DateUtils.h"

namespace vesmar::test {

struct TTodaySlipRow {
  int Shop = 1;
  int SlipID = 0;
  TDateTime Date = 0;
  double Tech = 0, Item = 0, Total = 0, Tax = 0, TotalWithTax = 0;
  double Cash = 0, Card = 0;
  int TechCount = 0, ItemCount = 0;
  QVariant TaxType = 1, TaxRate = 0.1;
  bool Claim = false;
};

class TTodayTestFolder : public TReserveTestFolder {
 public:
  explicit TTodayTestFolder(const QString& moreIni = QString()) : TReserveTestFolder(moreIni) {
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* table : {"D_Shop.db", "D_Staff.db", "D_Visit.db", "Cost.db", "Coin_Cnt.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
  }

  // A settled slip: its header row and its row in the slip list.
  void AddSlip(const TTodaySlipRow& r) {
    Session().ExecNative(
        QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", TechSalesWithoutTax, ItemSalesWithoutTax, "
                       "TotalSalesWithoutTax, Tax, TotalSalesWithTax, CashSales, CardSales, TechCount, ItemCount, "
                       "TaxType, TaxRate, IsClaim) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {r.Shop, r.SlipID, r.Date, r.Tech, r.Item, r.Total, r.Tax, r.TotalWithTax, r.Cash, r.Card, r.TechCount,
         r.ItemCount, r.TaxType, r.TaxRate, r.Claim ? 1 : 0});
    Session().ExecNative(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, \"Date\") VALUES (?,?,?)"),
                         {r.Shop, r.SlipID, r.Date});
  }
  void AddCost(int shop, int serial, TDateTime date, int costType, double price) {
    Session().ExecNative(
        QStringLiteral("INSERT INTO Cost (ShopID, SerialNo, CostType, \"Date\", Price) VALUES (?,?,?,?,?)"),
        {shop, serial, costType, date, price});
  }
  // The count of 1000-yen notes and 100-yen coins of the day.
  void SetMoneyCount(int shop, TDateTime date, int thousands, int hundreds) {
    Session().ExecNative(QStringLiteral("DELETE FROM Coin_Cnt WHERE ShopID=? AND \"Date\"=?"), {shop, date});
    Session().ExecNative(
        QStringLiteral("INSERT INTO Coin_Cnt (ShopID, \"Date\", CoinType_05, CoinType_07) VALUES (?,?,?,?)"),
        {shop, date, hundreds, thousands});
  }
};

}  // namespace vesmar::test
