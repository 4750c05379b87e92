/*
 * Drives the small OK/Cancel dialog and classes derived from it through read-only mode, painting
 * and layout, remote-session colours and closing. Where a test needs a modal run, it first pushes
 * a FormDriven callback on a TScriptedDialogs; ShowModal then hands the form to that callback and
 * returns the value the callback gave. The session flag behind the colours is shared state, so a
 * test that depends on it sets it before creating its dialog and puts it back afterwards.
 */
#include "ui/controls/CustomSmallDlg.h"

#include "platform/sys/XvWTSUtils.h"
#include "ui/controls/FrameTool.h"
#include "ui/controls/NValEditC.h"
#include "ui/controls/VesmarDialogs.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A derived dialog that adds a button to the bottom strip at some height.
class TSampleDlg : public TCustomSmallDlg {
 public:
  // The y of 20 differs from the OK button's 4 on purpose: finding Extra at 4 once Create has
  // returned shows that the dialog moved it after this constructor placed it.
  TSampleDlg() {
    Extra = new TXvButton(PanelDialogBottom);
    Extra->move(10, 20);
  }
  TXvButton* Extra;
};

// Holds the shared flag at a chosen value for one scope and restores the old one. Declare it
// before the dialog, so that the dialog is destroyed while the flag still has the test's value.
struct RemoteSession {
  explicit RemoteSession(bool on) : Saved(WTSInfo().RemoteSession) { WTSInfo().RemoteSession = on; }
  ~RemoteSession() { WTSInfo().RemoteSession = Saved; }
  bool Saved;
};

// Renders the widget off screen, so it need not be shown first. TColor keeps blue in its high
// byte: 0xFFE6E6 is a pale blue, not a pale red.
TColor SmallDlgPixelAt(QWidget& w, int x, int y) { return FromQColor(w.grab().toImage().pixelColor(x, y)); }

}  // namespace

TEST(CustomSmallDlg, ReadOnlyModeShowsTheNoticeAndDisablesOK) {
  RemoteSession local(false);
  std::unique_ptr<TSampleDlg> dlg(TCustomSmallDlg::Create<TSampleDlg>());
  EXPECT_FALSE(dlg->ReadOnly());
  // The dialog is not shown yet, so isVisible would be false for every child; isHidden tells
  // whether the label itself was hidden.
  EXPECT_TRUE(dlg->LabelReadOnlyMsg->isHidden());
  EXPECT_TRUE(dlg->ButtonOK->isEnabled());
  EXPECT_EQ(dlg->Extra->y(), 4) << "buttons on the bottom strip line up with OK";
  dlg->SetReadOnly(true);
  EXPECT_EQ(dlg->LabelReadOnlyMsg->text(), QStringLiteral("変更は禁止されています"));
  EXPECT_FALSE(dlg->LabelReadOnlyMsg->isHidden());
  EXPECT_TRUE(dlg->LabelReadOnlyMsg->font().bold());
  EXPECT_EQ(dlg->LabelReadOnlyMsg->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_FALSE(dlg->ButtonOK->isEnabled());
  EXPECT_TRUE(dlg->ButtonCancel->isEnabled());
  // Cancel still closes the dialog with the modal result Cancel.
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TCustomSmallDlg&>(form);
    d.show();
    QTest::mouseClick(d.ButtonCancel, Qt::LeftButton);
    return d.ModalResult();
  }));
  EXPECT_EQ(dlg->ShowModal(), mrCancel);
  EXPECT_EQ(dialogs.Last().Kind, TDialogKind::Form);
  dlg->SetReadOnly(false);
  EXPECT_TRUE(dlg->LabelReadOnlyMsg->isHidden());
  EXPECT_TRUE(dlg->ButtonOK->isEnabled());
}

TEST(CustomSmallDlg, StripedBackgroundAndLayout) {
  RemoteSession local(false);
  std::unique_ptr<TCustomSmallDlg> dlg(TCustomSmallDlg::Create<TCustomSmallDlg>());
  dlg->SetHeaderText(QStringLiteral("各貨幣の枚数を入力してください"));
  EXPECT_EQ(dlg->PanelHeader->Caption(), QStringLiteral("各貨幣の枚数を入力してください"));
  EXPECT_EQ(dlg->PanelHeader->geometry(), QRect(0, 0, 472, 41));
  // The strip's top is 473 - 33 = 440. Buttons at 4 with a height of 25 leave 4 pixels below them,
  // as 4 + 25 + 4 = 33.
  EXPECT_EQ(dlg->PanelDialogBottom->geometry(), QRect(0, 473 - 33, 472, 33));
  EXPECT_EQ(dlg->ButtonOK->geometry(), QRect(254, 4, 83, 25));
  EXPECT_EQ(dlg->ButtonCancel->geometry(), QRect(350, 4, 83, 25));
  // Stripes repeat every six rows, four light and two dark: 42 to 45 are light, 46 and 47 dark.
  // The scan starts below the header, which covers rows 0 to 40.
  for (int y = 42; y < 100; ++y)
    EXPECT_EQ(SmallDlgPixelAt(*dlg, 200, y), y % 6 < 4 ? 0xF3F3F3 : 0xEAEAEA) << "y=" << y;
  // Row 456 is 12 rows into the OK button, whose top is 440 + 4 = 444, so the fill is read and not
  // the frame.
  EXPECT_EQ(SmallDlgPixelAt(*dlg, 290, 473 - 33 + 16), 0xFFE6E6) << "OK at rest";
}

TEST(CustomSmallDlg, PlainColoursInARemoteSession) {
  RemoteSession remote(true);
  std::unique_ptr<TCustomSmallDlg> dlg(TCustomSmallDlg::Create<TCustomSmallDlg>());
  EXPECT_EQ(dlg->Color(), clWhite);
  for (TXvButton* b : {dlg->ButtonOK, dlg->ButtonCancel}) {
    EXPECT_EQ(b->Color(), clSilver);
    EXPECT_EQ(b->RectColor(), clBlue);
    EXPECT_EQ(b->FocusColor(), clBlue);
    EXPECT_EQ(b->FocusRectColor(), clNavy);
  }
  EXPECT_EQ(SmallDlgPixelAt(*dlg, 200, 60), clWhite) << "no stripes";
  EXPECT_EQ(SmallDlgPixelAt(*dlg, 290, 473 - 33 + 16), clSilver);
  // The tool frame follows the same session flag as the dialog.
  TFrameTool frame;
  frame.Init();
  EXPECT_EQ(frame.Color(), clSilver);
  EXPECT_EQ(frame.ButtonClose->Color(), clSilver);
  EXPECT_EQ(frame.ButtonClose->RectColor(), clBlue);
  EXPECT_EQ(frame.PanelTitle->Color(), clWhite);
}

namespace {

// A dialog that refuses to close while Refuse is set.
class TRefusingDlg : public TCustomSmallDlg {
 public:
  bool Refuse = true;
  // Counts the questions, so that a way of closing that skips the query, or asks twice, shows up.
  int Queries = 0;

 protected:
  bool FormCloseQuery() override {
    ++Queries;
    return !Refuse;
  }
};

}  // namespace

// Every way of closing asks the dialog first: a refused OK, Cancel or Escape leaves it open
// with no modal result; once it agrees, OK closes with OK.
TEST(CustomSmallDlg, ARefusedCloseKeepsTheDialogOpen) {
  std::unique_ptr<TRefusingDlg> dlg(TCustomSmallDlg::Create<TRefusingDlg>());
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TRefusingDlg&>(form);
    d.show();
    d.ButtonOK->Click();
    EXPECT_TRUE(d.isVisible()) << "OK refused";
    EXPECT_EQ(d.ModalResult(), mrNone);
    d.ButtonCancel->Click();
    EXPECT_TRUE(d.isVisible()) << "Cancel refused";
    d.reject();
    EXPECT_TRUE(d.isVisible()) << "Escape and the close box refused";
    EXPECT_EQ(d.Queries, 3);
    d.Refuse = false;
    d.ButtonOK->Click();
    EXPECT_FALSE(d.isVisible());
    return d.result();
  }));
  EXPECT_EQ(dlg->ShowModal(), mrOk);
  EXPECT_EQ(dlg->ModalResult(), mrOk);
}

TEST(CustomSmallDlg, EscapeIsCancelWhereverTheFocusIs) {
  // A money box that moves on with Enter takes Escape to restore its value: in a dialog the
  // key is キャンセル first, as everywhere else.
  std::unique_ptr<TSampleDlg> dlg(TCustomSmallDlg::Create<TSampleDlg>());
  // The panel owns the box, so the dialog deletes it; the callback's plain pointer stays valid
  // throughout ShowModal.
  auto* money = new TNValEditC(dlg->PanelDialogBottom);
  money->SetEnterNext(true);
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([money](QDialog& form) {
    auto& d = static_cast<TCustomSmallDlg&>(form);
    d.show();
    d.activateWindow();
    // Qt gives a widget the keyboard focus only in the active window, so the wait comes before
    // setFocus.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    money->setFocus();
    QTest::keyClick(money, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    return d.ModalResult();
  }));
  EXPECT_EQ(dlg->ShowModal(), mrCancel);
}
