#pragma once
// The compare-with-last-year data module: the monthly figures that the comparison page sets
// beside those of the same months a year earlier.
//
// Two stages. MakeWorkTables copies the settled slips of one span (last year's first month to
// this year's last month) into "~CompareLastYear_01" with per-slip 0/1 flags (customer type,
// introduction, named, technique, claim) and the slip's line counts of the large categories 1
// to 12; for a staff member it also builds the member technique table "~CompareLastYear_03"
// (the rows of the technique-category table, one per visit type with technique lines of the
// large categories 0 to 36, for the visit types the member served and those of the slips he
// introduced) and the visit-type table "~CompareLastYear_02" (large categories 1 to 30 from
// it) with the members asked for over the span: a member asked for later has his rows added.
// LoadScores then sums a work table by year and month over the part of the span asked for and
// makes one score sheet per month, with the share and count of every analysis item.
//
// The copy into "~CompareLastYear_01" is made when something reads the table: the month sums
// of a shop range over whole months (a load's two years, the shop list's two months) are read
// in one pass from the statement the copy would run, the same rows; a request that cuts a
// month, or EnsureSlipTable, copies the table first.
//
// The staff tables hold what the members asked for need, not every member's visits: they are
// found through the slips' staff index and the introductions of the span. They are built
// under the wait dialog and reused while a request lies inside the span built last with the
// same sex filter; a failed build leaves nothing to reuse.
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
  // the staff tables when NeedsStaffTables says so. Raises when the staff tables could not be
  // built (the staff span is then forgotten).
  void MakeWorkTables(int ShopID, int StaffID, TDateTime StartDate, TDateTime EndDate, int Sex);
  // The page's load of the months FirstMonth to EndDate beside the same months a year earlier:
  // MakeWorkTables of the span from FirstMonth a year earlier to EndDate, whose work tables
  // leave out the months between the two ranges when the range is shorter than a year (a
  // month's page reads two months of slips, not thirteen). A later request in the months
  // left out builds the staff tables again.
  void MakeYearWorkTables(int StaffID, TDateTime FirstMonth, TDateTime EndDate, int Sex);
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
  TTable& TableCompareLastYear_03;  // "~CompareLastYear_03.db"
  TBatchMove BMPre_01;
  TBatchMove BMPre_02;
  TXvWaitDialog WaitDialog;

  // The span the staff tables were last built for (0: never), with its sex filter.
  TDateTime StaffStartDate = 0;
  TDateTime StaffEndDate = 0;
  int StaffSex = 2;
  // How often the staff tables were built anew (each time under the wait dialog).
  int StaffBuilds() const { return FStaffBuilds; }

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
  // The slip copy of the spans, and the staff tables when they do not cover them.
  void MakeSpanWorkTables(int ShopID, int StaffID, const std::vector<std::pair<TDateTime, TDateTime>>& Spans, int Sex);
  // "~CompareLastYear_03" made anew for the spans, then both staff tables with the member's rows.
  void BuildStaffTables(int StaffID, const std::vector<std::pair<TDateTime, TDateTime>>& Spans, int Sex);
  // The member's technique rows of the staff span into "~CompareLastYear_03" (the visit types
  // he served and those of the slips he introduced; rows already there stay as they are).
  void AddStaffTechnique(int StaffID);
  // The member's technique rows, then his visit types of the staff span into
  // "~CompareLastYear_02" (replace: the table made anew with them, else added to it).
  void CopyStaffVisits(int StaffID, bool replace);
  // The member's visit types added when the staff tables stand and do not hold them yet.
  void EnsureStaffVisits(int StaffID);
  void ClearStaffSpan();
  std::set<int> FStaffCopied;  // the members whose rows both staff tables hold
  std::vector<std::pair<TDateTime, TDateTime>> FStaffSpans;  // the spans the staff tables hold
  int FStaffBuilds = 0;
};

TDModuleCompareLastYear* GetDModuleCompareLastYear();
