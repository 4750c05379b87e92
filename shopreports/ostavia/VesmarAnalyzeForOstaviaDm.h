#pragma once
// The data module of the Ostavia visit-count band sheet: per staff member the technique and
// retail visit lines of a period split by how often the customer had come to the shop up to
// the period's end.
//
// A visit line (Slip_V, no claim) of the period counts for its staff member in every shop
// (the sheet's shop only chooses the rows). Its count is the customer's non-claim slips of
// that visit type in that shop up to the period end (the shop's anonymous customer has none).
//   new            count 1 (asked for a staff member or not); introduced customers
//                  (IntroducedType other than 0) apart, as "紹介客"
//   bands 2 to 5   asked for the staff member who also served the previous visit, with a
//                  count in the band's bounds ("~Cnt_def.DB": 2, 3, 4, 5 to 9999)
//   free           any other line with a count above 1 or none
// Counts are lines with technique sales (negative ones too); the introduced count takes the
// same rule, so "新規客" never falls below 0.
//
// Work tables (this connection's own): "~Cnt_def.DB" (bands, made with the module),
// "~c_cnt.db" (counts per shop, customer and visit type) and "~v_c.db" (the period's lines
// with their flags), rebuilt by MakeWorkTables.

#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <map>

// One staff member's figures; an absent part stays unset (Found false) and shows empty.
struct TOstaviaFigure {
  bool Found = false;
  int Count = 0;
  Currency Sales;
};
struct TOstaviaStaffFigures {
  TOstaviaFigure Tech;      // technique lines and sales
  TOstaviaFigure Item;      // retail lines and sales
  TOstaviaFigure New;       // new customers, not introduced
  TOstaviaFigure Bands[6];  // bands 2 to 5 (index = CountID)
  TOstaviaFigure Introduced;
  TOstaviaFigure Free;
  TOstaviaFigure TechAp;  // approach of ItemType 0
  TOstaviaFigure ItemAp;  // approach of ItemType 1
};

class TDModuleAnalyzeForOstavia : public TDModuleCustom {
 public:
  TDModuleAnalyzeForOstavia();

  void DataModuleCreate() override;
  // Creates "~Cnt_def.DB" with its five bands when it is missing; an existing table stays.
  void EnsureCountDefTable();
  // "~c_cnt.db" and "~v_c.db" for the period (both days included).
  void MakeWorkTables(TDateTime startDate, TDateTime endDate);
  // The figures per staff ID from the work tables and the period's approach lines.
  std::map<int, TOstaviaStaffFigures> LoadFigures(TDateTime startDate, TDateTime endDate);

  TQuery& QueryMakePre;
  TTable& TablePre;
  TBatchMove BMMakePre;  // copy mode, QueryMakePre into TablePre
  TQuery& QueryAnalyze1;
  TQuery& QueryAnalyze2;
  TQuery& QueryAnalyze3;
  TQuery& QueryAnalyze4;
  TQuery& QueryAnalyze5;
  TTable& TableCnt_def;
  TQuery& QueryTool;
};

TDModuleAnalyzeForOstavia* GetDModuleAnalyzeForOstavia();
