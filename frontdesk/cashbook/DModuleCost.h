#pragma once
// The cost data module: the one reader and writer of the cash book "Cost.db", the counted
// register money "Coin_Cnt.db", the head-office cost rows "Cost_Office.db" and the income
// statements "IncomeStatement.db". The front desk's today pages, the cash book and the
// cost and income pages all read the day's register money through it:
//   register money = cash sales of the settled slips + the signed sum of the day's entries
//   (incomes positive, expenses negative; the morning float is an income entry).
//
// Shop ranges are StartShopID..EndShopID (0 and 9999 for all shops); a day is the whole
// day of the date given; sums are 0 when nothing matched.
//
// Writes: SaveCost takes the next serial number inside its write transaction, so two PCs
// never draw one number; SaveIncomeStatement writes the statement row and the month's
// office rows in one transaction (all or nothing). A failed write gives its failure result
// (-1, false) and leaves the engine's text in the error log; nothing is shown here. Read
// errors (a missing table) raise to the caller.

#include "frontdesk/cashbook/VesmarCostClasses.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <QHash>

class TShop;

class TDModuleCost : public TDModuleCustom {
 public:
  TDModuleCost();

  // The shop's highest serial number + 1; 1 when the shop has no entry.
  int GetNextSerialNo(int shopID);
  // Updates the entry's row (its shop and serial number) or, for a new entry or one whose
  // row is gone, appends it under the next serial number. Gives the serial number (also
  // the item's ID), -1 on failure. A stored morning float becomes [Cost]
  // MorningMoneyPrice when [Cost] MorningMoneyType is 1.
  int SaveCost(TCostItem* item);
  void DeleteCost(const TCostItem* item);
  // Empties the list and fills it with the day's entries of the range (only expenses
  // without allEntries); gives the count.
  int LoadCostsOfDay(int startShopID, int endShopID, TDateTime date, TCostList* list, bool allEntries = true);

  Currency GetCashSales(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate);
  Currency GetCashSalesOfDay(int startShopID, int endShopID, TDateTime date);
  // Incomes less expenses.
  Currency GetCostBalance(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate);
  Currency GetCostBalanceOfDay(int startShopID, int endShopID, TDateTime date);
  // The sum of the prices of one direction (+1 income, -1 expense).
  Currency GetCostSumByType(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate, int costType);
  Currency GetCostSumByTypeOfDay(int startShopID, int endShopID, TDateTime date, int costType);
  // The signed sum of the morning-float entries.
  Currency GetMorningMoney(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate);
  Currency GetMorningMoneyOfDay(int startShopID, int endShopID, TDateTime date);

  // The counts of the days and shops added up; all zero when none.
  void LoadCoinCount(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate, TMoneyCount& counts);
  void LoadCoinCountOfDay(int startShopID, int endShopID, TDateTime date, TMoneyCount& counts);
  // The same for each day of the period with a count, keyed by the day's number (its whole
  // days), from one statement; days without a count are not listed.
  void LoadCoinCountsByDay(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                           QHash<int, TMoneyCount>& counts);
  bool SaveCoinCount(int shopID, const TMoneyCount& counts, TDateTime date);

  // The latest day with entries before the date; 0 when none.
  TDateTime GetLastCostDateBefore(int startShopID, int endShopID, TDateTime date);

  // Per-category sums of one direction of the shop (0 without shop) into the list: the
  // entry whose ID is the category's gets the sum; a category without entry gets a new one.
  void LoadCostsByKind(TCostList* list, int costType, const TShop* shop, TDateTime startDate, TDateTime endDate);
  void LoadCostsByKindOfMonth(TCostList* list, int costType, const TShop* shop, int year, int month);

  // 0 when a stored statement was found, -1 when not; fills the month's shop costs and
  // sales either way, the office amounts and the stored caption, tax and memo when found.
  int LoadIncomeStatement(TIncomeStatement* statement);
  // The statement row and the month's office rows in one transaction: 0, or -1 with
  // both tables as they were.
  int SaveIncomeStatement(TIncomeStatement* statement);

  // The scratch query of the pages over the cash book (the cost totals, the income
  // statement list), on the data folder.
  TQuery& QueryTool;

 private:
  Currency SumOf(const QString& table, const QString& sql, int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                 const QVariantList& more = {});
};

TDModuleCost* GetDModuleCost();
