#pragma once
// What the PCs of a shop share about the damage check of their folder's database: the file
// "Vesmar.check" in the lock folder (TDbSession::SetCheckMarkerFolder), so that the check
// runs once per file for all of them, not once per program.
//
// The marker holds three POSIX record locks, at bytes past its text, each held by a program
// and gone with it however it ends:
//   - the edit lock, around every reading and writing of the text;
//   - the users' lock, shared: every program that holds the database open holds it, so a
//     program that opens the file can tell whether it is the first (no other holds it);
//   - the checker's lock, exclusive: held by the one program whose check reads the file.
// Its text (key=value lines) says:
//   Period        the stretch of time in which some program has had the file open without a
//                 gap: set anew by a first program
//   Result        "intact" or "damaged", from the last check that ended, with ResultPeriod,
//                 Ended (UTC, ISO), the file then (Size, Counter: the engine's change
//                 counter, Modified in ns, Inode) and Findings (damage: what was found)
//   Place         where the running check is (its walk's place, for the program that takes
//                 it over when its checker ends before it is done), with PlacePeriod
//   Checker       who checks now ("host:pid"), for people who look
//
// A program that opens the file joins: it checks (and takes the checker's lock) unless the
// check of the current period has passed, or the last one passed within 12 hours on a file
// that has not changed since, or damage was found in this period or on the same file; while
// another program's check runs it follows it: when that one ends, its result counts here too,
// and a check that ended unfinished is taken over where it stopped.
//
// A marker that cannot be made or locked (a read-only folder, a file system without record
// locks) coordinates nothing: each program then checks for itself.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

struct TDbFileState {
  qint64 Size = -1;
  uint32_t Counter = 0;
  qint64 Modified = 0;  // ns
  quint64 Inode = 0;
  bool operator==(const TDbFileState& o) const {
    return Size == o.Size && Counter == o.Counter && Modified == o.Modified && Inode == o.Inode;
  }
  // The database file as it is now, read through a descriptor of it that stays open (closing
  // one would give up the engine's locks); Size -1 when it cannot be read.
  static TDbFileState Of(const QString& fileName, int fd);
};

class TDbCheckMarker {
 public:
  enum class TJoin {
    Check,    // this program checks (it holds the checker's lock)
    Follow,   // another program's check runs
    Passed,   // a check that counts here has passed
    Damaged,  // a check that counts here found damage (Findings)
    Alone,    // no marker: this program checks for itself
  };
  struct TText {
    QString Period, Result, ResultPeriod, Ended, Findings, Place, PlacePeriod, Checker;
    TDbFileState File;
  };

  // The marker in the folder (made when missing).
  explicit TDbCheckMarker(const QString& folder);
  bool Usable() const { return FFd >= 0; }

  // This program holds the file open from now on: it joins the users (the first one begins a
  // new period). False when the marker cannot be used.
  bool Enter();
  // Whether this program checks the file: decided at the start of its check. With force (the
  // program was told to check again) no result counts.
  TJoin Join(const TDbFileState& now, bool force, QString* findings, QString* place);
  // This program no longer holds the file open.
  void Leave();
  // After the followed check has ended (its checker's lock is gone): whether it counts here,
  // or this program takes the check over (it then holds the checker's lock; place gives
  // where the walk was).
  TJoin AfterFollowed(const TDbFileState& now, QString* findings, QString* place);
  // Whether another program holds the checker's lock.
  bool CheckerRuns() const;
  void SavePlace(const QString& place);
  // The check of this program has ended (it gives the checker's lock up).
  void SaveResult(bool intact, const QStringList& findings, const TDbFileState& file);
  // It ended without a result (the program ends): its place stays for the next checker.
  void GiveUp(const QString& place);

  TText Read() const;
  static QString FileName(const QString& folder);

 private:
  bool EditLock() const;
  void EditUnlock() const;
  bool Lock(qint64 byte, short type, bool wait) const;
  bool OthersHold(qint64 byte, short type) const;
  void Write(const TText& text) const;
  TJoin Decide(TText& text, const TDbFileState& now, bool force, QString* findings, QString* place);

  QString FFileName;
  int FFd = -1;
};
