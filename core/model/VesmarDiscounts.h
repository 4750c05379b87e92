#pragma once
// Bulk discounts: a named percentage taken off the technique lines, goods lines or both
// whose menu lies in chosen menu categories. The master data keeps every shop's discounts
// in DiscountList; each is stored as a table row whose data text is the text form below.
//
// Text form (string-list lines):
//   [TVesmarDiscount]
//   ApplyTech=1|0            technique lines in ApplyTo
//   ApplyItem=1|0            goods lines in ApplyTo
//   DiscountRate=<integer>   the percentage
//   TechCategories=3,5,12,   each technique category ID followed by a comma (empty: none)
//   ItemCategories=...       the same for the goods categories
// The category lists refer to the objects of TechCategoryList and ItemCategoryList (not
// owned): an ID that is not in the global list is dropped when the text is read.

#include "core/model/MenuClasses.h"
#include "core/model/NumberedObjects.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/StringList.h"

#include <memory>

class TVesmarSlip;

class TVesmarDiscount : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarDiscount)
 public:
  // Element 0 of ApplyTo: technique lines; element 1: goods lines.
  enum TApplyKind : uint8_t { akTech = 1u << 0, akItem = 1u << 1 };

  // Applies to both kinds at rate 0, with every category of the two global lists chosen.
  void Create() override;
  // From another discount: ApplyTo, DiscountRate, ShopID and the two category lists (as
  // references), then the inherited fields; from any other record only the inherited ones.
  void Assign(const TNumberedObject* source) override;
  // "[技術]" + "全て" or the chosen captions (each followed by a blank), when technique
  // lines are in ApplyTo; then "[商品]" the same way; empty when ApplyTo is empty.
  QString GetDescription() const override;

  bool SaveToStrings(TStringList* strings) const;  // empties the list, writes the text form
  bool LoadFromStrings(const TStringList* strings);
  // Whether the discount can apply to something (judged by the technique list when
  // technique lines are in ApplyTo, else by the goods list).
  bool HasTargets() const;

  bool AppliesTo(TApplyKind kind) const { return (ApplyTo & kind) != 0; }
  // Sets the discount of every matching line of the slip (amount x rate / 100 in four
  // decimals, halves to even); gives the sum of the discounts set.
  virtual Currency ApplyToSlip(TVesmarSlip* slip) const;

  uint8_t ApplyTo = 0;
  int DiscountRate = 0;
  // The shop whose row holds the discount (Discount.db is keyed ShopID;DiscountID); 0 or
  // less for a discount not stored yet, which is saved under the current shop.
  int ShopID = 0;
  TVesmarCategoryList* TechCategories() const { return FTechCategories.get(); }  // not owning
  TVesmarCategoryList* ItemCategories() const { return FItemCategories.get(); }  // not owning

 private:
  std::unique_ptr<TVesmarCategoryList> FTechCategories;
  std::unique_ptr<TVesmarCategoryList> FItemCategories;
};

class TVesmarDiscountList : public TTypedNumberedList<TVesmarDiscount> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

// Owning; created empty at program start, freed at its end; cleared before the categories
// it refers to.
extern TVesmarDiscountList* DiscountList;
