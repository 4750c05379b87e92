#pragma once
// Staff share distributions: which share of a line's sales each staff member serving the
// line is credited with, by the number of staff on the line and the member's position.
//
// The global DistributionList holds one TDistribution per staff count 1 ... MaxCount
// (InitDistributionList); the master data fills the rates from "Distribute_Def.db". A share
// is computed alone: shares of one line are not adjusted to add up to the line's sales and
// the rates of one staff count need not add up to 1.
//
// The slip save passes as the position the ordinal of the staff member among the filled
// slots of the line's staff array (1 ... count), so a line with staff in slots 0 and 2 is
// credited as positions 1 and 2 of two.

#include "core/model/NumberedObjects.h"
#include "platform/rtl/Currency.h"

class TDistributionRate : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TDistributionRate)
 public:
  void Assign(const TNumberedObject* source) override;
  double Rate = 0;  // a fraction of the line's sales; ID = position from 1
};

class TDistributionRateList : public TTypedNumberedList<TDistributionRate> {
 public:
  TDistributionRateList() : TTypedNumberedList(true) {}
  TDistributionRate* FindByPosition(int position) const { return FindByID(position); }
  double GetTotalRate() const;
};

class TDistribution : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TDistribution)
 public:
  // The plain constructor, then the staff count, which builds the rate entries.
  static std::unique_ptr<TDistribution> NewWithStaffCount(int staffCount);
  void Create() override;
  // Rebuilds Rates with one entry per position 1 ... value, each at 0.
  void SetID(int value) override;
  void Assign(const TNumberedObject* source) override;
  TDistributionRateList* Rates() const { return FRates.get(); }

 private:
  std::unique_ptr<TDistributionRateList> FRates;
};

class TDistributionList : public TTypedNumberedList<TDistribution> {
 public:
  TDistributionList() : TTypedNumberedList(true) {}
  TDistribution* FindByStaffCount(int staffCount) const { return FindByID(staffCount); }
};

// The global list (lives as long as the program), emptied by InitDistributionList.
extern TDistributionList* const DistributionList;

// Empties the global list and adds one distribution per staff count 1 ... MaxCount.
void InitDistributionList(int maxCount);
// The rate of the position in the distribution of the staff count; 0 when either is not in
// the table.
double GetShareRate(int staffCount, int position);
// Amount x GetShareRate, in the money type's four decimals (halves to even).
Currency GetShareAmount(int staffCount, int position, Currency amount);
