// The frame of the result sheets on the offscreen platform: the two standard painters sampled
// from the painted grid (colours, the remote-session palette, alignment), the repaint of the
// old row on a new selection, the mouse selection, the print colours, the result-set steps;
// and the two pages that are the frame alone (Orvanto's shop table, the distributed menus).
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/frellin/VesmarAnalyzeForFrellinFm.h"
#include "shopreports/orvanto/VesmarAnalyzeForOrvantoFm.h"
#include "shopreports/wupo/VesmarDestributedMenuTotalFm.h"

#include "platform/db/DbError.h"
#include "platform/db/MemDataSet.h"
#include "shopreports/ShopReportFixture.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrinter.h"

#include <QComboBox>
#include <QLabel>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace vesmar::test {
namespace {

// A sheet grid of 4 rows by 3 columns on a tab of its own, painted by the period painter or
// the month-range painter.
class TFrameGrid {
 public:
  // Shows the grid and waits for the window, so the layout has given the viewport its size before
  // a test asks for CellRect or calls Paint. The three columns of 120 fit into the 420 wide tab.
  explicit TFrameGrid(bool transition) {
    Tab.resize(420, 200);
    Grid = MakeSheetGrid(&Tab, "GridData");
    Grid->SetColCount(3);
    Grid->SetRowCount(4);
    Grid->SetDefaultColWidth(120);
    const char* texts[4][3] = {{"ID", "担当者", "再来客数"}, {"1", "AB", "12"}, {"2", "CD", "34"}, {"3", "EF", "56"}};
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) Grid->SetCells(c, r, QString::fromUtf8(texts[r][c]));
    // The handler keeps a pointer to this object and reads Grid through it, so a TFrameGrid must
    // stay where it was made while the grid can still paint. The flag is captured by value because
    // the parameter ends with the constructor.
    Grid->OnDrawCell = [this, transition](QObject*, QPainter& canvas, int col, int row, const QRect& rect,
                                          TGridDrawState) {
      if (transition)
        PaintTransitionSheetCell(Grid, canvas, col, row, rect);
      else
        PaintTermSheetCell(Grid, canvas, col, row, rect);
    };
    Tab.show();
    // An EXPECT, as gtest's fatal assertions cannot be used in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Tab));
  }
  QImage Paint() {
    // The image has the viewport's size, so the rectangles of CellRect address its pixels
    // directly. The black start colour makes a cell that was not painted fail the colour checks.
    QImage image(Grid->viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    Grid->viewport()->render(&image);
    return image;
  }
  // The background: a pixel just inside the cell's top-left corner, where no text lies.
  static TColor Background(const QImage& image, const QRect& cell) {
    const QRgb px = image.pixel(cell.left() + 1, cell.top() + 1);
    // TColor holds red in the lowest byte, the reverse of QRgb: a pixel with red B9, green B9 and
    // blue FF becomes 0xFFB9B9.
    return static_cast<TColor>(qRed(px) | (qGreen(px) << 8) | (qBlue(px) << 16));
  }
  // Where the text lies in the cell: the leftmost and rightmost dark pixel.
  static std::pair<int, int> TextSpan(const QImage& image, const QRect& cell) {
    // The grey limit of 96 keeps backgrounds out: the selection colour 0x3EBBFF has a grey of 190
    // and the heading 0xFF9A9A one of 169. Both values stay -1 when the cell has no dark pixel.
    int first = -1, last = -1;
    for (int x = cell.left(); x <= cell.right(); ++x)
      for (int y = cell.top(); y <= cell.bottom(); ++y)
        if (qGray(image.pixel(x, y)) < 96) {
          // One dark pixel settles a column of pixels, so the search goes on with the next x; the
          // last column found is the right end.
          if (first < 0) first = x;
          last = x;
          break;
        }
    return {first, last};
  }

  QWidget Tab;
  TStringGrid* Grid = nullptr;
};

// Paints one grid per layout and compares sampled cells with the table. In row 2, the selected
// one, the background gives way to the selection colour while the text keeps its column's
// alignment.
TEST(SheetPainters, ColoursAndAlignmentsOfBothStandardLayouts) {
  struct TCase {
    bool Transition;
    int Col, Row;
    TColor Expected;
    int Alignment;  // 0 left, 1 centred, 2 right
  };
  // The palette is shared by the whole program, so a test that expects the standard colours sets
  // them itself and does not depend on the tests run before it.
  ResetPalette();
  const std::vector<TCase> cases = {
      {false, 0, 0, 0xFFB9B9, 1}, {false, 1, 0, 0xFFB9B9, 1}, {false, 2, 0, 0xFFB9B9, 1},
      {false, 0, 1, 0xBCFCDE, 2}, {false, 1, 1, 0x80F5F9, 0}, {false, 2, 1, clWhite, 2},
      {false, 0, 2, 0x3EBBFF, 2}, {false, 1, 2, 0x3EBBFF, 0}, {false, 2, 2, 0x3EBBFF, 2},
      {false, 0, 3, 0xBCFCDE, 2},
      {true, 0, 0, 0xFF9A9A, 1},  {true, 2, 0, 0xFF9A9A, 1},  {true, 0, 1, 0xBCFCDE, 0},
      {true, 1, 1, clWhite, 2},   {true, 2, 3, clWhite, 2},   {true, 1, 2, 0x3EBBFF, 2},
  };
  for (const bool transition : {false, true}) {
    TFrameGrid g(transition);
    // With the middle data row selected, rows 1 and 3 show the column colours on both sides of it.
    g.Grid->SetRow(2);
    const QImage image = g.Paint();
    for (const TCase& c : cases) {
      if (c.Transition != transition) continue;
      SCOPED_TRACE(testing::Message() << (transition ? "month range" : "period") << " cell " << c.Col << "," << c.Row);
      const QRect cell = g.Grid->CellRect(c.Col, c.Row);
      EXPECT_EQ(TFrameGrid::Background(image, cell), c.Expected);
      const auto [first, last] = TFrameGrid::TextSpan(image, cell);
      // Fatal, because the placement below would mean nothing with a span of -1.
      ASSERT_GE(first, 0) << "the text is drawn";
      // For a cell 120 wide the middle is 60 from its left side: left-aligned text must end before
      // 60 and begin at 2 or later.
      const int mid = cell.left() + cell.width() / 2;
      // Left: the text in the left half, one blank from the side; right: likewise on the
      // right; centred: across the middle.
      const bool placed = c.Alignment == 0   ? last < mid && first - cell.left() >= 2
                          : c.Alignment == 1 ? first < mid && last > mid
                                             : first > mid && cell.right() - last >= 2;
      EXPECT_TRUE(placed) << "text from " << first - cell.left() << " to " << last - cell.left() << " of "
                          << cell.width();
    }
  }
}

TEST(SheetControls, ThePageControlTabsAndGridOfASheet) {
  QWidget area;
  QTabWidget* pageMain = MakeSheetPageControl(&area);
  QWidget* tab = AddSheetTab(pageMain, "SheetStaffTotal", QStringLiteral("スタッフ別成績集計"));
  TStringGrid* grid = MakeSheetGrid(tab, "GridData");
  EXPECT_EQ(pageMain->objectName(), QStringLiteral("PageMain"));
  EXPECT_EQ(area.layout()->indexOf(pageMain), 0) << "over the whole client area";
  // The caption was given without blanks; the tab adds one on each side.
  EXPECT_EQ(pageMain->tabText(0), QStringLiteral(" スタッフ別成績集計 "));
  EXPECT_EQ(tab->layout()->contentsMargins(), QMargins(4, 4, 4, 4));
  EXPECT_EQ(tab->layout()->indexOf(grid), 0);
  EXPECT_EQ(grid->objectName(), QStringLiteral("GridData"));
  EXPECT_FALSE(grid->BorderStyleSingle()) << "flat";
  EXPECT_EQ(grid->DefaultRowHeight(), 18);
  EXPECT_FALSE(grid->DefaultDrawing());
  // The whole option set is compared, so an option too many fails as well as a missing one.
  EXPECT_EQ(grid->Options(), TGridOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing |
                                          goThumbTracking));
  EXPECT_EQ(grid->viewport()->cursor().shape(), Qt::PointingHandCursor);
}

TEST(SheetPainters, TheFirstDataRowSelectedAndNoOther) {
  ResetPalette();
  TFrameGrid g(false);
  g.Grid->SetRow(1);
  const QImage image = g.Paint();
  // Column 2 is white when not selected, as the check of row 2 below shows, so the selection
  // colour here can only come from the row.
  EXPECT_EQ(TFrameGrid::Background(image, g.Grid->CellRect(2, 1)), 0x3EBBFF);
  EXPECT_EQ(TFrameGrid::Background(image, g.Grid->CellRect(0, 0)), 0xFFB9B9) << "the heading is never selected";
  EXPECT_EQ(TFrameGrid::Background(image, g.Grid->CellRect(2, 2)), clWhite);
}

TEST(SheetPainters, TheRemotePaletteChangesEverySheet) {
  SetRemoteGridPalette();
  TFrameGrid g(false);
  g.Grid->SetRow(3);
  QImage image = g.Paint();
  EXPECT_EQ(TFrameGrid::Background(image, g.Grid->CellRect(0, 0)), 0xC0C0C0);
  EXPECT_EQ(TFrameGrid::Background(image, g.Grid->CellRect(0, 1)), 0x00FF00);
  EXPECT_EQ(TFrameGrid::Background(image, g.Grid->CellRect(1, 1)), 0x00FFFF);
  // This palette gives the name column and the selected row the same 0x00FFFF, so the selection is
  // sampled in column 2; in column 1 it could not be told apart.
  EXPECT_EQ(TFrameGrid::Background(image, g.Grid->CellRect(2, 3)), 0x00FFFF);
  TFrameGrid m(true);
  image = m.Paint();
  EXPECT_EQ(TFrameGrid::Background(image, m.Grid->CellRect(1, 0)), 0xFFFF00);
  // Painters read the palette at every paint.
  ResetPalette();
  // The same grid is painted again without being rebuilt, so a colour kept from its first paint
  // would show here.
  image = g.Paint();
  EXPECT_EQ(TFrameGrid::Background(image, g.Grid->CellRect(0, 0)), 0xFFB9B9);
  EXPECT_EQ(TFrameGrid::Background(image, g.Grid->CellRect(2, 3)), 0x3EBBFF);
}

// Asks the print colour functions directly and paints no cell. Row 2 is selected in the grid, yet
// the cases of row 2 expect the plain column colours.
TEST(SheetPainters, PrintColoursCarryNoSelection) {
  struct TCase {
    bool Transition;
    int Col, Row;
    TColor Color;
    int Alignment;
  };
  ResetPalette();
  // The heading case of column 3 lies past the grid's three columns, so a heading's colour must
  // not depend on the column being there.
  const std::vector<TCase> cases = {
      {false, 0, 0, 0xFFB9B9, 1}, {false, 3, 0, 0xFFB9B9, 1}, {false, 0, 1, 0xBCFCDE, 2},
      {false, 1, 2, 0x80F5F9, 0}, {false, 2, 2, clWhite, 2},  {true, 1, 0, 0xFF9A9A, 1},
      {true, 0, 2, 0xBCFCDE, 0},  {true, 1, 2, clWhite, 2},
  };
  TFrameGrid g(false);
  g.Grid->SetRow(2);
  // Serves only as the canvas argument; nothing is sampled from it. The painter is declared after
  // the image and so ends before it.
  QImage image(8, 8, QImage::Format_RGB32);
  QPainter canvas(&image);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.Transition ? "month range" : "period") << " cell " << c.Col << "," << c.Row);
    // Made anew for each case, so a value left unset cannot pass with the result of the case
    // before.
    TCellParam param;
    (c.Transition ? TransitionSheetPrintColor : TermSheetPrintColor)(g.Grid, canvas, c.Col, c.Row, param);
    EXPECT_EQ(param.Color, c.Color);
    EXPECT_EQ(param.HorzAlign, c.Alignment);
  }
}

// Sheets that select by the mouse: a click on column 0 or 1 of a data row (or any other
// column) selects it and repaints the whole grid; a click on the heading row does not.
TEST(SheetSelection, AClickOnAnyColumnOfADataRowSelectsIt) {
  TFrameGrid g(false);
  TStringGrid* grid = g.Grid;
  TPaintRecorder recorder;
  grid->viewport()->installEventFilter(&recorder);
  AttachSheetMouseSelection(grid);
  struct TClick {
    int Col, Row, Expected;
  };
  // The order matters: the click on the heading expects row 1 because the click before it selected
  // row 1.
  for (const TClick& c : {TClick{0, 3, 3}, TClick{1, 1, 1}, TClick{0, 0, 1}, TClick{2, 2, 2}}) {
    SCOPED_TRACE(testing::Message() << "click " << c.Col << "," << c.Row);
    // Paints still waiting from the show or the last click are delivered before the record is
    // emptied; otherwise they would count for this click.
    QCoreApplication::processEvents();
    recorder.Painted = QRegion();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(c.Col, c.Row).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->Row(), c.Expected);
    if (c.Row > 0) {
      // The last click tells most: it moves the selection from row 1 to row 2, so row 3 is neither
      // the old nor the new row and is painted only when the whole grid is.
      EXPECT_TRUE(recorder.Painted.contains(grid->CellRect(2, 3))) << "the whole grid repainted";
    }
  }
  // The recorder is declared after the grid and is destroyed first, so it is taken off the
  // viewport here.
  grid->viewport()->removeEventFilter(&recorder);
}

TEST(SheetResultSet, FindOrAppendOnIdAndAFailedPost) {
  TMemDataSet set;
  set.AddFieldDef(QStringLiteral("ID"), TFieldType::ftSmallint);
  set.AddFieldDef(QStringLiteral("V"), TFieldType::ftInteger);
  ResetResultSet(set);
  // ID 3 comes twice: the second time its row is found and edited, so 33 replaces 30 and four
  // steps leave three rows.
  for (const auto& [id, v] : std::vector<std::pair<int, int>>{{3, 30}, {1, 10}, {3, 33}, {2, 20}}) {
    EditOrAppendByID(set, id);
    set.FieldByName(QStringLiteral("V")).SetAsInteger(v);
    PostResultRow(set);
  }
  QStringList rows;
  for (set.First(); !set.Eof(); set.Next())
    rows << set.FieldByName(QStringLiteral("ID")).AsString() + u'=' + set.FieldByName(QStringLiteral("V")).AsString();
  EXPECT_EQ(rows.join(u' '), QStringLiteral("1=10 2=20 3=33")) << "one row per ID, in ID order";
  // A second row with an ID already there is refused: cancelled, the error passed on.
  set.Append();
  set.FieldByName(QStringLiteral("ID")).SetAsInteger(2);
  EXPECT_THROW(PostResultRow(set), EDatabaseError);
  // Back in browse state, the set can be used further and the refused row is not left pending.
  EXPECT_EQ(set.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(set.RecordCount(), 3);
  // Made empty again for the next build.
  ResetResultSet(set);
  EXPECT_TRUE(set.Active());
  EXPECT_EQ(set.RecordCount(), 0);
  EditOrAppendByID(set, 5);
  PostResultRow(set);
  EXPECT_EQ(set.RecordCount(), 1);

  // The grid fill: the default width, then the ID column and the name column.
  TStringGrid grid;
  // Two fields and one record give two columns and two rows, the first row being the heading. The
  // widths 32 and 100 replace the default of 80 in the first two columns.
  FillSheetGrid(set, &grid, 80);
  EXPECT_EQ(grid.ColCount(), 2);
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("5"));
  EXPECT_EQ(grid.DefaultColWidth(), 80);
  EXPECT_EQ(grid.ColWidths(0), 32);
  EXPECT_EQ(grid.ColWidths(1), 100);
  TMemDataSet ids;
  ids.AddFieldDef(QStringLiteral("ID"), TFieldType::ftSmallint);
  ResetResultSet(ids);
  // The arguments are the default, ID and name widths; with a single field the name width of 90
  // has no column to go to.
  FillSheetGrid(ids, &grid, 60, 40, 90);
  EXPECT_EQ(grid.ColCount(), 1);
  EXPECT_EQ(grid.ColWidths(0), 40) << "a grid of one column has its ID column";
}

// ---- the frame-only pages -----------------------------------------------------------------------

class FramePages : public ShopReportFixture {};

TEST_F(FramePages, OrvantoIsTheFrameOfOneMonthAndPrintsAndExportsNothing) {
  TFormAnalyzeForOrvanto* page = Keep(GetFormAnalyzeForOrvanto());
  EXPECT_EQ(GetFormAnalyzeForOrvanto(), page);
  EXPECT_EQ(page->Caption(), QStringLiteral("各店集計表"));
  EXPECT_EQ(page->TermMode, 1);
  // Below the base's bands only the line that says the sheet has no figures.
  EXPECT_EQ(page->ClientArea->findChildren<QWidget*>(), QList<QWidget*>{page->LabelNoFigures});
  EXPECT_TRUE(page->LabelNoFigures->text().startsWith(QStringLiteral("この表に集計する数字はありません。")));
  EXPECT_EQ(page->Title(), QStringLiteral("  2024年4月の店1[外税]"));
  page->SetShop(ShopList->FindByID(2));
  EXPECT_EQ(page->Title(), QStringLiteral("  2024年4月の店2[外税]"));
  page->SetMonth(2024, 3);
  EXPECT_EQ(page->Title(), QStringLiteral("  2024年3月の店2[外税]"));

  const QString pdf = Folder.File(QStringLiteral("orvanto.pdf"));
  // Output goes to a PDF file, so anything printed would leave a file behind; its absence is
  // checked after both runs.
  VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
  VesmarPrinterDevice().setOutputFileName(pdf);
  for (const bool preview : {true, false}) {
    Dialogs.Push(TDialogAnswer::FormDriven([this, preview](QDialog& d) {
      auto& dlg = static_cast<TVesmarCustomPrintDlg&>(d);
      // Nothing to print: the staff are told so.
      Dialogs.Push(TDialogAnswer::Message(mrOk));
      if (preview) {
        dlg.ButtonPreviewClick();
        // The cast makes both returns of the lambda the same type, which the deduced return type
        // requires.
        return int(mrCancel);
      }
      dlg.ButtonOKClick();
      return dlg.ModalResult();
    }));
    page->ButtonPrintClick();
    EXPECT_TRUE(Dialogs.Last().Text.startsWith(QStringLiteral("この表には印刷する内容がありません。"))) << preview;
  }
  // The printer device is shared with other tests, so its file name and format are put back.
  VesmarPrinterDevice().setOutputFileName(QString());
  VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_EQ(Dialogs.Pending(), 0) << "no preview window was opened";

  const QString csv = Folder.File(QStringLiteral("orvanto.csv"));
  // Answers are used in the order pushed: first the file dialog, then the message.
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, csv));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonExportClick();
  EXPECT_FALSE(QFile::exists(csv));
  EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtInformation) << "the staff learn that nothing was written";
  EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(FramePages, TheDistributedMenuPageIsTheFrameWithAnEmptyStaffSelector) {
  TFormDistributedMenuTotal* page = Keep(GetFormDistributedMenuTotal());
  EXPECT_EQ(GetFormDistributedMenuTotal(), page);
  EXPECT_EQ(page->TermMode, 0);
  EXPECT_EQ(page->StartDate, EncodeDate(2024, 4, 1));
  EXPECT_TRUE(page->ClientArea->findChildren<QWidget*>().isEmpty());
  EXPECT_TRUE(page->PanelAnalyzeOption->isAncestorOf(page->ComboStaff));
  EXPECT_EQ(page->ComboStaff->count(), 0);
  EXPECT_EQ(page->LabelStaff->text(), QStringLiteral("スタッフ"));
  // Asks for the selector's own hidden flag, as isVisible would be false on a page that was not
  // shown.
  EXPECT_FALSE(page->PanelTax->isHidden()) << "the base's tax selector";
  const QString csv = Folder.File(QStringLiteral("menus.csv"));
  // No message answer is pushed, unlike for Orvanto: a message box here would be unscripted and
  // fail the test.
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, csv));
  page->ButtonExportClick();
  EXPECT_FALSE(QFile::exists(csv));
  EXPECT_EQ(Dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vesmar::test
