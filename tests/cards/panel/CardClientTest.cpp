// The card-information client against a card information server on loopback.
#include "cards/panel/VesmarCardSystemClientFm.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/TextLiterals.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace vesmar::test {
namespace {

// A one-thread server: each connection reads one line and answers it with Reply(line), or
// keeps silent while Silent is set. Received lines are kept in Received.
class CardClientServer {
 public:
  // Binding to port 0 lets the system choose a free port, which getsockname reads back into Port.
  // The socket is already listening before the thread starts, so a client may connect as soon as
  // the constructor returns.
  CardClientServer() {
    FListen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(FListen, reinterpret_cast<sockaddr*>(&addr), &len);
    Port = ntohs(addr.sin_port);
    ::listen(FListen, 4);
    FThread = std::thread([this] { Run(); });
  }
  // FStop is looked at only between connections. Shutting the listening socket down is what makes
  // a waiting accept fail, so that Run returns and join can end.
  ~CardClientServer() {
    FStop = true;
    ::shutdown(FListen, SHUT_RDWR);
    ::close(FListen);
    FThread.join();
  }

  int Port = 0;
  std::atomic<bool> Silent{false};
  std::string Received;  // read after the exchange only

 private:
  // One known answer ends in CR LF and the other in LF alone, so the client has to strip both
  // kinds of line end.
  static std::string Answer(const std::string& line) {
    if (line == "CUSTOMERNAME 25") return "鈴木 一郎\r\n";
    if (line == "SLIPINFO 8") return "CustomerID=25,Date=2026/12/15,Cut=1,Color=0,Perm=0\n";
    return "error\r\n";
  }
  void Run() {
    while (!FStop) {
      const int fd = ::accept(FListen, nullptr, nullptr);
      if (fd < 0) return;
      std::string line;
      char c = 0;
      while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      Received += line + ";";
      if (!Silent) {
        const std::string reply = Answer(line);
        (void)!::write(fd, reply.data(), reply.size());
      } else {
        // Holds the connection open until the client closes it. Closing at once would give the
        // client an end of stream instead of the silence that must run into its timeout.
        while (::read(fd, &c, 1) == 1) {
        }
      }
      ::close(fd);
    }
  }
  int FListen = -1;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

class CardClientFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TFormCardClient>();
    Form->SetInfoMode(2);
    Form->EditAddress->setText(F("127.0.0.1"));
    Form->EditPort->setValue(Server.Port);
    Form->EditTimeout->setValue(300);
  }
  // Declared before Form and so destroyed after it: the server outlives the client that talks to
  // it.
  CardClientServer Server;
  std::unique_ptr<TFormCardClient> Form;
};

TEST_F(CardClientFixture, RepliesAndErrorAnswers) {
  EXPECT_EQ(Form->GetCustomerName(25), U("鈴木 一郎"));
  EXPECT_EQ(Form->GetSlipInfo(8), F("CustomerID=25,Date=2026/12/15,Cut=1,Color=0,Perm=0"));
  // "error" is nothing found.
  EXPECT_EQ(Form->GetCustomerName(26), QString());
  EXPECT_EQ(Form->GetSlipInfo(9), QString());
  // The joined list shows that each call sent exactly one line, in call order, and that an "error"
  // answer is not asked again.
  EXPECT_EQ(Server.Received, "CUSTOMERNAME 25;SLIPINFO 8;CUSTOMERNAME 26;SLIPINFO 9;");
}

TEST_F(CardClientFixture, SilenceAndAClosedPortRaise) {
  Server.Silent = true;
  EXPECT_THROW(Form->GetCustomerName(25), ECardClientError);
  Server.Silent = false;
  // The test area shows the reply of any command.
  Form->ComboCommand->setEditText(F("VER"));
  // Answer does not know VER and replies "error". The test area shows that word as it came, while
  // GetCustomerName turns it into an empty string.
  Form->ButtonSendClick();
  EXPECT_EQ(Form->MemoReply->toPlainText(), F("VER = error"));

  const ClosedPort closed;
  Form->EditPort->setValue(closed.Port());
  EXPECT_THROW(Form->GetCustomerName(25), ECardClientError);
}

}  // namespace
}  // namespace vesmar::test
