// The design page and its items on the offscreen platform: orientation, the rubber band, the
// selection and handles, dragging, the change state, turned text, pictures and the page picture.
#include "DesignFixture.h"

#include "mail/design/XvVCLUtils.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace vesmar::test;

// Sides are held in hundredths of a millimetre, so the 100 x 148 mm page reads 10000 by 14800.
// Turning it exchanges the two values and turning it back restores them. The change flag is
// cleared before the repeated portrait call, so the last checks can tell a call that does nothing
// from one that swaps the sides again.
TEST(DesignPage, OrientationSwapsTheSidesOnce) {
  auto page = NewDesignPage();
  page->SetOrientation(dpoLandscape);
  EXPECT_EQ(page->MMWidth(), 14800);
  EXPECT_EQ(page->MMHeight(), 10000);
  // The pixel size follows the new width: 14800 units come to 559 pixels, at about 0.0378 pixels a
  // unit, the scale that makes 10000 units 378 pixels in the tests below.
  EXPECT_EQ(page->width(), 559);
  EXPECT_TRUE(page->IsModified());
  page->SetOrientation(dpoPortrait);
  EXPECT_EQ(page->MMWidth(), 10000);
  EXPECT_EQ(page->MMHeight(), 14800);
  page->SetModified(false);
  page->SetOrientation(dpoPortrait);
  EXPECT_FALSE(page->IsModified()) << "the same orientation changes nothing";
  EXPECT_EQ(page->MMWidth(), 10000);
}

TEST(DesignPage, RubberBand) {
  auto page = NewDesignPage();
  TXvDrawSelector& s = page->Selector();
  int selected = 0;
  // Counts the bands that were accepted. A band that is too small must leave this at zero as well
  // as leaving the rectangle null.
  s.OnSelect = [&](TXvDrawSelector&, const QRect&) { ++selected; };
  s.BeginSelect(10, 10);
  s.MoveSelect(14, 14);
  s.EndSelect(false);
  EXPECT_TRUE(s.SelRect().isNull()) << "4 x 4 selects nothing";
  EXPECT_EQ(selected, 0);
  s.BeginSelect(10, 10);
  // One side over the limit is enough: this band is 5 across and only 1 down, yet it counts. QRect
  // built from two points includes both of them, so the expected rectangle is 6 by 2 pixels.
  s.MoveSelect(15, 11);
  s.EndSelect(false);
  EXPECT_EQ(s.SelRect(), QRect(QPoint(10, 10), QPoint(15, 11)));
  // Drawn up and to the left: the same rectangle, normalised.
  s.BeginSelect(15, 11);
  s.MoveSelect(10, 10);
  // Passing true leaves an erase pending after the band ends, and the next BeginSelect takes it
  // back.
  s.EndSelect(true);
  EXPECT_EQ(s.SelRect(), QRect(QPoint(10, 10), QPoint(15, 11)));
  EXPECT_TRUE(s.PendingErase());
  s.BeginSelect(1, 1);
  EXPECT_FALSE(s.PendingErase());
  // Two bands were accepted, the 5 x 1 one and its reverse. The BeginSelect just above has not
  // ended, so it adds nothing.
  EXPECT_EQ(selected, 2);
  // On the page the band is only drawn: a click on the background selects none.
  auto* item = new TXvDrawShapeItem(page.get());
  page->SelectItem(item);
  QTest::mouseClick(page.get(), Qt::LeftButton, {}, QPoint(300, 500));
  EXPECT_EQ(page->SelectedItem(), nullptr);
  // The left button draws the band on the page; the right one does not.
  QTest::mousePress(page.get(), Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseMove(page.get(), QPoint(130, 120));
  QTest::mouseRelease(page.get(), Qt::LeftButton, {}, QPoint(130, 120));
  EXPECT_EQ(s.SelRect(), QRect(QPoint(100, 100), QPoint(130, 120)));
  // The right-button drag uses other points than the left one, so the rectangle kept from before
  // proves that no new band was begun.
  QTest::mousePress(page.get(), Qt::RightButton, {}, QPoint(200, 200));
  QTest::mouseMove(page.get(), QPoint(260, 260));
  QTest::mouseRelease(page.get(), Qt::RightButton, {}, QPoint(260, 260));
  EXPECT_EQ(s.SelRect(), QRect(QPoint(100, 100), QPoint(130, 120)));
}

TEST(DesignPage, SelectionHandlesAndLockedItems) {
  auto page = NewDesignPage();
  page->show();
  QMenu menu;
  page->SetPopupMenu(&menu);
  int changes = 0;
  page->OnSelectItem = [&](TXvDrawPanel&) { ++changes; };
  auto* item = new TXvDrawShapeItem(page.get());
  // SetMM picks the value by number: 1 is the left edge and 2 the top, both in hundredths of a
  // millimetre from the page's corner.
  item->SetMM(1, 1000);
  item->SetMM(2, 1000);
  page->SelectItem(item);
  page->SelectItem(item);
  EXPECT_EQ(changes, 1) << "selecting the selected item again does nothing";
  EXPECT_TRUE(item->Selected());

  // A 4-pixel item: its handles overlap, the first in order wins.
  item->resize(4, 4);
  // Starts at a value that is no handle, so a hit that returned true without setting the index
  // would fail the next check.
  int index = -1;
  ASSERT_TRUE(item->HandleAtPos(1, 1, index));
  EXPECT_EQ(index, 0);
  ASSERT_TRUE(item->HandleAtPos(3, 3, index));
  EXPECT_EQ(index, 0);
  // At 40 x 30 the handles lie apart. Index 0 is the top-left corner, 4 the bottom-right corner
  // and 8 the centre, while (10, 10) falls between them and hits none.
  item->resize(40, 30);
  ASSERT_TRUE(item->HandleAtPos(38, 28, index));
  EXPECT_EQ(index, 4);
  ASSERT_TRUE(item->HandleAtPos(19, 14, index));
  EXPECT_EQ(index, 8);
  EXPECT_FALSE(item->HandleAtPos(10, 10, index));

  // Handles black, white when locked.
  auto handleColor = [&] {
    QImage image(item->size(), QImage::Format_RGB32);
    // Grey is neither of the two handle colours, so a handle that was not drawn at all fails both
    // checks. Pixel (2, 2) lies in the top-left handle, which is there because the item is still
    // selected.
    image.fill(Qt::gray);
    item->render(&image);
    return image.pixelColor(2, 2);
  };
  EXPECT_EQ(handleColor(), QColor(Qt::black));
  item->SetModified(false);
  item->SetLocked(true);
  EXPECT_FALSE(item->Modified()) << "Locked does not mark the design";
  EXPECT_EQ(handleColor(), QColor(Qt::white));

  // A locked item selects on a click but does not drag, and opens no menu.
  page->SelectItem(nullptr);
  const QPoint before = item->pos();
  // The press lands on the middle of the 40 x 30 item, away from the corner handles, so it would
  // start a move and not a resize.
  QTest::mousePress(item, Qt::LeftButton, {}, QPoint(20, 15));
  EXPECT_EQ(page->SelectedItem(), item);
  QTest::mouseMove(item, QPoint(35, 25));
  QTest::mouseRelease(item, Qt::LeftButton, {}, QPoint(35, 25));
  EXPECT_EQ(item->pos(), before);
  QTest::mouseClick(item, Qt::RightButton, {}, QPoint(20, 15));
  EXPECT_FALSE(menu.isVisible());

  // Unlocked: the drag moves it and its millimetre values follow.
  item->SetLocked(false);
  // The offset is the last pointer position less the press point: (40 - 20, 25 - 15) gives (20,
  // 10). The move in between must not be added on top.
  QTest::mousePress(item, Qt::LeftButton, {}, QPoint(20, 15));
  QTest::mouseMove(item, QPoint(30, 15));
  QTest::mouseMove(item, QPoint(40, 25));
  QTest::mouseRelease(item, Qt::LeftButton, {}, QPoint(40, 25));
  EXPECT_EQ(item->pos(), before + QPoint(20, 10));
  // The millimetre value is worked out again from the new pixel position. Adding the distance to
  // the old 1000 could differ by the rounding to whole pixels.
  EXPECT_EQ(item->MMLeft(), page->PixelToMM(before.x() + 20));
  EXPECT_TRUE(item->Modified());
}

TEST(DesignPage, AHandleDraggedPastTheOppositeSideGivesANormalisedRectangle) {
  auto page = NewDesignPage();
  page->show();
  auto* item = new TXvDrawShapeItem(page.get());
  item->setGeometry(100, 100, 40, 30);
  item->SetItemCursor(Qt::SizeFDiagCursor);
  int index = 0;
  ASSERT_TRUE(item->HandleAtPos(37, 27, index));  // bottom-right
  QTest::mouseMove(item, QPoint(37, 27));
  // BeginDrag takes a point in the item's own coordinates, while DragItemTo below takes one on the
  // page. The pointer and the cursor are put on the corner beforehand, because BeginDrag is not
  // told whether to move or resize.
  item->BeginDrag(QPoint(37, 27));
  ASSERT_TRUE(item->Resizing());
  page->DragItemTo(QPoint(80, 90));  // past the top-left corner
  page->DropItem();
  // The old top-left corner (100, 100) stays fixed and becomes the far edge. The item now covers
  // 80 to 99 across and 90 to 99 down, so it is 20 x 10; unnormalised, its width would be 80 - 100
  // = -20.
  EXPECT_EQ(item->geometry(), QRect(QPoint(80, 90), QPoint(99, 99)));
  EXPECT_GT(item->width(), 0);
  EXPECT_EQ(item->MMWidth(), page->PixelToMM(item->width()));
}

TEST(DesignPage, ChangeStateOfItems) {
  auto page = NewDesignPage();
  auto* text = new TXvDrawTextItem(page.get());
  auto* shape = new TXvDrawShapeItem(page.get());
  struct TRow {
    const char* Name;
    std::function<void()> Change;
    bool Marks;
  };
  // The rows run in order on the same two items, so every change adds to those before it. The text
  // stays locked from the first row on, which shows that its setters still mark the design while
  // it is locked. A new row has to set a value that differs from the one the item has by then.
  const TRow rows[] = {
      {"Locked", [&] { text->SetLocked(true); }, false},
      {"AutoSize", [&] { text->SetAutoSize(false); }, false},
      {"RotateAngle", [&] { text->SetRotateAngle(45); }, true},
      {"Mirror", [&] { text->SetMirror(mtVert); }, true},
      {"Transparent", [&] { text->SetTransparent(false); }, true},
      {"Text", [&] { text->SetText(QStringLiteral("x")); }, true},
      {"Alignment", [&] { text->SetAlignment(taCenter); }, true},
      {"pen", [&] { shape->SetPen(QPen(Qt::red)); }, true},
      {"brush", [&] { shape->SetBrush(QBrush(Qt::blue)); }, true},
      {"style", [&] { shape->SetShapeStyle(ssEllipse); }, true},
      {"corners", [&] { shape->SetRoundWidth(10); }, true},
      {"millimetres", [&] { shape->SetMM(2, 10); }, true},
  };
  for (const TRow& row : rows) {
    // Cleared before each row, or a mark left by the previous row would hide a change that sets
    // none.
    page->SetModified(false);
    row.Change();
    EXPECT_EQ(page->IsModified(), row.Marks) << row.Name;
  }
  // Clearing marks the page; loading and saving clear it.
  page->Clear();
  EXPECT_TRUE(page->IsModified());
  EXPECT_TRUE(page->Items().isEmpty());
}

TEST(DesignPage, TurnedTextSwapsItsSize) {
  auto page = NewDesignPage();
  page->show();
  auto* text = new TXvDrawTextItem(page.get());
  text->SetText(QStringLiteral("横に長い文字列"));
  const QSize flat = text->size();
  ASSERT_GT(flat.width(), flat.height());
  text->SetRotateAngle(90);
  // At a right angle the measured box is exchanged exactly, with no rounding, and the millimetre
  // width follows the old height.
  EXPECT_EQ(text->size(), flat.transposed());
  EXPECT_EQ(text->MMWidth(), page->PixelToMM(flat.height()));
  text->SetRotateAngle(45);
  // A w x h box turned by 45 degrees needs about (w + h) / 1.41 on both sides. As w is greater
  // than h, that is more than h each way.
  EXPECT_GT(text->width(), flat.height());
  EXPECT_GT(text->height(), flat.height());
  // A resize by a handle: the text takes its measured size again at the drop.
  text->SetRotateAngle(0);
  text->SetItemCursor(Qt::SizeFDiagCursor);
  QTest::mouseMove(text, QPoint(text->width() - 2, text->height() - 2));
  text->BeginDrag(QPoint(text->width() - 2, text->height() - 2));
  // The target is given in page coordinates, so the point 50 pixels beyond the item's corner is
  // mapped to its parent first.
  page->DragItemTo(text->mapToParent(QPoint(text->width() + 50, text->height() + 50)));
  page->DropItem();
  EXPECT_EQ(text->size(), flat);
}

TEST(DesignPage, PicturesFromFiles) {
  TempFolder tmp;
  QImage image(30, 20, QImage::Format_RGB888);
  image.fill(Qt::green);
  // Marks one corner with its own colour. PNG keeps pixels exactly, so the item's colour can be
  // compared with it after loading.
  image.setPixelColor(0, 19, QColor(1, 2, 3));
  ASSERT_TRUE(image.save(tmp.File(QStringLiteral("a.png"))));
  auto page = NewDesignPage();
  page->show();
  auto* picture = new TXvDrawPictureItem(page.get());
  ASSERT_TRUE(picture->LoadFromPictureFile(tmp.File(QStringLiteral("a.png"))));
  EXPECT_EQ(picture->PictureTypeStr(), QStringLiteral("PNG"));
  EXPECT_EQ(picture->size(), QSize(30, 20));
  EXPECT_EQ(picture->Color(), FromQColor(QColor(1, 2, 3))) << "the bottom-left pixel";
  EXPECT_TRUE(picture->ShowCenterMark());
  // A file that is no picture: false, no centre mark, no message.
  WriteBytes(tmp.File(QStringLiteral("b.jpg")), QByteArray("not a picture"));
  auto* broken = new TXvDrawPictureItem(page.get());
  EXPECT_FALSE(broken->LoadFromPictureFile(tmp.File(QStringLiteral("b.jpg"))));
  EXPECT_FALSE(broken->ShowCenterMark());
  // The type comes from the file name's extension: the content is no picture, yet the type is set
  // although loading failed.
  EXPECT_EQ(broken->PictureTypeStr(), QStringLiteral("JPG"));
  WriteBytes(tmp.File(QStringLiteral("c.az")), QByteArray("not a picture"));
  EXPECT_FALSE(broken->LoadFromPictureFile(tmp.File(QStringLiteral("c.az"))));
  EXPECT_EQ(broken->PictureTypeStr(), QStringLiteral("AZ")) << "every letter from a to z";
  // Deleting an item takes it off the page, so the page can go on being used.
  delete broken;
  // A photo wider than a card prints is read at the kept size; one at that size as it is.
  for (int width : {kDesignPictureMaxSide, kDesignPictureMaxSide + 100}) {
    QImage photo(width, 10, QImage::Format_RGB888);
    photo.fill(Qt::blue);
    ASSERT_TRUE(photo.save(tmp.File(QStringLiteral("photo.png"))));
    auto* wide = new TXvDrawPictureItem(page.get());
    ASSERT_TRUE(wide->LoadFromPictureFile(tmp.File(QStringLiteral("photo.png"))));
    EXPECT_EQ(wide->Picture().width(), kDesignPictureMaxSide) << width;
    // The height shrinks in proportion: 10 x max / (max + 100) is a little under 10 and comes to
    // 9. A photo exactly at the limit keeps its 10 rows.
    EXPECT_EQ(wide->Picture().height(), width == kDesignPictureMaxSide ? 10 : 9) << width;
    delete wide;
  }
  // Proportional from the content's 3:2, rounded (31 / 1.5 = 20.67); Stretch set to what it is
  // changes nothing.
  picture->resize(31, 5);
  // The width leads: 31 is kept, and the height of 5 is replaced by one worked out from it.
  picture->SetProportional(true);
  EXPECT_EQ(picture->height(), 21);
  picture->SetModified(false);
  picture->SetStretch(picture->Stretch());
  EXPECT_FALSE(picture->Modified());
  picture->SetStretch(!picture->Stretch());
  EXPECT_TRUE(picture->Modified());
  // Proportional: a handle keeps the aspect ratio 3:2.
  picture->setGeometry(0, 0, 30, 20);
  QTest::mouseMove(picture, QPoint(28, 18));
  picture->SetItemCursor(Qt::SizeFDiagCursor);
  picture->BeginDrag(QPoint(28, 18));
  // Again the width leads. The pointer asks for 60 x 25, but the height becomes 60 x 2 / 3 = 40
  // and the pointer's 25 is ignored. With the item at the page's origin, item and page coordinates
  // are the same here.
  page->DragItemTo(QPoint(60, 25));
  page->DropItem();
  EXPECT_EQ(picture->size(), QSize(60, 40));
}

TEST(DesignPage, PagePictureShowsEachItemAtItsPlace) {
  auto page = NewDesignPage();
  auto* shape = new TXvDrawShapeItem(page.get());
  shape->SetBrush(QBrush(Qt::red));
  shape->SetPen(QPen(Qt::red));
  shape->SetMM(1, 2000);
  shape->SetMM(2, 3000);
  // Numbers 3 and 4 set the sides, 10 mm each, so the shape spans 2000 to 3000 across and 3000 to
  // 4000 down.
  shape->SetMM(3, 1000);
  shape->SetMM(4, 1000);
  auto* picture = new TXvDrawPictureItem(page.get());
  QImage blue(20, 20, QImage::Format_RGB888);
  blue.fill(Qt::blue);
  picture->SetPicture(blue);
  picture->SetMM(1, 6000);
  picture->SetMM(2, 10000);
  // Selected on purpose: the page picture must leave out the frame and the handles that the screen
  // would show.
  page->SelectItem(shape);
  const QPicture& pic = page->DrawToMetafile();
  EXPECT_EQ(pic.boundingRect(), QRect(0, 0, 378, 559));
  QImage out(378, 559, QImage::Format_RGB32);
  // Black, so that any part the page picture fails to paint cannot pass for the white page colour.
  out.fill(Qt::black);
  QPainter p(&out);
  p.drawPicture(0, 0, pic);
  p.end();
  EXPECT_EQ(out.pixelColor(page->MMToPixel(2500), page->MMToPixel(3500)), QColor(Qt::red));
  EXPECT_EQ(out.pixelColor(page->MMToPixel(6000) + 10, page->MMToPixel(10000) + 10), QColor(Qt::blue));
  EXPECT_EQ(out.pixelColor(5, 5), QColor(Qt::white)) << "the page colour, no grid";
  // On the screen a solid grid line runs down the page at 10 mm, so this is where the grid would
  // show if it were drawn.
  EXPECT_EQ(out.pixelColor(page->MMToPixel(1000), 5), QColor(Qt::white)) << "no grid line";
  // The shape's top-left corner, where the screen would have a black handle.
  EXPECT_EQ(out.pixelColor(page->MMToPixel(2000), page->MMToPixel(3000)), QColor(Qt::red)) << "no handle";
}

// A text is drawn on its background colour, or through it when transparent, aligned in its
// bitmap; a picture as it is. Each drawing after a change shows the change (an item keeps its
// turned bitmap only while nothing of it changes).
TEST(DesignPage, ItemsDrawTheirContentAndEachChange) {
  auto page = NewDesignPage();
  auto* text = new TXvDrawTextItem(page.get());
  QFont f = text->ItemFont();
  f.setPixelSize(40);
  // The lowest byte is red and the highest of the three is blue, the reverse of the usual RRGGBB
  // order.
  text->SetItemFont(f, 0x0000FF);  // red
  text->SetColor(0xFF0000);        // blue
  // A single letter above eight: the long line sets the width of the box, which leaves the short
  // one room to show its alignment.
  text->SetText(QStringLiteral("W\r\nWWWWWWWW"));
  text->SetMM(1, 500);
  text->SetMM(2, 500);
  auto* picture = new TXvDrawPictureItem(page.get());
  QImage green(20, 20, QImage::Format_RGB888);
  green.fill(Qt::green);
  picture->SetPicture(green);
  picture->SetMM(1, 6000);
  picture->SetMM(2, 10000);
  // Draws the whole page afresh on every call, so a bitmap kept by an item after a change would
  // show up in the counts below.
  const auto drawn = [&] {
    QImage out(page->size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    p.drawPicture(0, 0, page->DrawToMetafile());
    return out;
  };
  // Taken once and used for all the later drawings. This holds because the changes below leave the
  // text and the size of its letters alone.
  const QRect box = text->geometry();
  const auto count = [&](const QImage& image, QColor colour, const QRect& in) {
    int n = 0;
    // QRect's bottom and right are the last pixels inside it, hence the inclusive loops.
    for (int y = in.top(); y <= in.bottom(); ++y)
      for (int x = in.left(); x <= in.right(); ++x) n += image.pixelColor(x, y) == colour;
    return n;
  };
  // The leftmost column of the first line that holds red.
  const auto firstRed = [&](const QImage& image) {
    // Scans column by column through the upper half of the box, where the first line is. The
    // limits let slightly blended red pass but keep out both white and blue backgrounds. The
    // result counts from the box's left edge and is -1 when no red is found.
    for (int x = box.left(); x <= box.right(); ++x)
      for (int y = box.top(); y < box.top() + box.height() / 2; ++y)
        if (image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).blue() < 80) return x - box.left();
    return -1;
  };
  QImage image = drawn();
  EXPECT_EQ(count(image, Qt::blue, box), 0) << "transparent: the page shows through";
  EXPECT_GT(count(image, Qt::white, box), 0);
  EXPECT_GT(count(image, Qt::red, box), 0);
  const int left = firstRed(image);
  // Checked by itself, because the -1 for no red would pass the comparison below.
  EXPECT_GE(left, 0);
  EXPECT_LT(left, box.width() / 4) << "the first line at the left";
  EXPECT_EQ(image.pixelColor(picture->geometry().center()), QColor(Qt::green));
  text->SetTransparent(false);
  image = drawn();
  EXPECT_GT(count(image, Qt::blue, box), 0) << "opaque: its background";
  // The opaque background has to fill the whole box, with no pixel of the white page left.
  EXPECT_EQ(count(image, Qt::white, box), 0);
  text->SetAlignment(taRightJustify);
  // One letter of eight takes about an eighth of the width, so at the right it begins near 7/8,
  // and centred near 7/16.
  EXPECT_GT(firstRed(drawn()), box.width() * 3 / 4) << "the first line at the right";
  text->SetAlignment(taCenter);
  const int centre = firstRed(drawn());
  EXPECT_GT(centre, box.width() / 4);
  EXPECT_LT(centre, box.width() * 3 / 4);
  // The same font with another colour: the size stays, so only a fresh drawing can get rid of the
  // red.
  text->SetItemFont(f, 0x00FF00);  // green letters
  image = drawn();
  EXPECT_EQ(count(image, Qt::red, box), 0);
  EXPECT_GT(count(image, Qt::green, box), 0);
  QImage yellow(20, 20, QImage::Format_RGB888);
  yellow.fill(Qt::yellow);
  picture->SetPicture(yellow);
  EXPECT_EQ(drawn().pixelColor(picture->geometry().center()), QColor(Qt::yellow));
}

TEST(DesignPage, LoadingASecondDesignLeavesOnlyItsItemsAndSavingDeselects) {
  TempFolder tmp;
  auto a = NewDesignPage();
  // The page takes the new item into its list, which is why the two shapes are saved without being
  // kept in variables.
  new TXvDrawShapeItem(a.get());
  new TXvDrawShapeItem(a.get());
  ASSERT_TRUE(a->SaveToFile(tmp.File(QStringLiteral("a.dpd"))));
  auto b = NewDesignPage();
  auto* only = new TXvDrawTextItem(b.get());
  only->SetText(QStringLiteral("b"));
  b->SelectItem(only);
  ASSERT_TRUE(b->SaveToFile(tmp.File(QStringLiteral("b.dpd"))));
  // Saving drops the selection on both sides: the page has no selected item, and the item no
  // longer counts itself selected.
  EXPECT_EQ(b->SelectedItem(), nullptr);
  EXPECT_FALSE(only->Selected());
  auto page = NewDesignPage();
  ASSERT_TRUE(page->LoadFromFile(tmp.File(QStringLiteral("a.dpd"))));
  EXPECT_EQ(page->Items().size(), 2);
  ASSERT_TRUE(page->LoadFromFile(tmp.File(QStringLiteral("b.dpd"))));
  // One and not three: the two shapes loaded from the first file are gone.
  EXPECT_EQ(page->Items().size(), 1);
  EXPECT_EQ(page->FileName(), tmp.File(QStringLiteral("b.dpd")));
  // Loads a design as the two calls above do, but drops the file name that the previous load had
  // set.
  ASSERT_TRUE(page->LoadTemplate(tmp.File(QStringLiteral("a.dpd"))));
  EXPECT_TRUE(page->FileName().isEmpty()) << "a template makes the design untitled";
  EXPECT_FALSE(page->IsModified());
}

TEST(DesignPage, MountLaysThePageOut) {
  TXvDrawMountPanel mount;
  EXPECT_TRUE(mount.PageRect().isNull());
  auto page = NewDesignPage();
  // Released from the smart pointer, which would otherwise destroy the page while the mount still
  // shows it.
  TXvDrawPanel* raw = page.release();
  mount.SetDrawPanel(raw);
  EXPECT_EQ(mount.PageRect(), QRect(24, 32, 378, 559));
  // Margins of 24 at the sides and 32 above and below give 426 x 623 in portrait.
  EXPECT_EQ(mount.size(), QSize(24 + 378 + 24, 32 + 559 + 32));
  // Only the page is told to turn. The mount has to follow by itself and becomes 607 x 442.
  raw->SetOrientation(dpoLandscape);
  EXPECT_EQ(mount.size(), QSize(24 + 559 + 24, 32 + 378 + 32));
}

namespace {
// Counts one kind of event of the widgets it is installed on.
class TEventCounter : public QObject {
 public:
  TEventCounter(QEvent::Type type, std::function<void()> seen) : FType(type), FSeen(std::move(seen)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == FType) FSeen();
    // False lets the event go on to the widget, so counting does not keep it from painting.
    return false;
  }

 private:
  QEvent::Type FType;
  std::function<void()> FSeen;
};
}  // namespace

// What the page, its items and the mount paint, and that moving the band repaints the page.
// An item removed forgets the selection and the drag only when they are its own; a page made
// without a scale of its own takes the screen's.
TEST(DesignPage, RemovingAnItemForgetsOnlyItsOwnSelectionAndDrag) {
  auto page = NewDesignPage();
  auto* kept = new TXvDrawShapeItem(page.get());
  kept->setGeometry(10, 10, 20, 20);
  auto* other = new TXvDrawShapeItem(page.get());
  page->SelectItem(kept);
  // Here the grab point is on the page. The item moves by the pointer's way from it: (25 - 15, 35
  // - 15) = (10, 20), which takes it from (10, 10) to (20, 30).
  page->BeginItemDrag(kept, QPoint(15, 15), false);
  // Deleted in the middle of the other item's drag, which must go on undisturbed.
  delete other;
  EXPECT_EQ(page->SelectedItem(), kept);
  page->DragItemTo(QPoint(25, 35));
  page->DropItem();
  EXPECT_EQ(kept->pos(), QPoint(20, 30));
  page->BeginItemDrag(kept, QPoint(25, 35), false);
  // Now the dragged item itself goes. The calls below must find no item to move and must not touch
  // the deleted one.
  delete kept;
  EXPECT_EQ(page->SelectedItem(), nullptr);
  page->DragItemTo(QPoint(40, 40));
  page->DropItem();
  EXPECT_TRUE(page->Items().isEmpty());

  TXvDrawPanel plain;
  // A full metre, so that a small difference in scale still shows after rounding to whole pixels.
  EXPECT_EQ(plain.MMToPixel(100000), static_cast<int>(Round(100000 * ScreenDrawScaleFactor())));
  // With a scale of zero both sides of the check above would be 0 and agree, so the length has to
  // be positive too.
  EXPECT_GT(plain.MMToPixel(100000), 0);
}

TEST(DesignPage, WhatIsPainted) {
  auto page = NewDesignPage();
  // A hidden widget gets no paint events, and the count at the end depends on them.
  page->show();
  auto* line = new TXvDrawShapeItem(page.get());
  line->SetShapeStyle(ssVertLine);
  line->setGeometry(100, 100, 40, 30);
  auto shot = [](QWidget& w) {
    QImage image(w.size(), QImage::Format_RGB32);
    // White, so that places the widget leaves unpainted read as light in the checks for dark
    // pixels.
    image.fill(Qt::white);
    w.render(&image);
    return image;
  };
  QImage image = shot(*line);
  // The line runs down the middle of the 40-pixel width, at x = 20. The points at x = 10 used for
  // the frame lie clear of it and of the handles.
  EXPECT_LT(qGray(image.pixel(20, 1)), 128) << "a vertical line from the top";
  EXPECT_LT(qGray(image.pixel(20, 28)), 128) << "straight down to the bottom";
  EXPECT_GT(qGray(image.pixel(10, 0)), 200) << "no frame while not selected";
  // Selected: the frame round the item and the right-middle handle inside it.
  page->SelectItem(line);
  image = shot(*line);
  EXPECT_LT(qGray(image.pixel(10, 0)), 128);
  EXPECT_LT(qGray(image.pixel(10, 29)), 128);
  int index = -1;
  ASSERT_TRUE(line->HandleAtPos(38, 14, index));
  EXPECT_EQ(index, 3);
  page->SelectItem(nullptr);

  // The grid's lines run from the page's first row of pixels; every 10 mm solid, the 5 mm
  // ones between them dotted, across and down.
  image = shot(*page);
  EXPECT_EQ(image.pixelColor(page->MMToPixel(1000), 0), ToQColor(clSilver));
  const auto silverAlong = [&](bool column, int at) {
    int n = 0;
    // Looks at the first 90 pixels of one column or row. A count of 90 means a solid line, and a
    // smaller one above zero a dotted line. The strip ends before the item at (100, 100), which is
    // rendered along with the page.
    for (int i = 0; i < 90; ++i) n += image.pixelColor(column ? at : i, column ? i : at) == ToQColor(clSilver);
    return n;
  };
  EXPECT_EQ(silverAlong(true, page->MMToPixel(1000)), 90);
  EXPECT_LT(silverAlong(true, page->MMToPixel(500)), 90);
  EXPECT_GT(silverAlong(true, page->MMToPixel(500)), 0);
  EXPECT_EQ(silverAlong(false, page->MMToPixel(2000)), 90);
  EXPECT_LT(silverAlong(false, page->MMToPixel(1500)), 90);

  // The mount's border lies outside the page.
  TXvDrawMountPanel mount;
  mount.SetDrawPanel(NewDesignPage().release());
  image = shot(mount);
  const QRect r = mount.PageRect();
  EXPECT_LT(qGray(image.pixel(r.left() + 10, r.top() - 1)), 128);
  EXPECT_LT(qGray(image.pixel(r.left() - 1, r.top() + 10)), 128);

  // Moving the band repaints the page.
  int paints = 0;
  TEventCounter counter(QEvent::Paint, [&] { ++paints; });
  page->installEventFilter(&counter);
  page->Selector().BeginSelect(10, 10);
  // Lets any painting caused by beginning the band happen now, before the count is reset, so that
  // what follows is due to the move.
  QCoreApplication::processEvents();
  paints = 0;
  page->Selector().MoveSelect(60, 70);
  // Repaints requested by the move wait in the event queue, so they have to be processed before
  // counting.
  QCoreApplication::processEvents();
  EXPECT_GT(paints, 0);
  page->Selector().EndSelect(false);
}
