#pragma once
// Batch move: copies the rows of a source dataset into a destination table.
//   batCopy    the destination is made anew (replacing it) with the source's fields and
//              filled; field types follow the source (declared types of plain columns,
//              the column's type under SUM/MIN/MAX, integers for COUNT)
//   batAppend  rows are added to the existing destination, fields matched by name
//   batUpdate  destination rows with the same primary key get the source's values
//   batAppendUpdate  both
//   batDelete  destination rows whose primary key matches a source row are deleted
// The whole move is one transaction on the destination: a key violation (with
// AbortOnKeyViol) or any other error leaves the destination as it was. A query source is
// streamed from its statement, a table source read in key order; neither is loaded whole.

#include "platform/db/DbDataSet.h"

class TTable;

enum class TBatchMode { batAppend, batUpdate, batAppendUpdate, batDelete, batCopy };

class TBatchMove {
 public:
  TDataSet* Source = nullptr;
  TTable* Destination = nullptr;
  TBatchMode Mode = TBatchMode::batAppend;
  bool AbortOnKeyViol = true;
  int RecordCount = 0;  // at most this many rows; 0 moves all
  // batCopy: the primary index ("ShopID;SlipID") of the new table, made with it before the
  // rows go in, as adding it after the copy would (a repeated key fails the move) but without
  // copying the table once more.
  QString PrimaryIndexFields;

  int Execute();  // gives MovedCount
  int MovedCount() const { return FMovedCount; }
  int KeyViolCount() const { return FKeyViolCount; }

 private:
  int FMovedCount = 0;
  int FKeyViolCount = 0;
};
