/*
 * Prepares a database for the month sheets and fills it through plain SQL inserts, so a test knows
 * every figure that a sheet should add up. SetUp has to run first, since the builders insert into
 * tables it creates and refer to the visit type it registers. AddSlip writes one TSlip to two
 * tables so that both carry the same sales and flags. The other builders insert a single row each
 * and leave the slip's stored totals alone. RowCells reads a finished grid row back for
 * comparison.
 */
#pragma once
// The month-by-month sheets' folder: the shop-report installation with the slip, customer,
// time-card, stock, cycle and target tables, visit type 1 as the first of the master list,
// and builders for a settled slip (its summary row and its visit row), a customer, a
// technique line, a stock movement and a time card.

#include "core/model/MenuClasses.h"
#include "database/DModuleUpgrade.h"
#include "shopreports/ShopReportFixture.h"
#include "ui/controls/StringGrid.h"

#include <QStringList>
#include <QVariant>

namespace vesmar::test {

class MonthSheetFixture : public ShopReportFixture {
 protected:
  void SetUp() override {
    ShopReportFixture::SetUp();
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    // A table that can't be made ends SetUp here, before the upgrade and the visit type;
    // GoogleTest then skips the test body but still calls TearDown.
    for (const char* t : {"Slip_R.db", "Slip_T.db", "Slip_Ap.db", "Slip_W.db", "Stock.db", "D_Staff.db", "Customer.db",
                          "Cycle.db", "Target.db"})
      ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
    // The later fields of the tables (the targets' tax) come with the upgrade steps.
    TDModuleUpgrade upgrade(Environment->DatabaseDir, [](const QString&) {}, {3, 0});
    upgrade.RunAllUpgradeSteps();
    // Comes after creation and upgrade, so that rows either of them put into Cycle are gone too.
    Exec(QStringLiteral("DELETE FROM Cycle"));
    // The ID must stay 1, because AddSlip and AddTechLine write VisitTypeID 1 as a literal.
    VisitTypeList->AddItem(TVisitType::NewWithID(1, QStringLiteral("カット")).release(), false);
  }
  void TearDown() override {
    VisitTypeList->Clear();
    ShopReportFixture::TearDown();
  }

  // With only the first four fields given, a slip has one technique, no sales and no claim.
  struct TSlip {
    int Shop, Slip;
    TDateTime Date;
    int Customer;  // of the slip's shop; 0 the anonymous customer
    int CustomerType = 2;
    double Tech = 0, Item = 0;
    int TechCount = 1;
    bool Claim = false, ShopCustomer = false;
    int Sex = 1;
    int Introduced = 0;
    std::vector<int> Large = {};  // large technique categories with a line
  };
  // Staff 1 serves each slip with no named staff, at tax type 1 and rate 0.1. The total is
  // derived: Tech 3000 and Item 500 store 3500.
  void AddSlip(const TSlip& s) {
    QStringList names{QStringLiteral("ShopID"), QStringLiteral("SlipID"), QStringLiteral("\"Date\""),
                      QStringLiteral("CustomerShopID"), QStringLiteral("CustomerID"), QStringLiteral("CustomerTypeID"),
                      QStringLiteral("StaffID"), QStringLiteral("NamedStaffID"), QStringLiteral("TechCount"),
                      QStringLiteral("TechSalesWithoutTax"), QStringLiteral("ItemSalesWithoutTax"),
                      QStringLiteral("TotalSalesWithoutTax"), QStringLiteral("Tax"), QStringLiteral("IsClaim"),
                      QStringLiteral("IsShopCustomer"), QStringLiteral("Sexuality"), QStringLiteral("IntroducedType"),
                      QStringLiteral("TaxType"), QStringLiteral("TaxRate")};
    // Must keep the order of names, as values are bound by position.
    QVariantList values{s.Shop,      s.Slip,       s.Date, s.Shop,           s.Customer,           s.CustomerType,
                        1,           0,            s.TechCount, s.Tech,      s.Item,               s.Tech + s.Item,
                        0,           s.Claim ? 1 : 0, s.ShopCustomer ? 1 : 0, s.Sex, s.Introduced, 1,    0.1};
    // The number is padded to two digits: 3 sets LargeTechCategory_03.
    for (int large : s.Large) {
      names << QStringLiteral("LargeTechCategory_%1").arg(large, 2, 10, QLatin1Char('0'));
      values << 1;
    }
    // Built after the loop above, since each large category adds a placeholder: 19 fixed fields
    // and two categories need 21.
    QStringList marks;
    for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
    Exec(QStringLiteral("INSERT INTO Slip_R (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')), values);
    // The slip's whole sales go to visit type 1.
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, "
                        "StaffID, CustomerTypeID, IsClaim, IsShopCustomer, TechSalesWithoutTax, ItemSalesWithoutTax) "
                        "VALUES (?, ?, 1, ?, ?, ?, 1, ?, ?, ?, ?, ?)"),
         {s.Shop, s.Slip, s.Date, s.Shop, s.Customer, s.CustomerType, s.Claim ? 1 : 0, s.ShopCustomer ? 1 : 0, s.Tech,
          s.Item});
  }
  void AddCustomer(int shop, int id) {
    Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName) VALUES (?, ?, ?, ?)"),
         {shop, id, QStringLiteral("顧客"), QString::number(id)});
  }
  // Price and both sales fields get the same amount, as discount and tax are 0. LargeCategoryID
  // stays 1 whatever the category.
  void AddTechLine(int shop, int slip, int no, TDateTime date, int category, double sales = 1000) {
    Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, \"No\", \"Date\", CategoryID, LargeCategoryID, "
                        "VisitTypeID, TechID, Price, Off, SalesWithoutTax, Tax, SalesWithTax, StaffID) "
                        "VALUES (?, ?, ?, ?, ?, 1, 1, 1, ?, 0, ?, 0, ?, 1)"),
         {shop, slip, no, date, category, sales, sales, sales});
  }
  // totalOut is stored as given, not computed from the OutCount of 1.
  void AddStock(int shop, int stockID, TDateTime date, double totalOut, int outKind = 0, bool ignore = false) {
    Exec(QStringLiteral("INSERT INTO Stock (ShopID, StockID, ItemID, \"Date\", OutCount, TotalOut, OutKind, "
                        "IgnoreTotal) VALUES (?, ?, 1, ?, 1, ?, ?, ?)"),
         {shop, stockID, date, totalOut, outKind, ignore ? 1 : 0});
  }
  void AddTimeCard(int shop, int staff, TDateTime date, int shift = 0) {
    Exec(QStringLiteral("INSERT INTO D_Staff (ShopID, StaffID, \"Date\", Shift) VALUES (?, ?, ?, ?)"),
         {shop, staff, date, shift});
  }

  // The cells of a grid row from column 1.
  static QStringList RowCells(const TStringGrid* grid, int row) {
    QStringList cells;
    for (int c = 1; c < grid->ColCount(); ++c) cells << grid->Cells(c, row);
    return cells;
  }
};

}  // namespace vesmar::test
