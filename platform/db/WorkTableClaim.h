#pragma once
// A claim on a table of the shared database that one long job fills over many transactions
// (an import's work table, which the job renames into place when it is done): a write lock
// of the operating system on the side file "<table>.lck" in the data folder, held while the
// job runs. The lock goes when the job ends, also when its process is killed or its PC goes
// down, so a table whose claim nobody holds is what a job that never finished left behind:
// the next start drops it (DropUnclaimed), and a second PC never takes the table of a job
// that still runs.
//
// POSIX: an open-file-description lock (F_OFD_SETLK) on the whole file, flock where the file
// system does not know those; elsewhere a lock file. The side file is made with the data
// folder's group and group write, and stays.

#include <QString>

#include <memory>

class TWorkTableClaim {
 public:
  ~TWorkTableClaim();
  TWorkTableClaim(const TWorkTableClaim&) = delete;
  TWorkTableClaim& operator=(const TWorkTableClaim&) = delete;

  // The claim on the table of the folder's database; empty when another job (on this PC or
  // another) holds it. Raises EInOutError when the side file cannot be made or opened.
  static std::unique_ptr<TWorkTableClaim> Take(const QString& folder, const QString& table);
  // Drops the table when it exists and nobody holds its claim; true when it was dropped.
  // A table that cannot be dropped now (the database busy past its wait) stays for the next
  // start, and so does one whose side file cannot be opened: this never raises.
  static bool DropUnclaimed(const QString& folder, const QString& table);
  // The side file of the table.
  static QString FileName(const QString& folder, const QString& table);

 private:
  TWorkTableClaim() = default;
  int FFd = -1;
  void* FLock = nullptr;  // the lock file where there are no POSIX locks
};
