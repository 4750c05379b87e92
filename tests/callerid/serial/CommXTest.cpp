// The serial component on a socat pty pair: open and close, blocks of writes, receive
// events on the main thread, the setting errors.

#include "callerid/CommX.h"
#include "callerid/CallerIdPty.h"
#include "platform/rtl/TextLiterals.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <termios.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

using vesmar::test::CallerIdPtyPair;
using vesmar::test::TempFolder;
using vesmar::test::WaitUntil;

// Gives each test a new pty pair and a closed port set to its near end. Members are destroyed in
// reverse order: the port goes first, then the pair, then the folder the pair was made in.
class CommXPort : public ::testing::Test {
 protected:
  void SetUp() override {
    Pty = std::make_unique<CallerIdPtyPair>(Tmp.Path());
    ASSERT_TRUE(Pty->Ready()) << "socat made no pty pair";
    Comm.SetDevicePath(Pty->Device);
    // The component starts with RTS/CTS flow control. It is switched off here so that writing does
    // not depend on modem lines.
    Comm.SetFlowCtrl(cfcNone);
  }
  TempFolder Tmp;
  std::unique_ptr<CallerIdPtyPair> Pty;
  TCommX Comm;
};

// Runs the action and returns the text of the ECommError it raised, or an empty string if none
// was. Other exceptions pass through and fail the test.
QString CommXMessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ECommError& e) {
    return e.Message();
  }
  return QString();
}

TEST_F(CommXPort, OpenTwiceRaisesAndCloseTwiceIsHarmless) {
  Comm.Open();
  EXPECT_TRUE(Comm.Active());
  EXPECT_GE(Comm.Handle(), 0);
  // The refused second Open must not disturb the first, hence the check that the port is still
  // active.
  EXPECT_EQ(CommXMessageOf([&] { Comm.Open(); }), U("ポートは、すでにオープンされています"));
  EXPECT_TRUE(Comm.Active());
  Comm.Close();
  EXPECT_FALSE(Comm.Active());
  EXPECT_EQ(Comm.Handle(), -1);
  Comm.Close();
  EXPECT_FALSE(Comm.Active());
  // On a closed port, writing data gives false and reading gives -1; neither raises.
  EXPECT_FALSE(Comm.Write("x", 1));
  char c;
  EXPECT_EQ(Comm.Read(&c, 1), -1);
  // and it opens again
  Comm.Open();
  EXPECT_TRUE(Comm.Active());
}

TEST_F(CommXPort, WritesInBlocksOfBufLenTransInOrder) {
  Comm.SetBufLenTrans(2048);
  Comm.Open();
  QList<int> blocks;
  Comm.OnBlockQueued = [&](int size) { blocks.append(size); };
  QByteArray data(5000, '\0');
  // i * 7 alone repeats every 256 bytes, so blocks swapped on the way would look the same. Adding
  // i / 256 makes them differ: byte 0 is 0 and byte 2048 is 8.
  for (int i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  ASSERT_TRUE(Comm.Write(data));
  // 5000 = 2048 + 2048 + 904, so the last block carries just the rest.
  EXPECT_EQ(blocks, (QList<int>{2048, 2048, 904}));
  EXPECT_EQ(Pty->Receive(5000), data);
  EXPECT_TRUE(Comm.Write(nullptr, 0));
  EXPECT_TRUE(Comm.SendByte(0x06));
  EXPECT_EQ(Pty->Receive(1), QByteArray(1, '\x06'));
  // an exact multiple of the block size makes no empty block at the end
  blocks.clear();
  ASSERT_TRUE(Comm.Write(QByteArray(4096, 'm')));
  EXPECT_EQ(blocks, (QList<int>{2048, 2048}));
  EXPECT_EQ(Pty->Receive(4096), QByteArray(4096, 'm'));
  // nothing to write is done at once, open or not
  Comm.Close();
  // Zero bytes count as written even on a closed port, while the single byte after it is refused.
  EXPECT_TRUE(Comm.Write(nullptr, 0));
  EXPECT_FALSE(Comm.Write("y", 1));
}

TEST_F(CommXPort, AWriterWaitsWhileThirtyTwoBlocksAreQueued) {
  Comm.SetBufLenTrans(2048);
  Comm.Open();
  // The far end reads nothing for a while, so the device fills and the queue with it.
  std::atomic<bool> reading{false};
  std::atomic<qsizetype> received{0};
  std::thread reader([&] {
    QThread::msleep(800);
    reading = true;
    char buf[4096];
    // 2048 * 160 is 327680 bytes. The thread ends only when all have arrived, so this total has to
    // match the size of the write below.
    while (received < 2048 * 160) {
      const ssize_t n = ::read(Pty->Far, buf, sizeof buf);
      if (n > 0) received += n;
      else QThread::msleep(1);
    }
  });
  int most = 0;
  // The queue length is sampled as each block goes in, which is when it can reach its peak.
  Comm.OnBlockQueued = [&](int) { most = std::max(most, Comm.QueuedBlocks()); };
  ASSERT_TRUE(Comm.Write(QByteArray(2048 * 160, 'q')));
  reader.join();
  EXPECT_TRUE(reading);
  // Exactly 32 shows two things: the queue did fill up, and the writer then waited instead of
  // adding a 33rd block.
  EXPECT_EQ(most, 32);
}

TEST_F(CommXPort, ABlockTheDeviceTakesNoneOfWithinTheTimeOutIsGivenUp) {
  Comm.SetTimeOutTrans(100);
  Comm.Open();
  // The far end reads nothing: what the device holds goes, the rest waits 100 ms a block.
  ASSERT_TRUE(Comm.Write(QByteArray(2048 * 24, 't')));
  EXPECT_TRUE(WaitUntil([&] { return Comm.QueuedBlocks() == 0; }, 8000)) << Comm.QueuedBlocks();
}

TEST_F(CommXPort, AfterTheFarEndHungUpTheBlocksAreDropped) {
  Comm.Open();
  // Destroying the pair takes the far end away while the port is open. Write still returns true,
  // because that means the blocks were queued, not that they were delivered.
  Pty.reset();
  ASSERT_TRUE(Comm.Write(QByteArray(2048 * 3, 'h')));
  EXPECT_TRUE(WaitUntil([&] { return Comm.QueuedBlocks() == 0; }, 3000)) << Comm.QueuedBlocks();
  Comm.Close();
  EXPECT_FALSE(Comm.Active());
}

TEST_F(CommXPort, ManyBlocksWaitForRoomAndCloseLeavesNoWriter) {
  Comm.SetBufLenTrans(64);
  Comm.Open();
  // 100 blocks of 64 bytes are three times what the queue holds, so Write has to wait for room
  // several times before it returns.
  QByteArray data(64 * 100, 'a');  // beyond the 32 queued blocks
  ASSERT_TRUE(Comm.Write(data));
  EXPECT_LE(Comm.QueuedBlocks(), 32);
  EXPECT_EQ(Pty->Receive(data.size()).size(), data.size());
  // Closing with blocks still queued ends the send thread before the device closes.
  ASSERT_TRUE(Comm.Write(QByteArray(64 * 20, 'b')));
  Comm.Close();
  EXPECT_EQ(Comm.QueuedBlocks(), 0);
}

TEST_F(CommXPort, FarEndBytesRaiseOnReceiveOnTheMainThread) {
  Comm.Open();
  QByteArray got;
  bool onMain = true;
  int events = 0;
  Comm.OnReceive = [&](TCustomCommX* sender, int size) {
    ++events;
    // Once an event has come on another thread the flag stays false, so a later good one cannot
    // hide it.
    onMain = onMain && QThread::currentThread() == QCoreApplication::instance()->thread();
    EXPECT_EQ(sender, &Comm);
    EXPECT_GT(size, 0);
    QByteArray block(size, '\0');
    const int n = sender->Read(block.data(), size);
    got.append(block.left(n));
  };
  Pty->Send(QByteArrayLiteral("[FSKSTART]\r"));
  // The 11 bytes may arrive in one event or in several, so the wait is for the total and not for a
  // number of events.
  ASSERT_TRUE(WaitUntil([&] { return got.size() >= 11; }, 5000));
  EXPECT_EQ(got, QByteArrayLiteral("[FSKSTART]\r"));
  EXPECT_GE(events, 1);
  EXPECT_TRUE(onMain);
  // The handler refers to local variables, while the port belongs to the fixture and lives on
  // after the test body; closing it here ends the events first.
  Comm.Close();
}

TEST_F(CommXPort, SettingErrorsLeaveThePortClosed) {
  struct Row {
    const char* name;
    std::function<void(TCommX&)> set;
    const char* message;
  };
  const Row rows[] = {
      {"missing device", [](TCommX& c) { c.SetDevicePath(QStringLiteral("/nonexistent/tty")); },
       "ポートをオープンできませんでした"},
      {"1.5 stop bits", [](TCommX& c) { c.SetStopBit(csb1p5); }, "通信ストップビット数の設定でエラーが発生しました"},
      {"no buffer", [](TCommX& c) { c.SetBufLenTrans(0); }, "通信用ポートのバッファを準備できませんでした"},
      {"no receive buffer", [](TCommX& c) { c.SetBufLenReceive(0); }, "通信用ポートのバッファを準備できませんでした"},
  };
  for (const Row& row : rows) {
    TCommX comm;
    comm.SetDevicePath(Pty->Device);
    comm.SetFlowCtrl(cfcNone);
    // The row's setting is applied after the valid ones, so it is the single thing wrong when Open
    // is called.
    row.set(comm);
    EXPECT_EQ(CommXMessageOf([&] { comm.Open(); }), U(row.message)) << row.name;
    EXPECT_FALSE(comm.Active()) << row.name;
  }
  // The bit rate is checked when it is set, even on a closed port, and a refused value leaves the
  // old 9600 in place. The settings in the table above are reported by Open instead.
  EXPECT_EQ(CommXMessageOf([&] { Comm.SetBitRate(9); }), U("通信速度の設定でエラーが発生しました"));
  EXPECT_EQ(Comm.BitRate(), 9600);
}

TEST_F(CommXPort, TheBitRateAndCharacterSizeEdges) {
  const struct {
    int rate;
    int size;
    const char* message;  // nullptr: opens
  } rows[] = {
      {10, 8, nullptr},
      {9600, 5, nullptr},
      {9600, 4, "通信ビット数の設定でエラーが発生しました"},
      {9600, 9, "通信ビット数の設定でエラーが発生しました"},
  };
  for (const auto& row : rows) {
    TCommX comm;
    comm.SetDevicePath(Pty->Device);
    comm.SetFlowCtrl(cfcNone);
    comm.SetBitRate(row.rate);
    // A closed port takes any size without complaint: the call stands outside the message check,
    // so an exception here would fail the test. Sizes 4 and 9 are refused by Open.
    comm.SetCharSize(row.size);
    EXPECT_EQ(CommXMessageOf([&] { comm.Open(); }), row.message ? U(row.message) : QString())
        << row.rate << " " << row.size;
    EXPECT_EQ(comm.Active(), row.message == nullptr) << row.rate << " " << row.size;
    comm.Close();
  }
  // and on the open port
  Comm.Open();
  // On an open port a setting is applied at once, so a bad size raises from the setter itself.
  EXPECT_EQ(CommXMessageOf([&] { Comm.SetBitRate(10); }), QString());
  EXPECT_EQ(Comm.BitRate(), 10);
  EXPECT_EQ(CommXMessageOf([&] { Comm.SetCharSize(8); }), QString());
  EXPECT_EQ(CommXMessageOf([&] { Comm.SetCharSize(9); }), U("通信ビット数の設定でエラーが発生しました"));
}

TEST_F(CommXPort, FlowControlAndXonXoffCharactersReachTheDevice) {
  const struct {
    TCommFlowCtrls flow;
    bool rtsCts;
    bool xonXoff;
  } rows[] = {{cfcRtsCts, true, false}, {cfcXonXoff, false, true}, {cfcNone, false, false},
              {cfcDtrDsr, false, false}};
  for (const auto& row : rows) {
    TCommX comm;
    comm.SetDevicePath(Pty->Device);
    comm.SetFlowCtrl(row.flow);
    comm.SetXonChar(0x11);
    comm.SetXoffChar(0x13);
    comm.Open();
    // The settings are read back from the device itself, which shows what reached the driver and
    // not just what the component remembers.
    termios tio{};
    ASSERT_EQ(::tcgetattr(static_cast<int>(comm.Handle()), &tio), 0);
    EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, row.rtsCts) << int(row.flow);
    EXPECT_EQ((tio.c_iflag & IXON) != 0, row.xonXoff) << int(row.flow);
    // Changing the characters on an open port must reach the device straight away, whichever flow
    // control is chosen.
    comm.SetXonChar('A');
    comm.SetXoffChar('B');
    ASSERT_EQ(::tcgetattr(static_cast<int>(comm.Handle()), &tio), 0);
    EXPECT_EQ(tio.c_cc[VSTART], 'A');
    EXPECT_EQ(tio.c_cc[VSTOP], 'B');
    comm.Close();
  }
}

TEST_F(CommXPort, ModemLinesByFlowControl) {
  // What the port asks of DTR and RTS on opening, then around one write (the half-duplex
  // modes switch RTS for the batch), then on closing.
  const struct {
    TCommFlowCtrls flow;
    // A letter names the line, D for DTR and R for RTS, and the digit its new state. With RTS/CTS
    // the port does not set RTS itself, and with DTR/DSR it leaves DTR alone.
    const char* open;
    const char* write;
  } rows[] = {
      {cfcRtsCts, "D1", ""},       {cfcDtrDsr, "R1", ""},          {cfcXonXoff, "D1 R1", ""},
      {cfcHalfHigh, "D1 R0", "R1 R0"}, {cfcHalfLow, "D1 R1", "R0 R1"}, {cfcNone, "D1 R1", ""},
  };
  for (const auto& row : rows) {
    // The lines may be switched from the send thread during a write, so the list is guarded
    // wherever it is read, added to or cleared.
    std::mutex lock;
    QStringList lines;
    auto seen = [&] {
      std::lock_guard<std::mutex> hold(lock);
      return lines.join(u' ');
    };
    TCommX comm;
    comm.SetDevicePath(Pty->Device);
    comm.SetFlowCtrl(row.flow);
    // The handler has to be in place before Open, or the first line changes would be missed.
    comm.OnModemLine = [&](char line, bool on) {
      std::lock_guard<std::mutex> hold(lock);
      lines.append(QLatin1Char(line) + QString::number(on));
    };
    comm.Open();
    EXPECT_EQ(seen(), QString::fromLatin1(row.open)) << int(row.flow);
    {
      std::lock_guard<std::mutex> hold(lock);
      lines.clear();
    }
    ASSERT_TRUE(comm.SendByte('w'));
    EXPECT_EQ(Pty->Receive(1), QByteArrayLiteral("w"));
    const QString write = QString::fromLatin1(row.write);
    // The queue can be empty before the line is switched back, so the wait also asks for as much
    // text as expected. In mode cfcHalfHigh that is R1 before the byte and R0 after it.
    WaitUntil([&] { return seen().size() >= write.size() && comm.QueuedBlocks() == 0; }, 3000);
    WaitUntil([] { return false; }, 150);  // nothing more after the batch
    EXPECT_EQ(seen(), write) << int(row.flow);
    {
      std::lock_guard<std::mutex> hold(lock);
      lines.clear();
    }
    comm.Close();
    EXPECT_EQ(seen(), QStringLiteral("D0 R0")) << int(row.flow);
  }
}

TEST_F(CommXPort, DevicePathWhileOpenReopensOnTheNewDevice) {
  Comm.Open();
  TempFolder other;
  CallerIdPtyPair second(other.Path());
  ASSERT_TRUE(second.Ready());
  // Setting the path on an open port moves it to the new device without a call to Open. The bytes
  // arriving at the second pair prove that it really moved.
  Comm.SetDevicePath(second.Device);
  EXPECT_TRUE(Comm.Active());
  ASSERT_TRUE(Comm.Write(QByteArrayLiteral("xyz")));
  EXPECT_EQ(second.Receive(3), QByteArrayLiteral("xyz"));
  Comm.Close();
  Comm.SetPortNo(5);  // closed: only stored
  EXPECT_FALSE(Comm.Active());
  EXPECT_EQ(Comm.PortNo(), 5);
}

TEST(CommXNames, CharacterTimeAndDeviceNames) {
  const struct {
    int rate;
    int ms;
  } rows[] = {{38400, 1}, {9600, 2}, {1200, 9}, {300, 34}, {115200, 1}, {10, 1001}, {9, 1000}, {0, 1000}};
  // The results fit 10000 / rate in whole numbers plus 1: 9600 gives 1 + 1 = 2 and 300 gives 33 +
  // 1 = 34. Rates below 10 give a flat 1000, which also keeps 0 from being a divisor.
  for (const auto& row : rows) EXPECT_EQ(TCustomCommX::CharTimeOf(row.rate), row.ms) << row.rate;
  // Port numbers count from 1 and the system's device names from 0, so port 3 is ttyS2.
  EXPECT_EQ(TCustomCommX::PortDeviceName(1), QStringLiteral("/dev/ttyS0"));
  EXPECT_EQ(TCustomCommX::PortDeviceName(3), QStringLiteral("/dev/ttyS2"));
  TCommX comm;
  EXPECT_EQ(comm.BitRate(), 9600);
  EXPECT_EQ(comm.BufLenTrans(), 2048);
  EXPECT_EQ(comm.FlowCtrl(), cfcRtsCts);
  EXPECT_EQ(comm.DeviceName(), QStringLiteral("/dev/ttyS0"));
  // A device path, once set, takes the place of the name made from the port number.
  comm.SetDevicePath(QStringLiteral("/dev/ttyUSB0"));
  EXPECT_EQ(comm.DeviceName(), QStringLiteral("/dev/ttyUSB0"));
}

}  // namespace
