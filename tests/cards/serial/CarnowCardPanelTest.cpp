// The Carnow card panel against a scripted reader/writer on a socat pty pair, with the
// card-information source replaced by fixed answers.
#include "cards/serial/CarnowCardSystemFrame.h"

#include "SerialCardTestDevice.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QSpinBox>

namespace vesmar::test {
namespace {

class CarnowCardPanelFixture : public SerialCardPanelFixtureBase {
 protected:
  void SetUp() override {
    SetUpInstallation(1);
    if (IsSkipped() || HasFatalFailure()) return;
    // Two earlier visits of customer 123 with discounts 1000 and 500.
    for (const auto& [daysAgo, off] : {std::pair{20, 1000}, std::pair{10, 500}}) {
      TCardDataForFenwin2 stamp;
      stamp.CustomerID = 123;
      stamp.CustomerName = U("鈴木 一郎");
      stamp.Date = Date() - daysAgo;
      stamp.Off = off;
      stamp.Point = 1;
      ASSERT_EQ(GetDModuleCard()->SaveStamp(&stamp, false), 0);
    }
    Panel = std::make_unique<TFrameCarnowCardSystem>();
    Panel->CustomerNameSource = [](int id) { return id == 123 ? U("鈴木 一郎") : QString(); };
    Panel->SlipInfoSource = [this](int) { return SlipInfo; };
    Panel->SetOnCardRead([this](QObject*, TVesmarCardData*) { ++Events; });
    Panel->Init();
    ASSERT_TRUE(Device->RunUntil([&] { return Panel->Message() == U("カードを挿入してください。"); }));
  }
  void TearDown() override {
    Panel.reset();
    TearDownInstallation();
  }

  // Writes the card; gives the page texts of the print frames sent, in order.
  QStringList WriteAndPrint() {
    // Waiting for a card, the panel polls the reader. An answer to a poll still on its way
    // at the click would be taken for the write's: the reads go unanswered until the click,
    // and the answers already sent arrive first.
    Device->Script(CardCmd::Read, {});
    Device->RunUntil([] { return false; }, 500);
    Device->Script(CardCmd::Write, {SerialCardTestDevice::Frame(CardCmd::Write, "100")});
    Device->Script(CardCmd::Print, {SerialCardTestDevice::Frame(CardCmd::Print, "100")});
    Device->Script(CardCmd::Eject, {SerialCardTestDevice::Frame(CardCmd::Eject, "000")});
    const int before = int(Device->Frames.size());
    Panel->ButtonRunClick();
    Device->Script(CardCmd::Read, {SerialCardTestDevice::Frame(CardCmd::Read, "004")});
    // The cycle ends when the panel, the card gone, has taken the answer to the read after
    // its eject and asks for a card again. The read's frame alone is no end: on a busy machine
    // its answer came after the next click, which the panel then took for it. Nor is a read
    // before the eject: a read of the last cycle still on its way met the message of that
    // cycle, and the cycle seemed over before it began.
    EXPECT_TRUE(Device->RunUntil([&] {
      const QList<uint8_t> sent = Device->Commands.mid(before);
      const auto eject = sent.lastIndexOf(CardCmd::Eject);
      return eject >= 0 && sent.indexOf(CardCmd::Read, eject) > eject &&
             Panel->Message() == U("カードを挿入してください。");
    })) << Panel->Message().toStdString();
    QStringList pages;
    for (const QByteArray& frame : Device->Frames.mid(before))
      if (uint8_t(frame[2]) == CardCmd::Print) {
        EXPECT_EQ(frame.size(), 257);
        pages << FromCp932(frame.mid(9, kCardPageBytes));
      }
    return pages;
  }
  // The visit lines of a printed face: date, discount, balance, points.
  static QStringList VisitLines(const QString& page) {
    QStringList lines = page.split(u'\r');
    return lines.mid(6, lines.size() - 7);
  }

  std::unique_ptr<TFrameCarnowCardSystem> Panel;
  QString SlipInfo;
  int Events = 0;
};

TEST_F(CarnowCardPanelFixture, CardHistoryPrintsTheDiscountBalanceAndStoresTheVisit) {
  InsertCard(BuildSerialCardRecord(1, 7, 123, Date()));
  ASSERT_TRUE(Device->RunUntil([&] { return Panel->CurrentRow() != nullptr; }));
  EXPECT_EQ(Panel->History()->Count(), 3);  // two stored visits and today's new row
  EXPECT_EQ(Panel->LabelCustomer->text(), U("鈴木 一郎"));
  EXPECT_EQ(Panel->LabelStartDate->text(), FormatDateTime(F("yyyy/mm/dd"), Date() - 20));
  Panel->CBoxPerm->click();
  EXPECT_EQ(Panel->NBoxOff->value(), 1000);
  Panel->NBoxOff->setValue(0);  // no discount today

  const int enqsBefore = int(Device->Enqs);
  const QStringList pages = WriteAndPrint();
  ASSERT_EQ(pages.size(), 1);
  const QStringList visits = VisitLines(pages[0]);
  ASSERT_EQ(visits.size(), 3) << pages[0].toStdString();
  EXPECT_TRUE(visits[0].contains(F("1000  9000"))) << visits[0].toStdString();
  EXPECT_TRUE(visits[1].contains(F("0500  8500"))) << visits[1].toStdString();
  EXPECT_TRUE(visits[2].contains(F("0000  8500  0004"))) << visits[2].toStdString();
  // A one-page print is asked for once more before the card goes out.
  EXPECT_GE(Device->Enqs - enqsBefore, 3);
  EXPECT_EQ(Panel->FinishedPrints(), 2);
  EXPECT_EQ(Session().SelectValue(F("SELECT COUNT(*) FROM Card_Wq WHERE Status = 0")).toInt(), 3);
  EXPECT_EQ(Session().SelectValue(F("SELECT Perm FROM Card_Wq WHERE \"Date\" = ?"), {Date()}).toInt(), 1);
  EXPECT_EQ(Events, 0);  // this panel fires no card events

  // A new card prints only the current row, its balance again from 10000, and closes the
  // earlier visits.
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::Message(mrYes));
  Panel->CBoxNew->setChecked(true);
  Panel->NBoxOff->setValue(300);
  const QStringList fresh = WriteAndPrint();
  ASSERT_EQ(fresh.size(), 1);
  const QStringList only = VisitLines(fresh[0]);
  ASSERT_EQ(only.size(), 1);
  EXPECT_TRUE(only[0].contains(F("0300  9700"))) << only[0].toStdString();
  EXPECT_EQ(Session().SelectValue(F("SELECT COUNT(*) FROM Card_Wq WHERE Status = 0")).toInt(), 1);
}

// A poll's ENQ that crossed the read's answer is answered with the same card once more:
// the card is loaded once, and what the staff entered since stays.
TEST_F(CarnowCardPanelFixture, ASecondAnswerToTheReadKeepsWhatWasEntered) {
  const QString record = BuildSerialCardRecord(1, 7, 123, Date());
  InsertCard(record);
  ASSERT_TRUE(Device->RunUntil([&] { return Panel->CurrentRow() != nullptr; }));
  TCardDataForFenwin2* row = Panel->CurrentRow();
  Panel->CBoxPerm->click();
  Panel->NBoxOff->setValue(0);
  Pty->Send(SerialCardTestDevice::Frame(CardCmd::Read, "100", record.toLatin1()));
  Device->RunUntil([] { return false; }, 1000);  // the receive timer's ten ticks
  EXPECT_EQ(Panel->CurrentRow(), row);
  EXPECT_TRUE(Panel->CBoxPerm->isChecked());
  EXPECT_EQ(Panel->NBoxOff->value(), 0);
  EXPECT_EQ(Panel->History()->Count(), 3);
}

TEST_F(CarnowCardPanelFixture, SlipNumbersCardsOfOthersAndRefusedWrites) {
  struct Row {
    const char* Name;
    QString Answer;
    int Customer;  // of the current row afterwards, 0 for none
    bool Perm;
  } rows[] = {
      {"slip of the customer", F("CustomerID=123,Date=") + FormatDateTime(F("yyyy/mm/dd"), Date() - 10) + F(",Cut=0,Color=0,Perm=1,Straight=0"), 123, true},
      {"empty answer", QString(), 0, false},
      {"customer not a number", F("CustomerID=12x,Date=2024/01/01,Perm=1"), 0, false},
  };
  for (const Row& row : rows) {
    SlipInfo = row.Answer;
    Panel->NBoxSlipIDEnter();
    EXPECT_EQ(Panel->CurrentRow() ? Panel->CurrentRow()->CustomerID : 0, row.Customer) << row.Name;
    if (Panel->CurrentRow()) { EXPECT_EQ(Panel->CurrentRow()->Perm, row.Perm) << row.Name; }
  }
  // The slip of the current customer on another day keeps the current row and sets its flags.
  SlipInfo = F("CustomerID=123,Date=2020/01/01,Cut=1");
  Panel->VBoxCustomerIDEnter();  // 0: nobody
  Panel->VBoxCustomerID->setValue(123);
  Panel->VBoxCustomerIDEnter();
  TCardDataForFenwin2* today = Panel->CurrentRow();
  ASSERT_NE(today, nullptr);
  Panel->NBoxSlipIDEnter();
  EXPECT_EQ(Panel->CurrentRow(), today);
  EXPECT_TRUE(today->Cut);

  // A card of another shop loads nothing.
  Panel->VBoxCustomerID->setValue(0);
  Panel->VBoxCustomerIDEnter();
  InsertCard(BuildSerialCardRecord(1, 8, 123, Date()));
  Panel->EjectCard(true);
  Device->Script(CardCmd::Eject, {SerialCardTestDevice::Frame(CardCmd::Eject, "000")});
  ASSERT_TRUE(Device->RunUntil([&] { return Panel->HasCard(); }));
  EXPECT_EQ(Panel->CurrentRow()->CustomerID, 0);

  // A write the device refuses stores no stamp.
  Panel->VBoxCustomerID->setValue(123);
  Panel->VBoxCustomerIDEnter();
  Device->NakCommands = {CardCmd::Write};
  Panel->ButtonRunClick();
  ASSERT_TRUE(Device->RunUntil([&] { return Panel->Message().contains(U("書込みが受け付けられませんでした")); }));
  EXPECT_EQ(Session().SelectValue(F("SELECT COUNT(*) FROM Card_Wq")).toInt(), 2);
}

}  // namespace
}  // namespace vesmar::test
