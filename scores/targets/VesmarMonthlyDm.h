#pragma once
// The monthly targets data module (TDModuleMonthly): a score sheet of a shop or staff member
// for one month stored as rows of "Target.db" (one per score item, keyed Year, Month,
// OwnerType, OwnerID, ItemID), read back into a sheet, and the day-by-day results of a shop
// or a staff member read from the slip tables into a day list, so the target analysis can
// set each day against the month's target. The analyses, salary and shop reports read
// targets through LoadTarget too.
//
// Saving replaces the month in one transaction: the old rows go and every item of the
// sheet, shown or hidden, is written; when any row cannot be written (a second item with
// the same ID, an ID beyond the 16-bit field, a locked table) the result is false and the
// stored month stays as it was. Item texts (Value_String) are cut to 100 CP932 bytes.
//
// The module shows no messages: failures come back as results (or as the errors it lets
// through: a missing table when loading or saving); what went wrong is written to the error
// log.

#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"

class TVesmarScore;
class TShopDailyDataList;
class TStaff;

// The kinds of day results, a set of flags.
enum TResultKind : unsigned {
  ResultNormal = 1,        // counts and sales
  ResultApproach = 2,      // approach sales
  ResultDistribution = 4,  // sales distributed to a staff member
};
using TResultKinds = unsigned;

class TDModuleMonthly : public TDModuleCustom {
 public:
  TDModuleMonthly();

  // Fills the sheet with the stored target of (its OwnerType, ownerID, year, month): the
  // catalogue afresh, the status of the rows (0 without rows), their tax type and rate when
  // the rows hold one (else the sheet keeps its own), and each item's value: a number from
  // the column its row's DataType names, kept in the catalogue's value type; a value stored
  // as a date, boolean or text comes back as a string item holding its stored display text.
  // Items without a row stay 0. A missing table raises.
  void LoadTarget(int ownerID, int year, int month, TVesmarScore* score);
  // Replaces the stored month by the sheet in one transaction; true when every item was
  // written, false (the month as it was) otherwise. A missing table raises.
  bool SaveTarget(int ownerID, int year, int month, TVesmarScore* score);
  // Deletes the rows of that owner and month; false when the deletion failed.
  bool DeleteTarget(int ownerType, int ownerID, int year, int month);

  // The results of the list's shop (which must be set), kinds read in the order normal,
  // approach; a shop has no distributed sales. The normal read clears each day first; the
  // approach read only adds.
  void LoadShopDailyResults(TShopDailyDataList* days, TResultKinds kinds);
  // The results of a staff member in the list's shop, or in every shop when the list has
  // none; the normal and distribution reads each clear the days first, so callers ask for
  // one kind at a time.
  void LoadStaffDailyResults(TStaff* staff, TShopDailyDataList* days, TResultKinds kinds);

  TTable& TableTarget;   // appends the target rows
  TQuery& QueryTarget;   // reads and deletes them
  TQuery& QueryTool;     // the day results
  TTable& TableTarget2;  // for pages that browse Target.db themselves
  TTable& TableTool;

 private:
  void LoadNormalResults(TShopDailyDataList* days, bool staffRows, int staffID, int firstShopID, int lastShopID);
  void LoadApproachResults(TShopDailyDataList* days, bool staffRows, int staffID, int firstShopID, int lastShopID);
  void LoadDistributionResults(TShopDailyDataList* days, int staffID, int firstShopID, int lastShopID);
};

// The one monthly targets module, made on first use.
TDModuleMonthly* GetDModuleMonthly();
