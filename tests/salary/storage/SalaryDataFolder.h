/*
 * Builds a small installation in a temporary folder and takes it down again, so that tests run the
 * salary module on real tables. A test writes rows with AddSlip or Exec, prepares a project with
 * SetMonth, has the object from Module() collect scores into it and reads them with Item or
 * HasItem. Shops, staff and settings live in shared globals rather than in members, so two folders
 * must not be alive at once.
 */
#pragma once
// A data folder for the salary data module: the salary, slip, target and day tables made by
// the start-up maintenance, two shops, four active staff (1 and 2 in shop 1, 3 and 4 in
// shop 2) and a retired member 9, and helpers that write slips as the slip module stores
// them. The module is made on the first call of Module(), after the test has set its lists.

#include "salary/storage/VesmarSalaryDm.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/DModuleNew.h"
#include "database/TableCatalogue.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/DateUtils.h"
#include "support/Installation.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vesmar::test {

class TSalaryDataFolder {
 public:
  // The order matters: the settings are written before they are loaded, Db() takes its folder from
  // the environment, and the staff need their shops in ShopList. salaryIni lands under the
  // [Salary] heading, so it must consist of whole lines such as ForNelva=1, each with its line
  // break.
  explicit TSalaryDataFolder(const QString& salaryIni = QString()) {
    WriteInstallation(FTemp.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\nTaxType=1\n[Salary]\n") + salaryIni);
    LoadInstallationSettings(FTemp.Path());
    InitializeSalaryGlobals();
    for (const char* t : {"Salary_Project.db", "Salary_Slip.db", "Salary_Template.db", "Salary_TemplateRow.db",
                          "Salary_StaffDef.db", "Salary_Score.db", "Slip.db", "Slip_R.db", "Slip_V.db", "Slip_T.db",
                          "Slip_Ap.db", "Slip_W.db", "Slip_MS.db", "Target.db", "Staff_Manager.db", "D_Visit.db",
                          "D_Staff.db", "D_Staff_V.db", "D_Shop.db", "Shop.db", "Customer.db"})
      TDModuleNew::CreateCatalogueTable(Db(), *TTableCatalogue::FindTable(QString::fromLatin1(t)),
                                        TTableShape::Current);  // as the start-up's upgrade leaves it
    for (int id : {1, 2}) ShopList->AddItem(TShop::NewWithID(id, QStringLiteral("店%1").arg(id)).release(), false);
    for (int id : {1, 2, 3, 4, 9}) {
      auto staff = TStaff::New();
      staff->SetID(id);
      staff->FamilyName = QStringLiteral("担当");
      staff->FirstName = QString::number(id);
      staff->Active = id != 9;
      staff->SetShop(static_cast<TShop*>(ShopList->FindByID(id <= 2 || id == 9 ? 1 : 2)));
      TStaff* kept = staff.release();
      AllStaffList->AddItem(kept, false);
      // The same pointer goes into both lists; member 9 is left out here, so only Staff(9) still
      // finds him.
      if (kept->Active) ActiveStaffList->AddItem(kept, false);
    }
    VisitTypeList->AddItem(TVisitType::NewWithID(1, QStringLiteral("ヘア")).release(), false);
  }
  // The data module goes first, while the lists and settings it was made with still stand, and the
  // staff go before the shops they were given. FTemp is destroyed only after this body has run.
  ~TSalaryDataFolder() {
    ResetDataModules();
    FinalizeSalaryGlobals();
    ActiveStaffList->Clear();
    AllStaffList->Clear();
    ShopList->Clear();
    VisitTypeList->Clear();
    CloseInstallationSettings();
  }
  // A copy's destructor would empty the shared lists under the original, so copying is ruled out.
  TSalaryDataFolder(const TSalaryDataFolder&) = delete;
  TSalaryDataFolder& operator=(const TSalaryDataFolder&) = delete;

  const QString& Path() const { return FTemp.Path(); }
  TDModuleSalary* Module() { return GetDModuleSalary(); }
  TDbSession& Db() const { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  void Exec(const QString& sql, const QVariantList& values = {}) const { Db().ExecNative(sql, values); }
  QVariant Value(const QString& sql, const QVariantList& values = {}) const { return Db().SelectValue(sql, values); }
  TStaff* Staff(int id) const { return static_cast<TStaff*>(AllStaffList->FindByID(id)); }

  // One slip: its Slip, Slip_R and (for each visit type) Slip_V rows; the visit's sales
  // are the slip's.
  struct TSlip {
    int Shop = 1, Slip = 0;
    TDateTime Date = 0;
    // In the tests' data customer type 1 is new, 2 returning and 3 regular, so a slip is a
    // returning customer's by default.
    int Staff = 1, CustomerType = 2, Customer = 0;
    QVariant Named;
    double Tech = 0, Item = 0;
    bool Claim = false, ShopCustomer = false;
    int TaxType = 1;
    double TaxRate = 0.1;
    int Introduced = 0;
    int VisitType = 1;
  };
  // Writes one Slip_V row, that of s.VisitType; a slip with a second visit type needs a further
  // row through Exec. The caller picks the slip numbers and must set Date, whose default is 0.
  void AddSlip(const TSlip& s) const {
    Exec(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, \"Date\", TaxType, TaxRate) VALUES (?, ?, ?, ?, ?)"),
         {s.Shop, s.Slip, s.Date, s.TaxType, s.TaxRate});
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, CustomerTypeID, "
                        "StaffID, NamedStaffID, IsClaim, IsShopCustomer, TechSalesWithoutTax, ItemSalesWithoutTax, "
                        "TotalSalesWithoutTax, TaxType, TaxRate, IntroducedStaffID) "
                        "VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {s.Shop, s.Slip, s.Date, s.Customer, s.CustomerType, s.Staff, s.Named, s.Claim ? 1 : 0, s.ShopCustomer ? 1 : 0,
          s.Tech, s.Item, s.Tech + s.Item, s.TaxType, s.TaxRate, s.Introduced});
    // The visit type comes before the date here, unlike in Slip_R, and the customer's shop is a
    // literal 1 with no entry in the value list.
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, "
                        "CustomerTypeID, StaffID, NamedStaffID, IsClaim, IsShopCustomer, TechSalesWithoutTax, "
                        "ItemSalesWithoutTax, TaxType, TaxRate) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {s.Shop, s.Slip, s.VisitType, s.Date, s.Customer, s.CustomerType, s.Staff, s.Named, s.Claim ? 1 : 0,
          s.ShopCustomer ? 1 : 0, s.Tech, s.Item, s.TaxType, s.TaxRate});
  }

  // A project of the month whose score period is that calendar month.
  static void SetMonth(TVesmarSalaryProject& project, int year, int month) {
    project.Year = year;
    project.Month = month;
    project.ScoreYear = year;
    project.ScoreMonth = month;
    project.ScoreStartDate = EncodeDate(year, month, 1);
    project.ScoreEndDate = EndOfTheMonth(project.ScoreStartDate);
  }
  // The negative results tell the failures apart: -1 means the member has no score, -2 that the
  // score lacks the item. An expected 0 therefore also proves that the item exists.
  static long double Item(const TVesmarSalaryProject& project, int staffID, const QString& name) {
    const TQaScore* score = project.Scores()->FindByID(QString::number(staffID));
    if (!score) return -1;
    const TQaScoreItem* item = score->Items()->FindByName(name);
    return item ? item->Value : -2;
  }
  static bool HasItem(const TVesmarSalaryProject& project, int staffID, const QString& name) {
    const TQaScore* score = project.Scores()->FindByID(QString::number(staffID));
    return score && score->Items()->FindByName(name);
  }

 private:
  TempFolder FTemp;
};

}  // namespace vesmar::test
