// The search result object.
#include "customers/search/VesmarSearch.h"

void TCustomerSearchResult::Create() {
  TNumberedObject::Create();
  FCustomers = std::make_unique<TCustomerList>();
  FOption = TCustomerSearchOption::New();
  Memo.clear();
  StoreResult = true;
  // -1 means that no count is stored, so GetCount() counts the list instead; a stored 0 is a real
  // count.
  Count = -1;
  SetKeepList(false);
  Loaded = false;
}

int TCustomerSearchResult::GetCount() const { return Count >= 0 ? Count : FCustomers->Count(); }

void TCustomerSearchResult::SetKeepList(bool value) {
  FKeepList = value;
  // Keeping the list implies storing it; switching back to false leaves StoreResult as it is.
  if (value) StoreResult = true;
}

void TCustomerSearchResult::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TCustomerSearchResult*>(source); s && s != this) {
    StoreResult = s->StoreResult;
    Memo = s->Memo;
    // Takes the effective count of the source, so Count is fixed here even if it was -1 there.
    Count = s->GetCount();
    FKeepList = s->FKeepList;
    Loaded = s->Loaded;
    FOption->Assign(s->FOption.get());
    FCustomers->Clear();
    for (TCustomer* c : *s->FCustomers) FCustomers->AddItem(c, true);
  }
  TNumberedObject::Assign(source);
}
