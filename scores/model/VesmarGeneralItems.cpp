/*
 * Holds a typed value that converts between integer, currency, float, date, boolean and text, and
 * builds captioned score items and their lookup on top of it. Each conversion reads the field
 * chosen by the value's own type tag and, when it cannot convert, throws through one shared
 * routine. An item keeps a declared value type beside the value, and the two may differ until
 * SetValueType converts the value; display text follows the declared type. Items also cache a
 * folded caption key, renewed by SetCaption and Assign, which the list compares when searching.
 */
#include "scores/model/VesmarGeneralItems.h"

#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"

#include <cmath>
#include <limits>

// ---- captions -----------------------------------------------------------------------------

QByteArray ScoreCaptionKey(const QString& caption) {
  QByteArray bytes = ToCp932(caption);
  // CP932 lead bytes are 0x81 and up and stay outside A to Z whether char is signed or not, so
  // they pass unchanged. "AB1" gives the bytes 61 62 31.
  for (char& c : bytes)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return bytes;
}

bool SameScoreCaption(const QString& a, const QString& b) { return ScoreCaptionKey(a) == ScoreCaptionKey(b); }

// ---- the variant ----------------------------------------------------------------------------

namespace {

// Supplies the type words for the message of RaiseCast. Text is the result after the switch,
// reached through the break of vtString.
QString GeneralItemsTypeName(TScoreVariant::TType type) {
  switch (type) {
    case TScoreVariant::vtInteger:
      return QStringLiteral("整数");
    case TScoreVariant::vtCurrency:
      return QStringLiteral("金額");
    case TScoreVariant::vtDouble:
      return QStringLiteral("実数");
    case TScoreVariant::vtDate:
      return QStringLiteral("日付");
    case TScoreVariant::vtBoolean:
      return QStringLiteral("真偽値");
    case TScoreVariant::vtString:
      break;
  }
  return QStringLiteral("文字列");
}

// A text read as a number, else the boolean words.
bool GeneralItemsTextToDouble(const QString& text, double& value) { return TryStrToFloat(text, value); }

}  // namespace

// A date shares FDouble with a plain float, and the constructor from double tags its value
// vtDouble, so a date needs this separate way in to get its own tag.
TScoreVariant TScoreVariant::FromDate(TDateTime value) {
  TScoreVariant v;
  v.FType = vtDate;
  v.FDouble = value;
  return v;
}

void TScoreVariant::RaiseCast(const QString& target) const {
  // AsString converts without raising, so it can be used while the error is being built. The
  // three-argument arg replaces its markers in one pass, so a "%2" inside the value itself is not
  // filled in.
  throw EVariantError(QStringLiteral("値 '%1' (%2) を%3に変換できません")
                          .arg(AsString(), GeneralItemsTypeName(FType), target));
}

int32_t TScoreVariant::AsInteger() const {
  double d = 0;
  switch (FType) {
    case vtInteger:
      return FInteger;
    case vtBoolean:
      return FBoolean ? -1 : 0;
    case vtCurrency: {
      // Stays in whole-number arithmetic: 1234.6 has the raw value 12346000, rounds to 12350000
      // and gives 1235. After the rounding the division leaves no remainder.
      const int64_t n = RoundCurrencyToYen(FCurrency).Raw() / Currency::Scale;
      if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        RaiseCast(GeneralItemsTypeName(vtInteger));
      return static_cast<int32_t>(n);
    }
    case vtDouble:
    case vtDate:
      d = FDouble;
      break;
    case vtString: {
      int n = 0;
      // Whole-number text is taken directly. Other text such as "12.5" is read as a float and goes
      // through the range check and rounding below, giving 12.
      if (TryStrToInt(FString, n)) return n;
      if (!GeneralItemsTextToDouble(FString, d)) RaiseCast(GeneralItemsTypeName(vtInteger));
      break;
    }
  }
  // Keeps NaN, infinities and huge values away from Round. The half-unit margin lets through
  // numbers that may still round into range.
  if (!std::isfinite(d) || d < -2147483648.5 || d > 2147483647.5) RaiseCast(GeneralItemsTypeName(vtInteger));
  const int64_t n = Round(d);
  // Needed after rounding as well: 2147483647.5 passes the first check but rounds half to even to
  // 2147483648, which does not fit. At the other end -2147483648.5 rounds to -2147483648 and is
  // accepted.
  if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
    RaiseCast(GeneralItemsTypeName(vtInteger));
  return static_cast<int32_t>(n);
}

Currency TScoreVariant::AsCurrency() const {
  double d = 0;
  switch (FType) {
    case vtInteger:
      return Currency(FInteger);
    case vtCurrency:
      return FCurrency;
    case vtBoolean:
      return Currency(FBoolean ? -1 : 0);
    case vtDouble:
    case vtDate:
      d = FDouble;
      break;
    case vtString:
      if (!GeneralItemsTextToDouble(FString, d)) RaiseCast(GeneralItemsTypeName(vtCurrency));
      break;
  }
  // The range of the four-decimal fixed point.
  if (!std::isfinite(d) || std::fabs(d) > 922337203685477.0) RaiseCast(GeneralItemsTypeName(vtCurrency));
  // At the limit, 922337203685477 times 10000 is 9223372036854770000, still below the int64
  // maximum of 9223372036854775807.
  return Currency(d);
}

double TScoreVariant::AsDouble() const {
  switch (FType) {
    case vtInteger:
      return FInteger;
    case vtCurrency:
      return FCurrency.ToDouble();
    case vtBoolean:
      return FBoolean ? -1 : 0;
    case vtDouble:
    case vtDate:
      return FDouble;
    case vtString:
      break;
  }
  double d = 0;
  if (!GeneralItemsTextToDouble(FString, d)) RaiseCast(GeneralItemsTypeName(vtDouble));
  return d;
}

// Currency goes straight to long double because a double cannot hold every 64-bit amount exactly;
// the other types have nothing to gain and go through AsDouble.
long double TScoreVariant::AsExtended() const {
  if (FType == vtCurrency) return FCurrency.ToExtended();
  return AsDouble();
}

// Other types count as a day number, so the integer 1 is day 1 and a true boolean day -1.
TDateTime TScoreVariant::AsDate() const {
  if (FType != vtString) return AsDouble();
  TDateTime date = 0;
  // Date text is tried before number text, so a text that reads as both becomes a date. Failing
  // that, a number is taken as days, with the fraction as the time of day.
  if (TryStrToDateTime(FString, date)) return date;
  double d = 0;
  if (!GeneralItemsTextToDouble(FString, d)) RaiseCast(GeneralItemsTypeName(vtDate));
  return d;
}

bool TScoreVariant::AsBoolean() const {
  switch (FType) {
    case vtInteger:
      return FInteger != 0;
    case vtCurrency:
      // Tests the raw fixed-point number, so even 0.0001 counts as true.
      return FCurrency.Raw() != 0;
    case vtBoolean:
      return FBoolean;
    case vtDouble:
    case vtDate:
      return FDouble != 0;
    case vtString:
      break;
  }
  // Accepts the words AsString writes for a boolean, without regard to case or outer blanks, and
  // then numbers: " true " and "-1" are true, "0" is false.
  const QString s = Trim(FString);
  if (SameText(s, QStringLiteral("True"))) return true;
  if (SameText(s, QStringLiteral("False"))) return false;
  double d = 0;
  if (!GeneralItemsTextToDouble(s, d)) RaiseCast(GeneralItemsTypeName(vtBoolean));
  return d != 0;
}

QString TScoreVariant::AsString() const {
  switch (FType) {
    case vtInteger:
      return IntToStr(FInteger);
    case vtCurrency:
      return CurrToStr(FCurrency);
    case vtDouble:
      return FloatToStr(FDouble);
    case vtDate:
      return DateTimeToStr(FDouble);
    case vtBoolean:
      return FBoolean ? QStringLiteral("True") : QStringLiteral("False");
    case vtString:
      break;
  }
  return FString;
}

// Returns a new variant and leaves this one alone. SetValueType relies on that: when a conversion
// raises, its assignment never takes place.
TScoreVariant TScoreVariant::ConvertedTo(TType type) const {
  switch (type) {
    case vtInteger:
      return TScoreVariant(static_cast<int>(AsInteger()));
    case vtCurrency:
      return TScoreVariant(AsCurrency());
    case vtDouble:
      return TScoreVariant(AsDouble());
    case vtDate:
      return FromDate(AsDate());
    case vtBoolean:
      return TScoreVariant(AsBoolean());
    case vtString:
      break;
  }
  return TScoreVariant(AsString());
}

// Compares without converting, so the integer 1 and the float 1.0 are unequal. Text must match
// exactly here, unlike captions.
bool TScoreVariant::operator==(const TScoreVariant& other) const {
  if (FType != other.FType) return false;
  switch (FType) {
    case vtInteger:
      return FInteger == other.FInteger;
    case vtCurrency:
      return FCurrency == other.FCurrency;
    case vtDouble:
    case vtDate:
      return FDouble == other.FDouble;
    case vtBoolean:
      return FBoolean == other.FBoolean;
    case vtString:
      break;
  }
  return FString == other.FString;
}

// ---- one item -------------------------------------------------------------------------------

std::unique_ptr<TVesmarGeneralItem> TVesmarGeneralItem::NewItem(int id, const QString& caption, uint8_t valueType,
                                                                const TScoreVariant& value) {
  // The constructor alone does not finish an item; CreateItem runs Create and then fills it in.
  // The unique_ptr frees the item if that set-up throws.
  std::unique_ptr<TVesmarGeneralItem> item(new TVesmarGeneralItem());
  item->CreateItem(id, caption, valueType, value);
  return item;
}

void TVesmarGeneralItem::Create() {
  TNumberedObject::Create();
  DisplayFormat = QStringLiteral(",0");
  FValueType = svtInteger;
  FValue = TScoreVariant();
  IsInput = true;
  IsRate = false;
  IsAverage = false;
}

void TVesmarGeneralItem::CreateItem(int id, const QString& caption, uint8_t valueType, const TScoreVariant& value) {
  // Has to come first, since Create resets the type and the value and would wipe out what is
  // stored below.
  Create();
  SetID(id);
  SetCaption(caption);
  // Assigned directly because SetValueType would convert the old value. A date item created with
  // integer 0 keeps that integer, and GetDisplayText converts it when it is shown.
  FValueType = valueType;
  FValue = value;
}

void TVesmarGeneralItem::Assign(const TNumberedObject* source) {
  // The cast gives null for a null source or another kind of numbered object; the fields of this
  // class then stay as they are and the base Assign still runs.
  if (auto* s = dynamic_cast<const TVesmarGeneralItem*>(source)) {
    DisplayFormat = s->DisplayFormat;
    FValueType = s->FValueType;
    FValue = s->FValue;
    IsInput = s->IsInput;
    IsRate = s->IsRate;
    IsAverage = s->IsAverage;
  }
  TNumberedObject::Assign(source);
  // The base copies the caption past SetCaption.
  if (source && source != this) FCaptionKey = ScoreCaptionKey(GetCaption());
}

void TVesmarGeneralItem::SetCaption(const QString& value) {
  TNumberedObject::SetCaption(value);
  // The key must follow each caption change, because FindByCaption compares the key and not the
  // caption.
  FCaptionKey = ScoreCaptionKey(value);
}

// Text "12.5" set to svtInteger becomes the integer 12, while "abc" raises during the conversion.
void TVesmarGeneralItem::SetValueType(uint8_t newType) {
  switch (newType) {
    case svtInteger:
    case svtIntegerText:
      FValue = FValue.ConvertedTo(TScoreVariant::vtInteger);
      break;
    case svtCurrency:
      FValue = FValue.ConvertedTo(TScoreVariant::vtCurrency);
      break;
    case svtFloat:
      FValue = FValue.ConvertedTo(TScoreVariant::vtDouble);
      break;
    case svtDate:
      FValue = FValue.ConvertedTo(TScoreVariant::vtDate);
      break;
    case svtBoolean:
      FValue = FValue.ConvertedTo(TScoreVariant::vtBoolean);
      break;
    case svtString:
      FValue = FValue.ConvertedTo(TScoreVariant::vtString);
      break;
    default:
      break;
  }
  // Stored last, so a conversion that raises has changed neither the type nor the value.
  FValueType = newType;
}

QString TVesmarGeneralItem::GetDisplayText() const {
  switch (FValueType) {
    case svtInteger:
    case svtCurrency:
    case svtFloat: {
      long double v = FValue.AsExtended();
      // The flag has an effect on floats alone: 0.25 with the format ",0" shows as "25", while an
      // integer or currency item with IsRate set is shown unscaled.
      if (FValueType == svtFloat && IsRate) v *= 100;
      return FormatFloat(DisplayFormat, v);
    }
    case svtDate:
      return FormatDateTime(DisplayFormat, FValue.AsDate());
    case svtBoolean:
      // Differs on purpose of display from AsString, which gives "True" or "False" for the same
      // value.
      return FValue.AsBoolean() ? QStringLiteral("-1") : QStringLiteral("0");
    // Takes in svtIntegerText, which skips DisplayFormat: 1234 shows as "1234" here but as "1,234"
    // for svtInteger with ",0".
    default:
      return FValue.AsString();
  }
}

void TVesmarGeneralItem::SetAsInteger(int32_t value) {
  // Converts the old value before the new one is stored, so an item holding the text "abc" raises
  // here and keeps its old value and type. SetAsCurrency and SetAsFloat work the same way.
  SetValueType(svtInteger);
  FValue = TScoreVariant(static_cast<int>(value));
}

void TVesmarGeneralItem::SetAsCurrency(Currency value) {
  SetValueType(svtCurrency);
  FValue = TScoreVariant(value);
}

void TVesmarGeneralItem::SetAsFloat(double value) {
  SetValueType(svtFloat);
  FValue = TScoreVariant(value);
}

void TVesmarGeneralItem::SetAsString(const QString& value) {
  // Every value converts to text, so this step does not fail on the old value as the numeric
  // setters can.
  SetValueType(svtString);
  FValue = TScoreVariant(value);
}

// ---- the list -------------------------------------------------------------------------------

TVesmarGeneralItem* TVesmarGeneralItemList::AddItem(int id, const QString& caption, uint8_t valueType,
                                                    const TScoreVariant& value) {
  // The release hands the new item over to the list, so the returned pointer is for use and must
  // not be deleted by the caller.
  return static_cast<TVesmarGeneralItem*>(
      TNumberedList::AddItem(TVesmarGeneralItem::NewItem(id, caption, valueType, value).release(), false));
}

TVesmarGeneralItem* TVesmarGeneralItemList::FindByCaption(const QString& caption) const {
  // Folded once before the loop and compared with each item's cached key, so no item's caption is
  // converted during the search. "ABC" finds an item captioned "abc".
  const QByteArray key = ScoreCaptionKey(caption);
  for (TVesmarGeneralItem* item : *this)
    if (item->CaptionKey() == key) return item;
  return nullptr;
}
