#pragma once
// The program body of Vesmar_J and its command line.
//
// Start-up, in this order: the application object; the font substitutions; the settings
// and the standing logs (the main INI file is the program folder's Vesmar_J.ini or the
// "/INI=path" of the command line); unless the program runs in a remote session, the
// single-instance check (a second start brings the running main window to the front and
// ends); the application title "VESMAR"; the button sounds; the splash, which runs the
// start-up maintenance and installs the barcode font; the main window; the message loop;
// after it the instance name is given up and the settings are freed. SIGTERM and SIGHUP
// run the closing sequence without its questions (ended by SIGALRM after 20 s at most).
//
// Command-line switches are recognised with a leading "/" or "-" and letters in any case
// ("OffLine", "Salary"); "/INI" takes its value in name=value form ("-ini=path" too).
//
// Two environment variables serve the scripts and tests and change nothing else:
//   VESMAR_STARTUP_TRACE=1      one line on standard output at each start-up event
//                               ("instance: first", "instance: already running",
//                               "ready", "instance: bring to front", "signal: closing",
//                               "data folder: not created")
//   VESMAR_SCREENSHOT_DIR=dir   saves splash.png and main.png of the windows into dir
//                               (grabbed from the widgets), then ends the program

#include <QString>
#include <QStringList>

// True when the arguments (after the program name) hold the switch: "/" or "-" followed by
// the name, letters compared without regard to case.
bool FindCmdLineSwitch(const QStringList& arguments, const QString& name);
// The arguments with an "/INI=" switch of any spelling ("-ini=x", "/Ini=x") written as
// "/INI=x"; everything else unchanged.
QStringList NormalizeCommandLine(const QStringList& arguments);
// The program's arguments after the program name, normalised (set by RunVesmarJ).
const QStringList& VesmarCommandLine();

// False when the data folder holds no database although the installation has been used
// before (its version file, the maintenance flags of its INI, an earlier maintenance log)
// and the staff chose not to make a new, empty one; the question names the folder.
bool ConfirmDataFolder();

// Writes a trace line when VESMAR_STARTUP_TRACE is set.
void StartupTrace(const QString& text);
// Stops every background task of the program (the last-visit build, the statistics update,
// the damage checks) and waits for its thread; traced as "background: stopped" with the
// tasks that were still running. The end of the program calls it before anything it uses goes.
void StopBackgroundWork();

class TFormVesmarMain;

// What the start connects between the folders before any window is made: the hooks
// through which pages reach the pages of folders built after theirs.
void InstallStartHooks();
// The splash with the start-up maintenance, then the main window made and connected (not
// yet shown). The program body calls it after InstallStartHooks; the tests of the whole
// window start the same way.
TFormVesmarMain* StartMainWindow();

// The whole program; gives the exit code.
int RunVesmarJ(int argc, char** argv);
