#pragma once
// The companion programs that the main program starts from its program folder: the
// caller-ID monitors, the camera program, the update tool, the ranking sender, the
// send-file cleaner, the database tool and the outside receiver and updater.
//
// Every program is found with ResolveProgramInFolder: only a file inside the program folder
// starts (a name that leads out of it, also through ".." or a link, is refused), a Windows
// ".exe" name also finds the program without the extension, and it is started with an
// argument list, never through a shell, with the program folder as its working folder.
// Where a setting or the original command line joined several parameters in one text, each
// becomes one argument with its quotes removed ("/H /Host="path"" gives "/H" and
// "/Host=path").
//
// Windows' window modes (shown normally, hidden) have no counterpart for a started
// program here; the programs decide their own windows.
//
// A program that is missing or refuses to start only makes its start fail: the start
// routines give false (with the reason in Japanese where asked for) and show nothing,
// except the receiver started on request, which tells the user (the program would
// otherwise end without anything happening).

#include "platform/rtl/DateUtils.h"
#include "shell/start/XvWinInfo.h"  // IsProcessRunning

#include <QString>
#include <QStringList>

#include <functional>

// The receiver's rule at close: true when the date text ([Receive] LastDate) lies 7 or
// more whole days from today in either direction. A text that is not a date counts as
// today.
bool ReceiveDue(const QString& lastDateText, TDateTime today);

class TCompanionPrograms {
 public:
  TCompanionPrograms() = default;
  TCompanionPrograms(const QString& programDir, const QString& executablePath);
  // The settings object's program folder and the running program.
  static TCompanionPrograms FromEnvironment();

  QString ProgramDir;
  QString ExecutablePath;  // the full path of the running program ("/Host=", "/src=")
  QString IniFileName;     // the main INI file ([Receive] LastDate; the ranking sender)
  QString VendorPass;      // [GVXRanking] VendorPass, from the key store

  // Starts name from the program folder with the arguments; pid gets the process ID.
  bool StartProgram(const QString& name, const QStringList& arguments, QString* error = nullptr,
                    qint64* pid = nullptr) const;
  bool ProgramExists(const QString& name) const;

  // [NumberDisplay] Modules: a comma text of program names; each one not running starts.
  // Gives the number of programs started.
  int StartNumberDisplayModules(const QString& modules) const;
  // [OnlineUpdate] UpdateTool with "/src=" and the running program's full path.
  bool StartUpdateTool(const QString& updateTool) const;
  // [GVXRanking] SendExeName with the main INI file and ExportDir + "*.csv"; error gets the
  // reason when it does not start. With a ranking password the sender is given the
  // owner-only copy of the main file that holds it (RankingSenderSettingsFile).
  bool StartRankingSender(const QString& sendExeName, const QString& exportDir, QString* error = nullptr) const;
  // "del_sendfiles.exe" without arguments.
  bool RunSendFilesCleanup() const;
  // "Xv_Query.exe" with the data folder.
  bool HasDatabaseTool() const;
  bool StartDatabaseTool(const QString& dataDir) const;

  // The camera program "Vesmar_P.exe" when it exists; a second start replaces the kept
  // process. TerminateCameraProgram ends the kept process (only while it is still the
  // program that was started).
  bool StartCameraProgram();
  void TerminateCameraProgram();
  qint64 CameraProcess() const { return FCameraProcess; }

  // The outside receiver and updater "zovuze.exe".
  // On request (the receive button, an accepted update): "/H" and "/Host=" with the running
  // program's full path. When it cannot start, the reason is shown as an error message and
  // false returned, so that the caller does not end the program.
  bool StartReceiverOnRequest() const;
  // At close: "/A" when ReceiveDue for [Receive] LastDate (default "2000/1/1"); when the
  // receiver started, today's date is written into [Receive] LastDate. True when started.
  bool RunReceiveAtClose() const;
  bool IsReceiveDue() const;

 private:
  qint64 FCameraProcess = 0;
  QString FCameraPath;
};

// File names of the companions.
extern const QString ReceiverProgramName;      // "zovuze.exe"
extern const QString CameraProgramName;        // "Vesmar_P.exe"
extern const QString SendFilesCleanerName;     // "del_sendfiles.exe"
extern const QString DatabaseToolProgramName;  // "Xv_Query.exe"
