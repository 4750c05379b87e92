// Visit types (v_type.db) with the visit types of every shop (Shop_V.db), large
// categories (Cate_LT, Cate_LI), categories (Cate_T, Cate_I) and claim kinds (Claim.db).
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/TextLiterals.h"
#include "master/MasterDmSupport.h"
#include "master/VesmarMasterDm.h"

using namespace vesmar::master;

// Needs ShopList and CurrentShop set beforehand, because the link rows are resolved against them.
// The visit type records belong to VisitTypeList; the shops' lists and ShopVisitTypeList hold
// pointers to the same records.
void TDModuleMaster::LoadVisitTypeList() {
  // The list of references is emptied before the list whose records it points to.
  ShopVisitTypeList->Clear();
  VisitTypeList->Clear();
  {
    OpenTable(TableV_Type, QStringLiteral("v_type.db"));
    TCloseGuard close(TableV_Type);
    TTable& t = TableV_Type;
    for (t.First(); !t.Eof(); t.Next()) {
      auto visitType = TVisitType::NewWithID(t.FieldByName(F("VisitTypeID")).AsInteger(),
                                             t.FieldByName(F("Caption")).AsString());
      // Taken as stored: no fallback to the ID.
      visitType->SetSortIndex(t.FieldByName(F("SortIndex")).AsInteger());
      // Disabled visit types are loaded too, so a Shop_V row that names one still finds its record
      // below.
      visitType->SetEnabled(t.FieldByName(F("Status")).AsInteger() == 0);
      VisitTypeList->AddItem(visitType.release(), false);
    }
  }
  // The loop over Shop_V only adds entries, so each shop has to start from an empty list or a
  // second load would double them.
  for (TShop* shop : *ShopList) shop->VisitTypes()->Clear();
  if (QueryShop_V.Session()->TableExists(QStringLiteral("Shop_V.db"))) {
    QueryShop_V.Close();
    QueryShop_V.Open();
    TCloseGuard close(QueryShop_V);
    for (QueryShop_V.First(); !QueryShop_V.Eof(); QueryShop_V.Next()) {
      TShop* shop = ShopList->FindByID(QueryShop_V.FieldByName(F("ShopID")).AsInteger());
      TVisitType* visitType = VisitTypeList->FindByID(QueryShop_V.FieldByName(F("VisitTypeID")).AsInteger());
      // A link row whose shop or visit type is not in the loaded lists is passed over and does not
      // end the load.
      if (!shop || !visitType) continue;
      shop->VisitTypes()->AddItem(visitType, false);
      if (CurrentShop && CurrentShop->ID() == shop->ID()) ShopVisitTypeList->AddItem(visitType, false);
    }
  } else {
    // Without Shop_V every shop offers every visit type. ShopVisitTypeList stays empty on this
    // path and is filled by the fallback below.
    for (TShop* shop : *ShopList) shop->VisitTypes()->AssignRefs(VisitTypeList);
  }
  ShopVisitTypeList->SortBySortIndex();
  VisitTypeList->SortBySortIndex();
  // Only a front-desk PC is narrowed to its shop's own visit types, and only if there are any.
  // With links to types 1 and 3 it keeps those two; with no links, or on any other PC, the list
  // becomes all of VisitTypeList.
  if (!IsFrontDeskPC() || ShopVisitTypeList->IsEmpty()) ShopVisitTypeList->AssignRefs(VisitTypeList);
  // The current shop's own list is replaced by the outcome, so on a PC that is not a front desk it
  // holds all visit types whatever its Shop_V rows say.
  if (CurrentShop) CurrentShop->VisitTypes()->AssignRefs(ShopVisitTypeList);
}

namespace {

// Shared by the technique (itemType 0) and retail (itemType 1) tables. VisitTypeList must be
// loaded first, since each record keeps a pointer into it.
int LoadLargeCategories(TTable& t, const QString& tableName, TVesmarLargeCategoryList* list, int itemType) {
  list->Clear();
  OpenTable(t, tableName);
  TCloseGuard close(t);
  for (t.First(); !t.Eof(); t.Next()) {
    // Disabled large categories never enter the list, so a category that refers to one is loaded
    // without a large category.
    if (t.FieldByName(F("Status")).AsInteger() != 0) continue;
    auto category = TVesmarLargeCategory::New();
    category->VisitType = VisitTypeList->FindByID(t.FieldByName(F("VisitTypeID")).AsInteger());
    category->ItemType = static_cast<uint8_t>(itemType);
    category->SetID(t.FieldByName(F("LargeCategoryID")).AsInteger());
    category->SetCaption(t.FieldByName(F("Caption")).AsString());
    // The ID must be set before this line because it is the fallback: ID 12 with a stored index of
    // 0 sorts as 12, with a stored 5 as 5.
    category->SetSortIndex(SortIndexOrID(t.FieldByName(F("SortIndex")), category->ID()));
    list->AddItem(category.release(), false);
  }
  list->SortBySortIndex();
  return list->Count();
}

// Unlike the large categories, disabled rows are kept with their enabled flag cleared, so lookups
// by ID still find them. The matching large category list has to be loaded before this runs.
int LoadCategories(TTable& t, const QString& tableName, TVesmarCategoryList* list, int itemType,
                   const TVesmarLargeCategoryList* largeCategories) {
  list->Clear();
  OpenTable(t, tableName);
  TCloseGuard close(t);
  for (t.First(); !t.Eof(); t.Next()) {
    auto category = TVesmarCategory::NewWithVisitType(
        VisitTypeList->FindByID(t.FieldByName(F("VisitTypeID")).AsInteger()));
    category->ItemType = static_cast<uint8_t>(itemType);
    category->SetID(t.FieldByName(F("CategoryID")).AsInteger());
    category->SetCaption(t.FieldByName(F("Caption")).AsString());
    TField& large = t.FieldByName(F("LargeCategoryID"));
    // A null column means no large category and skips the lookup. An ID that is not in the list
    // gives a null pointer as well, so users of LargeCategory must allow for null.
    category->LargeCategory = large.IsNull() ? nullptr : largeCategories->FindByID(large.AsInteger());
    category->SetSortIndex(SortIndexOrID(t.FieldByName(F("SortIndex")), category->ID()));
    category->SetEnabled(t.FieldByName(F("Status")).AsInteger() == 0);
    list->AddItem(category.release(), false);
  }
  list->SortBySortIndex();
  return list->Count();
}

}  // namespace

int TDModuleMaster::LoadTechLargeCategoryList() {
  return LoadLargeCategories(TableCate_LT, QStringLiteral("Cate_LT.db"), TechLargeCategoryList, 0);
}

int TDModuleMaster::LoadItemLargeCategoryList() {
  return LoadLargeCategories(TableCate_LI, QStringLiteral("Cate_LI.db"), ItemLargeCategoryList, 1);
}

int TDModuleMaster::LoadTechCategoryList() {
  return LoadCategories(TableCate_T, QStringLiteral("Cate_T.db"), TechCategoryList, 0, TechLargeCategoryList);
}

int TDModuleMaster::LoadItemCategoryList() {
  return LoadCategories(TableCate_I, QStringLiteral("Cate_I.db"), ItemCategoryList, 1, ItemLargeCategoryList);
}

// Runs after LoadTechCategoryList, because each claim kind points at a record of TechCategoryList.
// Enabled claims only, left in the order the table gives them, with no sort by index.
int TDModuleMaster::LoadClaimList() {
  ClaimList->Clear();
  OpenTable(TableClaim, QStringLiteral("Claim.db"));
  TCloseGuard close(TableClaim);
  TTable& t = TableClaim;
  for (t.First(); !t.Eof(); t.Next()) {
    if (t.FieldByName(F("Status")).AsInteger() != 0) continue;
    auto claim = TVesmarClaimItem::NewWithID(t.FieldByName(F("ClaimID")).AsInteger(),
                                             t.FieldByName(F("Caption")).AsString());
    TField& category = t.FieldByName(F("CategoryID"));
    claim->SetCategory(category.IsNull() ? nullptr : TechCategoryList->FindByID(category.AsInteger()));
    ClaimList->AddItem(claim.release(), false);
  }
  return ClaimList->Count();
}

// SaveNumberedRecord reopens the table under the name the component already holds, so the name has
// to be set here first; the other savers that pass a table do the same.
int TDModuleMaster::SaveVisitType(TVisitType* visitType) {
  TableV_Type.Close();
  TableV_Type.SetTableName(QStringLiteral("v_type.db"));
  return SaveNumberedRecord(visitType, TableV_Type, QStringLiteral("VisitTypeID"));
}

// Only a negative ID marks a new record; 0 is treated as an ordinary key and edits or appends the
// row with ID 0. The table's name must be set by the caller.
int TDModuleMaster::SaveNumberedRecord(TNumberedObject* record, TTable& table, const QString& idFieldName) {
  const int oldID = record->ID();
  // Begun before the table is opened so that the last ID is read under the write lock. It is also
  // declared before the close guard, so on an early return the table is closed first and the
  // transaction ends after it.
  TDbTransaction transaction(table.Session());
  OpenTable(table, table.TableName());
  TCloseGuard close(table);
  if (record->ID() < 0) {
    // With a last ID of 7 the record becomes 8. No row can have that key yet, so the row is
    // appended without a search.
    record->SetID(NextIDAfterLast(table, idFieldName));
    table.Append();
  } else {
    EditOrAppend(table, {record->ID()});
  }
  table.FieldByName(idFieldName).SetAsInteger(record->ID());
  table.FieldByName(F("Caption")).SetAsString(record->GetCaption());
  table.FieldByName(F("Status")).SetAsInteger(record->GetEnabled() ? 0 : 1);
  if (TField* sortIndex = OptionalField(table, "SortIndex")) sortIndex->SetAsInteger(record->SortIndex());
  // Returning without Commit rolls the save back, so the record must drop the ID it was just
  // given; a negative ID then still marks it as new at the next attempt.
  if (!TryPost(table)) {
    record->SetID(oldID);
    return -1;
  }
  transaction.Commit();
  return record->ID();
}

// Saves both large categories and categories. The record's runtime type, not the table, picks the
// key column, so a TVesmarCategory must come with Cate_T or Cate_I and a plain large category with
// Cate_LT or Cate_LI.
int TDModuleMaster::SaveLargeCategory(TVesmarLargeCategory* category, TTable& table) {
  const QString idField = dynamic_cast<TVesmarCategory*>(category) ? QStringLiteral("CategoryID")
                                                                   : QStringLiteral("LargeCategoryID");
  const int oldID = category->ID();
  TDbTransaction transaction(table.Session());
  OpenTable(table, table.TableName());
  TCloseGuard close(table);
  if (category->ID() < 0) {
    category->SetID(NextIDAfterLast(table, idField));
    table.Append();
  } else {
    EditOrAppend(table, {category->ID()});
  }
  table.FieldByName(idField).SetAsInteger(category->ID());
  // A reference the record no longer has leaves the row's value as it was.
  if (auto* c = dynamic_cast<TVesmarCategory*>(category); c && c->LargeCategory)
    table.FieldByName(F("LargeCategoryID")).SetAsInteger(c->LargeCategory->ID());
  // On an appended row there is no earlier value to keep, so a record without a visit type leaves
  // this column unset.
  if (category->VisitType) table.FieldByName(F("VisitTypeID")).SetAsInteger(category->VisitType->ID());
  table.FieldByName(F("Caption")).SetAsString(category->GetCaption());
  table.FieldByName(F("Status")).SetAsInteger(category->GetEnabled() ? 0 : 1);
  if (TField* sortIndex = OptionalField(table, "SortIndex")) sortIndex->SetAsInteger(category->SortIndex());
  if (!TryPost(table)) {
    category->SetID(oldID);
    return -1;
  }
  transaction.Commit();
  return category->ID();
}

int TDModuleMaster::SaveTechLargeCategory(TVesmarLargeCategory* category) {
  TableCate_LT.Close();
  TableCate_LT.SetTableName(QStringLiteral("Cate_LT.db"));
  return SaveLargeCategory(category, TableCate_LT);
}

int TDModuleMaster::SaveItemLargeCategory(TVesmarLargeCategory* category) {
  TableCate_LI.Close();
  TableCate_LI.SetTableName(QStringLiteral("Cate_LI.db"));
  return SaveLargeCategory(category, TableCate_LI);
}

// The item type is not stored in the row: the loaders set it from the table they read. isRetail
// therefore decides which kind the category is after the next load, and should agree with the
// record's ItemType.
int TDModuleMaster::SaveCategory(TVesmarCategory* category, bool isRetail) {
  TTable& table = isRetail ? TableCate_I : TableCate_T;
  table.Close();
  table.SetTableName(isRetail ? QStringLiteral("Cate_I.db") : QStringLiteral("Cate_T.db"));
  return SaveLargeCategory(category, table);
}
