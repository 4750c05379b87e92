/*
 * Checks how a page is fitted to the paper, then prints grids and pictures through Qt's PDF output
 * and reads the results back. The tests drive the printer classes as a caller would: options
 * first, then the grids, then printing or the preview. Poppler's command line tools (pdfinfo,
 * pdftotext, pdffonts, pdftoppm) must be installed, because page count, page size, title, text,
 * fonts and ink are judged from the written file. Positions inside a page are instead compared
 * with arithmetic repeated in the test from font metrics and grid extents.
 */
#include "support/TestSupport.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/PrintFonts.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrinter.h"

#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPicture>
#include <QPrinter>

#include <algorithm>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// The caller owns the printer and hands out only its raw pointer, so each test declares it before
// the object that prints with it; locals die in reverse order and the printer goes last.
std::unique_ptr<QPrinter> PdfPrinter(const QString& fileName) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(fileName);
  printer->setPageSize(QPageSize(QPageSize::A4));
  return printer;
}

// A failed run is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The test goes on with whatever output there was.
QString PdfInfo(const QString& fileName) {
  ProcessResult r = RunProgram(QStringLiteral("pdfinfo"), {fileName});
  EXPECT_EQ(r.ExitCode, 0) << r.Err.constData();
  return QString::fromUtf8(r.Out);
}

// "-layout" keeps texts arranged as on the page, and the final "-" sends them to standard output
// instead of a file.
QString PdfText(const QString& fileName) {
  ProcessResult r = RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fileName, QStringLiteral("-")});
  EXPECT_EQ(r.ExitCode, 0) << r.Err.constData();
  return QString::fromUtf8(r.Out);
}

// The colon is part of the match, so a key matches only a whole field name: "Pages" finds "Pages:
// 1" and gives "1". A missing field gives an empty string, which then fails the caller's
// comparison.
QString InfoField(const QString& info, const QString& key) {
  for (const QString& line : info.split(u'\n'))
    if (line.startsWith(key + u':')) return line.mid(key.size() + 1).trimmed();
  return {};
}

// The counts come first so that the widths and heights are set on columns and rows that exist.
void FillGrid(TStringGrid& grid, int cols, int rows) {
  grid.SetColCount(cols);
  grid.SetRowCount(rows);
  for (int c = 0; c < cols; ++c) grid.SetColWidths(c, 90);
  for (int r = 0; r < rows; ++r) grid.SetRowHeights(r, 20);
}

class PrinterTest : public ::testing::Test {
 protected:
  // Runs once, before the first PrinterTest test. The plain FitPageToPaper test is outside the
  // fixture and does without it.
  static void SetUpTestSuite() { InstallFontSubstitutions(); }
  // GoogleTest builds a new fixture for each test, so each has its own folder object.
  TempFolder Tmp;
};

}  // namespace

TEST(FitPageToPaper, TableOfPrinterGeometries) {
  struct TRow {
    const char* Name;
    TPaperGeometry Paper;
    int W, H;
    TFittedPage Expected;
  };
  // One screen page here is 4760 * 96 / 600 = 762 wide and 1091 high. Content 300 x 1000 needs a
  // width of 1000 * 4760 / 6814 = 699 and stays within it; 300 x 2000 needs 1397 x 2000, more than
  // 1091 high, hence Reduced. In the tall 1200 dpi row a width of 848 would give a height of only
  // 1199, short of the 1200 asked for, so 849 x 1201 is expected.
  const TRow rows[] = {
      {"small content widened to the paper's aspect", {4760, 6814, 600, 96}, 200, 100, {200, 286, false}},
      {"wide content gets height", {4760, 6814, 600, 96}, 1000, 100, {1000, 1432, false}},
      {"tall content within one screen page", {4760, 6814, 600, 96}, 300, 1000, {699, 1001, false}},
      {"taller than a page: reduced, nothing cut", {4760, 6814, 600, 96}, 300, 2000, {1397, 2000, true}},
      {"no height: one screen page wide", {4760, 6814, 600, 96}, 100, 0, {762, 1091, false}},
      {"landscape", {6814, 4760, 600, 96}, 500, 300, {500, 349, false}},
      {"A4 at 1200 dpi, empty", {9921, 14031, 1200, 96}, 0, 0, {794, 1123, false}},
      {"A4 at 1200 dpi, tall", {9921, 14031, 1200, 96}, 300, 1200, {849, 1201, true}},
      {"300 dpi, tall", {2400, 3000, 300, 96}, 100, 1000, {800, 1000, true}},
  };
  for (const TRow& row : rows) {
    const TFittedPage got = FitPageToPaper(row.Paper, row.W, row.H);
    EXPECT_EQ(got.ContentWidth, row.Expected.ContentWidth) << row.Name;
    EXPECT_EQ(got.ContentHeight, row.Expected.ContentHeight) << row.Name;
    EXPECT_EQ(got.Reduced, row.Expected.Reduced) << row.Name;
    EXPECT_GE(got.ContentHeight, row.H) << row.Name;  // never cut
  }
  // Without a page size or resolution there is no aspect to compute, so an exception is expected
  // instead of a result.
  EXPECT_THROW(FitPageToPaper(TPaperGeometry{0, 0, 0, 96}, 10, 10), EPrinterError);
}

TEST_F(PrinterTest, OrientationGivesPaperAspectFromPageLayout) {
  auto printer = PdfPrinter(Tmp.File(QStringLiteral("o.pdf")));
  TVesmarGridPrinter p(printer.get());
  EXPECT_EQ(p.Orientation, 1);  // a new printer starts landscape
  EXPECT_GT(p.PageWidth, p.PageHeight);
  p.SetOrientation(0);
  EXPECT_LT(p.PageWidth, p.PageHeight);
  EXPECT_EQ(p.ResolutionX, printer->resolution());
  // The printable area in device pixels, already turned by the orientation; the page size must
  // come from here and not from the full sheet.
  const QRect area = printer->pageLayout().paintRectPixels(printer->resolution());
  EXPECT_EQ(p.PageWidth, area.width());
  p.SetContentSize(300, 100);
  EXPECT_EQ(p.ContentHeight, static_cast<int>(Round(double(p.ContentWidth) * p.PageHeight / p.PageWidth)));
}

TEST_F(PrinterTest, GridPrintsToPdfWithJapaneseTexts) {
  struct TRow {
    const char* Name;
    int Orientation;
    const char* PageSize;
  };
  // A4 measures 595 x 842 points and pdfinfo gives the width first, so the leading number tells
  // the orientation.
  const TRow rows[] = {{"portrait", 0, "595"}, {"landscape", 1, "842"}};
  for (const TRow& row : rows) {
    const QString file = Tmp.File(QStringLiteral("grid-%1.pdf").arg(row.Orientation));
    auto printer = PdfPrinter(file);
    TStringGrid grid;
    FillGrid(grid, 3, 3);
    grid.SetCells(0, 0, QStringLiteral("技術売上"));
    grid.SetCells(1, 0, QStringLiteral("店販売上"));
    grid.SetCells(2, 1, QStringLiteral("12,345"));
    TVesmarGridPrinter p(printer.get());
    p.Title = QStringLiteral("売上一覧表\r\n2026年12月");
    p.SetOrientation(row.Orientation);
    p.SetGrid(&grid);
    // The cells ask for a Windows font by its full-width name; the pdffonts check below expects an
    // IPA font in the file.
    p.OnDrawCell = [](TStringGrid*, QPainter&, int, int, TCellParam& param) {
      param.Font = QFont(QStringLiteral("ＭＳ Ｐゴシック"), 9);
    };
    ASSERT_TRUE(p.Print(false)) << row.Name;
    const QString info = PdfInfo(file);
    EXPECT_EQ(InfoField(info, QStringLiteral("Pages")), QStringLiteral("1")) << row.Name;
    EXPECT_TRUE(InfoField(info, QStringLiteral("Page size")).startsWith(QLatin1String(row.PageSize)))
        << row.Name << " " << InfoField(info, QStringLiteral("Page size")).toStdString();
    EXPECT_TRUE(InfoField(info, QStringLiteral("Title")).contains(QStringLiteral("売上一覧表"))) << row.Name;
    const QString text = PdfText(file);
    for (const char* want : {"売上一覧表", "2026年12月", "技術売上", "店販売上", "12,345"})
      EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << row.Name << " lacks " << want << "\n" << text.toStdString();
    ProcessResult fonts = RunProgram(QStringLiteral("pdffonts"), {file});
    EXPECT_TRUE(fonts.Out.contains("IPA")) << fonts.Out.constData();
  }
}

TEST_F(PrinterTest, TallGridIsPrintedWholeNotCut) {
  const QString file = Tmp.File(QStringLiteral("tall.pdf"));
  auto printer = PdfPrinter(file);
  TStringGrid grid;
  // 150 rows of 20 make at least 3000 pixels, while an A4 portrait page at 96 dpi is about 1123
  // high, so the page has to be reduced.
  FillGrid(grid, 2, 150);
  for (int r = 0; r < 150; ++r) grid.SetCells(0, r, QStringLiteral("行%1").arg(r + 1));
  TVesmarGridPrinter p(printer.get());
  p.SetOrientation(0);
  p.SetGrid(&grid);
  // Reduced and ContentHeight are read before Print: setting the grid has already fitted the page.
  EXPECT_TRUE(p.Reduced);
  int w = 0, h = 0;
  GetGridExtent(&grid, w, h);
  EXPECT_GE(p.ContentHeight, h + p.TitleHeight);
  ASSERT_TRUE(p.Print(false));
  // The last row is the first to be lost if the bottom were cut.
  EXPECT_TRUE(PdfText(file).contains(QStringLiteral("行150")));
}

TEST_F(PrinterTest, ListModeGeometryFooterAndPages) {
  const QString file = Tmp.File(QStringLiteral("list.pdf"));
  auto printer = PdfPrinter(file);
  TStringGrid a, b, c;
  FillGrid(a, 2, 2);
  FillGrid(b, 3, 4);
  FillGrid(c, 1, 1);
  a.SetCells(0, 0, QStringLiteral("一つ目"));
  TVesmarGridPrinter p(printer.get());
  p.Title = QStringLiteral("一覧");
  p.SetOrientation(0);
  p.MarginTop = 60;  // larger than a text line: the footer must still be drawn
  p.MarginBottom = 40;  // room for the footer line
  int drawnX = -1, drawnY = -1;
  p.AddGrid(QStringLiteral("表Ａ\r\n二行目"), &a);
  // The callback receives the position just below its grid, at the left edge. It writes to locals
  // of this test, which must live until PrintPage has run.
  p.AddGrid(QString(), &b, {}, [&](TGridParam*, QPainter&, int& x, int& y) {
    drawnX = x;
    drawnY = y;
  });
  p.AddGrid(QString(), &c);
  // Sizing follows the last AddGrid, as the page must hold all three grids and the footer.
  p.AutoSize(0);
  p.FooterText = QStringLiteral("以上");
  p.BeginPrint();
  p.PrintPage();
  // Captions are measured in the title font without bold; a different font here would shift each
  // expected position below.
  QFont captionFont = ScreenPixelFont(p.TitleFont);
  captionFont.setBold(false);
  const int lineH = QFontMetrics(captionFont).height();
  int aw, ah, bw, bh, cw, ch;
  GetGridExtent(&a, aw, ah);
  GetGridExtent(&b, bw, bh);
  GetGridExtent(&c, cw, ch);
  const int top = 60 + 48;
  // Each grid takes its caption lines, one empty line, its own height and a gap of 24. Grids b and
  // c have no caption but still get the empty line.
  const int afterA = top + 3 * lineH + ah + 24;  // two caption lines, one empty line
  EXPECT_EQ(drawnX, 0);
  EXPECT_EQ(drawnY, afterA + lineH + bh);
  const int bottom = afterA + lineH + bh + 24 + lineH + ch + 24;
  EXPECT_EQ(p.GridsRect, MakeRect(0, top, std::max({aw, bw, cw}), bottom));
  EXPECT_EQ(p.FooterRect(lineH), MakeRect(0, bottom, p.ContentWidth, bottom + lineH));
  EXPECT_LE(bottom + lineH, p.ContentHeight);
  p.NewPage();
  // The second page gets its own list: reset, add, size, paint, all before EndPrint closes the
  // document.
  p.ResetLayout();
  p.AddGrid(QStringLiteral("二頁目"), &c);
  p.AutoSize(0);
  p.PrintPage();
  p.EndPrint();
  EXPECT_EQ(InfoField(PdfInfo(file), QStringLiteral("Pages")), QStringLiteral("2"));
  const QString text = PdfText(file);
  for (const char* want : {"表Ａ", "二行目", "一つ目", "以上", "二頁目"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();
}

TEST_F(PrinterTest, FailedPrintRaises) {
  // The folder does not exist, so the output file cannot be opened; Print must raise and not
  // merely return false.
  auto printer = PdfPrinter(QStringLiteral("/nonexistent-folder/x/out.pdf"));
  TVesmarGridPrinter p(printer.get());
  TStringGrid grid;
  FillGrid(grid, 1, 1);
  p.SetGrid(&grid);
  EXPECT_THROW(p.Print(false), EPrinterError);
}

TEST_F(PrinterTest, PreviewSavesTheFormatItsNameSaysAndPrints) {
  TStringGrid grid;
  FillGrid(grid, 2, 2);
  grid.SetCells(0, 0, QStringLiteral("見本"));
  // Supplies only the page geometry; the pages are saved and printed elsewhere.
  auto unused = PdfPrinter(Tmp.File(QStringLiteral("unused.pdf")));
  TVesmarGridPrinter p(unused.get());
  p.SetOrientation(0);
  p.Title = QStringLiteral("見出し");
  p.SetGrid(&grid);
  p.Render();
  TFormPreview form;
  // The callback paints the page anew through p, which is declared before the form and so outlives
  // it.
  form.SetMetafile(p.Metafile, [&p](QPainter& canvas) {
    canvas.setFont(ScreenPixelFont(QFont()));
    p.DrawPage(canvas);
  });
  EXPECT_EQ(form.windowTitle(), QStringLiteral("印刷プレビュー"));
  struct TRow {
    const char* Suffix;
    const char* Format;
  };
  for (const TRow& row : {TRow{"png", "png"}, TRow{"bmp", "bmp"}, TRow{"jpg", "jpeg"}}) {
    const QString file = Tmp.File(QStringLiteral("page.") + QLatin1String(row.Suffix));
    // Stands in for the file dialog. It refers to this round's file, so it is set again before
    // each click.
    form.AskSaveFileName = [&](const QString&) { return file; };
    form.ButtonSaveClick();
    QImageReader reader(file);
    // The suffix is ignored and the bytes decide, so a PNG saved under the name page.jpg would
    // fail.
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), QByteArray(row.Format)) << row.Suffix;
    EXPECT_EQ(reader.size(), QSize(p.ContentWidth, p.ContentHeight)) << row.Suffix;
  }
  const QString pdf = Tmp.File(QStringLiteral("page.pdf"));
  form.SavePictureToFile(pdf);
  EXPECT_EQ(InfoField(PdfInfo(pdf), QStringLiteral("Pages")), QStringLiteral("1"));
  EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("見本")));
  EXPECT_THROW(form.SavePictureToFile(Tmp.File(QStringLiteral("page.xyz"))), EInOutError);

  // Printing from the preview prints the same page under the preview's job title.
  const QString printed = Tmp.File(QStringLiteral("from-preview.pdf"));
  auto printer = PdfPrinter(printed);
  form.SetPrinter(printer.get());
  bool asked = false;
  // The assignment's value is returned, so the dialog counts as accepted and is noted as shown.
  form.AskPrintDialog = [&](QPrinter&) { return asked = true; };
  form.ButtonPrintClick();
  EXPECT_TRUE(asked);
  const QString info = PdfInfo(printed);
  EXPECT_EQ(InfoField(info, QStringLiteral("Title")), QStringLiteral("印刷プレビュー"));
  EXPECT_TRUE(PdfText(printed).contains(QStringLiteral("見出し")));
}

// A preview holding only its picture (the receipt's, when no receipt printer answers) prints
// that picture over the paper's printable area: its right half on the right half of the page,
// however fine the printer's resolution.
TEST_F(PrinterTest, APictureOnlyPreviewPrintsAtThePaperSize) {
  QPicture picture;
  {
    // The inner block ends the painter, which completes the recording before the picture is used.
    QPainter p(&picture);
    p.fillRect(QRect(0, 0, 200, 100), Qt::white);
    p.fillRect(QRect(100, 0, 100, 100), Qt::black);
  }
  TFormPreview form;
  form.SetMetafile(picture);
  const QString printed = Tmp.File(QStringLiteral("picture.pdf"));
  auto printer = PdfPrinter(printed);
  form.SetPrinter(printer.get());
  form.AskPrintDialog = [](QPrinter&) { return true; };
  form.ButtonPrintClick();
  const QString base = Tmp.File(QStringLiteral("picture"));
  // At 20 dpi an A4 page is only about 165 pixels wide, enough to find the halves. "-singlefile"
  // leaves out the page number, so the image is exactly base plus ".png".
  ASSERT_EQ(RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-gray"),
                                                    QStringLiteral("-singlefile"), QStringLiteral("-png"), printed, base})
                .ExitCode,
            0);
  const QImage page(base + QStringLiteral(".png"));
  ASSERT_FALSE(page.isNull());
  // The limits start reversed; right stays -1 when no dark pixel is found.
  int left = page.width(), right = -1;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 64) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, 0) << "nothing of the picture's black half is on the page";
  // The tolerances leave room for the page margins and the coarse pixels. A picture drawn at one
  // device pixel per unit would fail both checks: at 1200 dpi its 200 units span a sixth of an
  // inch.
  EXPECT_NEAR(static_cast<double>(left) / page.width(), 0.5, 0.08);
  EXPECT_GT(static_cast<double>(right) / page.width(), 0.85);
}
