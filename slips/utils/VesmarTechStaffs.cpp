/*
 * Holds the table of staff shares and reads rates and amounts from it. The global list is keyed by
 * staff count, and each distribution in it holds rates keyed by position. InitDistributionList
 * builds the entries with rate 0, so it has to run before rates are filled in. GetShareAmount
 * relies on GetShareRate, and a count or position outside the table therefore credits nothing.
 */
#include "slips/utils/VesmarTechStaffs.h"

#include <cmath>

void TDistributionRate::Assign(const TNumberedObject* source) {
  if (auto* other = dynamic_cast<const TDistributionRate*>(source)) Rate = other->Rate;
  TNumberedObject::Assign(source);
}

double TDistributionRateList::GetTotalRate() const {
  double total = 0;
  for (int i = 0; i < Count(); ++i) total += GetItem(i)->Rate;
  return total;
}

std::unique_ptr<TDistribution> TDistribution::NewWithStaffCount(int staffCount) {
  auto distribution = New();
  distribution->SetID(staffCount);
  return distribution;
}

void TDistribution::Create() {
  FRates = std::make_unique<TDistributionRateList>();
  TNumberedObject::Create();
}

void TDistribution::SetID(int value) {
  TNumberedObject::SetID(value);
  if (!FRates) FRates = std::make_unique<TDistributionRateList>();
  // Changing the number discards rates already filled in; a value of 0 or less leaves no entries.
  FRates->Clear();
  for (int position = 1; position <= value; ++position)
    FRates->AddItem(TDistributionRate::NewWithID(position, QString()).release(), false);
}

void TDistribution::Assign(const TNumberedObject* source) {
  // The base part comes first, because a SetID after the copy would reset the rates to 0.
  TNumberedObject::Assign(source);
  if (auto* other = dynamic_cast<const TDistribution*>(source)) {
    FRates->Clear();
    for (int i = 0; i < other->Rates()->Count(); ++i) FRates->AddItem(other->Rates()->GetItem(i), true);
  }
}

namespace {
TDistributionList TechStaffsGlobalList;
}  // namespace

TDistributionList* const DistributionList = &TechStaffsGlobalList;

void InitDistributionList(int maxCount) {
  DistributionList->Clear();
  for (int count = 1; count <= maxCount; ++count)
    DistributionList->AddItem(TDistribution::NewWithStaffCount(count).release(), false);
}

double GetShareRate(int staffCount, int position) {
  const TDistribution* distribution = DistributionList->FindByStaffCount(staffCount);
  if (!distribution) return 0;
  const TDistributionRate* rate = distribution->Rates()->FindByPosition(position);
  return rate ? rate->Rate : 0;
}

// A rate of 0.5 turns 1001 yen (raw 10010000) into raw 5005000, or 500.5 yen.
Currency GetShareAmount(int staffCount, int position, Currency amount) {
  // Raw units are 1/10000 yen; nearbyint rounds halves to even.
  return Currency::FromRaw(static_cast<int64_t>(
      std::nearbyintl(static_cast<long double>(amount.Raw()) * static_cast<long double>(GetShareRate(staffCount, position)))));
}
