// The gallery's files and thumbnails, the template gallery, the text input and the print
// preview, on the offscreen platform with real folders.
#include "DesignFixture.h"

#include "mail/design/XvDrawPreviewFm.h"
#include "mail/design/XvDrawTemplateGalleryFm.h"
#include "mail/design/XvGalleryUtils.h"
#include "mail/design/XvMemoDlg.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// With no format given, QImage::save picks one from the file name's suffix, so the same helper
// writes the png and bmp files. A failed ASSERT leaves only this helper, and the calling test goes
// on.
void SavePicture(const QString& fileName, int w, int h, QColor color) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(color);
  ASSERT_TRUE(image.save(fileName));
}

// A design file of one red shape at 10/10 mm.
void SaveDesign(const QString& fileName) {
  auto page = NewDesignPage();
  auto* shape = new TXvDrawShapeItem(page.get());
  shape->SetBrush(QBrush(Qt::red));
  shape->SetMM(1, 1000);
  shape->SetMM(2, 1000);
  ASSERT_TRUE(page->SaveToFile(fileName));
}

// Flattens the tree into one line a node, parent before children, with two spaces a level, so a
// single list comparison checks names, order and nesting. A template in a sub-folder of the root
// is at depth 2 and gets four spaces.
QStringList TreeLines(QTreeWidget* tree) {
  QStringList out;
  // A std::function and not auto, because the lambda calls itself by name.
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* node, int depth) {
    out << QString(depth * 2, u' ') + node->text(0);
    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), depth + 1);
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
  return out;
}

}  // namespace

TEST(GalleryFiles, ThumbnailPlacesKindsAndDisplayNames) {
  struct TRow {
    int Pw, Ph;
    QRect Expected;
  };
  // A picture that fits is never enlarged; a larger one is scaled by its tighter side and centred.
  // For 640x480 the height is 480*64/640 = 48 and the top (64-48)/2 = 8. For 65x10 it is 640/65 =
  // 9.8, rounded to 10 where cutting off would give 9, and the top is 27.
  const TRow rows[] = {
      {40, 30, QRect(12, 17, 40, 30)},  // fits: its own size, centred
      {64, 64, QRect(0, 0, 64, 64)},    // exactly the box
      {640, 480, QRect(0, 8, 64, 48)},  // wider: the box's width
      {480, 640, QRect(8, 0, 48, 64)},  // taller: the box's height
      {65, 10, QRect(0, 27, 64, 10)},   // one pixel too wide: scaled, rounded
  };
  for (const TRow& r : rows) EXPECT_EQ(PictureThumbRect(r.Pw, r.Ph, 64, 64), r.Expected) << r.Pw << "x" << r.Ph;

  struct TName {
    const char* File;
    TGalleryFileKind Kind;
    const char* Display;
  };
  // Kinds go by the last extension, whatever its case. In the first row the display name loses the
  // earlier ".JPG" and keeps the final ".jpg"; cutting at the last dot would give "photo.JPG"
  // instead. Design files count as gfkOther.
  const TName names[] = {
      {"/g/photo.JPG.jpg", gfkPicture, "photo.jpg"},
      {"/g/Memo.TXT", gfkText, "Memo"},
      {"/g/card.dpd", gfkOther, "card"},
      {"/g/noext", gfkOther, "noext"},
      {"/g/logo.png", gfkPicture, "logo"},
  };
  for (const TName& n : names) {
    TGalleryFileInfo info(QString::fromUtf8(n.File));
    EXPECT_EQ(info.FileKind(), n.Kind) << n.File;
    EXPECT_EQ(info.DisplayName(), QString::fromUtf8(n.Display)) << n.File;
    // -1 stands for no thumbnail yet, since 0 would be a usable index.
    EXPECT_EQ(info.ThumbIndex, -1);
  }
  EXPECT_TRUE(ExtensionInMask(QStringLiteral("a.dpd"), QStringLiteral("*.DPD")));
  EXPECT_FALSE(ExtensionInMask(QStringLiteral("a.dp"), QStringLiteral("*.DPD"))) << "a part of an extension is none";
  // An empty extension needs its own check: a plain substring search would find it in any mask.
  EXPECT_FALSE(ExtensionInMask(QStringLiteral("a."), QStringLiteral("*.DPD")));

  // Real files: the picture in the box on white; no maker, a broken picture: no thumbnail.
  TempFolder tmp;
  SavePicture(tmp.File(QStringLiteral("wide.png")), 640, 480, Qt::blue);
  SavePicture(tmp.File(QStringLiteral("small.bmp")), 40, 30, Qt::red);
  WriteBytes(tmp.File(QStringLiteral("broken.jpg")), "not a picture");
  WriteBytes(tmp.File(QStringLiteral("words.txt")), "hello");
  QImage thumb;
  ASSERT_TRUE(MakeThumbnail(tmp.File(QStringLiteral("wide.png")), 64, 64, thumb));
  EXPECT_EQ(thumb.size(), QSize(64, 64));
  // The 640x480 picture fills rows 8 to 55 of the box, so row 4 is margin and row 32 is picture.
  EXPECT_EQ(thumb.pixelColor(32, 4), QColor(Qt::white));
  EXPECT_EQ(thumb.pixelColor(32, 32), QColor(Qt::blue));
  ASSERT_TRUE(MakeThumbnail(tmp.File(QStringLiteral("small.bmp")), 64, 64, thumb));
  // The 40x30 picture lies at 12/17 and so covers columns 12 to 51 and rows 17 to 46. The four
  // points are its first and last pixel and their neighbours just outside, which catches a shift
  // or a stretch by one pixel.
  EXPECT_EQ(thumb.pixelColor(11, 17), QColor(Qt::white));
  EXPECT_EQ(thumb.pixelColor(12, 17), QColor(Qt::red));
  EXPECT_EQ(thumb.pixelColor(51, 46), QColor(Qt::red));
  EXPECT_EQ(thumb.pixelColor(52, 47), QColor(Qt::white));
  // Thirty rows pressed into one leave 40/30 = 1.3 columns, so this is close to a side rounding
  // down to nothing.
  ASSERT_TRUE(MakeThumbnail(tmp.File(QStringLiteral("small.bmp")), 10, 1, thumb)) << "a box of one row";
  EXPECT_EQ(thumb.size(), QSize(10, 1));
  // The strip has 20001 pixels in all, far fewer than the 307200 of wide.png, which is accepted.
  // The refusal therefore depends on the length of a side and not on the area.
  SavePicture(tmp.File(QStringLiteral("strip.png")), 20001, 1, Qt::blue);
  EXPECT_FALSE(MakeThumbnail(tmp.File(QStringLiteral("strip.png")), 64, 64, thumb)) << "too large a side is not decoded";
  // The two failures differ: broken.jpg has a picture's extension but no readable content, while
  // for words.txt no maker is found at all.
  EXPECT_FALSE(MakeThumbnail(tmp.File(QStringLiteral("broken.jpg")), 64, 64, thumb));
  EXPECT_FALSE(MakeThumbnail(tmp.File(QStringLiteral("words.txt")), 64, 64, thumb));
  EXPECT_FALSE(FindThumbMaker(QStringLiteral("words.txt")));
}

TEST(TemplateGallery, FoldersTemplatesChoiceAndSteps) {
  TempFolder tmp;
  const QString root = tmp.File(QStringLiteral("Templates"));
  QDir().mkpath(root + QStringLiteral("/春"));
  QDir().mkpath(root + QStringLiteral("/空"));
  SaveDesign(root + QStringLiteral("/春/桜.dpd"));
  SaveDesign(root + QStringLiteral("/春/梅.DPD"));
  SaveDesign(root + QStringLiteral("/年賀.dpd"));
  WriteBytes(root + QStringLiteral("/readme.txt"), "x");
  // Has the right extension but no readable design. It must still be listed, because the listing
  // goes by name; the failure shows up later, when its picture is wanted.
  WriteBytes(root + QStringLiteral("/壊れ.dpd"), "object TForm1\r\n");
  // Declared before the gallery, so it is destroyed after it and the pointer given to SetIniFile
  // stays valid.
  TMemIniFile ini(tmp.File(QStringLiteral("editor.ini")));
  ini.WriteString(QStringLiteral("TemplateGallery"), QStringLiteral("GalleryPath"), root);

  TFormDrawTemplateGallery gallery;
  gallery.SetIniFile(&ini);
  EXPECT_EQ(gallery.TemplateDir(), root);
  EXPECT_EQ(TreeLines(gallery.TVGallery),
            QStringList({QStringLiteral("Templates"), QStringLiteral("  春"), QStringLiteral("    桜"),
                         QStringLiteral("    梅"), QStringLiteral("  空"), QStringLiteral("  壊れ"),
                         QStringLiteral("  年賀")}))
      << "sub-folders first, an empty folder still shown, only design files";
  EXPECT_TRUE(gallery.TVGallery->topLevelItem(0)->isExpanded());
  // Folders are not counted. The list follows the tree from top to bottom: 0 is 桜, 1 is 梅, 2 is 壊れ
  // and 3 is 年賀. The steps below rely on these places, hence the ASSERT.
  ASSERT_EQ(gallery.Templates().Count(), 4);

  // Cancelled: no file. Chosen through the tree: OK only with a template chosen, its picture shown.
  TScriptedDialogs dialogs;
  dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << q.toStdString(); };
  dialogs.Push(TDialogAnswer::Form(mrCancel));
  EXPECT_FALSE(gallery.Execute());
  // The function plays the user while Execute runs, and what it returns is the dialog's result. It
  // has to be queued before Execute is called.
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_FALSE(gallery.ButtonOK->isEnabled());
    QTreeWidgetItem* spring = gallery.TVGallery->topLevelItem(0)->child(0);
    gallery.TVGallery->setCurrentItem(spring);
    EXPECT_FALSE(gallery.ButtonOK->isEnabled()) << "a folder is no template";
    gallery.TVGallery->setCurrentItem(spring->child(0));
    EXPECT_TRUE(gallery.ButtonOK->isEnabled());
    const QPixmap shown = gallery.ImagePreview->pixmap();
    EXPECT_FALSE(shown.isNull());
    // A plain if, because an ASSERT returns without a value and would not compile in a lambda that
    // returns one.
    if (!shown.isNull()) {
      const QImage image = shown.toImage();
      EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::red)) << "the template's shape at 10 mm";
      EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    }
    QTest::mouseClick(gallery.ButtonOK, Qt::LeftButton);
    return gallery.ModalResult();
  }));
  ASSERT_TRUE(gallery.Execute());
  EXPECT_EQ(gallery.GetFileName(), root + QStringLiteral("/春/桜.dpd"));

  // Steps: without a choice "前" takes the first; "次" on the last keeps it; the tree follows.
  gallery.SelectTemplateEntry(nullptr);
  // The choice made in Execute was cleared just before, so this step has no current place to count
  // from.
  QTest::mouseClick(gallery.ButtonPrev, Qt::LeftButton);
  EXPECT_EQ(gallery.Selected(), gallery.Templates().Items(0));
  // Last goes to place 3, Next has nowhere further to go, and the Prev below then lands on place
  // 2, the unreadable file.
  QTest::mouseClick(gallery.ButtonLast, Qt::LeftButton);
  QTest::mouseClick(gallery.ButtonNext, Qt::LeftButton);
  EXPECT_EQ(gallery.Selected(), gallery.Templates().Items(3));
  EXPECT_EQ(gallery.TVGallery->currentItem()->text(0), QStringLiteral("年賀"));
  QTest::mouseClick(gallery.ButtonPrev, Qt::LeftButton);
  EXPECT_EQ(gallery.TVGallery->currentItem()->text(0), QStringLiteral("壊れ"));
  EXPECT_TRUE(gallery.ImagePreview->pixmap().isNull()) << "a file that cannot be read shows no picture";
  EXPECT_FALSE(gallery.ImagePreview->text().isEmpty());
  QTest::mouseClick(gallery.ButtonFirst, Qt::LeftButton);
  EXPECT_EQ(gallery.Selected(), gallery.Templates().Items(0));

  // The explorer's choice: a file that exists, else none.
  gallery.SelectExplorerPath(root + QStringLiteral("/年賀.dpd"));
  EXPECT_EQ(gallery.GetFileName(), root + QStringLiteral("/年賀.dpd"));
  // The path exists but is a folder, so it also has to clear the file chosen just before.
  gallery.SelectExplorerPath(root + QStringLiteral("/春"));
  EXPECT_EQ(gallery.Selected(), nullptr);
  EXPECT_FALSE(gallery.ButtonOK->isEnabled());

  // No folder: the default beside the program; a folder without templates: no steps.
  TFormDrawTemplateGallery other;
  EXPECT_EQ(other.TemplateDir(), DesignProgramFolder() + QStringLiteral("Templates"));
  other.SetTemplateDir(root + QStringLiteral("/空"));
  // With an empty list there is no first entry to fall back on, so the step must leave the choice
  // at none.
  QTest::mouseClick(other.ButtonNext, Qt::LeftButton);
  EXPECT_EQ(other.Selected(), nullptr);

  // Folders nested deeper than 16 levels end there.
  QString deep = tmp.File(QStringLiteral("deep"));
  // Builds deep/1/2/.../20, each folder named after its level, so the last name in the tree tells
  // where the walk stopped.
  for (int i = 1; i <= 20; ++i) deep += QStringLiteral("/%1").arg(i);
  QDir().mkpath(deep);
  other.SetTemplateDir(tmp.File(QStringLiteral("deep")));
  const QStringList lines = TreeLines(other.TVGallery);
  // The root's own line and 16 levels below it. The count also shows that setting a new folder
  // replaces the old tree.
  EXPECT_EQ(lines.size(), 17);
  EXPECT_EQ(lines.last().trimmed(), QStringLiteral("16"));
}

TEST(TemplateGallery, ExplorerShowsFoldersAndDesignFiles) {
  TempFolder tmp;
  const QString root = tmp.File(QStringLiteral("mine"));
  QDir().mkpath(root + QStringLiteral("/sub"));
  SaveDesign(root + QStringLiteral("/card.dpd"));
  SaveDesign(root + QStringLiteral("/Upper.DPD"));
  WriteBytes(root + QStringLiteral("/notes.txt"), "x");
  TFormDrawTemplateGallery gallery;
  EXPECT_EQ(gallery.ExplorerFiles->model(), nullptr) << "no file system watched before the tab is shown";
  gallery.PageGallery->setCurrentIndex(1);
  QAbstractItemModel* files = gallery.ExplorerFiles->model();
  ASSERT_NE(files, nullptr);
  auto* folders = qobject_cast<QFileSystemModel*>(gallery.ExplorerFolders->model());
  ASSERT_NE(folders, nullptr);
  gallery.ExplorerFolders->setCurrentIndex(folders->index(root));
  auto* fileModel = qobject_cast<QFileSystemModel*>(files);
  ASSERT_NE(fileModel, nullptr);
  // Asks for the root index on every call, because the rows arrive while the test waits. The names
  // are sorted here, so the view's own order does not matter; upper case sorts before lower case,
  // which puts Upper.DPD first.
  auto names = [&] {
    QStringList out;
    const QModelIndex top = gallery.ExplorerFiles->rootIndex();
    for (int i = 0; i < fileModel->rowCount(top); ++i) out << fileModel->fileName(fileModel->index(i, 0, top));
    out.sort();
    return out;
  };
  // The model reads the folder in its own thread.
  EXPECT_TRUE(QTest::qWaitFor([&] { return names().size() >= 3; }, 30000)) << names().join(u',').toStdString();
  // The wait ends at three or more names, so it is this exact comparison that shows notes.txt is
  // filtered out.
  EXPECT_EQ(names(), QStringList({QStringLiteral("Upper.DPD"), QStringLiteral("card.dpd"), QStringLiteral("sub")}));
  const QModelIndex card = fileModel->index(root + QStringLiteral("/card.dpd"));
  gallery.ExplorerFiles->setCurrentIndex(card);
  EXPECT_EQ(gallery.GetFileName(), root + QStringLiteral("/card.dpd"));
  EXPECT_TRUE(gallery.ButtonOK->isEnabled());
  // Back and forth between the tabs keeps the models.
  gallery.PageGallery->setCurrentIndex(0);
  gallery.PageGallery->setCurrentIndex(1);
  // The same model object as before, so coming back to the tab neither reads the folder anew nor
  // loses the chosen file.
  EXPECT_EQ(gallery.ExplorerFiles->model(), files);
  EXPECT_EQ(gallery.GetFileName(), root + QStringLiteral("/card.dpd"));
}

TEST(MemoDialog, TypedLinesLoadAndSave) {
  TMemoDlg dlg;
  TScriptedDialogs dialogs;
  dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << q.toStdString(); };
  dlg.SetText(QStringLiteral("前の文章"));
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_TRUE(dlg.MBox->toPlainText().isEmpty()) << "each run starts empty";
    // Typed through the input method, as Japanese text is.
    dlg.MBox->setFocus();
    // A commit string arrives as one event without key presses, so a memo that handled only keys
    // would stay empty here.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("謹賀新年"));
    QCoreApplication::sendEvent(dlg.MBox, &commit);
    QTest::mouseClick(dlg.ButtonOK, Qt::LeftButton);
    return dlg.ModalResult();
  }));
  ASSERT_TRUE(dlg.Execute());
  // The text was typed without a line break; GetText ends the last line with CR LF.
  EXPECT_EQ(dlg.GetText(), QStringLiteral("謹賀新年\r\n"));
  dialogs.Push(TDialogAnswer::Form(mrCancel));
  EXPECT_FALSE(dlg.Execute());

  TempFolder tmp;
  const QString sjis = tmp.File(QStringLiteral("sjis.txt")), saved = tmp.File(QStringLiteral("saved.txt"));
  WriteBytes(sjis, ToCp932(QStringLiteral("一行目\r\n二行目\r\n")));
  dlg.SetText(QStringLiteral("消える"));
  dialogs.Push(TDialogAnswer::Choice(TDialogKind::OpenFile, sjis));
  // The button is clicked outside Execute, and the click itself opens the file dialog, so the
  // answer is queued first.
  QTest::mouseClick(dlg.ButtonLoad, Qt::LeftButton);
  EXPECT_EQ(dlg.GetText(), QStringLiteral("一行目\r\n二行目\r\n")) << "loading replaces the memo";
  dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, saved));
  QTest::mouseClick(dlg.ButtonSave, Qt::LeftButton);
  // Comparing bytes checks both the code page and the line ends: the closing CR LF is written once
  // and not doubled by the round trip.
  EXPECT_EQ(ReadBytes(saved), ToCp932(QStringLiteral("一行目\r\n二行目\r\n")));
  // A file that cannot be read: told once, the memo kept.
  dialogs.Push(TDialogAnswer::Choice(TDialogKind::OpenFile, tmp.File(QStringLiteral("missing.txt"))));
  // Answers are used in the order queued: first the file name, then the error message. A second
  // message would find no answer and fail the test through OnUnscripted.
  dialogs.Push(TDialogAnswer::Message(mrOk));
  QTest::mouseClick(dlg.ButtonLoad, Qt::LeftButton);
  EXPECT_EQ(dialogs.Last().Kind, TDialogKind::Message);
  EXPECT_EQ(dlg.GetText(), QStringLiteral("一行目\r\n二行目\r\n"));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST(DesignPreview, ThePagePictureAtItsOwnSize) {
  auto page = NewDesignPage();
  auto* shape = new TXvDrawShapeItem(page.get());
  shape->SetBrush(QBrush(Qt::red));
  // The corner pixel checked below belongs to the outline, so the pen has to be red as well as the
  // brush.
  shape->SetPen(QPen(Qt::red));
  shape->SetMM(1, 5000);
  shape->SetMM(2, 7000);
  // Selected on purpose: selection handles at the shape's corner would show up in the picture if
  // the preview painted them.
  page->SelectItem(shape);
  TFormXvDrawPreview preview;
  EXPECT_EQ(preview.size(), QSize(740, 544));
  EXPECT_FALSE(preview.ButtonPrint->isEnabled()) << "nothing to print with";
  preview.Execute(page.get());
  EXPECT_TRUE(preview.isVisible());
  // The picture is 559 pixels high and the window 544, so it is not shrunk to fit the window.
  EXPECT_EQ(preview.ImagePreview->size(), QSize(378, 559));
  EXPECT_EQ(preview.ImagePreview->pos(), QPoint(8, 8));
  const QImage image = preview.ImagePreview->pixmap().toImage();
  // 5500/7500 lies 5 mm inside the shape, clear of its outline.
  EXPECT_EQ(image.pixelColor(page->MMToPixel(5500), page->MMToPixel(7500)), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(page->MMToPixel(5000), page->MMToPixel(7000)), QColor(Qt::red)) << "no handles";
  int prints = 0;
  preview.SetOnPrint([&] { ++prints; });
  // A disabled button ignores the click, so the count of one also shows that setting the handler
  // made printing available.
  QTest::mouseClick(preview.ButtonPrint, Qt::LeftButton);
  EXPECT_EQ(prints, 1);
  QTest::mouseClick(preview.ButtonClose, Qt::LeftButton);
  EXPECT_FALSE(preview.isVisible());
}
