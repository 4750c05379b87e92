#pragma once
// A scripted serial card reader/writer on a socat pty pair, and the fixture of the serial card
// panels: an installation of company 1, shop 7 with customer 123 "鈴木 一郎".
#include "cards/data/DModuleCard.h"
#include "cards/data/VesmarCardData.h"
#include "cards/serial/CardRW.h"
#include "callerid/CallerIdPty.h"
#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/TextLiterals.h"
#include "support/Installation.h"

#include <QElapsedTimer>

#include <map>

namespace vesmar::test {
namespace {

// Plays the reader/writer: ACKs each frame (or NAKs the commands named), answers each ENQ
// with the next status of the last command (the last one repeats).
class SerialCardTestDevice {
 public:
  explicit SerialCardTestDevice(CallerIdPtyPair& pty) : Pty(pty) {}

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

  // Runs until the condition holds or time is up. The time is generous: on a loaded machine
  // the exchange with the panel can take seconds, and a passing run returns at once.
  bool RunUntil(const std::function<bool()>& condition, int timeoutMs = 30000) {
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < timeoutMs) Step();
    return condition();
  }
  QList<uint8_t> Commands;
  QList<QByteArray> Frames;
  QList<uint8_t> Answered;  // the command of each answer sent, in order
  std::map<uint8_t, QList<QByteArray>> Answers;
  QList<uint8_t> NakCommands;
  int Enqs = 0;

 private:
  void Step() {
    In += Pty.Receive(1, 20);
    while (!In.isEmpty()) {
      if (uint8_t(In[0]) == CardCtl::ENQ) {
        In.remove(0, 1);
        ++Enqs;
        QList<QByteArray>& list = Answers[Last];
        if (!list.isEmpty()) {
          Pty.Send(list.front());
          Answered.append(Last);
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

// The installation of the serial panels, SystemType as given.
class SerialCardPanelFixtureBase : public ::testing::Test {
 protected:
  void SetUpInstallation(int systemType) {
    if (!HasProgram(F("socat"))) GTEST_SKIP() << "socat is not installed";
    Pty = std::make_unique<CallerIdPtyPair>(Folder.Path());
    ASSERT_TRUE(Pty->Ready());
    WriteInstallation(Folder.Path(), F("[General]\nCompanyID=1\nShopID=7\n[CardSystem]\nEnabled=1\nSystemType=") +
                                         QString::number(systemType) + F("\nPortName=") + Pty->Device + F("\n"));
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
    Device = std::make_unique<SerialCardTestDevice>(*Pty);
    Device->Script(CardCmd::Init, {SerialCardTestDevice::Frame(CardCmd::Init, "000")});
    Device->Script(CardCmd::Read, {SerialCardTestDevice::Frame(CardCmd::Read, "004")});
  }
  void TearDownInstallation() {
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
  void InsertCard(const QString& record) {
    Device->Script(CardCmd::Read, {SerialCardTestDevice::Frame(CardCmd::Read, "100", record.toLatin1())});
  }

  TempFolder Folder;
  std::unique_ptr<CallerIdPtyPair> Pty;
  std::unique_ptr<SerialCardTestDevice> Device;
  TShop* Shop = nullptr;
};

}  // namespace
}  // namespace vesmar::test
