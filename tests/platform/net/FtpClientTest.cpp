#include "platform/net/FtpClient.h"

#include "support/NetPeers.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using vesmar::test::TempFolder;
using vesmar::test::ReadBytes;
using vesmar::test::WriteBytes;
using vesmar::test::FtpPeer;
using vesmar::test::ClosedPort;

namespace {

struct FtpClientTestRig {
  TempFolder Tmp;
  QString Home = Tmp.File(QStringLiteral("home"));
  bool Made = QDir().mkpath(Home);
  std::unique_ptr<FtpPeer> Peer;
  TFtpClient Client;
  QStringList Log;

  explicit FtpClientTestRig(const QString& permissions = QStringLiteral("elradfmwMT")) {
    Peer = std::make_unique<FtpPeer>(Home, QStringLiteral("shop"), QStringLiteral("s3cret-pw"), permissions);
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
    EXPECT_EQ(lastDone, 100000);
    EXPECT_EQ(lastTotal, 100000);
    const QString log = rig.Log.join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("USER shop"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("PASS *********"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("s3cret"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("MKD Shop_2"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("STOR VESMAR_DATA_1_20240105_120000_V2.Lzh"))) << log.toStdString();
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
  {  // nothing listening
    const ClosedPort closed;
    TFtpClient client;
    client.Account = {QStringLiteral("127.0.0.1"), closed.Port(), QStringLiteral("u"), QStringLiteral("p")};
    EXPECT_THROW(client.Connect(), ENetError);
  }
}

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
