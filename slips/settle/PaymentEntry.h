#pragma once
// The counter's pay dialog as the pages of other folders use it (the goods register), without
// the dialog itself.

#include <functional>

class TVesmarSlip;

// Runs the pay dialog for a new payment of the slip: the dialog stores the payment in the
// slip, never the slip itself. onPaid runs once the staff confirm the payment, with the
// dialog's cancel already disabled (the sale is being stored); true when the slip was paid.
bool PayNewSlipInDialog(TVesmarSlip* slip, const std::function<void()>& onPaid);
