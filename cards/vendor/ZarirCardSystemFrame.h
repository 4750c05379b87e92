#pragma once
// TFrameZarirCardSystem: the point-card panel on the vendor-library reader/writer
// ([CardSystem] SystemType 2). The reader/writer waits for a card on its own thread and
// reports here on the main thread; the panel shows the customer and points of the card read,
// lets the staff change used and added points and choose message lines, and writes the
// magnetic data and the printed face.
//
// Magnetic payload (after the vendor tag and version): "yyyy/mm/dd", company (5 digits), shop
// (5), customer (10), "@". A card without payload, or with customer 0, is a blank card.
//
// Message list, section [CardMessageList] of the main INI file: "Count", then "Line<n>" (the
// text) and "Used<n>" (1 checked) per line in list order, so a text may hold "=", "[" or ";"
// and two lines may share a text. A section in the older form (the text as key, its check
// as value) is still read, and written in the numbered form at the next save.
//
// The ledger row is recorded once the magnetic data is on the card: a write the device
// refuses raises its error and the points stay as they were.

#include "cards/vendor/ZarirCardFrameBase.h"

#include <memory>

class QDoubleSpinBox;
class QListWidget;
class QMenu;
class QSpinBox;
class TVesmarCardData;

class TFrameZarirCardSystem : public TZarirCardFrameBase {
  Q_OBJECT
 public:
  explicit TFrameZarirCardSystem(QWidget* parent = nullptr);
  ~TFrameZarirCardSystem() override;

  bool SetSlip(TVesmarSlip* Slip) override;

  // ---- handlers ----
  void ButtonEjectClick();
  void ButtonRunClick();
  void MenuResetClick();
  void MenuSaveDataClick();
  void MenuClearClick();
  QString MenuPreviewClick();
  void MenuCardOptionClick();
  QString MenuWriterInfoClick();
  void MessageAddClick();
  void MessageDeleteClick();
  void MessageEditClick();
  void MessageUpClick();
  void MessageDownClick();
  void MessageUseClick();
  void VBoxCustomerIDEnter();
  void VBoxUsePointChange();
  void VBoxAddPointChange();
  void VBoxTotalPointChange();
  void VBoxSalesChange();
  void VBoxPerSalesChange();

  void LoadMessages();
  void SaveMessages();
  QStringList CheckedMessages() const;

  TVesmarCardData* CardData() const { return FCardData.get(); }

  QLabel* LabelCustomer = nullptr;
  QLabel* LabelCurrentPoint = nullptr;
  QLabel* LabelOperater = nullptr;
  QSpinBox* VBoxCustomerID = nullptr;
  QSpinBox* VBoxUsePoint = nullptr;
  QSpinBox* VBoxAddPoint = nullptr;
  QSpinBox* VBoxSales = nullptr;
  QDoubleSpinBox* VBoxPerSales = nullptr;
  QSpinBox* VBoxTotalPoint = nullptr;
  TXvButton* ButtonEject = nullptr;
  TXvButton* ButtonRun = nullptr;
  TXvButton* ButtonOption = nullptr;
  QListWidget* CLBoxMessage = nullptr;
  QMenu* PopupMessage = nullptr;
  QWidget* PanelForMorvent = nullptr;
  QLabel* LabelOffInfo = nullptr;
  QMenu* PopupCard = nullptr;

 protected:
  void ApplyInactiveLook() override;
  void ClearFigures() override;
  void PrepareStart() override;
  void CardReadStep() override;
  QList<QWidget*> CardButtons() const override { return {ButtonEject, ButtonRun}; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowFigures();
  void WriteSequence();
  void LoadPointsForSlip(TVesmarSlip* slip);

  std::unique_ptr<TVesmarCardData> FCardData;
};
