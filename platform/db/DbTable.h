#pragma once
// Table dataset: one table of a data folder (or a table file), walked in the order of its
// primary index, of a named secondary index or of IndexFieldNames. Rows are read a chunk
// at a time through indexed SQL after the current key, so a large table is never loaded
// into memory and no statement stays open between calls. Finds, ranges, locates and
// counts are SQL too.
//
// The table operations of the original's file-based tables map to table operations:
// Exists, CreateTable (from FieldDefs and IndexDefs, replacing the table), DeleteTable,
// EmptyTable, RenameTable, AddIndex/DeleteIndex, AddFields (keeps the rows), PackTable
// (VACUUM) and CheckIntegrity. A table whose name begins with "~" is a work table in the
// connection's temporary schema.

#include "platform/db/DbDataSet.h"
#include "platform/db/DbSession.h"

#include <memory>
#include <vector>

class TTable : public TDataSet {
 public:
  TTable() = default;
  explicit TTable(const QString& tableName) : FTableName(tableName) {}

  QString TableName() const { return FTableName; }
  void SetTableName(const QString& name);
  // A single-table SQLite file (<Table>.db) used in place of a table of the data folder.
  QString TableFileName() const { return FTableFileName; }
  void SetTableFileName(const QString& fileName);
  void SetDatabaseName(const QString& folder) override;

  // Order of the walk: a secondary index by name, or field names ("A;B"); both empty
  // means the primary index (a table without one is walked in the order rows were added).
  QString IndexName() const { return FIndexName; }
  void SetIndexName(const QString& name);
  QString IndexFieldNames() const { return FIndexFieldNames; }
  void SetIndexFieldNames(const QString& names);
  QStringList KeyFieldNames();  // the fields of the order in effect

  bool ReadOnly = false;
  bool Exclusive = false;  // kept for the callers; SQLite's locking covers it

  TIndexDefs& IndexDefs() { return FIndexDefs; }
  std::shared_ptr<TDbSession> Session();
  QString RealTableName();  // the table's name in the database; empty when missing

  // ---- table operations
  bool Exists();
  void CreateTable();
  void DeleteTable();
  void EmptyTable();
  void RenameTable(const QString& newName);
  void AddIndex(const QString& name, const QString& fields, unsigned options = 0);
  void DeleteIndex(const QString& name);
  QStringList GetIndexNames();
  // Adds the fields of defs the table lacks, in one transaction; gives the number added.
  int AddFields(const TFieldDefs& defs);
  void PackTable();
  // PRAGMA integrity_check of the database; report gets the engine's findings.
  bool CheckIntegrity(QString* report = nullptr);
  // Fills FieldDefs and IndexDefs from the stored table.
  void LoadDefinitions();

  // ---- keys and ranges over the order in effect
  bool FindKey(const QVariantList& values);      // exact match on the first fields
  void FindNearest(const QVariantList& values);  // first row at or after the values
  void SetRange(const QVariantList& startValues, const QVariantList& endValues);
  void CancelRange();
  void FlushBuffers() {}  // every post is already on disk

 protected:
  void DoOpen() override;
  void DoClose() override;
  bool DoFirst() override;
  bool DoLast() override;
  bool DoNext() override;
  bool DoPrior() override;
  void DoPost(bool inserting) override;
  bool DoDelete() override;
  void DoRefreshCurrent() override;
  bool DoLocate(const std::vector<int>& fields, const QVariantList& values, unsigned options) override;
  int DoRecordCount() override;
  QVariant DoBookmark() override;
  bool DoGotoBookmark(const QVariant& bookmark) override;
  void DoFilterChanged() override;
  bool DefersFirstRead() const override { return true; }
  QString ObjectNameForMessages() const override;

 private:
  using Row = std::vector<QVariant>;  // rowid, then the fields
  std::shared_ptr<TDbSession> EnsureSession();
  QString Ident();
  void ResolveOrder();
  QString BaseWhere(QVariantList& params) const;
  QString OrderBy(bool descending) const;
  QString KeyCondition(const Row& row, bool after, QVariantList& params) const;
  std::vector<Row> Fetch(const QString& extraWhere, const QVariantList& extraParams, bool descending,
                         int limit);
  bool LoadSingle(const QString& where, const QVariantList& params);
  void SetChunk(std::vector<Row> rows, int pos);
  void LoadBuffer();
  bool ReloadByRowId(qint64 rowid);
  // After a post: the cursor stands on the row just written, which is the buffer.
  void StandOnWrittenRow(qint64 rowid);
  void TakeRowFromBuffer();
  QString IndexSqlName(const QString& indexName) const;
  QVariant KeyValue(int orderPos, const QVariant& v) const;

  QString FTableName;
  QString FTableFileName;
  QString FIndexName;
  QString FIndexFieldNames;
  TIndexDefs FIndexDefs;
  std::shared_ptr<TDbSession> FSession;
  QString FReal;
  QString FIdent;
  std::vector<TDbColumnInfo> FCols;
  QStringList FQuotedCols;
  // INSERT and UPDATE statements by the fields they write ("I"/"U", then per column).
  QHash<QByteArray, QString> FWriteSql;
  bool FHasAutoInc = false;
  // The catalogue generation (of its connection) the fields were made for.
  uint64_t FFieldsGeneration = 0;
  std::vector<int> FOrder;  // field indexes of the order
  QString FSelect;          // "rowid,"a","b"..."
  QVariantList FRangeStart, FRangeEnd;
  bool FRanged = false;
  QString FFilterSql;
  std::vector<Row> FChunk;
  int FPos = -1;
  bool FRowInBuffer = false;  // the current row's values are the buffer's (after a post)
  int FFetchSize = 64;
};

// CREATE TABLE text for the field list and primary key fields (quoted, schema-qualified
// name given); text columns get the CP932 collation.
QString BuildCreateTableSql(const QString& qualifiedName, const TFieldDefs& defs,
                            const QStringList& primaryKey);
