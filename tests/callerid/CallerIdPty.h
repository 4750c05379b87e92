#pragma once
// A pseudo-terminal pair made by socat for the serial tests: the component opens one end
// (Device), the test plays the adapter on the other (Far), read and written raw.

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

namespace vesmar::test {

class CallerIdPtyPair {
 public:
  explicit CallerIdPtyPair(const QString& folder)
      : Device(folder + QStringLiteral("/ttyDevice")), FarName(folder + QStringLiteral("/ttyFar")) {
    FSocat = std::make_unique<QProcess>();
    FSocat->start(QStringLiteral("socat"),
                  {QStringLiteral("pty,raw,echo=0,link=") + Device, QStringLiteral("pty,raw,echo=0,link=") + FarName});
    QElapsedTimer t;
    t.start();
    while (!(QFileInfo::exists(Device) && QFileInfo::exists(FarName)) && t.elapsed() < 10000) QThread::msleep(10);
    Far = ::open(FarName.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (Far >= 0) {
      termios tio{};
      ::tcgetattr(Far, &tio);
      ::cfmakeraw(&tio);
      ::tcsetattr(Far, TCSANOW, &tio);
    }
  }
  ~CallerIdPtyPair() {
    if (Far >= 0) ::close(Far);
    FSocat->terminate();
    if (!FSocat->waitForFinished(5000)) FSocat->kill();
    FSocat->waitForFinished(5000);
  }
  bool Ready() const { return Far >= 0; }

  // Writes bytes as the adapter.
  bool Send(const QByteArray& bytes) const {
    qsizetype done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(Far, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
      if (n > 0) done += n;
      else QThread::msleep(1);
    }
    return true;
  }
  // Reads what arrived at the far end until count bytes are there or time is up, running
  // the event loop meanwhile.
  QByteArray Receive(int count, int timeoutMs = 5000) const {
    QByteArray got;
    QElapsedTimer t;
    t.start();
    char buf[4096];
    while (got.size() < count && t.elapsed() < timeoutMs) {
      const ssize_t n = ::read(Far, buf, sizeof buf);
      if (n > 0) got.append(buf, n);
      else {
        QCoreApplication::processEvents();
        QThread::msleep(1);
      }
    }
    return got;
  }
  // Whatever arrives within the time.
  QByteArray Drain(int ms) const { return Receive(1 << 20, ms); }

  const QString Device;
  const QString FarName;
  int Far = -1;

 private:
  std::unique_ptr<QProcess> FSocat;
};

}  // namespace vesmar::test
