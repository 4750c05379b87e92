/*
 * Runs the caller-ID monitor from process start to exit. The instance is acquired before any
 * window is made, so a second start leaves without touching the port or the logs. The first one
 * derives its paths from the program file, makes the form, gives it the settings dialog and enters
 * the event loop.
 */
#include "callerid/NumberDisplayStart.h"

#include "callerid/NumberDisplayConfigFm.h"
#include "callerid/NumberDisplayLogViewerFm.h"
#include "callerid/TelNumberDisplayFm.h"
#include "platform/rtl/TextLiterals.h"
#include "platform/sys/VesmarInstance.h"
#include "ui/controls/FileDialogs.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/DateLocale.h"

#include <QApplication>
#include <QFileInfo>
#include <QSystemTrayIcon>

#include <cstdio>

namespace {

// One line on standard output per start step when VESMAR_STARTUP_TRACE is set.
void NumberDisplayTrace(const char* text) {
  if (qEnvironmentVariableIsEmpty("VESMAR_STARTUP_TRACE")) return;
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  // Flushed at once, so a process reading the output through a pipe sees each step as it happens.
  std::fflush(stdout);
}

}  // namespace

int RunVesmarN(int argc, char** argv) {
  QApplication app(argc, argv);
  InstallQtJapaneseTexts();
  InstallCalendarDefaults();
  const QString programPath = QCoreApplication::applicationFilePath();
  TVesmarInstance instance;
  // A failed Acquire without a refusal text means another copy is running (exit code 0); with a
  // text it is an error (exit code 1).
  if (!instance.Acquire(programPath, QStringLiteral("Vesmar_N"))) {
    if (instance.RefusalText().isEmpty()) {
      NumberDisplayTrace("instance: already running");
      return 0;  // the running one was asked to show its window
    }
    NumberDisplayTrace("instance: refused");
    try {
      Dialogs().MessageDlg(instance.RefusalText(), TMsgDlgType::mtError, mbOK);
    } catch (...) {
    }
    return 1;
  }
  NumberDisplayTrace("instance: first");

  QApplication::setApplicationDisplayName(U("ナンバーディスプレイ"));
  // The form spends most of its life hidden, so closing the log viewer would otherwise end the
  // program.
  QApplication::setQuitOnLastWindowClosed(false);
  const QFileInfo program(programPath);
  TNumberDisplayStart start;
  start.ProgramDir = program.absolutePath();
  start.ProgramBaseName = program.completeBaseName();
  start.IniFileName = program.absolutePath() + u'/' + program.completeBaseName() + QStringLiteral(".ini");
  start.Debug = NumberDisplayDebugSwitch(QCoreApplication::arguments());

  TFormTelNumberDisplay form(start);
  form.SetConfigDialog(new TFormNumberDisplayConfig(&form));
  instance.OnBringToFront = [&form] {
    NumberDisplayTrace("instance: bring to front");
    form.ShowNumber();
  };
  form.FormCreate();
  // Without a tray to live in the window would be out of reach: show it.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) form.ShowNumber();
  NumberDisplayTrace("ready");
  const int result = app.exec();
  // The viewer has no parent, and a widget must be destroyed while the QApplication still exists.
  ResetLogViewer();
  instance.Release();
  return result;
}
