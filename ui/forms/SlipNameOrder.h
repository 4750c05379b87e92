#pragma once
// The orders of the slip lists' columns: negative, 0 or positive, as their sorts take them.

#include "core/model/VesmarSlipClasses.h"
#include "platform/rtl/DateUtils.h"

#include <QStringView>

// Customer names: the CP932 bytes of the two texts compared one by one, the letters a to z
// taken without regard to case.
int CompareSlipNameText(QStringView a, QStringView b);

template <class T>
int SlipListOrder(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// A slip's sales of one kind (as TVesmarSlip::GetSales) in whole yen.
int SlipListYenOrder(const TVesmarSlip* a, const TVesmarSlip* b, int kind);

// The time of day of a date and time (the date left out).
double SlipListTimeOfDay(TDateTime t);
