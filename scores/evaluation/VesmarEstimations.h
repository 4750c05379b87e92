#pragma once
// Staff evaluation sheets: the catalogue of questions (categories with their items), a
// questionnaire template picking from it, and a filled-in sheet made from a template.
//
// One class, TEstimateDocument, is both the template and the sheet: a sheet is a copy of its
// template with a writer, an evaluated member, a month key as its ID and one answer (Value)
// on each item. Answers are points: picked from the value list ("label=points" lines) or
// typed as a number, 0 meaning "not answered".

#include "core/model/NumberedObjects.h"
#include "platform/rtl/DateUtils.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TShop;
class TStaff;
class TEstimationCategory;

// The answer of a sheet is held in Est_Res.Value, a 16-bit field.
constexpr int EstimateValueLimit = 32767;

// One question of the catalogue, and one answer on a sheet.
class TEstimation : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TEstimation)
 public:
  void Create() override;
  void Assign(const TNumberedObject* source) override;

  int Value = 0;                              // 0 = not answered
  TEstimationCategory* Category = nullptr;    // the category whose list holds the item
};

class TEstimationList : public TTypedNumberedList<TEstimation> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

class TEstimationCategory : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TEstimationCategory)
 public:
  ~TEstimationCategory() override;
  void Create() override;
  // Copies the items as copies, then the inherited fields.
  void Assign(const TNumberedObject* source) override;
  // Only the inherited fields; the items stay as they are.
  void AssignHeader(const TNumberedObject* source);
  // An item added to the list takes this category as its Category.
  TEstimationList* Items() const { return FItems; }

 private:
  TEstimationList* FItems = nullptr;
};

class TEstimationCategoryList : public TTypedNumberedList<TEstimationCategory> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

// Answer kinds of a template.
enum TEstimateValueType : uint8_t {
  evtList = 0,    // picked from the value list
  evtNumber = 1,  // typed as a number
};

class TEstimateDocument : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TEstimateDocument)
 public:
  ~TEstimateDocument() override;
  void Create() override;
  void Assign(const TNumberedObject* source) override;
  // "3つの分類に12つの評価項目" CR LF and the remark.
  QString GetDescription() const override;

  int GetEstimationCount() const;
  TEstimation* FindEstimation(int id) const;
  // Every item of every category in questionnaire order (a list that does not own them).
  TEstimationList* GetAllEstimations();
  TEstimationList* AllEstimations() const { return FAllEstimations; }
  TEstimationCategoryList* Categories() const { return FCategories; }

  // A new sheet made from the template for writer and evaluated member.
  static std::unique_ptr<TEstimateDocument> CreateFromTemplate(TEstimateDocument* templ, TStaff* writer,
                                                               TStaff* target);

  // The range a typed answer must keep: the template's bounds where set, never beyond 1 and
  // the field's 32767.
  int LowestValue() const;
  int HighestValue() const;
  // Whether a typed number is a valid answer of this sheet.
  bool IsValueInRange(int value) const;

  QString Memo;
  TDateTime Date = 0;
  TStaff* Writer = nullptr;
  TStaff* Target = nullptr;
  QStringList ValueList;
  int MaxValue = 0;
  int MinValue = 0;
  uint8_t ValueType = evtList;
  TEstimateDocument* Template = nullptr;
  TShop* Shop = nullptr;

 private:
  TEstimationCategoryList* FCategories = nullptr;
  TEstimationList* FAllEstimations = nullptr;
};

class TEstimateDocumentList : public TTypedNumberedList<TEstimateDocument> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

// "非常に良い=5" … "悪い=1".
const QStringList& DefaultEstimateValueList();
// 0 "項目から選択", 1 "数字を直接入力", else empty.
QString ValueTypeToText(int valueType);
// The points of a value-list line ("label=points"); 0 when unreadable.
int EstimateLinePoints(const QString& line);
// The label of a value-list line (the part before "=").
QString EstimateLineLabel(const QString& line);
// Number of text lines of an item caption (CR LF, LF or CR breaks), at least 1.
int EstimateTextLines(const QString& text);
// Row height of an item with that many lines: lines × default − (lines − 1) × 4.
int EstimateRowHeight(int lines, int defaultHeight);
// The month key (yyyymm) of a date; 0 for an unset date.
int EstimateMonthKey(TDateTime month);
