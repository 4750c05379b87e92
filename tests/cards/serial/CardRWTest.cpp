// Frames of the serial card reader/writer: what the host builds, how the receiver cuts the
// device's byte stream, and the magnetic record.
#include "cards/serial/CardRW.h"

#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/TextLiterals.h"
#include "support/TestSupport.h"

#include <random>

namespace vesmar::test {
namespace {

// Builds an answer as the device sends it: STX, LEN, command, three status characters, data, ETX
// and BCC. It is written apart from the code under test, so the two check each other.
QByteArray CardRWFrame(uint8_t command, const QByteArray& status, const QByteArray& data) {
  QByteArray frame;
  frame.append(char(CardCtl::STX));
  frame.append(char(0));
  frame.append(char(command));
  frame.append(status);
  frame.append(data);
  frame.append(char(CardCtl::ETX));
  // LEN counts from itself through ETX, without STX and BCC. An answer without data has 7 bytes up
  // to ETX, so LEN is 6. It must be set before the BCC is worked out, because the BCC covers it.
  frame[1] = char(frame.size() - 1);
  uint8_t bcc = 0;
  for (qsizetype i = 1; i < frame.size(); ++i) bcc ^= uint8_t(frame[i]);
  frame.append(char(bcc));
  return frame;
}

// Counts and collects what the receiver reports. The callbacks hold a pointer to this log, so it
// must stay where it is for as long as the receiver is fed.
struct CardRWRecvLog {
  int Acks = 0;
  int Naks = 0;
  QList<QByteArray> Responses;
  QStringList Errors;
  void Bind(TCardRecv& recv) {
    recv.OnAck = [this] { ++Acks; };
    recv.OnNak = [this] { ++Naks; };
    recv.OnResponse = [this](const TCardResponse& r) { Responses.append(r.Bytes()); };
    recv.OnFrameError = [this](const QString& m) { Errors.append(m); };
  }
};

TEST(CardRWFrames, ReadWriteEjectCleaningInit) {
  TCardRW rw;
  rw.ReadCommand();
  const QByteArray read = rw.Buffer.Bytes();
  // The whole frame but its BCC. These are 10 bytes, so LEN is 9; the check byte is worked out
  // below over bytes 1 to 9, leaving out STX.
  const QByteArray head = QByteArray::fromHex("020933000000303130" "03");
  ASSERT_EQ(read.size(), 11);
  EXPECT_EQ(read.left(10), head);
  uint8_t bcc = 0;
  for (int i = 1; i < 10; ++i) bcc ^= uint8_t(head[i]);
  EXPECT_EQ(uint8_t(read[10]), bcc);
  EXPECT_EQ(rw.LastCommand, CardCmd::Read);

  struct Row {
    const char* Name;
    QString Record;
    QByteArray WantRecord;
  } rows[] = {
      {"short record filled with 00h", U("ABC"), QByteArray("ABC") + QByteArray(66, '\0')},
      {"long record cut", QString(80, u'x'), QByteArray(69, 'x')},
      {"empty card", QString(), QByteArray(69, '\0')},
  };
  for (const Row& row : rows) {
    rw.WriteCommand(row.Record);
    const QByteArray w = rw.Buffer.Bytes();
    // The record field is 69 bytes whatever the text: 2 bytes of STX and LEN, 7 of command and
    // parameters, 69 of record, then ETX and BCC make 80. LEN is 78, all but STX and BCC.
    ASSERT_EQ(w.size(), 80) << row.Name;
    EXPECT_EQ(uint8_t(w[1]), 78) << row.Name;
    EXPECT_EQ(w.mid(2, 7), QByteArray::fromHex("53000000303130")) << row.Name;
    EXPECT_EQ(w.mid(9, 69), row.WantRecord) << row.Name;
    EXPECT_EQ(uint8_t(w[78]), CardCtl::ETX) << row.Name;
  }

  rw.EjectCommand();
  EXPECT_EQ(rw.Buffer.Bytes().left(7), QByteArray::fromHex("02068000000003"));
  EXPECT_EQ(rw.Buffer.Count(), 8);
  rw.CleaningCommand();
  EXPECT_EQ(rw.Buffer.Bytes().left(7), QByteArray::fromHex("0206a000000003"));
  rw.InitCommand(true, true);
  EXPECT_EQ(rw.Buffer.Bytes().mid(6, 2), QByteArray("11"));
  rw.InitCommand(true, false);
  // With the second option off its digit is left out, not sent as 0: ETX follows the first digit
  // directly.
  EXPECT_EQ(rw.Buffer.Bytes().mid(6, 2), QByteArray("1\x03"));
}

TEST(CardRWFrames, PrintPagesKeepTheirFirstLineAndLength) {
  TCardRW rw;
  // 30 lines of 20 bytes: 22 bytes with CR LF, so 11 lines (242 bytes) make a page.
  QStringList lines;
  for (int i = 0; i < 30; ++i) lines.append(QStringLiteral("%1 line ").arg(i, 2, 10, QLatin1Char('0')) + QString(12, u'*'));
  rw.PrintCommand(lines.join(QStringLiteral("\r\n")));
  // 30 lines at 11 to a page give pages of 11, 11 and 8 lines. Each entry of Pages begins with the
  // number of its first line, counted from 1 through the whole text, and an equals sign.
  ASSERT_EQ(rw.PageCount, 3);
  EXPECT_TRUE(rw.Pages.at(0).startsWith(QStringLiteral("1=00 line")));
  EXPECT_TRUE(rw.Pages.at(1).startsWith(QStringLiteral("12=11 line")));
  EXPECT_TRUE(rw.Pages.at(2).startsWith(QStringLiteral("23=22 line")));
  const uint8_t wantNumbers[] = {1, 12, 23};
  for (int page = 0; page < 3; ++page) {
    rw.PageIndex = page;
    rw.BuildPrintPage();
    const QByteArray f = rw.Buffer.Bytes();
    // 9 bytes of head, 246 of text, ETX and BCC. LEN is then 255, the largest value its single
    // byte can hold, so the text field cannot grow.
    ASSERT_EQ(f.size(), 257) << page;
    EXPECT_EQ(uint8_t(f[1]), 255) << page;
    // Byte 6 is 1 while another page follows and byte 7 is 1 on a page that continues an earlier
    // one. The middle page therefore has both set, the first and the last only one.
    EXPECT_EQ(f[6], page < 2 ? '1' : '0') << page;
    EXPECT_EQ(f[7], page > 0 ? '1' : '0') << page;
    EXPECT_EQ(uint8_t(f[8]), wantNumbers[page]) << page;
    EXPECT_FALSE(f.mid(9, 246).contains('\n')) << "CR LF becomes CR";
    EXPECT_TRUE(f.mid(9, 246).endsWith(' ')) << "filled with blanks";
  }

  // One short page, blanks kept; a double-byte text keeps its bytes whole.
  rw.PrintCommand(U("  田中 様  \r\n\r\nポイント"));
  // PrintCommand builds the first page itself, so Buffer can be read without a call of
  // BuildPrintPage.
  EXPECT_EQ(rw.PageCount, 1);
  EXPECT_FALSE(rw.MorePages);
  const QByteArray one = rw.Buffer.Bytes();
  ASSERT_EQ(one.size(), 257);
  EXPECT_EQ(uint8_t(one[8]), 1);
  EXPECT_TRUE(one.mid(9).startsWith(ToCp932(U("  田中 様  \r\rポイント\r"))));

  rw.PrintCommand(QString());
  const QByteArray blank = rw.Buffer.Bytes();
  ASSERT_EQ(blank.size(), 257);
  // No page follows, none came before, and the first line is 1: an empty text is still sent as one
  // full page.
  EXPECT_EQ(blank.mid(6, 3), QByteArray("00\x01", 3));
  EXPECT_EQ(blank.mid(9, 246),
            QByteArray(" \r \r \r \r \r \r \r \r \r \r \r \r \r \r \r \r \r \r \r ") + QByteArray(246 - 39, ' '))
      << "twenty blank lines, then blanks";
}

TEST(CardRWFrames, APageTakesLinesWhileItStaysUnder246Bytes) {
  // Two lines; with their CR LF they come to 245, 246 or 247 bytes.
  const struct {
    int second;  // length of the second line (the first is 100)
    int pages;
  } rows[] = {{141, 1}, {142, 2}, {143, 2}};
  // The limit is strict: 100 + 2 + 142 + 2 = 246 bytes would just fill the text field, yet the
  // second line already moves to a new page. That page starts with line number 2.
  for (const auto& row : rows) {
    TCardRW rw;
    rw.PrintCommand(QString(100, u'a') + QStringLiteral("\r\n") + QString(row.second, u'b'));
    EXPECT_EQ(rw.PageCount, row.pages) << row.second;
    if (row.pages == 2) EXPECT_TRUE(rw.Pages.at(1).startsWith(QStringLiteral("2=b"))) << row.second;
  }
  // A page index past the last page builds a blank page numbered 1.
  TCardRW rw;
  rw.PrintCommand(QStringLiteral("one line"));
  rw.PageIndex = rw.PageCount;
  rw.BuildPrintPage();
  const QByteArray past = rw.Buffer.Bytes();
  ASSERT_EQ(past.size(), 257);
  EXPECT_EQ(uint8_t(past[8]), 1);
  // Unlike the page of an empty text, this one holds blanks only, with no CR among them.
  EXPECT_EQ(past.mid(9, 246), QByteArray(246, ' '));
}

TEST(CardRWFrames, ByteListIndexesOutsideItsItemsAreIgnored) {
  // Counts the change notices, so the test can tell an ignored Put from one that took effect.
  struct CountingList : TByteList {
    int Changes = 0;
    void Changed() override { ++Changes; }
  } list;
  for (uint8_t b : {1, 2, 3, 4}) list.Add(b);
  list.Clear();  // the storage keeps its room and its old bytes
  list.Add(9);
  const int changes = list.Changes;
  EXPECT_EQ(list.Get(0), 9);
  // The storage still has the 2 added before Clear at this place. Get must go by the item count,
  // not by the room, or the old byte would show up again.
  EXPECT_EQ(list.Get(1), 0) << "one past the last";
  EXPECT_EQ(list.Get(-1), 0);
  list.Put(1, 7);
  list.Put(-1, 7);
  EXPECT_EQ(list.Changes, changes) << "no change outside the items";
  EXPECT_EQ(list.Count(), 1);
  list.Put(0, 5);
  EXPECT_EQ(list.Get(0), 5);
  EXPECT_EQ(list.Changes, changes + 1);
}

TEST(CardRWReceiver, CutsFramesAndReportsBrokenOnes) {
  TCardRecv recv;
  CardRWRecvLog log;
  log.Bind(recv);
  // ACK, noise, then a read answer whose data hold ACK and NAK bytes.
  const QByteArray data = QByteArray("VSMR\x06\x15") + QByteArray("@");
  const QByteArray frame = CardRWFrame(CardCmd::Read, "100", data);
  // The ACK and NAK outside the frame are counted, the same two values inside its data are not,
  // and the noise "xy" is dropped. Hence one of each below, with the data unchanged.
  recv.ReceiveText(QByteArray("\x06xy", 3) + frame + QByteArray("\x15", 1));
  EXPECT_EQ(log.Acks, 1);
  EXPECT_EQ(log.Naks, 1);
  ASSERT_EQ(log.Responses.size(), 1);
  EXPECT_EQ(log.Responses[0], frame);
  EXPECT_TRUE(log.Errors.isEmpty());
  TCardResponse r;
  for (char c : frame) r.Add(uint8_t(c));
  EXPECT_EQ(r.GetReadData(), QString::fromLatin1(data));
  // The accessors give the place of a status digit among the known ones, counted from 1, and 0 for
  // an unknown digit. Status 100 thus reads as 2, 1, 1; in the table of the next test card digit 4
  // gives 3 and result digit 8 gives 6.
  EXPECT_EQ(r.GetCardState(), 2);
  EXPECT_EQ(r.GetResult(), 1);
  EXPECT_EQ(r.GetExecState(), 1);
  EXPECT_EQ(r.GetDescription(), U("読込み : カード確認 / 正常終了 / 完了"));

  struct Row {
    const char* Name;
    QByteArray Bytes;
  } broken[] = {
      {"LEN below 6", QByteArray::fromHex("020433303003")},
      {"bad BCC", [&] { QByteArray b = frame; b[b.size() - 1] = char(b.back() ^ 1); return b; }()},
      {"no ETX", [&] { QByteArray b = CardRWFrame(CardCmd::Eject, "000", ""); b[6] = 'x'; return b; }()},
  };
  // Each broken frame must give exactly one error and leave the receiver idle, even the last one,
  // where the replaced ETX also makes the BCC wrong. A receiver still waiting for bytes would
  // swallow the good frame that follows.
  for (const Row& row : broken) {
    log.Responses.clear();
    log.Errors.clear();
    recv.ReceiveText(row.Bytes);
    EXPECT_TRUE(log.Responses.isEmpty()) << row.Name;
    EXPECT_EQ(log.Errors.size(), 1) << row.Name;
    EXPECT_FALSE(recv.Receiving) << row.Name;
    // The next good frame is taken again.
    recv.ReceiveText(frame);
    EXPECT_EQ(log.Responses.size(), 1) << row.Name;
  }

  // A frame that stops half-way is ended by Abort with a message.
  log.Errors.clear();
  recv.ReceiveText(frame.left(5));
  // Abort returns true only if a frame was open, so the second call has nothing to end and reports
  // no further error.
  EXPECT_TRUE(recv.Abort());
  EXPECT_EQ(log.Errors.size(), 1);
  EXPECT_FALSE(recv.Abort());
}

TEST(CardRWReceiver, FieldsOfShortAndUnknownAnswers) {
  struct Row {
    const char* Name;
    // The bytes after STX, which the loop adds. The literals are split after the command because a
    // hex escape would otherwise take in the digits that follow it.
    QByteArray Bytes;
    int Card, Result, Exec;
    uint8_t Command;
  } rows[] = {
      {"empty", {}, 0, 0, 0, 0},
      {"command only", QByteArray::fromHex("0933"), 0, 0, 0, 0x33},
      {"unknown digits", QByteArray("\x09\x33" "979", 5), 0, 0, 0, 0x33},
      {"card left, jam, running", QByteArray("\x09\x33" "433", 5), 3, 4, 3, 0x33},
      {"printer error, waiting", QByteArray("\x09\x7c" "054", 5), 1, 5, 4, 0x7c},
      {"wrong operation, not possible", QByteArray("\x09\x80" "082", 5), 1, 6, 2, 0x80},
      {"card in, read failed", QByteArray("\x09\x33" "110", 5), 2, 2, 1, 0x33},
      {"write failed", QByteArray("\x09\x53" "020", 5), 1, 3, 1, 0x53},
  };
  for (const Row& row : rows) {
    TCardResponse r;
    // These answers stop before ETX and some before the status, so every accessor has to check the
    // length itself and give 0 or an empty text for what is not there.
    for (char c : QByteArray(1, char(CardCtl::STX)) + row.Bytes) r.Add(uint8_t(c));
    if (row.Bytes.isEmpty()) r.Clear();
    EXPECT_EQ(r.GetCommand(), row.Command) << row.Name;
    EXPECT_EQ(r.GetCardState(), row.Card) << row.Name;
    EXPECT_EQ(r.GetResult(), row.Result) << row.Name;
    EXPECT_EQ(r.GetExecState(), row.Exec) << row.Name;
    EXPECT_EQ(r.GetReadData(), QString()) << row.Name;
  }
  EXPECT_EQ(TCardRW::ResultText(128 + 2), U("読込みに失敗"));
  EXPECT_EQ(TCardRW::CommandName(0x99), U("不明"));

  TCardResponse clock;
  for (char c : CardRWFrame(CardCmd::GetClock, "000", "240131235958")) clock.Add(uint8_t(c));
  EXPECT_EQ(FormatDateTime(U("yyyy/mm/dd hh:nn:ss"), clock.GetClock()), U("2024/01/31 23:59:58"));
  EXPECT_EQ(clock.GetDescription(), U("時刻取得 (2024/01/31 23:59:58) : カードが入っていません / 正常終了 / 完了"));
  TCardResponse badClock;
  for (char c : CardRWFrame(CardCmd::GetClock, "000", "241331235958")) badClock.Add(uint8_t(c));
  // Month 13 is no date. GetClock answers 0 and does not throw, so a device with a wrong clock
  // cannot break the caller.
  EXPECT_EQ(badClock.GetClock(), 0.0);
  TCardResponse nines;  // a 9 and a 0 in each place of the digit pairs
  for (char c : CardRWFrame(CardCmd::GetClock, "000", "991030195950")) nines.Add(uint8_t(c));
  // The two-digit year is counted from 2000: 99 is 2099, not 1999.
  EXPECT_EQ(FormatDateTime(U("yyyy/mm/dd hh:nn:ss"), nines.GetClock()), U("2099/10/30 19:59:50"));
}

TEST(CardRWReceiver, SeededMutatedFramesNeverCrash) {
  // A fixed seed gives the same edits on every run, so a failure can be repeated.
  std::mt19937 random(4401);
  TCardRW rw;
  rw.ReadCommand();
  const QByteArray seeds[] = {
      CardRWFrame(CardCmd::Read, "100", "VSMRCARD012024/01/3100001000070000000123@"),
      CardRWFrame(CardCmd::GetClock, "000", "240131235958"),
      CardRWFrame(CardCmd::Print, "054", ""),
      rw.Buffer.Bytes(),
  };
  TCardRecv recv;
  int responses = 0;
  // Runs the decoders on every frame the receiver lets through. Their results are dropped, because
  // a damaged frame may decode to anything as long as nothing crashes.
  recv.OnResponse = [&](const TCardResponse& r) {
    ++responses;
    (void)r.GetDescription();
    (void)r.GetReadData();
    (void)r.GetClock();
    (void)ParseSerialCardRecord(r.GetReadData());
  };
  recv.OnFrameError = [](const QString&) {};
  TSjisChunkJoiner joiner;
  for (int round = 0; round < 3000; ++round) {
    QByteArray b = seeds[random() % 4];
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // 0 overwrites a byte, 1 inserts one and 2 removes up to four. Earlier removals can leave
      // the array empty; then only an insert is possible, and the position is 0 to avoid a
      // division by zero.
      const int kind = int(random() % 3);
      const qsizetype at = b.isEmpty() ? 0 : qsizetype(random() % b.size());
      if (kind == 0 && !b.isEmpty()) b[at] = char(random() % 256);
      else if (kind == 1) b.insert(at, char(random() % 256));
      else if (!b.isEmpty()) b.remove(at, 1 + qsizetype(random() % 4));
    }
    // Each frame arrives in two halves through the joiner, which may hold back a last byte that
    // looks like a lead byte until the next call.
    recv.ReceiveText(joiner.CompleteSjisChunk(b.left(b.size() / 2)));
    recv.ReceiveText(joiner.CompleteSjisChunk(b.mid(b.size() / 2)));
    // In the other rounds a half-received frame stays open, so the bytes of the next round run
    // into it.
    if (round % 7 == 0) recv.Abort();
  }
  // Order matters here. Abort ends an open frame, a byte the joiner still holds then goes in as
  // noise, and the untouched read answer after it must be taken whole, leaving the receiver idle.
  recv.Abort();
  recv.ReceiveText(joiner.Flush());
  recv.ReceiveText(seeds[0]);
  EXPECT_GT(responses, 0);
  EXPECT_FALSE(recv.Receiving);
}

TEST(CardRWTexts, ChunksRecordsAndLineEnds) {
  TSjisChunkJoiner joiner;
  const QByteArray tanaka = ToCp932(U("田中"));  // two double-byte characters
  // The third byte is the lead byte of the second character. It is held back and comes out with
  // its trail byte in the next chunk.
  EXPECT_EQ(joiner.CompleteSjisChunk(QByteArray("ab") + tanaka.left(3)), QByteArray("ab") + tanaka.left(2));
  EXPECT_TRUE(joiner.Pending());
  EXPECT_EQ(joiner.CompleteSjisChunk(tanaka.mid(3) + "c"), tanaka.mid(2) + "c");
  // A trail byte with the value of a lead byte is not taken for one.
  const QByteArray so = ToCp932(U("ソ"));  // 83 5C
  EXPECT_EQ(joiner.CompleteSjisChunk(ToCp932(U("表"))), ToCp932(U("表")));
  EXPECT_FALSE(joiner.Pending());
  // 88h is a possible BCC after an ETX, but it looks like a lead byte and is held. Without Flush
  // it would wait for more input and the frame would stay unfinished.
  EXPECT_EQ(joiner.CompleteSjisChunk(QByteArray("\x03\x88", 2)), QByteArray("\x03", 1));
  EXPECT_EQ(joiner.Flush(), QByteArray("\x88", 1));
  EXPECT_EQ(joiner.CompleteSjisChunk(so), so);

  EXPECT_EQ(CrLfToCr(QStringLiteral("a\r\nb\rc\n")), QStringLiteral("a\rb\rc\n"));

  const QString record = BuildSerialCardRecord(1, 7, 123, EncodeDate(2024, 1, 31));
  EXPECT_EQ(record.size(), 41);
  // After the 8-character tag come the version 01, the date, then 1, 7 and 123 padded to 5, 5 and
  // 10 digits, and the closing @: 8 + 2 + 10 + 5 + 5 + 10 + 1 = 41.
  EXPECT_EQ(record.mid(8), QStringLiteral("012024/01/3100001000070000000123@"));
  struct Row {
    const char* Name;
    QString Data;
    bool Valid;
    int Shop, Customer;
  } rows[] = {
      {"own record", record, true, 7, 123},
      {"trailing bytes after @", record + QStringLiteral("zz@"), true, 7, 123},
      {"other tag", QStringLiteral("OTHERTAG") + record.mid(8), false, 0, 0},
      {"other version", record.left(8) + QStringLiteral("02") + record.mid(10), false, 0, 0},
      {"short", record.left(9), false, 0, 0},
      {"tag and version 1 only", SerialCardVendorTag() + QStringLiteral("1"), false, 0, 0},
      {"tag and version, no fields", record.left(10), true, 0, 0},
      {"cut at an @ inside the shop field", record.left(25) + QStringLiteral("07@5"), true, 0, 0},
      {"cut at an @ ending the shop field", record.left(29) + QStringLiteral("@5"), true, 0, 0},
      {"empty", QString(), false, 0, 0},
  };
  // Valid depends only on the tag and the two version digits; fields that are missing read as 0.
  // The shop field starts at 25, so an @ after its first two digits leaves it incomplete, and 07
  // gives shop 0, not 7.
  for (const Row& row : rows) {
    const TSerialCardRecord r = ParseSerialCardRecord(row.Data);
    EXPECT_EQ(r.Valid, row.Valid) << row.Name;
    EXPECT_EQ(r.ShopID, row.Shop) << row.Name;
    EXPECT_EQ(r.CustomerID, row.Customer) << row.Name;
  }
}

}  // namespace
}  // namespace vesmar::test
