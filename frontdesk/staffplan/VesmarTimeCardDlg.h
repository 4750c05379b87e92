#pragma once
// TTimeCardDlg ("タイムカード" / "スケジュール"): edits one time card or one staff plan in a
// working copy (Card); the caller copies Card back with Assign on OK and stores it itself.
//
// Time-card mode is guarded by the staff password ([TimeCard] EnabledStaffPassword) and, on
// a shared data folder, by the staff member's time-card lock in Locks.ini: the dialog takes
// the lock in one test-and-set step when it opens and releases it on every way out (OK,
// Cancel, a failure); a card whose lock another PC (or another open dialog) holds opens
// read-only with "他で編集中のため変更は出来ません". Plan mode takes no password and no lock.
//
// Opening a card of a staff member who has not come in proposes now (without seconds) as
// the in time; opening one of a staff member in the shop proposes now as the out time.

#include "frontdesk/staffplan/VesmarTimeCards.h"
#include "ui/controls/CustomSmallDlg.h"
#include "ui/controls/XvSpinEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <memory>

class TTimeCardDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TTimeCardDlg(QWidget* parent = nullptr);
  ~TTimeCardDlg() override;

  bool ExecuteTimeCard(const TTimeCard* card);
  bool ExecuteSchedule(const TStaffSchedule* plan);
  TTimeCard* Card() const { return FCard.get(); }
  bool Locked() const { return FLocked; }

  void LoadCard(const TTimeCard* record);
  void InitControls();
  void UpdateControls();
  void SetLocked(bool locked);

  void ComboShiftChange();
  void ComboAttendanceChange();
  void SBoxInHourChange(int tag, int value);
  void EBoxMemoChange();
  void ButtonOKClick();

  QLabel* LabelStaffName = nullptr;
  QLabel* ImageTimeCard = nullptr;
  QComboBox* ComboShift = nullptr;
  QLabel* LabelReadOnly = nullptr;
  QLabel* LabelDate = nullptr;
  QWidget* PanelTimeCard = nullptr;
  QLabel* Label7 = nullptr;
  QLineEdit* EBoxMemo = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* LabelInHour = nullptr;
  QLabel* LabelInMinute = nullptr;
  QLabel* LabelOutHour = nullptr;
  QLabel* LabelOutMinute = nullptr;
  QLabel* Label1 = nullptr;
  TXvSpinEdit* SBoxInHour = nullptr;
  TXvSpinEdit* SBoxInMinute = nullptr;
  TXvSpinEdit* SBoxOutHour = nullptr;
  TXvSpinEdit* SBoxOutMinute = nullptr;
  QComboBox* ComboAttendance = nullptr;
  QLabel* ImageSchedule = nullptr;
  TXvSpinEdit* SBoxBlankMinutes = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;

 private:
  int Show();
  std::unique_ptr<TTimeCard> FCard;
  bool FLocked = false;
  bool FScheduleMode = false;
  bool FUpdating = false;
};

// The one time-card dialog, made on first use; freed when the application ends.
TTimeCardDlg* GetTimeCardDlg();
