#pragma once
// TTechInfoDlg "技術": the editor of one technique menu. It edits a working copy and hands
// the edits back only on OK; the caller saves. Three modes: 0 view only (the use switch and
// the barcode stay open), 1 shop edit (price and use), 2 full edit.
//
// The ID is never typed: a new menu takes its ID when it is saved (inside the save's
// transaction, so two PCs adding menus at once keep both), and a saved menu's ID is its key
// in every shop's rows and every slip, so the ID edit only shows it.
//
// The price tools add or remove the consumption tax of today's date, add or subtract an
// amount, or take off a discount (when the slip pages installed their discount dialog).
// Amounts are worked out on four decimals before the rounding rule of [General]
// FractionType, so an exact result (1,000 yen plus 8 %) is never pushed up by a floating
// point remainder.

#include "master/menus/MenuEditorTools.h"
#include "ui/controls/CustomSmallDlg.h"

#include "core/model/MenuClasses.h"

#include <QList>

#include <cstdint>
#include <memory>

class QCheckBox;
class QEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class TNValEdit;
class TNValEditC;
class TXvSpinEdit;

class TTechInfoDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TTechInfoDlg(QWidget* parent = nullptr);
  ~TTechInfoDlg() override;

  // Mode, the copy takes the menu's values, modal show; on OK the menu takes the copy's
  // values and the result is true (the category chosen is read with Category()).
  bool Execute(TVesmarMenuItem* menu, uint8_t mode);
  void SetEditMode(uint8_t mode);
  uint8_t EditMode() const { return FEditMode; }
  void SetMenu(TVesmarMenuItem* menu);
  bool CategoryChanged() const { return FCategory != FLoadedCategory; }
  TVesmarCategory* Category() const { return FCategory; }
  TVesmarMenuItem* WorkingCopy() const { return FMenu.get(); }

  void LoadControls();
  void LoadPrepaidControls();
  // The price tool of the tag (1 add tax, 2 remove tax, 3 add an amount, 4 subtract an
  // amount, 9 discount); raises for an amount that is no number.
  void PriceToolClick(int tag);
  void ButtonBarcodeClick();

  QCheckBox* CBoxEnabled = nullptr;
  TNValEdit* EBoxID = nullptr;
  QComboBox* ComboCategory = nullptr;
  QLineEdit* EBoxCaption = nullptr;
  QLabel* LabelPrice = nullptr;
  TNValEditC* EBoxPrice = nullptr;
  TXvButton* ButtonPriceTool = nullptr;
  QMenu* PopupPriceTool = nullptr;
  TXvSpinEdit* SBoxMinutes = nullptr;
  QLineEdit* EBoxMemo = nullptr;
  QLabel* LabelBarcode = nullptr;
  QLineEdit* EBoxBarcode = nullptr;
  TXvButton* ButtonBarcode = nullptr;
  QGroupBox* GroupPrepaid = nullptr;
  QComboBox* ComboPrepaid = nullptr;
  QLabel* LabelPrepaidDose = nullptr;
  QComboBox* ComboPrepaidDose = nullptr;
  QLabel* LabelPrepaidMax = nullptr;
  TXvSpinEdit* SBoxPrepaidMax = nullptr;
  QLabel* LabelEditShop = nullptr;
  QLabel* LabelAllowEdit = nullptr;

 protected:
  void FormCreate() override;
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ControlChange(int tag);
  QList<QWidget*> EnterOrder() const;
  void EnterPressed(QWidget* control);

  std::unique_ptr<TVesmarMenuItem> FMenu;
  TVesmarCategory* FLoadedCategory = nullptr;
  TVesmarCategory* FCategory = nullptr;
  uint8_t FEditMode = 1;
  bool FLoading = false;
};

// The one editor, made on first use.
TTechInfoDlg* GetTechInfoDlg();
