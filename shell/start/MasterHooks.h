#pragma once
// The dialogs that the master pages borrow from folders built after theirs, installed at
// start: the slip pages' menu picker, discount keypad and discount editor, the customer
// part's postal-code look-ups, the fingerprint enrolment of the staff page and the front
// desk's stored shop days and attendance pages.
void InstallMasterHooks();

#include <QString>

#include <vector>

class TCustomer;
// The reservation book's "DM作成": a campaign of copies of the customers through the campaign
// editor, stored when the editor returns true.
void MakeDMForCustomers(const QString& caption, const std::vector<const TCustomer*>& customers);
