#pragma once
// The shop-report fixture with the slip tables the chains' sheets read (visits with their
// slip rows, technique, retail and approach lines, customers, categories, day records) and
// small writers for them. Shop 1 is the PC's shop; staff are added to the master table, the
// program's staff lists and their shop's lists alike.

#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "reports/VesmarAnalyzes.h"
#include "shopreports/ShopReportFixture.h"

namespace vesmar::test {

class ChainSheetFixture : public ShopReportFixture {
 protected:
  void SetUp() override {
    ShopReportFixture::SetUp();
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip_R.db", "Slip_T.db", "Slip_I.db", "Slip_Ap.db", "Customer.db", "Cate_T.db",
                          "D_Visit.db", "Ana_LC.db", "Slip_C.db", "Slip_W.db"})
      ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
    Exec(QStringLiteral("DELETE FROM Customer"));
  }
  void TearDown() override {
    ResetDataModules();
    if (LargeCategoryAnalyzeItemList) LargeCategoryAnalyzeItemList->Clear();
    for (TVesmarCategoryList* list : {TechCategoryList, ItemCategoryList})
      if (list) list->Clear();
    if (VisitTypeList) VisitTypeList->Clear();
    ShopReportFixture::TearDown();
  }

  // An active staff member of the shop, in the master and the program's lists.
  void AddStaff(int id, int shop, const QString& family, const QString& first) {
    AddStaffRow(id, shop, 0, family, first);
    auto staff = TStaff::NewWithID(id, QString());
    staff->FamilyName = family;
    staff->FirstName = first;
    if (TShop* s = ShopList->FindByID(shop)) {
      staff->SetShop(s);
      s->StaffList()->Add(staff.get());
      s->ActiveStaffList()->Add(staff.get());
    }
    ActiveStaffList->Add(staff.get());
    AllStaffList->Add(std::move(staff));
  }

  struct TSlip {
    int Shop = 1, Slip = 0, VisitType = 1;
    TDateTime Date = 0;
    int Customer = 0, Staff = 0;
    QVariant Named = {}, CustomerType = 2, LastStaff = {};
    int Tech = 0, Item = 0;
    int Sex = 1;
    bool Claim = false, ShopCustomer = false;
    int TechPointOff = 0, ItemPointOff = 0;
  };
  // The visit row with its slip row (one visit type per slip unless a second row is added
  // with the same slip number and withSlipRow false).
  void AddSlip(const TSlip& s, bool withSlipRow = true) {
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, "
                        "StaffID, NamedStaffID, CustomerTypeID, LastStaffID, IsClaim, IsShopCustomer, "
                        "TechSalesWithoutTax, ItemSalesWithoutTax, TechPointOff, ItemPointOff, Sexuality) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {s.Shop, s.Slip, s.VisitType, s.Date, s.Shop, s.Customer, s.Staff, s.Named, s.CustomerType, s.LastStaff,
          s.Claim ? 1 : 0, s.ShopCustomer ? 1 : 0, s.Tech, s.Item, s.TechPointOff, s.ItemPointOff, s.Sex});
    if (!withSlipRow) return;
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, StaffID, "
                        "CustomerTypeID, IsClaim, IsShopCustomer, Sexuality, TechSalesWithoutTax, "
                        "ItemSalesWithoutTax, TotalSalesWithoutTax) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {s.Shop, s.Slip, s.Date, s.Shop, s.Customer, s.Staff, s.CustomerType, s.Claim ? 1 : 0,
          s.ShopCustomer ? 1 : 0, s.Sex, s.Tech, s.Item, s.Tech + s.Item});
  }
  // The line's large category is its category's number.
  void AddTechLine(int shop, int slip, int no, TDateTime date, int staff, int category, int sales, int price = 0,
                   int visitType = 1) {
    Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, VisitTypeID, \"Date\", StaffID, CategoryID, "
                        "LargeCategoryID, SalesWithoutTax, Price) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {shop, slip, no, visitType, date, staff, category, category, sales, price ? price : sales});
  }
  void AddItemLine(int shop, int slip, int no, TDateTime date, int staff, int category, int count, int sales,
                   int visitType = 2, int totalPrice = 0) {
    Exec(QStringLiteral("INSERT INTO Slip_I (ShopID, SlipID, No, VisitTypeID, \"Date\", StaffID, CategoryID, "
                        "\"Count\", SalesWithoutTax, TotalPrice) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {shop, slip, no, visitType, date, staff, category, count, sales, totalPrice ? totalPrice : sales});
  }
  void AddApproach(int shop, int slip, int itemType, int visitType, int category, int staff, int count, int sales,
                   TDateTime date) {
    Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, MenuID, VisitTypeID, CategoryID, StaffID, "
                        "ApCount, ApSales, \"Date\") VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?)"),
         {shop, slip, itemType, visitType, category, staff, count, sales, date});
  }
  void AddCustomer(int shop, int id, const QString& family, QVariant birthday = {}, int introducedType = 0) {
    Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName, Sexuality, Birthday, "
                        "IntroducedType) VALUES (?, ?, ?, '様', 1, ?, ?)"),
         {shop, id, family, birthday, introducedType});
  }
  // A technique (or retail) category of the program's lists.
  static TVesmarCategory* AddCategory(TVesmarCategoryList* list, int id, const QString& caption) {
    auto category = TVesmarCategory::NewWithID(id, caption);
    TVesmarCategory* raw = category.get();
    list->Add(std::move(category));
    return raw;
  }
};

}  // namespace vesmar::test
