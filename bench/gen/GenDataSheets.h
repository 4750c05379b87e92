#pragma once
// What the shop-report sheets and the partner organisation's pages read and the rest of the
// generator leaves empty, written through the program's modules where one writes it:
//   - masters (before the program loads them): two location types ("Location.db");
//   - the shops (once the masters are loaded), saved by the shop saver: a location each and
//     their closed days, one weekday every week (another one for each shop, never today's)
//     and New Year's Day (unless it is today). The day records mark those days closed, no
//     visit falls on them (a visit planned there comes the next open day) and no reservation
//     is booked there. Every shop without customer-category bands ("Cate_Count.db",
//     "Cate_Sales.db") gets those the start-up gave the first shop;
//   - customers: about one new customer in six was introduced, one in three of them by a staff
//     member of the shop, the others by a customer of the shop registered before (who is then
//     the introducer; the shop's first customer has none before him);
//   - slips: each visit type's previous visit of the customer, as the reception loads it
//     (its staff member and nomination: the slips' "LastStaffID", "LastNamedStaffID" and
//     "LastDate"), one nominated hair visit in ten served by another staff member, and an
//     assistant beside the main staff member on one hair technique line in five (the line's
//     sales shared by the distribution rates);
//   - staff day values ("D_Staff_V.db": every daily item for each hair staff member on the
//     open days), the partner organisation's monthly averages ("Avg_National.db": the whole
//     country and each location, around the salon's own figures of the month), and every
//     customer's evaluation by the bands of the last whole month ("Customer_Category.db").
// "Avg_National.db" has no saver in the program (the partner organisation supplies it): its
// rows go through the data layer's table dataset.
//
// Deterministic: every choice comes from a hash of the seed and the record's identity, so
// the generator's own sequence of draws stays as it was.

#include "platform/rtl/DateUtils.h"

#include <cstdint>

class TCustomer;
class TShop;
class TVesmarSlip;

// The location types, saved before the program loads the masters.
void GenDataWriteSheetMasters(uint64_t seed);
// The shops' locations and closed days, and the bands of every shop; after the masters are
// loaded, before the visits are planned.
void GenDataPrepareSheetShops(uint64_t seed, TDateTime today);
// Whether the shop is closed on the day by its rules.
bool GenDataShopClosed(const TShop* shop, TDateTime date);
// The first day from day on (its time of day kept) on which the shop is open.
double GenDataOpenDay(const TShop* shop, double day);
// The introducer of a customer who comes first within the period.
void GenDataSheetCustomer(TCustomer* customer, bool newInPeriod, uint64_t seed);
// The previous visit, a nomination served by another member and the assistants of a filled
// slip.
void GenDataSheetSlip(TVesmarSlip* slip, bool settled, uint64_t seed);
// Takes a stored settled slip as its customer's previous visit of its visit types.
void GenDataSheetSlipSaved(const TVesmarSlip* slip);
// The staff day values, the monthly averages and the customers' evaluations of the period
// from first to last; gives the rows written. Frees what the slips kept.
int GenDataWriteSheetFigures(TDateTime first, TDateTime last, uint64_t seed);
