#pragma once
// What the customer lists open of other parts: the customer editor, the direct-mail
// campaign editor and the detailed search. Each stays a no-op while its hook is empty
// (the commands then do nothing); the main window fills them when it starts.

#include <QString>

#include <functional>

class QWidget;
class TCustomer;
class TCustomerList;
class TStaff;

struct TCustomerListHooks {
  // The customer editor on the customer; true on OK (the caller then saves it).
  std::function<bool(TCustomer* customer)> EditCustomer;
  // A direct-mail campaign for copies of the customers: caption, value caption and kind
  // (1 numeric, 2 text), main staff member (nil: none), as a new campaign; true when it was
  // saved.
  std::function<bool(TCustomerList* customers, const QString& caption, const QString& valueCaption,
                     int valueKind, TStaff* mainStaff, bool asNewCampaign)>
      CreateDM;
  // The search-condition dialog and the result page, with the page to return to.
  std::function<void(QWidget* backPage)> DetailedSearch;
};

TCustomerListHooks& CustomerListHooks();
