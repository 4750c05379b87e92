// The wait dialog on the offscreen platform: shown without blocking, finished by the
// progress reaching its maximum, cancelled by its button, closed by "完了".

#include "ui/controls/XvWaitDialog.h"
#include "platform/rtl/TextLiterals.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {


// Counts how often each event of a dialog fires. The handlers keep the address of this object, so
// a copy made after Attach would not be counted into.
struct TEvents {
  int Completed = 0, Aborted = 0, Done = 0, Executed = 0;
  void Attach(TXvWaitDialog& dialog) {
    dialog.OnCompleted = [this](TXvWaitDialog*) { ++Completed; };
    dialog.OnAborted = [this](TXvWaitDialog*) { ++Aborted; };
    dialog.OnDone = [this](TXvWaitDialog*) { ++Done; };
    dialog.OnExecute = [this](TXvWaitDialog*, TXvWaitDlgForm* form) {
      EXPECT_NE(form, nullptr);
      ++Executed;
    };
  }
};

}  // namespace

// Pins the texts and settings a caller gets without setting anything, among them that a finished
// run closes the window and that cancelling is off.
TEST(XvWaitDialog, DefaultsAfterConstruction) {
  TXvWaitDialog dialog;
  EXPECT_EQ(dialog.Caption, U("しばらくお待ちください..."));
  EXPECT_EQ(dialog.Msg, U("ただいま処理中です。\r\n\r\nしばらくお待ちください…"));
  EXPECT_EQ(dialog.CompletedMsg, U("処理は完了しました\r\n\r\n「完了」を押してください"));
  EXPECT_EQ(dialog.WaitType(), wtProgress);
  EXPECT_EQ(dialog.CompletedAction, caClose);
  EXPECT_FALSE(dialog.AllowAbort);
  EXPECT_EQ(dialog.GaugeForeColor, TColor(0xF8B1D8));
  EXPECT_EQ(dialog.Form()->size(), QSize(378, 177));
  EXPECT_EQ(dialog.Form()->ButtonAbort->Caption(), U("キャンセル"));
  EXPECT_EQ(dialog.Form()->ButtonClose->Caption(), U("完了"));
  EXPECT_FALSE(dialog.Showing());
}

// Covers what ends a run: the position reaching a maximum above zero. At 10 of 10 the run finishes
// and the action decides whether the window closes or waits for its button; at 9 of 10 it goes on;
// 0 of 0 is equal too but must not count as finished.
TEST(XvWaitDialog, ProgressToItsMaximumFinishesByTheCompletedAction) {
  struct TRow {
    const char* Name;
    TCompletedAction Action;
    int Maximum, Position;
    bool Finishes, ShownAfter;
  } rows[] = {
      {"close at the maximum", caClose, 10, 10, true, false},
      {"button at the maximum", caShowButton, 10, 10, true, true},
      {"below the maximum", caClose, 10, 9, false, true},
      {"no maximum", caClose, 0, 0, false, true},
  };
  for (const TRow& row : rows) {
    TXvWaitDialog dialog;
    TEvents events;
    events.Attach(dialog);
    dialog.CompletedAction = row.Action;
    dialog.Start();
    ASSERT_TRUE(dialog.Showing()) << row.Name;  // Start returned with the window up
    EXPECT_TRUE(dialog.Running()) << row.Name;
    EXPECT_EQ(events.Executed, 1) << row.Name;
    // Starts as true so that the check after the call proves SetProgress wrote false itself.
    bool aborted = true;
    dialog.SetProgress(row.Maximum, row.Position, aborted);
    EXPECT_FALSE(aborted) << row.Name;
    EXPECT_EQ(events.Completed, row.Finishes ? 1 : 0) << row.Name;
    // Done fires along with Completed here, and with Aborted in the cancel test, so it marks the
    // end of a run either way.
    EXPECT_EQ(events.Done, row.Finishes ? 1 : 0) << row.Name;
    EXPECT_EQ(dialog.Running(), !row.Finishes) << row.Name;
    EXPECT_EQ(dialog.Showing(), row.ShownAfter) << row.Name;
    if (row.Finishes && row.Action == caShowButton) {
      // The text was set with CRLF line ends and is shown with plain LF, so the label is compared
      // with the converted form.
      EXPECT_EQ(dialog.Form()->LabelMsg->text(), U("処理は完了しました\n\n「完了」を押してください"));
      EXPECT_TRUE(dialog.Form()->ButtonClose->isVisible());
      EXPECT_FALSE(dialog.Form()->ButtonAbort->isVisible());
      // The run is already over at this point; the click takes away the window that was left
      // standing.
      QTest::mouseClick(dialog.Form()->ButtonClose, Qt::LeftButton);
      EXPECT_FALSE(dialog.Showing()) << row.Name;
    }
    // The gauge is read just for the unfinished row with a real maximum, where it must show 9.
    if (!row.Finishes && row.Maximum > 0) {
      EXPECT_EQ(dialog.Form()->Gauge->value(), row.Position) << row.Name;
    }
  }
}

TEST(XvWaitDialog, CancelClosesAtOnceAndTheNextProgressReportsIt) {
  TXvWaitDialog dialog;
  TEvents events;
  events.Attach(dialog);
  // Has to be set before Start in this test, since cancelling is off by default and the button
  // would not be shown.
  dialog.AllowAbort = true;
  dialog.Start();
  ASSERT_TRUE(dialog.Form()->ButtonAbort->isVisible());
  QTest::mouseClick(dialog.Form()->ButtonAbort, Qt::LeftButton);
  // Holds straight after the click, with no SetProgress in between: the window does not wait for
  // the working code to notice.
  EXPECT_FALSE(dialog.Showing());
  EXPECT_EQ(events.Aborted, 1);
  EXPECT_EQ(events.Done, 1);
  EXPECT_EQ(events.Completed, 0);
  EXPECT_FALSE(dialog.Running());
  // Starts as false, so the true below comes from the call. This is how a working loop learns of
  // the cancel, even though the dialog has stopped running.
  bool aborted = false;
  dialog.SetProgress(10, 3, aborted);
  EXPECT_TRUE(aborted);
  // a new run starts clean
  dialog.Start();
  dialog.SetProgress(10, 4, aborted);
  // The variable still held true from the cancelled run, so Start must have cleared the dialog's
  // own mark and SetProgress must have written false.
  EXPECT_FALSE(aborted);
  dialog.Finish(false);
  // Ending a run with false stops it without counting it as completed.
  EXPECT_FALSE(dialog.Completed());
}

TEST(XvWaitDialog, ModesMessagesAndCloseEvent) {
  TXvWaitDialog dialog;
  // An empty message is replaced by the default text at Start, and the replacement is written back
  // to Msg itself.
  dialog.Msg.clear();
  dialog.Caption = U("保守");
  dialog.SetWaitType(wtAnimation);
  dialog.Start();
  EXPECT_EQ(dialog.Msg, U("ただいま処理中です。\r\n\r\nしばらくお待ちください…"));
  EXPECT_EQ(dialog.Form()->windowTitle(), U("保守"));
  EXPECT_TRUE(dialog.Form()->Animate->isVisible());
  EXPECT_FALSE(dialog.Form()->Gauge->isVisible());
  EXPECT_FALSE(dialog.Form()->ButtonAbort->isVisible());
  // switching the mode while running prepares the window again
  dialog.SetWaitType(wtProgress);
  EXPECT_TRUE(dialog.Form()->Gauge->isVisible());
  EXPECT_FALSE(dialog.Form()->Animate->isVisible());
  // a message changed between calls is shown by the next one
  dialog.Msg = U("一行目\r\n二行目");
  bool aborted = false;
  dialog.SetProgress(5, 1, aborted);
  // SetProgress refreshes the label as well as the gauge, again turning CRLF into LF.
  EXPECT_EQ(dialog.Form()->LabelMsg->text(), U("一行目\n二行目"));
  // a close handler that answers caNone keeps the window
  dialog.OnClose = [](QObject*, TXvWaitDialog::TCloseAction& action) { action = TXvWaitDialog::caNone; };
  dialog.Finish(true);
  EXPECT_TRUE(dialog.Showing());
  // Running and being shown are separate states: the run ends although the handler keeps the
  // window up.
  EXPECT_FALSE(dialog.Running());
  // Cleared so that caNone is no longer answered and the close below can go through.
  dialog.OnClose = nullptr;
  dialog.Form()->close();
  EXPECT_FALSE(dialog.Showing());
}

TEST(XvWaitDialog, StripedBackgroundBands) {
  TXvWaitDialog dialog;
  // Chosen before Start, which hands the background to the window.
  dialog.Background().BackgroundType = btStripe;
  dialog.Start();  // attaches the background to the window
  QImage image(10, 20, QImage::Format_RGB32);
  {
    // The inner block ends the painter before the pixels are read, as an image should not be
    // examined while it is still being painted.
    QPainter painter(&image);
    dialog.Background().Paint(painter, 10, 20);
  }
  const QColor stripe = ToQColor(0xF3F3F3), plain = ToQColor(0xEAEAEA);
  for (int y = 0; y < 20; ++y) {
    // Bands are four rows high: rows 0 to 3 striped, 4 to 7 plain, and so on, so the image ends
    // inside the third stripe at row 19.
    const bool inStripe = (y % 8) < 4;  // bands at 0, 8 and 16
    EXPECT_EQ(image.pixelColor(5, y), inStripe ? stripe : plain) << "y " << y;
  }
  // Ends the run that was started merely to attach the background.
  dialog.Finish(true);
}
