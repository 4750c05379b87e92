/*
 * Builds and copies the records for shops, staff members and the company, and owns the lists
 * through which they are reached. Lists made with true own their items and lists made with false
 * hold references, which governs how records are copied and in what order things are freed. One
 * static object creates the lists at program start and publishes them through plain global
 * pointers. The staff lists per visit type and the day record are built on first use, so
 * ShopVisitTypeList and CurrentShop have to be set before then.
 */
#include "core/model/ShopClasses.h"

#include "core/model/TaxRules.h"
#include "platform/rtl/StringList.h"

// ---- shops --------------------------------------------------------------------------------

TShop::~TShop() = default;

void TShop::Create() {
  THasAddressObject::Create();
  Company = nullptr;
  ShopType = 0;
  FActiveStaffList = std::make_unique<TStaffList>(false);
  FStaffList = std::make_unique<TStaffList>(false);
  FVisitTypes = std::make_unique<TVisitTypeList>(false);
  if (ShopVisitTypeList) FVisitTypes->AddRefsFrom(ShopVisitTypeList);
  FloorSpace = -1.0;
  Parking = -1;
  ShampooChairs = -1;
  CutChairs = -1;
  Location = nullptr;
  FOpenTerms = std::make_unique<TShopOpenTermList>(true);
  static const char* const kDays[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  // The ID is the weekday number with Sunday first: i = 0 gives 1 "SUN", i = 6 gives 7 "SAT".
  // TShopDailyData::Recalculate looks up the term by weekday, so the order of kDays must not
  // change.
  for (int i = 0; i < 7; ++i)
    FOpenTerms->AddItem(TShopOpenTerm::NewWithID(i + 1, QString::fromLatin1(kDays[i])).release(), false);
  FHolidays = std::make_unique<TShopHolidayList>(true);
  SalesWeightNormal = 1.0;
  SalesWeightHoliday = 2.0;
  EnabledPrepaid = false;
  EnabledCredit = false;
  PrimaryVisitTypeID = -1;
  TechMenus = nullptr;
  ItemMenus = nullptr;
}

// Staff and visit types are shared records, so their lists take references; opening terms and
// holidays belong to the shop and go through AssignItems. A source of another type skips the block
// but still reaches the base class.
void TShop::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TShop*>(source); s && s != this) {
    Company = s->Company;
    ShopType = s->ShopType;
    FActiveStaffList->AssignRefs(s->FActiveStaffList.get());
    FStaffList->AssignRefs(s->FStaffList.get());
    FVisitTypes->AssignRefs(s->FVisitTypes.get());
    FloorSpace = s->FloorSpace;
    Parking = s->Parking;
    ShampooChairs = s->ShampooChairs;
    CutChairs = s->CutChairs;
    Location = s->Location;
    FOpenTerms->AssignItems(s->FOpenTerms.get());
    FHolidays->AssignItems(s->FHolidays.get());
    SalesWeightNormal = s->SalesWeightNormal;
    SalesWeightHoliday = s->SalesWeightHoliday;
    EnabledCredit = s->EnabledCredit;
    EnabledPrepaid = s->EnabledPrepaid;
    PrimaryVisitTypeID = s->PrimaryVisitTypeID;
    TechMenus = s->TechMenus;
    ItemMenus = s->ItemMenus;
  }
  THasAddressObject::Assign(source);
}

bool TShop::HasSingleVisitType() const { return FVisitTypes->Count() == 1; }

// Matches by ID, not by pointer, so a copy of a visit type, such as an entry of
// TVisitTypeStaffList, matches as well as the master record. Nil gives false.
bool TShop::HasVisitType(const TNumberedObject* visitType) const {
  return visitType && FVisitTypes->FindByID(visitType->ID());
}

TVisitType* TShop::GetPrimaryVisitType() const {
  if (FVisitTypes->IsEmpty()) return nullptr;
  if (TVisitType* primary = FVisitTypes->FindByID(PrimaryVisitTypeID)) return primary;
  return FVisitTypes->First();
}

QString GetShopTypeName(int shopType) {
  switch (shopType) {
    case 0:
      return QStringLiteral("美容");
    case 1:
      return QStringLiteral("理容");
    case 2:
      return QStringLiteral("事務所");
    default:
      return QStringLiteral("不明");
  }
}

bool TShopList::HasPrepaidShop() const {
  for (TShop* shop : *this)
    if (shop->EnabledPrepaid) return true;
  return false;
}

// ---- staff --------------------------------------------------------------------------------

TStaff::~TStaff() = default;

void TStaff::Create() {
  THasAddressObject::Create();
  FShop = nullptr;
  FamilyName.clear();
  FirstName.clear();
  KanaFamilyName.clear();
  KanaFirstName.clear();
  Sexuality = 0;
  Rank = nullptr;
  Active = true;
  FVisitTypes = std::make_unique<TVisitTypeList>(false);
  Memo.clear();
  BloodType = 0;
  EnteredDate = 0;
  Birthday = 0;
  EmploymentType = 0;
  IsEverywhere = false;
  FWorkShops = std::make_unique<TShopList>(false);
  PrimaryVisitType = nullptr;
  FManagedShops = std::make_unique<TShopList>(false);
  FCaptainShops = std::make_unique<TShopList>(false);
  MyNumber.clear();
}

void TStaff::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TStaff*>(source); s && s != this) {
    FShop = s->FShop;  // a plain reference: the shops' lists are not touched
    FamilyName = s->FamilyName;
    FirstName = s->FirstName;
    KanaFamilyName = s->KanaFamilyName;
    KanaFirstName = s->KanaFirstName;
    Sexuality = s->Sexuality;
    Rank = s->Rank;
    Active = s->Active;
    FVisitTypes->AssignRefs(s->FVisitTypes.get());
    Memo = s->Memo;
    BloodType = s->BloodType;
    EnteredDate = s->EnteredDate;
    Birthday = s->Birthday;
    EmploymentType = s->EmploymentType;
    IsEverywhere = s->IsEverywhere;
    FWorkShops->AssignRefs(s->FWorkShops.get());
    PrimaryVisitType = s->PrimaryVisitType;
    FManagedShops->AssignRefs(s->FManagedShops.get());
    FCaptainShops->AssignRefs(s->FCaptainShops.get());
    MyNumber = s->MyNumber;
  }
  THasAddressObject::Assign(source);
}

QString TStaff::GetFullName() const { return FamilyName + u' ' + FirstName; }

QString TStaff::GetKanaFullName() const { return KanaFamilyName + u' ' + KanaFirstName; }

// Leaving and joining both read Active, so it must have the same value on leaving as it had on
// joining, or the old shop's active list keeps a member that its StaffList has lost. Nil just
// leaves the old shop.
void TStaff::SetShop(TShop* shop) {
  if (FShop) {
    FShop->StaffList()->Extract(this);
    if (Active) FShop->ActiveStaffList()->Extract(this);
  }
  FShop = shop;
  if (FShop) {
    FShop->StaffList()->Add(this);
    if (Active) FShop->ActiveStaffList()->Add(this);
  }
}

bool TStaff::HasVisitType(const TNumberedObject* visitType) const {
  return visitType && FVisitTypes->FindByID(visitType->ID());
}

TVisitType* TStaff::GetFirstVisitType() const {
  return FVisitTypes->IsEmpty() ? nullptr : FVisitTypes->First();
}

int TStaff::GetAge() const { return ::GetAge(Birthday, Date()); }

QString TStaff::GetStarSign() const { return ::GetStarSign(Birthday); }

QString TStaff::GetZodiacSign() const { return ::GetZodiacSign(Birthday); }

QString TStaff::GetWorkShopsText() const {
  TStringList captions;
  for (TShop* shop : *FWorkShops)
    if (shop != FShop) captions.Add(shop->GetCaption());
  return captions.IsEmpty() ? QString() : captions.CommaText();
}

namespace {
// Takes a 64-bit difference so that int values far apart keep their order: -2147483648 minus 1
// stays negative here, where a 32-bit subtraction would overflow.
int ShopSign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
}  // namespace

int CompareStaff(const TNumberedObject* a, const TNumberedObject* b) {
  const auto* sa = static_cast<const TStaff*>(a);
  const auto* sb = static_cast<const TStaff*>(b);
  if (int c = ShopSign(int64_t{sa->SortIndex()} - sb->SortIndex())) return c;
  // Reached with equal SortIndex. Rank IDs 2 and 5 put the first member ahead; with the same rank,
  // or no rank on either side, the ID decides, so members with different IDs never compare as
  // equal.
  if (sa->Rank && sb->Rank) {
    if (int c = ShopSign(int64_t{sa->Rank->ID()} - sb->Rank->ID())) return c;
  } else if (sa->Rank || sb->Rank) {
    return sa->Rank ? -1 : 1;  // members without rank come after the ranked ones
  }
  return ShopSign(int64_t{sa->ID()} - sb->ID());
}

int CompareStaffByPlace(const TNumberedObject* a, const TNumberedObject* b) {
  const auto* sa = static_cast<const TStaff*>(a);
  const auto* sb = static_cast<const TStaff*>(b);
  if (sa->IsEverywhere != sb->IsEverywhere) return sa->IsEverywhere ? 1 : -1;
  return ShopSign(int64_t{sa->ID()} - sb->ID());
}

// ---- company ------------------------------------------------------------------------------

TCompany::~TCompany() = default;

void TCompany::Create() {
  THasAddressObject::Create();
  // Copies the global pointers, so the three lists have to be published before a company is
  // created; the TShopGlobals constructor keeps that order.
  Shops = ShopList;
  ActiveStaff = ActiveStaffList;
  AllStaff = AllStaffList;
  FHeadShop = TShop::New();
  FHeadShop->Company = this;
  FHeadShop->Address()->Assign(Address());
  FHeadShop->SetID(0);
}

// ---- staff per visit type -----------------------------------------------------------------

TVisitTypeStaffList::TVisitTypeStaffList(const TNumberedList* visitTypes)
    : FEntries(std::make_unique<TVisitTypeList>(true)), FAllStaff(std::make_unique<TStaffList>(false)) {
  // Called for its side effect: asking for the list makes the entry. The entry is copied from
  // VisitTypeList by ID, so a given visit type that VisitTypeList lacks gets none.
  if (visitTypes)
    for (TNumberedObject* visitType : *visitTypes) GetStaffList(visitType);
}

// Each entry owns its staff list (OwnsRelativeObject), so freeing the entries frees them.
TVisitTypeStaffList::~TVisitTypeStaffList() = default;

TStaffList* TVisitTypeStaffList::GetStaffList(const TNumberedObject* visitType) {
  if (!visitType) return FAllStaff.get();
  return GetStaffListByID(visitType->ID());
}

TStaffList* TVisitTypeStaffList::GetStaffListByID(int id) {
  if (id < 1) return FAllStaff.get();
  if (TVisitType* entry = FEntries->FindByID(id)) return static_cast<TStaffList*>(entry->RelativeObject());
  TVisitType* master = VisitTypeList ? VisitTypeList->FindByID(id) : nullptr;
  if (!master) return nullptr;
  // The staff list hangs on a copy, which leaves the master's own RelativeObject alone. It is
  // attached after Assign, so nothing copied from the master can replace it.
  std::unique_ptr<TVisitType> entry(static_cast<TVisitType*>(master->NewInstance()));
  entry->Assign(master);
  auto* staff = new TStaffList(false);
  entry->SetRelativeObject(staff);
  entry->OwnsRelativeObject = true;
  FEntries->AddItem(entry.release(), false);
  return staff;
}

// The result tells whether a visit-type list was found, not whether the member was added: one
// without visit types still goes to the all-staff list and gives false. With visit types 1 and 3,
// of which VisitTypeList knows just 1, list 1 and the all-staff list are used and the result is
// true.
bool TVisitTypeStaffList::RegisterStaffByVisitType(TStaff* staff) {
  if (!staff) return false;
  bool offered = false;
  for (TVisitType* visitType : *staff->VisitTypes()) {
    TStaffList* list = GetStaffList(visitType);
    if (!list) continue;
    list->Add(staff);
    list->Sort(CompareStaffByPlace);
    offered = true;
  }
  FAllStaff->Add(staff);
  FAllStaff->Sort(CompareStaffByPlace);
  return offered;
}

// ---- globals ------------------------------------------------------------------------------

namespace {

// Owners of the global lists, freed in an order that keeps references valid: the company
// (and its head shop) first, then the lists that refer to shops and staff, then the owners.
struct TShopGlobals {
  std::unique_ptr<TShopList> Shops = std::make_unique<TShopList>(true);
  std::unique_ptr<TStaffList> AllStaff = std::make_unique<TStaffList>(true);
  std::unique_ptr<TStaffList> ActiveStaff = std::make_unique<TStaffList>(false);
  std::unique_ptr<TStaffList> ShopStaff = std::make_unique<TStaffList>(false);
  std::unique_ptr<TStaffList> Working = std::make_unique<TStaffList>(false);
  std::unique_ptr<TNumberedList> Ranks = std::make_unique<TNumberedList>(true);
  std::unique_ptr<TNumberedList> Locations = std::make_unique<TNumberedList>(true);
  std::unique_ptr<TNumberedList> Weathers = std::make_unique<TNumberedList>(true);
  std::unique_ptr<TCompany> TheCompany;
  std::unique_ptr<TVisitTypeStaffList> VisitTypeStaffs;
  std::unique_ptr<TShopDailyData> TodayShopData;

  TShopGlobals() {
    ShopList = Shops.get();
    AllStaffList = AllStaff.get();
    ActiveStaffList = ActiveStaff.get();
    ShopStaffList = ShopStaff.get();
    WorkingStaffs = Working.get();
    RankList = Ranks.get();
    LocationList = Locations.get();
    WeatherList = Weathers.get();
    TheCompany = TCompany::New();
    Company = TheCompany.get();
  }
  ~TShopGlobals() {
    // The day record points at a shop and the visit-type lists at staff members, so both go first.
    // Ranks, Locations and Weathers are freed as members after this body, when the shops and staff
    // that point at them are gone.
    TodayShopData.reset();
    VisitTypeStaffs.reset();
    TheCompany.reset();
    Company = nullptr;
    CurrentShop = nullptr;
    ActiveStaff.reset();
    ShopStaff.reset();
    // Detached first, so that freeing the list can't call a handler whose owner may already be
    // gone at program end.
    Working->OnChange = nullptr;
    Working.reset();
    WorkingStaffs = nullptr;
    Shops.reset();  // shops before staff: a shop's lists only refer to members
    AllStaff.reset();
  }
};

}  // namespace

// These pointers are constant-initialised to nil before constructors of static objects run, so
// they can't overwrite what the constructor of Globals stores in them.
TCompany* Company = nullptr;
TShopList* ShopList = nullptr;
TStaffList* AllStaffList = nullptr;
TStaffList* ActiveStaffList = nullptr;
TStaffList* ShopStaffList = nullptr;
TStaffList* WorkingStaffs = nullptr;
TShop* CurrentShop = nullptr;
TNumberedList* RankList = nullptr;
TNumberedList* LocationList = nullptr;
TNumberedList* WeatherList = nullptr;

namespace {
TShopGlobals Globals;
}  // namespace

// After ClearStaffRegistrations the next call builds the object anew with empty staff lists, so
// members have to be registered again.
TVisitTypeStaffList* VisitTypeStaffs() {
  if (!Globals.VisitTypeStaffs)
    Globals.VisitTypeStaffs = std::make_unique<TVisitTypeStaffList>(ShopVisitTypeList);
  return Globals.VisitTypeStaffs.get();
}

TShopDailyData* TodayShopData() {
  // The first call fixes date and shop; later calls return the same record even if CurrentShop has
  // changed. With CurrentShop nil at that moment, the record keeps the defaults of
  // TShopDailyData::Reset.
  if (!Globals.TodayShopData) Globals.TodayShopData = TShopDailyData::NewForShop(CurrentShop, Date());
  return Globals.TodayShopData.get();
}

bool RegisterStaffByVisitType(TStaff* staff) { return VisitTypeStaffs()->RegisterStaffByVisitType(staff); }

// WorkingStaffs is emptied but stays the same object, while the visit-type object is destroyed: a
// list pointer taken from VisitTypeStaffs() earlier is invalid afterwards and has to be fetched
// again.
void ClearStaffRegistrations() {
  WorkingStaffs->Clear();
  Globals.VisitTypeStaffs.reset();
}
