#pragma once
// The pay scheme of the chain Vivelo and the terms its two sheets read: the half year (April
// to September, October to March) of the pay score table, the four months (April to July,
// August to November, December to March) of the retail table, the shift to the salary
// closing day ([Salary] EndOfScoreTerm) and the fixed pay items.
//
// Every amount of the scheme is one row of the tables in VesmarViveloPay.cpp.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

// ---- terms ----
// The first day of the half year the sheet opens on for the day: in April to September the
// half year that ended on 31 March (from 1 October of the year before), in October to
// December the one from 1 April of this year, in January to March the one from 1 April of
// the year before.
TDateTime ViveloDefaultHalfYearStart(TDateTime today);
// The first day of the four-month term that holds the day.
TDateTime ViveloDefaultFourMonthStart(TDateTime today);
// The last day of the term of so many months that starts on the first day (no time).
TDateTime ViveloTermEnd(TDateTime first, int months);
// The days a term of calendar months reads: with a closing day above 0, from the day after
// the closing day of the month before the first month to the closing day of the last month;
// a month shorter than the closing day closes on its last day, so terms follow each other
// without gap or overlap. Closing day 0 (or below) keeps the calendar months.
void ViveloScoreDays(TDateTime firstMonth, TDateTime lastMonth, int closingDay, TDateTime& startDay,
                     TDateTime& endDay);
// The months of the days: one month added at a time from the start until the date reaches or
// passes the end; at least 1 (a half year gives 6, also when shifted to a closing day).
int ViveloMonthCount(TDateTime startDate, TDateTime endDate);

// ---- pay items ----
// Sales pay on the average monthly technique sales.
Currency ViveloSalesPay(Currency averageSales);
// Productivity allowance on the shop's productivity (monthly sales per staff member).
Currency ViveloProductivityAllowance(Currency productivity);
// Role pay of the staff member of the global staff list: 0 without member or rank, else by
// the rank's category.
Currency ViveloRolePay(int staffID);
// Position pay by the rank of the staff member of the global staff list.
Currency ViveloPositionPay(int staffID);
// Introduction allowance on the average introduced customers a month, as shown (one decimal).
Currency ViveloIntroductionAllowance(double shownAverage);
// Retail pay on general sales, special items at list price and special items discounted, at
// the rates of [SalaryForVivelo]; rounded to the currency's four decimals.
Currency ViveloRetailPay(Currency general, Currency specialListPrice, Currency specialDiscounted, double rateGeneral,
                         double rateSpecial, double rateSpecialDiscounted);
