/*
 * Passes the slip editor's check and new payment on to the shared settlement dialogs; installing
 * it leaves a hand-over that is already set in place.
 */
#include "slips/settle/CounterHandOver.h"

#include "slips/settle/PayDlg.h"
#include "slips/settle/SlipChecker.h"

bool TCounterHandOver::CheckSlip(TVesmarSlip* slip) { return SlipCheckerDlg()->Execute(slip); }

bool TCounterHandOver::PayNewSlip(TVesmarSlip* slip) { return PayDlg()->Execute(slip, false); }

TSlipEditorHandOver* CounterHandOver() {
  static TCounterHandOver handOver;
  return &handOver;
}

void InstallCounterHandOver() {
  if (!GetSlipEditorHandOver()) SetSlipEditorHandOver(CounterHandOver());
}
