/*
 * Keeps a table's rows in memory in FRows, with a parallel FIds that gives each row an id to be
 * found by after the rows move. Opening builds the fields from FieldDefs, and running
 * CreateDataSet on an open dataset carries the rows across by field name. Writes pass through
 * WriteRow, which canonicalises the values and refuses duplicate keys, then InsertPosition or
 * AfterWrite keeps the index order. Both the sort and the duplicate check compare rows through
 * CompareKeys.
 */
#include "platform/db/MemDataSet.h"

#include "platform/db/DbFunctions.h"

#include <algorithm>

int CompareFieldValues(const QVariant& a, const QVariant& b) {
  const bool an = !a.isValid() || a.isNull();
  const bool bn = !b.isValid() || b.isNull();
  // Two nulls are equal, so under a unique index a second row with a null key is refused as a
  // duplicate.
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  const bool at = a.typeId() == QMetaType::QString;
  const bool bt = b.typeId() == QMetaType::QString;
  if (at && bt) return CompareCp932(a.toString(), b.toString());
  if (at != bt) return at ? 1 : -1;  // numbers before texts, as SQLite orders them
  const double x = a.toDouble(), y = b.toDouble();
  return x < y ? -1 : (x > y ? 1 : 0);
}

TFieldDef& TMemDataSet::AddFieldDef(const QString& name, TFieldType type, int size) {
  return FieldDefs().Add(name, type, size);
}

void TMemDataSet::CreateDataSet() {
  // Rows of an open dataset are kept: fields added at run time start empty.
  FKept.clear();
  FKeptNames.clear();
  if (Active()) {
    FKeptNames = FieldNames();
    FKept = FRows;
    // While this is set, DoClose skips the base class's close and DoOpen refills the rows from
    // FKept; it is cleared after Open so that a later plain close behaves normally.
    FKeepRows = true;
    Close();
  }
  Open();
  FKeepRows = false;
}

void TMemDataSet::DoOpen() {
  ClearFields();
  for (const TFieldDef& d : FieldDefs()) AddField(d.Name, d.DataType, d.Size);
  FRows.clear();
  FIds.clear();
  if (FKeepRows) {
    for (const Row& old : FKept) {
      Row row(static_cast<size_t>(FieldCount()));
      for (int i = 0; i < FKeptNames.size(); ++i) {
        // Old values are matched by field name, not position, so reordered definitions keep their
        // data; a field no longer defined is dropped and a new one stays null.
        const int at = FieldDefs().IndexOf(FKeptNames[i]);
        if (at >= 0 && static_cast<size_t>(i) < old.size())
          row[static_cast<size_t>(at)] = old[static_cast<size_t>(i)];
      }
      FRows.push_back(std::move(row));
      FIds.push_back(FNextId++);
    }
    FKept.clear();
  }
  FPos = -1;
  Resort();
}

void TMemDataSet::DoClose() {
  if (!FKeepRows) TRowsDataSet::DoClose();
}

void TMemDataSet::EmptyDataSet() {
  CheckActive();
  // A pending edit or insert is cancelled first, as it refers to a row that is about to go.
  if (State() != TDataSetState::dsBrowse) Cancel();
  FRows.clear();
  FIds.clear();
  First();
}

std::vector<int> TMemDataSet::KeyIndexes(const QString& names) const {
  std::vector<int> keys;
  for (const QString& n : SplitFieldNames(names)) keys.push_back(FieldByName(n).Index());
  return keys;
}

int TMemDataSet::CompareKeys(const Row& a, const Row& b, const std::vector<int>& keys) const {
  for (int k : keys) {
    const int c = CompareFieldValues(a[static_cast<size_t>(k)], b[static_cast<size_t>(k)]);
    if (c != 0) return c;
  }
  return 0;
}

// Sorts an index list and then moves rows and ids together, so FRows[i] and FIds[i] keep belonging
// to the same row. The stable sort leaves rows with equal keys in the order they had.
void TMemDataSet::Resort() {
  if (FIndexFieldNames.isEmpty() || FieldCount() == 0) return;
  const auto keys = KeyIndexes(FIndexFieldNames);
  std::vector<size_t> order(FRows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t x, size_t y) { return CompareKeys(FRows[x], FRows[y], keys) < 0; });
  std::vector<Row> rows;
  std::vector<qint64> ids;
  for (size_t i : order) {
    rows.push_back(std::move(FRows[i]));
    ids.push_back(FIds[i]);
  }
  FRows = std::move(rows);
  FIds = std::move(ids);
}

void TMemDataSet::SetIndexFieldNames(const QString& names) {
  FIndexFieldNames = names;
  if (Active()) {
    CheckBrowse();
    Resort();
    First();
  }
}

void TMemDataSet::AddIndex(const QString& name, const QString& fields, unsigned options) {
  (void)name;
  if (options & (ixUnique | ixPrimary)) FUniqueFields = fields;
  SetIndexFieldNames(fields);
}

void TMemDataSet::WriteRow(bool inserting, int rowIndex, Row& row) {
  for (int i = 0; i < FieldCount(); ++i) {
    const TField& f = Fields(i);
    row[static_cast<size_t>(i)] =
        CanonicalFieldValue(f.DataType(), f.Size(), row[static_cast<size_t>(i)], f.FieldName());
  }
  if (FUniqueFields.isEmpty()) return;
  const auto keys = KeyIndexes(FUniqueFields);
  for (size_t i = 0; i < FRows.size(); ++i) {
    // An edited row is skipped here, or it would collide with its own stored copy.
    if (!inserting && static_cast<int>(i) == rowIndex) continue;
    if (CompareKeys(FRows[i], row, keys) == 0)
      throw EDatabaseError(QStringLiteral("%1: キーが重複しています。").arg(ObjectNameForMessages()),
                           TDbErrorKind::KeyViolation);
  }
}

int TMemDataSet::InsertPosition(const Row& row) {
  if (FIndexFieldNames.isEmpty()) return static_cast<int>(FRows.size());
  const auto keys = KeyIndexes(FIndexFieldNames);
  // Relies on FRows being sorted already; a row whose key equals others goes after them.
  auto it = std::upper_bound(FRows.begin(), FRows.end(), row,
                             [&](const Row& a, const Row& b) { return CompareKeys(a, b, keys) < 0; });
  return static_cast<int>(it - FRows.begin());
}

int TMemDataSet::AfterWrite(int rowIndex) {
  if (FIndexFieldNames.isEmpty()) return rowIndex;
  // An edit may change the key and so move the row; its id is noted before the sort and looked up
  // afterwards to give the new index.
  const qint64 id = FIds[static_cast<size_t>(rowIndex)];
  Resort();
  for (size_t i = 0; i < FIds.size(); ++i)
    if (FIds[i] == id) return static_cast<int>(i);
  return rowIndex;
}

bool TMemDataSet::FindKey(const QVariantList& values) {
  const QStringList keys = SplitFieldNames(FIndexFieldNames.isEmpty() ? FUniqueFields : FIndexFieldNames);
  if (keys.isEmpty())
    throw EDatabaseError(QStringLiteral("%1 には索引がありません").arg(ObjectNameForMessages()));
  // Fewer values than key fields search by the leading ones: with the order "A;B" and one value,
  // the search is on A alone.
  return Locate(keys.mid(0, static_cast<int>(values.size())).join(u';'), values);
}
