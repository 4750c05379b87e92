#pragma once
// The allowance add-on of one salon chain ([Salary] ForNelva): ten derived score items of
// each staff member's monthly score (achievement rates, the stylist base and supplementary
// amounts, the assistant, shop-manager, executive, manager and deputy allowances) from the
// score's own items and the fixed allowance tables below.
//
// Bands: Whole(x) is x to the nearest integer with halves away from zero, Round(x) with
// halves to even; a count beyond the first or last column of a table takes that column.

#include "salary/model/VesmarSalaryClasses.h"

#include <cstdint>

class TQaScore;

// The tables in whole yen; rows are the bands of the measure (from 1), columns the counts.
extern const int32_t NelvaAssistantTable[5][5];   // AP band x introduction band
extern const int32_t NelvaCaptainTable[9][9];     // productivity band x staff count 5..13
extern const int32_t NelvaDeputyTable[9][9];      // productivity band x staff count 5..13
extern const int32_t NelvaExecutiveTable[8][11];  // achievement band x staff count 5..15
extern const int32_t NelvaManagerTable[6][5];     // achievement band x managed shops 2..6

int ReturnRateBand(long double rate);     // 70-95 % scale, 1..7
int NewReturnRateBand(long double rate);  // 35-60 % scale, 1..7
int NelvaProductivityBand(long double value);  // 1..9
int NelvaIntroductionBand(const TQaScore* score);
int NelvaApBand(const TQaScore* score);
long double NelvaStylistBasePay(const TQaScore* score);
long double NelvaReturnCoefficient(const TQaScore* score);
long double NelvaRetailPay(const TQaScore* score);
long double NelvaIntroductionCoefficient(const TQaScore* score);
long double NelvaAssistantAllowance(const TQaScore* score);
long double NelvaCaptainAllowance(const TQaScore* score);
long double NelvaMultiCaptainAllowance(const TQaScore* score);
long double NelvaExecutiveAllowance(const TQaScore* score);
long double NelvaManagerAllowance(const TQaScore* score);
long double NelvaDeputyAllowance(const TQaScore* score);

// The ten items in order into the score.
void ComputeNelvaDerivedItems(TQaScore* score);
// For every member of SalaryStaffs: his score (made from the catalogue when missing), the
// derived items, then "基本給" := the base salary in yen (when the score has the item).
void ComputeNelvaScores(TVesmarSalaryProject* project);
