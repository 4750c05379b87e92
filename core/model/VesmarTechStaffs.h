#pragma once
// The shares of a slip line's sales between the staff members who served it: by the number
// of staff members on the line and each one's position, the fraction of the line's sales
// credited to that position. The master data fills DistributionList from
// "Distribute_Def.db" at start; the slip save reads the shares from it.
//
// A share is computed alone: the shares of one line are not adjusted to add up to the
// line's sales, and the rates of one staff count need not add up to 1.

#include "core/model/NumberedObjects.h"
#include "platform/rtl/Currency.h"

#include <memory>

// One position's rate: ID = the position on the line, counted from 1.
class TDistributionRate : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TDistributionRate)
 public:
  void Create() override;
  void Assign(const TNumberedObject* source) override;  // Rate, then the inherited fields

  double Rate = 0;
};

class TDistributionRateList : public TTypedNumberedList<TDistributionRate> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  double GetTotalRate() const;  // the sum of the rates
};

// One staff count: ID = the number of staff members on the line; setting the ID rebuilds
// Rates with one entry per position 1 .. ID, each at 0.
class TDistribution : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TDistribution)
 public:
  static std::unique_ptr<TDistribution> NewWithStaffCount(int staffCount);
  void Create() override;
  void SetID(int value) override;
  void Assign(const TNumberedObject* source) override;  // the rate entries, then the inherited fields

  TDistributionRateList* Rates() const { return FRates.get(); }

 private:
  std::unique_ptr<TDistributionRateList> FRates;
};

class TDistributionList : public TTypedNumberedList<TDistribution> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

// Owning; created empty at program start, freed at its end.
extern TDistributionList* DistributionList;

// Empties DistributionList and adds one distribution per staff count 1 .. maxCount, rates 0.
void InitDistributionList(int maxCount);
// The rate of the position in the distribution for the staff count; 0 when either is absent.
double GetShareRate(int staffCount, int position);
// amount x GetShareRate, kept in the money type's four decimals (ties to even).
Currency GetShareAmount(int staffCount, int position, Currency amount);
// Whether any position of any staff count has a rate above 0: without one every staff
// member's share of a line is 0 (pages that show shares say so).
bool HasDistributionRates();
