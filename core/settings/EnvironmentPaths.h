#pragma once
// Names taken from the settings that reach a device or start a program.

#include <QString>
#include <QStringList>

// The device of a serial-port setting: "COMn" (n from 1, any letter case, also "\\.\COMn")
// means /dev/ttyS(n-1); any other value (a device path such as /dev/ttyUSB0) is taken as it
// stands, trimmed.
QString SerialPortDeviceName(const QString& setting);

// The program that a setting names ([CashDrawer] CallAppName, [NumberDisplay] Modules, the
// support, update and send programs): only a file inside the program folder is started.
// The name is taken relative to programDir (an absolute name must lie inside it); a
// Windows ".exe" name also finds the program without the extension. Gives the absolute file
// name, or an empty text with the reason in Japanese in error when the name is empty, lies
// outside the program folder (also through "..", or a link that leads out) or is no
// executable file there. Start the result with QProcess and an argument list, never a shell.
QString ResolveProgramInFolder(const QString& name, const QString& programDir, QString* error = nullptr);

// Splits extra program parameters (such as [GVXRanking] RunParams) into arguments: blanks
// separate, double quotes group; nothing else is interpreted.
QStringList SplitProgramArguments(const QString& parameters);
