#pragma once
// The counter's hand-over from the slip editor to the settlement dialogs: the slip checker
// and, for a new payment, the pay dialog (payment, change, cash drawer, receipt). The
// reception page installs it for every editor (InstallCounterHandOver) when it is made.

#include "slips/settle/SlipHandOver.h"

class TCounterHandOver : public TSlipEditorHandOver {
 public:
  bool CheckSlip(TVesmarSlip* slip) override;
  bool PayNewSlip(TVesmarSlip* slip) override;
};

// The one counter hand-over, installed with SetSlipEditorHandOver unless another one is
// installed already (a test's).
TSlipEditorHandOver* CounterHandOver();
void InstallCounterHandOver();
