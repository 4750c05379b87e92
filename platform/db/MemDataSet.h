#pragma once
// In-memory dataset: the stand-in for the original's client datasets. Fields come from
// FieldDefs (CreateDataSet) and may be added at run time (AddFieldDef, then CreateDataSet
// again: the rows are kept, new fields empty). Rows keep the order they were added in,
// or the order of IndexFieldNames; an index made with ixUnique or ixPrimary refuses a
// second row with the same key (KeyViolation), so an index on "ID" finds each ID once.

#include "platform/db/DbRowsDataSet.h"

class TMemDataSet : public TRowsDataSet {
 public:
  void CreateDataSet();
  void EmptyDataSet();
  TFieldDef& AddFieldDef(const QString& name, TFieldType type, int size = 0);

  // Order of the rows (";"-separated fields); empty keeps the order of adding.
  QString IndexFieldNames() const { return FIndexFieldNames; }
  void SetIndexFieldNames(const QString& names);
  // A unique index refuses duplicate keys; it also becomes the order.
  void AddIndex(const QString& name, const QString& fields, unsigned options);
  bool FindKey(const QVariantList& values);

 protected:
  void DoOpen() override;
  void DoClose() override;
  void WriteRow(bool inserting, int rowIndex, Row& row) override;
  int InsertPosition(const Row& row) override;
  int AfterWrite(int rowIndex) override;
  QString ObjectNameForMessages() const override {
    return Name.isEmpty() ? QStringLiteral("MemDataSet") : Name;
  }

 private:
  std::vector<int> KeyIndexes(const QString& names) const;
  int CompareKeys(const Row& a, const Row& b, const std::vector<int>& keys) const;
  void Resort();

  QString FIndexFieldNames;
  QString FUniqueFields;
  bool FKeepRows = false;
  std::vector<Row> FKept;
  QStringList FKeptNames;
};

// Order of two field values as the tables sort them: nulls first, numbers by value, texts
// by their CP932 bytes.
int CompareFieldValues(const QVariant& a, const QVariant& b);
