/*
 * Keeps the type system of dataset fields: it maps field types to and from declared column types
 * and Paradox letters, holds the field and index definitions, and gives typed access to the
 * current record. A field stores no value of its own; its reads and writes go to its dataset's
 * record by index. The typed setters end in SetValue, which passes the value through
 * CanonicalFieldValue before the dataset gets it, or in Clear. The getters can therefore choose a
 * conversion from the field's type and from the kind of variant they find, and they treat null as
 * a case of its own.
 */
#include "platform/db/DbField.h"

#include "platform/db/DbDataSet.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// One row ties a field type to its spellings: Declared for the column type, Paradox for the letter
// (empty when the type has none) and Name for display.
struct TypeRow {
  TFieldType Type;
  const char* Declared;
  const char* Paradox;
  const char* Name;
};

// Lookups take the first matching row, so a type or letter must not appear twice.
// FieldTypeFromDeclared does not read this table: a new type needs a row here and a branch there.
const TypeRow kTypes[] = {
    {TFieldType::ftString, "CHAR", "A", "String"},
    {TFieldType::ftFloat, "FLOAT", "N", "Float"},
    {TFieldType::ftCurrency, "MONEY", "$", "Currency"},
    {TFieldType::ftDate, "DATE", "D", "Date"},
    {TFieldType::ftTime, "TIME", "T", "Time"},
    {TFieldType::ftDateTime, "TIMESTAMP", "@", "DateTime"},
    {TFieldType::ftInteger, "INTEGER", "I", "Integer"},
    {TFieldType::ftSmallint, "SMALLINT", "S", "Smallint"},
    {TFieldType::ftBoolean, "BOOLEAN", "L", "Boolean"},
    {TFieldType::ftMemo, "TEXT", "M", "Memo"},
    {TFieldType::ftBlob, "BLOB", "B", "Blob"},
    {TFieldType::ftGraphic, "GRAPHIC", "G", "Graphic"},
    {TFieldType::ftAutoInc, "AUTOINC", "+", "AutoInc"},
    {TFieldType::ftLargeint, "BIGINT", "", "Largeint"},
    {TFieldType::ftWord, "WORD", "", "Word"},
};

}  // namespace

// Only strings carry a length, 255 when size is 0 or less: ftString with 20 gives CHAR(20), which
// FieldTypeFromDeclared reads back as ftString and 20. A type without a row, such as ftUnknown,
// gives an empty text.
QString FieldTypeToDeclared(TFieldType type, int size) {
  if (type == TFieldType::ftString) return QStringLiteral("CHAR(%1)").arg(size > 0 ? size : 255);
  for (const auto& r : kTypes)
    if (r.Type == type) return QString::fromLatin1(r.Declared);
  return QString();
}

TFieldType FieldTypeFromDeclared(const QString& declared, int* size) {
  // The name part may contain blanks, so DOUBLE PRECISION matches, and up to two numbers may
  // follow in brackets. DECIMAL(10, 2) yields the name DECIMAL, n = 10 and sub = 2.
  static const QRegularExpression re(
      QStringLiteral(R"(^\s*([A-Za-z ]+?)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"));
  if (size) *size = 0;
  const auto m = re.match(declared);
  if (!m.hasMatch()) return TFieldType::ftUnknown;
  // simplified() reduces inner runs of blanks to one, so that two-word names compare equal however
  // they were spaced. A number that was not given reads as 0 below.
  const QString name = m.captured(1).toUpper().simplified();
  const int n = m.captured(2).toInt();
  const int sub = m.captured(3).toInt();
  auto setSize = [&](int v) {
    if (size) *size = v;
  };
  if (name == QLatin1String("CHAR") || name == QLatin1String("VARCHAR") ||
      name == QLatin1String("CHARACTER") || name == QLatin1String("NCHAR") ||
      name == QLatin1String("NVARCHAR") || name == QLatin1String("ALPHA") ||
      name == QLatin1String("CHARACTER VARYING")) {
    setSize(n > 0 ? n : 255);
    return TFieldType::ftString;
  }
  if (name == QLatin1String("TEXT") || name == QLatin1String("MEMO") || name == QLatin1String("CLOB")) {
    setSize(n);
    return TFieldType::ftMemo;
  }
  if (name == QLatin1String("SMALLINT") || name == QLatin1String("SHORT")) return TFieldType::ftSmallint;
  if (name == QLatin1String("INTEGER") || name == QLatin1String("INT") || name == QLatin1String("LONG"))
    return TFieldType::ftInteger;
  if (name == QLatin1String("BIGINT") || name == QLatin1String("LARGEINT")) return TFieldType::ftLargeint;
  if (name == QLatin1String("WORD")) return TFieldType::ftWord;
  if (name == QLatin1String("FLOAT") || name == QLatin1String("REAL") || name == QLatin1String("DOUBLE") ||
      name == QLatin1String("DOUBLE PRECISION") || name == QLatin1String("NUMERIC") ||
      name == QLatin1String("DECIMAL") || name == QLatin1String("NUMBER") || name == QLatin1String("NUM"))
    return TFieldType::ftFloat;
  if (name == QLatin1String("MONEY") || name == QLatin1String("CURRENCY")) return TFieldType::ftCurrency;
  if (name == QLatin1String("DATE")) return TFieldType::ftDate;
  if (name == QLatin1String("TIME")) return TFieldType::ftTime;
  if (name == QLatin1String("TIMESTAMP") || name == QLatin1String("DATETIME")) return TFieldType::ftDateTime;
  if (name == QLatin1String("BOOLEAN") || name == QLatin1String("LOGICAL") || name == QLatin1String("BOOL"))
    return TFieldType::ftBoolean;
  if (name == QLatin1String("GRAPHIC")) return TFieldType::ftGraphic;
  if (name == QLatin1String("AUTOINC")) return TFieldType::ftAutoInc;
  if (name == QLatin1String("BLOB")) {
    // The dialect's BLOB(size, subtype): 1 memo, 5 graphic, others binary.
    if (sub == 1) return TFieldType::ftMemo;
    // The subtype alone decides here: BLOB(240, 5) has n = 240 and sub = 5 and becomes ftGraphic.
    if (sub == 5) return TFieldType::ftGraphic;
    return TFieldType::ftBlob;
  }
  return TFieldType::ftUnknown;
}

// Only the first character selects the type and the rest is read as the size: A20 gives ftString
// and 20. A bare A gets 255, as CHAR without a length does. Types other than string, memo, blob
// and graphic leave the size at 0.
TFieldType FieldTypeFromParadox(const QString& letters, int* size) {
  const QString t = letters.trimmed().toUpper();
  if (size) *size = 0;
  if (t.isEmpty()) return TFieldType::ftUnknown;
  const QChar c = t[0];
  const int n = t.mid(1).toInt();
  for (const auto& r : kTypes) {
    // Rows with an empty Paradox text are skipped, so ftLargeint and ftWord never come out of this
    // function.
    if (r.Paradox[0] != 0 && c == QLatin1Char(r.Paradox[0])) {
      if (size && (r.Type == TFieldType::ftString || r.Type == TFieldType::ftMemo ||
                   r.Type == TFieldType::ftBlob || r.Type == TFieldType::ftGraphic))
        *size = r.Type == TFieldType::ftString && n <= 0 ? 255 : n;
      return r.Type;
    }
  }
  return TFieldType::ftUnknown;
}

QString FieldTypeToParadox(TFieldType type, int size) {
  for (const auto& r : kTypes)
    if (r.Type == type && r.Paradox[0] != 0)
      return type == TFieldType::ftString ? QStringLiteral("A%1").arg(size) : QString::fromLatin1(r.Paradox);
  // These two have no letter of their own and are written as I, so reading the result back gives
  // ftInteger.
  if (type == TFieldType::ftLargeint || type == TFieldType::ftWord) return QStringLiteral("I");
  return QString();
}

QString FieldTypeName(TFieldType type) {
  for (const auto& r : kTypes)
    if (r.Type == type) return QString::fromLatin1(r.Name);
  return QStringLiteral("Unknown");
}

bool IsTextFieldType(TFieldType t) { return t == TFieldType::ftString || t == TFieldType::ftMemo; }
bool IsIntegerFieldType(TFieldType t) {
  return t == TFieldType::ftSmallint || t == TFieldType::ftInteger || t == TFieldType::ftLargeint ||
         t == TFieldType::ftWord || t == TFieldType::ftAutoInc;
}
bool IsDateFieldType(TFieldType t) {
  return t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime;
}
bool IsNumericFieldType(TFieldType t) {
  return IsIntegerFieldType(t) || t == TFieldType::ftFloat || t == TFieldType::ftCurrency;
}

// Text is tried as a number first and as a date or time second, so text that reads as a number is
// taken as a day serial even for a date field. Text that is neither raises EConvertError with the
// field's name. Callers deal with null beforehand.
static double VariantToDouble(const QVariant& v, const QString& fieldName) {
  if (v.typeId() == QMetaType::QString) {
    const QString s = v.toString();
    double d = 0;
    if (TryStrToFloat(s, d)) return d;
    TDateTime dt = 0;
    if (TryStrToDateTime(s, dt)) return dt;
    throw EConvertError(QStringLiteral("'%1' はフィールド %2 の値として正しくありません").arg(s, fieldName));
  }
  return v.toDouble();
}

// Null stays null for each type, so the branches below see only real values. The result's variant
// type depends on the field type: qint64 for integers and logicals, double for numbers, money and
// dates. An exception leaves nothing stored, because the caller has not yet written to the
// dataset.
QVariant CanonicalFieldValue(TFieldType type, int size, const QVariant& value, const QString& fieldName) {
  if (!value.isValid() || value.isNull()) return QVariant();
  switch (type) {
    case TFieldType::ftString: {
      QString s = value.typeId() == QMetaType::Double ? FloatToStr(value.toDouble()) : value.toString();
      if (s.isEmpty()) return QVariant();
      // Size counts CP932 bytes, not characters: a field of size 20 has room for 10 double-byte
      // characters. Longer text is shortened without an error; a size of 0 means no limit.
      if (size > 0 && Cp932Length(s) > size) s = Cp932LeftBytes(s, size);
      return s;
    }
    case TFieldType::ftMemo: {
      const QString s = value.toString();
      return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc: {
      qint64 n = 0;
      // Doubles are rounded, whereas text must parse as an integer: there is no second try as a
      // fraction, unlike in AsLargeInt.
      if (value.typeId() == QMetaType::Double)
        n = static_cast<qint64>(Round(value.toDouble()));
      else if (value.typeId() == QMetaType::QString) {
        int64_t parsed = 0;
        if (!TryStrToInt64(value.toString(), parsed))
          throw EConvertError(QStringLiteral("'%1' はフィールド %2 の整数値として正しくありません")
                                  .arg(value.toString(), fieldName));
        n = parsed;
      } else if (value.typeId() == QMetaType::Bool)
        n = value.toBool() ? 1 : 0;
      else
        n = value.toLongLong();
      // The limits start at the full 64-bit range, so the check below cannot fail for ftLargeint;
      // the narrower types replace them.
      qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
      if (type == TFieldType::ftSmallint) {
        lo = -32768;
        hi = 32767;
      } else if (type == TFieldType::ftWord) {
        lo = 0;
        hi = 65535;
      } else if (type == TFieldType::ftInteger || type == TFieldType::ftAutoInc) {
        lo = INT32_MIN;
        hi = INT32_MAX;
      }
      // Out-of-range values are refused rather than wrapped: 40000 is above 32767 and raises Range
      // for ftSmallint, but passes for ftWord and ftInteger.
      if (n < lo || n > hi)
        throw EDatabaseError(QStringLiteral("%1 はフィールド %2 の範囲 (%3～%4) を超えています")
                                 .arg(n)
                                 .arg(fieldName)
                                 .arg(lo)
                                 .arg(hi),
                             TDbErrorKind::Range);
      // Each integer type is stored as qint64 whatever its declared width, so readers meet one
      // variant type.
      return QVariant::fromValue<qint64>(n);
    }
    case TFieldType::ftBoolean: {
      bool b = false;
      if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed();
        // Text other than these spellings counts as false and raises no error.
        b = SameText(s, QStringLiteral("True")) || SameText(s, QStringLiteral("T")) ||
            s == QLatin1String("1");
      } else {
        // A double is compared as a double, because converting 0.4 to an integer first would give
        // 0 and turn true into false.
        b = value.typeId() == QMetaType::Double ? value.toDouble() != 0 : value.toLongLong() != 0;
        if (value.typeId() == QMetaType::Bool) b = value.toBool();
      }
      return QVariant::fromValue<qint64>(b ? 1 : 0);
    }
    case TFieldType::ftCurrency:
      // Passing through Currency drops what it cannot hold beyond four decimals, so the stored
      // double matches what AsCurrency reads back.
      return QVariant(Currency(VariantToDouble(value, fieldName)).ToDouble());
    case TFieldType::ftFloat:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
      return QVariant(VariantToDouble(value, fieldName));
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic: {
      const QByteArray b = value.toByteArray();
      return b.isEmpty() ? QVariant() : QVariant(b);
    }
    // Only ftUnknown gets here; its value is kept as it came.
    default:
      return value;
  }
}

// ---- definitions --------------------------------------------------------------------------

TFieldDef& TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required) {
  TFieldDef d;
  d.Name = name;
  d.DataType = type;
  d.Size = size;
  d.Required = required;
  FItems.push_back(d);
  // The reference points into the vector and is good only until the next Add or Clear, since
  // growth may move the items. Names are not checked for duplicates; IndexOf finds the first.
  return FItems.back();
}

TFieldDef& TFieldDefs::AddParadox(const QString& name, const QString& letters, bool required) {
  int size = 0;
  const TFieldType t = FieldTypeFromParadox(letters, &size);
  // Unknown letters raise before Add is called, so the list stays as it was.
  if (t == TFieldType::ftUnknown)
    throw EDatabaseError(QStringLiteral("フィールド %1 の型 %2 は使えません").arg(name, letters));
  return Add(name, t, size, required);
}

int TFieldDefs::IndexOf(const QString& name) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

TIndexDef& TIndexDefs::Add(const QString& name, const QString& fields, unsigned options) {
  TIndexDef d;
  d.Name = name;
  d.Fields = fields;
  d.Options = options;
  FItems.push_back(d);
  return FItems.back();
}

const TIndexDef* TIndexDefs::Primary() const {
  for (const auto& d : FItems)
    if (d.Options & ixPrimary) return &d;
  return nullptr;
}

QStringList SplitFieldNames(const QString& names) {
  QStringList out;
  for (const QString& part : names.split(u';')) {
    const QString p = part.trimmed();
    if (!p.isEmpty()) out << p;
  }
  return out;
}

// ---- fields -------------------------------------------------------------------------------

TField::TField(TDataSet* dataSet, int index, const QString& name, TFieldType type, int size)
    : FDataSet(dataSet), FIndex(index), FFieldName(name), FDataType(type), FSize(size) {}

QVariant TField::Value() const { return FDataSet->CurrentValue(FIndex); }
QVariant TField::OldValue() const { return FDataSet->OldValueOf(FIndex); }

// The value is converted before the dataset is touched, so a value that is refused leaves the
// record unchanged.
void TField::SetValue(const QVariant& value) {
  FDataSet->SetCurrentValue(FIndex, CanonicalFieldValue(FDataType, FSize, value, FFieldName));
}

bool TField::IsNull() const {
  const QVariant& v = FDataSet->CurrentValue(FIndex);
  return !v.isValid() || v.isNull();
}

// Null is already canonical for each type, so this goes straight to the dataset.
void TField::Clear() { FDataSet->SetCurrentValue(FIndex, QVariant()); }

QString TField::AsString() const {
  const QVariant& v = FDataSet->CurrentValue(FIndex);
  if (!v.isValid() || v.isNull()) return QString();
  // The declared type must decide first: dates and money are stored as plain doubles and logicals
  // as 0 or 1, so the variant alone would print a day serial or a digit.
  switch (FDataType) {
    case TFieldType::ftDate:
      return DateToStr(v.toDouble());
    case TFieldType::ftTime:
      return TimeToStr(v.toDouble());
    case TFieldType::ftDateTime:
      return DateTimeToStr(v.toDouble());
    case TFieldType::ftBoolean:
      return v.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::ftCurrency:
      return CurrToStr(Currency(v.toDouble()));
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
      return QString::fromLatin1(v.toByteArray());
    default:
      break;
  }
  if (v.typeId() == QMetaType::Double) return FloatToStr(v.toDouble());
  if (v.typeId() == QMetaType::QByteArray) return QString::fromLatin1(v.toByteArray());
  return v.toString();
}

void TField::SetAsString(const QString& value) {
  // An empty entry means null for non-text fields and must not reach the parsers below. Text
  // fields pass on, and CanonicalFieldValue makes the empty text null.
  if (value.isEmpty() && !IsTextFieldType(FDataType)) {
    Clear();
    return;
  }
  // Dates are parsed here because SetValue, given the text itself, would try it as a number first.
  if (FDataType == TFieldType::ftDate || FDataType == TFieldType::ftDateTime) {
    SetValue(StrToDateTime(value));
    return;
  }
  if (FDataType == TFieldType::ftTime) {
    SetValue(StrToTime(value));
    return;
  }
  if (FDataType == TFieldType::ftCurrency) {
    Currency c;
    if (!TryStrToCurr(value, c))
      throw EConvertError(
          QStringLiteral("'%1' はフィールド %2 の値として正しくありません").arg(value, FFieldName));
    SetAsCurrency(c);
    return;
  }
  SetValue(value);
}

// Narrows to int; values of an ftLargeint field that may exceed that range need AsLargeInt.
int TField::AsInteger() const { return static_cast<int>(AsLargeInt()); }

int64_t TField::AsLargeInt() const {
  const QVariant& v = FDataSet->CurrentValue(FIndex);
  if (!v.isValid() || v.isNull()) return 0;
  if (v.typeId() == QMetaType::Double) return Round(v.toDouble());
  if (v.typeId() == QMetaType::QString) {
    int64_t n = 0;
    // The integer parse comes first to keep all digits: 9007199254740993 would become
    // 9007199254740992 by way of a double. Other numeric text is rounded, and text that is no
    // number raises EConvertError, so even reading can throw.
    if (TryStrToInt64(v.toString().trimmed(), n)) return n;
    double d = 0;
    if (TryStrToFloat(v.toString(), d)) return Round(d);
    throw EConvertError(
        QStringLiteral("'%1' は整数値ではありません (フィールド %2)").arg(v.toString(), FFieldName));
  }
  return v.toLongLong();
}

void TField::SetAsInteger(int64_t value) { SetValue(QVariant::fromValue<qint64>(value)); }

// Null reads as 0, here and through AsCurrency and AsDateTime; use IsNull to tell it from a stored
// 0.
double TField::AsFloat() const {
  const QVariant& v = FDataSet->CurrentValue(FIndex);
  if (!v.isValid() || v.isNull()) return 0;
  if (v.typeId() == QMetaType::QString) return VariantToDouble(v, FFieldName);
  return v.toDouble();
}

// Integer fields get a rounded value, and SetValue still checks the range: 40000.2 on an
// ftSmallint field becomes 40000 and raises.
void TField::SetAsFloat(double value) {
  if (IsIntegerFieldType(FDataType))
    SetValue(QVariant::fromValue<qint64>(Round(value)));
  else
    SetValue(value);
}

Currency TField::AsCurrency() const { return Currency(AsFloat()); }
void TField::SetAsCurrency(Currency value) {
  if (IsIntegerFieldType(FDataType))
    SetValue(QVariant::fromValue<qint64>(Round(value.ToDouble())));
  else
    SetValue(value.ToDouble());
}
TDateTime TField::AsDateTime() const { return AsFloat(); }
void TField::SetAsDateTime(TDateTime value) { SetValue(value); }

// Text fields accept the same spellings as CanonicalFieldValue does for logicals; null is false.
bool TField::AsBoolean() const {
  const QVariant& v = FDataSet->CurrentValue(FIndex);
  if (!v.isValid() || v.isNull()) return false;
  if (v.typeId() == QMetaType::QString) {
    const QString s = v.toString().trimmed();
    return SameText(s, QStringLiteral("True")) || SameText(s, QStringLiteral("T")) || s == QLatin1String("1");
  }
  return v.toDouble() != 0;
}

void TField::SetAsBoolean(bool value) {
  // Text fields store the words that AsBoolean recognises, other types 1 or 0.
  if (FDataType == TFieldType::ftString || FDataType == TFieldType::ftMemo)
    SetValue(value ? QStringLiteral("True") : QStringLiteral("False"));
  else
    SetValue(QVariant::fromValue<qint64>(value ? 1 : 0));
}

QByteArray TField::AsBytes() const {
  const QVariant& v = FDataSet->CurrentValue(FIndex);
  if (!v.isValid() || v.isNull()) return QByteArray();
  if (v.typeId() == QMetaType::QString) return v.toString().toUtf8();
  return v.toByteArray();
}

void TField::SetAsBytes(const QByteArray& value) { SetValue(value); }

QString TField::DisplayText() const {
  // A handler replaces everything below, null check included, so it is also called for null fields
  // and must cope with them.
  if (OnGetText) {
    QString text;
    OnGetText(const_cast<TField&>(*this), text, true);
    return text;
  }
  // Without this, a null number with a DisplayFormat would be shown as a formatted 0.
  if (IsNull()) return QString();
  if (!DisplayFormat.isEmpty()) {
    if (IsDateFieldType(FDataType)) return FormatDateTime(DisplayFormat, AsDateTime());
    // Money must be tested before the numeric case, because IsNumericFieldType accepts ftCurrency
    // too and would send it through a double.
    if (FDataType == TFieldType::ftCurrency) return FormatCurr(DisplayFormat, AsCurrency());
    if (IsNumericFieldType(FDataType)) return FormatFloat(DisplayFormat, AsFloat());
  }
  return AsString();
}

// DisplayFormat plays no part here: without a handler the editor gets the plain AsString text,
// which SetText hands to SetAsString.
QString TField::Text() const {
  if (OnGetText) {
    QString text;
    OnGetText(const_cast<TField&>(*this), text, false);
    return text;
  }
  return AsString();
}

void TField::SetText(const QString& text) {
  // The handler takes over the whole write: nothing is stored unless it sets the field itself. It
  // should use SetAsString or another setter, since calling SetText from inside would call it
  // again.
  if (OnSetText)
    OnSetText(*this, text);
  else
    SetAsString(text);
}
