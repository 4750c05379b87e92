/*
 * Runs the command dialogue with the serial card reader/writer. Send disables the editing controls
 * and writes the frame built in FRW; the answer passes through the double buffer to FRecv, whose
 * callbacks lead to HandleResponse or HandleNak. HandleResponse picks the next step from the last
 * command and its execution state: initialise leads to read, print to eject, eject normally back
 * to read, and a command still running to polling. FPending carries the intended step across those
 * answers. The subclass must open the port and start the receive timer.
 */
#include "cards/serial/SerialCardFrame.h"

#include "core/settings/EnvironmentPaths.h"
#include "core/settings/VesmarEnvironments.h"

#include <QSerialPort>
#include <QTimer>

TSerialCardFrame::TSerialCardFrame(QWidget* parent, int pollIntervalMs) : TFrameTool(parent) {
  SetTitle(QStringLiteral("カードシステム"));
  SetCanClose(false);
  LabelMsg = new QLabel(this);
  LabelMsg->setObjectName(QStringLiteral("LabelMsg"));
  LabelStatusIcon = new QLabel(QStringLiteral("●"), this);
  LabelStatusIcon->setObjectName(QStringLiteral("LabelStatusIcon"));

  FReceiveTimer = new QTimer(this);
  FReceiveTimer->setInterval(100);
  connect(FReceiveTimer, &QTimer::timeout, this, [this] { ReceiveTimerTick(); });
  FPollTimer = new QTimer(this);
  FPollTimer->setInterval(pollIntervalMs);
  connect(FPollTimer, &QTimer::timeout, this, [this] { PollTimerTick(); });

  // ACK only accepts the command; its result has to be fetched with ENQ and then arrives through
  // OnResponse.
  FRecv.OnAck = [this] { SendByte(CardCtl::ENQ); };
  FRecv.OnNak = [this] { HandleNak(); };
  FRecv.OnResponse = [this](const TCardResponse& response) { HandleResponse(response); };
  FRecv.OnFrameError = [this](const QString& message) {
    SetMessage(message);
    // Send disabled the controls, and a broken frame brings no response that would enable them
    // again.
    SetControlsEnabled(true);
  };
}

TSerialCardFrame::~TSerialCardFrame() {
  FOnCardRead = nullptr;
  FOnCustomerEntered = nullptr;
  // The subclass has already closed the device; this only makes sure of it.
  FActive = false;
  FReceiveTimer->stop();
  FPollTimer->stop();
  // The port is a child object, deleted by the QObject base after this class's buffers and joiner
  // are gone, so its readyRead handler is cut off first.
  if (FPort) FPort->disconnect(this);
}

bool TSerialCardFrame::PortOpen() const { return FPort && FPort->isOpen(); }

bool TSerialCardFrame::OpenPort() {
  const QString setting = Environment ? Environment->CardSystem.PortName : QString();
  // The pointer is overwritten, so CloseDevice has to come before a second call. After a failed
  // open the object stays, which is why PortOpen checks isOpen as well as the pointer.
  FPort = new QSerialPort(this);
  FPort->setPortName(SerialPortDeviceName(setting.isEmpty() ? QStringLiteral("COM1") : setting));
  connect(FPort, &QSerialPort::readyRead, this,
          [this] { FBuffers[FCurrent] += FJoiner.CompleteSjisChunk(FPort->readAll()); });
  if (!FPort->open(QIODevice::ReadWrite)) return false;
  FBuffers[0].clear();
  FBuffers[1].clear();
  FCurrent = 0;
  return true;
}

void TSerialCardFrame::CloseDevice() {
  FActive = false;
  FReceiveTimer->stop();
  FPollTimer->stop();
  if (FPort) {
    FPort->disconnect(this);
    FPort->close();
    // Deferred deletion lets CloseDevice run even from inside one of the port's own signals.
    FPort->deleteLater();
    FPort = nullptr;
  }
}

void TSerialCardFrame::StartReceiveTimer() { FReceiveTimer->start(); }
void TSerialCardFrame::StartPolling() { FPollTimer->start(); }
void TSerialCardFrame::StopPolling() { FPollTimer->stop(); }

void TSerialCardFrame::SetMessage(const QString& text) {
  FMessage = text;
  LabelMsg->setText(text);
}

void TSerialCardFrame::SetHasCard(bool value) {
  FHasCard = value;
  // False leaves the message line alone, so a text set just before SetHasCard(false), such as
  // "カード残留", stays visible.
  if (value) SetMessage(QStringLiteral("カードあり"));
}

void TSerialCardFrame::SendByte(uint8_t b) {
  if (PortOpen()) FPort->write(QByteArray(1, static_cast<char>(b)));
}

void TSerialCardFrame::Send() {
  SetControlsEnabled(false);
  if (PortOpen()) FPort->write(FRW.Buffer.Bytes());
}

void TSerialCardFrame::SendInit() {
  FRW.InitCommand(true, InitSecondFlag());
  Send();
}

void TSerialCardFrame::SendRead() {
  FPending = CardCmd::Read;
  FRW.ReadCommand();
  Send();
}

void TSerialCardFrame::EjectCard(bool Track) {
  // An untracked eject keeps FPending, so a pending Cleaning step is still there when the eject
  // completes.
  if (Track) FPending = CardCmd::Eject;
  FRW.EjectCommand();
  Send();
}

void TSerialCardFrame::ReceiveTimerTick() {
  if (TimersNeedActive() && !FActive) return;
  if (FBuffers[FCurrent].isEmpty()) {
    // The joiner may hold half of a double-byte character; if a tick passes with no new data, that
    // half is handed on instead of being kept back.
    if (FJoiner.Pending()) FBuffers[FCurrent] = FJoiner.Flush();
    if (FBuffers[FCurrent].isEmpty()) {
      // A frame that stops half-way is dropped after a second of silence.
      if (FRecv.Receiving && ++FSilentTicks >= 10) {
        FSilentTicks = 0;
        FRecv.Abort();
      }
      return;
    }
  }
  FSilentTicks = 0;
  const int filled = FCurrent;
  // With FCurrent 0, buffer 0 is taken for parsing and new bytes go to buffer 1. The taken buffer
  // is copied and emptied first, so it is ready for the next swap.
  FCurrent = 1 - FCurrent;
  const QByteArray bytes = FBuffers[filled];
  FBuffers[filled].clear();
  FRecv.ReceiveText(bytes);
}

void TSerialCardFrame::PollTimerTick() {
  if (TimersNeedActive() && !FActive) return;
  SendByte(CardCtl::ENQ);
  LabelStatusIcon->setVisible(!LabelStatusIcon->isVisible());
}

void TSerialCardFrame::HandleNak() {
  if (FRW.LastCommand == CardCmd::Write) {
    FPending = 0;
    SetMessage(QStringLiteral("カードへの書込みが受け付けられませんでした。カードを入れ直して、もう一度書込みしてください。"));
  } else {
    SetMessage(QStringLiteral("カードリーダーがコマンドを受け付けませんでした（") + TCardRW::CommandName(FRW.LastCommand) +
               QStringLiteral("）。リセットしてください。"));
  }
  FPollTimer->stop();
  SetControlsEnabled(true);
}

void TSerialCardFrame::HandleResponse(const TCardResponse& response) {
  // An answer to an earlier command (a poll's read still on its way when a write went out)
  // is no answer to the last one: the device answers the next ENQ with the right one.
  if (response.GetCommand() != FRW.LastCommand) return;
  if (response.GetCardState() == 3) {
    SetMessage(QStringLiteral("カード残留"));
    SetHasCard(false);
    // FPending and the last command are unchanged, so the ENQ asks about the same command again
    // and its own step can still run once the state is no longer 3.
    SendEnq();
    return;
  }
  const int exec = response.GetExecState();
  switch (FRW.LastCommand) {
    case CardCmd::Init:
      SendRead();
      break;
    case CardCmd::Read:
      if (exec == 1) {
        StopPolling();
        // A read is taken once: a poll's ENQ that crossed the answer brings the same answer
        // again, which must not load the card a second time over what the staff entered.
        if (FPending == CardCmd::Read) {
          // Cleared before the call, so that a step set by ProcessReadCard is not wiped out.
          FPending = 0;
          ProcessReadCard(response);
        }
        SetControlsEnabled(true);
      } else if (exec == 3) {
        SetMessage(QStringLiteral("コマンド実行中"));
        StartPolling();
      } else if (exec == 4) {
        SetHasCard(false);
        SetMessage(QStringLiteral("カードを挿入してください。"));
        StartPolling();
      } else {
        ErrorStep(response);
      }
      break;
    case CardCmd::Write:
      if (exec == 1) {
        StopPolling();
        WriteDone();
      } else if (exec == 3) {
        StartPolling();
      } else {
        ErrorStep(response);
      }
      break;
    case CardCmd::Print:
      if (exec == 1) {
        StopPolling();
        PrintDone();
      } else if (exec == 3) {
        StartPolling();
        SetMessage(QStringLiteral("印字中"));
      }
      break;
    case CardCmd::Eject:
      if (exec == 1) {
        StopPolling();
        SetMessage(QStringLiteral("カード排出完了"));
        // Cleaning takes two passes. The first, with FSecondPass 0, ends in an untracked eject
        // that arrives here with Cleaning still pending and starts the second. FSecondPass is then
        // 1, so the next eject is tracked, FPending becomes Eject, and its completion goes to
        // SendRead instead of a third pass.
        if (FPending == CardCmd::Cleaning) {
          FSecondPass = 1;
          FRW.CleaningCommand();
          Send();
        } else {
          SendRead();
        }
      } else if (exec == 3) {
        StartPolling();
      }
      break;
    case CardCmd::Cleaning:
      if (exec == 1) {
        StopPolling();
        SetMessage(QStringLiteral("クリーニング終了"));
        EjectCard(FSecondPass == 1);
      } else if (exec == 3) {
        SetMessage(QStringLiteral("クリーニング中"));
        StartPolling();
      } else if (exec == 4) {
        SetMessage(QStringLiteral("クリーニングカード挿入待ち"));
        StartPolling();
      } else {
        ErrorStep(response);
      }
      break;
    case CardCmd::Cancel:
      if (exec == 1) CancelDone();
      break;
    default:
      break;
  }
}

void TSerialCardFrame::PrintDone() {
  SetMessage(QStringLiteral("印字完了"));
  EjectCard(true);
}

void TSerialCardFrame::CancelDone() {
  StopPolling();
  SetControlsEnabled(true);
}

void TSerialCardFrame::ErrorStep(const TCardResponse& response) {
  FPollTimer->stop();
  // A write the device did not finish records nothing and prints nothing.
  if (FRW.LastCommand == CardCmd::Write) FPending = 0;
  SetMessage(QStringLiteral("エラー:(") + response.GetDescription() + u')');
  // The context object cancels the shot if the panel is destroyed, and the port check covers a
  // CloseDevice within that second.
  QTimer::singleShot(1000, this, [this] {
    if (PortOpen()) SendInit();
  });
}
