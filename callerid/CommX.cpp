/*
 * Drives a serial port through QSerialPort, while on Unix the sending is done by a separate thread
 * writing straight to the port's descriptor. Write cuts the data into blocks and queues them for
 * that thread; received bytes come back through readyRead to OnReceive on the object's side.
 * Settings are kept in fields, so they can be set while the port is closed: Open applies them and
 * starts the thread last, and most setters apply a new value at once when the port is open. The
 * thread borrows the descriptor, so it has to be joined before the port is closed.
 */
#include "callerid/CommX.h"

#include "platform/rtl/TextLiterals.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QThread>

#include <chrono>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// Limit on blocks queued or being written; at this count Write waits, so a slow line cannot make
// the queue grow without end.
constexpr int kCommMaxQueuedBlocks = 32;

void CommXSleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

[[noreturn]] void CommXRaise(const char* message) { throw ECommError(U(message)); }

}  // namespace

// The send thread: takes the queued blocks in order and writes them to the device's
// descriptor. The port lock makes a write and an output purge exclusive; the counter lock
// guards the queue and its counters.
class TCommTransThread {
 public:
  TCommTransThread(qintptr fd, TCommFlowCtrls flow, int charTime, int timeOut, std::function<void(bool)> onRts)
      : FFd(fd), FFlow(flow), FCharTime(charTime), FTimeOut(timeOut), FOnRts(std::move(onRts)) {
    // Started in the body, when every member is built: FThread is declared before the locks and
    // the queue, so starting it in the initializer list would let Execute use them too early.
    FThread = std::thread([this] { Execute(); });
  }
  ~TCommTransThread() { Stop(); }

  void Post(QByteArray block) {
    {
      std::lock_guard<std::mutex> lock(FCounterLock);
      FWaitingBytes += static_cast<int>(block.size());
      FBlocks.push_back(std::move(block));
    }
    FWake.notify_one();
  }
  // Includes the blocks Execute has taken out of the queue but not finished, so the limit in Write
  // covers them too.
  int QueuedBlocks() const {
    std::lock_guard<std::mutex> lock(FCounterLock);
    return static_cast<int>(FBlocks.size()) + FBusy;
  }
  // Bytes posted and not yet written or dropped; AbortSend waits for this to reach zero.
  int WaitingBytes() const {
    std::lock_guard<std::mutex> lock(FCounterLock);
    return FWaitingBytes;
  }
  void SetCharTime(int ms) { FCharTime = ms; }
  // While on, Execute drops blocks instead of writing them but still counts them down.
  void SetAbort(bool on) { FAbort = on; }
  void PurgeOutput() {
#if defined(Q_OS_UNIX)
    std::lock_guard<std::mutex> lock(FPortLock);
    ::tcflush(static_cast<int>(FFd), TCOFLUSH);
#endif
  }
  // Ends the thread and waits for it.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(FCounterLock);
      // Set under the lock so that the change cannot fall between the wait's test and its sleep,
      // where the wake-up would be lost.
      FTerminated = true;
    }
    FWake.notify_one();
    // A second call finds nothing to join, so the destructor may follow an explicit Stop.
    if (FThread.joinable()) FThread.join();
  }

 private:
  void Execute() {
    for (;;) {
      std::deque<QByteArray> batch;
      {
        std::unique_lock<std::mutex> lock(FCounterLock);
        FWake.wait(lock, [this] { return FTerminated || !FBlocks.empty(); });
        // Blocks still queued at this point are dropped.
        if (FTerminated) return;
        // Takes the whole queue at once, so the lock is free during the slow writes and Post does
        // not wait for the device.
        batch.swap(FBlocks);
        FBusy = static_cast<int>(batch.size());
      }
      bool sent = false;
      for (QByteArray& block : batch) {
        if (!FAbort && !FTerminated) {
          // RTS is switched once for a batch, before its first block that is really written; a
          // batch dropped whole leaves the line alone.
          if (!sent) BeginSend();
          sent = true;
          WriteBlock(block);
        }
        std::lock_guard<std::mutex> lock(FCounterLock);
        // Counted down whether the block was written, dropped or given up, otherwise AbortSend
        // would wait forever.
        FWaitingBytes = std::max(0, FWaitingBytes - static_cast<int>(block.size()));
        FBusy = std::max(0, FBusy - 1);
      }
      if (sent) EndSend();
    }
  }

  // Writes one block, going on after partial writes. On a device error or a time-out the rest of
  // the block is given up without a report to the caller.
  void WriteBlock(const QByteArray& block) {
#if defined(Q_OS_UNIX)
    const int fd = static_cast<int>(FFd);
    qsizetype done = 0;
    while (done < block.size() && !FAbort && !FTerminated) {
      ssize_t n;
      {
        // Held for a single write only, so PurgeOutput can get in between two attempts.
        std::lock_guard<std::mutex> lock(FPortLock);
        n = ::write(fd, block.constData() + done, static_cast<size_t>(block.size() - done));
      }
      if (n > 0) {
        done += n;
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
      // The driver's buffer is full: wait for room, within the write time-out.
      pollfd p{fd, POLLOUT, 0};
      // The time-out holds for each wait, not for the whole block. It is raised to at least 1 ms
      // because poll takes a negative value as no limit.
      if (::poll(&p, 1, std::max(1, FTimeOut)) <= 0) return;
    }
#else
    Q_UNUSED(block);
#endif
  }

  void SetRts(bool on) {
    // Runs on the send thread, so the OnModemLine handler is called from there during half-duplex
    // sending.
    if (FOnRts) FOnRts(on);
#if defined(Q_OS_UNIX)
    int bit = TIOCM_RTS;
    ::ioctl(static_cast<int>(FFd), on ? TIOCMBIS : TIOCMBIC, &bit);
#else
    Q_UNUSED(on);
#endif
  }
  // For the half-duplex modes, switches RTS to its sending state (on for cfcHalfHigh, off for
  // cfcHalfLow) and gives it one character time to settle before the first byte.
  void BeginSend() {
    if (FFlow != cfcHalfHigh && FFlow != cfcHalfLow) return;
    CommXSleepMs(50);
    SetRts(FFlow == cfcHalfHigh);
    CommXSleepMs(FCharTime);
  }
  // Returns RTS to its idle state. tcdrain first waits until the driver has sent everything;
  // switching earlier would cut off the last characters.
  void EndSend() {
    if (FFlow != cfcHalfHigh && FFlow != cfcHalfLow) return;
#if defined(Q_OS_UNIX)
    ::tcdrain(static_cast<int>(FFd));
#endif
    CommXSleepMs(FCharTime);
    SetRts(FFlow != cfcHalfHigh);
  }

  qintptr FFd;
  TCommFlowCtrls FFlow;
  // Atomic because SetBitRate changes it while the thread runs; the mode and the time-out stay as
  // they were at the start.
  std::atomic<int> FCharTime;
  int FTimeOut;
  std::function<void(bool)> FOnRts;
  std::thread FThread;
  mutable std::mutex FCounterLock;
  std::mutex FPortLock;
  std::condition_variable FWake;
  std::deque<QByteArray> FBlocks;
  int FWaitingBytes = 0;
  // Blocks of the current batch not yet finished.
  int FBusy = 0;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FAbort{false};
};

TCustomCommX::TCustomCommX(QObject* owner) : QObject(owner) {}

TCustomCommX::~TCustomCommX() {
  // Close may throw, for example from a handler, and an exception leaving a destructor would end
  // the program.
  try {
    Close();
  } catch (...) {
  }
}

// Milliseconds for one character, counted as 10 bits and rounded up: 9600 gives 960 characters a
// second, 1000 / 960 = 1, plus 1 = 2 ms; 300 gives 33 + 1 = 34 ms. Rates below 10 give 1000 and
// avoid a division by zero.
int TCustomCommX::CharTimeOf(int bitRate) {
  const int perSecond = bitRate / 10;
  return perSecond > 0 ? 1000 / perSecond + 1 : 1000;
}

QString TCustomCommX::PortDeviceName(int portNo) {
#if defined(Q_OS_WIN)
  return QStringLiteral("\\\\.\\COM") + QString::number(portNo);
#else
  // Port numbers count from 1 and the device names from 0: port 1 is /dev/ttyS0.
  return QStringLiteral("/dev/ttyS") + QString::number(std::max(0, portNo - 1));
#endif
}

// A device path that is not blank wins over the port number.
QString TCustomCommX::DeviceName() const {
  return FDevicePath.trimmed().isEmpty() ? PortDeviceName(FPortNo) : FDevicePath.trimmed();
}

bool TCustomCommX::Active() const { return FPort != nullptr; }

qintptr TCustomCommX::Handle() const { return FPort ? FPort->handle() : -1; }

void TCustomCommX::Open() {
  if (FPort) CommXRaise("ポートは、すでにオープンされています");
  auto* port = new QSerialPort(this);
  port->setPortName(DeviceName());
  if (!port->open(QIODevice::ReadWrite)) {
    delete port;
    CommXRaise("ポートをオープンできませんでした");
  }
  // Set before the settings are applied, because the Apply methods work on FPort. If one of them
  // throws, the handler below undoes everything and the object is closed again.
  FPort = port;
  try {
    SetupBuffers();
    FPort->clear(QSerialPort::AllDirections);
    ApplyBitRate();
    ApplyCharSize();
    ApplyParity();
    ApplyStopBits();
    ApplyFlowCtrl();
    ApplyXonXoff();
    connect(FPort, &QSerialPort::readyRead, this, &TCustomCommX::DoReceive);
    StartThreads();
  } catch (...) {
    StopThreads();
    FPort->close();
    delete FPort;
    FPort = nullptr;
    throw;
  }
}

// Lowers the modem lines and discards unsent and unread data while the port is still open. FPort
// is cleared before the device closes, so a call arriving from then on sees a closed port.
void TCustomCommX::Close() {
  if (!FPort) return;
  SetDTR(false);
  SetRTS(false);
  AbortSend();
  PurgeReceive();
  StopThreads();  // joined: the send thread is gone before the device closes
  QSerialPort* port = FPort;
  FPort = nullptr;
  port->disconnect(this);
  port->close();
  // Deleted later because Close can be called from OnReceive, that is from inside the port's own
  // signal.
  port->deleteLater();
}

void TCustomCommX::StartThreads() {
  FTrans = std::make_unique<TCommTransThread>(FPort->handle(), FFlowCtrl, CharTime(), FTimeOutTrans, [this](bool on) {
    if (OnModemLine) OnModemLine('R', on);
  });
}

void TCustomCommX::StopThreads() {
  if (!FTrans) return;
  FTrans->Stop();
  FTrans.reset();
}

// Allocates nothing, only checks the lengths. Write advances by FBufLenTrans, so zero would keep
// it looping forever.
void TCustomCommX::SetupBuffers() {
  if (FBufLenTrans <= 0 || FBufLenReceive <= 0) CommXRaise("通信用ポートのバッファを準備できませんでした");
}

void TCustomCommX::ApplyBitRate() {
  if (FBitRate < 10 || !FPort->setBaudRate(FBitRate)) CommXRaise("通信速度の設定でエラーが発生しました");
}

void TCustomCommX::ApplyCharSize() {
  if (FCharSize < 5 || FCharSize > 8 || !FPort->setDataBits(static_cast<QSerialPort::DataBits>(FCharSize)))
    CommXRaise("通信ビット数の設定でエラーが発生しました");
}

void TCustomCommX::ApplyParity() {
  QSerialPort::Parity parity;
  switch (FParityBit) {
    case cpbNone: parity = QSerialPort::NoParity; break;
    case cpbOdd: parity = QSerialPort::OddParity; break;
    case cpbEven: parity = QSerialPort::EvenParity; break;
    default: return;  // another value is not applied
  }
  if (!FPort->setParity(parity)) CommXRaise("通信パリティチェックの設定でエラーが発生しました");
}

void TCustomCommX::ApplyStopBits() {
  QSerialPort::StopBits bits;
  switch (FStopBit) {
    case csb1: bits = QSerialPort::OneStop; break;
    case csb1p5: bits = QSerialPort::OneAndHalfStop; break;
    case csb2: bits = QSerialPort::TwoStop; break;
    default: return;
  }
#if !defined(Q_OS_WIN)
  // termios knows one and two stop bits only.
  if (bits == QSerialPort::OneAndHalfStop) CommXRaise("通信ストップビット数の設定でエラーが発生しました");
#endif
  if (!FPort->setStopBits(bits)) CommXRaise("通信ストップビット数の設定でエラーが発生しました");
}

// Only RTS/CTS and Xon/Xoff are left to the driver; the other modes run without its flow control
// and just set the lines. The half-duplex modes start with RTS idle, low for cfcHalfHigh and high
// for cfcHalfLow, as EndSend leaves it.
void TCustomCommX::ApplyFlowCtrl() {
  QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
  if (FFlowCtrl == cfcRtsCts) flow = QSerialPort::HardwareControl;
  if (FFlowCtrl == cfcXonXoff) flow = QSerialPort::SoftwareControl;
  if (!FPort->setFlowControl(flow)) CommXRaise("通信フロー制御の設定で失敗しました");
  // The modem lines as the mode wants them; a device without them (a pty) has none to set.
  if (FFlowCtrl != cfcDtrDsr) SetDTR(true);
  if (FFlowCtrl == cfcDtrDsr || FFlowCtrl == cfcXonXoff || FFlowCtrl == cfcHalfLow || FFlowCtrl == cfcNone)
    SetRTS(true);
  if (FFlowCtrl == cfcHalfHigh) SetRTS(false);
}

void TCustomCommX::ApplyXonXoff() {
#if defined(Q_OS_UNIX)
  termios tio{};
  const int fd = static_cast<int>(FPort->handle());
  if (::tcgetattr(fd, &tio) != 0) CommXRaise("Ｘｏｎ文字の設定でエラーが発生しました");
  tio.c_cc[VSTART] = static_cast<cc_t>(FXonChar);
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) CommXRaise("Ｘｏｎ文字の設定でエラーが発生しました");
  tio.c_cc[VSTOP] = static_cast<cc_t>(FXoffChar);
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) CommXRaise("Ｘｏｆｆ文字の設定でエラーが発生しました");
#endif
}

// On Unix true means queued, not sent. With FBufLenTrans at 2048, 5000 bytes become blocks of
// 2048, 2048 and 904.
bool TCustomCommX::Write(const char* data, int count) {
  if (count <= 0) return true;
  if (!FPort) return false;
#if defined(Q_OS_UNIX)
  if (!FTrans) return false;
  for (int offset = 0; offset < count; offset += FBufLenTrans) {
    while (FTrans && FTrans->QueuedBlocks() >= kCommMaxQueuedBlocks) {
      // Keeps the application responding during the wait. A handler run here may close the port,
      // so FTrans is tested again on each round and after the loop.
      QCoreApplication::processEvents();
      CommXSleepMs(1);
    }
    if (!FTrans) return false;  // closed while waiting
    const int size = std::min(FBufLenTrans, count - offset);
    // The block is a copy, so the caller may reuse its buffer at once.
    FTrans->Post(QByteArray(data + offset, size));
    if (OnBlockQueued) OnBlockQueued(size);
  }
  return true;
#else
  for (int offset = 0; offset < count; offset += FBufLenTrans) {
    const int size = std::min(FBufLenTrans, count - offset);
    if (OnBlockQueued) OnBlockQueued(size);
    FPort->write(data + offset, size);
  }
  return true;
#endif
}

bool TCustomCommX::SendByte(uint8_t value) {
  const char c = static_cast<char>(value);
  return Write(&c, 1);
}

// Returns -1 for a closed port or a null buffer, otherwise the number of bytes read, which may be
// less than asked for.
int TCustomCommX::Read(char* buffer, int count) {
  if (!FPort || !buffer) return -1;
  if (count <= 0) return 0;
  return static_cast<int>(FPort->read(buffer, count));
}

int TCustomCommX::QueuedBlocks() const { return FTrans ? FTrans->QueuedBlocks() : 0; }

void TCustomCommX::AbortSend() {
  if (!FPort) return;
  if (FTrans) {
    FTrans->SetAbort(true);
    while (FTrans->WaitingBytes() > 0) {
      // Repeated because the thread may be waiting for room in a full driver buffer; emptying it
      // lets the thread go on, see the abort flag and drop the rest.
      FTrans->PurgeOutput();
      CommXSleepMs(1);
    }
    // Cleared again so that later blocks are sent.
    FTrans->SetAbort(false);
  } else {
    FPort->clear(QSerialPort::Output);
  }
}

void TCustomCommX::PurgeReceive() {
  if (!FPort) return;
  FPort->clear(QSerialPort::Input);
  FPort->readAll();
}

int TCustomCommX::GetInQueueCount() const { return FPort ? static_cast<int>(FPort->bytesAvailable()) : 0; }

void TCustomCommX::SetRTS(bool on) {
  if (!FPort) return;
  if (OnModemLine) OnModemLine('R', on);
  // A device without this line refuses the call; the error is cleared and not raised.
  if (!FPort->setRequestToSend(on)) FPort->clearError();
}

void TCustomCommX::SetDTR(bool on) {
  if (!FPort) return;
  if (OnModemLine) OnModemLine('D', on);
  if (!FPort->setDataTerminalReady(on)) FPort->clearError();
}

void TCustomCommX::SetPortNo(int value) {
  FPortNo = value;
  if (FPort) {
    // The port is reopened on the new device. If Open throws, it stays closed with the new number
    // kept.
    Close();
    Open();
  }
}

void TCustomCommX::SetDevicePath(const QString& value) {
  FDevicePath = value;
  if (FPort) {
    Close();
    Open();
  }
}

void TCustomCommX::SetBitRate(int value) {
  // Tested before storing, so a refused rate leaves the old one in force.
  if (value < 10) CommXRaise("通信速度の設定でエラーが発生しました");
  FBitRate = value;
  if (FPort) {
    ApplyBitRate();
    if (FTrans) FTrans->SetCharTime(CharTime());
  }
}

void TCustomCommX::SetCharSize(int value) {
  FCharSize = value;
  if (FPort) ApplyCharSize();
}

void TCustomCommX::SetParityBit(TCommParityBits value) {
  FParityBit = value;
  if (FPort) ApplyParity();
}

void TCustomCommX::SetStopBit(TCommStopBits value) {
  FStopBit = value;
  if (FPort) ApplyStopBits();
}

// On an open port the send thread is replaced, and blocks still queued in the old one are lost.
void TCustomCommX::SetFlowCtrl(TCommFlowCtrls value) {
  FFlowCtrl = value;
  if (FPort) {
    ApplyFlowCtrl();
    // The send thread switches RTS by the mode it was started with.
    StopThreads();
    StartThreads();
  }
}

void TCustomCommX::SetTimeOutTrans(int value) { FTimeOutTrans = value; }

void TCustomCommX::SetTimeOutReceive(int value) { FTimeOutReceive = value; }

void TCustomCommX::SetXonChar(char value) {
  FXonChar = value;
  if (FPort) ApplyXonXoff();
}

void TCustomCommX::SetXoffChar(char value) {
  FXoffChar = value;
  if (FPort) ApplyXonXoff();
}

void TCustomCommX::SetBufLenTrans(int value) {
  FBufLenTrans = value;
  if (FPort) SetupBuffers();
}

void TCustomCommX::SetBufLenReceive(int value) {
  FBufLenReceive = value;
  if (FPort) {
    SetupBuffers();
    ApplyFlowCtrl();
  }
}

void TCustomCommX::DoReceive() {
  // Without a handler the bytes stay buffered for Read.
  if (!FPort || !OnReceive) return;
  const int count = GetInQueueCount();
  if (count > 0) OnReceive(this, count);
}

void TCustomCommX::DoBreak() {
  if (OnBreak) OnBreak(this);
}

void TCustomCommX::DoError(uint32_t bits) {
  if (OnError) OnError(this, bits);
}
