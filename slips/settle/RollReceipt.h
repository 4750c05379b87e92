#pragma once
// The roll receipt: the settled slip as plain text lines in "ＭＳ ゴシック" (base size 9),
// laid out in bytes of the CP932 text.
//
//   narrow: rule of 30 "-", caption column 18    wide: rule of 40, caption column 28
//   every line starts with the indent "　" (one full-width blank)
//   slip line: caption padded or cut to the column (a cut never ends on the first byte of a
//   double-byte character: that byte goes too), count "%3d", amount "%8s" of ",0"
//   ([Slip] ReceiptType 2 the line amount, otherwise the net amount)
//
// Settings: [Slip] ReceiptType (2 "値引きを別に表示"), [Receipt] NoPrintMinus,
// ShowTotalPriceAndOff, SeparateItemOff; extra lines from "message.txt" in the program
// folder (CP932) near the end.

#include <QPicture>
#include <QString>
#include <QStringList>

class TPrinterTextChannel;
class TVesmarSlip;

// Writes the receipt of the slip to the channel and closes it.
void WriteRollReceipt(const TVesmarSlip* slip, bool wide, TPrinterTextChannel& channel);
// The receipt on a channel of RollReceiptChannelFactory(); false, with nothing written,
// when that channel cannot print (no printer installed).
bool PrintRollReceipt(const TVesmarSlip* slip, bool wide);
// The receipt as one page at screen scale, for the preview.
QPicture RollReceiptPicture(const TVesmarSlip* slip, bool wide);

// The caption padded with blanks to the column, or cut to it on a character boundary.
QString RollReceiptCaption(const QString& caption, int column);
