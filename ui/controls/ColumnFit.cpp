/*
 * Measures the texts of one column as they are at the call, adds a fixed allowance and sets the
 * limited width. Texts changed later need another call.
 */
#include "ui/controls/ColumnFit.h"

#include "ui/controls/StringGrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

namespace {

// A text with line breaks counts as wide as its longest line; an empty one gives 0.
int ColumnFitText(const QFontMetrics& fm, const QString& text) {
  int width = 0;
  for (const QString& line : text.split(u'\n')) width = std::max(width, fm.horizontalAdvance(line));
  return width;
}

// The minimum wins over a smaller maximum: width 50, minWidth 80 and maxWidth 60 give 80.
int ColumnFitLimit(int width, int minWidth, int maxWidth) {
  width = std::max(width, minWidth);
  return maxWidth > 0 ? std::min(width, std::max(minWidth, maxWidth)) : width;
}

}  // namespace

void FitColumnToTexts(TStringGrid* grid, int col, int minWidth, int maxWidth) {
  if (!grid || col < 0 || col >= grid->ColCount()) return;
  const QFontMetrics fm = grid->fontMetrics();
  int widest = 0;
  // A column without text leaves widest at 0, so no allowance is added and the width becomes
  // minWidth.
  for (int r = 0; r < grid->RowCount(); ++r) widest = std::max(widest, ColumnFitText(fm, grid->Cells(col, r)));
  grid->SetColWidths(col, ColumnFitLimit(widest > 0 ? widest + 8 : 0, minWidth, maxWidth));
}

void FitTreeColumnToTexts(QTreeWidget* tree, int col, int minWidth, int maxWidth) {
  if (!tree || col < 0 || col >= tree->columnCount()) return;
  const QFontMetrics fm = tree->fontMetrics();
  int widest = tree->headerItem() ? ColumnFitText(tree->header()->fontMetrics(), tree->headerItem()->text(col)) : 0;
  const int icon = tree->iconSize().isValid() ? tree->iconSize().width() : tree->style()->pixelMetric(QStyle::PM_SmallIconSize);
  // Top-level items are measured; their children do not widen the column.
  for (int r = 0; r < tree->topLevelItemCount(); ++r) {
    const QTreeWidgetItem* item = tree->topLevelItem(r);
    widest = std::max(widest, ColumnFitText(fm, item->text(col)) + (item->icon(col).isNull() ? 0 : icon + 4));
  }
  tree->setColumnWidth(col, ColumnFitLimit(widest > 0 ? widest + 16 : 0, minWidth, maxWidth));
}
