#pragma once
// THTMLHelp: the component that takes over the application's help requests and answers
// them from the program's HTML help (HtmlHelpApi.h) when the help file is a ".chm" one.
// The main window holds one (HTMLHelp1). Forms are built in code, so the owner calls
// Loaded() once the component's properties are set, as the form loader would.
//
// Help context numbers, the index and the finder open topics in the help viewer; a context
// pop-up opens the topic of its number, or else shows the text of that number from
// "::/cshelp.txt" at the position given by the last HELP_SETPOPUP_POS. A failure is told to
// the staff in a message with the application's title, a pop-up that cannot be shown at all
// (no help book, no pop-up file) included.

#include <QObject>

#include <cstdint>

class THTMLHelp : public QObject {
  Q_OBJECT

 public:
  explicit THTMLHelp(QObject* owner = nullptr);

  // Installs HelpHook as the application's help handler when AutoInstall is set.
  virtual void Loaded();
  void InitHtmlHelp();
  // The application's help handler; always false.
  bool HelpHook(int command, intptr_t data, bool& callHelp);

  bool AutoInstall = true;
  uint32_t Cookie = 0xFFFFFFFFu;
  int PopupX = 0;
  int PopupY = 0;

 private:
  void ShowLastError();
};
