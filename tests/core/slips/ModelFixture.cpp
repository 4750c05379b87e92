/*
 * Brings the global master lists, the environment and ShopCustomer into a known state around each
 * test, and builds the master objects that tests ask for. Each Add helper releases its object into
 * a global list and returns the raw pointer, which must not be used after TearDown. SetUp has to
 * come first, since AddShop writes to the ShopCustomer that InitShopCustomer prepares.
 */
#include "ModelFixture.h"

#include "core/model/WorkClasses.h"

#include <QDir>

namespace vesmar::test {

namespace {
void EmptyMasterLists() {
  // ShopCustomer may still be null when the first test sets up. Its pointers are cleared before
  // the lists they lead into.
  if (ShopCustomer) {
    ShopCustomer->Shop = nullptr;
    ShopCustomer->CustomerType = nullptr;
  }
  CurrentShop = nullptr;
  ShopList->Clear();
  AllStaffList->Clear();
  WorkList->Clear();
  ExtractedCustomers->Clear();
  ClearMenuMasterLists();
  ClearCustomerMasterLists();
}
}  // namespace

void ModelTest::SetUp() {
  EmptyMasterLists();
  // A fixed answer keeps the tests independent of the session they run in.
  SetRemoteSessionProbe([] { return false; });
  QDir(Folder.Path()).mkpath(QStringLiteral("Logs"));
  // The folder and an empty ini file are in place before the environment is initialized from them.
  WriteBytes(Folder.File(QStringLiteral("Vesmar_J.ini")), QByteArray());
  FinalizeEnvironments();
  InitializeEnvironments({}, Folder.Path());
  ASSERT_NE(Environment, nullptr);
  InitShopCustomer();
}

void ModelTest::TearDown() {
  EmptyMasterLists();
  FinalizeEnvironments();
  SetRemoteSessionProbe(nullptr);
}

TShop* ModelTest::AddShop(int id, const QString& caption) {
  auto shop = TShop::NewWithID(id, caption);
  TShop* raw = shop.release();
  ShopList->AddItem(raw, false);
  // Only the first shop becomes the current one; later shops leave it alone.
  if (!CurrentShop) {
    CurrentShop = raw;
    ShopCustomer->Shop = raw;
  }
  return raw;
}

TVisitType* ModelTest::AddVisitType(int id, const QString& caption, bool inShop) {
  TVisitType* raw = TVisitType::NewWithID(id, caption).release();
  VisitTypeList->AddItem(raw, false);
  if (inShop) ShopVisitTypeList->AddItem(raw, false);
  return raw;
}

TCustomerType* ModelTest::AddCustomerType(int id, const QString& caption) {
  TCustomerType* raw = TCustomerType::NewWithID(id, caption).release();
  CustomerTypeList->AddItem(raw, false);
  return raw;
}

TVesmarLargeCategory* ModelTest::AddLargeCategory(int id, const QString& caption) {
  TVesmarLargeCategory* raw = TVesmarLargeCategory::NewWithID(id, caption).release();
  TechLargeCategoryList->AddItem(raw, false);
  return raw;
}

TVesmarCategory* ModelTest::AddCategory(int id, const QString& caption, TVisitType* visitType,
                                        TVesmarLargeCategory* large, int itemType) {
  // Type 1 goes to the item list and any other type to the technique list; AddMenu divides its
  // menus the same way.
  TVesmarCategory* raw = TVesmarCategory::NewWithVisitType(visitType).release();
  raw->SetID(id);
  raw->SetCaption(caption);
  raw->LargeCategory = large;
  raw->ItemType = static_cast<uint8_t>(itemType);
  (itemType == 1 ? ItemCategoryList : TechCategoryList)->AddItem(raw, false);
  return raw;
}

TVesmarMenuItem* ModelTest::AddMenu(int id, const QString& caption, Currency price, TVesmarCategory* category,
                                    int itemType) {
  TVesmarMenuItem* raw = TVesmarMenuItem::NewWithKind(itemType).release();
  raw->SetID(id);
  raw->SetCaption(caption);
  raw->Price = price;
  (itemType == 1 ? ItemMenuList : AllTechMenuList)->AddItem(raw, false);
  raw->SetCategory(category);
  return raw;
}

// SetShop is not called here, so a test that needs the member in a shop must do that itself.
TStaff* ModelTest::AddStaff(int id, const QString& family, const QString& first) {
  TStaff* raw = TStaff::NewWithID(id, QString()).release();
  raw->FamilyName = family;
  raw->FirstName = first;
  AllStaffList->AddItem(raw, false);
  return raw;
}

// Text that is not a number gives zero instead of an error, so a mistyped amount shows up only as
// a wrong sum.
Currency Yen(const char* text) { return StrToCurrDef(QString::fromLatin1(text), Currency()); }

}  // namespace vesmar::test
