#pragma once
// Loopback FTP and SMTP servers for the tests (pyftpdlib, aiosmtpd), each started on a port
// of its own choice and stopped when the object goes away.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vesmar::test {

class PythonPeer {
 public:
  PythonPeer(const QString& script, const QStringList& args) {
    // Debian's interpreter, which has the peers' packages, before any other on the PATH.
    const QString python =
        QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    // A folder that outlives the test: an earlier fixture may have left the test program in
    // a temporary folder that is gone by now, and the FTP server checks its own folder.
    FProcess.setWorkingDirectory(qEnvironmentVariable("VESMAR_SOURCE_DIR") + QStringLiteral("/tests/support"));
    FProcess.start(python, QStringList{qEnvironmentVariable("VESMAR_SOURCE_DIR") + QStringLiteral("/tests/support/") +
                                       script} + args);
    if (FProcess.waitForStarted(10000) && FProcess.waitForReadyRead(20000))
      FPort = FProcess.readLine().trimmed().toInt();
  }
  ~PythonPeer() {
    FProcess.kill();
    FProcess.waitForFinished(5000);
  }
  PythonPeer(const PythonPeer&) = delete;
  PythonPeer& operator=(const PythonPeer&) = delete;
  int Port() const { return FPort; }
  QByteArray Errors() { return FProcess.readAllStandardError(); }

 private:
  QProcess FProcess;
  int FPort = 0;
};

// FTP: home folder, user, password; permissions as pyftpdlib spells them ("elr" = read only).
class FtpPeer : public PythonPeer {
 public:
  FtpPeer(const QString& home, const QString& user, const QString& password,
          const QString& permissions = QStringLiteral("elradfmwMT"))
      : PythonPeer(QStringLiteral("ftp_peer.py"), {home, user, password, permissions}) {}
};

// SMTP with AUTH required; messages land in outDir as NNN.eml (+ .rcpt, .auth).
class SmtpPeer : public PythonPeer {
 public:
  SmtpPeer(const QString& outDir, const QString& user, const QString& password)
      : PythonPeer(QStringLiteral("smtp_peer.py"), {outDir, user, password}) {}
};

}  // namespace vesmar::test
