#pragma once
// The printed face of the Carnow stamp card: the customer, the issue date and end of
// validity, then one line per visit with its date, the discount, the discount balance left of
// 10000 yen and the points summed so far. With newCard set only the current row is printed
// and the balance starts again from 10000.

#include "cards/layouts/CardLayouts.h"

QString CarnowCardPrintText(const TCardDataForFenwin2List& history, const TCardDataForFenwin2* current,
                            bool newCard);
