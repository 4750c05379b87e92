/*
 * Keeps a dataset's rows in memory: a move copies the row at FPos into the record buffer, and a
 * post copies the buffer back once WriteRow has run. FRows and FIds run in parallel, so an insert
 * or delete must change both at the same index.
 */
#include "platform/db/DbRowsDataSet.h"

void TRowsDataSet::Load(int pos) {
  FPos = pos;
  Buffer() = FRows[static_cast<size_t>(pos)];
  Buffer().resize(static_cast<size_t>(FieldCount()));
}

bool TRowsDataSet::DoFirst() {
  if (FRows.empty()) return false;
  Load(0);
  return true;
}

bool TRowsDataSet::DoLast() {
  if (FRows.empty()) return false;
  Load(static_cast<int>(FRows.size()) - 1);
  return true;
}

bool TRowsDataSet::DoNext() {
  if (FPos < 0 || FPos + 1 >= static_cast<int>(FRows.size())) return false;
  Load(FPos + 1);
  return true;
}

bool TRowsDataSet::DoPrior() {
  if (FPos <= 0) return false;
  Load(FPos - 1);
  return true;
}

int TRowsDataSet::DoRecordCount() {
  if (Filtered() && OnFilterRecord) return TDataSet::DoRecordCount();
  return static_cast<int>(FRows.size());
}

void TRowsDataSet::DoPost(bool inserting) {
  Row row = Buffer();
  if (inserting) {
    const int at = InsertPosition(row);
    // Runs before either vector changes, so an exception from the hook leaves the rows as they
    // were.
    WriteRow(true, at, row);
    FRows.insert(FRows.begin() + at, row);
    // A pending id of 57 is used as it is; with 0 the row takes FNextId, which then counts on.
    const qint64 id = FPendingId > 0 ? FPendingId : FNextId++;
    FPendingId = 0;
    FIds.insert(FIds.begin() + at, id);
    Load(AfterWrite(at));
  } else {
    WriteRow(false, FPos, row);
    FRows[static_cast<size_t>(FPos)] = row;
    Load(AfterWrite(FPos));
  }
}

bool TRowsDataSet::DoDelete() {
  RemoveRow(FPos);
  FRows.erase(FRows.begin() + FPos);
  FIds.erase(FIds.begin() + FPos);
  if (FRows.empty()) {
    FPos = -1;
    return false;
  }
  // Deleting index 4 of 5 rows loads min(4, 3) = 3; deleting index 2 loads 2 again, now the
  // following row.
  Load(std::min(FPos, static_cast<int>(FRows.size()) - 1));
  return true;
}

QVariant TRowsDataSet::DoBookmark() {
  if (FPos < 0) return QVariant();
  return QVariant::fromValue<qint64>(FIds[static_cast<size_t>(FPos)]);
}

bool TRowsDataSet::DoGotoBookmark(const QVariant& bookmark) {
  const qint64 id = bookmark.toLongLong();
  // Searched by id, since inserts and deletes shift positions; without a match the current row
  // stays loaded.
  for (size_t i = 0; i < FIds.size(); ++i)
    if (FIds[i] == id) {
      Load(static_cast<int>(i));
      return true;
    }
  return false;
}

void TRowsDataSet::DoClose() {
  FRows.clear();
  FIds.clear();
  FPos = -1;
}
