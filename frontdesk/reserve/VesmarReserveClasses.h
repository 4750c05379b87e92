#pragma once
// Reservations in memory: one TReserveItem per appointment (customer, day and time, visit
// types with staff and minutes, reserved menus, memo, and for the group book a group and a
// staff member), the time slots both reservation books share, the per-staff reservation
// columns of the staff book and the reservation groups of the group book.
//
// The model reads and writes nothing (the reservation data module, VesmarReserveDm.h, does);
// it turns a reservation into a sales slip when the customer arrives: ApplyToSlip for the
// staff book (every visit type with its staff), ApplyToSlipByStaff for the group book (the
// reservation's one staff member on the first visit type he serves).
//
// Program-wide lists (made when the program starts, freed when it ends): ReserveTimes,
// DayReserves, ReservePermissions, ReserveGroups.

#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/NumberedObjects.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QString>

#include <cstdint>
#include <memory>

class TReserveGroup;

// 0 "予約中", 1 "来店済", any other value the empty text.
QString GetReserveStatusCaption(int status);

class TReserveItem : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TReserveItem)
 public:
  ~TReserveItem() override;
  // A new customer (ID 0, sex of [Customer] DefaultSexuality), one disabled visit type per
  // global visit type, today, the current time, status 0, SourceSlipID -1, a new WorkSlip.
  void Create() override;
  // Copies every field; the customer, visit types and work slip as copies.
  void Assign(const TNumberedObject* source) override;
  // "2026年12月15日 の10時30分から予約（60分間）" + full name + " 様 ".
  QString GetCaption() const override;

  bool IsVisited() const { return Status == 1; }
  TDateTime Time() const { return FTime; }
  void SetTime(TDateTime value);  // seconds and milliseconds cleared

  // Every visit type's minutes from the reserved menus (menu -> category -> visit type);
  // gives the sum over all visit types.
  int SumMenuMinutes();
  // Minutes := the sum of the minutes of the enabled visit types; gives it.
  int CalcMinutes();
  // The total (Minutes, as typed or as stored) into the visit types, so that CalcMinutes
  // gives it back: the one enabled visit type takes it; with several, the first enabled one
  // takes what the others leave (never below 0); with none enabled, the only visit type of
  // a reservation that has one. A total typed for a shop of several visit types, or a row
  // stored before its visit types kept minutes, is not lost when the reservation is opened.
  void PutMinutesIntoVisitTypes();
  // Every visit type disabled, without staff and nomination, 0 minutes.
  void ClearVisitTypes();

  TStaff* GetFirstStaff() const;
  TVesmarSlipVisitType* GetFirstVisitType() const;
  QString GetCategoriesText() const;

  // The staff book's road: date, customer, menu lines, every visit type's state, staff and
  // minutes, memo, then the staff distribution when [StaffDistribution] Enabled. Both roads
  // mark the slip as reserved (IsReserved) and name this reservation (ReserveID). Both are
  // applied after the customer's previous visits were handed over (LoadLastSlips): a booked
  // staff member comes with the booked nomination (none when not booked with 指名), and a
  // visit type booked without staff keeps the previous visit's staff as its default.
  void ApplyToSlip(TVesmarSlip* slip) const;
  // The group book's road: date, customer, menu lines, Staff (and NamedStaff, none when not
  // nominated) on the first visit type of the slip that Staff serves, memo.
  void ApplyToSlipByStaff(TVesmarSlip* slip) const;

  TCustomer* Customer() const { return FCustomer.get(); }
  // Replaces the customer by a copy (nil: a new shop customer).
  void AssignCustomer(const TCustomer* customer);
  TVesmarMenuList* Menus() const { return FMenus.get(); }                  // referring
  TVesmarSlipVisitTypeList* VisitTypes() const { return FVisitTypes.get(); }  // owned
  TVesmarSlip* WorkSlip() const { return FWorkSlip.get(); }

  int Minutes = 0;
  TStaff* AcceptStaff = nullptr;
  TDateTime Date = 0;
  uint8_t Status = 0;
  TDateTime AcceptDate = 0;
  TReserveGroup* Group = nullptr;
  TStaff* NamedStaff = nullptr;
  QString Memo;
  TStaff* Staff = nullptr;
  int SourceSlipID = -1;
  bool LastSlipsLoaded = false;
  bool HistoryLoaded = false;
  bool Placed = true;
  QString PlaceMessage;

 private:
  void ApplyHeadToSlip(TVesmarSlip* slip) const;
  std::unique_ptr<TCustomer> FCustomer;
  TDateTime FTime = 0;
  std::unique_ptr<TVesmarMenuList> FMenus;
  std::unique_ptr<TVesmarSlipVisitTypeList> FVisitTypes;
  std::unique_ptr<TVesmarSlip> FWorkSlip;
};

// Compares times of day; equal within one millisecond.
int CompareReserveTime(const TReserveItem* a, const TReserveItem* b);

class TReserveItemList : public TTypedNumberedList<TReserveItem> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  void SortByTime();
};

class TReserveTime : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TReserveTime)
 public:
  void Assign(const TNumberedObject* source) override;
  // ID := hour * 100 + minute.
  void SetTime(TDateTime value);
  TDateTime Time() const { return FTime; }
  int GetHour() const;
  int GetMinute() const;
  // "09時00分" on the hour, else "10分".
  QString GetCaption() const override;

 private:
  TDateTime FTime = 0;
};

class TReserveTimeList : public TTypedNumberedList<TReserveTime> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  int Span = 0;  // minutes between two slots
};

class TReservePermission : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TReservePermission)
 public:
  void Assign(const TNumberedObject* source) override;
  TStaff* Staff = nullptr;  // referred
  int MaxCount = 0;         // reservation columns; 0 takes no reservations
  uint8_t ShiftKind = 0;
};

class TReservePermissionList : public TTypedNumberedList<TReservePermission> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  TReservePermission* FindByStaff(const TStaff* staff) const;
};

class TReserveGroup : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TReserveGroup)
 public:
  void Create() override;
  // The member references when the source is a group, then the inherited fields.
  void Assign(const TNumberedObject* source) override;
  bool HasStaff(const TStaff* staff) const;
  bool ContainsStaffID(int staffID) const;
  QString GetStaffNames() const;  // each full name followed by one blank
  TStaffList* Staffs() const { return FStaffs.get(); }  // referring

 private:
  std::unique_ptr<TStaffList> FStaffs;
};

class TReserveGroupList : public TTypedNumberedList<TReserveGroup> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

// Fills ReserveTimes from start while earlier than end, span minutes apart (the first slot
// always); gives the number of slots. A span below 1 gives the first slot alone.
int BuildReserveTimes(int span, TDateTime start, TDateTime end);

extern TReserveTimeList* ReserveTimes;              // owning
extern TReserveItemList* DayReserves;              // owning
extern TReservePermissionList* ReservePermissions;  // owning
extern TReserveGroupList* ReserveGroups;            // owning
// Empties the day's lists of the books (groups, reservations): their reservations and the
// previous slips they carry refer to the staff, menus and categories of the master lists, so
// they go before the masters do (at the program's end).
void ClearReserveDayLists();
// KnownReserveSerial (the last [Reserve] Serial of Locks.ini seen or written by this PC)
// is declared with the other counters in core/model/VesmarSlipClasses.h.
