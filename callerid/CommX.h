#pragma once
// The serial-port component of the caller-ID monitor, on QSerialPort.
//
// Device: "COMn" is /dev/ttyS(n-1) unless DevicePath holds a device path (/dev/ttyUSB0, a
// pty of a test). The port is opened exclusively.
//
// Threads: QSerialPort reads on the main thread, so the receive events (OnReceive) come on
// the main thread as before, without a receive thread of our own. Writes go through a
// send thread that takes blocks of at most BufLenTrans bytes (at most 32 queued; a writer
// beyond that keeps the event loop alive and waits) and writes them to the device in order,
// with the half-duplex RTS switching around each batch. Close stops the send thread and
// waits for it before the device is closed, so no thread touches the device after Close.
//
// What the Linux serial interface has no equivalent for: driver buffer sizes (BufLenTrans
// still cuts the blocks), the Xon/Xoff limits, DSR output flow (DtrDsr runs without
// handshake), one and a half stop bits (refused with the stop-bit error), and break and
// line-error reports, which QSerialPort of Qt 6 no longer gives (OnBreak and OnError stay
// for callers but are not raised by the device).

#include "platform/rtl/SysUtils.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QSerialPort;

VESMAR_DECLARE_EXCEPTION(ECommError, Exception)

enum TCommParityBits : uint8_t { cpbNone, cpbOdd, cpbEven };
enum TCommStopBits : uint8_t { csb1, csb1p5, csb2 };
enum TCommFlowCtrls : uint8_t { cfcRtsCts, cfcDtrDsr, cfcXonXoff, cfcHalfHigh, cfcHalfLow, cfcNone };

class TCustomCommX;
using TCommReceiveEvent = std::function<void(TCustomCommX* sender, int receiveSize)>;
using TCommBreakEvent = std::function<void(TCustomCommX* sender)>;
using TCommErrEvent = std::function<void(TCustomCommX* sender, uint32_t errorState)>;

class TCommTransThread;

class TCustomCommX : public QObject {
  Q_OBJECT
 public:
  explicit TCustomCommX(QObject* owner = nullptr);
  ~TCustomCommX() override;

  // The character time of a bit rate in milliseconds: 1000 / (rate / 10) + 1.
  static int CharTimeOf(int bitRate);
  // The device of a port number: /dev/ttyS(n-1).
  static QString PortDeviceName(int portNo);

  void Open();
  void Close();
  bool Active() const;
  QString DeviceName() const;

  virtual bool Write(const char* data, int count);
  virtual int Read(char* buffer, int count);
  bool Write(const QByteArray& data) { return Write(data.constData(), static_cast<int>(data.size())); }
  bool SendByte(uint8_t value);
  void AbortSend();
  void PurgeReceive();
  int GetInQueueCount() const;
  void SetRTS(bool on);
  void SetDTR(bool on);
  int CharTime() const { return CharTimeOf(FBitRate); }
  // Blocks and bytes handed to the send thread and not yet written.
  int QueuedBlocks() const;

  int PortNo() const { return FPortNo; }
  void SetPortNo(int value);
  const QString& DevicePath() const { return FDevicePath; }
  void SetDevicePath(const QString& value);
  int BitRate() const { return FBitRate; }
  void SetBitRate(int value);
  int CharSize() const { return FCharSize; }
  void SetCharSize(int value);
  TCommParityBits ParityBit() const { return FParityBit; }
  void SetParityBit(TCommParityBits value);
  TCommStopBits StopBit() const { return FStopBit; }
  void SetStopBit(TCommStopBits value);
  TCommFlowCtrls FlowCtrl() const { return FFlowCtrl; }
  void SetFlowCtrl(TCommFlowCtrls value);
  int TimeOutTrans() const { return FTimeOutTrans; }
  void SetTimeOutTrans(int value);
  int TimeOutReceive() const { return FTimeOutReceive; }
  void SetTimeOutReceive(int value);
  char XonChar() const { return FXonChar; }
  void SetXonChar(char value);
  char XoffChar() const { return FXoffChar; }
  void SetXoffChar(char value);
  int BufLenTrans() const { return FBufLenTrans; }
  void SetBufLenTrans(int value);
  int BufLenReceive() const { return FBufLenReceive; }
  void SetBufLenReceive(int value);
  // The open device's descriptor, -1 when closed.
  qintptr Handle() const;

  TCommReceiveEvent OnReceive;
  TCommBreakEvent OnBreak;
  TCommErrEvent OnError;
  // Each block as it is handed to the send thread (its size); for diagnostics and tests.
  std::function<void(int size)> OnBlockQueued;
  // Each change of a modem line asked of the device ('R' RTS, 'D' DTR), also those the send
  // thread makes around a half-duplex batch (then on that thread); for diagnostics and tests.
  std::function<void(char line, bool on)> OnModemLine;

 protected:
  void DoReceive();
  void DoBreak();
  void DoError(uint32_t bits);

 private:
  void SetupBuffers();
  void ApplyBitRate();
  void ApplyCharSize();
  void ApplyParity();
  void ApplyStopBits();
  void ApplyFlowCtrl();
  void ApplyXonXoff();
  void StartThreads();
  void StopThreads();

  QSerialPort* FPort = nullptr;
  std::unique_ptr<TCommTransThread> FTrans;
  int FPortNo = 1;
  QString FDevicePath;
  int FBitRate = 9600;
  int FCharSize = 8;
  TCommParityBits FParityBit = cpbNone;
  TCommStopBits FStopBit = csb1;
  TCommFlowCtrls FFlowCtrl = cfcRtsCts;
  int FTimeOutTrans = 3000;
  int FTimeOutReceive = 3000;
  char FXonChar = 17;
  char FXoffChar = 19;
  int FBufLenTrans = 2048;
  int FBufLenReceive = 2048;
};

// The component as the monitor's window owns it.
class TCommX : public TCustomCommX {
  Q_OBJECT
 public:
  using TCustomCommX::TCustomCommX;
};
