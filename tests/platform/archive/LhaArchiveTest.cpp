#include "platform/archive/LhaArchive.h"

#include "platform/rtl/Cp932.h"
#include "support/LhaBomb.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QCryptographicHash>
#include <QIODevice>
#include <QRandomGenerator>

#include <sys/stat.h>

#include <gtest/gtest.h>

using vesmar::test::TempFolder;
using vesmar::test::ReadBytes;
using vesmar::test::WriteBytes;
using vesmar::test::RunProgram;
using vesmar::test::ProcessResult;
using vesmar::test::HasProgram;

namespace {

// Contents that take the encoder through its paths: nothing, a few bytes, long repeats
// (matches of the full length, more than one Huffman block), text, incompressible bytes.
struct LhaTestPayload {
  const char* Name;
  QString ArchiveName;
  QByteArray Data;
};

QByteArray LhaTestText(int lines) {
  QByteArray b;
  for (int i = 0; i < lines; ++i)
    b += "INSERT INTO \"Slip.db\" VALUES (" + QByteArray::number(i) + ", 'カット', " +
         QByteArray::number(i * 37 % 1000) + ");\r\n";
  return b;
}

QByteArray LhaTestRandom(int size, quint32 seed) {
  QRandomGenerator g(seed);
  QByteArray b(size, '\0');
  for (char& c : b) c = static_cast<char>(g.bounded(256));
  return b;
}

QList<LhaTestPayload> LhaTestPayloads() {
  QByteArray mixed = LhaTestText(200);
  mixed += LhaTestRandom(3000, 7);
  mixed += QByteArray(70000, 'a');  // runs of the longest match, many codes
  mixed += LhaTestText(3000);       // > 16384 codes: several blocks
  return {
      {"empty", QStringLiteral("empty.txt"), QByteArray()},
      {"one byte", QStringLiteral("one.txt"), QByteArray("x")},
      {"short text", QStringLiteral("FileList.txt"), QByteArray("Slip.sql=e\r\nSlip.db=u\r\n")},
      {"repeats", QStringLiteral("Slip.db"), QByteArray(200000, '\x07')},
      {"mixed", QStringLiteral("Customer.db"), mixed},
      {"random", QStringLiteral("photo.jpg"), LhaTestRandom(5000, 3)},
      {"japanese name in a folder", QStringLiteral("Photo/00001/顔写真.txt"), LhaTestText(20)},
  };
}

QString LhaTestWrite(const TempFolder& tmp, const QList<LhaTestPayload>& payloads) {
  const QString archive = tmp.File(QStringLiteral("VESMAR_DATA_1_20240105_120000_V2.Lzh"));
  TLhaWriter writer(archive);
  for (const LhaTestPayload& p : payloads)
    writer.AddData(p.ArchiveName, p.Data, QDateTime(QDate(2024, 1, 5), QTime(12, 0, 0)));
  writer.Finish();
  return archive;
}

}  // namespace

TEST(LhaArchiveWriter, LhasaTestsListsAndExtractsWhatWeWrite) {
  ASSERT_TRUE(HasProgram(QStringLiteral("lha"))) << "lhasa is not installed";
  TempFolder tmp;
  const QList<LhaTestPayload> payloads = LhaTestPayloads();
  const QString archive = LhaTestWrite(tmp, payloads);

  const ProcessResult test = RunProgram(QStringLiteral("lha"), {QStringLiteral("t"), archive});
  EXPECT_EQ(test.ExitCode, 0) << test.Out.constData() << test.Err.constData();
  EXPECT_FALSE(test.Out.contains("CRC error")) << test.Out.constData();

  // lhasa prints names it cannot show with "?", so the check takes their ASCII part.
  const ProcessResult list = RunProgram(QStringLiteral("lha"), {QStringLiteral("lv"), archive});
  ASSERT_EQ(list.ExitCode, 0) << list.Err.constData();
  for (const LhaTestPayload& p : payloads) {
    const QString name = p.ArchiveName.left(p.ArchiveName.lastIndexOf(u'/') + 1);
    const QString shown = name.isEmpty() ? p.ArchiveName : name;
    EXPECT_TRUE(list.Out.contains(shown.toLatin1())) << p.Name << "\n" << list.Out.constData();
  }
  EXPECT_TRUE(list.Out.contains("7 files")) << list.Out.constData();

  // Every entry's bytes as lhasa decodes them, in archive order.
  const ProcessResult print = RunProgram(QStringLiteral("lha"), {QStringLiteral("pq"), archive});
  ASSERT_EQ(print.ExitCode, 0) << print.Err.constData();
  QByteArray all;
  for (const LhaTestPayload& p : payloads) all += p.Data;
  EXPECT_EQ(print.Out.size(), all.size());
  EXPECT_TRUE(print.Out == all);
}

TEST(LhaArchiveWriter, CompressesTextAndStoresWhatDoesNotShrink) {
  TempFolder tmp;
  const QList<LhaTestPayload> payloads = LhaTestPayloads();
  const TLhaReader reader(LhaTestWrite(tmp, payloads));
  ASSERT_EQ(reader.Entries().size(), payloads.size());
  for (int i = 0; i < payloads.size(); ++i) {
    const TLhaEntry& e = reader.Entries()[i];
    const LhaTestPayload& p = payloads[i];
    EXPECT_EQ(e.Name, p.ArchiveName) << p.Name;
    EXPECT_EQ(e.OriginalSize, p.Data.size()) << p.Name;
    EXPECT_EQ(e.Level, 2) << p.Name;
    EXPECT_EQ(e.Time, QDateTime(QDate(2024, 1, 5), QTime(12, 0, 0))) << p.Name;
    EXPECT_EQ(reader.Extract(e), p.Data) << p.Name;
    const bool shrinks = QByteArray(p.Name) == "repeats" || QByteArray(p.Name) == "mixed";
    if (shrinks) {
      EXPECT_EQ(e.Method, QByteArray("-lh5-")) << p.Name;
      EXPECT_LT(e.PackedSize * 4, e.OriginalSize) << p.Name;
    }
    if (QByteArray(p.Name) == "random" || QByteArray(p.Name) == "empty") {
      EXPECT_EQ(e.Method, QByteArray("-lh0-")) << p.Name;
    }
  }
}

// Level-0 and level-1 headers as older archivers write them, and a level-2 header with an
// extension of no data, built byte by byte around stored and -lh5- data.
TEST(LhaArchiveReader, ReadsHeadersBuiltByteByByte) {
  TempFolder tmp;
  auto put16 = [](QByteArray& b, unsigned v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
  };
  auto put32 = [&](QByteArray& b, quint32 v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
  };
  const QByteArray text = LhaTestText(50);
  const QByteArray packed = LhaEncodeLh5(text);
  const quint32 dosTime = ((2024 - 1980) << 25) | (1 << 21) | (5 << 16) | (12 << 11) | (30 << 5) | 5;
  QByteArray archive;
  {  // level 0, stored, a name with a backslash and a 0xFF between its folders
    const QByteArray name = "DATA\\Sub\xFFShopConfig.cfg";
    const QByteArray data = "[ShopUseAllMenu_Tech]\r\n1=1\r\n";
    QByteArray h;
    h.append("-lh0-");
    put32(h, data.size());
    put32(h, data.size());
    put32(h, dosTime);
    h.append('\x20');
    h.append('\x00');
    h.append(char(name.size()));
    h.append(name);
    put16(h, LhaCrc16(data));
    char sum = 0;
    for (char c : h) sum = char(sum + c);
    archive.append(char(h.size()));
    archive.append(sum);
    archive.append(h);
    archive.append(data);
  }
  {  // level 1, -lh5-, an extension without data (type 0x7F), then a folder extension of
     // two folders without the closing separator
    const QByteArray name = "Slip.db";
    QByteArray ext;
    ext.append('\x7F');
    put16(ext, 1 + 9 + 2);  // the folder extension's size
    ext.append('\x02');
    ext.append("Data\xFF" "base");
    put16(ext, 0);  // no further extension
    QByteArray h;
    h.append("-lh5-");
    put32(h, packed.size() + ext.size());
    put32(h, text.size());
    put32(h, dosTime);
    h.append('\x20');
    h.append('\x01');
    h.append(char(name.size()));
    h.append(name);
    put16(h, LhaCrc16(text));
    h.append('M');
    put16(h, 3);  // size of the first extension: type and next size
    char sum = 0;
    for (char c : h) sum = char(sum + c);
    archive.append(char(h.size()));
    archive.append(sum);
    archive.append(h);
    archive.append(ext);
    archive.append(packed);
  }
  {  // level 2, stored, an extension without data (type 0x7F) before the name
    const QByteArray name = "Memo.txt";
    const QByteArray data = "memo\r\n";
    QByteArray h;
    put16(h, 0);  // the header's size, set below
    h.append("-lh0-");
    put32(h, data.size());
    put32(h, data.size());
    put32(h, 1704425400);  // 2024-01-05 03:30:00 UTC
    h.append('\x20');
    h.append('\x02');
    put16(h, LhaCrc16(data));
    h.append('U');
    put16(h, 3);  // the first extension: type and next size only
    h.append('\x7F');
    put16(h, 1 + name.size() + 2);
    h.append('\x01');
    h.append(name);
    put16(h, 0);
    h[0] = char(h.size() & 0xFF);
    h[1] = char(h.size() >> 8);
    archive.append(h);
    archive.append(data);
  }
  // Level 0 again: "-lz4-" (stored, as older archivers name it), and "-lh6-" and "-lh7-"
  // blocks of 300 times "A" (one literal of a code of no bits; the position table of five-bit
  // counts that only these two methods have).
  const auto level0 = [&](const QByteArray& method, const QByteArray& name, const QByteArray& packedData, qint64 size,
                          quint16 crc) {
    QByteArray h;
    h.append(method);
    put32(h, packedData.size());
    put32(h, static_cast<quint32>(size));
    put32(h, dosTime);
    h.append('\x20');
    h.append('\x00');
    h.append(char(name.size()));
    h.append(name);
    put16(h, crc);
    char sum = 0;
    for (char c : h) sum = char(sum + c);
    archive.append(char(h.size()));
    archive.append(sum);
    archive.append(h);
    archive.append(packedData);
  };
  const QByteArray stored = "stored\r\n";
  level0("-lz4-", "Stored.txt", stored, stored.size(), LhaCrc16(stored));
  QByteArray block;
  {
    quint64 bits = 0;
    int count = 0;
    const auto put = [&](unsigned value, int width) {
      bits = (bits << width) | value;
      count += width;
    };
    put(300, 16);  // the block's codes
    for (const int width : {5, 5}) put(0, width);  // the code-length table: one value
    put(0, 9);
    put('A', 9);  // the literal table: "A" alone
    for (const int width : {5, 5}) put(0, width);  // the position table: one value
    bits <<= 64 - count;
    for (int i = 0; i < (count + 7) / 8; ++i) block.append(char(bits >> (56 - 8 * i)));
  }
  const QByteArray as(300, 'A');
  level0("-lh6-", "Lh6.txt", block, as.size(), LhaCrc16(as));
  level0("-lh7-", "Lh7.txt", block, as.size(), LhaCrc16(as));
  archive.append('\0');
  const QString file = tmp.File(QStringLiteral("old.lzh"));
  WriteBytes(file, archive);

  const TLhaReader reader(file);
  ASSERT_EQ(reader.Entries().size(), 6);
  EXPECT_EQ(reader.Entries()[0].Name, QStringLiteral("DATA/Sub/ShopConfig.cfg"));
  EXPECT_EQ(reader.Entries()[0].Time, QDateTime(QDate(2024, 1, 5), QTime(12, 30, 10)));
  EXPECT_EQ(reader.Extract(reader.Entries()[0]), QByteArray("[ShopUseAllMenu_Tech]\r\n1=1\r\n"));
  EXPECT_EQ(reader.Entries()[1].Name, QStringLiteral("Data/base/Slip.db"));
  EXPECT_EQ(reader.Entries()[1].PackedSize, packed.size());
  EXPECT_EQ(reader.Extract(reader.Entries()[1]), text);
  EXPECT_EQ(reader.Entries()[2].Name, QStringLiteral("Memo.txt"));
  EXPECT_EQ(reader.Entries()[2].Time, QDateTime::fromSecsSinceEpoch(1704425400));
  EXPECT_EQ(reader.Extract(reader.Entries()[2]), QByteArray("memo\r\n"));
  EXPECT_EQ(reader.Extract(reader.Entries()[3]), stored);
  EXPECT_EQ(reader.Extract(reader.Entries()[4]), as);
  EXPECT_EQ(reader.Extract(reader.Entries()[5]), as);
}

TEST(LhaArchiveReader, RefusesDamagedArchivesAndEscapingNames) {
  TempFolder tmp;
  const QString good = LhaTestWrite(tmp, {{"text", QStringLiteral("a.txt"), LhaTestText(100)}});
  QByteArray bytes = ReadBytes(good);

  {  // one flipped byte inside the packed data: CRC check fails (or the stream breaks)
    QByteArray bad = bytes;
    bad[bad.size() - 40] = char(bad[bad.size() - 40] ^ 0x55);
    WriteBytes(tmp.File(QStringLiteral("flip.lzh")), bad);
    const TLhaReader reader(tmp.File(QStringLiteral("flip.lzh")));
    EXPECT_THROW(reader.Extract(reader.Entries()[0]), ELhaError);
  }
  {  // cut short
    WriteBytes(tmp.File(QStringLiteral("cut.lzh")), bytes.left(bytes.size() / 2));
    EXPECT_THROW(TLhaReader(tmp.File(QStringLiteral("cut.lzh"))), ELhaError);
  }
  {  // not an archive at all
    WriteBytes(tmp.File(QStringLiteral("text.lzh")), QByteArray("[General]\r\nShopID=1\r\n"));
    EXPECT_THROW(TLhaReader(tmp.File(QStringLiteral("text.lzh"))), ELhaError);
  }
  for (const QString& name : {QStringLiteral("../evil.txt"), QStringLiteral("a/../../evil.txt"), QStringLiteral(".."),
                              QStringLiteral("C:evil.txt")}) {
    const QString file = tmp.File(QStringLiteral("escape.lzh"));
    TLhaWriter w(file);
    w.AddData(name, "x", QDateTime::currentDateTime());
    w.Finish();
    try {
      TLhaReader(file).ExtractAll(tmp.File(QStringLiteral("x")));
      ADD_FAILURE() << "extracted " << name.toStdString();
    } catch (const ELhaError& e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("不正なファイル名"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(tmp.File(QStringLiteral("evil.txt"))));
    EXPECT_FALSE(QFile::exists(tmp.File(QStringLiteral("x/C:evil.txt"))));
  }
}

// The peak of the resident memory since the last reset, in KiB; -1 where the system does
// not say.
qint64 LhaTestPeakKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

bool LhaTestResetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A device that takes the first bytes and then refuses to take more (a disk that fills).
class LhaTestShortDevice : public QIODevice {
 public:
  explicit LhaTestShortDevice(qint64 room) : FRoom(room) { open(QIODevice::WriteOnly); }
  qint64 Taken = 0;

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char*, qint64 size) override {
    if (Taken + size > FRoom) return -1;
    Taken += size;
    return size;
  }

 private:
  qint64 FRoom;
};

// A 466-byte archive that claims a file of 1 GiB: with the limit of received archives it is
// refused whole, before anything is written or unpacked into memory. By default the reader
// takes every entry the writer can write (a backup's database of more than 512 MB is
// unpacked). Under the limit such an entry is streamed to its file: the memory taken stays
// the same whatever size it claims.
TEST(LhaArchiveReader, ABombIsRefusedAndLargeEntriesStreamInConstantMemory) {
  TempFolder tmp;
  const QByteArray bomb = vesmar::test::LhaBombArchive("Customer.db", qint64(1) << 30, false);
  EXPECT_LT(bomb.size(), 600);
  const QString bombFile = tmp.File(QStringLiteral("bomb.lzh"));
  WriteBytes(bombFile, bomb);
  const bool measured = LhaTestResetPeak();
  const qint64 before = LhaTestPeakKiB();
  const QString target = tmp.File(QStringLiteral("out"));
  try {
    TLhaReader received(bombFile);
    received.MaxEntrySize = TLhaReader::ReceivedMaxEntrySize;
    received.ExtractAll(target);
    ADD_FAILURE() << "a 1 GiB entry was unpacked";
  } catch (const ELhaError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("大きすぎる"))) << e.Message().toStdString();
  }
  EXPECT_TRUE(QDir(target).isEmpty()) << "something was written";
  {  // one entry alone is refused the same way
    TLhaReader received(bombFile);
    received.MaxEntrySize = TLhaReader::ReceivedMaxEntrySize;
    EXPECT_THROW(received.Extract(received.Entries()[0]), ELhaError);
  }
  if (measured) {
    EXPECT_LT(LhaTestPeakKiB() - before, 8 * 1024) << "KiB taken while refusing";
  }
  {  // the default reader unpacks it: here until the device is full
    const TLhaReader reader(bombFile);
    LhaTestShortDevice device(4 << 20);
    try {
      reader.ExtractTo(reader.Entries()[0], device);
      ADD_FAILURE() << "the device took 1 GiB";
    } catch (const ELhaError& e) {
      EXPECT_FALSE(e.Message().contains(QStringLiteral("大きすぎる"))) << e.Message().toStdString();
    }
    EXPECT_EQ(device.Taken, 4 << 20);
  }

  // A settable limit refuses what is above it.
  const qint64 size = qint64(48) << 20;
  const QString large = tmp.File(QStringLiteral("large.lzh"));
  WriteBytes(large, vesmar::test::LhaBombArchive("Large.db", size, true));
  {
    TLhaReader reader(large);
    reader.MaxEntrySize = size - 1;
    EXPECT_THROW(reader.ExtractAll(tmp.File(QStringLiteral("limited"))), ELhaError);
    EXPECT_FALSE(QFile::exists(tmp.File(QStringLiteral("limited/Large.db"))));
    LhaTestShortDevice device(1 << 20);
    EXPECT_THROW(reader.ExtractTo(reader.Entries()[0], device), ELhaError);
    EXPECT_EQ(device.Taken, 0) << "refused before anything was unpacked";
  }
  // At the limit: unpacked to disk in chunks.
  LhaTestResetPeak();
  const qint64 start = LhaTestPeakKiB();
  TLhaReader atLimit(large);
  atLimit.MaxEntrySize = size;
  {
    LhaTestShortDevice device(1 << 20);
    try {
      atLimit.ExtractTo(atLimit.Entries()[0], device);
    } catch (const ELhaError&) {
    }
    EXPECT_EQ(device.Taken, 1 << 20) << "unpacked until the device was full";
  }
  const QStringList written = atLimit.ExtractAll(tmp.File(QStringLiteral("streamed")));
  ASSERT_EQ(written.size(), 1);
  EXPECT_EQ(QFileInfo(written[0]).size(), size);
  if (measured) {
    EXPECT_LT(LhaTestPeakKiB() - start, 16 * 1024) << "KiB taken for a 48 MiB entry";
  }
  QFile out(written[0]);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  out.seek(size - 4);
  EXPECT_EQ(out.read(4), QByteArray("AAAA"));
}

TEST(LhaArchiveFile, PacksMasksRelativeToTheBaseFolderThroughTheFilter) {
  TempFolder tmp;
  const QString base = tmp.File(QStringLiteral("prog"));
  QDir().mkpath(base + QStringLiteral("/Database"));
  QDir().mkpath(base + QStringLiteral("/Logs"));
  WriteBytes(base + QStringLiteral("/Database/Slip.db"), "slips");
  WriteBytes(base + QStringLiteral("/Database/Slip.PX"), "index");
  WriteBytes(base + QStringLiteral("/Database/Shop.db"), "shops");
  WriteBytes(base + QStringLiteral("/Logs/Backup.log"), "log");
  WriteBytes(base + QStringLiteral("/Vesmar_J.ini"), "[FTP]\r\nPassword=secret\r\n");

  TArchiveFile packer;
  packer.FileName = tmp.File(QStringLiteral("backup.lzh"));
  packer.BaseDir = base;
  packer.StoreRelativePaths = true;
  packer.Filter = [](const QString& path, const QByteArray& data) {
    return path.endsWith(QStringLiteral(".ini")) ? QByteArray("[FTP]\r\nPassword=\r\n") : data;
  };
  QStringList progress;
  packer.OnProgress = [&](const QString& name, bool&) { progress.append(name); };
  // Overlapping masks pack a file once; a missing file adds nothing.
  const int n = packer.Pack({QStringLiteral("Database/Slip.*"), QStringLiteral("Database/*.db"),
                             QStringLiteral("Logs/*.LOG"), QStringLiteral("*.ini"), QStringLiteral("missing.txt")});
  EXPECT_EQ(n, 5);
  EXPECT_EQ(progress, (QStringList{QStringLiteral("Database/Slip.PX"), QStringLiteral("Database/Slip.db"),
                                   QStringLiteral("Database/Shop.db"), QStringLiteral("Logs/Backup.log"),
                                   QStringLiteral("Vesmar_J.ini")}));
  const TLhaReader reader(packer.FileName);
  ASSERT_EQ(reader.Entries().size(), 5);
  EXPECT_EQ(reader.Extract(reader.Entries()[4]), QByteArray("[FTP]\r\nPassword=\r\n"));

  // Masks written with backslashes and "?", and a file outside the base folder, which goes in
  // under its own name.
  WriteBytes(tmp.File(QStringLiteral("outside.txt")), "out");
  packer.FileName = tmp.File(QStringLiteral("masks.lzh"));
  packer.Filter = nullptr;
  progress.clear();
  EXPECT_EQ(packer.Pack({QStringLiteral("Database\\Sh?p.db"), tmp.File(QStringLiteral("outside.txt"))}), 2);
  EXPECT_EQ(progress, (QStringList{QStringLiteral("Database/Shop.db"), QStringLiteral("outside.txt")}));

  // Without relative paths every file goes in under its own name.
  packer.StoreRelativePaths = false;
  packer.FileName = tmp.File(QStringLiteral("flat.lzh"));
  packer.Pack({base + QStringLiteral("/Database/Shop.db")});
  EXPECT_EQ(TLhaReader(packer.FileName).Entries()[0].Name, QStringLiteral("Shop.db"));

  // An abort ends the run and leaves no archive under the real name.
  packer.FileName = tmp.File(QStringLiteral("aborted.lzh"));
  packer.OnProgress = [](const QString&, bool& abort) { abort = true; };
  EXPECT_THROW(packer.Pack({QStringLiteral("Database/*.db")}), ELhaError);
  EXPECT_FALSE(QFile::exists(packer.FileName));
}

namespace {

// A file of the given size in chunks of text and random bytes, without holding it whole.
void LhaTestWriteLargeFile(const QString& file, qint64 size) {
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  const QByteArray text = LhaTestText(20000);
  const QByteArray noise = LhaTestRandom(256 * 1024, 11);
  for (qint64 done = 0, i = 0; done < size; ++i) {
    const QByteArray& part = i % 4 == 3 ? noise : text;
    const qint64 n = std::min<qint64>(part.size(), size - done);
    ASSERT_EQ(out.write(part.constData(), n), n);
    done += n;
  }
}

QByteArray LhaTestDigest(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&f);
  return hash.result();
}

}  // namespace

// A file larger than the encoder's buffer goes in in chunks: the memory taken does not grow
// with it, lhasa reads the archive, and our reader gives the same bytes back. A file that does
// not shrink is stored, its header completed after the data.
TEST(LhaArchiveWriter, LargeFilesArePackedInChunksInBoundedMemory) {
  TempFolder tmp;
  const qint64 size = qint64(24) << 20;
  const QString source = tmp.File(QStringLiteral("prog/Database/Vesmar.sqlite"));
  QDir().mkpath(QFileInfo(source).absolutePath());
  LhaTestWriteLargeFile(source, size);
  WriteBytes(tmp.File(QStringLiteral("prog/photo.jpg")), LhaTestRandom(600 * 1024, 5));
  TArchiveFile packer;
  packer.FileName = tmp.File(QStringLiteral("backup.lzh"));
  packer.BaseDir = tmp.File(QStringLiteral("prog"));
  packer.StoreRelativePaths = true;
  const bool measured = LhaTestResetPeak();
  const qint64 before = LhaTestPeakKiB();
  EXPECT_EQ(packer.Pack({QStringLiteral("Database/*.sqlite"), QStringLiteral("photo.jpg")}), 2);
  if (measured) {
    EXPECT_LT(LhaTestPeakKiB() - before, 12 * 1024) << "KiB taken to pack 24 MiB";
  }
  const TLhaReader reader(packer.FileName);
  ASSERT_EQ(reader.Entries().size(), 2);
  EXPECT_EQ(reader.Entries()[0].Method, QByteArray("-lh5-"));
  EXPECT_EQ(reader.Entries()[0].OriginalSize, size);
  EXPECT_LT(reader.Entries()[0].PackedSize * 2, size);
  EXPECT_EQ(reader.Entries()[1].Method, QByteArray("-lh0-"));
  EXPECT_EQ(reader.Entries()[1].PackedSize, 600 * 1024);
  if (HasProgram(QStringLiteral("lha"))) {
    const ProcessResult test = RunProgram(QStringLiteral("lha"), {QStringLiteral("t"), packer.FileName});
    EXPECT_EQ(test.ExitCode, 0) << test.Out.constData() << test.Err.constData();
  }
  const QStringList written = reader.ExtractAll(tmp.File(QStringLiteral("restored")));
  ASSERT_EQ(written.size(), 2);
  EXPECT_EQ(LhaTestDigest(written[0]), LhaTestDigest(source));
  EXPECT_EQ(LhaTestDigest(written[1]), LhaTestDigest(tmp.File(QStringLiteral("prog/photo.jpg"))));
}

// Archives and the files unpacked from them hold customer data: whatever the umask, others get
// nothing, and the group may write only in a shared (group-writable) folder.
TEST(LhaArchiveWriter, ArchivesAndUnpackedFilesAreCustomerData) {
  TempFolder tmp;
  const mode_t old = ::umask(0);
  struct Row {
    const char* Name;
    mode_t Folder;
    unsigned Expected;
  };
  for (const Row& row : {Row{"a private folder", 0755, 0640}, Row{"a shared folder", 02770, 0660}}) {
    SCOPED_TRACE(row.Name);
    const QString dir = tmp.File(QString::fromLatin1(row.Name).replace(u' ', u'_'));
    QDir().mkpath(dir);
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), row.Folder), 0);
    const QString archive = dir + QStringLiteral("/VESMAR_BACKUP_1.lzh");
    TLhaWriter w(archive);
    w.AddData(QStringLiteral("Database/Customer.db"), LhaTestText(10), QDateTime::currentDateTime());
    w.Finish();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(archive).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, row.Expected);
    const QStringList files = TLhaReader(archive).ExtractAll(dir + QStringLiteral("/Received"));
    ASSERT_EQ(files.size(), 1);
    ASSERT_EQ(::stat(QFile::encodeName(files[0]).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, row.Expected);
  }
  ::umask(old);
}

// The headers' edges: a header of 256 bytes (its size's low byte would read as the end mark,
// so it is padded), an archive whose end mark is missing (its last entry ends the file), and
// a method the reader does not know, refused by name.
TEST(LhaArchiveReader, HeaderEdgesAndUnknownMethods) {
  TempFolder tmp;
  const QString longName = QString(222, u'n');  // 34 bytes of header besides the name: 256
  const QString file = tmp.File(QStringLiteral("edges.lzh"));
  {
    TLhaWriter w(file);
    w.AddData(longName, "long", QDateTime(QDate(2024, 1, 5), QTime(12, 0, 0)));
    w.AddData(QStringLiteral("last.txt"), LhaTestText(30), QDateTime(QDate(2024, 1, 5), QTime(12, 0, 0)));
    w.Finish();
  }
  QByteArray bytes = ReadBytes(file);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8), 257) << "padded";
  ASSERT_EQ(bytes.back(), '\0');
  bytes.chop(1);
  const QString unmarked = tmp.File(QStringLiteral("unmarked.lzh"));
  WriteBytes(unmarked, bytes);
  for (const QString& f : {file, unmarked}) {
    const TLhaReader reader(f);
    ASSERT_EQ(reader.Entries().size(), 2) << f.toStdString();
    EXPECT_EQ(reader.Entries()[0].Name, longName);
    EXPECT_EQ(reader.Extract(reader.Entries()[0]), QByteArray("long"));
    EXPECT_EQ(reader.Extract(reader.Entries()[1]), LhaTestText(30));
  }
  // The first entry's method renamed "-lh1-".
  ASSERT_EQ(bytes.mid(2, 3), QByteArray("-lh"));
  bytes[5] = '1';
  const QString unknown = tmp.File(QStringLiteral("unknown.lzh"));
  WriteBytes(unknown, bytes);
  const TLhaReader reader(unknown);
  try {
    reader.Extract(reader.Entries()[0]);
    ADD_FAILURE() << "an unknown method was unpacked";
  } catch (const ELhaError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("-lh1-"))) << e.Message().toStdString();
  }

  // The longest header a level-2 header can hold, 0xFFFF bytes, is written and read back; a
  // name one byte longer is refused by name.
  const QString longest(0xFFFF - 34, u'm');
  const QString most = tmp.File(QStringLiteral("most.lzh"));
  {
    TLhaWriter w(most);
    w.AddData(longest, "most", QDateTime(QDate(2024, 1, 5), QTime(12, 0, 0)));
    w.Finish();
  }
  const QByteArray mostBytes = ReadBytes(most);
  EXPECT_EQ(static_cast<unsigned char>(mostBytes[0]) | (static_cast<unsigned char>(mostBytes[1]) << 8), 0xFFFF);
  const TLhaReader mostReader(most);
  ASSERT_EQ(mostReader.Entries().size(), 1);
  EXPECT_EQ(mostReader.Entries()[0].Name, longest);
  EXPECT_EQ(mostReader.Extract(mostReader.Entries()[0]), QByteArray("most"));
  try {
    TLhaWriter w(tmp.File(QStringLiteral("toolong.lzh")));
    w.AddData(longest + u'm', "most", QDateTime(QDate(2024, 1, 5), QTime(12, 0, 0)));
    ADD_FAILURE() << "a header above 0xFFFF bytes was written";
  } catch (const ELhaError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("ファイル名が長すぎます"))) << e.Message().left(40).toStdString();
  }
}

// The writer's bound on an entry's size, on its edge: an entry of exactly the bound is packed,
// one byte more is refused and leaves no archive.
TEST(LhaArchiveWriter, AnEntryOfExactlyTheBoundIsPackedAndOneByteMoreIsNot) {
  TempFolder tmp;
  const QDateTime time(QDate(2024, 1, 5), QTime(12, 0, 0));
  const QByteArray data = LhaTestText(40);
  for (const TLhaMethod method : {TLhaMethod::Stored, TLhaMethod::Lh5}) {
    for (const qint64 bound : {data.size() + qint64(1), qint64(data.size()), data.size() - qint64(1)}) {
      SCOPED_TRACE(testing::Message() << "method " << int(method) << ", bound " << bound);
      const QString file = tmp.File(QStringLiteral("bound_%1_%2.lzh").arg(int(method)).arg(bound));
      TLhaWriter writer(file);
      writer.Method = method;
      writer.MaxEntrySize = bound;
      if (bound >= data.size()) {
        writer.AddData(QStringLiteral("Customer.db"), data, time);
        writer.Finish();
        const TLhaReader reader(file);
        ASSERT_EQ(reader.Entries().size(), 1);
        EXPECT_EQ(reader.Extract(reader.Entries()[0]), data);
        continue;
      }
      try {
        writer.AddData(QStringLiteral("Customer.db"), data, time);
        ADD_FAILURE() << "an entry above the bound was packed";
      } catch (const ELhaError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Customer.db は大きすぎる"))) << e.Message().toStdString();
      }
    }
  }
  EXPECT_EQ(QDir(tmp.Path()).entryList({QStringLiteral("bound_*")}, QDir::Files).size(), 4)
      << "a refused entry left an archive";
}

// Names given with backslashes or leading slashes are stored with their folders in the
// folder field, separated by 0xFF as other archivers expect, and read back as given.
TEST(LhaArchiveWriter, NamesKeepTheirFoldersWhateverTheSeparator) {
  TempFolder tmp;
  const QString file = tmp.File(QStringLiteral("names.lzh"));
  {
    TLhaWriter w(file);
    for (const char* name : {"Photo\\00001\\a.txt", "/Database/Slip.db", "//top.txt"})
      w.AddData(QString::fromLatin1(name), "x", QDateTime(QDate(2024, 1, 5), QTime(12, 0, 0)));
    w.Finish();
  }
  const QByteArray bytes = ReadBytes(file);
  EXPECT_TRUE(bytes.contains("Photo\xFF" "00001\xFF")) << bytes.toHex().toStdString();
  EXPECT_TRUE(bytes.contains("\x02" "Database\xFF")) << bytes.toHex().toStdString();
  const TLhaReader reader(file);
  QStringList names;
  for (const TLhaEntry& e : reader.Entries()) names << e.Name;
  EXPECT_EQ(names, (QStringList{QStringLiteral("Photo/00001/a.txt"), QStringLiteral("Database/Slip.db"), QStringLiteral("top.txt")}));
  const QStringList written = reader.ExtractAll(tmp.File(QStringLiteral("out")));
  EXPECT_EQ(written.value(0), tmp.File(QStringLiteral("out/Photo/00001/a.txt")));
}

// The free space an extraction needs, on its edge: exactly the bytes needed are enough, one
// byte less is not, and a refusal writes nothing.
TEST(LhaArchiveReader, ExactlyTheFreeSpaceNeededIsEnough) {
  TempFolder tmp;
  const QDateTime time(QDate(2024, 1, 5), QTime(12, 0, 0));
  // Two entries of 1,000 and 234 bytes and an empty one: 1,234 bytes needed.
  const QString archive = tmp.File(QStringLiteral("free.lzh"));
  {
    TLhaWriter w(archive);
    w.AddData(QStringLiteral("Slip.db"), QByteArray(1000, 's'), time);
    w.AddData(QStringLiteral("Data/Line.db"), QByteArray(234, 'l'), time);
    w.AddData(QStringLiteral("empty.txt"), QByteArray(), time);
    w.Finish();
  }
  const QString empty = tmp.File(QStringLiteral("empty.lzh"));
  {
    TLhaWriter w(empty);
    w.AddData(QStringLiteral("empty.txt"), QByteArray(), time);
    w.Finish();
  }
  struct Row {
    const char* Name;
    bool Empty;
    qint64 Free;
    bool Extracted;
  };
  int n = 0;
  for (const Row& row : {Row{"exactly the bytes needed", false, 1234, true},
                         Row{"one byte short", false, 1233, false},
                         Row{"a full disk", false, 0, false},
                         Row{"a full disk, only empty files", true, 0, true},
                         Row{"free space unknown", false, -1, true}}) {
    SCOPED_TRACE(row.Name);
    const QString folder = tmp.File(QStringLiteral("out%1/Received").arg(++n));
    TLhaReader reader(row.Empty ? empty : archive);
    QString asked;
    reader.FreeSpace = [&](const QString& f) {
      asked = f;
      return row.Free;
    };
    if (row.Extracted) {
      EXPECT_EQ(reader.ExtractAll(folder).size(), row.Empty ? 1 : 3);
      EXPECT_EQ(asked, folder);
      continue;
    }
    try {
      reader.ExtractAll(folder);
      ADD_FAILURE() << "extracted without the space";
    } catch (const ELhaError& e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("ディスクの空きが足りません (1 MB 必要です)"))) << e.Message().toStdString();
    }
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot)) << "something was written";
  }
}

namespace {

// The bits of a -lh5- stream written by hand, the most significant first.
struct LhaTestBits {
  QByteArray Bytes;
  unsigned Acc = 0;
  int Fill = 0;
  void Put(unsigned value, int width) {
    for (int i = width - 1; i >= 0; --i) {
      Acc = (Acc << 1) | ((value >> i) & 1u);
      if (++Fill == 8) {
        Bytes.append(static_cast<char>(Acc & 0xFF));
        Acc = 0;
        Fill = 0;
      }
    }
  }
  QByteArray Done() {
    while (Fill) Put(0, 1);
    return Bytes;
  }
};

// Canonical codes of the given lengths: by length, then by symbol.
std::vector<unsigned> LhaTestCodes(const std::vector<int>& len) {
  std::vector<unsigned> code(len.size(), 0);
  unsigned next = 0;
  for (int l = 1; l <= 16; ++l) {
    for (size_t s = 0; s < len.size(); ++s)
      if (len[s] == l) code[s] = next++;
    next <<= 1;
  }
  return code;
}

// One block whose code-length table and literal table both hold codes of 16 bits, the
// longest the format has: literals "A" (65) to "A" + count - 1 of lengths 1, 2, ... 15, 16, 16
// (and one more 16 when overfull). The data: "APQOB".
QByteArray LhaTestSixteenBitBlock(bool overfull) {
  LhaTestBits b;
  const QByteArray text = "APQOB";
  b.Put(static_cast<unsigned>(text.size()), 16);
  // Code-length symbols 2..18 of lengths 1..15, 16, 16; 0 and 1 unused.
  std::vector<int> tLen(19, 0);
  for (int s = 2; s <= 16; ++s) tLen[static_cast<size_t>(s)] = s - 1;
  tLen[17] = tLen[18] = 16;
  b.Put(19, 5);
  for (int i = 0; i < 19; ++i) {
    const int l = tLen[static_cast<size_t>(i)];
    if (l <= 6) {
      b.Put(static_cast<unsigned>(l), 3);
    } else {
      b.Put(7, 3);
      for (int k = 7; k < l; ++k) b.Put(1, 1);
      b.Put(0, 1);
    }
    if (i == 2) b.Put(0, 2);  // no zeros skipped after the third
  }
  const std::vector<unsigned> tCode = LhaTestCodes(tLen);
  const auto putT = [&](int symbol) { b.Put(tCode[static_cast<size_t>(symbol)], tLen[static_cast<size_t>(symbol)]); };
  std::vector<int> cLen(510, 0);
  const int used = overfull ? 18 : 17;
  for (int i = 0; i < used; ++i) cLen[static_cast<size_t>(65 + i)] = std::min(i + 1, 16);
  b.Put(static_cast<unsigned>(65 + used), 9);
  putT(2);
  b.Put(65 - 20, 9);  // 65 zeros
  for (int i = 0; i < used; ++i) putT(cLen[static_cast<size_t>(65 + i)] + 2);
  b.Put(0, 4);  // positions: one value
  b.Put(0, 4);
  const std::vector<unsigned> cCode = LhaTestCodes(cLen);
  for (const char c : text) b.Put(cCode[static_cast<size_t>(c)], cLen[static_cast<size_t>(c)]);
  return b.Done();
}

}  // namespace

// Codes of 16 bits, in the code-length table and in the literal table, are read; a table
// with more codes of a length than the length has room for is refused.
TEST(LhaArchiveReader, CodesOfSixteenBitsReadAndOverfullTablesAreRefused) {
  EXPECT_EQ(LhaDecode(LhaTestSixteenBitBlock(false), 5, 13), QByteArray("APQOB"));
  EXPECT_THROW(LhaDecode(LhaTestSixteenBitBlock(true), 5, 13), ELhaError);
}

// The encoder's codes are the canonical ones the reader expects, up to the two codes of 16
// bits a full table ends with; symbols without a length get none.
TEST(LhaArchiveWriter, TheEncodersCodesAreCanonicalUpToSixteenBits) {
  std::vector<int> full;
  for (int l = 1; l <= 16; ++l) full.push_back(l);
  full.push_back(16);
  const std::vector<unsigned> codes = LhaCanonicalCodes(full);
  ASSERT_EQ(codes.size(), full.size());
  EXPECT_EQ(codes.front(), 0u);
  EXPECT_EQ(codes[14], 0x7FFEu) << "15 bits";
  EXPECT_EQ(codes[15], 0xFFFEu);
  EXPECT_EQ(codes[16], 0xFFFFu);
  std::vector<int> reversed(full.rbegin(), full.rend());
  reversed.insert(reversed.begin() + 3, 0);
  for (const std::vector<int>& len : {full, reversed, std::vector<int>{0, 3, 2, 0, 3, 1}})
    EXPECT_EQ(LhaCanonicalCodes(len), LhaTestCodes(len));
}

// Blocks of one literal (a table of one code, read without bits) and of two (a code-length
// table of one code) pack and unpack, NUL bytes too.
TEST(LhaArchiveWriter, BlocksOfOneOrTwoLiteralsPackAndUnpack) {
  for (const QByteArray& data : {QByteArray(1, '\0'), QByteArray("\0\x01", 2), QByteArray("\x01\0", 2), QByteArray("x")})
    EXPECT_EQ(LhaDecode(LhaEncodeLh5(data), data.size(), 13), data) << data.toHex().toStdString();
}

// A block whose match lengths are as skewed as Fibonacci numbers (987 matches of 3 bytes, 610
// of 4, ... one of 18), which gives the rarest lengths the longest codes the encoder writes:
// it unpacks again, in our reader and in lhasa.
TEST(LhaArchiveWriter, ASkewedBlockWithCodesOfSixteenBitsUnpacks) {
  const QByteArray reference = LhaTestRandom(300, 21);
  QRandomGenerator g(5);
  QByteArray data = reference;
  int a = 1, b = 1;  // Fibonacci numbers, from the rarest length up
  for (int length = 18; length >= 3; --length) {
    for (int k = 0; k < a; ++k) {
      data += reference.left(length);
      char stop = static_cast<char>(g.bounded(256));
      if (stop == reference[length]) stop = static_cast<char>(stop ^ 0x80);
      data += stop;
      data += static_cast<char>(g.bounded(256));
    }
    const int next = a + b;
    a = b;
    b = next;
  }
  const QByteArray packed = LhaEncodeLh5(data);
  EXPECT_LT(packed.size(), data.size());
  EXPECT_EQ(LhaDecode(packed, data.size(), 13), data);
  if (HasProgram(QStringLiteral("lha"))) {
    TempFolder tmp;
    const QString archive = LhaTestWrite(tmp, {{"skewed", QStringLiteral("skewed.bin"), data}});
    const ProcessResult print = RunProgram(QStringLiteral("lha"), {QStringLiteral("pq"), archive});
    EXPECT_EQ(print.ExitCode, 0) << print.Err.constData();
    EXPECT_TRUE(print.Out == data);
  }
}
