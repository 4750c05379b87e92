#pragma once
// Base of every dataset: table, query and in-memory datasets share the record buffer, the
// fields, the state machine (inactive, browse, edit, insert) and navigation; a subclass
// gives the cursor (how rows are found and written).
//
// Navigation follows the original: First/Next/Prior/Last move the current record; Eof is
// true after Next could not move past the last record (or when the dataset is empty), Bof
// after Prior could not move before the first. Writes go through Edit/Append/Insert, field
// assignments, then Post (or Cancel). A dataset left in Edit or Insert state is posted by
// Next/Prior/First/Last/Close as the original does.

#include "platform/db/DbField.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TDbSession;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };

class TDataSet : public TObject {
 public:
  TDataSet();
  ~TDataSet() override;
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  // Name of the component in its data module (used in messages and by the module base).
  QString Name;

  void Open();
  void Close();
  bool Active() const { return FState != TDataSetState::dsInactive; }
  void SetActive(bool value) { value ? Open() : Close(); }
  TDataSetState State() const { return FState; }

  void First();
  void Last();
  void Next();
  void Prior();
  void MoveBy(int distance);
  bool Eof() const {
    SettlePosition();
    return FEof;
  }
  bool Bof() const {
    SettlePosition();
    return FBof;
  }
  bool IsEmpty() const {
    SettlePosition();
    return !FHasRecord;
  }
  virtual int RecordCount();
  // Re-reads the rows (keeps the position on the same key where the cursor can).
  virtual void Refresh();

  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  bool Modified() const { return FModified; }
  // A mark of the current record, and the way back to it (false when it is gone).
  QVariant GetBookmark();
  bool GotoBookmark(const QVariant& bookmark);

  // First record in the dataset's order whose fields (";"-separated) equal the values.
  bool Locate(const QString& keyFields, const QVariantList& values, unsigned options = 0);
  bool Locate(const QString& keyField, const QVariant& value, unsigned options = 0) {
    return Locate(keyField, QVariantList{value}, options);
  }

  int FieldCount() const { return static_cast<int>(FFields.size()); }
  TField& Fields(int index) const;
  TField* FindField(const QString& name) const;    // case-insensitive; nullptr when missing
  // The same for a name given as a string literal (its address stays that name): found
  // once per set of fields, then by the address, without making a string each time.
  TField* FindFieldByLiteral(const char* name) const;
  TField& FieldByName(const QString& name) const;  // raises EDatabaseError naming the field
  QStringList FieldNames() const;
  TFieldDefs& FieldDefs() { return FFieldDefs; }

  // A filter function the rows must pass (all dataset kinds); Filter is a condition in
  // the local SQL dialect (table and query datasets).
  std::function<bool(TDataSet&)> OnFilterRecord;
  QString Filter;
  bool Filtered() const { return FFiltered; }
  void SetFiltered(bool value);

  // Events around writes, as the original's.
  std::function<void(TDataSet&)> OnNewRecord;
  std::function<void(TDataSet&)> BeforePost;
  std::function<void(TDataSet&)> AfterPost;

  void DisableControls() { ++FDisableCount; }
  void EnableControls() {
    if (FDisableCount > 0) --FDisableCount;
  }
  bool ControlsDisabled() const { return FDisableCount > 0; }

  // Data folder of the dataset; empty means the session's default data folder.
  QString DatabaseName() const { return FDatabaseName; }
  virtual void SetDatabaseName(const QString& folder);

  // For fields: the current record and its value before the edit.
  const QVariant& CurrentValue(int index) const;
  void SetCurrentValue(int index, const QVariant& value);
  const QVariant& OldValueOf(int index) const;

 protected:
  // ---- cursor hooks -------------------------------------------------------------------
  // Opens the cursor and creates the fields (AddField, after ClearFields unless the fields
  // of the last opening still fit); does not move.
  virtual void DoOpen() = 0;
  // True when Open may leave the first read until something needs the current record:
  // an append, a find, a locate or a range then costs no read of the first rows.
  virtual bool DefersFirstRead() const { return false; }
  virtual void DoClose() = 0;
  // Each move loads the row into Buffer() and returns true, or returns false and leaves
  // the buffer and the position unchanged.
  virtual bool DoFirst() = 0;
  virtual bool DoLast() = 0;
  virtual bool DoNext() = 0;
  virtual bool DoPrior() = 0;
  // Writes the buffer (new row when inserting); afterwards the cursor stands on that row.
  virtual void DoPost(bool inserting) = 0;
  // Deletes the current row; afterwards the cursor stands on the next row (or the prior
  // one at the end) with the buffer loaded, or returns false when no row is left.
  virtual bool DoDelete() = 0;
  // Reloads the current row before an edit (other PCs may have changed it).
  virtual void DoRefreshCurrent() {}
  // Locate without a record filter; may be overridden with a faster search.
  virtual bool DoLocate(const std::vector<int>& fields, const QVariantList& values, unsigned options);
  virtual void DoFilterChanged() {}
  // Count of rows; the base walks the rows.
  virtual int DoRecordCount();
  // A mark of the current row and the way back to it.
  virtual QVariant DoBookmark() = 0;
  virtual bool DoGotoBookmark(const QVariant& bookmark) = 0;
  // A new record's buffer (nulls, autoincrement left empty).
  virtual void DoInitRecord();

  TField& AddField(const QString& name, TFieldType type, int size);
  void ClearFields();
  std::vector<QVariant>& Buffer() { return FBuffer; }
  const std::vector<QVariant>& Buffer() const { return FBuffer; }
  bool PassesFilter();
  static bool ValuesMatch(const QVariant& field, const QVariant& wanted, unsigned options);
  void CheckActive() const;
  void CheckBrowse();  // posts pending edits
  void SetEmptyPosition();
  // The cursor stands on a row found by a subclass's own search.
  void SetPositioned();
  QString DisplayName() const;  // name for messages: table name or component name
  virtual QString ObjectNameForMessages() const { return Name; }

  QString FDatabaseName;

 private:
  // Open without the first read: the first record is read when a move, a field value or
  // the position (Eof, Bof, IsEmpty, RecordCount ...) is asked for in browse state.
  void SettlePosition() const {
    if (FPositionPending && FState == TDataSetState::dsBrowse) const_cast<TDataSet*>(this)->ReadFirstRecord();
  }
  void ReadFirstRecord();
  bool FirstPassing();
  bool LastPassing();
  bool StepNext();
  bool StepPrior();
  bool Step(bool forward);

  TDataSetState FState = TDataSetState::dsInactive;
  std::vector<std::unique_ptr<TField>> FFields;
  QHash<QString, int> FFieldIndex;  // upper-case name -> index
  QHash<QString, int> FFieldExact;  // the name as the field has it -> index (the usual spelling)
  mutable QHash<const char*, int> FLiteralIndex;  // FindFieldByLiteral: address -> index, -1 none
  TFieldDefs FFieldDefs;
  std::vector<QVariant> FBuffer;
  std::vector<QVariant> FOldBuffer;
  std::vector<QVariant> FSavedBuffer;  // record under the new one while inserting
  bool FSavedHasRecord = false;
  bool FEof = true;
  bool FBof = true;
  bool FHasRecord = false;
  bool FPositionPending = false;  // opened; the first record not read yet
  bool FModified = false;
  bool FFiltered = false;
  int FDisableCount = 0;
};
