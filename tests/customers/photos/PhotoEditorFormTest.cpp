// The photo editor window driven offscreen: zoom and the window's size, the selection and
// the refused crop, one-level undo, the angle box, saving in the format of the extension and
// the question on closing; the selection rectangle's handles; the photo frame.
#include "customers/photos/FormGraphicFileEditor.h"
#include "customers/photos/VesmarPhotoFrame.h"
#include "customers/photos/VesmarPhotos.h"
#include "customers/photos/VesmarTrackBox.h"
#include "platform/rtl/DateUtils.h"
#include "ui/controls/VesmarDialogs.h"

#include "support/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <functional>

namespace vesmar::test {
namespace {

QString EditorPicture(const QString& fileName, int w, int h, QRgb colour = qRgb(120, 60, 30)) {
  QImage image(w, h, QImage::Format_RGB888);
  image.fill(colour);
  EXPECT_TRUE(image.save(fileName)) << fileName.toStdString();
  return fileName;
}

// Runs Execute with the drive as the window's user; gives Execute's result.
bool EditorRun(TScriptedDialogs& dialogs, const QString& file, const std::function<void(TFormGraphicFileEditor&)>& drive) {
  dialogs.Push(TDialogAnswer::FormDriven([&drive](QDialog& form) {
    drive(static_cast<TFormGraphicFileEditor&>(form));
    return mrCancel;
  }));
  return EditPhotoFile(file);
}

QRgb EditorPixel(const TFormGraphicFileEditor& ed, int x, int y) { return ed.Picture().pixel(x, y) | 0xFF000000u; }

TEST(PhotoEditorForm, ZoomSelectionCropAndUndo) {
  TempFolder t;
  TScriptedDialogs dialogs;
  const QString file = EditorPicture(t.File(QStringLiteral("a.bmp")), 300, 200);
  EXPECT_FALSE(EditorRun(dialogs, file, [&](TFormGraphicFileEditor& ed) {
    EXPECT_EQ(ed.windowTitle(), QStringLiteral("a.bmp"));
    EXPECT_FALSE(ed.CoolBarImage->isHidden());
    EXPECT_FALSE(ed.ButtonUndo->isEnabled());
    // The default selection: half the picture, at least 100, centred.
    ed.ButtonIsSelecting->click();
    EXPECT_TRUE(ed.Selecting());
    EXPECT_EQ(ed.Selector->geometry(), QRect(75, 50, 150, 100));
    EXPECT_TRUE(ed.ButtonFitSelected->isEnabled());
    // Dragged partly outside: only the part inside counts, and the status bar says so.
    ed.Selector->setGeometry(250, 150, 100, 100);
    ed.Selector->MouseDown(50, 50);
    ed.Selector->MouseMove(51, 51);
    ed.Selector->MouseUp();
    EXPECT_EQ(ed.StatusPanels[2]->text(), QStringLiteral("選択範囲：開始(253,153) 幅=46 高さ=46"));
    // Wholly outside: the crop is refused and the picture stays.
    ed.Selector->setGeometry(400, 300, 50, 50);
    dialogs.Push(TDialogAnswer::Message(mrYes));
    dialogs.Push(TDialogAnswer::Message(mrOk));
    ed.ButtonFitSelected->click();
    EXPECT_EQ(dialogs.Last().Text, QStringLiteral("選択範囲が不正です"));
    EXPECT_EQ(ed.Picture().size(), QSize(300, 200));
    EXPECT_TRUE(ed.Modified());
    // Inside: the track rectangle (10, 8, 30 x 20) is kept.
    ed.Selector->setGeometry(8, 6, 34, 24);
    dialogs.Push(TDialogAnswer::Message(mrYes));
    ed.ButtonFitSelected->click();
    EXPECT_EQ(ed.Picture().size(), QSize(30, 20));
    EXPECT_FALSE(ed.Selecting());
    // Zoom 200 % on a 300 x 200 picture: 600 x 400 and a window 632 wide.
    ed.ButtonUndoClick();
    EXPECT_EQ(ed.Picture().size(), QSize(300, 200));
    EXPECT_FALSE(ed.CanUndo());
    EXPECT_FALSE(ed.ButtonUndo->isEnabled());
    ed.SetSelecting(true);
    ed.Zoom(200);
    EXPECT_EQ(ed.Picture().size(), QSize(600, 400));
    EXPECT_FALSE(ed.Selecting());
    EXPECT_EQ(ed.width(), 632);
    EXPECT_EQ(ed.StatusPanels[0]->text(), QStringLiteral("BMP"));
    EXPECT_EQ(ed.StatusPanels[1]->text(), QStringLiteral("600 × 400"));
    // Turning right then left restores the size.
    ed.ButtonTurnRight->click();
    EXPECT_EQ(ed.Picture().size(), QSize(400, 600));
    ed.ButtonTurnLeft->click();
    EXPECT_EQ(ed.Picture().size(), QSize(600, 400));
    // One level of undo: after two changes it restores the state before the second.
    ed.ColorEffect(ceNega);
    ed.ColorEffect(ceGray);
    ed.ButtonUndo->click();
    EXPECT_EQ(EditorPixel(ed, 0, 0), qRgb(135, 195, 225));
    EXPECT_FALSE(ed.ButtonUndo->isEnabled());
    ed.ButtonUndo->click();
    EXPECT_EQ(EditorPixel(ed, 0, 0), qRgb(135, 195, 225));
    // Closing after an undo still asks; No closes without saving.
    dialogs.Push(TDialogAnswer::Message(mrNo));
    ed.done(mrCancel);
    EXPECT_EQ(dialogs.Last().Text, QStringLiteral("画像は変更されています。\r\n保存しますか？"));
  }));
  EXPECT_EQ(QImage(file).size(), QSize(300, 200));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST(PhotoEditorForm, SavingKeepsTheFormatOfTheExtension) {
  TempFolder t;
  TScriptedDialogs dialogs;
  struct Row {
    const char* name;
    const char* format;  // what saving writes
    QByteArray magic;
  } rows[] = {{"upper.JPG", "jpg", QByteArray("\xFF\xD8", 2)}, {"photo.jpeg", "jpg", QByteArray("\xFF\xD8", 2)},
              {"anim.gif", "gif", QByteArray("GIF89a")},       {"plain.bmp", "bmp", QByteArray("BM")}};
  for (const Row& r : rows) {
    const QString file = t.File(QString::fromLatin1(r.name));
    // Left half white, right half black.
    QImage source(16, 8, QImage::Format_RGB888);
    source.fill(QColor(0, 0, 0));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) source.setPixel(x, y, qRgb(255, 255, 255));
    if (QByteArray(r.format) == "gif") {
      QByteArray gif;
      ASSERT_TRUE(EncodeGifImage(source, gif));
      WriteBytes(file, gif);
    } else {
      ASSERT_TRUE(source.save(file, r.format)) << r.name;
    }
    const bool saved = EditorRun(dialogs, file, [&](TFormGraphicFileEditor& ed) {
      ed.Mirror(mtHorz);
      dialogs.Push(TDialogAnswer::Message(mrCancel));  // Cancel keeps the window open
      ed.done(mrCancel);
      EXPECT_TRUE(ed.Modified());
      dialogs.Push(TDialogAnswer::Message(mrYes));
      ed.done(mrCancel);
      EXPECT_FALSE(ed.Modified());
    });
    EXPECT_TRUE(saved) << r.name;
    const QByteArray bytes = ReadBytes(file);
    EXPECT_TRUE(bytes.startsWith(r.magic)) << r.name;
    const QImage back(file);
    ASSERT_EQ(back.size(), QSize(16, 8)) << r.name;
    EXPECT_GT(qRed(back.pixel(15, 0)), 200) << r.name;  // mirrored
    EXPECT_LT(qRed(back.pixel(0, 0)), 60) << r.name;
    if (QByteArray(r.format) == "bmp") {
      EXPECT_EQ(static_cast<int>(static_cast<uint8_t>(bytes.at(28))), 24);
    }
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST(PhotoEditorForm, AngleBoxAndFilesThatCannotBeRead) {
  TempFolder t;
  TScriptedDialogs dialogs;
  const QString file = EditorPicture(t.File(QStringLiteral("b.bmp")), 40, 20);
  EditorRun(dialogs, file, [&](TFormGraphicFileEditor& ed) {
    dialogs.Push(TDialogAnswer::Input(QStringLiteral("４５度")));
    ed.AngleInputClick();
    EXPECT_EQ(ed.Picture().size(), QSize(42, 42));
    for (const char* bad : {"abc", "0", "°"}) {
      dialogs.Push(TDialogAnswer::Input(QString::fromUtf8(bad)));
      dialogs.Push(TDialogAnswer::Message(mrOk));
      ed.AngleInputClick();
      EXPECT_EQ(dialogs.Last().Text, QStringLiteral("入力が不正です。数値だけを入力してください")) << bad;
    }
    EXPECT_EQ(ed.Picture().size(), QSize(42, 42));
    dialogs.Push(TDialogAnswer::Message(mrNo));
    ed.done(mrCancel);
  });
  // A damaged picture or an unknown extension: reported, the window is not opened and the
  // editor keeps the earlier file.
  WriteBytes(t.File(QStringLiteral("broken.jpg")), "not a picture");
  EditorPicture(t.File(QStringLiteral("c.png")), 4, 4);
  for (const char* name : {"broken.jpg", "c.png"}) {
    dialogs.Push(TDialogAnswer::Message(mrOk));
    EXPECT_FALSE(EditPhotoFile(t.File(QString::fromLatin1(name)))) << name;
    EXPECT_TRUE(dialogs.Last().Text.contains(QStringLiteral("読み込めませんでした"))) << name;
    EXPECT_EQ(GetFormGraphicFileEditor()->FileName(), file);
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST(PhotoEditorTrackBox, HandlesResizeAndTheInsideMoves) {
  // W 50, H 40: middle handles at 22..27 and 17..22.
  struct Row {
    const char* name;
    QPoint hover, drag;
    QRect out;
  } rows[] = {
      {"top-left", {2, 2}, {5, 4}, {15, 14, 45, 36}},
      {"top-middle", {24, 2}, {30, -10}, {10, 0, 50, 50}},
      {"bottom-right", {47, 37}, {60, 50}, {10, 10, 60, 50}},
      {"bottom-left", {2, 37}, {-5, 30}, {5, 10, 55, 30}},
      {"bottom-right, width would be 0", {47, 37}, {0, 30}, {10, 10, 50, 40}},
      {"the middle moves", {25, 20}, {30, 26}, {15, 16, 50, 40}},
  };
  for (const Row& r : rows) {
    QWidget parent;
    TTrackBox box(&parent);
    box.setGeometry(10, 10, 50, 40);
    int sized = 0, moved = 0;
    box.OnTrackChange = [&](TTrackBox*, bool sz) { ++(sz ? sized : moved); };
    box.MouseMove(r.hover.x(), r.hover.y());
    box.MouseDown(r.hover.x(), r.hover.y());
    box.MouseMove(r.drag.x(), r.drag.y());
    EXPECT_EQ(box.geometry(), r.out) << r.name;
    box.MouseUp();
    EXPECT_EQ(box.TrackState, 0) << r.name;
    EXPECT_EQ(box.HandleIndex, 8) << r.name;
    EXPECT_EQ(moved + sized, box.geometry() == QRect(10, 10, 50, 40) ? 0 : 1) << r.name;
  }
  // Sizing off: a press on a handle neither resizes nor moves.
  QWidget parent;
  TTrackBox box(&parent);
  box.setGeometry(10, 10, 50, 40);
  box.SetTrackSizeEnable(false);
  box.MouseMove(47, 37);
  box.MouseDown(47, 37);
  EXPECT_EQ(box.TrackState, 1);
  box.MouseMove(60, 50);
  EXPECT_EQ(box.geometry(), QRect(10, 10, 50, 40));
  EXPECT_EQ(box.GetTrackRect(), QRect(12, 12, 46, 36));
}

TEST(PhotoEditorFrame, PhotoDateEmptyFrameAndRealSize) {
  TempFolder t;
  TScriptedDialogs dialogs;
  TPhotoFrame frame;
  EXPECT_TRUE(frame.LabelPhotoInfo->text().isEmpty());
  EXPECT_FALSE(frame.ButtonViewPhoto->isEnabled());
  auto photo = TPhotoFile::New();
  photo->SetFileName(EditorPicture(t.File(QStringLiteral("1-5_x.bmp")), 30, 20));
  photo->PhotoDate = EncodeDate(2026, 3, 2);
  frame.SetPhotoFile(photo.get());
  EXPECT_EQ(frame.LabelPhotoInfo->text(), QStringLiteral("撮影日：2026年03月02日（月）"));
  EXPECT_TRUE(frame.ButtonViewPhoto->isEnabled());
  EXPECT_FALSE(frame.ImagePhoto->pixmap().isNull());
  // The button shows the photo in the editor's view mode: no tool bars.
  bool toolBars = true;
  QSize shown;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& ed = static_cast<TFormGraphicFileEditor&>(form);
    toolBars = !ed.CoolBarImage->isHidden();
    shown = ed.Picture().size();
    return mrCancel;
  }));
  frame.ButtonViewPhoto->click();
  EXPECT_FALSE(toolBars);
  EXPECT_EQ(shown, QSize(30, 20));
  // A row whose file is gone keeps its date; no photo: an empty frame.
  auto gone = TPhotoFile::New();
  gone->SetFileName(t.File(QStringLiteral("gone.jpg")));
  gone->PhotoDate = EncodeDate(2025, 12, 31);
  frame.SetPhotoFile(gone.get());
  EXPECT_EQ(frame.LabelPhotoInfo->text(), QStringLiteral("撮影日：2025年12月31日（水）"));
  EXPECT_TRUE(frame.ImagePhoto->pixmap().isNull());
  frame.SetPhotoFile(nullptr);
  EXPECT_EQ(frame.LabelPhotoInfo->text(), QStringLiteral("写真はありません"));
  EXPECT_FALSE(frame.ButtonViewPhoto->isEnabled());
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vesmar::test
