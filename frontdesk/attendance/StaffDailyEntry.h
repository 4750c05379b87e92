#pragma once
// The front desk's daily report dialog ("成績入力") as the pages of other folders open it (the
// back office's staff daily values), without the dialog itself.

#include "platform/rtl/DateUtils.h"

class TStaff;

// The daily report values of the staff member on the day; true when OK stored them.
bool EditStaffDailyValues(TStaff* staff, TDateTime date);
