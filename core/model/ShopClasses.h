#pragma once
// The company, its shops and staff, and the global lists of them that the master-data
// module fills at start and every page reads (ShopList, AllStaffList, CurrentShop ...).
// Shops, staff members and the company carry an address (THasAddressObject); a shop keeps
// its opening hours per weekday and its regular-holiday rules (core/model/ShopDailyClasses.h).
// Lists of shops, staff members and visit types inside a record refer to records owned by
// the global lists.
#include "core/model/AddressClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/NumberedObjects.h"
#include "core/model/ShopDailyClasses.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

#include <memory>
#include <vector>

class TCompany;
class TShopList;
class TStaff;
class TStaffList;

class TShop : public THasAddressObject {
  VESMAR_NUMBERED_CLASS(TShop)
 public:
  ~TShop() override;
  // The defaults; VisitTypes takes the references of ShopVisitTypeList; seven opening
  // terms 1 "SUN" ... 7 "SAT".
  void Create() override;
  void Assign(const TNumberedObject* source) override;

  bool HasSingleVisitType() const;
  bool HasVisitType(const TNumberedObject* visitType) const;
  // The visit type of PrimaryVisitTypeID, else the first; nil without visit types.
  TVisitType* GetPrimaryVisitType() const;

  TCompany* Company = nullptr;
  uint8_t ShopType = 0;  // 0 beauty salon, 1 barber, 2 office
  TStaffList* ActiveStaffList() const { return FActiveStaffList.get(); }  // not owning
  TStaffList* StaffList() const { return FStaffList.get(); }              // not owning
  TVisitTypeList* VisitTypes() const { return FVisitTypes.get(); }        // not owning
  double FloorSpace = -1.0;
  int32_t Parking = -1;
  int32_t ShampooChairs = -1;
  int32_t CutChairs = -1;
  TNumberedObject* Location = nullptr;                               // entry of LocationList
  TShopOpenTermList* OpenTerms() const { return FOpenTerms.get(); }  // owning
  TShopHolidayList* Holidays() const { return FHolidays.get(); }     // owning
  double SalesWeightNormal = 1.0;
  double SalesWeightHoliday = 2.0;
  bool EnabledPrepaid = false;
  bool EnabledCredit = false;
  int32_t PrimaryVisitTypeID = -1;
  // The menus and retail items this shop offers: set for the current shop by the master
  // load to the global TechMenuList and ItemMenuList (not owning); nil on other shops.
  TVesmarMenuList* TechMenus = nullptr;
  TVesmarMenuList* ItemMenus = nullptr;

 private:
  std::unique_ptr<TStaffList> FActiveStaffList;
  std::unique_ptr<TStaffList> FStaffList;
  std::unique_ptr<TVisitTypeList> FVisitTypes;
  std::unique_ptr<TShopOpenTermList> FOpenTerms;
  std::unique_ptr<TShopHolidayList> FHolidays;
};

// 0 "美容", 1 "理容", 2 "事務所", other "不明".
QString GetShopTypeName(int shopType);

class TShopList : public TTypedNumberedList<TShop> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  bool HasPrepaidShop() const;
};

class TStaff : public THasAddressObject {
  VESMAR_NUMBERED_CLASS(TStaff)
 public:
  ~TStaff() override;
  void Create() override;
  void Assign(const TNumberedObject* source) override;
  QString GetCaption() const override { return GetFullName(); }
  bool GetEnabled() const override { return Active; }

  // FamilyName + " " + FirstName, always with the blank.
  QString GetFullName() const;
  QString GetKanaFullName() const;
  TShop* Shop() const { return FShop; }
  // Leaves the old shop's lists and joins the new one's (the active list only when Active).
  void SetShop(TShop* shop);
  bool HasVisitType(const TNumberedObject* visitType) const;
  TVisitType* GetFirstVisitType() const;
  int GetAge() const;
  QString GetStarSign() const;
  QString GetZodiacSign() const;
  // Captions of WorkShops other than the home shop, as comma text.
  QString GetWorkShopsText() const;

  QString FamilyName;
  QString FirstName;
  QString KanaFamilyName;
  QString KanaFirstName;
  int32_t Sexuality = 0;
  TNumberedObject* Rank = nullptr;  // entry of RankList
  bool Active = true;
  TVisitTypeList* VisitTypes() const { return FVisitTypes.get(); }  // not owning
  QString Memo;
  int32_t BloodType = 0;
  TDateTime EnteredDate = 0;
  TDateTime Birthday = 0;
  uint8_t EmploymentType = 0;
  bool IsEverywhere = false;
  TShopList* WorkShops() const { return FWorkShops.get(); }  // not owning
  TVisitType* PrimaryVisitType = nullptr;
  TShopList* ManagedShops() const { return FManagedShops.get(); }  // not owning
  TShopList* CaptainShops() const { return FCaptainShops.get(); }  // not owning
  QString MyNumber;

 private:
  TShop* FShop = nullptr;
  std::unique_ptr<TVisitTypeList> FVisitTypes;
  std::unique_ptr<TShopList> FWorkShops;
  std::unique_ptr<TShopList> FManagedShops;
  std::unique_ptr<TShopList> FCaptainShops;
};

using TStaffArray = std::vector<TStaff*>;

// SortIndex ascending; then the rank's ID (members without rank after the ranked ones);
// then ID.
int CompareStaff(const TNumberedObject* a, const TNumberedObject* b);
// Members who work in one shop before those who work everywhere, each group by ID.
int CompareStaffByPlace(const TNumberedObject* a, const TNumberedObject* b);

class TStaffList : public TTypedNumberedList<TStaff> {
 public:
  using TNumberedList::Sort;
  using TTypedNumberedList::TTypedNumberedList;
  void Sort() { TNumberedList::Sort(CompareStaff); }
};

class TCompany : public THasAddressObject {
  VESMAR_NUMBERED_CLASS(TCompany)
 public:
  ~TCompany() override;
  // Makes HeadShop: ID 0 (the whole company), this company, a copy of the address.
  void Create() override;

  TShopList* Shops = nullptr;         // the global ShopList
  TStaffList* ActiveStaff = nullptr;  // the global ActiveStaffList
  TStaffList* AllStaff = nullptr;     // the global AllStaffList
  TShop* HeadShop() const { return FHeadShop.get(); }
  // True when V_Type.db holds exactly one row (disabled ones counted); set by the master load.
  bool SingleVisitType = false;

 private:
  std::unique_ptr<TShop> FHeadShop;
};

// Staff lists per visit type: one entry per visit type (a copy of the master visit type
// whose RelativeObject is its staff list, owned by the entry) and a list of all staff.
class TVisitTypeStaffList : public TObject {
 public:
  // Makes an entry for every visit type given (nil: none yet).
  explicit TVisitTypeStaffList(const TNumberedList* visitTypes = nullptr);
  ~TVisitTypeStaffList() override;
  TVisitTypeStaffList(const TVisitTypeStaffList&) = delete;
  TVisitTypeStaffList& operator=(const TVisitTypeStaffList&) = delete;

  // Nil: the all-staff list.
  TStaffList* GetStaffList(const TNumberedObject* visitType);
  // Below 1: the all-staff list. Else the entry's list, made on first use from the visit
  // type of that ID in VisitTypeList; nil when VisitTypeList has no such visit type.
  TStaffList* GetStaffListByID(int id);
  // Adds the member to the list of each of its visit types and to the all-staff list, each
  // sorted by CompareStaffByPlace; true when at least one visit-type list was offered it.
  bool RegisterStaffByVisitType(TStaff* staff);

  TVisitTypeList* Entries() const { return FEntries.get(); }  // owning
  TStaffList* AllStaff() const { return FAllStaff.get(); }    // not owning

 private:
  std::unique_ptr<TVisitTypeList> FEntries;
  std::unique_ptr<TStaffList> FAllStaff;
};

// ---- global lists ------------------------------------------------------------------------
// Created empty at program start and freed at its end; filled by the master-data module.
extern TCompany* Company;            // Shops, AllStaff and ActiveStaff are the lists below
extern TShopList* ShopList;          // owning
extern TStaffList* AllStaffList;     // owning
extern TStaffList* ActiveStaffList;  // not owning
extern TStaffList* ShopStaffList;    // not owning; filled by the master-data load
extern TShop* CurrentShop;           // the shop this PC works for (set by the master-data load)
extern TNumberedList* RankList;      // owning
extern TNumberedList* LocationList;  // owning
extern TNumberedList* WeatherList;   // owning
// The staff lists per visit type of ShopVisitTypeList, and the day record of the start
// date for CurrentShop: both made on their first use (after the menu master exists).
TVisitTypeStaffList* VisitTypeStaffs();
TShopDailyData* TodayShopData();
// RegisterStaffByVisitType of VisitTypeStaffs.
bool RegisterStaffByVisitType(TStaff* staff);
// The staff members in the shop now (not owning; a second member with the same ID is
// refused), empty at start. The front desk adds and removes members; OnChange tells the
// main window.
extern TStaffList* WorkingStaffs;
// Empties the working staff and forgets the per-visit-type staff lists (made again on next
// use): both refer to staff records, so this runs before the master lists are cleared.
void ClearStaffRegistrations();
