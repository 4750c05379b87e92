// The main window on a temporary program and data folder: which command buttons each role
// gets and how they stack, the start switches, the status bar, the clock, the self-update
// copy, caller numbers through the copy-data channel and the shut-down sequence with
// scripted answers.

#include "shell/start/FormVesmarMain.h"
#include "cards/panel/VesmarFrameCardSystemIntf.h"
#include "core/model/CustomerClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "customers/frames/VesmarCustomerFrame.h"
#include "frontdesk/front/FormFront.h"
#include "frontdesk/info/VesmarCustomerInfoFrame.h"
#include "frontdesk/today/VesmarTodayOfficeFm.h"
#include "platform/rtl/TextLiterals.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "database/DModuleNew.h"
#include "database/aggregation/MarzelImportItem.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateUtils.h"
#include "platform/sys/XvWTSUtils.h"
#include "shell/options/FormOption.h"
#include "shell/services/CheckOnline.h"
#include "platform/sys/CopyDataChannel.h"
#include "shell/start/CustomizeMainButtonDlg.h"
#include "shell/start/FormSplash.h"
#include "shell/start/VesmarStart.h"
#include "support/MasterTables.h"
#include "support/StatusServer.h"
#include "support/TestSupport.h"
#include "ui/controls/FrameTool.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"
#include "ui/help/ApplicationHelp.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <future>
#include <memory>

#include <gtest/gtest.h>

namespace {

using vesmar::test::FixedClock;
using vesmar::test::ReadBytes;
using vesmar::test::RunProgram;
using vesmar::test::TempFolder;
using vesmar::test::WaitUntil;
using vesmar::test::WriteBytes;


// Names of the command buttons not hidden, in the order of CommandButtons(). isHidden() reports
// the button's own hidden state, so the result is right even while the main window itself has not
// been shown; isVisible() would then be false for the whole column.
QStringList ShownButtons(const TFormVesmarMain& main) {
  QStringList names;
  for (TXvButton* b : main.CommandButtons())
    if (!b->isHidden()) names << b->objectName();
  return names;
}

// Keeps one temporary folder per test and at most one window in Main. A test calls Load, may then
// change Environment by hand, and calls Make; tables that the window reads while it starts have to
// be filled between those two calls. Tests that loop over rows run TearDown themselves to begin
// the next row with new settings in the same folder.
class MainWindow : public ::testing::Test {
 protected:
  // The remote flag and UpdateStarted are global and outlive a test, so they are put to a known
  // state before a window can read them.
  void SetUp() override {
    WTSInfo().RemoteSession = false;
    UpdateStarted = false;
    QDir dir(Folder.Path());
    for (const char* sub : {"Program", "Data", "Logs", "Temp"}) dir.mkpath(QString::fromLatin1(sub));
  }
  // Writes the INI (the folders plus extra lines) and loads the settings.
  void Load(const QString& extra = QString()) {
    // The folder path replaces %1 in the fixed text alone, because .arg binds before the +
    // operators; a percent sign in extra stays as it is. The extra text comes last and may open a
    // section a second time, as the tests with another [Database] or [Communicate] section do.
    const QString ini =
        QStringLiteral(
            "[Database]\r\nDatabaseDir=%1/Data\r\nLockFileDir=%1/Data/Locks\r\nTempDir=%1/Temp\r\n"
            "LabelDir=%1/Labels\r\nLogDir=%1/Logs\r\nPhotoDir=%1/Photo\r\n[GVXRanking]\r\nEnabled=0\r\n")
            .arg(Folder.Path()) +
        // No status request leaves the machine unless a test names its own loopback server.
        (extra.contains(QStringLiteral("CheckURL=")) ? QString()
                                                     : QStringLiteral("[Communicate]\r\nCheckURL=\r\n")) +
        extra;
    // Writes the whole file again, so whatever the program had saved in it is lost. A test that
    // needs a saved value to last into a second start must call InitializeEnvironments itself
    // instead of Load.
    WriteBytes(IniFile(), ToCp932(ini));
    InitializeEnvironments(NormalizeCommandLine({QStringLiteral("-ini=") + IniFile()}), ProgramDir());
    // The provider looks at Environment each time it is called, not once now. It therefore has to
    // be taken away before the environment is freed, which is the order TearDown keeps.
    TDModuleCustom::SetDataFolderSettingsProvider([] {
      return TDataFolderSettings{Environment->DatabaseDir, Environment->DataShared};
    });
    // The tables the start-up makes: the window loads the master data from them.
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {},
                        {Environment->CompanyID, Environment->ShopID});
    // Creates only what is missing, so a second Load in the same test finds the rows of the first.
    // Tests that need exact contents have to clear the tables themselves.
    for (const char* table : vesmar::test::kMasterTables)
      creator.CreateTableIfMissing(QString::fromLatin1(table));
  }
  // Builds and initialises the window but leaves show() and FormShow() to the test. The command
  // line is set before Init because a switch such as /OffLine has taken effect by the time Make
  // returns. The new window is constructed before the assignment frees an old one, so loops reset
  // Main first to avoid two living windows.
  TFormVesmarMain& Make(const QStringList& commandLine = {}) {
    Main = std::make_unique<TFormVesmarMain>();
    Main->CommandLine = commandLine;
    Main->Init();
    return *Main;
  }
  // Frees in the order of use: the window first, then splash, data modules and database sessions,
  // then the settings provider, and the environment last because the others read from it. It must
  // bear being run twice in a row, since a test that calls it by hand gets it once more from the
  // framework. The files in the temporary folder stay.
  void TearDown() override {
    Main.reset();
    FreeSplash();
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
    UpdateStarted = false;
  }
  // The INI file lies one level above the program folder. The self-update tests depend on this,
  // since they tell a list beside the INI file from one beside the program.
  QString IniFile() const { return Folder.File(QStringLiteral("Vesmar.ini")); }
  QString ProgramDir() const { return Folder.File(QStringLiteral("Program")); }
  // Reads a value with an outside tool, so what is checked is the file on disk and not the
  // program's own idea of it. The exit code is not looked at: a missing key and an empty value
  // both come back as an empty string.
  QString Crudini(const QString& file, const char* section, const char* key) {
    const auto r =
        RunProgram(QStringLiteral("crudini"),
                   {QStringLiteral("--get"), file, QString::fromLatin1(section), QString::fromLatin1(key)});
    return QString::fromUtf8(r.Out).trimmed();
  }
  // A companion program that records its arguments in <name>.args.
  void FakeProgram(const char* name) {
    const QString path = QDir(ProgramDir()).filePath(QString::fromLatin1(name));
    // $0 is the path the script was started by, so the record lands beside the script. The shell
    // creates the .args file before echo writes into it; a test that reads the arguments must wait
    // until the file is there and not empty.
    WriteBytes(path, QByteArray("#!/bin/sh\necho \"$@\" > \"$0.args\"\n"));
    // Adds the execute bit for the owner and keeps the other permissions; without it the script
    // could not be started.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
  }

  // Declared before Main and so destroyed after it: the folder is still there if a window has to
  // be freed by the fixture's destructor.
  TempFolder Folder;
  std::unique_ptr<TFormVesmarMain> Main;
};

// Each row names the hidden buttons and expects the rest in their full order. Head office, with no
// role at all, hides four of the thirteen and so must show nine. The customer list is a setting of
// its own and goes away independently of the roles.
TEST_F(MainWindow, RolesDecideTheButtonsAndTheirTags) {
  // Must keep the order of CommandButtons(), because the expected list is taken from it and
  // compared element by element.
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
    // The roles are replaced after Load, so the rows can share one INI file; the window takes them
    // up when it is made.
    Environment->ApplicationKinds = TIntSet();
    for (int role : r.roles) Environment->ApplicationKinds.Include(role);
    Environment->CustomerList.Enabled = r.customerList;
    TFormVesmarMain& main = Make();
    QStringList expected;
    for (const QString& n : all)
      if (!r.hidden.contains(n)) expected << n;
    EXPECT_EQ(ShownButtons(main), expected) << r.name;
    // The tag records whether the settings allow the button at all. With no [MainButtons] section
    // in the INI file nothing else hides a button, so here hidden and tag 0 must coincide.
    for (TXvButton* b : main.CommandButtons())
      EXPECT_EQ(b->Tag, b->isHidden() ? 0 : 1) << r.name << " " << b->objectName().toStdString();
    // Only the pages built so far are connected: today, the reception page, the master pages,
    // the customer hub, the data exchange, the shop-report menu, the analysis menu, the goods
    // register and the slip lists, the salary menu, the options and the exit.
    for (TXvButton* b : main.CommandButtons())
      EXPECT_EQ(b->isEnabled(), b == main.ButtonToday || b == main.ButtonFront || b == main.ButtonExit ||
                                    b == main.ButtonDataAdmin || b == main.ButtonCommunicate ||
                                    b == main.ButtonApOption || b == main.ButtonCustomerList ||
                                    b == main.ButtonAnalyze || b == main.ButtonOriginal || b == main.ButtonPosReg ||
                                    b == main.ButtonSlipList || b == main.ButtonSlipListForPosReg ||
                                    b == main.ButtonSalary)
          << r.name << " " << b->objectName().toStdString();
    // Ends this row's window before Make constructs the next one.
    Main.reset();
  }
}

TEST_F(MainWindow, MainButtonsHideAndTheRestCloseUp) {
  // The slip list and analysis buttons are switched off by the user's section, while the salary
  // button is asked for without its role. ShowReserve=0 shortens the caption of the front button,
  // which is checked further down.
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
  // The names in [MainButtons] must be accepted as known keys; a complaint about that section in
  // the load report would mean that valid entries are reported to the user.
  for (const QString& m : Environment->LoadReport.Messages())
    EXPECT_FALSE(m.contains(QStringLiteral("[MainButtons]"))) << m.toStdString();
  std::vector<TXvButton*> shown;
  for (TXvButton* b : main.CommandButtons())
    if (!b->isHidden()) shown.push_back(b);
  // A hidden button leaves no hole: each shown one starts 6 pixels below the end of the shown one
  // before it. The help contexts must also rise down the column, although the hidden buttons
  // between them are skipped.
  for (size_t i = 1; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i]->y(), shown[i - 1]->y() + shown[i - 1]->height() + 6)
        << shown[i]->objectName().toStdString();
    EXPECT_GT(HelpContextOf(shown[i]), HelpContextOf(shown[i - 1]));
  }
  // Centred in the panel with integer division, so an odd pixel left over goes to the right side.
  for (TXvButton* b : shown) EXPECT_EQ(b->x(), (main.PanelMainButtons->width() - b->width()) / 2);
  EXPECT_EQ(main.ButtonToday->y(), 8);

  // The customising dialog: switch the customer button off, the analysis one on again.
  TScriptedDialogs dialogs;
  // The lambda works on the real dialog while it is open, and its return value closes it as if OK
  // had been pressed. The salary button has tag 0, so the dialog must not offer a check box for
  // it.
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& dlg) {
    FOUND(dlg.findChild<QCheckBox*>(QStringLiteral("CheckButtonCustomerList")))->setChecked(false);
    FOUND(dlg.findChild<QCheckBox*>(QStringLiteral("CheckButtonAnalyze")))->setChecked(true);
    EXPECT_EQ(dlg.findChild<QCheckBox*>(QStringLiteral("CheckButtonSalary")), nullptr);
    // Four items to a row in the 404-pixel box, 4 pixels apart, from 8,8.
    const auto& items = static_cast<TCustomizeMainButtonDlg&>(dlg).Items;
    // Items stand 87 pixels apart across and 93 down, which with the gap of 4 makes them 83 by 89.
    // The fourth ends at 269 + 83 = 352; a fifth in the row would start at 356 and end at 439,
    // beyond the 404 pixels, so it wraps to 8,101.
    const QPoint places[] = {{8, 8}, {95, 8}, {182, 8}, {269, 8}, {8, 101}, {95, 101}};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(items[i]->pos(), places[i]) << i;
    return static_cast<int>(mrOk);
  }));
  ASSERT_TRUE(main.CustomizeMainButtons());
  // Accepting the dialog has two effects, both needed: the choice is saved for the next start, and
  // the column of the running window is arranged again at once.
  EXPECT_EQ(Crudini(IniFile(), "MainButtons", "ButtonCustomerList"), QStringLiteral("0"));
  EXPECT_EQ(Crudini(IniFile(), "MainButtons", "ButtonAnalyze"), QStringLiteral("1"));
  EXPECT_TRUE(main.ButtonCustomerList->isHidden());
  EXPECT_FALSE(main.ButtonAnalyze->isHidden());
  // With the slip list and the customer button both hidden, the analysis button moves up directly
  // under the front button.
  EXPECT_EQ(main.ButtonAnalyze->y(), main.ButtonFront->y() + main.ButtonFront->height() + 6);
}

// The button height is worked out from the window's height. At the designed 60 pixels, eleven
// buttons with ten gaps of 6 and margins of 8 at top and bottom need 660 + 60 + 16 = 736 pixels:
// room enough in the first row, too much for a window 672 high.
TEST_F(MainWindow, TheButtonColumnFitsTheSalonScreenWithoutAScrollBar) {
  Load();
  Environment->ApplicationKinds = TIntSet{akFront, akAdmin, akSalary};
  TFormVesmarMain& main = Make();
  const struct {
    int Height;
    int ButtonHeight;  // 0: shorter than designed, to fit
    const char* Why;
  } rows[] = {{900, 60, "room enough: the designed height"}, {672, 0, "a 1366×768 screen with a panel"}};
  // Both rows resize the same window, so the second also proves that a column laid out at full
  // height shrinks again.
  for (const auto& r : rows) {
    main.resize(1366, r.Height);
    main.show();
    // The resize and layout events have to be delivered before the geometry is read.
    QCoreApplication::processEvents();
    std::vector<TXvButton*> shown;
    for (TXvButton* b : main.CommandButtons())
      if (!b->isHidden()) shown.push_back(b);
    // Thirteen buttons less the goods register and its slip list, which need a role not given
    // here. This has to stop the test on failure, because the lines below use the first and last
    // element.
    ASSERT_EQ(shown.size(), 11u) << "the default PC's column";
    if (r.ButtonHeight > 0) EXPECT_EQ(shown.front()->height(), r.ButtonHeight) << r.Why;
    else EXPECT_LT(shown.front()->height(), 60) << r.Why;
    // 40 pixels is the lower limit of a button; when that does not fit either, the column scrolls
    // instead.
    EXPECT_GE(shown.front()->height(), 40) << r.Why;
    EXPECT_LE(main.ButtonExit->y() + main.ButtonExit->height(), main.SCBox->viewport()->height()) << r.Why << ": 終了 in sight";
    EXPECT_FALSE(main.SCBox->verticalScrollBar()->isVisible()) << r.Why;
    for (size_t i = 1; i < shown.size(); ++i)
      EXPECT_EQ(shown[i]->y(), shown[i - 1]->y() + shown[i - 1]->height() + 6) << r.Why;
    if (r.ButtonHeight == 0) {
      // As tall as the column allows: below the last button the top margin again, and less
      // than a pixel a button left over.
      const int first = shown.front()->y();
      // What remains under the last button after a margin equal to the top one. The free height is
      // shared out in whole pixels, so the rest must be smaller than the number of buttons. For
      // example, a column of 600 leaves 600 - 76 = 524 for eleven buttons: 47 each and 7 over.
      const int below = main.SCBox->height() - (shown.back()->y() + shown.back()->height()) - first;
      EXPECT_GE(below, 0) << r.Why;
      EXPECT_LT(below, static_cast<int>(shown.size())) << r.Why;
    }
  }
}

// Even the exit and options buttons are switched off here, so the context menu of the column is
// the way left to bring buttons back from this window. It must be reachable although there is
// nothing in the column to give the panel a height.
TEST_F(MainWindow, EveryButtonHiddenKeepsTheCustomisingMenuInTheWholeColumn) {
  QString hidden = QStringLiteral("[MainButtons]\r\n");
  for (const char* name : {"ButtonToday", "ButtonFront", "ButtonPosReg", "ButtonSlipList", "ButtonSlipListForPosReg",
                           "ButtonCustomerList", "ButtonAnalyze", "ButtonSalary", "ButtonDataAdmin",
                           "ButtonCommunicate", "ButtonOriginal", "ButtonApOption", "ButtonExit"})
    hidden += QString::fromLatin1(name) + QStringLiteral("=0\r\n");
  Load(hidden);
  TFormVesmarMain& main = Make();
  main.resize(1024, 700);
  main.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(ShownButtons(main).isEmpty());
  // If the panel were only as tall as its buttons, a click below it would hit the bare viewport,
  // which does not offer the menu.
  EXPECT_GE(main.PanelMainButtons->height(), main.SCBox->viewport()->height());
  // A right click low in the column lands on the panel that offers the menu.
  const QPoint low(main.SCBox->viewport()->width() / 2, main.SCBox->viewport()->height() - 20);
  EXPECT_EQ(main.SCBox->viewport()->childAt(low), main.PanelMainButtons);
  EXPECT_EQ(main.PanelMainButtons->contextMenuPolicy(), Qt::CustomContextMenu);
}

// The opposite case to the fitting column: at the lower limit of 40 pixels, eleven buttons with
// their gaps and the top margin come to 440 + 60 + 8 = 508, more than a window of 480 can show.
TEST_F(MainWindow, ButtonColumnScrollsOnASmallScreen) {
  Load();
  Environment->ApplicationKinds = TIntSet{akFront, akGoodsStore, akSalary};
  TFormVesmarMain& main = Make();
  // Too low even for the shortest buttons (40 pixels each).
  main.resize(1024, 480);
  main.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(main.SCBox->width(), 113);
  EXPECT_EQ(main.ButtonToday->height(), 40);
  // Every shown button lies inside the column, and the column scrolls to reach the last one.
  EXPECT_GE(main.PanelMainButtons->height(), main.ButtonExit->y() + main.ButtonExit->height());
  // Proves that the exit button really starts out of sight; otherwise the scrolling below would
  // prove nothing.
  EXPECT_LT(main.SCBox->viewport()->height(), main.ButtonExit->y() + main.ButtonExit->height());
  EXPECT_GT(main.SCBox->verticalScrollBar()->maximum(), 0);
  main.SCBox->ensureWidgetVisible(main.ButtonExit);
  // The visible region is clipped by the parents, so it has a height only when scrolling has
  // brought part of the button into the viewport.
  EXPECT_TRUE(main.ButtonExit->visibleRegion().boundingRect().height() > 0);
}

// Which page comes first at start. The salary switch wins when its role is present, even on a
// front-desk PC; after that the front role leads to the reception page, and the rest get today's
// page. The switch is accepted with a slash or a hyphen and without regard to case.
TEST_F(MainWindow, SalarySwitchOpensTheSalaryMenuOnlyWithTheRole) {
  struct Row {
    const char* name;
    QStringList args;
    TIntSet roles;
    const char* opened;  // the page shown first
  } rows[] = {
      {"/Salary with role", {QStringLiteral("/Salary")}, {akSalary}, "salary"},
      {"-salary with role", {QStringLiteral("-salary")}, {akSalary}, "salary"},
      {"no switch", {}, {akSalary}, "today"},
      {"/Salary without role", {QStringLiteral("/Salary")}, {}, "today"},
      {"front desk", {}, {akFront}, "front"},
      {"front desk and /Salary with role", {QStringLiteral("/Salary")}, {akFront, akSalary}, "salary"},
  };
  Load();
  for (const Row& r : rows) {
    Environment->ApplicationKinds = r.roles;
    TFormVesmarMain& main = Make(r.args);
    int salary = 0, today = 0, front = 0;
    // The openers are replaced by counters before FormShow, which is what opens the first page.
    // The real pages are not built, and the counts show that exactly one opener ran, and ran once.
    main.SetPageOpener(QStringLiteral("ButtonSalary"), [&] { ++salary; });
    main.SetPageOpener(QStringLiteral("ButtonToday"), [&] { ++today; });
    main.SetPageOpener(QStringLiteral("ButtonFront"), [&] { ++front; });
    // True in the rows without the salary role as well: enabled means that a page is connected to
    // the button, while the role decides whether it is hidden.
    EXPECT_TRUE(main.ButtonSalary->isEnabled());
    main.FormShow();
    EXPECT_EQ(salary, QLatin1String(r.opened) == QLatin1String("salary") ? 1 : 0) << r.name;
    EXPECT_EQ(today, QLatin1String(r.opened) == QLatin1String("today") ? 1 : 0) << r.name;
    EXPECT_EQ(front, QLatin1String(r.opened) == QLatin1String("front") ? 1 : 0) << r.name;
    // The openers hold references to this row's counters, so the window goes before they do.
    Main.reset();
  }
}

// The command button "受付と予約" opens the reception page through the show routine.
TEST_F(MainWindow, FrontButtonShowsTheReceptionPage) {
  Load();
  Environment->ApplicationKinds = TIntSet{akFront};
  TFormVesmarMain& main = Make();
  ASSERT_TRUE(main.ButtonFront->isEnabled());
  main.ButtonFront->Click();
  EXPECT_EQ(main.FrontPage(), GetFormFront());
  EXPECT_EQ(ActivePage(), GetFormFront());
  // The customer sheet's information panel follows the page's selection, and the page's
  // customer tool is the customer editor.
  ASSERT_TRUE(GetFormFront()->FOnInShopSelect);
  // The handler is called directly below, and calling an empty one would throw; hence the
  // assertion.
  auto* info = dynamic_cast<TFrameCustomerInfo*>(main.FrameCustomerInfo1);
  ASSERT_NE(info, nullptr);
  auto slip = TVesmarSlip::New();
  GetFormFront()->FOnInShopSelect(GetFormFront(), slip.get());
  EXPECT_EQ(info->Slip(), slip.get());
  // The slip belongs to this test and the panel merely points to it, so the panel lets go of it
  // before it is freed.
  info->SetSlip(nullptr);
  EXPECT_TRUE(GetFormFront()->OnEditCustomer);
  EXPECT_NE(dynamic_cast<TFrameCustomer*>(main.FrameCustomer1), nullptr);
  // The fixture would free the window only after the test's local variables are gone. It is ended
  // here while the slip still exists.
  Main.reset();
}

// The card panel of [CardSystem] SystemType: made once at start on a front-desk PC with the
// card system on, placed on the tool panel above the tool sheets and handed to the reception
// page each time it is shown.
TEST_F(MainWindow, CardPanelByTheSettingsReachesTheReceptionPage) {
  // The panel needs the front role and the enabled card system together, and a remote session
  // takes it away again. Each of the last three rows breaks one of these conditions and leaves the
  // other two met.
  struct Row {
    const char* name;
    bool front;
    bool enabled;
    bool remote;
    bool panel;
  } rows[] = {
      {"front desk, point-only panel", true, true, false, true},
      {"card system off", true, false, false, false},
      {"not a front-desk PC", false, true, false, false},
      {"remote session without EnabledOnTerminal", true, true, true, false},
  };
  for (const Row& r : rows) {
    WTSInfo().RemoteSession = r.remote;
    // The remote state is told in two places, the session record and the probe, and both must
    // agree. The probe is also set in the local rows, so that the session the tests happen to run
    // in has no say.
    if (r.remote) SetRemoteSessionProbe([] { return true; });
    else SetRemoteSessionProbe([] { return false; });
    Load(QStringLiteral("[CardSystem]\r\nEnabled=%1\r\nSystemType=4\r\n[ApplicationKind]\r\nFRONT=%2\r\nADMIN=%3\r\n")
             .arg(r.enabled ? 1 : 0)
             .arg(r.front ? 1 : 0)
             .arg(r.front ? 0 : 1));
    TFormVesmarMain& main = Make();
    IFrameCardSystem* cards = main.CardSystem();
    EXPECT_EQ(cards != nullptr, r.panel) << r.name;
    if (cards) {
      QWidget* panel = cards->PanelWidget();
      EXPECT_EQ(panel->parentWidget(), main.PanelTool) << r.name;
      auto* box = static_cast<QBoxLayout*>(main.PanelTool->layout());
      // Index plus one equal to that of the tool sheets means directly above them, with nothing in
      // between.
      EXPECT_EQ(box->indexOf(panel) + 1, box->indexOf(main.PageTools)) << r.name;
    }
    if (r.front) {
      main.ShowFrontPage();
      // Compared in the rows without a panel too: there the reception page must hold a null card
      // system.
      EXPECT_EQ(GetFormFront()->CardSystem(), cards) << r.name;
    }
    // The next row writes other settings, so this one is taken down completely. TearDown resets
    // neither the remote flag nor the probe; both are put back by hand.
    TearDown();
    WTSInfo().RemoteSession = false;
    SetRemoteSessionProbe(nullptr);
  }
}

// A slip chosen on the reception page shows its customer in the panel of the customer sheet.
TEST_F(MainWindow, TheReceptionPagesSelectionReachesTheCustomerPanel) {
  Load(QStringLiteral("[ApplicationKind]\r\nFRONT=1\r\n[ToolPanel]\r\nEnabledCustomerInfo=1\r\n"));
  TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {Environment->CompanyID, Environment->ShopID});
  creator.CreateTableIfMissing(QStringLiteral("Customer_Photo.db"));
  TFormVesmarMain& main = Make();
  ASSERT_NE(main.FrameCustomerInfo, nullptr);
  EXPECT_EQ(main.FrameCustomerInfo->parentWidget(), main.SheetCustomerTool);
  EXPECT_EQ(main.FrameCustomerInfo1, main.FrameCustomerInfo);
  main.ShowFrontPage();
  auto slip = TVesmarSlip::New();
  auto customer = TCustomer::New();
  customer->SetID(25);
  customer->FamilyName = U("鈴木");
  customer->FirstName = U("一郎");
  slip->SetCustomer(std::move(customer));
  // Customer 25 exists in memory only and has no row in the tables. The flags mark the slip's last
  // visit and history as loaded already.
  slip->LastLoaded = slip->HistoryLoaded = true;
  ASSERT_TRUE(GetFormFront()->FOnDoneSelect);
  // This is the handler for the finished slips, a different one from the in-shop selection; both
  // have to lead to the same panel.
  GetFormFront()->FOnDoneSelect(GetFormFront(), slip.get());
  EXPECT_EQ(main.FrameCustomerInfo->Slip(), slip.get());
  EXPECT_EQ(main.FrameCustomerInfo->Title(), U("鈴木 一郎"));
  // Two nulls empty the panel, which also drops its pointer to the slip before the slip is freed
  // at the end of the test.
  main.CustomerPanelRefresh(nullptr, nullptr);
  EXPECT_EQ(main.FrameCustomerInfo->Slip(), nullptr);
  Main.reset();
}

TEST_F(MainWindow, OffLineSwitchAndStatusBar) {
  Load(QStringLiteral("[Database]\r\nDataShared=1\r\n"));
  {
    // The switch must reach both the checker's own settings and the shared environment, but not
    // the INI file. The missing key shows as an empty string in the check further down.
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
    EXPECT_TRUE(main.popVersion->isEnabled());  // the version dialog is connected
    EXPECT_FALSE(main.popDemo->isEnabled());
    // The INI file keeps its value.
    EXPECT_EQ(Crudini(IniFile(), "Communicate", "DisabledOnlineMode"), QString());
    Main.reset();
  }
  FakeProgram("Xv_Query");
  // The environment is not loaded again between the two windows, so the value set by the switch
  // has to be cleared by hand.
  Environment->Communicate.DisabledOnlineMode = false;  // the switch held for that run only
  TFormVesmarMain& main = Make();
  EXPECT_FALSE(main.Online->Settings.DisabledOnlineMode);
  // Panel 2 tells shared data (image 9) from unshared data (image 8). The expectation follows the
  // value that was loaded, and the hint has its second line just when the data is shared.
  EXPECT_EQ(main.SBarPanel2->ImageIndex, Environment->DataShared ? 9 : 8);
  EXPECT_EQ(main.StatusHint(2),
            U("データ：") + Environment->DatabaseDir + (Environment->DataShared ? U("\n共有中") : QString()));
  main.UpdatePopupStatus();
  EXPECT_FALSE(main.popOffline->isChecked());
  // The tool was put into the program folder after the first window had been checked; updating the
  // menu looks for it anew.
  EXPECT_TRUE(main.popOpenDatabaseDirWithTool->isEnabled());
  const QStringList entries = [&] {
    QStringList t;
    for (QAction* a : main.PopupStatus->actions()) t << a->text();
    return t;
  }();
  // Texts and order of the whole menu. A separator would turn up as an empty text, so the
  // comparison also shows that there is none.
  EXPECT_EQ(entries, (QStringList{U("オンラインの確認"), U("オフライン"), U("プログラムフォルダを開く"),
                                  U("データベースフォルダを開く"), U("データベースツールを起動"),
                                  U("設定ファイルを開く"), U("最新バージョンの確認..."),
                                  U("バージョン情報..."), U("デモデータ作成")}));
}

TEST_F(MainWindow, ClockCaptionAndCompanyName) {
  // A time is the fraction of a day: 9:05 is 545 minutes, and 545 / 1440 is about 0.378. The clock
  // stays at this moment as long as the object lives.
  FixedClock clock(EncodeDate(2026, 12, 15) + (9 * 60 + 5) / 1440.0);
  EXPECT_EQ(TFormVesmarMain::ClockText(Now()), U("2026年12月15日(火) 09時05分"));
  Load(QStringLiteral("[General]\r\nCompanyName=サロン本社\r\n"));
  Environment->ApplicationKinds = TIntSet{akAdmin};
  // The flag is needed only while the window is made. The title checked below still carries the
  // terminal-mode ending after the flag is cleared, because it was composed during Make.
  WTSInfo().RemoteSession = true;
  TFormVesmarMain& main = Make();
  WTSInfo().RemoteSession = false;
  // One line, or the time on a line of its own where the tool panel is narrower.
  EXPECT_EQ(main.LabelClock->text().replace(u'\n', u' '), U("2026年12月15日(火) 09時05分"));
  EXPECT_EQ(main.TimerClock->interval(), 5000);
  EXPECT_TRUE(main.TimerClock->isActive());
  EXPECT_TRUE(main.windowTitle().startsWith(U("VESMAR Ver."))) << main.windowTitle().toStdString();
  EXPECT_TRUE(main.windowTitle().endsWith(U(" （ターミナルモード）")));
  // Without the front-desk role the company name is shown and changed by a double-click.
  EXPECT_EQ(main.LabelStatus->text(), U("サロン本社"));
  TScriptedDialogs dialogs;
  // The answer has to be waiting before the double-click, since the input dialog runs inside the
  // handling of the click.
  dialogs.Push(TDialogAnswer::Input(U("新会社")));
  QTest::mouseDClick(main.LabelStatus, Qt::LeftButton);
  EXPECT_EQ(main.LabelStatus->text(), U("新会社"));
  // The file is in code page 932, so it is decoded before the search; the Crudini helper reads its
  // output as UTF-8 and would not suit a Japanese value.
  EXPECT_EQ(FromCp932(ReadBytes(IniFile())).contains(U("CompanyName=新会社")), true);
}

// A list line reads source=target, the source in the list's folder and the target in the program
// folder. The four lines are one good copy, a target outside, a source outside, and a target that
// cannot be replaced. The bad ones must not stop the good one or the start of the program.
TEST_F(MainWindow, SelfUpdateCopiesOnlyInsideTheFolders) {
  const QString src = Folder.File(QStringLiteral("Update"));
  QDir().mkpath(src);
  WriteBytes(src + QStringLiteral("/new.dat"), "new");
  WriteBytes(src + QStringLiteral("/list.txt"),
             "new.dat=Vesmar_Tp.dat\r\nnew.dat=../outside.dat\r\n../Vesmar.ini=stolen.ini\r\n"
             "new.dat=busy\r\n");
  WriteBytes(QDir(ProgramDir()).filePath(QStringLiteral("Vesmar_Tp.dat")), "old");
  // A target that cannot be replaced (here a folder holding a file) stays as it was.
  QDir(ProgramDir()).mkpath(QStringLiteral("busy"));
  // The file inside keeps the folder from being removed as an empty one, so replacing it has to
  // fail.
  WriteBytes(QDir(ProgramDir()).filePath(QStringLiteral("busy/inside.dat")), "kept");
  // An update list that earlier versions kept beside the main INI file; none beside the
  // program, where none is written.
  const QString update = Folder.File(QStringLiteral("update.ini"));
  WriteBytes(update, ("[Self]\r\nEnabled=1\r\nListFile=" + src + "/list.txt\r\n").toUtf8());
  Load();
  Make();
  EXPECT_EQ(ReadBytes(QDir(ProgramDir()).filePath(QStringLiteral("Vesmar_Tp.dat"))), QByteArray("new"));
  EXPECT_FALSE(QFileInfo::exists(Folder.File(QStringLiteral("outside.dat"))));
  EXPECT_FALSE(QFileInfo::exists(QDir(ProgramDir()).filePath(QStringLiteral("stolen.ini"))));
  EXPECT_EQ(ReadBytes(QDir(ProgramDir()).filePath(QStringLiteral("busy/inside.dat"))), QByteArray("kept"));
  // No half-done copy may stay beside the target that could not be replaced.
  EXPECT_FALSE(QFileInfo::exists(QDir(ProgramDir()).filePath(QStringLiteral("busy.update"))));
  EXPECT_TRUE(FromCp932(ReadBytes(Folder.File(QStringLiteral("Logs/VESMAR_Error.log"))))
                  .contains(U("更新ファイルをコピーできません")));
  // A finished list is switched off and its file name removed, even though some of its lines could
  // not be carried out. Otherwise the same list would be worked through at every start.
  EXPECT_EQ(Crudini(update, "Self", "Enabled"), QStringLiteral("0"));
  EXPECT_EQ(Crudini(update, "Self", "ListFile"), QString());
  EXPECT_FALSE(QFileInfo::exists(QDir(ProgramDir()).filePath(QStringLiteral("update.ini"))));
  // A list already done, or none at all, is not written again.
  const QDateTime written = QFileInfo(update).lastModified();
  TearDown();
  {
    QFile f(update);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The file's time is moved back a minute, so that even an immediate rewrite would show as a
    // different time. Opening with ReadWrite keeps the contents.
    ASSERT_TRUE(f.setFileTime(written.addSecs(-60), QFileDevice::FileModificationTime));
  }
  Load();
  Make();
  EXPECT_EQ(QFileInfo(update).lastModified(), written.addSecs(-60));
  TearDown();
  QFile::remove(update);
  Load();
  Make();
  EXPECT_FALSE(QFileInfo::exists(update));
}

// The outside updater writes update.ini beside the program; of it and one beside the main INI
// file the one written last is done (and marked done), the other is left as it is.
TEST_F(MainWindow, SelfUpdateDoesTheNewerOfTheListsBesideTheProgramAndTheIni) {
  const QString src = Folder.File(QStringLiteral("Update"));
  QDir().mkpath(src);
  QDir().mkpath(ProgramDir());
  WriteBytes(src + QStringLiteral("/new.dat"), "new");
  WriteBytes(src + QStringLiteral("/beside.txt"), "new.dat=FromBeside.dat\r\n");
  WriteBytes(src + QStringLiteral("/ini.txt"), "new.dat=FromIni.dat\r\n");
  const QString beside = QDir(ProgramDir()).filePath(QStringLiteral("update.ini"));
  const QString byIni = Folder.File(QStringLiteral("update.ini"));
  // One common starting time for all rows: two lists given the same age then get exactly the same
  // time stamp, which the row with equal ages needs.
  const QDateTime now = QDateTime::currentDateTime();
  // Writes a list that is switched on and then sets its age. The time has to come after the
  // writing, which would itself set the current time.
  const auto list = [&](const QString& file, const char* listFile, int secondsAgo) {
    WriteBytes(file, ("[Self]\r\nEnabled=1\r\nListFile=" + src + "/" + listFile + "\r\n").toUtf8());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(now.addSecs(-secondsAgo), QFileDevice::FileModificationTime));
  };
  const auto copied = [&](const char* name) { return QFileInfo::exists(QDir(ProgramDir()).filePath(QString::fromLatin1(name))); };
  struct Row {
    const char* Name;
    int BesideAge, IniAge;  // seconds; -1: no list
    bool FromBeside, FromIni;
  };
  const Row rows[] = {
      {"beside the program only", 60, -1, true, false},
      {"beside the program, newer", 60, 120, true, false},
      {"beside the INI file, newer", 120, 60, false, true},
      {"both as old: beside the program", 60, 60, true, false},
  };
  for (const Row& row : rows) {
    // The first row has nothing to take down yet. Later rows end the previous program before its
    // files are removed and written anew.
    if (&row != rows) TearDown();
    // The rows share one temporary folder, so lists and copied files of the previous row are
    // cleared; removing a file that is not there does no harm.
    for (const QString& file : {beside, byIni, QDir(ProgramDir()).filePath(QStringLiteral("FromBeside.dat")),
                                QDir(ProgramDir()).filePath(QStringLiteral("FromIni.dat"))})
      QFile::remove(file);
    if (row.BesideAge >= 0) list(beside, "beside.txt", row.BesideAge);
    if (row.IniAge >= 0) list(byIni, "ini.txt", row.IniAge);
    Load();
    Make();
    EXPECT_EQ(copied("FromBeside.dat"), row.FromBeside) << row.Name;
    EXPECT_EQ(copied("FromIni.dat"), row.FromIni) << row.Name;
    // A list that is present but not chosen must keep Enabled=1. A row with age -1 has no such
    // file, and its check is skipped.
    if (row.BesideAge >= 0)
      EXPECT_EQ(Crudini(beside, "Self", "Enabled"), row.FromBeside ? QStringLiteral("0") : QStringLiteral("1")) << row.Name;
    if (row.IniAge >= 0)
      EXPECT_EQ(Crudini(byIni, "Self", "Enabled"), row.FromIni ? QStringLiteral("0") : QStringLiteral("1")) << row.Name;
  }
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
  // The folder is copied here, so the sending thread does not touch the environment.
  const QString dir = Environment->ProgramDir;
  // Sending happens on another thread while this one goes on processing the window's events in
  // WaitUntil. The && chain fixes the order and stops at the first failure. The third message has
  // an identifier the window does not treat as a caller number: 0x8041 is 32833, the number shown
  // in the message.
  auto sent = std::async(std::launch::async, [dir] {
    return SendCallerNumber(dir, 7, QStringLiteral("0312345678")) &&
           SendCallerNumber(dir, 9, QStringLiteral("09011112222")) &&
           SendCopyData(dir, 0x8041, 7, QByteArray("x\0", 2));
  });
  ASSERT_TRUE(
      WaitUntil([&] { return sent.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }));
  EXPECT_TRUE(sent.get());
  EXPECT_EQ(got, (QStringList{QStringLiteral("7:0312345678"), QStringLiteral("9:09011112222")}));
  // One dialog in all: the two caller numbers went to the handler without a message, and only the
  // third transfer was shown.
  ASSERT_EQ(dialogs.Log().size(), 1);
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("Received:32833"));
}

TEST_F(MainWindow, BackupReminderDays) {
  // 0.4 of a day is 9:36 in the morning. The rows are chosen around this time of day, because the
  // reminder counts elapsed time and not calendar days.
  FixedClock clock(EncodeDate(2026, 12, 15) + 0.4);
  const TDateTime today = EncodeDate(2026, 12, 15);
  // With type 130 the limit is 30 days. A backup at midnight 30 days ago is 30.4 days old and is
  // asked about; one from 31 days ago at 0.9 of the day is 30.5 days old, asked too. One from 30
  // days ago at 15:00 is 29.775 days old and is not, although the dates differ by 30.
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
  // A question without a scripted answer counts as a failure, so a reminder in a row that expects
  // none is reported.
  dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << q.toStdString(); };
  for (const Row& r : rows) {
    Environment->Backup.ConfirmType = r.confirmType;
    Environment->Backup.LastBackupTime = r.lastBackup;
    if (r.asked) dialogs.Push(TDialogAnswer::Message(mrYes));
    // The log keeps growing over the rows, so each row counts only what it added itself.
    const int before = static_cast<int>(dialogs.Log().size());
    main.RemindBackup();
    EXPECT_EQ(static_cast<int>(dialogs.Log().size()) - before, r.asked ? 1 : 0) << r.name;
    if (r.asked) {
      // A last backup time below 1 stands for no backup yet and gets its own wording; the question
      // after it is the same in both cases.
      const QString said = r.lastBackup < 1 ? U("まだ一度もバックアップが行われていません。")
                                            : U("前回のバックアップから30日以上経過しています。");
      EXPECT_EQ(dialogs.Last().Text, said + U("\r\nバックアップを行いますか？"
                                              "\r\n\r\n（バックアップには時間がかかる場合があります）"))
          << r.name;
    }
  }
  // Three rows ask and are answered with Yes, and each of them must start the backup once.
  EXPECT_EQ(backups, 3);
}

// The closing runs in a fixed order: the backup question, the closing question, and only after a
// Yes the steps that change something. A Cancel must leave files, settings and the clock timer as
// they were, and a second attempt has to ask both questions again.
TEST_F(MainWindow, ShutDownCancelKeepsTheProgramOpen) {
  FixedClock clock(EncodeDate(2026, 12, 15) + 0.75);
  FakeProgram("zovuze");
  // No time of a last backup is given, so the reminder is due. The last receive is exactly seven
  // days before the fixed date, so the weekly one is due as well.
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
  // close() returns false when the window refuses to close.
  EXPECT_FALSE(main.close());
  EXPECT_TRUE(main.isVisible());
  ASSERT_EQ(dialogs.Log().size(), 2);
  EXPECT_TRUE(dialogs.Log()[0].Text.startsWith(U("まだ一度もバックアップが行われていません。"))) << "never backed up";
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
  // The date is read with slashes but saved with hyphens; this new text shows that the receive was
  // recorded.
  EXPECT_EQ(Crudini(IniFile(), "Receive", "LastDate"), QStringLiteral("2026-12-15"));
  const QString args = QDir(ProgramDir()).filePath(QStringLiteral("zovuze.args"));
  // The receiver runs as a process of its own and may finish after close() has returned.
  ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(args) && !ReadBytes(args).isEmpty(); }));
  EXPECT_EQ(ReadBytes(args).trimmed(), QByteArray("/A"));
}

TEST_F(MainWindow, ShutDownReceiveRuleAndUpdateStarted) {
  FixedClock clock(EncodeDate(2026, 12, 15) + 0.75);
  // From the 9th to the 15th is six days and too early; from the 8th it is seven and the receive
  // is due. A text that is not a date starts nothing and must stay in the file unchanged.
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
      // The accepted update ends the program at once: no closing sequence, not even the
      // receive that is due.
      {"update started", "2026/12/08", true, false, false},
  };
  FakeProgram("zovuze");
  for (const Row& r : rows) {
    const QString args = QDir(ProgramDir()).filePath(QStringLiteral("zovuze.args"));
    // The record of an earlier row would look like a start in this one.
    QFile::remove(args);
    const QString work = Folder.File(QStringLiteral("Temp/work.tmp"));
    WriteBytes(work, "x");
    Load(QStringLiteral("[Receive]\r\nLastDate=") + QString::fromLatin1(r.lastDate) + QStringLiteral("\r\n"));
    TFormVesmarMain& main = Make();
    if (r.updateStarted) {
      // The flag must be set before the quit request, since the closing that follows depends on
      // it: the work file stays and the date is not touched.
      UpdateStarted = true;
      Q_EMIT main.Online->QuitRequested();
      // That exit was asked with no application loop running, so it would end every later
      // event loop of this test program at once: one application loop run to its end takes
      // it (its aboutToQuit held back, which would free the program's shared dialogs).
      const QSignalBlocker holdQuit(QCoreApplication::instance());
      QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
      QCoreApplication::exec();
    }
    EXPECT_TRUE(main.close()) << r.name;
    EXPECT_EQ(!QFileInfo::exists(work), r.cleaned) << r.name;
    EXPECT_EQ(Crudini(IniFile(), "Receive", "LastDate"),
              r.received ? QStringLiteral("2026-12-15") : QString::fromLatin1(r.lastDate))
        << r.name;
    if (r.received) {
      EXPECT_TRUE(WaitUntil([&] { return QFileInfo::exists(args); })) << r.name;
    }
    Main.reset();
    // Where no receive is expected, the wait gives a wrongly started program time to leave its
    // record; without it the check could pass too early.
    QTest::qWait(r.received ? 0 : 200);
    EXPECT_EQ(QFileInfo::exists(args), r.received) << r.name;
    // Also puts UpdateStarted back to false, which the following row relies on.
    TearDown();
  }
}

// Shops 1 and 2; staff 1 and 2 work in shop 1, 3 left it (deleted), 4 works in shop 2.
void AddShopsAndStaff() {
  // Has to run after Load, which makes the folder's tables, and before Make, in which the window
  // reads them.
  TDbSession& db = *TDbSession::ForFolder(Environment->DatabaseDir);
  // Rows may be left from an earlier round in the same folder, and their fixed IDs would come a
  // second time.
  db.ExecNative(QStringLiteral("DELETE FROM Shop"));
  db.ExecNative(QStringLiteral("DELETE FROM Staff"));
  db.ExecNative(QStringLiteral(
      "INSERT INTO Shop (ShopID, ShopName, Status) VALUES (1, '渋谷店', 0), (2, '新宿店', 0)"));
  db.ExecNative(
      QStringLiteral("INSERT INTO Staff (StaffID, ShopID, Status, FamilyName, FirstName) VALUES "
                     "(1, 1, 0, '山田', '花子'), (2, 1, 0, '佐藤', '一郎'), (3, 1, 1, '鈴木', '次郎'), "
                     "(4, 2, 0, '田中', '三郎')"));
}

// The IDs in the order of the working list, which the tests compare as well. The list exists only
// once a window has loaded the master data, so call this after Make.
QList<int> WorkingStaffIDs() {
  QList<int> ids;
  for (TStaff* staff : *WorkingStaffs) ids << staff->ID();
  return ids;
}

TEST_F(MainWindow, StatusReportsNameTheShopAndTheCloseSendsTheLastOne) {
  // A proxy from the environment would take the requests away from the local server.
  for (const char* v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    qunsetenv(v);
  vesmar::test::StatusServer server(Folder.File(QStringLiteral("requests.log")));
  ASSERT_GT(server.Port(), 0) << "python3 status server did not start";
  // Since this text contains CheckURL=, Load leaves out its own empty address and the window
  // reports to the local server.
  Load(QStringLiteral("[ApplicationKind]\r\nFRONT=1\r\n[Communicate]\r\nCheckURL=") +
       server.Url(QStringLiteral("none")) + QStringLiteral("\r\n"));
  AddShopsAndStaff();
  TFormVesmarMain& main = Make();
  // Closing before the first check has succeeded would leave out the report "online", and the
  // three expected requests would not come together.
  ASSERT_TRUE(WaitUntil([&] { return main.Online->Online(); }));
  EXPECT_TRUE(main.close());
  // Requests are sent in the background; the server's record is complete only when the outstanding
  // ones have ended.
  EXPECT_TRUE(WaitForOnlineChecks(5000));
  const QStringList requests = server.Requests();
  // The start's check, the report "online" and the close's report "offline", each naming
  // the current shop.
  ASSERT_GE(requests.size(), 3) << requests.join(u'\n').toStdString();
  EXPECT_TRUE(requests.first().contains(QStringLiteral("&cmd=confirm&"))) << requests.first().toStdString();
  EXPECT_TRUE(requests.last().contains(QStringLiteral("&status=2&"))) << requests.last().toStdString();
  // The shop name travels percent-encoded as UTF-8, so the search text is encoded in the same way.
  const QString shop =
      QStringLiteral("shopName=") + QString::fromLatin1(QUrl::toPercentEncoding(U("渋谷店")));
  for (const QString& r : requests) EXPECT_TRUE(r.contains(shop)) << r.toStdString();
}

TEST_F(MainWindow, ToolPanelShowsTheShopAndTheWorkingStaff) {
  // The front desk starts with the staff of its own shop, 1 and 2; staff 3 is deleted and stays
  // out in every row. With time cards the list starts empty. Shop 9 is not in the table, so its
  // label is made from the number and nobody works there. The head office shows the company name
  // and the staff of both shops.
  struct Row {
    const char* name;
    bool front;
    int shopID;
    bool timeCards;
    QString label;
    QList<int> working;
  } rows[] = {
      {"front desk", true, 1, false, U("渋谷店"), {1, 2}},
      {"front desk with time cards", true, 1, true, U("渋谷店"), {}},
      {"front desk of a shop not in the table", true, 9, false, U("店舗 9"), {}},
      {"head office (all shops)", false, 1, false, U("サロン本社"), {1, 2, 4}},
  };
  for (const Row& r : rows) {
    // %4 occurs twice and both places get the same value, so a PC without the front role becomes
    // an administration and office PC at once.
    Load(QStringLiteral("[General]\r\nCompanyName=サロン本社\r\nShopID=%1\r\n[TimeCard]\r\nEnabled=%2\r\n"
                        "[ApplicationKind]\r\nFRONT=%3\r\nADMIN=%4\r\nOFFICE=%4\r\n")
             .arg(r.shopID)
             .arg(r.timeCards ? 1 : 0)
             .arg(r.front ? 1 : 0)
             .arg(r.front ? 0 : 1));
    AddShopsAndStaff();
    TFormVesmarMain& main = Make();
    EXPECT_EQ(main.LabelStatus->text(), r.label) << r.name;
    EXPECT_EQ(WorkingStaffIDs(), r.working) << r.name;
    const int customerTab = main.PageTools->indexOf(main.SheetCustomerTool);
    EXPECT_EQ(main.PageTools->isTabVisible(customerTab), r.front) << r.name;
    // The customer sheet is moved and not just hidden: first for the front desk, last for the
    // others. indexOf counts hidden tabs too.
    EXPECT_EQ(customerTab, r.front ? 0 : main.PageTools->count() - 1) << r.name;
    if (r.front && r.shopID == 1) {
      // The status report names the current shop.
      QString caption;
      ASSERT_TRUE(main.Online->CurrentShopCaption(caption));
      EXPECT_EQ(caption, U("渋谷店"));
    }
    TearDown();
  }
}

TEST_F(MainWindow, WorkingStaffChangesReachTheFrameAndHelpStaffGetTheirImage) {
  Load(QStringLiteral("[ApplicationKind]\r\nFRONT=1\r\n"));
  AddShopsAndStaff();
  TFormVesmarMain& main = Make();
  TFrameTool frame;
  // The frame belongs to the test and the window only points to it; the pointer is cleared further
  // down before the window is freed.
  main.FrameWorkingStaffs = &frame;
  QList<int> counts;
  QObject::connect(&main, &TFormVesmarMain::WorkingStaffsChanged, [&counts](int count) { counts << count; });
  // Staff 4 belongs to shop 2 and is thus a helper in shop 1. The active staff list holds the
  // staff of other shops too, which is why it can be found there.
  TStaff* helper = ActiveStaffList->FindByID(4);
  ASSERT_NE(helper, nullptr);
  WorkingStaffs->Add(helper);
  // Shop 1 starts with two people, so the helper makes three. The signal carries the new number,
  // and the frame's title has to show the same one.
  EXPECT_EQ(counts, QList<int>{3});
  EXPECT_EQ(frame.Title(), U("店内のスタッフ（3人）"));
  // Image 7 marks somebody from another shop; the shop's own staff get -1, which means no image.
  EXPECT_EQ(main.StaffImageIndex(helper), 7);
  EXPECT_EQ(main.StaffImageIndex(ActiveStaffList->FindByID(1)), -1);
  // The helper is offered in the staff lists of the shop's visit types from now on.
  EXPECT_TRUE(VisitTypeStaffs()->AllStaff()->FindByID(4) != nullptr);
  main.FrameWorkingStaffs = nullptr;
  // A window that is gone no longer hears of the list.
  Main.reset();
  // The list outlives the window. A handler still registered by the window would be called here
  // for an object that is gone; the count list must stay as it was.
  WorkingStaffs->Remove(helper);
  EXPECT_EQ(counts, QList<int>{3});
}

// A minimal page for the tool sheet test. Its object name is the key by which the tips file is
// looked up, as <name>.htm, and the flag says whether the page wants the customer sheet.
class TTipsTestPage : public TFormCustomChild {
 public:
  TTipsTestPage(const char* key, bool customerTool) : FCustomerTool(customerTool) {
    setObjectName(QString::fromLatin1(key));
  }
  bool UsesCustomerTool() const override { return FCustomerTool; }

 private:
  bool FCustomerTool;
};

TEST_F(MainWindow, ToolSheetFollowsThePageAndItsTips) {
  // Despite its ending this is a folder, with one HTML file per page.
  const QString tips = QDir(ProgramDir()).filePath(QStringLiteral("Vesmar_Tp.dll"));
  QDir().mkpath(tips);
  WriteBytes(tips + QStringLiteral("/TFormWithTips.htm"), QByteArray("<p>Tip of the page</p>"));
  WriteBytes(Folder.File(QStringLiteral("outside.htm")), QByteArray("<p>outside</p>"));
  Load(QStringLiteral("[ApplicationKind]\r\nFRONT=1\r\n"));
  TFormVesmarMain& main = Make();
  struct Row {
    const char* key;
    bool customerTool;
    // A pointer to the window's member, since the sheets exist only after Make; it is resolved
    // against the window in the checks.
    QWidget* TFormVesmarMain::*sheet;
  } rows[] = {
      {"TFormWithTips", false, &TFormVesmarMain::SheetTips},
      {"TFormWithoutTips", false, &TFormVesmarMain::SheetDateTool},
      {"TFormFrontLike", true, &TFormVesmarMain::SheetCustomerTool},
      {"../outside", false, &TFormVesmarMain::SheetDateTool},
  };
  for (const Row& r : rows) {
    TTipsTestPage page(r.key, r.customerTool);
    main.PageActivated(&page);
    EXPECT_EQ(main.PageTools->currentWidget(), main.*(r.sheet)) << r.key;
    // The first activation uses up the tips, whether or not there was a file for the page.
    EXPECT_FALSE(page.TipsPending) << r.key;
    EXPECT_EQ(main.BrowserTips->toPlainText().contains(QStringLiteral("Tip of the page")),
              main.*(r.sheet) == main.SheetTips)
        << r.key;
    EXPECT_FALSE(main.BrowserTips->toPlainText().contains(QStringLiteral("outside"))) << r.key;
    // Only the first activation picks the tips sheet.
    main.PageTools->setCurrentWidget(main.SheetShopTool);
    main.PageActivated(&page);
    EXPECT_EQ(main.PageTools->currentWidget(), r.customerTool ? main.SheetCustomerTool : main.SheetShopTool)
        << r.key;
  }
  // An object that is not a page must be ignored. The shop sheet is still in front from the last
  // row and has to stay there.
  QObject other;
  main.PageActivated(&other);
  EXPECT_EQ(main.PageTools->currentWidget(), main.SheetShopTool);
}

TEST_F(MainWindow, SupportShortcutsOnlyToAProgramThatIsThereAndOnlyWhenWanted) {
  // The real values are kept, because the variables are pointed into the temporary folder for the
  // whole process; otherwise the shortcuts would land on the desktop of whoever runs the tests.
  const QByteArray oldHome = qgetenv("HOME"), oldData = qgetenv("XDG_DATA_HOME"),
                   oldConfig = qgetenv("XDG_CONFIG_HOME");
  const QString home = Folder.File(QStringLiteral("home"));
  QDir().mkpath(home);
  qputenv("HOME", home.toUtf8());
  qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
  qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
  const QString desktop = home + U("/Desktop/オンラインサポート.desktop");
  const QString menu = home + U("/.local/share/applications/VESMAR/オンラインサポート.desktop");
  TScriptedDialogs dialogs;
  dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << q.toStdString(); };

  // No support program, the default Windows one that is not there, one that cannot run:
  // nothing is made, nothing asked, nothing marked.
  const QString notRunnable = QDir(ProgramDir()).filePath(QStringLiteral("plain.sh"));
  WriteBytes(notRunnable, "#!/bin/sh\n");
  // The file is there but has no execute bit, so it must count as not available.
  QFile::setPermissions(notRunnable, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  for (const char* extra : {"[Support]\r\nSupportExe=\r\n", "", "[Support]\r\nSupportExe=plain.sh\r\n"}) {
    Load(QString::fromLatin1(extra));
    Make();
    EXPECT_FALSE(QFileInfo::exists(desktop)) << extra;
    EXPECT_EQ(Crudini(IniFile(), "Support", "ShortCutCreated"), QString()) << extra;
    TearDown();
  }
  EXPECT_TRUE(dialogs.Log().isEmpty());

  // A program that is there: asked once; No makes none and is kept.
  FakeProgram("support.sh");
  dialogs.Push(TDialogAnswer::Message(mrNo));
  Load(QStringLiteral("[Support]\r\nSupportExe=support.sh\r\n"));
  Make();
  ASSERT_EQ(dialogs.Log().size(), 1);
  EXPECT_TRUE(dialogs.Last().Text.contains(U("ショートカット")));
  EXPECT_FALSE(QFileInfo::exists(desktop));
  EXPECT_FALSE(QFileInfo::exists(menu));
  // Marked after a No as well: the mark means that the question was answered, not that shortcuts
  // exist.
  EXPECT_EQ(Crudini(IniFile(), "Support", "ShortCutCreated"), QStringLiteral("1"));
  TearDown();
  // A second start with the INI file as the program left it. Load would write a fresh one and lose
  // the mark, and the question would come again.
  InitializeEnvironments(NormalizeCommandLine({QStringLiteral("-ini=") + IniFile()}), ProgramDir());
  TDModuleCustom::SetDataFolderSettingsProvider([] {
    return TDataFolderSettings{Environment->DatabaseDir, Environment->DataShared};
  });
  Make();
  EXPECT_EQ(dialogs.Log().size(), 1);
  TearDown();

  // Yes: both shortcuts to the program's real path.
  dialogs.Push(TDialogAnswer::Message(mrYes));
  Load(QStringLiteral("[Support]\r\nSupportExe=support.sh\r\n"));  // a new INI file
  Make();
  // The fresh INI file has no mark, so the question came a second time, now answered with Yes.
  EXPECT_EQ(dialogs.Log().size(), 2);
  EXPECT_TRUE(QFileInfo::exists(desktop));
  EXPECT_TRUE(QFileInfo::exists(menu));
  EXPECT_TRUE(FromCp932(ReadBytes(desktop))
                  .contains(QStringLiteral("Exec=") + QFileInfo(QDir(ProgramDir()).filePath(QStringLiteral("support.sh")))
                                                         .canonicalFilePath()));
  EXPECT_EQ(Crudini(IniFile(), "Support", "ShortCutCreated"), QStringLiteral("1"));
  TearDown();
  // The next start leaves a removed shortcut removed.
  QFile::remove(desktop);
  InitializeEnvironments(NormalizeCommandLine({QStringLiteral("-ini=") + IniFile()}), ProgramDir());
  TDModuleCustom::SetDataFolderSettingsProvider([] {
    return TDataFolderSettings{Environment->DatabaseDir, Environment->DataShared};
  });
  Make();
  EXPECT_FALSE(QFileInfo::exists(desktop));
  EXPECT_EQ(dialogs.Log().size(), 2);

  qputenv("HOME", oldHome);
  // A null value means that the variable was not set at all; it is then removed again and not left
  // behind as an empty one.
  oldData.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", oldData);
  oldConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldConfig);
}

TEST_F(MainWindow, HelpStatusBarDoubleClickAndTheServicePicture) {
  Load(QStringLiteral("[ApplicationKind]\r\nMARZEL=1\r\n"));
  TFormVesmarMain& main = Make();
  EXPECT_EQ(ApplicationHelp().HelpFile, QDir(ProgramDir()).filePath(QStringLiteral("Vesmar_J.chm")));
  // The window installs this global handler for help and must take it away when it is freed, which
  // the last check of this test looks at.
  EXPECT_TRUE(static_cast<bool>(OnHelpContext));
  EXPECT_FALSE(main.ImageMarzel->isHidden());
  // The catalogue import saves through the master data module the window loaded.
  EXPECT_TRUE(MarzelImportSavers().SaveCategory && MarzelImportSavers().SaveItemMenu);
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::Message(mrOk));
  QTest::mouseDClick(main.SBarPanel0, Qt::LeftButton);
  ASSERT_EQ(dialogs.Log().size(), 1);
  // The folders this program works in, with their values.
  const QString text = dialogs.Last().Text;
  // The paths are shown with the separators of the platform, so the expected text is converted in
  // the same way.
  EXPECT_TRUE(text.contains(U("データベース = ") + QDir::toNativeSeparators(Folder.File("Data/Vesmar.sqlite"))))
      << text.toStdString();
  EXPECT_TRUE(text.contains(U("ロックフォルダ = ") + QDir::toNativeSeparators(Folder.File("Data/Locks"))))
      << text.toStdString();
  EXPECT_TRUE(text.contains(U("作業フォルダ = ") + QDir::toNativeSeparators(Folder.File("Temp"))))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("= \r\n"))) << "no empty value";
  TearDown();
  // The same window without the role: the service picture must be hidden.
  Load();
  EXPECT_TRUE(Make().ImageMarzel->isHidden());
  Main.reset();
  EXPECT_FALSE(static_cast<bool>(OnHelpContext));
}

// The closing-time question writes the time into today's shop-day record; the head
// office's "受信" starts the receiver from the program folder and ends the program only then.
TEST_F(MainWindow, ClosingTimeAndReceiveOfTheTodayPages) {
  FixedClock clock(EncodeDate(2026, 12, 15) + EncodeTime(18, 45, 0, 0));
  Load(QStringLiteral("[General]\r\nShowCloseDialog=1\r\n[Communicate]\r\nEnabledReceive=1\r\n"
                      "[ApplicationKind]\r\nFRONT=0\r\nOFFICE=1\r\n"));
  TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {Environment->CompanyID, Environment->ShopID});
  // These tables take up the daily records the today pages work with, among them the shop-day
  // record read back below; they are made before the window.
  for (const char* table : {"D_Shop.db", "D_Staff.db", "D_Visit.db", "Schedule_Staff.db", "Slip.db", "Slip_R.db",
                            "Cost.db", "Coin_Cnt.db"})
    creator.CreateTableIfMissing(QString::fromLatin1(table));
  AddShopsAndStaff();
  TFormVesmarMain& main = Make();
  ASSERT_NE(CurrentShop, nullptr);
  TScriptedDialogs dialogs;
  dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << q.toStdString(); };

  // No receiver in the program folder: the error is told and the program stays.
  main.show();
  main.ShowTodayPage();
  TFormVesmarTodayOffice* office = GetFormVesmarTodayOffice();
  ASSERT_EQ(main.FrontPage(), office);
  // Without a receiver the click must end in a message that names the program and must not close
  // the window.
  dialogs.Push(TDialogAnswer::Message(mrOk));
  office->ButtonRecv->Click();
  EXPECT_TRUE(dialogs.Last().Text.contains(QStringLiteral("zovuze.exe")));
  EXPECT_TRUE(main.isVisible());

  dialogs.Push(TDialogAnswer::Message(mrYes));
  // Asked directly and not through close(), so the answer Yes runs the closing steps while the
  // window stays open for the rest of the test.
  EXPECT_TRUE(main.FormCloseQuery());
  TDbSession& db = *TDbSession::ForFolder(Environment->DatabaseDir);
  // Reads the record by shop and day straight from the database, past the program's own objects.
  const double closeTime = db.SelectValue(QStringLiteral("SELECT CloseTime FROM D_Shop WHERE ShopID=? AND \"Date\"=?"),
                                          {CurrentShop->ID(), EncodeDate(2026, 12, 15)})
                               .toDouble();
  // 18:45 is stored as the fraction 0.78125 of a day; the tolerance of 1e-6 is less than a tenth
  // of a second.
  EXPECT_NEAR(closeTime, EncodeTime(18, 45, 0, 0), 1e-6);

  // With the receiver: started with its arguments, then the window closes without its
  // closing steps (no question, no weekly receive).
  FakeProgram("zovuze");
  // No answer is scripted for this click, so a closing question would be reported as a failure.
  // The receiver is told the path of this program through /Host.
  office->ButtonRecv->Click();
  const QString args = QDir(ProgramDir()).filePath(QStringLiteral("zovuze.args"));
  ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(args) && !ReadBytes(args).isEmpty(); }));
  EXPECT_EQ(ReadBytes(args).trimmed(), (QStringLiteral("/H /Host=") + QCoreApplication::applicationFilePath()).toUtf8());
  EXPECT_FALSE(main.isVisible());
}

// The repair works through a program of its own, so the main window must make way at once.
// ShowCloseDialog=1 is set to prove that the closing question is skipped even where it is wanted.
TEST_F(MainWindow, OptionsRepairEndsTheProgramWithoutTheClosingSteps) {
  Load(QStringLiteral("[ApplicationKind]\r\nFRONT=1\r\nADMIN=1\r\n[General]\r\nShowCloseDialog=1\r\n"));
  TFormVesmarMain& main = Make();
  TScriptedDialogs dialogs;
  dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << q.toStdString(); };
  FakeProgram("ZUVodaz");
  main.show();
  ASSERT_TRUE(main.ButtonApOption->isEnabled());
  main.ButtonApOption->Click();
  auto* hub = qobject_cast<TFormOption*>(main.FrontPage());
  ASSERT_NE(hub, nullptr);
  // One answer for the repair's own question; a further dialog during the closing would find no
  // answer and fail the test.
  dialogs.Push(TDialogAnswer::Message(mrYes));  // the repair asks before it ends the program
  hub->ButtonClick(QStringLiteral("ButtonTableRebuild"));
  const QString args = QDir(ProgramDir()).filePath(QStringLiteral("ZUVodaz.args"));
  ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(args) && !ReadBytes(args).isEmpty(); }));
  // This flag is what lets the window close without its closing steps; TearDown resets it for the
  // tests that follow.
  EXPECT_TRUE(UpdateStarted);
  EXPECT_FALSE(main.isVisible()) << "closed without the closing-time question";
}

}  // namespace
