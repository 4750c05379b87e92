#pragma once
// The colour a string grid paints a cell with: the grid's viewport drawn into an image and the
// most frequent colour of the cell taken ($00BBGGRR), so that a cell's text does not count.
// The grid is scrolled to its first rows and columns first.

#include "platform/rtl/Colors.h"
#include "ui/controls/StringGrid.h"

#include <QHash>
#include <QImage>

namespace vesmar::test {

inline TColor DominantColor(const QImage& shot, const QRect& cell) {
  QHash<QRgb, int> counts;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x)
      if (shot.rect().contains(x, y)) ++counts[shot.pixel(x, y) & 0xFFFFFF];
  QRgb best = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) most = it.value(), best = it.key();
  return static_cast<TColor>(qBlue(best) << 16 | qGreen(best) << 8 | qRed(best));
}

// The grid scrolled back to its first rows and columns (a grid that was never laid out has
// scrolled to its current cell).
inline void ScrollHome(TStringGrid* grid) {
  grid->SetTopRow(grid->FixedRows());
  grid->SetLeftCol(grid->FixedCols());
}

inline TColor CellFill(TStringGrid* grid, int col, int row) {
  ScrollHome(grid);
  const QImage shot = grid->viewport()->grab().toImage();
  return DominantColor(shot, grid->CellRect(col, row));
}

// The pixels of the cell in a colour (text drawn in it).
inline int CellPixelsOf(TStringGrid* grid, int col, int row, TColor color) {
  ScrollHome(grid);
  const QImage shot = grid->viewport()->grab().toImage();
  const QRect cell = grid->CellRect(col, row);
  int n = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x) {
      const QRgb p = shot.pixel(x, y);
      const TColor c = static_cast<TColor>(qBlue(p) << 16 | qGreen(p) << 8 | qRed(p));
      n += c == color;
    }
  return n;
}

}  // namespace vesmar::test
