#pragma once
// The data module of the chain Nelva's incentive points, shared by the TikiBreeze point
// editor and the TikiBreeze point sheet.
//
// Stored table "tikibrz.db" (a base table of the catalogue, key Year;Month;StaffID): one row
// per year, month and staff member with the points of the four categories ColorAP (colour
// approaches), TenpanSales (retail sales), AGAP (treatment approaches) and Kaikin (full
// attendance), their sum AddPoint, the staff member's shop when written (0 when none) and
// Enabled (true on every row written; only true rows are summed). A month is always replaced
// as a whole (SaveMonthPoints), inside one transaction: when any step fails the month keeps
// the rows it had, and the error reaches the caller.
//
// Work table "~Ranking_Tvq.db" (this connection's own), rebuilt by BuildMonthRanking: one
// row per staff member with at least one approach of the period, all shops together:
//   "ID" (StaffID), "担当者名" (full name; empty when the staff list does not know the ID),
//   "店舗名" (not filled), "カラーAP" and "トリートメントAP" (technique approaches whose
//   category belongs to large category 2 or 4; an approach whose category is missing from
//   "Cate_T.db" counts in neither), "店販売上" (retail sales of the approaches, whatever
//   their category). A category without figures leaves its field empty.

#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"

#include <vector>

// One staff member's points of a month, as the editor saves them.
struct TNelvaPointRow {
  int StaffID = 0;
  int ShopID = 0;
  int ColorAP = 0;
  int TenpanSales = 0;
  int AGAP = 0;
  int Kaikin = 0;
};

class TDModuleNelva : public TDModuleCustom {
 public:
  TDModuleNelva();

  static constexpr int ColorLargeCategory = 2;
  static constexpr int TreatmentLargeCategory = 4;
  static const QString RankingTableName;  // "~Ranking_Tvq.db"
  static const QString PointTableName;    // "tikibrz.db"

  // Rebuilds "~Ranking_Tvq.db" for the days from startDate to endDate (both included, dates
  // without time); leaves the work table closed. A row that cannot be written is left out
  // and written into the error log; a statement that fails raises.
  void BuildMonthRanking(TDateTime startDate, TDateTime endDate);
  // Deletes every row of the month from "tikibrz.db". Raises when the delete fails, so that
  // the save that calls it rolls back instead of mixing old and new rows.
  void DeleteMonthPoints(int year, int month);
  // Replaces the month: the month's rows deleted, then one row per entry (StaffID above 0)
  // with Enabled true and AddPoint the sum of the four points; all in one transaction.
  // Raises on any failure, with the month as it was.
  void SaveMonthPoints(int year, int month, const std::vector<TNelvaPointRow>& rows);

  TTable& TableRanking;
  TQuery& QueryTool;
  TTable& TablePoint;

 private:
  void CreateRankingTable();
  void AddRankingCounts(int largeCategory, const QString& field, TDateTime startDate, TDateTime endDate);
  void AddRankingSales(TDateTime startDate, TDateTime endDate);
  void PostRankingRow(int staffID, const QString& field, const QVariant& value);
};

TDModuleNelva* GetDModuleNelva();
