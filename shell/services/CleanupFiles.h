#pragma once
// The disk clean-up: the files the program leaves behind, in five kinds, each with its own
// folder and masks (temporary work files, expanded received data, stray work files and old
// statement traces of the log folder, old backup archives, raw received archives). The
// clean-up dialog lets the user choose the kinds; at program end the first three kinds are
// always deleted.
//
// Only files inside the kinds' own folders are touched: links (to files or folders) are
// neither listed nor followed, and before each deletion the file is checked again to be a
// plain file that still lies inside its kind's folder, so a folder exchanged for a link
// meanwhile cannot lead the deletion elsewhere. A kind whose folder is not set, does not
// exist or is the root folder lists nothing. The kinds that take every file ("*.*": the
// temporary files and both received kinds) also list nothing when their folder is, or
// contains, one of the folders the program keeps its own files in: the program, data, log,
// photo, label, lock and backup folders, the folder of the main INI file, and the user's
// home folder itself. A setting pointing there would otherwise empty it at every close.
// Paths are compared both as given (made absolute and cleaned) and resolved through links,
// so a link to the data folder is refused too.
//
// Masks are matched without regard to letter case, like the Windows folder listing that
// the program's files come from; a mask ending in ".*" also matches names without an
// extension ("*.*" is every file).
//
// Every deletion writes a log in CP932 through TLogFile: "クリーンアップ",
// "------------------", one line per file ("○削除成功：" / "×削除失敗：" and the full
// path), then an empty line and "完了しました", or "中断しました" when the progress hook
// asked to stop.

#include "core/model/NumberedObjects.h"
#include "platform/rtl/DateUtils.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

struct TCleanupFile {
  QString Path;  // full path
  int64_t Size = 0;
  QString Root;  // the canonical folder it must lie in; empty: its kind's folder
};

// The statement traces of the ranking rebuilds ("ReturnByStaff_CustomerTypes_yyyymmdd_hhnnss
// .txt" in the log folder, one per rebuild) are kept this many days after the time in their
// name; older ones belong to kind 3 (so the clean-up at program end removes them). Other
// names in the log folder are never touched.
constexpr int CleanupTraceKeepDays = 30;
// True when the file name is such a trace made before now - CleanupTraceKeepDays.
bool CleanupIsOldTrace(const QString& fileName, TDateTime now);

// The user's home folder with a trailing delimiter.
QString CleanupHomeFolder();

// The folders the kinds use, each with a trailing delimiter (or empty when not set), and
// the folders no kind taking every file may be or contain.
struct TCleanupFolders {
  QString TempDir;     // [Database] TempDir
  // The installation's folder (the main INI file's): received files and leftover work files.
  QString InstallationDir;
  QString BackupDir;   // [Backup] BackupDir (default the main INI file's folder + "Backup")
  QString LogDir;      // [Database] LogDir
  // Only guarded:
  QString ProgramDir;      // the program folder
  QString DatabaseDir;     // [Database] DatabaseDir
  QString PhotoDir;        // [Database] PhotoDir
  QString CameraPhotoDir;  // [CameraSystem] PhotoDir
  QString LabelDir;        // [Database] LabelDir
  QString LockFileDir;     // [Database] LockFileDir
  QString IniDir;          // the main INI file's folder
  QString HomeDir = CleanupHomeFolder();
  static TCleanupFolders FromEnvironment();
  // Every folder above that is set, the temporary folder excepted.
  QStringList GuardedFolders() const;
};

// True when folder is, or contains, one of the guarded folders (see above).
bool CleanupFolderIsGuarded(const QString& folder, const QStringList& guarded);

class TCleanupFiles : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TCleanupFiles)
 public:
  QString Description;
  QString Folder;  // with a trailing delimiter
  QStringList Masks;
  bool SubFolders = false;
  QList<TCleanupFile> Files;
  bool Checked = false;

  int64_t TotalSize() const;
  void Assign(const TNumberedObject* source) override;

 protected:
  TCleanupFiles() = default;
};

class TCleanupFilesList : public TTypedNumberedList<TCleanupFiles> {
 public:
  // The five kinds in ID order, checked by their defaults (1 to 3 on, 4 and 5 off).
  TCleanupFilesList();

  // Collects the files of every kind anew from the folders.
  void CollectFiles(const TCleanupFolders& folders);
  // Sets the checks from [Cleanup] Cleanup_1 ... Cleanup_5 of the INI file.
  void LoadChecks(const QString& iniFileName);
  void SaveChecks(const QString& iniFileName) const;
  // Checks exactly the given kinds.
  void CheckOnly(const QList<int>& ids);
  int64_t CheckedSize() const;

  // Deletes the files of the checked kinds in kind order and writes the log (a given file,
  // else logDir + "Cleanup_yyyymmdd_hhnnss.log"). progress(count, done) runs after each
  // file; false from it stops the run. True when the run went to its end.
  bool DeleteFiles(const QString& logFileName, const QString& logDir,
                   const std::function<bool(int count, int done)>& progress = {});

 private:
  TCleanupFolders FFolders;
};

// The silent clean-up at program end: kinds 1 to 3 whatever [Cleanup] says, logged to
// "Cleanup_OnTerminate.log" in the log folder. True when the deletion ran to its end.
bool CleanupOnTerminate(const TCleanupFolders& folders);

// ",0KB" of the bytes divided by 1024 (whole kilobytes).
QString CleanupSizeText(int64_t bytes);
// The dialog's message for the checked total, and whether OK may be pressed.
QString CleanupMessage(int64_t checkedBytes, bool* canConfirm = nullptr);
// Windows-style mask match (see above).
bool CleanupMaskMatches(const QString& mask, const QString& fileName);
