#pragma once
// The technique-category data module: the slip-by-large-category work table
// "~Slip_TechLargeCategory" (one row per settled slip and visit type of a period that has a
// technique line in a large category 0 to 36, with its line count per category in the
// columns Cate_000 to Cate_036; claims left out, a visit type whose claim flag is empty is
// no claim), made with the pivot table "~Cate_LTP" (whose row n names the column of
// category n; the lines are tallied by category in one pass); the monthly count query of an
// analysis item over it; the technique totals per staff member and category;
// the claims of a period.
//
// A failed build leaves the work table empty (never the rows of an earlier build) and gives
// -1. An item's excluded categories must all be absent from a counted slip, whether its
// target categories are joined by AND or by OR. A category above 36 has no column: as a target
// it is met by no slip, as an exclusion by every slip.

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "reports/VesmarAnalyzes.h"

#include <memory>
#include <vector>

// One record per staff member (ID the staff ID, the staff member's caption), each with a
// TTotalDetailList of per-category totals as its related object; the detail lists are owned
// by a holder list inside, not by the records.
class TStaffTotalList : public TNumberedList {
 public:
  TStaffTotalList();
  ~TStaffTotalList() override;
  // Empties the detail lists' holder, then the records.
  void ClearTotals();
  // A record for the staff member with a new empty detail list, which it returns.
  TTotalDetailList* AddStaff(const TStaff* staff);
  int AddStaffs(const TStaffList* staffs);
  // The staff member's detail list; a record is added first for an ID not listed (captioned
  // "?[ID]" when the global staff list does not know it either).
  TTotalDetailList* GetStaffTotals(int staffID);

 private:
  std::vector<std::unique_ptr<TTotalDetailList>> FDetails;
};

// "(Cate_002>=1) OR ..." wrapped in brackets, then " AND ((Cate_005 IS NULL) AND ...)" for
// the excluded categories; empty without target categories.
QString BuildLargeCategoryCondition(const TLargeCategoryAnalyzeItem* item);

// The categories 0 to 36 that the items test, as targets or exclusions, ascending.
std::vector<int> TestedLargeCategories(const std::vector<const TLargeCategoryAnalyzeItem*>& items);
// The rows of "~Slip_TechLargeCategory" read straight from the lines (the table's own build,
// and pages that count them without keeping them): ShopID, SlipID, VisitTypeID, StaffID,
// NamedStaffID, Sales, with wholeRows D, IntroStaffID, TechCount, Y and M, then Sexuality and
// a column Cate_nnn for each of the categories given (0 to 36; the rows are those of every
// category whichever columns are asked for), over the parameters STARTSHOPID, ENDSHOPID,
// START and END. An item's condition (BuildLargeCategoryCondition) reads these columns as it
// reads the table's.
QString TechVisitTypesSQL(const std::vector<int>& categories, bool wholeRows = false);

class TDModuleTechAnalyze : public TDModuleCustom {
 public:
  TDModuleTechAnalyze();

  // (Re)creates "~Cate_LTP" (row n has Cate_n = 1) and gives its field names as comma text.
  void MakeCateLTPTable(QString& fieldList);
  // 0 on success, -1 when the copy or the index failed (the table is then left empty).
  // Every call raises BuildNumber, so that a module reusing the table can tell that another
  // page has rebuilt it since.
  int MakeSlipLargeCategoryTable(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate);
  int BuildNumber() const { return FBuildNumber; }
  // The monthly count query of the item (Y, M, CNT, Sales); empty text without targets.
  // StaffID 0 or below: every staff member; Sex 0 or below: both, 1 and 2 sex codes 0 and 1.
  void BuildItemCountSQL(const TLargeCategoryAnalyzeItem* item, int staffID, int sex, QString& sql) const;
  void LoadStaffCategoryTotals(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                               TStaffTotalList* totals);
  // List := the period's claims of a known claim kind, each a copy of the kind with the
  // slip's memo after its date ("2024年05月07日（火）...").
  void LoadClaims(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                  TVesmarClaimItemList* list);

  TQuery& QueryTool;
  TTable& TablePivot;               // "~Cate_LTP.db"
  TTable& TableSlip_LargeCategory;  // "~Slip_TechLargeCategory.db"
  TBatchMove BMLargeCategoryPre;
  TQuery& QueryCNT;

 private:
  void SetPeriod(TQuery& query, int startShopID, int endShopID, TDateTime startDate, TDateTime endDate);
  int FBuildNumber = 0;
};

TDModuleTechAnalyze* GetDModuleTechAnalyze();
