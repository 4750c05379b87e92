// The layout check's own cases: a figure that its grid cell cuts off is found from what the
// grid draws (an owner-drawn cell included), and a figure that fits, or loses no more than a
// glyph's side bearing, is not; a window fits the screen's work area, its controls lie inside
// it and hold their texts, the columns of a grid hold their titles and values.

#include "shell/layout/LayoutCheck.h"

#include "ui/controls/ScreenArea.h"
#include "ui/controls/StringGrid.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QIcon>
#include <QPixmap>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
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

// ---- the window and its controls ------------------------------------------------------------

// A window whose frame (title bar and border with it) is as large as the work area fits; one
// pixel more does not. Its minimum size counts the same way.
TEST(LayoutCheckWindows, AWindowFitsTheWorkAreaToItsLastPixel) {
  const QRect area(0, 0, 1366, 728);
  const int width = area.width() - 2 * ScreenFrameBorder, height = area.height() - ScreenTitleBarHeight - 2 * ScreenFrameBorder;
  struct Row {
    const char* Name;
    QSize Size, Minimum;
    bool TooLarge, MinimumTooLarge;
  } rows[] = {
      {"the whole area", {width, height}, {0, 0}, false, false},
      {"a pixel wider", {width + 1, height}, {0, 0}, true, false},
      {"a pixel higher", {width, height + 1}, {0, 0}, true, false},
      {"its minimum the whole area", {width, height}, {width, height}, false, false},
      {"its minimum a pixel wider", {width + 1, height}, {width + 1, 0}, true, true},
      {"its minimum a pixel higher", {width, height + 1}, {0, height + 1}, true, true},
  };
  for (const Row& r : rows) {
    QWidget window;
    window.setMinimumSize(r.Minimum);
    window.setGeometry(QRect(QPoint(0, 0), r.Size));
    window.show();
    QApplication::processEvents();
    TLayoutCheck check(area);
    check.CheckWindow(&window, QStringLiteral("window"));
    bool tooLarge = false, minimumTooLarge = false;
    for (const TLayoutFailure& f : check.Failures) {
      tooLarge = tooLarge || f.Problem.contains(QStringLiteral("に収まらない")) && f.Problem.startsWith(QStringLiteral("ウィンドウ"));
      minimumTooLarge = minimumTooLarge || f.Problem.startsWith(QStringLiteral("最小サイズ"));
    }
    EXPECT_EQ(tooLarge, r.TooLarge) << r.Name;
    EXPECT_EQ(minimumTooLarge, r.MinimumTooLarge) << r.Name;
  }
}

// Controls inside their window and as large as their texts pass; a control reaching two
// pixels out of its window, or narrower than its text by two, fails and is named. A control
// far down the content of a scroll area is inside it.
TEST(LayoutCheckWindows, AControlOutOfItsWindowOrNarrowerThanItsTextFails) {
  struct Row {
    const char* Name;
    int Out;      // pixels the button reaches past the window's right edge
    int Narrower;  // pixels the label is narrower than its text
    const char* Expected;  // empty: no failure
  } rows[] = {
      {"inside and whole", 0, 0, ""},
      {"a pixel out, a pixel narrower", 1, 1, ""},
      {"two pixels out", 2, 0, "ButtonPlanted | ウィンドウの外にはみ出す（ウィンドウ の"},
      {"two pixels narrower", 0, 2, "LabelPlanted | 文字に "},
  };
  for (const Row& r : rows) {
    QWidget window;
    window.resize(400, 300);
    auto* button = new QPushButton(QStringLiteral("登録"), &window);
    button->setObjectName(QStringLiteral("ButtonPlanted"));
    button->setGeometry(400 - 80 + r.Out, 10, 80, 30);
    auto* label = new QLabel(QStringLiteral("来店予定のお客様"), &window);
    label->setObjectName(QStringLiteral("LabelPlanted"));
    label->setGeometry(10, 60, label->sizeHint().width() - r.Narrower, label->sizeHint().height());
    auto* scroll = new QScrollArea(&window);
    scroll->setGeometry(10, 100, 200, 150);
    auto* content = new QWidget;
    content->resize(180, 2000);
    auto* far = new QPushButton(QStringLiteral("下"), content);
    far->setGeometry(10, 1500, 80, 30);
    scroll->setWidget(content);
    window.show();
    QApplication::processEvents();
    TLayoutCheck check(QRect(0, 0, 1366, 728));
    check.CheckWindow(&window, QStringLiteral("planted"));
    QStringList lines;
    for (const TLayoutFailure& f : check.Failures) lines << f.Line();
    if (QString::fromUtf8(r.Expected).isEmpty())
      EXPECT_TRUE(lines.isEmpty()) << r.Name << ": " << lines.join(u'\n').toStdString();
    else
      EXPECT_TRUE(lines.size() == 1 && lines.first().contains(QString::fromUtf8(r.Expected)))
          << r.Name << ": " << lines.join(u'\n').toStdString();
  }
}

// A wrapped label as high as its lines need, or a pixel lower, passes; two pixels lower fails.
TEST(LayoutCheckWindows, AWrappedLabelNeedsTheHeightOfItsLines) {
  for (const auto& [lower, fails] : {std::pair{0, false}, {1, false}, {2, true}}) {
    QWidget window;
    window.resize(400, 300);
    auto* label = new QLabel(QStringLiteral("送信先の FTP サーバーが設定されていないため、送信はしていません。"
                                            "設定ファイルの [FTP] ServerName に本社の FTP サーバーを設定してください。"),
                             &window);
    label->setObjectName(QStringLiteral("LabelWrapped"));
    label->setWordWrap(true);
    label->setGeometry(10, 10, 200, 10);
    label->setGeometry(10, 10, 200, label->heightForWidth(200) - lower);
    window.show();
    QApplication::processEvents();
    TLayoutCheck check(QRect(0, 0, 1366, 728));
    check.CheckWindow(&window, QStringLiteral("wrapped"));
    EXPECT_EQ(!check.Failures.isEmpty(), fails) << lower;
  }
}

// Pieces of one text drawn one after the other (a figure and its unit come as one piece per
// script) are one text when the next starts less than a pixel after the last and on its line.
TEST(LayoutCheckCells, PiecesOfATextDrawnInARowAreOneText) {
  class TTwoPieces : public QWidget {
   public:
    TTwoPieces(double gap, double drop) : Gap(gap), Drop(drop) { resize(300, 60); }
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      const QFontMetricsF fm(p.font());
      p.drawText(QPointF(10, 30), QStringLiteral("2026"));
      p.drawText(QPointF(10 + fm.horizontalAdvance(QStringLiteral("2026")) + Gap, 30 + Drop), QStringLiteral("年"));
    }
    double Gap, Drop;
  };
  struct Row {
    double Gap, Drop;
    int Texts;
  } rows[] = {{0, 0, 1}, {0.75, 0, 1}, {1.0, 0, 2}, {1.5, 0, 2}, {0, 0.25, 1}, {0, 0.5, 2}, {0, 1, 2}};
  for (const Row& r : rows) {
    TTwoPieces widget(r.Gap, r.Drop);
    const QList<TDrawnText> texts = RecordDrawnTexts(&widget);
    EXPECT_EQ(texts.size(), r.Texts) << r.Gap << " " << r.Drop;
    if (r.Texts == 1 && texts.size() == 1) EXPECT_EQ(texts.first().Text, QStringLiteral("2026年"));
  }
}

// What a control's text needs: a label as high as its line, or a pixel lower, passes and two
// pixels lower fails; a label of marked-up text needs the room of what it shows; a tool
// button that shows its text beside its picture needs the text's room, one that shows its
// picture only the picture's.
TEST(LayoutCheckWindows, AControlNeedsTheRoomOfWhatItShows) {
  struct Row {
    const char* Name;
    std::function<QWidget*(QWidget*)> Make;
    bool Fails;
  } rows[] = {
      {"a label as high as its line",
       [](QWidget* w) {
         auto* l = new QLabel(QStringLiteral("来店予定"), w);
         l->setGeometry(10, 10, l->sizeHint().width(), std::min(l->sizeHint().height(), l->fontMetrics().height()) - 2);
         return l;
       },
       false},
      {"a label a pixel lower than that",
       [](QWidget* w) {
         auto* l = new QLabel(QStringLiteral("来店予定"), w);
         l->setGeometry(10, 10, l->sizeHint().width(), std::min(l->sizeHint().height(), l->fontMetrics().height()) - 3);
         return l;
       },
       true},
      {"a marked-up label as wide as it shows",
       [](QWidget* w) {
         auto* l = new QLabel(QStringLiteral("<b>売上</b>"), w);
         l->setGeometry(10, 10, l->sizeHint().width(), l->sizeHint().height());
         return l;
       },
       false},
      {"a tool button's text beside its picture, cut",
       [](QWidget* w) {
         auto* b = new QToolButton(w);
         QPixmap pixmap(16, 16);
         pixmap.fill(Qt::red);
         b->setIcon(QIcon(pixmap));
         b->setText(QStringLiteral("最前面へ"));
         b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
         b->setGeometry(10, 10, 24, 24);
         return b;
       },
       true},
      {"a tool button showing its picture only",
       [](QWidget* w) {
         auto* b = new QToolButton(w);
         QPixmap pixmap(16, 16);
         pixmap.fill(Qt::red);
         b->setIcon(QIcon(pixmap));
         b->setText(QStringLiteral("最前面へ"));
         b->setToolButtonStyle(Qt::ToolButtonIconOnly);
         b->setGeometry(10, 10, b->iconSize().width(), b->iconSize().height());
         return b;
       },
       false},
  };
  for (const Row& r : rows) {
    QWidget window;
    window.resize(300, 200);
    r.Make(&window)->setObjectName(QStringLiteral("Planted"));
    window.show();
    QApplication::processEvents();
    TLayoutCheck check(QRect(0, 0, 1366, 728));
    check.CheckWindow(&window, QStringLiteral("room"));
    QStringList lines;
    for (const TLayoutFailure& f : check.Failures) lines << f.Line();
    EXPECT_EQ(!lines.isEmpty(), r.Fails) << r.Name << ": " << lines.join(u'\n').toStdString();
  }
}

// The columns of a grid hold their titles and their values of a fixed form whole: a column
// as wide as its widest such text (with the two pixels each side a cell draws in), or a pixel
// narrower, passes; two pixels narrower fails. A name in a data row, and a hidden column, are
// not judged.
TEST(LayoutCheckWindows, AGridColumnHoldsItsTitleAndItsValues) {
  struct Row {
    const char* Name;
    int Row;            // the cell of column 1 that holds the text
    QString Text;
    int Narrower;       // pixels column 1 is narrower than the text needs
    bool Hidden;        // column 1 hidden (width 0)
    bool Fails;
  } rows[] = {
      {"an amount whole", 2, kAmount, 0, false, false},
      {"an amount a pixel short", 2, kAmount, 1, false, false},
      {"an amount two pixels short", 2, kAmount, 2, false, true},
      {"a title two pixels short", 0, QStringLiteral("総支給額"), 2, false, true},
      {"a name in the first data row", 1, QStringLiteral("山田花子様ご予約"), 30, false, false},
      {"an amount in a hidden column", 2, kAmount, 200, true, false},
  };
  for (const Row& r : rows) {
    QWidget window;
    window.resize(500, 200);
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new TStringGrid(&window);
    grid->setObjectName(QStringLiteral("GridHeld"));
    layout->addWidget(grid);
    grid->SetColCount(3);
    grid->SetRowCount(3);
    grid->SetFixedRows(1);
    grid->SetCells(1, r.Row, r.Text);
    const int need = QFontMetrics(grid->font()).horizontalAdvance(r.Text) + 4;
    grid->SetColWidths(1, r.Hidden ? 0 : need - r.Narrower);
    window.show();
    QApplication::processEvents();
    TLayoutCheck check(QRect(0, 0, 1366, 728));
    check.CheckWindow(&window, QStringLiteral("held"));
    QStringList lines;
    for (const TLayoutFailure& f : check.Failures)
      if (f.Problem.startsWith(QStringLiteral("列 1 の文字"))) lines << f.Line();
    EXPECT_EQ(!lines.isEmpty(), r.Fails) << r.Name << ": " << lines.join(u'\n').toStdString();
  }
}

// A calendar shows no column of week numbers.
TEST(LayoutCheckWindows, ACalendarWithWeekNumbersFails) {
  for (const bool weeks : {false, true}) {
    QWidget window;
    window.resize(400, 300);
    auto* calendar = new QCalendarWidget(&window);
    calendar->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    calendar->setVerticalHeaderFormat(weeks ? QCalendarWidget::ISOWeekNumbers : QCalendarWidget::NoVerticalHeader);
    calendar->setGeometry(0, 0, 400, 300);
    window.show();
    QApplication::processEvents();
    TLayoutCheck check(QRect(0, 0, 1366, 728));
    check.CheckWindow(&window, QStringLiteral("calendar"));
    bool failed = false;
    for (const TLayoutFailure& f : check.Failures) failed = failed || f.Problem.contains(QStringLiteral("週番号"));
    EXPECT_EQ(failed, weeks);
  }
}

// Only a figure that lies in the grid's view is judged: one that ends at the view's left or
// top edge, or starts at its right or bottom edge, shows no pixel; one a pixel inside does
// and is cut by its cell.
TEST(LayoutCheckCells, AFigureOutOfTheViewIsNotJudged) {
  // A grid whose cell (1, 1) draws kAmount at a point of its view: the cell's failures, and
  // the texts the view draws.
  const auto run = [](QPointF at, QSize* view, QRectF* box) {
    QWidget window;
    window.resize(420, 200);
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new TStringGrid(&window);
    grid->setObjectName(QStringLiteral("GridView"));
    layout->addWidget(grid);
    grid->SetColCount(3);
    grid->SetRowCount(3);
    grid->SetColWidths(1, 120);
    grid->OnDrawCell = [at](QObject*, QPainter& canvas, int col, int row, const QRect&, TGridDrawState) {
      if (col == 1 && row == 1) canvas.drawText(at, kAmount);
    };
    window.show();
    QApplication::processEvents();
    if (view) *view = grid->viewport()->size();
    if (box)
      for (const TDrawnText& t : RecordDrawnTexts(grid->viewport()))
        if (t.Text == kAmount) *box = t.Box;
    TLayoutCheck check(QRect(0, 0, 1366, 728));
    check.CheckWindow(&window, QStringLiteral("view"));
    QStringList lines;
    for (const TLayoutFailure& f : check.Failures)
      if (f.Problem.startsWith(QStringLiteral("セルの数字"))) lines << f.Line();
    return lines;
  };
  // The box of the text from the point it is drawn at.
  const QPointF probe(150, 50);
  QSize view;
  QRectF box;
  run(probe, &view, &box);
  ASSERT_FALSE(box.isEmpty());
  const QRectF from = box.translated(-probe);
  enum TEdge { eLeft, eRight, eTop, eBottom };
  struct Row {
    const char* Name;
    TEdge Edge;
    double Inside;  // pixels of the text inside the view
    bool Fails;
  } rows[] = {
      {"ends at the left edge", eLeft, 0, false},       {"a pixel inside the left edge", eLeft, 1, true},
      {"starts at the right edge", eRight, 0, false},   {"a pixel inside the right edge", eRight, 1, true},
      {"ends at the top edge", eTop, 0, false},         {"a pixel inside the top edge", eTop, 1, true},
      {"starts at the bottom edge", eBottom, 0, false}, {"a pixel inside the bottom edge", eBottom, 1, true},
  };
  for (const Row& r : rows) {
    // Right of cell (1, 1) and across the view's right edge, cut by the cell, for the top
    // and bottom rows.
    const double across = view.width() - from.width() / 2 - from.left();
    QPointF at;
    switch (r.Edge) {
      case eLeft: at = QPointF(r.Inside - from.right(), 40); break;
      case eRight: at = QPointF(view.width() - r.Inside - from.left(), 40); break;
      case eTop: at = QPointF(across, r.Inside - from.bottom()); break;
      case eBottom: at = QPointF(across, view.height() - r.Inside - from.top()); break;
    }
    const QStringList lines = run(at, nullptr, nullptr);
    EXPECT_EQ(!lines.isEmpty(), r.Fails) << r.Name << ": " << lines.join(u'\n').toStdString();
  }
}

}  // namespace

// The body of a window is seen whole: a body that needs its scroll bar fails and names the
// first control out of sight; one that fits (to the pixel the style rounds) passes.
TEST(LayoutCheckWindows, ABodyThatScrollsFails) {
  struct Row {
    const char* Name;
    int Overflow;  // pixels the body is taller than its view
    bool Fails;
  } rows[] = {{"fits", 0, false}, {"a pixel", 1, false}, {"below the fold", 40, true}};
  for (const Row& r : rows) {
    QWidget window;
    window.resize(400, 300);
    auto* area = new QScrollArea(&window);
    area->setObjectName(QStringLiteral("ScrollBody"));
    area->setFrameShape(QFrame::NoFrame);
    area->setGeometry(0, 0, 400, 300);
    auto* body = new QWidget;
    body->setFixedSize(380, 300 + r.Overflow);
    auto* add = new QPushButton(QStringLiteral("追加"), body);
    add->setObjectName(QStringLiteral("ButtonAdd"));
    add->setGeometry(8, 300 + r.Overflow - 30, 80, 24);
    area->setWidget(body);
    window.show();
    QApplication::processEvents();
    TLayoutCheck check(QRect(0, 0, 1366, 728));
    check.CheckWindow(&window, QStringLiteral("body"));
    QStringList lines;
    for (const TLayoutFailure& f : check.Failures)
      if (f.Problem.startsWith(QStringLiteral("スクロールしないと見えない"))) lines << f.Line();
    EXPECT_EQ(!lines.isEmpty(), r.Fails) << r.Name << ": " << lines.join(u'\n').toStdString();
    if (r.Fails && !lines.isEmpty()) EXPECT_TRUE(lines[0].contains(QStringLiteral("ButtonAdd"))) << lines[0].toStdString();
  }
}

// The last column of a grid is not cut at the right edge; a grid whose columns run on far
// beyond its view (scrolled sideways on purpose) is not judged by a middle column.
TEST(LayoutCheckWindows, TheLastColumnCutAtTheRightEdgeFails) {
  struct Row {
    const char* Name;
    int Columns;
    int LastWidth;
    int Room;  // pixels of the view left for the last column
    bool Fails;
  } rows[] = {{"the last column whole", 4, 80, 80, false},
              {"a pixel short", 4, 80, 79, false},
              {"cut by twenty", 4, 80, 60, true},
              {"a wide grid scrolled sideways", 30, 80, 60, false}};
  for (const Row& r : rows) {
    QWidget window;
    auto* grid = new TStringGrid(&window);
    grid->setObjectName(QStringLiteral("GridTotal"));
    grid->SetColCount(r.Columns);
    grid->SetRowCount(2);
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    for (int c = 0; c < r.Columns; ++c) grid->SetColWidths(c, 80);
    grid->SetCells(r.Columns - 1, 0, QStringLiteral("合計"));
    window.show();
    QApplication::processEvents();
    // The view holds all columns before the last one and `Room` pixels of it.
    const int before = 3 * 81;  // three columns of 80 with their grid lines
    const int frame = grid->width() - grid->viewport()->width();
    grid->setGeometry(0, 0, before + r.Room + frame, 100);
    QApplication::processEvents();
    TLayoutCheck check(QRect(0, 0, 1366, 728));
    check.CheckWindow(&window, QStringLiteral("columns"));
    QStringList lines;
    for (const TLayoutFailure& f : check.Failures)
      if (f.Problem.startsWith(QStringLiteral("最後の列"))) lines << f.Line();
    EXPECT_EQ(!lines.isEmpty(), r.Fails) << r.Name << ": " << lines.join(u'\n').toStdString();
    if (r.Fails && !lines.isEmpty()) EXPECT_TRUE(lines[0].contains(QStringLiteral("「合計」"))) << lines[0].toStdString();
  }
}

// A chart with figures shows the numbers of its value axis; one whose axis shows none fails
// (its labels hidden, or a format that shows nothing with the Japanese numbers the program's
// charts use), whatever the numbers of the other axis.
TEST(LayoutCheckWindows, AChartWithoutTheNumbersOfItsAxisFails) {
  struct Row {
    const char* Name;
    bool Labels;
    const char* Format;
    bool Fails;
  } rows[] = {{"numbers", true, "%.0f", false}, {"labels hidden", false, "%.0f", true}, {"%d localised", true, "%d", true}};
  for (const Row& r : rows) {
    const bool labels = r.Labels;
    QWidget window;
    window.resize(600, 400);
    auto* layout = new QVBoxLayout(&window);
    auto* chart = new QChart;
    auto* series = new QLineSeries;
    for (int m = 1; m <= 12; ++m) series->append(m, 100000.0 * m);
    chart->addSeries(series);
    chart->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    chart->setLocalizeNumbers(true);
    auto* axisY = new QValueAxis;
    axisY->setRange(0, 1200000);
    axisY->setLabelFormat(QString::fromLatin1(r.Format));
    axisY->setLabelsVisible(labels);
    auto* axisX = new QValueAxis;
    axisX->setRange(1, 12);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
    auto* view = new QChartView(chart, &window);
    view->setObjectName(QStringLiteral("ChartSales"));
    layout->addWidget(view);
    window.show();
    QApplication::processEvents();
    TLayoutCheck check(QRect(0, 0, 1366, 728));
    check.CheckWindow(&window, QStringLiteral("chart"));
    QStringList lines;
    for (const TLayoutFailure& f : check.Failures)
      if (f.Problem.startsWith(QStringLiteral("グラフの軸"))) lines << f.Line();
    EXPECT_EQ(!lines.isEmpty(), r.Fails) << r.Name << ": " << lines.join(u'\n').toStdString();
  }
}

// A chart whose value axis was taken off and deleted for a new one of another range, as a
// page's second load did, showed the old numbers under the new: texts drawn over each other
// fail. The same chart keeping its axis and taking the new range passes.
TEST(LayoutCheckWindows, AChartWithTextsDrawnOverEachOtherFails) {
  for (const bool replaceAxis : {true, false}) {
    QWidget window;
    window.resize(600, 400);
    auto* layout = new QVBoxLayout(&window);
    auto* chart = new QChart;
    auto* series = new QLineSeries;
    for (int m = 1; m <= 12; ++m) series->append(m, 1000.0 * m);
    chart->addSeries(series);
    auto* axisX = new QValueAxis;
    axisX->setRange(1, 12);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    axisY->setTitleText(QStringLiteral("金額"));
    axisY->setRange(0, 500000);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    auto* view = new QChartView(chart, &window);
    view->setObjectName(QStringLiteral("ChartSales"));
    layout->addWidget(view);
    window.show();
    QApplication::processEvents();
    view->grab();
    if (replaceAxis) {
      chart->removeAllSeries();
      chart->removeAxis(axisY);
      delete axisY;
      series = new QLineSeries;
      for (int m = 1; m <= 12; ++m) series->append(m, 2000.0 * m);
      chart->addSeries(series);
      series->attachAxis(axisX);
      axisY = new QValueAxis;
      axisY->setLabelFormat(QStringLiteral("%.0f"));
      axisY->setTitleText(QStringLiteral("金額"));
      chart->addAxis(axisY, Qt::AlignLeft);
      series->attachAxis(axisY);
    }
    axisY->setRange(0, 721149);
    QApplication::processEvents();
    TLayoutCheck check(QRect(0, 0, 1366, 728));
    check.CheckWindow(&window, QStringLiteral("chart"));
    QStringList lines;
    for (const TLayoutFailure& f : check.Failures)
      if (f.Problem.startsWith(QStringLiteral("グラフの文字が重なっている"))) lines << f.Line();
    EXPECT_EQ(!lines.isEmpty(), replaceAxis) << lines.join(u'\n').toStdString();
  }
}

// English on screen: the words that are neither names nor formats.
TEST(LayoutCheckTexts, EnglishWordsThatAreNoNamesOrFormats) {
  struct Row {
    QString Text;
    QStringList Words;
  } rows[] = {
      {QStringLiteral("Subject:山田様へ\r\nBody:"), {QStringLiteral("Subject"), QStringLiteral("Body")}},
      {QStringLiteral("PDFファイルに保存"), {}},
      {QStringLiteral("設定ファイルの [FTP] ServerName に"), {}},
      {QStringLiteral("日付の形式 yyyy/mm/dd hh:nn"), {}},
      {QStringLiteral("用紙 A4 縦"), {}},
      {QStringLiteral("宛先：c1@x.example"), {}},
      {QStringLiteral("設定ファイル：/home/salon/Vesmar_J.ini"), {}},
      {QStringLiteral("SMTP サーバーに接続"), {}},
      {QStringLiteral("送信前に受信をする（POP Before SMTP）"), {}},
      {QStringLiteral("「シャンプー 300ml」を削除します"), {}},
      {QStringLiteral("Send Before"), {QStringLiteral("Send"), QStringLiteral("Before")}},
      {QStringLiteral("LoadLog"), {QStringLiteral("LoadLog")}},
      {QStringLiteral("Cancel"), {QStringLiteral("Cancel")}},
  };
  for (const Row& r : rows) EXPECT_EQ(TLayoutCheck::EnglishWords(r.Text), r.Words) << r.Text.toStdString();
}
