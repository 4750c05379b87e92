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
// The amounts "without tax" are without tax whatever the slips were entered in: a period
// entered with tax (the slips' tax type and highest rate of the shops and the period) gives
// its technique, retail, perm and category sums without the tax as the shop daily total
// does (amount / (1 + rate)) and its total as the total with tax less the slips' tax.
// ItemSalesCount is the pieces of every retail line that the retail sales beside it count
// (claims included, the visit type's lines when one is chosen). StaffCount without
// [ShopDaily] AutoStaffCount is the staff on duty of the shop records (D_Visit.db) of a day:
// the visit types' counts together, averaged over the days of a period; with it the staff
// members' work minutes over the shop's opening minutes.
//
// Targets: for all visit types the shops' monthly targets of the target store ("Target.db",
// which the monthly target list edits too): 技術売上, 店販売上 and 客数 of each shop's sheet, the
// amounts taken without tax from the sheet's tax mode; for one visit type the rows of
// "Tg_Visit_Wq.db" (one per shop, month and visit type, without tax in whole yen). LoadTarget
// sums the shops of the range (a shop whose sheet has no status and no figure has none).
// SaveTarget of a visit type replaces its row and makes the shop's monthly target the sum of
// the month's visit-type rows, in one transaction; SaveTarget of all visit types (0) writes the
// shop's monthly target alone. A monthly target is written as the three figures, 総売上 and the
// computed items into the shop's sheet of the month in the sheet's tax mode (whole yen), its
// other items kept; a sheet without a status becomes "入力済み". CopyVisitTypeTargets (the
// start's upgrade, once) gives every month of the visit-type rows whose shop has no monthly
// target the sum of its rows as that target.
// Shop months (M_Shop_Wq.db, one row per shop and month): SaveShopMonth replaces its row in
// one transaction. A failed save keeps the old rows, is written to the error log and gives
// false.
//
// Staff workload (BuildStaffWorkload): CDSStaff, one row per staff ID, with the figure
// fields of the fixed positions 0 to 38 and then one integer field per staff daily-value
// group, named "Group_<ID>" and labelled by the group's caption (DisplayLabel), so a group
// never shares a field with a figure or with another group of the same caption. The shop range
// selects the staff list, the shop's work minutes (of the days not saved as closed) and the slips,
// works, approaches and daily values counted: a page of one shop shows that shop's figures, and a
// staff member of another shop only for the customers served there (the return rate of one shop is
// that of its own customers, of a range every shop's). 技術売上 shares the technique sales of the
// visit types with works out by each member's work value over all of them, every row its share (0
// without work); a visit type without work value keeps its technique sales with the main staff;
// without any work value it stays empty. Women are the slips of sex code 1, men the main-staff count less the
// women.
// Returns take a customer as the home shop and number of the record (CustomerShopID,
// CustomerID) beside the visit's shop and type, and find the earlier visits through the slip
// table's customer index.
//
// Work tables ("~Ana_W01.db", "~O2_R_01.db" to "~O2_R_04.db") live in this connection's
// temporary schema, so two PCs never share them. Database errors of the loads and of the
// build reach the caller.

#include "core/model/NumberedObjects.h"
#include "core/support/DModuleCustom.h"
#include "frontdesk/cashbook/VesmarCostClasses.h"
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
  // The months of the visit-type rows whose shop has no monthly target get the sum of their
  // rows as that target, in one transaction; gives the months written. Raises when one cannot
  // be written (nothing is then written).
  int CopyVisitTypeTargets();
  void LoadShopMonth(int ShopID, TDateTime Date, TManthlyShopParamForCarnow& Param);
  // The month of every shop of the range: OpenDays and Days summed over the shops whose
  // row is in force (Enabled when at least one is).
  void LoadShopMonths(int StartShopID, int EndShopID, TDateTime Date, TManthlyShopParamForCarnow& Param);
  bool SaveShopMonth(int ShopID, TManthlyShopParamForCarnow& Param);
  // The open days of the shop's month by its calendar (the day records and the shop's closed
  // weekdays), as 目標と実績 counts them: what a month without a stored row proposes as its
  // 営業日数. 0 without a shop.
  int CountCalendarOpenDays(TShop* Shop, int Year, int Month);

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
  // The shop's opening minutes of the last build's period (the base of 稼働率): 0 when its
  // day records hold no opening hours.
  double ShopWorkMinutes = 0;
  // The work value of the last build's period (the base of 技術売上): 0 leaves 技術売上 empty.
  Currency WorkValueTotal;
  // The month of the last build's return rates (its first day) and the customers counted
  // there: 0 customers leave 再来率 empty on every row.
  TDateTime ReturnRateMonth = 0;
  int ReturnRateCustomers = 0;
  TVesmarValueItemGroupList* ItemGroups() const { return FItemGroups.get(); }

 private:
  // The visit-type rows of the target's year and month for the shop range and the visit type
  // (0: every visit type), summed into the target (Enabled when a row is there).
  void LoadVisitTypeTargets(int StartShopID, int EndShopID, int VisitTypeID, TTargetForCarnow& Target);
  bool SaveShopTarget(int ShopID, TTargetForCarnow& Target);
  void PrepareStaffFields();
  void BuildReturnTables(int StartShopID, int EndShopID, TDateTime Start, TDateTime End);
  std::unique_ptr<TVesmarValueItemGroupList> FItemGroups;
};

TDModuleAnalyzeForCarnow* GetDModuleAnalyzeForCarnow();
