#pragma once
// The graph tab of the Vandry month tables: an item chooser, line or bar, and the chart of the
// chosen item over the table's months.

#include <QList>
#include <QStringList>

#include <functional>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QTabWidget;
class QWidget;

class TXvRadioGroup;

struct TVandryGraphTab {
  QWidget* SheetGraph = nullptr;
  QWidget* PanelGraphTool = nullptr;
  QLabel* Label6 = nullptr;
  QComboBox* ComboGraphItem = nullptr;
  TXvRadioGroup* RadioGraphType = nullptr;  // 0 折れ線, 1 棒グラフ
  QChartView* ChartData = nullptr;
};

// Adds the tab "　グラフ　" to `pages`; `changed` runs when the item or the kind of graph changes.
TVandryGraphTab AddVandryGraphTab(QTabWidget* pages, const std::function<void()>& changed);

// Empties the chart: no series, no axes, no title.
void ClearVandryGraph(QChart* chart);
// One item over the months: `labels` on a category axis, `values` as a line or (bars) a bar
// set named `setName`; the value axis from 0 (or the lowest value) to 10 % above the highest.
void DrawVandryGraph(QChart* chart, const QStringList& labels, const QList<qreal>& values, bool bars,
                     const QString& setName);
