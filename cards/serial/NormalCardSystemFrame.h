#pragma once
// The standard card panel on the serial card reader/writer ([CardSystem] SystemType 0).
//
// TSerialCardPanel is the small card-panel base the serial panels share until the common
// card-panel interface takes its place: the card-read and customer-entered events, eject,
// clear, slip hand-over and closing the device.
//
// TFrameNormalCardSystem keeps the port open, polls the device, reads an inserted card of this
// shop, shows the customer and points, and writes, prints and ejects the card. Received
// chunks go through the CP932 chunk joiner into one of two buffers; a 100 ms timer swaps the
// buffers and hands the bytes to the receiver. A frame the device leaves half-way is dropped
// after a second of silence, with a message.
//
// The point-ledger row is recorded only after the device has confirmed the write: a write
// the device refuses (NAK or an error state) is reported in the message
// line and the ledger stays as it was.

#include "cards/serial/CardRW.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSerialPort;
class QSpinBox;
class QTimer;
class TCustomer;
class TVesmarCardData;
class TVesmarSlip;

class TSerialCardPanel : public QWidget {
 public:
  using TCardReadEvent = std::function<void(QObject* sender, TVesmarCardData* card)>;
  using TCustomerEnteredEvent = std::function<void(QObject* sender, TCustomer* customer)>;
  explicit TSerialCardPanel(QWidget* parent) : QWidget(parent) {}

  TCardReadEvent GetOnCardRead() const { return FOnCardRead; }
  void SetOnCardRead(TCardReadEvent event) { FOnCardRead = std::move(event); }
  TCustomerEnteredEvent GetOnCustomerEntered() const { return FOnCustomerEntered; }
  void SetOnCustomerEntered(TCustomerEnteredEvent event) { FOnCustomerEntered = std::move(event); }
  virtual void EjectCard(bool track) = 0;
  virtual bool ClearCard() = 0;
  virtual bool SetSlip(TVesmarSlip* slip) = 0;
  virtual bool IsBlankCard() { return false; }
  virtual void CloseDevice() = 0;

 protected:
  TCardReadEvent FOnCardRead;
  TCustomerEnteredEvent FOnCustomerEntered;
};

class TFrameNormalCardSystem : public TSerialCardPanel {
 public:
  explicit TFrameNormalCardSystem(QWidget* parent = nullptr);
  ~TFrameNormalCardSystem() override;

  // Opens the port and initialises the device (at creation and for "ポートを開きなおす").
  void Start();
  void EjectCard(bool track) override;
  bool ClearCard() override;
  bool SetSlip(TVesmarSlip* slip) override;
  void CloseDevice() override;

  void ButtonResetClick();
  void ButtonRunClick();
  void CleaningRun();  // after the staff confirmed the cleaning question

  TVesmarCardData* CardData() const { return FCardData.get(); }
  bool HasCard() const { return FHasCard; }
  const QString& Message() const { return FMessage; }

  QLabel* LabelMsg = nullptr;
  QLabel* LabelCustomer = nullptr;
  QLabel* LabelCurrentPoint = nullptr;
  QSpinBox* VBoxCustomerID = nullptr;
  QSpinBox* VBoxUsePoint = nullptr;
  QSpinBox* VBoxAddPoint = nullptr;
  QSpinBox* VBoxSales = nullptr;
  QSpinBox* VBoxTotalPoint = nullptr;
  QPlainTextEdit* MemoMsg = nullptr;
  QPushButton* ButtonReset = nullptr;
  QPushButton* ButtonRun = nullptr;

 private:
  void Send();
  void SendByte(uint8_t b);
  void SendInit();
  void SendRead();
  void SetMessage(const QString& text);
  void SetHasCard(bool value);
  void SetControlsEnabled(bool on);
  void ReceiveTimerTick();
  void PollTimerTick();
  void HandleResponse(const TCardResponse& response);
  void HandleNak();
  void ErrorStep(const TCardResponse& response);
  void ProcessReadCard(const TCardResponse& response);
  void WriteDone();
  void ShowFigures();
  void ClearFigures();
  void UpdateTotal();

  TCardRW FRW;
  TCardRecv FRecv;
  TSjisChunkJoiner FJoiner;
  QByteArray FBuffers[2];
  int FCurrent = 0;
  int FSilentTicks = 0;
  std::unique_ptr<TVesmarCardData> FCardData;
  QSerialPort* FPort = nullptr;
  QTimer* FReceiveTimer = nullptr;
  QTimer* FPollTimer = nullptr;
  uint8_t FPending = 0;
  QString FMessage;
  bool FHasCard = false;
  int FSecondPass = 0;
  TVesmarSlip* FSlip = nullptr;
  bool FActive = false;
  bool FShowing = false;
};
