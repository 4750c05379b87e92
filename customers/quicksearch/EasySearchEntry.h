#pragma once
// The quick customer search as the pages of other folders open it (the slip editors), without
// the dialog itself.

class TCustomer;

// Runs the quick search; the chosen customer (a record of the dialog's list, valid until the
// next search), nil when the search was cancelled or nothing was chosen.
TCustomer* PickCustomerInQuickSearch();

// The same, with the chosen customer taken out of the dialog's list (kept among the extracted
// customers, so the next search does not free it); nil when nothing was chosen.
TCustomer* TakeCustomerFromQuickSearch();

class TShop;
// The customer number dialog, opening on the shop; true on OK, the number then in customerID
// and the shop chosen in chosenShop.
bool AskCustomerNumber(int& customerID, TShop* shop, TShop*& chosenShop);
// Takes a customer that the last quick search chose out of the dialog's list (kept among the
// extracted customers, so the next search does not free it).
void TakeCustomerOutOfQuickSearch(TCustomer* customer);
