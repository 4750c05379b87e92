// The pay dialog driven through the dialog service: amounts, countdown, edit mode.
#include "SettleMasters.h"

#include "core/settings/VesmarEnvironments.h"
#include "slips/settle/PayDlg.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace vesmar::test {
namespace {

// The system money format of an amount.
QString PayDlgYen(const char* amount) { return QChar(0x00A5) + QString::fromLatin1(amount); }

class PayDlgFixture : public ::testing::Test {
 protected:
  PayDlgFixture() : Masters(Folder) {
    Environment->Slip.PayDialogWaitSec = 0;
    Environment->Slip.ReceiptType = 0;
    Environment->CashDrawer.Enabled = false;
  }
  // A slip of 10,000 with tax included.
  std::unique_ptr<TVesmarSlip> Slip() {
    auto slip = Masters.NewSlip(Folder, Date());
    slip->TaxType = 2;
    slip->Techs()->GetItem(0)->Count = 2;
    EXPECT_EQ(slip->GetSales(3), Currency(10000));
    return slip;
  }
  static void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }

  TSlipStorageFolder Folder;
  SettleMasters Masters;
  TScriptedDialogs Dialogs;
};

struct PayDlgRow {
  const char* Name;
  int Method;
  const char* Gift;
  const char* Cash;
  const char* Card;
  const char* Received;  // nullptr: leave the box; the gift is typed last
  QString WantCash, WantCard, WantDue, WantChange;
  bool WantReceivedEnabled;
  bool WantOK;
};

TEST_F(PayDlgFixture, AmountsAsTyped) {
  const PayDlgRow rows[] = {
      {"card, 3,000 in cash, 5,000 received", 1, nullptr, "3000", nullptr, "5000", F("3000"), F("7,000"),
       F("10,000"), PayDlgYen("2,000"), true, true},
      {"card, 3,000 in cash, 2,000 received", 1, nullptr, "3000", nullptr, "2000", F("3000"), F("7,000"),
       F("10,000"), QString(), true, false},
      {"card, the whole amount on the card", 1, nullptr, nullptr, nullptr, nullptr, F("0"), F("10,000"),
       F("10,000"), PayDlgYen("0"), false, true},
      {"cash, gift of 1,000, 10,000 received", 0, "1000", nullptr, nullptr, "10,000", F("9,000"), F("0"),
       F("9,000"), PayDlgYen("1,000"), true, true},
      {"card, gift of 1,000 after 3,000 cash", 1, "1000", "3000", nullptr, "3000", F("3,000"), F("6,000"),
       F("9,000"), PayDlgYen("0"), true, true},
      // Typing in the card box moves the rest to cash; the money received is asked for
      // whenever some cash is paid, also with the card method.
      {"cash, 4,000 on the card", 0, nullptr, nullptr, "4000", "6000", F("6,000"), F("4000"), F("10,000"),
       PayDlgYen("0"), true, true},
      {"card, 1 in cash, 1 received", 1, nullptr, "1", nullptr, "1", F("1"), F("9,999"), F("10,000"),
       PayDlgYen("0"), true, true},
      {"cash, all on the card", 0, nullptr, nullptr, "10000", "0", F("0"), F("10000"), F("10,000"),
       PayDlgYen("0"), true, true},
      // A box that holds no number keeps the other figures and OK stays off until it does.
      {"not a number in the cash box", 0, nullptr, "abc", nullptr, "10000", F("abc"), F("0"), F("10,000"),
       QString(), true, false},
  };
  TPayDlg* dlg = PayDlg();
  // The shortage is named in yen: 3,000 in cash and 2,000 received.
  {
    auto slip = Slip();
    slip->SetPayMethod(1);
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
      Type(dlg->EditCash, F("3000"));
      Type(dlg->EditReceived, F("2000"));
      EXPECT_EQ(dlg->LabelOKHint->text(),
                U("お預り金額が現金のお支払より 1,000 円足りません。お預り金額を入力してください。"));
      Type(dlg->EditCash, F("abc"));
      EXPECT_EQ(dlg->LabelOKHint->text(), U("金額の欄に数字でない文字があります。金額は数字で入力してください。"));
      return int(mrCancel);
    }));
    EXPECT_FALSE(dlg->Execute(slip.get(), false));
  }
  for (const PayDlgRow& row : rows) {
    auto slip = Slip();
    slip->SetPayMethod(row.Method);
    bool checked = false;
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
      if (row.Cash) Type(dlg->EditCash, QString::fromLatin1(row.Cash));
      if (row.Card) Type(dlg->EditCard, QString::fromLatin1(row.Card));
      if (row.Received) Type(dlg->EditReceived, QString::fromLatin1(row.Received));
      if (row.Gift) Type(dlg->EditGift, QString::fromLatin1(row.Gift));
      EXPECT_EQ(dlg->EditCash->text(), row.WantCash) << row.Name;
      EXPECT_EQ(dlg->EditCard->text(), row.WantCard) << row.Name;
      EXPECT_EQ(dlg->LabelAmountDue->text(), row.WantDue) << row.Name;
      EXPECT_EQ(dlg->LabelChange->text(), row.WantChange) << row.Name;
      EXPECT_EQ(dlg->EditReceived->isEnabled(), row.WantReceivedEnabled) << row.Name;
      EXPECT_EQ(dlg->ButtonOK->isEnabled(), row.WantOK) << row.Name;
      // OK off says why: the money short, or a box that is no number.
      EXPECT_EQ(dlg->LabelOKHint->text().isEmpty(), row.WantOK) << row.Name;
      checked = true;
      return int(mrCancel);
    }));
    EXPECT_FALSE(dlg->Execute(slip.get(), false)) << row.Name;
    EXPECT_TRUE(checked) << row.Name;
  }
}

// "料金小計" is the slip's sales (kind 1): with the tax included that is the price the
// customer pays, with the tax added it is the amount before tax.
TEST_F(PayDlgFixture, TheSubtotalTaxAndTotalByTaxType) {
  struct Row {
    const char* Name;
    uint8_t TaxType;
    double Rate;
    int Price;
    QString WantSubTotal, WantTaxCaption, WantTax, WantTotal;
  } rows[] = {
      {"tax included", 2, 0.1, 5500, PayDlgYen("11,000"), U("（消費税）"), U("（") + PayDlgYen("1,000") + U("）"),
       PayDlgYen("11,000")},
      {"tax added", 1, 0.1, 5000, PayDlgYen("10,000"), U("消費税"), PayDlgYen("1,000"), PayDlgYen("11,000")},
      {"no tax", 0, 0.0, 5000, PayDlgYen("10,000"), QString(), QString(), PayDlgYen("10,000")},
  };
  TPayDlg* dlg = PayDlg();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    auto slip = Masters.NewSlip(Folder, Date());
    slip->TaxType = row.TaxType;
    slip->TaxRate = row.Rate;
    slip->Techs()->GetItem(0)->Price = Currency(row.Price);
    slip->Techs()->GetItem(0)->Count = 2;
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
      EXPECT_EQ(dlg->LabelSubTotal->text(), row.WantSubTotal);
      EXPECT_EQ(dlg->LabelTaxCaption->text(), row.WantTaxCaption);
      EXPECT_EQ(dlg->LabelTax->text(), row.WantTax);
      EXPECT_EQ(dlg->LabelTotal->text(), row.WantTotal);
      return int(mrCancel);
    }));
    dlg->Execute(slip.get(), false);
  }
}

TEST_F(PayDlgFixture, OKStoresThePaymentAndClosesAfterTheCountdown) {
  Environment->Slip.PayDialogWaitSec = 3;
  auto slip = Slip();
  slip->SetPayMethod(1);
  TPayDlg* dlg = PayDlg();
  int paid = 0;
  dlg->OnPaid = [&paid](TPayDlg*) { ++paid; };
  QStringList labels;
  bool cancelDuringCountdown = true;
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    Type(dlg->EditCash, F("3000"));
    Type(dlg->EditReceived, F("5000"));
    dlg->ComboStaff->setCurrentIndex(dlg->ComboStaff->findText(U("山田 花子")));
    dlg->ButtonOK->click();
    labels << dlg->LabelCountDown->text();
    cancelDuringCountdown = dlg->ButtonCancel->isEnabled();
    EXPECT_EQ(dlg->ButtonOK->text(), U("すぐ閉じる"));
    for (int tick = 0; tick < 3 && dlg->result() != QDialog::Accepted; ++tick) {
      dlg->TimerCountDownTimer();
      labels << dlg->LabelCountDown->text();
    }
    return dlg->result();
  }));
  const TDateTime before = Now();
  EXPECT_TRUE(dlg->Execute(slip.get(), false));
  EXPECT_EQ(labels, QStringList({U("3秒後に閉じます"), U("2秒後に閉じます"), U("1秒後に閉じます"),
                                 U("0秒後に閉じます")}));
  EXPECT_FALSE(cancelDuringCountdown);
  EXPECT_EQ(paid, 1);
  EXPECT_FALSE(dlg->OnPaid);
  EXPECT_EQ(slip->PayMethod, 1);
  EXPECT_EQ(slip->GetCashSales(), Currency(3000));
  EXPECT_EQ(slip->GetCardSales(), Currency(7000));
  EXPECT_EQ(slip->ReceivedMoney, Currency(5000));
  EXPECT_EQ(slip->GetChange(), Currency(2000));
  EXPECT_EQ(slip->SlipStaff, Masters.Hanako);
  EXPECT_GE(slip->OutTime, before);
}

// The wait in seconds: 0 or less closes on OK; else the label counts down from it and the
// dialog closes on exactly the tick that reaches it.
TEST_F(PayDlgFixture, TheCountdownLastsTheWaitInTicks) {
  const struct {
    int WaitSec;
    QStringList WantLabels;  // after OK, then after each tick
  } rows[] = {
      {-1, {QString()}},
      {0, {QString()}},
      {1, {U("1秒後に閉じます"), U("0秒後に閉じます")}},
      {2, {U("2秒後に閉じます"), U("1秒後に閉じます"), U("0秒後に閉じます")}},
  };
  TPayDlg* dlg = PayDlg();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.WaitSec);
    Environment->Slip.PayDialogWaitSec = row.WaitSec;
    auto slip = Slip();
    QStringList labels;
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
      Type(dlg->EditReceived, F("10000"));
      dlg->ButtonOK->click();
      labels << dlg->LabelCountDown->text();
      // Ticks run only while the dialog is open; one more than the wait at most.
      for (int tick = 0; tick <= row.WaitSec && dlg->result() != QDialog::Accepted; ++tick) {
        EXPECT_TRUE(dlg->TimerCountDown->isActive());
        dlg->TimerCountDownTimer();
        labels << dlg->LabelCountDown->text();
      }
      EXPECT_FALSE(dlg->TimerCountDown->isActive());
      return dlg->result();
    }));
    EXPECT_TRUE(dlg->Execute(slip.get(), false));
    EXPECT_EQ(labels, row.WantLabels);
  }
}

// "すぐ閉じる" during the countdown closes with OK at once and takes nothing again.
TEST_F(PayDlgFixture, CloseAtOnceDuringTheCountdown) {
  Environment->Slip.PayDialogWaitSec = 3;
  auto slip = Slip();
  TPayDlg* dlg = PayDlg();
  int paid = 0;
  dlg->OnPaid = [&paid](TPayDlg*) { ++paid; };
  QString label;
  bool stillRunning = true;
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    Type(dlg->EditReceived, F("10000"));
    dlg->ButtonOK->click();
    dlg->TimerCountDownTimer();
    Type(dlg->EditReceived, F("20000"));  // not taken again
    dlg->ButtonOK->click();
    label = dlg->LabelCountDown->text();
    stillRunning = dlg->TimerCountDown->isActive();
    return dlg->result();
  }));
  EXPECT_TRUE(dlg->Execute(slip.get(), false));
  EXPECT_EQ(label, U("2秒後に閉じます"));
  EXPECT_FALSE(stillRunning);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(slip->ReceivedMoney, Currency(10000));
}

// Choosing the pay method in the dialog splits the amount again.
TEST_F(PayDlgFixture, PayMethodChosenInTheDialog) {
  auto slip = Slip();
  TPayDlg* dlg = PayDlg();
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_EQ(dlg->EditCash->text(), F("10,000"));
    EXPECT_TRUE(dlg->PanelCard->isHidden()) << "the card boxes only for the card method";
    dlg->ComboPayMethod->setCurrentIndex(1);
    EXPECT_FALSE(dlg->PanelCard->isHidden());
    EXPECT_EQ(dlg->EditCash->text(), F("0"));
    EXPECT_EQ(dlg->EditCard->text(), F("10,000"));
    EXPECT_FALSE(dlg->EditReceived->isEnabled());
    dlg->ComboPayMethod->setCurrentIndex(0);
    EXPECT_TRUE(dlg->PanelCard->isHidden());
    return int(mrCancel);
  }));
  EXPECT_FALSE(dlg->Execute(slip.get(), false));
  // A card slip opens with the card boxes shown.
  auto card = Slip();
  card->SetPayMethod(1);
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_FALSE(dlg->PanelCard->isHidden());
    return int(mrCancel);
  }));
  EXPECT_FALSE(dlg->Execute(card.get(), false));
}

TEST_F(PayDlgFixture, ATakenPaymentIsNeverReportedAsCancelled) {
  Environment->Slip.PayDialogWaitSec = 5;
  auto slip = Slip();
  TPayDlg* dlg = PayDlg();
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    Type(dlg->EditReceived, F("10000"));
    dlg->ButtonOK->click();
    dlg->reject();  // Esc or the title bar during the countdown
    return int(mrCancel);
  }));
  EXPECT_TRUE(dlg->Execute(slip.get(), false));
  EXPECT_EQ(slip->ReceivedMoney, Currency(10000));

  // Cancel before OK is a cancel, and stores nothing.
  auto other = Slip();
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    Type(dlg->EditReceived, F("10000"));
    dlg->ButtonCancel->click();
    return dlg->result();
  }));
  EXPECT_FALSE(dlg->Execute(other.get(), false));
  EXPECT_EQ(other->ReceivedMoney, Currency(0));
}

TEST_F(PayDlgFixture, EditingAPaymentAndTheBoxesShown) {
  Environment->Slip.ReceiptType = 1;
  Environment->Slip.PayDialogWaitSec = 3;
  Environment->Slip.GiftCaption = U("商品券");
  auto slip = Slip();
  slip->SetPayMethod(1);
  slip->SetCashSales(Currency(4000));
  slip->SetCardSales(Currency(5000));
  slip->SetSpecialOff(Currency(1000));
  slip->ReceivedMoney = Currency(4000);
  TPayDlg* dlg = PayDlg();
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_EQ(dlg->EditCash->text(), F("4,000"));
    EXPECT_EQ(dlg->EditCard->text(), F("5,000"));
    EXPECT_FALSE(dlg->PanelGift->isHidden());  // a gift payment shows the panel
    EXPECT_EQ(dlg->LabelGiftCaption->text(), U("商品券支払"));
    EXPECT_FALSE(dlg->CheckPrintReceipt->isHidden());
    EXPECT_FALSE(dlg->CheckPrintReceipt->isChecked());
    EXPECT_TRUE(dlg->CheckOffWithTax->isHidden());
    EXPECT_EQ(dlg->LabelCustomer->text(), U("鈴木 一郎 様"));
    dlg->ButtonOK->click();  // closes at once
    EXPECT_FALSE(dlg->TimerCountDown->isActive());
    return dlg->result();
  }));
  EXPECT_TRUE(dlg->Execute(slip.get(), true));

  // A new payment without gift hides the panel unless the gift is enabled; a register
  // staff member of another shop is not in the list, which then reads "（指定なし）".
  auto plain = Slip();
  plain->SlipStaff = Folder.AddStaff(9, U("田中"), U("三郎"));
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_TRUE(dlg->PanelGift->isHidden());
    EXPECT_EQ(dlg->ComboStaff->currentText(), U("（指定なし）"));
    EXPECT_TRUE(dlg->CheckPrintReceipt->isChecked());
    return int(mrCancel);
  }));
  EXPECT_FALSE(dlg->Execute(plain.get(), false));
}

TEST_F(PayDlgFixture, BoundsComeBackOnTheScreenAndAreKept) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Row {
    const char* Name;
    TPayDialogEnv Saved;
    QRect Want;
  } rows[] = {
      {"nothing saved: centred, at least 424 x 570",
       {0, 0, 0, 0},
       QRect((screen.width() - 424) / 2, (screen.height() - std::min(570, screen.height())) / 2, 424,
             std::min(570, screen.height()))},
      {"beyond the screen: back to 0",
       {screen.width() + 10, screen.height() + 10, 500, 580},
       QRect(0, 0, 500, std::min(580, screen.height()))},
      {"on the screen: kept", {20, 30, 430, 571}, QRect(20, 30, 430, std::min(571, screen.height()))},
      {"at 1, 1: kept", {1, 1, 430, 571}, QRect(1, 1, 430, std::min(571, screen.height()))},
      {"on the screen's far edges: kept",
       {screen.width(), screen.height(), 430, 571},
       QRect(screen.width(), screen.height(), 430, std::min(571, screen.height()))},
  };
  TPayDlg* dlg = PayDlg();
  for (const Row& row : rows) {
    Environment->PayDialog = row.Saved;
    auto slip = Slip();
    QRect shown;
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
      shown = dlg->geometry();
      return int(mrCancel);
    }));
    dlg->Execute(slip.get(), false);
    EXPECT_EQ(shown, row.Want) << row.Name;
    EXPECT_EQ(Environment->ReadString(F("PayDialog"), F("Last_Width"), QString()),
              QString::number(row.Want.width()))
        << row.Name;
  }
}

}  // namespace
}  // namespace vesmar::test
