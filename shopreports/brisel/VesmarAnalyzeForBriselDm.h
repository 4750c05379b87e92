#pragma once
// The data module of the Brisel ten-day sales report ("売上旬報"): report lines (technique
// combinations, hair sales, retail by category, totals, customer counts, staff count) against
// the days of a period, the period total "合計" (column ID 1) and the month to date "累計"
// (ID 10); each cell a count (Value) and an amount in yen (Value2).
//
// The chain's technical categories 1 to 5 are cut, colour, perm, straightening and
// treatment; visit type 1 is the hair visit analysed by technique, visit type 2 the one whose
// retail categories get lines of their own. Every query runs from the first day of the
// period's month to its end, so the days before the period feed "累計" alone.
//   SalesType  0 amounts after discount (SalesWithoutTax), 1 before (technique Price, retail
//              TotalPrice)
//   CountType  0 exclusive combinations, 1 each category counted by itself (104, 106 empty)
// Values travel as bound parameters; the category columns "Cate_NNN" are made from the
// integer IDs of Cate_T and checked against the work table before a statement names them.
//
// Work tables (this connection's own): "~Cate_TP.db" (a row per technical category with 1 in
// its own column) and "~Slip_Brisel.db" (a row per hair slip: date, customer, age, the slip's
// technique amount and its amount per category).

#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"

#include <QStringList>

class TDateItemList;
class TNumberedList;
class TValueTable;

class TDModuleAnalyzeForBrisel : public TDModuleCustom {
 public:
  TDModuleAnalyzeForBrisel();

  static constexpr int TotalColumnID = 1;   // "合計"
  static constexpr int MonthColumnID = 10;  // "累計"

  // The report lines in order (owning numbered objects): the technique lines, 110, one line
  // per retail category of visit type 2, then 130 to 190.
  static void BuildLines(TNumberedList* lines);
  // A day item per day from start to end ("dd日(ddd)"), then "合計" and "累計".
  static void BuildColumns(TDateItemList* columns, TDateTime start, TDateTime end);

  // Clears and fills the table (rows the lines, columns the day items) for the shop range
  // and the period start to end.
  void BuildReport(int startShopID, int endShopID, TDateTime start, TDateTime end, TValueTable* table);

  void PrepareCategoryTable();
  void BuildSlipTable(int startShopID, int endShopID, TDateTime first, TDateTime last);
  // Rows (Date, CNT, Sales) into the line: the day cell set (or raised with add), "累計"
  // always raised.
  void RunDailyQuery(const QString& sql, TValueTable* table, int lineID, bool add, bool fractional);
  // Rows (Date, CategoryID, CNT, Sales) into the line of each category.
  void RunDailyCategoryQuery(const QString& sql, TValueTable* table);
  // what: 1 the count, 2 the amount, 3 both.
  void SetDayCell(TValueTable* table, int lineID, int what, TDateTime date, double count, double amount);
  void DeriveTotals(TValueTable* table);

  int SalesType = 0;
  int CountType = 0;
  int StartShopID = 0;
  int EndShopID = 9999;
  TDateTime QueryStartDate = 0;
  TDateTime QueryEndDate = 0;
  int VisitTypeID = 1;
  QStringList CategoryFields;  // "Cate_001" ...

  TQuery& QueryDaily;
  TTable& TableCate_TP;
  TQuery& QuerySlip;
  TBatchMove BMSlip_BRISEL;  // copy mode, QuerySlip into TableSlip_BRISEL
  TTable& TableSlip_BRISEL;

 private:
  void BindDailyParams(TQuery& q) const;
  // The category columns the statements name; raises when the work table lacks one.
  void RequireCategoryFields(const QStringList& fields) const;
};

TDModuleAnalyzeForBrisel* GetDModuleAnalyzeForBrisel();

// "Cate_001" for 1: the column of a technical category (IDs from 0 up).
QString BriselCategoryField(int categoryID);
