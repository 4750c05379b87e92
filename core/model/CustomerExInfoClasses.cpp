/*
 * Fills, copies and evaluates the rows behind the customer follow-up and ranking lists. A
 * follow-up row owns its customer and takes its ID and caption from it, and its state is worked
 * out from the stored dates at each call. A ranking row is itself a customer, and its averages are
 * derived on demand from the period totals.
 */
#include "core/model/CustomerExInfoClasses.h"

#include "platform/rtl/SysUtils.h"

#include <cmath>

// ---- follow-up rows ----

std::unique_ptr<TCustomerExInfo> TCustomerExInfo::NewForCustomer(TCustomer* customer) {
  auto row = New();
  row->SetCustomer(customer);
  return row;
}

void TCustomerExInfo::Create() {
  TNumberedObject::Create();
  VisitDate = 0;
  NextDate = 0;
  ActionID = 0;
  ActionText.clear();
  ActionDate = 0;
  LastVisitDate = 0;
}

void TCustomerExInfo::Assign(const TNumberedObject* source) {
  if (const auto* s = dynamic_cast<const TCustomerExInfo*>(source)) {
    if (s != this) {
      // The copy is finished before it replaces the held customer. Assigning a row to itself skips
      // this, so pointers from Customer() stay valid.
      std::unique_ptr<TCustomer> copy;
      if (s->FCustomer) {
        copy.reset(static_cast<TCustomer*>(s->FCustomer->NewInstance()));
        copy->Assign(s->FCustomer.get());
      }
      FCustomer = std::move(copy);
      VisitDate = s->VisitDate;
      NextDate = s->NextDate;
      ActionID = s->ActionID;
      ActionText = s->ActionText;
      ActionDate = s->ActionDate;
      LastVisitDate = s->LastVisitDate;
    }
  }
  TNumberedObject::Assign(source);
}

void TCustomerExInfo::SetCustomer(TCustomer* customer) {
  // Resetting to the pointer already held would free the customer still in use. With nil the old
  // customer goes, but ID and Caption stay.
  if (customer != FCustomer.get()) FCustomer.reset(customer);
  if (!customer) return;
  SetID(customer->ID());
  SetCaption(customer->GetFullName());
}

// Times of day are cut off, so a second visit on the same day does not give 1. State 1 wins over
// 2.
int TCustomerExInfo::GetDateState() const {
  if (Trunc(VisitDate) < Trunc(LastVisitDate)) return 1;
  if (Trunc(NextDate) < Trunc(Date())) return 2;
  return 0;
}

int TCustomerExInfoList::CountByDateState(int state) const {
  int n = 0;
  for (const TCustomerExInfo* row : *this)
    if (row->GetDateState() == state) ++n;
  return n;
}

// ---- ranking rows ----

void TCustomerRankingItem::Create() {
  TCustomer::Create();
  TotalTechSales = Currency();
  TotalItemSales = Currency();
  IntroduceCount = 0;
  VisitCount = 0;
  MinDate = 0;
  MaxDate = 0;
  TotalVisitCount = 0;
  TotalMaxDate = 0;
  TechSales = Currency();
  ItemSales = Currency();
  NamedSales = Currency();
}

void TCustomerRankingItem::Assign(const TNumberedObject* source) {
  // A plain TCustomer as source leaves the ranking figures unchanged.
  if (const auto* s = dynamic_cast<const TCustomerRankingItem*>(source)) {
    TotalTechSales = s->TotalTechSales;
    TotalItemSales = s->TotalItemSales;
    IntroduceCount = s->IntroduceCount;
    VisitCount = s->VisitCount;
    MinDate = s->MinDate;
    MaxDate = s->MaxDate;
    TotalVisitCount = s->TotalVisitCount;
    TotalMaxDate = s->TotalMaxDate;
    TechSales = s->TechSales;
    ItemSales = s->ItemSales;
    NamedSales = s->NamedSales;
  }
  TCustomer::Assign(source);
}

Currency TCustomerRankingItem::GetTotalSales() const { return TechSales + ItemSales; }

namespace {

Currency PerVisit(Currency amount, int visits) {
  return visits < 1 ? Currency() : amount / static_cast<double>(visits);
}

}  // namespace

Currency TCustomerRankingItem::GetAverageTechSales() const { return PerVisit(TechSales, VisitCount); }
Currency TCustomerRankingItem::GetAverageItemSales() const { return PerVisit(ItemSales, VisitCount); }
Currency TCustomerRankingItem::GetAverageSales() const { return PerVisit(GetTotalSales(), VisitCount); }

// N visits enclose N - 1 intervals: four visits from 1 to 31 March give 30 / 3 = 10 days.
float TCustomerRankingItem::GetAverageCycle() const {
  if (VisitCount < 2) return 0;
  const double days = static_cast<double>(Trunc(MaxDate - MinDate));
  return static_cast<float>(days / (VisitCount - 1));
}
