// Both adapter protocols through the monitor window, the pty playing the adapter and a
// copy-data receiver playing the main program; then a seeded run of random and mutated
// frames through both parsers.

#include "callerid/CallerIdMonitorFixture.h"
#include "callerid/NumberDisplayProtocol.h"
#include "platform/rtl/TextLiterals.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <random>

namespace {

using vesmar::test::CallerIdMonitor;
using vesmar::test::CallerIdReceiverThread;
using vesmar::test::WaitUntil;

// Wraps a body in the STX and ETX bytes that frame a type 1 message.
QByteArray ProtoTestStx(const QByteArray& body) { return '\x02' + body + '\x03'; }

// One piece of adapter output, sent in a single write. Splitting a frame over two steps makes the
// monitor put it together from its buffer.
struct ProtoStep {
  QByteArray Bytes;
  qint64 TickAfter = 0;  // the clock moves on by this much after the step
};

// One case, run in a monitor of its own with the given adapter and action. Reply, HandedOn and Log
// are compared exactly, so leaving one empty claims that nothing is sent, handed on or logged.
struct ProtoRow {
  const char* Name;
  int Adapter;
  int Action;
  QList<ProtoStep> Steps;
  QByteArray Reply;        // what the adapter gets back
  QStringList HandedOn;    // what the main program gets (action 1)
  QString Label;           // the window's label afterwards (empty: not checked)
  QStringList Log;         // the log lines after the time stamp
};

// The condition is never true, so the wait lasts the full time. It gives the reads time to happen,
// and gives unwanted output time to show up.
void ProtoTestPump(int ms) { WaitUntil([] { return false; }, ms); }

TEST(AdapterProtocolPty, CasesAsTheAdapterSendsThem) {
  const QByteArray digits28 = QByteArrayLiteral("123456789012345678901234567");  // + ETX = 28
  // 9 + 10 + 9 = 28 characters, 29 with the ETX, which is the shortest payload accepted; the 27
  // digits above make 28 and are refused. The number expected from it leaves out the nine leading
  // zeros.
  const QByteArray payload29 = QByteArrayLiteral("000000000") + QByteArrayLiteral("0312345678") + QByteArrayLiteral("ABCDEFGHI");
  // The waits of 2999 and 3001 sit on either side of the 3000 ms limit: after the first the second
  // number is neither handed on nor logged, after the second it is both. In the split type 1 row
  // the literal is broken after \x02 so that the escape does not swallow the zeros behind it.
  const QList<ProtoRow> rows = {
      {"type 0 frame split over two reads", 0, 0,
       {{"[FSKSTART]\r[CID:0312345678::00", 0}, {"09]\r[FSKEND]\r", 0}},
       {}, {}, QStringLiteral("0312345678"), {U("電話着信 0312345678")}},
      {"type 0 flag e logs an error", 0, 1,
       {{"[FSKSTART]\r[CID:0312345678:e:0009]\r[FSKEND]\r", 0}},
       {}, {}, {}, {U("エラー 電話番号受信エラー:0312345678[CID:0312345678:e:0009]")}},
      {"type 0 number handed to the main program", 0, 1,
       {{"[FSKSTART]\r\n[CID:09011112222::0009]\r\n[FSKEND]", 0}},
       {}, {QStringLiteral("09011112222")}, {}, {U("電話着信 09011112222")}},
      {"type 0 two numbers within 3000 ms", 0, 1,
       {{"[FSKSTART]\r[CID:0311111111::0009]\r[FSKEND]\r", 2999}, {"[FSKSTART]\r[CID:0322222222::0009]\r[FSKEND]\r", 0}},
       {}, {QStringLiteral("0311111111")}, {}, {U("電話着信 0311111111")}},
      {"type 0 next frame's start kept", 0, 1,
       {{"[FSKSTART]\r[CID:0311111111::0009]\r[FSKEND]\r[FSKSTART]\r[CID:0333", 3001}, {"333333::0009]\r[FSKEND]\r", 0}},
       {}, {QStringLiteral("0311111111"), QStringLiteral("0333333333")}, {},
       {U("電話着信 0311111111"), U("電話着信 0333333333")}},
      {"withheld number shown here", 0, 0, {{"[FSKSTART]\r[CID:P::0009]\r[FSKEND]\r", 0}},
       {}, {}, U("非通知"), {U("電話着信 P")}},
      {"withheld number sent unchanged", 0, 1, {{"[FSKSTART]\r[CID:P::0009]\r[FSKEND]\r", 0}},
       {}, {QStringLiteral("P")}, {}, {U("電話着信 P")}},
      {"type 1 payload of 28 gets NAK", 1, 1, {{ProtoTestStx(digits28), 0}}, QByteArray(1, '\x15'), {}, {}, {}},
      {"type 1 payload of 29 gets ACK and the number", 1, 1, {{ProtoTestStx(payload29), 0}},
       QByteArray(1, '\x06'), {QStringLiteral("0312345678")}, {}, {U("電話着信 0312345678")}},
      {"type 1 frame over two reads", 1, 0, {{"\x02" "0000000000312", 0}, {"345678ABCDEFGHI\x03", 0}},
       QByteArray(1, '\x06'), {}, QStringLiteral("0312345678"), {U("電話着信 0312345678")}},
      {"type 1 ignores a type 0 frame", 1, 0, {{"[FSKSTART]\r[CID:0312345678::0009]\r[FSKEND]\r", 0}},
       {}, {}, U("待機中..."), {}},
  };
  for (const ProtoRow& row : rows) {
    SCOPED_TRACE(row.Name);
    CallerIdMonitor m([&](TIniFile& ini) {
      ini.WriteInteger(QStringLiteral("NumberDisplay"), QStringLiteral("AdapterType"), row.Adapter);
      ini.WriteInteger(QStringLiteral("NumberDisplay"), QStringLiteral("ActionType"), row.Action);
    });
    ASSERT_TRUE(m.Pty->Ready());
    // The receiver listens before the monitor is made, so that even the first number finds it
    // ready.
    CallerIdReceiverThread receiver(m.Tmp.Path());
    ASSERT_TRUE(receiver.StartListening());
    m.Create();
    ASSERT_TRUE(m.Form->CommX1->Active()) << m.Form->LastPortError().toStdString();
    for (const ProtoStep& step : row.Steps) {
      // The pause lets a step be read before the next is sent, which keeps split frames split. The
      // clock moves only after that, so a number is timed by the clock as it stood when it was
      // sent.
      m.Pty->Send(step.Bytes);
      ProtoTestPump(150);
      m.Tick += step.TickAfter;
    }
    // These waits end as soon as enough has arrived. The exact comparisons come after a further
    // pause, so that a surplus number or log line is caught too.
    EXPECT_TRUE(WaitUntil([&] { return receiver.Numbers().size() >= row.HandedOn.size(); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return m.LogLines().size() >= row.Log.size(); }, 5000));
    // Asking for one byte more than expected makes a surplus reply visible. With no reply
    // expected, the read listens for 200 ms and must come back empty.
    const QByteArray reply = m.Pty->Receive(row.Reply.size() + 1, row.Reply.isEmpty() ? 200 : 1000);
    ProtoTestPump(100);
    EXPECT_EQ(reply, row.Reply);
    EXPECT_EQ(receiver.Numbers(), row.HandedOn);
    EXPECT_EQ(m.LogLines(), row.Log);
    if (!row.Label.isEmpty()) {
      EXPECT_EQ(m.Form->LabelTelNo->text(), row.Label);
    }
  }
}

TEST(AdapterProtocolPty, SimulatedCallTakesTheTypeZeroPathOnly) {
  CallerIdMonitor m([](TIniFile& ini) {
    ini.WriteInteger(QStringLiteral("NumberDisplay"), QStringLiteral("ActionType"), 0);
    // Under type 1 the simulated frame has no ETX to end on, so it stays in the buffer unread and
    // nothing is logged.
    ini.WriteInteger(QStringLiteral("NumberDisplay"), QStringLiteral("AdapterType"), 1);
  });
  m.Create();
  m.Form->SimulateCall(QStringLiteral("09012345678"));
  EXPECT_EQ(m.Form->ReceiveBuffer(), SimulatedFskFrame(QStringLiteral("09012345678")));
  EXPECT_TRUE(m.LogLines().isEmpty());
  // The type is switched on the live settings while the first frame still lies in the buffer.
  // After the second call the buffer must be empty and the log must hold one line, not two.
  m.Form->Config().AdapterType = 0;
  m.Form->SimulateCall(QStringLiteral("09012345678"));
  EXPECT_TRUE(m.Form->ReceiveBuffer().isEmpty());
  EXPECT_EQ(m.LogLines(), QStringList{U("電話着信 09012345678")});
}

// ---- the parsers alone ----

class ProtoTestSink : public INumberDisplaySink {
 public:
  // The sink records what the parsers report and does nothing else. There is no clock in it, so
  // the 3000 ms rule does not apply and two numbers close together are both kept.
  void HandleNumber(const QString& number) override { Numbers.append(number); }
  void WriteLog(const QString& text) override { Logs.append(text); }
  void SendAdapterByte(uint8_t value) override { Replies.append(static_cast<char>(value)); }
  QStringList Numbers;
  QStringList Logs;
  QByteArray Replies;
};

TEST(AdapterProtocolParse, EdgeCasesOfBothFrames) {
  ProtoTestSink sink;
  QByteArray buffer = "[FSKSTART]\r[CID:0311111111::0009]\r[CID:0322222222::0009]\r";
  // Without the end marker the call returns false and must leave the buffer as it is, since the
  // marker added next completes the same frame.
  EXPECT_FALSE(ParseFskFrame(buffer, sink));  // waits for the end marker
  buffer += "[FSKEND]";
  EXPECT_TRUE(ParseFskFrame(buffer, sink));
  EXPECT_EQ(sink.Numbers, (QStringList{QStringLiteral("0311111111"), QStringLiteral("0322222222")}));
  EXPECT_TRUE(buffer.isEmpty());
  // three fields or fewer: skipped
  buffer = "[FSKSTART]\r[CID:031:]\r[FSKEND]";
  sink.Numbers.clear();
  ParseFskFrame(buffer, sink);
  EXPECT_TRUE(sink.Numbers.isEmpty());
  // type 1: ETX before STX gives an empty payload (NAK) and keeps the frame that follows
  buffer = QByteArray("\x03") + ProtoTestStx(QByteArray(9, '9') + "0312345678" + QByteArray(10, 'x'));
  ParseAdapterFrames(1, buffer, sink);
  EXPECT_EQ(sink.Replies, QByteArray("\x15\x06"));
  EXPECT_EQ(sink.Numbers.last(), QStringLiteral("0312345678"));
  // fewer than 10 digits in a long payload: an empty number, still handed on
  buffer = ProtoTestStx(QByteArray(40, 'x') + "12345");
  sink.Numbers.clear();
  ParseStxFrame(buffer, sink);
  EXPECT_EQ(sink.Numbers, QStringList{QString()});
}

TEST(AdapterProtocolParse, NoiseWithoutFramesIsCappedAndLoggedOnce) {
  ProtoTestSink sink;
  QByteArray buffer;
  // A buffer filled exactly to the limit is still accepted in silence; the ten bytes after it go
  // over and cause the one log entry.
  AppendReceived(buffer, QByteArray(MaxReceiveBuffer, 'n'), sink);
  EXPECT_TRUE(sink.Logs.isEmpty());
  AppendReceived(buffer, QByteArray(10, 'n'), sink);
  EXPECT_EQ(sink.Logs.size(), 1);
  EXPECT_TRUE(sink.Logs.first().startsWith(U("エラー ")));
  EXPECT_LE(buffer.size(), MaxReceiveBuffer);
}

TEST(AdapterProtocolParse, SeededRandomAndMutatedFrames) {
  // The fixed seed makes a failing round repeatable. The remainder is used because mt19937's
  // output is laid down by the standard, while that of the library's distributions is not. pick(n)
  // gives 0 to n - 1 and needs n above 0.
  std::mt19937 random(20261215);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // The seeds include the awkward forms: line feeds, an error flag, a quoted number with a colon
  // inside, and a type 1 payload too short to accept.
  const QList<QByteArray> seeds = {
      SimulatedFskFrame(QStringLiteral("0312345678")),
      QByteArray("[FSKSTART]\r\n[CID:09011112222:e:0009]\r\n[FSKEND]\r\n"),
      QByteArray("[FSKSTART]\r[CID:\"03:12\":x:y:z]\r[FSKEND]"),
      ProtoTestStx(QByteArray(9, '1') + "0312345678" + QByteArray(10, 'a')),
      ProtoTestStx(QByteArray(5, '2')),
  };
  for (int adapter = 0; adapter < 2; ++adapter) {
    ProtoTestSink sink;
    // The buffer is kept across the rounds, so each chunk meets whatever the earlier ones left
    // behind, as on a real line.
    QByteArray buffer;
    for (int round = 0; round < 4000; ++round) {
      QByteArray chunk;
      switch (pick(4)) {
        case 0: {  // random bytes
          chunk.resize(pick(300));
          for (char& c : chunk) c = static_cast<char>(pick(256));
          break;
        }
        case 1: {  // a frame with flipped, dropped and inserted bytes
          chunk = seeds.at(pick(seeds.size()));
          // Up to four edits are made, and none in one case out of five, which leaves some frames
          // intact. The loop stops on an empty chunk because pick(0) would divide by zero.
          for (int k = pick(5); k > 0 && !chunk.isEmpty(); --k) {
            const int at = pick(static_cast<int>(chunk.size()));
            switch (pick(3)) {
              // Shifting 1 by 0 to 7 flips exactly one bit of the byte.
              case 0: chunk[at] = static_cast<char>(chunk[at] ^ (1 << pick(8))); break;
              case 1: chunk.remove(at, 1); break;
              default: chunk.insert(at, static_cast<char>(pick(256))); break;
            }
          }
          break;
        }
        case 2: chunk = seeds.at(pick(seeds.size())).left(pick(40)); break;  // a cut frame
        default: chunk = QByteArray(pick(20000), static_cast<char>(pick(256))); break;  // an over-long run
      }
      AppendReceived(buffer, chunk, sink);
      ParseAdapterFrames(adapter, buffer, sink);
      // The limit is checked in every round, so a failure names the round in which the buffer
      // first grew too large.
      ASSERT_LE(buffer.size(), MaxReceiveBuffer) << "round " << round;
    }
    EXPECT_FALSE(sink.Numbers.isEmpty()) << "adapter " << adapter << ": the intact frames give numbers";
    for (const QString& number : sink.Numbers) {
      // Type 1 numbers are made of digits alone, or empty. Type 0 passes the field on as text, as
      // with the withheld mark P, so only its length is checked.
      if (adapter == 1) {
        for (QChar c : number) ASSERT_TRUE(c.isDigit()) << number.toStdString();
      }
      ASSERT_LE(number.size(), MaxReceiveBuffer);
    }
  }
}

}  // namespace
