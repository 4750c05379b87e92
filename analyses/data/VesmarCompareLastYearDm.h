#pragma once
// The compare-with-last-year data module: the monthly figures that the comparison page sets
// beside those of the same months a year earlier.
//
// Two stages. MakeWorkTables copies the settled slips of one span (last year's first month to
// this year's last month) into "~CompareLastYear_01" with per-slip 0/1 flags (customer type,
// introduction, named, technique, claim) and the slip's line counts of the large categories 1
// to 12; for a staff member it also builds the visit-type table "~CompareLastYear_02" (large
// categories 1 to 30 from the technique-category module's table) with the visit types of the
// members asked for over the span: a member asked for later has his rows added. LoadScores then sums a work
// table by year and month over the part of the span asked for and makes one score sheet per
// month, with the share and count of every analysis item.
//
// The copy into "~CompareLastYear_01" is made when something reads the table: the month sums
// of a shop range over whole months (a load's two years, the shop list's two months) are read
// in one pass from the statement the copy would run, the same rows; a request that cuts a
// month, or EnsureSlipTable, copies the table first.
//
// The technique-category table takes its time on a large folder: the staff tables are built
// under the wait dialog and reused while a request lies inside the span built last with the
// same sex filter, and only while the technique-category table is still the one built here
// (the technique module counts its builds; a rebuild by another page makes the next staff
// request build again).
//
// Counting rules: customer counts leave claim slips out (the introduction count does not);
// sales sums keep them. An analysis item is counted over the slips that are no claim. Its
// excluded categories must all be absent from a counted slip, whether its targets are joined
// by AND or by OR. A category the work table has no column for (0 and above 12 for the shops,
// above 30 for a staff member) cannot be checked: under AND, or as an exclusion, the item gets
// no figures; under OR it drops out of the targets (the others still count).
//
// The sex filter: 0 male, 1 female, anything else both. For a staff member it applies to the
// visit types, their technique customers and the item counts alike.

#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"
#include "ui/controls/XvWaitDialog.h"

#include <QString>

#include <set>
#include <utility>
#include <vector>

class TLargeCategoryAnalyzeItem;
class TVesmarScore;
class TVesmarScoreList;

class TDModuleCompareLastYear : public TDModuleCustom {
 public:
  TDModuleCompareLastYear();

  // Inherited, staff span cleared, the wait dialog's message.
  void DataModuleCreate() override;

  // "~CompareLastYear_01" for the span (ShopID below 1: every shop), and for StaffID above 0
  // the staff tables when NeedsStaffTables says so. Raises when the technique-category table
  // could not be built (the staff span is then forgotten).
  void MakeWorkTables(int ShopID, int StaffID, TDateTime StartDate, TDateTime EndDate, int Sex);
  // "~CompareLastYear_01" for the shop list: every shop's slips of the month and of the same
  // month a year earlier (the whole month, also for February), nothing between.
  void MakeMonthWorkTables(TDateTime Month, int Sex);
  // List := one sheet per year-month of the work table within the shops and dates (StaffID
  // above 0: that staff member's visit types, added to the staff tables when another member's
  // request built them). MakeWorkTables must have covered the dates.
  void LoadScores(int StartShopID, int EndShopID, TDateTime StartDate, TDateTime EndDate, int StaffID,
                  TVesmarScoreList* List);
  // The copy into "~CompareLastYear_01" of the span of the last MakeWorkTables or
  // MakeMonthWorkTables, when it is not made yet.
  void EnsureSlipTable();
  // Whether a staff request must build the staff tables again.
  bool NeedsStaffTables(TDateTime StartDate, TDateTime EndDate, int Sex) const;
  // The condition of an item over the columns of the level's table ("(LargeTechCategory_02>=1)
  // AND (((LargeTechCategory_07 IS NULL) OR (LargeTechCategory_07=0) ))", "Cate_0nn" for a
  // staff member); empty when the item has no usable condition (see above).
  static QString GetLargeCategoryCondition(const TLargeCategoryAnalyzeItem* Item, bool StaffLevel);
  // The monthly count statement of one item on its own (Y, M, CNT) over the level's table;
  // empty without a usable condition. Sex as for MakeWorkTables, used at the staff level (the
  // shop table is built with it). LoadScores counts the items in its month sums instead.
  QString GetLargeCategoryCountSQL(const TLargeCategoryAnalyzeItem* Item, int StaffID, int Sex = 2) const;
  // 客単価 := 技術売上 ÷ 客数 (money of four decimals); the float 0 without customers.
  void ScoreChanged(TObject* Sender);

  TQuery& QueryPre;
  TQuery& QueryPre2;
  TQuery& QueryTool;
  TQuery& QueryTool2;
  TQuery& QueryTool3;
  TTable& TableCompareLastYear_01;  // "~CompareLastYear_01.db"
  TTable& TableCompareLastYear_02;  // "~CompareLastYear_02.db"
  TBatchMove BMPre_01;
  TBatchMove BMPre_02;
  TXvWaitDialog WaitDialog;

  // The span the staff tables were last built for (0: never), with its sex filter and the
  // technique module's build number of that build.
  TDateTime StaffStartDate = 0;
  TDateTime StaffEndDate = 0;
  int StaffSex = 2;
  int StaffTechBuild = -1;

 private:
  // The sums of one year-month of a work table (the shop level's with the month's first and
  // last date and the item counts in the order of the counted items).
  struct TMonthSums {
    int Key = 0;
    int ShopID = 0;
    TDateTime First = 0, Last = 0;
    int New = 0, Ret = 0, Fix = 0, Named = 0, Tech = 0, Count = 0, Intro = 0;
    Currency TechSales, ItemSales, NamedSales, NewSales, TotalSales, IntroSales;
    std::vector<int> Items;
  };
  // Every shop's months of "~CompareLastYear_01" for one set of items, until the table is
  // made again: a shop range's months are the sums of its shops'.
  std::vector<TMonthSums> FMonths;
  QString FMonthsKey;
  bool FMonthsValid = false;
  bool FSlipsPending = false;  // QueryPre holds the copy of the span, not made yet

  void CopySlips(int ShopID, const std::vector<std::pair<TDateTime, TDateTime>>& Spans, int Sex);
  // The technique-category table of the span, then "~CompareLastYear_02" made anew with the
  // member's visit types.
  void BuildStaffTables(int StaffID, TDateTime StartDate, TDateTime EndDate, int Sex);
  // The member's visit types of the staff span into "~CompareLastYear_02" (replace: the table
  // made anew with them, else added to it).
  void CopyStaffVisits(int StaffID, bool replace);
  // The member's visit types added when the staff tables stand and do not hold them yet.
  void EnsureStaffVisits(int StaffID);
  void ClearStaffSpan();
  std::set<int> FStaffCopied;  // the members whose visit types "~CompareLastYear_02" holds
};

TDModuleCompareLastYear* GetDModuleCompareLastYear();
