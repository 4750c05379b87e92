#pragma once
// Fields of a dataset and the definitions tables are made from. A field reads and writes
// the current record of its dataset; values are kept canonical for the field's type so
// every dataset kind stores the same thing: text cut to the field's size in CP932 bytes
// (an empty text is null, as a blank Paradox field), 16-bit integers range-checked,
// logicals as 0/1, dates, times and timestamps as TDateTime day serials, money as a
// double read back into Currency with four decimals.
//
// The Paradox type letters map to the declared column types of the SQLite schema, so the
// schema itself says what each field is:
//   A n  CHAR(n)    N  FLOAT     $  MONEY      D  DATE     T  TIME    @  TIMESTAMP
//   I    INTEGER    S  SMALLINT  L  BOOLEAN    M  TEXT     B  BLOB    G  GRAPHIC
//   +    AUTOINC
// Text columns carry COLLATE CP932 so that ORDER BY sorts as the original.

#include "platform/db/DbError.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

enum class TFieldType {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftLargeint,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftDate,
  ftTime,
  ftDateTime,
  ftMemo,
  ftBlob,
  ftGraphic,
  ftAutoInc,
};

// Declared SQLite column type of a field ("CHAR(20)", "MONEY" ...).
QString FieldTypeToDeclared(TFieldType type, int size);
// Field type and size of a declared column type; an empty or unknown text gives ftUnknown.
TFieldType FieldTypeFromDeclared(const QString& declared, int* size = nullptr);
// Paradox type letters ("A20", "N", "$", "D", "T", "@", "I", "S", "L", "M", "B", "G", "+").
TFieldType FieldTypeFromParadox(const QString& letters, int* size = nullptr);
QString FieldTypeToParadox(TFieldType type, int size);
QString FieldTypeName(TFieldType type);
bool IsTextFieldType(TFieldType type);     // string and memo
bool IsIntegerFieldType(TFieldType type);  // small, long, large, word, autoinc
bool IsDateFieldType(TFieldType type);     // date, time, timestamp
bool IsNumericFieldType(TFieldType type);  // integers, float, money

// Makes a value canonical for a field of the type and size (see the header comment).
// fieldName and tableName only serve the error message of a value out of range.
QVariant CanonicalFieldValue(TFieldType type, int size, const QVariant& value, const QString& fieldName);

struct TFieldDef {
  QString Name;
  TFieldType DataType = TFieldType::ftUnknown;
  int Size = 0;
  bool Required = false;
};

class TFieldDefs {
 public:
  TFieldDef& Add(const QString& name, TFieldType type, int size = 0, bool required = false);
  // Adds a field by its Paradox type letters, e.g. AddParadox("Name", "A20").
  TFieldDef& AddParadox(const QString& name, const QString& letters, bool required = false);
  void Clear() { FItems.clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  const TFieldDef& operator[](int i) const { return FItems[static_cast<size_t>(i)]; }
  TFieldDef& operator[](int i) { return FItems[static_cast<size_t>(i)]; }
  int IndexOf(const QString& name) const;  // case-insensitive, -1 when missing
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::vector<TFieldDef> FItems;
};

enum TIndexOption : unsigned {
  ixPrimary = 1,
  ixUnique = 2,
  ixCaseInsensitive = 4,
  ixDescending = 8,
};

struct TIndexDef {
  QString Name;    // empty for the primary index
  QString Fields;  // "ShopID;CustomerID"
  unsigned Options = 0;
};

class TIndexDefs {
 public:
  TIndexDef& Add(const QString& name, const QString& fields, unsigned options);
  void Clear() { FItems.clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  const TIndexDef& operator[](int i) const { return FItems[static_cast<size_t>(i)]; }
  const TIndexDef* Primary() const;
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::vector<TIndexDef> FItems;
};

// "A;B;C" -> {"A","B","C"} with blanks trimmed and empty parts dropped.
QStringList SplitFieldNames(const QString& names);

class TDataSet;

class TField {
 public:
  TField(TDataSet* dataSet, int index, const QString& name, TFieldType type, int size);

  TDataSet* DataSet() const { return FDataSet; }
  int Index() const { return FIndex; }        // 0-based position in the dataset
  int FieldNo() const { return FIndex + 1; }  // 1-based
  const QString& FieldName() const { return FFieldName; }
  TFieldType DataType() const { return FDataType; }
  int Size() const { return FSize; }

  bool Visible = true;
  bool ReadOnly = false;
  bool Required = false;
  QString DisplayLabel;   // empty: the field name
  QString DisplayFormat;  // picture for numbers, date pattern for dates
  // Text handler: fills text for the field (displayText: for display rather than editing).
  std::function<void(TField& sender, QString& text, bool displayText)> OnGetText;
  std::function<void(TField& sender, const QString& text)> OnSetText;

  QString GetDisplayLabel() const { return DisplayLabel.isEmpty() ? FFieldName : DisplayLabel; }

  QVariant Value() const;
  void SetValue(const QVariant& value);
  QVariant OldValue() const;
  bool IsNull() const;
  void Clear();

  QString AsString() const;
  void SetAsString(const QString& value);
  int AsInteger() const;
  void SetAsInteger(int64_t value);
  int64_t AsLargeInt() const;
  double AsFloat() const;
  void SetAsFloat(double value);
  Currency AsCurrency() const;
  void SetAsCurrency(Currency value);
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime value);
  bool AsBoolean() const;
  void SetAsBoolean(bool value);
  QByteArray AsBytes() const;
  void SetAsBytes(const QByteArray& value);
  // The text shown in grids: OnGetText, else DisplayFormat, else AsString.
  QString DisplayText() const;
  // The text for editing: OnGetText with displayText false, else AsString.
  QString Text() const;
  void SetText(const QString& text);

 private:
  TDataSet* FDataSet;
  int FIndex;
  QString FFieldName;
  TFieldType FDataType;
  int FSize;
};
