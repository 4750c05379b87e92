/*
 * Corrects or clears one time card and keeps the list of staff now in the shop in step with it.
 * Either change goes into the caller's card first, is then written through today's data module,
 * and WorkingStaffs follows after a successful write. On Failed the card in memory already differs
 * from the stored row, so the caller has to load it again. Neither function asks for the password
 * itself; the page calls AttendanceEditAllowed beforehand.
 */
#include "frontdesk/attendance/AttendanceEdit.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "frontdesk/today/VesmarTodayDm.h"
#include "frontdesk/staffplan/VesmarTimeCardDlg.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/PasswordDlg.h"
#include "ui/controls/VesmarDialogs.h"

#include <cmath>

namespace {

void AttendanceEditSaveFailed() {
  ShowError(QStringLiteral("タイムカードを保存できませんでした。\r\n"
                           "保存されている内容を表示し直しますので、もう一度操作してください。"));
}

}  // namespace

bool AttendanceEditAllowed() {
  if (!Environment || !Environment->AccessControl.Enabled || !Environment->AccessControl.LockTimeCard) return true;
  return CheckAccessPassword();
}

// The list is searched by staff ID, not by pointer, so a second object for the same person does
// not add them twice.
void UpdateWorkingStaffsForCard(const TTimeCard* card) {
  if (!card || !card->Staff || !WorkingStaffs) return;
  if (std::floor(card->Date) != std::floor(Date())) return;
  if (card->IsInShop()) {
    if (!WorkingStaffs->FindByID(card->Staff->ID())) WorkingStaffs->AddItem(card->Staff, false);
  } else if (TStaff* listed = WorkingStaffs->FindByID(card->Staff->ID())) {
    WorkingStaffs->Remove(listed);
  }
}

TAttendanceEditResult EditAttendanceCard(TTimeCard* card) {
  if (!card) return TAttendanceEditResult::Cancelled;
  TTimeCardDlg* dlg = GetTimeCardDlg();
  if (!dlg->ExecuteTimeCard(card)) return TAttendanceEditResult::Cancelled;
  card->Assign(dlg->Card());
  if (!GetDModuleToday()->SaveTimeCard(card)) {
    AttendanceEditSaveFailed();
    return TAttendanceEditResult::Failed;
  }
  UpdateWorkingStaffsForCard(card);
  return TAttendanceEditResult::Saved;
}

TAttendanceEditResult ClearAttendanceCard(TTimeCard* card) {
  if (!card) return TAttendanceEditResult::Cancelled;
  const QString question =
      FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日（\"ddd\"）\""), card->Date) + QStringLiteral("の") +
      (card->Staff ? card->Staff->GetFullName() : QString()) + QStringLiteral("のタイムカードを取り消します。") +
      QStringLiteral("\r\n\r\n") + QStringLiteral("よろしいですか？");
  if (Dialogs().MessageDlg(question, TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return TAttendanceEditResult::Cancelled;
  const int staffID = card->Staff ? card->Staff->ID() : 0;
  bool held = false;
  // Without a shared data folder or a lock object the card is cleared with no lock.
  if (Environment && Environment->DataShared && SharedLockFile) {
    bool taken = false;
    try {
      taken = SharedLockFile->TryLockTimeCard(staffID);
    } catch (const std::exception& e) {
      // An error while locking is logged and counts as a lock not taken, so the card stays
      // untouched.
      AddErrorLogLine(QStringLiteral(" [TimeCardLock] ") + QString::fromUtf8(e.what()));
    }
    if (!taken) {
      ShowWarning(QStringLiteral("他で編集中のため変更は出来ません"));
      return TAttendanceEditResult::Cancelled;
    }
    held = true;
  }
  card->Clear();
  const bool saved = GetDModuleToday()->SaveTimeCard(card);
  // Released before the result is looked at, so the lock is not held while the failure message
  // waits for an answer.
  if (held) SharedLockFile->UnlockTimeCard(staffID);
  if (!saved) {
    AttendanceEditSaveFailed();
    return TAttendanceEditResult::Failed;
  }
  UpdateWorkingStaffsForCard(card);
  return TAttendanceEditResult::Saved;
}
