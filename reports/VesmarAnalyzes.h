#pragma once
// The value records that the analyses exchange, filled by the data modules and pages of the
// back office, the analyses, the scores and the shop reports and read by their grids:
//
//   TSalesDetail          sales totals of one group (a shop, a staff member, a category ...)
//   TTotalDetail          the same with the technique customers and one TSalesDetail per
//                         customer type of the master (CustomerTypes), and its list
//   TLargeCategoryAnalyzeItem  an analysis item: a named condition over the large technique
//                         categories a slip's lines fall into, and its list
//   TDateItem             one day (ID yyyymmdd), and the list of the days of a range
//   TCycleList            visit-cycle bands (core's TCycle)
//   TShopTaxInfo          the tax type and rate of one shop, and its list
//
// Every record is a numbered record and every list a numbered list (ID, caption, lookup by
// ID); the lists own their records unless said otherwise. Amounts are stored as entered
// ("...WithoutTax" of the slips): a page converts them for its tax display.
//
// Two program-wide lists live from the program's start to its end, created empty:
//   LargeCategoryAnalyzeItemList  the analysis items of "Ana_LC.db" (the analysis data
//                                 module loads and saves them, the options page edits them);
//   CycleList                     the visit cycles of "Cycle.db" (TDModuleMaster::LoadCycleList
//                                 fills it; the return-rate analyses read it).
// Their loaders replace the contents; nobody deletes the lists.
//
// Copies: adding a record to an owning list as a copy (AddItem(record, true)) keeps its
// figures: TSalesDetail and TTotalDetail copy their totals (the customer-type details by
// customer type ID), TLargeCategoryAnalyzeItem its condition.

#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/NumberedObjects.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

#include <cstdint>
#include <memory>

class TSalesDetail : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TSalesDetail)
 public:
  void Assign(const TNumberedObject* source) override;
  // TechSales / CustomerCount kept to four decimals; 0 below one customer.
  virtual Currency GetAverageTechSales() const;
  virtual Currency GetAverageSales() const;
  // Every total and counter 0, TaxType 1, TaxRate 0.08. A new record is not cleared: all 0.
  virtual void Clear();

  Currency TechSales;  // as entered
  Currency ItemSales;
  Currency TotalSales;
  int32_t CustomerCount = 0;
  double TaxRate = 0;
  uint8_t TaxType = 0;  // 0 none, 1 exclusive, 2 inclusive
};

// The totals of a group with its technique customers and its breakdown by customer type:
// CustomerTypes holds one copy of every customer type of CustomerTypeList (as the master
// stood when the record was made), each with its own TSalesDetail as related object.
class TTotalDetail : public TSalesDetail {
  VESMAR_NUMBERED_CLASS(TTotalDetail)
 public:
  ~TTotalDetail() override;
  void Create() override;
  void Assign(const TNumberedObject* source) override;
  // TechSales / TechCount; 0 below one technique customer.
  Currency GetAverageTechSales() const override;
  // TotalSales / GroupCustomerCount; 0 below one customer.
  Currency GetAverageSales() const override;
  // The totals, the customer-type details and ExtraItems emptied, then TSalesDetail::Clear.
  void Clear() override;

  // The detail of the customer type; nil when the type is not in CustomerTypes.
  TSalesDetail* GetCustomerTypeDetail(int customerTypeID) const;
  // That detail's CustomerCount; 0 without one.
  int GetCustomerTypeCount(int customerTypeID) const;
  // GroupCustomerCount and the three sales := the sums over the customer-type details
  // (money added exactly); TechCount stays.
  void SumCustomerTypes();

  TCustomerTypeList* CustomerTypes() const { return FCustomerTypes.get(); }
  TNumberedList* ExtraItems() const { return FExtraItems.get(); }  // owning; nothing fills it yet

  int32_t TechCount = 0;           // slips of the group that hold technique
  int32_t GroupCustomerCount = 0;  // slips of the group

 private:
  std::unique_ptr<TCustomerTypeList> FCustomerTypes;
  std::unique_ptr<TNumberedList> FExtraItems;
};

class TTotalDetailList : public TTypedNumberedList<TTotalDetail> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  // The record of the ID, or a new one with that ID appended (totals 0, TaxType 0).
  TTotalDetail* FindOrAdd(int id);
};

// An analysis item of the technique analyses. ID and Caption are the item's number and
// name; the condition: the target categories (対象項目), each at least twice with IsDouble
// (2個以上), joined by OR instead of AND with IsOr (結合条件), none of the excluded
// categories on the slip (除外項目); AddTotal: the item may be summed with others.
// VisitType is the visit type of the first target category: set when the first category
// comes, nil again when the list empties, kept while categories are added.
class TLargeCategoryAnalyzeItem : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TLargeCategoryAnalyzeItem)
 public:
  ~TLargeCategoryAnalyzeItem() override;
  // ID -1, no categories, IsDouble and IsOr off, AddTotal on.
  void Create() override;
  // The condition (category references in order, flags, visit type), then the base fields.
  void Assign(const TNumberedObject* source) override;
  // The change handler of Categories.
  void UpdateVisitType();
  // "カット＆カラー"; with IsDouble the first category only: "カット（2つ以上）"; excluded
  // ones follow as " （除外：パーマ ）". IsOr is not shown.
  QString GetConditionText() const;
  // Exactly one target category: no IsDouble, no IsOr, nothing excluded.
  bool IsSingleCategory() const;

  TVesmarLargeCategoryList* Categories() const { return FCategories.get(); }          // not owning
  TVesmarLargeCategoryList* OmitCategories() const { return FOmitCategories.get(); }  // not owning

  bool IsDouble = false;
  bool IsOr = false;
  TVisitType* VisitType = nullptr;  // not owned
  bool AddTotal = true;

 private:
  std::unique_ptr<TVesmarLargeCategoryList> FCategories;
  std::unique_ptr<TVesmarLargeCategoryList> FOmitCategories;
};

class TLargeCategoryAnalyzeItemList : public TTypedNumberedList<TLargeCategoryAnalyzeItem> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

// One day: ID yyyymmdd (0 for a date outside the years 1 to 9999), caption the date in
// DisplayFormat ("yyyy/mm/dd").
class TDateItem : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TDateItem)
 public:
  static std::unique_ptr<TDateItem> NewForDate(TDateTime date);
  void Create() override;
  void Assign(const TNumberedObject* source) override;
  void SetDate(TDateTime date);
  QString GetCaption() const override;

  TDateTime Date = 0;
  QString DisplayFormat;
  int Month = 0;
  int Day = 0;
  int Year = 0;
};

class TDateItemList : public TTypedNumberedList<TDateItem> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  // One item per day from start to end, each start + n days (start's time of day kept); an
  // end before the start gives the start alone. FindByID takes the yyyymmdd number.
  void BuildRange(TDateTime start, TDateTime end);
  TDateItem* FindByDate(TDateTime date) const;

  TDateTime StartDate = 0;  // the range of the last BuildRange
  TDateTime EndDate = 0;
};

// Visit-cycle bands; the return-rate analyses read MaxDays as the cycle's length in days.
class TCycleList : public TTypedNumberedList<TCycle> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

// The tax of one shop's slips: ID the shop ID.
class TShopTaxInfo : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TShopTaxInfo)
 public:
  void Create() override;
  void Assign(const TNumberedObject* source) override;

  double TaxRate = 0;
  uint8_t TaxType = 0;
};

class TShopTaxInfoList : public TTypedNumberedList<TShopTaxInfo> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  // The shop's type and rate and true; 0, 0 and false for a shop not listed.
  bool GetTaxInfo(int shopID, uint8_t& taxType, double& taxRate) const;
};

// The program-wide lists (owning, never nil).
extern TLargeCategoryAnalyzeItemList* LargeCategoryAnalyzeItemList;
extern TCycleList* CycleList;
