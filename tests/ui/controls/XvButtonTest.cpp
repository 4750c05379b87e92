/*
 * Checks the custom button together with the check group box, the collapsible tool frame and the
 * spin edit. Each test builds its widgets afresh, drives them by setters, synthetic events or
 * mouse and key clicks, and reads back pixels, geometry, state or what the On... callbacks
 * recorded. Sounds and beeps are observed through a TScriptedDialogs, which has to exist before
 * the action that makes them. Forms here are shown without a modal loop, so a button's modal
 * result is read straight from the form.
 */
#include "ui/controls/CheckGroupBox.h"
#include "ui/controls/FrameTool.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"
#include "ui/controls/XvSpinEdit.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Coordinates are the widget's own, and the colour comes back as a TColor with blue in the high
// byte: the hot frame 0x3EBBFF is therefore orange.
TColor PixelAt(QWidget& w, int x, int y) { return FromQColor(w.grab().toImage().pixelColor(x, y)); }

// Sends the enter or leave event straight to the widget, so the result does not depend on where
// the real mouse pointer is. sendEvent returns after delivery, which is why the event can live on
// the stack.
void Hover(QWidget& w, bool in) {
  if (in) {
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&w, &e);
  } else {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
  }
}

}  // namespace

TEST(XvButton, FillAndFrameColoursByState) {
  struct Row {
    const char* name;
    bool hot, enabled;
    TColor fill, frame;
  } rows[] = {
      {"rest", false, true, 0xFFE6E6, 0xFF5753},
      {"hot", true, true, 0xFFB9B9, 0x3EBBFF},
      {"disabled", false, false, clSilver, 0xFF5753},
  };
  for (const Row& row : rows) {
    TXvButton b;
    b.SetButtonType(btHotTrack);
    b.SetShowRect(true);
    // No TScriptedDialogs catches sounds in this test, so the hover sound is switched off.
    b.EnterSoundFile.clear();
    b.resize(75, 25);
    b.setEnabled(row.enabled);
    Hover(b, row.hot);
    EXPECT_EQ(b.Hot(), row.hot) << row.name;
    EXPECT_EQ(PixelAt(b, 37, 12), row.fill) << row.name;
    // The frame covers x = 0, 1 and 2 and the fill begins at x = 3; both edges are checked so that
    // a frame of 2 or 4 pixels fails.
    for (int x : {0, 1, 2}) EXPECT_EQ(PixelAt(b, x, 12), row.frame) << row.name << " x=" << x;
    EXPECT_EQ(PixelAt(b, 3, 12), row.fill) << row.name << ": the frame is 3 pixels";
    Hover(b, false);
    EXPECT_EQ(PixelAt(b, 1, 12), 0xFF5753) << row.name << ": leaving restores the rest frame";
  }
}

TEST(XvButton, HoverAndClickSoundsGoToTheService) {
  TScriptedDialogs dialogs;
  TXvButton b;
  b.EnterSoundFile = QStringLiteral("/snd/Enter.wav");
  // With the click sound empty, the list must hold the hover sound alone; Click may not add an
  // entry for an empty name.
  b.ClickSoundFile.clear();
  Hover(b, true);
  b.Click();
  EXPECT_EQ(dialogs.Sounds(), QStringList{QStringLiteral("/snd/Enter.wav")});
}

TEST(XvButton, EnterEscAndShiftEnterRouting) {
  QDialog window;
  window.resize(300, 100);
  auto* edit = new QLineEdit(&window);
  auto* ok = new TXvButton(&window);
  auto* cancel = new TXvButton(&window);
  auto* other = new TXvButton(&window);
  ok->move(0, 40);
  cancel->move(80, 40);
  other->move(160, 40);
  ok->SetDefault(true);
  cancel->SetCancel(true);
  QStringList clicks;
  ok->OnClick = [&](QObject*) { clicks << "ok"; };
  cancel->OnClick = [&](QObject*) { clicks << "cancel"; };
  other->OnClick = [&](QObject*) { clicks << "other"; };
  window.show();
  window.activateWindow();
  // The rows rely on real focus, which Qt grants only in an active window; without it each row
  // would fail for the wrong reason.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  struct Row {
    const char* name;
    QWidget* focus;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QString expected;
  } rows[] = {
      {"Enter in an edit clicks the default", edit, Qt::Key_Return, Qt::NoModifier, "ok"},
      {"Enter on another button clicks it", other, Qt::Key_Return, Qt::NoModifier, "other"},
      {"Esc clicks the cancel button", edit, Qt::Key_Escape, Qt::NoModifier, "cancel"},
      {"Shift+Enter clicks nothing", edit, Qt::Key_Return, Qt::ShiftModifier, ""},
  };
  for (const Row& row : rows) {
    clicks.clear();
    row.focus->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), row.focus) << row.name;
    QTest::keyClick(row.focus, row.key, row.mods);
    // Joining the names also catches a button clicked twice: "ok,ok" differs from "ok".
    EXPECT_EQ(clicks.join(","), row.expected) << row.name;
  }
}

TEST(XvButton, ModalResultClosesTheFormAfterOnClick) {
  TXvModalForm form;
  auto* b = new TXvButton(&form);
  b->SetModalResult(mrCancel);
  // Stays -1 if OnClick never runs. Otherwise it shows the order: the form already has the modal
  // result when OnClick is called, so a handler can still read it there.
  int seenByOnClick = -1;
  b->OnClick = [&](QObject*) { seenByOnClick = form.ModalResult(); };
  form.show();
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(seenByOnClick, mrCancel);
  EXPECT_EQ(form.result(), mrCancel);
  EXPECT_FALSE(form.isVisible());
  // A drop-down button opens its menu instead: no modal result, no OnClick.
  TXvModalForm form2;
  auto* menuButton = new TXvButton(&form2);
  QMenu menu;
  menu.addAction(QStringLiteral("項目"));
  menuButton->SetDropdownMenu(&menu);
  menuButton->SetModalResult(mrOk);
  bool clicked = false;
  menuButton->OnClick = [&](QObject*) { clicked = true; };
  menuButton->Click();
  EXPECT_FALSE(clicked);
  EXPECT_EQ(form2.ModalResult(), mrNone);
  // The menu lives on the stack and may still be open after Click, so it is closed before the test
  // ends.
  menu.hide();
}

// A disabled button does nothing, whoever clicks it: the program, a key or a button in a
// disabled panel; enabled again, it clicks.
TEST(XvButton, ADisabledButtonNeverClicks) {
  TXvModalForm form;
  auto* panel = new QWidget(&form);
  auto* b = new TXvButton(panel);
  b->SetModalResult(mrOk);
  b->SetDefault(true);
  int clicks = 0;
  b->OnClick = [&](QObject*) { ++clicks; };
  b->setEnabled(false);
  b->Click();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(form.ModalResult(), mrNone) << "no modal result either";
  // The button's own flag goes back on first, so that in the next step the panel alone disables
  // it. Qt reports a child of a disabled parent as disabled.
  b->setEnabled(true);
  panel->setEnabled(false);
  b->Click();
  EXPECT_EQ(clicks, 0) << "inside a disabled panel";
  panel->setEnabled(true);
  b->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form.result(), mrOk);
}

// Five children in a 90 by 90 parent take a 3 by 3 grid of 30-pixel cells, as 2 by 2 would hold
// only four. The vertical tiling fills columns first, so child 3 lies at (30, 0); the horizontal
// one fills rows first and puts it at (0, 30).
TEST(XvButton, ChildButtonLayouts) {
  struct Row {
    const char* name;
    TXvChildButtonLayout layout;
    int width, height, count;
    QList<QRect> expected;
  } rows[] = {
      {"vert", cblVert, 75, 50, 2, {QRect(0, 0, 75, 25), QRect(0, 25, 75, 25)}},
      {"horz", cblHorz, 80, 20, 2, {QRect(0, 0, 40, 20), QRect(40, 0, 40, 20)}},
      {"tile vert",
       cblTileVert,
       90,
       90,
       5,
       {QRect(0, 0, 30, 30), QRect(0, 30, 30, 30), QRect(0, 60, 30, 30), QRect(30, 0, 30, 30),
        QRect(30, 30, 30, 30)}},
      {"tile horz",
       cblTileHorz,
       90,
       90,
       5,
       {QRect(0, 0, 30, 30), QRect(30, 0, 30, 30), QRect(60, 0, 30, 30), QRect(0, 30, 30, 30),
        QRect(30, 30, 30, 30)}},
  };
  for (const Row& row : rows) {
    TXvButton parent;
    parent.resize(row.width, row.height);
    for (int i = 0; i < row.count; ++i) parent.ChildButtons().Add(new TXvButton);
    int clickedIndex = -1;
    parent.OnChildButtonClick = [&](QObject* sender, int index) {
      // The callback names the parent as sender; the index is what tells the children apart.
      EXPECT_EQ(sender, &parent);
      clickedIndex = index;
    };
    parent.SetChildButtonLayout(row.layout);
    for (int i = 0; i < row.count; ++i)
      EXPECT_EQ(parent.ChildButtons()[i]->geometry(), row.expected[i]) << row.name << i;
    parent.show();
    QTest::mouseClick(parent.ChildButtons()[1], Qt::LeftButton);
    EXPECT_EQ(clickedIndex, 1) << row.name;
  }
}

TEST(CheckGroupBox, UncheckingDisablesNestedChildrenButNotItsCheckBox) {
  TCheckGroupBox box(QStringLiteral("機能制限を使用する"));
  auto* edit = new QLineEdit(&box);
  auto* inner = new QGroupBox(&box);
  auto* nested = new QLineEdit(inner);
  nested->setEnabled(false);  // disabled before: checking enables it again
  int checks = 0;
  box.OnCheck = [&](QObject*) { ++checks; };
  box.SetChecked(true);
  // OnCheck answers to changes made by code too, not just to the user's click.
  EXPECT_EQ(checks, 1);
  EXPECT_TRUE(nested->isEnabled());
  box.SetChecked(false);
  EXPECT_EQ(checks, 2);
  // The casts give the list a single element type, which the loop needs to deduce it.
  for (QWidget* w :
       {static_cast<QWidget*>(edit), static_cast<QWidget*>(inner), static_cast<QWidget*>(nested)})
    EXPECT_FALSE(w->isEnabled());
  EXPECT_TRUE(box.InnerCheckBox()->isEnabled());
  box.SetChecked(true);
  EXPECT_TRUE(edit->isEnabled() && inner->isEnabled() && nested->isEnabled());
  // With the effect off, the check mark still changes but the children keep their enabled state.
  box.SetEffectEnabled(false);
  box.SetChecked(false);
  EXPECT_TRUE(edit->isEnabled() && nested->isEnabled());
  // The check box's own click toggles it like code does.
  box.SetEffectEnabled(true);
  box.InnerCheckBox()->click();
  EXPECT_TRUE(box.Checked());
  EXPECT_TRUE(edit->isEnabled());
}

// A click on the caption toggles without raising OnClick, and a click in the body raises OnClick
// without toggling. The body point (100, 60) toggles once CheckAllArea is set.
TEST(CheckGroupBox, CaptionClickTogglesAreaClickOnlyWithCheckAllArea) {
  TCheckGroupBox box(QStringLiteral("パスワードを変更する"));
  box.resize(200, 100);
  box.show();
  box.grab();  // painting measures the caption
  int clicks = 0;
  box.OnClick = [&](QObject*) { ++clicks; };
  QTest::mouseClick(&box, Qt::LeftButton, {}, box.CaptionRect().center());
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(clicks, 0);
  QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(100, 60));
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(clicks, 1);
  box.CheckAllArea = true;
  QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(100, 60));
  EXPECT_FALSE(box.Checked());
}

TEST(FrameTool, CollapseExpandAndClose) {
  TFrameTool frame;
  frame.Init();
  frame.show();
  frame.resize(443, 242);
  QTest::mouseClick(frame.PanelTitle, Qt::LeftButton);
  EXPECT_EQ(frame.height(), 242) << "CanExpand off ignores the title bar";
  EXPECT_TRUE(frame.ButtonClose->isHidden());
  frame.SetCanExpand(true);
  frame.SetCanClose(true);
  // The frame must come back to this 200, the last height it had while expanded, and not to the
  // earlier 242.
  frame.resize(443, 200);  // resized while expanded
  QTest::mouseClick(frame.PanelTitle, Qt::LeftButton);
  // Collapsed, just the 17-pixel title bar is left. The two buttons are 17 wide as well, hence 443
  // - 17 and 443 - 34 for their places from the right edge.
  EXPECT_EQ(frame.height(), 17);
  EXPECT_EQ(frame.ButtonResize->Caption(), QStringLiteral("▼"));
  QTest::mouseClick(frame.ButtonResize, Qt::LeftButton);
  EXPECT_EQ(frame.height(), 200);
  EXPECT_EQ(frame.ButtonResize->Caption(), QStringLiteral("▲"));
  EXPECT_EQ(frame.ButtonClose->x(), 443 - 17);
  EXPECT_EQ(frame.ButtonResize->x(), 443 - 34);
  QTest::mouseClick(frame.ButtonClose, Qt::LeftButton);
  EXPECT_FALSE(frame.isVisible());
}

TEST(XvSpinEdit, BeepsOnALetterNotOnEnterAndKeepsTheImeOff) {
  TScriptedDialogs dialogs;
  TXvSpinEdit spin;
  QStringList seen;
  // OnKeyPress runs after the filter: a refused letter arrives as a null character, while Enter
  // and digits arrive unchanged. The marker makes the null visible in the list.
  spin.OnKeyPress = [&](QObject*, QChar& c) { seen << (c.isNull() ? QStringLiteral("<null>") : QString(c)); };
  spin.show();
  QTest::keyClick(&spin, Qt::Key_A, Qt::NoModifier);
  EXPECT_EQ(dialogs.Beeps(), 1);
  QTest::keyClick(&spin, Qt::Key_Return);
  QTest::keyClick(&spin, Qt::Key_5);
  EXPECT_EQ(dialogs.Beeps(), 1);
  EXPECT_EQ(seen, (QStringList{"<null>", "\r", "5"}));
  EXPECT_FALSE(spin.testAttribute(Qt::WA_InputMethodEnabled));
}
