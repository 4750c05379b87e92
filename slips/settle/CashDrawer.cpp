/*
 * Opens the drawer by one of two routes picked by SystemType: a detached helper program, or one
 * byte sent through a TCashDrawerPort that lives only for that call. The port must be opened
 * before it is written, and its destructor closes it when a later step throws. Both routes report
 * failure as ECashDrawerError, with a text for the user and a detail for the log.
 */
#include "slips/settle/CashDrawer.h"

#include "core/settings/EnvironmentPaths.h"
#include "core/settings/EnvironmentRecords.h"

#include <QProcess>
#include <QSerialPort>
#include <QThread>

TCashDrawerPort::TCashDrawerPort(const QString& portSetting) : FDevice(SerialPortDeviceName(portSetting)) {}

TCashDrawerPort::~TCashDrawerPort() { Close(); }

void TCashDrawerPort::Open() {
  // Ends an earlier session first, so that a second Open does not meet a device this object still
  // holds.
  Close();
  FPort = std::make_unique<QSerialPort>();
  FPort->setPortName(FDevice);
  if (!FPort->open(QIODevice::ReadWrite)) {
    // The text is taken before reset(), because errorString() goes away with the port.
    const QString detail = FDevice + QStringLiteral(": ") + FPort->errorString();
    FPort.reset();
    throw ECashDrawerError(QStringLiteral("キャッシュドロアのポート(%1)を開けませんでした。\r\n"
                                          "ポートの設定と接続を確認してください。")
                               .arg(FDevice),
                           detail);
  }
  const bool ok = FPort->setBaudRate(QSerialPort::Baud9600) && FPort->setDataBits(QSerialPort::Data8) &&
                  FPort->setParity(QSerialPort::NoParity) && FPort->setStopBits(QSerialPort::OneStop) &&
                  FPort->setFlowControl(QSerialPort::HardwareControl);
  if (!ok) {
    const QString detail = FDevice + QStringLiteral(": ") + FPort->errorString();
    Close();
    throw ECashDrawerError(QStringLiteral("キャッシュドロアのポート(%1)を設定できませんでした。\r\n"
                                          "シリアルポートであるか確認してください。")
                               .arg(FDevice),
                           detail);
  }
  // DTR on; a device without modem lines (a pseudo-terminal) has none to raise.
  FPort->setDataTerminalReady(true);
  FPort->clearError();
}

void TCashDrawerPort::Write(const QByteArray& bytes) {
  if (!FPort) throw ECashDrawerError(QStringLiteral("キャッシュドロアのポートが開いていません。"), FDevice);
  const bool ok = FPort->write(bytes) == bytes.size() && FPort->waitForBytesWritten(3000);
  // A wait that returns false is not enough for an error; bytes must still be queued as well.
  if (!ok && FPort->bytesToWrite() > 0)
    throw ECashDrawerError(
        QStringLiteral("キャッシュドロアへ送信できませんでした。\r\n接続を確認してください。"),
        FDevice + QStringLiteral(": ") + FPort->errorString());
}

void TCashDrawerPort::Close() {
  if (FPort) {
    if (FPort->isOpen()) FPort->close();
    FPort.reset();
  }
}

qintptr TCashDrawerPort::Handle() const { return FPort && FPort->isOpen() ? FPort->handle() : -1; }

void OpenCashDrawer(const TCashDrawerEnv& env, const QString& programDir,
                    const std::function<void(TCashDrawerPort& port)>& onPortOpened) {
  if (env.SystemType != 0) {
    QString error;
    const QString program = ResolveProgramInFolder(env.CallAppName, programDir, &error);
    if (program.isEmpty())
      throw ECashDrawerError(
          QStringLiteral("キャッシュドロアを開くプログラムを起動できませんでした。\r\n") + error,
          env.CallAppName);
    if (!QProcess::startDetached(program, {}))
      throw ECashDrawerError(
          QStringLiteral("キャッシュドロアを開くプログラムを起動できませんでした。\r\n") + program, program);
    return;
  }
  TCashDrawerPort port(env.PortName);
  port.Open();
  if (onPortOpened) onPortOpened(port);
  port.Write(QByteArray(1, static_cast<char>(env.OpenChar)));
  // The wait in Write ends when the system has taken the byte, which can be before it is on the
  // line. At 9600 baud its 10 bits (start, 8 data, stop) need about 1 ms, so 10 ms covers them
  // before the close.
  QThread::msleep(10);
  port.Close();
}
