#pragma once
// A consistent copy of a database file while the shop's PCs go on saving: the engine's online
// backup copies the pages a few megabytes at a time, each step under a short read lock, so a
// save waits at most for one step. A write of another connection between two steps makes
// the copy start again with larger steps; after a few such starts the rest is copied in one
// step (one read lock for the whole copy: about a second for the large salon's 586 MB).
// The copy is then checked with the engine's quick check on its own file, so a copy that
// holds damage is known before anyone relies on it. The copy is made as customer data
// (the folder's group, nothing for others) and removed again when it cannot be made.

#include <QString>
#include <QStringList>

#include <functional>

struct TDbSnapshotOptions {
  int PagesPerStep = 1024;       // 4 MiB of pages of 4 KiB
  int StartsBeforeWholeCopy = 3;  // starts again before the rest goes in one step
  int BusyTimeoutMs = 15000;     // how long a step waits for a writer's commit
  // After each step (pages copied, pages in all): a progress bar, or a test's writer.
  std::function<void(int done, int total)> OnStep;
};

struct TDbSnapshotResult {
  int Pages = 0;        // pages of the copy
  int Restarts = 0;     // times a write made the copy start again
  bool WholeCopy = false;  // the last start copied in one step
  QStringList Findings;    // the quick check's findings; empty when the copy is intact
  bool Intact() const { return Findings.isEmpty(); }
};

// Copies the database sourceFile into targetFile (replaced when it exists) and checks the
// copy. Raises EDatabaseError with a Japanese message when the copy cannot be taken (the
// source cannot be read, another PC holds the database longer than the time-out, the disk
// is full); a damaged source gives a result with findings.
TDbSnapshotResult SnapshotDatabase(const QString& sourceFile, const QString& targetFile,
                                   const TDbSnapshotOptions& options = {});
