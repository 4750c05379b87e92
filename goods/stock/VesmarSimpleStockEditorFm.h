#pragma once
// TFormSimpleStockEditor "入出庫履歴の編集": one stored movement entered by hand (not from a
// slip nor an order): date, counts, memo, unit price, the money exclusion and the in and out
// kinds with their detail. It edits a copy (Working) and hands it back only on OK; the
// caller stores it (TDModuleItems::SaveStockHistory).
//
// The kinds and their detail combos are those of the bulk entry (StockEditor): the other
// shops for a move between shops (the enabled shops here; a shop disabled since shows none
// chosen, and OK then leaves RefShopID -1 and an empty memo, which the store does not write
// over the row's shop), the phrases of FixedWord.ini for "その他" (a new phrase is kept
// however the dialog closes). A movement whose item no longer exists shows its item ID and
// "（削除された商品）".

#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TDateTimePicker;
class TNValEditC;
class TVesmarStockHistory;
class TXvSpinEdit;

class TFormSimpleStockEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TFormSimpleStockEditor(QWidget* parent = nullptr);
  ~TFormSimpleStockEditor() override;

  bool Execute(TVesmarStockHistory* movement);
  TVesmarStockHistory* Working() const { return FWorking.get(); }

  void ShowMoney();
  void ComboInKindChange();
  void ComboOutKindChange();
  void CBoxIgnoreTotalClick();
  // The kinds and their detail into Working (the steps of OK).
  void ApplyKinds();
  void done(int r) override;

  QLineEdit* EBoxItemID = nullptr;
  QLineEdit* EBoxItemName = nullptr;
  TDateTimePicker* DBoxDate = nullptr;
  TXvSpinEdit* SBoxIn = nullptr;
  TXvSpinEdit* SBoxOut = nullptr;
  QLineEdit* EBoxMemo = nullptr;
  TNValEditC* NBoxUnitMoney = nullptr;
  QCheckBox* CBoxIgnoreTotal = nullptr;
  QLabel* LabelTotalIn = nullptr;
  QLabel* LabelTotalOut = nullptr;
  QGroupBox* GroupInKind = nullptr;
  QComboBox* ComboInKind = nullptr;
  QComboBox* ComboInParam = nullptr;
  QGroupBox* GroupOutKind = nullptr;
  QComboBox* ComboOutKind = nullptr;
  QComboBox* ComboOutParam = nullptr;
  QLabel* LabelStockID = nullptr;  // hidden

 private:
  void SetupParam(QComboBox* kind, QComboBox* param, bool inSide);
  std::unique_ptr<TVesmarStockHistory> FWorking;
  bool FShowing = false;
};

TFormSimpleStockEditor* SimpleStockEditor();
