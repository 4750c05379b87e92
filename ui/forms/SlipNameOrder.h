#pragma once
// The order of customer names in the slip lists: the CP932 bytes of the two texts compared
// one by one, the letters a to z taken without regard to case.

#include <QStringView>

// Negative, 0 or positive.
int CompareSlipNameText(QStringView a, QStringView b);
