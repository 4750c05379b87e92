#pragma once
// The cash drawer of the counter ([CashDrawer]).
//
// SystemType 0: the drawer hangs on a serial port (PortName: "COMn" or a device path). The
// port is opened at 9600 baud, 8 data bits, no parity, 1 stop bit, RTS/CTS handshake, DTR
// on; the one byte OpenChar (85, "U") is written, and the port is closed 10 ms after the
// byte has gone out.
// Any other SystemType: the helper program CallAppName ("draweropen.exe") is started from
// the program folder without parameters. Only a program inside the program folder is
// started, with QProcess and no shell (ResolveProgramInFolder); it runs on its own.
//
// A drawer that cannot be opened raises ECashDrawerError with a Japanese message that says
// what to check; the device's own text goes with it (Detail) for the error log.

#include "platform/rtl/SysUtils.h"

#include <QString>

#include <cstdint>
#include <functional>

class QSerialPort;
struct TCashDrawerEnv;

class ECashDrawerError : public Exception {
 public:
  ECashDrawerError(QString message, QString detail)
      : Exception(std::move(message)), FDetail(std::move(detail)) {}
  const QString& Detail() const { return FDetail; }

 private:
  QString FDetail;
};

// The serial port of the drawer: QSerialPort with the drawer's line settings.
class TCashDrawerPort {
 public:
  explicit TCashDrawerPort(const QString& portSetting);
  ~TCashDrawerPort();
  TCashDrawerPort(const TCashDrawerPort&) = delete;
  TCashDrawerPort& operator=(const TCashDrawerPort&) = delete;

  const QString& DeviceName() const { return FDevice; }
  // Opens the device with the drawer's line settings; raises ECashDrawerError.
  void Open();
  // Writes the bytes and waits until they have left; raises ECashDrawerError.
  void Write(const QByteArray& bytes);
  void Close();
  // The open device's descriptor, -1 when closed.
  qintptr Handle() const;

 private:
  QString FDevice;
  std::unique_ptr<QSerialPort> FPort;
};

// Opens the drawer as the settings say. programDir is the program folder (for SystemType
// other than 0). OnPortOpened, when set, sees the open port before the byte is written
// (diagnostics and tests).
void OpenCashDrawer(const TCashDrawerEnv& env, const QString& programDir,
                    const std::function<void(TCashDrawerPort& port)>& onPortOpened = {});
