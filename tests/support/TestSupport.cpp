/*
 * Gives the tests their surroundings: folders, files, child processes, a second user, a port and a
 * wait on the event loop. The two ways to run a program differ in environment and command line and
 * meet in RunWithEnvironment, which reports failures in the result instead of throwing. The umask
 * and port classes take their resource in the constructor and give it back in the destructor.
 */
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesmar::test {

TempFolder::TempFolder() {
  QString base = qEnvironmentVariable("VESMAR_TEST_TMP");
  if (base.isEmpty()) base = QDir::tempPath();
  // The base has to exist first, as QTemporaryDir does not create missing parent folders.
  QDir().mkpath(base);
  FDir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/vesmar-XXXXXX"));
  if (qEnvironmentVariableIntValue("VESMAR_KEEP_TMP")) FDir->setAutoRemove(false);
  FPath = FDir->path();
}

// A file that cannot be opened gives the same empty result as an empty file, so a test that cares
// must tell them apart itself.
QByteArray ReadBytes(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void WriteBytes(const QString& fileName, const QByteArray& bytes) {
  QFile f(fileName);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    ADD_FAILURE() << "cannot write " << fileName.toStdString();
    return;
  }
  f.write(bytes);
}

namespace {

ProcessResult RunWithEnvironment(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                                 const QByteArray& input, int timeoutMs) {
  ProcessResult r;
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  if (!p.waitForStarted(10000)) {
    r.Err = QByteArrayLiteral("could not start ") + program.toUtf8();
    return r;
  }
  if (!input.isEmpty()) p.write(input);
  // Ends the child's standard input once the pending bytes are written. A program that reads to
  // the end of its input would otherwise wait until the timeout.
  p.closeWriteChannel();
  // On a timeout the child is killed and waited for before QProcess is destroyed. Its output so
  // far is dropped, and ExitCode keeps its -1.
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
    r.Err = QByteArrayLiteral("timed out");
    return r;
  }
  // A crashed child has no meaningful exit code, so it reports -1 as well; Out and Err are still
  // filled.
  r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.Out = p.readAllStandardOutput();
  r.Err = p.readAllStandardError();
  return r;
}

}  // namespace

ProcessResult RunProgram(const QString& program, const QStringList& args, const QByteArray& input,
                         int timeoutMs) {
  return RunWithEnvironment(program, args, QProcessEnvironment::systemEnvironment(), input, timeoutMs);
}

bool HasProgram(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

QString TestPython() {
  static const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                   : QStringLiteral("python3");
  return python;
}

namespace {

QStringList SecondUserPrefix() {
  return {QStringLiteral("--reuid=%1").arg(SecondUserID), QStringLiteral("--regid=%1").arg(SecondUserID),
          QStringLiteral("--clear-groups")};
}

}  // namespace

// umask sets the new mask and returns the old one in a single call. The mask belongs to the whole
// process, so nested objects must end in reverse order.
ScopedUmask::ScopedUmask(unsigned mask) : FOld(::umask(static_cast<mode_t>(mask))) {}
ScopedUmask::~ScopedUmask() { ::umask(static_cast<mode_t>(FOld)); }

QStringList SecondUserArguments(const QString& program, const QStringList& args) {
  return SecondUserPrefix() + QStringList{program} + args;
}

// The order matters: the loop over the paths needs root, setpriv and the full path of test, so
// each of these is settled before it.
QString SecondUserUnavailable(const QStringList& paths) {
  if (::geteuid() != 0) return QStringLiteral("a second process as another user needs root (setpriv to the user nobody)");
  if (!HasProgram(QStringLiteral("setpriv"))) return QStringLiteral("setpriv (util-linux) is not installed");
  const QString test = QStandardPaths::findExecutable(QStringLiteral("test"));
  if (test.isEmpty()) return QStringLiteral("the program test (coreutils) is not on the PATH");
  for (const QString& path : paths) {
    // Search (x) on a folder and on every folder above it; run (x) on a program.
    const ProcessResult r = RunProgram(QStringLiteral("setpriv"), SecondUserPrefix() + QStringList{test, QStringLiteral("-x"), path});
    if (r.ExitCode != 0)
      return QStringLiteral("the user nobody cannot reach %1 (a folder on its way is closed to others, "
                            "as a checkout in an administrator's home folder is)")
          .arg(path);
  }
  return {};
}

ProcessResult RunAsSecondUser(const QString& program, const QStringList& args, const QStringList& moreEnvironment,
                              int timeoutMs) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Set before the caller's entries, so that a HOME among them wins.
  env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
  for (const QString& entry : moreEnvironment) {
    const qsizetype eq = entry.indexOf(u'=');
    // Splits at the first equals sign: "A=b=c" sets A to "b=c". Entries with no sign or no name
    // are skipped.
    if (eq > 0) env.insert(entry.left(eq), entry.mid(eq + 1));
  }
  return RunWithEnvironment(QStringLiteral("setpriv"), SecondUserArguments(program, args), env, {}, timeoutMs);
}

QStringList OpenFileTargets() {
  QStringList targets;
  const QDir fds(QStringLiteral("/proc/self/fd"));
  // QDir::System brings in links whose target is no ordinary file, such as sockets and pipes.
  for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
    targets << QFileInfo(fds.filePath(fd)).symLinkTarget();
  return targets;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  // The condition is tried before the deadline, so even a timeout of 0 tests it once. The short
  // sleep keeps the loop from using a full processor core.
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return true;
}

ClosedPort::ClosedPort() {
  // Close-on-exec keeps child programs from inheriting the socket and holding the port after this
  // object is gone.
  FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port in the address is 0, which lets the system choose a free one; getsockname then reads
  // the choice back. If a step fails, FPort stays 0.
  if (FSocket >= 0 && ::bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    FPort = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort() {
  if (FSocket >= 0) ::close(FSocket);
}

}  // namespace vesmar::test
