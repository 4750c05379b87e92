#pragma once
// Import of contact cards (vCard files, "*.vcf") that mobile phones beam into a watched
// folder: the main window owns one TMobileImport and lets it watch [MobileImport]
// MonitorFolder. When the folder changes, every card newer than [MobileImport]
// LastImportTime goes either into the customer editor that is open in front, or through
// the vCard dialog into a new or an existing customer record, which is then saved (after
// the customer editor when the dialog asked for it).
//
// The customer side (vCard dialog, customer editor, customer data module) is reached
// through Hooks, which the customer subsystem connects. The import runs only while the
// hooks it needs are all connected (RunvCardDialog, LoadCustomer, EditCustomer,
// SaveCustomer; TakeByCustomerEditor is optional and means "no editor open" when not set);
// before that no card is taken and LastImportTime stays, so the cards wait in the folder.
//
// Which cards and in which order: regular files directly in the folder whose extension is
// "vcf" in any letter case; links are not followed (they could point anywhere), hidden
// files (names beginning with a dot, as half-written copies often are) and sub-folders are
// not looked into. A card's time is its last-write time cut to whole
// seconds, the precision LastImportTime keeps in the INI file, so that a card compares the
// same before and after a restart. Cards are taken oldest first (ties by name): since the
// stored time advances with every card, a newer card taken before an older one would push
// the older one below the stored time and lose it. A card whose time is not later than the
// stored time is passed over, so of two cards with the same time only the first is taken.
// After a pass the folder is listed again, so cards that arrived while a dialog was open
// are taken in the same run.
//
// Outcome per card:
//   - the open editor took it, the dialog refused it, the chosen customer could not be
//     loaded, the editor after the import was cancelled: LastImportTime passes the card;
//   - the customer could not be saved (SaveCustomer false): the pass stops before the card
//     (LastImportTime stays below it, so it is offered again at the next change of the
//     folder) and an error message tells the staff;
//   - the card cannot be read (not a card, a card left open, a file that cannot be
//     opened): LastImportTime passes it, the file is moved (never deleted) into the
//     sub-folder "Unreadable" of the watched folder, and the cards after it are taken;
//     one message at the end of the run names every card set aside;
//   - a hook raised otherwise: the same stop, then the error is raised again once the
//     settings are written and the watcher is on again (the application's handler logs
//     and shows it).
// A file name that is no UTF-8 (bytes a phone wrote in Shift_JIS) is renamed first to its
// CP932 reading, or with its other bytes written "%XX", so that it can be read like any
// other; a name that cannot be changed is named in the run's message.
// [MobileImport] is written once at the end of a run through SaveMobileImportEnv, from
// Environment->MobileImport, whose LastImportTime the run keeps up to date.

#include "core/settings/EnvironmentRecords.h"
#include "platform/rtl/DateUtils.h"

#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TCustomer;
class TDirMonitor;

// What the vCard dialog in its import mode gave for one card.
struct TvCardImportResult {
  bool Accepted = false;
  // The new customer that the dialog built (a copy handed over), or null when the dialog
  // chose an existing customer (ShopID, CustomerID).
  std::unique_ptr<TCustomer> NewCustomer;
  int ShopID = 0;
  int CustomerID = 0;
  // The card's values; those that are not empty replace the customer's.
  QString Tel1;
  QString Tel2;
  QString Email1;
  QString Email2;
  bool EditAfterImport = false;  // open the customer editor before saving
};

struct TMobileImportHooks {
  // The customer editor in front of the other forms takes the card into its open record;
  // false when no editor is open (then the card goes through the dialog).
  std::function<bool(const QString& fileName)> TakeByCustomerEditor;
  // The vCard dialog in import mode, run modally on the card.
  std::function<TvCardImportResult(const QString& fileName)> RunvCardDialog;
  // The customer module's load into the given record; true when found.
  std::function<bool(int shopID, int customerID, TCustomer* customer)> LoadCustomer;
  // The customer editor on the record; true on OK.
  std::function<bool(TCustomer* customer)> EditCustomer;
  // The customer module's save; true when saved.
  std::function<bool(TCustomer* customer)> SaveCustomer;
};

// One card waiting in the folder.
struct TvCardFile {
  QString FileName;  // full path
  TDateTime Time = 0;
};

class TMobileImport : public QObject {
  Q_OBJECT
 public:
  explicit TMobileImport(QObject* owner = nullptr);
  ~TMobileImport() override;

  // Start-up of the watcher from the settings. Enabled with a folder: the folder is
  // created when missing, the watcher points at it and is switched on, polling every
  // MonitorInterval ms (3000 when not above 0). Otherwise the watcher is switched off and
  // its folder cleared. The polling interval is shared by every folder watcher of the
  // program, so switching the import off leaves it as it is (a long interval would slow
  // down the lock-folder watchers that keep the PCs in step).
  void Setup(const TMobileImportEnv& settings);

  // The watcher's change handler: one import run (see the header comment). Does nothing
  // while the watcher is off or the hooks are incomplete.
  void DirMonitorImportChange();

  bool Ready() const;
  TDirMonitor* DirMonitorImport() const { return FDirMonitorImport.get(); }

  // The cards of the folder later than the time, oldest first (ties by name).
  static QList<TvCardFile> PendingFiles(const QString& folder, TDateTime after);
  // A file's last-write time as local TDateTime, cut to whole seconds.
  static TDateTime FileTimeOf(const QFileInfo& file);

  TMobileImportHooks Hooks;
  // Where the cards that cannot be read are kept, inside the watched folder.
  static constexpr const char* UnreadableFolderName = "Unreadable";

 private:
  enum class TCardOutcome { Passed, SaveFailed, Unreadable };
  TCardOutcome ImportFile(const QString& fileName, QString& unreadable);
  // Moves the card into the sub-folder; its new name, or empty when it could not be moved.
  static QString SetAside(const QString& fileName);
  // Renames the cards whose names are no UTF-8; gives those that could not be renamed.
  static QStringList RenameUnreadableNames(const QString& folder);

  std::unique_ptr<TDirMonitor> FDirMonitorImport;
  bool FEnabled = false;
};
