/*
 * Turns a reservation between its stored state, the minutes and staff of its visit types, and a
 * sales slip, and builds the slot column that the books share. The reserved menus drive the times:
 * SumMenuMinutes spreads them over the visit types, and CalcMinutes adds up the enabled ones into
 * Minutes. PutMinutesIntoVisitTypes goes the other way, from a total to the visit types. Staff,
 * menus and groups are held as plain pointers into other lists, while the customer, visit types
 * and work slip belong to the reservation itself.
 */
#include "frontdesk/reserve/VesmarReserveClasses.h"

#include "core/model/CustomerClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"

#include <algorithm>
#include <cmath>

namespace {

// TDateTime counts in days, so a millisecond is one part in 24 * 60 * 60 * 1000.
constexpr double ReserveOneMs = 1.0 / 86400000.0;

template <class T>
T* ReserveGlobalList() {
  // Each element type has its own static list, built on the first call and destroyed at program
  // end. A second global of the same type would point to the same list, not to a new one.
  static T list(true);
  return &list;
}

// Copies what a reservation keeps of a visit type.
void ReserveCopyVisitType(TVesmarSlipVisitType* to, const TVesmarSlipVisitType* from) {
  // The ID is not copied: the caller has already paired the two visit types by it.
  to->SetEnabled(from->GetEnabled());
  to->Staff = from->Staff;
  to->NamedStaff = from->NamedStaff;
  to->Nominated = from->Nominated;
  to->Minutes = from->Minutes;
  to->Tag = from->Tag;
  to->Data = from->Data;
}

}  // namespace

TReserveTimeList* ReserveTimes = ReserveGlobalList<TReserveTimeList>();
TReserveItemList* DayReserves = ReserveGlobalList<TReserveItemList>();
TReservePermissionList* ReservePermissions = ReserveGlobalList<TReservePermissionList>();
TReserveGroupList* ReserveGroups = ReserveGlobalList<TReserveGroupList>();

void ClearReserveDayLists() {
  ReserveGroups->Clear();
  DayReserves->Clear();
}

QString GetReserveStatusCaption(int status) {
  switch (status) {
    case 0:
      return QStringLiteral("予約中");
    case 1:
      return QStringLiteral("来店済");
    default:
      return QString();
  }
}

// ---- TReserveItem ----

TReserveItem::~TReserveItem() = default;

void TReserveItem::Create() {
  TNumberedObject::Create();
  FCustomer = TCustomer::New();
  // ID 0 means that no customer is chosen yet. The reservation dialog treats a negative ID as a
  // new customer and a positive one as registered.
  FCustomer->SetID(0);
  FCustomer->Sexuality = Environment ? Environment->Customer.DefaultSexuality : 1;
  FVisitTypes = TVesmarSlipVisitTypeList::CreateFrom(VisitTypeList);
  // The list only refers to the menus, which belong to the master lists.
  FMenus = std::make_unique<TVesmarMenuList>(false);
  Date = ::Date();
  FTime = ::Time();
  Status = 0;
  Minutes = 0;
  AcceptDate = ::Date();
  Group = nullptr;
  Staff = nullptr;
  NamedStaff = nullptr;
  AcceptStaff = nullptr;
  Memo.clear();
  SourceSlipID = -1;
  LastSlipsLoaded = false;
  HistoryLoaded = false;
  FWorkSlip = TVesmarSlip::New();
  Placed = true;
  PlaceMessage.clear();
}

void TReserveItem::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TReserveItem*>(source); s && s != this) {
    Minutes = s->Minutes;
    AcceptStaff = s->AcceptStaff;
    AssignCustomer(s->Customer());
    FTime = s->FTime;
    Date = s->Date;
    Status = s->Status;
    FMenus->AssignRefs(s->Menus());
    AcceptDate = s->AcceptDate;
    // Visit types are paired by ID. One that the source lacks keeps its present values, and one
    // that only the source has is passed over.
    for (TVesmarSlipVisitType* vt : *FVisitTypes)
      if (TVesmarSlipVisitType* from = s->VisitTypes()->FindByID(vt->ID())) ReserveCopyVisitType(vt, from);
    Group = s->Group;
    NamedStaff = s->NamedStaff;
    Memo = s->Memo;
    Staff = s->Staff;
    SourceSlipID = s->SourceSlipID;
    LastSlipsLoaded = false;
    HistoryLoaded = false;
    Placed = s->Placed;
    PlaceMessage = s->PlaceMessage;
  }
  TNumberedObject::Assign(source);
}

QString TReserveItem::GetCaption() const {
  QString text = FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\""), Date) + QStringLiteral(" の") +
                 FormatDateTime(QStringLiteral("hh\"時\"nn\"分\""), FTime) + QStringLiteral("から予約（") +
                 QString::number(Minutes) + QStringLiteral("分間）");
  if (FCustomer) text += FCustomer->GetFullName() + QStringLiteral(" 様 ");
  return text;
}

void TReserveItem::SetTime(TDateTime value) {
  int h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(value, h, m, s, ms);
  // The day part stays and the time is rebuilt from whole minutes: 10:30:45 becomes 630 / 1440 =
  // 0.4375, which is 10:30 exactly.
  FTime = std::floor(value) + (h * 60 + m) / 1440.0;
}

// The copy is finished before the old customer is released, so the reservation's own customer may
// be passed in. Pointers taken earlier from Customer() are invalid afterwards.
void TReserveItem::AssignCustomer(const TCustomer* customer) {
  auto copy = TCustomer::New();
  if (customer) copy->Assign(customer);
  else copy->SetID(0);
  FCustomer = std::move(copy);
}

// Overwrites the minutes of disabled visit types too, and so any typed by hand. Menus of 40 and 20
// minutes under one visit type and 30 under another give 60 and 30, returned as 90. A menu without
// a category or visit type counts nowhere. Minutes itself changes only with CalcMinutes.
int TReserveItem::SumMenuMinutes() {
  for (TVesmarSlipVisitType* vt : *FVisitTypes) vt->Minutes = 0;
  for (TVesmarMenuItem* menu : *FMenus) {
    TVesmarCategory* category = menu->Category();
    if (!category || !category->VisitType) continue;
    if (TVesmarSlipVisitType* vt = FVisitTypes->FindByID(category->VisitType->ID())) vt->Minutes += menu->Minutes;
  }
  int sum = 0;
  for (TVesmarSlipVisitType* vt : *FVisitTypes) sum += vt->Minutes;
  return sum;
}

int TReserveItem::CalcMinutes() {
  int sum = 0;
  for (TVesmarSlipVisitType* vt : *FVisitTypes)
    if (vt->GetEnabled()) sum += vt->Minutes;
  Minutes = sum;
  return sum;
}

// With Minutes 90 and two enabled visit types of 60 and 40, the first becomes 90 - 40 = 50. If the
// others already hold 100, it becomes 0, not -10. With none enabled and several present, nothing
// changes.
void TReserveItem::PutMinutesIntoVisitTypes() {
  TVesmarSlipVisitType* target = nullptr;
  int enabled = 0;
  int others = 0;
  for (TVesmarSlipVisitType* vt : *FVisitTypes) {
    if (!vt->GetEnabled()) continue;
    if (++enabled == 1) target = vt;
    else others += vt->Minutes;
  }
  if (!target) {
    if (FVisitTypes->Count() != 1) return;
    target = FVisitTypes->GetItem(0);
  }
  target->Minutes = enabled > 1 ? std::max(0, Minutes - others) : Minutes;
}

void TReserveItem::ClearVisitTypes() {
  for (TVesmarSlipVisitType* vt : *FVisitTypes) {
    vt->SetEnabled(false);
    vt->Staff = nullptr;
    vt->Nominated = false;
    vt->NamedStaff = nullptr;
    vt->Minutes = 0;
  }
}

TStaff* TReserveItem::GetFirstStaff() const {
  for (TVesmarSlipVisitType* vt : *FVisitTypes)
    if (vt->GetEnabled() && vt->Staff) return vt->Staff;
  return nullptr;
}

TVesmarSlipVisitType* TReserveItem::GetFirstVisitType() const {
  for (TVesmarSlipVisitType* vt : *FVisitTypes)
    if (vt->GetEnabled()) return vt;
  // Falls back to a disabled visit type, so null comes back only when the list is empty.
  return FVisitTypes->Count() > 0 ? FVisitTypes->GetItem(0) : nullptr;
}

QString TReserveItem::GetCategoriesText() const {
  QStringList captions;
  QList<int> seen;
  for (TVesmarMenuItem* menu : *FMenus) {
    TVesmarCategory* category = menu->Category();
    // Categories are told apart by ID and keep the order of the menus: categories 3, 1, 3 give the
    // captions of 3 and 1.
    if (!category || seen.contains(category->ID())) continue;
    seen.append(category->ID());
    captions.append(category->GetCaption());
  }
  return captions.join(u' ');
}

void TReserveItem::ApplyHeadToSlip(TVesmarSlip* slip) const {
  slip->SetDate(Date);
  slip->AssignCustomer(FCustomer.get());
  // Adds one line per menu and removes none first, so lines already on the slip stay.
  for (TVesmarMenuItem* menu : *FMenus) slip->Techs()->AddMenu(menu);
  // The visit came by this reservation.
  slip->IsReserved = true;
  // Without a positive ID the reservation has no number to name, and the slip's ReserveID is left
  // as it was.
  if (ID() > 0) slip->ReserveID = ID();
}

void TReserveItem::ApplyToSlip(TVesmarSlip* slip) const {
  if (!slip) return;
  ApplyHeadToSlip(slip);
  for (TVesmarSlipVisitType* vt : *FVisitTypes) {
    TVesmarSlipVisitType* target = slip->VisitTypes()->FindByID(vt->ID());
    if (!target) continue;
    target->SetEnabled(vt->GetEnabled());
    // The booked staff member and the booked nomination stand as the reservation says them;
    // where it names nobody, the slip keeps the staff its previous visit handed over.
    if (vt->Staff) {
      target->SetStaff(vt->Staff);
      target->SetNominatedStaff(vt->Nominated ? vt->NamedStaff : nullptr);
    }
    target->Minutes = vt->Minutes;
  }
  slip->Memo = Memo;
  // Comes last, when the menu lines and the staff are both on the slip.
  if (Environment && Environment->StaffDistribution.Enabled) slip->ApplyMainStaffToLines();
}

// The loop stops at the first visit type that Staff serves, so a staff member of several gets one
// only. Without Staff the slip's visit types stay untouched. Minutes are not carried over.
void TReserveItem::ApplyToSlipByStaff(TVesmarSlip* slip) const {
  if (!slip) return;
  ApplyHeadToSlip(slip);
  if (Staff) {
    for (TVesmarSlipVisitType* target : *slip->VisitTypes()) {
      if (!Staff->VisitTypes()->FindByID(target->ID())) continue;
      target->SetEnabled(true);
      target->SetStaff(Staff);
      target->SetNominatedStaff(NamedStaff);
      break;
    }
  }
  slip->Memo = Memo;
}

int CompareReserveTime(const TReserveItem* a, const TReserveItem* b) {
  // Only times of day count, so reservations of different dates can compare equal. The tolerance
  // absorbs rounding between fractions of a day reached by different sums.
  const double d = TimeOf(a->Time()) - TimeOf(b->Time());
  if (std::fabs(d) <= ReserveOneMs) return 0;
  return d < 0 ? -1 : 1;
}

void TReserveItemList::SortByTime() {
  Sort([](const TNumberedObject* a, const TNumberedObject* b) {
    return CompareReserveTime(static_cast<const TReserveItem*>(a), static_cast<const TReserveItem*>(b));
  });
}

// ---- slots, columns, groups ----

void TReserveTime::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TReserveTime*>(source)) FTime = s->FTime;
  TNumberedObject::Assign(source);
}

void TReserveTime::SetTime(TDateTime value) {
  FTime = value;
  // 09:40 gets ID 940 and midnight 0, so a slot can be looked up by its clock time.
  SetID(GetHour() * 100 + GetMinute());
}

int TReserveTime::GetHour() const { return HourOf(FTime); }
int TReserveTime::GetMinute() const { return MinuteOf(FTime); }

QString TReserveTime::GetCaption() const {
  return FormatDateTime(GetMinute() == 0 ? QStringLiteral("hh\"時\"nn\"分\"") : QStringLiteral("nn\"分\""), FTime);
}

void TReservePermission::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TReservePermission*>(source)) {
    Staff = s->Staff;
    MaxCount = s->MaxCount;
    ShiftKind = s->ShiftKind;
  }
  TNumberedObject::Assign(source);
}

TReservePermission* TReservePermissionList::FindByStaff(const TStaff* staff) const {
  if (!staff) return nullptr;
  for (TReservePermission* p : *this)
    if (p->Staff && p->Staff->ID() == staff->ID()) return p;
  return nullptr;
}

void TReserveGroup::Create() {
  TNumberedObject::Create();
  FStaffs = std::make_unique<TStaffList>(false);
}

void TReserveGroup::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TReserveGroup*>(source); s && s != this) FStaffs->AssignRefs(s->Staffs());
  TNumberedObject::Assign(source);
}

bool TReserveGroup::HasStaff(const TStaff* staff) const { return staff && ContainsStaffID(staff->ID()); }

bool TReserveGroup::ContainsStaffID(int staffID) const { return FStaffs->FindByID(staffID) != nullptr; }

QString TReserveGroup::GetStaffNames() const {
  QString text;
  for (TStaff* staff : *FStaffs) text += staff->GetFullName() + u' ';
  return text;
}

int BuildReserveTimes(int span, TDateTime start, TDateTime end) {
  ReserveTimes->Clear();
  ReserveTimes->Span = span;
  // Whole minutes of the day, so a long column of slots never drifts off the minute.
  double minutes = std::round(start * 1440.0 * 60000.0) / 60000.0;
  const double endMinutes = end * 1440.0;
  do {
    auto slot = TReserveTime::New();
    slot->SetTime(minutes / 1440.0);
    ReserveTimes->AddItem(slot.release(), false);
    minutes += span;
  } while (span > 0 && minutes < endMinutes - 1.0 / 60000.0);
  // From 9:00 to 10:30 with span 30 the minutes run 540, 570, 600 and stop at 630, which gives 3
  // slots. The margin of one millisecond in the loop test prevents a fourth when the end lies a
  // hair above 630.
  return ReserveTimes->Count();
}
