#pragma once
// The customer editor and the new-customer dialog as the pages of other folders open them
// (the slip editors, the chains' customer lists), without the windows themselves.

class TCustomer;

// The customer editor on the customer (showButtons: with the check-in and reservation
// buttons); true on OK, the edits then in the customer (the caller saves).
bool EditCustomerInEditor(TCustomer* customer, bool showButtons);
// The new-customer dialog ("新規顧客登録") on a new customer; true on OK, the typed details
// then in the customer (the caller saves).
bool RegisterNewCustomer(TCustomer* customer);
