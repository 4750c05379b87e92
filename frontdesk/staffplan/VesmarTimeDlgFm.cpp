/*
 * Builds the hour and minute dialog and keeps one shared instance of it. Execute sets the texts
 * and the spin boxes, runs the dialog modally and reads the boxes back into Time. GetTimeDialog
 * makes the instance on first use and has it deleted when the application object goes down.
 */
#include "frontdesk/staffplan/VesmarTimeDlgFm.h"

#include "platform/rtl/DateUtils.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>

namespace {

TTimeDialog* GTimeDialog = nullptr;

void FreeTimeDialog() {
  delete GTimeDialog;
  GTimeDialog = nullptr;
}

}  // namespace

TTimeDialog::TTimeDialog(QWidget* parent) : TCustomSmallDlg(parent) {
  setWindowTitle(QStringLiteral("時刻の指定"));
  resize(300, 170);
  LabelMsg = new QLabel(this);
  LabelMsg->setGeometry(16, 52, 270, 20);
  SBoxHour = new TXvSpinEdit(this);
  SBoxHour->setObjectName(QStringLiteral("SBoxHour"));
  SBoxHour->setRange(0, 23);
  SBoxHour->setGeometry(60, 80, 52, 22);
  LabelOutHour = new QLabel(QStringLiteral("時"), this);
  LabelOutHour->move(116, 84);
  SBoxMinute = new TXvSpinEdit(this);
  SBoxMinute->setObjectName(QStringLiteral("SBoxMinute"));
  SBoxMinute->setRange(0, 59);
  SBoxMinute->setGeometry(136, 80, 52, 22);
  LabelOutMinute = new QLabel(QStringLiteral("分"), this);
  LabelOutMinute->move(192, 84);
  Time = Now();
  SetHeaderText(QStringLiteral("時刻を指定してください"));
}

TTimeDialog::~TTimeDialog() {
  // Keeps the shared pointer from outliving the dialog, whoever deletes it; the next GetTimeDialog
  // then makes a new one.
  if (GTimeDialog == this) GTimeDialog = nullptr;
}

void TTimeDialog::SetTime(TDateTime time) {
  SBoxHour->setValue(HourOf(time));
  SBoxMinute->setValue(MinuteOf(time));
}

bool TTimeDialog::Execute(const QString& headerText, const QString& caption, const QString& message, TDateTime time) {
  SetHeaderText(headerText);
  setWindowTitle(caption);
  LabelMsg->setText(message);
  if (time == 0) time = Now();
  SetTime(time);
  const int result = ShowModal();
  // Taken from the boxes after Cancel as well, so callers must check the result before using Time.
  Time = EncodeTime(SBoxHour->value(), SBoxMinute->value(), 0, 0);
  return result == mrOk;
}

TTimeDialog* GetTimeDialog() {
  if (!GTimeDialog) {
    GTimeDialog = TCustomSmallDlg::Create<TTimeDialog>();
    static bool registered = false;
    if (!registered) {
      // Added once even if the dialog is made again, as FreeTimeDialog reads the pointer only at
      // exit.
      qAddPostRoutine(FreeTimeDialog);
      registered = true;
    }
  }
  return GTimeDialog;
}
