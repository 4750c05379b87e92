#pragma once
// The data module of the Vandry chain's sheets (the yearly shop table "年間集計", the shop
// period table "店舗集計" and the personal yearly table "個人集計"): the source query, the batch
// move, the work tables and the read queries.
//
// Work tables. Each holds every shop of its build period (the sheets apply their shop range
// when they read it), built by one selection whatever the sheet, only the period differs:
//   Slips      one row per settled slip of "Slip_R.db" (claims included): ShopID, SlipID,
//              Date, Y, M, Tech (TechCount non-zero), the four amounts, New, Ret, Fix
//              (CustomerTypeID 1, 2, 3), NotShopCustomer, CustomerTypeID, StaffID,
//              NamedStaffID, NamedCnt, ReasonID, IntroducedType, IntroducedShopID,
//              IntroducedStaffID, NotClaim; the flags are 0/1 integers so that the read
//              queries count by summing and multiplying them. Key ShopID;SlipID.
//   TechLines  the technique lines of "Slip_T.db" with Y and M. Key ShopID;SlipID;No.
//   Stock      the stock movements of "Stock.db" with Y and M whose OutKind is 0 and that are
//              not left out of the totals (IgnoreTotal). Key ShopID;StockID.
//   Approach   the approach lines of "Slip_AP.db" with Y and M, indexed ShopID;SlipID;
//              ItemType;MenuID (not unique: two approach lines of one menu on a slip are
//              allowed).
//   Work       the work lines of "Slip_W.db" with Y and M, indexed ShopID;SlipID;WorkID (not
//              unique either: one work may be entered twice on a slip).
// An empty claim or shop-customer flag counts as false. Every sheet keeps work tables of its
// own ("~Vandry1Pre_1.db" for the yearly table's slips, "~Vandry2Pre_1.db" for the period
// table's ...), so a sheet's reload never reads another sheet's build; all of them lie in the
// connection's temporary schema (each PC builds its own). The personal table's hold only the
// rows of the staff members it was asked for over its range.
//
// A database error of a build (a missing source table, a repeated key) passes to the caller;
// the work table is then missing or as the last build left it.

#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"
#include "reports/VesmarOriginalSheet.h"

#include <QString>

#include <set>

// The three sheets of the chain, each with its own work tables.
enum class TVandrySheet { Year = 1, Period = 2, Staff = 3 };
enum class TVandryWorkTable { Slips, TechLines, Stock, Approach, Work };

// The work table's name for the sheet: "~Vandry1Pre_1.db", "~Vandry1Pre_2.db",
// "~Vandry1Pre_St.db", "~Vandry1Pre_AP.db", "~Vandry1Pre_W.db" for the yearly table.
QString VandryWorkTableName(TVandrySheet sheet, TVandryWorkTable table);

class TDModuleAnalyzeForVandry : public TDModuleCustom {
 public:
  TDModuleAnalyzeForVandry();

  // The work-table step: the table's selection of the days from start to end (both whole
  // days included) copied into the sheet's work table, which is made anew, then its index.
  // With append the rows are added to the table as the last build left it (its index stays).
  // A condition narrows the selection further (its :STAFFID is staffID).
  void MakeWorkTable(TVandrySheet sheet, TVandryWorkTable table, TDateTime start, TDateTime end,
                     bool append = false, const QString& condition = QString(), int staffID = 0);
  // The yearly table's slips from the first day of the month twelve months before firstMonth
  // (so that every month of the range finds its month of the year before), its technique
  // lines and stock movements from the first day of firstMonth's month, all to the last day
  // of lastMonth's month.
  void MakeShopYearTables(TDateTime firstMonth, TDateTime lastMonth);
  // The period table's slips, technique lines and stock movements of the month and of the
  // same month one year earlier.
  void BuildMonthTables(int year, int month);
  // The personal yearly table's slips, approach lines and work lines from the first day of
  // firstMonth's month to the last day of lastMonth's month, of the staff member asked for:
  // the slips where he is the main staff member, the nominated one or the introducer, his
  // approach and work lines. The sheet reads no other member's rows, so a year of every
  // member's lines is not copied for one of them.
  void MakeStaffYearTables(TDateTime firstMonth, TDateTime lastMonth, int staffID);
  // Another member's rows added to the tables of the last MakeStaffYearTables, over its
  // range (a slip already there for an earlier member is not added again); nothing when his
  // rows are there already. Only after a build that went through (StaffYearTablesMade).
  void AddStaffToYearTables(int staffID);
  bool StaffInYearTables(int staffID) const { return FStaffYearMembers.count(staffID) > 0; }
  // False before the first build and after a build or an addition that failed.
  bool StaffYearTablesMade() const { return FStaffYearEnd > 0; }

  TQuery& QueryTool;  // the source of BM_Pre
  TBatchMove BM_Pre;
  TTable& TableVandryPre_1;
  TTable& TableVandryPre_2;
  TTable& TableVandryPre_St;
  TTable& TableVandryPre_AP;
  TTable& TableVandryPre_W;
  TQuery& QueryTotal;
  TQuery& QueryTech;
  TQuery& QueryReturn;
  TQuery& QueryCustomerTypeCount;
  TQuery& QueryStaff;
  TQuery& QueryStock;
  TQuery& QueryNamed;
  TQuery& QueryIntro;
  TQuery& QueryAP;
  TQuery& QueryWork;

 private:
  void CopyStaffRows(int staffID, bool append);
  TDateTime FStaffYearStart = 0, FStaffYearEnd = 0;
  std::set<int> FStaffYearMembers;
};

TDModuleAnalyzeForVandry* GetDModuleAnalyzeForVandry();
