#pragma once
// What the analysis pages (and the back office's totals) share for their string grids: one
// description of how a cell looks (colour, alignment, bold, how far it reaches over its left or upper neighbour) used
// both to paint it on screen and to style it on paper, the grid those pages build, and the
// emptying of a grid before a load.
//
// Alignment 0 is left with a leading blank, 1 centred, 2 right with a trailing blank; the
// text is drawn on one line, vertically centred.

#include "platform/rtl/Colors.h"

#include <QString>

#include <cstdint>

class QFont;
class QPainter;
class QRect;
class QWidget;
class TCellParam;
class TStringGrid;

struct TAnalyzeCellStyle {
  TColor Color = clWhite;
  uint8_t Align = 2;
  bool Bold = false;
  int WidenLeft = 0;
  int WidenUp = 0;
};

void PaintAnalyzeCell(QPainter& canvas, const QRect& rect, const QString& text, const TAnalyzeCellStyle& style,
                      const QFont& font);
// The print callback's part: colour, alignment, bold and the widened rectangle.
void StyleAnalyzePrintCell(const TAnalyzeCellStyle& style, TCellParam& cell);

// An owner-drawn grid (row height 18, column sizing, no editing; range selection when asked)
// whose mouse press on a data row makes it the current row.
TStringGrid* MakeAnalyzeGrid(QWidget* parent, const char* name, bool rangeSelect);
// Every text and object of the grid emptied.
void ClearAnalyzeGrid(TStringGrid* grid);
// Each column widened (never narrowed) to its widest text with its blank, so that no caption
// or figure is cut.
void FitAnalyzeColumns(TStringGrid* grid);
// A scroll of the grid repaints it whole (for cells drawn over their neighbours).
void RepaintAnalyzeGridOnScroll(TStringGrid* grid);
