// One Vesmar_N per program file: the real program started twice as separate processes on
// the offscreen platform, its port on a pty pair. The start-up trace on standard output
// tells what each process did; the lock and socket live in the test's TMPDIR.

#include "callerid/CallerIdPty.h"
#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#ifndef VESMAR_N_PROGRAM
#error "VESMAR_N_PROGRAM names the built program"
#endif

namespace {

using vesmar::test::CallerIdPtyPair;
using vesmar::test::TempFolder;
using vesmar::test::WriteBytes;

// Runs the built program as separate processes and checks from their trace output that a second
// start under the same file name ends with exit code 0 while the first stays up and reports being
// brought to front. NdStartRun owns one process and gathers its standard output in Out, which
// WaitFor searches for a whole line. The starts share one environment, so they meet in the same
// TMPDIR, and a copy under another file name still comes up as a first instance.
struct NdStartRun {
  std::unique_ptr<QProcess> Process = std::make_unique<QProcess>();
  QByteArray Out;
  bool WaitFor(const QByteArray& line, int ms) {
    QElapsedTimer timer;
    timer.start();
    // Out is never emptied, so a line read during an earlier wait is found at once. The added
    // newline keeps a half-read line from counting.
    while (!Out.contains(line + '\n')) {
      if (timer.elapsed() > ms) return false;
      // An ended process writes no more, so one last read collects what came before the exit and
      // decides the result without waiting out the time.
      if (Process->state() == QProcess::NotRunning) {
        Out += Process->readAllStandardOutput();
        return Out.contains(line + '\n');
      }
      Process->waitForReadyRead(100);
      Out += Process->readAllStandardOutput();
    }
    return true;
  }
  // A failed ASSERT leaves the test early, so the process is ended here. The folders and the pty
  // pair are declared before the runs and therefore outlive them.
  ~NdStartRun() {
    if (Process->state() != QProcess::NotRunning) {
      Process->kill();
      Process->waitForFinished(5000);
    }
  }
};

TEST(NumberDisplayStart, SecondStartExitsAndRaisesTheFirst) {
  TempFolder dir;
  TempFolder lockDir;
  CallerIdPtyPair pty(lockDir.Path());
  ASSERT_TRUE(pty.Ready());
  const QString program = dir.File(QStringLiteral("Vesmar_N"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(VESMAR_N_PROGRAM), program));
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  WriteBytes(dir.File(QStringLiteral("Vesmar_N.ini")),
             ToCp932(QStringLiteral("[PortSetting]\r\nDevice=") + pty.Device + QStringLiteral("\r\n")));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VESMAR_STARTUP_TRACE"), QStringLiteral("1"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("TMPDIR"), lockDir.Path());

  NdStartRun first;
  first.Process->setProcessEnvironment(env);
  first.Process->start(program, {});
  ASSERT_TRUE(first.WaitFor("ready", 30000)) << first.Out.constData();
  EXPECT_TRUE(first.Out.contains("instance: first\n"));

  NdStartRun second;
  second.Process->setProcessEnvironment(env);
  second.Process->start(program, {});
  ASSERT_TRUE(second.Process->waitForFinished(30000));
  second.Out += second.Process->readAllStandardOutput();
  EXPECT_EQ(second.Process->exitCode(), 0);
  EXPECT_TRUE(second.Out.contains("instance: already running\n")) << second.Out.constData();
  EXPECT_FALSE(second.Out.contains("ready\n"));
  EXPECT_TRUE(first.WaitFor("instance: bring to front", 10000)) << first.Out.constData();
  EXPECT_EQ(first.Process->state(), QProcess::Running);

  // The same program under another file name runs beside it.
  const QString other = dir.File(QStringLiteral("Vesmar_N2"));
  ASSERT_TRUE(QFile::copy(program, other));
  NdStartRun third;
  third.Process->setProcessEnvironment(env);
  third.Process->start(other, {});
  EXPECT_TRUE(third.WaitFor("instance: first", 30000)) << third.Out.constData();
}

}  // namespace
