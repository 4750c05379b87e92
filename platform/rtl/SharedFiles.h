#pragma once
// Files the program makes in the folders that the PCs of a shop share (data, lock, log and
// photo folders). The PCs' users may differ: a folder prepared for sharing belongs to one
// group and is group-writable (set-group-ID, so new files take its group). Whatever the
// creating user's umask, a new file there
//   - takes the folder's group (when the user is a member of it),
//   - gives that group read and write when the folder itself is group-writable,
//   - gives others what the umask leaves them, and nothing for files that hold customer
//     data or pay (the database, slip check lists, photos, logs that name customers, and
//     every file written for people to open: CSV, XML, PDF and pictures of lists, labels,
//     post cards and salaries).
// Outside a group-writable folder the group keeps what the umask leaves it, so a private
// folder stays private, but never write rights on customer data: such a file is 0640 at
// most there, 0660 in a shared folder, whatever the umask. A folder the program makes
// gives others nothing; inside a group-writable folder it takes that folder's group, group
// read, write and search, and the folder's set-group-ID bit, so the files and folders made
// in it later are shared too; elsewhere the group may read and search at most. Mode and
// group are set on the new file before anything is written into it; a file that replaces
// another takes the old file's mode and group instead (others' rights dropped for customer
// data). Every file of the program is made through these routines.

#include <QSaveFile>
#include <QString>

enum class TSharedFileKind {
  Plain,         // counters, locks, logs without customer details
  CustomerData,  // names, addresses, amounts: never readable by others
};

// The permission bits (07777 mask) a new file in the folder takes.
unsigned SharedFileMode(const QString& folder, TSharedFileKind kind);

// Gives a file just made (open as fd) the folder's group and SharedFileMode. Best effort: a
// group the user is not a member of cannot be taken. Does nothing on systems without POSIX
// modes.
void ApplySharedFileMode(int fd, const QString& folder, TSharedFileKind kind);
// The same by name (the file's own folder).
void ApplySharedFileMode(const QString& fileName, TSharedFileKind kind);

// For a file written under a temporary name (QSaveFile) and then renamed over target:
// gives the open new file (fd) the mode and group of the file it replaces, or, when there
// is none, SharedFileMode of target's folder. Best effort.
void PrepareSharedReplacement(int fd, const QString& target, TSharedFileKind kind);

// Creates the file (it must not exist) empty with the mode and group above; false when it
// exists or cannot be made (errno tells why).
bool CreateSharedFile(const QString& fileName, TSharedFileKind kind);
// For a writer that opens the file by its name itself (a printer writing a PDF file): a
// missing file is made empty with the mode and group above; an existing ordinary file of
// customer data loses others' rights. Best effort.
void PrepareSharedOutputFile(const QString& fileName, TSharedFileKind kind);

// The permission bits (07777 mask) a new folder inside parent takes: what the umask leaves
// of 0750 (the owner always rwx), and, when parent is group-writable, group rwx and parent's
// set-group-ID bit.
unsigned SharedFolderMode(const QString& parent);

// Makes the folder and every missing folder above it, each with SharedFolderMode and the
// group of the folder it is made in (best effort, as for files). Folders that exist already
// are left as they are. True when the folder exists afterwards.
bool CreateSharedFolders(const QString& dir);

// A file written whole under a temporary name and renamed over its name on commit (Qt's
// QSaveFile), which takes on opening the mode and group PrepareSharedReplacement gives it:
// for writers that stream into a device (PDF, pictures).
class TSharedSaveFile : public QSaveFile {
 public:
  TSharedSaveFile(const QString& fileName, TSharedFileKind kind);
  bool open(OpenMode mode) override;

 private:
  TSharedFileKind FKind;
};

// Writes bytes as the whole new content of the file (a reader never meets half a file),
// with the mode and group above. False (error set) when it could not be written; the file
// is then as it was.
bool WriteSharedFile(const QString& fileName, const QByteArray& bytes, TSharedFileKind kind, QString* error = nullptr);

// An exclusive lock of the operating system on the whole open file (fd), taken at once or
// not at all: an open-file-description lock (F_OFD_SETLK), which belongs to the open file,
// so a second open refuses it in this process and in others alike, and which goes when the
// file is closed, also when the process dies; flock where the file system does not know
// those. True when the lock was taken. (Windows: false.)
bool TryLockWholeFile(int fd);
