// The design editor's tool panes: folding and closing, the item list and the page's properties,
// on the offscreen platform.
#include "DesignFixture.h"

#include "mail/design/XvDrawItemPropertyFm.h"
#include "mail/design/XvDrawPanelPropertyFm.h"
#include "mail/design/XvItemListFm.h"
#include "mail/design/XvVCLUtils.h"
#include "platform/inifile/IniFiles.h"
#include "support/TestSupport.h"
#include "ui/controls/NValEdit.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {
// The reader's refusal of the text, empty when a page of its own reads it.
QString TextToComponentRefusal(const QString& text) {
  // The text is read into a fresh page, so the page it was written from stays untouched. Only a
  // design file error is turned into a message; another exception would escape and fail the test.
  auto page = NewDesignPage();
  try {
    TextToComponent(text, *page);
    return QString();
  } catch (const EDesignFileError& e) {
    return e.Message();
  }
}

// A pane that counts how often its settings are loaded. It does no loading of its own, so the
// count shows when SetIniFile calls LoadSettings.
class TCountingTool : public TFormCustomTool {
 public:
  TCountingTool() : TFormCustomTool(QStringLiteral("部品一覧")) {}
  void LoadSettings() override { ++Loads; }
  int Loads = 0;
};
}  // namespace

// The pane is shown first because isVisible() is true only for widgets on a shown window; the
// checks on Body and on closing rely on that.
TEST(ToolPane, FoldsToItsTitleBarClosesAndLoadsSettings) {
  TCountingTool pane;
  // A fixed height is the hard case for folding: it has to give way to the title bar's height and
  // be restored to 300 on opening.
  pane.setFixedHeight(300);
  pane.show();
  // The caption goes to the pane's own title label, and the window title stays empty.
  EXPECT_TRUE(pane.windowTitle().isEmpty());
  EXPECT_EQ(pane.LabelTitle->text(), QStringLiteral("部品一覧"));
  EXPECT_TRUE(pane.Expanded());
  EXPECT_EQ(pane.ButtonExpand->toolTip(), QStringLiteral("このツールをたたみます"));
  QTest::mouseClick(pane.ButtonExpand, Qt::LeftButton);
  EXPECT_FALSE(pane.Expanded());
  EXPECT_EQ(pane.height(), TFormCustomTool::TitleHeight);
  EXPECT_FALSE(pane.Body->isVisible());
  EXPECT_EQ(pane.ButtonExpand->toolTip(), QStringLiteral("このツールを開きます"));
  QTest::mouseClick(pane.ButtonExpand, Qt::LeftButton);
  EXPECT_TRUE(pane.Expanded());
  EXPECT_EQ(pane.height(), 300) << "the height kept while folded";
  EXPECT_TRUE(pane.Body->isVisible());
  pane.SetTitle(QStringLiteral("別名"));
  EXPECT_EQ(pane.LabelTitle->text(), QStringLiteral("別名"));
  // A null settings file is allowed and must not reach LoadSettings; a real one loads exactly
  // once.
  pane.SetIniFile(nullptr);
  EXPECT_EQ(pane.Loads, 0) << "no settings file, nothing read";
  TempFolder tmp;
  TMemIniFile ini(tmp.File(QStringLiteral("e.ini")));
  pane.SetIniFile(&ini);
  EXPECT_EQ(pane.Loads, 1);
  QTest::mouseClick(pane.ButtonClose, Qt::LeftButton);
  EXPECT_FALSE(pane.isVisible());
}

// The list and the page are kept in step both ways: the page's selection picks the row, and a
// chosen row selects the item.
TEST(ItemList, FrontMostFirstWithKindsAndTheSelection) {
  auto page = NewDesignPage();
  QMenu menu;
  page->SetPopupMenu(&menu);
  auto* text = new TXvDrawTextItem(page.get());
  // The line break must come out as one space in the list, since an item has a single line there.
  text->SetText(QStringLiteral("謹賀\r\n新年"));
  auto* picture = new TXvDrawPictureItem(page.get());
  QImage image(20, 12, QImage::Format_RGB32);
  image.fill(Qt::blue);
  picture->SetPicture(image);
  auto* shape = new TXvDrawShapeItem(page.get());
  shape->SetShapeStyle(ssEllipse);
  shape->SetLocked(true);
  // Selected before the list is bound, so SetPanel itself has to pick up the page's current
  // selection.
  page->SelectItem(picture);

  TFormItemList list;
  list.SetPanel(page.get());
  QTreeWidget* lv = list.LVItemList;
  ASSERT_EQ(lv->topLevelItemCount(), 3);
  struct TRow {
    QString Kind, Info;
    int Image;
    bool Locked;
  };
  // Items are listed in the reverse of their creation: the shape, made last, lies in front and
  // comes first.
  const TRow rows[] = {
      {QStringLiteral("図形"), QStringLiteral("円"), 3, true},
      {QStringLiteral("画像"), picture->PictureTypeStr() + QStringLiteral("(20×12)"), 2, false},
      {QStringLiteral("文章"), QStringLiteral("謹賀 新年"), 1, false},
  };
  for (int i = 0; i < 3; ++i) {
    QTreeWidgetItem* line = lv->topLevelItem(i);
    EXPECT_EQ(line->text(0), rows[i].Kind) << i;
    EXPECT_EQ(line->text(1), rows[i].Info) << i;
    // The picture index is kept in UserRole + 1 and the lock in UserRole + 2, both on column 0.
    EXPECT_EQ(line->data(0, Qt::UserRole + 1).toInt(), rows[i].Image) << i;
    EXPECT_EQ(line->data(0, Qt::UserRole + 2).toBool(), rows[i].Locked) << i;
  }
  EXPECT_EQ(lv->currentItem(), lv->topLevelItem(1)) << "the selected item's row";
  lv->setCurrentItem(lv->topLevelItem(2));
  EXPECT_EQ(page->SelectedItem(), text) << "a row chosen selects its item";
  EXPECT_EQ(list.ItemOfRow(0), shape);
  // Rows 3 and -1 lie just outside the three rows at either end; both give null.
  EXPECT_EQ(list.ItemOfRow(3), nullptr);
  EXPECT_EQ(list.ItemOfRow(-1), nullptr);
  TFormItemList unbound;
  Q_EMIT unbound.LVItemList->customContextMenuRequested(QPoint(1, 1));  // no page: no menu, no fault
  // A page of no items: no rows; an unknown kind.
  auto empty = NewDesignPage();
  // Binding another page drops the rows of the first one.
  list.SetPanel(empty.get());
  EXPECT_EQ(lv->topLevelItemCount(), 0);
  EXPECT_EQ(ItemKindName(nullptr), QStringLiteral("不明"));
  // Index 0 stands for an unknown kind; text, picture and shape use 1 to 3.
  EXPECT_EQ(ItemImageIndex(nullptr), 0);
}

TEST(PanelProperty, ShowsAndSetsColourGridAndOrientation) {
  auto page = NewDesignPage();
  page->SetPageColor(clYellow);
  page->SetShowGrid(true);
  page->SetGridColor(clSilver);
  TFormDrawPanelProperty pane;
  pane.show();
  pane.SetPanel(page.get());
  EXPECT_TRUE(pane.RadioPortrait->isChecked());
  // A small upright sheet, 25 by 33. In landscape the sides swap, and the left edge moves from 180
  // to 176 so that the horizontal centre stays at 192.5.
  EXPECT_EQ(pane.ShapeOrientation->geometry(), QRect(180, 18, 25, 33));
  EXPECT_EQ(pane.ShapeBackGround->Color(), clYellow);
  EXPECT_TRUE(pane.CBoxShowGrid->isChecked());
  EXPECT_TRUE(pane.ShapeGridColor->isVisible());
  EXPECT_EQ(pane.ShapeGridColor->Color(), clSilver);
  EXPECT_EQ(pane.ShapeBackGround->toolTip(), QStringLiteral("クリックして変更"));
  page->SetModified(false);
  EXPECT_FALSE(page->IsModified()) << "showing the values changes nothing";

  TScriptedDialogs dialogs;
  dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << q.toStdString(); };
  // Colours are written blue, green, red from the high byte down, so $000000FF is red, and
  // $00FF0000 further on is blue.
  dialogs.Push(TDialogAnswer::Choice(TDialogKind::Color, QStringLiteral("$000000FF")));
  QTest::mouseClick(pane.ShapeBackGround, Qt::LeftButton);
  EXPECT_EQ(page->PageColor(), clRed);
  // Checked after each choice: the two swatches share the same dialog, and one must not write the
  // other's colour.
  EXPECT_EQ(page->GridColor(), clSilver);
  dialogs.Push(TDialogAnswer::Choice(TDialogKind::Color, QStringLiteral("$00FF0000")));
  QTest::mouseClick(pane.ShapeGridColor, Qt::LeftButton);
  EXPECT_EQ(page->GridColor(), clBlue);
  EXPECT_EQ(page->PageColor(), clRed);
  dialogs.Push(TDialogAnswer::Cancelled(TDialogKind::Color));
  QTest::mouseClick(pane.ShapeBackGround, Qt::LeftButton);
  EXPECT_EQ(page->PageColor(), clRed) << "a cancelled colour changes nothing";

  // Switching the grid off also hides its colour swatch, which has no meaning without a grid.
  pane.CBoxShowGrid->click();
  EXPECT_FALSE(page->ShowGrid());
  EXPECT_FALSE(pane.ShapeGridColor->isVisible());
  pane.RadioLandScape->click();
  EXPECT_EQ(page->Orientation(), dpoLandscape);
  // Lengths are in hundredths of a millimetre, so 14800 is 148 mm: the page's long side has become
  // its width.
  EXPECT_EQ(page->MMWidth(), 14800);
  EXPECT_EQ(pane.ShapeOrientation->geometry(), QRect(176, 20, 33, 25));
  pane.RadioPortrait->click();
  EXPECT_EQ(page->Orientation(), dpoPortrait);
  EXPECT_EQ(pane.ShapeOrientation->geometry(), QRect(180, 18, 25, 33));
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Walks one pane through a text item, the locked state, a shape and back to no item. The change
// counter tells the user's edits apart from the pane filling in its own controls.
TEST(ItemProperty, ShowsTheItemLockedOrNotAndEditsIt) {
  auto page = NewDesignPage();
  auto* text = new TXvDrawTextItem(page.get());
  text->SetText(QStringLiteral("謹賀新年"));
  // Measure 1 is the left edge and 2 the top, in hundredths of a millimetre; the pane shows them
  // divided by 100, as 10.0 and 20.5.
  text->SetMM(1, 1000);
  text->SetMM(2, 2050);
  TFormDrawItemProperty pane;
  pane.resize(282, 560);
  pane.show();
  int changes = 0;
  pane.OnChange = [&](TFormDrawItemProperty&) { ++changes; };

  // Nothing chosen: the empty sheet, the groups off.
  EXPECT_EQ(pane.Sheets->currentWidget(), pane.SheetEmpty);
  EXPECT_FALSE(pane.CBoxLocked->isEnabled());
  EXPECT_FALSE(pane.GroupPosition->isEnabled());
  EXPECT_FALSE(pane.GroupRotate->isEnabled());

  pane.SetItem(text);
  EXPECT_EQ(pane.Sheets->currentWidget(), pane.SheetText);
  EXPECT_EQ(pane.NBoxMMLeft->Value(), 10.0L);
  EXPECT_EQ(pane.NBoxMMTop->Value(), 20.5L);
  EXPECT_EQ(pane.MBoxText->toPlainText(), QStringLiteral("謹賀新年"));
  EXPECT_TRUE(pane.GroupBackground->isEnabled()) << "a text has a background";
  EXPECT_TRUE(pane.ButtonLeft->isChecked());
  // Filling the controls fires their own signals, so the pane must hold these back from OnChange
  // while it loads an item.
  EXPECT_EQ(changes, 0) << "showing is no change";

  // 12.5 typed into X with Enter.
  pane.NBoxMMLeft->setFocus();
  // Selects the old value so that the typed digits replace it instead of being added to it.
  pane.NBoxMMLeft->selectAll();
  QTest::keyClicks(pane.NBoxMMLeft, QStringLiteral("12.5"));
  QTest::keyClick(pane.NBoxMMLeft, Qt::Key_Return);
  // 12.5 mm is stored as 1250. Enter commits the value.
  EXPECT_EQ(text->MMLeft(), 1250);
  // At least one notice is asked for, not an exact number, as one edit may report more than once.
  EXPECT_GE(changes, 1);

  // Angles: 45 is free with the spin box; 180 is the list's entry.
  struct TAngle {
    int Angle;
    QString Shown;
    bool Spin;
  };
  for (const TAngle& a : {TAngle{45, QStringLiteral("角度を指定"), true}, TAngle{180, QStringLiteral("180度"), false},
                          TAngle{0, QStringLiteral("なし"), false}}) {
    // The angle is set on the item directly, behind the pane's back, so SetItem has to be called
    // again to show it.
    text->SetRotateAngle(a.Angle);
    const int before = changes;
    pane.SetItem(text);
    EXPECT_EQ(changes, before) << "showing an angle is no change";
    EXPECT_EQ(pane.ComboRotate->currentText(), a.Shown) << a.Angle;
    // Asks whether the spin box was hidden explicitly. isVisible() would also be false just
    // because its tab is not in front.
    EXPECT_EQ(!pane.SBoxRotateAngle->isHidden(), a.Spin) << a.Angle;
    if (a.Spin) {
      EXPECT_EQ(pane.SBoxRotateAngle->Value(), a.Angle);
    }
  }
  pane.PageControl->setCurrentIndex(1);
  // Emits the signal a user's choice gives; setCurrentIndex would not emit activated. Entry 1 is
  // 90 degrees.
  pane.ComboRotate->activated(1);
  EXPECT_EQ(text->RotateAngle(), 90);
  // The buttons are indexed like the mirror kinds checked here: 1 is horizontal, 2 is vertical.
  pane.RadioMirrorButtons[1]->click();
  EXPECT_EQ(text->Mirror(), mtHorz);
  text->SetMirror(mtVert);
  pane.SetItem(text);
  EXPECT_TRUE(pane.RadioMirrorButtons[2]->isChecked());
  text->SetMirror(mtNone);
  // Y typed equal to the height still moves the item; H sets the height.
  pane.SetItem(text);
  const int height = text->MMHeight();
  // The value typed as top equals the item's height. The pane must go by the field that was edited
  // and not by comparing values, or the wrong measure would be set.
  pane.NBoxMMTop->SetValue(height / 100.0L);
  // SetValue alone does not stand for a finished entry, so the end of editing is signalled by
  // hand.
  pane.NBoxMMTop->editingFinished();
  EXPECT_EQ(text->MMTop(), height);
  text->SetRotateAngle(0);
  pane.PageControl->setCurrentIndex(0);

  // The text as typed, and a larger font grows the item to its text.
  pane.SetItem(text);
  pane.MBoxText->setPlainText(QStringLiteral("一行目\n二行目"));
  // The editor's bare line feeds are stored as CR LF, the form the item's text uses.
  EXPECT_EQ(text->Text(), QStringLiteral("一行目\r\n二行目"));
  const int before = text->width();
  QFont big = text->ItemFont();
  big.setPixelSize(40);
  TScriptedDialogs dialogs;
  dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << q.toStdString(); };
  dialogs.Push(TDialogAnswer::Choice(TDialogKind::Font, big.toString()));
  pane.ButtonBrowseFont->click();
  EXPECT_EQ(text->ItemFont().pixelSize(), 40);
  EXPECT_GT(text->width(), before);
  // A font taller than a design file may hold is held to the limit the reader has, and said
  // so; one at the limit is taken as it is, in pixels or in points alike.
  struct TChosen {
    // A size is given either in pixels or in points. The point case leaves Pixels at 0, because a
    // QFont holds only one of the two.
    int Pixels;
    double Points;  // when not 0: chosen in points
    int Kept;
    bool Told;
  } chosen[] = {{kDesignMaxFontPixels, 0, kDesignMaxFontPixels, false},
                {kDesignMaxFontPixels + 1, 0, kDesignMaxFontPixels, true},
                {0, 1000, kDesignMaxFontPixels, true}};
  for (const TChosen& c : chosen) {
    QFont f = text->ItemFont();
    // 1000 points is more than 600 pixels at any common screen resolution, so it has to be cut
    // down. The item keeps its font in pixels either way.
    if (c.Points > 0) f.setPointSizeF(c.Points);
    else f.setPixelSize(c.Pixels);
    dialogs.Push(TDialogAnswer::Choice(TDialogKind::Font, f.toString()));
    // The notice is queued only where one is due. A missing notice leaves an answer pending, and
    // an unexpected one counts as unscripted; both fail.
    if (c.Told) dialogs.Push(TDialogAnswer::Message(mrOk));
    pane.ButtonBrowseFont->click();
    EXPECT_EQ(dialogs.Pending(), 0) << c.Pixels << " " << c.Points;
    EXPECT_EQ(text->ItemFont().pixelSize(), c.Kept) << c.Pixels << " " << c.Points;
    if (c.Told) EXPECT_TRUE(dialogs.Last().Text.contains(QStringLiteral("600 ピクセルまで"))) << dialogs.Last().Text.toStdString();
    // Writes the whole page and reads it again: a font kept above the limit would make the reader
    // refuse the design.
    EXPECT_EQ(TextToComponentRefusal(ComponentToText(*page)), QString()) << "the design reads back";
  }
  dialogs.Push(TDialogAnswer::Choice(TDialogKind::Font, big.toString()));
  pane.ButtonBrowseFont->click();
  pane.ButtonCenter->click();
  EXPECT_EQ(text->Alignment(), taCenter);

  // Locked: every value shown, every control off but the lock.
  text->SetLocked(true);
  pane.SetItem(text);
  EXPECT_TRUE(pane.CBoxLocked->isEnabled());
  EXPECT_TRUE(pane.CBoxLocked->isChecked());
  // The casts give the list one common element type, without which the loop would not compile.
  for (QWidget* w : {static_cast<QWidget*>(pane.NBoxMMLeft), static_cast<QWidget*>(pane.MBoxText),
                     static_cast<QWidget*>(pane.ButtonBrowseFont), static_cast<QWidget*>(pane.CBoxTransparent),
                     static_cast<QWidget*>(pane.ComboRotate), static_cast<QWidget*>(pane.RadioMirrorButtons[0])})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(pane.NBoxMMLeft->Value(), text->MMLeft() / 100.0L);
  // The lock box stays usable on a locked item, as it is the way back. The click unlocks the item
  // and switches the other controls on at once.
  pane.CBoxLocked->click();
  EXPECT_FALSE(text->Locked());
  EXPECT_TRUE(pane.NBoxMMLeft->isEnabled()) << "unlocked: editable again";

  // A shape: its sheet, no background; the fill's colour and the pen.
  auto* shape = new TXvDrawShapeItem(page.get());
  shape->SetShapeStyle(ssEllipse);
  // Width 3 differs from what the pane showed before, so the spin box really changes while loading
  // and its signal has to be held back.
  shape->SetPen(QPen(Qt::red, 3, Qt::DashLine));
  const int beforeShape = changes;
  pane.SetItem(shape);
  EXPECT_EQ(changes, beforeShape) << "showing a pen width is no change";
  EXPECT_EQ(pane.Sheets->currentWidget(), pane.SheetShape);
  pane.NBoxMMHeight->SetValue(12.0L);
  pane.NBoxMMHeight->editingFinished();
  EXPECT_EQ(shape->MMHeight(), 1200);
  EXPECT_FALSE(pane.GroupBackground->isEnabled()) << "a shape has no background";
  EXPECT_EQ(pane.ComboShapeStyle->currentText(), QStringLiteral("円"));
  EXPECT_EQ(pane.ComboPenStyle->currentIndex(), 1);
  EXPECT_EQ(pane.SBoxPenWidth->Value(), 3);
  EXPECT_TRUE(pane.RadioColor->isChecked());
  // The pen width is applied as soon as it changes, with no end of editing needed as in the
  // millimetre fields.
  pane.SBoxPenWidth->SetValue(5);
  EXPECT_EQ(shape->Pen().width(), 5);
  dialogs.Push(TDialogAnswer::Choice(TDialogKind::Color, QStringLiteral("$0000FF00")));
  QTest::mouseClick(pane.ShapeBrush, Qt::LeftButton);
  EXPECT_EQ(shape->Brush().color(), QColor(Qt::green));
  // Entry 1 of the list is no fill.
  pane.ComboBrushStyle->activated(1);
  EXPECT_EQ(shape->Brush().style(), Qt::NoBrush);
  // The enum value serves as the list index, so the entries must stay in the order of the shape
  // styles.
  pane.ComboShapeStyle->activated(ssRect);
  EXPECT_EQ(shape->ShapeStyle(), ssRect);
  pane.RadioPattern->click();
  EXPECT_EQ(shape->BrushType(), btPattern);
  TempFolder tmp;
  QImage pattern(8, 8, QImage::Format_RGB32);
  pattern.fill(Qt::darkGreen);
  ASSERT_TRUE(pattern.save(tmp.File(QStringLiteral("p.bmp"))));
  dialogs.Push(TDialogAnswer::Choice(TDialogKind::OpenFile, tmp.File(QStringLiteral("p.bmp"))));
  pane.ButtonBrowsePattern->click();
  EXPECT_EQ(shape->Pattern().size(), QSize(8, 8));
  EXPECT_FALSE(pane.ImagePattern->pixmap().isNull());
  // With a pattern as the fill, the brush style list gives its place to the button that picks the
  // pattern file.
  EXPECT_TRUE(pane.ComboBrushStyle->isHidden());
  EXPECT_FALSE(pane.ButtonBrowsePattern->isHidden());

  // Null is a valid item: the pane returns to the empty sheet and switches its groups off.
  pane.SetItem(nullptr);
  EXPECT_EQ(pane.Sheets->currentWidget(), pane.SheetEmpty);
  EXPECT_FALSE(pane.GroupPosition->isEnabled());
  EXPECT_EQ(dialogs.Pending(), 0);
}
