#pragma once
// The quick customer search as the pages of other folders open it (the slip editors), without
// the dialog itself.

class TCustomer;

// Runs the quick search; the chosen customer (a record of the dialog's list, valid until the
// next search), nil when the search was cancelled or nothing was chosen.
TCustomer* PickCustomerInQuickSearch();
