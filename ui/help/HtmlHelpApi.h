#pragma once
// The HTML Help engine of the program: the calls a help component makes (display the default
// or a named topic, the topic of a context number, a text pop-up, the last error, start-up and
// closing), answered from a help book (HelpBook.h) in the program's own viewer. A help file
// name may name a file inside the book after "::", as in "Vesmar_J.chm::/cshelp.txt".
//
// Each call gives the window that shows the help, or nullptr when it failed; GetLastError
// then gives a failure code and a Japanese description fit to show to the staff.

#include "platform/rtl/Colors.h"

#include <QPoint>
#include <QPointer>
#include <QString>

#include <cstdint>

class QWidget;
class THelpPopup;
class THelpViewer;

// HTML Help commands.
enum : int {
  HH_DISPLAY_TOPIC = 0,
  HH_DISPLAY_TEXT_POPUP = 14,
  HH_HELP_CONTEXT = 15,
  HH_CLOSE_ALL = 18,
  HH_GET_LAST_ERROR = 20,
  HH_INITIALIZE = 28,
};

struct THHMargins {
  int Left = -1, Top = -1, Right = -1, Bottom = -1;
};

// The pop-up record: a text given by its number in the pop-up file (idString) or, when that
// is 0, the text itself; its top centre at pt (-1, -1: at the mouse); colours and margins
// below 0 are the defaults.
struct THHPopup {
  int idString = 0;
  QString pszText;
  QPoint pt{-1, -1};
  TColor clrForeground = -1;
  TColor clrBackground = -1;
  THHMargins rcMargins;
  QString pszFont;
};

struct THHLastError {
  int32_t hr = 0;  // below 0: the last call failed
  QString description;
};

constexpr int32_t kHelpFailed = static_cast<int32_t>(0x80004005u);

class THtmlHelpEngine {
 public:
  // HH_INITIALIZE: gives a cookie other than $FFFFFFFF.
  bool Initialize(uint32_t& cookie);
  // HH_DISPLAY_TOPIC: the topic named after "::" in File, else the book's first page.
  QWidget* DisplayTopic(QWidget* caller, const QString& file);
  // HH_HELP_CONTEXT: the topic that the book maps the context number to.
  QWidget* HelpContext(QWidget* caller, const QString& file, int context);
  // HH_DISPLAY_TEXT_POPUP: File names the pop-up file ("book::/cshelp.txt"); the pop-up is
  // owned by Caller. A number the file does not hold shows that the item has no help.
  QWidget* DisplayTextPopup(QWidget* caller, const QString& file, const THHPopup& popup);
  // HH_CLOSE_ALL: closes the viewer and the pop-up.
  void CloseAll();
  // HH_GET_LAST_ERROR.
  THHLastError GetLastError() const { return FLastError; }

  // The windows on show (nullptr before the first call and after CloseAll).
  THelpViewer* Viewer() const;
  THelpPopup* Popup() const;

 private:
  QWidget* Fail(const QString& description);
  QWidget* Succeed(QWidget* window);
  THelpViewer* EnsureViewer();

  THHLastError FLastError;
  QPointer<THelpViewer> FViewer;
  QPointer<THelpPopup> FPopup;
  uint32_t FNextCookie = 1;
};

// The one engine of the program.
THtmlHelpEngine& HtmlHelpEngine();

// Splits "book::/inner/file" into the book and the file inside it (without its leading "/").
void SplitHelpFileName(const QString& file, QString& book, QString& inner);
