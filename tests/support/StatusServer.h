#pragma once
// The loopback stand-in for the support server's check script (status_server.py beside the
// online-status tests), started for one test: it prints its port and appends every
// request's path and query to a log file.

#include "support/TestSupport.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vesmar::test {

class StatusServer {
 public:
  explicit StatusServer(const QString& logFile) : FLog(logFile) {
    FProcess.start(TestPython(), {qEnvironmentVariable("VESMAR_SOURCE_DIR") +
                                                   QStringLiteral("/tests/shell/services/status_server.py"),
                                               logFile});
    if (FProcess.waitForStarted(10000) && FProcess.waitForReadyRead(20000))
      FPort = FProcess.readLine().trimmed().toInt();
  }
  ~StatusServer() {
    FProcess.kill();
    FProcess.waitForFinished(5000);
  }
  StatusServer(const StatusServer&) = delete;
  StatusServer& operator=(const StatusServer&) = delete;

  int Port() const { return FPort; }
  // The check address whose first path part chooses the reply ("found", "none", "error", "slow", "pause").
  QString Url(const QString& kind) const {
    return QStringLiteral("http://127.0.0.1:%1/%2/vesmar_chk.php").arg(FPort).arg(kind);
  }
  QStringList Requests() const {
    return QString::fromLatin1(ReadBytes(FLog)).split(u'\n', Qt::SkipEmptyParts);
  }
  // "arrived <path>" and "answered <path>" lines in the order the server saw them.
  QStringList Events() const {
    return QString::fromLatin1(ReadBytes(FLog + QStringLiteral(".events"))).split(u'\n', Qt::SkipEmptyParts);
  }

 private:
  QString FLog;
  QProcess FProcess;
  int FPort = 0;
};

}  // namespace vesmar::test
