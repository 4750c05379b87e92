// The barcode image: rendered symbols read back by zbarimg, the 2-of-5 and postal codes
// compared with zint's symbols, and the layout and property rules of the control.
#include "ui/barcode/BarImage.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// One symbol to draw and what the reader must say about it. Start and Stop matter to NW-7, and
// Start also picks the code set of CODE128; the other rows just fill them with A.
struct RenderRow {
  const char* Name;
  TBarTypes Type;
  QString Code;
  bool CD;
  QChar Start, Stop;
  QString Expected;  // a line of zbarimg's output, "TYPE:data"
};

// Draws the row with wide margins and large bars, so that the reader has quiet zones and whole
// pixels to work with. Match is set before the picture kind, because a vector kind is not taken
// without it, and the code comes last, so the drawing that BarDisped reports on has every setting
// in place. The check is an EXPECT since an ASSERT cannot stand in a function that returns a
// value.
QImage Render(const RenderRow& r, TBarPictures picture = pbarBMP) {
  TBarImage image;
  image.SetMatch(true);
  image.SetScale(3);
  image.SetElementRatio(30);
  image.SetBarSpaceLeft(40);
  image.SetBarSpaceRight(40);
  image.SetBarSpaceUp(20);
  image.SetBarSpaceDown(20);
  image.SetBarHeight(120);
  image.SetBarType(r.Type);
  image.SetCD(r.CD);
  image.SetStartChar(r.Start);
  image.SetStopChar(r.Stop);
  image.SetBarPicture(picture);
  image.SetCode(r.Code);
  EXPECT_TRUE(image.BarDisped()) << r.Name;
  return image.PictureImage().convertToFormat(QImage::Format_RGB32);
}

// Passes the image through a PNG file, as zbarimg reads files. The options turn on every symbology
// and accept interleaved 2-of-5 from two digits. A symbol that is not recognised gives an empty
// string, which then fails the caller's comparison.
QString ZbarRead(const TempFolder& tmp, const QImage& image, const QString& name) {
  const QString file = tmp.File(name + QStringLiteral(".png"));
  EXPECT_TRUE(image.save(file));
  const ProcessResult r = RunProgram(
      QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--set"), QStringLiteral("*.enable=1"),
                                  QStringLiteral("--set"), QStringLiteral("i25.min-length=2"), file});
  return QString::fromUtf8(r.Out).trimmed();
}

TEST(BarImageRendering, ZbarimgReadsWhatWasDrawn) {
  ASSERT_TRUE(HasProgram(QStringLiteral("zbarimg"))) << "scripts/setup.sh installs zbar-tools";
  TempFolder tmp;
  const QChar A = u'A', B = u'B', C = u'C', D = u'D';
  // Where a check digit is added, the expected text includes it. For 490123456789 the digits in
  // odd places sum to 24 and those in even places to 34; 24 + 3 * 34 = 126, so 4 brings it to the
  // next ten. For CODE39 "ABC" the values 10 + 11 + 12 = 33 stand for X. The <CODEB>, <SHIFT> and
  // <12> marks in CODE128 codes steer the encoder and do not show up as text in the result.
  const std::vector<RenderRow> rows = {
      {"jan13", cbarJAN, "490123456789", false, A, A, "EAN-13:4901234567894"},
      {"jan13 store code", cbarJAN, "210000001234", false, A, A, "EAN-13:2100000012343"},
      {"jan8", cbarJAN, "4901234", false, A, A, "EAN-8:49012347"},
      {"upc-a", cbarUPC, "03600029145", false, A, A, "UPC-A:036000291452"},
      {"upc-e", cbarUPC, "0123456", false, A, A, "UPC-E:01234565"},
      {"code39", cbarCODE39, "VESMAR-39 $/+%.", false, A, A, "CODE-39:VESMAR-39 $/+%."},
      {"code39 check", cbarCODE39, "ABC", true, A, A, "CODE-39:ABCX"},
      {"nw7", cbarNW7, "0123456789-$:/.+", false, A, B, "Codabar:A0123456789-$:/.+B"},
      {"nw7 check", cbarNW7, "123", true, C, D, "Codabar:C1235D"},
      {"itf", cbarITF, "1234567890", false, A, A, "I2/5:1234567890"},
      {"itf check", cbarITF, "12345", true, A, A, "I2/5:123457"},
      {"code128 B", cbarCODE128, "Vesmar 128", false, B, A, "CODE-128:Vesmar 128"},
      {"code128 C", cbarCODE128, "<12><34><56>", false, C, A, "CODE-128:123456"},
      {"code128 A", cbarCODE128, "ABC<CODEB>def", false, A, A, "CODE-128:ABCdef"},
      {"code128 shift", cbarCODE128, "AB<SHIFT>cD", false, A, A, "CODE-128:ABcD"},
      {"code93", cbarCODE93, "TEST93", false, A, A, "CODE-93:TEST93"},
      {"code93 all", cbarCODE93, "VESMAR-93 .$/+%", false, A, A, "CODE-93:VESMAR-93 .$/+%"},
  };
  for (const RenderRow& r : rows) {
    SCOPED_TRACE(r.Name);
    // The row's name becomes the file name, with underscores for spaces, so images kept after a
    // run can be matched to their rows.
    EXPECT_EQ(ZbarRead(tmp, Render(r), QString::fromLatin1(r.Name).replace(u' ', u'_')).toStdString(),
              r.Expected.toStdString());
  }
  // The vector picture gives the same symbol.
  const RenderRow jan = rows.front();
  EXPECT_EQ(ZbarRead(tmp, Render(jan, pbarEMF), QStringLiteral("jan_vector")).toStdString(),
            jan.Expected.toStdString());
}

// ---- zint ----------------------------------------------------------------------------

// Runs of alternating bars and spaces as "n"/"w" (narrow/wide), from a module string.
QString RunClasses(const QString& modules) {
  // Each run of equal modules becomes one letter: "1101" has runs of 2, 1 and 1 and gives "wnn".
  // Because any run above one module counts as wide, the two encoders may use different wide
  // widths and still compare equal.
  QString out;
  for (int i = 0; i < modules.size();) {
    int j = i;
    while (j < modules.size() && modules.at(j) == modules.at(i)) ++j;
    out += j - i > 1 ? u'w' : u'n';
    i = j;
  }
  return out;
}

// The counterpart of RunClasses for our own pattern, which has one character per element instead
// of one per module: '2' and above is wide, anything lower narrow.
QString PatternClasses(const QString& pattern) {
  QString out;
  for (QChar c : pattern) out += c >= u'2' ? u'w' : u'n';
  return out;
}

// zint --dump: one line of hexadecimal module bits per row (the last nibble padded).
QStringList ZintRows(const QString& type, const QString& data) {
  const ProcessResult r =
      RunProgram(QStringLiteral("zint"),
                 {QStringLiteral("-b"), type, QStringLiteral("-d"), data, QStringLiteral("--dump")});
  EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  QStringList rows;
  for (const QString& line : QString::fromLatin1(r.Out).split(u'\n', Qt::SkipEmptyParts)) {
    // Each hexadecimal digit gives four modules, highest bit first, so D becomes 1101. The zeros
    // at the end of a row are then cut off, since padding would add a space to RunClasses that the
    // symbol does not have. Rows of one symbol can therefore differ in length.
    QString bits;
    const QString hex = QString(line).remove(u' ');
    for (QChar c : hex) {
      const int v = QString(c).toInt(nullptr, 16);
      for (int b = 3; b >= 0; --b) bits += (v >> b) & 1 ? u'1' : u'0';
    }
    while (bits.endsWith(u'0')) bits.chop(1);
    rows << bits;
  }
  return rows;
}

TEST(BarImageRendering, TwoOfFiveCodesMatchZint) {
  ASSERT_TRUE(HasProgram(QStringLiteral("zint"))) << "scripts/setup.sh installs zint";
  struct Row {
    const char* Name;
    TBarTypes Type;
    const char* ZintType;
    QString Code;
    bool CD;
  };
  // zint is given the digits with our check digit, so both encode the same digits.
  const std::vector<Row> rows = {
      {"ctf", cbarCTF, "C25IND", "0123456789", false},
      {"ctf check", cbarCTF, "C25IND", "98765", true},
      {"iata", cbarIATA, "C25IATA", "0123456789", false},
      {"matrix", cbarMATRIX, "C25STANDARD", "0123456789", false},
      {"matrix check", cbarMATRIX, "C25STANDARD", "4711", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TBarSource bar{r.Code, r.CD};
    // EncodeBar has to run before ZintRows is called, because the SymbolText handed to zint is
    // read from the same bar afterwards.
    QString pattern = EncodeBar(r.Type, bar);
    ASSERT_FALSE(pattern.isEmpty());
    const QStringList zint = ZintRows(QString::fromLatin1(r.ZintType), bar.SymbolText);
    // An ASSERT, since front() on an empty list below would end the program.
    ASSERT_EQ(zint.size(), 1);
    EXPECT_EQ(PatternClasses(pattern).toStdString(), RunClasses(zint.front()).toStdString());
  }
}

TEST(BarImageRendering, CustomerBarcodeMatchesZint) {
  ASSERT_TRUE(HasProgram(QStringLiteral("zint"))) << "scripts/setup.sh installs zint";
  for (const QString& code : {QStringLiteral("15400233-16-4-205"), QStringLiteral("1060032"),
                              QStringLiteral("2630023-5-2-1KA"), QStringLiteral("12345678901234567890")}) {
    SCOPED_TRACE(code.toStdString());
    TBarSource bar{code};
    const QString pattern = EncodeCustomer(bar);
    QString ours;
    // The zeros in the pattern are the gaps between bars; without them one digit per bar is left,
    // the form in which zint's rows are put together below.
    for (QChar c : pattern)
      if (c != u'0') ours += c;
    const QStringList rows = ZintRows(QStringLiteral("JAPANPOST"), code);
    ASSERT_EQ(rows.size(), 3);
    QString theirs;
    for (int col = 0; col < rows.at(1).size(); ++col) {
      // A column beyond the end of a trimmed row counts as empty, which is what the cut zeros
      // meant.
      auto bit = [&](int row) { return col < rows.at(row).size() && rows.at(row).at(col) == u'1'; };
      if (!bit(1)) continue;
      // The middle row is present in every bar and is worth 2. With the upper part added it is 6,
      // with the lower part 3, with both 7.
      theirs += QChar(u'0' + (bit(0) ? 4 : 0) + 2 + (bit(2) ? 1 : 0));
    }
    // The four codes differ in length, yet each must fill the same 67 bars: 2 to start, 21
    // characters of 3 and 2 to stop.
    EXPECT_EQ(ours.size(), 67);
    EXPECT_EQ(ours.toStdString(), theirs.toStdString());
  }
}

// ---- layout and properties ------------------------------------------------------------

// Columns of the picture's middle row that hold a bar colour pixel.
QString DarkColumns(const QImage& image, int y) {
  QString out;
  for (int x = 0; x < image.width(); ++x) out += qGray(image.pixel(x, y)) < 128 ? u'1' : u'0';
  return out;
}

TEST(BarImage, NewControlDrawsJanOf96Modules) {
  TBarImage image;
  EXPECT_EQ(image.width(), 105);
  EXPECT_EQ(image.height(), 105);
  image.SetCode(QStringLiteral("490123456789"));
  EXPECT_TRUE(image.BarDisped());
  EXPECT_EQ(image.SymbolText(), QStringLiteral("4901234567894"));
  const int textWidth = QFontMetrics(image.BarFont()).horizontalAdvance(image.SymbolText());
  // The width is tested as a range because the text under the bars can widen the symbol, and its
  // width depends on the font of the machine.
  EXPECT_GE(image.BarWidth(), 96);
  EXPECT_LE(image.BarWidth(), std::max(96, textWidth + 12));
  EXPECT_EQ(image.PictureKind(), TBarImage::pkBitmap);
  EXPECT_EQ(image.PictureSize(), QSize(105, 105));  // without Match the bitmap keeps its size
}

TEST(BarImage, BarsArePaintedModuleByModule) {
  TBarImage image;
  image.SetMatch(true);
  // Without the text the width is exactly the modules times the scale, 96 * 2 = 192.
  image.SetSymbolDisp(false);
  image.SetBarSpaceLeft(5);
  image.SetBarSpaceRight(5);
  image.SetScale(2);
  image.SetCode(QStringLiteral("490123456789"));
  ASSERT_TRUE(image.BarDisped());
  EXPECT_EQ(image.BarWidth(), 192);
  EXPECT_EQ(image.size(), QSize(5 + 192 + 5, 105));
  TBarSource bar{QStringLiteral("490123456789")};
  // Builds the whole row pixel by pixel: 5 light columns, each module twice, 5 light columns, 202
  // in all. A bar shifted by a single pixel makes the strings differ.
  QString expected = QString(5, u'0');
  for (QChar c : EncodeJAN(bar)) expected += QString(2, c);
  expected += QString(5, u'0');
  EXPECT_EQ(DarkColumns(image.Bitmap(), 50).toStdString(), expected.toStdString());
}

TEST(BarImage, WideElementsFollowTheElementRatio) {
  struct Row {
    int Scale, Ratio, Wide;
  };
  // The ratio is in tenths, so a wide element is Scale * Ratio / 10 pixels: 1 * 25 gives 2.5,
  // drawn as 2, and 2 * 25 gives 5. The code "0" is framed by a start and a stop character, hence
  // three characters; the first row comes to 3 * (7 + 6) = 39 pixels and the second to 3 * (14 +
  // 15) = 87.
  for (const Row& r : {Row{1, 25, 2}, Row{2, 25, 5}, Row{1, 30, 3}, Row{3, 20, 6}}) {
    TBarImage image;
    image.SetMatch(true);
    image.SetSymbolDisp(false);
    image.SetBarSpaceLeft(0);
    image.SetBarSpaceRight(0);
    image.SetBarType(cbarCODE39);
    image.SetScale(r.Scale);
    image.SetElementRatio(r.Ratio);
    image.SetCode(QStringLiteral("0"));
    // Three characters of 6 narrow and 3 wide elements, each with a narrow gap.
    EXPECT_EQ(image.BarWidth(), 3 * (7 * r.Scale + 3 * r.Wide)) << r.Scale << "/" << r.Ratio;
  }
}

TEST(BarImage, PropertyWritesAreClampedAndLinked) {
  TBarImage image;
  image.SetStartChar(u'E');
  EXPECT_EQ(image.StartChar(), u'A');
  image.SetStopChar(u'C');
  EXPECT_EQ(image.StopChar(), u'C');
  image.SetBarSpaceLeft(-5);
  EXPECT_EQ(image.BarSpaceLeft(), 0);
  // Values outside the range move to its nearest end instead of being refused: 0 to 1 and 11 to 10
  // for the scale, 40 to 30 for the ratio.
  image.SetScale(0);
  EXPECT_EQ(image.Scale(), 1);
  image.SetScale(11);
  EXPECT_EQ(image.Scale(), 10);
  image.SetElementRatio(40);
  EXPECT_EQ(image.ElementRatio(), 30);

  image.SetBarPicture(pbarEMF);
  EXPECT_EQ(image.BarPicture(), pbarBMP);  // Match is off
  image.SetMatch(true);
  image.SetBarPicture(pbarEMF);
  EXPECT_EQ(image.BarPicture(), pbarEMF);
  // Transparent and Match exclude each other, and turning on either one turns off the other.
  // Losing Match also takes the picture kind back to the bitmap, as a vector kind depends on it.
  image.SetTransparent(true);
  EXPECT_FALSE(image.Match());
  EXPECT_EQ(image.BarPicture(), pbarBMP);
  image.SetMatch(true);
  EXPECT_FALSE(image.Transparent());
}

TEST(BarImage, RefusedCodeKeepsOrClearsThePicture) {
  TBarImage image;
  image.SetCode(QStringLiteral("490123456789"));
  ASSERT_TRUE(image.BarDisped());
  const QImage before = image.Bitmap();
  // The X is no digit, so JAN refuses the code. ClearOption is still off, so the last good picture
  // stays although BarDisped is false.
  image.SetCode(QStringLiteral("49012345678X"));
  EXPECT_FALSE(image.BarDisped());
  EXPECT_EQ(image.Bitmap(), before);
  image.SetClearOption(true);  // turned on after a failed drawing: empties at once
  EXPECT_EQ(image.PictureKind(), TBarImage::pkEmpty);
  image.SetCode(QStringLiteral("490123456789"));
  EXPECT_TRUE(image.BarDisped());
  // Refused because JAN takes 12 digits here and works out the thirteenth itself. With ClearOption
  // on, the picture is emptied by the failed drawing.
  image.SetCode(QStringLiteral("4901234567894"));
  EXPECT_EQ(image.PictureKind(), TBarImage::pkEmpty);
}

TEST(BarImage, DebugModeOnlyEncodes) {
  TBarImage image;
  image.SetBarDebug(true);
  image.SetClearOption(true);
  image.SetCode(QStringLiteral("490123456789"));
  EXPECT_TRUE(image.BarDisped());
  // No drawing took place, so there is no width, although BarDisped is true: in this mode it tells
  // whether the code could be encoded.
  EXPECT_EQ(image.BarWidth(), 0);
  image.SetCode(QStringLiteral("bad"));
  EXPECT_FALSE(image.BarDisped());
  EXPECT_NE(image.PictureKind(), TBarImage::pkEmpty);  // never cleared in debug mode
}

TEST(BarImage, TallTextRaisesBarHeightAndFrameIsLimited) {
  TBarImage image;
  QFont big = image.BarFont();
  big.setPixelSize(40);
  image.SetBarFont(big);
  image.SetBarHeight(20);
  image.SetCode(QStringLiteral("490123456789"));
  const int th = QFontMetrics(big).height();
  // The bar height of 20 is too small for the 40-pixel font, so the control raises its own
  // property to the text height plus 6.
  EXPECT_EQ(image.BarHeight(), th + 6);

  TBarImage framed;
  framed.SetMatch(true);
  framed.SetSymbolDisp(false);
  framed.SetBarHeight(20);
  framed.SetBarFrame(100);
  framed.SetCode(QStringLiteral("490123456789"));
  // The 100 asked for is cut to 9, which covers columns 0 to 8. That is why column 9 is the first
  // light one in the pixel tests below.
  EXPECT_EQ(framed.BarFrame(), 9);
  // The frame is drawn in the bar colour round the whole drawing.
  EXPECT_LT(qGray(framed.Bitmap().pixel(0, 10)), 128);
  EXPECT_LT(qGray(framed.Bitmap().pixel(framed.width() - 1, 10)), 128);
  EXPECT_LT(qGray(framed.Bitmap().pixel(3, 0)), 128);
  EXPECT_GT(qGray(framed.Bitmap().pixel(9, 10)), 128);  // inside the frame, the quiet zone
}

TEST(BarImage, ItfFrameIsTheBearerBoxRoundTheBars) {
  TBarImage image;
  image.SetMatch(true);
  image.SetBarSpaceUp(20);
  image.SetBarSpaceDown(20);
  image.SetBarType(cbarITF);
  // With ITF the frame starts at the bars instead of the edge of the picture. The space above is
  // 20, so row 10 lies outside the box and row 30 beside the bars. The top strip covers rows 20 to
  // 22: row 21 is dark and row 24 light again. Column 5 is clear of the side strip, which takes
  // columns 0 to 2.
  image.SetBarFrame(3);
  image.SetCode(QStringLiteral("123456"));
  ASSERT_TRUE(image.BarDisped());
  EXPECT_EQ(image.BarFrame(), 3);
  const QImage& bmp = image.Bitmap();
  EXPECT_GT(qGray(bmp.pixel(1, 10)), 128);  // above the bars: no frame
  EXPECT_LT(qGray(bmp.pixel(1, 30)), 128);  // beside the bars, in the quiet zone
  EXPECT_LT(qGray(bmp.pixel(5, 21)), 128);  // the top strip starts at the bars' top
  EXPECT_GT(qGray(bmp.pixel(5, 24)), 128);
}

TEST(BarImage, CommentsAndBackColour) {
  TBarImage image;
  image.SetMatch(true);
  image.SetBarSpaceUp(20);
  image.SetBarSpaceDown(20);
  image.SetBackColor(clYellow);
  image.SetCommentUp(QStringLiteral("上"));
  image.SetCommentDownLoc(locRight);
  image.SetCommentDown(QStringLiteral("下"));
  image.SetCode(QStringLiteral("490123456789"));
  ASSERT_TRUE(image.BarDisped());
  const QImage& bmp = image.Bitmap();
  EXPECT_EQ(bmp.pixel(bmp.width() / 2, 2), qRgb(255, 255, 0));
  // The right and lower limits are excluded, so the picture's width and height can be passed
  // without reading past its edge.
  auto darkIn = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (qGray(bmp.pixel(x, y)) < 128) return true;
    return false;
  };
  EXPECT_TRUE(darkIn(0, 0, 30, 20));                                                    // comment up, left
  EXPECT_TRUE(darkIn(bmp.width() - 30, bmp.height() - 20, bmp.width(), bmp.height()));  // down, right
  // The lower left corner must be empty, or a comment drawn at the left as well would go
  // unnoticed.
  EXPECT_FALSE(darkIn(0, bmp.height() - 20, 30, bmp.height()));
}

TEST(BarImage, CustomerCodeHeightFollowsScale) {
  TBarImage image;
  image.SetMatch(true);
  image.SetSymbolDisp(false);
  image.SetBarType(cbarCUSTOMER);
  image.SetScale(2);
  image.SetCode(QStringLiteral("1060032"));
  ASSERT_TRUE(image.BarDisped());
  // The height comes from the scale, 6 pixels for each unit. The width is 67 bars with a gap each,
  // 134 columns, times 2.
  EXPECT_EQ(image.BarHeight(), 12);
  EXPECT_EQ(image.BarWidth(), 134 * 2);
  // The start code's long bar at column 2: pixels 2..3 from the quiet zone, all three rows.
  const QImage& bmp = image.Bitmap();
  // The 10 is the left quiet zone of a new control. Rows 0, 5 and 11 touch the top, middle and
  // bottom of the 12-pixel bar.
  for (int y : {0, 5, 11}) EXPECT_LT(qGray(bmp.pixel(10 + 2, y)), 128) << y;
  // Its descender at column 4 leaves the top row empty.
  EXPECT_GT(qGray(bmp.pixel(10 + 6, 1)), 128);
  EXPECT_LT(qGray(bmp.pixel(10 + 6, 9)), 128);
}

TEST(BarImage, MetafileIsOneLargerThanTheControl) {
  TBarImage image;
  image.SetMatch(true);
  image.SetBarPicture(pbarWMF);
  image.SetCode(QStringLiteral("4901234"));
  ASSERT_TRUE(image.BarDisped());
  EXPECT_EQ(image.PictureKind(), TBarImage::pkMetafile);
  EXPECT_EQ(image.PictureSize(), image.size() + QSize(1, 1));
  image.CopyToClipboard();
  // The clipboard owns this object, so the test must not delete it, and the pointer is good only
  // until the clipboard changes.
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->hasImage());
  EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), image.PictureSize());
#ifdef VESMAR_HAVE_QT_SVG
  const QByteArray svg = data->data(QStringLiteral("image/svg+xml"));
  // Finding both the opening and the closing tag shows that the drawing was finished before its
  // bytes were copied.
  EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
  EXPECT_TRUE(svg.contains("</svg>"));
#else
  EXPECT_FALSE(data->hasFormat(QStringLiteral("image/svg+xml")));
#endif
}

TEST(BarImage, EventsAroundEachDrawing) {
  TBarImage image;
  QStringList calls;
  // Both handlers are set before the first code, so the list holds every drawing. The second one
  // reads BarDisped, which must already have the result of that drawing when it is called.
  image.OnPaintBar = [&](TBarImage* sender) {
    EXPECT_EQ(sender, &image);
    calls << QStringLiteral("paint");
  };
  image.OnPaintedBar = [&](TBarImage*) {
    calls << QStringLiteral("painted:") + (image.BarDisped() ? u'1' : u'0');
  };
  image.SetCode(QStringLiteral("490123456789"));
  image.SetBarEnabled(false);
  image.SetCode(QStringLiteral("4901234"));  // painting off: nothing
  image.SetBarEnabled(true);                 // back on: redrawn
  EXPECT_EQ(calls.join(u','), QStringLiteral("paint,painted:1,paint,painted:1"));
  // The code given while painting was off has been kept and is the one drawn on turning it back
  // on: 4901234 with its check digit 7.
  EXPECT_EQ(image.SymbolText(), QStringLiteral("49012347"));
}

TEST(BarImage, ClipboardPasteAndCopy) {
  QClipboard* clipboard = QApplication::clipboard();
  TBarImage image;
  // CODE39 is used since it takes letters, which the default JAN would refuse.
  image.SetBarType(cbarCODE39);
  clipboard->setText(QStringLiteral("ABC\r\nDEF"));
  image.PasteFromClipboard();
  // The paste ends at the first line break; a code is a single line.
  EXPECT_EQ(image.Code(), QStringLiteral("ABC"));
  EXPECT_TRUE(image.BarDisped());
  clipboard->setText(QString(300, u'X'));
  image.PasteFromClipboard();
  // Longer text is cut to 256 characters, not rejected.
  EXPECT_EQ(image.Code().size(), 256);

  image.SetCode(QStringLiteral("VESMAR"));
  image.CopyToClipboard();
  const QImage copied = clipboard->image();
  EXPECT_EQ(copied.size(), image.Bitmap().size());
}

TEST(BarImage, UpcConversionsOfTheControl) {
  TBarImage image;
  image.SetBarType(cbarUPC);
  // The product number 00006 has four zeros before a digit from 5 to 9, so it shrinks to that
  // digit: 0, 12345 and 6 make 0123456. The way back puts the zeros in again.
  image.SetCode(QStringLiteral("01234500006"));
  image.ConvertToUPCE();
  EXPECT_EQ(image.Code(), QStringLiteral("0123456"));
  EXPECT_TRUE(image.BarDisped());
  image.ConvertToUPCA();
  EXPECT_EQ(image.Code(), QStringLiteral("01234500006"));

  image.SetCode(QStringLiteral("01234567890"));  // cannot be zero-suppressed
  // Makes sure the code was drawn at first, so that the false further down comes from the failed
  // conversion. That conversion leaves the code itself as it was.
  ASSERT_TRUE(image.BarDisped());
  image.ConvertToUPCE();
  EXPECT_EQ(image.Code(), QStringLiteral("01234567890"));
  EXPECT_FALSE(image.BarDisped());
}

}  // namespace
