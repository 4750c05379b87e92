#pragma once
// Small records that the analyses exchange: the sales totals of one group (TSalesDetail,
// TTotalDetail and its list) and the day keys of a date range (TDateItem and its list).
// All lists own their records.

#include "core/model/NumberedObjects.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

#include <cstdint>

class TSalesDetail : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TSalesDetail)
 public:
  // TechSales / CustomerCount kept to four decimals; 0 below one customer.
  virtual Currency GetAverageTechSales() const;
  virtual Currency GetAverageSales() const;
  // Every total and counter 0, TaxType 1, TaxRate 0.08.
  virtual void Clear();

  Currency TechSales;  // without tax
  Currency ItemSales;
  Currency TotalSales;
  int32_t CustomerCount = 0;
  double TaxRate = 0;
  uint8_t TaxType = 0;
};

// The totals of a group (a shop, a staff member ...) with its technique customers.
class TTotalDetail : public TSalesDetail {
  VESMAR_NUMBERED_CLASS(TTotalDetail)
 public:
  // TechSales / TechCount; 0 below one technique customer.
  Currency GetAverageTechSales() const override;
  // TotalSales / GroupCustomerCount; 0 below one customer.
  Currency GetAverageSales() const override;
  void Clear() override;

  int32_t TechCount = 0;           // slips of the group that hold technique
  int32_t GroupCustomerCount = 0;  // slips of the group
};

class TTotalDetailList : public TTypedNumberedList<TTotalDetail> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  // The record of the ID, or a new one with that ID appended.
  TTotalDetail* FindOrAdd(int id);
};

// One day: ID yyyymmdd, caption the date in DisplayFormat.
class TDateItem : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TDateItem)
 public:
  static std::unique_ptr<TDateItem> NewForDate(TDateTime date);
  void Create() override;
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
  // One item per day from start to end (start + n days); an end before the start gives the
  // start alone.
  void BuildRange(TDateTime start, TDateTime end);
  TDateItem* FindByDate(TDateTime date) const;

  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
};
