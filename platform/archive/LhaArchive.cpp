/*
 * Builds LHA archives entry by entry, lists and unpacks existing ones, and packs lists of files
 * and masks. TArchiveFile turns masks into absolute paths and feeds each file to a TLhaWriter,
 * which reserves room for a header, streams the data behind it and then goes back to fill the
 * header in. TLhaReader walks the headers in its constructor and keeps only their fields;
 * extraction reopens the file and seeks to the stored offset, so the archive must still be in
 * place and unchanged by then. A TLhaWriter destroyed before Finish has committed discards its
 * output.
 */
#include "platform/archive/LhaArchive.h"

#include "platform/rtl/Cp932.h"
#include "platform/rtl/SharedFiles.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>

#include <array>

namespace {

// Holds the CRC step for each value of the low byte: eight shifts to the right, with 0xA001 mixed
// in whenever a 1 falls out. Entry 1, for instance, becomes 0xA001 after the first shift and ends
// as 0xC0C1 after the eighth.
const std::array<quint16, 256>& LhaArchiveCrcTable() {
  static const std::array<quint16, 256> table = [] {
    std::array<quint16, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
      unsigned c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
      t[i] = static_cast<quint16>(c);
    }
    return t;
  }();
  return table;
}

void LhaArchivePut16(QByteArray& b, unsigned v) {
  b.append(static_cast<char>(v & 0xFF));
  b.append(static_cast<char>((v >> 8) & 0xFF));
}

void LhaArchivePut32(QByteArray& b, quint32 v) {
  LhaArchivePut16(b, v & 0xFFFF);
  LhaArchivePut16(b, v >> 16);
}

unsigned LhaArchiveGet16(const QByteArray& b, qsizetype at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

quint32 LhaArchiveGet32(const QByteArray& b, qsizetype at) {
  return LhaArchiveGet16(b, at) | (static_cast<quint32>(LhaArchiveGet16(b, at + 2)) << 16);
}

// Unpacks the DOS format of level-0 and level-1 headers, whose last 5 bits count steps of two
// seconds. Year bits of 44 give 2024, and second bits of 10 give 20 seconds. Fields that form no
// real date, such as month 0, give an invalid QDateTime instead of an error.
QDateTime LhaArchiveFromDosTime(quint32 t) {
  const QDate date(1980 + static_cast<int>(t >> 25), static_cast<int>((t >> 21) & 15), static_cast<int>((t >> 16) & 31));
  const QTime time(static_cast<int>((t >> 11) & 31), static_cast<int>((t >> 5) & 63), static_cast<int>((t & 31) * 2));
  return QDateTime(date, time);
}

ELhaError LhaArchiveBroken(const QString& fileName) {
  return ELhaError(QStringLiteral("書庫ファイル %1 が壊れています。送信元で作り直してください。")
                       .arg(QFileInfo(fileName).fileName()));
}

// The names of an archive use "\" or 0xFF between folders; both become "/".
QString LhaArchiveName(QByteArray raw) {
  raw.replace('\xFF', '/');
  QString name = FromCp932(raw);
  // This replacement has to wait until the bytes are decoded: in CP932 the byte 0x5C of "\" can
  // also be the second half of a two-byte character, and replacing it in raw would tear that
  // character apart. 0xFF is never such a second half, so it can go first.
  name.replace(u'\\', u'/');
  return name;
}

}  // namespace

quint16 LhaCrc16(const QByteArray& data, quint16 crc) {
  const auto& table = LhaArchiveCrcTable();
  for (char ch : data) crc = static_cast<quint16>(table[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8));
  return crc;
}

// ---- writer --------------------------------------------------------------------------

namespace {

// The level-2 header of one entry: extensions for the header CRC (type 0), the file name (1)
// and the folder (2), each as size, type, data. Its length depends on the name only, so a
// header written before the data can be completed in place afterwards.
QByteArray LhaArchiveHeader(const QString& name, const QByteArray& method, qint64 packed, qint64 original,
                            const QDateTime& time, quint16 crc) {
  QString path = name;
  path.replace(u'\\', u'/');
  while (path.startsWith(u'/')) path.remove(0, 1);
  const qsizetype slash = path.lastIndexOf(u'/');
  const QByteArray fileName = ToCp932(path.mid(slash + 1));
  QByteArray dirName = slash >= 0 ? ToCp932(path.left(slash + 1)) : QByteArray();
  dirName.replace('/', '\xFF');

  QByteArray h;
  LhaArchivePut16(h, 0);  // total size, set below
  h.append(method);
  LhaArchivePut32(h, static_cast<quint32>(packed));
  LhaArchivePut32(h, static_cast<quint32>(original));
  LhaArchivePut32(h, static_cast<quint32>(time.isValid() ? time.toSecsSinceEpoch() : 0));
  h.append('\x20');  // attribute: archive
  h.append('\x02');  // header level
  LhaArchivePut16(h, crc);
  h.append('M');  // written for Windows receivers
  // After the fixed 24 bytes come the first extension's size (2 bytes) and its type (1), so the
  // header CRC sits at offset 24 + 3 = 27.
  const qsizetype crcAt = h.size() + 3;
  // An extension's size counts its type byte, its data and the 2-byte size of the next extension:
  // 1 + 2 + 2 = 5 here, and 3 plus the length of the name or folder below.
  LhaArchivePut16(h, 5);
  h.append('\x00');
  LhaArchivePut16(h, 0);
  LhaArchivePut16(h, static_cast<unsigned>(3 + fileName.size()));
  h.append('\x01');
  h.append(fileName);
  if (!dirName.isEmpty()) {
    LhaArchivePut16(h, static_cast<unsigned>(3 + dirName.size()));
    h.append('\x02');
    h.append(dirName);
  }
  LhaArchivePut16(h, 0);
  // A header whose size has a low byte of 0 would read as the end mark: pad it.
  if ((h.size() & 0xFF) == 0) h.append('\x00');
  if (h.size() > 0xFFFF) throw ELhaError(QStringLiteral("ファイル名が長すぎます: %1").arg(name));
  h[0] = static_cast<char>(h.size() & 0xFF);
  h[1] = static_cast<char>((h.size() >> 8) & 0xFF);
  // The CRC covers the finished header, with the total size already set and its own two bytes
  // still 0; computing it any earlier would give another value.
  const quint16 headerCrc = LhaCrc16(h);
  h[crcAt] = static_cast<char>(headerCrc & 0xFF);
  h[crcAt + 1] = static_cast<char>(headerCrc >> 8);
  return h;
}

}  // namespace

TLhaWriter::TLhaWriter(const QString& fileName) : FFileName(fileName) {
  CreateSharedFolders(QFileInfo(fileName).absolutePath());
  FFile = std::make_unique<TSharedSaveFile>(fileName, TSharedFileKind::CustomerData);
  if (!FFile->open(QIODevice::WriteOnly))
    throw ELhaError(QStringLiteral("書庫ファイル %1 を作成できません。出力先のフォルダを確認してください。").arg(fileName));
}

TLhaWriter::~TLhaWriter() {
  // FFinished is still false here when an exception left the archive half made or Finish was not
  // called: the temporary file is then dropped, and a file already under the real name stays as it
  // was.
  if (!FFinished && FFile) FFile->cancelWriting();
}

void TLhaWriter::Write(const QByteArray& bytes) {
  if (FFile->write(bytes) != bytes.size())
    throw ELhaError(QStringLiteral("書庫ファイル %1 に書き込めません。ディスクの空きを確認してください。").arg(FFileName));
}

void TLhaWriter::AddData(const QString& name, const QByteArray& data, const QDateTime& time) {
  QByteArray copy = data;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  AddStream(name, buffer, time);
}

void TLhaWriter::AddStream(const QString& name, QIODevice& source, const QDateTime& time) {
  const qint64 start = source.pos();
  const qint64 headerAt = FFile->pos();
  const qsizetype headerSize = LhaArchiveHeader(name, "-lh0-", 0, 0, time, 0).size();
  Write(QByteArray(headerSize, '\0'));  // completed below
  const qint64 dataAt = headerAt + headerSize;
  quint16 crc = 0;
  qint64 original = 0;
  // Both ways of packing take their input through this function, so crc and original describe
  // exactly the bytes read, whatever the codec makes of them. The size is checked before a chunk
  // is handed on.
  const TLhaSource read = [&](char* data, qsizetype max) -> qsizetype {
    const qint64 n = source.read(data, max);
    if (n < 0) throw ELhaError(QStringLiteral("%1 を読み込めません。").arg(name));
    crc = LhaCrc16(QByteArray::fromRawData(data, static_cast<qsizetype>(n)), crc);
    original += n;
    if (original > MaxEntrySize)
      throw ELhaError(QStringLiteral("%1 は大きすぎるため (%2 MB を超えます) 書庫に入れられません。")
                          .arg(name)
                          .arg(MaxEntrySize / (1024 * 1024)));
    return static_cast<qsizetype>(n);
  };
  const auto copyStored = [&] {
    QByteArray chunk(64 * 1024, '\0');
    while (const qsizetype n = read(chunk.data(), chunk.size())) Write(QByteArray::fromRawData(chunk.constData(), n));
  };
  QByteArray method = "-lh0-";
  qint64 packed = 0;
  if (Method == TLhaMethod::Lh5) {
    LhaEncodeLh5To(read, [&](const char* data, qsizetype size) {
      packed += size;
      Write(QByteArray::fromRawData(data, size));
    });
    if (original > 0 && packed < original) {
      method = "-lh5-";
    } else {
      // Compressing did not pay: the data again, stored.
      if (!FFile->seek(dataAt) || !FFile->resize(dataAt) || !source.seek(start))
        throw ELhaError(QStringLiteral("書庫ファイル %1 に書き込めません。ディスクの空きを確認してください。").arg(FFileName));
      // The first pass has already run the whole source through read; without this reset the CRC
      // would continue from its old value and original would come out twice too large.
      crc = 0;
      original = 0;
      copyStored();
      packed = original;
    }
  } else {
    copyStored();
    packed = original;
  }
  // The end position is kept so that the next entry, or the end mark, follows the data and not the
  // header filled in now.
  const qint64 end = FFile->pos();
  if (!FFile->seek(headerAt)) throw ELhaError(QStringLiteral("書庫ファイル %1 に書き込めません。").arg(FFileName));
  Write(LhaArchiveHeader(name, method, packed, original, time, crc));
  if (!FFile->seek(end)) throw ELhaError(QStringLiteral("書庫ファイル %1 に書き込めません。").arg(FFileName));
  ++FCount;
}

void TLhaWriter::AddFile(const QString& sourcePath, const QString& name) {
  QFile f(sourcePath);
  if (!f.open(QIODevice::ReadOnly))
    throw ELhaError(QStringLiteral("ファイル %1 を読み込めません。").arg(sourcePath));
  AddStream(name, f, QFileInfo(sourcePath).lastModified());
}

void TLhaWriter::Finish() {
  if (FFinished) return;
  // A lone zero where the next header would start marks the end, and TLhaReader stops at it. A
  // failure of this write shows up in commit, because QSaveFile remembers write errors.
  FFile->write(QByteArray(1, '\0'));
  if (!FFile->commit())
    throw ELhaError(QStringLiteral("書庫ファイル %1 を保存できません。ディスクの空きを確認してください。").arg(FFileName));
  FFinished = true;
}

// ---- reader --------------------------------------------------------------------------

namespace {

// Reads parts of an archive by position, refusing what lies beyond its end.
class LhaArchiveBytes {
 public:
  LhaArchiveBytes(QFile& file, const QString& name) : FFile(file), FName(name), FSize(file.size()) {}
  qint64 Size() const { return FSize; }
  QByteArray At(qint64 at, qint64 count) {
    // A header can claim any size, so the range is checked against the file before a read of that
    // size is tried.
    if (at < 0 || count < 0 || at + count > FSize || !FFile.seek(at)) throw LhaArchiveBroken(FName);
    QByteArray b = FFile.read(count);
    if (b.size() != count) throw LhaArchiveBroken(FName);
    return b;
  }

 private:
  QFile& FFile;
  QString FName;
  qint64 FSize;
};

}  // namespace

TLhaReader::TLhaReader(const QString& fileName) : FFileName(fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    throw ELhaError(QStringLiteral("書庫ファイル %1 を開けません。").arg(fileName));
  LhaArchiveBytes file(f, fileName);
  qint64 at = 0;
  // The list ends at the zero byte or simply at the end of the file, so an archive without an end
  // mark is read too.
  while (at < file.Size() && file.At(at, 1)[0] != '\0') {
    if (at + 22 > file.Size()) throw LhaArchiveBroken(fileName);
    // These 22 bytes are laid out alike in the levels read here: method at 2, packed size at 7,
    // original size at 11, time at 15, level at 20. What bytes 0, 1 and 21 mean depends on the
    // level.
    const QByteArray base = file.At(at, 22);
    TLhaEntry e;
    e.Method = base.mid(2, 5);
    if (e.Method[0] != '-' || e.Method[1] != 'l' || e.Method[4] != '-') throw LhaArchiveBroken(fileName);
    e.PackedSize = LhaArchiveGet32(base, 7);
    e.OriginalSize = LhaArchiveGet32(base, 11);
    const quint32 stamp = LhaArchiveGet32(base, 15);
    e.Level = static_cast<unsigned char>(base[20]);
    QByteArray rawName, rawDir;
    qint64 data = 0;
    if (e.Level == 0 || e.Level == 1) {
      // The size byte leaves out itself and the checksum byte after it, hence + 2. A name of 8
      // bytes needs a header of at least 22 + 8 + 2 = 32 bytes, the final 2 for the CRC.
      const qint64 headerSize = static_cast<unsigned char>(base[0]) + 2;
      const int nameLen = static_cast<unsigned char>(base[21]);
      if (22 + nameLen + 2 > headerSize) throw LhaArchiveBroken(fileName);
      const QByteArray h = file.At(at, headerSize);
      rawName = h.mid(22, nameLen);
      e.Crc = static_cast<quint16>(LhaArchiveGet16(h, 22 + nameLen));
      e.Time = LhaArchiveFromDosTime(stamp);
      data = at + headerSize;
      if (e.Level == 1) {
        // Extensions follow the basic header: each is [type][data][next size 2], and the
        // first size is the basic header's last two bytes. Their bytes count in PackedSize.
        unsigned next = LhaArchiveGet16(h, headerSize - 2);
        qint64 ext = at + headerSize;
        while (next) {
          if (next < 3) throw LhaArchiveBroken(fileName);
          const QByteArray x = file.At(ext, next);
          const char type = x[0];
          const QByteArray body = x.mid(1, next - 3);
          if (type == '\x01') rawName = body;
          if (type == '\x02') rawDir = body;
          // With 100 as the stored packed size and extensions of 15 and 5 bytes, 80 bytes of data
          // remain. A wrong size can push this below 0, which is caught before the entry is kept.
          e.PackedSize -= next;
          ext += next;
          next = LhaArchiveGet16(x, next - 2);
        }
        data = ext;
      }
    } else if (e.Level == 2) {
      const qint64 headerSize = LhaArchiveGet16(base, 0);
      // The least a level-2 header can have is 24 fixed bytes and the first extension's size. Here
      // the extensions lie inside the header, so each step is checked against headerSize; once ext
      // has moved past an extension, the size of the next one is at ext - 2.
      if (headerSize < 26) throw LhaArchiveBroken(fileName);
      const QByteArray h = file.At(at, headerSize);
      e.Crc = static_cast<quint16>(LhaArchiveGet16(h, 21));
      e.Time = QDateTime::fromSecsSinceEpoch(stamp);
      unsigned next = LhaArchiveGet16(h, 24);
      qsizetype ext = 26;
      while (next) {
        if (next < 3 || ext + next > headerSize) throw LhaArchiveBroken(fileName);
        const char type = h[ext];
        const QByteArray body = h.mid(ext + 1, next - 3);
        if (type == '\x01') rawName = body;
        if (type == '\x02') rawDir = body;
        ext += next;
        next = LhaArchiveGet16(h, ext - 2);
      }
      data = at + headerSize;
    } else {
      throw ELhaError(QStringLiteral("書庫ファイル %1 はこのプログラムでは読めない形式です。").arg(fileName));
    }
    if (e.PackedSize < 0 || data + e.PackedSize > file.Size()) throw LhaArchiveBroken(fileName);
    QByteArray dir = rawDir;
    dir.replace('\xFF', '/');
    if (!dir.isEmpty() && !dir.endsWith('/')) dir.append('/');
    e.Name = LhaArchiveName(dir + rawName);
    e.DataOffset = data;
    FEntries.append(e);
    // An accepted header moves the position forward by at least 24 bytes, so the loop ends even
    // when entries have no data.
    at = data + e.PackedSize;
  }
}

namespace {

int LhaArchiveDicBits(const QByteArray& method) {
  if (method == "-lh5-") return 13;
  if (method == "-lh6-") return 15;
  if (method == "-lh7-") return 16;
  return 0;  // stored
}

qint64 SystemFreeSpace(const QString& folder) {
  const QStorageInfo storage(folder);
  return storage.isValid() ? storage.bytesAvailable() : -1;
}

}  // namespace

// The bytes reach out before the CRC can be compared at the end, so a caller has to throw away
// what it received when this raises. Extract loses its local buffer that way, and ExtractAll
// leaves its save file uncommitted.
void TLhaReader::ExtractTo(const TLhaEntry& entry, QIODevice& out) const {
  if (entry.IsDirectory()) return;
  if (entry.Method != "-lh0-" && entry.Method != "-lz4-" && LhaArchiveDicBits(entry.Method) == 0)
    throw ELhaError(QStringLiteral("%1 の圧縮形式 %2 には対応していません。")
                        .arg(entry.Name, QString::fromLatin1(entry.Method)));
  if (entry.OriginalSize > MaxEntrySize)
    throw ELhaError(QStringLiteral("書庫ファイル %1 の %2 は大きすぎるため (%3 MB) 展開しません。送信元を確認してください。")
                        .arg(QFileInfo(FFileName).fileName(), entry.Name)
                        .arg(entry.OriginalSize / (1024 * 1024)));
  QFile f(FFileName);
  if (!f.open(QIODevice::ReadOnly) || !f.seek(entry.DataOffset))
    throw ELhaError(QStringLiteral("書庫ファイル %1 を開けません。").arg(FFileName));
  // This count keeps the reads inside the entry although the file goes on behind it. Once it is 0
  // the source gives 0, its normal end; a read of 0 bytes before that means the file was cut
  // short.
  qint64 left = entry.PackedSize;
  const TLhaSource packed = [&](char* data, qsizetype max) -> qsizetype {
    const qint64 n = f.read(data, std::min<qint64>(max, left));
    if (n < 0 || (n == 0 && left > 0)) throw LhaArchiveBroken(FFileName);
    left -= n;
    return static_cast<qsizetype>(n);
  };
  quint16 crc = 0;
  qint64 written = 0;
  const TLhaSink sink = [&](const char* data, qsizetype size) {
    crc = LhaCrc16(QByteArray::fromRawData(data, size), crc);
    if (out.write(data, size) != size)
      throw ELhaError(QStringLiteral("%1 を書き込めません。ディスクの空きを確認してください。").arg(entry.Name));
    written += size;
  };
  if (const int dicBits = LhaArchiveDicBits(entry.Method)) {
    LhaDecodeTo(packed, entry.OriginalSize, dicBits, sink);
  } else {
    QByteArray chunk(64 * 1024, '\0');
    while (const qsizetype n = packed(chunk.data(), chunk.size())) sink(chunk.constData(), n);
  }
  // The size test matters for stored entries, where the sink gets PackedSize bytes whatever
  // OriginalSize says; the decoder by itself stops at OriginalSize.
  if (written != entry.OriginalSize || crc != entry.Crc)
    throw ELhaError(QStringLiteral("書庫ファイル %1 の %2 が壊れています（CRC が一致しません）。送信元で作り直してください。")
                        .arg(QFileInfo(FFileName).fileName(), entry.Name));
}

QByteArray TLhaReader::Extract(const TLhaEntry& entry) const {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  ExtractTo(entry, buffer);
  return data;
}

QStringList TLhaReader::ExtractAll(const QString& folder) const {
  const QString root = QDir(folder).absolutePath();
  // Everything checked before anything is written.
  qint64 needed = 0;
  for (const TLhaEntry& e : FEntries) {
    if (e.IsDirectory()) continue;
    // cleanPath resolves the inner dots first: "a/../../x" becomes "../x" and is refused, while
    // "a/../x" becomes "x" and passes. Refusing ":" keeps out Windows forms such as "C:x", which
    // name a drive without being absolute.
    const QString clean = QDir::cleanPath(e.Name);
    if (clean.isEmpty() || QDir::isAbsolutePath(clean) || clean == u".." || clean.startsWith(u"../") ||
        clean.contains(u':'))
      throw ELhaError(QStringLiteral("書庫ファイル %1 に不正なファイル名 %2 があります。").arg(FFileName, e.Name));
    if (e.OriginalSize > MaxEntrySize)
      throw ELhaError(QStringLiteral("書庫ファイル %1 の %2 は大きすぎるため (%3 MB) 展開しません。送信元を確認してください。")
                          .arg(QFileInfo(FFileName).fileName(), e.Name)
                          .arg(e.OriginalSize / (1024 * 1024)));
    needed += e.OriginalSize;
  }
  CreateSharedFolders(root);
  // A negative answer means the space is unknown, and the check is left out. The message rounds
  // the need up to whole MB, so 1 byte shows as 1 MB and not 0.
  const qint64 free = FreeSpace ? FreeSpace(root) : SystemFreeSpace(root);
  if (free >= 0 && needed > free)
    throw ELhaError(QStringLiteral("書庫ファイル %1 を展開するにはディスクの空きが足りません (%2 MB 必要です)。"
                                   "不要なファイルを消してから、やり直してください。")
                        .arg(QFileInfo(FFileName).fileName())
                        .arg((needed + 1024 * 1024 - 1) / (1024 * 1024)));
  QStringList written;
  try {
    for (const TLhaEntry& e : FEntries) {
      if (e.IsDirectory()) continue;
      const QString target = root + u'/' + QDir::cleanPath(e.Name);
      CreateSharedFolders(QFileInfo(target).absolutePath());
      TSharedSaveFile out(target, TSharedFileKind::CustomerData);
      if (!out.open(QIODevice::WriteOnly))
        throw ELhaError(QStringLiteral("ファイル %1 を書き込めません。").arg(target));
      ExtractTo(e, out);  // a failure cancels the file: QSaveFile removes its temporary
      if (!out.commit()) throw ELhaError(QStringLiteral("ファイル %1 を書き込めません。").arg(target));
      written.append(target);
    }
  } catch (...) {
    for (const QString& w : written) QFile::remove(w);
    throw;
  }
  return written;
}

// ---- TArchiveFile --------------------------------------------------------------------

QStringList TArchiveFile::ResolveFiles(const QStringList& entries) const {
  QStringList files;
  QSet<QString> seen;
  for (QString entry : entries) {
    entry.replace(u'\\', u'/');
    if (QDir::isRelativePath(entry) && !BaseDir.isEmpty()) entry = QDir(BaseDir).filePath(entry);
    const QFileInfo info(entry);
    const QString mask = info.fileName();
    QStringList found;
    // Only the last part of an entry is read as a mask, within the one folder before it;
    // sub-folders are not searched. A mask without a match and a plain name that is no existing
    // file both add nothing and raise nothing.
    if (mask.contains(u'*') || mask.contains(u'?')) {
      const QDir dir(info.path());
      // Windows masks match without regard to case.
      const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(mask),
                                  QRegularExpression::CaseInsensitiveOption);
      const QFileInfoList list = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
      for (const QFileInfo& fi : list)
        if (re.match(fi.fileName()).hasMatch()) found.append(fi.absoluteFilePath());
    } else if (info.isFile()) {
      found.append(info.absoluteFilePath());
    }
    for (const QString& f : found)
      if (!seen.contains(f)) {
        seen.insert(f);
        files.append(f);
      }
  }
  return files;
}

int TArchiveFile::Pack(const QStringList& entries) {
  const QStringList files = ResolveFiles(entries);
  TLhaWriter writer(FileName);
  writer.Method = Method;
  const QString base = BaseDir.isEmpty() ? QString() : QDir(BaseDir).absolutePath();
  const QString self = QFileInfo(FileName).absoluteFilePath();
  for (const QString& path : files) {
    // A mask may match the archive of an earlier run, which must not be packed into its own
    // successor. It does not count in the result either.
    if (path == self) continue;
    QString name = QFileInfo(path).fileName();
    if (StoreRelativePaths && !base.isEmpty()) {
      const QString rel = QDir(base).relativeFilePath(path);
      // A path outside the base folder can start with "../", a name that ExtractAll refuses, so
      // such a file goes in under its bare name.
      if (!rel.startsWith(u"../")) name = rel;
    }
    bool abort = false;
    if (OnProgress) OnProgress(name, abort);
    if (abort) throw ELhaError(QStringLiteral("中断"));
    const QDateTime time = QFileInfo(path).lastModified();
    // Name and time come from path, the bytes from its replacement in ReadFrom if there is one;
    // the keys must be the absolute paths that ResolveFiles gives.
    QFile f(ReadFrom.value(path, path));
    if (!f.open(QIODevice::ReadOnly)) throw ELhaError(QStringLiteral("ファイル %1 を読み込めません。").arg(path));
    if (Filter && (!FilterApplies || FilterApplies(path)))
      writer.AddData(name, Filter(path, f.readAll()), time);
    else
      writer.AddStream(name, f, time);
  }
  writer.Finish();
  return writer.Count();
}
