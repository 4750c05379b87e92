// The new-customer dialog driven offscreen: numbers proposed, by reading and by hand, the
// refusals that keep it open, and what it writes into the customer.
#include "../data/CustomerFolder.h"

#include "customers/editor/VesmarRegistCustomerDlg.h"
#include "ui/controls/VesmarDialogs.h"

#include <QLineEdit>
#include <QRadioButton>

#include <functional>

namespace vesmar::test {
namespace {

// Queues the dialog's own answer first and the message answers behind it, the order in which they
// are taken: the dialog opens, and drive's clicks then raise the messages one by one. The list
// must hold as many answers as drive provokes messages.
bool RegistRun(TScriptedDialogs& dialogs, TCustomer* customer, const std::function<void(TRegistCustomerDlg&)>& drive,
               const QList<int>& answers = {}) {
  dialogs.Push(TDialogAnswer::FormDriven([&drive](QDialog& form) {
    auto& d = static_cast<TRegistCustomerDlg&>(form);
    drive(d);
    // A drive that leaves the dialog open, as after a refused number, ends the run as a cancel, so
    // Execute gives false.
    return d.ModalResult() == mrNone ? int(mrCancel) : d.ModalResult();
  }));
  for (int a : answers) dialogs.Push(TDialogAnswer::Message(a));
  return RegistCustomerDlg()->Execute(customer);
}

// Stores a customer of shop 1 under a number of the test's choice. The highest such number decides
// what the dialog proposes next.
void RegistAddCustomer(TCustomerFolder& f, int id) {
  f.Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName) VALUES (1, ?, '既存', '客')"),
         {id});
}

TEST(RegistCustomerDlg, NextNumberExistingNumberRefusedAndTheNameWritten) {
  TCustomerFolder f;
  RegistAddCustomer(f, 5);
  RegistAddCustomer(f, 6);
  TScriptedDialogs dialogs;
  auto customer = TCustomer::New();
  int proposed = -1;
  EXPECT_TRUE(RegistRun(
      dialogs, customer.get(),
      [&](TRegistCustomerDlg& d) {
        // With 5 and 6 stored the proposal is 7. It is kept to be compared with the number that
        // comes back after the refusal.
        proposed = d.EBoxCustomerID->text().toInt();
        EXPECT_TRUE(d.ButtonGetNewID->isHidden());
        d.EBoxCustomerID->setText(QStringLiteral("5"));  // a number of a stored customer
        d.ButtonOK->Click();
        EXPECT_EQ(d.ModalResult(), mrNone);
        EXPECT_EQ(d.EBoxCustomerID->text().toInt(), proposed);  // the starting number is back
        d.EBoxKanaFamilyName->setText(QStringLiteral("やまだ"));
        d.EBoxKanaFirstName->setText(QStringLiteral("はなこ"));
        d.EBoxFamilyName->setText(QStringLiteral("山田"));
        d.EBoxFirstName->setText(QStringLiteral("花子"));
        d.RadioMale->setChecked(true);
        d.EBoxFirstName->clear();  // clears its reading too
        // Setting the name again does not bring its reading back, so the customer ends with a
        // first name and an empty reading.
        d.EBoxFirstName->setText(QStringLiteral("花子"));
        d.ButtonOK->Click();
      },
      {mrOk}));
  EXPECT_EQ(proposed, 7);
  // Entry 0 of the log is the dialog itself, so the first message is entry 1.
  EXPECT_TRUE(dialogs.Log().at(1).Text.contains(QStringLiteral("すでに登録されています")));
  EXPECT_EQ(customer->ID(), 7);
  EXPECT_EQ(customer->FamilyName, QStringLiteral("山田"));
  EXPECT_EQ(customer->FirstName, QStringLiteral("花子"));
  EXPECT_EQ(customer->KanaFamilyName, QStringLiteral("やまだ"));
  EXPECT_TRUE(customer->KanaFirstName.isEmpty());
  EXPECT_EQ(customer->Sexuality, 0);
  // The dialog fills the customer object and leaves the table alone; storing the customer is up to
  // the caller.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE ShopID = 1 AND CustomerID = 7")).toInt(), 0);
}

// The customer module notes the shop's highest number when it starts, so the number the
// dialog proposes after 1,500 stored customers passes the plausibility check quietly, and
// only a number far above the stored ones is questioned.
TEST(RegistCustomerDlg, TheProposedNumberIsNeverQuestionedAndATypoIs) {
  TCustomerFolder f;
  RegistAddCustomer(f, 1500);
  TScriptedDialogs dialogs;
  auto customer = TCustomer::New();
  // No message answer is queued, and the log must hold nothing but the dialog, so a question about
  // 1501 would show up.
  EXPECT_TRUE(RegistRun(dialogs, customer.get(), [](TRegistCustomerDlg& d) {
    EXPECT_EQ(d.EBoxCustomerID->text(), QStringLiteral("1501"));
    d.EBoxFamilyName->setText(QStringLiteral("山田"));
    d.ButtonOK->Click();
  }));
  EXPECT_EQ(dialogs.Log().size(), 1) << "no question for the proposed number";
  EXPECT_EQ(customer->ID(), 1501);

  auto typo = TCustomer::New();
  EXPECT_FALSE(RegistRun(
      dialogs, typo.get(),
      [](TRegistCustomerDlg& d) {
        // One digit too many makes 1501 into 15010, about ten times the highest stored number.
        d.EBoxCustomerID->setText(QStringLiteral("15010"));
        d.ButtonOK->Click();  // "大きすぎる", answered No: the proposed number is back
        EXPECT_EQ(d.EBoxCustomerID->text(), QStringLiteral("1501"));
      },
      {mrNo}));
  // The log still holds the first run, so the question is looked up from the end.
  EXPECT_TRUE(dialogs.Log().last().Text.contains(QStringLiteral("大きすぎる")));
}

// With this method the number depends on the reading of the family name, so the dialog has none to
// propose and OK is refused until one has been fetched.
TEST(RegistCustomerDlg, NumbersByReadingNeedAnId) {
  TCustomerFolder f(QStringLiteral("[Customer]\nNewCustomerIDMethod=1\n"));
  TScriptedDialogs dialogs;
  auto customer = TCustomer::New();
  int first = 0, second = 0;
  EXPECT_TRUE(RegistRun(
      dialogs, customer.get(),
      [&](TRegistCustomerDlg& d) {
        // 0 stands for a number not fetched yet.
        EXPECT_EQ(d.EBoxCustomerID->text(), QStringLiteral("0"));
        EXPECT_FALSE(d.ButtonGetNewID->isHidden());
        d.ButtonOK->Click();  // "IDを取得してください"
        EXPECT_EQ(d.ModalResult(), mrNone);
        d.EBoxKanaFamilyName->setText(QStringLiteral("ヤマダ"));
        // The handler is called directly. It takes the second queued answer, the first having gone
        // to the refused OK.
        d.ButtonGetNewIDClick();  // katakana refused
        d.EBoxKanaFamilyName->setText(QStringLiteral("やまだ"));
        d.ButtonGetNewIDClick();
        first = d.EBoxCustomerID->text().toInt();
        EXPECT_TRUE(d.LabelChangeKana->isHidden());
        d.EBoxKanaFamilyName->setText(QStringLiteral("かとう"));
        // The number on show was fetched for another reading, so the label points that out until a
        // new one is fetched.
        EXPECT_FALSE(d.LabelChangeKana->isHidden());
        d.ButtonGetNewIDClick();
        second = d.EBoxCustomerID->text().toInt();
        EXPECT_TRUE(d.LabelChangeKana->isHidden());
        d.ButtonOK->Click();
      },
      {mrOk, mrOk}));
  EXPECT_EQ(dialogs.Log().at(1).Text, QStringLiteral("IDを取得してください"));
  EXPECT_TRUE(dialogs.Log().at(2).Text.startsWith(QStringLiteral("ふりがなを入力してください")));
  // The reading decides the leading digits and leaves four for counting: やまだ falls in 710000 to
  // 719999, かとう in 110000 to 119999.
  EXPECT_GE(first, 710000);
  EXPECT_LE(first, 719999);
  EXPECT_GE(second, 110000);
  EXPECT_LE(second, 119999);
  // The customer gets the number fetched last, the one that fits the final reading.
  EXPECT_EQ(customer->ID(), second);
}

}  // namespace
}  // namespace vesmar::test
