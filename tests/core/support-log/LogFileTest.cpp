// The log writer: batches of ten, the size cap dropping from the top, CP932 with CR LF,
// writes aside so that a failure keeps the old file, errors and the error-log mode.
#include "core/support/LogFile.h"
#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>

using namespace vesmar::test;

namespace {

QByteArray J(const QString& s) { return ToCp932(s); }

// Limits the size of files this process may write for its lifetime.
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored first because its default action ends the process; once ignored, a write
  // past the limit just returns an error that the code under test can report. Only the soft limit
  // is lowered: the hard one stays as it was, so the destructor can raise the soft limit again
  // without special rights.
  explicit FileSizeLimit(rlim_t bytes) {
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &FOld);
    rlimit l = FOld;
    l.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &l);
  }
  // The limit goes back before the signal handler, so no write can meet the low limit while the
  // signal would still end the process.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }

 private:
  rlimit FOld{};
  void (*FOldHandler)(int) = nullptr;
};

}  // namespace

TEST(LogFile, NineLinesWaitTheTenthWritesAll) {
  TempFolder dir;
  const QString file = dir.File(u"VESMAR_Front.log"_qs);
  TLogFile log(file);
  EXPECT_EQ(log.FlushCount, 10);
  EXPECT_EQ(log.MaxSize, 2097152);
  QStringList texts;
  for (int i = 1; i <= 9; ++i) {
    texts << QStringLiteral("%1 予約①～ｶﾅ").arg(i);
    EXPECT_TRUE(log.Add(texts.back()));
  }
  EXPECT_FALSE(QFile::exists(file)) << "nine lines write nothing";
  EXPECT_EQ(log.Lines.Count(), 9);
  // This is the tenth entry, so this Add itself writes the file; no Flush is called.
  log.Add(u"a\r\nb"_qs);  // the CR LF pair becomes one blank
  texts << u"a b"_qs;
  EXPECT_EQ(log.Lines.Count(), 0);
  const QByteArray bytes = ReadBytes(file);
  EXPECT_EQ(bytes, J(texts.join(u"\r\n"_qs) + u"\r\n"_qs));

  // Another tool reads the same text back from the CP932 bytes.
  const ProcessResult r = RunProgram(u"iconv"_qs, {u"-f"_qs, u"CP932"_qs, u"-t"_qs, u"UTF-8"_qs, file});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(QString::fromUtf8(r.Out), texts.join(u"\r\n"_qs) + u"\r\n"_qs);
}

TEST(LogFile, TimeStampAndLoneLineBreaks) {
  TempFolder dir;
  FixedClock clock(EncodeDateTime(2026, 3, 4, 5, 6, 7, 0));
  TLogFile log(dir.File(u"t.log"_qs));
  log.TimeStamp = true;
  log.Add(u"a\r\nb"_qs);
  // The stamp is put directly before the text with no separator. The blank after the time in the
  // second expected line is this entry's own leading blank.
  log.Add(u" c\rd"_qs);  // a lone CR stays in the line and ends it in the file
  log.Flush();
  EXPECT_EQ(ReadBytes(dir.File(u"t.log"_qs)),
            QByteArray("2026/03/04 05:06:07a b\r\n2026/03/04 05:06:07 c\rd\r\n"));
}

// Sizes count CP932 bytes with the CR LF of each line. In the first row 10 old bytes and 5 new
// ones make 15, over 12, so "aaa" goes and 10 remain. In the cut row 11 less 2 for CR LF leaves 9
// bytes, room for four two-byte characters but not for half of a fifth. With a limit of 1 not even
// a line end fits, so nothing is kept.
TEST(LogFile, FlushKeepsTheFileWithinMaxSize) {
  struct Row {
    const char* Name;
    int MaxSize;
    QByteArray Existing;  // empty: no file
    QStringList Added;
    QByteArray Expected;
  } rows[] = {
      {"oldest line dropped", 12, "aaa\r\nbbb\r\n", {u"ccc"_qs}, "bbb\r\nccc\r\n"},
      {"exactly the limit is kept", 10, "aaa\r\n", {u"bbb"_qs}, "aaa\r\nbbb\r\n"},
      {"several lines dropped", 10, "1\r\n2\r\n3\r\n4\r\n", {u"55555"_qs}, "4\r\n55555\r\n"},
      {"over-long line cut on a character boundary",
       11,
       "old\r\n",
       {u"あいうえおか"_qs},
       J(u"あいうえ\r\n"_qs)},
      {"over-long line among others", 8, {}, {u"1"_qs, u"abcdefghij"_qs, u"2"_qs}, "2\r\n"},
      {"existing bytes kept, line ends made CR LF",
       100,
       QByteArray("\xFF\x80\x01\r\nx\ny\rz", 10),
       {u"新"_qs},
       QByteArray("\xFF\x80\x01\r\nx\r\ny\r\nz\r\n", 14) + J(u"新\r\n"_qs)},
      {"no room at all", 1, "a\r\n", {u"b"_qs}, ""},
  };
  for (const Row& row : rows) {
    TempFolder dir;
    const QString file = dir.File(u"x.log"_qs);
    if (!row.Existing.isEmpty()) WriteBytes(file, row.Existing);
    TLogFile log(file);
    log.MaxSize = row.MaxSize;
    for (const QString& s : row.Added) log.Add(s);
    log.Flush();
    // Compared as hex so that a failure shows bytes that are not valid text.
    EXPECT_EQ(ReadBytes(file).toHex().toStdString(), row.Expected.toHex().toStdString()) << row.Name;
  }
}

TEST(LogFile, TwoMebibyteCapDropsFromTheTop) {
  TempFolder dir;
  const QString file = dir.File(u"VESMAR_Error.log"_qs);
  // 20,971 lines of 100 bytes: 2,097,100 bytes, 52 below the cap.
  QByteArray existing;
  for (int i = 0; i < 20971; ++i)
    existing += QByteArray::number(i).rightJustified(8, '0') + QByteArray(90, 'x') + "\r\n";
  WriteBytes(file, existing);
  TLogFile log(file);
  // Each line is 4 bytes of "newN", 47 two-byte characters and CR LF, 100 bytes in all. The tenth
  // Add writes: 2,098,100 bytes would be 948 over the cap, and dropping nine old lines would still
  // leave 48 too many.
  for (int i = 0; i < 10; ++i) log.Add(QStringLiteral("new%1").arg(i) + QString(94, u'あ').left(47));
  const QByteArray bytes = ReadBytes(file);
  EXPECT_LE(bytes.size(), 2097152);
  // Ten new lines of 100 bytes need ten old ones to go.
  EXPECT_TRUE(bytes.startsWith("00000010")) << bytes.left(20).toStdString();
  EXPECT_TRUE(bytes.endsWith(J(u"new9"_qs + QString(47, u'あ') + u"\r\n"_qs)));
  EXPECT_EQ(bytes.size(), 2097100);
}

TEST(LogFile, FileNameChangesAndFree) {
  TempFolder dir;
  const QString a = dir.File(u"a.log"_qs), b = dir.File(u"b.log"_qs);
  {
    TLogFile log(a);
    log.Add(u"1"_qs);
    log.SetFileName(a);
    EXPECT_FALSE(QFile::exists(a)) << "the same name writes nothing";
    log.SetFileName(b);
    EXPECT_EQ(ReadBytes(a), QByteArray("1\r\n")) << "pending lines go to the old file";
    log.Add(u"2"_qs);
    log.Add(u"3"_qs);
    // Three lines are below the batch of ten, so they are still pending when the scope ends and
    // only the destructor can write them.
    log.Add(u"4"_qs);
  }
  EXPECT_EQ(ReadBytes(b), QByteArray("2\r\n3\r\n4\r\n")) << "freeing the writer writes its three lines";

  // Braces are needed: with parentheses this would declare a function.
  TLogFile empty{QString()};
  empty.Add(u"x"_qs);
  empty.SetFileName(a);  // from an empty name nothing is written
  EXPECT_EQ(ReadBytes(a), QByteArray("1\r\n"));
  // The line added while there was no name was kept through the rename and now goes to the new
  // file.
  empty.Flush();
  EXPECT_EQ(ReadBytes(a), QByteArray("1\r\nx\r\n"));
}

TEST(LogFile, TruncateAndMissingFolders) {
  TempFolder dir;
  const QString missing = dir.File(u"none.log"_qs);
  TruncateLogFile(missing);
  EXPECT_FALSE(QFile::exists(missing)) << "a missing file is not created";
  const QString existing = dir.File(u"Cleanup_OnTerminate.log"_qs);
  WriteBytes(existing, "old\r\n");
  TruncateLogFile(existing);
  EXPECT_TRUE(QFile::exists(existing));
  EXPECT_EQ(QFileInfo(existing).size(), 0);

  const QString deep = dir.File(u"Logs/2026/03/SMTP.log"_qs);
  TLogFile log(deep);
  log.Add(u"first"_qs);
  log.Flush();
  EXPECT_EQ(ReadBytes(deep), QByteArray("first\r\n")) << "the folder chain is created";
}

TEST(LogFile, UnwritableFolderRaisesAndKeepsPendingLines) {
  TempFolder dir;
  // A plain file with the folder's name makes creating the folder fail.
  WriteBytes(dir.File(u"Logs"_qs), "a file where the log folder should be");
  const QString file = dir.File(u"Logs/VESMAR_Online.log"_qs);
  TLogFile log(file);
  for (int i = 0; i < 9; ++i) log.Add(QString::number(i));
  try {
    log.Add(u"9"_qs);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_TRUE(e.Message().contains(file)) << e.what();
  }
  EXPECT_EQ(log.Lines.Count(), 10) << "the lines wait for the next try";
  QFile::remove(dir.File(u"Logs"_qs));
  // An eleventh line writes at once, so a batch that failed is tried again on the next Add and
  // does not wait for ten more lines.
  log.Add(u"10"_qs);
  EXPECT_EQ(ReadBytes(file), QByteArray("0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n"));

  // The error log swallows its own failures and keeps at most MaxSize bytes waiting.
  TLogFile errorLog(dir.File(u"Logs/VESMAR_Online.log/VESMAR_Error.log"_qs));
  errorLog.IgnoreIOErrors = true;
  errorLog.MaxSize = 30;
  for (int i = 0; i < 25; ++i) EXPECT_NO_THROW(errorLog.Add(QStringLiteral("error %1").arg(i)));
  EXPECT_NO_THROW(errorLog.Flush());
  // "error 24" with CR LF takes 10 bytes, so 30 bytes hold three such lines; the oldest go and the
  // newest stays.
  EXPECT_LE(errorLog.Lines.Count(), 3);
  EXPECT_EQ(errorLog.Lines[errorLog.Lines.Count() - 1], u"error 24"_qs);
}

TEST(LogFile, FailureWhileWritingKeepsTheOldFile) {
  TempFolder dir;
  const QString file = dir.File(u"VESMAR_Error.log"_qs);
  QByteArray old;
  for (int i = 0; i < 10; ++i) old += J(QStringLiteral("古い行 %1\r\n").arg(i));
  WriteBytes(file, old);
  TLogFile log(file);
  for (int i = 0; i < 9; ++i) log.Add(QString(200, u'x'));
  {
    // The old file has ten lines of 10 bytes, so the limit is 400 bytes while the new content
    // needs 2,120.
    FileSizeLimit limit(old.size() + 300);  // the new file does not fit
    EXPECT_THROW(log.Add(QString(200, u'y')), EInOutError);
  }
  EXPECT_EQ(ReadBytes(file), old);
  // Hidden files are listed too, so a temporary file left behind by the failed write would show up
  // here.
  EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"VESMAR_Error.log"_qs});
  EXPECT_EQ(log.Lines.Count(), 10);
  // With the limit lifted, the ten lines still pending are written after the old ones.
  log.Flush();
  EXPECT_EQ(ReadBytes(file).size(), old.size() + 9 * 202 + 202);
}
