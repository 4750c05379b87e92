#pragma once
// TRegistCustomerDlg "新規顧客登録": the first step of registering a customer: its number
// (the next free one, one of the reading's kana block, or a gap number), the name with its
// reading and the sex. It writes only into the caller's customer object, never into the
// table; the number it reserves ([NewCustomer] of Locks.ini with shared data) is released
// by Cancel, else by the caller after its save or when it drops the customer.
//
// The reading is typed into its own boxes: the input method's reading of the name boxes is
// not captured on this platform.

#include "ui/controls/CustomSmallDlg.h"

#include <QList>

class QLineEdit;
class QMenu;
class QRadioButton;
class TCustomer;

class TRegistCustomerDlg : public TCustomSmallDlg {
 public:
  explicit TRegistCustomerDlg(QWidget* parent = nullptr);

  bool Execute(TCustomer* customer);

  QLineEdit* EBoxCustomerID = nullptr;
  QLineEdit* EBoxKanaFamilyName = nullptr;
  QLineEdit* EBoxKanaFirstName = nullptr;
  QLineEdit* EBoxFamilyName = nullptr;
  QLineEdit* EBoxFirstName = nullptr;
  QRadioButton* RadioMale = nullptr;
  QRadioButton* RadioFemale = nullptr;
  TXvButton* ButtonBlunkID = nullptr;
  TXvButton* ButtonCheckCustomerName = nullptr;
  TXvButton* ButtonGetNewID = nullptr;
  QLabel* LabelChangeKana = nullptr;
  QMenu* PopupBlunkID = nullptr;

  void ButtonOKClick();
  void ButtonCancelClick();
  void ButtonGetNewIDClick();
  void ButtonBlunkIDClick();
  void ButtonCheckCustomerNameClick();

 protected:
  void FormCreate() override;

 private:
  void EditChanged(int tag, const QString& text);
  bool Shared() const;

  TCustomer* FCustomer = nullptr;
  int FStartID = 0;
  int FKanaRowCode = -1;
  bool FLoading = false;
};

TRegistCustomerDlg* RegistCustomerDlg();
