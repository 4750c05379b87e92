// Design files: the writer against the known form of a page with one text item, round trips,
// what reading refuses, and the millimetre values through pixels.
#include "DesignFixture.h"

#include "mail/design/XvVCLUtils.h"
#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"

#include <QMenu>
#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// Each line gets its own CR LF, the last one too, so an expected text built here ends with a line
// break just as the written design does.
QString Lines(std::initializer_list<const char*> lines) {
  QString out;
  for (const char* l : lines) out += QString::fromUtf8(l) + QStringLiteral("\r\n");
  return out;
}

// SetMM takes a 1-based index: 1 is the left and 2 the top, in 1/100 mm. The item gets the page as
// its parent and is not deleted here, so the returned pointer is good while the page lives.
TXvDrawTextItem* AddText(TXvDrawPanel& page, const QString& text, int mmLeft = 500, int mmTop = 500) {
  auto* item = new TXvDrawTextItem(&page);
  item->SetText(text);
  item->SetMM(1, mmLeft);
  item->SetMM(2, mmTop);
  return item;
}

QImage Checker(int w, int h) {
  QImage image(w, h, QImage::Format_RGB888);
  // Squares of 4 pixels, blue at the top left: (0, 0) gives 0 and is blue, (4, 0) gives 1 and is
  // red, (4, 4) gives 2 and is blue again. Swapped rows or colour channels therefore change the
  // image.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixelColor(x, y, (x / 4 + y / 4) % 2 ? Qt::red : Qt::blue);
  return image;
}

}  // namespace

TEST(DesignFile, WriterGivesTheKnownFormOfAPageWithOneTextItem) {
  auto page = NewDesignPage();
  // The editor is declared before its menu so that the menu is destroyed first and leaves its
  // parent. The other way round, the parent's destructor would delete an object that is on the
  // stack.
  QWidget editor;
  QMenu menu(&editor);
  menu.setObjectName(QStringLiteral("PopupItem"));
  // The writer builds the menu reference from this property and the object name, joined by a
  // point: FormXvDrawEditor.PopupItem.
  menu.setProperty("designOwner", QStringLiteral("FormXvDrawEditor"));
  page->SetPopupMenu(&menu);
  auto* item = new TXvDrawTextItem(page.get());
  item->SetText(QStringLiteral("Summer sale"));
  // Indexes 1 to 4 are left, top, width and height, hence i - 1 into the array. The size is set by
  // hand so that the expected text does not depend on how a font measures the words.
  for (int i = 1; i <= 4; ++i) item->SetMM(i, std::array<int, 4>{500, 500, 1587, 317}[static_cast<size_t>(i - 1)]);
  // The pixel lines follow from the millimetre lines at about 0.0378 pixels per 1/100 mm: the
  // page's 10000 gives 378 and 14800 gives 559, the item's 500 gives 19, 1587 gives 60 and 317
  // gives 12.
  const QString expected = Lines({"object TXvDrawPanel", "  Left = 24", "  Top = 32", "  Width = 378", "  Height = 559",
                                  "  MMWidth = 10000", "  MMHeight = 14800", "  ShowGrid = True", "  GridColor = clSilver",
                                  "  Orientation = dpoPortrait", "  PopupMenu = FormXvDrawEditor.PopupItem",
                                  "  Color = clWhite", "  object TXvDrawTextItem", "    Left = 19", "    Top = 19",
                                  "    Width = 60", "    Height = 12", "    MMLeft = 500", "    MMTop = 500",
                                  "    MMWidth = 1587", "    MMHeight = 317", "    Transparent = True",
                                  "    RotateAngle = 0", "    Mirror = mtNone", "    Locked = False", "    AutoSize = True",
                                  "    Text = 'Summer sale'", "    Alignment = taLeftJustify", "  end", "end"});
  // Compared as std::string so that a failure prints readable text; the same is done wherever
  // whole designs are compared.
  EXPECT_EQ(ComponentToText(*page).toStdString(), expected.toStdString());
  TempFolder tmp;
  ASSERT_TRUE(page->SaveToFile(tmp.File(QStringLiteral("a.dpd"))));
  // The expected text is plain ASCII, so its Latin-1 bytes are also its bytes in the code page of
  // the file. Saving also takes over the file name and clears the change state, which the next two
  // checks hold.
  EXPECT_EQ(ReadBytes(tmp.File(QStringLiteral("a.dpd"))), expected.toLatin1());
  EXPECT_EQ(page->FileName(), tmp.File(QStringLiteral("a.dpd")));
  EXPECT_FALSE(page->IsModified());

  // A cursor other than the arrow: its one line, right after the pixel bounds.
  item->SetItemCursor(Qt::SizeAllCursor);
  const QString withCursor = ComponentToText(*page);
  // One match in the whole text means that the page, which has no cursor set, writes no such line
  // of its own.
  EXPECT_EQ(withCursor.count(QStringLiteral("Cursor = ")), 1);
  EXPECT_TRUE(withCursor.contains(QStringLiteral("    Height = 12\r\n    Cursor = crSizeAll\r\n    MMLeft = 500\r\n")))
      << withCursor.toStdString();
}

TEST(DesignFile, StringValues) {
  struct TRow {
    const char* Name;
    QString Text;
    QString Written;
  };
  // 72 characters in all: 30, the two of the line break, and 40. The first 64 take in 32 of the
  // b's (30 + 2 + 32), which leaves 8 for the second piece.
  const QString long70 = QString(30, u'a') + QStringLiteral("\r\n") + QString(40, u'b');
  // A value of up to 64 characters stays on the property's line; a longer one starts on a new line
  // in pieces of 64 joined by " +". The count is of the text's own characters, not the written
  // ones: a doubled quote counts as one, and #13 and #10 count as one each, so a piece may end
  // between them.
  const TRow rows[] = {
      {"plain", QStringLiteral("Summer sale"), QStringLiteral("'Summer sale'")},
      {"empty", QString(), QStringLiteral("''")},
      {"quote doubled", QStringLiteral("it's"), QStringLiteral("'it''s'")},
      {"line break", QStringLiteral("a\r\nb"), QStringLiteral("'a'#13#10'b'")},
      {"Japanese", QStringLiteral("夏のセール"), QStringLiteral("'夏のセール'")},
      {"over 64 with a break", long70,
       QStringLiteral("\r\n    '") + QString(30, u'a') + QStringLiteral("'#13#10'") + QString(32, u'b') +
           QStringLiteral("' +\r\n    '") + QString(8, u'b') + u'\''},
      {"exactly 65", QString(65, u'x'),
       QStringLiteral("\r\n    '") + QString(64, u'x') + QStringLiteral("' +\r\n    'x'")},
      {"exactly 64: on the property's line", QString(64, u'x'), u'\'' + QString(64, u'x') + u'\''},
      {"exactly 128: two pieces", QString(128, u'x'),
       QStringLiteral("\r\n    '") + QString(64, u'x') + QStringLiteral("' +\r\n    '") + QString(64, u'x') + u'\''},
      {"a line break's first code as the 64th character", QString(63, u'a') + QStringLiteral("\r\nb"),
       QStringLiteral("\r\n    '") + QString(63, u'a') + QStringLiteral("'#13 +\r\n    #10'b'")},
      {"a quote as the 64th character", QString(63, u'x') + QStringLiteral("'yy"),
       QStringLiteral("\r\n    '") + QString(63, u'x') + QStringLiteral("''' +\r\n    'yy'")},
  };
  for (const TRow& row : rows) {
    // The second argument is the nesting level, and level 1 puts the pieces of a long value behind
    // four blanks, as the rows expect.
    EXPECT_EQ(DesignStringValue(row.Text, 1).toStdString(), row.Written.toStdString()) << row.Name;
    // Each reads back equal through a text item.
    auto page = NewDesignPage();
    AddText(*page, row.Text);
    const QString text = ComponentToText(*page);
    auto back = NewDesignPage();
    TextToComponent(text, *back);
    // An ASSERT, because the next line takes the first item without a check. The empty row starts
    // from a null QString; Qt compares null and empty strings as equal, so either one may come
    // back.
    ASSERT_EQ(back->Items().size(), 1) << row.Name;
    EXPECT_EQ(qobject_cast<TXvDrawTextItem*>(back->Items()[0])->Text(), row.Text) << row.Name;
  }
}

TEST(DesignFile, RoundTripsOfPagesAndItems) {
  // No items: only the page's lines.
  auto empty = NewDesignPage();
  const QString emptyText = ComponentToText(*empty);
  EXPECT_EQ(emptyText.count(QStringLiteral("object ")), 1);
  EXPECT_TRUE(emptyText.endsWith(QStringLiteral("  Color = clWhite\r\nend\r\n")));

  auto page = NewDesignPage();
  // The order of creation is the order from back to front, and also the order in the text and in
  // Items(). The indexes 0 to 3 used after reading depend on it.
  AddText(*page, QStringLiteral("奥"), 100, 100);
  auto* picture = new TXvDrawPictureItem(page.get());
  picture->SetPicture(Checker(20, 12));
  picture->SetMM(1, 2000);
  picture->SetMM(2, 3000);
  auto* shape = new TXvDrawShapeItem(page.get());
  shape->SetShapeStyle(ssRoundRect);
  shape->SetPen(QPen(Qt::red, 3, Qt::DashLine));
  shape->SetBrush(QBrush(Qt::yellow, Qt::SolidPattern));
  shape->SetMM(1, 4000);
  shape->SetMM(2, 5000);
  shape->SetRotateAngle(0);
  auto* front = AddText(*page, QStringLiteral("手前"), 700, 700);
  front->SetRotateAngle(90);
  front->SetMirror(mtHorz);
  QFont f(QStringLiteral("IPAGothic"));
  f.setPixelSize(20);
  f.setBold(true);
  // The colour is passed beside the font because QFont carries none; it is read back through
  // FontColor().
  front->SetItemFont(f, clRed);
  front->SetLocked(true);

  const QString text = ComponentToText(*page);
  // The item in front is the last object.
  EXPECT_LT(text.indexOf(QStringLiteral("'奥'")), text.indexOf(QStringLiteral("TXvDrawPictureItem")));
  EXPECT_LT(text.indexOf(QStringLiteral("TXvDrawShapeItem")), text.indexOf(QStringLiteral("'手前'")));
  // The picture's data: "TBitmap", its byte count, a BMP file.
  const int at = text.indexOf(QStringLiteral("Picture.Data = {"));
  ASSERT_GE(at, 0);
  // 16 is the length of "Picture.Data = {", so the cut begins just after the brace. The line
  // breaks and blanks between the digits go before decoding.
  QString hex = text.mid(at + 16, text.indexOf(u'}', at) - at - 16);
  hex.remove(QRegularExpression(QStringLiteral("\\s")));
  const QByteArray data = QByteArray::fromHex(hex.toLatin1());
  // A length byte of 7 and the seven letters of TBitmap make 8 bytes. The byte count takes the
  // next four, at 8 to 11, so the BMP file starts at 12.
  EXPECT_EQ(data.left(8).toHex(' ').toUpper(), QByteArray("07 54 42 69 74 6D 61 70"));
  TempFolder tmp;
  WriteBytes(tmp.File(QStringLiteral("p.bmp")), data.mid(12));
  // Python reads the BMP header without help from Qt: the size field must equal the file's length,
  // width and height stand at byte 18 and the bits per pixel at byte 28. The height may be
  // negative for rows stored from the top, hence abs. A failed assert prints nothing to the
  // output, so the comparison below fails and shows the error text.
  const ProcessResult bmp = RunProgram(TestPython(), {QStringLiteral("-c"), QStringLiteral(
      "import struct,sys\n"
      "b=open(sys.argv[1],'rb').read()\n"
      "assert b[:2]==b'BM' and struct.unpack('<I',b[2:6])[0]==len(b)\n"
      "w,h=struct.unpack('<ii',b[18:26]); print(w,abs(h),struct.unpack('<H',b[28:30])[0])"), tmp.File(QStringLiteral("p.bmp"))});
  EXPECT_EQ(QString::fromLatin1(bmp.Out).trimmed(), QStringLiteral("20 12 24")) << bmp.Err.constData();
  quint32 n = 0;
  // The count is stored low byte first. The cast through unsigned char keeps a byte of 0x80 or
  // more from being sign-extended and setting the higher bits.
  for (int i = 0; i < 4; ++i) n |= static_cast<quint32>(static_cast<unsigned char>(data[8 + i])) << (8 * i);
  // The count covers the BMP file alone, without the 12 bytes of class name and count before it.
  EXPECT_EQ(n, static_cast<quint32>(data.size() - 12));
  // A solid brush is the default and is not written; no brush is bsClear.
  EXPECT_FALSE(text.contains(QStringLiteral("Brush.Style"))) << text.toStdString();
  // The text was taken before these changes to the shape, so the round trip below is not affected
  // by them.
  shape->SetBrush(QBrush(Qt::yellow, Qt::NoBrush));
  EXPECT_TRUE(ComponentToText(*page).contains(QStringLiteral("    Brush.Style = bsClear\r\n")));
  shape->SetBrush(QBrush(Qt::yellow, Qt::SolidPattern));
  // The copy mode is the default pen mode; another one is written by its name.
  EXPECT_FALSE(text.contains(QStringLiteral("Pen.Mode")));
  shape->SetPenMode(14);
  EXPECT_TRUE(ComponentToText(*page).contains(QStringLiteral("    Pen.Mode = pmXor\r\n")));
  shape->SetPenMode(4);
  // Lines of 32 bytes, one level deeper than the property; the last holds the rest.
  EXPECT_TRUE(text.contains(QStringLiteral("Picture.Data = {\r\n      07544269746D6170")));
  // 18 skips the opening brace's 16 characters and the line break after them. The closing brace
  // follows the last digit directly, so the split leaves no empty line at the end.
  const QStringList dataLines = text.mid(at + 18, text.indexOf(u'}', at) - at - 18).split(QStringLiteral("\r\n"));
  // Rounds up to whole lines: 70 bytes would give (70 + 31) / 32 = 3 lines, the last with 70 - 64
  // = 6 bytes or 12 digits.
  ASSERT_EQ(dataLines.size(), (data.size() + 31) / 32);
  for (int i = 0; i < dataLines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(dataLines[i].startsWith(QStringLiteral("      ")));
    // The six blanks of the indent are taken off; 64 digits are the 32 bytes of a full line.
    EXPECT_EQ(dataLines[i].size() - 6, i + 1 < dataLines.size() ? 64 : 2 * (data.size() - 32 * i));
  }

  auto back = NewDesignPage();
  TextToComponent(text, *back);
  const auto items = back->Items();
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(qobject_cast<TXvDrawTextItem*>(items[0])->Text(), QStringLiteral("奥"));
  auto* p2 = qobject_cast<TXvDrawPictureItem*>(items[1]);
  ASSERT_NE(p2, nullptr);
  // QImage's comparison also looks at the pixel format, and a loaded picture may have another one
  // than the checker, so it is converted first.
  EXPECT_EQ(p2->Picture().convertToFormat(QImage::Format_RGB888), Checker(20, 12));
  auto* s2 = qobject_cast<TXvDrawShapeItem*>(items[2]);
  ASSERT_NE(s2, nullptr);
  EXPECT_EQ(s2->ShapeStyle(), ssRoundRect);
  EXPECT_EQ(s2->Pen().color(), QColor(Qt::red));
  EXPECT_EQ(s2->Pen().width(), 3);
  EXPECT_EQ(s2->Pen().style(), Qt::DashLine);
  EXPECT_EQ(s2->Brush().color(), QColor(Qt::yellow));
  EXPECT_EQ(s2->MMLeft(), 4000);
  auto* t2 = qobject_cast<TXvDrawTextItem*>(items[3]);
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(t2->RotateAngle(), 90);
  EXPECT_EQ(t2->Mirror(), mtHorz);
  EXPECT_TRUE(t2->Locked());
  EXPECT_EQ(t2->ItemFont().pixelSize(), 20);
  EXPECT_TRUE(t2->ItemFont().bold());
  EXPECT_EQ(t2->FontColor(), clRed);
  EXPECT_FALSE(back->IsModified()) << "reading clears the change state";
  // Text and picture items come back rounded through pixels once; after that the text stays.
  const QString second = ComponentToText(*back);
  auto third = NewDesignPage();
  TextToComponent(second, *third);
  EXPECT_EQ(ComponentToText(*third).toStdString(), second.toStdString());
}

// Pixels from 1/100 mm and back, rounded halves to the even number.
TEST(DesignFile, MillimetresAndPixelsRoundHalvesToEven) {
  // Scale is pixels per 1/100 mm, so MMToPixel multiplies by it and PixelToMM divides. Both scales
  // are powers of two, which makes the halves exact in binary. The rows with 10 tell the rule from
  // rounding up: 2.5 must give 2, not 3.
  const struct {
    double Scale;
    int In, Pixels, MM;  // MMToPixel(In) and PixelToMM(In)
  } rows[] = {
      {0.25, 2, 0, 8},    // 0.5 pixels
      {0.25, 6, 2, 24},   // 1.5
      {0.25, 10, 2, 40},  // 2.5
      {0.25, 3, 1, 12},   // 0.75
      {0.25, 1, 0, 4},    // 0.25
      {4.0, 2, 8, 0},     // 0.5 (1/100 mm)
      {4.0, 6, 24, 2},    // 1.5
      {4.0, 10, 40, 2},   // 2.5
      {4.0, 3, 12, 1},    // 0.75
      {4.0, 1, 4, 0},     // 0.25
  };
  for (const auto& row : rows) {
    auto page = NewDesignPage(row.Scale);
    EXPECT_EQ(page->MMToPixel(row.In), row.Pixels) << row.Scale << " " << row.In;
    EXPECT_EQ(page->PixelToMM(row.In), row.MM) << row.Scale << " " << row.In;
  }
}

TEST(DesignFile, MillimetresThroughPixels) {
  auto page = NewDesignPage();
  AddText(*page, QStringLiteral("A"), 500, 500);
  auto* picture = new TXvDrawPictureItem(page.get());
  picture->SetPicture(Checker(8, 8));
  picture->SetMM(1, 500);
  picture->SetMM(2, 500);
  auto* shape = new TXvDrawShapeItem(page.get());
  shape->SetMM(1, 500);
  shape->SetMM(2, 500);
  auto* turned = new TXvDrawShapeItem(page.get());
  turned->SetMM(1, 500);
  turned->SetRotateAngle(30);
  // The left is given again after the turn, so that the position is the last thing set before the
  // text is written.
  turned->SetMM(1, 500);
  const QString text = ComponentToText(*page);
  // 500 × 0.0378 is 18.9, so 19 pixels; going back, 19 / 0.0378 is 502.6, which gives the 503
  // expected below.
  EXPECT_EQ(page->MMToPixel(500), 19);
  for (double scale : {0.0378, 0.0756}) {
    auto back = NewDesignPage(scale);
    TextToComponent(text, *back);
    const auto items = back->Items();
    ASSERT_EQ(items.size(), 4);
    // Comparing doubles with == holds here because the value comes unchanged from the same literal
    // in the loop's list.
    if (scale == 0.0378) {
      // Text and picture measure themselves: their values come back through 19 pixels.
      EXPECT_EQ(items[0]->MMLeft(), 503);
      EXPECT_EQ(items[1]->MMLeft(), 503);
      EXPECT_EQ(items[2]->MMLeft(), 500) << "a shape at angle 0 keeps its value";
      // No width was set on this shape: 3000 is the one it starts with, carried through the text.
      EXPECT_EQ(items[2]->MMWidth(), 3000);
      EXPECT_EQ(items[3]->MMLeft(), 503) << "a turned shape re-derives";
      EXPECT_EQ(items[0]->x(), 19);
    } else {
      // Twice the pixels, the same millimetres.
      EXPECT_EQ(items[2]->x(), 38);
      EXPECT_EQ(items[2]->MMLeft(), 500);
      // The left may move by the rounding to whole pixels. One pixel at this scale is 1 / 0.0756,
      // about 13.2 units, so 14 allows for it.
      EXPECT_NEAR(items[0]->MMLeft(), 500, 14);
      EXPECT_EQ(back->width(), 756);
    }
  }
}

TEST(DesignFile, ReadingRefusesWhatItDoesNotKnowAndLeavesThePageAsItWas) {
  auto page = NewDesignPage();
  AddText(*page, QStringLiteral("一"), 100, 100);
  AddText(*page, QStringLiteral("二"), 200, 200);
  const QString good = ComponentToText(*page);
  struct TRow {
    const char* Name;
    QString Text;
  };
  // The faults are put into the last item, hence lastIndexOf. The first item is sound and comes
  // earlier in the text, so a reader that put items on the page as it went would leave that one
  // behind.
  QString unknownClass = good;
  unknownClass.replace(unknownClass.lastIndexOf(QStringLiteral("TXvDrawTextItem")), 15, QStringLiteral("TXvDrawOvalItem"));
  QString unknownProp = good;
  // 18 is the length of the replaced line with its four blanks; its line break stays, so the lines
  // around it are untouched.
  unknownProp.replace(unknownProp.lastIndexOf(QStringLiteral("    Locked = False")), 18, QStringLiteral("    Blink = True"));
  QString bigBlob = good;
  // Two digits make a byte, so this is one byte more than kDesignBlobMaxBytes.
  bigBlob.replace(bigBlob.lastIndexOf(QStringLiteral("    Locked = False")), 18,
                  QStringLiteral("    Picture.Data = {") + QString(2 * (kDesignBlobMaxBytes + 1), u'0') + u'}');
  // A page of one picture item, its data given in one line: the byte count of its BMP file set
  // far too large, and set one more than the file.
  auto pictured = NewDesignPage();
  auto* picture = new TXvDrawPictureItem(pictured.get());
  picture->SetPicture(Checker(4, 4));
  const QString pictureText = ComponentToText(*pictured);
  const int blobAt = pictureText.indexOf(QStringLiteral("Picture.Data = {")) + 16;
  const int blobEnd = pictureText.indexOf(u'}', blobAt);
  QString blobHex = pictureText.mid(blobAt, blobEnd - blobAt);
  blobHex.remove(QRegularExpression(QStringLiteral("\\s")));
  const QByteArray blob = QByteArray::fromHex(blobHex.toLatin1());
  // Gives the picture's text with another byte count: n goes low byte first into bytes 8 to 11 of
  // a copy of the data, and the digits are put back as one line. The blob and the picture's text
  // stay as they are for the next call.
  auto withCount = [&](quint32 n) {
    QByteArray data = blob;
    for (int i = 0; i < 4; ++i) data[8 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    QString text = pictureText;
    return text.replace(blobAt, blobEnd - blobAt, QString::fromLatin1(data.toHex().toUpper()));
  };
  const quint32 bmpSize = static_cast<quint32>(blob.size() - 12);
  {
    auto target = NewDesignPage();
    // The control for the two false counts: with the true one the same one-line form reads, so
    // their refusal is due to the count and not to the missing line breaks.
    TextToComponent(withCount(bmpSize), *target);
    ASSERT_EQ(target->Items().size(), 1) << "the true count in one line reads";
  }
  const QString badPicture = withCount(0x7FFFFFFF), longCount = withCount(bmpSize + 1);
  const TRow rows[] = {
      {"unregistered class", unknownClass},
      {"a picture's byte count that is not its data's", longCount},
      {"unknown property", unknownProp},
      {"oversized blob", bigBlob},
      {"picture data that lies about its size", badPicture},
      {"no end", good.left(good.lastIndexOf(QStringLiteral("end")))},
      {"not a design", QStringLiteral("object TForm1\r\nend\r\n")},
  };
  for (const TRow& row : rows) {
    // The page's own item stays, and nothing of the refused file is on it.
    auto target = NewDesignPage();
    AddText(*target, QStringLiteral("元"));
    // Cleared after the item is added, so that a change state found later can come only from the
    // refused reading.
    target->SetModified(false);
    try {
      // Reading must throw EDesignFileError; an exception of another type is not caught here and
      // fails the test. The checks after the catch then hold the page to its old items and change
      // state.
      TextToComponent(row.Text, *target);
      ADD_FAILURE() << row.Name << " was read";
    } catch (const EDesignFileError& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("デザインファイルを読み込めませんでした。"))) << row.Name;
    }
    ASSERT_EQ(target->Items().size(), 1) << row.Name;
    EXPECT_EQ(qobject_cast<TXvDrawTextItem*>(target->Items().first())->Text(), QStringLiteral("元")) << row.Name;
    EXPECT_FALSE(target->IsModified()) << row.Name;
  }
  // Blanks before the class name's colon, and page sides below 1/100 mm read as 1.
  {
    QString named = good;
    // Both items get the same name, and both are still expected on the page: a repeated object
    // name is no reason to refuse.
    named.replace(QStringLiteral("object TXvDrawTextItem"), QStringLiteral("object XvDrawTextItem1 : TXvDrawTextItem"));
    // Exactly two blanks after the line break match the page's own line; the items' lines have
    // four and keep their sizes.
    named.replace(QRegularExpression(QStringLiteral("\r\n  MMWidth = \\d+")), QStringLiteral("\r\n  MMWidth = 0"));
    named.replace(QRegularExpression(QStringLiteral("\r\n  MMHeight = \\d+")), QStringLiteral("\r\n  MMHeight = -5"));
    ASSERT_TRUE(named.contains(QStringLiteral("MMWidth = 0"))) << named.toStdString();
    auto target = NewDesignPage();
    TextToComponent(named, *target);
    EXPECT_EQ(target->Items().size(), 2);
    EXPECT_EQ(target->MMWidth(), 1);
    EXPECT_EQ(target->MMHeight(), 1);
  }
  // A file of the program's own makes: read through LoadFromFile, the file name kept on failure.
  TempFolder tmp;
  WriteBytes(tmp.File(QStringLiteral("bad.dpd")), ToCp932(unknownProp));
  auto target = NewDesignPage();
  // The name is set first so that the failed load has something to overwrite: a page that took the
  // new name before reading would show bad.dpd.
  target->SetFileName(QStringLiteral("before.dpd"));
  EXPECT_THROW(target->LoadFromFile(tmp.File(QStringLiteral("bad.dpd"))), EDesignFileError);
  EXPECT_EQ(target->FileName(), QStringLiteral("before.dpd"));
}

TEST(DesignFile, ClipboardFormKeepsEveryStoredProperty) {
  auto page = NewDesignPage();
  auto* shape = new TXvDrawShapeItem(page.get());
  shape->SetShapeStyle(ssEllipse);
  shape->SetRoundWidth(12);
  // A shape at angle 0 keeps its value when read. A text or picture item would come back changed:
  // 1234 gives 47 pixels, and those give 1243.
  shape->SetMM(1, 1234);
  // The caller owns the returned data, hence the unique_ptr. The pasted item belongs to the page
  // it was made on and is not deleted here.
  std::unique_ptr<QMimeData> data(ItemToMimeData(*shape));
  EXPECT_TRUE(data->hasFormat(QString::fromLatin1(kDrawItemMimeType)));
  TXvDrawItem* pasted = ItemFromMimeData(*data, *page);
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->parentWidget(), page.get());
  // Comparing the written forms covers the properties that are stored without naming them one by
  // one.
  EXPECT_EQ(ItemToText(*pasted), ItemToText(*shape));
}

namespace {

// Builds the Free Pascal converter into the folder; empty when it cannot.
QString BuildPeer(const TempFolder& tmp) {
  // The test needs VESMAR_SOURCE_DIR in its environment; without it the path would start at /tests
  // and the compiler would find no source.
  const QString source = qEnvironmentVariable("VESMAR_SOURCE_DIR") + QStringLiteral("/tests/mail/design/objconv.pas");
  const QString exe = tmp.File(QStringLiteral("objconv"));
  // -FU sends the compiled units into the temporary folder, so that building does not write them
  // beside the source.
  const ProcessResult r = RunProgram(QStringLiteral("fpc"), {QStringLiteral("-O1"), QStringLiteral("-FU") + tmp.Path(),
                                                            QStringLiteral("-o") + exe, source});
  return r.ExitCode == 0 ? exe : QString();
}

// Runs the converter once in the given mode, through the files "in" and "out" of the folder, and
// returns what it wrote.
QByteArray Peer(const QString& exe, const char* mode, const QByteArray& input, const TempFolder& tmp) {
  WriteBytes(tmp.File(QStringLiteral("in")), input);
  // The names are the same for every call, so the previous result is removed first; otherwise a
  // run that wrote nothing would hand back the old output.
  QFile::remove(tmp.File(QStringLiteral("out")));
  const ProcessResult r =
      RunProgram(exe, {QString::fromLatin1(mode), tmp.File(QStringLiteral("in")), tmp.File(QStringLiteral("out"))});
  // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a function
  // that returns one.
  EXPECT_EQ(r.ExitCode, 0) << mode << r.Err.constData();
  return ReadBytes(tmp.File(QStringLiteral("out")));
}

}  // namespace

TEST(DesignFile, FreePascalStreamingReadsOurTextAndWeReadItsText) {
  ASSERT_TRUE(HasProgram(QStringLiteral("fpc"))) << "scripts/setup.sh installs fp-compiler";
  TempFolder tmp;
  const QString exe = BuildPeer(tmp);
  ASSERT_FALSE(exe.isEmpty());

  auto page = NewDesignPage();
  QWidget editor;
  QMenu menu(&editor);
  menu.setObjectName(QStringLiteral("PopupItem"));
  menu.setProperty("designOwner", QStringLiteral("FormXvDrawEditor"));
  page->SetPopupMenu(&menu);
  // 87 characters with a line break and a quote, so that one value takes in the #13#10 codes, the
  // doubled quote and the split at 64, which falls among the b's.
  auto* text = AddText(*page, QString(40, u'a') + QStringLiteral("\r\nit's ") + QString(40, u'b'), 700, 800);
  text->SetAlignment(taCenter);
  QFont f(QStringLiteral("IPAGothic"));
  f.setPixelSize(18);
  f.setItalic(true);
  text->SetItemFont(f, clNavy);
  auto* picture = new TXvDrawPictureItem(page.get());
  picture->SetPicture(Checker(9, 5));
  auto* shape = new TXvDrawShapeItem(page.get());
  shape->SetShapeStyle(ssHorzLine);
  shape->SetPen(QPen(QColor(0x12, 0x34, 0x56), 2, Qt::DotLine));
  QImage pattern(8, 8, QImage::Format_RGB888);
  pattern.fill(Qt::gray);
  shape->SetBrushType(btPattern);
  shape->SetPattern(pattern);

  const QByteArray ours = ToCp932(ComponentToText(*page));
  const QByteArray binary = Peer(exe, "text2bin", ours, tmp);
  ASSERT_GT(binary.size(), 100);
  EXPECT_TRUE(binary.startsWith("TPF0")) << "the streaming's binary signature";
  const QByteArray theirs = Peer(exe, "bin2text", binary, tmp);
  // The peer's own text must lead back to the same binary, so nothing was lost between its two
  // forms before our reader gets it.
  EXPECT_EQ(Peer(exe, "text2bin", theirs, tmp), binary);

  // Our reader reads the peer's text (LF line ends, its own string pieces) to the same design.
  auto back = NewDesignPage();
  TextToComponent(FromCp932(theirs), *back);
  // Our own text is read as well, rather than compared directly, so that both sides have been
  // through the same rounding: the text item's left of 700 gives 26 pixels and comes back as 688.
  auto mine = NewDesignPage();
  TextToComponent(FromCp932(ours), *mine);
  EXPECT_EQ(ComponentToText(*back).toStdString(), ComponentToText(*mine).toStdString());
  ASSERT_EQ(back->Items().size(), 3);
  EXPECT_EQ(qobject_cast<TXvDrawTextItem*>(back->Items()[0])->Text(), text->Text());

  // Japanese in quotes: the peer writes its bytes as #n codes; we read them in the file's code page.
  const QByteArray japanese = ToCp932(QStringLiteral("object TXvDrawPanel\r\n  object TXvDrawTextItem\r\n"
                                                     "    Text = '夏のセール'\r\n  end\r\nend\r\n"));
  // The inner call is complete and its result held in memory before the outer one rewrites the
  // shared files, so the calls can be nested.
  const QByteArray peerText = Peer(exe, "bin2text", Peer(exe, "text2bin", japanese, tmp), tmp);
  EXPECT_TRUE(peerText.contains("#")) << peerText.constData();
  auto jp = NewDesignPage();
  // The five characters are ten bytes in CP932, two for each. The peer works on bytes, so the
  // reader has to join the two bytes of a character before decoding them.
  TextToComponent(FromCp932(peerText), *jp);
  ASSERT_EQ(jp->Items().size(), 1);
  EXPECT_EQ(qobject_cast<TXvDrawTextItem*>(jp->Items()[0])->Text(), QStringLiteral("夏のセール"));
}
