// The form utility: CSV export of grids, grids filled from a query on a real data folder,
// loose numbers, pick lists, the palette and the grid handlers.
#include "ui/forms/FormUtility.h"

#include "core/model/NumberedObjects.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"
#include "platform/sys/XvShellLink.h"
#include "platform/sys/XvWTSUtils.h"
#include "support/TestSupport.h"
#include "ui/controls/StringGrid.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

namespace {

using vesmar::test::ReadBytes;
using vesmar::test::TempFolder;

// The source root comes from the environment. With VESMAR_SOURCE_DIR unset the variable reads as
// an empty string and the path starts at /tests, so the comparisons have no fixture to read.
QString Fixture(const QString& name) {
  return qEnvironmentVariable("VESMAR_SOURCE_DIR") + QStringLiteral("/tests/ui/forms/fixtures/") + name;
}

// A grid with a hidden column (2), a zero-width column (4), quoting cases and CP932 text.
void FillSampleGrid(TStringGrid& g) {
  // These sizes have to agree with the table below and with both loop bounds: four rows of five
  // texts.
  g.SetColCount(5);
  g.SetRowCount(4);
  const QStringList rows[] = {
      {QStringLiteral("ID"), QStringLiteral("名前"), QStringLiteral("隠し"), QStringLiteral("備考"),
       QStringLiteral("0幅")},
      {QStringLiteral("1"), QStringLiteral("山田 太郎"), QStringLiteral("h"), QStringLiteral("a,b"),
       QStringLiteral("z")},
      {QStringLiteral("2"), QStringLiteral("say \"hi\""), QStringLiteral("h"), QString(), QString()},
      {QStringLiteral("3"), QStringLiteral("\u00A51000"), QStringLiteral("h"), QStringLiteral("ﾀﾞﾐｰ"),
       QStringLiteral("=SUM(A1)")},
  };
  // The table is indexed row first, while SetCells takes the column first.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) g.SetCells(c, r, rows[r][c]);
  // Width -1 hides a column and the export then leaves it out, as the one-field lines in
  // SingleEmptyCellAndWriteFailure show. Width 0 is kept as a case of its own.
  g.SetColWidths(2, -1);
  g.SetColWidths(4, 0);
}

TEST(GridCsv, BytesMatchTheGoldenFile) {
  TempFolder tmp;
  TStringGrid grid;
  FillSampleGrid(grid);
  const QString file = tmp.File(QStringLiteral("grid.csv"));
  // The export reports by return value: 0 for success, otherwise an errno code. ASSERT stops here
  // because the checks below read the file.
  ASSERT_EQ(ExportGridToCsv(&grid, file), 0);
  EXPECT_EQ(ReadBytes(file), ReadBytes(Fixture(QStringLiteral("grid.csv"))));
  // The outer quotes enclose the field and each doubled quote stands for one, so the first cell
  // reads back as "ID" with its quotes. Spreadsheet programs can take a file whose first two bytes
  // are ID for a SYLK file.
  EXPECT_TRUE(ReadBytes(file).startsWith("\"\"\"ID\"\"\","));

  // Rows 1 to 1 (row 9 is outside and skipped), columns 0 and 1 only.
  TByteSet columns;
  // The bits are grid column numbers counted from 0, so this picks the ID and name columns.
  columns.set(0).set(1);
  // The last row is clamped to the grid. It has rows 0 to 3, so asking for 1 to 9 writes rows 1, 2
  // and 3.
  ASSERT_EQ(ExportGridRowsToCsv(&grid, file, 1, 9, columns), 0);
  const QByteArray rows = ReadBytes(file);
  // The fixture holds row 1 alone, so it can only be the beginning of this three-row export. The
  // one-row export below must equal it exactly.
  EXPECT_TRUE(rows.startsWith(ReadBytes(Fixture(QStringLiteral("rows.csv")))));
  EXPECT_EQ(rows.count("\r\n"), 3);  // rows 1, 2 and 3

  // This writes to the same path again, so the three earlier lines must be replaced. Anything left
  // over or appended would break the comparison.
  ASSERT_EQ(ExportGridRowsToCsv(&grid, file, 1, 1, columns), 0);
  EXPECT_EQ(ReadBytes(file), ReadBytes(Fixture(QStringLiteral("rows.csv"))));
}

TEST(GridCsv, SingleEmptyCellAndWriteFailure) {
  TempFolder tmp;
  TStringGrid grid;
  grid.SetColCount(2);
  grid.SetRowCount(2);
  // Hiding column 1 leaves one exported field per line, which the empty cell in row 1 needs to
  // become the special case.
  grid.SetColWidths(1, -1);
  grid.SetCells(0, 0, QStringLiteral("x"));
  const QString file = tmp.File(QStringLiteral("one.csv"));
  ASSERT_EQ(ExportGridToCsv(&grid, file), 0);
  // Row 0 gives x. Row 1 has a single empty field, written as a pair of quotes so that the line is
  // not blank and still counts as a record.
  EXPECT_EQ(ReadBytes(file), QByteArray("x\r\n\"\"\r\n"));
  // A file in a folder that does not exist: the system's code, no exception.
  EXPECT_EQ(ExportGridToCsv(&grid, tmp.File(QStringLiteral("none/one.csv"))), ENOENT);
}

// A data folder with one table of every kind of field the grid shows differently.
class DataSetGrid : public ::testing::Test {
 protected:
  // The field and index definitions have to be complete before CreateTable, and the table must be
  // open before records are appended. It is closed again so that the tests read the records
  // through their own queries.
  void SetUp() override {
    TTable t(QStringLiteral("GridSample.db"));
    t.SetDatabaseName(Folder.Path());
    t.FieldDefs().AddParadox(QStringLiteral("No"), QStringLiteral("I"));
    t.FieldDefs().AddParadox(QStringLiteral("Name"), QStringLiteral("A20"));
    t.FieldDefs().AddParadox(QStringLiteral("Cnt"), QStringLiteral("S"));
    t.FieldDefs().AddParadox(QStringLiteral("Amount"), QStringLiteral("$"));
    t.FieldDefs().AddParadox(QStringLiteral("Rate"), QStringLiteral("N"));
    t.FieldDefs().AddParadox(QStringLiteral("Share"), QStringLiteral("N"));
    t.FieldDefs().AddParadox(QStringLiteral("Visits"), QStringLiteral("I"));
    t.FieldDefs().AddParadox(QStringLiteral("Day"), QStringLiteral("D"));
    t.IndexDefs().Add(QString(), QStringLiteral("No"), ixPrimary);
    t.CreateTable();
    t.Open();
    struct Row {
      int No;
      const char* Name;
      int Cnt;
      double Amount, Rate, Share;
      int Visits;
    };
    // Rate and Share hold equal values in each record, so a difference in their grid text can only
    // come from the display format. 12345.5 and 0.125 are there to show rounding.
    const Row rows[] = {{1, "山田", 1234, 12345.5, 1234.56, 1234.56, 12345},
                        {2, "佐藤", -5, -1000, 0.125, 0.125, 7}};
    for (const Row& r : rows) {
      t.Append();
      t.FieldByName(QStringLiteral("No")).SetAsInteger(r.No);
      t.FieldByName(QStringLiteral("Name")).SetAsString(QString::fromUtf8(r.Name));
      t.FieldByName(QStringLiteral("Cnt")).SetAsInteger(r.Cnt);
      t.FieldByName(QStringLiteral("Amount")).SetAsCurrency(Currency(r.Amount));
      t.FieldByName(QStringLiteral("Rate")).SetAsFloat(r.Rate);
      t.FieldByName(QStringLiteral("Share")).SetAsFloat(r.Share);
      t.FieldByName(QStringLiteral("Visits")).SetAsInteger(r.Visits);
      t.FieldByName(QStringLiteral("Day")).SetAsDateTime(EncodeDate(2026, 12, 15));
      t.Post();
    }
    t.Close();
  }
  // The sessions are released here because TearDown runs before the fixture's members are
  // destroyed, so nothing keeps the data open when Folder goes.
  void TearDown() override { TDbSession::ReleaseThreadSessions(); }

  // The order by No fixes which record lands in which grid row: No 1 in row 1, No 2 in row 2.
  // Callers adjust single fields after this call, once the query is open and has them.
  void OpenQuery(TQuery& q) {
    q.SetDatabaseName(Folder.Path());
    q.SetSQLText(QStringLiteral("SELECT * FROM \"GridSample.db\" ORDER BY No"));
    q.Open();
  }

  // Joins every column of the row, so an extra or missing column shows up as a changed number of
  // separators.
  static QString RowText(TStringGrid& g, int row) {
    QStringList cells;
    for (int c = 0; c < g.ColCount(); ++c) cells.append(g.Cells(c, row));
    return cells.join(u'|');
  }

  // Each test runs on a new fixture object and so gets its own folder and its own GridSample.db.
  TempFolder Folder;
};

TEST_F(DataSetGrid, FillsFromARealQuery) {
  TQuery q;
  OpenQuery(q);
  // Field settings must be in place before DataSetToGrid, which writes finished text into the
  // cells. The percent sign in the format is only appended: 1234.56 becomes 1,234.6%.
  q.FieldByName(QStringLiteral("Share")).DisplayFormat = QStringLiteral(",0.0%");
  // The handler's text replaces the field's usual text, so 12345 appears without a separator.
  q.FieldByName(QStringLiteral("Visits")).OnGetText = [](TField& f, QString& text, bool) {
    text = QStringLiteral("%1回").arg(f.AsInteger());
  };
  TStringGrid grid;
  // The grid starts larger than the result, with an old cell, an old object and a changed column
  // width, so the fill has to shrink and reset it, not just write over it.
  grid.SetColCount(12);
  grid.SetRowCount(9);
  grid.SetCells(11, 8, QStringLiteral("old"));
  grid.SetObjects(11, 8, &grid);
  grid.SetColWidths(0, 300);
  DataSetToGrid(q, &grid);

  // Eight columns for the eight fields; three rows for the header and two records.
  ASSERT_EQ(grid.ColCount(), 8);
  ASSERT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.FixedRows(), 1);
  EXPECT_EQ(grid.DefaultColWidth(), 56);
  // The width of 300 set before the fill is gone and column 0 is back at the default.
  EXPECT_EQ(grid.ColWidths(0), 56);
  EXPECT_EQ(RowText(grid, 0), QStringLiteral("No|Name|Cnt|Amount|Rate|Share|Visits|Day"));
  // Each header cell checked here carries the address of the query's own field, so that object is
  // only usable while the query still has its fields.
  EXPECT_EQ(grid.Objects(3, 0), &q.FieldByName(QStringLiteral("Amount")));
  // Money and small integers with separators; a float with one decimal and no percent sign
  // unless its display format has one (the value is never multiplied by 100).
  EXPECT_EQ(RowText(grid, 1), QStringLiteral("1|山田|1,234|12,346|1,234.6|1,234.6%|12345回|2026/12/15"));
  EXPECT_EQ(RowText(grid, 2), QStringLiteral("2|佐藤|-5|-1,000|0.1|0.1%|7回|2026/12/15"));
  // Whatever the fill does to the query's controls must be undone when it returns. A query left
  // disabled would no longer update the controls attached to it.
  EXPECT_FALSE(q.ControlsDisabled());
}

TEST_F(DataSetGrid, FieldSetsHiddenFieldsAndEmptyResults) {
  TQuery q;
  OpenQuery(q);
  // A field needs both its bit in the set and Visible to get a column. Amount has the bit but is
  // hidden, so three bits give two columns.
  q.FieldByName(QStringLiteral("Amount")).Visible = false;
  TByteSet fields;
  // The bits are field positions counted from 0 in table order: No 0, Name 1, Cnt 2, Amount 3,
  // Rate 4.
  fields.set(1).set(3).set(4);  // Name, Amount (hidden), Rate
  TStringGrid grid;
  DataSetFieldsToGrid(q, &grid, fields);
  ASSERT_EQ(grid.ColCount(), 2);
  EXPECT_EQ(RowText(grid, 0), QStringLiteral("Name|Rate"));
  EXPECT_EQ(RowText(grid, 2), QStringLiteral("佐藤|0.1"));

  TQuery none;
  none.SetDatabaseName(Folder.Path());
  // The table only holds No 1 and 2, so this result has a field but no records.
  none.SetSQLText(QStringLiteral("SELECT Name FROM \"GridSample.db\" WHERE No > 10"));
  none.Open();
  DataSetToGrid(none, &grid);
  EXPECT_EQ(grid.ColCount(), 1);
  EXPECT_EQ(grid.RowCount(), 2) << "at least one data row";
  EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("Name"));
  // The same grid showed 山田 in this cell after the fill above, so the empty text proves that old
  // contents are cleared even when no record overwrites them.
  EXPECT_EQ(grid.Cells(0, 1), QString());
}

// A long result: every row lands in the grid, and a paint draws the rows in view only, the
// row cut by the bottom edge included, at the top and scrolled to the end.
TEST_F(DataSetGrid, ALongResultPaintsTheRowsInViewOnly) {
  TTable t(QStringLiteral("LongList.db"));
  t.SetDatabaseName(Folder.Path());
  t.FieldDefs().AddParadox(QStringLiteral("No"), QStringLiteral("I"));
  t.FieldDefs().AddParadox(QStringLiteral("Name"), QStringLiteral("A20"));
  t.IndexDefs().Add(QString(), QStringLiteral("No"), ixPrimary);
  t.CreateTable();
  // The recursive query counts x from 1 to 10000 and a single statement inserts all the records,
  // with names row1 to row10000, instead of 10000 separate appends.
  TDbSession::ForFolder(Folder.Path())
      ->ExecNative(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10000) "
                                  "INSERT INTO LongList SELECT x, 'row' || x FROM c"));
  TQuery q;
  q.SetDatabaseName(Folder.Path());
  q.SetSQLText(QStringLiteral("SELECT No, Name FROM \"LongList.db\" ORDER BY No"));
  q.Open();
  TStringGrid grid;
  grid.resize(300, 205);
  grid.show();
  DataSetToGrid(q, &grid);
  // 10000 records and the header row.
  ASSERT_EQ(grid.RowCount(), 10001);
  EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("row1"));
  EXPECT_EQ(grid.Cells(1, 10000), QStringLiteral("row10000"));
  std::set<int> drawn;
  // The handler notes only the row. It runs once per drawn cell, and the set folds the cells of
  // one row into a single entry.
  grid.OnDrawCell = [&drawn](QObject*, QPainter&, int, int row, const QRect&, TGridDrawState) { drawn.insert(row); };
  // Asks CellRect about each row of the grid, so the expected rows come from the geometry and not
  // from the paint code under test.
  auto inView = [&grid] {
    std::set<int> rows;
    for (int r = 0; r < grid.RowCount(); ++r)
      if (!grid.CellRect(0, r).isEmpty()) rows.insert(r);
    return rows;
  };
  // grab() renders the widget at once, so the draw handler has run by the time it returns, without
  // waiting for the event loop.
  grid.grab();
  const std::set<int> top = inView();
  // At least three rows, the header and two data rows, so that the comparison of the two sets
  // means something.
  ASSERT_GT(top.size(), 2u);
  EXPECT_EQ(drawn, top);
  // The set is ordered, so its last element is the lowest row in view.
  const int last = *top.rbegin();
  EXPECT_GT(grid.CellRect(0, last).bottom(), grid.viewport()->height() - grid.DefaultRowHeight())
      << "the last row drawn reaches the bottom edge";
  // Without this the rows of the first paint would still be in the set.
  drawn.clear();
  // 10001 - 3 = 9998, so rows 9998 to 10000 are in view, together with the fixed header row 0.
  grid.SetTopRow(grid.RowCount() - 3);
  grid.grab();
  EXPECT_EQ(drawn, (std::set<int>{0, 9998, 9999, 10000}));
}

// Cell rectangles: the fixed rows and columns first, then the rows from the top row and the
// columns from the left column, each with its grid line; a row of no height takes no room;
// a cell above the top row or past the view's edge has none.
TEST(StringGridGeometry, CellRectanglesFromTheTopRowToTheViewsEdge) {
  TStringGrid grid;
  grid.resize(300, 200);
  grid.show();
  grid.SetColCount(8);
  grid.SetRowCount(50);
  grid.SetFixedRows(1);
  grid.SetFixedCols(1);
  grid.SetDefaultRowHeight(20);
  grid.SetDefaultColWidth(50);
  grid.SetGridLineWidth(2);
  grid.SetRowHeights(2, 0);
  EXPECT_EQ(grid.CellRect(0, 0), QRect(0, 0, 50, 20));
  // One step is the cell plus its grid line: 50 + 2 = 52 across and 20 + 2 = 22 down.
  EXPECT_EQ(grid.CellRect(1, 1), QRect(52, 22, 50, 20));
  EXPECT_TRUE(grid.CellRect(1, 2).isEmpty()) << "no height";
  // Rows 0 and 1 take 22 pixels each and row 2 takes neither height nor line, so row 3 starts at
  // 44. Column 2 starts at 2 * 52 = 104.
  EXPECT_EQ(grid.CellRect(2, 3), QRect(104, 44, 50, 20)) << "the row of no height takes no room";
  // The viewport is measured and not the widget, because a frame or scroll bars take part of the
  // 300 by 200.
  const int h = grid.viewport()->height(), w = grid.viewport()->width();
  int lastRow = -1, lastCol = -1;
  for (int r = 0; r < grid.RowCount(); ++r)
    if (!grid.CellRect(1, r).isEmpty()) lastRow = r;
  for (int c = 0; c < grid.ColCount(); ++c)
    if (!grid.CellRect(c, 1).isEmpty()) lastCol = c;
  // With h = 200, 199 / 22 = 9 full steps lie above the last top edge in view. Row 2 uses no step,
  // which moves the number up by one to row 10, starting at 198.
  EXPECT_EQ(lastRow, (h - 1) / 22 + 1) << "the last row whose top is in view (one row has no height)";
  EXPECT_EQ(lastCol, (w - 1) / 52);
  // Row 10 now follows the header at y = 22 and column 3 follows the fixed column at x = 52. That
  // puts cell (4, 11) at 104, 44.
  grid.SetTopRow(10);
  grid.SetLeftCol(3);
  EXPECT_TRUE(grid.CellRect(1, 5).isEmpty()) << "above the top row";
  EXPECT_TRUE(grid.CellRect(2, 1).isEmpty()) << "left of the left column";
  EXPECT_EQ(grid.CellRect(0, 10), QRect(0, 22, 50, 20)) << "the fixed column stays";
  EXPECT_EQ(grid.CellRect(4, 11), QRect(104, 44, 50, 20));
}

TEST(LooseNumbers, Table) {
  struct Row {
    QString Text;
    int Int;
    double Float;
  };
  // Yen sign, backslash, percent sign and commas are dropped wherever they stand, so 1,2,3 reads
  // as 123. The backslash shares its byte with the yen sign in Japanese code pages. A fraction is
  // not cut off for the integer routines: 12.5 gives 0 there, like text that is no number.
  const Row rows[] = {
      {QStringLiteral("\u00A51,234"), 1234, 1234},
      {QStringLiteral("\\1,234"), 1234, 1234},
      {QStringLiteral("12%"), 12, 12},
      {QStringLiteral(" 12.5 % "), 0, 12.5},
      {QStringLiteral("-1,000"), -1000, -1000},
      {QStringLiteral("abc"), 0, 0},
      {QString(), 0, 0},
      {QStringLiteral("1,2,3"), 123, 123},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(StrToIntLoose(r.Text), r.Int) << r.Text.toStdString();
    EXPECT_EQ(TextToIntLoose(r.Text), r.Int) << r.Text.toStdString();
    EXPECT_DOUBLE_EQ(StrToFloatLoose(r.Text), r.Float) << r.Text.toStdString();
  }
  TStringGrid grid;
  grid.SetColCount(2);
  grid.SetRowCount(4);
  grid.SetCells(1, 1, QStringLiteral("\u00A51,000"));
  grid.SetCells(1, 2, QStringLiteral("2.5%"));
  grid.SetCells(1, 3, QStringLiteral("x"));
  // The arguments after the grid are the column, the first row and the last row. 1000 + 2.5 + 0 =
  // 1002.5, the unreadable x counting as 0.
  EXPECT_DOUBLE_EQ(SumGridColumn(&grid, 1, 1, 3), 1002.5);
  // A range that runs backwards is empty and sums to 0, and so does a column outside the grid.
  EXPECT_DOUBLE_EQ(SumGridColumn(&grid, 1, 3, 1), 0);
  EXPECT_DOUBLE_EQ(SumGridColumn(&grid, -1, 1, 3), 0);
}

TEST(PickLists, SelectionRoutines) {
  // The test keeps ownership of both objects; the boxes only receive raw pointers, so a and b are
  // declared first and outlive them.
  auto a = TNumberedObject::NewWithID(1, QStringLiteral("本店"));
  auto b = TNumberedObject::NewWithID(2, QStringLiteral("駅前店"));
  QComboBox combo;
  AddItemObject(&combo, QStringLiteral("全店舗"), nullptr);
  AddItemObject(&combo, a->GetCaption(), a.get());
  EXPECT_EQ(SelectItemObject(&combo, a.get(), false), 1);
  EXPECT_EQ(combo.currentIndex(), 1);
  // A missing object clears the selection instead of leaving entry 1 chosen. The last argument
  // decides whether the object is added, as the next call with true does.
  EXPECT_EQ(SelectItemObject(&combo, b.get(), false), -1);
  EXPECT_EQ(combo.currentIndex(), -1);
  EXPECT_EQ(combo.count(), 2);
  EXPECT_EQ(SelectItemObject(&combo, b.get(), true), 2);
  EXPECT_EQ(combo.itemText(2), QStringLiteral("駅前店"));
  EXPECT_EQ(ItemObject(&combo, 2), b.get());
  EXPECT_EQ(SelectItemObject(&combo, nullptr, true), 0) << "the entry without object";

  QComboBox numbers;
  // The numbers are stored in place of the object pointer, so 0 becomes a null pointer.
  for (int v : {0, 5, 7})
    AddItemObject(&numbers, QString::number(v), reinterpret_cast<void*>(std::intptr_t(v)));
  // The last argument is the index chosen when nothing matches. 7 is found at index 2, so the
  // fallback is not used here.
  EXPECT_EQ(SelectItemByData(&numbers, 7, 0), 2);
  EXPECT_EQ(SelectItemByData(&numbers, 0, 1), 1) << "a nil object never matches";
  EXPECT_EQ(numbers.currentIndex(), 1);
  EXPECT_EQ(SelectItemByData(&numbers, 9, -1), -1);

  QListWidget list;
  AddItemObject(&list, a->GetCaption(), a.get());
  AddItemObject(&list, b->GetCaption(), b.get());
  EXPECT_EQ(SelectListItemObject(&list, b.get()), 1);
  EXPECT_EQ(list.currentRow(), 1);
  // Both entries carry an object, so null finds nothing, and the list routine adds no entry.
  EXPECT_EQ(SelectListItemObject(&list, nullptr), -1);
  EXPECT_EQ(list.count(), 2);

  QWidget panel;
  auto* inner = new QWidget(&panel);
  auto* button = new QPushButton(inner);
  SetControlsEnabled(&panel, false);
  EXPECT_FALSE(panel.isEnabled());
  EXPECT_FALSE(inner->isEnabled());
  EXPECT_FALSE(button->isEnabled());
  // In Qt a child that was disabled itself stays disabled when its parent is enabled again, so the
  // button two levels down has to be reached as well.
  SetControlsEnabled(&panel, true);
  EXPECT_TRUE(button->isEnabled());
}

TEST(Palette, DefaultsRemoteValuesAndSeriesColors) {
  // The palette is global state. Starting from the defaults makes the test independent of the ones
  // before it, and the reset further down leaves the defaults for the ones after.
  ResetPalette();
  EXPECT_EQ(clGridHeader, 0xFF9A9A);
  EXPECT_EQ(clVisitTypeClaim, 0xB5B5FF);
  EXPECT_EQ(ComboDropDownCount, 20);
  SetRemoteGridPalette();
  EXPECT_EQ(clGridHeader, 0xFFFF00);
  EXPECT_EQ(clGridFixed, clBtnFace);
  EXPECT_EQ(clGridHighlight, 0xA5FFFF) << "kept in a remote session";
  EXPECT_EQ(clPanelGrey, 0xD4D4D4) << "kept in a remote session";
  EXPECT_EQ(clReserveOther, 0x800080);
  EXPECT_EQ(clSlipButton, 0xFFE6E6) << "the slip editor's colours are its own";
  SetRemoteSlipPalette();
  EXPECT_EQ(clSlipButton, 0xC0C0C0);
  EXPECT_EQ(clVisitTypeClaim, 0x0000FF);
  ResetPalette();
  EXPECT_EQ(clGridHeader, 0xFF9A9A);

  ASSERT_EQ(SeriesColors().Count(), 14);
  EXPECT_EQ(SeriesColors()[0], clRed);
  EXPECT_EQ(SeriesColors()[13], clSilver);
  // Past the last of the 14 colours the index wraps round and the colour is lightened: 14 falls on
  // colour 0, red, with 0x4D4D4D merged in.
  EXPECT_EQ(SeriesColors().GetSeriesColor(14), TColor(clRed | 0x4D4D4D));
}

TEST(GridHandlers, HandCursorAndRowSelection) {
  TStringGrid grid;
  grid.resize(400, 200);
  grid.SetColCount(3);
  grid.SetRowCount(4);
  grid.SetFixedCols(1);
  int marker = 0;
  // The object in column 0 is what sets row 2 apart from row 1, and it turns the cursor into a
  // hand over the row's other cells too.
  grid.SetObjects(0, 2, &marker);
  FormUtility()->AttachHandCursor(&grid);
  FormUtility()->AttachSelectRow(&grid);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  // Cell rectangles are relative to the viewport, and a scrolling widget gets its mouse events
  // there, so both moves and clicks go to it.
  QWidget* vp = grid.viewport();
  QTest::mouseMove(vp, grid.CellRect(1, 2).center());
  EXPECT_EQ(vp->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseMove(vp, grid.CellRect(1, 1).center());
  EXPECT_EQ(vp->cursor().shape(), Qt::ArrowCursor);
  QTest::mouseMove(vp, grid.CellRect(1, 0).center());
  EXPECT_EQ(vp->cursor().shape(), Qt::ArrowCursor);

  // A click on the fixed column of row 3 still makes row 3 current.
  QTest::mouseClick(vp, Qt::LeftButton, {}, grid.CellRect(0, 3).center());
  EXPECT_EQ(grid.Row(), 3);
  QTest::mouseClick(vp, Qt::LeftButton, {}, grid.CellRect(0, 0).center());
  EXPECT_EQ(grid.Row(), 3) << "the header row never becomes current";
}

TEST(GridHelpers, MoveColumnAutoSizeTagAndTypeImages) {
  TStringGrid grid;
  grid.SetColCount(4);
  grid.SetRowCount(2);
  int obj = 0;
  for (int c = 0; c < 4; ++c) grid.SetCells(c, 1, QString::number(c));
  grid.SetObjects(1, 1, &obj);
  // Columns 2 and 3 move one place left and column 1 goes behind them. The cell's object has to
  // travel with its text.
  MoveGridColumnToEnd(&grid, 1);
  EXPECT_EQ(grid.Rows(1).join(u','), QStringLiteral("0,2,3,1"));
  EXPECT_EQ(grid.Objects(3, 1), &obj);
  EXPECT_EQ(grid.Objects(1, 1), nullptr);
  MoveGridColumnToEnd(&grid, 3);  // already last
  EXPECT_EQ(grid.Rows(1).join(u','), QStringLiteral("0,2,3,1"));

  grid.SetCells(2, 0, QStringLiteral("とても長い見出しの列です"));
  AutoSizeGridColumns(&grid, 30, false, -1, fsBold);
  // The expected widths are measured with the same bold font, and on the text with two spaces
  // added, which serve as the margin.
  const QFontMetrics bold(FontWithStyles(grid.font(), fsBold));
  EXPECT_EQ(grid.ColWidths(2), bold.horizontalAdvance(QStringLiteral("とても長い見出しの列です  ")));
  // After the move column 1 holds the text 2 under an empty header, so the minimum of 30 applies
  // if the text is narrower.
  EXPECT_EQ(grid.ColWidths(1), std::max(30, bold.horizontalAdvance(QStringLiteral("2  "))));
  EXPECT_EQ(grid.ColWidths(0), 64) << "fixed column left alone";
  AutoSizeGridColumns(&grid, -1, true, 1, 0);  // the header row only, default width at least
  EXPECT_EQ(grid.ColWidths(0), 64);
  EXPECT_EQ(grid.ColWidths(1), 64);

  SelectLastRow(&grid);
  EXPECT_EQ(grid.Row(), 1);
  SetGridTag(&grid, 2);
  EXPECT_EQ(GridTag(&grid), 2);

  TImageList* images = nullptr;
  int index = -1;
  // The session flag is shared by the whole program and decides which image list GetTypeImage
  // returns. It is saved here and put back below; the checks between are EXPECTs, so a failing one
  // does not skip the restore.
  const bool saved = WTSInfo().RemoteSession;
  WTSInfo().RemoteSession = false;
  EXPECT_TRUE(FormUtility()->GetTypeImage(3, images, index));
  EXPECT_EQ(images, FormUtility()->ImageListStaff_17);
  EXPECT_EQ(index, 13);
  WTSInfo().RemoteSession = true;
  EXPECT_TRUE(FormUtility()->GetTypeImage(1, images, index));
  EXPECT_EQ(images, FormUtility()->ImageListCustomerType);
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(FormUtility()->GetTypeImage(0, images, index));
  WTSInfo().RemoteSession = saved;
  EXPECT_EQ(FormUtility()->ImageListStaff_17->Width(), 17);
  EXPECT_GT(FormUtility()->ImageListStaff_17->Count(), 4);

  QComboBox combo;
  FormUtility()->SetupImageCombo(FormUtility()->ImageListCustomerType, &combo);
  EXPECT_EQ(combo.count(), 1 + FormUtility()->ImageListCustomerType->Count());
  // Entry 0 stands for no choice and carries -1. The images follow, so an entry's data is its
  // position less one: entry 3 carries image 2.
  EXPECT_EQ(ItemData(&combo, 0), -1);
  EXPECT_EQ(combo.itemText(0), QStringLiteral("(未指定)"));
  EXPECT_EQ(ItemData(&combo, 3), 2);
}

// Desktop and start menu of a home folder made for the test.
class ScopedHome {
 public:
  // The old values are saved before any is replaced. The two XDG variables are set as well because
  // they take precedence over the folders derived from HOME.
  explicit ScopedHome(const QString& home) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
      FSaved.append({name, qgetenv(name)});
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
  }
  // Runs when the test leaves its scope, also when an ASSERT returns early, so later tests see the
  // saved values.
  ~ScopedHome() {
    for (const auto& [name, value] : FSaved) qputenv(name, value);
  }

 private:
  // The names point to string literals, which live as long as the program, so keeping the bare
  // pointers is enough.
  QList<QPair<const char*, QByteArray>> FSaved;
};

TEST(Shell, ShortcutsOnTheDesktopAndInTheStartMenu) {
  TempFolder tmp;
  // Declared after tmp and therefore destroyed first: the environment stops pointing at the folder
  // before the folder goes.
  ScopedHome home(tmp.Path());
  EXPECT_EQ(GetDesktopPath(), tmp.File(QStringLiteral("Desktop")));
  EXPECT_EQ(GetStartMenuPath(), tmp.File(QStringLiteral(".local/share/applications")));
  EXPECT_EQ(GetSpecialFolderPath(99), QString());

  // The first argument DESKTOP selects the desktop. Other text, such as Vesmar/Tools below, names
  // a folder under the start menu, which is created when missing.
  ASSERT_TRUE(CreateShortcut(QStringLiteral("DESKTOP"), QStringLiteral("Vesmar"),
                             QStringLiteral("/opt/vesmar/Vesmar_J"), QStringLiteral("OffLine")));
  const QString desktop = tmp.File(QStringLiteral("Desktop/Vesmar.desktop"));
  ASSERT_TRUE(QFile::exists(desktop));
  EXPECT_TRUE(ReadBytes(desktop).contains("Exec=/opt/vesmar/Vesmar_J OffLine"));

  ASSERT_TRUE(CreateShortcut(QStringLiteral("Vesmar/Tools"), QStringLiteral("Vesmar"),
                             QStringLiteral("/opt/vesmar/Vesmar_J"), QString()));
  EXPECT_TRUE(
      QFile::exists(tmp.File(QStringLiteral(".local/share/applications/Vesmar/Tools/Vesmar.desktop"))));

  // The file cannot be written where a plain file stands in the way of the folder.
  vesmar::test::WriteBytes(tmp.File(QStringLiteral(".local/share/applications/Blocked")), "x");
  EXPECT_THROW(
      CreateShortcut(QStringLiteral("Blocked"), QStringLiteral("Vesmar"), QStringLiteral("/bin/true"), {}),
      EShellLinkSaveError);
  EXPECT_FALSE(ShellOpen(QString()));
}

}  // namespace
