// Slip lines and the money rules below the slip: line amount, net amount, tax and total,
// list totals, discount spreading and the shared rounding of totals (RoundAmount).
//
// Every yen rounding here adds 1e-9 yen to the magnitude before rounding half to even, so
// exact halves go away from zero, and puts the sign back afterwards; a refund line thus
// mirrors its sale to the yen.

#include "core/model/VesmarSlipClasses.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace {

constexpr double kHalfNudge = 1e-9;

double SignOf(double x) { return x >= 0 ? 1.0 : -1.0; }

// Sign(x) x Round(|x| + 1e-9): whole yen, halves away from zero.
Currency YenHalfAway(double x) {
  return Currency(static_cast<long long>(SignOf(x) * static_cast<double>(Round(std::fabs(x) + kHalfNudge))));
}

bool IncludesTax(int taxType) { return taxType == 2; }

int MaxStaffCount() {
  if (!Environment) return 4;
  return Environment->StaffDistribution.MaxStaffCount > 0 ? Environment->StaffDistribution.MaxStaffCount : 0;
}

int GeneralRoundType() { return Environment ? Environment->RoundType : 0; }

}  // namespace

// ---- free routines ---------------------------------------------------------------------------

int GetTaxTypeOfSlip(const TVesmarSlip* slip) {
  if (slip) return slip->TaxType;
  return Environment ? Environment->TaxType : 1;
}

double GetTaxRateOfSlip(const TVesmarSlip* slip) {
  if (slip) return slip->TaxRate;
  return GetConsumptionTaxRate(Date());
}

Currency RoundAmount(int roundType, Currency value) {
  const double v = value.ToDouble();
  const double s = SignOf(v);
  double x = std::fabs(v) + kHalfNudge;
  if (roundType == 5 || roundType == 6) x = std::trunc(x);
  double r;
  switch (roundType) {
    case 1:
      r = static_cast<double>(Round(x / 10)) * 10;
      break;
    case 2:
      r = static_cast<double>(Round(x / 100)) * 100;
      break;
    case 3:
      r = std::trunc(x / 10) * 10;
      break;
    case 4:
      r = std::trunc(x / 100) * 100;
      break;
    case 5:
      r = std::ceil(x / 10) * 10;
      break;
    case 6:
      r = std::ceil(x / 100) * 100;
      break;
    default:
      r = x;
      break;
  }
  return Currency(static_cast<long long>(s * std::trunc(r)));
}

// ---- TVesmarSlipItem -------------------------------------------------------------------------

std::unique_ptr<TVesmarSlipItem> TVesmarSlipItem::NewLine(int itemType) {
  std::unique_ptr<TVesmarSlipItem> line(new TVesmarSlipItem());
  line->CreateWithKind(itemType);
  return line;
}

std::unique_ptr<TVesmarSlipItem> TVesmarSlipItem::NewFromMenu(const TVesmarMenuItem* menu) {
  std::unique_ptr<TVesmarSlipItem> line(new TVesmarSlipItem());
  line->CreateFromMenu(menu);
  return line;
}

void TVesmarSlipItem::Create() {
  TVesmarMenuItem::Create();
  Count = 1;
  Off = Currency();
  Slip = nullptr;
  SetMenu = nullptr;
  Staffs.assign(static_cast<size_t>(MaxStaffCount()), nullptr);
  SourceLine = nullptr;
  No = -1;
}

void TVesmarSlipItem::CreateFromMenu(const TVesmarMenuItem* menu) {
  CreateWithKind(menu ? menu->ItemType : 0);
  if (menu) TVesmarMenuItem::Assign(menu);
  // Assign of a plain menu leaves the line fields alone; the creation values hold.
  SourceLine = nullptr;
}

void TVesmarSlipItem::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TVesmarSlipItem*>(source); s && s != this) {
    Count = s->Count;
    Off = s->Off;
    Slip = s->Slip;
    SourceLine = s->SourceLine;
    No = s->No;
    const size_t n = std::min(Staffs.size(), s->Staffs.size());
    for (size_t i = 0; i < n; ++i) Staffs[i] = s->Staffs[i];
  }
  TVesmarMenuItem::Assign(source);
}

Currency TVesmarSlipItem::GetAmount() const {
  return YenHalfAway(static_cast<double>(Count) * Price.ToDouble());
}

Currency TVesmarSlipItem::GetNetAmount() const { return YenHalfAway((GetAmount() - Off).ToDouble()); }

Currency TVesmarSlipItem::GetTax() const {
  const double rate = GetTaxRateOfSlip(Slip);
  if (IncludesTax(GetTaxTypeOfSlip(Slip))) {
    const Currency t = GetTotal();
    return t - Currency(t.ToExtended() / (1.0L + rate));
  }
  // By magnitude, so a refund line's tax is minus the sale's tax.
  return YenHalfAway(GetNetAmount().ToDouble() * rate);
}

Currency TVesmarSlipItem::GetTotal() const {
  if (IncludesTax(GetTaxTypeOfSlip(Slip))) return YenHalfAway((GetAmount() - Off).ToDouble());
  return YenHalfAway((GetNetAmount() + GetTax()).ToDouble());
}

int TVesmarSlipItem::GetStaffCount() const {
  int n = 0;
  for (TStaff* staff : Staffs)
    if (staff) ++n;
  return n;
}

void TVesmarSlipItem::ClearStaffs() { std::fill(Staffs.begin(), Staffs.end(), nullptr); }

// ---- TVesmarSlipItemList ---------------------------------------------------------------------

void TVesmarSlipItemList::Notify(TNumberedObject* item, TListNotification action) {
  if (action == lnAdded)
    if (auto* line = dynamic_cast<TVesmarSlipItem*>(item)) line->Slip = Slip;
  TTypedNumberedList::Notify(item, action);
}

Currency TVesmarSlipItemList::GetAmountTotal() const {
  Currency sum;
  for (TVesmarSlipItem* line : *this) sum += line->GetAmount();
  return sum;
}

Currency TVesmarSlipItemList::GetDiscountTotal() const {
  Currency sum;
  for (TVesmarSlipItem* line : *this) sum += line->Off;
  return sum;
}

Currency TVesmarSlipItemList::GetNetTotal() const { return GetAmountTotal() - GetDiscountTotal(); }

Currency TVesmarSlipItemList::GetTax() const {
  const double rate = GetTaxRateOfSlip(Slip);
  if (IncludesTax(GetTaxTypeOfSlip(Slip))) {
    const Currency t = GetTotal();
    return t - Currency(t.ToExtended() / (1.0L + rate));
  }
  return RoundAmount(GeneralRoundType(), GetNetTotal() * rate);
}

Currency TVesmarSlipItemList::GetTotal() const {
  if (IncludesTax(GetTaxTypeOfSlip(Slip))) return GetAmountTotal() - GetDiscountTotal();
  return GetNetTotal() + GetTax();
}

int TVesmarSlipItemList::GetCountTotal() const {
  int sum = 0;
  for (TVesmarSlipItem* line : *this) sum += line->Count;
  return sum;
}

void TVesmarSlipItemList::ApplyDiscountRate(double percent) {
  for (TVesmarSlipItem* line : *this) {
    const double x = line->GetAmount().ToDouble() * percent / 100;
    line->Off = Currency(static_cast<long long>(SignOf(x) * std::trunc(std::fabs(x) + kHalfNudge)));
  }
}

void TVesmarSlipItemList::DistributeDiscount(bool byAmount, Currency total) {
  if (IsEmpty()) return;
  if (total == Currency()) {
    // Nothing to spread: every share is 0, whatever the lines hold.
    for (TVesmarSlipItem* line : *this) line->Off = Currency();
    return;
  }
  if (byAmount) {
    const Currency amountTotal = GetAmountTotal();
    if (amountTotal == Currency())
      throw EArgumentError(QStringLiteral("値引きを配分できません。明細の金額の合計が0円です。"));
    Currency sum;
    for (int i = 0; i < Count(); ++i) {
      TVesmarSlipItem* line = GetItem(i);
      const double share = line->GetAmount() / amountTotal * total.ToDouble();
      line->Off = Currency(static_cast<long long>(Round(share)));
      sum += line->Off;
    }
    Last()->Off += total - sum;
    return;
  }
  const int countTotal = GetCountTotal();
  if (countTotal == 0)
    throw EArgumentError(QStringLiteral("値引きを配分できません。明細の数量の合計が0です。"));
  const long long unit = Round(total.ToDouble() / countTotal);
  Currency given;
  for (int i = 0; i < Count() - 1; ++i) {
    TVesmarSlipItem* line = GetItem(i);
    line->Off = Currency(static_cast<long long>(line->Count) * unit);
    given += line->Off;
  }
  Last()->Off = total - given;
}

int TVesmarSlipItemList::AddMenu(const TVesmarMenuItem* menu) {
  auto line = TVesmarSlipItem::NewFromMenu(menu);
  TVesmarSlipItem* raw = line.release();
  AddItem(raw, false);
  return IndexOf(raw);
}

TVesmarSlipItem* TVesmarSlipItemList::FindByNo(int no) const {
  if (no < 0) return nullptr;
  for (TVesmarSlipItem* line : *this)
    if (line->No == no) return line;
  return nullptr;
}

bool TVesmarSlipItemList::HasCategory(const TVesmarCategory* category) const {
  if (!category) return false;
  for (TVesmarSlipItem* line : *this)
    if (line->Category() && line->Category()->ID() == category->ID()) return true;
  return false;
}
