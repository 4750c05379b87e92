#pragma once
// TOffInputDlg "金額の入力": the keypad dialog that asks for a discount in yen, or a
// percentage of a shown source amount turned into yen, and, for a bulk discount, how it is
// spread over the lines ("分配方法": 0 "等分", 1 "比率").
//
//   OffInputDlg()->SetDivideTypeVisible(false);          // one line
//   if (OffInputDlg()->Execute(source, current)) use(Value, OffMode, OffRate, DivideType);
//
// Keys: the amount box is the program's money field (TNValEditC): it opens with the focus and
// its amount selected, so typed digits (the number row or the keypad) replace the 0 and then
// edit as in every other amount field (Backspace, Delete, the clipboard); the on-screen
// digits append to the amount. Enter closes with the percent result, keypad "+" with the yen
// result (only while the distribution choice is hidden), Escape cancels; with the focus on
// a button the digit keys and Backspace still reach the amount. A percentage above 100 is
// refused with a message and the dialog stays open. The yen result writes [OffInput]
// DivideType.

#include "platform/rtl/Currency.h"
#include "ui/controls/CustomSmallDlg.h"
#include "ui/controls/NValEditC.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include <array>

class TOffInputDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TOffInputDlg(QWidget* parent = nullptr);

  bool Execute(Currency source, Currency value);
  void SetDivideTypeVisible(bool value);
  bool DivideTypeVisible() const { return FDivideTypeVisible; }

  // Digit buttons by tag: 0-9, and 10 for "00".
  void DigitButtonClick(int tag);
  void ButtonYenClick();
  void ButtonPercentClick();
  void RGroupDivideTypeClick(int index);
  void ShowValue();

  Currency Source;
  Currency Value;
  uint8_t OffMode = 0;  // 0 yen, 1 percent
  int OffRate = 0;
  uint8_t DivideType = 1;

  QLabel* LabelSourceCaption = nullptr;  // "元の金額："
  QLabel* LabelSource = nullptr;
  TNValEditC* EditValue = nullptr;
  std::array<TXvButton*, 11> DigitButtons{};  // [10] is "00"
  TXvButton* ButtonYen = nullptr;             // "円引き(+,-)"
  TXvButton* ButtonPercent = nullptr;         // "％引き(E)"
  QGroupBox* RGroupDivideType = nullptr;      // "分配方法"
  QRadioButton* RadioEqual = nullptr;         // "等分"
  QRadioButton* RadioRatio = nullptr;         // "比率"

 protected:
  void FormCreate() override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void PlaceKeypadButtons();
  bool HandleKey(QKeyEvent* event);
  bool FDivideTypeVisible = false;
};

TOffInputDlg* OffInputDlg();
void FreeOffInputDlg();
