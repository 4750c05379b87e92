// Columns sized to what they show: the widest text (title included) with the grid's room
// around it, never below the designed width, never above the limit.

#include "ui/controls/ColumnFit.h"
#include "ui/controls/StringGrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPixmap>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

TEST(ColumnFit, AGridColumnTakesItsWidestTextWithinItsLeastAndMostWidth) {
  TStringGrid grid;
  grid.SetColCount(2);
  grid.SetRowCount(3);
  const QFontMetrics fm = grid.fontMetrics();
  const QString tel = QStringLiteral("080-6310-8245");
  const int telNeed = fm.horizontalAdvance(tel) + 8;
  const struct {
    QString Title, Cell;
    int Min, Max, Width;
    const char* Why;
  } rows[] = {
      {QStringLiteral("電話"), tel, 20, 0, telNeed, "the widest cell"},
      {QStringLiteral("電話"), tel, 20, telNeed + 1, telNeed, "within the limit"},
      {QStringLiteral("電話"), tel, 20, 40, 40, "held to the limit"},
      {QStringLiteral("電話"), tel, telNeed + 30, 0, telNeed + 30, "the designed width is the least"},
      {QStringLiteral("電話"), tel, 60, 30, 60, "a limit below the least keeps the least"},
      {QStringLiteral("電話番号（携帯電話・自宅）"), QStringLiteral("1"), 10, 0,
       fm.horizontalAdvance(QStringLiteral("電話番号（携帯電話・自宅）")) + 8, "the title counts"},
      {QStringLiteral("備考"), QStringLiteral("一行目\n二行目のほうが長い"), 10, 0,
       fm.horizontalAdvance(QStringLiteral("二行目のほうが長い")) + 8, "the longest line of a text of lines"},
      {QString(), QString(), 50, 0, 50, "an empty column keeps its least"},
      {QString(), QString(), 0, 0, 0, "no room is added around nothing"},
  };
  for (const auto& r : rows) {
    grid.SetCells(1, 0, r.Title);
    grid.SetCells(1, 1, r.Cell);
    grid.SetCells(1, 2, QString());
    grid.SetColWidths(0, 33);
    FitColumnToTexts(&grid, 1, r.Min, r.Max);
    EXPECT_EQ(grid.ColWidths(1), r.Width) << r.Why;
    EXPECT_EQ(grid.ColWidths(0), 33) << r.Why << ": another column stays";
  }
  grid.SetCells(0, 2, tel);  // the first column, its widest text in the last row
  FitColumnToTexts(&grid, 0, 10);
  EXPECT_EQ(grid.ColWidths(0), telNeed);
  FitColumnToTexts(&grid, 2, 10);  // no such column: nothing happens
  FitColumnToTexts(&grid, -1, 10);
  FitColumnToTexts(nullptr, 0, 10);
  EXPECT_EQ(grid.ColWidths(0), telNeed);
  EXPECT_EQ(grid.ColWidths(1), 0);
}

TEST(ColumnFit, ATreeColumnCountsItsHeaderAndItsIcons) {
  QTreeWidget tree;
  tree.setColumnCount(3);
  tree.setHeaderLabels({QStringLiteral("スタッフ名"), QStringLiteral("出勤時刻"), QStringLiteral("備考")});
  auto* item = new QTreeWidgetItem(&tree, {QStringLiteral("長谷川部 左右衛門"), QStringLiteral("14時00分"), QString()});
  const QFontMetrics fm = tree.fontMetrics();
  FitTreeColumnToTexts(&tree, 1, 20);
  EXPECT_EQ(tree.columnWidth(1), std::max(fm.horizontalAdvance(QStringLiteral("14時00分")),
                                          tree.header()->fontMetrics().horizontalAdvance(QStringLiteral("出勤時刻"))) +
                                     16);
  FitTreeColumnToTexts(&tree, 0, 20);
  const int plain = tree.columnWidth(0);
  EXPECT_EQ(plain, fm.horizontalAdvance(QStringLiteral("長谷川部 左右衛門")) + 16);
  QPixmap icon(17, 17);
  icon.fill(Qt::red);
  item->setIcon(0, QIcon(icon));
  tree.setIconSize(QSize(17, 17));
  FitTreeColumnToTexts(&tree, 0, 20);
  EXPECT_EQ(tree.columnWidth(0), plain + 17 + 4) << "the icon before the name";
  FitTreeColumnToTexts(&tree, 0, 20, 60);
  EXPECT_EQ(tree.columnWidth(0), 60);
  new QTreeWidgetItem(&tree, {QString(), QString(), QStringLiteral("長い備考の行がここにある")});
  tree.setHeaderLabels({QStringLiteral("スタッフ名"), QStringLiteral("出勤時刻"), QString()});
  FitTreeColumnToTexts(&tree, 2, 0);
  EXPECT_EQ(tree.columnWidth(2), fm.horizontalAdvance(QStringLiteral("長い備考の行がここにある")) + 16)
      << "the last row counts";
  tree.topLevelItem(1)->setText(2, QString());
  FitTreeColumnToTexts(&tree, 2, 0);
  EXPECT_EQ(tree.columnWidth(2), 0) << "no room is added around nothing";
  for (const int col : {-1, 3}) FitTreeColumnToTexts(&tree, col, 99);  // no such column
  FitTreeColumnToTexts(nullptr, 0, 99);
  EXPECT_EQ(tree.columnWidth(0), 60);
  EXPECT_EQ(tree.columnWidth(2), 0);
}

}  // namespace

// A column sized to the room the other columns and the grid lines leave in the view ends the
// grid at the view's right edge; a room under the least width keeps the column as it is
// (the grid scrolls sideways), and "only narrower" keeps a column that has room to spare.
TEST(ColumnFit, AColumnFittedToTheViewEndsTheGridAtItsRightEdge) {
  TStringGrid grid;
  grid.SetColCount(4);
  grid.SetRowCount(2);
  grid.SetGridLineWidth(1);
  grid.SetColWidths(3, -1);  // a hidden column takes no room
  grid.resize(300, 100);
  grid.show();
  const int view = grid.viewport()->width();
  grid.SetColWidths(0, 100);
  grid.SetColWidths(1, 60);
  const int room = view - (100 + 1) - (60 + 1) - 1;  // column 2's width beside them
  EXPECT_EQ(grid.RoomForCol(2), room);
  const struct {
    int Width, Least;
    bool Grow;
    int After;
    const char* Why;
  } rows[] = {
      {50, room, true, room, "grown to the room, the least on its edge"},
      {50, room + 1, true, 50, "a room under the least keeps the column"},
      {room + 20, 10, false, room, "made narrower"},
      {room - 20, 10, false, room - 20, "only narrower: a column with room to spare stays"},
      {room, 10, false, room, "a column of the room stays"},
  };
  for (const auto& r : rows) {
    grid.SetColWidths(2, r.Width);
    grid.FitColToView(2, r.Least, r.Grow);
    EXPECT_EQ(grid.ColWidths(2), r.After) << r.Why;
  }
  // The first column gives up its spare room as well (the pages' caption columns do).
  grid.SetColWidths(2, room + 20);
  grid.FitColToView(0, 10, false);
  EXPECT_EQ(grid.ColWidths(0), 100 - 20);
  // A column the grid has not is no fault, room to spare or not: nothing changes.
  for (const int width : {room + 20, 20}) {
    grid.SetColWidths(2, width);
    EXPECT_NO_THROW(grid.FitColToView(grid.ColCount(), 10));
    EXPECT_NO_THROW(grid.FitColToView(-1, 10));
    EXPECT_EQ(grid.ColWidths(2), width);
  }
}
