#pragma once
// The goods register's text receipt: plain lines in the fixed-pitch "ＭＳ ゴシック", the title
// and shop name at size 10 bold, the rest at 9. Widths count CP932 bytes (a full-width
// character takes two):
//   goods line   caption made 18 bytes (blanks appended; a longer one cut to 18, or to 17
//                when the 18th byte would start a double-byte character), the count "%3d"
//                and the amount ",0" right-aligned in 8: the net amount, or with [Slip]
//                ReceiptType 2 the amount before discount
//   total line   the label padded to 18 bytes (never cut), the amount ",0" right-aligned in 11
//   rule         30 hyphens
// The footer lines come from "message.txt" in the program folder when it exists (CP932).
// This receipt is the register's own; the pay dialog prints the salon's roll receipt.

#include "platform/rtl/Currency.h"

#include <QString>
#include <QStringList>

class TPrinterTextChannel;
class TVesmarSlip;

QString FormatReceiptItemLine(const QString& caption, int count, Currency amount);
QString FormatReceiptTotalLine(const QString& label, Currency amount);
// The lines of "message.txt" in the program folder; none when it is missing or unreadable.
QStringList ReadReceiptMessageLines();
// Writes the receipt of the slip to the channel and closes it, also when a step raised (the
// error then goes on to the caller).
void WritePosRegReceipt(const TVesmarSlip* slip, TPrinterTextChannel& channel);
