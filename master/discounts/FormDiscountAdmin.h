#pragma once
// TFormDiscountAdmin "値引登録管理": the bulk discounts (DiscountList) listed with their
// rate and targets, added, edited, deleted and restored, each change saved at once. One
// discount is edited in the slip pages' discount editor, which they install here
// (SetDiscountEditor); until then adding and editing are disabled.

#include "ui/pages/FormCustomChild.h"

#include <functional>

class QCheckBox;
class TStringGrid;
class TVesmarDiscount;

// Edits the discount (a copy, given back on OK); true on OK.
void SetDiscountEditor(std::function<bool(TVesmarDiscount*)> editor);
bool HasDiscountEditor();

class TFormDiscountAdmin : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormDiscountAdmin(QWidget* parent = nullptr);

  void RefreshPage() override;
  void UpdatePage() override;
  void FillGrid();
  void FillRow(int row, TVesmarDiscount* discount);
  TVesmarDiscount* CurrentDiscount() const;
  void SelectRow(int row);
  TColor CellTextColor(int row) const;

  void ButtonAddClick();
  void ButtonEditClick();
  void ButtonDeleteClick();

  TXvButton* ButtonAdd = nullptr;
  TXvButton* ButtonEdit = nullptr;
  TXvButton* ButtonDelete = nullptr;
  QCheckBox* CBoxShowDeleted = nullptr;
  TStringGrid* GridDiscount = nullptr;

 private:
  void DrawCell(QPainter& canvas, int col, int row, const QRect& rect);
};

TFormDiscountAdmin* GetFormDiscountAdmin();
