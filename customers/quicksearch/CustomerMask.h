#pragma once
// Hidden customer information. While [Security] HideCustomerAccess is on and the
// customer-access password has not been given in this run, every list, report and export
// of customers shows the postal number, the address and the mail addresses as asterisks;
// the telephone numbers too when [Security] HideCustomerTel is on. Every page that shows
// customers takes its texts from CustomerDetailText, so that no list shows more than
// another.

#include <QString>

enum class TCustomerDetail { PostNo, Address, Tel, Email };

// True while the details are hidden.
bool CustomerDetailsLocked();
// True when the kind of detail is hidden now.
bool CustomerDetailHidden(TCustomerDetail kind);
// The text as a list shows it: the mask ("***" for the postal number, "**********" for the
// others unless one is given) while hidden, else the text. An empty text stays empty.
QString CustomerDetailText(TCustomerDetail kind, const QString& text, const QString& mask = QString());
