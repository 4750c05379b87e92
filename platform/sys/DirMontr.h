#pragma once
// Folder monitor: tells its owner that something changed in a folder (files arriving in
// the import folder, other PCs changing the shared folders). The system's change
// notification (QFileSystemWatcher) marks a monitor's folders as touched; one shared timer
// on the main thread polls every active monitor, so OnChange runs on the main thread like
// any other event. At a tick a touched folder is compared with its last listing, and
// OnChange fires once for the monitor when a change of a kind in Filter is found (several
// changes between two ticks give one notice).
//   dmfFileName     a file appeared, disappeared or was renamed
//   dmfDirName      a folder appeared, disappeared or was renamed
//   dmfAttributes   permissions of an entry changed
//   dmfSize         a file's size changed
//   dmfLastWrite    a file's last-write time changed
//   dmfChangeSecurity  owner or group of an entry changed
// With IncludeSubDir every sub-folder is watched as well. A folder that does not exist
// (or cannot be read) gives no error and no events; the monitor stays Active.

#include <QDateTime>
#include <QFileDevice>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QFileSystemWatcher;

enum TDirMonitorFilterItem {
  dmfFileName = 0x1,
  dmfDirName = 0x2,
  dmfAttributes = 0x4,
  dmfSize = 0x8,
  dmfLastWrite = 0x10,
  dmfChangeSecurity = 0x100,
};
using TDirMonitorFilter = int;  // a set of TDirMonitorFilterItem

class TDirMonitor : public QObject {
  Q_OBJECT
 public:
  explicit TDirMonitor(QObject* owner = nullptr);
  ~TDirMonitor() override;

  bool Active() const { return FActive; }
  void SetActive(bool value);
  const QString& Directory() const { return FDirectory; }
  void SetDirectory(const QString& value);
  TDirMonitorFilter Filter() const { return FFilter; }
  void SetFilter(TDirMonitorFilter value);
  bool IncludeSubDir() const { return FIncludeSubDir; }
  void SetIncludeSubDir(bool value);
  // Polling interval in milliseconds, one value shared by all monitors (2000 at start).
  int Interval() const;
  void SetInterval(int value);

  std::function<void(TDirMonitor* sender)> OnChange;

  // The shared timer's tick; public so that tests and the owner can poll at once.
  static void PollAll();
  static bool TimerRunning();
  static int ActiveCount();

 Q_SIGNALS:
  void Changed(TDirMonitor* sender);

 private:
  struct TEntry {
    bool IsDir = false;
    qint64 Size = 0;
    QDateTime LastWrite;
    QFileDevice::Permissions Permissions;
    uint Owner = 0, Group = 0;
  };
  using TListing = QHash<QString, TEntry>;  // relative path -> entry

  void OpenNotification();
  void CloseNotification();
  QString WatchedPath() const;
  TListing List() const;
  int Compare(const TListing& before, const TListing& after) const;
  bool Poll();  // true when OnChange fired

  bool FActive = false;
  QString FDirectory;
  TDirMonitorFilter FFilter = dmfFileName | dmfAttributes | dmfSize | dmfLastWrite;
  bool FIncludeSubDir = false;
  std::unique_ptr<QFileSystemWatcher> FWatcher;  // none: the folder cannot be watched
  TListing FListing;
  bool FTouched = false;
};
