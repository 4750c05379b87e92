/*
 * Detects folder changes in two steps: a watcher signal just sets FTouched, and the next timer
 * tick compares a fresh listing with FListing. Active monitors register in one shared list served
 * by one timer, which is stopped when the list becomes empty. OpenNotification takes the first
 * listing and sets up the watches; Poll replaces the listing and adjusts the watches whenever the
 * folder was touched. Changing the folder, filter or sub-folder setting of an active monitor
 * reopens it, so differences not yet polled are forgotten.
 */
#include "platform/sys/DirMontr.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QList>
#include <QPointer>
#include <QTimer>

namespace {

struct TShared {
  int MonitorInterval = 2000;
  QList<TDirMonitor*> Monitors;  // the active monitors, not owned
  std::unique_ptr<QTimer> FindTimer;
};

TShared& Shared() {
  static TShared shared;
  return shared;
}

// The timer is made at first use and belongs to the thread that makes it; its ticks need a running
// event loop there.
QTimer& FindTimer() {
  TShared& s = Shared();
  if (!s.FindTimer) {
    s.FindTimer = std::make_unique<QTimer>();
    QObject::connect(s.FindTimer.get(), &QTimer::timeout, [] { TDirMonitor::PollAll(); });
  }
  return *s.FindTimer;
}

}  // namespace

TDirMonitor::TDirMonitor(QObject* owner) : QObject(owner) {}

TDirMonitor::~TDirMonitor() { SetActive(false); }

void TDirMonitor::SetActive(bool value) {
  if (value == FActive) return;
  FActive = value;
  TShared& s = Shared();
  if (value) {
    OpenNotification();
    s.Monitors.append(this);
    // The first monitor starts the timer. Starting it again for later ones would restart the
    // period and delay the tick for those already waiting.
    if (s.Monitors.size() == 1) FindTimer().start(s.MonitorInterval);
  } else {
    CloseNotification();
    // The destructor also comes through here, so the shared list does not keep a pointer to a
    // destroyed monitor.
    s.Monitors.removeAll(this);
    if (s.Monitors.isEmpty() && s.FindTimer) s.FindTimer->stop();
  }
}

void TDirMonitor::SetDirectory(const QString& value) {
  if (value == FDirectory) return;
  FDirectory = value;
  if (FActive) OpenNotification();
}

void TDirMonitor::SetFilter(TDirMonitorFilter value) {
  if (value == FFilter) return;
  FFilter = value;
  if (FActive) OpenNotification();
}

void TDirMonitor::SetIncludeSubDir(bool value) {
  if (value == FIncludeSubDir) return;
  FIncludeSubDir = value;
  if (FActive) OpenNotification();
}

int TDirMonitor::Interval() const { return Shared().MonitorInterval; }

void TDirMonitor::SetInterval(int value) {
  TShared& s = Shared();
  s.MonitorInterval = value;
  // Restarts the period at once when monitors are active; otherwise the value is used when the
  // next monitor is switched on.
  if (!s.Monitors.isEmpty()) FindTimer().start(value);
}

bool TDirMonitor::TimerRunning() { return Shared().FindTimer && Shared().FindTimer->isActive(); }

int TDirMonitor::ActiveCount() { return static_cast<int>(Shared().Monitors.size()); }

QString TDirMonitor::WatchedPath() const {
  return QDir(FDirectory.isEmpty() ? QDir::currentPath() : QDir::fromNativeSeparators(FDirectory))
      .absolutePath();
}

void TDirMonitor::CloseNotification() {
  FWatcher.reset();
  FListing.clear();
  FTouched = false;
}

void TDirMonitor::OpenNotification() {
  CloseNotification();
  const QString root = WatchedPath();
  // FWatcher stays null, which makes Poll return at once. A folder created later is picked up only
  // when the monitor is opened again.
  if (!QFileInfo(root).isDir()) return;
  FWatcher = std::make_unique<QFileSystemWatcher>();
  // Folders tell about entries coming and going; files about their own writes.
  QStringList paths{root};
  FListing = List();
  for (auto it = FListing.cbegin(); it != FListing.cend(); ++it)
    if (!it->IsDir || FIncludeSubDir) paths << root + u'/' + it.key();
  FWatcher->addPaths(paths);
  auto touched = [this] { FTouched = true; };
  connect(FWatcher.get(), &QFileSystemWatcher::directoryChanged, this, touched);
  connect(FWatcher.get(), &QFileSystemWatcher::fileChanged, this, touched);
}

TDirMonitor::TListing TDirMonitor::List() const {
  TListing listing;
  const QString root = WatchedPath();
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  FIncludeSubDir ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
  while (it.hasNext()) {
    it.next();
    const QFileInfo fi = it.fileInfo();
    TEntry e;
    e.IsDir = fi.isDir();
    e.Size = e.IsDir ? 0 : fi.size();
    e.LastWrite = fi.lastModified();
    e.Permissions = fi.permissions();
    e.Owner = fi.ownerId();
    e.Group = fi.groupId();
    // Keys are relative to the root: with root "/data/in" the entry "/data/in/a.csv" is cut at
    // position 9 and stored as "a.csv".
    listing.insert(fi.filePath().mid(root.size() + 1), e);
  }
  return listing;
}

int TDirMonitor::Compare(const TListing& before, const TListing& after) const {
  int kinds = 0;
  for (auto it = after.cbegin(); it != after.cend(); ++it) {
    const auto old = before.constFind(it.key());
    // An entry that turned from file to folder, or back, counts as new and is reported by its new
    // type. A rename shows up as one new key here and one missing key in the loop below.
    if (old == before.cend() || old->IsDir != it->IsDir) {
      kinds |= it->IsDir ? dmfDirName : dmfFileName;
      continue;
    }
    // Size and time are compared for files alone, since a folder's own time moves whenever an
    // entry in it comes or goes.
    if (!it->IsDir && old->Size != it->Size) kinds |= dmfSize;
    if (!it->IsDir && old->LastWrite != it->LastWrite) kinds |= dmfLastWrite;
    if (old->Permissions != it->Permissions) kinds |= dmfAttributes;
    if (old->Owner != it->Owner || old->Group != it->Group) kinds |= dmfChangeSecurity;
  }
  for (auto it = before.cbegin(); it != before.cend(); ++it)
    if (!after.contains(it.key())) kinds |= it->IsDir ? dmfDirName : dmfFileName;
  return kinds;
}

bool TDirMonitor::Poll() {
  if (!FWatcher || !FTouched) return false;
  // Cleared before the listing is taken, so a signal that arrives later marks the folder again for
  // the next tick.
  FTouched = false;
  TListing now = List();
  const int kinds = Compare(FListing, now);
  // Re-arm: watch what is new, forget what is gone.
  const QString root = WatchedPath();
  for (auto it = now.cbegin(); it != now.cend(); ++it)
    if (!FListing.contains(it.key()) && (!it->IsDir || FIncludeSubDir))
      FWatcher->addPath(root + u'/' + it.key());
  for (auto it = FListing.cbegin(); it != FListing.cend(); ++it)
    if (!now.contains(it.key()) && (!it->IsDir || FIncludeSubDir))
      FWatcher->removePath(root + u'/' + it.key());
  // Stored before the filter test and the handlers, so a change is reported or ignored once and
  // the next comparison starts from this state.
  FListing = std::move(now);
  // With the default filter 0x1D, a file that grew and has a new write time gives 0x18 and fires,
  // while a new sub-folder gives 0x2 and is passed over.
  if (!(kinds & FFilter)) return false;
  if (OnChange) OnChange(this);
  Q_EMIT Changed(this);
  return true;
}

void TDirMonitor::PollAll() {
  // A handler may switch monitors on or off, or free one: work on a guarded copy.
  QList<QPointer<TDirMonitor>> monitors;
  for (TDirMonitor* m : Shared().Monitors) monitors.append(m);
  for (const QPointer<TDirMonitor>& m : monitors)
    if (m && m->FActive) m->Poll();
}
