#pragma once
// What the menu and item editors share (the technique menu dialog here, the goods part's
// item dialog): the price rounding and the price tools' amount, and the editors' look.

#include "platform/rtl/Colors.h"

#include <QString>

class QEvent;
class QWidget;

// A yen amount rounded to whole yen by the fraction type: 0 truncate, 1 to the nearest with
// a half to the even neighbour, 2 up when there is any fraction; any other type truncates.
// The amount is first taken to four decimals (the precision of money amounts).
double RoundPriceFraction(double value, int fractionType);
// The amount typed into a price tool: "," and the yen signs removed, then a whole number;
// a text that is none raises with the text followed by "は数値ではありません".
int PriceToolAmount(const QString& entered);
// The look of the menu and item editors: an editable control has the window colour, a locked
// edit is read-only and a locked combo, spin edit or button disabled, both with the pale
// colour; the text colour of a label or check box; a key press of Enter without modifiers.
void MenuEditorLock(QWidget* control, bool editable);
void MenuEditorTextColor(QWidget* control, TColor color);
bool PlainEnterKey(const QEvent* event);
