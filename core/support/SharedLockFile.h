#pragma once
// Change counters and record locks that the PCs of a shop share in Locks.ini of the lock
// folder:
//   [Done] [InShop] [Reserve]   Serial=<counter>, absent = 0
//   [NewCustomer] [Customer] [Slip] [TimeCard] [StaffDaily]   <record key>=1 while edited
// Nothing is kept in memory: every call opens the file, so each PC sees the current state.
//
// Every change of the file (a counter written or raised, a lock set or released, ClearAll)
// runs under an exclusive OS lock on the side file "Locks.ini.lck" in the same folder
// (fcntl record lock; the folder must lie on a file system with working POSIX locks), so
// two PCs never lose each other's change: a raise reads, writes and reads again inside one
// lock, and the Try... calls test and set a record lock inside one lock. Reads take no lock:
// a change replaces the file in one step, so a reader sees the old or the new file whole.
//
// Errors: a change that cannot be made (missing or read-only lock folder, lost share, the OS
// lock not granted within 10 seconds, Locks.ini a folder) raises EInOutError naming
// Locks.ini; releasing a lock never raises. Reads of a missing folder, file or section give
// 0 and false. Junk in the file (lines that are no section or key, NUL bytes) is kept and
// the change made; LastChangeProblem says so after the change.

#include "platform/rtl/SysUtils.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TSharedLockFile : public TObject {
 public:
  TSharedLockFile() = default;
  explicit TSharedLockFile(const QString& fileName) : FileName(fileName) {}

  QString FileName;  // full path of Locks.ini

  int ReadSerial(const QString& section, const QString& key) const;
  void WriteSerial(const QString& section, const QString& key, int value);
  // Reads the counter, writes it plus one and returns the value read after the write.
  int IncSerial(const QString& section, const QString& key);

  int GetDoneSerial() const;
  int GetInShopSerial() const;
  int GetReserveSerial() const;
  void SetDoneSerial(int value);
  void SetInShopSerial(int value);
  void SetReserveSerial(int value);
  int IncDoneSerial();
  int IncInShopSerial();
  int IncReserveSerial();
  // The counters of a save: raises the counters named by the sections ("Done", "InShop",
  // "Reserve") in the order given, a section as often as it is named, in one change of the
  // file (one lock, one read, one replacement), as that many IncSerial calls in a row would;
  // gives the value each raise wrote.
  std::vector<int> IncSerials(const QStringList& sections);

  // Set and release return true; the test looks the key up without regard to case.
  bool LockNewCustomer(int customerID);
  bool UnlockNewCustomer(int customerID);
  bool IsNewCustomerLocked(int customerID) const;
  bool LockCustomer(int customerID);
  bool UnlockCustomer(int customerID);
  bool IsCustomerLocked(int customerID) const;
  bool LockSlip(const QString& slipKey);
  bool UnlockSlip(const QString& slipKey);
  bool IsSlipLocked(const QString& slipKey) const;
  bool LockTimeCard(int staffID);
  bool UnlockTimeCard(int staffID);
  bool IsTimeCardLocked(int staffID) const;
  bool LockStaffDaily(int staffID);
  bool UnlockStaffDaily(int staffID);
  bool IsStaffDailyLocked(int staffID) const;

  // Test and set in one step: true when this call took the lock, false when the record
  // was already locked.
  bool TryLockNewCustomer(int customerID);
  bool TryLockCustomer(int customerID);
  bool TryLockSlip(const QString& slipKey);
  bool TryLockTimeCard(int staffID);
  bool TryLockStaffDaily(int staffID);

  // Record locks that name their holder: the value is "<PC>,yyyy/mm/dd hh:nn:ss,<session>"
  // instead of "1", so a lock can be told apart from this program's own and its age read; the
  // session names the program on its PC (process number and start), so the sessions of one
  // terminal server, or several copies of the program on one PC, keep each other out as two
  // PCs do. Test and set in one step, as TryLockCustomer.
  bool TryLockCustomerAs(int customerID, const QString& value);
  // The value of the customer's key; empty when it is not locked.
  QString CustomerLockValue(int customerID) const;
  // The customer editor's lock, in one step: taken when the key is free, is this program's
  // own, or was left by a program of this PC that no longer runs (it ended without closing
  // the editor; a key of this PC without a session, from an older version, counts so too);
  // false when another program (of another PC, or another session of this one) holds it.
  bool TakeCustomerLock(int customerID, double now);
  // The name of this PC in the values above.
  static QString HolderName();
  // The session of this program on its PC ("<process>.<start>").
  static QString HolderSession();
  // A value for this program at the time.
  static QString HolderValue(double now);
  // True when the value names this program (this PC and this session).
  static bool IsOwnValue(const QString& value);
  // True when the value names this PC but no program of it that still runs.
  static bool IsLeftOverValue(const QString& value);

  // Erases Done, InShop, NewCustomer, Slip, Reserve, Customer, TimeCard and StaffDaily.
  void ClearAll();

  // True for the text of a lock file: blank lines, comments, sections and key=value lines
  // inside a section, without NUL bytes.
  static bool IsLockFileText(const QByteArray& bytes);
  // After a change: empty when the file held a lock file's text, else a message for the
  // staff that it holds junk (the change was made all the same).
  const QString& LastChangeProblem() const { return FLastChangeProblem; }

 private:
  // Runs a change of the file under the exclusive OS lock.
  void Exclusive(const std::function<void()>& change) const;
  bool SetLock(const QString& section, const QString& key);
  bool ReleaseLock(const QString& section, const QString& key);
  bool IsLocked(const QString& section, const QString& key) const;
  bool TryLock(const QString& section, const QString& key);
  mutable QString FLastChangeProblem;
};
