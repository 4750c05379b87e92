#pragma once
// The customer search: the search option (TSearchOption, TCustomerSearchOption and its six
// criteria objects), the SQL it generates and the search result (TCustomerSearchResult).
//
// GetSQL is the one way to obtain a search's statement. The generated statement selects
// whole rows of Customer.db; the criteria on the visit history are IN subqueries over the
// slip tables, the reservations and the two search work tables (~cust_ser_pre_01,
// ~cust_intro), which TDModuleCustomer::PrepareSearchTables builds for the option first.
//
// Values in the statement. IDs of master records, numbers and dates are written into the
// text (integers in decimal, dates 'mm/dd/yyyy'). The words the staff type (memo, address,
// mail) never are: they go in as the bound parameters :SEARCHMEMO, :SEARCHADDRESS and
// :SEARCHMAIL, whose values GetSQLParams gives ("%" + trimmed text + "%"). A caller that
// runs the statement binds them (TDModuleCustomer::SearchCustomers takes them).
//
// Text form. SaveToStrings writes INI-like sections ([TCustomerSearchOption], [TBirthDayInfo],
// [NextDayInfo], [CustomerID], [TAgeInfo], [VisitCount], [Introduce]). Dates are written
// "yyyy/mm/dd" whatever the PC's locale (read back also as yyyy-mm-dd). A search over all
// shops writes "Shop=0" and loads as all shops again ("VisitedShop=0" likewise); a text
// without the key loads the current shop, as stored texts of older versions expect. In the
// texts "\" is written "\\", "[" as "\L" and line breaks as "\r" "\n", so a "[" typed into
// a memo no longer ends the section on reading.

#include "core/model/CustomerClasses.h"
#include "core/model/NumberedObjects.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>

class TShop;
class TStaff;

// ---- criteria ----------------------------------------------------------------------------

class TBirthDayInfo : public TObject {
 public:
  TBirthDayInfo() { Clear(); }
  void Clear();
  void Assign(const TBirthDayInfo* source);
  void SaveToStrings(TStringList* list) const;
  bool LoadFromStrings(const TStringList* list);
  int GetStartMonthDay() const { return StartMonth * 100 + StartDay; }
  int GetEndMonthDay() const { return EndMonth * 100 + EndDay; }

  uint8_t SearchType = 0;  // 0 none, 1 dates of birth, 2 month, 3 month-day range
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
  int Month = 1, StartMonth = 1, StartDay = 1, EndMonth = 1, EndDay = 1;
};

class TAgeInfo : public TObject {
 public:
  TAgeInfo() { Clear(); }
  void Clear();
  void Assign(const TAgeInfo* source);
  void SaveToStrings(TStringList* list) const;
  bool LoadFromStrings(const TStringList* list);
  // First and last date of birth of the ages StartAge .. EndAge today.
  bool GetAgeBirthdayRange(TDateTime& first, TDateTime& last) const;
  // The range of the special group SpecialSearch.
  void GetSpecialBirthdayRange(TDateTime& first, TDateTime& last) const;

  uint8_t SearchType = 0;  // 0 none, 1 age band, 2 age range, 3 special group
  int StartAge = 0;
  int EndAge = 99;
  uint8_t SpecialSearch = 0;
};

class TTermInfo : public TObject {
 public:
  explicit TTermInfo(const QString& name) : Name(name) { Clear(); }
  void Clear();
  void Assign(const TTermInfo* source);
  void SaveToStrings(TStringList* list) const;
  bool LoadFromStrings(const TStringList* list);

  QString Name;
  bool Enabled = false;
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
};

class TCustomerIDInfo : public TObject {
 public:
  void Clear() { Enabled = false, EndID = 0, StartID = 0; }
  void Assign(const TCustomerIDInfo* source);
  void SaveToStrings(TStringList* list) const;
  bool LoadFromStrings(const TStringList* list);

  bool Enabled = false;
  int EndID = 0;
  int StartID = 0;
};

class TVisitCountInfo : public TObject {
 public:
  void Clear() { InTerm = true, Enabled = false, Count = 1, CompareType = 0; }
  void Assign(const TVisitCountInfo* source);
  void SaveToStrings(TStringList* list) const;
  bool LoadFromStrings(const TStringList* list);

  bool InTerm = true;
  bool Enabled = false;
  int Count = 1;
  uint8_t CompareType = 0;  // 0 at least, 1 at most, 2 exactly
};

class TIntroduceInfo : public TObject {
 public:
  void Clear() { Introduced = false, Enabled = false, IntroduceCount = 1; }
  void Assign(const TIntroduceInfo* source);
  void SaveToStrings(TStringList* list) const;
  bool LoadFromStrings(const TStringList* list);

  bool Introduced = false;
  bool Enabled = false;
  int IntroduceCount = 1;
};

// The caption of a special age group (the low seven bits of the value); empty for others.
QString GetSpecialAgeCaption(int value);

// ---- options -----------------------------------------------------------------------------

class TSearchOption : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TSearchOption)
 public:
  void Create() override;
  void Assign(const TNumberedObject* source) override;

  // SQL itself when HasOwnSQL, else BuildSQL. The list is the option's own.
  TStringList* GetSQL();
  // The bound values the statement of GetSQL needs (empty for an option's own SQL).
  const QVariantMap& GetSQLParams() const { return FSQLParams; }
  virtual TStringList* BuildSQL() { return &SQL; }
  virtual void SetSQL(const TStringList* lines);
  virtual void Clear();

  TStringList SQL;
  bool HasOwnSQL = false;

 protected:
  QVariantMap FSQLParams;
};

class TCustomerSearchOption : public TSearchOption {
  VESMAR_NUMBERED_CLASS(TCustomerSearchOption)
 public:
  void Create() override;
  void Assign(const TNumberedObject* source) override;
  TStringList* BuildSQL() override;
  void Clear() override;

  bool SaveToStrings(TStringList* list) const;
  bool LoadFromStrings(const TStringList* list);

  // The form 1-8 of the visit match.
  int GetVisitFilterKind() const;
  QString GetVisitTypesText() const;
  QString GetTechCategoriesText() const;
  QString GetItemCategoriesText() const;

  uint8_t Sex = 2;
  TDateTime EndDate = 0;
  TDateTime StartDate = 0;
  TShop* Shop = nullptr;
  uint8_t BloodType = 0;
  TNumberedObject* Area = nullptr;
  TNumberedObject* Job = nullptr;
  TNumberedObject* Reason = nullptr;
  TNumberedList TechCategories{false};
  TNumberedList VisitTypes{false};
  TBirthDayInfo BirthDayInfo;
  TTermInfo NextDayInfo{QStringLiteral("NextDayInfo")};
  TStaff* Staff = nullptr;
  TNumberedList CustomerTypes{false};
  TCustomerIDInfo CustomerIDInfo;
  bool EnabledDate = true;
  QString Memo;
  QString Address;
  TNumberedObject* Generation = nullptr;
  QString Mail;
  bool EnabledMail = false;
  uint8_t VisitDetailType = 0;
  TNumberedList TechMenus{false};
  TNumberedList ItemMenus{false};
  uint8_t MenuConnectType = 0;
  bool IsLost = false;
  TNumberedObject* VisitReason = nullptr;
  TNumberedList ItemCategories{false};
  uint8_t NamedType = 0;
  bool IsClaim = false;
  TNumberedObject* CustomerRank = nullptr;
  TNumberedObject* ABCGeneration = nullptr;
  TAgeInfo AgeInfo;
  TVisitCountInfo VisitCountInfo;
  TNumberedList SetMenus{false};
  bool EnabledTech = false;
  bool EnabledItem = false;
  TShop* VisitedShop = nullptr;
  bool NotInputMail = false;
  uint8_t HistoryType = 0;  // 0 slips, 1 reservations
  TIntroduceInfo IntroduceInfo;
};

// ---- results -----------------------------------------------------------------------------

class TCustomerSearchResult : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TCustomerSearchResult)
 public:
  void Create() override;
  void Assign(const TNumberedObject* source) override;
  int GetCount() const;
  void SetKeepList(bool value);
  bool KeepList() const { return FKeepList; }

  TCustomerList* Customers() const { return FCustomers.get(); }
  TCustomerSearchOption* Option() const { return FOption.get(); }

  QString Memo;
  bool StoreResult = true;
  int Count = -1;
  bool Loaded = false;

 private:
  bool FKeepList = false;
  std::unique_ptr<TCustomerList> FCustomers;
  std::unique_ptr<TCustomerSearchOption> FOption;
};

class TCustomerSearchResultList : public TTypedNumberedList<TCustomerSearchResult> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};
