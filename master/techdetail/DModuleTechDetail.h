#pragma once
// TDModuleTechDetail: writes the items of the four treatment-detail lists (rods, waiting
// times, memos, styles) to TD_Rod.db, TD_Wait.db, TD_Memo.db and TD_Style.db, whose rows
// are keyed ShopID;ID: an item is written as the current shop's row of its ID, so another
// shop's row of the same ID is never touched. A new item (negative ID) takes the table's
// largest ID + 1 inside the save's transaction, so two PCs adding at once get different IDs.

#include "core/model/NumberedObjects.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"

class TDModuleTechDetail : public TDModuleCustom {
 public:
  TDModuleTechDetail();

  // True when the row was posted (nothing written otherwise; a new item keeps ID -1).
  bool SaveRod(TNumberedObject* item);
  bool SaveWait(TNumberedObject* item);
  bool SaveMemo(TNumberedObject* item);
  bool SaveStyle(TNumberedObject* item);
  // The largest ID of the table + 1; 1 for an empty table.
  int GetNextID(const QString& tableName, const QString& idFieldName);

  TTable& TableTool;
  TQuery& QueryTool;

 private:
  bool SaveItem(TNumberedObject* item, const QString& tableName, const QString& idFieldName);
};

TDModuleTechDetail* GetDModuleTechDetail();
