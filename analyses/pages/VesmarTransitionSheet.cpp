/*
 * Puts a grid above a chart in one splitter and gives the pages free functions to empty, size,
 * paint, print and export the pair. No state is kept here: it all lives in the widgets, which the
 * Qt parent tree owns. On a reload the old series go first, then AddMonthChartAxes relabels the
 * axes the chart already carries, so that new series can be attached to the same axis objects. One
 * pair of helpers gives the printed chart's size both for reserving its room and for drawing it,
 * so the two agree.
 */
#include "analyses/pages/VesmarTransitionSheet.h"

#include "ui/controls/ChartNumbers.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QLegend>
#include <QPainter>
#include <QSplitter>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

TTransitionSheet MakeTransitionSheet(QWidget* area) {
  TTransitionSheet sheet;
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  sheet.Splitter = new QSplitter(Qt::Vertical, area);
  sheet.Splitter->setObjectName(QStringLiteral("Splitter1"));
  TStringGrid* grid = new TStringGrid(sheet.Splitter);
  grid->setObjectName(QStringLiteral("GridData"));
  grid->SetDefaultRowHeight(kTransitionRowHeight);
  grid->SetDefaultColWidth(72);
  grid->SetColCount(2);
  grid->SetRowCount(2);
  grid->SetFixedRows(1);
  grid->SetFixedCols(1);
  grid->SetDefaultDrawing(false);
  grid->OnDrawCell = [grid](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintTransitionCell(grid, canvas, col, row, rect);
  };
  grid->OnTopLeftChanged = [grid](QObject*) { grid->InvalidateGrid(); };
  sheet.Grid = grid;
  auto* chart = new QChart;
  LocalizeChartNumbers(chart);
  chart->legend()->setAlignment(Qt::AlignBottom);
  sheet.Chart = new QChartView(chart, sheet.Splitter);
  sheet.Chart->setObjectName(QStringLiteral("ChartTransition"));
  sheet.Chart->setMinimumHeight(120);
  sheet.Splitter->addWidget(grid);
  sheet.Splitter->addWidget(sheet.Chart);
  // Index 1 is the chart: it takes the height gained when the window grows, while the grid with
  // its stretch of 0 keeps its own.
  sheet.Splitter->setStretchFactor(1, 1);
  layout->addWidget(sheet.Splitter, 1);
  return sheet;
}

// The fixed cells are emptied too, so the headings have to be written again; the row and column
// counts stay as they were.
void ClearTransitionGrid(TStringGrid* grid) {
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
}

// removeAllSeries also deletes the series, so no pointer to one may be kept past this call.
void ResetTransitionChart(QChart* chart) { chart->removeAllSeries(); }

// The width starts from minWidth and not from the present width, so a column shrinks again after a
// load with shorter texts. With a minWidth of 72, a text of 90 pixels gives 98 and one of 60 gives
// 72.
void WidenTransitionColumns(TStringGrid* grid, int minWidth) {
  const QFontMetrics metrics(grid->font());
  for (int c = grid->FixedCols(); c < grid->ColCount(); ++c) {
    int width = minWidth;
    for (int r = 0; r < grid->RowCount(); ++r)
      width = std::max(width, metrics.horizontalAdvance(grid->Cells(c, r)) + 8);
    grid->SetColWidths(c, width);
  }
}

void SizeTransitionSheet(const TTransitionSheet& sheet, int gridHeight) {
  // With a splitter height of 400 and a gridHeight of 350 the chart asks for 120, not the 50 left
  // over; QSplitter then scales both sizes to fit.
  sheet.Splitter->setSizes({gridHeight, std::max(sheet.Splitter->height() - gridHeight, 120)});
}

void PaintTransitionCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect, int textLeft) {
  canvas.save();
  canvas.setClipRect(rect);
  TColor color = row == 0 ? clGridHeader : col == 0 ? clGridRowLabel : clWhite;
  // The header row keeps its colour even when it is the current row; on other rows the label
  // column is highlighted with the rest.
  if (row > 0 && row == grid->Row()) color = clGridCurrentRow;
  canvas.fillRect(rect, ToQColor(color));
  canvas.setPen(Qt::black);
  const QString text = grid->Cells(col, row);
  if (row == 0)
    canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
  else if (col == 0)
    canvas.drawText(rect.adjusted(textLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, u' ' + text);
  else
    canvas.drawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text + u' ');
  canvas.restore();
}

void TransitionPrintCell(int col, int row, TCellParam& param) {
  if (row == 0) {
    param.Color = clGridHeader;
    param.HorzAlign = 1;
  } else if (col == 0) {
    param.Color = clGridRowLabel;
  } else {
    param.HorzAlign = 2;
  }
}

TMonthChartAxes AddMonthChartAxes(QChart* chart, const QStringList& months, const QString& leftTitle,
                                  const QString& rightTitle, const QString& monthsTitle) {
  // The chart keeps its axes from load to load: an axis taken off the chart and deleted left
  // its numbers drawn under the new axis's.
  TMonthChartAxes axes;
  // The two value axes differ here just by their side, so the alignments given to addAxis below
  // are what lets the next load find them again.
  for (QAbstractAxis* axis : chart->axes()) {
    if (auto* m = qobject_cast<QBarCategoryAxis*>(axis)) axes.Months = m;
    else if (auto* v = qobject_cast<QValueAxis*>(axis)) (v->alignment() & Qt::AlignLeft ? axes.Left : axes.Right) = v;
  }
  if (!axes.Months || !axes.Left || !axes.Right) {
    axes = {new QBarCategoryAxis, new QValueAxis, new QValueAxis};
    chart->addAxis(axes.Months, Qt::AlignBottom);
    chart->addAxis(axes.Left, Qt::AlignLeft);
    chart->addAxis(axes.Right, Qt::AlignRight);
  }
  if (!monthsTitle.isEmpty()) axes.Months->setTitleText(monthsTitle);
  // append adds to the months already there, so those of the last range have to go first.
  axes.Months->clear();
  axes.Months->append(months);
  axes.Left->setTitleText(leftTitle);
  axes.Left->setLabelFormat(QStringLiteral("%.0f"));  // "%d" shows nothing with localised numbers
  axes.Right->setTitleText(rightTitle);
  axes.Right->setLabelFormat(QStringLiteral("%.0f"));
  return axes;
}

namespace {

constexpr int kChartPrintMinWidth = 720;
constexpr int kChartPrintGap = 16;

int ChartPrintWidth(int tableWidth) { return std::max(tableWidth, kChartPrintMinWidth); }
// A table 600 wide gets a chart of 720 by 324, one 1000 wide a chart of 1000 by 450.
int ChartPrintHeight(int chartWidth) { return static_cast<int>(std::max(chartWidth * 0.45, 200.0)); }

}  // namespace

QSize ChartBelowTableExtent(TStringGrid* grid) {
  int w = 0, h = 0;
  GetGridExtent(grid, w, h);
  const int width = ChartPrintWidth(w);
  // The gap counts as height: a table 600 wide reserves 720 by 340.
  return {width, kChartPrintGap + ChartPrintHeight(width)};
}

void DrawChartBelowTable(QChart* chart, QPainter& canvas, int x, int y, int width) {
  const int chartWidth = ChartPrintWidth(width);
  const QRectF target(x, y + kChartPrintGap, chartWidth, ChartPrintHeight(chartWidth));
  const QRectF screen = chart->geometry();
  // Source and target rectangles have the same size, so the scene is drawn unscaled and its texts
  // are not stretched.
  chart->setGeometry(QRectF(QPointF(0, 0), target.size()));
  chart->scene()->render(&canvas, target, QRectF(QPointF(0, 0), target.size()));
  chart->setGeometry(screen);
}

void ExportTransitionGrid(TStringGrid* grid, const QString& fileName) {
  if (ExportGridToCsv(grid, fileName) != 0)
    ShowError(QStringLiteral("ファイル「") + fileName + QStringLiteral("」に書き込めませんでした。\n保存先を確かめてください。"));
}
