/*
 * Builds and runs the dialog that sets how slips are locked against editing and, on request,
 * changes the edit password. Execute copies the stored record into the member Slip, FillControls
 * shows it, and ButtonOKClick writes the controls back into that copy before asking for
 * confirmation. A confirmed click sets mrOk, and on that result alone Execute replaces the record
 * in Environment and saves it. UpdateControls works out the visible and enabled parts from the
 * radio buttons, so it can run after any change. One instance is kept and reused between openings.
 */
#include "shell/options/SlipPasswordDlg.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/CheckGroupBox.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Indents the editor by 24 pixels so that it reads as belonging to the radio button above it. The
// editor moves from its first parent to the panel, so disabling the panel disables the editor and
// its unit label together. An empty unit adds no label.
QWidget* SlipPasswordPanel(QWidget* parent, QWidget* editor, const QString& unit) {
  auto* panel = new QWidget(parent);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(24, 0, 0, 0);
  row->addWidget(editor);
  if (!unit.isEmpty()) row->addWidget(new QLabel(unit, panel));
  row->addStretch();
  return panel;
}

// The QPointer becomes null by itself when the dialog is destroyed, for example along with a
// parent widget, so the getter never hands out a dangling pointer.
QPointer<TSlipPasswordDlg>& SlipPasswordDlgInstance() {
  static QPointer<TSlipPasswordDlg> dlg;
  return dlg;
}

}  // namespace

TSlipPasswordDlg::TSlipPasswordDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("SlipPasswordDlg"));
  setWindowTitle(QStringLiteral("伝票の編集禁止設定"));
  SetHeaderText(QStringLiteral("伝票編集ロックの設定を行います"));
  resize(480, 520);
  auto* body = new QWidget(this);
  body->setGeometry(8, 56, 464, 420);
  auto* layout = new QVBoxLayout(body);
  RadioLockType = new QGroupBox(QStringLiteral("編集禁止の方法"), body);
  RadioLockType->setObjectName(QStringLiteral("RadioLockType"));
  auto* lockLayout = new QVBoxLayout(RadioLockType);
  LockTypeButtons = new QButtonGroup(this);
  const char* lockItems[] = {"使用しない", "手動で設定", "時間によって自動設定", "精算後の編集を禁止"};
  // The button ids 0 to 3 are the values stored in Slip.LockType. The order of the captions is
  // therefore part of the stored format, and UpdateControls relies on id 2 being the choice by
  // time.
  for (int i = 0; i < 4; ++i) {
    auto* r = new QRadioButton(QString::fromUtf8(lockItems[i]), RadioLockType);
    r->setObjectName(QStringLiteral("RadioLockType%1").arg(i));
    LockTypeButtons->addButton(r, i);
    lockLayout->addWidget(r);
  }
  layout->addWidget(RadioLockType);

  GroupTime = new QGroupBox(QStringLiteral("時間設定"), body);
  GroupTime->setObjectName(QStringLiteral("GroupTime"));
  auto* timeLayout = new QVBoxLayout(GroupTime);
  const char* timeItems[] = {"本日以外の伝票の編集を禁止する", "作成から指定時間が経過した伝票の編集を禁止する",
                             "作成から指定日数が経過した伝票の編集を禁止する",
                             "作成翌日の指定時刻を過ぎた伝票の編集を禁止する"};
  SBoxHours = new TXvSpinEdit(GroupTime);
  SBoxHours->setObjectName(QStringLiteral("SBoxHours"));
  SBoxHours->SetMinValue(1);
  SBoxHours->SetMaxValue(9999);
  SBoxDays = new TXvSpinEdit(GroupTime);
  SBoxDays->setObjectName(QStringLiteral("SBoxDays"));
  SBoxDays->SetMinValue(1);
  SBoxDays->SetMaxValue(9999);
  TBoxTime = new QTimeEdit(GroupTime);
  TBoxTime->setObjectName(QStringLiteral("TBoxTime"));
  TBoxTime->setDisplayFormat(QStringLiteral("HH時mm分"));
  // The index is the value of Slip.TimeLockType. The editor panels for choices 1 to 3 are created
  // inside this loop, after the first connections are made, so no button may be checked here:
  // UpdateControls would use panels that are still null.
  for (int i = 0; i < 4; ++i) {
    RadioTime[i] = new QRadioButton(QString::fromUtf8(timeItems[i]), GroupTime);
    RadioTime[i]->setObjectName(QStringLiteral("RadioTime%1").arg(i));
    timeLayout->addWidget(RadioTime[i]);
    connect(RadioTime[i], &QRadioButton::toggled, this, [this] { UpdateControls(); });
    if (i == 1) timeLayout->addWidget(PanelHours = SlipPasswordPanel(GroupTime, SBoxHours, QStringLiteral("時間")));
    if (i == 2) timeLayout->addWidget(PanelDays = SlipPasswordPanel(GroupTime, SBoxDays, QStringLiteral("日")));
    if (i == 3) timeLayout->addWidget(PanelTime = SlipPasswordPanel(GroupTime, TBoxTime, QString()));
  }
  layout->addWidget(GroupTime);

  CGroupPassword = new TCheckGroupBox(body);
  CGroupPassword->setObjectName(QStringLiteral("CGroupPassword"));
  CGroupPassword->setTitle(QStringLiteral("パスワードを変更する"));
  auto* pwLayout = new QVBoxLayout(CGroupPassword);
  EBoxNewPassword = new QLineEdit(CGroupPassword);
  EBoxNewPassword->setObjectName(QStringLiteral("EBoxNewPassword"));
  EBoxNewPassword->setEchoMode(QLineEdit::Password);
  EBoxNewPasswordCheck = new QLineEdit(CGroupPassword);
  EBoxNewPasswordCheck->setObjectName(QStringLiteral("EBoxNewPasswordCheck"));
  EBoxNewPasswordCheck->setEchoMode(QLineEdit::Password);
  pwLayout->addWidget(new QLabel(QStringLiteral("新しいパスワード"), CGroupPassword));
  pwLayout->addWidget(EBoxNewPassword);
  pwLayout->addWidget(new QLabel(QStringLiteral("確認入力"), CGroupPassword));
  pwLayout->addWidget(EBoxNewPasswordCheck);
  layout->addWidget(CGroupPassword);
  layout->addStretch();

  connect(LockTypeButtons, &QButtonGroup::idToggled, this, [this](int, bool) { UpdateControls(); });
  // Without a modal result of its own the button does not close the dialog; ButtonOKClick decides
  // whether it may close.
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject* s) { ButtonOKClick(s); };
}

bool TSlipPasswordDlg::AskEditPassword() {
  if (!Environment || Environment->Slip.LockType == 0) return true;
  // Asks again until the entry matches exactly, including case, or the user cancels either the
  // input or the retry question. Each round starts with an empty entry.
  for (;;) {
    QString entry;
    if (!Dialogs().InputQuery(QStringLiteral("パスワードの入力"), QStringLiteral("パスワードを入力してください"), entry,
                              true))
      return false;
    if (entry == Environment->Slip.EditPassword) return true;
    if (Dialogs().MessageDlg(QStringLiteral("パスワードが間違っています。"), TMsgDlgType::mtWarning,
                             mbRetry | mbCancel) != mrRetry)
      return false;
  }
}

bool TSlipPasswordDlg::Execute() {
  if (!Environment) return false;
  if (!AskEditPassword()) {
    ShowError(QStringLiteral("パスワードが間違っているため、設定画面は開けません"));
    return false;
  }
  // FillControls reads the member Slip and not Environment, so the copy has to be made first. It
  // also drops whatever an earlier, cancelled opening left in the member.
  Slip = Environment->Slip;
  FillControls();
  if (ShowModal() != mrOk) return false;
  Environment->Slip = Slip;
  SaveSlipEnv(Environment->Slip);
  return true;
}

// checkedId() is -1 while no button is checked; that counts as 0, the choice without a lock.
int TSlipPasswordDlg::LockTypeIndex() const { return std::max(0, LockTypeButtons->checkedId()); }

void TSlipPasswordDlg::FillControls() {
  // A stored value above 3 has no button and is shown as the last choice, so 7 selects button 3.
  if (QAbstractButton* b = LockTypeButtons->button(std::min<int>(Slip.LockType, 3))) b->setChecked(true);
  RadioTime[std::min<int>(Slip.TimeLockType, 3)]->setChecked(true);
  SBoxHours->SetValue(Slip.LockHours);
  SBoxDays->SetValue(Slip.LockDays);
  // The time of day is stored as a fraction of a day. 0.75 gives 64800 seconds and so 18:00;
  // adding 0.5 before the cast rounds to the nearest second, so that a fraction such as 34199.9999
  // does not show 09:29 in place of 09:30.
  const double seconds = Frac(Slip.LockTime) * 86400.0;
  TBoxTime->setTime(QTime(0, 0).addSecs(static_cast<int>(seconds + 0.5)));
  CGroupPassword->SetChecked(false);
  EBoxNewPassword->clear();
  EBoxNewPasswordCheck->clear();
  // Called explicitly because a button that was already checked emits no toggled signal, and the
  // panels would then keep their earlier state.
  UpdateControls();
  ButtonOK->setFocus();
}

// A change of choice fires toggled twice, once for the button going off and once for the one going
// on. Everything is read afresh from the buttons each time, so the last call leaves the right
// state.
void TSlipPasswordDlg::UpdateControls() {
  GroupTime->setVisible(LockTypeIndex() == 2);
  PanelHours->setEnabled(RadioTime[1]->isChecked());
  PanelDays->setEnabled(RadioTime[2]->isChecked());
  PanelTime->setEnabled(RadioTime[3]->isChecked());
}

void TSlipPasswordDlg::ButtonOKClick(QObject*) {
  // Clears the result first, so that the early return and a declined confirmation both leave the
  // dialog open.
  SetModalResult(mrNone);
  const bool changePassword = CGroupPassword->Checked();
  if (changePassword && EBoxNewPassword->text() != EBoxNewPasswordCheck->text()) {
    ShowError(QStringLiteral("パスワードが一致しません。\r\n\r\n確認入力の内容を確認してください"));
    return;
  }
  // The time settings are stored whichever lock type is chosen, also while GroupTime is hidden, so
  // they are still there when the lock by time is selected again.
  Slip.LockType = static_cast<uint8_t>(LockTypeIndex());
  Slip.TimeLockType = RadioTime[0]->isChecked() ? 0 : RadioTime[1]->isChecked() ? 1 : RadioTime[2]->isChecked() ? 2 : 3;
  Slip.LockHours = SBoxHours->Value();
  Slip.LockDays = SBoxDays->Value();
  // The reverse of the conversion in FillControls: 09:30 is 34200 seconds, and 34200 / 86400 is
  // about 0.3958.
  Slip.LockTime = QTime(0, 0).secsTo(TBoxTime->time()) / 86400.0;
  if (changePassword) Slip.EditPassword = EBoxNewPassword->text();
  // The text is made from the updated copy, so the question describes the values about to be saved
  // and not those in force.
  QString description = GetSlipLockText(Slip);
  if (changePassword) description += QStringLiteral("\r\n\r\nパスワードの変更");
  if (Dialogs().MessageDlg(QStringLiteral("伝票の編集禁止設定を以下のように設定します：\r\n\r\n") + description +
                               QStringLiteral("\r\n\r\nよろしいですか？"),
                           TMsgDlgType::mtInformation, mbYes | mbCancel) == mrYes)
    SetModalResult(mrOk);
}

TSlipPasswordDlg* GetSlipPasswordDlg() {
  QPointer<TSlipPasswordDlg>& dlg = SlipPasswordDlgInstance();
  if (!dlg) dlg = TCustomSmallDlg::Create<TSlipPasswordDlg>();
  return dlg;
}

// Deleting a null pointer does nothing, so this may be called before the dialog was ever created,
// or twice.
void FreeSlipPasswordDlg() { delete SlipPasswordDlgInstance().data(); }
