#include "shell/start/VesmarStart.h"

#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "customers/data/DModuleLastVisit.h"
#include "database/DatabaseStatistics.h"
#include "database/exchange/SendDlg.h"
#include "frontdesk/front/FormFront.h"
#include "frontdesk/reserve/VesmarReserveClasses.h"
#include "frontdesk/reservebook/VesmarReserveTypeBFm.h"
#include "platform/db/DbSession.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/XvWTSUtils.h"
#include "shell/services/CheckOnline.h"
#include "shell/start/FormSplash.h"
#include "shell/start/FormVesmarMain.h"
#include "shell/start/MasterHooks.h"
#include "shell/start/VesmarApplication.h"
#include "shell/taxnotice/TaxNoticeHooks.h"
#include "platform/sys/VesmarInstance.h"
#include "salary/model/VesmarSalaryClasses.h"
#include "ui/controls/FileDialogs.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"
#include "ui/dates/DateLocale.h"
#include "ui/printing/PrintFonts.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace {

QStringList GCommandLine;

void SaveGrab(QWidget* widget, const QString& name) {
  const QString dir = qEnvironmentVariable("VESMAR_SCREENSHOT_DIR");
  if (dir.isEmpty() || !widget) return;
  QDir().mkpath(dir);
  widget->grab().save(QDir(dir).filePath(name));
}

// True when this installation has been used before: its version file, the maintenance
// flags of its INI file or the maintenance log of an earlier start.
bool StartHasHistory() {
  const TVesmarEnvironment& env = *Environment;
  if (QFileInfo::exists(ExtractFilePath(env.EnvironmentFileName) + QStringLiteral("ProgramVersion.ini")))
    return true;
  if (QFileInfo::exists(IncludeTrailingPathDelimiter(env.LogDir) + QStringLiteral("Db_Check.log"))) return true;
  try {
    if (TIniFile(env.EnvironmentFileName).SectionExists(QStringLiteral("Maintenance"))) return true;
  } catch (const Exception&) {
  }
  return false;
}

#ifdef Q_OS_UNIX
// SIGTERM and SIGHUP (log-out, shut-down of the PC) arrive on a pipe and are handled in the
// message loop; a second signal, or a closing sequence that does not end in time, ends the
// program the default way.
int GStartSignalPipe[2] = {-1, -1};
constexpr unsigned kStartSignalCloseSeconds = 20;

extern "C" void StartSignalHandler(int signal) {
  const char c = static_cast<char>(signal);
  if (GStartSignalPipe[1] >= 0) (void)!::write(GStartSignalPipe[1], &c, 1);
}

void StartWatchSignals(TFormVesmarMain* main) {
  if (::pipe(GStartSignalPipe) != 0) return;
  for (int fd : GStartSignalPipe) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  auto* notifier = new QSocketNotifier(GStartSignalPipe[0], QSocketNotifier::Read, main);
  QObject::connect(notifier, &QSocketNotifier::activated, main, [main, notifier] {
    char c = 0;
    while (::read(GStartSignalPipe[0], &c, 1) > 0) {
    }
    notifier->setEnabled(false);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &dfl, nullptr);
    ::sigaction(SIGHUP, &dfl, nullptr);
    ::alarm(kStartSignalCloseSeconds);  // SIGALRM ends a closing sequence that hangs
    StartupTrace(QStringLiteral("signal: closing"));
    main->CloseWithoutQuestions();
    // A modal dialog's own loop ends too: the closing goes on whatever was open.
    QCoreApplication::exit(0);
  });
  struct sigaction sa {};
  sa.sa_handler = StartSignalHandler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGHUP, &sa, nullptr);
}
#endif

}  // namespace

bool ConfirmDataFolder() {
  if (!Environment) return true;
  const QString folder = Environment->DatabaseDir;
  if (QFileInfo::exists(IncludeTrailingPathDelimiter(folder) + QLatin1String(TDbSession::DatabaseFileName)))
    return true;
  if (!StartHasHistory()) return true;  // a new installation: its data folder is made
  const QString text =
      QStringLiteral(
          "データフォルダ「%1」にデータがありません。\r\n\r\n"
          "設定ファイル「%2」の [Database] DatabaseDir が正しいフォルダを指しているか確かめてください。\r\n\r\n"
          "このフォルダに新しい空のデータを作成して起動しますか？\r\n"
          "（作成しない場合は「いいえ」を押してください。プログラムを終了します）")
          .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(Environment->EnvironmentFileName));
  return Dialogs().MessageDlg(text, TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes;
}

bool FindCmdLineSwitch(const QStringList& arguments, const QString& name) {
  for (const QString& a : arguments)
    if (a.size() > 1 && (a[0] == u'/' || a[0] == u'-') && SameText(a.mid(1), name)) return true;
  return false;
}

QStringList NormalizeCommandLine(const QStringList& arguments) {
  QStringList out;
  for (const QString& a : arguments) {
    const int eq = a.indexOf(u'=');
    if (eq > 1 && (a[0] == u'/' || a[0] == u'-') && SameText(a.mid(1, eq - 1), QStringLiteral("INI")))
      out << QStringLiteral("/INI=") + a.mid(eq + 1);
    else
      out << a;
  }
  return out;
}

const QStringList& VesmarCommandLine() { return GCommandLine; }

void StartupTrace(const QString& text) {
  if (qEnvironmentVariableIsEmpty("VESMAR_STARTUP_TRACE")) return;
  std::fputs((text + u'\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

void InstallStartHooks() { InstallMasterHooks(); }

void StopBackgroundWork() {
  // The build and the statistics first: a write of theirs may be waiting for the check.
  QStringList running;
  if (StopLastVisitBuildInBackground()) running << QStringLiteral("last-visit");
  if (StopDatabaseStatistics()) running << QStringLiteral("statistics");
  if (TDbSession::StopBackgroundChecks()) running << QStringLiteral("damage-check");
  StartupTrace(QStringLiteral("background: stopped") + (running.isEmpty() ? QString() : u' ' + running.join(u' ')));
}

TFormVesmarMain* StartMainWindow() {
  FormSplash = new TFormSplash();
  FormSplash->show();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  QString dataFolderFailure;
  try {
    FormSplash->FormActivate();
  } catch (const std::exception& e) {
    // Shown once here; the window then says the data folder cannot be used.
    DispatchApplicationException(e);
    if (!dynamic_cast<const EAbort*>(&e)) dataFolderFailure = ErrorMessage(e);
  }
  SaveGrab(FormSplash, QStringLiteral("splash.png"));

  auto main = std::make_unique<TFormVesmarMain>();
  if (!dataFolderFailure.isEmpty()) main->SetDataFolderFailure(dataFolderFailure);
  main->Init();
  // The backup reminder at shut-down runs the send dialog's backup and sends it.
  main->OnBackupFromReminder = [] { GetSendDlg()->ExecuteBackupFromReminder(true); };
  // The status-bar entry of the demo-data maker and the tax-change notice after the first page.
  InstallTaxNoticeHooks(main.get());
  return main.release();
}

namespace {

int RunVesmarJSteps(TVesmarApplication& app) {
  // Whichever way the program ends, its background work ends first, while the application,
  // the settings and the data modules it uses are still there.
  struct TStopBackground {
    bool Done = false;
    void operator()() {
      if (!Done) StopBackgroundWork();
      Done = true;
    }
    ~TStopBackground() { (*this)(); }
  } stopBackground;
  GCommandLine = NormalizeCommandLine(app.arguments().mid(1));
  InstallFontSubstitutions();
  // Qt's own dialogs (files, printing) in Japanese.
  InstallQtJapaneseTexts();
  InstallCalendarDefaults();

  try {
    InitializeEnvironments(GCommandLine);
  } catch (const std::exception& e) {
    // Nothing can start without the settings.
    try {
      Dialogs().MessageDlg(ErrorMessage(e), TMsgDlgType::mtError, mbOK);
    } catch (...) {
    }
    std::fputs((ErrorMessage(e) + u'\n').toUtf8().constData(), stderr);
    return 1;
  }
  InstallDataFolderSettings();

  InstallStartHooks();

  // 1. one instance per PC and installation folder, except in a remote session
  TVesmarInstance instance;
  const bool remote = WTSInfo().RemoteSession;
  if (!remote) {
    if (!instance.Acquire(QCoreApplication::applicationFilePath())) {
      if (instance.RefusalText().isEmpty()) {
        // The running one was asked to come to the front: that is the answer to this start.
        StartupTrace(QStringLiteral("instance: already running"));
        FinalizeEnvironments();
        return 0;
      }
      StartupTrace(QStringLiteral("instance: refused"));
      try {
        Dialogs().MessageDlg(instance.RefusalText(), TMsgDlgType::mtError, mbOK);
      } catch (...) {
      }
      std::fputs((instance.RefusalText() + u'\n').toUtf8().constData(), stderr);
      FinalizeEnvironments();
      return 1;
    }
    StartupTrace(QStringLiteral("instance: first"));
  }

  // 2., 3. title and button sounds
  QGuiApplication::setApplicationDisplayName(QStringLiteral("VESMAR"));
  SetDefaultButtonSounds(Environment->GUI.WavDir, Environment->GUI.EnterWaveFileName,
                         Environment->GUI.ClickWaveFileName);

  // A data folder without data where the installation has been used: asked before an
  // empty one is made.
  if (!ConfirmDataFolder()) {
    StartupTrace(QStringLiteral("data folder: not created"));
    instance.Release();
    FinalizeEnvironments();
    return 1;
  }

  // The shared salary objects (score catalogue, systems, rows, staff, calculator, the [Salary]
  // settings on the main INI file) live from here to the end of the run, whichever page or
  // sheet comes to them first; the salary data module fills them when it is made.
  InitializeSalaryGlobals();

  // 4., 5. the splash and its steps, the main window
  TFormVesmarMain* main = nullptr;
  try {
    main = StartMainWindow();
  } catch (const std::exception& e) {
    // Nothing of the start ends the program unasked: the error is told, and the program
    // ends as after a refused start.
    StartupTrace(QStringLiteral("start: failed"));
    DispatchApplicationException(e);
    std::fputs((ErrorMessage(e) + u'\n').toUtf8().constData(), stderr);
    stopBackground();
    FreeSplash();
    instance.Release();
    ResetDataModules();
    FinalizeSalaryGlobals();
    FinalizeEnvironments();
    return 1;
  }
#ifdef Q_OS_UNIX
  StartWatchSignals(main);
#endif
  instance.OnBringToFront = [main] {
    StartupTrace(QStringLiteral("instance: bring to front"));
    main->BringToFront();
  };
  main->showMaximized();
  StartupTrace(QStringLiteral("ready"));
  // The customers' last-visit tables are built in the background once the window is up,
  // so neither the start nor the first settlement waits for them.
  if (main->DataFolderFailure().isEmpty()) QTimer::singleShot(0, main, [] { StartLastVisitBuildInBackground(); });
  if (!qEnvironmentVariableIsEmpty("VESMAR_SCREENSHOT_DIR")) {
    QTimer::singleShot(1500, main, [main] {
      // The reception page with its first customer in the customer information panel.
      if (main->FrontPage() == GetFormFront() && GetFormFront()->GridInShop->RowCount() > 1) {
        TFormFront* front = GetFormFront();
        front->GridInShop->SetRow(1);
        front->SelectInShop(TFormFront::RowSlip(front->GridInShop, 1));
        QCoreApplication::processEvents();
      }
      SaveGrab(main, QStringLiteral("main.png"));
      // Both reservation books of today.
      if (Environment && main->DataFolderFailure().isEmpty()) {
        const uint8_t tableType = Environment->Reserve.TableType;
        for (uint8_t type : {uint8_t(0), uint8_t(1)}) {
          Environment->Reserve.TableType = type;
          main->ShowReserveBook(nullptr);
          if (type == 1) {
            // The group book from the first row that holds a reservation.
            TStringGrid* grid = GetFormReserveTypeB()->GridReserve;
            for (int row = 1; row < grid->RowCount(); ++row)
              if (!grid->Cells(3, row).isEmpty()) {
                grid->SetTopRow(std::max(1, row - 1));
                break;
              }
          }
          QCoreApplication::processEvents();
          SaveGrab(main, type == 0 ? QStringLiteral("reserve_a.png") : QStringLiteral("reserve_b.png"));
        }
        Environment->Reserve.TableType = tableType;
      }
      // An unattended run: no closing questions (the backup reminder among them).
      main->CloseWithoutQuestions();
    });
  }

  // 6. the message loop
  const int result = app.exec();
  stopBackground();
  // Let the "status=2" report of the close go out, a couple of seconds at most.
  WaitForOnlineChecks(kLastStatusReportWaitMs);

  delete main;
  FreeSplash();
  // 7. give the name up
  instance.Release();
  // The day's slips and reservations refer to the master records the data modules free.
  InShopSlipList->Clear();
  DoneSlipList->Clear();
  ClearReserveDayLists();
  ResetDataModules();
  FinalizeSalaryGlobals();
  FinalizeEnvironments();
  return result;
}

}  // namespace

int RunVesmarJ(int argc, char** argv) {
  TVesmarApplication app(argc, argv);
  // The start, the message loop and the end tell their own errors; one that still comes
  // through (a file that cannot be written between them, or at the end) is told as they are
  // (the message, the error log's line, the error output), and what the steps left ends
  // here, while the application is still there: the program ends with 1, never by an abort.
  try {
    return RunVesmarJSteps(app);
  } catch (const std::exception& e) {
    StartupTrace(QStringLiteral("run: failed"));
    DispatchApplicationException(e);
    std::fputs((ErrorMessage(e) + u'\n').toUtf8().constData(), stderr);
    try {
      StopBackgroundWork();
      FreeSplash();
      ResetDataModules();
      FinalizeSalaryGlobals();
      FinalizeEnvironments();
    } catch (...) {
    }
    return 1;
  }
}
