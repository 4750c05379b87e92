// The program start as a salon's PC meets it, with the real program run as a child process
// (the start-up driver: Vesmar_J with its questions printed and answered from a list) on
// real folders: a slip in the settings, a damaged data folder, values outside their range,
// a huge INI line, and the end of the session by SIGTERM or SIGHUP.

#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>
#include <memory>

#ifndef VESMAR_START_DRIVER
#error "VESMAR_START_DRIVER names the start-up driver"
#endif

namespace {

using vesmar::test::ReadBytes;
using vesmar::test::RunProgram;
using vesmar::test::TempFolder;
using vesmar::test::WriteBytes;

constexpr int kStartRepairStartMs = 120000;  // an empty data folder gets all its tables first

QString StartRepairU(const char* text) { return QString::fromUtf8(text); }

struct TStartRepairRun {
  QProcess Process;
  QByteArray Out;
  bool WaitFor(const QByteArray& text, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!Out.contains(text)) {
      if (timer.elapsed() > ms) return false;
      if (Process.state() == QProcess::NotRunning) {
        Out += Process.readAllStandardOutput();
        return Out.contains(text);
      }
      Process.waitForReadyRead(200);
      Out += Process.readAllStandardOutput();
    }
    return true;
  }
  bool Finish(int ms) {
    const bool done = Process.waitForFinished(ms);
    Out += Process.readAllStandardOutput();
    return done;
  }
  QString Text() const { return QString::fromUtf8(Out); }
  int Count(const QByteArray& text) const { return static_cast<int>(Out.count(text)); }
};

// An installation folder with a copy of the driver as its program, so that every default
// folder of the program lies inside the test's folder.
class StartRepair : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(Program());
    QDir().mkpath(Folder.File(QStringLiteral("tmp")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VESMAR_START_DRIVER), ProgramFile()));
    QFile::setPermissions(ProgramFile(), QFile::permissions(QStringLiteral(VESMAR_START_DRIVER)));
  }
  void TearDown() override {
    for (auto& run : Runs)
      if (run->Process.state() != QProcess::NotRunning) {
        run->Process.kill();
        run->Process.waitForFinished(10000);
      }
  }
  QString Program() const { return Folder.File(QStringLiteral("Program")); }
  QString ProgramFile() const { return Program() + QStringLiteral("/Vesmar_J"); }
  QString Ini() const { return Program() + QStringLiteral("/Vesmar_J.ini"); }
  QString DataFile() const { return Folder.File(QStringLiteral("Data/Vesmar.sqlite")); }
  QString ErrorLog() const { return FromCp932(ReadBytes(Folder.File(QStringLiteral("Logs/VESMAR_Error.log")))); }
  // The [Database] section pointing every folder into the test's folder, then more lines.
  void WriteIni(const QString& more, bool withDatabase = true) {
    QString text;
    if (withDatabase)
      text = QStringLiteral(
                 "[Database]\r\nDatabaseDir=%1/Data\r\nLockFileDir=%1/Data/Locks\r\nTempDir=%1/Temp\r\n"
                 "LabelDir=%1/Labels\r\nLogDir=%1/Logs\r\nPhotoDir=%1/Photo\r\n")
                 .arg(Folder.Path());
    WriteBytes(Ini(), ToCp932(text + more));
  }
  TStartRepairRun& Start(const QStringList& args, const QString& answers = QString(), bool stay = false) {
    auto run = std::make_unique<TStartRepairRun>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VESMAR_STARTUP_TRACE"), QStringLiteral("1"));
    env.insert(QStringLiteral("VESMAR_REMOTE_SESSION"), QStringLiteral("0"));
    env.insert(QStringLiteral("VESMAR_DRIVER_REPORT"), QStringLiteral("1"));
    env.insert(QStringLiteral("VESMAR_DRIVER_ANSWERS"), answers);
    if (stay) env.insert(QStringLiteral("VESMAR_DRIVER_STAY"), QStringLiteral("1"));
    env.insert(QStringLiteral("TMPDIR"), Folder.File(QStringLiteral("tmp")));
    env.remove(QStringLiteral("VESMAR_SCREENSHOT_DIR"));
    run->Process.setProcessEnvironment(env);
    run->Process.setWorkingDirectory(Folder.Path());
    run->Process.start(ProgramFile(), args);
    EXPECT_TRUE(run->Process.waitForStarted(10000));
    Runs.push_back(std::move(run));
    return *Runs.back();
  }
  // A start that shows its window and closes it; gives the run.
  TStartRepairRun& StartAndClose(const QString& answers = QString()) {
    TStartRepairRun& run = Start({QStringLiteral("/INI=") + Ini()}, answers);
    EXPECT_TRUE(run.Finish(kStartRepairStartMs)) << run.Out.constData();
    return run;
  }

  TempFolder Folder;
  std::vector<std::unique_ptr<TStartRepairRun>> Runs;
};

TEST_F(StartRepair, EmptyIniSwitchIsRefusedLikeAMissingFile) {
  for (const char* arg : {"/INI=", "-ini= "}) {
    TStartRepairRun& run = Start({QString::fromLatin1(arg)});
    ASSERT_TRUE(run.Finish(60000));
    EXPECT_EQ(run.Process.exitCode(), 1) << arg;
    EXPECT_FALSE(run.Out.contains("ready")) << arg;
    EXPECT_TRUE(run.Text().contains(StartRepairU("コマンドラインの /INI に設定ファイルが指定されていません")))
        << run.Out.constData();
  }
  EXPECT_FALSE(QFile::exists(Program() + QStringLiteral("/Database/Vesmar.sqlite")))
      << "no empty database in the program folder";
}

TEST_F(StartRepair, MissingDataFolderOfAUsedInstallationIsAskedFirst) {
  // No [Database] section: the data folder would be the program folder's "Database". The
  // installation has been used (its maintenance flags are in the INI).
  WriteIni(QStringLiteral("[Maintenance]\r\nCustomer_CustomerKey_Setted=1\r\n"), false);
  const QString made = Program() + QStringLiteral("/Database/Vesmar.sqlite");

  TStartRepairRun& no = StartAndClose(QStringLiteral("7"));
  EXPECT_EQ(no.Count("dialog: "), 1) << no.Out.constData();
  EXPECT_TRUE(no.Text().contains(QDir::toNativeSeparators(Program() + QStringLiteral("/Database"))))
      << "the question names the folder: " << no.Out.constData();
  EXPECT_FALSE(no.Out.contains("ready"));
  EXPECT_EQ(no.Process.exitCode(), 1);
  EXPECT_FALSE(QFile::exists(made)) << "nothing made after No";

  // A file write that fails while the question is asked ends the program with its message
  // and the error log's line, never by an abort.
  TStartRepairRun& failed = StartAndClose(QStringLiteral("-1"));
  EXPECT_EQ(failed.Process.exitStatus(), QProcess::NormalExit) << failed.Out.constData();
  EXPECT_EQ(failed.Process.exitCode(), 1);
  EXPECT_TRUE(QString::fromUtf8(failed.Process.readAllStandardError()).contains(StartRepairU("ファイル driver.ini に書き込めません")));
  EXPECT_EQ(failed.Count("dialog: ファイル driver.ini に書き込めません"), 1) << failed.Out.constData();
  EXPECT_TRUE(failed.Out.contains("run: failed")) << failed.Out.constData();
  EXPECT_TRUE(FromCp932(ReadBytes(Program() + QStringLiteral("/Logs/VESMAR_Error.log")))
                  .contains(StartRepairU("[EInOutError] ファイル driver.ini に書き込めません")));
  EXPECT_FALSE(QFile::exists(made));

  TStartRepairRun& yes = StartAndClose(QStringLiteral("6"));
  EXPECT_TRUE(yes.Out.contains("ready\n")) << yes.Out.constData();
  EXPECT_TRUE(QFile::exists(made));

  // Once the data is there, no question.
  TStartRepairRun& again = StartAndClose();
  EXPECT_EQ(again.Count("dialog: "), 0) << again.Out.constData();
  EXPECT_TRUE(again.Out.contains("ready\n"));
}

TEST_F(StartRepair, NewInstallationMakesItsDataFolderWithoutAsking) {
  WriteIni(QString());
  TStartRepairRun& run = StartAndClose();
  EXPECT_EQ(run.Count("dialog: "), 0) << run.Out.constData();
  EXPECT_TRUE(run.Out.contains("ready\n"));
  EXPECT_TRUE(QFile::exists(DataFile()));
  EXPECT_TRUE(run.Out.contains("window: status=\n")) << run.Out.constData();
  // The shared salary objects are made at the start, on the main INI file, before any salary
  // page or sheet is opened.
  EXPECT_TRUE(run.Text().contains(QStringLiteral("window: salary=") + QDir::toNativeSeparators(Ini()) + u'\n'))
      << run.Out.constData();
}

TEST_F(StartRepair, DamagedDataFolderIsToldOnceAndTheWindowSaysSo) {
  WriteIni(QString());
  QDir().mkpath(Folder.File(QStringLiteral("Data")));
  WriteBytes(DataFile(), QByteArray(8192, 'x'));
  TStartRepairRun& run = StartAndClose();
  EXPECT_EQ(run.Count("dialog: "), 1) << run.Out.constData();
  EXPECT_TRUE(run.Out.contains("ready\n"));
  EXPECT_TRUE(run.Text().contains(StartRepairU("window: status=データフォルダを使用できません: ")))
      << run.Out.constData();
  EXPECT_TRUE(run.Text().contains(StartRepairU("window: page=データフォルダを使用できません")))
      << run.Out.constData();
  // Only the commands that work without data: the options, the exit and the start page.
  EXPECT_TRUE(run.Out.contains("window: enabled=ButtonApOption,ButtonExit,ButtonToday\n")) << run.Out.constData();
  EXPECT_EQ(ReadBytes(DataFile()), QByteArray(8192, 'x')) << "the damaged file is left as it was";
}

// A database damaged in pages that an up-to-date start never reads: the background check
// finds it, the staff are told once, the error log has a line, and the window takes the
// state of a data folder that cannot be used. The damaged file stays as it was.
TEST_F(StartRepair, DamageFoundByTheBackgroundCheckIsToldOnceAtStart) {
  WriteIni(QString());
  TStartRepairRun& first = StartAndClose();
  ASSERT_TRUE(first.Out.contains("ready\n")) << first.Out.constData();
  // A large table of its own, so that the middle of the file holds only its pages.
  const auto filled = RunProgram(
      QStringLiteral("sqlite3"),
      {DataFile(), QStringLiteral("CREATE TABLE Filler (ID INTEGER PRIMARY KEY, Text CHAR(80));"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                                  "INSERT INTO Filler SELECT i, printf('%080d', i) FROM n;")});
  ASSERT_EQ(filled.ExitCode, 0) << filled.Err.constData();
  {
    QFile f(DataFile());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    ASSERT_GT(size, 4 * 1024 * 1024);
    f.seek(size * 3 / 4 / 4096 * 4096);
    f.write(QByteArray(64 * 1024, '\x5A'));
  }
  const QByteArray damaged = ReadBytes(DataFile());
  qputenv("VESMAR_DRIVER_DIALOGS", "1");
  TStartRepairRun& run = StartAndClose();
  qunsetenv("VESMAR_DRIVER_DIALOGS");
  EXPECT_EQ(run.Count("dialog: "), 1) << run.Out.constData();
  EXPECT_TRUE(run.Text().contains(StartRepairU("dialog: データベースファイル"))) << run.Out.constData();
  EXPECT_TRUE(run.Text().contains(StartRepairU("壊れています"))) << run.Out.constData();
  EXPECT_TRUE(run.Text().contains(StartRepairU("window: status=データフォルダを使用できません: ")))
      << run.Out.constData();
  EXPECT_TRUE(run.Text().contains(StartRepairU("window: page=データフォルダを使用できません")))
      << run.Out.constData();
  EXPECT_TRUE(run.Out.contains("window: enabled=ButtonApOption,ButtonExit,ButtonToday\n")) << run.Out.constData();
  EXPECT_EQ(ErrorLog().count(StartRepairU("[データベースの破損]")), 1) << ErrorLog().toStdString();
  EXPECT_TRUE(ReadBytes(DataFile()) == damaged) << "the damaged file was written";
}

// The same damage found only after the main window is shown (the background check held back
// past the window): told once all the same, with one line in the error log, and the next
// save is refused, leaving the file as it was.
TEST_F(StartRepair, DamageFoundAfterTheWindowIsShownIsToldOnceAndRefusesTheNextSave) {
  WriteIni(QString());
  // The save works on the intact folder (the shop's walk-in customer, made by the first start).
  qputenv("VESMAR_DRIVER_SAVE", "1-0");
  TStartRepairRun& first = StartAndClose();
  ASSERT_TRUE(first.Out.contains("ready\n")) << first.Out.constData();
  EXPECT_TRUE(first.Out.contains("save: stored\n")) << first.Out.constData();
  const auto filled = RunProgram(
      QStringLiteral("sqlite3"),
      {DataFile(), QStringLiteral("CREATE TABLE Filler (ID INTEGER PRIMARY KEY, Text CHAR(80));"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                                  "INSERT INTO Filler SELECT i, printf('%080d', i) FROM n;")});
  ASSERT_EQ(filled.ExitCode, 0) << filled.Err.constData();
  {
    QFile f(DataFile());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(f.size() * 3 / 4 / 4096 * 4096);
    f.write(QByteArray(64 * 1024, '\x5A'));
  }
  const QByteArray damaged = ReadBytes(DataFile());
  qputenv("VESMAR_DRIVER_DIALOGS", "1");
  qputenv("VESMAR_TEST_BACKGROUND_DELAY_MS", "600000");
  qputenv("VESMAR_DRIVER_RELEASE", "1");
  TStartRepairRun& run = StartAndClose();
  qunsetenv("VESMAR_DRIVER_DIALOGS");
  qunsetenv("VESMAR_DRIVER_SAVE");
  qunsetenv("VESMAR_TEST_BACKGROUND_DELAY_MS");
  qunsetenv("VESMAR_DRIVER_RELEASE");
  const QString out = run.Text();
  ASSERT_TRUE(out.contains(QStringLiteral("ready\n"))) << run.Out.constData();
  EXPECT_LT(out.indexOf(QStringLiteral("ready\n")), out.indexOf(StartRepairU("dialog: データベースファイル")))
      << "found before the window was shown: " << run.Out.constData();
  EXPECT_EQ(run.Count("dialog: "), 1) << run.Out.constData();
  EXPECT_TRUE(run.Text().contains(StartRepairU("壊れています"))) << run.Out.constData();
  EXPECT_TRUE(run.Text().contains(StartRepairU("window: status=データフォルダを使用できません: ")))
      << run.Out.constData();
  EXPECT_TRUE(run.Out.contains("save: refused\n")) << run.Out.constData();
  EXPECT_EQ(ErrorLog().count(StartRepairU("[データベースの破損]")), 1) << ErrorLog().toStdString();
  EXPECT_TRUE(ReadBytes(DataFile()) == damaged) << "the damaged file was written";
}

// A slip settled while the background check is still reading a damaged file does not wait for
// it: it is stored whole. The check's finding after it is told once (one message, one
// error-log line of the damage), and the next save is refused.
TEST_F(StartRepair, ASlipSettledWhileTheCheckReadsIsStoredAndTheFindingRefusesTheNextSave) {
  WriteIni(QString());
  TStartRepairRun& first = StartAndClose();
  ASSERT_TRUE(first.Out.contains("ready\n")) << first.Out.constData();
  const auto filled = RunProgram(
      QStringLiteral("sqlite3"),
      {DataFile(), QStringLiteral("CREATE TABLE Filler (ID INTEGER PRIMARY KEY, Text CHAR(80));"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                                  "INSERT INTO Filler SELECT i, printf('%080d', i) FROM n;")});
  ASSERT_EQ(filled.ExitCode, 0) << filled.Err.constData();
  {
    QFile f(DataFile());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(f.size() * 3 / 4 / 4096 * 4096);
    f.write(QByteArray(64 * 1024, '\x5A'));
  }
  qputenv("VESMAR_DRIVER_SLIP", "1");
  qputenv("VESMAR_DRIVER_SAVE", "1-0");
  qputenv("VESMAR_TEST_BACKGROUND_DELAY_MS", "600000");
  qputenv("VESMAR_DRIVER_RELEASE", "2");
  TStartRepairRun& run = StartAndClose();
  qunsetenv("VESMAR_DRIVER_SLIP");
  qunsetenv("VESMAR_DRIVER_SAVE");
  qunsetenv("VESMAR_TEST_BACKGROUND_DELAY_MS");
  qunsetenv("VESMAR_DRIVER_RELEASE");
  ASSERT_TRUE(run.Out.contains("slip: stored\n")) << run.Out.constData();
  EXPECT_TRUE(run.Out.contains("save: refused\n")) << run.Out.constData();
  EXPECT_EQ(run.Count("dialog: "), 1) << run.Out.constData();
  EXPECT_TRUE(run.Text().contains(StartRepairU("壊れています"))) << run.Out.constData();
  EXPECT_EQ(ErrorLog().count(StartRepairU("[データベースの破損]")), 1) << ErrorLog().toStdString();
  const auto stored = RunProgram(
      QStringLiteral("sqlite3"),
      {DataFile(), QStringLiteral("SELECT COUNT(*) FROM Slip; SELECT COUNT(*) FROM Customer WHERE Memo = 'driver' COLLATE BINARY;")});
  EXPECT_EQ(stored.Out.trimmed(), QByteArray("1\n0")) << stored.Out.constData() << stored.Err.constData();
}

// A start whose single-instance check cannot be made says why and ends.
TEST_F(StartRepair, ARefusedInstanceCheckSaysWhy) {
  WriteIni(QString());
  // What should be the user's own folder of the check is a file someone left there.
  WriteBytes(Folder.File(QStringLiteral("tmp/vesmar-%1").arg(::getuid())), "x");
  TStartRepairRun& run = StartAndClose();
  EXPECT_EQ(run.Process.exitCode(), 1);
  EXPECT_TRUE(run.Out.contains("instance: refused\n")) << run.Out.constData();
  EXPECT_EQ(run.Count("dialog: "), 1) << run.Out.constData();
  EXPECT_TRUE(run.Text().contains(StartRepairU("起動の確認に使うフォルダ"))) << run.Out.constData();
  EXPECT_FALSE(run.Out.contains("ready\n"));
}

TEST_F(StartRepair, IdsOutsideTheirRangeTakeTheDefaultAndAreLogged) {
  WriteIni(QStringLiteral("[General]\r\nShopID=99999\r\n"));
  TStartRepairRun& run = StartAndClose();
  ASSERT_TRUE(run.Out.contains("ready\n")) << run.Out.constData();
  const auto shops = RunProgram(QStringLiteral("sqlite3"),
                                {DataFile(), QStringLiteral("SELECT ShopID FROM Customer WHERE CustomerID = 0;")});
  EXPECT_EQ(shops.Out.trimmed(), QByteArray("1")) << "the walk-in customer of the default shop only";
  EXPECT_TRUE(ErrorLog().contains(StartRepairU("設定 [General] ShopID の値 \"99999\" は 0 から 32767 の範囲にない")))
      << ErrorLog().toStdString();
}

TEST_F(StartRepair, HugeIniLineIsLoggedAndLeftUnread) {
  QByteArray line(5 * 1024 * 1024, 'x');
  line += "=1\r\n";
  WriteIni(QStringLiteral("[General]\r\nShopID=3\r\n"));
  QByteArray bytes = ReadBytes(Ini());
  WriteBytes(Ini(), bytes + line + "CompanyName=ABC\r\n");
  TStartRepairRun& run = StartAndClose();
  ASSERT_TRUE(run.Out.contains("ready\n")) << run.Out.constData();
  EXPECT_TRUE(ErrorLog().contains(StartRepairU("設定ファイルの 10 行目は長すぎる (5242882 バイト) ため無視しました")))
      << ErrorLog().left(2000).toStdString();
  // The keys around it still count.
  const auto shops = RunProgram(QStringLiteral("sqlite3"),
                                {DataFile(), QStringLiteral("SELECT ShopID FROM Customer WHERE CustomerID = 0;")});
  EXPECT_EQ(shops.Out.trimmed(), QByteArray("3"));
}

TEST_F(StartRepair, EndOfSessionRunsTheClosingSequence) {
  WriteIni(QString());
  for (int signal : {SIGTERM, SIGHUP}) {
    const QString cleanupLog = Folder.File(QStringLiteral("Logs/Cleanup_OnTerminate.log"));
    QFile::remove(cleanupLog);
    TStartRepairRun& run = Start({QStringLiteral("/INI=") + Ini()}, QString(), true);
    ASSERT_TRUE(run.WaitFor("window: enabled=", kStartRepairStartMs)) << run.Out.constData();
    ::kill(static_cast<pid_t>(run.Process.processId()), signal);
    ASSERT_TRUE(run.Finish(30000)) << signal;
    EXPECT_EQ(run.Process.exitStatus(), QProcess::NormalExit) << signal;
    EXPECT_EQ(run.Process.exitCode(), 0) << signal;
    EXPECT_TRUE(run.Out.contains("signal: closing\n")) << run.Out.constData();
    EXPECT_TRUE(QFile::exists(cleanupLog)) << "the closing clean-up ran, signal " << signal;
    EXPECT_EQ(run.Count("dialog: "), 0) << run.Out.constData();
  }
}

}  // namespace
