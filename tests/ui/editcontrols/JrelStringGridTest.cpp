// The typed-column string grid driven through its in-place editor and the mouse.
#include "ui/controls/JrelStringGrid.h"

#include "platform/rtl/Colors.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A shown grid with five rows, the editor open on cell (1, 1).
struct GridFixture {
  TJrelStringGrid Grid;
  // The constructor waits until the grid is exposed, because focus, clicks and pixel grabs in the
  // tests rely on a window that is really up. It uses EXPECT, not ASSERT, since a fatal gtest
  // assertion returns and cannot stand in a constructor.
  GridFixture() {
    Grid.SetRowCount(5);
    Grid.resize(500, 200);
    Grid.show();
    QApplication::setActiveWindow(&Grid);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    Grid.setFocus();
  }
  // Moves to the cell first, so that ShowEditor opens there. The tests set the column's type or
  // button style beforehand, and call this again to get the editor for another cell.
  TInplaceEdit3D* OpenEditor(int col, int row) {
    Grid.SetCol(col);
    Grid.SetRow(row);
    Grid.ShowEditor();
    return Grid.Editor();
  }
  // Viewport coordinates, so clicks at this point must be sent to Grid.viewport(), not to the grid
  // itself.
  QPoint CellCentre(int col, int row) const { return Grid.CellRect(col, row).center(); }
};

}  // namespace

TEST(JrelStringGrid, IntegerColumnKeystrokes) {
  // Cell and EditorText are separate because they can differ: "0012" stays in the editor while the
  // cell holds "12".
  struct Row {
    const char* Name;
    const char* Keys;
    QString Cell;
    QString EditorText;
    int Caret;
  };
  const std::vector<Row> rows = {
      {"letter refused after digits", "12a", "12", "12", 2},
      {"letter refused in the middle, typing goes on", "1x3", "13", "13", 2},
      {"lone minus stored as -0", "-", "-0", "-", 1},
      {"minus then digits", "-5", "-5", "-5", 2},
      {"leading zeros dropped in the cell", "0012", "12", "0012", 4},
      {"first key refused", "q", "", "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    GridFixture f;
    f.Grid.GridColumns().Items(1)->DataType = dtInteger;
    TInplaceEdit3D* editor = f.OpenEditor(1, 1);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QString::fromLatin1(row.Keys));
    EXPECT_EQ(f.Grid.Cells(1, 1), row.Cell);
    EXPECT_EQ(editor->text(), row.EditorText);
    // A refused key must leave the caret where it was: for "1x3" it stands at 1 after the x, so
    // the 3 lands behind the 1 and the caret ends at 2.
    EXPECT_EQ(editor->cursorPosition(), row.Caret);
  }
}

TEST(JrelStringGrid, EmptyIntegerTextStaysEmpty) {
  GridFixture f;
  f.Grid.GridColumns().Items(1)->DataType = dtInteger;
  TInplaceEdit3D* editor = f.OpenEditor(1, 1);
  // Deleting the last digit must give an empty cell, not "0".
  QTest::keyClicks(editor, "7");
  QTest::keyClick(editor, Qt::Key_Backspace);
  EXPECT_EQ(f.Grid.Cells(1, 1), "");
  // A text column takes anything.
  editor = f.OpenEditor(2, 1);
  QTest::keyClicks(editor, "a-b");
  EXPECT_EQ(f.Grid.Cells(2, 1), "a-b");
}

TEST(JrelStringGrid, ColumnsFollowTheColumnCount) {
  TJrelStringGrid grid;
  EXPECT_EQ(grid.ColCount(), 6);
  EXPECT_EQ(grid.GridColumns().Count(), 6);
  // The two counts are tied both ways: SetColCount(9) adds three descriptions, Add() then widens
  // the grid to 10, and Delete(0) brings it back to 9.
  grid.SetColCount(9);
  EXPECT_EQ(grid.GridColumns().Count(), 9);
  grid.GridColumns().Add();
  EXPECT_EQ(grid.ColCount(), 10);
  grid.GridColumns().Delete(0);
  EXPECT_EQ(grid.ColCount(), 9);
  grid.SetColCount(3);
  EXPECT_EQ(grid.GridColumns().Count(), 3);
}

TEST(JrelStringGrid, RemovingEveryColumnLeavesGridAndColumnsAgreeing) {
  TJrelStringGrid grid;
  // The caption marks an old description, so the check after Clear() can tell a new one from a
  // survivor.
  grid.GridColumns().Items(2)->SetCaption(QStringLiteral("金額"));
  grid.GridColumns().Clear();
  // The grid cannot go below one column; that column gets a fresh description.
  EXPECT_EQ(grid.ColCount(), 1);
  ASSERT_EQ(grid.GridColumns().Count(), 1);
  EXPECT_NE(grid.GridColumns().Items(0)->Caption(), QStringLiteral("金額"));
  grid.GridColumns().Add();
  EXPECT_EQ(grid.ColCount(), 2);
}

TEST(JrelStringGrid, IntegerColumnKeepsToThirtyTwoBits) {
  struct Row {
    const char* Keys;
    QString Cell;
  };
  const std::vector<Row> rows = {
      {"2147483647", "2147483647"},
      {"21474836470", "2147483647"},  // the eleventh digit is refused
      {"-2147483648", "-2147483648"},
      {"-21474836489", "-2147483648"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Keys);
    GridFixture f;
    f.Grid.GridColumns().Items(1)->DataType = dtInteger;
    TInplaceEdit3D* editor = f.OpenEditor(1, 1);
    // Keys are judged one by one against the range -2147483648 to 2147483647. In "-21474836489"
    // the first ten digits reach the lower bound, and the final 9 is refused instead of wrapping
    // or clearing the cell.
    QTest::keyClicks(editor, QString::fromLatin1(row.Keys));
    EXPECT_EQ(f.Grid.Cells(1, 1), row.Cell);
  }
}

// What the grid draws, read back from its pixels: header captions, row numbers, stripes.
TEST(JrelStringGrid, DrawsCaptionsRowNumbersAndStripes) {
  GridFixture f;
  f.Grid.GridColumns().Items(1)->SetCaption(QStringLiteral("氏名"));
  f.Grid.SetGridStyle(mgsStriped);
  f.Grid.SetStripeColor(TColor(0x00FFFF));  // yellow
  auto image = [&] { return f.Grid.viewport()->grab().toImage(); };
  // Counts dark pixels as a sign of text. The three-pixel inset keeps the cell borders out, and
  // the grey limit of 110 keeps the stripes out: yellow has a qGray of 215.
  auto inked = [](const QImage& img, const QRect& cell) {
    int dark = 0;
    const QRect r = cell.adjusted(3, 3, -3, -3);
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) dark += qGray(img.pixel(x, y)) < 110 ? 1 : 0;
    return dark;
  };
  QImage img = image();
  EXPECT_GT(inked(img, f.Grid.CellRect(1, 0)), 5) << "the caption is drawn";
  EXPECT_EQ(inked(img, f.Grid.CellRect(2, 0)), 0) << "an empty caption draws nothing";
  EXPECT_EQ(inked(img, f.Grid.CellRect(0, 2)), 0) << "no row numbers unless asked";
  f.Grid.SetFixAutoNum(true);
  img = image();
  EXPECT_GT(inked(img, f.Grid.CellRect(0, 2)), 3) << "row number 2";
  // Stripes: even rows in the stripe colour, odd rows in the grid's colour.
  const QPoint inside(4, 4);
  // The sample point lies four pixels inside an empty cell, clear of the grid lines, so the colour
  // can be compared exactly.
  EXPECT_EQ(QColor(img.pixel(f.Grid.CellRect(2, 2).topLeft() + inside)), QColor(Qt::yellow));
  EXPECT_EQ(QColor(img.pixel(f.Grid.CellRect(2, 3).topLeft() + inside)), ToQColor(f.Grid.Color()));
}

TEST(JrelStringGrid, ButtonStyleSetsTheDataType) {
  TJrelStringGrid grid;
  TJrelGridColumn* c = grid.GridColumns().Items(1);
  // Choosing a button style also overwrites DataType: cbsSpin makes it dtInteger, cbsList puts
  // dtString back.
  c->SetButtonStyle(cbsSpin);
  EXPECT_EQ(c->DataType, dtInteger);
  c->SetButtonStyle(cbsList);
  EXPECT_EQ(c->DataType, dtString);
  c->SetCaption("品名");
  c->SetCaption("");
  EXPECT_EQ(c->Caption(), " ");
  TJrelGridColumn other(nullptr);
  other.SetCaption("数量");
  other.DataType = dtInteger;
  other.SetFixAlignment(taLeftJustify);
  // Assign takes over the caption and the data type but not FixAlignment, which reads taCenter
  // although other has taLeftJustify.
  c->Assign(&other);
  EXPECT_EQ(c->Caption(), "数量");
  EXPECT_EQ(c->DataType, dtInteger);
  EXPECT_EQ(c->FixAlignment(), taCenter);
  TObject unrelated;
  EXPECT_THROW(c->Assign(&unrelated), EAssignError);
}

TEST(JrelStringGrid, CheckCellsToggleOnAPress) {
  GridFixture f;
  f.Grid.GridColumns().Items(2)->SetButtonStyle(cbsCheckBox);
  // Of these texts only "1" counts as checked; "0", empty and "x" all become "1" on the press.
  const QString before[] = {"0", "", "x", "1"};
  const QString after[] = {"1", "1", "1", "0"};
  std::vector<std::pair<int, bool>> clicks;
  // check is the state after the toggle: row 4 held "1" and reports false.
  f.Grid.OnCheckCellClick = [&](QObject*, int col, int row, bool check) {
    EXPECT_EQ(col, 2);
    clicks.push_back({row, check});
  };
  for (int r = 1; r <= 4; ++r) f.Grid.SetCells(2, r, before[r - 1]);
  for (int r = 1; r <= 4; ++r) {
    SCOPED_TRACE(r);
    QTest::mouseClick(f.Grid.viewport(), Qt::LeftButton, {}, f.CellCentre(2, r));
    EXPECT_EQ(f.Grid.Cells(2, r), after[r - 1]);
  }
  ASSERT_EQ(clicks.size(), 4u);
  EXPECT_EQ(clicks[3], std::make_pair(4, false));
  EXPECT_EQ(clicks[0], std::make_pair(1, true));
  // The press toggles without moving the current cell.
  EXPECT_EQ(f.Grid.Col(), 1);
}

TEST(JrelStringGrid, SpinStaysWithinItsLimits) {
  struct Row {
    // Min and Max both 0 mean no limits, which is why 0 can go down to -1 in such a row; with 0
    // and 10 the same step stays at 0.
    const char* Name;
    int Min, Max;
    QString Start;
    int Direction;
    QString Result;
  };
  const std::vector<Row> rows = {
      {"up at the top stays", 0, 10, "10", 1, "10"},     {"down from the top", 0, 10, "10", -1, "9"},
      {"down at the bottom stays", 0, 10, "0", -1, "0"}, {"no limits below zero", 0, 0, "0", -1, "-1"},
      {"empty counts from zero", 0, 0, "", 1, "1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    GridFixture f;
    TJrelGridColumn* c = f.Grid.GridColumns().Items(1);
    c->SetButtonStyle(cbsSpin);
    c->SpinButtonOption().MinValue = row.Min;
    c->SpinButtonOption().MaxValue = row.Max;
    f.Grid.SetCells(1, 1, row.Start);
    TInplaceEdit3D* editor = f.OpenEditor(1, 1);
    ASSERT_EQ(editor->EditStyle(), esSpin);
    ASSERT_TRUE(editor->SpinButton());
    if (row.Direction > 0)
      editor->SpinUp();
    else
      editor->SpinDown();
    EXPECT_EQ(f.Grid.Cells(1, 1), row.Result);
  }
}

TEST(JrelStringGrid, SpinButtonClicks) {
  GridFixture f;
  TJrelGridColumn* c = f.Grid.GridColumns().Items(1);
  c->SetButtonStyle(cbsSpin);
  // One click moves by Increment, here from 10 to 15.
  c->SpinButtonOption().Increment = 5;
  f.Grid.SetCells(1, 1, "10");
  TInplaceEdit3D* editor = f.OpenEditor(1, 1);
  auto* up = editor->SpinButton()->findChild<QWidget*>("SpinUp");
  ASSERT_TRUE(up);
  QTest::mouseClick(up, Qt::LeftButton);
  EXPECT_EQ(f.Grid.Cells(1, 1), "15");
}

TEST(JrelStringGrid, ListDropsAboveNearTheScreenBottom) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  struct Row {
    const char* Name;
    int WindowTop;
    bool Above;
  };
  // From a window top 120 pixels above the screen bottom, 21 list rows would fit only at under 6
  // pixels each, so the list has to open upwards.
  const std::vector<Row> rows = {{"near the bottom", screen.bottom() - 120, true},
                                 {"near the top", 10, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    GridFixture f;
    f.Grid.move(10, row.WindowTop);
    // Lets the move take effect before editor and list positions are read.
    QApplication::processEvents();
    TJrelGridColumn* c = f.Grid.GridColumns().Items(1);
    c->SetButtonStyle(cbsList);
    TStringList items;
    for (int i = 1; i <= 20; ++i) items.Add(QStringLiteral("品目%1").arg(i));
    c->SetListStrings(items);
    // A start value that no item has, so the later check proves the handler ran.
    QString chosen = "-";
    f.Grid.OnListBoxClick = [&](QObject*, int, int, QString& s) { chosen = s; };
    TInplaceEdit3D* editor = f.OpenEditor(1, 1);
    QTest::mouseClick(editor, Qt::LeftButton, {}, editor->ButtonRect().center());
    ASSERT_TRUE(editor->ListVisible());
    TPopListBox* list = editor->PickList();
    const QRect g = list->geometry();
    const QPoint editorTop = editor->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(g.height(), 21 * list->ItemHeight());
    EXPECT_EQ(g.left(), editorTop.x());
    // QRect::bottom() is the last pixel row inside the rectangle, so one is added to get the edge
    // that must touch the editor; for a list below, top() is used as it stands.
    if (row.Above)
      EXPECT_EQ(g.bottom() + 1, editorTop.y());
    else
      EXPECT_EQ(g.top(), editorTop.y() + editor->height());
    // A release on an item takes it into the cell and reports it.
    const QRect itemRect = list->visualItemRect(list->item(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, itemRect.center());
    EXPECT_FALSE(editor->ListVisible());
    EXPECT_EQ(chosen, "品目3");
    EXPECT_EQ(f.Grid.Cells(1, 1), "品目3");
  }
}

TEST(JrelStringGrid, EllipsisPassesTheCellText) {
  GridFixture f;
  f.Grid.GridColumns().Items(1)->SetButtonStyle(cbsEllipsis);
  f.Grid.SetCells(1, 1, "abc");
  // s is a reference, and what the handler leaves in it goes to both the cell and the open editor.
  f.Grid.OnEditButtonClick = [](QObject*, int col, int row, QString& s) {
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 1);
    s += "!";
  };
  TInplaceEdit3D* editor = f.OpenEditor(1, 1);
  QTest::mouseClick(editor, Qt::LeftButton, {}, editor->ButtonRect().center());
  EXPECT_EQ(f.Grid.Cells(1, 1), "abc!");
  EXPECT_EQ(editor->text(), "abc!");
}

TEST(JrelStringGrid, ParseDateText) {
  // The clock stands at noon on 5 March 2024. The fallback rows expect that date without the half
  // day, so the time of day must be dropped.
  vesmar::test::FixedClock clock(EncodeDate(2024, 3, 5) + 0.5);
  struct Row {
    QString Text;
    TDateTime Expected;
  };
  // A two-digit year such as 24 is read as 2024. A mask with no digits and text that is no date
  // both give the clock's day.
  const std::vector<Row> rows = {
      {"2023/12/01", EncodeDate(2023, 12, 1)}, {"2023年7月9日", EncodeDate(2023, 7, 9)},
      {"24/02/29", EncodeDate(2024, 2, 29)},   {"  /  /  ", EncodeDate(2024, 3, 5)},
      {"abc", EncodeDate(2024, 3, 5)},
  };
  for (const Row& row : rows)
    EXPECT_EQ(TJrelStringGrid::ParseDateText(row.Text), row.Expected) << row.Text.toStdString();
}
