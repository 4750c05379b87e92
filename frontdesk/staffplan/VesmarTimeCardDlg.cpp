/*
 * Edits one time card or one plan in a modal dialog that is reused from run to run. A run copies
 * the record into FCard and fills the controls from it; the change handlers then write user input
 * back to FCard, which the caller reads after a true result. FUpdating is set while code fills the
 * controls, so that their signals are not taken for user input. Time-card runs add a password
 * check and a shared lock, while plan runs hide the time panel.
 */
#include "frontdesk/staffplan/VesmarTimeCardDlg.h"

#include "core/model/ShopClasses.h"
#include "core/settings/TimeCardEnvs.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleSecure.h"
#include "core/support/SharedLockFile.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/PasswordDlg.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

TTimeCardDlg* GTimeCardDlg = nullptr;

// Runs as a Qt post routine while the application object is being destroyed. Deleting a null
// pointer does nothing, so it does not matter if the dialog is already gone.
void FreeTimeCardDlg() {
  delete GTimeCardDlg;
  GTimeCardDlg = nullptr;
}

// A missing environment counts as the setting being off, so neither the password nor free editing
// applies then.
bool TimeCardDlgSetting(bool TTimeCardEnv::*flag) {
  return Environment && Environment->TimeCard && (*Environment->TimeCard).*flag;
}

QLabel* TimeCardDlgLabel(QWidget* parent, const QString& text, int x, int y, bool bold = false) {
  auto* label = new QLabel(text, parent);
  label->move(x, y);
  if (bold) {
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
  }
  return label;
}

TXvSpinEdit* TimeCardDlgSpin(QWidget* parent, int minimum, int maximum, int x, int y) {
  auto* spin = new TXvSpinEdit(parent);
  spin->setRange(minimum, maximum);
  spin->setGeometry(x, y, 52, 22);
  return spin;
}

// Releases the time-card lock of the staff member when the dialog's run ends, however it ends.
class TTimeCardDlgLock {
 public:
  TTimeCardDlgLock() = default;
  ~TTimeCardDlgLock() {
    // -1 means this run never got the lock, so a lock held elsewhere is left alone. 0 is a usable
    // key: it stands for a card without a staff member.
    if (FStaffID < 0 || !SharedLockFile) return;
    SharedLockFile->UnlockTimeCard(FStaffID);
  }
  TTimeCardDlgLock(const TTimeCardDlgLock&) = delete;
  TTimeCardDlgLock& operator=(const TTimeCardDlgLock&) = delete;
  // Call this only after TryLockTimeCard has succeeded, because the destructor unlocks whatever ID
  // is set here.
  void Held(int staffID) { FStaffID = staffID; }

 private:
  int FStaffID = -1;
};

}  // namespace

TTimeCardDlg::TTimeCardDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setWindowTitle(QStringLiteral("タイムカード"));
  resize(440, 330);
  LabelStaffName = TimeCardDlgLabel(this, QString(), 90, 56, true);
  ImageTimeCard = TimeCardDlgLabel(this, QString(), 16, 56);
  ComboShift = new QComboBox(this);
  ComboShift->setGeometry(90, 100, 160, 22);
  LabelReadOnly = TimeCardDlgLabel(this, QStringLiteral("他で編集中のため変更は出来ません"), 16, 270, true);
  LabelReadOnly->setStyleSheet(QStringLiteral("color: red"));
  LabelDate = TimeCardDlgLabel(this, QString(), 90, 78, true);
  PanelTimeCard = new QWidget(this);
  PanelTimeCard->setGeometry(8, 128, 424, 104);
  Label7 = TimeCardDlgLabel(this, QStringLiteral("備考："), 16, 242);
  EBoxMemo = new QLineEdit(this);
  EBoxMemo->setObjectName(QStringLiteral("EBoxMemo"));
  EBoxMemo->setGeometry(90, 238, 330, 22);
  Label2 = TimeCardDlgLabel(PanelTimeCard, QStringLiteral("出勤時刻："), 8, 6);
  Label3 = TimeCardDlgLabel(PanelTimeCard, QStringLiteral("退出時刻："), 8, 32);
  SBoxInHour = TimeCardDlgSpin(PanelTimeCard, 0, 23, 82, 2);
  LabelInHour = TimeCardDlgLabel(PanelTimeCard, QStringLiteral("時"), 138, 6);
  SBoxInMinute = TimeCardDlgSpin(PanelTimeCard, 0, 59, 156, 2);
  LabelInMinute = TimeCardDlgLabel(PanelTimeCard, QStringLiteral("分"), 212, 6);
  SBoxOutHour = TimeCardDlgSpin(PanelTimeCard, 0, 23, 82, 28);
  LabelOutHour = TimeCardDlgLabel(PanelTimeCard, QStringLiteral("時"), 138, 32);
  SBoxOutMinute = TimeCardDlgSpin(PanelTimeCard, 0, 59, 156, 28);
  LabelOutMinute = TimeCardDlgLabel(PanelTimeCard, QStringLiteral("分"), 212, 32);
  Label1 = TimeCardDlgLabel(PanelTimeCard, QStringLiteral("出勤状態："), 240, 6);
  ComboAttendance = new QComboBox(PanelTimeCard);
  ComboAttendance->setGeometry(310, 2, 110, 22);
  ImageSchedule = TimeCardDlgLabel(this, QString(), 16, 56);
  Label5 = TimeCardDlgLabel(PanelTimeCard, QStringLiteral("休憩時間："), 8, 58);
  SBoxBlankMinutes = TimeCardDlgSpin(PanelTimeCard, -99999, 99999, 82, 54);
  SBoxBlankMinutes->setSingleStep(10);
  // Room for the widest value of its range.
  SBoxBlankMinutes->resize(std::max(52, SBoxBlankMinutes->minimumSizeHint().width()), 22);
  Label4 = TimeCardDlgLabel(PanelTimeCard, QStringLiteral("分（労働時間から除外）"),
                            SBoxBlankMinutes->geometry().right() + 6, 58);
  SBoxInHour->setObjectName(QStringLiteral("SBoxInHour"));
  SBoxInMinute->setObjectName(QStringLiteral("SBoxInMinute"));
  SBoxOutHour->setObjectName(QStringLiteral("SBoxOutHour"));
  SBoxOutMinute->setObjectName(QStringLiteral("SBoxOutMinute"));
  SBoxBlankMinutes->setObjectName(QStringLiteral("SBoxBlankMinutes"));

  // The working copy has to exist before a handler can run, as the handlers use it without a null
  // check. Later runs overwrite it through LoadCard instead of replacing it.
  FCard = TTimeCard::NewCard(nullptr, Date());
  // OK closes only through its handler (the out-time question may keep the dialog open).
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };

  // QComboBox::activated and QLineEdit::textEdited fire for user actions only, but valueChanged of
  // the spin boxes also fires on setValue. That is why UpdateControls needs FUpdating.
  connect(ComboShift, &QComboBox::activated, this, [this] { ComboShiftChange(); });
  connect(ComboAttendance, &QComboBox::activated, this, [this] { ComboAttendanceChange(); });
  // The numbers are the tags by which SBoxInHourChange picks the field to change; the two places
  // must agree.
  const std::pair<TXvSpinEdit*, int> boxes[] = {
      {SBoxInHour, 1}, {SBoxInMinute, 2}, {SBoxOutHour, 3}, {SBoxOutMinute, 4}, {SBoxBlankMinutes, 11}};
  for (auto [box, tag] : boxes)
    connect(box, &QSpinBox::valueChanged, this, [this, tag = tag](int value) { SBoxInHourChange(tag, value); });
  connect(EBoxMemo, &QLineEdit::textEdited, this, [this] { EBoxMemoChange(); });
}

TTimeCardDlg::~TTimeCardDlg() {
  // Clears the global pointer when the dialog is deleted by someone else, so that GetTimeCardDlg
  // makes a new one and FreeTimeCardDlg does not delete it twice.
  if (GTimeCardDlg == this) GTimeCardDlg = nullptr;
}

int TTimeCardDlg::Show() { return ShowModal(); }

// Gives true only when the run ends with OK. A wrong password asks again until it is right;
// cancelling the prompt gives false before anything is loaded or locked.
bool TTimeCardDlg::ExecuteTimeCard(const TTimeCard* card) {
  if (!card) return false;
  const int staffID = card->Staff ? card->Staff->ID() : 0;
  if (TimeCardDlgSetting(&TTimeCardEnv::EnabledStaffPassword)) {
    const int shopID = card->Shop ? card->Shop->ID() : 0;
    for (;;) {
      QString entry;
      if (!InputPasswordDialog(QStringLiteral("パスワード確認"), QStringLiteral("パスワードを入力してください"), entry))
        return false;
      if (GetDModuleSecure()->CheckStaffPassword(staffID, shopID, 0, entry, false)) break;
    }
  }
  // The mode must be set before LoadCard, because InitControls chooses the title and the visible
  // parts by it.
  FScheduleMode = false;
  LoadCard(card);
  // Declared at method level so that it lives until Show has returned. Inside the block below it
  // would release the lock before the dialog opens.
  TTimeCardDlgLock lock;
  bool locked = false;
  if (Environment && Environment->DataShared && SharedLockFile) {
    try {
      // The lock belongs to the staff member, not to a single card, so two cards of one person
      // cannot be edited at the same time on a shared folder.
      if (SharedLockFile->TryLockTimeCard(staffID)) lock.Held(staffID);
      else locked = true;
    } catch (const std::exception& e) {
      // The lock folder cannot be written: nobody could see this PC's edit, so no edit.
      AddErrorLogLine(QStringLiteral(" [TimeCardLock] ") + QString::fromUtf8(e.what()));
      locked = true;
    }
  }
  SetLocked(locked);
  return Show() == mrOk;
}

bool TTimeCardDlg::ExecuteSchedule(const TStaffSchedule* plan) {
  if (!plan) return false;
  FScheduleMode = true;
  LoadCard(plan);
  // The dialog is reused, so this also removes the read-only state an earlier time-card run may
  // have left.
  SetLocked(false);
  return Show() == mrOk;
}

// The proposed times go into the working copy only. On a normal work shift, in 0:00 becomes now
// with out 0:00; in 9:00 with out 0:00 gets now as the out time; in 9:00 with out 18:00 stays as
// it is.
void TTimeCardDlg::LoadCard(const TTimeCard* record) {
  FCard->Assign(record);
  if (!FCard->HasCameIn()) {
    FCard->SetInTime(Now());
    FCard->SetOutTime(0);
  } else if (FCard->IsInShop()) {
    FCard->SetOutTime(Now());
  }
  InitControls();
  UpdateControls();
}

// The fill functions add the numbers 0 to 7 in order, so a combo index equals the shift or
// attendance number. UpdateControls and the combo handlers rely on that.
void TTimeCardDlg::InitControls() {
  FUpdating = true;
  TStringList items;
  ComboShift->clear();
  FillShiftCaptions(&items);
  for (int i = 0; i < items.Count(); ++i) ComboShift->addItem(items.Strings(i));
  ComboAttendance->clear();
  FillAttendanceNames(&items);
  for (int i = 0; i < items.Count(); ++i) ComboAttendance->addItem(items.Strings(i));
  FUpdating = false;
  PanelTimeCard->setVisible(!FScheduleMode);
  setWindowTitle(FScheduleMode ? QStringLiteral("スケジュール") : QStringLiteral("タイムカード"));
  ImageTimeCard->setVisible(!FScheduleMode);
  ImageSchedule->setVisible(FScheduleMode);
}

void TTimeCardDlg::UpdateControls() {
  FUpdating = true;
  TTimeCard& c = *FCard;
  LabelDate->setText(FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日（\"ddd\"）\""), c.Date));
  LabelDate->adjustSize();
  LabelStaffName->setText(c.Staff ? c.Staff->GetFullName() : QString());
  LabelStaffName->adjustSize();
  ComboShift->setCurrentIndex(c.Shift());
  ComboAttendance->setCurrentIndex(c.Attendance);
  const bool work = c.IsWorkShift();
  const bool allowEdit = TimeCardDlgSetting(&TTimeCardEnv::AllowEdit);
  // These tests see the times LoadCard has just proposed. Without AllowEdit, someone arriving at
  // 9:00 already counts as having come in, so the in boxes are disabled. Someone leaving at 18:00
  // has an out time after the in time and no longer counts as in the shop, so the out boxes are
  // disabled.
  const bool inEnabled = work && (allowEdit || !c.HasCameIn());
  const bool outEnabled = work && (allowEdit || c.IsInShop());
  for (QWidget* w : {static_cast<QWidget*>(SBoxInHour), static_cast<QWidget*>(SBoxInMinute),
                     static_cast<QWidget*>(LabelInHour), static_cast<QWidget*>(LabelInMinute)})
    w->setEnabled(inEnabled);
  for (QWidget* w : {static_cast<QWidget*>(SBoxOutHour), static_cast<QWidget*>(SBoxOutMinute),
                     static_cast<QWidget*>(LabelOutHour), static_cast<QWidget*>(LabelOutMinute),
                     static_cast<QWidget*>(SBoxBlankMinutes)})
    w->setEnabled(outEnabled);
  ComboAttendance->setEnabled(work);
  // For other shifts the boxes are disabled and keep the values they last showed.
  if (work) {
    SBoxInHour->setValue(HourOf(c.InTime()));
    SBoxInMinute->setValue(MinuteOf(c.InTime()));
    SBoxOutHour->setValue(HourOf(c.OutTime()));
    SBoxOutMinute->setValue(MinuteOf(c.OutTime()));
    SBoxBlankMinutes->setValue(c.BlunkMinutes);
  }
  // setText moves the cursor to the end and clears the undo history, so it is called only when the
  // text differs.
  if (EBoxMemo->text() != c.Memo) EBoxMemo->setText(c.Memo);
  FUpdating = false;
}

// Disabling the panel disables its children, but Qt remembers each child's own state. Unlocking
// therefore brings back what UpdateControls chose for the single boxes.
void TTimeCardDlg::SetLocked(bool locked) {
  FLocked = locked;
  LabelReadOnly->setVisible(locked);
  for (QWidget* w : {static_cast<QWidget*>(ComboShift), static_cast<QWidget*>(PanelTimeCard),
                     static_cast<QWidget*>(EBoxMemo), static_cast<QWidget*>(ButtonOK)})
    w->setEnabled(!locked);
  ButtonCancel->setEnabled(true);
  LabelReadOnly->setEnabled(true);
}

void TTimeCardDlg::ComboShiftChange() {
  if (FUpdating) return;
  FCard->SetShift(ComboShift->currentIndex());
  // Attendance 3 makes HasCameIn false, so a shift that is not a work shift carries no presence.
  if (!FCard->IsWorkShift()) FCard->Attendance = 3;
  UpdateControls();
}

void TTimeCardDlg::ComboAttendanceChange() {
  if (FUpdating) return;
  // currentIndex is -1 when nothing is selected, which would turn into 255 in the 8-bit field; it
  // becomes 0 instead.
  FCard->Attendance = static_cast<uint8_t>(std::max(0, ComboAttendance->currentIndex()));
  UpdateControls();
}

// Replaces one part of a time and keeps the other: with 9:15 stored, 10 in the hour box gives
// 10:15. The enabled states are not refreshed here, so a box does not go grey while the user is
// typing in it.
void TTimeCardDlg::SBoxInHourChange(int tag, int value) {
  if (FUpdating) return;
  TTimeCard& c = *FCard;
  switch (tag) {
    case 1:
      c.SetInTime(EncodeTime(value, MinuteOf(c.InTime()), 0, 0));
      break;
    case 2:
      c.SetInTime(EncodeTime(HourOf(c.InTime()), value, 0, 0));
      break;
    case 3:
      c.SetOutTime(EncodeTime(value, MinuteOf(c.OutTime()), 0, 0));
      break;
    case 4:
      c.SetOutTime(EncodeTime(HourOf(c.OutTime()), value, 0, 0));
      break;
    case 11:
      c.BlunkMinutes = value;
      break;
    default:
      break;
  }
}

void TTimeCardDlg::EBoxMemoChange() { FCard->Memo = EBoxMemo->text(); }

void TTimeCardDlg::ButtonOKClick() {
  if (FLocked) return;
  // An out time of 0:00 means none, so the question is skipped. Yes closes with the out time, No
  // clears it and still closes with OK, and Cancel keeps the dialog open with the entries intact.
  if (FCard->OutTime() > 0) {
    const int answer = Dialogs().MessageDlg(
        QStringLiteral("退出にします。よろしいですか？\r\n\r\n（※再度出勤にすることはできません）"),
        TMsgDlgType::mtInformation, mbYes | mbNo | mbCancel);
    if (answer == mrCancel) return;
    if (answer == mrNo) FCard->SetOutTime(0);
  }
  SetModalResult(mrOk);
}

TTimeCardDlg* GetTimeCardDlg() {
  if (!GTimeCardDlg) {
    GTimeCardDlg = TCustomSmallDlg::Create<TTimeCardDlg>();
    // The dialog may be made again after a deletion, but the post routine must be registered only
    // once.
    static bool registered = false;
    if (!registered) {
      qAddPostRoutine(FreeTimeCardDlg);
      registered = true;
    }
  }
  return GTimeCardDlg;
}
