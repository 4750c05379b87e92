/*
 * Builds a graph page with an item chooser, a line or bar switch and a chart view, and empties or
 * fills its chart. The widgets belong to the page through their Qt parents; the returned struct
 * merely holds pointers to them. Nothing is remembered between calls, and drawing adds axes and a
 * series to whatever the chart already holds, so it has to be cleared before each new drawing.
 */
#include "shopreports/vandry/VandryGraphTab.h"

#include "ui/controls/ChartNumbers.h"
#include "ui/controls/XvSpinEdit.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QRadioButton>
#include <QTabWidget>
#include <QValueAxis>

#include <algorithm>

TVandryGraphTab AddVandryGraphTab(QTabWidget* pages, const std::function<void()>& changed) {
  TVandryGraphTab t;
  t.SheetGraph = new QWidget(pages);
  t.SheetGraph->setObjectName(QStringLiteral("SheetGraph"));
  pages->addTab(t.SheetGraph, QStringLiteral("　グラフ　"));
  auto* graph = new QVBoxLayout(t.SheetGraph);
  graph->setContentsMargins(0, 0, 0, 0);
  graph->setSpacing(0);
  t.PanelGraphTool = new QWidget(t.SheetGraph);
  t.PanelGraphTool->setObjectName(QStringLiteral("PanelGraphTool"));
  t.PanelGraphTool->setFixedHeight(38);
  auto* tool = new QHBoxLayout(t.PanelGraphTool);
  tool->setContentsMargins(8, 2, 8, 2);
  t.Label6 = new QLabel(QStringLiteral("項目"), t.PanelGraphTool);
  t.Label6->setObjectName(QStringLiteral("Label6"));
  t.ComboGraphItem = new QComboBox(t.PanelGraphTool);
  t.ComboGraphItem->setObjectName(QStringLiteral("ComboGraphItem"));
  t.ComboGraphItem->setMaxVisibleItems(20);
  t.ComboGraphItem->setMinimumWidth(180);
  t.RadioGraphType = new TXvRadioGroup(t.PanelGraphTool);
  t.RadioGraphType->setObjectName(QStringLiteral("RadioGraphType"));
  t.RadioGraphType->SetItems({QStringLiteral("折れ線"), QStringLiteral("棒グラフ")});
  t.RadioGraphType->SetColumns(2);
  t.RadioGraphType->SetItemIndex(0);
  tool->addWidget(t.Label6);
  tool->addWidget(t.ComboGraphItem);
  tool->addWidget(t.RadioGraphType);
  tool->addStretch(1);
  graph->addWidget(t.PanelGraphTool);
  auto* chart = new QChart;
  LocalizeChartNumbers(chart);
  chart->setBackgroundBrush(Qt::white);
  chart->legend()->hide();
  t.ChartData = new QChartView(chart, t.SheetGraph);
  t.ChartData->setObjectName(QStringLiteral("ChartData"));
  t.ChartData->setRubberBand(QChartView::NoRubberBand);
  graph->addWidget(t.ChartData, 1);

  // Connected after the first radio button was chosen, so building the tab does not call back into
  // a half-built form. The index signal also comes on changes made by code, so a caller that
  // refills the box must block it.
  QObject::connect(t.ComboGraphItem, &QComboBox::currentIndexChanged, t.SheetGraph, [changed] { changed(); });
  for (QRadioButton* radio : t.RadioGraphType->findChildren<QRadioButton*>())
    QObject::connect(radio, &QRadioButton::toggled, t.SheetGraph, [changed](bool on) {
      // A switch toggles two buttons, one off and one on; reacting to the one turned on gives a
      // single call.
      if (on) changed();
    });
  return t;
}

void ClearVandryGraph(QChart* chart) {
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    // The chart gives up ownership of an axis on removal, so it has to be deleted here.
    delete axis;
  }
  chart->setTitle(QString());
}

void DrawVandryGraph(QChart* chart, const QStringList& labels, const QList<qreal>& values, bool bars,
                     const QString& setName) {
  auto* axisX = new QBarCategoryAxis;
  axisX->append(labels);
  auto* axisY = new QValueAxis;
  chart->addAxis(axisX, Qt::AlignBottom);
  chart->addAxis(axisY, Qt::AlignLeft);
  qreal low = 0, high = 0;
  for (qreal v : values) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  // Both bounds start at 0, so 200 and 500 give 0 to 550. An empty list or nothing but zeros gives
  // 0 to 1, which keeps the range from having no height.
  axisY->setRange(low, high > low ? high * 1.1 : low + 1);
  if (!bars) {
    auto* line = new QLineSeries;
    // The categories are centred on 0, 1, 2 and so on, so the list index serves as x.
    for (int i = 0; i < values.size(); ++i) line->append(i, values[i]);
    chart->addSeries(line);
    line->attachAxis(axisX);
    line->attachAxis(axisY);
  } else {
    auto* series = new QBarSeries;
    auto* set = new QBarSet(setName);
    set->append(values);
    series->append(set);
    chart->addSeries(series);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
  }
}
