#pragma once
// Bulk discounts: a stored rule that takes a percentage off every technique line, goods
// line or both whose menu belongs to chosen menu categories.
//
// Text form (the master data stores it in the discount row's data column):
//   [TVesmarDiscount]
//   ApplyTech=1        ApplyItem=1        DiscountRate=15
//   TechCategories=3,5,12,   (each ID followed by a comma; nothing when none)
//   ItemCategories=
// The category lists do not own their entries: they refer to the global technique and
// goods category lists.

#include "core/model/MenuClasses.h"
#include "core/model/NumberedObjects.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/StringList.h"

#include <cstdint>
#include <memory>

class TVesmarSlip;

class TVesmarDiscount : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarDiscount)
 public:
  enum : uint8_t { ApplyTech = 1, ApplyItem = 2 };  // bits of ApplyTo (elements 0 and 1)

  // Both kinds, rate 0, every category of the global lists.
  void Create() override;
  void Assign(const TNumberedObject* source) override;
  // "[技術]" + "全て" or the captions (each followed by a blank), then "[商品]" likewise.
  QString GetDescription() const override;

  bool SaveToStrings(TStringList* strings) const;
  bool LoadFromStrings(const TStringList* strings);
  // False without a kind; else judged by the technique list when techniques are in
  // ApplyTo, otherwise by the goods list.
  bool HasTargets() const;
  // Sets the discount of every matching line (amount x rate / 100 in four decimals, halves
  // to even); gives the sum of the discounts set.
  virtual Currency ApplyToSlip(TVesmarSlip* slip) const;

  TVesmarCategoryList* TechCategories() const { return FTechCategories.get(); }
  TVesmarCategoryList* ItemCategories() const { return FItemCategories.get(); }
  uint8_t ApplyTo = ApplyTech | ApplyItem;
  int DiscountRate = 0;

 private:
  std::unique_ptr<TVesmarCategoryList> FTechCategories;
  std::unique_ptr<TVesmarCategoryList> FItemCategories;
};

class TVesmarDiscountList : public TTypedNumberedList<TVesmarDiscount> {
 public:
  TVesmarDiscountList() : TTypedNumberedList(true) {}
};

// The global list of the stored discounts (filled by the master data).
extern TVesmarDiscountList* const DiscountList;
