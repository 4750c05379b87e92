/*
 * Draws, sizes and clears the cells of the analysis grids. One style record drives both outputs:
 * PaintAnalyzeCell turns it into a cell description and draws it on a painter, while
 * StyleAnalyzePrintCell puts it onto a cell that the print run has already prepared. The grid is
 * built without default drawing, so its cells show only what the page paints.
 */
#include "reports/VesmarAnalyzeGridCells.h"

#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// The blank stands in for a margin, since PaintAnalyzeCell sets both margins to 0: "1,200" with
// alignment 2 becomes "1,200 " and stays off the right grid line.
QString AlignedText(const QString& text, uint8_t align) {
  if (align == 0) return u' ' + text;
  if (align == 2) return text + u' ';
  return text;
}

}  // namespace

void PaintAnalyzeCell(QPainter& canvas, const QRect& rect, const QString& text, const TAnalyzeCellStyle& style,
                      const QFont& font) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  TCellParam cell;
  cell.Rect = GrowRect(rect, style.WidenLeft, style.WidenUp, 0, 0);
  cell.Width = cell.Rect.width();
  cell.Height = cell.Rect.height();
  cell.Text = AlignedText(text, style.Align);
  cell.HorzAlign = style.Align;
  cell.VertAlign = 1;
  cell.Color = style.Color;
  cell.Font = font;
  cell.Font.setBold(style.Bold);
  cell.MarginX = 0;
  cell.MarginY = 0;
  canvas.save();
  canvas.setPen(Qt::black);
  DrawCellText(canvas, cell);
  canvas.restore();
}

// Text, margins and vertical alignment stay as the caller set them, so no blank is added here.
void StyleAnalyzePrintCell(const TAnalyzeCellStyle& style, TCellParam& cell) {
  cell.Color = style.Color;
  cell.HorzAlign = style.Align;
  cell.Font.setBold(style.Bold);
  if (style.WidenLeft || style.WidenUp) cell.Rect = GrowRect(cell.Rect, style.WidenLeft, style.WidenUp, 0, 0);
}

TStringGrid* MakeAnalyzeGrid(QWidget* parent, const char* name, bool rangeSelect) {
  auto* grid = new TStringGrid(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->SetDefaultDrawing(false);
  grid->SetDefaultRowHeight(18);
  TGridOptions options = (grid->Options() | goColSizing) & ~goEditing;
  options = rangeSelect ? (options | goRangeSelect) : (options & ~goRangeSelect);
  grid->SetOptions(options);
  FormUtility()->AttachSelectRow(grid);
  return grid;
}

void ClearAnalyzeGrid(TStringGrid* grid) {
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
}

// The present width is the starting value, so columns can only grow. Text measuring 60 pixels with
// its two blanks needs 64: a column of 50 becomes 64, one of 80 stays.
void FitAnalyzeColumns(TStringGrid* grid) {
  const QFontMetrics plain(grid->font());
  QFont boldFont = grid->font();
  boldFont.setBold(true);
  const QFontMetrics bold(boldFont);
  for (int c = 0; c < grid->ColCount(); ++c) {
    if (grid->ColWidths(c) < 0) continue;
    int width = grid->ColWidths(c);
    for (int r = 0; r < grid->RowCount(); ++r) {
      const QString text = grid->Cells(c, r);
      if (text.isEmpty()) continue;
      // Fixed rows are measured in bold, whose glyphs can be wider.
      const QFontMetrics& fm = r < grid->FixedRows() ? bold : plain;
      width = std::max(width, fm.horizontalAdvance(text + QStringLiteral("  ")) + 4);
    }
    grid->SetColWidths(c, width);
  }
}

void RepaintAnalyzeGridOnScroll(TStringGrid* grid) {
  for (QScrollBar* bar : {grid->verticalScrollBar(), grid->horizontalScrollBar()})
    QObject::connect(bar, &QScrollBar::valueChanged, grid, [grid] { grid->InvalidateGrid(); });
}
