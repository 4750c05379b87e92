#include "core/model/VesmarValueItems.h"

TVesmarValueItemList* AllValueItems = nullptr;
TVesmarValueItemList* ValueItems = nullptr;

namespace {

struct ValueItemsGlobalLists {
  ValueItemsGlobalLists() {
    AllValueItems = new TVesmarValueItemList(true);
    ValueItems = new TVesmarValueItemList(false);
  }
  // The references go first.
  ~ValueItemsGlobalLists() {
    delete ValueItems;
    ValueItems = nullptr;
    delete AllValueItems;
    AllValueItems = nullptr;
  }
};

ValueItemsGlobalLists gValueItemsGlobalLists;

}  // namespace

void TVesmarValueItem::Create() {
  TNumberedObject::Create();
  DataType = vtInteger;
}

void TVesmarValueItem::Assign(const TNumberedObject* source) {
  if (const auto* s = dynamic_cast<const TVesmarValueItem*>(source)) DataType = s->DataType;
  TNumberedObject::Assign(source);
}
