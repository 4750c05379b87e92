/*
 * Drives TPop3Client against a POP3 peer on the local machine and checks what comes back, what the
 * peer still holds afterwards and which failures surface as ENetError. The mailbox and TLS cases
 * start a peer, load it with numbered messages, fill in the client's account through one shared
 * helper and then issue commands. A client may be connected explicitly or left to open its session
 * with the first command. Account settings, TLS options and time limits are set between the helper
 * call and that first command. One case needs no peer and looks only at how protocol lines are
 * masked for the log.
 */
#include "platform/net/Pop3Client.h"

#include "support/NetPeers.h"
#include "support/TestSupport.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

using vesmar::test::Pop3Peer;
using vesmar::test::ClosedPort;

namespace {

// The number goes into both the subject and the Message-ID, so a case can tell from "Subject: m2"
// which message it was given. The body is appended as it is after the blank line and brings its
// own line ends.
QByteArray Pop3ClientTestMessage(int n, const QByteArray& body) {
  return "From: a@shop.example\r\nTo: b@shop.example\r\nSubject: m" + QByteArray::number(n) +
         "\r\nMessage-ID: <m" + QByteArray::number(n) + "@shop.example>\r\n\r\n" + body;
}

// Only fills in the account and opens no connection, so a caller can still replace the host or
// switch TLS on afterwards. The callback keeps the raw log pointer: the list has to outlive the
// client's last protocol line. The returned pointer is the client passed in, with no change of
// ownership.
TPop3Client* Pop3ClientTestConnect(TPop3Client& client, int port, const QString& password, QStringList* log) {
  client.Account.Host = QStringLiteral("127.0.0.1");
  client.Account.Port = port;
  client.Account.UserName = QStringLiteral("bounce@shop.example");
  client.Account.Password = password;
  if (log) client.OnProtocolLine = [log](const QString& line) { *log << line; };
  return &client;
}

}  // namespace

TEST(Pop3ClientMailbox, ListsRetrievesAndDeletesOnlyAtQuit) {
  Pop3Peer peer(QStringLiteral("bounce@shop.example"), QStringLiteral("pop-pw-7"));
  peer.AddMessage(Pop3ClientTestMessage(1, "first\r\n"));
  // A line that starts with a dot is stuffed by the server and must come back as sent.
  peer.AddMessage(Pop3ClientTestMessage(2, "second\r\n.dotted line\r\n"));
  ASSERT_GT(peer.Port(), 0) << peer.Log().toStdString();

  // Declared outside the inner block because the client's callback appends to it and it is read
  // after that client is gone.
  QStringList log;
  {
    TPop3Client client;
    Pop3ClientTestConnect(client, peer.Port(), QStringLiteral("pop-pw-7"), &log);
    client.Connect();
    const QList<TPop3MessageInfo> list = client.List();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].Number, 1);
    EXPECT_GT(list[1].Size, 0);
    // Message 2 holds the dotted line. On the wire it travels as "..dotted line", and exactly one
    // dot has to come off again.
    const QByteArray second = client.Retrieve(2);
    EXPECT_TRUE(second.contains("Subject: m2\r\n")) << second.constData();
    EXPECT_TRUE(second.contains("\r\n.dotted line\r\n")) << second.constData();
    EXPECT_FALSE(second.contains("..dotted"));
    client.Delete(1);
    EXPECT_EQ(peer.MessageCount(), 2);  // marked only
    client.Quit();
  }
  // QUIT is what carries the deletion out: the count was still 2 after Delete(1) and is 1 only
  // now.
  EXPECT_EQ(peer.MessageCount(), 1);
  const QString all = log.join(u'\n');
  // The log spans the whole session including the login, so this covers the line that carried the
  // password.
  EXPECT_FALSE(all.contains(QStringLiteral("pop-pw-7"))) << all.toStdString();

  TPop3Client again;
  Pop3ClientTestConnect(again, peer.Port(), QStringLiteral("pop-pw-7"), nullptr);
  // No Connect() here: the first command opens the session by itself. The number for Retrieve is
  // taken from this new listing because POP3 numbers hold for one session only, and what was
  // message 2 may have moved up.
  const QList<TPop3MessageInfo> rest = again.List();
  ASSERT_EQ(rest.size(), 1);
  EXPECT_TRUE(again.Retrieve(rest[0].Number).contains("Subject: m2"));
}

TEST(Pop3ClientMailbox, RefusedLoginAndClosedPortRaise) {
  Pop3Peer peer(QStringLiteral("bounce@shop.example"), QStringLiteral("pop-pw-7"));
  ASSERT_GT(peer.Port(), 0) << peer.Log().toStdString();
  TPop3Client wrong;
  Pop3ClientTestConnect(wrong, peer.Port(), QStringLiteral("not-it"), nullptr);
  EXPECT_THROW(wrong.Connect(), ENetError);
  // A refused login must not leave the client looking usable, even though the network connection
  // itself was made.
  EXPECT_FALSE(wrong.Connected());

  const ClosedPort closedPort;
  TPop3Client closed;
  Pop3ClientTestConnect(closed, closedPort.Port(), QStringLiteral("x"), nullptr);
  // Caps the connection attempt at two seconds, so that a system that stays silent instead of
  // refusing cannot hold up the run.
  closed.Timeouts.ConnectMs = 2000;
  // List() has to throw here; an empty list would look the same as an empty mailbox.
  EXPECT_THROW(closed.List(), ENetError);
}

// The verb, and for AUTH the mechanism, stay readable while the secret becomes one asterisk per
// character: "secret" gives six. The line end is dropped, and a server reply passes otherwise
// unchanged.
TEST(Pop3ClientLog, SecretsAreMasked) {
  EXPECT_EQ(Pop3ProtocolLogText(QStringLiteral("PASS secret\r\n")), QStringLiteral("PASS ******"));
  EXPECT_EQ(Pop3ProtocolLogText(QStringLiteral("AUTH PLAIN AGJvdW5jZQBwdw==")),
            QStringLiteral("AUTH PLAIN ****************"));
  EXPECT_EQ(Pop3ProtocolLogText(QStringLiteral("+OK Logged in.\r\n")), QStringLiteral("+OK Logged in."));
}

TEST(Pop3ClientMailbox, StatUniqueIDsAndHeadersOnly) {
  Pop3Peer peer(QStringLiteral("bounce@shop.example"), QStringLiteral("pop-pw-7"));
  peer.AddMessage(Pop3ClientTestMessage(1, "first body\r\n"));
  peer.AddMessage(Pop3ClientTestMessage(2, "second body\r\n"));
  peer.AddMessage(Pop3ClientTestMessage(3, "third body\r\n"));
  ASSERT_GT(peer.Port(), 0) << peer.Log().toStdString();
  TPop3Client client;
  Pop3ClientTestConnect(client, peer.Port(), QStringLiteral("pop-pw-7"), nullptr);
  int count = 0;
  qint64 size = 0;
  client.Stat(count, size);
  EXPECT_EQ(count, 3);
  qint64 listed = 0;
  for (const TPop3MessageInfo& m : client.List()) listed += m.Size;
  // Two independent answers must agree: the total that Stat reports and the sum of the three
  // listed sizes.
  EXPECT_EQ(size, listed);
  const QList<TPop3UniqueID> ids = client.UniqueIDs();
  ASSERT_EQ(ids.size(), 3);
  EXPECT_EQ(ids[2].Number, 3);
  EXPECT_FALSE(ids[0].UID.isEmpty());
  EXPECT_NE(ids[0].UID, ids[1].UID);
  // The second argument is the number of body lines wanted: 0 gives the headers alone, 1 adds the
  // first body line.
  const QByteArray head = client.Top(2, 0);
  EXPECT_TRUE(head.contains("Subject: m2\r\n")) << head.constData();
  EXPECT_FALSE(head.contains("second body"));
  EXPECT_TRUE(client.Top(2, 1).contains("second body"));
  client.Quit();
  // Reading marks nothing for deletion, so all three messages survive the QUIT.
  EXPECT_EQ(peer.MessageCount(), 3);
}

TEST(Pop3ClientTls, FromTheFirstByteWithTheCertificateCheckedAndItsHostName) {
  vesmar::test::TempFolder tmp;
  ASSERT_TRUE(vesmar::test::MakeTestCertificate(tmp.Path(), QStringLiteral("localhost")));
  Pop3Peer peer(QStringLiteral("bounce@shop.example"), QStringLiteral("pop-pw-7"), tmp.File(QStringLiteral("cert.pem")),
                tmp.File(QStringLiteral("key.pem")));
  peer.AddMessage(Pop3ClientTestMessage(1, "secret body\r\n"));
  ASSERT_GT(peer.Port(), 0) << peer.Log().toStdString();
  TPop3Client client;
  Pop3ClientTestConnect(client, peer.Port(), QStringLiteral("pop-pw-7"), nullptr);
  client.Account.Host = QStringLiteral("localhost");
  client.Account.ImplicitTls = true;
  client.Account.CaFile = tmp.File(QStringLiteral("cert.pem"));
  EXPECT_TRUE(client.Retrieve(1).contains("secret body"));
  client.Quit();
  // The certificate names another host than the one asked for.
  TPop3Client wrongName;
  Pop3ClientTestConnect(wrongName, peer.Port(), QStringLiteral("pop-pw-7"), nullptr);
  wrongName.Account.ImplicitTls = true;
  wrongName.Account.CaFile = tmp.File(QStringLiteral("cert.pem"));
  EXPECT_THROW(wrongName.Connect(), ENetError);
  // Without the authority the system's store does not know it.
  TPop3Client untrusted;
  Pop3ClientTestConnect(untrusted, peer.Port(), QStringLiteral("pop-pw-7"), nullptr);
  untrusted.Account.Host = QStringLiteral("localhost");
  untrusted.Account.ImplicitTls = true;
  EXPECT_THROW(untrusted.Connect(), ENetError);
  // A plain client on the TLS port gets nothing.
  TPop3Client plain;
  Pop3ClientTestConnect(plain, peer.Port(), QStringLiteral("pop-pw-7"), nullptr);
  // Each side waits for the other: the client for a greeting, the server for a TLS handshake. The
  // total limit ends that after five seconds.
  plain.Timeouts.TotalMs = 5000;
  EXPECT_THROW(plain.Connect(), ENetError);
}

// A reply larger than the client takes stops at its bound (no memory beyond it), and a listed
// size above it is refused before RETR; the session goes on with the next command.
TEST(Pop3ClientMailbox, RepliesStopAtTheirBound) {
  vesmar::test::TempFolder dir;
  vesmar::test::Pop3ScriptPeer peer(dir.Path(), QStringLiteral("bounce@shop.example"), QStringLiteral("pop-pw-7"),
                                    {QStringLiteral("bloat=1:3000000"), QStringLiteral("size=2:99999999999")});
  ASSERT_GT(peer.Port(), 0) << peer.Errors().constData();
  peer.AddMessage(Pop3ClientTestMessage(1, "first\r\n"));
  peer.AddMessage(Pop3ClientTestMessage(2, "second\r\n"));
  peer.AddMessage(Pop3ClientTestMessage(3, "third\r\n"));
  TPop3Client client;
  Pop3ClientTestConnect(client, peer.Port(), QStringLiteral("pop-pw-7"), nullptr);
  // Lies between the small messages and the 3,000,000 bytes the peer sends for message 1.
  client.MaxReplyBytes = 1000000;
  client.Connect();
  const QList<TPop3MessageInfo> list = client.List();
  ASSERT_EQ(list.size(), 3);
  // The value is beyond 32 bits, so the listed size must be kept in 64.
  EXPECT_EQ(list[1].Size, 99999999999LL);
  try {
    client.Retrieve(1, list[0].Size);
    ADD_FAILURE() << "three megabytes taken";
  } catch (const ENetError& e) {
    EXPECT_EQ(e.CurlCode, CURLE_FILESIZE_EXCEEDED) << e.Message().toStdString();
  }
  try {
    client.Retrieve(2, list[1].Size);
    ADD_FAILURE() << "a listed size above the bound asked for";
  } catch (const ENetError& e) {
    EXPECT_EQ(e.CurlCode, CURLE_FILESIZE_EXCEEDED) << e.Message().toStdString();
  }
  // The peer counts RETR commands per message; zero shows that the refusal came from the client.
  EXPECT_EQ(peer.RetrCount(2), 0);
  EXPECT_TRUE(client.Retrieve(3, list[2].Size).contains("third"));
  // At the bound exactly a message is taken, and one byte above it; one byte below it is not.
  for (qint64 bound : {list[2].Size, list[2].Size + 1}) {
    client.MaxReplyBytes = bound;
    EXPECT_TRUE(client.Retrieve(3, list[2].Size).contains("third")) << bound;
  }
  // With a listed size of 100, for example, bounds of 100 and 101 pass and 99 throws.
  client.MaxReplyBytes = list[2].Size - 1;
  EXPECT_THROW(client.Retrieve(3, list[2].Size), ENetError);
  // No bound at all: the three megabytes are taken.
  client.MaxReplyBytes = 0;
  EXPECT_GT(client.Retrieve(1, list[0].Size).size(), 3000000);
  client.Quit();
  // An empty message, listed with 0 bytes, is whole (its line break before the end line).
  peer.AddMessage(QByteArray());
  TPop3Client again;
  Pop3ClientTestConnect(again, peer.Port(), QStringLiteral("pop-pw-7"), nullptr);
  again.Connect();
  const QList<TPop3MessageInfo> all = again.List();
  ASSERT_EQ(all.size(), 4);
  EXPECT_EQ(all[3].Size, 0);
  // Two bytes arrive where 0 were announced, so exceeding the listed size is no error in itself.
  EXPECT_EQ(again.Retrieve(4, 0), QByteArray("\r\n"));
  again.Quit();
  // The same message cut before its end line is not whole, for all that it lacks no byte.
  vesmar::test::TempFolder cutDir;
  vesmar::test::Pop3ScriptPeer cutPeer(cutDir.Path(), QStringLiteral("bounce@shop.example"), QStringLiteral("pop-pw-7"),
                                       {QStringLiteral("cut=1")});
  ASSERT_GT(cutPeer.Port(), 0) << cutPeer.Errors().constData();
  cutPeer.AddMessage(QByteArray());
  TPop3Client cut;
  Pop3ClientTestConnect(cut, cutPeer.Port(), QStringLiteral("pop-pw-7"), nullptr);
  cut.Connect();
  ASSERT_EQ(cut.List().value(0).Size, 0);
  try {
    cut.Retrieve(1, 0);
    ADD_FAILURE() << "a cut message taken";
  } catch (const ENetError& e) {
    EXPECT_EQ(e.CurlCode, CURLE_PARTIAL_FILE) << e.Message().toStdString();
  }
}
