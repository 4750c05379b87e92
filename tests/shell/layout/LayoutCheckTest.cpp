// The layout check's own cases: a figure that its grid cell cuts off is found from what the
// grid draws (an owner-drawn cell included), and a figure that fits, or loses no more than a
// glyph's side bearing, is not.

#include "shell/layout/LayoutCheck.h"

#include "ui/controls/StringGrid.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kAmount = QStringLiteral("1,230,769");

// A window with a grid whose column 1 draws kAmount, its left end `cut` pixels left of the
// cell (a negative cut: inside), as a right-aligned amount too wide for its cell is drawn.
struct TPlantedGrid {
  explicit TPlantedGrid(int cut, const QString& text = kAmount) {
    window = std::make_unique<QWidget>();
    window->resize(420, 200);
    auto* layout = new QVBoxLayout(window.get());
    grid = new TStringGrid(window.get());
    grid->setObjectName(QStringLiteral("GridPlanted"));
    layout->addWidget(grid);
    grid->SetColCount(3);
    grid->SetRowCount(3);
    grid->SetColWidths(1, 120);
    grid->SetCells(1, 0, QStringLiteral("累計"));
    grid->SetCells(1, 1, QStringLiteral("1230769"));  // what the cell holds; the drawing formats it
    grid->OnDrawCell = [this, cut, text](QObject*, QPainter& canvas, int col, int row, const QRect& rect,
                                         TGridDrawState) {
      if (col != 1 || row != 1) return;
      const QFontMetricsF fm(canvas.font());
      canvas.drawText(QPointF(rect.left() - cut, rect.top() + fm.ascent() + 2), text);
    };
    window->show();
    QApplication::processEvents();
  }
  QStringList Failures() {
    TLayoutCheck check(QRect(0, 0, 1366, 728));
    check.CheckWindow(window.get(), QStringLiteral("planted"));
    QStringList out;
    for (const TLayoutFailure& f : check.Failures) out << f.Line();
    return out;
  }
  std::unique_ptr<QWidget> window;
  TStringGrid* grid = nullptr;
};

TEST(LayoutCheckCells, AFigureItsCellCutsFailsAndOneThatFitsPasses) {
  struct Row {
    const char* Name;
    int Cut;
    bool Fails;
  } rows[] = {
      {"well inside", -10, false},
      {"one pixel of bearing", 1, false},
      {"two pixels: the edge", 2, false},
      {"three pixels cut", 3, true},
      {"a digit cut", 8, true},
  };
  for (const Row& r : rows) {
    TPlantedGrid planted(r.Cut);
    const QStringList failures = planted.Failures();
    EXPECT_EQ(!failures.isEmpty(), r.Fails) << r.Name << ": " << failures.join(u'\n').toStdString();
    if (r.Fails && !failures.isEmpty()) {
      EXPECT_TRUE(failures.first().contains(QStringLiteral("GridPlanted"))) << failures.first().toStdString();
      EXPECT_TRUE(failures.first().contains(QStringLiteral("「1,230,769」が左で %1 ピクセル切れる").arg(r.Cut)))
          << failures.first().toStdString();
    }
  }
}

TEST(LayoutCheckCells, TextsAreJudgedAsDrawnNotAsHeld) {
  // A figure cut on its right, a free text cut (a name may be longer than its column), and a
  // figure of two scripts ("12月", drawn as two pieces) judged whole.
  struct Row {
    const char* Name;
    QString Text;
    int Cut;
    const char* Expected;  // empty: no failure
  } rows[] = {
      {"a name", QStringLiteral("山田花子様ご予約"), 30, ""},
      {"a month of two scripts", QStringLiteral("2026年12月"), 6, "「2026年12月」が左で 6 ピクセル切れる"},
  };
  for (const Row& r : rows) {
    TPlantedGrid planted(r.Cut, r.Text);
    const QStringList failures = planted.Failures();
    if (QString::fromUtf8(r.Expected).isEmpty())
      EXPECT_TRUE(failures.isEmpty()) << r.Name << ": " << failures.join(u'\n').toStdString();
    else
      EXPECT_TRUE(failures.size() == 1 && failures.first().contains(QString::fromUtf8(r.Expected)))
          << r.Name << ": " << failures.join(u'\n').toStdString();
  }
  // Right of the cell: a left-aligned figure running past the cell's right edge.
  TPlantedGrid right(-100);
  const QStringList failures = right.Failures();
  ASSERT_EQ(failures.size(), 1) << failures.join(u'\n').toStdString();
  EXPECT_TRUE(failures.first().contains(QStringLiteral("が右で"))) << failures.first().toStdString();
}

TEST(LayoutCheckCells, ATextPaintedOverIsNotSeen) {
  // The grid draws the cell's text itself first (cut here); an owner drawing that fills the
  // cell hides it, one that does not leaves it to be seen.
  for (bool fill : {true, false}) {
    QWidget window;
    window.resize(300, 150);
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new TStringGrid(&window);
    layout->addWidget(grid);
    grid->SetColWidths(1, 30);
    grid->SetCells(1, 1, kAmount);
    grid->OnDrawCell = [fill](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
      if (fill && col == 1 && row == 1) canvas.fillRect(rect, Qt::white);
    };
    window.show();
    QApplication::processEvents();
    TLayoutCheck check(QRect(0, 0, 1366, 728));
    check.CheckWindow(&window, QStringLiteral("overdrawn"));
    int drawnCuts = 0;
    for (const TLayoutFailure& f : check.Failures)
      if (f.Problem.startsWith(QStringLiteral("セルの数字"))) ++drawnCuts;
    EXPECT_EQ(drawnCuts, fill ? 0 : 1) << fill;
  }
}

TEST(LayoutCheckCells, AFigureATableShortensFails) {
  // Shortened at its end (a table's default) and in its middle (the file lists).
  for (const Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideMiddle}) {
    QWidget window;
    window.resize(300, 200);
    auto* layout = new QVBoxLayout(&window);
    auto* table = new QTableWidget(2, 2, &window);
    table->setObjectName(QStringLiteral("TablePlanted"));
    table->setTextElideMode(mode);
    table->setWordWrap(false);  // one line, as the file lists
    layout->addWidget(table);
    const QString text = mode == Qt::ElideRight ? kAmount : QStringLiteral("2026/12/19 14:28");
    table->setItem(0, 0, new QTableWidgetItem(text));
    table->item(0, 0)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table->setItem(0, 1, new QTableWidgetItem(text));
    table->setColumnWidth(0, mode == Qt::ElideRight ? 30 : 80);
    table->setColumnWidth(1, 160);
    window.show();
    QApplication::processEvents();
    TLayoutCheck check(QRect(0, 0, 1366, 728));
    check.CheckWindow(&window, QStringLiteral("table"));
    QStringList lines;
    for (const TLayoutFailure& f : check.Failures)
      if (f.Problem.contains(QStringLiteral("省略"))) lines << f.Line();
    ASSERT_EQ(lines.size(), 1) << mode << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.first().contains(QStringLiteral("TablePlanted")));
  }
}

}  // namespace
