/*
 * Does the rounding, text output and parsing for money held as a count of 1/10000 units in FRaw.
 * Amount products and yen rounding share one integer division, DivRoundHalfEven, while floating
 * factors go through long double and nearbyintl. Text enters through TryStrToCurr, which
 * StrToCurrDef wraps with a default.
 */
#include "platform/rtl/Currency.h"

#include "platform/rtl/SysUtils.h"

#include <cmath>

Currency::Currency(double value) : FRaw(static_cast<int64_t>(std::nearbyintl(static_cast<long double>(value) * Scale))) {}
Currency::Currency(long double value) : FRaw(static_cast<int64_t>(std::nearbyintl(value * Scale))) {}

namespace {
// Works in 128 bits because the product of two raw amounts can exceed 64. The sign comes from the
// operands, since a quotient of 0 has none: -6000/10000 gives q = 0, then -1. On a tie only an odd
// q moves: 25000/10000 stays 2, 35000/10000 becomes 4.
int64_t DivRoundHalfEven(__int128 num, __int128 den) {
  __int128 q = num / den;
  __int128 r = num % den;
  if (r == 0) return static_cast<int64_t>(q);
  const __int128 twice = (r < 0 ? -r : r) * 2;
  const __int128 absDen = den < 0 ? -den : den;
  const bool neg = (num < 0) != (den < 0);
  if (twice > absDen || (twice == absDen && (q % 2 != 0))) q += neg ? -1 : 1;
  return static_cast<int64_t>(q);
}
}  // namespace

Currency Currency::operator*(Currency o) const {
  return FromRaw(DivRoundHalfEven(static_cast<__int128>(FRaw) * o.FRaw, Scale));
}

Currency Currency::operator*(double factor) const {
  return FromRaw(static_cast<int64_t>(std::nearbyintl(static_cast<long double>(FRaw) * factor)));
}

Currency Currency::operator/(double divisor) const {
  return FromRaw(static_cast<int64_t>(std::nearbyintl(static_cast<long double>(FRaw) / divisor)));
}

Currency RoundCurrencyToYen(Currency value) {
  return Currency::FromRaw(DivRoundHalfEven(value.Raw(), Currency::Scale) * Currency::Scale);
}

Currency RoundCurrencyToYenHalfAway(Currency value) {
  const int64_t raw = value.Raw();
  const int64_t a = (raw < 0 ? -raw : raw) + Currency::Scale / 2;
  const int64_t yen = a / Currency::Scale;
  return Currency::FromRaw((raw < 0 ? -yen : yen) * Currency::Scale);
}

QString CurrToStr(Currency value) {
  const int64_t raw = value.Raw();
  // Adding 1 before negating keeps the smallest int64 from overflowing.
  const uint64_t a = raw < 0 ? uint64_t(-(raw + 1)) + 1 : uint64_t(raw);
  QString s = QString::number(a / Currency::Scale);
  uint64_t frac = a % Currency::Scale;
  if (frac) {
    // Padding to four digits keeps inner zeros: raw 10500 leaves frac 500, "0500", and prints
    // 1.05.
    QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
    while (f.endsWith(u'0')) f.chop(1);
    s += u'.' + f;
  }
  return raw < 0 ? u'-' + s : s;
}

bool TryStrToCurr(const QString& text, Currency& value) {
  long double v;
  if (!TryStrToFloat(text, v)) return false;
  // A larger whole part would not fit in int64 once scaled.
  if (std::fabs(v) > 922337203685477.0L) return false;
  value = Currency(v);
  return true;
}

Currency StrToCurrDef(const QString& text, Currency defaultValue) {
  Currency c;
  return TryStrToCurr(text, c) ? c : defaultValue;
}
