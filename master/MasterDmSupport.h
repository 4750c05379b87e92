#pragma once
// Small helpers shared by the loaders and savers of the master data module.

#include "platform/db/DbDataSet.h"
#include "platform/db/DbField.h"
#include "platform/db/DbTable.h"
#include "core/model/AddressClasses.h"
#include "platform/rtl/SysUtils.h"

#include <QString>
#include <QVariant>

namespace vesmar::master {

// Closes a dataset when the scope ends, whatever happens. A pending edit is cancelled
// first: closing would post it, and a save that failed half-way must write nothing.
class TCloseGuard {
 public:
  explicit TCloseGuard(TDataSet& dataSet) : FDataSet(dataSet) {}
  ~TCloseGuard() {
    try {
      if (FDataSet.State() == TDataSetState::dsEdit || FDataSet.State() == TDataSetState::dsInsert)
        FDataSet.Cancel();
      FDataSet.Close();
    } catch (...) {
      // a close that fails leaves nothing to undo
    }
  }
  TCloseGuard(const TCloseGuard&) = delete;
  TCloseGuard& operator=(const TCloseGuard&) = delete;

 private:
  TDataSet& FDataSet;
};

// Opens the table on the given name (closing it first) in primary-key order.
inline void OpenTable(TTable& table, const QString& tableName) {
  table.Close();
  table.SetTableName(tableName);
  table.SetIndexName(QString());
  table.SetIndexFieldNames(QString());
  table.Open();
}

// Status 0 or null: the record is enabled.
inline bool IsEnabledStatus(const TField& status) { return status.IsNull() || status.AsInteger() == 0; }

// The row's sort index, or the ID when the stored one is 0 or less (or null).
inline int SortIndexOrID(const TField& sortIndex, int id) {
  const int v = sortIndex.IsNull() ? 0 : sortIndex.AsInteger();
  return v <= 0 ? id : v;
}

// An optional field: nil when the table lacks it.
inline TField* OptionalField(TDataSet& dataSet, const char* name) {
  return dataSet.FindField(QString::fromLatin1(name));
}

// The next-after-last ID: the last row's ID field + 1 in primary-key order, 1 when empty.
inline int NextIDAfterLast(TTable& table, const QString& idFieldName) {
  table.Last();
  if (table.IsEmpty()) return 1;
  return table.FieldByName(idFieldName).AsInteger() + 1;
}

// Positions on the row whose key fields equal the values, then edits it; appends a new
// row when none matches.
inline void EditOrAppend(TTable& table, const QVariantList& key) {
  if (table.FindKey(key))
    table.Edit();
  else
    table.Append();
}

// Posts the pending edit; a failure is cancelled and reported as false.
inline bool TryPost(TDataSet& dataSet) {
  try {
    dataSet.Post();
    return true;
  } catch (const Exception&) {
    dataSet.Cancel();
    return false;
  }
}

// Writes an integer reference, or clears the field for none.
inline void SetIDOrClear(TField& field, bool has, int id) {
  if (has)
    field.SetAsInteger(id);
  else
    field.Clear();
}

// The address fields that shops, staff and suppliers share (post number, address lines,
// telephones, fax); each table's mail fields differ and stay with its own loader/saver.
inline void ReadAddressFields(TDataSet& t, TAddress* a) {
  a->SetPostNo1(t.FieldByName(QStringLiteral("PostNo1")).AsString());
  a->SetPostNo2(t.FieldByName(QStringLiteral("PostNo2")).AsString());
  a->SetAddress1(t.FieldByName(QStringLiteral("Address1")).AsString());
  a->SetAddress2(t.FieldByName(QStringLiteral("Address2")).AsString());
  a->Tel1 = t.FieldByName(QStringLiteral("Tel1")).AsString();
  a->Tel2 = t.FieldByName(QStringLiteral("Tel2")).AsString();
  a->Fax = t.FieldByName(QStringLiteral("Fax")).AsString();
}

inline void WriteAddressFields(TDataSet& t, const TAddress* a) {
  t.FieldByName(QStringLiteral("PostNo1")).SetAsString(a->PostNo1());
  t.FieldByName(QStringLiteral("PostNo2")).SetAsString(a->PostNo2());
  t.FieldByName(QStringLiteral("Address1")).SetAsString(a->Address1());
  t.FieldByName(QStringLiteral("Address2")).SetAsString(a->Address2());
  t.FieldByName(QStringLiteral("Tel1")).SetAsString(a->Tel1);
  t.FieldByName(QStringLiteral("Tel2")).SetAsString(a->Tel2);
  t.FieldByName(QStringLiteral("Fax")).SetAsString(a->Fax);
}

}  // namespace vesmar::master
