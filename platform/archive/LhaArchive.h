#pragma once
// LHA archives (".lzh"), our own writer and reader.
//
// Writing: level-2 headers (names of any length, folders in the directory extension), file
// names in CP932 as Japanese Windows archivers store them, the method "-lh5-" (LZSS with an
// 8 KiB window and static Huffman blocks) or "-lh0-" (stored) when compressing would not
// make the file smaller, the data's CRC-16 and the header CRC. Files are read and packed in
// chunks (the header is completed once the entry is written), so the memory taken does not
// grow with the files; an entry holds at most 4 GiB - 1 bytes (the header's 32-bit sizes).
// The archive is written into a temporary file beside its final name and renamed only when
// complete, so a failed run never leaves half an archive under the real name. It holds
// customer data: it takes the folder's group and never gives others any rights (0640, 0660
// in a shared folder).
//
// Reading: level-0, level-1 and level-2 headers; the methods -lh0-, -lh5-, -lh6- and -lh7-;
// directory entries (-lhd-) are listed and skipped on extraction. Every extracted file is
// checked against its CRC-16; a damaged or truncated archive raises ELhaError. Headers are
// read one by one and data in chunks, so an archive of any size reads in bounded memory, and
// by default every entry the writer can write is accepted; a reader of archives from outside
// sets a lower MaxEntrySize. Extraction never writes outside the target folder (absolute
// names and ".." are refused); the files it writes are customer data like the archive.
//
// TArchiveFile packs a list of file names and wildcard masks, each file under its own name or
// under its path relative to a base folder, with progress per file and an optional filter
// that may replace a file's bytes on the way in (used to mask secrets in settings files).

#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class ELhaError : public Exception {
 public:
  using Exception::Exception;
};

// CRC-16 as LHA uses it (polynomial 0x8005 reflected, initial value 0).
quint16 LhaCrc16(const QByteArray& data, quint16 crc = 0);

// The two compression methods the writer offers.
enum class TLhaMethod { Stored, Lh5 };

// A source fills data with up to max bytes and gives how many (0 at its end); a sink takes
// bytes as they are made. Either may raise to stop the stream.
using TLhaSource = std::function<qsizetype(char* data, qsizetype max)>;
using TLhaSink = std::function<void(const char* data, qsizetype size)>;

// Raw LZSS/Huffman streams, for the writer and the reader (dicBits 13 for -lh5-, 15 for
// -lh6-, 16 for -lh7-).
QByteArray LhaEncodeLh5(const QByteArray& data);
QByteArray LhaDecode(const QByteArray& packed, qint64 originalSize, int dicBits);
// The same in chunks of at most 64 KiB each way: the memory taken does not grow with the
// stream. The encoder gives the number of bytes it read.
qint64 LhaEncodeLh5To(const TLhaSource& source, const TLhaSink& sink);
void LhaDecodeTo(const QByteArray& packed, qint64 originalSize, int dicBits, const TLhaSink& sink);
void LhaDecodeTo(const TLhaSource& packed, qint64 originalSize, int dicBits, const TLhaSink& sink);

// The canonical Huffman codes of the streams for the code lengths given (0: the symbol has no
// code; lengths up to 16): shorter codes first, symbols of one length in their order, each
// length's codes following the last code of the length before, shifted by one bit.
std::vector<unsigned> LhaCanonicalCodes(const std::vector<int>& lengths);

struct TLhaEntry {
  QString Name;        // path inside the archive, folders separated by "/"
  QByteArray Method;   // "-lh5-", "-lh0-", "-lhd-" ...
  qint64 PackedSize = 0;
  qint64 OriginalSize = 0;
  QDateTime Time;      // the stored modification time
  quint16 Crc = 0;
  int Level = 0;
  qint64 DataOffset = 0;  // where the packed data starts in the archive
  bool IsDirectory() const { return Method == "-lhd-"; }
};

class TLhaWriter {
 public:
  // Starts a new archive; it appears under fileName only after Finish.
  explicit TLhaWriter(const QString& fileName);
  ~TLhaWriter();
  TLhaWriter(const TLhaWriter&) = delete;
  TLhaWriter& operator=(const TLhaWriter&) = delete;

  TLhaMethod Method = TLhaMethod::Lh5;

  // The largest entry the headers can describe (their sizes have 32 bits).
  static constexpr qint64 FormatMaxEntrySize = 0xFFFFFFFFll;
  // An entry of more bytes is refused while it is read, and the archive is not made.
  qint64 MaxEntrySize = FormatMaxEntrySize;

  // Adds one entry; name uses "/" between folders and is stored in CP932.
  void AddData(const QString& name, const QByteArray& data, const QDateTime& time);
  // Reads the file in chunks; time: its modification time.
  void AddFile(const QString& sourcePath, const QString& name);
  // Reads source (open, from its current position to its end) in chunks; when packing would
  // not make it smaller, source is read once more from that position and stored, so it must
  // be able to seek back (a file or a buffer).
  void AddStream(const QString& name, QIODevice& source, const QDateTime& time);
  // Writes the end mark and puts the archive in place. Raises ELhaError on a write error.
  void Finish();
  int Count() const { return FCount; }

 private:
  void Write(const QByteArray& bytes);
  QString FFileName;
  std::unique_ptr<QSaveFile> FFile;
  int FCount = 0;
  bool FFinished = false;
};

class TLhaReader {
 public:
  // Every entry the writer can write (a backup's database of any size it packs).
  static constexpr qint64 DefaultMaxEntrySize = TLhaWriter::FormatMaxEntrySize;
  // For archives received from outside: far above any file the data exchange sends (its
  // largest table files are tens of MB), far below what would fill a disk.
  static constexpr qint64 ReceivedMaxEntrySize = qint64(512) * 1024 * 1024;

  // Reads the entry list; raises ELhaError when the file cannot be read or is no LHA archive.
  explicit TLhaReader(const QString& fileName);

  const QList<TLhaEntry>& Entries() const { return FEntries; }
  // An entry that claims more bytes than this is refused before anything is unpacked.
  qint64 MaxEntrySize = DefaultMaxEntrySize;

  // The entry's bytes, checked against its CRC-16.
  QByteArray Extract(const TLhaEntry& entry) const;
  // The entry's bytes written to out as they are unpacked (the memory taken does not grow
  // with the entry), checked against the CRC-16 at the end; raises ELhaError.
  void ExtractTo(const TLhaEntry& entry, QIODevice& out) const;
  // Extracts every file under folder (sub-folders made as needed); returns the written paths.
  // Every name and size is checked first: an entry above MaxEntrySize, or entries that
  // together need more than the folder's free space, refuse the whole archive before
  // anything is written; a failure later removes the files this call wrote.
  QStringList ExtractAll(const QString& folder) const;
  // The free bytes of the file system that holds a folder, -1 when it cannot be told; the
  // system's own answer when not set.
  std::function<qint64(const QString& folder)> FreeSpace;

 private:
  QString FFileName;
  QList<TLhaEntry> FEntries;
};

// Packs a list of names and masks, as the send dialog and the backup need it.
class TArchiveFile {
 public:
  QString FileName;            // the archive to write
  QString BaseDir;             // base folder for relative names
  bool StoreRelativePaths = false;  // true: names relative to BaseDir; false: file name only
  TLhaMethod Method = TLhaMethod::Lh5;
  // Called before each file is packed with its name in the archive; set abort to stop.
  std::function<void(const QString& name, bool& abort)> OnProgress;
  // May return replacement bytes for a file (for instance with secrets masked). A file it
  // applies to is read whole: FilterApplies names those (small settings files); without it
  // every file goes through the filter.
  std::function<QByteArray(const QString& path, const QByteArray& data)> Filter;
  std::function<bool(const QString& path)> FilterApplies;
  // A file of the list read from another file, keyed by absolute path (a database packed
  // from its consistent snapshot); the entry keeps the listed file's name and time.
  QHash<QString, QString> ReadFrom;

  // The files an entry list names: each entry is a file or a mask whose last part may hold
  // "*" and "?"; a relative entry is taken against BaseDir. Each file once, in list order.
  QStringList ResolveFiles(const QStringList& entries) const;
  // Packs the files; returns the number packed. False abort ends with ELhaError("中断").
  int Pack(const QStringList& entries);
};
