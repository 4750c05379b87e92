#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace vesmar::test {

TempFolder::TempFolder() {
  QString base = qEnvironmentVariable("VESMAR_TEST_TMP");
  if (base.isEmpty()) base = QDir::tempPath();
  QDir().mkpath(base);
  FDir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/vesmar-XXXXXX"));
  if (qEnvironmentVariableIntValue("VESMAR_KEEP_TMP")) FDir->setAutoRemove(false);
  FPath = FDir->path();
}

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

ProcessResult RunProgram(const QString& program, const QStringList& args, const QByteArray& input,
                         int timeoutMs) {
  ProcessResult r;
  QProcess p;
  p.start(program, args);
  if (!p.waitForStarted(10000)) {
    r.Err = QByteArrayLiteral("could not start ") + program.toUtf8();
    return r;
  }
  if (!input.isEmpty()) p.write(input);
  p.closeWriteChannel();
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
    r.Err = QByteArrayLiteral("timed out");
    return r;
  }
  r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.Out = p.readAllStandardOutput();
  r.Err = p.readAllStandardError();
  return r;
}

bool HasProgram(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return true;
}

}  // namespace vesmar::test
