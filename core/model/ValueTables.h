#pragma once
// Value containers keyed by numbered records: totals, analyses and shop reports add into
// the cells and fill the totals themselves; these classes only store and find.

#include "core/model/NumberedObjects.h"

#include <QList>
#include <QString>

#include <memory>

// One cell: a pair of numbers and, in a value line, its key record.
class TValueTableElement : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TValueTableElement)
 public:
  void Create() override;
  void Assign(const TNumberedObject* source) override;
  void Clear() {
    Value = 0;
    Value2 = 0;
  }

  TNumberedObject* Key = nullptr;  // not owned; nil for totals and table cells
  double Value = 0;
  double Value2 = 0;
};

// Cells for every (row record, column record) with row totals, column totals and a grand
// total. Built once when created; later changes to the key lists are not followed.
class TValueTable : public TObject {
 public:
  // The key lists are not owned. With both lists given, one row list of
  // (columns + 1) elements per row record, then TotalRow as the last row of Cells.
  TValueTable(TNumberedList* rows, TNumberedList* columns);
  ~TValueTable() override;
  TValueTable(const TValueTable&) = delete;
  TValueTable& operator=(const TValueTable&) = delete;

  // Both records: the cell; only the row: its total; only the column: its total in
  // TotalRow; neither: nil. Nil as well when a record is not found or a cell is absent.
  TValueTableElement* GetCell(const TNumberedObject* row, const TNumberedObject* column) const;
  // Clears the cells of every row and column record; the totals keep their values.
  void ClearValues();

  // Row lists (owning lists of elements); the last one is TotalRow once the cells exist.
  const QList<TNumberedList*>& Cells() const { return FCells; }
  // One column total per column followed by the grand total.
  TNumberedList* TotalRow() const { return FTotalRow; }

  TNumberedList* Columns = nullptr;
  TNumberedList* Rows = nullptr;
  bool MatchByObject = false;  // true: look the records themselves up, false: by ID

 private:
  int PositionOf(const TNumberedList* keys, const TNumberedObject* record) const;
  static TValueTableElement* ElementAt(const TNumberedList* row, int index);

  QList<TNumberedList*> FCells;
  TNumberedList* FTotalRow = nullptr;
  bool FTotalRowInCells = false;
};

// One pair of numbers per key record plus a total.
class TValueLine : public TObject {
 public:
  TValueLine(TNumberedList* keys, bool ownsKeys);
  ~TValueLine() override;
  TValueLine(const TValueLine&) = delete;
  TValueLine& operator=(const TValueLine&) = delete;

  // Nil key: Total. Else the key's ID is looked up in Keys; with MatchByObject the element
  // of the record found (Total when no key has that ID), without it the first element whose
  // key has that ID (nil when the ID is absent from Keys).
  TValueTableElement* GetElement(const TNumberedObject* key) const;
  double GetValue(const TNumberedObject* key) const;  // 0 when there is no element
  // Sets Value of GetElement's element and returns the element; nil (nothing set) without one.
  TValueTableElement* SetValue(const TNumberedObject* key, double value);
  // Zeroes every element, the total and the spare element, and empties Caption.
  void Clear();
  // An element for a key that came after the line was made: the key joins Records (the
  // line's own extra keys, owned by the line when owned is set) and gets an element of its
  // own, found by GetElement like the keys of Keys. A key whose ID Keys or Records already
  // holds gets no second element: that key's element is given.
  TValueTableElement* AddKey(TNumberedObject* key, bool owned);

  TTypedNumberedList<TValueTableElement>* Elements() const { return FElements.get(); }
  TValueTableElement* Total() const { return FTotal; }
  TValueTableElement* SpareElement() const { return FSpareElement.get(); }
  TNumberedList* Records() const { return FRecords.get(); }

  TNumberedList* Keys = nullptr;
  bool MatchByObject = true;
  bool OwnsKeys = false;
  QString Caption;

 private:
  std::unique_ptr<TTypedNumberedList<TValueTableElement>> FElements;
  TValueTableElement* FTotal = nullptr;  // the last entry of FElements
  std::unique_ptr<TValueTableElement> FSpareElement;
  std::unique_ptr<TNumberedList> FRecords;
  std::unique_ptr<TNumberedList> FOwnedRecords;  // the records of Records the line owns
};
