// The options hub: which buttons show by the settings and roles, the commands of parts not
// built yet, the gate and backup before the destructive commands, and the repair and menu
// conversion handing over to their programs without the closing steps.

#include "shell/options/FormOption.h"

#include "OptionFolder.h"
#include "platform/db/TableFile.h"
#include "shell/services/CheckOnline.h"
#include "shell/services/CompanionPrograms.h"
#include "ui/controls/XvSecureUtils.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// Each test keeps its TOptionFolder as a local and creates it before Make, so the page is built on
// that folder's settings. The folder is gone again when TearDown deletes the page.
class OptionHub : public ::testing::Test {
 protected:
  // UpdateStarted is global and outlives a test. Clearing it at both ends keeps a test that hands
  // over to another program from changing what the next one sees.
  void SetUp() override { UpdateStarted = false; }
  void TearDown() override {
    // The page has no parent, so the fixture owns it. A test that stopped before Make leaves a
    // null pointer here, which delete accepts.
    delete Page;
    UpdateStarted = false;
  }
  // Call it once per test: a second call would overwrite Page and lose the first one.
  TFormOption* Make() {
    Page = new TFormOption;
    Page->Init();
    // Counts the requests to quit instead of ending the test program.
    Page->OnQuitProgram = [this] { ++Quits; };
    Page->UpdatePage();
    return Page;
  }
  // Reads the button's own hidden flag. isVisible would also be false for a shown button as long
  // as the page itself is not on screen.
  bool Shown(const char* name) const { return !Page->Button(QString::fromLatin1(name))->isHidden(); }
  // The names of the table files of the one backup folder.
  QStringList BackupFiles() const {
    const QDir backup(QDir(Environment->DatabaseDir).filePath(QStringLiteral("Backup")));
    const QStringList folders = backup.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // No folder and two folders both give an empty list, so finding a name in the result also
    // proves that exactly one backup was made.
    if (folders.size() != 1) return {};
    QStringList names;
    for (const QString& file : TTableFile::List(backup.filePath(folders.first()), QStringLiteral("*")))
      names << QFileInfo(file).fileName();
    return names;
  }

  TFormOption* Page = nullptr;
  int Quits = 0;
};

TEST_F(OptionHub, ButtonsFollowTheSettingsAndRoles) {
  TOptionFolder folder;
  Make();
  for (const char* name : {"ButtonDeletedSlipList", "ButtonCostRate", "ButtonRegisterFingerPrint",
                           "ButtonMarzelItemImport", "XvButton2"})
    EXPECT_FALSE(Shown(name)) << name;
  EXPECT_FALSE(Page->Button(QStringLiteral("ButtonSupport"))->isEnabled()) << "no support program";

  // The settings change under a page that is already built, and RefreshPage has to carry them to
  // the buttons.
  Environment->Slip.EnabledDeletedListExport = true;
  Environment->ShopDailyTotal.ShowMaterialCost = true;
  Environment->FingerAuth.Enabled = true;
  Environment->ApplicationKinds.Include(akMarzel);
  Environment->Support.SupportExe = QStringLiteral("support.exe");
  folder.Recorder(QStringLiteral("support"));
  Page->RefreshPage();
  for (const char* name : {"ButtonDeletedSlipList", "ButtonCostRate", "ButtonRegisterFingerPrint",
                           "ButtonMarzelItemImport"})
    EXPECT_TRUE(Shown(name)) << name;
  EXPECT_FALSE(Shown("XvButton2")) << "the aggregation export is never offered";
  EXPECT_TRUE(Page->Button(QStringLiteral("ButtonSupport"))->isEnabled());
}

TEST_F(OptionHub, CommandsOfOtherPartsStayOffUntilConnected) {
  TOptionFolder folder;
  SetOptionCommand(QStringLiteral("ButtonForTaxChange"), {});  // whatever a start earlier in this program connected
  Make();
  TXvButton* cost = Page->Button(QStringLiteral("ButtonForTaxChange"));
  EXPECT_FALSE(cost->isEnabled());
  EXPECT_TRUE(ControlHint(cost).contains(QStringLiteral("消費税対応の画面が組み込まれるまで使用できません")));
  int runs = 0;
  // The command is connected while the page is open: the button must follow at once, without
  // RefreshPage.
  SetOptionCommand(QStringLiteral("ButtonForTaxChange"), [&] { ++runs; });
  EXPECT_TRUE(cost->isEnabled());
  Page->ButtonClick(QStringLiteral("ButtonForTaxChange"));
  EXPECT_EQ(runs, 1);
  // The lambda refers to the local runs, so it must be disconnected before the test returns; the
  // connection itself would outlive the page.
  SetOptionCommand(QStringLiteral("ButtonForTaxChange"), {});
  EXPECT_FALSE(cost->isEnabled());
}

TEST_F(OptionHub, ReceiptButtonWithoutAPageLayoutHasNothingToSet) {
  TOptionFolder folder;
  Make();
  Environment->Slip.ReceiptType = 0;
  // Answers are queued before the click, because the message opens and closes inside ButtonClick.
  folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->ButtonClick(QStringLiteral("ButtonReceiptForDorvel"));
  EXPECT_EQ(folder.Dialogs.Last().Text, QStringLiteral("設定はありません"));
}

TEST_F(OptionHub, RepairBacksUpStartsTheProgramAndQuitsAtOnce) {
  TOptionFolder folder(QStringLiteral("[Database]\nDataShared=1\n"));
  folder.Recorder(QStringLiteral("ZUVodaz"));
  // Puts data in the Shop table, whose file the backup is checked for below.
  folder.Session().ExecNative(QStringLiteral("INSERT INTO Shop (ShopID) VALUES (1)"));
  Make();
  folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
  Page->ButtonClick(QStringLiteral("ButtonTableRebuild"));
  EXPECT_TRUE(folder.Dialogs.Last().Text.startsWith(QStringLiteral("データ修復を実行する場合は")));
  // The whole argument list is compared, order included. ProgramDir() ends with a separator, so
  // the file name is simply appended.
  EXPECT_EQ(folder.Recorded(QStringLiteral("ZUVodaz")),
            QStringList({folder.ProgramDir() + QStringLiteral("rebuild.txt"),
                         TCompanionPrograms::FromEnvironment().ExecutablePath, QStringLiteral("/C")}));
  EXPECT_TRUE(UpdateStarted) << "the closing steps are skipped";
  EXPECT_EQ(Quits, 1);
  EXPECT_TRUE(BackupFiles().contains(QStringLiteral("Shop.db"))) << BackupFiles().join(u' ').toStdString();
}

// Repair ends the program, so it asks on an unshared folder too; a repair or conversion
// program that is not installed is said, and the program keeps running with nothing backed up.
TEST_F(OptionHub, RepairAsksFirstAndAMissingProgramKeepsTheProgramRunning) {
  // Three rounds on one page: Cancel, Yes without the program, Yes with it. Quits adds up over
  // them, so the 1 at the end also shows that the first two rounds asked for no quit.
  TOptionFolder folder;
  Make();
  folder.Dialogs.Push(TDialogAnswer::Message(mrCancel));
  Page->ButtonClick(QStringLiteral("ButtonTableRebuild"));
  ASSERT_EQ(folder.Dialogs.Log().size(), 1);
  EXPECT_TRUE(folder.Dialogs.Last().Text.contains(QStringLiteral("データ修復を実行してよろしいですか？")));
  EXPECT_EQ(Quits, 0);

  folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
  // Answers the error message that follows the Yes.
  folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->ButtonClick(QStringLiteral("ButtonTableRebuild"));
  EXPECT_EQ(folder.Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_TRUE(folder.Dialogs.Last().Text.contains(QStringLiteral("ZUVodaz.exe"))) << folder.Dialogs.Last().Text.toStdString();
  EXPECT_FALSE(UpdateStarted);
  EXPECT_EQ(Quits, 0);
  // The missing program is noticed before the backup starts, not after.
  EXPECT_TRUE(BackupFiles().isEmpty());

  folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
  folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->ButtonClick(QStringLiteral("ButtonMenuConvert"));
  EXPECT_TRUE(folder.Dialogs.Last().Text.contains(QStringLiteral("mn_0404.exe")));
  EXPECT_EQ(Quits, 0);

  // The program turns up while the page is open, so its presence has to be looked up at each
  // click.
  folder.Recorder(QStringLiteral("ZUVodaz"));
  folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
  Page->ButtonClick(QStringLiteral("ButtonTableRebuild"));
  // Only the start matters here; value(0) gives an empty string when a started program recorded no
  // arguments.
  EXPECT_NE(folder.Recorded(QStringLiteral("ZUVodaz")).value(0), QStringLiteral("<not started>"));
  EXPECT_TRUE(UpdateStarted);
  EXPECT_EQ(Quits, 1);
}

TEST_F(OptionHub, MenuConversionAsksTwiceAndHandsTheHostOver) {
  TOptionFolder folder(QStringLiteral("[Database]\nDataShared=1\n"));
  folder.Recorder(QStringLiteral("mn_0404"));
  Make();
  // Cancel at the first question, the warning, ends the command.
  folder.Dialogs.Push(TDialogAnswer::Message(mrCancel));
  Page->ButtonClick(QStringLiteral("ButtonMenuConvert"));
  EXPECT_EQ(folder.Dialogs.Last().Type, TMsgDlgType::mtWarning);
  EXPECT_FALSE(UpdateStarted);
  // The first Yes answers the warning, the second the question about the shared data folder.
  folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
  folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
  Page->ButtonClick(QStringLiteral("ButtonMenuConvert"));
  EXPECT_TRUE(folder.Dialogs.Last().Text.startsWith(QStringLiteral("データ変換を実行する場合は")));
  EXPECT_EQ(folder.Recorded(QStringLiteral("mn_0404")),
            QStringList({QStringLiteral("/HOST=") + TCompanionPrograms::FromEnvironment().ExecutablePath}));
  EXPECT_TRUE(UpdateStarted);
  EXPECT_EQ(Quits, 1);
  EXPECT_TRUE(BackupFiles().contains(QStringLiteral("Menu_T.db")));
  EXPECT_FALSE(BackupFiles().contains(QStringLiteral("Shop.db"))) << "only the menu tables";
}

TEST_F(OptionHub, DestructiveCommandsNeedTheAdminRoleOrTheAccessPassword) {
  // Without the admin role, and with no access restriction set yet, there is no password that
  // could open the gate.
  TOptionFolder folder(QString(), /*admin=*/false);
  folder.Recorder(QStringLiteral("ZUVodaz"));
  Make();
  // Neither the role nor a restriction password: refused.
  folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->ButtonClick(QStringLiteral("ButtonTableRebuild"));
  EXPECT_EQ(folder.Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_FALSE(UpdateStarted);
  // With the restriction on, its password lets the lock clearing ask.
  Environment->AccessControl.Enabled = true;
  // The setting holds the hash, while the form below is given the plain text.
  Environment->AccessControl.HashedPassword = HashPasswordText(QStringLiteral("kanri"));
  folder.Dialogs.Push(TDialogAnswer::Form(mrOk, {{QStringLiteral("EditPassword"), QStringLiteral("kanri")}}));
  // Cancel at the lock question itself: reaching that question is the proof that the password was
  // accepted.
  folder.Dialogs.Push(TDialogAnswer::Message(mrCancel));
  Page->ButtonClick(QStringLiteral("ButtonClearLock"));
  EXPECT_EQ(folder.Dialogs.Last().Text, QStringLiteral("ロックファイルを初期化します。よろしいですか？"));
  EXPECT_EQ(Quits, 0);
}

TEST_F(OptionHub, ClearingLocksEmptiesTheLockFileOnYes) {
  TOptionFolder folder;
  Make();
  const QString locks = QDir(Environment->LockFileDir).filePath(QStringLiteral("Locks.ini"));
  // Each TIniFile here lives for one statement, so the read after the click starts from a new
  // object and not from values kept in this one.
  TIniFile(locks).WriteString(QStringLiteral("Slip"), QStringLiteral("1_5"), QStringLiteral("1"));
  folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
  Page->ButtonClick(QStringLiteral("ButtonClearLock"));
  // "gone" is the default for a missing key; an entry that survived would give "1".
  EXPECT_EQ(TIniFile(locks).ReadString(QStringLiteral("Slip"), QStringLiteral("1_5"), QStringLiteral("gone")),
            QStringLiteral("gone"));
}

}  // namespace
