#pragma once
// A dataset whose rows are held in memory: the base of query results and of the
// in-memory dataset. A subclass decides how a posted or deleted row reaches its store.

#include "platform/db/DbDataSet.h"

#include <vector>

class TRowsDataSet : public TDataSet {
 public:
  using Row = std::vector<QVariant>;
  int RecNo() const { return FPos + 1; }  // 1-based, 0 when empty

 protected:
  bool DoFirst() override;
  bool DoLast() override;
  bool DoNext() override;
  bool DoPrior() override;
  void DoPost(bool inserting) override;
  bool DoDelete() override;
  QVariant DoBookmark() override;
  bool DoGotoBookmark(const QVariant& bookmark) override;
  int DoRecordCount() override;
  void DoClose() override;

  // Hooks for the store behind the rows: called before the row changes in memory.
  // rowIndex is the row's position (for an insert, where it will go).
  virtual void WriteRow(bool inserting, int rowIndex, Row& row) {
    (void)inserting, (void)rowIndex, (void)row;
  }
  virtual void RemoveRow(int rowIndex) { (void)rowIndex; }
  // Position of a new row; the base appends.
  virtual int InsertPosition(const Row& row) {
    (void)row;
    return static_cast<int>(FRows.size());
  }
  // After a post the row may move (ordered datasets); gives its final index.
  virtual int AfterWrite(int rowIndex) { return rowIndex; }
  void Load(int pos);

  std::vector<Row> FRows;
  std::vector<qint64> FIds;  // a stable id per row for bookmarks
  qint64 FNextId = 1;
  qint64 FPendingId = 0;  // id a WriteRow of an insert gives the new row (a rowid)
  int FPos = -1;
};
