#pragma once
// The shop-report installation with the slip tables of the later chains' sheets: settled
// slips of "Slip_R.db", retail lines of "Slip_AP.db" and typed visits of "Slip_V.db", each
// added as one row of a table in the test.

#include "shopreports/ShopReportFixture.h"
#include "ui/controls/StringGrid.h"

#include <algorithm>

namespace vesmar::test {

// One settled slip of "Slip_R.db".
struct TSlipRow {
  int Shop, Slip;
  TDateTime Date;
  int Staff;
  double Tech = 0, Item = 0;
  int TechCount = 0, ItemCount = 0;
  int Named = 0, Introduced = 0, Reason = 0;
  bool Claim = false;
  QString Key = QString();
  int CustomerType = 2;
  bool ShopCustomer = false;
};

class SlipRowFixture : public ShopReportFixture {
 protected:
  void SetUp() override {
    ShopReportFixture::SetUp();
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip_R.db", "Slip_Ap.db"}) ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
  }
  void AddSlip(const TSlipRow& s) {
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", StaffID, NamedStaffID, IntroducedStaffID, "
                        "TechSalesWithoutTax, ItemSalesWithoutTax, TotalSalesWithoutTax, TechCount, ItemCount, IsClaim, "
                        "IsShopCustomer, ReasonID, CustomerTypeID, CustomerKey) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {s.Shop, s.Slip, s.Date, s.Staff, s.Named, s.Introduced, s.Tech, s.Item, s.Tech + s.Item, s.TechCount,
          s.ItemCount, s.Claim ? 1 : 0, s.ShopCustomer ? 1 : 0, s.Reason, s.CustomerType,
          s.Key.isEmpty() ? QVariant() : QVariant(s.Key)});
  }
  void AddRetailLine(int shop, int slip, TDateTime date, int staff, int itemType, double sales) {
    Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, StaffID, ApSales, \"Date\") VALUES (?, ?, ?, ?, ?, ?)"),
         {shop, slip, itemType, staff, sales, date});
  }
  // A visit of "Slip_V.db" of visit type 1 with its customer type.
  void AddTypedVisit(int shop, int slip, TDateTime date, int customer, int staff, int customerType) {
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, "
                        "StaffID, CustomerTypeID, IsClaim, IsShopCustomer) VALUES (?, ?, 1, ?, 1, ?, ?, ?, 0, 0)"),
         {shop, slip, date, customer, staff, customerType});
  }
  // The page, kept for the end of the test once however often it is asked for.
  template <class T>
  T* KeepOnce(T* page) {
    if (std::find(Pages.begin(), Pages.end(), page) == Pages.end()) Keep(page);
    return page;
  }
  static QStringList Rows(const TStringGrid* grid) {
    QStringList rows;
    for (int r = 0; r < grid->RowCount(); ++r) rows << grid->Rows(r).join(u'|');
    return rows;
  }
};

}  // namespace vesmar::test
