// Technique menus (menu_t.db) and retail items (menu_i.db) with the shops' own settings
// (Menu_TS.db, Menu_IS.db), and the suppliers (Supplier.db) the items refer to.
//
// A shop's row overrides the master for that shop: whether it offers the menu, its price,
// minutes and order, and for items (with [ItemMenu] InputSupplierAtShop) cost and
// supplier. A null column of a shop row means "as the master". A master menu that is
// disabled stays disabled in every shop.
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/TextLiterals.h"
#include "master/MasterDmSupport.h"
#include "master/VesmarMasterDm.h"

using namespace vesmar::master;

namespace {


// Keeps the stored barcode, and makes one only when the stored text is empty or nothing but
// blanks. A made barcode exists in memory alone until SaveTechMenu or SaveItemMenu writes the
// menu's Barcode.
void SetBarcodeOrMake(TVesmarMenuItem* menu, const QString& stored) {
  menu->Barcode = stored;
  if (Trim(stored).isEmpty()) menu->MakeBarcode();
}

// The menu refers to its category without joining the category's menu list (a copy
// owned by a caller's list must not stand in the master category).
void ReferToCategory(TVesmarMenuItem* menu, TVesmarCategory* category) {
  // Without a category the menu is left as it is, so the caller may pass the result of a failed
  // lookup.
  if (!category) return;
  // Has to be asked before SetCategory, which may itself put the menu in the list. A menu that was
  // listed beforehand stays listed; one that was not is taken out again below.
  const bool listed = category->Menus()->IndexOf(menu) >= 0;
  menu->SetCategory(category);
  if (!listed) category->Menus()->Remove(menu);
}

// These three settings count as off while there is no Environment, so shop rows are then applied,
// but without their cost and supplier.
bool UsesAllTechMenus() { return Environment && Environment->TechMenu.UseAllMenu; }
bool UsesAllItemMenus() { return Environment && Environment->ItemMenu.UseAllMenu; }
bool InputSupplierAtShop() { return Environment && Environment->ItemMenu.InputSupplierAtShop; }

}  // namespace

// Reads each master row into one object held by both lists, then lays the current shop's values
// over it on a front-desk PC. TechCategoryList has to be loaded first, because categories are
// looked up here. The returned count includes disabled menus.
int TDModuleMaster::LoadTechMenuList() {
  TechMenuList->Clear();
  AllTechMenuList->Clear();
  {
    OpenTable(TableMenu_T, QStringLiteral("menu_t.db"));
    // Closes the table when this block ends, also when a field read throws, so it is no longer
    // open when the shop rows are applied.
    TCloseGuard close(TableMenu_T);
    TTable& t = TableMenu_T;
    for (t.First(); !t.Eof(); t.Next()) {
      auto menu = TVesmarMenuItem::NewWithKind(0);
      const int status = t.FieldByName(F("Status")).AsInteger();
      menu->SetEnabled(status == 0);
      // Status remembers that the master row is disabled, while the enabled state may be
      // overwritten by ApplyShopTechMenus. A stored 1 gives disabled with Status true; a stored 0
      // gives enabled with Status false. SaveTechMenu relies on the flag to write the master
      // Status back without taking the shop's choice for it.
      menu->Status = status > 0;
      menu->SetID(t.FieldByName(F("TechID")).AsInteger());
      menu->SetCaption(t.FieldByName(F("Caption")).AsString());
      menu->Price = t.FieldByName(F("Price")).AsCurrency();
      const int categoryID = t.FieldByName(F("CategoryID")).AsInteger();
      // Null is kept apart from a stored ID, so a row without a category is not looked up at all.
      const bool hasCategory = !t.FieldByName(F("CategoryID")).IsNull();
      menu->Minutes = t.FieldByName(F("Minutes")).AsInteger();
      menu->Memo = t.FieldByName(F("Memo")).AsString();
      // The ID is the fallback order, so it must already be set on the menu.
      menu->SetSortIndex(SortIndexOrID(t.FieldByName(F("SortIndex")), menu->ID()));
      SetBarcodeOrMake(menu.get(), t.FieldByName(F("Barcode")).AsString());
      menu->Cost = t.FieldByName(F("Cost")).AsCurrency();
      menu->PrepaidItemType = static_cast<uint8_t>(t.FieldByName(F("PrepaidItemType")).AsInteger());
      menu->PrepaidStyle = static_cast<uint8_t>(t.FieldByName(F("PrepaidStyle")).AsInteger());
      menu->PrepaidMax = t.FieldByName(F("PrepaidMax")).AsInteger();
      menu->PrepaidDoseID = t.FieldByName(F("PrepaidDoseID")).AsInteger();
      // Joined last, so the category's list sorts on the menu's final sort index.
      if (hasCategory) menu->SetCategory(TechCategoryList->FindByID(categoryID));
      // Until this release the smart pointer holds the menu, so a read that throws above does not
      // leak it. Both lists receive the same pointer: a shop price set through TechMenuList also
      // shows in AllTechMenuList.
      TVesmarMenuItem* added = menu.release();
      AllTechMenuList->AddItem(added, false);
      TechMenuList->AddItem(added, false);
    }
  }
  // Waits for the full list, since a PrepaidDoseID may name a menu whose row comes later in the
  // table.
  TechMenuList->LinkPrepaidDoses();
  // Must come before the sorting, because a shop row can change a menu's sort index.
  if (IsFrontDeskPC()) ApplyShopTechMenus(CurrentShop);
  AllTechMenuList->SortBySortIndex();
  TechMenuList->SortBySortIndex();
  return TechMenuList->Count();
}

// Works like LoadTechMenuList but with a single list. SupplierList and ItemCategoryList must be
// loaded before it, as both references are resolved to pointers while the rows are read.
int TDModuleMaster::LoadItemMenuList() {
  ItemMenuList->Clear();
  {
    OpenTable(TableMenu_I, QStringLiteral("menu_i.db"));
    TCloseGuard close(TableMenu_I);
    TTable& t = TableMenu_I;
    for (t.First(); !t.Eof(); t.Next()) {
      auto item = TVesmarMenuItem::NewWithKind(1);
      const int status = t.FieldByName(F("Status")).AsInteger();
      item->SetEnabled(status == 0);
      item->Status = status > 0;
      item->SetID(t.FieldByName(F("ItemID")).AsInteger());
      item->SetCaption(t.FieldByName(F("Caption")).AsString());
      item->Price = t.FieldByName(F("Price")).AsCurrency();
      const int categoryID = t.FieldByName(F("CategoryID")).AsInteger();
      const bool hasCategory = !t.FieldByName(F("CategoryID")).IsNull();
      item->Cost = t.FieldByName(F("Cost")).AsCurrency();
      TField& supplier = t.FieldByName(F("SupplierID"));
      item->Supplier = supplier.IsNull() ? nullptr : SupplierList->FindByID(supplier.AsInteger());
      item->ForSale = t.FieldByName(F("ForSale")).AsBoolean();
      item->ForInner = t.FieldByName(F("ForInner")).AsBoolean();
      item->WarningCount = t.FieldByName(F("WarningCount")).AsInteger();
      item->SetSortIndex(SortIndexOrID(t.FieldByName(F("SortIndex")), item->ID()));
      item->Memo = t.FieldByName(F("Memo")).AsString();
      SetBarcodeOrMake(item.get(), t.FieldByName(F("Barcode")).AsString());
      item->PrepaidItemType = static_cast<uint8_t>(t.FieldByName(F("PrepaidItemType")).AsInteger());
      item->PrepaidStyle = static_cast<uint8_t>(t.FieldByName(F("PrepaidStyle")).AsInteger());
      item->PrepaidMax = t.FieldByName(F("PrepaidMax")).AsInteger();
      item->PrepaidDoseID = t.FieldByName(F("PrepaidDoseID")).AsInteger();
      if (hasCategory) item->SetCategory(ItemCategoryList->FindByID(categoryID));
      ItemMenuList->AddItem(item.release(), false);
    }
  }
  ItemMenuList->LinkPrepaidDoses();
  // On other PCs the items keep their master values; LoadShopItemMenus gives a chosen shop's view
  // instead.
  if (IsFrontDeskPC()) ApplyShopItemMenus(CurrentShop);
  ItemMenuList->SortBySortIndex();
  return ItemMenuList->Count();
}

// Changes the loaded menus in place. When it returns early, the master's enabled states stand.
// Otherwise a menu without a row for this shop ends up disabled. With a master price of 5000 and a
// shop row holding Status 0, a null Price and 45 Minutes, the menu is enabled at 5000 and takes 45
// minutes.
void TDModuleMaster::ApplyShopTechMenus(TShop* shop) {
  if (UsesAllTechMenus() || !shop || !QueryMenu_TS.Session()->TableExists(QStringLiteral("Menu_TS.db")))
    return;
  // Clears the master's enabled states first, so that only a row of this shop can switch a menu
  // on.
  for (TVesmarMenuItem* menu : *TechMenuList) menu->SetEnabled(false);
  QueryMenu_TS.Close();
  QueryMenu_TS.Open();
  TCloseGuard close(QueryMenu_TS);
  TQuery& q = QueryMenu_TS;
  for (q.First(); !q.Eof(); q.Next()) {
    TField& shopID = q.FieldByName(F("ShopID"));
    // No shop is bound to the query here, so rows of other shops, or of none, are passed over in
    // the loop.
    if (shopID.IsNull() || shopID.AsInteger() != shop->ID()) continue;
    TVesmarMenuItem* menu = TechMenuList->FindByID(q.FieldByName(F("MenuID")).AsInteger());
    // A shop row may outlive its master menu; such a row has nothing to apply to.
    if (!menu) continue;
    menu->SetEnabled(IsEnabledStatus(q.FieldByName(F("Status"))));
    if (TField& price = q.FieldByName(F("Price")); !price.IsNull()) menu->Price = price.AsCurrency();
    if (TField& minutes = q.FieldByName(F("Minutes")); !minutes.IsNull()) menu->Minutes = minutes.AsInteger();
    menu->SetSortIndex(SortIndexOrID(q.FieldByName(F("SortIndex")), menu->ID()));
  }
}

// The item counterpart of ApplyShopTechMenus, with the same early return and the same rule that an
// item without a row for this shop is disabled. Cost and supplier are taken from the shop only
// when InputSupplierAtShop is on.
void TDModuleMaster::ApplyShopItemMenus(TShop* shop) {
  if (UsesAllItemMenus() || !shop || !QueryMenu_IS.Session()->TableExists(QStringLiteral("Menu_IS.db")))
    return;
  for (TVesmarMenuItem* item : *ItemMenuList) item->SetEnabled(false);
  QueryMenu_IS.Close();
  QueryMenu_IS.Open();
  TCloseGuard close(QueryMenu_IS);
  TQuery& q = QueryMenu_IS;
  const bool supplierAtShop = InputSupplierAtShop();
  for (q.First(); !q.Eof(); q.Next()) {
    TField& shopID = q.FieldByName(F("ShopID"));
    if (shopID.IsNull() || shopID.AsInteger() != shop->ID()) continue;
    TVesmarMenuItem* item = ItemMenuList->FindByID(q.FieldByName(F("MenuID")).AsInteger());
    if (!item) continue;
    item->SetEnabled(IsEnabledStatus(q.FieldByName(F("Status"))));
    if (TField& price = q.FieldByName(F("Price")); !price.IsNull()) item->Price = price.AsCurrency();
    if (supplierAtShop) {
      // Here a shop cost of 0 (or none) keeps the head office's cost.
      if (TField& cost = q.FieldByName(F("Cost")); !cost.IsNull() && cost.AsCurrency() > Currency())
        item->Cost = cost.AsCurrency();
      if (TField& supplier = q.FieldByName(F("SupplierID")); !supplier.IsNull() && supplier.AsInteger() > 0)
        item->Supplier = SupplierList->FindByID(supplier.AsInteger());
    }
    if (TField& forSale = q.FieldByName(F("ForSale")); !forSale.IsNull()) item->ForSale = forSale.AsBoolean();
    if (TField& forInner = q.FieldByName(F("ForInner")); !forInner.IsNull())
      item->ForInner = forInner.AsBoolean();
    item->SetSortIndex(SortIndexOrID(q.FieldByName(F("SortIndex")), item->ID()));
    item->WarningCount = q.FieldByName(F("WarningCount")).AsInteger();  // none counts as 0
  }
}

// Fills the caller's list with the items as one given shop sees them, leaving the items in
// ItemMenuList unchanged. With no shop, no shop table, or a shop that uses all items, the list is
// assigned from ItemMenuList instead.
void TDModuleMaster::LoadShopItemMenus(TShop* shop, TVesmarMenuList* list) {
  list->Clear();
  // UseAllMenu counts only on a front-desk PC; elsewhere the question is settled per shop by
  // ShopUsesAllItemMenus.
  const bool allItems = IsFrontDeskPC() ? UsesAllItemMenus() : false;
  if (allItems || (shop && Environment && Environment->ShopUsesAllItemMenus(shop->ID())) || !shop ||
      !QueryTool.Session()->TableExists(QStringLiteral("Menu_IS.db"))) {
    list->AssignItems(ItemMenuList);
    return;
  }
  // One joined query gives the items with the shop's own row (or none) beside them.
  QueryTool.Close();
  // The shop condition belongs in the ON part: in a WHERE it would drop the items that have no row
  // for this shop. The master columns are renamed because S.* brings columns such as Price and
  // Cost under their plain names.
  QueryTool.SetSQLText(QStringLiteral(
      "SELECT M.ItemID, M.Caption, M.CategoryID, M.Status AS BaseStatus, M.Price AS MasterPrice, "
      "M.Cost AS MasterCost, M.SupplierID AS MasterSupplierID, M.ForSale AS MasterForSale, "
      "M.ForInner AS MasterForInner, M.WarningCount AS MasterWarningCount, M.Memo, M.Barcode, S.* "
      "FROM \"Menu_I.db\" M LEFT OUTER JOIN \"Menu_IS.db\" S ON (S.ItemID = M.ItemID AND S.ShopID = :SHOPID) "
      "ORDER BY M.ItemID"));
  QueryTool.ParamByName(F("SHOPID")).SetAsInteger(shop->ID());
  QueryTool.Open();
  TCloseGuard close(QueryTool);
  TQuery& q = QueryTool;
  const bool supplierAtShop = InputSupplierAtShop();
  // Picks the shop's field unless it is null, so a stored 0 or false counts as the shop's own
  // value. A null Price beside a MasterPrice of 1200 gives 1200; a Price of 0 gives 0.
  auto shopOr = [&q](const char* shopField, const char* masterField) -> TField& {
    TField& own = q.FieldByName(F(shopField));
    return own.IsNull() ? q.FieldByName(F(masterField)) : own;
  };
  for (q.First(); !q.Eof(); q.Next()) {
    // Items disabled in the master are left out altogether, which is why Status can be set to
    // false below.
    if (!IsEnabledStatus(q.FieldByName(F("BaseStatus")))) continue;
    auto item = TVesmarMenuItem::NewWithKind(1);
    item->SetID(q.FieldByName(F("ItemID")).AsInteger());
    item->Status = false;
    // This Status is the shop row's. It is null for an item without one, so what IsEnabledStatus
    // answers for null decides that case.
    item->SetEnabled(IsEnabledStatus(q.FieldByName(F("Status"))));
    item->SetCaption(q.FieldByName(F("Caption")).AsString());
    item->Price = shopOr("Price", "MasterPrice").AsCurrency();
    // Here a shop cost of 0 is a cost of 0; only a missing one falls back.
    TField& cost = supplierAtShop ? shopOr("Cost", "MasterCost") : q.FieldByName(F("MasterCost"));
    item->Cost = cost.AsCurrency();
    TField& supplier =
        supplierAtShop ? shopOr("SupplierID", "MasterSupplierID") : q.FieldByName(F("MasterSupplierID"));
    item->Supplier = supplier.IsNull() ? nullptr : SupplierList->FindByID(supplier.AsInteger());
    item->ForSale = shopOr("ForSale", "MasterForSale").AsBoolean();
    item->ForInner = shopOr("ForInner", "MasterForInner").AsBoolean();
    // A missing count falls back to the master's here, whereas ApplyShopItemMenus takes it as 0.
    item->WarningCount = shopOr("WarningCount", "MasterWarningCount").AsInteger();
    item->SetSortIndex(SortIndexOrID(q.FieldByName(F("SortIndex")), item->ID()));
    item->Memo = q.FieldByName(F("Memo")).AsString();
    SetBarcodeOrMake(item.get(), q.FieldByName(F("Barcode")).AsString());
    if (TField& category = q.FieldByName(F("CategoryID")); !category.IsNull())
      ReferToCategory(item.get(), ItemCategoryList->FindByID(category.AsInteger()));
    list->AddItem(item.release(), false);
  }
}

// ---- suppliers -----------------------------------------------------------------------------

int TDModuleMaster::LoadSupplierList() {
  // Items point to the suppliers in this list, so the item lists have to be loaded again after it
  // is refilled.
  SupplierList->Clear();
  OpenTable(TableSupplier, QStringLiteral("Supplier.db"));
  TCloseGuard close(TableSupplier);
  TTable& t = TableSupplier;
  // The column may be absent from the table; all suppliers then sort by ID.
  TField* sortIndex = OptionalField(t, "SortIndex");
  for (t.First(); !t.Eof(); t.Next()) {
    auto supplier = TSupplier::New();
    supplier->SetID(t.FieldByName(F("SupplierID")).AsInteger());
    supplier->SetEnabled(t.FieldByName(F("Status")).AsInteger() == 0);
    supplier->CompanyName = t.FieldByName(F("CompanyName")).AsString();
    // The caption is only a copy of the company name. SaveSupplier writes CompanyName, so a change
    // to the caption alone is not stored.
    supplier->SetCaption(supplier->CompanyName);
    supplier->KanaCompanyName = t.FieldByName(F("KanaCompanyName")).AsString();
    TAddress* a = supplier->Address();
    ReadAddressFields(t, a);
    // The mail address is handled apart from the shared address fields, as its column is called
    // Email here; SaveSupplier does the same.
    a->Email1 = t.FieldByName(F("Email")).AsString();
    supplier->Person1 = t.FieldByName(F("Person1")).AsString();
    supplier->Person2 = t.FieldByName(F("Person2")).AsString();
    supplier->Memo = t.FieldByName(F("Memo")).AsString();
    supplier->SetSortIndex(sortIndex ? SortIndexOrID(*sortIndex, supplier->ID()) : supplier->ID());
    SupplierList->AddItem(supplier.release(), false);
  }
  SupplierList->SortBySortIndex();
  return SupplierList->Count();
}

// Adds or updates one supplier and returns its ID, or -1 when the row cannot be posted.
int TDModuleMaster::SaveSupplier(TSupplier* supplier) {
  const int oldID = supplier->ID();
  // Opened before the next ID is read, so that reading the ID and writing the row fall in the same
  // transaction.
  TDbTransaction transaction(TableSupplier.Session());
  OpenTable(TableSupplier, QStringLiteral("Supplier.db"));
  TCloseGuard close(TableSupplier);
  TTable& t = TableSupplier;
  // An ID of 0 or less marks a supplier that has not been stored yet.
  if (supplier->ID() <= 0) {
    supplier->SetID(NextIDAfterLast(t, F("SupplierID")));
    t.Append();
  } else {
    EditOrAppend(t, {supplier->ID()});
  }
  t.FieldByName(F("SupplierID")).SetAsInteger(supplier->ID());
  t.FieldByName(F("Status")).SetAsInteger(supplier->GetEnabled() ? 0 : 1);
  t.FieldByName(F("CompanyName")).SetAsString(supplier->CompanyName);
  t.FieldByName(F("KanaCompanyName")).SetAsString(supplier->KanaCompanyName);
  const TAddress* a = supplier->Address();
  WriteAddressFields(t, a);
  t.FieldByName(F("Email")).SetAsString(a->Email1);
  t.FieldByName(F("Person1")).SetAsString(supplier->Person1);
  t.FieldByName(F("Person2")).SetAsString(supplier->Person2);
  t.FieldByName(F("Memo")).SetAsString(supplier->Memo);
  if (TField* sortIndex = OptionalField(t, "SortIndex")) sortIndex->SetAsInteger(supplier->SortIndex());
  if (!TryPost(t)) {
    // Returning without a commit leaves no row under the new ID, so the supplier goes back to its
    // old one. A new supplier thus still counts as new when the save is tried again.
    supplier->SetID(oldID);
    return -1;
  }
  transaction.Commit();
  return supplier->ID();
}
