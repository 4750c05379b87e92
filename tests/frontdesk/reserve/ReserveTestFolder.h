#pragma once
// A program folder with its main INI and a data folder holding the reservation, plan, slip
// and customer tables, the settings started on it; small builders for the master records
// (kept in the global lists until the folder ends). Header-only: the reservation and the
// staff-plan test sets share it.

#include "support/Installation.h"
#include "support/TestSupport.h"

#include "core/model/CustomerClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "database/DModuleNew.h"
#include "database/DModuleUpgrade.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Currency.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace vesmar::test {

inline void ReserveTestEmptyMasters() {
  if (ShopCustomer) {
    ShopCustomer->Shop = nullptr;
    ShopCustomer->CustomerType = nullptr;
  }
  CurrentShop = nullptr;
  ClearStaffRegistrations();  // the staff lists per visit type point at the staff
  ShopStaffList->Clear();
  ShopList->Clear();
  AllStaffList->Clear();
  WorkList->Clear();
  ClaimList->Clear();
  ClearMenuMasterLists();
  ClearCustomerMasterLists();
}

class TReserveTestFolder {
 public:
  // Vesmar_J.ini with [General] ShopID=1 and the given lines; with a given folder (a child
  // process on its parent's folder) only the settings are started.
  explicit TReserveTestFolder(const QString& moreIni = QString(), const QString& existingFolder = QString()) {
    ReserveTestEmptyMasters();
    SetRemoteSessionProbe([] { return false; });
    if (existingFolder.isEmpty()) {
      FTemp = std::make_unique<TempFolder>();
      FPath = FTemp->Path();
      WriteInstallation(FPath, QStringLiteral("[General]\nCompanyID=7\nShopID=1\n") + moreIni);
    } else {
      FPath = existingFolder;
    }
    LoadInstallationSettings(FPath);
    InitShopCustomer();
    if (existingFolder.isEmpty()) {
      TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
      for (const char* table :
           {"Reserved.db", "Resev_Mn.db", "Resev_V.db", "Staff_Rs.db", "Resev_Gr.db", "Schedule_Staff.db", "Slip.db",
            "Slip_R.db", "Slip_V.db", "Slip_T.db", "Slip_I.db", "Slip_C.db", "Slip_Ap.db", "Slip_W.db", "Slip_TD.db",
            "Slip_Ms.db", "Slip_Log.db", "Customer.db", "Customer_Next.db", "Customer_Prepaid.db", "Cust_Pt.db",
            "Customer_Category.db", "Customer_Tech.db", "Customer_DeadAddress.db", "Customer_Relation.db"})
        creator.CreateTableIfMissing(QString::fromLatin1(table));
      // The columns later versions added (StaffID, GroupID, CustomerKey, SourceSlipID ...).
      TDModuleUpgrade upgrade(Environment->DatabaseDir, [](const QString&) {}, {1, 0});
      upgrade.RunAllUpgradeSteps();
    }
    AddShop(1, QStringLiteral("本店"));
  }
  ~TReserveTestFolder() {
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
    ReserveTestEmptyMasters();
    SetRemoteSessionProbe(nullptr);
  }
  TReserveTestFolder(const TReserveTestFolder&) = delete;
  TReserveTestFolder& operator=(const TReserveTestFolder&) = delete;

  const QString& Path() const { return FPath; }
  TDbSession& Session() const { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  QVariant Value(const QString& sql, const QVariantList& params = {}) const {
    return Session().SelectValue(sql, params);
  }

  TShop* AddShop(int id, const QString& caption) {
    TShop* raw = TShop::NewWithID(id, caption).release();
    ShopList->AddItem(raw, false);
    if (!CurrentShop) {
      CurrentShop = raw;
      ShopCustomer->Shop = raw;
    }
    return raw;
  }
  TVisitType* AddVisitType(int id, const QString& caption) {
    TVisitType* raw = TVisitType::NewWithID(id, caption).release();
    VisitTypeList->AddItem(raw, false);
    ShopVisitTypeList->AddItem(raw, false);
    return raw;
  }
  TStaff* AddStaff(int id, const QString& family, const QString& first, TVisitType* serves = nullptr) {
    TStaff* raw = TStaff::NewWithID(id, QString()).release();
    raw->FamilyName = family;
    raw->FirstName = first;
    raw->SetShop(CurrentShop);
    if (serves) raw->VisitTypes()->Add(serves);
    AllStaffList->AddItem(raw, false);
    ShopStaffList->AddItem(raw, false);
    return raw;
  }
  TVesmarCategory* AddCategory(int id, const QString& caption, TVisitType* visitType) {
    auto category = TVesmarCategory::NewWithVisitType(visitType);
    category->SetID(id);
    category->SetCaption(caption);
    TVesmarCategory* raw = category.release();
    TechCategoryList->AddItem(raw, false);
    return raw;
  }
  TVesmarMenuItem* AddMenu(int id, const QString& caption, TVesmarCategory* category, int minutes) {
    TVesmarMenuItem* raw = TVesmarMenuItem::NewWithKind(0).release();
    raw->SetID(id);
    raw->SetCaption(caption);
    raw->Price = Currency(3000);
    raw->Minutes = minutes;
    raw->SetCategory(category);
    AllTechMenuList->AddItem(raw, false);
    return raw;
  }

 private:
  std::unique_ptr<TempFolder> FTemp;
  QString FPath;
};

}  // namespace vesmar::test
