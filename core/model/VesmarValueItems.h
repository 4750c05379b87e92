#pragma once
// The staff daily report items: each a free daily figure that the salon defines, with the
// data type of its values. The master data fills the two global lists at start from
// "D_Items.db": AllValueItems holds every item (deleted ones too), ValueItems the enabled
// ones in sort-index order; the daily pages take their columns from ValueItems.

#include "core/model/NumberedObjects.h"

#include <cstdint>

// Data types of an item's values.
enum TVesmarValueType : uint8_t { vtInteger = 0, vtFloat = 1, vtString = 2, vtBoolean = 3 };

// One input item: ID = ItemID, Enabled false for a deleted item.
class TVesmarValueItem : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarValueItem)
 public:
  void Create() override;
  void Assign(const TNumberedObject* source) override;  // DataType, then the inherited fields

  uint8_t DataType = vtInteger;
};

class TVesmarValueItemList : public TTypedNumberedList<TVesmarValueItem> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

// Created empty at program start, freed at its end.
extern TVesmarValueItemList* AllValueItems;  // owning: every item of D_Items.db
extern TVesmarValueItemList* ValueItems;     // not owning: the enabled items, by sort index
