#pragma once
// The monitor window on a temporary program folder, its port on a pty pair, a clock the
// test sets, scripted dialogs, and a copy-data receiver on a thread of its own that plays
// the main program.

#include "callerid/CallerIdPty.h"
#include "callerid/TelNumberDisplayFm.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"
#include "platform/sys/CopyDataChannel.h"
#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"

#include <QEventLoop>
#include <QThread>

#include <memory>
#include <mutex>

namespace vesmar::test {

// The main program's side of the channel, answering on its own thread.
class CallerIdReceiverThread : public QThread {
 public:
  explicit CallerIdReceiverThread(QString programDir) : FDir(std::move(programDir)) {}
  ~CallerIdReceiverThread() override {
    quit();
    wait();
  }
  bool StartListening() {
    start();
    return WaitUntil([this] { return FListening.load(); }, 5000);
  }
  QStringList Numbers() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FNumbers;
  }

 protected:
  void run() override {
    TCopyDataReceiver receiver;
    QObject::connect(&receiver, &TCopyDataReceiver::CallerNumberReceived, &receiver,
                     [this](const QString&, const QString& number) {
                       std::lock_guard<std::mutex> lock(FLock);
                       FNumbers.append(number);
                     });
    FListening = receiver.Listen(FDir);
    exec();
  }

 private:
  QString FDir;
  std::atomic<bool> FListening{false};
  mutable std::mutex FLock;
  QStringList FNumbers;
};

class CallerIdMonitor {
 public:
  explicit CallerIdMonitor(const std::function<void(TIniFile&)>& settings = {}, bool withPort = true) {
    if (withPort) Pty = std::make_unique<CallerIdPtyPair>(Tmp.Path());
    TIniFile ini(IniFile());
    if (withPort) ini.WriteString(QStringLiteral("PortSetting"), QStringLiteral("Device"), Pty->Device);
    if (settings) settings(ini);
    Start.ProgramDir = Tmp.Path();
    Start.ProgramBaseName = QStringLiteral("Vesmar_N");
    Start.IniFileName = IniFile();
    Start.OpenPortAtStart = withPort;
  }
  void Create() {
    Form = std::make_unique<TFormTelNumberDisplay>(Start);
    Form->TickCount = [this] { return Tick; };
    Form->FormCreate();
  }
  QString IniFile() const { return Tmp.File(QStringLiteral("Vesmar_N.ini")); }
  QString LogFile() const { return Tmp.File(QStringLiteral("Logs/Vesmar_N.log")); }
  QStringList LogLines() const {
    const QString text = FromCp932(ReadBytes(LogFile()));
    QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (QString& line : lines) line = line.mid(20);  // after "yyyy/mm/dd hh:nn:ss "
    return lines;
  }

  TempFolder Tmp;
  TScriptedDialogs Dialogs;
  std::unique_ptr<CallerIdPtyPair> Pty;
  TNumberDisplayStart Start;
  std::unique_ptr<TFormTelNumberDisplay> Form;
  qint64 Tick = 100000;
};

}  // namespace vesmar::test
