/*
 * Shows one set of slices in two ways, as a flat Qt Charts pie and as a tilted pie painted by
 * hand, and switches between them in a stack. TAnalyzePie feeds both views together, so callers
 * use Clear, then AddSlice for each value, then Changed. The display menu sets marks and legend on
 * both views at once, which keeps them alike when the user changes over. For print, Draw sends
 * whichever view is current to the given canvas.
 */
#include "analyses/pages/VesmarAnalyzePie.h"

#include "reports/VesmarAnalyzeBaseTools.h"
#include "ui/controls/ChartNumbers.h"
#include "ui/controls/XvButton.h"
#include "ui/pages/FormCustomChild.h"

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QMenu>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QSplitter>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

// ---- the tilted pie ------------------------------------------------------------------------

TTiltedPieView::TTiltedPieView(QWidget* parent) : QWidget(parent) { setAutoFillBackground(false); }

void TTiltedPieView::paintEvent(QPaintEvent*) {
  QPainter canvas(this);
  Draw(canvas, rect());
}

void TTiltedPieView::Draw(QPainter& canvas, const QRect& area) const {
  canvas.save();
  canvas.fillRect(area, Qt::white);
  canvas.setRenderHint(QPainter::Antialiasing);
  double total = 0;
  for (const TSlice& s : Slices) total += std::max(0.0, s.Value);
  QRect room = area.adjusted(16, 16, -16, -16);
  // The legend takes a third of the width but at most 160 pixels: a room 300 wide gives up 100,
  // one 600 wide gives up 160.
  if (ShowLegend) room.setRight(room.right() - std::min(160, room.width() / 3));
  // The pie is limited by the width or by twice the height. A room of 300 by 200 gives width 300,
  // height 150 and a rim of 25, centred with 12 pixels above it.
  const int width = std::max(10, std::min(room.width(), room.height() * 2));
  const int height = width / 2;   // tilted: the ellipse half as high as wide
  const int depth = std::max(4, height / 6);  // the rim
  const QRect top(room.x() + (room.width() - width) / 2, room.y() + (room.height() - height - depth) / 2, width,
                  height);
  // Guards the divisions by total below; without a positive value there is no pie, though the
  // legend is still listed.
  if (total > 0) {
    // The rim from the bottom up in darker colours, then the top.
    for (int dy = depth; dy >= 0; --dy) {
      // Angles are in sixteenths of a degree, as drawPie expects. The first slice starts at 12
      // o'clock and negative spans run clockwise: a value of 1 in a total of 4 spans 1440 units
      // and ends at 3 o'clock.
      double start = 90.0 * 16;
      for (const TSlice& s : Slices) {
        const double span = s.Value / total * 360.0 * 16;
        QColor color = ToQColor(s.Color);
        if (dy > 0) color = color.darker(140);
        canvas.setPen(dy > 0 ? Qt::NoPen : QPen(Qt::white, 1));
        canvas.setBrush(color);
        // Only the drawn angles are rounded; start keeps its fraction, so rounding errors do not
        // add up from slice to slice.
        canvas.drawPie(top.translated(0, dy), static_cast<int>(std::lround(start)), -static_cast<int>(std::lround(span)));
        start -= span;
      }
    }
    if (ShowMarks) {
      double angle = 90.0;
      canvas.setPen(Qt::black);
      for (const TSlice& s : Slices) {
        const double span = s.Value / total * 360.0;
        const double mid = (angle - span / 2) * std::numbers::pi / 180.0;
        const QPointF c = QRectF(top).center();
        // The factor 0.55 puts the label just outside the ellipse, whose half axes are 0.5 of
        // width and height. The sine is subtracted because y grows downwards, and half the rim is
        // added to centre the labels on the whole body.
        const QPointF p(c.x() + std::cos(mid) * width * 0.55, c.y() - std::sin(mid) * height * 0.55 + depth / 2.0);
        canvas.drawText(QRectF(p.x() - 60, p.y() - 9, 120, 18), Qt::AlignCenter, s.Label);
        angle -= span;
      }
    }
  }
  if (ShowLegend) {
    int y = room.y();
    for (const TSlice& s : Slices) {
      canvas.fillRect(QRect(room.right() + 12, y + 4, 10, 10), ToQColor(s.Color));
      canvas.setPen(Qt::black);
      canvas.drawText(QRect(room.right() + 26, y, 150, 18), Qt::AlignVCenter | Qt::AlignLeft, s.Label);
      y += 18;
    }
  }
  canvas.restore();
}

// ---- the pie with its menu ---------------------------------------------------------------------

TAnalyzePie::TAnalyzePie(QWidget* parent, QWidget* menuOwner, const QString& chartName) {
  Stack = new QStackedWidget(parent);
  Series = new QPieSeries;
  Series->setLabelsVisible(true);
  auto* chart = new QChart;
  LocalizeChartNumbers(chart);
  // The chart takes ownership of the series and the chart view that of the chart, so Series stays
  // usable as long as Chart exists.
  chart->addSeries(Series);
  // The hidden legend and the visible labels have to match the starting values of ShowLegend and
  // ShowMarks, as MenuShowing reads each state from just one of the two views.
  chart->legend()->hide();
  chart->setAnimationOptions(QChart::NoAnimation);
  Chart = new QChartView(chart, Stack);
  Chart->setObjectName(chartName);
  Chart->setRenderHint(QPainter::Antialiasing);
  Chart3D = new TTiltedPieView(Stack);
  Chart3D->setObjectName(chartName + QStringLiteral("3D"));
  // The first widget added becomes the current one, so the pie starts flat.
  Stack->addWidget(Chart);
  Stack->addWidget(Chart3D);
  Popup = new QMenu(menuOwner);
  Popup->setObjectName(QStringLiteral("PopupGraph"));
  popMark = Popup->addAction(QStringLiteral("マーカー"));
  popLegend = Popup->addAction(QStringLiteral("凡例"));
  pop3D = Popup->addAction(QStringLiteral("3D表示"));
  int tag = 0;
  for (QAction* a : {popMark, popLegend, pop3D}) {
    a->setCheckable(true);
    // The numbers 0, 1 and 2 are the cases of MenuChosen; keep the order of this loop and the
    // cases in step.
    a->setData(tag++);
  }
  const auto button = [parent](const char* name, const QString& caption, const QString& hint, int width) {
    auto* b = new TXvButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->SetCaption(caption);
    SetControlHint(b, hint);
    b->setFixedSize(width, 26);
    return b;
  };
  ButtonGraphDisplay = button("ButtonGraphDisplay", QStringLiteral("表示"), QStringLiteral("グラフの表示設定を行います"), 60);
  ButtonGraphShow = button("ButtonGraphShow", QStringLiteral("グラフのみ"), QStringLiteral("グラフを表示"), 84);
  ButtonGraphDisplay->OnClick = [this](QObject*) { PopupUnder(Popup, ButtonGraphDisplay); };
  // The pie object is no QObject, so menuOwner serves as the context that ends the connections.
  // The pie must live as long as its menu can be opened.
  QObject::connect(Popup, &QMenu::aboutToShow, menuOwner, [this] { MenuShowing(); });
  QObject::connect(Popup, &QMenu::triggered, menuOwner, [this](QAction* a) { MenuChosen(a); });
}

void TAnalyzePie::ToggleChartOnly(QSplitter* splitter, QWidget* grid, int minWidth) {
  if (grid->isVisible() && grid->width() > 0) {
    // The width is kept before the grid is collapsed, and the minimum width is lifted so that the
    // splitter can give it no room.
    FGridWidth = grid->width();
    grid->setMinimumWidth(0);
    splitter->setSizes({0, splitter->width()});
    grid->hide();
    ButtonGraphShow->SetCaption(QStringLiteral("表を表示"));
  } else {
    grid->show();
    grid->setMinimumWidth(minWidth);
    // A kept width of 350 in a splitter of 800 gives 350 and 450; if nothing was kept yet,
    // minWidth is used. The chart gets at least 1 when the grid would fill the splitter. The grid
    // has to be the first pane.
    const int w = std::max(FGridWidth, minWidth);
    splitter->setSizes({w, std::max(1, splitter->width() - w)});
    ButtonGraphShow->SetCaption(QStringLiteral("グラフのみ"));
  }
}

void TAnalyzePie::Clear() {
  Series->clear();
  Chart3D->Slices.clear();
}

void TAnalyzePie::AddSlice(double value, const QString& label, TColor color) {
  QPieSlice* slice = Series->append(label, value);
  slice->setColor(ToQColor(color));
  Chart3D->Slices.push_back({value, label, color});
}

void TAnalyzePie::Changed() {
  // Qt applies label visibility only to slices already in the series, so it is set again after new
  // ones were appended.
  Series->setLabelsVisible(Chart3D->ShowMarks);
  Chart3D->update();
}

void TAnalyzePie::MenuShowing() {
  popMark->setChecked(Chart3D->ShowMarks);
  popLegend->setChecked(Chart->chart()->legend()->isVisible());
  pop3D->setChecked(Tilted());
}

void TAnalyzePie::MenuChosen(QAction* item) {
  if (!item) return;
  // Qt toggles a checkable action before it sends triggered, so this is already the new state.
  const bool on = item->isChecked();
  switch (item->data().toInt()) {
    case 0:
      Series->setLabelsVisible(on);
      Chart3D->ShowMarks = on;
      break;
    case 1:
      Chart->chart()->legend()->setVisible(on);
      Chart3D->ShowLegend = on;
      break;
    case 2:
      Stack->setCurrentWidget(on ? static_cast<QWidget*>(Chart3D) : Chart);
      break;
    default:
      break;
  }
  Chart3D->update();
}

bool TAnalyzePie::Tilted() const { return Stack->currentWidget() == Chart3D; }

void TAnalyzePie::Draw(QPainter& canvas, const QRect& area) const {
  if (Tilted())
    Chart3D->Draw(canvas, area);
  else
    Chart->render(&canvas, QRectF(area), Chart->viewport()->rect());
}
