#pragma once
// TReserveBookPage: what the two reservation books share (the book by staff, VesmarReserveFm.h,
// and the book by groups, VesmarReserveTypeBFm.h): the shown date and the lock-folder watch.
//
// While the book is the active page on a shared data folder ([Database] DataShared) it
// watches the lock folder every [LockFile] CheckInterval ms (2000 when not set); when
// [Reserve] Serial of Locks.ini differs from the value this PC saw last (KnownReserveSerial),
// by a raise of another PC or a reset of the file, the book is reloaded and the value taken as
// seen. While a dialog of the page is open (FBusy) the change is only remembered
// (FReloadPending) and applied by ApplyPendingReload once the dialog has closed. LabelUpdate
// shows the time of the last look.
//
// "顧客情報" opens the customer of the selected reservation in the customer editor, which
// comes with its part (OnEditCustomer); while the hook is empty the button is disabled and its
// hint says why.

#include "ui/pages/FormCustomChild.h"

#include <QDateEdit>
#include <QLabel>

#include <functional>

class TCustomer;
class TDirMonitor;
class TReserveItem;
class TXvButton;

class TReserveBookPage : public TFormCustomChild {
 public:
  explicit TReserveBookPage(QWidget* parent = nullptr);

  QDateEdit* DatePicker = nullptr;      // made by the book's layout
  QLabel* LabelUpdate = nullptr;        // made by the book's layout
  TXvButton* ButtonCustomer = nullptr;  // "顧客情報", made by the book's layout

  std::function<bool(TCustomer* customer)> OnEditCustomer;  // the customer editor; true on OK

  // The lock-folder watcher.
  TDirMonitor* DMonitorLock = nullptr;
  bool FMonitorBusy = false;

  bool FBusy = false;
  bool FReloadPending = false;
  int FPendingChanges = 0;

  // Enables or disables the buttons whose pages come with other parts, with their hints.
  virtual void UpdateHookButtons();
  virtual TReserveItem* SelectedReserve() const = 0;
  void ButtonCustomerClick();
  void RefreshPage() override;
  TDateTime ShownDate() const;
  void SetShownDate(TDateTime date);  // and reload
  void ApplyPendingReload();
  void CheckReserveSerial();
  void DMonitorLockChange();
  void FormActivate() override;
  void FormDeactivate() override;

 protected:
  // The book's day (or groups and day) loaded again and shown.
  virtual void ReloadBook() = 0;
  // The part of FormCreate that sets the watch up (not yet active) and clears LabelUpdate.
  void PrepareLockWatch();
  // "予約取消": after the question, the selected reservation deleted from the tables and from
  // DayReserves; true when it went (the book then redraws), false when it stays.
  bool DeleteSelectedReserve();
};
