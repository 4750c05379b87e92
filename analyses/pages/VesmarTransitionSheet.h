#pragma once
// What the month-by-month pages that show a table above a chart share: the table and the chart
// in a splitter on the transition sheet, their emptying before a load, the painting of the
// table's cells on screen and in print, the chart drawn below the printed table, and the CSV
// export with its message.

#include "platform/rtl/Colors.h"

#include <QSize>
#include <QString>
#include <QStringList>

class QBarCategoryAxis;
class QChart;
class QChartView;
class QPainter;
class QRect;
class QSplitter;
class QValueAxis;
class QWidget;
class TCellParam;
class TStringGrid;

// A splitter filling the area, the grid (row height 18, one fixed row and column, painted by
// PaintTransitionCell unless the page paints itself) above the chart view (legend at the
// bottom).
struct TTransitionSheet {
  QSplitter* Splitter = nullptr;
  TStringGrid* Grid = nullptr;
  QChartView* Chart = nullptr;
};
TTransitionSheet MakeTransitionSheet(QWidget* area);

inline constexpr int kTransitionRowHeight = 18;

// Every cell's text and object emptied.
void ClearTransitionGrid(TStringGrid* grid);
// The series of the last load removed; the axes stay for the next (AddMonthChartAxes).
void ResetTransitionChart(QChart* chart);
// Every value column at least minWidth wide and wide enough for its widest text.
void WidenTransitionColumns(TStringGrid* grid, int minWidth);
// The grid's height given to it in the splitter, the rest to the chart.
void SizeTransitionSheet(const TTransitionSheet& sheet, int gridHeight);

// Row 0 centred on the header colour; column 0 on the label colour, its text from textLeft on;
// values right-aligned on white; the selected row on the current-row colour.
void PaintTransitionCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect, int textLeft = 0);
// The same in print: the header row centred, column 0 on the label colour, values right.
void TransitionPrintCell(int col, int row, TCellParam& param);

// The axes of a month chart, added to it on its first load and set anew on every later one:
// the months along the bottom (with its title when given), whole-number value axes on the
// left and the right under their titles.
struct TMonthChartAxes {
  QBarCategoryAxis* Months = nullptr;
  QValueAxis* Left = nullptr;
  QValueAxis* Right = nullptr;
};
TMonthChartAxes AddMonthChartAxes(QChart* chart, const QStringList& months, const QString& leftTitle,
                                  const QString& rightTitle, const QString& monthsTitle = QString());

// The chart into the rectangle at (x, y + 16) of the table's width (at least 720, so that its
// axes stay readable beside a table of few months) and 45 % of that in height (at least 200),
// laid out at that size for the drawing and given back its screen size. ChartBelowTableExtent
// is the room it takes below the grid: the print keeps it on the page.
void DrawChartBelowTable(QChart* chart, QPainter& canvas, int x, int y, int width);
QSize ChartBelowTableExtent(TStringGrid* grid);

// ExportGridToCsv; a file that cannot be written is told once.
void ExportTransitionGrid(TStringGrid* grid, const QString& fileName);
