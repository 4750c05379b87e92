#pragma once
// Loopback FTP and SMTP servers for the tests (pyftpdlib, aiosmtpd), each started on a port
// of its own choice and stopped when the object goes away.

#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

namespace vesmar::test {

class PythonPeer {
 public:
  PythonPeer(const QString& script, const QStringList& args) {
    // Debian's interpreter, which has the peers' packages, before any other on the PATH.
    const QString python = TestPython();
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
// Options: "cut=N" drops both connections once the first upload has received N bytes.
class FtpPeer : public PythonPeer {
 public:
  FtpPeer(const QString& home, const QString& user, const QString& password,
          const QString& permissions = QStringLiteral("elradfmwMT"), const QStringList& options = {})
      : PythonPeer(QStringLiteral("ftp_peer.py"), QStringList{home, user, password, permissions} + options) {}
};

// SMTP with AUTH required; messages land in outDir as NNN.eml (+ .rcpt, .auth). Options:
// "tls=CERT,KEY" speaks TLS from the first byte, "refuse=A,B" refuses those recipients.
class SmtpPeer : public PythonPeer {
 public:
  SmtpPeer(const QString& outDir, const QString& user, const QString& password, const QStringList& options = {})
      : PythonPeer(QStringLiteral("smtp_peer.py"), QStringList{outDir, user, password} + options), FOutDir(outDir) {}
  // The client sessions that greeted the server (EHLO or HELO) so far.
  int Sessions() const { return Count(QStringLiteral("sessions")); }
  // The QUIT commands received; waits a moment for the first, which a client sends last.
  int Quits() const {
    for (int i = 0; i < 40 && Count(QStringLiteral("quits")) == 0; ++i) QThread::msleep(50);
    return Count(QStringLiteral("quits"));
  }

 private:
  int Count(const QString& name) const {
    QFile f(FOutDir + u'/' + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
  }
  QString FOutDir;
};

// POP3 from pop3_peer.py: the mailbox is the .eml files of dir (USER/PASS). Options:
// "cut=N" / "cutline=N" (":TIMES", once by default) end the connection halfway through
// RETR N, in a line or at a line's start; "size=N:BYTES" is the size LIST gives for N,
// "uidl=N:UID" its UIDL, "nouidl" a server without UIDL, "bloat=N:BYTES" RETR N sends that
// much more body, "cuttop=N" TOP N ends the connection. RetrCount: the RETR of message N answered whole.
class Pop3ScriptPeer : public PythonPeer {
 public:
  Pop3ScriptPeer(const QString& dir, const QString& user, const QString& password, const QStringList& options = {})
      : PythonPeer(QStringLiteral("pop3_peer.py"), QStringList{dir, user, password} + options), FDir(dir) {}
  // Puts a message into the mailbox, after those already there.
  void AddMessage(const QByteArray& message) {
    QFile f(FDir + QStringLiteral("/%1.eml").arg(FCount++, 3, 10, QChar(u'0')));
    if (f.open(QIODevice::WriteOnly)) f.write(message);
  }
  const QString& Dir() const { return FDir; }
  int RetrCount(int number) const {
    QFile f(FDir + QStringLiteral("/retr"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return static_cast<int>(f.readAll().split('\n').count(QByteArray::number(number)));
  }

 private:
  QString FDir;
  int FCount = 0;
};

}  // namespace vesmar::test

#include <QDir>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace vesmar::test {

// A self-signed certificate for the host name (openssl), its key beside it: cert.pem and
// key.pem in dir. The certificate is its own authority, for the client's trusted file.
inline bool MakeTestCertificate(const QString& dir, const QString& host) {
  QProcess p;
  p.start(QStringLiteral("openssl"),
          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
           QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
           QStringLiteral("/CN=") + host, QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:") + host,
           QStringLiteral("-keyout"), dir + QStringLiteral("/key.pem"), QStringLiteral("-out"), dir + QStringLiteral("/cert.pem")});
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// POP3: Debian's dovecot on a loopback port chosen at run time, one user with a Maildir.
// Messages are put into the mailbox with AddMessage before the client connects. Running as
// root, the mailbox belongs to "nobody"; otherwise the server runs as the test's own user.
// With a certificate and its key (PEM files) the port speaks TLS from the first byte
// (POP3S) and nothing else.
class Pop3Peer {
 public:
  Pop3Peer(const QString& user, const QString& password, const QString& tlsCert = QString(),
           const QString& tlsKey = QString()) {
    const bool tls = !tlsCert.isEmpty();
    if (!FDir.isValid() || !QFile::exists(QStringLiteral("/usr/sbin/dovecot"))) return;
    const QString d = FDir.path();
    // The server's own users must reach the mailbox and the password file.
    QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    for (const char* sub : {"run", "state", "home/Maildir/new", "home/Maildir/cur", "home/Maildir/tmp"})
      QDir().mkpath(d + u'/' + QString::fromLatin1(sub));
    const bool root = ::getuid() == 0;
    FUid = root ? 65534 : ::getuid();
    FGid = root ? 65534 : ::getgid();
    QFile users(d + QStringLiteral("/users"));
    users.open(QIODevice::WriteOnly);
    users.write((user + QStringLiteral(":{PLAIN}") + password + QStringLiteral("::::::\n")).toUtf8());
    users.close();
    Chown(d + QStringLiteral("/home"));
    for (const char* sub : {"home/Maildir", "home/Maildir/new", "home/Maildir/cur", "home/Maildir/tmp"})
      Chown(d + u'/' + QString::fromLatin1(sub));
    // The server cannot be handed a port it already holds: a free one is chosen and dovecot
    // binds it a moment later. Another program may take it in between, so the listener that
    // answers must prove to be this server (its greeting, or its certificate with TLS), and a
    // server that lost its port is started again on another.
    const QString greeting = QStringLiteral("Vesmar test %1 ready.").arg(QFileInfo(d).fileName());
    for (int attempt = 0; attempt < 5 && !FReady; ++attempt) {
      if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
      }
      {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) return;
        FPort = probe.serverPort();
      }
      QString conf = QStringLiteral(
                         "protocols = pop3\nlisten = 127.0.0.1\nbase_dir = %1/run\nstate_dir = %1/state\n"
                         "log_path = %1/dovecot.log\n%5disable_plaintext_auth = no\n"
                         "auth_mechanisms = plain login\nmail_location = maildir:%1/home/Maildir\n"
                         "first_valid_uid = 1\nfirst_valid_gid = 1\n"
                         "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u %1/users\n}\n"
                         "userdb {\n  driver = static\n  args = uid=%3 gid=%4 home=%1/home\n}\n"
                         "service pop3-login {\n  inet_listener pop3 {\n    port = %2\n  }\n"
                         "  inet_listener pop3s {\n    port = %6\n  }\n}\n")
                         .arg(d)
                         .arg(tls ? 0 : FPort)
                         .arg(FUid)
                         .arg(FGid)
                         .arg(tls ? QStringLiteral("ssl = required\nssl_cert = <") + tlsCert + QStringLiteral("\nssl_key = <") +
                                        tlsKey + u'\n'
                                  : QStringLiteral("ssl = no\n"))
                         .arg(tls ? QString::number(FPort) + QStringLiteral("\n    ssl = yes") : QStringLiteral("0"));
      conf += QStringLiteral("login_greeting = %1\n").arg(greeting);
      if (!root) {
        const passwd* pw = ::getpwuid(::getuid());
        const QString name = pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
        conf += QStringLiteral("default_internal_user = %1\ndefault_login_user = %1\n").arg(name);
      }
      QFile file(d + QStringLiteral("/dovecot.conf"));
      file.open(QIODevice::WriteOnly);
      file.write(conf.toUtf8());
      file.close();
      FProcess.start(QStringLiteral("/usr/sbin/dovecot"), {QStringLiteral("-F"), QStringLiteral("-c"), d + QStringLiteral("/dovecot.conf")});
      if (!FProcess.waitForStarted(10000)) break;
      const QList<QSslCertificate> own = tls ? QSslCertificate::fromPath(tlsCert) : QList<QSslCertificate>();
      for (int i = 0; i < 100 && FProcess.state() == QProcess::Running; ++i) {  // until the listener answers
        if (tls) {
          QSslSocket s;
          s.setPeerVerifyMode(QSslSocket::VerifyNone);
          s.connectToHostEncrypted(QStringLiteral("127.0.0.1"), static_cast<quint16>(FPort));
          if (s.waitForEncrypted(2000)) {
            FReady = !own.isEmpty() && s.peerCertificate() == own.first();
            break;
          }
        } else {
          QTcpSocket s;
          s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(FPort));
          if (s.waitForConnected(200) && s.waitForReadyRead(2000)) {
            FReady = s.readAll().contains(greeting.toLatin1());
            break;
          }
        }
        QThread::msleep(100);
      }
    }
    if (!FReady) FPort = 0;
  }
  ~Pop3Peer() {
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.terminate();
      if (!FProcess.waitForFinished(10000)) FProcess.kill();
      FProcess.waitForFinished(5000);
    }
  }
  Pop3Peer(const Pop3Peer&) = delete;
  Pop3Peer& operator=(const Pop3Peer&) = delete;
  int Port() const { return FReady ? FPort : 0; }
  QString Log() const {
    QFile f(FDir.path() + QStringLiteral("/dovecot.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // Puts a message (CR LF or LF line ends) into the mailbox's "new" folder.
  void AddMessage(const QByteArray& message) {
    const QString name = QStringLiteral("%1/home/Maildir/new/%2.M%3P1.vesmar")
                             .arg(FDir.path())
                             .arg(1700000000 + FCount)
                             .arg(FCount);
    ++FCount;
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    QByteArray text = message;
    text.replace("\r\n", "\n");  // Maildir files keep LF; the server sends CR LF
    f.write(text);
    f.close();
    Chown(name);
  }
  // The messages still in the mailbox (new and cur).
  int MessageCount() const {
    const QString d = FDir.path() + QStringLiteral("/home/Maildir/");
    return static_cast<int>(QDir(d + QStringLiteral("new")).entryList(QDir::Files).size() +
                            QDir(d + QStringLiteral("cur")).entryList(QDir::Files).size());
  }

 private:
  void Chown(const QString& path) const {
    if (::getuid() == 0) (void)::chown(QFile::encodeName(path).constData(), FUid, FGid);
  }
  QTemporaryDir FDir;
  QProcess FProcess;
  int FPort = 0;
  bool FReady = false;
  int FCount = 0;
  uid_t FUid = 0;
  gid_t FGid = 0;
};

}  // namespace vesmar::test
