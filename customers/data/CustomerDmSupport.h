#pragma once
// Small helpers shared by the units of the customer data module.

#include "core/model/NumberedObjects.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbField.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextLiterals.h"

#include <QString>

namespace vesmar::customers {

// The project's own F("Name") (TextLiterals.h), so units of one unity batch agree on it.
using ::F;

// Closes a dataset when the scope ends; a pending edit is cancelled first, so a save that
// failed half-way posts nothing.
class TCustomerCloseGuard {
 public:
  explicit TCustomerCloseGuard(TDataSet& dataSet) : FDataSet(dataSet) {}
  ~TCustomerCloseGuard() {
    try {
      if (FDataSet.State() == TDataSetState::dsEdit || FDataSet.State() == TDataSetState::dsInsert)
        FDataSet.Cancel();
      FDataSet.Close();
    } catch (...) {
      // nothing left to undo
    }
  }
  TCustomerCloseGuard(const TCustomerCloseGuard&) = delete;
  TCustomerCloseGuard& operator=(const TCustomerCloseGuard&) = delete;

 private:
  TDataSet& FDataSet;
};

// Opens the table on the name in primary-key order.
inline void OpenCustomerTable(TTable& table, const QString& tableName) {
  table.Close();
  table.SetTableName(tableName);
  table.SetIndexName(QString());
  table.SetIndexFieldNames(QString());
  table.Open();
}

// The record's ID, or null without a record.
inline void SetIDOrNull(TField& field, const TNumberedObject* record) {
  if (record)
    field.SetAsInteger(record->ID());
  else
    field.Clear();
}

// The field's integer, or the default when it is missing or null.
// Names are string literals (found by their address once the fields are known).
inline int FieldIntOr(TDataSet& dataSet, const char* name, int fallback) {
  TField* f = dataSet.FindFieldByLiteral(name);
  return (!f || f->IsNull()) ? fallback : f->AsInteger();
}

// The master record with the field's ID; nil when the field is missing, null or unknown.
inline TNumberedObject* FindMaster(const TNumberedList* list, TDataSet& dataSet, const char* name) {
  TField* f = dataSet.FindFieldByLiteral(name);
  if (!list || !f || f->IsNull()) return nullptr;
  return list->FindByID(f->AsInteger());
}

// Writes the text of a failed customer operation to the error log.
void LogCustomerError(const QString& operation, const std::exception& error);

}  // namespace vesmar::customers
