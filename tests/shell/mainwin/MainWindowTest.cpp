// The main window on a temporary program and data folder: which command buttons each role
// gets and how they stack, the start switches, the status bar, the clock, the self-update
// copy, caller numbers through the copy-data channel and the shut-down sequence with
// scripted answers.

#include "shell/start/FormVesmarMain.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateUtils.h"
#include "platform/sys/XvWTSUtils.h"
#include "shell/services/CheckOnline.h"
#include "shell/services/CopyDataChannel.h"
#include "shell/start/CustomizeMainButtonDlg.h"
#include "shell/start/FormSplash.h"
#include "shell/start/VesmarStart.h"
#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <future>
#include <memory>

#include <gtest/gtest.h>

namespace {

using vesmar::test::FixedClock;
using vesmar::test::ReadBytes;
using vesmar::test::RunProgram;
using vesmar::test::TempFolder;
using vesmar::test::WriteBytes;

QString U(const char* text) { return QString::fromUtf8(text); }

QStringList ShownButtons(const TFormVesmarMain& main) {
  QStringList names;
  for (TXvButton* b : main.CommandButtons())
    if (!b->isHidden()) names << b->objectName();
  return names;
}

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    WTSInfo().RemoteSession = false;
    UpdateStarted = false;
    QDir dir(Folder.Path());
    for (const char* sub : {"Program", "Data", "Logs", "Temp"}) dir.mkpath(QString::fromLatin1(sub));
  }
  // Writes the INI (the folders plus extra lines) and loads the settings.
  void Load(const QString& extra = QString()) {
    const QString ini =
        QStringLiteral(
            "[Database]\r\nDatabaseDir=%1/Data\r\nLockFileDir=%1/Data/Locks\r\nTempDir=%1/Temp\r\n"
            "LabelDir=%1/Labels\r\nLogDir=%1/Logs\r\nPhotoDir=%1/Photo\r\n[GVXRanking]\r\nEnabled=0\r\n")
            .arg(Folder.Path()) +
        extra;
    WriteBytes(IniFile(), ToCp932(ini));
    InitializeEnvironments(NormalizeCommandLine({QStringLiteral("-ini=") + IniFile()}), ProgramDir());
    TDModuleCustom::SetDataFolderSettingsProvider([] {
      return TDataFolderSettings{Environment->DatabaseDir, Environment->DataShared};
    });
  }
  TFormVesmarMain& Make(const QStringList& commandLine = {}) {
    Main = std::make_unique<TFormVesmarMain>();
    Main->CommandLine = commandLine;
    Main->Init();
    return *Main;
  }
  void TearDown() override {
    Main.reset();
    FreeSplash();
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
    UpdateStarted = false;
  }
  QString IniFile() const { return Folder.File(QStringLiteral("Vesmar.ini")); }
  QString ProgramDir() const { return Folder.File(QStringLiteral("Program")); }
  QString Crudini(const QString& file, const char* section, const char* key) {
    const auto r =
        RunProgram(QStringLiteral("crudini"),
                   {QStringLiteral("--get"), file, QString::fromLatin1(section), QString::fromLatin1(key)});
    return QString::fromUtf8(r.Out).trimmed();
  }
  // A companion program that records its arguments in <name>.args.
  void FakeProgram(const char* name) {
    const QString path = QDir(ProgramDir()).filePath(QString::fromLatin1(name));
    WriteBytes(path, QByteArray("#!/bin/sh\necho \"$@\" > \"$0.args\"\n"));
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
  }

  TempFolder Folder;
  std::unique_ptr<TFormVesmarMain> Main;
};

TEST_F(MainWindow, RolesDecideTheButtonsAndTheirTags) {
  const QStringList all = {
      "ButtonToday",        "ButtonFront",    "ButtonPosReg", "ButtonSlipList",  "ButtonSlipListForPosReg",
      "ButtonCustomerList", "ButtonAnalyze",  "ButtonSalary", "ButtonDataAdmin", "ButtonCommunicate",
      "ButtonOriginal",     "ButtonApOption", "ButtonExit"};
  struct Row {
    const char* name;
    QList<int> roles;
    bool customerList;
    QStringList hidden;
  } rows[] = {
      {"head office", {}, true, {"ButtonFront", "ButtonPosReg", "ButtonSlipListForPosReg", "ButtonSalary"}},
      {"front desk", {akFront}, true, {"ButtonPosReg", "ButtonSlipListForPosReg", "ButtonSalary"}},
      {"goods register",
       {akGoodsStore},
       true,
       {"ButtonFront", "ButtonSlipList", "ButtonSalary", "ButtonOriginal"}},
      {"salary, no customer list",
       {akSalary},
       false,
       {"ButtonFront", "ButtonPosReg", "ButtonSlipListForPosReg", "ButtonCustomerList"}},
      {"every role", {akFront, akGoodsStore, akSalary, akAdmin}, true, {"ButtonSlipList", "ButtonOriginal"}},
  };
  Load();
  for (const Row& r : rows) {
    Environment->ApplicationKinds = TIntSet();
    for (int role : r.roles) Environment->ApplicationKinds.Include(role);
    Environment->CustomerList.Enabled = r.customerList;
    TFormVesmarMain& main = Make();
    QStringList expected;
    for (const QString& n : all)
      if (!r.hidden.contains(n)) expected << n;
    EXPECT_EQ(ShownButtons(main), expected) << r.name;
    for (TXvButton* b : main.CommandButtons())
      EXPECT_EQ(b->Tag, b->isHidden() ? 0 : 1) << r.name << " " << b->objectName().toStdString();
    // No page of another part is connected here: only the today page and the exit work.
    for (TXvButton* b : main.CommandButtons())
      EXPECT_EQ(b->isEnabled(), b == main.ButtonToday || b == main.ButtonExit)
          << r.name << " " << b->objectName().toStdString();
    Main.reset();
  }
}

TEST_F(MainWindow, MainButtonsHideAndTheRestCloseUp) {
  Load(
      QStringLiteral("[MainButtons]\r\nButtonSlipList=0\r\nButtonAnalyze=0\r\nButtonSalary=1\r\n"
                     "[Front]\r\nShowReserve=0\r\n"));
  Environment->ApplicationKinds = TIntSet{akFront};
  TFormVesmarMain& main = Make();
  // ButtonSalary has tag 0 (no salary role): [MainButtons] cannot bring it in.
  EXPECT_EQ(ShownButtons(main),
            (QStringList{"ButtonToday", "ButtonFront", "ButtonCustomerList", "ButtonDataAdmin",
                         "ButtonCommunicate", "ButtonOriginal", "ButtonApOption", "ButtonExit"}));
  EXPECT_EQ(main.ButtonFront->Caption(), U("受付"));
  std::vector<TXvButton*> shown;
  for (TXvButton* b : main.CommandButtons())
    if (!b->isHidden()) shown.push_back(b);
  for (size_t i = 1; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i]->y(), shown[i - 1]->y() + shown[i - 1]->height() + 6)
        << shown[i]->objectName().toStdString();
    EXPECT_GT(HelpContextOf(shown[i]), HelpContextOf(shown[i - 1]));
  }
  for (TXvButton* b : shown) EXPECT_EQ(b->x(), (main.SCBox->width() - b->width()) / 2);
  EXPECT_EQ(main.ButtonToday->y(), 8);

  // The customising dialog: switch the customer button off, the analysis one on again.
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& dlg) {
    dlg.findChild<QCheckBox*>(QStringLiteral("CheckButtonCustomerList"))->setChecked(false);
    dlg.findChild<QCheckBox*>(QStringLiteral("CheckButtonAnalyze"))->setChecked(true);
    EXPECT_EQ(dlg.findChild<QCheckBox*>(QStringLiteral("CheckButtonSalary")), nullptr);
    return static_cast<int>(mrOk);
  }));
  ASSERT_TRUE(main.CustomizeMainButtons());
  EXPECT_EQ(Crudini(IniFile(), "MainButtons", "ButtonCustomerList"), QStringLiteral("0"));
  EXPECT_EQ(Crudini(IniFile(), "MainButtons", "ButtonAnalyze"), QStringLiteral("1"));
  EXPECT_TRUE(main.ButtonCustomerList->isHidden());
  EXPECT_FALSE(main.ButtonAnalyze->isHidden());
  EXPECT_EQ(main.ButtonAnalyze->y(), main.ButtonFront->y() + main.ButtonFront->height() + 6);
}

TEST_F(MainWindow, SalarySwitchOpensTheSalaryMenuOnlyWithTheRole) {
  struct Row {
    const char* name;
    QStringList args;
    bool salaryRole;
    bool salaryOpened;
  } rows[] = {
      {"/Salary with role", {QStringLiteral("/Salary")}, true, true},
      {"-salary with role", {QStringLiteral("-salary")}, true, true},
      {"no switch", {}, true, false},
      {"/Salary without role", {QStringLiteral("/Salary")}, false, false},
  };
  Load();
  for (const Row& r : rows) {
    Environment->ApplicationKinds = r.salaryRole ? TIntSet{akSalary} : TIntSet();
    TFormVesmarMain& main = Make(r.args);
    int salary = 0, today = 0;
    main.SetPageOpener(QStringLiteral("ButtonSalary"), [&] { ++salary; });
    main.SetPageOpener(QStringLiteral("ButtonToday"), [&] { ++today; });
    EXPECT_TRUE(main.ButtonSalary->isEnabled());
    main.FormShow();
    EXPECT_EQ(salary, r.salaryOpened ? 1 : 0) << r.name;
    EXPECT_EQ(today, r.salaryOpened ? 0 : 1) << r.name;
    Main.reset();
  }
}

TEST_F(MainWindow, OffLineSwitchAndStatusBar) {
  Load(QStringLiteral("[Database]\r\nDataShared=1\r\n"));
  {
    TFormVesmarMain& main = Make({QStringLiteral("/OffLine")});
    ASSERT_NE(main.Online, nullptr);
    EXPECT_TRUE(main.Online->Settings.DisabledOnlineMode);
    EXPECT_TRUE(Environment->Communicate.DisabledOnlineMode);
    EXPECT_FALSE(main.Online->Online());
    EXPECT_EQ(main.StatusHint(1), U("オフライン"));
    EXPECT_EQ(main.SBarPanel1->ImageIndex, 6);
    EXPECT_EQ(main.SBarPanel3->ImageIndex, -1);  // no support library
    main.UpdatePopupStatus();
    EXPECT_TRUE(main.popOffline->isChecked());
    EXPECT_FALSE(main.popOpenDatabaseDirWithTool->isEnabled());  // no Xv_Query in the folder
    EXPECT_FALSE(main.popVersion->isEnabled());
    EXPECT_FALSE(main.popDemo->isEnabled());
    // The INI file keeps its value.
    EXPECT_EQ(Crudini(IniFile(), "Communicate", "DisabledOnlineMode"), QString());
    Main.reset();
  }
  FakeProgram("Xv_Query");
  Environment->Communicate.DisabledOnlineMode = false;  // the switch held for that run only
  TFormVesmarMain& main = Make();
  EXPECT_FALSE(main.Online->Settings.DisabledOnlineMode);
  EXPECT_EQ(main.SBarPanel2->ImageIndex, Environment->DataShared ? 9 : 8);
  EXPECT_EQ(main.StatusHint(2),
            U("データ：") + Environment->DatabaseDir + (Environment->DataShared ? U("\n共有中") : QString()));
  main.UpdatePopupStatus();
  EXPECT_FALSE(main.popOffline->isChecked());
  EXPECT_TRUE(main.popOpenDatabaseDirWithTool->isEnabled());
  const QStringList entries = [&] {
    QStringList t;
    for (QAction* a : main.PopupStatus->actions()) t << a->text();
    return t;
  }();
  EXPECT_EQ(entries, (QStringList{U("オンラインの確認"), U("オフライン"), U("プログラムフォルダを開く"),
                                  U("データベースフォルダを開く"), U("データベースツールを起動"),
                                  U("設定ファイルを開く"), U("最新バージョンの確認..."),
                                  U("バージョン情報..."), U("デモデータ作成")}));
}

TEST_F(MainWindow, ClockCaptionAndCompanyName) {
  FixedClock clock(EncodeDate(2026, 12, 15) + (9 * 60 + 5) / 1440.0);
  EXPECT_EQ(TFormVesmarMain::ClockText(Now()), U("2026年12月15日(火) 09時05分"));
  Load(QStringLiteral("[General]\r\nCompanyName=サロン本社\r\n"));
  Environment->ApplicationKinds = TIntSet{akAdmin};
  WTSInfo().RemoteSession = true;
  TFormVesmarMain& main = Make();
  WTSInfo().RemoteSession = false;
  EXPECT_EQ(main.LabelClock->text(), U("2026年12月15日(火) 09時05分"));
  EXPECT_EQ(main.TimerClock->interval(), 5000);
  EXPECT_TRUE(main.TimerClock->isActive());
  EXPECT_TRUE(main.windowTitle().startsWith(U("VESMAR Ver."))) << main.windowTitle().toStdString();
  EXPECT_TRUE(main.windowTitle().endsWith(U(" （ターミナルモード）")));
  // Without the front-desk role the company name is shown and changed by a double-click.
  EXPECT_EQ(main.LabelStatus->text(), U("サロン本社"));
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::Input(U("新会社")));
  QTest::mouseDClick(main.LabelStatus, Qt::LeftButton);
  EXPECT_EQ(main.LabelStatus->text(), U("新会社"));
  EXPECT_EQ(FromCp932(ReadBytes(IniFile())).contains(U("CompanyName=新会社")), true);
}

TEST_F(MainWindow, SelfUpdateCopiesOnlyInsideTheFolders) {
  const QString src = Folder.File(QStringLiteral("Update"));
  QDir().mkpath(src);
  WriteBytes(src + QStringLiteral("/new.dat"), "new");
  WriteBytes(src + QStringLiteral("/list.txt"),
             "new.dat=Vesmar_Tp.dat\r\nnew.dat=../outside.dat\r\n../Vesmar.ini=stolen.ini\r\n");
  WriteBytes(QDir(ProgramDir()).filePath(QStringLiteral("Vesmar_Tp.dat")), "old");
  WriteBytes(QDir(ProgramDir()).filePath(QStringLiteral("update.ini")),
             ("[Self]\r\nEnabled=1\r\nListFile=" + src + "/list.txt\r\n").toUtf8());
  Load();
  Make();
  EXPECT_EQ(ReadBytes(QDir(ProgramDir()).filePath(QStringLiteral("Vesmar_Tp.dat"))), QByteArray("new"));
  EXPECT_FALSE(QFileInfo::exists(Folder.File(QStringLiteral("outside.dat"))));
  EXPECT_FALSE(QFileInfo::exists(QDir(ProgramDir()).filePath(QStringLiteral("stolen.ini"))));
  const QString update = QDir(ProgramDir()).filePath(QStringLiteral("update.ini"));
  EXPECT_EQ(Crudini(update, "Self", "Enabled"), QStringLiteral("0"));
  EXPECT_EQ(Crudini(update, "Self", "ListFile"), QString());
}

TEST_F(MainWindow, CallerNumbersReachTheHandOffAndOthersAreShown) {
  Load();
  TFormVesmarMain& main = Make();
  ASSERT_NE(main.CopyData, nullptr);
  ASSERT_TRUE(main.CopyData->IsListening());
  QStringList got;
  main.OnCallerNumber = [&](const QString& key, const QString& number) { got << key + u':' + number; };
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::Message(mrOk));
  const QString dir = Environment->ProgramDir;
  auto sent = std::async(std::launch::async, [dir] {
    return SendCallerNumber(dir, 7, QStringLiteral("0312345678")) &&
           SendCallerNumber(dir, 9, QStringLiteral("09011112222")) &&
           SendCopyData(dir, 0x8041, 7, QByteArray("x\0", 2));
  });
  QTRY_VERIFY_WITH_TIMEOUT(sent.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready, 10000);
  EXPECT_TRUE(sent.get());
  EXPECT_EQ(got, (QStringList{QStringLiteral("7:0312345678"), QStringLiteral("9:09011112222")}));
  ASSERT_EQ(dialogs.Log().size(), 1);
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("Received:32833"));
}

TEST_F(MainWindow, BackupReminderDays) {
  FixedClock clock(EncodeDate(2026, 12, 15) + 0.4);
  const TDateTime today = EncodeDate(2026, 12, 15);
  struct Row {
    const char* name;
    int confirmType;
    TDateTime lastBackup;
    bool asked;
  } rows[] = {
      {"30 days, midnight", 130, today - 30, true},
      {"31 days, any time", 130, today - 31 + 0.9, true},
      {"29 days 9 hours", 130, today - 30 + 15.0 / 24, false},
      {"never backed up", 130, 0, true},
      {"100: no reminder", 100, 0, false},
      {"0: no reminder", 0, 0, false},
  };
  Load();
  TFormVesmarMain& main = Make();
  int backups = 0;
  main.OnBackupFromReminder = [&] { ++backups; };
  TScriptedDialogs dialogs;
  dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << q.toStdString(); };
  for (const Row& r : rows) {
    Environment->Backup.ConfirmType = r.confirmType;
    Environment->Backup.LastBackupTime = r.lastBackup;
    if (r.asked) dialogs.Push(TDialogAnswer::Message(mrYes));
    const int before = static_cast<int>(dialogs.Log().size());
    main.RemindBackup();
    EXPECT_EQ(static_cast<int>(dialogs.Log().size()) - before, r.asked ? 1 : 0) << r.name;
    if (r.asked) {
      EXPECT_EQ(dialogs.Last().Text,
                U("前回のバックアップから30日以上経過しています。\r\nバックアップを行いますか？"
                  "\r\n\r\n（バックアップには時間がかかる場合があります）"))
          << r.name;
    }
  }
  EXPECT_EQ(backups, 3);
}

TEST_F(MainWindow, ShutDownCancelKeepsTheProgramOpen) {
  FixedClock clock(EncodeDate(2026, 12, 15) + 0.75);
  FakeProgram("zovuze");
  Load(
      QStringLiteral("[General]\r\nShowCloseDialog=1\r\n[Backup]\r\nConfirmType=130\r\n"
                     "[Receive]\r\nLastDate=2026/12/08\r\n"));
  const QString work = Folder.File(QStringLiteral("Temp/work.tmp"));
  WriteBytes(work, "x");
  TFormVesmarMain& main = Make();
  main.show();
  int backups = 0, closings = 0;
  main.OnBackupFromReminder = [&] { ++backups; };
  main.OnSetClosingTimeNow = [&] { ++closings; };
  TScriptedDialogs dialogs;
  dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << q.toStdString(); };

  // Backup question first (No), then Cancel: nothing else happens.
  dialogs.Push(TDialogAnswer::Message(mrNo));
  dialogs.Push(TDialogAnswer::Message(mrCancel));
  EXPECT_FALSE(main.close());
  EXPECT_TRUE(main.isVisible());
  ASSERT_EQ(dialogs.Log().size(), 2);
  EXPECT_TRUE(dialogs.Log()[0].Text.startsWith(U("前回のバックアップから")));
  EXPECT_TRUE(dialogs.Log()[1].Text.startsWith(U("VESMARを終了します。")));
  EXPECT_EQ(dialogs.Log()[1].Buttons, static_cast<TMsgDlgButtons>(mbYes | mbNo | mbCancel));
  EXPECT_TRUE(QFileInfo::exists(work));
  EXPECT_EQ(closings, 0);
  EXPECT_EQ(Crudini(IniFile(), "Receive", "LastDate"), QStringLiteral("2026/12/08"));
  EXPECT_TRUE(main.TimerClock->isActive());

  // Then Yes: the closing time, the clean-up, the weekly receive with "/A".
  dialogs.Push(TDialogAnswer::Message(mrNo));
  dialogs.Push(TDialogAnswer::Message(mrYes));
  EXPECT_TRUE(main.close());
  EXPECT_EQ(closings, 1);
  EXPECT_EQ(backups, 0);
  EXPECT_FALSE(QFileInfo::exists(work));
  EXPECT_TRUE(QFileInfo::exists(Folder.File(QStringLiteral("Logs/Cleanup_OnTerminate.log"))));
  EXPECT_EQ(Crudini(IniFile(), "Receive", "LastDate"), QStringLiteral("2026/12/15"));
  const QString args = QDir(ProgramDir()).filePath(QStringLiteral("zovuze.args"));
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(args) && !ReadBytes(args).isEmpty(), 10000);
  EXPECT_EQ(ReadBytes(args).trimmed(), QByteArray("/A"));
}

TEST_F(MainWindow, ShutDownReceiveRuleAndUpdateStarted) {
  FixedClock clock(EncodeDate(2026, 12, 15) + 0.75);
  struct Row {
    const char* name;
    const char* lastDate;
    bool updateStarted;
    bool received;
    bool cleaned;
  } rows[] = {
      {"six days", "2026/12/09", false, false, true},
      {"seven days", "2026/12/08", false, true, true},
      {"not a date", "15.12.2026", false, false, true},
      {"update started", "2026/12/15", true, false, false},
  };
  FakeProgram("zovuze");
  for (const Row& r : rows) {
    const QString args = QDir(ProgramDir()).filePath(QStringLiteral("zovuze.args"));
    QFile::remove(args);
    const QString work = Folder.File(QStringLiteral("Temp/work.tmp"));
    WriteBytes(work, "x");
    Load(QStringLiteral("[Receive]\r\nLastDate=") + QString::fromLatin1(r.lastDate) + QStringLiteral("\r\n"));
    TFormVesmarMain& main = Make();
    UpdateStarted = r.updateStarted;
    EXPECT_TRUE(main.close()) << r.name;
    EXPECT_EQ(!QFileInfo::exists(work), r.cleaned) << r.name;
    EXPECT_EQ(Crudini(IniFile(), "Receive", "LastDate"),
              r.received ? QStringLiteral("2026/12/15") : QString::fromLatin1(r.lastDate))
        << r.name;
    if (r.received) QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(args), 10000);
    Main.reset();
    QTest::qWait(r.received ? 0 : 200);
    EXPECT_EQ(QFileInfo::exists(args), r.received) << r.name;
    TearDown();
  }
}

}  // namespace
