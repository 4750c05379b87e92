/*
 * Answers help requests by opening topics or pop-up texts through the HTML help engine. Loaded
 * puts HelpHook in place as the application's handler, and HelpHook starts the engine when needed,
 * settles the help file and then acts on the command.
 */
#include "ui/help/HTMLHelp.h"

#include "platform/rtl/SysUtils.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/help/ApplicationHelp.h"
#include "ui/help/HtmlHelpApi.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

THTMLHelp::THTMLHelp(QObject* owner) : QObject(owner) {
  Cookie = 0xFFFFFFFFu;
  AutoInstall = true;
}

void THTMLHelp::Loaded() {
  if (!AutoInstall) return;
  // The handler outlives no component: once this one is gone, requests pass on unanswered.
  QPointer<THTMLHelp> self(this);
  ApplicationHelp().OnHelp = [self](int command, intptr_t data, bool& callHelp) {
    return self ? self->HelpHook(command, data, callHelp) : false;
  };
}

void THTMLHelp::InitHtmlHelp() {
  // 0xFFFFFFFF marks a component whose engine has not been initialized, so later requests skip the
  // call once Cookie has changed.
  if (Cookie == 0xFFFFFFFFu) HtmlHelpEngine().Initialize(Cookie);
}

void THTMLHelp::ShowLastError() {
  const THHLastError error = HtmlHelpEngine().GetLastError();
  // A negative hr is a failure; without a description nothing is shown.
  if (error.hr < 0 && !error.description.isEmpty())
    Dialogs().MessageDlg(error.description, TMsgDlgType::mtError, mbOK, ApplicationHelp().Title());
}

bool THTMLHelp::HelpHook(int command, intptr_t data, bool& callHelp) {
  InitHtmlHelp();
  QWidget* const desktop = nullptr;  // the viewer is a window of its own
  QString file = ApplicationHelp().HelpFile;
  // With no help file set, a program /opt/app/prog looks for /opt/app/prog.chm.
  if (file.isEmpty()) file = ChangeFileExt(QCoreApplication::applicationFilePath(), QStringLiteral(".chm"));
  // Returning before callHelp is cleared leaves other file types to the old help engine.
  if (!SameText(ExtractFileExt(file), QStringLiteral(".chm"))) return false;
  callHelp = false;
  THtmlHelpEngine& engine = HtmlHelpEngine();
  QWidget* window = nullptr;
  switch (command) {
    case HELP_CONTEXT:
      window = engine.HelpContext(desktop, file, static_cast<int>(data));
      break;
    case HELP_INDEX:
    case HELP_FINDER:
      window = engine.DisplayTopic(desktop, file);
      break;
    case HELP_CONTEXTPOPUP: {
      window = engine.HelpContext(desktop, file, static_cast<int>(data));
      if (window) break;
      THHPopup popup;
      popup.idString = static_cast<int>(data);
      popup.pt = QPoint(PopupX, PopupY);
      if (!engine.DisplayTextPopup(QApplication::activeWindow(), file + QStringLiteral("::/cshelp.txt"),
                                   popup))
        ShowLastError();
      // Leaves here because the pop-up has reported its own failure and window is still null,
      // which would bring a second report below.
      return false;
    }
    case HELP_SETPOPUP_POS:
      // The low 16 bits hold x and the next 16 hold y: 0x00640032 gives x 50 and y 100.
      PopupX = static_cast<int>(static_cast<uint32_t>(data) & 0xFFFFu);
      PopupY = static_cast<int>((static_cast<uint32_t>(data) >> 16) & 0xFFFFu);
      return false;
    default:
      return false;
  }
  if (!window) ShowLastError();
  return false;
}
