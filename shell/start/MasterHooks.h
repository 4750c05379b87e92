#pragma once
// The dialogs that the master pages borrow from folders built after theirs, installed at
// start: the slip pages' menu picker, discount keypad and discount editor, the customer
// part's postal-code look-ups, the fingerprint enrolment of the staff page and the front
// desk's stored shop days and attendance pages.
void InstallMasterHooks();
