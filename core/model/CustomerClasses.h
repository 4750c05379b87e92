#pragma once
// One customer of a salon (TCustomer), lists of customers (TCustomerList), the shop
// customer (the pseudo record with ID 0 that walk-in visits use) and the notices the
// system adds to a customer's next-visit memos at a visit (birthday, coming of age, missing
// mail address, address or telephone).
//
// Customers are numbered per shop; across shops the customer key "<shop ID>-<customer ID>"
// identifies one. Birthdays: a value of 16 or less means no birthday (16 is stored for
// none); a birthday whose year is not known is kept in the year 1800 with the real year in
// BirthYear. References (Area, Job, Reason, styles, Rank ...) point into the master lists
// of core/model/CustomerMasters.h and are never owned.
//
// Settings read (defaults used while no settings object exists): [NextMemo] Enabled_*,
// [SlipCustomerInfo] BirthdaySpanDays (14), [Customer] DefaultSexuality (1),
// NewCustomerIDMethod (0) and InvalidCheckValue (1000).

#include "core/model/AddressClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/NumberedObjects.h"
#include "core/model/QaBaseObjects.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"

#include <QString>

#include <cstdint>
#include <memory>

class TCustomerList;
class TShop;
class TStaff;

// Bits of TCustomer::GetDisplayName.
enum : int {
  dnAuto = 1,         // kanji name when it is not blank, else the kana name
  dnKanji = 2,        // the name in kanji
  dnKana = 4,         // the name in kana
  dnFamilyOnly = 16,  // family name only
  dnFirstOnly = 32,   // first name only
};

class TCustomer : public THasAddressObject {
  VESMAR_NUMBERED_CLASS(TCustomer)
 public:
  // The value stored for "no birthday".
  static constexpr TDateTime NoBirthday = 16.0;
  // The year a birthday is stored in when its year is not known.
  static constexpr int UnknownBirthYear = 1800;

  ~TCustomer() override;
  // Defaults: no birthday, Shop = CurrentShop, CustomerType = the first type of
  // CustomerTypeList (nil for an empty list), photo numbers -1, empty owned lists.
  void Create() override;
  // Every field but IntroducedCustomers and Menus: RegularTechs takes the source's
  // references, NextMemos and DeadMailAddresses copies of its entries, LastStaffs and
  // ExtraValues its text; then address and numbered fields.
  void Assign(const TNumberedObject* source) override;
  // The key right-aligned in 12 characters, a blank, the full name, "（" kana "） 様".
  QString GetCaption() const override;
  // The profile shown beside a customer: "■" lines joined by CR LF, with a final CR LF.
  QString GetDescription() const override;

  // ---- names ----
  QString GetFullName() const;            // FamilyName + " " + FirstName, always with the blank
  void SetFullName(const QString& text);  // split at the first blank
  QString GetKanaName() const;
  void SetKanaName(const QString& text);
  QString GetDisplayName(int flags, const QString& prefix = QString(),
                         const QString& suffix = QString()) const;
  QString GetCustomerKey() const;  // "3-25"; "-25" without a shop
  bool IsShopCustomer() const { return ID() == 0; }
  // Same shop ID and ID when both have a shop, else the same ID; false for nil.
  bool IsSameCustomer(const TCustomer* other) const;
  QString GetSexName() const;

  // ---- birthday and age ----
  // A birthday above 16, or one stored in the year 1800.
  bool HasBirthday() const;
  int GetAge() const;  // today; -1 without a birthday (or with the year unknown)
  // Flags 1 age ("？歳" when negative), 2 animal sign, 4 star sign, joined by one blank.
  QString GetAgeText(int flags) const;
  QString GetAnimalSign() const;  // empty when the age is negative
  QString GetStarSign() const;
  // Above 16: BirthYear := its year and the age band is worked out for today.
  void SetBirthday(TDateTime date);
  bool HasNoBirthYear() const { return Birthday <= 0; }
  // True: the year moves into BirthYear and the birthday into 1800. False: the birthday
  // goes back to BirthYear (raised to 1900 when below). Without a birthday (or, for true,
  // with the year already hidden) the birthday stays as it is. A 29 February that the year
  // cannot hold raises EConvertError and leaves the birthday unchanged.
  void SetBirthYearUnknown(bool unknown);
  // 'yyyy"年"mm"月"dd"日"', 'mm"月"dd"日"' with the year unknown, else emptyText, where
  // "null" stands for "(未入力)".
  QString GetBirthdayText(const QString& emptyText) const;
  // Generation := the band of GenerationList holding the age at the date (0: today), or
  // UnknownGeneration.
  void UpdateGeneration(TDateTime date);

  // ---- notices (next-visit memos keyed by the Make...MemoKey routines, never twice) ----
  void AddNextMemoNotice(const QString& key, const QString& text);
  // Birthday and coming-of-age notices for a visit on the date; true when a birthday notice
  // was added.
  bool BuildBirthdayNotices(TDateTime date);
  void BuildMailNotices();
  void BuildContactNotices();

  // Owned lists; never nil. Each is made empty on first use (a list of found customers
  // makes tens of thousands of customers and reads few of their lists).
  TCustomerList* IntroducedCustomers() const;
  TNumberedList* RegularTechs() const;  // not owning
  TCustomerNextMemoList* NextMemos() const;
  TDeadMailAddressList* DeadMailAddresses() const;
  TVesmarMenuList* Menus() const;  // not owning
  TStringList* LastStaffs() const;
  TStringList* ExtraValues() const;

  QString KanaFirstName;
  QString KanaFamilyName;
  QString FamilyName;
  QString FirstName;
  uint8_t Sexuality = 0;  // 0 male, 1 female, other unknown
  TDateTime Birthday = NoBirthday;
  TNumberedObject* Area = nullptr;
  TNumberedObject* Job = nullptr;
  uint8_t BloodType = 0;  // 1 A, 2 B, 3 O, 4 AB, 0 not entered
  bool Married = false;
  QString Memo;
  TShop* Shop = nullptr;
  TCustomerType* CustomerType = nullptr;
  TDateTime LastDate = 0;
  TNumberedObject* Reason = nullptr;
  uint8_t IntroducedType = 0;  // 0 none, 1 by a staff member, 2 by a customer
  TStaff* IntroducedStaff = nullptr;
  TCustomer* IntroducedCustomer = nullptr;  // not owned
  TNumberedObject* HairStyle = nullptr;
  TNumberedObject* PermaStyle = nullptr;
  TNumberedObject* ColorStyle = nullptr;
  TShop* LastShop = nullptr;
  TStaff* LastVisitStaff = nullptr;  // staff member of the last visit (the last-visit lookups)
  TGeneration* Generation = nullptr;
  int BirthYear = 0;
  uint8_t IntroducedRelationID = 0;
  bool DisabledLetterDM = false;
  bool DisabledEmailDM = false;
  TStaff* Staff = nullptr;
  int DefaultPhotoID = -1;
  int FrontPhotoID = -1;
  int BackPhotoID = -1;
  int SidePhotoID = -1;
  TNumberedObject* Rank = nullptr;
  TNumberedObject* ABCGeneration = nullptr;
  int AvgCycle = 0;
  TNumberedObject* CountCategory = nullptr;
  TNumberedObject* SalesCategory = nullptr;
  // A value a list hands on with the customer (the ranking figure beside a name on the
  // address report and in a direct-mail campaign); not stored.
  QString ListValue;

 private:
  // Made by the accessors on first use; nil means empty.
  mutable std::unique_ptr<TCustomerList> FIntroducedCustomers;
  mutable std::unique_ptr<TNumberedList> FRegularTechs;
  mutable std::unique_ptr<TCustomerNextMemoList> FNextMemos;
  mutable std::unique_ptr<TDeadMailAddressList> FDeadMailAddresses;
  mutable std::unique_ptr<TVesmarMenuList> FMenus;
  mutable std::unique_ptr<TStringList> FLastStaffs;
  mutable std::unique_ptr<TStringList> FExtraValues;
};

class TCustomerList : public TTypedNumberedList<TCustomer> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  // The first customer with the ID (the shop is not compared).
  TCustomer* FindByID(int id) const { return TTypedNumberedList::FindByID(id); }
  // The first customer whose key equals the text (letters without case); nil when none.
  TCustomer* FindByKey(const QString& key) const;
  bool ContainsCustomer(const TCustomer* customer) const;
  // Takes the customer out without freeing it and keeps it in ExtractedCustomers; nil
  // (nothing changed) when it is not in the list.
  TCustomer* ExtractCustomer(TCustomer* customer);
  // The set operations of the numbered list, comparing customer keys instead of IDs.
  int CombineLists(const TNumberedList* listA, const TNumberedList* listB, int operation) override;
};

// ---- unit state ----
extern TCustomer* ShopCustomer;            // made at program start, filled by InitShopCustomer
extern TCustomerList* ExtractedCustomers;  // owning; customers taken out by ExtractCustomer

// Fills ShopCustomer ("店舗客" "（フリー）", the current shop, LastDate now ...); its ID stays 0.
void InitShopCustomer();
// Raises the noted highest customer number to the ID when larger; gives the noted number.
int NoteMaxCustomerID(int id);
// Sets the noted highest customer number (the customer data module, when it starts, to the
// highest number of its shop).
void SetNotedMaxCustomerID(int id);
// False for a negative ID or one at or above the noted highest number + [Customer]
// InvalidCheckValue (only while NewCustomerIDMethod is 0 and the check value at least 1).
bool IsPlausibleCustomerID(int id);
// True when the birthday lies between (this year − 20)-04-02 and (this year − 19)-04-01.
bool IsComingOfAgeCandidate(TDateTime birthday);
