#pragma once
// A settled slip's summary row ("Slip_R.db") as the shop daily total tests write it: the
// payments, tax, sales and counts that its figures read. TotalSalesWithoutTax is technique +
// retail, TotalSalesWithTax that plus the tax; PayMethod is 1 when the card paid anything.

#include "platform/rtl/DateUtils.h"

#include <QString>
#include <QVariant>

namespace vesmar::test {

struct TShopDailySlipRow {
  int Shop, Slip;
  TDateTime Date;
  long long Cash = 0, Card = 0, Gift = 0, Tax = 0;
  double Rate = 0.1;
  long long Tech = 0, Item = 0;  // sales without tax
  int TechCount = 0, ItemCount = 0, CustomerType = 2;
  bool Claim = false;
  TDateTime Next = 0;
};

// exec(sql, values) runs a statement in SQLite's own dialect on the data folder.
template <class Exec>
void InsertShopDailySlip(const Exec& exec, const TShopDailySlipRow& s) {
  exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CashSales, CardSales, SpecialOff, Tax, "
                      "TaxRate, TechSalesWithoutTax, ItemSalesWithoutTax, TotalSalesWithoutTax, TotalSalesWithTax, "
                      "TechCount, ItemCount, CustomerTypeID, IsClaim, PayMethod, NextDate, IsShopCustomer) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
       QVariantList{s.Shop, s.Slip, s.Date, s.Cash, s.Card, s.Gift, s.Tax, s.Rate, s.Tech, s.Item, s.Tech + s.Item,
                    s.Tech + s.Item + s.Tax, s.TechCount, s.ItemCount, s.CustomerType, s.Claim ? 1 : 0,
                    s.Card > 0 ? 1 : 0, s.Next > 0 ? QVariant(s.Next) : QVariant()});
}

}  // namespace vesmar::test
