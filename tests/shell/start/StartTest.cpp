// Program start inside the test process: the command-line switches, the splash steps on a
// real (empty) data folder, the barcode font from the program folder, and the handler of
// errors that no page caught.

#include "shell/start/FormSplash.h"
#include "platform/rtl/TextLiterals.h"
#include "shell/start/VesmarApplication.h"
#include "shell/start/VesmarStart.h"

#include "core/settings/PrintLabelEnvs.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbError.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Cp932.h"
#include "platform/sys/XvWTSUtils.h"
#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using vesmar::test::FixedClock;
using vesmar::test::ReadBytes;
using vesmar::test::TempFolder;
using vesmar::test::WriteBytes;


TEST(CommandLine, Switches) {
  struct Row {
    QStringList args;
    const char* name;
    bool found;
  } rows[] = {
      {{QStringLiteral("/Salary")}, "Salary", true},
      {{QStringLiteral("-salary")}, "Salary", true},
      {{QStringLiteral("/SALARY")}, "Salary", true},
      {{QStringLiteral("Salary")}, "Salary", false},
      {{QStringLiteral("/Salary2")}, "Salary", false},
      {{QStringLiteral("/INI=x.ini"), QStringLiteral("-offline")}, "OffLine", true},
      {{}, "OffLine", false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(FindCmdLineSwitch(r.args, U(r.name)), r.found)
        << r.args.join(u' ').toStdString() << " " << r.name;

  EXPECT_EQ(NormalizeCommandLine({QStringLiteral("-ini=/a/b.ini"), QStringLiteral("/Ini=c=d.ini"),
                                  QStringLiteral("/INIT=x"), QStringLiteral("Salary")}),
            (QStringList{QStringLiteral("/INI=/a/b.ini"), QStringLiteral("/INI=c=d.ini"),
                         QStringLiteral("/INIT=x"), QStringLiteral("Salary")}));
}

// A program folder with an INI that points every folder into the temporary folder.
class Start : public ::testing::Test {
 protected:
  void SetUp() override {
    WTSInfo().RemoteSession = false;
    QDir dir(Folder.Path());
    for (const char* sub : {"Program", "Data", "Logs"}) dir.mkpath(QString::fromLatin1(sub));
    const QString ini =
        QStringLiteral(
            "[Database]\r\nDatabaseDir=%1/Data\r\nLockFileDir=%1/Data/Locks\r\nTempDir=%1/Temp\r\n"
            "LabelDir=%1/Labels\r\nLogDir=%1/Logs\r\nPhotoDir=%1/Photo\r\n")
            .arg(Folder.Path());
    WriteBytes(IniFile(), ToCp932(ini));
    InitializeEnvironments(NormalizeCommandLine({QStringLiteral("-ini=") + IniFile()}),
                           Folder.File(QStringLiteral("Program")));
    TDModuleCustom::SetDataFolderSettingsProvider([] {
      return TDataFolderSettings{Environment->DatabaseDir, Environment->DataShared};
    });
  }
  void TearDown() override {
    FreeSplash();
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
  }
  QString IniFile() const { return Folder.File(QStringLiteral("Vesmar_J.ini")); }
  QString ErrorLogText() const {
    return FromCp932(ReadBytes(Folder.File(QStringLiteral("Logs/VESMAR_Error.log"))));
  }
  QString CheckLog() const { return Folder.File(QStringLiteral("Logs/Db_Check.log")); }
  TempFolder Folder;
};

TEST_F(Start, SplashRunsTheMaintenanceOncePerStartAndTheFontEveryTime) {
  // INI given as "-ini=": the settings came from the temporary file.
  EXPECT_EQ(Environment->EnvironmentFileName, QFileInfo(IniFile()).canonicalFilePath());
  FixedClock clock(EncodeDateTime(2024, 5, 1, 10, 20, 30, 0));
  FormSplash = new TFormSplash();
  EXPECT_EQ(FormSplash->LabelProgramName->text(), U("ＶＥＳＭＡＲ"));
  EXPECT_TRUE(FormSplash->LabelProgram->text().startsWith(QStringLiteral("Ver.")));
  EXPECT_TRUE(FormSplash->LabelTerminal->isHidden());
  EXPECT_EQ(FormSplash->size(), QSize(530, 352));
  FormSplash->show();

  FormSplash->FormActivate();
  EXPECT_TRUE(FormSplash->MaintenanceDone());
  EXPECT_TRUE(QFile::exists(CheckLog())) << "the maintenance ran on the data folder";
  EXPECT_GT(FormSplash->MaintenanceLog()->Count(), 0);
  EXPECT_TRUE(
      QFile::exists(Folder.File(QStringLiteral("Data/") + QLatin1String(TDbSession::DatabaseFileName))));
  EXPECT_EQ(FormSplash->LabelMsg->text(), U("アプリケーションを起動しています…"));

  // No "PBbarcd.TTF" in the program folder and no label printing with it: no barcode
  // font, and nothing in the error log.
  EXPECT_TRUE(Environment->BarcodeFontName.isEmpty());
  EXPECT_EQ(ErrorLogText(), QString());
  // A label layout that prints its barcode with the font: one note, once per run.
  Environment->DefaultPrintLabelEnv->PrintBarcode = true;
  InstallBarcodeFont();
  InstallBarcodeFont();
  EXPECT_EQ(ErrorLogText(), U("2024/05/01 10:20:30 [注意] フォントのインストールに失敗しました[PBbarcd.TTF] "
                              "(ラベルのバーコードはフォントを使わずに印刷します)\r\n"));

  // A second activation: the font is installed again, the maintenance is not run again.
  QFile::remove(CheckLog());
  ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                          Folder.File(QStringLiteral("Program/PBbarcd.TTF"))));
  FormSplash->FormActivate();
  EXPECT_FALSE(QFile::exists(CheckLog()));
  EXPECT_FALSE(FormSplash->LabelMsg->isVisible()) << "no change in this activation";
  EXPECT_EQ(Environment->BarcodeFontName, QStringLiteral("PB Barcode"));
  EXPECT_EQ(Environment->BarcodeFont->family(), QStringLiteral("PB Barcode"));
  EXPECT_EQ(ErrorLogText().count(u'\n'), 1) << "no second error line";

  FreeSplash();
  EXPECT_EQ(FormSplash, nullptr);
  FreeSplash();  // twice is harmless
}

// A postal import killed half-way leaves its work table in the shared database: the next
// start's splash drops it, the rest of the database as it was.
TEST_F(Start, TheNextStartDropsTheWorkTableOfAKilledPostalImport) {
  FormSplash = new TFormSplash();
  FormSplash->show();
  FormSplash->FormActivate();  // the first start makes the database
  FreeSplash();
  {
    auto s = TDbSession::ForFolder(Environment->DatabaseDir);
    s->ExecNative(QStringLiteral("CREATE TABLE \"P_No_Import\" (\"PostNo\" TEXT)"));
    s->ExecNative(QStringLiteral("INSERT INTO \"P_No_Import\" VALUES ('1000001'), ('1000002')"));
    s->SchemaChanged();
    ASSERT_TRUE(s->TableExists(QStringLiteral("P_No_Import")));
  }
  FormSplash = new TFormSplash();
  FormSplash->show();
  FormSplash->FormActivate();
  EXPECT_TRUE(FormSplash->MaintenanceDone());
  auto s = TDbSession::ForFolder(Environment->DatabaseDir);
  EXPECT_FALSE(s->TableExists(QStringLiteral("P_No_Import")));
  EXPECT_TRUE(s->TableExists(QStringLiteral("Customer")));
}

TEST_F(Start, UnhandledErrorIsLoggedAndShown) {
  FixedClock clock(EncodeDateTime(2024, 5, 1, 10, 20, 30, 0));
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::Message(mrOk));
  HandleApplicationException(EInOutError(U("ファイル「a.db」を読み込めません")));
  ASSERT_EQ(dialogs.Log().size(), 1);
  EXPECT_EQ(dialogs.Last().Text, U("ファイル「a.db」を読み込めません"));
  EXPECT_EQ(dialogs.Last().Type, TMsgDlgType::mtError);

  // A silent stop is neither logged nor shown; an error outside the program's own
  // classes still is.
  HandleApplicationException(EAbort(QString()));
  dialogs.Push(TDialogAnswer::Message(mrOk));
  DispatchApplicationException(std::runtime_error("disk full"));
  EXPECT_EQ(dialogs.Log().size(), 2);
  EXPECT_EQ(ErrorLogText(), U("2024/05/01 10:20:30 [EInOutError] ファイル「a.db」を読み込めません\r\n"
                              "2024/05/01 10:20:30 [std::runtime_error] disk full\r\n"));

  // A data-layer error: the dialog has the Japanese message, the log its engine detail too.
  dialogs.Push(TDialogAnswer::Message(mrOk));
  HandleApplicationException(EDatabaseError(U("データベースは他のパソコンで使用中です。"), TDbErrorKind::Locked, 5,
                                            U("database is locked (5)\nINSERT INTO x")));
  EXPECT_EQ(dialogs.Last().Text, U("データベースは他のパソコンで使用中です。"));
  EXPECT_TRUE(ErrorLogText().endsWith(
      U("[EDatabaseError] データベースは他のパソコンで使用中です。 [database is locked (5) INSERT INTO x]\r\n")))
      << ErrorLogText().toStdString();
}

TEST_F(Start, ErrorHandlerNeverRaisesWhenNoDialogCanBeShown) {
  TScriptedDialogs dialogs;  // no answer: the dialog service raises
  dialogs.OnUnscripted = [](const QString&) {};
  EXPECT_NO_THROW(DispatchApplicationException(EConvertError(U("数値ではありません"))));
  EXPECT_TRUE(ErrorLogText().contains(U("[EConvertError] 数値ではありません")));
}

}  // namespace
