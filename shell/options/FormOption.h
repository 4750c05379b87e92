#pragma once
// TFormOption "オプション": the page of large buttons for special operations, repairs and
// settings, opened by the main window's options button. Most buttons open a settings dialog
// or a page; pages opened from here come back to this page.
//
// Commands of parts built elsewhere are connected with SetOptionCommand (by the button's
// name); until then their buttons stay disabled and their hint says so.
//
// The destructive commands (clearing every lock of the lock file, the repair program, the
// menu conversion, the slip maintenance and the tax re-pricing) run only on a PC with the master-administration
// role or after the access-restriction password; a PC with neither is refused. Before the
// repair program or the menu conversion takes over, the tables they change are copied as
// table files into the data folder's "Backup" folder (OptionBackupTables).
//
// The repair and the menu conversion start their programs from the program folder with
// argument lists (TCompanionPrograms), set the update-started flag and end the program at
// once, without the closing questions (OnQuitProgram; by default the main window's
// CloseWithoutClosingSteps). The repair asks first also on an unshared folder. A program
// that is not installed, or does not start, is said and the program keeps running.

#include "ui/pages/FormCustomChild.h"

#include <QMap>
#include <QString>

#include <functional>

class QLabel;

// The command of a button of the hub by the button's name ("ButtonAnalyzeOption" ...); an
// empty function takes it away again.
void SetOptionCommand(const QString& buttonName, std::function<void()> command);
bool HasOptionCommand(const QString& buttonName);

class TFormOption : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormOption(QWidget* parent = nullptr);

  QLabel* LabelInfo = nullptr;
  TXvButton* Button(const QString& name) const;
  QList<TXvButton*> Buttons() const { return FButtons; }

  // The visibility rules and the enabling of the buttons.
  void UpdatePage() override;
  void ButtonClick(const QString& name);

  // The commands the hub runs itself.
  void ButtonClearLockClick();
  void ButtonTableRebuildClick();
  void ButtonMenuConvertClick();
  void ButtonReceiptForDorvelClick();
  void ButtonSupportClick();
  void ButtonNumberDisplayConfigClick();

  // True on a PC with the master-administration role, or when the access-restriction
  // password was given; shows why otherwise.
  static bool AllowDestructiveCommand();
  // Copies the tables whose names match the mask into a new folder below the data folder's
  // "Backup" folder ("Option_yyyymmdd_hhnnss"); gives the folder, empty on failure (shown).
  static QString OptionBackupTables(const QString& mask);
  // The same for the tables of several masks, into one folder.
  static QString OptionBackupTables(const QStringList& masks);

  // Repair and menu conversion: when the program is in the program folder, backs up the
  // tables of the masks, starts it, sets the update-started flag and ends the program; a
  // missing program, a failed backup or start is shown and the program keeps running.
  bool HandOverToProgram(const QString& program, const QStringList& arguments, const QString& what,
                         const QStringList& backupMasks);

  // Ends the program without the closing steps (the main window's by default); the tax
  // re-pricing calls it when its change needs a restart.
  std::function<void()> OnQuitProgram;
  void QuitProgram();
  // The caller-ID settings were stored: the main window sets its module timer up again.
  std::function<void()> OnNumberDisplayChanged;

 private:
  QList<TXvButton*> FButtons;
};

TFormOption* GetFormOption();
