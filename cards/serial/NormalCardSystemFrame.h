#pragma once
// TFrameNormalCardSystem: the card panel for the shop's own point card on the serial card
// reader/writer ([CardSystem] SystemType 0; created, hidden and inactive for the values no
// other panel takes).
//
// It keeps the port open, waits for a card, reads an inserted card of this company and shop,
// shows the customer and points, lets the staff change used and added points, and writes,
// prints and ejects the card (TSerialCardFrame has the port and receive plumbing).
//
// The point-ledger row and the default message are recorded only after the device has
// confirmed the write: a write the device refuses (NAK or an error state) is reported in the
// message line and the ledger stays as it was.
//
// "カードオプション..." opens the card-system page of the slip settings, which lives in the
// slips folder: the program sets the opener with SetCardOptionsOpener.

#include "cards/serial/SerialCardFrame.h"

#include <functional>
#include <memory>

class QDoubleSpinBox;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class TVesmarCardData;
class TVesmarSlip;

class TFrameNormalCardSystem : public TSerialCardFrame {
  Q_OBJECT
 public:
  explicit TFrameNormalCardSystem(QWidget* parent = nullptr);
  ~TFrameNormalCardSystem() override;

  // Opens the port and initialises the device (at creation and for "ポートを開きなおす").
  void Start();

  // ---- IFrameCardSystem ----
  bool ClearCard() override;
  bool SetSlip(TVesmarSlip* Slip) override;
  void CloseDevice() override;

  // ---- handlers ----
  void ButtonResetClick();
  void ButtonRunClick();
  void MenuEjectClick() { EjectCard(true); }
  void MenuClearClick();      // asks, then ClearCard
  QString MenuPreviewClick(); // the text shown
  void MenuCleaningClick();   // asks, then CleaningRun
  void CleaningRun();         // after the staff confirmed the cleaning question
  void MenuClosePortClick() { CloseDevice(); }
  void MenuReopenPortClick();
  void MenuSaveDataClick();
  void MenuCardOptionClick();
  void VBoxCustomerIDEnter();

  TVesmarCardData* CardData() const { return FCardData.get(); }
  TVesmarSlip* Slip() const { return FSlip; }

  QLabel* LabelCustomer = nullptr;
  QLabel* LabelCurrentPoint = nullptr;
  QSpinBox* VBoxCustomerID = nullptr;
  QSpinBox* VBoxUsePoint = nullptr;
  QSpinBox* VBoxAddPoint = nullptr;
  QSpinBox* VBoxSales = nullptr;
  QDoubleSpinBox* VBoxRate = nullptr;
  QSpinBox* VBoxTotalPoint = nullptr;
  QPlainTextEdit* MemoMsg = nullptr;
  TXvButton* ButtonReset = nullptr;
  TXvButton* ButtonRun = nullptr;
  TXvButton* ButtonOption = nullptr;
  QMenu* PopupCard = nullptr;

 protected:
  void Loaded() override;
  void SetControlsEnabled(bool on) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ProcessReadCard(const TCardResponse& response) override;
  void WriteDone() override;
  void ShowFigures();
  void ClearFigures();
  void UpdateTotal();
  void DisableAllButOption();

  std::unique_ptr<TVesmarCardData> FCardData;
  TVesmarSlip* FSlip = nullptr;  // not owned
  bool FShowing = false;
};

// Opens the card-system page of the slip settings ("カードオプション...").
void SetCardOptionsOpener(std::function<void()> opener);
bool HasCardOptionsOpener();
