#pragma once
// The sales slip and everything under it: one customer visit at one shop on one day.
//
//   TVesmarSlip                 the slip: customer copy, lines, visit types, payments, tax
//                               settings, totals, status and edit lock
//   TVesmarSlipItem / List      one technique or retail line and the money rules of lines
//   TVesmarSlipVisitType / List one visit type of the slip with its staff and the hand-over
//                               from the previous visit
//   TVesmarSlipList             a list of slips with a browsing cursor
//
// Money
// -----
// Every figure is a Currency (four decimals); the yen roundings give whole yen.
//   * Line amount: Count x Price, whole yen, halves away from zero.
//   * A slip includes tax only with TaxType 2; every other type (1, and also 0) adds tax on
//     top of the net amount.
//   * Slip tax (exclusive): net sales x TaxRate rounded by the slip's FractionType
//     (0 truncate, 1 round with halves up, 2 round up); the total with tax by RoundType 0-6
//     (RoundAmount). Inclusive: tax = total - Round(total / (1 + rate)), halves to even.
//   * The tax settings (TaxType, TaxRate, FractionType, RoundType) are fixed when a slip is
//     made or its date is set; a stored slip keeps its own.
//   * Refunds (negative amounts) round by magnitude, so the tax of a refund line is minus
//     the tax of the same sale.
//
// Totals for lists and grids: GetSales(kind)
//   1 sales (net, or with tax included on a TaxType 2 slip)  2 tax  3 total with tax
//   4 technique sales  5 item sales  6 amount before discounts  7 discounts
// A slip filled from the summary table only (SummaryLoaded, AutoCalc off) answers 1-5 from
// its stored totals, so list screens need not load lines. Kind 3 - kind 2 is the sales
// without tax on both tax types. GetSalesWithoutTax(kind) gives kinds 1, 4 and 5 without
// tax whatever the slip's TaxType: on a TaxType 2 slip kind 3 - kind 2 for the sales and
// kind / (1 + TaxRate) for the technique and item sales, else GetSales (the SQL of the same
// rule for the stored rows: SqlSlipSalesWithoutTax, TaxRules.h).
//
// Status (Status(), changed only through SetStatus so OnStatusChange sees every change):
//   0 "来店処理中"  1 "施術待ち"  2 "施術中"  3 "清算済"  4 "編集中"  5 "完了"
// A status above 2 counts as settled for the edit lock (UpdateLocked).
//
// Copies: a slip has no Assign of its own (the slip store builds every slip from its
// tables), so lists of slips take slips over (AddItem(slip, false)) rather than copy them.
//
// Ownership: the slip owns its customer copy, lines, visit types (each owning its previous
// slip), approaches, works, technique detail, histories, claims, the large-category counts
// and the reservation it came from. References (Shop, SlipStaff, Reason, Generation,
// CustomerRank, staff of lines and visit types) point into the master lists.
//
// Settings read (the defaults apply while no settings object exists): [General] TaxType,
// FractionType, RoundType; [Slip] LockType, TimeLockType, LockHours, LockDays, LockTime,
// CompletedType, CompletedCheckSections, CustomerTypeOfShopCustomer, ApplyLastNamed,
// MonthOfRenewCustomer, GiftCaption, GiftShortCaption; [StaffDistribution] MaxStaffCount,
// ApplyMainStaffToFirst; [OldTaxInfo]/[NewTaxInfo] by date.

#include "core/model/CustomerClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/NumberedObjects.h"
#include "core/model/ShopClasses.h"
#include "core/model/ValueTables.h"
#include "core/model/WorkClasses.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class TVesmarSlip;
class TVesmarSlipList;
// The front desk's reservation record (a numbered record). The slip only keeps and frees
// it, so this unit needs no more than the name.
class TReserveItem;

// ---- slip lines ------------------------------------------------------------------------------

class TVesmarSlipItem : public TVesmarMenuItem {
  VESMAR_NUMBERED_CLASS(TVesmarSlipItem)
 public:
  // A line of the kind (0 technique, 1 retail) with no menu behind it (the slip store uses
  // it for a stored line whose menu no longer exists, then sets the ID).
  static std::unique_ptr<TVesmarSlipItem> NewLine(int itemType);
  // A line copied from the master menu.
  static std::unique_ptr<TVesmarSlipItem> NewFromMenu(const TVesmarMenuItem* menu);

  // Count 1, Off 0, Staffs sized to [StaffDistribution] MaxStaffCount, No -1.
  void Create() override;
  virtual void CreateFromMenu(const TVesmarMenuItem* menu);
  // Count, Off, Slip, SourceLine, No and the staff entries (as many as both hold); not
  // SetMenu; then the menu fields.
  void Assign(const TNumberedObject* source) override;

  Currency GetAmount() const;     // Count x Price, whole yen, halves away from zero
  Currency GetNetAmount() const;  // amount - Off, whole yen
  Currency GetTax() const;        // inclusive: four decimals; exclusive: whole yen
  Currency GetTotal() const;      // with tax, whole yen
  int GetStaffCount() const;
  void ClearStaffs();

  int Count = 1;
  Currency Off;                           // the line discount in yen
  TVesmarSlip* Slip = nullptr;            // not owned; set when the line joins a slip's list
  TVesmarSetMenu* SetMenu = nullptr;      // not owned
  std::vector<TStaff*> Staffs;            // entry 0 the main staff member; empty entries nil
  TVesmarSlipItem* SourceLine = nullptr;  // not owned
  int No = -1;                            // the stored line number, -1 not yet stored
};

class TVesmarSlipItemList : public TTypedNumberedList<TVesmarSlipItem> {
 public:
  TVesmarSlipItemList() : TTypedNumberedList(true) {}

  Currency GetAmountTotal() const;
  Currency GetDiscountTotal() const;
  Currency GetNetTotal() const;  // amount total - discount total
  // Inclusive: total - total / (1 + rate), four decimals. Exclusive: net total x rate
  // rounded by RoundAmount with [General] RoundType.
  Currency GetTax() const;
  Currency GetTotal() const;
  int GetCountTotal() const;
  // Off of every line := amount x percent / 100 with the yen fraction cut off.
  void ApplyDiscountRate(double percent);
  // Spreads the discount total over the lines, by amount (shares of the amount total, the
  // rounding rest on the last line) or per unit (an equal amount per counted unit, the rest
  // on the last line); the Offs add up to the total. A total of 0 sets every Off to 0; a
  // non-zero total over lines whose amount (count) total is 0 raises EArgumentError and
  // changes no line.
  void DistributeDiscount(bool byAmount, Currency total);
  // A new line from the menu, added (its Slip set); gives its index.
  int AddMenu(const TVesmarMenuItem* menu);
  TVesmarSlipItem* FindByNo(int no) const;  // nil for a negative number
  bool HasCategory(const TVesmarCategory* category) const;

  TVesmarSlip* Slip = nullptr;  // the owning slip; not owned

 protected:
  void Notify(TNumberedObject* item, TListNotification action) override;
};

// ---- slip visit types ------------------------------------------------------------------------

class TVesmarSlipVisitType : public TVisitType {
  VESMAR_NUMBERED_CLASS(TVesmarSlipVisitType)
 public:
  // A slip visit type copied from the master: disabled, no staff, no claims, 0 minutes.
  static std::unique_ptr<TVesmarSlipVisitType> NewFrom(const TVisitType* master);
  ~TVesmarSlipVisitType() override;
  void Create() override;
  virtual void CreateFrom(const TVisitType* master);
  // "担当者：..." / "指名：..." / customer type [" クレーム"], a blank line, then the previous
  // slip's caption and visit, or "前回なし".
  QString GetDescription() const override;
  // The numbered dump, CR LF, GetDescription.
  QString GetDumpText() const override;
  // An enabled visit type without customer type gets the first of CustomerTypeList.
  void SetEnabled(bool value) override;

  // True when the line's category has a visit type with this ID.
  bool HasLine(const TVesmarSlipItem* line) const;
  // 1: net technique sales of this visit type, 2: net item sales; else (or without Slip) 0.
  Currency GetSales(int kind) const;
  int GetTechLineCount() const;
  int GetItemCount() const;               // sum of Count over the item lines
  void SetStaff(TStaff* staff);           // also NamedStaff while Nominated
  void SetNominatedStaff(TStaff* staff);  // Nominated := staff not nil
  void SetNominated(bool value);          // off clears NamedStaff, on copies Staff
  // Takes ownership; with a slip, SetPreviousVisit with its visit type of the same ID.
  void SetPreviousSlip(std::unique_ptr<TVesmarSlip> slip);
  // Hand-over from the previous visit: its visit data, customer type advanced (renewal
  // after [Slip] MonthOfRenewCustomer months), NextDate := this slip's date. While
  // TakeOverPreviousVisit is off only the reference is recorded.
  void SetPreviousVisit(TVesmarSlipVisitType* previous);
  void AssignVisitData(const TVesmarSlipVisitType* source);

  TVesmarSlip* PreviousSlip() const { return FPreviousSlip.get(); }
  TVesmarClaimItemList* Claims() const { return FClaims.get(); }

  TStaff* Staff = nullptr;       // main staff member (担当)
  TStaff* NamedStaff = nullptr;  // nominated staff member (指名)
  TCustomerType* CustomerType = nullptr;
  bool IsClaim = false;
  bool Nominated = false;
  TVesmarSlip* Slip = nullptr;                    // not owned
  TVesmarSlipVisitType* PreviousVisit = nullptr;  // not owned: on PreviousSlip
  TDateTime NextDate = 0;
  int Minutes = 0;
  Currency TechPointOff;
  Currency ItemPointOff;

 private:
  std::unique_ptr<TVesmarSlip> FPreviousSlip;
  std::unique_ptr<TVesmarClaimItemList> FClaims;
};

class TVesmarSlipVisitTypeList : public TTypedNumberedList<TVesmarSlipVisitType> {
 public:
  TVesmarSlipVisitTypeList() : TTypedNumberedList(true) {}
  // One new slip visit type per master visit type, in the master's order.
  static std::unique_ptr<TVesmarSlipVisitTypeList> CreateFrom(const TVisitTypeList* masters);
  void AddFrom(const TVisitTypeList* masters);

  TVesmarSlip* Slip = nullptr;  // the owning slip; not owned

 protected:
  void Notify(TNumberedObject* item, TListNotification action) override;
};

// ---- the slip --------------------------------------------------------------------------------

class TVesmarSlip : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarSlip)
 public:
  ~TVesmarSlip() override;
  // ID -1, status 0, today, a copy of ShopCustomer, one visit type per ShopVisitTypeList
  // entry, one staff work per WorkList entry, the tax settings of today.
  void Create() override;
  // "伝票 No.<ID>" or "新規伝票", then " 店舗客" or " " + the customer's display name.
  QString GetCaption() const override;
  // The diagnostic text of every part of the slip (written by the slip checker and logs).
  QString GetDumpText() const override;

  // ---- customer ----
  TCustomer* Customer() const { return FCustomer.get(); }
  void SetCustomer(std::unique_ptr<TCustomer> customer);  // nil allowed
  // Replaces the slip's copy by a copy of the given customer (nil: no customer).
  void AssignCustomer(const TCustomer* customer);
  QString GetCustomerName() const;               // CustomerCaption for the shop customer, else the full name
  void SetCustomerCaption(const QString& text);  // kept only for the shop customer
  QString GetDateCustomerKey() const;            // "yyyymmdd" + ID, or + "hhnnss" of InTime
  void TakeCustomerAttributes();
  TCustomerType* GetCustomerType() const;
  bool UpdateIsNewCustomer();

  // ---- date, status, lock ----
  void SetDate(TDateTime date);  // also TaxType and TaxRate of that date
  uint8_t Status() const { return FStatus; }
  void SetStatus(int status);
  bool IsSettled() const { return FStatus > 2; }
  bool UpdateLocked(bool store);
  TDateTime GetStayTime() const;
  TDateTime GetWaitingTime() const;
  TDateTime GetServiceTime() const;

  // ---- money ----
  Currency GetSales(int kind) const;
  Currency GetSalesWithoutTax(int kind) const;
  void SetSales(int kind, Currency amount);
  void SetPayMethod(int method) { PayMethod = static_cast<uint8_t>(method); }
  Currency GetCashSales() const { return CashSales; }
  void SetCashSales(Currency value) { CashSales = value; }
  Currency GetCardSales() const { return CardSales; }
  void SetCardSales(Currency value) { CardSales = value; }
  Currency GetSpecialOff() const { return SpecialOff; }
  void SetSpecialOff(Currency value) { SpecialOff = value; }
  Currency GetChange() const { return ReceivedMoney - CashSales; }
  QString GetPayMethodText() const;
  // True when kind 3 = gift voucher + cash + card (found before any adjustment). With
  // adjust, an unbalanced slip gets the rest on cash (PayMethod 0, card 0) or on card; an
  // adjusted payment never crosses zero against the sign of the total.
  bool CheckPayment(bool adjust);

  // ---- lines, visit types, completion ----
  bool HasTechs();
  bool HasItems();
  int CountTechsInLargeCategory(int largeCategoryID) const;
  int CountItemsInLargeCategory(int largeCategoryID) const;
  void CountTechsByLargeCategory();
  bool IsClaim() const;
  TVesmarSlipVisitType* GetFirstEnabledVisitType() const;
  TVesmarSlip* GetLastVisitSlip() const;
  // Sections 0 customer, 1 staff, 2 lines, 3 approach staff, 4 work staff, 5 next dates.
  bool IsSectionCompleted(int section);
  bool IsCompleted();
  void SetCompleted(bool flag) { Completed = flag; }
  int LinkTechApproaches(bool onlyUnlinked);
  int LinkItemApproaches(bool onlyUnlinked);
  int UpdateApproachSales();
  void ApplyMainStaffToLines();
  int AddSetMenu(const TVesmarSetMenu* setMenu);

  // ---- the reservation the slip came from (owned) ----
  TReserveItem* Reservation() const { return FReservation; }
  // Takes ownership of the record (T is TReserveItem or derived; nil clears), freeing the
  // previous one.
  template <class T>
  void SetReservation(std::unique_ptr<T> reservation) {
    static_assert(std::is_base_of_v<TNumberedObject, T>, "a reservation is a numbered record");
    TReserveItem* typed = reservation.get();
    FReservationOwner.reset(reservation.release());
    FReservation = typed;
  }
  // The same for a caller that holds the record by its base class; typed is the same object
  // seen as a reservation.
  void SetReservationRecord(std::unique_ptr<TNumberedObject> owner, TReserveItem* typed) {
    FReservation = owner ? typed : nullptr;
    FReservationOwner = std::move(owner);
  }
  TNumberedObject* ReservationRecord() const { return FReservationOwner.get(); }
  // The reservation was booked or changed in a slip editor and waits for the slip's next
  // settled save, which stores it with the settled number as its source slip.
  bool ReservationToStore = false;

  // ---- owned parts (never nil once Create has run) ----
  TVesmarSlipItemList* Techs() const { return FTechs.get(); }
  TVesmarSlipItemList* Items() const { return FItems.get(); }
  TVesmarSlipVisitTypeList* VisitTypes() const { return FVisitTypes.get(); }
  TVesmarApproachList* Approaches() const { return FApproaches.get(); }
  TVesmarStaffWorkList* Works() const { return FWorks.get(); }
  TVesmarSlipList* Histories() const { return FHistories.get(); }
  TVesmarTechDetail* TechDetail() const { return FTechDetail.get(); }
  TValueLine* LargeCategoryCounts() const { return FLargeCategoryCounts.get(); }
  TVesmarClaimItemList* Claims() const { return FClaims.get(); }

  // ---- fields (column names of the slip tables) ----
  TDateTime Date = 0;  // set through SetDate
  QString Memo;
  TDateTime InTime = 0;
  TDateTime OutTime = 0;
  uint8_t PayMethod = 0;  // 0 cash, 1 card
  TShop* Shop = nullptr;
  std::function<void(TObject* sender)> OnStatusChange;
  int UpdateCount = 0;
  Currency ReceivedMoney;
  TStaff* SlipStaff = nullptr;
  bool AutoCalc = true;
  Currency TotalSalesWithoutTax;  // stored kinds 1-5, used while AutoCalc is off
  Currency Tax;
  Currency TotalSalesWithTax;
  Currency TechSalesWithoutTax;
  Currency ItemSalesWithoutTax;
  bool IsLastSlip = false;
  bool LastLoaded = false;
  bool Completed = false;
  TNumberedObject* Reason = nullptr;
  TGeneration* Generation = nullptr;
  bool HistoryLoaded = false;
  bool IsLocked = false;
  bool SummaryLoaded = false;
  Currency CashSales;
  Currency CardSales;
  double TaxRate = 0;
  uint8_t TaxType = 1;       // 0 no tax, 1 exclusive, 2 inclusive (only 2 includes)
  uint8_t FractionType = 0;  // 0 truncate, 1 round, 2 round up
  uint8_t RoundType = 0;     // 0-6, RoundAmount
  bool IsNewCustomer = false;
  QString CustomerCaption;
  QString KeepLabel;
  bool IsReserved = false;
  TDateTime EndTime = 0;
  TDateTime StartTime = 0;
  TNumberedObject* CustomerRank = nullptr;
  int TechCount = 0;
  int ItemCount = 0;
  int ReserveID = 0;  // the reservation the slip came from (ReserveID column), 0 none
  QString EditMemo;
  Currency SpecialOff;  // paid by gift voucher (商品券)
  std::array<bool, 6> CompletedSections{};

 private:
  int LinkApproaches(int itemType, bool onlyUnlinked);

  uint8_t FStatus = 0;
  std::unique_ptr<TCustomer> FCustomer;
  std::unique_ptr<TVesmarSlipItemList> FTechs;
  std::unique_ptr<TVesmarSlipItemList> FItems;
  std::unique_ptr<TVesmarSlipVisitTypeList> FVisitTypes;
  std::unique_ptr<TVesmarApproachList> FApproaches;
  std::unique_ptr<TVesmarStaffWorkList> FWorks;
  std::unique_ptr<TVesmarSlipList> FHistories;
  std::unique_ptr<TVesmarTechDetail> FTechDetail;
  std::unique_ptr<TValueLine> FLargeCategoryCounts;
  std::unique_ptr<TVesmarClaimItemList> FClaims;
  std::unique_ptr<TNumberedObject> FReservationOwner;
  TReserveItem* FReservation = nullptr;
};

// ---- slip lists ------------------------------------------------------------------------------

// A list of slips with a browsing cursor. Eof and Bof stand for the cursor flags EOF and
// BOF (those two names are taken by the C library).
class TVesmarSlipList : public TTypedNumberedList<TVesmarSlip> {
 public:
  using TTypedNumberedList::TTypedNumberedList;

  TVesmarSlip* FindByCustomerID(int customerID) const;
  // Over the non-claim slips: kind 1 the earliest Date (never later than today); other
  // kinds the latest Date (0 without such a slip).
  TDateTime GetDateBound(int kind) const;
  // By calendar day; same-day slips keep no defined order.
  void SortByDate(bool descending);
  void SetCurrent(TVesmarSlip* slip);
  // Cursor moves (these hide the list's First()/Last() accessors; use GetItem for those).
  void First();
  void Last();
  void Next();
  void Prior();

  TVesmarSlip* Current = nullptr;
  int CurrentIndex = -1;
  bool Eof = false;
  bool Bof = false;

 protected:
  void Changed() override;
};

// ---- free routines ---------------------------------------------------------------------------

// 0 "来店処理中" 1 "施術待ち" 2 "施術中" 3 "清算済" 4 "編集中" 5 "完了"; other "？".
QString GetSlipStatusName(int status);
// 0 "現金"; 1 "クレジットカード" (long) or "カード"; other empty.
QString GetPayMethodName(int method, bool longForm);
// Clears the list, adds the long names of 0 and 1 (the number as the object); gives 2.
int FillPayMethodNames(TStringList* strings);
// Rounding of totals: 0 cut to yen, 1/2 nearest 10/100 (halves up), 3/4 down to 10/100,
// 5/6 up to 10/100 (fractional yen dropped first); by magnitude, the sign kept.
Currency RoundAmount(int roundType, Currency value);
// The slip's TaxType, or [General] TaxType (1) without a slip.
int GetTaxTypeOfSlip(const TVesmarSlip* slip);
// The slip's TaxRate, or the consumption-tax rate of today without a slip.
double GetTaxRateOfSlip(const TVesmarSlip* slip);

// ---- program-wide slip state of the counter --------------------------------------------------

// Today's in-shop and today's settled slips of the current shop as the reception page loaded
// them. Both own their slips (Delete frees a slip, Extract does not); made when the unit
// starts, freed at its end.
extern TVesmarSlipList* InShopSlipList;
extern TVesmarSlipList* DoneSlipList;
// True while setting a slip visit type's previous visit also takes over that visit's staff
// and customer type (true at start); false: the previous visit is only recorded.
extern bool TakeOverPreviousVisit;
// Set by the pages that change today's slips behind the reception page's back; the
// reception page reloads both lists at its next refresh and clears it. True at start.
extern bool FrontNeedsReload;
// The Serial of [InShop], [Done] and [Reserve] of Locks.ini that this PC saw or wrote last
// (0 at start). A save by this PC records the value it raised, so it does not reload its
// own change.
extern int KnownInShopSerial;
extern int KnownDoneSerial;
extern int KnownReserveSerial;
