// The end of the program while its background work runs: the real program body (the start-up
// driver) on a generated salon, ended by SIGTERM at once after its main window is shown, many
// times: every other run holds each task back (VESMAR_TEST_BACKGROUND_DELAY_MS), so that the
// end is sure to meet all of them running; the others end at moments spread over the tasks'
// real work. Every run must end by itself, without a crash, and say which tasks it stopped.

#include "bench/gen/VesmarGenData.h"
#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <map>

#ifndef VESMAR_START_DRIVER
#error "VESMAR_START_DRIVER names the start-up driver"
#endif

namespace {

using vesmar::test::ReadBytes;
using vesmar::test::RunProgram;
using vesmar::test::TempFolder;

TEST(StartEnd, EndingAtOnceWhileTheBackgroundTasksRunNeverCrashes) {
  TempFolder folder;
  const QString salon = folder.File(QStringLiteral("salon"));
  TGenDataOptions options;
  options.Shops = 2;
  options.StaffPerShop = 4;
  options.Customers = 1500;
  options.Days = 60;
  options.BatchSize = 500;
  GenerateSalonFolder(salon, options);
  const QString database = salon + QStringLiteral("/Database/Vesmar.sqlite");
  QDir().mkpath(folder.File(QStringLiteral("Program")));
  QDir().mkpath(folder.File(QStringLiteral("tmp")));
  const QString program = folder.File(QStringLiteral("Program/Vesmar_J"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(VESMAR_START_DRIVER), program));
  QFile::setPermissions(program, QFile::permissions(QStringLiteral(VESMAR_START_DRIVER)));

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("VESMAR_STARTUP_TRACE"), QStringLiteral("1"));
  env.insert(QStringLiteral("VESMAR_REMOTE_SESSION"), QStringLiteral("0"));
  env.insert(QStringLiteral("TMPDIR"), folder.File(QStringLiteral("tmp")));
  env.remove(QStringLiteral("VESMAR_SCREENSHOT_DIR"));
  env.remove(QStringLiteral("VESMAR_DRIVER_REPORT"));

  constexpr int kRuns = 50;
  std::map<QString, int> caught;  // task -> runs whose end met it running
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(run);
    // No planner statistics: every start updates them in the background.
    const auto dropped =
        RunProgram(QStringLiteral("sqlite3"), {database, QStringLiteral("DROP TABLE IF EXISTS sqlite_stat1;")});
    ASSERT_EQ(dropped.ExitCode, 0) << dropped.Err.constData();
    // The first start after the generator writes (its maintenance brings the folder up to
    // date, after the damage check): never held.
    const bool held = run % 2 == 1;
    QProcessEnvironment runEnv = env;
    if (held) runEnv.insert(QStringLiteral("VESMAR_TEST_BACKGROUND_DELAY_MS"), QStringLiteral("10000"));
    QProcess p;
    p.setProcessEnvironment(runEnv);
    p.setWorkingDirectory(folder.Path());
    p.start(program, {QStringLiteral("/INI=") + salon + QStringLiteral("/Vesmar_J.ini")});
    ASSERT_TRUE(p.waitForStarted(10000));
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (!out.contains("ready\n") && p.state() != QProcess::NotRunning && timer.elapsed() < 120000) {
      p.waitForReadyRead(100);
      out += p.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("ready\n")) << out.constData() << p.readAllStandardError().constData();
    // At once, or a little later while the tasks work.
    if (const int wait = held ? 0 : (run % 10) * 20; wait > 0) QThread::msleep(static_cast<unsigned long>(wait));
    p.terminate();
    const bool ended = p.waitForFinished(30000);
    out += p.readAllStandardOutput();
    if (!ended) {
      p.kill();
      p.waitForFinished(10000);
    }
    ASSERT_TRUE(ended) << "the end hangs: " << out.constData();
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << "crashed at its end: " << out.constData()
                                                    << p.readAllStandardError().constData();
    ASSERT_EQ(p.exitCode(), 0) << out.constData();
    const QString text = QString::fromUtf8(out);
    const qsizetype at = text.indexOf(QStringLiteral("background: stopped"));
    ASSERT_GE(at, 0) << out.constData();
    const QStringList stopped = text.mid(at + 19).section(u'\n', 0, 0).split(u' ', Qt::SkipEmptyParts);
    if (held) {
      EXPECT_EQ(stopped.size(), 3) << "a held task was not running at the end: " << out.constData();
    }
    for (const QString& task : stopped) ++caught[task];
  }
  // Each task was met running by the ends.
  for (const char* task : {"damage-check", "last-visit", "statistics"})
    EXPECT_GT(caught[QString::fromLatin1(task)], 0) << task;
  // A task stopped at the end is no error.
  const QString log = FromCp932(ReadBytes(salon + QStringLiteral("/Logs/VESMAR_Error.log")));
  EXPECT_FALSE(log.contains(QStringLiteral("中断"))) << log.toStdString();
}

}  // namespace
