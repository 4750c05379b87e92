#pragma once
// The conversion of work records to menu staff (TConvWorkDlg), for callers that need no more
// than to open it.

// Shows the dialog modally.
void ExecuteConvWorkDlg();
