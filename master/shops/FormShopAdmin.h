#pragma once
// TFormShopAdmin "店舗管理": the shops of the company with telephone, kind and the visit
// types they handle ("◎" the standard one, "○" another); shops are added, edited in the
// shop editor and put in order, each change saved at once (the shop, then the members the
// editor moved, or the two sort indexes). Shops are never deleted here.

#include "ui/pages/FormCustomChild.h"

class QLabel;
class QPainter;
class TShop;
class TStringGrid;

class TFormShopAdmin : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormShopAdmin(QWidget* parent = nullptr);

  void RefreshPage() override;
  void UpdatePage() override;
  void FillShopGrid();
  void SetShopRow(int row, TShop* shop);
  TShop* SelectedShop() const;

  void ButtonAddClick();
  void ButtonEditClick();
  void ButtonMoveClick(int tag);

  QLabel* LabelReadOnly = nullptr;
  TStringGrid* GridShop = nullptr;
  TXvButton* ButtonAdd = nullptr;
  TXvButton* ButtonEdit = nullptr;
  TXvButton* ButtonUp = nullptr;
  TXvButton* ButtonDown = nullptr;
  TXvButton* ButtonDelete = nullptr;  // hidden: shops are not deleted from this page

 private:
  void DrawCell(QPainter& p, int col, int row, const QRect& r);
  void SaveChangedStaff();
};

TFormShopAdmin* GetFormShopAdmin();
