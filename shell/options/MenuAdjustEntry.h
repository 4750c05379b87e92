#pragma once
// The menu re-pricing for the tax change (TMenuAdjustDialog), for callers that need no more
// than to open it: the options hub and the tax-change notice.

// Shows the dialog modally; true when a conversion completed in this opening (the caller
// then asks for a restart, since the menu lists in memory keep the old prices).
bool ExecuteMenuAdjustDialog();

// The options hub's "消費税対応": the dialog, and after a conversion the restart message and
// the end of the program (the hub's quit, without the closing steps).
void ExecuteMenuAdjustFromOptions();
