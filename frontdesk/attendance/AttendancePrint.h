#pragma once
// The print of the attendance and plan grids: the shared print dialog proposes the
// orientation and the job title; preview and print draw the grid with a grid printer, the
// cells formatted by the page's hook, and the optional after-draw hook below the grid.

#include "ui/printing/VesmarGridPrinter.h"

#include <QString>

class TStringGrid;

void RunAttendanceGridPrint(const QString& title, TStringGrid* grid, int orientation,
                            const TGridCellDrawEvent& cellFormat, const TGridDrawEvent& afterDraw = {});
// Prints (or previews) one grid directly on the given printer; used by the dialog's hooks.
void PrintAttendanceGrid(QPrinter* printer, bool preview, const QString& title, TStringGrid* grid, int orientation,
                         const TGridCellDrawEvent& cellFormat, const TGridDrawEvent& afterDraw = {});

// The printed header row ($FF9A9A, centred, bold) and date or name column ($80F5F9, right
// aligned with rightColumn) of the attendance grids; false for the other cells.
bool FormatAttendancePrintHeader(int col, int row, TCellParam& p, bool rightColumn);

// Draws one screen cell of the attendance grids: background, then the text single-line,
// centred vertically; align 0 left with a leading blank, 1 centred, 2 right with a
// trailing blank.
void DrawAttendanceCell(QPainter& canvas, const QRect& rect, const QString& text, TColor background, int align,
                        bool bold = false, TColor textColor = clBlack);
