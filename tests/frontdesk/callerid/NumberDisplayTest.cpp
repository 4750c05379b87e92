// The caller-ID pop-up fed through the real copy-data channel: one pop-up per sender, the
// withheld number, a stored customer found on the worker thread (by either telephone number),
// the phone book in CP932 (found, saved, unwritable).
#include "frontdesk/callerid/VesmarNumberDisplayFm.h"

#include "../reservebook/ReserveBookFolder.h"

#include "customers/data/VesmarCustomerDm.h"
#include "platform/rtl/StringList.h"
#include "platform/sys/CopyDataChannel.h"
#include "ui/controls/ScreenArea.h"
#include "ui/controls/VesmarDialogs.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <thread>

#include <unistd.h>

namespace vesmar::test {
namespace {

class NumberDisplayTest : public ::testing::Test {
 protected:
  NumberDisplayTest() {
    QString error;
    EXPECT_TRUE(Receiver.Listen(F.Path(), &error)) << error.toStdString();
    QObject::connect(&Receiver, &TCopyDataReceiver::CallerNumberReceived, &Receiver,
                     [](const QString& key, const QString& number) { NumberDisplayController()->ShowNumber(key, number); });
  }
  ~NumberDisplayTest() override {
    delete NumberDisplayController();
    // The pop-ups' queued lookups run, and the pop-ups go, while this test's folder and
    // masters still exist: never in the next test, on records that are gone.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Sends as the monitor does, from another thread, and lets the pop-up finish its lookup.
  TFormNumberDisplay* Call(uint64_t sender, const QString& number) {
    bool sent = false, done = false;
    std::thread monitor([&] {
      sent = SendCallerNumber(F.Path(), sender, number);
      done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    monitor.join();
    EXPECT_TRUE(sent);
    TFormNumberDisplay* form = NumberDisplayController()->Find(QString::number(sender));
    if (form) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return !form->LookupRunning(); }, 5000));
    }
    QCoreApplication::processEvents();
    return form;
  }
  int StoreCustomer(const QString& family, const QString& tel1, const QString& tel2) {
    auto c = TCustomer::New();
    c->Shop = CurrentShop;
    c->SetID(GetDModuleCustomer()->GetNewCustomerID(CurrentShop->ID()));
    c->FamilyName = family;
    c->FirstName = QStringLiteral("花子");
    c->KanaFamilyName = QStringLiteral("ヤマダ");
    c->Sexuality = 1;
    c->Address()->Tel1 = tel1;
    c->Address()->Tel2 = tel2;
    return GetDModuleCustomer()->SaveCustomer(c.get(), false, true);
  }
  TReserveBookFolder F;
  TCopyDataReceiver Receiver;
};

TEST_F(NumberDisplayTest, OnePopupPerSenderAndTheWithheldNumber) {
  TFormNumberDisplay* a = Call(101, QStringLiteral("0300000001"));
  TFormNumberDisplay* b = Call(202, QStringLiteral("0300000002"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(NumberDisplayController()->Count(), 2);
  EXPECT_EQ(a->LabelNumber->text(), QStringLiteral("0300000001"));
  EXPECT_EQ(a->LabelMessage->text(), QStringLiteral("未登録の電話番号です"));
  EXPECT_FALSE(a->ButtonRegist->isHidden());

  TFormNumberDisplay* again = Call(101, QStringLiteral("P"));
  EXPECT_EQ(again, a) << "the same sender reuses its pop-up";
  EXPECT_EQ(NumberDisplayController()->Count(), 2);
  EXPECT_EQ(a->LabelNumber->text(), QStringLiteral("非通知"));
  EXPECT_TRUE(a->LabelMessage->text().isEmpty());
  EXPECT_TRUE(a->PanelCustomer->isHidden());
  EXPECT_TRUE(a->ButtonRegist->isHidden());
  EXPECT_FALSE(a->LookupRunning()) << "nothing is looked up";
  EXPECT_EQ(b->LabelNumber->text(), QStringLiteral("0300000002")) << "the other pop-up is untouched";
}

TEST_F(NumberDisplayTest, StoredCustomerIsShown) {
  const int first = StoreCustomer(QStringLiteral("山田"), QStringLiteral("03-1234-5678"), QString());
  const int second = StoreCustomer(QStringLiteral("川上"), QStringLiteral("090-0000-0000"), QStringLiteral("045-111-2222"));
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  struct TRow {
    const char* Name;
    QString Number;
    int ID;
    QString Family;
  } rows[] = {{"first number", QStringLiteral("0312345678"), first, QStringLiteral("山田")},
              {"second number", QStringLiteral("0451112222"), second, QStringLiteral("川上")}};
  for (const TRow& r : rows) {
    TFormNumberDisplay* form = Call(303, r.Number);
    ASSERT_NE(form, nullptr) << r.Name;
    EXPECT_TRUE(form->Customer()->GetEnabled()) << r.Name;
    EXPECT_EQ(form->Customer()->ID(), r.ID) << r.Name;
    EXPECT_TRUE(form->LabelName->text().startsWith(r.Family)) << r.Name;
    EXPECT_TRUE(form->LabelCustomerInfo->text().startsWith(QStringLiteral(" [ID:%1] ").arg(r.ID))) << r.Name;
    EXPECT_FALSE(form->PanelCustomer->isHidden()) << r.Name;
    EXPECT_TRUE(form->ButtonRegist->isHidden()) << r.Name;
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->LabelLastVisit->text().startsWith(QStringLiteral("前回来店")); }, 3000))
        << r.Name;
  }
}

TEST_F(NumberDisplayTest, PhoneBookInCp932) {
  const QString book = TFormNumberDisplay::PhoneBookFileName();
  {
    // "取引先①" in CP932 (the circled digit is 0x8740 there).
    QFile f(book);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0311112222=\x8E\xE6\x88\xF8\x90\xE6\x87\x40\r\n");
  }
  // A customer with the same number is never looked up: the phone book wins.
  StoreCustomer(QStringLiteral("山田"), QStringLiteral("03-1111-2222"), QString());
  TFormNumberDisplay* form = Call(404, QStringLiteral("0311112222"));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->LabelName->text(), QStringLiteral("取引先①"));
  EXPECT_FALSE(form->ButtonModPhoneBook->isHidden());
  EXPECT_FALSE(form->Customer()->GetEnabled());

  // "変更" renames; the file is CP932 ("髙" is FB FC there). It names callers: written
  // again under umask 000 it gives others nothing.
  F.Dialogs.Push(TDialogAnswer::Input(QStringLiteral("髙橋商店")));
  {
    ScopedUmask mask(0);
    form->ButtonModPhoneBookClick();
  }
  EXPECT_EQ(QFile::permissions(book) & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther), QFile::Permissions());
  EXPECT_EQ(F.Dialogs.Last().Text, QStringLiteral("「0311112222」の新しい名前を入力してください"));
  QFile f(book);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  f.close();
  EXPECT_EQ(bytes, QByteArray("0311112222=\xFB\xFC\x8B\xB4\x8F\xA4\x93\x58\r\n")) << bytes.toHex().toStdString();
  EXPECT_EQ(form->LabelName->text(), QStringLiteral("髙橋商店"));

  // An unwritable book: the message, and the file as it was.
  QFile::setPermissions(QFileInfo(book).absolutePath(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  F.Dialogs.Push(TDialogAnswer::Input(QStringLiteral("別名")));
  F.Dialogs.Push(TDialogAnswer::Message(mrOk));
  form->ButtonModPhoneBookClick();
  QFile::setPermissions(QFileInfo(book).absolutePath(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  if (::geteuid() != 0) {
    EXPECT_EQ(F.Dialogs.Last().Text, QStringLiteral("電話番号リストの保存に失敗しました。\r\n設定を確認してください"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
  }
}

}  // namespace
}  // namespace vesmar::test

namespace vesmar::test {
namespace {

// "詳細 ..." opens the customer editor; "新規の顧客として登録する" registers the caller with the
// number as first telephone number; "既存の顧客データを更新する" gives a picked customer the
// number as second telephone number when the first is refused; both entries are off while
// their dialogs are not connected.
TEST_F(NumberDisplayTest, RegisteringTheCallerAsANewOrAnExistingCustomer) {
  TFormNumberDisplay* form = Call(303, QStringLiteral("0312345678"));
  ASSERT_NE(form, nullptr);
  form->UpdateRegistEntries();
  EXPECT_FALSE(form->popRegistNew->isEnabled());
  EXPECT_FALSE(form->popRegistExisting->isEnabled());

  TScriptedDialogs dialogs;
  dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
  form->OnRegistCustomer = [](TCustomer* c) {
    c->Shop = CurrentShop;
    c->SetID(GetDModuleCustomer()->GetNewCustomerID(CurrentShop->ID()));
    c->FamilyName = QStringLiteral("森");
    c->KanaFamilyName = QStringLiteral("もり");
    return true;
  };
  int edited = 0;
  form->OnEditCustomerInfo = [&edited](TCustomer*) { return ++edited, false; };
  form->UpdateRegistEntries();
  EXPECT_TRUE(form->popRegistNew->isEnabled());
  dialogs.Push(TDialogAnswer::Message(mrYes));  // 詳細情報を入力しますか？
  form->popRegistNew->trigger();
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("詳細情報を入力しますか？"));
  EXPECT_EQ(edited, 1);
  ASSERT_TRUE(form->Customer()->GetEnabled());
  EXPECT_EQ(form->LabelName->text().left(1), QStringLiteral("森"));
  auto stored = TCustomer::New();
  ASSERT_TRUE(GetDModuleCustomer()->LoadCustomer(CurrentShop->ID(), form->Customer()->ID(), stored.get()));
  EXPECT_EQ(stored->Address()->Tel1, QStringLiteral("0312345678"));

  const int other = StoreCustomer(QStringLiteral("大野"), QStringLiteral("03-0000-1111"), QString());
  ASSERT_GT(other, 0);
  form->OnPickCustomer = [other]() -> std::unique_ptr<TCustomer> {
    auto c = TCustomer::New();
    c->Shop = CurrentShop;
    c->SetID(other);
    return c;
  };
  form->UpdateRegistEntries();
  EXPECT_TRUE(form->popRegistExisting->isEnabled());
  dialogs.Push(TDialogAnswer::Message(mrNo));   // not as TEL 1
  dialogs.Push(TDialogAnswer::Message(mrYes));  // as TEL 2
  form->popRegistExisting->trigger();
  EXPECT_TRUE(dialogs.Last().Text.contains(QStringLiteral("TEL 2 ")));
  auto updated = TCustomer::New();
  ASSERT_TRUE(GetDModuleCustomer()->LoadCustomer(CurrentShop->ID(), other, updated.get()));
  EXPECT_EQ(updated->Address()->Tel1, QStringLiteral("03-0000-1111"));
  EXPECT_EQ(updated->Address()->Tel2, QStringLiteral("0312345678"));
  EXPECT_EQ(form->Customer()->ID(), other);
  form->hide();
}

// The pop-up at the bottom right keeps its title bar and its buttons above the panel, and a
// place stored on a larger screen is brought back inside.
TEST_F(NumberDisplayTest, ThePopupStaysAboveThePanel) {
  const QRect area(0, 0, 1366, 728);
  SetScreenWorkArea(area);
  Environment->WriteString(QStringLiteral("NumberDisplay"), QStringLiteral("LastLeft"), QStringLiteral("1800"));
  Environment->WriteString(QStringLiteral("NumberDisplay"), QStringLiteral("LastTop"), QStringLiteral("1000"));
  for (uint64_t sender : {404u, 405u}) {
    TFormNumberDisplay* form = Call(sender, QStringLiteral("P"));
    ASSERT_NE(form, nullptr);
    const QRect frame = WindowFrameRect(form);
    EXPECT_TRUE(area.contains(frame)) << sender << ": " << frame.x() << "," << frame.y() << " " << frame.width() << "×"
                                      << frame.height();
    form->hide();
    Environment->WriteString(QStringLiteral("NumberDisplay"), QStringLiteral("LastLeft"), QString());
    Environment->WriteString(QStringLiteral("NumberDisplay"), QStringLiteral("LastTop"), QString());
  }
  SetScreenWorkArea({});
}

}  // namespace
}  // namespace vesmar::test
