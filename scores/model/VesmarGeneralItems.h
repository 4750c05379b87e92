#pragma once
// Typed score items: one named figure of a score sheet (TVesmarGeneralItem) with its value,
// value type, display format and flags, and the owning list of one sheet's items.
//
// Value types (ValueType): 0 integer, 1 currency, 2 float, 3 date, 4 boolean, 5 string,
// 6 integer shown as plain text. The value is a small variant (TScoreVariant) whose own type
// follows the value type once SetValueType has converted it; CreateItem stores the value
// type without converting, so a new catalogue item holds an integer 0 whatever its type.
// Conversions: numbers to integers round half to even, a
// boolean is -1 or 0 as a number and "True"/"False" as text, a text converts to a number
// only when it reads as one; a value that does not convert raises EVariantError and leaves
// the item as it was.
//
// Captions are found byte by byte in their CP932 form, the bytes of the ASCII letters
// compared without case wherever they stand, the second byte of a double-byte character
// included (so "ア" 0x83 0x41 and "ヂ" 0x83 0x61 are one caption).

#include "core/model/NumberedObjects.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

VESMAR_DECLARE_EXCEPTION(EVariantError, EConvertError)  // a value that does not convert

// The CP932 bytes of a caption with the ASCII letters' byte values folded to lower case.
QByteArray ScoreCaptionKey(const QString& caption);
// Two captions are one when their keys are equal.
bool SameScoreCaption(const QString& a, const QString& b);

class TScoreVariant {
 public:
  enum TType : uint8_t { vtInteger, vtCurrency, vtDouble, vtDate, vtBoolean, vtString };

  TScoreVariant() = default;  // integer 0
  TScoreVariant(int value) : FInteger(value) {}
  TScoreVariant(Currency value) : FType(vtCurrency), FCurrency(value) {}
  TScoreVariant(double value) : FType(vtDouble), FDouble(value) {}
  TScoreVariant(bool value) : FType(vtBoolean), FBoolean(value) {}
  TScoreVariant(const QString& value) : FType(vtString), FString(value) {}
  TScoreVariant(const char16_t* value) : TScoreVariant(QString::fromUtf16(value)) {}
  static TScoreVariant FromDate(TDateTime value);

  TType Type() const { return FType; }
  // Each raises EVariantError when the value does not convert.
  int32_t AsInteger() const;
  Currency AsCurrency() const;
  double AsDouble() const;
  long double AsExtended() const;
  TDateTime AsDate() const;
  bool AsBoolean() const;
  QString AsString() const;  // never raises
  TScoreVariant ConvertedTo(TType type) const;

  bool operator==(const TScoreVariant& other) const;

 private:
  [[noreturn]] void RaiseCast(const QString& target) const;

  TType FType = vtInteger;
  int32_t FInteger = 0;
  Currency FCurrency;
  double FDouble = 0;  // also the date
  bool FBoolean = false;
  QString FString;
};

enum TScoreValueType : uint8_t {
  svtInteger = 0,
  svtCurrency = 1,
  svtFloat = 2,
  svtDate = 3,
  svtBoolean = 4,
  svtString = 5,
  svtIntegerText = 6,
};

class TVesmarGeneralItem : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarGeneralItem)
 public:
  // New() and CreateItem in one.
  static std::unique_ptr<TVesmarGeneralItem> NewItem(int id, const QString& caption, uint8_t valueType,
                                                     const TScoreVariant& value);
  // Inherited set-up, then DisplayFormat ",0", ValueType 0, the value integer 0, IsInput on,
  // IsRate and IsAverage off.
  void Create() override;
  // Create, ID and caption through the virtual setters, the value type stored without
  // converting the value, then the value.
  virtual void CreateItem(int id, const QString& caption, uint8_t valueType, const TScoreVariant& value);
  // From another item: DisplayFormat, ValueType, the value and the three flags; then the
  // numbered-object fields of any source.
  void Assign(const TNumberedObject* source) override;
  void SetCaption(const QString& value) override;

  const TScoreVariant& GetValue() const { return FValue; }
  void SetValue(const TScoreVariant& value) { FValue = value; }  // the value type stays
  uint8_t ValueType() const { return FValueType; }
  // Converts the value to the new type's variant type (0 and 6 integer, 1 currency, 2 float,
  // 3 date, 4 boolean, 5 string), then stores the type; a type above 6 is stored without
  // converting. A value that does not convert raises and leaves type and value as they were.
  void SetValueType(uint8_t newType);

  // Types 0-2: the number (a rate float times 100) in DisplayFormat; 3: the date in
  // DisplayFormat; 4: "-1" or "0"; others: the value's plain text.
  QString GetDisplayText() const;
  int32_t GetAsInteger() const { return FValue.AsInteger(); }
  Currency GetAsCurrency() const { return FValue.AsCurrency(); }
  double GetAsFloat() const { return FValue.AsDouble(); }
  // SetValueType with 0, 1, 2 or 5 first, then the value.
  void SetAsInteger(int32_t value);
  void SetAsCurrency(Currency value);
  void SetAsFloat(double value);
  void SetAsString(const QString& value);

  const QByteArray& CaptionKey() const { return FCaptionKey; }

  QString DisplayFormat;
  bool IsInput = true;     // entered by hand (false: computed from other items)
  bool IsRate = false;     // a float fraction shown times 100
  bool IsAverage = false;  // an average or ratio: never added up across days or owners

 private:
  TScoreVariant FValue;
  uint8_t FValueType = svtInteger;
  QByteArray FCaptionKey;
};

class TVesmarGeneralItemList : public TTypedNumberedList<TVesmarGeneralItem> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  using TNumberedList::AddItem;
  // Creates the item with CreateItem and appends it, a second item with the same ID too.
  TVesmarGeneralItem* AddItem(int id, const QString& caption, uint8_t valueType, const TScoreVariant& value);
  // The first item whose caption is the text (SameScoreCaption); nil when none.
  TVesmarGeneralItem* FindByCaption(const QString& caption) const;
};
