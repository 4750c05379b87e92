// Modified_Date.txt beside the program, in the installation's folder while the program's
// folder cannot be written, and the copy's dates moved back without losing one.
#include "core/support/ModifiedDates.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/StringList.h"
#include "support/Installation.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using vesmar::test::ProcessResult;
using vesmar::test::ReadBytes;
using vesmar::test::RunAsSecondUser;
using vesmar::test::SecondUserUnavailable;
using vesmar::test::TempFolder;
using vesmar::test::WriteBytes;

struct ModifiedDatesInstallation {
  // A new installation in a folder of its own, or the one in the folder given (its settings
  // read only).
  explicit ModifiedDatesInstallation(const QString& existing = QString()) : Root(existing) {
    if (Root.isEmpty()) {
      Root = Folder.Path();
      vesmar::test::WriteInstallation(Salon(), QStringLiteral("[General]\nCompanyName=Salon\n"));
      QDir().mkpath(Program());
    }
    FinalizeEnvironments();
    InitializeEnvironments({QStringLiteral("/ini=") + Salon() + QStringLiteral("/Vesmar_J.ini")}, Program());
  }
  ~ModifiedDatesInstallation() { FinalizeEnvironments(); }
  QString Salon() const { return Root + QStringLiteral("/salon"); }
  QString Program() const { return Root + QStringLiteral("/bin"); }
  QString Beside() const { return Program() + QStringLiteral("/Modified_Date.txt"); }
  QString Copy() const { return Salon() + QStringLiteral("/Modified_Date.txt"); }
  static QStringList Lines(const QString& file) {
    if (!QFile::exists(file)) return {QStringLiteral("<none>")};
    TStringList lines;
    lines.LoadFromFile(file);
    return lines.ToQStringList();
  }
  int LogLines() const {
    return FromCp932(ReadBytes(Salon() + QStringLiteral("/Logs/VESMAR_Error.log"))).count(QStringLiteral("[Modified_Date.txt]"));
  }
  // The program's folder as one that cannot be written: its path leads through a file.
  void ProgramFolderUnwritable() {
    WriteBytes(Folder.File(QStringLiteral("file")), "x");
    Environment->ProgramDir = Folder.File(QStringLiteral("file")) + QStringLiteral("/bin/");
  }
  void ProgramFolderWritable() { Environment->ProgramDir = Program() + u'/'; }
  TempFolder Folder;
  QString Root;
};

TEST(ModifiedDates, BesideTheProgramOrInTheInstallationWhileThatCannotBeWritten) {
  ModifiedDatesInstallation f;
  const QStringList none{QStringLiteral("<none>")};
  EXPECT_FALSE(AppendModifiedDate(0));
  EXPECT_EQ(f.Lines(f.Beside()), none);
  ASSERT_TRUE(AppendModifiedDate(EncodeDate(2026, 2, 3) + 0.5));
  EXPECT_EQ(f.Lines(f.Beside()), QStringList{QStringLiteral("2026/02/03")});
  EXPECT_EQ(f.Lines(f.Copy()), none);
  EXPECT_EQ(ModifiedDatesFileToSend(), f.Beside());

  // The program's folder cannot be written: the copy in the installation's folder holds the
  // list's dates and the new ones; the log says so once.
  const QString unwritableBeside = QStringLiteral("%1/file/bin/Modified_Date.txt").arg(f.Folder.Path());
  f.ProgramFolderUnwritable();
  ASSERT_TRUE(AppendModifiedDate(EncodeDate(2026, 2, 4)));
  ASSERT_TRUE(AppendModifiedDate(EncodeDate(2026, 2, 4)));
  EXPECT_EQ(f.Lines(f.Copy()), (QStringList{QStringLiteral("2026/02/04"), QStringLiteral("2026/02/04")}));
  EXPECT_EQ(f.LogLines(), 1);
  EXPECT_EQ(ModifiedDatesFileToSend(), f.Copy());
  EXPECT_FALSE(QFile::exists(unwritableBeside));

  // Writable again: the copy's dates join the list beside the program and the copy goes.
  f.ProgramFolderWritable();
  ASSERT_TRUE(AppendModifiedDate(EncodeDate(2026, 2, 5)));
  EXPECT_EQ(f.Lines(f.Beside()), (QStringList{QStringLiteral("2026/02/03"), QStringLiteral("2026/02/04"),
                                              QStringLiteral("2026/02/04"), QStringLiteral("2026/02/05")}));
  EXPECT_EQ(f.Lines(f.Copy()), none);
  EXPECT_EQ(f.LogLines(), 1);
}

// A copy made while the program's folder could not be written starts with the dates the
// list beside the program had: it is not added twice. A list of an earlier version in the
// installation's folder is added whole, also when it is only packed for sending.
TEST(ModifiedDates, ACopyIsMovedBesideTheProgramWithEveryDateOnce) {
  ModifiedDatesInstallation f;
  WriteBytes(f.Beside(), "2026/01/10\r\n2026/01/11\r\n");
  WriteBytes(f.Copy(), "2026/01/10\r\n2026/01/11\r\n2026/01/20\r\n");
  ASSERT_TRUE(AppendModifiedDate(EncodeDate(2026, 1, 21)));
  EXPECT_EQ(f.Lines(f.Beside()), (QStringList{QStringLiteral("2026/01/10"), QStringLiteral("2026/01/11"),
                                              QStringLiteral("2026/01/20"), QStringLiteral("2026/01/21")}));
  EXPECT_FALSE(QFile::exists(f.Copy()));

  WriteBytes(f.Copy(), "2025/12/01\r\n");
  EXPECT_EQ(ModifiedDatesFileToSend(), f.Beside());
  EXPECT_EQ(f.Lines(f.Beside()).size(), 5);
  EXPECT_EQ(f.Lines(f.Beside()).last(), QStringLiteral("2025/12/01"));
  EXPECT_FALSE(QFile::exists(f.Copy()));
}

// A program folder the user may read but not write, with the list beside the program and a
// copy an earlier version kept: the list to send is the copy made to hold every date, a new
// date goes into it, the list beside the program stays as it was, and the log says so once.
void ReadOnlyProgramFolderRun(const QString& root) {
  ModifiedDatesInstallation f(root);
  EXPECT_EQ(ModifiedDatesFileToSend(), f.Copy());
  EXPECT_EQ(f.Lines(f.Copy()), (QStringList{QStringLiteral("2026/01/10"), QStringLiteral("2025/12/01")}));
  ASSERT_TRUE(AppendModifiedDate(EncodeDate(2026, 1, 11)));
  EXPECT_EQ(f.Lines(f.Copy()).last(), QStringLiteral("2026/01/11"));
  EXPECT_EQ(f.Lines(f.Beside()), QStringList{QStringLiteral("2026/01/10")});
  EXPECT_EQ(f.LogLines(), 0) << "the copy was there already";
}

TEST(ModifiedDatesChild, DISABLED_ReadOnlyProgramFolder) {
  const QString root = qEnvironmentVariable("VESMAR_DATES_CHILD_ROOT");
  ASSERT_FALSE(root.isEmpty());
  ReadOnlyProgramFolderRun(root);
}

TEST(ModifiedDates, AProgramFolderThatCannotBeWrittenSendsTheCopyWithEveryDate) {
  TempFolder root;
  const QString salon = root.File(QStringLiteral("salon")), program = root.File(QStringLiteral("bin"));
  vesmar::test::WriteInstallation(salon, QStringLiteral("[General]\nCompanyName=Salon\n"));
  QDir().mkpath(program);
  WriteBytes(program + QStringLiteral("/Modified_Date.txt"), "2026/01/10\r\n");
  WriteBytes(salon + QStringLiteral("/Modified_Date.txt"), "2025/12/01\r\n");
  const auto mode = [](const QString& path, mode_t m) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), m), 0); };
  mode(program, 0555);
  mode(program + QStringLiteral("/Modified_Date.txt"), 0444);
  if (::geteuid() != 0) {
    ReadOnlyProgramFolderRun(root.Path());
    mode(program, 0755);
    return;
  }
  // Root writes everywhere: the program runs as "nobody", whose salon folder is its own.
  mode(root.Path(), 0755);
  for (const QString& folder : {salon, salon + QStringLiteral("/Logs"), salon + QStringLiteral("/Database"),
                                salon + QStringLiteral("/Database/Locks")})
    mode(folder, 0777);
  for (const QString& file : {salon + QStringLiteral("/Vesmar_J.ini"), salon + QStringLiteral("/Modified_Date.txt")})
    mode(file, 0666);
  const QString unavailable = SecondUserUnavailable({QCoreApplication::applicationFilePath(), root.Path()});
  if (!unavailable.isEmpty()) GTEST_SKIP() << unavailable.toStdString();
  const ProcessResult p = RunAsSecondUser(
      QCoreApplication::applicationFilePath(),
      {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=ModifiedDatesChild.*")},
      {QStringLiteral("VESMAR_DATES_CHILD_ROOT=") + root.Path()});
  EXPECT_EQ(p.ExitCode, 0) << p.Out.toStdString() << p.Err.toStdString();
  EXPECT_EQ(ReadBytes(program + QStringLiteral("/Modified_Date.txt")), QByteArray("2026/01/10\r\n"));
  mode(program, 0755);
}

// A copy that holds exactly the list beside the program (no date added since) is not added twice.
TEST(ModifiedDates, ACopyEqualToTheListIsNotAddedTwice) {
  ModifiedDatesInstallation f;
  WriteBytes(f.Beside(), "2026/01/10\r\n2026/01/11\r\n");
  WriteBytes(f.Copy(), "2026/01/10\r\n2026/01/11\r\n");
  EXPECT_EQ(ModifiedDatesFileToSend(), f.Beside());
  EXPECT_EQ(f.Lines(f.Beside()), (QStringList{QStringLiteral("2026/01/10"), QStringLiteral("2026/01/11")}));
}

}  // namespace
