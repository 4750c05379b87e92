// One Vesmar_J per installation folder: the real program started twice as separate
// processes on the offscreen platform, each on an empty data folder of its own (the
// start-up maintenance makes its tables). The program's start-up trace on standard output
// tells what each process did. The lock and socket live in a temporary folder of the test
// (TMPDIR), so the test never meets a Vesmar_J running on the PC.

#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#ifndef VESMAR_J_PROGRAM
#error "VESMAR_J_PROGRAM names the built program"
#endif

namespace {

using vesmar::test::RunProgram;
using vesmar::test::TempFolder;
using vesmar::test::WriteBytes;

constexpr int kStartMs = 120000;  // an empty data folder gets all its tables first

struct TRun {
  std::unique_ptr<QProcess> Process = std::make_unique<QProcess>();
  QByteArray Out;
  // Reads standard output until the line arrives; false when the process ended or time ran out.
  bool WaitFor(const QByteArray& line, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!Out.contains(line + '\n')) {
      if (timer.elapsed() > ms) return false;
      if (Process->state() == QProcess::NotRunning) {
        Out += Process->readAllStandardOutput();
        return Out.contains(line + '\n');
      }
      Process->waitForReadyRead(200);
      Out += Process->readAllStandardOutput();
    }
    return true;
  }
  bool Running() const { return Process->state() == QProcess::Running; }
};

class Instance : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto& run : Runs) {
      if (run->Running()) {
        run->Process->terminate();
        if (!run->Process->waitForFinished(10000)) {
          run->Process->kill();
          run->Process->waitForFinished(10000);
        }
      }
    }
  }

  // An installation: a folder with its own INI and data folder; copy puts a copy of the
  // program in it, else the built program is used.
  QString Install(const QString& name, bool copy, QString* program) {
    const QString dir = Folder.File(name);
    QDir().mkpath(dir + QStringLiteral("/Data"));
    const QString ini = dir + QStringLiteral("/Vesmar_J.ini");
    WriteBytes(ini,
               ToCp932(QStringLiteral("[Database]\r\nDatabaseDir=%1/Data\r\nLockFileDir=%1/Data/Locks\r\n"
                                      "TempDir=%1/Temp\r\nLabelDir=%1/Labels\r\nLogDir=%1/Logs\r\n"
                                      "PhotoDir=%1/Photo\r\n")
                           .arg(dir)));
    *program = QStringLiteral(VESMAR_J_PROGRAM);
    if (copy) {
      const QString target = dir + QStringLiteral("/Vesmar_J");
      EXPECT_TRUE(QFile::copy(*program, target));
      QFile::setPermissions(target, QFile::permissions(*program));
      *program = target;
    }
    return ini;
  }

  TRun& Start(const QString& program, const QString& ini, bool remote = false, bool secondUser = false) {
    auto run = std::make_unique<TRun>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VESMAR_STARTUP_TRACE"), QStringLiteral("1"));
    env.insert(QStringLiteral("VESMAR_REMOTE_SESSION"), remote ? QStringLiteral("1") : QStringLiteral("0"));
    env.insert(QStringLiteral("TMPDIR"), TempDir());
    env.remove(QStringLiteral("VESMAR_SCREENSHOT_DIR"));
    run->Process->setProcessEnvironment(env);
    run->Process->setProcessChannelMode(QProcess::SeparateChannels);
    if (secondUser) {
      QProcessEnvironment second = run->Process->processEnvironment();
      second.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
      run->Process->setProcessEnvironment(second);
      run->Process->start(QStringLiteral("setpriv"),
                          vesmar::test::SecondUserArguments(program, {QStringLiteral("/INI=") + ini}));
    } else {
      run->Process->start(program, {QStringLiteral("/INI=") + ini});
    }
    EXPECT_TRUE(run->Process->waitForStarted(10000)) << program.toStdString();
    Runs.push_back(std::move(run));
    return *Runs.back();
  }

  QString TempDir() const {
    const QString dir = Folder.File(QStringLiteral("tmp"));
    QDir().mkpath(dir);
    return dir;
  }

  TempFolder Folder;
  std::vector<std::unique_ptr<TRun>> Runs;
};

TEST_F(Instance, SecondStartOfTheSameProgramRaisesTheFirstAndEnds) {
  QString program;
  const QString ini = Install(QStringLiteral("shop"), false, &program);
  TRun& first = Start(program, ini);
  ASSERT_TRUE(first.WaitFor("ready", kStartMs))
      << first.Out.constData() << first.Process->readAllStandardError().constData();
  EXPECT_TRUE(first.Out.contains("instance: first\n"));

  TRun& second = Start(program, ini);
  ASSERT_TRUE(second.Process->waitForFinished(60000));
  second.Out += second.Process->readAllStandardOutput();
  EXPECT_EQ(second.Process->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.Process->exitCode(), 0);
  EXPECT_TRUE(second.Out.contains("instance: already running\n")) << second.Out.constData();
  EXPECT_FALSE(second.Out.contains("ready\n")) << "no second main window";

  EXPECT_TRUE(first.WaitFor("instance: bring to front", 20000)) << first.Out.constData();
  EXPECT_TRUE(first.Running());
}

// Two users of one PC (a shared terminal, a second log-in) start the same program: each
// gets its own instance; the temporary folder they share holds nothing of the other's.
TEST_F(Instance, ASecondUserStartsTheSameProgramPath) {
  QString program;
  const QString ini = Install(QStringLiteral("shop"), false, &program);
  const QString iniSecond = Install(QStringLiteral("second"), false, &program);
  if (::geteuid() == 0) {
    ::chmod(QFile::encodeName(Folder.Path()).constData(), 0755);
    ::chmod(QFile::encodeName(TempDir()).constData(), 01777);
    RunProgram(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%1").arg(vesmar::test::SecondUserID),
                                         Folder.File(QStringLiteral("second"))});
  }
  const QString unavailable = vesmar::test::SecondUserUnavailable({program, TempDir(), Folder.File(QStringLiteral("second"))});
  if (!unavailable.isEmpty()) GTEST_SKIP() << unavailable.toStdString();
  TRun& first = Start(program, ini);
  ASSERT_TRUE(first.WaitFor("ready", kStartMs)) << first.Out.constData();
  TRun& other = Start(program, iniSecond, false, true);
  ASSERT_TRUE(other.WaitFor("ready", kStartMs)) << other.Out.constData() << other.Process->readAllStandardError().constData();
  EXPECT_TRUE(other.Out.contains("instance: first\n")) << other.Out.constData();
  EXPECT_FALSE(first.Out.contains("bring to front"));
  EXPECT_TRUE(first.Running());
}

TEST_F(Instance, TwoInstallationFoldersRunSideBySide) {
  QString programA, programB;
  const QString iniA = Install(QStringLiteral("shopA"), true, &programA);
  const QString iniB = Install(QStringLiteral("shopB"), true, &programB);
  TRun& a = Start(programA, iniA);
  ASSERT_TRUE(a.WaitFor("ready", kStartMs)) << a.Out.constData();
  TRun& b = Start(programB, iniB);
  ASSERT_TRUE(b.WaitFor("ready", kStartMs)) << b.Out.constData();
  EXPECT_TRUE(a.Out.contains("instance: first\n"));
  EXPECT_TRUE(b.Out.contains("instance: first\n"));
  EXPECT_TRUE(a.Running());
  EXPECT_TRUE(b.Running());
  EXPECT_FALSE(a.Out.contains("bring to front"));
}

TEST_F(Instance, RemoteSessionMakesNoCheck) {
  QString program;
  const QString ini = Install(QStringLiteral("shop"), false, &program);
  TRun& first = Start(program, ini, true);
  ASSERT_TRUE(first.WaitFor("ready", kStartMs)) << first.Out.constData();
  TRun& second = Start(program, ini, true);
  ASSERT_TRUE(second.WaitFor("ready", kStartMs)) << second.Out.constData();
  EXPECT_FALSE(first.Out.contains("instance:"));
  EXPECT_FALSE(second.Out.contains("instance:"));
  EXPECT_TRUE(first.Running());
}

TEST_F(Instance, InstanceThatDiedLeavesNoLockBehind) {
  QString program;
  const QString ini = Install(QStringLiteral("shop"), false, &program);
  TRun& crashed = Start(program, ini);
  ASSERT_TRUE(crashed.WaitFor("ready", kStartMs)) << crashed.Out.constData();
  crashed.Process->kill();  // no clean-up: the lock file and the socket stay
  ASSERT_TRUE(crashed.Process->waitForFinished(10000));

  TRun& next = Start(program, ini);
  ASSERT_TRUE(next.WaitFor("ready", kStartMs)) << next.Out.constData();
  EXPECT_TRUE(next.Out.contains("instance: first\n"));

  TRun& third = Start(program, ini);
  ASSERT_TRUE(third.Process->waitForFinished(60000));
  third.Out += third.Process->readAllStandardOutput();
  EXPECT_TRUE(third.Out.contains("instance: already running\n"));
  EXPECT_TRUE(next.WaitFor("instance: bring to front", 20000));
}

}  // namespace
