#pragma once
// What the staff reports read and the rest of the generator leaves unset, set as a salon
// does in its settings:
//   - the shops' opening hours, 10:00 to 19:00 every weekday (the shop master's open terms),
//     from which every day record takes its opening minutes;
//   - the shares of a menu line's sales between its staff members ("Distribute_Def.db"): the
//     whole line for one staff member, 60 / 40 for two, and so on, so that the slips store
//     each staff member's share of the lines ("Slip_MS.db").

class TShop;

// The opening hours of every weekday, before the shop is saved.
void GenDataShopOpeningHours(TShop* shop);
// The distribution rates, saved and put into the program's list; after the masters are
// loaded and before the slips are written.
void GenDataWriteDistributionRates();
