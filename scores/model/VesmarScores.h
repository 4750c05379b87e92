#pragma once
// The score sheet of one shop or staff member for one month (TVesmarScore): the fixed
// catalogue of 67 typed score items, found by ID or by caption, with the sheet's input
// status, owner kind and tax. The same sheet is a monthly target entered by hand (stored in
// Target.db by the monthly targets module), the frame results and averages are read into,
// and the rows of the target pages.
//
// A new sheet has no items; InitItems builds the catalogue (all values 0) and
// ApplyVisibleItems decides which items are shown from [Score] ShopTarget_VisibleItems or
// StaffTarget_VisibleItems. Hidden items keep their values and are stored all the same.
//
// Also the small functions every month-keyed table shares: the year-month key
// (year × 100 + month) and the captions of the input status and the owner kind.

#include "core/model/NumberedObjects.h"
#include "scores/model/VesmarGeneralItems.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

enum TScoreOwnerType : uint8_t { sotShop = 0, sotStaff = 1 };
enum TScoreInputStatus : uint8_t { sisNone = 0, sisInputting = 1, sisDone = 2 };

// One catalogue entry.
struct TScoreCatalogueItem {
  int ID;
  const char16_t* Caption;
  uint8_t ValueType;
  const char16_t* Format;  // ",0" unless given
  bool Computed;           // IsInput false
  bool Rate;               // IsRate
  bool Average;            // IsAverage
};
// The 67 items in display order (79 and 89 follow 85).
const TScoreCatalogueItem* ScoreCatalogue();
int ScoreCatalogueCount();

class TVesmarScore : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarScore)
 public:
  using TChangeEvent = std::function<void(TObject* sender)>;

  static std::unique_ptr<TVesmarScore> NewForOwner(uint8_t ownerType);
  ~TVesmarScore() override;
  // Inherited set-up; no items; status 0; the tax type of [General] TaxType and today's
  // consumption tax rate; no days; owner kind 0.
  void Create() override;
  // Create, then the owner kind.
  virtual void CreateForOwner(uint8_t ownerType);
  // From another sheet: status, owner kind, copies of the items, tax type and rate, days;
  // then the numbered-object fields.
  void Assign(const TNumberedObject* source) override;

  // The catalogue afresh (old items freed, all values 0), then ApplyVisibleItems(OwnerType).
  void InitItems();
  // Enables exactly the items whose ID is an entry of the owner kind's [Score] list (every
  // item when the list is empty).
  void ApplyVisibleItems(uint8_t ownerType);
  void DoChange();

  // By caption; 0 or an empty text when no item has it.
  Currency GetCurrency(const QString& caption) const;
  int32_t GetInteger(const QString& caption) const;
  QString GetText(const QString& caption) const;
  // The typed setter of the item (its value type follows); false and nothing changed when
  // no item has the caption.
  bool SetInteger(const QString& caption, int32_t value);
  bool SetCurrency(const QString& caption, Currency value);
  bool SetFloat(const QString& caption, double value);

  TVesmarGeneralItemList* Items() const { return FItems.get(); }

  uint8_t Status = sisNone;
  TChangeEvent OnChange;
  uint8_t OwnerType = sotShop;
  double TaxRate = 0;
  uint8_t TaxType = 0;
  int DayCount = 0;

 private:
  std::unique_ptr<TVesmarGeneralItemList> FItems;
};

class TVesmarScoreList : public TTypedNumberedList<TVesmarScore> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

// The nine computed items of the sheet from their sources, found by caption: 客単価 =
// 技術売上 ÷ 客数, 総客単価 = 総売上 ÷ 総客数, パーヘッド = 技術売上 ÷ スタッフ数, the five
// shares of 客数 and 材料比率 = 材料原価 ÷ 技術売上. A money result is kept to four decimals
// (ties to even); a missing source, a source that is no number or a divisor of 0 gives 0.
void ComputeScoreItems(TVesmarScore* score);

// Year × 100 + month, unchecked.
int EncodeYearMonth(int year, int month);
// Year = key / 100 (toward zero), Month = the rest; both set also when the result is false;
// true for a year above 0 and a month 1-12.
bool DecodeYearMonth(int key, int& year, int& month);
int DateToYearMonth(TDateTime date);
// The first day of the key's month; false and the date unchanged when the key does not decode.
bool YearMonthToDate(int key, TDateTime& date);
// 0 "未入力", 1 "入力中", 2 "入力済み"; other values an empty text.
QString GetInputStatusCaption(uint8_t status);
// 0 "店舗", 1 "個人"; other values an empty text.
QString GetOwnerTypeCaption(uint8_t ownerType);
