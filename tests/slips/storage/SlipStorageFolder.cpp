/*
 * Gives a slip storage test a program folder to run on and clears the global state around it. The
 * constructor empties the master lists, writes an installation or adopts an existing one, starts
 * the settings from it and creates the tables in a new folder. The Add methods then fill the
 * global lists that slips point into. Those lists, Environment and ShopCustomer are shared by the
 * whole process, so two of these objects must not be alive at once.
 */
#include "SlipStorageFolder.h"
#include "support/Installation.h"

#include "core/model/CustomerMasters.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "database/DModuleNew.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Currency.h"

#include <QDir>

namespace vesmar::test {
namespace {

// Runs at both ends of a folder's life; at the first one ShopCustomer may still be null.
void SlipStorageEmptyMasters() {
  if (ShopCustomer) {
    // These point at records in the lists cleared below, so they are let go before the records
    // are.
    ShopCustomer->Shop = nullptr;
    ShopCustomer->CustomerType = nullptr;
  }
  CurrentShop = nullptr;
  ShopList->Clear();
  ClearStaffRegistrations();  // refers to the staff records
  AllStaffList->Clear();
  WorkList->Clear();
  ExtractedCustomers->Clear();
  ClaimList->Clear();
  TechDetailMaster->ClearCategories();
  TechMemoList->Clear();
  ClearMenuMasterLists();
  ClearCustomerMasterLists();
}

// A leading underscore marks the in-shop set, the same name without it the settled one.
const char* const SlipStorageTables[] = {
    "Slip.db",   "Slip_R.db",   "Slip_V.db",  "Slip_T.db",   "Slip_I.db",   "Slip_C.db",   "Slip_Ap.db",
    "Slip_W.db", "Slip_TD.db",  "Slip_Ms.db", "_Slip.db",    "_Slip_R.db",  "_Slip_V.db",  "_Slip_T.db",
    "_Slip_I.db", "_Slip_C.db", "_Slip_Ap.db", "_Slip_W.db", "_Slip_TD.db", "_Slip_Ms.db", "Slip_Log.db",
    "Customer.db", "Customer_Prepaid.db", "Customer_Next.db", "Cust_Pt.db",
    "Customer_Category.db", "Customer_Tech.db", "Customer_DeadAddress.db", "Customer_Relation.db"};

}  // namespace

TSlipStorageFolder::TSlipStorageFolder(const QString& moreIni, const QString& existingFolder) {
  SlipStorageEmptyMasters();
  SetRemoteSessionProbe([] { return false; });
  if (existingFolder.isEmpty()) {
    FTemp = std::make_unique<TempFolder>();
    FPath = FTemp->Path();
    // moreIni follows ShopID=1 directly, so lines before its first section header still belong to
    // [General].
    WriteInstallation(FPath, QStringLiteral("[General]\nCompanyID=7\nShopID=1\n") + moreIni);
  } else {
    FPath = existingFolder;
  }
  // Must come before DataFolder() is asked below, which reads Environment.
  LoadInstallationSettings(FPath);
  InitShopCustomer();
  if (existingFolder.isEmpty()) {
    TDModuleNew creator(DataFolder(), [](const QString&) {}, {7, 1});
    for (const char* table : SlipStorageTables) creator.CreateTableIfMissing(QString::fromLatin1(table));
  }
}

TSlipStorageFolder::~TSlipStorageFolder() {
  // Ending the slip module writes its logs to Environment->LogDir, so this comes before
  // FinalizeEnvironments(). FTemp is destroyed after this body, so the folder is still there for
  // them.
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  TDModuleCustom::SetDataFolderSettingsProvider({});
  FinalizeEnvironments();
  SlipStorageEmptyMasters();
  SetRemoteSessionProbe(nullptr);
}

QString TSlipStorageFolder::DataFolder() const { return Environment->DatabaseDir; }

TDbSession& TSlipStorageFolder::Session() const { return *TDbSession::ForFolder(DataFolder()); }

QVariant TSlipStorageFolder::Value(const QString& sql, const QVariantList& params) const {
  return Session().SelectValue(sql, params);
}

// The first shop added also becomes the current one; later ones only join the list.
TShop* TSlipStorageFolder::AddShop(int id, const QString& caption) {
  TShop* raw = TShop::NewWithID(id, caption).release();
  ShopList->AddItem(raw, false);
  if (!CurrentShop) {
    CurrentShop = raw;
    ShopCustomer->Shop = raw;
  }
  return raw;
}

TVisitType* TSlipStorageFolder::AddVisitType(int id, const QString& caption) {
  TVisitType* raw = TVisitType::NewWithID(id, caption).release();
  VisitTypeList->AddItem(raw, false);
  ShopVisitTypeList->AddItem(raw, false);
  return raw;
}

TCustomerType* TSlipStorageFolder::AddCustomerType(int id, const QString& caption) {
  TCustomerType* raw = TCustomerType::NewWithID(id, caption).release();
  CustomerTypeList->AddItem(raw, false);
  return raw;
}

TStaff* TSlipStorageFolder::AddStaff(int id, const QString& family, const QString& first) {
  TStaff* raw = TStaff::NewWithID(id, QString()).release();
  raw->FamilyName = family;
  raw->FirstName = first;
  AllStaffList->AddItem(raw, false);
  return raw;
}

// An itemType of 1 goes to the goods list, any other to the technique list; a price that cannot be
// read becomes zero.
TVesmarMenuItem* TSlipStorageFolder::AddMenu(int id, const QString& caption, const char* price, int itemType) {
  TVesmarMenuItem* raw = TVesmarMenuItem::NewWithKind(itemType).release();
  raw->SetID(id);
  raw->SetCaption(caption);
  raw->Price = StrToCurrDef(QString::fromLatin1(price), Currency());
  (itemType == 1 ? ItemMenuList : AllTechMenuList)->AddItem(raw, false);
  return raw;
}

}  // namespace vesmar::test
