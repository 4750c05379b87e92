#pragma once
// TCustomerActionDlg "顧客の操作選択": what the counter does with the customer of a card that
// is neither in the shop nor settled today. Each button closes the dialog with its code:
//   1 "来店", 2 "情報表示", 3 "情報編集" (hidden), 4 "予約に追加" (the OK button),
//   5 "カードクリア", 6 "精算", 0 Cancel.

#include "ui/controls/CustomSmallDlg.h"

#include <QLabel>

class QGroupBox;
class QRadioButton;
class TCustomer;

enum TCustomerAction : int {
  caCancel = 0, caCheckIn = 1, caShowInfo = 2, caEditInfo = 3, caReserve = 4, caClearCard = 5, caSettle = 6
};

class TCustomerActionDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TCustomerActionDlg(QWidget* parent = nullptr);

  // Shows the customer and gives the code of the button that closed the dialog.
  int Execute(const TCustomer* customer);
  void SetCardClearVisible(bool value);
  void ActionButtonClick(int action);

  QLabel* LabelCustomerID = nullptr;
  QLabel* LabelKana = nullptr;
  QLabel* LabelName = nullptr;
  QGroupBox* RGroupSex = nullptr;  // "性別", disabled
  QRadioButton* RadioMale = nullptr;
  QRadioButton* RadioFemale = nullptr;
  TXvButton* ButtonCheckIn = nullptr;    // "来店"
  TXvButton* ButtonShowInfo = nullptr;   // "情報表示"
  TXvButton* ButtonEditInfo = nullptr;   // "情報編集"
  TXvButton* ButtonCardClear = nullptr;  // "カードクリア"
  TXvButton* ButtonSettle = nullptr;     // "精算"

  int FAction = caCancel;
};

// The one dialog, made on first use.
TCustomerActionDlg* CustomerActionDlg();
