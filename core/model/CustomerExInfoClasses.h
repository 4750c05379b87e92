#pragma once
// Two list rows built around a customer record for the customer pages:
//   TCustomerExInfo       one row of the follow-up list: a visit of the customer, the next
//                         visit planned at it, the customer's latest visit and latest
//                         direct-mail action;
//   TCustomerRankingItem  one row of the customer ranking: the customer with the period's
//                         visit count and sales (field names are the ranking query's columns).
// The customer data module fills them from its queries and switches a follow-up row off
// (Enabled false) when its state is 1. "Today" is the program's clock (Date()).

#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/NumberedObjects.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

#include <memory>

class TCustomerExInfo : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TCustomerExInfo)
 public:
  // A row for the customer (taken over: the row frees it).
  static std::unique_ptr<TCustomerExInfo> NewForCustomer(TCustomer* customer);

  // ActionID 0, ActionText empty, ActionDate 0, no customer.
  void Create() override;
  // The own fields (the customer as a copy of the source's), then the base fields.
  void Assign(const TNumberedObject* source) override;

  // Customer := customer (taken over; a different previous one is freed); ID := its ID,
  // Caption := its full name.
  void SetCustomer(TCustomer* customer);
  TCustomer* Customer() const { return FCustomer.get(); }

  // 1 when the day of VisitDate is before the day of LastVisitDate (the customer came
  // again); else 2 when the day of NextDate is before today (the planned visit is overdue);
  // else 0.
  int GetDateState() const;

  TDateTime VisitDate = 0;      // the visit the row is about
  TDateTime NextDate = 0;       // the next visit planned at that visit
  int ActionID = 0;             // the customer's latest direct-mail action
  QString ActionText;           // 'yyyy"年"mm"月"dd"日"', a blank and the action's caption
  TDateTime ActionDate = 0;     // the date of that action
  TDateTime LastVisitDate = 0;  // the customer's latest visit

 private:
  std::unique_ptr<TCustomer> FCustomer;
};

class TCustomerExInfoList : public TTypedNumberedList<TCustomerExInfo> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  // The rows whose GetDateState equals the state.
  int CountByDateState(int state) const;
};

// The customer's staff member (column StaffID) is the inherited Staff, and the menus the
// customer had are the inherited non-owning Menus() list, which the row frees with itself.
class TCustomerRankingItem : public TCustomer {
  VESMAR_NUMBERED_CLASS(TCustomerRankingItem)
 public:
  void Create() override;
  void Assign(const TNumberedObject* source) override;

  Currency GetTotalSales() const;        // TechSales + ItemSales
  Currency GetAverageTechSales() const;  // TechSales / VisitCount to four decimals; 0 without visits
  Currency GetAverageItemSales() const;  // ItemSales / VisitCount; 0 without visits
  Currency GetAverageSales() const;      // GetTotalSales / VisitCount; 0 without visits
  // Whole days between MinDate and MaxDate / (VisitCount - 1); 0 below two visits.
  float GetAverageCycle() const;

  Currency TotalTechSales;  // technique sales over all time
  Currency TotalItemSales;  // item sales over all time
  int IntroduceCount = 0;   // customers this customer introduced
  int VisitCount = 0;       // visits in the ranking period (column CNT)
  TDateTime MinDate = 0;    // first visit in the period
  TDateTime MaxDate = 0;    // last visit in the period
  int TotalVisitCount = 0;  // visits over all time
  TDateTime TotalMaxDate = 0;
  Currency TechSales;   // technique sales in the period
  Currency ItemSales;   // item sales in the period
  Currency NamedSales;  // sales with the customer's nominated staff
};

class TCustomerRankingItemList : public TTypedNumberedList<TCustomerRankingItem, TCustomerList> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};
