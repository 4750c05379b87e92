#pragma once
// The salary of the generated staff, made through the salary data module as the salary pages
// make it, so that the salary pages show figures on a first look:
//   - one salary system "スタイリスト給与": 支給 基本給 (typed: the staff assignment's base
//     salary), 技術歩合 (10 % of the month's technique sales, 技術売上*0.1) and 総支給額 (their
//     total); 控除 所得税 (5 % of 総支給額, a deduction), 控除計 and 差引支給額 (総支給額 less
//     控除計);
//   - every active staff member assigned to it, with a base salary by rank (店長 300,000 ...
//     アシスタント 190,000);
//   - last month's salary: its project, its score collection (the month before it, as the
//     settings' default score month) and each member's slip made from the system, stored.
// Nothing of it draws on the generator's random sequence.

#include "platform/rtl/DateUtils.h"

// After every other table of the salon is written.
void GenDataWriteSalary(TDateTime today);
