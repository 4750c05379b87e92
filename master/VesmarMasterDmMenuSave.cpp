// Saving technique menus (menu_t.db) and retail items (menu_i.db) with the current shop's
// own rows (Menu_TS.db, Menu_IS.db), and the IDs of new menus and items.
//
// Roles decide what a technique-menu save writes: the master row only with the master-
// administration role, the current shop's row only with the front-desk role (and a current
// shop); a PC with both writes both, in one transaction, and reports the shop row's result.
// A retail item save writes the master row whatever the roles; the goods pages save the
// shop row themselves.
//
// On a PC with both roles and [TechMenu] UseAllMenu off, a menu in memory carries its
// shop's price, minutes, order and use laid over the master's, and the master values are
// not kept beside them. Writing those into menu_t.db would hand one shop's values to every
// other shop, so such a save keeps the stored master row's Price, Minutes and SortIndex
// and takes the master Status from the menu's Status flag; a menu that has no master row
// yet is written with its own values.
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/TextLiterals.h"
#include "master/MasterDmSupport.h"
#include "master/VesmarMasterDm.h"

#include <QRegularExpression>

using namespace vesmar::master;

namespace {


bool IsMasterAdminPC() { return Environment && Environment->HasRole(akAdmin); }
bool IsFrontPC() { return Environment && Environment->HasRole(akFront); }

// A negative sort index becomes the record's ID on the record itself.
int SortIndexForSave(TVesmarMenuItem* menu) {
  if (menu->SortIndex() < 0) menu->SetSortIndex(menu->ID());
  return menu->SortIndex();
}

int DoseIDOf(const TVesmarMenuItem* menu) { return menu->PrepaidDose ? menu->PrepaidDose->ID() : -1; }

// Table and field names reach SQL text only as plain identifiers.
void CheckIdentifier(const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[Dd][Bb])?$"));
  if (!plain.match(name).hasMatch())
    throw EDatabaseError(QStringLiteral("テーブル名または項目名が正しくありません: ") + name);
}

// Gives a record its old ID back unless the save went through: a rolled-back save leaves
// no row under the ID it was given.
class TKeepOldID {
 public:
  explicit TKeepOldID(TNumberedObject* record) : FRecord(record), FOldID(record->ID()) {}
  ~TKeepOldID() {
    if (!FSaved) FRecord->SetID(FOldID);
  }
  void Saved() { FSaved = true; }

 private:
  TNumberedObject* FRecord;
  int FOldID;
  bool FSaved = false;
};

}  // namespace

int TDModuleMaster::GetNewTechID() {
  const int limit = Environment ? Environment->TechMenu.MaxTechID : -1;
  if (limit >= 1) return GetNextIDBelow(QStringLiteral("Menu_T.db"), QStringLiteral("TechID"), limit);
  TableMenu_T.Close();
  TableMenu_T.SetTableName(QStringLiteral("menu_t.db"));
  return GetNextIDOfTable(TableMenu_T);
}

int TDModuleMaster::GetNewItemID() {
  const int limit = Environment ? Environment->ItemMenu.MaxItemID : -1;
  if (limit >= 1) return GetNextIDBelow(QStringLiteral("Menu_I.db"), QStringLiteral("ItemID"), limit);
  TableMenu_I.Close();
  TableMenu_I.SetTableName(QStringLiteral("menu_i.db"));
  return GetNextIDOfTable(TableMenu_I);
}

int TDModuleMaster::GetNextIDBelow(const QString& tableName, const QString& idFieldName, int limit) {
  CheckIdentifier(tableName);
  CheckIdentifier(idFieldName);
  QueryGetID.Close();
  QueryGetID.SetSQLText(
      QStringLiteral("SELECT MAX(%2) AS MAXID FROM \"%1\" WHERE %2 < :LIMITID").arg(tableName, idFieldName));
  QueryGetID.ParamByName(F("LIMITID")).SetAsInteger(limit);
  QueryGetID.Open();
  TCloseGuard close(QueryGetID);
  TField& largest = QueryGetID.FieldByName(F("MAXID"));
  if (QueryGetID.IsEmpty() || largest.IsNull()) return 1;
  return largest.AsInteger() + 1;
}

int TDModuleMaster::GetNextIDOfTable(TTable& table) {
  OpenTable(table, table.TableName());
  TCloseGuard close(table);
  table.Last();
  if (table.IsEmpty()) return 1;
  return table.Fields(0).AsInteger() + 1;
}

bool TDModuleMaster::SaveTechMenu(TVesmarMenuItem* menu, bool isNew) {
  const bool writeMaster = IsMasterAdminPC();
  const bool writeShop = IsFrontPC() && CurrentShop;
  if (!writeMaster && !writeShop) return false;
  // BEGIN IMMEDIATE: no other PC writes until the commit, so a new ID taken here stays free.
  TDbTransaction transaction(TableMenu_T.Session());
  TKeepOldID keepID(menu);
  if (isNew && writeMaster) {
    menu->SetID(GetNewTechID());
    if (TableMenu_T.Session()->TableExists(QStringLiteral("Menu_T.db"))) {
      OpenTable(TableMenu_T, QStringLiteral("menu_t.db"));
      TCloseGuard close(TableMenu_T);
      if (TableMenu_T.FindKey({menu->ID()})) return false;  // no free ID below the limit
    }
  }
  bool result = false;
  if (writeMaster) {
    // The menu carries the shop's values when this PC shows its shop's menus.
    const bool overlaid = writeShop && !(Environment && Environment->TechMenu.UseAllMenu) &&
                          TableMenu_TS.Session()->TableExists(QStringLiteral("Menu_TS.db"));
    OpenTable(TableMenu_T, QStringLiteral("menu_t.db"));
    TCloseGuard close(TableMenu_T);
    TTable& t = TableMenu_T;
    const bool existing = t.FindKey({menu->ID()});
    if (existing)
      t.Edit();
    else
      t.Append();
    const bool keepMasterValues = overlaid && existing;
    t.FieldByName(F("TechID")).SetAsInteger(menu->ID());
    if (menu->Category()) t.FieldByName(F("CategoryID")).SetAsInteger(menu->Category()->ID());
    if (keepMasterValues)
      t.FieldByName(F("Status")).SetAsInteger(menu->Status ? 1 : 0);
    else
      t.FieldByName(F("Status")).SetAsInteger(menu->GetEnabled() ? 0 : 1);
    t.FieldByName(F("Caption")).SetAsString(menu->GetCaption());
    if (!keepMasterValues) {
      t.FieldByName(F("Price")).SetAsCurrency(menu->Price);
      t.FieldByName(F("Minutes")).SetAsInteger(menu->Minutes);
    }
    t.FieldByName(F("Memo")).SetAsString(menu->Memo);
    const int sortIndex = SortIndexForSave(menu);
    if (!keepMasterValues) t.FieldByName(F("SortIndex")).SetAsInteger(sortIndex);
    t.FieldByName(F("BarCode")).SetAsString(menu->Barcode);
    t.FieldByName(F("Cost")).SetAsCurrency(menu->Cost);
    t.FieldByName(F("PrepaidItemType")).SetAsInteger(menu->PrepaidItemType);
    t.FieldByName(F("PrepaidStyle")).SetAsInteger(menu->PrepaidStyle);
    t.FieldByName(F("PrepaidMax")).SetAsFloat(menu->PrepaidMax);
    t.FieldByName(F("PrepaidDoseID")).SetAsInteger(DoseIDOf(menu));
    result = TryPost(t);
    if (!result) return false;
  }
  if (writeShop) {
    if (!TableMenu_TS.Session()->TableExists(QStringLiteral("Menu_TS.db"))) {
      // No shop rows in this data folder: the master row stays, the result is the shop's.
      transaction.Commit();
      if (writeMaster) keepID.Saved();
      return false;
    }
    result = WriteShopTechMenu(menu);
    if (!result) return false;  // a failed shop row takes the master row back with it
  }
  transaction.Commit();
  keepID.Saved();
  return result;
}

bool TDModuleMaster::SaveShopTechMenu(TVesmarMenuItem* menu) {
  TDbTransaction transaction(TableMenu_TS.Session());
  if (!WriteShopTechMenu(menu)) return false;
  transaction.Commit();
  return true;
}

bool TDModuleMaster::WriteShopTechMenu(TVesmarMenuItem* menu) {
  if (!CurrentShop || !TableMenu_TS.Session()->TableExists(QStringLiteral("Menu_TS.db"))) return false;
  OpenTable(TableMenu_TS, QStringLiteral("Menu_TS.db"));
  TCloseGuard close(TableMenu_TS);
  TTable& t = TableMenu_TS;
  EditOrAppend(t, {CurrentShop->ID(), menu->ID()});
  t.FieldByName(F("ShopID")).SetAsInteger(CurrentShop->ID());
  t.FieldByName(F("TechID")).SetAsInteger(menu->ID());
  t.FieldByName(F("Status")).SetAsInteger(menu->GetEnabled() ? 0 : 1);
  t.FieldByName(F("Price")).SetAsCurrency(menu->Price);
  t.FieldByName(F("Minutes")).SetAsInteger(menu->Minutes);
  t.FieldByName(F("SortIndex")).SetAsInteger(SortIndexForSave(menu));
  return TryPost(t);
}

bool TDModuleMaster::SaveItemMenu(TVesmarMenuItem* item, bool isNew) {
  // BEGIN IMMEDIATE: no other PC writes until the commit, so a new ID taken here stays free.
  TDbTransaction transaction(TableMenu_I.Session());
  TKeepOldID keepID(item);
  if (isNew) item->SetID(GetNewItemID());
  OpenTable(TableMenu_I, QStringLiteral("menu_i.db"));
  TCloseGuard close(TableMenu_I);
  TTable& t = TableMenu_I;
  if (isNew) {
    if (t.FindKey({item->ID()})) return false;  // no free ID below the limit
    t.Append();
  } else {
    EditOrAppend(t, {item->ID()});
  }
  t.FieldByName(F("ItemID")).SetAsInteger(item->ID());
  if (item->Category()) t.FieldByName(F("CategoryID")).SetAsInteger(item->Category()->ID());
  t.FieldByName(F("Status")).SetAsInteger(item->GetEnabled() ? 0 : 1);
  t.FieldByName(F("Caption")).SetAsString(item->GetCaption());
  t.FieldByName(F("Price")).SetAsCurrency(item->Price);
  t.FieldByName(F("Cost")).SetAsCurrency(item->Cost);
  // Without a supplier the row keeps the one it has.
  if (item->Supplier) t.FieldByName(F("SupplierID")).SetAsInteger(item->Supplier->ID());
  t.FieldByName(F("ForSale")).SetAsBoolean(item->ForSale);
  t.FieldByName(F("ForInner")).SetAsBoolean(item->ForInner);
  t.FieldByName(F("WarningCount")).SetAsInteger(item->WarningCount);
  t.FieldByName(F("Memo")).SetAsString(item->Memo);
  t.FieldByName(F("SortIndex")).SetAsInteger(SortIndexForSave(item));
  t.FieldByName(F("BarCode")).SetAsString(item->Barcode);
  t.FieldByName(F("PrepaidItemType")).SetAsInteger(item->PrepaidItemType);
  t.FieldByName(F("PrepaidStyle")).SetAsInteger(item->PrepaidStyle);
  t.FieldByName(F("PrepaidMax")).SetAsFloat(item->PrepaidMax);
  t.FieldByName(F("PrepaidDoseID")).SetAsInteger(DoseIDOf(item));
  if (!TryPost(t)) return false;
  transaction.Commit();
  keepID.Saved();
  return true;
}

bool TDModuleMaster::SaveShopItemMenu(TVesmarMenuItem* item) {
  if (!CurrentShop || !TableMenu_IS.Session()->TableExists(QStringLiteral("Menu_IS.db"))) return false;
  TDbTransaction transaction(TableMenu_IS.Session());
  OpenTable(TableMenu_IS, QStringLiteral("Menu_IS.db"));
  TCloseGuard close(TableMenu_IS);
  TTable& t = TableMenu_IS;
  EditOrAppend(t, {CurrentShop->ID(), item->ID()});
  t.FieldByName(F("ShopID")).SetAsInteger(CurrentShop->ID());
  t.FieldByName(F("ItemID")).SetAsInteger(item->ID());
  t.FieldByName(F("Status")).SetAsInteger(item->GetEnabled() ? 0 : 1);
  t.FieldByName(F("Price")).SetAsCurrency(item->Price);
  t.FieldByName(F("Cost")).SetAsCurrency(item->Cost);
  t.FieldByName(F("ForSale")).SetAsBoolean(item->ForSale);
  t.FieldByName(F("ForInner")).SetAsBoolean(item->ForInner);
  t.FieldByName(F("WarningCount")).SetAsInteger(item->WarningCount);
  t.FieldByName(F("SortIndex")).SetAsInteger(SortIndexForSave(item));
  SetIDOrClear(t.FieldByName(F("SupplierID")), item->Supplier, item->Supplier ? item->Supplier->ID() : 0);
  if (!TryPost(t)) return false;
  transaction.Commit();
  return true;
}
