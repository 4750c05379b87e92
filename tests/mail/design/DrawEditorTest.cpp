// The design editor window offscreen with the scale fixed: placing new items, the change state
// and the save question, the edit keys between a pane's field and the page, locked items, a
// gallery drop and printing at true size.
#include "DesignFixture.h"

#include "mail/design/XvDrawEditorFm.h"
#include "mail/design/XvDrawItemPropertyFm.h"
#include "mail/design/XvGalleryFm.h"
#include "mail/design/XvMemoDlg.h"
#include "platform/inifile/IniFiles.h"
#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <QToolBar>
#include <QToolButton>

#include <QLabel>
#include <QPushButton>
#include <QImage>
#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

struct TEditorFixture : ::testing::Test {
  void SetUp() override {
    SetDrawScaleFactorOverride(0.0378);
    Editor = std::make_unique<TFormXvDrawEditor>(nullptr, Tmp.File(QStringLiteral("editor.ini")));
    SetDrawScaleFactorOverride(0);
    Editor->show();
    Dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << q.toStdString(); };
  }
  TXvDrawShapeItem* AddShape() {
    Editor->MenuShapes->actions().at(ssRect)->trigger();
    return qobject_cast<TXvDrawShapeItem*>(Editor->Page()->SelectedItem());
  }
  TempFolder Tmp;
  TScriptedDialogs Dialogs;
  std::unique_ptr<TFormXvDrawEditor> Editor;
};

}  // namespace

TEST_F(TEditorFixture, NewItemsCascadeAndTheChangeState) {
  EXPECT_EQ(Editor->windowTitle(), QStringLiteral("デザインエディタ - 新規デザイン"));
  EXPECT_EQ(Editor->DocName(), QStringLiteral("新規デザイン"));
  EXPECT_FALSE(Editor->ActionSave->isEnabled()) << "a new design is unmodified";
  struct TPlace {
    int N, Left, Top;
  };
  const TPlace places[] = {{1, 500, 500}, {9, 4500, 4500}, {10, 500, 0}, {11, 1000, 500}, {20, 1000, 0}};
  int made = 0;
  for (const TPlace& p : places) {
    TXvDrawShapeItem* last = nullptr;
    while (made < p.N) {
      last = AddShape();
      ++made;
    }
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->MMLeft(), p.Left) << p.N;
    EXPECT_EQ(last->MMTop(), p.Top) << p.N;
  }
  EXPECT_TRUE(Editor->ActionSave->isEnabled());
  EXPECT_EQ(Editor->StatusPanels[0]->text(), QStringLiteral("100×148[mm]"));

  // Saved: Save off; a change: on; opened again: off, the caption and DocName the file's name
  // (never its path), or the name the host gives.
  const QString file = Tmp.File(QStringLiteral("card.dpd"));
  ASSERT_TRUE(Editor->SaveFile(file));
  EXPECT_FALSE(Editor->ActionSave->isEnabled());
  EXPECT_EQ(Editor->windowTitle(), QStringLiteral("デザインエディタ - card"));
  EXPECT_EQ(Editor->DocName(), QStringLiteral("card"));
  Editor->SetDesignName(QStringLiteral(" 春のご案内 "));
  EXPECT_EQ(Editor->windowTitle(), QStringLiteral("デザインエディタ - 春のご案内"));
  EXPECT_EQ(Editor->DocName(), QStringLiteral("card")) << "the print job keeps the file's name";
  Editor->Page()->Items().first()->SetMM(1, 700);
  Editor->UpdateActions();
  EXPECT_TRUE(Editor->ActionSave->isEnabled());
  Dialogs.Push(TDialogAnswer::Message(mrNo));
  Editor->ActionNew->trigger();
  EXPECT_TRUE(Editor->Page()->Items().isEmpty());
  EXPECT_EQ(Editor->windowTitle(), QStringLiteral("デザインエディタ - 新規デザイン")) << "the host's name goes with New";
  ASSERT_TRUE(Editor->OpenFile(file));
  EXPECT_EQ(Editor->Page()->Items().size(), 20);
  EXPECT_FALSE(Editor->ActionSave->isEnabled());
}

// Every tool button tells what it does in words of its own: no caption twice, none of one
// character, each with a hint.
TEST_F(TEditorFixture, TheToolBarTellsItsButtonsApart) {
  QStringList captions;
  for (QAction* a : Editor->ToolBar->actions()) {
    if (a->isSeparator()) continue;
    auto* button = qobject_cast<QToolButton*>(Editor->ToolBar->widgetForAction(a));
    ASSERT_NE(button, nullptr) << a->objectName().toStdString();
    EXPECT_GT(button->text().size(), 1) << a->objectName().toStdString();
    EXPECT_FALSE(button->toolTip().isEmpty()) << a->objectName().toStdString();
    EXPECT_FALSE(captions.contains(button->text())) << button->text().toStdString();
    captions << button->text();
  }
  EXPECT_EQ(captions.size(), 15);
  EXPECT_TRUE(captions.contains(QStringLiteral("印刷")) && captions.contains(QStringLiteral("プレビュー")));
  EXPECT_TRUE(captions.contains(QStringLiteral("最前面へ")) && captions.contains(QStringLiteral("最背面へ")));
  // The context menu keeps the full captions.
  EXPECT_EQ(Editor->ActionBringToFront->text(), QStringLiteral("最前面に移動(&F)"));
}

// At the editor's own size, a chosen picture's pane shows the picture above its button: a
// pane too low for it scrolls instead of pressing one over the other.
TEST_F(TEditorFixture, ThePicturePaneKeepsItsButtonBelowThePicture) {
  QImage image(240, 160, QImage::Format_RGB32);
  image.fill(Qt::yellow);
  const QString file = Tmp.File(QStringLiteral("flower.png"));
  ASSERT_TRUE(image.save(file));
  ASSERT_TRUE(Editor->AddFromFile(file));
  Editor->Page()->SelectItem(Editor->Page()->Items().last());
  QCoreApplication::processEvents();
  auto* preview = Editor->ItemProperty->findChild<QLabel*>(QStringLiteral("ImagePreview"));
  auto* button = Editor->ItemProperty->findChild<QPushButton*>(QStringLiteral("ButtonBrowsePicture"));
  ASSERT_TRUE(preview && button);
  ASSERT_TRUE(button->isVisibleTo(Editor.get()));
  const QRect p(preview->mapTo(Editor.get(), QPoint()), preview->size());
  const QRect b(button->mapTo(Editor.get(), QPoint()), button->size());
  EXPECT_FALSE(p.intersects(b)) << p.bottom() << " " << b.top();
  EXPECT_GE(b.top(), p.bottom());
}

TEST_F(TEditorFixture, TheSaveQuestionKeepsTheDesignOnCancel) {
  AddShape();
  // Cancel: the command stops, the design is kept.
  Dialogs.Push(TDialogAnswer::Message(mrCancel));
  Editor->ActionNew->trigger();
  EXPECT_EQ(Editor->Page()->Items().size(), 1);
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("現在編集中のファイルを保存しますか？"));
  // Yes on an untitled design, Save As cancelled: kept too; the proposed name in DefaultSaveDir.
  const QString saveDir = Tmp.File(QStringLiteral("designs/2026"));
  Editor->IniFile()->WriteString(QStringLiteral("File"), QStringLiteral("DefaultSaveDir"), saveDir);
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  Dialogs.Push(TDialogAnswer::Cancelled(TDialogKind::SaveFile));
  Editor->ActionNew->trigger();
  EXPECT_EQ(Editor->Page()->Items().size(), 1);
  EXPECT_EQ(Dialogs.Last().Value, saveDir + QStringLiteral("/新規デザイン"));
  EXPECT_TRUE(QFileInfo(saveDir).isDir()) << "the folder is made before the dialog";
  // Yes and a name: saved, then new.
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, saveDir + QStringLiteral("/a.dpd")));
  Editor->ActionNew->trigger();
  EXPECT_TRUE(Editor->Page()->Items().isEmpty());
  EXPECT_TRUE(QFileInfo::exists(saveDir + QStringLiteral("/a.dpd")));
  EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(TEditorFixture, EditKeysGoToTheFocusedFieldAndLockedItemsStay) {
  auto* text = new TXvDrawTextItem(Editor->Page());
  text->SetText(QStringLiteral("あいうえお"));
  text->show();
  Editor->Page()->SelectItem(text);
  Editor->UpdateActions();
  EXPECT_TRUE(Editor->ActionDelete->isEnabled());
  // The pane's text field focused: Del edits the field, the item stays.
  QPlainTextEdit* field = Editor->ItemProperty->MBoxText;
  field->setFocus();
  QTextCursor cursor = field->textCursor();
  cursor.setPosition(0);
  field->setTextCursor(cursor);
  Editor->UpdateActions();
  EXPECT_TRUE(Editor->ActionDelete->shortcut().isEmpty()) << "Del belongs to the field";
  QTest::keyClick(field, Qt::Key_Delete);
  EXPECT_EQ(Editor->Page()->Items().size(), 1);
  EXPECT_EQ(text->Text(), QStringLiteral("いうえお"));
  // The Delete action deletes the field's selected text.
  cursor.setPosition(0);
  cursor.setPosition(2, QTextCursor::KeepAnchor);
  field->setTextCursor(cursor);
  Editor->UpdateActions();
  ASSERT_TRUE(Editor->ActionDelete->isEnabled());
  Editor->ActionDelete->trigger();
  EXPECT_EQ(text->Text(), QStringLiteral("えお"));
  EXPECT_EQ(Editor->Page()->Items().size(), 1);
  // A focused field on a pane that is no longer shown edits nothing: Del is the item's again.
  Editor->PageRight->setCurrentIndex(Editor->PageRight->count() - 1);
  Editor->UpdateActions();
  EXPECT_EQ(Editor->ActionDelete->shortcut(), QKeySequence(Qt::Key_Delete));
  Editor->PageRight->setCurrentIndex(0);
  // Without a field: Del deletes the item, which marks the design changed.
  Editor->Page()->setFocus();
  field->clearFocus();
  Editor->Page()->SetModified(false);
  Editor->UpdateActions();
  ASSERT_EQ(Editor->ActionDelete->shortcut(), QKeySequence(Qt::Key_Delete));
  Editor->ActionDelete->trigger();
  EXPECT_TRUE(Editor->Page()->Items().isEmpty());
  EXPECT_EQ(Editor->Page()->SelectedItem(), nullptr);
  EXPECT_TRUE(Editor->Page()->IsModified());

  // A locked item is selected but cannot be cut, deleted, reordered or copied.
  TXvDrawShapeItem* a = AddShape();
  TXvDrawShapeItem* b = AddShape();
  a->SetLocked(true);
  Editor->Page()->SelectItem(a);
  Editor->UpdateActions();
  for (QAction* act : {Editor->ActionCut, Editor->ActionCopy, Editor->ActionDelete, Editor->ActionDeleteItem,
                       Editor->ActionBringToFront, Editor->ActionSendToBack})
    EXPECT_FALSE(act->isEnabled()) << act->objectName().toStdString();
  Editor->ActionBringToFront->trigger();
  Editor->ActionDeleteItem->trigger();
  EXPECT_EQ(Editor->Page()->Items(), (QList<TXvDrawItem*>{a, b}));
  // Unlocked: to the front, copied and pasted as a new item at the next place.
  a->SetLocked(false);
  Editor->UpdateActions();
  Editor->ActionBringToFront->trigger();
  EXPECT_EQ(Editor->Page()->Items(), (QList<TXvDrawItem*>{b, a}));
  Editor->ActionCopy->trigger();
  ASSERT_TRUE(Editor->ActionPaste->isEnabled());
  Editor->ActionPaste->trigger();
  ASSERT_EQ(Editor->Page()->Items().size(), 3);
  EXPECT_EQ(Editor->Page()->Items().last()->MMLeft(), 1500);
  Editor->ActionSendToBack->trigger();
  EXPECT_EQ(Editor->Page()->Items().first()->ClassName(), QStringLiteral("TXvDrawShapeItem"));
  Editor->Page()->SelectItem(b);
  Editor->ActionCut->trigger();
  EXPECT_EQ(Editor->Page()->Items().size(), 2);
  EXPECT_FALSE(Editor->Page()->Items().contains(b));
}

TEST_F(TEditorFixture, AGalleryPictureDroppedOnThePageAndTypedText) {
  const QString file = Tmp.File(QStringLiteral("flower.png"));
  QImage image(30, 20, QImage::Format_RGB32);
  image.fill(Qt::magenta);
  ASSERT_TRUE(image.save(file));
  auto* mime = new QMimeData;
  mime->setData(TFormGallery::DragMimeType(), file.toUtf8());
  QDragEnterEvent enter(QPoint(40, 60), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Editor->Page(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(Editor->StatusPanels[2]->text(), QStringLiteral("X=40 Y=60"));
  QDropEvent drop(QPointF(40, 60), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Editor->Page(), &drop);
  delete mime;
  ASSERT_EQ(Editor->Page()->Items().size(), 1);
  TXvDrawItem* item = Editor->Page()->Items().first();
  EXPECT_EQ(item->pos(), QPoint(40, 60));
  EXPECT_EQ(item->MMLeft(), Editor->Page()->PixelToMM(40));
  EXPECT_EQ(item->MMTop(), Editor->Page()->PixelToMM(60));
  EXPECT_FALSE(Editor->AddFromFile(Tmp.File(QStringLiteral("x.doc")))) << "neither a picture nor a text";

  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    Editor->MemoDlg->MBox->setPlainText(QStringLiteral("謹賀新年"));
    return int(mrOk);
  }));
  Editor->ActionAddText->trigger();
  auto* text = qobject_cast<TXvDrawTextItem*>(Editor->Page()->SelectedItem());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text(), QStringLiteral("謹賀新年\r\n"));
  EXPECT_EQ(text->MMLeft(), 1000) << "the second item's place";
  // A phrase file becomes a text item; one that cannot be read is said and adds nothing.
  WriteBytes(Tmp.File(QStringLiteral("挨拶.txt")), QStringLiteral("拝啓\r\n").toUtf8());
  ASSERT_TRUE(Editor->AddFromFile(Tmp.File(QStringLiteral("挨拶.txt"))));
  ASSERT_EQ(Editor->Page()->Items().size(), 3);
  auto* phrase = qobject_cast<TXvDrawTextItem*>(Editor->Page()->Items().last());
  ASSERT_NE(phrase, nullptr);
  EXPECT_EQ(phrase->Text(), QStringLiteral("拝啓"));
  ASSERT_TRUE(Editor->AddFromFile(Tmp.File(QStringLiteral("挨拶.txt")), 0, 0));
  EXPECT_EQ(Editor->Page()->Items().last()->pos(), QPoint(0, 0)) << "dropped on the page's corner";
  delete Editor->Page()->Items().last();
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  EXPECT_FALSE(Editor->AddFromFile(Tmp.File(QStringLiteral("gone.txt"))));
  EXPECT_TRUE(Dialogs.Last().Text.contains(QStringLiteral("読み込めませんでした")));
  EXPECT_EQ(Editor->Page()->Items().size(), 3);
}

TEST_F(TEditorFixture, PrintsAtTrueSizeFromThePapersCorner) {
  auto addBox = [&](int left, int top, QColor color) {
    auto* s = new TXvDrawShapeItem(Editor->Page());
    s->SetBrush(QBrush(color));
    s->SetPen(QPen(color));
    s->SetMM(1, left);
    s->SetMM(2, top);
    s->SetMM(3, 1000);
    s->SetMM(4, 1000);
    s->show();
  };
  addBox(2000, 3000, Qt::red);
  addBox(6000, 11000, Qt::blue);
  const QString pdf = Tmp.File(QStringLiteral("card.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printer.setPageSize(QPageSize(QSizeF(100, 148), QPageSize::Millimeter));
  printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
  Editor->PrintDesign(printer);
  EXPECT_FALSE(printer.fullPage()) << "the printer's own setting given back";
  // The sheet at 10 pixels a millimetre: each box's first pixel at its millimetres.
  RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-png"),
                                           QStringLiteral("-singlefile"), pdf, Tmp.File(QStringLiteral("card"))});
  const QImage sheet(Tmp.File(QStringLiteral("card.png")));
  ASSERT_FALSE(sheet.isNull());
  EXPECT_NEAR(sheet.width(), 1000, 2);
  EXPECT_NEAR(sheet.height(), 1480, 2);
  auto first = [&](auto isColor) {
    for (int y = 0; y < sheet.height(); ++y)
      for (int x = 0; x < sheet.width(); ++x)
        if (isColor(sheet.pixelColor(x, y))) return QPoint(x, y);
    return QPoint(-1, -1);
  };
  const QPoint red = first([](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; });
  const QPoint blue = first([](QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; });
  EXPECT_NEAR(red.x(), 200, 4);
  EXPECT_NEAR(red.y(), 300, 4);
  EXPECT_NEAR(blue.x(), 600, 4);
  EXPECT_NEAR(blue.y(), 1100, 4);
}
