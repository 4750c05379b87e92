// The vendor-library point-card panel against the device simulator, on a real data folder.
#include "../../slips/settle/SettleMasters.h"

#include "cards/data/DModuleCard.h"
#include "cards/data/VesmarCardData.h"
#include "cards/panel/CardSystemChoice.h"
#include "cards/serial/CardRW.h"
#include "cards/vendor/CrwSimulator.h"
#include "cards/vendor/CardForQuillonInitDateDlg.h"
#include "cards/vendor/ZarirCardSystemConfigDlg.h"
#include "cards/vendor/ZarirCardSystemFrame.h"
#include "cards/vendor/ZarirCardSystemFrameForQuillon.h"
#include "cards/layouts/CardLayouts.h"
#include "core/settings/VesmarEnvironments.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

namespace vesmar::test {
namespace {

// Turns the main thread's event loop instead of sleeping, because what the panel does on a card
// change reaches it as events. The condition is asked once more at the end, so one that becomes
// true in the last turn still counts.
bool ZarirPanelRunUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
  QElapsedTimer t;
  t.start();
  while (!condition() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return condition();
}

// Each test gets its own simulator and data folder. The panel is built only on request, so a test
// can change the library provider or the settings first.
class ZarirCardPanelFixture : public ::testing::Test {
 protected:
  // moreIni is appended right behind the SystemType line, so its keys land in the [CardSystem]
  // section.
  explicit ZarirCardPanelFixture(const QString& moreIni = QString(), int systemType = 2)
      : Folder(F("[CardSystem]\nEnabled=1\nSystemType=%1\n").arg(systemType) + moreIni), Masters(Folder) {
    // The pause is shared by the whole process, not held per panel, which is why the destructor
    // puts 100 back.
    TEjectCheckThread::PauseMs = 5;
    // The lambda holds its own reference to the simulator, so each library the panel asks for is
    // the very object the test scripts and inspects.
    SetCrwLibraryProvider([sim = Sim](QString*) { return sim; });
    Masters.NewSlip(Folder, Date());  // stores customer 25
  }
  ~ZarirCardPanelFixture() override {
    // The panel goes first, while the provider, the simulator and the settings are still in place.
    // Left to the member destruction, it would outlive the three resets below.
    Panel.reset();
    SetCrwLibraryProvider({});
    TEjectCheckThread::PauseMs = 100;
    // The card layout settings are global too. Without the reset a layout chosen by one test, such
    // as the 24 columns of the Talqo one, would reach the next.
    CardDataSettings() = TCardDataSettings();
  }
  void MakePanel() {
    Panel = std::make_unique<TFrameZarirCardSystem>();
    // The handler is set before Init starts the wait, so the first card cannot be missed in the
    // count.
    Panel->SetOnCardRead([this](QObject*, TVesmarCardData*) { ++Reads; });
    Panel->Init();
    ASSERT_TRUE(ZarirPanelRunUntil([&] { return Sim->WaitRunning(); }));
  }
  // Puts a card in and waits for the panel's card-read event.
  void Insert(const QString& payload) {
    // Counting from the present value lets a test insert several cards in turn, each call waiting
    // for its own event.
    const int before = Reads;
    // A null payload stands for a card with nothing on it. An empty but non-null one would still
    // put tag and version on the card.
    Sim->InsertCard(payload.isNull() ? QByteArray() : (SerialCardVendorTag() + F("01") + payload).toLatin1());
    ASSERT_TRUE(ZarirPanelRunUntil([&] { return Reads > before; }));
  }
  // Ejects, takes the card, and waits for the wait for the next card.
  void EjectAndTake() {
    // Both conditions are needed: the watch on the ejected card must have ended and a new wait
    // must run, or the next Insert would meet a panel not yet ready for it.
    Panel->EjectCard(true);
    Sim->TakeCard();
    ASSERT_TRUE(ZarirPanelRunUntil([&] { return !Panel->EjectWatchRunning() && Sim->WaitRunning(); }));
  }
  // Builds date, company (5 digits), shop (5), customer (10), an optional course and the closing
  // @. Shop 1 with customer 25 ends in "00001", "0000000025" and "@".
  static QString Payload(int shop, int customer, const QString& course = QString()) {
    return F("2024/05/01") + F("%1").arg(Environment->CompanyID, 5, 10, QChar(u'0')) + F("%1").arg(shop, 5, 10, QChar(u'0')) +
           F("%1").arg(customer, 10, 10, QChar(u'0')) + course + u'@';
  }

  std::shared_ptr<TCrwSimulator> Sim = std::make_shared<TCrwSimulator>();
  TSlipStorageFolder Folder;
  SettleMasters Masters;
  std::unique_ptr<TFrameZarirCardSystem> Panel;
  int Reads = 0;
};

TEST_F(ZarirCardPanelFixture, CardsReadBlankOwnAndOthers) {
  MakePanel();
  EXPECT_EQ(Panel->LabelMsg->text(), U("カード待機中"));
  struct Row {
    const char* Name;
    QString Payload;
    bool Blank;
    int Customer;  // shown in VBoxCustomerID
  };
  // Blank and foreign cards differ although both show customer 0: a card without data or with
  // customer number 0 is blank, while one of shop 2 carries data and is merely not taken as a
  // customer here.
  const Row rows[] = {
      {"empty payload", QString(), true, 0},
      {"own card", Payload(1, 25), false, 25},
      {"customer 0", Payload(1, 0), true, 0},
      {"card of another shop", Payload(2, 25), false, 0},
  };
  for (const Row& row : rows) {
    Insert(row.Payload);
    EXPECT_EQ(Panel->IsBlankCard(), row.Blank) << row.Name;
    EXPECT_EQ(Panel->VBoxCustomerID->value(), row.Customer) << row.Name;
    EXPECT_EQ(Panel->ButtonRun->isEnabled(), true) << row.Name;  // a card is inside
    if (row.Customer) { EXPECT_EQ(Panel->LabelCustomer->text(), U("鈴木 一郎 様")); }
    // Each round must end in a fresh wait, as the next row inserts its card at once.
    EjectAndTake();
  }
  EXPECT_EQ(Reads, 4);  // the event fires for every card
}

TEST_F(ZarirCardPanelFixture, WriteRecordsTheLedgerAfterTheMagneticData) {
  MakePanel();
  Insert(Payload(1, 25));
  Panel->VBoxAddPoint->setValue(30);
  EXPECT_EQ(Panel->VBoxTotalPoint->value(), 30);
  Panel->VBoxTotalPoint->setValue(50);  // the added points follow, not the used ones
  EXPECT_EQ(Panel->VBoxAddPoint->value(), 50);
  EXPECT_EQ(Panel->VBoxUsePoint->value(), 0);
  // The checks below follow without turning the event loop, so the magnetic data, the face and the
  // ledger row must all be done when this call returns.
  Panel->ButtonRunClick();
  const QByteArray written = Sim->CardData();
  EXPECT_EQ(written.left(10), (SerialCardVendorTag() + F("01")).toLatin1());
  // Offset 25 passes over tag and version (10 characters), date (10) and company (5). What remains
  // is shop 00001, customer 0000000025 and the closing @.
  EXPECT_EQ(written.mid(25), QByteArray("000010000000025@"));
  EXPECT_FALSE(Sim->CardFace().isEmpty());
  EXPECT_EQ(Folder.Value(F("SELECT TotalPoint FROM Cust_Pt WHERE CustomerID = 25")).toInt(), 50);
  // EjectCard is not called here: after a run, taking the card is enough to bring the panel back
  // to waiting.
  Sim->TakeCard();
  ASSERT_TRUE(ZarirPanelRunUntil([&] { return Sim->WaitRunning(); }));

  // A write the device refuses raises its error and records nothing.
  Insert(Payload(1, 25));
  Sim->DeviceError(F("CRWWriteMSData"), 7);
  Panel->VBoxAddPoint->setValue(5);
  EXPECT_THROW(Panel->ButtonRunClick(), ECardReaderWriterError);
  // The one row is that of the first write; the 5 points of the failed one left no trace.
  EXPECT_EQ(Folder.Value(F("SELECT COUNT(*) FROM Cust_Pt")).toInt(), 1);
}

TEST_F(ZarirCardPanelFixture, MessageListKeepsOrderChecksAndOddTextsAcrossStarts) {
  MakePanel();
  TScriptedDialogs dialogs;
  // The texts hold =, brackets and semicolons, which have a meaning of their own in ini files.
  // Kept there as plain entries, they might not come back whole.
  for (const QString& text : {U("次回ご来店=10%引き"), U("[毎月]20日は; ポイント2倍"), U("ありがとう")}) {
    // The answer must be queued before the click, since the click opens the input dialog and needs
    // it right away.
    dialogs.Push(TDialogAnswer::Input(text));
    Panel->MessageAddClick();
  }
  EXPECT_TRUE(dialogs.Last().Text.contains(U("全角9文字")));
  // Row 2 moves to row 1 and the selection has to move along: MessageUseClick works on the current
  // row, and it is the moved text that must end up unchecked.
  Panel->CLBoxMessage->setCurrentRow(2);
  Panel->MessageUpClick();
  Panel->MessageUseClick();  // "ありがとう" unchecked
  // The old panel has to be gone before the new one is built. Assigning over it in MakePanel would
  // construct the second while the first still lived, and the test would not show a restart.
  Panel.reset();

  MakePanel();
  ASSERT_EQ(Panel->CLBoxMessage->count(), 3);
  EXPECT_EQ(Panel->CLBoxMessage->item(0)->text(), U("次回ご来店=10%引き"));
  EXPECT_EQ(Panel->CLBoxMessage->item(1)->text(), U("ありがとう"));
  EXPECT_EQ(Panel->CLBoxMessage->item(2)->text(), U("[毎月]20日は; ポイント2倍"));
  // The unchecked middle text drops out and the other two keep their order.
  EXPECT_EQ(Panel->CheckedMessages(), QStringList({U("次回ご来店=10%引き"), U("[毎月]20日は; ポイント2倍")}));
}

class ZarirCardPanelTalqoFixture : public ZarirCardPanelFixture {
 protected:
  // The layout is chosen by the ini line alone, so it is already in the folder's settings when the
  // panel is made.
  ZarirCardPanelTalqoFixture() : ZarirCardPanelFixture(F("CardDataType=8\n")) {}
};

TEST_F(ZarirCardPanelTalqoFixture, TalqoLinesAllowTwelveFullWidthCharacters) {
  MakePanel();
  // A full-width character takes two columns, so 24 columns give the 12 characters the prompt must
  // name.
  EXPECT_EQ(CardDataSettings().PrintWidth, 24);
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::Input(U("メモ")));
  Panel->MessageAddClick();
  EXPECT_TRUE(dialogs.Last().Text.contains(U("全角12文字"))) << dialogs.Last().Text.toStdString();
}

TEST_F(ZarirCardPanelFixture, WithoutTheLibraryThePanelSaysSoAndSlipsStillShow) {
  // Replaces the provider of the fixture before any panel exists. A null library with a text in
  // error is how a provider reports that there is none.
  SetCrwLibraryProvider([](QString* error) -> std::shared_ptr<ICrwLibrary> {
    LoadCrwLibrary(error);  // the real loader's message (no such library here)
    // Should the real loader leave no message, the name is filled in, so the check for it below
    // holds on either kind of machine.
    if (error && error->isEmpty()) *error = F("POSCRW");
    return nullptr;
  });
  QWidget tools;
  IFrameCardSystem* panel = CreateCardSystem(&tools);
  // The factory returns only the interface. The cast gives null if the settings led to another
  // panel class, and the assertion then stops the test before frame is used.
  auto* frame = dynamic_cast<TFrameZarirCardSystem*>(panel);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->LabelMsg->text().startsWith(U("現在使用できません"))) << frame->LabelMsg->text().toStdString();
  EXPECT_TRUE(frame->LabelMsg->text().contains(F("POSCRW")));
  EXPECT_FALSE(frame->ButtonRun->isEnabled());
  auto slip = Masters.NewSlip(Folder, Date());
  slip->SetID(3);
  // Taking a slip needs no device: customer and points come from the data folder, so they must
  // show even while the run button stays disabled.
  EXPECT_TRUE(panel->SetSlip(slip.get()));
  EXPECT_EQ(frame->VBoxCustomerID->value(), 25);
  EXPECT_GT(frame->VBoxAddPoint->value(), 0);
}


// The last valid day is six months (term 0) or one year (term 1) after registration, less a day.
// From 2024/03/31 six months lead to September, which has no 31st, so the count goes from the 30th
// and ends on 2024/09/29.
TEST(QuillonInitDate, EndOfValidityByTermAndShortMonths) {
  struct Row {
    int Term;
    QDate Registered;
    QString Shown;
  } rows[] = {
      {0, QDate(2024, 4, 10), U("使用期限：2024/10/09")},
      {1, QDate(2024, 4, 10), U("使用期限：2025/04/09")},
      {0, QDate(2024, 3, 31), U("使用期限：2024/09/29")},
  };
  TScriptedDialogs dialogs;
  for (const Row& row : rows) {
    QString shown;
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      // The label is read before the calendar is touched; afterwards it could belong to the newly
      // chosen day instead of the registered one.
      shown = static_cast<TInitDateDlg&>(form).LabelLimit->text();
      static_cast<TInitDateDlg&>(form).Calendar->setSelectedDate(QDate(2024, 5, 1));  // a click in the calendar
      return int(mrOk);
    }));
    TDateTime date = FromQDate(row.Registered);
    ASSERT_TRUE(InitDateDlg()->Execute(row.Term, date));
    EXPECT_EQ(shown, row.Shown) << row.Registered.toString().toStdString();
    // The date goes in as the registered day and comes out as the day picked in the dialog.
    EXPECT_EQ(ToQDate(date), QDate(2024, 5, 1));
  }
}

class QuillonCardPanelFixture : public ZarirCardPanelFixture {
 protected:
  QuillonCardPanelFixture() : ZarirCardPanelFixture(QString(), 3) {}
  void MakeCoursePanel() {
    // Kept in Course, not in the base's Panel, which stays null here. Helpers that go through
    // Panel, such as EjectAndTake, must therefore not be used with this fixture.
    Course = std::make_unique<TFrameZarirCardSystemForQuillon>();
    Course->SetOnCardRead([this](QObject*, TVesmarCardData*) { ++Reads; });
    Course->Init();
    ASSERT_TRUE(ZarirPanelRunUntil([&] { return Sim->WaitRunning(); }));
  }
  // Runs ahead of the base destructor, so the course panel is gone before the library provider is
  // cleared.
  ~QuillonCardPanelFixture() override { Course.reset(); }
  std::unique_ptr<TFrameZarirCardSystemForQuillon> Course;
};

TEST_F(QuillonCardPanelFixture, ColorsCardShowsItsPanelAndTheWriteStoresTheCourse) {
  MakeCoursePanel();
  EXPECT_EQ(CardDataSettings().PrintWidth, 18);
  const int before = Reads;
  // The course "01" stands between the customer number and the closing @.
  Sim->InsertCard((SerialCardVendorTag() + F("01") + Payload(1, 25, F("01"))).toLatin1());
  ASSERT_TRUE(ZarirPanelRunUntil([&] { return Reads > before; }));
  EXPECT_EQ(Course->CardData()->CardType, 1);
  EXPECT_TRUE(Course->RadioColors->isChecked());
  // isVisibleTo asks whether the child would show along with its parent, so the answer does not
  // depend on the panel being on the screen.
  EXPECT_TRUE(Course->PanelColors->isVisibleTo(Course.get()));
  EXPECT_FALSE(Course->PanelDue->isVisibleTo(Course.get()));
  EXPECT_TRUE(Course->LabelLimit->text().startsWith(U("使用期限 ")));
  // click() fires the clicked signal as a user would; setChecked() would not. The 14 visits set
  // here are stored by the write and checked on the second read.
  Course->RadioYear->click();
  EXPECT_EQ(Course->LabelCount->text(), U("回/14回"));

  // Reservation bonus: the box greys and fills the reserved points.
  Course->CBoxReservePoint->click();
  EXPECT_TRUE(Course->VBoxReservePoint->isEnabled());
  EXPECT_EQ(Course->VBoxReservePoint->value(), 100);
  Course->CBoxReservePoint->click();
  EXPECT_FALSE(Course->VBoxReservePoint->isEnabled());
  EXPECT_EQ(Course->VBoxReservePoint->value(), 0);

  Course->VBoxAddPoint->setValue(20);
  Course->ButtonRunClick();
  // The course is written back as the last field before the @.
  EXPECT_EQ(Sim->CardData().right(3), QByteArray("01@"));
  EXPECT_EQ(Folder.Value(F("SELECT CardType FROM Card_Quillon WHERE CustomerID = 25")).toInt(), 1);
  EXPECT_EQ(Folder.Value(F("SELECT ColorCustomerType FROM Card_Quillon WHERE CustomerID = 25")).toInt(), 1);
  // After the eject the figures come back with the course "quillon".
  EXPECT_EQ(Course->CardData()->CardType, 2);
  EXPECT_TRUE(Course->RadioQuillon->isChecked());
  Sim->TakeCard();
  ASSERT_TRUE(ZarirPanelRunUntil([&] { return !Course->EjectWatchRunning() && Sim->WaitRunning(); }));

  // The card read again brings the stored course state back.
  Sim->InsertCard((SerialCardVendorTag() + F("01") + Payload(1, 25, F("01"))).toLatin1());
  // The first card brought the count to before + 1, so only the second card's event satisfies
  // this.
  ASSERT_TRUE(ZarirPanelRunUntil([&] { return Reads > before + 1; }));
  EXPECT_EQ(Course->CardData()->CurrentPoint, 20);
  EXPECT_EQ(Course->CardData()->ColorTotalCount, 14);
}


TEST_F(ZarirCardPanelFixture, SettingsDialogSavesOnOkAndRefusesBadDays) {
  struct Row {
    const char* Lines;
    bool Refused;
  } rows[] = {{"30=割引\n45=ドリンク", false}, {"0=無料", true}, {"abc=1", true}, {"10", true}};
  // The check is static and takes the whole text, so it runs without a dialog. A line is refused
  // for a day of 0, a day that is no number, or a missing "=".
  for (const Row& row : rows)
    EXPECT_EQ(TZarirConfigDlg::CheckMorventLines(U(row.Lines)).startsWith(U("0より大きい数値で入力してください:")), row.Refused)
        << row.Lines;

  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TZarirConfigDlg&>(form);
    dlg.EditPrintX->setValue(12);
    dlg.EditDeviceName->setText(F("USB1"));
    return int(mrOk);
  }));
  ASSERT_TRUE(ZarirConfigDlg()->Execute());
  // OK must reach both the settings in memory and the stored ini value, hence one check on each.
  EXPECT_EQ(Environment->CardSystem.PrintX, 12);
  EXPECT_EQ(Environment->ReadString(F("CardSystem"), F("DeviceName"), QString()), F("USB1"));
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    static_cast<TZarirConfigDlg&>(form).EditPrintX->setValue(99);
    return int(mrCancel);
  }));
  EXPECT_FALSE(ZarirConfigDlg()->Execute());
  // The 99 typed before Cancel is dropped and the 12 saved earlier stays.
  EXPECT_EQ(Environment->CardSystem.PrintX, 12);
}

// The day list of the Morvent layout is checked when the dialog closes with OK: a bad line
// is told and the dialog stays open with what was typed, so the line can be mended there.
class ZarirMorventSettingsFixture : public ZarirCardPanelFixture {
 public:
  ZarirMorventSettingsFixture() : ZarirCardPanelFixture(F("CardDataType=6\n")) {}
};

TEST_F(ZarirMorventSettingsFixture, ABadDayLineKeepsTheSettingsDialogOpen) {
  ASSERT_EQ(Environment->CardSystem.CardDataType, 6);
  TScriptedDialogs dialogs;
  // The script runs while Execute has the dialog open. It takes dialogs by reference because it
  // queues further answers itself, for the messages its own clicks bring up.
  dialogs.Push(TDialogAnswer::FormDriven([&dialogs](QDialog& form) {
    auto& dlg = static_cast<TZarirConfigDlg&>(form);
    dlg.show();
    dlg.MemoMorvent->setPlainText(U("0=無料"));
    // Queued ahead of the click: the refusal shows its message inside Click() and needs the answer
    // there.
    dialogs.Push(TDialogAnswer::Message(mrOk));
    dlg.ButtonOK->Click();
    EXPECT_TRUE(dlg.isVisible()) << "refused: still open";
    EXPECT_EQ(dlg.MemoMorvent->toPlainText(), U("0=無料")) << "with what was typed";
    EXPECT_TRUE(dialogs.Last().Text.startsWith(U("0より大きい数値で入力してください:")));
    dialogs.Push(TDialogAnswer::Message(mrOk));
    dlg.accept();  // OK by the dialog's own accept (no button): checked the same
    EXPECT_TRUE(dlg.isVisible());
    // Nothing left over means both refusals, by button and by accept, really showed their message.
    EXPECT_EQ(dialogs.Pending(), 0);
    dlg.MemoMorvent->setPlainText(U("30=割引"));
    dlg.ButtonOK->Click();
    EXPECT_FALSE(dlg.isVisible());
    // Hands back the result the dialog got from its own successful close, so that Execute reports
    // OK.
    return dlg.result();
  }));
  ASSERT_TRUE(ZarirConfigDlg()->Execute());
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_NE(Environment->CardForMorvent, nullptr);
  EXPECT_EQ(Environment->CardForMorvent->Lines.Text().trimmed(), U("30=割引"));
}

}  // namespace
}  // namespace vesmar::test
