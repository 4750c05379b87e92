/*
 * Writes one numbered item at a time to one of four tables that share a layout. The public save
 * methods only choose the table and its ID field; SaveItem does the work inside one transaction,
 * asking GetNextID for a number when the item is new.
 */
#include "master/techdetail/DModuleTechDetail.h"

#include "core/model/ShopClasses.h"
#include "master/MasterDmSupport.h"
#include "platform/db/DbSession.h"

using namespace vesmar::master;

TDModuleTechDetail::TDModuleTechDetail()
    : TableTool(AddComponent<TTable>(QStringLiteral("TableTool"))),
      QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))) {}

bool TDModuleTechDetail::SaveRod(TNumberedObject* item) {
  return SaveItem(item, QStringLiteral("TD_Rod.db"), QStringLiteral("RodID"));
}
bool TDModuleTechDetail::SaveWait(TNumberedObject* item) {
  return SaveItem(item, QStringLiteral("TD_Wait.db"), QStringLiteral("WaitID"));
}
bool TDModuleTechDetail::SaveMemo(TNumberedObject* item) {
  return SaveItem(item, QStringLiteral("TD_Memo.db"), QStringLiteral("MemoID"));
}
bool TDModuleTechDetail::SaveStyle(TNumberedObject* item) {
  return SaveItem(item, QStringLiteral("TD_Style.db"), QStringLiteral("StyleID"));
}

// The maximum is taken over all shops' rows, not just the current shop's: a largest ID of 7 gives
// 8.
int TDModuleTechDetail::GetNextID(const QString& tableName, const QString& idFieldName) {
  // Names come from this unit's own constants only.
  QueryTool.Close();
  QueryTool.SetSQLText(
      QStringLiteral("SELECT MAX(D.\"%1\") AS MaxID FROM \"%2\" D").arg(idFieldName, tableName));
  QueryTool.Open();
  TCloseGuard close(QueryTool);
  const TField& max = QueryTool.FieldByName(QStringLiteral("MaxID"));
  // MAX over an empty table yields a row holding NULL, hence the IsNull test beside IsEmpty.
  return QueryTool.IsEmpty() || max.IsNull() ? 1 : max.AsInteger() + 1;
}

bool TDModuleTechDetail::SaveItem(TNumberedObject* item, const QString& tableName,
                                  const QString& idFieldName) {
  const int shopID = CurrentShop ? CurrentShop->ID() : 0;
  // Opened before the ID is read, so reading the maximum and posting the row belong together.
  TDbTransaction transaction(TableTool.Session());
  const int oldID = item->ID();
  if (oldID < 0) item->SetID(GetNextID(tableName, idFieldName));
  OpenTable(TableTool, tableName);
  TCloseGuard close(TableTool);
  EditOrAppend(TableTool, {shopID, item->ID()});
  TableTool.FieldByName(QStringLiteral("ShopID")).SetAsInteger(shopID);
  TableTool.FieldByName(idFieldName).SetAsInteger(item->ID());
  TableTool.FieldByName(QStringLiteral("Caption")).SetAsString(item->GetCaption());
  // Status is inverted: 0 means enabled, 1 deleted.
  TableTool.FieldByName(QStringLiteral("Status")).SetAsInteger(item->GetEnabled() ? 0 : 1);
  if (TField* sortIndex = OptionalField(TableTool, "SortIndex")) sortIndex->SetAsInteger(item->SortIndex());
  if (!TryPost(TableTool)) {
    // Restores the negative ID, so another attempt counts as new again and takes a fresh number.
    item->SetID(oldID);
    return false;
  }
  transaction.Commit();
  return true;
}

TDModuleTechDetail* GetDModuleTechDetail() {
  static TDModuleTechDetail* instance = nullptr;
  if (!instance) {
    instance = new TDModuleTechDetail();
    // The reset also nulls the pointer, so a later call builds a new module.
    RegisterDataModuleReset([] {
      delete instance;
      instance = nullptr;
    });
    instance->Init();
  }
  return instance;
}
