#pragma once
// The subtotal rule of the daily total list, which the chains' staff daily sheet offers with
// the same choices.

#include "platform/rtl/DateUtils.h"

// Whether a subtotal row follows the day under the rule (the entry of the list's
// ComboInsertTotalRow): 0 never; 1 after the 10th, the 20th and the end; 2 after every 10th
// day of the period and the end; 3 to 9 after Sunday ... Saturday and the end.
bool IsDailyTotalRowDate(int rule, TDateTime day, TDateTime startDate, TDateTime endDate);
