#include "core/model/VesmarTechStaffs.h"

TDistributionList* DistributionList = nullptr;

namespace {

struct TechStaffsGlobalLists {
  TechStaffsGlobalLists() { DistributionList = new TDistributionList(true); }
  ~TechStaffsGlobalLists() {
    delete DistributionList;
    DistributionList = nullptr;
  }
};

TechStaffsGlobalLists gTechStaffsGlobalLists;

}  // namespace

void TDistributionRate::Create() {
  TNumberedObject::Create();
  Rate = 0;
}

void TDistributionRate::Assign(const TNumberedObject* source) {
  if (const auto* s = dynamic_cast<const TDistributionRate*>(source)) Rate = s->Rate;
  TNumberedObject::Assign(source);
}

double TDistributionRateList::GetTotalRate() const {
  double total = 0;
  for (const TDistributionRate* r : *this) total += r->Rate;
  return total;
}

std::unique_ptr<TDistribution> TDistribution::NewWithStaffCount(int staffCount) {
  auto d = New();
  d->SetID(staffCount);
  return d;
}

void TDistribution::Create() {
  TNumberedObject::Create();
  FRates = std::make_unique<TDistributionRateList>(true);
}

void TDistribution::SetID(int value) {
  TNumberedObject::SetID(value);
  if (!FRates) return;
  FRates->Clear();
  for (int position = 1; position <= value; ++position)
    FRates->AddItem(TDistributionRate::NewWithID(position, QString()).release(), false);
}

void TDistribution::Assign(const TNumberedObject* source) {
  if (const auto* s = dynamic_cast<const TDistribution*>(source); s && FRates && s != this) {
    FRates->Clear();
    for (const TDistributionRate* r : *s->Rates()) FRates->AddItem(const_cast<TDistributionRate*>(r), true);
    // The inherited part copies the ID directly: the entries just copied stay.
  }
  TNumberedObject::Assign(source);
}

void InitDistributionList(int maxCount) {
  DistributionList->Clear();
  for (int count = 1; count <= maxCount; ++count)
    DistributionList->AddItem(TDistribution::NewWithStaffCount(count).release(), false);
}

double GetShareRate(int staffCount, int position) {
  const TDistribution* d = DistributionList ? DistributionList->FindByID(staffCount) : nullptr;
  if (!d) return 0;
  const TDistributionRate* r = d->Rates()->FindByID(position);
  return r ? r->Rate : 0;
}

Currency GetShareAmount(int staffCount, int position, Currency amount) {
  return amount * GetShareRate(staffCount, position);
}

bool HasDistributionRates() {
  if (!DistributionList) return false;
  for (const TDistribution* d : *DistributionList)
    for (const TDistributionRate* r : *d->Rates())
      if (r->Rate > 0) return true;
  return false;
}
