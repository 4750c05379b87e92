#include "shopreports/vivelo/VesmarViveloPay.h"

#include "core/model/ShopClasses.h"

#include <algorithm>
#include <iterator>

namespace {

// Sales pay: average monthly technique sales up to and including the bound give the pay;
// below the first step nothing, above the last 9 % of the sales.
struct TSalesPayStep {
  int UpTo;
  int Pay;
};
constexpr int kSalesPayFloor = 300000;
constexpr TSalesPayStep kSalesPaySteps[] = {
    {350000, 5000},  {400000, 6500},  {450000, 8000},  {500000, 9500},  {550000, 11000},
    {600000, 15000}, {650000, 25000}, {700000, 40000}, {750000, 55000},
};
constexpr double kSalesPayRateAbove = 0.09;

// Productivity allowance: the base times the tenths of the first step whose bound the
// productivity does not pass; above the last bound the top rate.
constexpr int kProductivityBase = 160000;
struct TProductivityStep {
  int UpTo;
  int Tenths;
};
constexpr TProductivityStep kProductivitySteps[] = {
    {600000, 0}, {650000, 1}, {700000, 2}, {750000, 3}, {800000, 4},
};
constexpr int kProductivityTopTenths = 5;

// Role pay by the rank's category; position pay by the rank's ID.
constexpr int kRoleCategoryLimit = 3;  // categories below it get the higher role pay
constexpr int kRolePayBelow = 5000;
constexpr int kRolePayOther = 3000;
struct TPositionPay {
  int RankID;
  int Pay;
};
constexpr TPositionPay kPositionPays[] = {{1, 40000}, {2, 15000}, {3, 7000}};

// Introduction allowance per introduced customer and month.
constexpr int kIntroductionPay = 500;

TNumberedObject* RankOf(int staffID) {
  if (!AllStaffList) return nullptr;
  auto* staff = static_cast<TStaff*>(AllStaffList->FindByID(staffID));
  return staff ? staff->Rank : nullptr;
}

// The day of the month, or its last day when the month is shorter.
TDateTime ClosingDayOf(TDateTime month, int closingDay) {
  const int year = YearOf(month), m = MonthOf(month);
  return EncodeDate(year, m, std::min(closingDay, DaysInAMonth(year, m)));
}

}  // namespace

TDateTime ViveloDefaultHalfYearStart(TDateTime today) {
  const int year = YearOf(today), month = MonthOf(today);
  if (month >= 4 && month <= 9) return EncodeDate(year - 1, 10, 1);
  if (month >= 10) return EncodeDate(year, 4, 1);
  return EncodeDate(year - 1, 4, 1);
}

TDateTime ViveloDefaultFourMonthStart(TDateTime today) {
  const int year = YearOf(today), month = MonthOf(today);
  if (month >= 4 && month <= 7) return EncodeDate(year, 4, 1);
  if (month >= 8 && month <= 11) return EncodeDate(year, 8, 1);
  return EncodeDate(month == 12 ? year : year - 1, 12, 1);
}

TDateTime ViveloTermEnd(TDateTime first, int months) { return IncMonth(first, months) - 1; }

void ViveloScoreDays(TDateTime firstMonth, TDateTime lastMonth, int closingDay, TDateTime& startDay,
                     TDateTime& endDay) {
  const TDateTime first = StartOfTheMonth(firstMonth);
  const TDateTime last = StartOfTheMonth(lastMonth);
  if (closingDay <= 0) {
    startDay = first;
    endDay = EndOfTheMonth(last);
    return;
  }
  startDay = ClosingDayOf(IncMonth(first, -1), closingDay) + 1;
  endDay = ClosingDayOf(last, closingDay);
}

int ViveloMonthCount(TDateTime startDate, TDateTime endDate) {
  int months = 0;
  for (TDateTime day = startDate; day < endDate; day = IncMonth(startDate, months)) ++months;
  return std::max(months, 1);
}

Currency ViveloSalesPay(Currency averageSales) {
  if (averageSales < Currency(kSalesPayFloor)) return Currency();
  for (const TSalesPayStep& step : kSalesPaySteps)
    if (averageSales <= Currency(step.UpTo)) return Currency(step.Pay);
  return averageSales * kSalesPayRateAbove;
}

Currency ViveloProductivityAllowance(Currency productivity) {
  int tenths = kProductivityTopTenths;
  const auto step = std::find_if(std::begin(kProductivitySteps), std::end(kProductivitySteps),
                                 [&](const TProductivityStep& s) { return productivity <= Currency(s.UpTo); });
  if (step != std::end(kProductivitySteps)) tenths = step->Tenths;
  return Currency(kProductivityBase / 10 * tenths);
}

Currency ViveloRolePay(int staffID) {
  const TNumberedObject* rank = RankOf(staffID);
  if (!rank) return Currency();
  return Currency(rank->Tag < kRoleCategoryLimit ? kRolePayBelow : kRolePayOther);
}

Currency ViveloPositionPay(int staffID) {
  const TNumberedObject* rank = RankOf(staffID);
  if (!rank) return Currency();
  for (const TPositionPay& p : kPositionPays)
    if (rank->ID() == p.RankID) return Currency(p.Pay);
  return Currency();
}

Currency ViveloIntroductionAllowance(double shownAverage) {
  return Currency(static_cast<long double>(shownAverage) * kIntroductionPay);
}

Currency ViveloRetailPay(Currency general, Currency specialListPrice, Currency specialDiscounted, double rateGeneral,
                         double rateSpecial, double rateSpecialDiscounted) {
  const long double pay = general.ToExtended() * rateGeneral + specialListPrice.ToExtended() * rateSpecial +
                          specialDiscounted.ToExtended() * rateSpecialDiscounted;
  return Currency(pay);
}
