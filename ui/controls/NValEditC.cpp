/*
 * Rounds and parses the field's numbers through Currency, so typed and stored values alike carry
 * its four decimals.
 */
#include "ui/controls/NValEditC.h"

TNValEditC::TNValEditC(QWidget* parent) : TNValEditBase(parent) { Loaded(); }

long double TNValEditC::StoreRounding(long double v) const {
  // Clamped before the conversion, which would otherwise get a larger magnitude.
  if (std::fabs(v) > 922337203685477.0L) return v < 0 ? -922337203685477.0L : 922337203685477.0L;
  return Currency(v).ToExtended();
}

bool TNValEditC::ConvertNumber(const QString& text, long double& value) const {
  Currency c;
  if (!TryStrToCurr(text, c)) return false;
  value = c.ToExtended();
  return true;
}
