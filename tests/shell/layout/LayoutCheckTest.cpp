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
// cell (a negative cut: inside), as a right-aligned amount too wide for its cell is drawn;
// with `fromRight` its right end `cut` pixels right of the cell.
struct TPlantedGrid {
  explicit TPlantedGrid(int cut, const QString& text = kAmount, bool fromRight = false) {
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
    grid->OnDrawCell = [this, cut, text, fromRight](QObject*, QPainter& canvas, int col, int row, const QRect& rect,
                                                    TGridDrawState) {
      if (col != 1 || row != 1) return;
      const QFontMetricsF fm(canvas.font());
      const double left = fromRight ? rect.left() + rect.width() + cut - fm.horizontalAdvance(text) : rect.left() - cut;
      canvas.drawText(QPointF(left, rect.top() + fm.ascent() + 2), text);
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
    bool FromRight;
    bool Fails;
  } rows[] = {
      {"well inside", -10, false, false},
      {"one pixel of bearing", 1, false, false},
      {"two pixels: the edge", 2, false, false},
      {"three pixels cut", 3, false, true},
      {"a digit cut", 8, false, true},
      {"on the right: two pixels", 2, true, false},
      {"on the right: three pixels", 3, true, true},
  };
  for (const Row& r : rows) {
    TPlantedGrid planted(r.Cut, kAmount, r.FromRight);
    const QStringList failures = planted.Failures();
    EXPECT_EQ(!failures.isEmpty(), r.Fails) << r.Name << ": " << failures.join(u'\n').toStdString();
    if (r.Fails && !failures.isEmpty()) {
      EXPECT_TRUE(failures.first().contains(QStringLiteral("GridPlanted"))) << failures.first().toStdString();
      EXPECT_TRUE(failures.first().contains(QStringLiteral("「1,230,769」が%1で %2 ピクセル切れる")
                                                .arg(r.FromRight ? QStringLiteral("右") : QStringLiteral("左"))
                                                .arg(r.Cut)))
          << failures.first().toStdString();
    }
  }
}

// The part of a text its clip cuts off, in whole pixels, a half counted as a whole: a text
// 100 wide in a clip from 0 to 100, moved left or right by the offset.
TEST(LayoutCheckCells, ACutIsCountedInWholePixelsAHalfAsOne) {
  struct Row {
    double Offset;
    int Left, Right;
  } rows[] = {{0, 0, 0},      {-1.49, 1, 0}, {-1.5, 2, 0}, {-2.5, 3, 0}, {1.49, 0, 1},
              {1.5, 0, 2},    {2.5, 0, 3},   {-20, 20, 0}, {20, 0, 20}};
  for (const Row& r : rows) {
    const TDrawnText t{kAmount, QRectF(r.Offset, 0, 100, 12), QRectF(0, 0, 100, 12)};
    EXPECT_EQ(DrawnTextCutLeft(t), r.Left) << r.Offset;
    EXPECT_EQ(DrawnTextCutRight(t), r.Right) << r.Offset;
  }
  const TDrawnText unclipped{kAmount, QRectF(-20, 0, 100, 12), QRectF()};
  EXPECT_EQ(DrawnTextCutLeft(unclipped), 0) << "drawn without a clip: nothing is cut";
  EXPECT_EQ(DrawnTextCutRight(unclipped), 0);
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

// A fill over more than half of a text hides it; one over half or less leaves it seen.
TEST(LayoutCheckCells, AFillOverMoreThanHalfATextHidesIt) {
  class TPaintedOver : public QWidget {
   public:
    explicit TPaintedOver(double part) : Part(part) { resize(200, 60); }
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      const QFontMetricsF fm(p.font());
      const QPointF at(10, 30);
      p.drawText(at, kAmount);
      const QRectF box(at.x(), at.y() - fm.ascent(), fm.horizontalAdvance(kAmount), fm.ascent() + fm.descent());
      p.fillRect(QRectF(box.left(), box.top() - 4, box.width() * Part, box.height() + 8), Qt::white);
    }
    double Part;
  };
  for (const auto& [part, seen] : {std::pair{0.25, true}, {0.5, true}, {0.75, false}}) {
    TPaintedOver widget(part);
    const QList<TDrawnText> texts = RecordDrawnTexts(&widget);
    EXPECT_EQ(texts.size(), seen ? 1 : 0) << part;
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
