// The analysis pages' shared grid parts: a cell painted with its blank on the aligned side,
// the print style with its widened rectangle, the grid as the pages make it, and the columns
// fitted to their texts (the fixed rows measured bold).
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzeGridCells.h"

#include "ui/controls/StringGrid.h"
#include "ui/printing/CellPaint.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// The first and last columns of the image holding ink (a pixel darker than mid grey).
std::pair<int, int> InkColumns(const QImage& image) {
  // Stays {-1, -1} for an image without ink. Each column is left at its first dark pixel, so first
  // is set once and last moves on to the rightmost column with ink.
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (qGray(image.pixel(x, y)) < 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST(AnalyzeGridCells, AlignedTextKeepsItsBlankFromTheEdge) {
  QFont font;
  font.setPixelSize(14);
  const int blank = QFontMetrics(font).horizontalAdvance(u' ');
  // With a blank of one pixel the left-hand limit below would be 0, which any ink satisfies.
  ASSERT_GT(blank, 1);
  const auto ink = [&](uint8_t align) {
    QImage image(120, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter canvas(&image);
    PaintAnalyzeCell(canvas, image.rect(), QStringLiteral("88"), TAnalyzeCellStyle{clWhite, align, false, 0, 0}, font);
    // The painter has to be finished before the image's pixels are read.
    canvas.end();
    return InkColumns(image);
  };
  EXPECT_GE(ink(0).first, blank - 1) << "left: one blank before the text";
  EXPECT_LE(ink(2).second, 120 - blank) << "right: one blank after the text";
  // Ink centred in columns 0 to 119 has ends that add up to 119, for example 52 and 67. The
  // tolerance of 4 lets its middle be about two pixels off.
  const auto centred = ink(1);
  EXPECT_NEAR(centred.first + centred.second, 120, 4) << "centred: no blank on either side";
}

TEST(AnalyzeGridCells, ThePrintStyleWidensOnlyWhereAsked) {
  struct TCase {
    // Left and Up move the left and top edges outward while the right and bottom edges stay. With
    // Left 5, x 20 and width 40 become 15 and 45, both ending at 60; with Up 3, y 10 and height 18
    // become 7 and 21, both ending at 28.
    int Left, Up;
    QRect Expected;
  } cases[] = {
      {0, 0, QRect(20, 10, 40, 18)},
      {5, 0, QRect(15, 10, 45, 18)},
      {0, 3, QRect(20, 7, 40, 21)},
      {5, 3, QRect(15, 7, 45, 21)},
  };
  for (const TCase& c : cases) {
    TCellParam cell;
    cell.Rect = QRect(20, 10, 40, 18);
    StyleAnalyzePrintCell(TAnalyzeCellStyle{clYellow, 1, true, c.Left, c.Up}, cell);
    EXPECT_EQ(cell.Rect, c.Expected) << c.Left << "/" << c.Up;
    EXPECT_EQ(cell.Color, clYellow);
    EXPECT_EQ(cell.HorzAlign, 1);
    EXPECT_TRUE(cell.Font.bold());
  }
}

TEST(AnalyzeGridCells, TheGridSelectsARowByMouseAndFitsItsColumns) {
  QWidget parent;
  TStringGrid* grid = MakeAnalyzeGrid(&parent, "GridTest", false);
  EXPECT_EQ(grid->DefaultRowHeight(), 18);
  EXPECT_TRUE(grid->Options() & goColSizing);
  EXPECT_FALSE(grid->Options() & goEditing);
  EXPECT_FALSE(grid->Options() & goRangeSelect);
  grid->SetColCount(3);
  grid->SetRowCount(5);
  grid->SetFixedRows(1);
  // The grid gets its size and is shown before the click, so that CellRect gives a visible place
  // to click on.
  parent.resize(400, 200);
  grid->resize(400, 200);
  parent.show();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 3).center());
  EXPECT_EQ(grid->Row(), 3);

  const QString header = QStringLiteral("スタッフ別技術分類");
  grid->SetCells(0, 0, header);
  // Columns 0 and 2 start too narrow and column 1 far too wide, so one call shows both the
  // widening and the width that is left alone.
  grid->SetColWidths(0, 10);
  grid->SetCells(1, 2, QStringLiteral("1,234"));
  grid->SetColWidths(1, 200);
  const QString first = QStringLiteral("Total WWW 1,234,567");
  grid->SetCells(2, 1, first);
  grid->SetColWidths(2, 10);
  FitAnalyzeColumns(grid);
  QFont bold = grid->font();
  bold.setBold(true);
  // The fitted width is the text with two blanks appended, plus 4 pixels.
  EXPECT_EQ(grid->ColWidths(0), QFontMetrics(bold).horizontalAdvance(header + QStringLiteral("  ")) + 4)
      << "a fixed row is measured bold";
  EXPECT_EQ(grid->ColWidths(1), 200) << "never narrowed";
  EXPECT_EQ(grid->ColWidths(2), QFontMetrics(grid->font()).horizontalAdvance(first + QStringLiteral("  ")) + 4)
      << "the first row below the fixed one is measured plain";
}

TEST(AnalyzeGridCells, TheTaxTypeSelectorChoosesItsEntryByType) {
  QComboBox combo;
  FillTaxTypeSelector(&combo);
  ASSERT_EQ(combo.count(), 2);
  // Types 1 and 2 choose entries 0 and 1; anything else gives -1, no selection. Type 3 follows
  // type 2 on purpose of order: entry 1 is still chosen then and has to be deselected.
  for (const auto& [type, index] : {std::pair<int, int>{1, 0}, {2, 1}, {3, -1}, {0, -1}}) {
    SelectTaxTypeEntry(&combo, static_cast<uint8_t>(type));
    EXPECT_EQ(combo.currentIndex(), index) << type;
  }
}

}  // namespace
}  // namespace vesmar::test
