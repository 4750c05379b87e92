#pragma once
// TFormStaffPasswordAdmin "スタッフパスワード管理": the staff members of one shop with whether
// a personal password (kind 0) is set for that shop, and the change dialogue. The page's
// query never reads a stored password: it only tells whether the member's row exists.
//
// A set password is changed after the current one was given. A first password (a member
// without a row) is set only on a PC with the master-administration role, so that nobody
// at a counter can take over another member's password.

#include "ui/pages/FormCustomChild.h"

class QComboBox;
class QPainter;
class TShop;
class TStringGrid;

class TFormStaffPasswordAdmin : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormStaffPasswordAdmin(QWidget* parent = nullptr);

  void RefreshPage() override;
  void UpdatePage() override;
  void LoadList();
  TShop* SelectedShop() const;
  void ButtonEditClick();

  QComboBox* ComboShop = nullptr;
  TStringGrid* GridStaff = nullptr;
  TXvButton* ButtonEdit = nullptr;

 private:
  void DrawCell(QPainter& p, int col, int row, const QRect& r);
};

TFormStaffPasswordAdmin* GetFormStaffPasswordAdmin();
