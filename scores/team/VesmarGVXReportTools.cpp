/*
 * Holds the drawing and advice helpers shared by the partner organisation's report pages. Each
 * grid style has one look function that turns a cell's position into a background and an
 * alignment; a painter for the screen and a styler for print both ask it, so the two outputs
 * cannot drift apart. The advice readers open their INI file at each call and answer an empty text
 * when it cannot be read. The pie functions build a chart, fill it slice by slice and draw a copy
 * for print, while the rotator turns the series registered with it. Pages of other folders are
 * reached through one shared set of hooks.
 */
#include "scores/team/VesmarGVXReportTools.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/StringList.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzeGridCells.h"
#include "ui/controls/ChartNumbers.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QCheckBox>
#include <QPieSeries>
#include <QRandomGenerator>
#include <QTimer>

#include <cmath>

// ---- cell styles -------------------------------------------------------------------------------

void GVXTableCellLook(const TStringGrid* grid, int col, int row, TColor& back, int& align) {
  // Row 0 is tested before column 0, so the corner cell is a centred heading and not a caption.
  if (row == 0) {
    back = clGridHeaderLight;
    align = 1;
  } else if (col == 0) {
    // The total row is found by position only: in a grid of 7 rows, row 6 gets the green caption.
    // A caller must therefore set the row count before drawing and keep the total last.
    back = row == grid->RowCount() - 1 ? clGridFixedGreen : clGridRowLabel;
    align = 0;
  } else {
    back = clWhite;
    align = 2;
  }
}

void PaintGVXTableCell(QPainter& canvas, const TStringGrid* grid, int col, int row, const QRect& rect) {
  TColor back = clWhite;
  int align = 2;
  GVXTableCellLook(grid, col, row, back, align);
  PaintAnalyzeCell(canvas, rect, grid->Cells(col, row), back, align);
}

void StyleGVXTablePrintCell(const TStringGrid* grid, int col, int row, TCellParam& param) {
  TColor back = clWhite;
  int align = 2;
  GVXTableCellLook(grid, col, row, back, align);
  param.Color = back;
  param.HorzAlign = static_cast<unsigned char>(align);
}

void GVXPlainCellLook(int col, int row, TColor& back, int& align) {
  if (row == 0) {
    back = clGridHeaderLight;
    align = 1;
  } else if (col == 0) {
    back = clGridRowLabel;
    align = 0;
  } else {
    back = clWhite;
    align = 2;
  }
}

// The handler captures the grid pointer but belongs to that same grid, so it is not called after
// the grid is gone.
TStringGrid* MakeGVXPlainGrid(QWidget* parent, const char* name) {
  TStringGrid* grid = MakeAnalyzeGrid(parent, name, false);
  grid->OnDrawCell = [grid](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    TColor back = clWhite;
    int align = 2;
    GVXPlainCellLook(col, row, back, align);
    PaintAnalyzeCell(canvas, rect, grid->Cells(col, row), back, align);
  };
  return grid;
}

void StyleGVXPlainPrintCell(int col, int row, TCellParam& param) {
  TColor back = clWhite;
  int align = 2;
  GVXPlainCellLook(col, row, back, align);
  param.Color = back;
  param.HorzAlign = static_cast<unsigned char>(align);
}

// The parity of the column decides: 0, 2, 4 are captions, 1, 3, 5 values. The row plays no part,
// so this style has no heading row.
void GVXCaptionCellLook(int col, TColor& back, int& align) {
  const bool caption = col % 2 == 0;
  back = caption ? clGridFixed : clWhite;
  align = caption ? 1 : 2;
}

void PaintGVXCaptionCell(QPainter& canvas, const TStringGrid* grid, int col, int row, const QRect& rect) {
  TColor back = clWhite;
  int align = 2;
  GVXCaptionCellLook(col, back, align);
  PaintAnalyzeCell(canvas, rect, grid->Cells(col, row), back, align);
}

void StyleGVXCaptionPrintCell(int col, TCellParam& param) {
  TColor back = clWhite;
  int align = 2;
  GVXCaptionCellLook(col, back, align);
  param.Color = back;
  param.HorzAlign = static_cast<unsigned char>(align);
}

// ---- advice files ------------------------------------------------------------------------------

QString GVXAdviceFile(const QString& name) { return (Environment ? Environment->ProgramDir : QString()) + name; }

// The codes are joined without separators, so 2, 0 and 1 give "201". Each must be a single digit
// without a sign, or different triples could give the same key.
QString GVXAdviceKey(int a, int b, int c) { return QString::asprintf("%d%d%d", a, b, c); }

QString ReadGVXAdvice(const QString& fileName, const QString& section, const QString& key) {
  try {
    TIniFile ini(fileName);
    return ini.ReadString(section, key, QString());
  } catch (const std::exception&) {
    return QString();  // an unreadable file is no advice
  }
}

// The file is opened twice: once to count the section's keys, then by ReadGVXAdvice for the chosen
// one. The number drawn is itself used as the key name, so the keys must run from 0 without a gap;
// with keys 0, 1 and 3 the count is 3, and drawing 2 finds no text.
QString ReadGVXChanceAdvice(const QString& fileName, const QString& section, QString* key,
                            const std::function<int(int)>& pick) {
  int count = 0;
  try {
    TIniFile ini(fileName);
    TStringList keys;
    ini.ReadSection(section, keys);
    count = keys.Count();
  } catch (const std::exception&) {
    count = 0;
  }
  int n = 0;
  // The upper bound is excluded, so 5 keys give 0 to 4. An empty section skips the draw, and pick
  // is never called with 0.
  if (count > 0) n = pick ? pick(count) : static_cast<int>(QRandomGenerator::global()->bounded(count));
  const QString name = QString::number(n);
  // The key is reported even when the section is empty; it is then "0" with an empty text.
  if (key) *key = name;
  return count > 0 ? ReadGVXAdvice(fileName, section, name) : QString();
}

// ---- turning pies ------------------------------------------------------------------------------

TGVXPieRotator::TGVXPieRotator(QObject* parent, QCheckBox* box) : QObject(parent), FBox(box), FTimer(new QTimer(this)) {
  // One degree per tick makes a full turn in 360 ticks, about 36 seconds.
  FTimer->setInterval(100);
  connect(FTimer, &QTimer::timeout, this, [this] { Tick(); });
  // QCheckBox emits clicked for the user's action but not for setChecked. Code that changes the
  // box itself must call Activate or Deactivate afterwards to bring the timer in line.
  if (FBox) connect(FBox, &QCheckBox::clicked, this, [this](bool checked) {
      if (checked)
        FTimer->start();
      else
        FTimer->stop();
    });
}

// The list keeps plain pointers and does not own the series. A series must outlive its entry here,
// or ClearSeries must be called before it is deleted; a null one is ignored.
void TGVXPieRotator::AddSeries(QPieSeries* series) {
  if (series) FSeries << series;
}

// Without a box the timer is stopped, so the pies stand still.
void TGVXPieRotator::Activate() {
  if (FBox && FBox->isChecked())
    FTimer->start();
  else
    FTimer->stop();
}

void TGVXPieRotator::Deactivate() { FTimer->stop(); }

bool TGVXPieRotator::Running() const { return FTimer->isActive(); }

void TGVXPieRotator::Tick() {
  for (QPieSeries* s : FSeries) {
    // The angle wraps at the full circle: 359 becomes 0, not 360, so it cannot grow without end.
    const qreal start = std::fmod(s->pieStartAngle() + 1, 360.0);
    s->setPieStartAngle(start);
    // The end moves along with the start and stays 360 ahead; otherwise the pie would open into a
    // sector.
    s->setPieEndAngle(start + 360);
  }
}

// ---- pie charts --------------------------------------------------------------------------------

QChartView* MakeGVXPieChart(QWidget* parent, const char* name, const QString& title, QPieSeries*& series) {
  // The series goes to the chart and the chart to the view, so the pointer handed back through the
  // parameter is valid only as long as the view lives and must not be deleted by the caller.
  series = new QPieSeries;
  series->setPieSize(0.7);
  auto* chart = new QChart;
  LocalizeChartNumbers(chart);
  chart->addSeries(series);
  chart->legend()->setAlignment(Qt::AlignRight);
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setBackgroundRoundness(0);
  if (!title.isEmpty()) chart->setTitle(title);
  auto* view = new QChartView(chart, parent);
  view->setObjectName(QString::fromLatin1(name));
  view->setRenderHint(QPainter::Antialiasing);
  return view;
}

// Each new slice changes the share of the earlier ones, so the labels of all slices are set again
// at every call. With values 4 and then 96, the first slice is at 100 % and labelled, then drops
// to 4 % and loses its label.
void AddGVXPieSlice(QPieSeries* series, double value, const QString& label, TColor color) {
  QPieSlice* slice = series->append(label, value);
  if (color != clNone) slice->setColor(ToQColor(color));
  // A slice under 5 % gets no label of its own (the legend names it): the labels of narrow
  // slices side by side were drawn over each other.
  for (QPieSlice* s : series->slices()) s->setLabelVisible(s->percentage() >= 0.05);
}

void DrawGVXPieChart(QPainter& canvas, QChartView* chart, const QRect& area) {
  if (!chart || area.width() <= 0 || area.height() <= 0) return;
  // A copy of the chart laid out at the area's size: the one on screen keeps its size, and a
  // page that was never shown has no laid-out chart to render.
  QGraphicsScene scene;
  auto* copy = new QChart;
  LocalizeChartNumbers(copy);
  copy->legend()->setVisible(chart->chart()->legend()->isVisible());
  copy->legend()->setAlignment(chart->chart()->legend()->alignment());
  copy->setAnimationOptions(QChart::NoAnimation);
  copy->setBackgroundRoundness(0);
  copy->setTitle(chart->chart()->title());
  copy->setTitleFont(chart->chart()->titleFont());
  for (QAbstractSeries* s : chart->chart()->series()) {
    auto* pie = qobject_cast<QPieSeries*>(s);
    // Series of other kinds are left out of the copy.
    if (!pie) continue;
    auto* series = new QPieSeries;
    series->setPieSize(pie->pieSize());
    // Both angles are copied, so a pie that has been turned is printed in the position it has on
    // screen.
    series->setPieStartAngle(pie->pieStartAngle());
    series->setPieEndAngle(pie->pieEndAngle());
    for (QPieSlice* slice : pie->slices()) {
      QPieSlice* c = series->append(slice->label(), slice->value());
      c->setColor(slice->color());
      // Label visibility is taken over and not worked out again, so labels a page has hidden stay
      // hidden on paper.
      c->setLabelVisible(slice->isLabelVisible());
    }
    copy->addSeries(series);
  }
  // The scene now owns the copy and deletes it, with its series, when this function returns.
  scene.addItem(copy);
  // The chart gets the size of the target area, so rendering needs no scaling and no margin is
  // left by a differing aspect ratio.
  copy->setGeometry(QRectF(0, 0, area.width(), area.height()));
  scene.setSceneRect(copy->geometry());
  scene.render(&canvas, QRectF(area), scene.sceneRect());
}

// With 2 breaks "A。B" becomes "A。", an empty line and "B". A closing "。" gets its breaks too, and
// 0 breaks leave the text as it is.
QString BreakGVXAdvice(const QString& text, int breaks) {
  QString out = text;
  return out.replace(QStringLiteral("。"), QStringLiteral("。") + QString(breaks, u'\n'));
}

// ---- pages of other folders, opened through hooks -------------------------------------------

TGVXPageHooks& GVXPageHooks() {
  // Created at the first call and returned by reference, so a hook filled in one place is seen by
  // every page.
  static TGVXPageHooks hooks;
  return hooks;
}
