/*
 * Sends messages through the local channel between a monitor and the main program and checks what
 * the receiver makes of them. Both sides derive the channel from a folder path, so the fixture's
 * temporary folder gives each test its own. A send runs on a worker thread while the test thread
 * keeps the event loop turning; the receiver answers there and reports through signals, which
 * spies record for the checks.
 */
#include "platform/sys/CopyDataChannel.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <future>

using namespace vesmar::test;

namespace {

// The sender blocks until the receiver answers, so it runs on a thread of its own while the
// test's event loop serves the receiver.
template <class F>
auto OnWorker(F f) {
  // The async policy is needed: a deferred call would not start by itself, and the loop in Await
  // would wait for it without end.
  return std::async(std::launch::async, std::move(f));
}

// Looks at the future without blocking and runs the event loop between looks. Calling get() at
// once would stop the loop, and receiver and sender would then wait for each other. The result can
// be fetched once only.
template <class T>
T Await(std::future<T>& future) {
  while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) QTest::qWait(10);
  return future.get();
}

class CopyDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QString error;
    ASSERT_TRUE(Receiver.Listen(Folder.Path(), &error)) << error.toStdString();
  }
  // Declared before the receiver, so the folder is removed after the receiver is gone.
  TempFolder Folder;
  TCopyDataReceiver Receiver;
};

TEST_F(CopyDataTest, OnlyCallerNumbersReachTheHandOff) {
  QSignalSpy numbers(&Receiver, &TCopyDataReceiver::CallerNumberReceived);
  QSignalSpy refused(&Receiver, &TCopyDataReceiver::CopyDataRefused);
  struct Row {
    const char* Name;
    uint32_t DwData;
    uint64_t Sender;
    QByteArray Data;
  };
  // Only kind 0x8042 carries a caller number, and the number ends at the first zero byte: of the
  // 20 bytes in the third row, the 11 digits count and "trailing" is dropped. The explicit lengths
  // keep the zero bytes in the data.
  const Row rows[] = {
      {"number from monitor 1", 0x8042, 1001, QByteArray("0312345678\0", 11)},
      {"other kind", 0x8041, 1001, QByteArray("0399999999\0", 11)},
      {"number from monitor 2", 0x8042, 2002, QByteArray("09011112222\0trailing", 20)},
      {"zero kind", 0, 2002, QByteArray()},
  };
  for (const Row& r : rows) {
    const QString dir = Folder.Path();
    auto sent = OnWorker([=] {
      // Starts at 99 so that a 0 afterwards must come from the answer. The refused kinds are
      // answered with 0 as well, so a sender cannot tell them from accepted ones.
      uint32_t result = 99;
      return SendCopyData(dir, r.DwData, r.Sender, r.Data, 5000, &result) && result == 0;
    });
    EXPECT_TRUE(Await(sent)) << r.Name;
  }
  ASSERT_EQ(numbers.count(), 2);
  // The signal carries the sender as decimal text first, then the number.
  EXPECT_EQ(numbers[0], (QList<QVariant>{QStringLiteral("1001"), QStringLiteral("0312345678")}));
  EXPECT_EQ(numbers[1], (QList<QVariant>{QStringLiteral("2002"), QStringLiteral("09011112222")}));
  ASSERT_EQ(refused.count(), 2);
  EXPECT_EQ(refused[0].first().toUInt(), 0x8041u);
  // The kind is shown in decimal: 0x8041 is 32833.
  EXPECT_EQ(CopyDataRefusedText(0x8041), QStringLiteral("Received:32833"));
  EXPECT_EQ(refused[1].first().toUInt(), 0u);

  // The monitor's own sender routine.
  const QString dir = Folder.Path();
  auto sent = OnWorker([=] { return SendCallerNumber(dir, 7, QStringLiteral("0451234567")); });
  EXPECT_TRUE(Await(sent));
  ASSERT_EQ(numbers.count(), 3);
  EXPECT_EQ(numbers[2][1].toString(), QStringLiteral("0451234567"));
}

TEST_F(CopyDataTest, BrokenFramesEndTheConnectionOnly) {
  QSignalSpy bad(&Receiver, &TCopyDataReceiver::BadMessage);
  QSignalSpy numbers(&Receiver, &TCopyDataReceiver::CallerNumberReceived);
  struct Row {
    const char* Name;
    QByteArray Bytes;
  };
  QByteArray tooLong("VCDM\x42\x80\0\0\1\0\0\0\0\0\0\0\xff\xff\0\0", 20);
  // Both rows are 20 bytes long. The second begins with the right mark, so it is turned down for
  // its length and not for its start.
  const Row rows[] = {
      {"wrong mark", QByteArray("HELLO WORLD, 20 byte")},
      {"length over the limit", tooLong},
  };
  const QString name = Receiver.ServerName();
  for (const Row& r : rows) {
    const QByteArray bytes = r.Bytes;
    auto closed = OnWorker([=] {
      // The socket is created inside the worker because a Qt socket belongs to the thread that
      // makes it.
      QLocalSocket s;
      s.connectToServer(name);
      if (!s.waitForConnected(5000)) return false;
      s.write(bytes);
      s.waitForBytesWritten(5000);
      // The receiver hangs up without an answer.
      return !s.waitForReadyRead(5000) && s.state() != QLocalSocket::ConnectedState;
    });
    EXPECT_TRUE(Await(closed)) << r.Name;
  }
  EXPECT_EQ(bad.count(), 2);
  EXPECT_EQ(numbers.count(), 0);
  const QString dir = Folder.Path();
  auto sent = OnWorker([=] { return SendCallerNumber(dir, 1, QStringLiteral("0120")); });
  EXPECT_TRUE(Await(sent)) << "the receiver still listens";
}

TEST_F(CopyDataTest, ChannelIsTheOwnersAndTheInstallations) {
  // The socket file is the owner's only.
  QLocalServer probe;
  // On Unix a local server given a plain name puts its socket file in the temporary folder.
  const QString path = QFileInfo(QDir::tempPath() + u'/' + Receiver.ServerName()).absoluteFilePath();
  const QFileInfo info(path);
  ASSERT_TRUE(info.exists()) << path.toStdString();
  const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  // Group and others must hold no permission at all, whatever the owner has.
  EXPECT_EQ(info.permissions() & others, QFileDevice::Permissions());

  // A running receiver keeps its name; another installation folder has its own channel.
  TCopyDataReceiver second;
  QString error;
  // The refusal must leave the first receiver working and this object usable: the same object
  // listens for another folder a few lines below.
  EXPECT_FALSE(second.Listen(Folder.Path(), &error));
  EXPECT_FALSE(error.isEmpty());
  TempFolder other;
  EXPECT_TRUE(second.Listen(other.Path(), &error)) << error.toStdString();
  EXPECT_NE(second.ServerName(), Receiver.ServerName());

  // A socket file left behind by a receiver that ended is taken over.
  Receiver.Close();
  TCopyDataReceiver again;
  EXPECT_TRUE(again.Listen(Folder.Path(), &error)) << error.toStdString();
}

}  // namespace
