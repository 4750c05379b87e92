#pragma once
// The data module of the Carnow chain's sheets: the daily sales report's figures, the shop
// targets and month parameters, and the staff workload table.
//
// Daily figures (LoadDailyFigures): one TAnalyzeParamsForCarnow for a shop range, a visit type
// (0 or below: all) and a period of whole days. With all visit types a slip counts once (the
// work table "~Ana_W01.db" holds one row per non-claim slip); with one visit type every
// visit row of that type counts, the register takings are 0 and the tax is worked out from
// the summed net sales at the rate in force on the period's first day (the slips of a past
// period were taxed at that day's rate, not at today's). Women are the customer records of
// sex code 1; men the counted rows less the women, so a slip without a customer record counts
// as a man as long as one counted row has a record, and both are 0 when none has.
//
// Targets (Tg_Visit_Wq.db, one row per shop, month and visit type) and shop months
// (M_Shop_Wq.db, one row per shop and month): LoadTarget sums the rows of a shop range and of
// one visit type or all; SaveTarget and SaveShopMonth replace their row in one transaction
// (a failure keeps the old row, is written to the error log and gives false).
//
// Staff workload (BuildStaffWorkload): CDSStaff, one row per staff ID, with the figure
// fields of the fixed positions 0 to 38 and then one integer field per staff daily-value
// group, named "Group_<ID>" and labelled by the group's caption (DisplayLabel), so a group
// never shares a field with a figure or with another group of the same caption. The shop range
// selects the staff list and the shop's work minutes; the slip figures are those of all
// shops. Women are the slips of sex code 1, men the main-staff count less the women.
// Returns take a customer as the home shop and number of the record (CustomerShopID,
// CustomerID) beside the visit's shop and type, and find the earlier visits through the slip
// table's customer index.
//
// Work tables ("~Ana_W01.db", "~O2_R_01.db" to "~O2_R_04.db") live in this connection's
// temporary schema, so two PCs never share them. Database errors of the loads and of the
// build reach the caller.

#include "core/model/NumberedObjects.h"
#include "core/support/DModuleCustom.h"
#include "backoffice/cost/VesmarCostClasses.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/db/MemDataSet.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

#include <memory>

class TShop;
class TValueLine;
class TVesmarValueItemGroupList;

class TAnalyzeParamsForCarnow : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TAnalyzeParamsForCarnow)
 public:
  void Create() override;
  // Every money field and count 0, StaffCount 0, Date today, Shop the current shop, the
  // money count empty.
  void Clear();
  // The cash the drawer should hold: CashSales + OtherCashBalance + MorningMoney.
  Currency GetBookCash() const;
  // The counted notes and coins.
  Currency GetCountedCash() const;

  Currency OtherCashBalance;
  Currency TotalSalesWithTax;
  Currency CashSalesWithTax;
  Currency TotalSalesWithoutTax;
  Currency ItemSalesWithoutTax;
  Currency Tax;
  Currency PermSales;
  Currency TechSalesWithoutTax;
  Currency CardSalesWithTax;
  Currency MorningMoney;
  int32_t CardCount = 0;
  int32_t FemaleCount = 0;
  int32_t CustomerCount = 0;
  int32_t CashCount = 0;
  int32_t PermCustomerCount = 0;
  int32_t NewCustomerCount = 0;
  int32_t ColorCustomerCount = 0;
  int32_t ShopCustomerCount = 0;
  int32_t RepeatCustomerCount = 0;
  int32_t ItemCustomerCount = 0;
  int32_t TechCustomerCount = 0;
  int32_t IntroducedCustomerCount = 0;
  int32_t ItemSalesCount = 0;
  int32_t TreatmentCustomerCount = 0;
  int32_t MaleCount = 0;
  float StaffCount = 0;
  TDateTime Date = 0;
  TShop* Shop = nullptr;
  int32_t FixedCustomerCount = 0;
  int32_t ItemOnlyCustomerCount = 0;
  int32_t ClaimCount = 0;
  Currency CashSales;
  TMoneyCount MoneyCount{};
};

// One shop month's target (the sums of the rows read).
class TTargetForCarnow : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TTargetForCarnow)
 public:
  void Create() override;
  void Clear();  // all five fields 0, Enabled false
  Currency GetTotalSales() const { return TechSalesWithoutTax + ItemSalesWithoutTax; }
  // Technique sales per customer to four decimals (nearest), 0 without customers.
  Currency GetSalesPerCustomer() const;

  Currency TechSalesWithoutTax;
  Currency ItemSalesWithoutTax;
  int32_t CustomerCount = 0;
  int32_t Month = 0;
  int32_t Year = 0;
};

// One shop month: the planned business days and the days with register records so far.
class TManthlyShopParamForCarnow : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TManthlyShopParamForCarnow)
 public:
  void Create() override;
  void Clear();

  int32_t OpenDays = 0;
  int32_t Month = 0;
  int32_t Year = 0;
  int32_t Days = 0;
};

class TDModuleAnalyzeForCarnow : public TDModuleCustom {
 public:
  // Positions of CDSStaff's fixed fields; the value groups follow from FirstGroupField.
  static constexpr int FirstGroupField = 39;

  TDModuleAnalyzeForCarnow();
  ~TDModuleAnalyzeForCarnow() override;
  void DataModuleCreate() override;

  void LoadDailyFigures(int StartShopID, int EndShopID, int VisitTypeID, TDateTime Start, TDateTime End,
                        TAnalyzeParamsForCarnow& Params);
  // The line is keyed by technique categories: each key with lines gets the sales without
  // tax in yen (Value) and the line count (Value2).
  void LoadCategorySales(int StartShopID, int EndShopID, int VisitTypeID, TDateTime Start, TDateTime End,
                         TValueLine& Line);

  void LoadTarget(int StartShopID, int EndShopID, int VisitTypeID, TDateTime Date, TTargetForCarnow& Target);
  bool SaveTarget(int ShopID, int VisitTypeID, TTargetForCarnow& Target);
  void LoadShopMonth(int ShopID, TDateTime Date, TManthlyShopParamForCarnow& Param);
  // The month of every shop of the range: OpenDays and Days summed over the shops whose
  // row is in force (Enabled when at least one is).
  void LoadShopMonths(int StartShopID, int EndShopID, TDateTime Date, TManthlyShopParamForCarnow& Param);
  bool SaveShopMonth(int ShopID, TManthlyShopParamForCarnow& Param);

  // Rebuilds CDSStaff for the inclusive period; the set stays open on its first row (an
  // in-memory set loses its rows when closed).
  void BuildStaffWorkload(int StartShopID, int EndShopID, TDateTime Start, TDateTime End);
  // The text of 仕事時間: hours (no limit at 24) ":" two-digit minutes; "0:00" when empty.
  static QString WorkTimeText(const TField& field);

  TQuery& QueryAnalyze;
  TQuery& QueryPre;
  TTable& TablePre;
  TBatchMove BM_PRE;
  TQuery& QueryTotal;
  TTable& TableTotal;
  TBatchMove BMR01;
  TMemDataSet& CDSStaff;
  TVesmarValueItemGroupList* ItemGroups() const { return FItemGroups.get(); }

 private:
  void PrepareStaffFields();
  void BuildReturnTables(TDateTime Start, TDateTime End);
  std::unique_ptr<TVesmarValueItemGroupList> FItemGroups;
};

TDModuleAnalyzeForCarnow* GetDModuleAnalyzeForCarnow();
