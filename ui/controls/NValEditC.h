#pragma once
// The money field: TNValEdit's keys and display, with the value kept as a fixed-point amount of
// four decimals (every stored value rounded to them), at most 13 digits and at most 4 decimals.

#include "ui/controls/NValEdit.h"

#include "platform/rtl/Currency.h"

class TNValEditC : public TNValEditBase {
  Q_OBJECT

 public:
  explicit TNValEditC(QWidget* parent = nullptr);

  Currency Value() const { return Currency(RawValue()); }
  void SetValue(Currency value) { SetRawValue(value.ToExtended()); }

 protected:
  int MaxDigitsLimit() const override { return 13; }
  int FixDecimalLimit() const override { return std::min(4, MaxDigits() - 1); }
  int FreeDecimalLimit() const override { return 4; }
  long double ZeroThresholdFloor() const override { return 0.00005L; }
  long double StoreRounding(long double v) const override;
  bool ConvertNumber(const QString& text, long double& value) const override;
};
