/*
 * Runs the launcher of the companion programs against real child processes, with small shell
 * scripts standing in for the programs. The fixture gives each test a fresh program folder, a
 * launcher set to that folder and a scripted dialog layer. A start call returns before the child
 * has done its work, so a test learns what a child did from files the script leaves or from the
 * process list, and it polls for them with a limit. The rule for when a receive is due is also
 * checked alone, on plain dates without a process.
 */
#include "shell/services/CompanionPrograms.h"

#include "platform/inifile/IniFiles.h"
#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// A program folder (with a blank in its name) holding small scripts. A recorder writes its
// arguments, one per line, to "<name>.argv" beside it.
class CompanionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramDir = Root.Path() + QStringLiteral("/Program Folder");
    ASSERT_TRUE(QDir().mkpath(ProgramDir));
    // The second path is the main program's own executable. The fixture creates no such file; the
    // tests only expect its path inside the arguments handed to the companions.
    Programs = TCompanionPrograms(ProgramDir, ProgramDir + QStringLiteral("/Vesmar_J"));
    Programs.IniFileName = ProgramDir + QStringLiteral("/Vesmar_J.ini");
    // A dialog for which no answer was pushed fails the test, so a test that pushes none also
    // checks that nothing was shown to the user.
    Dialogs.OnUnscripted = [](const QString& q) {
      ADD_FAILURE() << "unscripted dialog: " << q.toStdString();
    };
  }
  void Script(const QString& folder, const QString& name, const QByteArray& body) {
    const QString path = folder + u'/' + name;
    WriteBytes(path, "#!/bin/sh\n" + body);
    // The script is started directly through its "#!/bin/sh" line, which the system allows only
    // for a file with the execute permission.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  void Recorder(const QString& name) {
    // The quoted "$@" keeps an argument with blanks on one line. The list goes to a temporary name
    // first and is then renamed within the folder, so once ".argv" exists it is complete and the
    // polling reader cannot see half of it.
    Script(ProgramDir, name,
           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.argv.tmp\"\n"
           "mv \"$0.argv.tmp\" \"$0.argv\"\n");
  }
  // The recorded arguments once the program has written them.
  QStringList Recorded(const QString& name) {
    const QString file = ProgramDir + u'/' + name + QStringLiteral(".argv");
    // Waits at most about five seconds (500 steps of 10 ms) and keeps the event loop running
    // meanwhile.
    for (int i = 0; i < 500 && !QFile::exists(file); ++i) QTest::qWait(10);
    QString text = QString::fromUtf8(ReadBytes(file));
    // Without this the last line break would yield an extra empty entry: "/A\n" has to become one
    // argument, not "/A" and "".
    if (text.endsWith(u'\n')) text.chop(1);
    // The marker keeps a program that never ran apart from one started without arguments, which
    // gives a list with one empty text.
    return QFile::exists(file) ? text.split(u'\n') : QStringList{QStringLiteral("<not started>")};
  }

  TempFolder Root;
  QString ProgramDir;
  TCompanionPrograms Programs;
  TScriptedDialogs Dialogs;
};

TEST_F(CompanionTest, ArgumentsPassUnchanged) {
  // The scripts are installed without a suffix, while some calls below ask for "vuvodidar.exe" or
  // "gvx_send.exe". Those rows pass only if the launcher finds the file without ".exe".
  for (const char* name : {"zovuze", "vuvodidar", "gvx_send", "Xv_Query", "tool"})
    Recorder(QString::fromLatin1(name));
  struct Row {
    const char* Name;
    std::function<bool()> Start;
    QString Program;
    QStringList Expected;
  };
  // The path holds the blank of "Program Folder", so "/Host=" and "/src=" followed by it must
  // arrive as one argument each.
  const QString exe = ProgramDir + QStringLiteral("/Vesmar_J");
  const Row rows[] = {
      {"receiver on request",
       [&] { return Programs.StartReceiverOnRequest(); },
       QStringLiteral("zovuze"),
       {QStringLiteral("/H"), QStringLiteral("/Host=") + exe}},
      {"update tool",
       [&] { return Programs.StartUpdateTool(QStringLiteral("vuvodidar.exe")); },
       QStringLiteral("vuvodidar"),
       {QStringLiteral("/src=") + exe}},
      {"ranking sender",
       [&] {
         return Programs.StartRankingSender(QStringLiteral("gvx_send.exe"), QStringLiteral("/x/Export Dir"));
       },
       QStringLiteral("gvx_send"),
       {Programs.IniFileName, QStringLiteral("/x/Export Dir/*.csv")}},
      {"database tool",
       [&] { return Programs.StartDatabaseTool(QStringLiteral("/data/with blank")); },
       QStringLiteral("Xv_Query"),
       {QStringLiteral("/data/with blank")}},
      {"no shell in between",
       [&] {
         // A shell would change each of these: it would run the command in "$(...)", strip the
         // quotes, expand the star and end the command at the semicolon. Arriving unchanged shows
         // that the arguments go to the program directly.
         return Programs.StartProgram(QStringLiteral("tool"),
                                      {QStringLiteral("$(touch pwned)"), QStringLiteral("a \"b\" c"),
                                       QStringLiteral("*"), QStringLiteral(";ls")});
       },
       QStringLiteral("tool"),
       {QStringLiteral("$(touch pwned)"), QStringLiteral("a \"b\" c"), QStringLiteral("*"),
        QStringLiteral(";ls")}},
  };
  for (const Row& r : rows) {
    EXPECT_TRUE(r.Start()) << r.Name;
    // Each row has a program of its own. An ".argv" left by an earlier row would end the wait at
    // once and be compared in place of the new one.
    EXPECT_EQ(Recorded(r.Program), r.Expected) << r.Name;
  }
  EXPECT_FALSE(QFile::exists(ProgramDir + QStringLiteral("/pwned")));
}

// The main file holds no ranking password: with one, the sender is given the owner-only copy
// of the main file that holds it.
TEST_F(CompanionTest, TheRankingSenderIsGivenTheSettingsWithThePassword) {
  Recorder(QStringLiteral("gvx_send"));
  // VendorPass is present but empty. SendCount is there to show that the copy carries the other
  // settings too and not the password alone.
  WriteBytes(Programs.IniFileName, "[GVXRanking]\r\nVendorPass=\r\nSendCount=4\r\n");
  Programs.VendorPass = QStringLiteral("vp-3");
  EXPECT_TRUE(Programs.StartRankingSender(QStringLiteral("gvx_send.exe"), QStringLiteral("/x/Export")));
  const QStringList args = Recorded(QStringLiteral("gvx_send"));
  ASSERT_EQ(args.size(), 2) << args.join(u' ').toStdString();
  EXPECT_NE(args[0], Programs.IniFileName);
  // The copy is read after the start call has returned, so it must outlast that call; the child
  // may open it at any later moment.
  const TIniFile given(args[0]);
  EXPECT_EQ(given.ReadString(QStringLiteral("GVXRanking"), QStringLiteral("VendorPass"), QString()), QStringLiteral("vp-3"));
  EXPECT_EQ(given.ReadString(QStringLiteral("GVXRanking"), QStringLiteral("SendCount"), QString()), QStringLiteral("4"));
  EXPECT_FALSE(ReadBytes(Programs.IniFileName).contains("vp-3"));
  // The copy still exists at this point, so the test deletes it itself.
  QFile::remove(args[0]);
}

TEST_F(CompanionTest, ProgramsOutsideTheFolderAreRefused) {
  TempFolder outside;
  // A start would leave "evil.ran" beside the script, so it would show even if the launcher
  // reported a refusal.
  Script(outside.Path(), QStringLiteral("evil"), "touch \"$0.ran\"\n");
  // The link itself lies inside the program folder, so its path looks acceptable. Only following
  // it to its target shows that it leads out.
  QFile::link(outside.Path() + QStringLiteral("/evil"), ProgramDir + QStringLiteral("/linked"));
  struct Row {
    const char* Name;
    QString Program;
  };
  // The second row climbs from the program folder to Root with "../" and goes on from there to the
  // other folder, so its text begins as a relative name but ends outside.
  const Row rows[] = {
      {"absolute path outside", outside.Path() + QStringLiteral("/evil")},
      {"dot-dot",
       QStringLiteral("../") + QDir(Root.Path()).relativeFilePath(outside.Path()) + QStringLiteral("/evil")},
      {"link leading out", QStringLiteral("linked")},
      {"missing", QStringLiteral("nothing.exe")},
  };
  for (const Row& r : rows) {
    QString error;
    EXPECT_FALSE(Programs.StartProgram(r.Program, {}, &error)) << r.Name;
    EXPECT_FALSE(error.isEmpty()) << r.Name;
  }
  // There is no event to wait for when nothing should happen, so a fixed pause gives a wrongly
  // started script time to leave its trace.
  QTest::qWait(200);
  EXPECT_FALSE(QFile::exists(outside.Path() + QStringLiteral("/evil.ran")));

  // The receiver asked for but missing: the user is told, the caller does not end.
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  EXPECT_FALSE(Programs.StartReceiverOnRequest());
  // Exactly one dialog in the log also shows that the refused StartProgram calls above stayed
  // silent: they report through the error text, while a receiver asked for by the user reports in
  // a message.
  ASSERT_EQ(Dialogs.Log().size(), 1);
  EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_TRUE(Dialogs.Last().Text.contains(QStringLiteral("zovuze.exe")));
}

// A receive is due when the stored date lies seven or more days from today in either direction.
// Against 2026/12/15, 12/08 is 7 days back and 12/22 is 7 days ahead, so both are due; 12/09 is 6
// days back and is not. A text that is no date, or an empty one, is not due.
TEST(ReceiveRule, SevenDaysEitherWay) {
  const TDateTime today = EncodeDate(2026, 12, 15);
  struct Row {
    const char* Name;
    QString Text;
    bool Due;
  };
  const Row rows[] = {
      {"six days ago", QStringLiteral("2026/12/09"), false},
      {"seven days ago", QStringLiteral("2026/12/08"), true},
      {"six days ago, locale-free form", QStringLiteral("2026-12-09"), false},
      {"seven days ago, locale-free form", QStringLiteral("2026-12-08"), true},
      {"seven days ahead", QStringLiteral("2026/12/22"), true},
      {"today", QStringLiteral("2026/12/15"), false},
      {"the default", QStringLiteral("2000/1/1"), true},
      {"not a date", QStringLiteral("12.08.2026x"), false},
      {"empty", QString(), false},
  };
  for (const Row& r : rows) EXPECT_EQ(ReceiveDue(r.Text, today), r.Due) << r.Name;
}

TEST_F(CompanionTest, ReceiveAtCloseStartsWithSlashAAndRewritesTheDate) {
  // The clock stands at noon. The date 12/09 is then 6.5 days back and must not be rounded up to
  // seven.
  FixedClock clock(EncodeDate(2026, 12, 15) + 0.5);
  Recorder(QStringLiteral("zovuze"));
  TIniFile ini(Programs.IniFileName);
  ini.WriteString(QStringLiteral("Receive"), QStringLiteral("LastDate"), QStringLiteral("2026/12/09"));
  EXPECT_FALSE(Programs.RunReceiveAtClose());
  ini.WriteString(QStringLiteral("Receive"), QStringLiteral("LastDate"), QStringLiteral("2026/12/08"));
  EXPECT_TRUE(Programs.RunReceiveAtClose());
  // The run at close passes "/A", while the start on request passes "/H" and the host path.
  EXPECT_EQ(Recorded(QStringLiteral("zovuze")), QStringList{QStringLiteral("/A")});
  // Read back by another reader of INI files.
  const ProcessResult r = RunProgram(
      TestPython(),
      {QStringLiteral("-c"),
       QStringLiteral("import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1]); "
                      "print(c['Receive']['LastDate'])"),
       Programs.IniFileName});
  // Written in a locale-free form.
  EXPECT_EQ(r.Out.trimmed(), QByteArray("2026-12-15")) << r.Err.toStdString();

  // Without a receiver nothing starts and the date stays, so the next close tries again.
  QFile::remove(ProgramDir + QStringLiteral("/zovuze"));
  // This date is long overdue, so the false result below can only come from the missing receiver.
  // No dialog is scripted either: at close the failure stays silent.
  ini.WriteString(QStringLiteral("Receive"), QStringLiteral("LastDate"), QStringLiteral("2026/11/01"));
  EXPECT_FALSE(Programs.RunReceiveAtClose());
  EXPECT_EQ(ini.ReadString(QStringLiteral("Receive"), QStringLiteral("LastDate"), {}),
            QStringLiteral("2026/11/01"));
}

TEST_F(CompanionTest, OnlyModulesNotRunningAreStarted) {
  // Each module records that it started and runs until the test leaves "stop" beside it.
  // Whether a module runs is asked of the whole machine: the names carry this run's process
  // number, so that another run of these tests at the same time is not taken for ours.
  const QString pid = QString::number(QCoreApplication::applicationPid());
  const QString a = QStringLiteral("vsm_modA_") + pid, b = QStringLiteral("vsm_modB_") + pid;
  // The log is appended to, so a second start of the same module would add a second "started"
  // line. The exact comparison at the end relies on this.
  const QByteArray body =
      "echo started >> \"$0.log\"\nwhile [ ! -f \"$(dirname \"$0\")/stop\" ]; do sleep 0.1; done\n";
  Script(ProgramDir, a, body);
  Script(ProgramDir, b, body);
  ASSERT_TRUE(Programs.StartProgram(a, {}));
  // A started child takes a moment to appear under its own name in the process list.
  for (int i = 0; i < 500 && !IsProcessRunning(a + QStringLiteral(".exe")); ++i) QTest::qWait(10);
  // The lookup ignores case and the ".exe" suffix: the script runs under a name without a suffix
  // and is found by the upper-case name with ".EXE".
  ASSERT_TRUE(IsProcessRunning(a.toUpper() + QStringLiteral(".EXE")));
  EXPECT_FALSE(IsProcessRunning(b + QStringLiteral(".exe")));
  // The list is separated by commas and an entry may stand in quotes. The result counts the
  // modules started by this call: the first already runs, so only the second counts and the result
  // is 1.
  EXPECT_EQ(Programs.StartNumberDisplayModules(QStringLiteral("%1.exe,\"%2.exe\"").arg(a, b)), 1);
  for (int i = 0; i < 500 && !IsProcessRunning(b + QStringLiteral(".exe")); ++i) QTest::qWait(10);
  // Both run by now, so nothing is started and the count is 0.
  EXPECT_EQ(Programs.StartNumberDisplayModules(QStringLiteral("%1.exe,%2.exe").arg(a, b)), 0);
  WriteBytes(ProgramDir + QStringLiteral("/stop"), "");
  // Both scripts check for "stop" every 0.1 s. Waiting for them to end keeps them from outliving
  // the folder they run in.
  for (int i = 0; i < 500 && (IsProcessRunning(a) || IsProcessRunning(b)); ++i) QTest::qWait(10);
  EXPECT_EQ(ReadBytes(ProgramDir + u'/' + a + QStringLiteral(".log")), QByteArray("started\n"));
  EXPECT_EQ(ReadBytes(ProgramDir + u'/' + b + QStringLiteral(".log")), QByteArray("started\n"));
}

TEST_F(CompanionTest, CameraIsEndedAtClose) {
  EXPECT_FALSE(Programs.StartCameraProgram());  // not installed: nothing kept
  EXPECT_EQ(Programs.CameraProcess(), 0);
  // This script has no stop file and loops forever, so only TerminateCameraProgram can end it.
  Script(ProgramDir, QStringLiteral("Vesmar_P"), "while true; do sleep 0.1; done\n");
  ASSERT_TRUE(Programs.StartCameraProgram());
  const qint64 pid = Programs.CameraProcess();
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 500 && !IsProcessRunning(QStringLiteral("Vesmar_P.exe")); ++i) QTest::qWait(10);
  EXPECT_TRUE(IsProcessRunning(QStringLiteral("Vesmar_P.exe")));
  Programs.TerminateCameraProgram();
  // The kept process number is cleared as soon as the call returns, while the process itself may
  // take a moment to vanish from the list; hence the separate wait.
  EXPECT_EQ(Programs.CameraProcess(), 0);
  for (int i = 0; i < 500 && IsProcessRunning(QStringLiteral("Vesmar_P.exe")); ++i) QTest::qWait(10);
  EXPECT_FALSE(IsProcessRunning(QStringLiteral("Vesmar_P.exe")));
}

}  // namespace
