// The visit types of a slip: staff, nomination, customer type and claims per visit type,
// the hand-over from the customer's previous visit of the same type, and the sales and
// counts of the lines that belong to each visit type.

#include "core/model/VesmarSlipClasses.h"

#include "core/settings/VesmarEnvironments.h"

namespace {

bool ApplyLastNamed() { return Environment ? Environment->Slip.ApplyLastNamed : true; }
int MonthOfRenewCustomer() { return Environment ? Environment->Slip.MonthOfRenewCustomer : 0; }

TCustomerType* FirstCustomerType() {
  return CustomerTypeList && CustomerTypeList->Count() > 0 ? CustomerTypeList->GetItem(0) : nullptr;
}

}  // namespace

// ---- TVesmarSlipVisitType --------------------------------------------------------------------

std::unique_ptr<TVesmarSlipVisitType> TVesmarSlipVisitType::NewFrom(const TVisitType* master) {
  std::unique_ptr<TVesmarSlipVisitType> visitType(new TVesmarSlipVisitType());
  visitType->CreateFrom(master);
  return visitType;
}

TVesmarSlipVisitType::~TVesmarSlipVisitType() = default;

void TVesmarSlipVisitType::Create() {
  TVisitType::Create();
  Staff = nullptr;
  NamedStaff = nullptr;
  FPreviousSlip.reset();
  CustomerType = nullptr;
  IsClaim = false;
  FClaims = std::make_unique<TVesmarClaimItemList>(true);
  Nominated = false;
  Slip = nullptr;
  PreviousVisit = nullptr;
  NextDate = 0;
  Minutes = 0;
  TechPointOff = Currency();
  ItemPointOff = Currency();
  FEnabled = false;
}

void TVesmarSlipVisitType::CreateFrom(const TVisitType* master) {
  Create();
  if (master) TVisitType::Assign(master);
  FEnabled = false;
}

void TVesmarSlipVisitType::SetEnabled(bool value) {
  TVisitType::SetEnabled(value);
  if (value && !CustomerType) CustomerType = FirstCustomerType();
}

bool TVesmarSlipVisitType::HasLine(const TVesmarSlipItem* line) const {
  return line && line->Category() && line->Category()->VisitType && line->Category()->VisitType->ID() == ID();
}

Currency TVesmarSlipVisitType::GetSales(int kind) const {
  if (!Slip || (kind != 1 && kind != 2)) return Currency();
  Currency sum;
  for (TVesmarSlipItem* line : *(kind == 1 ? Slip->Techs() : Slip->Items()))
    if (HasLine(line)) sum += line->GetNetAmount();
  return sum;
}

int TVesmarSlipVisitType::GetTechLineCount() const {
  if (!Slip) return 0;
  int n = 0;
  for (TVesmarSlipItem* line : *Slip->Techs())
    if (HasLine(line)) ++n;
  return n;
}

int TVesmarSlipVisitType::GetItemCount() const {
  if (!Slip) return 0;
  int n = 0;
  for (TVesmarSlipItem* line : *Slip->Items())
    if (HasLine(line)) n += line->Count;
  return n;
}

void TVesmarSlipVisitType::SetStaff(TStaff* staff) {
  Staff = staff;
  if (Nominated) NamedStaff = staff;
}

void TVesmarSlipVisitType::SetNominatedStaff(TStaff* staff) {
  NamedStaff = staff;
  Nominated = staff != nullptr;
}

void TVesmarSlipVisitType::SetNominated(bool value) {
  Nominated = value;
  NamedStaff = value ? Staff : nullptr;
}

void TVesmarSlipVisitType::SetPreviousSlip(std::unique_ptr<TVesmarSlip> slip) {
  // The previous visit lives on the previous slip: drop the reference before that slip goes.
  PreviousVisit = nullptr;
  FPreviousSlip = std::move(slip);
  if (FPreviousSlip) SetPreviousVisit(FPreviousSlip->VisitTypes()->FindByID(ID()));
}

void TVesmarSlipVisitType::AssignVisitData(const TVesmarSlipVisitType* source) {
  if (!source || source == this) return;
  Staff = source->Staff;
  NamedStaff = source->NamedStaff;
  CustomerType = source->CustomerType;
  IsClaim = source->IsClaim;
  FClaims->Clear();
  for (TVesmarClaimItem* claim : *source->FClaims) FClaims->AddCopy(claim);
  Nominated = source->Nominated;
  NextDate = source->NextDate;
  Minutes = source->Minutes;
  TechPointOff = source->TechPointOff;
  ItemPointOff = source->ItemPointOff;
}

void TVesmarSlipVisitType::SetPreviousVisit(TVesmarSlipVisitType* previous) {
  PreviousVisit = previous;
  if (!previous || !TakeOverPreviousVisit) return;
  AssignVisitData(previous);
  if (!ApplyLastNamed()) SetNominatedStaff(nullptr);
  CustomerType = NextCustomerType(previous->CustomerType);
  const TDateTime slipDate = Slip ? Slip->Date : Date();
  NextDate = slipDate;
  const int months = MonthOfRenewCustomer();
  if (months > 0) {
    const TDateTime previousDate = FPreviousSlip ? FPreviousSlip->Date : Date();
    // A customer who stayed away that long counts as new again.
    if (CompareDate(slipDate, IncMonth(previousDate, months)) > 0) CustomerType = FirstCustomerType();
  }
}

QString TVesmarSlipVisitType::GetDescription() const {
  QString s = QStringLiteral("担当者：");
  s = Staff ? s + Staff->GetFullName() : QStringLiteral("担当者なし");
  s += QStringLiteral("\r\n");
  s += NamedStaff ? QStringLiteral("指名：") + NamedStaff->GetFullName() : QStringLiteral("指名なし");
  if (CustomerType) s += QStringLiteral("\r\n") + CustomerType->GetCaption();
  if (IsClaim) s += QStringLiteral(" クレーム");
  s += QStringLiteral("\r\n\r\n");
  if (FPreviousSlip) {
    s += FPreviousSlip->GetCaption();
    if (PreviousVisit) s += QStringLiteral("\r\n") + PreviousVisit->GetDescription();
  } else {
    s += QStringLiteral("前回なし");
  }
  return s;
}

QString TVesmarSlipVisitType::GetDumpText() const {
  return TVisitType::GetDumpText() + QStringLiteral("\r\n") + GetDescription();
}

// ---- TVesmarSlipVisitTypeList ----------------------------------------------------------------

std::unique_ptr<TVesmarSlipVisitTypeList> TVesmarSlipVisitTypeList::CreateFrom(
    const TVisitTypeList* masters) {
  auto list = std::make_unique<TVesmarSlipVisitTypeList>();
  list->AddFrom(masters);
  return list;
}

void TVesmarSlipVisitTypeList::AddFrom(const TVisitTypeList* masters) {
  if (!masters) return;
  for (TVisitType* master : *masters) AddItem(TVesmarSlipVisitType::NewFrom(master).release(), false);
}

void TVesmarSlipVisitTypeList::Notify(TNumberedObject* item, TListNotification action) {
  if (action == lnAdded)
    if (auto* visitType = dynamic_cast<TVesmarSlipVisitType*>(item)) visitType->Slip = Slip;
  TTypedNumberedList::Notify(item, action);
}
