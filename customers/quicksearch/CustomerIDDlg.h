#pragma once
// TCustomerIDDlg "顧客IDを指定": a shop and a customer number asked for directly. Execute
// shows the given number and shop (the current shop when none is given); a typed text that
// reads as a number above 0 becomes the number, other texts leave it as it was; Enter in
// the number box is OK. The numbers typed are offered again in the box for the rest of the
// run (a store of them across runs does not exist yet).

#include "ui/controls/CustomSmallDlg.h"

class QComboBox;
class TShop;

class TCustomerIDDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TCustomerIDDlg(QWidget* parent = nullptr);

  // True on OK; the number is then changed in place and SelectedShop is the shop chosen.
  bool Execute(int& customerID, TShop* shop = nullptr);
  // Takes the typed text as the number when it reads as one above 0.
  void EditChange(const QString& text);
  void ComboShopChange(int index);
  bool ButtonOKClick();

  QComboBox* ComboShop = nullptr;
  QComboBox* EBoxCustomerID = nullptr;
  TShop* SelectedShop = nullptr;
  int CustomerID = 0;
};

TCustomerIDDlg* GetCustomerIDDlg();
