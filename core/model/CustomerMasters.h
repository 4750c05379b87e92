#pragma once
// The small master lists that customer records and slips point into (customer types, age
// bands, ranks, areas, jobs, visit reasons, styles and analysis classifications) and the
// bounced mail address a customer keeps. The global lists live for the whole run and are
// filled by the master-data module.

#include "core/model/NumberedObjects.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

// A customer type; the order of CustomerTypeList is the order of advancement. ID 1 is the
// new customer.
class TCustomerType : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TCustomerType)
};

class TCustomerTypeList : public TTypedNumberedList<TCustomerType> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

// An age band, both ends inclusive.
class TGeneration : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TGeneration)
 public:
  void Create() override;
  void Assign(const TNumberedObject* source) override;
  bool ContainsAge(int age) const { return MinAge <= age && age <= MaxAge; }

  int MinAge = 0;
  int MaxAge = 0;
};

class TGenerationList : public TTypedNumberedList<TGeneration> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  // By ID; when none, UnknownGeneration with useDefault, else nil.
  TGeneration* FindByIDOrUnknown(int id, bool useDefault) const;
  // The first band that contains the age; else UnknownGeneration.
  TGeneration* FindByAge(int age) const;
};

// A visit cycle: the least and the most days between two visits.
class TCycle : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TCycle)
 public:
  void Create() override;
  void Assign(const TNumberedObject* source) override;

  int MinDays = 0;
  int MaxDays = 0;
};

class TCustomerRankList : public TNumberedList {
 public:
  using TNumberedList::TNumberedList;
  // The first rank whose GetCaption equals the text (case-sensitive); nil when none.
  TNumberedObject* FindByCaption(const QString& text) const;
};

// A bounced mail address: Caption the address, Tag the stored row number (column No).
class TDeadMailAddress : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TDeadMailAddress)
 public:
  void Create() override;
  void Assign(const TNumberedObject* source) override;

  int MailNo = 0;  // which of the customer's addresses bounced
  TDateTime Date = 0;
};

class TDeadMailAddressList : public TTypedNumberedList<TDeadMailAddress> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

// The type after the given one in CustomerTypeList; the last gives itself; a type not in
// the list (or nil) gives the first type (nil for an empty list).
TCustomerType* NextCustomerType(const TCustomerType* type);

// 0 "地区" 1 "職業" 2 "来店動機" 3 "年代" 4 "技術分類" 5 "商品分類" 6 "郵便番号" 7 "天気"
// 8 "新規来店動機" 10 "単価"; other kinds leave the text unchanged.
void GetTransitionAttributeCaption(int kind, QString& caption);
QString GetTransitionAttributeCaption(int kind);
// 0 "名前" 1 "ふりがな" 2 "誕生日" 3 "郵便番号" 4 "住所" 5 "電話番号" 6 "メールアドレス";
// other kinds leave the text unchanged.
void GetCustomerFieldCaption(int kind, QString& caption);
QString GetCustomerFieldCaption(int kind);

// Global lists of the customer unit, all owning, created at program start.
extern TCustomerTypeList* CustomerTypeList;
extern TNumberedList* AreaList;
extern TNumberedList* JobList;
extern TNumberedList* ReasonList;
extern TNumberedList* HairStyleList;   // "Style_H.db"
extern TNumberedList* PermaStyleList;  // "Style_P.db"
extern TNumberedList* ColorStyleList;  // "Style_C.db"
extern TGenerationList* GenerationList;
extern TCustomerRankList* CustomerRankList;
extern TNumberedList* ABCGenerationList;  // "Generation_ABC.db"
extern TNumberedList* RegularTechList;    // "Regular_Tech.db"
extern TNumberedList* SalesRangeList;     // "SalesRange.db"
extern TNumberedList* CountCategoryList;  // "Cate_Count.db"
extern TNumberedList* SalesCategoryList;  // "Cate_Sales.db"
extern TNumberedList* DMTypeList;         // "DMType.db"
extern TNumberedList* CostKindList;       // "Costkind.db"
extern TGeneration* UnknownGeneration;    // "不明", ID 0, ages 0 to 0

// Empties every list above (UnknownGeneration stays).
void ClearCustomerMasterLists();
