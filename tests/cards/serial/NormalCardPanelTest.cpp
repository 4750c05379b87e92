// The standard serial card panel against a scripted reader/writer on a socat pty pair.
#include "cards/serial/NormalCardSystemFrame.h"

#include "SerialCardTestDevice.h"

#include <QSpinBox>

namespace vesmar::test {
namespace {

class NormalCardPanelFixture : public SerialCardPanelFixtureBase {
 protected:
  void SetUp() override { SetUpInstallation(0); }
  void TearDown() override {
    Panel.reset();
    TearDownInstallation();
  }
  int LedgerRows() const { return Session().SelectValue(F("SELECT COUNT(*) FROM Cust_Pt")).toInt(); }

  // A panel waiting for a card, its card-read events counted.
  void StartWaiting() {
    Panel = std::make_unique<TFrameNormalCardSystem>();
    Panel->Init();
    Panel->SetOnCardRead([this](QObject*, TVesmarCardData*) { ++CardReads; });
    ASSERT_TRUE(Device->RunUntil([&] { return Panel->Message() == U("カードを挿入してください。"); }));
  }

  std::unique_ptr<TFrameNormalCardSystem> Panel;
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
  Device->Script(CardCmd::Write, {SerialCardTestDevice::Frame(CardCmd::Write, "130"), SerialCardTestDevice::Frame(CardCmd::Write, "100")});
  Device->Script(CardCmd::Print, {SerialCardTestDevice::Frame(CardCmd::Print, "100")});
  Device->Script(CardCmd::Eject, {SerialCardTestDevice::Frame(CardCmd::Eject, "000")});
  Device->Script(CardCmd::Read, {SerialCardTestDevice::Frame(CardCmd::Read, "004")});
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
    const int reads = int(Device->Answered.count(CardCmd::Read));
    Panel->EjectCard(true);
    Device->Script(CardCmd::Eject, {SerialCardTestDevice::Frame(CardCmd::Eject, "000")});
    // The eject's end sets its message and sends the read; the read's answer, once handled,
    // replaces that message. Waiting for it leaves nothing on its way into the next step.
    ASSERT_TRUE(Device->RunUntil([&] {
      return Device->Answered.count(CardCmd::Read) > reads && Panel->Message() != U("カード排出完了") && Panel->HasCard();
    })) << row.Name;
    EXPECT_EQ(CardReads, 0) << row.Name;
    EXPECT_EQ(Panel->VBoxCustomerID->value(), 0) << row.Name;
  }

  // A broken answer gives a message, a frame cut off is dropped after a silence, and the
  // panel goes on.
  Pty->Send(QByteArray::fromHex("0204333000") + SerialCardTestDevice::Frame(CardCmd::Read, "100", "x").left(6));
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

// A poll's ENQ that crossed the next command is answered for the command before it: that
// answer is no answer to the read the panel waits on, so the panel goes on waiting.
TEST_F(NormalCardPanelFixture, AnAnswerToAnEarlierCommandIsIgnored) {
  StartWaiting();
  Pty->Send(SerialCardTestDevice::Frame(CardCmd::Eject, "000"));
  const int enqs = Device->Enqs;
  ASSERT_TRUE(Device->RunUntil([&] { return Device->Enqs >= enqs + 5; }));
  EXPECT_EQ(Panel->Message(), U("カードを挿入してください。"));
  EXPECT_EQ(CardReads, 0);
}

TEST_F(NormalCardPanelFixture, CleaningRunsTwiceWithAnEjectBetween) {
  StartWaiting();
  Device->Script(CardCmd::Cleaning, {SerialCardTestDevice::Frame(CardCmd::Cleaning, "004"),
                                     SerialCardTestDevice::Frame(CardCmd::Cleaning, "003"),
                                     SerialCardTestDevice::Frame(CardCmd::Cleaning, "000")});
  Device->Script(CardCmd::Eject, {SerialCardTestDevice::Frame(CardCmd::Eject, "000")});
  const int before = int(Device->Commands.size());
  Panel->CleaningRun();
  ASSERT_TRUE(Device->RunUntil([&] { return Device->Commands.size() >= before + 5; }));
  EXPECT_EQ(Device->Commands.mid(before, 5),
            QList<uint8_t>({CardCmd::Cleaning, CardCmd::Eject, CardCmd::Cleaning, CardCmd::Eject, CardCmd::Read}));
}

}  // namespace
}  // namespace vesmar::test

namespace vesmar::test {
namespace {

TEST_F(NormalCardPanelFixture, ClearCardWritesAnEmptyRecordAndABlankFace) {
  StartWaiting();
  Device->Script(CardCmd::Write, {SerialCardTestDevice::Frame(CardCmd::Write, "100")});
  Device->Script(CardCmd::Print, {SerialCardTestDevice::Frame(CardCmd::Print, "100")});
  Device->Script(CardCmd::Eject, {SerialCardTestDevice::Frame(CardCmd::Eject, "000")});
  const int before = int(Device->Frames.size());
  EXPECT_TRUE(Panel->ClearCard());
  ASSERT_TRUE(Device->RunUntil([&] { return Device->Commands.mid(before).contains(CardCmd::Read); }));
  EXPECT_EQ(Device->Commands.mid(before, 4), QList<uint8_t>({CardCmd::Write, CardCmd::Print, CardCmd::Eject, CardCmd::Read}));
  EXPECT_EQ(Device->Frames[before].mid(9, kCardRecordBytes), QByteArray(kCardRecordBytes, '\0'));
  const QByteArray face = Device->Frames[before + 1].mid(9, kCardPageBytes);
  EXPECT_EQ(face.left(26), QByteArray(" \r").repeated(13));
  EXPECT_EQ(face.mid(26).trimmed(), QByteArray());
  EXPECT_EQ(LedgerRows(), 0);
}

}  // namespace
}  // namespace vesmar::test
