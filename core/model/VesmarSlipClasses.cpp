#include "core/model/VesmarSlipClasses.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// The [Slip] and [StaffDistribution] settings the slip reads, with their defaults while no
// settings object exists.
struct TSlipSettings {
  int LockType = 0;
  int TimeLockType = 0;
  int LockHours = 24;
  int LockDays = 1;
  TDateTime LockTime = 0.5;  // 12:00:00
  int CompletedType = 1;
  TIntSet CompletedCheckSections;
  int CustomerTypeOfShopCustomer = 1;
  QString GiftCaption = QStringLiteral("商品券");
  QString GiftShortCaption = QStringLiteral("券");
  int ApplyMainStaffToFirst = 0;
  int TaxType = 1;
  int FractionType = 0;
  int RoundType = 0;
};

TSlipSettings SlipSettings() {
  TSlipSettings s;
  if (!Environment) return s;
  const TSlipEnv& e = Environment->Slip;
  s.LockType = e.LockType;
  s.TimeLockType = e.TimeLockType;
  s.LockHours = e.LockHours;
  s.LockDays = e.LockDays;
  s.LockTime = e.LockTime;
  s.CompletedType = e.CompletedType;
  s.CompletedCheckSections = e.CompletedCheckSections;
  s.CustomerTypeOfShopCustomer = e.CustomerTypeOfShopCustomer;
  s.GiftCaption = e.GiftCaption;
  s.GiftShortCaption = e.GiftShortCaption;
  s.ApplyMainStaffToFirst = Environment->StaffDistribution.ApplyMainStaffToFirst;
  s.TaxType = Environment->TaxType;
  s.FractionType = Environment->FractionType;
  s.RoundType = Environment->RoundType;
  return s;
}

int TaxTypeOfDate(TDateTime date) { return Environment ? Environment->GetTaxTypeOfDate(date) : 1; }

// The moment has come: compared to the millisecond, so a lock due "at 13:00" holds at 13:00
// whatever the last binary digits of the two sums are.
bool ReachedMoment(TDateTime now, TDateTime moment) { return Round((now - moment) * MSecsPerDay) >= 0; }

QString BoolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

// ---- free routines ---------------------------------------------------------------------------

QString GetSlipStatusName(int status) {
  static const char16_t* const kNames[] = {u"来店処理中", u"施術待ち", u"施術中",
                                           u"清算済",     u"編集中",   u"完了"};
  if (status >= 0 && status <= 5) return QString::fromUtf16(kNames[status]);
  return QStringLiteral("？");
}

QString GetPayMethodName(int method, bool longForm) {
  switch (method) {
    case 0:
      return QStringLiteral("現金");
    case 1:
      return longForm ? QStringLiteral("クレジットカード") : QStringLiteral("カード");
    default:
      return QString();
  }
}

int FillPayMethodNames(TStringList* strings) {
  if (!strings) return 0;
  strings->Clear();
  for (int method = 0; method <= 1; ++method)
    strings->AddObject(GetPayMethodName(method, true),
                       reinterpret_cast<TObject*>(static_cast<std::intptr_t>(method)));
  return strings->Count();
}

// ---- creation --------------------------------------------------------------------------------

TVesmarSlip::~TVesmarSlip() {
  OnStatusChange = nullptr;
  // In the order the parts refer to each other: claims and the reservation first, the
  // lines (which the visit types read) before the visit types, the customer last.
  FClaims.reset();
  FReservationOwner.reset();
  FReservation = nullptr;
  FLargeCategoryCounts.reset();
  FTechDetail.reset();
  FHistories.reset();
  FWorks.reset();
  FApproaches.reset();
  FTechs.reset();
  FItems.reset();
  FVisitTypes.reset();
  FCustomer.reset();
}

void TVesmarSlip::Create() {
  TNumberedObject::Create();
  const TSlipSettings s = SlipSettings();
  ChangeID(-1);
  const TDateTime now = Now();
  const TDateTime today = ::Date();

  FCustomer = TCustomer::New();
  if (ShopCustomer) FCustomer->Assign(ShopCustomer);
  Date = today;
  FTechs = std::make_unique<TVesmarSlipItemList>();
  FTechs->Slip = this;
  FItems = std::make_unique<TVesmarSlipItemList>();
  FItems->Slip = this;
  Memo.clear();
  // The arrival and leaving times carry their day, as the editor's time boxes and the pay
  // dialog write them: a stored slip and its change log show when, not only what time.
  InTime = now;
  OutTime = now;
  FVisitTypes = std::make_unique<TVesmarSlipVisitTypeList>();
  FVisitTypes->Slip = this;
  FVisitTypes->AddFrom(ShopVisitTypeList);
  PayMethod = 0;
  Shop = CurrentShop;
  FStatus = 0;
  OnStatusChange = nullptr;
  UpdateCount = 0;
  ReceivedMoney = Currency();
  FApproaches = std::make_unique<TVesmarApproachList>();
  FWorks = std::make_unique<TVesmarStaffWorkList>(WorkList);
  SlipStaff = nullptr;
  AutoCalc = true;
  TotalSalesWithoutTax = Tax = TotalSalesWithTax = TechSalesWithoutTax = ItemSalesWithoutTax = Currency();
  IsLastSlip = false;
  LastLoaded = false;
  Completed = false;
  Reason = nullptr;
  Generation = nullptr;
  HistoryLoaded = false;
  FHistories = std::make_unique<TVesmarSlipList>(true);
  IsLocked = false;
  SummaryLoaded = false;
  CashSales = CardSales = Currency();
  TaxRate = GetConsumptionTaxRate(today);
  TaxType = static_cast<uint8_t>(TaxTypeOfDate(today));
  FractionType = static_cast<uint8_t>(s.FractionType);
  RoundType = static_cast<uint8_t>(s.RoundType);
  FTechDetail = TVesmarTechDetail::New();
  if (TechDetailMaster) FTechDetail->AssignCategories(TechDetailMaster);
  IsNewCustomer = false;
  CustomerCaption.clear();
  KeepLabel.clear();
  IsReserved = false;
  EndTime = now;
  StartTime = now;
  FLargeCategoryCounts = std::make_unique<TValueLine>(TechLargeCategoryList, false);
  CustomerRank = nullptr;
  TechCount = 0;
  ItemCount = 0;
  EditMemo.clear();
  FReservationOwner.reset();
  FReservation = nullptr;
  FClaims = std::make_unique<TVesmarClaimItemList>(true);
  SpecialOff = Currency();
  CompletedSections.fill(false);

  if (FVisitTypes->Count() == 1) FVisitTypes->GetItem(0)->SetEnabled(true);
  if (FVisitTypes->Count() > 0)
    FVisitTypes->GetItem(0)->CustomerType =
        CustomerTypeList ? CustomerTypeList->FindByID(s.CustomerTypeOfShopCustomer) : nullptr;
}

// ---- customer --------------------------------------------------------------------------------

void TVesmarSlip::SetCustomer(std::unique_ptr<TCustomer> customer) { FCustomer = std::move(customer); }

void TVesmarSlip::AssignCustomer(const TCustomer* customer) {
  if (!customer) {
    FCustomer.reset();
    return;
  }
  if (customer == FCustomer.get()) return;
  auto copy = TCustomer::New();
  copy->Assign(customer);
  FCustomer = std::move(copy);
}

QString TVesmarSlip::GetCustomerName() const {
  if (!FCustomer) return QString();
  if (FCustomer->IsShopCustomer() && !CustomerCaption.isEmpty()) return CustomerCaption;
  return FCustomer->GetFullName();
}

void TVesmarSlip::SetCustomerCaption(const QString& text) {
  if (FCustomer && FCustomer->IsShopCustomer()) CustomerCaption = text;
}

QString TVesmarSlip::GetDateCustomerKey() const {
  QString key = FormatDateTime(QStringLiteral("yyyymmdd"), Date);
  if (FCustomer && FCustomer->ID() >= 1) return key + IntToStr(FCustomer->ID());
  return key + FormatDateTime(QStringLiteral("hhnnss"), InTime);
}

void TVesmarSlip::TakeCustomerAttributes() {
  if (!FCustomer) return;
  Generation = FCustomer->Generation;
  CustomerRank = FCustomer->Rank;
  if (IsNewCustomer) Reason = FCustomer->Reason;
  if (!IsLastSlip) FCustomer->BuildBirthdayNotices(Date);
}

TCustomerType* TVesmarSlip::GetCustomerType() const {
  TCustomerType* best = nullptr;
  for (TVesmarSlipVisitType* visitType : *FVisitTypes)
    if (visitType->CustomerType && (!best || visitType->CustomerType->ID() > best->ID()))
      best = visitType->CustomerType;
  if (best) return best;
  return CustomerTypeList && CustomerTypeList->Count() > 0 ? CustomerTypeList->GetItem(0) : nullptr;
}

bool TVesmarSlip::UpdateIsNewCustomer() {
  IsNewCustomer = true;
  for (TVesmarSlipVisitType* visitType : *FVisitTypes)
    if (visitType->CustomerType && visitType->CustomerType->ID() > 1) IsNewCustomer = false;
  return IsNewCustomer;
}

QString TVesmarSlip::GetCaption() const {
  QString s = FID < 0 ? QStringLiteral("新規伝票") : QStringLiteral("伝票 No.") + IntToStr(FID);
  if (FCustomer)
    s += FCustomer->IsShopCustomer() ? QStringLiteral(" 店舗客") : u' ' + FCustomer->GetDisplayName(dnAuto);
  return s;
}

// ---- date, status, lock ----------------------------------------------------------------------

void TVesmarSlip::SetDate(TDateTime date) {
  Date = date;
  TaxType = static_cast<uint8_t>(TaxTypeOfDate(date));
  TaxRate = GetConsumptionTaxRate(date);
}

void TVesmarSlip::SetStatus(int status) {
  const uint8_t value = static_cast<uint8_t>(status);
  if (value == FStatus) return;
  FStatus = value;
  if (value == 2) {
    StartTime = Now();
    EndTime = StartTime;
  }
  if (OnStatusChange) OnStatusChange(this);
}

bool TVesmarSlip::UpdateLocked(bool store) {
  bool locked = false;
  if (IsSettled()) {
    const TSlipSettings s = SlipSettings();
    switch (s.LockType) {
      case 1:
        locked = IsLocked;
        break;
      case 2: {
        const TDateTime now = Now();
        switch (s.TimeLockType) {
          case 0:
            locked = CompareDate(Date, now) < 0;
            break;
          case 1:
            locked = ReachedMoment(now, DateOf(Date) + s.LockHours / 24.0);
            break;
          case 2:
            locked = CompareDate(now, DateOf(Date) + s.LockDays) >= 0;
            break;
          case 3:
            locked = ReachedMoment(now, DateOf(Date) + 1 + TimeOf(s.LockTime));
            break;
          default:
            locked = false;  // no defined rule: not locked
            break;
        }
        break;
      }
      case 3:
        // The setting for shops that lock their slips once the data has gone out: every
        // settled slip is locked.
        locked = true;
        break;
      default:
        locked = false;
        break;
    }
  }
  if (store) IsLocked = locked;
  return locked;
}

TDateTime TVesmarSlip::GetStayTime() const { return TimeOf(OutTime) - TimeOf(InTime); }
TDateTime TVesmarSlip::GetWaitingTime() const { return TimeOf(StartTime) - TimeOf(InTime); }
TDateTime TVesmarSlip::GetServiceTime() const { return TimeOf(OutTime) - TimeOf(StartTime); }

// ---- money -----------------------------------------------------------------------------------

Currency TVesmarSlip::GetSales(int kind) const {
  if (kind == 6) return FTechs->GetAmountTotal() + FItems->GetAmountTotal();
  if (kind == 7) return FTechs->GetDiscountTotal() + FItems->GetDiscountTotal();
  if (!AutoCalc) {
    switch (kind) {
      case 1:
        return TotalSalesWithoutTax;
      case 2:
        return Tax;
      case 3:
        return TotalSalesWithTax;
      case 4:
        return TechSalesWithoutTax;
      case 5:
        return ItemSalesWithoutTax;
      default:
        return Currency();
    }
  }
  if (kind < 1 || kind > 5) return Currency();
  const bool inclusive = TaxType == 2;
  const Currency t4 = inclusive ? FTechs->GetTotal() : FTechs->GetNetTotal();
  if (kind == 4) return t4;
  const Currency t5 = inclusive ? FItems->GetTotal() : FItems->GetNetTotal();
  if (kind == 5) return t5;
  const Currency sales = t4 + t5;
  if (kind == 1) return sales;
  if (inclusive) {
    const Currency total = RoundAmount(RoundType, sales);
    if (kind == 3) return total;
    const long double without = total.ToExtended() / (1.0L + TaxRate);
    return total - Currency(static_cast<long long>(Round(without)));
  }
  // Exclusive: the tax by the slip's fraction type, by magnitude.
  const double x = static_cast<double>(sales.ToExtended() * static_cast<long double>(TaxRate));
  const double s = x >= 0 ? 1.0 : -1.0;
  double tax;
  switch (FractionType) {
    case 0:
      tax = s * std::trunc(std::fabs(x) + 1e-9);
      break;
    case 1:
      tax = s * static_cast<double>(Round(std::fabs(x) + 1e-9));
      break;
    case 2:
      tax = s * std::ceil(std::fabs(x));
      break;
    default:
      tax = 0;  // no defined rule
      break;
  }
  const Currency taxAmount(static_cast<long long>(tax));
  if (kind == 2) return taxAmount;
  return RoundAmount(RoundType, sales + taxAmount);
}

Currency TVesmarSlip::GetSalesWithoutTax(int kind) const {
  if (TaxType != 2) return GetSales(kind);
  if (kind == 1) return GetSales(3) - GetSales(2);
  if (kind == 4 || kind == 5) return GetSales(kind) / (1.0 + TaxRate);
  return GetSales(kind);
}

void TVesmarSlip::SetSales(int kind, Currency amount) {
  if (AutoCalc) {
    if (kind == 3 && TaxType == 2) TotalSalesWithTax = amount;
    return;
  }
  switch (kind) {
    case 1:
      TotalSalesWithoutTax = amount;
      break;
    case 2:
      Tax = amount;
      break;
    case 3:
      TotalSalesWithTax = amount;
      break;
    case 4:
      TechSalesWithoutTax = amount;
      break;
    case 5:
      ItemSalesWithoutTax = amount;
      break;
    default:
      break;
  }
}

QString TVesmarSlip::GetPayMethodText() const {
  const Currency zero;
  QString text;
  if (CashSales > zero && CardSales > zero)
    text = QStringLiteral("現/カ");
  else if (CashSales > zero)
    text = QStringLiteral("現金");
  else if (CardSales > zero)
    text = QStringLiteral("カード");
  if (SpecialOff > zero) {
    const TSlipSettings s = SlipSettings();
    text = text.isEmpty() ? s.GiftCaption : text + u'/' + s.GiftShortCaption;
  }
  return text;
}

bool TVesmarSlip::CheckPayment(bool adjust) {
  const Currency total = GetSales(3);
  const bool balanced = total == SpecialOff + CashSales + CardSales;
  if (!balanced && adjust) {
    // The adjusted payment takes the rest, but never crosses zero against the total's sign:
    // when the other payments already cover the total, it stays at 0 and the slip stays
    // unbalanced, so the next check still reports it.
    auto clamp = [total](Currency value) {
      const Currency zero;
      if (total >= zero) return std::max(value, zero);
      return std::min(value, zero);
    };
    if (PayMethod == 0) {
      CashSales = clamp(total - SpecialOff);
      CardSales = Currency();
    } else {
      CardSales = clamp(total - SpecialOff - CashSales);
    }
  }
  return balanced;
}

// ---- lines, visit types, completion ----------------------------------------------------------

bool TVesmarSlip::HasTechs() {
  if (SummaryLoaded) return TechCount > 0;
  TechCount = FTechs->Count();
  return TechCount > 0;
}

bool TVesmarSlip::HasItems() {
  if (SummaryLoaded) return ItemCount > 0;
  ItemCount = FItems->Count();
  return ItemCount > 0;
}

namespace {
int CountInLargeCategory(const TVesmarSlipItemList* lines, int largeCategoryID) {
  int n = 0;
  for (TVesmarSlipItem* line : *lines)
    if (line->Category() && line->Category()->LargeCategory &&
        line->Category()->LargeCategory->ID() == largeCategoryID)
      ++n;
  return n;
}
}  // namespace

int TVesmarSlip::CountTechsInLargeCategory(int largeCategoryID) const {
  return CountInLargeCategory(FTechs.get(), largeCategoryID);
}

int TVesmarSlip::CountItemsInLargeCategory(int largeCategoryID) const {
  return CountInLargeCategory(FItems.get(), largeCategoryID);
}

void TVesmarSlip::CountTechsByLargeCategory() {
  FLargeCategoryCounts->Clear();
  for (TVesmarSlipItem* line : *FTechs) {
    if (!line->Category()) continue;
    if (TValueTableElement* element = FLargeCategoryCounts->GetElement(line->Category()->LargeCategory))
      element->Value += 1;
  }
}

bool TVesmarSlip::IsClaim() const {
  for (TVesmarSlipVisitType* visitType : *FVisitTypes)
    if (visitType->IsClaim) return true;
  return false;
}

TVesmarSlipVisitType* TVesmarSlip::GetFirstEnabledVisitType() const {
  for (TVesmarSlipVisitType* visitType : *FVisitTypes)
    if (visitType->GetEnabled()) return visitType;
  return nullptr;
}

TVesmarSlip* TVesmarSlip::GetLastVisitSlip() const {
  TVesmarSlip* last = nullptr;
  for (TVesmarSlipVisitType* visitType : *FVisitTypes)
    if (TVesmarSlip* previous = visitType->PreviousSlip(); previous && (!last || previous->Date > last->Date))
      last = previous;
  return last;
}

bool TVesmarSlip::IsSectionCompleted(int section) {
  bool done = false;
  if (SummaryLoaded) {
    done = section >= 0 && section <= 5 && CompletedSections[static_cast<size_t>(section)];
  } else {
    auto enabledAll = [this](const std::function<bool(const TVesmarSlipVisitType*)>& test) {
      bool any = false;
      for (TVesmarSlipVisitType* visitType : *FVisitTypes) {
        if (!visitType->GetEnabled()) continue;
        any = true;
        if (!test(visitType)) return false;
      }
      return any;
    };
    switch (section) {
      case 0:
        done = FCustomer != nullptr;
        break;
      case 1:
        done = enabledAll([](const TVesmarSlipVisitType* v) { return v->Staff != nullptr; });
        break;
      case 2:
        done = !FTechs->IsEmpty() || !FItems->IsEmpty();
        break;
      case 3:
        for (TVesmarApproachItem* approach : *FApproaches)
          if (approach->Staff) done = true;
        break;
      case 4:
        for (TVesmarStaffWork* work : *FWorks)
          if (work->Staff) done = true;
        break;
      case 5:
        done =
            enabledAll([this](const TVesmarSlipVisitType* v) { return CompareDate(v->NextDate, Date) > 0; });
        break;
      default:
        done = false;
        break;
    }
    if (section >= 0 && section <= 5) CompletedSections[static_cast<size_t>(section)] = done;
  }
  if ((section == 2 || section == 3 || section == 4) && IsClaim()) done = true;
  return done;
}

bool TVesmarSlip::IsCompleted() {
  const TSlipSettings s = SlipSettings();
  if (s.CompletedType != 2) return Completed;
  for (int section = 0; section <= 5; ++section)
    if (s.CompletedCheckSections.Contains(section) && !IsSectionCompleted(section)) return false;
  return true;
}

int TVesmarSlip::LinkApproaches(int itemType, bool onlyUnlinked) {
  TVesmarSlipItemList* lines = itemType == 1 ? FItems.get() : FTechs.get();
  int linked = 0;
  for (TVesmarApproachItem* approach : *FApproaches) {
    TVesmarMenuItem* menu = approach->MenuItem;
    if (!menu || menu->ItemType != itemType) continue;
    if (onlyUnlinked && approach->Staff) continue;
    if (!menu->Category() || !menu->Category()->VisitType) continue;
    TVesmarSlipVisitType* visitType = FVisitTypes->FindByID(menu->Category()->VisitType->ID());
    if (!visitType || !visitType->Staff) continue;
    approach->Staff = visitType->Staff;
    ++linked;
    if (TVesmarSlipItem* line = lines->FindByID(menu->ID())) {
      approach->ApSales = line->GetNetAmount();
      if (itemType == 1) approach->ApCount = line->Count;
    }
  }
  return linked;
}

int TVesmarSlip::LinkTechApproaches(bool onlyUnlinked) { return LinkApproaches(0, onlyUnlinked); }
int TVesmarSlip::LinkItemApproaches(bool onlyUnlinked) { return LinkApproaches(1, onlyUnlinked); }

int TVesmarSlip::UpdateApproachSales() {
  int updated = 0;
  for (int itemType = 0; itemType <= 1; ++itemType) {
    TVesmarSlipItemList* lines = itemType == 1 ? FItems.get() : FTechs.get();
    for (TVesmarApproachItem* approach : *FApproaches) {
      if (!approach->MenuItem || approach->MenuItem->ItemType != itemType) continue;
      if (TVesmarSlipItem* line = lines->FindByID(approach->MenuItem->ID())) {
        approach->ApSales = line->GetNetAmount();
        approach->ApCount = line->Count;
        ++updated;
      }
    }
  }
  return updated;
}

void TVesmarSlip::ApplyMainStaffToLines() {
  const int mode = SlipSettings().ApplyMainStaffToFirst;
  const bool techs = mode == 1 || mode == 2;
  const bool items = mode == 1 || mode == 3;
  if (!techs && !items) return;
  for (TVesmarSlipVisitType* visitType : *FVisitTypes) {
    if (!visitType->GetEnabled() || !visitType->Staff) continue;
    auto apply = [visitType](TVesmarSlipItemList* lines) {
      for (TVesmarSlipItem* line : *lines)
        if (visitType->HasLine(line) && !line->Staffs.empty()) line->Staffs[0] = visitType->Staff;
    };
    if (techs) apply(FTechs.get());
    if (items) apply(FItems.get());
  }
}

int TVesmarSlip::AddSetMenu(const TVesmarSetMenu* setMenu) {
  if (!setMenu) return 0;
  int added = 0;
  for (TVesmarMenuItem* member : *setMenu->Menus()) {
    TVesmarSlipItemList* lines = member->ItemType == 1 ? FItems.get() : FTechs.get();
    TVesmarSlipItem* line = lines->GetItem(lines->AddMenu(member));
    // The member carries its regular price in Cost and its price inside the set in Price.
    const Currency regular = member->Cost;
    const Currency inSet = member->Price;
    if (regular >= inSet) {
      line->Price = regular;
      line->Off = regular - inSet;
    } else {
      line->Price = inSet;
      line->Off = Currency();
    }
    line->SetMenu = const_cast<TVesmarSetMenu*>(setMenu);
    ++added;
  }
  return added;
}

// ---- dump ------------------------------------------------------------------------------------

QString TVesmarSlip::GetDumpText() const {
  QString s = TNumberedObject::GetDumpText() + kCrLf;
  s += QStringLiteral("AutoCalc=") + BoolText(AutoCalc) + kCrLf;
  s += QStringLiteral("Customer=") + (FCustomer ? FCustomer->GetCaption() : QString()) + kCrLf;
  s += QStringLiteral("Shop=") + (Shop ? Shop->GetCaption() : QString()) + kCrLf;
  s += QStringLiteral("Date=") + FormatDateTime(QStringLiteral("yyyy/mm/dd"), Date) + kCrLf;
  s += QStringLiteral("InTime=") + FormatDateTime(QStringLiteral("hh:nn"), InTime) + kCrLf;
  s += QStringLiteral("OutTime=") + FormatDateTime(QStringLiteral("hh:nn"), OutTime) + kCrLf;
  s += QStringLiteral("PayMethod=") + GetPayMethodName(PayMethod, true) + kCrLf;
  s += QStringLiteral("Status=") + GetSlipStatusName(FStatus) + kCrLf;
  s += QStringLiteral("IsLastSlip=") + BoolText(IsLastSlip) + kCrLf;
  s += QStringLiteral("LastLoaded=") + BoolText(LastLoaded) + kCrLf;
  s += QStringLiteral("Reason=") + (Reason ? Reason->GetCaption() : QStringLiteral("nil")) + kCrLf;
  s +=
      QStringLiteral("Generation=") + (Generation ? Generation->GetCaption() : QStringLiteral("nil")) + kCrLf;
  s += QStringLiteral("CustomerRank=") + (CustomerRank ? CustomerRank->GetCaption() : QStringLiteral("nil")) +
       kCrLf;
  s += QStringLiteral("Completed=") + BoolText(Completed) + kCrLf;
  s += QStringLiteral("[Memo]") + kCrLf + Memo + QStringLiteral("[VisitTypes]") + kCrLf;
  for (TVesmarSlipVisitType* visitType : *FVisitTypes)
    s += visitType->GetCaption() + u'\t' +
         StringReplaceAll(visitType->GetDumpText(), kCrLf, QStringLiteral("\r\n\t")) + kCrLf;
  s += QStringLiteral("[Techs]") + kCrLf + FTechs->GetCaptionsText() + kCrLf;
  s += QStringLiteral("[Items]") + kCrLf + FItems->GetCaptionsText() + kCrLf;
  s += QStringLiteral("[Approach]") + kCrLf + FApproaches->GetCaptionsText() + kCrLf;
  s += QStringLiteral("[Works]") + kCrLf + FWorks->GetCaptionsText() + kCrLf;
  s += QStringLiteral("HistoryLoaded=") + BoolText(HistoryLoaded) + kCrLf;
  s += QStringLiteral("[Histories]") + kCrLf;
  for (TVesmarSlip* history : *FHistories) s += history->GetCaption() + kCrLf;
  if (FLargeCategoryCounts->Keys)
    for (TNumberedObject* key : *FLargeCategoryCounts->Keys)
      s += key->GetCaption() + u'[' + FormatFloat(QStringLiteral("0"), FLargeCategoryCounts->GetValue(key)) +
           u']' + kCrLf;
  return s;
}

// ---- TVesmarSlipList -------------------------------------------------------------------------

TVesmarSlip* TVesmarSlipList::FindByCustomerID(int customerID) const {
  for (TVesmarSlip* slip : *this)
    if (slip->Customer() && slip->Customer()->ID() == customerID) return slip;
  return nullptr;
}

TDateTime TVesmarSlipList::GetDateBound(int kind) const {
  TDateTime bound = kind == 1 ? ::Date() : 0;
  for (TVesmarSlip* slip : *this) {
    if (slip->IsClaim()) continue;
    if (kind == 1 ? slip->Date < bound : slip->Date > bound) bound = slip->Date;
  }
  return bound;
}

void TVesmarSlipList::SortByDate(bool descending) {
  Sort([descending](const TNumberedObject* a, const TNumberedObject* b) {
    const int c =
        CompareDate(static_cast<const TVesmarSlip*>(a)->Date, static_cast<const TVesmarSlip*>(b)->Date);
    return descending ? -c : c;
  });
}

void TVesmarSlipList::SetCurrent(TVesmarSlip* slip) {
  Bof = false;
  Eof = false;
  CurrentIndex = slip ? IndexOf(slip) : -1;
  Current = CurrentIndex >= 0 ? slip : nullptr;
}

void TVesmarSlipList::First() {
  Eof = false;
  if (!IsEmpty()) {
    CurrentIndex = 0;
    Current = GetItem(0);
  } else {
    Current = nullptr;
    Bof = true;
  }
}

void TVesmarSlipList::Last() {
  CurrentIndex = Count() - 1;
  Current = CurrentIndex >= 0 ? GetItem(CurrentIndex) : nullptr;
  Bof = false;
  Eof = Current == nullptr;
}

void TVesmarSlipList::Next() {
  Bof = false;
  Eof = false;
  if (CurrentIndex >= Count() - 1) {
    CurrentIndex = -1;
    Current = nullptr;
    Eof = true;
  } else {
    ++CurrentIndex;
    Current = GetItem(CurrentIndex);
  }
}

void TVesmarSlipList::Prior() {
  if (Eof) {
    Last();
    return;
  }
  Bof = false;
  Eof = false;
  if (CurrentIndex <= 0) {
    CurrentIndex = -1;
    Current = nullptr;
    Bof = true;
  } else {
    --CurrentIndex;
    Current = GetItem(CurrentIndex);
  }
}

void TVesmarSlipList::Changed() {
  // An emptied list has no current slip; neither has a list whose current slip was taken
  // out (the cursor must not keep a reference to a freed slip).
  if (IsEmpty() || (Current && IndexOf(Current) < 0)) {
    CurrentIndex = -1;
    Current = nullptr;
  }
  TTypedNumberedList::Changed();
}

// ---- program-wide slip state of the counter --------------------------------------------------

TVesmarSlipList* InShopSlipList = nullptr;
TVesmarSlipList* DoneSlipList = nullptr;
bool TakeOverPreviousVisit = true;
bool FrontNeedsReload = true;
int KnownInShopSerial = 0;
int KnownDoneSerial = 0;
int KnownReserveSerial = 0;

namespace {
struct TSlipCounterLists {
  TSlipCounterLists() {
    InShopSlipList = new TVesmarSlipList(true);
    DoneSlipList = new TVesmarSlipList(true);
  }
  ~TSlipCounterLists() {
    delete InShopSlipList;
    InShopSlipList = nullptr;
    delete DoneSlipList;
    DoneSlipList = nullptr;
  }
};
TSlipCounterLists gSlipCounterLists;
}  // namespace
