#pragma once
// The application's help system: the help file, the help handler (OnHelp) that a component
// such as THTMLHelp installs, and the help requests every form sends through it, numbered as
// the classic help commands.
//
// A request first goes to OnHelp with CallHelp set; when the handler leaves CallHelp true (or
// there is none) the old help engine answers. That engine does not exist on this platform:
// OldHelpEngine (replaceable; tests record the calls) then tells the staff, in Japanese
// through the dialog service, that the help file cannot be shown.

#include <QString>

#include <cstdint>
#include <functional>

// Classic help commands.
enum : int {
  HELP_CONTEXT = 1,
  HELP_QUIT = 2,
  HELP_INDEX = 3,
  HELP_CONTEXTPOPUP = 8,
  HELP_FINDER = 11,
  HELP_SETPOPUP_POS = 13,
};

using THelpEvent = std::function<bool(int Command, intptr_t Data, bool& CallHelp)>;
using TOldHelpEngine = std::function<bool(const QString& HelpFile, int Command, intptr_t Data)>;

class TApplicationHelp {
 public:
  TApplicationHelp();

  // The help file of the program; empty until the main window sets it.
  QString HelpFile;
  THelpEvent OnHelp;
  TOldHelpEngine OldHelpEngine;

  // The application's title (the caption of help error messages).
  QString Title() const;
  bool HelpContext(int context) { return HelpCommand(HELP_CONTEXT, context); }
  bool HelpCommand(int command, intptr_t data);
};

// The one help system of the program.
TApplicationHelp& ApplicationHelp();
