#pragma once
// The caller-ID pop-up: for each number the caller-ID monitor hands over, a small window
// "電話着信" at the bottom right shows the number, the name the phone book of non-customers
// gives it or else the customer found by the number, and the customer's previous visit per
// visit type. One pop-up per sending window (TNumberDisplayController); a second call from
// the same sender reuses and resets it.
//
// The customer lookup runs on a worker thread with its own database connection
// (FindCustomerByTelID); it fills a customer object of its own, which the pop-up takes over
// on the main thread when the thread has finished. A lookup overtaken by a newer call of the
// same pop-up is dropped, so an old answer never shows under a new number.
//
// The phone book ([NumberDisplay] PhoneBook, "PhoneBook.txt" in the program folder by
// default) is a CP932 text of "number=name" lines, read whole, changed by key, written whole.

#include "core/model/CustomerClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "ui/controls/XvButton.h"

#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;
class QAction;

class TFormNumberDisplay : public QWidget {
  Q_OBJECT
 public:
  explicit TFormNumberDisplay(QWidget* parent = nullptr);
  ~TFormNumberDisplay() override;

  QLabel* LabelNumber = nullptr;
  QLabel* LabelMessage = nullptr;
  QWidget* PanelCustomer = nullptr;
  QLabel* LabelName = nullptr;
  QLabel* LabelCustomerInfo = nullptr;
  QLabel* LabelLastVisit = nullptr;
  TXvButton* ButtonOpenDetail = nullptr;  // "詳細 ..."
  TXvButton* ButtonClose = nullptr;       // "閉じる"
  TXvButton* ButtonRegist = nullptr;      // "登録"
  TXvButton* ButtonModPhoneBook = nullptr;  // "変更"
  QMenu* PopupRegist = nullptr;
  QAction* popRegistNew = nullptr;       // "新規の顧客として登録する"
  QAction* popRegistExisting = nullptr;  // "既存の顧客データを更新する"
  QAction* popRegistPhoneBook = nullptr; // "顧客以外の番号リストに登録する"

  const QString& Number() const { return FNumber; }
  TCustomer* Customer() const { return FCustomer.get(); }
  TVesmarSlip* Slip() const { return FSlip.get(); }
  bool LookupRunning() const { return FLookupRunning; }

  void ShowNumber(const QString& number);
  void Reset();
  void SetNumber(const QString& number);
  void StartLookup();
  QString FindInPhoneBook() const;
  void ShowPhoneBookName(const QString& name);
  void FindCustomerDone(std::shared_ptr<TCustomer> found, int generation);
  void ShowCustomer();
  void StartLastInfo();
  void LastInfoDone();
  // Stores the name under the number; false (message shown) when the file could not be
  // read or written, the file then as it was.
  bool SavePhoneBookName(const QString& number, const QString& name);
  void RegistPhoneBookClick();
  void ButtonModPhoneBookClick();
  void ButtonOpenDetailClick();

  // "新規の顧客として登録する": the new customer numbered and typed in (OnRegistCustomer), the
  // number as its first telephone number, stored, then on request its details in the editor.
  void RegistNewClick();
  // "既存の顧客データを更新する": a customer picked by the quick search takes the number as its
  // first or second telephone number (each asked), or is shown in the editor.
  void RegistExistingClick();
  // The two entries are enabled exactly when their dialogs are connected.
  void UpdateRegistEntries();

  // Hooks of the pages of other parts (empty: the entry that needs it is disabled).
  // The customer editor with its "来店" and "予約" buttons: 0 cancelled, 1 OK, 2 来店, 3 予約.
  std::function<int(TCustomer* customer)> OnEditCustomer;
  // The customer editor without those buttons; true on OK.
  std::function<bool(TCustomer* customer)> OnEditCustomerInfo;
  // The new-customer dialog: the next free number and the name; true on OK.
  std::function<bool(TCustomer* customer)> OnRegistCustomer;
  // The quick customer search without action buttons: the chosen customer, nil when none.
  std::function<std::unique_ptr<TCustomer>()> OnPickCustomer;
  std::function<void(const TCustomer* customer)> OnCheckIn;
  std::function<void(const TCustomer* customer)> OnReserve;

  static QString PhoneBookFileName();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QString FNumber;
  std::unique_ptr<TCustomer> FCustomer;
  std::unique_ptr<TVesmarSlip> FSlip;
  int FGeneration = 0;
  bool FLookupRunning = false;
};

class TNumberDisplayController : public QObject {
  Q_OBJECT
 public:
  // The pop-up of the sender (made on its first call), then its ShowNumber.
  TFormNumberDisplay* ShowNumber(const QString& senderKey, const QString& number);
  TFormNumberDisplay* Find(const QString& senderKey) const;
  int Count() const { return int(FForms.size()); }
  // Called on every new pop-up (the main window connects its hooks).
  std::function<void(TFormNumberDisplay* form)> OnFormCreated;

 private:
  QMap<QString, QPointer<TFormNumberDisplay>> FForms;
};

TNumberDisplayController* NumberDisplayController();
