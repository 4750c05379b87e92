// The cash drawer over a socat pty pair, and the pay dialog's OK with drawer and receipt.
#include "SettleMasters.h"

#include "../../callerid/CallerIdPty.h"
#include "core/settings/VesmarEnvironments.h"
#include "slips/settle/CashDrawer.h"
#include "slips/settle/PayDlg.h"
#include "slips/settle/ReceiptTextChannel.h"
#include "ui/controls/VesmarDialogs.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <termios.h>

namespace vesmar::test {
namespace {

// Sends the drawer command over a pseudo-terminal pair and pays through a scripted dialog,
// checking what reaches the other end. The serial tests call OpenCashDrawer directly: its callback
// reads the line settings from the open port, and the pair hands back the bytes sent. The fixture
// points the global Environment at the pair's device and swaps the receipt channel factory, so one
// Enter in the dialog drives both drawer and receipt.
struct CashDrawerLine {
  speed_t Speed = 0;
  tcflag_t Cflag = 0;
};

// If tcgetattr fails, both fields stay 0, which the caller's checks for B9600 and CS8 then reject.
CashDrawerLine CashDrawerLineOf(TCashDrawerPort& port) {
  termios tio{};
  CashDrawerLine line;
  if (::tcgetattr(static_cast<int>(port.Handle()), &tio) == 0) {
    line.Speed = ::cfgetospeed(&tio);
    line.Cflag = tio.c_cflag;
  }
  return line;
}

TEST(CashDrawerSerialTest, ThePeerReceivesTheConfiguredByteAtTheLineSettings) {
  ASSERT_TRUE(HasProgram(F("socat")));
  TempFolder folder;
  CallerIdPtyPair pair(folder.Path());
  ASSERT_TRUE(pair.Ready());
  // Two values show that the byte comes from OpenChar; a constant in the sending code would fail
  // one round.
  for (int openChar : {85, 7}) {
    TCashDrawerEnv env;
    env.SystemType = 0;
    env.PortName = pair.Device;
    env.OpenChar = static_cast<uint8_t>(openChar);
    CashDrawerLine line;
    // The settings have to be read inside the callback, the only place where the test is given the
    // port.
    OpenCashDrawer(env, folder.Path(), [&line](TCashDrawerPort& port) { line = CashDrawerLineOf(port); });
    EXPECT_EQ(pair.Receive(1), QByteArray(1, static_cast<char>(openChar))) << openChar;
    EXPECT_TRUE(pair.Drain(200).isEmpty()) << "exactly one byte";
    EXPECT_EQ(line.Speed, static_cast<speed_t>(B9600));
    // The character size is a field of several bits, so it is masked with CSIZE and compared
    // whole; parity, stop bits and flow control below are single flags.
    EXPECT_EQ(line.Cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(line.Cflag & PARENB, 0u);
    EXPECT_EQ(line.Cflag & CSTOPB, 0u);
    EXPECT_NE(line.Cflag & CRTSCTS, 0u);
  }
}

TEST(CashDrawerSerialTest, FailuresSayWhatToCheck) {
  TempFolder folder;
  TCashDrawerEnv env;
  env.PortName = folder.File(F("ttyMissing"));
  env.OpenChar = 85;
  try {
    OpenCashDrawer(env, folder.Path());
    ADD_FAILURE() << "a missing port opened";
  } catch (const ECashDrawerError& e) {
    EXPECT_TRUE(e.Message().contains(U("ポートの設定と接続を確認してください"))) << e.Message().toStdString();
  }
  // The helper program: only one inside the program folder is started.
  env.SystemType = 1;
  env.CallAppName = F("../draweropen.exe");
  EXPECT_THROW(OpenCashDrawer(env, folder.Path()), ECashDrawerError);
  const QString helper = folder.File(F("draweropen"));
  WriteBytes(helper, "#!/bin/sh\ntouch \"$(dirname \"$0\")/opened\"\n");
  QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The setting carries ".exe" while the file on disk does not, so this passes only if the suffix
  // is dropped when the helper is looked up.
  env.CallAppName = F("draweropen.exe");
  OpenCashDrawer(env, folder.Path());
  // The helper runs as its own process and may not have finished when OpenCashDrawer returns, so
  // the marker file is waited for.
  EXPECT_TRUE(WaitUntil([&] { return QFile::exists(folder.File(F("opened"))); }));
}

class CashDrawerPayFixture : public ::testing::Test {
 protected:
  CashDrawerPayFixture() : Masters(Folder), Pair(Folder.Path()) {
    // With no wait the dialog closes on OK itself, and PayCash needs no countdown ticks.
    Environment->Slip.PayDialogWaitSec = 0;
    Environment->Slip.ReceiptType = 1;
    Environment->CashDrawer.Enabled = true;
    Environment->CashDrawer.SystemType = 0;
    Environment->CashDrawer.OpenChar = 85;
    Environment->CashDrawer.PortName = Pair.Device;
    // The factory is shared beyond this fixture. It is saved before being replaced and put back in
    // the destructor, or later receipts would call a lambda holding a dead fixture.
    SavedFactory = RollReceiptChannelFactory();
    RollReceiptChannelFactory() = [this] {
      // The receiver owns the channel it is given, while the recorded lines must still be there
      // after the payment. So it gets a thin forwarder, and Receipt stays with the fixture.
      auto channel = std::make_unique<TForwardChannel>();
      channel->Target = &Receipt;
      return channel;
    };
  }
  ~CashDrawerPayFixture() override { RollReceiptChannelFactory() = SavedFactory; }

  // Passes the lines on to the test's recording channel.
  struct TForwardChannel : TPrinterTextChannel {
    void SetFont(const QString& name, int size, bool bold) override { Target->SetFont(name, size, bold); }
    void WriteLine(const QString& text) override { Target->WriteLine(text); }
    void Close() override { Target->Close(); }
    TRecordingTextChannel* Target = nullptr;
  };

  // Answers are queued before Execute in the order the dialogs appear: the form first, then the
  // error message if one is expected.
  bool PayCash(TVesmarSlip* slip, bool errorShown = false) {
    TPayDlg* dlg = PayDlg();
    Dialogs.Push(TDialogAnswer::FormDriven([dlg](QDialog&) {
      dlg->EditReceived->selectAll();
      QTest::keyClicks(dlg->EditReceived, F("20000"));
      QTest::keyClick(dlg->EditReceived, Qt::Key_Return);  // Enter in the received box is OK
      return dlg->result();
    }));
    if (errorShown) Dialogs.Push(TDialogAnswer::Message(mrOk));
    return dlg->Execute(slip, false);
  }

  // Folder must be declared before Masters and Pair, since members are built in this order and
  // both take it in their constructors.
  TSlipStorageFolder Folder;
  SettleMasters Masters;
  CallerIdPtyPair Pair;
  TScriptedDialogs Dialogs;
  TRecordingTextChannel Receipt;
  TReceiptChannelFactory SavedFactory;
};

TEST_F(CashDrawerPayFixture, OKOpensTheDrawerAndPrintsTheReceipt) {
  ASSERT_TRUE(Pair.Ready());
  auto slip = Masters.NewSlip(Folder, Date());
  ASSERT_TRUE(PayCash(slip.get()));
  // "U" is character 85, the OpenChar set by the fixture.
  EXPECT_EQ(Pair.Receive(1), QByteArray("U"));
  EXPECT_TRUE(Receipt.Closed);
  EXPECT_GT(Receipt.Lines.size(), 20u);
  EXPECT_EQ(Dialogs.Log().size(), 1);  // the form only: no error shown
}

TEST_F(CashDrawerPayFixture, AFailedDrawerIsShownOnceAndThePaymentStands) {
  Environment->CashDrawer.PortName = Folder.File(F("ttyMissing"));
  auto slip = Masters.NewSlip(Folder, Date());
  int paid = 0;
  PayDlg()->OnPaid = [&paid](TPayDlg*) { ++paid; };
  EXPECT_TRUE(PayCash(slip.get(), true));
  EXPECT_EQ(paid, 1);
  EXPECT_TRUE(Receipt.Closed);  // the receipt still prints
  // Entry 0 is the pay form and entry 1 the error; the assertion also guards the index used below.
  ASSERT_EQ(Dialogs.Log().size(), 2);
  EXPECT_EQ(Dialogs.Log()[1].Type, TMsgDlgType::mtError);
  EXPECT_TRUE(Dialogs.Log()[1].Text.contains(U("キャッシュドロア")));
  EXPECT_EQ(slip->ReceivedMoney, Currency(20000));
}

}  // namespace
}  // namespace vesmar::test
