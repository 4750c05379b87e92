#pragma once
// Shortcuts to a program. On this platform a shortcut is a freedesktop.org launcher file
// (".desktop", UTF-8, group [Desktop Entry], Type=Application), the form desktops and menus
// of Linux start programs from; there is no Windows shell-link object here. The fields map:
//   Path + Paramater  Exec (each part quoted as the launcher format requires)
//   Caption           Comment            WorkDir   Path
//   IconFile          Icon               IconIndex X-Vesmar-IconIndex
//   ShowState         X-Vesmar-ShowCommand (the Windows show command: 3 maximized,
//                     5 normal, 6 minimized)
//   Name              the shortcut file's base name (a launcher needs one)
// The caller's file name is used as given (callers that add ".lnk" should add ".desktop").
// Loading reads such a file; "resolving" is parsing its Exec line, which must name a
// program. Errors raise EShellLinkSaveError, EShellLinkLoadError, EShellLinkResolveError
// with the messages the staff know.

#include "platform/rtl/SysUtils.h"

#include <QString>

#include <functional>

VESMAR_DECLARE_EXCEPTION(EShellLinkError, Exception)
VESMAR_DECLARE_EXCEPTION(EShellLinkResolveError, EShellLinkError)
VESMAR_DECLARE_EXCEPTION(EShellLinkLoadError, EShellLinkError)
VESMAR_DECLARE_EXCEPTION(EShellLinkSaveError, EShellLinkError)

enum TShowState { ssNormal, ssMinimized, ssMaximized };

using TShellLinkFileEvent = std::function<void(TObject* sender, QString& fileName, bool& continueOn)>;

class TXvShellLink : public TObject {
 public:
  TXvShellLink() = default;

  void SaveToFile(const QString& fileName);
  void LoadFromFile(const QString& fileName);

  QString Path;
  QString Caption;
  QString WorkDir;
  QString Paramater;  // the command-line arguments
  TShowState ShowState = ssNormal;
  QString IconFile;
  int IconIndex = 0;
  QString RelativePath;
  QString FileName;
  TShellLinkFileEvent OnBeforeLoad, OnAfterLoad, OnBeforeSave, OnAfterSave;
};
