// The time-card dialog driven on the offscreen platform: the proposed in and out times, the
// leaving question, the shift rule, the edit switch, the per-staff lock on a shared data
// folder and the password prompt; the time-of-day dialog.
#include "frontdesk/staffplan/VesmarTimeCardDlg.h"
#include "frontdesk/staffplan/VesmarTimeDlgFm.h"

#include "frontdesk/reserve/ReserveTestFolder.h"

#include "core/settings/TimeCardEnvs.h"
#include "core/support/SharedLockFile.h"
#include "platform/rtl/DateUtils.h"
#include "ui/controls/VesmarDialogs.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Runs the modal time-card dialog with scripted answers under a fixed clock, so that proposed
// times are exact. Answers are queued first and used up in the order in which dialogs appear; the
// one for the card dialog is a function that inspects the form and clicks a button. The dialog
// edits its own copy of the card, which stays readable through Card() after closing, while the
// caller's card is left alone. GetTimeCardDlg() gives the same dialog on later calls, so state
// left by one run must be reset by the next.
class TimeCardDlgTest : public ::testing::Test {
 protected:
  explicit TimeCardDlgTest(const QString& ini = QString()) : F(ini) {
    Staff = F.AddStaff(3, QStringLiteral("佐藤"), QStringLiteral("一郎"));
    // A dialog that appears with no answer queued fails the test, so an unexpected question is
    // noticed even where no check looks for it.
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
  }
  // A time of 0:00 means not recorded and is not set at all, so NewCard(9, 0) is somebody who came
  // in at nine and has not left. Midnight itself cannot be given here.
  std::unique_ptr<TTimeCard> NewCard(int inH, int inM, int outH = 0, int outM = 0) {
    auto card = TTimeCard::NewCard(Staff, EncodeDate(2026, 12, 15));
    if (inH || inM) card->SetInTime(EncodeTime(inH, inM, 0, 0));
    if (outH || outM) card->SetOutTime(EncodeTime(outH, outM, 0, 0));
    return card;
  }
  // Runs the dialog: Check looks at it while it shows, then the button given is clicked
  // (nil: none); gives the dialog's result.
  bool Run(const TTimeCard* card, const std::function<void(TTimeCardDlg&)>& check, bool ok = true) {
    // The function captures the arguments by reference, which holds because ExecuteTimeCard uses
    // the answer before Run returns.
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& dlg = static_cast<TTimeCardDlg&>(form);
      if (check) check(dlg);
      (ok ? dlg.ButtonOK : dlg.ButtonCancel)->Click();
      return dlg.ModalResult();
    }));
    return GetTimeCardDlg()->ExecuteTimeCard(card);
  }
  TReserveTestFolder F;
  TStaff* Staff = nullptr;
  TScriptedDialogs Dialogs;
};

TEST_F(TimeCardDlgTest, ProposesNowAsInOrOutTime) {
  // The 27 seconds are there to show that the proposal is cut to the minute.
  FixedClock clock(EncodeDate(2026, 12, 15) + EncodeTime(9, 3, 27, 0));
  auto card = NewCard(0, 0);
  EXPECT_TRUE(Run(card.get(), [](TTimeCardDlg& dlg) {
    EXPECT_EQ(dlg.SBoxInHour->value(), 9);
    EXPECT_EQ(dlg.SBoxInMinute->value(), 3);
    // The stamped in time is fixed without [TimeCard] AllowEdit; the out time is open.
    EXPECT_FALSE(dlg.SBoxInHour->isEnabled());
    EXPECT_TRUE(dlg.SBoxOutHour->isEnabled());
    EXPECT_EQ(dlg.SBoxOutHour->value(), 0);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("タイムカード"));
  }));
  EXPECT_DOUBLE_EQ(GetTimeCardDlg()->Card()->InTime(), EncodeTime(9, 3, 0, 0)) << "seconds dropped";
  EXPECT_EQ(GetTimeCardDlg()->Card()->OutTime(), 0);
  EXPECT_EQ(card->InTime(), 0) << "the caller's card is not touched";
  EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(TimeCardDlgTest, LeavingIsAskedFor) {
  FixedClock clock(EncodeDate(2026, 12, 15) + EncodeTime(18, 20, 15, 0));
  auto card = NewCard(9, 0);
  // No: saved as still in the shop.
  EXPECT_TRUE(Run(card.get(), [this](TTimeCardDlg& dlg) {
    // Queued from inside the running dialog: the leaving question comes up only when OK is clicked
    // after this function, and the card dialog's own answer has been taken by then.
    Dialogs.Push(TDialogAnswer::Message(mrNo));
    EXPECT_EQ(dlg.SBoxOutHour->value(), 18);
    EXPECT_EQ(dlg.SBoxOutMinute->value(), 20);
    EXPECT_FALSE(dlg.SBoxInHour->isEnabled()) << "a recorded in time is fixed";
  }));
  // Entry 0 of the log is the card dialog and entry 1 the question it raised.
  EXPECT_TRUE(Dialogs.Log()[1].Text.startsWith(QStringLiteral("退出にします。よろしいですか？")));
  EXPECT_EQ(GetTimeCardDlg()->Card()->OutTime(), 0);
  EXPECT_TRUE(GetTimeCardDlg()->Card()->IsInShop());

  // Cancel keeps the dialog open; Yes then closes it with the out time.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TTimeCardDlg&>(form);
    dlg.ButtonOK->Click();
    EXPECT_EQ(dlg.ModalResult(), mrNone) << "still open after Cancel";
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  // These two wait behind the function above. Its first click on OK meets the Cancel and its
  // second click the Yes.
  Dialogs.Push(TDialogAnswer::Message(mrCancel));
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  // The same card can be used again: the run before worked on a copy, so this one still has 9:00
  // in and no out time.
  EXPECT_TRUE(GetTimeCardDlg()->ExecuteTimeCard(card.get()));
  EXPECT_DOUBLE_EQ(GetTimeCardDlg()->Card()->OutTime(), EncodeTime(18, 20, 0, 0));
}

TEST_F(TimeCardDlgTest, ShiftAndEditSwitch) {
  FixedClock clock(EncodeDate(2026, 12, 15) + EncodeTime(19, 0, 0, 0));
  auto card = NewCard(9, 0);
  // The dialog is left with Cancel, so Run gives false and the comparison at the end turns that
  // into the expected result.
  EXPECT_TRUE(Run(card.get(), [](TTimeCardDlg& dlg) {
    dlg.ComboShift->setCurrentIndex(1);
    // The handler is called directly after the index was set from code, so the shift rule has run
    // before the checks however the combo box is wired. Shift 1 forces attendance 3 and locks the
    // attendance and the times.
    dlg.ComboShiftChange();
    EXPECT_EQ(dlg.Card()->Attendance, 3);
    EXPECT_EQ(dlg.ComboAttendance->currentIndex(), 3);
    EXPECT_FALSE(dlg.ComboAttendance->isEnabled());
    EXPECT_FALSE(dlg.SBoxInHour->isEnabled());
    EXPECT_FALSE(dlg.SBoxOutMinute->isEnabled());
  }, false) == false);

  // A card whose staff member has left: fixed without AllowEdit, editable with it.
  auto left = NewCard(9, 0, 18, 0);
  for (bool allowEdit : {false, true}) {
    Environment->TimeCard->AllowEdit = allowEdit;
    Run(left.get(), [allowEdit](TTimeCardDlg& dlg) {
      for (QWidget* w : {static_cast<QWidget*>(dlg.SBoxInHour), static_cast<QWidget*>(dlg.SBoxOutHour),
                         static_cast<QWidget*>(dlg.SBoxOutMinute), static_cast<QWidget*>(dlg.SBoxBlankMinutes)})
        EXPECT_EQ(w->isEnabled(), allowEdit) << w->objectName().toStdString() << " AllowEdit " << allowEdit;
      // A disabled box still takes a value set from code, so this is done in both rounds; the out
      // hour is changed only in the round that allows editing.
      dlg.SBoxBlankMinutes->setValue(30);
      if (allowEdit) dlg.SBoxOutHour->setValue(17);
    }, false);
  }
  // What is read here is the dialog's copy after the second round. It keeps the edits although the
  // dialog was left with Cancel, so callers have to go by the result before they use Card().
  EXPECT_EQ(GetTimeCardDlg()->Card()->BlunkMinutes, 30);
  EXPECT_EQ(HourOf(GetTimeCardDlg()->Card()->OutTime()), 17);
}

TEST_F(TimeCardDlgTest, PlanModeAndTimeOfDay) {
  auto plan = TStaffSchedule::NewSchedule(Staff, EncodeDate(2026, 12, 15));
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TTimeCardDlg&>(form);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("スケジュール"));
    EXPECT_TRUE(dlg.PanelTimeCard->isHidden());
    dlg.EBoxMemo->setText(QStringLiteral("研修会"));
    // The memo reaches the dialog's card through this handler, called directly here, before OK is
    // clicked.
    dlg.EBoxMemoChange();
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  EXPECT_TRUE(GetTimeCardDlg()->ExecuteSchedule(plan.get()));
  EXPECT_EQ(GetTimeCardDlg()->Card()->Memo, QStringLiteral("研修会"));

  // Set only now because the plan part does not depend on the time of day, while the time dialog
  // starts from the current hour and minute.
  FixedClock clock(EncodeDate(2026, 12, 15) + EncodeTime(14, 42, 9, 0));
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TTimeDialog&>(form);
    EXPECT_EQ(dlg.SBoxHour->value(), 14);
    EXPECT_EQ(dlg.SBoxMinute->value(), 42);
    EXPECT_EQ(dlg.LabelMsg->text(), QStringLiteral("出勤時刻"));
    dlg.SBoxMinute->setValue(45);
    return static_cast<int>(mrCancel);
  }));
  // Execute gives false here and yet Time holds the 14:45 that was entered, so Time alone does not
  // tell whether the user agreed.
  EXPECT_FALSE(GetTimeDialog()->Execute(QStringLiteral("見出し"), QStringLiteral("出勤"), QStringLiteral("出勤時刻"), 0));
  EXPECT_DOUBLE_EQ(GetTimeDialog()->Time, EncodeTime(14, 45, 0, 0)) << "taken also when cancelled";
}

class TimeCardDlgSharedTest : public TimeCardDlgTest {
 protected:
  // The setting goes in through the base constructor because the data folder is built from it;
  // locks are checked only on a shared folder.
  TimeCardDlgSharedTest() : TimeCardDlgTest(QStringLiteral("[Database]\nDataShared=1\n")) {}
};

TEST_F(TimeCardDlgSharedTest, LockTakenReleasedAndRespected) {
  FixedClock clock(EncodeDate(2026, 12, 15) + EncodeTime(10, 0, 0, 0));
  auto card = NewCard(0, 0);
  for (bool ok : {true, false}) {
    Run(card.get(), [](TTimeCardDlg& dlg) {
      EXPECT_TRUE(SharedLockFile->IsTimeCardLocked(3)) << "taken while open";
      // Locked() tells that somebody else holds the card, so it stays false while the dialog holds
      // the lock itself.
      EXPECT_FALSE(dlg.Locked());
    }, ok);
    EXPECT_FALSE(SharedLockFile->IsTimeCardLocked(3)) << "released after " << (ok ? "OK" : "Cancel");
  }

  // Another PC edits a card of the same staff member: read-only, its lock stays.
  SharedLockFile->LockTimeCard(3);
  EXPECT_FALSE(Run(card.get(), [](TTimeCardDlg& dlg) {
    EXPECT_TRUE(dlg.Locked());
    EXPECT_FALSE(dlg.LabelReadOnly->isHidden());
    EXPECT_FALSE(dlg.ButtonOK->isEnabled());
    EXPECT_FALSE(dlg.ComboShift->isEnabled());
    EXPECT_TRUE(dlg.ButtonCancel->isEnabled());
  }, false));
  // Closing releases only a lock that the dialog took itself. Releasing this one would open the
  // card to a second editor while the other PC is still working on it.
  EXPECT_TRUE(SharedLockFile->IsTimeCardLocked(3));
  SharedLockFile->UnlockTimeCard(3);
  // Once the foreign lock is gone the reused dialog must undo its read-only state: label hidden,
  // controls and OK enabled again.
  Run(card.get(), [](TTimeCardDlg& dlg) {
    EXPECT_FALSE(dlg.Locked());
    EXPECT_TRUE(dlg.LabelReadOnly->isHidden());
    EXPECT_TRUE(dlg.ComboShift->isEnabled());
    EXPECT_TRUE(dlg.ButtonOK->isEnabled());
  });

  // With the staff password: a cancelled prompt opens nothing and takes no lock.
  Environment->TimeCard->EnabledStaffPassword = true;
  // Only the prompt has an answer. If the card dialog opened after the cancelled prompt, it would
  // be unscripted and fail the test.
  Dialogs.Push(TDialogAnswer::Form(mrCancel));
  EXPECT_FALSE(GetTimeCardDlg()->ExecuteTimeCard(card.get()));
  EXPECT_EQ(Dialogs.Pending(), 0);
  EXPECT_FALSE(SharedLockFile->IsTimeCardLocked(3));
}

}  // namespace
}  // namespace vesmar::test
