#include "shell/start/VesmarStart.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/XvWTSUtils.h"
#include "shell/services/CheckOnline.h"
#include "shell/start/FormSplash.h"
#include "shell/start/FormVesmarMain.h"
#include "shell/start/VesmarApplication.h"
#include "platform/sys/VesmarInstance.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"
#include "ui/printing/PrintFonts.h"

#include <QDir>
#include <QTimer>

#include <cstdio>

namespace {

QStringList GCommandLine;

void SaveGrab(QWidget* widget, const QString& name) {
  const QString dir = qEnvironmentVariable("VESMAR_SCREENSHOT_DIR");
  if (dir.isEmpty() || !widget) return;
  QDir().mkpath(dir);
  widget->grab().save(QDir(dir).filePath(name));
}

}  // namespace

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

int RunVesmarJ(int argc, char** argv) {
  TVesmarApplication app(argc, argv);
  GCommandLine = NormalizeCommandLine(app.arguments().mid(1));
  InstallFontSubstitutions();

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
  TDModuleCustom::SetDataFolderSettingsProvider([] {
    TDataFolderSettings s;
    if (Environment) {
      s.DatabaseDir = Environment->DatabaseDir;
      s.DataShared = Environment->DataShared;
    }
    return s;
  });

  // 1. one instance per PC and installation folder, except in a remote session
  TVesmarInstance instance;
  const bool remote = WTSInfo().RemoteSession;
  if (!remote) {
    if (!instance.Acquire(QCoreApplication::applicationFilePath())) {
      StartupTrace(QStringLiteral("instance: already running"));
      FinalizeEnvironments();
      return 0;
    }
    StartupTrace(QStringLiteral("instance: first"));
  }

  // 2., 3. title and button sounds
  QGuiApplication::setApplicationDisplayName(QStringLiteral("VESMAR"));
  SetDefaultButtonSounds(Environment->GUI.WavDir, Environment->GUI.EnterWaveFileName,
                         Environment->GUI.ClickWaveFileName);

  // 4. the splash and its steps
  FormSplash = new TFormSplash();
  FormSplash->show();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  try {
    FormSplash->FormActivate();
  } catch (const std::exception& e) {
    DispatchApplicationException(e);
  }
  SaveGrab(FormSplash, QStringLiteral("splash.png"));

  // 5. the main window
  auto* main = new TFormVesmarMain();
  main->Init();
  instance.OnBringToFront = [main] {
    StartupTrace(QStringLiteral("instance: bring to front"));
    main->BringToFront();
  };
  main->showMaximized();
  StartupTrace(QStringLiteral("ready"));
  if (!qEnvironmentVariableIsEmpty("VESMAR_SCREENSHOT_DIR")) {
    QTimer::singleShot(1500, main, [main] {
      SaveGrab(main, QStringLiteral("main.png"));
      main->close();
    });
  }

  // 6. the message loop
  const int result = app.exec();
  // Let the "status=2" report of the close go out, a couple of seconds at most.
  WaitForOnlineChecks(kLastStatusReportWaitMs);

  delete main;
  FreeSplash();
  // 7. give the name up
  instance.Release();
  ResetDataModules();
  FinalizeEnvironments();
  return result;
}
