/*
 * Checks THttpClient against a small Python server on loopback: a reply comes back as a value
 * whether its status is 200 or 404, while failures before a complete reply raise ENetError with a
 * curl code. The fixture starts a peer for each test and stops it afterwards, and the tests build
 * their addresses from its port. ClosedPort supplies a port without a listener for the refused
 * connections.
 */
#include "platform/net/HttpClient.h"

#include "support/TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The peer script on loopback with a port of its own choice.
class HttpPeer {
 public:
  // The peer prints its port as its first output line. If it does not start or print in time,
  // FPort stays 0, which SetUp turns into a failure.
  HttpPeer() {
    FProcess.start(vesmar::test::TestPython(), {qEnvironmentVariable("VESMAR_SOURCE_DIR") +
                                               QStringLiteral("/tests/platform/net/http_peer.py")});
    if (FProcess.waitForStarted(10000) && FProcess.waitForReadyRead(20000))
      FPort = FProcess.readLine().trimmed().toInt();
  }
  ~HttpPeer() {
    FProcess.kill();
    FProcess.waitForFinished(5000);
  }
  QByteArray Url(const char* path) const { return "http://127.0.0.1:" + QByteArray::number(FPort) + path; }
  int Port() const { return FPort; }

 private:
  QProcess FProcess;
  int FPort = 0;
};

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(Peer.Port(), 0) << "the python3 peer did not start";
    // "*" bypasses any proxy set in the environment, so requests to loopback go straight to the
    // peer.
    Client.NoProxy = QStringLiteral("*");
  }
  HttpPeer Peer;
  THttpClient Client;
};

TEST_F(HttpClientTest, RepliesOfAnyStatusAreRepliesNotErrors) {
  struct Row {
    const char* Name;
    const char* Path;
    int Status;
    const char* StatusLine;
    QByteArray Body;
  };
  const Row rows[] = {
      {"ok", "/text", 200, "HTTP/1.1 200 OK", "line one\nline two\n"},
      {"not found", "/missing", 404, "HTTP/1.1 404 Not Found", "nothing here"},
  };
  for (const Row& r : rows) {
    const THttpReply reply = Client.Get(Peer.Url(r.Path));
    EXPECT_EQ(reply.StatusCode, r.Status) << r.Name;
    EXPECT_EQ(reply.StatusLine, QString::fromLatin1(r.StatusLine)) << r.Name;
    EXPECT_EQ(reply.Body, r.Body) << r.Name;
    // A 404 is a normal reply with status line, headers and body; IsSuccess is what tells it from
    // a 200.
    EXPECT_EQ(reply.IsSuccess(), r.Status == 200) << r.Name;
    EXPECT_TRUE(reply.Headers.contains("Content-Type: text/plain")) << r.Name;
  }
}

TEST_F(HttpClientTest, PostSendsTheBodyWithItsContentType) {
  const THttpReply reply =
      Client.Post(Peer.Url("/echo"), "a=1&b=%E3%81%82", "application/x-www-form-urlencoded");
  EXPECT_EQ(reply.StatusCode, 200);
  EXPECT_EQ(reply.Body, QByteArray("application/x-www-form-urlencoded\na=1&b=%E3%81%82"));
}

TEST_F(HttpClientTest, FailuresBeforeAReplyRaise) {
  const vesmar::test::ClosedPort closedPort;
  const QByteArray closed = "http://127.0.0.1:" + QByteArray::number(closedPort.Port()) + "/";
  struct Row {
    const char* Name;
    QByteArray Url;
    int TotalMs;
  };
  const Row rows[] = {
      {"connection refused", closed, 5000},
      {"time-out", Peer.Url("/slow"), 500},
      {"scheme other than http", "file:///etc/passwd", 5000},
      {"body over the limit", Peer.Url("/big"), 5000},
  };
  Client.MaxBodySize = 1024;
  for (const Row& r : rows) {
    // The short time-out is for the /slow row alone: 500 ms there, 5000 ms for the others.
    Client.Timeouts.TotalMs = r.TotalMs;
    try {
      Client.Get(r.Url);
      ADD_FAILURE() << r.Name << ": no error";
    } catch (const ENetError& e) {
      EXPECT_NE(e.CurlCode, 0) << r.Name;
      EXPECT_FALSE(e.Message().isEmpty()) << r.Name;
    }
  }
}

TEST_F(HttpClientTest, TcpProbeTellsThePeerAddressOrTheCode) {
  QString peer;
  int code = -1;
  EXPECT_TRUE(Client.ProbeTcp(QStringLiteral("127.0.0.1"), Peer.Port(), peer, code));
  EXPECT_EQ(peer, QStringLiteral("127.0.0.1"));
  const vesmar::test::ClosedPort closedPort;
  const int closed = closedPort.Port();
  EXPECT_FALSE(Client.ProbeTcp(QStringLiteral("127.0.0.1"), closed, peer, code));
  EXPECT_EQ(code, 7);  // could not connect
  EXPECT_TRUE(peer.isEmpty());
}

}  // namespace
