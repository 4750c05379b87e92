// The monitor's settings file, phone book, window position and settings round trip; the
// settings dialog's change flags; the log viewer; the tray icon's click rules.

#include "callerid/CallerIdMonitorFixture.h"
#include "callerid/NumberDisplayConfigFm.h"
#include "callerid/NumberDisplayLogViewerFm.h"
#include "callerid/NumberDisplayPlace.h"
#include "callerid/XvTaskTray.h"
#include "platform/rtl/TextLiterals.h"
#include "ui/controls/ScreenArea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using vesmar::test::CallerIdMonitor;
using vesmar::test::ReadBytes;
using vesmar::test::TempFolder;
using vesmar::test::WriteBytes;

// ---- settings file ----

TEST(MonitorSettings, DefaultsWhenKeysAreMissingAndValuesWhenPresent) {
  // No settings file exists yet in the new folder, so each value read here has to come from the
  // defaults record built for this folder and base name.
  TempFolder tmp;
  const QString ini = tmp.File(QStringLiteral("Vesmar_N.ini"));
  const TNumberDisplayConfig defaults = DefaultNumberDisplayConfig(tmp.Path(), QStringLiteral("Vesmar_N"));
  TNumberDisplayConfig c;
  LoadNumberDisplayConfig(ini, c, defaults);
  EXPECT_EQ(c.AdapterType, 0);
  EXPECT_EQ(c.ActionType, 1);
  EXPECT_EQ(c.TargetClassName, QStringLiteral("TFormVesmarMain"));
  EXPECT_EQ(c.BackColor, 0x00FDE6B5);
  EXPECT_EQ(c.FontSize, 12);
  EXPECT_EQ(c.FontName, U("ＭＳ ゴシック"));
  EXPECT_EQ(c.LogFileName, tmp.File(QStringLiteral("Logs/Vesmar_N.log")));
  EXPECT_EQ(c.LogViewer, QStringLiteral("notepad.exe"));
  EXPECT_EQ(c.PhoneBookFileName, tmp.File(QStringLiteral("phonebook.txt")));
  EXPECT_TRUE(c.AnimateEnabled);
  EXPECT_EQ(c.AnimateTime, 300);
  EXPECT_EQ(c.PortNo, 1);
  EXPECT_EQ(c.BitRate, 38400);
  EXPECT_EQ(c.CharSize, 8);
  EXPECT_EQ(c.FlowCtrl, 5);
  EXPECT_EQ(c.BufLenTrans, 4096);
  EXPECT_FALSE(ReadBytes(ini).size() > 0) << "reading writes nothing";

  // The second file names only some keys. 257 is 0x101, so storing it in a byte leaves 1; clRed is
  // 0x000000FF because the red part sits in the low byte of these colour values.
  WriteBytes(ini, ToCp932(U("[NumberDisplay]\r\nAdapterType=257\r\nBackColor=bad colour\r\nFontColor=clRed\r\n"
                             "FontName=IPAGothic\r\n[PortSetting]\r\nPortNo=3\r\nDevice=/dev/ttyUSB0\r\nParityBits=2\r\n")));
  LoadNumberDisplayConfig(ini, c, defaults);
  EXPECT_EQ(c.AdapterType, 1) << "a byte keeps its low byte";
  EXPECT_EQ(c.BackColor, 0x00FDE6B5) << "an unreadable colour gives the default";
  EXPECT_EQ(c.FontColor, 0x000000FF);
  EXPECT_EQ(c.FontName, QStringLiteral("IPAGothic"));
  EXPECT_EQ(c.PortNo, 3);
  EXPECT_EQ(c.PortDevice, QStringLiteral("/dev/ttyUSB0"));
  EXPECT_EQ(c.ParityBits, 2);

  // The round trip starts from the record just loaded and changes fields of several kinds: a
  // number, a flag, and a command path with Japanese letters that must survive the file's
  // encoding.
  TNumberDisplayConfig changed = c;
  changed.ActionType = 2;
  changed.CommandName = U("C:/呼び出し.exe");
  changed.FontSize = 20;
  changed.StoreLastState = true;
  changed.AnimateTime = 50;
  SaveNumberDisplayConfig(ini, changed, QPoint(11, 22));
  // Loading into a fresh record proves that the values come from the file. Flags of 0 mean that
  // the comparison finds no group of settings that differs.
  TNumberDisplayConfig back;
  LoadNumberDisplayConfig(ini, back, defaults);
  EXPECT_EQ(NumberDisplayChangeFlags(back, changed), 0);
  // The window position travels beside the record, not in it. The fallback here is (0, 0), so (11,
  // 22) can only have been read from the file.
  EXPECT_EQ(LoadNumberDisplayLastState(ini, QPoint()), QPoint(11, 22));
}

TEST(MonitorSettings, DialogCancelledOrUnchangedWritesNothing) {
  CallerIdMonitor m({}, false);
  // With the file removed first, its mere existence after a dialog run shows that something was
  // written. The check covers Create() as well as the dialog.
  QFile::remove(m.IniFile());
  m.Create();
  for (int result : {int(mrCancel), int(mrOk)}) {
    // The answer must be queued before the menu click, since the click runs the dialog to its end.
    // The lambda then acts as the user inside the open dialog, and what it returns becomes the
    // dialog's result.
    m.Dialogs.Push(TDialogAnswer::FormDriven([result](QDialog& d) {
      // OK has to go through the button's handler, which takes over what the controls hold; Cancel
      // returns its result without touching the dialog.
      if (result == mrOk) static_cast<TFormNumberDisplayConfig&>(d).ButtonOKClick();
      return result;
    }));
    m.Form->popConfigClick();
    EXPECT_FALSE(QFile::exists(m.IniFile())) << result;
  }
  // a change is saved
  m.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TFormNumberDisplayConfig&>(d);
    // One edited field is enough to make OK save. The path is only stored as text here, and the
    // value is then read back through a separate TIniFile.
    dlg.EBoxLogFileName->setText(QStringLiteral("/tmp/other.log"));
    dlg.ButtonOKClick();
    return int(mrOk);
  }));
  m.Form->popConfigClick();
  const TIniFile ini(m.IniFile());
  EXPECT_EQ(ini.ReadString(QStringLiteral("LogFile"), QStringLiteral("FileName"), QString()), QStringLiteral("/tmp/other.log"));
}

TEST(MonitorSettings, StartPositionByStoreLastState) {
  // This size is used for the pure corner arithmetic further down; the rows that create a window
  // use that window's own size instead.
  const QSize size(180, 129);
  // The first two rows hold the same saved position, so only StoreLastState can account for the
  // different outcome. The third shows that a missing position falls back to the corner.
  struct Row {
    const char* name;
    QString ini;
    bool corner;
  } rows[] = {
      {"store on: corner whatever is saved", QStringLiteral("[NumberDisplay]\r\nStoreLastState=1\r\n[LastState]\r\nLeft=5\r\nTop=6\r\n"), true},
      {"store off: saved position", QStringLiteral("[NumberDisplay]\r\nStoreLastState=0\r\n[LastState]\r\nLeft=5\r\nTop=6\r\n"), false},
      {"store off, no keys: corner", QStringLiteral("[NumberDisplay]\r\nStoreLastState=0\r\n"), true},
  };
  for (const Row& row : rows) {
    CallerIdMonitor m({}, false);
    // The file has to be in place before Create(), because the start position is settled while the
    // window is being made.
    WriteBytes(m.IniFile(), row.ini.toLatin1());
    m.Create();
    const QPoint expected = row.corner ? TaskbarCornerPosition(m.Form->size()) : QPoint(5, 6);
    EXPECT_EQ(m.Form->pos(), expected) << row.name;
  }
  // the corner rule against a taskbar
  EXPECT_EQ(TaskbarCornerPosition(QSize(1920, 1080), QRect(0, 1040, 1920, 40), size), QPoint(1740, 911));
  // A taskbar on the right limits x and leaves y to the screen: 1860 - 180 = 1680 and 1080 - 129 =
  // 951. With the bottom one above it is the reverse: 1920 - 180 = 1740 and 1040 - 129 = 911.
  EXPECT_EQ(TaskbarCornerPosition(QSize(1920, 1080), QRect(1860, 0, 60, 1080), size), QPoint(1680, 951));
  // Taskbars at the top or on the left do not touch the bottom right corner, so both give the
  // plain screen corner, 1920 - 180 and 1080 - 129.
  EXPECT_EQ(TaskbarCornerPosition(QSize(1920, 1080), QRect(0, 0, 1920, 40), size), QPoint(1740, 951));
  EXPECT_EQ(TaskbarCornerPosition(QSize(1920, 1080), QRect(0, 0, 60, 1080), size), QPoint(1740, 951));
  // the taskbar as the screen's available area leaves it: on the right, at the bottom, none
  const QRect screen(0, 0, 1920, 1080);
  // The taskbar is what the available area leaves over: 1920 - 1860 = 60 pixels on the right, over
  // the full height.
  EXPECT_EQ(TaskbarRect(screen, QRect(0, 0, 1860, 1080)), QRect(1860, 0, 60, 1080));
  EXPECT_EQ(TaskbarRect(screen, QRect(0, 0, 1920, 1040)), QRect(0, 1040, 1920, 40));
  // Here one pixel is missing both on the right and at the bottom. The right side wins, and the
  // strip still has the full height of 1080.
  EXPECT_EQ(TaskbarRect(screen, QRect(0, 0, 1919, 1079)), QRect(1919, 0, 1, 1080));
  EXPECT_EQ(TaskbarRect(screen, screen), QRect());
  EXPECT_EQ(TaskbarRect(screen, QRect(0, 40, 1920, 1040)), QRect()) << "a taskbar at the top leaves the corner free";
}

// The window shown in the corner of a 1366×768 screen with a 40-pixel panel: its title bar,
// its border and its OK and 登録 buttons all lie inside the work area.
TEST(MonitorSettings, ShownWindowKeepsItsButtonsAboveThePanel) {
  // 768 - 40 = 728 is the height left above the panel.
  const QRect area(0, 0, 1366, 728);
  // The work area is set outside the monitor object, so it would stay for later tests; the empty
  // rectangle at the end takes it back. It is set before the window is made so that the layout
  // sees it.
  SetScreenWorkArea(area);
  CallerIdMonitor m({}, false);
  m.Create();
  // QRect::right() and bottom() give the last pixel inside, 1365 and 727, hence the + 1 to reach
  // the edges 1366 and 728.
  m.Form->move(area.right() + 1 - m.Form->width(), area.bottom() + 1 - m.Form->height());  // the client in the corner
  m.Form->ShowNumber(QStringLiteral("0312345678"), true);
  // The window slides up into its place: where it comes to rest is what must fit.
  for (auto* slide : m.Form->findChildren<QPropertyAnimation*>()) slide->setCurrentTime(slide->totalDuration());
  // The frame rectangle takes in the title bar and the border, which the form's own size does not;
  // a check of the client area alone could pass with the frame over the panel.
  const QRect frame = WindowFrameRect(m.Form.get());
  EXPECT_TRUE(area.contains(frame)) << frame.y() << " + " << frame.height();
  // The button's lower edge is taken in form coordinates and moved to screen coordinates by adding
  // the top of the client area. It may reach 727 + 1 = 728 but go no further.
  for (QWidget* b : std::initializer_list<QWidget*>{m.Form->ButtonOK, m.Form->ButtonRegister})
    EXPECT_LE(b->mapTo(m.Form.get(), QPoint(0, b->height())).y() + m.Form->geometry().y(), area.bottom() + 1);
  m.Form->hide();
  SetScreenWorkArea({});
}

// ---- phone book ----

TEST(MonitorPhoneBook, LookupWithoutCaseAndRegistrationSortedWithoutDuplicates) {
  // Action 0 shows the number in this window and uses the phone book. The default action 1 hands
  // the number to another window, so it has to be overridden before Create().
  CallerIdMonitor m([](TIniFile& ini) { ini.WriteInteger(QStringLiteral("NumberDisplay"), QStringLiteral("ActionType"), 0); }, false);
  // The entries are out of order on purpose, so the sorted file at the end shows that registering
  // a name rewrites the whole book. The file name is the default one from the settings.
  WriteBytes(m.Tmp.File(QStringLiteral("phonebook.txt")), ToCp932(U("0399999999=山田\r\nabc123=佐藤\r\n0311111111=鈴木\r\n")));
  m.Create();
  QString name;
  // The book holds abc123 in small letters, so a hit on ABC123 proves the comparison ignores case.
  // ASSERT is used because the name is read next.
  ASSERT_TRUE(m.Form->FindPhoneBookName(QStringLiteral("ABC123"), name));
  EXPECT_EQ(name, U("佐藤"));
  EXPECT_FALSE(m.Form->FindPhoneBookName(QStringLiteral("0300000000"), name));
  // a known number shows two lines and cannot be registered again
  m.Form->HandleNumber(QStringLiteral("0311111111"));
  EXPECT_EQ(m.Form->LabelTelNo->text(), QStringLiteral("0311111111\r\n") + U("鈴木"));
  EXPECT_FALSE(m.Form->ButtonRegister->isEnabled());
  // an unknown one is registered; twice gives one line
  m.Tick += 5000;
  m.Form->HandleNumber(QStringLiteral("0322222222"));
  EXPECT_TRUE(m.Form->ButtonRegister->isEnabled());
  // Each round needs its own queued answer, as the register button asks for the name every time.
  // The handler is called directly, so the second round does not depend on the button's enabled
  // state.
  for (int i = 0; i < 2; ++i) {
    m.Dialogs.Push(TDialogAnswer::Input(U("田中")));
    m.Form->ButtonRegisterClick();
  }
  // The label gains a line at each registration, so the name stands there twice, while the book
  // below keeps one line for the number.
  EXPECT_EQ(m.Form->LabelTelNo->text(), QStringLiteral("0322222222\r\n") + U("田中") + QStringLiteral("\r\n") + U("田中"));
  const QString saved = FromCp932(ReadBytes(m.Tmp.File(QStringLiteral("phonebook.txt"))));
  // The order follows the text before the equals sign, digits ahead of letters: 0311111111, the
  // new 0322222222, 0399999999, then abc123.
  EXPECT_EQ(saved, U("0311111111=鈴木\r\n0322222222=田中\r\n0399999999=山田\r\nabc123=佐藤\r\n"));
}

// The log, the phone book and the log viewer's copy name callers: whatever the umask, none
// gives others rights, nor does the log folder the monitor makes.
TEST(MonitorPhoneBook, TheLogThePhoneBookAndTheirFolderGiveOthersNothingWhateverTheUmask) {
  // The mask 07777 drops the file type bits and keeps the permissions. A failed stat gives 0,
  // which matches no expected mode, so a missing path cannot pass.
  const auto mode = [](const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
  };
  // A umask of 0 takes no permission bits away, so the modes found later are those the code itself
  // asked for. It is declared before the monitor and thus outlasts it.
  vesmar::test::ScopedUmask mask(0);
  CallerIdMonitor m([](TIniFile& ini) { ini.WriteInteger(QStringLiteral("NumberDisplay"), QStringLiteral("ActionType"), 0); }, false);
  m.Create();
  m.Form->HandleNumber(QStringLiteral("0322222222"));
  m.Dialogs.Push(TDialogAnswer::Input(U("田中")));
  m.Form->ButtonRegisterClick();
  TLogViewer viewer;
  // The call handled above wrote the log's one line, and registering the name wrote the phone
  // book. The viewer loads that log so that its save command can make the third file.
  viewer.ShowLog(m.LogFile());
  ASSERT_EQ(viewer.RowCount(), 1);
  const QString copy = m.Tmp.File(QStringLiteral("copy.log"));
  m.Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, copy));
  viewer.N5Click();
  // 0750 and 0640 both end in 0: owner and group have access, others have none. The folder needs
  // its own check because its rights decide who can list or enter it.
  EXPECT_EQ(mode(QFileInfo(m.LogFile()).absolutePath()), 0750u) << "the log folder";
  for (const QString& file : {m.LogFile(), m.Tmp.File(QStringLiteral("phonebook.txt")), copy}) {
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_EQ(mode(file), 0640u) << file.toStdString();
  }
  m.Form.reset();
}

// ---- hand-off by command ----

TEST(MonitorHandOff, CommandGetsTheNumberAsItsOneArgument) {
  CallerIdMonitor m({}, false);
  const QString script = m.Tmp.File(QStringLiteral("call.sh"));
  const QString out = m.Tmp.File(QStringLiteral("args.txt"));
  // The script prints the argument count, then each argument, with a bar after every item. A
  // single argument A gives 1|A|, while a split number would show a higher count.
  WriteBytes(script, (QStringLiteral("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '") + out + QStringLiteral("'\n")).toUtf8());
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  TIniFile ini(m.IniFile());
  ini.WriteInteger(QStringLiteral("NumberDisplay"), QStringLiteral("ActionType"), 2);
  ini.WriteString(QStringLiteral("NumberDisplay"), QStringLiteral("CommandName"), script);
  m.Create();
  // A shell would act on the semicolon, the $(...) and the quote. The text arriving whole shows
  // that the number is passed as an argument and not pasted into a command line.
  const QString number = QStringLiteral("03;touch$(x)'1");
  m.Form->HandleNumber(number);
  // The command runs as a separate process, so its output appears some time later; the closing bar
  // marks that the script has written.
  ASSERT_TRUE(vesmar::test::WaitUntil([&] { return ReadBytes(out).endsWith('|'); }, 10000));
  EXPECT_EQ(QString::fromUtf8(ReadBytes(out)), QStringLiteral("1|") + number + u'|');
  EXPECT_EQ(m.LogLines(), QStringList{U("電話着信 ") + number});
}

// ---- settings dialog ----

TEST(MonitorConfigDialog, ChangeFlagsAsATable) {
  // A row's edit works on the open dialog. The result is what Execute() returns, and flags is the
  // set of ndc bits for the groups that changed.
  struct Row {
    const char* name;
    std::function<void(TFormNumberDisplayConfig&)> edit;
    bool result;
    uint8_t flags;
  };
  const Row rows[] = {
      {"no change", [](TFormNumberDisplayConfig&) {}, false, 0},
      {"font only",
       [](TFormNumberDisplayConfig& d) {
         // FontChooser is a static hook that takes the place of the font dialog. It stays set for
         // the rows that follow, which is why the test clears it after the loop.
         TFormNumberDisplayConfig::FontChooser = [](QFont& f, QWidget*) {
           f.setPointSize(20);
           return true;
         };
         d.ButtonBrowseFont->click();
       },
       true, ndcDisplay},
      {"adapter", [](TFormNumberDisplayConfig& d) { d.ComboAdapter->setCurrentIndex(1); }, true, ndcAdapter},
      {"port number", [](TFormNumberDisplayConfig& d) { d.SBoxPort->setValue(4); }, true, ndcPort},
      {"parity", [](TFormNumberDisplayConfig& d) { d.ComboParityBits->setCurrentIndex(2); }, true, ndcPort},
      {"action and command",
       [](TFormNumberDisplayConfig& d) {
         // Both edits belong to the same group, so two changed fields still give the single flag
         // ndcAction.
         d.ComboActionType->setCurrentIndex(2);
         d.EBoxCommandName->setText(QStringLiteral("/usr/bin/true"));
       },
       true, ndcAction},
      {"target class differs in case only", [](TFormNumberDisplayConfig& d) { d.EBoxTargetClassName->setText(QStringLiteral("tformvesmarmain")); },
       true, ndcAction},
      {"log file", [](TFormNumberDisplayConfig& d) { d.EBoxLogFileName->setText(QStringLiteral("x.log")); }, true, ndcLog},
      {"window", [](TFormNumberDisplayConfig& d) { d.CBoxStoreLastState->setChecked(true); }, true, ndcWindow},
      {"colour and animate time",
       [](TFormNumberDisplayConfig& d) {
         // The default time is 300, so 500 counts as a change. Time and colour lie in different
         // groups, and their flags are combined with OR.
         d.SBoxWindowAnimateTime->setValue(500);
         d.ButtonBrowseBackColor->click();
       },
       true, ndcDisplay | ndcWindow},
      {"bit rate text that is no number keeps the value", [](TFormNumberDisplayConfig& d) { d.ComboBitRate->setCurrentIndex(-1); }, false, 0},
  };
  TempFolder tmp;
  for (const Row& row : rows) {
    TScriptedDialogs dialogs;
    TFormNumberDisplayConfig dlg;
    // Every row starts from fresh defaults, so no edit carries over. The copy in before allows the
    // check that an OK without a change leaves the caller's record alone.
    TNumberDisplayConfig config = DefaultNumberDisplayConfig(tmp.Path(), QStringLiteral("Vesmar_N"));
    const TNumberDisplayConfig before = config;
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& d) {
      // The colour button opens a second dialog inside the running one, which needs its own
      // answer. The row is recognised by its name, so renaming it has to keep the word colour.
      if (QString::fromLatin1(row.name).contains(QStringLiteral("colour")))
        dialogs.Push(TDialogAnswer::Choice(TDialogKind::Color, QStringLiteral("$000000FF")));
      auto& form = static_cast<TFormNumberDisplayConfig&>(d);
      EXPECT_EQ(form.PageControl1->currentWidget(), form.SheetAction) << row.name;
      row.edit(form);
      form.ButtonOKClick();
      return int(mrOk);
    }));
    // OK alone does not make Execute() true: the rows that change nothing are confirmed too and
    // still return false.
    EXPECT_EQ(dlg.Execute(config), row.result) << row.name;
    EXPECT_EQ(dlg.ChangeFlags(), row.flags) << row.name;
    EXPECT_EQ(NumberDisplayChangeFlags(config, before) == 0, !row.result) << row.name << ": copied back only on a change";
  }
  TFormNumberDisplayConfig::FontChooser = nullptr;
}

TEST(MonitorConfigDialog, PortDefaultsAndActionControls) {
  TFormNumberDisplayConfig dlg;
  TempFolder tmp;
  TNumberDisplayConfig config = DefaultNumberDisplayConfig(tmp.Path(), QStringLiteral("Vesmar_N"));
  // These values differ from what the defaults button sets, so a button that did nothing would
  // show. The port number 7 is checked afterwards because the button must leave it alone.
  config.BufLenTrans = 128;
  config.BufLenReceive = 256;
  config.PortNo = 7;
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& form = static_cast<TFormNumberDisplayConfig&>(d);
    // The adapter is chosen before the button is pressed, and the expected 9600 and 7 differ from
    // the 38400 and 8 the record starts with.
    form.ComboAdapter->setCurrentIndex(1);
    form.ButtonPortDefault->click();
    EXPECT_EQ(form.ComboBitRate->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(form.ComboCharSize->currentText(), QStringLiteral("7"));
    EXPECT_EQ(form.ComboParityBits->currentText(), U("偶数"));
    EXPECT_EQ(form.ComboStopBits->currentText(), QStringLiteral("1"));
    EXPECT_EQ(form.ComboFlow->currentText(), U("なし"));
    EXPECT_EQ(form.SBoxBufLenReceive->value(), 4096);
    EXPECT_EQ(form.SBoxBufLenTrans->value(), 4096);
    EXPECT_EQ(form.SBoxPort->value(), 7);
    // Each action enables the one edit field it uses: the phone book for 0, the target class for
    // 1, the command for 2.
    const struct {
      int action;
      bool phone, target, command;
    } rows[] = {{0, true, false, false}, {1, false, true, false}, {2, false, false, true}};
    // The loop ends on action 2 while the record began with 1. That is where ndcAction in the
    // flags below comes from.
    for (const auto& r : rows) {
      form.ComboActionType->setCurrentIndex(r.action);
      EXPECT_EQ(form.EBoxPhoneBookFileName->isEnabled(), r.phone) << r.action;
      EXPECT_EQ(form.EBoxTargetClassName->isEnabled(), r.target) << r.action;
      EXPECT_EQ(form.EBoxCommandName->isEnabled(), r.command) << r.action;
    }
    form.ButtonOKClick();
    return int(mrOk);
  }));
  ASSERT_TRUE(dlg.Execute(config));
  EXPECT_EQ(dlg.ChangeFlags(), ndcAdapter | ndcPort | ndcAction);
  EXPECT_EQ(config.BitRate, 9600);
  // Parity is stored as a number, and 2 is the entry the list shows as 偶数 (even).
  EXPECT_EQ(config.ParityBits, 2);
  EXPECT_EQ(config.CharSize, 7);
  EXPECT_EQ(config.AdapterType, 1);
}

// ---- log viewer ----

TEST(MonitorLogViewer, RowsCountTextAndIcons) {
  TempFolder tmp;
  const QString log = tmp.File(QStringLiteral("a.log"));
  // The fields are separated by spaces: date, time, kind, then the text. The fifth line has a kind
  // of its own for the general icon, and the last is too short to be split into fields.
  WriteBytes(log, ToCp932(U("2026/12/15 10:00:00 ポート接続 COM1\r\n"
                             "2026/12/15 10:00:01 ポート切断 COM1\r\n"
                             "2026/12/15 10:01:00 電話着信 0312345678\r\n"
                             "2026/12/15 10:02:00 エラー 電話番号受信エラー:031 [CID:031:e:0009] more\r\n"
                             "2026/12/15 10:03:00 その他 x\r\n"
                             "short line\r\n")));
  TLogViewer viewer;
  viewer.ShowLog(log);
  ASSERT_EQ(viewer.RowCount(), 6);
  EXPECT_EQ(viewer.ListVLog->model()->rowCount(), 6);
  EXPECT_EQ(viewer.StatusPanel0->text(), U("6件のログ"));
  EXPECT_EQ(viewer.StatusPanel1->text(), log);
  // The icon follows the kind of line: port connected 0, port disconnected 1, incoming call 2,
  // error 4, another kind 5. The line that cannot be split gets -1.
  const int icons[] = {0, 1, 2, 4, 5, -1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(viewer.ListVLogData(i).ImageIndex, icons[i]) << i;
  const TLogViewRow error = viewer.ListVLogData(3);
  EXPECT_EQ(error.Caption, QStringLiteral("2026/12/15"));
  // The date becomes the caption and the other fields the sub-items, so sub-item 2 is shown in
  // model column 3.
  EXPECT_EQ(error.SubItems, (QStringList{QStringLiteral("10:02:00"), U("エラー"), U("電話番号受信エラー:031"),
                                         QStringLiteral("[CID:031:e:0009]"), QStringLiteral("more")}));
  EXPECT_EQ(viewer.ListVLog->model()->index(3, 3).data().toString(), U("電話番号受信エラー:031"));
  EXPECT_TRUE(viewer.ListVLogData(5).Caption.isEmpty());

  // save as: the lines as loaded, not the file as it is now
  WriteBytes(log, QByteArray("changed\r\n"));
  TScriptedDialogs dialogs;
  // The chosen name has no extension, and the viewer adds .log to it. Six lines in the copy,
  // against the one now in the source file, show that they came from memory.
  const QString copy = tmp.File(QStringLiteral("copy"));
  dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, copy));
  viewer.N5Click();
  const QStringList lines = FromCp932(ReadBytes(copy + QStringLiteral(".log"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  EXPECT_EQ(lines.size(), 6);
  // open another: an empty file
  const QString empty = tmp.File(QStringLiteral("empty.log"));
  // An empty file must give no row at all, not one blank row, and still become the viewer's
  // current file.
  WriteBytes(empty, QByteArray());
  dialogs.Push(TDialogAnswer::Choice(TDialogKind::OpenFile, empty));
  viewer.N4Click();
  EXPECT_EQ(viewer.RowCount(), 0);
  EXPECT_EQ(viewer.CountText(), U("0件のログ"));
  EXPECT_EQ(viewer.FileName(), empty);
}

TEST(MonitorLogViewer, MonitorLogLinesOpenInTheViewer) {
  CallerIdMonitor m([](TIniFile& ini) { ini.WriteInteger(QStringLiteral("NumberDisplay"), QStringLiteral("ActionType"), 0); }, false);
  m.Create();
  m.Form->HandleNumber(QStringLiteral("0312345678"));
  m.Form->popViewLogClick();
  // The menu command opens a shared viewer that the test reaches through GetLogViewer(). It
  // outlives the click, so it is reset at the end to keep it out of later tests.
  TLogViewer* viewer = GetLogViewer();
  ASSERT_EQ(viewer->RowCount(), 1);
  EXPECT_EQ(viewer->ListVLogData(0).ImageIndex, 2);
  // Sub-items 0 and 1 are the time and the kind, so the number is at 2. This ties the format the
  // monitor writes to the one the viewer splits.
  EXPECT_EQ(viewer->ListVLogData(0).SubItems.value(2), QStringLiteral("0312345678"));
  ResetLogViewer();
}

// ---- tray icon ----

TEST(MonitorTray, ClickStateMachineAsATable) {
  using M = TTrayMouseMessage;
  // The events are listed in the order the handlers run. A click needs a press before the release
  // and is reported ahead of the up event; with AutoPopup on, the right button gives no click, as
  // it is kept for the menu.
  struct Row {
    const char* name;
    bool autoPopup;
    QList<M> messages;
    QStringList events;
  };
  const Row rows[] = {
      {"left click", true, {M::LButtonDown, M::LButtonUp}, {"down L", "click L", "up L"}},
      {"up without down: no click", true, {M::LButtonUp}, {"up L"}},
      {"right click with auto popup: menu", true, {M::RButtonDown, M::RButtonUp}, {"down R", "up R"}},
      {"right click without auto popup: click", false, {M::RButtonDown, M::RButtonUp}, {"down R", "click R", "up R"}},
      {"right up without down", false, {M::RButtonUp}, {"up R"}},
      {"double click", true, {M::LButtonDblClk}, {"double", "down L double"}},
      {"right double click", true, {M::RButtonDblClk}, {"double", "down R double"}},
      {"middle", true, {M::MButtonDown, M::MButtonUp}, {"down M", "up M"}},
      {"one down, two ups", false, {M::LButtonDown, M::LButtonUp, M::LButtonUp}, {"down L", "click L", "up L", "up L"}},
      {"move", true, {M::MouseMove}, {"move"}},
  };
  auto name = [](TTrayButton b) { return b == TTrayButton::Left ? QStringLiteral("L") : b == TTrayButton::Right ? QStringLiteral("R") : QStringLiteral("M"); };
  for (const Row& row : rows) {
    TXvTaskTray tray;
    tray.AutoPopup = row.autoPopup;
    QStringList events;
    tray.OnClick = [&](TTrayButton b) { events << QStringLiteral("click ") + name(b); };
    tray.OnDblClick = [&] { events << QStringLiteral("double"); };
    tray.OnMouseMove = [&](QPoint) { events << QStringLiteral("move"); };
    tray.OnMouseDown = [&](TTrayButton b, TTrayShift s, QPoint) {
      events << QStringLiteral("down ") + name(b) + (s == TTrayShift::Double ? QStringLiteral(" double") : QString());
    };
    tray.OnMouseUp = [&](TTrayButton b, QPoint) { events << QStringLiteral("up ") + name(b); };
    // Messages go straight into the tray object, so the rules are tested without a real pointer or
    // desktop tray.
    for (M message : row.messages) tray.MouseMessage(message, QPoint(1, 1));
    EXPECT_EQ(events, row.events) << row.name;
  }
  TXvTaskTray tray;
  EXPECT_FALSE(tray.Added());
  // The text has 10 + 40 = 50 characters of two bytes each in CP932, 100 bytes in all, so it has
  // to be cut to fit into 63.
  tray.SetText(U("ナンバーディスプレイ") + QString(40, u'あ'));
  EXPECT_TRUE(tray.Added()) << "a change before the icon was added adds it";
  EXPECT_LE(ToCp932(tray.ShownText()).size(), 63);
  // switching off an icon not yet added leaves it not added, and on adds it
  TXvTaskTray off;
  off.SetEnabled(false);
  EXPECT_FALSE(off.Added());
  off.SetEnabled(true);
  EXPECT_TRUE(off.Added());
  off.SetEnabled(false);
  EXPECT_FALSE(off.Added());
}

}  // namespace
