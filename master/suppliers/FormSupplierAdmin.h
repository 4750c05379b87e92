#pragma once
// TFormSupplierAdmin "仕入先管理": the suppliers of retail goods, added, edited and deleted
// (disabled: the row stays in Supplier.db), each change saved at once. TSupplierEditor
// "仕入先" edits one supplier on a copy, with the postal look-ups of the master editors. A
// saved supplier's ID is shown but never editable, so no other supplier's row can be
// written over; a new one gets the next ID at saving.

#include "ui/controls/CustomSmallDlg.h"
#include "ui/pages/FormCustomChild.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPlainTextEdit;
class TStringGrid;
class TSupplier;

class TSupplierEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TSupplierEditor(QWidget* parent = nullptr);
  ~TSupplierEditor() override;

  bool Execute(TSupplier* supplier);
  void ShowSupplier();
  void SetReadOnly(bool value) override;
  TSupplier* Supplier() const { return FSupplier.get(); }
  void ButtonSearchAddressClick();
  void ButtonSearchPostNoClick();
  void AddressSelected(const QString& postNo1, const QString& postNo2, const QString& address);

  QWidget* PanelCustomer = nullptr;
  QWidget* PanelAddress = nullptr;
  QWidget* PanelAccess = nullptr;
  QWidget* PanelElse = nullptr;
  QLineEdit* EBoxSupplierID = nullptr;
  QLabel* LabelNew = nullptr;
  QLineEdit* EBoxKanaCompanyName = nullptr;
  QLineEdit* EBoxCompanyName = nullptr;
  QLineEdit* EBoxPostNo1 = nullptr;
  QLineEdit* EBoxPostNo2 = nullptr;
  QLineEdit* EBoxAddress1 = nullptr;
  QLineEdit* EBoxAddress2 = nullptr;
  QLineEdit* EBoxTel1 = nullptr;
  QLineEdit* EBoxTel2 = nullptr;
  QLineEdit* EBoxFax = nullptr;
  QLineEdit* EBoxEmail1 = nullptr;
  QLineEdit* EBoxPerson1 = nullptr;
  QLineEdit* EBoxPerson2 = nullptr;
  QPlainTextEdit* MemoSupplier = nullptr;
  TXvButton* ButtonSearchAddress = nullptr;
  TXvButton* ButtonSearchPostNo = nullptr;
  QMenu* PopupAddress = nullptr;

 protected:
  void FormCreate() override;
  void FormShow() override;

 private:
  void Edited(int tag, const QString& text);

  std::unique_ptr<TSupplier> FSupplier;
  bool FLoading = false;
};

class TFormSupplierAdmin : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormSupplierAdmin(QWidget* parent = nullptr);

  void RefreshPage() override;
  void UpdatePage() override;
  void FillGrid();
  void FillRow(int row, TSupplier* supplier);
  TSupplier* SelectedSupplier() const;
  void ButtonAddClick();
  void ButtonEditClick();
  void ButtonDeleteClick();

  QLabel* LabelReadOnly = nullptr;
  QCheckBox* CBoxShowDeleted = nullptr;
  TStringGrid* GridSupplier = nullptr;
  TXvButton* ButtonAdd = nullptr;
  TXvButton* ButtonEdit = nullptr;
  TXvButton* ButtonDelete = nullptr;

 private:
  void DrawCell(QPainter& p, int col, int row, const QRect& r);
};

TFormSupplierAdmin* GetFormSupplierAdmin();
TSupplierEditor* GetSupplierEditor();
