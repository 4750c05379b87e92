#pragma once
// Columns sized to what they show: a column of telephone numbers, postal codes, amounts,
// times or names is widened to its widest text (the title and every cell, measured in the
// control's font), so that no value is cut ("080-6310-824…"). The designed width stays the
// least width; a maximum keeps a column of long texts (addresses) from taking the page.

class QTreeWidget;
class TStringGrid;

// The grid's column: its widest cell text + 2 pixels on each side (the grid draws 2 pixels
// in) and a little air, at least minWidth, at most maxWidth (0: no limit).
void FitColumnToTexts(TStringGrid* grid, int col, int minWidth, int maxWidth = 0);
// The tree's column: its widest text (header included, an item's icon added) + the item's
// margins, likewise.
void FitTreeColumnToTexts(QTreeWidget* tree, int col, int minWidth, int maxWidth = 0);
