#pragma once
// Set menus: the page TFormSetMenuAdmin "セットメニュー管理" lists them and adds, edits,
// deletes and restores them; the dialog TSetMenuDlg "セットメニュー" edits one on a working
// copy (members, their set prices, order, name) with the summary of normal and set totals.
// Only a PC with the master-administration role changes set menus: elsewhere the page
// shows the read-only notice, its tool buttons are disabled and the dialog opens read-only.

#include "ui/controls/CustomSmallDlg.h"
#include "ui/pages/FormCustomChild.h"

#include "core/model/MenuClasses.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QTextEdit;
class TNValEditC;
class TStringGrid;

class TSetMenuDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TSetMenuDlg(QWidget* parent = nullptr);
  ~TSetMenuDlg() override;

  // The copy takes the set's values, modal show; on OK the set takes the copy's values.
  bool Execute(TVesmarSetMenu* setMenu);
  TVesmarSetMenu* WorkingCopy() const { return FSetMenu.get(); }
  void SetReadOnly(bool value) override;

  void FillMemberGrid();
  void UpdateSummary();
  // 0 technique menus, 1 retail items, through the menu picker.
  void ButtonAddClick(int tag);
  void ButtonDeleteClick();
  // -1 up, 1 down.
  void ButtonMoveClick(int tag);
  // The text typed into a set-price cell of the member row.
  void SetMemberPriceText(int row, const QString& text);

  QLineEdit* EBoxCaption = nullptr;
  TNValEditC* NBoxPrice = nullptr;
  QTextEdit* MemoInfo = nullptr;
  TStringGrid* GridMember = nullptr;
  TXvButton* ButtonAddTech = nullptr;
  TXvButton* ButtonAddItem = nullptr;
  TXvButton* ButtonDelete = nullptr;
  TXvButton* ButtonUp = nullptr;
  TXvButton* ButtonDown = nullptr;

 protected:
  void FormCreate() override;

 private:
  void UpdateMoveButtons();
  void DrawMemberCell(QPainter& canvas, int col, int row, const QRect& rect);

  std::unique_ptr<TVesmarSetMenu> FSetMenu;
  bool FLoading = false;
};

class TFormSetMenuAdmin : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormSetMenuAdmin(QWidget* parent = nullptr);

  void RefreshPage() override;
  void UpdatePage() override;
  void FillSetMenuGrid();
  TVesmarSetMenu* CurrentSetMenu() const;
  void SelectRow(int row);
  TColor CellTextColor(int row) const;

  void ButtonAddClick();
  void ButtonEditClick();
  void ButtonDeleteClick();

  TXvButton* ButtonAdd = nullptr;
  TXvButton* ButtonEdit = nullptr;
  TXvButton* ButtonDelete = nullptr;
  QCheckBox* CBoxShowDeleted = nullptr;
  QLabel* LabelReadOnly = nullptr;
  TStringGrid* GridSetMenu = nullptr;

 protected:
  void FormCreate() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void DrawSetMenuCell(QPainter& canvas, int col, int row, const QRect& rect);
  bool CanEdit() const;
};

TSetMenuDlg* GetSetMenuDlg();
TFormSetMenuAdmin* GetFormSetMenuAdmin();
