#pragma once
// TFrameCarnowCardSystem: the card panel of the Carnow chain ([CardSystem] SystemType 1) on
// the serial card reader/writer. Its card is a discount-and-visit card: the panel keeps the
// customer's card history (one stamp per visit day with the techniques done, the discount
// given and the points earned, stored in "Card_Wq.db" by the card module), prints the whole
// history on the card face with a running discount balance, and fills a visit from a slip
// number through the card-information source (TFormCardClient).
//
// It fires no card events (the reception page gets none from it) and SetSlip does nothing.
//
// The stamp is stored once the device has confirmed the write: a write the device refuses
// (NAK or an error state) is reported in the message line and the stamps stay as they were.
// An answer of the card-information source that is not a whole number (customer) or a date
// counts as no answer.

#include "cards/layouts/CardLayouts.h"
#include "cards/serial/SerialCardFrame.h"

#include <functional>
#include <memory>

class QCheckBox;
class QDateEdit;
class QMenu;
class QSpinBox;

class TFrameCarnowCardSystem : public TSerialCardFrame {
  Q_OBJECT
 public:
  explicit TFrameCarnowCardSystem(QWidget* parent = nullptr);
  ~TFrameCarnowCardSystem() override;

  // Opens the port and initialises the device (at creation and for "ポートを開きなおす").
  void Start();

  // ---- IFrameCardSystem ----
  bool ClearCard() override;
  bool SetSlip(TVesmarSlip*) override { return false; }
  void CloseDevice() override;

  // Where the customer's name and a slip's technique information come from (the
  // card-information form unless a caller sets others).
  std::function<QString(int customerID)> CustomerNameSource;
  std::function<QString(int slipID)> SlipInfoSource;

  // ---- handlers ----
  void ButtonEjectClick();
  void ButtonResetClick();
  void ButtonRunClick();
  void MenuClearClick();
  void MenuEnqClick() { SendEnq(); }
  void CleaningClick();  // asks, then the two cleaning passes
  QString MenuPreviewClick();
  void MenuClosePortClick() { CloseDevice(); }
  void MenuReopenPortClick();
  void MenuSaveDataClick();
  QString MenuHistoryClick();
  void MenuOptionClick();
  void VBoxCustomerIDEnter();
  void NBoxSlipIDEnter();
  void DBoxDateCloseUp();
  void TechniqueClick(int tag);  // 1 Cut, 2 Color, 3 Perm, 4 Straight
  void NBoxOffChange();
  void NBoxPointChange();

  // Loads the customer's history for the day and makes that day's row current.
  void LoadHistory(int customerID, TDateTime date);
  // The card face of the history (or of the current row only while "新規作成" is checked).
  QString CardPrintText() const;

  TCardDataForFenwin2List* History() { return &FHistory; }
  TCardDataForFenwin2* CurrentRow() const { return FCurrent; }
  int FinishedPrints() const { return FPrints; }

  QLabel* LabelState = nullptr;
  QLabel* LabelCustomer = nullptr;
  QSpinBox* VBoxCustomerID = nullptr;
  QSpinBox* NBoxSlipID = nullptr;
  QDateEdit* DBoxDate = nullptr;
  QCheckBox* CBoxCut = nullptr;
  QCheckBox* CBoxColor = nullptr;
  QCheckBox* CBoxPerm = nullptr;
  QCheckBox* CBoxStraight = nullptr;
  QSpinBox* NBoxOff = nullptr;
  QSpinBox* NBoxPoint = nullptr;
  QLabel* LabelStartDate = nullptr;
  QLabel* LabelLimitDate = nullptr;
  QCheckBox* CBoxNew = nullptr;
  TXvButton* ButtonEject = nullptr;
  TXvButton* ButtonReset = nullptr;
  TXvButton* ButtonRun = nullptr;
  TXvButton* ButtonOption = nullptr;
  TXvButton* ButtonCleaning = nullptr;
  QMenu* PopupCard = nullptr;

 protected:
  void Loaded() override;
  void SetControlsEnabled(bool on) override;
  bool InitSecondFlag() const override { return false; }
  bool TimersNeedActive() const override { return false; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ProcessReadCard(const TCardResponse& response) override;
  void WriteDone() override;
  void PrintDone() override;
  void CancelDone() override;
  void ShowFigures();
  void RecalcCurrent();

  TCardDataForFenwin2List FHistory;
  TCardDataForFenwin2* FCurrent = nullptr;  // a row of FHistory
  int FPrints = 0;
  bool FShowing = false;
};
