/*
 * Keeps a reservation book in step with a folder watcher and runs the customer edit and
 * cancellation for the selected reservation. A watcher notice leads to a comparison of the shared
 * serial with KnownReserveSerial, and a difference either reloads the book or, while FBusy is set,
 * leaves a pending mark. The customer edit sets FBusy around its work and then applies that mark.
 * PrepareLockWatch has to run before the first activation, since it gives the watcher its
 * directory and interval.
 */
#include "frontdesk/reservebook/ReserveBookPage.h"

#include "core/model/CustomerClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "customers/data/VesmarCustomerDm.h"
#include "frontdesk/reserve/VesmarReserveClasses.h"
#include "frontdesk/reserve/VesmarReserveDm.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/sys/DirMontr.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"

TReserveBookPage::TReserveBookPage(QWidget* parent) : TFormCustomChild(parent) {
  DMonitorLock = new TDirMonitor(this);
  DMonitorLock->setObjectName(QStringLiteral("DMonitorLock"));
  DMonitorLock->SetIncludeSubDir(false);
  DMonitorLock->SetFilter(dmfFileName | dmfSize | dmfLastWrite);
  DMonitorLock->OnChange = [this](TDirMonitor*) { DMonitorLockChange(); };
}

// The watcher is stopped before its directory and interval change; FormActivate starts it again. A
// missing Environment or an interval of 0 or less gives 2000.
void TReserveBookPage::PrepareLockWatch() {
  FBusy = false;
  FReloadPending = false;
  DMonitorLock->SetActive(false);
  DMonitorLock->SetDirectory(Environment ? Environment->LockFileDir : QString());
  DMonitorLock->SetInterval(Environment && Environment->CheckInterval > 0 ? Environment->CheckInterval : 2000);
  LabelUpdate->clear();
}

void TReserveBookPage::FormActivate() {
  TFormCustomChild::FormActivate();
  if (Environment && Environment->DataShared) DMonitorLock->SetActive(true);
}

void TReserveBookPage::FormDeactivate() {
  DMonitorLock->SetActive(false);
  TFormCustomChild::FormDeactivate();
}

// A notice arriving while one is being handled is dropped. The catch lets a check that raises a
// std::exception still reach the reset of FMonitorBusy, without which later notices would be
// ignored.
void TReserveBookPage::DMonitorLockChange() {
  if (FMonitorBusy) return;
  FMonitorBusy = true;
  try {
    CheckReserveSerial();
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [") + QString::fromLatin1(metaObject()->className()) +
                    QStringLiteral(".CheckReserveSerial] ") + QString::fromUtf8(e.what()));
  }
  LabelUpdate->setText(QStringLiteral("（最終更新時刻：") + FormatDateTime(QStringLiteral("hh\"時\"nn\"分\"ss\"秒\""), Now()) +
                       QStringLiteral("）"));
  FMonitorBusy = false;
}

void TReserveBookPage::CheckReserveSerial() {
  if (!SharedLockFile) return;
  const int serial = SharedLockFile->GetReserveSerial();
  // The pending state is worked out afresh at each look. With 7 known and 9 read while FBusy is
  // set, the mark is made but 7 stays known, so the next look finds the difference again.
  FReloadPending = false;
  FPendingChanges = 0;
  // Any difference is a change: a counter raised by another PC, or one reset with Locks.ini.
  if (serial == KnownReserveSerial) return;
  if (FBusy) {
    FPendingChanges = 4;
    FReloadPending = true;
    return;
  }
  // The serial was read before the reload, so a raise during it still differs at the next look. If
  // the reload throws, the old value stays and the next look tries again.
  ReloadBook();
  KnownReserveSerial = serial;
}

void TReserveBookPage::ApplyPendingReload() {
  FReloadPending = false;
  if (FPendingChanges & 4) {
    ReloadBook();
    // The reload shows every change up to now; a later one is seen at the next watch.
    if (SharedLockFile) KnownReserveSerial = SharedLockFile->GetReserveSerial();
  }
  FPendingChanges = 0;
}

void TReserveBookPage::RefreshPage() {
  TFormCustomChild::RefreshPage();
  UpdateHookButtons();
  ReloadBook();
}

TDateTime TReserveBookPage::ShownDate() const { return FromQDate(DatePicker->date()); }

void TReserveBookPage::SetShownDate(TDateTime date) {
  const QDate d = ToQDate(date);
  // Setting an unchanged date emits no change signal, so the reload is called directly.
  if (DatePicker->date() == d) ReloadBook();
  else DatePicker->setDate(d);  // reloads
}

void TReserveBookPage::UpdateHookButtons() {
  ButtonCustomer->setEnabled(bool(OnEditCustomer));
  SetControlHint(ButtonCustomer, OnEditCustomer ? QStringLiteral("顧客の情報を表示します")
                                                : QStringLiteral("顧客の情報を表示します（顧客情報の画面が組み込まれていません）"));
}

void TReserveBookPage::ButtonCustomerClick() {
  TReserveItem* reserve = SelectedReserve();
  if (!reserve) return;
  if (reserve->Customer()->ID() < 1) {
    ShowMessage(QStringLiteral("未登録の顧客のため情報は表示できません"));
    return;
  }
  if (!OnEditCustomer) return;
  FBusy = true;
  TCustomer* c = reserve->Customer();
  // The row is loaded into the reservation's own customer object, with the customer's shop first,
  // then the current shop, then 0.
  GetDModuleCustomer()->LoadCustomer(c->Shop ? c->Shop->ID() : (CurrentShop ? CurrentShop->ID() : 0), c->ID(), c);
  if (OnEditCustomer(c)) GetDModuleCustomer()->SaveCustomer(c, false);
  FBusy = false;
  ApplyPendingReload();
}

bool TReserveBookPage::DeleteSelectedReserve() {
  TReserveItem* reserve = SelectedReserve();
  if (!reserve) return false;
  if (Dialogs().MessageDlg(reserve->Customer()->GetFullName() + QStringLiteral(" 様の予約を取り消します。よろしいですか？"),
                           TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return false;
  // The tables go first: on failure the reservation stays in DayReserves.
  if (!GetDModuleReserve()->DeleteReserve(reserve)) {
    ShowError(QStringLiteral("予約を取り消せませんでした。もう一度お試しください。"));
    return false;
  }
  DayReserves->Remove(reserve);
  return true;
}
