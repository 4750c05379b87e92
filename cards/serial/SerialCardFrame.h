#pragma once
// TSerialCardFrame: what the two panels on the serial card reader/writer share (the standard
// panel and the Carnow panel): the port, the frame builder and receiver, the double receive
// buffer, the receive and poll timers, the pending step and the message line.
//
// Received chunks go through the CP932 chunk joiner into the current buffer; every 100 ms the
// receive timer makes the other buffer current and hands the filled one to the receiver, so
// the port's event and the parser never work on the same buffer. A frame the device leaves
// half-way is dropped after a second of silence, with a message. An ACK outside a frame is
// answered with ENQ; a complete response goes to HandleResponse, whose steps are the same for
// both panels but for the read, write, print and cancel steps each panel gives.
//
// The panel's card events are stored here; which panel fires them is the panel's business.

#include "cards/panel/VesmarFrameCardSystemIntf.h"
#include "cards/serial/CardRW.h"
#include "ui/controls/FrameTool.h"

#include <QByteArray>
#include <QLabel>
#include <QString>

class QSerialPort;
class QTimer;

// Pending steps beyond the command codes.
namespace CardStep {
constexpr uint8_t WriteThenPrint = 0xAA;
constexpr uint8_t Clear = 0xBB;
}  // namespace CardStep

class TSerialCardFrame : public TFrameTool, public IFrameCardSystem {
  Q_OBJECT
 public:
  TSerialCardFrame(QWidget* parent, int pollIntervalMs);
  ~TSerialCardFrame() override;

  // ---- IFrameCardSystem (the shared part) ----
  TCardReadEvent GetOnCardRead() const override { return FOnCardRead; }
  void SetOnCardRead(TCardReadEvent event) override { FOnCardRead = std::move(event); }
  TCustomerEnteredEvent GetOnCustomerEntered() const override { return FOnCustomerEntered; }
  void SetOnCustomerEntered(TCustomerEnteredEvent event) override { FOnCustomerEntered = std::move(event); }
  void EjectCard(bool Track) override;
  bool IsBlankCard() override { return false; }
  void CloseDevice() override;
  QWidget* PanelWidget() override { return this; }

  bool HasCard() const { return FHasCard; }
  const QString& Message() const { return FMessage; }
  bool PortOpen() const;
  uint8_t PendingStep() const { return FPending; }
  TCardRW& ReaderWriter() { return FRW; }

  // Sends ENQ.
  void SendEnq() { SendByte(CardCtl::ENQ); }

  QLabel* LabelMsg = nullptr;
  QLabel* LabelStatusIcon = nullptr;  // blinks with each poll

 protected:
  // Opens the port of [CardSystem] PortName with the line's defaults; true when it opened.
  bool OpenPort();
  // Builds nothing: sends the frame in FRW's buffer (the editing controls disabled first).
  void Send();
  void SendByte(uint8_t b);
  void SendInit();
  void SendRead();
  void SetMessage(const QString& text);
  void SetHasCard(bool value);
  // "エラー:(" + description + ")", then after a second the initialise command again.
  void ErrorStep(const TCardResponse& response);
  void StartReceiveTimer();
  void StartPolling();
  void StopPolling();

  // The controls a running command disables and a finished one enables.
  virtual void SetControlsEnabled(bool on) = 0;
  // A complete response, by the last command sent: the card left in the slot, then the
  // initialise, read, write, print, eject, cleaning and cancel steps; the panel's own parts
  // are the steps below.
  void HandleResponse(const TCardResponse& response);
  // Read done while reading was pending: the card's record.
  virtual void ProcessReadCard(const TCardResponse& response) = 0;
  virtual void WriteDone() = 0;
  // Print done (the poll timer already off): "印字完了" and the card ejected, tracked.
  virtual void PrintDone();
  // Cancel done: the poll timer off, the controls enabled.
  virtual void CancelDone();
  // The device refused the last frame (NAK).
  virtual void HandleNak();
  // The two data flags of the initialise command.
  virtual bool InitSecondFlag() const { return true; }
  // Whether the receive and poll timers only act while the port is meant to be open.
  virtual bool TimersNeedActive() const { return true; }

  TCardRW FRW;
  TCardRecv FRecv;
  uint8_t FPending = 0;
  int FSecondPass = 0;
  bool FActive = false;
  TCardReadEvent FOnCardRead;
  TCustomerEnteredEvent FOnCustomerEntered;

 private:
  void ReceiveTimerTick();
  void PollTimerTick();

  TSjisChunkJoiner FJoiner;
  QByteArray FBuffers[2];
  int FCurrent = 0;
  int FSilentTicks = 0;
  QSerialPort* FPort = nullptr;
  QTimer* FReceiveTimer = nullptr;
  QTimer* FPollTimer = nullptr;
  QString FMessage;
  bool FHasCard = false;
};
