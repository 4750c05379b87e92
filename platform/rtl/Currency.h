#pragma once
// Money: a 64-bit integer scaled by 10,000 (four decimals), as the original's currency type.
// Conversions from floating point round to the nearest 1/10000 with ties to even, as the
// original's floating-point unit does; products of two amounts are exact before rounding.

#include <QString>

#include <cstdint>

class Currency {
public:
  static constexpr int64_t Scale = 10000;

  constexpr Currency() = default;
  constexpr Currency(int value) : FRaw(static_cast<int64_t>(value) * Scale) {}
  constexpr Currency(long value) : FRaw(static_cast<int64_t>(value) * Scale) {}
  constexpr Currency(long long value) : FRaw(static_cast<int64_t>(value) * Scale) {}
  explicit Currency(double value);
  explicit Currency(long double value);

  static constexpr Currency FromRaw(int64_t raw) {
    Currency c;
    c.FRaw = raw;
    return c;
  }
  constexpr int64_t Raw() const { return FRaw; }
  double ToDouble() const { return static_cast<double>(FRaw) / Scale; }
  long double ToExtended() const { return static_cast<long double>(FRaw) / Scale; }
  explicit operator double() const { return ToDouble(); }

  constexpr Currency operator-() const { return FromRaw(-FRaw); }
  constexpr Currency operator+(Currency o) const { return FromRaw(FRaw + o.FRaw); }
  constexpr Currency operator-(Currency o) const { return FromRaw(FRaw - o.FRaw); }
  Currency operator*(Currency o) const;
  Currency operator*(double factor) const;
  Currency operator*(int factor) const { return FromRaw(FRaw * factor); }
  double operator/(Currency o) const { return static_cast<double>(FRaw) / static_cast<double>(o.FRaw); }
  Currency operator/(double divisor) const;
  Currency& operator+=(Currency o) { FRaw += o.FRaw; return *this; }
  Currency& operator-=(Currency o) { FRaw -= o.FRaw; return *this; }
  Currency& operator*=(Currency o) { return *this = *this * o; }

  constexpr auto operator<=>(const Currency&) const = default;
  constexpr bool operator==(const Currency&) const = default;

private:
  int64_t FRaw = 0;
};

// Whole yen with ties to even (the original's Round on a currency value).
Currency RoundCurrencyToYen(Currency value);
// Whole yen with ties away from zero.
Currency RoundCurrencyToYenHalfAway(Currency value);
QString CurrToStr(Currency value);  // "1234.5"
bool TryStrToCurr(const QString& text, Currency& value);
Currency StrToCurrDef(const QString& text, Currency defaultValue);
