#pragma once
// The bars of the postal customer barcode as digits (long 7, ascender 6, descender 3, timing
// 2), as zint draws them and as the published table reads them.

#include <QString>

namespace vesmar::test {

// "(" + the 21 code characters + ")" of 67 bars (start and stop included); empty when the
// bars are no barcode.
QString BarcodeDecodeBars(const QString& bars);
// The bars zint draws for the data (JAPANPOST); refused is set when zint refuses the data.
QString BarcodeZintBars(const QString& data, bool& refused);

}  // namespace vesmar::test
