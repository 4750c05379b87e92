#pragma once
// TFramePointSystem: the card panel of a shop that keeps points without a card device
// ([CardSystem] SystemType 4). It shows the points of the slip selected on the reception
// page (SetSlip) and records them in the point ledger when "保存" is pressed. It has no
// device: the card events never fire, eject, clear and close do nothing.

#include "cards/panel/VesmarFrameCardSystemIntf.h"
#include "ui/controls/FrameTool.h"

#include <QLabel>

#include <memory>

class TNValEdit;
class TNValEditC;
class TVesmarCardData;

class TFramePointSystem : public TFrameTool, public IFrameCardSystem {
  Q_OBJECT
 public:
  explicit TFramePointSystem(QWidget* parent = nullptr);
  ~TFramePointSystem() override;

  // ---- IFrameCardSystem ----
  TCardReadEvent GetOnCardRead() const override { return {}; }
  void SetOnCardRead(TCardReadEvent) override {}
  TCustomerEnteredEvent GetOnCustomerEntered() const override { return {}; }
  void SetOnCustomerEntered(TCustomerEnteredEvent) override {}
  void EjectCard(bool) override {}
  bool ClearCard() override { return false; }
  bool SetSlip(TVesmarSlip* Slip) override;
  bool IsBlankCard() override { return false; }
  void CloseDevice() override {}
  QWidget* PanelWidget() override { return this; }

  TVesmarCardData* CardData() const { return FCardData.get(); }
  TVesmarSlip* Slip() const { return FSlip; }

  void ClearFigures();
  void ShowFigures();

  // ---- handlers ----
  void ButtonRunClick();
  void VBoxUsePointChange();
  void VBoxAddPointChange();
  void VBoxSalesChange();
  void VBoxRateChange();
  void VBoxTotalPointChange();

  // ---- controls ----
  QLabel* LabelCustomer = nullptr;
  QLabel* LabelCurrentPoint = nullptr;
  QLabel* LabelPerType = nullptr;  // "×率"
  TNValEdit* VBoxCustomerID = nullptr;
  TNValEdit* VBoxUsePoint = nullptr;
  TNValEdit* VBoxAddPoint = nullptr;
  TNValEditC* VBoxSales = nullptr;
  TNValEdit* VBoxRate = nullptr;
  TNValEdit* VBoxTotalPoint = nullptr;
  TXvButton* ButtonRun = nullptr;  // "保存"
  QLabel* LabelMsg = nullptr;

 private:
  std::unique_ptr<TVesmarCardData> FCardData;
  TVesmarSlip* FSlip = nullptr;  // not owned
  bool FShowing = false;         // figures being written into the edits
};
