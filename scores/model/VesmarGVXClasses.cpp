/*
 * Holds a shop's monthly target, the total rows of the reports and the grading of a figure against
 * an average. A target owns one object per team for its whole life; Clear and Assign pass through
 * to those objects and never replace them, while the leaders are only pointed to. The education
 * counts are derived on request from the customer count and the rates. Grading reduces two figures
 * to a truncated percentage, computed in hardware where long double has a 64-bit mantissa and
 * otherwise by integer steps that repeat the same roundings.
 */
#include "scores/model/VesmarGVXClasses.h"

#include <cfloat>
#include <cmath>
#include <limits>

// ---- the team objects -----------------------------------------------------------------------

void TGVXTargetOfFront::Clear() {
  ApproachSales = Currency();
  TotalCountRate = 0;
  NewCountRate = 0;
  IntroduceCardCount = 0;
  IntroduceCount = 0;
  ApproachCount = 0;
  Leader = nullptr;
}

void TGVXTargetOfFront::Assign(const TObject* source) {
  // The cast gives null for a null source as well as for another class, so both end in
  // RaiseAssignError, before any field has changed.
  auto* s = dynamic_cast<const TGVXTargetOfFront*>(source);
  if (!s) RaiseAssignError(source, this);
  ApproachSales = s->ApproachSales;
  TotalCountRate = s->TotalCountRate;
  NewCountRate = s->NewCountRate;
  IntroduceCardCount = s->IntroduceCardCount;
  IntroduceCount = s->IntroduceCount;
  ApproachCount = s->ApproachCount;
  // Copies the pointer only: both objects then refer to the same staff member, who must outlive
  // them.
  Leader = s->Leader;
}

void TGVXTargetOfGathering::Clear() {
  BillCount = 0;
  LeafCount = 0;
  MagagineCount = 0;
  Leader = nullptr;
}

void TGVXTargetOfGathering::Assign(const TObject* source) {
  auto* s = dynamic_cast<const TGVXTargetOfGathering*>(source);
  if (!s) RaiseAssignError(source, this);
  BillCount = s->BillCount;
  LeafCount = s->LeafCount;
  MagagineCount = s->MagagineCount;
  Leader = s->Leader;
}

void TGVXTargetOfMaterial::Clear() {
  ItemSales = Currency();
  MaterialRate = 0;
  Leader = nullptr;
}

void TGVXTargetOfMaterial::Assign(const TObject* source) {
  auto* s = dynamic_cast<const TGVXTargetOfMaterial*>(source);
  if (!s) RaiseAssignError(source, this);
  ItemSales = s->ItemSales;
  MaterialRate = s->MaterialRate;
  Leader = s->Leader;
}

void TGVXTargetOfEducation::Clear() {
  NewReturnRate = 0;
  ColorRate = 0;
  AllReturnRate = 0;
  PermRate = 0;
  FixReturnRate = 0;
  RetReturnRate = 0;
  TreatmentRate = 0;
  Leader = nullptr;
  ColorCount = 0;
  PermCount = 0;
  TreatmentCount = 0;
}

void TGVXTargetOfEducation::Assign(const TObject* source) {
  auto* s = dynamic_cast<const TGVXTargetOfEducation*>(source);
  if (!s) RaiseAssignError(source, this);
  NewReturnRate = s->NewReturnRate;
  ColorRate = s->ColorRate;
  AllReturnRate = s->AllReturnRate;
  PermRate = s->PermRate;
  FixReturnRate = s->FixReturnRate;
  RetReturnRate = s->RetReturnRate;
  TreatmentRate = s->TreatmentRate;
  Leader = s->Leader;
  // The derived counts are copied too, so a copy shows the same numbers without another
  // CalcEducationCounts.
  ColorCount = s->ColorCount;
  PermCount = s->PermCount;
  TreatmentCount = s->TreatmentCount;
}

// ---- the team target ------------------------------------------------------------------------

TGVXTarget::TGVXTarget()
    : Caption(QStringLiteral("目標")),
      FEducation(std::make_unique<TGVXTargetOfEducation>()),
      FFront(std::make_unique<TGVXTargetOfFront>()),
      FGathering(std::make_unique<TGVXTargetOfGathering>()),
      FMaterial(std::make_unique<TGVXTargetOfMaterial>()) {}

TGVXTarget::~TGVXTarget() = default;

// The team objects are emptied in place, so pointers obtained from Education() and the other
// getters stay valid.
void TGVXTarget::Clear() {
  Caption = QStringLiteral("目標");
  SalesPerCustomer = Currency();
  TotalSales = Currency();
  ItemSales = Currency();
  TechSales = Currency();
  CustomerCount = 0;
  FEducation->Clear();
  FFront->Clear();
  FGathering->Clear();
  FMaterial->Clear();
}

void TGVXTarget::Assign(const TObject* source) {
  auto* s = dynamic_cast<const TGVXTarget*>(source);
  if (!s) RaiseAssignError(source, this);
  SalesPerCustomer = s->SalesPerCustomer;
  TotalSales = s->TotalSales;
  ItemSales = s->ItemSales;
  TechSales = s->TechSales;
  CustomerCount = s->CustomerCount;
  Caption = s->Caption;
  // Each team is copied into this target's own object, so later changes to the source do not show
  // here.
  FEducation->Assign(s->FEducation.get());
  FFront->Assign(s->FFront.get());
  FGathering->Assign(s->FGathering.get());
  FMaterial->Assign(s->FMaterial.get());
}

// Has to be called again after CustomerCount or one of the three rates changes; nothing here does
// it by itself.
void TGVXTarget::CalcEducationCounts() {
  // Count × rate / 100 in extended precision.
  const auto count = [this](double rate) {
    // Exact halves go to the even number: 250 customers at 33 % make 82.5 and give 82, while at 35
    // % they make 87.5 and give 88.
    return static_cast<int>(Round(static_cast<long double>(CustomerCount) * rate / 100.0L));
  };
  FEducation->ColorCount = count(FEducation->ColorRate);
  FEducation->PermCount = count(FEducation->PermRate);
  FEducation->TreatmentCount = count(FEducation->TreatmentRate);
}

// ---- the report rows ------------------------------------------------------------------------

void TGVXTotal::Create() {
  TTotalDetail::Create();
  ItemApSales = Currency();
  TechApSales = Currency();
  ItemApCount = 0;
  TechApCount = 0;
  Tax = Currency();
  TotalSalesWithTax = Currency();
}

void TGVXTotal::Assign(const TNumberedObject* source) {
  TTotalDetail::Assign(source);
  // Unlike the target classes, a source of another row class raises nothing here: the base takes
  // what it can and these six fields keep their values.
  if (auto* s = dynamic_cast<const TGVXTotal*>(source); s && s != this) {
    ItemApSales = s->ItemApSales;
    TechApSales = s->TechApSales;
    ItemApCount = s->ItemApCount;
    TechApCount = s->TechApCount;
    Tax = s->Tax;
    TotalSalesWithTax = s->TotalSalesWithTax;
  }
}

void TGVXTotal::Clear() {
  TTotalDetail::Clear();
  ItemApSales = Currency();
  TechApSales = Currency();
  ItemApCount = 0;
  TechApCount = 0;
  Tax = Currency();
  TotalSalesWithTax = Currency();
}

TGVXTotal* TGVXTotalList::FindOrAdd(int id, bool addIfMissing) {
  if (TGVXTotal* found = FindByID(id)) return found;
  // The limit on the ID applies only to adding; an existing row is returned above whatever its ID.
  if (!addIfMissing || id <= 0) return nullptr;
  std::unique_ptr<TGVXTotal> total = TGVXTotal::New();
  total->SetID(id);
  // The ID is set before the row enters the list, and release hands the row over to it, so the
  // caller gets a pointer it must not delete.
  return static_cast<TGVXTotal*>(AddItem(total.release(), false));
}

// ---- the grade against an average -------------------------------------------------------------

namespace {

using GVXUInt128 = unsigned __int128;

// The position of the highest set bit: 0 gives 0, 1 gives 1, 5 gives 3.
int GVXBitLength(GVXUInt128 n) {
  int bits = 0;
  while (n) {
    n >>= 1;
    ++bits;
  }
  return bits;
}

// A positive finite double as mantissa × 2^exponent with a 53-bit mantissa.
void GVXSplit(double value, uint64_t& mantissa, int& exponent) {
  int e = 0;
  const double f = std::frexp(value, &e);  // f in [0.5, 1)
  // A double has 53 significant bits, so scaling by 2^53 gives a whole number and loses nothing.
  // For 100, frexp gives 0.78125 and 7, so the exponent becomes 7 - 53 = -46.
  mantissa = static_cast<uint64_t>(std::ldexp(f, 53));
  exponent = e - 53;
}

// m × 2^e rounded to a 64-bit mantissa, ties to even; m holds at most 127 bits.
void GVXRoundTo64(GVXUInt128 m, int& e, uint64_t& out, bool sticky) {
  // The number of low bits to drop; when it is not positive, m already fits and passes unchanged.
  // sticky tells that a non-zero remainder lies below m.
  const int extra = GVXBitLength(m) - 64;
  if (extra > 0) {
    const GVXUInt128 dropped = m & ((GVXUInt128(1) << extra) - 1);
    const GVXUInt128 half = GVXUInt128(1) << (extra - 1);
    m >>= extra;
    e += extra;
    // With sticky set, an apparent tie is really above the half and goes up; a true tie goes up
    // only from an odd m.
    if (dropped > half || (dropped == half && (sticky || (m & 1)))) ++m;
    // Rounding up a mantissa of all ones carries to 2^64, which no longer fits 64 bits; halving it
    // is exact, and e makes up for it.
    if (m >> 64) {
      m >>= 1;
      ++e;
    }
  }
  out = static_cast<uint64_t>(m);
}

// Relies on a mantissa with its top bit set, as the percentage always has: only then does an
// exponent of 0 or more mean at least 2^63.
int64_t GVXTruncate(uint64_t mantissa, int exponent) {
  if (exponent >= 0) return std::numeric_limits<int64_t>::max();  // at least 2^63
  // The value is below 1 here, and shifting a 64-bit number by 64 or more would be undefined.
  if (exponent <= -64) return 0;
  const uint64_t whole = mantissa >> -exponent;
  return whole > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                            : static_cast<int64_t>(whole);
}

}  // namespace

int64_t TruncatedPercentSoft(double value, double average) {
  // Written as !(average > 0) so that a NaN average is caught too. Zero leaves early because
  // GVXSplit needs a positive number.
  if (!(average > 0) || std::isnan(value) || value == 0) return 0;
  const bool negative = value < 0;
  // Stays at the maximum for an infinite value over a finite average.
  int64_t magnitude = std::numeric_limits<int64_t>::max();
  if (!std::isinf(value) && !std::isinf(average)) {
    uint64_t mv = 0, ma = 0;
    int ev = 0, ea = 0;
    GVXSplit(std::fabs(value), mv, ev);
    GVXSplit(average, ma, ea);
    // The quotient to 64 bits, rounded to nearest with ties to even.
    const GVXUInt128 numerator = GVXUInt128(mv) << 64;
    // Both mantissas lie in [2^52, 2^53), so the quotient has 64 bits, or 65 when mv is at least
    // ma. The two branches below round these two cases.
    GVXUInt128 q = numerator / ma;
    const GVXUInt128 r = numerator % ma;
    int e = ev - ea - 64;
    uint64_t quotient = 0;
    if (q >> 64) {
      GVXRoundTo64(q, e, quotient, r != 0);
    } else {
      const GVXUInt128 twice = r * 2;
      // No bits of q are dropped here, so the remainder alone decides: more than half of ma rounds
      // up, exactly half goes to the even q.
      if (twice > ma || (twice == ma && (q & 1))) ++q;
      if (q >> 64) {
        q >>= 1;
        ++e;
      }
      quotient = static_cast<uint64_t>(q);
    }
    // Times 100, rounded to 64 bits again.
    uint64_t percent = 0;
    // The product stays below 2^71 and is exact, so there is no remainder to report.
    GVXRoundTo64(GVXUInt128(quotient) * 100, e, percent, false);
    magnitude = GVXTruncate(percent, e);
  } else if (std::isinf(average)) {
    magnitude = 0;
  }
  return negative ? -magnitude : magnitude;
}

int64_t TruncatedPercent(double value, double average) {
#if LDBL_MANT_DIG == 64
  if (!(average > 0) || std::isnan(value)) return 0;
  // Dividing first is part of the result: 105 / 100 is rounded before the multiplication and ends
  // just under 105, giving 104, whereas 105 * 100 / 100 would give 105. The soft version keeps the
  // same order.
  const long double p = static_cast<long double>(value) / static_cast<long double>(average) * 100.0L;
  // Converting a floating value outside the int64 range is undefined, so both ends are cut off
  // before the cast. The lower end is the negated maximum, as in the soft version.
  if (p >= 9223372036854775807.0L) return std::numeric_limits<int64_t>::max();
  if (p <= -9223372036854775807.0L) return -std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(p);  // toward zero
#else
  return TruncatedPercentSoft(value, average);
#endif
}

int CompareWithAverage(double value, double average) {
  // Tested here as well, because TruncatedPercent answers 0 in these cases and that would grade as
  // 2.
  if (!(average > 0) || std::isnan(value)) return -1;
  const int64_t p = TruncatedPercent(value, average);
  if (p < 0) return -1;
  // The limits apply to the truncated percentage: 95.5 against 100 counts as 95 and grades 2,
  // 105.9 counts as 105 and grades 1.
  if (p <= 95) return 2;
  if (p <= 105) return 1;
  return 0;
}
