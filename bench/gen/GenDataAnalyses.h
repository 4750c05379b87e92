#pragma once
// What the analyses read and the rest of the generator leaves empty, made through the
// program's modules where one writes it:
//   - masters (before the program loads them): the visit cycles of "Cycle.db" (1ヶ月 to 1年),
//     the visit reasons ("Reason.db"), the weather kinds ("Weather.db"), claim kinds
//     ("Claim.db"), works ("Work.db", per hair category) and two analysis items
//     ("Ana_LC.db": カット＆カラー, and カラー without パーマ);
//   - each customer's visit reason, which the customer's slips carry too;
//   - on settled slips: the visit reason, a claim now and then (one slip in 60: its visit
//     type marked as a claim with one claim kind), work lines of the staff member for the
//     hair works of the slip's categories, and on about one slip in eight an approach: one of
//     its lines (a retail one where there is one) proposed by the staff member;
//   - the day records of every shop and day of the period: weather and the staff working
//     per visit type (the shop's staff of that visit type, one or two fewer now and then).
// Cycle.db and Ana_LC.db have no saver in the program yet (the master module only reads the
// cycles; the analysis module that writes the items comes later): their rows go through the
// data layer's table dataset.
//
// Deterministic without drawing from the generator's own sequence: every choice comes from
// a hash of the seed and the record's identity (customer, visit time, shop and day), so the
// rest of a folder stays as it was without these additions.

#include "platform/rtl/DateUtils.h"

#include <cstdint>

class TCustomer;
class TVesmarSlip;

// The masters above, saved before the program loads the masters.
void GenDataWriteAnalysisMasters(uint64_t seed);
// The customer's visit reason (of ReasonList), by shop and number.
void GenDataAnalysisCustomer(TCustomer* customer, uint64_t seed);
// Reason, claim, work lines and approach of a filled slip (settled ones only, but the
// reason).
void GenDataAnalysisSlip(TVesmarSlip* slip, uint64_t seed, bool settled);
// The day records of every shop of ShopList from first to last; gives how many were saved.
int GenDataWriteAnalysisDays(TDateTime first, TDateTime last, uint64_t seed);
