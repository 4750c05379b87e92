#include "platform/net/FtpClient.h"

#include "support/NetPeers.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using vesmar::test::TempFolder;
using vesmar::test::ReadBytes;
using vesmar::test::WriteBytes;
using vesmar::test::FtpPeer;
using vesmar::test::ClosedPort;

namespace {

// Members are built in this order and destroyed in reverse: the folder exists before the peer that
// serves it, and client and peer are gone before Tmp is destroyed.
struct FtpClientTestRig {
  TempFolder Tmp;
  QString Home = Tmp.File(QStringLiteral("home"));
  // Here for its side effect: it creates the folder before the constructor body hands Home to the
  // peer.
  bool Made = QDir().mkpath(Home);
  std::unique_ptr<FtpPeer> Peer;
  TFtpClient Client;
  QStringList Log;

  explicit FtpClientTestRig(const QString& permissions = QStringLiteral("elradfmwMT"), const QStringList& options = {}) {
    Peer = std::make_unique<FtpPeer>(Home, QStringLiteral("shop"), QStringLiteral("s3cret-pw"), permissions, options);
    Client.Account = {QStringLiteral("127.0.0.1"), Peer->Port(), QStringLiteral("shop"), QStringLiteral("s3cret-pw")};
    Client.OnProtocolLine = [this](const QString& line) { Log.append(line); };
  }
};

}  // namespace

TEST(FtpClientSession, ListsMakesFoldersAndStoresInActiveAndPassiveMode) {
  for (bool passive : {false, true}) {
    FtpClientTestRig rig;
    ASSERT_GT(rig.Peer->Port(), 0) << rig.Peer->Errors().constData();
    rig.Client.Account.Passive = passive;
    QDir(rig.Home).mkpath(QStringLiteral("Customers/Customer_5/shop_1"));
    const QString archive = rig.Tmp.File(QStringLiteral("VESMAR_DATA_1_20240105_120000_V2.Lzh"));
    WriteBytes(archive, QByteArray(100000, 'z'));
    qint64 lastDone = 0, lastTotal = 0;
    rig.Client.OnProgress = [&](qint64 done, qint64 total) {
      lastDone = done;
      lastTotal = total;
    };

    rig.Client.Connect();
    rig.Client.ChangeDir(QStringLiteral("Customers/Customer_5"));
    EXPECT_EQ(rig.Client.List(), QStringList{QStringLiteral("shop_1")}) << passive;
    rig.Client.MakeDir(QStringLiteral("Shop_2"));
    EXPECT_TRUE(rig.Client.List().contains(QStringLiteral("Shop_2")));
    rig.Client.ChangeDir(QStringLiteral("Shop_2"));
    rig.Client.Store(archive, QStringLiteral("VESMAR_DATA_1_20240105_120000_V2.Lzh"));
    // An absolute folder starts at the server's root (here the user's home).
    rig.Client.ChangeDir(QStringLiteral("/Customers"));
    EXPECT_EQ(rig.Client.List(), QStringList{QStringLiteral("Customer_5")});
    rig.Client.Quit();

    EXPECT_EQ(ReadBytes(rig.Home + QStringLiteral("/Customers/Customer_5/Shop_2/VESMAR_DATA_1_20240105_120000_V2.Lzh")),
              QByteArray(100000, 'z'))
        << passive;
    // The last progress call has to report the full size, 100000 of 100000, so a display fed by it
    // ends full.
    EXPECT_EQ(lastDone, 100000);
    EXPECT_EQ(lastTotal, 100000);
    const QString log = rig.Log.join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("USER shop"))) << log.toStdString();
    // One star per character: the nine-character password shows as nine stars, and the next check
    // makes sure that no clear copy is logged elsewhere.
    EXPECT_TRUE(log.contains(QStringLiteral("PASS *********"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("s3cret"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("MKD Shop_2"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("STOR VESMAR_DATA_1_20240105_120000_V2.Lzh"))) << log.toStdString();
    // In passive mode the client connects to a port the server names after EPSV; in active mode
    // EPRT tells the server where the client listens.
    EXPECT_TRUE(log.contains(passive ? QStringLiteral("EPSV") : QStringLiteral("EPRT"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("QUIT"))) << log.toStdString();
  }
}

TEST(FtpClientSession, RefusalsRaiseWithTheServersAnswer) {
  {  // wrong password
    FtpClientTestRig rig;
    rig.Client.Account.Password = QStringLiteral("wrong");
    try {
      rig.Client.Connect();
      FAIL() << "login with a wrong password succeeded";
    } catch (const ENetError& e) {
      // 530 is the FTP reply for a login that failed; the message has to carry the server's code.
      EXPECT_TRUE(e.Message().contains(QStringLiteral("530"))) << e.Message().toStdString();
    }
  }
  {  // a read-only account cannot store; a missing folder cannot be entered
    FtpClientTestRig rig(QStringLiteral("elr"));
    WriteBytes(rig.Tmp.File(QStringLiteral("a.lzh")), "x");
    rig.Client.Connect();
    EXPECT_THROW(rig.Client.Store(rig.Tmp.File(QStringLiteral("a.lzh")), QStringLiteral("a.lzh")), ENetError);
    EXPECT_THROW(rig.Client.ChangeDir(QStringLiteral("nowhere")), ENetError);
    EXPECT_THROW(rig.Client.MakeDir(QStringLiteral("Shop_1")), ENetError);
  }
  {  // nothing listening: no answer of a server to report, what to check instead
    const ClosedPort closed;
    TFtpClient client;
    client.Account = {QStringLiteral("127.0.0.1"), closed.Port(), QStringLiteral("u"), QStringLiteral("p")};
    try {
      client.Connect();
      ADD_FAILURE() << "connected to a closed port";
    } catch (const ENetError& e) {
      EXPECT_FALSE(e.Message().contains(QStringLiteral("サーバーの応答"))) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QStringLiteral("FTP サーバー 127.0.0.1 に接続できませんでした。通信設定のサーバー名とポート番号")))
          << e.Message().toStdString();
    }
  }
}

// A store cut off half-way says so in Japanese, in either mode, with libcurl's text kept
// for the error log only; the part the server kept is deleted when the server lets it.
TEST(FtpClientSession, AStoreCutHalfWaySaysSoAndDeletesWhatTheServerKept) {
  struct Row {
    bool Passive;
    const char* Permissions;
    const char* Peer;  // the line dropped, or the server refusing the rest (its storage full)
    // Follows from the permission letters: the set without d, f and m leaves the client unable to
    // remove the partial file, so it stays and the message has to warn about it.
    bool Deleted;
  } rows[] = {{false, "elradfmwMT", "cut=300000", true},
              {true, "elradfmwMT", "cut=300000", true},
              {false, "elrawMT", "cut=300000", false},
              {true, "elradfmwMT", "refuse=300000", true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Passive ? "passive" : "active");
    SCOPED_TRACE(r.Permissions);
    SCOPED_TRACE(r.Peer);
    FtpClientTestRig rig(QString::fromLatin1(r.Permissions), {QString::fromLatin1(r.Peer)});
    ASSERT_GT(rig.Peer->Port(), 0) << rig.Peer->Errors().constData();
    rig.Client.Account.Passive = r.Passive;
    const QString archive = rig.Tmp.File(QStringLiteral("VESMAR_DATA_1_20240105_120000_V2.Lzh"));
    // 4 MiB are 4194304 bytes, the total quoted in the message. That is well above the 300000 in
    // the peer's option, so the transfer breaks off with data still to send.
    WriteBytes(archive, QByteArray(4 * 1024 * 1024, 'z'));
    rig.Client.Connect();
    try {
      rig.Client.Store(archive, QStringLiteral("VESMAR_DATA_1_20240105_120000_V2.Lzh"));
      ADD_FAILURE() << "the cut store succeeded";
    } catch (const ENetError& e) {
      const QString m = e.Message();
      EXPECT_TRUE(m.contains(QStringLiteral("ファイル VESMAR_DATA_1_20240105_120000_V2.Lzh の送信が途中で切れました（4194304 バイトのうち")))
          << m.toStdString();
      EXPECT_TRUE(m.contains(r.Deleted ? QStringLiteral("サーバーに残った途中までのファイルは削除しました")
                                       : QStringLiteral("サーバーに途中までのファイルが残っていることがあります")))
          << m.toStdString();
      EXPECT_TRUE(m.contains(QStringLiteral("もう一度送信してください"))) << m.toStdString();
      // The text for the user must hold no library wording, and no claim that the connection
      // failed: Connect had succeeded and the break came later.
      for (const char* engine : {"inet_ntop", "curl", "接続できませんでした"})
        EXPECT_FALSE(m.contains(QString::fromUtf8(engine))) << m.toStdString();
      EXPECT_TRUE(e.Detail.contains(QStringLiteral("curl"))) << e.Detail.toStdString();
      EXPECT_FALSE(e.Detail.contains(QStringLiteral("inet_ntop"))) << e.Detail.toStdString();
    }
    // The message and the disk have to agree: the file is there exactly when the message did not
    // say it was deleted.
    EXPECT_EQ(QFileInfo::exists(rig.Home + QStringLiteral("/VESMAR_DATA_1_20240105_120000_V2.Lzh")), !r.Deleted);
    // Quit after a failed store must not raise; an exception here would end the test as failed.
    rig.Client.Quit();
  }
}

// A refusal after a data connection was set up in active mode reports the refusal, not
// libcurl's note about the listening socket of that connection.
TEST(FtpClientSession, ActiveModeErrorsAreTheFailuresOwn) {
  FtpClientTestRig rig(QStringLiteral("elr"));
  rig.Client.Account.Passive = false;
  WriteBytes(rig.Tmp.File(QStringLiteral("a.lzh")), "x");
  rig.Client.Connect();
  EXPECT_EQ(rig.Client.List(), QStringList{});  // a data connection in active mode works
  try {
    rig.Client.Store(rig.Tmp.File(QStringLiteral("a.lzh")), QStringLiteral("a.lzh"));
    ADD_FAILURE() << "a read-only account stored a file";
  } catch (const ENetError& e) {
    // startsWith pins the order: what failed and the server's 550 come first, whatever else
    // follows.
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("FTP のファイル a.lzh の送信に失敗しました。（サーバーの応答 550）")))
        << e.Message().toStdString();
    EXPECT_FALSE(e.Message().contains(QStringLiteral("inet_ntop"))) << e.Message().toStdString();
    EXPECT_FALSE(e.Detail.contains(QStringLiteral("inet_ntop"))) << e.Detail.toStdString();
    EXPECT_TRUE(e.Detail.contains(QStringLiteral("550"))) << e.Detail.toStdString();
  }
}

// Line ends do not count for the masking, so "PASS abc" with CR LF shows three stars, not five.
// The command is matched without case and keeps its spelling, and the literal end-of-line mark in
// the 230 row is dropped like a real line end.
TEST(FtpClientSession, LogLinesDropLineEndsAndMaskThePassword) {
  struct Row {
    const char* Raw;
    const char* Shown;
  } rows[] = {
      {"PASS abc\r\n", "PASS ***"},
      {"pass x", "pass *"},
      {"230 Login successful.<EOL>\r\n", "230 Login successful."},
      {"USER shop", "USER shop"},
  };
  for (const Row& r : rows) EXPECT_EQ(FtpProtocolLogText(QString::fromLatin1(r.Raw)), QString::fromLatin1(r.Shown)) << r.Raw;
}
