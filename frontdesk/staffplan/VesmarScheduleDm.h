#pragma once
// The staff schedule data module: the planned shift and memo of a staff member on a date
// in a shop, one row of "Schedule_Staff.db" per plan (key Date;ShopID;StaffID). Plans take
// no record lock: two PCs that change the same plan write the same row, the last one wins.
// A save that fails gives -1 (the reason in LastError and the error log); the caller shows it.

#include "core/support/DModuleCustom.h"
#include "frontdesk/staffplan/VesmarTimeCards.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"

class TShop;

class TDModuleSchedule : public TDModuleCustom {
 public:
  TDModuleSchedule();

  // One empty day per date, then the stored plans of the period (of the shop when given);
  // rows of unknown staff members are skipped. Gives the number of plans read.
  int LoadRange(TDailyStaffScheduleList* list, TShop* shop, TDateTime first, TDateTime last);
  int LoadDay(TDailyStaffSchedule* day, TShop* shop, TDateTime date);
  // 0 when written (the plan becomes Enabled), -1 when the write failed.
  int SaveSchedule(TStaffSchedule* plan);
  // The plan's shift and memo from its row (date, shop and staff member set); false when
  // there is none.
  bool LoadSchedule(TStaffSchedule* plan);

  QString LastError;
  TQuery* QueryTool = nullptr;
  TTable* TableSchedule_Staff = nullptr;

 private:
  int ReadPlans(TDailyStaffScheduleList* list, TDailyStaffSchedule* day, TShop* shop);
};

TDModuleSchedule* GetDModuleSchedule();
