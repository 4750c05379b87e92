#pragma once
// The one fixed Japanese locale of the date controls: month and weekday names in Japanese
// ("水", "水曜日", "12月") whatever the PC's language settings say. Every date edit and
// calendar of the program takes it when it is made.

#include <QLocale>
#include <QWidget>

inline QLocale JapaneseDateLocale() { return QLocale(QLocale::Japanese, QLocale::Japan); }

// Sets the locale on a date edit or calendar (and on what it contains, such as its pop-up);
// a calendar shows no week numbers.
void UseJapaneseDates(QWidget* control);

// Every calendar of the program, the pop-ups that Qt makes for date boxes too, gets the
// Japanese names and no column of week numbers when it is shown. Installed once on the
// running application.
void InstallCalendarDefaults();
