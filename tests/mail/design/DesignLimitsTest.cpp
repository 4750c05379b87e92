// Crafted design files: objects nested inside items, pages of too many items, sizes that
// become pixels (font heights, line widths, text bitmaps, pictures, the page itself). Each is
// refused or cut to what a post card can hold, and a file that does not read leaves the page
// (and the editor) as it was.
#include "DesignFixture.h"

#include "mail/design/XvDrawEditorFm.h"
#include "mail/design/XvDrawTemplateGalleryFm.h"
#include "mail/design/XvVCLUtils.h"
#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// A page whose first item holds `depth` objects, each inside the one before.
QString NestedObjects(int depth) {
  QString t = QStringLiteral("object TXvDrawPanel\r\n  MMWidth = 10000\r\n  MMHeight = 14800\r\n");
  t.reserve(depth * 48 + 64);
  for (int i = 0; i < depth; ++i) t += QStringLiteral("  object TXvDrawTextItem\r\n");
  for (int i = 0; i < depth; ++i) t += QStringLiteral("  end\r\n");
  return t + QStringLiteral("end\r\n");
}

QString PageOfItems(int count, const QString& itemLines = QString()) {
  QString t = QStringLiteral("object TXvDrawPanel\r\n  MMWidth = 10000\r\n  MMHeight = 14800\r\n");
  t.reserve(count * 96 + 64);
  for (int i = 0; i < count; ++i)
    t += QStringLiteral("  object TXvDrawShapeItem\r\n    MMLeft = %1\r\n    MMTop = %2\r\n").arg(i % 9000).arg(i % 13000) +
         itemLines + QStringLiteral("  end\r\n");
  return t + QStringLiteral("end\r\n");
}

// One text item with these property lines.
QString OneText(const QString& lines) {
  return QStringLiteral("object TXvDrawPanel\r\n  MMWidth = 10000\r\n  MMHeight = 14800\r\n"
                        "  object TXvDrawTextItem\r\n") +
         lines + QStringLiteral("  end\r\nend\r\n");
}

// The reading's refusal, or empty when the text was read.
QString Refusal(const QString& text, TXvDrawPanel& page) {
  try {
    TextToComponent(text, page);
    return QString();
  } catch (const EDesignFileError& e) {
    return e.Message();
  }
}

// A page that holds one item, unmodified: what a refused file must leave.
std::unique_ptr<TXvDrawPanel> PageWithOneItem(double scale = 0.0378) {
  auto page = NewDesignPage(scale);
  auto* item = new TXvDrawTextItem(page.get());
  item->SetText(QStringLiteral("前の文章"));
  page->SetModified(false);
  return page;
}

void ExpectUntouched(const TXvDrawPanel& page, const char* what) {
  ASSERT_EQ(page.Items().size(), 1) << what;
  const auto* text = qobject_cast<const TXvDrawTextItem*>(page.Items().first());
  ASSERT_NE(text, nullptr) << what;
  EXPECT_EQ(text->Text(), QStringLiteral("前の文章")) << what;
  EXPECT_FALSE(page.IsModified()) << what;
  EXPECT_EQ(page.MMWidth(), 10000) << what;
}

// The page painted on screen and drawn as its picture.
QImage Painted(TXvDrawPanel& page) {
  page.grab();
  QImage out(page.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter p(&out);
  p.drawPicture(0, 0, page.DrawToMetafile());
  p.end();
  return out;
}

}  // namespace

TEST(DesignLimits, AnObjectInsideAnItemIsRefusedAtAnyDepthWithOneMessage) {
  auto probe = NewDesignPage();
  const QString message = Refusal(NestedObjects(2), *probe);
  ASSERT_TRUE(message.startsWith(QStringLiteral("デザインファイルを読み込めませんでした。"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("TXvDrawTextItem に子オブジェクトは置けません"))) << message.toStdString();
  // 15,000 were refused before; 16,000 (480 KB) overflowed the stack of the recursive reader.
  for (int depth : {15000, 16000, 200000}) {
    auto page = PageWithOneItem();
    EXPECT_EQ(Refusal(NestedObjects(depth), *page), message) << depth;
    ExpectUntouched(*page, "nested");
  }
  // One item inside an item pasted from the clipboard's text.
  auto page = PageWithOneItem();
  QString item = QStringLiteral("object TXvDrawTextItem\r\n");
  for (int i = 0; i < 20000; ++i) item += QStringLiteral("object TXvDrawShapeItem\r\n");
  for (int i = 0; i < 20000; ++i) item += QStringLiteral("end\r\n");
  EXPECT_THROW(TextToItem(item + QStringLiteral("end\r\n"), *page), EDesignFileError);
  ExpectUntouched(*page, "pasted");
  // The same through a file.
  TempFolder tmp;
  const QString file = tmp.File(QStringLiteral("nested.dpd"));
  WriteBytes(file, ToCp932(NestedObjects(16000)));
  page->SetFileName(QStringLiteral("before.dpd"));
  EXPECT_THROW(page->LoadFromFile(file), EDesignFileError);
  EXPECT_EQ(page->FileName(), QStringLiteral("before.dpd"));
  ExpectUntouched(*page, "file");
}

TEST(DesignLimits, APageTakesAtMostItsItemCount) {
  // The most a page takes reads and paints (each item is a widget of the page).
  {
    auto page = NewDesignPage();
    ASSERT_EQ(Refusal(PageOfItems(kDesignMaxItems), *page), QString());
    EXPECT_EQ(page->Items().size(), kDesignMaxItems);
    page->show();
    EXPECT_FALSE(Painted(*page).isNull());
  }
  // One more, and 40,000 (2.8 MB, which read and crashed when painted), are refused before
  // any item is made.
  for (int count : {kDesignMaxItems + 1, 40000}) {
    auto page = PageWithOneItem();
    const QString message = Refusal(PageOfItems(count), *page);
    EXPECT_TRUE(message.contains(QStringLiteral("部品が多すぎます"))) << count << " " << message.toStdString();
    ExpectUntouched(*page, "items");
  }
}

TEST(DesignLimits, SizesThatBecomePixelsAreBoundedByThePostCard) {
  auto page = NewDesignPage();
  // The longest side a post card has on this page, in pixels (148 mm at 0.0378 px per 1/100 mm).
  const int side = page->PixelBound();
  EXPECT_EQ(side, page->MMToPixel(14800));
  const QString text = QStringLiteral("    Text = 'あいうえおかきくけこさしすせそたちつてと'\r\n");
  auto font = [&](int height) {
    return QStringLiteral("    Font.Height = %1\r\n    Font.Name = 'Sans'\r\n").arg(height) + text;
  };
  // Font heights: one limit on every page and screen (a screen of 96 and one of 100 pixels an
  // inch here), either sign; beyond it (the 414-byte file of 2,000 drew for minutes in
  // gigabytes) and 0 refused.
  const int largest = kDesignMaxFontPixels;
  struct TFont {
    int Height;
    bool Read;
  } fonts[] = {{-(largest - 1), true}, {-largest, true},      {largest, true}, {-(largest + 1), false},
               {largest + 1, false},   {-2000, false},        {0, false}};
  for (double scale : {0.0378, 0.03937}) {
    for (const TFont& f : fonts) {
      auto target = PageWithOneItem(scale);
      const QString message = Refusal(OneText(font(f.Height)), *target);
      EXPECT_EQ(message.isEmpty(), f.Read) << scale << " " << f.Height << " " << message.toStdString();
      if (!f.Read) {
        EXPECT_TRUE(message.contains(QStringLiteral("Font.Height が大きすぎます（600 ピクセルまで）")) || f.Height == 0)
            << message.toStdString();
        ExpectUntouched(*target, "font");
      }
    }
  }
  // A text longer than the card at the largest font: its bitmap is cut to the card's side.
  {
    auto target = NewDesignPage();
    const QString lines = QStringLiteral("    RotateAngle = 45\r\n    Font.Height = -%1\r\n    Text = '%2'\r\n")
                              .arg(largest)
                              .arg(QString(60, u'W'));
    ASSERT_EQ(Refusal(OneText(lines), *target), QString());
    const auto* item = target->Items().first();
    EXPECT_LE(item->ContentRect().width(), side);
    EXPECT_LE(item->ContentRect().height(), side);
    EXPECT_FALSE(Painted(*target).isNull());
  }
  // A line width beyond the card is cut to it; the page's sides to 300 mm.
  {
    auto target = NewDesignPage();
    QString shapes = PageOfItems(2, QStringLiteral("    Pen.Width = 100000\r\n"));
    shapes.replace(QStringLiteral("MMWidth = 10000"), QStringLiteral("MMWidth = 1000000"));
    ASSERT_EQ(Refusal(shapes, *target), QString());
    EXPECT_EQ(target->MMWidth(), kDesignPageMaxMM);
    const auto* shape = qobject_cast<const TXvDrawShapeItem*>(target->Items().first());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Pen().width(), target->PixelBound());
    EXPECT_FALSE(Painted(*target).isNull());
  }
}

TEST(DesignLimits, PicturesAreKeptWithinWhatACardPrints) {
  // A picture larger than a card prints is made smaller, its proportions kept, so that every
  // design the program saves reads back.
  auto page = NewDesignPage();
  auto* picture = new TXvDrawPictureItem(page.get());
  QImage big(kDesignPictureMaxSide + 1, 300, QImage::Format_RGB888);
  big.fill(Qt::red);
  picture->SetPicture(big);
  EXPECT_EQ(picture->Picture().width(), kDesignPictureMaxSide);
  EXPECT_EQ(picture->Picture().height(), 300 * kDesignPictureMaxSide / (kDesignPictureMaxSide + 1));
  QImage edge(300, kDesignPictureMaxSide, QImage::Format_RGB888);
  edge.fill(Qt::blue);
  picture->SetPicture(edge);
  EXPECT_EQ(picture->Picture().size(), edge.size()) << "at the bound: kept as it is";
  const QString saved = ComponentToText(*page);
  auto again = NewDesignPage();
  ASSERT_EQ(Refusal(saved, *again), QString());
  EXPECT_EQ(qobject_cast<TXvDrawPictureItem*>(again->Items().first())->Picture().size(), edge.size());
}

// What one drawing of a design costs is bounded: a design whose items draw up to the limit
// reads (and draws), one pixel pair beyond it is refused by the reader and never saved, with
// the reason and what to do.
TEST(DesignLimits, ADesignCostlierToDrawThanTheLimitIsRefusedAndNeverSaved) {
  TempFolder tmp;
  // Text items at the largest letter, then pictures that make up the rest to the pixel (a
  // picture draws twice its pixels: turned at its size, then onto the page).
  const auto design = [](qint64 target) {
    auto page = NewDesignPage();
    // As many as leave room for the small ones after them.
    for (;;) {
      auto* text = new TXvDrawTextItem(page.get());
      QFont f = text->ItemFont();
      f.setPixelSize(kDesignMaxFontPixels);
      text->SetItemFont(f);
      text->SetText(QStringLiteral("WM"));
      if (page->DrawPixels() <= target - 100000) continue;
      delete text;
      break;
    }
    // A small text whose pixels make the rest even.
    for (int n = 1; (target - page->DrawPixels()) % 2 != 0; ++n) {
      auto* text = new TXvDrawTextItem(page.get());
      text->SetText(QString(n, u'x'));
      if ((target - page->DrawPixels()) % 2 != 0) delete text;
    }
    const qint64 rest = (target - page->DrawPixels()) / 2;
    const auto picture = [&](int w, int h) {
      if (w <= 0 || h <= 0) return;
      QImage image(w, h, QImage::Format_RGB888);
      image.fill(Qt::gray);
      (new TXvDrawPictureItem(page.get()))->SetPicture(image);
    };
    picture(kDesignPictureMaxSide, static_cast<int>(rest / kDesignPictureMaxSide));
    picture(static_cast<int>(rest % kDesignPictureMaxSide), 1);
    EXPECT_EQ(page->DrawPixels(), target);
    return page;
  };
  for (qint64 over : {-2, 0, 2}) {
    SCOPED_TRACE(over);
    auto page = design(kDesignMaxDrawPixels + over);
    const QString file = tmp.File(QStringLiteral("cost.dpd"));
    QFile::remove(file);
    if (over <= 0) {
      ASSERT_TRUE(SaveComponentToTextFile(*page, file));
      auto again = NewDesignPage();
      ASSERT_TRUE(LoadComponentFromTextFile(*again, file));
      EXPECT_EQ(again->DrawPixels(), page->DrawPixels());
      EXPECT_FALSE(Painted(*again).isNull());
    } else {
      try {
        SaveComponentToTextFile(*page, file);
        ADD_FAILURE() << "saved";
      } catch (const EDesignFileError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("デザインを保存できませんでした。"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("減らしてから"))) << e.Message().toStdString();
      }
      EXPECT_FALSE(QFile::exists(file));
      auto target = PageWithOneItem();
      const QString message = Refusal(ComponentToText(*page), *target);
      EXPECT_TRUE(message.contains(QStringLiteral("文字や画像が大きすぎるか多すぎます"))) << message.toStdString();
      ExpectUntouched(*target, "cost");
    }
  }
}

// The characters of a design's texts are held likewise: up to the limit read and saved,
// beyond it refused before the text beyond it is measured, and never saved.
TEST(DesignLimits, TextsUpToTheirTotalReadAndSave) {
  TempFolder tmp;
  for (qint64 over : {-1, 0, 1}) {
    SCOPED_TRACE(over);
    auto page = NewDesignPage();
    const qint64 total = kDesignMaxTextChars + over;
    for (qint64 done = 0; done < total;) {
      const qint64 n = std::min<qint64>(10000, total - done);
      (new TXvDrawTextItem(page.get()))->SetText(QString(static_cast<qsizetype>(n), QChar(0x3042)));
      done += n;
    }
    ASSERT_EQ(page->TextChars(), total);
    EXPECT_EQ(DesignDrawable(*page), over <= 0);
    const QString file = tmp.File(QStringLiteral("texts.dpd"));
    QFile::remove(file);
    auto target = PageWithOneItem();
    const QString message = Refusal(ComponentToText(*page), *target);
    if (over <= 0) {
      EXPECT_EQ(message, QString());
      EXPECT_TRUE(SaveComponentToTextFile(*page, file));
    } else {
      EXPECT_TRUE(message.contains(QStringLiteral("文字が合わせて 100,000 文字まで"))) << message.toStdString();
      ExpectUntouched(*target, "texts");
      EXPECT_THROW(SaveComponentToTextFile(*page, file), EDesignFileError);
      EXPECT_FALSE(QFile::exists(file));
    }
  }
}

// The pictures of one design are decoded up to a total: a file of many large ones is refused
// before the one beyond it is decoded.
TEST(DesignLimits, PicturesAreDecodedUpToATotal) {
  // A BMP of w x h in 8 bits, run-length coded (a few bytes whatever its size).
  const auto bmp = [](int w, int h) {
    QByteArray rows;
    for (int y = 0; y < h; ++y) {
      for (int left = w; left > 0; left -= 255) rows += char(std::min(left, 255)), rows += char(1);
      rows += QByteArray("\0\0", 2);
    }
    rows += QByteArray("\0\1", 2);
    QByteArray palette;
    for (int i = 0; i < 256; ++i) palette += QByteArray(1, char(i)) + QByteArray(1, char(i)) + QByteArray(1, char(i)) + '\0';
    QByteArray header(54, '\0');
    const auto put = [&](int at, quint32 v) {
      for (int i = 0; i < 4; ++i) header[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    header[0] = 'B', header[1] = 'M';
    put(2, static_cast<quint32>(54 + palette.size() + rows.size()));
    put(10, static_cast<quint32>(54 + palette.size()));
    put(14, 40), put(18, static_cast<quint32>(w)), put(22, static_cast<quint32>(h));
    header[26] = 1, header[28] = 8;
    put(30, 1), put(34, static_cast<quint32>(rows.size())), put(46, 256);
    return header + palette + rows;
  };
  const auto pictures = [&](int count) {
    QString t = QStringLiteral("object TXvDrawPanel\r\n  MMWidth = 10000\r\n  MMHeight = 14800\r\n");
    const QByteArray one = bmp(4096, 4096);
    QByteArray data = QByteArray(1, 7) + "TBitmap";
    const quint32 n = static_cast<quint32>(one.size());
    for (int i = 0; i < 4; ++i) data += char((n >> (8 * i)) & 0xFF);
    data += one;
    const QString hex = QString::fromLatin1(data.toHex().toUpper());
    for (int i = 0; i < count; ++i)
      t += QStringLiteral("  object TXvDrawPictureItem\r\n    Picture.Data = {\r\n      %1}\r\n  end\r\n").arg(hex);
    return t + QStringLiteral("end\r\n");
  };
  ASSERT_EQ(kDesignReadMaxPicturePixels, 4 * 4096LL * 4096);
  // Four of the largest a file may hold decode (each kept at the side a picture is kept at).
  auto page = NewDesignPage();
  ASSERT_EQ(Refusal(pictures(4), *page), QString());
  ASSERT_EQ(page->Items().size(), 4);
  EXPECT_EQ(qobject_cast<TXvDrawPictureItem*>(page->Items().first())->Picture().size(), QSize(2000, 2000));
  auto target = PageWithOneItem();
  const QString message = Refusal(pictures(5), *target);
  EXPECT_TRUE(message.contains(QStringLiteral("画像が多すぎます"))) << message.toStdString();
  ExpectUntouched(*target, "pictures");
}

TEST(DesignLimits, TheTemplateGalleryPreviewsACraftedTemplateWithoutDrawingIt) {
  TempFolder tmp;
  QDir().mkpath(tmp.File(QStringLiteral("Templates")));
  const QString file = tmp.File(QStringLiteral("Templates/big.dpd"));
  const QByteArray bytes = ToCp932(OneText(QStringLiteral("    RotateAngle = 30\r\n    Font.Height = -2000\r\n"
                                                          "    Text = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ'#13#10'abcdefghijklmnopqrstuvwxyz'\r\n")));
  WriteBytes(file, bytes);
  ASSERT_LT(bytes.size(), 420);
  TFormDrawTemplateGallery gallery;
  gallery.SetTemplateDir(tmp.File(QStringLiteral("Templates")));
  gallery.ButtonFirst->click();
  EXPECT_EQ(gallery.ImagePreview->text(), QStringLiteral("このテンプレートは読み込めません。"));
}

namespace {

struct TOpenFixture : ::testing::Test {
  void SetUp() override {
    SetDrawScaleFactorOverride(0.0378);
    Editor = std::make_unique<TFormXvDrawEditor>(nullptr, Tmp.File(QStringLiteral("editor.ini")));
    SetDrawScaleFactorOverride(0);
    Dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << q.toStdString(); };
  }
  TempFolder Tmp;
  TScriptedDialogs Dialogs;
  std::unique_ptr<TFormXvDrawEditor> Editor;
};

}  // namespace

// Open design A, then a damaged design B: the page keeps A, under its name and unmodified, so
// no save question comes and A's file is never written with B's part.
TEST_F(TOpenFixture, ADesignThatDoesNotReadLeavesTheOpenOneAsItWas) {
  auto a = NewDesignPage();
  for (const char* t : {"A の一", "A の二"}) {
    auto* item = new TXvDrawTextItem(a.get());
    item->SetText(QString::fromUtf8(t));
  }
  const QString fileA = Tmp.File(QStringLiteral("a.dpd"));
  ASSERT_TRUE(SaveComponentToTextFile(*a, fileA));
  const QByteArray bytesA = ReadBytes(fileA);
  auto b = NewDesignPage();
  for (const char* t : {"B の一", "B の二", "B の三"}) {
    auto* item = new TXvDrawTextItem(b.get());
    item->SetText(QString::fromUtf8(t));
  }
  const QString good = ComponentToText(*b);
  QString badProperty = good;  // read up to its third item
  badProperty.replace(badProperty.lastIndexOf(QStringLiteral("    Locked = False")), 18, QStringLiteral("    Blink = True"));
  const struct {
    const char* Name;
    QString Text;
  } damaged[] = {{"an unknown property in the last item", badProperty},
                 {"no end", good.left(good.lastIndexOf(QStringLiteral("end")))},
                 {"objects nested 16,000 deep", NestedObjects(16000)}};
  for (const auto& d : damaged) {
    ASSERT_TRUE(Editor->OpenFile(fileA)) << d.Name;
    const QString fileB = Tmp.File(QStringLiteral("b.dpd"));
    WriteBytes(fileB, ToCp932(d.Text));
    Dialogs.Push(TDialogAnswer::Choice(TDialogKind::OpenFile, fileB));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    Editor->ActionOpen->trigger();
    EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError) << d.Name;
    EXPECT_TRUE(Dialogs.Last().Text.startsWith(QStringLiteral("デザインファイルを読み込めませんでした。"))) << d.Name;
    EXPECT_EQ(Editor->Page()->FileName(), fileA) << d.Name;
    EXPECT_EQ(Editor->windowTitle(), QStringLiteral("デザインエディタ - a")) << d.Name;  // the design's name
    ASSERT_EQ(Editor->Page()->Items().size(), 2) << d.Name;
    EXPECT_EQ(qobject_cast<TXvDrawTextItem*>(Editor->Page()->Items().first())->Text(), QStringLiteral("A の一")) << d.Name;
    EXPECT_FALSE(Editor->Page()->IsModified()) << d.Name;
    EXPECT_FALSE(Editor->ActionSave->isEnabled()) << d.Name;
    // A new design asks nothing (A was not changed) and A's file stays as it was.
    Editor->ActionNew->trigger();
    EXPECT_EQ(Dialogs.Pending(), 0) << d.Name;
    EXPECT_EQ(ReadBytes(fileA), bytesA) << d.Name;
  }
}

// A full page takes no more items from the editor, so the design it saves reads back.
TEST_F(TOpenFixture, AFullPageTakesNoFurtherItem) {
  const QString full = Tmp.File(QStringLiteral("full.dpd"));
  WriteBytes(full, ToCp932(PageOfItems(kDesignMaxItems - 1)));
  ASSERT_TRUE(Editor->OpenFile(full));
  Editor->MenuShapes->actions().at(ssRect)->trigger();  // the last one there is room for
  ASSERT_EQ(Editor->Page()->Items().size(), kDesignMaxItems);
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  Editor->MenuShapes->actions().at(ssEllipse)->trigger();
  ASSERT_EQ(Dialogs.Log().size(), 1) << "the staff are told";
  EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_TRUE(Dialogs.Last().Text.contains(QStringLiteral("1,000 個まで"))) << Dialogs.Last().Text.toStdString();
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  EXPECT_FALSE(Editor->AddFromFile(Tmp.File(QStringLiteral("a.txt"))));
  EXPECT_TRUE(Dialogs.Last().Text.contains(QStringLiteral("1,000 個まで"))) << Dialogs.Last().Text.toStdString();
  EXPECT_EQ(Editor->Page()->Items().size(), kDesignMaxItems);
  EXPECT_EQ(Dialogs.Pending(), 0);
  // A file that is neither picture nor text adds nothing and says nothing, full page or not.
  const int told = static_cast<int>(Dialogs.Log().size());
  EXPECT_FALSE(Editor->AddFromFile(Tmp.File(QStringLiteral("a.xyz"))));
  delete Editor->Page()->Items().last();
  EXPECT_FALSE(Editor->AddFromFile(Tmp.File(QStringLiteral("a.xyz"))));
  EXPECT_EQ(Editor->Page()->Items().size(), kDesignMaxItems - 1);
  EXPECT_EQ(static_cast<int>(Dialogs.Log().size()), told);
  Editor->MenuShapes->actions().at(ssRect)->trigger();
  const QString saved = Tmp.File(QStringLiteral("saved.dpd"));
  ASSERT_TRUE(Editor->SaveFile(saved));
  ASSERT_TRUE(Editor->OpenFile(saved));
  EXPECT_EQ(Editor->Page()->Items().size(), kDesignMaxItems);
}

namespace {

// The hexadecimal of a picture's data: the class name, the byte count and a BMP file header
// claiming a size (no pixels follow).
QString BmpHeaderData(qint32 width, qint32 height, int bytes = 54, bool named = true) {
  QByteArray bmp("BM");
  bmp.resize(std::max(bytes, 2), '\0');
  if (bytes >= 26) {
    std::memcpy(bmp.data() + 18, &width, 4);
    std::memcpy(bmp.data() + 22, &height, 4);
  }
  bmp.truncate(bytes);
  QByteArray data = named ? QByteArray("\x07TBitmap") : QByteArray();
  const quint32 n = static_cast<quint32>(bmp.size());
  data += QByteArray(reinterpret_cast<const char*>(&n), 4) + bmp;
  return QString::fromLatin1(data.toHex().toUpper());
}

QString OneItem(const QString& kind, const QString& line) {
  return QStringLiteral("object TXvDrawPanel\r\n  object %1\r\n    %2\r\n  end\r\nend\r\n").arg(kind, line);
}

}  // namespace

// What one property line of an item may hold: read, or refused by the reason given.
TEST(DesignLimits, EachPropertyValueIsReadOrRefusedByItsKind) {
  const int side = kDesignPictureReadMaxSide;
  struct TRow {
    QString Kind, Line;
    QString Refused;  // a part of the reason; empty: read
  } const rows[] = {
      {QStringLiteral("TXvDrawShapeItem"), QStringLiteral("Cursor = crSizeNS"), QString()},
      {QStringLiteral("TXvDrawShapeItem"), QStringLiteral("Cursor = crDefault"), QString()},
      {QStringLiteral("TXvDrawShapeItem"), QStringLiteral("Cursor = 5"), QString()},
      {QStringLiteral("TXvDrawShapeItem"), QStringLiteral("Cursor = crBogus"), QStringLiteral("Cursor")},
      {QStringLiteral("TXvDrawShapeItem"), QStringLiteral("Cursor = 'x'"), QStringLiteral("Cursor")},
      {QStringLiteral("TXvDrawTextItem"), QStringLiteral("Font.Charset = SHIFTJIS_CHARSET"), QString()},
      {QStringLiteral("TXvDrawTextItem"), QStringLiteral("Font.Charset = 128"), QString()},
      {QStringLiteral("TXvDrawTextItem"), QStringLiteral("Font.Charset = 'x'"), QStringLiteral("Font.Charset")},
      {QStringLiteral("TXvDrawShapeItem"), QStringLiteral("Brush.Style = bsClear"), QString()},
      {QStringLiteral("TXvDrawShapeItem"), QStringLiteral("Brush.Style = bsBogus"), QStringLiteral("Brush.Style")},
      {QStringLiteral("TXvDrawShapeItem"), QStringLiteral("Brush.Style = 3"), QStringLiteral("Brush.Style")},
      // The picture's data: its class name, its byte count, its BMP header, its claimed size.
      {QStringLiteral("TXvDrawPictureItem"), QStringLiteral("Picture.Data = {}"), QStringLiteral("ビットマップではありません")},
      {QStringLiteral("TXvDrawPictureItem"), QStringLiteral("Picture.Data = {075442697460D6170}"), QStringLiteral("16進数")},
      {QStringLiteral("TXvDrawPictureItem"), QStringLiteral("Picture.Data = {0754426974 6D6170}"), QStringLiteral("が短すぎます")},
      {QStringLiteral("TXvDrawPictureItem"), QStringLiteral("Picture.Data = {0754426974 6D6170 000000}"), QStringLiteral("が短すぎます")},
      {QStringLiteral("TXvDrawPictureItem"), QStringLiteral("Picture.Data = {0754426974 6D6170 00000000}"), QStringLiteral("の画像が正しくありません")},
      {QStringLiteral("TXvDrawPictureItem"), QStringLiteral("Picture.Data = {%1}").arg(BmpHeaderData(1, 1, 25)), QStringLiteral("の画像が正しくありません")},
      {QStringLiteral("TXvDrawPictureItem"), QStringLiteral("Picture.Data = {%1}").arg(BmpHeaderData(1, 1, 26)), QStringLiteral("の画像を読めません")},
      {QStringLiteral("TXvDrawPictureItem"), QStringLiteral("Picture.Data = {%1}").arg(BmpHeaderData(0, 1)), QStringLiteral("の画像が大きすぎます")},
      {QStringLiteral("TXvDrawPictureItem"), QStringLiteral("Picture.Data = {%1}").arg(BmpHeaderData(1, 0)), QStringLiteral("の画像が大きすぎます")},
      {QStringLiteral("TXvDrawPictureItem"), QStringLiteral("Picture.Data = {%1}").arg(BmpHeaderData(side, 1)), QStringLiteral("の画像を読めません")},
      {QStringLiteral("TXvDrawPictureItem"), QStringLiteral("Picture.Data = {%1}").arg(BmpHeaderData(side + 1, 1)), QStringLiteral("の画像が大きすぎます")},
      {QStringLiteral("TXvDrawPictureItem"), QStringLiteral("Picture.Data = {%1}").arg(BmpHeaderData(1, -side)), QStringLiteral("の画像を読めません")},
      {QStringLiteral("TXvDrawPictureItem"), QStringLiteral("Picture.Data = {%1}").arg(BmpHeaderData(1, side + 1)), QStringLiteral("の画像が大きすぎます")},
      {QStringLiteral("TXvDrawPictureItem"), QStringLiteral("Picture.Data = {%1}").arg(BmpHeaderData(4096, 4096)), QStringLiteral("の画像を読めません")},
      {QStringLiteral("TXvDrawPictureItem"), QStringLiteral("Picture.Data = {%1}").arg(BmpHeaderData(4096, 4097)), QStringLiteral("の画像が大きすぎます")},
  };
  for (const TRow& r : rows) {
    auto page = NewDesignPage();
    const QString message = Refusal(OneItem(r.Kind, r.Line), *page);
    if (r.Refused.isEmpty())
      EXPECT_EQ(message, QString()) << r.Line.toStdString();
    else
      EXPECT_TRUE(message.contains(r.Refused)) << r.Line.toStdString() << ": " << message.toStdString();
  }
  // What the cursors and the brush read as.
  auto page = NewDesignPage();
  ASSERT_EQ(Refusal(OneItem(QStringLiteral("TXvDrawShapeItem"), QStringLiteral("Cursor = crSizeNS\r\n    Brush.Style = bsClear")), *page), QString());
  const auto* shape = qobject_cast<const TXvDrawShapeItem*>(page->Items().first());
  EXPECT_EQ(shape->ItemCursor(), Qt::SizeVerCursor);
  EXPECT_EQ(shape->Brush().style(), Qt::NoBrush);
  ASSERT_EQ(Refusal(OneItem(QStringLiteral("TXvDrawShapeItem"), QStringLiteral("Cursor = crSizeNS\r\n    Cursor = crDefault")), *page), QString());
  EXPECT_EQ(page->Items().first()->ItemCursor(), Qt::ArrowCursor);
}
