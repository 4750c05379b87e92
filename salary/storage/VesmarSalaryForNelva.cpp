/*
 * Turns the items already collected in a staff member's score into pay amounts, by sorting each
 * measure into a band and looking up the amount or factor for that band. The helpers read and
 * round the inputs, the allowance functions pick the table cell, and ComputeNelvaDerivedItems
 * writes the results back into the same score. ComputeNelvaScores does so for the whole staff list
 * and makes a score where there is none. Sales, return rates, staff counts and targets must be in
 * the score first, since the amounts come from whatever the items hold at that moment.
 */
#include "salary/storage/VesmarSalaryForNelva.h"

#include "scores/model/QaScoreClasses.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

// NelvaApBand picks the row and NelvaIntroductionBand the column. An AP amount of 32,000 (band 3)
// with 4 introduced customers (band 3) reads 6,000.
const int32_t NelvaAssistantTable[5][5] = {
    {0, 1800, 3000, 3600, 4200},      {2000, 3000, 5000, 7000, 8000},    {2400, 3600, 6000, 7800, 8400},
    {2800, 4200, 7000, 9100, 9800},   {3200, 4800, 8000, 10400, 11200},
};

// Column 0 serves 5 staff or fewer and column 8 serves 13 or more. The zero row means that a
// productivity below 450,000 earns nothing.
const int32_t NelvaCaptainTable[9][9] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {14000, 21000, 28000, 35000, 42000, 49000, 56000, 63000, 70000},
    {28000, 35000, 42000, 49000, 56000, 63000, 70000, 70000, 77000},
    {42000, 49000, 56000, 63000, 70000, 70000, 77000, 84000, 91000},
    {56000, 56000, 70000, 70000, 77000, 84000, 91000, 98000, 105000},
    {70000, 70000, 77000, 84000, 91000, 98000, 105000, 112000, 119000},
    {84000, 84000, 91000, 98000, 105000, 112000, 119000, 126000, 133000},
    {98000, 98000, 105000, 112000, 119000, 126000, 133000, 140000, 147000},
    {112000, 112000, 119000, 126000, 133000, 140000, 147000, 154000, 161000},
};

const int32_t NelvaDeputyTable[9][9] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {4000, 6000, 8000, 10000, 12000, 14000, 16000, 18000, 20000},
    {8000, 10000, 12000, 14000, 16000, 18000, 20000, 20000, 22000},
    {12000, 14000, 16000, 18000, 20000, 20000, 22000, 24000, 26000},
    {16000, 16000, 20000, 20000, 22000, 24000, 26000, 28000, 30000},
    {20000, 20000, 22000, 24000, 26000, 28000, 30000, 32000, 34000},
    {24000, 24000, 26000, 28000, 30000, 32000, 34000, 36000, 38000},
    {28000, 28000, 30000, 32000, 34000, 36000, 38000, 40000, 42000},
    {30000, 30000, 32000, 34000, 36000, 38000, 40000, 42000, 44000},
};

// The first row is not zero: an achievement below 80 % still earns 10,000, provided the target
// passes the test in NelvaExecutiveAllowance. The last three columns are equal, so the amount
// stops growing at 13 staff.
const int32_t NelvaExecutiveTable[8][11] = {
    {10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000},
    {20000, 21000, 22000, 23000, 24000, 25000, 26000, 27000, 28000, 28000, 28000},
    {46000, 48000, 50000, 52000, 54000, 56000, 58000, 60000, 62000, 62000, 62000},
    {71000, 74000, 77000, 80000, 100000, 103000, 106000, 109000, 112000, 112000, 112000},
    {81000, 85000, 89000, 93000, 113000, 117000, 121000, 125000, 129000, 129000, 129000},
    {96000, 101000, 106000, 111000, 131000, 136000, 141000, 146000, 151000, 151000, 151000},
    {111000, 117000, 123000, 129000, 149000, 155000, 161000, 167000, 173000, 173000, 173000},
    {126000, 133000, 140000, 147000, 167000, 174000, 181000, 188000, 195000, 195000, 195000},
};

const int32_t NelvaManagerTable[6][5] = {
    {0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0},
    {30000, 35000, 37000, 39000, 41000},
    {50000, 52000, 54000, 56000, 58000},
    {70000, 72000, 74000, 76000, 78000},
    {90000, 92000, 94000, 96000, 98000},
};

namespace {

long double ValueOf(const TQaScore* score, const char* name) {
  return score->Items()->GetValue(QString::fromUtf8(name), false, 0);
}
// Written with no decimals and read back: halves away from zero.
int64_t Whole(long double x) { return RoundHalfAway(static_cast<double>(x)); }
int64_t Ceil(long double x) { return static_cast<int64_t>(std::ceil(static_cast<double>(x))); }
int64_t Clamp(int64_t v, int64_t low, int64_t high) { return std::clamp(v, low, high); }

// The band of v: 1 + the number of bounds that v reaches.
int BandOf(int64_t v, std::initializer_list<int64_t> bounds) {
  // Starting at 1 means that callers subtract 1 to index a table. With n bounds the result is 1 to
  // n + 1, which must match the table's rows.
  int band = 1;
  for (int64_t b : bounds)
    if (v >= b) ++band;
  return band;
}

// Round(x x 10000) / 10000: the value as a fixed-point amount.
long double AsAmount(long double x) { return static_cast<long double>(Round(x * 10000)) / 10000; }

// The achievement rate of a charge of shops: strict test of the target against 1,000,000 a
// shop; every shop must have a target.
long double ChargeRate(const TQaScore* score, const char* shops, const char* entered, const char* sales,
                       const char* target) {
  const int64_t m = Ceil(ValueOf(score, shops));
  const int64_t i = Ceil(ValueOf(score, entered));
  const int64_t s = Round(ValueOf(score, sales) * 10000);
  const int64_t t = Round(ValueOf(score, target) * 10000);
  // With a shop count of 0 the target still has to exceed 0, so the division does not meet a zero.
  // Two shops with 8,000,000 targeted and 7,600,000 sold give 95; a target of exactly 2,000,000
  // gives 0.
  if (i == m && t > i * 1000000 * 10000) return static_cast<long double>(s) / t * 100;
  return 0;
}

// The array reference fixes the size at 9 x 9, which the clamp to 5..13 and the nine productivity
// bands fill exactly.
long double ShopManagerAllowance(const TQaScore* score, const int32_t (&table)[9][9], const char* staff,
                                 const char* productivity) {
  const int64_t s = Clamp(Ceil(ValueOf(score, staff)), 5, 13);
  return table[NelvaProductivityBand(ValueOf(score, productivity)) - 1][s - 5];
}

}  // namespace

// The bounds are tenths of a percent: 84.95 becomes 850 and reaches band 5, 84.94 becomes 849 and
// stays in band 4. The small addend lifts a value that floating point left just under a half.
int ReturnRateBand(long double rate) {
  return BandOf(Whole((rate + 0.00001L) * 10), {700, 750, 800, 850, 900, 950});
}

int NewReturnRateBand(long double rate) {
  return BandOf(Whole((rate + 0.00001L) * 10), {350, 400, 450, 500, 550, 600});
}

int NelvaProductivityBand(long double value) {
  return BandOf(Whole(value + 0.000001L), {450000, 500000, 520000, 540000, 570000, 600000, 700000, 800000});
}

int NelvaIntroductionBand(const TQaScore* score) {
  const int64_t n = Round(ValueOf(score, "紹介客数"));
  if (n <= 0) return 1;
  if (n <= 3) return 2;
  if (n <= 5) return 3;
  if (n <= 7) return 4;
  return 5;
}

int NelvaApBand(const TQaScore* score) {
  return BandOf(Whole(AsAmount(ValueOf(score, "店販AP金額")) + 0.000001L), {20000, 30000, 35000, 40000});
}

// The band counts from 0 here, so 14 bounds need 15 amounts. Named sales of 1,000,000 reach four
// bounds and give 55,000; below 300,000 the first amount of 10,000 still applies.
long double NelvaStylistBasePay(const TQaScore* score) {
  static const int64_t bounds[] = {300000,  500000,  800000,  1000000, 1300000, 1500000, 1700000,
                                   1900000, 2100000, 2300000, 2500000, 2700000, 2900000, 3100000};
  static const int32_t pay[] = {10000,  30000,  40000,  50000,  55000,  65000,  90000, 117500,
                                145000, 172500, 200000, 227500, 255000, 285000, 310000};
  const int64_t x = Whole(ValueOf(score, "指名客売上") + 0.00001L);
  int band = 0;
  for (int64_t b : bounds)
    if (x >= b) ++band;
  return pay[band];
}

// The lower of two bands decides, so a strong rate cannot make up for a weak one. With 3 averaged
// months the threshold is 30: a base of 30 is enough for the new customers' own rate, say 46 %
// (band 4), and a fixed rate of 91 % (band 6) leaves band 4, coefficient 1.0.
long double NelvaReturnCoefficient(const TQaScore* score) {
  const int months = Environment ? Environment->Salary.ReturnRateAvgMonths : 0;
  const int64_t threshold = std::max<int64_t>(10, 10 * static_cast<int64_t>(months));
  const int64_t d = Round(ValueOf(score, "新規再来率母数"));
  // Below the threshold the total return rate stands in for the new one, on its own higher scale.
  const int a = threshold > d ? ReturnRateBand(ValueOf(score, "総再来率")) : NewReturnRateBand(ValueOf(score, "新規再来率"));
  const int band = std::min(a, ReturnRateBand(ValueOf(score, "固定再来率")));
  static const long double coefficients[] = {0.2L, 0.6L, 0.8L, 1.0L, 1.1L, 1.3L, 1.4L};
  return coefficients[band - 1];
}

long double NelvaRetailPay(const TQaScore* score) {
  static const int64_t bounds[] = {21000,  35000,  56000,  70000,  91000,  105000, 119000,
                                   133000, 147000, 161000, 175000, 189000, 203000, 217000};
  static const int32_t pay[] = {8000,  12000, 16000, 20000, 22000,  26000,  36000, 47000,
                                58000, 69000, 80000, 91000, 102000, 114000, 124000};
  const int64_t y = Whole(AsAmount(ValueOf(score, "店販売上")) + 0.000001L);
  int band = 0;
  for (int64_t b : bounds)
    if (y >= b) ++band;
  return pay[band];
}

// The steps differ from those of NelvaIntroductionBand: 5 customers give 0.6 here and band 3
// there. Below 4 the factor 0 wipes out the whole retail pay.
long double NelvaIntroductionCoefficient(const TQaScore* score) {
  const int64_t n = Round(ValueOf(score, "紹介客数"));
  if (n < 4) return 0;
  if (n <= 6) return 0.6L;
  if (n <= 8) return 0.8L;
  if (n <= 10) return 1.0L;
  if (n <= 12) return 1.1L;
  if (n <= 14) return 1.3L;
  return 1.4L;
}

long double NelvaAssistantAllowance(const TQaScore* score) {
  return NelvaAssistantTable[NelvaApBand(score) - 1][NelvaIntroductionBand(score) - 1];
}

long double NelvaCaptainAllowance(const TQaScore* score) {
  return ShopManagerAllowance(score, NelvaCaptainTable, "店舗スタッフ数", "店舗総生産性");
}

long double NelvaMultiCaptainAllowance(const TQaScore* score) {
  return ShopManagerAllowance(score, NelvaCaptainTable, "店長店舗スタッフ数", "店長店舗総生産性");
}

long double NelvaDeputyAllowance(const TQaScore* score) {
  return ShopManagerAllowance(score, NelvaDeputyTable, "店舗スタッフ数", "店舗総生産性");
}

// Three shops with 9,000,000 targeted and 8,730,000 sold give 970 per mille, band 5, and 12 staff
// then read 125,000.
long double NelvaExecutiveAllowance(const TQaScore* score) {
  const int64_t s = Clamp(Ceil(ValueOf(score, "店長店舗スタッフ数")), 5, 15);
  const int64_t i = Ceil(ValueOf(score, "店長店舗目標入力数"));
  const int64_t k = Ceil(ValueOf(score, "店長店舗数"));
  long double t = ValueOf(score, "店長店舗目標総売上");
  // A missing target or a sum under 1,000,000 a shop sets t to 0, which also keeps a zero divisor
  // out of the division below. A sum of exactly that amount passes here, unlike in ChargeRate.
  if (k > i || static_cast<long double>(k) * 1000000 > t) t = 0;
  if (t <= 0) return 0;
  const int64_t r = Whole((ValueOf(score, "店長店舗総売上") / t + 0.000001L) * 1000);
  const int band = BandOf(r, {800, 850, 900, 950, 1000, 1050, 1100});
  return NelvaExecutiveTable[band - 1][s - 5];
}

long double NelvaManagerAllowance(const TQaScore* score) {
  // The clamp comes before the target test, so a single managed shop is held to two entered
  // targets and 2,000,000.
  const int64_t m = Clamp(Ceil(ValueOf(score, "管理店舗数")), 2, 6);
  const int64_t i = Ceil(ValueOf(score, "管理店舗目標入力数"));
  long double t = ValueOf(score, "管理店舗目標総売上");
  if (i < m || static_cast<long double>(m) * 1000000 > t) t = 0;
  if (t <= 0) return 0;
  const int64_t r = Whole((ValueOf(score, "管理店舗総売上") / t + 0.000001L) * 1000);
  const int band = BandOf(r, {800, 950, 1000, 1050, 1100});
  return NelvaManagerTable[band - 1][m - 2];
}

// None of the ten results is an input of another, so their order does not change a value. The
// false flag fills an item only where the score has it; the two rates replace those stored by
// CollectTargets.
void ComputeNelvaDerivedItems(TQaScore* score) {
  if (!score) return;
  TQaScoreItemList* items = score->Items();
  items->SetValue(QStringLiteral("管理店舗総売上達成率"), false,
                  ChargeRate(score, "管理店舗数", "管理店舗目標入力数", "管理店舗総売上", "管理店舗目標総売上"));
  items->SetValue(QStringLiteral("店長店舗総売上達成率"), false,
                  ChargeRate(score, "店長店舗数", "店長店舗目標入力数", "店長店舗総売上", "店長店舗目標総売上"));
  items->SetValue(QStringLiteral("スタイリスト本給"), true, NelvaStylistBasePay(score) * NelvaReturnCoefficient(score));
  items->SetValue(QStringLiteral("スタイリスト補助給"), true, NelvaRetailPay(score) * NelvaIntroductionCoefficient(score));
  items->SetValue(QStringLiteral("アシスタント手当"), true, NelvaAssistantAllowance(score));
  items->SetValue(QStringLiteral("店長手当"), false, NelvaCaptainAllowance(score));
  items->SetValue(QStringLiteral("店長手当(複数)"), false, NelvaMultiCaptainAllowance(score));
  items->SetValue(QStringLiteral("幹部手当"), false, NelvaExecutiveAllowance(score));
  items->SetValue(QStringLiteral("マネージャ手当"), false, NelvaManagerAllowance(score));
  items->SetValue(QStringLiteral("副店長手当"), false, NelvaDeputyAllowance(score));
}

void ComputeNelvaScores(TVesmarSalaryProject* project) {
  if (!project || !SalaryStaffs) return;
  for (TNumberedObject* entry : *SalaryStaffs) {
    auto* member = static_cast<TSalaryStaff*>(entry);
    TQaScore* score = project->FindStaffScore(member);
    if (!score) {
      score = new TQaScore();
      // The catalogue copy gives the new score its items, without which the writes with the false
      // flag would leave nothing.
      if (SalaryScoreItems) score->Items()->CopyFrom(SalaryScoreItems);
      score->ID = QString::number(member->ID());
      project->Scores()->Add(score);
    }
    ComputeNelvaDerivedItems(score);
    score->Items()->SetValue(QStringLiteral("基本給"), false, member->BaseSalary.ToExtended());
  }
}
