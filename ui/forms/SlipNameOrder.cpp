/*
 * Supplies three-way comparisons for sorting slip lists by customer name and by sales, and the key
 * for sorting by time of day.
 */
#include "ui/forms/SlipNameOrder.h"

#include "platform/rtl/Cp932.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

int CompareSlipNameText(QStringView a, QStringView b) {
  const QByteArray x = ToCp932(a);
  const QByteArray y = ToCp932(b);
  const auto fold = [](char c) {
    // Unsigned values make bytes from 0x80 up sort after ASCII.
    const auto u = static_cast<unsigned char>(c);
    return static_cast<unsigned>(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
  };
  const qsizetype n = std::min(x.size(), y.size());
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned p = fold(x[i]);
    const unsigned q = fold(y[i]);
    if (p != q) return p < q ? -1 : 1;
  }
  // When one text begins the other, the shorter comes first.
  return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

// Amounts that round to the same yen count as equal.
int SlipListYenOrder(const TVesmarSlip* a, const TVesmarSlip* b, int kind) {
  return SlipListOrder(RoundCurrencyToYen(a->GetSales(kind)), RoundCurrencyToYen(b->GetSales(kind)));
}

// For example, 45000.75 gives 0.75, which is 18:00.
double SlipListTimeOfDay(TDateTime t) { return t - std::floor(t); }
