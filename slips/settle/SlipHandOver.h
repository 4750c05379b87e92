#pragma once
// What the slip editors hand over to the counter's settlement: the slip checker and, for a new
// payment, the pay dialog. The settlement implements it (CounterHandOver.h) and the counter road
// installs it at start (SetSlipEditorHandOver); the editors (slips/editor) call it on OK. This
// header is the seam between the two parts: the settlement includes nothing of the editors.

class TVesmarSlip;

class TSlipEditorHandOver {
 public:
  virtual ~TSlipEditorHandOver() = default;
  // The slip checker: true when the slip may be saved (no finding, or the user chose to
  // save anyway).
  virtual bool CheckSlip(TVesmarSlip* slip) = 0;
  // The pay dialog for a new payment (payment, change, drawer, receipt): true on OK.
  virtual bool PayNewSlip(TVesmarSlip* slip) = 0;
};

// The hand-over every editor uses unless it was given its own; nil: none installed (the
// check passes, no payment is asked). Not owned.
void SetSlipEditorHandOver(TSlipEditorHandOver* handOver);
TSlipEditorHandOver* GetSlipEditorHandOver();
