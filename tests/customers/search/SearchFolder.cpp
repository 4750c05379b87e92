/*
 * Builds the data folder that the customer search tests run against and writes their rows. The
 * constructor fixes the clock, creates the extra tables, adds the columns the search needs and
 * then fills the masters, keeping pointers to them for tests to put into search options. Customers
 * and slips are joined by a text key of shop and number, such as "1-2", which both row helpers
 * build in the same way. The fixed clock is shared state outside the object, so the destructor
 * gives it back.
 */
#include "SearchFolder.h"

#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "database/DModuleNew.h"

namespace vesmar::test {

TSearchFolder::TSearchFolder() {
  // A TDateTime counts days, so adding 0.5 makes the fixed time noon of SearchToday.
  TVesmarClock::SetFixedNow(SearchToday + 0.5);
  TDModuleNew creator(DataFolder(), [](const QString&) {}, {7, 1});
  for (const char* table : {"Ser_Res.db", "Reserved.db", "Customer_Next.db", "DM_List.db", "Act_DM.db", "DMType.db",
                            "Customer_Relation.db", "Customer_Tech.db", "Customer_Category.db"})
    creator.CreateTableIfMissing(QString::fromLatin1(table));
  // Columns that later upgrade steps add to these tables.
  const auto addColumn = [this](const char* table, const char* column, const char* type) {
    // Column names are compared without regard to case, as SQL does, and the lambda returns before
    // ALTER TABLE if the column exists, because adding it again would fail.
    for (const TDbColumnInfo& c : Session().Columns(QString::fromLatin1(table)))
      if (c.Name.compare(QString::fromLatin1(column), Qt::CaseInsensitive) == 0) return;
    Session().ExecSql(QStringLiteral("ALTER TABLE \"%1\" ADD %2 %3").arg(table, column, type));
  };
  addColumn("Reserved.db", "CustomerShopID", "SMALLINT");
  addColumn("Reserved.db", "CustomerKey", "CHAR(20)");
  addColumn("DM_List.db", "CustomerShopID", "SMALLINT");
  Shop1 = AddShop(1, QStringLiteral("銀座店"));
  Shop2 = AddShop(2, QStringLiteral("新宿店"));
  Cut = AddVisitType(1, QStringLiteral("カット"));
  Color = AddVisitType(2, QStringLiteral("カラー"));
  AddCustomerType(1, QStringLiteral("新規"));
  AddCustomerType(2, QStringLiteral("再来"));
  Staff3 = AddStaff(3, QStringLiteral("山田"), QStringLiteral("花子"));
  Staff5 = AddStaff(5, QStringLiteral("佐藤"), QStringLiteral("次郎"));
  Category7 = TVesmarCategory::NewWithID(7, QStringLiteral("カラー")).release();
  TechCategoryList->AddItem(Category7, false);
}

TSearchFolder::~TSearchFolder() {
  ResetDataModules();
  TVesmarClock::ClearFixedNow();
}

void TSearchFolder::AddCustomer(int shopID, int id, int introducedShop, int introducedID, const QString& memo,
                                int sexuality) const {
  // The stored Birthday 16 is 1900-01-15, the value that stands for no birthday. An introducer of
  // 0 and an empty memo are stored as NULL, so they match neither IntroducedCustomerID>0 nor a
  // LIKE.
  Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, CustomerKey, FamilyName, FirstName, Sexuality, "
                      "Birthday, IntroducedShopID, IntroducedCustomerID, Memo) VALUES (?, ?, ?, '客', ?, ?, 16, ?, ?, ?)"),
       {shopID, id, QStringLiteral("%1-%2").arg(shopID).arg(id), QString::number(id), sexuality,
        introducedShop ? QVariant(introducedShop) : QVariant(), introducedID ? QVariant(introducedID) : QVariant(),
        memo.isEmpty() ? QVariant() : QVariant(memo)});
}

void TSearchFolder::AddSlip(const SearchSlip& s) const {
  const QString key = QStringLiteral("%1-%2").arg(s.CustomerShopID).arg(s.CustomerID);
  const bool walkIn = s.CustomerID == 0;
  // OR IGNORE leaves an existing slip row alone where a unique key is already taken, while the
  // Slip_V insert below is plain and reports such a clash. Customer number 0 sets IsShopCustomer.
  Exec(QStringLiteral("INSERT OR IGNORE INTO Slip (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, IsShopCustomer, "
                      "CustomerKey, TaxType, TaxRate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
       {s.ShopID, s.SlipID, s.Date, s.CustomerShopID, s.CustomerID, walkIn ? 1 : 0, key, s.TaxType, s.TaxRate});
  Exec(QStringLiteral("INSERT OR IGNORE INTO Slip_R (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, IsShopCustomer, "
                      "CustomerKey, IsClaim, StaffID, NamedStaffID, TaxType, TaxRate, TechSalesWithoutTax, "
                      "ItemSalesWithoutTax, CustomerTypeID, Status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
       {s.ShopID, s.SlipID, s.Date, s.CustomerShopID, s.CustomerID, walkIn ? 1 : 0, key, s.IsClaim ? 1 : 0, s.StaffID,
        s.NamedStaffID, s.TaxType, s.TaxRate, s.TechSales, s.ItemSales, s.CustomerTypeID});
  Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, Status, \"Date\", CustomerShopID, CustomerID, "
                      "IsShopCustomer, CustomerKey, IsClaim, StaffID, NamedStaffID, TechSalesWithoutTax, "
                      "ItemSalesWithoutTax, CustomerTypeID) VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
       {s.ShopID, s.SlipID, s.VisitTypeID, s.Date, s.CustomerShopID, s.CustomerID, walkIn ? 1 : 0, key,
        s.IsClaim ? 1 : 0, s.StaffID, s.NamedStaffID, s.TechSales, s.ItemSales, s.CustomerTypeID});
}

}  // namespace vesmar::test
