#pragma once
// What the evaluation pages' grids share: the cell painter and the row height of an item.

#include "platform/rtl/Colors.h"

#include <QRect>
#include <QString>

class QPainter;
class TStringGrid;

enum TEstimateCellAlign { ecaLeft, ecaCentre, ecaRight, ecaText };

// Fills the cell and draws its text: left with a leading blank, centred, right with a trailing
// blank, or (ecaText) as lines from 8 pixels right and 4 down. growUp/growLeft start the fill
// that many pixels further out, so an empty cell joins the one above or beside it.
void EstimatePaintCell(QPainter& canvas, QRect rect, const QString& text, TColor color, TEstimateCellAlign align,
                       bool bold = false, int growUp = 0, int growLeft = 0);
// The height of a row holding the text: lines × default − (lines − 1) × 4.
void EstimateFitRowHeight(TStringGrid* grid, int row, const QString& text);
