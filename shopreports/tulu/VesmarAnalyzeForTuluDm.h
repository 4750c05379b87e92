#pragma once
// The data module of the Planning Tulu staff results sheet: one record per staff member of
// the shop range for a period in CDSStaff (fields in the sheet's column order, "ID" first):
// customer counts, sales as main staff and as approach staff, five large-category counts with
// their shares, average spend, retail rate, men and women and the return rate. Every amount is
// the slips' tax-exclusive value.
//
// The records: the active staff of the shop range (Staff.db, Status 0 or empty) in the staff
// table's order, then every staff ID first met in the slip results. Large categories are read
// by their position in the analysis list (1 "H", 2 "P", 3 "T", 4 "PH", 5 "HH"; fewer than six
// entries stop the build with a message that says so). The return rate is the month of the
// period end less [Original_1] ReturnMonths, one month of every shop, spans up to 120 days.
// Shares, average spend and retail rate stay empty when the staff member has no customers.
//
// Work table (this connection's own): "~ApSlip.db", the period's approach sales per slip,
// visit type and item type. A build that fails raises; the records of the rows before the
// failure stay readable.

#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/db/MemDataSet.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

#include <memory>

class TNumberedList;

class TDModuleAnalyzeForTulu : public TDModuleCustom {
 public:
  TDModuleAnalyzeForTulu();
  ~TDModuleAnalyzeForTulu() override;

  void BuildStaffTotal(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate);

  TQuery& QueryTotal;
  TQuery& QueryApTotal;
  TTable& TableApSlip;
  TBatchMove BMApSlip;  // copy mode, QueryApTotal into TableApSlip
  TQuery& QueryNamedAp;
  TMemDataSet& CDSStaff;

 private:
  std::unique_ptr<TNumberedList> FCategories;  // technique then retail categories, not owned
};

TDModuleAnalyzeForTulu* GetDModuleAnalyzeForTulu();

// The analysis items the build reads (positions 0 to 5), and what the staff are told when the
// list holds fewer.
constexpr int TuluAnalysisItemsNeeded = 6;
QString TuluAnalysisItemsMessage(int count);

// Writes the open dataset's fields and rows as an XML data packet (DATAPACKET 2.0 with
// METADATA/FIELDS and ROWDATA, UTF-8): small integers "i2", integers "i4", currency "r8"
// with SUBTYPE "Money", floats "r8", strings "string" with their WIDTH in bytes; an empty
// value leaves its attribute out. A field name that is no XML name ("P%") is written with
// each such character as "_xHHHH_" ("P_x0025_"), its FIELD carrying the name as fieldname. Gives false (and writes no file) when the file cannot be
// written.
bool SaveDataSetAsDataPacket(TDataSet& dataSet, const QString& fileName);
