#pragma once
// The one routine behind every file and folder chooser of the program (the dialog service
// calls it): Qt's own dialog, in Japanese once Qt's translations are loaded
// (InstallQtJapaneseTexts), with
// - the filter as the program writes it ("CSVファイル|*.csv|全てのファイル|*.*", patterns of
//   one entry joined by ";") turned into Qt's entries ("CSVファイル (*.csv)", "全てのファイル (*)");
//   a filter already in Qt's form ("PDF (*.pdf);;PNG (*.png)") is taken as it is;
// - the start folder: the folder of the file offered when it names one (outside the program's
//   folder), else the folder last chosen for that kind of file (the filter's first entry),
//   else the user's documents folder (their home folder when there is none). Never the
//   program's folder or the working folder.
// The folder of each chosen file is kept per kind in the user key store.

#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

// The program's filter text in Qt's form (entries separated by ";;").
QString QtFileDialogFilter(const QString& filter);
// The kind of file a filter asks for: the patterns of its first entry ("*.csv"); "" for none.
QString FileDialogKind(const QString& filter);
// The file (or folder) the dialog opens on, by the rule above.
QString FileDialogStartPath(const QString& filter, const QString& fileName);
// Keeps the folder of a chosen file (or a chosen folder) as the kind's last one.
void RememberFileDialogFolder(const QString& filter, const QString& chosen, bool isFolder = false);

enum class TFileDialogMode { Open, Save, Folder };
// The dialog as the program shows it (tests look at it without showing it).
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const QString& caption, const QString& filter,
                                            const QString& fileName, TFileDialogMode mode);
// Shows it; true with the chosen path in fileName, false when cancelled.
bool RunFileDialog(const QString& caption, const QString& filter, QString& fileName, TFileDialogMode mode);

// Loads Qt's Japanese texts (the buttons and captions of Qt's own dialogs) into the running
// application; false when the translation files are not installed.
bool InstallQtJapaneseTexts();
