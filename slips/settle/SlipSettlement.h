#pragma once
// Settling an in-shop slip: the one step that turns the visit into a settled slip.
//
// SettleInShopSlip stores, in one transaction under the save lock,
//   1. the slip as a new settled slip (it gets the next settled number),
//   2. the removal of its in-shop rows (the in-shop number it had),
//   3. the point-ledger row of the card record, when one is given, pointing at the new
//      settled number (TDModuleCard::AppendPointHistory),
// and commits them together or not at all. On success the slip holds its settled number
// and status 3, both change counters of Locks.ini are raised (InShop and Done) and the
// card record is Saved with its HistoryNo. On failure (the save lock refused, a row that
// cannot be written, the ledger row refused) nothing is stored: the in-shop slip stays as
// it was, the slip object keeps its in-shop number, the card record is as before, no
// counter moves, and the staff have been shown why once (Error holds the engine's text). A
// settlement stored with a change counter that could not be raised is told once per run.
//
// Callers (the slip editor on OK of an in-shop slip, the reception page, the simplified
// editor): run the checker and the pay dialog first, then call this with the slip as the
// editor left it; do not delete the in-shop rows yourself.
//
//   TSettleResult r = SettleInShopSlip(slip, card);   // card may be nil
//   if (r.SettledID > 0) { ... move it to the settled list ... }
//
// The in-shop number is taken from the slip (its ID when it is above 0), or given.

#include <QString>

class TVesmarSlip;
class TVesmarCardData;

struct TSettleResult {
  int SettledID = -1;  // the settled number, -1 when nothing was stored
  QString Error;       // why, for the caller's log (the staff have seen it)
  bool Ok() const { return SettledID > 0; }
};

TSettleResult SettleInShopSlip(TVesmarSlip* slip, TVesmarCardData* card = nullptr, int inShopSlipID = 0);
