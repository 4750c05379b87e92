// One Vesmar_J per installation folder: the real program started twice as separate
// processes on the offscreen platform, each on an empty data folder of its own (the
// start-up maintenance makes its tables). The program's start-up trace on standard output
// tells what each process did. The lock and socket live in a temporary folder of the test
// (TMPDIR), so the test never meets a Vesmar_J running on the PC.

#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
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

// An installed program in a folder nobody may write to, started on a salon of its own (an
// INI naming no folder): it runs, ends, and leaves its folder as it found it; everything it
// keeps lies below the salon's folder, and the INI names the program's folder nowhere.
TEST_F(Instance, AReadOnlyProgramFolderStaysAsItWas) {
  const QString bin = Folder.File(QStringLiteral("bin"));
  QDir().mkpath(bin);
  const QString program = bin + QStringLiteral("/Vesmar_J");
  ASSERT_TRUE(QFile::copy(QStringLiteral(VESMAR_J_PROGRAM), program));
  QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                     QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
  ::chmod(QFile::encodeName(bin).constData(), 0555);
  const auto listing = [&bin] {
    QStringList entries;
    QDirIterator it(bin, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo f(it.next());
      entries << f.filePath() + u' ' + QString::number(f.size()) + u' ' +
                     f.lastModified().toString(Qt::ISODateWithMs);
    }
    entries.sort();
    return entries;
  };
  const QStringList before = listing();
  const QString salon = Folder.File(QStringLiteral("salon"));
  QDir().mkpath(salon);
  const QString ini = salon + QStringLiteral("/Vesmar_J.ini");
  WriteBytes(ini, QByteArray("[General]\r\nCompanyName=Salon\r\n[Communicate]\r\nCheckURL=\r\n"));
  const QString home = Folder.File(QStringLiteral("home"));
  QDir().mkpath(home);

  auto run = std::make_unique<TRun>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("VESMAR_STARTUP_TRACE"), QStringLiteral("1"));
  env.insert(QStringLiteral("VESMAR_REMOTE_SESSION"), QStringLiteral("0"));
  env.insert(QStringLiteral("TMPDIR"), TempDir());
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
  env.remove(QStringLiteral("VESMAR_SCREENSHOT_DIR"));
  env.remove(QStringLiteral("VESMAR_USER_KEYS"));
  run->Process->setProcessEnvironment(env);
  run->Process->setWorkingDirectory(bin);
  run->Process->start(program, {QStringLiteral("/INI=") + ini});
  ASSERT_TRUE(run->Process->waitForStarted(10000));
  Runs.push_back(std::move(run));
  TRun& started = *Runs.back();
  ASSERT_TRUE(started.WaitFor("ready", kStartMs))
      << started.Out.constData() << started.Process->readAllStandardError().constData();
  started.Process->terminate();  // the closing sequence of a log-out
  ASSERT_TRUE(started.Process->waitForFinished(60000));
  EXPECT_EQ(started.Process->exitCode(), 0) << started.Process->readAllStandardError().constData();
  ::chmod(QFile::encodeName(bin).constData(), 0755);

  EXPECT_EQ(listing(), before);
  EXPECT_TRUE(QFileInfo(salon + QStringLiteral("/Database/Vesmar.sqlite")).isFile());
  EXPECT_TRUE(QFileInfo(salon + QStringLiteral("/Logs/Db_Check.log")).isFile());
  const QString text = FromCp932(vesmar::test::ReadBytes(ini));
  EXPECT_FALSE(text.contains(bin)) << text.toStdString();
  EXPECT_FALSE(text.contains(salon)) << "the salon's own folders are kept relative";
  EXPECT_TRUE(text.contains(QStringLiteral("ExportDir=upload\r\n"))) << text.toStdString();
  // No shortcut to a support program that is not there.
  EXPECT_FALSE(QDirIterator(home, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories).hasNext());
}

// The program installed by the administrator (root's folder, which other users may read and
// run but not change) and started by another user: without settings of its own it keeps
// this user's installation in the user's data folder; with /INI, its salon's; with the
// administrator's settings beside it (read-only for this user), the salon those name, the
// record of the versions run in the user's configuration. Each way it starts, runs and
// ends, and leaves the program's folder as it found it. (Root writes anywhere: only another
// user meets the folder read-only.)
TEST_F(Instance, AProgramFolderOfRootStartsForAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "the program folder of root and a second user need root";
  ::chmod(QFile::encodeName(Folder.Path()).constData(), 0755);
  ::chmod(QFile::encodeName(TempDir()).constData(), 01777);
  const auto listing = [](const QString& bin) {
    QStringList entries;
    QDirIterator it(bin, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo f(it.next());
      entries << f.filePath() + u' ' + QString::number(f.size()) + u' ' + f.lastModified().toString(Qt::ISODateWithMs);
    }
    entries.sort();
    return entries;
  };
  enum TSettings { stNone, stSalonIni, stBesideProgram };
  struct Row {
    const char* Name;
    TSettings Settings;
  } rows[] = {{"no settings: the user's own installation", stNone},
              {"the salon's settings (/INI)", stSalonIni},
              {"the administrator's settings beside the program", stBesideProgram}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    const QString bin = Folder.File(QStringLiteral("bin-%1").arg(r.Settings));
    const QString home = Folder.File(QStringLiteral("home-%1").arg(r.Settings));
    const QString salon = Folder.File(QStringLiteral("salon-%1").arg(r.Settings));
    for (const QString& dir : {bin, home, salon}) QDir().mkpath(dir);
    const QString program = bin + QStringLiteral("/Vesmar_J");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VESMAR_J_PROGRAM), program));
    ::chmod(QFile::encodeName(program).constData(), 0755);
    ::chmod(QFile::encodeName(bin).constData(), 0755);
    const QString unavailable = vesmar::test::SecondUserUnavailable({program, TempDir()});
    if (!unavailable.isEmpty()) GTEST_SKIP() << unavailable.toStdString();
    const QString salonIni = salon + QStringLiteral("/Vesmar_J.ini");
    const QByteArray offline("[General]\r\nCompanyName=Salon\r\n[Communicate]\r\nCheckURL=\r\n");
    switch (r.Settings) {
      case stNone:  // the user's own settings, made beforehand only to keep the start off the network
        QDir().mkpath(home + QStringLiteral("/.local/share/Vesmar"));
        WriteBytes(home + QStringLiteral("/.local/share/Vesmar/Vesmar_J.ini"), offline);
        break;
      case stSalonIni:
        WriteBytes(salonIni, offline);
        break;
      case stBesideProgram:
        WriteBytes(bin + QStringLiteral("/Vesmar_J.ini"),
                   offline + QStringLiteral("[Database]\r\nDatabaseDir=%1/Data\r\nTempDir=%1/Temp\r\nLabelDir=%1/Labels\r\n"
                                            "LogDir=%1/Logs\r\nPhotoDir=%1/Photo\r\n")
                                 .arg(salon)
                                 .toUtf8());
        ::chmod(QFile::encodeName(bin + QStringLiteral("/Vesmar_J.ini")).constData(), 0644);
        break;
    }
    for (const QString& own : {home, salon})
      RunProgram(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%1").arg(vesmar::test::SecondUserID), own});
    const QStringList before = listing(bin);
    auto run = std::make_unique<TRun>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VESMAR_STARTUP_TRACE"), QStringLiteral("1"));
    env.insert(QStringLiteral("VESMAR_REMOTE_SESSION"), QStringLiteral("0"));
    env.insert(QStringLiteral("TMPDIR"), TempDir());
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("VESMAR_SCREENSHOT_DIR"));
    env.remove(QStringLiteral("VESMAR_USER_KEYS"));
    run->Process->setProcessEnvironment(env);
    run->Process->setWorkingDirectory(bin);
    run->Process->start(QStringLiteral("setpriv"),
                        vesmar::test::SecondUserArguments(program, r.Settings == stSalonIni
                                                                       ? QStringList{QStringLiteral("/INI=") + salonIni}
                                                                       : QStringList{}));
    ASSERT_TRUE(run->Process->waitForStarted(10000));
    Runs.push_back(std::move(run));
    TRun& started = *Runs.back();
    ASSERT_TRUE(started.WaitFor("ready", kStartMs))
        << started.Out.constData() << started.Process->readAllStandardError().constData();
    started.Process->terminate();  // the closing sequence of a log-out
    ASSERT_TRUE(started.Process->waitForFinished(60000));
    EXPECT_EQ(started.Process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(started.Process->exitCode(), 0) << started.Process->readAllStandardError().constData();

    const QString versions = r.Settings == stNone       ? home + QStringLiteral("/.local/share/Vesmar/ProgramVersion.ini")
                             : r.Settings == stSalonIni ? salon + QStringLiteral("/ProgramVersion.ini")
                                                        : home + QStringLiteral("/.config/Vesmar/ProgramVersion.ini");
    EXPECT_TRUE(QFileInfo(versions).isFile()) << versions.toStdString();
    const QString database = r.Settings == stNone       ? home + QStringLiteral("/.local/share/Vesmar/Database/Vesmar.sqlite")
                             : r.Settings == stSalonIni ? salon + QStringLiteral("/Database/Vesmar.sqlite")
                                                        : salon + QStringLiteral("/Data/Vesmar.sqlite");
    EXPECT_TRUE(QFileInfo(database).isFile()) << database.toStdString();
    EXPECT_EQ(listing(bin), before);
  }
}

}  // namespace
