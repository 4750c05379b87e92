#pragma once
// Query dataset: a statement of the original's local SQL, held as lines (SQL), with
// named parameters (":SHOPID", matched without case) bound by type, never spliced into
// the text. Open runs a SELECT to its end and keeps its rows compactly (TDbRowStore), so
// no statement stays open between calls (other PCs can write meanwhile) while Locate,
// Prior, bookmarks and RecordCount work on the rows; ExecSQL runs any other statement (an
// ALTER TABLE with several clauses runs as one unit) and gives RowsAffected. With
// RequestLive, the rows of a SELECT over one table can be edited, appended and deleted,
// and the changes go to that table: the row is read again from the table before an edit
// and checked by its row number and key before it is written, so a row another PC changed
// is edited as it now stands and one it deleted is reported, never overwritten.
//
// Result columns are named as the original names them: a name that occurs twice
// (C.*, R.* with the same column) becomes "Name", "Name_1", "Name_2" ...; a name alone
// (FieldByName) finds its first occurrence.

#include "platform/db/DbDataSet.h"
#include "platform/db/DbRowStore.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/StringList.h"

#include <memory>

class TParam {
 public:
  explicit TParam(const QString& name) : FName(name) {}
  const QString& Name() const { return FName; }
  TFieldType DataType = TFieldType::ftUnknown;
  QVariant Value() const { return FValue; }
  void SetValue(const QVariant& v) {
    FValue = v;
    FBound = true;
  }
  bool IsNull() const { return !FValue.isValid() || FValue.isNull(); }
  bool Bound() const { return FBound; }
  void Clear() {
    FValue = QVariant();
    FBound = true;
  }

  void SetAsInteger(int64_t v) {
    DataType = TFieldType::ftInteger;
    SetValue(QVariant::fromValue<qint64>(v));
  }
  void SetAsSmallInt(int v) {
    DataType = TFieldType::ftSmallint;
    SetValue(QVariant::fromValue<qint64>(v));
  }
  void SetAsFloat(double v) {
    DataType = TFieldType::ftFloat;
    SetValue(v);
  }
  void SetAsCurrency(Currency v) {
    DataType = TFieldType::ftCurrency;
    SetValue(v.ToDouble());
  }
  void SetAsDateTime(TDateTime v) {
    DataType = TFieldType::ftDateTime;
    SetValue(v);
  }
  void SetAsDate(TDateTime v) {
    DataType = TFieldType::ftDate;
    SetValue(v);
  }
  void SetAsTime(TDateTime v) {
    DataType = TFieldType::ftTime;
    SetValue(v);
  }
  void SetAsString(const QString& v) {
    DataType = TFieldType::ftString;
    SetValue(v);
  }
  void SetAsBoolean(bool v) {
    DataType = TFieldType::ftBoolean;
    SetValue(QVariant::fromValue<qint64>(v ? 1 : 0));
  }
  void SetAsBytes(const QByteArray& v) {
    DataType = TFieldType::ftBlob;
    SetValue(v);
  }
  int AsInteger() const { return FValue.toInt(); }
  double AsFloat() const { return FValue.toDouble(); }
  QString AsString() const { return FValue.toString(); }

 private:
  QString FName;
  QVariant FValue;
  bool FBound = false;
};

class TParams {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TParam& operator[](int i) { return *FItems[static_cast<size_t>(i)]; }
  TParam* FindParam(const QString& name);
  TParam& ParamByName(const QString& name);  // raises EDatabaseError naming the parameter
  void Rebuild(const QStringList& names);    // keeps the values of names that stay

 private:
  std::vector<std::unique_ptr<TParam>> FItems;
};

// The parameter names of a statement in order of first use (upper-case).
QStringList SqlParamNames(const QString& sql);

class TQuery : public TDataSet {
 public:
  TQuery();
  int RecNo() const { return FPos + 1; }  // 1-based, 0 when empty
  TStringList& SQL() { return FSQL; }
  const TStringList& SQL() const { return FSQL; }
  QString Text() const;  // the lines joined with CR LF
  void SetSQLText(const QString& text);

  TParams& Params();
  TParam& ParamByName(const QString& name) { return Params().ParamByName(name); }
  bool RequestLive = false;

  void Prepare() {}
  void UnPrepare() {}
  void ExecSQL();
  int RowsAffected() const { return FRowsAffected; }
  void SetDatabaseName(const QString& folder) override;
  std::shared_ptr<TDbSession> Session();
  // Whether the result can be written through (RequestLive over one table).
  bool CanModify() const { return !FLiveTable.isEmpty(); }

 protected:
  void DoOpen() override;
  void DoClose() override;
  bool DoFirst() override;
  bool DoLast() override;
  bool DoNext() override;
  bool DoPrior() override;
  void DoPost(bool inserting) override;
  bool DoDelete() override;
  QVariant DoBookmark() override;
  bool DoGotoBookmark(const QVariant& bookmark) override;
  int DoRecordCount() override;
  void DoFilterChanged() override;
  void DoRefreshCurrent() override;
  QString ObjectNameForMessages() const override;

 private:
  using Row = std::vector<QVariant>;
  void SyncParams();
  QVariantList BoundValues(const QStringList& names);
  void Load(int pos);
  void CheckLive() const;
  // The live row's key condition ("rowid=? AND key columns IS ?") with its values.
  QString LiveRowCondition(int rowIndex, const Row& keyValues, QVariantList& params);
  // Reads the live columns of the row again into row; false when it is gone.
  bool RereadLiveRow(int rowIndex, Row& row);
  [[noreturn]] void RaiseRowGone() const;

  TStringList FSQL;
  TParams FParams;
  QString FParamsText;
  std::shared_ptr<TDbSession> FSession;
  int FRowsAffected = 0;
  QString FLiveTable;
  std::vector<QString> FLiveColumns;  // per field: the table column it writes, empty when none
  std::vector<int> FLiveKeyFields;    // fields holding the live table's primary key
  TDbRowStore FRows;
  std::vector<qint64> FRowIds;  // live results: the table's row number of each row
  int FPos = -1;
};
