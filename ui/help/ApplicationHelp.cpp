/*
 * Passes each help request to the installed handler first and then, unless that handler claims it,
 * to a replaceable fallback that reports an error.
 */
#include "ui/help/ApplicationHelp.h"

#include "ui/controls/VesmarDialogs.h"

#include <QGuiApplication>

namespace {

bool NoOldHelpEngine(const QString& helpFile, int command, intptr_t /*data*/) {
  // Requests that show nothing, or that have no help file, end without a message.
  if (helpFile.isEmpty() || command == HELP_QUIT || command == HELP_SETPOPUP_POS) return false;
  Dialogs().MessageDlg(QStringLiteral("ヘルプファイル「%1」はこの形式では表示できません。").arg(helpFile),
                       TMsgDlgType::mtError, mbOK, ApplicationHelp().Title());
  return false;
}

}  // namespace

TApplicationHelp::TApplicationHelp() : OldHelpEngine(NoOldHelpEngine) {}

QString TApplicationHelp::Title() const { return QGuiApplication::applicationDisplayName(); }

bool TApplicationHelp::HelpCommand(int command, intptr_t data) {
  bool callHelp = true;
  bool result = false;
  // The handler receives callHelp by reference and sets it to false to keep the fallback from
  // running.
  if (OnHelp) result = OnHelp(command, data, callHelp);
  if (callHelp && OldHelpEngine) result = OldHelpEngine(HelpFile, command, data);
  return result;
}

TApplicationHelp& ApplicationHelp() {
  static TApplicationHelp help;
  return help;
}
