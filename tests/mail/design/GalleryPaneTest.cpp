// The gallery pane on real folders: its folders from the settings, a folder's pictures with
// thumbnails made by the worker and its phrases, the choice and activation, the picture's
// preview with zoom and band, and the folder list dialog.
#include "DesignFixture.h"

#include "mail/design/XvDrawTemplateGalleryFm.h"
#include "mail/design/XvGalleryFm.h"
#include "platform/inifile/IniFiles.h"
#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// Saves a picture of one flat colour, its format taken by Qt from the file suffix. The flat fill
// lets a test check a thumbnail by a single pixel. A failed ASSERT leaves only this helper, so the
// calling test runs on without the file.
void SaveGalleryPicture(const QString& fileName, int w, int h, QColor color) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(color);
  ASSERT_TRUE(image.save(fileName));
}

// Spins the event loop until the worker is done, so what the worker queues to the pane is
// delivered during the wait. A pane with no worker counts as done. After 60 seconds it returns
// false, which is why callers assert the result.
bool WaitForThumbs(TFormGallery& g) {
  return QTest::qWaitFor([&] { return !g.ThreadRunning() && (!g.Thread() || g.Thread()->isFinished()); }, 60000);
}

}  // namespace

// Takes one pane through its whole use, so later checks build on the choice and folder left by
// earlier ones. The settings file is declared before the panes and therefore outlives the one that
// is handed its address.
TEST(GalleryPane, FoldersPicturesPhrasesAndTheChoice) {
  TempFolder tmp;
  const QString root = tmp.File(QStringLiteral("素材"));
  QDir().mkpath(root + QStringLiteral("/季節/春"));
  // The name carries two extensions; the list must show it as photo.jpg while the full path stays
  // as it is on disk.
  SaveGalleryPicture(root + QStringLiteral("/photo.JPG.jpg"), 640, 480, Qt::blue);
  SaveGalleryPicture(root + QStringLiteral("/small.png"), 40, 30, Qt::red);
  WriteBytes(root + QStringLiteral("/挨拶.txt"), QStringLiteral("拝啓\r\n新春の候").toUtf8());
  // Neither picture nor phrase: the tabs below must still count 2 and 1.
  WriteBytes(root + QStringLiteral("/notes.doc"), "x");
  TMemIniFile ini(tmp.File(QStringLiteral("editor.ini")));
  ini.WriteString(QStringLiteral("GalleryPath"), QStringLiteral("わたしの素材"), root);
  // Only a width is stored. The thumbnails below come out 48 wide and 64 high, so the height does
  // not depend on this key.
  ini.WriteInteger(QStringLiteral("Gallery"), QStringLiteral("ThumbWidth"), 48);

  // No folder in the settings: the gallery beside the program.
  TFormGallery plain;
  // Neither SetIniFile nor RefreshGallery was called on this pane; its one fallback node is there
  // from construction.
  ASSERT_EQ(plain.TVGallery->topLevelItemCount(), 1);
  EXPECT_EQ(plain.TVGallery->topLevelItem(0)->text(0), QStringLiteral("素材集"));
  EXPECT_EQ(plain.Paths().first().second, DesignProgramFolder() + QStringLiteral("Gallery"));

  TFormGallery g;
  g.SetIniFile(&ini);
  // The tree is rebuilt after the settings are in place, so the node takes its name from the key
  // and its subfolders from the stored path.
  g.RefreshGallery();
  ASSERT_EQ(g.TVGallery->topLevelItemCount(), 1);
  QTreeWidgetItem* top = g.TVGallery->topLevelItem(0);
  EXPECT_EQ(top->text(0), QStringLiteral("わたしの素材"));
  ASSERT_EQ(top->childCount(), 1);
  EXPECT_EQ(top->child(0)->text(0), QStringLiteral("季節"));
  EXPECT_EQ(top->child(0)->child(0)->text(0), QStringLiteral("春"));
  EXPECT_TRUE(top->isExpanded());
  EXPECT_EQ(g.ThumbSize(), QSize(48, 64));

  // Making the node current is enough to load its folder, with no call to ShowFolder. The file
  // lists and tab counts are ready at once; the thumbnails follow from the worker.
  g.TVGallery->setCurrentItem(top);
  EXPECT_EQ(g.PageGallery->tabText(0), QStringLiteral("画像（2）"));
  EXPECT_EQ(g.PageGallery->tabText(1), QStringLiteral("文章（1）"));
  ASSERT_EQ(g.GraphicFiles().Count(), 2);
  EXPECT_EQ(g.GraphicFiles().Items(0)->DisplayName(), QStringLiteral("photo.jpg"));
  // Thumb() has nothing reliable to give before the worker ends, so the test stops here if the
  // wait times out.
  ASSERT_TRUE(WaitForThumbs(g));
  for (int i = 0; i < 2; ++i) {
    const QImage thumb = g.Thumb(g.GraphicFiles().Items(i));
    ASSERT_FALSE(thumb.isNull()) << i;
    // A thumbnail has the full cell size whatever the picture's shape: 640×480 fits 48 wide as
    // 48×36, and the rest of the 64 rows is margin.
    EXPECT_EQ(thumb.size(), QSize(48, 64));
  }
  // (24, 32) is the middle of the 48×64 cell, so it lies inside the picture and not in the margin.
  // PNG is lossless, which allows an exact colour check; the JPEG at row 0 would not.
  EXPECT_EQ(g.Thumb(g.GraphicFiles().Items(1)).pixelColor(24, 32), QColor(Qt::red));
  EXPECT_TRUE(g.Thumb(nullptr).isNull());
  TGalleryFileInfo beyond(root + QStringLiteral("/small.png"));
  beyond.ThumbIndex = 2;  // one past the two thumbnails made
  EXPECT_TRUE(g.Thumb(&beyond).isNull());
  EXPECT_TRUE(g.TVGallery->isEnabled());
  EXPECT_EQ(g.PBar->value(), 0) << "the bar goes back when the worker ends";
  EXPECT_FALSE(g.PanelStatus->isVisible());
  // Row 0 is a fixed heading row, so one phrase makes two rows and phrase n sits in row n + 1.
  EXPECT_EQ(g.GridWord->rowCount(), 2);
  // The file's CR LF is shown as a bare line feed in the cell.
  EXPECT_EQ(g.GridWord->item(1, 1)->text(), QStringLiteral("拝啓\n新春の候"));
  EXPECT_EQ(g.GridWord->columnWidth(0), 8);
  EXPECT_EQ(g.GridWord->rowHeight(0), 8);

  // The choice and the double click; a drag carries the file.
  int activated = 0;
  QString added;
  // The handler dereferences SelectedInfo() without a check, so the pane must set the choice
  // before it calls, and must not call at all when nothing is chosen.
  g.OnActivate = [&](TFormGallery& gallery) {
    ++activated;
    added = gallery.SelectedInfo()->FileName();
  };
  // The picture menu's 詳細 only with a picture chosen (no choice: nothing to show).
  Q_EMIT g.LVGraphic->customContextMenuRequested(QPoint(4, 4));
  EXPECT_FALSE(g.popProperty->isEnabled());
  // The menu opens without blocking the test and is closed here before the next request.
  g.PopupGallery->hide();
  // Activation also chooses the picture: the menu opened next finds the details item enabled.
  g.ActivatePicture(1);
  EXPECT_EQ(added, root + QStringLiteral("/small.png"));
  Q_EMIT g.LVGraphic->customContextMenuRequested(QPoint(4, 4));
  EXPECT_TRUE(g.popProperty->isEnabled());
  g.PopupGallery->hide();
  // Choosing the fixed row clears the picture chosen before, so SelectedInfo() becomes null.
  g.SelectPhrase(0);
  EXPECT_EQ(g.SelectedInfo(), nullptr) << "the fixed row is no phrase";
  g.ActivatePhrase(0);
  // Still 1 from the picture: activating the fixed row did not reach the handler.
  EXPECT_EQ(activated, 1);
  g.ActivatePhrase(1);
  EXPECT_EQ(added, root + QStringLiteral("/挨拶.txt"));
  // Qt leaves mimeData() results to the caller, hence the unique_ptr. The payload is the file's
  // full path in UTF-8.
  std::unique_ptr<QMimeData> mime(g.LVGraphic->model()->mimeData({g.LVGraphic->model()->index(0, 0)}));
  ASSERT_NE(mime, nullptr);
  EXPECT_EQ(QString::fromUtf8(mime->data(TFormGallery::DragMimeType())), root + QStringLiteral("/photo.JPG.jpg"));

  EXPECT_TRUE(g.LVGraphic->dragEnabled());
  EXPECT_EQ(g.LVGraphic->model()->mimeData({QModelIndex()}), nullptr) << "no row, no drag";
  // Rows 0 and 1 hold the two pictures, so row 2 is the first one past the end.
  EXPECT_EQ(g.LVGraphic->model()->mimeData({g.LVGraphic->model()->index(2, 0)}), nullptr);

  // A folder of phrases only brings the phrase tab to the front; every phrase has its row
  // under the fixed one and drags its own file.
  const QString words = tmp.File(QStringLiteral("words"));
  QDir().mkpath(words);
  // The suffix is matched without regard to case; this file is the first of the three phrases.
  WriteBytes(words + QStringLiteral("/a.TXT"), "a");
  WriteBytes(words + QStringLiteral("/b.txt"), "b");
  WriteBytes(words + QStringLiteral("/c.txt"), "c");
  // ShowFolder takes a folder that is neither in the settings nor in the tree.
  g.ShowFolder(words);
  EXPECT_EQ(g.PageGallery->currentWidget(), g.SheetText);
  EXPECT_EQ(g.PBar->maximum(), 3) << "pictures and phrases";
  EXPECT_TRUE(g.GridWord->dragEnabled());
  ASSERT_EQ(g.GridWord->rowCount(), 4);
  EXPECT_EQ(g.GridWord->item(3, 1)->text(), QStringLiteral("c"));
  // Row 2 is the second phrase, b.txt, because the fixed row shifts the list by one.
  std::unique_ptr<QMimeData> phrase(g.GridWord->model()->mimeData({g.GridWord->model()->index(2, 1)}));
  ASSERT_NE(phrase, nullptr);
  EXPECT_EQ(QString::fromUtf8(phrase->data(TFormGallery::DragMimeType())), words + QStringLiteral("/b.txt"));
  EXPECT_EQ(g.GridWord->model()->mimeData({g.GridWord->model()->index(0, 1)}), nullptr) << "the fixed row";
}

// The limit keeps a deep folder chain from being followed to its end: 18 nested folders are made
// and 16 appear.
TEST(GalleryPane, TheFolderTreeStopsSixteenLevelsDown) {
  TempFolder tmp;
  QString deep = tmp.File(QStringLiteral("deep"));
  for (int i = 1; i <= 18; ++i) deep += QStringLiteral("/d%1").arg(i);
  ASSERT_TRUE(QDir().mkpath(deep));
  TMemIniFile ini(tmp.File(QStringLiteral("editor.ini")));
  // The settings name the top folder, while the variable deep by now holds the path of the
  // innermost one.
  ini.WriteString(QStringLiteral("GalleryPath"), QStringLiteral("深い"), tmp.File(QStringLiteral("deep")));
  TFormGallery g;
  g.SetIniFile(&ini);
  g.RefreshGallery();
  ASSERT_EQ(g.TVGallery->topLevelItemCount(), 1);
  int levels = 0;
  // Counts steps down from the top node, not nodes: the top itself is level 0 and d16 is the last
  // child reached, so d17 and d18 are absent.
  for (QTreeWidgetItem* node = g.TVGallery->topLevelItem(0); node->childCount() > 0; node = node->child(0)) ++levels;
  EXPECT_EQ(levels, 16);
}

TEST(GalleryPane, ManyPicturesAndAnotherFolderWhileTheWorkerRuns) {
  TempFolder tmp;
  const QString many = tmp.File(QStringLiteral("many")), one = tmp.File(QStringLiteral("one"));
  QDir().mkpath(many);
  QDir().mkpath(one);
  QImage tiny(2, 2, QImage::Format_RGB32);
  tiny.fill(Qt::blue);
  // The number is padded to four digits, p0000 to p1499. So many files keep the worker busy while
  // the next folder is asked for.
  for (int i = 0; i < 1500; ++i) ASSERT_TRUE(tiny.save(many + QStringLiteral("/p%1.png").arg(i, 4, 10, QChar(u'0'))));
  SaveGalleryPicture(one + QStringLiteral("/green.bmp"), 20, 20, Qt::green);
  TFormGallery g;
  g.ShowFolder(many);
  EXPECT_EQ(g.PageGallery->tabText(0), QStringLiteral("画像（1,500）"));
  TMakeThumbThread* first = g.Thread();
  ASSERT_NE(first, nullptr);
  // At once another folder: the first worker stops before the second starts, and none of its
  // thumbnails reaches the new list.
  QPointer<TMakeThumbThread> watch(first);
  // The pointer in first may dangle from here on. The QPointer turns null when the object is
  // destroyed, so it can be tested without touching freed memory.
  g.ShowFolder(one);
  EXPECT_TRUE(watch.isNull()) << "the first worker was stopped, waited for and freed";
  ASSERT_TRUE(WaitForThumbs(g));
  // Delivers whatever the first worker may still have queued, so a late thumbnail would show up in
  // the checks below.
  QCoreApplication::processEvents();
  ASSERT_EQ(g.GraphicFiles().Count(), 1);
  // The numbering starts afresh with the new folder; a leftover thumbnail of the first folder
  // would have taken index 0.
  EXPECT_EQ(g.GraphicFiles().Items(0)->ThumbIndex, 0);
  EXPECT_EQ(g.Thumb(g.GraphicFiles().Items(0)).pixelColor(32, 32), QColor(Qt::green));
}

TEST(PicturePreview, ZoomBandAndCopy) {
  TempFolder tmp;
  const QString file = tmp.File(QStringLiteral("card.png"));
  QImage picture(40, 30, QImage::Format_RGB32);
  // Red grows with x and green with y, at most 39 × 6 = 234 and 29 × 8 = 232, so no two pixels
  // share a colour and a copied area can be placed exactly.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) picture.setPixelColor(x, y, QColor(x * 6, y * 8, 0));
  ASSERT_TRUE(picture.save(file));
  TFormPicturePreview preview;
  EXPECT_EQ(preview.windowTitle(), QStringLiteral("ファイルを選択してください"));
  TGalleryFileInfo entry(file);
  preview.ShowInfo(&entry);
  EXPECT_EQ(preview.windowTitle(), QStringLiteral("card.png のプロパティ"));
  EXPECT_EQ(preview.StatusKind->text(), QStringLiteral("PNG"));
  EXPECT_EQ(preview.StatusSize->text(), QStringLiteral("40×30[px]"));
  EXPECT_EQ(preview.ImagePicture->size(), QSize(40, 30));
  // The index picks a step of the zoom list: 0 is 25%, 6 is 175%, 7 is 200% and 10 is the last. A
  // button goes off when there is no step left in its direction.
  preview.SetZoomIndex(7);  // 200%
  EXPECT_EQ(preview.Percentage(), 200);
  EXPECT_EQ(preview.ImagePicture->size(), QSize(80, 60));
  preview.SetZoomIndex(10);
  EXPECT_FALSE(preview.ButtonZoomIn->isEnabled());
  EXPECT_TRUE(preview.ButtonZoomOut->isEnabled());
  preview.SetZoomIndex(0);
  // 40 × 0.25 is 10, and 30 × 0.25 is 7.5, which rounds up to 8.
  EXPECT_EQ(preview.ImagePicture->size(), QSize(10, 8)) << "25% rounded";
  EXPECT_FALSE(preview.ButtonZoomOut->isEnabled());
  preview.SetZoomIndex(7);
  QTest::mouseClick(preview.ButtonZoomOut, Qt::LeftButton);
  EXPECT_EQ(preview.Percentage(), 175);
  QTest::mouseClick(preview.ButtonZoomIn, Qt::LeftButton);
  EXPECT_EQ(preview.Percentage(), 200);

  // A band drawn up and to the left is the same band; 4 pixels are none.
  preview.BeginBand(QPoint(10, 10));
  preview.MoveBand(QPoint(14, 14));
  preview.EndBand();
  EXPECT_FALSE(preview.ButtonCopy->isEnabled());
  // Drawn from the lower right to the upper left, inside the 80×60 picture shown at 200%.
  QTest::mousePress(preview.ImagePicture, Qt::LeftButton, {}, QPoint(60, 50));
  QTest::mouseMove(preview.ImagePicture, QPoint(20, 10));
  // Called directly as well, so the band's end does not hinge on how the synthetic mouse move is
  // delivered.
  preview.MoveBand(QPoint(20, 10));
  QTest::mouseRelease(preview.ImagePicture, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_EQ(preview.Band(), QRect(QPoint(20, 10), QPoint(60, 50)));
  // Screen points are divided by the zoom: at 200% (20, 10) becomes (10, 5) and (60, 50) becomes
  // (30, 25).
  EXPECT_EQ(preview.BandInPicture(), QRect(QPoint(10, 5), QPoint(30, 25)));
  ASSERT_TRUE(preview.ButtonCopy->isEnabled());
  preview.ButtonCopy->click();
  const QImage copied = QApplication::clipboard()->image();
  // A QRect made from two corners includes both, so 10 to 30 is 21 pixels, and 5 to 25 likewise.
  // The copy has the picture's own resolution, not the zoomed one.
  EXPECT_EQ(copied.size(), QSize(21, 21));
  EXPECT_EQ(copied.pixelColor(0, 0), picture.pixelColor(10, 5));
  EXPECT_FALSE(preview.ButtonCopy->isEnabled()) << "the band goes once copied";
  EXPECT_TRUE(preview.Band().isNull());
  TGalleryFileInfo missing(tmp.File(QStringLiteral("none.png")));
  EXPECT_THROW(preview.ShowInfo(&missing), Exception);
}

TEST(PathList, RowsAddedMovedDeletedAndStored) {
  TempFolder tmp;
  const QString a = tmp.File(QStringLiteral("a")), b = tmp.File(QStringLiteral("b")), c = tmp.File(QStringLiteral("新しい"));
  for (const QString& f : {a, b, c}) QDir().mkpath(f);
  TMemIniFile ini(tmp.File(QStringLiteral("editor.ini")));
  ini.WriteString(QStringLiteral("GalleryPath"), QStringLiteral("A"), a);
  ini.WriteString(QStringLiteral("GalleryPath"), QStringLiteral("B"), b);
  TFormGallery g;
  g.SetIniFile(&ini);
  TScriptedDialogs dialogs;
  // A dialog that no queued answer covers fails the test.
  dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << q.toStdString(); };
  // This body runs later, when the click on ButtonBrowsePath opens the dialog. Its return value
  // becomes the dialog's result.
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TPathListDlg&>(form);
    EXPECT_EQ(dlg.Grid->rowCount(), 2);
    EXPECT_FALSE(dlg.ButtonDelete->isEnabled()) << "nothing chosen yet";
    // Queued from inside the open form, for the folder dialog that ButtonAdd opens next.
    dialogs.Push(TDialogAnswer::Choice(TDialogKind::Folder, c));
    dlg.ButtonAdd->click();
    EXPECT_EQ(dlg.Grid->rowCount(), 3);
    // A new row takes the last part of the folder's path as its name.
    EXPECT_EQ(dlg.Grid->item(2, 0)->text(), QStringLiteral("新しい"));
    EXPECT_EQ(dlg.Grid->currentRow(), 2);
    EXPECT_FALSE(dlg.ButtonDown->isEnabled()) << "the last row";
    EXPECT_TRUE(dlg.ButtonUp->isEnabled());
    // Swaps rows 1 and 2, giving A, 新しい, B. The cursor remains on row 2, which now holds B.
    dlg.ButtonUp->click();
    EXPECT_EQ(dlg.Grid->item(1, 0)->text(), QStringLiteral("新しい"));
    EXPECT_EQ(dlg.Grid->currentRow(), 2) << "the cursor stays in place";
    dlg.Grid->setCurrentCell(0, 0);
    EXPECT_FALSE(dlg.ButtonUp->isEnabled()) << "the first row";
    dlg.ButtonDelete->click();
    dlg.ButtonOK->click();
    return dlg.ModalResult();
  }));
  g.ButtonBrowsePath->click();
  EXPECT_EQ(g.Paths(), (QList<QPair<QString, QString>>{{QStringLiteral("新しい"), c}, {QStringLiteral("B"), b}}));
  TStringList stored;
  ini.ReadSectionValues(QStringLiteral("GalleryPath"), stored);
  ASSERT_EQ(stored.Count(), 2);
  // The new name comes before B although B was in the file first, so the section is written anew
  // in grid order; the deleted A is gone from it too.
  EXPECT_EQ(stored[0], QStringLiteral("新しい=") + c);
  EXPECT_EQ(g.TVGallery->topLevelItemCount(), 2);
  // Cancel changes nothing.
  dialogs.Push(TDialogAnswer::Form(mrCancel));
  g.ButtonBrowsePath->click();
  EXPECT_EQ(g.Paths().size(), 2);
  EXPECT_EQ(dialogs.Pending(), 0);
}
