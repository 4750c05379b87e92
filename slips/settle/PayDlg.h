#pragma once
// The settlement dialog of the counter, "料金の精算": the totals of one slip, the payment
// (cash, card, gift certificate), the change, the cash drawer and the receipt.
//
// The dialog never saves the slip: Execute stores the payment in the slip and the caller
// saves it (the slip editor through the settlement routine, the goods-only register from
// OnPaid).
//
// The payment is taken when OK is pressed on a new payment: the payment is stored in the
// slip, the drawer opens ([CashDrawer] Enabled), the receipt prints and OnPaid runs. From
// then on the dialog can only close with OK: Cancel is disabled for the closing countdown,
// and closing the window (Esc, the title bar) closes it with OK too, so a taken payment is
// never reported as cancelled. A drawer or printer that fails is reported to the staff
// once; the rest of the OK still runs (receipt, OnPaid), as the money has been taken.
//
// Shown through the dialog service (form name "TPayDlg"); tests drive it from there.

#include "platform/rtl/Currency.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TVesmarSlip;
class TCashDrawerPort;

class TPayDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TPayDlg(QWidget* parent = nullptr);
  ~TPayDlg() override;

  // True when the dialog closed with OK; the slip then holds the payment and its leaving
  // time. editPayment: changing the payment of a stored slip (no countdown, receipt
  // unticked).
  bool Execute(TVesmarSlip* slip, bool editPayment);
  void SetCancelEnabled(bool value);

  void SetSlip(TVesmarSlip* slip);
  // changed: the box that changed (EditCash, EditCard, EditGift, EditReceived) or nil.
  void UpdateAmounts(QLineEdit* changed);
  void StorePayment();
  void OpenCashDrawer();
  // Prints the receipt of [Slip] ReceiptType; with no printer installed it offers the
  // preview, from which the receipt can be saved as PDF.
  void PrintReceipt();
  bool AskReceiptPreview();
  void ButtonOKClick();
  void TimerCountDownTimer();
  void ComboPayMethodChange();
  void ComboStaffChange();

  // Amount in a box: separators removed; false when the text is not a number.
  static bool ReadAmount(const QLineEdit* edit, Currency& value);
  static void WriteAmount(QLineEdit* edit, Currency value);

  // Set by the caller before Execute; cleared when Execute returns.
  std::function<void(TPayDlg* sender)> OnPaid;
  // Sees the drawer's open port before the byte is written (tests).
  std::function<void(TCashDrawerPort& port)> OnDrawerPortOpened;

  TVesmarSlip* Slip = nullptr;  // not owned
  bool EditPayment = false;
  Currency TotalWithTax;
  Currency AmountDue;
  int Count = 0;
  int WaitSec = 0;
  bool Paid = false;  // OK of a new payment ran: the dialog closes with OK only

  QLabel* LabelCustomer;
  QLabel* LabelSubTotal;
  QLabel* LabelTaxCaption;
  QLabel* LabelTax;
  QLabel* LabelTotal;
  QComboBox* ComboPayMethod;
  QFrame* PanelGift;
  QLabel* LabelGiftCaption;
  QLineEdit* EditGift;
  QLabel* LabelAmountDue;
  QFrame* PanelCard;
  QLineEdit* EditCard;
  QLineEdit* EditCash;
  QFrame* PanelPayment;
  QLineEdit* EditReceived;
  QLabel* LabelChange;
  QComboBox* ComboStaff;
  QLabel* LabelCountDown;
  QLabel* LabelOKHint;  // why OK is off: a short received amount, a box that is no number
  QCheckBox* CheckPrintReceipt;
  QCheckBox* CheckOffWithTax;
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;
  QTimer* TimerCountDown;

  // Cancel, Esc and the title bar: closes with OK once the payment was taken.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RestoreBounds();
  void StoreBounds();
  bool FUpdating = false;
};

// The one pay dialog, made on first use.
TPayDlg* PayDlg();
