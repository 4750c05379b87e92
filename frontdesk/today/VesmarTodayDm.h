#pragma once
// TDModuleToday: the day records of the shops.
//   D_Shop.db   one row per shop and day (opening data), key Date;ShopID
//   D_Staff.db  one time card per day, shop and staff member, key Date;ShopID;StaffID
//   D_Visit.db  staff on duty per shop, day and visit type, key ShopID;Date;VisitTypeID
// and three questions to the slip tables: the figures of one shop for a day, the slip totals
// per shop over a date range, and the date of a shop's latest slip.
//
// Every operation opens what it uses and closes it when it ends, also on failure. A save
// that fails (key violation, locked file, any error while posting) cancels the edit and
// gives false; the error goes to the error log, the caller decides what the staff see.
// SaveShopDay writes the day, its staff counts and the re-saved time cards of the day in
// one transaction: when any of them fails nothing of the day is kept.
//
// Slip counts are counts of slips: a slip counts once when its column is not zero, whatever
// the column's value.

#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"

class TShop;
class TStaff;
class TStaffList;
class TShopDailyData;
class TShopDailyDataList;
class TShopResult;
class TTimeCard;
class TTimeCardList;
class TTotalDetailList;

class TDModuleToday : public TDModuleCustom {
 public:
  TDModuleToday();

  // The day's row into the record (true when it exists); without one the record's
  // defaults from the shop's master data. The stored staff counts in both cases.
  bool LoadShopDay(TShopDailyData* day, bool UseSecond = false);
  // The rows of the list's shop over its range. A list without a shop reads, for each date,
  // the row of the current shop (a day of one shop is never taken from another shop).
  void LoadShopDays(TShopDailyDataList* days, bool withStaffCounts);
  void LoadStaffCounts(TShopDailyData* day, bool UseSecond = false);
  bool SaveShopDay(TShopDailyData* day, bool UseSecond = false);
  bool SaveStaffCounts(TShopDailyData* day, bool UseSecond = false);

  // Empties the list and fills it with every staff member of the shop (nil: the current
  // shop), with the day's row or else the plan, and the staff of other shops who have a
  // row for this shop and date. Gives the number of rows found.
  int LoadDayTimeCards(TShop* shop, TTimeCardList* cards, TDateTime date);
  bool SaveTimeCard(TTimeCard* card);
  int GetWorkMinutes(TTimeCard* card);
  // One card per day of the range (at least one, for the start date).
  void LoadStaffTimeCards(TShop* shop, TStaff* staff, TDateTime startDate, TDateTime endDate,
                          TTimeCardList* cards, bool markClosedDays);
  void LoadStaffsOfTerm(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                        TStaffList* staffs);

  // The shop's figures of the day, each slip's amounts with and without tax by the tax type
  // and rate it was entered in (SqlSlipSalesWithoutTax); the record's TaxType and TaxRate,
  // which the caller sets first, are kept for the display (FillSlipTotalsGrid).
  bool LoadShopResult(int shopID, TShopResult* result, TDateTime date);
  void LoadShopTotals(TTotalDetailList* totals, TDateTime startDate, TDateTime endDate);
  // The latest slip date up to today; -1 when the shop has none.
  TDateTime GetLastSlipDate(int shopID);

  TTable* TableD_Shop = nullptr;
  TTable* TableD_Staff = nullptr;
  TQuery* QueryD_Staff = nullptr;
  TQuery* QueryShopResult = nullptr;
  TQuery* QueryTool = nullptr;
  TTable* TableD_Shop2 = nullptr;
  TTable* TableD_Visit = nullptr;
  TTable* TableD_Visit2 = nullptr;

 private:
  void ReadShopDayRow(TDataSet& row, TShopDailyData* day);
  bool PostStaffCounts(TShopDailyData* day, bool UseSecond);
  bool PostTimeCard(TTimeCard* card);
  void ReadCardRow(TDataSet& row, TTimeCard* card);
};

TDModuleToday* GetDModuleToday();
