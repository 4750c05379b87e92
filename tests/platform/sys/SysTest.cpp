// Remote-session detection from the environment, and the folder monitor driven by the
// system's change notification and the shared polling timer.
#include "platform/sys/DirMontr.h"
#include "platform/sys/XvShellLink.h"
#include "platform/sys/XvWTSUtils.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace vesmar::test;

namespace {

// Sets environment variables for the lifetime of the object; null values unset them.
class EnvScope {
 public:
  // Saves the value and the set/unset state of a fixed list of names and unsets them all before
  // writing vars, so a test run inside an SSH session starts from the same blank state as one at a
  // console. Only names in this list are put back by the destructor, so a variable newly used by a
  // test row belongs in the list too.
  explicit EnvScope(const std::map<QByteArray, const char*>& vars) {
    for (const char* name : {"VESMAR_REMOTE_SESSION", "SSH_CONNECTION", "SSH_CLIENT", "XRDP_SESSION",
                             "VNCDESKTOP", "REMOTEHOST", "VESMAR_REMOTE_CLIENT", "DISPLAY", "SSH_TTY"}) {
      FSaved[name] = qgetenv(name);
      // qgetenv gives an empty array for an unset variable and for an empty one, so this flag is
      // needed to tell the two apart when restoring.
      FHad[name] = qEnvironmentVariableIsSet(name);
      qunsetenv(name);
    }
    // Runs after the loop above has unset the listed names; a null value therefore needs no call
    // for them.
    for (const auto& [name, value] : vars)
      if (value) qputenv(name.constData(), value);
  }
  // Goes by the saved names and not by the ones passed in, so a variable that a test set but that
  // did not exist before is removed again.
  ~EnvScope() {
    for (const auto& [name, value] : FSaved) {
      if (FHad[name])
        qputenv(name.constData(), value);
      else
        qunsetenv(name.constData());
    }
  }

 private:
  // Both maps are filled together in the constructor and hold the same keys, so the lookup in FHad
  // while walking FSaved finds an entry for each name.
  std::map<QByteArray, QByteArray> FSaved;
  std::map<QByteArray, bool> FHad;
};

constexpr int kWaitMs = 15000;  // generous: only a limit for a test that would hang

}  // namespace

TEST(XvWTSInfo, RemoteSessionFromTheEnvironment) {
  struct Row {
    const char* Name;
    std::map<QByteArray, const char*> Env;
    bool Remote;
    QString Client, StationStart;
  } rows[] = {
      {"local console", {}, false, {}, {}},
      {"ssh",
       {{"SSH_CONNECTION", "192.0.2.5 50000 10.0.0.1 22"}, {"SSH_TTY", "/dev/pts/3"}},
       true,
       u"192.0.2.5"_qs,
       u"ssh:/dev/pts/3"_qs},
      {"xrdp",
       {{"XRDP_SESSION", "1"}, {"DISPLAY", ":10.0"}, {"REMOTEHOST", "reception-pc"}},
       true,
       u"reception-pc"_qs,
       u"xrdp::10.0"_qs},
      {"override on",
       {{"VESMAR_REMOTE_SESSION", "1"}, {"VESMAR_REMOTE_CLIENT", "shop2"}},
       true,
       u"shop2"_qs,
       {}},
      {"override off beats ssh",
       {{"VESMAR_REMOTE_SESSION", "0"}, {"SSH_CONNECTION", "192.0.2.5 1 10.0.0.1 22"}},
       false,
       {},
       {}},
  };
  for (const Row& row : rows) {
    // Has to come before info, so that the environment is in place when TXvWTSInfo is constructed.
    // It is undone at the end of each pass, so no row sees the variables of the one before.
    EnvScope env(row.Env);
    EXPECT_EQ(IsRemoteSession(), row.Remote) << row.Name;
    TXvWTSInfo info;
    EXPECT_EQ(info.RemoteSession, row.Remote) << row.Name;
    EXPECT_EQ(info.ClientName, row.Client) << row.Name;
    // Only a prefix is compared, and an empty prefix fits any name: the "override on" row thus
    // leaves the station name open, while the local rows get their strict check below.
    EXPECT_TRUE(info.WinStationName.startsWith(row.StationStart)) << row.Name;
    if (!row.Remote) {
      EXPECT_TRUE(info.UserName.isEmpty() && info.DomainName.isEmpty() && info.WinStationName.isEmpty())
          << row.Name;
    }
    EXPECT_EQ(info.QueryInfo(15), u"Not Supported"_qs) << row.Name;
    // A null and an empty QString compare equal, so either result passes. Both QueryInfo answers
    // are the same for local and remote rows.
    EXPECT_EQ(info.QueryInfo(17), QString()) << row.Name;
    EXPECT_EQ(info.ServerHandle, 0u);
  }
}

// The active count, the timer and the interval are shared by all monitors in the process. The test
// therefore needs no monitor to be active when it starts, and has to leave the interval as it
// found it.
TEST(DirMonitor, SharedTimerFollowsTheActiveMonitors) {
  TempFolder dir;
  EXPECT_EQ(TDirMonitor::ActiveCount(), 0);
  TDirMonitor::PollAll();  // nothing to do, no error
  {
    // The inner block lets b be destroyed while it is still active; the checks after the block
    // show that this alone empties the list and stops the timer.
    TDirMonitor a, b;
    a.SetDirectory(dir.Path());
    b.SetDirectory(dir.Path());
    EXPECT_EQ(a.Filter(), dmfFileName | dmfAttributes | dmfSize | dmfLastWrite);
    // As the interval is shared, 2000 is seen here only if no earlier test has left another value
    // behind.
    EXPECT_EQ(a.Interval(), 2000);
    a.SetActive(true);
    EXPECT_TRUE(TDirMonitor::TimerRunning());
    b.SetInterval(500);
    EXPECT_EQ(a.Interval(), 500) << "one interval for all";
    b.SetActive(true);
    a.SetActive(false);
    EXPECT_TRUE(TDirMonitor::TimerRunning());
    b.SetActive(false);
    EXPECT_FALSE(TDirMonitor::TimerRunning()) << "the last one off stops the timer";
    b.SetActive(true);
    EXPECT_TRUE(TDirMonitor::TimerRunning());
    EXPECT_EQ(TDirMonitor::ActiveCount(), 1);
  }
  EXPECT_EQ(TDirMonitor::ActiveCount(), 0) << "freeing an active monitor takes it off the list";
  EXPECT_FALSE(TDirMonitor::TimerRunning());
  // The interval outlives the monitors that set it. This one is never switched on and serves only
  // to put the shared value back to 2000 for later tests.
  TDirMonitor probe;
  probe.SetInterval(2000);
}

// That a monitor stays silent cannot be waited for. Each step therefore waits until a monitor that
// must report has done so, forces one more poll, and only then checks that the others counted
// nothing.
TEST(DirMonitor, ReportsChangesBySubFolderSwitchAndFilter) {
  TempFolder dir;
  QDir().mkpath(dir.File(u"sub"_qs));
  // The file and the sub-folder are made before any monitor is active, so they belong to the
  // starting state and are not changes to report.
  WriteBytes(dir.File(u"existing.txt"_qs), "1");

  TDirMonitor top, tree, dirsOnly, missing;
  top.SetDirectory(dir.Path());
  tree.SetDirectory(dir.Path());
  tree.SetIncludeSubDir(true);
  dirsOnly.SetDirectory(dir.Path());
  dirsOnly.SetFilter(dmfDirName);
  missing.SetDirectory(dir.File(u"does-not-exist"_qs));
  int topCalls = 0;
  top.OnChange = [&](TDirMonitor* sender) {
    EXPECT_EQ(sender, &top);
    ++topCalls;
  };
  // The spies are connected before the monitors are switched on, so no early signal goes
  // uncounted.
  QSignalSpy topSpy(&top, &TDirMonitor::Changed), treeSpy(&tree, &TDirMonitor::Changed),
      dirsSpy(&dirsOnly, &TDirMonitor::Changed), missingSpy(&missing, &TDirMonitor::Changed);
  for (TDirMonitor* m : {&top, &tree, &dirsOnly, &missing}) m->SetActive(true);
  // Set through one monitor but valid for all four, which keeps the waits below short. The last
  // line of the test sets it back.
  top.SetInterval(100);
  EXPECT_TRUE(missing.Active()) << "a missing folder is no error";

  // A new file in the folder: reported within an interval to the monitors that look for files.
  WriteBytes(dir.File(u"arrived.vcf"_qs), "BEGIN:VCARD");
  // qWaitFor keeps the event loop running, which timers and queued notifications need; a plain
  // sleep would hold them up.
  EXPECT_TRUE(QTest::qWaitFor([&] { return topSpy.count() > 0 && treeSpy.count() > 0; }, kWaitMs));
  // The OnChange handler and the Changed signal go together, one call for each signal.
  EXPECT_EQ(topCalls, topSpy.count());
  // The monitors are polled by the same tick, so the folder-name monitor has been asked too.
  TDirMonitor::PollAll();
  EXPECT_EQ(dirsSpy.count(), 0) << "a file is no folder-name change";

  // A file written in a sub-folder: only the monitor with the sub-folder switch.
  topSpy.clear();
  treeSpy.clear();
  WriteBytes(dir.File(u"sub/inner.txt"_qs), "x");
  EXPECT_TRUE(QTest::qWaitFor([&] { return treeSpy.count() > 0; }, kWaitMs));
  TDirMonitor::PollAll();
  // Creating inner.txt also updates the last-write time of the folder "sub" itself, an entry of
  // the watched folder; the monitor without the switch must stay silent about that as well.
  EXPECT_EQ(topSpy.count(), 0) << "a sub-folder change without the switch";

  // A write to an existing file changes its size and last-write time.
  treeSpy.clear();
  {
    // The block closes the file, and so flushes it, before the wait begins. Append keeps the old
    // content: the size goes from 1 byte to 5.
    QFile f(dir.File(u"existing.txt"_qs));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("more");
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return topSpy.count() > 0; }, kWaitMs));

  // A new folder: the folder-name monitor fires.
  QDir().mkdir(dir.File(u"newdir"_qs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return dirsSpy.count() > 0; }, kWaitMs));
  EXPECT_EQ(missingSpy.count(), 0);

  // Pointed at another folder, the monitor watches that one from then on.
  TempFolder other;
  // Cleared so that reports counted for the old folder cannot satisfy the wait below. The monitor
  // stays active while its folder is changed; no second SetActive is needed.
  topSpy.clear();
  top.SetDirectory(other.Path());
  WriteBytes(other.File(u"there.txt"_qs), "x");
  EXPECT_TRUE(QTest::qWaitFor([&] { return topSpy.count() > 0; }, kWaitMs));
  top.SetInterval(2000);
}

TEST(XvShellLink, SavesALauncherThatReadsBack) {
  ASSERT_TRUE(HasProgram(u"desktop-file-validate"_qs));
  TempFolder dir;
  const QString file = dir.File(u"ベスマー 予約.desktop"_qs);
  TXvShellLink link;
  link.Path = u"/opt/vesmar/Vesmar J"_qs;
  // Holds the cases that need care on an Exec line: quotes, a blank inside an argument and a
  // percent sign.
  link.Paramater = u"\"/INI=/srv/shop 1/Vesmar_J.ini\" OffLine 100%"_qs;
  link.Caption = u"サロンの予約と会計"_qs;
  link.WorkDir = u"/opt/vesmar"_qs;
  link.IconFile = u"/opt/vesmar/vesmar.png"_qs;
  link.IconIndex = 2;
  link.ShowState = ssMaximized;
  link.SaveToFile(file);
  EXPECT_EQ(link.FileName, file);
  const ProcessResult v = RunProgram(u"desktop-file-validate"_qs, {file});
  EXPECT_EQ(v.ExitCode, 0) << v.Out.toStdString() << v.Err.toStdString();
  const QString text = QString::fromUtf8(ReadBytes(file));
  EXPECT_TRUE(text.contains(u"X-Vesmar-ShowCommand=3\n"_qs)) << text.toStdString();
  // The program path gets quotes because of its blank, and the parameters keep their own. The
  // percent sign is doubled, since a single one starts a field code in a desktop entry; loading
  // has to turn it back.
  EXPECT_TRUE(
      text.contains(u"Exec=\"/opt/vesmar/Vesmar J\" \"/INI=/srv/shop 1/Vesmar_J.ini\" OffLine 100%%\n"_qs))
      << text.toStdString();

  TXvShellLink back;
  // Filled beforehand so that the check below proves that loading empties it.
  back.RelativePath = u"x"_qs;
  back.LoadFromFile(file);
  EXPECT_EQ(back.Path, link.Path);
  EXPECT_EQ(back.Paramater, link.Paramater);
  EXPECT_EQ(back.Caption, link.Caption);
  EXPECT_EQ(back.WorkDir, link.WorkDir);
  EXPECT_EQ(back.IconFile, link.IconFile);
  EXPECT_EQ(back.IconIndex, 2);
  EXPECT_EQ(back.ShowState, ssMaximized);
  EXPECT_TRUE(back.RelativePath.isEmpty());
  EXPECT_EQ(back.FileName, file);

  // An unknown show command reads as normal.
  WriteBytes(dir.File(u"seven.desktop"_qs),
             "[Desktop Entry]\nType=Application\nName=x\nExec=/bin/true\nX-Vesmar-ShowCommand=7\n");
  // The object still holds ssMaximized from the load before, so ssNormal shows that the unknown 7
  // is replaced by a value and not just skipped.
  back.LoadFromFile(dir.File(u"seven.desktop"_qs));
  EXPECT_EQ(back.ShowState, ssNormal);
}

TEST(XvShellLink, HandlersAndErrors) {
  TempFolder dir;
  TXvShellLink link;
  link.Path = u"/bin/true"_qs;
  QStringList calls;
  // Both arguments are references: setting go to false cancels the save, and changing name sends
  // it to another file.
  link.OnBeforeSave = [&](TObject*, QString& name, bool& go) {
    calls << u"before"_qs;
    if (name.endsWith(u"stop.desktop"_qs)) go = false;
    if (name.endsWith(u"old.desktop"_qs)) name = dir.File(u"new.desktop"_qs);
  };
  // Runs after a cancelled save too, then with go false, so a handler has to look at go before it
  // relies on the file.
  link.OnAfterSave = [&](TObject*, QString& name, bool& go) {
    calls << (go ? u"after "_qs : u"after-stopped "_qs) + QFileInfo(name).fileName();
  };
  link.SaveToFile(dir.File(u"stop.desktop"_qs));
  EXPECT_FALSE(QFile::exists(dir.File(u"stop.desktop"_qs)));
  link.SaveToFile(dir.File(u"old.desktop"_qs));
  EXPECT_FALSE(QFile::exists(dir.File(u"old.desktop"_qs)));
  EXPECT_TRUE(QFile::exists(dir.File(u"new.desktop"_qs)));
  // FileName takes the name as changed by the handler, not the one passed to SaveToFile.
  EXPECT_EQ(link.FileName, dir.File(u"new.desktop"_qs));
  EXPECT_EQ(calls, (QStringList{u"before"_qs, u"after-stopped stop.desktop"_qs, u"before"_qs,
                                u"after new.desktop"_qs}));

  calls.clear();
  try {
    // The folder "missing" does not exist and is not created by saving, so the write fails after
    // the before-handler has run.
    link.SaveToFile(dir.File(u"missing/x.desktop"_qs));
    ADD_FAILURE() << "no error";
  } catch (const EShellLinkSaveError& e) {
    EXPECT_EQ(e.Message(), u"ショートカットの作成に失敗しました。"_qs);
  }
  EXPECT_EQ(link.FileName, dir.File(u"new.desktop"_qs)) << "FileName keeps its old value";
  EXPECT_EQ(calls, QStringList{u"before"_qs}) << "no after-handler after an error";

  WriteBytes(dir.File(u"noexec.desktop"_qs), "[Desktop Entry]\nType=Application\nName=x\n");
  WriteBytes(dir.File(u"notalink.desktop"_qs), "just text\n");
  // A file that is absent or is no desktop entry raises the load error; an entry that can be read
  // but has no Exec line raises the resolve error.
  EXPECT_THROW(link.LoadFromFile(dir.File(u"none.desktop"_qs)), EShellLinkLoadError);
  EXPECT_THROW(link.LoadFromFile(dir.File(u"notalink.desktop"_qs)), EShellLinkLoadError);
  EXPECT_THROW(link.LoadFromFile(dir.File(u"noexec.desktop"_qs)), EShellLinkResolveError);
}
