/*
 * Builds the program-wide state that the customer tests run on and takes it down again. The
 * constructor writes or adopts a folder, loads the settings from it, fills the master lists and
 * then creates the tables; each step uses the one before, as DataFolder() reads the Environment.
 * The destructor closes the database before it empties the lists. Lists, settings and current shop
 * are globals, so one process can hold only one such folder at a time.
 */
#include "CustomerFolder.h"
#include "support/Installation.h"

#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "database/DModuleNew.h"
#include "platform/rtl/Cp932.h"

#include <QDir>

namespace vesmar::test {

namespace {

const char* const kCustomerFolderTables[] = {
    "Customer.db",          "Customer_Backup.db",      "Customer_Relation.db", "Customer_Tech.db",
    "Customer_Next.db",     "Customer_DeadAddress.db", "Customer_Category.db", "Customer_Prepaid.db",
    "Customer_Photo.db",    "Cust_Pt.db",              "Slip.db",              "Slip_R.db",
    "Cate_Count.db",        "Cate_Sales.db",           "Slip_T.db",            "Slip_I.db",
};

// The shops come first because CurrentShop is looked up among them. release() hands each new
// object over to its list.
void CustomerFolderMasters(int currentShop) {
  for (int id : {1, 2}) ShopList->Add(TShop::NewWithID(id, QStringLiteral("店%1").arg(id)).release());
  CurrentShop = ShopList->FindByID(currentShop);
  AreaList->Add(TNumberedObject::NewWithID(3, QStringLiteral("北区")).release());
  GenerationList->AddItem(UnknownGeneration, true);
  auto band = TGeneration::NewWithID(4, QStringLiteral("40代"));
  band->MinAge = 40;
  band->MaxAge = 49;
  GenerationList->Add(band.release());
  RegularTechList->Add(TNumberedObject::NewWithID(2, QStringLiteral("カット")).release());
  CountCategoryList->Add(TNumberedObject::NewWithID(1, QStringLiteral("常連")).release());
}

}  // namespace

// Shop is looked up in ShopList, so a TCustomerFolder must exist before the call and for as long
// as the shop is used.
std::unique_ptr<TCustomer> CustomerFolderCustomer(int shopID, int id, const QString& family, const QString& first) {
  auto c = TCustomer::New();
  c->Shop = ShopList->FindByID(shopID);
  c->SetID(id);
  c->FamilyName = family;
  c->FirstName = first;
  c->KanaFamilyName = QStringLiteral("やまだ");
  c->KanaFirstName = QStringLiteral("はなこ");
  return c;
}

TCustomerFolder::TCustomerFolder(const QString& iniMore, int currentShop, const QString& existingFolder) {
  if (existingFolder.isEmpty()) {
    FTemp = std::make_unique<TempFolder>();
    FPath = FTemp->Path();
    // iniMore follows the [General] section, so settings for another section must bring their own
    // header.
    WriteInstallation(FPath, QStringLiteral("[General]\nShopID=%1\n").arg(currentShop) + iniMore,
                      {QStringLiteral("Photo")});
  } else {
    FPath = existingFolder;
  }
  LoadInstallationSettings(FPath);
  CustomerFolderMasters(currentShop);
  // A child process finds the tables its parent has made; only a new folder needs them created.
  if (existingFolder.isEmpty()) {
    TDModuleNew creator(DataFolder(), [](const QString&) {}, {7, currentShop});
    for (const char* table : kCustomerFolderTables) creator.CreateTableIfMissing(QString::fromLatin1(table));
  }
}

TCustomerFolder::~TCustomerFolder() {
  // Modules and sessions go first, while the folder still exists: FTemp is destroyed only after
  // this body has run.
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  ExtractedCustomers->Clear();
  ClearCustomerMasterLists();
  AllTechMenuList->Clear();
  ItemMenuList->Clear();
  // The walk-in customer of the program points at this folder's shop and customer type.
  if (ShopCustomer) {
    ShopCustomer->Shop = nullptr;
    ShopCustomer->CustomerType = nullptr;
  }
  CurrentShop = nullptr;
  ShopList->Clear();
  TDModuleCustom::SetDataFolderSettingsProvider({});
  FinalizeEnvironments();
}

QString TCustomerFolder::DataFolder() const { return Environment->DatabaseDir; }

TDbSession& TCustomerFolder::Session() const { return *TDbSession::ForFolder(DataFolder()); }

void TCustomerFolder::Exec(const QString& sql, const QVariantList& params) const { Session().ExecNative(sql, params); }

QVariant TCustomerFolder::Value(const QString& sql, const QVariantList& params) const {
  return Session().SelectValue(sql, params);
}

}  // namespace vesmar::test
