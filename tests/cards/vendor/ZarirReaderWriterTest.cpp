// The vendor-library reader/writer against the device simulator.
#include "cards/serial/CardRW.h"
#include "cards/vendor/CrwSimulator.h"
#include "cards/vendor/ZarirCardReaderWriter.h"

#include "platform/rtl/TextLiterals.h"

#include <QCoreApplication>
#include <QThread>
#include <QElapsedTimer>

namespace vesmar::test {
namespace {

// Read and cancel handlers run on the main thread, so its event loop must turn while a test waits
// for them; a plain sleep would hold them back until the timeout.
bool ZarirRunUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
  QElapsedTimer t;
  t.start();
  while (!condition() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return condition();
}

class ZarirReaderWriterFixture : public ::testing::Test {
 protected:
  // The status handler is set before Open, so the change to 1 is recorded as well. It writes
  // through this, so a reader must not outlive the fixture.
  std::shared_ptr<TZarirCardReaderWriter> Open(const QString& device = F("USB0")) {
    auto reader = std::make_shared<TZarirCardReaderWriter>(device, Sim);
    reader->SetOnStatusChange([this](ICardReaderWriter* r) { Statuses << r->GetStatus(); });
    reader->Open();
    return reader;
  }
  std::shared_ptr<TCrwSimulator> Sim = std::make_shared<TCrwSimulator>();
  QList<int> Statuses;
};

TEST_F(ZarirReaderWriterFixture, OpenSetsTheSerialLineOnlyForComPorts) {
  auto com = Open(F("COM3"));
  EXPECT_TRUE(com->GetActive());
  EXPECT_EQ(Sim->CommState().BaudRate, 9600u);
  EXPECT_EQ(Sim->CommState().ByteSize, 8);
  EXPECT_EQ(Sim->CommState().Parity, 2);
  EXPECT_EQ(Sim->CommState().StopBits, 0);
  com->Close();
  // Compared before the second reader is opened, because both readers add to the same list.
  EXPECT_EQ(Statuses, QList<int>({1, 0}));

  // The simulator goes on counting across readers, so a count still at 1 afterwards shows that the
  // USB open set no line.
  auto usb = Open(F("USB0"));
  EXPECT_EQ(Sim->CallCount(F("CRWSetCommDCBState")), 1);  // only the COM port's
  EXPECT_EQ(usb->GetStatus(), 1);
}

TEST_F(ZarirReaderWriterFixture, MagneticTextsTagsAndPayloads) {
  struct Row {
    const char* Name;
    QByteArray OnCard;
    QString Payload;
    bool Raises;
  };
  const QByteArray tag = SerialCardVendorTag().toLatin1();
  // The tag is matched without regard to case, and the two version characters after it are cut off
  // with it. A card holding only these gives an empty payload, not an error.
  const Row rows[] = {
      {"own tag", tag + "01" + "2024/05/01000010000700000001 23@", F("2024/05/01000010000700000001 23@"), false},
      {"tag in other case", tag.toLower() + "01abc", F("abc"), false},
      {"other tag", "SOMEONES01abc", QString(), true},
      {"tag and version only", tag + "01", QString(), false},
  };
  auto reader = Open();
  for (const Row& row : rows) {
    Sim->InsertCard(row.OnCard);
    // The old text makes a difference visible: a refused read must leave the payload empty and not
    // the one from before.
    reader->SetMSData(F("stale"));
    if (row.Raises) {
      EXPECT_THROW(reader->ReadMSData(), ECardReaderWriterError) << row.Name;
    } else {
      EXPECT_NO_THROW(reader->ReadMSData()) << row.Name;
    }
    EXPECT_EQ(reader->GetMSData(), row.Payload) << row.Name;
  }
  // Writing puts the tag and version in front of the payload.
  reader->SetMSData(F("2024/05/01000010000700000001 23@"));
  // The card of the last row is still inside, so there is something to write on.
  reader->WriteMSData();
  EXPECT_EQ(Sim->CardData(), tag + "01" + "2024/05/01000010000700000001 23@");
}

TEST_F(ZarirReaderWriterFixture, PrintCoordinatesByStyle) {
  struct Row {
    int Style;
    QList<QPair<int, int>> At;  // x, y of each line
  };
  // Lines are 30 apart. Style 1 moves down in y from 0 to 60, while style 3 keeps y and steps back
  // in x: 4, then 4 - 30 = -26, then -56.
  const Row rows[] = {{1, {{4, 0}, {4, 30}, {4, 60}}}, {3, {{4, 0}, {-26, 0}, {-56, 0}}}};
  auto reader = Open();
  Sim->InsertCard("x");
  for (const Row& row : rows) {
    reader->SetPrintOption(F("PrintStyle"), QString::number(row.Style));
    reader->SetPrintLines({U("一行目"), F("two"), F("three")});
    reader->Print();
    const auto face = Sim->CardFace();
    // Three lines in the second round too means the first print's lines are not kept. The
    // assertion also guards the indexing below.
    ASSERT_EQ(face.size(), 3) << row.Style;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(face[i].X, row.At[i].first) << row.Style << " line " << i;
      EXPECT_EQ(face[i].Y, row.At[i].second) << row.Style << " line " << i;
      EXPECT_EQ(face[i].Style, row.Style);
    }
    EXPECT_EQ(face[0].Text, U("一行目"));
  }
  reader->SetPrintOption(F("PrintX"), F("not a number"));
  // An option text that is no number is passed over, and the 4 used for the prints above remains.
  EXPECT_EQ(reader->PrintX(), 4);
}

TEST_F(ZarirReaderWriterFixture, WaitReadsTheCardOnTheMainThreadAndCloseCancelsAWait) {
  auto reader = Open();
  int reads = 0;
  int cancels = 0;
  // The wait reads the card by itself: no ReadMSData is called here, yet the payload is there
  // afterwards.
  reader->SetOnReadCard([&](ICardReaderWriter* r) {
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(r->GetStatus(), 3);
    ++reads;
  });
  reader->SetOnWaitCancelled([&](ICardReaderWriter*) { ++cancels; });
  reader->WaitForCard();
  EXPECT_EQ(reader->GetStatus(), 2);
  Sim->InsertCard(SerialCardVendorTag().toLatin1() + "01payload");
  ASSERT_TRUE(ZarirRunUntil([&] { return reads == 1; }));
  EXPECT_EQ(reader->GetMSData(), F("payload"));
  reader->CardOut();
  EXPECT_EQ(reader->GetStatus(), 1);
  Sim->TakeCard();

  // The device cancels a wait: status back to 1.
  reader->WaitForCard();
  // The wait has to have reached the device first, or there would be nothing for it to cancel.
  ASSERT_TRUE(ZarirRunUntil([&] { return Sim->WaitRunning(); }));
  Sim->CancelWaitOnDevice();
  ASSERT_TRUE(ZarirRunUntil([&] { return cancels == 1; }));
  EXPECT_EQ(reader->GetStatus(), 1);

  // Close while waiting: the wait is cancelled before the device is closed.
  reader->WaitForCard();
  ASSERT_TRUE(ZarirRunUntil([&] { return Sim->WaitRunning(); }));
  reader->Close();
  // No event loop turns between Close and this check, so the cancel handler was called from within
  // Close.
  EXPECT_EQ(cancels, 2);
  EXPECT_EQ(reader->GetStatus(), 0);
  EXPECT_FALSE(Sim->WaitRunning());
  const QStringList calls = Sim->Calls();
  // The wait's function handle is closed ahead of the device it belongs to.
  EXPECT_EQ(calls.mid(calls.size() - 2), QStringList({F("CRWCloseFunction"), F("CRWCloseDevice")}));
  EXPECT_EQ(reads, 1);
}

TEST_F(ZarirReaderWriterFixture, RefusalsDeviceErrorsAndLostFunctionHandles) {
  // Refuse makes the library function itself return a code, while Error lets the call go through
  // and report a device error. The eject row sets neither: its error comes from the empty device.
  struct Row {
    const char* Name;
    const char* Function;
    int Refuse;
    int Error;
    std::function<void(TZarirCardReaderWriter&)> Run;
    QString Message;
  } rows[] = {
      {"open refused", "CRWInitial", 5, 0, [](auto& r) { r.Close(); r.Open(); }, U("初期化に失敗しました( エラーコード = 5 )")},
      {"write device error", "CRWWriteMSData", 0, 7, [](auto& r) { r.WriteMSData(); }, U("ＣＲＷエラーコード=7) 結果値=2")},
      {"print refused", "CRWPrint", 9, 0, [](auto& r) { r.Print(); }, U("カードに印字できませんでした。(エラーコード=9)")},
      {"eject without card", "CRWCardOut", 0, 0, [](auto& r) { r.CardOut(); }, U("CRWエラーコード = 31")},
  };
  auto reader = Open();
  for (const Row& row : rows) {
    // The previous row may have left the reader closed, as "open refused" does. The fault is set
    // only after this, so that it strikes in Run, inside the try.
    reader->Open();
    Sim->TakeCard();
    if (row.Refuse) Sim->Refuse(F(row.Function), row.Refuse);
    if (row.Error) {
      // With a card inside, the error found is the scripted one and not that of the missing card.
      Sim->InsertCard("x");
      Sim->DeviceError(F(row.Function), row.Error);
    }
    try {
      row.Run(*reader);
      // Records the failure without leaving the loop, so the remaining rows still run and the
      // fault is still cleared below.
      ADD_FAILURE() << row.Name << ": no error";
    } catch (const ECardReaderWriterError& e) {
      EXPECT_EQ(e.Message(), row.Message) << row.Name;
    }
    // Zero lifts the fault. A refusal of CRWInitial left standing would make the next row's Open
    // throw outside the try.
    Sim->Refuse(F(row.Function), 0);
    Sim->DeviceError(F(row.Function), 0);
  }
  reader->Open();

  // The library loses the wait's handle: the wait ends with a message, not "waiting" for ever.
  reader->WaitForCard();
  ASSERT_TRUE(ZarirRunUntil([&] { return Sim->WaitRunning(); }));
  Sim->ForgetFunctions();
  // The loss is noticed by the wait and not in a call of the test, so it cannot be caught here:
  // the status falls back to 1 and the text is kept in WaitError.
  ASSERT_TRUE(ZarirRunUntil([&] { return reader->GetStatus() == 1; }));
  EXPECT_EQ(reader->WaitError(), U("カード待機状態にできませんでした( エラーコード=6 )"));
}

// The simulator by itself, as a PC without the device meets it.
TEST(CrwSimulatorDevice, FunctionsWithAndWithoutACard) {
  TCrwSimulator sim;
  const uint32_t h = sim.CRWOpenDevice("USB0");
  // The values start at -1, so a 0 seen later must have been stored by the call.
  int32_t err = -1, func = 0, result = -1, track = 1;
  // without a card: reading, writing and printing give the no-card error and result 2
  char buffer[8];
  int32_t size = sizeof buffer;
  // The return value tells only whether the call was accepted. Trouble on the device comes back in
  // err and result, so 0 is right even without a card.
  ASSERT_EQ(sim.CRWGetMSData(h, err, func, track, size, buffer), 0);
  EXPECT_EQ(err, TCrwSimulator::NoCardError);
  // The buffer was never filled by the test, so the empty string has to be written by the call.
  EXPECT_STREQ(buffer, "");
  ASSERT_EQ(sim.CRWWriteMSData(h, err, func, result), 0);
  EXPECT_EQ(err, TCrwSimulator::NoCardError);
  EXPECT_EQ(result, 2);
  ASSERT_EQ(sim.CRWPrint(h, err, func, result), 0);
  EXPECT_EQ(err, TCrwSimulator::NoCardError);
  EXPECT_EQ(result, 2);
  // with one: the text cut to the buffer less its closing NUL, written, printed, erased
  sim.InsertCard("ABCDEFGHIJ");
  ASSERT_EQ(sim.CRWGetMSData(h, err, func, track, size, buffer), 0);
  EXPECT_EQ(err, 0);
  // Eight bytes hold seven characters and the NUL, so ABCDEFGHIJ is cut after G.
  EXPECT_STREQ(buffer, "ABCDEFG");
  ASSERT_EQ(sim.CRWSetMSData(h, err, func, track, "NEW"), 0);
  ASSERT_EQ(sim.CRWWriteMSData(h, err, func, result), 0);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(sim.CardData(), QByteArray("NEW"));
  // Handing over a line and printing it are two calls, as with CRWSetMSData and CRWWriteMSData;
  // the face is looked at only after the second.
  ASSERT_EQ(sim.CRWPrintData(h, err, func, 1, 2, 0, "x"), 0);
  ASSERT_EQ(sim.CRWPrint(h, err, func, result), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(sim.CardFace().size(), 1);
  ASSERT_EQ(sim.CRWErasePrint(h, err, func), 0);
  EXPECT_TRUE(sim.CardFace().isEmpty());
  EXPECT_EQ(sim.EraseCount(), 1);
  sim.DeviceError(QStringLiteral("CRWErasePrint"), 5);
  // A device error still returns 0 and shows in err, unlike the refusal below, which is the return
  // value itself.
  ASSERT_EQ(sim.CRWErasePrint(h, err, func), 0);
  EXPECT_EQ(err, 5);
  EXPECT_EQ(sim.EraseCount(), 1) << "a device error erases nothing";
  sim.Refuse(QStringLiteral("CRWErasePrint"), 3);
  EXPECT_EQ(sim.CRWErasePrint(h, err, func), 3);
  EXPECT_EQ(sim.EraseCount(), 1);
}

TEST(CrwSimulatorDevice, PrintModeHandlesAndClosing) {
  TCrwSimulator sim;
  const uint32_t h = sim.CRWOpenDevice("USB0");
  int32_t err = 0, func = 0;
  TCrwPrintMode mode;
  // The slots get 10 to 21, all different, so a value read back from the wrong slot would be
  // noticed.
  for (int i = 0; i < 12; ++i) mode.Values[i] = 10 + i;
  ASSERT_EQ(sim.CRWSetPrintMode(h, err, func, mode), 0);
  TCrwPrintMode got;
  // Overwritten beforehand so that the 10 can only come from the call.
  got.Values[0] = -1;
  ASSERT_EQ(sim.CRWGetPrintMode(h, err, func, got), 0);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(got.Values[i], 10 + i) << i;
  EXPECT_EQ(got.Values[11], 0) << "the head width is read only";
  sim.Refuse(QStringLiteral("CRWSetPrintMode"), 2);
  mode.Values[0] = 99;
  EXPECT_EQ(sim.CRWSetPrintMode(h, err, func, mode), 2);
  sim.Refuse(QStringLiteral("CRWGetPrintMode"), 2);
  TCrwPrintMode untouched;
  untouched.Values[0] = -7;
  EXPECT_EQ(sim.CRWGetPrintMode(h, err, func, untouched), 2);
  // A refused read leaves the caller's structure as it was.
  EXPECT_EQ(untouched.Values[0], -7);
  sim.Refuse(QStringLiteral("CRWGetPrintMode"), 0);
  ASSERT_EQ(sim.CRWGetPrintMode(h, err, func, got), 0);
  // Slot 0 still has the 10 from the first setting; the 99 came with the refused one.
  EXPECT_EQ(got.Values[0], 10) << "a refused setting is not kept";
  // closing a function: once, and only on the device's own handle
  int32_t result = 0;
  ASSERT_EQ(sim.CRWInitial(h, err, func, 0), 0);
  // The wrong device handle must not use up the function: the next line still closes it, and only
  // the third attempt finds it unknown.
  EXPECT_EQ(sim.CRWCloseFunction(h + 1, func), CrwCode::UnknownFunction);
  EXPECT_EQ(sim.CRWCloseFunction(h, func), 0);
  EXPECT_EQ(sim.CRWCloseFunction(h, func), CrwCode::UnknownFunction);
  // closing the device on another handle keeps it
  ASSERT_EQ(sim.CRWInitial(h, err, func, 0), 0);
  sim.CRWCloseDevice(h + 1);
  // The function is still known, so the close on the foreign handle did nothing.
  EXPECT_EQ(sim.CRWResultFunction(h, func, result), 0);
  ASSERT_EQ(sim.CRWInitial(h, err, func, 0), 0);
  sim.CRWCloseDevice(h);
  // Closing the device on its own handle also ends the functions opened on it.
  EXPECT_EQ(sim.CRWResultFunction(h, func, result), CrwCode::UnknownFunction);
}

TEST(ZarirLibraryLoader, MissingLibraryIsNamedAndOpenSaysSo) {
  QString error;
  // With the library installed the loader succeeds and there is no message to test, so the test is
  // skipped.
  if (LoadCrwLibrary(&error)) GTEST_SKIP() << "the maker's library is installed here";
  EXPECT_TRUE(error.contains(F("POSCRW"))) << error.toStdString();
  EXPECT_TRUE(error.contains(U("インストールされていません")));
  // A reader can be built without a library; it keeps the loader's text, and only Open throws,
  // with exactly that message.
  TZarirCardReaderWriter reader(F("COM1"), nullptr, error);
  try {
    reader.Open();
    ADD_FAILURE() << "opened without a library";
  } catch (const ECardReaderWriterError& e) {
    EXPECT_EQ(e.Message(), error);
  }
  EXPECT_FALSE(reader.GetActive());
}

}  // namespace
}  // namespace vesmar::test
