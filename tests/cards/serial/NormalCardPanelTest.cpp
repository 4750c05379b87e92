// The standard serial card panel against a scripted reader/writer on a socat pty pair.
#include "cards/serial/NormalCardSystemFrame.h"

#include "cards/data/DModuleCard.h"
#include "cards/data/VesmarCardData.h"
#include "callerid/CallerIdPty.h"
#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/TextLiterals.h"
#include "support/Installation.h"

#include <QSpinBox>

#include <map>

namespace vesmar::test {
namespace {

// Plays the reader/writer: ACKs each frame (or NAKs the commands named), answers each ENQ
// with the next status of the last command (the last one repeats).
class NormalPanelDevice {
 public:
  explicit NormalPanelDevice(CallerIdPtyPair& pty) : Pty(pty) {}

  static QByteArray Frame(uint8_t command, const QByteArray& status, const QByteArray& data = {}) {
    QByteArray f;
    f.append(char(CardCtl::STX));
    f.append(char(0));
    f.append(char(command));
    f.append(status);
    f.append(data);
    f.append(char(CardCtl::ETX));
    f[1] = char(f.size() - 1);
    uint8_t bcc = 0;
    for (qsizetype i = 1; i < f.size(); ++i) bcc ^= uint8_t(f[i]);
    f.append(char(bcc));
    return f;
  }
  void Script(uint8_t command, QList<QByteArray> answers) { Answers[command] = std::move(answers); }

  // Runs until the condition holds or time is up.
  bool RunUntil(const std::function<bool()>& condition, int timeoutMs = 8000) {
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < timeoutMs) Step();
    return condition();
  }
  QList<uint8_t> Commands;
  QList<QByteArray> Frames;
  std::map<uint8_t, QList<QByteArray>> Answers;
  QList<uint8_t> NakCommands;

 private:
  void Step() {
    In += Pty.Receive(1, 20);
    while (!In.isEmpty()) {
      if (uint8_t(In[0]) == CardCtl::ENQ) {
        In.remove(0, 1);
        QList<QByteArray>& list = Answers[Last];
        if (!list.isEmpty()) {
          Pty.Send(list.front());
          if (list.size() > 1) list.pop_front();
        }
      } else if (uint8_t(In[0]) == CardCtl::STX) {
        if (In.size() < 2 || In.size() < uint8_t(In[1]) + 2) return;
        const QByteArray frame = In.left(uint8_t(In[1]) + 2);
        In.remove(0, frame.size());
        Last = uint8_t(frame[2]);
        Commands.append(Last);
        Frames.append(frame);
        Pty.Send(QByteArray(1, char(NakCommands.contains(Last) ? CardCtl::NAK : CardCtl::ACK)));
      } else {
        In.remove(0, 1);
      }
    }
  }
  CallerIdPtyPair& Pty;
  QByteArray In;
  uint8_t Last = 0;
};

class NormalCardPanelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HasProgram(F("socat"))) GTEST_SKIP() << "socat is not installed";
    Pty = std::make_unique<CallerIdPtyPair>(Folder.Path());
    ASSERT_TRUE(Pty->Ready());
    WriteInstallation(Folder.Path(), F("[General]\nCompanyID=1\nShopID=7\n[CardSystem]\nEnabled=1\nSystemType=0\nPortName=") +
                                         Pty->Device + F("\n"));
    LoadInstallationSettings(Folder.Path());
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {1, 7});
    for (const char* table : {"Customer.db", "Cust_Pt.db", "Slip_R.db", "Slip_V.db", "Slip_T.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    Shop = TShop::NewWithID(7, U("銀座店")).release();
    ShopList->AddItem(Shop, false);
    CurrentShop = Shop;
    InitShopCustomer();
    Session().ExecNative(F("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName, KanaFamilyName) "
                           "VALUES (7, 123, ?, ?, ?)"),
                         {U("鈴木"), U("一郎"), U("ｽｽﾞｷ")});
    Device = std::make_unique<NormalPanelDevice>(*Pty);
    Device->Script(CardCmd::Init, {NormalPanelDevice::Frame(CardCmd::Init, "000")});
    Device->Script(CardCmd::Read, {NormalPanelDevice::Frame(CardCmd::Read, "004")});
  }
  void TearDown() override {
    Panel.reset();
    Device.reset();
    Pty.reset();
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
    if (ShopCustomer) ShopCustomer->Shop = nullptr;
    CurrentShop = nullptr;
    ShopList->Clear();
    CardDataSettings() = TCardDataSettings();
  }
  TDbSession& Session() const { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  int LedgerRows() const { return Session().SelectValue(F("SELECT COUNT(*) FROM Cust_Pt")).toInt(); }

  // A panel waiting for a card, its card-read events counted.
  void StartWaiting() {
    Panel = std::make_unique<TFrameNormalCardSystem>();
    Panel->Init();
    Panel->SetOnCardRead([this](QObject*, TVesmarCardData*) { ++CardReads; });
    ASSERT_TRUE(Device->RunUntil([&] { return Panel->Message() == U("カードを挿入してください。"); }));
  }
  void InsertCard(const QString& record) {
    Device->Script(CardCmd::Read, {NormalPanelDevice::Frame(CardCmd::Read, "100", record.toLatin1())});
  }

  TempFolder Folder;
  std::unique_ptr<CallerIdPtyPair> Pty;
  std::unique_ptr<NormalPanelDevice> Device;
  std::unique_ptr<TFrameNormalCardSystem> Panel;
  TShop* Shop = nullptr;
  int CardReads = 0;
};

TEST_F(NormalCardPanelFixture, ReadWritePrintEjectAndReadAgain) {
  StartWaiting();
  InsertCard(BuildSerialCardRecord(1, 7, 123, Date()));
  ASSERT_TRUE(Device->RunUntil([&] { return CardReads == 1; }));
  EXPECT_EQ(Panel->VBoxCustomerID->value(), 123);
  EXPECT_EQ(Panel->LabelCustomer->text(), U("鈴木 一郎 様"));

  Panel->VBoxAddPoint->setValue(30);
  EXPECT_EQ(Panel->VBoxTotalPoint->value(), 30);
  Device->Script(CardCmd::Write, {NormalPanelDevice::Frame(CardCmd::Write, "130"), NormalPanelDevice::Frame(CardCmd::Write, "100")});
  Device->Script(CardCmd::Print, {NormalPanelDevice::Frame(CardCmd::Print, "100")});
  Device->Script(CardCmd::Eject, {NormalPanelDevice::Frame(CardCmd::Eject, "000")});
  Device->Script(CardCmd::Read, {NormalPanelDevice::Frame(CardCmd::Read, "004")});
  const int before = int(Device->Commands.size());
  Panel->ButtonRunClick();
  ASSERT_TRUE(Device->RunUntil([&] {
    return Device->Commands.size() >= before + 4 && Panel->Message() == U("カードを挿入してください。");
  }));
  EXPECT_EQ(Device->Commands.mid(before, 4), QList<uint8_t>({CardCmd::Write, CardCmd::Print, CardCmd::Eject, CardCmd::Read}));
  const QByteArray write = Device->Frames[before];
  ASSERT_EQ(write.size(), 80);
  EXPECT_EQ(QString::fromLatin1(write.mid(9, 41)), BuildSerialCardRecord(1, 7, 123, Date()));
  EXPECT_EQ(Device->Frames[before + 1].size(), 257);
  EXPECT_EQ(LedgerRows(), 1);
  EXPECT_EQ(Session().SelectValue(F("SELECT TotalPoint FROM Cust_Pt")).toInt(), 30);

  // The card written reads back as the same customer with the new total.
  InsertCard(BuildSerialCardRecord(1, 7, 123, Date()));
  ASSERT_TRUE(Device->RunUntil([&] { return CardReads == 2; }));
  EXPECT_EQ(Panel->CardData()->CurrentPoint, 30);
}

TEST_F(NormalCardPanelFixture, CardsOfOthersAndRefusedWrites) {
  StartWaiting();
  struct Row {
    const char* Name;
    QString Record;
  } others[] = {
      {"other shop", BuildSerialCardRecord(1, 8, 123, Date())},
      {"other company", BuildSerialCardRecord(2, 7, 123, Date())},
      {"no tag", F("SOMEONES01") + BuildSerialCardRecord(1, 7, 123, Date()).mid(10)},
  };
  for (const Row& row : others) {
    InsertCard(row.Record);
    const int reads = int(Device->Commands.count(CardCmd::Read));
    Panel->EjectCard(true);
    Device->Script(CardCmd::Eject, {NormalPanelDevice::Frame(CardCmd::Eject, "000")});
    ASSERT_TRUE(Device->RunUntil([&] { return Device->Commands.count(CardCmd::Read) > reads && Panel->HasCard(); })) << row.Name;
    EXPECT_EQ(CardReads, 0) << row.Name;
    EXPECT_EQ(Panel->VBoxCustomerID->value(), 0) << row.Name;
  }

  // A broken answer gives a message, a frame cut off is dropped after a silence, and the
  // panel goes on.
  Pty->Send(QByteArray::fromHex("0204333000") + NormalPanelDevice::Frame(CardCmd::Read, "100", "x").left(6));
  ASSERT_TRUE(Device->RunUntil([&] { return Panel->Message().contains(U("長さ不正")); }));
  ASSERT_TRUE(Device->RunUntil([&] { return Panel->Message().contains(U("途切れ")); }));

  // A write the device refuses is reported and no ledger row is written.
  InsertCard(BuildSerialCardRecord(1, 7, 123, Date()));
  Panel->EjectCard(true);
  ASSERT_TRUE(Device->RunUntil([&] { return CardReads == 1; }));
  Device->NakCommands = {CardCmd::Write};
  Panel->VBoxAddPoint->setValue(10);
  Panel->ButtonRunClick();
  ASSERT_TRUE(Device->RunUntil([&] { return Panel->Message().contains(U("書込みが受け付けられませんでした")); }));
  Device->RunUntil([] { return false; }, 300);
  EXPECT_EQ(LedgerRows(), 0);
  EXPECT_FALSE(Device->Commands.contains(CardCmd::Print));
}

TEST_F(NormalCardPanelFixture, CleaningRunsTwiceWithAnEjectBetween) {
  StartWaiting();
  Device->Script(CardCmd::Cleaning, {NormalPanelDevice::Frame(CardCmd::Cleaning, "004"),
                                     NormalPanelDevice::Frame(CardCmd::Cleaning, "003"),
                                     NormalPanelDevice::Frame(CardCmd::Cleaning, "000")});
  Device->Script(CardCmd::Eject, {NormalPanelDevice::Frame(CardCmd::Eject, "000")});
  const int before = int(Device->Commands.size());
  Panel->CleaningRun();
  ASSERT_TRUE(Device->RunUntil([&] { return Device->Commands.size() >= before + 5; }));
  EXPECT_EQ(Device->Commands.mid(before, 5),
            QList<uint8_t>({CardCmd::Cleaning, CardCmd::Eject, CardCmd::Cleaning, CardCmd::Eject, CardCmd::Read}));
}

}  // namespace
}  // namespace vesmar::test
